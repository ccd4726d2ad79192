// The tracked tank's drive rules, wheel bookkeeping and aim, each on the sample tank standing on the
// plateau of the hills map.
#include "TankFixture.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/TankAsmConfig.h"

#include "Game/GameObjects/TankObject.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/math/MathUtils.h"

#include <btBulletDynamicsCommon.h>

#include <vector>

// Drives the tank two ways to pin down its rules. Some tests set a chassis state by hand and call
// one drive or aim method, so its result can be read before the physics moves anything; others run
// whole steps, where the tank's own step comes before the world's and wheel contacts feed back
// into the next one. The fixture's tank, its parameters and the world are shared state: a test may
// change a parameter after the tank is built and the tank follows it. Steps are 1/24 second, so 48
// of them are two seconds.
class PhysicsTankTest : public TankFixture
{
protected:
    // The tank standing on the plateau, springs settled.
    void SetUp() override
    {
        TankFixture::SetUp();
        // A skip or fatal failure in the base set-up returns from that function alone, so without
        // this check the code below would use a tank that may not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        Place(0.0f, 0.0f, 0.0f);
        Steps(48);
    }
    // Gives the chassis a forward speed and lets the library vehicle see it without moving anything.
    void SetForwardSpeed(float v)
    {
        Matrix m;
        tank->GetBodyTransform(m);
        // The chassis faces along its negative Z axis, so column 2 points backwards and a forward
        // speed v is that column times -v.
        tank->GetChassis()->SetLinearVelocity(m.GetColumn3(2) * -v);
        tank->GetChassis()->SetAngularVelocity(Vector3(0, 0, 0));
        // The library vehicle caches its speed and refreshes it in its update. A step of zero time
        // does that while the suspension and friction impulses, which scale with the time, stay
        // zero.
        tank->GetRaycastVehicle()->updateVehicle(0.0f);
    }
};

// The brake grows with the size of the speed and is full from 1.25 on: at 1.0 it is 1.0 / 1.25 =
// 0.8 of full, rolling either way. Throttle against a forward roll brakes by the same rule, but at
// 0.2 it is already released, where the ratio alone would give 0.16. Steering, forward throttle
// and standing still leave it at zero.
TEST_F(PhysicsTankTest, BrakesFollowSpeedSteeringAndThrottle)
{
    const float full = params.maxBreakPower();
    struct Case
    {
        float v, steer, throttle, brake;
    } cases[] = {
        {0.0f, 0, 0, 0.0f},          {1.0f, 0, 0, 0.8f * full},  {1.25f, 0, 0, full},
        {3.0f, 0, 0, full},          {-1.0f, 0, 0, 0.8f * full}, {3.0f, 1, 0, 0.0f}, // turning is never braked
        {1.0f, 0, -1, 0.8f * full},  {0.2f, 0, -1, 0.0f},        {-2.0f, 0, 1, 0.0f}, // forward while rolling back
        {3.0f, 0, 1, 0.0f},
    };
    for (const Case& c : cases)
    {
        SetForwardSpeed(c.v);
        // Confirms that the speed reached the library vehicle; otherwise a wrong brake below could
        // come from stale input instead of the brake rule.
        ASSERT_NEAR(tank->GetForwardSpeed(), c.v, 1e-3f);
        tank->ApplyDriveInput(Vector2(c.steer, c.throttle));
        EXPECT_NEAR(tank->GetBrake(), c.brake, 1e-3f) << c.v << " " << c.steer << " " << c.throttle;
        for (int w = 0; w < 4; ++w)
            EXPECT_EQ(tank->GetWheel(w)->m_brake, tank->GetBrake());
    }
}

