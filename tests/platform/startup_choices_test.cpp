/*
 * Checks the choices made at start-up from plain values, with no window or display needed. The
 * command line is split into a window size and the words after it, a display mode is picked from a
 * list, and ChooseStartupWindow combines these with the graphics options. Results come back partly
 * through arguments, so each case also checks what was written there.
 */
#include "SDK/GameGeneric/GameLayer.h"
#include "platforms/linux/StartupChoices.h"

#include <gtest/gtest.h>

TEST(StartupCommandLine, SizeWordsAndTestClientNumbers)
{
    struct Case
    {
        const char* line;
        bool testClient;
        float width, height;
        int tokens;
        int32_t numbers[6];
    };
    const Case cases[] = {
        {"1280 720 1 2 3 4 5 6", true, 1280, 720, 6, {1, 2, 3, 4, 5, 6}},
        {"1280  720   10 1500  50 0 1", true, 1280, 720, 5, {10, 1500, 50, 0, 1, 0}}, // five: sixth is 0
        {"800 600 1 2 3 4", false, 800, 600, 4, {0, 0, 0, 0, 0, 0}},
        {"800 600", false, 800, 600, 0, {0, 0, 0, 0, 0, 0}},
        {"help", false, 0, 100, 0, {0, 0, 0, 0, 0, 0}},
        {"+connect 10.0.0.5:27015", false, 0, 10, 0, {0, 0, 0, 0, 0, 0}},
        {"1 2 a b c d e f g", true, 1, 2, 7, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        float size[2] = {100.0f, 100.0f};
        Array<String> tokens;
        // Preset to 9 so that the zeros expected for missing or unreadable numbers must really be
        // written, also when the line is no test client.
        int32_t numbers[6] = {9, 9, 9, 9, 9, 9};
        EXPECT_EQ(ReadStartupCommandLine(c.line, size, tokens, numbers), c.testClient) << c.line;
        EXPECT_EQ(size[0], c.width) << c.line;
        EXPECT_EQ(size[1], c.height) << c.line;
        EXPECT_EQ(tokens.Length(), c.tokens) << c.line;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(numbers[i], c.numbers[i]) << c.line << " number " << i;
    }
    float size[2] = {100.0f, 100.0f};
    Array<String> tokens;
    int32_t numbers[6];
    EXPECT_FALSE(ReadStartupCommandLine("", size, tokens, numbers));
    EXPECT_EQ(size[0], 100.0f);
}

// The sums of width and height are 2000, 3000, 3000 and 2500, so index 1 wins over its equal at
// index 2. An empty list gives -1.
TEST(StartupDisplayMode, LargestSumWinsAndTheFirstOfEquals)
{
    const int modes[][2] = {{1280, 720}, {1920, 1080}, {1080, 1920}, {1600, 900}};
    EXPECT_EQ(ChooseLargestDisplayMode(modes, 4), 1);
    EXPECT_EQ(ChooseLargestDisplayMode(modes, 0), -1);
}

// A stored size beats both the command line and the display mode, and a test client is always
// windowed. With no stored size and a window asked for, the window is 1920 x 1080 though the
// display's 2560 x 1440 is what gets stored.
TEST(StartupWindow, SizeAndModeFromDisplayOptionsAndTestClient)
{
    struct Case
    {
        const char* what;
        bool testClient;
        float cmd[2];
        int modeW, modeH;
        GraphicsOptions options;
        int width, height, fullScreen;
        int32_t storedW, storedH;
    };
    const Case cases[] = {
        {"empty line: full screen at the largest mode", false, {100, 100}, 2560, 1440, {-1, -1, 0}, 2560, 1440, 1, 2560, 1440},
        {"stored size, windowed: exactly the stored size", false, {100, 100}, 2560, 1440, {1024, 600, 1}, 1024, 600, 0, 1024, 600},
        {"no stored size, windowed: 1920 x 1080", false, {100, 100}, 2560, 1440, {-1, -1, 1}, 1920, 1080, 0, 2560, 1440},
        {"stored size, full screen", false, {100, 100}, 2560, 1440, {1280, 720, 0}, 1280, 720, 1, 1280, 720},
        {"no display mode: the default size", false, {100, 100}, 0, 0, {-1, -1, 0}, 1920, 1080, 1, 1920, 1080},
        {"test client: command-line size, windowed", true, {1280, 720}, 2560, 1440, {-1, -1, 0}, 1280, 720, 0, 1280, 720},
        {"test client with a stored size", true, {1280, 720}, 0, 0, {800, 600, 0}, 800, 600, 0, 800, 600},
    };
    for (const Case& c : cases)
    {
        // A copy, because ChooseStartupWindow writes the size to be stored back into the options
        // it is given.
        GraphicsOptions options = c.options;
        StartupWindowChoice choice = ChooseStartupWindow(c.testClient, c.cmd, c.modeW, c.modeH, options);
        EXPECT_EQ(choice.width, c.width) << c.what;
        EXPECT_EQ(choice.height, c.height) << c.what;
        EXPECT_EQ(choice.fullScreen, c.fullScreen) << c.what;
        EXPECT_EQ(options.width, c.storedW) << c.what;
        EXPECT_EQ(options.height, c.storedH) << c.what;
    }
}
