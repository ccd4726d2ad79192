// Two game processes meet through their LAN lobbies on 127.0.0.1 under the test display. The host's menus open
// on the LAN lobby (KORVANE_START_FRAME=25); the tester clicks its Host button (xdotool, the window found by its
// pid), so the lobby hosts its match (kind 6 on the first map of the missions list) on a free port it logs. The
// guest's menus open on the multiplayer entry (KORVANE_START_FRAME=23), which hands over to the LAN lobby; the
// lobby's search pings the host's port, lists the host, joins it and starts the host's match as its guest.
// Both reach the match: the host makes the guest ready. Screenshots of the host's lobby and both matches. A third
// game opens the online room lobby (KORVANE_START_FRAME=26) with its room server on a closed port: after the
// connection's attempts it says the connection failed.
// Bounded: every wait has its limit; both games are ended by their pids.
#include "support/GameProcess.h"
#include "support/ProcessWindow.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

namespace
{
constexpr int kWidth = 640, kHeight = 360;

// The Host button's place at this size: its right edge 20 units from the right, its top 100 units from the
// bottom (units: 960 x 640 design pixels); a few pixels inside it.
int HostButtonX() { return kWidth - 20 * kWidth / 960 - 6; }
int HostButtonY() { return kHeight - 100 * kHeight / 640 + 6; }
} // namespace

TEST(NetLobbyRun, AHostingLobbyIsFoundAndJoinedByAnotherGamesLobby)
{
    const char* buildDir = std::getenv("KORVANE_BUILD_DIR");
    if (!buildDir || !std::getenv("DISPLAY") || std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs the build folder, a display and xdotool";
    const std::string build = buildDir;
    const std::filesystem::path screens = std::filesystem::path(build) / "test_screens";
    TempDir scratch;

    GameProcess host;
    GameProcess::Options hostOptions;
    hostOptions.buildDir = build;
    hostOptions.userId = "8931";
    hostOptions.logPath = (scratch.Path() / "host.log").string();
    hostOptions.width = kWidth;
    hostOptions.height = kHeight;
    hostOptions.settings = {"KORVANE_HEADLESS=1", "KORVANE_START_FRAME=25", "KORVANE_MATCH_PORT=0",
                            "LIBGL_ALWAYS_SOFTWARE=1"};
    ASSERT_TRUE(host.Start(hostOptions));

    // Meanwhile a third game opens the online room lobby: its room server does not answer, and after the seven
    // attempts the lobby hears of the failure (the alert "connection lost", 297).
    GameProcess offline;
    GameProcess::Options offlineOptions = hostOptions;
    offlineOptions.userId = "8933";
    offlineOptions.logPath = (scratch.Path() / "offline.log").string();
    offlineOptions.settings = {"KORVANE_HEADLESS=1", "KORVANE_START_FRAME=26", "KORVANE_ROOM_SERVER=127.0.0.1:9",
                               "LIBGL_ALWAYS_SOFTWARE=1"};
    ASSERT_TRUE(offline.Start(offlineOptions));
    EXPECT_TRUE(offline.WaitForLog("CONNECT FAILED SET 6", 120.0)) << offline.Log();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_GT(SaveWindow(offline.Pid(), screens / "online_lobby_not_connected.png"), 1);
    EXPECT_TRUE(offline.Running());
    offline.Stop();

    ASSERT_TRUE(host.WaitForLog("Start frame 25 shown", 120.0)) << host.Log();
    std::this_thread::sleep_for(std::chrono::seconds(2)); // the frame's slide-in
    EXPECT_GT(SaveWindow(host.Pid(), screens / "lan_lobby_host_lobby.png"), 1);

    // A click may land before the window takes input: it is repeated until the lobby hosts.
    bool hosting = false;
    for (int attempt = 0; attempt < 10 && !hosting; ++attempt)
    {
        ClickInProcessWindow(host.Pid(), HostButtonX(), HostButtonY());
        hosting = host.WaitForLog("listening on port ", 3.0);
    }
    ASSERT_TRUE(hosting) << host.Log();
    const long port = host.LogNumberAfter("listening on port ");
    ASSERT_GT(port, 0) << host.Log();
    // The host takes guests once its match runs; the guest's search (10 s) starts after that.
    ASSERT_TRUE(host.WaitForLog("The hosted match takes guests", 180.0)) << host.Log();

    GameProcess guest;
    GameProcess::Options guestOptions = hostOptions;
    guestOptions.userId = "8932";
    guestOptions.logPath = (scratch.Path() / "guest.log").string();
    guestOptions.settings = {"KORVANE_HEADLESS=1", "KORVANE_START_FRAME=23",
                             "KORVANE_MATCH_PORT=" + std::to_string(port), "LIBGL_ALWAYS_SOFTWARE=1"};
    ASSERT_TRUE(guest.Start(guestOptions));
    ASSERT_TRUE(guest.WaitForLog("Start frame 23 shown", 120.0)) << guest.Log();
    ASSERT_TRUE(guest.WaitForLog("LAN lobby: host 0 answered: joining it", 30.0)) << guest.Log();
    ASSERT_TRUE(guest.WaitForLog("Joined as cid 1: match kind 6 on map 0", 40.0)) << guest.Log();
    ASSERT_TRUE(host.WaitForLog("Server: ParseClientReady: cid[1]", 240.0))
        << "host:\n" << host.Log() << "\nguest:\n" << guest.Log();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_GT(SaveWindow(guest.Pid(), screens / "lan_lobby_guest_match.png"), 1);
    EXPECT_GT(SaveWindow(host.Pid(), screens / "lan_lobby_host_match.png"), 1);
    EXPECT_TRUE(host.Running());
    EXPECT_TRUE(guest.Running());
    guest.Stop();
    host.Stop();
}
