// The scripted mission host without a map: the mission by type, its parameters file, drill medals, what
// happens to killed and removed objects, and the setup it prepares.
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/Missions/GMScript.h"
#include "Game/Missions/GMS_TeamFight.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Menus/OverlayFrames.h"
#include "support/ScopedDataFolders.h"
#include "utils/LogCapture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace
{
// A mission whose answers the test chooses.
class ProbeMission : public GMSMissionOfKind<MISSION_KIND_TEAM_FIGHT>
{
public:
    // Gives one answer for whatever object is asked about, so a test decides respawning for the
    // whole mission at once.
    bool ShouldRespawn(GameObject*) override { return respawn; }
    // Keeps the pointers in the order they were reported. They are for comparing addresses only,
    // since an object may not outlive its removal.
    void OnObjectRemoved(GameObject* object) override { removed.push_back(object); }
    bool respawn = true;
    std::vector<GameObject*> removed;
};

// A tank whose own update does nothing, so that UpdateObjects can process its state without a map
// or tank data.
class ScriptedTankStub : public TankObject
{
public:
    void Update() override {}
};

// Gives each test a new current mode, cleared unlocks and its own data folder. The tests never
// delete a mode. They hand it to SetCurrentGameMode, so one that installs another must also
// repoint the mode member.
class ScriptedTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The unlocks sit in global settings that outlast a test. Without a reset on both sides, a
        // medal stored by one test would show up in the next.
        GetSettings().unlocks.Reset(true);
        mode = new GameModeScripted();
        SetCurrentGameMode(mode);
        FrameTime = 1.0f / 24.0f;
    }
    void TearDown() override
    {
        SetCurrentGameMode(nullptr);
        ClearOverlayFrames();
        GetSettings().unlocks.Reset(true);
    }
    // Writes the text to a path relative to the scoped root. The folders come first because
    // ofstream does not create them, and the temporary stream closes at the end of its statement,
    // so the file is complete before a mode reads it.
    void WriteData(const std::string& path, const std::string& text)
    {
        const std::filesystem::path full = folders.root.Path() / path;
        std::filesystem::create_directories(full.parent_path());
        std::ofstream(full, std::ios::binary) << text;
    }
    ScopedDataFolders folders;
    GameModeScripted* mode = nullptr;
};
} // namespace

TEST_F(ScriptedTest, MissionsByTypeAndNoneOutsideTheTable)
{
    // Runs one step past each end of the table, so both out-of-range sides are tried along with
    // each valid type.
    for (int type = -1; type <= MISSION_KIND_COUNT; ++type)
    {
        GMScript* mission = GMScript::Create(type);
        if (type < 0 || type >= MISSION_KIND_COUNT)
            EXPECT_EQ(mission, nullptr) << type;
        else
        {
            ASSERT_NE(mission, nullptr) << type;
            EXPECT_EQ(mission->GetMissionKind(), type);
            EXPECT_FALSE(mission->IsFinished());
            EXPECT_EQ(mission->GetResult(), MISSION_RESULT_RUNNING);
        }
        // Create hands the mission to its caller. For the two outside types this deletes null,
        // which does nothing.
        delete mission;
    }
    // Without a mission the mode's calls go nowhere.
    mode->SetMissionType(9);
    mode->OnLoadStep5();
    mode->OnLoadStep8();
    EXPECT_EQ(mode->GetMission(), nullptr);
    // These three calls have no result to check. The test passes if they return with no mission to
    // act on.
    mode->UpdateModeRules();
    mode->UpdateObjects();
    mode->RenderObjects(1);
}

TEST_F(ScriptedTest, DifficultyIsClampedAndScalesThePlayersLife)
{
    GMS_TeamFight mission;
    const struct
    {
        // The rows fit life = 5 - 4 * stored: 3.0 is stored as 1.0 and gives 1, while 0.5 gives 3.
        float set, stored, life;
    } cases[] = {{-0.5f, 0.0f, 5.0f}, {3.0f, 1.0f, 1.0f}, {0.5f, 0.5f, 3.0f}};
    for (const auto& c : cases)
    {
        mission.SetDifficulty(c.set);
        EXPECT_FLOAT_EQ(mission.difficulty, c.stored) << c.set;
        EXPECT_FLOAT_EQ(mission.GetPlayerLifeScale(), c.life) << c.set;
    }
}

