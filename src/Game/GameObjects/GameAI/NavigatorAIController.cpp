/*
 * Carries out one action at a time for a computer-driven unit by turning it into movement orders
 * for the unit's navigator and targets for its weapon AIs. A command either becomes a record in
 * the action queue or takes effect directly, as QueueCommand decides. StepActionQueue starts the
 * records in order, Think reacts to enemies in sight, and OnPathFinished and OnObjectRemoved react
 * to arrivals and lost objects. An action that ends goes through ActionFinished to the next record
 * or to the definition's default action. Queue the records first and then call StartActionQueue,
 * since starting an empty queue ends at once in that default.
 */
#include "Game/GameObjects/GameAI/NavigatorAIController.h"

#include "Game/GameObjects/GameAI/NavigatorAI.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponAI.h"
#include "SDK/math/Random.h"

#include <algorithm>
#include <cmath>

namespace navigator_controller
{
// Has to equal the kind that units pass to the NavigatorAI constructor; otherwise GetNavigator
// returns null and the movement orders here are silently dropped.
constexpr int32_t kNavigatorKind = 2;
// Random map points keep this share of the world's span from its edges.
constexpr float kWanderMargin = 0.1f;
// Sighting results asked for per think.
constexpr int kSightResults = 32;
} // namespace navigator_controller

NavigatorAIController::NavigatorAIController() = default;

NavigatorAIController::~NavigatorAIController()
{
    // The queue owns its records until StepActionQueue takes one out, so those still waiting are
    // freed here.
    for (QueuedActionInfo* record : m_actionQueue)
        delete record;
}

// Null when the unit has no AI or one of another kind, so callers test the result before giving an
// order.
NavigatorAI* NavigatorAIController::GetNavigator() const
{
    GameAI* ai = GetActorAI();
    if (!ai || ai->GetMode() != navigator_controller::kNavigatorKind)
        return nullptr;
    return dynamic_cast<NavigatorAI*>(ai);
}

void NavigatorAIController::ResetToDefault()
{
    // Halting comes before the definition is looked up, so a unit without an actor definition
    // still ends up stopped and without a target.
    Halt(-1.0f);
    GameObject* object = GetObject();
    ObjectDef* def = object ? object->GetDefinition() : nullptr;
    const ActorDef* actorDef = def ? def->AsActorDef() : nullptr;
    if (!actorDef)
        return;
    switch (actorDef->defaultAiAction)
    {
    case 0: Guard(-1.0f); break;
    case 1: Halt(-1.0f); break;
    case 2: Wander(-1.0f); break;
    case 3: FreeKill(-1.0f); break;
    default: break; // stays halted
    }
}

void NavigatorAIController::OnObjectRemoved(GameObject* object)
{
    // A null would compare equal to m_target while there is no target, and to the object of
    // records that have none, so it must not get past this point.
    if (!object)
        return;
    // Comes first because the branches below can start the next record, which must not hold a
    // pointer to the removed object.
    RemoveQueuedActionsFor(object);
    if (object == GetObject())
    {
        ResetToDefault();
        ClearActionQueue();
        return;
    }
    if (object == m_target)
    {
        m_target = nullptr;
        ClearWeaponsTarget();
        // The navigator may have been following the lost target, so the actions that go on need a
        // new destination: free kill picks a random one, an aggressive move returns to its stored
        // one. An attack has nothing left to do and ends.
        switch (m_kind)
        {
        case AI_ATTACKTARGET_AGGR: ActionFinished(); break;
        case AI_FREEKILL: SendTo(RandomMapPoint()); break;
        case AI_MOVE_AGGR: SendTo(m_destination); break;
        default: break;
        }
    }
    ThinkNow();
}

