// The team AIs of the match modes, on modes without a map: the deathmatch front (progress along the five
// waypoints, the front of the leading half, advancing and falling back, re-orders), the base team's home and
// its sharing of bases by count and tier, the flag team's groups, presence, roles and the carrier's urgency,
// and the hill team's two orders. Units are tanks with a navigator controller (and, where the urgency is
// read, a navigator).
#include "CustomModeFixture.h"
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/GameBaseDef.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameModes/GameModeCTF.h"
#include "Game/GameModes/GameModeCustomCTB.h"
#include "Game/GameModes/GameModeKOH.h"
#include "Game/GameModes/GameModeTDM.h"
#include "Game/GameObjects/CaptureBaseObjects.h"
#include "Game/GameObjects/FlagObject.h"
#include "Game/GameObjects/GameAI/NavigatorAI.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/TeamAI_CTB.h"
#include "Game/GameObjects/TeamAI_CTF.h"
#include "Game/GameObjects/TeamAI_KOH.h"
#include "Game/GameObjects/TeamAI_TDM.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace team_ais_test
{
int g_reports = 0;
int IgnoreAndCount(const char*, const char*)
{
    ++g_reports;
    return ASSERT_ANSWER_IGNORE;
}

class TeamAIsTest : public custom_mode_fixture::CustomModeTest
{
protected:
    TeamAIsTest() : CustomModeTest(21) {}
    void TearDown() override
    {
        SetAssertAnswerOverride(nullptr);
        CustomModeTest::TearDown();
        for (TankDef* def : m_tankDefs)
            delete def;
        for (GameBaseDef* def : m_baseDefs)
            delete def;
    }
    // A computer tank of the team at the point, with a navigator controller (and a navigator on request),
    // in play in the mode. Its team's AI, when the team has one, hears of it.
    TankObject* AddUnit(GameModeCustom& mode, int team, const Vector3& at, bool navigator = false)
    {
        m_tankDefs.push_back(new TankDef());
        TankObject* tank = new TankObject(m_tankDefs.back());
        tank->SetPosition(at);
        mode.AddObject(tank);
        GameActor* actor = new GameActor();
        actor->SetKind(ACTOR_KIND_AI);
        actor->SetObject(tank);
        auto* controller = new NavigatorAIController();
        if (navigator)
            actor->SetAIAndController(new NavigatorAI(2), controller);
        else
            actor->SetController(controller);
        mode.AddActor(actor);
        controller->Halt(-1.0f);
        tank->SetTeam(team);
        return tank;
    }
    // A tank without an actor.
    TankObject* AddBareTank(GameModeCustom& mode)
    {
        m_tankDefs.push_back(new TankDef());
        TankObject* tank = new TankObject(m_tankDefs.back());
        mode.AddObject(tank);
        return tank;
    }
    GameBaseObject* AddBase(GameModeCustom& mode, const Vector3& at, float radius = 50.0f)
    {
        auto* def = new GameBaseDef();
        def->radius = radius;
        def->SetPosition(at);
        m_baseDefs.push_back(def);
        auto* base = new GameBaseObject(def);
        base->SetPosition(at);
        mode.AddObject(base);
        return base;
    }
    static NavigatorAIController* Controller(GameObject* unit)
    {
        return dynamic_cast<NavigatorAIController*>(unit->GetActor()->GetController());
    }
    static void SetSpawns(GameModeCustom& mode, const Vector3& own, const Vector3& enemy)
    {
        mode.InitSpawnPointSelection();
        mode.GetSpawnPointDef(0, SpawnPointDef::SPAWN_BASE)->SetPosition(own);
        mode.GetSpawnPointDef(1, SpawnPointDef::SPAWN_BASE)->SetPosition(enemy);
    }

private:
    std::vector<TankDef*> m_tankDefs;
    std::vector<GameBaseDef*> m_baseDefs;
};

// A flag match whose state the tests set.
class FlagMatch : public custom_mode_fixture::TankRecording<GameModeCTF>
{
public:
    void SetState(uint8_t state) { m_matchState = state; }
};

// A build whose body card carries the tier.
struct TieredBuild
{
    explicit TieredBuild(int tier)
    {
        data.type = CARD_BODY;
        data.tier = tier;
        auto* card = new CardCfg();
        card->cardId = 1;
        card->cardData = &data;
        build.cards.Push(card);
    }
    CardDataCfg data;
    StackCfg build;
};
} // namespace team_ais_test

