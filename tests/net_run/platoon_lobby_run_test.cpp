// The platoon lobby between two games on 127.0.0.1 under the test display: our room server (starting the search
// queue at two players), a game hosting a free-for-all on sample_skirmish (KORVANE_NET_HOST=1), and two test
// clients of one brigade opened on the platoon lobby (KORVANE_START_FRAME=27). Both lists show both players; a
// chat line typed on one (xdotool) shows on the other; the first invites the second from the member popup, the
// second accepts (Return on the alert) and is a member (leave and ready shown); ready, then the leader's search:
// both games enter the host's match. Screenshots of each step. Every wait has its limit; every process is ended
// by its pid. The clicks go where the lobby's layout line says its controls are.
#include "support/GameProcess.h"
#include "support/RoomServerProcess.h"
#include "support/Until.h"
#include "support/ProcessWindow.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <netinet/in.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{
constexpr int kWidth = 640, kHeight = 360;

// The last layout line of a game's lobby.
struct Layout
{
    int chatX = 0, chatY = 0, rowsX = 0, rowsTop = 0, rowH = 0, searchX = 0, searchY = 0, readyX = 0, readyY = 0;
    int inviteX = 0, inviteY = 0, inviteShown = 0;
};
bool LastLayout(const std::string& log, Layout& out)
{
    const size_t at = log.rfind("Platoon lobby layout: ");
    if (at == std::string::npos)
        return false;
    return std::sscanf(log.c_str() + at, "Platoon lobby layout: chat %d %d rows %d %d %d search %d %d ready %d %d invite %d %d %d",
                       &out.chatX, &out.chatY, &out.rowsX, &out.rowsTop, &out.rowH, &out.searchX, &out.searchY,
                       &out.readyX, &out.readyY, &out.inviteX, &out.inviteY, &out.inviteShown) == 12;
}

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}
} // namespace