// At throttle 1.0 a track gets the plain power. At 1.5 it gets the power plus the squared rpm
// ratio times shift progress times 1.5 times the power, equal on both sides without steering.
TEST_F(PhysicsTankTest, BoostOnlyAboveFullThrottle)
{
    params.rotSpeed_degpersec() = 1e6f; // no track clamp, so the drive force shows
    for (float t : {1.0f, 1.5f})
    {
        SetForwardSpeed(0.0f);
        tank->SetEngineState(2400.0f, 1.0f, 1.0f);
        tank->ApplyDriveInput(Vector2(0.0f, t));
        // Rpm and shift progress are read back after the drive call, so the expectation follows
        // the engine state as that call left it.
        const float ratio = tank->GetRpm() / params.maxRpm;
        const float boost = t > 1.0f ? ratio * ratio * tank->GetShiftProgress() * t * params.power_hp() : 0.0f;
        EXPECT_NEAR(tank->GetLeftForce(), params.power_hp() + boost, 1e-2f) << t;
        EXPECT_EQ(tank->GetLeftForce(), tank->GetRightForce());
    }
    // The tank still holds the forces of the last case, 1.5. This shows that the boost was above
    // zero there; with zero shift progress the check in the loop would pass without any boost.
    EXPECT_GT(tank->GetLeftForce(), params.power_hp());
}

// The switch has two thresholds: a backward move of 0.11 in one step turns it on where 0.09 does
// not, and once on it holds at 0.06 and drops at 0.04. The cases depend on their order, since each
// starts from the state the one before left.
TEST_F(PhysicsTankTest, ReversingSwitchInvertsSteeringBetweenItsThresholds)
{
    tank->SetInvertSteering(1);
    SetForwardSpeed(0.0f);
    Matrix m;
    tank->GetBodyTransform(m);
    const Vector3 back = m.GetColumn3(2);
    tank->ApplyDriveInput(Vector2(1.0f, 0.0f)); // remembers where the chassis stands
    // Per step: how far the chassis moved backwards, and whether the steering is inverted afterwards.
    struct Case
    {
        float back;
        bool inverted;
    } cases[] = {{0.09f, false}, {0.11f, true}, {0.06f, true}, {0.07f, true}, {0.04f, false},
                 {0.2f, true},   {-0.1f, false}};
    for (const Case& c : cases)
    {
        // Elements 12 and 14 are the x and z of the translation. The matrix is carried from case
        // to case, so each distance counts from the last position, and as the world is not stepped
        // nothing else moves the chassis.
        m.m[12] += back.x * c.back;
        m.m[14] += back.z * c.back;
        tank->GetChassis()->SetWorldTransform(m);
        tank->ApplyDriveInput(Vector2(1.0f, 0.0f));
        EXPECT_EQ(tank->IsReversing(), c.inverted) << c.back;
        // Steering right drives the left track forward, unless inverted.
        EXPECT_EQ(tank->GetLeftForce() < 0.0f, c.inverted) << c.back;
    }
}

// The two teleports reset the aim differently. The one with velocities clears the pitch and takes
// the new heading as the yaw, 0.7 here; the plain one zeroes both angles whatever the heading,
// even while stabilised.
TEST_F(PhysicsTankTest, TeleportsResetTheAim)
{
    tank->SetAimAngles(0.1f, 0.4f);
    tank->SetTransformAndVelocity(At(5.0f, kPlateauHeight + 0.5f, 5.0f, 0.7f), Vector3(1, 0, 0), Vector3(0, 0, 0));
    EXPECT_NEAR(tank->GetAimAngles().x, 0.0f, 1e-6f);
    EXPECT_NEAR(tank->GetAimAngles().y, 0.7f, 1e-5f);
    // The contacts of the old place are dropped at once; the wheels count as touching again after
    // later steps have found the ground.
    EXPECT_EQ(WheelsTouching(), 0);
    tank->SetStabilised(true);
    tank->SetTransformAndVelocity(At(5.0f, kPlateauHeight + 0.5f, 5.0f, -2.0f), Vector3(), Vector3());
    tank->UpdateTurretAndGun();
    EXPECT_NEAR(tank->GetRelativeAim().y, 0.0f, 1e-4f); // stabilised: the turret points along the hull
    tank->SetTransform(At(0.0f, kPlateauHeight + 0.5f, 0.0f, 1.0f));
    EXPECT_EQ(tank->GetAimAngles().x, 0.0f);
    EXPECT_EQ(tank->GetAimAngles().y, 0.0f);
    // The chassis origin lies the body drop below the model origin.
    EXPECT_NEAR(Position().y, kPlateauHeight + 0.5f - tank->GetBodyDrop(), 1e-4f);
    EXPECT_NEAR(tank->GetBodyDrop(), 0.5f, 1e-4f); // the road wheels reach 0.5 below the origin
}

