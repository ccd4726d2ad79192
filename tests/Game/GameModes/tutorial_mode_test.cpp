// The tutorial mode on the generated "tutorial" map, loaded headless on a driven clock: how both sides start,
// the loss of the player's tank, completion with its medal, unlock and bonus, the gates on the controls, tips
// that hold the script, the mortar step's fallback and the texts. Needs the build folder's data.
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameHUD/HudTutorialTips.h"
#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "Game/GameModes/GameModeTutorial.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameModes/KelvoCustomScoring.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/MortarGun.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/TutorialTipCatalog.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/BaseDef.h"
#include "SDK/GameMap/Script/ScriptAction.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/ScopedDataFolders.h"
#include "support/TempDir.h"
#include "MissionRunFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The tutorial with its achievement events kept for the test.
class TutorialUnderTest : public GameModeTutorial
{
public:
    void ReportEvent(int eventId) override
    {
        events.push_back(eventId);
        GameModeTutorial::ReportEvent(eventId);
    }
    std::vector<int> events;
};

class TutorialRun : public MissionRunFixture<TutorialUnderTest>
{
protected:
    void SetUp() override
    {
        SetUpMission("tutorial");
        if (MissionSetUpFailed())
            return;
        campaignId = MissionList::GetInstance().Get(slot)->campaignId;
    }
    void TearDown() override
    {
        MissionRunFixture::TearDown();
        DestroyHudTutorialTips();
        DestroyTutorialTipCatalog();
    }
    bool Load() { return LoadMode(new TutorialUnderTest()) && mode->GetPlayerTank(); }
    // The player takes the tank over as the script's first control step does (the controls tip opens).
    void TakeControl()
    {
        mode->SetPhase(1, 0, 0.0f);
        mode->RunPhase();
    }
    static bool Send(GameModeTutorial* tutorial, int id, int state)
    {
        GameAction action(static_cast<GameActionId>(id), state);
        return tutorial->OnControl(action);
    }
    bool IsActive(GameObject* object) const
    {
        const Array<GameObject*>& active = mode->GetActiveObjects();
        for (int i = 0; i < active.Length(); ++i)
            if (active[i] == object)
                return true;
        return false;
    }

    int campaignId = -1;
};
} // namespace

TEST_F(TutorialRun, BothSidesStartWhereAndAsTheTutorialPutsThem)
{
    ASSERT_TRUE(Load());
    EXPECT_EQ(mode->GetRespawnMap(), nullptr); // the tutorial places its tanks itself
    for (int i = 0; i < TUTORIAL_PLAYER_TANKS; ++i)
    {
        TankObject* ally = mode->GetAlly(i);
        ASSERT_NE(ally, nullptr) << i;
        EXPECT_TRUE(ally->IsInvulnerable()) << i;
        EXPECT_TRUE(ally->IsEnabledAndAlive()) << i;
        EXPECT_GT(ally->GetLife(), 0.0f) << i;
    }
    EXPECT_TRUE(mode->GetPlayerTank()->mortarLocked);
    EXPECT_TRUE(mode->IsFireLocked());
    enum Start
    {
        ACTIVE,   // enabled and in play
        INACTIVE, // in play but not enabled until the final battle
        DISABLED, // out of play until the script brings it in
    };
    const struct
    {
        int enemy;
        Start start;
        float life; // < 0: half its full life
    } cases[] = {{0, ACTIVE, 50.0f},    {1, ACTIVE, -1.0f},   {2, ACTIVE, -1.0f},   {3, ACTIVE, -1.0f},
                 {4, DISABLED, 75.0f},  {5, DISABLED, 50.0f}, {6, DISABLED, 50.0f}, {7, ACTIVE, -1.0f},
                 {8, INACTIVE, -1.0f},  {9, INACTIVE, -1.0f}, {10, INACTIVE, -1.0f}, {11, DISABLED, -2.0f}};
    for (const auto& c : cases)
    {
        TankObject* enemy = mode->GetEnemy(c.enemy);
        ASSERT_NE(enemy, nullptr) << c.enemy;
        ASSERT_GT(enemy->GetMaxLife(), 100.0f) << c.enemy;
        EXPECT_EQ(enemy->IsEnabled(), c.start == ACTIVE) << c.enemy;
        EXPECT_EQ(IsActive(enemy), c.start != DISABLED) << c.enemy;
        const float expected = c.life == -1.0f ? enemy->GetMaxLife() * 0.5f
                               : c.life == -2.0f ? enemy->GetMaxLife()
                                                 : c.life;
        EXPECT_FLOAT_EQ(enemy->GetLife(), expected) << c.enemy;
        EXPECT_EQ(enemy->IsInvulnerable(), c.enemy == 0) << c.enemy;
    }
}

