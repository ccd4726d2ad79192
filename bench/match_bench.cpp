// The scripted sample match played headless from its load to its scripted win: the player's machine gun
// destroys both targets and the ending trigger ends the match. Reports simulated seconds per wall second
// (the load is not timed). Needs the build folder's generated data (KORVANE_BUILD_DIR).
#include "support/ScriptedMatchScene.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/utils/Debug.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr int kMatchBenchStepLimit = 24 * 120; // two simulated minutes
constexpr double kMatchBenchStepSeconds = 1.0 / 24.0;

int MatchBenchReport(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

void BM_ScriptedMatch(benchmark::State& state)
{
    SetAssertAnswerOverride(MatchBenchReport);
    double simulated = 0.0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto scene = std::make_unique<ScriptedMatchScene>();
        if (!scene->Ready())
        {
            state.SkipWithError(scene->failure.c_str());
            break;
        }
        state.ResumeTiming();
        while (scene->steps < kMatchBenchStepLimit && scene->mode->GetMatchState() != MATCH_STATE_OVER)
            scene->Step();
        simulated += scene->steps * kMatchBenchStepSeconds;
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["simulated_s_per_s"] = benchmark::Counter(simulated, benchmark::Counter::kIsRate);
    SetAssertAnswerOverride(nullptr);
}
BENCHMARK(BM_ScriptedMatch)->Unit(benchmark::kMillisecond)->UseRealTime();
} // namespace
