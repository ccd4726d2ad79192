// The running game under Xvfb with the console's "debug ai", its clock run at double speed ("dt 2"; a frame
// still takes at most two fixed steps), and the player's tank kept out of the fight (invulnerable, standing):
// - KORVANE_START_MAP=sample_skirmish, KORVANE_START_MODE=9 (last man standing): within 90 s of match time the
//   computer tanks are seen in at least two of the combat manoeuvres (halting to fire, circling a target,
//   backing off after a close shot). Each change of a tank's manoeuvre is written to the action log
//   build/test_screens/ai_fight_actions.log.
// - KORVANE_START_MAP=sample_ai_course: within 90 s both teams have fired at a tank of the other team.
// In both, a free camera is put above one computer tank's current destination and the frame saved under
// build/test_screens shows the red goal line rising 20 over it.
#include "Game/GameObjects/GameAI/NavigatorAI.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/math/Vector4.h"
#include "SDK/utils/GLConsole.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kFightRunWidth = 640;
constexpr int kFightRunHeight = 360;
constexpr int kFightDebugFrame = 10;
constexpr float kFightWatchSeconds = 90.0f; // of match time
constexpr double kFightWallSeconds = 150.0; // the software renderer on a loaded machine
constexpr int kFightMaxPasses = 20000;
// The goal line: the controller draws it this high over its current destination.
constexpr float kGoalLineHeight = 20.0f;
// The camera stands this far back and up from the destination it watches.
constexpr float kCameraBack = 45.0f;
constexpr float kCameraUp = 22.0f;
// Frames the camera is held on the destination before the frame is read (its matrices follow a step late).
constexpr int kCameraSettleFrames = 6;

enum Manoeuvre
{
    MANOEUVRE_NONE = 0,
    MANOEUVRE_HALT_TO_FIRE = 1,
    MANOEUVRE_CIRCLING = 2,
    MANOEUVRE_BACKING_OFF = 3,
};
const char* ManoeuvreName(int m)
{
    static const char* const kNames[] = {"none", "halt to fire", "circling", "backing off"};
    return m >= 0 && m <= 3 ? kNames[m] : "?";
}

struct FightRun
{
    int passes = 0;
    int frames = 0;
    bool debugOn = false;
    bool clockSet = false;
    float clockAtStart = 0.0f;
    float played = 0.0f;
    std::chrono::steady_clock::time_point started;
    bool done = false;
    // Manoeuvres.
    std::map<GameObject*, int> manoeuvre;
    std::set<int> seen;
    std::string log;
    // Teams (0 or 1) that fired at a tank of the other team.
    std::set<int> firedAtOther;
    bool wantTeamsFiring = false;
    // The goal line frame.
    TankObject* watched = nullptr;
    Vector3 goal;
    int cameraFrames = 0;
    bool captured = false;
    int redOnLine = 0;
    int lineSamples = 0;
    std::vector<uint8_t> rgba;
};
FightRun g_fight;

NavigatorAIController* ControllerOf(GameObject* object)
{
    TankObject* tank = object ? object->AsTank() : nullptr;
    GameActor* actor = tank && tank->IsEnabledAndAlive() ? tank->GetActor() : nullptr;
    if (!actor || actor->GetKind() != ACTOR_KIND_AI)
        return nullptr;
    return dynamic_cast<NavigatorAIController*>(actor->GetController());
}

NavigatorAI* NavigatorOf(GameObject* object)
{
    GameActor* actor = object ? object->GetActor() : nullptr;
    return actor ? dynamic_cast<NavigatorAI*>(actor->GetAI()) : nullptr;
}

// Which manoeuvre the unit is in now: backing off after a close shot, halted (turned aside) to fire at a far
// target, or circling the target it drives at.
int ManoeuvreOf(GameObject* tank, NavigatorAIController* controller)
{
    if (controller->IsBackingUp())
        return MANOEUVRE_BACKING_OFF;
    NavigatorAI* navigator = NavigatorOf(tank);
    GameObject* target = controller->GetTarget();
    if (target && controller->GetFiringFlag() && navigator &&
        (navigator->GetMovementState() == NAVIGATOR_STATE_TURN || navigator->GetMovementState() == NAVIGATOR_STATE_IDLE))
    {
        const Vector3 d = target->GetPosition() - tank->GetPosition();
        if (d.Length() > controller->GetHaltMinDistance())
            return MANOEUVRE_HALT_TO_FIRE;
    }
    if (controller->GetCircledTarget())
        return MANOEUVRE_CIRCLING;
    return MANOEUVRE_NONE;
}

