// Contact bookkeeping: the begin/continue/end sequences per body, both views of one contact, a manifold that
// loses and regains its point, one contact for a body pair of several manifolds, and removal ending contacts
// at once.
#include "PhysicsWrapperFixture.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

class PhysicsContactsTest : public PhysicsWorldTest
{
protected:
    void SetUp() override
    {
        // A static block and a box resting on it, in touch from the start; gravity off so nothing moves
        // unless a test moves it.
        lower = Box(Vector3(1, 0.5f, 1), Vector3(0, 0.5f, 0), 0.0f);
        upper = Box(Vector3(0.5f, 0.5f, 0.5f), Vector3(0, 1.5f, 0), 1.0f);
        upper->SetGravity(Vector3());
        lower->SetCollisionListener(&lowerCalls);
        upper->SetCollisionListener(&upperCalls);
    }
    void MoveUpperTo(float y)
    {
        Matrix m;
        m.InitTranslation(0, y, 0);
        upper->SetWorldTransform(m);
        upper->SetLinearVelocity(Vector3());
        upper->SetAngularVelocity(Vector3());
    }
    PhysicsBody* lower = nullptr;
    PhysicsBody* upper = nullptr;
    RecordingListener lowerCalls, upperCalls;
};

TEST_F(PhysicsContactsTest, RestingBoxesBeginOnceContinueAndEndWhenSeparated)
{
    Steps(3);
    EXPECT_EQ(upperCalls.calls, "BCC");
    EXPECT_EQ(lowerCalls.calls, "BCC");
    MoveUpperTo(20.0f);
    Steps(1);
    EXPECT_EQ(upperCalls.calls, "BCCE");
    EXPECT_EQ(lowerCalls.calls, "BCCE");
    Steps(2);
    EXPECT_EQ(upperCalls.calls, "BCCE");
    EXPECT_TRUE(upper->GetTouching().IsEmpty());
}

TEST_F(PhysicsContactsTest, TheTwoViewsOfOneContactMirrorEachOther)
{
    Steps(1);
    ASSERT_EQ(upperCalls.records.size(), 1u);
    ASSERT_EQ(lowerCalls.records.size(), 1u);
    const PhysicsCollisionInfo& u = upperCalls.records[0];
    const PhysicsCollisionInfo& l = lowerCalls.records[0];
    EXPECT_EQ(u.GetPhysicsBodyA(), upper);
    EXPECT_EQ(u.GetPhysicsBodyB(), lower);
    EXPECT_EQ(l.GetPhysicsBodyA(), lower);
    EXPECT_TRUE(u.IsContact() && u.HasPoint() && !u.IsRay());
    EXPECT_LT((u.normal + l.normal).Length(), 1e-5f);
    EXPECT_LT((u.pointA - l.pointB).Length(), 1e-5f);
    EXPECT_LT((u.pointB - l.pointA).Length(), 1e-5f);
    EXPECT_EQ(u.part0, l.part0);
    EXPECT_EQ(u.index1, l.index1);
    // The normal points towards the body whose view it is.
    EXPECT_GT(u.normal.y, 0.9f);
    EXPECT_LT(l.normal.y, -0.9f);
}

TEST_F(PhysicsContactsTest, AManifoldThatLosesItsPointEndsTheContactAndBeginsAnewWhenItRegainsOne)
{
    Steps(2);
    // A gap wider than the contact breaking distance, but the boxes' bounds (with margins) still overlap.
    MoveUpperTo(1.55f);
    Steps(1);
    ASSERT_FALSE(world->GetContactManager()->GetEntries().IsEmpty());
    EXPECT_EQ(upperCalls.calls, "BCE");
    MoveUpperTo(1.5f);
    Steps(1);
    EXPECT_EQ(upperCalls.calls, "BCEB");
    EXPECT_EQ(lowerCalls.calls, "BCEB");
}

