// The team modes played to their ends on the sample skirmish, headless and seeded: fourteen tanks, seven a
// side, the player's tank driven by the computer tanks' navigator controller under its team's AI like the
// other thirteen. Each match must end by its own rule or by its clock inside a fixed number of steps, and the
// scoring manager's winner must be the team the mode's rule names. The team AIs must play their rules: the
// deathmatch fronts advance (falling back is seen in the CSV when a side breaks through), every base is sent units, each flag team runs for the enemy flag,
// every tank of the hill match is ordered to the hill. Every run writes its course (a line each five simulated
// seconds and the end: counts, the teams' fronts, the units' orders and flag roles, the bases' owners) to
// build/test_screens/team_match_<kind>.csv.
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
#include "Game/GameObjects/TeamAI_CTB.h"
#include "Game/GameObjects/TeamAI_CTF.h"
#include "Game/GameObjects/TeamAI_TDM.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/TeamAI.h"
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

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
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
    int captures[2] = {0, 0}; // enemy flags brought home by each team
    // The deathmatch AIs' last fronts and directions.
    float fronts[2] = {0.0f, 0.0f};
    bool fallingBack[2] = {false, false};
    // Per team: "kind:count" of the units' running orders, "role:count" of the flag roles.
    std::string orders[2];
    std::string roles[2];
    // Every base's holder, in the mode's order, "|" between.
    std::string owners;
};

// "key:count" pairs joined by ";".
std::string JoinCounts(const std::map<int, int>& counts)
{
    std::ostringstream out;
    for (const auto& [key, count] : counts)
        out << (out.tellp() > 0 ? ";" : "") << key << ':' << count;
    return out.str();
}

