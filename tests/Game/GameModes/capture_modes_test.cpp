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
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/utils/DataBuffer.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/MineObjects.h"
#include "SDK/GameObjects/Weapon/EnvWeapon.h"
#include "SDK/GameObjects/Weapon/ImpactRecord.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace capture_modes_test
{
// Wraps a real mode and replaces just the hooks through which it speaks, shows text, reports
// impacts and asks who won. The rules under test run unchanged, and the tests read what the hooks
// stored.
template <typename Base> class CaptureRecording : public custom_mode_fixture::TankRecording<Base>
{
public:
    // Set at construction, so it is in force before a test can call SetupMatch. The this-> is
    // required because the member belongs to a base that depends on the template parameter.
    CaptureRecording() { this->makePlayerActor = true; }
    std::vector<int> voices;
    // The answer IsPlayerWinner gives, whatever the scores say, so a test can stage a win or a
    // loss without playing one.
    bool playerSideWon = true;
    std::vector<std::u16string> texts;
    // Stores the line number and drops the float, so tests can compare both which lines were
    // spoken and in what order. The base version is not called.
    void PlayVoiceLine(int line, float) override { voices.push_back(line); }
    void ShowTimedText(const char16_t* text, float) override { texts.emplace_back(text); }
    std::vector<GameObject*> impacted;
    std::vector<Vector3> impactDirections;
    std::vector<std::string> impactWeapons;
    // Whether the match was handed the weapon's own hit record (what the damage rules read).
    std::vector<bool> ownRecords;
    // Does not call the base version, so a reported impact deals no damage through this path. The
    // four impact vectors grow together: index i in each of them describes the same impact.
    void OnProjectileImpact(ImpactRecord& impact, bool) override
    {
        // The cast is unchecked, so an impact passed here must have a GameObject, or null, as its
        // hit object.
        impacted.push_back(static_cast<GameObject*>(impact.hitObject));
        impactDirections.push_back(impact.hitDirection);
        // Compares addresses and not contents: a copy of the record with equal values would count
        // as false, and so does an impact without a weapon.
        ownRecords.push_back(impact.weapon && &impact == &impact.weapon->GetImpactRecord());
        // A missing weapon, config or name all end as an empty string, so an entry is still added
        // and the vectors stay the same length.
        const WeaponCfg* config = impact.weapon ? impact.weapon->GetConfig() : nullptr;
        impactWeapons.emplace_back(config && config->name ? config->name : "");
    }
    bool IsPlayerWinner() override { return playerSideWon; }
    // Ties are ruled out, so playerSideWon set to false stands for a plain loss.
    bool IsPlayerTie() override { return false; }
    // Writes the state field directly, without going through a transition. This lets a test enter
    // the running match or its end in one step.
    void SetState(uint8_t state) { this->m_matchState = state; }
    void SetRunning(bool on) { this->m_matchRunning = on; }
    // How often an event id was reported since the mode was made. The list is not cleared between
    // steps, so counts add up over a test.
    int Count(int event) const { return int(std::count(this->events.begin(), this->events.end(), event)); }
};

class CaptureModesTest : public custom_mode_fixture::CustomModeTest
{
protected:
    // The order matters: the fixture ends the modes first, and the objects in them were built from
    // these definitions. Deleting the definitions earlier would leave those objects pointing at
    // freed memory.
    void TearDown() override
    {
        CustomModeTest::TearDown();
        for (GameBaseDef* def : m_baseDefs)
            delete def;
        for (TankDef* def : m_tankDefs)
            delete def;
    }
    // A base of the mode at the point, of gain 1 and maximum influence max.
    GameBaseObject* AddBase(GameModeCustom& mode, const Vector3& at, float max = 100.0f, bool hill = false)
    {
        auto* def = new GameBaseDef();
        // The mask bit is what makes the object a hill. The same ApplyPresence call then follows
        // the signed hill rules in place of the rules of an ordinary base, whichever mode it
        // stands in.
        def->spawnMask = hill ? GameBaseObject::kHillMaskBit : 64u;
        def->resourcesGain = 1.0f;
        def->maxInfluence = max;
        def->SetPosition(at);
        m_baseDefs.push_back(def);
        auto* base = new GameBaseObject(def);
        base->SetPosition(at);
        // The mode holds the base from here on, while the definition stays with the fixture. This
        // only puts the base in play: a base match must also be given it through its own AddBase,
        // and a hill match through SetHill.
        mode.AddObject(base);
        return base;
    }
    // Each tank gets a definition of its own, kept until TearDown, so changing one tank's set-up
    // cannot affect another. The tank belongs to no player until MakePlayer is called for it.
    TankObject* AddTank(GameModeCustom& mode, int team, const Vector3& at)
    {
        m_tankDefs.push_back(new TankDef());
        TankObject* tank = new TankObject(m_tankDefs.back());
        tank->SetTeam(team);
        tank->SetPosition(at);
        mode.AddObject(tank);
        return tank;
    }
    // The tank becomes the local player's object.
    static void MakePlayer(GameModeCustom& mode, TankObject* tank)
    {
        GameActor* actor = new GameActor();
        actor->SetKind(ACTOR_KIND_LOCAL_PLAYER);
        actor->SetObject(tank);
        mode.AddActor(actor);
        // Adding the actor is not enough: this call makes it the one the mode treats as the local
        // player, which the voice lines and the allied map icon depend on.
        mode.SetPlayerActor(actor);
    }
    // Fills in missing score records only, so a score that SetupMatch may have made keeps its
    // values.
    static void GiveTeamScores(GameModeCustom& mode)
    {
        for (int team = 0; team < 2; ++team)
            if (!mode.GetTeamList()->GetTeam(team)->GetScore())
                mode.GetTeamList()->GetTeam(team)->SetScore(new GameTeamScore());
    }
    // Writes the resource totals straight into the team scores, so a lead can be staged without
    // waiting for ticks. Both teams need a score record first, which MakeHosted provides; without
    // one this would dereference null.
    static void SetResources(GameModeCustom& mode, float r0, float r1)
    {
        mode.GetTeamList()->GetTeam(0)->GetScore()->SetValue(GameModeCTB::kResourceEvent, r0);
        mode.GetTeamList()->GetTeam(1)->GetScore()->SetValue(GameModeCTB::kResourceEvent, r1);
    }
    // The player's tank alone (a host's set-up), running.
    template <typename Mode> Mode* MakeHosted()
    {
        auto* mode = Make<Mode>();
        // The host flag lives in a global handler and is on only during SetupMatch. For the hill
        // and base modes it cuts the set-up from fourteen tanks to the player's one; it goes off
        // again so that later calls do not run as a host.
        NetworkGameHandler::GetInstance().SetHost(true);
        mode->SetupMatch();
        NetworkGameHandler::GetInstance().SetHost(false);
        // The state is forced after the set-up, since the match timer and the mode rules are
        // tested on a running match.
        mode->SetState(MATCH_STATE_RUNNING);
        GiveTeamScores(*mode);
        return mode;
    }

    // Collects the definitions of all modes a test makes, as several tests build a new mode per
    // table row. They are freed together in TearDown.
    std::vector<GameBaseDef*> m_baseDefs;
    std::vector<TankDef*> m_tankDefs;
};
} // namespace capture_modes_test

using namespace capture_modes_test;

