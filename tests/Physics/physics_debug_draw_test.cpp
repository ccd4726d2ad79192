// The physics debug layer drawn through the device: falling boxes show as lines where they are, static
// bodies and a switched-off layer draw nothing.
#include "tests/Graphics/GpuTestDevice.h"
#include "PhysicsWrapperFixture.h"

#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Physics/BulletDebugDrawer.h"

#include <vector>

class PhysicsDebugDrawTest : public GpuDrawTest
{
protected:
    void SetUp() override
    {
        GpuDrawTest::SetUp();
        DebugGraphicUtils::ResetInstance();
    }
    void TearDown() override
    {
        DebugGraphicUtils::ResetInstance();
        GpuDrawTest::TearDown();
    }
    // Counts of drawn pixels in the left and right halves after one debug draw.
    std::pair<int, int> DrawAndCount(PhysicsWorld& world)
    {
        Clear();
        world.DebugDraw();
        const std::vector<uint8_t> px = Read();
        int left = 0, right = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (Drawn(px, (x + 0.5f) * 2.0f / kSize - 1.0f, (y + 0.5f) * 2.0f / kSize - 1.0f))
                    (x < kSize / 2 ? left : right)++;
        return {left, right};
    }
};

TEST_F(PhysicsDebugDrawTest, FallingBoxesShowAsLinesWhereTheyAre)
{
    PhysicsWorld world;
    // In clip space: a falling box in the left half, a static one in the right half.
    std::unique_ptr<PhysicsShape> box(PhysicsShape::CreateBox(0.2f, 0.2f, 0.2f));
    Matrix left, right;
    left.InitTranslation(-0.5f, 0.5f, 0);
    right.InitTranslation(0.5f, 0.0f, 0);
    PhysicsBody falling(1.0f, left, box.get(), 0x0200, 0x7fff, false);
    PhysicsBody fixed(0.0f, right, box.get(), 0x0400, 0x7e1f, false);
    world.AddBody(&falling);
    world.AddBody(&fixed);
    FrameTime = 1.0f / 60.0f;
    for (int i = 0; i < 5; ++i)
        world.Step(false);

    // Layer 7 off: nothing drawn.
    auto [offLeft, offRight] = DrawAndCount(world);
    EXPECT_EQ(offLeft + offRight, 0);

    DebugGraphicUtils::Instance()->SetLayerEnabled(DebugGraphicUtils::kLayerPhysics, true);
    auto [onLeft, onRight] = DrawAndCount(world);
    EXPECT_GT(onLeft, 20);
    EXPECT_EQ(onRight, 0);
    EXPECT_GT(world.GetDebugDrawer()->GetLines().Length(), 0);
    EXPECT_EQ(world.GetDebugDrawer()->GetLines().Length() % 2, 0);
    world.RemoveBody(&falling);
    world.RemoveBody(&fixed);
}

TEST(BulletDebugDrawerLines, ColoursPackAsBytesAndContactPointsFollowTheirNormal)
{
    BulletDebugDrawer drawer;
    drawer.drawLine(btVector3(0, 0, 0), btVector3(1, 0, 0), btVector3(1, 0.5f, 0));
    drawer.drawContactPoint(btVector3(0, 1, 0), btVector3(0, 0, 1), 2.0f, 0, btVector3(0, 0, 1));
    drawer.drawSphere(btVector3(0, 0, 0), 1.0f, btVector3(1, 1, 1));
    const Array<VertexPosColor>& lines = drawer.GetLines();
    ASSERT_EQ(lines.Length(), 4);
    EXPECT_EQ(lines[0].r, 255);
    EXPECT_EQ(lines[0].g, 127);
    EXPECT_EQ(lines[0].a, 255);
    EXPECT_EQ(lines[1].x, 1.0f);
    EXPECT_EQ(lines[3].z, 2.0f);
    EXPECT_EQ(lines[3].b, 255);
    // Without a device nothing is uploaded.
    EXPECT_EQ(drawer.UploadLines(), nullptr);
}
