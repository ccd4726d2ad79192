// A tester plays the sample skirmish (last man standing, the player against nine computer tanks) with the real
// keyboard and mouse for 60 s of match time, five seeded runs: the forward key drives the tank out of its spawn,
// the mouse turns the view onto the nearest computer tank, the fire key sends a shell once the gun has come
// round to it, and the back key gives ground to a tank that comes too close. Nothing is set by hand: no life,
// no protection, no target placed. The player's tank is to be alive at 60 s in at least four of the five runs,
// and its shells are to hit a computer tank in four of them: a run is played against the clock, so the same
// seed does not replay the same match, and a run whose targets keep to the far side of a hill can end without
// a hit. Each run takes a minute of the clock, so the test runs only with KORVANE_LONG_RUNS=1 (the figures go
// in build/test_screens/keys_tester.csv). Runs alone on the display: it drives the real keyboard and pointer.
#include "Game/GameModes/GameModeLMS.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/WeaponMessages.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Reflection/MessageSystem/Message.h"
#include "SDK/Reflection/MessageSystem/MessageSystemListener.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Random.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr int kTesterWidth = 640;
constexpr int kTesterHeight = 360;
constexpr int kTesterRuns = 5;
constexpr float kTesterMatchSeconds = 60.0f;
constexpr int kTesterStartPasses = 200;      // the menus skipped, the map and ten builds loaded: about 20
constexpr int kTesterSettleFrames = 20;      // the tanks land and the view settles
constexpr float kTesterDriveSeconds = 3.0f;  // forward out of the spawn
constexpr int kTesterCalibratePixels = 60;   // the pointer's test turn
constexpr int kTesterCalibrateFrames = 20;
constexpr int kTesterAimEvery = 3;           // frames between two pointer moves
constexpr int kTesterMaxStep = 160;          // pixels in one pointer move
constexpr float kTesterFireError = 0.03f;    // radians between the gun and the target at which it fires
constexpr float kTesterViewError = 0.06f;    // and between the view and the target
constexpr float kTesterMaxRange = 160.0f;
constexpr float kTesterTooClose = 14.0f;     // metres at which the back key is held
constexpr float kTesterHitRadius = 4.5f;     // a shell's strike this near a tank's centre hit that tank
constexpr int kTesterTapFrames = 2;
constexpr int kTesterMaxTaps = 400;
constexpr double kTesterWallSeconds = 600.0; // a run stuck on a loaded machine ends here

enum TesterStage
{
    TESTER_SETTLE,
    TESTER_CALIBRATE,
    TESTER_PLAY,
    TESTER_DONE,
};

std::vector<TankObject*> TesterEnemies(GameMode* mode)
{
    std::vector<TankObject*> out;
    for (GameObject* object : mode->GetObjects())
        if (object->AsTank() && object != mode->GetPlayerObject() && object->IsEnabledAndAlive())
            out.push_back(object->AsTank());
    return out;
}

// The player's gun's strikes near a computer tank.
class TesterHits : public MessageSystemListener
{
public:
    void OnMessage(Message* message) override
    {
        if (message->GetUniqueId() != 10005 || !mode || !gun)
            return;
        auto* hit = static_cast<Message_WeaponHit*>(message);
        if (hit->weapon != gun)
            return;
        for (GameObject* object : mode->GetObjects())
            if (object->AsTank() && object != mode->GetPlayerObject() &&
                (object->GetPosition() - hit->point).Length() <= kTesterHitRadius)
            {
                ++count;
                return;
            }
    }
    GameMode* mode = nullptr;
    Weapon* gun = nullptr;
    int count = 0;
};

struct TesterRun
{
    GameRunSampleBuild build;
    uint32_t seed = 0;
    int passes = 0;
    int framesInMatch = 0;
    int stage = TESTER_SETTLE;
    int stageStart = 0;
    std::string stopped;
    double startTicks = 0.0;

    float matchStart = -1.0f;
    float matchSeconds = 0.0f;
    bool driving = false;
    bool backing = false;
    float driven = 0.0f;
    Vector3 spawn;

