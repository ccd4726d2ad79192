// The team-1 ground units of the sample match as free roam makes them, played headless, seeded, step by step
// as the game steps a match: the computer car and the kinematic truck drive to points 150 m off; the cannon
// and the artillery piece turn to the player's tank and their shells land by it; the car shot to life 0
// throws one body per breaking part, sinks 4 units and is a wreck 10 s on; the team-1 tank's wreck vanishes
// in the step its time ends, and a drowned one goes without the burst; the team-1 airplane flies its looped
// path for a minute between the terrain floor and the ceiling. Each run writes its trace into
// test_screens/ground_units_*.csv in the build folder.
#include "FreeRoamMatchFixture.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/CarCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/Configs/PlaneCfg.h"
#include "Game/GameMap/Script/defs/DeathTankDef.h"
#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameMap/Script/defs/AirplaneDef.h"
#include "AirplaneFlyer.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "Game/GameObjects/DeathTankObject.h"
#include "Game/GameObjects/GameAI/AirplaneAI.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/GroundCanonModel.h"
#include "Game/GameObjects/GroundCanonObject.h"
#include "Game/GameObjects/GroundVehicleModel.h"
#include "Game/GameObjects/GroundVehicleObject.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/WeaponMessages.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GeoTerrain/TerrainQueries.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GeoTerrain/TerrainQueries.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Reflection/MessageSystem/Implementation/MessageSystemManager.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/math/Random.h"
#include "support/GameScriptActionsOnce.h"
#include "support/GroundDistance.h"
#include "support/ScopedDataFolders.h"
#include "tools/datagen/SampleMatchLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// Where the shells of one weapon strike.
class ShellWatch : public MessageSystemListener
{
public:
    void OnMessage(Message* message) override
    {
        auto* hit = static_cast<Message_WeaponHit*>(message);
        for (size_t i = 0; i < weapons.size(); ++i)
            if (hit->weapon && hit->weapon == weapons[i])
                points[i].push_back(hit->point);
    }
    std::vector<Weapon*> weapons;
    std::vector<std::vector<Vector3>> points;
};

// The horizontal angle between two directions, in radians.
float FlatAngle(const Vector3& a, const Vector3& b)
{
    return std::fabs(std::remainder(std::atan2(a.x, a.z) - std::atan2(b.x, b.z), 6.2831853f));
}

class GroundUnitsMatch : public FreeRoamMatch
{
protected:
    GroundUnitsMatch() : FreeRoamMatch(1051) {}
    void SetUp() override
    {
        FreeRoamMatch::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        player = mode->GetPlayerObject();
        ASSERT_NE(player, nullptr);
        // The spawn point free roam draws depends on every random number the map's computer units drew
        // before it: the player's tank is put where that draw used to put it, south-west of the start and in
        // reach of the team-1 guns, so that the map's other units do not move the scene.
        Matrix at = player->GetTransform();
        at.SetTranslation(Vector3(kPlayerX, at.m[13], kPlayerZ));
        player->SetTransform(at);
        car = dynamic_cast<GroundVehicleObject*>(mode->FindObjectByName("gndvehicle_team1_car"));
        truck = dynamic_cast<GroundVehicleObject*>(mode->FindObjectByName("gndvehicle_team1_truck"));
        cannon = dynamic_cast<GroundCanonObject*>(mode->FindObjectByName("gndgun_team1"));
        artillery = dynamic_cast<ArtileryObject*>(mode->FindObjectByName("artilery_team1"));
        ASSERT_NE(car, nullptr) << "free roam makes the team-1 car";
        ASSERT_NE(truck, nullptr);
        ASSERT_NE(cannon, nullptr);
        ASSERT_NE(artillery, nullptr);
        // The player's tank near the map's middle, where the guns have a clear line to it, and the guns'
        // brains afresh with it there: free roam draws its start at random, and every computer unit the
        // sample match gains draws from the same generator before it (each unit's controller does once, the
        // sea's boat among them), which moves the drawn start. The sea's armed boat leaves the match: from
        // across the map it would shoot at the player's tank too.
        if (GeoTerrain* ground = terrain_queries::CurrentTerrain())
        {
            const Vector3 start(-17.6f, ground->GetHeight(-17.6f, -15.6f) + 1.0f, -15.6f);
            player->SetTransform(MakeRotationTranslationMatrix(player->GetOrientation(), start));
            for (GameObject* gun : {static_cast<GameObject*>(cannon), static_cast<GameObject*>(artillery)})
                gun->SetupAI();
        }
        if (GameObject* boat = mode->FindObjectByName("boat_001"))
            mode->DisableObject(boat);
    }
    void OpenCsv(const char* name, const char* header) { FreeRoamMatch::OpenCsv("test_screens", name, header); }
    static NavigatorAIController* Controller(GameObject* unit)
    {
        GameActor* actor = unit ? unit->GetActor() : nullptr;
        return actor ? dynamic_cast<NavigatorAIController*>(actor->GetController()) : nullptr;
    }
    // The player's tank holds still where free roam put it, out of harm's way of the team-1 tank.
    void HoldPlayer()
    {
        if (GameObject* tank = mode->FindObjectByName("tank_001"))
            if (GameActor* actor = tank->GetActor())
                if (GameAI* ai = actor->GetAI())
                    ai->SetEnabled(false);
    }

