// Two game processes play one match on 127.0.0.1 under the test display. The host starts the sample skirmish as
// a hosted free-for-all with one computer tank (KORVANE_NET_HOST, KORVANE_NET_AI, a free port it logs); the guest is a second game that joins it once
// its menus are up (KORVANE_NET_JOIN), loads the host's map by its place in the missions list and plays as its
// guest. The tester drives and fires the guest's tank through the real keyboard (xdotool, the guest's window
// found by its pid); both games trace their tanks' positions once a second (KORVANE_NET_TRACE):
// - the host makes the guest ready, sees the guest's tank move and its shots;
// - the guest has the host's tank where the host has it, and the computer tank; the damage the host's match
//   scores reaches the guest;
// - a guest killed by its pid (a scripted one in a child process) is dropped within 35 s, the computer takes its
//   tank, and the next guest gets its cid;
// - with the host killed by its pid, the guest's match ends on its lost connection within 15 s.
// Bounded: every wait has its limit; both games are ended by their pids. Runs alone on the display.
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Network/GameNetMessages.h"
#include "SDK/utils/FileSystem.h"
#include "support/GameProcess.h"
#include "support/ProcessWindow.h"
#include "support/ScopedDataFolders.h"
#include "support/ScriptedGuest.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "stb_image_write.h"

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
using Clock = std::chrono::steady_clock;

struct Position
{
    int id = -1;
    double x = 0.0, y = 0.0, z = 0.0;
    double yaw = 0.0; // degrees, atan2 of the facing's x over its z
};

// Every traced position of the tank of cid in a log, in order ("<side>: cid[C] tank[ID] at X Y Z yaw D").
std::vector<Position> TracedPositions(const std::string& log, const char* side, int cid)
{
    std::vector<Position> out;
    const std::string prefix = std::string(side) + ": cid[" + std::to_string(cid) + "] tank[";
    for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1))
    {
        Position p;
        if (std::sscanf(log.c_str() + at + prefix.size(), "%d] at %lf %lf %lf yaw %lf", &p.id, &p.x, &p.y, &p.z,
                        &p.yaw) == 5)
            out.push_back(p);
    }
    return out;
}

double Distance(const Position& a, const Position& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.z - b.z) * (a.z - b.z));
}

size_t Count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

bool Until(const std::function<bool()>& done, double seconds)
{
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

void ReadSampleBuild(const std::string& build, StackCfg& stack)
{
    std::ifstream sample(build + "/data/configs/samples/sample_light.stack");
    std::string text;
    std::getline(sample, text);
    stack.FromText(text.c_str());
}

// A scripted guest in a child process: joins, reports ready and waits to be killed. Its exit code says how far
// it got when it ends on its own (it should not).
pid_t ForkScriptedGuest(int port, const std::string& build)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    StackCfg stack;
    ReadSampleBuild(build, stack);
    ScriptedGuest guest;
    if (!guest.ConnectUntilInvited("127.0.0.1", port, 30.0, [] { return true; }))
        _exit(2);
    guest.SendJoin(stack, u"Doomed", 0x0000000900000002ull);
    if (!guest.WaitFor(NET_MSG_READY_REQUEST, 20.0))
        _exit(3);
    guest.SendReady();
    for (int i = 0; i < 1200; ++i) // two minutes at most
    {
        guest.Drain();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    _exit(4);
}
} // namespace

