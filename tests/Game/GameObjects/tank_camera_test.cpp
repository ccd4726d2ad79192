// The match camera: following a tank behind a swept sphere (pulls in fast, lets out slowly), the vehicle
// view's look-back ray, the views chosen by the followed object's kind, the zoom and the look actions.
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/AirplaneObject.h"
#include "Game/GameObjects/BoatObject.h"
#include "Game/GameObjects/GameAI/AutoAimer.h"
#include "Game/GameObjects/TankCamera.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/HudObject.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Input/ControlSensitivity.h"
#include "SDK/Input/GameAction.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/math/BoundingBox.h"
#include "SDK/math/MathUtils.h"
#include "support/FrameStep.h"

#include <gtest/gtest.h>
#include "support/ScopedDataFolders.h"

#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

namespace
{
constexpr uint16_t kBuildingGroup = 0x0400;

// A tank with fixed bounds: centre (0, 1, 0), half sizes (2, 1, 3), so the camera's radius is 3.
class BoxTank : public TankObject
{
public:
    BoxTank() : box(Vector3(-2.0f, 0.0f, -3.0f), Vector3(2.0f, 2.0f, 3.0f)) {}
    const BoundingBox& GetLocalBounds() override { return box; }
    BoundingBox box;
};

// A boat 2 wide, 2.2 high and 5 long.
class BoxBoat : public BoatObject
{
public:
    BoxBoat() : box(Vector3(-1.0f, 0.0f, -2.5f), Vector3(1.0f, 2.2f, 2.5f)) {}
    const BoundingBox& GetLocalBounds() override { return box; }
    BoundingBox box;
};

// A static wall of the given half sizes standing in the world while it lives.
struct StaticWall
{
    StaticWall(PhysicsWorld& w, const Vector3& centre, const Vector3& half) : world(w)
    {
        shape = PhysicsShape::CreateBox(half.x, half.y, half.z);
        Matrix at;
        at.m[12] = centre.x;
        at.m[13] = centre.y;
        at.m[14] = centre.z;
        body = std::make_unique<PhysicsBody>(0.0f, at, shape, kBuildingGroup, 0x7FFF, false);
        world.AddBody(body.get());
    }
    ~StaticWall()
    {
        world.RemoveBody(body.get());
        body.reset();
        delete shape;
    }
    PhysicsWorld& world;
    PhysicsShape* shape = nullptr;
    std::unique_ptr<PhysicsBody> body;
};

class TankCameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FrameTime = kStep;
        ControlSensitivity = 1.0f;
        mode = new GameModeKelvo();
        SetCurrentGameMode(mode);
    }
    void TearDown() override { SetCurrentGameMode(nullptr); }

    // A camera in the tank view of `tank`, looking down -z, at distance setting z and fraction 1.
    std::unique_ptr<TankCamera> Follow(TankObject* tank, float z)
    {
        auto camera = std::make_unique<TankCamera>();
        camera->sweepWorld = &world;
        camera->SetTargetObject(tank);
        camera->distanceFactor = z;
        camera->distanceFraction = 1.0f;
        return camera;
    }
    float Step(TankCamera& camera)
    {
        Vector3 out;
        camera.ComputeModePosition(out, CAMERA_MODE_TANK);
        return camera.distanceFraction;
    }

    GameModeKelvo* mode = nullptr;
    PhysicsWorld world;
};

float Ease(float from, float to, float rate) { return from + (to - from) * rate * kStep; }
} // namespace

