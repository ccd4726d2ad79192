// The game-server client against our own game server (build/bin/korvane-gameserver, started here on a free
// port): echo requests per second with Update called in a tight loop (goal: 200 or more), and the main
// thread's time per frame (Update) while 100 requests run (goal: under 0.5 ms at the 99th percentile).
// Run: build with -DKORVANE_BENCH=ON, then KORVANE_BUILD_DIR=build build/bin/online_bench.
#include <benchmark/benchmark.h>

#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/GameUpdate/ServerConfig.h"
#include "SDK/GameUpdate/ServerRequestParams.h"
#include "support/GameServerProcess.h"
#include "support/TempDir.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Counts finished jobs and is never reset, so the benchmarks compare it with a value read
// beforehand. It is atomic because the jobs raise it while the main thread polls it.
std::atomic<int> g_answers{0};

// The count goes up once SendRequest returns, whatever the reply holds, so the waiting loops see
// that a job is over but not whether it succeeded.
void EchoJob(void*)
{
    ServerRequestParams request;
    request.SetCommand(900);
    request.AddInt("i", 1);
    ServerRequestParams reply;
    GetServerCommand()->SendRequest(&request, &reply);
    ++g_answers;
}

// Starts the server once and points the client at it.
bool ServerReady()
{
    // Declared before the server, so at exit the server is destroyed first and then the folder
    // with its database and log.
    static std::unique_ptr<TempDir> folder;
    static std::unique_ptr<GameServerProcess> server;
    if (server)
        return true;
    const char* build = getenv("KORVANE_BUILD_DIR");
    folder.reset(new TempDir());
    server.reset(new GameServerProcess());
    if (!server->Start(build ? build : "build", folder->Folder() + "bench.db", folder->Folder() + "server.log"))
        return false;
    // The address is known only after Start, since the port is picked then.
    SetGameServerAddressOverride(server->Address().c_str());
    ResetServerConfigForTests();
    const std::string text = "ServerConfig\n{\n\trootUrlLive \"korvane/\"\n\tserverCommands ServerConfigEntry\n\t{\n"
                             "\t\tserver_script \"game?cmd=\"\n\t}\n\tuseTls 0\n}\n";
    GetServerConfig()->LoadFromText(text.c_str(), static_cast<int>(text.size()));
    return true;
}

void BM_EchoRequestsPerSecond(benchmark::State& state)
{
    if (!ServerReady())
    {
        state.SkipWithError("korvane-gameserver did not start");
        return;
    }
    ServerCommand* client = GetServerCommand();
    int sent = 0;
    for (auto _ : state)
    {
        const int before = g_answers;
        client->PostRequest(&EchoJob, nullptr);
        // The count rises inside the job, before the worker is done with it, so both conditions
        // are needed to keep a single request in flight.
        while (g_answers == before || !client->IsWorkerIdle())
            client->Update();
        ++sent;
    }
    client->Update();
    // The rate is the count divided by the elapsed time, which is wall time here because of
    // UseRealTime: 50 requests in 0.25 s show as 200.
    state.counters["requests/s"] = benchmark::Counter(sent, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EchoRequestsPerSecond)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UpdateWhile100RequestsRun(benchmark::State& state)
{
    if (!ServerReady())
    {
        state.SkipWithError("korvane-gameserver did not start");
        return;
    }
    ServerCommand* client = GetServerCommand();
    std::vector<double> frames;
    for (auto _ : state)
    {
        // The target is relative because earlier runs have already raised the count: from 250 it
        // becomes 350.
        const int target = g_answers + 100;
        for (int i = 0; i < 100; ++i)
            client->PostRequest(&EchoJob, nullptr);
        while (g_answers < target || client->GetQueuedJobCount() > 0 || !client->IsWorkerIdle())
        {
            const auto start = std::chrono::steady_clock::now();
            client->Update();
            // The duration is worked out before push_back runs, so the vector's growth stays out
            // of the sample.
            frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
    }
    client->Update();
    std::sort(frames.begin(), frames.end());
    if (!frames.empty())
    {
        state.counters["frames"] = static_cast<double>(frames.size());
        // Integer division keeps the index below the size: 1000 frames give index 990, and a
        // single frame gives 0.
        state.counters["p99_ms"] = frames[frames.size() * 99 / 100];
        state.counters["max_ms"] = frames.back();
    }
}
// Five iterations post 500 requests in all, and their frames are pooled into one sorted list for
// the percentile.
BENCHMARK(BM_UpdateWhile100RequestsRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
}
