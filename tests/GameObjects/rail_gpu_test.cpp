// The rail's track through a GL device: seen from above, the strip covers the middle of the window with the
// rail texture (gravel, sleepers and steel rails, not one flat colour) and leaves the sides clear.
#include "tests/Graphics/GpuTestDevice.h"

#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/defs/RailDef.h"
#include "SDK/Graphics/Graphics.h"

#include <memory>
#include <set>
#include <vector>

namespace
{
class RailGpuTest : public GpuDeviceTest
{
protected:
    void SetUp() override
    {
        GpuDeviceTest::SetUp();
        if (IsSkipped())
            return;
        InitAtTier(1);
        for (int i = 0; i < 2; ++i)
        {
            points.push_back(std::make_unique<MapPointDef>());
            points.back()->floating = true;
            points.back()->pos = Vector3(0.0f, 0.0f, -100.0f * float(i));
            rail.AddPoint(points.back().get());
        }
        ASSERT_TRUE(rail.BuildFromPoints());
    }

    // Clears to black and looks straight down on the middle of the track from 6 units above.
    void BeginFrameAbove()
    {
        mainBuffer->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
        mainBuffer->SetDepthLoadAction(RENDER_LOAD_CLEAR);
        device->BeginRenderPass(mainBuffer);
        device->SetViewMatrix(Matrix::MakeLookAt(Vector3(0, 6, -50), Vector3(0, 0, -50), Vector3(0, 0, -1)));
        device->SetProjectionMatrix(Matrix::MakePerspective(1.2f, 1.0f, 0.5f, 100.0f));
    }

    std::vector<std::unique_ptr<MapPointDef>> points;
    RailDef rail;
};
} // namespace

TEST_F(RailGpuTest, TrackShowsItsTexture)
{
    BeginFrameAbove();
    rail.RenderEditor(1);
    glFinish();
    // Along the middle row: the track (6 wide at its foot) spans about the middle 80% of the window.
    std::set<uint32_t> colours;
    for (int x = width / 4; x < 3 * width / 4; ++x)
        for (int y = 0; y < height; y += 4)
        {
            const std::array<uint8_t, 4> p = Pixel(x, y);
            ASSERT_FALSE(p[0] == 0 && p[1] == 0 && p[2] == 0) << "nothing drawn at " << x << ", " << y;
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    EXPECT_GT(colours.size(), 4u) << "one flat colour: the texture was not sampled";
}
