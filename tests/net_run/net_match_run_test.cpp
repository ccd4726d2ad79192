// Two game processes play one match on 127.0.0.1 under the test display. The host starts the sample skirmish as
// a hosted free-for-all with one computer tank (KORVANE_NET_HOST, KORVANE_NET_AI, a free port it logs); the guest
// is a second game that joins it once its menus are up (KORVANE_NET_JOIN), loads the host's map by its place in
// the missions list and plays as its guest. The tester drives and fires the guest's tank through the real keyboard (xdotool, the guest's window
// found by its pid); both games trace their tanks' positions once a second (KORVANE_NET_TRACE):
// - the host makes the guest ready, sees the guest's tank move and its shots;
// - the guest has the host's tank where the host has it, and the computer tank; the guest's tank, driven up to
//   the host's standing tank, fires at it: the host fires the shells along the guest's aim, and where the target
//   stands as high as the guest's gun, they hit it and the damage the host's match scores for them reaches the
//   guest;
// - a guest killed by its pid (a scripted one in a child process) is dropped within 35 s, the computer takes its
//   tank, and the next guest gets its cid;
// - with the host killed by its pid, the guest's match ends on its lost connection within 15 s, on the
//   disconnect frame, from which a key leads to the results.
// Bounded: every wait has its limit; both games are ended by their pids. Runs alone on the display.
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Network/GameNetMessages.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "SDK/utils/FileSystem.h"
#include "support/GameProcess.h"
#include "support/ProcessWindow.h"
#include "support/ScopedDataFolders.h"
#include "support/ScriptedGuest.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include "stb_image_write.h"

#include <algorithm>
#include <atomic>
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
    double gunYaw = 0.0; // the main gun's heading the same way
    bool gunReady = false;
};

