#pragma once
// An airplane of the match, so far its control handler: throttle while held, the yaw keys, the two
// analog control axes, mouse steering and the fire triggers. BoatObject handles the same set. Placed on a
// map, each is made from its definition and keeps it; its own record of boat numbers starts at the
// defaults.
#include "Game/Configs/BoatCfg.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/math/Vector2.h"

class AirplaneDef;
class BoatDef;

class AirplaneObject : public GameObject
{
public:
    AirplaneObject() = default;
    explicit AirplaneObject(AirplaneDef* def);
    AirplaneDef* GetPlaneDef() const { return m_planeDef; }
    bool HandleControlEvent(GameAction& action) override;
    AirplaneObject* AsAirplane() override { return this; }

    float throttle = 0.0f;  // -1..1 while held
    float yawInput = 0.0f;  // -1..1
    float rollAxis = 0.0f;  // actions 24 and 25
    float pitchAxis = 0.0f; // actions 26 and 27
    Vector2 steer;          // mouse look (19) and the drive vector
    bool firing[2] = {false, false};
    bool fastMove = false;

protected:
    explicit AirplaneObject(ObjectDef* def) : GameObject(def) {}

private:
    AirplaneDef* m_planeDef = nullptr;
};

class BoatObject : public AirplaneObject
{
public:
    BoatObject() = default;
    explicit BoatObject(BoatDef* def);
    AirplaneObject* AsAirplane() override { return nullptr; }
    BoatDef* GetBoatDef() const { return m_boatDef; }

    BoatCfg boatConfig; // the boat's own numbers, at their defaults when the boat is made

private:
    BoatDef* m_boatDef = nullptr;
};
