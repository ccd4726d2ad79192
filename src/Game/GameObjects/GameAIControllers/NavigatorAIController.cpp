#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"

#include "Game/GameMap/Script/defs/BoatDef.h"
#include "Game/GameMap/Script/defs/GroundCanonDef.h"
#include "Game/GameMap/Script/defs/GroundVehicleDef.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/GameAI/NavigatorAI.h"
#include "Game/GameObjects/Weapons/MortarGun.h"
#include "SDK/GameMap/Script/defs/GroundObjectDef.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectSighting.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponAI.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/math/MathUtils.h"
#include "SDK/math/Random.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

namespace navigator_controller
{
constexpr int32_t kNavigatorKind = 2;
// Sighting results asked for per think.
constexpr int kSightResults = 32;
// Target choice.
constexpr float kNoTargetCost = 1e30f;
constexpr float kCostFloor = 2500.0f;     // a distance of 50
constexpr float kRecentWindow = 20.0f;    // seconds an ally's attacker or a near shot is remembered
constexpr float kNearShotDistance = 100.0f;
constexpr int kSearchResults = 100;
constexpr float kLongScanFactor = 100.0f;
constexpr int kExplosionResults = 100;
// Backing off: a shot landing this near while firing.
constexpr float kShooterRadius = 30.0f;
constexpr int kTrailPoints = 10;
// The circle point is snapped to ground the tanks may drive (include, exclude).
constexpr uint16_t kCircleSnapFlags = 3651;
constexpr float kCircleSnapExtent = 100000.0f;
// How near a circle point counts as reached, world units: the steps round a target are some 25 apart, and
// with the move's own radius (20) a unit stood where it was.
constexpr float kCircleArrivalRadius = 5.0f;
// Cover between a unit and its target: the firing places are looked for this far round in each direction, in
// steps of half the circling angle increment, and no nearer to the target than this.
constexpr float kFiringPlaceMaxTurn = 3.1415927f;
constexpr float kFiringPlaceMinDistance = 10.0f;
// A unit that fights from its own ground: the bearings tried round it.
constexpr int kFiringPlaceBearings = 12;
// Half the width of the band a line of fire must find clear, world units.
constexpr float kLineOfFireHalfWidth = 1.0f;
// The gun's height over a unit's position when no weapon tells it, world units.
constexpr float kDefaultGunHeight = 2.0f;
// Laying the gun: a circling unit that has had no shot at its target for this long stands to lay its gun (and
// after as long again without one, inside a weapon's least range, drives out beyond it), and goes back to
// circling once it has stood the hold without one (a turret that traverses 10 degrees a second turns half round
// in 18 s). A weapon's least range is cleared by this much more.
constexpr float kLayGunAfter = 5.0f;       // seconds
constexpr float kLayGunHold = 20.0f;       // seconds
constexpr float kLeastRangeMargin = 10.0f; // world units
// A follower's arrival radius: its path ends at the last-point radius less 5, 5 from the followed object.
constexpr float kFollowArrivalRadius = -5.0f;

float Bearing(const Vector3& v) { return WrapAngle(std::atan2(v.x, v.z)); }

float Heading(const Vector3& v) { return std::atan2(v.x, v.z); }

Vector3 ForwardOf(GameObject* object) { return object->GetDirection(); }

// Sighting explosions of the last maxAge seconds around the object (newest first); false without a sighting.
bool RecentExplosions(GameObject* self, float maxAge, Array<GameObjectSighting::ExplosionInfo*>& out)
{
    GameMode* mode = GetCurrentGameMode();
    GameObjectSighting* sighting = mode ? mode->GetSighting() : nullptr;
    if (!self || !sighting)
        return false;
    sighting->GetRecentExplosions(maxAge, self->GetPosition(), kExplosionResults, out);
    return true;
}
} // namespace navigator_controller

namespace
{
// A point of a circle round a target moved onto the navigation mesh's drivable polygons; false off the mesh.
bool SnapCirclePoint(GameNavigation* navigation, const Vector3& raw, Vector3& snapped)
{
    dtPolyRef poly = 0;
    return navigation->FindNearestPointWithFlags(raw, &snapped, &poly, navigator_controller::kCircleSnapFlags,
                                                 navigator_controller::kCircleSnapExtent, true, 0.0f) &&
           poly != 0;
}
} // namespace

NavigatorAIController::NavigatorAIController()
{
    m_allowedClasses.Add(TankDef::s_typeId);
    m_allowedClasses.Add(GroundVehicleDef::s_typeId);
    m_allowedClasses.Add(GroundCanonDef::s_typeId);
    m_allowedClasses.Add(BoatDef::s_typeId);
    m_allowedClasses.Add(GroundObjectDef::s_typeId);
    m_allowedClasses.Add(ArtileryDef::s_typeId);
    StopCircling();
}

const char* NavigatorAIController::GetActionName(int32_t kind)
{
    static const char* const kNames[] = {
        "AI_HALT",     "AI_FOLLOW",   "AI_MOVE",    "AI_MOVE_PATHS",       "AI_PATROL",      "AI_WANDER",
        "AI_DEFEND",   "AI_DEFEND_AGGR", "AI_GUARD", "AI_ROAMING",         "AI_ATTACKTARGETONLY",
        "AI_FREEKILL", "AI_MOVE_AGGR", "AI_MOVE_PATHS_AGGR", "AI_MOVE_PATHS_EVASIVE", "AI_ATTACKTARGET_AGGR",
    };
    return kind >= 1 && kind <= 15 ? kNames[kind] : kNames[0];
}

NavigatorAIController::~NavigatorAIController()
{
    DeleteQueuedRecords();
    ObjectLinker::DropLinksInto(this, sizeof(*this));
}

void NavigatorAIController::DeleteRecord(QueuedActionInfo* record)
{
    // A record read from a saved state may still wait for its object's link.
    ObjectLinker::DropLinksInto(record, sizeof(*record));
    delete record;
}

void NavigatorAIController::DeleteQueuedRecords()
{
    for (QueuedActionInfo* record : m_actionQueue)
        DeleteRecord(record);
    m_actionQueue.Clear();
}

NavigatorAI* NavigatorAIController::GetNavigator() const
{
    GameAI* ai = GetActorAI();
    if (!ai || ai->GetMode() != navigator_controller::kNavigatorKind)
        return nullptr;
    return dynamic_cast<NavigatorAI*>(ai);
}

void NavigatorAIController::ResetToDefault()
{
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
    if (!object)
        return;
    RemoveQueuedActionsFor(object);
    if (object == m_circledTarget)
        StopCircling();
    if (object == GetObject())
    {
        ResetToDefault();
        ClearActionQueue();
        return;
    }
    const bool defending = m_kind == AI_DEFEND || m_kind == AI_DEFEND_AGGR;
    if (m_kind == AI_FOLLOW && object == m_followedObject)
    {
        m_followedObject = nullptr;
        ActionFinished();
    }
    else if (defending && object == m_target)
    {
        DropTarget();
        ClearWeaponsTarget();
    }
    else if (defending && object == m_defendedObject)
    {
        m_defendedObject = nullptr;
        ActionFinished();
    }
    else if (m_kind == AI_ATTACKTARGETONLY && object == m_target)
    {
        DropTarget();
        ActionFinished();
    }
    else if (m_kind == AI_ATTACKTARGET_AGGR && object == m_defendedObject)
    {
        m_defendedObject = nullptr;
        if (m_target == object)
            DropTarget();
        ClearWeaponsTarget();
        ActionFinished();
    }
    else if (object == m_target)
    {
        DropTarget();
        switch (m_kind)
        {
        case AI_ROAMING: SendTo(RandomPointOnCircle(m_roamCentre, m_roamRadius)); break;
        case AI_FREEKILL: SendTo(RandomMapPoint()); break;
        case AI_MOVE_AGGR: SendTo(m_moveDestination); break;
        case AI_MOVE_PATHS_AGGR: SendForward(); break;
        case AI_MOVE_PATHS_EVASIVE:
            if (m_pathDirection < 0)
                SendBackward();
            else
                SendForward();
            break;
        case AI_GUARD: break;
        default: ClearWeaponsTarget(); break;
        }
    }
    // No member may keep naming the object, whatever the kind.
    if (m_target == object)
        m_target = nullptr;
    if (m_defendedObject == object)
        m_defendedObject = nullptr;
    if (m_followedObject == object)
        m_followedObject = nullptr;
    ThinkNow();
}

