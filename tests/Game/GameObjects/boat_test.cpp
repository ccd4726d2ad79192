// The boat: its sailing (acceleration, reverse, boost, rudder and heading lag, sinking), its turret with lead
// and its state record, its model's swing, rudders and flag, the path brain that sails it, and the faults
// it does not copy (bad records, a zero top speed, a contact straight below, an aim point at the turret).
#include "DrivenVehicleRecordBytes.h"
#include "PathLayouts.h"
#include "TankFixture.h"
#include "math/MathTestHelpers.h"

#include "Game/GameMap/Script/defs/BoatDef.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/BoatModel.h"
#include "Game/GameObjects/BoatObject.h"
#include "Game/GameObjects/GameAI/AirplaneAI.h"
#include "Game/GameObjects/GameAI/BoatAI.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "support/FrameStep.h"
#include "support/Pi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace
{
using namespace driven_record_layout;

// A boat of the default definition at the origin facing -z, driven by an actor of the given kind; with the
// sample boat's model when asked.
struct Sailor
{
    explicit Sailor(int kind, bool withModel = false, float maxSpeed = 30.0f)
    {
        def.maxSpeed = maxSpeed;
        if (withModel)
            def.SetModel(LoadModel("data/models/boats/sample_boat.POD"));
        boat = std::make_unique<BoatObject>(&def);
        boat->Init();
        boat->CreateModel();
        actor.SetKind(kind);
        actor.SetObject(boat.get());
        boat->OnActorKindChanged(kind, -1);
        boat->SetTransform(MakeRotationTranslationMatrix(Quaternion::Identity, Vector3()));
    }
    ~Sailor()
    {
        boat->ClearWeapons();
        actor.SetObject(nullptr);
    }
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            boat->Update();
    }
    BoatDef def;
    std::unique_ptr<BoatObject> boat;
    GameActor actor;
};

float YawOf(const Vector3& forward) { return std::atan2(forward.x, -forward.z); } // clockwise from -z
} // namespace

class BoatTest : public HillsFixture
{
protected:
    // The game's own mode: it makes the weapons of the weapon list.
    GameMode* MakeMode() override { return new GameModeKelvo(); }
    void SetUp() override
    {
        HillsFixture::SetUp();
        if (IsSkipped())
            return;
        WeaponMgr::GetInstance().Clear();
        WeaponMgr::GetInstance().LoadAll();
        WeaponCfg* gun = WeaponMgr::GetInstance().FindWeapon("machinegun_1");
        ASSERT_NE(gun, nullptr);
        gunId = gun->id;
    }
    void TearDown() override
    {
        WeaponMgr::GetInstance().Clear();
        HillsFixture::TearDown();
    }
    // A boat of the sample model with the machine gun on its turret.
    std::unique_ptr<Sailor> ArmedSailor(int kind)
    {
        auto s = std::make_unique<Sailor>(kind, true);
        s->def.weaponId = gunId;
        s->boat->CreateWeapons();
        return s;
    }
    int gunId = 0;
};

// --- sailing -------------------------------------------------------------------------------------------------

TEST_F(BoatTest, SpeedFollowsThrottleDragAndTheCapsStepByStep)
{
    struct Case
    {
        const char* what;
        float start;
        float throttle;
        float boostLevel; // held every step
        int steps;
        float end;
    };
    // Full throttle from rest: (15 - 0.1 speed) a second up to the cap of 30. Reverse from 15: 15 a second
    // until below 0, then 3, never below -10. Boost level 1: the cap is 30 + 40.
    for (const Case c : {Case{"forward", 0.0f, 1.0f, 0.0f, 24 * 4, 30.0f}, Case{"reverse", 15.0f, -1.0f, 0.0f, 24 * 8, -10.0f},
                         Case{"boost", 0.0f, 1.0f, 1.0f, 24 * 12, 70.0f}})
    {
        Sailor s(ACTOR_KIND_AI);
        BoatObject& b = *s.boat;
        b.SetSpeed(c.start);
        float expected = c.start;
        bool capped = false;
        for (int i = 0; i < c.steps; ++i)
        {
            b.boostLevel = c.boostLevel;
            b.boostEnergy = 8.0f;
            b.SetThrottle(c.throttle);
            b.UpdateSailing(kStep);
            expected -= 0.1f * expected * kStep;
            const float a = c.throttle >= 0.0f ? 15.0f : (expected < 0.0f ? 3.0f : 15.0f);
            expected += c.throttle * a * kStep;
            expected = expected <= -10.0f ? -10.0f : std::min(expected, 30.0f + 40.0f * c.boostLevel);
            ASSERT_NEAR(b.GetSpeed(), expected, 1e-3f) << c.what << " step " << i;
            capped = capped || expected == c.end;
        }
        EXPECT_TRUE(capped) << c.what;
        EXPECT_FLOAT_EQ(b.GetSpeed(), c.end) << c.what;
    }
}

