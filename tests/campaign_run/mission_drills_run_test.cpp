// The running game under Xvfb started with KORVANE_START_MISSION on the escort, gathering and team fight drills.
// Each run skips the intros (the mission's skip, as the key would), then: the escort shows its convoy "VIP 0"
// to "VIP 2" with three life bars; the gathering shows the beams over its resources and one taken up by the
// player's tank, following it; the team fight brings its first wave in at once (its clock would wait 10 s) from
// one of its points, beyond the centre. The race is shown in its phases: the intro spiral, the preview with its
// beacons rising, a countdown digit, and the race under way with the arrow, the place on the HUD and the parked
// cars along the course. Frames go to build/test_screens. Bounded in frames, not by the clock.
#include "Game/GameModes/GameModeScripted.h"
#include "Game/Missions/GMS_Escort.h"
#include "Game/Missions/GMS_GatherResources.h"
#include "Game/Missions/GMS_Race.h"
#include "Game/Missions/GMS_TeamFight.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kDrillRunWidth = 640;
constexpr int kDrillRunHeight = 360;
constexpr int kDrillRunStartPasses = 300;
constexpr int kDrillRunMatchFrames = 400;
constexpr int kDrillRunShotFrames = 20; // frames of the shown state before its frame is read back

struct DrillRun
{
    int passes = 0;
    int framesInMatch = 0;
    int shownFrames = 0; // frames since the state to show was reached
    bool shown = false;
    std::string names; // the escort's convoy names, joined
    int bars = 0;
    int beams = 0;
    int resources = 0;
    bool carriedFollows = false;
    int enemies = 0;
    float enemyDistance = 0.0f; // from the centre, of the wave's farthest tank when shown
    float enemyNearest = 0.0f;  // and of its nearest
    std::string stopped;
    bool captureWanted = false;
    std::vector<uint8_t> rgba;
};
DrillRun g_run;

std::string Narrow(const char16_t* text)
{
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// The state of each drill worth a frame: true once it is reached (and its facts recorded).
bool EscortShown(GMS_Escort* mission)
{
    if (mission->phase != ESCORT_PHASE_ESCORTING)
    {
        mission->OnSkip();
        return false;
    }
    g_run.names.clear();
    for (GameObject* tank : mission->convoy)
        g_run.names += Narrow(tank->GetName()) + ";";
    g_run.bars = mission->convoyLifeBars.Length();
    return true;
}

bool GatherShown(GMS_GatherResources* mission)
{
    if (mission->phase != GATHER_PHASE_GATHERING)
    {
        mission->OnSkip();
        return false;
    }
    GameObject* player = GetCurrentGameMode()->GetPlayerObject();
    if (!player || mission->resources.IsEmpty())
        return false;
    // The first resource is brought to the player's tank, which takes it up on the next step.
    GMS_GatherResources::ResourceObject* first = mission->resources[0];
    if (!first->carrier)
        first->position = player->GetPosition();
    g_run.resources = mission->resources.Length();
    g_run.beams = 0;
    for (GMS_GatherResources::ResourceObject* resource : mission->resources)
        g_run.beams += resource->beam != nullptr;
    const Vector3 d = first->position - player->GetPosition();
    // The resource takes its carrier's place in its own update, before the tank's step moves on: it may stand
    // one step behind a rolling tank (at most 0.5 at 12 m/s), never farther.
    g_run.carriedFollows = first->carrier == player && std::hypot(d.x, d.z) < 0.5f;
    return g_run.carriedFollows;
}

bool FightShown(GMS_TeamFight* mission)
{
    if (mission->m_wavesSpawned == 0)
    {
        mission->OnSkip();
        mission->m_waveTimer = FIGHT_WAVE_GAP;
        return false;
    }
    g_run.enemies = mission->spawnedUnits.Length();
    g_run.enemyDistance = 0.0f;
    g_run.enemyNearest = 1e30f;
    for (GameObject* enemy : mission->spawnedUnits)
    {
        const Vector3 d = enemy->GetPosition() - mission->m_centre;
        g_run.enemyDistance = std::max(g_run.enemyDistance, std::hypot(d.x, d.z));
        g_run.enemyNearest = std::min(g_run.enemyNearest, std::hypot(d.x, d.z));
    }
    return true;
}

void DrillProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    DrillRun& r = g_run;
    ++r.passes;
    GameScreen* screen = GameScreen::GetInstance();
    auto* mode = dynamic_cast<GameModeScripted*>(GetCurrentGameMode());
    GMScript* mission = mode ? mode->GetMission() : nullptr;
    if (GetCurrentScreen() == screen && screen->IsReady() && mission)
    {
        ++r.framesInMatch;
        // Each drill is driven to its state and its facts recorded until it is reached; then it plays on.
        bool reached = r.shown;
        auto* escort = dynamic_cast<GMS_Escort*>(mission);
        auto* gather = dynamic_cast<GMS_GatherResources*>(mission);
        auto* fight = dynamic_cast<GMS_TeamFight*>(mission);
        if (!reached)
            reached = escort ? EscortShown(escort) : gather ? GatherShown(gather) : fight ? FightShown(fight) : false;
        else if (fight && !r.captureWanted)
            FightShown(fight); // where the wave stands once it has moved into place
        r.shown = reached;
        if (r.shown && ++r.shownFrames == kDrillRunShotFrames)
            r.captureWanted = true;
    }
    if (r.framesInMatch == 0 && r.passes >= kDrillRunStartPasses)
        r.stopped = "the drill did not start within " + std::to_string(kDrillRunStartPasses) + " passes";
    else if (r.rgba.empty() && r.framesInMatch >= kDrillRunMatchFrames)
        r.stopped = "nothing to show within " + std::to_string(kDrillRunMatchFrames) + " frames";
    if (!r.rgba.empty() || !r.stopped.empty())
        RequestQuit(params);
}