// Ground contacts are kept in a ring of five entries, one written per tank step. After the tank is
// lifted, steps 1 to 4 still leave an old entry with contact in the ring, and step 5 overwrites
// the last of them.
TEST_F(PhysicsTankTest, GroundHistoryKeepsAWheelForFourStepsAfterItLeaves)
{
    ASSERT_EQ(WheelsTouching(), 4);
    std::vector<int> indices;
    for (int i = 0; i < 6; ++i)
    {
        Step();
        indices.push_back(tank->GetHistoryIndex());
    }
    // The settling steps have already moved the ring on, so the test takes the index it finds and
    // checks the advance from there, modulo 5.
    const int first = indices[0];
    for (size_t i = 0; i < indices.size(); ++i)
        EXPECT_EQ(indices[i], int((first + i) % 5));
    for (int w = 0; w < 4; ++w)
    {
        EXPECT_TRUE(tank->HasRecentGroundContact(w));
        EXPECT_TRUE(tank->TouchedTerrainRecently(w));
        EXPECT_FALSE(tank->TouchedGroundPlaneRecently(w));
    }
    // From 40 above the plateau five steps of falling, about a fifth of a second, cannot bring a
    // wheel back to the ground, so no new contact enters the ring.
    tank->SetTransform(At(0.0f, kPlateauHeight + 40.0f, 0.0f, 0.0f));
    for (int step = 1; step <= 5; ++step)
    {
        // The two halves of a step are called separately here so that the history is checked right
        // after the tank has written its entry.
        tank->Step(Vector2(), Vector2());
        EXPECT_EQ(tank->HasRecentGroundContact(0), step < 5) << step;
        EXPECT_EQ(tank->HasRecentGroundContact(3), step < 5) << step;
        mode->GetPhysicsWorld()->Step(false);
    }
    // A wheel index outside 0 to 3 answers false instead of reading past the wheels.
    EXPECT_FALSE(tank->HasRecentGroundContact(-1));
    EXPECT_FALSE(tank->HasRecentGroundContact(4));
}

TEST_F(PhysicsTankTest, GlideForwardMovesAlongTheGroundAndStaysAboveTheWaterLine)
{
    // Plateau: 50/24 forward per step, 0.1 above the ground. Basin floor below 0: 0.1 above 0.
    struct Case
    {
        float x, z, heading;
        bool belowZero;
    } cases[] = {{0.0f, 0.0f, 0.3f, false}, {307.0f, -307.0f, -1.2f, true}};
    for (const Case& c : cases)
    {
        tank->SetTransform(At(c.x, 50.0f, c.z, c.heading));
        tank->SyncChassisRenderTransform();
        const Vector3 before = tank->GetChassis()->GetPosition();
        tank->GlideForward();
        const Vector3 after = tank->GetChassis()->GetPosition();
        // Measured in the horizontal plane, because the glide also drops the chassis from 50 to
        // just above the ground.
        const float moved = std::sqrt((after.x - before.x) * (after.x - before.x) + (after.z - before.z) * (after.z - before.z));
        EXPECT_NEAR(moved, 50.0f / 24.0f, 1e-3f);
        // Forward at heading h is (-sin h, -cos h) in x and z, so negating both differences gives
        // the heading back. For 0.3 the move is about (-0.62, -1.99), and atan2(0.62, 1.99) is
        // 0.3.
        EXPECT_NEAR(std::atan2(-(after.x - before.x), -(after.z - before.z)), c.heading, 1e-3f);
        const float ground = terrain->GetHeight(after.x, after.z);
        // Makes sure that the spot reached is on the intended side of zero; otherwise the second
        // case would not exercise the floor at height 0.
        EXPECT_EQ(ground < 0.0f, c.belowZero);
        EXPECT_NEAR(after.y, std::max(ground, 0.0f) + 0.1f, 1e-3f);
    }
}

