// The tutorial mode on the generated "tutorial" map, loaded headless on a driven clock: how both sides start,
// the loss of the player's tank, completion with its medal, unlock and bonus, the gates on the controls, tips
// that hold the script, the mortar step's fallback and the texts. Needs the build folder's data.
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/Configs/VehicleParams.h"
#include "Game/GameHUD/HudTutorialTips.h"
#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "Game/GameModes/GameModeTutorial.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameModes/KelvoCustomScoring.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/MortarGun.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/Input/InputBindings.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/TutorialTipCatalog.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/BaseDef.h"
#include "SDK/GameMap/Script/ScriptAction.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/GameObjects/Weapon/IgnoreTargetTest.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/math/MathUtils.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/ScopedDataFolders.h"
#include "support/TutorialWalker.h"
#include "support/TempDir.h"
#include "MissionRunFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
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
        ReleaseInputs();
        MissionRunFixture::TearDown();
        DestroyHudTutorialTips();
        DestroyTutorialTipCatalog();
    }
    // No key or pad button down, now or before.
    static void ReleaseInputs()
    {
        std::memset(keyState, 0, sizeof(keyState));
        std::memset(keyStatePrevious, 0, sizeof(keyStatePrevious));
        std::memset(&padCurrent, 0, sizeof(padCurrent));
        std::memset(&padPrevious, 0, sizeof(padPrevious));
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
        // Every build is whole: the tank stands at its point and its gun fires from a muzzle on the tank (a
        // build that lacked its turret was made at the world's origin, under the ground, with no muzzle).
        const std::string point = "player_spawn" + std::to_string(i + 1);
        const Vector3 spawn = mode->GetMapEditor()->FindDef(point.c_str())->GetPosition();
        EXPECT_LT(Vector3::Distance(ally->GetPosition(), spawn), 2.0f) << i;
        ASSERT_NE(ally->mainGun, nullptr) << i;
        Vector3 muzzle, direction;
        ally->GetWeaponMuzzle(ally->mainGun, muzzle, direction, 0);
        EXPECT_LT(Vector3::Distance(muzzle, ally->GetPosition()), 8.0f) << i;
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

// The hold ("time slows down: fire now") slows the world inside each step, not the frame step's clock: scaled
// into the frame step as well, 0.0001 would leave no fixed step, and with none the tutorial's clock and the
// player's controls stand still while the player's shot is what ends the hold.
TEST_F(TutorialRun, TheHoldSlowsTheWorldButNotTheFixedSteps)
{
    ASSERT_TRUE(Load());
    ASSERT_NE(mode->GetDebugger(), nullptr);
    mode->SetTimeMultiplier(TUTORIAL_SLOW_MOTION);
    EXPECT_FLOAT_EQ(mode->GetDebugger()->timeScale, TUTORIAL_SLOW_MOTION);
    EXPECT_FALSE(mode->GetDebugger()->scalesFrameStep);
    mode->SetTimeMultiplier(1.0f);
    EXPECT_FLOAT_EQ(mode->GetTimeMultiplier(), 1.0f);
    EXPECT_TRUE(mode->GetDebugger()->scalesFrameStep) << "as it was found";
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
        {
            EXPECT_EQ(GetSettings().unlocks.missionUnlocks[slot], 4);
        }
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

TEST_F(TutorialRun, AnOpenTipClosesOnTheReleaseOfAcceptBackOrTheTutorialsPadInputs)
{
    ASSERT_TRUE(Load());
    EXPECT_EQ(padCurrent.inputType, TUTORIAL_BINDING_SET);
    ResetBindings(nullptr, false); // the default keys and, for the tutorial's pad type, the default pad table
    const int accept = GetSettings().options.keyboardKeysMapping[51];
    const int back = GetSettings().options.keyboardKeysMapping[52];
    const int acceptButton = GetSettings().options.gamecontrollerButtonsMapping[51];
    ASSERT_GE(accept, 0);
    ASSERT_GE(back, 0);
    ASSERT_GE(acceptButton, 0);
    for (int i = 0; i < 24; ++i)
        Step(); // past the fade after loading, when the controls start to act
    const struct
    {
        const char* what;
        int key;       // released key, -1 none
        int padButton; // released virtual pad entry, -1 none
        bool closes;
    } cases[] = {
        {"accept key", accept, -1, true},   {"back key", back, -1, true},
        {"accept button", -1, acceptButton, true},
        {"pad 64", -1, 64, true},           {"pad 63", -1, 63, true},
        {"pad 48", -1, 48, true},           {"forward key", K_W, -1, false},
    };
    for (const auto& c : cases)
    {
        TakeControl();
        ASSERT_TRUE(mode->IsTipOpen()) << c.what;
        ReleaseInputs();
        if (c.key >= 0)
            keyStatePrevious[c.key] = 1;
        if (c.padButton >= 0)
            padPrevious.buttons[c.padButton].down = 1;
        Step();
        ReleaseInputs();
        EXPECT_EQ(mode->IsTipOpen(), !c.closes) << c.what;
        if (mode->IsTipOpen())
            Post(TUTORIAL_ACTION_FIRE, GameActionState::End);
        Step();
        ASSERT_FALSE(mode->IsTipOpen()) << c.what;
    }
}

TEST_F(TutorialRun, AfterTheControlsTipTheForwardKeyDrivesThePlayersTank)
{
    const struct
    {
        const char* what;
        bool heldSinceTheTip; // pressed while the controls were still off, and held
    } cases[] = {{"pressed once the controls are on", false}, {"held since the tip closed", true}};
    for (const auto& c : cases)
    {
        ASSERT_TRUE(Load());
        ResetBindings(nullptr, false);
        const int forwardKey = GetSettings().options.keyboardKeysMapping[1];
        ASSERT_GE(forwardKey, 0);
        for (int i = 0; i < 24; ++i)
            Step(); // settled on its tracks
        TakeControl();
        TankObject* tank = mode->GetPlayerTank();
        ASSERT_EQ(mode->GetPlayerObject(), tank);
        Post(TUTORIAL_ACTION_FIRE, GameActionState::Begin);
        Post(TUTORIAL_ACTION_FIRE, GameActionState::End);
        Step();
        ASSERT_FALSE(mode->IsTipOpen()) << c.what;
        const Vector3 start = tank->GetPosition();
        if (c.heldSinceTheTip)
        {
            // The press reaches a tank whose controls are still off; the key stays down without a new edge.
            Post(1, GameActionState::Begin);
            keyState[forwardKey] = keyStatePrevious[forwardKey] = 1;
        }
        int steps = 0;
        for (; steps < 48 && mode->GetStep() < 2; ++steps)
            Step();
        ASSERT_EQ(mode->GetStep(), 2) << "the controls come on a second after the tip";
        EXPECT_GT(steps, 12) << c.what;
        if (!c.heldSinceTheTip)
            Post(1, GameActionState::Begin);
        for (int i = 0; i < 72; ++i)
            Step();
        EXPECT_GT(Vector3::DistanceXZ(tank->GetPosition(), start), 3.0f) << c.what;
        ReleaseInputs();
        Unload();
    }
}

TEST_F(TutorialRun, TheWayPointHintTellsHowFarThePointIs)
{
    ASSERT_TRUE(Load());
    TankHUD* hud = mode->GetTankHud();
    ASSERT_NE(hud, nullptr);
    ASSERT_NE(hud->messageQueue, nullptr);
    // Enemy 0 is down: the way to the mortar position, with a hint every 15 s while the tank stays away.
    mode->GetEnemy(0)->SetInvulnerable(false);
    mode->GetEnemy(0)->SetLife(0.0f);
    mode->SetPhase(3, 2, 10.49f);
    Step();
    ASSERT_EQ(mode->GetStep(), 3);
    const std::u16string plain = hud->messageQueue->GetSlot(0).text;
    EXPECT_EQ(plain, std::u16string(GameModeTutorial::TutorialText(1405)));
    for (int i = 0; i < 24 * 16 && std::u16string(hud->messageQueue->GetSlot(0).text) == plain; ++i)
        Step();
    const std::u16string hint = hud->messageQueue->GetSlot(0).text;
    ASSERT_EQ(hint.rfind(plain, 0), 0u) << "the way-point text first";
    const std::string tail(hint.begin() + plain.size(), hint.end());
    int metres = -1;
    ASSERT_EQ(std::sscanf(tail.c_str(), " (%d m)", &metres), 1) << tail;
    Vector3 point = mode->GetMapEditor()->FindDef("mortar_pos")->GetPosition();
    EXPECT_NEAR(metres, Vector3::DistanceXZ(mode->GetPlayerTank()->GetPosition(), point), 1.0f);
    EXPECT_GT(metres, 15);
}

TEST_F(TutorialRun, TheTakeOverOfAllyThreeHandsItTheControlsAndTheHud)
{
    ASSERT_TRUE(Load());
    TakeControl();
    Send(mode, TUTORIAL_ACTION_FIRE, GameActionState::End);
    Step();
    TankHUD* hud = mode->GetTankHud();
    ASSERT_NE(hud, nullptr);
    EXPECT_EQ(hud->GetOwner(), mode->GetPlayerTank());
    TankObject* ally3 = mode->GetAlly(3);
    ASSERT_NE(ally3, nullptr);
    for (int n : {1, 2, 3})
        mode->GetEnemy(n)->SetLife(0.0f);
    mode->SetPhase(6, 4, 7.0f);
    Step();
    ASSERT_EQ(mode->GetPhase(), 8);
    EXPECT_EQ(mode->GetPlayerTank(), ally3);
    EXPECT_EQ(mode->GetPlayerObject(), ally3);
    // The HUD reports on the tank the player now drives: its life, and the hits it takes.
    EXPECT_EQ(hud->GetOwner(), ally3);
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

// The sight reports what the gun's line of fire meets, here enemy 0 straight ahead of the player's tank (the
// step of phase 2 that waits for the sight hangs on it).
TEST_F(TutorialRun, TheSightReportsTheTankInTheGunsLineOfFire)
{
    ASSERT_TRUE(Load());
    TakeControl();
    TankObject* tank = mode->GetPlayerTank();
    TankObject* enemy = mode->GetEnemy(0);
    for (int i = 0; i < 48; ++i)
        Step();
    TankHUD* hud = mode->GetTankHud();
    ASSERT_TRUE(hud && hud->tankCrosshair);
    EXPECT_EQ(hud->tankCrosshair->GetCrosshairTarget(), enemy);
    EXPECT_NEAR(hud->tankCrosshair->hitDistance, Vector3::Distance(tank->GetPosition(), enemy->GetPosition()), 8.0f);
}

// From the aiming lesson on the script leaves the player's gun half its penetration (a thousandth, then 500
// times that). That half still has to get through every enemy's front plates, hull and turret, at the angle a
// moving enemy shows (25 degrees off square), or a player who fights the enemies head-on, as the tutorial's
// last fights make them come, never hurts them.
TEST_F(TutorialRun, TheLessonsHalvedGunStillPiercesTheEnemiesFrontPlates)
{
    ASSERT_TRUE(Load());
    TankObject* tank = mode->GetPlayerTank();
    ASSERT_TRUE(tank->mainGun && tank->mainGun->GetConfig());
    const float halved = tank->mainGun->GetConfig()->penetration_mm * 0.001f * 500.0f;
    const float angle = 25.0f * float(M_PI) / 180.0f;
    const int hullFront = FindCardParam("frontArmor_mm"), turretFront = FindCardParam("frontArmorTurret_mm");
    ASSERT_GE(hullFront, 0);
    ASSERT_GE(turretFront, 0);
    int enemies = 0;
    for (int n = 0; n < 12; ++n)
    {
        TankObject* enemy = mode->GetEnemy(n);
        if (!enemy || !enemy->params)
            continue;
        ++enemies;
        for (int key : {hullFront, turretFront})
        {
            const float armour = enemy->params->values[key];
            EXPECT_GT(armour, 50.0f) << "enemy " << n << ": the sample plates are set";
            EXPECT_GT(halved, armour / std::cos(angle)) << "enemy " << n << ", armour key " << key;
        }
    }
    EXPECT_GE(enemies, 11);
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
constexpr int kPointerAim = 16; // the mouse's aim motion
} // namespace

TEST_F(TutorialRun, AScriptedPlayerWalksThroughEveryPhase)
{
    ASSERT_TRUE(Load());
    mode->SetPhaseLog(true);
    // The pointer's aim motion reaches the match's controls as the mouse's would.
    auto aim = [this](float x, float y) {
        if (ControlsManager* controls = mode->GetControlsManager())
            controls->pending.Add(new GameActionVector2(static_cast<GameActionId>(kPointerAim),
                                                        GameActionState::Update, x, y, 0));
    };
    TutorialWalker walker(mode, [this](int id, int state) { Post(id, state); }, aim);
    std::vector<std::pair<int, float>> phases = {{0, 0.0f}};
    float now = 0.0f;
    const float limit = 700.0f; // simulated seconds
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
    road += "(shells " + std::to_string(walker.shells) + ")";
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
