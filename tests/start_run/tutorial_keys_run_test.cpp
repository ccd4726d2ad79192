// The tutorial played from its start to its end message with the real keyboard and mouse under Xvfb, by the
// walkthrough's scripted player (support/TutorialWalker.h): its keys go out through xdotool (W, S, A, D to
// drive, Space to fire and close tips, V to zoom, Q for the mortar), the pointer turns the view and the gun onto
// each enemy it fights and ranges the mortar. Nothing is set by hand: no life, no protection, no target, no
// phase moved on; the introduction's clock runs its course. At the end the tutorial is won, the phases came in
// the walkthrough's order and the player's tank has lost no part. The run takes the tutorial's ten minutes or
// so of match time in real time, so it runs only with KORVANE_LONG_RUNS=1, alone on the display (it drives the
// real keyboard and pointer); it prints its time and the phases' times.
#include "Game/GameModes/GameModeTutorial.h"
#include "Game/GameModes/KelvoCustomScoring.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmDeath.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "SDK/GameObjects/Weapon/Projectile.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "Game/GameObjects/Weapons/MortarGun.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/math/Matrix.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"
#include "support/TutorialWalker.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kKeysRunWidth = 640;
constexpr int kKeysRunHeight = 360;
constexpr int kKeysRunStartPasses = 400;     // the menus skipped and the tutorial map loaded
constexpr float kKeysRunMatchLimit = 900.0f; // match seconds: the walkthrough ends within 700
constexpr double kKeysRunWallLimit = 2400.0; // seconds of the clock on a loaded machine
constexpr int kKeysRunEndFrames = 90;        // frames the end message is watched for before the run quits
constexpr int kKeysRunEndShotFrame = 60;     // the end message's frame kept, once the end frame has come in
constexpr int kKeyHoldPasses = 3;            // a press is held this long: the game reads keys once a frame
constexpr int kToggleGapPasses = 30;         // passes before a switching key is pressed again
constexpr int kRepressPasses = 24;           // passes a drive or steer key is held before it is pressed anew
constexpr int kCalibratePixels = 60;         // the pointer's test turn
constexpr int kCalibrateFrames = 20;
constexpr int kAimEvery = 3;                 // frames between two pointer moves
constexpr int kMaxAimStep = 160;             // pixels in one pointer move
constexpr float kFireError = 0.03f;          // radians between the gun and the target at which it fires
constexpr float kViewError = 0.06f;          // and between the view and the target
constexpr float kPitchError = 0.005f;        // radians between the gun's elevation and the target's middle
constexpr int kMaxPitchStep = 40;            // pixels in one vertical pointer move
constexpr int kShotSettleFrames = 30;        // frames after a tap before the next one
constexpr int kRangePixels = 12;             // the pointer's most vertical motion in one frame (mortar range)

const char* KeyOfAction(int id)
{
    switch (id)
    {
    case 1: return "w";
    case 2: return "s";
    case 3: return "a";
    case 4: return "d";
    case TUTORIAL_ACTION_FIRE: return "space";
    case 31: return "v";
    case TUTORIAL_ACTION_MORTAR: return "q";
    default: return nullptr;
    }
}

struct KeysRun
{
    int passes = 0;
    int frames = 0; // in the match
    double startTicks = 0.0;
    std::string stopped;
    GameModeTutorial* mode = nullptr;
    std::unique_ptr<TutorialWalker> walker;
    float now = 0.0f; // match seconds

    // The keyboard: what is down, and presses whose release waits for a later pass.
    std::map<int, int> downSince; // action -> pass pressed
    std::map<int, int> releaseAt; // action -> pass of its release
    std::map<int, int> releasedAt; // action -> pass it was last let go
    int phaseStep = -1;
    int tracedShells = 0;
    bool tipOpen = false;

    // The pointer.
    float pixelsPerRadian = 0.0f; // signed
    int calibrateFrom = -1;
    float viewBefore = 0.0f;
    int lastAim = -1000;
    float rangeSign = 1.0f; // pointer pixels upward per metre of mortar range wanted, learnt from the mortar
    float lastRange = -1.0f;
    int lastRangePixels = 0;
    float bearingSign = 1.0f; // rightward pointer pixels per unit of the walker's sideways motion, learnt too
    float lastBearing = 0.0f;
    float lastSideways = 0.0f;
    float pitchSign = 1.0f; // upward pointer pixels raise the gun; turned round if a move lowers it
    float lastGunPitch = 0.0f;
    int lastPitchPixels = 0;
    int lastPitchAim = -1000;
    bool mortarMode = false;

