/*
 * Keeps a copy of the path's points and the index of the current one. Init, Advance and Restart
 * set the index and call Rebuild, which replaces the beams and works out the plane that
 * CheckPosition tests the player's position against on later updates. A change of the index
 * therefore has to be followed by Rebuild. A beam that ends elsewhere is forgotten through
 * OnPSystemDeath.
 */
#include "SDK/GameObjects/RacePathMarkingsObject.h"

#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/MarkerEffects.h"

RacePathMarkingsObject::RacePathMarkingsObject(MapPathDef* def) : GameObject(def), m_path(def)
{
    const int count = def ? def->GetPointCount() : 0;
    for (int i = 0; i < count; ++i)
        m_points.Add(def->GetPointPosition(i));
}

RacePathMarkingsObject::~RacePathMarkingsObject() { StopBeams(); }

void RacePathMarkingsObject::Init()
{
    GameObject::Init();
    m_current = 0;
    Rebuild();
}

void RacePathMarkingsObject::CreatePhysics() { GameObject::CreatePhysics(); }

void RacePathMarkingsObject::OnPSystemDeath(PSystem* system)
{
    if (system == m_currentBeam)
        m_currentBeam = nullptr;
    if (system == m_nextBeam)
        m_nextBeam = nullptr;
}

void RacePathMarkingsObject::StopBeams()
{
    ReleaseMarkerEffect(m_currentBeam, this);
    ReleaseMarkerEffect(m_nextBeam, this);
    m_currentBeam = m_nextBeam = nullptr;
}

PSystem* RacePathMarkingsObject::MakeBeam(const Vector3& point)
{
    return SpawnMarkerEffect("way_point_beam.psc", point, m_path && m_path->ground, true, this);
}

void RacePathMarkingsObject::Advance()
{
    ++m_current;
    Rebuild();
}

void RacePathMarkingsObject::Restart()
{
    m_current = 0;
    Rebuild();
}

void RacePathMarkingsObject::Rebuild()
{
    StopBeams();
    const int count = m_points.Length();
    if (m_current >= count)
        return; // finished
    m_currentBeam = MakeBeam(m_points[m_current]);
    if (m_current + 1 < count)
        m_nextBeam = MakeBeam(m_points[m_current + 1]);

    Vector3 along;
    // The last point has no successor, so its plane faces along the leg that leads to it.
    if (m_current < count - 1)
        along = m_points[m_current + 1] - m_points[m_current];
    else if (count >= 2)
        along = m_points[m_current] - m_points[m_current - 1];
    // Coinciding points give no direction to face: the previous plane normal stays rather than a normal of
    // no length (whose plane test would be NaN).
    if (along.LengthSquared() > 0.0f)
        m_planeNormal = along.Normalized();
    if (count < 2)
    {
        m_planeMode = false;
        return;
    }
    // The plane test gives zero on the plane and a positive value beyond it. For a point at (0, 0,
    // 20) and normal (0, 0, 1), D is -20: a player at z 21 gives 1 and moves on, one at z 20 gives
    // 0 and does not.
    m_planeD = -Vector3::Dot(m_planeNormal, m_points[m_current]);
    m_planeMode = true;
}

void RacePathMarkingsObject::CheckPosition(const Vector3& p)
{
    if (IsFinished())
        return;
    if (m_planeMode)
    {
        if (Vector3::Dot(m_planeNormal, p) + m_planeD > 0.0f)
            Advance();
        return;
    }
    // The finished check above keeps this index in range.
    const Vector3& point = m_points[m_current];
    const float dx = point.x - p.x;
    const float dz = point.z - p.z;
    if (dx * dx + dz * dz < kReachDistance * kReachDistance)
        Advance();
}

void RacePathMarkingsObject::Update()
{
    GameMode* mode = GetCurrentGameMode();
    GameObject* player = mode ? mode->GetPlayerObject() : nullptr;
    if (player)
        CheckPosition(player->GetPosition());
}
