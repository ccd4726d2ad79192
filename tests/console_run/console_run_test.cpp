// The running game under Xvfb: the real start-up and main loop in a 1280 x 720 window, the back-quote key
// and two letters pressed through the X server (xdotool), the console read back from the frame and saved as
// build/test_screens/console_run.png. Runs alone on the display: it drives the real keyboard.
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameGeneric/GameServices.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/utils/DiskFolders.h"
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
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr const char* kConsoleRunUser = "424243";
constexpr int kRunWidth = 1280;
constexpr int kRunHeight = 720;
constexpr int kMaxPasses = 600;

struct ConsoleRunScript
{
    int passes = 0;
    bool keySent = false;
    std::chrono::steady_clock::time_point keyTime;
    bool capture = false;
    bool captured = false;
    bool visible = false;
    std::string commandLine;
    int typedForScreens = 0;
    int bandHeight = 0;
    std::vector<ConsoleRow> rows;
    size_t lineCount = 0;
    int lineHeight = 0;
    std::vector<uint8_t> rgba; // bottom row first, as GL reads
};
ConsoleRunScript g_run;

void ConsoleRunProbe()
{
    ConsoleRunScript& s = g_run;
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++s.passes;
    if (s.passes == 5 && !s.keySent)
    {
        // Focus the game's window and press the key of the console through the X server.
        s.keySent = true;
        const int rc =
            system("timeout 10 xdotool search --name '^Korvane$' windowfocus key grave type zq >/dev/null 2>&1");
        (void)rc;
        s.keyTime = std::chrono::steady_clock::now();
    }
    if (s.keySent && !s.capture && std::chrono::steady_clock::now() - s.keyTime > std::chrono::milliseconds(600))
        s.capture = true;
    if (s.captured || s.passes >= kMaxPasses)
        RequestQuit(params);
}

// End of each frame's render, before the swap: the whole frame once the console has had time to open.
void ConsoleRunCapture()
{
    ConsoleRunScript& s = g_run;
    if (!s.capture || s.captured)
        return;
    s.captured = true;
    GLConsole* console = GLConsole::GetInstance();
    s.visible = console && console->IsVisible();
    if (!console)
        return;
    s.commandLine = console->GetCommandLine();
    while (PopTypedChar() != 0)
        ++s.typedForScreens;
    s.bandHeight = static_cast<int>(console->GetHeight());
    console->LayoutRows(s.bandHeight, 200, &s.rows);
    s.lineCount = console->GetLines().size();
    CFont* font = GetFont(0);
    s.lineHeight = font ? static_cast<int>(font->GetLineHeight()) : 0;
    s.rgba.resize(size_t(kRunWidth) * kRunHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kRunWidth, kRunHeight, GL_RGBA, GL_UNSIGNED_BYTE, s.rgba.data());
}

// Yellow (the console's normal line colour) pixels in rows [y0, y1) and columns [0, x1). The text's yellow has
// next to no blue; the loading screen's olive backdrop (about 140, 152, 60 at its foot) is not counted.
int YellowPixels(int y0, int y1, int x1)
{
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(kRunHeight, y1); ++y)
        for (int x = 0; x < x1; ++x)
        {
            const uint8_t* p = &g_run.rgba[(size_t(kRunHeight - 1 - y) * kRunWidth + x) * 4];
            count += (p[0] > 140 && p[1] > 140 && p[2] < 30) ? 1 : 0;
        }
    return count;
}
} // namespace

TEST(ConsoleRun, BackQuoteOpensTheConsoleWithItsGreeting)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const GameRunResult run = RunGameForTest(kConsoleRunUser, kRunWidth, kRunHeight, &ConsoleRunProbe, &ConsoleRunCapture);
    const std::filesystem::path build = run.buildDir;
    const int rc = run.exitCode;
    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(g_run.captured) << "passes: " << g_run.passes;
    EXPECT_TRUE(g_run.visible);
    // Typed while the console is open: the characters go to its line (after the "help" it was greeted
    // with), none to the screens' typed-character queue.
    EXPECT_EQ(g_run.commandLine, "helpzq");
    EXPECT_EQ(g_run.typedForScreens, 0);
    ASSERT_FALSE(g_run.rgba.empty());
    std::filesystem::create_directories(build / "test_screens");
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png((build / "test_screens" / "console_run.png").c_str(), kRunWidth, kRunHeight, 4,
                             g_run.rgba.data(), kRunWidth * 4),
              0);
    stbi_flip_vertically_on_write(0);

    // 0.8 x half of 720 lines; the greeting is the oldest line, drawn in the normal colour with its bottom
    // edge on its row's y. It ends with a line feed, so the font draws it as two text lines: the words on
    // the upper one, the lower one empty.
    EXPECT_EQ(g_run.bandHeight, 288);
    ASSERT_GT(g_run.lineHeight, 8);
    const ConsoleRow* greeting = nullptr;
    for (const ConsoleRow& row : g_run.rows)
        if (row.line == static_cast<int>(g_run.lineCount) - 1 && row.from == 0)
            greeting = &row;
    ASSERT_NE(greeting, nullptr);
    const int lh = g_run.lineHeight;
    EXPECT_GT(YellowPixels(greeting->y - 2 * lh - 4, greeting->y - lh, 400), 150);
    EXPECT_EQ(YellowPixels(greeting->y - lh + 2, greeting->y, 400), 0);
    // Nothing yellow below the band, left of what the game shows under it (the loading bar from x 256 while
    // the hangar loads, then the main menu's buttons): console lines start at the left edge.
    EXPECT_EQ(YellowPixels(g_run.bandHeight + 14, kRunHeight, 240), 0);
}