TEST_F(CaptureModesTest, HillSharesAndFill)
{
    struct Row
    {
        // v is the signed influence: above zero it leans to team 0, below zero to team 1. The
        // shares leave out the first point, so 51 of 100 gives (51 - 1) / 100 = 0.5. The fill maps
        // -max..max onto 0..1, so -76 gives (-76 + 100) / 200 = 0.12.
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
        // No valid share is negative, so -1 shows whether ComputeShares wrote both outputs,
        // including in the row without a maximum.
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
    // Adding the hill as an object does not make it the one the mode scores; this call does.
    mode->SetHill(hill);
    // A time limit far from used up, so that the end of the match below can come only from the
    // hill's owner.
    mode->GetSetupSettings().timeLimit = 600;
    // MakeHosted switched the host role off again, and the room being opened or closed is tested
    // from the host's side.
    NetworkGameHandler::GetInstance().SetHost(true);
    // Team 1's share is (76 - 1) / 100 = 0.75, exactly on the limit. The room must stay open here
    // and close at -77, where the share is 0.76.
    hill->SetInfluence(-76.0f);
    mode->UpdateModeRules();
    EXPECT_FLOAT_EQ(mode->GetTeamList()->GetTeam(1)->GetScore()->GetValue(3), 0.75f);
    EXPECT_TRUE(NetworkGameHandler::GetInstance().AcceptsConnections());
    hill->SetInfluence(-77.0f);
    mode->UpdateModeRules();
    EXPECT_FALSE(NetworkGameHandler::GetInstance().AcceptsConnections());

    // An influence of -77 does not end the match by itself. The timer check looks for an owner, so
    // the match is over only after the hill is given to team 1.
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
    // A finished win earns event 17; a loss does not, and neither does a win in a match that was
    // abandoned.
    for (const Row& row : {Row{true, false, true}, Row{false, false, false}, Row{true, true, false}})
    {
        auto* mode = MakeHosted<CaptureRecording<GameModeKOH>>();
        mode->playerSideWon = row.won;
        mode->OnMatchOver(row.abandoned);
        EXPECT_EQ(mode->Count(17), row.earned ? 1 : 0) << row.won << " " << row.abandoned;
        // Drops this row's mode, so the next row starts from a new one with an empty event list.
        SetCurrentGameMode(nullptr);
    }
}

TEST_F(CaptureModesTest, NewTanksFaceTheirTarget)
{
    auto* mode = Make<CaptureRecording<GameModeKOH>>();
    TankDef definition;
    definition.SetTeam(0);
    definition.SetRotation(Vector3(0.0f, 1.0f, 0.0f));
    // The mode has no target yet, so there is nothing to turn towards.
    mode->ResetDefPosition(&definition); // no hill: the rotation stays
    EXPECT_FLOAT_EQ(definition.GetRotation().y, 1.0f);
    GameBaseObject* hill = AddBase(*mode, Vector3(0.0f, 0.0f, -100.0f));
    mode->SetHill(hill);
    mode->ResetDefPosition(&definition);
    // The definition stands at the origin and the hill lies at z -100. A rotation of 0 looks along
    // -z, so this is already the right heading and the 1.0 from before is replaced by 0.
    EXPECT_NEAR(definition.GetRotation().y, 0.0f, 1e-6f);
    definition.SetPosition(Vector3(0.0f, 0.0f, -200.0f));
    mode->ResetDefPosition(&definition);
    // From z -200 the hill lies towards +z, half a turn away. Both pi and -pi describe that
    // heading, so the sign is ignored.
    EXPECT_NEAR(std::fabs(definition.GetRotation().y), float(M_PI), 1e-5f);
    // Standing on the target: no direction, the rotation stays.
    definition.SetRotation(Vector3(0.0f, 0.25f, 0.0f));
    // The point is 3 above the target but has the same x and z. The heading is measured on the
    // ground plane, where the distance is 0 and no angle can be derived.
    definition.SetPosition(Vector3(0.0f, 3.0f, -100.0f));
    mode->ResetDefPosition(&definition);
    EXPECT_FLOAT_EQ(definition.GetRotation().y, 0.25f);
}

TEST_F(CaptureModesTest, BasesPayTheirHoldersEveryFiveSecondsAndTheLeadEndsPastTheLimit)
{
    auto* mode = MakeHosted<CaptureRecording<GameModeCTB>>();
    mode->GetSetupSettings().timeLimit = 0; // no clock: only the lead ends it
    // The bases are both added to the mode as objects and, in the loop below, entered in the list
    // that pays resources.
    GameBaseObject* bases[3] = {AddBase(*mode, Vector3(-100, 0, 0)), AddBase(*mode, Vector3(100, 0, 0)),
                                AddBase(*mode, Vector3(0, 0, 0))};
    for (GameBaseObject* base : bases)
        mode->AddBase(base);
    bases[0]->SetBaseTeam(0);
    bases[1]->SetBaseTeam(0);
    // The third stays neutral (team 126) and pays nobody.
    mode->UpdateResourceTick(5.01f);
    // One period of five seconds has passed. Two bases of gain 1 pay 2 a second, so the tick
    // brings 2 x 5 = 10 in one lump.
    EXPECT_FLOAT_EQ(mode->GetTeamResources(0), 10.0f);
    EXPECT_FLOAT_EQ(mode->GetTeamResources(1), 0.0f);
    // The neutral id lies far outside the two teams, so asking for its resources must give 0 and
    // not read past the team list.
    EXPECT_FLOAT_EQ(mode->GetTeamResources(126), 0.0f);
    SetResources(*mode, 0.0f, 0.0f);
    // 350 seconds are 70 periods of 10 each, 700 in all. The two extra steps in the loop make up
    // for rounding in the summed frame times, so the last payment surely falls, and they are far
    // too short to reach a 71st.
    const int steps = int(std::lround(350.0 / double(FrameTime)));
    for (int i = 0; i < steps + 2; ++i)
        mode->UpdateResourceTick(FrameTime);
    EXPECT_NEAR(mode->GetTeamResources(0), 700.0f, 1e-3f);

    // A lead of exactly 700 keeps the match running, as the limit has to be passed. The second
    // case needs only half a point more, and has team 1 in front to show that either side's lead
    // counts.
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
    // The lines are chosen from the player's side: the same lead is spoken of differently for team
    // 0 and team 1. The expected numbers below hold only for a player of team 0.
    ASSERT_EQ(mode->GetPlayerObject()->GetTeamId(), 0);
    GameBaseObject* base = AddBase(*mode, Vector3(50, 0, 0));
    mode->AddBase(base);
    mode->GetSetupSettings().timeLimit = 0;
    // 80 % of 700 is 560, so 561 is just across. The steps that follow stay above the mark and
    // must add no second line.
    SetResources(*mode, 561.0f, 0.0f); // past 80 % of 700
    for (int i = 0; i < 5; ++i)
        mode->UpdateModeRules();
    EXPECT_EQ(std::count(mode->voices.begin(), mode->voices.end(), 34), 1);
    // The lead swings from +561 to -561 in one step. The enemy's crossing has its own line, and
    // the second call shows that it too is spoken once.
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
    // The whole list is compared, so it also shows that the enemy's lead, still at 561, is not
    // announced again.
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
    // One base of two is not enough, so the first step must report nothing.
    a->SetBaseTeam(0);
    mode->UpdateModeRules();
    EXPECT_EQ(mode->Count(26), 0);
    b->SetBaseTeam(0);
    // Unlike the announcer's lines, this event is tied to the state and not to the change: three
    // steps with both bases held give three reports.
    for (int i = 0; i < 3; ++i)
        mode->UpdateModeRules();
    EXPECT_EQ(mode->Count(26), 3);
}

TEST_F(CaptureModesTest, BaseAndHillInfluenceRules)
{
    struct Row
    {
        const char* name;
        bool hill;
        int team;        // the base's owner at the start
        // For an ordinary base this is how firmly its holder has it, from 0 up to the maximum. For
        // a hill it is signed, running from -max for team 1 to +max for team 0.
        float influence; // at the start
        int c0, c1;      // tanks of team 0 and team 1 in the radius
        float seconds;
        float expected;  // influence afterwards
        int owner;       // owner afterwards
    };
    // An ordinary base moves by the plain difference in tanks: a lead of three for two seconds
    // gives 10 + 3 x 2 = 16. A hill moves by 0.75 for a lead of one, and by 2.25 for a lead of
    // four, which is three times that and not four. In the last row 29 + 2 x 0.75 would be 30.5,
    // so the value stops at 30 and team 0 owns the hill.
    const Row rows[] = {
        {"an empty held base refills 1 a second", false, 0, 10.0f, 0, 0, 1.0f, 11.0f, 0},
        {"... up to its maximum", false, 0, 10.0f, 0, 0, 25.0f, 30.0f, 0},
        {"two against one drain 1 a second", false, 0, 10.0f, 1, 2, 1.0f, 9.0f, 0},
        {"the owner's lead refills by the difference", false, 1, 10.0f, 0, 3, 2.0f, 16.0f, 1},
        {"a hill with four tanks of team 0 gains 2.25 a second", true, BASE_NEUTRAL_TEAM, 0.0f, 4, 0, 1.0f, 2.25f,
         BASE_NEUTRAL_TEAM},
        {"... and team 1's lead of one loses 0.75", true, BASE_NEUTRAL_TEAM, 0.0f, 1, 2, 1.0f, -0.75f,
         BASE_NEUTRAL_TEAM},
        {"an empty hill at 0.5 is kept", true, BASE_NEUTRAL_TEAM, 0.5f, 0, 0, 1.0f, 0.5f, BASE_NEUTRAL_TEAM},
        {"an empty hill at 5 decays by emptyTeamInfluence", true, BASE_NEUTRAL_TEAM, 5.0f, 0, 0, 1.0f, 4.0f,
         BASE_NEUTRAL_TEAM},
        {"... and at -5 toward 0 too", true, BASE_NEUTRAL_TEAM, -5.0f, 0, 0, 1.0f, -4.0f, BASE_NEUTRAL_TEAM},
        {"a hill reaching its full end is owned", true, BASE_NEUTRAL_TEAM, 29.0f, 2, 0, 1.0f, 30.0f, 0},
    };
    for (const Row& row : rows)
    {
        // The base mode serves the hill rows as well, since the object's mask alone selects the
        // rules that ApplyPresence follows.
        auto* mode = Make<CaptureRecording<GameModeCTB>>();
        GameBaseObject* base = AddBase(*mode, Vector3(), 30.0f, row.hill);
        base->SetBaseTeam(row.team);
        base->SetInfluence(row.influence);
        // The time is applied in steps of 1/24 second, as in play. Rounding to the nearest whole
        // number keeps a product just under an integer from losing a step.
        const int steps = int(std::lround(row.seconds * 24.0f));
        for (int i = 0; i < steps; ++i)
            base->ApplyPresence(row.c0, row.c1, 1.0f / 24.0f);
        // The tolerance covers the error of adding many small float steps; 25 seconds are 600 of
        // them.
        EXPECT_NEAR(base->GetInfluence(), row.expected, 1e-3f) << row.name;
        EXPECT_EQ(base->GetBaseTeam(), row.owner) << row.name;
        SetCurrentGameMode(nullptr);
    }
}

TEST_F(CaptureModesTest, ABaseChangesHandsBelowZeroNotAtZero)
{
    auto* mode = Make<CaptureRecording<GameModeCTB>>();
    GameBaseObject* base = AddBase(*mode, Vector3(), 30.0f);
    base->SetBaseTeam(0);
    base->SetInfluence(1.0f);
    // Two tanks against one drain 1 a second, so one second takes the influence from 1 to 0. Zero
    // still belongs to the old owner.
    base->ApplyPresence(1, 2, 1.0f); // down to 0 exactly
    EXPECT_FLOAT_EQ(base->GetInfluence(), 0.0f);
    EXPECT_EQ(base->GetBaseTeam(), 0);
    // Another tenth of a second takes the value below 0, and this is the moment the base goes to
    // the side with more tanks.
    base->ApplyPresence(1, 2, 0.1f);
    EXPECT_EQ(base->GetBaseTeam(), 1);
    EXPECT_FLOAT_EQ(base->GetInfluence(), 30.0f) << "the new owner holds it in full";
    EXPECT_FLOAT_EQ(base->GetShownInfluence(), 0.0f) << "its flag rises from the lowest point";
    EXPECT_FLOAT_EQ(base->GetRaiseRatio(), 0.0f);
    base->ApplyPresence(0, 0, 1.0f); // the shown influence follows at 4 a second
    EXPECT_NEAR(base->GetShownInfluence(), 4.0f, 1e-4f);
    // The ratio is the shown influence over the maximum, 4 / 30, and not the real influence, which
    // is already at 30.
    EXPECT_NEAR(base->GetRaiseRatio(), 4.0f / 30.0f, 1e-4f);
}

TEST_F(CaptureModesTest, ANeutralBaseIsTakenInThirtySecondsByOneTank)
{
    auto* mode = Make<CaptureRecording<GameModeCTB>>();
    GameBaseObject* base = AddBase(*mode, Vector3(), 30.0f);
    ASSERT_EQ(base->GetBaseTeam(), BASE_NEUTRAL_TEAM);
    // A neutral base starts full and not empty. One tank must drain all 30 points at 1 a second
    // before the base is its team's, which gives the thirty seconds.
    ASSERT_FLOAT_EQ(base->GetInfluence(), 30.0f);
    float seconds = 0.0f;
    // The limit of 60 seconds ends the loop if the base never changes hands, so the test fails and
    // does not hang.
    while (base->GetBaseTeam() == BASE_NEUTRAL_TEAM && seconds < 60.0f)
    {
        base->ApplyPresence(1, 0, 1.0f / 24.0f);
        seconds += 1.0f / 24.0f;
    }
    EXPECT_EQ(base->GetBaseTeam(), 0);
    EXPECT_GE(seconds, 30.0f - 1e-3f);
    // The base changes only once the influence is below 0, which takes a step more than the 720
    // that reach 0. The second spare step allows for rounding.
    EXPECT_LE(seconds, 30.0f + 2.0f / 24.0f);
    ASSERT_FALSE(mode->texts.empty()) << "the change is announced";
}

TEST_F(CaptureModesTest, BasesWithoutAMaximumNeverChangeHands)
{
    auto* mode = Make<CaptureRecording<GameModeCTB>>();
    // Both kinds are tried because they take different paths: a base is drained below 0, a hill is
    // filled to an end. With a maximum of 0 both conditions would otherwise be met almost at once.
    for (bool hill : {false, true})
    {
        GameBaseObject* base = AddBase(*mode, Vector3(), 0.0f, hill);
        for (int i = 0; i < 48; ++i)
            base->ApplyPresence(5, 0, 1.0f / 24.0f);
        EXPECT_EQ(base->GetBaseTeam(), BASE_NEUTRAL_TEAM) << hill;
        // The ratio divides by the maximum, so a maximum of 0 needs its own answer; 0 / 0 would
        // give a NaN.
        EXPECT_FLOAT_EQ(base->GetRaiseRatio(), 0.0f) << hill;
    }
}

TEST_F(CaptureModesTest, OwnerFromInfluenceAndSetOwnerTeam)
{
    struct Row
    {
        float value;
        int owner;
    };
    // The magnitude must be greater than 1 for an owner, and the sign then picks the team. Exactly
    // 1.0 is still nobody's, 1.01 is team 0's and -1.01 is team 1's.
    for (const Row& row : {Row{0.0f, BASE_NEUTRAL_TEAM}, Row{0.99f, BASE_NEUTRAL_TEAM}, Row{1.0f, BASE_NEUTRAL_TEAM},
                           Row{1.01f, 0}, Row{-1.01f, 1}, Row{-30.0f, 1}})
        EXPECT_EQ(GameBaseObject::OwnerFromInfluence(row.value), row.owner) << row.value;

    auto* mode = Make<CaptureRecording<GameModeKOH>>();
    GameBaseObject* hill = AddBase(*mode, Vector3(), 30.0f, true);
    // Giving a hill to a team also moves its influence to that team's full end, here -30 for team
    // 1. The second argument keeps the change from being announced.
    hill->SetOwnerTeam(1, true);
    EXPECT_EQ(hill->GetBaseTeam(), 1);
    EXPECT_FLOAT_EQ(hill->GetInfluence(), -30.0f);
    EXPECT_TRUE(mode->texts.empty()) << "silent";
    hill->SetOwnerTeam(0, false);
    EXPECT_FLOAT_EQ(hill->GetInfluence(), 30.0f);
    // Exactly one text from the two changes so far: the silent one added none.
    EXPECT_EQ(mode->texts.size(), 1u);
    // A team past 126 is nobody's.
    hill->SetOwnerTeam(200, true);
    EXPECT_EQ(hill->GetBaseTeam(), BASE_NEUTRAL_TEAM);
    // Nobody's hill rests in the middle, so the influence goes to 0 along with the owner.
    EXPECT_FLOAT_EQ(hill->GetInfluence(), 0.0f);
    // Without a team list no team has a record: nobody's too. The mode is only set aside (deleting it would
    // delete the hill with it), and comes back so that the fixture ends it.
    GameMode* kept = ExchangeCurrentGameMode(nullptr);
    // Team 0 is a valid number, so only the missing team list can make the hill neutral here.
    hill->SetOwnerTeam(0, true);
    EXPECT_EQ(hill->GetBaseTeam(), BASE_NEUTRAL_TEAM);
    ExchangeCurrentGameMode(kept);
}

// The pole is drawn at twice its size at the definition's point, whatever rotation and scale the definition
// gives: the creation's placement step (after Init) must not take the definition's matrix instead.
TEST_F(CaptureModesTest, ABaseStandsAtTwiceThePolesSizeAfterItsCreation)
{
    // Only makes the mode current. The base below lives on the stack and is never added to it, as
    // the mode must not come to own it.
    auto* mode = Make<CaptureRecording<GameModeCTB>>();
    (void)mode;
    GameBaseDef def;
    def.spawnMask = 64u;
    def.maxInfluence = 15.0f;
    def.SetPosition(Vector3(4.0f, 20.0f, -7.0f));
    // The rotation and the scale of 3 are chosen to be visible: if the definition's matrix were
    // used, the diagonal would not be 2 and other cells would not be 0.
    def.SetRotation(Vector3(0.0f, 0.7f, 0.0f));
    def.SetScaleVector(Vector3(3.0f, 3.0f, 3.0f));
    GameBaseObject base(&def);
    base.Create();
    const Matrix& m = base.GetTransform();
    // Checks the upper three by three part, stored four values to a row. Twos on the diagonal give
    // the size, and zeros elsewhere prove that no rotation got in.
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            EXPECT_FLOAT_EQ(m.m[row * 4 + column], row == column ? 2.0f : 0.0f) << row << "," << column;
    EXPECT_EQ(m.GetTranslation(), def.GetPosition());
    EXPECT_EQ(base.GetPosition(), def.GetPosition());
}

TEST_F(CaptureModesTest, ABasesMarkerShowsItsIconAndEdgeArrowNoLifeAndTheMapShowsAnAlliedBaseAsAllied)
{
    auto* mode = Make<CaptureRecording<GameModeCTB>>();
    GameTeamList* teams = mode->GetTeamList();
    // All relations start as enemy and each team is then allied with itself, so the result depends
    // on the relation between holder and player and on nothing left by the set-up.
    teams->SetAllRelations(TEAM_RELATION_ENEMY);
    teams->SetRelation(0, 0, TEAM_RELATION_ALLIED, false);
    teams->SetRelation(1, 1, TEAM_RELATION_ALLIED, false);
    GameBaseObject* base = AddBase(*mode, Vector3(), 30.0f);
    const struct
    {
        int holder;
        bool player;
        int screen, map;
    } rows[] = {
        {0, true, GameBaseObject::kMarkerFrame, GameBaseObject::kAlliedMarkerFrame},
        {1, true, GameBaseObject::kMarkerFrame, GameBaseObject::kMarkerFrame},
        {BASE_NEUTRAL_TEAM, true, GameBaseObject::kMarkerFrame, GameBaseObject::kMarkerFrame},
        {0, false, GameBaseObject::kMarkerFrame, GameBaseObject::kMarkerFrame},
    };
    // The rows depend on their order: the first one creates the player, the next two use the same
    // one, and the last takes it away.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "holder " << row.holder << (row.player ? " with" : " without") << " a player");
        if (row.player && !mode->GetPlayerObject())
            MakePlayer(*mode, AddTank(*mode, 0, Vector3(500, 0, 0)));
        // Only the link to the player is cut; the tank stays in the mode. Without a player there
        // is no side to be allied with, so the map falls back to the plain icon.
        if (!row.player && mode->GetPlayerActor())
            mode->SetPlayerActor(nullptr);
        base->SetBaseTeam(row.holder);
        // View 0 is the marker on the screen, which looks the same for all holders. Only the map's
        // view changes its frame, and only for a holder allied with the player.
        EXPECT_EQ(base->GetIconFrame(0), row.screen);
        EXPECT_EQ(base->GetIconFrame(GameBaseObject::kAlliedMarkerView), row.map);
    }
    // Off screen an arrow points at it; no life text; contested while tanks stand in it.
    EXPECT_TRUE(base->GetMarkerFlag());
    EXPECT_FALSE(base->GetHudFlagA());
    // Given to team 0 and stepped once with nobody near, so the check for contested starts from a
    // quiet, held base.
    base->SetBaseTeam(0);
    base->ApplyPresence(0, 0, 1.0f / 24.0f);
    EXPECT_FALSE(base->IsContested());
    // The full base's first step with an enemy in it starts to empty it; from then on it is contested.
    base->ApplyPresence(0, 1, 1.0f / 24.0f);
    base->ApplyPresence(0, 1, 1.0f / 24.0f);
    EXPECT_TRUE(base->IsContested());
}

