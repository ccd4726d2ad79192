// Animals and animated map objects on the generated data: the deer's state machine on a seeded global
// generator (next states, scares, water), its movement along map paths on terrain, the animated object's
// acceleration and animation clock, and map paths themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/AnimatedObjectDef.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/AnimalObject.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Model/Animation.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/StateAnimationCfg.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/math/Random.h"
#include "SDK/utils/CameraDistanceCache.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "GameObjects/MapObjectFixture.h"
#include "support/FrameStep.h"

namespace
{
// The game's uniform [0, x) of one draw, for expected values.
float UniformOf(Random& r, float x)
{
    // The shift keeps the top 53 of the 64 bits, and the factor is 1 / 2^53, so the double lies in
    // [0, 1) before it is scaled by x. Each call advances r by one draw, so the order of calls
    // must match the order of the draws being predicted.
    return float(double(r.NextU64() >> 11) * (1.0 / 9007199254740992.0)) * x;
}

// Stands in for a vehicle where only the answer to IsLandVehicle matters: as the object that
// scares a deer and as the shooter of an explosion.
struct LandVehicle : GameObject
{
    bool IsLandVehicle() override { return true; }
};

// Owns everything a test spawns. The tests work with raw pointers into these containers, which
// stay valid until objects is cleared or TearDown runs.
class AnimalTest : public MapObjectTest
{
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        // The base set-up can skip the test; the steps below need mode, so they are left out then.
        if (IsSkipped())
            return;
        // Some tests change the loaded configuration in place (entry counts, the repeatable flag),
        // so it is dropped and read again for each test.
        GetStateAnimationsMgr().Clear();
        ASSERT_TRUE(LoadStateAnimationConfigs());
        mode->SetSighting(new GameObjectSighting());
        scene = std::make_unique<Scene>();
        savedStep = FrameTime;
        FrameTime = kStep;
        // Spawning a deer already draws from the global generator, so the seed makes the starting
        // state the same on each run.
        SeedGlobalRandom(7);
    }
    void TearDown() override
    {
        // Objects go before the definitions they were spawned from, and definitions before the
        // paths they point to. A deer follows changes made to its definition after spawning, so
        // the definition must outlive it.
        objects.clear();
        defs.clear();
        paths.clear();
        MapObjectTest::TearDown();
        // The scene holds a bare pointer to the terrain, so it goes first.
        scene.reset();
        terrain.reset();
        // Running effects go before the configurations they were raised from.
        ClearEffects();
        PCfgMgr::Reset();
        GetStateAnimationsMgr().Clear();
        FrameTime = savedStep;
    }

    // A terrain from a generated height map, shown by the scene.
    void UseTerrain(const char* file, float size, const Vector3& position, bool centred)
    {
        TerrainBuildParams params;
        params.heightMapFile = file;
        params.terrainSize = size;
        params.position = position;
        params.centred = centred;
        params.withoutGraphics = true;
        terrain.reset(BuildTerrainFromHeightMap(params));
        // A fatal assertion leaves only this helper, not the calling test; it keeps a null terrain
        // from reaching the scene.
        ASSERT_NE(terrain, nullptr);
        scene->world.terrain = terrain.get();
    }
    // Points laid on the ground unless floating (then the path keeps their heights).
    MapPathDef* Path(std::initializer_list<Vector3> points, bool floating = false)
    {
        paths.push_back(std::make_unique<MapPathDef>());
        for (const Vector3& p : points)
        {
            // Each point has its own allocation, so the pointer given to the path stays good when
            // the vector grows.
            pathPoints.push_back(std::make_unique<MapPointDef>());
            pathPoints.back()->pos = p;
            pathPoints.back()->floating = floating;
            paths.back()->AddPoint(pathPoints.back().get());
        }
        return paths.back().get();
    }
    // Spawns a deer from the "deer" configuration, keeps its definition alive in defs and enters
    // it in the mode. Spawning uses up random draws, so a test that predicts later draws must seed
    // after this call.
    AnimalObject* Deer(MapPathDef* path = nullptr, const Vector3& at = Vector3())
    {
        auto def = std::make_unique<AnimalObjectDef>();
        def->SetConfigName("deer");
        def->path = path;
        def->maxSpeed = 10.0f;
        def->pos = at;
        AnimalObject* deer = static_cast<AnimalObject*>(def->SpawnObject());
        defs.push_back(std::move(def));
        objects.emplace_back(deer);
        mode->AddObject(deer);
        return deer;
    }
    // One fixed step of the match as these objects see it.
    void Step()
    {
        CameraDistanceCache::GetInstance()->Clear();
        // The sighting is updated before the objects, so an explosion queued before a step can
        // scare an animal within that same step.
        mode->GetSighting()->Update();
        for (auto& o : objects)
            o->Update();
    }

