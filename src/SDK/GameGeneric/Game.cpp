// Frame step, frame time and game initialisation.
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"

#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameGeneric/GameServices.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Menus/IGameScreen.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/ParticleRenderer.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/SceneEffects/ShadowCascades.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/GLConsole.h"

#include <cmath>
#include <ctime>

// The step length that updating code reads. GameFrameStep swaps it for the fixed step and for the
// remainder before putting the averaged value back.
float FrameTime = FIXED_UPDATE_FUNCTION_DT;
float GameTime = 0.0f;
// Difference between two clock readings, neither averaged nor scaled by SpeedFactor.
float FrameDeltaRaw = FIXED_UPDATE_FUNCTION_DT;
float LastClockReading = 0.0f;
float SpeedFactor = 1.0f;
float TargetSpeedFactor = 1.0f;
int FrameAverageCounter = 0;
ElapsedTime LastCoarseTime = {0, 0};
float FramesPerSecond = 60.0f;
// Accumulator of time not yet spent on fixed steps; the fraction of a step left over carries into
// the next frame.
float fixedUpdateTime = 0.0f;
int NetworkReachable = 1;
bool AppActive = true;
bool TextureLoaderBackground = false;

namespace
{
// Applied once per UpdateFrameTime call, so the easing takes a number of frames and not a fixed
// time.
constexpr float kSpeedEaseRate = 10.0f / 30.0f; // share of the gap closed per frame
constexpr float kSpeedSnap = 1.0f / 30.0f;      // closer than this, the factor takes the target
constexpr float kRestartFrameTime = 1.0f / 30.0f;
// More steps than this in one accumulator are nonsense (a huge debugger time scale); clamp before the
// integer conversion instead of overflowing it.
constexpr double kMaxStepsInAccumulator = 1.0e6;

bool g_fixedStepAssertOnce = false;

GameLayer g_baseGameLayer;
GameLayer* g_gameLayer = nullptr;
GameServiceHooks g_serviceHooks;

float CurrentTimeScale()
{
    GameMode* mode = GetCurrentGameMode();
    if (mode && mode->GetDebugger() && mode->GetDebugger()->scalesFrameStep)
        return mode->GetDebugger()->timeScale;
    return 1.0f;
}
}

// The base layer stands in while none is set, so callers never handle a missing layer; setting
// null returns to it.
GameLayer& GetGameLayer() { return g_gameLayer ? *g_gameLayer : g_baseGameLayer; }
void SetGameLayer(GameLayer* layer) { g_gameLayer = layer; }
GameServiceHooks& GetGameServiceHooks() { return g_serviceHooks; }
void ResetGameServiceHooks() { g_serviceHooks = GameServiceHooks{}; }

// Covers the timing globals and flags only; the game layer and the service hooks keep their
// values.
void ResetFrameTimeState()
{
    FrameTime = FIXED_UPDATE_FUNCTION_DT;
    FrameDeltaRaw = FIXED_UPDATE_FUNCTION_DT;
    GameTime = 0.0f;
    LastClockReading = 0.0f;
    SpeedFactor = 1.0f;
    TargetSpeedFactor = 1.0f;
    FrameAverageCounter = 0;
    LastCoarseTime = {0, 0};
    FramesPerSecond = 60.0f;
    fixedUpdateTime = 0.0f;
    NetworkReachable = 1;
    AppActive = true;
    TextureLoaderBackground = false;
    g_fixedStepAssertOnce = false;
}

void UpdateFrameTime()
{
    float t = GetTimeSeconds();
    FrameDeltaRaw = t - LastClockReading;
    LastClockReading = t;

    // Each call leaves two thirds of the gap. From 1 towards 0 the factor goes 0.667, 0.444, 0.296
    // and so on, and snaps on the ninth call, when the gap of 0.026 is below 1/30. Without the
    // snap it would only creep closer.
    if (SpeedFactor != TargetSpeedFactor)
    {
        SpeedFactor = SpeedFactor + (TargetSpeedFactor - SpeedFactor) * kSpeedEaseRate;
        if (std::fabs(TargetSpeedFactor - SpeedFactor) <= kSpeedSnap)
            SpeedFactor = TargetSpeedFactor;
    }

    FrameAverageCounter += 1;
    // Between averages FrameTime keeps its last value, so a changed SpeedFactor reaches it only
    // when the next average is taken.
    if (FrameAverageCounter < FRAME_TIME_AVERAGE_FRAMES)
        return;
    FrameAverageCounter = 0;

    ElapsedTime now;
    GetElapsedSecondsAndMicros(&now);
    int32_t seconds = now.seconds - LastCoarseTime.seconds;
    int32_t micros = now.micros - LastCoarseTime.micros;
    // Borrows a second when the microseconds wrapped: from 10 s 900000 to 11 s 100000 gives 1 and
    // -800000, which becomes 0 s 200000.
    if (micros < 0)
    {
        micros += 1000000;
        seconds -= 1;
    }
    LastCoarseTime = now;

    // Whole seconds are divided first and only their remainder is turned into microseconds, which
    // keeps the int32 product small even after a long gap.
    int32_t whole = seconds / FRAME_TIME_AVERAGE_FRAMES;
    int32_t micro = ((seconds % FRAME_TIME_AVERAGE_FRAMES) * 1000000 + micros) / FRAME_TIME_AVERAGE_FRAMES;
    double avg = static_cast<double>(whole) + static_cast<double>(micro) * 1e-6;
    // A clock that stood still or ran backwards gives 0, and a long stall is capped, so that
    // neither reaches the game as a wild step.
    if (avg > 0.0)
        avg = avg < MAX_AVERAGED_FRAME_TIME ? avg : MAX_AVERAGED_FRAME_TIME;
    else
        avg = 0.0;
    FrameTime = static_cast<float>(avg) * SpeedFactor;
    // A zero frame time, as with a speed factor of 0, leaves the last rate standing and avoids the
    // division.
    if (FrameTime != 0.0f)
        FramesPerSecond = 1.0f / FrameTime;
}

