// The running game under Xvfb on the sample match: holding the pause key (Tab) opens the match's pause
// frame over the game and releasing it closes it again. Frames before, while open and after are saved
// under build/test_screens.
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/Menus/OverlayFrames.h"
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
constexpr int kPauseRunWidth = 480;
constexpr int kPauseRunHeight = 270;
// Frames into the match. The first are left alone: at the paced 60 frames a second the match is a fraction of a
// second old there and still starting.
constexpr int kPauseRunBefore = 120;
// The key goes down at frame 122 and up at 142, so the open picture at 140 comes 18 frames after
// the press with the key still held, and the closed one at 160 comes 18 frames after the release.
constexpr int kPauseRunPress = 122;
constexpr int kPauseRunOpen = 140;
constexpr int kPauseRunRelease = 142;
constexpr int kPauseRunClosed = 160;

struct PauseRun
{
    int passes = 0;
    int framesInMatch = 0;
    bool openWhileHeld = false;
    bool listedWhileHeld = false;
    bool closedAfter = false;
    // RGBA pixels with the bottom row first; an empty vector means that picture has not been taken
    // yet.
    std::vector<uint8_t> before, open, closed;
};
PauseRun g_pauseRun;

// Null while there is no game mode or when the current one is of another kind, so callers check
// it.
GameModeKelvo* PauseRunMode() { return dynamic_cast<GameModeKelvo*>(GetCurrentGameMode()); }

void PauseRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++g_pauseRun.passes;
    GameScreen* screen = GameScreen::GetInstance();
    if (GetCurrentScreen() == screen && screen->IsReady())
    {
        ++g_pauseRun.framesInMatch;
        WatchFromMatchStart();
        const int f = g_pauseRun.framesInMatch;
        // The raw key state is written once and left at 1 until the release frame clears it, which
        // makes this a hold and not a tap.
        if (f == kPauseRunPress)
            GetKeyboard().rawKeys[K_Tab] = 1;
        if (f == kPauseRunRelease)
            GetKeyboard().rawKeys[K_Tab] = 0;
        GameModeKelvo* mode = PauseRunMode();
        // The state is read at frames 139 and 159, one before each picture; without a mode the
        // flags stay false and the test fails.
        if (f == kPauseRunOpen - 1 && mode)
        {
            g_pauseRun.openWhileHeld = mode->IsPauseFrameShown();
            g_pauseRun.listedWhileHeld = GetOverlayFrameCount() == 1;
        }
        if (f == kPauseRunClosed - 1 && mode)
            g_pauseRun.closedAfter = !mode->IsPauseFrameShown() && GetOverlayFrameCount() == 0;
    }
    // The closed picture is the last one needed. The pass limit also counts passes outside the
    // match, so a match that never starts still ends the run.
    if (!g_pauseRun.closed.empty() || g_pauseRun.passes >= 3000)
        RequestQuit(params);
}

void PauseRunCapture()
{
    const int f = g_pauseRun.framesInMatch;
    std::vector<uint8_t>* into = f == kPauseRunBefore ? &g_pauseRun.before
                                 : f == kPauseRunOpen  ? &g_pauseRun.open
                                 : f == kPauseRunClosed ? &g_pauseRun.closed
                                                        : nullptr;
    // The frame count stands still while the game screen is not ready, so the same number can come
    // round again; the first picture is kept.
    if (!into || !into->empty())
        return;
    into->resize(size_t(kPauseRunWidth) * kPauseRunHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kPauseRunWidth, kPauseRunHeight, GL_RGBA, GL_UNSIGNED_BYTE, into->data());
}

void PauseRunSave(const std::filesystem::path& path, const std::vector<uint8_t>& rgba)
{
    // OpenGL reads rows from the bottom up and PNG stores them from the top down. The flip setting
    // is global to stb, so it is put back afterwards.
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png(path.c_str(), kPauseRunWidth, kPauseRunHeight, 4, rgba.data(), kPauseRunWidth * 4), 0);
    stbi_flip_vertically_on_write(0);
}
} // namespace

TEST(PauseRun, ThePauseKeyOpensAndClosesThePauseFrame)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    setenv("KORVANE_START_MAP", "sample_match", 1);
    const GameRunResult run = RunGameForTest("424252", kPauseRunWidth, kPauseRunHeight, &PauseRunProbe, &PauseRunCapture);
    unsetenv("KORVANE_START_MAP");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(g_pauseRun.openWhileHeld) << "passes: " << g_pauseRun.passes;
    EXPECT_TRUE(g_pauseRun.listedWhileHeld);
    EXPECT_TRUE(g_pauseRun.closedAfter);
    // Saving reads 480 * 270 * 4 = 518400 bytes from each vector, so an empty one has to stop the
    // test here.
    ASSERT_FALSE(g_pauseRun.before.empty());
    ASSERT_FALSE(g_pauseRun.open.empty());
    ASSERT_FALSE(g_pauseRun.closed.empty());
    std::filesystem::create_directories(run.buildDir / "test_screens");
    PauseRunSave(run.buildDir / "test_screens" / "pause_run_before.png", g_pauseRun.before);
    PauseRunSave(run.buildDir / "test_screens" / "pause_run_open.png", g_pauseRun.open);
    PauseRunSave(run.buildDir / "test_screens" / "pause_run_closed.png", g_pauseRun.closed);
}