// A camera never stands beyond what the sweep found: it comes in to the sphere's touching place at once (an
// eased approach would show the inside of the wall until it caught up) and lets out again at four.
TEST_F(TankCameraTest, TheSweepPullsInToTheTouchAtOnceAndLetsOutAtFour)
{
    BoxTank tank;
    auto camera = Follow(&tank, 1.0f);
    camera->sideOffsetTarget = 0.5f;
    {
        // Near point (0, 3.5, 0), far point (0, 5, 30): a wall whose face is at z = 14.5 blocks the way back.
        // The sphere of 1.5 touches it with its centre 1.5 before the face.
        StaticWall wall(world, Vector3(0.0f, 4.0f, 15.0f), Vector3(20.0f, 20.0f, 0.5f));
        const float f1 = Step(*camera);
        const float span = std::sqrt(30.0f * 30.0f + 1.5f * 1.5f);
        const float touch = (14.5f - TANK_CAMERA_SPHERE_RADIUS) / 30.0f; // the fraction along z and along the way
        EXPECT_NEAR(f1, touch, 0.02f) << span;
        EXPECT_LT(f1 * 30.0f + TANK_CAMERA_SPHERE_RADIUS, 14.5f + 0.05f) << "the camera stays in front of the wall";
        const float f2 = Step(*camera);
        EXPECT_NEAR(f2, f1, 1e-4f);
        EXPECT_FLOAT_EQ(camera->sideOffset, 0.0f); // obstructed: the side offset stays home
    }
    const float before = camera->distanceFraction;
    const float f3 = Step(*camera);
    EXPECT_NEAR(f3, Ease(before, 1.0f, TANK_CAMERA_LET_OUT_RATE), 1e-5f);
    EXPECT_NEAR(camera->sideOffset, Ease(0.0f, 0.5f, TANK_CAMERA_LET_OUT_RATE), 1e-5f);
}

TEST_F(TankCameraTest, SweepEdges)
{
    struct Case
    {
        const char* name;
        float distance; // the distance setting
        float wallZ;    // a wall across the way back at this z; 0 for none
        bool ownBody;   // the wall is the tank's own body
        float expected; // the fraction after one step from 1
    };
    const Case cases[] = {
        // A short way back (0.9 units here, at most 1.5) makes any hit a fraction of 0: the camera comes in
        // all the way at once.
        {"short way, hit", 0.03f, 1.8f, false, 0.0f},
        {"short way, clear", 0.03f, 0.0f, false, 1.0f},
        // The tank's own body never stops its camera.
        {"own body", 1.0f, 15.0f, true, 1.0f},
    };
    for (const Case& c : cases)
    {
        BoxTank tank;
        auto camera = Follow(&tank, c.distance);
        std::unique_ptr<StaticWall> wall;
        if (c.wallZ != 0.0f)
        {
            wall = std::make_unique<StaticWall>(world, Vector3(0.0f, 3.5f, c.wallZ), Vector3(20.0f, 20.0f, 0.2f));
            if (c.ownBody)
                tank.SetPhysicsBody(wall->body.get());
        }
        EXPECT_NEAR(Step(*camera), c.expected, 1e-5f) << c.name;
        tank.SetPhysicsBody(nullptr);
    }
}

TEST_F(TankCameraTest, TheVehicleViewCapsItsLookBackRayAsTheViewWidens)
{
    struct Case
    {
        const char* name;
        float wallZ; // the look-back ray runs from (0, 1.5, 2) past the far place (0, 5, 20)
        float fov;
        bool blocked;
    };
    const Case cases[] = {
        // The normal view (pi/3) lengthens the ray by 1.5 / cos = 3 units.
        {"normal view, wall within reach", 22.0f, 1.0471976f, true},
        {"normal view, wall out of reach", 40.0f, 1.0471976f, false},
        // A view at a right angle would stretch the ray to thousands of units; the cap keeps it at 30.
        {"right-angle view, wall within the cap", 40.0f, 1.5707f, true},
        {"right-angle view, wall past the cap", 80.0f, 1.5707f, false},
    };
    for (const Case& c : cases)
    {
        BoxBoat boat;
        TankCamera camera;
        camera.sweepWorld = &world;
        camera.SetTargetObject(&boat);
        ASSERT_EQ(camera.mode, CAMERA_MODE_VEHICLE);
        camera.distanceFactor = 1.0f;
        camera.distanceFraction = 0.0f;
        camera.fov = c.fov;
        StaticWall wall(world, Vector3(0.0f, 0.0f, c.wallZ), Vector3(50.0f, 200.0f, 0.5f));
        Vector3 out;
        camera.ComputeModePosition(out, CAMERA_MODE_VEHICLE);
        // Blocked: the goal is 0 and the fraction stays; clear: it eases toward 1 at rate 1.
        EXPECT_NEAR(camera.distanceFraction, c.blocked ? 0.0f : kStep, 1e-5f) << c.name;
        EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z)) << c.name;
    }
}