TEST_F(TutorialRun, TheInvulnerablePlayersTankStillLosesAtOnce)
{
    for (const bool removed : {false, true})
    {
        ASSERT_TRUE(Load());
        TankObject* player = mode->GetPlayerTank();
        // Lost in the slow-motion step: the world must not stay slowed down.
        mode->SetPhase(3, 0, 0.0f);
        mode->SetTimeMultiplier(TUTORIAL_SLOW_MOTION);
        if (removed)
        {
            mode->RemoveObject(player);
            delete player;
        }
        else
            mode->DisableObject(player);
        EXPECT_EQ(mode->GetMatchState(), MATCH_STATE_OVER) << removed;
        ASSERT_NE(mode->GetResultInfo(), nullptr);
        EXPECT_EQ(mode->GetResultInfo()->kind, KELVO_RESULT_LOST) << removed;
        EXPECT_EQ(mode->GetResultInfo()->valueA, -1);
        EXPECT_FLOAT_EQ(mode->GetTimeMultiplier(), 1.0f) << removed;
        Unload();
    }
}

TEST_F(TutorialRun, CompletionStoresMedalThreeUnlocksFourAndPaysTheBonus)
{
    const struct
    {
        int stored, bonus;
    } cases[] = {{2, 400}, {4, 50}};
    for (const auto& c : cases)
    {
        GetSettings().unlocks.Reset(true);
        GetSettings().unlocks.missionUnlocks[campaignId] = c.stored;
        ASSERT_TRUE(Load());
        TakeControl();
        ASSERT_NE(mode->GetPlayerActor(), nullptr);
        mode->CompleteTutorial();
        ASSERT_NE(mode->GetResultInfo(), nullptr);
        EXPECT_EQ(mode->GetResultInfo()->kind, KELVO_RESULT_WON);
        EXPECT_EQ(mode->GetResultInfo()->valueA, 3);
        GameScore* score = mode->GetPlayerActor()->GetScore();
        ASSERT_NE(score, nullptr);
        EXPECT_EQ(static_cast<KelvoScore*>(score->AsCustomScore())->summary.endBonus, c.bonus) << c.stored;
        EXPECT_EQ(GetSettings().unlocks.missionUnlocks[campaignId], 4);
        if (slot < UNLOCK_MISSION_COUNT)
            EXPECT_EQ(GetSettings().unlocks.missionUnlocks[slot], 4);
        EXPECT_NE(std::find(mode->events.begin(), mode->events.end(), 23), mode->events.end());
        Unload();
    }
}

TEST_F(TutorialRun, TheControlsAreGatedByPhaseLockAndOpenTip)
{
    ASSERT_TRUE(Load());
    const int released = GameActionState::End;
    // The next ammunition waits for the ammunition phase.
    mode->SetPhase(3, 0, 0.0f);
    EXPECT_FALSE(mode->IsControlAllowed(TUTORIAL_ACTION_NEXT_AMMO));
    mode->SetPhase(4, 0, 0.0f);
    EXPECT_TRUE(mode->IsControlAllowed(TUTORIAL_ACTION_NEXT_AMMO));
    // Fire and mortar are refused while locked.
    EXPECT_FALSE(Send(mode, TUTORIAL_ACTION_FIRE, released));
    EXPECT_FALSE(Send(mode, TUTORIAL_ACTION_MORTAR, released));
    // An open tip swallows every action but fire, which closes it.
    TakeControl();
    ASSERT_TRUE(mode->IsTipOpen());
    for (int id : {1, 3, TUTORIAL_ACTION_MORTAR, TUTORIAL_ACTION_NEXT_AMMO})
    {
        GameAction action(static_cast<GameActionId>(id), released);
        EXPECT_TRUE(mode->OnControl(action)) << id;
        EXPECT_TRUE(action.handled) << id;
        EXPECT_TRUE(mode->IsTipOpen()) << id;
    }
    Send(mode, TUTORIAL_ACTION_FIRE, GameActionState::Begin);
    EXPECT_TRUE(mode->IsTipOpen()) << "only the release closes it";
    Send(mode, TUTORIAL_ACTION_FIRE, released);
    EXPECT_FALSE(mode->IsTipOpen());
    EXPECT_TRUE(FindHudTutorialTips()->closing);
}

