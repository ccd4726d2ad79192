/*
 * Checks the main loop's frame step against a test clock that moves only when a test advances it,
 * so frame lengths are exact. GameFrameStep averages the measured time into FrameTime, splits it
 * into fixed steps through the fixedUpdateTime accumulator and calls the current screen, here a
 * recorder that notes what it saw. Clock, frame time, speed factor, current mode and screens are
 * globals, so the fixture resets them around a test. Most tests first prime the average and then
 * count steps in the frames that follow. Further tests cover speed easing, screen routing, losing
 * and regaining activation, the countdown timer and the seconds counted from 2014.
 */
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameGeneric/GameServices.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/Menus/IGameScreen.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/utils/Clock.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// Records the fixed-step calls of each frame and the time step each one saw.
class StepRecorder : public IGameScreen
{
public:
    std::vector<float> wholeSteps;     // FrameTime seen by each FixedUpdate(false)
    std::vector<float> remainderSteps; // FrameTime seen by each FixedUpdate(true)
    int frameUpdates = 0;
    int activated = 0;
    int deactivated = 0;
    bool updatesBelow = false;

    // The step length arrives through the global FrameTime, not as an argument, and is restored
    // after the updates, so it has to be read during the call.
    void FixedUpdate(bool remainderStep) override
    {
        (remainderStep ? remainderSteps : wholeSteps).push_back(FrameTime);
    }
    void FrameUpdate() override { ++frameUpdates; }
    bool UpdatesScreenBelow() override { return updatesBelow; }
    void OnAppActivated() override { ++activated; }
    void OnAppDeactivated() override { ++deactivated; }
    // Empties the step records and the frame count only; the activation counts and updatesBelow
    // keep their values.
    void Clear()
    {
        wholeSteps.clear();
        remainderSteps.clear();
        frameUpdates = 0;
    }
};

// Some tests call SetUp and TearDown themselves to start afresh, on top of the framework's own
// calls, so both have to bear being repeated.
class FrameStep : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetClocks();
        SetTestClockNanos(1000000000LL);
        StartClock();
        ResetFrameTimeState();
        ResetScreenRegistry();
        ResetGameServiceHooks();
        SetCurrentGameMode(nullptr);
        SwitchScreen(&screen);
        ResetFrameTimer();
        // The first frame's delta then covers only the time the test advances, not the clock's
        // starting value.
        LastClockReading = GetTimeSeconds();
        screen.Clear();
    }
    void TearDown() override
    {
        SetCurrentGameMode(nullptr);
        ResetScreenRegistry();
        ResetClocks();
    }

    // Runs 11 frames of the given length so that the averaged frame time becomes that length, then
    // empties the accumulator and the records: the next ten frames keep that frame time.
    void PrimeFrameTime(double seconds)
    {
        for (int i = 0; i < FRAME_TIME_AVERAGE_FRAMES; ++i)
        {
            AdvanceTestClock(seconds);
            GameFrameStep();
        }
        // Time left over from priming would shift the step counts: 0.0167 s carried into a 0.03 s
        // frame would already make a whole step.
        fixedUpdateTime = 0.0f;
        screen.Clear();
    }

    void Frame(double seconds)
    {
        AdvanceTestClock(seconds);
        GameFrameStep();
    }

    StepRecorder screen;
};
}

// The average is taken once per eleven frames: ten frames of 0.1 s leave FrameTime at its reset
// value, and the eleventh gives 1.1 s / 11 = 0.1 s. FrameDeltaRaw follows the clock on every
// frame.
TEST_F(FrameStep, FrameTimeIsTheElevenFrameAverageAndHoldsBetweenMeasurements)
{
    for (int i = 0; i < 10; ++i)
    {
        Frame(0.1);
        EXPECT_FLOAT_EQ(FrameTime, FIXED_UPDATE_FUNCTION_DT) << "frame " << i;
        EXPECT_NEAR(FrameDeltaRaw, 0.1f, 1e-5f);
    }
    Frame(0.1);
    EXPECT_NEAR(FrameTime, 0.1f, 1e-6f);
    EXPECT_NEAR(FramesPerSecond, 10.0f, 1e-3f);
}

TEST_F(FrameStep, StallInsideOneWindowIsCappedAtOneFifthSecond)
{
    for (int i = 0; i < 10; ++i)
        Frame(0.02);
    Frame(3.0); // average (3.2 s / 11 = 0.29 s) is over the bound
    EXPECT_FLOAT_EQ(FrameTime, static_cast<float>(MAX_AVERAGED_FRAME_TIME));
}

