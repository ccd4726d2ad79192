// The running game under Xvfb started with KORVANE_START_MAP=sample_match in free roam (KORVANE_START_MODE=8),
// whose mask alone makes the team-1 airplane on its looped path. The player's tank is set down south of the
// map's middle facing north, toward the side of the loop the airplane flies first: within 30 s of match time the
// airplane is inside the match camera's view, moving across it, and its skin's colour is drawn where it
// projects. Two frames of it go to build/test_screens/airplane_run_*.png, its track in view to
// airplane_run_track.csv.
#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kRunWidth = 640;
constexpr int kRunHeight = 360;
constexpr int kMaxPasses = 6000;
constexpr float kWithin = 30.0f;     // match seconds
constexpr float kTankSouth = 200.0f; // metres south (+z) of the map's middle: 400 m from the loop's north side
constexpr float kShotApart = 1.5f;   // match seconds between the two frames
constexpr float kShotFrom[2] = {-0.3f, 0.2f}; // the frames are taken once it has passed these screen x
constexpr float kCrossedAt = 0.4f;   // screen x: past it the airplane has crossed most of the view
constexpr int kSkinBox = 8;          // pixels each side of the airplane's screen point searched for its skin

struct AirplaneRun
{
    int passes = 0;
    float matchStart = -1.0f;
    float matchSeconds = 0.0f;
    bool found = false;
    std::string missing;
    AirplaneObject* plane = nullptr;
    float firstSeenAt = -1.0f;
    int framesSeen = 0;
    float leftmost = 2.0f, rightmost = -2.0f; // screen x in [-1, 1] while in view
    Vector3 seenFirstAt, seenLastAt;           // the airplane's world position at its first and last frame in view
    int shots = 0;
    float shotAt = 0.0f;
    int skinPixels[2] = {0, 0};
    std::vector<uint8_t> rgba[2];
    bool done = false;
    std::string track;
};
AirplaneRun g_air;

void AirplaneRunFind(GameMode* mode)
{
    AirplaneRun& r = g_air;
    r.found = true;
    GameObject* object = mode->FindObjectByName("plane_001");
    r.plane = object ? object->AsAirplane() : nullptr;
    if (!r.plane)
    {
        r.missing += " airplane";
        return;
    }
    if (!GameRunSetPlayerTankFacingNorth(mode, 0.0f, kTankSouth))
        r.missing += " player's tank";
}

// The skin's yellow and orange as drawn, lit or in shade: more red than green, little blue (not the sky, the
// grass or the sand, nor a mesh drawn black).
int AirplaneRunSkinPixels(const std::vector<uint8_t>& rgba, float x, float y)
{
    const int cx = int((x + 1.0f) * 0.5f * kRunWidth), cy = int((y + 1.0f) * 0.5f * kRunHeight); // rows from the bottom
    int count = 0;
    for (int py = std::max(0, cy - kSkinBox); py <= std::min(kRunHeight - 1, cy + kSkinBox); ++py)
        for (int px = std::max(0, cx - kSkinBox); px <= std::min(kRunWidth - 1, cx + kSkinBox); ++px)
        {
            const uint8_t* p = &rgba[(size_t(py) * kRunWidth + px) * 4];
            count += p[0] >= 40 && p[0] > p[1] && p[2] * 3 < p[0];
        }
    return count;
}

void AirplaneRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    AirplaneRun& r = g_air;
    ++r.passes;
    GameScreen* screen = GameScreen::GetInstance();
    GameMode* mode = GetCurrentGameMode();
    if (GetCurrentScreen() == screen && screen->IsReady() && mode && !r.done)
    {
        const float clock = mode->GetSetupSettings().sessionTime;
        if (r.matchStart < 0.0f)
            r.matchStart = clock;
        r.matchSeconds = clock - r.matchStart;
        if (!r.found)
            AirplaneRunFind(mode);
        if (!r.missing.empty() || (r.shots == 2 && r.rightmost > kCrossedAt) || r.matchSeconds > kWithin + 5.0f)
        {
            r.done = true;
            RequestQuit(params);
        }
    }
    if (r.passes >= kMaxPasses)
        RequestQuit(params);
}

