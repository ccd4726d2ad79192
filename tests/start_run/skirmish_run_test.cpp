// The running game under Xvfb started with KORVANE_START_MAP=sample_skirmish and KORVANE_START_MODE=9: a
// last-man-standing match with the player and nine computer tanks, each alone in its team, starts at once.
// The tester plays it through the real keyboard and mouse (xdotool): the player's tank drives forward, the
// mouse turns its gun, a computer tank set on the player shoots it (the player's life drops), and the fire key
// kills a computer tank held on the gun's line with real shells. The HUD shows the life, the match clock and
// the kill line. The test takes the other eight out to reach the end: the match ends in the step the last goes,
// won, and the end frame shows. Kinds 3 (free-for-all) and 8 (free roam) start on the same map too. Frames
// are saved under build/test_screens. Runs alone on the display: it drives the real keyboard.
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameHUD/HUDCounter.h"
#include "Game/GameHUD/HudLifeBar.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameModes/GameModeFFA.h"
#include "Game/GameModes/GameModeLMS.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/GameObjects/Weapons/RocketLauncher.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameHUD/HudMessageConsole.h"
#include "SDK/GameHUD/StandardConsoleMsg.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/Projectile.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/math/Matrix.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kSkirmishWidth = 640;
constexpr int kSkirmishHeight = 360;
constexpr int kSkirmishComputerTanks = 9;
// Everything is bounded by passes and frames, not by the clock: on a loaded machine a frame of the software
// renderer takes seconds, so a loose global cap would let a stuck match run for hours.
constexpr int kSkirmishStartPasses = 200;   // menus skipped, the map and ten builds loaded: about 20
constexpr int kSkirmishSettleFrames = 20;   // the tanks land and the view settles
constexpr int kSkirmishDriveFrames = 200;   // the forward key is held until the tank has gone kSkirmishDriveMetres
constexpr float kSkirmishDriveMetres = 5.0f;
constexpr int kSkirmishAimFrames = 200;     // the gun follows the mouse at the turret's pace
constexpr float kSkirmishAimTurn = 0.05f;   // radians the gun must turn
constexpr float kSkirmishAttackerRange = 25.0f; // metres ahead of the player's gun
// The computer tank sights, aims, reloads and hits within this much match time (frames, as for the fire below,
// would measure the machine).
constexpr float kSkirmishAttackSeconds = 30.0f;
constexpr int kSkirmishAttackFrames = 6000;
constexpr int kSkirmishCollisionDamage = 8; // the match's damage kind of a collision
constexpr int kSkirmishLandFrames = 15;     // the held target settles on its tracks
constexpr int kSkirmishTapFrames = 2;       // frames the fire key is held for one shell
constexpr int kSkirmishMaxTaps = 30;
// Match seconds of fire, two reloads of the sample cannon (three shells a clip, 10 s to reload) included: a
// count of frames would measure the machine, which draws more of them in a reload the faster it is.
constexpr float kSkirmishFireSeconds = 30.0f;
constexpr int kSkirmishFireFrames = 6000; // a stopped match clock must still end the stage
constexpr int kSkirmishFeedFrames = 3;      // frames for the kill line to reach the console
constexpr int kSkirmishFramesPerKill = 3;   // the test's own kills, one every few frames
constexpr int kSkirmishFramesShownOver = 10;
constexpr int kSkirmishEndFrames = kSkirmishComputerTanks * kSkirmishFramesPerKill + kSkirmishFramesShownOver + 120;

enum SkirmishStage
{
    STAGE_SETTLE,
    STAGE_DRIVE,
    STAGE_AIM_WAIT,
    STAGE_AIM,
    STAGE_ATTACK,
    STAGE_HOLD_TARGET,
    STAGE_FIRE,
    STAGE_FEED,
    STAGE_FINISH,
    STAGE_DONE,
};

struct SkirmishRun
{
    // The tester plays the sample cannon build: a generated build may carry a launcher whose rockets do not
    // settle on a tank a few metres out, which the kill step would read as a miss.
    GameRunSampleBuild build;
    int passes = 0;
    int startPasses = 0;
    int framesInMatch = 0;
    int stage = STAGE_SETTLE;
    int stageStart = 0;
    std::string stopped; // which budget ended the run, when one did

