// The campaign mission without a map: the loss rule, medals and the end bonus, unlocks, checkpoints, the
// tutorial mission's damage scores, what stays of destroyed objects and the cinematic skip.
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeCampaign.h"
#include "Game/GameModes/KelvoCustomScoring.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/Script.h"
#include "SDK/GameMap/Script/ScriptAction.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Menus/OverlayFrames.h"
#include "Menus/MatchMenuFrames.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/StrMgr.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{
// A tank that stays where it is: the test only cares what the rules do with it.
class CampaignTankStub : public TankObject
{
public:
    void Update() override {}
};

// Runs the campaign rules on a bare mode, with no map loaded. Settings are global to the process,
// so they are reset on both ends of a test. Tests with several cases call TearDown and SetUp
// themselves before each case; gtest's own SetUp and TearDown pair up with the first and last of
// those calls.
class CampaignTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GetSettings().unlocks.Reset(true);
        mission.SetDefaults();
        // The index of this mission's entries in the unlocks arrays, which is why the tests read
        // slot 3. It is set after SetDefaults so that the defaults cannot replace it.
        mission.campaignId = 3;
        mode = new GameModeCampaign();
        SetCurrentGameMode(mode);
        mode->SetMission(&mission);
        mode->CreateTeams();
        mode->CreateScoring();
        mode->InitTeamScores();
        // The match has to be running first, so that a later change to MATCH_STATE_OVER is a real
        // end of the mission.
        mode->SetMatchState(MATCH_STATE_RUNNING);
        FrameTime = 1.0f / 24.0f;
    }
    void TearDown() override
    {
        // Goes through `mode`, so it must come before the current mode is cleared.
        mode->GetScoringManager()->Clear();
        SetCurrentGameMode(nullptr);
        ClearOverlayFrames();
        GetSettings().unlocks.Reset(true);
    }
    // The player's tank with its actor and score.
    GameObject* AddPlayer()
    {
        auto* object = new GameObject(&tankDef);
        mode->AddObject(object);
        auto* actor = new GameActor();
        mode->AddActor(actor);
        mode->AttachActor(actor, object);
        // Marks this actor as the player's, which is what separates losing this tank from losing
        // any other object.
        mode->SetPlayerActor(actor);
        // PlayerEndBonus reads the score added here.
        mode->GetScoringManager()->AddScore(actor);
        return object;
    }
    // Needs AddPlayer to have run. The cast is unchecked and relies on the campaign's custom score
    // being a KelvoScore.
    int PlayerEndBonus()
    {
        GameScore* score = mode->GetPlayerActor()->GetScore();
        return static_cast<KelvoScore*>(score->AsCustomScore())->summary.endBonus;
    }
    // The settings file in the user folder, read back into a fresh record.
    Unlocks SavedUnlocks()
    {
        // A separate record, so the result shows what reached the file and not what the global
        // settings hold in memory.
        Settings saved;
        saved.Load();
        return saved.unlocks;
    }

    ScopedDataFolders folders;
    MapInfoCfg mission;
    TankDef tankDef;
    GameModeCampaign* mode = nullptr;
};
} // namespace

TEST_F(CampaignTest, LosingThePlayersTankEndsTheMissionAtOnceAsLost)
{
    // The tank can be lost in two ways, disabled or taken out of the match. Neither case runs an
    // update before the checks, so the rule has to act inside the call itself.
    for (const bool removed : {false, true})
    {
        TearDown();
        SetUp();
        GameObject* player = AddPlayer();
        if (removed)
        {
            mode->RemoveObject(player);
            // Once removed, the object is deleted by the test.
            delete player;
        }
        else
            mode->DisableObject(player);
        EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_OVER) << removed;
        ASSERT_NE(mode->GetResultInfo(), nullptr);
        EXPECT_EQ(mode->GetResultInfo()->kind, KELVO_RESULT_LOST);
        EXPECT_EQ(mode->GetResultInfo()->valueA, -1);
        EXPECT_FALSE(CampaignEndMenuFrame::GetInstance()->won);
        EXPECT_EQ(std::u16string(CampaignEndMenuFrame::GetInstance()->resultLabel->GetText()), u"Defeat")
            << "no closing message, no number";
        EXPECT_EQ(GetSettings().unlocks.missionUnlocks[3], 0) << "a loss stores nothing";
    }
}

