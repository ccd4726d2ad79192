// The game's scoring: who gets a score, the order and result of each match kind, the summary points and
// the kill feed line.
#include "Game/GameMap/Script/defs/AirplaneDef.h"
#include "Game/GameMap/Script/defs/BoatDef.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameModes/KelvoCustomScoring.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// A null line reads as empty, so a missing text fails the comparison instead of crashing the test.
std::u16string Text(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

// Actors driving objects of one definition kind, owned by the fixture.
class KelvoScoringTest : public ::testing::Test
{
protected:
    // Teams come before their scores, which InitTeamScores sets up for the team tests. The cast is
    // unchecked and relies on CreateScoring having made the custom manager.
    void SetUp() override
    {
        mode = new GameModeKelvo();
        SetCurrentGameMode(mode);
        mode->CreateTeams();
        mode->CreateScoring();
        mode->InitTeamScores();
        manager = static_cast<KelvoCustomScoringManager*>(mode->GetScoringManager());
    }
    // Scores and object entries point at what the fixture owns, so they are dropped first. The
    // objects themselves are freed later, with the vectors.
    void TearDown() override
    {
        mode->GetScoringManager()->Clear();
        for (auto& object : objects)
            mode->RemoveObjectEntry(object.get());
        SetCurrentGameMode(nullptr);
    }
    // Builds the actor and its object without giving them a score; a test passes the result to
    // AddScore when it wants one. The returned pointer stays valid as the vectors grow, because
    // they hold owning pointers.
    GameActor* AddActor(ObjectDef* def, int team, const char16_t* name)
    {
        objects.push_back(std::make_unique<GameObject>(def));
        GameObject* object = objects.back().get();
        object->SetName(name);
        object->SetTeam(team);
        actors.push_back(std::make_unique<GameActor>());
        actors.back()->SetObject(object);
        return actors.back().get();
    }
    GameModeKelvo* mode = nullptr;
    KelvoCustomScoringManager* manager = nullptr;
    TankDef tankDef;
    AirplaneDef planeDef;
    BoatDef boatDef;
    // The order of these members matters: they are destroyed from the last up, so actors go before
    // their objects and objects before the definitions they were made from.
    std::vector<std::unique_ptr<GameObject>> objects;
    std::vector<std::unique_ptr<GameActor>> actors;
};
} // namespace

TEST_F(KelvoScoringTest, PlanesAndBoatsScoreOnlyInTheCampaignOnTheHost)
{
    const struct
    {
        int kind;
        bool guest;
        // One flag serves planes and boats, which follow the same rule. Tanks get a score in all
        // three cases.
        bool planeScores;
    } cases[] = {{KELVO_KIND_CAMPAIGN, false, true}, {KELVO_KIND_CAMPAIGN, true, false}, {KELVO_KIND_FFA, false, false}};
    for (const auto& c : cases)
    {
        mode->SetMatchKind(c.kind);
        mode->SetNetworkClient(c.guest);
        EXPECT_EQ(manager->AddScore(AddActor(&planeDef, 0, u"p")) != nullptr, c.planeScores) << c.kind << c.guest;
        EXPECT_EQ(manager->AddScore(AddActor(&boatDef, 0, u"b")) != nullptr, c.planeScores) << c.kind << c.guest;
        EXPECT_NE(manager->AddScore(AddActor(&tankDef, 0, u"t")), nullptr);
    }
    mode->SetNetworkClient(false);
    EXPECT_EQ(manager->AddScore(nullptr), nullptr);
}

