#pragma once
// AirplaneAI: the path brain of a computer-driven airplane, GameAI kind 1. It chases a target point running
// along its map path (PathFollowerAI), moved by the airplane's formation offset, and turns the direction to
// it, in the airplane's own frame, into pitch, yaw and bank inputs: it banks toward the side of the point,
// pitches toward its height (harder the more the point lies ahead or behind), yaws only toward a point in
// front, and levels its wings when nearly on course. Its target speed drops in bends, never below the
// airplane's stall speed. Nothing happens while disabled, for a frozen airplane or without a path.
#include "Game/GameObjects/GameAI/PathFollowerAI.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector3.h"

class AirplaneObject;
class MapPathDef;

class AirplaneAI : public PathFollowerAI
{
public:
    static constexpr int32_t kKind = 1;
    static constexpr float kSteerGain = 2.0f; // control per radian of heading or pitch error
    static constexpr float kLevelWings = 0.945f; // alignment above which the wings are levelled

    AirplaneAI() : PathFollowerAI(kKind) {}
    AirplaneAI* AsAirplaneAI() override { return this; }
    // Binds the airplane: cruise speed its current top speed, the formation offset from its definition's
    // "maxOffset", scaled at random per axis (z, y, x) when "randomOffset" is set.
    void SetObject(GameObject* object) override;
    void Update() override;
    void DebugDrawTarget() override;

    AirplaneObject* GetAirplane() const { return m_airplane; }
    const Vector3& GetOffset() const { return m_offset; }
    void SetOffset(const Vector3& offset) { m_offset = offset; }

    // The control vector (pitch, yaw, roll inputs) toward the unit direction `toTarget` for an airplane of
    // orientation `orientation`, forward `forward` and bank angle `bank` (radians).
    static Vector3 ControlToward(const Vector3& toTarget, const Quaternion& orientation, const Vector3& forward,
                                 float bank);
    // A uniform value in [-1, 1) from the top 24 bits of one draw of the global generator.
    static float DrawOffsetShare();
    // The arc distance of the path sample nearest the point; 0 without a built path.
    static float NearestPathDistance(const MapPathDef& path, const Vector3& point);
    // The control values (x pitch, z roll-axis input) that turn an airplane in attitude mode, at roll angle
    // `roll`, toward the heading and pitch errors (radians), each within -1..1.
    static Vector3 AttitudeControlToward(float yawError, float pitchError, float roll);

private:
    Vector3 m_offset;                     // formation offset added to the target point
    AirplaneObject* m_airplane = nullptr; // the bound airplane (not owned)
};