TEST(PlatoonLobbyRun, TwoBrigadeMembersChatFormAPlatoonAndEnterTheMatchTogether)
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
    hostOptions.userId = "8960";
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
                             "--rooms", "1", "--start-at", "2"},
                            (scratch.Path() / "rooms.log").string()));
    ASSERT_TRUE(Until([&] { return rooms.Log().find("listening on 127.0.0.1") != std::string::npos; }, 10.0))
        << rooms.Log();

    const std::string roomServer = "KORVANE_ROOM_SERVER=127.0.0.1:" + std::to_string(roomPort);
    GameProcess lead, member;
    GameProcess::Options leadOptions = hostOptions;
    leadOptions.userId = "8961";
    leadOptions.logPath = (scratch.Path() / "lead.log").string();
    // Test clients of brigade 77 (the fifth number), numbered 8961 and 8962.
    leadOptions.arguments = {std::to_string(kWidth), std::to_string(kHeight), "50", "1500", "50", "8961", "77", "0"};
    leadOptions.settings = {"KORVANE_HEADLESS=1", "KORVANE_START_FRAME=27", roomServer, "LIBGL_ALWAYS_SOFTWARE=1"};
    ASSERT_TRUE(lead.Start(leadOptions));
    GameProcess::Options memberOptions = leadOptions;
    memberOptions.userId = "8962";
    memberOptions.logPath = (scratch.Path() / "member.log").string();
    memberOptions.arguments = {std::to_string(kWidth), std::to_string(kHeight), "50", "1500", "50", "8962", "77", "0"};
    ASSERT_TRUE(member.Start(memberOptions));

    // Both lists show both players.
    for (GameProcess* game : {&lead, &member})
    {
        ASSERT_TRUE(game->WaitForLog("Start frame 27 shown", 120.0)) << game->Log();
        ASSERT_TRUE(game->WaitForLog("NEW SQUAD MEMBER IN", 60.0)) << game->Log() << rooms.Log();
    }
    EXPECT_TRUE(lead.WaitForLog("id = 8962 (new)", 5.0)) << lead.Log();
    EXPECT_TRUE(member.WaitForLog("id = 8961 (new)", 5.0)) << member.Log();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_GT(SaveWindow(lead.Pid(), screens / "platoon_lobby_lead_list.png"), 1);
    EXPECT_GT(SaveWindow(member.Pid(), screens / "platoon_lobby_member_list.png"), 1);

    // A chat line typed on the leader's game shows on the member's.
    Layout layout;
    ASSERT_TRUE(LastLayout(lead.Log(), layout)) << lead.Log();
    bool typed = false;
    for (int attempt = 0; attempt < 4 && !typed; ++attempt)
    {
        ClickInProcessWindow(lead.Pid(), layout.chatX, layout.chatY);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        XdoToProcess(lead.Pid(), "type --delay 60 hello");
        XdoToProcess(lead.Pid(), "key Return");
        typed = Until([&] { return rooms.Log().find("took 179") != std::string::npos; }, 4.0);
    }
    ASSERT_TRUE(typed) << lead.Log() << rooms.Log();
    ASSERT_TRUE(Until([&] { return Occurrences(rooms.Log(), "sent 179") >= 2; }, 5.0)) << rooms.Log();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_GT(SaveWindow(member.Pid(), screens / "platoon_lobby_member_chat.png"), 1);

    // The leader invites the member from his row's popup; the member accepts with Return on the alert.
    bool invited = false;
    for (int attempt = 0; attempt < 4 && !invited; ++attempt)
    {
        ClickInProcessWindow(lead.Pid(), layout.rowsX, layout.rowsTop + layout.rowH + layout.rowH / 2);
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        Layout popup;
        if (!LastLayout(lead.Log(), popup) || !popup.inviteShown)
            continue;
        ClickInProcessWindow(lead.Pid(), popup.inviteX, popup.inviteY);
        invited = member.WaitForLog("GOT PLATOON INVITATION", 4.0);
    }
    ASSERT_TRUE(invited) << lead.Log() << member.Log();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    EXPECT_GT(SaveWindow(member.Pid(), screens / "platoon_lobby_invitation.png"), 1);
    int acceptX = 0, acceptY = 0;
    {
        const std::string log = member.Log();
        const size_t at = log.rfind("The invitation's accept button is at ");
        ASSERT_NE(at, std::string::npos) << log;
        ASSERT_EQ(std::sscanf(log.c_str() + at, "The invitation's accept button is at %d %d", &acceptX, &acceptY), 2);
    }
    bool accepted = false;
    for (int attempt = 0; attempt < 4 && !accepted; ++attempt)
    {
        ClickInProcessWindow(member.Pid(), acceptX, acceptY);
        accepted = member.WaitForLog("Platoon invite accepted", 3.0);
    }
    ASSERT_TRUE(accepted) << member.Log();
    ASSERT_TRUE(member.WaitForLog("PLATOON MEMBER LEFT 8962", 10.0)) << member.Log() << rooms.Log();
    ASSERT_TRUE(lead.WaitForLog("PLATOON MEMBER LEFT 8962", 10.0)) << lead.Log();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    EXPECT_GT(SaveWindow(member.Pid(), screens / "platoon_lobby_member_in_platoon.png"), 1);
    EXPECT_GT(SaveWindow(lead.Pid(), screens / "platoon_lobby_lead_platoon.png"), 1);

    // Ready on the member's game, then the leader's search: both enter the host's match.
    Layout memberLayout;
    ASSERT_TRUE(LastLayout(member.Log(), memberLayout)) << member.Log();
    bool ready = false;
    for (int attempt = 0; attempt < 4 && !ready; ++attempt)
    {
        ClickInProcessWindow(member.Pid(), memberLayout.readyX, memberLayout.readyY);
        ready = Until([&] { return rooms.Log().find("took 186") != std::string::npos; }, 3.0);
    }
    ASSERT_TRUE(ready) << member.Log() << rooms.Log();
    ASSERT_TRUE(host.WaitForLog("The hosted match takes guests", 120.0)) << host.Log();
    ASSERT_TRUE(LastLayout(lead.Log(), layout));
    bool searching = false;
    for (int attempt = 0; attempt < 4 && !searching; ++attempt)
    {
        ClickInProcessWindow(lead.Pid(), layout.searchX, layout.searchY);
        searching = Until([&] { return rooms.Log().find("took 188") != std::string::npos; }, 3.0);
    }
    ASSERT_TRUE(searching) << lead.Log() << rooms.Log();
    for (GameProcess* game : {&lead, &member})
    {
        ASSERT_TRUE(game->WaitForLog("Joined as cid ", 60.0)) << game->Log() << rooms.Log();
        EXPECT_TRUE(game->WaitForLog(": match kind 3 on map", 5.0)) << game->Log();
    }
    ASSERT_TRUE(Until([&] { return Occurrences(host.Log(), "ParseClientReady: cid[") >= 2; }, 120.0))
        << "host:\n" << host.Log() << "\nguests:\n" << lead.Log() << member.Log();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_GT(SaveWindow(lead.Pid(), screens / "platoon_lobby_lead_match.png"), 1);
    EXPECT_GT(SaveWindow(member.Pid(), screens / "platoon_lobby_member_match.png"), 1);
    EXPECT_EQ(Occurrences(host.Log(), "joins with start token "), 2u) << host.Log();
    lead.Stop();
    member.Stop();
    rooms.Stop();
    host.Stop();
}
