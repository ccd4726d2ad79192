/*
 * Turns flag and carrier state into a role for each unit, and each role into a controller order.
 * Update first compares the carriers with those it remembered and resets the roles on a change,
 * then stores the new carriers, raises the carrier's urgency and runs the decision timers. An
 * expired timer leads to DecideRole, which calls OrderUnit only if the role changed or a runner's
 * order went stale. The resets must therefore precede the timers, so that a new carrier is acted
 * on in the same update.
 */
#include "Game/GameObjects/TeamAI_CTF.h"

#include "Game/GameMap/Script/defs/FlagDef.h"
#include "Game/GameModes/GameModeCTF.h"
#include "Game/GameObjects/FlagObject.h"
#include "Game/GameObjects/GameAI/NavigatorAI.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/TeamAIOrders.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

#include <algorithm>

namespace
{
// Orders carry out at once.
constexpr float kAtOnce = -1.0f;
// How near an order's destination counts as reached (world units): a defender's, and a runner's who must
// touch a flag.
constexpr float kDefendFinishDistance = 20.0f;
constexpr float kRunnerFinishDistance = 5.0f;
// A defender's repositioning round what it defends (world units, radians).
constexpr float kReposMinDistance = 10.0f;
constexpr float kReposMaxDistance = 20.0f;
constexpr float kReposAngle = 0.5235988f;
// One draw's top 23 bits as a fraction in [0, 1).
constexpr float kTop23Scale = 1.0f / 8388608.0f;
} // namespace

TeamAI_CTF::TeamAI_CTF(GameTeam* team, GameModeCTF* mode) : TeamAI(team), m_mode(mode)
{
    // Without a mode both definitions stay null, so Update finds no flag objects and returns
    // before touching the units.
    if (!m_mode)
        return;
    m_ownFlagDef = m_mode->GetFlagDef(GetTeamId());
    m_enemyFlagDef = m_mode->GetFlagDef(m_mode->GetOpposingTeam(GetTeamId()));
}

TeamAI_CTF::~TeamAI_CTF()
{
    for (UnitInfo* record : m_units)
        delete record;
}

int TeamAI_CTF::FindUnit(GameObject* unit) const
{
    for (int i = 0; i < m_units.Length(); ++i)
        if (m_units[i]->unit == unit)
            return i;
    return -1;
}

void TeamAI_CTF::AddUnit(GameObject* unit)
{
    if (!unit || FindUnit(unit) >= 0)
        return;
    NavigatorAIController* controller = team_ai::UnitController(unit);
    if (!controller)
        return;
    // The alternator decides unless one group trails by two or more, which removals can cause:
    // with counts 1 and 3 the unit joins group 0 whatever the alternator says. The alternator
    // flips in either case.
    int group = m_groupAlternator;
    if (m_groupCounts[0] <= m_groupCounts[1] - 2)
        group = 0;
    else if (m_groupCounts[1] <= m_groupCounts[0] - 2)
        group = 1;
    ++m_groupCounts[group];
    m_groupAlternator = 1 - m_groupAlternator;
    auto* record = new UnitInfo();
    record->unit = unit;
    record->controller = controller;
    record->group = group;
    m_units.Add(record);
}

void TeamAI_CTF::RemoveUnit(GameObject* unit)
{
    if (!unit)
        return;
    // Compared by address only while it still lives: a carrier leaving the match is dropped here.
    if (unit == m_lastEnemyFlagCarrier)
    {
        m_lastEnemyFlagCarrier = nullptr;
        m_carrierForgotten = true;
    }
    if (unit == m_lastOwnFlagCarrier)
    {
        m_lastOwnFlagCarrier = nullptr;
        m_carrierForgotten = true;
    }
    const int at = FindUnit(unit);
    if (at < 0)
        return;
    --m_groupCounts[m_units[at]->group & 1];
    delete m_units[at];
    m_units.RemoveAt(at);
}

FlagObject* TeamAI_CTF::OwnFlagObject() const
{
    return m_ownFlagDef ? dynamic_cast<FlagObject*>(m_ownFlagDef->GetObject()) : nullptr;
}

FlagObject* TeamAI_CTF::EnemyFlagObject() const
{
    return m_enemyFlagDef ? dynamic_cast<FlagObject*>(m_enemyFlagDef->GetObject()) : nullptr;
}

Vector3 TeamAI_CTF::FlagPosition(FlagDef* def)
{
    if (!def)
        return Vector3();
    if (GameObject* object = def->GetObject())
        return object->GetPosition();
    return def->GetPosition();
}

