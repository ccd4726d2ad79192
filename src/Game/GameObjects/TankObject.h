#pragma once
// A tank of the match, so far its control handler: throttle and steering from the drive keys or the pad's
// drive vector, the fire triggers of its two weapons, the module toggle and the ammunition selection.
#include "SDK/GameObjects/GameObject.h"

// Drive vector: |y| below this keeps the throttle at 0.
constexpr float TANK_DRIVE_VECTOR_THRESHOLD = 0.35f;
// Throttle while the fast-move action is held.
constexpr float TANK_FAST_THROTTLE = 30.0f;

class PhysicsTank;

class TankObject : public GameObject
{
public:
    // Takes every action (returns true).
    bool HandleControlEvent(GameAction& action) override;
    TankObject* AsTank() override { return this; }

    float throttle = 0.0f; // -1..1 (30 while fast-moving)
    float steering = 0.0f; // -1..1
    bool firing[2] = {false, false};
    bool moduleActive = false;
    int ammoSelection = 0;
    // The tank's vehicle body, not owned here yet; the physics records name hit parts through it.
    PhysicsTank* physics = nullptr;
};