    std::unique_ptr<Scene> scene;
    std::unique_ptr<GeoTerrain> terrain;
    // Declared before paths and so destroyed after them, since the paths were given bare pointers
    // to these points.
    std::vector<std::unique_ptr<MapPointDef>> pathPoints;
    std::vector<std::unique_ptr<MapPathDef>> paths;
    std::vector<std::unique_ptr<ObjectDef>> defs;
    std::vector<std::unique_ptr<GameObject>> objects;
    float savedStep = 0.0f;
};
} // namespace

// Replays the draws of the spawn on a copy of the generator and compares each result, then checks
// the model, the walk clip and the root-motion joint of the first deer.
TEST_F(AnimalTest, CreationDrawsTimeStateAndPathStartThenLoadsTheConfiguredModel)
{
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u})
    {
        SeedGlobalRandom(seed);
        // A copy: drawing from it foretells the global generator's values without using them up.
        Random probe = GlobalRandom();
        // This value is not compared, but its draw must still be made; without it each later draw
        // would be one place off.
        const float firstTime = UniformOf(probe, 2.0f);
        (void)firstTime; // replaced once the model is known
        // The two low bits are both 0 for one value in four, so a quarter of the seeds should
        // start walking and the rest standing.
        const int state = (probe.NextU32() & 3u) == 0 ? ANIMAL_WALKING : ANIMAL_STANDING;
        const float pathStart = UniformOf(probe, 5.0f);
        // A second draw from the same range as the first, added to the start of animation 0 rather
        // than used as the time itself.
        const float modelTime = UniformOf(probe, 2.0f);

        AnimalObject* deer = Deer();
        EXPECT_EQ(deer->GetAnimalState(), state) << seed;
        EXPECT_FLOAT_EQ(deer->GetPathParameter(), pathStart);
        ASSERT_NE(deer->GetAnimatedModel(), nullptr);
        EXPECT_FLOAT_EQ(deer->GetCurrentTime(), deer->GetAnimatedModel()->GetAnimationStart(0) + modelTime);
        EXPECT_FLOAT_EQ(deer->GetStateTimer(), 3.0f);
        EXPECT_EQ(deer->GetTeamId(), AnimalObject::kNeutralTeam);
    }
    // objects still holds all six deer, and only deer, so the cast holds.
    AnimalObject* deer = objects.empty() ? nullptr : static_cast<AnimalObject*>(objects[0].get());
    ASSERT_NE(deer, nullptr);
    Model* model = deer->GetModel();
    ASSERT_NE(model, nullptr);
    EXPECT_NE(std::string(model->fileName).find("sample_deer.glm"), std::string::npos);
    // The walking state plays the model's "walk" clip; the hip is the root-motion joint.
    const StateAnimationCfg* cfg = deer->GetStateConfig();
    ASSERT_NE(cfg, nullptr);
    AnimClip* walk = model->FindClip("walk");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(cfg->GetClipIndex(ANIMAL_WALKING, 0), walk->index);
    GameObjectModel* gom = deer->GetAnimatedModel();
    EXPECT_TRUE(gom->rootMotionOn);
    EXPECT_STREQ(gom->GetJoint(gom->rootMotionJoint)->limb->name, "Bip001");
}

