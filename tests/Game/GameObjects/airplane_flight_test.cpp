// The airplane's flight model on the hills: speed and its limits, the boost store, the terrain floor and the
// ceiling, loops in attitude mode, hard contacts, the control handler, and status effects.
#include "AirplaneFlyer.h"
#include "RecordingSounds.h"
#include "TankFixture.h"

#include "Game/Configs/PlaneCfg.h"
#include "Game/GameMap/Script/defs/AirplaneDef.h"
#include "Game/GameObjects/AirplaneModel.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "Game/GameObjects/GameAI/AirplaneAI.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "Game/GameObjects/PhysicsAirplane.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameObjects/Weapon/Machinegun.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/GeoTerrain/TerrainQueries.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Input/GameAction.h"
#include "SDK/utils/CameraDistanceCache.h"
#include "SDK/utils/SoundServices.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/math/Random.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsShape.h"
#include "support/Pi.h"

#include <cstring>
#include <memory>
#include <string>

class AirplaneFlightTest : public HillsFixture
{
};

TEST_F(AirplaneFlightTest, FullThrottleReachesTopSpeedAndFullBrakeStopsAtTheMinimum)
{
    Flyer f(ACTOR_KIND_AI);
    f.plane.SetThrottle(1.0f);
    f.Steps(24 * 5);
    EXPECT_NEAR(f.plane.GetSpeed(), 60.0f, 1e-3f);
    EXPECT_NEAR(f.plane.GetPosition().y, 80.0f, 1e-3f) << "level flight keeps its height";
    f.plane.SetThrottle(-1.0f);
    f.Steps(24 * 5);
    EXPECT_FLOAT_EQ(f.plane.GetSpeed(), 19.25f);
    EXPECT_FLOAT_EQ(f.plane.GetMinSpeed(), PlaneCfg::kMinSpeed);

    // SetTargetSpeed steers the throttle toward a speed by the acceleration (braking's while braking).
    f.plane.SetTargetSpeed(24.25f);
    EXPECT_FLOAT_EQ(f.plane.throttle, 0.25f);
    f.plane.SetThrottle(0.0f);
    f.plane.SetTargetSpeed(24.25f);
    EXPECT_FLOAT_EQ(f.plane.throttle, 0.5f);
    f.plane.SetTargetSpeed(200.0f);
    EXPECT_FLOAT_EQ(f.plane.throttle, 1.0f);
}

TEST_F(AirplaneFlightTest, DivingGainsAndClimbingLosesNinePointEightASecond)
{
    for (float sign : {-1.0f, 1.0f})
    {
        Flyer f(ACTOR_KIND_AI);
        f.config.pDirSlerp = 30.0f; // the flight direction follows the nose at once
        const Quaternion nose = Quaternion::FromDirection(Vector3(0.0f, sign * 0.6f, -0.8f));
        f.plane.SetTransform(MakeRotationTranslationMatrix(nose, Vector3(0.0f, 120.0f, 0.0f)));
        f.plane.SyncAnglesFromOrientation();
        f.plane.SetSpeed(40.0f);
        f.plane.SetThrottle(0.0f);
        f.plane.UpdateFlight(1.0f / 24.0f);
        EXPECT_NEAR(f.plane.GetSpeed(), 40.0f - sign * 0.6f * 9.8f / 24.0f, 1e-3f) << sign;
    }
}

TEST_F(AirplaneFlightTest, BoostNeedsAQuarterOfTheStoreAndLiftsTheTopSpeedByFourteenInHalfASecond)
{
    Flyer f(ACTOR_KIND_LOCAL_PLAYER);
    f.plane.boostEnergy = 1.99f;
    f.plane.SetBoosting(true);
    EXPECT_FALSE(f.plane.boosting) << "below 2.0 no boost starts";
    f.plane.boostEnergy = 2.0f;
    f.plane.SetBoosting(true);
    ASSERT_TRUE(f.plane.boosting);
    f.plane.SetSpeed(60.0f);
    f.Steps(12); // 0.5 s
    EXPECT_FLOAT_EQ(f.plane.boostLevel, 1.0f);
    EXPECT_FLOAT_EQ(f.plane.GetTopSpeed(), 74.0f);
    EXPECT_FLOAT_EQ(f.plane.throttle, 1.0f) << "boosting holds the throttle";
    EXPECT_NEAR(f.plane.boostEnergy, 2.0f - 1.5f * 0.5f, 1e-4f);
    f.Steps(24); // runs empty after 4/3 s
    EXPECT_FALSE(f.plane.boosting);
    EXPECT_FLOAT_EQ(f.plane.throttle, 0.0f);
    EXPECT_GE(f.plane.boostEnergy, 0.0f);

    // Recharge stops while a weapon fires; a disallowed boost never starts.
    Weapon* gun = new Weapon(); // the airplane's list deletes it
    f.plane.AddWeaponEntry(gun);
    f.plane.boostEnergy = 4.0f;
    gun->SetTrigger(true);
    f.Steps(24);
    EXPECT_FLOAT_EQ(f.plane.boostEnergy, 4.0f);
    gun->SetTrigger(false);
    f.Steps(24);
    EXPECT_NEAR(f.plane.boostEnergy, 4.35f, 1e-4f);
    f.plane.SetBoostAllowed(false);
    f.plane.SetBoosting(true);
    EXPECT_FALSE(f.plane.boosting);
    f.plane.ClearWeapons();
}

TEST_F(AirplaneFlightTest, ComputersFlyDownToOneAboveTheTerrainOthersToTwelveAndNoneAboveTheCeiling)
{
    ShownGround shown(terrain.get());
    ASSERT_GT(terrain->GetMaxHeight(), terrain->GetMinHeight()) << "the height range is known";
    struct Case
    {
        int kind;
        float margin;
    };
    for (const Case c : {Case{ACTOR_KIND_AI, 1.0f}, Case{ACTOR_KIND_LOCAL_PLAYER, 12.0f}})
    {
        Flyer f(c.kind, Vector3(0.0f, kPlateauHeight - 5.0f, 0.0f));
        f.plane.UpdateFlight(1.0f / 24.0f);
        const float ground = terrain->GetHeight(0.0f, 0.0f);
        // Lifted to the floor, then one step of level-ish flight.
        EXPECT_NEAR(f.plane.GetPosition().y, ground + c.margin, 0.5f) << c.kind;
        EXPECT_GT(f.plane.GetDirection().y, 0.0f) << "the nose turns up";
    }
    Flyer high(ACTOR_KIND_AI, Vector3(0.0f, terrain->GetMaxHeight() + 400.0f, 0.0f));
    high.plane.UpdateFlight(1.0f / 24.0f);
    EXPECT_NEAR(high.plane.GetPosition().y, terrain->GetMaxHeight() + 50.0f, 0.5f);
    EXPECT_LT(high.plane.GetDirection().y, 0.0f) << "the nose turns down";
}