TEST_F(CaptureModesTest, HillVoiceLinesPlayOncePerCrossing)
{
    auto* mode = Make<CaptureRecording<GameModeKOH>>();
    // Placed far from the hill. The number of tanks on it is passed to ApplyPresence by hand, so
    // the player only decides whose side the lines are spoken for.
    TankObject* player = AddTank(*mode, 0, Vector3(500, 0, 0));
    MakePlayer(*mode, player);
    GameBaseObject* hill = AddBase(*mode, Vector3(), 30.0f, true);
    hill->SetInfluence(23.0f); // ratio 0.77
    // Two tanks gain 1.5 a second, so the mark of 0.8 x 30 = 24 is crossed after about two thirds
    // of a second. After the full two seconds the hill is at 26: well past the mark, not yet
    // taken, and the line must not be repeated.
    for (int i = 0; i < 48; ++i)
        hill->ApplyPresence(2, 0, 1.0f / 24.0f); // past 0.8 and on
    EXPECT_EQ(std::count(mode->voices.begin(), mode->voices.end(), GameBaseObject::kVoiceOwnNearly), 1);
    mode->voices.clear();
    hill->SetBaseTeam(BASE_NEUTRAL_TEAM);
    hill->SetInfluence(0.5f);
    // With no tanks, an influence of 0.5 is left as it is, but the step stores the new ratio.
    // Without it the next step would compare with the ratio of 26 from the first half and see a
    // crossing that never took place.
    hill->ApplyPresence(0, 0, 1.0f / 24.0f); // ratio before: last step's
    // One second at 1.5 takes 0.5 down to -1, crossing 0 about a third of the way through.
    for (int i = 0; i < 24; ++i)
        hill->ApplyPresence(0, 2, 1.0f / 24.0f); // below 0: the hill swings away
    EXPECT_EQ(std::count(mode->voices.begin(), mode->voices.end(), GameBaseObject::kVoiceHillLost), 1);

    // Team 1's player hears the mirror image: team 1 nearing the full end is its own line.
    auto* other = Make<CaptureRecording<GameModeKOH>>();
    TankObject* red = AddTank(*other, 1, Vector3(500, 0, 0));
    MakePlayer(*other, red);
    GameBaseObject* hill1 = AddBase(*other, Vector3(), 30.0f, true);
    // Mirrored values: -23 less 1.5 is -24.5, just past team 1's mark at -24. The whole list is
    // compared below, so no other line may be spoken on the way.
    hill1->SetInfluence(-23.0f);
    for (int i = 0; i < 24; ++i)
        hill1->ApplyPresence(0, 2, 1.0f / 24.0f);
    EXPECT_EQ(other->voices, (std::vector<int>{GameBaseObject::kVoiceOwnNearly}));
}