// Lets the walking timer run out under different seeds until each of the three next states has
// been seen, then follows the blend weight down to zero.
TEST_F(AnimalTest, WalkingTimerRunsOutIntoStandingActionOrRunningAndCrossfadesOverOneSecond)
{
    struct Outcome
    {
        int state;
        float timer; // seconds
    };
    // Indexed by the draw modulo 3: a remainder of 0 means standing for 10 s, 1 the action for 3
    // s, 2 running for 23 s.
    const Outcome byChoice[3] = {{ANIMAL_STANDING, 10.0f}, {ANIMAL_ACTION, 3.0f}, {ANIMAL_RUNNING, 23.0f}};
    bool seen[3] = {};
    for (uint32_t seed = 1; seed <= 40 && !(seen[0] && seen[1] && seen[2]); ++seed)
    {
        AnimalObject* deer = Deer();
        // Half a step is left, so the very next Step uses up the timer and makes the choice.
        deer->SetAnimalState(ANIMAL_WALKING, kStep * 0.5f);
        // Seeded after the spawn and the state change, so that the choice is the first draw of the
        // step.
        SeedGlobalRandom(seed);
        Random probe = GlobalRandom();
        const int k = int(probe.NextU32() % 3u);
        Step();
        EXPECT_EQ(deer->GetPreviousState(), ANIMAL_WALKING);
        EXPECT_EQ(deer->GetAnimalState(), byChoice[k].state) << "seed " << seed;
        EXPECT_FLOAT_EQ(deer->GetStateTimer(), byChoice[k].timer);
        // The new state starts at weight 1 and already loses one step's worth in the step that
        // enters it.
        EXPECT_FLOAT_EQ(deer->GetBlendWeight(), 1.0f - kStep);
        seen[k] = true;
        // With an earlier deer still in the list, its update would come first and could take the
        // draw that the probe foretold.
        objects.clear();
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2]);

    AnimalObject* deer = Deer();
    deer->SetAnimalState(ANIMAL_WALKING, kStep * 0.5f);
    // At 24 steps a second, 23 steps leave about 1/24 of the weight. The two further steps pass
    // the full second with one to spare for rounding, and the weight must stop at exactly 0.
    for (int i = 0; i < 23; ++i)
        Step();
    EXPECT_GT(deer->GetBlendWeight(), 0.0f);
    Step();
    Step();
    EXPECT_EQ(deer->GetBlendWeight(), 0.0f);
}

// Queues one explosion per case at a given distance and age, then checks the state and timer after
// a single step, for four seeds each.
TEST_F(AnimalTest, ExplosionOfTheLastSecondScares)
{
    struct Case
    {
        const char* name;
        int state;
        float distance; // world units from the animal
        float age;      // seconds since the explosion
        bool randomPick; // standing far away: the random bit picks the action or running
        int expected;    // when not random; the timer is then kept
    };
    // Only the first row depends on the random bit. The last row ages the explosion to 1.5 s, past
    // the one second in which it still scares.
    const Case cases[] = {
        {"standing far", ANIMAL_STANDING, 10.0f, 0.0f, true, 0},
        {"standing within 2 units", ANIMAL_STANDING, 1.5f, 0.0f, false, ANIMAL_RUNNING},
        {"in the action", ANIMAL_ACTION, 30.0f, 0.0f, false, ANIMAL_RUNNING},
        {"already running", ANIMAL_RUNNING, 5.0f, 0.0f, false, ANIMAL_RUNNING},
        {"swimming", ANIMAL_SWIMMING, 5.0f, 0.0f, false, ANIMAL_SWIMMING},
        {"too old", ANIMAL_STANDING, 5.0f, 1.5f, false, ANIMAL_STANDING},
    };
    for (const Case& c : cases)
    {
        for (uint32_t seed : {11u, 12u, 13u, 14u})
        {
            // A new sighting for each run, so that the explosion of the run before cannot scare
            // this deer.
            mode->SetSighting(new GameObjectSighting());
            AnimalObject* deer = Deer();
            // 50 s is too long to run out here and differs from the timers a scare sets, so a kept
            // timer can be told from a new one.
            deer->SetAnimalState(c.state, 50.0f);
            mode->GetSighting()->QueueExplosion(Vector3(c.distance, 0.0f, 0.0f), nullptr, nullptr);
            // Ages the explosion without updating the deer: no rounds for age 0, about 36 for 1.5
            // s at 24 steps a second.
            for (float t = 0.0f; t < c.age; t += kStep)
                mode->GetSighting()->Update();
            SeedGlobalRandom(seed);
            Random probe = GlobalRandom();
            const bool runs = (probe.NextU32() & 1u) != 0;
            Step();
            if (c.randomPick)
            {
                EXPECT_EQ(deer->GetAnimalState(), runs ? ANIMAL_RUNNING : ANIMAL_ACTION) << c.name;
                // A timer set by the scare still has its full 26 or 3 s when the step ends, while
                // a kept one, checked below, has lost that step.
                EXPECT_FLOAT_EQ(deer->GetStateTimer(), runs ? 26.0f : 3.0f) << c.name;
            }
            else
            {
                EXPECT_EQ(deer->GetAnimalState(), c.expected) << c.name;
                EXPECT_FLOAT_EQ(deer->GetStateTimer(), 50.0f - kStep) << c.name;
            }
            objects.clear();
        }
    }
}

