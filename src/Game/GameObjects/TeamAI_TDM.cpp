/*
 * Moves a team as a front line along a row of waypoints laid once by the constructor. AddUnit and
 * RemoveUnit keep one heap record per unit. Update turns the units' positions into a front value,
 * derives one shared target index from it and gives a roaming order to the units that need one.
 * GetProgress is the common measure, used both for the front and for deciding who is ordered
 * again. Units are held by bare pointer, so a unit has to leave through RemoveUnit before it is
 * destroyed.
 */
#include "Game/GameObjects/TeamAI_TDM.h"

#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/TeamAIOrders.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/Graphics/DebugGraphicUtils.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace
{
// Marker sizes and heights of the debug drawing (world units).
constexpr float kWaypointBoxSize = 10.0f;
constexpr float kTargetMarkerHeight = 100.0f;
constexpr float kUnitMarkerSize = 20.0f;
constexpr float kUnitMarkerHeight = 20.0f;
} // namespace

TeamAI_TDM::TeamAI_TDM(GameTeam* team, GameModeCustom* mode) : TeamAI(team), m_mode(mode)
{
    if (m_mode)
    {
        const int own = GetTeamId();
        m_ownSpawn = m_mode->GetSpawnPointDef(own, SpawnPointDef::SPAWN_BASE);
        m_enemySpawn = m_mode->GetSpawnPointDef(m_mode->GetOpposingTeam(own), SpawnPointDef::SPAWN_BASE);
    }
    BuildWaypoints();
}

TeamAI_TDM::~TeamAI_TDM()
{
    for (UnitInfo* record : m_units)
        delete record;
}

void TeamAI_TDM::BuildWaypoints()
{
    const Vector3 start = m_ownSpawn ? m_ownSpawn->GetPosition() : Vector3();
    const Vector3 end = m_enemySpawn ? m_enemySpawn->GetPosition() : Vector3();
    // Five waypoints have four gaps, hence the count minus one: from 0 to 400 on one axis they
    // land at 0, 100, 200, 300 and 400.
    const Vector3 step = (end - start) * (1.0f / float(kWaypointCount - 1));
    GameNavigation* navigation = m_mode ? m_mode->GetNavigation() : nullptr;
    for (int i = 0; i < kWaypointCount; ++i)
    {
        m_waypoints[i] = start + step * float(i);
        if (!navigation || !navigation->IsLoaded())
            continue;
        // The search is flat (no height at all), so it starts from the ground under the waypoint: a spawn point
        // placed below or above the ground would find nothing. Where nothing is found the ground point stays
        // (the search's "nothing" is the origin, which is no waypoint).
        Vector3 ground = m_waypoints[i];
        // A navigation pointer was only taken from a mode that exists, so m_mode can be
        // dereferenced here.
        ground.y = m_mode->GetTerrainHeight(ground);
        Vector3 snapped;
        m_waypoints[i] = navigation->FindNearestPointWithFlags(ground, &snapped, nullptr, kSnapFlags, kSnapExtent, true,
                                                               0.0f)
                             ? snapped
                             : ground;
    }
}

// Finds the nearest waypoint n and the second nearest m, then projects the point on the line from
// n to m. With waypoints 100 apart, a point at 130 has n = 1, m = 2 and t = 0.3, giving 1.3; at
// 170 it has n = 2, m = 1 and t = 0.3, giving 1.7. Past the last waypoint, at 450, t is -0.5 and
// the result 4.5.
float TeamAI_TDM::GetProgress(const Vector3& point) const
{
    int n = 0;
    int m = -1;
    float dn = (point - m_waypoints[0]).LengthSquared();
    float dm = 0.0f;
    for (int i = 1; i < kWaypointCount; ++i)
    {
        const float d = (point - m_waypoints[i]).LengthSquared();
        if (d < dn)
        {
            // The former nearest waypoint becomes the second nearest, so no distance is computed
            // twice.
            m = n;
            dm = dn;
            n = i;
            dn = d;
        }
        else if (m < 0 || d < dm)
        {
            m = i;
            dm = d;
        }
    }
    // The loop's first pass sets m through one branch or the other, so it is a valid index here.
    const Vector3 along = m_waypoints[m] - m_waypoints[n];
    const float length = along.LengthSquared();
    // Coinciding waypoints (both spawn points at one place) give no direction: the point sits on n.
    const float t = length > 0.0f ? Vector3::Dot(point - m_waypoints[n], along) / length : 0.0f;
    return n < m ? float(n) + t : float(n) - t;
}

