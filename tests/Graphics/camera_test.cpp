// Cameras on a driven clock: the base camera's matrices, velocity and shake; the game camera's modes,
// transitions, play-view channels and controls; the cinematic paths on the shared spline.
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/CameraPaths.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Input/GameAction.h"
#include "SDK/math/NCSpline3.h"
#include "support/FrameStep.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// A camera whose position follows a script.
struct ScriptedCamera : Camera
{
    // UpdateMatrices calls this, so a test sets next and thereby chooses the exact movement of the
    // coming step.
    void UpdatePosition() override { position = next; }
    Vector3 next;
};

// Replaces the global FrameTime for its own lifetime. The destructor puts the old value back even
// when a failed ASSERT leaves the test early, so later tests are not affected.
struct StepClock
{
    explicit StepClock(float dt = kStep) : saved(FrameTime) { FrameTime = dt; }
    ~StepClock() { FrameTime = saved; }
    float saved;
};

GameObject* ObjectAt(GameObject& o, const Vector3& p)
{
    Matrix m;
    // Elements 12 to 14 hold the translation.
    m[12] = p.x;
    m[13] = p.y;
    m[14] = p.z;
    o.SetTransform(m);
    return &o;
}
}

TEST(Camera, MatricesVelocityAndShake)
{
    StepClock clock;
    ScriptedCamera cam;
    cam.next = Vector3(1.0f, 2.0f, 3.0f);
    // Velocity is the change of position over the frame time; starting at the origin would give
    // (24, 48, 72) instead of zero.
    cam.position = cam.next; // no movement in the first step
    cam.UpdateMatrices();
    EXPECT_EQ(cam.velocity, Vector3::Zero);
    // The view matrix is the inverse of the camera's placement, so without rotation its
    // translation is the negated position.
    EXPECT_FLOAT_EQ(cam.view[12], -1.0f);
    EXPECT_FLOAT_EQ(cam.view[13], -2.0f);
    EXPECT_FLOAT_EQ(cam.view[14], -3.0f);
    EXPECT_EQ(cam.forward, Vector3(0.0f, 0.0f, -1.0f));

    cam.next = Vector3(2.0f, 2.0f, 3.0f); // one unit in one step of 1/24 s
    cam.UpdateMatrices();
    EXPECT_NEAR(cam.velocity.x, 24.0f, 1e-3f);
    EXPECT_NEAR(cam.velocity.y, 0.0f, 1e-6f);

    // A timer of exactly 0 still shakes once, then stops below 0.
    cam.shakeTimer = 0.0f;
    cam.UpdateMatrices();
    EXPECT_TRUE(cam.shakeToggle);
    // The step is subtracted after the shake, 0 - 1/24, and the negative timer keeps the next
    // update from shaking.
    EXPECT_FLOAT_EQ(cam.shakeTimer, -kStep);
    cam.UpdateMatrices();
    // Each shake flips the toggle, so a second one would have turned it back to false.
    EXPECT_TRUE(cam.shakeToggle) << "no second shake";

    // The base camera never shakes on request.
    cam.Shake(5.0f);
    EXPECT_EQ(cam.shakeTimer, -1.0f);
}

TEST(Camera, ShakeStaysWithinItsBound)
{
    StepClock clock;
    ScriptedCamera cam;
    for (int i = 0; i < 20; ++i)
    {
        // Set again before every update, since one step lowers it; all 20 shakes thus run with the
        // same bound.
        cam.shakeTimer = 0.5f;
        cam.UpdateMatrices();
        // s <= (2 + 2.6) * 0.5 = 2.3: at most 3 s^2 degrees about Y.
        const float angle = std::atan2(cam.rotation[8], cam.rotation[0]);
        // 3 * 2.3^2 is 15.87 degrees, and the factor 0.017453292 turns that into about 0.277
        // radians.
        EXPECT_LE(std::fabs(angle), 3.0f * 2.3f * 2.3f * 0.017453292f + 1e-4f);
    }
}

class GameCameraTest : public ::testing::Test
{
protected:
    // Declared before the camera, so the step length is in place when the camera is built and is
    // restored only after the camera is gone.
    StepClock clock;
    GameCamera cam;
    void Steps(int n)
    {
        for (int i = 0; i < n; ++i)
            cam.UpdateMatrices();
    }
};

