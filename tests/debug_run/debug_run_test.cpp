// The running game under Xvfb: "debug frames" typed into the console (through the X server, xdotool)
// switches on the scene's statistics overlay. The frame with the overlay is saved as
// build/test_screens/debug_frames.png and compared with the next frame, drawn with the overlay switched off
// again: the text appears where the overlay writes it and nowhere else. Runs alone on the display: it drives
// the real keyboard.
#include "Game/Screens/MenuScreen.h"
#include "SDK/GameGeneric/GameServices.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/utils/GLConsole.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr const char* kDebugRunUser = "424408";
constexpr int kRunWidth = 1280;
constexpr int kRunHeight = 720;
constexpr int kMaxPasses = 900;

struct DebugRunScript
{
    int passes = 0;
    bool keysSent = false;
    std::chrono::steady_clock::time_point keyTime;
    int captures = 0; // 0: waiting, 1: overlay frame taken, 2: plain frame taken
    bool statisticsShown = false;
    bool consoleClosed = false;
    std::vector<std::string> consoleLines;
    std::vector<uint8_t> withOverlay, without; // bottom row first, as GL reads
};
DebugRunScript g_run;

void DebugRunProbe()
{
    DebugRunScript& s = g_run;
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++s.passes;
    // The keys go once the menus stand over the loaded hangar: the hangar's loading sets the scene up anew.
    if (s.passes >= 5 && !s.keysSent && GetCurrentScreen() == MenuScreen::GetInstance())
    {
        s.keysSent = true;
        // The console opens greeted with "help" on its line: that goes first.
        const int rc = system("timeout 10 xdotool search --name '^Korvane$' windowfocus key grave BackSpace BackSpace "
                              "BackSpace BackSpace type 'debug frames' >/dev/null 2>&1; "
                              "timeout 10 xdotool key Return grave >/dev/null 2>&1");
        (void)rc;
        s.keyTime = std::chrono::steady_clock::now();
    }
    if (s.captures >= 2 || s.passes >= kMaxPasses)
        RequestQuit(params);
}

void ReadFrame(std::vector<uint8_t>& rgba)
{
    rgba.resize(size_t(kRunWidth) * kRunHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kRunWidth, kRunHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
}

// End of each frame's render: the frame with the overlay once the keys have had time to arrive, then the
// next frame with the overlay switched off.
void DebugRunCapture()
{
    DebugRunScript& s = g_run;
    Scene* scene = GetScene();
    if (!s.keysSent || !scene || std::chrono::steady_clock::now() - s.keyTime < std::chrono::milliseconds(1500))
        return;
    if (s.captures == 0)
    {
        s.statisticsShown = scene->showStatistics;
        GLConsole* console = GLConsole::GetInstance();
        s.consoleClosed = console && !console->IsVisible();
        if (console)
            for (const ConsoleLine& line : console->GetLines())
                s.consoleLines.push_back(line.text);
        ReadFrame(s.withOverlay);
        scene->showStatistics = false;
        s.captures = 1;
    }
    else if (s.captures == 1)
    {
        ReadFrame(s.without);
        s.captures = 2;
    }
}

// Pixels (y from the top) that differ clearly between the two frames.
int ChangedPixels(int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
        {
            const size_t i = (size_t(kRunHeight - 1 - y) * kRunWidth + x) * 4;
            int diff = 0;
            for (int c = 0; c < 3; ++c)
                diff += std::abs(int(g_run.withOverlay[i + c]) - int(g_run.without[i + c]));
            count += diff > 120 ? 1 : 0;
        }
    return count;
}
} // namespace

TEST(DebugRun, DebugFramesShowsTheStatisticsOverlay)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const GameRunResult run = RunGameForTest(kDebugRunUser, kRunWidth, kRunHeight, &DebugRunProbe, &DebugRunCapture);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(g_run.captures, 2) << "passes: " << g_run.passes;
    EXPECT_TRUE(g_run.statisticsShown);
    EXPECT_TRUE(g_run.consoleClosed);
    for (const std::string& line : g_run.consoleLines)
        EXPECT_EQ(line.find("Error"), std::string::npos) << line;
    std::filesystem::create_directories(run.buildDir / "test_screens");
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png((run.buildDir / "test_screens" / "debug_frames.png").c_str(), kRunWidth, kRunHeight, 4,
                             g_run.withOverlay.data(), kRunWidth * 4),
              0);
    stbi_flip_vertically_on_write(0);

    // The overlay's text lines start at x 10, two thirds down the screen. The hangar moves a little between
    // the two frames: the text's area must change far more densely than the rest of the screen.
    const int top = int(kRunHeight * 0.666f);
    const int inside = ChangedPixels(10, top, 400, kRunHeight);
    const int above = ChangedPixels(0, 0, kRunWidth, top - 40);
    const double textArea = 390.0 * (kRunHeight - top), aboveArea = double(kRunWidth) * (top - 40);
    EXPECT_GT(inside, 400) << "the statistics text";
    EXPECT_GT(inside / textArea, 5.0 * above / aboveArea) << inside << " inside, " << above << " above";
}
