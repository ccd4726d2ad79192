// The tank HUD in the running sample match under Xvfb: the mode builds it, the minimap and the on-screen
// marker viewer hold a marker for each object shown on the map, and disabling an object takes its marker out
// of every viewer. The frame is saved under build/test_screens.
#include "Game/GameHUD/HEScreen.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameHUD/HudMap.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

namespace
{
constexpr int kHudRunWidth = 640;
constexpr int kHudRunHeight = 360;
// Caps the run whether or not a match ever starts, since passes are counted outside the match too.
constexpr int kHudMaxPasses = 3000;
constexpr int kHudFramesBeforeCheck = 20;

// What the two callbacks record during the run. They take no arguments, so they share it through
// the global below, and the test reads it once the game has returned.
struct HudRun
{
    int passes = 0;
    int framesInMatch = 0;
    bool sawTankHud = false;
    bool sawMap = false;
    int shownOnMap = 0;
    int markedOnMap = 0;
    int markedOnScreen = 0;
    bool disabledOne = false;
    bool goneFromEveryViewer = false;
    bool captured = false;
    std::vector<uint8_t> rgba;
};
HudRun g_hudRun;

// Counts passes and match frames, makes the marker check on one chosen frame, and asks the game to
// quit once the capture is done or the pass limit is reached.
void HudRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++g_hudRun.passes;
    GameScreen* screen = GameScreen::GetInstance();
    GameMode* mode = GetCurrentGameMode();
    if (GetCurrentScreen() == screen && screen->IsReady() && mode)
    {
        ++g_hudRun.framesInMatch;
        auto* hud = dynamic_cast<TankHUD*>(mode->GetHud());
        g_hudRun.sawTankHud = g_hudRun.sawTankHud || hud;
        // The equality makes this a single attempt, on match frame 20. If the HUD, minimap or
        // marker viewer is absent on that frame, sawMap stays false and the test stops at its
        // assertion.
        if (hud && hud->miniMap && hud->entityScreen && g_hudRun.framesInMatch == kHudFramesBeforeCheck)
        {
            g_hudRun.sawMap = true;
            GameObject* shown = nullptr;
            for (GameObject* object : mode->GetObjects())
            {
                if (!object || !object->ShowsOnMap(false))
                    continue;
                ++g_hudRun.shownOnMap;
                g_hudRun.markedOnMap += hud->miniMap->FindEntity(object) ? 1 : 0;
                g_hudRun.markedOnScreen += hud->entityScreen->FindEntity(object) ? 1 : 0;
                shown = object;
            }
            if (shown)
            {
                // Done after the loop, so the object list is not being walked while an object is
                // disabled. The last object shown on the map is the one taken.
                mode->DisableObject(shown);
                g_hudRun.disabledOne = true;
                // Asked straight after the call, with no frame in between, so the markers have to
                // be gone by the time DisableObject returns.
                g_hudRun.goneFromEveryViewer =
                    !hud->miniMap->FindEntity(shown) && !hud->entityScreen->FindEntity(shown);
            }
        }
    }
    if (g_hudRun.captured || g_hudRun.passes >= kHudMaxPasses)
        RequestQuit(params);
}

// Keeps one frame, from match frame 25 (20 + 5) on, so the picture comes after the check and the
// disabling. It goes by the frame count alone, even if the check found no HUD.
void HudRunCapture()
{
    if (g_hudRun.framesInMatch < kHudFramesBeforeCheck + 5 || g_hudRun.captured)
        return;
    g_hudRun.captured = true;
    g_hudRun.rgba.resize(size_t(kHudRunWidth) * kHudRunHeight * 4);
    // Rows are packed without padding, which the buffer size and the PNG stride of width * 4 both
    // rely on.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kHudRunWidth, kHudRunHeight, GL_RGBA, GL_UNSIGNED_BYTE, g_hudRun.rgba.data());
}
} // namespace

TEST(HudMinimapRun, TheSampleMatchMarksItsMapObjectsInEveryViewer)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    setenv("KORVANE_START_MAP", "sample_match", 1);
    const GameRunResult run = RunGameForTest("424248", kHudRunWidth, kHudRunHeight, &HudRunProbe, &HudRunCapture);
    unsetenv("KORVANE_START_MAP");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(g_hudRun.sawTankHud) << "passes: " << g_hudRun.passes;
    ASSERT_TRUE(g_hudRun.sawMap);
    // Without this, the two equalities below would also hold at 0 == 0.
    EXPECT_GT(g_hudRun.shownOnMap, 0) << "the sample boxes show on the map";
    EXPECT_EQ(g_hudRun.markedOnMap, g_hudRun.shownOnMap);
    EXPECT_EQ(g_hudRun.markedOnScreen, g_hudRun.shownOnMap);
    EXPECT_TRUE(g_hudRun.disabledOne);
    EXPECT_TRUE(g_hudRun.goneFromEveryViewer);
    ASSERT_TRUE(g_hudRun.captured);
    std::filesystem::create_directories(run.buildDir / "test_screens");
    // glReadPixels returns the bottom row first, so the writer flips the image. The setting is
    // global to stb and is put back after the write.
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png((run.buildDir / "test_screens" / "hud_minimap_run.png").c_str(), kHudRunWidth,
                             kHudRunHeight, 4, g_hudRun.rgba.data(), kHudRunWidth * 4),
              0);
    stbi_flip_vertically_on_write(0);
}
