// Rigid bodies: construction settings by mass, property setters, contact bookkeeping of the touching list,
// and leaving the world on deletion.
#include "PhysicsWrapperFixture.h"

#include <btBulletDynamicsCommon.h>

TEST(PhysicsBodySettings, StaticAndDynamicBodiesGetTheirLibrarySettings)
{
    // Owned here and declared before the bodies, so the shape is still there when they are
    // destroyed.
    std::unique_ptr<PhysicsShape> box(PhysicsShape::CreateBox(1, 1, 1));
    struct Case
    {
        float mass;
        float friction, rolling, linearDamping, angularDamping, contactThreshold;
        bool hiddenFromDebug;
    };
    // Mass 0 makes the static body and mass 2 the dynamic one; all other constructor arguments are
    // equal, so differences in the settings come from the mass alone.
    for (const Case& c : {Case{0.0f, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, true}, Case{2.0f, 1.0f, 0.5f, 0.1f, 0.2f, 0.005f, false}})
    {
        PhysicsBody body(c.mass, Matrix(), box.get(), 0x0200, 0x7fff, false);
        const btRigidBody* rb = body.GetRigidBody();
        EXPECT_FLOAT_EQ(body.GetMass(), c.mass);
        EXPECT_FLOAT_EQ(rb->getFriction(), c.friction) << c.mass;
        EXPECT_FLOAT_EQ(rb->getRollingFriction(), c.rolling) << c.mass;
        EXPECT_FLOAT_EQ(rb->getLinearDamping(), c.linearDamping) << c.mass;
        EXPECT_FLOAT_EQ(rb->getAngularDamping(), c.angularDamping) << c.mass;
        EXPECT_FLOAT_EQ(rb->getContactProcessingThreshold(), c.contactThreshold) << c.mass;
        EXPECT_EQ((rb->getCollisionFlags() & btCollisionObject::CF_DISABLE_VISUALIZE_OBJECT) != 0, c.hiddenFromDebug);
        // The constructor adds the bit 0x0400 to the group it is given, 0x0200 | 0x0400 = 0x0600,
        // whatever the mass. The mask is kept as passed.
        EXPECT_EQ(body.GetResponseGroup(), 0x0600);
        EXPECT_EQ(body.GetResponseMask(), 0x7fff);
        EXPECT_EQ(body.GetPhysicsBody(), &body);
    }
    // The last argument makes the body kinematic. Such a body is moved from outside and not by
    // forces, so it must be kept from falling asleep.
    PhysicsBody kinematic(0.0f, Matrix(), box.get(), 0x2000, 0x0fff, true);
    EXPECT_TRUE(kinematic.GetRigidBody()->isKinematicObject());
    EXPECT_EQ(kinematic.GetRigidBody()->getActivationState(), DISABLE_DEACTIVATION);
}

TEST(PhysicsBodySettings, SettersClampAndSwitchAsDocumented)
{
    std::unique_ptr<PhysicsShape> box(PhysicsShape::CreateBox(1, 1, 1));
    PhysicsBody body(2.0f, Matrix(), box.get(), 0x0200, 0x7fff, false);
    const btRigidBody* rb = body.GetRigidBody();
    struct Damping
    {
        float linear, angular, wantLinear, wantAngular;
    };
    // Each factor is held to 0..1 on its own: 1.5 becomes 1 and -0.2 becomes 0, while values
    // inside the range pass unchanged.
    for (const Damping& d : {Damping{1.5f, -0.2f, 1.0f, 0.0f}, Damping{0.3f, 0.7f, 0.3f, 0.7f}})
    {
        body.SetDamping(d.linear, d.angular);
        EXPECT_FLOAT_EQ(rb->getLinearDamping(), d.wantLinear);
        EXPECT_FLOAT_EQ(rb->getAngularDamping(), d.wantAngular);
    }
    body.SetAnisotropicFriction(1, 2, 1);
    EXPECT_TRUE(rb->hasAnisotropicFriction());
    // Equal factors of 1 mean the same friction in all directions, so they switch the flag off
    // again instead of storing a neutral setting.
    body.SetAnisotropicFriction(1, 1, 1);
    EXPECT_FALSE(rb->hasAnisotropicFriction());
    // After both calls the mask reads 0x7fff and not the 0x0010 just written, and the group is
    // exactly what was passed, without the bit that the constructor adds.
    body.SetResponseMask(0x0010);
    body.SetResponseGroup(0x0200);
    EXPECT_EQ(body.GetResponseGroup(), 0x0200);
    EXPECT_EQ(body.GetResponseMask(), 0x7fff);
    body.SetMass(4.0f);
    EXPECT_FLOAT_EQ(body.GetMass(), 4.0f);

    // The saved state comes back as it was written.
    PhysicsBodyState state;
    state.linearVelocity = Vector3(1, 2, 3);
    state.angularVelocity = Vector3(0, 0.5f, 0);
    state.totalForce = Vector3(0, -9, 0);
    state.totalTorque = Vector3(1, 0, 0);
    state.position = Vector3(5, 6, 7);
    // A quarter turn about y, since sine and cosine of 45 degrees are both 0.7071. It turns -z
    // into -x, the forward direction expected at the end.
    state.orientation = Quaternion(0, 0.70710677f, 0, 0.70710677f);
    body.SetState(state);
    PhysicsBodyState back;
    body.GetState(back);
    for (auto [a, b] : {std::pair{back.linearVelocity, state.linearVelocity}, {back.angularVelocity, state.angularVelocity},
                        {back.totalForce, state.totalForce}, {back.totalTorque, state.totalTorque},
                        {back.position, state.position}})
        EXPECT_LT((a - b).Length(), 1e-4f);
    EXPECT_NEAR(back.orientation.y, state.orientation.y, 1e-4f);
    EXPECT_NEAR(back.orientation.w, state.orientation.w, 1e-4f);
    EXPECT_LT((body.GetForward() - Vector3(-1, 0, 0)).Length(), 1e-4f);
}

