#pragma once
// MenuCamera: the hangar's camera. It orbits a look point: the garage view (15) looks at the shown tank on
// the first tank spot from 10 + the extra distance, the accessory view (16) at the map's assembly look point
// from 12, the assembly view (17) at that point from 10 + the extra distance. Dragging turns the view; the
// view never tilts above the horizon. Free flight (1) and the cinematic view (4) are the engine camera's.
#include "SDK/Graphics/GameCamera.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector3.h"

constexpr int CAMERA_MODE_GARAGE = 15;
constexpr int CAMERA_MODE_ACCESSORY = 16;
constexpr int CAMERA_MODE_ASSEMBLY = 17;

class MenuCamera : public GameCamera
{
public:
    static constexpr float kDefaultViewPitch = -0.17453292f; // radians (-10 degrees)
    static constexpr float kYawBase = 2.268928f;             // radians (130 degrees) added to the anchor's yaw
    static constexpr float kOrbitBase = 10.0f;               // world units
    static constexpr float kAccessoryOrbit = 12.0f;          // world units
    static constexpr float kMinExtraDistance = 3.0f;         // world units
    static constexpr float kMaxExtraDistance = 15.0f;        // world units
    static constexpr float kTurnRate = 8.0f;                 // slerp share per second

    MenuCamera();

    void UpdateOrientation() override;
    int SetMode(int newMode) override { return GameCamera::SetMode(newMode); }
    void ComputeModePosition(Vector3& out, int forMode) override;
    // A screen without size turns nothing.
    void RotateByPointer(int dx, int dy) override;
    bool OnControl(GameAction& action) override;

    void SetGarageLook(const Vector3& lookPoint, const Vector3& angles);
    void SetAccessoryLook(const Vector3& lookPoint, const Vector3& angles);
    // Kept in [3, 15].
    void AddDistance(float amount);
    void SetDistance(float distance);
    // The point the current view looks at: the accessory look point in the accessory view, else the garage
    // look point (the one SetGarageLook sets).
    Vector3 GetLookAtPoint() const { return mode == CAMERA_MODE_ACCESSORY ? accessoryLook : garageLook; }
    // Orientation and position of the current mode, as one frame's camera step makes them.
    void UpdateTarget() { UpdateMatrices(); }

    float viewYaw = 0.0f, viewPitch = 0.0f; // radians, applied each update
    float viewYawTarget = 0.0f, viewPitchTarget = kDefaultViewPitch;
    Vector3 garageLook, accessoryLook;
    Vector3 garageAngles, accessoryAngles; // Euler angles of the anchors; y is the yaw
    Vector3 tiltReference;
    float extraDistance = 5.0f; // world units
    Quaternion baseOrientation;
};