TEST_F(AirplaneFlightTest, WithoutTerrainTheFloorIsZeroAndNothingCapsTheHeight)
{
    Flyer low(ACTOR_KIND_LOCAL_PLAYER, Vector3(0.0f, -30.0f, 0.0f));
    low.plane.UpdateFlight(1.0f / 24.0f);
    EXPECT_NEAR(low.plane.GetPosition().y, 12.0f, 0.5f);
    Flyer high(ACTOR_KIND_AI, Vector3(0.0f, 5000.0f, 0.0f));
    high.plane.UpdateFlight(1.0f / 24.0f);
    EXPECT_NEAR(high.plane.GetPosition().y, 5000.0f, 0.5f);
}

TEST_F(AirplaneFlightTest, PullingPastTheVerticalLoopsOverTheTop)
{
    Flyer f(ACTOR_KIND_LOCAL_PLAYER);
    f.plane.pitch = 1.55f;
    f.plane.yaw = 0.3f;
    f.plane.roll = 0.0f;
    f.plane.control = Vector3(-1.0f, 0.0f, 0.0f); // full pull
    const float dt = 1.0f / 24.0f;
    const float gain = 6.0f * dt * 0.75f * 0.38f * 1.5f;
    f.plane.UpdateAttitudeControl(dt);
    EXPECT_NEAR(f.plane.pitch, kPi - (1.55f + gain), 1e-4f);
    EXPECT_NEAR(f.plane.roll, kPi, 1e-4f);
    EXPECT_NEAR(f.plane.yaw, 0.3f - kPi, 1e-4f);

    // Pitch down past -pi/2 the same way.
    f.plane.pitch = -1.55f;
    f.plane.roll = 0.0f;
    f.plane.yaw = 0.0f;
    f.plane.control = Vector3(1.0f, 0.0f, 0.0f);
    f.plane.UpdateAttitudeControl(dt);
    EXPECT_NEAR(f.plane.pitch, -kPi + (1.55f + gain), 1e-4f);
}

TEST_F(AirplaneFlightTest, WingsLevelByThemselvesOnceTheTimerRunsDownAndOnlyWhileTheYawInputHolds)
{
    Flyer f(ACTOR_KIND_LOCAL_PLAYER);
    const float dt = 1.0f / 24.0f;
    f.plane.ResetFlightAngles();
    f.plane.roll = 0.5f;
    int steps = 0;
    while (f.plane.levelTimer > 0.0f && steps < 100)
    {
        f.plane.UpdateAttitudeControl(dt);
        ++steps;
    }
    EXPECT_NEAR(steps, 8, 1) << "0.3 s after a reset";
    const float before = f.plane.roll;
    f.plane.UpdateAttitudeControl(dt);
    EXPECT_NEAR(f.plane.roll, before - dt, 1e-5f) << "1 radian a second back to level";
    // A yaw input that jumps by more than 0.18 holds the roll this step.
    f.plane.control.x = -0.5f;
    const float held = f.plane.roll;
    f.plane.UpdateAttitudeControl(dt);
    EXPECT_FLOAT_EQ(f.plane.roll, held);
}

TEST_F(AirplaneFlightTest, AHardPushKillsOnTheHostOnlyAndCostsSpeed)
{
    const float dt = 1.0f / 24.0f;
    for (bool client : {false, true})
    {
        mode->SetNetworkClient(client);
        Flyer f(ACTOR_KIND_AI);
        f.plane.SetSpeed(50.0f);
        f.plane.SetPush(Vector3(13.0f, 0.0f, 0.0f)); // 13 > 300 / 24
        f.plane.UpdateFlight(dt);
        EXPECT_EQ(f.plane.GetState(), client ? GAMEOBJECT_ALIVE : GAMEOBJECT_DESTROYED) << client;
        EXPECT_NEAR(f.plane.GetPosition().x, 65.0f, 1.0f) << "moved by five times the push";
        EXPECT_FLOAT_EQ(f.plane.GetSpeed(), 19.25f) << "1000 dt and 20 dt off, then the minimum";
    }
    mode->SetNetworkClient(false);

    Flyer soft(ACTOR_KIND_AI);
    soft.plane.SetSpeed(50.0f);
    soft.plane.SetPush(Vector3(0.0f, 0.0f, 0.0f)); // no direction to turn toward
    soft.plane.UpdateFlight(dt);
    EXPECT_EQ(soft.plane.GetState(), GAMEOBJECT_ALIVE);
    EXPECT_TRUE(std::isfinite(soft.plane.GetOrientation().w));
    EXPECT_NEAR(soft.plane.GetSpeed(), 50.0f - 20.0f * dt, 1e-3f);
}

TEST_F(AirplaneFlightTest, ALifeOfZeroLivesAndBelowZeroFallsForSixSeconds)
{
    Flyer f(ACTOR_KIND_AI);
    f.plane.SetLife(0.0f);
    f.Steps(1);
    EXPECT_EQ(f.plane.GetState(), GAMEOBJECT_ALIVE);
    f.plane.SetLife(-0.01f);
    f.Steps(1);
    EXPECT_EQ(f.plane.GetState(), GAMEOBJECT_DESTROYED);
    f.Steps(6 * 24 - 1);
    EXPECT_EQ(f.plane.GetState(), GAMEOBJECT_DESTROYED);
    f.Steps(2);
    EXPECT_EQ(f.plane.GetState(), GAMEOBJECT_WRECK);

    mode->SetNetworkClient(true);
    Flyer guest(ACTOR_KIND_REMOTE);
    guest.plane.SetLife(-5.0f);
    guest.Steps(3);
    EXPECT_EQ(guest.plane.GetState(), GAMEOBJECT_ALIVE) << "a guest's copy is never killed locally";
    mode->SetNetworkClient(false);
}