TEST_F(BoatTest, BoostRaisesTheCapWhileHeldAndItsLevelFallsAtTwoASecondOnRelease)
{
    Sailor s(ACTOR_KIND_AI);
    BoatObject& b = *s.boat;
    b.SetBoosting(true);
    ASSERT_TRUE(b.boosting);
    s.Steps(24);
    EXPECT_FLOAT_EQ(b.boostLevel, 1.0f);
    EXPECT_FLOAT_EQ(b.GetTopSpeed(), 70.0f);
    EXPECT_NEAR(b.boostEnergy, 8.0f - 1.5f, 1e-3f);
    b.SetBoosting(false);
    s.Steps(6);
    EXPECT_NEAR(b.boostLevel, 1.0f - 2.0f * 6.0f / 24.0f, 1e-4f);
    // Below a quarter of the store no boost starts.
    b.boostEnergy = 1.9f;
    b.SetBoosting(true);
    EXPECT_FALSE(b.boosting);
}

TEST_F(BoatTest, FullSteerTurnsTwentyFiveDegreesASecondAndTheHeadingClosesItsGapBySixPointTwoFivePercent)
{
    Sailor s(ACTOR_KIND_AI);
    BoatObject& b = *s.boat;
    b.SetSpeed(10.0f);
    b.control.y = 1.0f;
    b.UpdateSailing(kStep); // the heading starts on the bow
    for (int i = 0; i < 23; ++i)
    {
        const Vector3 before = b.heading;
        b.UpdateSailing(kStep);
        const Vector3 forward = b.GetOrientation().GetForward();
        // The gap left is 1 - 1/16 of the gap to the new bow.
        const Vector3 gapBefore = forward - before, gapAfter = forward - b.heading;
        ASSERT_NEAR(gapAfter.Length(), gapBefore.Length() * (1.0f - 0.0625f), 1e-5f) << i;
    }
    const float yaw = YawOf(b.GetOrientation().GetForward());
    EXPECT_NEAR(yaw, 25.0f * kPi / 180.0f, 1e-4f) << "a positive steering turns to the right";
    EXPECT_LT(YawOf(b.heading), yaw) << "the heading lags the bow";
}

TEST_F(BoatTest, AKilledBoatSinksByItsDeathTimeAndIsAWreckThen)
{
    Sailor s(ACTOR_KIND_AI);
    BoatObject& b = *s.boat;
    b.SetLife(0.0f);
    s.Steps(1);
    EXPECT_EQ(b.GetState(), GAMEOBJECT_ALIVE) << "life 0 is still alive";
    b.SetLife(-1.0f);
    s.Steps(1);
    ASSERT_EQ(b.GetState(), GAMEOBJECT_DESTROYED);
    const float deathTime = b.GetDeathDelay();
    const float top = b.GetTransform().m[13];
    int steps = 0;
    while (b.GetState() == GAMEOBJECT_DESTROYED && steps < 24 * 60)
    {
        s.Steps(1);
        ++steps;
    }
    EXPECT_EQ(b.GetState(), GAMEOBJECT_WRECK);
    EXPECT_NEAR(steps * kStep, deathTime, kStep + 1e-4f);
    EXPECT_NEAR(top - b.GetTransform().m[13], deathTime, kStep + 1e-3f);
    EXPECT_FLOAT_EQ(b.GetSpeed(), 0.0f);
}

// --- turret and record ---------------------------------------------------------------------------------------

// A target standing still 60 m to the boat's right: the turret turns π/48 a step (dt 1/24) until it looks at
// it, then holds; without a target it stays where it last looked.
TEST_F(BoatTest, TheTurretTurnsPiOver48AStepTowardItsTargetThenHolds)
{
    auto s = ArmedSailor(ACTOR_KIND_AI);
    BoatObject& b = *s->boat;
    ASSERT_NE(b.GetMainWeapon(), nullptr);
    ASSERT_NE(b.GetBoatModel()->turretPart, nullptr);
    GameObject target;
    target.SetTransform(MakeRotationTranslationMatrix(Quaternion::Identity, Vector3(60.0f, 1.2f, -2.0f)));
    b.SetTarget(&target);
    Quaternion last = b.turretOrientation;
    // A quarter turn at π/48 a step: 24 steps (the last within float rounding of the rest).
    for (int step = 0; step < 30; ++step)
    {
        b.StepTurret(kStep);
        const float turned = Quaternion::AngleBetween(last, b.turretOrientation);
        if (step < 23)
        {
            ASSERT_NEAR(turned, kPi / 48.0f, 2e-4f) << step;
        }
        else if (step > 24)
        {
            ASSERT_LT(Vector3::Distance(last.GetForward(), b.turretOrientation.GetForward()), 1e-5f)
                << step << ": on its target it holds";
        }
        last = b.turretOrientation;
    }
    const Vector3 looks = b.turretOrientation.GetForward();
    EXPECT_NEAR(looks.x, 1.0f, 1e-3f);
    b.SetTarget(nullptr);
    b.StepTurret(kStep);
    EXPECT_NEAR(Quaternion::AngleBetween(b.turretOrientation, Quaternion::Identity), kPi / 2.0f - kPi / 48.0f, 1e-3f)
        << "with no target it returns toward rest";
}

