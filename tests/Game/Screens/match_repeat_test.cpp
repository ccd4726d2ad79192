// Seeded headless matches repeat exactly. Each case plays the same seeded match twice in one process and
// writes its course a line a simulated second (the match state, the teams' kills, and every tank's state,
// life and position to the millimetre); the two courses must be equal. The cases: every team mode on the
// sample skirmish (fourteen tanks, the player's tank driven by its team's AI), and the sixteen-tank
// last-man-standing skirmish on the hills plateau that the skirmish benchmark plays. A second run in the same
// process finds what a repeat in a new process would (draws from the clock, state left by the last match)
// and also what depends on where objects happen to be allocated; a match after another kind's, with the
// player's inventory made, finds what a match reads of the last one's data. Both courses are kept under
// build/test_screens/repeat_*.csv.
#include "Game/GameModes/GameModeLMS.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/TeamAI.h"
#include "SDK/utils/FileSystem.h"
#include "support/HillsSkirmish.h"
#include "support/ScopedDataFolders.h"
#include "SkirmishMatchFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
constexpr int kRepeatStepsPerRow = 24; // a line each simulated second
constexpr int kRepeatTeamSeconds = 45;
constexpr int kRepeatSkirmishSeconds = 60;
constexpr int kRepeatSkirmishTanks = 16;
constexpr int kRepeatKillEvent = 0;

// One line of the course: the step, the match state, each team's kills, then every tank in the mode's order.
std::string MatchRepeatRow(GameMode& mode, int steps)
{
    std::ostringstream row;
    row << steps << ',' << int(mode.GetMatchState());
    if (GameTeamList* teams = mode.GetTeamList())
        for (int team = 0; team < 2; ++team)
        {
            GameTeam* record = teams->GetTeam(team);
            GameTeamScore* score = record ? record->GetScore() : nullptr;
            row << ',' << (score ? score->GetCountFor(kRepeatKillEvent) : -1);
        }
    char text[160];
    for (GameObject* object : mode.GetObjects())
    {
        if (!object->AsTank())
            continue;
        const Vector3 p = object->GetPosition();
        std::snprintf(text, sizeof(text), ",%d:%d:%.3f:%.3f:%.3f:%.3f", int(object->GetTeamId()), int(object->GetState()),
                      double(object->GetLife()), double(p.x), double(p.y), double(p.z));
        row << text;
    }
    row << '\n';
    return row.str();
}

// Both runs' courses as build/test_screens/repeat_<name>_<run>.csv, to compare by hand when they part.
void WriteRepeatCourses(const std::string& root, const std::string& name, const std::string& first,
                        const std::string& second)
{
    std::filesystem::create_directories(root + "test_screens");
    const std::string* courses[2] = {&first, &second};
    for (int run = 0; run < 2; ++run)
    {
        std::ofstream csv(root + "test_screens/repeat_" + name + "_" + std::to_string(run + 1) + ".csv");
        csv << "step,state,kills0,kills1,tanks (team:state:life:x:y:z)...\n" << *courses[run];
    }
}

// The first line where the two courses part, for the failure message.
std::string FirstDifference(const std::string& a, const std::string& b)
{
    std::istringstream x(a), y(b);
    std::string u, v;
    for (int line = 1;; ++line)
    {
        const bool more = bool(std::getline(x, u)), also = bool(std::getline(y, v));
        if (!more && !also)
            return "equal";
        if (u != v || more != also)
            return "line " + std::to_string(line) + ":\n  first:  " + u + "\n  second: " + v;
    }
}