// Puts a vehicle just inside and just outside 20 units from a standing deer at the origin.
TEST_F(AnimalTest, LandVehicleWithinTwentyUnitsScaresEveryStepUntilTheAnimalRuns)
{
    for (float distance : {19.9f, 20.1f})
    {
        AnimalObject* deer = Deer();
        deer->SetAnimalState(ANIMAL_STANDING, 50.0f);
        auto* tank = new LandVehicle();
        objects.emplace_back(tank);
        tank->SetPosition(Vector3(distance, 0.0f, 0.0f));
        mode->AddObject(tank);
        Step();
        // The first step may only bring the standing deer into the action, by the random bit; the
        // second scares it out of the action into running. One step would make the result depend
        // on the seed.
        Step();
        if (distance < 20.0f)
            EXPECT_EQ(deer->GetAnimalState(), ANIMAL_RUNNING);
        else
            EXPECT_EQ(deer->GetAnimalState(), ANIMAL_STANDING);
        objects.clear();
    }
}

// A state whose entry does not repeat must not outlast its clip, even when the scare keeps a
// longer timer.
TEST_F(AnimalTest, NotRepeatableEntriesLastAtMostTheirAnimation)
{
    AnimalObject* deer = Deer();
    StateAnimationCfg* cfg = FindStateAnimationConfig("deer");
    ASSERT_NE(cfg, nullptr);
    // Changes the shared configuration itself, which the deer reads; the next set-up loads it
    // afresh.
    cfg->GetEntry(ANIMAL_RUNNING, 0)->m_repeatable = false;
    deer->SetAnimalState(ANIMAL_STANDING, 50.0f);
    deer->Scare(1.0f); // close: runs, the timer kept but cut to the run's length
    EXPECT_EQ(deer->GetAnimalState(), ANIMAL_RUNNING);
    // Scare is called directly and no step follows, so the timer equals the clip's length with
    // nothing taken off.
    EXPECT_FLOAT_EQ(deer->GetStateTimer(),
                    deer->GetAnimatedModel()->GetAnimationLength(cfg->GetClipIndex(ANIMAL_RUNNING, 0)));
}

// Empties the standing and swimming rows of the table, then checks that standing falls back to
// animation 0 and pace 1, and that EnterWater leaves the state alone.
TEST_F(AnimalTest, StatesWithoutEntriesPlayAnimationZeroAtPaceOneAndRefuseWater)
{
    AnimalObject* deer = Deer();
    StateAnimationCfg* cfg = FindStateAnimationConfig("deer");
    ASSERT_NE(cfg, nullptr);
    cfg->stateTable[ANIMAL_STANDING].entryCount = 0;
    cfg->stateTable[ANIMAL_SWIMMING].entryCount = 0;

    // Standing is one of three choices, so new seeds are tried until it comes up. A deer that was
    // created standing passes the loop without a round.
    for (uint32_t seed = 1; seed <= 40 && deer->GetAnimalState() != ANIMAL_STANDING; ++seed)
    {
        SeedGlobalRandom(seed);
        deer->SetAnimalState(ANIMAL_WALKING, kStep * 0.5f);
        Step();
    }
    ASSERT_EQ(deer->GetAnimalState(), ANIMAL_STANDING);
    EXPECT_EQ(deer->GetEntryIndex(ANIMAL_STANDING), 0);
    // The timer far exceeds the 8 s stepped below, so the deer stays standing while the blend ends
    // and the pace settles.
    deer->SetAnimalState(ANIMAL_STANDING, 500.0f);
    for (int i = 0; i < 24 * 8; ++i)
        Step();
    EXPECT_EQ(deer->GetCurrentAnimation(), 0);
    EXPECT_NEAR(deer->GetTargetSpeed(), 1.0f, 0.01f); // the deer's standing entry would say 0

    deer->SetAnimalState(ANIMAL_WALKING, 50.0f);
    deer->EnterWater();
    EXPECT_EQ(deer->GetAnimalState(), ANIMAL_WALKING);
}