// A target crossing at 20 m/s 98 m off: the turret aims ahead of it by the shot's flight time, whichever way
// the boat heads and the target crosses (the turret turns in the boat's frame, the lead is the world's).
TEST_F(BoatTest, TheTurretLeadsACrossingTarget)
{
    struct Row
    {
        float boatYaw;  // radians
        Vector3 offset; // the target from the boat, in the world
        Vector3 velocity;
    };
    const Row rows[] = {
        {0.0f, Vector3(0.0f, 1.2f, -100.0f), Vector3(20.0f, 0.0f, 0.0f)},
        {0.0f, Vector3(0.0f, 1.2f, -100.0f), Vector3(-20.0f, 0.0f, 0.0f)},
        {kPi / 2.0f, Vector3(100.0f, 1.2f, 0.0f), Vector3(0.0f, 0.0f, 20.0f)},
        {-2.5f, Vector3(-100.0f, 1.2f, 0.0f), Vector3(0.0f, 0.0f, -20.0f)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.boatYaw);
        SCOPED_TRACE(row.velocity.x + row.velocity.z);
        auto s = ArmedSailor(ACTOR_KIND_AI);
        BoatObject& b = *s->boat;
        ASSERT_NE(b.GetMainWeapon(), nullptr);
        WeaponCfg* config = b.GetMainWeapon()->GetConfig();
        ASSERT_NE(config, nullptr);
        ASSERT_GT(config->bulletSpeed_mpers, 0.0f);
        struct Mover : GameObject
        {
            Vector3 velocity;
            Vector3 GetVelocity() override { return velocity; }
        } target;
        target.velocity = row.velocity;
        b.SetTransform(MakeRotationTranslationMatrix(Quaternion::FromAngleY(row.boatYaw), Vector3::Zero));
        target.SetTransform(MakeRotationTranslationMatrix(Quaternion::Identity, row.offset));
        b.SetTarget(&target);
        for (int i = 0; i < 120; ++i)
            b.StepTurret(kStep);
        const Vector3 looks = b.GetTransform().TransformDirection(b.turretOrientation.GetForward());
        const Vector3 origin = b.GetTransform().TransformPoint(b.GetBoatModel()->turretPart->world.GetTranslation());
        const float flight = (row.offset - origin).Length() / config->bulletSpeed_mpers;
        const Vector3 lead = row.offset + row.velocity * flight - origin;
        EXPECT_NEAR(std::remainder(std::atan2(looks.x, -looks.z) - std::atan2(lead.x, -lead.z), 2.0f * kPi), 0.0f,
                    0.003f);
        // Aiming at the target itself would miss by the lead's angle, well over the tolerance.
        EXPECT_GT(std::fabs(std::remainder(std::atan2(looks.x, -looks.z) -
                                               std::atan2(row.offset.x - origin.x, -(row.offset.z - origin.z)),
                                           2.0f * kPi)),
                  0.015f);
    }
}

