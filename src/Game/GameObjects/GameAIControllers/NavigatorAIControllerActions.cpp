// The path, patrol, defend and roaming actions of NavigatorAIController: their commands, their thinks and
// their arrivals, with the path points and random points they drive to.
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"

#include "Game/GameObjects/GameAI/NavigatorAI.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/math/MathUtils.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>

namespace controller_actions
{
// Patrol and roam points are snapped to ground the units may drive (include, exclude as the query takes them).
constexpr uint16_t kRoamSnapFlags = 3591;
constexpr float kSnapExtent = 100000.0f;
// A defender counts as in position within these of its distances and its angle.
constexpr float kDefendDistanceTolerance = 5.0f;
// Added to half of m_reposAngle, not to the whole of it: a repos angle of 60 degrees accepts a
// defender up to 30 + 20 = 50 degrees to either side of the wanted direction.
constexpr float kDefendAngleTolerance = 0.34906584f; // 20 degrees
// The object's or unit's direction is multiplied by this to get a point far ahead, because
// UpdateDefend hands TurnTowards a position rather than a direction.
constexpr float kFacingDistance = 1000.0f;
// The red goal line of the debug view rises this high over the destination.
constexpr float kGoalLineHeight = 20.0f;
constexpr int kDebugLayer = 3;

// Height is left out, so a unit on a slope above or below its destination can still count as
// having arrived.
float HorizontalDistance(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The unit vector of v over the ground; (0, 0, 0) for a vector with no ground length.
Vector3 FlatUnit(const Vector3& v)
{
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    // The test for zero avoids a division by zero. Callers recognise the zero vector by
    // LengthSquared() <= 0 and treat it as having no direction.
    return length > 0.0f ? Vector3(v.x / length, 0.0f, v.z / length) : Vector3();
}
} // namespace controller_actions

// --- paths and random points -----------------------------------------------------------------------------------

void NavigatorAIController::BuildPathPoints(const Array<BaseDef*>& paths, Array<BoundingSphere>& points)
{
    // All the paths are flattened into one list in their given order: a path of 3 points followed
    // by one of 2 gives indices 0 to 4, and nothing marks where the second begins.
    points.Clear();
    for (BaseDef* def : paths)
    {
        // A null entry and an entry of another type both end up as a null path here. They are
        // reported and skipped, and the remaining entries are still read.
        auto* path = def ? dynamic_cast<MapPathDef*>(def) : nullptr;
        if (!path)
        {
            static bool once = false;
            ReportAssert("ERROR", "MapPathDefList contains elements which are not MapPathDef.", __FILE__, __LINE__,
                         &once);
            continue;
        }
        const int count = path->GetPointCount();
        for (int i = 0; i < count; ++i)
        {
            BaseDef* point = path->GetPointDef(i);
            // The scale of the point's def serves as the sphere's radius, which later becomes the
            // arrival radius of that point. A point without a def keeps its position but gets
            // radius 0.
            points.Add(BoundingSphere(path->GetPointPosition(i), point ? point->GetScale() : 0.0f));
        }
    }
}

// Steps m_pathIndex on and returns the point there. With 4 points, index 3 steps to 4: a looping
// path wraps to 0, any other returns false and leaves the index past the end, so that a following
// PrevPathPoint yields point 3 again. On false, point and radius are untouched, which is why
// callers preload radius with m_arrivalRadius.
bool NavigatorAIController::NextPathPoint(Vector3& point, float& radius)
{
    // An index beyond the end (a read record's) steps as one just past it would.
    if (m_pathIndex < 0)
        m_pathIndex = -1;
    else if (m_pathIndex > m_pathPoints.Length())
        m_pathIndex = m_pathPoints.Length();
    ++m_pathIndex;
    if (m_pathIndex >= m_pathPoints.Length())
    {
        if (!m_loop || m_pathPoints.IsEmpty())
            return false;
        m_pathIndex = 0;
    }
    // Two different radii are at work: the sphere's own radius tells how close counts as arrived,
    // while m_maxPathDistance sets how far the destination may be scattered around the centre.
    const BoundingSphere& sphere = m_pathPoints[m_pathIndex];
    radius = sphere.radius;
    point = RandomPointInCircleXZ(sphere.centre, m_maxPathDistance);
    return true;
}

// The mirror of NextPathPoint, but it never wraps, whatever m_loop says. At the first point it
// returns false and parks the index at -1, so that the next NextPathPoint yields point 0.
bool NavigatorAIController::PrevPathPoint(Vector3& point, float& radius)
{
    if (m_pathIndex <= 0)
    {
        m_pathIndex = -1;
        return false;
    }
    // A read record's index beyond the end steps back to the last point.
    if (m_pathIndex > m_pathPoints.Length())
        m_pathIndex = m_pathPoints.Length();
    --m_pathIndex;
    const BoundingSphere& sphere = m_pathPoints[m_pathIndex];
    radius = sphere.radius;
    point = RandomPointInCircleXZ(sphere.centre, m_maxPathDistance);
    return true;
}

// The draw is on the rim of the circle, not inside it: with radius 50 and an angle of a quarter
// turn, the raw point is centre + (0, 0, 50). Snapping to the navigation mesh may then move it off
// the rim.
Vector3 NavigatorAIController::RandomPointOnCircle(const Vector3& centre, float radius)
{
    const float angle = GlobalRandom().Range(0.0f, 2.0f * MathPi);
    const Vector3 raw = centre + Vector3(std::cos(angle) * radius, 0.0f, std::sin(angle) * radius);
    GameMode* mode = GetCurrentGameMode();
    GameNavigation* navigation = mode ? mode->GetNavigation() : nullptr;
    if (!navigation || !navigation->IsLoaded())
        return raw; // no mesh to snap to: the point as drawn
    Vector3 snapped;
    // A poly reference of 0 means no polygon in Detour. It is tested beside the return value so
    // that snapped is used only when a polygon was really found; otherwise the raw point is
    // returned.
    dtPolyRef poly = 0;
    if (navigation->FindNearestPointWithFlags(raw, &snapped, &poly, controller_actions::kRoamSnapFlags,
                                              controller_actions::kSnapExtent, true, 0.0f) &&
        poly != 0)
        return snapped;
    return raw;
}

// Copies the points and sends the unit off, or ends the action if NextPathPoint has nothing to
// give. Callers must check m_kind afterwards, because ActionFinished may have left their action.
// The argument must not be m_pathPoints itself, which is emptied before the copy.
void NavigatorAIController::StartPath(const Array<BoundingSphere>& points)
{
    m_pathPoints.Clear();
    for (const BoundingSphere& point : points)
        m_pathPoints.Add(point);
    m_pathIndex = 0;
    Vector3 point;
    float radius = m_arrivalRadius;
    if (NextPathPoint(point, radius))
    {
        // The radius is stored before the unit is sent, so that the order and any later
        // SendForward use the radius belonging to this point.
        m_arrivalRadius = radius;
        SendTo(point);
    }
    else
        ActionFinished();
}

// Repeats the order for the stored m_destination without choosing a new point or moving the path
// index. The thinks use it to resume the route after a target is dropped.
void NavigatorAIController::SendForward()
{
    if (NavigatorAI* navigator = GetNavigator())
        navigator->MoveTo(m_destination, m_arrivalRadius);
}

// Drives to the same stored m_destination in reverse. No arrival radius is passed here, unlike in
// SendForward.
void NavigatorAIController::SendBackward()
{
    if (NavigatorAI* navigator = GetNavigator())
        navigator->MoveBackwardTo(m_destination);
}

// --- commands ----------------------------------------------------------------------------------------------------

void NavigatorAIController::MovePaths(const Array<BoundingSphere>& points, bool loop, float delay)
{
    // The commands share this pattern: the full set of arguments goes into a record first, and if
    // QueueCommand takes it, the method returns before touching any state, so the running action
    // goes on undisturbed. A new parameter must be put in the record as well as in the members
    // below.
    QueuedActionInfo record = Record(AI_MOVE_PATHS);
    record.pathPoints = points;
    record.loop = loop;
    if (QueueCommand(delay, record))
        return;
    StartAction(AI_MOVE_PATHS);
    m_loop = loop;
    StartPath(points);
    if (m_kind != AI_MOVE_PATHS)
        return; // the path had no point to go to: the action is over
    m_target = nullptr;
    ThinkNow();
}

void NavigatorAIController::MovePathsAggr(const Array<BoundingSphere>& points, float attackRadius,
                                          float retreatRadius, bool loop, bool goToTarget, float delay)
{
    QueuedActionInfo record = AggressiveRecord(AI_MOVE_PATHS_AGGR, attackRadius, retreatRadius, goToTarget);
    record.pathPoints = points;
    record.loop = loop;
    if (QueueCommand(delay, record))
        return;
    StartAction(AI_MOVE_PATHS_AGGR);
    m_loop = loop;
    TakeAggression(attackRadius, retreatRadius, goToTarget);
    // Sets the centre for the target search before the first think, which ThinkNow asks for at the
    // end, so that no centre from an earlier action is used.
    if (GameObject* object = GetObject())
        m_searchCentre = object->GetPosition();
    StartPath(points);
    if (m_kind != AI_MOVE_PATHS_AGGR)
        return;
    ThinkNow();
}

void NavigatorAIController::MovePathsEvasive(const Array<BoundingSphere>& points, float attackRadius,
                                             float retreatRadius, float delay)
{
    QueuedActionInfo record = AggressiveRecord(AI_MOVE_PATHS_EVASIVE, attackRadius, retreatRadius, false);
    record.pathPoints = points;
    if (QueueCommand(delay, record))
        return;
    StartAction(AI_MOVE_PATHS_EVASIVE);
    // The path must not loop: NextPathPoint failing at the last point is what makes
    // OnPathFinishedMovePathsEvasive turn the unit round.
    m_loop = false;
    // 1 means forward along the path and -1 means backing up along it. Both the think and the
    // arrival handler choose between SendForward and SendBackward by this sign.
    m_pathDirection = 1;
    // Only the two radii are stored, without TakeAggression, and the record carries false for
    // goToTarget. The evasive think never follows its target: it aims the weapons and keeps to the
    // path.
    m_attackRadius = attackRadius;
    m_retreatRadius = retreatRadius;
    if (GameObject* object = GetObject())
        m_searchCentre = object->GetPosition();
    StartPath(points);
    if (m_kind != AI_MOVE_PATHS_EVASIVE)
        return;
    ThinkNow();
}

void NavigatorAIController::Patrol(const Vector3& location, float roamRadius, float delay)
{
    QueuedActionInfo record = Record(AI_PATROL);
    record.location = location;
    record.roamRadius = roamRadius;
    if (QueueCommand(delay, record))
        return;
    StartAction(AI_PATROL);
    m_roamCentre = location;
    m_roamRadius = roamRadius;
    // The roam members must be set before this line, since the first destination is drawn from
    // them.
    SendTo(RandomPointOnCircle(m_roamCentre, m_roamRadius));
    ThinkNow();
}

// Drives round the same kind of circle as Patrol but looks for targets on the way. The search is
// centred on the roam location and not on the unit, so the radii bound the area it fights over
// wherever it happens to be.
void NavigatorAIController::Roaming(const Vector3& location, float roamRadius, float attackRadius,
                                    float retreatRadius, bool goToTarget, float delay)
{
    QueuedActionInfo record = AggressiveRecord(AI_ROAMING, attackRadius, retreatRadius, goToTarget);
    record.location = location;
    record.roamRadius = roamRadius;
    if (QueueCommand(delay, record))
        return;
    StartAction(AI_ROAMING);
    m_roamCentre = location;
    m_roamRadius = roamRadius;
    TakeAggression(attackRadius, retreatRadius, goToTarget);
    SendTo(RandomPointOnCircle(m_roamCentre, m_roamRadius));
    ThinkNow();
}

NavigatorAIController::QueuedActionInfo
NavigatorAIController::DefendRecord(int32_t kind, GameObject* object, const Vector3& location, float attackRadius,
                                    float retreatRadius, bool goToTarget, bool simpleFollow, float reposMinDist,
                                    float reposMaxDist, float reposAngle) const
{
    QueuedActionInfo record = AggressiveRecord(kind, attackRadius, retreatRadius, goToTarget);
    record.object = object;
    record.location = location;
    // The record holds this flag as a float, so it is written as 1 or 0.
    record.simpleFollow = simpleFollow ? 1.0f : 0.0f;
    record.reposMinDist = reposMinDist;
    record.reposMaxDist = reposMaxDist;
    record.reposAngle = reposAngle;
    return record;
}

// Common start of both defend commands, which differ only in the kind they pass. The queue and the
// old state are cleared before the new members are filled in, and that order must stay.
void NavigatorAIController::StartDefend(int32_t kind, GameObject* object, const Vector3& location,
                                        float attackRadius, float retreatRadius, bool goToTarget, bool simpleFollow,
                                        float reposMinDist, float reposMaxDist, float reposAngle)
{
    ClearActionQueue();
    ClearActionState();
    m_kind = kind;
    m_defendedObject = object;
    m_defendedLocation = location;
    m_simpleFollow = simpleFollow;
    m_reposMinDist = reposMinDist;
    m_reposMaxDist = reposMaxDist;
    m_reposAngle = reposAngle;
    TakeAggression(attackRadius, retreatRadius, goToTarget);
    if (NavigatorAI* navigator = GetNavigator())
    {
        // Without an object to stay by, the unit heads for the place it defends.
        if (object)
            navigator->Follow(object);
        else
        {
            m_destination = location;
            navigator->MoveTo(location, m_arrivalRadius);
        }
    }
    ThinkNow();
}

void NavigatorAIController::Defend(GameObject* object, const Vector3& location, float attackRadius,
                                   float retreatRadius, bool goToTarget, bool simpleFollow, float reposMinDist,
                                   float reposMaxDist, float reposAngle, float delay)
{
    if (QueueCommand(delay, DefendRecord(AI_DEFEND, object, location, attackRadius, retreatRadius, goToTarget,
                                         simpleFollow, reposMinDist, reposMaxDist, reposAngle)))
        return;
    StartDefend(AI_DEFEND, object, location, attackRadius, retreatRadius, goToTarget, simpleFollow, reposMinDist,
                reposMaxDist, reposAngle);
}

// Differs from Defend in one effect: UpdateDefend searches for targets around the unit itself
// instead of around what it defends.
void NavigatorAIController::DefendAggr(GameObject* object, const Vector3& location, float attackRadius,
                                       float retreatRadius, bool goToTarget, bool simpleFollow, float reposMinDist,
                                       float reposMaxDist, float reposAngle, float delay)
{
    if (QueueCommand(delay, DefendRecord(AI_DEFEND_AGGR, object, location, attackRadius, retreatRadius, goToTarget,
                                         simpleFollow, reposMinDist, reposMaxDist, reposAngle)))
        return;
    StartDefend(AI_DEFEND_AGGR, object, location, attackRadius, retreatRadius, goToTarget, simpleFollow,
                reposMinDist, reposMaxDist, reposAngle);
}

// --- thinks ------------------------------------------------------------------------------------------------------

bool NavigatorAIController::IsInDefendPosition(const Vector3& r) const
{
    // Tests whether the unit stands in a wedge of a ring around the defended object, centred on
    // direction r. With repos distances of 20 and 40, ground distances from 15 to 45 pass, and the
    // angle to r may be up to half of m_reposAngle plus the tolerance.
    GameObject* self = GetObject();
    if (!self || !m_defendedObject)
        return false;
    const Vector3 offset = self->GetPosition() - m_defendedObject->GetPosition();
    const float d = std::sqrt(offset.x * offset.x + offset.z * offset.z);
    if (d < m_reposMinDist - controller_actions::kDefendDistanceTolerance ||
        d > m_reposMaxDist + controller_actions::kDefendDistanceTolerance)
        return false;
    const Vector3 toUnit = controller_actions::FlatUnit(offset);
    const Vector3 dir = controller_actions::FlatUnit(r);
    // On the defended object itself there is no side to stand on: never in position.
    if (toUnit.LengthSquared() <= 0.0f || dir.LengthSquared() <= 0.0f)
        return false;
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos gives NaN.
    // The comparison would then fail and a perfectly placed unit would count as out of position.
    const float dot = std::clamp(toUnit.x * dir.x + toUnit.z * dir.z, -1.0f, 1.0f);
    return std::acos(dot) <= m_reposAngle * 0.5f + controller_actions::kDefendAngleTolerance;
}

// Draws a point in the wedge that IsInDefendPosition tests, but without its tolerances. The unit
// therefore has some slack when it stops a little short or the object shifts, and need not
// reposition at once.
void NavigatorAIController::PickDefendPosition(const Vector3& r)
{
    if (!m_defendedObject)
        return;
    const float angle = GlobalRandom().Range(0.0f, m_reposAngle * 0.5f);
    const float distance = GlobalRandom().Range(m_reposMinDist, m_reposMaxDist);
    const Vector3 dir = controller_actions::FlatUnit(r);
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // Rotates dir about the vertical axis. For dir (0, 0, 1) and an angle of 30 degrees this gives
    // (0.5, 0, 0.87), so a distance of 30 puts the unit at about (15, 0, 26) from the object.
    const Vector3 turned(dir.x * c + dir.z * s, 0.0f, -dir.x * s + dir.z * c);
    m_destination = m_defendedObject->GetPosition() + turned * distance;
}

// Settles the target first, then the movement, then the weapons. Movement goes by priority: chase
// the target if allowed, else head for the defended place, else simply follow the object, else
// hold a position beside it.
void NavigatorAIController::UpdateDefend()
{
    GameObject* self = GetObject();
    NavigatorAI* navigator = GetNavigator();
    const Vector3 defended = m_defendedObject ? m_defendedObject->GetPosition() : m_defendedLocation;
    const Vector3 centre = m_kind == AI_DEFEND_AGGR ? self->GetPosition() : defended;
    const Vector3 facing = m_defendedObject
                               ? defended + m_defendedObject->GetDirection() * controller_actions::kFacingDistance
                               : self->GetPosition() + self->GetDirection() * controller_actions::kFacingDistance;

    bool found = false;
    // A true result ends the think with the present orders left standing. Otherwise found tells
    // whether m_target may be used below.
    if (KeepTarget(centre, found))
        return;
    // The object it defends is never its own target.
    if (found && m_target == m_defendedObject)
    {
        DropTarget();
        found = false;
    }
    if (found && m_goToTarget)
        FollowTarget(m_target);
    else if (!m_defendedObject)
    {
        SendTo(m_defendedLocation);
    }
    else if (m_simpleFollow)
    {
        if (navigator)
            navigator->Follow(m_defendedObject);
    }
    else
    {
        // Between the object and the enemy, or ahead of the object while there is none.
        Vector3 r = found ? controller_actions::FlatUnit(m_target->GetPosition() - defended)
                          : controller_actions::FlatUnit(m_defendedObject->GetDirection());
        // An enemy directly above or below the object, or at the same spot, gives no ground
        // direction, so the object's own heading is used instead.
        if (r.LengthSquared() <= 0.0f)
            r = controller_actions::FlatUnit(m_defendedObject->GetDirection());
        // A unit already in position only turns. Picking a point every time would draw a new
        // random one at each think and keep it moving for ever.
        if (IsInDefendPosition(r))
        {
            if (navigator)
                navigator->TurnTowards(facing);
        }
        else
        {
            PickDefendPosition(r);
            if (navigator)
                navigator->MoveTo(m_destination, m_arrivalRadius);
        }
    }
    // Separate from the movement choice above, so a unit that follows or repositions still has its
    // weapons on the target.
    if (found)
        SetWeaponsTarget(m_target);
    else
        ClearWeaponsTarget();
}

// With a target, it searches by the retreat radius; without one, by the attack radius. A unit that
// loses its target returns to the stored destination, unless it is to stand still once the listed
// targets are dead.
void NavigatorAIController::UpdateRoaming()
{
    NavigatorAI* navigator = GetNavigator();
    const bool standStill = m_targetListActive && m_standWhenListedDead;
    if (m_target)
    {
        GameObject* t = FindTarget(m_retreatRadius, m_roamCentre);
        if (t)
        {
            TakeTarget(t);
            FollowOrSend(t);
            SetWeaponsTarget(t);
            return;
        }
        // A target that the search no longer returns is kept until its time runs out: with a limit
        // of 3, it stays at 2 and is dropped from 3 on.
        if (m_timeOnTarget < m_keepLimit)
            return;
        DropTarget();
        if (standStill && AreListedTargetsDead())
        {
            if (navigator)
                navigator->Stop();
        }
        else
            SendForward();
        ClearWeaponsTarget();
        return;
    }
    GameObject* t = FindTarget(m_attackRadius, m_roamCentre);
    m_timeOnTarget = 0.0f;
    if (t)
    {
        m_target = t;
        m_keepLimit = m_leaveAloneDuration;
        SetWeaponsTarget(t);
        // Without leave to go to the target, the code falls through to the movement below and the
        // unit drives on along its circle with its weapons on the target.
        if (m_goToTarget)
        {
            FollowTarget(t);
            return;
        }
    }
    else
    {
        m_keepLimit = 0.0f;
        ClearWeaponsTarget();
        if (standStill && AreListedTargetsDead())
        {
            if (navigator)
                navigator->Stop();
            return;
        }
    }
    // On along the circle; a navigator that lost its way (no road to the point) gets a new point.
    if (navigator && navigator->GetMovementState() == NAVIGATOR_STATE_IDLE && !t)
        SendTo(RandomPointOnCircle(m_roamCentre, m_roamRadius));
    else
        SendForward();
}

void NavigatorAIController::UpdateMovePathsAggr()
{
    // The same as an aggressive move, the current destination being the path point.
    UpdateMoveAggr();
}

// Chooses a target and aims, but leaves the driving to the path: forward or backward by
// m_pathDirection.
void NavigatorAIController::UpdateMovePathsEvasive()
{
    GameObject* self = GetObject();
    if (m_target)
    {
        // While a target is held, m_searchCentre stays where the unit was when it found it. The
        // retreat radius is therefore measured from that spot and not from the moving unit.
        GameObject* t = FindTarget(m_retreatRadius, m_searchCentre);
        if (t)
        {
            TakeTarget(t);
            SetWeaponsTarget(t);
        }
        else
        {
            // Inside the keep time no new order is given, so the weapons and the drive stay as
            // they were.
            if (m_timeOnTarget < m_keepLimit)
                return;
            DropTarget();
            ClearWeaponsTarget();
        }
    }
    else
    {
        // Only a unit without a target moves the centre along with itself; this sets the anchor
        // for the retreat search of a target found just below.
        m_searchCentre = self->GetPosition();
        GameObject* t = FindTarget(m_attackRadius, m_searchCentre);
        if (t)
        {
            m_target = t;
            m_timeOnTarget = 0.0f;
            m_keepLimit = m_leaveAloneDuration;
            SetWeaponsTarget(t);
        }
        else
        {
            // Nothing to fight: back along the path to where it came from, and stand once there.
            m_pathIndex = 0;
            m_loop = false;
            m_pathDirection = -1;
            Vector3 point;
            float radius = m_arrivalRadius;
            if (PrevPathPoint(point, radius))
            {
                m_arrivalRadius = radius;
                m_destination = point;
            }
            ClearWeaponsTarget();
            NavigatorAI* navigator = GetNavigator();
            // Height is ignored here too. Within the finish distance the unit is stopped instead
            // of being sent the same short reverse again at each think.
            if (controller_actions::HorizontalDistance(self->GetPosition(), m_destination) <
                m_destinationFinishDistance)
            {
                if (navigator)
                    navigator->Stop();
            }
            else
                SendBackward();
            return;
        }
    }
    if (m_pathDirection > 0)
        SendForward();
    else
        SendBackward();
}

// --- arrivals ----------------------------------------------------------------------------------------------------

void NavigatorAIController::OnPathFinishedMovePathsAggr()
{
    GameObject* self = GetObject();
    // The stop may have happened elsewhere than at the path point, so the distance decides. With a
    // finish distance of 5 and an arrival radius of 12 the limit is 12.01; the extra 0.01 lets a
    // unit exactly 12 away pass the strict comparison.
    const float d = self ? controller_actions::HorizontalDistance(self->GetPosition(), m_destination) : 0.0f;
    // Never tighter than the radius the point was sent with: the navigator counts arrival by that radius.
    const bool near = d < std::max(m_destinationFinishDistance, m_arrivalRadius + 0.01f);
    Vector3 point;
    float radius = m_arrivalRadius;
    if (m_target)
    {
        // With a target, a stop away from the path point is no arrival there: the index stays put
        // and the think decides where to go.
        if (near)
        {
            if (!NextPathPoint(point, radius))
            {
                ActionFinished();
                return;
            }
            m_arrivalRadius = radius;
            SendTo(point);
        }
        ThinkNow();
        return;
    }
    // Stopped short with no target: the same point is sent again, and the path index must not
    // advance or the point would be skipped.
    if (!near)
    {
        SendForward();
        ThinkNow();
        return;
    }
    if (!NextPathPoint(point, radius))
    {
        ActionFinished();
        return;
    }
    m_arrivalRadius = radius;
    SendTo(point);
    ThinkNow();
}

// Moves the unit to and fro along the path. Forward it runs to the last point, then backs up point
// by point; at the start a target sends it forward again, and without one it stops.
void NavigatorAIController::OnPathFinishedMovePathsEvasive()
{
    GameObject* self = GetObject();
    const float d = self ? controller_actions::HorizontalDistance(self->GetPosition(), m_destination) : 0.0f;
    if (d >= std::max(m_destinationFinishDistance, m_arrivalRadius + 0.01f))
    {
        // With a target, the order is left to the think, which sends the unit by m_pathDirection.
        // This line always drives forward.
        if (!m_target)
            SendForward();
        ThinkNow();
        return;
    }
    Vector3 point;
    float radius = m_arrivalRadius;
    if (m_pathDirection > 0)
    {
        if (NextPathPoint(point, radius))
        {
            m_arrivalRadius = radius;
            m_destination = point;
            SendForward();
        }
        else
        {
            // The failed NextPathPoint left the index past the end, so PrevPathPoint returns the
            // last point first. With 4 points the unit backs up to 3, then 2, 1 and 0.
            m_pathDirection = -1;
            if (PrevPathPoint(point, radius))
            {
                m_arrivalRadius = radius;
                m_destination = point;
            }
            SendBackward();
        }
    }
    else if (PrevPathPoint(point, radius))
    {
        m_arrivalRadius = radius;
        m_destination = point;
        SendBackward();
    }
    else if (m_target)
    {
        // The failed PrevPathPoint left the index at -1, so NextPathPoint starts again from point
        // 0.
        m_pathDirection = 1;
        if (NextPathPoint(point, radius))
        {
            m_arrivalRadius = radius;
            m_destination = point;
        }
        SendForward();
    }
    else
    {
        if (NavigatorAI* navigator = GetNavigator())
            navigator->Stop();
        // Returns without asking for a think, so the stop is the last order given here.
        // m_pathDirection stays at -1 until an arrival at the start finds a target.
        return;
    }
    ThinkNow();
}

// --- options and debug view -----------------------------------------------------------------------------------------

void NavigatorAIController::SetTeamMateEvasion(bool on)
{
    // The setting goes straight to the navigator and is not kept here, so a call made while there
    // is no navigator has no effect.
    if (NavigatorAI* navigator = GetNavigator())
        navigator->SetTeamMateEvasion(on);
}

void NavigatorAIController::SetAdditionalPathMatchRadius(float radius)
{
    if (NavigatorAI* navigator = GetNavigator())
        navigator->SetExtraMatchRadius(radius);
}

void NavigatorAIController::SetAllowedTargetClasses(const Array<int>* classes)
{
    // A null or empty list leaves the current classes as they are, so it cannot be used to lift
    // the restriction. A list with entries replaces the old one instead of adding to it, and must
    // not be m_allowedClasses itself, which is cleared before the copy.
    if (!classes || classes->IsEmpty())
        return;
    m_allowedClasses.Clear();
    for (int id : *classes)
        m_allowedClasses.Add(id);
}

void NavigatorAIController::DebugDraw()
{
    GameObject* self = GetObject();
    // Nothing is drawn for a controller without an object or for an object that is not alive,
    // since its last m_destination would still be stored.
    if (!self || self->GetState() != GAMEOBJECT_ALIVE)
        return;
    DebugGraphicUtils* debug = DebugGraphicUtils::Instance();
    if (!debug->IsLayerEnabled(controller_actions::kDebugLayer))
        return;
    const Color red(255, 0, 0, 255);
    debug->AddLineFromPoints(m_destination, m_destination + Vector3(0.0f, controller_actions::kGoalLineHeight, 0.0f),
                             controller_actions::kDebugLayer, &red, 4);
}
