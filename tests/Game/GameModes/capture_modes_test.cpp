// The base, hill and flag modes without a map: the hill's shares and end, the resource tick and the lead, the
// announcer, the all-bases event, the flag rules, the facing of new tanks and the bases' influence.
#include "CustomModeFixture.h"
#include "Game/GameMap/Script/defs/FlagDef.h"
#include "Game/GameMap/Script/defs/GameBaseDef.h"
#include "Game/GameModes/GameModeCTF.h"
#include "Game/GameModes/GameModeCustomCTB.h"
#include "Game/GameModes/GameModeKOH.h"
#include "Game/GameObjects/CaptureBaseObjects.h"
#include "Game/GameObjects/TeamAI_CTB.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameTeam.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace capture_modes_test
{
template <typename Base> class CaptureRecording : public custom_mode_fixture::TankRecording<Base>
{
public:
    CaptureRecording() { this->makePlayerActor = true; }
    std::vector<int> voices;
    bool playerSideWon = true;
    void PlayVoiceLine(int line, float) override { voices.push_back(line); }
    bool IsPlayerWinner() override { return playerSideWon; }
    bool IsPlayerTie() override { return false; }
    void SetState(uint8_t state) { this->m_matchState = state; }
    int Count(int event) const { return int(std::count(this->events.begin(), this->events.end(), event)); }
};

class CaptureModesTest : public custom_mode_fixture::CustomModeTest
{
protected:
    void TearDown() override
    {
        CustomModeTest::TearDown();
        for (GameBaseDef* def : m_baseDefs)
            delete def;
        for (TankDef* def : m_tankDefs)
            delete def;
    }
    // A base of the mode at the point, of gain 1 and maximum influence max.
    GameBaseObject* AddBase(GameModeCustom& mode, const Vector3& at, float max = 100.0f)
    {
        auto* def = new GameBaseDef();
        def->resourcesGain = 1.0f;
        def->maxInfluence = max;
        def->SetPosition(at);
        m_baseDefs.push_back(def);
        auto* base = new GameBaseObject(def);
        base->SetPosition(at);
        mode.AddObject(base);
        return base;
    }
    TankObject* AddTank(GameModeCustom& mode, int team, const Vector3& at)
    {
        m_tankDefs.push_back(new TankDef());
        TankObject* tank = new TankObject(m_tankDefs.back());
        tank->SetTeam(team);
        tank->SetPosition(at);
        mode.AddObject(tank);
        return tank;
    }
    static void GiveTeamScores(GameModeCustom& mode)
    {
        for (int team = 0; team < 2; ++team)
            if (!mode.GetTeamList()->GetTeam(team)->GetScore())
                mode.GetTeamList()->GetTeam(team)->SetScore(new GameTeamScore());
    }
    static void SetResources(GameModeCustom& mode, float r0, float r1)
    {
        mode.GetTeamList()->GetTeam(0)->GetScore()->SetValue(GameModeCTB::kResourceEvent, r0);
        mode.GetTeamList()->GetTeam(1)->GetScore()->SetValue(GameModeCTB::kResourceEvent, r1);
    }
    // The player's tank alone (a host's set-up), running.
    template <typename Mode> Mode* MakeHosted()
    {
        auto* mode = Make<Mode>();
        NetworkGameHandler::GetInstance().SetHost(true);
        mode->SetupMatch();
        NetworkGameHandler::GetInstance().SetHost(false);
        mode->SetState(MATCH_STATE_RUNNING);
        GiveTeamScores(*mode);
        return mode;
    }

    std::vector<GameBaseDef*> m_baseDefs;
    std::vector<TankDef*> m_tankDefs;
};
} // namespace capture_modes_test

using namespace capture_modes_test;

TEST_F(CaptureModesTest, HillSharesAndFill)
{
    struct Row
    {
        float v, max, share0, share1, fill;
    };
    const Row rows[] = {
        {51.0f, 100.0f, 0.5f, 0.0f, 0.755f},
        {-76.0f, 100.0f, 0.0f, 0.75f, 0.12f},
        {0.0f, 100.0f, 0.0f, 0.0f, 0.5f},
        {5.0f, 0.0f, 0.0f, 0.0f, 0.0f}, // no maximum: nothing to divide by
    };
    for (const Row& row : rows)
    {
        float s0 = -1.0f, s1 = -1.0f;
        GameModeKOH::ComputeShares(row.v, row.max, s0, s1);
        EXPECT_FLOAT_EQ(s0, row.share0) << row.v << " " << row.max;
        EXPECT_FLOAT_EQ(s1, row.share1) << row.v << " " << row.max;
        EXPECT_FLOAT_EQ(GameModeKOH::ComputeFill(row.v, row.max), row.fill) << row.v << " " << row.max;
    }
}