void TeamAI_CTF::Update()
{
    FlagObject* own = OwnFlagObject();
    FlagObject* enemy = EnemyFlagObject();
    KV_ERROR_MSG(own && enemy, "Capture the flag Team AI error : unable to find CTF flag objects.");
    if (!own || !enemy)
        return;
    // The forgotten mark is needed because RemoveUnit has already nulled the remembered pointer:
    // if the flag now has no carrier either, null equals null and the pointers alone would show no
    // change.
    if (m_carrierForgotten || enemy->GetCarrier() != m_lastEnemyFlagCarrier ||
        own->GetCarrier() != m_lastOwnFlagCarrier)
        ResetRoles();
    m_carrierForgotten = false;
    m_lastEnemyFlagCarrier = enemy->GetCarrier();
    m_lastOwnFlagCarrier = own->GetCarrier();
    GameTeamList* teams = m_mode ? m_mode->GetTeamList() : nullptr;
    const float elapsed = teams ? teams->GetTeamTimer(GetTeamId()) : 0.0f;
    // Uses the carrier stored just above, so a unit that has just taken the flag gains urgency at
    // once: 2 s elapsed adds 100.
    if (NavigatorAIController* carrier = team_ai::UnitController(m_lastEnemyFlagCarrier))
        if (NavigatorAI* navigator = carrier->GetNavigator())
            navigator->AddUrgency(kCarrierUrgencyRate * elapsed);
    UpdateUnits(elapsed);
}

void TeamAI_CTF::ResetRoles()
{
    for (UnitInfo* record : m_units)
    {
        // Clearing the role matters as much as the timer: a unit that keeps its role, such as an
        // escort, still needs an order naming the new carrier.
        record->role = ROLE_NONE;
        record->decisionTimer = -1.0f;
    }
}

void TeamAI_CTF::UpdateUnits(float elapsed)
{
    for (UnitInfo* record : m_units)
    {
        if (record->decisionTimer < 0.0f)
        {
            // Dropping 9 of 32 bits leaves 23, which a float holds exactly, so the fraction never
            // rounds up to 1. A draw of 4194304 gives 0.5 and a period of 12.5 s, which keeps the
            // units' decisions from all falling together.
            const float r = float(GlobalRandom().NextU32() >> 9) * kTop23Scale;
            record->decisionTimer = m_decisionPeriod + kDecisionSpread * r;
            DecideRole(*record);
        }
        record->decisionTimer -= elapsed;
    }
}

float TeamAI_CTF::GetPresence(int team, const Vector3& point) const
{
    GameTeamList* teams = m_mode ? m_mode->GetTeamList() : nullptr;
    GameTeam* record = teams && IsValidTeamId(team) ? teams->GetTeam(team) : nullptr;
    if (!record)
        return 0.0f;
    float presence = 0.0f;
    for (GameObject* member : record->GetMembers())
    {
        ObjectDef* def = member->GetDefinition();
        if (def && (RCast<FlagDef>(def) || RCast<SpawnPointDef>(def)))
            continue;
        // A destroyed tank waiting for its respawn neither defends nor threatens.
        if (!member->IsEnabledAndAlive())
            continue;
        // Falls off linearly and is clamped so that distant members do not subtract: with a radius
        // of 300, a member at 150 adds 0.5 and one at 300 or more adds nothing.
        presence += std::max(0.0f, 1.0f - (member->GetPosition() - point).Length() / m_presenceRadius);
    }
    return presence;
}

void TeamAI_CTF::DecideRole(UnitInfo& record)
{
    FlagObject* own = OwnFlagObject();
    FlagObject* enemy = EnemyFlagObject();
    if (!own || !enemy)
        return;
    const Vector3 position = record.unit->GetPosition();
    const float toOwn = (position - FlagPosition(m_ownFlagDef)).Length();
    const float toEnemy = (position - FlagPosition(m_enemyFlagDef)).Length();
    // Measured at the unit's own position, so the unit itself adds 1 here when it is among the
    // team's members in play.
    const float ownPresence = GetPresence(GetTeamId(), position);
    const float enemyPresence = m_mode ? GetPresence(m_mode->GetOpposingTeam(GetTeamId()), position) : 0.0f;
    // Two enemies at 150 make a presence of 1. That is enough for a group 1 unit nearer its own
    // flag, while a group 0 unit beside a team-mate's 0.5, with its own 1, stays on the attack.
    const bool defend =
        toEnemy > toOwn && (enemyPresence > ownPresence || (record.group == 1 && enemyPresence >= 1.0f));
    // Carrying the enemy flag outranks defending, so the carrier never takes the defend role,
    // whatever the presences are.
    int32_t role;
    if (enemy->GetCarrier() == record.unit)
        role = own->GetCarrier() ? ROLE_CARRY_AND_HUNT : ROLE_CARRY_HOME;
    else if (enemy->GetCarrier())
        role = defend ? ROLE_DEFEND : ROLE_ESCORT;
    else
        role = defend ? ROLE_DEFEND : ROLE_TAKE_FLAG;
    // An unchanged role normally keeps its running order instead of restarting it. After
    // ResetRoles the stored role is none, which differs from every role chosen here, so an order
    // is sure to follow.
    if (role != record.role || RunnerLostItsFlag(record, role))
    {
        record.role = role;
        OrderUnit(record);
    }
    record.lastPosition = position;
}

