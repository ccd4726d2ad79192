// Named spawners: which file each event picks, the draws they consume, the sparks limit and ground
// placement without a scene.
#include "effect/ParticleTestSupport.h"

#include "Game/GameObjects/GameEffectsCollection.h"
#include "SDK/effect/particles/EffectsCollection.h"

namespace
{
// Registers the configurations by name in the cache, so the spawners find them without any file on
// disk. A name missing from this list makes its spawner return nothing.
struct CollectionTest : EffectTest
{
    void SetUp() override
    {
        // Has to come first: the base set-up resets the configuration cache and would throw away
        // everything registered below it.
        EffectTest::SetUp();
        for (const char* n : {"eplosion.psc", "eplosion2.psc", "eplosion3.psc", "eplosion4.psc", "eplosion2_rays.psc",
                              "eplosion4_gnd.psc", "eplosion3_gnd.psc", "sticky_bomb.psc", "splash_damage.psc",
                              "env_sparks.psc", "env_dust.psc", "env_debris_concrete.psc", "env_debris_s.psc",
                              "ground_shell_impact.psc", "vehicle_death.psc", "death_vehicle2.psc",
                              "vehicle_death4.psc", "mine_splash.psc", "building_explode.psc"})
            MakeConfig(n);
        // The time of the last sparks is shared by all collections, so without this reset a
        // previous test could suppress the first sparks of the next one.
        EffectsCollection::ResetSparksTime();
    }
    // The names of the pending systems' configurations, in hand-over order.
    std::vector<std::string> Spawned()
    {
        // The spawners only queue their systems; the flush makes them visible to the walk below.
        FlushEffectQueues();
        std::vector<std::string> names;
        // The cast holds because these spawners create particle systems and nothing else is added
        // in these tests. The name is copied into a string, so it outlives the deletion that
        // follows.
        for (IEffect* e = FirstLiveEffect(); e; e = NextLiveEffect(e))
            names.push_back(static_cast<PSystem*>(e)->config->name.c_str());
        // Each call starts from an empty manager, so the names returned belong to the spawns since
        // the previous call.
        DeleteAllEffects();
        return names;
    }
    EffectsCollection fx;
};
} // namespace

// A fixed kind must still consume one random number, so that the sequence seen by later code does
// not depend on the kind. The second number after seed 3 is noted; when the spawn has drawn
// exactly one, the next draw equals it.
TEST_F(CollectionTest, KindsFixTheFileButStillDrawOnce)
{
    SeedGlobalRandom(3);
    GlobalRandom().NextU64();
    const uint64_t after = GlobalRandom().NextU64();
    SeedGlobalRandom(3);
    fx.SpawnExplosion(Vector3{}, Vector3{0, 1, 0}, 1.0f, 2);
    EXPECT_EQ(GlobalRandom().NextU64(), after);
    EXPECT_EQ(Spawned(), std::vector<std::string>{"sticky_bomb.psc"});
    fx.SpawnShellImpact(Vector3{}, 1.0f, 1);
    EXPECT_EQ(Spawned(), std::vector<std::string>{"splash_damage.psc"});
}

// Surfaces 0, 3, 5 and 12 add a second system, while 1, 11 and 13 leave the explosion alone. The
// neighbours 11 and 13 check that 12 is matched exactly and not as part of a range.
TEST_F(CollectionTest, HitExplosionsAddTheDebrisOfTheSurface)
{
    struct Case
    {
        int surface;
        const char* debris;
    } cases[] = {{0, "env_dust.psc"}, {1, nullptr}, {3, "env_sparks.psc"}, {5, "env_debris_s.psc"},
                 {12, "env_debris_concrete.psc"}, {11, nullptr}, {13, nullptr}};
    for (const Case& c : cases)
    {
        fx.SpawnHitExplosion(c.surface, Vector3{}, Vector3{0, 1, 0}, 3.0f);
        FlushEffectQueues();
        const int n = GetLiveEffectCount();
        EXPECT_EQ(n, c.debris ? 2 : 1) << c.surface;
        for (IEffect* e = FirstLiveEffect(); e; e = NextLiveEffect(e))
        {
            PSystem* s = static_cast<PSystem*>(e);
            // The test for a null name comes first, so the comparison with a C string is not
            // reached for surfaces without debris.
            const bool debris = c.debris && s->config->name == c.debris;
            EXPECT_EQ(s->sizeScale, debris ? 1.0f : 3.0f) << "the debris keeps its own size";
        }
        DeleteAllEffects();
    }
}

// The second call follows at once, well inside the interval, so it must be dropped without
// queueing anything.
TEST_F(CollectionTest, SparksComeAtMostOnceInAThirtiethOfASecond)
{
    fx.SpawnSparks(Vector3{}, Vector3{0, 1, 0}, 1.0f);
    fx.SpawnSparks(Vector3{}, Vector3{0, 1, 0}, 1.0f);
    EXPECT_EQ(Spawned().size(), 1u);
}

// With no scene there is no ground to find, so the height 7 must come back unchanged instead of
// being replaced by zero. The scale is still applied.
TEST_F(CollectionTest, GroundPlacementWithoutASceneKeepsTheGivenPoint)
{
    PSystem* s = SpawnEffectOnGround("env_dust.psc", Vector3{1, 7, 2}, 2.0f);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->position.y, 7.0f);
    EXPECT_EQ(s->direction.x, 1.0f);
    EXPECT_EQ(s->direction.z, 1.0f);
    EXPECT_EQ(s->sizeScale, 2.0f);
    // An unknown configuration yields a null system, so callers of SpawnEffect must check the
    // result before using it.
    EXPECT_EQ(SpawnEffect("no_such.psc", Vector3{}, Vector3{0, 1, 0}, 1.0f), nullptr);
}

TEST_F(CollectionTest, GameSpawnersPickTheirFilesAndScale)
{
    GameEffectsCollection::SpawnMineSplash(Vector3{});
    const std::vector<std::string> mine = Spawned();
    ASSERT_EQ(mine.size(), 2u);
    // The vehicle blast is drawn at random from several files, so only the part common to the
    // registered vehicle names is checked. The splash comes second in hand-over order.
    EXPECT_NE(mine[0].find("death"), std::string::npos);
    EXPECT_EQ(mine[1], "mine_splash.psc");
    GameEffectsCollection::SpawnBuildingExplosion(Vector3{}, Vector4{0, 0, 0, 6});
    FlushEffectQueues();
    ASSERT_EQ(GetLiveEffectCount(), 1);
    // The size comes from the fourth component of the vector: 6 gives a scale of 3.
    EXPECT_EQ(static_cast<PSystem*>(FirstLiveEffect())->sizeScale, 3.0f);
    DeleteAllEffects();
    GameEffectsCollection::SpawnTankDisappear(1.0f, Vector3{}); // neither file exists
    // The managed count includes pending effects, so zero shows that nothing was even queued.
    EXPECT_EQ(GetManagedEffectCount(), 0);
    InstallGameEffectsCollection();
    DestroyEffectsCollection();
    // Destroying the collection leaves the factory installed, so the next request builds a game
    // collection again.
    EXPECT_NE(dynamic_cast<GameEffectsCollection*>(GetEffectsCollection()), nullptr);
    DestroyEffectsCollection();
    // The factory outlives the collection; left installed, it would make later tests in this
    // process receive the game's version.
    SetEffectsCollectionFactory(nullptr);
}
