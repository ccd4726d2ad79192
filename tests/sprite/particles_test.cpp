// Sprite particle systems on a settable clock: emission timing, the particle's keyframes and motion, the
// life of a stopped system, and, under Xvfb, systems of two layers drawn, read back and saved as
// build/test_screens/sprite_particles.png.
#include "sprite/SpriteTestKit.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/sprite/SpriteFXPSystem.h"
#include "SDK/utils/Clock.h"

#include <GL/glew.h>
#include <cmath>

namespace
{
const uint8_t kRed[4] = {255, 0, 0, 255};
const uint8_t kBlue[4] = {0, 0, 255, 255};

// Emits particles of a fixed lifetime at a position, white, with keyframes from 0 to the lifetime.
class TestSystem : public SpriteFXPSystem
{
public:
    // Constructing a system also registers it in the shared SpriteFXPSystem list, which is why the
    // tests can call UpdateAll without adding anything first.
    explicit TestSystem(float life = 10.0f, bool withSprite = false) : SpriteFXPSystem(nullptr), life(life), withSprite(withSprite) {}
    void EmitParticle() override
    {
        auto* p = new SpriteSystemParticle();
        // Without a sprite, lifetime and position are set directly, so the timing tests need no
        // sprite tables. The comma joins both assignments into the single else branch.
        if (withSprite)
            p->Init(0, at, Vector2{0, 0}, life, 0);
        else
            p->lifetime = life, p->position = at;
        const uint8_t white[4] = {255, 255, 255, 255};
        // The two keyframes differ only in time, so colour and size stay constant for the whole
        // life and a drawn pixel does not depend on the particle's age.
        p->AddKeyframe(white, 1, 1, 0, 0, 0, 0);
        p->AddKeyframe(white, 1, 1, 0, 0, life, 0);
        particles.Add(p);
        ++emitted;
    }
    float life;
    bool withSprite;
    Vector2 at{0, 0};
    int emitted = 0;
};

// Two time sources have to be driven together: the test clock decides how many particles are due,
// while the global FrameTime is the step by which particles age and move.
class ParticleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTestClockNanos(0);
        StartClock();
        savedFrame = FrameTime;
    }
    void TearDown() override
    {
        // Systems on a test body's stack have already left the list when this runs, so only heap
        // systems that are still listed remain to be deleted.
        SpriteFXPSystem::DeleteAll();
        FrameTime = savedFrame;
        ResetClocks();
    }
    float savedFrame = 0.0f;
};

TEST_F(ParticleTest, EmissionFollowsTheRateAndTheCap)
{
    // The clock moves before the systems exist, so a new system's first update counts from clock
    // zero, not from its construction: rate 10 gives 30 due, capped to 20, and rate 1 gives 3.
    AdvanceTestClock(3.0);
    struct Case
    {
        int rate;
        int firstUpdate; // min(20, floor(rate x 3 s))
    };
    for (const Case& c : {Case{10, 20}, Case{1, 3}, Case{0, 0}})
    {
        TestSystem s;
        s.rate = c.rate;
        s.Update();
        EXPECT_EQ(s.emitted, c.firstUpdate) << c.rate;
    }
    TestSystem s;
    s.rate = 10;
    s.Update();
    struct Gap
    {
        double seconds;
        int emitted;
    };
    // At rate 10 the gaps make 10, 50 and 0.5 particles due. The 30 above the cap are dropped, not
    // carried over, or the 0.05 s gap after them would emit some.
    for (const Gap& g : {Gap{1.0, 10}, Gap{5.0, 20}, Gap{0.05, 0}})
    {
        const int before = s.emitted;
        AdvanceTestClock(g.seconds);
        s.Update();
        EXPECT_EQ(s.emitted - before, g.emitted) << g.seconds;
    }
}

TEST_F(ParticleTest, SlowRatesWaitForAWholeParticle)
{
    AdvanceTestClock(1.0);
    TestSystem s;
    s.rate = 1;
    s.Update();
    ASSERT_EQ(s.emitted, 1);
    // A frame that emits nothing must leave lastEmission alone. If it moved each frame, the 0.1 s
    // fractions would be lost and a rate of 1 would never emit again.
    const float last = s.lastEmission;
    for (int frame = 1; frame < 10; ++frame)
    {
        AdvanceTestClock(0.1);
        s.Update();
        EXPECT_EQ(s.emitted, 1) << frame;
        EXPECT_EQ(s.lastEmission, last);
    }
    AdvanceTestClock(0.1);
    s.Update();
    EXPECT_EQ(s.emitted, 2);
    EXPECT_FLOAT_EQ(s.lastEmission, 2.0f);
}