bool TeamAI_CTF::RunnerLostItsFlag(const UnitInfo& record, int32_t role) const
{
    // A runner's order names the flag where it stood when the order was given. A flag that is shot down comes
    // back elsewhere by its base, and a run that ends without the touch (the pick-up lock, a shove) leaves the
    // unit at its default action: kept on the same role, it was never ordered again and stood there for the
    // rest of the match, 15 to 20 off the flag.
    if (role != record.role || (role != ROLE_TAKE_FLAG && role != ROLE_CARRY_HOME))
        return false;
    NavigatorAIController* controller = team_ai::UnitController(record.unit);
    if (!controller)
        return false;
    // Any other action means the run has ended or been replaced, so its destination no longer
    // counts.
    if (controller->GetActionKind() != AI_MOVE_AGGR)
        return true;
    const Vector3 flag = FlagPosition(role == ROLE_TAKE_FLAG ? m_enemyFlagDef : m_ownFlagDef);
    const Vector3 off = controller->GetMoveDestination() - flag;
    // Height is ignored. Offsets of 3 and 4 give 25, which is not above 25, so the run stands; 3
    // and 5 give 34 and a new order.
    return off.x * off.x + off.z * off.z > kRunnerFinishDistance * kRunnerFinishDistance;
}

void TeamAI_CTF::OrderUnit(UnitInfo& record)
{
    // The actor may have been given another controller since the unit was added.
    record.controller = team_ai::UnitController(record.unit);
    NavigatorAIController* controller = record.controller;
    FlagObject* own = OwnFlagObject();
    FlagObject* enemy = EnemyFlagObject();
    if (!controller || !own || !enemy)
        return;
    // Settings for defending and escorting come first; the block below overrides them for the
    // other roles. They are set at each order because the controller would otherwise keep those of
    // the previous role.
    controller->SetMovementHaltWhenShooting(true, team_ai::kHaltMinDistance, true, team_ai::kHaltRotationAngle);
    controller->SetBackwardManeuvers(true, true);
    controller->SetDestinationFinishDistance(kDefendFinishDistance);
    // The range test relies on the enum values 2 to 4 being the take and carry roles.
    if (record.role >= ROLE_TAKE_FLAG && record.role <= ROLE_CARRY_AND_HUNT)
    {
        // Runners and carriers keep driving: no halting to shoot, no backing off.
        controller->SetMovementHaltWhenShooting(false, team_ai::kHaltMinDistance, true, team_ai::kHaltRotationAngle);
        controller->SetBackwardManeuvers(false, false);
        controller->SetDestinationFinishDistance(kRunnerFinishDistance);
    }
    switch (record.role)
    {
    case ROLE_DEFEND:
        // With the flag carried off there is nothing to guard at its place, so the defender goes
        // for the carrier instead.
        if (GameObject* thief = own->GetCarrier())
            controller->AttackTargetAggr(thief, m_attackRadius, m_retreatRadius, true, kAtOnce);
        else
            controller->Defend(own, m_ownFlagDef->GetPosition(), m_attackRadius, m_retreatRadius, true, false,
                               kReposMinDistance, kReposMaxDistance, kReposAngle, kAtOnce);
        break;
    case ROLE_TAKE_FLAG:
        controller->MoveToAggr(enemy->GetPosition(), m_attackRadius, m_retreatRadius, false, kAtOnce);
        break;
    case ROLE_CARRY_HOME:
        controller->MoveToAggr(own->GetPosition(), m_attackRadius, m_retreatRadius, false, kAtOnce);
        break;
    case ROLE_CARRY_AND_HUNT:
        // The carrier is not null here: DecideRole picks this role only while the own flag is
        // carried, and orders in the same call.
        controller->AttackTargetAggr(own->GetCarrier(), m_attackRadius, m_retreatRadius, false, kAtOnce);
        break;
    case ROLE_ESCORT:
        controller->DefendAggr(enemy->GetCarrier(), Vector3(), m_attackRadius, m_retreatRadius, true, false,
                               kReposMinDistance, kReposMaxDistance, kReposAngle, kAtOnce);
        break;
    default:
        break;
    }
}
