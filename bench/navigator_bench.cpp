// 64 computer tanks of the medium sample build wandering (the navigator's paths, evasion and recovery, their
// controllers and the tank physics) on the AI course and on the sample skirmish's ground, 24 steps a second.
// One iteration is one match step. Reports µs per step (the time), plannings per simulated second, the
// most plannings in one step (the goal: 1), the most node expansions of one search (goal: at most 3,500) and
// simulated seconds per wall second ("sim_per_wall", goal: 20 or more on one core), with the shares of the
// step that the actors' pass ("ai_share") and the physics step ("physics_share") take. Reads the generated
// data under KORVANE_BUILD_DIR (default: the current folder).
#include "BenchWorld.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/GameAI/NavigatorAI.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/GroundObject.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/math/Random.h"
#include "SDK/utils/RequestQueue.h"
#include "tools/datagen/AiCourseLayout.h"
#include "tools/datagen/SampleMatchLayout.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kNavBenchStep = 1.0f / 24.0f;
constexpr int kNavBenchTanks = 64;

// The mode with its actors' pass (the controllers, the navigators and the weapons' aiming) timed.
class NavBenchMode : public GameMode
{
public:
    void UpdateActors() override
    {
        const auto start = std::chrono::steady_clock::now();
        GameMode::UpdateActors();
        actorSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    double actorSeconds = 0.0;
    // A match takes its bounds from the scene's terrain when it loads; this world has no scene.
    void SetWorldBounds(const Vector3& lo, const Vector3& hi)
    {
        m_worldMin = lo;
        m_worldMax = hi;
    }
};

struct NavigatorBenchMatch
{
    NavBenchMode* mode = nullptr;
    double physicsSeconds = 0.0;
    std::unique_ptr<GeoTerrain> terrain;
    std::vector<std::unique_ptr<TankDef>> defs;
    std::vector<std::unique_ptr<PhysicsShape>> shapes;
    std::vector<std::unique_ptr<PhysicsBody>> bodies;
    bool ok = false;

