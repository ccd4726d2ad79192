#pragma once
// The camera behind the player's tank: pad and mouse look turn it, its distance follows actions 37 and 38,
// and it switches its hull view (29) and its zoom (31) on the press.
#include "SDK/Graphics/GameCamera.h"

// Look units to radians.
constexpr float TANK_CAMERA_LOOK_RATE = 0.2f;
constexpr float TANK_CAMERA_ZOOM_LOOK_RATE = 0.12f;

class TankCamera : public GameCamera
{
public:
    TankCamera() { mode = CAMERA_MODE_DRIVING; }
    // Sets the handled flag for the actions it takes.
    bool OnControl(GameAction& action) override;

    float yaw = 0.0f;   // radians
    float pitch = 0.0f; // radians
    float distance = 0.5f; // 0..1, written to the player's "m_camDistance" option
    bool hullView = false;
    bool zoomed = false;
};
