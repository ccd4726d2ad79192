// The world: ray filtering by group and mask, response filtering, resting heights, the interpolate-only step,
// stepped bodies and vehicles, more touching pairs than the pools hold.
#include "PhysicsWrapperFixture.h"

#include "SDK/Physics/PhysicsVehicle.h"

#include <algorithm>
#include <btBulletDynamicsCommon.h>

namespace
{
constexpr float kDt = 1.0f / 60.0f;

// A library vehicle on the chassis with four wheels at x = +-1, z = +-1.5.
void FourWheels(PhysicsVehicle& vehicle, PhysicsWorld* world, PhysicsBody* chassis, float radius, float rest)
{
    vehicle.SetWorld(world);
    vehicle.SetChassis(chassis);
    vehicle.CreateRaycastVehicle();
    for (float x : {-1.0f, 1.0f})
        for (float z : {-1.5f, 1.5f})
            ASSERT_NE(vehicle.AddWheel(Vector3(x, 0, z), radius, rest, z < 0, nullptr), nullptr);
}
} // namespace

TEST_F(PhysicsWorldTest, RayMasksPickTheBodiesTheyName)
{
    // A ground plane at 0 above a "terrain" slab whose top is at -1, and a camera sphere at 10.
    PhysicsBody* plane = GroundPlane();
    PhysicsBody* terrain = Box(Vector3(50, 1, 50), Vector3(0, -2, 0), 0.0f, 0x0080, 0x7ebf);
    Matrix at;
    at.InitTranslation(0, 10, 0);
    bodies.emplace_back(std::make_unique<PhysicsBody>(0.0f, at, Keep(PhysicsShape::CreateSphere(1)), 0x2000, 0x0fff, true));
    world->AddBody(bodies.back().get());

    struct Case
    {
        uint16_t mask;
        PhysicsBody* body;
        float y;
    };
    for (const Case& c : {Case{0x0080, terrain, -1.0f}, Case{0x06c0, terrain, -1.0f}, Case{0xffff, plane, 0.0f},
                          Case{0x2000, nullptr, -20.0f}})
    {
        PhysicsCollisionInfo info;
        const bool hit = world->RayTest(Vector3(0, 20, 0), Vector3(0, -20, 0), info, c.mask);
        EXPECT_EQ(hit, c.body != nullptr) << std::hex << c.mask;
        EXPECT_EQ(info.GetPhysicsBodyB(), c.body) << std::hex << c.mask;
        EXPECT_NEAR(info.pointB.y, c.y, 1e-3f) << std::hex << c.mask;
        EXPECT_TRUE(info.IsRay());
        EXPECT_EQ(info.pointA.y, 20.0f);
        // Ray records keep the direction unnormalised.
        EXPECT_NEAR(info.direction.y, c.y - 20.0f, 1e-3f);
        if (hit)
        {
            EXPECT_NEAR(info.normal.y, 1.0f, 1e-4f);
        }
    }

    // The ignore list and the accept handler see every candidate body.
    Array<PhysicsBody*> ignore;
    ignore.Add(plane);
    PhysicsCollisionInfo info;
    EXPECT_TRUE(world->RayTestIgnore(Vector3(0, 20, 0), Vector3(0, -20, 0), info, 0xffff, kRayCollisionGroup, &ignore));
    EXPECT_EQ(info.GetPhysicsBodyB(), terrain);
    struct OnlyTerrain : RayTestCollisionTestAcceptHandler
    {
        PhysicsBody* terrain;
        bool Accept(PhysicsBody* body) override { return body == terrain; }
    } handler;
    handler.terrain = terrain;
    EXPECT_TRUE(world->RayTestAccept(Vector3(0, 20, 0), Vector3(0, -20, 0), info, 0xffff, kRayCollisionGroup, &handler));
    EXPECT_EQ(info.GetPhysicsBodyB(), terrain);
    Vector3 point, normal;
    EXPECT_TRUE(world->RayTestHit(Vector3(3, 20, 0), Vector3(3, -20, 0), point, normal, 0x0100, kRayCollisionGroup));
    EXPECT_NEAR(point.y, 0.0f, 1e-3f);
    EXPECT_FALSE(world->RayTestHit(Vector3(3, 20, 0), Vector3(3, 15, 0), point, normal, 0xffff, kRayCollisionGroup));

    // A new mask re-registers the body: rays follow it, a moving body keeps its own gravity.
    world->SetBodyMask(terrain, 0x3fff);
    EXPECT_FALSE(world->RayTest(Vector3(0, 20, 0), Vector3(0, -20, 0), info, 0x0080));
    world->SetBodyMask(terrain, 0x7ebf);
    PhysicsBody* floating = Box(Vector3(1, 1, 1), Vector3(100, 0, 0), 1.0f);
    floating->SetGravity(Vector3(0, -3, 0));
    world->SetBodyMask(floating, 0x00ff);
    EXPECT_EQ(floating->GetGravity().y, -3.0f);
    EXPECT_TRUE(world->RayTest(Vector3(0, 20, 0), Vector3(0, -20, 0), info, 0x0080));
}