// Follows one deer down a ramp into the water, checks how it floats there, and then puts it
// ashore.
TEST_F(AnimalTest, WalksIntoWaterSwimsSinkingPitchedAndLeavesOnLand)
{
    // The ramp rises along x: below 0 near x = 0 with the base at -60.
    UseTerrain("data/maps/heightmaps/ramp_k4.raw", 160.0f, Vector3(0.0f, -60.0f, 0.0f), false);
    // These two checks make sure that the path really leads from ground above 0 to ground below 0;
    // without them a changed height map could fail the test for the wrong reason.
    ASSERT_LT(terrain->GetHeight(10.0f, 50.0f), 0.0f);
    ASSERT_GT(terrain->GetHeight(100.0f, 50.0f), 0.0f);
    // Floating, so the points keep height 0 and are not laid on the sunken ground.
    MapPathDef* path = Path({Vector3(100.0f, 0.0f, 50.0f), Vector3(5.0f, 0.0f, 50.0f)}, true);
    AnimalObject* deer = Deer(path, Vector3(100.0f, 0.0f, 50.0f));
    deer->SetAnimalState(ANIMAL_WALKING, 500.0f);
    int steps = 0;
    // Bounded to 120 s of steps, so a deer that never reaches the water fails the assertion below
    // instead of hanging the test. The 500 s timer cannot run out before that.
    for (; steps < 24 * 120 && deer->GetAnimalState() != ANIMAL_SWIMMING; ++steps)
        Step();
    ASSERT_EQ(deer->GetAnimalState(), ANIMAL_SWIMMING);
    EXPECT_EQ(deer->GetPreviousState(), ANIMAL_WALKING);
    EXPECT_FLOAT_EQ(deer->GetStateTimer(), 20.0f);

    // At the path's end in deep water the animal settles at -1.2, pitched 2 degrees.
    for (int i = 0; i < 24 * 10; ++i)
    {
        Step();
        // Renews the timer at each step, so that swimming cannot end while depth and pitch settle.
        deer->SetAnimalState(ANIMAL_SWIMMING, 20.0f);
    }
    EXPECT_NEAR(deer->GetPosition().y, AnimalObject::kSwimDepth, 1e-3f);
    const Matrix& world = deer->GetTransform();
    // Elements 4 to 6 are the matrix's y axis, the animal's up direction in the world.
    const Vector3 up(world.m[4], world.m[5], world.m[6]);
    // The same heading without the pitch. The pitch is applied to the transform only, not to the
    // orientation, so the angle between the two up axes is the pitch alone.
    const Matrix levelWorld = MakeRotationTranslationMatrix(deer->GetOrientation(), Vector3());
    const Vector3 level(levelWorld.m[4], levelWorld.m[5], levelWorld.m[6]);
    // Rounding can push the dot product of two unit vectors slightly above 1, where acos gives
    // NaN; hence the min. For 2 degrees the product is about 0.9994.
    EXPECT_NEAR(std::acos(std::min(1.0f, Vector3::Dot(up, level))) * 180.0f / float(M_PI), 2.0f, 0.05f);

    // Back on land (the path dropped, the animal set ashore) it walks for 15 s.
    static_cast<AnimalObjectDef*>(defs.back().get())->path = nullptr;
    deer->SetPosition(Vector3(100.0f, 0.0f, 50.0f));
    Step();
    EXPECT_EQ(deer->GetAnimalState(), ANIMAL_WALKING);
    EXPECT_EQ(deer->GetPreviousState(), ANIMAL_SWIMMING);
    EXPECT_FLOAT_EQ(deer->GetStateTimer(), 15.0f);
}

TEST_F(AnimalTest, HiddenAnimalsAdvanceTheirClocksWithoutPosing)
{
    AnimalObject* deer = Deer();
    deer->SetAnimalState(ANIMAL_WALKING, 50.0f);
    for (int i = 0; i < 30; ++i)
        Step(); // past the first blend
    JointInstance* legs = deer->GetAnimatedModel()->FindJointByName("Bip001 Legs");
    ASSERT_NE(legs, nullptr);
    // Hidden comes first, then near, on the same deer: the clock must move at both levels, the leg
    // joint only at the near one.
    for (int lod : {int(LOD_HIDDEN), int(LOD_NEAR)})
    {
        deer->SetLodLevel(lod);
        const Matrix before = legs->local;
        const float time = deer->GetCurrentTime();
        Step();
        EXPECT_NE(deer->GetCurrentTime(), time);
        bool moved = false;
        // One element out of 16 that differs by more than 1e-6 counts as movement.
        for (int i = 0; i < 16; ++i)
            moved |= std::fabs(before.m[i] - legs->local.m[i]) > 1e-6f;
        EXPECT_EQ(moved, lod != LOD_HIDDEN) << "level " << lod;
    }
}

// Runs first without the dust configuration and then with it, to show that the interval timer
// restarts in either case.
TEST_F(AnimalTest, RunningRaisesDustAheadWhenTheEffectExists)
{
    AnimalObject* deer = Deer();
    deer->SetAnimalState(ANIMAL_RUNNING, 50.0f);
    Step();
    EXPECT_EQ(GetManagedEffectCount(), 0);
    EXPECT_FLOAT_EQ(deer->GetDustTimer(), AnimalObject::kDustInterval);
    // Registered only after the first step, which therefore had nothing to raise; the next time
    // the interval ends, the effect is found.
    PConfig* dust = PCfgMgr::Register("env_dust_short.psc");
    dust->sizeScale = 2.0f;
    // Three steps are enough for the interval to end, and the count of 1 shows that dust is not
    // raised at each step.
    for (int i = 0; i < 3; ++i)
        Step();
    EXPECT_EQ(GetManagedEffectCount(), 1);
}