TEST_F(CampaignTest, AWinRaisesTheStoredMedalAndPaysTheDifference)
{
    const struct
    {
        // The stored value is the medal plus one: 0 is locked, 1 is open without a medal, 4 is
        // medal 3. A medal of -1 asks the mode to work it out.
        int stored, medal, bonus, storedAfter;
    } cases[] = {
        {2, 3, 400, 4}, // medal 1 before: 500 - 100
        {4, 2, 20, 4},  // no better: a tenth of 200, nothing stored
        {1, -1, 100, 2}, // medal computed from the result: no record counters give 1
    };
    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        GetSettings().unlocks.missionUnlocks[3] = c.stored;
        // Set beforehand so that the win has a checkpoint to clear.
        GetSettings().unlocks.missionCheckPoint[3] = 1;
        AddPlayer();
        // The result is given before the state changes, because ending the match is what pays the
        // bonus and stores the medal. The 7 is the text index of the closing message.
        mode->SetResult(KELVO_RESULT_WON, c.medal, 7);
        mode->SetMatchState(MATCH_STATE_OVER);
        EXPECT_EQ(PlayerEndBonus(), c.bonus) << c.stored << " " << c.medal;
        EXPECT_EQ(GetSettings().unlocks.missionUnlocks[3], c.storedAfter);
        EXPECT_EQ(GetSettings().unlocks.missionCheckPoint[3], 0);
        const Unlocks saved = SavedUnlocks();
        EXPECT_EQ(saved.missionUnlocks[3], c.storedAfter);
        EXPECT_EQ(saved.missionCheckPoint[3], 0);
        EXPECT_TRUE(CampaignEndMenuFrame::GetInstance()->won);
        EXPECT_EQ(CampaignEndMenuFrame::GetInstance()->value, 7);
        EXPECT_EQ(std::u16string(CampaignEndMenuFrame::GetInstance()->resultLabel->GetText()),
                  std::u16string(u"Victory  ") + StrMgr::GetTextByIndex(7))
            << "the closing message's text";
    }
}

TEST_F(CampaignTest, AWinUnlocksTheNextMissionOnlyWhenItWasLocked)
{
    // 0 is a locked mission, which becomes 1. 3 is one already won with medal 2, and must not fall
    // back to 1.
    for (const int next : {0, 3})
    {
        TearDown();
        SetUp();
        // The next mission is the one with the following campaign id, 3 + 1.
        GetSettings().unlocks.missionUnlocks[4] = next;
        AddPlayer();
        mode->SetResult(KELVO_RESULT_WON, 2, 0);
        mode->SetMatchState(MATCH_STATE_OVER);
        EXPECT_EQ(GetSettings().unlocks.missionUnlocks[4], next == 0 ? 1 : next);
    }
}

TEST_F(CampaignTest, AMissionOutsideTheStoredIdsKeepsNothing)
{
    // Changed after SetUp handed the record to the mode, so the test relies on the mode reading
    // the id through its pointer.
    mission.campaignId = 128;
    AddPlayer();
    mode->SetCheckpoint(2);
    EXPECT_EQ(mode->GetCheckpoint(), 0);
    mode->SetResult(KELVO_RESULT_WON, 3, 0);
    mode->SetMatchState(MATCH_STATE_OVER);
    for (int i = 0; i < UNLOCK_MISSION_COUNT; ++i)
    {
        EXPECT_EQ(GetSettings().unlocks.missionCheckPoint[i], 0) << i;
        // A fresh record has only slot 0 open, so this is the untouched state: the win wrote to no
        // slot.
        EXPECT_EQ(GetSettings().unlocks.missionUnlocks[i], i == 0 ? 1 : 0) << i;
    }
}

