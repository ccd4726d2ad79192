// The running game under Xvfb started on sample_skirmish in the team deathmatch, hill, base and flag modes
// (KORVANE_START_MODE 4, 5, 6, 7) with the console's "debug ai": the deathmatch teams hand the debug collector
// their five waypoint boxes and markers on the AI layer; within 30 s of match time the computer tanks are seen
// driving under their team AI's orders and closer to where those orders name: the hill (5), a base other than
// their home (6; each team is given its home base at the start, which the sample's tanks take some 40 s to
// fill), the enemy flag (7). A frame of each is saved under build/test_screens.
#include "Game/GameModes/GameModeCTF.h"
#include "Game/GameModes/GameModeCustomCTB.h"
#include "Game/GameModes/GameModeKOH.h"
#include "Game/GameObjects/CaptureBaseObjects.h"
#include "Game/GameObjects/FlagObject.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/TeamAI_CTB.h"
#include "Game/GameObjects/TeamAI_CTF.h"
#include "Game/GameObjects/TeamAI_TDM.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/utils/GLConsole.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kTeamAiRunWidth = 640;
constexpr int kTeamAiRunHeight = 360;
constexpr int kTeamAiDebugFrame = 10;
constexpr int kTeamAiMaxPasses = 6000;
constexpr float kTeamAiWatchSeconds = 30.0f;     // of match time
constexpr double kTeamAiWallSeconds = 120.0;     // the software renderer may run the match slowly
// How much nearer (world units) a tank must have come to its order's place to count as driving there.
constexpr float kTeamAiCloser = 10.0f;

struct TeamAiRun
{
    int passes = 0;
    int frames = 0;
    int kind = -1;
    bool debugOn = false;
    int waypointBoxes = 0;
    std::chrono::steady_clock::time_point started;
    float clockAtStart = 0.0f;
    bool startedSet = false;
    // Per tank: the horizontal distance to its order's place when first seen under that order.
    std::map<GameObject*, float> firstDistance;
    int ordered = 0; // tanks seen under the order the mode's rule gives
    int driving = 0; // of those, tanks seen nearer by kTeamAiCloser
    bool done = false;
    bool captured = false;
    std::vector<uint8_t> rgba;
};
TeamAiRun g_teamAi;

float DistanceXZ(const Vector3& a, const Vector3& b)
{
    const Vector3 d = a - b;
    return std::sqrt(d.x * d.x + d.z * d.z);
}

// The shapes on the AI layer so far this frame: a shared record counts its instances.
int ShapesOnAiLayer()
{
    int shapes = 0;
    for (const DebugGraphicUtils::RenderData* record : DebugGraphicUtils::Instance()->GetRecords())
        if (record->layer == DebugGraphicUtils::kLayerAi)
            shapes += record->shared ? record->instances.Length() : 1;
    return shapes;
}

TeamAI* TeamAIOf(GameMode* mode, int team)
{
    GameTeam* record = mode->GetTeamList() ? mode->GetTeamList()->GetTeam(team) : nullptr;
    return record ? record->GetTeamAI() : nullptr;
}

// Where the team AI sends the tank, under the rule the mode shows here; false when the tank has no such order.
bool OrderPlace(GameMode* mode, TankObject* tank, NavigatorAIController* controller, Vector3& place)
{
    const int team = tank->GetTeamId();
    if (auto* hill = dynamic_cast<GameModeKOH*>(mode))
    {
        if (!hill->GetHill())
            return false;
        place = hill->GetHill()->GetPosition();
        const bool moving = controller->GetActionKind() == AI_MOVE_AGGR &&
                            DistanceXZ(controller->GetMoveDestination(), place) <= hill->GetHill()->GetRadius() + 0.1f;
        const bool roaming = controller->GetActionKind() == AI_ROAMING &&
                             DistanceXZ(controller->GetRoamCentre(), place) < 0.1f;
        return moving || roaming;
    }
    if (auto* bases = dynamic_cast<TeamAI_CTB*>(TeamAIOf(mode, team)))
    {
        GameBaseObject* base = bases->GetAssignedBase(tank);
        if (!base || base == bases->GetHomeBase())
            return false;
        place = base->GetPosition();
        return true;
    }
    if (auto* flags = dynamic_cast<TeamAI_CTF*>(TeamAIOf(mode, team)))
        for (const TeamAI_CTF::UnitInfo* record : flags->GetUnits())
            if (record->unit == tank && record->role == TeamAI_CTF::ROLE_TAKE_FLAG)
            {
                auto* ctf = static_cast<GameModeCTF*>(mode);
                FlagObject* enemy = ctf->GetFlagObject(ctf->GetOpposingTeam(team));
                if (!enemy)
                    return false;
                place = enemy->GetPosition();
                return controller->GetActionKind() == AI_MOVE_AGGR;
            }
    return false;
}

void TeamAiProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++g_teamAi.passes;
    GameScreen* screen = GameScreen::GetInstance();
    auto* mode = dynamic_cast<GameModeCustom*>(GetCurrentGameMode());
    if (GetCurrentScreen() == screen && screen->IsReady() && mode && !g_teamAi.done)
    {
        const int frame = g_teamAi.frames++;
        if (frame == 0)
            g_teamAi.kind = mode->GetMatchKind();
        GLConsole* console = GLConsole::GetInstance();
        if (frame == kTeamAiDebugFrame && console)
        {
            console->SetCommandLine("debug ai");
            console->Execute();
            g_teamAi.debugOn = DebugGraphicUtils::Instance()->IsLayerEnabled(DebugGraphicUtils::kLayerAi);
            g_teamAi.started = std::chrono::steady_clock::now();
            g_teamAi.clockAtStart = mode->GetSetupSettings().currentTime;
            g_teamAi.startedSet = true;
            for (int team = 0; team < 2; ++team)
                if (auto* bases = dynamic_cast<TeamAI_CTB*>(TeamAIOf(mode, team)); bases && bases->GetHomeBase())
                    bases->GetHomeBase()->SetBaseTeam(team);
            // The deathmatch teams' plan as the debugging pass hands it over: what the AI layer receives.
            if (dynamic_cast<TeamAI_TDM*>(TeamAIOf(mode, 0)))
            {
                const int before = ShapesOnAiLayer();
                TeamAIOf(mode, 0)->DebugDraw();
                g_teamAi.waypointBoxes = ShapesOnAiLayer() - before;
            }
        }
        if (g_teamAi.startedSet)
        {
            for (GameObject* object : mode->GetObjects())
            {
                TankObject* tank = object->AsTank();
                GameActor* actor = tank && tank->IsEnabledAndAlive() ? tank->GetActor() : nullptr;
                auto* controller =
                    actor && actor->GetKind() == ACTOR_KIND_AI ? dynamic_cast<NavigatorAIController*>(actor->GetController())
                                                               : nullptr;
                Vector3 place;
                if (!controller || !OrderPlace(mode, tank, controller, place))
                    continue;
                const float distance = DistanceXZ(tank->GetPosition(), place);
                auto it = g_teamAi.firstDistance.find(tank);
                if (it == g_teamAi.firstDistance.end())
                {
                    g_teamAi.firstDistance[tank] = distance;
                    ++g_teamAi.ordered;
                }
                else if (it->second - distance >= kTeamAiCloser)
                {
                    it->second = 1e30f; // counted once
                    ++g_teamAi.driving;
                }
            }
            const double waited =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - g_teamAi.started).count();
            const float played = mode->GetSetupSettings().currentTime - g_teamAi.clockAtStart;
            const bool seen = g_teamAi.kind == CUSTOM_KIND_TDM ? frame > kTeamAiDebugFrame + 30 : g_teamAi.driving >= 2;
            g_teamAi.done = (seen && g_teamAi.captured) || played > kTeamAiWatchSeconds || waited > kTeamAiWallSeconds;
        }
    }
    if (g_teamAi.done || g_teamAi.passes >= kTeamAiMaxPasses)
        RequestQuit(params);
}

void TeamAiCapture()
{
    if (g_teamAi.captured || !g_teamAi.startedSet || g_teamAi.frames < kTeamAiDebugFrame + 30)
        return;
    g_teamAi.captured = true;
    GameRunReadFrame(g_teamAi.rgba, kTeamAiRunWidth, kTeamAiRunHeight);
}

class TeamAiRunTest : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P(TeamAiRunTest, TheComputerTanksFollowTheirTeamsPlan)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const int kind = GetParam();
    g_teamAi = TeamAiRun();
    // The console's word toggles the layer, which outlives a run: every run starts with it off.
    DebugGraphicUtils::Instance()->SetLayerEnabled(DebugGraphicUtils::kLayerAi, false);
    setenv("KORVANE_START_MAP", "sample_skirmish", 1);
    setenv("KORVANE_START_MODE", std::to_string(kind).c_str(), 1);
    const GameRunResult run = RunGameForTest("424261", kTeamAiRunWidth, kTeamAiRunHeight, &TeamAiProbe, &TeamAiCapture);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(g_teamAi.kind, kind) << "passes: " << g_teamAi.passes;
    EXPECT_TRUE(g_teamAi.debugOn) << "the console's \"debug ai\" turns the AI layer on";
    if (kind == CUSTOM_KIND_TDM)
        // Five waypoint boxes, the line and box over the target, a box over every unit.
        EXPECT_GE(g_teamAi.waypointBoxes, TeamAI_TDM::kWaypointCount + 2);
    else
    {
        EXPECT_GE(g_teamAi.ordered, 2) << "computer tanks under their team AI's orders";
        EXPECT_GE(g_teamAi.driving, 2) << "and driving there; frames " << g_teamAi.frames;
    }
    ASSERT_TRUE(g_teamAi.captured);
    std::filesystem::create_directories(run.buildDir / "test_screens");
    const std::string file = "team_ai_" + std::to_string(kind) + ".png";
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png((run.buildDir / "test_screens" / file).c_str(), kTeamAiRunWidth, kTeamAiRunHeight, 4,
                             g_teamAi.rgba.data(), kTeamAiRunWidth * 4),
              0);
    stbi_flip_vertically_on_write(0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, TeamAiRunTest, ::testing::Values(4, 5, 6, 7));
