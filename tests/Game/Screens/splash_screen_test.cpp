// The splash screen's hand-over: at once without a data check, after at most 5 s with one, to the live-update
// screen when an update is needed; the waiting notice only past 1 s; taps after the first update change
// nothing.
#include "Game/Screens/LiveUpdateScreen.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Game/Screens/SplashesScreen.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameUpdate/GameUpdate.h"
#include "SDK/Menus/ScreenRegistry.h"

#include <gtest/gtest.h>

namespace
{
// Drives the splash screen singleton through the real screen switch and checks when it gives way
// and to which screen. Each test sets the shared game-update state first, whose two flags stand
// for a check still running and an update needed, and only then switches to the splash, because
// the switch itself already runs one splash update. Further frames are stepped by hand with a
// fixed global FrameTime, so elapsed times are predictable.
class SplashTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetScreenRegistry();
        DestroyGameUpdate();
        splash = SplashesScreen::GetInstance();
        // The instance outlives a single test, so elapsed time, picture index and hand-over count
        // left by an earlier one must be cleared.
        splash->Reset();
        savedFrameTime = FrameTime;
        // A quarter second a frame: 5 s are twenty frames.
        FrameTime = 0.25f;
        MenuLoadingScreen::GetInstance()->Init(nullptr);
    }
    void TearDown() override
    {
        // The current screen is left while the registry still knows it; after the reset there
        // would be no current screen to ask.
        if (GetCurrentScreen())
            GetCurrentScreen()->OnLeave();
        ResetScreenRegistry();
        DestroyGameUpdate();
        splash->Reset();
        // FrameTime is global, so later tests would otherwise run at a quarter second a frame.
        FrameTime = savedFrameTime;
    }
    SplashesScreen* splash = nullptr;
    float savedFrameTime = 0.0f;
};
} // namespace

TEST_F(SplashTest, WithNoCheckRunningTheSwitchEndsOnTheMenuLoadingScreen)
{
    // No FrameUpdate follows: with no check to wait for, the hand-over happens inside this call.
    SwitchScreen(splash);
    EXPECT_EQ(GetCurrentScreen(), MenuLoadingScreen::GetInstance());
    EXPECT_EQ(MenuLoadingScreen::GetInstance()->GetTarget(), MenuScreen::GetInstance());
    EXPECT_FALSE(splash->IsRunning()) << "left, so no longer active";
    EXPECT_EQ(splash->handOvers, 1);
}

TEST_F(SplashTest, ACheckIsWaitedForFiveSecondsAndTheNoticeShowsOnlyPastOneSecond)
{
    GetGameUpdate()->SetCheckState(true, false);
    SwitchScreen(splash);
    ASSERT_EQ(GetCurrentScreen(), splash);
    EXPECT_TRUE(splash->IsRunning());
    // Frame by frame: (elapsed after the frame, notice shown, still current).
    struct Row
    {
        float elapsed;
        bool notice;
        bool current;
    };
    // The first row is 0.50 and not 0.25 because the switch has already counted one frame. The
    // notice needs more than 1 s, so it is still hidden at exactly 1.00.
    const Row rows[] = {{0.50f, false, true}, {0.75f, false, true}, {1.00f, false, true}, {1.25f, true, true}};
    for (const Row& row : rows)
    {
        splash->FrameUpdate();
        EXPECT_FLOAT_EQ(splash->elapsed, row.elapsed);
        EXPECT_EQ(splash->ShowsNotice(), row.notice) << "at " << row.elapsed << " s";
        EXPECT_EQ(GetCurrentScreen() == splash, row.current);
    }
    // Fifteen frames lead from 1.25 to 5.0. Quarters add up exactly in a float, so the bound just
    // under 5 stops the loop on the limit itself: 4.75 goes on, 5.0 ends it.
    while (splash->elapsed < 4.99f)
        splash->FrameUpdate();
    EXPECT_FLOAT_EQ(splash->elapsed, 5.0f);
    EXPECT_EQ(GetCurrentScreen(), splash) << "exactly 5 s still waits";
    splash->FrameUpdate();
    EXPECT_EQ(GetCurrentScreen(), MenuLoadingScreen::GetInstance()) << "the first frame above 5 s hands over";
    EXPECT_EQ(splash->handOvers, 1);
}

TEST_F(SplashTest, TheEndOfTheCheckHandsOverAtTheNextFrame)
{
    GetGameUpdate()->SetCheckState(true, false);
    SwitchScreen(splash);
    splash->FrameUpdate();
    ASSERT_EQ(GetCurrentScreen(), splash);
    // Only 0.5 s have passed here, so the hand-over at 0.75 s comes from the finished check and
    // not from the 5 s limit.
    GetGameUpdate()->SetCheckState(false, false);
    splash->FrameUpdate();
    EXPECT_EQ(GetCurrentScreen(), MenuLoadingScreen::GetInstance());
}

TEST_F(SplashTest, TapsAfterTheFirstUpdateChangeNothing)
{
    GetGameUpdate()->SetCheckState(true, false);
    SwitchScreen(splash);
    // The first update has already run in the switch. Two working taps would act like two Advance
    // calls, ending the sequence and setting elapsed to 100.
    splash->OnTouchDown(0, 10, 10);
    splash->OnBack();
    EXPECT_EQ(splash->imageIndex, 0);
    EXPECT_EQ(GetCurrentScreen(), splash);
    EXPECT_LT(splash->elapsed, 1.0f) << "no jump to the hand-over";
}

TEST_F(SplashTest, TapsBeforeTheFirstUpdateStepThroughThePicturesAndEndTheSequence)
{
    splash->Advance();
    EXPECT_EQ(splash->imageIndex, 1);
    EXPECT_FALSE(splash->sequenceEnded);
    splash->Advance();
    EXPECT_EQ(splash->imageIndex, 2);
    EXPECT_TRUE(splash->sequenceEnded);
    // Ending the sequence puts elapsed far past the 5 s limit, which is why the switch below hands
    // over at once despite the running check.
    EXPECT_FLOAT_EQ(splash->elapsed, 100.0f);
    GetGameUpdate()->SetCheckState(true, false);
    SwitchScreen(splash);
    EXPECT_EQ(GetCurrentScreen(), MenuLoadingScreen::GetInstance()) << "a running check is no longer waited for";
}

TEST_F(SplashTest, ANeededUpdateLeadsToTheLiveUpdateScreen)
{
    GetGameUpdate()->SetCheckState(false, true);
    SwitchScreen(splash);
    // The update screen may already have gone on when its download (nothing to fetch) ended at once.
    EXPECT_TRUE(GetCurrentScreen() == LiveUpdateScreen::GetInstance() ||
                GetPreviousScreen() == LiveUpdateScreen::GetInstance());
    EXPECT_EQ(MenuLoadingScreen::GetInstance()->GetTarget(), MenuScreen::GetInstance())
        << "the loading screen is pointed at the menus for after the update";
    GetGameUpdate()->SetCheckState(false, false);
}