TEST_F(CaptureModesTest, HillClosesTheRoomPastThreeQuartersAndEndsWhenTaken)
{
    auto* mode = MakeHosted<CaptureRecording<GameModeKOH>>();
    GameBaseObject* hill = AddBase(*mode, Vector3(0.0f, 0.0f, -50.0f));
    mode->SetHill(hill);
    mode->GetSetupSettings().timeLimit = 600;
    NetworkGameHandler::GetInstance().SetHost(true);
    hill->SetInfluence(-76.0f);
    mode->UpdateModeRules();
    EXPECT_FLOAT_EQ(mode->GetTeamList()->GetTeam(1)->GetScore()->GetValue(3), 0.75f);
    EXPECT_TRUE(NetworkGameHandler::GetInstance().AcceptsConnections());
    hill->SetInfluence(-77.0f);
    mode->UpdateModeRules();
    EXPECT_FALSE(NetworkGameHandler::GetInstance().AcceptsConnections());

    mode->UpdateMatchTimer();
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_RUNNING);
    hill->SetBaseTeam(1);
    mode->UpdateMatchTimer();
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_OVER);
}

TEST_F(CaptureModesTest, HillWinnerEventOnlyForAFinishedWin)
{
    struct Row
    {
        bool won, abandoned, earned;
    };
    for (const Row& row : {Row{true, false, true}, Row{false, false, false}, Row{true, true, false}})
    {
        auto* mode = MakeHosted<CaptureRecording<GameModeKOH>>();
        mode->playerSideWon = row.won;
        mode->OnMatchOver(row.abandoned);
        EXPECT_EQ(mode->Count(17), row.earned ? 1 : 0) << row.won << " " << row.abandoned;
        SetCurrentGameMode(nullptr);
    }
}

TEST_F(CaptureModesTest, NewTanksFaceTheirTarget)
{
    auto* mode = Make<CaptureRecording<GameModeKOH>>();
    TankDef definition;
    definition.SetTeam(0);
    definition.SetRotation(Vector3(0.0f, 1.0f, 0.0f));
    mode->ResetDefPosition(&definition); // no hill: the rotation stays
    EXPECT_FLOAT_EQ(definition.GetRotation().y, 1.0f);
    GameBaseObject* hill = AddBase(*mode, Vector3(0.0f, 0.0f, -100.0f));
    mode->SetHill(hill);
    mode->ResetDefPosition(&definition);
    EXPECT_NEAR(definition.GetRotation().y, 0.0f, 1e-6f);
    definition.SetPosition(Vector3(0.0f, 0.0f, -200.0f));
    mode->ResetDefPosition(&definition);
    EXPECT_NEAR(std::fabs(definition.GetRotation().y), float(M_PI), 1e-5f);
    // Standing on the target: no direction, the rotation stays.
    definition.SetRotation(Vector3(0.0f, 0.25f, 0.0f));
    definition.SetPosition(Vector3(0.0f, 3.0f, -100.0f));
    mode->ResetDefPosition(&definition);
    EXPECT_FLOAT_EQ(definition.GetRotation().y, 0.25f);
}

TEST_F(CaptureModesTest, BasesPayTheirHoldersEveryFiveSecondsAndTheLeadEndsPastTheLimit)
{
    auto* mode = MakeHosted<CaptureRecording<GameModeCTB>>();
    mode->GetSetupSettings().timeLimit = 0; // no clock: only the lead ends it
    GameBaseObject* bases[3] = {AddBase(*mode, Vector3(-100, 0, 0)), AddBase(*mode, Vector3(100, 0, 0)),
                                AddBase(*mode, Vector3(0, 0, 0))};
    for (GameBaseObject* base : bases)
        mode->AddBase(base);
    bases[0]->SetBaseTeam(0);
    bases[1]->SetBaseTeam(0);
    // The third stays neutral (team 126) and pays nobody.
    mode->UpdateResourceTick(5.01f);
    EXPECT_FLOAT_EQ(mode->GetTeamResources(0), 10.0f);
    EXPECT_FLOAT_EQ(mode->GetTeamResources(1), 0.0f);
    EXPECT_FLOAT_EQ(mode->GetTeamResources(126), 0.0f);
    SetResources(*mode, 0.0f, 0.0f);
    const int steps = int(std::lround(350.0 / double(FrameTime)));
    for (int i = 0; i < steps + 2; ++i)
        mode->UpdateResourceTick(FrameTime);
    EXPECT_NEAR(mode->GetTeamResources(0), 700.0f, 1e-3f);

    SetResources(*mode, 700.0f, 0.0f);
    mode->UpdateMatchTimer();
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_RUNNING);
    SetResources(*mode, 0.0f, 700.5f);
    mode->UpdateMatchTimer();
    EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_OVER);
}