    // The fire key.
    bool fireDown = false;
    int firePressed = 0;
    int fireReleased = -1000;

    std::vector<std::pair<int, float>> phases{{0, 0.0f}};
    int shells = 0;
    bool over = false;
    int overFrames = 0;
    int result = -1;
    std::vector<std::string> lostParts;
    float life = 0.0f;

    // Two frames kept: the first hit of the fight against enemies 1 to 3, and the end message.
    bool captureNext = false;
    float fightLife = -1.0f; // enemies 1 to 3's life summed when last looked at
    std::vector<uint8_t> fightShot, endShot;
};
KeysRun g_keys;

void KeysRunStop(const std::string& why)
{
    if (g_keys.stopped.empty())
        g_keys.stopped = why;
}

// The keys that switch something (fire closing a tip, zoom, mortar) act on their release, a frame or two after
// it: a press asked for again meanwhile, the switch not yet seen, would switch it back.
bool KeyToggles(int id) { return id == TUTORIAL_ACTION_FIRE || id == 31 || id == TUTORIAL_ACTION_MORTAR; }

void KeysDown(int id)
{
    const char* key = KeyOfAction(id);
    if (!key || g_keys.downSince.count(id))
        return;
    const auto released = g_keys.releasedAt.find(id);
    if (KeyToggles(id) && released != g_keys.releasedAt.end() && g_keys.passes - released->second < kToggleGapPasses)
        return;
    GameRunXdo(std::string("keydown ") + key);
    g_keys.downSince[id] = g_keys.passes;
    g_keys.releaseAt.erase(id);
}

void KeysUp(int id)
{
    const char* key = KeyOfAction(id);
    const auto down = g_keys.downSince.find(id);
    if (!key || down == g_keys.downSince.end())
        return;
    // A press let go in the pass it began would go unseen: its release waits.
    if (g_keys.passes - down->second < kKeyHoldPasses)
    {
        g_keys.releaseAt[id] = down->second + kKeyHoldPasses;
        return;
    }
    GameRunXdo(std::string("keyup ") + key);
    g_keys.downSince.erase(down);
    g_keys.releaseAt.erase(id);
    g_keys.releasedAt[id] = g_keys.passes;
}

void KeysPoll()
{
    std::vector<int> due;
    for (const auto& [id, pass] : g_keys.releaseAt)
        if (g_keys.passes >= pass)
            due.push_back(id);
    // The tutorial stops the tank now and then (a message, the mortar's salvo) and a key held through it
    // drives no more: a drive or steer key held a while is let go for a pass, and the walker, still holding
    // it, presses it anew, as a player would.
    for (const auto& [id, pass] : g_keys.downSince)
        if (!KeyToggles(id) && g_keys.passes - pass >= kRepressPasses && !g_keys.releaseAt.count(id))
            due.push_back(id);
    for (int id : due)
        KeysUp(id);
}

void KeysLetGoAll()
{
    std::vector<int> held;
    for (const auto& [id, pass] : g_keys.downSince)
        held.push_back(id);
    for (int id : held)
    {
        g_keys.downSince[id] = -kKeyHoldPasses;
        KeysUp(id);
    }
    if (g_keys.fireDown)
        GameRunXdo("keyup space");
    g_keys.fireDown = false;
}

// The pointer's turn of the view, measured once the controls are the player's: pixels per radian.
bool PointerCalibrated(GameModeTutorial* mode)
{
    KeysRun& k = g_keys;
    if (k.pixelsPerRadian != 0.0f)
        return true;
    if (k.calibrateFrom < 0)
    {
        k.viewBefore = GameRunViewHeading(mode);
        GameRunXdo("mousemove_relative -- " + std::to_string(kCalibratePixels) + " 0");
        k.calibrateFrom = k.frames;
        return false;
    }
    if (k.frames - k.calibrateFrom < kCalibrateFrames)
        return false;
    const float turned = std::remainder(GameRunViewHeading(mode) - k.viewBefore, 2.0f * float(M_PI));
    k.calibrateFrom = -1; // a view that did not turn (the controls still locked) is tried again
    if (std::fabs(turned) > 0.005f)
        k.pixelsPerRadian = float(kCalibratePixels) / turned;
    return k.pixelsPerRadian != 0.0f;
}