// Zero and negative keys give a limit of 0, positive ones are held between 10 and 360 degrees, so
// 0.5 becomes 10 and 400 becomes 360. The result is kept in radians: 45 gives about 0.785.
TEST_F(PhysicsTankTest, YawLimitConversion)
{
    struct Case
    {
        float key, degrees;
    } cases[] = {{0.0f, 0.0f}, {-5.0f, 0.0f}, {0.5f, 10.0f}, {10.0f, 10.0f}, {45.0f, 45.0f}, {360.0f, 360.0f}, {400.0f, 360.0f}};
    for (const Case& c : cases)
    {
        VehicleParams p;
        p.limitGunZ_deg_symmetrical() = c.key;
        p.Finish();
        EXPECT_NEAR(p.turretYawLimit, c.degrees * 0.017453292f, 1e-6f) << c.key;
    }
}

TEST_F(PhysicsTankTest, AimStaysWithinItsLimits)
{
    params.limitGunZ_deg_symmetrical() = 45.0f;
    // The limit in radians is derived from the key here, so changing the key alone would leave the
    // old limit in force.
    params.Finish();
    for (Vector2 rate : {Vector2(1.0f, 1.0f), Vector2(-1.0f, -1.0f)})
    {
        // Enough steps to run into the stops from anywhere in the range; the second rate starts at
        // the ends the first one reached and has to cross the whole range.
        for (int i = 0; i < 200; ++i)
        {
            tank->UpdateAim(rate, Vector2());
            const Vector2 aim = tank->GetAimAngles();
            ASSERT_GE(aim.x, tank->GetMinGunPitch() - 1e-6f);
            ASSERT_LE(aim.x, tank->GetMaxGunPitch() + 1e-6f);
            ASSERT_LE(std::fabs(aim.y), params.turretYawLimit + 1e-6f);
        }
        EXPECT_NEAR(tank->GetAimAngles().x, rate.x > 0 ? tank->GetMaxGunPitch() : tank->GetMinGunPitch(), 1e-6f);
        EXPECT_NEAR(std::fabs(tank->GetAimAngles().y), params.turretYawLimit, 1e-6f);
    }
    // Set directly, too.
    tank->SetAimAngles(1.0f, 2.0f);
    EXPECT_NEAR(tank->GetAimAngles().x, tank->GetMaxGunPitch(), 1e-6f);
    EXPECT_NEAR(tank->GetAimAngles().y, params.turretYawLimit, 1e-6f);

    // Stabilised with the hull facing near the +-pi seam: turning across it stays within the limit and is
    // not thrown to the other end of the range.
    tank->SetTransform(At(0.0f, kPlateauHeight + 0.5f, 0.0f, 3.0f));
    Steps(24);
    tank->SetStabilised(true);
    for (int i = 0; i < 12; ++i)
        tank->UpdateAim(Vector2(0.0f, 1.0f), Vector2());
    tank->UpdateTurretAndGun();
    // Twelve steps at full rate stay short of the limit, so the relative yaw is simply the
    // turret's rate in radians a second times the time of twelve steps.
    EXPECT_NEAR(WrapAngle(tank->GetRelativeAim().y), 12.0f * params.rotSpeedTurret() * MathPi / 180.0f * kTankStep, 1e-3f);
    // These further steps would carry the turret past 45 degrees; it has to stop at the limit on
    // the side it was turning towards.
    for (int i = 0; i < 48; ++i)
        tank->UpdateAim(Vector2(0.0f, 1.0f), Vector2());
    tank->UpdateTurretAndGun();
    EXPECT_NEAR(WrapAngle(tank->GetRelativeAim().y), params.turretYawLimit, 1e-3f);
}