TEST_F(BoatTest, TheStateRecordCarriesUpToEightWeaponsAndTheThrottleAsASignedByte)
{
    Sailor s(ACTOR_KIND_AI);
    BoatObject& b = *s.boat;
    b.AddWeaponEntry(new Weapon());
    b.SetThrottle(-0.5f);
    b.SetSpeed(12.0f);
    b.boostEnergy = 5.0f;
    b.SetBoosting(true);
    BoatState one;
    one.Capture(&b);
    std::vector<uint8_t> bytes = DrivenVehicleRecordBytes(one);
    EXPECT_EQ(bytes.size(), 132u);
    EXPECT_EQ(static_cast<int8_t>(bytes[kThrottleAt]), -63);
    uint32_t flags = 0;
    std::memcpy(&flags, &bytes[kFlagsAt], 4);
    EXPECT_EQ(flags, BoatState::kFlagBoosting);
    BoatState read;
    DataBuffer reader(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(read.ReadChecked(reader));
    EXPECT_NEAR(read.throttle, -0.496f, 1e-3f);
    EXPECT_FLOAT_EQ(read.speed, 12.0f);

    for (int i = 0; i < 8; ++i)
        b.AddWeaponEntry(new Weapon());
    BoatState full;
    full.Capture(&b);
    bytes = DrivenVehicleRecordBytes(full);
    EXPECT_EQ(bytes[kCountAt], 8) << "nine weapons send eight";
    EXPECT_EQ(bytes.size(), 167u);
}

TEST_F(BoatTest, ABadRecordIsRefusedAndChangesNothing)
{
    Sailor s(ACTOR_KIND_AI);
    s.boat->AddWeaponEntry(new Weapon());
    BoatState good;
    good.Capture(s.boat.get());
    const std::vector<uint8_t> bytes = DrivenVehicleRecordBytes(good);
    const float quiet = std::numeric_limits<float>::quiet_NaN();
    const float infinite = std::numeric_limits<float>::infinity();
    std::vector<uint8_t> nine = bytes, nan = bytes, inf = bytes;
    nine[kCountAt] = 9;
    nine.resize(nine.size() + 9 * 5, 0);
    std::memcpy(&nan[kSpeedAt], &quiet, 4);
    std::memcpy(&inf[kControlAt], &infinite, 4);
    struct Case
    {
        const char* what;
        std::vector<uint8_t> input;
    };
    for (const Case& c : {Case{"nine weapons", nine}, Case{"a speed not a number", nan},
                          Case{"an infinite control", inf}, Case{"a short record", {bytes.begin(), bytes.end() - 1}}})
    {
        Sailor guest(ACTOR_KIND_REMOTE);
        guest.boat->SetSpeed(7.0f);
        BoatState kept;
        kept.Capture(guest.boat.get());
        const std::vector<uint8_t> before = DrivenVehicleRecordBytes(kept);
        std::vector<uint8_t> input = c.input;
        DataBuffer reader(input.data(), static_cast<int>(input.size()));
        EXPECT_FALSE(kept.ReadChecked(reader)) << c.what;
        EXPECT_EQ(DrivenVehicleRecordBytes(kept), before) << c.what;
        DataBuffer again(input.data(), static_cast<int>(input.size()));
        guest.boat->ReadFullState(again);
        EXPECT_FLOAT_EQ(guest.boat->GetSpeed(), 7.0f) << c.what;
    }
}

// A guest's copy dead-reckons the received position along its heading and slides toward it.
TEST_F(BoatTest, AGuestsCopyFollowsTheHostWithinAStepsTravelAndAMetre)
{
    Sailor host(ACTOR_KIND_AI);
    Sailor guest(ACTOR_KIND_REMOTE);
    host.boat->SetTransform(MakeRotationTranslationMatrix(Quaternion::Identity, Vector3(5.0f, 0.0f, 5.0f)));
    guest.boat->SetTransform(MakeRotationTranslationMatrix(Quaternion::Identity, Vector3(5.0f, 0.0f, 5.0f)));
    float worst = 0.0f;
    std::vector<uint8_t> late; // the record the host sent in its last step, for the guest's next, as a network
    for (int i = 0; i < 24 * 20; ++i)
    {
        host.boat->SetThrottle(1.0f);
        host.boat->control.y = i < 24 * 10 ? 0.5f : -0.3f;
        host.Steps(1);
        if (!late.empty())
        {
            DataBuffer in(late.data(), static_cast<int>(late.size()));
            guest.boat->ReadFullState(in);
        }
        {
            DataBufferExpandable out(256);
            bool written = false;
            host.boat->WriteFullState(out, written);
            late.assign(out.GetData(), out.GetData() + out.GetPos());
        }
        guest.Steps(1);
        if (i > 24)
            worst = std::max(worst, Vector3::Distance(host.boat->GetPosition(), guest.boat->GetPosition()));
    }
    EXPECT_LT(worst, 30.0f * kStep + 1.0f) << "a step's travel at the top speed and a metre";
}

TEST_F(BoatTest, AGuestsCopyWithoutARecordYetStaysWhereItWasMade)
{
    Sailor guest(ACTOR_KIND_REMOTE);
    guest.boat->SetTransform(MakeRotationTranslationMatrix(Quaternion::Identity, Vector3(300.0f, 0.0f, 40.0f)));
    guest.Steps(3);
    EXPECT_NEAR(guest.boat->GetPosition().x, 300.0f, 1e-3f) << "no empty record pulls it toward the origin";
    EXPECT_NEAR(guest.boat->GetPosition().z, 40.0f, 1e-3f);
    // The first record is followed.
    BoatState record;
    record.position = Vector3(0.0f, 0.0f, 40.0f);
    record.orientation = Quaternion::Identity;
    guest.boat->ApplyBoatState(record);
    guest.Steps(1);
    EXPECT_LT(guest.boat->GetPosition().x, 300.0f);
}

// --- the model -----------------------------------------------------------------------------------------------

TEST_F(BoatTest, TheSampleModelsPartsAreFoundByName)
{
    Sailor s(ACTOR_KIND_AI, true);
    BoatModel* m = s.boat->GetBoatModel();
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->hullPart, nullptr);
    EXPECT_STREQ(m->hullPart->name, "oh_0");
    ASSERT_NE(m->turretPart, nullptr);
    EXPECT_STREQ(m->turretPart->name, "oh_yaw_gun") << "the lower of the two turrets turns";
    ASSERT_NE(m->muzzlePart, nullptr);
    EXPECT_STREQ(m->muzzlePart->name, "h_muzzle");
    EXPECT_FALSE(m->muzzlePart->visible);
    EXPECT_EQ(m->flagFrames.Length(), 4);
    int rudders = 0, radars = 0;
    for (ModelPart* part : m->parts)
    {
        rudders += static_cast<BoatPart*>(part)->boatKind == BOAT_PART_RUDDER;
        radars += static_cast<BoatPart*>(part)->boatKind == BOAT_PART_RADAR;
    }
    EXPECT_EQ(rudders, 2);
    EXPECT_EQ(radars, 1);
    EXPECT_FLOAT_EQ(m->maxPitch, 5.0f * kPi / 180.0f) << "the definition's swing";
}

TEST_F(BoatTest, TheHullPitchesByTheWavesAtRestAndByAQuarterMoreThanItsMaximumAtFullThrottleAndSpeed50)
{
    BoatModel m;
    m.maxPitch = 0.1f;
    struct Case
    {
        float speed, smoothedThrottle, t, pitch;
    };
    const float waves = 0.2f * std::sin(0.95f * 2.0f) * std::sin(0.6f * 2.0f);
    for (const Case c : {Case{0.0f, 0.0f, 2.0f, 0.1f * waves}, Case{50.0f, 1.0f, 0.0f, 0.125f},
                         Case{80.0f, 1.0f, 2.0f, 0.1f * waves + 0.125f}, Case{-10.0f, -1.0f, 0.0f, -0.01f},
                         Case{25.0f, 0.0f, 0.0f, 0.025f}})
    {
        m.speed = c.speed;
        m.smoothedThrottle = c.smoothedThrottle;
        EXPECT_NEAR(m.HullPitch(c.t), c.pitch, 1e-6f) << c.speed << " " << c.smoothedThrottle;
    }
}

