/*
 * Works out the start-up window from the command line, the display modes and the stored options.
 * ReadStartupCommandLine yields a size and the test-client verdict, ChooseLargestDisplayMode
 * yields an index, and ChooseStartupWindow takes such a size, verdict and mode dimensions and
 * settles the result. No state is kept between calls; results go out through return values and the
 * caller's arguments.
 */
#include "platforms/linux/StartupChoices.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

bool ReadStartupCommandLine(const char* commandLine, float displaySize[2], Array<String>& tokens,
                            int32_t numbers[6])
{
    for (int i = 0; i < 6; ++i)
        numbers[i] = 0;
    if (!commandLine || !*commandLine)
        return false;
    // Written before the verdict, so "800 600" returns false yet leaves both values in
    // displaySize; without a space only the width is set.
    displaySize[0] = static_cast<float>(atoi(commandLine));
    const char* space = strchr(commandLine, ' ');
    if (!space)
        return false;
    displaySize[1] = static_cast<float>(atoi(space + 1));
    // Skip to the end of the height's word.
    const char* rest = space + 1;
    while (*rest == ' ')
        ++rest;
    while (*rest && *rest != ' ')
        ++rest;
    if (*rest == ' ')
    {
        ++rest;
        const char* word = rest;
        for (;;)
        {
            const char* end = strchr(word, ' ');
            int length = end ? static_cast<int>(end - word) : static_cast<int>(strlen(word));
            printf("%.*s\n", length, word);
            // Two spaces in a row give an empty word, which prints a blank line but is not counted
            // as a token.
            if (length > 0)
                tokens.Add(String(word, length));
            if (!end)
                break;
            word = end + 1;
        }
    }
    // Tokens already in the array count too, so it should come in empty. "800 600 1 2 3 4 5"
    // yields 1, 2, 3, 4, 5 and 0.
    if (tokens.Length() < 5)
        return false;
    for (int i = 0; i < 6 && i < tokens.Length(); ++i)
        numbers[i] = atoi(tokens[i].c_str());
    return true;
}

int ChooseLargestDisplayMode(const int (*modes)[2], int count)
{
    int best = -1;
    for (int i = 0; i < count; ++i)
        if (best < 0 || modes[i][0] + modes[i][1] > modes[best][0] + modes[best][1])
            best = i;
    return best;
}

StartupWindowChoice ChooseStartupWindow(bool testClient, const float commandLineSize[2], int modeWidth,
                                        int modeHeight, GraphicsOptions& options)
{
    const float defaultSize[2] = {kDefaultWindowWidth, kDefaultWindowHeight};
    float displaySize[2] = {commandLineSize[0], commandLineSize[1]};
    const float* current = defaultSize;
    if (testClient)
    {
        current = displaySize;
    }
    else if (modeWidth > 0 && modeHeight > 0)
    {
        displaySize[0] = static_cast<float>(modeWidth);
        displaySize[1] = static_cast<float>(modeHeight);
        current = displaySize;
    }

    float stored[2] = {current[0], current[1]};
    const float* windowedSource = defaultSize;
    // Both stored sides must differ from -1; if one is missing, both are replaced.
    if (options.width != -1 && options.height != -1)
    {
        stored[0] = static_cast<float>(options.width);
        stored[1] = static_cast<float>(options.height);
        current = stored;
        windowedSource = stored;
    }
    else
    {
        // Runs before the windowed choice: with a 2560 x 1440 mode, a windowed start stores that
        // size while its window opens at 1920 x 1080.
        options.width = static_cast<int32_t>(current[0]);
        options.height = static_cast<int32_t>(current[1]);
    }

    StartupWindowChoice choice;
    choice.fullScreen = 1;
    if (testClient)
    {
        choice.fullScreen = 0;
    }
    else if (options.windowed)
    {
        choice.fullScreen = 0;
        current = windowedSource;
    }
    choice.width = static_cast<int>(current[0]);
    choice.height = static_cast<int>(current[1]);
    choice.screenSize[0] = current[0];
    choice.screenSize[1] = current[1];
    return choice;
}
