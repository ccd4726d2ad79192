// The grass field drawn under Xvfb and read back (pictures in build/test-images) at quality tiers 1 and 0: a
// field over hilly ground whose mask has grass only west of x = 0, seen from the boundary looking north,
// shows the grass texture's colour on the left of the picture and none on the right, in one instanced draw.
#include "tests/Graphics/GpuTestDevice.h"

#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Texture/Texture2DOGL.h"
#include "SDK/GroundAssets/Grass.h"
#include "SDK/math/Matrix.h"
#include "SDK/utils/Debug.h"
#include "support/ContinueQuietly.h"
#include "support/FrameScene.h"
#include "support/LittleEndian.h"

#include <cmath>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <vector>

namespace
{
constexpr int kGrassWidth = 320, kGrassHeight = 240;

// An uncompressed 32-bit TGA of one colour, top-left origin.
std::string SolidTga(int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    std::string t(18, '\0');
    t[2] = 2;
    t[12] = char(w & 0xFF), t[13] = char(w >> 8);
    t[14] = char(h & 0xFF), t[15] = char(h >> 8);
    t[16] = 32;
    t[17] = 0x28;
    for (int i = 0; i < w * h; ++i)
        t += std::string{char(b), char(g), char(r), char(255)};
    return t;
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

bool IsGrass(const uint8_t* p) { return p[1] > p[0] + 60 && p[1] > p[2] + 60; }

class GrassDrawGpuTest : public GpuDeviceTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        width = kGrassWidth;
        height = kGrassHeight;
        GpuDeviceTest::SetUp();
        if (IsSkipped())
            return;
        SetAssertAnswerOverride(&ContinueQuietly);
        InitAtTier(GetParam());
        target.reset(RenderBufferOGL::Create(kGrassWidth, kGrassHeight, ATTACH_RENDERBUFFER, ATTACH_RENDERBUFFER, 0, 0, nullptr,
                                             1, nullptr));
        ASSERT_NE(target, nullptr);
        const float sky[4] = {1.0f, 0.0f, 1.0f, 1.0f};
        target->SetClearColor(sky, 0);
        // Rolling hills: 128 x 128 cells of 4 units, heights from a sine ridge pattern.
        terrain = std::make_unique<GeoTerrain>(7, 4.0f, 1.0f, Vector3(-256.0f, 0.0f, -256.0f), nullptr, 0);
        // One byte a sample: each step is 1000 / 256 units.
        std::vector<uint8_t> heights(129 * 129);
        for (int x = 0; x <= 128; ++x)
            for (int z = 0; z <= 128; ++z)
                heights[size_t(x) * 129 + z] =
                    uint8_t(std::lround(1.0f + std::sin(float(z) * 0.2f) + 0.5f * std::sin(float(x) * 0.15f)));
        ASSERT_TRUE(terrain->ImportHeights(heights.data(), int64_t(heights.size()), 1));
        terrain->ComputePatchBounds();
    }
    void TearDown() override
    {
        grass.reset();
        std::error_code ec;
        std::filesystem::remove_all(dataRoot + "data/" + folder, ec);
        terrain.reset();
        target.reset();
        SetAssertAnswerOverride(nullptr);
        GpuDeviceTest::TearDown();
    }

    std::unique_ptr<GeoTerrain> terrain;
    std::unique_ptr<Grass> grass;
    std::unique_ptr<RenderBufferOGL> target;
    const std::string folder = "grass-gpu-test-" + std::to_string(getpid());
};
} // namespace

TEST_P(GrassDrawGpuTest, GrassShowsOnlyWhereTheMaskHasIt)
{
    // The mask: 64 x 64 over -256..256, grass in columns 0..31 (x below 0).
    {
        const uint32_t side = 64;
        std::string mask = U32(side * side) + U32(side * side / 32);
        for (uint32_t w = 0; w < side * side / 32; ++w)
            mask += U32((w & 1) == 0 ? 0xFFFFFFFFu : 0u); // two words a row: the first covers columns 0..31
        // Textures are found under the data root only (the build folder here): the test's files go in a
        // folder of their own there, removed afterwards.
        std::filesystem::create_directories(dataRoot + "data/" + folder);
        WriteBytes(dataRoot + "data/" + folder + "/mask.bit", mask);
        WriteBytes(dataRoot + "data/" + folder + "/grass_tex.tga", SolidTga(8, 8, 40, 220, 60));
    }
    const std::string base = "data/" + folder;
    grass = std::make_unique<Grass>((base + "/mask.raw").c_str(), (base + "/grass_tex.tga").c_str(), 256.0f, 180);
    ASSERT_FALSE(grass->IsEmpty());
    ASSERT_NE(grass->GetTexture(), nullptr);
    grass->CreateBuffer();
    ASSERT_NE(grass->GetBuffer(), nullptr);

    const float ground = terrain->GetHeight(0.0f, 20.0f);
    const Vector3 eye(0.0f, ground + 4.0f, 20.0f);
    const Vector3 forward(0.0f, -0.2f, -1.0f);
    const Vector3 f = forward * (1.0f / std::sqrt(forward.LengthSquared()));
    const Matrix view = Matrix::MakeLookAt(eye, eye + f, Vector3(0, 1, 0));
    const Matrix projection = Matrix::MakePerspective(0.9f, float(kGrassWidth) / float(kGrassHeight), 0.5f, 2000.0f);
    // The whole torus is placed after N / 10 steps.
    for (int step = 0; step < 18; ++step)
    {
        grass->BeginUpdate(eye, f, view, 0.9f, float(kGrassWidth) / float(kGrassHeight), terrain.get());
        grass->FinishUpdate();
    }
    ASSERT_GT(grass->GetInstanceCount(), 200u);

    device->SetViewMatrix(view);
    device->SetProjectionMatrix(projection);
    target->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
    target->SetDepthLoadAction(RENDER_LOAD_CLEAR);
    device->BeginRenderPass(target.get());
    device->renderer->SetFrameUniforms(&eye, nullptr, nullptr, 0.0f);
    const uint32_t drawsBefore = g_DrawStats.drawCalls;
    grass->Draw(eye);
    EXPECT_EQ(g_DrawStats.drawCalls - drawsBefore, 1u) << "one instanced draw";
    glFinish();
    std::vector<uint8_t> px(size_t(kGrassWidth) * kGrassHeight * 4);
    glReadPixels(0, 0, kGrassWidth, kGrassHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    const std::string folder = dataRoot + "test-images";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    EXPECT_TRUE(SaveImagePng(px, kGrassWidth, kGrassHeight, folder + "/grass_t" + std::to_string(GetParam()) + ".png"));

    int left = 0, right = 0;
    for (int y = 0; y < kGrassHeight; ++y)
        for (int x = 0; x < kGrassWidth; ++x)
        {
            const bool g = IsGrass(&px[(size_t(y) * kGrassWidth + x) * 4]);
            // The boundary x = 0 is the picture's middle column; tufts reach a little over it.
            if (x < kGrassWidth * 2 / 5)
                left += g;
            else if (x > kGrassWidth * 3 / 5)
                right += g;
        }
    EXPECT_GT(left, kGrassWidth * kGrassHeight / 50) << "grass west of the boundary";
    EXPECT_EQ(right, 0) << "no grass where the mask has none";
}

INSTANTIATE_TEST_SUITE_P(Tiers, GrassDrawGpuTest, ::testing::Values(1, 0));