class TeamMatchRepeat : public SkirmishMatchFixture<::testing::TestWithParam<int>>
{
protected:
    // One seeded match of the parameter's kind, its course returned; the match is ended after it. `drawsBefore`
    // draws from the global generator between the data's set-up and the start, as loads made only by the first
    // test of a binary (the animation configs, the player's inventory) do.
    // With `inventory` the player's inventory is made before the start, as the team-match runs and the game
    // have it; `kind` plays another kind than the parameter's.
    std::string Play(int drawsBefore = 0, bool inventory = false, int kind = -1)
    {
        SetUpSkirmishData(6565u, 65);
        if (::testing::Test::IsSkipped())
            return {};
        if (inventory)
            KelvoInventory::Get();
        for (int i = 0; i < drawsBefore; ++i)
            GlobalRandom().NextU64();
        StartSkirmish(kind >= 0 ? kind : GetParam(), false);
        GameMode* mode = GetCurrentGameMode();
        TankObject* player = mode && mode->GetPlayerObject() ? mode->GetPlayerObject()->AsTank() : nullptr;
        if (!player)
            return "no player tank";
        player->SetupAI();
        std::string course;
        for (int steps = 0; steps <= kRepeatTeamSeconds * kRepeatStepsPerRow; ++steps)
        {
            if (steps % kRepeatStepsPerRow == 0)
                course += MatchRepeatRow(*mode, steps);
            Step();
        }
        TearDown();
        return course;
    }
};

// Two matches of one session, as a player starts one after the other: the data stays loaded, and each match
// is played to its end by a short clock, the end step (result, score frame) included, before the next one.
class SessionMatchRepeat : public SkirmishMatchFixture<::testing::TestWithParam<int>>
{
protected:
    std::string PlayToTheEnd()
    {
        g_PresetMatchSeed = 6565u;
        SeedGlobalRandom(65);
        StartSkirmish(GetParam(), false);
        GameMode* mode = GetCurrentGameMode();
        TankObject* player = mode && mode->GetPlayerObject() ? mode->GetPlayerObject()->AsTank() : nullptr;
        if (!player)
            return "no player tank";
        player->SetupAI();
        if (TeamAI* ai = mode->GetTeamList()->GetTeam(player->GetTeamId())->GetTeamAI())
            ai->AddControlledUnit(player);
        std::string course;
        int steps = 0;
        for (; steps <= (kRepeatSessionClock + 5) * kRepeatStepsPerRow; ++steps)
        {
            if (steps % kRepeatStepsPerRow == 0)
                course += MatchRepeatRow(*mode, steps);
            if (mode->GetMatchState() == MATCH_STATE_OVER)
                break;
            Step();
        }
        // The end step: the result and the score frame.
        Step();
        course += MatchRepeatRow(*mode, steps);
        AutoAimer::GetInstance()->Reset();
        GameScreen::GetInstance()->EndMatch();
        ClearOverlayFrames();
        return course;
    }
    static constexpr int kRepeatSessionClock = 20; // seconds
};

TEST_P(SessionMatchRepeat, TheNextSeededMatchOfASessionWritesTheSameCourse)
{
    SetUpSkirmishData(6565u, 65);
    if (IsSkipped())
        return;
    const int clock = GetSettings().gameSetup.timeLimit;
    GetSettings().gameSetup.timeLimit = kRepeatSessionClock;
    const std::string first = PlayToTheEnd();
    const std::string second = PlayToTheEnd();
    GetSettings().gameSetup.timeLimit = clock;
    WriteRepeatCourses(root, "session_kind" + std::to_string(GetParam()), first, second);
    const std::string last = first.substr(first.rfind('\n', first.size() - 2) + 1);
    ASSERT_EQ(last.substr(last.find(',') + 1, 1), std::to_string(int(MATCH_STATE_OVER))) << "ended by the clock";
    EXPECT_EQ(first, second) << FirstDifference(first, second);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SessionMatchRepeat, ::testing::Values(CUSTOM_KIND_TDM, CUSTOM_KIND_CTB),
                         [](const ::testing::TestParamInfo<int>& info) { return "Kind" + std::to_string(info.param); });

// The skirmish benchmark's match: sixteen tanks on the hills plateau, each alone in its team.
std::string PlaySkirmishOnHills()
{
    HillsSkirmish<GameModeLMS> match(kRepeatSkirmishTanks, 5959u);
    std::string course;
    for (int steps = 0; match.ok && steps <= kRepeatSkirmishSeconds * kRepeatStepsPerRow; ++steps)
    {
        if (steps % kRepeatStepsPerRow == 0)
            course += MatchRepeatRow(*match.mode, steps);
        match.Step();
    }
    return course;
}
} // namespace

