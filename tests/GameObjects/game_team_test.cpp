// Teams of a match: relations, membership and the team AIs' calls, turns of the AI updates, looks, and the
// chat names objects show under.
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/TeamAI.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/utils/Debug.h"
#include "support/ReportCount.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Global because an AI writes its last entry from its destructor, when no test can ask it any
// more. The "deleted" entry carries no object id. SetUp empties the log, and tests clear it again
// before a phase whose calls they compare as a whole.
std::vector<std::string> g_calls; // every team AI call, in order, as "<ai> <call> <object id>"

// A team AI that logs each membership and control call under its own tag, so that two AIs of one
// team can be told apart. Update is only counted, which keeps mode steps out of the log. Tests
// hand it to SetTeamAI with new and don't delete it: the team does, as "old deleted" shows.
struct RecordingAI : TeamAI
{
    RecordingAI(GameTeam* team, std::string tag) : TeamAI(team), tag(std::move(tag)) {}
    ~RecordingAI() override { g_calls.push_back(tag + " deleted"); }
    void AddUnit(GameObject* o) override { Log("add", o); }
    void RemoveUnit(GameObject* o) override { Log("remove", o); }
    void AddControlledUnit(GameObject* o) override { Log("control", o); }
    void RemoveControlledUnit(GameObject* o) override { Log("release", o); }
    void Update() override { ++updates; }
    void Log(const char* what, GameObject* o) { g_calls.push_back(tag + " " + what + " " + std::to_string(o->GetId())); }
    std::string tag;
    int updates = 0;
};

struct TeamUnit : GameObject
{
    TeamUnit() : GameObject(nullptr) {}
    void MakePrimary() { m_primaryActor = 1; }
};

class GameTeamTest : public ::testing::Test
{
protected:
    // The order matters: ids are cleared before any unit asks for one, and the mode is current and
    // has its teams before units are created and added. The teams pointer is borrowed from the
    // mode.
    void SetUp() override
    {
        ClearObjectIds();
        g_reports = 0;
        g_calls.clear();
        SetAssertAnswerOverride(CountReport);
        mode = new GameMode();
        SetCurrentGameMode(mode);
        mode->CreateTeams();
        teams = mode->GetTeamList();
        FrameTime = 1.0f / 24.0f;
        for (TeamUnit& u : units)
        {
            u.Create();
            mode->AddObject(&u);
        }
    }
    void TearDown() override
    {
        // The units are members of the fixture and outlive TearDown, so their entries are taken
        // out of the mode while it is still the current one.
        for (TeamUnit& u : units)
            mode->RemoveObjectEntry(&u);
        SetCurrentGameMode(nullptr);
        SetAssertAnswerOverride(nullptr);
        ClearObjectIds();
    }
    std::string Id(int i) { return std::to_string(units[i].GetId()); }
    GameMode* mode = nullptr;
    GameTeamList* teams = nullptr;
    TeamUnit units[4];
};
} // namespace