using namespace team_ais_test;

// --- team deathmatch -----------------------------------------------------------------------------------------

class TeamAITDMTest : public TeamAIsTest
{
protected:
    void SetUp() override
    {
        TeamAIsTest::SetUp();
        mode = Make<GameModeTDM>();
        // Waypoints every 100 along x: 0, 100, 200, 300, 400.
        SetSpawns(*mode, Vector3(0, 0, 0), Vector3(400, 0, 0));
        ai = std::make_unique<TeamAI_TDM>(mode->GetTeamList()->GetTeam(0), mode);
    }
    void TearDown() override
    {
        ai.reset();
        TeamAIsTest::TearDown();
    }
    TankObject* Add(float x)
    {
        TankObject* tank = AddUnit(*mode, 0, Vector3(x, 0, 0));
        ai->AddUnit(tank);
        return tank;
    }
    GameModeTDM* mode = nullptr;
    std::unique_ptr<TeamAI_TDM> ai;
};

TEST_F(TeamAITDMTest, WaypointsAndProgressAlongThem)
{
    for (int i = 0; i < TeamAI_TDM::kWaypointCount; ++i)
        EXPECT_FLOAT_EQ(ai->GetWaypoint(i).x, 100.0f * i);
    struct Row
    {
        Vector3 point;
        float progress;
    };
    const Row rows[] = {
        {Vector3(150, 0, 0), 1.5f},   // between 1 and 2: the tie keeps the earlier as the nearest
        {Vector3(120, 0, 40), 1.2f},  // off the line: only the part along it counts
        {Vector3(-50, 0, 0), -0.5f},  // behind the own end, not clamped
        {Vector3(450, 0, 0), 4.5f},   // beyond the enemy end
        {Vector3(300, 0, 0), 3.0f},   // on a waypoint
        {Vector3(280, 0, 0), 2.8f},   // nearest 3, second 2: n - t
    };
    for (const Row& row : rows)
        EXPECT_NEAR(ai->GetProgress(row.point), row.progress, 1e-4f) << row.point.x << " " << row.point.z;

    // Both spawn points at one place: every waypoint coincides and a point sits on the nearest one.
    SetSpawns(*mode, Vector3(50, 0, 50), Vector3(50, 0, 50));
    TeamAI_TDM flat(mode->GetTeamList()->GetTeam(0), mode);
    const float progress = flat.GetProgress(Vector3(80, 0, 10));
    EXPECT_FALSE(std::isnan(progress));
    EXPECT_FLOAT_EQ(progress, 0.0f);
}

TEST_F(TeamAITDMTest, FrontIsTheMeanOfTheLeadingHalf)
{
    struct Row
    {
        std::vector<float> xs;
        float front;
    };
    const Row rows[] = {
        {{}, 0.0f},
        {{250}, 0.0f},                    // one unit: no leading half
        {{250, 350, 50, 0}, 3.0f},        // the two leading: 3.5 and 2.5
        {{250, 350, 50}, 3.5f},           // three: the one leading
        {{-100, -50}, 0.0f},              // a mean not above 0
        {{600, 700, 0, 0}, 5.0f},         // at most the waypoint count
    };
    for (const Row& row : rows)
    {
        std::vector<TankObject*> tanks;
        for (float x : row.xs)
            tanks.push_back(Add(x));
        EXPECT_FLOAT_EQ(ai->GetFront(), row.front) << row.xs.size() << " units";
        for (TankObject* tank : tanks)
            ai->RemoveUnit(tank);
        ASSERT_EQ(ai->GetUnits().Length(), 0);
    }
}

TEST_F(TeamAITDMTest, OneUnitIsSentToRoamRoundWaypointOne)
{
    TankObject* tank = Add(0);
    ai->AddUnit(tank); // once only
    ASSERT_EQ(ai->GetUnits().Length(), 1);
    for (int update = 0; update < 3; ++update)
    {
        ai->Update();
        EXPECT_FLOAT_EQ(ai->GetLastFront(), 0.0f);
        EXPECT_EQ(ai->GetTargetWaypoint(), 1);
    }
    NavigatorAIController* controller = Controller(tank);
    EXPECT_EQ(controller->GetActionKind(), AI_ROAMING);
    EXPECT_FLOAT_EQ(controller->GetRoamCentre().x, 100.0f);
    EXPECT_FLOAT_EQ(controller->GetRoamRadius(), TeamAI_TDM::kRoamRadius);
    // A tank without a build's weapon reach attacks within the default radius.
    EXPECT_FLOAT_EQ(controller->GetAttackRadius(), TeamAI_TDM::kDefaultAttackRadius);

    // A unit without a controller gets no record.
    TankObject* bare = AddBareTank(*mode);
    ai->AddUnit(bare);
    EXPECT_EQ(ai->GetUnits().Length(), 1);
}

