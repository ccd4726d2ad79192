#pragma once
// BoatAI: the path brain of a computer-driven boat, GameAI kind 7. It chases a target point running along its
// map path (PathFollowerAI) and steers toward it with the rudder alone: 20 x the point's sideways share in the
// boat's own frame, within -1..1. Its target speed drops in bends (no floor: a boat may crawl). Nothing
// happens while disabled, for a frozen boat or without a path; disabling stops the boat.
#include "Game/GameObjects/GameAI/PathFollowerAI.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector3.h"

class BoatObject;
class MapPathDef;

class BoatAI : public PathFollowerAI
{
public:
    static constexpr int32_t kKind = 7;
    static constexpr float kSteerGain = 20.0f; // rudder per unit of sideways direction

    BoatAI() : PathFollowerAI(kKind) {}
    BoatAI* AsBoatAI() { return this; }
    // Binds the boat; its cruise speed is its top speed now, the target speed three quarters of that.
    void SetObject(GameObject* object) override;
    // False stops the boat: control zero, throttle 0, speed 0.
    void SetEnabled(bool on) override;
    void Update() override;
    void DebugDrawTarget() override;

    BoatObject* GetBoat() const { return m_boat; }

    // The rudder toward the unit direction `toTarget` for a boat of orientation `orientation` moving along
    // `forward`: 0 when straight ahead, else 20 x the direction's component to the boat's right within -1..1.
    static float SteerToward(const Vector3& toTarget, const Quaternion& orientation, const Vector3& forward);
    // The arc distance of the point of the path's polyline nearest the point on the water (heights left
    // out), the closing chord of a loop included; 0 without a built path. How far round its loop a boat is.
    static float NearestPathDistance(const MapPathDef& path, const Vector3& point);

private:
    BoatObject* m_boat = nullptr; // the bound boat (not owned)
};
