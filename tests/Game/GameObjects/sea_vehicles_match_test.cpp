// The sample match's sea vehicles as free roam makes them, played headless, seeded, step by step as the game
// steps a match: the naval vehicle sails its looped course on the basin's water round and round; the
// helicopter hovers ten units above the ground at its start with its dust blowing, climbs out of the dust when
// its stick asks and flies off when tilted forward, its gun firing only while the trigger is held; the second
// path mover, armed, glides along its path, fires while the trigger is held and stops when it is released;
// the helicopter writes its hover line only while the AI's debug drawing is on. Each run writes its trace
// into test-output/sea_vehicles_*.csv in the build folder.
#include "FreeRoamMatchFixture.h"
#include "Game/GameMap/Script/defs/NavalVehicleDef.h"
#include "Game/GameMap/Script/defs/PathMoveObjectDef.h"
#include "Game/GameObjects/VehicleObjects.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameObjects/Weapon/Machinegun.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponAI.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Input/GameAction.h"
#include "support/GroundDistance.h"
#include "tools/datagen/SampleMatchLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
class SeaVehiclesMatch : public FreeRoamMatch
{
protected:
    SeaVehiclesMatch() : FreeRoamMatch(1070) {}
    void SetUp() override
    {
        FreeRoamMatch::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ship = dynamic_cast<NavalVehicleObject*>(mode->FindObjectByName(SampleMatch::kNavalVehicleName));
        heli = dynamic_cast<Helicopter*>(mode->FindObjectByName(SampleMatch::kHelicopterName));
        mover = dynamic_cast<PathMoveObject*>(mode->FindObjectByName(SampleMatch::kArmedMoverName));
        ASSERT_NE(ship, nullptr) << "the match makes the naval vehicle";
        ASSERT_NE(heli, nullptr);
        ASSERT_NE(mover, nullptr);
    }
    void OpenCsv(const char* name, const char* header) { FreeRoamMatch::OpenCsv("test-output", name, header); }
    float Ground(const Vector3& at) const { return mode->GetTerrainHeight(at); }

    NavalVehicleObject* ship = nullptr;
    Helicopter* heli = nullptr;
    PathMoveObject* mover = nullptr;
};
} // namespace

TEST_F(SeaVehiclesMatch, NavalVehicleSailsItsLoopOnTheWater)
{
    auto* def = dynamic_cast<NavalVehicleDef*>(ship->GetDefinition());
    ASSERT_NE(def, nullptr);
    MapPathDef* course = def->path;
    ASSERT_NE(course, nullptr);
    ASSERT_TRUE(course->loop);
    const float length = course->GetPathLength();
    ASSERT_GT(length, 300.0f);
    OpenCsv("sea_vehicles_ship.csv", "step,x,y,z,distance,speed,ground");
    float top = 0.0f, farthest = 0.0f;
    const Vector3 start = ship->GetPosition();
    while (ship->GetPathDistance() < 1.5f * length && steps < 24 * 150)
    {
        Step();
        const Vector3 at = ship->GetPosition();
        if (csv)
            std::fprintf(csv, "%d,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f\n", steps, at.x, at.y, at.z, ship->GetPathDistance(),
                         ship->GetPathSpeed(), Ground(at));
        top = std::max(top, ship->GetPathSpeed());
        farthest = std::max(farthest, Distance2D(at, start));
        ASSERT_NEAR(at.y, ship->GetSwing().offset, 1e-3f) << "rides the water line (the basin lies below it)";
    }
    ASSERT_GE(ship->GetPathDistance(), 1.5f * length) << "it sails on";
    EXPECT_FLOAT_EQ(top, SampleMatch::kNavalVehicleMaxSpeed);
    EXPECT_GT(farthest, 80.0f) << "it went round the square";
    Vector3 expected, angles;
    ASSERT_TRUE(SamplePathPose(course, ship->GetPathDistance() - length, 4.0f, true, expected, angles));
    EXPECT_LT(Distance2D(ship->GetPosition(), expected), 0.05f) << "the second lap follows the first";
    EXPECT_LT(std::fabs(ship->GetPosition().x - SampleMatch::kSeaCentreX), SampleMatch::kSeaLoopHalf + 5.0f);
    EXPECT_LT(std::fabs(ship->GetPosition().z - SampleMatch::kSeaCentreZ), SampleMatch::kSeaLoopHalf + 5.0f);
}

