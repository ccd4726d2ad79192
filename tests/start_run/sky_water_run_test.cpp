// The running game under Xvfb on the sample match at the forward (1) and the richest (-2) quality: the map's
// sky texture is in place, the sea is in the scene with the map's colour and its reflection target and, at
// -2, the sun's shadow maps exist. The sea's mirror draws a terrain of its own made from the scene's
// (choosing patches for the mirrored view on the scene's terrain would leave that choice to the main view).
// At -2 the boxes' shadows darken the hills: with the map's lights and effects stopped, a frame is compared
// with a later one drawn after the sun's maps were emptied and no longer redrawn. A frame of each is saved
// under build/test_screens for a look.
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/EffectDefs.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/LightObject.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/effect/particles/IEffect.h"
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
constexpr int kSkyRunUnshadowedFrame = 34; // two frames and more after the maps were emptied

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
    bool compareShadows = false;
    bool savedCsm = false;
    bool quiet = false;
    std::vector<uint8_t> frame, unshadowed;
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
    GameMode* mode = GetCurrentGameMode();
    MapEditor* registry = mode ? mode->GetMapEditor() : nullptr;
    if (g_skyRun.compareShadows && !g_skyRun.quiet && g_skyRun.framesInMatch > 0 && registry)
    {
        // Only the shadows may change between the compared frames: the lights and effects go.
        for (const char* name : {"light_on_001", "light_morse_001", "light_fire_001", "spotlight_001"})
            if (ObjectDef* def = registry->FindObjectDef(name))
                if (auto* light = dynamic_cast<LightObject*>(def->GetObject()))
                    light->SetLightEnabled(false);
        if (EffectDef* smoke = RCast<EffectDef>(registry->FindObjectDef("effect_001")))
        {
            smoke->keepSpawning = false;
            smoke->StopEffect();
        }
        if (EffectAreaDef* area = RCast<EffectAreaDef>(registry->FindObjectDef("effectarea_001")))
            area->Deactivate();
        DeleteAllEffects();
        g_skyRun.quiet = true;
    }
    const bool done = g_skyRun.compareShadows ? !g_skyRun.unshadowed.empty() : !g_skyRun.frame.empty();
    if (done || g_skyRun.passes >= 3000)
        RequestQuit(params);
}

std::vector<uint8_t> SkyRunRead()
{
    std::vector<uint8_t> rgba(size_t(kSkyRunWidth) * kSkyRunHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kSkyRunWidth, kSkyRunHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

void SkyRunCapture()
{
    if (g_skyRun.framesInMatch == kSkyRunCaptureFrame && g_skyRun.frame.empty())
    {
        g_skyRun.frame = SkyRunRead();
        if (!g_skyRun.compareShadows)
            return;
        // The maps emptied and left so: the next frames are drawn as if nothing cast a shadow.
        g_skyRun.savedCsm = g_GraphicsInfo.csmEnabled;
        g_GraphicsInfo.csmEnabled = false;
        Graphics* d = Graphics::GetInstance();
        for (RenderBuffer* map : GetShadowMapState().maps)
            if (map && d)
            {
                map->SetDepthLoadAction(RENDER_LOAD_CLEAR);
                map->SetClearDepth(1.0f);
                d->BeginRenderPass(map);
            }
    }
    else if (g_skyRun.compareShadows && g_skyRun.framesInMatch == kSkyRunUnshadowedFrame &&
             g_skyRun.unshadowed.empty())
    {
        g_skyRun.unshadowed = SkyRunRead();
        g_GraphicsInfo.csmEnabled = g_skyRun.savedCsm;
    }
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
    g_skyRun.compareShadows = GetParam() <= -1;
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
    if (!g_skyRun.compareShadows)
        return;
    // The boxes' shadows: a share of the frame darker with the maps than without, next to nothing lighter.
    ASSERT_EQ(g_skyRun.unshadowed.size(), g_skyRun.frame.size());
    int darker = 0, lighter = 0;
    for (size_t i = 0; i + 3 < g_skyRun.frame.size(); i += 4)
    {
        const int a = g_skyRun.unshadowed[i] + g_skyRun.unshadowed[i + 1] + g_skyRun.unshadowed[i + 2];
        const int b = g_skyRun.frame[i] + g_skyRun.frame[i + 1] + g_skyRun.frame[i + 2];
        darker += b < a - 30 ? 1 : 0;
        lighter += b > a + 30 ? 1 : 0;
    }
    EXPECT_GT(darker, kSkyRunWidth * kSkyRunHeight / 100) << "the boxes shade themselves and the hills";
    EXPECT_LT(lighter, kSkyRunWidth * kSkyRunHeight / 200) << "nothing is lit more by the shadows";
    const std::filesystem::path off = run.buildDir / "test_screens" / "sky_water_run_unshadowed.png";
    stbi_flip_vertically_on_write(1);
    stbi_write_png(off.c_str(), kSkyRunWidth, kSkyRunHeight, 4, g_skyRun.unshadowed.data(), kSkyRunWidth * 4);
    stbi_flip_vertically_on_write(0);
}

INSTANTIATE_TEST_SUITE_P(Quality, SkyWaterRun, ::testing::Values(1, -2));
} // namespace