TEST_F(TeamAITDMTest, AdvancesToTheEnemyEndThenFallsBackAndAdvancesAgain)
{
    TankObject* a = Add(350);
    TankObject* b = Add(350);
    ai->Update(); // front exactly 3.5: falls back, this update's target still 4
    EXPECT_TRUE(ai->IsFallingBack());
    EXPECT_EQ(ai->GetTargetWaypoint(), 4);
    a->SetPosition(Vector3(360, 0, 0));
    b->SetPosition(Vector3(360, 0, 0));
    ai->Update(); // 3.6 falling back: floor - 1
    EXPECT_EQ(ai->GetTargetWaypoint(), 2);
    EXPECT_FLOAT_EQ(Controller(a)->GetRoamCentre().x, 200.0f);
    a->SetPosition(Vector3(60, 0, 0));
    b->SetPosition(Vector3(60, 0, 0));
    ai->Update(); // 0.6: still falling back, to waypoint 0
    EXPECT_TRUE(ai->IsFallingBack());
    EXPECT_EQ(ai->GetTargetWaypoint(), 0);
    a->SetPosition(Vector3(40, 0, 0));
    b->SetPosition(Vector3(40, 0, 0));
    ai->Update(); // 0.4: advances again from the next update on
    EXPECT_FALSE(ai->IsFallingBack());
    EXPECT_EQ(ai->GetTargetWaypoint(), 0);
    ai->Update();
    EXPECT_EQ(ai->GetTargetWaypoint(), 1);
}

TEST_F(TeamAITDMTest, AUnitAtOrPastItsWaypointIsReorderedEveryUpdate)
{
    struct Row
    {
        float x;
        bool reordered; // on the second update, after the first sent it to waypoint 1
    };
    const Row rows[] = {{150, true}, {100, true}, {50, false}};
    for (const Row& row : rows)
    {
        TankObject* tank = Add(row.x);
        ai->Update();
        NavigatorAIController* controller = Controller(tank);
        EXPECT_EQ(controller->GetActionKind(), AI_ROAMING);
        controller->Halt(-1.0f);
        ai->Update();
        EXPECT_EQ(controller->GetActionKind(), row.reordered ? AI_ROAMING : AI_HALT) << row.x;
        ai->RemoveUnit(tank);
    }
}

// --- capture the base ----------------------------------------------------------------------------------------

class TeamAICTBTest : public TeamAIsTest
{
protected:
    void SetUp() override
    {
        TeamAIsTest::SetUp();
        mode = Make<GameModeCTB>();
        SetSpawns(*mode, Vector3(0, 0, 0), Vector3(1000, 0, 0));
    }
    GameModeCTB* mode = nullptr;
};

TEST_F(TeamAICTBTest, HomeEnemyHomeAndTheOtherBasesNearestFirst)
{
    GameBaseObject* home = AddBase(*mode, Vector3(10, 0, 0));
    GameBaseObject* far = AddBase(*mode, Vector3(600, 0, 0));
    GameBaseObject* enemyHome = AddBase(*mode, Vector3(990, 0, 0));
    GameBaseObject* near = AddBase(*mode, Vector3(300, 0, 0));
    for (GameBaseObject* base : {home, far, enemyHome, near})
        mode->AddBase(base);
    TeamAI_CTB ai(mode->GetTeamList()->GetTeam(0), mode);
    EXPECT_EQ(ai.GetHomeBase(), home);
    ASSERT_EQ(ai.GetBases().Length(), 2);
    EXPECT_EQ(ai.GetBases()[0].base, near);
    EXPECT_EQ(ai.GetBases()[1].base, far);
    TeamAI_CTB other(mode->GetTeamList()->GetTeam(1), mode);
    EXPECT_EQ(other.GetHomeBase(), enemyHome);
    EXPECT_EQ(other.GetBases()[0].base, far);
}