// Players 0 and 2 are level with 5 kills and 2 deaths. Player 1 has no deaths but just 3 kills and
// still loses, so kills weigh first.
TEST_F(KelvoScoringTest, EqualFreeForAllLeadersAllWinAndTie)
{
    mode->SetMatchKind(KELVO_KIND_FFA);
    const int kills[] = {5, 3, 5};
    const int deaths[] = {2, 0, 2};
    GameActor* players[3];
    for (int i = 0; i < 3; ++i)
    {
        // All three share team 126, yet two of them lead and one does not: this match kind is
        // decided by player, not by team.
        players[i] = AddActor(&tankDef, 126, u"x");
        GameScore* score = manager->AddScore(players[i]);
        ASSERT_NE(score, nullptr);
        score->AddCountFor(0, nullptr, kills[i]);
        score->AddCountFor(1, nullptr, deaths[i]);
    }
    manager->ComputeResult();
    EXPECT_EQ(manager->GetLeaders().Length(), 2);
    for (int i : {0, 2})
    {
        EXPECT_TRUE(manager->IsWinner(players[i]));
        EXPECT_TRUE(manager->IsTie(players[i]));
    }
    EXPECT_FALSE(manager->IsWinner(players[1]));
    EXPECT_FALSE(manager->IsTie(players[1]));
    // Sorted best first; equals keep their order.
    Array<GameScore*> sorted;
    // Team -1 sets no team filter here, and the last argument asks for the sorted order.
    manager->CollectScores(-1, sorted, true);
    ASSERT_EQ(sorted.Length(), 3);
    EXPECT_EQ(sorted[0]->GetOwner(), players[0]);
    EXPECT_EQ(sorted[1]->GetOwner(), players[2]);
    EXPECT_EQ(sorted[2]->GetOwner(), players[1]);
}

// A winner of -1 means a tie. On the hill 4.0 against 4.0 stays a tie although the kills are 3 to
// 1. In the base match a lead of 0.5 is too small, so 2 kills beat 1, while a lead of 1.8 wins in
// spite of fewer kills.
TEST_F(KelvoScoringTest, TeamResultsFollowTheMatchKind)
{
    const struct
    {
        const char* name;
        int kind;
        int event;
        float valueA, valueB;
        int killsA, killsB;
        int winner;
    } cases[] = {
        {"hill: equal shares tie", KELVO_KIND_KOH, 3, 4.0f, 4.0f, 3, 1, -1},
        {"hill: larger share", KELVO_KIND_KOH, 3, 2.0f, 4.5f, 3, 1, 1},
        {"base: 3.7 vs 3.2, kills decide", KELVO_KIND_CTB, 5, 3.7f, 3.2f, 1, 2, 1},
        {"base: a whole unit ahead", KELVO_KIND_CTB, 5, 5.0f, 3.2f, 1, 2, 0},
        {"deathmatch: kills", 4, 2, 0.0f, 0.0f, 4, 2, 0},
        {"deathmatch: equal kills", 4, 2, 0.0f, 0.0f, 2, 2, -1},
    };
    for (const auto& c : cases)
    {
        mode->SetMatchKind(c.kind);
        // Starts each row with fresh team scores; otherwise the kills of earlier rows would add
        // up. The score pointers are therefore fetched after this call.
        mode->InitTeamScores();
        GameTeamScore* a = mode->GetTeamList()->GetTeam(0)->GetScore();
        GameTeamScore* b = mode->GetTeamList()->GetTeam(1)->GetScore();
        a->AddValue(c.event, c.valueA, nullptr);
        b->AddValue(c.event, c.valueB, nullptr);
        a->AddCountFor(0, nullptr, c.killsA, nullptr);
        b->AddCountFor(0, nullptr, c.killsB, nullptr);
        manager->ComputeResult();
        EXPECT_EQ(manager->GetWinningTeam(), c.winner) << c.name;
        // The member has no score of its own, so both answers come from its team's result.
        GameActor* member = AddActor(&tankDef, 0, u"m");
        EXPECT_EQ(manager->IsWinner(member), c.winner == 0) << c.name;
        EXPECT_EQ(manager->IsTie(member), c.winner == -1) << c.name;
    }
}

