// Seeded custom matches of 4, 8, 16, 32 and 64 tanks on the hills plateau (k = 8): last man standing and
// free-for-all, each tank alone in its team, the player's tank and computer tanks of generated builds placed by the
// farthest-point pick around the shared area, every one of them computer-driven and hunting (free kill). The mode
// runs its whole step (clock, rules, actors, objects) and the physics at 24 steps a second. Reports simulated
// seconds per wall second ("sim_per_wall"), wall microseconds per step ("us_per_step"), the share of the step the
// computer units' thinking takes ("ai_share": the actors' pass, that is the controllers, the navigators and the
// weapons' aiming), the tanks under a controller and those still alive, and the contact manifolds a step holds
// ("manifolds", "touching" with a point, "compound_pairs" touching between two compound bodies). Goals: each
// doubling of the tanks costs at most 2.3 times the step; 64 tanks run at least 50 times real time on one core; 16
// tanks at least 20 times, the AI under half the step. Reads the generated data under KORVANE_BUILD_DIR (default:
// the current folder).
#include "BenchWorld.h"
#include "Game/GameModes/GameModeFFA.h"
#include "Game/GameModes/GameModeLMS.h"
#include "support/HillsSkirmish.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/Physics/PhysicsDynamicsWorld.h"
#include "SDK/Physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <string>

namespace
{
constexpr uint32_t kSkirmishBenchSeed = 59;

// The world's contact manifolds after a step: all of them, those with a point, and those with a point between two
// compound bodies (a tank against a tank or a building), the costly pairs. Tanks hunting each other on one
// plateau touch more often the more of them there are: these say how much of a doubling's cost is that.
struct ContactCounts
{
    double manifolds = 0.0;
    double touching = 0.0;
    double compoundPairs = 0.0;
};

void CountContacts(PhysicsWorld* world, ContactCounts& counts)
{
    btDispatcher* dispatcher = world ? world->GetDynamicsWorld()->getDispatcher() : nullptr;
    for (int i = 0; dispatcher && i < dispatcher->getNumManifolds(); ++i)
    {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
        counts.manifolds += 1.0;
        if (manifold->getNumContacts() == 0)
            continue;
        counts.touching += 1.0;
        if (manifold->getBody0()->getCollisionShape()->isCompound() &&
            manifold->getBody1()->getCollisionShape()->isCompound())
            counts.compoundPairs += 1.0;
    }
}

// The mode with its actors' pass timed.
template <typename Mode> class ActorTimedMode : public Mode
{
public:
    void UpdateActors() override
    {
        const auto start = std::chrono::steady_clock::now();
        Mode::UpdateActors();
        actorSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double actorSeconds = 0.0;
};

template <typename Mode> void RunSkirmishBench(benchmark::State& state, const char* name)
{
    BenchUseDataRoot();
    HillsSkirmish<ActorTimedMode<Mode>> match(int(state.range(0)), kSkirmishBenchSeed);
    if (!match.ok)
    {
        state.SkipWithError("the hills map or the parts and cards are missing (set KORVANE_BUILD_DIR)");
        return;
    }
    // Every tank computer-driven, hunting (the headless set-up makes the tanks without actors; the game's map
    // factory gives each its actor and AI). The mode owns the actors.
    for (GameObject* object : match.mode->GetObjects())
        if (TankObject* tank = object->AsTank())
        {
            if (!tank->GetActor())
            {
                auto* actor = new GameActor();
                actor->SetObject(tank);
                tank->SetActor(actor);
                match.mode->AddActor(actor);
            }
            tank->SetupAI();
            if (auto* controller = dynamic_cast<NavigatorAIController*>(tank->GetActor()->GetController()))
                controller->FreeKill(-1.0f);
        }
    int64_t steps = 0;
    ContactCounts contacts;
    match.mode->actorSeconds = 0.0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        match.Step();
        ++steps;
        CountContacts(match.mode->GetPhysicsWorld(), contacts);
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    BenchPrintStateDigest(*match.mode, (std::string(name) + "/" + std::to_string(state.range(0))).c_str());
    state.counters["ai_share"] = wall > 0.0 ? match.mode->actorSeconds / wall : 0.0;
    int controllers = 0;
    for (GameObject* object : match.mode->GetObjects())
        if (object->AsTank() && object->GetActor() && object->GetActor()->GetController())
            ++controllers;
    state.counters["controlled"] = double(controllers);
    state.counters["sim_per_wall"] =
        benchmark::Counter(double(steps) * HillsSkirmish<Mode>::kStep, benchmark::Counter::kIsRate);
    state.counters["us_per_step"] = benchmark::Counter(double(steps) * 1e-6, benchmark::Counter::kIsRate |
                                                                                   benchmark::Counter::kInvert);
    state.counters["manifolds"] = steps > 0 ? contacts.manifolds / double(steps) : 0.0;
    state.counters["touching"] = steps > 0 ? contacts.touching / double(steps) : 0.0;
    state.counters["compound_pairs"] = steps > 0 ? contacts.compoundPairs / double(steps) : 0.0;
    state.counters["alive"] = double(match.AliveTanks());
}

void BM_LastManStanding(benchmark::State& state) { RunSkirmishBench<GameModeLMS>(state, "lms"); }
void BM_FreeForAll(benchmark::State& state) { RunSkirmishBench<GameModeFFA>(state, "ffa"); }
BENCHMARK(BM_LastManStanding)
    ->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Arg(64)
    ->Unit(benchmark::kMillisecond)->Iterations(24 * 30);
BENCHMARK(BM_FreeForAll)
    ->Arg(4)->Arg(8)->Arg(16)->Arg(32)->Arg(64)
    ->Unit(benchmark::kMillisecond)->Iterations(24 * 30);
} // namespace