TEST_F(GameCameraTest, LeavingThePlayViewBlendsForAboutFourThirdsOfASecond)
{
    GameObject target;
    // Far from the fixed point below, so the chase position differs clearly from the play view's
    // and the blend can be seen in x.
    ObjectAt(target, Vector3(100.0f, 0.0f, 0.0f));
    cam.SetTargetObject(&target);
    cam.PlaceAtPoint(Vector3(0.0f, 10.0f, 0.0f));
    cam.SwitchToPlayerView(false, false);
    Steps(2);
    EXPECT_EQ(cam.position, Vector3(0.0f, 10.0f, 0.0f));
    // SetMode returns the mode being left, not the new one.
    EXPECT_EQ(cam.SetMode(CAMERA_MODE_CHASE), CAMERA_MODE_PLAY_VIEW);
    int steps = 0;
    // The limit of 100 steps ends the loop if the blend never completes; the duration check below
    // then fails.
    while (cam.transitionTime < cam.transitionDuration && steps < 100)
    {
        cam.UpdateMatrices();
        ++steps;
        // 16 steps of 1/24 s are 0.667 s, half of the 1.333 s blend.
        if (steps == 16)
        {
            EXPECT_GT(cam.position.x, 10.0f) << "half way between the two modes' positions";
        }
    }
    // 1 / 0.75 s is 32 steps; one step either way is accepted.
    EXPECT_NEAR(steps * kStep, 1.0f / 0.75f, kStep);
}

TEST_F(GameCameraTest, SplineChannelsSampleBeforeAndAfterTheAdvance)
{
    NCSpline3 spline;
    for (int i = 0; i < 4; ++i)
        spline.AddPoint(Vector3(float(i) * 10.0f, 5.0f, 0.0f), false);
    spline.Rebuild();
    cam.FlyAlongSpline(&spline, Vector3(0.0f, 1.0f, 0.0f));
    // At 24 units per second one step of 1/24 s covers one unit. After a single update the
    // travelled distance is therefore 1 while the position is still at x = 0, because the move
    // channel samples first and advances afterwards. The height of 6 is the spline's 5 plus the
    // offset's 1.
    cam.SetMoveSpeed(24.0f);
    cam.LookAlongSpline(&spline, Vector3::Zero);
    cam.SetLookSpeed(24.0f);
    cam.SwitchToPlayerView(false, false);
    cam.UpdateMatrices();
    EXPECT_NEAR(cam.position.x, 0.0f, 1e-3f) << "the move spline's start on the first step";
    EXPECT_NEAR(cam.position.y, 6.0f, 1e-3f);
    EXPECT_NEAR(cam.moveTravelled, 1.0f, 1e-4f);
    EXPECT_NEAR(cam.lookTravelled, 1.0f, 1e-4f) << "the look spline after its advance";
}

TEST_F(GameCameraTest, FloorPitchClampAndYawReturn)
{
    cam.PlaceAtPoint(Vector3(0.0f, -5.0f, 0.0f));
    cam.SwitchToPlayerView(false, false);
    cam.UpdateMatrices();
    EXPECT_FLOAT_EQ(cam.position.y, CAMERA_FLOOR_HEIGHT);

    cam.pitchTarget = 1.0f;
    cam.UpdateMatrices();
    // 0.5235988 radians is 30 degrees; the stored target itself is limited, not just the pitch
    // derived from it.
    EXPECT_FLOAT_EQ(cam.pitchTarget, 0.5235988f);

    struct Case
    {
        bool tank, returnFlag;
        // The speed in radians per second at which the yaw offset returns to 0. In one step it
        // falls from 1 to 1 - 3/24 = 0.875, or to 1 - 1/24 = 0.958 for a tank whose actor has the
        // flag off.
        float rate;
    } cases[] = {{false, true, 3.0f}, {true, true, 3.0f}, {true, false, 1.0f}};
    for (const Case& c : cases)
    {
        GameMode* mode = new GameMode();
        SetCurrentGameMode(mode);
        TankObject tank;
        GameObject plain;
        GameActor actor;
        actor.cameraReturn = c.returnFlag;
        actor.SetObject(c.tank ? static_cast<GameObject*>(&tank) : &plain);
        mode->SetPlayerActor(&actor);
        cam.SetTargetObject(actor.GetObject());
        cam.yawTarget = 0.0f;
        cam.yawOffset = 1.0f;
        cam.UpdateMatrices();
        EXPECT_NEAR(cam.yawOffset, 1.0f - c.rate * kStep, 1e-5f) << c.tank << c.returnFlag;
        // The tank, the plain object and the actor die at the end of this pass, so the camera and
        // the current mode must let go of them first.
        cam.SetTargetObject(nullptr);
        SetCurrentGameMode(nullptr);
    }
}