TEST_F(TankCameraTest, TheFollowedObjectsKindChoosesTheView)
{
    BoxTank tank;
    AirplaneObject plane;
    BoxBoat boat;
    GameObject plain(nullptr);
    const struct
    {
        GameObject* object;
        int view;
        int resume; // the mode kept during a cinematic
    } cases[] = {
        {&tank, CAMERA_MODE_TANK, CAMERA_MODE_TANK},
        {&plane, CAMERA_MODE_AIRPLANE, CAMERA_MODE_CHASE},
        {&boat, CAMERA_MODE_VEHICLE, CAMERA_MODE_CHASE},
        {&plain, CAMERA_MODE_CHASE, CAMERA_MODE_CHASE},
    };
    for (const auto& c : cases)
    {
        TankCamera camera;
        camera.SetTargetObject(nullptr);
        EXPECT_EQ(camera.mode, CAMERA_MODE_FREE); // nothing to follow: the free camera stays
        camera.specialView = true;
        camera.SetTargetObject(c.object);
        EXPECT_EQ(camera.mode, c.view);
        EXPECT_FALSE(camera.specialView); // a new object leaves the zoom

        TankCamera cinematic;
        cinematic.mode = CAMERA_MODE_PLAY_VIEW;
        cinematic.SetTargetObject(c.object);
        EXPECT_EQ(cinematic.mode, CAMERA_MODE_PLAY_VIEW);
        EXPECT_EQ(cinematic.modeToRestore, c.resume);
    }
}

TEST_F(TankCameraTest, TheCameraFollowsAMovingTankFromBehindAndTurnsWithIt)
{
    BoxTank tank;
    TankCamera camera;
    camera.SetTargetObject(&tank);
    camera.distanceFactor = 0.5f;
    // The tank drives 10 m/s down -z for 3 s, then turns to drive down -x.
    Vector3 at;
    Matrix pose;
    for (int i = 0; i < 72; ++i)
    {
        at.z -= 10.0f * kStep;
        pose.m[14] = at.z;
        tank.SetTransform(pose);
        tank.SetPosition(at);
        camera.UpdateMatrices();
    }
    EXPECT_NEAR(camera.position.x, at.x, 0.01f);
    EXPECT_GT(camera.position.z, at.z + 5.0f); // behind
    EXPECT_GT(camera.position.y, 3.0f);        // above
    EXPECT_LT(camera.forward.z, -0.9f);

    const Matrix turned = Quaternion::ToMatrix(Quaternion::FromAngleY(MathPi / 2.0f)); // forward is now -x
    for (int i = 0; i < 72; ++i)
    {
        at.x -= 10.0f * kStep;
        pose = turned;
        pose.m[12] = at.x;
        pose.m[14] = at.z;
        tank.SetTransform(pose);
        tank.SetPosition(at);
        camera.UpdateMatrices();
    }
    EXPECT_LT(camera.forward.x, -0.9f);
    EXPECT_GT(camera.position.x, at.x + 5.0f);
    EXPECT_NEAR(camera.position.z, at.z, 0.5f);
}