TEST_F(TeamAICTBTest, TwoBasesSendEveryUnitHome)
{
    GameBaseObject* home = AddBase(*mode, Vector3(10, 0, 0));
    GameBaseObject* enemyHome = AddBase(*mode, Vector3(990, 0, 0));
    mode->AddBase(home);
    mode->AddBase(enemyHome);
    home->SetBaseTeam(0);
    TeamAI_CTB ai(mode->GetTeamList()->GetTeam(0), mode);
    EXPECT_EQ(ai.GetBases().Length(), 0);
    for (int i = 0; i < 3; ++i)
    {
        TankObject* tank = AddUnit(*mode, 0, Vector3(0, 0, 0));
        ai.AddUnit(tank);
        EXPECT_EQ(ai.GetAssignedBase(tank), home);
        NavigatorAIController* controller = Controller(tank);
        EXPECT_EQ(controller->GetActionKind(), AI_MOVE_AGGR);
        EXPECT_LE(std::hypot(controller->GetMoveDestination().x - 10.0f, controller->GetMoveDestination().z), 50.0f);
    }
}

TEST_F(TeamAICTBTest, BasesSharedByCountThenTierThenNearness)
{
    GameBaseObject* home = AddBase(*mode, Vector3(10, 0, 0));
    GameBaseObject* enemyHome = AddBase(*mode, Vector3(990, 0, 0));
    GameBaseObject* near = AddBase(*mode, Vector3(300, 0, 0));
    GameBaseObject* middle = AddBase(*mode, Vector3(450, 0, 0));
    GameBaseObject* far = AddBase(*mode, Vector3(600, 0, 0));
    for (GameBaseObject* base : {far, home, middle, enemyHome, near})
        mode->AddBase(base);
    home->SetBaseTeam(0);
    TeamAI_CTB ai(mode->GetTeamList()->GetTeam(0), mode);
    ASSERT_EQ(ai.GetBases().Length(), 3);

    // Four tier-0 units one after another: 1-0-0, 1-1-0, 1-1-1, 2-1-1.
    const int counts[4][3] = {{1, 0, 0}, {1, 1, 0}, {1, 1, 1}, {2, 1, 1}};
    GameBaseObject* expected[4] = {near, middle, far, near};
    std::vector<TankObject*> units;
    for (int i = 0; i < 4; ++i)
    {
        units.push_back(AddUnit(*mode, 0, Vector3()));
        ai.AddUnit(units.back());
        EXPECT_EQ(ai.GetAssignedBase(units.back()), expected[i]) << "unit " << i;
        int seen[3] = {0, 0, 0};
        for (const TeamAI_CTB::UnitInfo* record : ai.GetUnits())
            for (int b = 0; b < 3; ++b)
                if (record->target == &ai.GetBases()[b])
                    ++seen[b];
        for (int b = 0; b < 3; ++b)
            EXPECT_EQ(seen[b], counts[i][b]) << "unit " << i << " base " << b;
    }

}

TEST_F(TeamAICTBTest, EqualCountsGoWhereTheUnitsTierIsFewer)
{
    GameBaseObject* home = AddBase(*mode, Vector3(10, 0, 0));
    GameBaseObject* enemyHome = AddBase(*mode, Vector3(990, 0, 0));
    GameBaseObject* near = AddBase(*mode, Vector3(300, 0, 0));
    GameBaseObject* middle = AddBase(*mode, Vector3(450, 0, 0));
    GameBaseObject* far = AddBase(*mode, Vector3(600, 0, 0));
    for (GameBaseObject* base : {home, enemyHome, near, middle, far})
        mode->AddBase(base);
    home->SetBaseTeam(0);
    TeamAI_CTB ai(mode->GetTeamList()->GetTeam(0), mode);
    struct Row
    {
        int tier;
        GameBaseObject* base;
    };
    const Row rows[] = {
        {0, near},   // all empty: the nearest
        {2, middle}, // fewest in all
        {0, far},    // fewest in all
        {2, near},   // all at one: near and far hold no tier 2, near is nearer
        {2, far},    // middle and far at one: far holds no tier 2
        {0, middle}, // middle is the only one at one
    };
    std::vector<std::unique_ptr<TieredBuild>> builds;
    std::vector<TankObject*> tanks;
    for (const Row& row : rows)
    {
        builds.push_back(std::make_unique<TieredBuild>(row.tier));
        TankObject* tank = AddUnit(*mode, 0, Vector3());
        tank->SetStackCfg(&builds.back()->build);
        tanks.push_back(tank);
        ai.AddUnit(tank);
        EXPECT_EQ(ai.GetAssignedBase(tank), row.base) << "unit " << tanks.size() - 1 << " of tier " << row.tier;
    }
    for (TankObject* tank : tanks)
        tank->SetStackCfg(nullptr);
}

