// A match started through the game screen on the generated sample map: the plain kind loads the map in
// ten mode steps with its terrain, bodies and world extent; an unknown kind leaves no mode.
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameMap/Script/defs/BoatDef.h"
#include "Game/GameMap/Script/defs/GroundVehicleDef.h"
#include "Game/GameMap/Script/defs/PathMoveObjectDef.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "Game/GameObjects/BoatObject.h"
#include "Game/GameObjects/VehicleObjects.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/AirStrikeGroups.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "support/GLDeviceStage.h"
#include "support/GameScriptActionsOnce.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/MissionLauncher.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/FxMap.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Graphics/GraphicsOGL.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Physics/PhysicsBody.h"
#include "support/GLTestContext.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/SoundServices.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_reports;
int Record(const char* text, const char*)
{
    g_reports.push_back(text);
    return ASSERT_ANSWER_CONTINUE;
}

// Counts what a match asks of the sound manager's fading sound and step.
class SoundManagerCalls : public SoundServices
{
public:
    bool InitSoundSystem() override { return true; }
    void SetListenerAttributes(const Vector3&, const Vector3&, const Vector3&, const Vector3&) override {}
    void PlayMenuSound(MenuSoundKind) override {}
    void StopFadingSound() override { ++fadeStops; }
    void UpdateSoundManager() override { ++steps; }
    int fadeStops = 0;
    int steps = 0;
};

class GameScreenMatch : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (UseBuildDataRoot().empty())
            GTEST_SKIP() << "no build folder";
        SetAssertAnswerOverride(&Record);
        g_reports.clear();
        // Mission parameters hold records of the game's classes, registered by the game's start-up.
        RegisterGamePrototypes();
        MissionList::GetInstance().Clear();
        MissionList::GetInstance().LoadAll();
        // The map's trigger scripts name the game's actions, registered by the game's start-up.
        UseGameScriptActions();
    }
    void TearDown() override
    {
        GameScreen::GetInstance()->EndMatch();
        MissionList::GetInstance().Clear();
        SetAssertAnswerOverride(nullptr);
        SetDataRoot("../");
        FileSystem::Reset();
    }
};
}

TEST_F(GameScreenMatch, SampleMatchLoadsInTenModeSteps)
{
    MapInfoCfg* mission = MissionList::GetInstance().FindByEdt("sample_match");
    ASSERT_NE(mission, nullptr);
    GameScreen* screen = GameScreen::GetInstance();
    screen->mapIndex = mission->index;
    screen->StartGame(GAME_KIND_KELVO, false, nullptr);
    auto* mode = dynamic_cast<GameModeKelvo*>(GetCurrentGameMode());
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetModeMask(), 1);
    EXPECT_EQ(mode->AsKelvo(), mode);

    std::vector<float> modeProgress;
    float progress = 0.0f;
    for (int i = 0; i < 40 && progress < 1.0f; ++i)
    {
        const int before = mode->GetLoadStepCounter();
        progress = screen->LoadStep();
        if (mode->GetLoadStepCounter() != before)
            modeProgress.push_back(float(mode->GetLoadStepCounter()) / 10.0f);
    }
    EXPECT_EQ(progress, 1.0f);
    EXPECT_TRUE(screen->IsReady());
    EXPECT_EQ(modeProgress.size(), 10u);
    EXPECT_TRUE(g_reports.empty()) << g_reports.front();
    ASSERT_NE(mode->GetMapDocument(), nullptr);
    Scene* scene = GetScene();
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(scene->world.terrain, nullptr);
    ASSERT_NE(mode->GetTerrainBody(), nullptr);
    EXPECT_EQ(mode->GetTerrainBody()->GetCollisionGroup(), 0x80);
    EXPECT_EQ(mode->GetTerrainBody()->GetCollisionMask(), 0x7EBF);
    EXPECT_EQ(mode->GetGroundPlaneBody()->GetCollisionGroup(), 0x100);
    EXPECT_EQ(mode->GetGroundPlaneBody()->GetCollisionMask(), 0x7F1F);
    EXPECT_GE(mode->GetWorldMax().y, 1250.0f);
    EXPECT_NE(mode->GetSighting(), nullptr);
    // The generated effect map: grass, with gravel down the middle.
    ASSERT_NE(mode->GetFxMap(), nullptr);
    EXPECT_EQ(mode->GetFxMap()->GetCell(0, 0), 6);
    EXPECT_EQ(mode->GetFxMap()->GetCell(128, 5), 7);

    screen->EndMatch();
    EXPECT_EQ(GetCurrentGameMode(), nullptr);
    EXPECT_EQ(GetScene(), nullptr);
}

