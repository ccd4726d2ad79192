// The running game under Xvfb started with KORVANE_START_MAP=sample_ai_course and the console's "debug ai":
// the map's four computer tanks drive over the course by their paths (a hunter and a wanderer or a guard in each
// team). Two frames 12 s of match time apart (the session clock: under load the software renderer runs the
// match slower than real time, as at most two fixed steps follow a frame) are
// saved under build/test_screens (with the paths drawn on the AI layer); between them each computer tank that
// does not guard drove at least 10 m over the ground (one killed meanwhile, or whose tracks were shot off, is not
// counted), and none ever stood inside a wall box.
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/utils/GLConsole.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"
#include "tools/datagen/AiCourseLayout.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
constexpr int kCourseRunWidth = 640;
constexpr int kCourseRunHeight = 360;
constexpr int kCourseDebugFrame = 20;
constexpr int kCourseFirstFrame = 240;
constexpr double kCourseGapSeconds = 12.0;

struct CourseRun
{
    int passes = 0;
    int framesInMatch = 0;
    bool debugOn = false;
    std::vector<TankObject*> tanks; // the computer tanks at the first frame, in the mode's order
    std::vector<Vector3> first, second;
    std::vector<Vector3> last; // where each tank stood at the last frame read
    std::vector<float> driven; // the way each tank drove over the ground between the two frames
    std::vector<bool> guards, aliveAtSecond, tracksOnAtSecond;
    float firstAt = 0.0f; // the mode's session clock at the first frame
    int insideWall = 0;
    std::vector<uint8_t> frameA, frameB;
};
CourseRun g_course;

std::vector<TankObject*> ComputerTanks()
{
    std::vector<TankObject*> tanks;
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return tanks;
    for (GameObject* o : mode->GetObjects())
    {
        TankObject* tank = o ? o->AsTank() : nullptr;
        if (tank && tank->GetActor() && tank->GetActor()->GetKind() == ACTOR_KIND_AI && tank->IsEnabledAndAlive())
            tanks.push_back(tank);
    }
    return tanks;
}

float SessionClock()
{
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetSetupSettings().sessionTime : 0.0f;
}

void CourseRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++g_course.passes;
    GameScreen* screen = GameScreen::GetInstance();
    if (GetCurrentScreen() == screen && screen->IsReady())
    {
        ++g_course.framesInMatch;
        WatchFromMatchStart(); // the course from its start point, not from behind the player's tank
        GLConsole* console = GLConsole::GetInstance();
        if (g_course.framesInMatch == kCourseDebugFrame && console)
        {
            console->SetCommandLine("debug ai");
            console->Execute();
            g_course.debugOn = true;
        }
        for (TankObject* t : ComputerTanks())
            for (const AiCourse::Box& b : AiCourse::kWalls)
            {
                const Vector3 p = t->GetPosition();
                g_course.insideWall += p.x > b.x0 && p.x < b.x1 && p.z > b.z0 && p.z < b.z1 ? 1 : 0;
            }
    }
    const bool done = !g_course.second.empty() && !g_course.frameB.empty();
    if (done || g_course.passes >= 4000)
        RequestQuit(params);
}

