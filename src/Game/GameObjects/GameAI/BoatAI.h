#pragma once
// BoatAI: the path brain of a computer-driven boat, GameAI kind 7. Each step it looks for the point of its
// path nearest the boat (on the polyline between samples: a loop's closing chord may be long), steers with the rudder toward the point 100 units further along (a loop wraps, an
// open path ends at its last point) and sails there at three quarters of the boat's top speed, through the
// boat's steering value and SetTargetSpeed. Without a path, or for an object that is not a boat, it does
// nothing. The path is the map's (not owned).
#include "SDK/GameObjects/GameAI.h"
#include "SDK/math/Vector3.h"

class BoatObject;
class MapPathDef;

class BoatAI : public GameAI
{
public:
    static constexpr int32_t kKind = 7;
    static constexpr float kLookAhead = 100.0f; // world units along the path
    static constexpr float kSpeedShare = 0.75f; // of the top speed
    static constexpr float kSteerGain = 20.0f;  // rudder per unit of sideways direction

    BoatAI() : GameAI(kKind) {}
    void SetPath(MapPathDef* path) { m_path = path; }
    MapPathDef* GetPath() const { return m_path; }
    // Binds the boat; its cruise speed is its top speed now, the target speed three quarters of that.
    void SetObject(GameObject* object) override;
    // False stops the boat: control zero, throttle 0, speed 0.
    void SetEnabled(bool on) override;
    void Update() override;
    // The arc distance of the point of the path's polyline nearest the point on the water (heights left
    // out), the closing chord of a loop included; 0 without a built path.
    static float NearestPathDistance(const MapPathDef& path, const Vector3& point);
    // The rudder toward a unit direction d seen from a boat facing `forward`: 0 when dead ahead, else
    // 20 x (d's component to the boat's right) within -1..1.
    static float SteerToward(const Vector3& forward, const Vector3& d);
    const Vector3& GetAimPoint() const { return m_aimPoint; }
    float GetCruiseSpeed() const { return m_cruiseSpeed; }
    float GetTargetSpeed() const { return m_targetSpeed; }

private:
    BoatObject* Boat();

    MapPathDef* m_path = nullptr;
    Vector3 m_aimPoint;
    float m_cruiseSpeed = 0.0f;
    float m_targetSpeed = 0.0f;
};
