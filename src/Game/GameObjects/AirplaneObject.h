#pragma once
// An airplane of the match, so far its control handler: throttle while held, the yaw keys, the two
// analog control axes, mouse steering and the fire triggers. BoatObject handles the same set.
#include "SDK/GameObjects/GameObject.h"
#include "SDK/math/Vector2.h"

class AirplaneObject : public GameObject
{
public:
    bool HandleControlEvent(GameAction& action) override;
    AirplaneObject* AsAirplane() override { return this; }

    float throttle = 0.0f;  // -1..1 while held
    float yawInput = 0.0f;  // -1..1
    float rollAxis = 0.0f;  // actions 24 and 25
    float pitchAxis = 0.0f; // actions 26 and 27
    Vector2 steer;          // mouse look (19) and the drive vector
    bool firing[2] = {false, false};
    bool fastMove = false;
};

class BoatObject : public AirplaneObject
{
public:
    AirplaneObject* AsAirplane() override { return nullptr; }
};