TEST_F(BoatTest, RuddersDeflectWithTheSteeringTheRadarTurnsAndTheFlagStopsOnFrameZero)
{
    Sailor s(ACTOR_KIND_AI, true);
    BoatModel* m = s.boat->GetBoatModel();
    ModelPart* rudder = nullptr;
    ModelPart* radar = nullptr;
    for (ModelPart* part : m->parts)
    {
        if (static_cast<BoatPart*>(part)->boatKind == BOAT_PART_RUDDER && !rudder)
            rudder = part;
        if (static_cast<BoatPart*>(part)->boatKind == BOAT_PART_RADAR)
            radar = part;
    }
    ASSERT_TRUE(rudder && radar);
    m->SetControls(10.0f, Vector3(0.0f, 1.0f, 0.0f), 1.0f);
    for (int i = 0; i < 10; ++i)
        m->UpdateAnimation(kStep, 0.0f);
    // The rudder stands at 0.4 rad from rest however long the wheel is held.
    const Matrix expected = Matrix::Multiply(rudder->rest, Matrix::MakeRotationY(0.4f));
    for (int k = 0; k < 16; ++k)
        EXPECT_NEAR(rudder->local.m[k], expected.m[k], 1e-5f) << k;
    // 10 steps of radar at 30 degrees a second.
    const Vector3 axis(radar->local.m[0], radar->local.m[1], radar->local.m[2]);
    const Vector3 restAxis(radar->rest.m[0], radar->rest.m[1], radar->rest.m[2]);
    EXPECT_NEAR(std::acos(std::clamp(Vector3::Dot(axis, restAxis), -1.0f, 1.0f)), 10.0f * kStep * kPi / 6.0f, 1e-3f);
    // The flag flutters through its frames while the boat moves, one shown at a time.
    int shown = 0;
    for (ModelPart* frame : m->flagFrames)
        shown += frame->visible;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(m->GetFlagFrame(), 3) << "10 steps of 8 frames a second";
    m->SetControls(3.0f, Vector3(), 0.0f);
    m->UpdateAnimation(kStep, 0.0f);
    EXPECT_EQ(m->GetFlagFrame(), 0);
    EXPECT_TRUE(m->flagFrames[0]->visible);
}

// --- mended faults -------------------------------------------------------------------------------------------

TEST_F(BoatTest, ATopSpeedOfZeroDividesNothing)
{
    Sailor s(ACTOR_KIND_AI, false, 0.0f);
    s.boat->SetSpeed(4.0f);
    EXPECT_FLOAT_EQ(s.boat->GetEngineTargetPitch(), 1.0f);
    EXPECT_FLOAT_EQ(s.boat->GetSplashRateShare(), 0.1f);
    s.Steps(24);
    EXPECT_TRUE(std::isfinite(s.boat->enginePitch));
    EXPECT_TRUE(std::isfinite(s.boat->GetPosition().x));
}

TEST_F(BoatTest, AContactStraightBelowPushesNothingAndADeepOneAsidePushesAcross)
{
    Sailor s(ACTOR_KIND_AI);
    BoatObject& b = *s.boat;
    b.SetTransform(MakeRotationTranslationMatrix(Quaternion::Identity, Vector3(3.0f, 0.0f, 4.0f)));
    GameObject rock;
    // A body does not own its shape.
    std::unique_ptr<PhysicsShape> shape(PhysicsShape::CreateBox(1.0f, 1.0f, 1.0f));
    PhysicsBody body(0.0f, Matrix(), shape.get(), kCollisionProps, 0x7FFF, false);
    body.SetCollisionObject(&rock);
    struct Case
    {
        Vector3 point;
        float distance;
        bool pushes;
    };
    for (const Case c : {Case{Vector3(3.0f, -2.0f, 4.0f), -0.5f, false}, Case{Vector3(2.0f, -1.0f, 4.0f), -0.5f, true},
                         Case{Vector3(2.0f, 0.0f, 4.0f), -0.1f, false}})
    {
        PhysicsCollisionInfo contact;
        contact.bodyB = &body;
        contact.pointA = c.point;
        contact.distance = c.distance;
        b.OnCollisionEnd(contact);
        b.OnCollisionContinue(contact);
        EXPECT_EQ(b.pushPending != 0, c.pushes) << c.point.x << " " << c.point.y;
        EXPECT_TRUE(std::isfinite(b.push.x) && std::isfinite(b.push.z));
        if (c.pushes)
        {
            EXPECT_NEAR(b.push.x, 0.5f, 1e-5f);
            EXPECT_FLOAT_EQ(b.push.y, 0.0f);
        }
    }
}

TEST_F(BoatTest, AnAimPointAtTheTurretKeepsItsOrientation)
{
    auto s = ArmedSailor(ACTOR_KIND_AI);
    BoatObject& b = *s->boat;
    GameObject target;
    target.SetTransform(MakeRotationTranslationMatrix(Quaternion::Identity, Vector3(60.0f, 1.2f, -2.0f)));
    b.SetTarget(&target);
    for (int i = 0; i < 4; ++i)
        b.StepTurret(kStep);
    const Quaternion before = b.turretOrientation;
    ModelPart* turret = b.GetBoatModel()->turretPart;
    target.SetTransform(MakeRotationTranslationMatrix(
        Quaternion::Identity, b.GetTransform().TransformPoint(turret->world.GetTranslation())));
    b.turretTargetOrientation = before;
    b.StepTurret(kStep);
    EXPECT_EQ(b.turretOrientation, before);
    EXPECT_TRUE(std::isfinite(b.turretOrientation.w));
}