void WatchGoal(GameMode* mode)
{
    GameCamera* camera = mode->GetCamera();
    if (!camera || camera->mode != CAMERA_MODE_FREE)
    {
        mode->SetCamera(new GameCamera());
        camera = mode->GetCamera();
        if (!camera)
            return;
        mode->PlaceCameraAtStart();
    }
    // Behind the watched tank as seen from its destination, up high, looking at the middle of the line.
    const Vector3 look = g_fight.goal + Vector3(0.0f, kGoalLineHeight * 0.5f, 0.0f);
    Vector3 away = g_fight.watched->GetPosition() - g_fight.goal;
    away.y = 0.0f;
    const float length = std::sqrt(away.x * away.x + away.z * away.z);
    away = length > 1.0f ? away * (1.0f / length) : Vector3(0.0f, 0.0f, 1.0f);
    camera->position = g_fight.goal + away * kCameraBack + Vector3(0.0f, kCameraUp, 0.0f);
    const Vector3 d = look - camera->position;
    camera->freeYaw = std::atan2(-d.x, -d.z);
    camera->freePitch = std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z));
}

void FightProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++g_fight.passes;
    GameScreen* screen = GameScreen::GetInstance();
    GameMode* mode = GetCurrentGameMode();
    if (GetCurrentScreen() == screen && screen->IsReady() && mode && !g_fight.done)
    {
        const int frame = g_fight.frames++;
        GLConsole* console = GLConsole::GetInstance();
        if (frame == kFightDebugFrame && console)
        {
            console->SetCommandLine("debug ai");
            console->Execute();
            console->SetCommandLine("dt 2");
            console->Execute();
            g_fight.debugOn = DebugGraphicUtils::Instance()->IsLayerEnabled(DebugGraphicUtils::kLayerAi);
            if (mode->GetDebugger())
                mode->GetDebugger()->playerInvulnerable = true;
            g_fight.started = std::chrono::steady_clock::now();
            if (mode->GetSighting())
            {
                g_fight.clockAtStart = mode->GetSighting()->GetClock();
                g_fight.clockSet = true;
            }
        }
        if (g_fight.clockSet && mode->GetSighting())
        {
            g_fight.played = mode->GetSighting()->GetClock() - g_fight.clockAtStart;
            for (GameObject* object : mode->GetObjects())
            {
                NavigatorAIController* controller = ControllerOf(object);
                if (!controller)
                    continue;
                const int now = ManoeuvreOf(object, controller);
                int& was = g_fight.manoeuvre[object];
                if (now != was)
                {
                    char line[200];
                    std::snprintf(line, sizeof(line), "%7.2f s  team %d  %s  %s -> %s\n", double(g_fight.played),
                                  int(object->GetTeamId()), NavigatorAIController::GetActionName(controller->GetActionKind()),
                                  ManoeuvreName(was), ManoeuvreName(now));
                    g_fight.log += line;
                    was = now;
                    if (now != MANOEUVRE_NONE)
                        g_fight.seen.insert(now);
                }
                if (!g_fight.watched && frame > kFightDebugFrame + 20 && controller->GetActionKind() != AI_GUARD)
                {
                    g_fight.watched = object->AsTank();
                    g_fight.goal = controller->GetDestination();
                }
            }
            // Rounds that landed since the last pass: who fired them, at whom.
            Array<GameObjectSighting::ExplosionInfo*> landed;
            mode->GetSighting()->GetRecentExplosions(1.0f, Vector3(1e6f, 0.0f, 1e6f), 1000, landed);
            for (const GameObjectSighting::ExplosionInfo* e : landed)
            {
                NavigatorAIController* controller = ControllerOf(e->shooter);
                GameObject* target = controller ? controller->GetTarget() : nullptr;
                if (target && target->AsTank() && target->GetTeamId() != e->shooter->GetTeamId() &&
                    e->shooter->GetTeamId() <= 1)
                    g_fight.firedAtOther.insert(e->shooter->GetTeamId());
            }
            if (g_fight.watched && !g_fight.captured)
                WatchGoal(mode);
            const double waited =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - g_fight.started).count();
            const bool seen = g_fight.wantTeamsFiring ? g_fight.firedAtOther.size() == 2 : g_fight.seen.size() >= 2;
            g_fight.done = (seen && g_fight.captured) || g_fight.played > kFightWatchSeconds || waited > kFightWallSeconds;
        }
    }
    if (g_fight.done || g_fight.passes >= kFightMaxPasses)
        RequestQuit(params);
}

// Red as the goal line is drawn (the debug lines are unlit).
bool Red(const std::vector<uint8_t>& rgba, int x, int y)
{
    if (x < 0 || y < 0 || x >= kFightRunWidth || y >= kFightRunHeight)
        return false;
    const uint8_t* p = &rgba[(size_t(y) * kFightRunWidth + size_t(x)) * 4];
    return p[0] > 150 && p[1] < 90 && p[2] < 90;
}

bool Project(const Vector3& world, float& x, float& y)
{
    Scene* scene = GetScene();
    if (!scene || !scene->camera)
        return false;
    const Matrix pv = Matrix::Multiply(scene->projection, scene->camera->view);
    const Vector4 c = pv.TransformVector4(Vector4(world, 1.0f));
    if (c.w <= 0.0f)
        return false;
    x = (c.x / c.w * 0.5f + 0.5f) * float(kFightRunWidth);
    y = (c.y / c.w * 0.5f + 0.5f) * float(kFightRunHeight);
    return true;
}