// Only the moving actions react to an arrival. While attacking a target, reaching the end of the
// path does not end the action; Think ends it once the target is no longer alive.
void NavigatorAIController::OnPathFinished()
{
    GameObject* object = GetObject();
    switch (m_kind)
    {
    case AI_MOVE: ActionFinished(); break;
    case AI_WANDER: SendTo(RandomMapPoint()); break;
    case AI_FREEKILL:
        // With a target the navigator is chasing it, and a random destination would break off the
        // pursuit.
        if (!m_target)
            SendTo(RandomMapPoint());
        ThinkNow();
        break;
    case AI_MOVE_AGGR:
    {
        // Measured over the ground as the navigator measures its arrival, and never tighter than the radius the
        // move was sent with: a unit that the navigator counts as arrived but this did not would be sent to
        // the same point, arrive again and think again, every step.
        const Vector3 offset = object ? m_destination - object->GetPosition() : Vector3();
        const float distance = std::sqrt(offset.x * offset.x + offset.z * offset.z);
        // With an arrival radius of 20 the limit is at least 20.01, so a unit standing at exactly
        // 20 passes the strict comparison.
        if (distance < std::max(m_destinationFinishDistance, m_arrivalRadius + 0.01f))
            ActionFinished();
        else
        {
            if (!m_target)
                SendTo(m_destination);
            ThinkNow();
        }
        break;
    }
    default: break;
    }
}

void NavigatorAIController::Update()
{
    GameObject* object = GetObject();
    if (!object || !object->IsEnabledAndAlive())
        return;
    // Returning here also freezes the queue: the countdown does not run while the unit is dead or
    // its AI is disabled.
    if (GameAI* ai = GetActorAI(); ai && !ai->IsEnabled())
        return;
    // The queue steps before the base update, so that update already works with an action started
    // in this step.
    StepActionQueue();
    AIController::Update();
}

// Leaves the duration alone; QueueCommand sets it on the heap copy it queues, so callers can build
// records on the stack.
NavigatorAIController::QueuedActionInfo NavigatorAIController::Record(int32_t kind)
{
    QueuedActionInfo record;
    record.kind = kind;
    return record;
}

NavigatorAIController::QueuedActionInfo NavigatorAIController::AggressiveRecord(int32_t kind, float attackRadius,
                                                                              float retreatRadius, bool goToTarget)
{
    QueuedActionInfo record = Record(kind);
    record.attackRadius = attackRadius;
    record.retreatRadius = retreatRadius;
    record.goToTarget = goToTarget;
    return record;
}

// Returns true when the command was stored, and the caller must then return without touching the
// current action. A delay of 0 or more opens a record by itself; a negative one queues only if
// SetDelay was called before.
bool NavigatorAIController::QueueCommand(float delay, const QueuedActionInfo& record)
{
    if (delay >= 0.0f)
        SetDelay(delay);
    if (!m_queueBuilding)
        return false;
    auto* queued = new QueuedActionInfo(record);
    // The delay is how long the action keeps running once started, not a wait before it. Guard(5)
    // followed by Wander(10) guards for 5, wanders for 10 and then falls back to the default,
    // unless an action ends early.
    queued->duration = m_pendingDelay;
    m_queueBuilding = false;
    m_pendingDelay = 0.0f;
    m_actionQueue.Add(queued);
    return true;
}

void NavigatorAIController::SetDelay(float duration)
{
    m_pendingDelay = duration;
    m_queueBuilding = true;
}

void NavigatorAIController::ClearActionQueue()
{
    // Commands clear the queue when they take effect, which would wipe the remaining records when
    // the command itself comes from the queue. StepActionQueue therefore blocks clearing while it
    // runs a record.
    if (!m_clearAllowed)
        return;
    for (QueuedActionInfo* record : m_actionQueue)
        delete record;
    m_actionQueue.Clear();
    m_queueBuilding = false;
    m_queueRunning = false;
    m_queueCountdown = 0.0f;
    m_pendingDelay = 0.0f;
}

void NavigatorAIController::StartActionQueue()
{
    if (m_queueRunning)
        return;
    m_queueRunning = true;
    // A countdown of zero makes the step below take the first record at once instead of on the
    // next update.
    m_queueCountdown = 0.0f;
    StepActionQueue();
}