float GunPitch(TankObject* tank)
{
    Matrix gun;
    tank->physicsTank->GetGunTransform(gun);
    const Vector3 forward = gun.GetColumn3(2) * -1.0f;
    return std::atan2(forward.y, std::hypot(forward.x, forward.z));
}

// How far the target's middle lies above the gun's line, in radians of elevation.
float GunPitchError(TankObject* tank, TankObject* target)
{
    Matrix gun;
    tank->physicsTank->GetGunTransform(gun);
    const Vector3 to = target->GetTransform().TransformPoint(target->GetLocalBounds().GetCenter()) - gun.GetTranslation();
    return std::atan2(to.y, std::hypot(to.x, to.z)) - GunPitch(tank);
}

// The walker's shot at enemy n: the pointer brings the view, and the turret after it, onto the enemy, and the
// fire key is tapped once the gun is on it and loaded. True when a tap went out.
bool KeysShoot(int n)
{
    KeysRun& k = g_keys;
    GameModeTutorial* mode = k.mode;
    TankObject* tank = mode->GetPlayerTank();
    TankObject* target = mode->GetEnemy(n);
    if (!tank || !tank->physicsTank || !target)
        return false;
    ProjectileGun* gun = tank->mainGun ? tank->mainGun->AsProjectileGun() : nullptr;
    const bool ready = gun && gun->IsReady() && gun->shotsInClip > 0 && !mode->IsFireLocked();
    // The hold came when the crosshair met the enemy: the gun is on it, and the world stands too still for the
    // turret to follow the pointer. The fire key alone.
    if (mode->GetTimeMultiplier() < 1.0f)
    {
        if (!ready || k.fireDown || k.frames - k.fireReleased < kShotSettleFrames)
            return false;
        GameRunXdo("keydown space");
        k.fireDown = true;
        k.firePressed = k.frames;
        return true;
    }
    if (!PointerCalibrated(mode))
        return false;
    const Vector3 to = target->GetPosition() - tank->GetPosition();
    const float want = GameRunHeading(to);
    const float viewError = std::remainder(want - GameRunViewHeading(mode), 2.0f * float(M_PI));
    const float gunError = std::remainder(want - GameRunGunHeading(tank), 2.0f * float(M_PI));
    if (k.frames - k.lastAim >= kAimEvery && std::fabs(viewError) > 0.01f)
    {
        const int step = std::clamp(int(std::lround(viewError * k.pixelsPerRadian)), -kMaxAimStep, kMaxAimStep);
        if (step != 0)
        {
            GameRunXdo("mousemove_relative -- " + std::to_string(step) + " 0");
            k.lastAim = k.frames;
        }
    }
    // The elevation too, as a player puts the crosshair on the enemy and not beyond it: a level view over the
    // enemies a hundred metres off sends the shells a metre over them. Upward on the screen is a negative
    // pointer move; the sign is learnt from the gun as the mortar's range sign is.
    const float pitchError = GunPitchError(tank, target);
    if (k.lastPitchPixels != 0)
    {
        const float moved = GunPitch(tank) - k.lastGunPitch;
        if (std::fabs(moved) > 0.002f && moved * float(-k.lastPitchPixels) * k.pitchSign < 0.0f)
            k.pitchSign = -k.pitchSign;
    }
    if (k.frames - k.lastPitchAim >= 2 * kAimEvery && std::fabs(pitchError) > kPitchError)
    {
        const int step = std::clamp(int(std::lround(-pitchError * std::fabs(k.pixelsPerRadian) * k.pitchSign)),
                                    -kMaxPitchStep, kMaxPitchStep);
        k.lastPitchPixels = 0;
        if (step != 0)
        {
            k.lastGunPitch = GunPitch(tank);
            GameRunXdo("mousemove_relative -- 0 " + std::to_string(step));
            k.lastPitchPixels = step;
            k.lastPitchAim = k.frames;
        }
    }
    if (std::fabs(gunError) < kFireError && std::fabs(viewError) < kViewError &&
        std::fabs(pitchError) < 2.0f * kPitchError && ready && !k.fireDown &&
        k.frames - k.fireReleased >= kShotSettleFrames)
    {
        GameRunXdo("keydown space");
        k.fireDown = true;
        k.firePressed = k.frames;
        return true;
    }
    return false;
}