TEST_F(FrameStep, AccumulatorRunsAtMostTwoStepsAndKeepsOnlyTheFraction)
{
    struct Case
    {
        double frame;
        std::vector<size_t> stepsPerFrame;
        float remainderAfterLast;
    };
    // With a step of about 0.0417 s, a 0.1 s frame holds two steps and leaves 0.0167 s. A 0.2 s
    // frame holds four, of which two run and two are discarded, leaving 0.0333 s. A 0.03 s frame
    // is too short for a step, but the second brings the sum to 0.06 s: one step, 0.0183 s left.
    const Case cases[] = {
        {0.1, {2}, 0.1f - 2 * FIXED_UPDATE_FUNCTION_DT},
        {0.2, {2}, 0.2f - 4 * FIXED_UPDATE_FUNCTION_DT}, // two steps' time dropped
        {0.03, {0, 1}, 0.06f - FIXED_UPDATE_FUNCTION_DT},
    };
    for (const Case& c : cases)
    {
        SetUp();
        PrimeFrameTime(c.frame);
        for (size_t f = 0; f < c.stepsPerFrame.size(); ++f)
        {
            size_t before = screen.wholeSteps.size();
            Frame(c.frame);
            EXPECT_EQ(screen.wholeSteps.size() - before, c.stepsPerFrame[f]) << "frame " << c.frame;
        }
        for (float dt : screen.wholeSteps)
            EXPECT_FLOAT_EQ(dt, FIXED_UPDATE_FUNCTION_DT);
        // The remainder call comes once per frame, even in the 0.03 s frame that runs no whole
        // step, and sees the accumulator's leftover as its FrameTime.
        ASSERT_EQ(screen.remainderSteps.size(), c.stepsPerFrame.size());
        EXPECT_NEAR(screen.remainderSteps.back(), c.remainderAfterLast, 1e-5f) << "frame " << c.frame;
        EXPECT_NEAR(fixedUpdateTime, c.remainderAfterLast, 1e-5f);
        // The frame time is restored after the updates.
        EXPECT_NEAR(FrameTime, static_cast<float>(c.frame), 1e-6f);
        EXPECT_EQ(screen.frameUpdates, static_cast<int>(c.stepsPerFrame.size()));
        TearDown();
    }
}

TEST_F(FrameStep, DebuggerTimeScaleZeroStopsFixedStepsButNotTheInterpolation)
{
    GameMode* mode = new GameMode();
    mode->SetDebugger(new GameModeDebugger());
    mode->GetDebugger()->timeScale = 0.0f;
    SetCurrentGameMode(mode);
    PrimeFrameTime(0.1);
    // These five frames and the one at half scale stay within the ten that keep the primed 0.1 s.
    for (int i = 0; i < 5; ++i)
        Frame(0.1);
    EXPECT_TRUE(screen.wholeSteps.empty());
    EXPECT_EQ(screen.remainderSteps.size(), 5u);

    mode->GetDebugger()->timeScale = 0.5f; // 0.05 s a frame: one step, then 0.0083 s left
    Frame(0.1);
    EXPECT_EQ(screen.wholeSteps.size(), 1u);
    EXPECT_NEAR(fixedUpdateTime, 0.05f - FIXED_UPDATE_FUNCTION_DT, 1e-5f);
}

// A mode that holds its world still inside each step (the tutorial's hold) keeps the frame step's clock: the
// fixed steps run as at full speed, whatever the time scale.
TEST_F(FrameStep, ADebuggerScaleThatLeavesTheFrameStepAloneKeepsTheFixedSteps)
{
    GameMode* mode = new GameMode();
    mode->SetDebugger(new GameModeDebugger());
    mode->GetDebugger()->timeScale = 0.0001f;
    SetCurrentGameMode(mode);
    PrimeFrameTime(0.1);
    Frame(0.1);
    EXPECT_TRUE(screen.wholeSteps.empty()) << "scaled into the frame step, 0.0001 leaves no step";
    screen.Clear();
    fixedUpdateTime = 0.0f;
    // With the flag off the accumulator takes the unscaled 0.1 s, hence two whole steps although
    // timeScale is still 0.0001.
    mode->GetDebugger()->scalesFrameStep = false;
    Frame(0.1);
    EXPECT_EQ(screen.wholeSteps.size(), 2u);
    for (float step : screen.wholeSteps)
        EXPECT_FLOAT_EQ(step, FIXED_UPDATE_FUNCTION_DT);
}