// The sample map's path mover follows the sample path and its boat a looped path of its own on the sea; they
// and the ground vehicle are made as their own objects when the match loads.
TEST_F(GameScreenMatch, SampleMatchMakesItsVehicles)
{
    MapInfoCfg* mission = MissionList::GetInstance().FindByEdt("sample_match");
    ASSERT_NE(mission, nullptr);
    GameScreen* screen = GameScreen::GetInstance();
    screen->mapIndex = mission->index;
    screen->StartGame(GAME_KIND_KELVO, false, nullptr);
    auto* mode = dynamic_cast<GameModeKelvo*>(GetCurrentGameMode());
    ASSERT_NE(mode, nullptr);
    for (int i = 0; i < 40 && screen->LoadStep() < 1.0f; ++i)
    {
    }
    ASSERT_TRUE(screen->IsReady());
    MapEditor* registry = mode->GetMapEditor();
    ASSERT_NE(registry, nullptr);
    const ObjectDef* path = registry->FindObjectDef("path_001");
    ASSERT_NE(path, nullptr);

    BoatDef* boat = RCast<BoatDef>(registry->FindObjectDef("boat_001"));
    GroundVehicleDef* car = RCast<GroundVehicleDef>(registry->FindObjectDef("gndvehicle_001"));
    PathMoveObjectDef* mover = RCast<PathMoveObjectDef>(registry->FindObjectDef("freemoveobj_001"));
    ASSERT_TRUE(boat && car && mover);
    const MapPathDef* sea = RCast<MapPathDef>(registry->FindObjectDef("path_sea_001"));
    ASSERT_NE(sea, nullptr);
    EXPECT_TRUE(sea->loop);
    EXPECT_EQ(boat->path, sea);
    EXPECT_EQ(static_cast<const ObjectDef*>(mover->path), path);
    EXPECT_EQ(car->carId, 0);
    auto* boatObject = dynamic_cast<BoatObject*>(boat->GetObject());
    auto* carObject = dynamic_cast<GroundVehicleObject*>(car->GetObject());
    auto* moverObject = dynamic_cast<PathMoveObject*>(mover->GetObject());
    ASSERT_TRUE(boatObject && carObject && moverObject);
    EXPECT_EQ(boatObject->GetBoatDef(), boat);
    EXPECT_EQ(carObject->GetVehicleDef(), car);
    EXPECT_EQ(moverObject->GetMoverDef(), mover);
    EXPECT_TRUE(g_reports.empty()) << g_reports.front();
    screen->EndMatch();
}

TEST_F(GameScreenMatch, SampleMatchIsAPlainKelvoMatchThatRunsAndUnloadsTwice)
{
    MapInfoCfg* mission = MissionList::GetInstance().FindByEdt("sample_match");
    ASSERT_NE(mission, nullptr);
    GameScreen* screen = GameScreen::GetInstance();
    screen->mapIndex = mission->index;
    SoundManagerCalls sound;
    SetSoundServices(&sound);
    struct Restore
    {
        ~Restore() { SetSoundServices(nullptr); }
    } restore;
    screen->StartGame(GAME_KIND_KELVO, false, nullptr);
    auto* mode = dynamic_cast<GameModeKelvo*>(GetCurrentGameMode());
    ASSERT_NE(mode, nullptr);
    for (int i = 0; i < 40 && screen->LoadStep() < 1.0f; ++i)
    {
    }
    ASSERT_TRUE(screen->IsReady());
    EXPECT_EQ(sound.fadeStops, 1); // the match's reset stops a fading sound of the last match
    EXPECT_EQ(mode->GetMatchKind(), 0);
    EXPECT_TRUE(mode->IsResetDone());
    EXPECT_TRUE(mode->HasMapAmbience()); // the sample match names "sample_meadow"
    EXPECT_NE(mode->GetRespawnMap(), nullptr);
    AirStrikeGroups* groups = mode->GetAirStrikeGroups();
    ASSERT_NE(groups, nullptr);
    ASSERT_EQ(groups->Length(), 2);
    ASSERT_NE((*groups)[0]->model, nullptr) << "das.POD";
    ASSERT_NE((*groups)[1]->model, nullptr) << "helycopter_chinook_active.POD";
    EXPECT_EQ((*groups)[1]->rotorMeshes.Length(), 2);
    EXPECT_EQ((*groups)[0]->model->FindMesh("oh_body")->hidden, 1); // the low-detail meshes fly
    const int objects = mode->GetObjects().Length();
    for (int i = 0; i < 48; ++i)
        mode->Update();
    EXPECT_EQ(sound.steps, 48); // the sound manager steps with every match step
    EXPECT_EQ(mode->GetObjects().Length(), objects);
    mode->Unload();
    EXPECT_EQ(sound.fadeStops, 2);
    mode->Unload();
    EXPECT_EQ(mode->GetAirStrikeGroups(), nullptr);
    screen->EndMatch();
}