TEST_F(CaptureModesTest, BaseUpdateAndFullStateRoundTrip)
{
    auto* mode = Make<CaptureRecording<GameModeKOH>>();
    // Both objects live in one mode here and stand for the same hill on two machines; they are
    // linked only by the bytes written and read.
    GameBaseObject* host = AddBase(*mode, Vector3(), 30.0f, true);
    GameBaseObject* guest = AddBase(*mode, Vector3(), 30.0f, true);
    host->SetOwnerTeam(1, true);
    // Set after the owner, because SetOwnerTeam moves the influence to -30. The value in between
    // shows that the number itself is sent and not worked out from the owner.
    host->SetInfluence(-12.5f);
    uint8_t bytes[16] = {};
    DataBuffer writer(bytes, sizeof(bytes));
    host->WriteUpdate(writer, 0);
    ASSERT_EQ(writer.GetPos(), GameBaseObject::kUpdateBytes);
    // The reading side must be a client, as this is the role in which it takes over an owner
    // without announcing it.
    mode->SetNetworkClient(true);
    // The reader gets exactly the declared size, so reading one byte more than the writer promised
    // would run out of data.
    DataBuffer reader(bytes, GameBaseObject::kUpdateBytes);
    guest->ReadUpdate(reader, 0);
    EXPECT_EQ(guest->GetBaseTeam(), 1);
    EXPECT_FLOAT_EQ(guest->GetInfluence(), -12.5f);
    EXPECT_TRUE(mode->texts.empty()) << "a guest takes the owner silently";

    DataBuffer fullWriter(bytes, sizeof(bytes));
    // Starts as false so that the assertion shows the call itself set it. It tells the caller that
    // the object has a state worth sending.
    bool written = false;
    // A positive value under team 1, so a reader that derived the influence from the owner would
    // be found out.
    host->SetInfluence(7.25f);
    host->WriteFullState(fullWriter, written);
    ASSERT_TRUE(written);
    ASSERT_EQ(fullWriter.GetPos(), GameBaseObject::kFullStateBytes);
    DataBuffer fullReader(bytes, GameBaseObject::kFullStateBytes);
    guest->ReadFullState(fullReader);
    EXPECT_FLOAT_EQ(guest->GetInfluence(), 7.25f);

    // Bad peers: a non-finite influence is refused, a large one clamped, a team byte past 126 is nobody.
    struct Row
    {
        uint8_t team;
        float influence;
        int owner;
        float expected;
    };
    // The NaN row expects 7.25, the value set before reading, because the bad number is dropped.
    // The huge values are cut to 30 and -30, the ends of this hill's range. In the last row only
    // the team is unusable, and the influence of 3 is still taken.
    for (const Row& row : {Row{1, std::nanf(""), 1, 7.25f}, Row{1, 1e9f, 1, 30.0f}, Row{0, -1e9f, 0, -30.0f},
                           Row{200, 3.0f, BASE_NEUTRAL_TEAM, 3.0f}})
    {
        guest->SetInfluence(7.25f);
        uint8_t packet[GameBaseObject::kUpdateBytes];
        DataBuffer w(packet, sizeof(packet));
        // Builds the update by hand in the order the reader expects: the team byte, then the
        // influence. WriteUpdate could not produce most of these values.
        w.WriteUInt8(row.team);
        w.WriteFloat(row.influence);
        DataBuffer r(packet, sizeof(packet));
        guest->ReadUpdate(r, 0);
        EXPECT_EQ(guest->GetBaseTeam(), row.owner) << int(row.team);
        EXPECT_FLOAT_EQ(guest->GetInfluence(), row.expected) << int(row.team);
    }
    // A short packet changes nothing.
    guest->SetInfluence(2.0f);
    // Three bytes hold the team and only part of the four-byte influence. The buffer still carries
    // the state with 7.25, so a value other than 2 would mean that the reader used part of it.
    DataBuffer shortRead(bytes, 3);
    guest->ReadUpdate(shortRead, 0);
    EXPECT_FLOAT_EQ(guest->GetInfluence(), 2.0f);
}

