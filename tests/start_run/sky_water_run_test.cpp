// The running game under Xvfb on the sample match at the forward (1) and the richest (-2) quality: the map's
// sky texture is in place, the sea is in the scene with the map's colour and its reflection target and, at
// -2, the sun's shadow maps exist. The sea's mirror draws a terrain of its own made from the scene's
// (choosing patches for the mirrored view on the scene's terrain would leave that choice to the main view).
// A frame of each is saved under build/test_screens for a look.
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
    std::vector<uint8_t> frame;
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
        const GeoTerrain* terrain = scene ? scene->world.terrain : nullptr;
        const GeoTerrain* mirror = scene ? scene->world.reflectionTerrain : nullptr;
        g_skyRun.mirrorTerrain = terrain && mirror && mirror != terrain && mirror->GetSource() == terrain;
    }
    if (!g_skyRun.frame.empty() || g_skyRun.passes >= 3000)
        RequestQuit(params);
}

void SkyRunCapture()
{
    if (g_skyRun.framesInMatch != kSkyRunCaptureFrame || !g_skyRun.frame.empty())
        return;
    g_skyRun.frame.resize(size_t(kSkyRunWidth) * kSkyRunHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSkyRunWidth, kSkyRunHeight, GL_RGBA, GL_UNSIGNED_BYTE, g_skyRun.frame.data());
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
    std::filesystem::create_directories(run.buildDir / "test_screens");
    const std::filesystem::path path = run.buildDir / "test_screens" / ("sky_water_run_q" + quality + ".png");
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png(path.c_str(), kSkyRunWidth, kSkyRunHeight, 4, g_skyRun.frame.data(), kSkyRunWidth * 4), 0);
    stbi_flip_vertically_on_write(0);
}

INSTANTIATE_TEST_SUITE_P(Quality, SkyWaterRun, ::testing::Values(1, -2));
} // namespace