void NavigatorAIController::OnPathFinished()
{
    GameObject* object = GetObject();
    m_inArrivalHandler = true;
    switch (m_kind)
    {
    case AI_MOVE: ActionFinished(); break;
    case AI_MOVE_PATHS:
    {
        // A point is passed once the unit is within its radius: where the navigator's path ends short of it,
        // the navigator keeps its destination and drives on to it. Taken as passed at once, every sphere (and
        // the last, the route's end) was left up to the navigator's last-point radius short.
        if (NavigatorAI* navigator = GetNavigator();
            navigator && navigator->HasDestination() && object &&
            (object->GetPosition() - m_destination).Length() >= m_arrivalRadius)
            break;
        Vector3 point;
        float radius = m_arrivalRadius;
        if (!NextPathPoint(point, radius))
        {
            ActionFinished();
            break;
        }
        m_arrivalRadius = radius;
        SendTo(point);
        ThinkNow();
        break;
    }
    case AI_PATROL:
        SendTo(RandomPointOnCircle(m_roamCentre, m_roamRadius));
        ThinkNow();
        break;
    case AI_WANDER: SendTo(RandomMapPoint()); break;
    case AI_ROAMING:
        if (!m_target)
            SendTo(RandomPointOnCircle(m_roamCentre, m_roamRadius));
        ThinkNow();
        break;
    case AI_FREEKILL:
        if (!m_target)
            SendTo(RandomMapPoint());
        ThinkNow();
        break;
    case AI_MOVE_AGGR:
    {
        // Measured over the ground as the navigator measures its arrival, and never tighter than the radius the
        // move was sent with: a unit that the navigator counts as arrived but this did not would be sent to
        // the same point, arrive again and think again, every step.
        const Vector3 offset = object ? m_moveDestination - object->GetPosition() : Vector3();
        const float distance = std::sqrt(offset.x * offset.x + offset.z * offset.z);
        if (distance < std::max(m_destinationFinishDistance, SendRadius() + 0.01f))
            ActionFinished();
        else
        {
            if (!m_target)
                SendTo(m_moveDestination);
            ThinkNow();
        }
        break;
    }
    case AI_MOVE_PATHS_AGGR: OnPathFinishedMovePathsAggr(); break;
    case AI_MOVE_PATHS_EVASIVE: OnPathFinishedMovePathsEvasive(); break;
    default: break;
    }
    m_inArrivalHandler = false;
}

void NavigatorAIController::Update()
{
    GameObject* object = GetObject();
    if (!object || !object->IsEnabledAndAlive())
        return;
    if (GameAI* ai = GetActorAI(); ai && !ai->IsEnabled())
        return;
    if (NavigatorAI* navigator = GetNavigator())
        navigator->SetPathFollowing(IsPassive());
    StepActionQueue();
    // Made before it entered the match, the unit found nothing at its first think: without this it drove off
    // towards its action's first point and looked for enemies only at the next think, 3 to 4 s later.
    if (m_searchedUnseen)
    {
        GameMode* mode = GetCurrentGameMode();
        GameObjectSighting* sighting = mode ? mode->GetSighting() : nullptr;
        if (!sighting)
            m_searchedUnseen = false;
        else if (sighting->FindTargetInfo(object))
        {
            m_searchedUnseen = false;
            ThinkNow();
            return;
        }
    }
    // The thinks come seconds apart; whether a weapon had its shot is asked every step in between.
    m_shotSinceThink = m_shotSinceThink || HasShot();
    AIController::Update();
    // Laying its gun, the unit turns its hull after the gun's bearing as the turret moves too.
    NavigatorAI* navigator = GetNavigator();
    if (m_layingTurn && m_circledTarget && navigator && navigator->GetMovementState() == NAVIGATOR_STATE_TURN)
        navigator->TurnTowards(GunBearingPoint(m_circledTarget));
}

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

bool NavigatorAIController::QueueCommand(float delay, const QueuedActionInfo& record)
{
    if (delay >= 0.0f)
        SetDelay(delay);
    if (!m_queueBuilding)
        return false;
    auto* queued = new QueuedActionInfo(record);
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
    if (!m_clearAllowed)
        return;
    DeleteQueuedRecords();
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
    m_queueCountdown = 0.0f;
    StepActionQueue();
}

void NavigatorAIController::StepActionQueue()
{
    if (!m_queueRunning)
        return;
    m_queueCountdown -= FrameTime;
    if (m_queueCountdown > 0.0f)
        return;
    // A record whose action finishes while it starts (a null object, an empty path) hands over to the next
    // one here, in this loop, so a long run of such records never nests.
    for (;;)
    {
        if (m_actionQueue.IsEmpty())
        {
            m_queueRunning = false;
            m_queueCountdown = 0.0f;
            m_pendingDelay = 0.0f;
            ResetToDefault();
            return;
        }
        QueuedActionInfo* record = m_actionQueue[0];
        m_actionQueue.RemoveAt(0);
        const bool building = m_queueBuilding;
        m_clearAllowed = false;
        m_queueStepping = true;
        m_finishedWhileStarting = false;
        RunQueued(*record);
        m_queueStepping = false;
        m_clearAllowed = true;
        m_queueBuilding = building;
        const float duration = record->duration;
        DeleteRecord(record);
        if (m_finishedWhileStarting && m_queueRunning)
        {
            m_finishedWhileStarting = false;
            m_queueCountdown = 0.0f;
            continue;
        }
        m_finishedWhileStarting = false;
        m_queueCountdown = duration;
        return;
    }
}

void NavigatorAIController::ActionFinished()
{
    if (!m_queueRunning)
    {
        ResetToDefault();
        return;
    }
    if (m_queueStepping)
    {
        m_finishedWhileStarting = true; // the stepping loop starts the next record
        return;
    }
    m_queueCountdown = 0.0f;
    StepActionQueue();
}

void NavigatorAIController::RemoveQueuedActionsFor(GameObject* object)
{
    for (int i = m_actionQueue.Length() - 1; i >= 0; --i)
        if (m_actionQueue[i]->object == object)
        {
            DeleteRecord(m_actionQueue[i]);
            m_actionQueue.RemoveAt(i);
        }
}

void NavigatorAIController::RunQueued(const QueuedActionInfo& record)
{
    switch (record.kind)
    {
    case AI_HALT: Halt(-1.0f); break;
    case AI_FOLLOW: Follow(record.object, -1.0f); break;
    case AI_ATTACKTARGETONLY: AttackTargetOnly(record.object, -1.0f); break;
    case AI_MOVE: MoveTo(record.location, -1.0f); break;
    case AI_MOVE_AGGR:
        MoveToAggr(record.location, record.attackRadius, record.retreatRadius, record.goToTarget, -1.0f);
        break;
    case AI_MOVE_PATHS: MovePaths(record.pathPoints, record.loop, -1.0f); break;
    case AI_MOVE_PATHS_AGGR:
        MovePathsAggr(record.pathPoints, record.attackRadius, record.retreatRadius, record.loop, record.goToTarget,
                      -1.0f);
        break;
    case AI_MOVE_PATHS_EVASIVE:
        MovePathsEvasive(record.pathPoints, record.attackRadius, record.retreatRadius, -1.0f);
        break;
    case AI_PATROL: Patrol(record.location, record.roamRadius, -1.0f); break;
    case AI_DEFEND:
        Defend(record.object, record.location, record.attackRadius, record.retreatRadius, record.goToTarget,
               record.simpleFollow != 0.0f, record.reposMinDist, record.reposMaxDist, record.reposAngle, -1.0f);
        break;
    case AI_DEFEND_AGGR:
        DefendAggr(record.object, record.location, record.attackRadius, record.retreatRadius, record.goToTarget,
                   record.simpleFollow != 0.0f, record.reposMinDist, record.reposMaxDist, record.reposAngle, -1.0f);
        break;
    case AI_ROAMING:
        Roaming(record.location, record.roamRadius, record.attackRadius, record.retreatRadius, record.goToTarget,
                -1.0f);
        break;
    case AI_WANDER: Wander(-1.0f); break;
    case AI_GUARD: Guard(-1.0f); break;
    case AI_FREEKILL: FreeKill(-1.0f); break;
    case AI_ATTACKTARGET_AGGR:
        AttackTargetAggr(record.object, record.attackRadius, record.retreatRadius, record.goToTarget, -1.0f);
        break;
    default: break; // a read record of no known kind
    }
}

