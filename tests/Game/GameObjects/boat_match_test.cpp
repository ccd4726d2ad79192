// The boats of the sample match, played headless, seeded, step by step as the game steps a match: the
// computer boat "boat_001" sails its looped path round the plateau; the player's boat (the "vehicles"
// command's, taken with action 40) reaches 30 at full throttle; the computer boat's turret leads the
// player's boat crossing its bow; and the computer boat shot below life 0 sinks for its death time and is a
// wreck then. Each run writes its trace into build/test-output/boat_match_*.csv.
#include "FreeRoamMatchFixture.h"
#include "Game/Configs/BoatCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameMap/Script/defs/BoatDef.h"
#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/BoatModel.h"
#include "Game/GameObjects/BoatObject.h"
#include "Game/GameObjects/GameAI/AirplaneAI.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/GameAI/BoatAI.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GeoTerrain/TerrainQueries.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponAI.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/math/Random.h"
#include "support/GameScriptActionsOnce.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

namespace
{
class BoatMatch : public FreeRoamMatch
{
protected:
    BoatMatch() : FreeRoamMatch(1109) {}
    void SetUp() override
    {
        FreeRoamMatch::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        boat = dynamic_cast<BoatObject*>(mode->FindObjectByName("boat_001"));
        ASSERT_NE(boat, nullptr) << "the sample match places its boat";
        HoldPlayer();
    }
    void OpenCsv(const char* name, const char* header) { FreeRoamMatch::OpenCsv("test-output", name, header); }
    // The player's tank holds still where free roam put it.
    void HoldPlayer()
    {
        if (GameObject* tank = mode->FindObjectByName("tank_001"))
            if (GameActor* actor = tank->GetActor())
                if (GameAI* ai = actor->GetAI())
                    ai->SetEnabled(false);
    }
    // The "vehicles" command's boat, taken by the player with action 40.
    BoatObject* TakePlayerBoat()
    {
        auto* kelvo = dynamic_cast<GameModeKelvo*>(mode);
        if (!kelvo)
            return nullptr;
        kelvo->CreatePlayerVehicles();
        GameActionFloat release(40, GameActionState::End, 0.0f, 0);
        for (int i = 0; i < 2 && mode->GetPlayerObject() != kelvo->GetPlayerBoat(); ++i)
            mode->OnControl(release);
        return mode->GetPlayerObject() ? mode->GetPlayerObject()->AsBoat() : nullptr;
    }
    BoatAI* ComputerBrain() const
    {
        GameActor* actor = boat->GetActor();
        return actor ? dynamic_cast<BoatAI*>(actor->GetAI()) : nullptr;
    }

    BoatObject* boat = nullptr;
};
} // namespace

TEST_F(BoatMatch, TheComputerBoatSailsItsLoop)
{
    BoatAI* brain = ComputerBrain();
    ASSERT_NE(brain, nullptr) << "a computer drives the boat with its path brain";
    MapPathDef* path = brain->GetPath();
    ASSERT_NE(path, nullptr);
    ASSERT_TRUE(path->IsBuilt());
    EXPECT_EQ(boat->GetActor()->GetKind(), ACTOR_KIND_AI);
    const float length = path->GetPathLength();
    GeoTerrain* terrain = terrain_queries::CurrentTerrain();
    EXPECT_NE(terrain, nullptr);
    OpenCsv("boat_match_loop.csv", "step,x,y,z,speed,steer,throttle,path_distance,off_path");
    float travelled = 0.0f, worstOff = 0.0f;
    float last = BoatAI::NearestPathDistance(*path, boat->GetPosition());
    for (int i = 0; i < 24 * 90; ++i)
    {
        Step();
        const Vector3 at = boat->GetPosition();
        ASSERT_EQ(boat->GetState(), GAMEOBJECT_ALIVE) << i;
        ASSERT_FLOAT_EQ(at.y, 0.0f) << "on the water " << i;
        if (terrain)
        {
            ASSERT_LT(terrain->GetHeight(at.x, at.z), 0.0f) << "over the sea, not the land " << i;
        }
        const float along = BoatAI::NearestPathDistance(*path, at);
        float step = along - last;
        if (step < -0.5f * length)
            step += length; // round the loop
        travelled += step;
        last = along;
        const float off = Vector3::DistanceXZ(at, path->GetPointAtDistance(along));
        if (i > 24 * 15)
            worstOff = std::max(worstOff, off);
        if (csv)
            std::fprintf(csv, "%d,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f\n", i, at.x, at.y, at.z, boat->GetSpeed(),
                         boat->control.y, boat->throttle, along, off);
    }
    EXPECT_GT(travelled, length) << "once round and more";
    // It cuts the rounded corners toward its target point, which runs some 100 m ahead (19 m at most in this
    // run).
    EXPECT_LT(worstOff, 40.0f);
}