// A compound holds a manifold per part that the other body's bounds reach; the contact is the pair's, so a
// part that hangs just clear (its manifold empty) neither ends nor re-begins what the resting part began.
TEST_F(PhysicsWorldTest, ACompoundRestingOnOnePartKeepsOneContactWhileItsOtherPartHangsClear)
{
    // The ground a block turned 45 degrees about the vertical: its bounds' corners lie well off its faces.
    PhysicsBody* ground = Box(Vector3(2, 0.5f, 2), Vector3(0, 0.5f, 0), 0.0f);
    Matrix turned = Matrix::MakeRotationY(0.78539816f);
    turned.m[13] = 0.5f;
    ground->SetWorldTransform(turned);
    PhysicsShape* shape = Keep(PhysicsShape::CreateCompound());
    Matrix beside;
    // Beside the resting part, inside a corner of the ground's bounds and level with its top, about 1 off
    // its nearest face.
    beside.InitTranslation(2.4f, -0.5f, 2.4f);
    shape->AddChild(PhysicsShape::CreateBox(Vector3(0.5f, 0.5f, 0.5f)), Matrix());
    shape->AddChild(PhysicsShape::CreateBox(Vector3(0.3f, 0.3f, 0.3f)), beside);
    PhysicsBody* tank = Body(shape, Vector3(0, 1.5f, 0), 1.0f);
    tank->SetGravity(Vector3());
    tank->DisableDeactivation(); // as a driven tank's body: a sleeping one would not touch down again
    RecordingListener groundCalls, tankCalls;
    ground->SetCollisionListener(&groundCalls);
    tank->SetCollisionListener(&tankCalls);
    Steps(120);
    btDispatcher* dispatcher = world->GetDynamicsWorld()->getDispatcher();
    int empty = 0, touching = 0;
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i)
        ++(dispatcher->getManifoldByIndexInternal(i)->getNumContacts() > 0 ? touching : empty);
    ASSERT_GE(touching, 1) << "the resting part touches";
    ASSERT_GE(empty, 1) << "the hanging part's manifold is there, empty";
    for (RecordingListener* calls : {&groundCalls, &tankCalls})
    {
        ASSERT_FALSE(calls->calls.empty());
        EXPECT_EQ(calls->calls.find_first_not_of('C', 1), std::string::npos) << calls->calls;
        EXPECT_EQ(calls->calls[0], 'B');
    }
    // Lifted clear, the contact ends once; set down again, it begins once.
    Matrix lifted, down;
    lifted.InitTranslation(0, 20.0f, 0);
    down.InitTranslation(0, 1.5f, 0);
    tank->SetWorldTransform(lifted);
    tank->SetLinearVelocity(Vector3());
    Steps(2);
    EXPECT_EQ(tankCalls.calls.back(), 'E');
    EXPECT_EQ(std::count(tankCalls.calls.begin(), tankCalls.calls.end(), 'E'), 1);
    EXPECT_TRUE(tank->GetTouching().IsEmpty());
    EXPECT_TRUE(ground->GetTouching().IsEmpty());
    tank->SetWorldTransform(down);
    Steps(30);
    EXPECT_EQ(std::count(tankCalls.calls.begin(), tankCalls.calls.end(), 'B'), 2) << tankCalls.calls;
    EXPECT_EQ(std::count(groundCalls.calls.begin(), groundCalls.calls.end(), 'E'), 1) << groundCalls.calls;
    ground->SetCollisionListener(nullptr);
    tank->SetCollisionListener(nullptr);
}