void NavigatorAIController::StartAction(int32_t kind)
{
    ClearActionQueue();
    ClearActionState();
    m_kind = kind;
}

void NavigatorAIController::ClearActionState()
{
    m_target = nullptr;
    m_defendedObject = nullptr;
    m_followedObject = nullptr;
    m_timeOnTarget = 0.0f;
    m_keepLimit = 0.0f;
    StopCircling();
    ClearWeaponsTarget();
}

void NavigatorAIController::TakeTarget(GameObject* target)
{
    if (target != m_target)
    {
        m_timeOnTarget = 0.0f;
        m_keepLimit = 0.0f;
    }
    m_target = target;
}

void NavigatorAIController::DropTarget()
{
    m_target = nullptr;
    m_timeOnTarget = 0.0f;
    m_keepLimit = 0.0f;
}

float NavigatorAIController::SendRadius() const
{
    // An aggressive move that must come nearer than the arrival radius (a runner that has to touch a flag,
    // finishing within 5) is driven in that far: with the path ending at the arrival radius, 20 off, the unit
    // stopped there, was sent again, arrived again at once, and never came within reach.
    if (m_kind == AI_MOVE_AGGR && m_destinationFinishDistance > 0.0f)
        return std::min(m_arrivalRadius, m_destinationFinishDistance);
    return m_arrivalRadius;
}

void NavigatorAIController::SendTo(const Vector3& point)
{
    m_destination = point;
    if (NavigatorAI* navigator = GetNavigator())
        navigator->MoveTo(point, SendRadius());
}

void NavigatorAIController::FollowTarget(GameObject* target)
{
    NavigatorAI* navigator = GetNavigator();
    if (!navigator)
        return;
    navigator->Follow(target);
    // The circle points' tight radius stays with the navigator after a move to one: kept for a follow, it let
    // a unit drive on to 15 of its target, and two units on each other ended up ramming hull to hull.
    navigator->SetArrivalRadius(m_arrivalRadius);
}

void NavigatorAIController::Halt(float delay)
{
    if (QueueCommand(delay, Record(AI_HALT)))
        return;
    StartAction(AI_HALT);
    if (NavigatorAI* navigator = GetNavigator())
        navigator->Stop();
    ThinkNow();
}

bool NavigatorAIController::StartObjectCommand(const QueuedActionInfo& record, float delay)
{
    if (QueueCommand(delay, record))
        return false;
    ClearActionQueue();
    // Nothing to act on: the action is over at once (a running queue moves on).
    if (!record.object)
    {
        ActionFinished();
        return false;
    }
    ClearActionState();
    return true;
}

void NavigatorAIController::Follow(GameObject* object, float delay)
{
    QueuedActionInfo record = Record(AI_FOLLOW);
    record.object = object;
    if (!StartObjectCommand(record, delay))
        return;
    m_kind = AI_FOLLOW;
    m_followedObject = object;
    if (NavigatorAI* navigator = GetNavigator())
    {
        navigator->Follow(object);
        navigator->SetArrivalRadius(navigator_controller::kFollowArrivalRadius);
    }
    ClearWeaponsTarget();
    ThinkNow();
}

void NavigatorAIController::AttackTargetOnly(GameObject* target, float delay)
{
    QueuedActionInfo record = Record(AI_ATTACKTARGETONLY);
    record.object = target;
    if (!StartObjectCommand(record, delay))
        return;
    m_kind = AI_ATTACKTARGETONLY;
    m_target = target;
    FollowTarget(target);
    SetWeaponsTarget(target);
    ThinkNow();
}

void NavigatorAIController::Guard(float delay)
{
    if (QueueCommand(delay, Record(AI_GUARD)))
        return;
    StartAction(AI_GUARD);
    if (NavigatorAI* navigator = GetNavigator())
        navigator->Stop();
    ThinkNow();
}

void NavigatorAIController::MoveTo(const Vector3& point, float delay)
{
    QueuedActionInfo record = Record(AI_MOVE);
    record.location = point;
    if (QueueCommand(delay, record))
        return;
    StartAction(AI_MOVE);
    m_moveDestination = point;
    SendTo(point);
    ThinkNow();
}

void NavigatorAIController::MoveToAggr(const Vector3& point, float attackRadius, float retreatRadius,
                                       bool goToTarget, float delay)
{
    QueuedActionInfo record = AggressiveRecord(AI_MOVE_AGGR, attackRadius, retreatRadius, goToTarget);
    record.location = point;
    if (QueueCommand(delay, record))
        return;
    StartAction(AI_MOVE_AGGR);
    if (GameObject* object = GetObject())
        m_searchCentre = object->GetPosition();
    TakeAggression(attackRadius, retreatRadius, goToTarget);
    m_moveDestination = point;
    SendTo(point);
    ThinkNow();
}

void NavigatorAIController::Wander(float delay)
{
    if (QueueCommand(delay, Record(AI_WANDER)))
        return;
    StartAction(AI_WANDER);
    SendTo(RandomMapPoint());
    ThinkNow();
}

void NavigatorAIController::FreeKill(float delay)
{
    if (QueueCommand(delay, Record(AI_FREEKILL)))
        return;
    StartAction(AI_FREEKILL);
    SendTo(RandomMapPoint());
    ThinkNow();
}

void NavigatorAIController::AttackTargetAggr(GameObject* target, float attackRadius, float retreatRadius,
                                             bool goToTarget, float delay)
{
    QueuedActionInfo record = AggressiveRecord(AI_ATTACKTARGET_AGGR, attackRadius, retreatRadius, goToTarget);
    record.object = target;
    if (!StartObjectCommand(record, delay))
        return;
    m_kind = AI_ATTACKTARGET_AGGR;
    TakeAggression(attackRadius, retreatRadius, goToTarget);
    m_target = target;
    m_defendedObject = target;
    FollowTarget(target);
    AimWeaponsAt(target);
    ThinkNow();
}

void NavigatorAIController::Think()
{
    GameObject* object = GetObject();
    if (!object)
        return;
    m_timeOnTarget += GetThinkTimer();
    m_backingUp = false;
    m_hadShot = m_shotSinceThink || HasShot();
    m_shotSinceThink = false;
    m_layingTurn = false;
    // A target that died is no longer worth driving after or keeping for its leave-alone time.
    if (m_target && !m_target->IsEnabledAndAlive() && m_target != m_defendedObject)
        DropTarget();

    // Shot at from close by (or our own shot landed) while firing: back off and answer the shooter.
    if ((m_backOnOtherHit || m_backOnSelfHit) && m_firing)
    {
        GameObject* shooter = nullptr;
        const bool shotAt = m_backOnSelfHit && FindNearbyShooter(navigator_controller::kShooterRadius, &shooter);
        const bool hit = m_backOnOtherHit && HasHitSomething();
        if (shotAt || hit)
        {
            BackUp();
            if (shotAt)
                SetWeaponsTarget(shooter);
            return;
        }
    }

    if (m_trail.Length() > navigator_controller::kTrailPoints)
        m_trail.RemoveAt(0);
    const Vector3 position = object->GetPosition();
    if (m_trail.IsEmpty() || (position - m_trail[m_trail.Length() - 1]).Length() > m_backUpDistance)
        m_trail.Add(position);

    switch (m_kind)
    {
    case AI_HALT:
    case AI_FOLLOW:
    case AI_MOVE:
    case AI_MOVE_PATHS:
        m_target = nullptr;
        break;
    case AI_PATROL:
        m_target = nullptr;
        ThinkPatrol();
        break;
    case AI_WANDER:
        m_target = nullptr;
        ThinkWander();
        break;
    case AI_GUARD: UpdateGuard(); break;
    case AI_FREEKILL:
        UpdateFreeKill();
        UpdateCombatMovement();
        break;
    case AI_MOVE_AGGR:
        UpdateMoveAggr();
        UpdateCombatMovement();
        break;
    case AI_ATTACKTARGET_AGGR:
        UpdateAttackTargetAggr();
        UpdateCombatMovement();
        break;
    case AI_ATTACKTARGETONLY:
        // The one target only: no search, whatever else comes into sight; its death ends the action.
        if (!m_target)
        {
            ActionFinished();
            break;
        }
        FollowTarget(m_target);
        SetWeaponsTarget(m_target);
        UpdateCombatMovement();
        break;
    case AI_DEFEND:
    case AI_DEFEND_AGGR:
        UpdateDefend();
        UpdateCombatMovement();
        break;
    case AI_ROAMING:
        UpdateRoaming();
        UpdateCombatMovement();
        break;
    case AI_MOVE_PATHS_AGGR:
        UpdateMovePathsAggr();
        UpdateCombatMovement();
        break;
    case AI_MOVE_PATHS_EVASIVE:
        UpdateMovePathsEvasive();
        UpdateCombatMovement();
        break;
    default: break;
    }
}