TEST_F(ScriptedTest, TheParametersComeFromTheFileOrTheAlertSaysWhy)
{
    WriteData("data/configs/missions/scripted/drill/3_fight/1.cfg",
              "MapInfoCfgParams\n{\n\trandSeed 77\n\taux 2\n\tstart ( 1.0 , 2.0 , 3.0 )\n}\n");
    ASSERT_TRUE(mode->SetParamsFile("data/configs/missions/scripted/drill/3_fight/1.cfg"));
    // Set before the mission exists and above the range. The mission created next must still
    // receive it, clamped to 1.
    mode->SetDifficulty(2.0f);
    mode->CreateMission(MISSION_KIND_TEAM_FIGHT);
    ASSERT_NE(mode->GetMission(), nullptr);
    ASSERT_NE(mode->GetMission()->mapInfo, nullptr);
    EXPECT_EQ(mode->GetMission()->mapInfo->randSeed, 77);
    EXPECT_EQ(mode->GetMission()->mapInfo->aux, 2);
    EXPECT_FLOAT_EQ(mode->GetMission()->difficulty, 1.0f);

    // A second mode starts without the first one's mission and parameters, so a null mapInfo below
    // cannot be a leftover.
    auto* missing = new GameModeScripted();
    SetCurrentGameMode(missing);
    mode = missing;
    LogCapture log;
    // A well-formed name is accepted even though no such file was written. The failure shows only
    // as the alert and the null mapInfo, and the mission is still created.
    ASSERT_TRUE(mode->SetParamsFile("data/configs/missions/scripted/drill/3_fight/2.cfg"));
    mode->CreateMission(MISSION_KIND_TEAM_FIGHT);
    ASSERT_NE(mode->GetMission(), nullptr);
    EXPECT_EQ(mode->GetMission()->mapInfo, nullptr);
    EXPECT_NE(log.Text().find("Alert: \nFailed to load params file data/configs/missions/scripted/drill/3_fight/2.cfg"),
              std::string::npos)
        << log.Text();
}

TEST_F(ScriptedTest, NamesThatLeaveTheDataFolderAreRefused)
{
    // The last name goes down one folder and up two, ending above the root although it begins
    // inside data.
    for (const char* name : {"../secret.cfg", "/etc/passwd", "data/../../x.cfg"})
    {
        EXPECT_FALSE(mode->SetParamsFile(name)) << name;
        EXPECT_TRUE(mode->GetParamsFile().empty());
    }
    // The drills launcher refuses, before anything starts, a map or script that leaves the data folder and a
    // mission kind outside 0..6.
    const char* const okScript = "data/configs/missions/scripted/somalia1/3_fight/1.cfg";
    // Each call has a single bad argument, so a failure points at the check for that argument.
    EXPECT_FALSE(StartScriptedMission(0, "../drill", 0, 3, okScript, 1, 1));
    EXPECT_FALSE(StartScriptedMission(0, "somalia1", 0, 3, "../drill.cfg", 1, 1));
    EXPECT_FALSE(StartScriptedMission(0, "somalia1", 0, 7, okScript, 1, 1));
    EXPECT_FALSE(StartScriptedMission(0, "somalia1", 0, -1, okScript, 1, 1));
    EXPECT_FALSE(StartScriptedMission(0, nullptr, 0, 3, okScript, 1, 1));
}

