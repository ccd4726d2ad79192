// The two-team modes without a map: the set-up's tanks, teams, classes and team AIs by network role, the
// facing of new tanks, the end of team last man standing, the spectator switch and the team labels.
#include "CustomModeFixture.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeTDM.h"
#include "Game/GameModes/GameModeTeamLMS.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/TeamAI_TDM.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Menus/OverlayFrames.h"
#include "Game/Network/NetworkGameHandler.h"
#include "SDK/math/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace team_modes_test
{
// The player's tank stands for the player.
template <typename Base> class TeamRecording : public custom_mode_fixture::TankRecording<Base>
{
public:
    // The flag lies in a base that depends on the template parameter, so the compiler finds it
    // only through this->.
    TeamRecording() { this->makePlayerActor = true; }
    // Which side won is the scoring's answer; the achievement rows take it as given.
    bool playerSideWon = true;
    bool IsPlayerWinner() override { return playerSideWon; }
    // Never a tie, so these two overrides leave playerSideWon as the one switch between a won and
    // a lost side.
    bool IsPlayerTie() override { return false; }
};

class TeamModesTest : public custom_mode_fixture::CustomModeTest
{
protected:
    TeamModesTest() : CustomModeTest(11) {}
    // Takes a tank out through the mode's own update instead of removing it directly. The zero
    // delay leaves no wait before the wreck step. Each call moves the mode on by two object
    // updates, which a test that counts time has to allow for.
    static void Destroy(GameModeCustom& mode, TankObject* tank)
    {
        tank->SetState(GAMEOBJECT_DESTROYED);
        tank->SetDeathDelay(0.0f);
        mode.UpdateObjects();
        mode.UpdateObjects(); // the wreck step
    }
};
} // namespace team_modes_test

using namespace team_modes_test;

TEST_F(TeamModesTest, ClassQuotasByDifficultyAndDraw)
{
    int quota[3];
    // For 14 tanks at difficulty 0.5 the quotas add up to 3 + 4 + 5 = 12, one fewer than the 13
    // draws below, so the last draw finds them all empty.
    TwoTeamClasses::MakeQuotas(14, 0.5f, quota);
    EXPECT_EQ(quota[0], 3);
    EXPECT_EQ(quota[1], 4);
    EXPECT_EQ(quota[2], 5);
    // Thirteen computer tanks: each quota spent in turn, one of class 0 after them.
    std::map<int, int> classes;
    // FromQuotas takes one off the array it is given, so all the draws must share the same array.
    // The draw stays at 50, inside the middle band, so only the quotas change the class.
    for (int i = 0; i < 13; ++i)
        ++classes[TwoTeamClasses::FromQuotas(quota, 50, true)];
    EXPECT_EQ(classes[2], 3);
    EXPECT_EQ(classes[3], 4);
    EXPECT_EQ(classes[4], 5);
    EXPECT_EQ(classes[0], 1);

    struct Row
    {
        int spent; // quotas already used up (0: A, 1: B, 2: C)
        int draw;
        int lms;
        int tdm;
    };
    // The rows sit on the edges of the draw. From 25 to 75 the first unspent quota gives its own
    // class, its index plus 2. Above 75, last man standing adds 3 and deathmatch adds nothing:
    // with one quota spent, a draw of 76 gives 1 + 2 + 3 = 6 against 3. With all three spent the
    // class is 0.
    const Row rows[] = {{0, 24, 1, 1}, {0, 25, 2, 2}, {0, 75, 2, 2}, {0, 76, 5, 2}, {1, 75, 3, 3},
                        {1, 76, 6, 3}, {2, 75, 4, 4}, {2, 99, 7, 4},  {3, 10, 0, 0}};
    for (const Row& row : rows)
        for (int mode = 0; mode < 2; ++mode)
        {
            // Fresh quotas for each call, because a call uses one up and the second mode would
            // otherwise start from what the first one left.
            int q[3] = {1, 1, 1};
            for (int i = 0; i < row.spent; ++i)
                q[i] = 0;
            EXPECT_EQ(TwoTeamClasses::FromQuotas(q, row.draw, mode == 0), mode == 0 ? row.lms : row.tdm)
                << row.spent << " " << row.draw;
        }
}