TEST_F(CaptureModesTest, RepairZoneHealsInsideItsRadiusOnly)
{
    auto* mode = Make<CaptureRecording<GameModeCTB>>();
    BaseRepairDef def;
    // The scale serves as the zone's radius, so it reaches 5 from its centre.
    def.scl = Vector3(5.0f, 5.0f, 5.0f);
    def.repairSpeed = 10.0f;
    // The zone and its definition live on the stack, which is why the zone is taken out of the
    // mode again at the end, before the mode is torn down.
    BaseRepairObject zone(&def);
    zone.SetPosition(Vector3());
    mode->AddObject(&zone);
    struct Row
    {
        const char* name;
        Vector3 at;
        float life, expected;
        bool alive;
    };
    // The distance must be less than the radius, so a tank at exactly 5 gets nothing and one at
    // 4.9 is healed. A step gives 10 / 24, about 0.42, which would lift 99.9 above the maximum, so
    // it stops at 100.
    const Row rows[] = {
        {"at the radius: no repair", Vector3(5, 0, 0), 50.0f, 50.0f, true},
        {"inside, from max - 0.1: full in one step", Vector3(1, 0, 0), 99.9f, 100.0f, true},
        {"inside: 10 x dt", Vector3(0, 0, 4.9f), 50.0f, 50.0f + 10.0f / 24.0f, true},
        {"a dead one is not healed", Vector3(1, 0, 0), 50.0f, 50.0f, false},
    };
    std::vector<TankObject*> tanks;
    for (const Row& row : rows)
    {
        TankObject* tank = AddTank(*mode, 1, row.at);
        tank->SetMaxLife(100.0f);
        tank->SetLife(row.life);
        if (!row.alive)
            tank->MarkRemoved();
        tanks.push_back(tank);
    }
    // One call serves all the tanks in the mode, so the four cases are checked from the same step.
    zone.Repair(1.0f / 24.0f);
    for (size_t i = 0; i < tanks.size(); ++i)
        EXPECT_NEAR(tanks[i]->GetLife(), rows[i].expected, 1e-4f) << rows[i].name;

    // The zone reads the speed from its definition on each repair, so changing it here takes
    // effect at once.
    def.repairSpeed = -10.0f; // would drain life through the heal
    // Tank 2 is the one inside the radius, alive and below its maximum, so nothing but the
    // negative speed can keep its life unchanged.
    tanks[2]->SetLife(50.0f);
    zone.Repair(1.0f);
    EXPECT_FLOAT_EQ(tanks[2]->GetLife(), 50.0f);
    mode->RemoveObject(&zone);
}

TEST_F(CaptureModesTest, FlagTouchesCarryReturnAndCapture)
{
    auto* mode = Make<CaptureRecording<GameModeCTF>>();
    // Has to come first: the flag spawn points asked for below, and the flags made from them,
    // depend on it.
    mode->InitSpawnPointSelection();
    // The points are moved before the flags are created, since a flag stands at its definition's
    // point and returns to it.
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
    // The cooldown holds back touches found by the flag itself. The test calls OnFlagTouched
    // directly, so the touches below take effect without waiting for it.
    EXPECT_EQ(own->GetTouchCooldown(), FlagObject::kTouchCooldownStep);
    mode->OnFlagTouched(own, mate); // carried: the touch does nothing
    EXPECT_EQ(own->GetCarrier(), red);

    // Moved away from both bases, so the place of the drop cannot be confused with a return home.
    red->SetPosition(Vector3(0, 0, -150));
    mode->DropFlag(own); // no respawn map here: it lies where the carrier was
    EXPECT_EQ(own->GetCarrier(), nullptr);
    EXPECT_FLOAT_EQ(own->GetPosition().z, -150.0f);
    mode->OnFlagTouched(own, blue); // its team returns it
    EXPECT_FLOAT_EQ(own->GetPosition().z, 0.0f);

    // Within twice its base radius a touch of its team leaves it.
    own->SetPosition(Vector3(1.5f * radius, 0, 0));
    // At 1.5 radii the flag is within the limit of 2 and counts as at home, so it is not put back
    // to x 0.
    mode->OnFlagTouched(own, blue);
    EXPECT_FLOAT_EQ(own->GetPosition().x, 1.5f * radius);

    // Bringing the enemy flag home captures it.
    mode->OnFlagTouched(enemy, blue);
    ASSERT_EQ(enemy->GetCarrier(), blue);
    EXPECT_EQ(mode->GetCaptureCount(0), 0);
    // The capture is made by touching the team's own flag while carrying the enemy's. The own flag
    // is still 1.5 radii off its point, which is near enough to count.
    mode->OnFlagTouched(own, blue);
    EXPECT_EQ(enemy->GetCarrier(), nullptr);
    // The captured flag goes straight back to its own base, ready to be taken again.
    EXPECT_FLOAT_EQ(enemy->GetPosition().z, -300.0f);
    EXPECT_EQ(mode->GetCaptureCount(0), 1) << "team 0 brought team 1's flag home";
    EXPECT_EQ(mode->GetCaptureCount(1), 0);

    // An enemy takes a dropped flag; nothing happens outside the running match.
    mode->SetState(MATCH_STATE_OVER);
    mode->OnFlagTouched(own, red);
    EXPECT_EQ(own->GetCarrier(), nullptr);
    mode->SetState(MATCH_STATE_RUNNING);
    // The same touch as before, now in a running match. It succeeds, so the match state was the
    // only thing that stopped it.
    mode->OnFlagTouched(own, red);
    EXPECT_EQ(own->GetCarrier(), red);
}

