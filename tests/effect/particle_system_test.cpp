// Particle systems on a driven clock: emission counts and timing, pre-simulation, emission along the
// emitter's path, pairs, children, the pool's limit, stopping, the flash light and bad configurations.
#include "effect/ParticleTestSupport.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "SDK/Graphics/LightManager.h"

namespace
{
// Emitted particles of a system over a run of fixed steps.
std::vector<int> CountsOver(PSystem& s, float step, int updates)
{
    // Each entry is the number of living particles after an update, which equals the number
    // emitted only while none has died. The system keeps its state, so a second call carries on
    // from the first.
    std::vector<int> counts;
    for (int i = 0; i < updates; ++i)
    {
        s.Update(step);
        counts.push_back(s.CountParticles());
    }
    return counts;
}

// A parent whose position the test moves by hand between updates. The system only points to it, so
// it has to outlive the system or be detached.
struct Mover : PSystemParent
{
    void GetParentTransform(Matrix& out, PSystem*) override { out = Matrix::MakeScaleTranslation(Vector3{1, 1, 1}, at); }
    Vector3 at;
};
} // namespace

TEST_F(EffectTest, GroupsEmitByCountAndInterval)
{
    // With interval 0.5 the first particle comes in the first update and the next once 0.5 s have
    // passed, in the third: 1, 1, 2, 2, 3, 3. With interval 0 a counted group gives one a sub-step
    // until its count runs out, while an endless one gives none.
    struct Case
    {
        const char* what;
        int countMin, countMax;
        float interval, delay, life;
        std::vector<int> counts; // particles after each 0.25 s update
    } cases[] = {
        {"endless, interval 0.5", -1, -1, 0.5f, 0.0f, 10.0f, {1, 1, 2, 2, 3, 3}},
        {"endless, interval 0: never", -1, -1, 0.0f, 0.0f, 10.0f, {0, 0, 0, 0, 0, 0}},
        {"five, interval 0: one a sub-step", 5, 5, 0.0f, 0.0f, 10.0f, {1, 2, 3, 4, 5, 5}},
        {"negative interval counts as 0", 3, 3, -1.0f, 0.0f, 10.0f, {1, 2, 3, 3, 3, 3}},
        {"delay 0.5, interval 1", 3, 3, 1.0f, 0.5f, 10.0f, {0, 0, 1, 1, 1, 1}},
        {"life below -1000 dies at once", 3, 3, 0.0f, 0.0f, 10.0f, {0, 0, 0, 0, 0, 0}},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        PConfig* config = MakeConfig(("count" + std::to_string(n++)).c_str());
        PGroup* g = config->GetGroup(0);
        g->countMin = c.countMin;
        g->countMax = c.countMax;
        g->spawnInterval = c.interval;
        g->spawnDelay = c.delay;
        g->lifeMin = g->lifeMax = c.life;
        // The label's text selects this case, so rewording it would silently drop the check. Only
        // the minimum is lowered, after both were set.
        if (std::string(c.what).find("-1000") != std::string::npos)
            g->lifeMin = -2000.0f;
        PSystem s(config, Vector3{0, 1, 0});
        EXPECT_EQ(CountsOver(s, 0.25f, 6), c.counts) << c.what;
    }
}

