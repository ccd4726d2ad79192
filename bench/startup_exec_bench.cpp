// The game's start as a player sees it: build/bin/korvane executed with a fresh user folder until its log
// says the menus are up (the whole menu loading: configuration lists, player data, the hangar, the first
// frame; goal under 2 s), then the menus left idle for 3 s while the process's processor time is read from
// /proc (goal: under a quarter of a core; the main thread's part is reported apart). Needs a display (run
// under xvfb-run) and KORVANE_BUILD_DIR or the current folder's build/. The log is polled every 50 ms, so
// the start time is up to 50 ms late. Run as
//   build/bin/startup_exec_bench [--benchmark_repetitions=N]
#include "support/GameProcess.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
constexpr const char* kMenusUp = "The menus are up";
constexpr double kStartLimitSeconds = 60.0;
constexpr double kIdleSeconds = 3.0;

std::string BenchBuildDir()
{
    if (const char* dir = std::getenv("KORVANE_BUILD_DIR"))
        return dir;
    return (std::filesystem::current_path() / "build").string();
}

// User plus system time in seconds from a /proc stat file (a process's or one thread's); -1 when it cannot
// be read.
double StatCpuSeconds(const std::string& path)
{
    std::ifstream stat(path);
    std::string text;
    std::getline(stat, text);
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1.0;
    // Fields after the name: state is field 3; utime and stime are fields 14 and 15.
    std::string rest = text.substr(close + 2);
    unsigned long long utime = 0, stime = 0;
    int field = 3;
    size_t pos = 0;
    while (field < 14 && pos != std::string::npos)
    {
        pos = rest.find(' ', pos);
        if (pos != std::string::npos)
            ++pos;
        ++field;
    }
    if (pos == std::string::npos || std::sscanf(rest.c_str() + pos, "%llu %llu", &utime, &stime) != 2)
        return -1.0;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double ProcessCpuSeconds(pid_t pid) { return StatCpuSeconds("/proc/" + std::to_string(pid) + "/stat"); }

// The main thread's share alone: the rest of the process is the driver's and the sound's threads (with
// software rendering, the rasterizer's).
double MainThreadCpuSeconds(pid_t pid)
{
    return StatCpuSeconds("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/stat");
}

void BM_ExecToMenus(benchmark::State& state)
{
    const std::string buildDir = BenchBuildDir();
    if (!std::filesystem::exists(buildDir + "/bin/korvane") || !std::getenv("DISPLAY"))
    {
        state.SkipWithError("needs build/bin/korvane and a display");
        return;
    }
    double idleCores = 0.0;
    double idleMainCores = 0.0;
    int idleSamples = 0;
    for (auto _ : state)
    {
        GameProcess game;
        GameProcess::Options options;
        options.buildDir = buildDir;
        options.userId = "4242900";
        options.logPath = buildDir + "/startup_exec_bench.log";
        options.settings = {"KORVANE_HEADLESS=1"};
        options.width = 640;
        options.height = 360;
        const auto start = std::chrono::steady_clock::now();
        if (!game.Start(options) || !game.WaitForLog(kMenusUp, kStartLimitSeconds))
        {
            state.SkipWithError("the menus did not come up");
            game.Kill();
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        state.PauseTiming();
        const double before = ProcessCpuSeconds(game.Pid());
        const double mainBefore = MainThreadCpuSeconds(game.Pid());
        std::this_thread::sleep_for(std::chrono::duration<double>(kIdleSeconds));
        const double after = ProcessCpuSeconds(game.Pid());
        const double mainAfter = MainThreadCpuSeconds(game.Pid());
        if (before >= 0.0 && after >= before && mainBefore >= 0.0 && mainAfter >= mainBefore)
        {
            idleCores += (after - before) / kIdleSeconds;
            idleMainCores += (mainAfter - mainBefore) / kIdleSeconds;
            ++idleSamples;
        }
        game.Stop();
        state.ResumeTiming();
    }
    if (idleSamples > 0)
    {
        state.counters["idle_cores"] = idleCores / idleSamples;
        state.counters["idle_cores_main_thread"] = idleMainCores / idleSamples;
    }
}
BENCHMARK(BM_ExecToMenus)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
} // namespace
