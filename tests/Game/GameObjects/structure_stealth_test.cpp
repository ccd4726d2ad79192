// Buildings and artillery carry the detection component a tank carries, at detection scale and stealth factor
// 1: tanks keep records of them, so computer units shoot at an enemy building or gun only once they have
// detected it. The artillery counts its component down every step (and so knows who detected it, for the
// damage credit); a building never does, so it holds no detection for its teammates either.
#include "Game/GameMap/Script/defs/BuildingDef.h"
#include "Game/GameMap/Script/defs/GroundCanonDef.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/BuildingObject.h"
#include "Game/GameObjects/GameAI/NavigatorAI.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/GroundCanonObject.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/utils/Debug.h"
#include "GameObjects/MapObjectFixture.h"
#include "support/ContinueQuietly.h"
#include "support/FrameStep.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
enum StructureKind
{
    STRUCTURE_BUILDING,
    STRUCTURE_ARTILLERY,
};

const char* KindName(StructureKind kind) { return kind == STRUCTURE_BUILDING ? "building" : "artillery"; }

class StructureStealthTest : public MapObjectTest
{
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        if (IsSkipped())
            return;
        SetAssertAnswerOverride(ContinueQuietly);
        savedStep = FrameTime;
        FrameTime = kStep;
        GameObjectStealth::ResetSweepTurn();
        mode->CreateTeams(); // every team the enemy of every other
        BuildDefinitionPrototypes();
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            for (auto& actor : actors)
                if (GameObject* object = actor->GetObject())
                {
                    object->SetActor(nullptr);
                    actor->SetObject(nullptr);
                }
            actors.clear();
            tanks.clear(); // before the mode they registered with
            FrameTime = savedStep;
            SetAssertAnswerOverride(nullptr);
        }
        MapObjectTest::TearDown();
        DestroyDefinitionPrototypes();
    }
    // An enabled building or field gun of the team at (x, 0, z), from the generated models.
    GameObject* Structure(StructureKind kind, int team, float x, float z)
    {
        GroundObjectDef* def = nullptr;
        if (kind == STRUCTURE_BUILDING)
        {
            auto* house = new BuildingDef();
            house->SetModel(LoadModel("data/models/buildings/sample_house.POD"));
            def = house;
        }
        else
        {
            auto* gun = new ArtileryDef();
            gun->model = LoadModel("data/models/vehicles/artilery1.POD");
            def = gun;
        }
        structureDefs.emplace_back(def);
        def->SetName(KindName(kind));
        def->team = team;
        def->startLife = def->maxLife = 100.0f;
        def->SetPosition(Vector3(x, 0.0f, z));
        GameObject* object = mode->CreateObject(def, nullptr);
        if (!object)
            return nullptr;
        mode->GetTeamList()->SetObjectTeam(object, team);
        mode->EnableObject(object);
        return object;
    }
    // An enabled computer tank ("actor_ID" -1) of the team at (x, 0, z), without a build: detection scale and
    // stealth factor 1.1.
    TankObject* Tank(int team, float x, float z)
    {
        tankDefs.push_back(std::make_unique<TankDef>());
        tankDefs.back()->actorId = -1;
        auto tank = std::make_unique<TankObject>(tankDefs.back().get());
        tank->Create();
        tank->model = new TankAsmModel(); // an empty build makes no model; the tank owns this one
        tank->SetPosition(Vector3(x, 0.0f, z));
        mode->AddObject(tank.get());
        mode->GetTeamList()->SetObjectTeam(tank.get(), team);
        mode->EnableObject(tank.get());
        tanks.push_back(std::move(tank));
        return tanks.back().get();
    }
    // The tank driven by a navigator controller, as a computer unit is.
    NavigatorAIController* Computer(TankObject* tank)
    {
        actors.push_back(std::make_unique<GameActor>());
        GameActor* actor = actors.back().get();
        actor->SetObject(tank);
        tank->SetActor(actor);
        auto* controller = new NavigatorAIController();
        actor->SetAIAndController(new NavigatorAI(2), controller);
        return controller;
    }
    // One step of the tank's stealth on its own sweep turn.
    static void SweepOnItsTurn(TankObject* tank)
    {
        while (GameObjectStealth::GetSweepTurn() != tank->GetStealth()->ManagedIndex())
            GameObjectStealth::AdvanceSweepTurn();
        tank->GetStealth()->Update();
    }

    float savedStep = 0.0f;
    std::vector<std::unique_ptr<GroundObjectDef>> structureDefs;
    std::vector<std::unique_ptr<TankDef>> tankDefs;
    std::vector<std::unique_ptr<TankObject>> tanks;
    std::vector<std::unique_ptr<GameActor>> actors;
};
} // namespace