TEST_F(PhysicsWorldTest, ANestedCompoundsPartSwungOutwardsTouchesWhatItNowReaches)
{
    // A tank's shape: an outer compound holding an inner one (hull and gun). The gun swings from pointing ahead
    // to pointing at a wall on the side, beyond every box the hull alone had; each way the inner compound's box
    // can change must reach the outer compound's box of it, or the wall is never tested against.
    enum class Way { Recalculate, UpdateWithBox, AddPart };
    for (Way way : {Way::Recalculate, Way::UpdateWithBox, Way::AddPart})
    {
        SCOPED_TRACE(static_cast<int>(way));
        bodies.clear();
        world = std::make_unique<PhysicsWorld>();
        shapes.clear();
        PhysicsBody* wall = Box(Vector3(0.5f, 2.0f, 2.0f), Vector3(3.2f, 1.0f, 0), 0.0f);
        PhysicsShape* inner = PhysicsShape::CreateCompound();
        PhysicsShape* outer = Keep(PhysicsShape::CreateCompound());
        inner->AddChild(PhysicsShape::CreateBox(Vector3(0.8f, 0.4f, 1.0f)), Matrix());
        Matrix ahead, aside;
        ahead.InitTranslation(0, 0, 1.6f);
        aside = Matrix::MakeRotationY(1.5707963f);
        aside.m[12] = 1.9f; // reaches x = 2.9: 0.2 into the wall's face at 2.7
        if (way != Way::AddPart)
            inner->AddChild(PhysicsShape::CreateBox(Vector3(0.1f, 0.1f, 1.0f)), ahead);
        Matrix lift;
        lift.InitTranslation(0, 0.3f, 0);
        outer->AddChild(inner, lift);
        PhysicsBody* tank = Body(outer, Vector3(0, 0.7f, 0), 1.0f);
        tank->SetGravity(Vector3());
        tank->DisableDeactivation();
        RecordingListener calls;
        tank->SetCollisionListener(&calls);
        Steps(3);
        ASSERT_EQ(calls.With(wall), "") << "nothing reaches the wall yet";
        switch (way)
        {
        case Way::Recalculate:
            inner->UpdateChildTransform(1, aside, false);
            inner->RecalculateLocalAabb();
            break;
        case Way::UpdateWithBox: inner->UpdateChildTransform(1, aside, true); break;
        case Way::AddPart: inner->AddChild(PhysicsShape::CreateBox(Vector3(0.1f, 0.1f, 1.0f)), aside); break;
        }
        Steps(2);
        EXPECT_EQ(calls.With(wall).substr(0, 1), "B") << "the swung part touches the wall";
        tank->SetCollisionListener(nullptr);
    }
}

TEST_F(PhysicsContactsTest, RemovalEndsEveryContactOfTheBodyAtOnce)
{
    Steps(2);
    world->RemoveBody(upper);
    EXPECT_EQ(upperCalls.calls, "BCE");
    EXPECT_EQ(lowerCalls.calls, "BCE");
    EXPECT_TRUE(world->GetContactManager()->GetEntries().IsEmpty());
    Steps(2);
    EXPECT_EQ(lowerCalls.calls, "BCE");
    // Deleting a body in touch does the same through its destructor.
    world->AddBody(upper);
    Steps(1);
    EXPECT_EQ(lowerCalls.calls, "BCEB");
    bodies.pop_back();
    EXPECT_EQ(lowerCalls.calls, "BCEBE");
    EXPECT_TRUE(lower->GetTouching().IsEmpty());
}

TEST_F(PhysicsContactsTest, QueriesFindTheDeepestPointOfAPair)
{
    MoveUpperTo(1.45f);
    Steps(1);
    const btCollisionObject* a = upper->GetRigidBody();
    const btCollisionObject* b = lower->GetRigidBody();
    btManifoldPoint* deepest = world->GetContactManager()->FindDeepestPoint(a, b);
    ASSERT_NE(deepest, nullptr);
    Array<btManifoldPoint*> points;
    world->GetContactManager()->CollectPoints(b, a, points);
    ASSERT_FALSE(points.IsEmpty());
    for (btManifoldPoint* p : points)
        EXPECT_GE(p->getDistance(), deepest->getDistance());
    EXPECT_LT(deepest->getDistance(), 0.0f);
}

TEST_F(PhysicsWorldTest, AContactEndsEvenWhenItsManifoldMemoryServesANewPairAtOnce)
{
    // Two resting pairs far apart; in one step the first pair separates and the second one's box lands, so
    // the manifold pool may hand the freed manifold straight to the new pair.
    PhysicsBody* baseA = Box(Vector3(1, 0.5f, 1), Vector3(0, 0.5f, 0), 0.0f);
    PhysicsBody* topA = Box(Vector3(0.5f, 0.5f, 0.5f), Vector3(0, 1.5f, 0), 1.0f);
    PhysicsBody* baseB = Box(Vector3(1, 0.5f, 1), Vector3(50, 0.5f, 0), 0.0f);
    PhysicsBody* topB = Box(Vector3(0.5f, 0.5f, 0.5f), Vector3(50, 30.0f, 0), 1.0f);
    for (PhysicsBody* b : {topA, topB})
        b->SetGravity(Vector3());
    RecordingListener a, b;
    topA->SetCollisionListener(&a);
    topB->SetCollisionListener(&b);
    Steps(2);
    ASSERT_EQ(a.calls, "BC");
    Matrix away, onto;
    away.InitTranslation(0, 30.0f, 0);
    onto.InitTranslation(50, 1.5f, 0);
    topA->SetWorldTransform(away);
    topB->SetWorldTransform(onto);
    Steps(1);
    EXPECT_EQ(a.With(baseA), "BCE");
    EXPECT_EQ(b.With(baseB), "B");
    EXPECT_EQ(world->GetContactManager()->GetEntries().Length(), 1);
    bodies.clear();
}