void CourseRunCapture()
{
    if (g_course.framesInMatch < kCourseFirstFrame)
        return;
    if (g_course.first.empty())
    {
        g_course.tanks = ComputerTanks();
        for (TankObject* t : g_course.tanks)
        {
            g_course.first.push_back(t->GetPosition());
            auto* controller = dynamic_cast<NavigatorAIController*>(t->GetActor()->GetController());
            g_course.guards.push_back(controller && controller->GetActionKind() == AI_GUARD);
        }
        g_course.last = g_course.first;
        g_course.driven.assign(g_course.first.size(), 0.0f);
        g_course.firstAt = SessionClock();
        GameRunReadFrame(g_course.frameA, kCourseRunWidth, kCourseRunHeight);
        return;
    }
    const double waited = SessionClock() - g_course.firstAt;
    if (g_course.second.empty())
    {
        // A fighting tank closes in, backs off when hit and closes in again: the way it drove counts, not only
        // how far it ended from where it was.
        GameMode* mode = GetCurrentGameMode();
        for (size_t i = 0; i < g_course.tanks.size(); ++i)
        {
            TankObject* t = g_course.tanks[i];
            if (!mode || !mode->GetObjects().Contains(t) || !t->IsEnabledAndAlive())
                continue;
            const Vector3 p = t->GetPosition();
            g_course.driven[i] += std::hypot(p.x - g_course.last[i].x, p.z - g_course.last[i].z);
            g_course.last[i] = p;
        }
    }
    if (g_course.second.empty() && waited >= kCourseGapSeconds)
    {
        // Dead tanks stay objects of the match (wrecks): their places are read but not judged.
        // One no longer among the match's objects is not touched.
        GameMode* mode = GetCurrentGameMode();
        for (size_t i = 0; i < g_course.tanks.size(); ++i)
        {
            TankObject* t = g_course.tanks[i];
            const bool listed = mode && mode->GetObjects().Contains(t);
            g_course.second.push_back(listed ? t->GetPosition() : g_course.first[i]);
            g_course.aliveAtSecond.push_back(listed && t->IsEnabledAndAlive());
            // A tank whose tracks were shot off stands where it was hit, as a killed one does.
            StackCfg* stack = listed ? t->GetStackCfg() : nullptr;
            Array<CardCfg*> cards;
            g_course.tracksOnAtSecond.push_back(
                !stack || stack->GetCardsOfType(cards, CARD_TRACKS, -1, STACK_CARDS_ENABLED, 1) > 0);
        }
        GameRunReadFrame(g_course.frameB, kCourseRunWidth, kCourseRunHeight);
    }
}
} // namespace

TEST(AiCourseRun, TheComputerTanksWanderTheCourseByTheirPaths)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    setenv("KORVANE_START_MAP", "sample_ai_course", 1);
    const GameRunResult run = RunGameForTest("424287", kCourseRunWidth, kCourseRunHeight, &CourseRunProbe,
                                             &CourseRunCapture);
    unsetenv("KORVANE_START_MAP");
    // The console's word toggles the AI layer, which outlives the run: the runs after this one start without it.
    DebugGraphicUtils::Instance()->SetLayerEnabled(DebugGraphicUtils::kLayerAi, false);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(g_course.debugOn);
    ASSERT_EQ(g_course.first.size(), 4u) << "the map's four computer tanks";
    ASSERT_EQ(g_course.second.size(), g_course.first.size());
    int judged = 0;
    for (size_t i = 0; i < g_course.first.size(); ++i)
    {
        if (g_course.guards[i] || !g_course.aliveAtSecond[i] || !g_course.tracksOnAtSecond[i])
            continue;
        ++judged;
        printf("tank %zu drove %.1f m, ended %.1f m from where it was\n", i, g_course.driven[i],
               std::hypot(g_course.second[i].x - g_course.first[i].x, g_course.second[i].z - g_course.first[i].z));
        EXPECT_GE(g_course.driven[i], 10.0f) << "tank " << i << " drove";
    }
    EXPECT_GE(judged, 1) << "at least one driving tank to judge";
    printf("%d of %zu computer tanks judged by the distance they drove\n", judged, g_course.first.size());
    EXPECT_EQ(g_course.insideWall, 0) << "no tank inside a wall box";
    const std::filesystem::path folder = run.buildDir / "test_screens";
    std::filesystem::create_directories(folder);
    ASSERT_FALSE(g_course.frameA.empty());
    ASSERT_FALSE(g_course.frameB.empty());
    stbi_write_png((folder / "ai_course_a.png").c_str(), kCourseRunWidth, kCourseRunHeight, 4, g_course.frameA.data(),
                   kCourseRunWidth * 4);
    stbi_write_png((folder / "ai_course_b.png").c_str(), kCourseRunWidth, kCourseRunHeight, 4, g_course.frameB.data(),
                   kCourseRunWidth * 4);
}
