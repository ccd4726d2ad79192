#include "Game/GameObjects/GameAI/NavigatorAI.h"

#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/GameObjects/TankObject.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/NavPath.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/ObjectLinker.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsVehicle.h"
#include "SDK/math/MathUtils.h"
#include "SDK/math/Random.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/RequestQueue.h"

#include <algorithm>
#include <cmath>

KV_RCLASS_IMPLEMENT(NavigatorAI, INavigatorAI)

namespace navigator_ai
{
constexpr int32_t kNavigatorKind = 2;
constexpr float kFullThrottle = 1e30f;
constexpr float kNoLimit = 1e30f;
// Flags of the polygons a destination is projected onto (widened by the navigation to 0x0E43, 0x0100 out).
constexpr uint16_t kDestinationFlags = 67;
constexpr float kSearchExtent = 100000.0f;
// The urgency decays by 255/256 per round of 1/33 s; a huge step stops after this many rounds.
constexpr float kUrgencyRound = 1.0f / 33.0f;
constexpr int kMaxUrgencyRounds = 4096;
constexpr float kLookAhead = 10.0f;
// A new MoveTo within this of the destination in hand is the same goal, world units.
constexpr float kSameDestination = 1.0f;
// How near a backward move's point counts as reached, world units: a unit backs off its whole distance.
constexpr float kBackwardArrivalRadius = 4.0f;
// A follower stops this far short of touching the followed object, world units.
constexpr float kFollowClearance = 2.0f;

RequestQueue* g_planningQueue = nullptr;
long g_planningCount = 0;

float HorizontalDistance(const Vector3& a, const Vector3& b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Heading of a horizontal direction: the forward axis is -z.
float HeadingOf(const Vector3& d) { return std::atan2(-d.x, -d.z); }

float SafeAngle(float angle) { return std::isfinite(angle) ? angle : 0.0f; }

// Half the longer side of the object's footprint; 0 for an object without bounds.
float HalfLengthOf(GameObject* object)
{
    const Vector3 size = object->GetLocalBounds().GetSize();
    const float half = 0.5f * std::max(size.x, size.z);
    return std::isfinite(half) && half > 0.0f ? half : 0.0f;
}
} // namespace navigator_ai

using namespace navigator_ai;

NavigatorAI::NavigatorAI() : NavigatorAI(kNavigatorKind) {}

NavigatorAI::NavigatorAI(int32_t mode) : GameAI(mode)
{
    if (!g_planningQueue)
        g_planningQueue = new RequestQueue();
    g_planningQueue->AddUser();
}

NavigatorAI::~NavigatorAI()
{
    delete m_path;
    m_path = nullptr;
    if (g_planningQueue && g_planningQueue->RemoveUser())
    {
        delete g_planningQueue;
        g_planningQueue = nullptr;
    }
}

RequestQueue* NavigatorAI::GetPlanningQueue() { return g_planningQueue; }

long NavigatorAI::GetPlanningCount() { return g_planningCount; }

GameNavigation* NavigatorAI::Navigation()
{
    GameMode* mode = GetCurrentGameMode();
    GameNavigation* navigation = mode ? mode->GetNavigation() : nullptr;
    return navigation && navigation->IsLoaded() ? navigation : nullptr;
}

bool NavigatorAI::HasNavigation() { return Navigation() != nullptr; }

// --- commands ------------------------------------------------------------------------------------------------

void NavigatorAI::Reset()
{
    delete m_path;
    m_path = nullptr;
    m_hasDestination = false;
    m_destination = Vector3();
    m_hasTurnTarget = false;
    m_turnTarget = Vector3();
    m_target = nullptr;
    m_replanTimer = m_replanInterval = 0.0f;
    m_hazardTimer = m_hazardInterval = 0.0f;
    m_hazardClearance = 1e30f;
    m_swapTimer = m_swapInterval = 0.0f;
    m_recoverySign = 1.0f;
    SetState(NAVIGATOR_STATE_IDLE);
}

void NavigatorAI::ResetAI()
{
    Reset();
    m_urgency = 0.0f;
}

void NavigatorAI::Stop() { Reset(); }

void NavigatorAI::SetState(int32_t state)
{
    delete m_path;
    m_path = nullptr;
    m_state = state;
    m_stateTimer = m_stateDuration = 0.0f;
    if (state == NAVIGATOR_STATE_FORWARD_RECOVERY || state == NAVIGATOR_STATE_BACKWARD_RECOVERY)
    {
        // Pulling out forward is the shorter manoeuvre.
        const float scale = state == NAVIGATOR_STATE_BACKWARD_RECOVERY ? 0.5f : 1.0f;
        m_swapTimer = 0.0f;
        m_swapInterval = (m_swapBase + RandomScaled(m_swapSpread)) * scale;
        m_stateDuration = (m_recoveryBase + RandomScaled(m_recoverySpread)) * scale;
        m_recoverySign = RandomSign();
    }
    ResetStuckDetector();
    m_replanTimer = m_replanInterval = 0.0f;
}

void NavigatorAI::TurnTowards(const Vector3& point)
{
    if (m_hasTurnTarget)
    {
        m_turnTarget = point;
        return;
    }
    Reset();
    m_hasTurnTarget = true;
    m_turnTarget = point;
    SetState(NAVIGATOR_STATE_TURN);
}

namespace navigator_ai
{
// The mesh point nearest to the point; the point itself without a mesh.
Vector3 ProjectDestination(GameNavigation* navigation, const Vector3& point)
{
    Vector3 projected = point;
    if (navigation && !navigation->FindNearestPointWithFlags(point, &projected, nullptr, kDestinationFlags,
                                                             kSearchExtent))
        projected = point;
    return projected;
}
} // namespace navigator_ai

void NavigatorAI::MoveTo(const Vector3& point, float arrivalRadius)
{
    if (m_hasDestination && m_state != NAVIGATOR_STATE_BACKWARD && m_state != NAVIGATOR_STATE_BACKWARD_RECOVERY)
    {
        // The same goal again (a controller repeats its order every think) keeps the planning rhythm: asking
        // for a planning at every repeat would take the shared queue's one planning a step from the others.
        const Vector3 moved = point - m_destination;
        if (moved.x * moved.x + moved.z * moved.z < kSameDestination * kSameDestination)
        {
            m_arrivalRadius = arrivalRadius;
            return;
        }
        m_destination = point; // the path in hand stays until the next planning
    }
    else if (m_target && m_state == NAVIGATOR_STATE_FORWARD)
    {
        // A unit that was following forward drives on along its path to the point: a controller that swaps
        // between following a target and moving beside it (circling) would otherwise drop the path at every
        // swap and stand until the shared planning queue serves it again.
        m_target = nullptr;
        m_hasDestination = true;
        m_destination = navigator_ai::ProjectDestination(Navigation(), point);
    }
    else
    {
        Reset();
        m_hasDestination = true;
        m_destination = ProjectDestination(Navigation(), point);
        m_target = nullptr;
        SetState(NAVIGATOR_STATE_FORWARD);
    }
    m_replanInterval = 0.0f;
    m_arrivalRadius = arrivalRadius;
}

void NavigatorAI::MoveBackwardTo(const Vector3& point)
{
    if (m_hasDestination && m_state != NAVIGATOR_STATE_FORWARD && m_state != NAVIGATOR_STATE_FORWARD_RECOVERY)
    {
        m_destination = point;
        return;
    }
    Reset();
    m_hasDestination = true;
    m_destination = ProjectDestination(Navigation(), point);
    m_target = nullptr;
    m_arrivalRadius = kBackwardArrivalRadius;
    SetState(NAVIGATOR_STATE_BACKWARD);
}

void NavigatorAI::Follow(GameObject* object) { StartFollowing(object, NAVIGATOR_STATE_FORWARD); }

void NavigatorAI::FollowBackward(GameObject* object) { StartFollowing(object, NAVIGATOR_STATE_BACKWARD); }

void NavigatorAI::StartFollowing(GameObject* object, int32_t state)
{
    if (object && object == m_target)
        return;
    // Following forward after moving (or following another object) forward keeps the path in hand until the
    // next planning, which comes at once, as a new destination does in MoveTo.
    if (object && state == NAVIGATOR_STATE_FORWARD && m_state == NAVIGATOR_STATE_FORWARD &&
        (m_hasDestination || m_target) && !m_hasTurnTarget)
    {
        m_hasDestination = false;
        m_destination = Vector3();
        m_target = object;
        m_replanInterval = 0.0f;
        return;
    }
    Reset();
    if (!object)
        return; // following nothing is standing still
    m_target = object;
    SetState(state);
}

void NavigatorAI::SetDriveParams(float minimum, float base, float turnReduction)
{
    m_cornerMinimum = minimum;
    m_cornerBase = base;
    m_cornerTurnReduction = turnReduction;
}

void NavigatorAI::SetMatchRadii(float first, float last)
{
    m_firstPointRadius = first;
    m_lastPointRadius = last;
}

void NavigatorAI::SetPathFollowing(bool on)
{
    m_pathFollowing = on;
    if (!on)
    {
        delete m_path;
        m_path = nullptr;
    }
}

void NavigatorAI::SetRecoveryAllowed(bool on)
{
    m_recoveryAllowed = on;
    if (on)
        return;
    if (m_state == NAVIGATOR_STATE_FORWARD_RECOVERY)
        SetState(NAVIGATOR_STATE_FORWARD);
    else if (m_state == NAVIGATOR_STATE_BACKWARD_RECOVERY)
        SetState(NAVIGATOR_STATE_BACKWARD);
}

void NavigatorAI::SetHazardCheck(bool on)
{
    m_hazardCheck = on;
    m_hazardTimer = m_hazardInterval = 0.0f;
    m_hazardClearance = 1e30f;
}

void NavigatorAI::SetPath(NavPath* path)
{
    if (path == m_path)
        return;
    delete m_path;
    m_path = path;
}

void NavigatorAI::OnObjectRemoved(GameObject* object)
{
    if (!object)
        return;
    if (object == GetObject())
        ResetAI();
    else if (object == m_target)
        Stop();
}

void NavigatorAI::SetEnabled(bool on)
{
    GameAI::SetEnabled(on);
    if (GameObject* unit = GetObject())
        unit->ReleaseControls();
}

// --- queries -------------------------------------------------------------------------------------------------

void NavigatorAI::GetDriveInput(NavigatorDriveInput& out, bool alternate)
{
    out = alternate ? m_alternateDrive : m_drive;
    if (m_yielding)
        out.driveDistance = 0.0f;
}

void NavigatorAI::GetDriveInput(float& steering, float& driveDistance, float& speedLimit, bool alternate)
{
    NavigatorDriveInput in;
    GetDriveInput(in, alternate);
    steering = in.steeringAngle;
    driveDistance = in.driveDistance;
    speedLimit = in.speedLimit;
}

void NavigatorAI::GetGoalPoint(Vector3& out)
{
    if (m_hasDestination)
        out = m_destination;
    else if (m_target)
        out = m_target->GetPosition();
    else if (GameObject* unit = GetObject())
        out = unit->GetPosition();
    else
        out = Vector3();
}

void NavigatorAI::GetSteerPoint(Vector3& out)
{
    if (m_path && !m_path->IsFinished() && m_path->current)
        out = *m_path->current;
    else if (m_path && m_hasDestination && GetObject() &&
             (m_destination - GetObject()->GetPosition()).Length() >= m_arrivalRadius)
        out = m_destination; // the path ends within its last radius: drive on until the destination is reached
    else if (GameObject* unit = GetObject())
        out = unit->GetPosition();
    else
        out = Vector3();
}

void NavigatorAI::GetLookAheadPoint(Vector3& out)
{
    if (m_path && m_path->current && !m_path->IsFinished() && m_path->current != m_path->last)
    {
        out = m_path->current[1];
        return;
    }
    GameObject* unit = GetObject();
    out = unit ? unit->GetPosition() + unit->GetDirection() * kLookAhead : Vector3();
}

bool NavigatorAI::GetBodyRotation(Quaternion& out) const
{
    GameObject* unit = GetObject();
    if (!unit)
        return false;
    if (TankObject* tank = unit->AsTank())
    {
        if (!tank->physicsTank || !tank->physicsTank->GetChassis())
            return false;
        out = tank->physicsTank->GetRotation();
        return true;
    }
    PhysicsVehicle* vehicle = unit->GetVehicle();
    PhysicsBody* chassis = vehicle ? vehicle->GetChassis() : nullptr;
    if (!chassis)
        return false;
    out = chassis->GetOrientation();
    return true;
}

void NavigatorAI::ResetStuckDetector()
{
    GameObject* unit = GetObject();
    Quaternion rotation;
    if (!GetBodyRotation(rotation))
        rotation = unit ? unit->GetOrientation() : Quaternion();
    m_stuckDetector.Reset(unit ? unit->GetPosition() : Vector3(), rotation);
}

// --- the step ------------------------------------------------------------------------------------------------

void NavigatorAI::Update()
{
    GameObject* unit = GetObject();
    if (!HasNavigation() || !IsEnabled() || !unit || unit->GetState() != GAMEOBJECT_ALIVE)
        return;
    TickTimers();
    UpdateHazardClearance();
    switch (m_state)
    {
    case NAVIGATOR_STATE_IDLE: UpdateIdle(); break;
    case NAVIGATOR_STATE_FORWARD: UpdateForward(); break;
    case NAVIGATOR_STATE_FORWARD_RECOVERY: UpdateForwardRecovery(); break;
    case NAVIGATOR_STATE_HELD: break;
    case NAVIGATOR_STATE_BACKWARD: UpdateBackward(); break;
    case NAVIGATOR_STATE_BACKWARD_RECOVERY: UpdateBackwardRecovery(); break;
    case NAVIGATOR_STATE_TURN: UpdateTurn(); break;
    default:
    {
        static bool ignored = false;
        if (!ignored && ReportAssert("ASSERT FAILED", "Invalid navigator state.", __FILE__, __LINE__, &ignored))
            DebugBreakHere();
        break;
    }
    }
}

void NavigatorAI::TickTimers()
{
    const float dt = FrameTime;
    m_replanTimer += dt;
    m_stateTimer += dt;
    m_hazardTimer += dt;
    m_swapTimer += dt;
    float rounds = dt / kUrgencyRound;
    for (int i = 0; rounds > 0.05f && i < kMaxUrgencyRounds; ++i)
    {
        m_urgency *= 255.0f / 256.0f;
        rounds -= 1.0f;
    }
}

void NavigatorAI::UpdateHazardClearance()
{
    if (!m_hazardCheck)
    {
        m_hazardClearance = 1e30f;
        return;
    }
    if (m_hazardTimer <= m_hazardInterval)
        return;
    m_hazardTimer = 0.0f;
    m_hazardInterval = m_hazardBase + RandomScaled(m_hazardSpread);
    GameNavigation* navigation = Navigation();
    GameObject* unit = GetObject();
    m_hazardClearance = navigation && unit ? navigation->DistanceToMarkedArea(unit->GetPosition()) : 1e30f;
}

void NavigatorAI::DriveTowards(const Vector3& point, NavigatorDriveInput& out, bool backward) const
{
    GameObject* unit = GetObject();
    Vector3 d = point - unit->GetPosition();
    d.y = 0.0f;
    const float length = std::sqrt(d.x * d.x + d.z * d.z);
    const float forward = HeadingOf(unit->GetDirection());
    if (backward)
    {
        if (length <= 0.0f)
            d = Vector3(0.0f, 0.0f, -1.0f);
        out.driveDistance = -length;
        // Backing, the steering angle is measured from the rear, as the straight back-out's (0, -1e30) is:
        // measured from the front, a point straight behind gave pi, full steer and no throttle, and a unit
        // told to back off turned on the spot instead.
        out.steeringAngle = SafeAngle(AngleDifference(HeadingOf(d), WrapAngle(forward + MathPi)));
    }
    else
    {
        out.driveDistance = length;
        out.steeringAngle = length <= 1e-5f ? 0.0f : SafeAngle(AngleDifference(HeadingOf(d), forward));
    }
    out.speedLimit = m_hazardClearance;
}

void NavigatorAI::UpdateIdle()
{
    m_drive = NavigatorDriveInput{0.0f, 0.0f, m_hazardClearance};
    m_alternateDrive = m_drive;
}

void NavigatorAI::UpdateTurn()
{
    GameObject* unit = GetObject();
    Vector3 d = m_turnTarget - unit->GetPosition();
    d.y = 0.0f;
    // Turning towards its own position there is nothing to turn to.
    const float angle = d.x == 0.0f && d.z == 0.0f
                            ? 0.0f
                            : SafeAngle(AngleDifference(HeadingOf(d), HeadingOf(unit->GetDirection())));
    m_drive = NavigatorDriveInput{angle, 0.0f, m_hazardClearance};
    m_alternateDrive = m_drive;
}

void NavigatorAI::UpdateForward()
{
    GameObject* unit = GetObject();
    Quaternion rotation;
    if (m_stuckSampling && GetBodyRotation(rotation))
        m_stuckDetector.AddSample(FrameTime, unit->GetPosition(), rotation);
    if (m_recoveryAllowed && m_stuckDetector.IsStuck() && m_path && !m_path->IsFinished() && !m_yielding)
    {
        SetState(NAVIGATOR_STATE_FORWARD_RECOVERY);
        return;
    }
    FollowPath();
    Vector3 steer, ahead;
    GetSteerPoint(steer);
    GetLookAheadPoint(ahead);
    DriveTowards(steer, m_drive, false);
    DriveTowards(ahead, m_alternateDrive, false);
}

void NavigatorAI::UpdateBackward()
{
    GameObject* unit = GetObject();
    Quaternion rotation;
    // Backing is slow: a quarter of the time counts, so the detector waits four times as long.
    if (GetBodyRotation(rotation))
        m_stuckDetector.AddSample(FrameTime * 0.25f, unit->GetPosition(), rotation);
    if (m_recoveryAllowed && m_stuckDetector.IsStuck() && m_path && !m_path->IsFinished() && !m_yielding)
    {
        SetState(NAVIGATOR_STATE_BACKWARD_RECOVERY);
        return;
    }
    FollowPath();
    Vector3 steer;
    GetSteerPoint(steer);
    DriveTowards(steer, m_drive, true);
}

void NavigatorAI::UpdateForwardRecovery()
{
    if (m_swapTimer > m_swapInterval)
    {
        m_swapTimer = 0.0f;
        m_swapInterval = m_swapBase + RandomScaled(m_swapSpread);
        m_recoverySign = -m_recoverySign;
    }
    if (m_stateTimer > m_stateDuration)
        SetState(NAVIGATOR_STATE_FORWARD);
    m_drive = NavigatorDriveInput{0.0f, -kFullThrottle, m_hazardClearance};
}

void NavigatorAI::UpdateBackwardRecovery()
{
    if (m_swapTimer > m_swapInterval)
    {
        m_swapTimer = 0.0f;
        m_swapInterval = (m_swapBase + RandomScaled(m_swapSpread)) * 0.5f;
        m_recoverySign = -m_recoverySign;
    }
    if (m_stateTimer > m_stateDuration)
        SetState(NAVIGATOR_STATE_BACKWARD);
    m_drive = NavigatorDriveInput{0.0f, kFullThrottle, m_hazardClearance};
}

// --- planning and following ----------------------------------------------------------------------------------

bool NavigatorAI::RequestPlanningTurn()
{
    if (!g_planningQueue)
        return false;
    if (m_planningTicket < 0)
        m_planningTicket = g_planningQueue->TakeTicket();
    m_planningAnswer = g_planningQueue->TryGrant(m_planningTicket);
    if (m_planningAnswer)
        m_planningTicket = -1;
    return m_planningAnswer;
}

float NavigatorAI::CornerPassRadius(float turnAngle, float speed, float maxSpeed) const
{
    float r = m_cornerBase - ((MathPi - turnAngle) / MathPi) * m_cornerTurnReduction;
    // A unit that reports no top speed has no speed term (it would divide by zero).
    if (maxSpeed > 0.0f)
        r -= m_cornerBase * speed / maxSpeed;
    return std::max(r, m_cornerMinimum) + m_additionalMatchRadius;
}

void NavigatorAI::TellPathFinished()
{
    GameActor* actor = GetActor();
    if (auto* controller = actor ? dynamic_cast<NavigatorAIController*>(actor->GetController()) : nullptr)
        controller->OnPathFinished();
}

void NavigatorAI::FollowPath()
{
    GameObject* unit = GetObject();
    GameNavigation* navigation = Navigation();
    if (!unit)
        return;
    bool wantsPlanning = false;
    bool planned = false;
    if (m_replanTimer >= m_replanInterval && m_pathFollowing)
    {
        wantsPlanning = true;
        if (navigation && RequestPlanningTurn())
        {
            m_replanTimer = 0.0f;
            m_replanInterval = m_replanBase + RandomScaled(m_replanSpread);
            delete m_path;
            m_path = nullptr;
            Vector3 goal;
            GetGoalPoint(goal);
            m_path = navigation->CreatePath(unit->GetPosition(), goal);
            ++g_planningCount;
            m_yielding = false;
            OnPathPlanned();
            if (m_teamMateEvasion)
                EvadeTeamMates();
            ResetStuckDetector();
            wantsPlanning = false;
            planned = true;
        }
    }
    if (!m_path || !m_path->current)
    {
        if (m_hasDestination && planned)
        {
            Stop();
            TellPathFinished();
        }
        return;
    }
    // A followed object keeps moving between plannings: the path ends where it is now, not where it was
    // (two units following each other would otherwise drive on to the old points and ram each other).
    if (m_target && !m_hasDestination && m_path->GetCount() >= 2)
        *m_path->last = m_target->GetPosition();
    const Vector3 position = unit->GetPosition();
    // Every round either ends or moves the cursor on, so a path is walked at most once per step.
    const int rounds = m_path->GetCount() + 1;
    for (int round = 0; round < rounds; ++round)
    {
        NavPath& path = *m_path;
        if (path.IsFinished())
        {
            if (wantsPlanning)
                return;
            const Vector3 offset = m_destination - position;
            // Exact root: the radius is a strict bound.
            const bool reached =
                std::sqrt(offset.x * offset.x + offset.y * offset.y + offset.z * offset.z) < m_arrivalRadius;
            GameActor* actor = GetActor();
            const bool told = actor && dynamic_cast<NavigatorAIController*>(actor->GetController());
            // A unit whose path ends short of its destination waits for its controller's next command; one
            // without a controller would wait for ever, so it stops there.
            if (m_hasDestination && (reached || !told))
                Stop();
            TellPathFinished();
            return;
        }
        const float distance = HorizontalDistance(position, *path.current);
        if (path.current == path.first)
        {
            if (distance >= m_firstPointRadius)
                return;
            ++path.current;
            continue;
        }
        if (path.current == path.last)
        {
            if (distance >= FollowedPathEndRadius())
                return;
            ++path.current;
            continue;
        }
        Vector3 a = path.current[-1] - *path.current;
        Vector3 b = path.current[1] - *path.current;
        a.y = b.y = 0.0f;
        const float la = std::sqrt(a.x * a.x + a.z * a.z), lb = std::sqrt(b.x * b.x + b.z * b.z);
        // A point that coincides with a neighbour makes no corner: it counts as straight.
        float turn = MathPi;
        if (la > 1e-5f && lb > 1e-5f)
            turn = std::acos(std::clamp((a.x * b.x + a.z * b.z) / (la * lb), -1.0f, 1.0f));
        if (distance >= CornerPassRadius(turn, unit->GetSpeed(), unit->GetMaxSpeed()))
            return;
        ++path.current;
    }
}

float NavigatorAI::FollowedPathEndRadius() const
{
    const float end = m_lastPointRadius + m_arrivalRadius;
    GameObject* unit = GetObject();
    if (!m_target || m_hasDestination || !unit)
        return end;
    // A followed object is reached no nearer than where the two hulls meet end to end, and a little before:
    // a follower told to close in nearer than that (the Follow command's 5) never got there, and drove into
    // the followed tank without end, shoving a standing one along in front of it.
    const float touching = HalfLengthOf(unit) + HalfLengthOf(m_target);
    return touching > 0.0f ? std::max(end, touching + kFollowClearance) : end;
}

// --- drawing -------------------------------------------------------------------------------------------------

void NavigatorAI::DebugDraw()
{
    GameObject* unit = GetObject();
    if (!HasNavigation() || !unit || unit->GetState() != GAMEOBJECT_ALIVE || !m_path)
        return;
    constexpr int kLayer = 3;
    DebugGraphicUtils* debug = DebugGraphicUtils::Instance();
    if (!debug->IsLayerEnabled(kLayer))
        return;
    const Color red(255, 0, 0, 255), white(255, 255, 255, 255);
    const int count = m_path->GetCount();
    debug->AddPoints(m_path->first, count, kLayer, &red, 4);
    if (count >= 2)
        debug->AddLineStrip(m_path->first, count, kLayer, &red, 1);
    if (!m_path->IsFinished() && m_path->current)
        debug->AddLineFromPoints(unit->GetPosition(), *m_path->current, kLayer, &red, 1);
    if (count >= 2)
        debug->AddLineFromPoints(m_path->last[-1], *m_path->last, kLayer, &white, 1);
}

// --- state record --------------------------------------------------------------------------------------------

bool NavigatorAI::WriteState(DataBuffer& buffer)
{
    if (!GameAI::WriteState(buffer) || !m_stuckDetector.WriteState(buffer))
        return false;
    buffer.WriteFloat(m_firstPointRadius);
    buffer.WriteFloat(m_lastPointRadius);
    buffer.WriteBool(m_hasDestination);
    buffer.WriteVector3(m_destination);
    buffer.WriteBool(m_hasTurnTarget);
    buffer.WriteVector3(m_turnTarget);
    ObjectLinker::WriteObjectRef(m_target, buffer);
    if (m_path)
    {
        const int count = m_path->GetCount();
        buffer.WriteInt32(count);
        for (int i = 0; i < count; ++i)
            buffer.WriteVector3(m_path->first[i]);
        buffer.WriteInt32(static_cast<int32_t>(m_path->current - m_path->first));
    }
    else
        buffer.WriteInt32(0);
    buffer.WriteFloat(m_replanTimer);
    buffer.WriteFloat(m_replanInterval);
    buffer.WriteFloat(m_replanBase);
    buffer.WriteFloat(m_replanSpread);
    buffer.WriteInt32(m_state);
    buffer.WriteFloat(m_stateTimer);
    buffer.WriteFloat(m_stateDuration);
    buffer.WriteBool(m_hazardCheck);
    buffer.WriteFloat(m_hazardTimer);
    buffer.WriteFloat(m_hazardInterval);
    buffer.WriteFloat(m_hazardClearance);
    buffer.WriteFloat(m_hazardBase);
    buffer.WriteFloat(m_hazardSpread);
    buffer.WriteBool(m_teamMateEvasion);
    buffer.WriteBool(m_recoveryAllowed);
    buffer.WriteFloat(m_swapTimer);
    buffer.WriteFloat(m_swapInterval);
    buffer.WriteFloat(m_recoverySign);
    buffer.WriteFloat(m_recoveryBase);
    buffer.WriteFloat(m_recoverySpread);
    buffer.WriteFloat(m_swapBase);
    buffer.WriteFloat(m_swapSpread);
    buffer.WriteBool(m_yielding);
    buffer.WriteFloat(m_urgency);
    buffer.WriteFloat(m_drive.steeringAngle);
    buffer.WriteFloat(m_drive.driveDistance);
    buffer.WriteFloat(m_drive.speedLimit);
    buffer.WriteFloat(m_cornerMinimum);
    buffer.WriteFloat(m_cornerBase);
    buffer.WriteFloat(m_cornerTurnReduction);
    buffer.WriteBool(m_pathFollowing);
    return true;
}

bool NavigatorAI::ReadState(DataBuffer& buffer)
{
    if (!GameAI::ReadState(buffer))
        return false;
    bool ok = m_stuckDetector.ReadState(buffer);
    m_firstPointRadius = buffer.ReadFloat();
    m_lastPointRadius = buffer.ReadFloat();
    m_hasDestination = buffer.ReadBool();
    buffer.ReadVector3(m_destination);
    m_hasTurnTarget = buffer.ReadBool();
    buffer.ReadVector3(m_turnTarget);
    m_target = nullptr;
    ObjectLinker::ReadObjectRef(&m_target, buffer);
    delete m_path;
    m_path = nullptr;
    const int32_t count = buffer.ReadInt32();
    const int left = buffer.Remaining();
    // A count that the bytes left cannot hold (or a negative one) comes from a damaged record.
    if (!ok || count < 0 || (left >= 0 && static_cast<int64_t>(count) * 12 + 4 > left))
    {
        m_planningTicket = -1;
        m_planningAnswer = false;
        return false;
    }
    if (count > 0)
    {
        std::vector<Vector3> points(static_cast<size_t>(count));
        for (Vector3& p : points)
            buffer.ReadVector3(p);
        const int32_t cursor = buffer.ReadInt32();
        m_path = new NavPath(points.data(), count);
        // A cursor outside the path leaves it finished rather than pointing anywhere.
        m_path->current = cursor >= 0 && cursor < count ? m_path->first + cursor : m_path->last + 1;
    }
    m_replanTimer = buffer.ReadFloat();
    m_replanInterval = buffer.ReadFloat();
    m_replanBase = buffer.ReadFloat();
    m_replanSpread = buffer.ReadFloat();
    m_state = buffer.ReadInt32();
    m_stateTimer = buffer.ReadFloat();
    m_stateDuration = buffer.ReadFloat();
    m_hazardCheck = buffer.ReadBool();
    m_hazardTimer = buffer.ReadFloat();
    m_hazardInterval = buffer.ReadFloat();
    m_hazardClearance = buffer.ReadFloat();
    m_hazardBase = buffer.ReadFloat();
    m_hazardSpread = buffer.ReadFloat();
    m_teamMateEvasion = buffer.ReadBool();
    m_recoveryAllowed = buffer.ReadBool();
    m_swapTimer = buffer.ReadFloat();
    m_swapInterval = buffer.ReadFloat();
    m_recoverySign = buffer.ReadFloat();
    m_recoveryBase = buffer.ReadFloat();
    m_recoverySpread = buffer.ReadFloat();
    m_swapBase = buffer.ReadFloat();
    m_swapSpread = buffer.ReadFloat();
    m_yielding = buffer.ReadBool();
    m_urgency = buffer.ReadFloat();
    m_drive.steeringAngle = buffer.ReadFloat();
    m_drive.driveDistance = buffer.ReadFloat();
    m_drive.speedLimit = buffer.ReadFloat();
    m_cornerMinimum = buffer.ReadFloat();
    m_cornerBase = buffer.ReadFloat();
    m_cornerTurnReduction = buffer.ReadFloat();
    m_pathFollowing = buffer.ReadBool();
    m_planningTicket = -1;
    m_planningAnswer = false;
    return !buffer.Failed();
}

bool NavigatorAI::RelinkAfterRead() { return GameAI::RelinkAfterRead() && m_stuckDetector.ResolveReferences(); }
