// The frame's passes in the scene's order on a generated scene (floor, boxes, spheres, four point
// lights), forward at tier 1 and deferred at tier -2; the images are read back and saved as PNG under
// <build>/test-images for inspection.
#include "GpuTestDevice.h"

#include "support/FrameScene.h"

#include <filesystem>

namespace
{
struct Rgb
{
    int r, g, b;
    int Sum() const { return r + g + b; }
};

Rgb PixelAt(const std::vector<uint8_t>& img, int w, int x, int y)
{
    const uint8_t* p = &img[(size_t(y) * w + x) * 4];
    return {p[0], p[1], p[2]};
}
}

class FrameSceneTest : public TierFrameTest
{
protected:
    void SetUp() override
    {
        TierFrameTest::SetUp();
        if (IsSkipped())
            return;
        scene = std::make_unique<FrameScene>(device.get(), width, height);
    }
    void TearDown() override
    {
        scene.reset();
        TierFrameTest::TearDown();
    }
    std::vector<uint8_t> Frame(bool bloom = true)
    {
        scene->Update();
        scene->Render(bloom);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return scene->ReadImage();
    }
    void Save(const std::vector<uint8_t>& img, const std::string& name)
    {
        const std::string folder = dataRoot + "test-images";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        EXPECT_TRUE(scene->SavePng(img, folder + "/" + name + ".png")) << folder;
    }
    Rgb At(const std::vector<uint8_t>& img, int x, int y) const { return PixelAt(img, width, x, y); }
    Rgb AtWorld(const std::vector<uint8_t>& img, const Vector3& p) const
    {
        int x = 0, y = 0;
        EXPECT_TRUE(scene->Project(p, x, y)) << p.x << " " << p.y << " " << p.z;
        return At(img, x, y);
    }

    std::unique_ptr<FrameScene> scene;
};

TEST_P(FrameSceneTest, SkyObjectsAndLights)
{
    const bool deferred = GetParam() <= -1;
    const std::vector<uint8_t> img = Frame();
    Save(img, "frame_tier" + std::to_string(GetParam()));

    // The sky: the top rows, bluish and lit by the atmosphere.
    const Rgb sky = At(img, width / 2, height - 2);
    EXPECT_GT(sky.b, sky.r);
    EXPECT_GT(sky.Sum(), 120);
    // The geometry covers the lower half and differs from the sky.
    const Rgb floor = At(img, width / 2, 4);
    EXPECT_NE(floor.Sum(), sky.Sum());
    const Rgb sphere = AtWorld(img, Vector3(2, 1.5f, 3));
    EXPECT_GT(sphere.Sum(), 60);

    // Point lights: bright in their colour inside the radius, the floor beyond them darker.
    const Rgb beyond = AtWorld(img, Vector3(4, 0, 13));
    EXPECT_EQ(device->lightManager.GetVisibleCount(), deferred ? FrameScene::kLightCount : 0);
    const int dominant[FrameScene::kLightCount] = {0, 1, 2, 0};
    for (int i = 0; i < FrameScene::kLightCount; ++i)
    {
        const Vector3 p = scene->lightPositions[i];
        const Rgb under = AtWorld(img, Vector3(p.x, 0.0f, p.z));
        const int u[3] = {under.r, under.g, under.b}, f[3] = {beyond.r, beyond.g, beyond.b};
        if (deferred)
            EXPECT_GT(u[dominant[i]], f[dominant[i]] + 30) << "light " << i;
        else
            EXPECT_LT(std::abs(under.Sum() - beyond.Sum()), 60) << "forward frames draw no light volumes " << i;
    }
}

TEST_P(FrameSceneTest, SkyFollowsTheAtmosphere)
{
    const std::vector<uint8_t> day = Frame();
    scene->atmosphere.current[ENV_SUN_ELEVATION] = -0.1f; // the sun below the horizon
    const std::vector<uint8_t> dusk = Frame();
    Save(dusk, "frame_dusk_tier" + std::to_string(GetParam()));
    EXPECT_EQ(scene->atmosphere.sunShadows, 0);
    const Rgb a = At(day, width / 2, height - 2), b = At(dusk, width / 2, height - 2);
    EXPECT_LT(b.Sum() * 2, a.Sum()) << "a sun below the horizon darkens the sky";
    EXPECT_GT(b.Sum(), 0);
}

TEST_P(FrameSceneTest, BloomSpreadsAroundHighlights)
{
    if (GetParam() > -1)
        GTEST_SKIP() << "bloom belongs to the deferred frame";
    const std::vector<uint8_t> with = Frame(true);
    const std::vector<uint8_t> without = Frame(false);
    Save(without, "frame_nobloom_tier" + std::to_string(GetParam()));
    // Around the brightest light the bloom adds light a few pixels out; it never darkens.
    int x0 = 0, y0 = 0;
    ASSERT_TRUE(scene->Project(Vector3(scene->lightPositions[0].x, 0.0f, scene->lightPositions[0].z), x0, y0));
    int added = 0, darker = 0;
    for (int y = std::max(0, y0 - 12); y < std::min(height, y0 + 12); ++y)
        for (int x = std::max(0, x0 - 12); x < std::min(width, x0 + 12); ++x)
        {
            const int d = At(with, x, y).Sum() - At(without, x, y).Sum();
            added += d > 0 ? d : 0;
            darker += d < -3 ? 1 : 0;
        }
    EXPECT_GT(added, 200);
    EXPECT_EQ(darker, 0);
}

TEST_P(FrameSceneTest, TheVegetationMarkLightsItsPixelsByTheVegetationComposite)
{
    if (GetParam() > -1)
        GTEST_SKIP() << "the lighting composites belong to the deferred frame";
    // The box's side toward the camera faces away from the sun: the opaque composite gives it the sun's
    // floor, the vegetation composite lets leaves pass part of the sun. A frame that marks nothing skips the
    // vegetation pass; one that sets bit 0 must run it, whether by the object mark or by the tunnel mouths'
    // value 1, and the next unmarked frame is as before.
    const Vector3 side(-6.0f, 1.5f, -0.45f);
    Frame(); // the first frame builds the light buffer and the overlay targets
    const std::vector<uint8_t> plain = Frame();
    const struct
    {
        const char* name;
        StencilState* mark;
    } marks[] = {{"object mark", StencilState::SetBit0}, {"value 1", StencilState::WriteRef[1]}};
    for (const auto& mark : marks)
    {
        SCOPED_TRACE(mark.name);
        scene->markObjects = mark.mark;
        const std::vector<uint8_t> marked = Frame();
        Save(marked, "frame_marked_tier" + std::to_string(GetParam()));
        scene->markObjects = nullptr;
        const std::vector<uint8_t> again = Frame();
        const Rgb p = AtWorld(plain, side), m = AtWorld(marked, side), a = AtWorld(again, side);
        EXPECT_GT(std::abs(m.Sum() - p.Sum()), 12) << "marked " << m.Sum() << ", plain " << p.Sum();
        EXPECT_EQ(a.Sum(), p.Sum()) << "the mark lasts one frame";
    }
}

INSTANTIATE_TEST_SUITE_P(Tiers, FrameSceneTest, ::testing::Values(1, -2),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param < 0 ? "Deferred" : "Forward"; });