TEST_F(GameTeamTest, RelationsAfterCreateAndChanges)
{
    struct Case
    {
        int a, b, relation;
    };
    // Relations read 0 neutral, 1 allied, 2 enemy. A fresh table makes a team allied with itself
    // and an enemy of other teams, except 126, which is neutral both ways and even to itself.
    const Case afterCreate[] = {{5, 5, 1}, {5, 6, 2}, {126, 126, 0}, {126, 3, 0}, {3, 126, 0}, {0, 125, 2}};
    for (const Case& c : afterCreate)
        EXPECT_EQ(teams->GetRelation(c.a, c.b), c.relation) << c.a << "," << c.b;

    // The last argument says whether the reverse direction is written too. With false only 1
    // towards 2 becomes allied, and 2 towards 1 stays at 2; with true below, setting 3 towards 4
    // also changes 4 towards 3.
    teams->SetRelation(1, 2, TEAM_RELATION_ALLIED, false);
    EXPECT_EQ(teams->GetRelation(1, 2), 1);
    EXPECT_EQ(teams->GetRelation(2, 1), 2);
    teams->SetRelation(3, 4, TEAM_RELATION_NEUTRAL, true);
    EXPECT_EQ(teams->GetRelation(4, 3), 0);

    // Setting all relations spares a team's relation to itself: 7 stays allied with itself under a
    // neutral table, and 126 stays neutral to itself.
    teams->SetAllRelations(TEAM_RELATION_NEUTRAL);
    EXPECT_EQ(teams->GetRelation(7, 7), 1);
    EXPECT_EQ(teams->GetRelation(126, 126), 0);
    EXPECT_EQ(teams->GetRelation(7, 8), 0);
    EXPECT_EQ(g_reports, 0);

    // Ids from scripts or peers outside the table: reported, neutral, nothing written.
    teams->SetAllRelations(TEAM_RELATION_ENEMY);
    // 127 is the first id past the last team, 126. 255 still fits a byte, while -1 and 300 do not,
    // so both ends of the range are tried.
    const int bad[] = {127, 255, -1, 300};
    for (int id : bad)
    {
        SCOPED_TRACE(id);
        teams->SetRelation(id, 0, TEAM_RELATION_ALLIED, true);
        EXPECT_EQ(teams->GetRelation(id, 0), 0);
        EXPECT_EQ(teams->GetRelation(0, id), 0);
        EXPECT_EQ(teams->GetTeamTimer(id), 0.0f);
    }
    EXPECT_GE(g_reports, 1);
    // Row 0 is read back because each bad call asked for a relation with team 0 in both
    // directions. A stray write could have turned one of these entries to allied.
    EXPECT_EQ(teams->GetRelation(0, 1), 2);
    EXPECT_EQ(teams->GetRelation(0, 126), 0);

    // Counted afresh, so that looking up the last valid team is shown to be silent before the two
    // bad lookups report.
    g_reports = 0;
    EXPECT_EQ(teams->GetTeam(126)->GetId(), 126);
    EXPECT_EQ(g_reports, 0);
    EXPECT_EQ(teams->GetTeam(127), nullptr);
    EXPECT_EQ(teams->GetTeam(255), nullptr);
    EXPECT_GE(g_reports, 1);
}

TEST_F(GameTeamTest, MembershipTellsTheTeamAI)
{
    GameTeam* team3 = teams->GetTeam(3);
    // The team is still empty here, so the AI gets no calls on being set, and the log below can
    // start with the first unit.
    team3->SetTeamAI(new RecordingAI(team3, "A"));
    units[0].SetTeam(3);
    units[1].SetTeam(3);
    units[1].SetTeam(3); // again: leaves and joins
    EXPECT_EQ(units[0].GetTeam(), team3);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A add " + Id(0), "A add " + Id(1), "A remove " + Id(1),
                                                 "A add " + Id(1)}));
    ASSERT_EQ(team3->GetMembers().Length(), 2);

    g_calls.clear();
    units[0].SetTeam(255); // no team: leaves, keeps its id
    // The id alone doesn't prove membership: after leaving with 255 the unit still answers 3 but
    // is no longer in the team's list.
    EXPECT_EQ(units[0].GetTeamId(), 3);
    EXPECT_EQ(team3->GetMembers().Length(), 1);
    teams->RemoveObject(&units[0]); // finds nothing to remove
    EXPECT_EQ(g_calls, std::vector<std::string>{"A remove " + Id(0)});

    // Enabling and disabling through the mode's messages.
    g_calls.clear();
    // Control is separate from membership. Disabling releases the unit from the AI but leaves it
    // in team 3, which is why the count below reaches 2 with one newcomer.
    mode->EnableObject(&units[1]);
    mode->DisableObject(&units[1]);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A control " + Id(1), "A release " + Id(1)}));

    // An invalid team is reported and changes nothing more.
    g_calls.clear();
    g_reports = 0;
    // 200 is neither a team (0 to 126) nor the 255 that means none. The unit has left team 4 by
    // the time the id is refused, yet keeps 4 as its id.
    units[2].SetTeam(4);
    units[2].SetTeam(200);
    EXPECT_GE(g_reports, 1);
    EXPECT_EQ(units[2].GetTeamId(), 4);
    EXPECT_EQ(teams->GetTeam(4)->GetMembers().Length(), 0); // it left 4 before the check

    // A member that is destroyed leaves its team.
    {
        // The inner scope makes the destructor run before the last count: units[1] and this one
        // make 2 members, then 1.
        TeamUnit gone;
        gone.Create();
        mode->AddObject(&gone);
        gone.SetTeam(3);
        EXPECT_EQ(team3->GetMembers().Length(), 2);
    }
    EXPECT_EQ(team3->GetMembers().Length(), 1);
}