void NavigatorAIController::StepActionQueue()
{
    if (!m_queueRunning)
        return;
    // With a duration of 1 and a frame time of 0.25, the countdown goes 0.75, 0.5, 0.25, 0, and
    // the next record starts on the fourth step.
    m_queueCountdown -= FrameTime;
    if (m_queueCountdown > 0.0f)
        return;
    if (m_actionQueue.IsEmpty())
    {
        // Marked as stopped before the default action starts, so that action runs outside the
        // queue and a later StartActionQueue is not ignored.
        m_queueRunning = false;
        m_queueCountdown = 0.0f;
        m_pendingDelay = 0.0f;
        ResetToDefault();
        return;
    }
    QueuedActionInfo* record = m_actionQueue[0];
    // Taken out before it runs, because running it can step the queue again; that nested step must
    // find the following record, and nothing may delete this one while it is in use.
    m_actionQueue.RemoveAt(0);
    const uint32_t taken = ++m_queueStarts;
    const bool building = m_queueBuilding;
    m_clearAllowed = false;
    RunQueued(*record);
    m_clearAllowed = true;
    m_queueBuilding = building;
    // A record that finished at once (a null target) has already started the next one, whose countdown
    // stays its own: this record's duration would cut it short or stretch it.
    if (m_queueStarts == taken)
        m_queueCountdown = record->duration;
    delete record;
}

// Ends the current action early. Zeroing the countdown gives up the rest of its duration, so a
// move that arrives ahead of time hands over to the next record immediately.
void NavigatorAIController::ActionFinished()
{
    if (!m_queueRunning)
    {
        ResetToDefault();
        return;
    }
    m_queueCountdown = 0.0f;
    StepActionQueue();
}

void NavigatorAIController::RemoveQueuedActionsFor(GameObject* object)
{
    // Runs backwards because RemoveAt shifts later records down: going forwards, removing index 1
    // would move record 2 into its place and skip it.
    for (int i = m_actionQueue.Length() - 1; i >= 0; --i)
        if (m_actionQueue[i]->object == object)
        {
            delete m_actionQueue[i];
            m_actionQueue.RemoveAt(i);
        }
}

void NavigatorAIController::RunQueued(const QueuedActionInfo& record)
{
    switch (record.kind)
    {
    case AI_HALT: Halt(-1.0f); break;
    case AI_MOVE: MoveTo(record.location, -1.0f); break;
    case AI_MOVE_AGGR:
        MoveToAggr(record.location, record.attackRadius, record.retreatRadius, record.goToTarget, -1.0f);
        break;
    case AI_WANDER: Wander(-1.0f); break;
    case AI_GUARD: Guard(-1.0f); break;
    case AI_FREEKILL: FreeKill(-1.0f); break;
    case AI_ATTACKTARGET_AGGR:
        AttackTargetAggr(record.object, record.attackRadius, record.retreatRadius, record.goToTarget, -1.0f);
        break;
    default: break; // kinds without a command here are never queued
    }
}

// Gives the navigator no order and keeps m_destination, which an aggressive move needs to resume
// its way.
void NavigatorAIController::ClearActionState()
{
    m_target = nullptr;
    ClearWeaponsTarget();
}

// The point is stored even without a navigator, since OnPathFinished measures against it and an
// interrupted aggressive move returns to it.
void NavigatorAIController::SendTo(const Vector3& point)
{
    m_destination = point;
    if (NavigatorAI* navigator = GetNavigator())
        navigator->MoveTo(point, m_arrivalRadius);
}

void NavigatorAIController::Halt(float delay)
{
    if (QueueCommand(delay, Record(AI_HALT)))
        return;
    ClearActionQueue();
    ClearActionState();
    m_kind = AI_HALT;
    if (NavigatorAI* navigator = GetNavigator())
        navigator->Stop();
    ThinkNow();
}

// Acts like Halt here and differs only in the kind it stores; Think does nothing for either.
void NavigatorAIController::Guard(float delay)
{
    if (QueueCommand(delay, Record(AI_GUARD)))
        return;
    ClearActionQueue();
    ClearActionState();
    m_kind = AI_GUARD;
    if (NavigatorAI* navigator = GetNavigator())
        navigator->Stop();
    ThinkNow();
}