void DrillCapture()
{
    DrillRun& r = g_run;
    if (!r.captureWanted || !r.rgba.empty())
        return;
    GameRunReadFrame(r.rgba, kDrillRunWidth, kDrillRunHeight);
}

void DrillSave(const std::filesystem::path& file, const std::vector<uint8_t>& rgba)
{
    if (rgba.empty())
        return;
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png(file.c_str(), kDrillRunWidth, kDrillRunHeight, 4, rgba.data(), kDrillRunWidth * 4), 0);
    stbi_flip_vertically_on_write(0);
}
} // namespace

TEST(MissionDrillsRun, EscortGatheringAndTeamFightShowTheirUnits)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    struct Case
    {
        const char* mission;
        const char* shot;
        const char* user;
    };
    const Case cases[] = {{"sample_drill_escort_layout", "escort_convoy", "424401"},
                          {"sample_drill_gather_layout", "gather_carried", "424402"},
                          {"sample_drill", "fight_wave", "424400"}};
    for (const Case& c : cases)
    {
        g_run = DrillRun();
        setenv("KORVANE_START_MISSION", c.mission, 1);
        const GameRunResult run = RunGameForTest(c.user, kDrillRunWidth, kDrillRunHeight, &DrillProbe, &DrillCapture);
        unsetenv("KORVANE_START_MISSION");
        const DrillRun& r = g_run;
        EXPECT_EQ(run.exitCode, 0) << c.mission;
        EXPECT_EQ(r.stopped, "") << c.mission << " after " << r.passes << " passes";
        EXPECT_TRUE(r.shown) << c.mission;
        const std::string shot = c.shot;
        if (shot == "escort_convoy")
        {
            EXPECT_EQ(r.names, "VIP 0;VIP 1;VIP 2;");
            EXPECT_EQ(r.bars, 3);
        }
        else if (shot == "gather_carried")
        {
            EXPECT_EQ(r.resources, GATHER_RESOURCES);
            EXPECT_EQ(r.beams, GATHER_RESOURCES) << "a beam over every resource";
            EXPECT_TRUE(r.carriedFollows) << "the carried resource goes with the player's tank";
        }
        else
        {
            EXPECT_EQ(r.enemies, FIGHT_WAVE_SIZE);
            // 400 beyond the centre from the wave point, pulled onto the drill map's mesh (which covers the middle
            // of the ground only, round the stored centre).
            EXPECT_GT(r.enemyDistance, 40.0f) << "nearest " << r.enemyNearest;
            RecordProperty("fight_farthest_enemy", int(r.enemyDistance));
        }
        const std::filesystem::path screens = run.buildDir / "test_screens";
        std::filesystem::create_directories(screens);
        DrillSave(screens / (shot + ".png"), r.rgba);
        EXPECT_FALSE(r.rgba.empty()) << c.mission;
        RecordProperty(shot + "_seconds", int(run.seconds));
    }
}

