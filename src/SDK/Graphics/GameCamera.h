#pragma once
// The engine's camera for matches, the hangar and cinematics. Numbered modes: 0 chase behind the target
// object, 1 free fly, 3 top-down, 4 the scripted play view (a position channel and a look channel, each a
// point, an object or a spline), 8 a transition from a fixed start, 9 a timed orbit around an object; 2
// and 5 to 7 belong to the subclasses (the tank camera). Orientation changes are smoothed by slerp,
// position changes by a timed blend from the old mode's position, the field of view by easing. It hears
// the player's actions before the game mode does (free-fly motion, pointer look).
#include "SDK/Graphics/Camera.h"
#include "SDK/Input/ControlsListener.h"

class GameObject;
class NCSpline3;
class TankCamera;

// Camera modes read by the controls: 2 the normal driving view, 4 the play view used by cinematics
// (the player's actor passes nothing to its object meanwhile).
constexpr int CAMERA_MODE_CHASE = 0;
constexpr int CAMERA_MODE_FREE = 1;
constexpr int CAMERA_MODE_DRIVING = 2;
constexpr int CAMERA_MODE_TOP_DOWN = 3;
constexpr int CAMERA_MODE_PLAY_VIEW = 4;
constexpr int CAMERA_MODE_FIXED_START = 8;
constexpr int CAMERA_MODE_FOLLOW = 9;
constexpr int CAMERA_MODE_RESET_FOV = 13;

constexpr float CAMERA_FLOOR_HEIGHT = 2.25f;     // world units
constexpr float CAMERA_START_HEIGHT = 6.0f;    // world units above the start's ground
constexpr float CAMERA_PITCH_LIMIT = 0.5235988f; // radians (pi/6)
constexpr float CAMERA_TRANSITION_RATE = 0.75f;  // transition time units per second

enum CameraMoveKind
{
    CAMERA_MOVE_POINT = 0,
    CAMERA_MOVE_ATTACHED = 1,
    CAMERA_MOVE_SPLINE = 2,
    CAMERA_MOVE_ORBIT = 3,
};

enum CameraLookKind
{
    CAMERA_LOOK_POINT = 0,
    CAMERA_LOOK_FIXED = 1,
    CAMERA_LOOK_OBJECT = 2,
    CAMERA_LOOK_RELATIVE = 3,
    CAMERA_LOOK_SPLINE = 4,
};

class GameCamera : public Camera, public ControlsListener
{
public:
    GameCamera();
    ~GameCamera() override = default;

    void UpdateOrientation() override;
    void UpdatePosition() override;
    int SetMode(int newMode) override;
    void UpdateMatrices() override;
    void Init() override;
    // Sets the shake timer (seconds) unless the mode is the play view.
    void Shake(float timer) override;

    // The position a mode wants; a missing object leaves the current position.
    virtual void ComputeModePosition(Vector3& out, int forMode);
    virtual void SetAngles(float yaw, float pitch);
    virtual void ResetAngles();
    virtual void ResetMotion();
    // The free-fly start at the ground point `ground`: the eye CAMERA_START_HEIGHT above it, level, turned to the
    // horizontal part of `direction` (straight ahead, (0, 0, -1), when it has none).
    void PlaceAtStart(const Vector3& ground, const Vector3& direction);
    virtual void SetTargetObject(GameObject* object) { target = object; }
    // Free-fly look by a pointer movement in pixels; nothing while the screen has no size.
    virtual void RotateByPointer(int dx, int dy);
    virtual TankCamera* AsTankCamera() { return nullptr; }
    // Forgets an object that leaves the match.
    virtual void OnObjectRemoved(GameObject* object);
    virtual void SetDistanceFactor(float value) { distanceFactor = value; }
    virtual float GetDistanceFactor() const { return distanceFactor; }

    // Play-view channels.
    void OrbitObject(GameObject* object, float distance);
    void FlyAlongSpline(NCSpline3* spline, const Vector3& offset);
    void AttachToObject(GameObject* object, const Vector3& offset);
    void PlaceAtPoint(const Vector3& point);
    void LookAlongSpline(NCSpline3* spline, const Vector3& offset);
    void AimAtObject(GameObject* object, const Vector3& offset, bool keepBlend);
    void SetOrientation(const Quaternion& q);
    void AimAtPoint(const Vector3& point);
    void SetOrientationToObject(const Quaternion& q);
    void SetViewDuration(float seconds) { viewDuration = seconds; viewElapsed = 0.0f; }
    void SetMoveSpeed(float v) { moveSpeed = moveSpeedTarget = v; }
    void SetMoveSpeedTarget(float v) { moveSpeedTarget = v; }
    void SetMoveSpeedRate(float v) { moveSpeedRate = v; }
    void SetLookSpeed(float v) { lookSpeed = lookSpeedTarget = v; }
    void SetLookSpeedTarget(float v) { lookSpeedTarget = v; }
    void SetLookSpeedRate(float v) { lookSpeedRate = v; }
    void SetFovTarget(float v) { fovTarget = v; }
    void SetFovRate(float v) { fovRate = v; }
    void SetMoveDecelTime(float v) { moveDecelTime = v; }
    void SetLookDecelTime(float v) { lookDecelTime = v; }
    bool IsPlayMode() const { return mode == CAMERA_MODE_PLAY_VIEW; }
    void StoreFov() { savedFov = fov; }
    virtual void SwitchToPlayerView(bool keepTransition, bool restore);
    virtual void RestoreView(bool keepTransition);
    // A scripted cinematic: the field of view is kept when the play view is entered from another mode, then
    // the play view starts (interpolate: blend in from the current view; interpolateAtEnd: blend back when the
    // view duration runs out).
    void StartCinematic(bool interpolate, bool interpolateAtEnd);
    // Back to the view used before the cinematic; nothing when no cinematic is on screen (a skipped one has
    // already handed the view back).
    void EndCinematic(bool interpolate);
    virtual void SetFlag(bool flag) { specialView = flag; }
    // The camera has no roll.
    virtual void AddRoll(float /*angle*/, float /*duration*/) {}

