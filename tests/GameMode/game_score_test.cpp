// Scores count the nine events per participant and team, tell the listener, and travel as fixed records.
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Global because the assert callback is a plain function without a context pointer. It is cleared
// before each test, and before each case where reports are counted per case.
std::vector<std::string> g_reports;
int RecordReport(const char* text, const char*)
{
    g_reports.push_back(text);
    return ASSERT_ANSWER_CONTINUE;
}

// Writes down every call in order. The pointers in removed are only good for comparing: the call
// comes while the score is being deleted.
struct RecordingScoreListener : IScoreListener
{
    void OnScoreChanged(GameScore*, int event) override { log.push_back("changed " + std::to_string(event)); }
    void OnScoreAdded(GameScore*) override { log.push_back("added"); }
    void OnScoreRemoved(GameScore* score) override
    {
        log.push_back("removed");
        removed.push_back(score);
    }
    std::vector<std::string> log;
    std::vector<GameScore*> removed;
};

// Teams must exist before InitTeamScores can give them scores. The listener is attached last, so
// adding the team scores leaves nothing in its log, and it is detached first in TearDown because
// it is a member of the fixture.
class GameScoring : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetAssertAnswerOverride(&RecordReport);
        g_reports.clear();
        mode = new GameMode();
        SetCurrentGameMode(mode);
        mode->CreateTeams();
        mode->InitTeamScores();
        manager = mode->GetScoringManager();
        manager->SetListener(&listener);
    }
    void TearDown() override
    {
        manager->SetListener(nullptr);
        SetCurrentGameMode(nullptr);
        SetAssertAnswerOverride(nullptr);
    }
    GameMode* mode = nullptr;
    GameScoringManager* manager = nullptr;
    RecordingScoreListener listener;
};
} // namespace

