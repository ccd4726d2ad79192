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
#include "MissionRunFixture.h"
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

class DrillRun : public MissionRunFixture<DrillRunMode>
{
protected:
    void SetUp() override { SetUpMission("sample_drill"); }
    bool Load(const char* paramsFile)
    {
        return LoadMode(new DrillRunMode(), [paramsFile](DrillRunMode& m) {
            m.SetMissionType(MISSION_KIND_TEAM_FIGHT);
            m.SetDifficulty(1.0f);
            EXPECT_TRUE(m.SetParamsFile(paramsFile));
            m.SetDrillKey(1, 2);
        });
    }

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