TEST_F(ParticleTest, KeyframesBlendColourAndTheParticleDiesAtItsLifetime)
{
    SpriteSystemParticle p;
    p.lifetime = 1.0f;
    p.AddKeyframe(kRed, 1, 1, 0, 0, 0, 0);
    p.AddKeyframe(kBlue, 3, 1, 0, 0, 1, 0);
    FrameTime = 0.5f;
    // Halfway between the keyframes red is 255 x 0.5 = 127.5, cut to 127, and the x scale is
    // midway between 1 and 3. The second update brings the age to exactly 1, which already counts
    // as dead.
    p.Update();
    EXPECT_EQ(p.color[0], 127);
    EXPECT_EQ(p.color[1], 0);
    EXPECT_EQ(p.color[2], 127);
    EXPECT_FLOAT_EQ(p.scale.x, 2.0f);
    EXPECT_FALSE(p.dead);
    p.Update();
    EXPECT_TRUE(p.dead);

    // Keyframes that start late, end early or share a time hold their ends and never divide by zero.
    struct Case
    {
        float times[2];
        float age;
        uint8_t red;
    };
    // Red is 255 in the first keyframe and 0 in the second, so this one channel tells which end
    // was held.
    for (const Case& c : {Case{{0.5f, 0.5f}, 0.2f, 255}, Case{{0.5f, 0.5f}, 0.7f, 0}, Case{{0.4f, 0.6f}, 0.1f, 255},
                          Case{{0.0f, 0.3f}, 0.8f, 0}})
    {
        SpriteSystemParticle q;
        q.lifetime = 1.0f;
        q.velocity = Vector2{1, 0};
        q.AddKeyframe(kRed, 1, 1, 0, 0, c.times[0], 1);
        q.AddKeyframe(kBlue, 1, 1, 0, 0, c.times[1], 1);
        FrameTime = c.age;
        q.Update();
        EXPECT_EQ(q.color[0], c.red) << c.times[0] << " " << c.times[1] << " at " << c.age;
        // A zero-length span blended as 0/0 would give NaN, which could reach the position through
        // the motion values.
        EXPECT_TRUE(std::isfinite(q.position.x));
    }
}

TEST_F(ParticleTest, TurnRateOfPiReversesTheVelocityInOneSecond)
{
    SpriteSystemParticle p;
    p.lifetime = 5.0f;
    p.Init(0, Vector2{0, 0}, Vector2{10, 0}, 5.0f, 0);
    EXPECT_FLOAT_EQ(p.heading, 0.0f);
    const uint8_t white[4] = {255, 255, 255, 255};
    // Equal turn rates in both keyframes keep the turn constant: ten steps of 0.1 s add up to pi.
    p.AddKeyframe(white, 1, 1, 3.14159265f, 0, 0, 1);
    p.AddKeyframe(white, 1, 1, 3.14159265f, 0, 5, 1);
    FrameTime = 0.1f;
    for (int i = 0; i < 10; ++i)
        p.Update();
    EXPECT_NEAR(p.velocity.x, -10.0f, 1e-3);
    EXPECT_NEAR(p.velocity.y, 0.0f, 1e-3);
    // A half turn may end at pi or -pi, and both are the same direction, so the sign is ignored.
    EXPECT_NEAR(std::fabs(p.heading), 3.14159265f, 1e-3);
    // At speed 10 the half circle is 10 long, so its diameter is 20 / pi, about 6.4, which leaves
    // room above the limit of 5.
    EXPECT_GT(p.position.y, 5.0f); // it went round a half circle on the way
}

