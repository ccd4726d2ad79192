// The running game under Xvfb on the sample match: the console's "weather rain 1" sets the scene's weather,
// starts the rain loop and shows rain over the match's frame. Frames before and after are saved under
// build/test_screens (the map's trigger zones show their dashed rings in both).
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/SceneEffects/WeatherEffect.h"
#include "SDK/utils/GLConsole.h"
#include "SDK/Sound/GameSounds.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"
#include "SDK/Sound/SoundSource.h"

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
constexpr int kWeatherRunWidth = 480;
constexpr int kWeatherRunHeight = 270;
constexpr int kWeatherCommandFrame = 10;
constexpr int kWeatherCaptureFrame = 40;

struct WeatherRun
{
    int passes = 0;
    int framesInMatch = 0;
    bool commanded = false;
    bool raining = false;
    bool loopPlaying = false;
    bool loopExists = false; // no rain source without an audio device
    std::vector<uint8_t> before, after;
};
WeatherRun g_weatherRun;

void WeatherRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++g_weatherRun.passes;
    GameScreen* screen = GameScreen::GetInstance();
    // Match frames count from the end of the match's fade-in from black: the clear frame, read under it, was
    // darker as a whole (the ring's green with it) and the rain's frame brighter by the fade alone.
    if (GetCurrentScreen() == screen && screen->IsReady() && !GameRunSceneFading(GetScene()))
    {
        ++g_weatherRun.framesInMatch;
        WatchFromMatchStart();
        GLConsole* console = GLConsole::GetInstance();
        if (g_weatherRun.framesInMatch == kWeatherCommandFrame && console)
        {
            console->SetCommandLine("weather rain 1");
            console->Execute();
            g_weatherRun.commanded = true;
        }
        if (g_weatherRun.framesInMatch > kWeatherCommandFrame + 2)
        {
            const WeatherEffect* weather = WeatherEffect::GetCurrent();
            g_weatherRun.raining = g_weatherRun.raining || (weather && weather->IsRaining());
            SoundSourceBuffered* rain = GetGameSource(GAME_SOURCE_RAIN);
            g_weatherRun.loopExists = g_weatherRun.loopExists || rain;
            g_weatherRun.loopPlaying = g_weatherRun.loopPlaying || (rain && rain->IsPlaying());
        }
    }
    if (!g_weatherRun.after.empty() || g_weatherRun.passes >= 3000)
        RequestQuit(params);
}

void WeatherRunCapture()
{
    std::vector<uint8_t>* into = g_weatherRun.framesInMatch == kWeatherCommandFrame - 1 ? &g_weatherRun.before
                                 : g_weatherRun.framesInMatch == kWeatherCaptureFrame  ? &g_weatherRun.after
                                                                                        : nullptr;
    if (!into || !into->empty())
        return;
    into->resize(size_t(kWeatherRunWidth) * kWeatherRunHeight * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWeatherRunWidth, kWeatherRunHeight, GL_RGBA, GL_UNSIGNED_BYTE, into->data());
}

void WeatherRunSave(const std::filesystem::path& path, const std::vector<uint8_t>& rgba)
{
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png(path.c_str(), kWeatherRunWidth, kWeatherRunHeight, 4, rgba.data(), kWeatherRunWidth * 4), 0);
    stbi_flip_vertically_on_write(0);
}
} // namespace

TEST(WeatherRun, TheConsoleMakesItRainOverTheSampleMatch)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    setenv("KORVANE_START_MAP", "sample_match", 1);
    const GameRunResult run =
        RunGameForTest("424248", kWeatherRunWidth, kWeatherRunHeight, &WeatherRunProbe, &WeatherRunCapture);
    unsetenv("KORVANE_START_MAP");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_TRUE(g_weatherRun.commanded) << "passes: " << g_weatherRun.passes;
    EXPECT_TRUE(g_weatherRun.raining);
    if (g_weatherRun.loopExists)
    {
        EXPECT_TRUE(g_weatherRun.loopPlaying) << "the rain loop plays";
    }
    ASSERT_FALSE(g_weatherRun.before.empty());
    ASSERT_FALSE(g_weatherRun.after.empty());
    // Rain darkens the environment and streaks the view.
    int changed = 0;
    for (size_t i = 0; i + 3 < g_weatherRun.before.size(); i += 4)
    {
        int d = 0;
        for (int k = 0; k < 3; ++k)
            d += std::abs(int(g_weatherRun.before[i + k]) - int(g_weatherRun.after[i + k]));
        changed += d > 24 ? 1 : 0;
    }
    EXPECT_GT(changed, kWeatherRunWidth * kWeatherRunHeight / 50);
    // The goal zone's ring: green dashes, half-transparent over the ground; the terrain and sky stay far
    // less green than that.
    int ringPixels = 0;
    for (size_t i = 0; i + 3 < g_weatherRun.before.size(); i += 4)
    {
        const int r = g_weatherRun.before[i], g = g_weatherRun.before[i + 1], b = g_weatherRun.before[i + 2];
        ringPixels += g >= r + 32 && g >= b + 20 ? 1 : 0;
    }
    EXPECT_GT(ringPixels, 40) << "the trigger zone's dashed ring is on screen";
    std::filesystem::create_directories(run.buildDir / "test_screens");
    WeatherRunSave(run.buildDir / "test_screens" / "weather_run_clear.png", g_weatherRun.before);
    WeatherRunSave(run.buildDir / "test_screens" / "weather_run_rain.png", g_weatherRun.after);
}