TEST_F(CaptureModesTest, AFlagWithoutAnEnemyFlagIsNeverCaptured)
{
    auto* mode = Make<CaptureRecording<GameModeCTF>>();
    mode->InitSpawnPointSelection();
    // Only team 0 gets a flag, so there is no enemy flag to look up. A team-mate touching its own
    // flag must cope with the null definition.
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
        // Which mode to build. The other fields give the machine's part in the match, the number
        // of tanks made there for both teams together, and whether the teams get their computer
        // leaders.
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
        // The three recording types share no base that has the spawned list, so its address is
        // kept beside the common mode pointer and read after SetupMatch.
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
        // The role must be set before SetupMatch, which decides from it whom to create. The host
        // flag is global and is cleared right afterwards so that it does not leak into the next
        // row.
        NetworkGameHandler::GetInstance().SetHost(row.role == HOST);
        mode->SetNetworkClient(row.role == GUEST);
        mode->SetupMatch();
        NetworkGameHandler::GetInstance().SetHost(false);
        EXPECT_EQ(spawned->size(), row.tanks) << row.kind << " " << row.role;
        int perTeam[2] = {0, 0};
        for (TankObject* tank : *spawned)
            ++perTeam[tank->GetTeamId() & 1];
        // Teams fill evenly, and a single tank goes to team 0: (14 + 1) / 2 = 7, (1 + 1) / 2 = 1,
        // and (0 + 1) / 2 = 0 in whole numbers.
        EXPECT_EQ(perTeam[0], int(row.tanks + 1) / 2) << row.kind << " " << row.role;
        for (int team = 0; team < 2; ++team)
            EXPECT_EQ(mode->GetTeamList()->GetTeam(team)->GetTeamAI() != nullptr, row.teamAIs)
                << row.kind << " " << row.role << " team " << team;
        SetCurrentGameMode(nullptr);
    }
}

TEST_F(CaptureModesTest, FlagPickUpLockAndClothPoses)
{
    auto* mode = Make<CaptureRecording<GameModeCTF>>();
    mode->InitSpawnPointSelection();
    mode->CreateFlag(0);
    FlagObject* flag = mode->GetFlagObject(0);
    ASSERT_NE(flag, nullptr);
    // Starts the wait that follows a change of hands. Each Update takes one off, and the fourth
    // value shows that it stops at 0 and does not turn negative.
    flag->AddPickupLock();
    std::vector<int> locks;
    for (int i = 0; i < 4; ++i)
    {
        flag->Update();
        locks.push_back(flag->GetTouchCooldown());
    }
    EXPECT_EQ(locks, (std::vector<int>{2, 1, 0, 0})) << "touches wait 3 steps after a change of hands";

    struct Row
    {
        float t;
        int mesh;
    };
    // The period is cut into nine parts for the eight meshes 2 to 9, with mesh 2 covering the
    // first two parts. At 2.5 parts the third one is running, which is mesh 3; at the full period
    // the result stays at 9 and does not run on to 10.
    const float p = FlagObject::kClothPeriod;
    for (const Row& row : {Row{0.0f, 2}, Row{p / 9.0f * 0.5f, 2}, Row{p / 9.0f * 1.5f, 2}, Row{p / 9.0f * 2.5f, 3},
                           Row{p * 0.999f, 9}, Row{p, 9}})
        EXPECT_EQ(FlagObject::ClothMeshAt(row.t, p), row.mesh) << row.t;
    // The cloth clock stays within its period.
    for (int i = 0; i < 100; ++i)
        flag->Update();
    EXPECT_GE(flag->GetClothTime(), 0.0f);
    // The upper bound is strict: when the clock reaches the period it has already wrapped to the
    // start.
    EXPECT_LT(flag->GetClothTime(), p);
}

TEST_F(CaptureModesTest, AFlagIsNoDamageTargetStandingCarriedOrBackAtItsBase)
{
    // Computer tanks aim at what takes hit damage, and splash hurts it: a flag that did was shot off its
    // carrier's back by the carrier's own team-mates and went home empty.
    auto* mode = Make<CaptureRecording<GameModeCTF>>();
    mode->InitSpawnPointSelection();
    mode->CreateFlag(1);
    mode->SetState(MATCH_STATE_RUNNING);
    FlagObject* flag = mode->GetFlagObject(1);
    ASSERT_NE(flag, nullptr);
    EXPECT_FALSE(flag->TakesHitDamage()) << "standing";
    // Its body is a trigger that pushes nothing: a solid one riding on the carrier shoved it about.
    PhysicsBody* body = flag->GetPhysicsBody();
    ASSERT_NE(body, nullptr);
    // A kinematic body is moved by the game and not by forces, so the flag can follow its carrier
    // without the physics pulling on it.
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_NE(body->GetCollisionFlags() & 4, 0) << "no contact response";
    EXPECT_EQ(body->GetCollisionGroup(), 32);
    EXPECT_EQ(body->GetCollisionMask(), 1024);
    TankObject* blue = AddTank(*mode, 0, flag->GetPosition());
    mode->OnFlagTouched(flag, blue);
    ASSERT_EQ(flag->GetCarrier(), blue);
    // The flag is asked again after a step on the carrier, because changing hands must not switch
    // the damage flag on.
    flag->Update();
    EXPECT_FALSE(flag->TakesHitDamage()) << "carried";
    flag->Init(); // what a respawn at its base runs
    EXPECT_FALSE(flag->TakesHitDamage()) << "back at its base";
    // Init also lets go of the carrier. A flag sent home that kept it would be pulled back to the
    // tank on the next update.
    EXPECT_EQ(flag->GetCarrier(), nullptr);
}

