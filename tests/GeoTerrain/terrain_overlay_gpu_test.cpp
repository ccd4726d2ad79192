// The effect map's preview drawn on the terrain by a real device at quality tiers 1 and 0 (frames saved under
// build/test-output): a flat terrain seen from straight above, its effect map painted in four quarters of four
// kinds, shows each kind's colour in its own quarter of the picture (the preview is the grid flipped, so a
// wrong mapping swaps north and south); cells painted while it is shown reach the picture once the texture is
// asked for again.
#include "tests/Graphics/GpuTestDevice.h"

#include "support/FrameScene.h"
#include "TerrainView.h"

#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/Texture2DOGL.h"
#include "SDK/GroundAssets/FxMap.h"
#include "SDK/math/Frustum.h"
#include "SDK/math/Quaternion.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr float kEyeHeight = 150.0f;
constexpr float kWorld = 256.0f; // the terrain and the effect map cover -128..128

// The four quarters (west/east by x, north/south by z) and their kinds.
constexpr int kIce = 9, kMud = 5, kSand = 8, kUnderwater = 11, kSnow = 3;
int QuarterKind(float x, float z) { return x < 0.0f ? (z < 0.0f ? kIce : kSand) : (z < 0.0f ? kMud : kUnderwater); }

struct Rgb
{
    int r = 0, g = 0, b = 0;
};

// Whether a lit pixel has the hue of the kind's preview colour (the sun scales all three channels alike).
bool LooksLike(int kind, const Rgb& p)
{
    switch (kind)
    {
    case kIce: return p.g > p.r + 40 && p.b > p.r + 40;                  // 102, 255, 255
    case kMud: return p.r > p.g + 20 && p.g > p.b + 15 && p.r < 160;     // 102, 51, 0
    case kSand: return p.r > p.b + 60 && p.g > p.b + 60;                  // 255, 255, 102
    case kUnderwater: return p.b > p.r + 50 && p.b > p.g + 50;            // 0, 0, 153
    case kSnow: return p.r > 150 && std::abs(p.r - p.b) < 20 && std::abs(p.g - p.b) < 20; // 255, 255, 255
    default: return false;
    }
}
} // namespace

class TerrainOverlayGpuTest : public GpuDeviceTest, public ::testing::WithParamInterface<int>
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
        atmosphere = std::make_unique<AtmosphereState>();
        terrain = std::make_unique<GeoTerrain>(7, kWorld / 128.0f, 1.0f, Vector3(-kWorld / 2, 0.0f, -kWorld / 2),
                                               nullptr, 0);
        terrain->ComputePatchBounds();
        terrain->CreateBuffers();
        ASSERT_NE(terrain->GetVertexBuffer(), nullptr);
        // A white light map: the overlay's colours come through as they are, shaded only by the sun.
        uint8_t texel[4] = {255, 255, 255, 255};
        TextureImage image;
        image.width = image.height = 1;
        image.format = TextureFormat::RGBA8;
        image.levels = 1;
        image.premultiply = false;
        image.data = texel;
        image.dataSize = sizeof(texel);
        auto* lightMap = new Texture2DOGL(); // the terrain's from now on
        terrain->SetLightMap(lightMap);
        lightMap->CreateHandle();
        ASSERT_TRUE(lightMap->UploadImage(image, FilterState::Nearest, WrapState::Clamp, 0));
        // No file: the default 1024 x 1024 grid over the terrain's span.
        map.reset(FxMap::Load("no_such_map/fx_map.bit", kWorld));
        ASSERT_NE(map, nullptr);
        const int side = map->GetSide();
        ASSERT_EQ(side, 1024);
        for (int z = 0; z < side; ++z)
            for (int x = 0; x < side; ++x)
            {
                // The cell's middle in the world (PointOfCell keeps whole units only).
                const float wx = (float(x) + 0.5f - float(side / 2)) / map->GetScale();
                const float wz = (float(z) + 0.5f - float(side / 2)) / map->GetScale();
                map->SetCell(x, z, QuarterKind(wx, wz));
            }
        scene = std::make_unique<Scene>();
    }
    void TearDown() override
    {
        map.reset();
        scene.reset();
        terrain.reset();
        atmosphere.reset();
        GpuDeviceTest::TearDown();
    }

    // The terrain from straight above the middle, north (-z) up, drawn as the scene draws it.
    std::vector<uint8_t> Frame()
    {
        const Vector3 eye(0.0f, kEyeHeight, 0.0f);
        const Vector3 target(0.0f, 0.0f, 0.0f);
        BeginTerrainFrame(device.get(), mainBuffer, *terrain, width, height, eye, target, Vector3(0.0f, 0.0f, -1.0f),
                          Vector3(0.0f, -1.0f, -0.001f));
        if (scene->world.terrainOverlay)
            terrain->RenderOverlay(scene->world.terrainOverlay, scene->world.terrainOverlayMapping);
        else
            terrain->Render();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return ReadMainImage(device.get(), width, height);
    }

    // The mean colour of a 9 x 9 block around (x, y), y from the top.
    Rgb At(const std::vector<uint8_t>& image, int cx, int cy) const
    {
        Rgb sum;
        int n = 0;
        for (int y = cy - 4; y <= cy + 4; ++y)
            for (int x = cx - 4; x <= cx + 4; ++x)
            {
                const uint8_t* p = &image[(size_t(height - 1 - y) * width + x) * 4];
                sum.r += p[0], sum.g += p[1], sum.b += p[2], ++n;
            }
        return Rgb{sum.r / n, sum.g / n, sum.b / n};
    }

    void Save(const std::vector<uint8_t>& image, const char* name)
    {
        const std::string folder = dataRoot + "test-output";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        EXPECT_TRUE(SaveImagePng(image, width, height,
                                 folder + "/" + name + "_t" + std::to_string(GetParam()) + ".png"));
    }

    std::unique_ptr<AtmosphereState> atmosphere;
    std::unique_ptr<GeoTerrain> terrain;
    std::unique_ptr<FxMap> map;
    std::unique_ptr<Scene> scene;
};