TEST_F(TeamModesTest, OfflineSetUpMakesSevenTanksASideFacingTheEnemyWithTeamAIs)
{
    for (int kind = 0; kind < 2; ++kind)
    {
        // The two modes are different template instances, so the shared checks below reach them
        // through a base pointer and the address of the recorded list.
        GameModeCustom* base;
        std::vector<TankObject*>* spawned;
        TankObject* player;
        if (kind == 0)
        {
            auto* mode = Make<TeamRecording<GameModeTDM>>();
            // Must be set before SetupMatch, which passes it on to the computer tanks it makes.
            mode->GetSetupSettings().difficulty = 0.5f;
            mode->SetupMatch();
            base = mode, spawned = &mode->spawned, player = mode->Player();
        }
        else
        {
            auto* mode = Make<TeamRecording<GameModeTeamLMS>>();
            mode->GetSetupSettings().difficulty = 0.5f;
            mode->SetupMatch();
            base = mode, spawned = &mode->spawned, player = mode->Player();
        }
        ASSERT_EQ(spawned->size(), 14u);
        int perTeam[2] = {0, 0};
        for (size_t i = 0; i < spawned->size(); ++i)
        {
            TankObject* tank = (*spawned)[i];
            // Teams alternate with the order of making: tank 0 goes to team 0, tank 1 to team 1,
            // and so on, which splits 14 tanks into 7 and 7.
            ASSERT_EQ(tank->GetTeamId(), int(i & 1));
            ++perTeam[tank->GetTeamId()];
            const TankDef* def = static_cast<TankDef*>(tank->GetDefinition());
            if (tank != player)
            {
                EXPECT_EQ(def->actorId, -1);
                EXPECT_EQ(def->defaultAiAction, 1);
                // The set-up asks for 0.5 in both modes, but only last man standing hands it on;
                // deathmatch gives its computer tanks the full 1.0.
                EXPECT_FLOAT_EQ(def->aiDifficulty, kind == 0 ? 1.0f : 0.5f);
            }
        }
        EXPECT_EQ(perTeam[0], 7);
        EXPECT_EQ(perTeam[1], 7);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(base->GetMatchState(), MATCH_STATE_RUNNING);
        EXPECT_EQ(base->GetModeMask(), 19);
        EXPECT_TRUE(base->IsTeamMode());
        for (int team = 0; team < 2; ++team)
        {
            // The cast checks the type as well as the presence: both modes use the deathmatch team
            // AI.
            auto* ai = dynamic_cast<TeamAI_TDM*>(base->GetTeamList()->GetTeam(team)->GetTeamAI());
            ASSERT_NE(ai, nullptr) << team;
            // The front line runs from the own spawn point to the enemy's (no mesh here: the raw points).
            const Vector3 enemy = base->GetSpawnPointDef(1 - team, SpawnPointDef::SPAWN_BASE)->GetPosition();
            EXPECT_FLOAT_EQ(ai->GetWaypoint(TeamAI_TDM::kWaypointCount - 1).x, enemy.x);
            EXPECT_FLOAT_EQ(ai->GetWaypoint(TeamAI_TDM::kWaypointCount - 1).z, enemy.z);
        }
        SetCurrentGameMode(nullptr);
        // The first mode has used up random numbers, so the generator is seeded again to start the
        // second from a known state.
        SeedGlobalRandom(12);
    }
}

TEST_F(TeamModesTest, AGuestMakesNothingAndAHostOnlyItsOwnTank)
{
    auto* guest = Make<TeamRecording<GameModeTDM>>();
    // The role has to be known before SetupMatch, since it decides there whether tanks and team
    // AIs are made.
    guest->SetNetworkClient(true);
    guest->SetupMatch();
    EXPECT_TRUE(guest->spawned.empty());
    EXPECT_EQ(guest->GetTeamList()->GetTeam(0)->GetTeamAI(), nullptr);
    EXPECT_EQ(guest->GetTeamList()->GetTeam(1)->GetTeamAI(), nullptr);
    SetCurrentGameMode(nullptr);

    NetworkGameHandler::GetInstance().SetHost(true);
    auto* host = Make<TeamRecording<GameModeTeamLMS>>();
    host->SetupMatch();
    ASSERT_EQ(host->spawned.size(), 1u);
    EXPECT_EQ(host->spawned[0], host->Player());
    EXPECT_EQ(host->spawned[0]->GetTeamId(), 0);
    // The enemy team has its AI even though the host has made no tank for that team.
    EXPECT_NE(host->GetTeamList()->GetTeam(1)->GetTeamAI(), nullptr);
}