    int kind = -1;
    int tanks = 0;
    float firstTimerValue = -1.0f; // the match clock when it first showed a time
    int firstTimerDigits[4] = {};
    int timerDigits[4] = {};
    std::set<int> teams;
    bool running = false;
    bool playerBuilt = false;
    bool cameraFollowsPlayer = false;

    Vector3 driveStart;
    float driven = 0.0f;
    float gunBefore = 0.0f;
    float gunTurn = 0.0f;

    TankObject* enemy = nullptr; // checked against the match's objects before every use
    float lifeBeforeAttack = 0.0f;
    float lifeAfterAttack = 0.0f;
    bool attackerShellSeen = false; // a shell of the attacker in flight, or its clip going down
    int attackerClip = -1;
    bool hitByAttacker = false;
    int otherHits = 0; // hits on the player by other tanks while the chosen one attacked
    int collisions = 0;
    float protectionLeft = 0.0f;
    float attackClock = 0.0f;
    float fireClock = 0.0f;
    float attackSeconds = 0.0f; // match seconds the attack took
    float attackerDistance = 0.0f;
    bool paused = false;
    int attackFrames = -1;

    std::u16string playerName;
    std::u16string enemyName;
    GameRunFireTap fire;
    int hits = 0;
    int shots = 0;
    int clip = -1;
    float lastEnemyLife = 0.0f;
    bool killedByPlayer = false;
    int playerKills = -1;

    bool lifeShown = false;
    float lifeBarValue = -1.0f;
    bool timerShown = false;
    float timerValue = -1.0f;
    bool feedShown = false;
    bool feedNamesBoth = false;

    int destroyedByTest = 0;
    int leftWhenOver = -1; // computer tanks alive when the match was first seen over
    int result = 0;
    bool endFrame = false;
    int framesOver = 0;

    std::string captureName;
    std::vector<uint8_t> playRgba;
    std::vector<uint8_t> endRgba;
};
SkirmishRun g_skirmish;

void SkirmishNext(int stage)
{
    g_skirmish.stage = stage;
    g_skirmish.stageStart = g_skirmish.framesInMatch;
}

int SkirmishStageFrames() { return g_skirmish.framesInMatch - g_skirmish.stageStart; }

void SkirmishStop(const std::string& why)
{
    if (g_skirmish.stopped.empty())
        g_skirmish.stopped = why;
}

float SkirmishHeading(const Vector3& d) { return std::atan2(-d.x, -d.z); }

float SkirmishGunHeading(TankObject* tank)
{
    Matrix gun;
    tank->physicsTank->GetGunTransform(gun);
    return SkirmishHeading(gun.GetColumn3(2) * -1.0f);
}

// Shown on the screen: the widget and every group above it.
bool SkirmishHudShown(const HudObject* widget)
{
    if (!widget)
        return false;
    for (const HudObject* o = widget; o; o = o->parent)
        if (!o->shown || !o->visible)
            return false;
    return true;
}

std::vector<TankObject*> SkirmishAliveEnemies(GameMode* mode)
{
    std::vector<TankObject*> out;
    for (GameObject* object : mode->GetObjects())
        if (object->AsTank() && object != mode->GetPlayerObject() && object->IsEnabledAndAlive())
            out.push_back(object->AsTank());
    return out;
}

bool SkirmishEnemyAlive(GameMode* mode)
{
    return g_skirmish.enemy && mode->GetObjects().Contains(static_cast<GameObject*>(g_skirmish.enemy)) &&
           g_skirmish.enemy->IsEnabledAndAlive();
}