    // course: the AI course with its walls; otherwise the sample skirmish's ground.
    explicit NavigatorBenchMatch(bool course)
    {
        const std::string root = BenchUseDataRoot();
        // A mode draws its match seed from the clock and reseeds the global generator with it unless one is
        // preset: preset, the wanderers' goals and so the whole run repeat from one run to the next.
        g_PresetMatchSeed = 87;
        SeedGlobalRandom(87);
        mode = new NavBenchMode();
        SetCurrentGameMode(mode);
        terrain.reset(course ? BuildTerrainFromHeightMap(AiCourse::TerrainParams()) : BuildSampleMatchTerrain());
        if (!terrain)
            return;
        BenchLoadParts(true);
        BenchStartMatchWorld(*mode, terrain.get(), kNavBenchStep);
        const float ground = terrain->GetHeight(0.0f, 0.0f);
        if (course)
            for (const AiCourse::Box& b : AiCourse::kWalls)
            {
                const float h = AiCourse::kWallHeight;
                shapes.emplace_back(PhysicsShape::CreateBox((b.x1 - b.x0) / 2, h / 2, (b.z1 - b.z0) / 2));
                Matrix at;
                at.SetTranslation(Vector3((b.x0 + b.x1) / 2, ground + h / 2, (b.z0 + b.z1) / 2));
                bodies.emplace_back(new PhysicsBody(0.0f, at, shapes.back().get(), GroundObject::kBodyGroup,
                                                    GroundObject::kBodyMask, false));
                mode->GetPhysicsWorld()->AddBody(bodies.back().get());
            }
        std::ifstream nav(root + "data/maps/edt/" + (course ? "sample_ai_course.nav" : "sample_skirmish.nav"),
                          std::ios::binary);
        const std::vector<char> bytes((std::istreambuf_iterator<char>(nav)), std::istreambuf_iterator<char>());
        auto* navigation = new GameNavigation();
        if (bytes.empty() || !navigation->Load(static_cast<int>(bytes.size()), bytes.data()))
        {
            delete navigation;
            return;
        }
        mode->SetNavigation(navigation);
        // The wanderers' random points lie within the world's bounds: left at zero, every one of them drove
        // to the origin and the 64 ended up in one heap, the physics solving a hundred contacts and more.
        const float extent = course ? AiCourse::kNavHalfExtent : SampleMatch::kNavHalfExtent;
        mode->SetWorldBounds(Vector3(-extent, 0.0f, -extent), Vector3(extent, 1000.0f, extent));
        std::ifstream stack(root + "data/configs/samples/sample_medium.stack");
        std::string build;
        if (!std::getline(stack, build))
            return;
        // An 8 x 8 grid over the middle of the mesh, each tank snapped onto it; two teams.
        const float half = (course ? AiCourse::kNavHalfExtent : SampleMatch::kNavHalfExtent) * 0.8f;
        for (int i = 0; i < kNavBenchTanks; ++i)
        {
            Vector3 at(-half + 2.0f * half * (i % 8) / 7.0f, 0.0f, -half + 2.0f * half * (i / 8) / 7.0f);
            navigation->FindNearestPoint(at, &at, nullptr, 100000.0f);
            defs.push_back(std::make_unique<TankDef>());
            TankDef* def = defs.back().get();
            def->GetStack()->FromText(build.c_str());
            def->SetPosition(at + Vector3(0.0f, 1.0f, 0.0f));
            def->actorId = -1;
            def->team = static_cast<int8_t>(i % 2);
            def->defaultAiAction = 2; // wander
            auto* tank = new TankObject(def);
            tank->Create();
            mode->AddObject(tank);
            tank->AddToPhysicsWorld(nullptr);
            mode->GetTeamList()->SetObjectTeam(tank, def->team);
            mode->EnableObject(tank);
            auto* actor = new GameActor();
            actor->SetObject(tank);
            tank->SetActor(actor);
            tank->SetupAI();
            mode->AddActor(actor);
        }
        ok = true;
    }
    ~NavigatorBenchMatch()
    {
        DeleteAllProjectiles();
        for (auto& body : bodies)
            mode->GetPhysicsWorld()->RemoveBody(body.get());
        SetCurrentGameMode(nullptr);
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        g_PresetMatchSeed = 0;
    }
    void Step()
    {
        FrameTime = kNavBenchStep;
        mode->Update();
        RequestQueue::UpdateAll();
        const auto start = std::chrono::steady_clock::now();
        mode->StepPhysics(0);
        physicsSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
};

void RunNavigatorBench(benchmark::State& state, bool course)
{
    NavigatorBenchMatch match(course);
    if (!match.ok)
    {
        state.SkipWithError("no generated data (set KORVANE_BUILD_DIR)");
        return;
    }
    GameNavigation* navigation = match.mode->GetNavigation();
    long steps = 0, mostPerStep = 0, mostExpansions = 0;
    const long plannedBefore = NavigatorAI::GetPlanningCount();
    double wall = 0.0;
    for (auto _ : state)
    {
        const long before = NavigatorAI::GetPlanningCount();
        const auto t0 = std::chrono::steady_clock::now();
        match.Step();
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const long planned = NavigatorAI::GetPlanningCount() - before;
        mostPerStep = std::max(mostPerStep, planned);
        if (planned > 0)
            mostExpansions = std::max<long>(mostExpansions, navigation->GetNodeExpansions());
        ++steps;
    }
    BenchPrintStateDigest(*match.mode, course ? "navigator_course" : "navigator_skirmish");
    const double simulated = steps * kNavBenchStep;
    state.counters["plannings_per_s"] = (NavigatorAI::GetPlanningCount() - plannedBefore) / std::max(simulated, 1e-9);
    state.counters["most_plannings_per_step"] = static_cast<double>(mostPerStep);
    state.counters["most_expansions"] = static_cast<double>(mostExpansions);
    state.counters["sim_per_wall"] = simulated / std::max(wall, 1e-9);
    // Where the step goes: the actors' pass against the physics step (the tanks' bodies and contacts).
    state.counters["ai_share"] = wall > 0.0 ? match.mode->actorSeconds / wall : 0.0;
    state.counters["physics_share"] = wall > 0.0 ? match.physicsSeconds / wall : 0.0;
}

void BM_NavigatorCourse(benchmark::State& state) { RunNavigatorBench(state, true); }
void BM_NavigatorSkirmish(benchmark::State& state) { RunNavigatorBench(state, false); }
} // namespace

BENCHMARK(BM_NavigatorCourse)->Unit(benchmark::kMicrosecond)->Iterations(24 * 60);
BENCHMARK(BM_NavigatorSkirmish)->Unit(benchmark::kMicrosecond)->Iterations(24 * 60);
