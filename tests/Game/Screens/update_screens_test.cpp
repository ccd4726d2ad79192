// The data-update screen's reading of the updater's reports (also while a worker thread reports) and the
// reloading screen's return.
#include "Game/Screens/LiveUpdateScreen.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Game/Screens/ReloadingScreen.h"
#include "SDK/GameUpdate/GameUpdate.h"
#include "SDK/Menus/ScreenRegistry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{
class LiveUpdateReports : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetScreenRegistry();
        screen = LiveUpdateScreen::GetInstance();
        // A fresh start: nothing reported yet.
        screen->OnUpdateProgress(0.0f, 0.0f, 0.0f, 0.0f);
        GetGameUpdate()->SetListener(screen);
        SetCurrentScreen(screen);
    }
    void TearDown() override
    {
        screen->OnLeave();
        ResetScreenRegistry();
        DestroyGameUpdate();
    }
    LiveUpdateScreen* screen = nullptr;
};
} // namespace

TEST_F(LiveUpdateReports, ReportsAreReadAsTheScreenShowsThem)
{
    const struct
    {
        const char* what;
        float file, total, done, size;
        float shownFile, shownTotal;
    } rows[] = {
        {"a whole of 1 before the end reads 0.9", 0.5f, 1.0f, 0.0f, 0.0f, 0.5f, 0.9f},
        {"a whole above 1 too", 0.25f, 1.5f, 0.0f, 0.0f, 0.25f, 0.9f},
        {"fractions that are not finite read 0", NAN, INFINITY, 0.0f, 0.0f, 0.0f, 0.0f},
        {"a negative file fraction shows 0", -0.5f, 0.3f, 0.0f, 0.0f, 0.0f, 0.3f},
    };
    screen->OnUpdateProgress(0.1f, 0.1f, 3407872.0f, 10485760.0f);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        GetGameUpdate()->ReportProgress(row.file, row.total, row.done, row.size);
        screen->FrameUpdate();
        EXPECT_FLOAT_EQ(screen->shownFile, row.shownFile);
        EXPECT_FLOAT_EQ(screen->shownTotal, row.shownTotal);
        // Reports without byte counts keep the ones before.
        EXPECT_EQ(screen->SizeText(), "(3.25/10.00 Mb)");
        EXPECT_EQ(GetCurrentScreen(), screen);
    }
}

TEST_F(LiveUpdateReports, TheFinalReportLeadsToTheMenuLoadingScreenAndLaterReportsAreDropped)
{
    GetGameUpdate()->ReportProgress(1.0f, 1.0f, 0.0f, 0.0f);
    screen->FrameUpdate();
    EXPECT_EQ(GetCurrentScreen(), MenuLoadingScreen::GetInstance());
    EXPECT_EQ(MenuLoadingScreen::GetInstance()->GetTarget(), MenuScreen::GetInstance());
    // Left: the screen no longer hears the updater.
    screen->OnUpdateProgress(0.0f, 0.0f, 0.0f, 0.0f);
    GetGameUpdate()->ReportProgress(0.5f, 0.5f, 0.0f, 0.0f);
    screen->FrameUpdate();
    EXPECT_FLOAT_EQ(screen->shownTotal, 0.0f);
}

// Reports from the updater's own kind of worker, while the main thread takes them every frame: the final one
// ends the screen and nothing races (run under ThreadSanitizer).
TEST_F(LiveUpdateReports, AWorkerThreadsReportsReachTheScreenUnderItsLock)
{
    std::atomic<bool> stop{false};
    std::thread worker([&] {
        for (int i = 0; i < 2000 && !stop.load(); ++i)
            GetGameUpdate()->ReportProgress(float(i % 100) / 100.0f, float(i) / 2000.0f, float(i) * 1000.0f,
                                            2000000.0f);
        GetGameUpdate()->ReportProgress(1.0f, 1.0f, 2000000.0f, 2000000.0f);
    });
    for (int frame = 0; frame < 100000 && GetCurrentScreen() == screen; ++frame)
    {
        screen->FrameUpdate();
        EXPECT_LE(screen->shownTotal, 1.0f);
        EXPECT_LE(screen->shownFile, 1.0f);
        std::this_thread::yield();
    }
    stop = true;
    worker.join();
    EXPECT_EQ(GetCurrentScreen(), MenuLoadingScreen::GetInstance());
    EXPECT_FLOAT_EQ(screen->megabytesTotal, 2000000.0f / 1048576.0f);
}

TEST_F(LiveUpdateReports, WithoutAnUpdateTheScreenGoesOnAtOnceAndTheDownloadWorkerEndsWithTheFinalReport)
{
    ResetScreenRegistry();
    SwitchScreen(screen);
    EXPECT_FALSE(GetGameUpdate()->IsUpdateAvailable());
    EXPECT_EQ(GetCurrentScreen(), MenuLoadingScreen::GetInstance());

    GetGameUpdate()->SetListener(screen);
    SetCurrentScreen(screen);
    GetGameUpdate()->StartDownload();
    GetGameUpdate()->StopDownload();
    screen->FrameUpdate();
    EXPECT_EQ(GetCurrentScreen(), MenuLoadingScreen::GetInstance());
}

TEST(ReloadingScreenReturn, ReturnsToTheScreenItStoodInForAndKeepsItWhenShownAgain)
{
    ResetScreenRegistry();
    IGameScreen first, second;
    ReloadingScreen* reloading = ReloadingScreen::GetInstance();
    reloading->returnScreen = nullptr;
    SwitchScreen(&first);
    // Shown from the first screen: its first update (run by the switch) goes straight back.
    ShowReloadingScreen();
    EXPECT_EQ(reloading->returnScreen, &first);
    EXPECT_EQ(GetCurrentScreen(), &first);

    // Shown again while current: the earlier return screen stays.
    reloading->returnScreen = &second;
    SetCurrentScreen(reloading);
    ShowReloadingScreen();
    EXPECT_EQ(reloading->returnScreen, &second);
    EXPECT_EQ(GetCurrentScreen(), &second);

    // Without a return screen it stays where it is.
    reloading->returnScreen = nullptr;
    SetCurrentScreen(reloading);
    reloading->FrameUpdate();
    EXPECT_EQ(GetCurrentScreen(), reloading);
    ResetScreenRegistry();
}