    // The player's tank at the map's middle, where the guns have a clear line to it: free roam draws its start
    // by chance among the map's spawn places, and every object made before (the airplane draws its damage looks
    // from the same sequence) moves the draw.
    void PlacePlayerAtTheMiddle()
    {
        GeoTerrain* terrain = terrain_queries::CurrentTerrain();
        ASSERT_NE(terrain, nullptr);
        Matrix place = Matrix::MakeRotationY(0.0f);
        place.SetTranslation(Vector3(0.0f, terrain->GetHeight(0.0f, 0.0f) + 1.0f, 0.0f));
        player->SetTransform(place);
        for (int i = 0; i < 24; ++i) // settled on the ground
            Step();
    }

    static constexpr float kPlayerX = -17.58f, kPlayerZ = -15.62f;
    GameObject* player = nullptr;
    GroundVehicleObject* car = nullptr;
    GroundVehicleObject* truck = nullptr;
    GroundCanonObject* cannon = nullptr;
    ArtileryObject* artillery = nullptr;
};
} // namespace

TEST_F(GroundUnitsMatch, CarAndTruckDriveToPointsFarOff)
{
    HoldPlayer();
    EXPECT_NE(car->GetPhysicsCar(), nullptr) << "the car drives as a physics car";
    EXPECT_TRUE(truck->IsNoPhysics());
    NavigatorAIController* carDriver = Controller(car);
    NavigatorAIController* truckDriver = Controller(truck);
    ASSERT_NE(carDriver, nullptr) << "the car's actor drives through a navigator";
    ASSERT_NE(truckDriver, nullptr);
    for (int i = 0; i < 24; ++i)
        Step();
    const Vector3 carGoal(-100.0f, 0.0f, 95.0f), truckGoal(-70.0f, 0.0f, 10.0f);
    const Vector3 carStart = car->GetPosition(), truckStart = truck->GetPosition();
    ASSERT_GE(Distance2D(carStart, carGoal), 150.0f);
    ASSERT_GE(Distance2D(truckStart, truckGoal), 150.0f);
    carDriver->MoveTo(carGoal, -1.0f);
    truckDriver->MoveTo(truckGoal, -1.0f);
    OpenCsv("ground_units_drive.csv", "step,car_x,car_z,car_speed,car_steer,car_throttle,car_left,truck_x,truck_z,truck_speed,truck_left");
    float carClosest = 1e30f, truckClosest = 1e30f;
    const float arrived = AI_MOVE_ARRIVAL_RADIUS + 5.0f;
    for (int i = 0; i < 24 * 120 && (carClosest > arrived || truckClosest > arrived); ++i)
    {
        Step();
        const float carLeft = Distance2D(car->GetPosition(), carGoal), truckLeft = Distance2D(truck->GetPosition(), truckGoal);
        carClosest = std::min(carClosest, carLeft);
        truckClosest = std::min(truckClosest, truckLeft);
        if (csv)
            std::fprintf(csv, "%d,%.2f,%.2f,%.2f,%.3f,%.3f,%.2f,%.2f,%.2f,%.2f,%.2f\n", i, car->GetPosition().x,
                         car->GetPosition().z, car->GetSpeed(), car->GetSteerInput(), car->GetThrottleInput(), carLeft, truck->GetPosition().x, truck->GetPosition().z,
                         truck->GetSpeed(), truckLeft);
    }
    EXPECT_LT(carClosest, arrived) << "from " << carStart.x << "," << carStart.z;
    EXPECT_LT(truckClosest, arrived) << "from " << truckStart.x << "," << truckStart.z;
    EXPECT_EQ(car->GetState(), GAMEOBJECT_ALIVE);
    EXPECT_EQ(truck->GetState(), GAMEOBJECT_ALIVE);
}

