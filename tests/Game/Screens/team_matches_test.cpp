// The team modes played to their ends on the sample skirmish, headless and seeded: fourteen tanks, seven a
// side, the player's tank driven by the computer tanks' navigator controller under its team's AI like the
// other thirteen. Each match must end by its own rule or by its clock inside a fixed number of steps, and the
// scoring manager's winner must be the team the mode's rule names. Every run writes its course (a line each
// five simulated seconds and the end) to build/test_screens/team_match_<kind>.csv.
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameModes/GameModeCTF.h"
#include "Game/GameModes/GameModeCustomCTB.h"
#include "Game/GameModes/GameModeKOH.h"
#include "Game/GameModes/GameModeTeamLMS.h"
#include "Game/GameModes/KelvoCustomScoring.h"
#include "Game/GameObjects/CaptureBaseObjects.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Model/StateAnimationCfg.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"
#include "support/GameScriptActionsOnce.h"
#include "support/ScopedDataFolders.h"
#include "SkirmishMatchFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
constexpr float kTeamMatchStep = 1.0f / 24.0f;
constexpr int kTeamMatchTimeLimit = 420;  // seconds: the match clock's default
constexpr int kTeamMatchRowSteps = 24 * 5; // a CSV line each five simulated seconds
// The clock's end and a little more: every match is over by then, by its rule or the clock.
constexpr int kTeamMatchSteps = 24 * (kTeamMatchTimeLimit + 5);
constexpr int kTeamKillEvent = 0;
constexpr int kTeamHillShareEvent = 3;

struct TeamMatchTally
{
    int alive[2] = {0, 0};
    int kills[2] = {0, 0};
    float shares[2] = {0.0f, 0.0f};
    float resources[2] = {0.0f, 0.0f};
    int bases[2] = {0, 0};
    int flagsCarried = 0;
};

class TeamMatch : public SkirmishMatchFixture<::testing::TestWithParam<int>>
{
protected:
    void SetUp() override
    {
        SetUpSkirmishData(6565u, 65);
        if (IsSkipped())
            return;
        StartSkirmish(GetParam(), false);
        mode = dynamic_cast<GameModeCustom*>(GetCurrentGameMode());
        ASSERT_NE(mode, nullptr);
    }
    TeamMatchTally Tally() const
    {
        TeamMatchTally tally;
        for (GameObject* object : mode->GetObjects())
            if (object->AsTank() && object->IsEnabledAndAlive() && object->GetTeamId() <= 1)
                ++tally.alive[object->GetTeamId()];
        for (int team = 0; team < 2; ++team)
        {
            GameTeam* record = mode->GetTeamList() ? mode->GetTeamList()->GetTeam(team) : nullptr;
            if (GameTeamScore* score = record ? record->GetScore() : nullptr)
            {
                tally.kills[team] = score->GetCountFor(kTeamKillEvent);
                tally.shares[team] = score->GetValue(kTeamHillShareEvent);
                tally.resources[team] = score->GetValue(GameModeCTB::kResourceEvent);
            }
        }
        if (auto* bases = dynamic_cast<GameModeCTB*>(mode))
            for (GameBaseObject* base : bases->GetBases())
                if (base->GetBaseTeam() == 0 || base->GetBaseTeam() == 1)
                    ++tally.bases[base->GetBaseTeam()];
        if (auto* flags = dynamic_cast<GameModeCTF*>(mode))
            for (int team = 0; team < 2; ++team)
                if (FlagObject* flag = flags->GetFlagObject(team); flag && flag->GetCarrier())
                    ++tally.flagsCarried;
        return tally;
    }
    void WriteRow(std::ofstream& csv, int steps, const TeamMatchTally& t, int winner) const
    {
        csv << GetParam() << ',' << steps << ',' << steps * kTeamMatchStep << ',' << int(mode->GetMatchState()) << ','
            << t.alive[0] << ',' << t.alive[1] << ',' << t.kills[0] << ',' << t.kills[1] << ',' << t.shares[0] << ','
            << t.shares[1] << ',' << t.resources[0] << ',' << t.resources[1] << ',' << t.bases[0] << ',' << t.bases[1]
            << ',' << t.flagsCarried << ',' << winner << '\n';
    }

    GameModeCustom* mode = nullptr;
};
} // namespace