TEST_F(GameTeamTest, NewTeamAIGetsMembersInOrderAfterTheOldLosesThem)
{
    GameTeam* team = teams->GetTeam(0);
    for (int i = 0; i < 3; ++i)
        units[i].SetTeam(0);
    team->SetTeamAI(new RecordingAI(team, "old"));
    g_calls.clear();
    // The handover has a fixed order: the old AI gives up every member, in joining order, and is
    // deleted, and only then does the new one receive them. So no unit belongs to two AIs at once.
    team->SetTeamAI(new RecordingAI(team, "new"));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"old remove " + Id(0), "old remove " + Id(1), "old remove " + Id(2),
                                                 "old deleted", "new add " + Id(0), "new add " + Id(1),
                                                 "new add " + Id(2)}));
    EXPECT_EQ(team->GetTeamAI()->GetTeamId(), 0);
    g_calls.clear();
    team->SetTeamAI(nullptr);
    EXPECT_EQ(g_calls.back(), "new deleted");
}

TEST_F(GameTeamTest, OneTeamAIPerStepInTurnAndTimersSinceTheLastTurn)
{
    std::vector<RecordingAI*> ais;
    for (int i = 0; i < TEAM_COUNT; ++i)
    {
        GameTeam* team = teams->GetTeam(i);
        auto* ai = new RecordingAI(team, "t");
        team->SetTeamAI(ai);
        ais.push_back(ai);
    }
    // A mode step gives a turn to one team, starting at 0. Ten steps serve teams 0 to 9, so 9 has
    // been updated once and 10 not yet.
    for (int step = 0; step < 10; ++step)
        mode->Update();
    EXPECT_EQ(ais[9]->updates, 1);
    EXPECT_EQ(ais[10]->updates, 0);
    // A timer includes the step in which its team had its turn. Team 9 had it in the tenth step
    // and reads one frame, not zero; team 0 had it in the first and reads ten.
    EXPECT_FLOAT_EQ(teams->GetTeamTimer(9), FrameTime);
    EXPECT_FLOAT_EQ(teams->GetTeamTimer(0), 10 * FrameTime);
    // Calling the list directly finishes the round without whole mode steps. Each AI then has
    // exactly one update, and the turn wraps round to team 0.
    for (int step = 10; step < TEAM_COUNT; ++step)
        teams->UpdateNextTeam();
    for (RecordingAI* ai : ais)
        EXPECT_EQ(ai->updates, 1);
    EXPECT_EQ(teams->GetNextTeamToUpdate(), 0);
}