// Think ignores this kind, so the unit does not pick up enemies on the way; the action ends in
// OnPathFinished.
void NavigatorAIController::MoveTo(const Vector3& point, float delay)
{
    QueuedActionInfo record = Record(AI_MOVE);
    record.location = point;
    if (QueueCommand(delay, record))
        return;
    ClearActionQueue();
    ClearActionState();
    m_kind = AI_MOVE;
    SendTo(point);
    ThinkNow();
}

// An attack radius of 0 or less means no range limit, because FindNearestSightedEnemy tests the
// range only when it is positive.
void NavigatorAIController::MoveToAggr(const Vector3& point, float attackRadius, float retreatRadius,
                                       bool goToTarget, float delay)
{
    QueuedActionInfo record = AggressiveRecord(AI_MOVE_AGGR, attackRadius, retreatRadius, goToTarget);
    record.location = point;
    if (QueueCommand(delay, record))
        return;
    ClearActionQueue();
    ClearActionState();
    m_kind = AI_MOVE_AGGR;
    m_attackRadius = attackRadius;
    m_retreatRadius = retreatRadius;
    m_goToTarget = goToTarget;
    SendTo(point);
    ThinkNow();
}

void NavigatorAIController::Wander(float delay)
{
    if (QueueCommand(delay, Record(AI_WANDER)))
        return;
    ClearActionQueue();
    ClearActionState();
    m_kind = AI_WANDER;
    SendTo(RandomMapPoint());
    ThinkNow();
}

void NavigatorAIController::FreeKill(float delay)
{
    if (QueueCommand(delay, Record(AI_FREEKILL)))
        return;
    ClearActionQueue();
    ClearActionState();
    m_kind = AI_FREEKILL;
    SendTo(RandomMapPoint());
    ThinkNow();
}

void NavigatorAIController::AttackTargetAggr(GameObject* target, float attackRadius, float retreatRadius,
                                             bool goToTarget, float delay)
{
    QueuedActionInfo record = AggressiveRecord(AI_ATTACKTARGET_AGGR, attackRadius, retreatRadius, goToTarget);
    record.object = target;
    if (QueueCommand(delay, record))
        return;
    // For a direct command this also stops the queue, so a null target below leads to the default
    // action. For a queued one clearing is blocked, the queue is still running, and ActionFinished
    // starts the next record.
    ClearActionQueue();
    // Nothing to attack: the action is over at once (a running queue moves on).
    if (!target)
    {
        ActionFinished();
        return;
    }
    ClearActionState();
    m_kind = AI_ATTACKTARGET_AGGR;
    m_attackRadius = attackRadius;
    m_retreatRadius = retreatRadius;
    m_goToTarget = goToTarget;
    m_target = target;
    if (NavigatorAI* navigator = GetNavigator())
        navigator->Follow(target);
    AimWeaponsAt(target);
    ThinkNow();
}

void NavigatorAIController::Think()
{
    GameObject* object = GetObject();
    if (!object)
        return;
    switch (m_kind)
    {
    case AI_WANDER: ThinkWander(); break;
    case AI_FREEKILL:
        if (GameObject* enemy = FindNearestSightedEnemy(0.0f))
            ThinkAttack(enemy);
        else
        {
            // The navigator keeps its last order: ThinkWander sends it on only when it is idle,
            // otherwise OnPathFinished does so at the end of the path.
            if (m_target)
                ClearActionState();
            ThinkWander();
        }
        break;
    case AI_MOVE_AGGR:
        // Shoots at what it meets on the way; told to go to its targets, it closes in on each and takes the
        // road again once none is in sight.
        if (GameObject* enemy = FindNearestSightedEnemy(m_attackRadius))
        {
            if (enemy != m_target)
            {
                m_target = enemy;
                AimWeaponsAt(enemy);
                // Without goToTarget the navigator never leaves its road, so it gets no order here
                // and needs none when the enemy is lost.
                if (NavigatorAI* navigator = m_goToTarget ? GetNavigator() : nullptr)
                    navigator->Follow(enemy);
            }
        }
        else if (m_target)
        {
            ClearActionState();
            if (m_goToTarget)
                SendTo(m_destination);
        }
        break;
    case AI_ATTACKTARGET_AGGR:
        if (!m_target || m_target->GetState() != GAMEOBJECT_ALIVE)
            ActionFinished();
        break;
    default: break; // halt, guard and move need nothing more than their command did
    }
}