void NavigatorAIController::BackUp()
{
    if (m_kind <= AI_WANDER || m_kind == AI_GUARD)
        return;
    GameObject* object = GetObject();
    NavigatorAI* navigator = GetNavigator();
    if (!object)
        return;
    m_backingUp = true;
    if (navigator)
        navigator->MoveBackwardTo(object->GetPosition() - navigator_controller::ForwardOf(object) * m_backUpDistance);
}

void NavigatorAIController::ThinkWander()
{
    NavigatorAI* navigator = GetNavigator();
    if (navigator && navigator->GetMovementState() == NAVIGATOR_STATE_IDLE)
        SendTo(RandomMapPoint());
}

void NavigatorAIController::ThinkPatrol()
{
    // A point the navigator found no road to leaves it idle with no arrival to come: take another.
    NavigatorAI* navigator = GetNavigator();
    if (navigator && navigator->GetMovementState() == NAVIGATOR_STATE_IDLE)
        SendTo(RandomPointOnCircle(m_roamCentre, m_roamRadius));
}

void NavigatorAIController::FollowOrSend(GameObject* target)
{
    NavigatorAI* navigator = GetNavigator();
    if (!navigator)
        return;
    if (target && m_goToTarget)
        FollowTarget(target);
    else
        navigator->MoveTo(m_destination, SendRadius());
}

bool NavigatorAIController::KeepTarget(const Vector3& centre, bool& found)
{
    found = false;
    if (m_target)
    {
        GameObject* t = FindTarget(m_retreatRadius, centre);
        if (t)
        {
            TakeTarget(t);
            found = true;
            return false;
        }
        if (m_timeOnTarget < m_keepLimit)
            return true;
        DropTarget();
        return false;
    }
    GameObject* t = FindTarget(m_attackRadius, centre);
    m_timeOnTarget = 0.0f;
    if (t)
    {
        m_target = t;
        m_keepLimit = m_leaveAloneDuration;
        found = true;
    }
    else
        m_keepLimit = 0.0f;
    return false;
}

void NavigatorAIController::UpdateGuard()
{
    GameObject* object = GetObject();
    m_target = FindTarget(1e30f, object->GetPosition());
    if (m_target)
        SetWeaponsTarget(m_target);
    else
        ClearWeaponsTarget();
}

void NavigatorAIController::UpdateFreeKill()
{
    GameObject* object = GetObject();
    GameObject* t = FindTarget(1e30f, object->GetPosition());
    if (t)
    {
        if (t != m_target)
        {
            m_keepLimit = m_leaveAloneDuration;
            m_timeOnTarget = 0.0f;
        }
        m_target = t;
        SetWeaponsTarget(t);
        FollowTarget(t);
        return;
    }
    if (m_target && m_timeOnTarget < m_keepLimit)
        return;
    const bool hadTarget = m_target != nullptr;
    DropTarget();
    ClearWeaponsTarget();
    if (m_targetListActive && m_standWhenListedDead && AreListedTargetsDead())
    {
        if (NavigatorAI* navigator = GetNavigator())
            navigator->Stop();
        return;
    }
    // Back on the road after a fight; otherwise the wander goes on as it was (a new point once idle).
    if (hadTarget)
        SendTo(m_destination);
    else
        ThinkWander();
}

void NavigatorAIController::UpdateMoveAggr()
{
    GameObject* object = GetObject();
    if (!m_target)
        m_searchCentre = object->GetPosition();
    bool found = false;
    if (KeepTarget(m_searchCentre, found))
        return;
    if (found)
    {
        SetWeaponsTarget(m_target);
        FollowOrSend(m_target);
        return;
    }
    ClearWeaponsTarget();
    FollowOrSend(nullptr);
}

void NavigatorAIController::UpdateAttackTargetAggr()
{
    GameObject* object = GetObject();
    // The named target died: the attack is over (a running queue moves on).
    if (!m_defendedObject || m_defendedObject->GetState() != GAMEOBJECT_ALIVE)
    {
        ActionFinished();
        return;
    }
    const bool hadTarget = m_target != nullptr;
    bool found = false;
    if (KeepTarget(object->GetPosition(), found))
        return;
    if (!found)
    {
        m_target = m_defendedObject;
        m_timeOnTarget = 0.0f;
        if (!hadTarget)
            m_keepLimit = 0.0f;
    }
    FollowTarget(found && m_goToTarget ? m_target : m_defendedObject);
    SetWeaponsTarget(m_target);
}

void NavigatorAIController::GetDriveInput(float& steering, float& driveDistance, float& speedLimit)
{
    steering = 0.0f;
    driveDistance = 0.0f;
    speedLimit = 1e30f;
    if (NavigatorAI* navigator = GetNavigator())
        navigator->GetDriveInput(steering, driveDistance, speedLimit, false);
}

Vector3 NavigatorAIController::RandomMapPoint()
{
    // The terrain's own box: the match's world extent reaches far past the ground the tanks can drive.
    Scene* scene = GetScene();
    GeoTerrain* terrain = scene ? scene->world.terrain : nullptr;
    if (!terrain)
        return Vector3();
    const CenteredBox& box = terrain->GetBounds();
    Vector3 p;
    RandomPointInBox(p, box.centre - box.half, box.centre + box.half);
    const float height = terrain->GetHeight(p.x, p.z);
    p.y = height < 0.0f ? 0.0f : height;
    return p;
}

bool NavigatorAIController::IsValidTarget(GameObject* other) const
{
    GameObject* self = GetObject();
    GameMode* mode = GetCurrentGameMode();
    GameTeamList* teams = mode ? mode->GetTeamList() : nullptr;
    if (!self || !other || other == self || !teams || !other->IsEnabledAndAlive())
        return false;
    if (!IsValidTeamId(self->GetTeamId()) || !IsValidTeamId(other->GetTeamId()) ||
        teams->GetRelation(self->GetTeamId(), other->GetTeamId()) != TEAM_RELATION_ENEMY)
        return false;
    ObjectDef* def = other->GetDefinition();
    if (m_targetListActive)
    {
        // The listed targets and nothing else, whatever their class or stealth.
        for (ObjectDef* listed : m_targetDefs)
            if (listed && listed == def)
                return true;
        return false;
    }
    if (!other->TakesHitDamage() || m_allowedClasses.IsEmpty())
        return false;
    // An object made without a definition has no class to weigh: its AI-target flag decides.
    bool allowed = def == nullptr;
    for (int id : m_allowedClasses)
        if (def && def->IsA(id))
        {
            allowed = true;
            break;
        }
    if (!allowed)
        return false;
    GameObjectStealth* stealth = self->GetStealth();
    if (stealth && !other->IsAlwaysSighted())
        return stealth->IsDetected(other);
    return true;
}

// --- target choice ------------------------------------------------------------------------------------------

float NavigatorAIController::TargetCost(GameObject* object, const Vector3& point) const
{
    if (!object)
        return navigator_controller::kNoTargetCost;
    const float maxLife = object->GetMaxLife();
    // Without a maximum life there is no damage to weigh: the object counts as whole.
    const float w = maxLife > 0.0f ? std::min(1.0f, (3.0f * object->GetLife() / maxLife + 1.0f) * 0.25f) : 1.0f;
    const Vector3 d = object->GetPosition() - point;
    return d.LengthSquared() * w * w;
}

float NavigatorAIController::TargetCostFromSelf(GameObject* object) const
{
    GameObject* self = GetObject();
    return self ? TargetCost(object, self->GetPosition()) : navigator_controller::kNoTargetCost;
}