// An endless group at one particle each 0.5 s: over 10 s a rate scale emits as the group would at that many
// times its rate (the first particle may come a step sooner or later); 0 or less holds it, and the held time
// does not pile up into a burst when the rate returns.
TEST_F(EffectTest, TheRateScaleScalesAnEndlessGroupsEmission)
{
    // Count -1 means endless. A life of 100 s outlasts the 10 s run, so the living particles are
    // all those emitted.
    auto endless = [&](const char* name, float interval) {
        PConfig* config = MakeConfig(name);
        PGroup* g = config->GetGroup(0);
        g->countMin = g->countMax = -1;
        g->spawnInterval = interval;
        g->lifeMin = g->lifeMax = 100.0f;
        return config;
    };
    int n = 0;
    for (float scale : {2.0f, 0.5f, 3.0f})
    {
        const std::string name = "rate" + std::to_string(n++);
        PSystem scaled(endless(name.c_str(), 0.5f), Vector3{0, 1, 0});
        scaled.rateScale = scale;
        // The same rate reached through the interval: scale 2 against 0.5 s is matched by a plain
        // interval of 0.25 s.
        PSystem reference(endless((name + "_ref").c_str(), 0.5f / scale), Vector3{0, 1, 0});
        const int got = CountsOver(scaled, 0.25f, 40).back(), expected = CountsOver(reference, 0.25f, 40).back();
        EXPECT_NEAR(got, expected, 2) << scale;
        // 10 s at 0.5 s apiece make 20 particles, so scale 3 should give about 60 and scale 0.5
        // about 10.
        EXPECT_NEAR(got, 20.0f * scale, 2.0f) << scale;
    }
    for (float held : {0.0f, -1.0f})
    {
        const std::string name = "held" + std::to_string(n++);
        PSystem s(endless(name.c_str(), 0.5f), Vector3{0, 1, 0});
        s.rateScale = held;
        // Six steps of 0.25 s hold the group for 1.5 s, the time of three particles at the normal
        // rate.
        EXPECT_EQ(CountsOver(s, 0.25f, 6), std::vector<int>(6, 0)) << held;
        s.rateScale = 1.0f;
        EXPECT_EQ(CountsOver(s, 0.25f, 1), std::vector<int>{0}) << "no burst of the held time";
    }
}

TEST_F(EffectTest, TimeSkipRunsFiveSubStepsInTheFirstUpdate)
{
    PConfig* config = MakeConfig("skip.psc");
    config->timeSkip = 1.0f;
    // Count and life are set high so that neither limits the result; only the number of sub-steps
    // does.
    config->GetGroup(0)->countMin = config->GetGroup(0)->countMax = 100;
    config->GetGroup(0)->lifeMin = config->GetGroup(0)->lifeMax = 50.0f;
    PSystem s(config, Vector3{0, 1, 0});
    s.Update(0.01f);
    EXPECT_EQ(s.CountParticles(), 5);
    // The skipped second runs as five sub-steps of 0.2 s, yet the elapsed time advances by just
    // one of them.
    EXPECT_NEAR(s.elapsed, 0.2f, 1e-6f) << "the frame's own step is not simulated";
    s.Update(0.01f);
    EXPECT_EQ(s.CountParticles(), 6);
    // A long pause pre-simulates a bounded number of sub-steps.
    config->timeSkip = 1000.0f;
    // 1000 s would need 5000 sub-steps of 0.2 s. The count and life are raised so that the
    // sub-step limit is what ends the emission.
    config->GetGroup(0)->countMin = config->GetGroup(0)->countMax = 1000;
    config->GetGroup(0)->lifeMin = config->GetGroup(0)->lifeMax = 5000.0f;
    PSystem slow(config, Vector3{0, 1, 0});
    slow.Update(0.01f);
    EXPECT_EQ(slow.CountParticles(), PSYSTEM_MAX_SUBSTEPS);
}

TEST_F(EffectTest, ParticlesDueInOneStepSpreadAlongTheEmittersPath)
{
    PConfig* config = MakeConfig("path.psc");
    PGroup* g = config->GetGroup(0);
    g->countMin = g->countMax = 10;
    g->spawnInterval = 1.0f;
    g->spawnDelay = 0.5f;
    g->lifeMin = g->lifeMax = 100.0f;
    // No spread angle, so the x positions come from the emitter's path alone.
    g->angleMax = 0.0f;
    Mover mover;
    PSystem s(config, Vector3{0, 1, 0});
    s.SetEmitter(&mover, Vector3{}, Vector3{0, 1, 0}, false);
    s.Update(3.0f); // timer 0.5 -> 3.5, nothing due before the step
    EXPECT_EQ(s.CountParticles(), 0);
    // The first update left the emitter at x 0, so the second step runs from 0 to 30. Its three
    // particles are due 1 s apart in 3 s, a third of the path each: 0, 10 and 20.
    mover.at = Vector3{30, 0, 0};
    s.Update(3.0f);
    ASSERT_EQ(s.CountParticles(), 3);
    std::vector<float> xs;
    for (Particle* p = s.FirstParticle(); p; p = p->next)
        xs.push_back(p->position.x);
    // Sorted so that the check does not depend on the order of the system's particle list.
    std::sort(xs.begin(), xs.end());
    EXPECT_NEAR(xs[0], 0.0f, 1e-3f);
    EXPECT_NEAR(xs[1], 10.0f, 1e-3f);
    EXPECT_NEAR(xs[2], 20.0f, 1e-3f);
    // The mover is a local of the test, so the system lets go of it before either is destroyed.
    s.parent = nullptr;
}