TEST_P(TeamMatchRepeat, TwoSeededRunsWriteTheSameCourse)
{
    const std::string first = Play();
    if (IsSkipped())
        return;
    const std::string second = Play();
    ASSERT_FALSE(first.empty());
    WriteRepeatCourses(root, "kind" + std::to_string(GetParam()), first, second);
    EXPECT_EQ(first, second) << FirstDifference(first, second);
}

// A seeded match plays the same whatever drew from the generator before it started: the team-target run's
// front reached the enemy end alone but not after the team-match cases, which had made the loads before it.
TEST_P(TeamMatchRepeat, WhatRanBeforeTheStartLeavesTheCourseAlone)
{
    const std::string first = Play();
    if (IsSkipped())
        return;
    const std::string second = Play(7);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second) << FirstDifference(first, second);
}

// A seeded match with the player's inventory made plays the same after another kind's match: the matches of a
// process (the team-match runs) each see the player's build as the first did. The tear-down once left the
// inventory pointing into the card data it freed, so the next match drew its computer tanks' levels from freed
// cards, and capture the base and capture the flag gave other kills and winners from one process to the next.
TEST_P(TeamMatchRepeat, AMatchAfterAnotherKindsMatchSeesThePlayersBuildAsTheFirstDid)
{
    const std::string first = Play(0, true);
    if (IsSkipped())
        return;
    const int other = GetParam() == CUSTOM_KIND_TDM ? CUSTOM_KIND_CTB : CUSTOM_KIND_TDM;
    ASSERT_FALSE(Play(0, true, other).empty());
    const std::string again = Play(0, true);
    ASSERT_FALSE(first.empty());
    WriteRepeatCourses(root, "after_other_kind" + std::to_string(GetParam()), first, again);
    EXPECT_EQ(first, again) << FirstDifference(first, again);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TeamMatchRepeat,
                         ::testing::Values(CUSTOM_KIND_TDM, CUSTOM_KIND_KOH, CUSTOM_KIND_CTB, CUSTOM_KIND_CTF,
                                           CUSTOM_KIND_TEAM_LMS),
                         [](const ::testing::TestParamInfo<int>& info) { return "Kind" + std::to_string(info.param); });

TEST(SkirmishRepeat, TwoSeededSixteenTankRunsWriteTheSameCourse)
{
    const std::string root = UseBuildDataRoot();
    if (root.empty())
        GTEST_SKIP() << "no build folder";
    const std::string first = PlaySkirmishOnHills();
    const std::string second = PlaySkirmishOnHills();
    SetDataRoot("../");
    FileSystem::Reset();
    WriteRepeatCourses(root, "skirmish16", first, second);
    // Six fields a tank, five colons between them.
    const std::string opening = first.substr(0, first.find('\n'));
    ASSERT_EQ(std::count(opening.begin(), opening.end(), ':'), 5 * kRepeatSkirmishTanks) << opening;
    EXPECT_EQ(first, second) << FirstDifference(first, second);
}

// The headless hills match is the game's free-for-all: each tank alone in its team, so each tracks every other
// tank. Spawned by a mode without a map, the tanks all stayed in team 0, teammates that never tracked one another.
TEST(SkirmishRepeat, EachTankOfTheHillsMatchIsAloneInItsTeamAndTracksTheOthers)
{
    const std::string root = UseBuildDataRoot();
    if (root.empty())
        GTEST_SKIP() << "no build folder";
    constexpr int kTanks = 4;
    std::vector<int> teams;
    {
        HillsSkirmish<GameModeLMS> match(kTanks, 5959u);
        ASSERT_TRUE(match.ok);
        match.Step();
        for (GameObject* object : match.mode->GetObjects())
            if (TankObject* tank = object->AsTank())
            {
                teams.push_back(int(tank->GetTeamId()));
                ASSERT_NE(tank->GetStealth(), nullptr);
                EXPECT_EQ(tank->GetStealth()->GetEntries().Length(), kTanks - 1) << "team " << int(tank->GetTeamId());
            }
    }
    SetDataRoot("../");
    FileSystem::Reset();
    ASSERT_EQ(teams.size(), size_t(kTanks));
    std::sort(teams.begin(), teams.end());
    EXPECT_EQ(std::unique(teams.begin(), teams.end()), teams.end()) << "two tanks share a team";
}