void NavigatorAIController::ThinkWander()
{
    NavigatorAI* navigator = GetNavigator();
    if (navigator && navigator->GetMovementState() == NAVIGATOR_STATE_IDLE)
        SendTo(RandomMapPoint());
}

void NavigatorAIController::ThinkAttack(GameObject* target)
{
    // An unchanged target needs no new orders, so repeated thinks do not follow and aim afresh.
    if (target == m_target)
        return;
    m_target = target;
    if (NavigatorAI* navigator = GetNavigator())
        navigator->Follow(target);
    AimWeaponsAt(target);
}

void NavigatorAIController::GetDriveInput(float& steering, float& driveDistance, float& speedLimit)
{
    // These values let a unit without a navigator stand still: no steering, no drive and no speed
    // limit.
    steering = 0.0f;
    driveDistance = 0.0f;
    speedLimit = 1e30f;
    if (NavigatorAI* navigator = GetNavigator())
        navigator->GetDriveInput(steering, driveDistance, speedLimit, false);
}

Vector3 NavigatorAIController::RandomMapPoint() const
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return Vector3();
    const Vector3& lo = mode->GetWorldMin();
    const Vector3& hi = mode->GetWorldMax();
    // For a world from 0 to 1000 the margin is 100 on each side, so points fall between 100 and
    // 900.
    const float mx = (hi.x - lo.x) * navigator_controller::kWanderMargin;
    const float mz = (hi.z - lo.z) * navigator_controller::kWanderMargin;
    Random& random = GlobalRandom();
    Vector3 p(random.Range(lo.x + mx, hi.x - mx), 0.0f, random.Range(lo.z + mz, hi.z - mz));
    p.y = mode->GetTerrainHeight(p);
    return p;
}

bool NavigatorAIController::IsValidTarget(GameObject* other) const
{
    GameObject* self = GetObject();
    GameMode* mode = GetCurrentGameMode();
    GameTeamList* teams = mode ? mode->GetTeamList() : nullptr;
    if (!self || !other || other == self || !teams || !other->IsEnabledAndAlive() || !other->TakesHitDamage())
        return false;
    // Both team ids are checked before they are used to look up the relation.
    if (!IsValidTeamId(self->GetTeamId()) || !IsValidTeamId(other->GetTeamId()))
        return false;
    return teams->GetRelation(self->GetTeamId(), other->GetTeamId()) == TEAM_RELATION_ENEMY;
}

GameObject* NavigatorAIController::FindNearestSightedEnemy(float range) const
{
    GameObject* self = GetObject();
    GameMode* mode = GetCurrentGameMode();
    GameObjectSighting* sighting = mode ? mode->GetSighting() : nullptr;
    if (!self || !sighting)
        return nullptr;
    Array<GameObjectSighting::ResultInfo> seen;
    sighting->FindVisibleTargets(self, navigator_controller::kSightResults, seen);
    // Nearest first: the first enemy in range is the one.
    for (const GameObjectSighting::ResultInfo& result : seen)
    {
        if (!IsValidTarget(result.object))
            continue;
        // Later results are farther away, so the search can stop. With a range of 50, a team-mate
        // at 20 is skipped and an enemy at 40 returned, while a first enemy at 60 gives null.
        if (range > 0.0f && result.distance > range)
            break;
        return result.object;
    }
    return nullptr;
}

void NavigatorAIController::AimWeaponsAt(GameObject* target)
{
    GameObject* object = GetObject();
    if (!object)
        return;
    // Empty weapon slots and weapons without an AI of their own are passed over.
    for (Weapon* weapon : object->GetWeapons())
        if (weapon && weapon->GetWeaponAI())
            weapon->GetWeaponAI()->SetTarget(target);
}

void NavigatorAIController::ClearWeaponsTarget()
{
    GameObject* object = GetObject();
    if (!object)
        return;
    for (Weapon* weapon : object->GetWeapons())
        if (weapon && weapon->GetWeaponAI())
            weapon->GetWeaponAI()->ClearTarget();
}