// The walker's pointer motion in mortar mode: the mortar's range (vertical) and, with a turret held in world
// space, its bearing (sideways: the walker's positive motion lowers the heading). Which way on the screen is
// learnt from the mortar itself: a move that took the range or the bearing the wrong way turns its sign round.
void KeysAim(float x, float y)
{
    KeysRun& k = g_keys;
    TankObject* tank = k.mode ? k.mode->GetPlayerTank() : nullptr;
    auto* mortar = tank && tank->mortarGun ? static_cast<MortarGun*>(tank->mortarGun) : nullptr;
    if (!mortar)
        return;
    const float bearing = GameRunHeading(mortar->bearing);
    if (k.lastSideways != 0.0f)
    {
        const float turned = std::remainder(bearing - k.lastBearing, 2.0f * float(M_PI));
        if (std::fabs(turned) > 0.002f && turned * k.lastSideways > 0.0f)
            k.bearingSign = -k.bearingSign;
    }
    k.lastBearing = bearing;
    k.lastSideways = 0.0f;
    if (const int sideways = int(std::lround(x * float(kRangePixels))); sideways != 0)
    {
        GameRunXdo("mousemove_relative -- " + std::to_string(int(float(sideways) * k.bearingSign)) + " 0");
        k.lastSideways = x;
    }
    if (k.lastRangePixels != 0 && k.lastRange >= 0.0f)
    {
        const float moved = mortar->range - k.lastRange;
        const float wanted = float(k.lastRangePixels) * k.rangeSign;
        if (std::fabs(moved) > 0.05f && moved * wanted < 0.0f)
            k.rangeSign = -k.rangeSign;
    }
    k.lastRange = mortar->range;
    k.lastRangePixels = 0;
    if (y == 0.0f)
        return;
    const int pixels = int(std::lround(y * float(kRangePixels)));
    if (pixels == 0)
        return;
    // Upward on the screen is a negative pointer move.
    GameRunXdo("mousemove_relative -- 0 " + std::to_string(int(-float(pixels) * k.rangeSign)));
    k.lastRangePixels = pixels;
}

void KeysSend(int id, int state)
{
    if (state == GameActionState::Begin)
        KeysDown(id);
    else if (state == GameActionState::End)
        KeysUp(id);
}