TEST_F(GameCameraTest, FreeFlyControls)
{
    cam.SetMode(CAMERA_MODE_FREE);
    struct Case
    {
        // Each axis has its own dead zone: a magnitude below 0.1 becomes 0, while exactly 0.1
        // passes. Values outside it are not rescaled, so 0.3 stays 0.3.
        float x, y, padX, padY;
    } cases[] = {{0.099f, 0.5f, 0.0f, 0.5f}, {-0.099f, -0.1f, 0.0f, -0.1f}, {0.3f, 0.0f, 0.3f, 0.0f}};
    for (const Case& c : cases)
    {
        GameActionVector2 pad(15, GameActionState::Update, c.x, c.y, 0);
        EXPECT_TRUE(cam.OnControl(pad));
        EXPECT_FLOAT_EQ(cam.padX, c.padX);
        EXPECT_FLOAT_EQ(cam.padY, c.padY);
    }
    // The End state clears the pad even though the event still carries 0.5.
    GameActionVector2 release(15, GameActionState::End, 0.5f, 0.5f, 0);
    cam.OnControl(release);
    EXPECT_EQ(cam.padX, 0.0f);

    GameAction forward(1, GameActionState::Begin);
    EXPECT_TRUE(cam.OnControl(forward));
    cam.position = Vector3(0.0f, 10.0f, 0.0f);
    // Marks the blend as finished, so the update shows the free camera's own movement and not a
    // mix with an older position.
    cam.transitionTime = cam.transitionDuration;
    cam.UpdateMatrices();
    // 50 units per second along -z come to about 2.083 units in one step.
    EXPECT_NEAR(cam.position.z, -50.0f * kStep, 1e-4f);

    // A window without size gives no pointer look.
    const int32_t w = ScreenWidth, h = ScreenHeight;
    ScreenWidth = ScreenHeight = 0;
    cam.RotateByPointer(100, 100);
    EXPECT_EQ(cam.freeYaw, 0.0f);
    // The screen size is global, so it is put back for the tests that follow.
    ScreenWidth = w;
    ScreenHeight = h;
}

TEST_F(GameCameraTest, StartPlacementStandsAboveTheGroundAndLooksAlongTheStart)
{
    struct Case
    {
        // Only the horizontal part of the direction counts and it is normalised: (2, 0.5, 0) looks
        // along (1, 0, 0). The eye stands at the ground height plus CAMERA_START_HEIGHT unless
        // that falls below the camera's floor.
        Vector3 ground, direction;
        float eyeY;
        Vector3 forward;
    } cases[] = {
        {{0.0f, 19.96f, 0.0f}, {0.0f, 0.0f, -1.0f}, 19.96f + CAMERA_START_HEIGHT, {0.0f, 0.0f, -1.0f}},
        {{5.0f, 0.0f, -3.0f}, {2.0f, 0.5f, 0.0f}, CAMERA_START_HEIGHT, {1.0f, 0.0f, 0.0f}},
        // Straight down has no heading: straight ahead. Deep ground keeps the camera's floor.
        {{0.0f, -100.0f, 0.0f}, {0.0f, -1.0f, 0.0f}, CAMERA_FLOOR_HEIGHT, {0.0f, 0.0f, -1.0f}},
    };
    for (const Case& c : cases)
    {
        cam.SetMode(CAMERA_MODE_FREE);
        // A blend begun from the old place must not pull the camera back to it.
        cam.StartTransitionFrom(Vector3(0.0f, 500.0f, 0.0f), nullptr);
        cam.PlaceAtStart(c.ground, c.direction);
        // Two updates show that the placement holds when the camera recomputes its position, and
        // not just right after the call.
        Steps(2);
        EXPECT_NEAR(cam.position.x, c.ground.x, 1e-4f) << c.eyeY;
        EXPECT_NEAR(cam.position.y, c.eyeY, 1e-4f);
        EXPECT_NEAR(cam.position.z, c.ground.z, 1e-4f) << c.eyeY;
        EXPECT_NEAR(cam.forward.x, c.forward.x, 1e-5f) << c.eyeY;
        EXPECT_NEAR(cam.forward.y, c.forward.y, 1e-5f) << c.eyeY;
        EXPECT_NEAR(cam.forward.z, c.forward.z, 1e-5f) << c.eyeY;
    }
}