TEST_F(PhysicsContactsTest, TheOverlapFilterAsksBothBodiesPairFilters)
{
    struct Filter : CollisionPairFilter
    {
        bool answer = true;
        int asked = 0;
        bool Accept(CollisionBody*, CollisionBody*) override
        {
            ++asked;
            return answer;
        }
    };
    struct Case
    {
        const char* what;
        bool lowerHasFilter, lowerAnswer, upperHasFilter;
        const char* calls;
    };
    const Case cases[] = {
        {"no filters: no pair", false, true, false, ""},
        {"one filter only: no pair", true, true, false, ""},
        {"one refuses: no pair", true, false, true, ""},
        {"both accept", true, true, true, "BC"},
    };
    for (const Case& c : cases)
    {
        world->RemoveBody(upper);
        world->RemoveBody(lower);
        upperCalls = RecordingListener();
        Filter lowerFilter, upperFilter;
        lowerFilter.answer = c.lowerAnswer;
        lower->SetPairFilter(c.lowerHasFilter ? &lowerFilter : nullptr);
        upper->SetPairFilter(c.upperHasFilter ? &upperFilter : nullptr);
        world->SetOverlapFilterEnabled(true);
        world->AddBody(lower);
        world->AddBody(upper);
        Steps(2);
        EXPECT_EQ(upperCalls.calls, c.calls) << c.what;
        lower->SetPairFilter(nullptr);
        upper->SetPairFilter(nullptr);
    }
    world->SetOverlapFilterEnabled(false);
}

namespace
{
// A compound whose part the box rests on sits `depth` compound levels deep: every level also holds a far
// sibling part, and each wrapping compound carries a tag of its own, so only the path through the nesting
// names the right part.
PhysicsShape* NestedParts(int depth, btCollisionShape** restingPart)
{
    Matrix far;
    far.InitTranslation(8.0f, 0.0f, 0.0f);
    // Built from the inside out: a compound takes its child's bounds when the child is added.
    PhysicsShape* part = PhysicsShape::CreateBox(2, 0.5f, 2);
    part->SetUserPointer(reinterpret_cast<void*>(uintptr_t(depth)));
    *restingPart = part->GetShape();
    PhysicsShape* inner = part;
    for (int d = depth; d >= 1; --d)
    {
        PhysicsShape* level = PhysicsShape::CreateCompound();
        if (d > 1)
            level->SetUserPointer(reinterpret_cast<void*>(uintptr_t(200 + d)));
        PhysicsShape* sibling = PhysicsShape::CreateBox(1, 0.5f, 1);
        sibling->SetUserPointer(reinterpret_cast<void*>(uintptr_t(100 + d)));
        level->AddChild(sibling, far);
        level->AddChild(inner, Matrix());
        inner = level;
    }
    return inner;
}
} // namespace