void SkirmishPlay(GameModeLMS* mode)
{
    SkirmishRun& r = g_skirmish;
    TankObject* player = mode->GetPlayerObject() ? mode->GetPlayerObject()->AsTank() : nullptr;
    if (!player || !player->physicsTank)
    {
        if (r.stage != STAGE_FINISH)
            SkirmishStop("the player's tank is gone or has no body at stage " + std::to_string(r.stage));
        return;
    }
    switch (r.stage)
    {
    case STAGE_SETTLE:
    {
        if (SkirmishStageFrames() < kSkirmishSettleFrames)
            return;
        r.playerBuilt = player->model != nullptr;
        const GameCamera* camera = mode->GetCamera();
        r.cameraFollowsPlayer = camera && camera->target == player;
        r.playerName = player->GetName();
        // The computer tanks stand and hold their fire until one is set on the player.
        for (TankObject* enemy : SkirmishAliveEnemies(mode))
            if (GameActor* actor = enemy->GetActor(); actor && actor->GetAI())
                actor->GetAI()->SetEnabled(false);
        GameRunXdo("mousemove --window %1 320 180", true);
        r.driveStart = player->GetPosition();
        GameRunXdo("keydown w");
        SkirmishNext(STAGE_DRIVE);
        return;
    }
    case STAGE_DRIVE:
        r.driven = std::hypot(player->GetPosition().x - r.driveStart.x, player->GetPosition().z - r.driveStart.z);
        if (r.driven < kSkirmishDriveMetres && SkirmishStageFrames() < kSkirmishDriveFrames)
            return;
        GameRunXdo("keyup w");
        SkirmishNext(STAGE_AIM_WAIT);
        return;
    case STAGE_AIM_WAIT:
        // The tank rolls out before the gun's heading is read.
        if (SkirmishStageFrames() < kSkirmishSettleFrames / 2)
            return;
        r.gunBefore = SkirmishGunHeading(player);
        GameRunXdo("mousemove_relative -- 120 0");
        SkirmishNext(STAGE_AIM);
        return;
    case STAGE_AIM:
    {
        r.gunTurn = std::remainder(SkirmishGunHeading(player) - r.gunBefore, 2.0f * float(M_PI));
        if (std::fabs(r.gunTurn) < kSkirmishAimTurn && SkirmishStageFrames() < kSkirmishAimFrames)
            return;
        // The nearest computer tank with a cannon comes out in front of the gun and is set on the player (a
        // launcher's rockets are checked by the secondary weapons' runs).
        std::vector<TankObject*> enemies = SkirmishAliveEnemies(mode);
        float best = 0.0f;
        for (TankObject* enemy : enemies)
        {
            if (!dynamic_cast<ProjectileGun*>(enemy->mainGun) || dynamic_cast<RocketLauncher*>(enemy->mainGun))
                continue;
            const float d = (enemy->GetPosition() - player->GetPosition()).LengthSquared();
            if (!r.enemy || d < best)
                r.enemy = enemy, best = d;
        }
        GameActor* actor = r.enemy ? r.enemy->GetActor() : nullptr;
        auto* controller = actor ? dynamic_cast<NavigatorAIController*>(actor->GetController()) : nullptr;
        if (!controller || !actor->GetAI())
        {
            SkirmishStop("no computer tank with a controller to attack the player");
            return;
        }
        r.enemyName = actor->GetName();
        GameRunPlaceAhead(player, r.enemy, kSkirmishAttackerRange, false);
        actor->GetAI()->SetEnabled(true);
        controller->AttackTargetAggr(player, 125.0f, 150.0f, false, -1.0f);
        // The spawn protection would turn the first shells away for seconds of play: it ends here.
        r.protectionLeft = player->GetInvulnerabilityTimer();
        player->ClearInvulnerableTimer();
        r.lifeBeforeAttack = player->GetLife();
        r.attackClock = mode->GetSetupSettings().sessionTime;
        SkirmishNext(STAGE_ATTACK);
        return;
    }
    case STAGE_ATTACK:
    {
        if (!SkirmishEnemyAlive(mode))
        {
            SkirmishStop("the attacking tank went before it hit the player");
            return;
        }
        for (Projectile* shell : GetLiveProjectiles())
            if (shell->gun && shell->gun->GetOwner() == r.enemy)
                r.attackerShellSeen = true;
        // A shell that strikes within its first step is never seen flying: a shot shows in the clip too.
        if (TankObject* attacker = r.enemy->AsTank())
            if (auto* gun = dynamic_cast<ProjectileGun*>(attacker->mainGun))
            {
                if (r.attackerClip >= 0 && gun->shotsInClip < r.attackerClip)
                    r.attackerShellSeen = true;
                r.attackerClip = gun->shotsInClip;
            }
        r.attackSeconds = mode->GetSetupSettings().sessionTime - r.attackClock;
        r.paused = GameScreen::GetInstance()->paused;
        r.attackerDistance = (r.enemy->GetPosition() - player->GetPosition()).Length();
        if (player->GetLife() < r.lifeBeforeAttack && player->GetAttackerMode() == kSkirmishCollisionDamage)
        {
            // A bump as the tank closes in is not the attack asked for: the wait goes on from the new life.
            r.lifeBeforeAttack = player->GetLife();
            ++r.collisions;
        }
        else if (player->GetLife() < r.lifeBeforeAttack && player->GetAttacker() != r.enemy)
        {
            // Another tank of the free-for-all got a shot in first: not the attack asked for either.
            r.lifeBeforeAttack = player->GetLife();
            ++r.otherHits;
        }
        if (player->GetLife() >= r.lifeBeforeAttack)
        {
            if (r.attackSeconds >= kSkirmishAttackSeconds || SkirmishStageFrames() >= kSkirmishAttackFrames)
                SkirmishStop("the computer tank did not hit the player within " + std::to_string(r.attackSeconds) +
                             " s (" + std::to_string(SkirmishStageFrames()) + " frames)");
            return;
        }
        r.attackFrames = SkirmishStageFrames();
        r.lifeAfterAttack = player->GetLife();
        r.hitByAttacker = player->GetAttacker() == r.enemy;
        // From here the player's tank is shielded (and its shells hit harder) so the run reaches its end.
        if (!mode->GetDebugger())
            mode->SetDebugger(new GameModeDebugger());
        mode->GetDebugger()->playerInvulnerable = true;
        r.enemy->GetActor()->GetAI()->SetEnabled(false);
        SkirmishNext(STAGE_HOLD_TARGET);
        return;
    }
    case STAGE_HOLD_TARGET:
        if (!SkirmishEnemyAlive(mode))
        {
            SkirmishStop("the target went before the player fired");
            return;
        }
        GameRunPlaceAhead(player, r.enemy, 8.0f, true);
        // The target's own spawn protection may still run: the player's shells are to count from the first.
        r.enemy->ClearInvulnerableTimer();
        r.lastEnemyLife = r.enemy->GetLife();
        if (SkirmishStageFrames() >= kSkirmishLandFrames)
        {
            r.fireClock = mode->GetSetupSettings().sessionTime;
            SkirmishNext(STAGE_FIRE);
        }
        return;
    case STAGE_FIRE:
    {
        if (!SkirmishEnemyAlive(mode))
        {
            r.fire.Release();
            r.killedByPlayer = true;
            SkirmishNext(STAGE_FEED);
            return;
        }
        const float fireSeconds = mode->GetSetupSettings().sessionTime - r.fireClock;
        if (fireSeconds >= kSkirmishFireSeconds || SkirmishStageFrames() >= kSkirmishFireFrames)
        {
            SkirmishStop("the target outlived " + std::to_string(fireSeconds) + " s (" +
                         std::to_string(SkirmishStageFrames()) + " frames) of fire");
            return;
        }
        ProjectileGun* gun = player->mainGun ? player->mainGun->AsProjectileGun() : nullptr;
        if (!r.fire.Step(r.framesInMatch, gun && gun->IsReady() && gun->shotsInClip > 0, kSkirmishMaxTaps,
                         kSkirmishTapFrames))
        {
            SkirmishStop("the target outlived " + std::to_string(kSkirmishMaxTaps) + " shells");
            return;
        }
        // The target would turn and drive: it stands where the gun points.
        GameRunPlaceAhead(player, r.enemy, 8.0f, true);
        if (gun)
        {
            if (r.clip >= 0 && gun->shotsInClip < r.clip)
                ++r.shots;
            r.clip = gun->shotsInClip;
        }
        float life = r.enemy->GetLife();
        if (life < r.lastEnemyLife)
        {
            // A sample hull takes a dozen and more shells, several reloads of fire (the match test counts them
            // shell by shell). Here, after the first hit, the target keeps one and a half hits' worth of life,
            // so the rest of the clip makes the kill and the run stays within its frames.
            if (++r.hits == 1)
            {
                const float left = 1.5f * (r.lastEnemyLife - life);
                if (life > left)
                {
                    r.enemy->SetLife(left);
                    life = left;
                }
            }
        }
        r.lastEnemyLife = life;
        return;
    }
    case STAGE_FEED:
    {
        if (SkirmishStageFrames() < kSkirmishFeedFrames)
            return;
        if (GameActor* actor = mode->GetPlayerActor(); actor && actor->GetScore())
            r.playerKills = actor->GetScore()->GetCountFor(0);
        TankHUD* hud = mode->GetTankHud();
        if (!hud)
        {
            SkirmishStop("no tank HUD");
            return;
        }
        r.lifeShown = SkirmishHudShown(hud->lifeBar);
        r.lifeBarValue = hud->lifeBar ? hud->lifeBar->value : -1.0f;
        r.timerShown = SkirmishHudShown(hud->matchTimer);
        r.timerValue = hud->matchTimer ? hud->matchTimer->GetValue() : -1.0f;
        for (int i = 0; hud->matchTimer && i < 4; ++i)
            r.timerDigits[i] = hud->matchTimer->GetDigit(i).digit;
        HudMessageConsole* console = hud->messageConsole;
        r.feedShown = SkirmishHudShown(console) && console->GetCount() > 0;
        for (int i = 0; console && i < console->GetCount(); ++i)
            if (const StandardConsoleMsg* line = console->GetLine(i))
            {
                const std::u16string text = line->text;
                if (text.find(r.playerName) != std::u16string::npos && text.find(r.enemyName) != std::u16string::npos)
                    r.feedNamesBoth = true;
            }
        r.captureName = "play";
        SkirmishNext(STAGE_FINISH);
        return;
    }
    case STAGE_FINISH:
        if (mode->GetMatchState() == MATCH_STATE_OVER)
        {
            if (r.leftWhenOver < 0)
                r.leftWhenOver = int(SkirmishAliveEnemies(mode).size());
            r.result = mode->GetResultCode();
            r.endFrame = mode->GetShownFrame() != nullptr && IsOverlayFrameListed(mode->GetShownFrame());
            if (++r.framesOver == kSkirmishFramesShownOver)
            {
                r.captureName = "end";
                SkirmishNext(STAGE_DONE);
            }
            return;
        }
        if (SkirmishStageFrames() >= kSkirmishEndFrames)
        {
            SkirmishStop("the match did not end within " + std::to_string(kSkirmishEndFrames) + " frames");
            return;
        }
        // The rest are taken out directly, one at a time, to reach the end in few frames.
        if (SkirmishStageFrames() % kSkirmishFramesPerKill == 0)
        {
            std::vector<TankObject*> enemies = SkirmishAliveEnemies(mode);
            if (!enemies.empty())
            {
                enemies.front()->SetState(GAMEOBJECT_DESTROYED);
                ++r.destroyedByTest;
            }
        }
        return;
    default: return;
    }
}

void SkirmishProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    SkirmishRun& r = g_skirmish;
    ++r.passes;
    r.build.SelectWhenCardsRead();
    GameScreen* screen = GameScreen::GetInstance();
    auto* mode = dynamic_cast<GameModeLMS*>(GetCurrentGameMode());
    if (GetCurrentScreen() == screen && screen->IsReady() && mode)
    {
        if (r.framesInMatch++ == 0)
        {
            r.startPasses = r.passes;
            r.kind = mode->GetMatchKind();
            for (GameObject* object : mode->GetObjects())
                if (object->AsTank())
                {
                    ++r.tanks;
                    r.teams.insert(object->GetTeamId());
                }
            r.running = mode->GetMatchState() == MATCH_STATE_RUNNING;
        }
        if (r.firstTimerValue <= 0.0f)
            if (TankHUD* hud = mode->GetTankHud(); hud && hud->matchTimer && hud->matchTimer->GetValue() > 0.0f)
            {
                r.firstTimerValue = hud->matchTimer->GetValue();
                for (int i = 0; i < 4; ++i)
                    r.firstTimerDigits[i] = hud->matchTimer->GetDigit(i).digit;
            }
        if (r.stopped.empty())
            SkirmishPlay(mode);
    }
    if (r.framesInMatch == 0 && r.passes >= kSkirmishStartPasses)
        SkirmishStop("the match did not start within " + std::to_string(kSkirmishStartPasses) + " passes");
    if (!r.stopped.empty())
        r.fire.Release();
    if ((r.stage == STAGE_DONE && r.captureName.empty()) || !r.stopped.empty())
        RequestQuit(params);
}