TEST_F(PhysicsWorldTest, BoxesWhoseResponseMasksExcludeEachOtherPassThroughButStillReportContacts)
{
    struct Case
    {
        const char* what;
        uint16_t fallerResponseMask;
        float restY; // where the falling box comes to rest
        const char* callsWithSlab;
    };
    const Case cases[] = {
        {"default response: lands on the slab", 0x7fff, 5.5f + 0.5f, "B"},
        {"no response with the slab: falls through onto the plane", 0x0100, 0.5f, "BE"},
    };
    // Outlives the bodies of every round: their removal still reports the end of their contacts.
    RecordingListener listener;
    for (const Case& c : cases)
    {
        TearDown();
        listener = RecordingListener();
        world = std::make_unique<PhysicsWorld>();
        PhysicsBody* plane = GroundPlane();
        plane->SetResponseGroup(0x0100);
        PhysicsBody* slab = Box(Vector3(3, 0.5f, 3), Vector3(0, 5, 0), 0.0f, 0x0400, 0x7e1f);
        PhysicsBody* faller = Box(Vector3(0.5f, 0.5f, 0.5f), Vector3(0, 8, 0), 1.0f);
        faller->SetResponseMask(c.fallerResponseMask);
        faller->SetCollisionListener(&listener);
        Steps(240);
        EXPECT_NEAR(faller->GetPosition().y, c.restY, 0.02f) << c.what;
        const std::string slabCalls = listener.With(slab);
        // Collapse repeats: begin, continues, end.
        std::string shape;
        for (char ch : slabCalls)
            if (ch != 'C')
                shape += ch;
        EXPECT_EQ(shape, c.callsWithSlab) << c.what << ": " << slabCalls;
        EXPECT_NE(slabCalls.find('C'), std::string::npos) << c.what;
    }
    bodies.clear();
}

TEST_F(PhysicsWorldTest, DroppedBoxesRestOnThePlaneAtHalfTheirHeight)
{
    GroundPlane();
    std::vector<std::pair<PhysicsBody*, float>> boxes;
    for (float half : {0.25f, 0.5f, 1.0f})
        boxes.push_back({Box(Vector3(half, half, half), Vector3(half * 8, 3 + half, 0), 2.0f), half});
    Steps(300);
    for (auto [box, half] : boxes)
        EXPECT_NEAR(box->GetPosition().y, half, 0.02f) << half;
}

// More touching pairs than the world's pools hold: the manifolds and algorithms past the pools come from the
// heap and every box rests and keeps its contact as the ones in the pools do.
TEST_F(PhysicsWorldTest, MorePairsThanThePoolsHoldAllRestOnThePlane)
{
    GroundPlane();
    const int count = std::max(kPhysicsManifoldPoolSize, kPhysicsAlgorithmPoolSize) + 64;
    const int side = 24;
    std::vector<PhysicsBody*> boxes;
    for (int i = 0; i < count; ++i)
        boxes.push_back(Box(Vector3(0.5f, 0.5f, 0.5f), Vector3(float(i % side) * 3.0f, 1.0f, float(i / side) * 3.0f), 2.0f));
    Steps(120);
    for (int i = 0; i < count; ++i)
        ASSERT_NEAR(boxes[i]->GetPosition().y, 0.5f, 0.02f) << i;
    btDispatcher* dispatcher = world->GetDynamicsWorld()->getDispatcher();
    int touching = 0;
    for (int i = 0; i < dispatcher->getNumManifolds(); ++i)
        touching += dispatcher->getManifoldByIndexInternal(i)->getNumContacts() > 0;
    EXPECT_EQ(touching, count);
}

