#include "SDK/Physics/PhysicsCompoundPart.h"

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletCollision/CollisionShapes/btConvexShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <btBulletCollisionCommon.h>

#include <cfloat>

namespace
{
// Scores one leaf at its world placement: true with a score (lower is better) when the leaf qualifies.
struct CompoundLeafScorer
{
    virtual ~CompoundLeafScorer() = default;
    virtual bool Score(const btCollisionShape* leaf, const btTransform& at, btScalar& score) const = 0;
};

struct CompoundPartSearch
{
    const CompoundLeafScorer* scorer = nullptr;
    btScalar best = BT_LARGE_FLOAT;
    const btCollisionShape* found = nullptr;
};

void WalkCompoundParts(CompoundPartSearch& search, const btCompoundShape* compound, const btTransform& at,
                  const btCollisionShape* owner, const btCollisionShape* top)
{
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
    {
        const btCollisionShape* child = compound->getChildShape(i);
        if (!child)
            continue;
        const btTransform childAt = at * compound->getChildTransform(i);
        const btCollisionShape* childTop = top ? top : child;
        const btCollisionShape* childOwner = child->getUserPointer() ? child : owner;
        if (child->isCompound())
        {
            WalkCompoundParts(search, static_cast<const btCompoundShape*>(child), childAt, childOwner, childTop);
            continue;
        }
        btScalar score = 0;
        // Ties go to the later leaf, as the library's closest-hit test keeps an equal fraction.
        if (search.scorer->Score(child, childAt, score) && score <= search.best)
        {
            search.best = score;
            search.found = childOwner ? childOwner : childTop;
        }
    }
}

const btCollisionShape* FindCompoundPart(const CompoundLeafScorer& scorer, const btCompoundShape* compound, const btTransform& at)
{
    if (!compound)
        return nullptr;
    CompoundPartSearch search;
    search.scorer = &scorer;
    WalkCompoundParts(search, compound, at, nullptr, nullptr);
    return search.found;
}

struct CompoundRayScorer : CompoundLeafScorer
{
    const btCollisionObject* object = nullptr;
    btTransform from, to;
    bool Score(const btCollisionShape* leaf, const btTransform& at, btScalar& score) const override
    {
        btCollisionWorld::ClosestRayResultCallback hit(from.getOrigin(), to.getOrigin());
        btCollisionWorld::rayTestSingle(from, to, const_cast<btCollisionObject*>(object), leaf, at, hit);
        score = hit.m_closestHitFraction;
        return hit.hasHit();
    }
};

struct CompoundPointScorer : CompoundLeafScorer
{
    btVector3 point;
    bool Score(const btCollisionShape* leaf, const btTransform& at, btScalar& score) const override
    {
        if (leaf->isConvex())
        {
            btGjkEpaSolver2::sResults results;
            score = btGjkEpaSolver2::SignedDistance(point, 0, static_cast<const btConvexShape*>(leaf), at, results);
            // The solver's margin-free answer, less the collision margin that the contact was found with.
            score -= leaf->getMargin();
            return true;
        }
        // Meshes and other concave leaves: the distance to their box (0 inside it).
        btVector3 lo, hi;
        leaf->getAabb(at, lo, hi);
        btVector3 d(0, 0, 0);
        for (int k = 0; k < 3; ++k)
            d[k] = point[k] < lo[k] ? lo[k] - point[k] : (point[k] > hi[k] ? point[k] - hi[k] : btScalar(0));
        score = d.length();
        return true;
    }
};
} // namespace

const btCollisionShape* FindCompoundPartOnRay(const btCollisionObject* object, const btCompoundShape* compound,
                                              const btTransform& at, const btVector3& from, const btVector3& to)
{
    CompoundRayScorer scorer;
    scorer.object = object;
    scorer.from.setIdentity();
    scorer.from.setOrigin(from);
    scorer.to.setIdentity();
    scorer.to.setOrigin(to);
    return FindCompoundPart(scorer, compound, at);
}

const btCollisionShape* FindCompoundPartAtPoint(const btCompoundShape* compound, const btTransform& at,
                                                const btVector3& point)
{
    CompoundPointScorer scorer;
    scorer.point = point;
    return FindCompoundPart(scorer, compound, at);
}