TEST_F(AirplaneFlightTest, WithoutAPlaneRecordTheAirplaneDoesNotFly)
{
    AirplaneObject plane;
    plane.Init();
    plane.SetPlaneConfig(nullptr);
    plane.SetTransform(MakeRotationTranslationMatrix(Quaternion::Identity, Vector3(5.0f, 50.0f, 5.0f)));
    plane.SetSpeed(40.0f);
    plane.SetThrottle(1.0f);
    for (int i = 0; i < 10; ++i)
        plane.Update();
    EXPECT_EQ(plane.GetPosition(), Vector3(5.0f, 50.0f, 5.0f));
}

// Each input turns the airplane about its own axis at that axis's rate: pulled (control x -1) the nose rises at
// the pitch rate, the yaw input (control y -1, the left key) turns the nose left at the yaw rate, the roll input
// (control z -1) banks it at the roll rate; from a banked attitude the pull still turns about the airplane's
// own pitch axis, not the world's.
TEST_F(AirplaneFlightTest, DirectModeTurnsAboutTheAirplanesOwnAxes)
{
    struct Case
    {
        Vector3 control;
        float startBank;
        Vector3 nose, up; // after 0.5 s with pitch, yaw and roll rates 0.4, 0.8 and 1.2
    };
    const float t = 0.5f, p = 0.2f, y = 0.4f, r = 0.6f; // the turns in t
    const Case cases[] = {
        {Vector3(-1.0f, 0.0f, 0.0f), 0.0f, Vector3(0.0f, std::sin(p), -std::cos(p)),
         Vector3(0.0f, std::cos(p), std::sin(p))},
        {Vector3(0.0f, -1.0f, 0.0f), 0.0f, Vector3(-std::sin(y), 0.0f, -std::cos(y)), Vector3(0.0f, 1.0f, 0.0f)},
        {Vector3(0.0f, 0.0f, -1.0f), 0.0f, Vector3(0.0f, 0.0f, -1.0f), Vector3(-std::sin(r), std::cos(r), 0.0f)},
        // Banked 90 degrees left (its up toward -x), a pull turns the nose toward -x.
        {Vector3(-1.0f, 0.0f, 0.0f), kPi / 2.0f, Vector3(-std::sin(p), 0.0f, -std::cos(p)),
         Vector3(-std::cos(p), 0.0f, std::sin(p))},
    };
    for (const Case& c : cases)
    {
        Flyer f(ACTOR_KIND_LOCAL_PLAYER);
        f.config.pitchRate = 0.4f;
        f.config.yawRate = 0.8f;
        f.config.rollRate = 1.2f;
        f.plane.directMode = true;
        f.plane.SetTransform(
            MakeRotationTranslationMatrix(Quaternion::FromEuler(0.0f, 0.0f, c.startBank), Vector3(0.0f, 80.0f, 0.0f)));
        f.plane.control = c.control;
        f.plane.UpdateDirectControl(t);
        const Quaternion q = f.plane.GetOrientation();
        const Vector3 nose = q.GetForward();
        const Vector3 up = Quaternion::RotateVector(q, Vector3(0.0f, 1.0f, 0.0f));
        EXPECT_LT(Vector3::Distance(nose, c.nose), 1e-4f)
            << c.control.x << " " << c.control.y << " " << c.control.z << ": nose " << nose.x << " " << nose.y << " "
            << nose.z;
        EXPECT_LT(Vector3::Distance(up, c.up), 1e-4f)
            << c.control.x << " " << c.control.y << " " << c.control.z << ": up " << up.x << " " << up.y << " " << up.z;
        EXPECT_LT(Vector3::Distance(f.plane.GetDirection(), nose), 1e-6f);
    }
}

// The control handler, action by action.
TEST_F(AirplaneFlightTest, ControlHandlerTable)
{
    Flyer f(ACTOR_KIND_LOCAL_PLAYER);
    AirplaneObject& p = f.plane;
    p.directMode = false;
    Weapon* gun = new Weapon(); // the airplane's list deletes it
    p.AddWeaponEntry(gun);
    auto fire = [&](int id, int state, float a = 0.0f, uint16_t extra = 0) {
        GameActionFloat action(static_cast<GameActionId>(id), state, a, extra);
        return p.HandleControlEvent(action);
    };
    auto vec = [&](int id, int state, float a, float b) {
        GameActionVector2 action(static_cast<GameActionId>(id), state, a, b, 0);
        return p.HandleControlEvent(action);
    };
    EXPECT_TRUE(fire(1, 0));
    EXPECT_FLOAT_EQ(p.throttle, 1.0f);
    fire(1, 2);
    EXPECT_FLOAT_EQ(p.throttle, 0.0f);
    fire(2, 0);
    EXPECT_FLOAT_EQ(p.throttle, -1.0f);
    fire(2, 2);
    fire(3, 0);
    EXPECT_FLOAT_EQ(p.control.y, 0.0f) << "the yaw keys act in direct mode only";
    p.directMode = true;
    fire(3, 0);
    EXPECT_FLOAT_EQ(p.control.y, -1.0f);
    fire(4, 0);
    EXPECT_FLOAT_EQ(p.control.y, 1.0f);
    fire(4, 2);
    vec(15, 1, 0.3f, 0.7f);
    EXPECT_FLOAT_EQ(p.control.y, 0.3f);
    EXPECT_FLOAT_EQ(p.throttle, 0.7f);
    p.directMode = false;
    vec(17, 1, 0.3f, 0.7f);
    EXPECT_FLOAT_EQ(p.control.x, -0.7f);
    EXPECT_FLOAT_EQ(p.control.z, 0.3f);
    vec(17, 2, 0.0f, 0.0f);
    EXPECT_EQ(p.control, Vector3());
    EXPECT_FLOAT_EQ(p.throttle, 0.0f);
    fire(24, 1, 0.4f);
    EXPECT_FLOAT_EQ(p.control.z, 0.4f);
    fire(26, 0, -0.6f);
    EXPECT_FLOAT_EQ(p.control.x, -0.6f);
    fire(26, 2);
    EXPECT_FLOAT_EQ(p.control.x, 0.0f);
    fire(13, 1);
    EXPECT_TRUE(p.fastMove);
    fire(13, 2);
    EXPECT_FALSE(p.fastMove);

    fire(7, 0, 0.0f, 0);
    EXPECT_TRUE(gun->IsFiring());
    fire(7, 2, 0.0f, 0);
    EXPECT_FALSE(gun->IsFiring());
    p.SetArmed(false);
    fire(7, 0, 0.0f, 0);
    EXPECT_FALSE(gun->IsFiring()) << "disarmed, the trigger does nothing";
    p.SetArmed(true);

    fire(36, 0);
    EXPECT_TRUE(p.boosting);
    fire(36, 2);
    EXPECT_FALSE(p.boosting);
    p.SetAutoThrottle(true);
    fire(1, 0);
    EXPECT_TRUE(p.boosting) << "auto throttle: key 1 boosts";
    fire(1, 2);
    fire(2, 0);
    EXPECT_TRUE(p.reverse);
    p.ApplyAutoThrottle();
    EXPECT_FLOAT_EQ(p.throttle, -1.0f);

    p.SetInputEnabled(false);
    EXPECT_TRUE(fire(2, 2)) << "controls off: handled, nothing done";
    EXPECT_TRUE(p.reverse);
    p.SetInputEnabled(true);
    p.SetState(GAMEOBJECT_DESTROYED);
    EXPECT_FALSE(fire(1, 0)) << "a dead airplane does not handle actions";
    p.ClearWeapons();
}