TEST_F(PhysicsWorldTest, InterpolationMovesOnlyRenderTransforms)
{
    PhysicsBody* box = Box(Vector3(0.5f, 0.5f, 0.5f), Vector3(0, 50, 0), 1.0f);
    box->SetLinearVelocity(Vector3(3, 0, 0));
    Steps(10);
    const btTransform simulated = box->GetRigidBody()->getWorldTransform();
    const Vector3 velocity = box->GetLinearVelocity();
    const Vector3 drawn = box->GetPosition();
    EXPECT_LT((drawn - box->GetPhysicsUtils().GetPosition()).Length(), 1e-4f);
    box->ApplyCentralForce(Vector3(0, 100, 0));

    FrameTime = kDt;
    world->Step(true);
    EXPECT_EQ(box->GetRigidBody()->getWorldTransform().getOrigin(), simulated.getOrigin());
    EXPECT_EQ(box->GetLinearVelocity().x, velocity.x);
    EXPECT_EQ(box->GetLinearVelocity().y, velocity.y);
    // The drawn box moved on by one step of its velocity; accumulated forces are gone.
    const Vector3 expected = drawn + velocity * kDt;
    EXPECT_LT((box->GetPosition() - expected).Length(), 1e-3f);
    EXPECT_EQ(box->GetTotalForce().Length(), 0.0f);
}

TEST_F(PhysicsWorldTest, SteppedBodiesRunBeforeEveryStepOnceEach)
{
    struct CountingBody : PhysicsBody
    {
        using PhysicsBody::PhysicsBody;
        void OnPhysicsStep(float step) override
        {
            ++calls;
            last = step;
        }
        int calls = 0;
        float last = 0;
    };
    CountingBody body(1.0f, Matrix(), Keep(PhysicsShape::CreateSphere(1)), 0x0200, 0x7fff, false);
    body.SetStepped(true);
    EXPECT_TRUE(world->AddBody(&body));
    EXPECT_FALSE(world->AddBody(&body));
    EXPECT_EQ(world->GetSteppedBodies().Length(), 1);
    Steps(3, 0.02f);
    EXPECT_EQ(body.calls, 3);
    EXPECT_FLOAT_EQ(body.last, 0.02f);
    FrameTime = 0.0f; // below the library's epsilon: no internal step
    world->Step(false);
    EXPECT_EQ(body.calls, 3);
    world->RemoveBody(&body);
    EXPECT_TRUE(world->GetSteppedBodies().IsEmpty());
}