TEST_F(EffectTest, PairsFollowTheirLeaderAndLetGoWhenEitherDies)
{
    PConfig* config = MakeConfig("pair.psc", 2);
    PGroup* lead = config->GetGroup(0);
    lead->pairGrp = 1;
    lead->lifeMin = lead->lifeMax = 1.0f;
    lead->animComponents.PushItem(new PAnimComponent());
    // Index 1 is right only because MakeConfig leaves one component in the group already.
    lead->animComponents.items[1]->type = TPK_SPEED;
    lead->animComponents.items[1]->defaultVals.floatValMin = lead->animComponents.items[1]->defaultVals.floatValMax = 4.0f;
    config->GetGroup(1)->lifeMin = config->GetGroup(1)->lifeMax = 5.0f;
    // A disabled group emits nothing by itself; its particle appears only as the partner of the
    // leader's.
    config->GetGroup(1)->enabled = false;
    config->FinishLoad();
    PSystem s(config, Vector3{0, 1, 0});
    s.Update(0.25f);
    s.Update(0.25f);
    ASSERT_EQ(s.CountParticles(), 2);
    Particle* follower = nullptr;
    for (Particle* p = s.FirstParticle(); p; p = p->next)
        if (p->leader)
            follower = p;
    ASSERT_NE(follower, nullptr);
    // The link runs both ways, and both ends must be cleared when one particle dies.
    EXPECT_EQ(follower->leader->follower, follower);
    EXPECT_EQ(follower->position.y, follower->leader->position.y);
    EXPECT_GT(follower->position.y, 0.0f);
    // This brings the run to 1.5 s, past the leader's life of 1 s but well within the follower's 5
    // s.
    for (int i = 0; i < 4; ++i)
        s.Update(0.25f);
    ASSERT_EQ(s.CountParticles(), 1);
    // Particle records are reused by the pool, so a pointer kept here could later lead to an
    // unrelated particle.
    EXPECT_EQ(s.FirstParticle()->leader, nullptr) << "the leader died";
}

TEST_F(EffectTest, ChildrenAreCappedByTheirParentsRemainingLife)
{
    PConfig* config = MakeConfig("child.psc", 2);
    PGroup* parentGroup = config->GetGroup(0);
    parentGroup->childGrp = 1;
    parentGroup->maxChildCountGrp1 = 2;
    parentGroup->lifeMin = parentGroup->lifeMax = 1.0f;
    PGroup* child = config->GetGroup(1);
    // Switched off so that children come from the parent particle only and the count stays exact.
    child->enabled = false;
    child->capAlpha = true;
    child->lifeMin = child->lifeMax = 10.0f;
    config->FinishLoad();
    PSystem s(config, Vector3{0, 1, 0});
    for (int i = 0; i < 3; ++i)
        s.Update(0.25f);
    ASSERT_EQ(s.CountParticles(), 3) << "one parent, at most two children";
    std::vector<int> caps;
    for (Particle* p = s.FirstParticle(); p; p = p->next)
        if (p->group == child)
            caps.push_back(p->cap);
    ASSERT_EQ(caps.size(), 2u);
    // The cap is 255 times the parent's remaining share of life, cut to a whole number: 255 * 0.25
    // = 63 and 255 * 0.5 = 127. The later child comes first because new particles go to the front
    // of the list.
    EXPECT_EQ(caps[0], 63) << "emitted at the parent's age 0.75";
    EXPECT_EQ(caps[1], 127) << "emitted at the parent's age 0.5";
}

