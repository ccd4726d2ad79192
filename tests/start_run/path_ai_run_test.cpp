// The running game under Xvfb started with KORVANE_START_MAP=sample_match in free roam (KORVANE_START_MODE=8),
// whose mask alone makes the two team-1 airplanes on their looped path, with the console's "debug ai" given once
// the match has faded in. The player's tank is set down south of the map's middle facing north, toward the side
// of the loop the airplanes fly first: within 60 s of match time both airplanes are in the match camera's view
// together, within 100 of each other (in formation), their target lines drawn in their speed colour (green at
// cruise speed) from each of them toward its target point; meanwhile the computer boat sails along its loop on
// the sea. The frame goes to build/test_screens/path_ai_run.png.
#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "Game/GameObjects/BoatObject.h"
#include "Game/GameObjects/GameAI/AirplaneAI.h"
#include "Game/GameObjects/GameAI/BoatAI.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/utils/GLConsole.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"
#include "tools/datagen/SampleMatchLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int kPathRunWidth = 640;
constexpr int kPathRunHeight = 360;
constexpr int kPathRunMaxPasses = 8000;
constexpr float kPathRunWithin = 60.0f;     // match seconds
constexpr float kPathRunTankSouth = 200.0f; // metres south (+z) of the map's middle, as the airplane run
constexpr float kFormation = 100.0f;        // metres apart at most
constexpr int kLineSamples = 40;            // points judged along each target line on the screen

struct PathRun
{
    int passes = 0;
    float matchStart = -1.0f;
    float matchSeconds = 0.0f;
    bool found = false;
    std::string missing;
    AirplaneObject* planes[2] = {nullptr, nullptr};
    AirplaneAI* brains[2] = {nullptr, nullptr};
    BoatObject* boat = nullptr;
    BoatAI* boatBrain = nullptr;
    bool debugOn = false;
    // The first frame with both airplanes in view within kFormation of each other, the lines on.
    float formationAt = -1.0f;
    float apart = 0.0f;
    std::vector<uint8_t> rgba;
    int lineHits[2] = {0, 0}; // points along each airplane's target line drawn in its line colour
    int lineJudged[2] = {0, 0};
    // The boat's way along its loop (its nearest path distances step by step, round the loop).
    float boatLast = -1.0f;
    float boatTravelled = 0.0f;
    float boatStartedAt = -1.0f;
    float boatTopSpeed = 0.0f;
    bool done = false;
};
PathRun g_path;

void PathRunFind(GameMode* mode)
{
    PathRun& r = g_path;
    r.found = true;
    const char* names[2] = {"plane_001", SampleMatch::kWingmanName};
    for (int k = 0; k < 2; ++k)
    {
        GameObject* object = mode->FindObjectByName(names[k]);
        r.planes[k] = object ? object->AsAirplane() : nullptr;
        GameActor* actor = r.planes[k] ? r.planes[k]->GetActor() : nullptr;
        r.brains[k] = actor && actor->GetAI() ? actor->GetAI()->AsAirplaneAI() : nullptr;
        if (!r.brains[k])
            r.missing += std::string(" ") + names[k];
    }
    GameObject* boat = mode->FindObjectByName("boat_001");
    r.boat = boat ? boat->AsBoat() : nullptr;
    GameActor* actor = r.boat ? r.boat->GetActor() : nullptr;
    r.boatBrain = actor ? dynamic_cast<BoatAI*>(actor->GetAI()) : nullptr;
    if (!r.boatBrain || !r.boatBrain->GetPath())
        r.missing += " boat";
    if (!GameRunSetPlayerTankFacingNorth(mode, 0.0f, kPathRunTankSouth))
        r.missing += " player's tank";
}

void PathRunFollowBoat()
{
    PathRun& r = g_path;
    const MapPathDef* loop = r.boatBrain ? r.boatBrain->GetPath() : nullptr;
    if (!loop || !loop->IsBuilt())
        return;
    const float along = BoatAI::NearestPathDistance(*loop, r.boat->GetPosition());
    if (r.boatLast >= 0.0f)
    {
        float step = along - r.boatLast;
        if (step < -0.5f * loop->GetPathLength())
            step += loop->GetPathLength(); // round the loop
        r.boatTravelled += step;
    }
    else
        r.boatStartedAt = r.matchSeconds;
    r.boatLast = along;
    r.boatTopSpeed = std::max(r.boatTopSpeed, r.boat->GetSpeed());
}

void PathRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    PathRun& r = g_path;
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
            PathRunFind(mode);
        // The debug colours are judged only once the match has faded in.
        GLConsole* console = GLConsole::GetInstance();
        if (!r.debugOn && r.missing.empty() && console && !GameRunSceneFading(GetScene()))
        {
            console->SetCommandLine("debug ai");
            console->Execute();
            r.debugOn = true;
        }
        if (r.missing.empty())
            PathRunFollowBoat();
        const bool seen = r.formationAt >= 0.0f && r.boatTravelled > 100.0f;
        if (!r.missing.empty() || seen || r.matchSeconds > kPathRunWithin + 5.0f)
        {
            r.done = true;
            RequestQuit(params);
        }
    }
    if (r.passes >= kPathRunMaxPasses)
        RequestQuit(params);
}

