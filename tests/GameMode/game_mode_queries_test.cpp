// The game mode's questions about the match: enemies, team records, intercept points and object searches,
// with the mends for an empty list, a missing player and a shot speed of 0.
#include "tests/GameObjects/CurrentModeFixture.h"

#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/Weapon/Projectile.h"

#include <cmath>

namespace
{
// Takes its velocity at construction and answers as a unit, so the searches and the lead
// calculation can be tried without a full unit class.
class MovingObject : public GameObject
{
public:
    explicit MovingObject(const Vector3& v) { m_velocity = v; }
    bool IsUnit() override { return true; }
};
} // namespace

// The base SetUp has to run first because it provides the mode on which the teams are created. The
// tests then place objects through Add and, where a question depends on the player, turn one of
// them into the player's object with MakePlayer.
class GameModeQueriesTest : public CurrentModeTest
{
protected:
    void SetUp() override
    {
        CurrentModeTest::SetUp();
        mode->CreateTeams();
    }
    GameObject* Add(int team, const Vector3& p, const Vector3& v = Vector3())
    {
        auto* object = new MovingObject(v);
        object->SetPosition(p);
        mode->AddObject(object);
        // The team is assigned through the team list, once the object has joined the mode.
        mode->GetTeamList()->SetObjectTeam(object, team);
        return object;
    }
    // The player is known to the mode as an actor. The object counts as the player's because that
    // actor is attached to it.
    void MakePlayer(GameObject* object)
    {
        auto* actor = new GameActor();
        mode->AddActor(actor);
        mode->AttachActor(actor, object);
        mode->SetPlayerActor(actor);
    }
};

TEST_F(GameModeQueriesTest, ActorIdSearchLeavesPlayersOutUnlessAsked)
{
    GameObject* player = Add(1, Vector3());
    GameObject* unit = Add(2, Vector3(5.0f, 0.0f, 0.0f));
    MakePlayer(player);
    auto* computer = new GameActor();
    mode->AddActor(computer);
    mode->AttachActor(computer, unit);
    computer->SetAI(new GameAI(0));
    // One uid holds two ids: 7 in the upper 32 bits and 3 in the lower. The search takes the lower
    // half first, hence (3, 7) below.
    player->GetActor()->SetUid((int64_t(7) << 32) | 3);
    // A plain 9 has an upper half of 0, so it is found as (9, 0), whether or not players are
    // included.
    computer->SetUid(9);
    EXPECT_EQ(mode->FindObjectByActorId(3, 7, true), player);
    EXPECT_EQ(mode->FindObjectByActorId(3, 7, false), nullptr);
    EXPECT_EQ(mode->FindObjectByActorId(9, 0, false), unit);
    EXPECT_EQ(mode->FindObjectByActorId(9, 0, true), unit);
    EXPECT_EQ(mode->FindObjectByActorId(0, 0, true), nullptr);
}

TEST_F(GameModeQueriesTest, EnemyTeamOfThePlayer)
{
    struct Case
    {
        int playerTeam, enemyTeam;
    };
    EXPECT_EQ(mode->GetEnemyTeam()->GetId(), 1); // no player: team 1
    EXPECT_FALSE(mode->IsEnemyOfPlayer(nullptr));
    GameObject* other = Add(1, Vector3());
    EXPECT_FALSE(mode->IsEnemyOfPlayer(other)); // no player object
    GameObject* player = Add(0, Vector3(1.0f, 0.0f, 0.0f));
    MakePlayer(player);
    // A player on team 0 faces team 1, and one on team 1 or team 3 faces team 0.
    for (Case c : {Case{3, 0}, Case{0, 1}, Case{1, 0}})
    {
        mode->GetTeamList()->SetObjectTeam(player, c.playerTeam);
        EXPECT_EQ(mode->GetEnemyTeam()->GetId(), c.enemyTeam) << c.playerTeam;
    }
    mode->GetTeamList()->SetObjectTeam(player, 0);
    EXPECT_TRUE(mode->IsEnemyOfPlayer(other));
}