TEST_F(AirplaneFlightTest, FreezingStopsFlightBoostAndWeapons)
{
    Flyer f(ACTOR_KIND_LOCAL_PLAYER);
    f.plane.SetFrozen(true);
    const Vector3 at = f.plane.GetPosition();
    f.plane.SetBoosting(true);
    EXPECT_FALSE(f.plane.boosting);
    f.Steps(5);
    EXPECT_EQ(f.plane.GetPosition(), at);
    EXPECT_FALSE(f.plane.armed);
    f.plane.SetFrozen(false);
    f.Steps(1);
    EXPECT_NE(f.plane.GetPosition(), at);
}

// --- status effects ------------------------------------------------------------------------------------------

TEST_F(AirplaneFlightTest, StatusEffectsOfOneKindMergeAndRunOut)
{
    Flyer f(ACTOR_KIND_AI);
    AirplaneObject& p = f.plane;
    EXPECT_FALSE(p.AddStatusEffect(6, false, 1.0f, 0.0f));
    EXPECT_FALSE(p.AddStatusEffect(-1, false, 1.0f, 0.0f));
    EXPECT_TRUE(p.GetStatusEffects().IsEmpty());

    ASSERT_TRUE(p.AddStatusEffect(AIRPLANE_EVENT_ENGINE_FAILURE, false, 3.0f, 0.0f));
    ASSERT_TRUE(p.AddStatusEffect(AIRPLANE_EVENT_ENGINE_FAILURE, false, 2.0f, 0.0f));
    ASSERT_EQ(p.GetStatusEffects().Length(), 1);
    EXPECT_FLOAT_EQ(p.GetStatusEffects()[0]->remaining, 5.0f);
    EXPECT_FALSE(p.engineOn);
    p.SetThrottle(1.0f);
    p.UpdateFlight(1.0f / 24.0f);
    EXPECT_FLOAT_EQ(p.throttle, 0.0f) << "no engine, no throttle";
    f.Steps(5 * 24 - 2);
    EXPECT_EQ(p.GetStatusEffects().Length(), 1);
    f.Steps(3);
    EXPECT_TRUE(p.GetStatusEffects().IsEmpty());
    EXPECT_TRUE(p.engineOn);

    // A permanent one makes the effect permanent; the larger value wins.
    p.AddStatusEffect(AIRPLANE_EVENT_FACTOR_BONUS, false, 2.0f, 0.5f);
    EXPECT_EQ(p.factorVector, Vector3(1.5f, 1.5f, 1.5f));
    p.AddStatusEffect(AIRPLANE_EVENT_FACTOR_BONUS, false, AirplaneEvent::kPermanent, 0.75f);
    ASSERT_EQ(p.GetStatusEffects().Length(), 1);
    EXPECT_TRUE(p.GetStatusEffects()[0]->IsPermanent());
    EXPECT_FLOAT_EQ(p.GetStatusEffects()[0]->value, 0.75f);
    EXPECT_EQ(p.factorVector, Vector3(1.75f, 1.75f, 1.75f)) << "the larger value is in effect";
    f.Steps(24 * 10);
    EXPECT_EQ(p.GetStatusEffects().Length(), 1);
    p.RemoveStatusEffect(AIRPLANE_EVENT_FACTOR_BONUS, false);
    EXPECT_TRUE(p.GetStatusEffects().IsEmpty());
    EXPECT_EQ(p.factorVector, Vector3(1.0f, 1.0f, 1.0f)) << "ending takes off exactly what was added";

    // Each kind's begin and end.
    p.AddStatusEffect(AIRPLANE_EVENT_WEAPONS_FAILURE, false, 1.0f, 0.0f);
    p.AddStatusEffect(AIRPLANE_EVENT_BOOST_FAILURE, false, 1.0f, 0.0f);
    p.AddStatusEffect(AIRPLANE_EVENT_INVULNERABILITY, false, 1.0f, 0.0f);
    EXPECT_FALSE(p.armed);
    EXPECT_FALSE(p.boostAllowed);
    EXPECT_TRUE(p.IsInvulnerable());
    p.ClearStatusEffects();
    EXPECT_TRUE(p.armed);
    EXPECT_TRUE(p.boostAllowed);
    EXPECT_FALSE(p.IsInvulnerable());
    p.AddStatusEffect(AIRPLANE_EVENT_FORCED_BOOST, false, 1.0f, 0.0f);
    EXPECT_TRUE(p.boosting);
    p.Reset();
    EXPECT_TRUE(p.GetStatusEffects().IsEmpty());
    EXPECT_FALSE(p.boosting);

    // On a guest only a forced effect is taken.
    mode->SetNetworkClient(true);
    EXPECT_FALSE(p.AddStatusEffect(AIRPLANE_EVENT_ENGINE_FAILURE, false, 1.0f, 0.0f));
    EXPECT_TRUE(p.AddStatusEffect(AIRPLANE_EVENT_ENGINE_FAILURE, true, 1.0f, 0.0f));
    p.RemoveStatusEffect(AIRPLANE_EVENT_ENGINE_FAILURE, false);
    EXPECT_EQ(p.GetStatusEffects().Length(), 1);
    p.RemoveStatusEffect(AIRPLANE_EVENT_ENGINE_FAILURE, true);
    EXPECT_TRUE(p.GetStatusEffects().IsEmpty());
    mode->SetNetworkClient(false);
}

// --- the height grid -----------------------------------------------------------------------------------------