TEST_F(GameScoring, EventsReachTheParticipantTheTeamAndTheListener)
{
    struct Case
    {
        const char* name;
        bool enabled;
        bool withObject;
        int event;           // the event an AddCount / AddValue goes to
        bool value;          // AddValue (2, 1.5) twice instead of AddCount (event, 1) once
        float participant;   // the participant's tally afterwards
        float team;          // team 3's tally afterwards
        int changes;         // score-changed calls
        int reports;
    };
    // One AddCount that reaches two tallies with the wrong kind gives two reports but a single
    // change call. A value row calls AddValue twice, so 2 x 1.5 makes 3.0, with two changes, or
    // two reports when the event is out of range.
    const Case cases[] = {
        {"disabled scoring changes nothing", false, true, 4, false, 0, 0, 0, 0},
        {"a kind mismatch is reported and still counts", true, true, 2, false, 1, 1, 1, 2},
        {"without an object only the participant counts", true, false, 2, true, 3.0f, 0, 2, 0},
        {"values add for the participant and its team", true, true, 2, true, 3.0f, 3.0f, 2, 0},
        {"an event outside 0..8 touches nothing", true, true, 9, false, 0, 0, 0, 1},
        {"a negative event touches nothing", true, true, -1, true, 0, 0, 0, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        g_reports.clear();
        listener.log.clear();
        GameObject object;
        // The team's tally is found through the actor's object, so the team has to be on the
        // object. In the row without an object the team stays at 0.
        object.SetTeam(3);
        GameActor actor;
        if (c.withObject)
            actor.SetObject(&object);
        GameScore* score = manager->AddScore(&actor);
        EXPECT_EQ(actor.GetScore(), score);
        GameTeamScore* team = mode->GetTeamList()->GetTeam(3)->GetScore();
        ASSERT_NE(team, nullptr);
        // The participant's score is new in each case, but the team's belongs to the mode and
        // lives on. Event 2, the one the rows add to, is therefore set back by hand.
        team->SetValue(2, 0.0f);
        team->SetCount(2, 0);
        manager->SetEnabled(c.enabled);
        // Cleared a second time because AddScore has just logged its own call, which must not
        // count as a change.
        listener.log.clear();
        if (c.value)
        {
            score->AddValue(c.event, 1.5f);
            score->AddValue(c.event, 1.5f);
            // Reads event 2 instead of c.event, since the value row with event -1 has no tally of
            // its own. What it checks is that nothing strayed into event 2.
            EXPECT_FLOAT_EQ(score->GetValue(2), c.participant);
            EXPECT_FLOAT_EQ(team->GetValue(2), c.team);
        }
        else
        {
            score->AddCount(c.event, 1);
            // For event 9 both reads give 0, and the single report expected for that row covers
            // AddCount and these reads together.
            EXPECT_EQ(score->GetCount(c.event), int(c.participant));
            EXPECT_EQ(team->GetCount(c.event), int(c.team));
        }
        EXPECT_EQ(int(listener.log.size()), c.changes);
        EXPECT_EQ(int(g_reports.size()), c.reports);
        manager->SetEnabled(true);
        // Deleting a score takes it off the manager's list, so the next case starts with an empty
        // one. The team scores are not in this list.
        delete score;
        EXPECT_EQ(manager->GetScoreList().Length(), 0);
    }
}

TEST_F(GameScoring, RemovingKeepsTheOrderAndAManagerGoneFirstIsNotCalled)
{
    GameScore* scores[4];
    for (GameScore*& s : scores)
        s = manager->AddScore(nullptr);
    // Removes from the middle on purpose: the rest must close up as 0, 2, 3. Filling the gap with
    // the last entry would give 0, 3, 2.
    delete scores[1];
    ASSERT_EQ(manager->GetScoreList().Length(), 3);
    EXPECT_EQ(manager->GetScoreList()[0], scores[0]);
    EXPECT_EQ(manager->GetScoreList()[1], scores[2]);
    EXPECT_EQ(manager->GetScoreList()[2], scores[3]);
    EXPECT_EQ(listener.removed, std::vector<GameScore*>{scores[1]});
    manager->Clear();

    // A manager of its own, so it can be deleted while its scores still exist. Its destructor does
    // not free them; it clears their pointer to it, and the test deletes them afterwards.
    auto* own = new GameScoringManager();
    own->ResetRules();
    GameScore* orphan = own->AddScore(nullptr);
    GameTeamScore* team = own->AddTeamScore(nullptr);
    delete own;
    EXPECT_EQ(orphan->GetManager(), nullptr);
    orphan->AddValue(2, 1.0f); // no manager: counted, no call into the freed one
    EXPECT_FLOAT_EQ(orphan->GetValue(2), 1.0f);
    team->AddValue(2, 1.0f, nullptr);
    delete orphan;
    delete team;
}

TEST_F(GameScoring, RecordsRoundTripByteForByteAndShortOnesChangeNothing)
{
    GameScoringManager rules;
    for (int e = 0; e < SCORING_EVENT_COUNT; ++e)
        rules.SetRule(e, SCORING_KIND_NONE);
    GameScore score;
    GameTeamScore team;
    for (int e = 0; e < SCORING_EVENT_COUNT; ++e)
    {
        // Each event and field gets its own number so that swapped fields show. Event 4, for
        // example, has count 14, value 0 and count-for -4 here, and count 400 and value 4.5 for
        // the team. The quarters and halves are exact in a float.
        score.AddCount(e, 10 + e);
        score.AddValue(e, 0.25f * float(e) - 1.0f);
        score.AddCountFor(e, nullptr, -e);
        team.SetCount(e, 100 * e);
        team.SetValue(e, float(e) + 0.5f);
        team.AddCountFor(e, nullptr, e, nullptr);
    }
    team.SetTeamValue(4, 7);

    // Starting at 8 bytes forces both buffers to grow while the records are written.
    DataBufferExpandable a(8), b(8);
    score.Write(a);
    team.Write(b);
    // Nine events of 12 bytes (two whole numbers and a float, 4 bytes each) make 108. The team
    // record adds one byte per event for the team value: 9 x 13 = 117.
    ASSERT_EQ(a.GetPos(), 108);
    ASSERT_EQ(b.GetPos(), 117);
    // The team record's second byte group: count of event 0 (0), then its team value (126).
    EXPECT_EQ(b.GetData()[4], 126);

    GameScore scoreBack;
    GameTeamScore teamBack;
    DataBuffer ra(static_cast<const void*>(a.GetData()), a.GetPos());
    DataBuffer rb(static_cast<const void*>(b.GetData()), b.GetPos());
    ASSERT_TRUE(scoreBack.Read(ra));
    ASSERT_TRUE(teamBack.Read(rb));
    DataBufferExpandable a2(8), b2(8);
    scoreBack.Write(a2);
    teamBack.Write(b2);
    // Writing the records just read and comparing the bytes covers every field at once, without a
    // getter check for each.
    EXPECT_EQ(std::memcmp(a.GetData(), a2.GetData(), 108), 0);
    EXPECT_EQ(std::memcmp(b.GetData(), b2.GetData(), 117), 0);
    EXPECT_EQ(teamBack.GetTeamValue(4), 7);

    // A record cut by one byte fails and leaves the target as it was.
    GameScore untouched;
    untouched.AddCount(0, 5);
    // The first 107 bytes are intact and hold a count of 10 for event 0. That the target still has
    // 5 afterwards shows Read stores nothing until the whole record is known to be there.
    DataBuffer shortA(static_cast<const void*>(a.GetData()), 107);
    EXPECT_FALSE(untouched.Read(shortA));
    EXPECT_EQ(untouched.GetCount(0), 5);
    GameTeamScore untouchedTeam;
    DataBuffer shortB(static_cast<const void*>(b.GetData()), 116);
    EXPECT_FALSE(untouchedTeam.Read(shortB));
    EXPECT_EQ(untouchedTeam.GetTeamValue(4), SCORING_TEAM_VALUE_NONE);
}

TEST_F(GameScoring, RulesSetTheStartingValuesThatResetsRestore)
{
    // The rule comes first, because a starting value is accepted only for an event whose kind is a
    // value. Event 6 has no such rule and draws the report counted below.
    manager->SetRule(5, SCORING_KIND_VALUE);
    // The first number is the participant's start and the second the team's, as the checks for 2
    // and 4 below show.
    manager->SetValueStart(2.0f, 4.0f, 5);
    manager->SetValueStart(1.0f, 1.0f, 6); // kind 0: reported, unchanged
    EXPECT_EQ(g_reports.size(), 1u);
    // A score takes its starting values when it is added, so the rules have to be in place by
    // then.
    GameScore* score = manager->AddScore(nullptr);
    EXPECT_FLOAT_EQ(score->GetValue(5), 2.0f);
    score->AddValue(5, 1.0f);
    // The value has gone from 2 to 3, and the reset returns it to the rule's start of 2, not to 0.
    score->ResetValue(5);
    EXPECT_FLOAT_EQ(score->GetValue(5), 2.0f);
    GameTeamScore* team = manager->AddTeamScore(nullptr);
    EXPECT_FLOAT_EQ(team->GetValue(5), 4.0f);
    delete team;
    // A team value that nothing has set reads as the "none" constant, so it can be told apart from
    // a real 0.
    EXPECT_EQ(mode->GetTeamList()->GetTeam(126)->GetScore()->GetTeamValue(0), SCORING_TEAM_VALUE_NONE);
    manager->Clear();
}

// The engine's own rules: only kills and deaths (count for another object) and event 2 (a value); every other
// event keeps whatever rule it had, 0 on a new manager, so the game layer's manager decides them.
TEST(GameScoringRules, TheEngineRulesCoverEventsZeroToTwoAndLeaveTheRest)
{
    SetAssertAnswerOverride(&RecordReport);
    g_reports.clear();
    // Made directly, without a game mode, so nothing else has had a chance to set rules on it.
    GameScoringManager manager;
    EXPECT_TRUE(manager.IsEnabled());
    EXPECT_TRUE(manager.GetSecondFlag());
    for (int e = 0; e < SCORING_EVENT_COUNT; ++e)
    {
        EXPECT_EQ(manager.GetRule(e), SCORING_KIND_NONE) << "event " << e;
        EXPECT_EQ(manager.teamValueStart[e], SCORING_TEAM_VALUE_NONE) << "event " << e;
    }
    // Starting values and a rule set before the reset show what it touches.
    for (int e = 0; e < SCORING_EVENT_COUNT; ++e)
    {
        // Any number other than 0 would do: a 0 found after ResetRules can then only have come
        // from it, and a 7 means the entry was left alone.
        manager.countForStart[e] = manager.teamCountForStart[e] = 7;
        manager.valueStart[e] = manager.teamValueFloatStart[e] = 7.0f;
    }
    manager.SetRule(6, SCORING_KIND_COUNT);
    manager.ResetRules();
    // Each row is one event. The reset clears only the starts that fit the kind it sets: the
    // count-for starts for events 0 and 1, the value starts for event 2. Event 6 keeps the count
    // rule given just above.
    const struct
    {
        int kind;
        bool zeroCountFor;
        bool zeroValue;
    } expected[SCORING_EVENT_COUNT] = {
        {SCORING_KIND_COUNT_FOR, true, false}, {SCORING_KIND_COUNT_FOR, true, false}, {SCORING_KIND_VALUE, false, true},
        {SCORING_KIND_NONE, false, false},     {SCORING_KIND_NONE, false, false},     {SCORING_KIND_NONE, false, false},
        {SCORING_KIND_COUNT, false, false},    {SCORING_KIND_NONE, false, false},     {SCORING_KIND_NONE, false, false},
    };
    for (int e = 0; e < SCORING_EVENT_COUNT; ++e)
    {
        SCOPED_TRACE("event " + std::to_string(e));
        EXPECT_EQ(manager.GetRule(e), expected[e].kind);
        EXPECT_EQ(manager.countForStart[e], expected[e].zeroCountFor ? 0 : 7);
        EXPECT_EQ(manager.teamCountForStart[e], expected[e].zeroCountFor ? 0 : 7);
        EXPECT_FLOAT_EQ(manager.valueStart[e], expected[e].zeroValue ? 0.0f : 7.0f);
        EXPECT_FLOAT_EQ(manager.teamValueFloatStart[e], expected[e].zeroValue ? 0.0f : 7.0f);
    }
    EXPECT_TRUE(g_reports.empty());
    SetAssertAnswerOverride(nullptr);
}
