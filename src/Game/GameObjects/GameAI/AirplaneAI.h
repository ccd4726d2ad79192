#pragma once
// AirplaneAI: the path brain of a computer-driven airplane, GameAI kind 1. Each step it looks for the point of
// its path nearest the airplane, aims at the point 100 units further along (a loop wraps, an open path ends
// at its last point) and flies there at three quarters of the airplane's top speed, through the airplane's
// own control values and SetTargetSpeed. Without a path, or for an object that is not an airplane, it does
// nothing. The path is the map's (not owned).
#include "SDK/GameObjects/GameAI.h"
#include "SDK/math/Vector3.h"

class AirplaneObject;
class MapPathDef;

class AirplaneAI : public GameAI
{
public:
    static constexpr int32_t kKind = 1;
    static constexpr float kLookAhead = 100.0f;  // world units along the path
    static constexpr float kSpeedShare = 0.75f;  // of the top speed
    static constexpr float kSteerGain = 2.0f;    // control per radian of heading or pitch error

    AirplaneAI() : GameAI(kKind) {}
    void SetPath(MapPathDef* path) { m_path = path; }
    MapPathDef* GetPath() const { return m_path; }
    void Update() override;
    // The arc distance of the path sample nearest the point; 0 without a built path.
    static float NearestPathDistance(const MapPathDef& path, const Vector3& point);
    // The control values (x pitch, z roll-axis input) that turn an airplane in attitude mode, at roll angle
    // `roll`, toward the heading and pitch errors (radians), each within -1..1.
    static Vector3 AttitudeControlToward(float yawError, float pitchError, float roll);
    const Vector3& GetAimPoint() const { return m_aimPoint; }

private:
    MapPathDef* m_path = nullptr;
    Vector3 m_aimPoint;
};