TEST(NetMatchRun, TwoGamesPlayOneMatchAndSurviveAKilledGuestAndHost)
{
    const char* buildDir = std::getenv("KORVANE_BUILD_DIR");
    if (!buildDir || !std::getenv("DISPLAY") || std::system("command -v xdotool >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs the build folder, a display and xdotool";
    const std::string build = buildDir;
    TempDir scratch;

    // The host.
    GameProcess host;
    GameProcess::Options hostOptions;
    hostOptions.buildDir = build;
    hostOptions.userId = "8911";
    hostOptions.logPath = (scratch.Path() / "host.log").string();
    hostOptions.settings = {"KORVANE_HEADLESS=1", "KORVANE_START_MAP=sample_skirmish", "KORVANE_START_MODE=3",
                            "KORVANE_NET_HOST=1", "KORVANE_NET_AI=1", "KORVANE_MATCH_PORT=0",
                            "KORVANE_NET_TRACE=1",
                            "LIBGL_ALWAYS_SOFTWARE=1"};
    ASSERT_TRUE(host.Start(hostOptions));
    ASSERT_TRUE(host.WaitForLog("listening on port ", 60.0)) << host.Log();
    const long port = host.LogNumberAfter("listening on port ");
    ASSERT_GT(port, 0) << host.Log();

    // The guest: a second game that joins once its menus are up.
    GameProcess guest;
    GameProcess::Options guestOptions = hostOptions;
    guestOptions.userId = "8912";
    guestOptions.logPath = (scratch.Path() / "guest.log").string();
    guestOptions.width = 640; // the menus' layout wants room
    guestOptions.height = 360;
    guestOptions.settings = {"KORVANE_HEADLESS=1", "KORVANE_NET_JOIN=127.0.0.1",
                             "KORVANE_MATCH_PORT=" + std::to_string(port), "KORVANE_NET_TRACE=1",
                             "LIBGL_ALWAYS_SOFTWARE=1"};
    ASSERT_TRUE(guest.Start(guestOptions));

    // Both load (the host refuses the guest until its match runs); the host makes the guest ready.
    ASSERT_TRUE(host.WaitForLog("Server: ParseClientReady: cid[1]", 240.0))
        << "host:\n" << host.Log() << "\nguest:\n" << guest.Log();
    EXPECT_NE(guest.Log().find("Joined as cid 1: match kind 3"), std::string::npos) << guest.Log();
    // The guest's own tank and the host's, traced by the guest.
    ASSERT_TRUE(guest.WaitForLog(" own", 30.0)) << guest.Log();

    // The countdown (10 s) runs before tanks may move: the forward key is held until the host has seen the
    // guest's tank go 3 m, at most 40 s.
    const auto hostSees = [&] { return TracedPositions(host.Log(), "Server", 1); };
    ASSERT_TRUE(Until([&] { return !hostSees().empty(); }, 20.0)) << host.Log();
    const Position start = hostSees().back();
    XdoToProcess(guest.Pid(), "keydown w");
    const bool moved = Until(
        [&] {
            const std::vector<Position> seen = hostSees();
            return !seen.empty() && Distance(seen.back(), start) > 3.0;
        },
        40.0);
    XdoToProcess(guest.Pid(), "keyup w");
    EXPECT_TRUE(moved) << "the guest's tank did not move on the host\nhost:\n" << host.Log();
    // What each game shows after the drive (build/test_screens): the guest's view behind its own tank with the
    // host's, the host's view with the guest's tank where it drove.
    const std::filesystem::path screens = std::filesystem::path(build) / "test_screens";
    EXPECT_GE(SaveWindow(guest.Pid(), screens / "net_match_guest.png"), 16) << "the guest's window draws the match";
    EXPECT_GE(SaveWindow(host.Pid(), screens / "net_match_host.png"), 16) << "the host's window draws the match";

    // The fire key, tapped: the host fires the guest's shots.
    const bool fired = Until(
        [&] {
            XdoToProcess(guest.Pid(), "keydown space sleep 0.3 keyup space");
            return host.Log().find("Server: cid[1] fired weapon") != std::string::npos;
        },
        30.0);
    EXPECT_TRUE(fired) << host.Log();

    // The host's computer tank is on the guest too, and the hits the host's match scores (the computer's
    // fighting) reach the guest as damage it applies and logs ("damage[").
    EXPECT_NE(guest.Log().find("Client: cid[255] tank["), std::string::npos) << guest.Log();
    EXPECT_TRUE(guest.WaitForLog("damage[", 60.0)) << "host:\n" << host.Log() << "\nguest:\n" << guest.Log();

    // The host's own tank (cid 0) is on the guest where the host has it (it stands: nobody drives it).
    {
        const std::vector<Position> onHost = TracedPositions(host.Log(), "Server", 0);
        const std::vector<Position> onGuest = TracedPositions(guest.Log(), "Client", 0);
        ASSERT_FALSE(onHost.empty()) << host.Log();
        ASSERT_FALSE(onGuest.empty()) << guest.Log();
        EXPECT_EQ(onGuest.back().id, onHost.back().id);
        EXPECT_LT(Distance(onGuest.back(), onHost.back()), 2.0)
            << "host " << onHost.back().x << " " << onHost.back().z << ", guest " << onGuest.back().x << " "
            << onGuest.back().z;
    }

    // A guest killed by its pid: dropped within 35 s, the computer takes its tank, its cid goes to the next.
    {
        // The builds the scripted guests send are read against the generated cards.
        ASSERT_FALSE(UseBuildDataRoot().empty());
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        const pid_t doomed = ForkScriptedGuest(static_cast<int>(port), build);
        ASSERT_GT(doomed, 0);
        const bool ready = host.WaitForLog("Server: ParseClientReady: cid[2]", 40.0);
        kill(doomed, SIGKILL);
        int status = 0;
        waitpid(doomed, &status, 0);
        ASSERT_TRUE(ready) << host.Log();
        const auto killedAt = Clock::now();
        ASSERT_TRUE(host.WaitForLog("Server: cid[2] left", 40.0)) << host.Log();
        const double dropSeconds = std::chrono::duration<double>(Clock::now() - killedAt).count();
        EXPECT_LT(dropSeconds, 35.0);
        EXPECT_NE(host.Log().find("Server: cid[2] left: the computer takes its tank"), std::string::npos)
            << host.Log();

        StackCfg stack;
        ReadSampleBuild(build, stack);
        ScriptedGuest next;
        ASSERT_TRUE(next.ConnectUntilInvited("127.0.0.1", static_cast<int>(port), 20.0, [&] { return host.Running(); }));
        ASSERT_TRUE(next.SendJoin(stack, u"Next", 0x0000000900000003ull));
        ASSERT_TRUE(next.WaitFor(NET_MSG_JOIN_ACCEPTED, 20.0)) << host.Log();
        EXPECT_EQ(next.AcceptedCid(), 2);
        next.Stop();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        FileSystem::Reset();
        SetDataRoot("../");
    }

    // The host killed by its pid: the guest's match ends on the lost connection within 15 s.
    EXPECT_TRUE(guest.Running());
    host.Kill();
    const auto hostKilledAt = Clock::now();
    EXPECT_TRUE(guest.WaitForLog("Client: the connection to the host is lost", 20.0)) << guest.Log();
    EXPECT_LT(std::chrono::duration<double>(Clock::now() - hostKilledAt).count(), 15.0);
    EXPECT_TRUE(guest.Running()) << "the guest stays up on its disconnect frame";
    EXPECT_EQ(Count(guest.Log(), "Client: the connection to the host is lost"), 1u);
    guest.Stop();
}