TEST_F(TutorialRun, PhasesStandStillWhileATipIsOpen)
{
    ASSERT_TRUE(Load());
    TakeControl();
    ASSERT_TRUE(mode->IsTipOpen());
    const int step = mode->GetStep();
    const float timer = mode->GetPhaseTimer();
    for (int i = 0; i < 48; ++i)
        Step();
    EXPECT_EQ(mode->GetPhase(), 1);
    EXPECT_EQ(mode->GetStep(), step);
    EXPECT_FLOAT_EQ(mode->GetPhaseTimer(), timer);
    Send(mode, TUTORIAL_ACTION_FIRE, GameActionState::End);
    for (int i = 0; i < 48; ++i)
        Step();
    EXPECT_NE(mode->GetMatchState(), MATCH_STATE_OVER) << (mode->GetResultInfo() ? mode->GetResultInfo()->kind : -1);
    EXPECT_GT(mode->GetPhaseTimer(), timer + 1.5f);
    EXPECT_EQ(mode->GetStep(), 2) << "the first driving message once the tip is closed";
}

TEST_F(TutorialRun, LeavingMortarModeBeforeTheHitReturnsToTheMortarPosition)
{
    ASSERT_TRUE(Load());
    ASSERT_FALSE(mode->GetPlayerTank()->IsMortarMode());
    mode->SetPhase(4, 2, 0.0f);
    float elapsed = 0.0f;
    while (mode->GetPhase() == 4 && elapsed < 30.0f)
    {
        mode->RunPhase();
        elapsed += FrameTime;
    }
    EXPECT_EQ(mode->GetPhase(), 3);
    EXPECT_EQ(mode->GetStep(), 2);
    EXPECT_FLOAT_EQ(mode->GetPhaseTimer(), 10.5f);
    EXPECT_NEAR(elapsed, 15.0f, 0.1f);
}

TEST_F(TutorialRun, AMissingStringShowsDummy)
{
    ASSERT_TRUE(Load());
    StrMgr::Reset();
    StrMgr::SetLanguage(LANG_EN);
    StrMgr::GetStringsTable();
    ASSERT_GT(StrMgr::GetTextCount(), 1447);
    EXPECT_NE(std::u16string(GameModeTutorial::TutorialText(1393)), u"DUMMY");
    EXPECT_EQ(std::u16string(GameModeTutorial::TutorialText(StrMgr::GetTextCount())), u"DUMMY");
    EXPECT_EQ(std::u16string(GameModeTutorial::TutorialText(-1)), u"DUMMY");
    StrMgr::Reset();
}

namespace
{
// The scripted player of the walkthrough: it closes tips with the fire key, drives to the way points with the
// tank's own drive inputs, aims (the sight's target, the mortar's marker), fires, switches to the mortar and
// back, zooms and lets the script hand it ally 3. A target it has fired at is taken as hit and destroyed: the
// walkthrough checks the script's road, not the ballistics.
class TutorialWalker
{
public:
    explicit TutorialWalker(GameModeTutorial* tutorial) : mode(tutorial) {}

