#pragma once
// Leads the player along a race course: a beam ("way_point_beam.psc") stands at the current point and one
// at the next; the course moves on when the player crosses the passing plane of the current point (the
// plane through it facing along the course), or, without a plane (a one-point course), when the player
// comes within 10 m of it on the ground plane. Past the last point the course is finished and shows
// nothing. The beams belong to the effect manager; the markings keep pointers that death notices clear.
#include "SDK/GameObjects/GameObject.h"

class MapPathDef;
class PSystem;

class RacePathMarkingsObject : public GameObject
{
public:
    // Ground-plane distance (world units) that counts as reaching a point without a passing plane.
    static constexpr float kReachDistance = 10.0f;

    // Takes the positions of the path's points (none without a path).
    explicit RacePathMarkingsObject(MapPathDef* def);
    // Unregisters from both beams and stops them.
    ~RacePathMarkingsObject() override;

    // The base, then the course from its first point.
    void Init() override;
    // Moves on when the player's object passed the current point; the base update does not run.
    void Update() override;
    void Render(int /*pass*/) override {}
    // No body.
    void CreatePhysics() override;
    void OnPSystemDeath(PSystem* system) override;

    // The next point, then Rebuild.
    void Advance();
    // Back to the first point, then Rebuild.
    void Restart();
    // The beams and passing plane of the current point.
    void Rebuild();
    // Moves on when P is past the current point; what Update does with the player's position.
    void CheckPosition(const Vector3& p);

    int GetPointCount() const { return m_points.Length(); }
    const Vector3& GetPoint(int i) const { return m_points[i]; }
    int GetCurrentIndex() const { return m_current; }
    bool IsFinished() const { return m_current >= m_points.Length(); }
    bool IsPlaneMode() const { return m_planeMode; }
    const Vector3& GetPlaneNormal() const { return m_planeNormal; }
    float GetPlaneD() const { return m_planeD; }
    PSystem* GetCurrentBeam() const { return m_currentBeam; }
    PSystem* GetNextBeam() const { return m_nextBeam; }

private:
    PSystem* MakeBeam(const Vector3& point);
    void StopBeams();

    MapPathDef* m_path = nullptr;
    Array<Vector3> m_points;
    int m_current = 0;
    PSystem* m_currentBeam = nullptr;
    PSystem* m_nextBeam = nullptr;
    bool m_planeMode = true;
    Vector3 m_planeNormal{0.0f, 1.0f, 0.0f};
    float m_planeD = 0.0f;
};