TEST_F(GameCameraTest, FollowOrbitEndsAndDecelerationIsGuarded)
{
    GameObject watched;
    ObjectAt(watched, Vector3(0.0f, 0.0f, -40.0f));
    // The 0.5 is the time to follow in seconds: 6 steps make 0.25 s, when the orbit is still
    // running, and 14 steps make 0.583 s, when it has ended.
    cam.FollowObject(&watched, 0.5f);
    EXPECT_EQ(cam.mode, CAMERA_MODE_FOLLOW);
    Steps(6);
    EXPECT_TRUE(cam.approaching);
    EXPECT_EQ(cam.orbited, &watched);
    Steps(8);
    EXPECT_EQ(cam.orbited, nullptr) << "the time left ran out";

    NCSpline3 spline;
    spline.AddPoint(Vector3(0, 5, 0), false);
    spline.AddPoint(Vector3(5, 5, 0), false);
    spline.Rebuild();
    struct Case
    {
        // No slow-down can be planned from a zero time step or from a speed that is zero or
        // negative. The requested time must then stay at 1 and the numbers must stay finite.
        float dt, speed;
    } cases[] = {{0.0f, 10.0f}, {kStep, 0.0f}, {kStep, -3.0f}};
    for (const Case& c : cases)
    {
        // A new camera per row, so that a speed or plan left by one row cannot influence the next.
        GameCamera g;
        g.FlyAlongSpline(&spline, Vector3::Zero);
        g.SetMoveSpeed(c.speed);
        g.SetMoveDecelTime(1.0f);
        g.SwitchToPlayerView(false, false);
        FrameTime = c.dt;
        g.UpdateMatrices();
        EXPECT_TRUE(std::isfinite(g.moveSpeed) && std::isfinite(g.moveSpeedRate) && std::isfinite(g.position.x));
        EXPECT_EQ(g.moveDecelTime, 1.0f) << "no plan for dt " << c.dt << " speed " << c.speed;
    }
    // The cases above change the global step, so it is set again rather than left to whatever the
    // last row used.
    FrameTime = kStep;
    GameCamera g;
    g.FlyAlongSpline(&spline, Vector3::Zero);
    g.SetMoveSpeed(10.0f);
    // At 10 units per second the spline of about 5 units takes 0.5 s, less than the 4 s asked for,
    // so braking starts in the first update. The time then reads 0 because the plan has been made.
    g.SetMoveDecelTime(4.0f);
    g.SwitchToPlayerView(false, false);
    g.UpdateMatrices();
    EXPECT_EQ(g.moveDecelTime, 0.0f) << "a short spline starts its slow-down at once";
    EXPECT_EQ(g.moveSpeedTarget, 0.0f);
    // Saved after the update that made the plan, so the next one must already lower the speed.
    const float before = g.moveSpeed;
    g.UpdateMatrices();
    EXPECT_LT(g.moveSpeed, before);
}

TEST_F(GameCameraTest, PlayViewEndsAndRestoresTheMode)
{
    cam.SetMode(CAMERA_MODE_CHASE);
    cam.PlaceAtPoint(Vector3(0, 10, 0));
    // 0.2 s is 4.8 steps, so the 6 steps below run past the end.
    cam.SetViewDuration(0.2f);
    cam.SwitchToPlayerView(false, false);
    EXPECT_EQ(cam.mode, CAMERA_MODE_PLAY_VIEW);
    EXPECT_EQ(cam.modeToRestore, CAMERA_MODE_CHASE);
    Steps(6);
    EXPECT_EQ(cam.mode, CAMERA_MODE_CHASE);
}