TEST_F(CampaignTest, TheCheckpointIsStoredAndSavedAtOnce)
{
    EXPECT_EQ(mode->GetCheckpoint(), 0);
    mode->SetCheckpoint(1);
    EXPECT_EQ(mode->GetCheckpoint(), 1);
    EXPECT_TRUE(mode->HasCheckpoint());
    // Nothing in the test saves the settings, so the file can only hold the 1 if SetCheckpoint
    // wrote it.
    EXPECT_EQ(SavedUnlocks().missionCheckPoint[3], 1);
}

TEST_F(CampaignTest, OnlyATutorialMissionScalesDamageScores)
{
    const struct
    {
        const char* edt;
        bool tutorial;
    } cases[] = {{"tutorial", true}, {"sample_campaign", false}, {nullptr, false}};
    for (const auto& c : cases)
    {
        TearDown();
        SetUp();
        // Empties the record before the name is set, so the last case runs with no map name at
        // all.
        mission.Clear();
        if (c.edt)
        {
            // A heap copy with room for the terminator, handed over to the record; the test does
            // not free it.
            mission.edt = new char[std::strlen(c.edt) + 1];
            std::strcpy(mission.edt, c.edt);
        }
        // The name has to be in place by now, since the match setup decides from it whether damage
        // scores are reduced.
        mode->SetupMatch();
        EXPECT_EQ(mode->ReducesDamageScore(), c.tutorial) << (c.edt ? c.edt : "none");
    }
}

TEST_F(CampaignTest, ADestroyedTankStaysAsAWreckAndOtherObjectsGo)
{
    // With a player present, the running state checked at the end shows that the wreck of another
    // tank does not count as a loss.
    AddPlayer();
    auto* tank = new CampaignTankStub();
    auto* crate = new GameObject();
    mode->AddObject(tank);
    mode->AddObject(crate);
    tank->SetState(GAMEOBJECT_WRECK);
    crate->SetState(GAMEOBJECT_WRECK);
    mode->UpdateObjects();
    EXPECT_TRUE(mode->GetObjects().Contains(tank));
    EXPECT_EQ(tank->GetState(), GAMEOBJECT_WRECK);
    EXPECT_FALSE(tank->IsEnabled());
    // The crate may no longer exist, so only its address is looked up and nothing is read through
    // it.
    EXPECT_FALSE(mode->GetObjects().Contains(crate));
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_RUNNING);
}

TEST_F(CampaignTest, SkippingACinematicWaitsForItsTimer)
{
    mode->SetCamera(new GameCamera());
    // Stands in for a running cinematic, so that leaving this camera mode shows the skip took
    // effect.
    mode->GetCamera()->SetMode(CAMERA_MODE_PLAY_VIEW);
    TriggerDef trigger;
    mode->SetCinematicSkip(&trigger, 1.0f);
    GameAction skip(CAMPAIGN_ACTION_SKIP_CINEMATIC, GameActionState::Begin);
    mode->OnControl(skip);
    EXPECT_EQ(mode->GetCinematicTrigger(), &trigger) << "too early";
    EXPECT_FALSE(trigger.skipMark);
    // 24 steps of 1/24 s make up the one second given to SetCinematicSkip.
    for (int i = 0; i < 24; ++i)
        mode->UpdateCinematicClock(1.0f / 24.0f);
    EXPECT_TRUE(mode->IsCameraTimerDone());
    EXPECT_TRUE(mode->OnControl(skip));
    // The skip marks the trigger as skipped, not stopped, and the mode then lets go of it.
    EXPECT_TRUE(trigger.skipMark);
    EXPECT_FALSE(trigger.stopMark);
    EXPECT_EQ(mode->GetCinematicTrigger(), nullptr);
    EXPECT_NE(mode->GetCamera()->mode, CAMERA_MODE_PLAY_VIEW);
}