    void Act(float now)
    {
        TankObject* tank = mode->GetPlayerTank();
        if (!tank)
            return;
        if (mode->IsTipOpen())
        {
            if (tipSince < 0.0f)
                tipSince = now;
            if (now - tipSince > 1.5f)
            {
                Fire();
                tipSince = -1.0f;
            }
            return;
        }
        tipSince = -1.0f;
        const int phase = mode->GetPhase(), step = mode->GetStep();
        Stop(tank);
        switch (phase)
        {
        case 2:
            if (step == 0)
                DriveTo(tank, "player_init1");
            if (step == 2)
                if (TankHUD* hud = mode->GetTankHud())
                    hud->tankCrosshair->target = mode->GetEnemy(0);
            break;
        case 3:
            if (step >= 1 && !mode->IsFireLocked() && Alive(0))
                FireAt(0);
            if (step == 3)
                DriveTo(tank, "mortar_pos");
            break;
        case 4:
            if (step == 1 && !tank->IsMortarMode())
                tank->SetMortarMode(true);
            if (step == 2 && tank->mortarGun)
                static_cast<MortarGun*>(tank->mortarGun)->targetPoint = mode->GetEnemy(4)->GetPosition();
            if (step == 3 && Alive(4))
                FireAt(4);
            if (step >= 3 && !Alive(4) && tank->IsMortarMode())
                tank->SetMortarMode(false);
            break;
        case 5:
            if (step == 3)
                DriveTo(tank, "kill_enemies");
            if (step >= 3)
                for (int n : {5, 6})
                    if (Alive(n) && Distance(tank, mode->GetEnemy(n)->GetPosition()) < 80.0f)
                        FireAt(n);
            break;
        case 6:
            if (step == 2)
                mode->GetCamera()->specialView = true;
            if (step == 3)
            {
                mode->GetCamera()->specialView = false;
                for (int n : {1, 2, 3})
                    if (Alive(n))
                        FireAt(n);
            }
            break;
        case 8:
            // The attackers keep hitting the player's tank: the damage indicator shows where from.
            if (step == 2)
                if (TankHUD* hud = mode->GetTankHud(); hud && mode->GetEnemy(7) && mode->GetEnemy(7)->mainGun)
                {
                    hud->SetOwner(tank);
                    hud->OnDamageIndicator(mode->GetEnemy(7)->mainGun);
                }
            if (step == 3)
                for (int n : {7, 8, 9, 10})
                    if (Alive(n))
                        FireAt(n);
            if (step == 4 && Alive(11))
                FireAt(11);
            break;
        default: break;
        }
    }

private:
    bool Alive(int n) const { return mode->GetEnemy(n) && mode->GetEnemy(n)->GetState() == GAMEOBJECT_ALIVE; }
    static float Distance(TankObject* tank, const Vector3& point)
    {
        return Vector3::DistanceXZ(tank->GetPosition(), point);
    }
    void Fire()
    {
        GameAction press(static_cast<GameActionId>(TUTORIAL_ACTION_FIRE), GameActionState::Begin);
        mode->OnControl(press);
        GameAction release(static_cast<GameActionId>(TUTORIAL_ACTION_FIRE), GameActionState::End);
        mode->OnControl(release);
    }
    void FireAt(int n)
    {
        Fire();
        if (TankObject* tank = mode->GetPlayerTank())
            mode->OnTutorialEvent(tank, 0);
        mode->GetEnemy(n)->SetLife(0.0f);
    }
    static void Stop(TankObject* tank) { tank->steerInput = tank->throttleInput = 0.0f; }
    // The headless match steps no tank bodies, so the walker moves its tank along the ground plane at driving
    // speed with its inputs set as a driver's would be.
    void DriveTo(TankObject* tank, const char* point)
    {
        BaseDef* def = mode->GetMapEditor()->FindDef(point);
        if (!def)
            return;
        Vector3 to = def->GetPosition() - tank->GetPosition();
        to.y = 0.0f;
        const float distance = to.Length();
        if (distance < 1.0f)
            return;
        tank->throttleInput = 1.0f;
        const float stepLength = std::min(distance, kWalkerSpeed * FrameTime);
        tank->SetPosition(tank->GetPosition() + to * (stepLength / distance));
    }
    static constexpr float kWalkerSpeed = 8.0f; // metres per second

    GameModeTutorial* mode;
    float tipSince = -1.0f;
};
} // namespace

TEST_F(TutorialRun, AScriptedPlayerWalksThroughEveryPhase)
{
    ASSERT_TRUE(Load());
    mode->SetPhaseLog(true);
    TutorialWalker walker(mode);
    std::vector<std::pair<int, float>> phases = {{0, 0.0f}};
    float now = 0.0f;
    const float limit = 900.0f; // simulated seconds
    while (mode->GetMatchState() != MATCH_STATE_OVER && now < limit)
    {
        walker.Act(now);
        Step();
        now += FrameTime;
        if (mode->GetPhase() != phases.back().first)
            phases.push_back({mode->GetPhase(), now});
    }
    std::string road;
    for (const auto& p : phases)
        road += std::to_string(p.first) + "@" + std::to_string(int(p.second)) + " ";
    std::vector<int> order;
    for (const auto& p : phases)
        order.push_back(p.first);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 8, 7})) << road;
    ASSERT_NE(mode->GetResultInfo(), nullptr) << road;
    EXPECT_EQ(mode->GetResultInfo()->kind, KELVO_RESULT_WON) << road;
    EXPECT_EQ(mode->GetResultInfo()->valueA, 3);
    EXPECT_GE(GetSettings().unlocks.missionUnlocks[campaignId], 4);
    EXPECT_NE(std::find(mode->events.begin(), mode->events.end(), 23), mode->events.end());
    EXPECT_FLOAT_EQ(mode->GetTimeMultiplier(), 1.0f);
    std::printf("tutorial walkthrough: %s\n", road.c_str());
}