TEST_F(TeamAICTBTest, WhileTheHomeIsLostNewUnitsGoHomeAndKeepTheirBaseOnceSent)
{
    GameBaseObject* home = AddBase(*mode, Vector3(10, 0, 0));
    GameBaseObject* enemyHome = AddBase(*mode, Vector3(990, 0, 0));
    GameBaseObject* near = AddBase(*mode, Vector3(300, 0, 0));
    for (GameBaseObject* base : {home, enemyHome, near})
        mode->AddBase(base);
    TeamAI_CTB ai(mode->GetTeamList()->GetTeam(0), mode);
    TankObject* first = AddUnit(*mode, 0, Vector3());
    ai.AddUnit(first); // the home is nobody's yet
    EXPECT_EQ(ai.GetAssignedBase(first), home);
    ai.Update(); // the home is not held: nothing
    EXPECT_EQ(ai.GetAssignedBase(first), home);
    home->SetBaseTeam(0);
    ai.Update(); // held: a unit without a base is assigned
    EXPECT_EQ(ai.GetAssignedBase(first), near);
    home->SetBaseTeam(1);
    TankObject* second = AddUnit(*mode, 0, Vector3());
    ai.AddUnit(second);
    EXPECT_EQ(ai.GetAssignedBase(second), home);
    EXPECT_EQ(ai.GetAssignedBase(first), near); // kept
    NavigatorAIController* controller = Controller(second);
    EXPECT_EQ(controller->GetActionKind(), AI_MOVE_AGGR);
    ASSERT_EQ(controller->GetQueuedActionCount(), 1);
    EXPECT_EQ(controller->GetQueuedAction(0)->kind, AI_ROAMING);
    EXPECT_FLOAT_EQ(controller->GetQueuedAction(0)->location.x, 10.0f);
    EXPECT_FLOAT_EQ(controller->GetQueuedAction(0)->roamRadius, 37.5f);

    // A tier outside 0..2 is reported and gets no order.
    g_reports = 0;
    SetAssertAnswerOverride(&IgnoreAndCount);
    home->SetBaseTeam(0);
    TieredBuild bad(5);
    TankObject* odd = AddUnit(*mode, 0, Vector3());
    odd->SetStackCfg(&bad.build);
    ai.AddUnit(odd);
    EXPECT_EQ(g_reports, 1);
    EXPECT_EQ(Controller(odd)->GetActionKind(), AI_HALT);
    odd->SetStackCfg(nullptr);
}

// --- capture the flag ----------------------------------------------------------------------------------------

class TeamAICTFTest : public TeamAIsTest
{
protected:
    void SetUp() override
    {
        TeamAIsTest::SetUp();
        mode = Make<FlagMatch>();
        mode->InitSpawnPointSelection();
        mode->GetSpawnPointDef(0, SpawnPointDef::SPAWN_FLAG)->SetPosition(Vector3(0, 0, 0));
        mode->GetSpawnPointDef(1, SpawnPointDef::SPAWN_FLAG)->SetPosition(Vector3(0, 0, -1000));
        mode->GetTeamList()->SetAllRelations(TEAM_RELATION_ENEMY);
    }
    void MakeFlags()
    {
        mode->CreateFlag(0);
        mode->CreateFlag(1);
        own = mode->GetFlagObject(0);
        enemy = mode->GetFlagObject(1);
        ASSERT_TRUE(own && enemy);
        own->SetPosition(Vector3(0, 0, 0));
        enemy->SetPosition(Vector3(0, 0, -1000));
        mode->SetState(MATCH_STATE_RUNNING);
    }
    const TeamAI_CTF::UnitInfo* Record(TeamAI_CTF& ai, GameObject* unit)
    {
        for (const TeamAI_CTF::UnitInfo* record : ai.GetUnits())
            if (record->unit == unit)
                return record;
        return nullptr;
    }
    FlagMatch* mode = nullptr;
    FlagObject* own = nullptr;
    FlagObject* enemy = nullptr;
};