TEST_F(AirplaneFlightTest, HeightGridTakesTheNearestSampleItsDefaultOutsideAndNoNegatives)
{
    const float cell = terrain->GetCellSize();
    const Vector3& origin = terrain->GetOrigin();
    const int last = terrain->GetSamplesPerSide() - 1;
    // Just short of half a cell past sample (3, 4) rounds back to it; just past rounds on.
    const Vector3 near(origin.x + (3.0f + 0.49f) * cell, 0.0f, origin.z + (4.0f - 0.49f) * cell);
    EXPECT_FLOAT_EQ(SampleHeightGrid(terrain.get(), near), std::max(0.0f, terrain->GetGridHeight(3, 4)));
    const Vector3 next(origin.x + (3.0f + 0.51f) * cell, 0.0f, origin.z + 4.0f * cell);
    EXPECT_FLOAT_EQ(SampleHeightGrid(terrain.get(), next), std::max(0.0f, terrain->GetGridHeight(4, 4)));
    const Vector3 outside(origin.x - 5.0f * cell, 0.0f, origin.z + (last + 5.0f) * cell);
    EXPECT_FLOAT_EQ(SampleHeightGrid(terrain.get(), outside), std::max(0.0f, origin.y));
    EXPECT_FLOAT_EQ(SampleHeightGrid(nullptr, near), 0.0f);
    const float old = terrain->GetGridHeight(3, 4);
    terrain->SetGridHeight(3, 4, -7.0f);
    EXPECT_FLOAT_EQ(SampleHeightGrid(terrain.get(), near), 0.0f);
    terrain->SetGridHeight(3, 4, old);
    EXPECT_FLOAT_EQ(SampleHeightGrid(terrain.get(), Vector3(1e30f, 0.0f, -1e30f)), std::max(0.0f, origin.y));
}

// --- contacts ------------------------------------------------------------------------------------------------

TEST_F(AirplaneFlightTest, DeepContactsPushOutAndTheirEndDropsThePush)
{
    Flyer f(ACTOR_KIND_AI);
    AirplaneObject& p = f.plane;
    GameObject prop;
    std::unique_ptr<PhysicsShape> shape(PhysicsShape::CreateSphere(1.0f));
    PhysicsBody body(0.0f, Matrix(), shape.get(), 0x0001, 0x7FFF, false);
    body.SetCollisionObject(&prop);
    PhysicsBody debris(0.0f, Matrix(), shape.get(), 0x0800, 0x7FFF, false);
    debris.SetCollisionObject(&prop);
    Flyer other(ACTOR_KIND_AI);
    PhysicsBody otherBody(0.0f, Matrix(), shape.get(), 0x0001, 0x7FFF, false);
    otherBody.SetCollisionObject(&other.plane);

    struct Case
    {
        const char* what;
        PhysicsBody* with;
        Vector3 point; // relative to the airplane
        float distance;
        bool pushes;
    };
    const Case cases[] = {
        {"deep", &body, Vector3(0.0f, -2.0f, 0.0f), -0.5f, true},
        {"shallow", &body, Vector3(0.0f, -2.0f, 0.0f), -0.05f, false},
        {"at the airplane itself", &body, Vector3(), -0.5f, false},
        {"a debris body", &debris, Vector3(0.0f, -2.0f, 0.0f), -0.5f, false},
        {"another airplane", &otherBody, Vector3(0.0f, -2.0f, 0.0f), -0.5f, false},
    };
    for (const Case& c : cases)
    {
        p.ClearPush();
        PhysicsCollisionInfo contact;
        contact.bodyB = c.with;
        contact.pointA = p.GetPosition() + c.point;
        contact.distance = c.distance;
        p.OnCollisionContinue(contact);
        EXPECT_EQ(p.pushPending != 0, c.pushes) << c.what;
        EXPECT_TRUE(std::isfinite(p.push.x) && std::isfinite(p.push.y)) << c.what;
        if (c.pushes)
        {
            EXPECT_NEAR(p.push.y, 0.5f, 1e-5f) << c.what;
        }
    }
    PhysicsCollisionInfo contact;
    contact.bodyB = &body;
    contact.pointA = p.GetPosition() - Vector3(0.0f, 2.0f, 0.0f);
    contact.distance = -0.5f;
    p.OnCollisionContinue(contact);
    p.OnCollisionEnd(contact);
    EXPECT_FALSE(p.pushPending);
    EXPECT_EQ(p.push, Vector3());

    // A guest's copy (no terrain clamp) is not pushed.
    p.terrainClamp = 0;
    p.OnCollisionContinue(contact);
    EXPECT_FALSE(p.pushPending);
    // Touching a plain object does not hurt either.
    p.OnCollisionBegin(contact);
    EXPECT_EQ(p.GetState(), GAMEOBJECT_ALIVE);
    EXPECT_FLOAT_EQ(prop.GetLife(), 1.0f);
}

// --- the sample airplane -------------------------------------------------------------------------------------