TEST_F(FrameStep, SpeedFactorEasesTowardsItsTargetAndSnaps)
{
    TargetSpeedFactor = 0.5f;
    // Each update removes a third of the remaining gap: 0.5 shrinks to 0.3333, 0.2222 and 0.1481.
    const float expected[] = {0.833333f, 0.722222f, 0.648148f};
    for (float e : expected)
    {
        UpdateFrameTime();
        EXPECT_NEAR(SpeedFactor, e, 1e-5f);
    }
    float last = SpeedFactor;
    // Counts the three updates already made above. After six the gap is about 0.044; easing alone
    // would leave 0.029 after the seventh, so reaching exactly 0.5 there shows the snap.
    int calls = 3;
    while (SpeedFactor != TargetSpeedFactor && calls < 50)
    {
        UpdateFrameTime();
        EXPECT_LT(SpeedFactor, last);
        last = SpeedFactor;
        ++calls;
    }
    EXPECT_EQ(SpeedFactor, 0.5f);
    EXPECT_EQ(calls, 7);

    // The averaged frame time is scaled by the factor at the next measurement.
    SetUp();
    // Factor and target are set equal so that no easing alters the scale during the window: 0.1 s
    // * 0.5 = 0.05 s.
    SpeedFactor = TargetSpeedFactor = 0.5f;
    for (int i = 0; i < FRAME_TIME_AVERAGE_FRAMES; ++i)
        Frame(0.1);
    EXPECT_NEAR(FrameTime, 0.05f, 1e-6f);
}

TEST_F(FrameStep, FixedStepsSkipTheScreenDuringACrossFadeAndFollowTheOverlay)
{
    StepRecorder other;
    SwitchScreenFade(&other, 0.4f);
    screen.Clear();
    other.Clear();
    FixedUpdateScreens(false);
    EXPECT_TRUE(other.wholeSteps.empty());

    // Ends the cross-fade, so that only the overlay can keep steps from the screen below.
    SwitchScreen(&screen);
    StepRecorder overlay;
    SetOverlayScreen(&overlay);
    screen.Clear();
    FixedUpdateScreens(false);
    EXPECT_TRUE(screen.wholeSteps.empty());
    EXPECT_EQ(overlay.wholeSteps.size(), 1u);
    // The overlay decides whether the screen beneath is stepped too; with this set, one call
    // reaches both.
    overlay.updatesBelow = true;
    FixedUpdateScreens(true);
    EXPECT_EQ(screen.remainderSteps.size(), 1u);
    EXPECT_EQ(overlay.remainderSteps.size(), 1u);
}

TEST_F(FrameStep, DeactivationFreezesAndActivationPausesARunningMatch)
{
    struct PausingLayer : GameLayer
    {
        IGameScreen* gameScreen = nullptr;
        IGameScreen* GetGameScreen() override { return gameScreen; }
    } layer;
    layer.gameScreen = &screen;
    // The layer is a local object and TearDown does not put the old one back, so the test has to
    // do it before returning.
    GameLayer* previousLayer = &GetGameLayer();
    SetGameLayer(&layer);
    GameMode* mode = new GameMode();
    mode->SetMatchState(MATCH_STATE_RUNNING);
    SetCurrentGameMode(mode);

    OnAppDeactivated();
    EXPECT_FALSE(AppActive);
    EXPECT_TRUE(TextureLoaderBackground);
    EXPECT_EQ(FrameDeltaRaw, 0.0f);
    EXPECT_EQ(screen.deactivated, 1);

    // The five seconds away must not count as a frame: activation sets both frame times to 1/30 s
    // and moves LastClockReading up to the present.
    AdvanceTestClock(5.0);
    OnAppActivated();
    EXPECT_TRUE(AppActive);
    EXPECT_FALSE(TextureLoaderBackground);
    EXPECT_EQ(screen.activated, 1);
    EXPECT_TRUE(mode->IsPaused());
    EXPECT_FLOAT_EQ(FrameTime, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(FrameDeltaRaw, 1.0f / 30.0f);
    EXPECT_FLOAT_EQ(LastClockReading, GetTimeSeconds());
    SetGameLayer(previousLayer);
}

TEST(CountdownTimer, FlagsOnlyTheUpdateThatCrossesZero)
{
    ResetFrameTimeState();
    FrameTime = 0.04f;
    CountdownTimer timer;
    timer.Set(0.1f);
    // From 0.1 s in steps of 0.04 s: 0.06, 0.02, then past zero, where the flag shows for one
    // update and the remaining time is held at 0 rather than -0.02.
    const bool expectedFlags[] = {false, false, true, false};
    for (bool flag : expectedFlags)
    {
        timer.Update();
        EXPECT_EQ(timer.JustExpired(), flag);
    }
    EXPECT_TRUE(timer.IsDone());
    EXPECT_EQ(timer.GetRemaining(), 0.0f);
    timer.Set(1.0f);
    EXPECT_FALSE(timer.IsDone());
    EXPECT_FALSE(timer.JustExpired());
    // There is no fixture here to restore the changed FrameTime.
    ResetFrameTimeState();
}

TEST(SecondsSince2014, CountsFromNewYear2014LocalTime)
{
    // 2014-01-01 00:00:00 UTC is 1388534400; local time differs by at most 14 hours plus daylight saving.
    long long utcBased = static_cast<long long>(time(nullptr)) - 1388534400LL;
    // The tolerance of 54000 s either way lets the test pass whatever the machine's time zone.
    EXPECT_NEAR(static_cast<double>(SecondsSince2014()), static_cast<double>(utcBased), 15.0 * 3600.0);
}