TEST_F(GroundUnitsMatch, CannonAndArtilleryTurnToThePlayersTankAndTheirShellsLandByIt)
{
    HoldPlayer();
    PlacePlayerAtTheMiddle();
    ASSERT_NE(cannon->GetWeapon(), nullptr) << "the cannon carries the shell gun";
    ASSERT_NE(artillery->GetWeapon(), nullptr);
    ShellWatch watch;
    watch.weapons = {cannon->GetWeapon(), artillery->GetWeapon()};
    watch.points.resize(2);
    mode->GetMessageSystem().AddListenerFor(&watch, MESSAGE_CATEGORY_GAMEMODE, 5);
    OpenCsv("ground_units_guns.csv",
            "step,cannon_yaw,cannon_pitch,cannon_off,cannon_shells,artillery_yaw,artillery_pitch,artillery_off,"
            "artillery_shells,player_life");
    GroundCanonObject* guns[2] = {cannon, artillery};
    float turnedAt[2] = {-1.0f, -1.0f};
    for (int i = 0; i < 24 * 30; ++i)
    {
        Step();
        float off[2];
        for (int g = 0; g < 2; ++g)
        {
            const Vector3 to = player->GetPosition() - guns[g]->GetPosition();
            off[g] = FlatAngle(guns[g]->GetWeaponMountDirection(nullptr), to);
            if (off[g] < 0.1f && turnedAt[g] < 0.0f)
                turnedAt[g] = time;
        }
        if (csv)
            std::fprintf(csv, "%d,%.4f,%.4f,%.4f,%zu,%.4f,%.4f,%.4f,%zu,%.1f\n", i, cannon->GetYaw(),
                         cannon->GetPitch(), off[0], watch.points[0].size(), artillery->GetYaw(), artillery->GetPitch(),
                         off[1], watch.points[1].size(), player->GetLife());
    }
    mode->GetMessageSystem().RemoveListener(&watch);
    for (int g = 0; g < 2; ++g)
    {
        SCOPED_TRACE(g == 0 ? "cannon" : "artillery");
        EXPECT_GE(turnedAt[g], 0.0f) << "the gun turned to the player's tank";
        EXPECT_FALSE(watch.points[g].empty()) << "it fired: a shell landed within 30 s";
    }
    // The cannon's shells, once it has turned, land by the tank (the first may leave before it has).
    ASSERT_FALSE(watch.points[0].empty());
    float nearest = 1e30f;
    for (const Vector3& at : watch.points[0])
        nearest = std::min(nearest, Distance2D(at, player->GetPosition()));
    const float range = Distance2D(cannon->GetPosition(), player->GetPosition());
    EXPECT_LT(nearest, 0.2f * range) << range << " m from the gun";
    EXPECT_GE(watch.points[0].size(), 5u) << "it goes on firing: a shell every 3 s";
    // The artillery's shells land by the tank too, once it has raised its barrel to it: after a shot its
    // barrel was left at the top of its raise and lowered slowly from there, and the next shells, fired on the
    // way down, flew hundreds of metres past the tank (only the first came within 25 m).
    const float artilleryRange = Distance2D(artillery->GetPosition(), player->GetPosition());
    int near = 0;
    std::string landed;
    for (const Vector3& at : watch.points[1])
    {
        const float off = Distance2D(at, player->GetPosition());
        near += off < 0.2f * artilleryRange;
        landed += " " + std::to_string(int(off));
    }
    EXPECT_GE(near, 5) << "of " << watch.points[1].size() << " shells, metres off the tank:" << landed << " ("
                       << artilleryRange << " m from the gun)";
    ASSERT_FALSE(watch.points[1].empty());
    EXPECT_LT(Distance2D(watch.points[1].back(), player->GetPosition()), 0.2f * artilleryRange) << "its last shell";
}

