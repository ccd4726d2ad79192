// The running game under Xvfb on the sample match at the forward (1) and the richest (-2) quality: the map's
// sky texture is in place, the sea is in the scene with the map's colour and its reflection target and, at
// -2, the sun's shadow maps exist and are drawn. In the frame the sky band is blue and brighter than the
// ground; the scene drawn once more looking down into the basin shows the sea there, bluer than the floor
// it covers (what changes when the sea's layer is off).
// The shadows' look is checked on hills_k8 in the scene-effects tests. The sea's mirror draws a terrain of
// its own made from the scene's (choosing patches for the mirrored view on the scene's terrain would leave
// that choice to the main view). A frame of each is saved under build/test_screens for a look.
#include "Game/Screens/GameScreen.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/SceneEffects/ShadowCascades.h"
#include "SDK/SceneEffects/Sky.h"
#include "SDK/Water/Water.h"
#include "SDK/math/CenteredBox.h"
#include "SDK/math/Quaternion.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kSkyRunWidth = 480;
constexpr int kSkyRunHeight = 270;
constexpr int kSkyRunCaptureFrame = 30;

struct SkyRun
{
    int passes = 0;
    int framesInMatch = 0;
    bool mapSky = false;
    bool sceneWater = false;
    bool reflection = false;
    int shadowMaps = 0;
    bool mirrorTerrain = false;
    Color waterColor;
    int casterPasses = 0;
    std::vector<uint8_t> frame;
    bool basinFound = false;
    std::vector<uint8_t> basin;        // the scene drawn once more, looking down at the basin
    std::vector<uint8_t> basinWithout; // the same without the sea's layer
};
SkyRun g_skyRun;

void SkyRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++g_skyRun.passes;
    GameScreen* screen = GameScreen::GetInstance();
    // Match frames count from the end of the match's fade-in from black: the sky, the ground and the sea are
    // judged by their brightness, which the fade scales down.
    if (GetCurrentScreen() == screen && screen->IsReady() && !GameRunSceneFading(GetScene()))
    {
        ++g_skyRun.framesInMatch;
        WatchFromMatchStart();
        const Texture2D* sky = GetSkyState().skyTexture;
        g_skyRun.mapSky = sky && sky->GetFileName() && std::strstr(sky->GetFileName(), "sample_match_sky");
        const Scene* scene = GetScene();
        g_skyRun.sceneWater = scene && scene->world.water && scene->world.water == Water::GetCurrent();
        g_skyRun.reflection = g_skyRun.sceneWater && scene->world.water->reflectionTarget;
        if (g_skyRun.sceneWater)
            g_skyRun.waterColor = scene->world.water->waterColor;
        g_skyRun.shadowMaps = 0;
        for (const RenderBuffer* map : GetShadowMapState().maps)
            g_skyRun.shadowMaps += map ? 1 : 0;
        g_skyRun.casterPasses = GetShadowMapState().casterPasses[0];
        const GeoTerrain* terrain = scene ? scene->world.terrain : nullptr;
        const GeoTerrain* mirror = scene ? scene->world.reflectionTerrain : nullptr;
        g_skyRun.mirrorTerrain = terrain && mirror && mirror != terrain && mirror->GetSource() == terrain;
    }
    if (!g_skyRun.basin.empty() || g_skyRun.passes >= 3000)
        RequestQuit(params);
}

void SkyRunRead(std::vector<uint8_t>& into)
{
    into.resize(size_t(kSkyRunWidth) * kSkyRunHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSkyRunWidth, kSkyRunHeight, GL_RGBA, GL_UNSIGNED_BYTE, into.data());
}

