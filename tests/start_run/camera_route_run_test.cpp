// The running game under Xvfb started on the sample skirmish (last man standing): the player holds the forward
// key for 4 s, then the left key for 1.5 s, the route on which the follow camera once ended up inside a large
// prop. At every frame of the route and of a second after it, nothing solid stands between the tank and the
// camera: a ray from above the tank's centre to the camera touches no object but the player's own tank. The
// frame at the end of the route is saved as build/test_screens/camera_route.png. The keys go into SDL's own
// event queue, so the run does not need the X focus.
#include "Game/GameModes/GameModeLMS.h"
#include "Game/GameObjects/TankCamera.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/Screens/GameScreen.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kRouteWidth = 640;
constexpr int kRouteHeight = 360;
constexpr int kRouteStartPasses = 200;
constexpr int kRouteSettleFrames = 20;
constexpr float kRouteForwardSeconds = 4.0f;
constexpr float kRouteLeftSeconds = 1.5f;
constexpr float kRouteAfterSeconds = 1.0f;
constexpr int kRouteMaxFrames = 3000; // a stuck run ends here

struct RouteRun
{
    int passes = 0;
    int framesInMatch = 0;
    int stage = 0; // 0 settle, 1 forward, 2 left, 3 after, 4 done
    uint32_t stageTicks = 0;
    std::string stopped;
    Vector3 start;
    float driven = 0.0f;
    int checkedFrames = 0;
    int blockedFrames = 0;
    std::string firstBlock;
    bool followCamera = false;
    bool capture = false;
    std::vector<uint8_t> rgba;
};
RouteRun g_route;

void RouteKey(SDL_Scancode code, bool down)
{
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = code;
    event.key.keysym.sym = SDL_GetKeyFromScancode(code);
    SDL_PushEvent(&event);
}

float RouteStageSeconds() { return float(SDL_GetTicks() - g_route.stageTicks) / 1000.0f; }

void RouteNext()
{
    ++g_route.stage;
    g_route.stageTicks = SDL_GetTicks();
}

// Whether something solid other than the tank stands between the point above its centre and the camera.
void RouteCheckView(GameMode* mode, TankObject* player)
{
    GameCamera* camera = mode->GetCamera();
    PhysicsWorld* world = mode->GetPhysicsWorld();
    if (!camera || !world)
        return;
    g_route.followCamera = g_route.followCamera || camera->AsTankCamera() != nullptr;
    const BoundingBox& bounds = player->GetLocalBounds();
    const Vector3 centre = player->GetTransform().TransformPoint(bounds.GetCenter());
    const Vector3 from = centre + Vector3(0.0f, 1.5f + bounds.GetSize().y * 0.5f, 0.0f);
    const Vector3 to = camera->position;
    ++g_route.checkedFrames;
    // The point 1.5 m above the hull's top is where the camera's own sweep starts; the tank itself is not in
    // the way from there.
    PhysicsCollisionInfo info;
    if (!world->RayTest(from, to, info, TANK_CAMERA_SWEEP_MASK) || info.GetPhysicsBodyB() == player->GetPhysicsBody())
        return;
    if (++g_route.blockedFrames == 1)
    {
        const Vector3 p = info.pointB;
        g_route.firstBlock = "frame " + std::to_string(g_route.framesInMatch) + ", stage " +
                             std::to_string(g_route.stage) + ", touch at (" + std::to_string(p.x) + ", " +
                             std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
    }
}

void RouteProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    RouteRun& r = g_route;
    ++r.passes;
    GameScreen* screen = GameScreen::GetInstance();
    auto* mode = dynamic_cast<GameModeLMS*>(GetCurrentGameMode());
    if (GetCurrentScreen() == screen && screen->IsReady() && mode && r.stage < 4)
    {
        ++r.framesInMatch;
        TankObject* player = mode->GetPlayerObject() ? mode->GetPlayerObject()->AsTank() : nullptr;
        if (!player || !player->IsEnabledAndAlive())
            r.stopped = "the player's tank is gone at stage " + std::to_string(r.stage);
        else if (r.stage == 0)
        {
            if (r.framesInMatch >= kRouteSettleFrames)
            {
                // The computer tanks stand: the route is about the map's own things.
                for (GameObject* object : mode->GetObjects())
                    if (GameActor* actor = object != player ? object->GetActor() : nullptr; actor && actor->GetAI())
                        actor->GetAI()->SetEnabled(false);
                r.start = player->GetPosition();
                RouteKey(SDL_SCANCODE_W, true);
                RouteNext();
            }
        }
        else
        {
            RouteCheckView(mode, player);
            r.driven = (player->GetPosition() - r.start).Length();
            if (r.stage == 1 && RouteStageSeconds() >= kRouteForwardSeconds)
            {
                RouteKey(SDL_SCANCODE_W, false);
                RouteKey(SDL_SCANCODE_A, true);
                RouteNext();
            }
            else if (r.stage == 2 && RouteStageSeconds() >= kRouteLeftSeconds)
            {
                RouteKey(SDL_SCANCODE_A, false);
                r.capture = true;
                RouteNext();
            }
            else if (r.stage == 3 && RouteStageSeconds() >= kRouteAfterSeconds)
                RouteNext();
        }
    }
    if (r.framesInMatch == 0 && r.passes >= kRouteStartPasses)
        r.stopped = "the match did not start within " + std::to_string(kRouteStartPasses) + " passes";
    if (r.framesInMatch >= kRouteMaxFrames)
        r.stopped = "the route took more than " + std::to_string(kRouteMaxFrames) + " frames";
    if (r.stage == 4 || !r.stopped.empty())
        RequestQuit(params);
}

void RouteCapture()
{
    if (!g_route.capture)
        return;
    g_route.capture = false;
    GameRunReadFrame(g_route.rgba, kRouteWidth, kRouteHeight);
}
} // namespace

TEST(CameraRouteRun, NothingSolidStandsBetweenTheTankAndTheFollowCameraOnTheForwardThenLeftRoute)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_route = RouteRun{};
    setenv("KORVANE_START_MAP", "sample_skirmish", 1);
    setenv("KORVANE_START_MODE", "9", 1);
    const GameRunResult run = RunGameForTest("424273", kRouteWidth, kRouteHeight, &RouteProbe, &RouteCapture);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(g_route.stopped, "") << "after " << g_route.passes << " passes, " << g_route.framesInMatch << " frames";
    EXPECT_TRUE(g_route.followCamera) << "the match's view is the tank's follow camera";
    EXPECT_GT(g_route.driven, 5.0f) << "the keys drive the tank";
    EXPECT_GT(g_route.checkedFrames, 10);
    EXPECT_EQ(g_route.blockedFrames, 0) << "of " << g_route.checkedFrames << " frames; the first: " << g_route.firstBlock;
    ASSERT_FALSE(g_route.rgba.empty());
    EXPECT_GT(GameRunCountColours(g_route.rgba), 50) << "the frame shows the field";
    std::filesystem::create_directories(run.buildDir / "test_screens");
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png((run.buildDir / "test_screens" / "camera_route.png").c_str(), kRouteWidth, kRouteHeight, 4,
                             g_route.rgba.data(), kRouteWidth * 4),
              0);
    stbi_flip_vertically_on_write(0);
}
