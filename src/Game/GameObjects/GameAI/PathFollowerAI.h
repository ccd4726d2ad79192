#pragma once
// PathFollowerAI: what the path brains of computer airplanes and boats share. A target point runs along the
// map path (a loop) ahead of the vehicle: faster while the vehicle is close to it and flies along the path,
// so a vehicle far off first heads for the path near its nearest sample. The target speed drops to half the
// cruise speed where the path bends sharply just ahead. The vehicles' own brains turn the direction to the
// target point into their control inputs and hand the target speed to the vehicle.
//
// The path is the map's (not owned). A path whose spline has fewer than two points steers nothing.
#include "SDK/GameObjects/GameAI.h"
#include "SDK/math/Color.h"
#include "SDK/math/Vector3.h"

class MapPathDef;

class PathFollowerAI : public GameAI
{
public:
    static constexpr float kSpeedShare = 0.75f;      // of the cruise speed, before the first step
    static constexpr float kNearDistance = 100.0f;   // within it the target runs ahead faster when aligned
    static constexpr float kAlignedBoost = 25.0f;    // times cruise speed x dt at full alignment
    static constexpr float kStraightAhead = 0.9999999f; // alignment at which no input is needed

    explicit PathFollowerAI(int32_t kind) : GameAI(kind) {}

    void SetPath(MapPathDef* path) { m_path = path; }
    MapPathDef* GetPath() const { return m_path; }
    // The next step locates the vehicle on its path again, at the sample nearest to it.
    void ResetAI() override { m_pathDistance = -1.0f; }

    // One step of the target point: false (nothing changed) without a path of at least two points.
    // `offset` moves the chased point off the path; the target speed is never below `speedFloor`.
    bool FollowPath(const Vector3& position, const Vector3& forward, float dt, const Vector3& offset,
                    float speedFloor);
    // The unit direction from `position` to the target point; false when the vehicle is exactly on it.
    bool DirectionToTarget(const Vector3& position, Vector3& out) const;
    // Red at target speed 0, green at cruise speed (red without a cruise speed).
    static Color TargetLineColor(float targetSpeed, float cruiseSpeed);
    // One line from `from` to the target point in TargetLineColor, through the device's plain program.
    void DrawTargetLine(const Vector3& from) const;
    // The target line while the AI layer is shown.
    void DebugDraw() override;
    // The line from the bound vehicle to its target point (nothing unbound or without a path).
    virtual void DebugDrawTarget() {}

    float GetAlignment() const { return m_alignment; }
    float GetTargetDistance() const { return m_targetDistance; }
    const Vector3& GetTargetPoint() const { return m_targetPoint; }
    float GetTargetSpeed() const { return m_targetSpeed; }
    float GetCruiseSpeed() const { return m_cruiseSpeed; }
    float GetPathDistance() const { return m_pathDistance; }
    void SetPathDistance(float d) { m_pathDistance = d; }

protected:
    // Cruise speed and the first target speed of a newly bound vehicle.
    void SetCruiseSpeed(float cruise)
    {
        m_cruiseSpeed = cruise;
        m_targetSpeed = kSpeedShare * cruise;
    }

    float m_alignment = 0.0f;      // forward . direction to the target, or how straight the path runs ahead
    float m_targetDistance = 0.0f; // vehicle to the target point on the path
    Vector3 m_targetPoint;         // the point chased (formation offset included)
    float m_targetSpeed = 0.0f;
    float m_cruiseSpeed = 0.0f;

private:
    MapPathDef* m_path = nullptr;
    float m_pathDistance = 0.0f; // arc length of the target point; below 0: locate the vehicle first
};