TEST_F(TeamAICTFTest, UnitsAlternateGroupsAndRefillTheSmallerOne)
{
    MakeFlags();
    TeamAI_CTF ai(mode->GetTeamList()->GetTeam(0), mode);
    std::vector<TankObject*> units;
    for (int i = 0; i < 4; ++i)
    {
        units.push_back(AddUnit(*mode, 0, Vector3()));
        ai.AddUnit(units.back());
        EXPECT_EQ(Record(ai, units.back())->group, i % 2);
    }
    ai.RemoveUnit(units[1]);
    ai.RemoveUnit(units[3]);
    EXPECT_EQ(ai.GetGroupCount(0), 2);
    EXPECT_EQ(ai.GetGroupCount(1), 0);
    const int refill[] = {1, 1, 0};
    for (int expected : refill)
    {
        TankObject* tank = AddUnit(*mode, 0, Vector3());
        ai.AddUnit(tank);
        EXPECT_EQ(Record(ai, tank)->group, expected);
    }
}

TEST_F(TeamAICTFTest, PresenceFallsOffToNothingAtThreeHundred)
{
    MakeFlags();
    TeamAI_CTF ai(mode->GetTeamList()->GetTeam(0), mode);
    struct Row
    {
        float distance;
        float presence;
    };
    const Row rows[] = {{0, 1.0f}, {150, 0.5f}, {225, 0.25f}, {300, 0.0f}, {450, 0.0f}};
    for (const Row& row : rows)
    {
        TankObject* enemyTank = AddUnit(*mode, 1, Vector3(row.distance, 0, -500));
        EXPECT_NEAR(ai.GetPresence(1, Vector3(0, 0, -500)), row.presence, 1e-5f) << row.distance;
        mode->RemoveObject(enemyTank);
        delete enemyTank;
    }
    // The flags (and spawn points) of a team are no presence; the flag of team 1 sits at (0, 0, -1000).
    EXPECT_FLOAT_EQ(ai.GetPresence(1, Vector3(0, 0, -1000)), 0.0f);
}

TEST_F(TeamAICTFTest, ALoneUnitNearItsOwnFlagGoesForTheEnemysInEitherGroup)
{
    MakeFlags();
    TeamAI_CTF ai(mode->GetTeamList()->GetTeam(0), mode);
    // Far apart, so that each one's own presence is itself alone.
    TankObject* a = AddUnit(*mode, 0, Vector3(-200, 0, -100));
    TankObject* b = AddUnit(*mode, 0, Vector3(200, 0, -100));
    ai.AddUnit(a);
    ai.AddUnit(b);
    ai.Update();
    for (TankObject* tank : {a, b})
    {
        EXPECT_EQ(Record(ai, tank)->role, TeamAI_CTF::ROLE_TAKE_FLAG);
        NavigatorAIController* controller = Controller(tank);
        EXPECT_EQ(controller->GetActionKind(), AI_MOVE_AGGR);
        EXPECT_FLOAT_EQ(controller->GetMoveDestination().z, -1000.0f);
        const float timer = Record(ai, tank)->decisionTimer;
        EXPECT_GE(timer, 10.0f - 1e-3f);
        EXPECT_LT(timer, 15.0f);
    }
    // An enemy beside b, in group 1, tips it to defend: one enemy's worth against its own 1 (not more).
    AddUnit(*mode, 1, Vector3(200, 0, -100));
    ai.ResetRoles();
    ai.Update();
    EXPECT_EQ(Record(ai, a)->role, TeamAI_CTF::ROLE_TAKE_FLAG);
    EXPECT_EQ(Record(ai, b)->role, TeamAI_CTF::ROLE_DEFEND);
    EXPECT_EQ(Controller(b)->GetActionKind(), AI_DEFEND);
    EXPECT_EQ(Controller(b)->GetDefendedObject(), own);
}