TEST_P(TeamMatch, PlaysToItsEndAndTheScoringNamesTheWinner)
{
    const int kind = GetParam();
    TeamMatchTally start = Tally();
    ASSERT_EQ(start.alive[0], 7);
    ASSERT_EQ(start.alive[1], 7);
    ASSERT_EQ(mode->GetMatchState(), MATCH_STATE_RUNNING);
    ASSERT_EQ(mode->GetSetupSettings().timeLimit, kTeamMatchTimeLimit);
    auto* player = mode->GetPlayerObject() ? mode->GetPlayerObject()->AsTank() : nullptr;
    ASSERT_NE(player, nullptr);
    // The player's tank plays as one of its team's computer tanks.
    player->SetupAI();
    ASSERT_NE(dynamic_cast<NavigatorAIController*>(player->GetActor()->GetController()), nullptr);

    std::filesystem::create_directories(root + "test_screens");
    std::ofstream csv(root + "test_screens/team_match_" + std::to_string(kind) + ".csv");
    csv << "kind,step,seconds,state,alive0,alive1,kills0,kills1,share0,share1,resources0,resources1,bases0,bases1,"
           "flags_carried,winner\n";
    int steps = 0;
    bool playerLost = false;
    bool flagCarried = false;
    bool baseChangedHands = false;
    TeamMatchTally last;
    for (; steps < kTeamMatchSteps && mode->GetMatchState() != MATCH_STATE_OVER; ++steps)
    {
        last = Tally();
        playerLost = playerLost || !player->IsEnabledAndAlive();
        flagCarried = flagCarried || last.flagsCarried > 0;
        baseChangedHands = baseChangedHands || last.bases[0] + last.bases[1] > 0;
        if (steps % kTeamMatchRowSteps == 0)
            WriteRow(csv, steps, last, -1);
        Step();
    }
    ASSERT_EQ(mode->GetMatchState(), MATCH_STATE_OVER) << "after " << steps << " steps";
    // The end frame's step hands the result to the scoring manager.
    Step();
    auto* scoring = dynamic_cast<KelvoCustomScoringManager*>(mode->GetScoringManager());
    ASSERT_NE(scoring, nullptr);
    const int winner = scoring->GetWinningTeam();
    const TeamMatchTally end = Tally();
    WriteRow(csv, steps, end, winner);
    RecordProperty("simulated_seconds", std::to_string(steps * kTeamMatchStep));
    RecordProperty("winner", std::to_string(winner));

    const float clock = mode->GetSetupSettings().currentTime;
    const bool byClock = clock > float(kTeamMatchTimeLimit);
    const int killLeader = end.kills[0] > end.kills[1] ? 0 : end.kills[1] > end.kills[0] ? 1 : -1;
    // A hill may be taken before anybody is killed; every other match sees its teams fight.
    if (kind != CUSTOM_KIND_KOH)
        EXPECT_GT(end.kills[0] + end.kills[1], 0) << "the teams fight";
    switch (kind)
    {
    case CUSTOM_KIND_KOH:
    {
        GameBaseObject* hill = static_cast<GameModeKOH*>(mode)->GetHill();
        ASSERT_NE(hill, nullptr);
        EXPECT_FALSE(byClock) << "a team takes the hill";
        EXPECT_NE(hill->GetBaseTeam(), BASE_NEUTRAL_TEAM);
        EXPECT_EQ(winner, hill->GetBaseTeam()) << "the team on the hill wins";
        break;
    }
    case CUSTOM_KIND_CTB:
    {
        const float lead = end.resources[0] - end.resources[1];
        EXPECT_TRUE(baseChangedHands);
        EXPECT_TRUE(byClock || std::fabs(lead) > GameModeCTB::kLeadLimit) << "lead " << lead;
        EXPECT_EQ(winner, int(lead) > 0 ? 0 : int(lead) < 0 ? 1 : killLeader) << "resources, then kills, decide";
        break;
    }
    case CUSTOM_KIND_CTF:
        EXPECT_TRUE(flagCarried) << "a tank takes the enemy flag";
        EXPECT_TRUE(byClock);
        EXPECT_EQ(winner, killLeader) << "the kills decide";
        break;
    case CUSTOM_KIND_TEAM_LMS:
        EXPECT_TRUE(end.alive[0] == 0 || end.alive[1] == 0 || playerLost) << "a side is gone or the player's tank";
        EXPECT_FALSE(byClock);
        EXPECT_EQ(winner, killLeader);
        break;
    default:
        EXPECT_TRUE(byClock);
        EXPECT_EQ(winner, killLeader) << "the kills decide";
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TeamMatch,
                         ::testing::Values(CUSTOM_KIND_TDM, CUSTOM_KIND_KOH, CUSTOM_KIND_CTB, CUSTOM_KIND_CTF,
                                           CUSTOM_KIND_TEAM_LMS),
                         [](const ::testing::TestParamInfo<int>& info) { return "Kind" + std::to_string(info.param); });