// The path functions take no camera; they find it through the current game mode. The fixture
// therefore installs a mode with a GameCamera before each test and removes it afterwards.
class CameraPathTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mode = new GameMode();
        SetCurrentGameMode(mode);
        mode->SetCamera(new GameCamera());
    }
    void TearDown() override { SetCurrentGameMode(nullptr); }
    GameCamera* Cam() { return mode->GetCamera(); }
    // 24 steps of 1/24 s are one second.
    void Steps24()
    {
        for (int i = 0; i < 24; ++i)
            Cam()->UpdateMatrices();
    }
    StepClock clock;
    GameMode* mode = nullptr;
};

TEST_F(CameraPathTest, NoCameraChangesNothing)
{
    SetCurrentGameMode(nullptr);
    NCSpline3* spline = GetCameraPathSpline();
    spline->Clear();
    // A single point serves as a marker: a path function that cleared or rebuilt the spline before
    // looking for a camera would change the count.
    spline->AddPoint(Vector3(1, 2, 3), true);
    CameraCircleAroundPoint(spline, Vector3::Zero, 1, 1, 0, 10, 1);
    EXPECT_EQ(spline->GetPointCount(), 1) << "not even the spline is cleared";
    EXPECT_EQ(GetCameraPathSpline(), spline);
}

TEST_F(CameraPathTest, CircleSpiralAndLookPaths)
{
    NCSpline3* spline = GetCameraPathSpline();
    CameraCircleAroundPoint(spline, Vector3(0, 0, 0), 5.0f, 3.0f, 0.0f, 10.0f, 0.0f);
    EXPECT_TRUE(spline->GetFlag());
    EXPECT_EQ(spline->GetPointCount(), CAMERA_PATH_POINTS);
    EXPECT_EQ(Cam()->mode, CAMERA_MODE_PLAY_VIEW);
    EXPECT_EQ(Cam()->moveKind, CAMERA_MOVE_SPLINE);
    for (int i = 0; i < 240; ++i)
        Cam()->UpdateMatrices();
    EXPECT_EQ(Cam()->mode, CAMERA_MODE_PLAY_VIEW) << "duration 0 never ends by itself";
    // The circle is centred on the origin, so the horizontal length of the position is the radius.
    // The tolerance leaves room for the curve between the spline's points.
    const float r = std::hypot(Cam()->position.x, Cam()->position.z);
    EXPECT_NEAR(r, 10.0f, 0.5f);

    // Growth 0: a circle of radius scale, left open.
    CameraSpiralAroundPoint(spline, Vector3(0, 0, 0), 1.0f, 5.0f, 3.0f, 0.7f, 8.0f, 0.0f);
    EXPECT_FALSE(spline->GetFlag());
    for (int i = 0; i < CAMERA_PATH_POINTS; ++i)
    {
        Vector3 p;
        // Dividing by the count less one makes the samples run from fraction 0 to 1, both ends
        // included.
        spline->GetPointAtFraction(p, float(i) / float(CAMERA_PATH_POINTS - 1));
        EXPECT_NEAR(std::hypot(p.x, p.z), 8.0f, 0.3f) << i;
    }

    Array<Vector3> points;
    points.Add(Vector3(0, 0, -10));
    points.Add(Vector3(20, 0, -10));
    CameraLookAlongPath(spline, points, Vector3(0, 8, 0), Vector3::Zero, 0.0f);
    EXPECT_EQ(Cam()->position, Vector3(0, 8, 0)) << "placed before the next step";
    // With a duration of 0 no speed can be derived from length over time, and the look channel
    // runs at 1 unit per second.
    EXPECT_FLOAT_EQ(Cam()->lookSpeed, 1.0f);
    Steps24();
    EXPECT_NEAR(Cam()->lookTravelled, 1.0f, 1e-3f) << "1 unit per second";

    // An empty path has length 0, so even with a duration of 2 s the look channel has nothing to
    // travel.
    CameraLookAlongPath(spline, Array<Vector3>(), Vector3(0, 8, 0), Vector3::Zero, 2.0f);
    EXPECT_EQ(spline->GetLength(), 0.0f);
    Steps24();
    EXPECT_EQ(Cam()->lookTravelled, 0.0f);

    GameObject watched;
    CameraWatchObject(&watched, Vector3(5, 5, 5), 1.0f);
    EXPECT_EQ(Cam()->lookKind, CAMERA_LOOK_OBJECT);
    EXPECT_EQ(Cam()->movePoint, Vector3(5, 5, 5));
}
