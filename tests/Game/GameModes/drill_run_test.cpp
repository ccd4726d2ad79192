// The generated drill "sample_drill" played headless on its own map with a mission of the test's own: the mission
// reads its parameters from the drill's file, the player's tank starts at the mission's point, a won mission
// ends the match and stores the drill's status in the saved settings; a missing parameters file shows the
// "Alert" text in the log. Needs the build folder's data.
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/Missions/GMScript.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMap/Script/ScriptAction.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/ScopedDataFolders.h"
#include "support/TempDir.h"
#include "utils/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

namespace
{
// A team fight that starts the player at the parameters' start point and is won when the test says so.
class DrillProbeMission : public GMSMissionOfKind<MISSION_KIND_TEAM_FIGHT>
{
public:
    Vector3 GetPlayerSpawnPoint() override { return mapInfo ? mapInfo->start : Vector3(); }
    void Update() override
    {
        if (win)
        {
            finished = true;
            result = MISSION_RESULT_WON;
        }
    }
    bool win = false;
};

// The scripted mode with the probe in place of the kind's own mission (the file is read by the mode as ever).
class DrillRunMode : public GameModeScripted
{
public:
    void CreateMission(int type) override
    {
        if (GetMission())
            return;
        GameModeScripted::CreateMission(type);
        if (!GetMission())
            return;
        probe = new DrillProbeMission();
        probe->SetMapInfo(GetMission()->mapInfo);
        probe->SetDifficulty(GetDifficulty());
        SetMission(probe);
    }
    DrillProbeMission* probe = nullptr; // owned by the mode
};

class DrillRunLayer : public GameLayer
{
public:
    bool GetMapEntry(int index, GameMapEntry& out) override
    {
        MapInfoCfg* mission = MissionList::GetInstance().Get(index);
        if (!mission || !mission->edt)
            return false;
        std::snprintf(out.fileName, sizeof(out.fileName), "%s", mission->edt);
        out.index = index;
        return true;
    }
};

class DrillRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (UseBuildDataRoot().empty())
            GTEST_SKIP() << "no build folder";
        SetUserFolder(user.Folder().c_str());
        ClearObjectIds();
        ObjectLinker::Reset();
        FrameTime = 1.0f / 24.0f;
        RegisterGamePrototypes();
        ScriptAction::ResetPrototypes();
        RegisterGameScriptActions();
        WeaponMgr::GetInstance().Clear();
        WeaponMgr::GetInstance().LoadAll();
        if (ComponentMgr::GetInstance().GetCount() == 0)
            ComponentMgr::GetInstance().LoadAll();
        if (CardDataMgr::GetInstance().GetCount() == 0)
            CardDataMgr::GetInstance().LoadAll();
        MissionList::GetInstance().Clear();
        MissionList::GetInstance().LoadAll();
        slot = MissionList::GetInstance().FindIndex("sample_drill");
        ASSERT_GE(slot, 0);
        if (!GetScene())
            scene = std::make_unique<Scene>();
        SetGameLayer(&layer);
        GetSettings().unlocks.Reset(true);
    }
    void TearDown() override
    {
        if (mode)
            mode->Unload();
        SetCurrentGameMode(nullptr);
        mode = nullptr;
        SetGameLayer(nullptr);
        scene.reset();
        ClearOverlayFrames();
        WeaponMgr::GetInstance().Clear();
        ScriptAction::ResetPrototypes();
        ObjectLinker::Reset();
        ClearObjectIds();
        MissionList::GetInstance().Clear();
        GetSettings().unlocks.Reset(true);
        SetUserFolder("");
        FileSystem::Reset();
        SetDataRoot("../");
    }
    bool Load(const char* paramsFile)
    {
        mode = new DrillRunMode();
        SetCurrentGameMode(mode);
        GameMapEntry entry;
        layer.GetMapEntry(slot, entry);
        mode->SetMapConfig(entry);
        mode->SetMissionType(MISSION_KIND_TEAM_FIGHT);
        mode->SetDifficulty(1.0f);
        EXPECT_TRUE(mode->SetParamsFile(paramsFile));
        mode->SetDrillKey(1, 2);
        mode->Reset();
        float progress = 0.0f;
        for (int i = 0; i < 12 && progress < 1.0f; ++i)
            progress = mode->LoadStep();
        return progress >= 1.0f && mode->GetMapEditor();
    }
    void Step()
    {
        if (PhysicsWorld* world = mode->GetPhysicsWorld())
            world->Step(false);
        mode->Update();
    }

    TempDir user;
    DrillRunLayer layer;
    std::unique_ptr<Scene> scene;
    DrillRunMode* mode = nullptr;
    int slot = -1;
};
} // namespace

TEST_F(DrillRun, TheDrillStartsFromItsFileAndAWinIsStored)
{
    ASSERT_TRUE(Load("data/configs/missions/scripted/sample_drill/3_fight/1.cfg"));
    ASSERT_NE(mode->probe, nullptr);
    ASSERT_EQ(mode->GetMission(), mode->probe);
    ASSERT_NE(mode->probe->mapInfo, nullptr) << "the parameters file was read";
    EXPECT_EQ(mode->probe->mapInfo->randSeed, 4242);
    EXPECT_EQ(mode->probe->mapInfo->aux, 3);
    EXPECT_EQ(mode->probe->mapInfo->vectors.Length(), 3);
    GameObject* player = mode->GetPlayerObject();
    ASSERT_NE(player, nullptr);
    // Within the tank's own length of the point (its body's origin is not the definition's).
    EXPECT_NEAR(player->GetPosition().x, -40.0f, 3.0f);
    EXPECT_NEAR(player->GetPosition().z, 20.0f, 3.0f);
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_RUNNING);
    for (int i = 0; i < 24; ++i)
        Step();
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_RUNNING) << "nothing on the drill's map ends it on its own";
    EXPECT_EQ(mode->GetStoredDrillStatus(), 0);

    mode->probe->win = true;
    for (int i = 0; i < 4 && mode->GetMatchState() != MATCH_STATE_OVER; ++i)
        Step();
    ASSERT_EQ(mode->GetMatchState(), MATCH_STATE_OVER);
    EXPECT_GE(mode->GetStoredDrillStatus(), 1);
    Settings saved;
    saved.Load();
    int stored = 0;
    for (int value : saved.unlocks.drillsStatus)
        stored += value != 0;
    EXPECT_EQ(stored, 1) << "the drill's status was saved";
}

TEST_F(DrillRun, AMissingParametersFileShowsTheAlert)
{
    LogCapture log;
    ASSERT_TRUE(Load("data/configs/missions/scripted/sample_drill/3_fight/9.cfg"));
    ASSERT_NE(mode->probe, nullptr);
    EXPECT_EQ(mode->probe->mapInfo, nullptr);
    EXPECT_NE(log.Text().find("Alert"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("Failed to load params file data/configs/missions/scripted/sample_drill/3_fight/9.cfg"),
              std::string::npos);
}