    float viewBefore = 0.0f;
    float pixelsPerRadian = 0.0f; // signed: a move of this many pixels turns the view by +1 radian
    int lastAim = 0;

    TankObject* target = nullptr;
    GameRunFireTap fire;
    int shots = 0;
    int clip = -1;
    GameMode* listened = nullptr;

    int backingFrames = 0;
    int noTargetFrames = 0;
    int outOfRangeFrames = 0;
    int gunOffFrames = 0; // a target in range, the gun not yet on it
    int playFrames = 0;
    float nearestSum = 0.0f;

    float life = 0.0f;
    float fullLife = 0.0f;
    bool aliveAtEnd = false;
    int enemiesLeft = -1;
};
TesterRun g_tester;
TesterHits g_testerHits; // a listener is not copied: kept apart from the run's record

void TesterNext(int stage)
{
    g_tester.stage = stage;
    g_tester.stageStart = g_tester.framesInMatch;
}

void TesterStop(const std::string& why)
{
    if (g_tester.stopped.empty())
        g_tester.stopped = why;
}

void TesterLetGo()
{
    TesterRun& r = g_tester;
    r.fire.Release();
    if (r.driving)
        GameRunXdo("keyup w");
    if (r.backing)
        GameRunXdo("keyup s");
    r.driving = r.backing = false;
    if (r.listened)
        r.listened->GetMessageSystem().RemoveListener(&g_testerHits);
    r.listened = nullptr;
}

bool TesterTargetAlive(GameMode* mode)
{
    return g_tester.target && mode->GetObjects().Contains(static_cast<GameObject*>(g_tester.target)) &&
           g_tester.target->IsEnabledAndAlive();
}

