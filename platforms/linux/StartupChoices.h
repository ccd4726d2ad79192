#pragma once
// The decisions of start-up that depend only on their inputs: the window size words of the command
// line, the test-client numbers, the largest display mode and the window's size and mode.
#include "SDK/DataStructures/Array.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/Strings/String.h"

#include <cstdint>

// Default window size of a windowed start without a stored size.
constexpr float kDefaultWindowWidth = 1920.0f;
constexpr float kDefaultWindowHeight = 1080.0f;

// Reads "<width> <height> [words...]" of a non-empty command line: width and height (atoi) go into
// displaySize, the words after the height's word are printed one a line to standard output and the
// non-empty ones appended to tokens. With five or more words the line makes a test client: the six
// numbers come from words 0 to 5, a missing sixth reads as 0. Returns whether it is a test client.
bool ReadStartupCommandLine(const char* commandLine, float displaySize[2], Array<String>& tokens,
                            int32_t numbers[6]);

// Index of the mode with the largest width + height (the first of equals), or -1 for no modes.
int ChooseLargestDisplayMode(const int (*modes)[2], int count);

struct StartupWindowChoice
{
    int width = 0;
    int height = 0;
    int fullScreen = 1;
    float screenSize[2] = {0.0f, 0.0f}; // the pair the machine description reads
};

// Window size and mode. testClient: the command-line size is used and no display mode. Otherwise the
// largest display mode (when positive) replaces the default 1920 x 1080. A stored size in options wins;
// without one the options take the chosen size. A windowed flag (or a test client) switches full screen
// off; a windowed start without a stored size uses 1920 x 1080.
StartupWindowChoice ChooseStartupWindow(bool testClient, const float commandLineSize[2], int modeWidth,
                                        int modeHeight, GraphicsOptions& options);