TEST_F(CaptureModesTest, AnnouncerSpeaksOncePerCrossingAndOfBasesGainedAndLost)
{
    auto* mode = MakeHosted<CaptureRecording<GameModeCTB>>();
    ASSERT_EQ(mode->GetPlayerObject()->GetTeamId(), 0);
    GameBaseObject* base = AddBase(*mode, Vector3(50, 0, 0));
    mode->AddBase(base);
    mode->GetSetupSettings().timeLimit = 0;
    SetResources(*mode, 561.0f, 0.0f); // past 80 % of 700
    for (int i = 0; i < 5; ++i)
        mode->UpdateModeRules();
    EXPECT_EQ(std::count(mode->voices.begin(), mode->voices.end(), 34), 1);
    SetResources(*mode, 0.0f, 561.0f); // the enemy's lead
    mode->UpdateModeRules();
    mode->UpdateModeRules();
    EXPECT_EQ(std::count(mode->voices.begin(), mode->voices.end(), 33), 1);
    mode->voices.clear();
    base->SetBaseTeam(0);
    mode->UpdateModeRules();
    mode->UpdateModeRules();
    base->SetBaseTeam(1);
    mode->UpdateModeRules();
    EXPECT_EQ(mode->voices, (std::vector<int>{31, 32}));
}

TEST_F(CaptureModesTest, HoldingEveryBaseReportsTheEventEachStep)
{
    auto* mode = MakeHosted<CaptureRecording<GameModeCTB>>();
    mode->GetSetupSettings().timeLimit = 0;
    GameBaseObject* a = AddBase(*mode, Vector3(50, 0, 0));
    GameBaseObject* b = AddBase(*mode, Vector3(-50, 0, 0));
    mode->AddBase(a);
    mode->AddBase(b);
    a->SetBaseTeam(0);
    mode->UpdateModeRules();
    EXPECT_EQ(mode->Count(26), 0);
    b->SetBaseTeam(0);
    for (int i = 0; i < 3; ++i)
        mode->UpdateModeRules();
    EXPECT_EQ(mode->Count(26), 3);
}

TEST_F(CaptureModesTest, BaseInfluenceFollowsTheLargerSideAndChangesHands)
{
    auto* mode = Make<CaptureRecording<GameModeCTB>>();
    GameBaseObject* base = AddBase(*mode, Vector3(), 10.0f);
    EXPECT_EQ(base->GetBaseTeam(), BASE_NEUTRAL_TEAM);
    base->ApplyPresence(3, 1, 4.0f);
    EXPECT_FLOAT_EQ(base->GetInfluence(), 8.0f);
    base->ApplyPresence(2, 0, 1.0f);
    EXPECT_EQ(base->GetBaseTeam(), 0);
    base->ApplyPresence(0, 0, 100.0f); // a held base stays held while empty
    EXPECT_EQ(base->GetBaseTeam(), 0);
    base->ApplyPresence(0, 1, 10.0f);
    EXPECT_EQ(base->GetBaseTeam(), BASE_NEUTRAL_TEAM);
    base->ApplyPresence(0, 1, 10.0f);
    EXPECT_EQ(base->GetBaseTeam(), 1);
    GameBaseObject* empty = AddBase(*mode, Vector3(), 0.0f);
    empty->ApplyPresence(5, 0, 10.0f);
    EXPECT_EQ(empty->GetBaseTeam(), BASE_NEUTRAL_TEAM);
}