TEST_F(ScriptedTest, AWonDrillKeepsItsHigherMedal)
{
    const struct
    {
        int set, number;
        int medals[2];
        // The rows fit a status of best medal + 1, with 0 for no medal: medals 2 then 0 leave 3,
        // and 0 then 1 leave 2.
        int stored;
    } cases[] = {
        {1, 1, {2, 0}, 3}, // the second, lower medal stores nothing
        {200, 9, {0, 1}, 2},
        {201, 0, {2, 2}, 0}, // outside the table: nothing anywhere
        {1, 10, {2, 2}, 0},
    };
    for (const auto& c : cases)
    {
        // Reset once per row, not per medal, so the second run meets the status stored by the
        // first.
        GetSettings().unlocks.Reset(true);
        for (int medal : c.medals)
        {
            auto* run = new GameModeScripted();
            SetCurrentGameMode(run);
            mode = run;
            mode->SetDrillKey(c.set, c.number);
            mode->CreateMission(MISSION_KIND_TEAM_FIGHT);
            // The win is set by hand. UpdateModeRules then has a finished mission to act on while
            // the match is still running.
            mode->GetMission()->finished = true;
            mode->GetMission()->result = MISSION_RESULT_WON;
            mode->SetResult(KELVO_RESULT_WON, medal, 0);
            mode->SetMatchState(MATCH_STATE_RUNNING);
            mode->UpdateModeRules();
            EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_OVER);
        }
        EXPECT_EQ(mode->GetStoredDrillStatus(), c.stored) << c.set << " " << c.number;
        int stored = 0;
        // Counts the used entries of the whole table, which also catches a medal written to
        // another drill's place.
        for (int value : GetSettings().unlocks.drillsStatus)
            stored += value != 0;
        EXPECT_EQ(stored, c.stored ? 1 : 0);
    }
}

TEST_F(ScriptedTest, KilledObjectsRespawnAfterTheMissionsDelayAndRemovedTanksArePooled)
{
    auto* mission = new ProbeMission();
    mode->SetMission(mission);
    mode->SetMatchState(MATCH_STATE_RUNNING);
    auto* killed = new GameObject();
    mode->AddObject(killed);
    killed->SetLife(1.0f);
    // The wreck state is set directly, without any damage, and one UpdateObjects pass must both
    // queue the object and disable it.
    killed->SetState(GAMEOBJECT_WRECK);
    mode->UpdateObjects();
    EXPECT_TRUE(mode->GetRespawnQueue().Contains(killed));
    EXPECT_FALSE(killed->IsEnabled());
    float waited = 0.0f;
    // The 3 second cap ends the loop if the object never returns, so the test fails below instead
    // of hanging.
    while (!killed->IsEnabled() && waited < 3.0f)
    {
        mode->UpdateRespawns();
        waited += FrameTime;
    }
    EXPECT_TRUE(killed->IsEnabled());
    // At 24 steps a second, the tolerance of 2.5 frames accepts 22 to 26 steps around the one
    // second delay.
    EXPECT_NEAR(waited, 1.0f, 2.5f * FrameTime);

    auto* tank = new ScriptedTankStub();
    auto* crate = new GameObject();
    mode->AddObject(tank);
    mode->AddObject(crate);
    tank->SetState(GAMEOBJECT_REMOVED);
    crate->SetState(GAMEOBJECT_REMOVED);
    mode->UpdateObjects();
    // The mission hears of both objects, in the order they were added, though only the tank goes
    // to the pool.
    EXPECT_EQ(mission->removed, (std::vector<GameObject*>{tank, crate}));
    EXPECT_TRUE(mode->GetTankPool().Contains(tank));
    EXPECT_FALSE(mode->GetObjects().Contains(crate));
    EXPECT_EQ(mode->TakePooledTank(), tank);
    // Taking the tank out of the pool leaves it to the test to delete.
    delete tank;
}

TEST_F(ScriptedTest, AScriptedMatchHasNoTimeLimit)
{
    GameSetupSettings settings;
    // Starts above zero, so the 0 expected below proves that the mode overwrote it.
    settings.timeLimit = 300;
    mode->SetDifficulty(1.7f);
    mode->PrepareSetupSettings(settings);
    EXPECT_EQ(settings.timeLimit, 0);
    EXPECT_FLOAT_EQ(settings.difficulty, 1.0f);
    EXPECT_EQ(GameModeScripted::GetResultGrade(), 1);
    // The grade is static and outlives this mode, so it is cleared for the tests that follow.
    GameModeScripted::ResetResultGrade();
}
