// Which part of a nested compound a contact point names: the search that skips leaves whose box lies beyond
// the best score so far answers as the plain walk over every leaf does (the smallest signed distance less the
// margin, a tie going to the later leaf), for points on, inside and off the leaves of a tank-like compound.
#include "SDK/Physics/PhysicsCompoundPart.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletCollisionCommon.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <random>
#include <vector>

namespace
{
// The walk over every leaf, scored as contacts are.
void WalkAll(const btCompoundShape* compound, const btTransform& at, const btCollisionShape* owner,
             const btCollisionShape* top, const btVector3& point, btScalar& best, const btCollisionShape*& found)
{
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
    {
        const btCollisionShape* child = compound->getChildShape(i);
        const btTransform childAt = at * compound->getChildTransform(i);
        const btCollisionShape* childTop = top ? top : child;
        const btCollisionShape* childOwner = child->getUserPointer() ? child : owner;
        if (child->isCompound())
        {
            WalkAll(static_cast<const btCompoundShape*>(child), childAt, childOwner, childTop, point, best, found);
            continue;
        }
        btGjkEpaSolver2::sResults results;
        btScalar score = btGjkEpaSolver2::SignedDistance(point, 0, static_cast<const btConvexShape*>(child), childAt,
                                                         results) -
                         child->getMargin();
        if (score <= best)
        {
            best = score;
            found = childOwner ? childOwner : childTop;
        }
    }
}

const btCollisionShape* FindByWalkingAll(const btCompoundShape* compound, const btTransform& at, const btVector3& point)
{
    btScalar best = BT_LARGE_FLOAT;
    const btCollisionShape* found = nullptr;
    WalkAll(compound, at, nullptr, nullptr, point, best, found);
    return found;
}

btTransform Place(btScalar x, btScalar y, btScalar z, btScalar yaw = 0)
{
    btTransform t;
    t.setIdentity();
    t.setRotation(btQuaternion(btVector3(0, 1, 0), yaw));
    t.setOrigin(btVector3(x, y, z));
    return t;
}

int g_tags[3];
} // namespace

TEST(CompoundPartAtPoint, TheSearchNamesThePartTheWholeWalkNames)
{
    // A hull of two boxes (tagged), a turret compound of a tagged box and an untagged barrel hull beside it,
    // tracks as two untagged boxes at the top level, the whole turned and moved.
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    auto box = [&](btScalar x, btScalar y, btScalar z) {
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(x, y, z)));
        return shapes.back().get();
    };
    btCompoundShape hull, turret, tank;
    btCollisionShape* hullFront = box(1.5f, 0.5f, 1.0f);
    btCollisionShape* hullRear = box(1.5f, 0.6f, 2.0f);
    hullFront->setUserPointer(&g_tags[0]);
    hull.addChildShape(Place(0, 0, -2.5f), hullFront);
    hull.addChildShape(Place(0, 0.1f, 0.5f), hullRear);
    btCollisionShape* turretBox = box(1.0f, 0.4f, 1.0f);
    turretBox->setUserPointer(&g_tags[1]);
    shapes.push_back(std::make_unique<btCylinderShapeZ>(btVector3(0.15f, 0.15f, 1.5f)));
    btCollisionShape* barrel = shapes.back().get();
    turret.addChildShape(Place(0, 0, 0), turretBox);
    turret.addChildShape(Place(0, 0.1f, -2.2f), barrel);
    turret.setUserPointer(&g_tags[2]);
    tank.addChildShape(Place(0, 0.5f, 0), &hull);
    tank.addChildShape(Place(0, 1.4f, 0, 0.6f), &turret);
    tank.addChildShape(Place(-1.8f, 0, 0), box(0.3f, 0.4f, 3.0f));
    tank.addChildShape(Place(1.8f, 0, 0), box(0.3f, 0.4f, 3.0f));
    const btTransform at = Place(40.0f, 3.0f, -12.0f, 1.1f);

    std::mt19937 random(5);
    std::uniform_real_distribution<float> spread(-4.0f, 4.0f), near(-0.08f, 0.08f);
    int checked = 0, differentParts = 0;
    const btCollisionShape* previous = nullptr;
    for (int i = 0; i < 3000; ++i)
    {
        // Points all round the tank and points pulled onto the surface of a leaf (as contacts lie).
        btVector3 local(spread(random), spread(random) * 0.5f + 0.8f, spread(random));
        btVector3 point = at * local;
        if (i % 2 == 0)
        {
            btGjkEpaSolver2::sResults results;
            const btCollisionShape* leaves[] = {hullFront, hullRear, turretBox, barrel};
            const btTransform placed[] = {at * Place(0, 0.5f, 0) * Place(0, 0, -2.5f),
                                          at * Place(0, 0.5f, 0) * Place(0, 0.1f, 0.5f),
                                          at * Place(0, 1.4f, 0, 0.6f) * Place(0, 0, 0),
                                          at * Place(0, 1.4f, 0, 0.6f) * Place(0, 0.1f, -2.2f)};
            const int k = i / 2 % 4;
            if (btGjkEpaSolver2::SignedDistance(point, 0, static_cast<const btConvexShape*>(leaves[k]), placed[k],
                                                results) > 0)
                point = results.witnesses[0] + btVector3(near(random), near(random), near(random));
        }
        const btCollisionShape* expected = FindByWalkingAll(&tank, at, point);
        const btCollisionShape* got = FindCompoundPartAtPoint(&tank, at, point);
        ASSERT_EQ(got, expected) << "point " << i << " at " << point.x() << ", " << point.y() << ", " << point.z();
        ++checked;
        differentParts += got != previous ? 1 : 0;
        previous = got;
    }
    EXPECT_EQ(checked, 3000);
    EXPECT_GT(differentParts, 100) << "the points reach every part";
    EXPECT_EQ(FindCompoundPartAtPoint(nullptr, at, btVector3(0, 0, 0)), nullptr);
    btCompoundShape empty;
    EXPECT_EQ(FindCompoundPartAtPoint(&empty, at, btVector3(0, 0, 0)), nullptr);
}
