/*
 * Spreads a team's units over the bases to be captured. The constructor fixes the home base and
 * the sorted list of targets, AddControlledUnit gives each new unit a base through ChooseBase, and
 * PickTarget, called from the inherited Update, chooses again once that base is taken or the home
 * base is lost. m_units and m_assigned are matched by index, so entries must be added to or
 * removed from both together.
 */
#include "Game/GameObjects/GameAI/TeamAI_CTB.h"

#include "Game/GameModes/GameModeCustomCTB.h"
#include "Game/GameObjects/CaptureBaseObjects.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"

#include <algorithm>

namespace
{
// Squared distances are enough for comparing. The strict test keeps the first base on a tie, and
// an empty array gives null.
GameBaseObject* NearestBaseTo(const Array<GameBaseObject*>& bases, const Vector3& point)
{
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

TeamAI_CTB::TeamAI_CTB(GameTeam* team, GameModeCTB* mode) : TeamAI_TDM(team)
{
    // Without bases m_home stays null: ChooseBase then returns null and PickTarget leaves the
    // units to their action.
    if (!mode || mode->GetBases().Length() == 0)
        return;
    const int own = GetTeamId();
    const Vector3 ownSpawn = mode->GetSpawnPointDef(own, SpawnPointDef::SPAWN_BASE)->GetPosition();
    const Vector3 enemySpawn =
        mode->GetSpawnPointDef(mode->GetOpposingTeam(own), SpawnPointDef::SPAWN_BASE)->GetPosition();
    m_home = NearestBaseTo(mode->GetBases(), ownSpawn);
    GameBaseObject* enemyHome = NearestBaseTo(mode->GetBases(), enemySpawn);
    for (GameBaseObject* base : mode->GetBases())
        if (base != m_home && base != enemyHome)
            m_list.Add(base);
    std::stable_sort(m_list.begin(), m_list.end(), [&](GameBaseObject* a, GameBaseObject* b) {
        return (a->GetPosition() - ownSpawn).LengthSquared() < (b->GetPosition() - ownSpawn).LengthSquared();
    });
}

int TeamAI_CTB::CountSent(GameBaseObject* base) const
{
    int n = 0;
    for (GameBaseObject* assigned : m_assigned)
        if (assigned == base)
            ++n;
    return n;
}

// Three open bases in list order with 2, 1 and 1 units sent give the second. With every listed
// base taken the unit gets the home base, and as that is its own team's, PickTarget chooses again
// at each call until a listed base is open.
GameBaseObject* TeamAI_CTB::ChooseBase() const
{
    const int own = GetTeamId();
    if (!m_home || m_home->GetBaseTeam() != own)
        return m_home;
    GameBaseObject* best = nullptr;
    int fewest = 0;
    for (GameBaseObject* base : m_list) // nearest first: the first of equal counts wins
    {
        if (base->GetBaseTeam() == own)
            continue;
        const int sent = CountSent(base);
        if (!best || sent < fewest)
        {
            best = base;
            fewest = sent;
        }
    }
    return best ? best : m_home;
}

void TeamAI_CTB::AddControlledUnit(GameObject* object)
{
    // The parent ignores null and units already listed; an entry added for those would shift
    // m_assigned against m_units.
    const int before = m_units.Length();
    TeamAI_TDM::AddControlledUnit(object);
    if (m_units.Length() > before)
    {
        GameBaseObject* chosen = ChooseBase();
        m_assigned.Add(chosen);
    }
}

void TeamAI_CTB::RemoveControlledUnit(GameObject* object)
{
    // Both arrays drop the same index; the parent's version would shorten only m_units.
    for (int i = 0; i < m_units.Length(); ++i)
        if (m_units[i] == object)
        {
            m_units.RemoveAt(i);
            m_assigned.RemoveAt(i);
            return;
        }
}

GameBaseObject* TeamAI_CTB::GetAssignedBase(GameObject* unit) const
{
    for (int i = 0; i < m_units.Length(); ++i)
        if (m_units[i] == unit)
            return m_assigned[i];
    return nullptr;
}

bool TeamAI_CTB::PickTarget(GameObject* unit, Vector3& target, bool& attack)
{
    int index = -1;
    for (int i = 0; i < m_units.Length(); ++i)
        if (m_units[i] == unit)
            index = i;
    if (index < 0)
        return false;
    GameBaseObject* base = m_assigned[index];
    // A base taken (or a home base lost meanwhile) sends the unit on.
    if (!base || base->GetBaseTeam() == GetTeamId() || (m_home && m_home->GetBaseTeam() != GetTeamId() && base != m_home))
    {
        m_assigned[index] = nullptr;
        base = ChooseBase();
        m_assigned[index] = base;
    }
    if (!base)
        return false;
    target = base->GetPosition();
    attack = true;
    return true;
}