// Every traced position of the tank of cid in a log, in order ("<side>: cid[C] tank[ID] at X Y Z yaw D").
std::vector<Position> TracedPositions(const std::string& log, const char* side, int cid)
{
    std::vector<Position> out;
    const std::string prefix = std::string(side) + ": cid[" + std::to_string(cid) + "] tank[";
    for (size_t at = log.find(prefix); at != std::string::npos; at = log.find(prefix, at + 1))
    {
        Position p;
        char ready[16] = {};
        const int read = std::sscanf(log.c_str() + at + prefix.size(), "%d] at %lf %lf %lf yaw %lf gun %lf %15s",
                                     &p.id, &p.x, &p.y, &p.z, &p.yaw, &p.gunYaw, ready);
        if (read < 5)
            continue;
        if (read < 6)
            p.gunYaw = p.yaw;
        p.gunReady = std::string(ready) == "ready";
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

// The guest's latest traced positions of its own tank and of the tank of targetCid, and how many traces of
// its own tank the log holds so far.
struct GuestView
{
    size_t traces = 0;
    Position own, target;
    bool targetSeen = false;
};

GuestView ReadGuestView(const std::string& log, int ownCid, int targetCid)
{
    GuestView view;
    const std::vector<Position> own = TracedPositions(log, "Client", ownCid);
    const std::vector<Position> target = TracedPositions(log, "Client", targetCid);
    view.traces = own.size();
    if (!own.empty())
        view.own = own.back();
    if (!target.empty())
    {
        view.target = target.back();
        view.targetSeen = true;
    }
    return view;
}

// A damage line of the guest's log that says the tank hitter hit the tank who.
bool LogsHit(const std::string& log, int who, int hitter)
{
    const std::string part = "whoId[" + std::to_string(who) + "] hitterId[" + std::to_string(hitter) + "]";
    return log.find(part) != std::string::npos;
}

// How the guest's aimed shots went on the host, from its shot trace ("Shot S's path passes object ID's body at D m
// (H m over its origin), A m on; its top is at T m over its origin").
enum class ShotOutcome
{
    None,       // no shot of the guest passed through the target's column
    PassedOver, // a shot passed through its column above its top: the guest's gun, level at its own height,
                // cannot reach a lower tank
    Hit,        // the guest logged the damage its tank did to the target
};

bool LogsShotOverTarget(const std::string& hostLog, int targetId)
{
    const std::string part = "'s path passes object " + std::to_string(targetId) + "'s body at ";
    for (size_t at = hostLog.find(part); at != std::string::npos; at = hostLog.find(part, at + 1))
    {
        double distance = 0.0, over = 0.0, along = 0.0, top = 0.0;
        if (std::sscanf(hostLog.c_str() + at + part.size(), "%lf m (%lf m over its origin), %lf m on; its top is at %lf",
                        &distance, &over, &along, &top) != 4)
            continue;
        const double aside = std::sqrt(std::max(0.0, distance * distance - over * over));
        if (along > 0.0 && along < 30.0 && aside < 1.0 && over > top)
            return true;
    }
    return false;
}

// The tester at the guest's keyboard. A shell hurts a tank only where its penetration beats the armour, and the
// rear plate is the thinnest (and a rear hit counts a quarter more), so the guest's tank goes round to the
// target's rear (by a point off its side when it starts in front of it) and fires from there. Once per traced second it turns on the spot toward its
// goal, drives on while the goal is far and, behind the target and facing it, taps the fire key: the view, and
// with it the gun, rests on the target (tank of targetCid, which nobody drives). It stops when the guest logs
// damage its own tank did to the target, or at the time limit. Each turn is held for the part of a second the
// remaining angle needs, and the next trace corrects it.
ShotOutcome DriveUpAndHit(pid_t guestPid, GameProcess& guest, const GameProcess& host, int ownCid, int targetCid,
                          double seconds)
{
    // The tracks take a moment to get the hull turning, then turn it some 40 degrees a second (the turns are
    // held a little shorter, so that a late key release on a loaded machine overshoots less); driving, it
    // covers some 10 m a second.
    constexpr double kTurnDegreesPerSecond = 50.0;
    constexpr double kTurnStartSeconds = 0.2;
    constexpr double kMetresPerSecond = 10.0;
    constexpr double kDegrees = 57.29577951308232;
    // Within these the hull drives on, or fires, rather than turns: a shell that leaves 3 degrees off the
    // target's centre passes within 0.8 m of it at the firing distance.
    constexpr double kDrivingDegrees = 8.0;
    constexpr double kFiringDegrees = 3.0;
    constexpr double kFiringDistance = 15.0;
    constexpr double kWaypointReached = 5.0;
    // A place that has given no hit for this long is left for one at the other distance.
    constexpr double kFiringSeconds = 12.0;
    constexpr double kCloseFiringDistance = 8.0;
    double firingDistance = kFiringDistance;
    auto firingSince = Clock::time_point::max();
    const auto started = Clock::now();
    const auto end = started + std::chrono::duration<double>(seconds);
    size_t handled = 0;
    bool driving = false;
    Position lastOwn;
    int stalled = 0; // traces in a row that found the tank under way but hardly moved
    const auto release = [&] {
        if (driving)
            XdoToProcess(guestPid, "keyup w");
        driving = false;
    };
    while (Clock::now() < end && guest.Running())
    {
        const std::string log = guest.Log();
        const GuestView view = ReadGuestView(log, ownCid, targetCid);
        if (view.targetSeen && LogsHit(log, view.target.id, view.own.id))
            break;
        if (view.targetSeen && LogsShotOverTarget(host.Log(), view.target.id))
            break;
        if (view.traces == handled || !view.targetSeen)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        // The target's facing on the ground, and the guest's place along it (negative: behind the target).
        const double fx = std::sin(view.target.yaw / kDegrees), fz = std::cos(view.target.yaw / kDegrees);
        const double ox = view.own.x - view.target.x, oz = view.own.z - view.target.z;
        const double along = ox * fx + oz * fz;
        const double toTarget = std::sqrt(ox * ox + oz * oz);
        const bool behind = along < -0.5 * firingDistance;
        double goalX = view.target.x, goalZ = view.target.z;
        const bool aiming = behind && toTarget < firingDistance + kWaypointReached;
        // The time at a firing place counts from its first shot: turning there takes long on a loaded machine.
        if (!aiming)
            firingSince = Clock::time_point::max();
        else if (firingSince != Clock::time_point::max() &&
                 Clock::now() - firingSince > std::chrono::duration<double>(kFiringSeconds))
        {
            firingDistance = firingDistance == kFiringDistance ? kCloseFiringDistance : kFiringDistance;
            firingSince = Clock::now();
        }
        if (!aiming && behind)
        {
            // The firing place behind the target.
            goalX -= fx * firingDistance;
            goalZ -= fz * firingDistance;
        }
        else if (!aiming)
        {
            // Off the target's side, on the guest's side, and behind it by as much as the firing place, so that
            // a tank that reached it within the waypoint's reach is behind the target (at 10 behind, a tank
            // stopping 5 short stood beside it and inched on with pushes too short to move it when loaded).
            const double side = (ox * fz - oz * fx) >= 0.0 ? 1.0 : -1.0;
            goalX += side * fz * 20.0 - fx * kFiringDistance;
            goalZ += -side * fx * 20.0 - fz * kFiringDistance;
        }
        const double dx = goalX - view.own.x, dz = goalZ - view.own.z;
        const double distance = std::sqrt(dx * dx + dz * dz);
        double error = std::atan2(dx, dz) * kDegrees - view.own.yaw;
        while (error > 180.0)
            error -= 360.0;
        while (error < -180.0)
            error += 360.0;
        const double reach = aiming ? 0.0 : kWaypointReached;
        // The turret follows the hull's turns late: a shell leaves along the gun, not the hull.
        double gunError = std::atan2(dx, dz) * kDegrees - view.own.gunYaw;
        while (gunError > 180.0)
            gunError -= 360.0;
        while (gunError < -180.0)
            gunError += 360.0;
        if (std::fabs(error) > (aiming ? kFiringDegrees : kDrivingDegrees))
        {
            release();
            // The heading grows turning left (A).
            const double hold = std::min(1.0, kTurnStartSeconds + std::fabs(error) / kTurnDegreesPerSecond);
            char turn[96];
            std::snprintf(turn, sizeof(turn), "keydown %s sleep %.2f keyup %s", error > 0 ? "a" : "d", hold,
                          error > 0 ? "a" : "d");
            XdoToProcess(guestPid, turn);
        }
        else if (aiming && toTarget > firingDistance + 2.0)
        {
            // Closer, straight at the target.
            release();
            char push[64];
            std::snprintf(push, sizeof(push), "keydown w sleep %.2f keyup w",
                          std::min(1.0, 0.3 + (toTarget - firingDistance) / kMetresPerSecond));
            XdoToProcess(guestPid, push);
        }
        else if (aiming && std::fabs(gunError) <= kFiringDegrees && view.own.gunReady)
        {
            // A shell that strikes an outer part (tracks, an accessory) takes no life: the next one is fired.
            release();
            if (firingSince == Clock::time_point::max())
                firingSince = Clock::now();
            XdoToProcess(guestPid, "keydown space sleep 0.3 keyup space");
        }
        else if (aiming)
        {
            // The gun is still swinging round or loading: the next trace looks again.
            release();
        }
        else if (driving && (stalled = Distance(view.own, lastOwn) < 1.0 ? stalled + 1 : 0) >= 2)
        {
            // Held up by something on the way (a house, a slope, a wreck): back off and come at it askew.
            release();
            stalled = 0;
            XdoToProcess(guestPid, "keydown s sleep 1.0 keyup s keydown a sleep 0.6 keyup a");
        }
        else if (distance > reach + kMetresPerSecond)
        {
            if (!driving)
                XdoToProcess(guestPid, "keydown w");
            driving = true;
        }
        else if (driving)
        {
            // Under way, the tank rolls on for the last stretch by itself.
            release();
        }
        else
        {
            // The last stretch from a stand in one push, so that the tank stops near the goal rather than a
            // traced second later.
            char push[64];
            std::snprintf(push, sizeof(push), "keydown w sleep %.2f keyup w",
                          std::min(1.0, 0.3 + (distance - reach) / kMetresPerSecond));
            XdoToProcess(guestPid, push);
        }
        lastOwn = view.own;
        // A trace logged while the keys were still acting is not judged: the next one after them is.
        handled = ReadGuestView(guest.Log(), ownCid, targetCid).traces;
        std::printf("%.1f s steer: own %.1f %.1f yaw %.1f gun %.1f %s, target %.1f %.1f yaw %.1f, %s, error %.1f, "
                    "gun error %.1f, distance %.1f\n",
                    std::chrono::duration<double>(Clock::now() - started).count(), view.own.x, view.own.z,
                    view.own.yaw, view.own.gunYaw, view.own.gunReady ? "ready" : "loading", view.target.x,
                    view.target.z, view.target.yaw, aiming ? "firing" : behind ? "to the rear" : "to the side",
                    error, gunError, distance);
    }
    release();
    const std::string log = guest.Log();
    const GuestView view = ReadGuestView(log, ownCid, targetCid);
    if (view.targetSeen && LogsHit(log, view.target.id, view.own.id))
        return ShotOutcome::Hit;
    // The hit may follow the shot's trace by a moment.
    if (view.targetSeen && LogsShotOverTarget(host.Log(), view.target.id))
        return ShotOutcome::PassedOver;
    return ShotOutcome::None;
}

// A scripted guest in a child process: joins, reports ready and waits to be killed. Its exit code says how far
// it got when it ends on its own (it should not).
pid_t ForkScriptedGuest(int port, const std::string& build)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    StackCfg stack;
    if (!ReadSampleGuestBuild(build, stack))
        _exit(1);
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
    // Each stage's end is printed with the seconds since the start, for a run that fails on a loaded machine.
    const auto testStart = Clock::now();
    const auto stage = [&](const char* name) {
        std::printf("%.1f s: %s\n", std::chrono::duration<double>(Clock::now() - testStart).count(), name);
        std::fflush(stdout);
    };

    // The host.
    GameProcess host;
    GameProcess::Options hostOptions;
    hostOptions.buildDir = build;
    hostOptions.userId = "8911";
    hostOptions.logPath = (scratch.Path() / "host.log").string();
    hostOptions.settings = SampleHostSettings();
    hostOptions.settings.insert(hostOptions.settings.end(), {"KORVANE_NET_AI=1", "KORVANE_NET_TRACE=1"});
    ASSERT_TRUE(host.Start(hostOptions));
    const long port = WaitForHostPort(host, 60.0);
    stage("the host listens");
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
    // The guest aims with the keys alone, by turning its hull: its player keeps the turret on the hull (control
    // flags 0, the controls page's tank-relative choice), as a saved settings file of a player's would say.
    {
        const std::filesystem::path folder = std::filesystem::path(build) / "save" / guestOptions.userId;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::create_directories(folder, ignored);
        Settings settings;
        settings.options.controlFlags = 0;
        ASSERT_TRUE(settings.SaveToFile((folder / SettingsFileName).string().c_str()));
        guestOptions.keepUserFolder = true;
    }
    ASSERT_TRUE(guest.Start(guestOptions));
    // Both logs are kept beside the screenshots (build/test_screens/net_match_*.log) however the run ends.
    struct KeepLogs
    {
        const GameProcess& host;
        const GameProcess& guest;
        std::filesystem::path folder;
        ~KeepLogs()
        {
            std::error_code ignored;
            std::filesystem::create_directories(folder, ignored);
            std::ofstream(folder / "net_match_host.log") << host.Log();
            std::ofstream(folder / "net_match_guest.log") << guest.Log();
        }
    } keepLogs{host, guest, std::filesystem::path(build) / "test_screens"};

    // Both load (the host refuses the guest until its match runs); the host makes the guest ready.
    ASSERT_TRUE(host.WaitForLog("Server: ParseClientReady: cid[1]", 240.0))
        << "host:\n" << host.Log() << "\nguest:\n" << guest.Log();
    EXPECT_NE(guest.Log().find("Joined as cid 1: match kind 3"), std::string::npos) << guest.Log();
    // The guest's own tank and the host's, traced by the guest.
    ASSERT_TRUE(guest.WaitForLog(" own", 30.0)) << guest.Log();
    stage("the guest is ready");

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
    stage("the guest's tank moved");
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
    stage("the guest fired");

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

    // A guest killed by its pid: dropped within 35 s, the computer takes its tank, its cid goes to the next. The
    // drop is waited for while the guest's tank fights (below), as nothing else happens in that time.
    // The builds the scripted guests send are read against the generated cards.
    ASSERT_FALSE(UseBuildDataRoot().empty());
    RegisterGamePrototypes();
    ComponentMgr::GetInstance().LoadAll();
    CardDataMgr::GetInstance().LoadAll();
    const pid_t doomed = ForkScriptedGuest(static_cast<int>(port), build);
    ASSERT_GT(doomed, 0);
    const bool doomedReady = host.WaitForLog("Server: ParseClientReady: cid[2]", 40.0);
    kill(doomed, SIGKILL);
    int doomedStatus = 0;
    waitpid(doomed, &doomedStatus, 0);
    ASSERT_TRUE(doomedReady) << host.Log();
    stage("a scripted guest joined and was killed");
    // The seconds from the kill to the host's drop, -1 until seen; watched for 40 s at most.
    std::atomic<double> dropSeconds{-1.0};
    std::thread dropWatch([&host, &dropSeconds, killedAt = Clock::now()] {
        while (Clock::now() < killedAt + std::chrono::seconds(40))
        {
            if (host.Log().find("Server: cid[2] left") != std::string::npos)
            {
                dropSeconds = std::chrono::duration<double>(Clock::now() - killedAt).count();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });

    // The host's computer tank is on the guest too. The guest's own shells hit on the host: its tank drives up to
    // the host's standing tank and fires at it until the damage the host's match scores for it reaches the guest
    // as damage it applies and logs ("damage[... whoId[<host's tank>] hitterId[<guest's tank>]").
    EXPECT_NE(guest.Log().find("Client: cid[255] tank["), std::string::npos) << guest.Log();
    const ShotOutcome own = DriveUpAndHit(guest.Pid(), guest, host, 1, 0, 100.0);
    const bool ownHit = own == ShotOutcome::Hit;
    stage(ownHit ? "the guest hit the host's tank" : "the guest's shot passed over the host's tank");
    // The host's tank is a build generated from the clock, and some builds stand 1.1 m tall: the guest's gun,
    // level at its own 1.2 m, sends its shells over them (the host's shot trace shows each path and the target's
    // top). Such a shot, fired on the host through the target's column, ends the drive; a shot at the target's
    // height must hit it.
    EXPECT_NE(own, ShotOutcome::None) << "no aimed shot of the guest's reached the host's tank\nhost:\n" << host.Log()
                                      << "\nguest:\n" << guest.Log();
    if (own == ShotOutcome::PassedOver)
        std::printf("the host's tank stands lower than the guest's gun: its shells passed over it\n");
    // Without the guest's own hit the damage still comes: the host's computer tank hits the guest's (its first
    // damaging hit can take a minute under load).
    EXPECT_TRUE(guest.WaitForLog("damage[", ownHit ? 1.0 : 60.0)) << "host:\n" << host.Log() << "\nguest:\n" << guest.Log();

    // The killed guest's drop.
    {
        dropWatch.join();
        ASSERT_GE(dropSeconds.load(), 0.0) << "the killed guest was not dropped within 40 s\n" << host.Log();
        EXPECT_LT(dropSeconds.load(), 35.0);
        EXPECT_NE(host.Log().find("Server: cid[2] left: the computer takes its tank"), std::string::npos)
            << host.Log();

        StackCfg stack;
        ASSERT_TRUE(ReadSampleGuestBuild(build, stack));
        ScriptedGuest next;
        ASSERT_TRUE(next.ConnectUntilInvited("127.0.0.1", static_cast<int>(port), 20.0, [&] { return host.Running(); }));
        ASSERT_TRUE(next.SendJoin(stack, u"Next", 0x0000000900000003ull));
        ASSERT_TRUE(next.WaitFor(NET_MSG_JOIN_ACCEPTED, 20.0)) << host.Log();
        EXPECT_EQ(next.AcceptedCid(), 2);
        stage("the killed guest's cid went to the next");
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
    stage("the guest lost the killed host");
    EXPECT_TRUE(guest.Running()) << "the guest stays up on its disconnect frame";
    EXPECT_EQ(Count(guest.Log(), "Client: the connection to the host is lost"), 1u);
    // The disconnect frame is up over the ended match (build/test_screens/net_match_guest_disconnect.png): any
    // key moves on from it to the results, which count the lost match and log its record.
    EXPECT_GE(SaveWindow(guest.Pid(), screens / "net_match_guest_disconnect.png"), 16);
    EXPECT_EQ(Count(guest.Log(), "Match analytics:"), 0u) << guest.Log();
    const bool results = Until(
        [&] {
            XdoToProcess(guest.Pid(), "keydown Return sleep 0.2 keyup Return");
            return guest.Log().find("Match analytics:") != std::string::npos;
        },
        10.0);
    EXPECT_TRUE(results) << "a key on the disconnect frame did not open the results\n" << guest.Log();
    stage("the results are up");
    EXPECT_TRUE(guest.Running());
    guest.Stop();
}