TEST_F(CaptureModesTest, ACarriedFlagRidesAtTheFlagPointAndDropsWhereItsCarrierDies)
{
    auto* mode = Make<CaptureRecording<GameModeCTF>>();
    mode->InitSpawnPointSelection();
    mode->GetSpawnPointDef(1, SpawnPointDef::SPAWN_FLAG)->SetPosition(Vector3(0, 0, -300));
    mode->CreateFlag(1);
    mode->SetState(MATCH_STATE_RUNNING);
    FlagObject* flag = mode->GetFlagObject(1);
    ASSERT_NE(flag, nullptr);
    TankObject* blue = AddTank(*mode, 0, Vector3(40, 0, -300));
    // Turned by half a radian, so an offset added along the world's axes and not the tank's own
    // would give a different point.
    Matrix placement = Matrix::MakeTransform(Vector3(0.0f, 0.5f, 0.0f), Vector3(40, 0, -300), Vector3(1, 1, 1));
    blue->SetTransform(placement);
    mode->OnFlagTouched(flag, blue);
    ASSERT_EQ(flag->GetCarrier(), blue);
    // Taking the flag only records the carrier; the update moves the flag to it.
    flag->Update();
    const BoundingBox& bounds = blue->GetLocalBounds();
    const Vector3 c = bounds.GetCenter(), h = bounds.GetSize() * 0.5f;
    // The flag point in the tank's own frame: from the centre of its bounds, 0.75 of the half size
    // along x, 0.6 up and 0.9 back along negative z. The tank's matrix then turns and moves it
    // into the world.
    const Vector3 expected =
        placement.TransformPoint(Vector3(c.x + 0.75f * h.x, c.y + 0.6f * h.y, c.z - 0.9f * h.z));
    EXPECT_NEAR(flag->GetPosition().x, expected.x, 1e-3f);
    EXPECT_NEAR(flag->GetPosition().y, expected.y, 1e-3f);
    EXPECT_NEAR(flag->GetPosition().z, expected.z, 1e-3f);

    // The tank moves after the flag's last update. The flag must therefore be dropped at the
    // tank's own position and not at the point where it last rode.
    blue->SetPosition(Vector3(10, 0, -120));
    blue->MarkRemoved();
    flag->Update(); // the carrier is out of play: the rules drop the flag where it was
    EXPECT_EQ(flag->GetCarrier(), nullptr);
    EXPECT_FLOAT_EQ(flag->GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(flag->GetPosition().z, -120.0f);
}

// Any carrier but a tank carries the flag at the far corner of its model's bounds (centre plus half extents,
// in its own frame); a flag resting below height 0 (over a hole, or with no ground under it) is drawn at 0.
TEST_F(CaptureModesTest, AFlagRidesAnyOtherCarrierAtItsBoundsCornerAndNeverRestsBelowZero)
{
    auto* mode = Make<CaptureRecording<GameModeCTF>>();
    mode->InitSpawnPointSelection();
    mode->GetSpawnPointDef(1, SpawnPointDef::SPAWN_FLAG)->SetPosition(Vector3(0, 0, -300));
    mode->CreateFlag(1);
    mode->SetState(MATCH_STATE_RUNNING);
    FlagObject* flag = mode->GetFlagObject(1);
    ASSERT_NE(flag, nullptr);

    Model box;
    // The bounds are lopsided on purpose. The centre (1, 1, 1) plus the half size (2, 1, 3) gives
    // (3, 2, 4), so leaving out the centre would show in the result.
    box.boundsMin = Vector3(-1.0f, 0.0f, -2.0f);
    box.boundsMax = Vector3(3.0f, 2.0f, 4.0f);
    auto* wagon = new GameObject();
    wagon->SetModel(&box);
    wagon->SetTeam(0);
    const Matrix placement = Matrix::MakeTransform(Vector3(0.7f, 0.0f, 0.0f), Vector3(20, 1, -280), Vector3(1, 1, 1));
    wagon->SetTransform(placement);
    mode->AddObject(wagon);

    struct Row
    {
        const char* name;
        GameObject* carrier;
        Vector3 at;       // the flag's place before drawing (resting flags)
        Vector3 expected; // where it is drawn
    };
    const Vector3 corner = placement.TransformPoint(Vector3(3.0f, 2.0f, 4.0f));
    const Row rows[] = {
        {"carried by a wagon: the corner of its bounds", wagon, Vector3(), corner},
        {"resting below 0 without ground: at 0", nullptr, Vector3(12, -5, -300), Vector3(12, 0, -300)},
        {"resting above the ground: on it", nullptr, Vector3(-4, 7, -290), Vector3(-4, 0, -290)},
    };
    for (const Row& row : rows)
    {
        // Sets the carrier directly, past the touch rules, as only the placing of the flag is
        // tested here.
        flag->SetCarrier(row.carrier);
        if (!row.carrier)
            flag->SetPosition(row.at);
        flag->Update();
        // Runs after the update, which settles where the flag is. This step builds the matrix it
        // is drawn with, and that matrix is what the checks below read.
        flag->PlaceForDrawing();
        const Vector3 drawn = flag->GetTransform().GetTranslation();
        EXPECT_NEAR(drawn.x, row.expected.x, 1e-3f) << row.name;
        EXPECT_NEAR(drawn.y, row.expected.y, 1e-3f) << row.name;
        EXPECT_NEAR(drawn.z, row.expected.z, 1e-3f) << row.name;
        if (row.carrier)
        {
            // The first twelve values are the three axis rows; the translation follows them and
            // was checked above.
            for (int i = 0; i < 12; ++i)
                EXPECT_NEAR(flag->GetTransform().m[i], placement.m[i], 1e-5f) << row.name << ": turned as its carrier";
        }
    }
    // The flag must let go before the wagon is deleted, or it would keep a pointer to freed
    // memory. Taking the wagon out of the mode likewise leaves the delete below as the only one.
    flag->SetCarrier(nullptr);
    mode->RemoveObject(wagon);
    // The model is a local variable, so the wagon gives it up before its destructor runs.
    wagon->SetModel(nullptr);
    delete wagon;
}

namespace
{
// The weapon list of the build's data for one test (present) or none; the shared mine weapons are made
// again around it.
struct MineWeaponConfigs
{
    // The mine weapons go before the list they were made from is emptied. They are made again on
    // demand, so they pick up whatever this constructor has loaded, or nothing at all.
    explicit MineWeaponConfigs(bool present)
    {
        DestroyMineWeapons();
        WeaponMgr::GetInstance().Clear();
        if (present && !UseBuildDataRoot().empty())
            WeaponMgr::GetInstance().LoadAll();
    }
    // Clears in the same order as the constructor, so no later test finds mine weapons or configs
    // from this one.
    ~MineWeaponConfigs()
    {
        DestroyMineWeapons();
        WeaponMgr::GetInstance().Clear();
    }
    // Looks for the land mine's weapon by name. Tests that need it skip themselves when the build
    // data is not there.
    bool Ready() { return WeaponMgr::GetInstance().FindWeapon("landmine_1") != nullptr; }
    // As a member it is constructed before the constructor's body and destroyed after the
    // destructor's, so it spans the whole time the data folders are in use.
    ScopedDataFolders folders;
};
} // namespace

TEST_F(CaptureModesTest, MinesExplodeOnceFieldsHitEachNewContactAlliesNothing)
{
    MineWeaponConfigs weapons(true);
    if (!weapons.Ready())
        GTEST_SKIP() << "no build data";
    auto* mode = Make<CaptureRecording<GameModeCTB>>();
    mode->GetTeamList()->SetAllRelations(TEAM_RELATION_ENEMY);
    MineDef mineDef;
    mineDef.water = false;
    // Neither mine is added to the mode: the contacts are made by calling TriggerBy, and the
    // objects stay on the stack.
    MineObject mine(&mineDef);
    mine.SetTeam(1);
    mine.SetPosition(Vector3(0, 0, 0));
    MineFieldDef fieldDef;
    MineFieldObject field(&fieldDef);
    field.SetTeam(1);
    field.SetPosition(Vector3(100, 0, 0));
    TankObject* enemy = AddTank(*mode, 0, Vector3(2, 0, 0));
    // An ally by sharing team 1 with the mines; no relation is set to allied in this test. It
    // stands where the enemy does, so the team is the only difference.
    TankObject* ally = AddTank(*mode, 1, Vector3(2, 0, 0));

    EXPECT_FALSE(mine.TriggerBy(ally, nullptr, Vector3(1, 0, 0))) << "an ally triggers nothing";
    EXPECT_EQ(mine.GetState(), GAMEOBJECT_ALIVE);
    EXPECT_TRUE(mine.TriggerBy(enemy, nullptr, Vector3(0, 0, 0)));
    EXPECT_EQ(mine.GetState(), GAMEOBJECT_WRECK) << "used up";
    EXPECT_FALSE(mine.TriggerBy(enemy, nullptr, Vector3(1, 0, 0))) << "a mine explodes once";

    EXPECT_FALSE(field.TriggerBy(ally, nullptr, Vector3(101, 0, 0)));
    // Three contacts in a row must all hit, as a field is not used up the way a single mine is.
    for (int contact = 0; contact < 3; ++contact)
        EXPECT_TRUE(field.TriggerBy(enemy, nullptr, Vector3(100, 0, 3)));

    // One hit from the mine and three from the field. The ally's contacts and the second one with
    // the spent mine must have reported nothing.
    ASSERT_EQ(mode->impacted.size(), 4u);
    for (GameObject* object : mode->impacted)
        EXPECT_EQ(object, enemy);
    // A contact at the mine's centre hits upward; the field's from its centre to the point.
    EXPECT_FLOAT_EQ(mode->impactDirections[0].y, 1.0f);
    // From the field's centre at (100, 0, 0) to the contact at (100, 0, 3) is (0, 0, 3), which has
    // the direction (0, 0, 1). At the mine's own centre that difference is zero and has no
    // direction, hence the fixed upward one.
    EXPECT_NEAR(mode->impactDirections[1].z, 1.0f, 1e-4f);
    EXPECT_EQ(mode->impactWeapons, (std::vector<std::string>{"landmine_1", "landmine_1", "landmine_1", "landmine_1"}));
    EXPECT_EQ(mode->ownRecords, (std::vector<bool>{true, true, true, true})) << "the weapon's own hit record";

    // A water mine uses the water mine's weapon.
    MineDef waterDef;
    waterDef.water = true;
    MineObject water(&waterDef);
    water.SetTeam(1);
    EXPECT_TRUE(water.TriggerBy(enemy, nullptr, Vector3(0, 0, 1)));
    EXPECT_EQ(mode->impactWeapons.back(), "watermine_1");
}

TEST_F(CaptureModesTest, MinesWithoutTheirWeaponsHurtNobody)
{
    MineWeaponConfigs weapons(false);
    ASSERT_FALSE(weapons.Ready());
    auto* mode = Make<CaptureRecording<GameModeCTB>>();
    mode->GetTeamList()->SetAllRelations(TEAM_RELATION_ENEMY);
    MineFieldDef fieldDef;
    MineFieldObject field(&fieldDef);
    field.SetTeam(1);
    // An enemy tank, so the team rule would allow the hit and only the missing weapon prevents it.
    TankObject* enemy = AddTank(*mode, 0, Vector3(2, 0, 0));
    EXPECT_FALSE(field.TriggerBy(enemy, nullptr, Vector3(1, 0, 0)));
    EXPECT_TRUE(mode->impacted.empty());
}

// Mines and fields are targets: they take hits, and the auto-aim and the computer units may choose them by
// their own rules. The auto-aim takes what has a body to see (a mine's model) and never the invisible field,
// whose model is only its editor outline; computer tanks take neither, as their target classes admit
// neither, until a mission names the hazards' classes. An enemy's blast that reaches either clears it.
TEST_F(CaptureModesTest, MinesAndFieldsAreTargetsTheAutoAimTakesOnlyTheMineAndComputerTanksNeither)
{
    MineWeaponConfigs weapons(true); // the build's data folders: the field's outline model
    auto* mode = Make<CaptureRecording<GameModeCTB>>();
    mode->GetTeamList()->SetAllRelations(TEAM_RELATION_ENEMY);
    const Vector3 spot(0.0f, 0.0f, -40.0f);
    auto* camera = new GameCamera();
    camera->position = Vector3(0.0f, 0.0f, 0.0f);
    camera->forward = Vector3(0.0f, 0.0f, -1.0f);
    mode->SetCamera(camera); // owned by the mode

    // The computer tank looking down the line, with the controller's own target classes.
    TankObject* shooter = AddTank(*mode, 0, Vector3(0.0f, 0.0f, 5.0f));
    auto* actor = new GameActor();
    actor->SetObject(shooter);
    shooter->SetActor(actor);
    mode->AddActor(actor);
    auto* controller = new NavigatorAIController();
    actor->SetController(controller);

    Model mineModel;
    mineModel.boundsMin = Vector3(-0.6f, 0.0f, -0.6f);
    mineModel.boundsMax = Vector3(0.6f, 0.4f, 0.6f);
    mineModel.boundsCentre = Vector3(0.0f, 0.2f, 0.0f);
    mineModel.boundsRadius = 0.9f;
    MineDef mineDef;
    mineDef.water = false;
    // The mine's model is supplied here, which gives the auto-aim something with bounds to find.
    // The field's definition brings its own from the build data.
    mineDef.model = &mineModel;
    MineFieldDef fieldDef;
    if (!fieldDef.model)
        GTEST_SKIP() << "no build data";
    TankDef vehicleDef;

    // The test owns these objects, so each is taken out of the mode at the end of its row. They
    // are declared after their definitions and the model, and are therefore destroyed before them.
    std::unique_ptr<GameObject> objects[] = {std::make_unique<MineObject>(&mineDef),
                                             std::make_unique<MineFieldObject>(&fieldDef),
                                             std::make_unique<GameObject>(&vehicleDef)};
    const struct
    {
        const char* name;
        bool attackable;
        bool autoAimed;
        bool computerTarget;
        bool clearedBySplash;
    } rows[] = {
        {"a land mine", true, true, false, true},
        {"a mine field", true, false, false, true},
        {"an enemy vehicle of the same bounds, for comparison", true, true, true, true},
    };
    // A blast of the land mine's weapon (radius 8) fired by the tank, 3 from the object's centre.
    ASSERT_TRUE(weapons.Ready());
    mode->SetRunning(true);
    // The mine's weapon is shared by all mines. It is borrowed here to make a blast with the tank
    // as its owner.
    EnvWeapon* blast = GetMineWeapons()[0];
    ASSERT_GT(blast->GetSplashRadius(), 3.0f);
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        GameObject* object = objects[i].get();
        // The two hazards get their model, life and damage flag from their own Init and
        // CreateModel, which is part of what is tested. The plain vehicle has no such set-up and
        // is given the same values by hand.
        if (i < 2)
        {
            object->Init();
            object->CreateModel();
        }
        else
        {
            object->SetModel(&mineModel);
            object->SetTakesHitDamage(true);
            object->SetLife(1.0f);
        }
        object->SetTeam(1);
        object->SetPosition(spot);
        mode->AddObject(object);
        mode->EnableObject(object);
        // The auto-aimer is a single shared object, so it must forget the previous row's target
        // before it searches again.
        AutoAimer::GetInstance()->Reset();
        EXPECT_EQ(object->TakesHitDamage(), rows[i].attackable) << rows[i].name;
        // The object lies straight ahead, 45 from the tank and well within the range of 300.
        // Whether it is found then depends on what it is and not on where it stands.
        GameObject* aimed = AutoAimer::GetInstance()->FindTarget(shooter, camera->forward, AUTO_AIM_SEARCH_CONE,
                                                                 AUTO_AIM_SEARCH_CONE, 300.0f);
        EXPECT_EQ(aimed == object, rows[i].autoAimed) << rows[i].name;
        EXPECT_EQ(controller->IsValidTarget(object), rows[i].computerTarget) << rows[i].name;
        if (i < 2)
        {
            // What keeps the computer tanks off is their classes, not the flag: a list that names the
            // hazards' classes makes them targets; an ally's hazards stay out of every choice.
            const Array<int> defaults = controller->GetAllowedTargetClasses();
            Array<int> hazards;
            hazards.Add(MineDef::s_typeId);
            hazards.Add(MineFieldDef::s_typeId);
            controller->SetAllowedTargetClasses(&hazards);
            EXPECT_TRUE(controller->IsValidTarget(object)) << rows[i].name << ", hazards listed";
            // On the tank's own team the object must be refused although its class is still
            // listed, so the team rule holds apart from the class rule.
            object->SetTeam(0);
            EXPECT_FALSE(controller->IsValidTarget(object)) << rows[i].name << ", an ally";
            AutoAimer::GetInstance()->Reset();
            EXPECT_EQ(AutoAimer::GetInstance()->FindTarget(shooter, camera->forward, AUTO_AIM_SEARCH_CONE,
                                                           AUTO_AIM_SEARCH_CONE, 300.0f),
                      nullptr)
                << rows[i].name << ", an ally";
            controller->SetAllowedTargetClasses(&defaults);
            // An enemy once more, or the tank's blast below would be tested on an ally's hazard.
            object->SetTeam(1);
        }
        // Life 1 (a hazard's life is never set on a map): a splash that reaches it clears it.
        EXPECT_FLOAT_EQ(object->GetLife(), 1.0f) << rows[i].name;
        blast->SetOwner(shooter);
        // The record belongs to the shared weapon and still holds the last row's hit, so it is
        // emptied before the new point is set.
        blast->GetImpactRecord().Reset();
        blast->GetImpactRecord().collision.pointB = spot + Vector3(3.0f, 0.0f, 0.0f);
        // The blast goes off 3 to the side of the object, inside the splash radius asserted above.
        // No object is named as hit directly, so the damage can come only from the splash.
        mode->ApplySplashDamage(blast, nullptr, spot + Vector3(3.0f, 0.0f, 0.0f), Vector3(0.0f, 1.0f, 0.0f),
                                Vector3());
        EXPECT_EQ(object->GetLife() <= 0.0f, rows[i].clearedBySplash) << rows[i].name;
        mode->RemoveObject(object);
    }
    // The vehicle uses the local model, so it is detached before the objects are destroyed.
    objects[2]->SetModel(nullptr);
    // Leaves the shared auto-aimer without a pointer to objects that are about to go away.
    AutoAimer::GetInstance()->Reset();
}