void FightCapture()
{
    // The goal line is unlit red: under the match's fade-in from black (its first 45-90 steps, where the
    // watched tank is chosen on a fast machine) it falls below the judged red.
    if (g_fight.captured || !g_fight.watched || GameRunSceneFading(GetScene()) ||
        ++g_fight.cameraFrames < kCameraSettleFrames)
        return;
    g_fight.captured = true;
    GameRunReadFrame(g_fight.rgba, kFightRunWidth, kFightRunHeight);
    // Samples up the upper half of the line (the path drawn on the ground below it is red too), each looking a
    // few pixels either side for a red one.
    for (int i = 0; i <= 10; ++i)
    {
        float x = 0.0f, y = 0.0f;
        const Vector3 p = g_fight.goal + Vector3(0.0f, kGoalLineHeight * (0.5f + 0.05f * float(i)), 0.0f);
        if (!Project(p, x, y) || x < 0.0f || y < 0.0f || x >= kFightRunWidth || y >= kFightRunHeight)
            continue;
        ++g_fight.lineSamples;
        bool red = false;
        for (int dx = -3; dx <= 3 && !red; ++dx)
            for (int dy = -1; dy <= 1 && !red; ++dy)
                red = Red(g_fight.rgba, int(x) + dx, int(y) + dy);
        g_fight.redOnLine += red ? 1 : 0;
    }
}

void SaveFrame(const std::filesystem::path& file)
{
    std::filesystem::create_directories(file.parent_path());
    stbi_flip_vertically_on_write(1);
    stbi_write_png(file.c_str(), kFightRunWidth, kFightRunHeight, 4, g_fight.rgba.data(), kFightRunWidth * 4);
    stbi_flip_vertically_on_write(0);
}

GameRunResult RunFight(const char* map, const char* kind, bool wantTeamsFiring)
{
    g_fight = FightRun();
    g_fight.wantTeamsFiring = wantTeamsFiring;
    // The console's word toggles the layer, which outlives a run: every run starts with it off.
    DebugGraphicUtils::Instance()->SetLayerEnabled(DebugGraphicUtils::kLayerAi, false);
    setenv("KORVANE_START_MAP", map, 1);
    if (kind)
        setenv("KORVANE_START_MODE", kind, 1);
    const GameRunResult run = RunGameForTest("424294", kFightRunWidth, kFightRunHeight, &FightProbe, &FightCapture);
    // Nor does it stay on for the runs after this one.
    DebugGraphicUtils::Instance()->SetLayerEnabled(DebugGraphicUtils::kLayerAi, false);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    return run;
}
} // namespace

TEST(AiFightRun, ComputerTanksManoeuvreInTheSkirmish)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const GameRunResult run = RunFight("sample_skirmish", "9", false);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(g_fight.debugOn) << "the console's \"debug ai\" turns the AI layer on";
    std::filesystem::create_directories(run.buildDir / "test_screens");
    std::ofstream(run.buildDir / "test_screens" / "ai_fight_actions.log") << g_fight.log;
    RecordProperty("match_seconds", std::to_string(int(g_fight.played)));
    RecordProperty("wall_seconds", std::to_string(int(run.seconds)));
    std::string kinds;
    for (int m : g_fight.seen)
        kinds += std::string(kinds.empty() ? "" : ", ") + ManoeuvreName(m);
    EXPECT_GE(g_fight.seen.size(), 2u) << "manoeuvres seen within " << g_fight.played << " s: " << kinds;
    EXPECT_LE(g_fight.played, kFightWatchSeconds + 1.0f);
    ASSERT_TRUE(g_fight.captured) << "no computer tank had a destination to watch";
    SaveFrame(run.buildDir / "test_screens" / "ai_fight_goal_line.png");
    EXPECT_GE(g_fight.lineSamples, 6) << "the destination's line is in the frame";
    EXPECT_GE(g_fight.redOnLine, g_fight.lineSamples / 2) << "red along the goal line";
}

TEST(AiFightRun, TheCourseTeamsFireAtEachOther)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const GameRunResult run = RunFight("sample_ai_course", nullptr, true);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(g_fight.debugOn);
    RecordProperty("match_seconds", std::to_string(int(g_fight.played)));
    RecordProperty("wall_seconds", std::to_string(int(run.seconds)));
    EXPECT_EQ(g_fight.firedAtOther.size(), 2u) << "teams that fired at the other within " << g_fight.played << " s";
    ASSERT_TRUE(g_fight.captured) << "no computer tank had a destination to watch";
    SaveFrame(run.buildDir / "test_screens" / "ai_course_goal_line.png");
    EXPECT_GE(g_fight.lineSamples, 6) << "the destination's line is in the frame";
    EXPECT_GE(g_fight.redOnLine, g_fight.lineSamples / 2) << "red along the goal line";
}