// The line colour as drawn: the target speed near cruise gives a green with little red and no blue.
bool PathRunLineColour(const uint8_t* p) { return p[1] >= 150 && p[0] * 3 < p[1] && p[2] * 3 < p[1]; }

// Points along the airplane's target line on the screen (from the airplane to its target point, the ends left
// out) with the line's colour within a pixel; how many were judged (on the screen).
void PathRunJudgeLine(const Camera& camera, int k)
{
    PathRun& r = g_path;
    const Vector3 from = r.planes[k]->GetPosition();
    const Vector3 to = r.brains[k]->GetTargetPoint();
    for (int i = 2; i < kLineSamples - 2; ++i)
    {
        const Vector3 at = from + (to - from) * (float(i) / float(kLineSamples));
        float x = 0.0f, y = 0.0f;
        if (!GameRunProject(camera, at, kPathRunWidth, kPathRunHeight, x, y) || std::fabs(x) > 0.98f ||
            std::fabs(y) > 0.98f)
            continue;
        ++r.lineJudged[k];
        const int cx = int((x + 1.0f) * 0.5f * kPathRunWidth), cy = int((y + 1.0f) * 0.5f * kPathRunHeight);
        bool hit = false;
        for (int py = std::max(0, cy - 1); py <= std::min(kPathRunHeight - 1, cy + 1) && !hit; ++py)
            for (int px = std::max(0, cx - 1); px <= std::min(kPathRunWidth - 1, cx + 1) && !hit; ++px)
                hit = PathRunLineColour(&r.rgba[(size_t(py) * kPathRunWidth + px) * 4]);
        r.lineHits[k] += hit ? 1 : 0;
    }
}

void PathRunCapture()
{
    PathRun& r = g_path;
    GameMode* mode = GetCurrentGameMode();
    GameCamera* camera = mode ? mode->GetCamera() : nullptr;
    if (!r.debugOn || !r.missing.empty() || r.formationAt >= 0.0f || r.done || !camera ||
        GameRunSceneFading(GetScene()))
        return;
    for (AirplaneObject* plane : r.planes)
    {
        float x = 0.0f, y = 0.0f;
        if (!GameRunProject(*camera, plane->GetPosition(), kPathRunWidth, kPathRunHeight, x, y) ||
            std::fabs(x) > 0.9f || std::fabs(y) > 0.9f)
            return;
    }
    const float apart = Vector3::Distance(r.planes[0]->GetPosition(), r.planes[1]->GetPosition());
    if (apart > kFormation)
        return;
    r.formationAt = r.matchSeconds;
    r.apart = apart;
    GameRunReadFrame(r.rgba, kPathRunWidth, kPathRunHeight);
    for (int k = 0; k < 2; ++k)
        PathRunJudgeLine(*camera, k);
}
} // namespace

TEST(PathAIRun, BothAirplanesFlyInFormationWithTheirTargetLinesAndTheBoatSailsItsLoop)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_path = PathRun{};
    setenv("KORVANE_START_MAP", "sample_match", 1);
    setenv("KORVANE_START_MODE", std::to_string(CUSTOM_KIND_FREE).c_str(), 1);
    const GameRunResult run = RunGameForTest("424108", kPathRunWidth, kPathRunHeight, &PathRunProbe, &PathRunCapture);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    // The console's word toggles the AI layer, which outlives the run: the runs after this one start without it.
    DebugGraphicUtils::Instance()->SetLayerEnabled(DebugGraphicUtils::kLayerAi, false);
    const PathRun& r = g_path;
    GameRunSaveShot(run.buildDir, kPathRunWidth, kPathRunHeight, "path_ai_run.png", r.rgba);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_TRUE(r.found) << "the match never ran (" << r.passes << " passes)";
    ASSERT_EQ(r.missing, "") << "free roam on the sample match lacks:" << r.missing;
    EXPECT_TRUE(r.debugOn);
    std::printf("path ai run: both airplanes in view %.1f apart at %.1f s; target line points drawn %d of %d and %d "
                "of %d; the boat sailed %.0f along its loop from %.1f s, at most %.1f fast\n",
                r.apart, r.formationAt, r.lineHits[0], r.lineJudged[0], r.lineHits[1], r.lineJudged[1],
                r.boatTravelled, r.boatStartedAt, r.boatTopSpeed);
    ASSERT_GE(r.formationAt, 0.0f) << "both airplanes never in view together within " << kFormation;
    EXPECT_LE(r.formationAt, kPathRunWithin);
    EXPECT_LE(r.apart, kFormation);
    for (int k = 0; k < 2; ++k)
    {
        EXPECT_GT(r.lineJudged[k], 10) << "airplane " << k << "'s target line lies on the screen";
        EXPECT_GT(r.lineHits[k] * 2, r.lineJudged[k]) << "airplane " << k << "'s target line is drawn "
                                                      << "(test_screens/path_ai_run.png)";
    }
    EXPECT_GT(r.boatTravelled, 100.0f) << "the boat sails along its loop";
}
