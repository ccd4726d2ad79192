// The game's start against the floor: bin/minimal_gl_start (an SDL2 program that shows one GL frame) and
// bin/korvane executed the same way, in a 1280 x 720 window, with bin/swap_probe.so preloaded to time every
// buffer swap. Each iteration runs, one after the other so that a change in the machine's load falls on all
// of them alike:
//   the floor           exec to its one frame
//   the game to menus   exec to its first frame (goal: 1.3 times the floor), to the first frame after "The
//                       menus are up" (the hangar menu; goal 2 times), then 3 s idle and its memory (VmRSS,
//                       goal 180 MB; VmHWM)
//   the skirmish        KORVANE_START_MAP=sample_skirmish KORVANE_START_MODE=9 (nine computer tanks): exec to
//                       the first frame after "The match is loaded" (goal 2 times the floor), then 10 s of
//                       the match and its memory (goal 220 MB)
// The counters are the medians over the iterations. Needs a display (xvfb-run) and KORVANE_BUILD_DIR or the
// current folder's build/. Pin it (taskset) to give every program the same processors:
//   taskset -c 6,7 build/bin/start_floor_bench
#include "support/GameProcess.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace
{
constexpr int kWidth = 1280;
constexpr int kHeight = 720;
constexpr double kStartLimitSeconds = 120.0;
constexpr double kMenuIdleSeconds = 3.0;
constexpr double kMatchSeconds = 10.0;

std::string BenchBuildDir()
{
    if (const char* dir = std::getenv("KORVANE_BUILD_DIR"))
        return dir;
    return (std::filesystem::current_path() / "build").string();
}

long long NowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The time (CLOCK_MONOTONIC ns) of the probe's first swap after the first occurrence of marker in the log
// (after the log's start when marker is empty); 0 when there is none yet.
long long SwapAfter(const std::string& log, const std::string& marker)
{
    size_t at = 0;
    if (!marker.empty())
    {
        at = log.find(marker);
        if (at == std::string::npos)
            return 0;
    }
    static const std::string kSwap = "swap-probe swap ";
    const size_t swap = log.find(kSwap, at);
    if (swap == std::string::npos)
        return 0;
    long long number = 0, ns = 0;
    const std::string rest = log.substr(swap + kSwap.size(), 64);
    // A line still being written has no end yet.
    if (rest.find('\n') == std::string::npos || std::sscanf(rest.c_str(), "%lld %lld", &number, &ns) != 2)
        return 0;
    return ns;
}

// Polls the log every 5 ms (the swap times are the probe's, so the polling only decides when we look) until
// the swap after marker is there; 0 when the time ran out or the process ended without it.
long long WaitForSwapAfter(const std::string& logPath, const std::string& marker, pid_t pid, double seconds)
{
    const long long end = NowNs() + (long long)(seconds * 1e9);
    while (NowNs() < end)
    {
        if (const long long ns = SwapAfter(ReadFile(logPath), marker))
            return ns;
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return SwapAfter(ReadFile(logPath), marker);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

// A field of /proc/<pid>/status in MB ("VmRSS", "VmHWM"); -1 when it cannot be read.
double StatusMb(pid_t pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::string key = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.compare(0, key.size(), key) == 0)
            return std::atof(line.c_str() + key.size()) / 1024.0;
    return -1.0;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

// The floor: bin/minimal_gl_start to its one frame, in ms from the exec; its memory after holding 1 s in
// *rssMb. -1 when it failed.
double FloorRun(const std::string& buildDir, double* rssMb)
{
    const std::string exe = buildDir + "/bin/minimal_gl_start";
    const std::string logPath = buildDir + "/start_floor_bench.floor.log";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        env.emplace_back(*e);
    env.push_back("LD_PRELOAD=" + buildDir + "/bin/swap_probe.so");
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> words = {exe, std::to_string(kWidth), std::to_string(kHeight), "1"};
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    const long long start = NowNs();
    const int result = posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0)
        return -1.0;
    const long long shown = WaitForSwapAfter(logPath, "", pid, kStartLimitSeconds);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    *rssMb = StatusMb(pid, "VmRSS");
    waitpid(pid, nullptr, 0);
    return shown ? double(shown - start) * 1e-6 : -1.0;
}

struct GameTimes
{
    double firstMs = -1.0;
    double markMs = -1.0; // the frame after the marker
    double rssMb = -1.0;
    double hwmMb = -1.0;
};

GameTimes GameRun(const std::string& buildDir, const std::vector<std::string>& settings, const std::string& marker,
                  double holdSeconds)
{
    GameTimes times;
    GameProcess game;
    GameProcess::Options options;
    options.buildDir = buildDir;
    options.userId = "4242901";
    options.logPath = buildDir + "/start_floor_bench.game.log";
    options.settings = {"KORVANE_HEADLESS=1", "LD_PRELOAD=" + buildDir + "/bin/swap_probe.so"};
    options.settings.insert(options.settings.end(), settings.begin(), settings.end());
    options.width = kWidth;
    options.height = kHeight;
    const long long start = NowNs();
    if (!game.Start(options))
        return times;
    const long long first = WaitForSwapAfter(options.logPath, "", game.Pid(), kStartLimitSeconds);
    const long long mark = WaitForSwapAfter(options.logPath, marker, game.Pid(), kStartLimitSeconds);
    if (first && mark)
    {
        times.firstMs = double(first - start) * 1e-6;
        times.markMs = double(mark - start) * 1e-6;
        std::this_thread::sleep_for(std::chrono::duration<double>(holdSeconds));
        times.rssMb = StatusMb(game.Pid(), "VmRSS");
        times.hwmMb = StatusMb(game.Pid(), "VmHWM");
    }
    game.Stop();
    return times;
}

void BM_StartAgainstFloor(benchmark::State& state)
{
    const std::string buildDir = BenchBuildDir();
    for (const char* program : {"/bin/korvane", "/bin/minimal_gl_start", "/bin/swap_probe.so"})
        if (!std::filesystem::exists(buildDir + program))
        {
            state.SkipWithError((std::string("needs ") + buildDir + program).c_str());
            return;
        }
    if (!std::getenv("DISPLAY"))
    {
        state.SkipWithError("needs a display (xvfb-run)");
        return;
    }
    std::vector<double> floorMs, floorRss, firstMs, menuMs, menuRss, menuHwm, matchMs, matchRss, matchHwm;
    std::vector<double> firstRatio, menuRatio, matchRatio;
    for (auto _ : state)
    {
        double rss = -1.0;
        const double floor = FloorRun(buildDir, &rss);
        const GameTimes menus = GameRun(buildDir, {}, "The menus are up", kMenuIdleSeconds);
        const GameTimes match = GameRun(buildDir, {"KORVANE_START_MAP=sample_skirmish", "KORVANE_START_MODE=9"},
                                        "The match is loaded", kMatchSeconds);
        if (floor <= 0.0 || menus.markMs <= 0.0 || match.markMs <= 0.0)
        {
            state.SkipWithError("a program did not show its frame (see build/start_floor_bench.*.log)");
            return;
        }
        state.SetIterationTime(match.markMs * 1e-3);
        floorMs.push_back(floor);
        floorRss.push_back(rss);
        firstMs.push_back(menus.firstMs);
        menuMs.push_back(menus.markMs);
        menuRss.push_back(menus.rssMb);
        menuHwm.push_back(menus.hwmMb);
        matchMs.push_back(match.markMs);
        matchRss.push_back(match.rssMb);
        matchHwm.push_back(match.hwmMb);
        firstRatio.push_back(menus.firstMs / floor);
        menuRatio.push_back(menus.markMs / floor);
        matchRatio.push_back(match.markMs / floor);
    }
    state.counters["floor_ms"] = Median(floorMs);
    state.counters["floor_rss_mb"] = Median(floorRss);
    state.counters["first_frame_ms"] = Median(firstMs);
    state.counters["menu_frame_ms"] = Median(menuMs);
    state.counters["match_frame_ms"] = Median(matchMs);
    state.counters["first_frame_x_floor"] = Median(firstRatio);
    state.counters["menu_frame_x_floor"] = Median(menuRatio);
    state.counters["match_frame_x_floor"] = Median(matchRatio);
    state.counters["menu_rss_mb"] = Median(menuRss);
    state.counters["menu_hwm_mb"] = Median(menuHwm);
    state.counters["match_rss_mb"] = Median(matchRss);
    state.counters["match_hwm_mb"] = Median(matchHwm);
}
BENCHMARK(BM_StartAgainstFloor)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
} // namespace