void SkirmishCapture()
{
    SkirmishRun& r = g_skirmish;
    if (r.captureName.empty())
        return;
    GameRunReadFrame(r.captureName == "end" ? r.endRgba : r.playRgba, kSkirmishWidth, kSkirmishHeight);
    r.captureName.clear();
}

void SkirmishSave(const std::filesystem::path& file, const std::vector<uint8_t>& rgba)
{
    if (rgba.empty())
        return;
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png(file.c_str(), kSkirmishWidth, kSkirmishHeight, 4, rgba.data(), kSkirmishWidth * 4), 0);
    stbi_flip_vertically_on_write(0);
}

// The start of the other solo kinds: what the first frame of the match holds.
struct SoloStart
{
    int passes = 0;
    int frames = 0;
    int kind = -1;
    int tanks = 0;
    std::set<int> teams;
    bool running = false;
    int timeLimit = -1;
    bool captured = false;
    std::vector<uint8_t> rgba;
};
SoloStart g_solo;
constexpr int kSoloCaptureFrame = 20;

void SoloProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++g_solo.passes;
    GameScreen* screen = GameScreen::GetInstance();
    auto* mode = dynamic_cast<GameModeCustom*>(GetCurrentGameMode());
    if (GetCurrentScreen() == screen && screen->IsReady() && mode && g_solo.frames++ == 0)
    {
        g_solo.kind = mode->GetMatchKind();
        for (GameObject* object : mode->GetObjects())
            if (object->AsTank())
            {
                ++g_solo.tanks;
                g_solo.teams.insert(object->GetTeamId());
            }
        g_solo.running = mode->GetMatchState() == MATCH_STATE_RUNNING;
        g_solo.timeLimit = mode->GetSetupSettings().timeLimit;
    }
    if (g_solo.captured || g_solo.passes >= kSkirmishStartPasses + kSoloCaptureFrame)
        RequestQuit(params);
}

