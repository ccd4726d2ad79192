#pragma once
// The camera of a match: the engine's GameCamera with the game's own views. Mode 2 follows the player's tank
// from behind and above, sweeping a sphere from a point over the tank back to the wanted place so that the
// view never ends inside a wall (it pulls in fast and lets out slowly); mode 14 does the same for another
// living tank (spectating); mode 7 follows boats and ground vehicles, searching along the way back for a place
// above the height grid; mode 8 rides behind an airplane; modes 5 and 6 are the high overview and the drop back
// to the followed object; mode 13 looks straight down for the mortar. The camera also takes the player's look,
// zoom, hull-view and distance actions, narrows the field of view when zoomed, and tells the match HUD.
//
// Mapping onto the engine camera: current and target yaw and pitch are yawOffset/pitchOffset and
// yawTarget/pitchTarget, the zoom flag is specialView, the snap flag is modeFlag, the default field of view is
// initialFov and the distance setting (0..1) is distanceFactor.
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/math/Vector2.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

class AutoAimer;
class btSphereShape;
class PhysicsWorld;
class TankObject;

// Camera modes of the game's views (the engine keeps 0, 1, 3, 4, 8 and 9 for its own).
constexpr int CAMERA_MODE_TANK = 2;
constexpr int CAMERA_MODE_OVERVIEW = 5;
constexpr int CAMERA_MODE_OVERVIEW_DESCENT = 6;
constexpr int CAMERA_MODE_VEHICLE = 7;
constexpr int CAMERA_MODE_AIRPLANE = 8;
constexpr int CAMERA_MODE_MORTAR = 13;
constexpr int CAMERA_MODE_SPECTATE = 14;

constexpr float TANK_CAMERA_SPHERE_RADIUS = 1.5f;   // world units
constexpr float TANK_CAMERA_PULL_IN_RATE = 8.0f;    // per second, toward a hit
constexpr float TANK_CAMERA_LET_OUT_RATE = 4.0f;    // per second, back out when clear
constexpr float TANK_CAMERA_ZOOM_FOV = 0.15707963f; // radians (pi/20)
constexpr float TANK_CAMERA_OVERVIEW_MIN = 220.0f;  // world units
constexpr float TANK_CAMERA_OVERVIEW_MAX = 1000.0f; // world units
// Hull view and camera distance actions keep the HUD's camera buttons up this long.
constexpr float TANK_CAMERA_HUD_TIMER = 5.0f; // seconds
// Mode 7 lengthens its look-back ray by 1.5 / cos(field of view); below this cosine the length stops growing.
constexpr float TANK_CAMERA_MIN_RAY_COSINE = 0.05f;
// Sweep filter of the camera sphere.
constexpr int TANK_CAMERA_SWEEP_GROUP = kCollisionCamera;
constexpr int TANK_CAMERA_SWEEP_MASK = kCollisionCameraSweepMask;
// Mode 7's look-back ray sees these groups (terrain, buildings and tunnels).
constexpr uint16_t TANK_CAMERA_RAY_MASK = 1600;

// Closest hit of the camera sphere's sweep that skips one body (the followed object's own) by its user value.
class ConvexHullCCDCallback : public btCollisionWorld::ConvexResultCallback
{
public:
    ConvexHullCCDCallback(const void* ignored, const btTransform& start, const btTransform& end);
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result, bool normalInWorldSpace) override;

    btTransform startTransform;
    btTransform endTransform;
    const void* ignoredBody = nullptr;
    btVector3 hitNormal{0, 0, 0};
    btVector3 hitPoint{0, 0, 0};
    const btCollisionObject* hitObject = nullptr;
};

class TankCamera : public GameCamera
{
public:
    // The distance setting and the distance fraction start at the player's saved camera distance.
    TankCamera();
    ~TankCamera() override;

    // Orientation by mode.
    void UpdateOrientation() override;
    // The field of view first, then the engine's step.
    void UpdateMatrices() override;
    void ComputeModePosition(Vector3& out, int forMode) override;
    void ResetAngles() override;
    // Picks the mode from the object's kind (2 tank, 8 airplane, 7 boat or ground vehicle, else 0); during a
    // cinematic only the mode to resume. A zoomed camera leaves the zoom.
    void SetTargetObject(GameObject* object) override;
    TankCamera* AsTankCamera() override { return this; }
    // The distance fraction follows the new setting only while it sat within 0.05 of the old one.
    void SetDistanceFactor(float value) override;
    // A player's tank in its mortar view leaves it, then the engine's cinematic entry.
    void SwitchToPlayerView(bool keepTransition, bool restore) override;
    // The engine's cinematic exit, then the angles reset.
    void RestoreView(bool keepTransition) override;
    bool OnControl(GameAction& action) override;

    virtual void SetZoom(bool on);
    // The pitch of the line from one point to another (up positive); false when they are too close or not finite.
    static bool PitchToward(const Vector3& from, const Vector3& to, float& pitch);
    // Whether the aimer holds a found aim point rather than its reset values.
    static bool HasAimerResult(const AutoAimer& aimer);
    // Eases the narrowing and sets the field of view (each step).
    void UpdateFieldOfView();
    float ComputeAimAssistNarrowing();
    // Re-expresses the view as world angles (true) or angles against the tank's orientation (false).
    void ConvertViewAngles(bool toWorld);
    void OnStabilisedChanged();
    void SetOverviewHeight(float height);
    float GetOverviewHeight() const { return overviewHeight; }
    // The world the camera sphere is swept through: the current mode's unless one was given.
    PhysicsWorld* GetSweepWorld() const;

    Vector2 overviewPan;                // x, z
    float overviewHeight = 800.0f;      // world units
    float distanceFraction = 0.0f;      // 0..1 along near to far (1 unobstructed)
    float sideOffset = 0.0f;
    int returnMode = CAMERA_MODE_TANK;
    // Mode 5 adds it to the pan while an object is followed; nothing sets it, so the overview stays centred on
    // the map unless a caller places it.
    Vector2 overviewAnchor;
    Vector3 lastFollowPosition;
    float sideOffsetTarget = 0.0f;
    float aimAssistNarrowing = 0.0f;
    Quaternion storedViewOrientation;
    bool hullView = false;
    btSphereShape* collisionSphere = nullptr; // owned
    PhysicsWorld* sweepWorld = nullptr;        // not owned; null: the current mode's

    // Mode 8's eased height over the airplane; one for the whole program.
    static float airplaneHeightOffset;

private:
    // Tank follow for mode 2 and mode 14 (radius factor 1 or 1.25).
    Vector3 FollowTank(TankObject* tank, float radiusFactor);
    // The lock-free tank view: snap, slerp toward the hull heading, hull view, angles.
    void OrientBehind(GameObject* object, bool stable);
    void ApplyAngles();
    Vector3 VehicleFollowPosition(GameObject* object);
    Vector3 SpectatePosition();
    // Restarts the HUD's five-second camera-button timer.
    static void RestartHudTimer();
};

// The heading of a quaternion alone (no pitch or roll) as a quaternion about Y.
Quaternion TankCameraHeadingOnly(const Quaternion& q);