TEST_F(TankCameraTest, ZoomNarrowsTheViewOnlyInTheTankViewOfARunningMatch)
{
    BoxTank tank;
    tank.SetEnabled(true);
    TankHUD* hud = new TankHUD();
    mode->SetHud(hud);
    hud->root = new HudObjectGroup(nullptr, nullptr);
    hud->elementMask = TANK_HUD_ELEMENT_NORMAL;
    TankCamera camera;
    camera.SetTargetObject(&tank);
    const float normal = camera.fov;

    GameAction zoom(31, GameActionState::Begin);
    EXPECT_TRUE(camera.OnControl(zoom));
    EXPECT_TRUE(camera.specialView);
    EXPECT_LT(camera.fov, normal * 0.2f);
    EXPECT_TRUE(hud->zoomed);
    EXPECT_EQ(hud->elementMask, TANK_HUD_ELEMENT_SCOPE);
    camera.UpdateMatrices(); // the narrowed view holds through the step
    EXPECT_LT(camera.fov, normal * 0.2f);

    GameAction back(31, GameActionState::Begin);
    camera.OnControl(back);
    EXPECT_FALSE(camera.specialView);
    EXPECT_FLOAT_EQ(camera.fov, camera.initialFov);
    EXPECT_EQ(hud->elementMask, TANK_HUD_ELEMENT_NORMAL);

    // Outside the tank view, or once the match is over, the action is taken and nothing changes.
    camera.SetMode(CAMERA_MODE_VEHICLE);
    GameAction other(31, GameActionState::Begin);
    EXPECT_TRUE(camera.OnControl(other));
    EXPECT_TRUE(other.handled);
    EXPECT_FALSE(camera.specialView);
    camera.SetMode(CAMERA_MODE_TANK);
    mode->SetMatchState(MATCH_STATE_OVER);
    GameAction over(31, GameActionState::Begin);
    EXPECT_TRUE(camera.OnControl(over));
    EXPECT_FALSE(camera.specialView);
}

TEST_F(TankCameraTest, LookDistanceAndHullViewActions)
{
    ScopedDataFolders folders; // the distance actions save the settings into the user folder
    BoxTank tank;
    TankHUD* hud = new TankHUD();
    mode->SetHud(hud);
    TankCamera camera;
    camera.SetTargetObject(&tank);

    // Pointer look past pi wraps the target and moves the current yaw by the same turn.
    camera.yawTarget = camera.yawOffset = 3.1f;
    GameActionVector2 look(18, GameActionState::Update, -3.0f, 0.0f, 0);
    camera.OnControl(look);
    const float stepped = 3.1f + 3.0f * 0.033f;
    EXPECT_NEAR(camera.yawTarget, stepped - 2.0f * MathPi, 1e-5f);
    EXPECT_NEAR(camera.yawOffset, 3.1f - 2.0f * MathPi, 1e-5f);

    // Distance actions stay within 0..1 and restart the HUD's five-second timer every time.
    camera.distanceFactor = 1.0f;
    GameAction out(37, GameActionState::Update);
    EXPECT_TRUE(camera.OnControl(out));
    EXPECT_FLOAT_EQ(camera.distanceFactor, 1.0f);
    EXPECT_FLOAT_EQ(GetSettings().options.camDistance, 1.0f);
    EXPECT_TRUE(std::filesystem::exists(folders.user.Path() / SettingsFileName));
    EXPECT_FLOAT_EQ(hud->zoomButtonsTimer, 5.0f);
    hud->zoomButtonsTimer = 1.0f;
    GameAction in(38, GameActionState::Begin);
    camera.OnControl(in);
    EXPECT_FLOAT_EQ(camera.distanceFactor, 1.0f - kStep);
    EXPECT_FLOAT_EQ(hud->zoomButtonsTimer, 5.0f);

    hud->zoomButtonsTimer = 0.0f;
    GameAction hull(29, GameActionState::End);
    camera.OnControl(hull);
    EXPECT_FALSE(camera.hullView); // toggled on the press only
    EXPECT_FLOAT_EQ(hud->zoomButtonsTimer, 5.0f);
    GameAction press(29, GameActionState::Begin);
    camera.OnControl(press);
    EXPECT_TRUE(camera.hullView);
}