TEST_F(EffectTest, ThePoolLimitDropsEmissionsUntilParticlesDie)
{
    PConfig* config = MakeConfig("flood.psc");
    PGroup* g = config->GetGroup(0);
    // The count is large enough to overfill the pool and still leave emissions for the last step.
    g->countMin = g->countMax = 10000;
    g->spawnInterval = 0.0001f;
    g->lifeMin = g->lifeMax = 1.0f;
    PSystem s(config, Vector3{0, 1, 0});
    s.Update(0.9f);  // one particle
    // The 0.9 s already on the timer are about 9000 intervals of 0.0001 s.
    s.Update(0.05f); // thousands due: the pool fills
    EXPECT_EQ(ParticlePool::Get()->InUse(), PARTICLE_POOL_SIZE);
    // An emission dropped for want of a record still uses up the group's count, so dropped
    // particles are not made up later.
    EXPECT_LT(s.groupStates[0].remaining, 10000 - PARTICLE_POOL_SIZE) << "counters still advance";
    s.Update(0.2f); // the first particle dies after this step's emissions were dropped
    // At 1.15 s only the very first particle has passed its life of 1 s, so one record is free,
    // and the next step takes it.
    EXPECT_EQ(ParticlePool::Get()->InUse(), PARTICLE_POOL_SIZE - 1);
    s.Update(0.01f);
    EXPECT_EQ(ParticlePool::Get()->InUse(), PARTICLE_POOL_SIZE) << "emission resumes";
}

// Records are built as they are first handed out: the order stays that of a free list threaded through the
// whole block (released records first, then the unused ones in address order), every record is distinct,
// and the pool still ends after exactly PARTICLE_POOL_SIZE.
TEST_F(EffectTest, ThePoolHandsOutReleasedRecordsFirstThenTheBlockInOrder)
{
    ParticlePool* pool = ParticlePool::Get();
    Particle* a = pool->Acquire();
    Particle* b = pool->Acquire();
    Particle* c = pool->Acquire();
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(b, a + 1);
    EXPECT_EQ(c, a + 2);
    // The same link threads a system's particle list, so a record has to leave the pool unlinked.
    EXPECT_EQ(b->next, nullptr);
    // Released in reverse so that a goes back last and, being last in, is first out.
    pool->Release(b);
    pool->Release(a);
    EXPECT_EQ(pool->InUse(), 1);
    EXPECT_EQ(pool->Acquire(), a) << "the last released comes back first";
    EXPECT_EQ(pool->Acquire(), b);
    Particle* d = pool->Acquire();
    EXPECT_EQ(d, a + 3) << "then the block's next unused record";
    // A record comes out not yet alive and without an owner; both are left for its user to set.
    EXPECT_FALSE(d->alive);
    EXPECT_EQ(d->owner, nullptr);
    std::set<Particle*> seen = {a, b, c, d};
    // Ends on the null that Acquire returns once the pool is used up. The set ignores repeats, so
    // its size below proves that no record was handed out twice.
    while (Particle* p = pool->Acquire())
    {
        EXPECT_TRUE(p >= a && p < a + PARTICLE_POOL_SIZE);
        seen.insert(p);
    }
    EXPECT_EQ(seen.size(), size_t(PARTICLE_POOL_SIZE));
    EXPECT_EQ(pool->InUse(), PARTICLE_POOL_SIZE);
    pool->Release(c);
    // A full pool serves a released record again, then returns null as before.
    EXPECT_EQ(pool->Acquire(), c);
    EXPECT_EQ(pool->Acquire(), nullptr);
}