TEST_F(StructureStealthTest, BuildingsAndArtilleryDetectLikeATankAtScaleAndFactorOne)
{
    TankObject* tank = Tank(1, 0.0f, 0.0f);
    const Array<int>& tankKinds = tank->GetStealth()->GetTrackedKinds();
    ASSERT_EQ(tankKinds.Length(), 3);
    for (StructureKind kind : {STRUCTURE_BUILDING, STRUCTURE_ARTILLERY})
    {
        SCOPED_TRACE(KindName(kind));
        GameObject* object = Structure(kind, 0, 50.0f, 0.0f);
        ASSERT_NE(object, nullptr);
        GameObjectStealth* stealth = object->GetStealth();
        ASSERT_NE(stealth, nullptr);
        EXPECT_EQ(stealth->GetOwner(), object);
        EXPECT_FLOAT_EQ(stealth->GetDetectionScale(), 1.0f);
        EXPECT_FLOAT_EQ(stealth->GetStealthFactor(), 1.0f);
        EXPECT_FLOAT_EQ(stealth->GetDecayFactor(), 1.0f);
        EXPECT_NEAR(stealth->GetViewConeCos(), std::cos(0.08726646f), 1e-6f);
        const Array<int>& kinds = stealth->GetTrackedKinds();
        ASSERT_EQ(kinds.Length(), tankKinds.Length());
        for (int i = 0; i < kinds.Length(); ++i)
            EXPECT_EQ(kinds[i], tankKinds[i]) << i;
        EXPECT_TRUE(kinds.Contains(TankDef::s_typeId) && kinds.Contains(ArtileryDef::s_typeId) &&
                    kinds.Contains(BuildingDef::s_typeId));
        // The enemy tank keeps a record of it: it counts as undetected until found.
        tank->GetStealth()->RefreshEntries();
        EXPECT_TRUE(tank->GetStealth()->HasEntry(object));
        EXPECT_FALSE(tank->GetStealth()->IsDetected(object));
        // Made again, the object replaces its component.
        object->CreateStealth();
        ASSERT_NE(object->GetStealth(), nullptr);
        EXPECT_EQ(object->GetStealth()->GetOwner(), object);
    }
}

// An enemy tank has the object detected for 4 s, found by the tank itself. The artillery's own step counts
// its records down and learns its detected level and who detected it (the damage credit's spotter); a
// building's step leaves its component as it was.
TEST_F(StructureStealthTest, OnlyTheArtilleryCountsItsDetectionDownInItsStep)
{
    const struct
    {
        StructureKind kind;
        bool countsDown;
    } cases[] = {{STRUCTURE_BUILDING, false}, {STRUCTURE_ARTILLERY, true}};
    float x = 0.0f;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(KindName(c.kind));
        x += 300.0f; // far apart: no nearness between the cases
        GameObject* object = Structure(c.kind, 0, x, 0.0f);
        ASSERT_NE(object, nullptr);
        TankObject* enemy = Tank(1, x, 500.0f);
        GameObjectStealth* own = object->GetStealth();
        ASSERT_NE(own, nullptr);
        ASSERT_TRUE(own->HasEntry(enemy)) << "enemies enabled after it get a record";
        own->FindEntry(enemy)->time = 2.0f;
        enemy->GetStealth()->RefreshEntries();
        ObjectStealthInfo* aboutObject = enemy->GetStealth()->FindEntry(object);
        ASSERT_NE(aboutObject, nullptr);
        aboutObject->time = 4.0f;
        aboutObject->detector = enemy;

        object->Update();
        if (c.countsDown)
        {
            // By a step at the enemy's rate (up to 1.4 while it stands still, times its decay factor 1 / 1.1).
            EXPECT_LT(own->FindEntry(enemy)->time, 2.0f);
            EXPECT_GT(own->FindEntry(enemy)->time, 2.0f - 1.4f * kStep);
            EXPECT_FLOAT_EQ(own->GetDetectedLevel(), 4.0f);
            EXPECT_EQ(object->GetDetectedBy(), enemy);
        }
        else
        {
            EXPECT_FLOAT_EQ(own->FindEntry(enemy)->time, 2.0f);
            EXPECT_FLOAT_EQ(own->GetDetectedLevel(), 0.0f);
            EXPECT_EQ(object->GetDetectedBy(), nullptr);
        }
    }
}