TEST_F(TankCameraTest, OverviewHeightAndDistanceSettingEdges)
{
    TankCamera camera;
    camera.SetOverviewHeight(100.0f);
    EXPECT_FLOAT_EQ(camera.GetOverviewHeight(), 220.0f);
    camera.SetOverviewHeight(5000.0f);
    EXPECT_FLOAT_EQ(camera.GetOverviewHeight(), 1000.0f);

    // The fraction follows a new setting only while it sat near the old one.
    camera.distanceFactor = 0.5f;
    camera.distanceFraction = 0.53f;
    camera.SetDistanceFactor(0.8f);
    EXPECT_FLOAT_EQ(camera.distanceFraction, 0.8f);
    camera.distanceFraction = 0.2f;
    camera.SetDistanceFactor(0.3f);
    EXPECT_FLOAT_EQ(camera.distanceFraction, 0.2f);
    EXPECT_FLOAT_EQ(camera.distanceFactor, 0.3f);
}

TEST_F(TankCameraTest, HullViewOfAStabilisedTankKeepsTheViewDirection)
{
    BoxTank tank;
    tank.stabilised = true;
    Matrix pose = Quaternion::ToMatrix(Quaternion::FromAngleY(0.5f));
    tank.SetTransform(pose);
    TankCamera camera;
    camera.SetTargetObject(&tank);
    camera.yawOffset = camera.yawTarget = 1.0f; // world angles: the view is turned 0.5 past the hull
    camera.UpdateMatrices();
    const Vector3 before = camera.forward;
    EXPECT_NEAR(std::atan2(-before.x, -before.z), 1.0f, 1e-3f);

    for (int toggle = 0; toggle < 2; ++toggle)
    {
        GameAction hull(29, GameActionState::Begin);
        camera.OnControl(hull);
        camera.UpdateMatrices();
        EXPECT_NEAR(camera.forward.x, before.x, 1e-3f) << toggle;
        EXPECT_NEAR(camera.forward.z, before.z, 1e-3f) << toggle;
    }
    EXPECT_FALSE(camera.hullView);
}

TEST_F(TankCameraTest, TheOverviewDescentStopsFiftyAboveTheObjectAndHandsBack)
{
    BoxTank tank;
    TankCamera camera;
    camera.SetTargetObject(&tank);
    camera.SetMode(CAMERA_MODE_OVERVIEW_DESCENT);
    camera.overviewPan = Vector2(40.0f, 40.0f);
    const struct
    {
        float height; // of the camera before the step; the step drops it by 25
        bool handsBack;
    } cases[] = {{200.0f, false}, {76.0f, false}, {74.0f, true}};
    for (const auto& c : cases)
    {
        camera.position.y = c.height;
        Vector3 out;
        camera.ComputeModePosition(out, CAMERA_MODE_OVERVIEW_DESCENT);
        EXPECT_FLOAT_EQ(out.y, c.height - 25.0f);
        EXPECT_EQ(camera.mode, c.handsBack ? CAMERA_MODE_TANK : CAMERA_MODE_OVERVIEW_DESCENT) << c.height;
        if (c.handsBack)
            EXPECT_FLOAT_EQ(camera.overviewPan.x, 0.0f);
        else // the pan shrinks as the view falls, converging on the object
            EXPECT_LT(camera.overviewPan.x, 40.0f);
    }
}