// The generated trainer: its record of id 0 gives the model, which carries six guns (the right ones in
// ascending x first), the control surfaces, a propeller with its rotor disc and a rudder for the tail point.
TEST_F(AirplaneFlightTest, TheSampleTrainerIsBuiltFromItsRecordWithSixGunsAndATail)
{
    PlanesMgr::GetInstance().LoadAll();
    AirplaneDef def;
    def.Clear();
    ASSERT_NE(def.planeConfig, nullptr) << "the record of id 0";
    AirplaneObject plane(&def);
    plane.Create();
    AirplaneModel* model = plane.GetAirplaneModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(plane.GetObjectModel(), model);
    ASSERT_NE(plane.GetPhysicsAirplane(), nullptr);
    EXPECT_EQ(plane.GetPhysicsBody(), plane.GetPhysicsAirplane()->GetBody());
    EXPECT_FLOAT_EQ(plane.GetSpeed(), def.speed);

    ASSERT_EQ(model->gunParts.Length(), 6);
    const float xs[3] = {1.2f, 2.2f, 3.2f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(AirplaneModel::GunX(model->gunParts[i]), xs[i], 1e-4f) << i;
        EXPECT_LT(AirplaneModel::GunX(model->gunParts[3 + i]), 0.0f) << i;
        EXPECT_FALSE(model->gunParts[i]->visible) << "gun points are hidden";
    }
    int rudders = 0, ailerons = 0, elevators = 0, discs = 0, propellers = 0;
    for (ModelPart* part : model->parts)
    {
        const int type = model->GetPartType(part);
        rudders += type == AIRPLANE_PART_RUDDER;
        ailerons += type == AIRPLANE_PART_AILERON;
        elevators += type == AIRPLANE_PART_ELEVATOR;
        discs += type == AIRPLANE_PART_ROTOR_DISC;
        propellers += type == AIRPLANE_PART_PROPELLER;
    }
    EXPECT_EQ(rudders, 1);
    EXPECT_EQ(ailerons, 2);
    EXPECT_EQ(elevators, 1);
    EXPECT_EQ(discs, 1);
    EXPECT_EQ(propellers, 1);
    ASSERT_NE(model->GetBodyPart(), nullptr);
    ASSERT_NE(model->rightWingPart, nullptr);
    ASSERT_NE(model->leftWingPart, nullptr);
    // The trainer has no low-detail meshes: at a distance body and wings keep their own.
    model->SetHighDetail(false);
    for (ModelPart* part : {model->GetBodyPart(), model->rightWingPart, model->leftWingPart})
        EXPECT_EQ(part->currentMesh, part->highMesh) << part->name;
    model->SetHighDetail(true);
    const Vector3 rudder(0.0f, 0.9f, 2.6f);
    const Vector3 tail = rudder + rudder.Normalized() * 20.0f;
    EXPECT_NEAR(Vector3::Distance(model->GetTailPoint(), tail), 0.0f, 1e-3f);

    // The weapon of mount index 0 sits on gun part 5 (the last of the left side), pointing ahead.
    Weapon* gun = new Weapon();
    plane.AddWeaponEntry(gun);
    Vector3 point, direction;
    model->GetMount(0, point, direction);
    EXPECT_EQ(plane.GetMuzzlePoint(gun), point);
    EXPECT_NEAR(point.x, AirplaneModel::GunX(model->gunParts[5]), 1e-5f);
    EXPECT_EQ(plane.GetWeaponMountDirection(gun), direction);
    EXPECT_NEAR(direction.z, -1.0f, 1e-5f);
    plane.ClearWeapons();
}

// --- the path brain ------------------------------------------------------------------------------------------

// A computer airplane on a looped path 70 to 90 units up over the hills flies it for a minute: never below the
// floor or above the ceiling, never slower than the minimum, close to its path, and round it more than twice
// at its AI's target speed. The trace goes to build/test-output/airplane_path.csv.
TEST_F(AirplaneFlightTest, AComputerAirplaneFliesItsLoopedPathForAMinute)
{
    ShownGround shown(terrain.get());
    MapPathDef path;
    path.loop = true;
    path.GetSpline().SetFlag(true);
    for (const Vector3& p : {Vector3(-150.0f, 80.0f, -150.0f), Vector3(150.0f, 90.0f, -150.0f),
                             Vector3(150.0f, 80.0f, 150.0f), Vector3(-150.0f, 70.0f, 150.0f)})
        path.GetSpline().AddPoint(p, false);
    ASSERT_TRUE(path.RebuildFromSpline());
    ASSERT_GT(path.GetPathLength(), 900.0f);

    Flyer f(ACTOR_KIND_AI, path.GetPointAtDistance(0.0f));
    auto* ai = new AirplaneAI(); // the actor's from here
    f.actor.SetAI(ai);
    ai->SetPath(&path);
    std::FILE* csv = OpenDriveTrace(root, "airplane_path.csv", "t,x,y,z,speed,path_distance,off_path");
    const float ceiling = terrain->GetMaxHeight() + 50.0f;
    PathProgress progress(path, f.plane.GetPosition());
    for (int i = 0; i < 24 * 60; ++i)
    {
        ai->Update();
        f.plane.Update();
        const Vector3 at = f.plane.GetPosition();
        const float ground = std::max(0.0f, terrain->GetHeight(at.x, at.z));
        // The floor is applied at the start of a step: within a step the airplane may sink by that step's
        // travel below it, never into the ground.
        ASSERT_GE(at.y, ground + 1.0f - f.plane.GetSpeed() / 24.0f) << i;
        ASSERT_GT(at.y, ground) << i;
        ASSERT_LE(at.y, ceiling + 1e-3f) << i;
        ASSERT_GE(f.plane.GetSpeed(), 19.25f) << i;
        progress.Step(at, i > 24 * 5);
        if (csv)
            std::fprintf(csv, "%.4f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f\n", (i + 1) / 24.0f, at.x, at.y, at.z,
                         f.plane.GetSpeed(), progress.along, progress.off);
    }
    if (csv)
        std::fclose(csv);
    // The loop through four corners runs round: the tangents 20 and 30 ahead stay within a few degrees, so
    // the target speed stays near the full cruise speed.
    EXPECT_GT(ai->GetTargetSpeed(), 0.9f * 60.0f);
    EXPECT_NEAR(f.plane.GetSpeed(), ai->GetTargetSpeed(), 1.0f);
    EXPECT_GT(progress.travelled, 2.0f * path.GetPathLength());
    EXPECT_LT(progress.worstOff, 30.0f);
}

TEST_F(AirplaneFlightTest, ThePathBrainSteersByTheRollCompensatedAttitudeInputs)
{
    // Level wings: a heading error to the left is a negative roll-axis input, a climb a negative pitch input.
    Vector3 c = AirplaneAI::AttitudeControlToward(0.2f, 0.0f, 0.0f);
    EXPECT_NEAR(c.z, -0.4f, 1e-5f);
    EXPECT_NEAR(c.x, 0.0f, 1e-5f);
    c = AirplaneAI::AttitudeControlToward(0.0f, 0.1f, 0.0f);
    EXPECT_NEAR(c.x, -0.2f, 1e-5f);
    // Upside down the same errors need the opposite inputs; large errors saturate at full input.
    c = AirplaneAI::AttitudeControlToward(0.2f, 0.1f, 3.14159265f);
    EXPECT_NEAR(c.z, 0.4f, 1e-4f);
    EXPECT_NEAR(c.x, 0.2f, 1e-4f);
    c = AirplaneAI::AttitudeControlToward(5.0f, -5.0f, 0.0f);
    EXPECT_FLOAT_EQ(c.z, -1.0f);
    EXPECT_FLOAT_EQ(c.x, 1.0f);
}

// --- damage looks and the wreck ------------------------------------------------------------------------------

