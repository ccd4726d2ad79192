// Online play from the menus, three kinds of process on 127.0.0.1 under the test display: our room server
// (build/bin/korvane-roomserver, starting each room at its first member), a game hosting a free-for-all on
// sample_skirmish (KORVANE_NET_HOST=1), and guest games pointed at the room server (KORVANE_ROOM_SERVER). The
// first guest is a test client on a fresh user, started without a start frame: from the sign-in choice's Offline
// it reaches the main menu, which takes a test client through the online-play gate to the online play selection
// (frame 24); a click on its left picture quick-joins: the wait popup counts, the room starts, the guest connects
// to the host and plays its match. The second guest, started at the same time, opens on the room lobby (frame
// 26): it lists the rooms, a click opens a room's details, and the details' Join button enters the match.
// Screenshots of each frame and both matches. Bounded: every wait has its limit; every process is ended by its
// pid.
#include "support/GameProcess.h"
#include "support/RoomServerProcess.h"
#include "support/Until.h"
#include "support/ProcessWindow.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int kWidth = 640, kHeight = 360;
} // namespace

TEST(RoomLobbyRun, GuestsReachTheHostsMatchThroughTheRoomServerFromTheOnlineMenus)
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
    hostOptions.userId = "8951";
    hostOptions.logPath = (scratch.Path() / "host.log").string();
    hostOptions.width = kWidth;
    hostOptions.height = kHeight;
    hostOptions.settings = SampleHostSettings();
    ASSERT_TRUE(host.Start(hostOptions));
    const long matchPort = WaitForHostPort(host, 60.0);
    ASSERT_GT(matchPort, 0) << host.Log();

    const int roomPort = FreeLoopbackPort();
    ASSERT_GT(roomPort, 0);
    RoomServerProcess rooms;
    ASSERT_TRUE(rooms.Start(build + "/bin/korvane-roomserver",
                            {"--port", std::to_string(roomPort), "--match-host", "127.0.0.1:" + std::to_string(matchPort),
                             "--rooms", "3", "--start-at", "1"},
                            (scratch.Path() / "rooms.log").string()));
    ASSERT_TRUE(Until([&] { return rooms.Log().find("listening on 127.0.0.1") != std::string::npos; }, 10.0))
        << rooms.Log();

    const std::string roomServer = "KORVANE_ROOM_SERVER=127.0.0.1:" + std::to_string(roomPort);
    // Both guests start together, while the host still loads, so their loads overlap.
    GameProcess quick, listing;
    GameProcess::Options quickOptions = hostOptions;
    quickOptions.userId = "8952";
    quickOptions.logPath = (scratch.Path() / "guest24.log").string();
    // A test client (its size and six numbers on the command line) on a fresh user: no start frame, it goes the
    // player's way, from the sign-in choice's Offline to the main menu, which takes a test client online.
    quickOptions.arguments = {std::to_string(kWidth), std::to_string(kHeight), "50", "1500", "50", "8952", "0", "0"};
    quickOptions.settings = {"KORVANE_HEADLESS=1", roomServer, "LIBGL_ALWAYS_SOFTWARE=1"};
    ASSERT_TRUE(quick.Start(quickOptions));
    GameProcess::Options listingOptions = hostOptions;
    listingOptions.userId = "8953";
    listingOptions.logPath = (scratch.Path() / "guest26.log").string();
    listingOptions.settings = {"KORVANE_HEADLESS=1", "KORVANE_START_FRAME=26", roomServer, "LIBGL_ALWAYS_SOFTWARE=1"};
    ASSERT_TRUE(listing.Start(listingOptions));

    // Quick join from the online play selection: the left picture stands left of the centre line, above the
    // middle; the click lands just inside its lower right corner.
    ASSERT_TRUE(quick.WaitForLog("The menus are up on frame type", 120.0)) << quick.Log();
    std::this_thread::sleep_for(std::chrono::seconds(1)); // the sign-in choice's slide-in
    const int signInColours = SaveWindow(quick.Pid(), screens / "room_lobby_sign_in_choice.png");
    EXPECT_GT(signInColours, 1);
    // Offline stands at the bottom centre; its height depends on the scale, so a few heights are tried.
    bool online = false;
    for (int attempt = 0; attempt < 8 && !online; ++attempt)
    {
        static const int kRise[] = {18, 26, 12, 34};
        ClickInProcessWindow(quick.Pid(), kWidth / 2, kHeight - kRise[attempt % 4]);
        online = quick.WaitForLog("The test client goes into online play", 3.0);
    }
    ASSERT_TRUE(online) << quick.Log();
    // A host still loading refuses guests: the joins wait for its match.
    ASSERT_TRUE(host.WaitForLog("The hosted match takes guests", 180.0)) << host.Log();
    std::this_thread::sleep_for(std::chrono::seconds(2)); // the pictures' slide-in
    // Under the load of three games the guest may draw its next frames seconds later: the picture is read
    // again until it is no longer the sign-in choice's.
    int selectionColours = 0;
    for (int attempt = 0; attempt < 12 && (selectionColours <= 1 || selectionColours == signInColours); ++attempt)
        selectionColours = SaveWindow(quick.Pid(), screens / "room_lobby_selection.png");
    EXPECT_GT(selectionColours, 1);
    EXPECT_NE(selectionColours, signInColours) << "the selection never replaced the sign-in choice";
    bool connecting = false;
    for (int attempt = 0; attempt < 10 && !connecting; ++attempt)
    {
        ClickInProcessWindow(quick.Pid(), kWidth / 2 - 20, kHeight / 2 - 20);
        connecting = quick.WaitForLog("STARTED CONNECTION!", 3.0);
    }
    ASSERT_TRUE(connecting) << quick.Log();
    EXPECT_GT(SaveWindow(quick.Pid(), screens / "room_lobby_quick_join_wait.png"), 1);
    ASSERT_TRUE(quick.WaitForLog("GOT ROOM CONNECTION REQUEST!", 30.0)) << quick.Log() << rooms.Log();

    // The room list: the rooms sorted, a click shows a room's details with its players, joining enters the match.
    ASSERT_TRUE(listing.WaitForLog("Start frame 26 shown", 120.0)) << listing.Log();
    ASSERT_TRUE(listing.WaitForLog("RS_ROOM_LIST", 20.0)) << listing.Log();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    // As with the selection above: under the load of three games the list may come seconds after its reply,
    // and a click before it is drawn finds no entry. The picture is read again until it shows something.
    int listColours = 0;
    for (int attempt = 0; attempt < 20 && listColours <= 1; ++attempt)
        listColours = SaveWindow(listing.Pid(), screens / "room_lobby_list.png");
    EXPECT_GT(listColours, 1);
    // The first entry of the list: 60 units in from the left and from the list's top, 220 x 330 units.
    const int entryX = (60 + 110) * kWidth / 960, entryY = kHeight / 2 + (-230 + 60 + 165) * kHeight / 640;
    bool joining = false;
    for (int attempt = 0; attempt < 6 && !joining; ++attempt)
    {
        ClickInProcessWindow(listing.Pid(), entryX, entryY);
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        if (attempt == 0)
        {
            EXPECT_GT(SaveWindow(listing.Pid(), screens / "room_lobby_details.png"), 1);
        }
        // The Join button: below the details' players panel, at its right end.
        ClickInProcessWindow(listing.Pid(), kWidth / 2 + 98, kHeight / 2 + 108);
        joining = listing.WaitForLog("requested room join", 3.0);
    }
    ASSERT_TRUE(joining) << listing.Log();

    // Both guests play the host's match (kind 3); the host makes each ready.
    for (GameProcess* guest : {&quick, &listing})
    {
        ASSERT_TRUE(guest->WaitForLog("Joined as cid ", 60.0)) << guest->Log() << rooms.Log() << "\nhost:\n" << host.Log();
        EXPECT_TRUE(guest->WaitForLog(": match kind 3 on map", 5.0)) << guest->Log();
    }
    auto readyReports = [&] {
        const std::string log = host.Log();
        int count = 0;
        for (size_t at = log.find("ParseClientReady: cid["); at != std::string::npos;
             at = log.find("ParseClientReady: cid[", at + 1))
            ++count;
        return count;
    };
    ASSERT_TRUE(Until([&] { return readyReports() >= 2; }, 180.0))
        << "host:\n" << host.Log() << "\nguests:\n" << quick.Log() << listing.Log();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    EXPECT_GT(SaveWindow(quick.Pid(), screens / "room_lobby_quick_join_match.png"), 1);
    EXPECT_GT(SaveWindow(listing.Pid(), screens / "room_lobby_list_match.png"), 1);
    EXPECT_GT(SaveWindow(host.Pid(), screens / "room_lobby_host_match.png"), 1);
    const std::string hostLog = host.Log();
    size_t tokens = 0;
    for (size_t at = hostLog.find("joins with start token "); at != std::string::npos;
         at = hostLog.find("joins with start token ", at + 1))
        ++tokens;
    EXPECT_EQ(tokens, 2u) << hostLog;
    EXPECT_TRUE(quick.Running());
    EXPECT_TRUE(listing.Running());
    quick.Stop();
    listing.Stop();
    EXPECT_TRUE(host.Running());
    rooms.Stop();
    host.Stop();
}