// The sea lies in the terrain's lowest ground: the scene is drawn again (after the game's own frame, so
// without the HUD) from above that basin looking down into it, with and without the sea's layer.
void SkyRunLookAtTheBasin()
{
    Scene* scene = GetScene();
    Water* water = scene ? scene->world.water : nullptr;
    const GeoTerrain* terrain = scene ? scene->world.terrain : nullptr;
    if (!water || !terrain || !scene->camera)
        return;
    const CenteredBox& bounds = terrain->GetBounds();
    Vector3 deepest;
    float depth = 0.0f;
    for (int i = 0; i <= 64; ++i)
        for (int j = 0; j <= 64; ++j)
        {
            const float x = bounds.centre.x - bounds.half.x * 0.9f + bounds.half.x * 1.8f * float(i) / 64.0f;
            const float z = bounds.centre.z - bounds.half.z * 0.9f + bounds.half.z * 1.8f * float(j) / 64.0f;
            const float below = water->GetHeight(x, z) - terrain->GetHeight(x, z);
            if (below > depth)
                depth = below, deepest = Vector3(x, water->GetHeight(x, z), z);
        }
    g_skyRun.basinFound = depth > 0.0f;
    if (!g_skyRun.basinFound)
        return;
    Camera& camera = *scene->camera;
    const Vector3 position = camera.position, forward = camera.forward, right = camera.right, up = camera.up;
    const Quaternion orientation = camera.orientation;
    const Matrix view = camera.view;
    camera.position = deepest + Vector3(0.0f, 40.0f, 60.0f);
    camera.forward = (deepest - camera.position).Normalized();
    camera.right = Vector3::Cross(camera.forward, Vector3::Up).Normalized();
    camera.up = Vector3::Cross(camera.right, camera.forward);
    camera.orientation = Quaternion::FromDirection(camera.forward);
    camera.view = Matrix::MakeLookAt(camera.position, deepest, Vector3::Up);
    scene->frustum.Update(scene->projection, camera.view);
    scene->Render();
    SkyRunRead(g_skyRun.basin);
    g_SceneLayers.water = false;
    scene->Render();
    SkyRunRead(g_skyRun.basinWithout);
    g_SceneLayers.water = true;
    camera.position = position, camera.forward = forward, camera.right = right, camera.up = up;
    camera.orientation = orientation;
    camera.view = view;
    scene->frustum.Update(scene->projection, camera.view);
}

void SkyRunCapture()
{
    if (g_skyRun.framesInMatch == kSkyRunCaptureFrame && g_skyRun.frame.empty())
        SkyRunRead(g_skyRun.frame);
    else if (g_skyRun.framesInMatch == kSkyRunCaptureFrame + 1 && g_skyRun.basin.empty())
    {
        SkyRunLookAtTheBasin();
        if (g_skyRun.basin.empty())
            g_skyRun.basin.resize(1); // nothing to look at: the checks say so
    }
}

struct SkyRunRegion
{
    double r = 0.0, g = 0.0, b = 0.0;
    int count = 0;
    double Brightness() const { return (r + g + b) / 3.0; }
};

// Mean colour of the rows [y0, y1) (counted from the bottom) between x0 and x1.
SkyRunRegion SkyRunMean(const std::vector<uint8_t>& image, int x0, int x1, int y0, int y1)
{
    SkyRunRegion m;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const size_t i = (size_t(y) * kSkyRunWidth + x) * 4;
            m.r += image[i];
            m.g += image[i + 1];
            m.b += image[i + 2];
            ++m.count;
        }
    if (m.count)
    {
        m.r /= m.count;
        m.g /= m.count;
        m.b /= m.count;
    }
    return m;
}

class SkyWaterRun : public ::testing::TestWithParam<int>
{
};