void GameFrameStep()
{
    GameServiceHooks& hooks = GetGameServiceHooks();
    UpdateFrameTime();
    if (hooks.pumpTextureLoads)
        hooks.pumpTextureLoads();
    if (hooks.pumpScreenEvents)
        hooks.pumpScreenEvents();

    // Kept because the fixed updates below read their step length from these same globals.
    const float savedFrameTime = FrameTime;
    const float savedRawDelta = FrameDeltaRaw;

    fixedUpdateTime += CurrentTimeScale() * FrameTime;

    int numSteps = 0;
    if (fixedUpdateTime >= FIXED_UPDATE_FUNCTION_DT)
    {
        // Whole steps leave the accumulator together. With 3.4 steps gathered, n is 3 and 0.4
        // stays; two steps run and the third is dropped, so a slow frame cannot pile up ever more
        // work for the next one.
        double ratio = static_cast<double>(fixedUpdateTime / FIXED_UPDATE_FUNCTION_DT);
        int n = static_cast<int>(ratio < kMaxStepsInAccumulator ? ratio : kMaxStepsInAccumulator);
        fixedUpdateTime -= FIXED_UPDATE_FUNCTION_DT * static_cast<float>(n);
        if (fixedUpdateTime >= FIXED_UPDATE_FUNCTION_DT && n == 0)
        {
            if (!g_fixedStepAssertOnce &&
                ReportAssert("ASSERT FAILED",
                             "Expression: !((fixedUpdateTime >= FIXED_UPDATE_FUNCTION_DT) && numSteps == 0)",
                             __FILE__, __LINE__, &g_fixedStepAssertOnce))
                DebugBreakHere();
        }
        else
        {
            // Steps beyond two are dropped: their time has already left the accumulator.
            numSteps = n > 2 ? 2 : (n > 0 ? n : 0);
        }
    }

    FrameTime = FrameDeltaRaw = FIXED_UPDATE_FUNCTION_DT;
    for (int i = 0; i < numSteps; ++i)
        FixedUpdateScreens(false);

    // The closing call runs every frame, even when no fixed step was due. It sees the leftover
    // time, which stays in the accumulator and counts again towards the next step.
    FrameTime = FrameDeltaRaw = fixedUpdateTime;
    FixedUpdateScreens(true);

    // Restored before UpdateScreens, which has to run on the real frame's length.
    FrameTime = savedFrameTime;
    FrameDeltaRaw = savedRawDelta;

    UpdateScreens();
    if (hooks.updateSounds)
        hooks.updateSounds();
    if (hooks.updateVoiceOverDelay)
        hooks.updateVoiceOverDelay();
    GetGameLayer().TickUnlocksAndAchievements();
    NetworkReachable = 1;
}

// The call order is the drawing order: the 2D setup comes before the screens, and the offscreen
// image is presented last.
void GameRender()
{
    GameServiceHooks& hooks = GetGameServiceHooks();
    if (hooks.beginFrame2D)
        hooks.beginFrame2D();
    RenderScreens();
    // The developer console lies over every screen.
    if (GLConsole* console = GLConsole::GetInstance())
        console->Render();
    if (hooks.presentOffscreenImage)
        hooks.presentOffscreenImage();
}