void KeysRunPlay(GameModeTutorial* mode)
{
    KeysRun& k = g_keys;
    if (k.mode != mode)
    {
        k.mode = mode;
        k.walker = std::make_unique<TutorialWalker>(mode, &KeysSend, &KeysAim, &KeysShoot);
        GameRunXdo("mousemove --window %1 320 180", true);
    }
    k.now += FrameTime;
    if (mode->GetMatchState() == MATCH_STATE_OVER)
    {
        if (!k.over)
        {
            k.over = true;
            KeysLetGoAll();
            if (mode->GetResultInfo())
                k.result = mode->GetResultInfo()->kind;
            if (TankObject* tank = mode->GetPlayerTank())
            {
                k.life = tank->GetLife();
                if (tank->model)
                    for (TankAsmPart* part : tank->model->GetAllParts())
                        if (part && part->GetDeath() && part->GetDeath()->active)
                            k.lostParts.push_back(part->GetName() ? part->GetName() : "?");
            }
        }
        ++k.overFrames;
        if (k.overFrames == kKeysRunEndShotFrame)
            k.captureNext = true;
        return;
    }
    if (TankObject* tank = mode->GetPlayerTank())
        if (tank->model)
            for (TankAsmPart* part : tank->model->GetAllParts())
                if (part && part->GetDeath() && part->GetDeath()->active)
                {
                    const std::string name = part->GetName() ? part->GetName() : "?";
                    if (std::find(k.lostParts.begin(), k.lostParts.end(), name) == k.lostParts.end())
                        k.lostParts.push_back(name);
                }
    // The tutorial stops the tank whenever it hands the controls back: held keys are pressed anew.
    const int phaseStep = mode->GetPhase() * 100 + mode->GetStep();
    if (phaseStep != k.phaseStep || mode->IsTipOpen() != k.tipOpen)
    {
        std::printf("tutorial keys run: phase %d step %d%s at %.1f match seconds (time x%g)\n", mode->GetPhase(),
                    mode->GetStep(), mode->IsTipOpen() ? ", a tip open" : "", double(k.now),
                    double(mode->GetTimeMultiplier()));
        std::fflush(stdout);
        KeysLetGoAll();
        k.phaseStep = phaseStep;
        k.tipOpen = mode->IsTipOpen();
    }
    if (mode->GetPhase() != k.phases.back().first)
        k.phases.push_back({mode->GetPhase(), k.now});
    // The mortar step, told twice a second: its mode, range and bearing against enemy 4.
    TankObject* tank = mode->GetPlayerTank();
    auto* mortar = tank && tank->mortarGun ? static_cast<MortarGun*>(tank->mortarGun) : nullptr;
    if (mode->GetPhase() == 4 && mortar && mode->GetEnemy(4) && (k.frames % 12 == 0 || tank->IsMortarMode() != k.mortarMode))
    {
        const Vector3 at = mode->GetEnemy(4)->GetPosition();
        const Vector3 from = mortar->aimPoint - mortar->bearing * mortar->range;
        std::printf("tutorial keys run: mortar %s, range %.1f, short by %.1f, bearing off %.3f, target point %.1f "
                    "from enemy 4, life %.0f\n",
                    tank->IsMortarMode() ? "on" : "off", double(mortar->range),
                    double(Vector3::DistanceXZ(from, at) - mortar->range),
                    double(WrapAngle(GameRunHeading(at - tank->GetPosition()) - GameRunHeading(mortar->bearing))),
                    double(Vector3::DistanceXZ(mortar->targetPoint, at)), double(tank->GetLife()));
        std::fflush(stdout);
    }
    k.mortarMode = tank && tank->IsMortarMode();
    // The sight step's fight, told every 2 s: the zoom, and for each of enemies 1 to 3 its life, distance and
    // how far the view and the gun are off it.
    if (mode->GetPhase() == 6 && mode->GetHud())
        mode->GetHud()->diagnostics = true;
    if (mode->GetPhase() == 6 && tank)
        for (Projectile* shell : GetLiveProjectiles())
            if (shell->traceNumber == 0 && shell->gun && shell->gun->GetOwner() == tank)
                shell->traceNumber = ++k.tracedShells;
    if (mode->GetPhase() == 6 && tank && k.frames % 48 == 0)
    {
        std::string line;
        for (int n = 1; n <= 3; ++n)
            if (TankObject* enemy = mode->GetEnemy(n))
            {
                const float want = GameRunHeading(enemy->GetPosition() - tank->GetPosition());
                const float pitchOff = GunPitchError(tank, enemy);
                char part[200];
                std::snprintf(part, sizeof part, " | enemy %d (id %d) life %.0f at %.0f, view off %.2f, gun off %.2f pitch off %.3f", n, enemy->GetId(),
                              double(enemy->GetLife()), double(Vector3::DistanceXZ(enemy->GetPosition(), tank->GetPosition())),
                              double(std::remainder(want - GameRunViewHeading(mode), 2.0f * float(M_PI))),
                              double(std::remainder(want - GameRunGunHeading(tank), 2.0f * float(M_PI))),
                              double(pitchOff));
                line += part;
            }
        ProjectileGun* gun = tank->mainGun ? tank->mainGun->AsProjectileGun() : nullptr;
        std::printf("tutorial keys run: sight %s, gun %s, fire %s, shells %d%s\n",
                    mode->GetCamera() && mode->GetCamera()->specialView ? "on" : "off",
                    gun && gun->IsReady() && gun->shotsInClip > 0 ? "ready" : "loading",
                    mode->IsFireLocked() ? "locked" : "free", k.shells, line.c_str());
        std::fflush(stdout);
    }
    if (mode->GetPhase() == 6 && k.fightShot.empty())
    {
        float lives = 0.0f;
        for (int n = 1; n <= 3; ++n)
            if (TankObject* enemy = mode->GetEnemy(n))
                lives += enemy->GetLife();
        if (k.fightLife >= 0.0f && lives < k.fightLife)
            k.captureNext = true;
        k.fightLife = lives;
    }
    if (k.fireDown && k.frames - k.firePressed >= 2)
    {
        GameRunXdo("keyup space");
        k.fireDown = false;
        k.fireReleased = k.frames;
    }
    const int before = k.walker->shells;
    k.walker->Act(k.now);
    k.shells += k.walker->shells - before;
    if (k.now > kKeysRunMatchLimit)
        KeysRunStop("the tutorial did not end within " + std::to_string(int(kKeysRunMatchLimit)) + " match seconds");
}

void KeysRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    KeysRun& k = g_keys;
    if (k.passes++ == 0)
        k.startTicks = double(SDL_GetTicks());
    KeysPoll();
    GameScreen* screen = GameScreen::GetInstance();
    auto* tutorial = dynamic_cast<GameModeTutorial*>(GetCurrentGameMode());
    if (GetCurrentScreen() == screen && screen->IsReady() && tutorial && k.stopped.empty())
    {
        ++k.frames;
        KeysRunPlay(tutorial);
    }
    if (k.frames == 0 && k.passes >= kKeysRunStartPasses)
        KeysRunStop("the tutorial did not start within " + std::to_string(kKeysRunStartPasses) + " passes");
    if ((double(SDL_GetTicks()) - k.startTicks) / 1000.0 > kKeysRunWallLimit)
        KeysRunStop("the run took more than " + std::to_string(int(kKeysRunWallLimit)) + " s of the clock");
    if (k.overFrames >= kKeysRunEndFrames || !k.stopped.empty())
    {
        KeysLetGoAll();
        RequestQuit(params);
    }
}

void KeysRunCapture()
{
    KeysRun& k = g_keys;
    if (!k.captureNext)
        return;
    k.captureNext = false;
    GameRunReadFrame(k.over ? k.endShot : k.fightShot, kKeysRunWidth, kKeysRunHeight);
}
} // namespace

TEST(TutorialKeysRun, ThePlayerFinishesTheTutorialWithKeysAndMouse)
{
    if (!GameRunLongRuns())
        GTEST_SKIP() << "the tutorial's ten minutes in real time: set KORVANE_LONG_RUNS=1";
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_keys = KeysRun{};
    setenv("KORVANE_START_MISSION", "tutorial", 1);
    const GameRunResult run =
        RunGameForTest("424279", kKeysRunWidth, kKeysRunHeight, &KeysRunProbe, &KeysRunCapture);
    unsetenv("KORVANE_START_MISSION");
    const KeysRun& k = g_keys;
    std::string road;
    for (const auto& p : k.phases)
        road += std::to_string(p.first) + "@" + std::to_string(int(p.second)) + " ";
    std::printf("tutorial keys run: %.0f s of the clock, %.0f match seconds, %d frames; phases %s; shells %d; "
                "phase %d step %d last; life %.0f at the end\n",
                run.seconds, double(k.now), k.frames, road.c_str(), k.shells, k.phaseStep / 100, k.phaseStep % 100,
                double(k.life));
    GameRunSaveShot(run.buildDir, kKeysRunWidth, kKeysRunHeight, "tutorial_keys_fight.png", k.fightShot);
    GameRunSaveShot(run.buildDir, kKeysRunWidth, kKeysRunHeight, "tutorial_keys_end.png", k.endShot);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(k.stopped, "") << road;
    EXPECT_FALSE(k.endShot.empty()) << "the end message's frame";
    std::vector<int> order;
    for (const auto& p : k.phases)
        order.push_back(p.first);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 8, 7})) << road;
    EXPECT_TRUE(k.over) << road;
    EXPECT_EQ(k.result, int(KELVO_RESULT_WON)) << road;
    EXPECT_GE(k.overFrames, kKeysRunEndFrames) << "the end message is shown";
    std::string lost;
    for (const std::string& name : k.lostParts)
        lost += name + " ";
    EXPECT_TRUE(k.lostParts.empty()) << "parts lost: " << lost;
}