namespace
{
constexpr int kRaceRunMatchFrames = 600;

// The race's phases, each shown for a few frames and read back; the preview and the countdown are shortened
// once their frame is taken (the mission's skip, and the countdown's clock moved on).
struct RaceRun
{
    int passes = 0;
    int framesInMatch = 0;
    int stage = 0;        // 0 intro, 1 preview, 2 countdown, 3 racing, 4 done
    int stageFrames = 0;  // frames since the stage's phase was reached
    std::string wanted;   // the frame to read back next
    std::vector<std::pair<std::string, std::vector<uint8_t>>> shots;
    int previewBeams = 0;
    int countdown = 0;
    int cars = 0;
    bool arrow = false;
    bool cinematic = false;
    int place = 0;
    std::string stopped;
};
RaceRun g_race;

void RaceProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    RaceRun& r = g_race;
    ++r.passes;
    GameScreen* screen = GameScreen::GetInstance();
    auto* mode = dynamic_cast<GameModeScripted*>(GetCurrentGameMode());
    auto* race = mode ? dynamic_cast<GMS_Race*>(mode->GetMission()) : nullptr;
    if (GetCurrentScreen() == screen && screen->IsReady() && race && r.wanted.empty())
    {
        ++r.framesInMatch;
        const int phases[] = {RACE_INTRO, RACE_PREVIEW, RACE_COUNTDOWN, RACE_RUNNING};
        const char* names[] = {"race_intro", "race_preview", "race_countdown", "race_running"};
        if (r.stage < 4 && race->m_phase == phases[r.stage])
        {
            // The preview's beacons need a few seconds to rise along the course.
            const int wait = r.stage == 1 ? 150 : kDrillRunShotFrames;
            // The countdown's camera cut fades the match in from black again; the running race's arrow, judged by
            // its yellow, is read only once that fade is over (at full frame rate it can outlast the countdown).
            const bool arrowFading = r.stage == 3 && GameRunSceneFading(GetScene());
            if (!arrowFading && ++r.stageFrames == wait)
            {
                GameCamera* camera = mode->GetCamera();
                if (r.stage == 0)
                    r.cinematic = camera && camera->IsPlayMode();
                if (r.stage == 1)
                    r.previewBeams = race->m_previewBeams.Length();
                if (r.stage == 2)
                    r.countdown = race->m_countdown;
                if (r.stage == 3)
                {
                    r.cars = race->m_carsPlaced;
                    r.arrow = race->m_arrow != nullptr;
                    r.place = race->m_playerPlace + 1;
                }
                r.wanted = names[r.stage];
            }
        }
        else if (r.stage < 4 && r.stageFrames > 0 && race->m_phase != phases[r.stage])
            r.stopped = std::string("the race left its phase before ") + names[r.stage] + " was taken";
    }
    if (r.framesInMatch == 0 && r.passes >= kDrillRunStartPasses)
        r.stopped = "the race did not start within " + std::to_string(kDrillRunStartPasses) + " passes";
    else if (r.stage < 4 && r.framesInMatch >= kRaceRunMatchFrames)
        r.stopped = "stage " + std::to_string(r.stage) + " not shown within " + std::to_string(kRaceRunMatchFrames) +
                    " frames";
    if (r.stage == 4 || !r.stopped.empty())
        RequestQuit(params);
}