TEST_F(BoatMatch, ThePlayersBoatReaches30AtFullThrottle)
{
    BoatObject* own = TakePlayerBoat();
    ASSERT_NE(own, nullptr) << "action 40 puts the player in the boat";
    ASSERT_EQ(own->GetActor()->GetKind(), ACTOR_KIND_LOCAL_PLAYER);
    GameAction press(1, GameActionState::Begin);
    ASSERT_TRUE(own->HandleControlEvent(press));
    OpenCsv("boat_match_player.csv", "step,x,z,speed,throttle");
    int reached = -1;
    for (int i = 0; i < 24 * 6; ++i)
    {
        Step();
        if (csv)
            std::fprintf(csv, "%d,%.3f,%.3f,%.3f,%.3f\n", i, own->GetPosition().x, own->GetPosition().z, own->GetSpeed(),
                         own->throttle);
        ASSERT_LE(own->GetSpeed(), 30.0f + 1e-4f) << i;
        if (reached < 0 && own->GetSpeed() >= 30.0f - 1e-4f)
            reached = i;
    }
    ASSERT_GE(reached, 0) << "full throttle reaches the top speed";
    // (15 - 0.1 v) a second from rest reaches 30 after 10 ln(150 / 120) = 2.23 s.
    EXPECT_NEAR((reached + 1) * kStep, 2.23f, 0.1f);
    GameAction release(1, GameActionState::End);
    own->HandleControlEvent(release);
    for (int i = 0; i < 24; ++i)
        Step();
    EXPECT_LT(own->GetSpeed(), 30.0f) << "released, the drag slows it";
}

// The player's boat crosses 120 m ahead of the computer boat, whose turret follows it: the gun looks ahead of
// the boat along its way, by about the shot's flight time.
TEST_F(BoatMatch, TheTurretLeadsACrossingTarget)
{
    ASSERT_NE(boat->GetMainWeapon(), nullptr) << "the sample boat's record mounts its gun";
    ASSERT_NE(boat->GetBoatModel()->turretPart, nullptr);
    WeaponCfg* gun = boat->GetMainWeapon()->GetConfig();
    ASSERT_NE(gun, nullptr);
    BoatObject* own = TakePlayerBoat();
    ASSERT_NE(own, nullptr);
    // The computer boat lies still; the player's crosses its bow from left to right at 30.
    if (BoatAI* brain = ComputerBrain())
        brain->SetEnabled(false);
    const Vector3 bow = boat->GetDirection();
    const Vector3 right(-bow.z, 0.0f, bow.x);
    const Vector3 start = boat->GetPosition() + bow * 120.0f - right * 60.0f;
    own->SetTransform(MakeRotationTranslationMatrix(Quaternion::FromDirection(right), start));
    own->heading = Vector3();
    own->SetSpeed(30.0f);
    OpenCsv("boat_match_lead.csv", "step,target_x,target_z,turret_x,turret_z,lead_deg");
    float lead = 0.0f;
    for (int i = 0; i < 24 * 3; ++i)
    {
        own->SetThrottle(1.0f);
        if (BoatAI* brain = ComputerBrain())
            brain->SetEnabled(false);
        if (WeaponAI* ai = boat->GetMainWeapon()->GetWeaponAI())
            ai->SetTarget(own);
        boat->SetTarget(own);
        Step();
        const Vector3 looks = Quaternion::RotateVector(boat->GetOrientation(), boat->turretOrientation.GetForward());
        const Vector3 to = own->GetPosition() - boat->GetPosition();
        lead = std::atan2(Vector3::Dot(looks, right), Vector3::Dot(looks, bow)) -
               std::atan2(Vector3::Dot(to, right), Vector3::Dot(to, bow));
        if (csv)
            std::fprintf(csv, "%d,%.3f,%.3f,%.4f,%.4f,%.3f\n", i, own->GetPosition().x, own->GetPosition().z, looks.x,
                         looks.z, lead * 57.29578f);
    }
    ASSERT_GT(gun->bulletSpeed_mpers, 0.0f);
    // Ahead of the target by the angle its sideways speed covers in the shot's flight time, give or take the
    // target's travel in the one step between the turret's aim and this look (the boats step in turn).
    const Vector3 to = own->GetPosition() - boat->GetPosition();
    const float range = to.Length();
    const Vector3 velocity = own->GetVelocity();
    const Vector3 across = velocity - to * (Vector3::Dot(velocity, to) / (range * range));
    const float expected = std::atan2(across.Length() * range / gun->bulletSpeed_mpers, range);
    EXPECT_GT(lead, 0.0f) << "the gun leads the boat along its way";
    EXPECT_NEAR(lead, expected, std::atan2(30.0f * kStep, range) + 0.002f);
}

// Shot below life 0 the computer boat sinks at a unit a second; at its death time it is a wreck, and free roam
// takes it out of the match (to come back at its start later).
TEST_F(BoatMatch, AKilledBoatSinksForItsDeathTimeAndLeavesThen)
{
    for (int i = 0; i < 24; ++i)
        Step();
    auto active = [&] { return mode->GetActiveObjects().Contains(boat); };
    ASSERT_TRUE(active());
    EXPECT_FLOAT_EQ(boat->GetTransform().m[13], 0.0f) << "afloat";
    const float deathTime = boat->GetDeathDelay();
    boat->SetLife(-1.0f);
    OpenCsv("boat_match_sink.csv", "step,state,y,active");
    // From the step it dies in to the step it leaves.
    int dying = 0;
    float lowest = 0.0f;
    while (active() && dying < 24 * 30)
    {
        lowest = boat->GetTransform().m[13];
        Step();
        ++dying;
        if (dying == 1)
        {
            ASSERT_EQ(boat->GetState(), GAMEOBJECT_DESTROYED);
        }
        if (csv)
            std::fprintf(csv, "%d,%d,%.4f,%d\n", dying, boat->GetState(), boat->GetTransform().m[13], active() ? 1 : 0);
    }
    ASSERT_FALSE(active()) << "the wreck leaves the match";
    EXPECT_NEAR(dying * kStep, deathTime, kStep + 1e-3f);
    EXPECT_NEAR(-lowest, deathTime, kStep + 1e-3f) << "a unit a second";
    EXPECT_FALSE(boat->IsInPhysicsWorld());
}
