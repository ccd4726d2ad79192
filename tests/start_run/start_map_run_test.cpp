// The running game under Xvfb started with KORVANE_START_MAP=sample_match: it goes straight into a match
// on the sample map (no menus), the match loads with its terrain, draws it for some frames and the game quits
// cleanly. An explosion kept spawning in front of the camera shows its particles in the game's frame, and
// leaving the match empties the particle pool. The map's intro trigger briefs the player on the HUD and the
// console lists the map's triggers. The frame is saved under build/test_screens.
#include "Game/Screens/GameScreen.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameHUD/HudMessageQueue.h"
#include "SDK/GameMap/Script/ConsoleTriggers.h"
#include "SDK/utils/GLConsole.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/effect/particles/Particle.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kRunWidth = 640;
constexpr int kRunHeight = 360;
constexpr int kMaxPasses = 3000;
// The capture waits about three seconds at the paced 60 frames a second: the scene's light is still coming up
// in the first second.
constexpr int kFramesInMatch = 200;

struct StartRun
{
    int passes = 0;
    int framesInMatch = 0;
    bool sawGameScreen = false;
    bool sawTerrain = false;
    bool sawMenus = false;
    bool captured = false;
    bool briefed = false;
    std::string triggerList;
    int particlesDrawn = 0;
    std::vector<uint8_t> rgba;
};
StartRun g_run;

void StartRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++g_run.passes;
    GameScreen* screen = GameScreen::GetInstance();
    g_run.sawMenus = g_run.sawMenus || GetGameLayer().IsMenuScreenRunning();
    if (GetCurrentScreen() == screen && screen->IsReady())
    {
        g_run.sawGameScreen = true;
        Scene* scene = GetScene();
        g_run.sawTerrain = g_run.sawTerrain || (scene && scene->world.terrain);
        ++g_run.framesInMatch;
        WatchFromMatchStart();
        if (const GameMode* current = GetCurrentGameMode(); current && current->GetHud() && current->GetHud()->messageQueue)
        {
            HudMessageQueue& queue = *current->GetHud()->messageQueue;
            for (int i = 0; i < queue.GetHistoryCount(); ++i)
                if (const char16_t* text = queue.GetHistoryText(i))
                    g_run.briefed = g_run.briefed || std::u16string(text) == u"Destroy both targets";
        }
        GLConsole* console = GLConsole::GetInstance();
        if (g_run.triggerList.empty() && console && ConsoleListTriggers('a')[0] == 0 && !console->GetLines().empty())
            g_run.triggerList = console->GetLines().front().text;
        // An explosion 12 m in front of the camera, fresh a few frames before the capture whatever else the
        // map keeps burning (its way point beam never ends), so the captured frame shows young fire however
        // slowly the frames come.
        const GameMode* mode = GetCurrentGameMode();
        const int framesToCapture = kFramesInMatch - g_run.framesInMatch;
        if (scene && scene->camera && mode && mode->GetMatchState() != MATCH_STATE_OVER &&
            (framesToCapture == 6 || framesToCapture == 2))
            if (PConfig* config = PCfgMgr::GetConfig("eplosion.psc"))
            {
                PSystem* s = new PSystem(config, Vector3{0.0f, 1.0f, 0.0f});
                const Vector3 at = scene->camera->position + scene->camera->forward * 12.0f;
                s->SetPosition(at.x, at.y, at.z);
                s->alwaysVisible = true;
                AddEffect(s);
            }
    }
    if (g_run.captured || g_run.passes >= kMaxPasses)
        RequestQuit(params);
}

void StartRunCapture()
{
    if (g_run.framesInMatch < kFramesInMatch || g_run.captured)
        return;
    g_run.captured = true;
    g_run.particlesDrawn = GameRunParticleQuads();
    GameRunReadFrame(g_run.rgba, kRunWidth, kRunHeight);
}
} // namespace

TEST(StartMapRun, GoesStraightIntoTheSampleMatchAndQuitsCleanly)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    setenv("KORVANE_START_MAP", "sample_match", 1);
    const GameRunResult run = RunGameForTest("424247", kRunWidth, kRunHeight, &StartRunProbe, &StartRunCapture);
    unsetenv("KORVANE_START_MAP");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_FALSE(g_run.sawMenus);
    EXPECT_TRUE(g_run.sawGameScreen) << "passes: " << g_run.passes;
    EXPECT_TRUE(g_run.sawTerrain);
    EXPECT_TRUE(g_run.briefed) << "the intro trigger's message reaches the HUD";
    EXPECT_EQ(g_run.triggerList, "t_intro, t_end, t_lights") << "\"tlist a\" answers from the loaded map";
    ASSERT_TRUE(g_run.captured);
    // The sample terrain's grass green (shaded olive at this hour) shows against the blue sky.
    int green = 0;
    for (size_t i = 0; i + 3 < g_run.rgba.size(); i += 4)
        green += g_run.rgba[i + 1] > g_run.rgba[i] + 10 && g_run.rgba[i + 1] > g_run.rgba[i + 2] + 20 ? 1 : 0;
    EXPECT_GT(green, kRunWidth * kRunHeight / 100);
    EXPECT_GT(g_run.particlesDrawn, 0) << "the explosion's particles are drawn in the match's frame";
    // Its flash and fire: near-white or warm pixels (the terrain is green, the sky a pale blue that never
    // reaches white). A young explosion is mostly white-hot, an older one orange.
    int fire = 0;
    for (size_t i = 0; i + 3 < g_run.rgba.size(); i += 4)
    {
        const int r = g_run.rgba[i], g = g_run.rgba[i + 1], b = g_run.rgba[i + 2];
        fire += (r > 190 && g > 190 && b > 190) || (r > 150 && r > b + 20 && g > b) ? 1 : 0;
    }
    EXPECT_GT(fire, 100);
    std::filesystem::create_directories(run.buildDir / "test_screens");
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png((run.buildDir / "test_screens" / "start_map_run.png").c_str(), kRunWidth, kRunHeight, 4,
                             g_run.rgba.data(), kRunWidth * 4),
              0);
    stbi_flip_vertically_on_write(0);
    // The match is gone with the game: no mode is left behind.
    EXPECT_EQ(GetCurrentGameMode(), nullptr);
    EXPECT_EQ(FirstLiveEffect(), nullptr);
    const ParticlePool* pool = ParticlePool::Get();
    EXPECT_TRUE(!pool || pool->InUse() == 0) << "leaving the match empties the particle pool";
}