TEST_F(EffectTest, AStoppedSystemLivesUntilItsLastParticleDies)
{
    PConfig* config = MakeConfig("stop.psc");
    config->GetGroup(0)->countMin = config->GetGroup(0)->countMax = -1;
    config->GetGroup(0)->spawnInterval = 0.1f;
    PSystem s(config, Vector3{0, 1, 0});
    s.Update(0.25f);
    s.Stop();
    s.Update(0.5f);
    // At 0.75 s no new particles come, but those emitted before the stop are still living; by 1.35
    // s they are gone.
    EXPECT_TRUE(s.IsAlive());
    s.Update(0.6f);
    EXPECT_FALSE(s.IsAlive());
    // Unlike Stop, which lets the system end, switching emission off keeps it alive even with no
    // particles left.
    s.SetEmitting(false);
    s.Update(0.1f);
    EXPECT_TRUE(s.IsAlive()) << "emission off keeps it";
    s.Restart();
    EXPECT_TRUE(s.emitting);
    // Restart refills the group's count, here the -1 of an endless group.
    EXPECT_EQ(s.groupStates[0].remaining, -1);
    // A system without a config can be updated and simply reports that it is not alive.
    PSystem none(nullptr, Vector3{0, 1, 0});
    none.Update(1.0f);
    EXPECT_FALSE(none.IsAlive());
    PSystem zero(config, Vector3{0, 1, 0});
    zero.SetTimeScale(0.0f);
    zero.Update(1.0f);
    EXPECT_FALSE(zero.IsAlive()) << "a zero step runs nothing";
}

TEST_F(EffectTest, FlashLightGrowsWithElapsedTimeUntilAQuarterSecond)
{
    // The detail level is read when the system is built, so it must be set before the constructor;
    // the light exists before the first update.
    g_GraphicsInfo.qualityTier = -1;
    PConfig* config = MakeConfig("flash.psc");
    config->lightningEnabled = true;
    config->lightningRange = 100.0f;
    config->GetGroup(0)->lifeMin = config->GetGroup(0)->lifeMax = 5.0f;
    PSystem s(config, Vector3{0, 1, 0});
    s.SetSizeScale(2.0f);
    ASSERT_NE(s.light, nullptr);
    const float steps[] = {0.05f, 0.1f, 0.05f};
    float elapsed = 0.0f;
    for (float step : steps)
    {
        s.Update(step);
        elapsed += step;
        ASSERT_NE(s.light, nullptr);
        // The radius is elapsed time * range * size scale + 1: 11, 31 and 41 after 0.05, 0.15 and
        // 0.2 s.
        EXPECT_NEAR(s.light->radius, elapsed * 100.0f * 2.0f + 1.0f, 1e-3f);
    }
    // This step takes the time to 0.3 s, past the quarter second. The particle lives 5 s, so the
    // light goes while the system lives on.
    s.Update(0.1f);
    EXPECT_EQ(s.light, nullptr);
    g_GraphicsInfo.qualityTier = 1;
    PSystem plain(config, Vector3{0, 1, 0});
    EXPECT_EQ(plain.light, nullptr) << "no flash on plain detail levels";
}

TEST_F(EffectTest, AdvanceRunsTenUpdatesAndTheSoundPlaysOnce)
{
    // Static so that the lambda can use it without a capture, and set to 0 on entry in case the
    // test is run again in the same process.
    static int sounds = 0;
    sounds = 0;
    // Any other sound index adds 100, so a wrong sound cannot pass as a single right one.
    g_psystemHooks.playEffectSound = [](int32_t index, const Vector3&) { sounds += index == 2 ? 1 : 100; };
    PConfig* config = MakeConfig("sound.psc");
    config->soundID = 2;
    config->soundDelay = 0.3f;
    config->GetGroup(0)->countMin = config->GetGroup(0)->countMax = 20;
    config->GetGroup(0)->lifeMin = config->GetGroup(0)->lifeMax = 5.0f;
    PSystem s(config, Vector3{0, 1, 0});
    s.Advance(1.0f);
    // Ten updates of 0.1 s emit one particle each; the count of 20 does not run out. The delay of
    // 0.3 s passes early on, and the updates after it must not play the sound again.
    EXPECT_EQ(s.CountParticles(), 10);
    EXPECT_EQ(sounds, 1);
    // The hook is global, so it is cleared to keep later tests from calling this lambda.
    g_psystemHooks.playEffectSound = nullptr;
}