void AirplaneRunCapture()
{
    AirplaneRun& r = g_air;
    GameMode* mode = GetCurrentGameMode();
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    if (!r.plane || r.done || !camera)
        return;
    const Vector3 at = r.plane->GetPosition();
    float x = 0.0f, y = 0.0f;
    if (!GameRunProject(*camera, at, kRunWidth, kRunHeight, x, y) || std::fabs(x) > 0.95f || std::fabs(y) > 0.95f)
        return;
    if (r.firstSeenAt < 0.0f)
    {
        r.firstSeenAt = r.matchSeconds;
        r.seenFirstAt = at;
    }
    r.seenLastAt = at;
    ++r.framesSeen;
    r.leftmost = std::min(r.leftmost, x);
    r.rightmost = std::max(r.rightmost, x);
    char row[128];
    std::snprintf(row, sizeof(row), "%.3f,%.1f,%.1f,%.1f,%.3f,%.3f\n", r.matchSeconds, at.x, at.y, at.z, x, y);
    r.track += row;
    // Two frames of it in the middle half of the view, kShotApart apart.
    if (r.shots < 2 && std::fabs(x) < 0.5f && (r.shots == 0 || r.matchSeconds - r.shotAt >= kShotApart) &&
        x > kShotFrom[r.shots])
    {
        const int i = r.shots++;
        r.shotAt = r.matchSeconds;
        GameRunReadFrame(r.rgba[i], kRunWidth, kRunHeight);
        r.skinPixels[i] = AirplaneRunSkinPixels(r.rgba[i], x, y);
    }
}
} // namespace

TEST(AirplaneRun, TheTeamOneAirplaneCrossesTheMatchCamerasView)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_air = AirplaneRun{};
    setenv("KORVANE_START_MAP", "sample_match", 1);
    setenv("KORVANE_START_MODE", std::to_string(CUSTOM_KIND_FREE).c_str(), 1);
    const GameRunResult run = RunGameForTest("424106", kRunWidth, kRunHeight, &AirplaneRunProbe, &AirplaneRunCapture);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    const AirplaneRun& r = g_air;
    GameRunSaveShot(run.buildDir, kRunWidth, kRunHeight, "airplane_run_1.png", r.rgba[0]);
    GameRunSaveShot(run.buildDir, kRunWidth, kRunHeight, "airplane_run_2.png", r.rgba[1]);
    std::error_code made;
    std::filesystem::create_directories(run.buildDir / "test_screens", made);
    if (std::FILE* csv = std::fopen((run.buildDir / "test_screens" / "airplane_run_track.csv").c_str(), "w"))
    {
        std::fprintf(csv, "match_s,x,y,z,screen_x,screen_y\n%s", r.track.c_str());
        std::fclose(csv);
    }
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_TRUE(r.found) << "the match never ran (" << r.passes << " passes)";
    ASSERT_EQ(r.missing, "") << "free roam on the sample match lacks:" << r.missing;
    std::printf("airplane run: first in view at %.1f s, %d frames in view, screen x %.2f to %.2f, skin pixels %d "
                "and %d\n",
                r.firstSeenAt, r.framesSeen, r.leftmost, r.rightmost, r.skinPixels[0], r.skinPixels[1]);
    ASSERT_GE(r.firstSeenAt, 0.0f) << "the airplane never came into view";
    EXPECT_LE(r.firstSeenAt, kWithin);
    ASSERT_EQ(r.shots, 2);
    EXPECT_GT(r.rightmost - r.leftmost, 0.6f) << "it moves across the view";
    EXPECT_GT(Vector3::Distance(r.seenFirstAt, r.seenLastAt), 30.0f) << "it flies while in view";
    EXPECT_GT(r.skinPixels[0], 0) << "its skin is drawn where it is (test_screens/airplane_run_1.png)";
    EXPECT_GT(r.skinPixels[1], 0) << "test_screens/airplane_run_2.png";
}