TEST_F(GameModeQueriesTest, EnemySearches)
{
    GameObject* me = Add(0, Vector3());
    EXPECT_EQ(mode->FindRandomEnemy(me), nullptr);
    EXPECT_EQ(mode->FindNearestEnemy(me), nullptr);
    GameObject* far = Add(1, Vector3(0.0f, 0.0f, -100.0f));
    GameObject* near = Add(1, Vector3(0.0f, 0.0f, 20.0f));
    // This teammate stands 1 away, closer than either enemy, so a nearest search that ignored
    // teams would return it.
    Add(0, Vector3(1.0f, 0.0f, 0.0f));
    EXPECT_EQ(mode->FindNearestEnemy(me), near);
    // The choice is random, so either enemy is accepted. Several draws make it more likely that a
    // wrongly included teammate would show up.
    for (int i = 0; i < 8; ++i)
    {
        GameObject* found = mode->FindRandomEnemy(me);
        EXPECT_TRUE(found == far || found == near);
    }
    EXPECT_EQ(mode->CountAliveInTeam(1), 2);
    far->SetState(GAMEOBJECT_DESTROYED);
    EXPECT_EQ(mode->CountAliveInTeam(1), 1);
    // Asked for team 0, looking along +Z with a reach of 50: near is straight ahead at 20, while
    // far lies behind at 100 and is already destroyed.
    EXPECT_EQ(mode->FindEnemyInAim(0, Vector3(), Vector3(0.0f, 0.0f, 1.0f), 0.9f, 50.0f), near);
}

TEST_F(GameModeQueriesTest, InterceptLeadsTheTargetAndASpeedOfZeroDoesNotDivide)
{
    GameObject* target = Add(1, Vector3(0.0f, 0.0f, -100.0f), Vector3(10.0f, 0.0f, 0.0f));
    Vector3 out;
    // With no shot speed there is no flight time to work out, so the answer is the target's
    // present position.
    mode->PredictIntercept(out, Vector3(), target, 0.0f);
    EXPECT_EQ(out, target->GetPosition());
    mode->PredictIntercept(out, Vector3(), target, 100.0f);
    EXPECT_TRUE(std::isfinite(out.x));
    // A shot at speed 100 covers the 100 units in 1 s, while the target moves 10 sideways. That
    // point is sqrt(10100) = 100.5 away, so the flight takes 1.005 s and the lead becomes about
    // 10.05.
    EXPECT_NEAR(out.x, 10.0f * std::sqrt(100.0f * 100.0f + 100.0f) / 100.0f, 0.05f);
    mode->GetAimPoint(out, Vector3(), target, 100.0f);
    EXPECT_GT(out.x, 9.9f);
}

TEST_F(GameModeQueriesTest, LineOfFireSeesEnemyUnitsInLineOrNear)
{
    GameObject* shooter = Add(0, Vector3());
    struct Case
    {
        Vector3 enemy;
        bool inLine, near;
    };
    // The three enemies stand 0, 60 and 300 to the side of the line of flight. A hit in line does
    // not also count as near, so at most one of the two answers is true.
    const Case cases[] = {
        {Vector3(0.0f, 0.0f, -50.0f), true, false},
        {Vector3(60.0f, 0.0f, -50.0f), false, true},
        {Vector3(300.0f, 0.0f, -50.0f), false, false},
    };
    // Launched at the origin toward -Z; it has flown to just short of the target when the check runs.
    Projectile shot(Vector3(), Vector3(0.0f, 0.0f, -1.0f));
    // The shooter stands exactly at the launch point, so the shot names it as the object to
    // ignore.
    shot.ignoreObject = shooter;
    shot.position = Vector3(0.0f, 0.0f, -195.0f);
    for (const Case& c : cases)
    {
        GameObject* enemy = Add(1, c.enemy);
        // Both start as true, so the third case passes only if the check writes both answers
        // itself.
        bool inLine = true, near = true;
        mode->CheckLineOfFire(&shot, Vector3(0.0f, 0.0f, -200.0f), inLine, near);
        EXPECT_EQ(inLine, c.inLine) << c.enemy.x;
        EXPECT_EQ(near, c.near) << c.enemy.x;
        // Takes this enemy out of the search; otherwise the one in line would also decide the
        // later cases.
        mode->DisableObject(enemy);
    }
}

TEST_F(GameModeQueriesTest, NavMeshHeightWithoutNavigationIsThePositionsOwn)
{
    EXPECT_FLOAT_EQ(mode->GetNavMeshHeight(Vector3(1.0f, 7.5f, 2.0f), 10.0f), 7.5f);
    Vector3 p(4.0f, 4.0f, 4.0f);
    // Starting from (4, 4, 4) shows that an unknown name sets the position to zero instead of
    // leaving the caller's value.
    mode->FindMapDefPosition(p, "nothing");
    EXPECT_EQ(p, Vector3());
}