GameObject* NavigatorAIController::PickCheapestHittable(const Array<GameObject*>& candidates) const
{
    GameObject* self = GetObject();
    if (!self)
        return nullptr;
    float bestCost = navigator_controller::kNoTargetCost;
    GameObject* best = nullptr;
    for (GameObject* candidate : candidates)
    {
        if (!IsValidTarget(candidate))
            continue;
        for (Weapon* weapon : self->GetWeapons())
        {
            WeaponAI* ai = weapon ? weapon->GetWeaponAI() : nullptr;
            if (!ai)
                continue;
            if (!ai->CanEngage(candidate) && !IsPassive())
                continue;
            const float cost = TargetCostFromSelf(candidate);
            if (cost < bestCost)
            {
                bestCost = cost;
                best = candidate;
            }
            break;
        }
    }
    return best;
}

GameObject* NavigatorAIController::ChooseTarget(const Array<GameObject*>& candidates, const Vector3& centre,
                                                float maxCost)
{
    Array<GameObject*> allyAttackers;
    Array<GameObject*> nearShooters;
    for (GameObject* candidate : candidates)
    {
        if (WasAllyAttackedBy(candidate))
            allyAttackers.Add(candidate);
        if (WasShotNearBy(candidate))
            nearShooters.Add(candidate);
    }
    GameObject* a = PickCheapestHittable(allyAttackers);
    if (a && TargetCost(a, centre) > maxCost)
        a = nullptr;
    GameObject* b = PickCheapestHittable(nearShooters);
    if (b && TargetCost(b, centre) > maxCost)
        b = nullptr;
    GameObject* c = PickCheapestHittable(candidates);

    GameObject* chosen = m_target;
    float h = TargetCostFromSelf(m_target);
    if (m_target && maxCost < h)
    {
        chosen = nullptr;
        h = navigator_controller::kNoTargetCost;
    }
    const float floor = navigator_controller::kCostFloor;
    if (c)
    {
        const float cost = TargetCostFromSelf(c);
        if (cost < std::max(h, floor) * 0.5f)
        {
            chosen = c;
            h = cost;
        }
    }
    if (b)
    {
        const float cost = TargetCostFromSelf(b);
        if (cost < std::max(h, floor) * 2.0f)
        {
            chosen = b;
            h = cost;
        }
    }
    if (a && TargetCostFromSelf(a) < std::max(h, floor) * 4.0f)
        chosen = a;
    return chosen;
}

GameObject* NavigatorAIController::FindTarget(float radius, const Vector3& centre)
{
    GameObject* self = GetObject();
    GameMode* mode = GetCurrentGameMode();
    GameObjectSighting* sighting = mode ? mode->GetSighting() : nullptr;
    GameObjectSighting::TargetInfo* record = sighting && self ? sighting->FindTargetInfo(self) : nullptr;
    if (!record)
    {
        m_searchedUnseen = sighting != nullptr;
        return nullptr;
    }
    m_searchedUnseen = false;
    const float range = record->rangeFactor;
    float searchRange = range;
    // Under fire the unit looks twice as far; after a run of empty searches it looks across the map once.
    if (FindNearbyShooter(navigator_controller::kNearShotDistance, nullptr))
        searchRange *= 2.0f;
    if (m_failedSearches >= m_longScanPeriod)
    {
        searchRange *= navigator_controller::kLongScanFactor;
        m_failedSearches = 0;
    }
    record->rangeFactor = searchRange;
    Array<GameObjectSighting::ResultInfo> seen;
    sighting->FindVisibleTargets(self, navigator_controller::kSearchResults, seen);
    // The record may have gone with a removed object during the query; look it up again.
    if (GameObjectSighting::TargetInfo* again = sighting->FindTargetInfo(self))
        again->rangeFactor = range;

    Array<GameObject*> candidates;
    for (const GameObjectSighting::ResultInfo& result : seen)
        if (IsValidTarget(result.object))
            candidates.Add(result.object);
    const float maxCost = radius * radius;
    GameObject* t = ChooseTarget(candidates, centre, maxCost);
    if (!t || TargetCost(t, centre) > maxCost)
    {
        ++m_failedSearches;
        return nullptr;
    }
    return t;
}

bool NavigatorAIController::HasHitSomething() const
{
    GameObject* self = GetObject();
    Array<GameObjectSighting::ExplosionInfo*> explosions;
    if (!navigator_controller::RecentExplosions(self, GetThinkTimer(), explosions))
        return false;
    for (const GameObjectSighting::ExplosionInfo* e : explosions)
        if (e->shooter == self && e->victim)
            return true;
    return false;
}

bool NavigatorAIController::WasAllyAttackedBy(GameObject* object) const
{
    GameObject* self = GetObject();
    GameMode* mode = GetCurrentGameMode();
    GameTeamList* teams = mode ? mode->GetTeamList() : nullptr;
    Array<GameObjectSighting::ExplosionInfo*> explosions;
    if (!object || !teams || !navigator_controller::RecentExplosions(self, navigator_controller::kRecentWindow, explosions))
        return false;
    for (const GameObjectSighting::ExplosionInfo* e : explosions)
        if (e->shooter == object && e->victim && IsValidTeamId(e->victim->GetTeamId()) &&
            IsValidTeamId(self->GetTeamId()) &&
            teams->GetRelation(self->GetTeamId(), e->victim->GetTeamId()) == TEAM_RELATION_ALLIED)
            return true;
    return false;
}

bool NavigatorAIController::WasShotNearBy(GameObject* object) const
{
    GameObject* self = GetObject();
    GameMode* mode = GetCurrentGameMode();
    Array<GameObjectSighting::ExplosionInfo*> explosions;
    if (!object || !mode || !mode->GetTeamList() ||
        !navigator_controller::RecentExplosions(self, navigator_controller::kRecentWindow, explosions))
        return false;
    const float limit = navigator_controller::kNearShotDistance * navigator_controller::kNearShotDistance;
    for (const GameObjectSighting::ExplosionInfo* e : explosions)
    {
        const Vector3 d = e->position - self->GetPosition();
        if (e->shooter == object && d.LengthSquared() < limit)
            return true;
    }
    return false;
}

bool NavigatorAIController::FindNearbyShooter(float radius, GameObject** shooter) const
{
    GameObject* self = GetObject();
    GameMode* mode = GetCurrentGameMode();
    Array<GameObjectSighting::ExplosionInfo*> explosions;
    if (!mode || !mode->GetTeamList() || !navigator_controller::RecentExplosions(self, GetThinkTimer(), explosions))
        return false;
    float best = radius * radius;
    GameObject* found = nullptr;
    for (const GameObjectSighting::ExplosionInfo* e : explosions)
    {
        if (!IsValidTarget(e->shooter))
            continue;
        const Vector3 d = e->position - self->GetPosition();
        const float distance = d.LengthSquared();
        if (distance < best)
        {
            best = distance;
            found = e->shooter;
        }
    }
    if (found && shooter)
        *shooter = found;
    return found != nullptr;
}