void SoloCapture()
{
    if (g_solo.captured || g_solo.frames < kSoloCaptureFrame)
        return;
    g_solo.captured = true;
    GameRunReadFrame(g_solo.rgba, kSkirmishWidth, kSkirmishHeight);
}

class SoloKindRun : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST(SkirmishRun, TheTesterPlaysLastManStandingOnTheSampleSkirmishToItsEnd)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_skirmish = SkirmishRun{};
    ASSERT_TRUE(g_skirmish.build.Read()) << "no sample build";
    setenv("KORVANE_START_MAP", "sample_skirmish", 1);
    setenv("KORVANE_START_MODE", "9", 1);
    const GameRunResult run =
        RunGameForTest("424259", kSkirmishWidth, kSkirmishHeight, &SkirmishProbe, &SkirmishCapture);
    g_skirmish.build.Unselect();
    EXPECT_TRUE(g_skirmish.build.selected) << "the cards never loaded";
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    const SkirmishRun& r = g_skirmish;
    std::filesystem::create_directories(run.buildDir / "test_screens");
    SkirmishSave(run.buildDir / "test_screens" / "skirmish_play.png", r.playRgba);
    SkirmishSave(run.buildDir / "test_screens" / "skirmish_end.png", r.endRgba);
    RecordProperty("start_passes", r.startPasses);
    RecordProperty("frames", r.framesInMatch);
    RecordProperty("attack_frames", r.attackFrames);
    RecordProperty("collisions", r.collisions);
    RecordProperty("other_hits", r.otherHits);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(r.stopped, "") << "stage " << r.stage << " after " << r.passes << " passes, " << r.framesInMatch
                             << " frames, " << run.seconds << " s; driven " << r.driven << " m, gun turned "
                             << r.gunTurn << ", attack " << r.attackSeconds << " s at " << r.attackerDistance
                             << " m (shells " << r.attackerShellSeen << ", paused " << r.paused << ", protection "
                             << r.protectionLeft << " s), taps " << r.fire.taps << ", shots " << r.shots << ", hits " << r.hits;

    EXPECT_EQ(r.kind, CUSTOM_KIND_LMS);
    EXPECT_EQ(r.tanks, 10);
    EXPECT_EQ(r.teams.size(), 10u) << "every tank alone in its team";
    EXPECT_TRUE(r.running) << "an offline match starts at once";
    EXPECT_TRUE(r.playerBuilt) << "without the player's inventory the player still gets a build";
    EXPECT_TRUE(r.cameraFollowsPlayer);

    EXPECT_GE(r.driven, kSkirmishDriveMetres) << "the forward key drives the tank";
    EXPECT_GE(std::fabs(r.gunTurn), kSkirmishAimTurn) << "the mouse turns the gun";

    EXPECT_LT(r.lifeAfterAttack, r.lifeBeforeAttack);
    EXPECT_TRUE(r.attackerShellSeen) << "the computer tank fires shells";
    EXPECT_TRUE(r.hitByAttacker) << "and they are what hurt the player";

    EXPECT_TRUE(r.killedByPlayer);
    EXPECT_GE(r.hits, 1) << "the player's shells strike";
    EXPECT_EQ(r.playerKills, 1) << "the kill is the player's";

    EXPECT_TRUE(r.lifeShown);
    EXPECT_LT(r.lifeBarValue, 1.0f) << "the life bar shows the loss";
    EXPECT_GT(r.lifeBarValue, 0.0f);
    EXPECT_TRUE(r.timerShown);
    EXPECT_GT(r.timerValue, 0.0f) << "the clock counts down from the limit";
    EXPECT_LT(r.timerValue, 420.0f);
    // The clock's digits move with it: by the kill line it has run for well over 2 s.
    EXPECT_GE(r.firstTimerValue - r.timerValue, 2.0f) << "from " << r.firstTimerValue;
    EXPECT_FALSE(std::equal(r.timerDigits, r.timerDigits + 4, r.firstTimerDigits)) << "the shown digits changed";
    EXPECT_TRUE(r.feedShown);
    EXPECT_TRUE(r.feedNamesBoth) << "the kill line names the player and the computer tank";

    EXPECT_EQ(r.destroyedByTest, kSkirmishComputerTanks - 1);
    EXPECT_EQ(r.leftWhenOver, 0) << "the match ends when the last computer tank goes, not before";
    EXPECT_EQ(r.result, KELVO_RESULT_WON);
    EXPECT_TRUE(r.endFrame);
    EXPECT_FALSE(r.playRgba.empty());
    EXPECT_FALSE(r.endRgba.empty());
}

