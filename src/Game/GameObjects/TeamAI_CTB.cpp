/*
 * Spreads a team's units over the capturable bases by counting who is already sent where. The
 * constructor fixes the home and the sorted base list; adding a unit or running an update then
 * leads through AssignBase, which recounts and picks a target, to OrderUnit, which sends the
 * drive. A null target stands for the home base. Records hold pointers into the base list, so that
 * list must not grow or be reordered once units exist.
 */
#include "Game/GameObjects/TeamAI_CTB.h"

#include "Game/GameModes/GameModeCustomCTB.h"
#include "Game/GameObjects/CaptureBaseObjects.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/TeamAIOrders.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/utils/Debug.h"

#include <algorithm>

namespace
{
// The first of the bases with the smallest squared distance to the point.
GameBaseObject* NearestBaseTo(const Array<GameBaseObject*>& bases, const Vector3& point)
{
    // An empty list gives null. The strict comparison below keeps the earlier base when two are
    // equally far.
    GameBaseObject* best = nullptr;
    float bestDistance = 0.0f;
    for (GameBaseObject* base : bases)
    {
        const float d = (base->GetPosition() - point).LengthSquared();
        if (!best || d < bestDistance)
        {
            best = base;
            bestDistance = d;
        }
    }
    return best;
}
} // namespace

TeamAI_CTB::TeamAI_CTB(GameTeam* team, GameModeCTB* mode) : TeamAI(team), m_mode(mode)
{
    // Leaves m_home null, which Update, AssignBase and OrderUnit each check before they act.
    if (!m_mode || m_mode->GetBases().Length() == 0)
        return;
    const int own = GetTeamId();
    const Vector3 ownSpawn = m_mode->GetSpawnPointDef(own, SpawnPointDef::SPAWN_BASE)->GetPosition();
    const Vector3 enemySpawn =
        m_mode->GetSpawnPointDef(m_mode->GetOpposingTeam(own), SpawnPointDef::SPAWN_BASE)->GetPosition();
    m_home = NearestBaseTo(m_mode->GetBases(), ownSpawn);
    GameBaseObject* enemyHome = NearestBaseTo(m_mode->GetBases(), enemySpawn);
    for (GameBaseObject* base : m_mode->GetBases())
        if (base != m_home && base != enemyHome)
        {
            BaseInfo info;
            info.base = base;
            m_bases.Add(info);
        }
    // Sorted before any record can point into the array. The order is also the last tie-break in
    // AssignBase, and squared distances suffice because only their order matters.
    std::stable_sort(m_bases.begin(), m_bases.end(), [&](const BaseInfo& a, const BaseInfo& b) {
        return (a.base->GetPosition() - ownSpawn).LengthSquared() < (b.base->GetPosition() - ownSpawn).LengthSquared();
    });
}

TeamAI_CTB::~TeamAI_CTB()
{
    for (UnitInfo* record : m_units)
        delete record;
}

int TeamAI_CTB::FindUnit(GameObject* unit) const
{
    for (int i = 0; i < m_units.Length(); ++i)
        if (m_units[i]->unit == unit)
            return i;
    return -1;
}

void TeamAI_CTB::AddUnit(GameObject* unit)
{
    if (!unit || FindUnit(unit) >= 0)
        return;
    NavigatorAIController* controller = team_ai::UnitController(unit);
    if (!controller)
        return;
    auto* record = new UnitInfo();
    record->unit = unit;
    record->controller = controller;
    record->tier = team_ai::UnitTier(unit);
    // Runs before the record joins m_units, so Recount sees only the other units.
    AssignBase(*record);
    m_units.Add(record);
}

void TeamAI_CTB::RemoveUnit(GameObject* unit)
{
    const int at = FindUnit(unit);
    if (at < 0)
        return;
    delete m_units[at];
    m_units.RemoveAt(at);
}

void TeamAI_CTB::Update()
{
    if (!m_home || m_home->GetBaseTeam() != GetTeamId())
        return;
    // Units that already have a target keep it, even across a loss of the home. With no base to
    // capture, targets stay null and the units are sent home again at each update.
    for (UnitInfo* record : m_units)
        if (!record->target)
            AssignBase(*record);
}

void TeamAI_CTB::Recount()
{
    // Counts are rebuilt from the targets each time, so removing or reassigning a unit needs no
    // bookkeeping here.
    for (BaseInfo& base : m_bases)
    {
        base.assigned = 0;
        for (int32_t& count : base.assignedPerTier)
            count = 0;
    }
    for (UnitInfo* record : m_units)
        if (record->target && record->tier >= 0 && record->tier < kTierCount)
        {
            ++record->target->assigned;
            ++record->target->assignedPerTier[record->tier];
        }
}

void TeamAI_CTB::AssignBase(UnitInfo& record)
{
    // A map without bases has no home: the team gives no orders.
    if (!m_home)
        return;
    if (m_home->GetBaseTeam() != GetTeamId())
        record.target = nullptr;
    else
    {
        KV_ERROR_MSG(record.tier >= 0 && record.tier < kTierCount, "Invalid tier");
        if (record.tier < 0 || record.tier >= kTierCount)
        {
            record.target = nullptr;
            return;
        }
        Recount();
        // Example for a tier 1 unit: bases A, B and C have 2, 1 and 1 units, of which tier 1 are
        // 0, 1 and 0. B beats A on the total, then C beats B on the tier count. Without bases the
        // result is null, meaning home.
        BaseInfo* best = nullptr;
        for (BaseInfo& base : m_bases) // nearest first: the first of a full tie wins
            if (!best || base.assigned < best->assigned ||
                (base.assigned == best->assigned &&
                 base.assignedPerTier[record.tier] < best->assignedPerTier[record.tier]))
                best = &base;
        record.target = best;
    }
    OrderUnit(record);
}

void TeamAI_CTB::OrderUnit(UnitInfo& record)
{
    GameBaseObject* base = record.target ? record.target->base : m_home;
    // The actor may have been given another controller since the unit was added.
    record.controller = team_ai::UnitController(record.unit);
    if (!base || !record.controller)
        return;
    team_ai::OrderIntoCircle(record.controller, base->GetPosition(), base->GetRadius());
}

GameBaseObject* TeamAI_CTB::GetAssignedBase(GameObject* unit) const
{
    const int at = FindUnit(unit);
    if (at < 0)
        return nullptr;
    return m_units[at]->target ? m_units[at]->target->base : m_home;
}