TEST_F(GameTeamTest, LooksByIdAndByRelationToThePlayersTeam)
{
    struct Look
    {
        int team;
        int text;
        Color color;
    };
    const Look defaults[] = {{0, 924, {0, 255, 255, 255}}, {1, 925, {255, 0, 0, 255}}, {57, 926, {0, 128, 0, 255}}};
    for (const Look& l : defaults)
    {
        GameTeam* team = teams->GetTeam(l.team);
        EXPECT_EQ(std::u16string(team->GetName()), std::u16string(StrMgr::GetTextByIndex(l.text)));
        EXPECT_EQ(team->GetColor().r, l.color.r);
        EXPECT_EQ(team->GetColor().g, l.color.g);
    }
    // No player: relations are taken against team 0.
    for (int i = 0; i < TEAM_COUNT; ++i)
        teams->UpdateNextTeam();
    EXPECT_EQ(teams->GetTeam(0)->GetColor().g, 255);  // allied with itself
    EXPECT_EQ(teams->GetTeam(5)->GetColor().r, 255);  // enemy
    EXPECT_EQ(teams->GetTeam(126)->GetColor().g, 128); // neutral

    // The player in team 5: team 5 is now the allied one.
    GameActor player;
    player.SetObject(&units[0]);
    units[0].SetTeam(5);
    mode->SetPlayerActor(&player);
    // A team's look changes only on its own turn, so a full round is needed before the new
    // player's team shows in all of them. Team 0, allied a moment ago, now takes the enemy's name.
    for (int i = 0; i < TEAM_COUNT; ++i)
        teams->UpdateNextTeam();
    EXPECT_EQ(std::u16string(teams->GetTeam(5)->GetName()), std::u16string(StrMgr::GetTextByIndex(927)));
    EXPECT_EQ(std::u16string(teams->GetTeam(0)->GetName()), std::u16string(StrMgr::GetTextByIndex(928)));
    // The player actor is a local, so the mode must let go of it before the test ends.
    mode->SetPlayerActor(nullptr);

    // An overlong name is cut to 63 characters, not refused.
    teams->GetTeam(2)->SetName(std::u16string(100, u'x').c_str());
    EXPECT_EQ(std::u16string(teams->GetTeam(2)->GetName()).size(), 63u);
}

TEST_F(GameTeamTest, RelationsOfObjectsAndChatNamesByteForByte)
{
    GameActor player, ally, enemy, remote;
    GameActor* actors[] = {&player, &ally, &enemy, &remote};
    const char16_t* names[] = {u"Me", u"Pal", u"Foe", u"Bot"};
    const int teamOf[] = {1, 1, 2, 126};
    for (int i = 0; i < 4; ++i)
    {
        units[i].SetName(names[i]);
        units[i].SetActor(actors[i]);
        actors[i]->SetObject(&units[i]);
        units[i].SetTeam(teamOf[i]);
    }
    remote.SetKind(2);
    remote.SetNetworkByte(255); // a peer's AI: no player slot

    // Without a player actor, the plain name.
    EXPECT_EQ(std::u16string(units[2].GetChatName()), u"Foe");
    mode->SetPlayerActor(&player);
    struct Case
    {
        int unit;
        std::u16string text;
    };
    // The first code follows the relation to the player's team: 2 allied, the player included, 3
    // enemy, 4 neutral. Code 1 follows the name. The star after each code also ends the hex
    // escape, which would otherwise swallow a following hex digit such as the A of "AI".
    const Case cases[] = {
        {0, u"\x02*Me\x01*"},
        {1, u"\x02*Pal\x01*"},
        {2, u"\x03*Foe\x01*"},
        {3, u"\x04*Bot\x01*[\x07*AI\x01*]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(std::u16string(units[c.unit].GetChatName()), c.text) << c.unit;
    // Only the network byte changes here, and the AI suffix goes: a kind 2 actor shows it with 255
    // but not with 2.
    remote.SetNetworkByte(2);
    EXPECT_EQ(std::u16string(units[3].GetChatName()), u"\x04*Bot\x01*");

    // The limit of 511 holds for the whole chat text, codes included, not for the name alone.
    units[3].SetName(std::u16string(600, u'n').c_str());
    EXPECT_EQ(std::u16string(units[3].GetChatName()).size(), 511u);

    EXPECT_TRUE(units[0].IsAlly(&units[1]));
    EXPECT_TRUE(units[0].IsEnemy(&units[2]));
    EXPECT_FALSE(units[0].IsEnemy(&units[3]));
    // A null actor stands for the mode's player, who is in team 1 like units[1].
    EXPECT_TRUE(units[1].IsAllyOfPlayer(nullptr));
    EXPECT_FALSE(units[2].IsAllyOfPlayer(nullptr));
    EXPECT_FALSE(units[1].IsMarkedForTeamOf(nullptr));
    // A mark needs both the primary flag and an allied viewer. Once flagged, units[1] is marked
    // for the player's team but still not for the actor in team 2.
    units[1].MakePrimary();
    EXPECT_TRUE(units[1].IsMarkedForTeamOf(nullptr));
    EXPECT_FALSE(units[1].IsMarkedForTeamOf(&enemy));
    mode->SetPlayerActor(nullptr);
}
