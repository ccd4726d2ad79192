// A hosted 16-tank free-for-all on the hills plateau with 15 scripted guests on 127.0.0.1: seven are taken
// (joined, ready, receiving the host's states) and eight are refused at once (seven connections at most). The
// match steps at 24 steps a second; the guests drain what they receive between steps. Reports the host's
// network work per step ("net_us_per_step": the listener's receive and send passes, timed around the host's
// two calls), the whole step ("us_per_step"), and per taken guest the bytes a second received ("down_Bps")
// and sent ("up_Bps", the scripted guests send only their join and ready). Goals: at most 1 ms of network work
// a step, at most 40 KB/s down and 5 KB/s up per guest. Reads the generated data under KORVANE_BUILD_DIR.
#include "BenchWorld.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameModes/GameModeFFA.h"
#include "Game/Network/NetworkGameHandler.h"
#include "SDK/Network/NetTransmitter.h"
#include "support/HillsSkirmish.h"
#include "support/ScriptedGuest.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int kTanks = 16;
constexpr int kGuests = 15;
constexpr int kTaken = NetTransmitter::MAX_CONNECTIONS;
constexpr int kJoinSteps = 24 * 30; // the joins must be done within 30 simulated seconds

// Times the host's listener passes and hands everything else to the host.
struct TimedHost
{
    NetworkGameServer* server = nullptr;
    double seconds = 0.0;
    void Pass(int phase)
    {
        const auto start = std::chrono::steady_clock::now();
        server->Update(phase);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

void BM_HostedMatchWithGuests(benchmark::State& state)
{
    const std::string root = BenchUseDataRoot();
    HillsSkirmish<GameModeFFA> match(kTanks, 89);
    if (!match.ok)
    {
        state.SkipWithError("the hills map or the parts and cards are missing (set KORVANE_BUILD_DIR)");
        return;
    }
    std::ifstream sample(root + "data/configs/samples/sample_light.stack");
    std::string text;
    std::getline(sample, text);
    StackCfg build;
    build.FromText(text.c_str());

    NetworkGameHandler& network = NetworkGameHandler::GetInstance();
    NetworkGameServer& server = network.GetServer();
    if (server.StartLan(9, 0, 0) != 0)
    {
        state.SkipWithError("the host could not listen");
        return;
    }
    const int port = GetNetTransmitter()->GetBoundPort();
    network.OnHostLoaded(match.mode);
    // The mode's own calls of the listener are replaced by the timed ones below.
    match.mode->SetGameListener(nullptr);
    TimedHost host{&server};

    std::vector<std::unique_ptr<ScriptedGuest>> guests;
    for (int i = 0; i < kGuests; ++i)
    {
        guests.push_back(std::make_unique<ScriptedGuest>());
        guests.back()->keepMessages = false;
        guests.back()->StartConnect("127.0.0.1", port);
    }
    std::vector<bool> joinSent(kGuests, false), readySent(kGuests, false);
    auto stepAll = [&] {
        match.mode->SetGameListener(&server);
        host.Pass(0);
        match.mode->SetGameListener(nullptr);
        match.Step();
        match.mode->SetGameListener(&server);
        host.Pass(1);
        match.mode->SetGameListener(nullptr);
        for (int i = 0; i < kGuests; ++i)
        {
            ScriptedGuest& guest = *guests[size_t(i)];
            guest.Drain();
            if (!joinSent[size_t(i)] && guest.Has(NET_MSG_JOIN_INVITE))
                joinSent[size_t(i)] = guest.SendJoin(build, u"Bench", 0x0000000900000100ull + uint64_t(i));
            if (!readySent[size_t(i)] && guest.Has(NET_MSG_READY_REQUEST))
            {
                guest.SendReady();
                readySent[size_t(i)] = true;
            }
        }
    };
    int ready = 0;
    for (int step = 0; step < kJoinSteps && ready < kTaken; ++step)
    {
        stepAll();
        ready = 0;
        for (bool r : readySent)
            ready += r ? 1 : 0;
    }
    int refused = 0;
    for (auto& guest : guests)
        refused += guest->IsTrying() ? 0 : 1;
    if (ready < kTaken)
    {
        state.SkipWithError("the seven guests did not all join");
        network.Reset();
        return;
    }
    for (auto& guest : guests)
    {
        guest->bytesReceived = 0;
        guest->bytesSent = 0;
    }
    host.seconds = 0.0;
    int64_t steps = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        stepAll();
        ++steps;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const double simulated = double(steps) * HillsSkirmish<GameModeFFA>::kStep;
    uint64_t down = 0, up = 0;
    for (int i = 0; i < kGuests; ++i)
        if (readySent[size_t(i)])
        {
            down += guests[size_t(i)]->bytesReceived;
            up += guests[size_t(i)]->bytesSent;
        }
    state.counters["net_us_per_step"] = steps ? host.seconds * 1e6 / double(steps) : 0.0;
    state.counters["us_per_step"] = steps ? wall * 1e6 / double(steps) : 0.0;
    state.counters["down_Bps"] = simulated > 0.0 ? double(down) / kTaken / simulated : 0.0;
    state.counters["up_Bps"] = simulated > 0.0 ? double(up) / kTaken / simulated : 0.0;
    state.counters["taken"] = ready;
    state.counters["refused"] = refused;
    guests.clear();
    network.Reset();
}
BENCHMARK(BM_HostedMatchWithGuests)->Unit(benchmark::kMillisecond)->Iterations(24 * 20);
} // namespace