TEST_P(SoloKindRun, StartsOnTheSampleSkirmish)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const int kind = GetParam();
    g_solo = SoloStart{};
    setenv("KORVANE_START_MAP", "sample_skirmish", 1);
    setenv("KORVANE_START_MODE", std::to_string(kind).c_str(), 1);
    const GameRunResult run = RunGameForTest("424261", kSkirmishWidth, kSkirmishHeight, &SoloProbe, &SoloCapture);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(g_solo.kind, kind) << "passes: " << g_solo.passes;
    EXPECT_TRUE(g_solo.running) << "an offline match starts at once";
    if (kind == CUSTOM_KIND_FFA)
    {
        EXPECT_EQ(g_solo.tanks, 10);
        EXPECT_EQ(g_solo.teams, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
        EXPECT_GT(g_solo.timeLimit, 0);
    }
    else
    {
        EXPECT_EQ(g_solo.tanks, 1) << "free roam is the player alone";
        EXPECT_EQ(g_solo.timeLimit, 0) << "and has no clock";
    }
    ASSERT_TRUE(g_solo.captured);
    std::filesystem::create_directories(run.buildDir / "test_screens");
    SkirmishSave(run.buildDir / "test_screens" / ("skirmish_kind_" + std::to_string(kind) + ".png"), g_solo.rgba);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SoloKindRun, ::testing::Values(CUSTOM_KIND_FFA, CUSTOM_KIND_FREE));
