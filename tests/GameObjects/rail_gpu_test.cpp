// The rail's track through a GL device: seen from above, the strip covers the middle of the window with the
// rail texture (gravel, sleepers and steel rails, not one flat colour) and leaves the sides clear.
#include "tests/Graphics/GpuTestDevice.h"
#include "support/FrameScene.h"

#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/defs/RailDef.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/BufferObject/BufferObject.h"
#include "SDK/Graphics/RenderStates.h"

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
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

TEST_F(RailGpuTest, TheRailBuffersHoldTheStripAndDrawTheSamePixelsAsTheArrays)
{
    BufferObject* vb = rail.GetVertexBuffer();
    BufferObject* ib = rail.GetIndexBuffer();
    ASSERT_NE(vb, nullptr);
    ASSERT_NE(ib, nullptr);
    EXPECT_STREQ(vb->GetName(), "rail");
    EXPECT_STREQ(ib->GetName(), "rail");
    EXPECT_EQ(vb->GetSize(), uint32_t(rail.GetCapacity()) * 80u);
    EXPECT_EQ(ib->GetSize(), uint32_t(rail.GetCapacity()) * 12u + 8u);
    const struct
    {
        BufferObject* buffer;
        const void* expected;
        size_t bytes;
    } copies[] = {
        {vb, rail.GetVertices(), sizeof(VertexPosTex) * size_t(rail.GetVertexCount())},
        {ib, rail.GetStripIndices(), sizeof(uint16_t) * size_t(rail.GetStripIndexCount())},
    };
    for (const auto& c : copies)
    {
        const void* mapped = c.buffer->MapRead();
        ASSERT_NE(mapped, nullptr);
        EXPECT_EQ(std::memcmp(mapped, c.expected, c.bytes), 0) << "the strip as built";
        c.buffer->Unmap();
    }

    // Seen from above, the buffers' draw and the arrays' draw cover the same pixels but for edge pixels.
    BeginFrameAbove();
    rail.RenderEditor(1);
    const std::vector<uint8_t> fromBuffers = ReadMainImage(device.get(), width, height);
    BeginFrameAbove();
    device->rasterizerState = RasterizerState::CullNone;
    rail.DrawRail();
    const std::vector<uint8_t> fromArrays = ReadMainImage(device.get(), width, height);
    const std::string folder = dataRoot + "test-images";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    EXPECT_TRUE(SaveImagePng(fromBuffers, width, height, folder + "/rail_from_buffers.png"));
    EXPECT_TRUE(SaveImagePng(fromArrays, width, height, folder + "/rail_from_arrays.png"));
    int covered = 0, differing = 0;
    for (size_t i = 0; i < fromBuffers.size(); i += 4)
    {
        const bool a = fromBuffers[i] | fromBuffers[i + 1] | fromBuffers[i + 2];
        const bool b = fromArrays[i] | fromArrays[i + 1] | fromArrays[i + 2];
        covered += a;
        differing += a != b;
    }
    EXPECT_GT(covered, width * height / 2) << "the track fills the middle of the view";
    EXPECT_LE(differing, 2 * height) << "no more than the pixels along the track's two edges";

    // Cleared: no buffers, nothing drawn; a new build makes them again.
    rail.Clear();
    EXPECT_EQ(rail.GetVertexBuffer(), nullptr);
    EXPECT_EQ(rail.GetIndexBuffer(), nullptr);
    BeginFrameAbove();
    rail.RenderEditor(1);
    const std::vector<uint8_t> cleared = ReadMainImage(device.get(), width, height);
    int drawn = 0;
    for (size_t i = 0; i < cleared.size(); i += 4)
        drawn += (cleared[i] | cleared[i + 1] | cleared[i + 2]) != 0;
    EXPECT_EQ(drawn, 0);
}