// Checks a whole herd at once: each deer advances, stays on the ground and keeps walking until a
// single explosion reaches them all.
TEST_F(AnimalTest, TenDeerWalkTheirPathsOnTheHillsAndOneExplosionScaresThemAll)
{
    UseTerrain("data/maps/heightmaps/hills_k8.raw", 1024.0f, Vector3(0.0f, -100.0f, 0.0f), true);
    std::vector<AnimalObject*> herd;
    for (int i = 0; i < 10; ++i)
    {
        // Gives each deer a lane of its own, 20 units apart, from z = -100 to z = 80.
        const float z = -100.0f + 20.0f * float(i);
        AnimalObject* deer = Deer(Path({Vector3(-60.0f, 0.0f, z), Vector3(0.0f, 0.0f, z + 5.0f), Vector3(60.0f, 0.0f, z)}));
        deer->SetAnimalState(ANIMAL_WALKING, 60.0f);
        herd.push_back(deer);
    }
    // The deer spawn at the origin, and this step puts them on their paths. Taken earlier, the
    // start positions would count that jump as walking.
    Step();
    std::vector<Vector3> start;
    for (AnimalObject* deer : herd)
        start.push_back(deer->GetPosition());
    for (int i = 0; i < 96; ++i)
        Step();
    for (size_t i = 0; i < herd.size(); ++i)
    {
        const Vector3 p = herd[i]->GetPosition();
        EXPECT_GT(Vector3::Distance(p, start[i]), 1.0f) << "deer " << i;
        EXPECT_NEAR(p.y, terrain->GetHeight(p.x, p.z), 1e-3f) << "deer " << i;
        EXPECT_EQ(herd[i]->GetAnimalState(), ANIMAL_WALKING);
    }
    // More than 300 units from the lanes, so the scare cannot depend on a deer being near.
    mode->GetSighting()->QueueExplosion(Vector3(300.0f, 10.0f, 300.0f), nullptr, nullptr);
    Step();
    for (AnimalObject* deer : herd)
    {
        EXPECT_TRUE(deer->GetAnimalState() == ANIMAL_RUNNING || deer->GetAnimalState() == ANIMAL_ACTION);
        EXPECT_EQ(deer->GetPreviousState(), ANIMAL_WALKING);
    }
}

// The configurations are cleared after set-up loaded them. Without a model there is no body
// either, and even a valid path of two points must not move the animal from its definition's
// position.
TEST_F(AnimalTest, WithoutAnyConfigurationTheAnimalHasNoModelAndStands)
{
    GetStateAnimationsMgr().Clear();
    AnimalObject* deer = Deer(Path({Vector3(0, 0, 0), Vector3(50, 0, 0)}), Vector3(3.0f, 0.0f, 4.0f));
    EXPECT_EQ(deer->GetModel(), nullptr);
    EXPECT_EQ(deer->GetAnimatedModel(), nullptr);
    EXPECT_EQ(deer->GetPhysicsBody(), nullptr);
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_EQ(deer->GetPosition(), Vector3(3.0f, 0.0f, 4.0f));
}