// The hull's heading rate is added when the turret input and the steering have opposite signs and
// both are large enough: 0.05 of turret or 0.1 of steering is too little. The addition scales with
// the size of the turret input, so at a rate of 1.2 the input 1.0 adds 1.2 / 24 = 0.05 and the
// input -0.5 adds 0.025.
TEST_F(PhysicsTankTest, StabilisedTurretAddsTheHullTurnOnlyWhenTurnedAgainstIt)
{
    tank->SetStabilised(true);
    const float k = params.rotSpeedTurret() * MathPi / 180.0f;
    struct Case
    {
        float yawRate, steer;
        bool compensated;
    } cases[] = {{1.0f, -1.0f, true}, {-0.5f, 0.8f, true}, {1.0f, 1.0f, false}, {0.05f, -1.0f, false}, {1.0f, -0.1f, false}};
    for (const Case& c : cases)
    {
        Step();
        // Turn the hull by 0.05 between two steps: a heading rate of about 1.2 per second.
        Matrix m;
        tank->GetBodyTransform(m);
        m = Matrix::Multiply(Matrix::MakeRotationY(0.05f), m);
        tank->GetChassis()->SetWorldTransform(m);
        const float before = tank->GetAimAngles().y;
        tank->Step(Vector2(c.steer, 0.0f), Vector2(0.0f, c.yawRate));
        mode->GetPhysicsWorld()->Step(false);
        const float rate = tank->GetHeadingRate();
        ASSERT_GT(rate, 1.0f); // 1.2 and what the hull turned by itself
        const float expected = before + c.yawRate * k * kTankStep +
                               (c.compensated ? rate * std::fabs(c.yawRate) * kTankStep : 0.0f);
        // The hull is turned again in every case and the stabilised yaw is kept within plus and
        // minus pi, so the expected sum has to be wrapped the same way.
        EXPECT_NEAR(tank->GetAimAngles().y, WrapAngle(expected), 1e-4f) << c.yawRate << " " << c.steer;
    }
}

// Switching stabilisation on adds the hull's reference angles to the aim and switching it off
// takes them away, so the turret does not jump: its yaw relative to the hull stays 0.3 throughout.
TEST_F(PhysicsTankTest, StabilisingOnAndOffRestoresTheAngles)
{
    tank->SetTransform(At(3.0f, kPlateauHeight + 0.5f, 0.0f, 0.8f));
    Steps(24);
    tank->SetAimAngles(0.05f, 0.3f);
    // Read back instead of assumed, because setting the aim clamps it to the gun's and turret's
    // limits.
    const Vector2 aim = tank->GetAimAngles();
    tank->SetStabilised(true);
    EXPECT_NEAR(tank->GetAimAngles().y, 0.3f + tank->GetHullAimReference().y, 1e-5f);
    tank->UpdateTurretAndGun();
    EXPECT_NEAR(tank->GetRelativeAim().y, 0.3f, 1e-4f);
    tank->SetStabilised(false);
    EXPECT_NEAR(tank->GetAimAngles().x, aim.x, 1e-4f);
    EXPECT_NEAR(tank->GetAimAngles().y, aim.y, 1e-4f);
}