TEST_P(SkyWaterRun, TheSampleMatchHasItsSkySeaAndShadows)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_skyRun = SkyRun();
    const std::string quality = std::to_string(GetParam());
    setenv("KORVANE_START_MAP", "sample_match", 1);
    setenv("KORVANE_QUALITY", quality.c_str(), 1);
    const GameRunResult run = RunGameForTest("424262", kSkyRunWidth, kSkyRunHeight, &SkyRunProbe, &SkyRunCapture);
    unsetenv("KORVANE_QUALITY");
    unsetenv("KORVANE_START_MAP");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_GE(g_skyRun.framesInMatch, kSkyRunCaptureFrame) << "passes: " << g_skyRun.passes;
    EXPECT_TRUE(g_skyRun.mapSky) << "the map's own sky texture";
    EXPECT_TRUE(g_skyRun.sceneWater);
    EXPECT_TRUE(g_skyRun.reflection);
    EXPECT_EQ(g_skyRun.shadowMaps, GetParam() <= -1 ? 2 : 0);
    EXPECT_TRUE(g_skyRun.mirrorTerrain);
    // The map's own sea colour.
    EXPECT_EQ(g_skyRun.waterColor.r, 20);
    EXPECT_EQ(g_skyRun.waterColor.g, 70);
    EXPECT_EQ(g_skyRun.waterColor.b, 90);
    ASSERT_FALSE(g_skyRun.frame.empty());
    if (GetParam() <= -1)
    {
        EXPECT_GT(g_skyRun.casterPasses, 0) << "the near shadow map is drawn every frame";
    }

    // The sky: a band above the horizon (under the HUD's top line) is blue and brighter than the ground at
    // the bottom of the view.
    const SkyRunRegion sky = SkyRunMean(g_skyRun.frame, 100, 380, kSkyRunHeight - 100, kSkyRunHeight - 65);
    const SkyRunRegion ground = SkyRunMean(g_skyRun.frame, 0, kSkyRunWidth, 0, 30);
    EXPECT_GT(sky.b, sky.r + 8) << "blue sky: " << sky.r << " " << sky.g << " " << sky.b;
    EXPECT_GT(sky.Brightness(), ground.Brightness() + 40) << "the sky is brighter than the ground";

    // The sea: looking down into the basin, the pixels that change without it. Most of the view, blue like
    // the map's sea colour and bluer than the terrain it covers (which the richest tier's fog tints too).
    ASSERT_TRUE(g_skyRun.basinFound) << "terrain below the sea level";
    ASSERT_EQ(g_skyRun.basin.size(), g_skyRun.basinWithout.size());
    SkyRunRegion sea, floor;
    for (size_t i = 0; i + 3 < g_skyRun.basin.size(); i += 4)
    {
        const uint8_t* a = &g_skyRun.basin[i];
        const uint8_t* b = &g_skyRun.basinWithout[i];
        if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 24)
            continue;
        sea.r += a[0], sea.g += a[1], sea.b += a[2];
        floor.r += b[0], floor.g += b[1], floor.b += b[2];
        ++sea.count;
    }
    EXPECT_GT(sea.count, kSkyRunWidth * kSkyRunHeight / 4) << "the sea fills the basin's view";
    EXPECT_GT(sea.b, sea.r * 1.2) << "the sea is blue";
    EXPECT_GT(sea.b * floor.r, floor.b * sea.r * 1.1) << "bluer than the (fogged) floor it covers";
    std::filesystem::create_directories(run.buildDir / "test_screens");
    const std::filesystem::path path = run.buildDir / "test_screens" / ("sky_water_run_q" + quality + ".png");
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png(path.c_str(), kSkyRunWidth, kSkyRunHeight, 4, g_skyRun.frame.data(), kSkyRunWidth * 4), 0);
    const std::filesystem::path basin = run.buildDir / "test_screens" / ("sky_water_run_basin_q" + quality + ".png");
    EXPECT_NE(stbi_write_png(basin.c_str(), kSkyRunWidth, kSkyRunHeight, 4, g_skyRun.basin.data(), kSkyRunWidth * 4), 0);
    const std::filesystem::path dry = run.buildDir / "test_screens" / ("sky_water_run_basin_dry_q" + quality + ".png");
    EXPECT_NE(stbi_write_png(dry.c_str(), kSkyRunWidth, kSkyRunHeight, 4, g_skyRun.basinWithout.data(), kSkyRunWidth * 4), 0);
    stbi_flip_vertically_on_write(0);
}

INSTANTIATE_TEST_SUITE_P(Quality, SkyWaterRun, ::testing::Values(1, -2));
} // namespace