// --- the path brain ------------------------------------------------------------------------------------------

// A computer boat on a looped path round a 240 m square sails it for two minutes: close to its path, round it
// more than once, never above its cruise speed (its top speed: the target speed is full cruise where the path
// runs straight ahead, half of it in the bends).
TEST_F(BoatTest, AComputerBoatSailsItsLoopedPath)
{
    MapPathDef path;
    path.loop = true;
    path.GetSpline().SetFlag(true);
    for (const Vector3& p : {Vector3(-120.0f, 0.0f, -120.0f), Vector3(120.0f, 0.0f, -120.0f),
                             Vector3(120.0f, 0.0f, 120.0f), Vector3(-120.0f, 0.0f, 120.0f)})
        path.GetSpline().AddPoint(p, false);
    ASSERT_TRUE(path.RebuildFromSpline());
    Sailor s(ACTOR_KIND_AI);
    s.boat->SetTransform(MakeRotationTranslationMatrix(Quaternion::Identity, path.GetPointAtDistance(0.0f)));
    auto* ai = new BoatAI(); // the actor's from here
    s.actor.SetAI(ai);
    ai->SetObject(s.boat.get());
    ai->SetPath(&path);
    EXPECT_EQ(ai->GetMode(), 7);
    EXPECT_FLOAT_EQ(ai->GetCruiseSpeed(), 30.0f);
    EXPECT_FLOAT_EQ(ai->GetTargetSpeed(), 22.5f);
    std::FILE* csv = OpenDriveTrace(root, "boat_path.csv", "t,x,z,speed,steer,path_distance,off_path");
    float travelled = 0.0f, worstOff = 0.0f, last = BoatAI::NearestPathDistance(path, s.boat->GetPosition());
    for (int i = 0; i < 24 * 120; ++i)
    {
        ai->Update();
        s.Steps(1);
        const Vector3 at = s.boat->GetPosition();
        const float along = BoatAI::NearestPathDistance(path, at);
        float step = along - last;
        if (step < -0.5f * path.GetPathLength())
            step += path.GetPathLength();
        travelled += step;
        last = along;
        const float off = Vector3::DistanceXZ(at, path.GetPointAtDistance(along));
        if (i > 24 * 10)
            worstOff = std::max(worstOff, off);
        if (csv)
            std::fprintf(csv, "%.4f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f\n", (i + 1) * kStep, at.x, at.z, s.boat->GetSpeed(),
                         s.boat->control.y, along, off);
    }
    if (csv)
        std::fclose(csv);
    EXPECT_GT(travelled, path.GetPathLength());
    EXPECT_LT(worstOff, 40.0f);
    EXPECT_LE(s.boat->GetSpeed(), ai->GetCruiseSpeed());
    EXPECT_GE(ai->GetTargetSpeed(), 0.5f * ai->GetCruiseSpeed());
    EXPECT_LE(ai->GetTargetSpeed(), ai->GetCruiseSpeed());
    // Disabled, it stops: no rudder, no throttle, no speed.
    s.boat->control = Vector3(0.25f, 0.5f, 0.75f);
    ai->SetEnabled(false);
    EXPECT_FLOAT_EQ(s.boat->GetSpeed(), 0.0f);
    EXPECT_FLOAT_EQ(s.boat->throttle, 0.0f);
    EXPECT_EQ(s.boat->control, Vector3::Zero);
}

// The rudder toward a unit direction: 20 x its component to the boat's right, in the boat's own frame, within
// -1..1; nothing straight ahead.
TEST_F(BoatTest, ThePathBrainSteersByTheSidewaysComponentOfTheWayToItsPoint)
{
    const Vector3 north(0.0f, 0.0f, -1.0f);
    const Vector3 slight = Vector3(0.02f, 0.0f, -1.0f).Normalized();
    const Vector3 slightLeft = Vector3(-0.03f, 0.0f, -1.0f).Normalized();
    const Quaternion east = Quaternion::FromDirection(Vector3(1.0f, 0.0f, 0.0f));
    struct Case
    {
        const char* name;
        Vector3 to;
        Quaternion facing;
        float expected;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"dead ahead", north, Quaternion::Identity, 0.0f},
             {"right", Vector3(1.0f, 0.0f, 0.0f), Quaternion::Identity, 1.0f},
             {"left", Vector3(-1.0f, 0.0f, 0.0f), Quaternion::Identity, -1.0f},
             {"slightly right", slight, Quaternion::Identity, 20.0f * slight.x},
             {"slightly left", slightLeft, Quaternion::Identity, 20.0f * slightLeft.x},
             {"behind right: the limit", Vector3(0.6f, 0.0f, 0.8f), Quaternion::Identity, 1.0f},
             {"facing east, north lies left", north, east, -1.0f},
             {"facing east, south lies right", Vector3(0.0f, 0.0f, 1.0f), east, 1.0f},
         })
    {
        const float rudder = BoatAI::SteerToward(c.to, c.facing, c.facing.GetForward());
        EXPECT_NEAR(rudder, c.expected, 1e-5f) << c.name;
        EXPECT_LE(std::fabs(rudder), 1.0f) << c.name;
    }
}