TEST_F(GroundUnitsMatch, CarAtLifeZeroBreaksUpSinksAndLiesAsAWreck)
{
    HoldPlayer();
    for (int i = 0; i < 48; ++i)
        Step();
    GroundVehicleModel* model = car->GetVehicleModel();
    ASSERT_NE(model, nullptr);
    const int breaking = model->GetBreakingParts().Length();
    ASSERT_GT(breaking, 4);
    car->SetLife(0.0f);
    Step();
    ASSERT_EQ(car->GetState(), GAMEOBJECT_DESTROYED);
    int bodies = 0;
    for (ModelPart* part : model->parts)
        bodies += part->body != nullptr;
    EXPECT_EQ(bodies, breaking) << "one body per breaking part";
    const float y0 = car->GetTransform().m[13];
    OpenCsv("ground_units_breakup.csv", "step,state,y,sunk,bodies_y");
    const int killedAt = steps;
    float lowest = y0;
    // A wreck in free roam waits at once (in state 1, off the match) to come back: that is its state 2.
    auto wreck = [&] { return car->GetState() == GAMEOBJECT_WRECK || car->GetRespawnTimer() > 0.0f; };
    while (!wreck() && steps - killedAt < 24 * 12)
    {
        Step();
        lowest = std::min(lowest, car->GetTransform().m[13]);
        float partsY = 0.0f;
        for (ModelPart* part : model->parts)
            partsY += part->body ? part->world.m[13] : 0.0f;
        if (csv)
            std::fprintf(csv, "%d,%d,%.3f,%.3f,%.3f\n", steps - killedAt, car->GetState(), car->GetTransform().m[13],
                         y0 - car->GetTransform().m[13], bodies ? partsY / float(bodies) : 0.0f);
    }
    EXPECT_TRUE(wreck());
    EXPECT_NEAR((steps - killedAt + 1) * kStep, 10.0f, 2.0f * kStep) << "a wreck 10 s after its life ran out";
    // 1 unit a second in its last 4 s; the step it becomes a wreck also moves it to where it will come back,
    // so that step's sinking is not seen.
    EXPECT_NEAR(y0 - lowest, 4.0f, 3.0f * kStep) << "it sank 4 units in its last 4 s";
}

TEST_F(GroundUnitsMatch, TankWrecksVanishWhenTheirTimeEndsADrownedOneWithoutTheBurst)
{
    auto* tank = dynamic_cast<TankObject*>(mode->FindObjectByName("tank_001"));
    ASSERT_NE(tank, nullptr);
    HoldPlayer();
    for (int i = 0; i < 24; ++i)
        Step();
    OpenCsv("ground_units_wrecks.csv", "kind,step,remaining,vanished,burst");
    auto hulls = [&] {
        std::vector<DeathTankObject*> out;
        for (GameObject* o : mode->GetObjects())
            if (auto* h = dynamic_cast<DeathTankObject*>(o))
                out.push_back(h);
        return out;
    };
    // The tank dies: its hull lies for the tank's death time.
    tank->SetState(GAMEOBJECT_DESTROYED);
    tank->SetState(GAMEOBJECT_WRECK);
    ASSERT_EQ(hulls().size(), 1u) << "the tank left its wreck";
    DeathTankObject* burnt = hulls()[0];
    EXPECT_EQ(burnt->GetDeathKind(), 0);
    // A drowned hull of the same tank (the kind a tank below the water line leaves), lying about 2 s.
    DeathTankDef drownedDef;
    drownedDef.SetName("drowned_death");
    drownedDef.SetStack(tank->GetStackCfg());
    drownedDef.deathKind = 1;
    drownedDef.SetPosition(tank->GetPosition() + Vector3(8.0f, 0.0f, 0.0f));
    auto* drowned = dynamic_cast<DeathTankObject*>(mode->CreateObject(&drownedDef, nullptr));
    ASSERT_NE(drowned, nullptr);
    drowned->SetDeathOwner(tank);
    drowned->SetLifetime(2.01f); // not a whole number of steps, which float sums may end either side of
    EXPECT_EQ(drowned->GetDeathKind(), 1);

    DeathTankObject* both[2] = {burnt, drowned};
    int vanishedAt[2] = {-1, -1};
    int expected[2];
    for (int k = 0; k < 2; ++k)
        expected[k] = int(std::ceil(both[k]->GetLifetime() / kStep - 1e-4f)) + 1;
    ASSERT_GT(burnt->GetLifetime(), 1.0f);
    for (int taken = 1; taken <= std::max(expected[0], expected[1]) + 48; ++taken)
    {
        Step();
        for (int k = 0; k < 2; ++k)
        {
            if (vanishedAt[k] < 0 && both[k]->HasVanished())
                vanishedAt[k] = taken;
            if (csv && vanishedAt[k] < 0)
                std::fprintf(csv, "%d,%d,%.4f,0,%d\n", k, taken, both[k]->GetRemainingTime(), both[k]->BurstOnVanishing());
        }
        if (vanishedAt[0] >= 0 && vanishedAt[1] >= 0)
            break;
    }
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE(k == 0 ? "on the ground" : "drowned");
        EXPECT_EQ(vanishedAt[k], expected[k]) << "the step its time first reaches 0";
        EXPECT_EQ(both[k]->BurstOnVanishing(), k == 0) << "a drowned hull goes without the burst";
    }
}