TEST_F(AirplaneFlightTest, DamageLooksFollowTheDrawnThresholdsAndTheWreckFallsThenRespawnsWhole)
{
    PlanesMgr::GetInstance().LoadAll();
    SeedGlobalRandom(21);
    Random hand = GlobalRandom();
    AirplaneDef def;
    def.Clear();
    def.SetPosition(Vector3(0.0f, 150.0f, 0.0f));
    AirplaneObject plane(&def);
    plane.Create();
    GameActor actor;
    actor.SetKind(ACTOR_KIND_AI);
    actor.SetObject(&plane);
    const float shares[3] = {0.7f, 0.5f, 0.3f};
    for (float threshold : plane.damageThresholds)
        EXPECT_FLOAT_EQ(threshold, shares[hand.NextU32() % 3]) << "body, left wing, right wing in draw order";
    AirplaneModel* model = plane.GetAirplaneModel();
    ASSERT_TRUE(model && model->bodyPart && model->leftWingPart && model->rightWingPart);
    ASSERT_NE(model->bodyPart->highDamagedMesh, nullptr);
    EXPECT_STREQ(model->bodyPart->highDamagedMesh->name, "bodyd");

    plane.damageThresholds[0] = 0.7f;
    plane.damageThresholds[1] = 0.5f;
    plane.damageThresholds[2] = 0.3f;
    plane.SetMaxLife(100.0f);
    struct Case
    {
        float life;
        bool body, left, right;
    };
    for (const Case c : {Case{80.0f, false, false, false}, Case{60.0f, true, false, false},
                         Case{40.0f, true, true, false}, Case{20.0f, true, true, true}, Case{90.0f, true, true, true}})
    {
        plane.SetLife(c.life);
        plane.UpdateDamagedParts();
        EXPECT_EQ(model->bodyPart->damaged, c.body) << c.life;
        EXPECT_EQ(model->leftWingPart->damaged, c.left) << c.life;
        EXPECT_EQ(model->rightWingPart->damaged, c.right) << c.life;
    }

    // Killed in flight: the body becomes a falling debris body in the match's world, the airplane follows it
    // down for six seconds and is then a wreck.
    plane.AddToPhysicsWorld(World());
    plane.SetPosition(Vector3(0.0f, 150.0f, 0.0f));
    plane.SetTransform(MakeRotationTranslationMatrix(Quaternion::Identity, Vector3(0.0f, 150.0f, 0.0f)));
    plane.SetSpeed(40.0f);
    plane.SetLife(-1.0f);
    plane.Update();
    ASSERT_EQ(plane.GetState(), GAMEOBJECT_DESTROYED);
    EXPECT_TRUE(model->IsBroken());
    ASSERT_NE(model->bodyPart->body, nullptr);
    EXPECT_EQ(model->bodyPart->body->GetWorld(), World());
    for (int i = 0; i < 48; ++i)
    {
        World()->Step(false);
        plane.Update();
    }
    EXPECT_LT(plane.GetTransform().GetTranslation().y, 150.0f - 5.0f) << "the wreck falls";
    for (int i = 0; i < 24 * 5; ++i)
    {
        World()->Step(false);
        plane.Update();
    }
    EXPECT_EQ(plane.GetState(), GAMEOBJECT_WRECK);

    plane.SetTransform(MakeRotationTranslationMatrix(Quaternion::Identity, Vector3(0.0f, 150.0f, 0.0f)));
    plane.Respawn();
    EXPECT_EQ(plane.GetState(), GAMEOBJECT_ALIVE);
    EXPECT_EQ(model->bodyPart->body, nullptr) << "the debris bodies go";
    EXPECT_FALSE(model->IsBroken());
    EXPECT_FALSE(model->bodyPart->damaged);
    EXPECT_FALSE(model->leftWingPart->damaged);
    EXPECT_EQ(model->bodyPart->currentMesh, model->bodyPart->highMesh) << "whole again";
    EXPECT_FLOAT_EQ(plane.GetSpeed(), 50.0f);
    if (plane.IsInPhysicsWorld())
        plane.RemoveFromPhysicsWorld(World());
    actor.SetObject(nullptr);
}

TEST_F(AirplaneFlightTest, SmokeTrailsBelowFourTenthsOfLifeForGoodOnAComputersAirplaneAndWhileLowOnThePlayers)
{
    PlanesMgr::GetInstance().LoadAll();
    for (int kind : {ACTOR_KIND_AI, ACTOR_KIND_LOCAL_PLAYER})
    {
        AirplaneDef def;
        def.Clear();
        def.SetPosition(Vector3(0.0f, 150.0f, 0.0f));
        AirplaneObject plane(&def);
        plane.Create();
        GameActor actor; // a match gives the actor once the object is made
        actor.SetKind(kind);
        actor.SetObject(&plane);
        PSystem* smoke = plane.GetWreckEffect(kind == ACTOR_KIND_AI ? 4 : 6);
        ASSERT_NE(smoke, nullptr) << kind;
        EXPECT_EQ(plane.GetWreckEffect(2), nullptr);
        EXPECT_EQ(plane.GetWreckEffect(5), nullptr);
        EXPECT_FALSE(smoke->emitting);
        plane.SetMaxLife(100.0f);
        plane.SetLife(40.0f);
        plane.UpdateDamageSmoke();
        EXPECT_FALSE(smoke->emitting) << "at exactly 0.4 no smoke yet";
        plane.SetLife(39.0f);
        plane.UpdateDamageSmoke();
        EXPECT_TRUE(smoke->emitting) << kind;
        plane.SetLife(90.0f);
        plane.UpdateDamageSmoke();
        EXPECT_EQ(smoke->emitting, kind == ACTOR_KIND_AI) << "a computer's trail stays; the player's stops";
        plane.Respawn();
        EXPECT_FALSE(smoke->emitting) << "whole again, no trail";
        actor.SetObject(nullptr);
    }
}