namespace
{
// The boat at `at`, its bow and its way along the orientation's forward, lying still.
void Moor(Sailor& s, const Quaternion& facing, const Vector3& at)
{
    s.boat->SetTransform(MakeRotationTranslationMatrix(facing, at));
    s.boat->heading = Vector3();
    s.boat->control = Vector3::Zero;
    s.boat->SetSpeed(0.0f);
    s.boat->SetThrottle(0.0f);
    s.Steps(1); // the way takes the bow's direction
    s.boat->SetTransform(MakeRotationTranslationMatrix(facing, at));
    s.boat->SetSpeed(0.0f);
}

// A computer boat with a path brain of its own on the path.
BoatAI* Brain(Sailor& s, MapPathDef* path)
{
    auto* ai = new BoatAI(); // the actor's from here
    s.actor.SetAI(ai);
    ai->SetObject(s.boat.get());
    ai->SetPath(path);
    return ai;
}
} // namespace

TEST_F(BoatTest, ThePathBrainIsKindSevenAndAnswersAsTheBoatsBrain)
{
    Sailor s(ACTOR_KIND_AI);
    BoatAI* ai = Brain(s, nullptr);
    EXPECT_EQ(ai->GetMode(), BoatAI::kKind);
    EXPECT_EQ(ai->AsBoatAI(), ai);
    EXPECT_EQ(ai->AsAirplaneAI(), nullptr);
    EXPECT_EQ(ai->GetBoat(), s.boat.get());
    EXPECT_FLOAT_EQ(ai->GetCruiseSpeed(), 30.0f);
    EXPECT_FLOAT_EQ(ai->GetTargetSpeed(), 22.5f);
    EXPECT_FLOAT_EQ(ai->GetPathDistance(), 0.0f);
}

// The target point's run along a straight open path for a boat sailing along it or across it, at several
// distances from the point: cruise x dt x clamp(50 / d, 0.1, 50), plus 25 x cruise x dt within 100 when aligned.
TEST_F(BoatTest, ThePathBrainsTargetCrawlsWhenTheBoatIsFarAndRunsWhenItIsCloseAndAligned)
{
    MapPathDef path;
    LayPath(path, {Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -2000.0f), Vector3(0.0f, 0.0f, -4000.0f)},
                 false);
    struct Case
    {
        float off;      // sideways from the path point at distance 200
        bool aligned;   // sailing along the path
        float expected; // advance in units of cruise x dt
    };
    for (const Case& c : std::initializer_list<Case>{
             {500.0f, true, 0.1f}, // far off: crawls, aligned or not
             {500.0f, false, 0.1f},
             {1000.0f, true, 0.1f},
             {250.0f, false, 0.2f},
             {50.0f, true, 26.0f}, // near and aligned: 1 + 25
             {50.0f, false, 1.0f},
         })
    {
        Sailor s(ACTOR_KIND_AI);
        BoatAI* ai = Brain(s, &path);
        const Quaternion facing = c.aligned ? Quaternion::Identity : Quaternion::FromDirection(Vector3(1, 0, 0));
        Moor(s, facing, path.GetPointAtDistance(200.0f) + Vector3(c.off, 0.0f, 0.0f));
        ai->SetPathDistance(200.0f);
        ai->Update();
        const float cruiseStep = 30.0f * kStep;
        EXPECT_NEAR(ai->GetPathDistance() - 200.0f, c.expected * cruiseStep, 1e-3f * (1.0f + c.expected) * cruiseStep)
            << c.off << " aligned " << c.aligned;
        // Far off to the right of a boat sailing along the path, the rudder is hard over to the left, toward it.
        if (c.off >= 500.0f && c.aligned)
        {
            EXPECT_FLOAT_EQ(s.boat->control.y, -1.0f) << c.off;
        }
    }
}

// Restart (and a lost distance) makes the next step start the target at the path sample nearest the boat.
TEST_F(BoatTest, AfterRestartThePathBrainsTargetStartsAtTheNearestSample)
{
    MapPathDef path;
    LayPath(path,
                 {Vector3(-150.0f, 0.0f, -150.0f), Vector3(150.0f, 0.0f, -150.0f), Vector3(150.0f, 0.0f, 150.0f),
                  Vector3(-150.0f, 0.0f, 150.0f)},
                 true);
    const Vector3 at(140.0f, 0.0f, 40.0f);
    const float nearest = path.GetSpline().GetDistanceOfNearestSample(at);
    ASSERT_GT(nearest, 300.0f);
    for (float lost : {-1.0f, NAN})
    {
        Sailor s(ACTOR_KIND_AI);
        BoatAI* ai = Brain(s, &path);
        Moor(s, Quaternion::Identity, at);
        ai->SetPathDistance(5.0f);
        if (lost == -1.0f)
            ai->ResetAI();
        else
            ai->SetPathDistance(lost);
        FrameTime = 0.0f; // no advance: the target stays where it was located
        ai->Update();
        FrameTime = kStep;
        EXPECT_FLOAT_EQ(ai->GetPathDistance(), nearest) << lost;
        Vector3 expected;
        path.GetSpline().GetPointAtDistance(expected, nearest);
        EXPECT_LT(Vector3::Distance(ai->GetTargetPoint(), expected), 1e-3f) << lost;
    }
}