class TeamMatch : public SkirmishMatchFixture<::testing::TestWithParam<int>>
{
protected:
    void SetUp() override
    {
        // KORVANE_TEAM_MATCH_SEED=N plays the matches on another seed (figures over several courses); the
        // assertions stand for the fixed one.
        const char* seed = std::getenv("KORVANE_TEAM_MATCH_SEED");
        const uint32_t n = seed ? uint32_t(std::strtoul(seed, nullptr, 10)) : 0u;
        SetUpSkirmishData(seed ? 6565u + n : 6565u, seed ? 65u + n : 65u);
        if (IsSkipped())
            return;
        // The game has the player's inventory loaded before any match, and the match gives the player its
        // selected build (no score frame loads it on the way any more).
        KelvoInventory::Get();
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
            {
                if (FlagObject* flag = flags->GetFlagObject(team); flag && flag->GetCarrier())
                    ++tally.flagsCarried;
                tally.captures[team] = flags->GetCaptureCount(team);
            }
        std::map<int, int> orders[2];
        for (GameObject* object : mode->GetObjects())
            if (object->AsTank() && object->IsEnabledAndAlive() && object->GetTeamId() <= 1 && object->GetActor())
                if (auto* controller = dynamic_cast<NavigatorAIController*>(object->GetActor()->GetController()))
                    ++orders[object->GetTeamId()][controller->GetActionKind()];
        for (int team = 0; team < 2; ++team)
        {
            tally.orders[team] = JoinCounts(orders[team]);
            TeamAI* ai = TeamAIOf(team);
            if (auto* front = dynamic_cast<TeamAI_TDM*>(ai))
            {
                tally.fronts[team] = front->GetLastFront();
                tally.fallingBack[team] = front->IsFallingBack();
            }
            if (auto* flags = dynamic_cast<TeamAI_CTF*>(ai))
            {
                std::map<int, int> roles;
                for (const TeamAI_CTF::UnitInfo* record : flags->GetUnits())
                    ++roles[record->role];
                tally.roles[team] = JoinCounts(roles);
            }
        }
        if (auto* bases = dynamic_cast<GameModeCTB*>(mode))
            for (GameBaseObject* base : bases->GetBases())
                tally.owners += (tally.owners.empty() ? "" : "|") + std::to_string(base->GetBaseTeam());
        return tally;
    }
    TeamAI* TeamAIOf(int team) const
    {
        GameTeam* record = mode->GetTeamList() ? mode->GetTeamList()->GetTeam(team) : nullptr;
        return record ? record->GetTeamAI() : nullptr;
    }
    // `ended` is empty while the match runs; the end row says whether the rule or the clock ended it.
    void WriteRow(std::ofstream& csv, int steps, const TeamMatchTally& t, int winner, const char* ended = "") const
    {
        csv << GetParam() << ',' << steps << ',' << steps * kTeamMatchStep << ',' << int(mode->GetMatchState()) << ','
            << t.alive[0] << ',' << t.alive[1] << ',' << t.kills[0] << ',' << t.kills[1] << ',' << t.shares[0] << ','
            << t.shares[1] << ',' << t.resources[0] << ',' << t.resources[1] << ',' << t.bases[0] << ',' << t.bases[1]
            << ',' << t.flagsCarried << ',' << winner << ',' << t.fronts[0] << ',' << t.fronts[1] << ','
            << t.fallingBack[0] << ',' << t.fallingBack[1] << ',' << t.orders[0] << ',' << t.orders[1] << ','
            << t.roles[0] << ',' << t.roles[1] << ',' << t.owners << ',' << t.captures[0] << ',' << t.captures[1]
            << ',' << ended << '\n';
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
    // It joined its team before it had a controller: its team's AI takes it now.
    if (TeamAI* ai = TeamAIOf(player->GetTeamId()))
        ai->AddControlledUnit(player);

    std::filesystem::create_directories(root + "test_screens");
    std::ofstream csv(root + "test_screens/team_match_" + std::to_string(kind) + ".csv");
    csv << "kind,step,seconds,state,alive0,alive1,kills0,kills1,share0,share1,resources0,resources1,bases0,bases1,"
           "flags_carried,winner,front0,front1,falling_back0,falling_back1,orders0,orders1,roles0,roles1,"
           "base_owners,captures0,captures1,ended\n";
    int steps = 0;
    bool playerLost = false;
    bool flagCarried = false;
    bool baseChangedHands = false;
    // What the team AIs did: the fronts' advances (a front one waypoint beyond its lowest so far) and turns
    // back, the bases units were sent to, the flag teams that ran for the enemy flag, and the hill match's
    // tanks found with an order that does not name the hill.
    bool advanced[2] = {false, false};
    bool fellBack[2] = {false, false};
    float lowestFront[2] = {1e30f, 1e30f};
    std::set<GameBaseObject*> basesSent;
    std::map<GameBaseObject*, int> lastOwner;
    int ownerChanges = 0;
    bool ranForFlag[2] = {false, false};
    int offHill = 0;
    std::string offHillFirst;
    TeamMatchTally last;
    for (; steps < kTeamMatchSteps && mode->GetMatchState() != MATCH_STATE_OVER; ++steps)
    {
        last = Tally();
        playerLost = playerLost || !player->IsEnabledAndAlive();
        flagCarried = flagCarried || last.flagsCarried > 0;
        baseChangedHands = baseChangedHands || last.bases[0] + last.bases[1] > 0;
        for (int team = 0; team < 2; ++team)
        {
            TeamAI* ai = TeamAIOf(team);
            if (auto* front = dynamic_cast<TeamAI_TDM*>(ai))
            {
                lowestFront[team] = std::min(lowestFront[team], front->GetLastFront());
                advanced[team] = advanced[team] || front->GetLastFront() >= lowestFront[team] + 1.0f;
                fellBack[team] = fellBack[team] || front->IsFallingBack();
            }
            if (auto* bases = dynamic_cast<TeamAI_CTB*>(ai))
                for (const TeamAI_CTB::UnitInfo* record : bases->GetUnits())
                    basesSent.insert(bases->GetAssignedBase(record->unit));
            if (auto* flags = dynamic_cast<TeamAI_CTF*>(ai))
                for (const TeamAI_CTF::UnitInfo* record : flags->GetUnits())
                    ranForFlag[team] = ranForFlag[team] || record->role == TeamAI_CTF::ROLE_TAKE_FLAG;
        }
        if (auto* bases = dynamic_cast<GameModeCTB*>(mode))
            for (GameBaseObject* base : bases->GetBases())
            {
                auto it = lastOwner.find(base);
                if (it != lastOwner.end() && it->second != base->GetBaseTeam())
                    ++ownerChanges;
                lastOwner[base] = base->GetBaseTeam();
            }
        if (kind == CUSTOM_KIND_KOH && steps % kTeamMatchRowSteps == 0)
            if (GameBaseObject* hill = static_cast<GameModeKOH*>(mode)->GetHill())
                for (GameObject* object : mode->GetObjects())
                {
                    auto* controller = object->AsTank() && object->IsEnabledAndAlive() && object->GetActor()
                                           ? dynamic_cast<NavigatorAIController*>(object->GetActor()->GetController())
                                           : nullptr;
                    if (!controller)
                        continue;
                    const Vector3 toMove = controller->GetMoveDestination() - hill->GetPosition();
                    const Vector3 toRoam = controller->GetRoamCentre() - hill->GetPosition();
                    const bool named =
                        (controller->GetActionKind() == AI_MOVE_AGGR &&
                         toMove.LengthSquaredXZ() <= hill->GetRadius() * hill->GetRadius() + 1e-2f) ||
                        (controller->GetActionKind() == AI_ROAMING && toRoam.LengthSquaredXZ() < 1e-2f);
                    if (!named && offHill++ == 0)
                        offHillFirst = "step " + std::to_string(steps) + ": " +
                                       NavigatorAIController::GetActionName(controller->GetActionKind());
                }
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
    const float clock = mode->GetSetupSettings().currentTime;
    const bool byClock = clock > float(kTeamMatchTimeLimit);
    WriteRow(csv, steps, end, winner, byClock ? "clock" : "rule");
    RecordProperty("ended_by", byClock ? "clock" : "rule");
    RecordProperty("simulated_seconds", std::to_string(steps * kTeamMatchStep));
    RecordProperty("winner", std::to_string(winner));
    RecordProperty("captures", std::to_string(end.captures[0]) + ":" + std::to_string(end.captures[1]));
    RecordProperty("fronts_fell_back", std::to_string(int(fellBack[0])) + std::to_string(int(fellBack[1])));

    const int killLeader = end.kills[0] > end.kills[1] ? 0 : end.kills[1] > end.kills[0] ? 1 : -1;
    // A hill may be taken before anybody is killed; every other match sees its teams fight.
    if (kind != CUSTOM_KIND_KOH)
    {
        EXPECT_GT(end.kills[0] + end.kills[1], 0) << "the teams fight";
    }
    switch (kind)
    {
    case CUSTOM_KIND_KOH:
    {
        GameBaseObject* hill = static_cast<GameModeKOH*>(mode)->GetHill();
        ASSERT_NE(hill, nullptr);
        EXPECT_EQ(offHill, 0) << "every tank is ordered to the hill; first not: " << offHillFirst;
        EXPECT_FALSE(byClock) << "a team takes the hill";
        EXPECT_NE(hill->GetBaseTeam(), BASE_NEUTRAL_TEAM);
        EXPECT_EQ(winner, hill->GetBaseTeam()) << "the team on the hill wins";
        break;
    }
    case CUSTOM_KIND_CTB:
    {
        const float lead = end.resources[0] - end.resources[1];
        EXPECT_TRUE(baseChangedHands);
        EXPECT_GE(ownerChanges, 1) << "a base changes hands";
        for (GameBaseObject* base : static_cast<GameModeCTB*>(mode)->GetBases())
            EXPECT_EQ(basesSent.count(base), 1u) << "every base is sent units";
        EXPECT_TRUE(byClock || std::fabs(lead) > GameModeCTB::kLeadLimit) << "lead " << lead;
        EXPECT_EQ(winner, int(lead) > 0 ? 0 : int(lead) < 0 ? 1 : killLeader) << "resources, then kills, decide";
        break;
    }
    case CUSTOM_KIND_CTF:
        EXPECT_TRUE(flagCarried) << "a tank takes the enemy flag";
        EXPECT_TRUE(ranForFlag[0] && ranForFlag[1]) << "each team sends units for the enemy flag";
        EXPECT_TRUE(byClock);
        EXPECT_EQ(winner, killLeader) << "the kills decide";
        break;
    case CUSTOM_KIND_TEAM_LMS:
        // Even sides meet in the middle and hold there, neither front reaching the enemy end: the turn back
        // is played where one side has the field to itself (team_targets_test).
        EXPECT_TRUE(advanced[0] && advanced[1]) << "both fronts advance";
        EXPECT_TRUE(end.alive[0] == 0 || end.alive[1] == 0 || playerLost) << "a side is gone or the player's tank";
        EXPECT_FALSE(byClock);
        EXPECT_EQ(winner, killLeader);
        break;
    default:
        EXPECT_TRUE(advanced[0] && advanced[1]) << "both fronts advance";
        EXPECT_TRUE(byClock);
        EXPECT_EQ(winner, killLeader) << "the kills decide";
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, TeamMatch,
                         ::testing::Values(CUSTOM_KIND_TDM, CUSTOM_KIND_KOH, CUSTOM_KIND_CTB, CUSTOM_KIND_CTF,
                                           CUSTOM_KIND_TEAM_LMS),
                         [](const ::testing::TestParamInfo<int>& info) { return "Kind" + std::to_string(info.param); });