// A part's shape index is also its child index in the inner compound and its place in the shape
// list. Taking out a part and putting it back must keep the three in step, or a hit on one child
// would be reported for another part.
TEST_F(PhysicsTankTest, PartsDetachAndReattachKeepingTheCompoundOrder)
{
    ASSERT_NE(model.GetTracks(), nullptr);
    PhysicsShape* inner = tank->GetInnerCompound();
    const int count = tank->GetAllPartShapes().Length();
    ASSERT_EQ(count, 4);
    EXPECT_EQ(tank->GetPartAt(3), model.GetTracks());
    EXPECT_EQ(tank->GetPartAt(4), nullptr);
    EXPECT_EQ(tank->GetPartAt(-1), nullptr);
    tank->DetachPart(model.GetGun()); // never detached
    tank->DetachPart(model.GetTracks());
    EXPECT_EQ(tank->GetAllPartShapes().Length(), 3);
    EXPECT_EQ(inner->GetChildCount(), 3);
    tank->ReattachDetachedParts();
    EXPECT_EQ(inner->GetChildCount(), 4);
    for (int i = 0; i < inner->GetChildCount(); ++i)
    {
        EXPECT_EQ(inner->GetChildren()[i], tank->GetAllPartShapes()[i]);
        EXPECT_EQ(tank->GetPartAt(int8_t(i))->GetShapeIndex(), i);
    }
    // The physics records name parts by their byte through the installed hooks.
    TankObject object;
    object.physicsTank = tank;
    EXPECT_EQ(GetPhysicsPartHooks().partOfShapeUser(&object, model.GetTurret()), model.GetTurret()->GetPartIndex());
    // A shape whose user pointer is not one of the tank's parts, here the object itself, maps to
    // the byte for no part.
    EXPECT_EQ(GetPhysicsPartHooks().partOfShapeUser(&object, &object), kNoPartByte);
    EXPECT_EQ(GetPhysicsPartHooks().shapeOfPart(&object, model.GetTracks()->GetPartIndex()),
              tank->GetPartShape(model.GetTracks()->GetShapeIndex())->GetShape());
    object.physicsTank = nullptr; // the fixture's, not the object's
}

TEST_F(PhysicsTankTest, DeletingARegisteredTankLeavesTheWorld)
{
    PhysicsWorld* world = mode->GetPhysicsWorld();
    PhysicsTank* second = NewTank();
    EXPECT_EQ(world->GetVehicles().Length(), 2);
    delete second;
    EXPECT_EQ(world->GetVehicles().Length(), 1);
    // Stepping after the deletion would run into the freed tank if the world still held its
    // vehicle or its chassis.
    Steps(2);
}

TEST_F(PhysicsTankTest, OddParametersGiveFiniteForces)
{
    // No reverse speed and no gears: the ratio is 0 backwards and one gear is assumed.
    params.maxBckSpeed_mpers() = 0.0f;
    params.gearCount = 0;
    SetForwardSpeed(-1.0f);
    tank->ApplyDriveInput(Vector2(0.0f, -1.0f));
    EXPECT_TRUE(std::isfinite(tank->GetLeftForce()));
    EXPECT_EQ(tank->GetGear(), -1.0f);
    // The reverse drive force ends at the track clamp, minus the rated turning speed. It is the
    // same clamp that the boost test lifts by setting a huge rating.
    EXPECT_EQ(tank->GetLeftForce(), -params.rotSpeed_degpersec());
}

// Tracks that answer the wheel query with the given wheels, each a node at (x, 0, z).
class ListedWheelsTracks : public TankAsmPart
{
public:
    ListedWheelsTracks(Model* model, const std::vector<float>& xs)
        : TankAsmPart(TankAsmPartKind::Tracks, model, Matrix(), Matrix(), true)
    {
        for (size_t i = 0; i < xs.size(); ++i)
        {
            AsmMesh* node = new AsmMesh();
            // The wheels are spaced 1 apart along z in list order, from -2.5, so six of them end
            // at 2.5; the sign of x decides the side.
            node->localMatrix = MakeTranslationMatrix(Vector3{xs[i], 0.0f, float(i) - 2.5f});
            node->UpdateMatrix();
            m_listed.Add(node);
        }
    }
    ~ListedWheelsTracks() override
    {
        // The tracks own their nodes. The wheel query hands out bare pointers, so a list filled by
        // it is valid only while the tracks live.
        for (AsmMesh* node : m_listed)
            delete node;
    }
    bool HandleEvent(int id, void* argument) override
    {
        // An unrelated event or a missing list is reported as not handled; otherwise the nodes are
        // appended to what the list already holds.
        if (id != kTankAsmEventRoadWheels || !argument)
            return false;
        for (AsmMesh* node : m_listed)
            static_cast<Array<AsmMesh*>*>(argument)->Add(node);
        return true;
    }

private:
    Array<AsmMesh*> m_listed;
};