// Config prototypes are registered first and the script and definition prototypes are built before
// the first screen is shown, so that screen finds them ready. Steps that need a graphics device
// are skipped without one.
void GameInitialize()
{
    GameServiceHooks& hooks = GetGameServiceHooks();
    GameLayer& game = GetGameLayer();
    DebugLog("\nGAME INITIALIZE");
    game.RegisterConfigPrototypes();
    // Rich detail levels draw effects twice as far.
    SetMaxEffectDistanceSq(MaxEffectDistanceSqForDetail(g_GraphicsInfo.qualityTier));
    if (hooks.initializeGameRendering)
        hooks.initializeGameRendering();
    if (Graphics::GetInstance())
        ParticleRenderer::LoadTextures();
    // The sun's depth maps exist for the whole run once the renderer's shadows are on.
    if (Graphics::GetInstance() && g_GraphicsInfo.csmEnabled)
        CreateShadowMaps();
    ResetFrameTimer();
    StartClock();
    game.BuildScriptActionPrototypes();
    BuildDefinitionPrototypes();
    InstallObjectSoundQueries();
    // The settings were loaded by the start-up before the device: loading them again here would drop
    // what the player changed since.
    game.ShowFirstScreen();
    // Timed again because showing the first screen may take long; otherwise that time would enter
    // the first average.
    StartClock();
    ResetFrameTimer();
    StrMgr::FindOrLoadTable("strings");
}

// Restarts only the averaging. LastClockReading and FrameDeltaRaw stay as they are, unlike in
// RestartFrameTimer.
void ResetFrameTimer()
{
    GetElapsedSecondsAndMicros(&LastCoarseTime);
    FrameAverageCounter = 0;
    FrameTime = FIXED_UPDATE_FUNCTION_DT;
}

void RestartFrameTimer()
{
    FrameAverageCounter = 0;
    FrameDeltaRaw = kRestartFrameTime;
    // Reading both clocks here makes the next raw delta and the next average start from now,
    // leaving out the time before.
    LastClockReading = GetTimeSeconds();
    GetElapsedSecondsAndMicros(&LastCoarseTime);
    FrameTime = FrameDeltaRaw;
}

void OnAppDeactivated()
{
    GameServiceHooks& hooks = GetGameServiceHooks();
    LastClockReading = GetTimeSeconds();
    FrameDeltaRaw = 0.0f;
    // Cleared before the hooks and the screen are called, so they already see the app as inactive.
    AppActive = false;
    if (hooks.setNetworkGameBackground)
        hooks.setNetworkGameBackground(true);
    if (IGameScreen* screen = GetCurrentScreen())
        screen->OnAppDeactivated();
    if (hooks.muteAllSound)
        hooks.muteAllSound();
    TextureLoaderBackground = true;
}

void OnAppActivated()
{
    GameServiceHooks& hooks = GetGameServiceHooks();
    GameLayer& game = GetGameLayer();
    LastClockReading = GetTimeSeconds();
    FrameDeltaRaw = 0.0f;
    IGameScreen* screen = GetCurrentScreen();
    if (screen)
        screen->OnAppActivated();
    if (hooks.setNetworkGameBackground)
        hooks.setNetworkGameBackground(false);
    GameMode* mode = GetCurrentGameMode();
    IGameScreen* gameScreen = game.GetGameScreen();
    // Only a match on the current screen is paused; a menu lying over it or a finished match is
    // left alone.
    if (screen && screen == gameScreen && mode && mode->GetMatchState() != MATCH_STATE_OVER)
    {
        // Coming back to a running match: hold it until the player continues.
        if (!game.IsGameScreenPaused())
            mode->Pause();
        // A finger down when the app went away may never report its release.
        if (GameHUD* hud = mode->GetHud())
            hud->ResetTouches();
    }
    AppActive = true;
    FrameTime = kRestartFrameTime;
    if (hooks.restoreSoundVolumes)
        hooks.restoreSoundVolumes();
    if (hooks.reloadParticleTextures)
        hooks.reloadParticleTextures();
    // Comes after the sound and texture hooks, so the time they take is not counted as frame time.
    RestartFrameTimer();
    TextureLoaderBackground = false;
}

void CountdownTimer::Update()
{
    m_justExpired = false;
    // Remembering the state before the subtraction makes the expiry last one update. With 0.05
    // left and steps of 0.03, the first call leaves 0.02, the second -0.01 and sets the flag, the
    // third clears it. A timer that starts at 0 never reports expiry.
    bool wasRunning = m_remaining > 0.0f;
    m_remaining -= FrameTime;
    if (wasRunning && m_remaining <= 0.0f)
        m_justExpired = true;
}

int SecondsSince2014()
{
    std::tm start = {};
    start.tm_year = 2014 - 1900;
    start.tm_mon = 0;
    start.tm_mday = 1;
    start.tm_isdst = -1; // let the library decide whether daylight saving applies
    // mktime reads the date as local time, so the result depends on the time zone: two hours
    // further east, midnight came 7200 seconds earlier and the count is that much larger. A failed
    // conversion gives 0.
    std::time_t base = std::mktime(&start);
    std::time_t now = std::time(nullptr);
    if (base == static_cast<std::time_t>(-1))
        return 0;
    return static_cast<int>(std::difftime(now, base));
}