TEST_F(CampaignTest, TheSkipButtonCallsTheCinematicsSkipTriggerOnceItsTimeHasCome)
{
    RegisterGameScriptActions();
    LinkPool::Reset();
    MapEditor registry;
    ScriptReader reader;
    // Builds a trigger from script text and registers it. The one reader serves both scripts, so
    // it is reset before each text; a parse error fails the test with the reader's message.
    auto addTrigger = [&](const char* name, const char* text, bool enabled) {
        auto* trigger = new TriggerDef();
        trigger->SetName(name);
        registry.AddDef(trigger);
        reader.Reset();
        reader.SetText(name, text);
        EXPECT_TRUE(trigger->GetScript()->Parse(reader)) << reader.GetLastMessage();
        trigger->SetEnabled(enabled);
        return trigger;
    };
    TriggerDef* intro = addTrigger("intro", "cineCamStart(timer = 0; skipTrigger = intro_end; m_skipTimer = 1)", true);
    // Left disabled by the map: only the skip runs it.
    TriggerDef* introEnd = addTrigger("intro_end", "cineCamEnd(interpolate = false) checkpoint(checkpointID = 2)", false);
    // Links are resolved only after both triggers are registered, because the first script names
    // intro_end, which is added after it.
    registry.ResolveLinks();
    for (BaseDef* def : registry.GetTriggerDefs())
    {
        def->AsTriggerDef()->GetScript()->ResolveLinks(&registry);
        def->AsTriggerDef()->ResetScript();
    }
    mode->SetCamera(new GameCamera());
    // Any mode but the play view, so that the change made by the intro's script can be seen.
    mode->GetCamera()->SetMode(CAMERA_MODE_FREE);
    // Runs the script: cineCamStart takes the camera and hands the mode intro_end as its skip
    // trigger.
    intro->Update();
    ASSERT_EQ(mode->GetCamera()->mode, CAMERA_MODE_PLAY_VIEW);
    EXPECT_EQ(mode->GetCinematicTrigger(), introEnd);

    GameAction skip(CAMPAIGN_ACTION_SKIP_CINEMATIC, GameActionState::Begin);
    // 12 steps of 1/24 s are half of the script's one second skip timer.
    for (int i = 0; i < 12; ++i)
        mode->UpdateCinematicClock(1.0f / 24.0f);
    // The same action object serves for both presses, so its handled mark is cleared to make each
    // one count as new.
    skip.handled = false;
    mode->OnControl(skip);
    // Still disabled, so updating it must not run its script; the checkpoint staying at 0 proves
    // it.
    introEnd->Update();
    EXPECT_EQ(mode->GetCheckpoint(), 0) << "half a second in: not yet";
    EXPECT_EQ(mode->GetCamera()->mode, CAMERA_MODE_PLAY_VIEW);

    // Another half second brings the clock to the full second.
    for (int i = 0; i < 12; ++i)
        mode->UpdateCinematicClock(1.0f / 24.0f);
    skip.handled = false;
    EXPECT_TRUE(mode->OnControl(skip));
    EXPECT_NE(mode->GetCamera()->mode, CAMERA_MODE_PLAY_VIEW);
    // The skip only enables the trigger. Its script runs in the update that follows, and that is
    // what stores checkpoint 2.
    EXPECT_TRUE(introEnd->IsEnabled());
    introEnd->Update();
    EXPECT_EQ(mode->GetCheckpoint(), 2);
    EXPECT_FALSE(introEnd->IsEnabled()) << "its script ran to the end";
    EXPECT_EQ(mode->GetCinematicTrigger(), nullptr) << "the skip is spent";
    // The registered triggers go first, then the link pool and the action prototypes their scripts
    // were built on.
    registry.DeleteAll();
    LinkPool::Reset();
    ScriptAction::ResetPrototypes();
}

TEST_F(CampaignTest, RestartingClearsTheCheckpointAndTheConsoleAnswersOutsideTheCampaign)
{
    mode->SetCheckpoint(2);
    // No missions list here: the restart clears and saves, then finds no mission to start.
    MissionList::GetInstance().Clear();
    RestartMission();
    EXPECT_EQ(GetSettings().unlocks.missionCheckPoint[3], 0);
    EXPECT_EQ(SavedUnlocks().missionCheckPoint[3], 0);
    // Another kind of mode is current now, so the restart has to refuse.
    SetCurrentGameMode(new GameModeKelvo());
    EXPECT_FALSE(RestartMission());
    // TearDown works through `mode`, so it must name the current mode again after the replacement
    // above.
    mode = new GameModeCampaign();
    SetCurrentGameMode(mode);
}
