// The running game under Xvfb on the sample match at the forward (1) and the richest (-2) quality: the map's
// sky texture is in place, the sea is in the scene with the map's colour and its reflection target and, at
// -2, the sun's shadow maps exist and are drawn. In the frame the sky band is blue and brighter than the
// ground, and the sea (what changes when its layer is off for one frame) shows, blue, below the horizon.
// The shadows' look is checked on hills_k8 in the scene-effects tests. The sea's mirror draws a terrain of
// its own made from the scene's (choosing patches for the mirrored view on the scene's terrain would leave
// that choice to the main view). A frame of each is saved under build/test_screens for a look.
#include "Game/Screens/GameScreen.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/SceneEffects/ShadowCascades.h"
#include "SDK/SceneEffects/Sky.h"
#include "SDK/Water/Water.h"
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
    std::vector<uint8_t> withoutSea; // the next frame, drawn with the sea's layer off
};
SkyRun g_skyRun;

void SkyRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++g_skyRun.passes;
    GameScreen* screen = GameScreen::GetInstance();
    if (GetCurrentScreen() == screen && screen->IsReady())
    {
        ++g_skyRun.framesInMatch;
        // One frame without the sea right after the captured one: what changes is the sea.
        g_SceneLayers.water = g_skyRun.framesInMatch != kSkyRunCaptureFrame + 1;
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
    if (!g_skyRun.withoutSea.empty() || g_skyRun.passes >= 3000)
    {
        g_SceneLayers.water = true;
        RequestQuit(params);
    }
}

void SkyRunCapture()
{
    std::vector<uint8_t>* into = nullptr;
    if (g_skyRun.framesInMatch == kSkyRunCaptureFrame && g_skyRun.frame.empty())
        into = &g_skyRun.frame;
    else if (g_skyRun.framesInMatch == kSkyRunCaptureFrame + 1 && g_skyRun.withoutSea.empty())
        into = &g_skyRun.withoutSea;
    if (!into)
        return;
    into->resize(size_t(kSkyRunWidth) * kSkyRunHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSkyRunWidth, kSkyRunHeight, GL_RGBA, GL_UNSIGNED_BYTE, into->data());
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
    ASSERT_FALSE(g_skyRun.withoutSea.empty());
    if (GetParam() <= -1)
        EXPECT_GT(g_skyRun.casterPasses, 0) << "the near shadow map is drawn every frame";

    // The sky: a band above the horizon (under the HUD's top line) is blue and brighter than the ground at
    // the bottom of the view.
    const SkyRunRegion sky = SkyRunMean(g_skyRun.frame, 100, 380, kSkyRunHeight - 100, kSkyRunHeight - 65);
    const SkyRunRegion ground = SkyRunMean(g_skyRun.frame, 0, kSkyRunWidth, 0, 30);
    EXPECT_GT(sky.b, sky.r + 8) << "blue sky: " << sky.r << " " << sky.g << " " << sky.b;
    EXPECT_GT(sky.Brightness(), ground.Brightness() + 40) << "the sky is brighter than the ground";

    // The sea: the pixels that change without it. Enough of them, bluer than red like the map's sea colour,
    // all of them in the lower part of the view (the basin below the horizon, never in the sky).
    SkyRunRegion sea;
    int seaAbove = 0;
    for (int y = 0; y < kSkyRunHeight; ++y)
        for (int x = 0; x < kSkyRunWidth; ++x)
        {
            const size_t i = (size_t(y) * kSkyRunWidth + x) * 4;
            const int d = std::abs(g_skyRun.frame[i] - g_skyRun.withoutSea[i]) +
                          std::abs(g_skyRun.frame[i + 1] - g_skyRun.withoutSea[i + 1]) +
                          std::abs(g_skyRun.frame[i + 2] - g_skyRun.withoutSea[i + 2]);
            if (d < 12)
                continue;
            sea.r += g_skyRun.frame[i];
            sea.g += g_skyRun.frame[i + 1];
            sea.b += g_skyRun.frame[i + 2];
            ++sea.count;
            seaAbove += y >= kSkyRunHeight - 100 ? 1 : 0;
        }
    EXPECT_GT(sea.count, 40) << "the sea shows in the view";
    if (sea.count)
        EXPECT_GT(sea.b, sea.r) << "the sea is blue";
    EXPECT_EQ(seaAbove, 0) << "no sea in the sky";
    std::filesystem::create_directories(run.buildDir / "test_screens");
    const std::filesystem::path path = run.buildDir / "test_screens" / ("sky_water_run_q" + quality + ".png");
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png(path.c_str(), kSkyRunWidth, kSkyRunHeight, 4, g_skyRun.frame.data(), kSkyRunWidth * 4), 0);
    const std::filesystem::path dry = run.buildDir / "test_screens" / ("sky_water_run_nosea_q" + quality + ".png");
    EXPECT_NE(stbi_write_png(dry.c_str(), kSkyRunWidth, kSkyRunHeight, 4, g_skyRun.withoutSea.data(), kSkyRunWidth * 4), 0);
    stbi_flip_vertically_on_write(0);
}

INSTANTIATE_TEST_SUITE_P(Quality, SkyWaterRun, ::testing::Values(1, -2));
} // namespace