// The team-1 airplane flies its looped path over the hills for a minute as the match steps it: never into the
// ground (the floor is applied at the start of a step, so within a step it may sink by that step's travel
// below it), never over the ceiling, never slower than the least speed, close to its path and most of the way
// round it at its AI's target speed. The trace goes to test_screens/ground_units_airplane.csv.
TEST_F(GroundUnitsMatch, TheComputerAirplaneFliesItsLoopedPathForAMinute)
{
    HoldPlayer();
    auto* plane = dynamic_cast<AirplaneObject*>(mode->FindObjectByName("plane_001"));
    ASSERT_NE(plane, nullptr) << "free roam makes the team-1 airplane";
    auto* def = dynamic_cast<AirplaneDef*>(plane->GetDefinition());
    ASSERT_TRUE(def && def->path);
    const MapPathDef& path = *def->path;
    ASSERT_GT(path.GetPathLength(), 1000.0f);
    GameActor* actor = plane->GetActor();
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->GetKind(), ACTOR_KIND_AI);
    ASSERT_NE(dynamic_cast<AirplaneAI*>(actor->GetAI()), nullptr);
    float ceiling = 0.0f;
    ASSERT_TRUE(AirplaneObject::CeilingHeight(ceiling));
    OpenCsv("ground_units_airplane.csv", "t,x,y,z,speed,floor,path_distance,off_path");
    const float start = plane->GetSpeed();
    PathProgress progress(path, plane->GetPosition());
    for (int i = 0; i < 24 * 60; ++i)
    {
        Step();
        ASSERT_TRUE(plane->IsEnabledAndAlive()) << i;
        const Vector3 at = plane->GetPosition();
        const float floor = AirplaneObject::FloorHeightAt(at);
        ASSERT_GE(at.y, floor + 1.0f - plane->GetSpeed() * kStep) << i;
        ASSERT_LE(at.y, ceiling + 1e-3f) << i;
        ASSERT_GE(plane->GetSpeed(), 19.25f) << i;
        progress.Step(at, time > 5.0f);
        if (csv)
            std::fprintf(csv, "%.4f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f\n", time, at.x, at.y, at.z, plane->GetSpeed(),
                         floor, progress.along, progress.off);
    }
    EXPECT_NEAR(start, SampleMatch::kPlaneStartSpeed, 1.0f);
    // The loop through four corners runs round: its AI's target speed stays near the top speed.
    auto* ai = dynamic_cast<AirplaneAI*>(actor->GetAI());
    EXPECT_GT(ai->GetTargetSpeed(), 0.9f * plane->GetTopSpeed());
    EXPECT_NEAR(plane->GetSpeed(), ai->GetTargetSpeed(), 1.0f);
    EXPECT_GT(progress.travelled, 0.85f * 60.0f * 0.75f * plane->GetTopSpeed());
    // The path AI levels its wings once its target lies within about 19 degrees, so in a bend it can run wide by
    // up to its look-ahead times the sine of that angle (about 33); 50 is the bound a path-flying airplane keeps.
    EXPECT_LT(progress.worstOff, 50.0f);
}