TEST_F(GameScreenMatch, KindWithoutAModeLeavesNone)
{
    GameScreen::GetInstance()->StartGame(12, false, nullptr);
    EXPECT_EQ(GetCurrentGameMode(), nullptr);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_NE(g_reports[0].find("gamemode not specified."), std::string::npos);
    // The two-team kinds are made.
    for (int kind : {4, 5, 6, 7, 10})
        EXPECT_TRUE(IsStartableMatchKind(kind)) << kind;
    EXPECT_FALSE(IsStartableMatchKind(12));
}

namespace
{
// The same with a device, so that the terrain's textures are really loaded.
class GameScreenMatchOnDevice : public GameScreenMatch
{
protected:
    void SetUp() override
    {
        GameScreenMatch::SetUp();
        if (IsSkipped())
            return;
        if (!stage.Start(64, 64))
            GTEST_SKIP() << "no OpenGL 3.3 context";
    }
    void TearDown() override
    {
        GameScreenMatch::TearDown();
        stage.Stop();
    }

    GLDeviceStage stage;
};
}

TEST_F(GameScreenMatchOnDevice, UnloadLeavesTheModelAndTextureCountsAsBefore)
{
    MapInfoCfg* mission = MissionList::GetInstance().FindByEdt("sample_match");
    ASSERT_NE(mission, nullptr);
    GameScreen* screen = GameScreen::GetInstance();
    screen->mapIndex = mission->index;
    // The first match in the process also loads what stays loaded for the process's life (shared models and
    // their textures): the counts are taken after it, and every later match gives back all it loaded.
    int models = -1;
    int textures = Texture2D::ManagedCount();
    for (int match = 0; match < 3; ++match)
    {
        screen->StartGame(GAME_KIND_KELVO, false, nullptr);
        for (int i = 0; i < 40 && screen->LoadStep() < 1.0f; ++i)
        {
        }
        ASSERT_NE(GetScene(), nullptr);
        ASSERT_NE(GetScene()->world.terrain, nullptr);
        EXPECT_NE(GetScene()->world.terrain->GetTextureSlot(0), nullptr);
        EXPECT_GT(Texture2D::ManagedCount(), textures);
        EXPECT_NE(GetScene()->world.nature, nullptr) << "the map's nature texture brings the ambient life";
        GetCurrentGameMode()->Unload();
        EXPECT_EQ(GetScene()->world.nature, nullptr);
        GetCurrentGameMode()->Unload(); // a second unload deletes nothing twice
        screen->EndMatch();
        if (match == 0)
        {
            models = Model::ManagedCount();
            textures = Texture2D::ManagedCount();
            continue;
        }
        EXPECT_EQ(Model::ManagedCount(), models) << match;
        EXPECT_EQ(Texture2D::ManagedCount(), textures) << match;
    }
}

// The missions list's starter: an index outside the list starts entry 0, and a campaign entry hands the mode
// its campaign id and slot 0 along with the entry's map.
TEST_F(GameScreenMatch, MissionsStartFromTheListWithTheEntrysMapAndCampaignValues)
{
    MissionList& missions = MissionList::GetInstance();
    ASSERT_NE(missions.Get(0), nullptr);
    const int campaignSlot = missions.FindIndex("sample_c1");
    ASSERT_GE(campaignSlot, 0);
    const struct
    {
        int index;
        int expectedSlot;
    } cases[] = {{-1, 0}, {100000, 0}, {campaignSlot, campaignSlot}};
    GameScreen* screen = GameScreen::GetInstance();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        const MapInfoCfg* entry = missions.Get(c.expectedSlot);
        screen->mapIndex = -5;
        ASSERT_TRUE(StartMissionFromList(c.index));
        EXPECT_EQ(screen->mapIndex, entry->index);
        auto* mode = dynamic_cast<GameModeKelvo*>(GetCurrentGameMode());
        ASSERT_NE(mode, nullptr);
        if (entry->scriptType == -1 || entry->scriptType == -2)
        {
            EXPECT_EQ(mode->campaignIndex, entry->campaignId);
            EXPECT_EQ(mode->missionSlot, 0);
        }
        screen->EndMatch();
    }
}