// Exactly two wheels a side give a tank with four wheels. Three against one side's single wheel is
// refused, and so is three a side; these tanks are built with no wheels at all and must still
// step.
TEST_F(PhysicsTankTest, TracksWithoutTwoWheelsASideGiveNoWheels)
{
    struct Case
    {
        std::vector<float> wheelXs;
        int expected;
    } cases[] = {
        {{}, 0},
        {{-1.5f, -1.5f, 1.5f}, 0},
        {{-1.5f, -1.5f, 1.5f, 1.5f}, 4},
        {{-1.5f, -1.5f, -1.5f, 1.5f, 1.5f, 1.5f}, 0},
    };
    Model* tracksModel = CreateModelFromShapes({MakeBoxShape("tracks", 3.0f, 0.8f, 5.0f)});
    ASSERT_NE(tracksModel, nullptr);
    for (const Case& c : cases)
    {
        TankAsmModel odd;
        ListedWheelsTracks* tracks = new ListedWheelsTracks(tracksModel, c.wheelXs);
        odd.SetParts(new TankAsmPart(TankAsmPartKind::Body, model.GetBody()->GetModel(), Matrix(), Matrix(), true),
                     new TankAsmPart(TankAsmPartKind::Turret, model.GetTurret()->GetModel(), Matrix(), Matrix(), true),
                     new TankAsmPart(TankAsmPartKind::Gun, model.GetGun()->GetModel(), Matrix(), Matrix(), true),
                     tracks);
        Array<AsmMesh*> given;
        tracks->HandleEvent(kTankAsmEventRoadWheels, &given);
        // An empty list passes the usability check although it yields no wheels, so the
        // expectation has to treat it apart from the refused lists.
        EXPECT_EQ(TankRoadWheelsUsable(given), c.expected > 0 || c.wheelXs.empty());
        {
            PhysicsTank other(mode->GetPhysicsWorld(), &odd, &params, false);
            mode->GetPhysicsWorld()->AddBody(other.GetChassis());
            mode->GetPhysicsWorld()->AddVehicle(&other);
            EXPECT_EQ(other.GetWheelCount(), c.expected);
            other.SetTransform(At(20.0f, kPlateauHeight + 0.5f, 20.0f, 0.0f));
            for (int i = 0; i < 5; ++i)
            {
                other.Step(Vector2(0.5f, 1.0f), Vector2(0.1f, 0.1f));
                mode->GetPhysicsWorld()->Step(false);
            }
            // Without wheels, index 3 must report no contact. For the four-wheeled case this line
            // demands nothing, as its second half is false.
            EXPECT_FALSE(other.HasRecentGroundContact(3) && c.expected == 0);
        }
    }
    // Every assembly built in the loop used this model for its tracks, so it goes after the last
    // of them is gone.
    delete tracksModel;
}

// The build that uses every part kind: its tracks give the physics their logic wheels (two a side) through
// the wheel query, and the tank stands on them.
TEST_F(HillsFixture, TheAllPartsBuildStandsOnItsLogicWheels)
{
    RegisterGamePrototypes();
    // The components must be loaded before the build record is turned into a model, since the
    // build draws its parts from them.
    ComponentMgr::GetInstance().LoadAll();
    TankAsmConfig record;
    ASSERT_TRUE(TankAsmModel::LoadBuildRecord("sample_all_parts", record));
    TankAsmModel model;
    ASSERT_TRUE(model.Build(&record, 0));
    ASSERT_NE(model.GetTracks(), nullptr);
    Array<AsmMesh*> wheels;
    EXPECT_TRUE(model.GetTracks()->HandleEvent(kTankAsmEventRoadWheels, &wheels));
    EXPECT_EQ(wheels.Length(), 4);
    VehicleParams params;
    ASSERT_TRUE(params.LoadFromFile("data/configs/samples/tank_sample.cfg"));
    {
        PhysicsTank tank(mode->GetPhysicsWorld(), &model, &params, true);
        mode->GetPhysicsWorld()->AddBody(tank.GetChassis());
        mode->GetPhysicsWorld()->AddVehicle(&tank);
        EXPECT_EQ(tank.GetWheelCount(), 4);
        tank.SetTransform(At(20.0f, kPlateauHeight + 0.5f, 20.0f, 0.0f));
        int touching = 0;
        for (int i = 0; i < 48; ++i)
        {
            FrameTime = kTankStep;
            tank.Step(Vector2(), Vector2());
            mode->GetPhysicsWorld()->Step(false);
        }
        for (int i = 0; i < tank.GetWheelCount(); ++i)
            touching += tank.GetWheelGroundObject(i) != nullptr;
        EXPECT_EQ(touching, 4);
    }
    // The component manager is a singleton that outlives the test, so its records are cleared for
    // the tests that follow.
    ComponentMgr::GetInstance().Clear();
}

