// The ground's pass with the light map in the colour map's alpha, by a real device at quality tiers 1 and 0
// (frames saved under build/test-output): the packed program draws the same bytes as the colour and light
// maps apart, seen from above where their texels are magnified and from high up where the mip levels are
// read, and the light map visibly shades the picture in both.
#include "tests/Graphics/GpuTestDevice.h"

#include "TerrainTestSupport.h"
#include "TerrainView.h"

#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/ImgDecoders/ImageDecoder.h"

#include "support/PngBytes.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kPackedWorld = 256.0f; // the terrain covers -128..128
constexpr int kPackedMapSide = 64;     // texels per side of both maps

std::string PackedMapPng(int side, const std::vector<uint8_t>& rgba)
{
    return PngBytes(side, side, 4, rgba.data());
}
} // namespace

class TerrainPackedLightGpuTest : public GpuDeviceTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        width = 160;
        height = 120;
        GpuDeviceTest::SetUp();
        if (IsSkipped())
            return;
        InitAtTier(GetParam());
        CreateImageDecoders();
        atmosphere = std::make_unique<AtmosphereState>();
        // Rolling hills, so that the sun's term and the depth vary across the picture too.
        terrain = MakeTerrain(7, kPackedWorld / 128.0f, Vector3(-kPackedWorld / 2, 0.0f, -kPackedWorld / 2),
                              [](int x, int z) { return 6.0f * std::sin(x * 0.17f) * std::cos(z * 0.11f); });
        terrain->ComputePatchBounds();
        terrain->CreateBuffers();
        ASSERT_NE(terrain->GetVertexBuffer(), nullptr);

        // A colour map of three independent ramps and a grey light map of its own pattern, as map files.
        std::vector<uint8_t> colour(size_t(kPackedMapSide) * kPackedMapSide * 4), light(colour.size());
        for (int i = 0; i < kPackedMapSide * kPackedMapSide; ++i)
        {
            const uint8_t g = uint8_t(90 + ((i * 37) ^ (i >> 3)) % 166);
            const uint8_t c[4] = {uint8_t(i * 5), uint8_t((i * 11) ^ (i >> 4)), uint8_t(200 - i % 150), 255};
            std::copy(c, c + 4, &colour[size_t(i) * 4]);
            light[size_t(i) * 4] = light[size_t(i) * 4 + 1] = light[size_t(i) * 4 + 2] = g;
            light[size_t(i) * 4 + 3] = 255;
        }
        files.Write("data/terrain/packed/color.png", PackedMapPng(kPackedMapSide, colour));
        files.Write("data/terrain/packed/lightmap.png", PackedMapPng(kPackedMapSide, light));
        files.Write("data/terrain/packed/white.png", PackedMapPng(kPackedMapSide, std::vector<uint8_t>(colour.size(), 255)));
        SetDataRoot(files.Folder().c_str());
        FileSystem::Reset();
        FilterState* filter = FilterState::LinearMipNearestAniso2; // as the map's terrain textures
        colourMap = LoadTexture("data/terrain/packed/color.png", filter, WrapState::Clamp, false);
        lightMap = LoadTexture("data/terrain/packed/lightmap.png", filter, WrapState::Clamp, false);
        whiteMap = LoadTexture("data/terrain/packed/white.png", filter, WrapState::Clamp, false);
        packed = LoadTextureWithGreyAlpha("data/terrain/packed/color.png", "data/terrain/packed/lightmap.png", filter,
                                          WrapState::Clamp);
        SetDataRoot(dataRoot.c_str());
        FileSystem::Reset();
        ASSERT_NE(colourMap, nullptr);
        ASSERT_NE(lightMap, nullptr);
        ASSERT_NE(whiteMap, nullptr);
        ASSERT_NE(packed, nullptr);
        ASSERT_TRUE(lightMap->greyAlpha) << "the light map is sampled from two channels as in a match";
    }
    void TearDown() override
    {
        // The terrain deletes what its slots hold; the test's other named textures go with the device test's.
        terrain.reset();
        atmosphere.reset();
        GpuDeviceTest::TearDown();
    }

    std::vector<uint8_t> Frame(float eyeHeight)
    {
        const Vector3 eye(10.0f, eyeHeight, 30.0f);
        const Vector3 target(0.0f, 0.0f, 0.0f);
        const Vector3 d = target - eye;
        BeginTerrainFrame(device.get(), mainBuffer, *terrain, width, height, eye, target, Vector3(0.0f, 1.0f, 0.0f),
                          d * (1.0f / d.Length()));
        terrain->Render();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return ReadMainImage(device.get(), width, height);
    }

    void Save(const std::vector<uint8_t>& image, const std::string& name)
    {
        const std::string folder = dataRoot + "test-output";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        EXPECT_TRUE(SaveImagePng(image, width, height, folder + "/" + name + "_t" + std::to_string(GetParam()) + ".png"));
    }

    TempDir files;
    std::unique_ptr<AtmosphereState> atmosphere;
    std::unique_ptr<GeoTerrain> terrain;
    Texture2D* colourMap = nullptr;
    Texture2D* lightMap = nullptr;
    Texture2D* whiteMap = nullptr;
    Texture2D* packed = nullptr;
};

TEST_P(TerrainPackedLightGpuTest, OneLookupDrawsWhatTheTwoMapsDrew)
{
    // 40 m up the maps' 4 m texels are magnified; 300 m up the ground is minified and read from mip levels.
    for (const float eyeHeight : {40.0f, 300.0f})
    {
        SCOPED_TRACE(eyeHeight);
        const std::string tag = std::to_string(int(eyeHeight));
        terrain->SetLightMap(whiteMap);
        terrain->SetTextureSlot(0, colourMap);
        ASSERT_FALSE(terrain->ColourMapHasLight());
        const std::vector<uint8_t> unlit = Frame(eyeHeight);

        terrain->SetLightMap(lightMap);
        const std::vector<uint8_t> apart = Frame(eyeHeight);
        Save(apart, "terrain_light_apart_" + tag);

        terrain->SetColourMapWithLight(packed);
        ASSERT_TRUE(terrain->ColourMapHasLight());
        const std::vector<uint8_t> together = Frame(eyeHeight);
        Save(together, "terrain_light_packed_" + tag);

        size_t ground = 0, shaded = 0, differing = 0;
        for (size_t i = 0; i + 3 < apart.size(); i += 4)
        {
            const bool clear = apart[i] == 255 && apart[i + 1] == 0 && apart[i + 2] == 255;
            ground += !clear;
            shaded += apart[i] != unlit[i] || apart[i + 1] != unlit[i + 1] || apart[i + 2] != unlit[i + 2];
            differing += apart[i] != together[i] || apart[i + 1] != together[i + 1] || apart[i + 2] != together[i + 2];
        }
        EXPECT_GT(ground, apart.size() / 4 / 3) << "the ground fills a good part of the view";
        EXPECT_GT(shaded, ground / 2) << "the light map shades the ground";
        EXPECT_EQ(differing, 0u) << "the packed program draws what the two maps drew";
    }
    // A new light map leaves the colour map an ordinary one (its alpha held the old one).
    terrain->SetLightMap(lightMap);
    EXPECT_FALSE(terrain->ColourMapHasLight());
    terrain->SetColourMapWithLight(packed);
}

INSTANTIATE_TEST_SUITE_P(Tiers, TerrainPackedLightGpuTest, ::testing::Values(1, 0));