void NavigatorAIController::SetWeaponsTarget(GameObject* target)
{
    GameObject* object = GetObject();
    if (!object)
        return;
    for (Weapon* weapon : object->GetWeapons())
        if (weapon && weapon->GetWeaponAI())
        {
            if (target)
                weapon->GetWeaponAI()->SetTarget(target);
            else
                weapon->GetWeaponAI()->ClearTarget();
        }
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

bool NavigatorAIController::IsFiring() const
{
    GameObject* object = GetObject();
    if (!object)
        return false;
    for (Weapon* weapon : object->GetWeapons())
        if (weapon && weapon->GetWeaponAI() && weapon->GetWeaponAI()->GetFire())
            return true;
    return false;
}

bool NavigatorAIController::HasShot() const
{
    GameObject* object = GetObject();
    if (!object)
        return false;
    for (Weapon* weapon : object->GetWeapons())
    {
        WeaponAI* ai = weapon ? weapon->GetWeaponAI() : nullptr;
        if (!ai)
            continue;
        // The mortar needs no aim: it has its shot while a salvo is under way and, loaded or reloading, while
        // its target lies within its range limits.
        if (auto* mortar = dynamic_cast<MortarGun*>(weapon))
        {
            if (mortar->IsSalvoActive() || (mortar->IsEnabled() && mortar->InReach(ai->GetTarget())))
                return true;
        }
        else if (ai->GetFire())
            return true;
    }
    return false;
}

bool NavigatorAIController::AreListedTargetsDead() const
{
    for (ObjectDef* def : m_targetDefs)
    {
        GameObject* object = def ? def->GetObject() : nullptr;
        if (object && object->IsEnabledAndAlive())
            return false;
    }
    return true;
}

// --- options ------------------------------------------------------------------------------------------------

void NavigatorAIController::SetPassive(bool passive)
{
    m_passive = passive;
    if (NavigatorAI* navigator = GetNavigator())
        navigator->SetPathFollowing(IsPassive());
}

void NavigatorAIController::SetBackwardManeuvers(bool onOtherHit, bool onSelfHit)
{
    m_backOnOtherHit = onOtherHit;
    m_backOnSelfHit = onSelfHit;
}

void NavigatorAIController::SetKillTargetManeuvers(bool enabled, float angleIncrement, float minDist, float maxDist,
                                                   float nextDist, float sleepDuration, float additionalMaxDist,
                                                   float changeDirProbability)
{
    m_killManeuvers = enabled;
    m_circleAngleIncrement = angleIncrement;
    m_circleMinDist = minDist;
    m_circleMaxDist = maxDist;
    m_circleNextDist = nextDist;
    m_circleSleepDuration = sleepDuration;
    m_circleAdditionalMaxDist = additionalMaxDist;
    m_circleChangeDirProbability = changeDirProbability;
    StopCircling();
}

void NavigatorAIController::SetMovementHaltWhenShooting(bool enabled, float minDist, bool rotationEnabled,
                                                        float rotationAngle)
{
    m_haltWhenShooting = enabled;
    m_haltMinDist = minDist;
    m_haltRotation = rotationEnabled;
    m_haltRotationAngle = rotationAngle;
}

void NavigatorAIController::SetTargetDefs(const Array<ObjectDef*>& defs)
{
    m_targetDefs.Clear();
    for (ObjectDef* def : defs)
        m_targetDefs.Add(def);
    DropTarget();
}

// --- combat manoeuvres --------------------------------------------------------------------------------------

void NavigatorAIController::StopCircling()
{
    m_circledTarget = nullptr;
    m_currentBearing = 0.0f;
    m_desiredBearing = 0.0f;
    m_currentDistance = 0.0f;
    m_desiredDistance = 0.0f;
    m_firing = false;
    m_sleepCountdown = 0.0f;
    m_secondAccumulator = 0.0f;
    m_circleDirection = GlobalRandom().Unit() < 0.5f ? -1.0f : 1.0f;
    m_circlePoint = Vector3();
    m_seekingLineOfFire = false;
    m_noShotTime = 0.0f;
    m_layingGun = false;
    m_layingTime = 0.0f;
    m_layingPlace = Vector3();
    m_layingDistance = 0.0f;
    m_layingMovedOut = false;
    m_layingTurn = false;
}

bool NavigatorAIController::HasLineOfFire(GameObject* target) const
{
    GameObject* self = GetObject();
    return !self || HasLineOfFireFrom(self->GetPosition(), target);
}

bool NavigatorAIController::HasLineOfFireFrom(const Vector3& point, GameObject* target) const
{
    GameObject* self = GetObject();
    GameMode* mode = GetCurrentGameMode();
    PhysicsWorld* world = mode ? mode->GetPhysicsWorld() : nullptr;
    if (!self || !target || !world)
        return true;
    // The gun's height over the unit: its first aimed weapon's muzzle.
    float height = navigator_controller::kDefaultGunHeight;
    WeaponLaunchParams launch;
    if (FirstAimedLaunch(launch))
        height = std::max(1.0f, launch.muzzle.y - self->GetPosition().y);
    const Vector3 from = point + Vector3(0.0f, height, 0.0f);
    const Vector3 to = target->GetPosition() + Vector3(0.0f, height, 0.0f);
    // The muzzle stands off the unit's centre and the shell has a width: a line that only grazes the corner of
    // cover is no line of fire, so two more rays run beside the middle one.
    Vector3 side(to.z - from.z, 0.0f, from.x - to.x);
    const float length = side.Length();
    side = length > 0.0f ? side * (navigator_controller::kLineOfFireHalfWidth / length) : Vector3();
    for (float s : {0.0f, 1.0f, -1.0f})
    {
        PhysicsCollisionInfo hit;
        if (!world->RayTest(from + side * s, to + side * s, hit, kCollisionGroundRayMask))
            continue;
        // A building or prop that is the target itself is no cover.
        CollisionBody* body = hit.GetBodyB();
        if (!body || body->AsGameObject() != target)
            return false;
    }
    return true;
}

bool NavigatorAIController::FirstAimedLaunch(WeaponLaunchParams& launch) const
{
    GameObject* self = GetObject();
    if (!self)
        return false;
    for (Weapon* weapon : self->GetWeapons())
    {
        WeaponAI* ai = weapon ? weapon->GetWeaponAI() : nullptr;
        if (ai && ai->GetLaunchParams(launch))
            return true;
    }
    return false;
}

float NavigatorAIController::GetWeaponsLeastRange() const
{
    GameObject* self = GetObject();
    float least = 0.0f;
    if (!self)
        return least;
    for (Weapon* weapon : self->GetWeapons())
    {
        // The mortar lobs its shells no nearer than its least range; a switched-off one fires nowhere. Its salvos
        // come from its clip alone (no ammunition entry is spent), so it always has shells to come.
        auto* mortar = dynamic_cast<MortarGun*>(weapon);
        if (mortar && mortar->IsEnabled() && mortar->GetWeaponAI() &&
            mortar->maxRange > mortar->minRange + navigator_controller::kLeastRangeMargin)
            least = std::max(least, mortar->minRange);
    }
    return least;
}

Vector3 NavigatorAIController::GunBearingPoint(GameObject* target) const
{
    GameObject* self = GetObject();
    if (!self || !target)
        return target ? target->GetPosition() : Vector3();
    const Vector3 own = self->GetPosition();
    Vector3 v = target->GetPosition() - own;
    v.y = 0.0f;
    WeaponLaunchParams launch;
    const Vector3 forward = navigator_controller::ForwardOf(self);
    if (!FirstAimedLaunch(launch) || (v.x == 0.0f && v.z == 0.0f) ||
        (launch.direction.x == 0.0f && launch.direction.z == 0.0f) || (forward.x == 0.0f && forward.z == 0.0f))
        return target->GetPosition();
    // How far round from the hull's nose the gun points; the hull turns so that the target lies that far round.
    const float offset =
        AngleDifference(navigator_controller::Heading(launch.direction), navigator_controller::Heading(forward));
    const float heading = navigator_controller::Heading(v) - offset;
    return own + Vector3(std::sin(heading), 0.0f, std::cos(heading)) * v.Length();
}

bool NavigatorAIController::FindFiringPlaceAround(const Vector3& centre, float radius, GameObject* target,
                                                  Vector3& place) const
{
    return FindFiringPlaceOnRings(centre, {radius, radius * 0.5f}, target, place);
}

bool NavigatorAIController::FindFiringPlaceOnCircle(const Vector3& centre, float radius, GameObject* target,
                                                    Vector3& place) const
{
    return FindFiringPlaceOnRings(centre, {radius}, target, place);
}

bool NavigatorAIController::FindFiringPlaceOnRings(const Vector3& centre, std::initializer_list<float> rings,
                                                   GameObject* target, Vector3& place) const
{
    GameObject* self = GetObject();
    GameMode* mode = GetCurrentGameMode();
    GameNavigation* navigation = mode ? mode->GetNavigation() : nullptr;
    if (!self || !target || !navigation || !navigation->IsLoaded())
        return false;
    const Vector3 own = self->GetPosition();
    float best = 1e30f;
    for (float ring : rings)
    {
        if (!(ring > 0.0f))
            continue;
        for (int k = 0; k < navigator_controller::kFiringPlaceBearings; ++k)
        {
            const float a = 2.0f * MathPi * static_cast<float>(k) / navigator_controller::kFiringPlaceBearings;
            const Vector3 raw = centre + Vector3(std::sin(a), 0.0f, std::cos(a)) * ring;
            Vector3 snapped;
            if (!SnapCirclePoint(navigation, raw, snapped))
                continue;
            const Vector3 off = snapped - own;
            const float d = off.x * off.x + off.z * off.z;
            if (d >= best || !HasLineOfFireFrom(snapped, target))
                continue;
            best = d;
            place = snapped;
        }
    }
    return best < 1e30f;
}

bool NavigatorAIController::FindFiringPlace(Vector3& place) const
{
    GameObject* self = GetObject();
    GameMode* mode = GetCurrentGameMode();
    GameNavigation* navigation = mode ? mode->GetNavigation() : nullptr;
    if (!self || !m_circledTarget || !navigation || !navigation->IsLoaded())
        return false;
    const Vector3 own = self->GetPosition();
    const Vector3 target = m_circledTarget->GetPosition();
    const float bearing = GetCircleBearing();
    const float current = std::clamp(GetCircleDistance(), m_circleMinDist, m_circleMaxDist);
    const float middle = (m_circleMinDist + m_circleMaxDist) * 0.5f;
    const float step = std::max(0.1f, m_circleAngleIncrement * 0.5f);
    const int steps = std::max(1, static_cast<int>(navigator_controller::kFiringPlaceMaxTurn / step));
    // The first clear place each way round (the circling direction first), then the one with the shorter path.
    Vector3 found[2];
    bool have[2] = {false, false};
    for (int side = 0; side < 2; ++side)
    {
        const float direction = side == 0 ? m_circleDirection : -m_circleDirection;
        for (int k = 1; k <= steps && !have[side]; ++k)
        {
            for (float distance : {current, middle})
            {
                const float a = WrapAngle(bearing + direction * step * static_cast<float>(k) + MathPi);
                const Vector3 raw = target + Vector3(std::sin(a), 0.0f, std::cos(a)) * distance;
                Vector3 snapped;
                if (!SnapCirclePoint(navigation, raw, snapped))
                    continue;
                const Vector3 off = snapped - target;
                if (off.x * off.x + off.z * off.z <
                    navigator_controller::kFiringPlaceMinDistance * navigator_controller::kFiringPlaceMinDistance)
                    continue;
                if (!HasLineOfFireFrom(snapped, m_circledTarget))
                    continue;
                found[side] = snapped;
                have[side] = true;
                break;
            }
        }
    }
    if (!have[0] && !have[1])
        return false;
    if (have[0] != have[1])
    {
        place = have[0] ? found[0] : found[1];
        return true;
    }
    float length[2];
    for (int side = 0; side < 2; ++side)
    {
        Array<Vector3> points;
        navigation->FindStraightPath(own, found[side], points);
        length[side] = points.Length() < 2 ? 1e30f : 0.0f;
        for (int i = 1; i < points.Length(); ++i)
            length[side] += (points[i] - points[i - 1]).Length();
    }
    place = length[1] < length[0] ? found[1] : found[0];
    return true;
}

float NavigatorAIController::GetCircleBearing() const
{
    GameObject* self = GetObject();
    if (!self || !m_circledTarget)
        return 0.0f;
    return navigator_controller::Bearing(m_circledTarget->GetPosition() - self->GetPosition());
}

float NavigatorAIController::GetCircleDistance() const
{
    GameObject* self = GetObject();
    if (!self || !m_circledTarget)
        return 0.0f;
    return (m_circledTarget->GetPosition() - self->GetPosition()).Length();
}

void NavigatorAIController::ComputeCirclePoint()
{
    if (!m_circledTarget)
        return;
    const float a = WrapAngle(m_desiredBearing + MathPi);
    const Vector3 raw =
        m_circledTarget->GetPosition() + Vector3(std::sin(a), 0.0f, std::cos(a)) * m_desiredDistance;
    m_circlePoint = raw;
    GameMode* mode = GetCurrentGameMode();
    GameNavigation* navigation = mode ? mode->GetNavigation() : nullptr;
    if (navigation && navigation->IsLoaded())
    {
        Vector3 snapped;
        if (SnapCirclePoint(navigation, raw, snapped))
            m_circlePoint = snapped;
    }
    m_desiredBearing = GetCircleBearing();
    m_desiredDistance = GetCircleDistance();
}

void NavigatorAIController::CheckCirclePath()
{
    GameObject* self = GetObject();
    GameMode* mode = GetCurrentGameMode();
    GameNavigation* navigation = mode ? mode->GetNavigation() : nullptr;
    if (!self || !m_circledTarget || !navigation)
        return;
    const Vector3 target = m_circledTarget->GetPosition();
    Array<Vector3> points;
    navigation->FindStraightPath(m_circlePoint, target, points);
    float length = points.Length() < 2 ? 1e30f : 0.0f;
    for (int i = 1; i < points.Length(); ++i)
        length += (points[i] - points[i - 1]).Length();
    const float straight = (target - m_circlePoint).Length();
    // The point lies behind an obstacle from the target: circle the other way instead. The step the other way
    // starts from where the unit stands and goes one angle increment round: a point taken at the unit's own
    // bearing and distance is the unit's own place, where it arrived at once and stood until its next think.
    if (length > 1.5f * straight && GetCircleDistance() < m_circleMaxDist)
    {
        m_desiredDistance = GetCircleDistance();
        m_circleDirection = -m_circleDirection;
        m_desiredBearing = GetCircleBearing() + m_circleDirection * m_circleAngleIncrement;
        ComputeCirclePoint();
        if (NavigatorAI* navigator = GetNavigator())
            navigator->MoveTo(m_circlePoint, std::min(m_arrivalRadius, navigator_controller::kCircleArrivalRadius));
    }
}

void NavigatorAIController::ComputeTurnPoint(const Vector3& targetPosition, Vector3& point)
{
    GameObject* self = GetObject();
    if (!self)
    {
        point = targetPosition;
        return;
    }
    const Vector3 own = self->GetPosition();
    const Vector3 v = targetPosition - own;
    // A target on the unit's own spot gives no direction to turn about.
    if (v.x * v.x + v.z * v.z <= 0.0f)
    {
        point = own;
        return;
    }
    const float diff = AngleDifference(navigator_controller::Heading(navigator_controller::ForwardOf(self)),
                                       navigator_controller::Heading(v));
    const float side = diff >= 0.0f ? 1.0f : -1.0f;
    const float angle = side * GlobalRandom().Range(0.0f, m_haltRotationAngle);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    point = own + Vector3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}

void NavigatorAIController::UpdateCombatMovement()
{
    GameMode* mode = GetCurrentGameMode();
    GameObject* self = GetObject();
    if (!self || !mode || !mode->GetNavigation())
        return;
    NavigatorAI* navigator = GetNavigator();
    m_firing = IsFiring();

    // Far enough away, a firing unit stops (turned a little aside) to shoot.
    if (m_haltWhenShooting && m_target && m_firing &&
        (m_target->GetPosition() - self->GetPosition()).Length() > m_haltMinDist)
    {
        if (navigator)
        {
            if (m_haltRotation)
            {
                Vector3 point;
                ComputeTurnPoint(m_target->GetPosition(), point);
                navigator->TurnTowards(point);
            }
            else
                navigator->Stop();
        }
        return;
    }
    // A roaming unit that does not go to its target shoots from where it drives; standing at its point with
    // cover between it and its target, it stood there for as long as it kept the target (the sighting sees
    // through cover). It moves to a place of its roaming ground with a line of fire.
    // (Its think has just sent it to its point again, so the navigator is not idle: it stands when it is there.)
    const Vector3 toPoint = m_destination - self->GetPosition();
    const float pointRadius = std::max(SendRadius(), navigator_controller::kCircleArrivalRadius) + 1.0f;
    if (m_kind == AI_ROAMING && m_target && navigator && navigator->GetTarget() != m_target &&
        toPoint.x * toPoint.x + toPoint.z * toPoint.z < pointRadius * pointRadius && !HasLineOfFire(m_target))
    {
        Vector3 place;
        if (FindFiringPlaceAround(m_roamCentre, m_roamRadius, m_target, place))
        {
            m_destination = place;
            navigator->MoveTo(place, std::min(m_arrivalRadius, navigator_controller::kCircleArrivalRadius));
        }
    }
    if (!m_killManeuvers)
        return;

    GameObject* candidate = navigator && m_target && navigator->GetTarget() == m_target ? m_target : nullptr;
    if (candidate != m_circledTarget)
    {
        StopCircling();
        m_circledTarget = candidate;
        if (candidate)
        {
            m_currentBearing = GetCircleBearing();
            m_currentDistance = GetCircleDistance();
            // The circle starts from where the unit stands: with the desired place left at zero bearing and
            // distance, a target nearer than the maximum distance was never circled, and the unit was sent to
            // the circle point's zero, the world's origin.
            m_desiredBearing = m_currentBearing;
            m_desiredDistance = m_currentDistance;
        }
    }
    if (!m_circledTarget)
        return;

    m_secondAccumulator += FrameTime;
    if (m_secondAccumulator > 1.0f)
    {
        m_secondAccumulator -= 1.0f;
        if (GlobalRandom().Unit() < m_circleChangeDirProbability)
            m_circleDirection = -m_circleDirection;
    }
    m_currentBearing = GetCircleBearing();
    m_currentDistance = GetCircleDistance();
    // Standing at its circle point the unit has taken its step round the target. Sent there again it arrived
    // at once, thought again and was sent there again, a planning each time, and it stepped on only once its
    // distance to the target happened to come back within the next distance of the one it left from.
    const bool atCirclePoint = CircleArrived();
    const float circleRadius = std::min(m_arrivalRadius, navigator_controller::kCircleArrivalRadius);

    // Cover (a rock, a building, a rise of the ground) stands between the unit and its target: it can neither
    // hit nor be hit from here, and circling on from a place with no shot, or following the target to its
    // standoff behind the cover, left it standing there. It drives round to a place with a line of fire.
    if (!HasLineOfFire(m_circledTarget))
    {
        if (!m_seekingLineOfFire || atCirclePoint || !HasLineOfFireFrom(m_circlePoint, m_circledTarget))
        {
            Vector3 place;
            m_seekingLineOfFire = FindFiringPlace(place);
            if (m_seekingLineOfFire)
                m_circlePoint = place;
        }
        if (m_seekingLineOfFire)
        {
            m_layingGun = false;
            m_noShotTime = 0.0f;
            m_sleepCountdown = 0.0f;
            m_desiredBearing = m_currentBearing;
            m_desiredDistance = m_currentDistance;
            if (navigator)
                navigator->MoveTo(m_circlePoint, circleRadius);
            return;
        }
    }
    else if (m_seekingLineOfFire)
    {
        // The line came clear on the way: the unit stops there and fights from where it stands (driving on to
        // the place it chose, its shots on the move went wide); the steps round the target start from here at
        // the next think.
        m_seekingLineOfFire = false;
        m_desiredBearing = m_currentBearing;
        m_desiredDistance = m_currentDistance;
        m_circlePoint = self->GetPosition();
        if (navigator)
            navigator->Stop();
        return;
    }

    if (UpdateGunLaying(navigator, circleRadius))
        return;

    if (m_sleepCountdown > 0.0f)
    {
        if (!m_firing)
            m_sleepCountdown = 0.0f;
        m_sleepCountdown -= FrameTime;
    }
    else
    {
        bool moved = false;
        if (m_currentDistance > m_circleMaxDist)
        {
            m_desiredDistance = (m_circleMinDist + m_circleMaxDist) * 0.5f;
            m_desiredBearing = m_currentBearing + m_circleDirection * m_circleAngleIncrement;
            moved = true;
        }
        else if (atCirclePoint ||
                 (std::fabs(m_desiredDistance - m_currentDistance) < m_circleNextDist &&
                  std::fabs(AngleDifference(m_desiredBearing, m_currentBearing)) <
                      (m_circleNextDist / m_circleMinDist + m_circleAngleIncrement) * 2.0f))
        {
            if (m_firing)
                m_sleepCountdown = m_circleSleepDuration;
            // From its point the step is taken from where it stands: the bearing kept is the one it had when
            // the point was chosen, one step back.
            if (atCirclePoint)
                m_desiredBearing = m_currentBearing;
            m_desiredBearing += m_circleDirection * m_circleAngleIncrement;
            m_desiredDistance = GlobalRandom().Range(m_circleMinDist, m_circleMaxDist);
            moved = true;
        }
        if (moved)
        {
            ComputeCirclePoint();
            CheckCirclePath();
            // A step round the target that ends behind cover is taken to the nearest place with a shot instead.
            // So is a step that leads nowhere: with the ground beyond the unit not drivable (water, a cliff
            // edge), every point on its side of the target snapped back to where it stood, hull to hull with
            // the target, where its gun could not dip to it; it arrived at once, stood, and stepped to the
            // same place at every think for as long as the target stood.
            Vector3 place;
            if ((!HasLineOfFireFrom(m_circlePoint, m_circledTarget) || CircleArrived()) && FindFiringPlace(place))
                m_circlePoint = place;
        }
    }
    if (!navigator)
        return;
    if (!m_firing && GlobalRandom().Unit() < 0.5f)
        FollowTarget(m_circledTarget);
    else if (CircleArrived())
        navigator->Stop(); // holds the point it reached while it sleeps there firing
    else
        navigator->MoveTo(m_circlePoint, circleRadius);
}

// Circling keeps the hull turning, and a gun whose turret traverses slower than the hull turns (a turret whose
// card was knocked off) never comes to bear: such a unit circled a tank that stood without tracks for minutes,
// within the least range of its mortar, and got a shot one step in fourteen. A unit that has had no shot for a
// while stands and turns its hull so that its gun bears. Still without a shot there, with its target inside a
// weapon's least range, it drives out beyond that range to a place with a line of fire, so that weapon can
// fire too, and lays its gun there. While it has its shot it stands; after long enough without one it circles
// again.
bool NavigatorAIController::UpdateGunLaying(NavigatorAI* navigator, float arrivalRadius)
{
    GameObject* self = GetObject();
    if (!self || !m_circledTarget)
        return false;
    const bool shot = m_hadShot;
    const float elapsed = GetThinkTimer();
    if (!m_layingGun)
    {
        m_noShotTime = shot ? 0.0f : m_noShotTime + elapsed;
        if (m_noShotTime < navigator_controller::kLayGunAfter)
            return false;
        m_layingGun = true;
        m_layingTime = 0.0f;
        m_noShotTime = 0.0f;
        m_layingDistance = 0.0f;
        m_layingMovedOut = false;
    }
    m_layingTime = shot ? 0.0f : m_layingTime + elapsed;
    if (!m_layingMovedOut && m_layingTime > navigator_controller::kLayGunAfter)
    {
        m_layingMovedOut = true;
        const float least = GetWeaponsLeastRange();
        Vector3 place;
        if (least > 0.0f && m_currentDistance < least &&
            FindFiringPlaceOnCircle(m_circledTarget->GetPosition(), least + navigator_controller::kLeastRangeMargin,
                                    m_circledTarget, place))
        {
            m_layingPlace = place;
            m_layingDistance = least + navigator_controller::kLeastRangeMargin * 0.5f;
        }
    }
    if (m_layingDistance > 0.0f && m_currentDistance >= m_layingDistance)
    {
        // Out beyond the least range: the time without a shot counts from here.
        m_layingDistance = 0.0f;
        m_layingTime = 0.0f;
    }
    if (m_layingTime > navigator_controller::kLayGunHold)
    {
        // It had no shot from here either: it circles on (and may lay its gun again elsewhere).
        m_layingGun = false;
        m_noShotTime = 0.0f;
        return false;
    }
    // The circling steps start afresh from wherever it stands when it is done.
    m_sleepCountdown = 0.0f;
    m_desiredBearing = m_currentBearing;
    m_desiredDistance = m_currentDistance;
    m_circlePoint = self->GetPosition();
    if (!navigator)
        return true;
    m_layingTurn = m_layingDistance <= 0.0f;
    if (m_layingTurn)
        navigator->TurnTowards(GunBearingPoint(m_circledTarget));
    else
        navigator->MoveTo(m_layingPlace, arrivalRadius);
    return true;
}

bool NavigatorAIController::CircleArrived() const
{
    GameObject* self = GetObject();
    if (!self || !m_circledTarget)
        return false;
    const Vector3 offset = m_circlePoint - self->GetPosition();
    const float radius = std::min(m_arrivalRadius, navigator_controller::kCircleArrivalRadius);
    return offset.x * offset.x + offset.z * offset.z < radius * radius;
}