// The engine loops "airplane.wav" from 25 to 500 units; it is paused from 100 units of the camera and
// otherwise plays higher and louder with the smoothed throttle and the speed.
TEST_F(AirplaneFlightTest, TheEngineSoundPausesFarFromTheCameraAndRisesWithThrottleAndSpeed)
{
    RecordingSoundServices recorder;
    SetSoundServices(&recorder);
    {
        Flyer f(ACTOR_KIND_AI, Vector3(0.0f, 30.0f, 0.0f));
        auto* source = static_cast<RecordingSoundServices::Source*>(f.plane.GetEngineSound());
        ASSERT_NE(source, nullptr);
        ASSERT_EQ(recorder.samples.size(), 1u);
        EXPECT_EQ(recorder.samples[0], "data/sounds/objects/airplane.wav");
        EXPECT_TRUE(recorder.loops[0]);
        EXPECT_FLOAT_EQ(source->minDistance, 25.0f);
        EXPECT_FLOAT_EQ(source->maxDistance, 500.0f);
        f.plane.smoothedThrottle = 0.5f;
        f.plane.SetSpeed(10.0f);
        CameraDistanceCache::GetInstance()->Clear();
        f.plane.UpdateEngineSound();
        ASSERT_LE(f.plane.GetDistanceSqToCamera(), 10000.0f) << "the camera stands at the origin";
        EXPECT_TRUE(source->playing);
        EXPECT_FLOAT_EQ(source->pitch, 1.0f + 0.35f * 0.5f + 0.35f * 0.5f);
        EXPECT_FLOAT_EQ(source->volume, 1.0f + 0.65f * 0.5f + 0.35f * 0.5f);
        f.plane.SetPosition(Vector3(0.0f, 150.0f, 0.0f));
        CameraDistanceCache::GetInstance()->Clear();
        f.plane.UpdateEngineSound();
        EXPECT_FALSE(source->playing) << "paused beyond 100 units";
        f.plane.SetPosition(Vector3(0.0f, 50.0f, 0.0f));
        CameraDistanceCache::GetInstance()->Clear();
        f.plane.UpdateEngineSound();
        EXPECT_TRUE(source->playing) << "and back once closer";
    }
    SetSoundServices(nullptr);
}

// --- what the HUD and the view read --------------------------------------------------------------------------

// In view the airplane is drawn near within 100 units of the camera, at the middle level within 800 and not
// beyond; outside the view's sides it is hidden whatever the distance. Its names, its HUD marker frame and
// marker point, and the detail its model is drawn at by who flies it.
TEST_F(AirplaneFlightTest, TheViewDrawsItOutTo800AndTheHudShowsItsRecordNameAndMarker)
{
    PlanesMgr::GetInstance().LoadAll();
    AirplaneDef def;
    def.Clear();
    ASSERT_NE(def.planeConfig, nullptr);
    AirplaneObject plane(&def);
    plane.Create();
    plane.SetName(u"plane_001");
    Model* mesh = plane.GetModel();
    ASSERT_NE(mesh, nullptr);
    ASSERT_GT(mesh->boundsRadius, 0.0f);

    // A camera at the origin looking down -z, 45 degrees high.
    GameObjectView view = GameObjectView::FromMatrices(Matrix(), Matrix::MakePerspective(0.785398f, 1.0f, 0.1f, 100.0f));
    GameObject::SetVisibilityView(&view);
    const struct
    {
        Vector3 at;
        int level;
    } rows[] = {
        {{0.0f, 0.0f, -99.0f}, LOD_NEAR},    {{0.0f, 0.0f, -101.0f}, LOD_MIDDLE},
        {{0.0f, 0.0f, -799.0f}, LOD_MIDDLE}, {{0.0f, 0.0f, -801.0f}, LOD_HIDDEN},
        {{0.0f, 0.0f, 50.0f}, LOD_HIDDEN},   {{300.0f, 0.0f, -100.0f}, LOD_HIDDEN},
        // Just outside the side plane, within its bounding radius: still drawn.
        {{0.42f * 100.0f + 0.5f * mesh->boundsRadius, 0.0f, -100.0f}, LOD_MIDDLE},
    };
    for (const auto& row : rows)
    {
        plane.SetTransform(MakeRotationTranslationMatrix(Quaternion::Identity, row.at));
        plane.UpdateVisibility();
        EXPECT_EQ(plane.GetLodLevel(), row.level) << row.at.x << "," << row.at.z;
    }
    GameObject::SetVisibilityView(nullptr);

    EXPECT_EQ(plane.GetIconFrame(0), 160);
    EXPECT_EQ(plane.GetIconFrame(1), 160);
    Vector3 marker;
    plane.GetPositionCopy(marker);
    EXPECT_NEAR(marker.y - plane.GetPosition().y, 0.45f * mesh->boundsRadius, 1e-4f);

    const std::u16string record(def.planeConfig->name, def.planeConfig->name + std::strlen(def.planeConfig->name));
    const struct
    {
        int matchKind;
        bool recordName;
    } names[] = {{8, true}, {2, true}, {0, false}, {3, false}, {15, false}};
    for (const auto& row : names)
    {
        mode->SetMatchKind(row.matchKind);
        EXPECT_EQ(std::u16string(plane.GetName()), row.recordName ? record : u"plane_001") << row.matchKind;
        EXPECT_EQ(std::u16string(plane.GetNameAlt()), record) << row.matchKind;
    }
    mode->SetMatchKind(0);

    GameActor actor;
    actor.SetKind(ACTOR_KIND_AI);
    actor.SetObject(&plane);
    EXPECT_FALSE(plane.GetAirplaneModel()->highDetail);
    actor.SetKind(ACTOR_KIND_LOCAL_PLAYER);
    EXPECT_TRUE(plane.GetAirplaneModel()->highDetail);
    actor.SetKind(ACTOR_KIND_REMOTE);
    EXPECT_FALSE(plane.GetAirplaneModel()->highDetail);
    if (plane.IsInPhysicsWorld())
        plane.RemoveFromPhysicsWorld(World());
    actor.SetObject(nullptr);
}

// The looping fire sound of a machine gun is the player's own: taking the airplane makes it, a computer or a
// guest's copy of someone else's airplane lets it go.
TEST_F(AirplaneFlightTest, OnlyThePlayersMachineGunsKeepTheirFireSound)
{
    WeaponCfg cfg;
    Flyer f(ACTOR_KIND_AI);
    auto* gun = new Machinegun(&cfg);
    f.plane.AddWeaponEntry(gun);
    const struct
    {
        int kind;
        bool sound;
    } rows[] = {{ACTOR_KIND_LOCAL_PLAYER, true}, {ACTOR_KIND_REMOTE, false}, {ACTOR_KIND_LOCAL_PLAYER, true},
                {ACTOR_KIND_AI, false}};
    for (const auto& row : rows)
    {
        f.actor.SetKind(row.kind);
        EXPECT_EQ(gun->AreSoundsCreated(), row.sound) << row.kind;
    }
}