TEST_F(TeamModesTest, ANewTankFacesTheEnemySpawnAndKeepsItsRotationOnIt)
{
    auto* mode = Make<TeamRecording<GameModeTDM>>();
    mode->GetSpawnPointDef(0, 0)->SetPosition(Vector3(100.0f, 0.0f, 0.0f));
    mode->GetSpawnPointDef(1, 0)->SetPosition(Vector3(0.0f, 0.0f, -100.0f));
    struct Row
    {
        int team;
        Vector3 at;
        // Yaw 0 looks along -z, so the expected angle is atan2(-dx, -dz). Team 1 at the origin
        // looks at (100, 0, 0): dx = 100 and dz = 0 give atan2(-1, 0), a quarter turn to the
        // negative side.
        float yaw;
    };
    // Team 0 looks at team 1's point, every other team at team 0's.
    const Row rows[] = {{0, Vector3(0.0f, 0.0f, 0.0f), 0.0f},
                        {1, Vector3(0.0f, 0.0f, 0.0f), std::atan2(-1.0f, 0.0f)},
                        {5, Vector3(100.0f, 0.0f, 100.0f), std::atan2(0.0f, 1.0f)},
                        {1, Vector3(100.0f, 0.0f, 0.0f), 0.3f}}; // on the point: unchanged
    for (const Row& row : rows)
    {
        TankDef definition;
        definition.SetTeam(row.team);
        definition.SetPosition(row.at);
        // The starting yaw of 0.3 differs from each computed angle, so a turn that was not made
        // shows up, and so does one made on the point itself.
        definition.SetRotation(Vector3(0.0f, 0.3f, 0.0f));
        mode->ResetDefPosition(&definition);
        EXPECT_NEAR(definition.GetRotation().y, row.yaw, 1e-3f) << row.team;
        EXPECT_FLOAT_EQ(definition.GetRotation().x, 0.0f);
    }
}

TEST_F(TeamModesTest, TeamLastManStandingEndsTenSecondsAfterThePlayerOrAtOnceWhenASideIsEmpty)
{
    auto* mode = Make<TeamRecording<GameModeTeamLMS>>();
    mode->GetSetupSettings().timeLimit = 0;
    mode->SetupMatch();
    TankObject* player = mode->Player();
    ASSERT_NE(player, nullptr);
    Destroy(*mode, player);
    EXPECT_FALSE(player->IsEnabled());
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_RUNNING);
    // Ten seconds of steps from the loss: the step that takes the timer to 0 ends it.
    int steps = 0;
    // The bound of 1000 steps turns a match that never ends into a failed check instead of a hang.
    while (mode->GetMatchState() != MATCH_STATE_OVER && steps < 1000)
    {
        mode->UpdateObjects();
        ++steps;
    }
    // The added step counts an update that Destroy ran before this loop began. The tolerance of
    // one and a half frames allows for the timer starting one step earlier or later.
    EXPECT_NEAR((steps + 1) * FrameTime, GameModeTeamLMS::kEndDelay, 1.5f * FrameTime);
    EXPECT_EQ(mode->GetRespawnQueue().Length(), 0);
    // The result code is read only after this call. It is a loss although playerSideWon is still
    // true, so here the loss of the player's own tank decides.
    mode->UpdateMatchState();
    EXPECT_EQ(mode->GetResultCode(), KELVO_RESULT_LOST);
    SetCurrentGameMode(nullptr);

    // The player alive, the other side lost tank by tank: over in the step its last one goes.
    auto* second = Make<TeamRecording<GameModeTeamLMS>>();
    second->GetSetupSettings().timeLimit = 0;
    second->SetupMatch();
    const int enemy = 1 - second->Player()->GetTeamId();
    std::vector<TankObject*> enemies;
    for (TankObject* tank : second->spawned)
        if (tank->GetTeamId() == enemy)
            enemies.push_back(tank);
    ASSERT_EQ(enemies.size(), 7u);
    for (size_t i = 0; i < enemies.size(); ++i)
    {
        Destroy(*second, enemies[i]);
        // Compares two truths, so it checks both directions: still running after each of the first
        // six losses, over after the seventh.
        EXPECT_EQ(second->GetMatchState() == MATCH_STATE_OVER, i + 1 == enemies.size()) << i;
    }
    // The end timer was never started, which tells this end apart from the ten-second one above.
    EXPECT_EQ(second->GetEndTimer(), 0.0f);
    second->UpdateMatchState();
    EXPECT_EQ(second->GetResultCode(), KELVO_RESULT_WON);
}