// Checks the two bodies of an animated object: a box that follows the model's bounds and scale,
// and a sphere of fixed radius.
TEST_F(AnimalTest, BodiesAreAKinematicBoxAndSphereSensorWithoutContactResponse)
{
    auto def = std::make_unique<AnimatedObjectDef>();
    def->model = LoadModel("data/models/anims/sample_deer.glm");
    ASSERT_NE(def->model, nullptr);
    // A different factor on x, y and z, so that mixed-up axes would show in the box's size.
    def->scl = Vector3(2.0f, 1.0f, 3.0f);
    GameObject* object = def->SpawnObject();
    objects.emplace_back(object);
    PhysicsBody* body = object->GetPhysicsBody();
    PhysicsBody* sensor = object->GetSecondBody();
    ASSERT_NE(body, nullptr);
    ASSERT_NE(sensor, nullptr);
    struct Expect
    {
        PhysicsBody* body;
        uint16_t group, mask;
    } expects[2] = {{body, AnimatedObject::kBodyGroup, AnimatedObject::kBodyMask},
                    {sensor, AnimatedObject::kSensorGroup, AnimatedObject::kSensorMask}};
    for (const Expect& e : expects)
    {
        EXPECT_EQ(e.body->GetCollisionGroup(), e.group);
        EXPECT_EQ(e.body->GetCollisionMask(), e.mask);
        EXPECT_TRUE(e.body->IsKinematic());
        EXPECT_NE(e.body->GetCollisionFlags() & 4, 0);
        // The cast gives the pointer of the base that the body stores, so both sides of the
        // comparison have the same type.
        EXPECT_EQ(e.body->GetCollisionObject(), static_cast<CollisionObject*>(object));
    }
    const Vector3 half = (def->model->boundsMax - def->model->boundsMin) * 0.5f;
    const Vector3 box = body->GetShape()->GetLocalBounds().halfExtents;
    // Half the model's extent times the scale on that axis: a half width of 0.5 becomes 1.0 on x
    // and 1.5 on z.
    EXPECT_NEAR(box.x, half.x * 2.0f, 0.05f);
    EXPECT_NEAR(box.y, half.y, 0.05f);
    EXPECT_NEAR(box.z, half.z * 3.0f, 0.05f);
    // The sensor's radius is a constant; the scale of 2 on x must not change it.
    EXPECT_NEAR(sensor->GetShape()->GetLocalBounds().halfExtents.x, AnimatedObject::kSensorRadius, 0.1f);
    // Neither body of an object without a vehicle moves a weapon base: the object's transform stands in.
    EXPECT_EQ(object->GetWeaponBaseTransform(nullptr).GetTranslation(), object->GetTransform().GetTranslation());
    EXPECT_EQ(object->GetWeaponMountDirection(nullptr), Vector3(0.0f, 0.0f, -1.0f));
    defs.push_back(std::move(def));
}

// Repeats the object's motion step by step and compares speed, distance along the path, animation
// clock and final pose.
TEST_F(AnimalTest, AnimatedObjectAcceleratesToItsMaximumAndLoopsAtTwiceRealTime)
{
    auto def = std::make_unique<AnimatedObjectDef>();
    def->model = LoadModel("data/models/anims/sample_deer.glm");
    def->maxSpeed = 25.0f;
    // 2000 units is far more than the object covers in 4 s, so the end of the path plays no part.
    def->path = Path({Vector3(0.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, -2000.0f)});
    auto* object = static_cast<AnimatedObject*>(def->SpawnObject());
    objects.emplace_back(object);
    defs.push_back(std::move(def));
    float expectedSpeed = 0.0f;
    float expectedDistance = 0.0f;
    float previousSpeed = 0.0f;
    for (int i = 1; i <= 24 * 4; ++i)
    {
        Step();
        // Speed is raised before it is used for the distance. At 24 steps a second, 25 is reached
        // after 60 steps (2.5 s), and the 96 steps cover about 69.3 units.
        expectedSpeed = std::min(expectedSpeed + 10.0f * kStep, 25.0f);
        expectedDistance += expectedSpeed * kStep;
        EXPECT_FLOAT_EQ(object->GetSpeed(), expectedSpeed);
        EXPECT_GE(object->GetSpeed(), previousSpeed);
        previousSpeed = object->GetSpeed();
        // Checked early, as the clock wraps once the clip loops: five steps must have advanced it
        // by ten.
        if (i == 5)
        {
            EXPECT_NEAR(object->GetAnimationTime(), 10.0f * kStep, 1e-5f);
        }
    }
    EXPECT_FLOAT_EQ(object->GetSpeed(), 25.0f);
    EXPECT_NEAR(object->GetPathParameter(), expectedDistance, 1e-2f);
    // Along -z the path's heading is 0; the world is turned half round and stands on the ground at 0.
    const Matrix& world = object->GetTransform();
    EXPECT_NEAR(world.m[0], -1.0f, 1e-4f);
    EXPECT_NEAR(world.m[10], -1.0f, 1e-4f);
    // The object stands at the midpoint of two path samples, one at its distance and one a spacing
    // behind, so it trails the distance covered by half a spacing.
    EXPECT_NEAR(object->GetPosition().z, -(expectedDistance - AnimatedObject::kPathSampleSpacing * 0.5f), 0.05f);
    EXPECT_EQ(object->GetPosition().y, 0.0f);
}