TEST(PhysicsBodyContacts, TheTouchingListDecidesWhichCallsReachTheListener)
{
    std::unique_ptr<PhysicsShape> box(PhysicsShape::CreateBox(1, 1, 1));
    PhysicsBody self(1.0f, Matrix(), box.get(), 1, 1, false), other(1.0f, Matrix(), box.get(), 1, 1, false);
    PhysicsCollisionInfo info;
    // With no manifold point the record only names the two bodies, which is enough for the
    // bookkeeping tested here.
    info.SetFromContact(&self, &other, nullptr, false);

    // Without listener nothing is kept.
    self.OnContactBegin(info);
    // A contact that began before a listener was set is thus unknown later: the first two steps
    // below, an end and a continue, stay silent.
    EXPECT_TRUE(self.GetTouching().IsEmpty());

    RecordingListener listener;
    self.SetCollisionListener(&listener);
    struct Step
    {
        void (CollisionBody::*call)(PhysicsCollisionInfo&);
        const char* callsAfter;
        int touchingAfter;
    };
    // The steps build on each other. The listener's log is not cleared in between, so callsAfter
    // is everything heard so far, and a call that should be dropped shows as an unchanged string.
    const Step steps[] = {
        {&CollisionBody::OnContactEnd, "", 0},       // end without begin: nothing
        {&CollisionBody::OnContactContinue, "", 0},  // continue without begin: nothing
        {&CollisionBody::OnContactBegin, "B", 1},
        {&CollisionBody::OnContactBegin, "B", 1},    // second begin: nothing
        {&CollisionBody::OnContactContinue, "BC", 1},
        {&CollisionBody::OnContactEnd, "BCE", 0},
        {&CollisionBody::OnContactEnd, "BCE", 0},
    };
    for (const Step& s : steps)
    {
        (self.*s.call)(info);
        EXPECT_EQ(listener.calls, s.callsAfter);
        EXPECT_EQ(self.GetTouching().Length(), s.touchingAfter);
    }
}

class PhysicsBodyInWorld : public PhysicsWorldTest
{
};

TEST_F(PhysicsBodyInWorld, DeletingABodyInTheWorldTakesItOutAndAddsAreRefusedOnce)
{
    PhysicsBody* body = Box(Vector3(1, 1, 1), Vector3(0, 5, 0), 1.0f);
    btDiscreteDynamicsWorld* dynamics = world->GetDynamicsWorld();
    EXPECT_EQ(dynamics->getNumCollisionObjects(), 1);
    EXPECT_EQ(body->GetWorld(), world.get());
    PhysicsShape::LocalBounds bounds;
    body->GetWorldBounds(bounds);
    EXPECT_NEAR(bounds.centre.y, 5.0f, 1e-5f);
    EXPECT_NEAR(body->GetLocalBounds().centre.y, 0.0f, 1e-5f);
    // At least 1, not exactly 1, because the bounds may include a collision margin around the box.
    EXPECT_GE(body->GetLocalBounds().halfExtents.x, 1.0f);

    // A body is in one world once.
    PhysicsWorld second;
    // The first refusal comes from a foreign world and the second from the body's own. The count
    // afterwards shows that the second attempt left no duplicate entry.
    EXPECT_FALSE(second.AddBody(body));
    EXPECT_FALSE(world->AddBody(body));
    EXPECT_EQ(dynamics->getNumCollisionObjects(), 1);
    second.RemoveBody(body); // not its world: nothing
    EXPECT_EQ(body->GetWorld(), world.get());

    // The fixture's list owns the bodies, so this deletes the body while the world still holds it,
    // and its destructor has to take it out. The pointer is dangling from here on.
    bodies.clear();
    EXPECT_EQ(dynamics->getNumCollisionObjects(), 0);

    // Mask changes of a body outside any world are only stored.
    PhysicsBody* outside = Body(Keep(PhysicsShape::CreateSphere(1)), Vector3(), 1.0f, 0x0200, 0x7fff, false);
    world->SetBodyMask(outside, 0x0040);
    EXPECT_EQ(outside->GetCollisionMask(), 0x0040);
    // No broadphase handle means there are no overlapping pairs to filter again, so storing the
    // mask is all there is to do.
    EXPECT_EQ(outside->GetRigidBody()->getBroadphaseHandle(), nullptr);
    EXPECT_FALSE(world->AddBody(nullptr));
}

TEST_F(PhysicsBodyInWorld, BodiesOutliveTheirWorld)
{
    PhysicsBody* body = Box(Vector3(1, 1, 1), Vector3(0, 5, 0), 1.0f);
    // Reverses the usual order. The world must clear the body's world pointer and broadphase
    // handle as it goes, or the body's destructor would later reach into a world that no longer
    // exists.
    world.reset();
    EXPECT_EQ(body->GetWorld(), nullptr);
    EXPECT_EQ(body->GetRigidBody()->getBroadphaseHandle(), nullptr);
    bodies.clear(); // deletes its own library objects once
}