TEST_F(PhysicsWorldTest, AContactNamesTheDeepestTaggedPartHoldingItsPointAsARayAtThatPointDoes)
{
    for (int depth : {1, 2, 3})
    {
        SCOPED_TRACE(depth);
        btCollisionShape* resting = nullptr;
        // Each depth far from the others: the earlier pairs stay in the world.
        const float x0 = 40.0f * depth;
        PhysicsBody* ground = Body(Keep(NestedParts(depth, &resting)), Vector3(x0, 0.5f, 0), 0.0f);
        PhysicsBody* box = Box(Vector3(0.5f, 0.5f, 0.5f), Vector3(x0 + 0.5f, 1.5f, 0.25f), 1.0f);
        box->SetGravity(Vector3());
        RecordingListener groundCalls, boxCalls;
        ground->SetCollisionListener(&groundCalls);
        box->SetCollisionListener(&boxCalls);
        Steps(1);
        ASSERT_FALSE(groundCalls.records.empty());
        ASSERT_FALSE(boxCalls.records.empty());
        const PhysicsCollisionInfo& g = groundCalls.records[0];
        const PhysicsCollisionInfo& b = boxCalls.records[0];
        EXPECT_EQ(g.GetShapeTagA(), resting) << "the ground's own view";
        EXPECT_EQ(g.GetShapeUserA(), reinterpret_cast<void*>(uintptr_t(depth)));
        EXPECT_EQ(b.GetShapeTagB(), resting) << "the box's view of the ground";
        EXPECT_EQ(b.GetShapeTagA(), nullptr) << "a plain box has no parts";
        // A ray up into the ground under the contact point names the same part.
        PhysicsCollisionInfo ray;
        const Vector3 at = g.pointA;
        ASSERT_TRUE(world->RayTest(Vector3(at.x, -1.0f, at.z), Vector3(at.x, 0.9f, at.z), ray, 0x7fff));
        ASSERT_EQ(ray.GetPhysicsBodyB(), ground);
        EXPECT_EQ(ray.GetShapeTagB(), resting);
        // The listeners live in this pass only; the pair stays in the world and keeps touching.
        ground->SetCollisionListener(nullptr);
        box->SetCollisionListener(nullptr);
    }
}

namespace
{
// Every field of two contact views, exactly.
void ExpectSameView(const PhysicsCollisionInfo& got, const PhysicsCollisionInfo& want)
{
    auto same = [](const Vector3& a, const Vector3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    EXPECT_EQ(got.isContact, want.isContact);
    EXPECT_EQ(got.isRay, want.isRay);
    EXPECT_EQ(got.hasPoint, want.hasPoint);
    EXPECT_EQ(got.bodyA, want.bodyA);
    EXPECT_EQ(got.bodyB, want.bodyB);
    EXPECT_EQ(std::memcmp(&got.cell, &want.cell, sizeof(got.cell)), 0);
    EXPECT_TRUE(same(got.pointA, want.pointA));
    EXPECT_TRUE(same(got.pointB, want.pointB));
    EXPECT_TRUE(same(got.localPointA, want.localPointA));
    EXPECT_TRUE(same(got.localPointB, want.localPointB));
    EXPECT_TRUE(same(got.normal, want.normal));
    EXPECT_EQ(got.distance, want.distance);
    EXPECT_TRUE(same(got.direction, want.direction));
    EXPECT_EQ(got.separation, want.separation);
    EXPECT_EQ(got.contactPoint, want.contactPoint);
    EXPECT_EQ(got.GetShapeTagA(), want.GetShapeTagA());
    EXPECT_EQ(got.GetShapeTagB(), want.GetShapeTagB());
    EXPECT_EQ(got.part0, want.part0);
    EXPECT_EQ(got.part1, want.part1);
    EXPECT_EQ(got.index0, want.index0);
    EXPECT_EQ(got.index1, want.index1);
}
} // namespace

// Both views of a manifold share one part search, answered when a tag is read: each body still gets exactly
// the view the contact gives from its own side, parts and all.
TEST_F(PhysicsWorldTest, EachBodyGetsExactlyItsOwnViewOfACompoundAgainstCompoundContact)
{
    btCollisionShape* lowerPart = nullptr;
    btCollisionShape* upperPart = nullptr;
    PhysicsBody* lower = Body(Keep(NestedParts(2, &lowerPart)), Vector3(0, 0.5f, 0), 0.0f);
    PhysicsBody* upper = Body(Keep(NestedParts(3, &upperPart)), Vector3(0.3f, 1.5f, 0.2f), 1.0f);
    upper->SetGravity(Vector3());
    RecordingListener lowerCalls, upperCalls;
    lower->SetCollisionListener(&lowerCalls);
    upper->SetCollisionListener(&upperCalls);
    Steps(1);
    // A compound against a compound holds a manifold per pair of touching leaves; each is reported to both
    // bodies in the library's order.
    btDispatcher* dispatcher = world->GetDynamicsWorld()->getDispatcher();
    std::vector<const btPersistentManifold*> touching;
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i)
        if (dispatcher->getManifoldByIndexInternal(i)->getNumContacts() > 0)
            touching.push_back(dispatcher->getManifoldByIndexInternal(i));
    ASSERT_FALSE(touching.empty());
    ASSERT_EQ(lowerCalls.records.size(), touching.size()) << lowerCalls.calls;
    ASSERT_EQ(upperCalls.records.size(), touching.size()) << upperCalls.calls;
    for (size_t k = 0; k < touching.size(); ++k)
        for (auto [self, other, calls] : {std::tuple{lower, upper, &lowerCalls}, {upper, lower, &upperCalls}})
        {
            const btPersistentManifold* manifold = touching[k];
            const bool second = manifold->getBody1() == self->GetRigidBody();
            PhysicsCollisionInfo want;
            want.SetFromContact(self, other, &manifold->getContactPoint(0), second);
            SCOPED_TRACE(std::to_string(k) + (second ? ": the second body's view" : ": the first body's view"));
            ExpectSameView(calls->records[k], want);
        }
    EXPECT_EQ(lowerCalls.records[0].GetShapeTagA(), lowerPart);
    EXPECT_EQ(lowerCalls.records[0].GetShapeTagB(), upperPart);
    EXPECT_EQ(upperCalls.records[0].GetShapeTagA(), upperPart);
    // The listeners live in this test only; the bodies end their contacts when the fixture removes them.
    lower->SetCollisionListener(nullptr);
    upper->SetCollisionListener(nullptr);
}