void TesterPlay(GameModeLMS* mode)
{
    TesterRun& r = g_tester;
    TankObject* player = mode->GetPlayerObject() ? mode->GetPlayerObject()->AsTank() : nullptr;
    const float clock = mode->GetSetupSettings().sessionTime;
    if (r.matchStart < 0.0f)
        r.matchStart = clock;
    r.matchSeconds = clock - r.matchStart;
    if (!player || !player->physicsTank || !player->IsEnabledAndAlive())
    {
        // The player is out: the run ends with the tank dead.
        r.aliveAtEnd = false;
        r.enemiesLeft = int(TesterEnemies(mode).size());
        TesterNext(TESTER_DONE);
        return;
    }
    r.life = player->GetLife();
    r.driven = std::hypot(player->GetPosition().x - r.spawn.x, player->GetPosition().z - r.spawn.z);
    if (r.matchSeconds >= kTesterMatchSeconds || mode->GetMatchState() == MATCH_STATE_OVER)
    {
        r.aliveAtEnd = true;
        r.enemiesLeft = int(TesterEnemies(mode).size());
        TesterNext(TESTER_DONE);
        return;
    }
    const int frames = r.framesInMatch - r.stageStart;
    switch (r.stage)
    {
    case TESTER_SETTLE:
        if (frames < kTesterSettleFrames)
            return;
        r.spawn = player->GetPosition();
        r.fullLife = player->GetLife();
        g_testerHits.mode = mode;
        g_testerHits.gun = player->mainGun;
        g_testerHits.count = 0;
        mode->GetMessageSystem().AddListener(&g_testerHits);
        r.listened = mode;
        GameRunXdo("mousemove --window %1 320 180", true);
        GameRunXdo("keydown w");
        r.driving = true;
        r.viewBefore = GameRunViewHeading(mode);
        GameRunXdo("mousemove_relative -- " + std::to_string(kTesterCalibratePixels) + " 0");
        TesterNext(TESTER_CALIBRATE);
        return;
    case TESTER_CALIBRATE:
    {
        if (frames < kTesterCalibrateFrames)
            return;
        const float turned = std::remainder(GameRunViewHeading(mode) - r.viewBefore, 2.0f * float(M_PI));
        if (std::fabs(turned) < 0.005f)
        {
            TesterStop("the pointer did not turn the view");
            return;
        }
        r.pixelsPerRadian = float(kTesterCalibratePixels) / turned;
        TesterNext(TESTER_PLAY);
        return;
    }
    case TESTER_PLAY:
    {
        std::vector<TankObject*> enemies = TesterEnemies(mode);
        const Vector3 at = player->GetPosition();
        auto distanceTo = [&](TankObject* t) { return (t->GetPosition() - at).Length(); };
        TankObject* nearest = nullptr;
        for (TankObject* enemy : enemies)
            if (!nearest || distanceTo(enemy) < distanceTo(nearest))
                nearest = enemy;
        // Keep a target while it lives and no other tank is much nearer.
        if (!TesterTargetAlive(mode) || (nearest && distanceTo(nearest) < 0.6f * distanceTo(r.target)))
            r.target = nearest;

        // Forward out of the spawn; later the back key gives ground to a tank that comes too close.
        const bool drive = r.matchSeconds < kTesterDriveSeconds;
        if (r.driving != drive)
        {
            GameRunXdo(drive ? "keydown w" : "keyup w");
            r.driving = drive;
        }
        const bool back = !drive && r.target && distanceTo(r.target) < kTesterTooClose;
        if (r.backing != back)
        {
            GameRunXdo(back ? "keydown s" : "keyup s");
            r.backing = back;
        }

        ++r.playFrames;
        r.backingFrames += back;
        r.noTargetFrames += !r.target;
        if (r.target)
            r.nearestSum += distanceTo(r.target);
        ProjectileGun* gun = player->mainGun ? player->mainGun->AsProjectileGun() : nullptr;
        if (gun)
        {
            if (r.clip >= 0 && gun->shotsInClip < r.clip)
                ++r.shots;
            r.clip = gun->shotsInClip;
        }
        if (!r.target)
        {
            r.fire.Release();
            return;
        }
        Vector3 toTarget = r.target->GetPosition() - at;
        const float want = GameRunHeading(toTarget);
        const float viewError = std::remainder(want - GameRunViewHeading(mode), 2.0f * float(M_PI));
        const float gunError = std::remainder(want - GameRunGunHeading(player), 2.0f * float(M_PI));
        if (r.framesInMatch - r.lastAim >= kTesterAimEvery && std::fabs(viewError) > 0.01f)
        {
            const int step = std::clamp(int(std::lround(viewError * r.pixelsPerRadian)), -kTesterMaxStep,
                                        kTesterMaxStep);
            if (step != 0)
            {
                GameRunXdo("mousemove_relative -- " + std::to_string(step) + " 0");
                r.lastAim = r.framesInMatch;
            }
        }
        const bool inRange = toTarget.Length() < kTesterMaxRange;
        const bool onTarget = std::fabs(gunError) < kTesterFireError && std::fabs(viewError) < kTesterViewError &&
                              inRange;
        r.outOfRangeFrames += !inRange;
        r.gunOffFrames += inRange && !onTarget;
        if (onTarget || r.fire.keyDown)
            r.fire.Step(r.framesInMatch, gun && gun->IsReady() && gun->shotsInClip > 0, kTesterMaxTaps,
                        kTesterTapFrames);
        return;
    }
    default:
        return;
    }
}

void TesterProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    TesterRun& r = g_tester;
    if (r.passes++ == 0)
    {
        // After the start-up's own seeding from the clock: the match draws from here.
        SeedGlobalRandom(r.seed);
        r.startTicks = double(SDL_GetTicks());
    }
    r.build.SelectWhenCardsRead();
    GameScreen* screen = GameScreen::GetInstance();
    auto* mode = dynamic_cast<GameModeLMS*>(GetCurrentGameMode());
    if (GetCurrentScreen() == screen && screen->IsReady() && mode && r.stage != TESTER_DONE)
    {
        ++r.framesInMatch;
        if (r.stopped.empty())
            TesterPlay(mode);
    }
    if (r.framesInMatch == 0 && r.passes >= kTesterStartPasses)
        TesterStop("the match did not start within " + std::to_string(kTesterStartPasses) + " passes");
    if ((double(SDL_GetTicks()) - r.startTicks) / 1000.0 > kTesterWallSeconds)
        TesterStop("the run took more than " + std::to_string(int(kTesterWallSeconds)) + " s of the clock");
    if (r.stage == TESTER_DONE || !r.stopped.empty())
    {
        TesterLetGo();
        RequestQuit(params);
    }
}