TEST_F(PhysicsTankTest, FullSteerTurnsTheHullInPlaceAtItsRatedPaceAndItStopsWhereTheSteeringEnds)
{
    // The sample tracks are rated 60 degrees a second. With the library's full side grip the hull turned at
    // about 16; turning loosens the grip against the turn, so the hull comes near its rating.
    const Vector3 start = Position();
    Steps(48, Vector2(1.0f, 0.0f));
    const float before = Heading();
    // After two seconds of getting up to pace, the heading change over 24 steps is one second's
    // turn, so in degrees it is the rate itself.
    Steps(24, Vector2(1.0f, 0.0f));
    const float rate = std::fabs(WrapAngle(Heading() - before)) * 180.0f / MathPi;
    EXPECT_GT(rate, 40.0f) << "degrees a second in the third second";
    EXPECT_LT(rate, 90.0f);
    // Released, it comes to rest within a second and stays there: no spring back.
    Steps(24);
    const float rest = Heading();
    Steps(48);
    EXPECT_LT(std::fabs(WrapAngle(Heading() - rest)) * 180.0f / MathPi, 1.0f);
    const Vector3 moved = Position() - start;
    EXPECT_LT(std::sqrt(moved.x * moved.x + moved.z * moved.z), 1.5f) << "turned where it stood";
    // Three quarters steer (a computer tank's at the usual skill) turns it nearly as fast; light steering
    // keeps the whole grip and turns it much more slowly.
    const float h0 = Heading();
    Steps(48, Vector2(0.75f, 0.0f));
    const float hard = std::fabs(WrapAngle(Heading() - h0));
    // Lets the hull come to rest first, so that the light steering is not credited with turn left
    // over from the hard one.
    Steps(24);
    const float h1 = Heading();
    Steps(48, Vector2(0.4f, 0.0f));
    const float light = std::fabs(WrapAngle(Heading() - h1));
    EXPECT_GT(hard, 1.0f) << "radians in two seconds at three quarters steer";
    EXPECT_LT(light, hard * 0.5f);
}

TEST_F(PhysicsTankTest, RotationAndTurnRateAreTheChassisBodys)
{
    Matrix m = Matrix::MakeRotationY(0.7f);
    m.SetTranslation(tank->GetChassis()->GetPosition());
    tank->GetChassis()->SetWorldTransform(m);
    tank->GetChassis()->SetAngularVelocity(Vector3(0.0f, 0.5f, 0.0f));
    EXPECT_EQ(tank->GetRotation(), tank->GetChassis()->GetOrientation());
    EXPECT_NEAR(tank->GetAngularVelocity().y, 0.5f, 1e-5f);

    // A game object turns as its body does, and without a body not at all.
    GameObject plain;
    EXPECT_EQ(plain.GetAngularVelocity(), Vector3());
    PhysicsShape* shape = PhysicsShape::CreateSphere(1.0f);
    plain.SetShape(shape);
    auto* body = new PhysicsBody(1.0f, Matrix(), shape, 0x0200, 0x7fff, false);
    body->SetAngularVelocity(Vector3(0.25f, -1.5f, 0.0f));
    plain.SetPhysicsBody(body); // the object deletes its body and shape
    const Vector3 w = plain.GetAngularVelocity();
    EXPECT_NEAR(w.x, 0.25f, 1e-6f);
    EXPECT_NEAR(w.y, -1.5f, 1e-6f);
    EXPECT_NEAR(w.z, 0.0f, 1e-6f);
}