float TeamAI_TDM::GetFront()
{
    Array<float> progress;
    for (UnitInfo* record : m_units)
        progress.Add(GetProgress(record->unit->GetPosition()));
    std::sort(progress.begin(), progress.end(), std::greater<float>());
    // Integer division: of five units the best two count, and a lone unit gives a front of 0,
    // which keeps the team on its first steps.
    const int half = progress.Length() / 2;
    if (half == 0)
        return 0.0f;
    float sum = 0.0f;
    for (int i = 0; i < half; ++i)
        sum += progress[i];
    const float mean = sum / float(half);
    // Written as a negation so that a NaN mean also ends as 0.
    if (!(mean > 0.0f))
        return 0.0f;
    return std::min(mean, float(kWaypointCount));
}

int TeamAI_TDM::FindUnit(GameObject* unit) const
{
    for (int i = 0; i < m_units.Length(); ++i)
        if (m_units[i]->unit == unit)
            return i;
    return -1;
}

void TeamAI_TDM::AddUnit(GameObject* unit)
{
    if (!unit || FindUnit(unit) >= 0 || !team_ai::UnitController(unit))
        return;
    // The record starts at waypoint 0 while an advancing team's target is at least 1, so the next
    // update orders a new unit at once.
    auto* record = new UnitInfo();
    record->unit = unit;
    m_units.Add(record);
}

void TeamAI_TDM::RemoveUnit(GameObject* unit)
{
    const int at = FindUnit(unit);
    if (at < 0)
        return;
    delete m_units[at];
    m_units.RemoveAt(at);
}

// The flag flips after the target is chosen, so a turn takes effect one update later. At a front
// of 3.5 the target is still 4; the next update, at the same front, picks 2. The wide gap between
// the two turning points keeps the team from wavering.
void TeamAI_TDM::Update()
{
    const float front = GetFront();
    m_lastFront = front;
    if (!m_fallingBack)
    {
        m_target = std::min(int(std::floor(front)) + 1, kWaypointCount - 1);
        if (front >= float(kWaypointCount - 1) - kTurnMargin)
            m_fallingBack = true;
    }
    else
    {
        m_target = std::max(int(std::floor(front)) - 1, 0);
        if (front < kTurnMargin)
            m_fallingBack = false;
    }
    for (UnitInfo* record : m_units)
    {
        // A controller can be gone since the unit was added; the record stays and is tried again
        // on the next update.
        if (!team_ai::UnitController(record->unit))
            continue;
        // While falling back, a unit still ahead of the target meets the second test and is
        // ordered anew on each update until it drops behind it.
        if (record->waypoint != m_target || GetProgress(record->unit->GetPosition()) >= float(m_target))
        {
            record->waypoint = m_target;
            OrderUnit(*record);
        }
    }
}

void TeamAI_TDM::OrderUnit(UnitInfo& record)
{
    NavigatorAIController* controller = team_ai::UnitController(record.unit);
    const float attackRadius = team_ai::UnitWeaponReach(record.unit, kDefaultAttackRadius);
    controller->ClearActionQueue();
    controller->Roaming(m_waypoints[record.waypoint], kRoamRadius, attackRadius, kRetreatRadius, true,
                        team_ai::kQueuedForever);
    controller->StartActionQueue();
}

void TeamAI_TDM::DebugDraw()
{
    DebugGraphicUtils* debug = DebugGraphicUtils::Instance();
    const int layer = DebugGraphicUtils::kLayerAi;
    if (!debug->IsLayerEnabled(layer))
        return;
    const Color colour = GetTeam() ? GetTeam()->GetColor() : Color{255, 255, 255, 255};
    const Vector3 waypointHalf(0.5f * kWaypointBoxSize, 0.5f * kWaypointBoxSize, 0.5f * kWaypointBoxSize);
    for (const Vector3& waypoint : m_waypoints)
        debug->AddBox(waypoint, waypointHalf, layer, &colour);
    // The index is in range: it starts at 0 and Update clamps it to 0..4.
    const Vector3 above = m_waypoints[m_target] + Vector3(0.0f, kTargetMarkerHeight, 0.0f);
    debug->AddLineFromPoints(m_waypoints[m_target], above, layer, &colour, 2);
    debug->AddBox(above, waypointHalf, layer, &colour);
    const Vector3 unitHalf(0.5f * kUnitMarkerSize, 0.5f * kUnitMarkerSize, 0.5f * kUnitMarkerSize);
    for (UnitInfo* record : m_units)
        debug->AddBox(record->unit->GetPosition() + Vector3(0.0f, kUnitMarkerHeight, 0.0f), unitHalf, layer,
                      &colour);
}