void TesterCapture() {}
} // namespace

TEST(KeysTesterRun, ThePlayerFightsTheSampleSkirmishWithKeysAndMouseAndLivesAMinute)
{
    if (!GameRunLongRuns())
        GTEST_SKIP() << "five minutes of play: set KORVANE_LONG_RUNS=1";
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;

    struct Row
    {
        uint32_t seed;
        bool alive;
        float seconds, life, fullLife, driven;
        int shots, hits, enemiesLeft;
    };
    std::vector<Row> rows;
    std::filesystem::path buildDir;
    // KORVANE_TESTER_RUNS=n plays only the first n seeds, to look into one.
    const char* only = std::getenv("KORVANE_TESTER_RUNS");
    const int runs = only && *only ? std::clamp(atoi(only), 1, kTesterRuns) : kTesterRuns;
    for (int i = 0; i < runs; ++i)
    {
        g_tester = TesterRun{};
        g_testerHits.count = 0;
        g_tester.seed = 101u + static_cast<uint32_t>(i);
        ASSERT_TRUE(g_tester.build.Read()) << "no sample build";
        g_PresetMatchSeed = 7900u + g_tester.seed;
        setenv("KORVANE_START_MAP", "sample_skirmish", 1);
        setenv("KORVANE_START_MODE", "9", 1);
        const GameRunResult run = RunGameForTest("424271", kTesterWidth, kTesterHeight, &TesterProbe, &TesterCapture);
        unsetenv("KORVANE_START_MAP");
        unsetenv("KORVANE_START_MODE");
        g_PresetMatchSeed = 0;
        g_tester.build.Unselect();
        buildDir = run.buildDir;
        const TesterRun& r = g_tester;
        EXPECT_EQ(run.exitCode, 0);
        ASSERT_EQ(r.stopped, "") << "seed " << r.seed << " after " << r.passes << " passes, " << r.framesInMatch
                                 << " frames";
        rows.push_back({r.seed, r.aliveAtEnd, r.matchSeconds, r.life, r.fullLife, r.driven, r.shots, g_testerHits.count,
                        r.enemiesLeft});
        printf("keys tester seed %u: %s at %.1f s, life %.0f of %.0f, driven %.1f m, shots %d, hits %d, "
               "computer tanks left %d, %.0f s of the clock; of %d frames: backing %d, no target %d, out of range %d, "
               "gun off the target %d, target at %.0f m on average\n",
               r.seed, r.aliveAtEnd ? "alive" : "destroyed", r.matchSeconds, r.life, r.fullLife, r.driven, r.shots,
               g_testerHits.count, r.enemiesLeft, run.seconds, r.playFrames, r.backingFrames, r.noTargetFrames,
               r.outOfRangeFrames, r.gunOffFrames, r.playFrames ? r.nearestSum / float(r.playFrames) : 0.0f);
    }
    std::filesystem::create_directories(buildDir / "test_screens");
    std::ofstream csv(buildDir / "test_screens" / "keys_tester.csv");
    csv << "seed,alive,seconds,life,full_life,driven,shots,hits,enemies_left\n";
    int alive = 0;
    int hitting = 0;
    for (const Row& row : rows)
    {
        csv << row.seed << ',' << row.alive << ',' << row.seconds << ',' << row.life << ',' << row.fullLife << ','
            << row.driven << ',' << row.shots << ',' << row.hits << ',' << row.enemiesLeft << '\n';
        alive += row.alive;
        hitting += row.hits > 0;
        EXPECT_GE(row.driven, 3.0f) << "seed " << row.seed << ": the forward key drives the tank";
    }
    EXPECT_GE(alive, runs - 1) << "the player's tank is alive at 60 s in four runs of five";
    EXPECT_GE(hitting, runs - 1) << "and its shells hit a computer tank in four runs of five";
}