// Along a square with sharp corners: where the tangents 20 and 30 ahead are more than about 25 degrees apart the
// boat is asked for half its cruise speed (a boat has no floor), where they agree for all of it.
TEST_F(BoatTest, ThePathBrainHalvesTheBoatsSpeedInSharpBends)
{
    MapPathDef path;
    LaySharpSquare(path, 0.0f);
    Sailor s(ACTOR_KIND_AI);
    BoatAI* ai = Brain(s, &path);
    Moor(s, Quaternion::Identity, Vector3(0.0f, 0.0f, 400.0f));
    FrameTime = 0.0f;
    int bends = 0, straights = 0;
    for (float d = 0.0f; d < path.GetSpline().GetLength(); d += 2.0f)
    {
        ai->SetPathDistance(d);
        ai->Update();
        Vector3 near, far;
        path.GetSpline().GetTangentAtDistance(near, d + 20.0f);
        path.GetSpline().GetTangentAtDistance(far, d + 30.0f);
        const float cosine = Vector3::Dot(near, far);
        if (cosine < std::cos(25.0f * kPi / 180.0f))
        {
            ++bends;
            EXPECT_FLOAT_EQ(ai->GetTargetSpeed(), 15.0f) << d;
        }
        else if (cosine > 0.99999f)
        {
            ++straights;
            EXPECT_NEAR(ai->GetTargetSpeed(), 30.0f, 0.01f) << d;
        }
        EXPECT_GE(ai->GetTargetSpeed(), 15.0f);
        EXPECT_LE(ai->GetTargetSpeed(), 30.0f);
    }
    FrameTime = kStep;
    EXPECT_GT(bends, 0) << "the square's corners are sharp";
    EXPECT_GT(straights, 0);
}

// The broken inputs: no path or a path of one point steers nothing; a path of length 0 keeps the distance at 0;
// the boat on its target point gets one report and no rudder; disabled or frozen the brain does nothing, and
// disabling stops the boat.
TEST_F(BoatTest, ThePathBrainSteersNothingOnBrokenPathsOrOnItsOwnTargetPoint)
{
    AssertRecorder reports;
    const Vector3 sentinel(0.25f, 0.5f, 0.75f);
    {
        MapPathDef onePoint;
        LayPath(onePoint, {Vector3(0.0f, 0.0f, -100.0f)}, true);
        Sailor s(ACTOR_KIND_AI);
        BoatAI* ai = Brain(s, nullptr);
        s.boat->control = sentinel;
        ai->Update();
        EXPECT_EQ(s.boat->control, sentinel) << "no path: not steered";
        ai->SetPath(&onePoint);
        ai->Update();
        EXPECT_EQ(s.boat->control, sentinel) << "one point: not steered";
        EXPECT_EQ(ai->GetPathDistance(), 0.0f);
    }
    {
        MapPathDef stuck;
        LayPath(stuck, {Vector3(0.0f, 0.0f, -100.0f), Vector3(0.0f, 0.0f, -100.0f)}, true);
        ASSERT_EQ(stuck.GetSpline().GetLength(), 0.0f);
        Sailor s(ACTOR_KIND_AI);
        BoatAI* ai = Brain(s, &stuck);
        for (int i = 0; i < 50; ++i)
            ai->Update();
        EXPECT_EQ(ai->GetPathDistance(), 0.0f) << "a path of length 0 has one place only";
    }
    EXPECT_EQ(reports.Count(), 0u);
    {
        MapPathDef path;
        LayPath(path, {Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -500.0f), Vector3(0.0f, 0.0f, -1000.0f)},
                     false);
        Vector3 onPath;
        path.GetSpline().GetPointAtDistance(onPath, 300.0f);
        Sailor s(ACTOR_KIND_AI);
        BoatAI* ai = Brain(s, &path);
        Moor(s, Quaternion::FromDirection(Vector3(1, 0, 0)), onPath);
        ai->SetPathDistance(300.0f);
        FrameTime = 0.0f; // the point stays under the boat
        s.boat->control = sentinel;
        ai->Update();
        FrameTime = kStep;
        EXPECT_EQ(reports.Count(), 1u) << "one report for the step on the point";
        EXPECT_TRUE(reports.Saw("Expression: val != 0.f"));
        EXPECT_EQ(s.boat->control, Vector3::Zero);

        s.boat->control = sentinel;
        s.boat->SetSpeed(12.0f);
        s.boat->SetThrottle(0.5f);
        s.boat->SetFrozen(true);
        ai->Update();
        EXPECT_EQ(s.boat->control, sentinel) << "frozen";
        s.boat->SetFrozen(false);
        s.boat->control = sentinel;
        s.boat->SetSpeed(12.0f);
        s.boat->SetThrottle(0.5f);
        ai->SetEnabled(false);
        EXPECT_EQ(s.boat->control, Vector3::Zero) << "disabling stops the boat";
        EXPECT_EQ(s.boat->throttle, 0.0f);
        EXPECT_EQ(s.boat->GetSpeed(), 0.0f);
        s.boat->control = sentinel;
        ai->Update();
        EXPECT_EQ(s.boat->control, sentinel) << "disabled";
        EXPECT_FLOAT_EQ(ai->GetPathDistance(), 300.0f);
        ai->SetEnabled(true);
        EXPECT_EQ(s.boat->control, sentinel) << "enabling touches nothing";
    }
}