TEST_F(PhysicsWorldTest, RemovingTheGroundOfAVehicleResetsItsSuspensionAtOnce)
{
    PhysicsBody* ground = Box(Vector3(20, 0.5f, 20), Vector3(0, -0.5f, 0), 0.0f, 0x0400, 0x7e1f);
    PhysicsBody* chassis = Box(Vector3(1, 0.25f, 2), Vector3(0, 1.0f, 0), 100.0f, 0x0200, 0x7eff);
    PhysicsVehicle vehicle;
    FourWheels(vehicle, world.get(), chassis, 0.3f, 0.6f);
    world->AddVehicle(&vehicle);
    world->AddVehicle(&vehicle);
    EXPECT_EQ(world->GetVehicles().Length(), 1);
    Steps(30);
    ASSERT_TRUE(vehicle.HasWheelOnObject(ground->GetRigidBody()));
    world->RemoveBody(ground);
    EXPECT_FALSE(vehicle.HasWheelOnObject(ground->GetRigidBody()));
    for (int i = 0; i < vehicle.GetRaycastVehicle()->getNumWheels(); ++i)
        EXPECT_EQ(vehicle.GetRaycastVehicle()->getWheelInfo(i).m_raycastInfo.m_groundObject, nullptr);
    world->RemoveVehicle(&vehicle);
    EXPECT_TRUE(world->GetVehicles().IsEmpty());
    EXPECT_EQ(PhysicsWorld::CreateSolverThreadSupport(4), nullptr);

    // A vehicle deleted while registered leaves the world; one that outlives its world forgets it.
    auto registered = std::make_unique<PhysicsVehicle>();
    registered->SetWorld(world.get());
    registered->SetChassis(chassis);
    registered->CreateRaycastVehicle();
    world->AddVehicle(registered.get());
    registered.reset();
    EXPECT_TRUE(world->GetVehicles().IsEmpty());
    Steps(2);
    world->AddVehicle(&vehicle);
    bodies.clear();
    world.reset();
    EXPECT_EQ(vehicle.GetWorld(), nullptr);
}

TEST_F(PhysicsWorldTest, WheelRaysReachTheTravelBelowTheirRestLength)
{
    Box(Vector3(20, 0.5f, 20), Vector3(0, -0.5f, 0), 0.0f, 0x0400, 0x7e1f);
    // Connection height over the ground -> contact and suspension length (rest 0, radius 0.3, travel 0.5).
    struct Case
    {
        float height;
        bool contact;
        float length;
    } cases[] = {{0.25f, true, -0.05f}, {0.7f, true, 0.4f}, {0.79f, true, 0.49f}, {0.9f, false, 0.0f}};
    for (const Case& c : cases)
    {
        PhysicsBody* chassis = Box(Vector3(1, 0.25f, 2), Vector3(0, c.height, 0), 0.0f, 0x0200, 0x7eff);
        PhysicsVehicle vehicle;
        vehicle.SetWorld(world.get());
        vehicle.SetChassis(chassis);
        vehicle.GetTuning().maxSuspensionTravelCm = 50.0f;
        vehicle.CreateRaycastVehicle();
        ASSERT_NE(vehicle.AddWheel(Vector3(0, 0, -1.5f), 0.3f, 0.0f, true, nullptr), nullptr);
        vehicle.GetRaycastVehicle()->updateVehicle(kDt);
        const btWheelInfo* wheel = vehicle.GetWheel(0);
        EXPECT_EQ(wheel->m_raycastInfo.m_isInContact, c.contact) << c.height;
        if (c.contact)
        {
            EXPECT_NEAR(wheel->m_raycastInfo.m_suspensionLength, c.length, 1e-4f) << c.height;
        }
        // The ray never stands on its own chassis, whose box the ray starts in.
        EXPECT_NE(vehicle.GetWheelGroundBody(0), chassis);
        world->RemoveBody(chassis);
    }
}

TEST_F(PhysicsWorldTest, TeleportedVehiclesLeaveTheirGroundAndStandStill)
{
    PhysicsBody* platform = Box(Vector3(5, 0.5f, 5), Vector3(0, -0.5f, 0), 0.0f, 0x0400, 0x7e1f);
    platform->SetKinematic();
    PhysicsBody* chassis = Box(Vector3(1, 0.25f, 2), Vector3(0, 0.6f, 0), 100.0f, 0x0200, 0x7eff);
    PhysicsVehicle vehicle;
    FourWheels(vehicle, world.get(), chassis, 0.4f, 0.3f);
    world->AddVehicle(&vehicle);
    chassis->SetLinearVelocity(Vector3(1, 0, 0));
    Steps(10);
    ASSERT_TRUE(vehicle.HasWheelOnBody(platform));
    Matrix away;
    away.InitTranslation(30, 0.6f, 0);
    vehicle.SetTransform(away);
    EXPECT_FALSE(vehicle.HasWheelOnBody(platform));
    for (int i = 0; i < vehicle.GetWheelCount(); ++i)
        EXPECT_EQ(vehicle.GetWheelGroundObject(i), nullptr);
    EXPECT_EQ(chassis->GetLinearVelocity().Length(), 0.0f);
    EXPECT_EQ(chassis->GetAngularVelocity().Length(), 0.0f);
    Matrix m;
    EXPECT_NEAR(vehicle.GetBodyTransform(m).GetTranslation().x, 30.0f, 1e-5f);
    EXPECT_NEAR(vehicle.GetWheelPosition(0).x, 29.0f, 1e-4f); // wheels placed from the new pose
    world->RemoveVehicle(&vehicle);
}