// A single point gives no direction. The object must keep its definition's position, and its
// matrix must not pick up NaN or infinity from a path without length.
TEST_F(AnimalTest, PathsOfFewerThanTwoPointsLeaveTheObjectInPlace)
{
    auto def = std::make_unique<AnimatedObjectDef>();
    def->model = LoadModel("data/models/anims/sample_deer.glm");
    def->pos = Vector3(7.0f, 0.0f, 9.0f);
    def->path = Path({Vector3(1.0f, 0.0f, 1.0f)});
    GameObject* object = def->SpawnObject();
    objects.emplace_back(object);
    defs.push_back(std::move(def));
    for (int i = 0; i < 5; ++i)
        Step();
    EXPECT_EQ(object->GetPosition(), Vector3(7.0f, 0.0f, 9.0f));
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(object->GetTransform().m[i]));
}

// Tests the path on its own, first empty and then with three points in a straight line.
TEST(MapPath, SamplesLengthsAndPoses)
{
    MapPathDef path;
    // Values other than zero, so that a failed call that wrote to its outputs would be noticed.
    Vector3 position(5.0f, 5.0f, 5.0f), angles(1.0f, 1.0f, 1.0f);
    EXPECT_FALSE(path.BuildFromPoints());
    EXPECT_FALSE(SamplePathPose(&path, 3.0f, 4.0f, true, position, angles));
    EXPECT_EQ(position, Vector3(5.0f, 5.0f, 5.0f));

    MapPointDef points[3];
    const Vector3 at[3] = {Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(20, 0, 0)};
    for (int i = 0; i < 3; ++i)
    {
        points[i].pos = at[i];
        path.AddPoint(&points[i]);
    }
    ASSERT_TRUE(path.BuildFromPoints());
    // Three points have two gaps between them, each cut into the same number of segments.
    EXPECT_EQ(path.GetSampleCount(), 2 * MapPathDef::kSegmentsPerPoint);
    // The chord from the last sample back to the first counts too.
    EXPECT_NEAR(path.GetPathLength(), 40.0f, 0.05f);
    // Distances outside the path are held to its ends: -3 gives the first point, 500 the last.
    EXPECT_EQ(path.GetPointAtDistance(-3.0f), Vector3(0, 0, 0));
    EXPECT_NEAR(path.GetPointAtDistance(500.0f).x, 20.0f, 1e-4f);

    // Forward: the midpoint of the points at d and d - 4, heading +x (yaw -pi/2), level.
    ASSERT_TRUE(SamplePathPose(&path, 8.0f, 4.0f, true, position, angles));
    EXPECT_NEAR(position.x, 6.0f, 0.01f);
    EXPECT_NEAR(angles.y, -float(M_PI) * 0.5f, 1e-3f);
    EXPECT_NEAR(angles.x, 0.0f, 1e-4f);
    // Backward, the second point lies ahead on the path: 8 and 12 have their midpoint at 10, and
    // the heading turns round to -x.
    ASSERT_TRUE(SamplePathPose(&path, 8.0f, 4.0f, false, position, angles));
    EXPECT_NEAR(position.x, 10.0f, 0.01f);
    EXPECT_NEAR(angles.y, float(M_PI) * 0.5f, 1e-3f);
}

// Queues three explosions one step apart and asks for them by age, by count and from a point of
// its own choosing.
TEST(Sighting, RecentExplosionsNewestFirstUpToAgeAndCount)
{
    const float saved = FrameTime;
    // At half a second a step, the three explosions are half a second apart in age, so a limit of
    // 1 s leaves out the oldest.
    FrameTime = 0.5f;
    GameObjectSighting sighting;
    LandVehicle shooter;
    for (float x : {1.0f, 2.0f, 3.0f})
    {
        sighting.QueueExplosion(Vector3(x, 0, 0), &shooter, nullptr);
        sighting.Update();
    }
    Array<GameObjectSighting::ExplosionInfo*> found;
    sighting.GetRecentExplosions(1.0f, Vector3(), 10, found);
    ASSERT_EQ(found.Length(), 2);
    EXPECT_EQ(found[0]->position.x, 3.0f);
    EXPECT_EQ(found[1]->position.x, 2.0f);
    found.Clear(); // the query appends
    sighting.GetRecentExplosions(5.0f, Vector3(3, 0, 0), 1, found); // the one at the asking point is skipped
    ASSERT_EQ(found.Length(), 1);
    EXPECT_EQ(found[0]->position.x, 2.0f);
    // The results point to the sighting's own records, so removing the shooter shows through the
    // pointer obtained earlier.
    sighting.RemoveObject(&shooter);
    EXPECT_EQ(found[0]->shooter, nullptr);
    // Another 15 s, after which the sighting has dropped its explosions; found is not read again
    // after this.
    for (int i = 0; i < 30; ++i)
        sighting.Update();
    EXPECT_EQ(sighting.GetExplosionCount(), 0);
    FrameTime = saved;
}
