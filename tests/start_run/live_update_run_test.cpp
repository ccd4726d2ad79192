// The real game under Xvfb started against our game server serving the generated live data
// (build/gameserver/live, revision 2 of two small files): the start shows the live-update screen, whose bar
// ends full, then the menus; the user folder then holds both files and data/gu/rev.bin, and a second start goes
// straight to the menus. The live-update screen is saved as build/test_screens/live_update_run.png.
#include "Game/Screens/LiveUpdateScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "SDK/GameUpdate/GameUpdate.h"
#include "SDK/GameUpdate/HttpRequest.h"
#include "SDK/GameUpdate/ServerConfig.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"
#include "support/GameServerProcess.h"
#include "support/TempDir.h"

#include "stb_image_write.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr const char* kLiveRunUser = "424404";
constexpr int kLiveRunWidth = 640, kLiveRunHeight = 360;
constexpr int kLiveRunMaxPasses = 3000;

struct LiveRunSeen
{
    int passes = 0;
    int updatePasses = 0;
    int menuPasses = 0;
    bool menusAfterUpdate = false;
    std::vector<float> bar; // the screen's whole fraction, each pass on it
    std::vector<uint8_t> rgba;
    float capturedBar = -1.0f;
    float lastShown = 0.0f;
};
LiveRunSeen g_live;

void LiveRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++g_live.passes;
    IGameScreen* screen = GetCurrentScreen();
    if (screen == LiveUpdateScreen::GetInstance())
    {
        ++g_live.updatePasses;
        g_live.bar.push_back(LiveUpdateScreen::GetInstance()->shownTotal);
    }
    if (screen == MenuScreen::GetInstance())
    {
        ++g_live.menuPasses;
        g_live.menusAfterUpdate = g_live.menusAfterUpdate || g_live.updatePasses > 0;
    }
    if (g_live.menuPasses >= 5 || g_live.passes >= kLiveRunMaxPasses)
        RequestQuit(params);
}

// The live-update screen's frame with the fullest bar below full (the bar half-way, as the player sees it).
void LiveRunCapture()
{
    LiveUpdateScreen* screen = LiveUpdateScreen::GetInstance();
    if (GetCurrentScreen() != screen || screen->shownTotal >= 1.0f || screen->shownTotal < g_live.capturedBar)
        return;
    g_live.capturedBar = screen->shownTotal;
    GameRunReadFrame(g_live.rgba, kLiveRunWidth, kLiveRunHeight);
}

LiveRunSeen RunOnce()
{
    g_live = LiveRunSeen();
    // Each start is a start of its own: the updater reads the installed record again, the configuration the
    // server's address again.
    DestroyGameUpdate();
    ResetServerConfigForTests();
    RunGameForTest(kLiveRunUser, kLiveRunWidth, kLiveRunHeight, &LiveRunProbe, &LiveRunCapture, true);
    QuitGameOverlay::ResetInstance();
    DestroyGameUpdate();
    g_live.lastShown = LiveUpdateScreen::GetInstance()->shownTotal;
    return g_live;
}
}

TEST(LiveUpdateRun, TheStartDownloadsTheServersRevisionThenTheNextStartGoesStraightToTheMenus)
{
    std::string reason;
    if (!GameRunPossible(&reason))
        GTEST_SKIP() << reason;
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    const std::string live = std::string(build) + "/gameserver/live";
    ASSERT_TRUE(std::filesystem::exists(live + "/live.txt"));
    TempDir scratch;
    GameServerProcess server;
    ASSERT_TRUE(server.Start(build, scratch.Folder() + "game.db", scratch.Folder() + "server.log", 0,
                             {"--test", "--live-dir", live}));
    // Each file is held back a while, so that the screen shows the download going on over many frames.
    {
        const std::string url = "http://" + server.Address() + "/korvane/admin?delay=600";
        HttpRequest request;
        request.SetUrl(url.c_str());
        request.Perform();
        ASSERT_EQ(request.GetHttpStatus(), 200);
    }
    const std::filesystem::path user = std::filesystem::path(build) / "save" / kLiveRunUser;
    std::error_code ec;
    std::filesystem::remove_all(user, ec);
    setenv("KORVANE_GAME_SERVER", server.Address().c_str(), 1);

    const LiveRunSeen first = RunOnce();
    EXPECT_GT(first.updatePasses, 0) << "the live-update screen was shown";
    EXPECT_TRUE(first.menusAfterUpdate) << "then the menus";
    ASSERT_FALSE(first.bar.empty());
    for (size_t i = 1; i < first.bar.size(); ++i)
        EXPECT_GE(first.bar[i], first.bar[i - 1]) << "the bar only grows";
    EXPECT_GT(first.bar.back(), 0.3f) << "the first file's share is shown while the second comes";
    EXPECT_LT(first.bar.front(), 0.3f);
    // The screen leaves the pass its bar is full: the last value it took is 1.
    EXPECT_FLOAT_EQ(first.lastShown, 1.0f) << "and ends full";
    EXPECT_TRUE(std::filesystem::exists(user / "data/gu/live_note.txt"));
    EXPECT_TRUE(std::filesystem::exists(user / "data/gu/live_motd.txt"));
    EXPECT_TRUE(std::filesystem::exists(user / "data/gu/rev.bin"));
    EXPECT_FALSE(std::filesystem::exists(user / "data/updatetmp"));
    if (!first.rgba.empty())
    {
        std::filesystem::create_directories(std::filesystem::path(build) / "test_screens");
        stbi_flip_vertically_on_write(1);
        stbi_write_png((std::string(build) + "/test_screens/live_update_run.png").c_str(), kLiveRunWidth,
                       kLiveRunHeight, 4, first.rgba.data(), kLiveRunWidth * 4);
        stbi_flip_vertically_on_write(0);
    }

    const LiveRunSeen second = RunOnce();
    EXPECT_EQ(second.updatePasses, 0) << "nothing more to download";
    EXPECT_GT(second.menuPasses, 0);

    unsetenv("KORVANE_GAME_SERVER");
    SetGameServerAddressOverride(nullptr);
    ResetServerConfigForTests();
    std::filesystem::remove_all(user, ec);
    server.Stop();
}