TEST_F(CaptureModesTest, FlagTouchesCarryReturnAndCapture)
{
    auto* mode = Make<CaptureRecording<GameModeCTF>>();
    mode->InitSpawnPointSelection();
    mode->GetSpawnPointDef(0, SpawnPointDef::SPAWN_FLAG)->SetPosition(Vector3(0, 0, 0));
    mode->GetSpawnPointDef(1, SpawnPointDef::SPAWN_FLAG)->SetPosition(Vector3(0, 0, -300));
    const float radius = mode->GetSpawnPointDef(0, SpawnPointDef::SPAWN_FLAG)->GetScale();
    mode->CreateFlag(0);
    mode->CreateFlag(1);
    FlagObject* own = mode->GetFlagObject(0);
    FlagObject* enemy = mode->GetFlagObject(1);
    ASSERT_TRUE(own && enemy);
    mode->SetState(MATCH_STATE_RUNNING);
    TankObject* red = AddTank(*mode, 1, Vector3());
    TankObject* mate = AddTank(*mode, 1, Vector3());
    TankObject* blue = AddTank(*mode, 0, Vector3());

    mode->OnFlagTouched(own, red);
    EXPECT_EQ(own->GetCarrier(), red);
    EXPECT_EQ(own->GetTouchCooldown(), FlagObject::kTouchCooldownStep);
    mode->OnFlagTouched(own, mate); // carried: the touch does nothing
    EXPECT_EQ(own->GetCarrier(), red);

    red->SetPosition(Vector3(0, 0, -150));
    mode->DropFlag(own); // no respawn map here: it lies where the carrier was
    EXPECT_EQ(own->GetCarrier(), nullptr);
    EXPECT_FLOAT_EQ(own->GetPosition().z, -150.0f);
    mode->OnFlagTouched(own, blue); // its team returns it
    EXPECT_FLOAT_EQ(own->GetPosition().z, 0.0f);

    // Within twice its base radius a touch of its team leaves it.
    own->SetPosition(Vector3(1.5f * radius, 0, 0));
    mode->OnFlagTouched(own, blue);
    EXPECT_FLOAT_EQ(own->GetPosition().x, 1.5f * radius);

    // Bringing the enemy flag home captures it.
    mode->OnFlagTouched(enemy, blue);
    ASSERT_EQ(enemy->GetCarrier(), blue);
    mode->OnFlagTouched(own, blue);
    EXPECT_EQ(enemy->GetCarrier(), nullptr);
    EXPECT_FLOAT_EQ(enemy->GetPosition().z, -300.0f);

    // An enemy takes a dropped flag; nothing happens outside the running match.
    mode->SetState(MATCH_STATE_OVER);
    mode->OnFlagTouched(own, red);
    EXPECT_EQ(own->GetCarrier(), nullptr);
    mode->SetState(MATCH_STATE_RUNNING);
    mode->OnFlagTouched(own, red);
    EXPECT_EQ(own->GetCarrier(), red);
}

TEST_F(CaptureModesTest, AFlagWithoutAnEnemyFlagIsNeverCaptured)
{
    auto* mode = Make<CaptureRecording<GameModeCTF>>();
    mode->InitSpawnPointSelection();
    mode->CreateFlag(0);
    mode->SetState(MATCH_STATE_RUNNING);
    TankObject* blue = AddTank(*mode, 0, Vector3());
    EXPECT_EQ(mode->GetEnemyFlagDef(0), nullptr);
    mode->OnFlagTouched(mode->GetFlagObject(0), blue);
    EXPECT_EQ(mode->GetFlagObject(0)->GetCarrier(), nullptr);
}

TEST_F(CaptureModesTest, TanksAndTeamAIsByNetworkRole)
{
    enum Role
    {
        OFFLINE,
        HOST,
        GUEST
    };
    struct Row
    {
        int kind;
        Role role;
        size_t tanks;
        bool teamAIs;
    };
    // The base and hill matches build the local side only; the flag match builds all fourteen everywhere.
    const Row rows[] = {{CUSTOM_KIND_KOH, OFFLINE, 14, true}, {CUSTOM_KIND_KOH, HOST, 1, true},
                        {CUSTOM_KIND_KOH, GUEST, 0, false},   {CUSTOM_KIND_CTB, OFFLINE, 14, true},
                        {CUSTOM_KIND_CTB, HOST, 1, true},     {CUSTOM_KIND_CTB, GUEST, 0, false},
                        {CUSTOM_KIND_CTF, HOST, 14, true},    {CUSTOM_KIND_CTF, GUEST, 14, true}};
    for (const Row& row : rows)
    {
        GameModeCustom* mode = nullptr;
        std::vector<TankObject*>* spawned = nullptr;
        if (row.kind == CUSTOM_KIND_KOH)
        {
            auto* m = Make<CaptureRecording<GameModeKOH>>();
            spawned = &m->spawned;
            mode = m;
        }
        else if (row.kind == CUSTOM_KIND_CTB)
        {
            auto* m = Make<CaptureRecording<GameModeCTB>>();
            spawned = &m->spawned;
            mode = m;
        }
        else
        {
            auto* m = Make<CaptureRecording<GameModeCTF>>();
            spawned = &m->spawned;
            mode = m;
        }
        NetworkGameHandler::GetInstance().SetHost(row.role == HOST);
        mode->SetNetworkClient(row.role == GUEST);
        mode->SetupMatch();
        NetworkGameHandler::GetInstance().SetHost(false);
        EXPECT_EQ(spawned->size(), row.tanks) << row.kind << " " << row.role;
        int perTeam[2] = {0, 0};
        for (TankObject* tank : *spawned)
            ++perTeam[tank->GetTeamId() & 1];
        EXPECT_EQ(perTeam[0], int(row.tanks + 1) / 2) << row.kind << " " << row.role;
        for (int team = 0; team < 2; ++team)
            EXPECT_EQ(mode->GetTeamList()->GetTeam(team)->GetTeamAI() != nullptr, row.teamAIs)
                << row.kind << " " << row.role << " team " << team;
        SetCurrentGameMode(nullptr);
    }
}