TEST_F(TeamModesTest, SpectatorTouchesWrapAndAnEmptyListDoesNothing)
{
    auto* empty = Make<TeamRecording<GameModeTeamLMS>>();
    empty->SetCamera(new GameCamera());
    // SetupMatch has not run, so there are no objects to step through and the camera must keep its
    // null target.
    empty->SwitchSpectatedTank(false);
    EXPECT_EQ(empty->GetCamera()->auxiliary, nullptr);
    SetCurrentGameMode(nullptr);

    auto* mode = Make<TeamRecording<GameModeTeamLMS>>();
    mode->SetCamera(new GameCamera());
    mode->SetupMatch();
    // A reference to the mode's own list. The indices used below hold only as long as disabling a
    // tank leaves its entry in place.
    const Array<GameObject*>& objects = mode->GetObjects();
    const int n = objects.Length();
    ASSERT_EQ(n, 14);
    // One dead tank in the middle is skipped.
    mode->DisableObject(objects[2]);
    GameCamera* camera = mode->GetCamera();
    camera->auxiliary = objects[n - 1];
    // With this width, x = 900 is on the right half and x = 100 on the left. At scale 1, y = 50
    // falls in the ignored top strip and y = 300 below it.
    ScreenWidth = 1000;
    UIScaleY = 1.0f;
    mode->OnTouchUp(0, 900, 50); // the player is alive: ignored
    EXPECT_EQ(camera->auxiliary, objects[n - 1]);
    mode->DisableObject(mode->Player()); // the player has no tank in play now
    const GameObject* playerTank = mode->Player();
    mode->OnTouchUp(0, 900, 50); // the top strip: ignored
    EXPECT_EQ(camera->auxiliary, objects[n - 1]);
    mode->OnTouchUp(0, 900, 300); // right: forwards past the end
    // From index 13 the step wraps to 0, or to 1 if the disabled player's tank holds 0.
    const GameObject* expectedNext = objects[0] == playerTank ? objects[1] : objects[0];
    EXPECT_EQ(camera->auxiliary, expectedNext);
    camera->auxiliary = objects[3];
    mode->OnTouchUp(0, 100, 300); // left: backwards past the dead one
    // Backwards from 3, the dead tank at 2 is passed over, which leads to 1, or to 0 if the
    // player's tank was at 1.
    const GameObject* expectedPrev = objects[1] == playerTank ? objects[0] : objects[1];
    EXPECT_EQ(camera->auxiliary, expectedPrev);
    camera->auxiliary = nullptr; // not in the list: the first object
    mode->OnTouchUp(0, 100, 300);
    EXPECT_EQ(camera->auxiliary, objects[0]);
}

TEST_F(TeamModesTest, TheTeamLabelsShowThePlayersSideFirst)
{
    auto* mode = Make<TeamRecording<GameModeTDM>>();
    mode->SetupMatch();
    GameTeamList* teams = mode->GetTeamList();
    for (int team = 0; team < 2; ++team)
        if (!teams->GetTeam(team)->GetScore())
            teams->GetTeam(team)->SetScore(new GameTeamScore());
    teams->GetTeam(0)->GetScore()->AddCountFor(0, nullptr, 4, nullptr);
    teams->GetTeam(1)->GetScore()->AddCountFor(0, nullptr, 9, nullptr);
    // The label texts are refreshed here, so the call has to follow the changed counts.
    mode->UpdateModeRules();
    const bool playerInZero = mode->Player()->GetTeamId() == 0;
    EXPECT_EQ(std::u16string(mode->GetTeamLabelText(0)), playerInZero ? u"4" : u"9");
    EXPECT_EQ(std::u16string(mode->GetTeamLabelText(1)), playerInZero ? u"9" : u"4");
}

TEST_F(TeamModesTest, DeathmatchAchievementOnlyForAFinishedWinnerFirstOfItsTeam)
{
    struct Row
    {
        int playerKills;
        int mateKills;
        bool abandoned;
        bool earned;
    };
    // playerSideWon stays true in each row, so only the order of kills within the team and the
    // abandoned flag decide.
    const Row rows[] = {{5, 3, false, true}, {3, 5, false, false}, {5, 3, true, false}};
    for (const Row& row : rows)
    {
        auto* mode = Make<TeamRecording<GameModeTDM>>();
        NetworkGameHandler::GetInstance().SetHost(true); // the player's tank alone
        mode->SetupMatch();
        // The host role is needed only during set-up, and is dropped again before the match is
        // brought to its end.
        NetworkGameHandler::GetInstance().SetHost(false);
        TankObject* player = mode->Player();
        ASSERT_NE(player, nullptr);
        std::vector<TankDef*> defs(1, new TankDef());
        TankObject* mate = new TankObject(defs[0]);
        mate->SetTeam(player->GetTeamId());
        mode->AddObject(mate);
        GameActor* actor = new GameActor();
        actor->SetKind(ACTOR_KIND_AI);
        actor->SetObject(mate);
        mode->AddActor(actor);
        // Gives the computer actor its score, which must exist before kills can be counted for it.
        mode->GetScoringManager()->AddScore(actor);
        ASSERT_NE(actor->GetScore(), nullptr);
        mode->GetPlayerActor()->GetScore()->AddCountFor(0, nullptr, row.playerKills);
        actor->GetScore()->AddCountFor(0, nullptr, row.mateKills);
        mode->OnMatchOver(row.abandoned);
        const bool earned = std::find(mode->events.begin(), mode->events.end(), 25) != mode->events.end();
        EXPECT_EQ(earned, row.earned) << row.playerKills << " " << row.mateKills << " " << row.abandoned;
        SetCurrentGameMode(nullptr);
        // The mate was built on this definition, so it is deleted only after the mode has been let
        // go.
        delete defs[0];
    }
}
