/*
 * Follows one racer along a course by testing its position against one gate at a time. Reset
 * selects the gate and calls UpdateGate, which builds the plane that each Update measures against;
 * when the racer is through, Update raises the index and has UpdateGate build the next plane.
 * Reset has to run before the first Update, because the initial plane faces straight up and
 * belongs to no gate. The owner must be set from outside, and without one Update does nothing.
 */
#include "Game/Missions/RacePathMarkings.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"

#include <cmath>

namespace
{
// Height is ignored, so a climb between points does not tilt the gate: from (0, 5, 0) to (3, 9, 4)
// gives (0.6, 0, 0.8). Points with the same x and z have no direction and would divide by zero,
// hence the default vector.
Vector3 RaceHorizontalDirection(const Vector3& from, const Vector3& to)
{
    const float x = to.x - from.x, z = to.z - from.z;
    const float length = std::sqrt(x * x + z * z);
    return length > 0.0f ? Vector3(x / length, 0.0f, z / length) : Vector3();
}
} // namespace

RacePathMarkings::RacePathMarkings(const Array<Vector3>& course, bool beacons) : showBeacons(beacons), points(course) {}

RacePathMarkings::~RacePathMarkings()
{
    // The effects can outlive this object, so their observer lists must not keep a pointer to it.
    ReleaseBeacon(gateBeacon);
    ReleaseBeacon(nextBeacon);
}

void RacePathMarkings::ReleaseBeacon(PSystem*& beacon)
{
    if (!beacon)
        return;
    // Unregistering comes before Stop, so a death that follows from stopping no longer calls back
    // here.
    beacon->deathObservers.Remove(this);
    beacon->Stop();
    beacon = nullptr;
}

void RacePathMarkings::OnPSystemDeath(PSystem* system)
{
    if (!system)
        return;
    for (PSystem** beacon : {&gateBeacon, &nextBeacon})
        if (*beacon == system)
        {
            // The dying system walks its observer list: the entry is blanked, not taken out under it.
            const int at = system->deathObservers.IndexOf(this);
            if (at >= 0)
                system->deathObservers[at] = nullptr;
            *beacon = nullptr;
        }
}

void RacePathMarkings::Reset()
{
    gateIndex = 1;
    finished = false;
    UpdateGate();
}

void RacePathMarkings::UpdateGate()
{
    const int n = points.Length();
    if (showBeacons)
    {
        // The old pair must go before the pointers are overwritten, or their observer entries
        // could no longer be found and removed.
        ReleaseBeacon(gateBeacon);
        ReleaseBeacon(nextBeacon);
    }
    // With an empty course n - 1 is -1, so no index gets through and points is not read.
    if (gateIndex >= 0 && gateIndex <= n - 1)
    {
        if (showBeacons)
        {
            gateBeacon = CreateBeacon(points[gateIndex]);
            if (gateIndex + 1 < n)
                nextBeacon = CreateBeacon(points[gateIndex + 1]);
        }
    }
    else
        return; // no gate left to face (finished, or an empty course)
    const Vector3& gate = points[gateIndex];
    if (n < 2)
    {
        // A single point gives no direction to face, so Update falls back to horizontal distance.
        usePlane = false;
        if (owner)
        {
            const Vector3 p = owner->GetPosition();
            remaining = std::hypot(p.x - gate.x, p.z - gate.z);
        }
        return;
    }
    // Facing on to the next point, or along the last segment at the last gate.
    planeNormal = gateIndex < n - 1 ? RaceHorizontalDirection(gate, points[gateIndex + 1])
                                    : RaceHorizontalDirection(points[gateIndex - 1], gate);
    // Chosen so that normal · position + offset is zero at the gate. A gate at x = 100 facing +x
    // gets offset -100, and a racer at x = 70 then has 30 remaining.
    planeOffset = -(planeNormal.x * gate.x + planeNormal.y * gate.y + planeNormal.z * gate.z);
    usePlane = true;
    if (owner)
    {
        const Vector3 p = owner->GetPosition();
        remaining = -(planeNormal.x * p.x + planeNormal.y * p.y + planeNormal.z * p.z + planeOffset);
    }
}

void RacePathMarkings::Update()
{
    if (!owner || finished)
        return;
    const int n = points.Length();
    if (gateIndex < 0 || gateIndex >= n)
        return;
    const Vector3 p = owner->GetPosition();
    // Kept from the last call. When a gate is passed, remaining is recomputed for the new gate, so
    // the two values then refer to different gates.
    previousRemaining = remaining;
    if (usePlane)
    {
        const float s = planeNormal.x * p.x + planeNormal.y * p.y + planeNormal.z * p.z + planeOffset;
        // On the plane is not yet through it.
        if (!(s > 0.0f))
        {
            // s is zero or negative on the near side, so negating it gives the distance left. A
            // NaN also lands here and does not pass the gate.
            remaining = -s;
            return;
        }
    }
    else
    {
        const Vector3& gate = points[gateIndex];
        const float dx = p.x - gate.x, dz = p.z - gate.z;
        const float squared = dx * dx + dz * dz;
        // Squares are compared, so the root is taken only when the distance has to be stored.
        if (!(squared < RACE_GATE_POINT_REACH * RACE_GATE_POINT_REACH))
        {
            remaining = std::sqrt(squared);
            return;
        }
    }
    ++gateIndex;
    if (gateIndex < n)
        UpdateGate();
    else
        finished = true;
}

PSystem* RacePathMarkings::CreateBeacon(const Vector3& point)
{
    PConfig* config = PCfgMgr::GetConfig(RACE_BEACON_EFFECT);
    if (!config)
        return nullptr;
    float height = 0.0f;
    Vector3 normal(0.0f, 1.0f, 0.0f);
    Scene* scene = GetScene();
    if (GeoTerrain* terrain = scene ? scene->world.terrain : nullptr)
    {
        Vector3 n;
        const float h = terrain->GetHeightAndNormal(point.x, point.z, &n);
        // A terrain height of zero or less is not used: the beacon then stands at height 0 with an
        // upright normal, as it does without terrain.
        if (h > 0.0f)
        {
            height = h;
            normal = n;
        }
    }
    auto* beacon = new PSystem(config, normal);
    beacon->SetPosition(point.x, height, point.z);
    GameMode* mode = GetCurrentGameMode();
    if (GameCamera* camera = mode ? mode->GetCamera() : nullptr)
    {
        const Vector3 d = camera->position - Vector3(point.x, height, point.z);
        beacon->distanceSq = d.x * d.x + d.y * d.y + d.z * d.z;
    }
    AddEffect(beacon);
    for (int i = 0; i < 10; ++i)
        beacon->Update(1.0f);
    // Nothing is stored here, so the caller must keep the result in gateBeacon or nextBeacon for
    // ReleaseBeacon to undo this registration.
    beacon->deathObservers.Add(this);
    return beacon;
}
