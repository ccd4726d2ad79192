// The physics debug layer drawn through the device: falling boxes show as lines where they are, static
// bodies and a switched-off layer draw nothing.
#include "tests/Graphics/GpuTestDevice.h"
#include "PhysicsWrapperFixture.h"

#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/RenderBufferOGL.h"
#include "SDK/Physics/BulletDebugDrawer.h"

#include <vector>

class PhysicsDebugDrawTest : public GpuDeviceTest
{
protected:
    void SetUp() override
    {
        GpuDeviceTest::SetUp();
        if (IsSkipped())
            return;
        InitAtTier(1);
        target.reset(RenderBufferOGL::Create(kSize, kSize, ATTACH_RENDERBUFFER, 0, 0, 0, nullptr, 1, nullptr));
        ASSERT_NE(target, nullptr);
        IdentityCamera();
        DebugGraphicUtils::ResetInstance();
    }
    void TearDown() override
    {
        DebugGraphicUtils::ResetInstance();
        target.reset();
        GpuDeviceTest::TearDown();
    }
    // Counts of lit pixels in the left and right halves after one debug draw.
    std::pair<int, int> DrawAndCount(PhysicsWorld& world)
    {
        target->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
        device->BeginRenderPass(target.get());
        target->SetColorLoadAction(0, 0);
        world.DebugDraw();
        glFinish();
        std::vector<uint8_t> px(kSize * kSize * 4);
        glReadPixels(0, 0, kSize, kSize, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        int left = 0, right = 0;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
            {
                const uint8_t* p = &px[size_t(y * kSize + x) * 4];
                if (p[0] || p[1] || p[2])
                    (x < kSize / 2 ? left : right)++;
            }
        return {left, right};
    }
    std::unique_ptr<RenderBufferOGL> target;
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