TEST_F(TeamAICTFTest, APickUpMakesEveryUnitDecideAgain)
{
    MakeFlags();
    GameTeam* team = mode->GetTeamList()->GetTeam(0);
    auto* ai = new TeamAI_CTF(team, mode);
    team->SetTeamAI(ai); // hears of the team's units as they join
    TankObject* runner = AddUnit(*mode, 0, Vector3(0, 0, -990));
    TankObject* mate = AddUnit(*mode, 0, Vector3(0, 0, -700));
    TankObject* guard = AddUnit(*mode, 0, Vector3(0, 0, -100));
    TankObject* thief = AddUnit(*mode, 1, Vector3(0, 0, 10));
    AddUnit(*mode, 1, Vector3(5, 0, -100)); // beside the guard
    ASSERT_EQ(ai->GetUnits().Length(), 3);
    ai->Update();
    EXPECT_EQ(Record(*ai, runner)->role, TeamAI_CTF::ROLE_TAKE_FLAG);
    EXPECT_EQ(Record(*ai, guard)->role, TeamAI_CTF::ROLE_DEFEND);

    mode->OnFlagTouched(enemy, runner);
    ASSERT_EQ(enemy->GetCarrier(), runner);
    ai->Update();
    EXPECT_EQ(Record(*ai, runner)->role, TeamAI_CTF::ROLE_CARRY_HOME);
    EXPECT_EQ(Controller(runner)->GetActionKind(), AI_MOVE_AGGR);
    EXPECT_FLOAT_EQ(Controller(runner)->GetMoveDestination().z, own->GetPosition().z);
    EXPECT_EQ(Record(*ai, mate)->role, TeamAI_CTF::ROLE_ESCORT);
    EXPECT_EQ(Controller(mate)->GetActionKind(), AI_DEFEND_AGGR);
    EXPECT_EQ(Controller(mate)->GetDefendedObject(), runner);
    EXPECT_EQ(Record(*ai, guard)->role, TeamAI_CTF::ROLE_DEFEND);
    EXPECT_EQ(Controller(guard)->GetActionKind(), AI_DEFEND);

    // The own flag taken as well: the carrier hunts its thief, the defender attacks the thief.
    mode->OnFlagTouched(own, thief);
    ASSERT_EQ(own->GetCarrier(), thief);
    ai->Update();
    EXPECT_EQ(ai->GetLastOwnFlagCarrier(), thief);
    EXPECT_EQ(Record(*ai, runner)->role, TeamAI_CTF::ROLE_CARRY_AND_HUNT);
    EXPECT_EQ(Controller(runner)->GetActionKind(), AI_ATTACKTARGET_AGGR);
    EXPECT_EQ(Record(*ai, guard)->role, TeamAI_CTF::ROLE_DEFEND);
    EXPECT_EQ(Controller(guard)->GetActionKind(), AI_ATTACKTARGET_AGGR);

    // The thief leaves the match (dropping the flag first, as the mode's step does): the other team's AI
    // forgets it before it is deleted, and the change of carrier re-decides every unit.
    mode->DropFlag(own);
    mode->RemoveObject(thief);
    EXPECT_EQ(ai->GetLastOwnFlagCarrier(), nullptr);
    delete thief;
    ai->Update();
    EXPECT_EQ(Record(*ai, runner)->role, TeamAI_CTF::ROLE_CARRY_HOME);
    team->SetTeamAI(nullptr);
}

// A runner keeps its role from one decision to the next, but its run must still lead to the flag: a flag shot
// down comes back elsewhere by its base, and a run that ended without the touch leaves the unit halted. Either
// way the next decision sends it to where the flag is now; a run still on course is left alone.
TEST_F(TeamAICTFTest, ARunnerWhoseRunNoLongerLeadsToTheFlagIsSentAgain)
{
    MakeFlags();
    TeamAI_CTF ai(mode->GetTeamList()->GetTeam(0), mode);
    TankObject* runner = AddUnit(*mode, 0, Vector3(-200, 0, -100));
    ai.AddUnit(runner);
    ai.Update();
    TeamAI_CTF::UnitInfo* record = ai.GetUnits()[0];
    ASSERT_EQ(record->role, TeamAI_CTF::ROLE_TAKE_FLAG);
    NavigatorAIController* controller = Controller(runner);
    struct Step
    {
        const char* what;
        Vector3 flag;
        bool halted;
        Vector3 sentTo;
    } steps[] = {{"on course", Vector3(0, 0, -1000), false, Vector3(0, 0, -1000)},
                 {"the flag 3 off, within the touch", Vector3(3, 0, -1000), false, Vector3(0, 0, -1000)},
                 {"the flag back 30 off", Vector3(30, 0, -1000), false, Vector3(30, 0, -1000)},
                 {"the run ended short", Vector3(30, 0, -1000), true, Vector3(30, 0, -1000)}};
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        enemy->SetPosition(step.flag);
        if (step.halted)
            controller->Halt(-1.0f);
        ai.DecideRole(*record);
        EXPECT_EQ(record->role, TeamAI_CTF::ROLE_TAKE_FLAG);
        EXPECT_EQ(controller->GetActionKind(), AI_MOVE_AGGR);
        EXPECT_FLOAT_EQ(controller->GetMoveDestination().x, step.sentTo.x);
        EXPECT_FLOAT_EQ(controller->GetMoveDestination().z, step.sentTo.z);
    }
}