TEST_F(SeaVehiclesMatch, HelicopterHoversAtItsStartThenClimbsOutOfItsDustAndFliesForward)
{
    const Vector3 start(Helicopter::kStartX, Helicopter::kStartY, Helicopter::kStartZ);
    EXPECT_LT(Distance2D(heli->GetPosition(), start), 0.01f) << "its own start, whatever its definition says";
    const float ground = Ground(start);
    EXPECT_NEAR(heli->GetTargetHeight(), ground + 10.0f, 1e-3f);
    OpenCsv("sea_vehicles_heli.csv", "step,x,y,z,target,dust");
    auto trace = [&] {
        const Vector3 at = heli->GetPosition();
        if (csv)
            std::fprintf(csv, "%d,%.3f,%.3f,%.3f,%.3f,%d\n", steps, at.x, at.y, at.z, heli->GetTargetHeight(),
                         heli->IsDustEmitting() ? 1 : 0);
    };
    // Hovering: settles within a unit or so of its target and stays over its start.
    for (int i = 0; i < 24 * 15; ++i)
    {
        Step();
        trace();
    }
    EXPECT_NEAR(heli->GetPosition().y, ground + 10.0f, 1.5f);
    EXPECT_LT(Distance2D(heli->GetPosition(), start), 5.0f);
    EXPECT_NE(heli->GetDustSystem(), nullptr);
    EXPECT_TRUE(heli->IsDustEmitting()) << "ten units up the dust blows";

    // The stick lifts the hover target by its y; the helicopter climbs out of its dust.
    GameActionVector2 stick(15, GameActionState::Begin, 0.0f, 20.0f, 0);
    EXPECT_TRUE(heli->HandleControlEvent(stick));
    EXPECT_NEAR(heli->GetTargetHeight(), ground + 30.0f, 1e-3f);
    for (int i = 0; i < 24 * 40 && heli->GetPosition().y < ground + 28.0f; ++i)
    {
        Step();
        trace();
        if (heli->GetPosition().y - Ground(heli->GetPosition()) > Helicopter::kDustHeight + 0.5f)
        {
            EXPECT_FALSE(heli->IsDustEmitting()) << "no dust more than 12 units up";
        }
    }
    EXPECT_GT(heli->GetPosition().y, ground + 28.0f);

    // Tilted forward it flies off.
    const Vector3 before = heli->GetPosition();
    GameAction forward(1, GameActionState::Begin);
    heli->HandleControlEvent(forward);
    for (int i = 0; i < 24 * 8; ++i)
    {
        Step();
        trace();
    }
    GameAction stop(1, GameActionState::End);
    heli->HandleControlEvent(stop);
    EXPECT_EQ(heli->GetPitchInput(), 0.0f);
    EXPECT_GT(Distance2D(heli->GetPosition(), before), 10.0f) << "it moved";
    EXPECT_GT(heli->GetPosition().y, ground + 15.0f) << "and kept in the air";

    // Its gun fires while the trigger is held, and stops when it is released. The sample gun fires single
    // shots (a press latches one); made automatic it shows whether the release reaches it.
    auto* gun = dynamic_cast<ProjectileGun*>(heli->GetWeapon());
    ASSERT_NE(gun, nullptr) << "projectilegun_1 of the weapon list";
    gun->automatic = true;
    gun->fireAfterRelease = false;
    GameAction pull(7, GameActionState::Begin);
    heli->HandleControlEvent(pull);
    EXPECT_TRUE(gun->firing);
    GameAction release(7, GameActionState::End);
    heli->HandleControlEvent(release);
    EXPECT_FALSE(gun->firing);
}