TEST_F(KelvoScoringTest, EventPointsAndTotals)
{
    GameScore* score = manager->AddScore(AddActor(&tankDef, 0, u"t"));
    ASSERT_NE(score, nullptr);
    score->AddValue(4, 7.3f);
    score->AddValue(7, 100.0f);
    score->AddValue(8, 250.0f);
    // The same 7.3 of event 4 is worth 19 on the hill, 37 in the base match and nothing in kind 4.
    // A null score gives 0.
    EXPECT_EQ(ComputeScoreEventPoints(score, KELVO_KIND_KOH), 19);
    EXPECT_EQ(ComputeScoreEventPoints(score, KELVO_KIND_CTB), 37);
    EXPECT_EQ(ComputeScoreEventPoints(score, 4), 0);
    EXPECT_EQ(ComputeScoreEventPoints(nullptr, KELVO_KIND_KOH), 0);
    // FinalizeScores takes no kind, so the mode's own must be set first. The total is then 19 + 2
    // + 2 = 23.
    mode->SetMatchKind(KELVO_KIND_KOH);
    manager->FinalizeScores();
    const KelvoScoreSummary& summary = static_cast<KelvoScore*>(score->AsCustomScore())->summary;
    EXPECT_EQ(summary.eventPoints, 19);
    EXPECT_EQ(summary.event7Points, 2);
    EXPECT_EQ(summary.event8Points, 2);
    EXPECT_EQ(summary.total, 23);
}

// The line is kept on the victim's score and written while the death is being counted, so the
// attacker mode has to be set before each AddCountFor.
TEST_F(KelvoScoringTest, ADeathWritesTheKillFeedLine)
{
    mode->SetMatchKind(KELVO_KIND_FFA);
    GameActor* victim = AddActor(&tankDef, 0, u"Vic");
    GameActor* killer = AddActor(&tankDef, 1, u"Kal");
    KelvoScore* score = static_cast<KelvoScore*>(manager->AddScore(victim));
    ASSERT_NE(score, nullptr);
    // Sinking (type 9) shows its icon between the names; type 0 the localized text (none loaded here).
    victim->GetObject()->SetAttackerMode(9);
    score->AddCountFor(1, killer->GetObject(), 1);
    EXPECT_EQ(Text(score->GetFeedLine()), u"Kal \u24BE Vic");
    victim->GetObject()->SetAttackerMode(0);
    score->AddCountFor(1, killer->GetObject(), 1);
    EXPECT_EQ(Text(score->GetFeedLine()), u"DUMMY");
    victim->GetObject()->SetAttackerMode(3);
    // With no killer the line starts at the icon, without a name or a space before it.
    score->AddCountFor(1, nullptr, 1);
    EXPECT_EQ(Text(score->GetFeedLine()), u"\u24B8 Vic");
    // A kill (event 0) and the campaign write nothing.
    score->AddCountFor(0, killer->GetObject(), 1);
    EXPECT_EQ(Text(score->GetFeedLine()), u"\u24B8 Vic");
    mode->SetMatchKind(KELVO_KIND_CAMPAIGN);
    victim->GetObject()->SetAttackerMode(9);
    score->AddCountFor(1, killer->GetObject(), 1);
    EXPECT_EQ(Text(score->GetFeedLine()), u"\u24B8 Vic");
    // Three deaths in the free-for-all and one in the campaign: the campaign still counts a death,
    // it just leaves the old line standing.
    EXPECT_EQ(score->GetCountFor(1), 4);
}

TEST(KelvoKillFeed, NamesAreColouredForThePlayer)
{
    // Without a mode or a player object the plain names; the colour code follows the player's relation.
    char16_t line[64];
    GameObject killer;
    killer.SetName(u"Kal");
    GameObject victim;
    victim.SetName(u"Vic");
    FormatKillFeedLine(&killer, &victim, 9, line, 64);
    EXPECT_EQ(Text(line), u"Kal \u24BE Vic");
    // A short buffer stays terminated.
    FormatKillFeedLine(&killer, &victim, 9, line, 4);
    // The size counts the terminator too, so a buffer of 4 holds the three letters of the first
    // name and the closing zero.
    EXPECT_EQ(Text(line), u"Kal");
}