TEST_F(TeamAICTFTest, TheCarrierGainsUrgencyByTheTeamTimer)
{
    MakeFlags();
    GameTeam* team = mode->GetTeamList()->GetTeam(0);
    team->SetTeamAI(new TeamAI_CTF(team, mode));
    TankObject* runner = AddUnit(*mode, 0, Vector3(0, 0, -990), true);
    ASSERT_EQ(static_cast<TeamAI_CTF*>(team->GetTeamAI())->GetUnits().Length(), 1);
    NavigatorAI* navigator = Controller(runner)->GetNavigator();
    ASSERT_NE(navigator, nullptr);
    mode->OnFlagTouched(enemy, runner);
    ASSERT_EQ(enemy->GetCarrier(), runner);
    GameTeamList* teams = mode->GetTeamList();
    FrameTime = 1.0f / 24.0f;
    // Team 0's turn comes every 127 steps: the first turn finds its timer at 0.
    teams->UpdateNextTeam();
    const float before = navigator->GetUrgency();
    for (int step = 1; step < TEAM_COUNT; ++step)
        teams->UpdateNextTeam();
    const float timer = teams->GetTeamTimer(0);
    EXPECT_NEAR(timer, TEAM_COUNT / 24.0f, 1e-3f);
    teams->UpdateNextTeam();
    EXPECT_NEAR(navigator->GetUrgency() - before, TeamAI_CTF::kCarrierUrgencyRate * timer, 1e-2f);
    team->SetTeamAI(nullptr);
}

TEST_F(TeamAICTFTest, WithoutFlagObjectsOneReportAndNoOrders)
{
    TeamAI_CTF ai(mode->GetTeamList()->GetTeam(0), mode);
    TankObject* tank = AddUnit(*mode, 0, Vector3());
    ai.AddUnit(tank);
    g_reports = 0;
    SetAssertAnswerOverride(&IgnoreAndCount);
    for (int i = 0; i < 3; ++i)
        ai.Update();
    EXPECT_EQ(g_reports, 1);
    EXPECT_EQ(Controller(tank)->GetActionKind(), AI_HALT);
    EXPECT_EQ(Record(ai, tank)->role, TeamAI_CTF::ROLE_NONE);
}

// --- king of the hill ----------------------------------------------------------------------------------------

TEST_F(TeamAIsTest, HillOrdersDriveIntoItsCircleThenRoamWithinThreeQuarters)
{
    GameModeKOH* mode = Make<GameModeKOH>();
    GameBaseObject* hill = AddBase(*mode, Vector3(100, 0, -200), 50.0f);
    TeamAI_KOH ai(mode->GetTeamList()->GetTeam(0), mode, hill);
    for (int i = 0; i < 40; ++i)
    {
        TankObject* tank = AddUnit(*mode, 0, Vector3());
        ai.AddUnit(tank);
        NavigatorAIController* controller = Controller(tank);
        ASSERT_EQ(controller->GetActionKind(), AI_MOVE_AGGR);
        const Vector3 d = controller->GetMoveDestination() - hill->GetPosition();
        EXPECT_LE(std::hypot(d.x, d.z), 50.0f + 1e-3f);
        ASSERT_EQ(controller->GetQueuedActionCount(), 1);
        const NavigatorAIController::QueuedActionInfo* roam = controller->GetQueuedAction(0);
        EXPECT_EQ(roam->kind, AI_ROAMING);
        EXPECT_FLOAT_EQ(roam->location.x, 100.0f);
        EXPECT_FLOAT_EQ(roam->location.z, -200.0f);
        EXPECT_FLOAT_EQ(roam->roamRadius, 37.5f);
        // A second add orders it again, the first queue emptied first.
        controller->Halt(-1.0f);
        ai.AddControlledUnit(tank);
        EXPECT_EQ(controller->GetActionKind(), AI_MOVE_AGGR);
        EXPECT_EQ(controller->GetQueuedActionCount(), 1);
    }
    // No hill: nobody is sent anywhere.
    TeamAI_KOH none(mode->GetTeamList()->GetTeam(1), mode, nullptr);
    TankObject* tank = AddUnit(*mode, 1, Vector3());
    none.AddUnit(tank);
    EXPECT_EQ(Controller(tank)->GetActionKind(), AI_HALT);
}