// A computer tank of team 0 and an object of each kind of team 1, 100 m off: no target until the tank's own
// nearness sweep finds it (within about 46 m of a still object for a computer tank), then a target; a
// neutral object is never one, detected or not.
TEST_F(StructureStealthTest, AComputerTankTargetsAnEnemyBuildingOrGunOnlyOnceItHasDetectedIt)
{
    TankObject* unit = Tank(0, 0.0f, 0.0f);
    NavigatorAIController* controller = Computer(unit);
    for (StructureKind kind : {STRUCTURE_BUILDING, STRUCTURE_ARTILLERY})
    {
        SCOPED_TRACE(KindName(kind));
        GameObject* enemy = Structure(kind, 1, 100.0f, 0.0f);
        GameObject* neutral = Structure(kind, TEAM_NEUTRAL, -40.0f, 0.0f);
        ASSERT_NE(enemy, nullptr);
        ASSERT_NE(neutral, nullptr);
        for (int i = 0; i < 48; ++i)
            SweepOnItsTurn(unit);
        EXPECT_FALSE(unit->GetStealth()->IsDetected(enemy));
        EXPECT_FALSE(controller->IsValidTarget(enemy)) << "100 m off, unseen";
        EXPECT_TRUE(unit->GetStealth()->IsDetected(neutral)) << "40 m off";
        EXPECT_FALSE(controller->IsValidTarget(neutral));

        unit->SetPosition(Vector3(60.0f, 0.0f, 0.0f));
        SweepOnItsTurn(unit);
        EXPECT_TRUE(unit->GetStealth()->IsDetected(enemy));
        EXPECT_EQ(unit->GetStealth()->GetEntryDetector(enemy), unit);
        EXPECT_TRUE(controller->IsValidTarget(enemy)) << "40 m off, found";
        EXPECT_FALSE(controller->IsValidTarget(neutral));

        // Gone out of sight again, it is forgotten once its time has run down.
        unit->SetPosition(Vector3(0.0f, 0.0f, 0.0f));
        for (int i = 0; i < 24 * 12; ++i)
            SweepOnItsTurn(unit);
        EXPECT_FALSE(controller->IsValidTarget(enemy));
        mode->DisableObject(enemy);
        mode->DisableObject(neutral);
    }
}

// A tank of team 0 has an enemy tank detected (8 s, the cap) and shares with its team every second. With a
// building and a second tank of its team, the second tank takes the detection, and it runs out for both
// once the enemy stays unseen: the building, whose records nobody counts down, hands nothing back.
TEST_F(StructureStealthTest, ABuildingHoldsNoDetectionForItsTeam)
{
    GameObject* house = Structure(STRUCTURE_BUILDING, 0, 0.0f, 100.0f);
    ASSERT_NE(house, nullptr);
    TankObject* spotter = Tank(0, 0.0f, 0.0f);
    TankObject* mate = Tank(0, 100.0f, 0.0f);
    TankObject* enemy = Tank(1, 0.0f, 800.0f);
    ASSERT_TRUE(house->GetStealth()->HasEntry(enemy)) << "the building keeps a record of the enemy";
    spotter->GetStealth()->RefreshEntries();
    mate->GetStealth()->RefreshEntries();
    ObjectStealthInfo* seen = spotter->GetStealth()->FindEntry(enemy);
    ASSERT_NE(seen, nullptr);
    seen->time = 8.0f;
    seen->detectedOnce = true;
    seen->detector = spotter;

    float mateMost = 0.0f;
    for (int i = 0; i < 24 * 12; ++i)
    {
        spotter->GetStealth()->Update();
        mate->GetStealth()->Update();
        house->Update();
        mateMost = std::max(mateMost, mate->GetStealth()->GetDetectionTime(enemy));
    }
    EXPECT_GT(mateMost, 6.0f) << "the teammate took the detection";
    EXPECT_FALSE(spotter->GetStealth()->IsDetected(enemy));
    EXPECT_FALSE(mate->GetStealth()->IsDetected(enemy));
    EXPECT_FLOAT_EQ(house->GetStealth()->GetDetectionTime(enemy), 0.0f);
}