TEST(TankCameraSight, PitchTowardAPoint)
{
    const struct
    {
        Vector3 from, to;
        bool found;
        float pitch;
    } rows[] = {
        {{0, 0, 0}, {0, 0, -10}, true, 0.0f},
        {{0, 0, 0}, {0, 10, -10}, true, MathPi / 4.0f},
        {{0, 5, 0}, {10, 5 - 10, 0}, true, -MathPi / 4.0f},
        {{0, 0, 0}, {0, 3, 0}, true, MathPi / 2.0f},
        {{1, 1, 1}, {1, 1, 1}, false, 0.0f},
        {{0, 0, 0}, {0, INFINITY, 0}, false, 0.0f},
        {{0, 0, 0}, {NAN, 0, 0}, false, 0.0f},
    };
    for (const auto& r : rows)
    {
        float pitch = 0.0f;
        EXPECT_EQ(TankCamera::PitchToward(r.from, r.to, pitch), r.found);
        if (r.found)
        {
            EXPECT_NEAR(pitch, r.pitch, 1e-5f);
        }
    }
}

TEST_F(TankCameraTest, ZoomingInLooksAtTheAimersPointOnceItHasOne)
{
    BoxTank tank;
    tank.SetEnabled(true);
    TankCamera camera;
    camera.SetTargetObject(&tank);
    AutoAimer* aimer = AutoAimer::GetInstance();
    aimer->Reset();
    EXPECT_FALSE(TankCamera::HasAimerResult(*aimer));
    camera.pitchOffset = camera.pitchTarget = 0.1f;
    camera.SetZoom(true);
    EXPECT_FLOAT_EQ(camera.pitchTarget, 0.1f) << "no aim point yet: the pitch stays";
    camera.SetZoom(false);

    aimer->aimPoint = camera.position + Vector3(0.0f, -20.0f, -20.0f);
    aimer->aimDirection = Vector3(0.0f, -1.0f, 0.0f);
    ASSERT_TRUE(TankCamera::HasAimerResult(*aimer));
    camera.SetZoom(true);
    EXPECT_NEAR(camera.pitchTarget, -MathPi / 4.0f, 1e-5f);
    EXPECT_NEAR(camera.pitchOffset, -MathPi / 4.0f, 1e-5f);
    camera.SetZoom(false);
    aimer->Reset();
}

TEST_F(TankCameraTest, TheAirplaneViewRollsWithADirectlyFlownPlaneAndBanksOtherwise)
{
    const Quaternion attitude = Quaternion::FromEuler(0.5f, 0.2f, 0.7f);
    const struct
    {
        bool direct;
        float bank;
        Quaternion goal;
        float rate;
    } cases[] = {
        {true, 0.3f, attitude, 0.6f},
        {false, 0.3f, Quaternion::FromEuler(attitude.GetYaw(), attitude.GetPitch(), 0.3f), 0.4f},
    };
    for (const auto& c : cases)
    {
        AirplaneObject plane;
        plane.SetTransform(Quaternion::ToMatrix(attitude));
        plane.directMode = c.direct;
        plane.bankAngle = c.bank;
        TankCamera camera;
        camera.SetTargetObject(&plane);
        ASSERT_EQ(camera.mode, CAMERA_MODE_AIRPLANE);
        camera.fixedStart = false; // no pose transition
        camera.smoothFrom = Quaternion::Identity;
        camera.yawOffset = camera.pitchOffset = 0.0f;
        camera.UpdateOrientation();
        const Quaternion expected = Quaternion::Slerp(Quaternion::Identity, c.goal, 8.0f * c.rate * kStep);
        EXPECT_GT(std::fabs(Quaternion::Dot(camera.orientation, expected)), 0.99999f) << c.direct;
    }

    // The airplane keeps its bank from its orientation each step; the player's control type picks the scheme.
    AirplaneObject plane;
    plane.SetTransform(Quaternion::ToMatrix(Quaternion::FromAngleZ(0.7f)));
    plane.Update();
    EXPECT_NEAR(plane.GetBankAngle(), 0.7f, 1e-5f);
    const int savedType = GetSettings().options.controlType;
    for (int type : {0, 1, 2})
    {
        GetSettings().options.controlType = type;
        plane.OnActorKindChanged(ACTOR_KIND_LOCAL_PLAYER, -1);
        EXPECT_EQ(plane.directMode, type == 1) << type;
    }
    GetSettings().options.controlType = savedType;
}
