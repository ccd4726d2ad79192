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
    // Refreshes the bank angle from the orientation, then the base step.
    void Update() override;
    // Taken by the local player, the airplane flies in direct mode when the player's control type is 1.
    void OnActorKindChanged(int32_t newKind, int32_t oldKind) override;
    // The roll of an orientation about its own forward axis (radians).
    static float BankOf(const Quaternion& q);
    float GetBankAngle() const { return bankAngle; }

    float throttle = 0.0f;  // -1..1 while held
    float yawInput = 0.0f;  // -1..1
    float rollAxis = 0.0f;  // actions 24 and 25
    float pitchAxis = 0.0f; // actions 26 and 27
    Vector2 steer;          // mouse look (19) and the drive vector
    bool firing[2] = {false, false};
    bool fastMove = false;
    // Direct mode turns the airplane about its own axes (and the follow camera rolls with it); attitude
    // mode keeps yaw, pitch and roll angles.
    bool directMode = false;
    // Steered by tilting the device: the HUD has the input layer take a new level a while after the player
    // takes the airplane. Nothing on this platform tilts, so nothing sets it yet.
    bool tiltSteering = false;
    float bankAngle = 0.0f; // radians, refreshed every step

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