TEST_F(SeaVehiclesMatch, ArmedPathMoverGlidesAndFiresWhileTheTriggerIsHeld)
{
    // A mover's weapon has no key in a map text: the test arms it as a script or an editor would.
    auto* def = dynamic_cast<PathMoveObjectDef*>(mover->GetDefinition());
    ASSERT_NE(def, nullptr);
    def->weaponId = SampleMatch::kGroundUnitsCarWeapon;
    mover->CreateWeapons();
    mover->SetupAI();
    auto* gun = dynamic_cast<Machinegun*>(mover->GetWeapon());
    ASSERT_NE(gun, nullptr) << "the machine gun of the weapon list";
    if (WeaponAI* ai = gun->GetWeaponAI())
    {
        // A target at the mover's own origin gives no line: the gun looks ahead.
        ai->SetTarget(mover);
        const Vector3 aim = mover->GetWeaponMountDirection(gun);
        EXPECT_EQ(aim.z, -1.0f);
        EXPECT_EQ(aim.x, 0.0f);
        ai->SetTarget(nullptr);
    }

    OpenCsv("sea_vehicles_mover.csv", "step,x,y,z,distance,shots");
    auto trace = [&] {
        const Vector3 at = mover->GetPosition();
        if (csv)
            std::fprintf(csv, "%d,%.3f,%.3f,%.3f,%.3f,%d\n", steps, at.x, at.y, at.z, mover->GetPathDistance(),
                         gun->GetShotCount());
    };
    const Vector3 start = mover->GetPosition();
    const float startDistance = mover->GetPathDistance();
    const int idleShots = gun->GetShotCount();
    GameAction pull(7, GameActionState::Begin);
    mover->HandleControlEvent(pull);
    for (int i = 0; i < 24 * 4; ++i)
    {
        Step();
        trace();
    }
    const int fired = gun->GetShotCount() - idleShots;
    EXPECT_GT(fired, 3) << "the held trigger fires";
    GameAction release(7, GameActionState::End);
    mover->HandleControlEvent(release);
    for (int i = 0; i < 24; ++i)
        Step();
    const int settled = gun->GetShotCount();
    for (int i = 0; i < 24 * 3; ++i)
    {
        Step();
        trace();
    }
    EXPECT_EQ(gun->GetShotCount(), settled) << "released, the gun is silent";
    EXPECT_GT(mover->GetPathDistance() - startDistance, 20.0f);
    EXPECT_GT(Distance2D(mover->GetPosition(), start), 10.0f) << "it glides along its path";
    EXPECT_LT(Distance2D(mover->GetPosition(), mover->GetPathPoint()), 20.0f) << "and trails it closely";
}

TEST_F(SeaVehiclesMatch, HelicopterWritesItsHoverLineOnlyWhileAiDebugDrawingIsOn)
{
    DebugGraphicUtils* layers = DebugGraphicUtils::Instance();
    const bool was = layers->IsLayerEnabled(DebugGraphicUtils::kLayerAi);
    layers->SetLayerEnabled(DebugGraphicUtils::kLayerAi, false);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 24; ++i)
        Step();
    const std::string quiet = testing::internal::GetCapturedStderr();
    EXPECT_EQ(quiet.find("TARGET H"), std::string::npos) << "not 24 lines a second into every log";
    layers->SetLayerEnabled(DebugGraphicUtils::kLayerAi, true);
    testing::internal::CaptureStderr();
    Step();
    const std::string shown = testing::internal::GetCapturedStderr();
    layers->SetLayerEnabled(DebugGraphicUtils::kLayerAi, was);
    char line[64];
    std::snprintf(line, sizeof(line), "TARGET H = %.2f vs ", heli->GetTargetHeight());
    EXPECT_NE(shown.find(line), std::string::npos) << shown.substr(0, 400);
}