    bool OnControl(GameAction& action) override;

    void ClearMoves();
    // Blends the position from the given place over the next transition.
    void StartTransitionFrom(const Vector3& from, const Quaternion* fromOrientation);
    // Orbits the object for the given seconds (mode 9).
    void FollowObject(GameObject* object, float seconds);
    void ResetFollowParams();

    // Orientation smoothing.
    Quaternion smoothFrom;
    // Position transition.
    float transitionTime = 1.0f;
    float transitionDuration = 1.0f;
    bool fixedStart = false;
    Vector3 startPosition;
    Quaternion startOrientation;
    // Orbit offsets of the chase and top-down views (radians).
    float yawOffset = 0.0f, pitchOffset = 0.0f, yawTarget = 0.0f, pitchTarget = 0.0f;
    float pitchLimit = CAMERA_PITCH_LIMIT;
    // Free fly.
    float freeYaw = 0.0f, freePitch = 0.0f;
    bool moveForward = false, moveBack = false, moveLeft = false, moveRight = false, moveUp = false,
         moveDown = false, moveFast = false, moveSlow = false;
    float freeSpeed = 50.0f; // units per second
    float padX = 0.0f, padY = 0.0f;
    float distanceFactor = 0.0f;
    bool floor = true;
    int previousMode = 1;
    float followRate = 0.6f;      // rad/s
    float followDistance = 30.0f; // units
    GameObject* auxiliary = nullptr;
    GameObject* target = nullptr;
    float initialFov = 1.0471976f; // pi/3
    // Play-view position channel.
    int moveKind = CAMERA_MOVE_POINT;
    Vector3 movePoint;
    NCSpline3* moveSpline = nullptr; // not owned
    float moveTravelled = 0.0f;
    GameObject* followed = nullptr;
    Vector3 moveOffset;
    float orbitDistance = 0.0f;
    float moveSpeed = 0.0f, moveSpeedTarget = 10.0f, moveSpeedRate = 1.0f, moveDecelTime = 0.0f;
    // Play-view look channel.
    int lookKind = CAMERA_LOOK_POINT;
    Vector3 lookPoint;
    GameObject* lookObject = nullptr;
    Vector3 lookOffset;
    NCSpline3* lookSpline = nullptr; // not owned
    float lookTravelled = 0.0f;
    Quaternion fixedOrientation;
    float lookSpeed = 0.0f, lookSpeedTarget = 1.0f, lookSpeedRate = 1.0f, lookDecelTime = 0.0f;
    // View timing.
    float viewDuration = 0.0f; // 0: unlimited
    float viewElapsed = 0.0f;
    bool restoreFlag = false;
    int modeToRestore = 2;
    // HUD save.
    bool hudSaved = false;
    uint8_t savedHudMode = 0;
    uint32_t savedHudMask = 0;
    float lookBlend = 1.0f;
    int snapCount = 0;
    float savedFov = 1.0471976f;
    float fovTarget = 1.0471976f;
    float fovRate = 8.0f;
    // Mode 9.
    GameObject* orbited = nullptr;
    float followTimeLeft = 10.0f;
    float approachLeft = 1.5f;
    float approachDuration = 1.5f;
    float orbitAngle = 0.0f;
    bool approaching = false;
    bool modeFlag = false;
    // What sort of camera this is: readers of the match's current camera take only kind 0 as the match's view
    // and a camera of any other kind as none (the auto-aim aims nothing through it). Every camera the game
    // makes is of kind 0.
    uint16_t kind = 0;

protected:
    // In the play view: the look eases in again from the current orientation.
    void RestartLookBlend();
    // Orientation <- slerp(smoothFrom, q, rate * dt); smoothFrom <- orientation.
    void SmoothToward(const Quaternion& q, float rate);
    // Advances a spline channel's speed toward its target and plans its slow-down.
    static void EaseSpeed(float& speed, float target, float rate);
    static void PlanDeceleration(float& decelTime, float& speed, float& speedTarget, float& speedRate, float length,
                                 float travelled);
};
