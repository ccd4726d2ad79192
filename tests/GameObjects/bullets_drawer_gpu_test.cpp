// The bullets drawer on a GL device: what one step writes (caps, tracers, texture u, tail alpha, glow
// colour) and the two batches drawn additively, read back as pixels.
#include "tests/Graphics/GpuTestDevice.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameObjects/Weapon/Bullet.h"
#include "SDK/GameObjects/Weapon/BulletsDrawer.h"
#include "SDK/GameObjects/Weapon/Projectile.h"

namespace
{
// A projectile along +x from `from`, `flown` seconds into a life of `lifeAtStart`.
void ShotAlongX(Projectile& shot, const Vector3& from, float length, float lifeAtStart, float flown)
{
    ComputeTrailCorners(from, Vector3(1, 0, 0), 0.01f, 0.3f, shot.trailCorners);
    shot.position = from + Vector3(length, 0, 0);
    shot.lifeAtStart = lifeAtStart;
    shot.life = lifeAtStart - flown;
}

// A bullet at p flying up the screen, trail corners from x' = (0.1, 0, 0) and y' = (0, 0, 0.1).
Bullet BulletAt(const Vector3& p, bool tracer)
{
    Bullet b;
    b.position = p;
    b.direction = Vector3(0, 1, 0);
    b.tracer = tracer;
    b.timeToLive = 1.0f;
    const Vector3 x(0.1f, 0, 0), y(0, 0, 0.1f);
    const Vector3 corners[8] = {p - x, p + x, p - y, p + y, -x, x, -y, y};
    for (int i = 0; i < 8; ++i)
        b.trailCorners[i] = corners[i];
    return b;
}
} // namespace

TEST(BulletsDrawerNoDevice, WithoutBuffersNothingIsWrittenOrDrawn)
{
    BulletsDrawer::Shutdown();
    BulletsDrawer& d = BulletsDrawer::Instance();
    d.Create(); // no device: no buffers
    EXPECT_FALSE(d.HasBuffers());
    d.BeginFrame();
    Projectile shot(Vector3(), Vector3(0, 0, -10));
    d.AddProjectileTrail(shot.lifeAtStart, shot);
    d.AddBullet(3.0f, BulletAt(Vector3(), true), Color(255, 165, 0, 255));
    EXPECT_EQ(d.GetTrailCount(), 0);
    EXPECT_EQ(d.GetGlowCount(), 0);
    d.EndFrame();
    d.Render();
    BulletsDrawer::Shutdown();
}

class BulletsDrawerGpuTest : public GpuDrawTest
{
protected:
    void SetUp() override
    {
        GpuDrawTest::SetUp();
        if (IsSkipped())
            return;
        FrameTime = 1.0f / 24.0f;
        BulletsDrawer::Shutdown();
        BulletsDrawer::Instance().Create();
    }
    void TearDown() override
    {
        BulletsDrawer::Shutdown();
        GpuDrawTest::TearDown();
    }
};

TEST_F(BulletsDrawerGpuTest, OneStepKeepsItsCapsAndWritesWhatEachShotAsks)
{
    BulletsDrawer& d = BulletsDrawer::Instance();
    ASSERT_TRUE(d.HasBuffers());
    d.BeginFrame();
    ASSERT_TRUE(d.IsMapped());
    Projectile shot(Vector3(), Vector3(1, 0, 0));
    // u and tail colour: life at start 0 gives u 0; a trail colour takes alpha 0 in the first 0.3 s,
    // then 1; no trail colour gives the default tail.
    const Color own(10, 200, 30, 255);
    struct Case
    {
        float lifeAtStart;
        float flown;
        const Color* colour;
        float u;
        Color tail;
    } cases[] = {
        {0.0f, 0.0f, nullptr, 0.0f, BulletsDrawer::kDefaultTailColour},
        {4.0f, 0.2f, &own, 0.8f, Color(10, 200, 30, 0)},
        {4.0f, 1.0f, &own, 4.0f, Color(10, 200, 30, 1)},
        {2.0f, 1.0f, nullptr, 8.0f, BulletsDrawer::kDefaultTailColour},
    };
    int written = 0;
    for (const Case& c : cases)
    {
        ShotAlongX(shot, Vector3(), 1.0f, c.lifeAtStart, c.flown);
        shot.trailColour = c.colour;
        d.AddProjectileTrail(c.lifeAtStart, shot);
        const BulletVertex* v = d.GetTrailVertices() + written * BulletsDrawer::kTrailVertices;
        EXPECT_NEAR(v[1].u, c.u, 1e-4f) << c.lifeAtStart << " " << c.flown;
        EXPECT_EQ(v[0].u, 0.0f);
        EXPECT_EQ(v[0].colour, kTransparentBlack);
        EXPECT_EQ(v[3].colour, c.tail);
        EXPECT_EQ(v[3].v, 1.0f);
        ++written;
    }
    // Up to 500 trails a step: the 501st is dropped while glows go on.
    for (; written < 501; ++written)
        d.AddProjectileTrail(shot.lifeAtStart, shot);
    EXPECT_EQ(d.GetTrailCount(), BulletsDrawer::kMaxTrails);
    const Color orange(255, 165, 0, 255);
    d.AddBullet(3.0f, BulletAt(Vector3(), true), orange);
    EXPECT_EQ(d.GetTrailCount(), BulletsDrawer::kMaxTrails);
    EXPECT_EQ(d.GetGlowCount(), 1);
    const BulletVertex* glow = d.GetGlowVertices();
    for (int i = 0; i < BulletsDrawer::kGlowVertices; ++i)
        EXPECT_EQ(glow[i].colour, orange);
    EXPECT_NEAR(glow[0].y, FrameTime * 6.0f, 1e-5f); // the tip leads along the flight
    EXPECT_NEAR(glow[2].x, 0.4f, 1e-5f);             // the base spreads 4 x the corner offset
    d.EndFrame();

    // A non-tracer bullet adds only its glow.
    d.BeginFrame();
    d.AddBullet(3.0f, BulletAt(Vector3(), false), orange);
    d.AddBullet(3.0f, BulletAt(Vector3(), true), orange);
    EXPECT_EQ(d.GetTrailCount(), 1);
    EXPECT_EQ(d.GetGlowCount(), 2);
    d.EndFrame();
}

TEST_F(BulletsDrawerGpuTest, TrailsAndGlowsShowAdditively)
{
    BulletsDrawer& d = BulletsDrawer::Instance();
    d.BeginFrame();
    Projectile shot(Vector3(), Vector3(1, 0, 0));
    ShotAlongX(shot, Vector3(-0.9f, -0.5f, 0), 1.6f, 2.0f, 1.0f);
    d.AddProjectileTrail(shot.lifeAtStart, shot);
    d.AddBullet(3.0f, BulletAt(Vector3(0, 0.4f, 0), false), Color(255, 165, 0, 255));
    d.EndFrame();

    Clear();
    d.Render();
    const std::vector<uint8_t> px = Read();
    // Near the tail of the trail and inside the glow, red is added to the blue clear colour.
    EXPECT_GT(At(px, 0.6f, -0.5f)[0], 20);
    EXPECT_EQ(At(px, 0.6f, -0.5f)[2], 255);
    EXPECT_GT(At(px, 0.0f, 0.45f)[0], 20);
    // Away from both nothing changes.
    EXPECT_FALSE(Drawn(px, -0.5f, 0.9f));
    EXPECT_EQ(device->color[0], 1.0f);
}