void RaceCapture()
{
    RaceRun& r = g_race;
    if (r.wanted.empty())
        return;
    std::vector<uint8_t> rgba;
    GameRunReadFrame(rgba, kDrillRunWidth, kDrillRunHeight);
    r.shots.emplace_back(r.wanted, rgba);
    r.wanted.clear();
    ++r.stage;
    r.stageFrames = 0;
    // On to the next phase: the intro and the preview are skipped, the countdown's clock moved to its last second.
    auto* mode = dynamic_cast<GameModeScripted*>(GetCurrentGameMode());
    auto* race = mode ? dynamic_cast<GMS_Race*>(mode->GetMission()) : nullptr;
    if (!race)
        return;
    if (r.stage == 1 || r.stage == 2)
        race->OnSkip();
    else if (r.stage == 3)
        race->m_phaseTime = std::max(race->m_phaseTime, 4.5f);
}

// How many distinct colours the frame holds (a blank or one-colour frame has very few).
int DistinctColours(const std::vector<uint8_t>& rgba)
{
    std::vector<uint32_t> seen;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4 * 37)
        seen.push_back((uint32_t(rgba[i]) << 16) | (uint32_t(rgba[i + 1]) << 8) | rgba[i + 2]);
    std::sort(seen.begin(), seen.end());
    return int(std::unique(seen.begin(), seen.end()) - seen.begin());
}

// Pixels of the direction arrow's yellow (green at least three quarters of red, little blue): the course's
// orange beacon sparks have less green.
int ArrowYellowPixels(const std::vector<uint8_t>& rgba)
{
    int n = 0;
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    {
        const float r = rgba[i], g = rgba[i + 1], b = rgba[i + 2];
        n += r > 150.0f && g > 0.75f * r && b < 0.35f * r;
    }
    return n;
}
} // namespace

TEST(MissionDrillsRun, TheRaceShowsItsIntroPreviewCountdownAndRace)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_race = RaceRun();
    setenv("KORVANE_START_MISSION", "sample_drill_race", 1);
    const GameRunResult run = RunGameForTest("424274", kDrillRunWidth, kDrillRunHeight, &RaceProbe, &RaceCapture);
    unsetenv("KORVANE_START_MISSION");
    const RaceRun& r = g_race;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(r.stopped, "") << "after " << r.passes << " passes";
    ASSERT_EQ(r.shots.size(), 4u);
    EXPECT_TRUE(r.cinematic) << "the intro spiral plays on the camera";
    EXPECT_GE(r.previewBeams, 1) << "beacons rise along the course";
    EXPECT_GE(r.countdown, 1);
    EXPECT_LE(r.countdown, 5);
    EXPECT_GT(r.cars, 20) << "parked cars along both sides";
    EXPECT_TRUE(r.arrow) << "the direction arrow is drawn";
    EXPECT_GE(r.place, 1);
    EXPECT_LE(r.place, 8);
    const std::filesystem::path screens = run.buildDir / "test_screens";
    std::filesystem::create_directories(screens);
    for (const auto& [name, rgba] : r.shots)
    {
        EXPECT_GT(DistinctColours(rgba), 20) << name;
        if (name == "race_running")
        {
            EXPECT_GT(ArrowYellowPixels(rgba), 60) << "the arrow stands ahead of the camera";
            RecordProperty("arrow_pixels", ArrowYellowPixels(rgba));
        }
        DrillSave(screens / (name + ".png"), rgba);
    }
    RecordProperty("race_seconds", int(run.seconds));
}
