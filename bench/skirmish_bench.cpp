// Seeded custom matches of 4, 16 and 64 tanks on the hills plateau (k = 8): last man standing and free-for-all, each
// tank alone in its team, the player's tank and computer tanks of generated builds placed by the farthest-point
// pick around the shared area. The mode runs its whole step (clock, rules, objects) and the physics at 24 steps
// a second. Reports simulated seconds per wall second ("sim_per_wall"), wall microseconds per step
// ("us_per_step") and the tanks still alive. Goal: each doubling of the tanks costs at most 2.3 times the step,
// and 64 tanks run at least 50 times real time on one core. Reads the generated data under KORVANE_BUILD_DIR
// (default: the current folder).
#include "BenchWorld.h"
#include "Game/GameModes/GameModeFFA.h"
#include "Game/GameModes/GameModeLMS.h"
#include "support/HillsSkirmish.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr uint32_t kSkirmishBenchSeed = 59;

template <typename Mode> void RunSkirmishBench(benchmark::State& state)
{
    BenchUseDataRoot();
    HillsSkirmish<Mode> match(int(state.range(0)), kSkirmishBenchSeed);
    if (!match.ok)
    {
        state.SkipWithError("the hills map or the parts and cards are missing (set KORVANE_BUILD_DIR)");
        return;
    }
    int64_t steps = 0;
    for (auto _ : state)
    {
        match.Step();
        ++steps;
    }
    state.counters["sim_per_wall"] =
        benchmark::Counter(double(steps) * HillsSkirmish<Mode>::kStep, benchmark::Counter::kIsRate);
    state.counters["us_per_step"] = benchmark::Counter(double(steps) * 1e-6, benchmark::Counter::kIsRate |
                                                                                   benchmark::Counter::kInvert);
    state.counters["alive"] = double(match.AliveTanks());
}

void BM_LastManStanding(benchmark::State& state) { RunSkirmishBench<GameModeLMS>(state); }
void BM_FreeForAll(benchmark::State& state) { RunSkirmishBench<GameModeFFA>(state); }
BENCHMARK(BM_LastManStanding)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(24 * 30);
BENCHMARK(BM_FreeForAll)->Arg(4)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(24 * 30);
} // namespace