TEST_P(TerrainOverlayGpuTest, ThePreviewShowsEachKindsColourWhereItLies)
{
    // The picture's quarters: top-left is north-west (x < 0, z < 0) with north up.
    struct Quarter
    {
        int x, y, kind;
    };
    const Quarter quarters[4] = {{width / 4, height / 4, kIce},
                                 {3 * width / 4, height / 4, kMud},
                                 {width / 4, 3 * height / 4, kSand},
                                 {3 * width / 4, 3 * height / 4, kUnderwater}};

    const std::vector<uint8_t> plain = Frame();
    for (const Quarter& q : quarters)
        EXPECT_FALSE(LooksLike(q.kind, At(plain, q.x, q.y))) << "the plain terrain has no kind colours, kind "
                                                               << q.kind;

    map->ShowPreview(true);
    ASSERT_NE(scene->world.terrainOverlay, nullptr);
    EXPECT_TRUE(map->IsPreviewShown());
    const std::vector<uint8_t> shown = Frame();
    Save(shown, "fx_map_preview");
    for (const Quarter& q : quarters)
    {
        const Rgb c = At(shown, q.x, q.y);
        EXPECT_TRUE(LooksLike(q.kind, c)) << "kind " << q.kind << " at " << q.x << ", " << q.y << ": " << c.r << " "
                                          << c.g << " " << c.b;
    }

    // Snow painted in the north-west quarter while shown: the next texture request brings it to the picture.
    const Vector3 centre(-kWorld / 2 * 0.45f, 0.0f, -kWorld / 2 * 0.34f);
    map->PaintCircle(centre, kSnow, 30.0f);
    EXPECT_EQ(map->GetPreviewTexture(), scene->world.terrainOverlay) << "the same texture, its pixels replaced";
    const std::vector<uint8_t> painted = Frame();
    Save(painted, "fx_map_preview_painted");
    const Rgb snow = At(painted, quarters[0].x, quarters[0].y);
    EXPECT_TRUE(LooksLike(kSnow, snow)) << snow.r << " " << snow.g << " " << snow.b;
    EXPECT_TRUE(LooksLike(kMud, At(painted, quarters[1].x, quarters[1].y))) << "the rest as it was";

    // Hidden: the terrain's own look again.
    map->ShowPreview(false);
    EXPECT_EQ(scene->world.terrainOverlay, nullptr);
    const std::vector<uint8_t> hidden = Frame();
    EXPECT_FALSE(LooksLike(kUnderwater, At(hidden, quarters[3].x, quarters[3].y)));
}

INSTANTIATE_TEST_SUITE_P(Tiers, TerrainOverlayGpuTest, ::testing::Values(1, 0));