TEST_F(ParticleTest, StoppedSystemsLiveUntilTheirLastParticleDies)
{
    AdvanceTestClock(1.0);
    auto* stopping = new TestSystem(1.0f);
    auto* running = new TestSystem(1.0f);
    stopping->rate = running->rate = 2;
    running->duration = 0.75f;
    FrameTime = 0.25f;
    SpriteFXPSystem::UpdateAll();
    // One second at rate 2 makes two particles due. They age in the same update that emits them,
    // so they reach 1 s on the fourth update.
    EXPECT_EQ(stopping->particles.Length(), 2);
    stopping->Stop();
    ASSERT_EQ(SpriteFXPSystem::GetCount(), 2);
    for (int frame = 0; frame < 2; ++frame)
    {
        AdvanceTestClock(0.25);
        SpriteFXPSystem::UpdateAll();
    }
    EXPECT_EQ(SpriteFXPSystem::GetCount(), 2); // the stopped one still has particles
    EXPECT_EQ(stopping->emitted, 2);
    EXPECT_TRUE(running->stopped); // its duration of 0.75 s has passed
    AdvanceTestClock(0.25);
    SpriteFXPSystem::UpdateAll(); // the first particles reach their lifetime of 1 s
    // The running system survives this update although it has stopped too: at 1.5 s it emitted a
    // third particle, which is still alive.
    EXPECT_EQ(SpriteFXPSystem::GetCount(), 1);
    EXPECT_EQ(SpriteFXPSystem::GetAt(0), running);
    // The clock stands still here, since ageing needs only FrameTime: four updates add another
    // second, enough for that last particle.
    for (int frame = 0; frame < 4; ++frame)
        SpriteFXPSystem::UpdateAll();
    EXPECT_EQ(SpriteFXPSystem::GetCount(), 0);

    // A system deleted by its owner leaves the list, the others keeping their order.
    TestSystem a, b, c;
    { TestSystem gone; }
    delete new TestSystem();
    ASSERT_EQ(SpriteFXPSystem::GetCount(), 3);
    EXPECT_EQ(SpriteFXPSystem::GetAt(2), &c);
    // RemoveAt fills the gap with the last entry, so c moves to index 0, unlike the destructor's
    // removal, which keeps the order.
    SpriteFXPSystem::RemoveAt(0);
    EXPECT_EQ(SpriteFXPSystem::GetAt(0), &c);
    // Puts a back, so the list holds all three again when their destructors run.
    SpriteFXPSystem::Register(&a);
}

class ParticleDrawTest : public Lib2DTest
{
protected:
    void SetUp() override
    {
        Lib2DTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one has to stop by
        // itself before it uses what the base did not set up.
        if (IsSkipped())
            return;
        tables = std::make_unique<ScopedSpriteTables>(width, height);
        SetTestClockNanos(0);
        StartClock();
        savedFrame = FrameTime;
    }
    void TearDown() override
    {
        SpriteFXPSystem::DeleteAll();
        tables.reset();
        FrameTime = savedFrame;
        ResetClocks();
        Lib2DTest::TearDown();
    }
    std::vector<uint8_t> DrawLayer(uint8_t layer, const char* saveAs = nullptr)
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        lib->Begin2D();
        SpriteFXPSystem::DrawAll(layer);
        lib->End2D();
        return saveAs ? ReadBackAndSave(saveAs) : ReadBack();
    }
    // Sum of the colour channels, 0 to 765, at a point counted from the top; the image read back
    // starts with the bottom row, hence the flip.
    int Lit(const std::vector<uint8_t>& rgba, int x, int y)
    {
        const uint8_t* p = &rgba[(size_t(height - 1 - y) * width + x) * 4];
        return p[0] + p[1] + p[2];
    }
    std::unique_ptr<ScopedSpriteTables> tables;
    float savedFrame = 0.0f;
};

TEST_F(ParticleDrawTest, LayersDrawTheirOwnSystemsUntilTheyAreDeleted)
{
    CSprite* level = GetSprite(SpriteSystemParticle::kSpriteId, false, false);
    ASSERT_TRUE(level && level->GetModuleCount() > 0 && level->GetTexture());
    // Neither system sets a rate, so the default must emit at least one particle in the first
    // second. The left one also keeps the default layer, which has to be 1.
    auto* left = new TestSystem(1.0f, true);
    auto* right = new TestSystem(1.0f, true);
    left->at = Vector2{60, 64};
    right->at = Vector2{190, 64};
    right->layer = 2;
    AdvanceTestClock(1.0);
    FrameTime = 0.25f;
    SpriteFXPSystem::UpdateAll();
    left->Stop();

    const std::vector<uint8_t> one = DrawLayer(1, "sprite_particles.png");
    EXPECT_GT(Lit(one, 60, 64), 30); // the stopped system still draws
    EXPECT_EQ(Lit(one, 190, 64), 0); // layer 2 is not drawn with layer 1
    EXPECT_GT(Lit(DrawLayer(2), 190, 64), 30);
    // The colour factors are shared by everything drawn through lib, so drawing a layer must leave
    // alpha at 1.
    EXPECT_FLOAT_EQ(lib->m_colorMul[3], 1.0f);

    // With the first update these make 1.25 s of ageing, past the 1 s lifetime. The right system
    // was never stopped, so it stays listed.
    for (int frame = 0; frame < 4; ++frame)
    {
        AdvanceTestClock(0.25);
        SpriteFXPSystem::UpdateAll();
    }
    EXPECT_EQ(SpriteFXPSystem::GetCount(), 1); // the stopped one went with its last particle
    EXPECT_EQ(Lit(DrawLayer(1), 60, 64), 0);
}
} // namespace