TEST_F(PhysicsWorldTest, BodiesWithoutResponseToEachOtherDoNotShareAnIsland)
{
    // A box comes to rest on the plane while a long rod without any response glides through it: the rod's
    // motion must not keep the resting box awake.
    GroundPlane();
    PhysicsBody* resting = Box(Vector3(0.5f, 0.5f, 0.5f), Vector3(0, 0.5f, 0), 1.0f);
    PhysicsBody* rod = Box(Vector3(10, 0.2f, 0.2f), Vector3(-4, 0.5f, 0), 1.0f);
    rod->SetResponseMask(0);
    rod->SetGravity(Vector3());
    rod->SetDamping(0, 0);
    rod->SetLinearVelocity(Vector3(2, 0, 0));
    Steps(210);
    EXPECT_NEAR(rod->GetPosition().x, 3.0f, 0.1f);
    EXPECT_EQ(rod->GetRigidBody()->getActivationState(), ACTIVE_TAG);
    EXPECT_EQ(resting->GetRigidBody()->getActivationState(), ISLAND_SLEEPING);
}

// A ray skips an object only when every leaf of it lies beyond the closest hit so far. A part of a nested
// compound that moved out of its parent's cached box toward the ray's start must still be found, whichever of
// the two objects the walk meets first (the order follows their making), and when the ray gathers enough
// objects (boxes further along it) to be tested nearest box first, where the stale box puts the compound last.
TEST_F(PhysicsWorldTest, ARayFindsAPartThatMovedOutOfItsCompoundsCachedBoxInFrontOfACloserLookingHit)
{
    for (int behind : {0, 4})
        for (bool wallFirst : {true, false})
        {
            SCOPED_TRACE(std::string(wallFirst ? "the wall made first" : "the compound made first") + ", " +
                         std::to_string(behind) + " boxes behind");
            world = std::make_unique<PhysicsWorld>();
            bodies.clear();
            for (int i = 0; i < behind; ++i)
                Box(Vector3(0.5f, 2, 2), Vector3(30.0f + 2.0f * float(i), 0, 0), 0.0f);
            // The wall at x 19..21 across the ray; the compound's part starts at x 25..27 and moves to 11..13.
            auto wall = [&] { Box(Vector3(1, 2, 2), Vector3(20, 0, 0), 0.0f); };
            PhysicsShape* outer = Keep(PhysicsShape::CreateCompound());
            PhysicsShape* inner = PhysicsShape::CreateCompound();
            PhysicsShape* part = PhysicsShape::CreateBox(1, 1, 1);
            Matrix at;
            at.InitTranslation(26.0f, 0.0f, 0.0f);
            inner->AddChild(part, at);
            outer->AddChild(inner, Matrix());
            if (wallFirst)
                wall();
            PhysicsBody* holder = Body(outer, Vector3(), 0.0f);
            if (!wallFirst)
                wall();
            // The outer compound (and the broadphase) keep the box taken when the inner one was added, so the ray
            // still reaches the holder's test, which finds the part where it is now.
            Matrix moved;
            moved.InitTranslation(12.0f, 0.0f, 0.0f);
            inner->UpdateChildTransform(part->GetChildIndex(), moved, true);
            PhysicsCollisionInfo info;
            ASSERT_TRUE(world->RayTest(Vector3(0, 0, 0), Vector3(40, 0, 0), info, 0x7fff));
            EXPECT_EQ(info.GetPhysicsBodyB(), holder);
            EXPECT_NEAR(info.pointB.x, 11.0f, 0.1f);
            bodies.clear();
        }
}