// The parts are searched for only when a listener reads a tag, but the answer is the part the contact
// touched when it was reported, whatever the listener did to the compound before asking.
TEST_F(PhysicsWorldTest, APartAskedForAfterTheCompoundChangedIsThePartTheContactTouched)
{
    struct Case
    {
        const char* what;
        int change; // 0: none, 1: the part moved away, 2: the part taken out, 3: the part's own tag cleared
    };
    const Case cases[] = {
        {"unchanged", 0}, {"the part moved away", 1}, {"the part taken out", 2}, {"the part's tag cleared", 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        world = std::make_unique<PhysicsWorld>();
        bodies.clear();
        btCollisionShape* resting = nullptr;
        // Two levels: without its own tag the part would answer for the tagged compound holding it.
        PhysicsShape* top = Keep(NestedParts(2, &resting));
        PhysicsShape* compound = top->GetChildren()[1];
        PhysicsShape* part = compound->GetChildren()[1];
        ASSERT_EQ(part->GetShape(), resting);
        Body(top, Vector3(0, 0.5f, 0), 0.0f);
        PhysicsBody* box = Box(Vector3(0.5f, 0.5f, 0.5f), Vector3(0.5f, 1.5f, 0.25f), 1.0f);
        box->SetGravity(Vector3());
        // Changes the ground's compound on the first call, then reads the live record's tags.
        struct Changer : CollisionListener
        {
            PhysicsShape* compound = nullptr;
            PhysicsShape* part = nullptr;
            int change = 0;
            bool done = false;
            void* groundTag = nullptr;
            void* ownTag = reinterpret_cast<void*>(1);
            void OnCollisionBegin(PhysicsCollisionInfo& info) override
            {
                if (done)
                    return;
                done = true;
                Matrix away;
                away.InitTranslation(-8.0f, 0.0f, 0.0f);
                if (change == 1)
                    compound->UpdateChildTransform(part->GetChildIndex(), away, true);
                else if (change == 2)
                    compound->RemoveChild(part);
                else if (change == 3)
                    part->SetUserPointer(nullptr);
                groundTag = info.GetShapeTagB();
                ownTag = info.GetShapeTagA();
            }
        } changer;
        changer.compound = compound;
        changer.part = part;
        changer.change = c.change;
        box->SetCollisionListener(&changer);
        Steps(1);
        ASSERT_TRUE(changer.done);
        EXPECT_EQ(changer.groundTag, resting);
        EXPECT_EQ(changer.ownTag, nullptr) << "a plain box has no parts";
        box->SetCollisionListener(nullptr);
        bodies.clear();
        if (c.change == 2)
            Keep(part);
    }
}
