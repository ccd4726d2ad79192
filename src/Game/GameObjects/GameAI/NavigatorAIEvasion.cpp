// The navigator's pass over its team-mates after each planning: which of them stand or drive near the path
// ahead, who of them and the unit has right of way (the larger urgency; near ties go to the later object id,
// so a pair always resolves the same way), and for the unit that has it a detour round the first group of
// team-mates its path runs into. Everyone else yields until its next planning.
#include "Game/GameObjects/GameAI/NavigatorAI.h"

#include "Game/GameMap/Script/defs/GroundCanonDef.h"
#include "Game/GameMap/Script/defs/GroundVehicleDef.h"
#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/PhysicsTank.h"
#include "Game/GameObjects/TankObject.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/NavPath.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/math/Intersection.h"
#include "SDK/utils/PolygonXZ.h"

#include <algorithm>
#include <cmath>

namespace navigator_evasion
{
constexpr uint16_t kProjectionFlags = 67;
constexpr float kProjectionExtent = 100000.0f;
// The test is strict: a team-mate at exactly 3 units per second already counts as driving and is
// sorted by heading instead of by turn rate.
constexpr float kStandingSpeed = 3.0f;     // world units per second
constexpr float kTurningRate = 0.25f;      // radians per second
// The cosine of about 71 degrees. Headings closer than that count as the same way, those more than
// about 109 degrees apart as oncoming, and the band between as crossing.
constexpr float kSameWayCosine = 0.33f;
// Far larger than kUrgencyTie, so a single gain is enough to lift a unit out of a near tie.
constexpr float kUrgencyGain = 20.0f;
constexpr float kUrgencyTie = 0.5f;
constexpr float kSlowerShare = 0.75f;      // of the unit's own speed
constexpr float kSteadyTurnRate = 0.2f;    // radians per second
// Compared with squared gaps, so a detour corner may miss the mesh by roughly 0.84 units before
// the route counts as off the mesh.
constexpr float kOffMeshGap = 0.7f;        // squared world units


// An object without a definition is no ground unit. The casts also accept definitions derived from
// these three.
bool IsGroundUnitDefinition(GameObject* object)
{
    ObjectDef* def = object->GetDefinition();
    return def && (dynamic_cast<TankDef*>(def) || dynamic_cast<GroundCanonDef*>(def) ||
                   dynamic_cast<GroundVehicleDef*>(def));
}

// The fixed order every unit sees alike: object ids (the address only breaks a tie between id-less objects).
bool ComesBefore(GameObject* a, GameObject* b)
{
    // A strict order: an object never comes before itself, and for two different objects exactly
    // one of the two calls returns true. FindRightOfWay needs that so both units of a pair name
    // the same winner.
    if (a->GetId() != b->GetId())
        return a->GetId() < b->GetId();
    return a < b;
}

// Null at any link of the chain (object, actor, AI) gives null, so callers can pass a leader or an
// obstacle without checks of their own. The AI must both report mode 2 and really be a
// NavigatorAI.
NavigatorAI* NavigatorOf(GameObject* object)
{
    GameActor* actor = object ? object->GetActor() : nullptr;
    GameAI* ai = actor ? actor->GetAI() : nullptr;
    return ai && ai->GetMode() == 2 ? dynamic_cast<NavigatorAI*>(ai) : nullptr;
}

// t = 0 gives the segment's first point and t = 1 its second. Nothing is clamped, and `segment +
// 1` must still be a point of the path.
Vector3 PointOnSegment(const NavPath& path, int segment, float t)
{
    const Vector3& a = path.first[segment];
    const Vector3& b = path.first[segment + 1];
    return a + (b - a) * t;
}
} // namespace navigator_evasion

using namespace navigator_evasion;

// Works in a fixed order: the obstacle list, then the classes parallel to it, then the right of
// way, which needs both. With no team-mate near the path it leaves path, urgency and the yielding
// flag untouched.
void NavigatorAI::EvadeTeamMates()
{
    GameObject* unit = GetObject();
    if (!unit || !m_path)
        return; // no path, nothing to keep clear
    Array<GameObject*> obstacles;
    CollectObstacles(obstacles);
    if (obstacles.IsEmpty())
        return;
    std::vector<int> classes;
    int counts[6] = {};
    ClassifyObstacles(obstacles, classes, counts);
    GameObject* leader = FindRightOfWay(obstacles, classes);
    if (leader != unit)
    {
        // The unit that waits raises the leader's urgency, so the order between them holds at
        // later plannings. Two units at urgency 0 with ids 4 and 9: unit 4 finds 9 in the lead and
        // lifts it to 20; when 9 plans, 0 is no near tie with 20 and it keeps the lead. A leader
        // without a navigator gets nothing.
        m_yielding = true;
        if (NavigatorAI* other = NavigatorOf(leader))
            other->AddUrgency(kUrgencyGain);
        return;
    }
    // A team-mate ahead that drives the same way is left alone unless it is clearly slower and steady.
    const float ownSpeed = unit->GetVelocity().Length();
    Array<GameObject*> inTheWay;
    for (int i = 0; i < obstacles.Length(); ++i)
    {
        GameObject* o = obstacles[i];
        // At an own speed of 20, a team-mate going the same way at 14 and turning at no more than
        // 0.2 stays in the list, as 14 is below 15. At 16, or while turning faster, it is dropped.
        // The other classes always stay in.
        if (classes[i] == NAV_OBSTACLE_SAME_WAY &&
            !(o->GetVelocity().Length() < kSlowerShare * ownSpeed && o->GetAngularVelocity().Length() <= kSteadyTurnRate))
            continue;
        inTheWay.Add(o);
    }
    if (!inTheWay.IsEmpty())
        RouteAroundObstacles(inTheWay);
    // Added even when the list came out empty or the path met no outline: the gain goes with
    // having the right of way, not with making a detour.
    m_urgency += kUrgencyGain;
}

// Fills the list with living ground units of the team that pass two tests: near the unit, and near
// the stretch of path ahead. Without a team or a path the list is left empty.
void NavigatorAI::CollectObstacles(Array<GameObject*>& obstacles)
{
    obstacles.Clear();
    GameObject* unit = GetObject();
    GameTeam* team = unit ? unit->GetTeam() : nullptr;
    if (!team || !m_path)
        return;
    const Vector3 position = unit->GetPosition();
    const float s = unit->GetVelocity().Length();
    // Both limits grow with the unit's speed s and are kept squared to spare the roots. At rest
    // they are 30 units from the unit and 15 from the path; at speed 10 they are 60 and 55.
    const float nearSq = (3.0f * s + 30.0f) * (3.0f * s + 30.0f);
    const float walk = nearSq;
    const float closeSq = (4.0f * s + 15.0f) * (4.0f * s + 15.0f);
    for (GameObject* member : team->GetMembers())
    {
        if (!member || member == unit || !member->IsEnabledAndAlive() || !IsGroundUnitDefinition(member))
            continue;
        const Vector3 at = member->GetPosition();
        if (Vector3::DistanceSquared(at, position) >= nearSq)
            continue;
        // Only the stretch of path just ahead counts: the walk ends once its squared lengths use the budget.
        float budget = walk;
        // The budget is in squared units and loses the square of each segment's length, so how far
        // the walk gets depends on how the path is cut up. With 3600 at speed 10, one segment of
        // 60 units uses it up, while segments of 20 cost 400 each and nine of them are walked. The
        // first segment is always tested, since the budget starts at 900 or more.
        for (const Vector3* p = m_path->first; budget > 0.0f && p < m_path->last; ++p)
        {
            if (PointSegmentDistanceSqInside(p[0], p[1], at) < closeSq)
            {
                obstacles.Add(member);
                // Leaving at the first close segment keeps a member from being added twice.
                break;
            }
            budget -= Vector3::DistanceSquared(p[0], p[1]);
        }
    }
}

// Gives each obstacle one class, at the same index as in the obstacle list; the later steps rely
// on that pairing. `counts` is cleared first, so the caller's old values don't matter.
void NavigatorAI::ClassifyObstacles(const Array<GameObject*>& obstacles, std::vector<int>& classes, int counts[6])
{
    for (int c = 0; c < 6; ++c)
        counts[c] = 0;
    classes.assign(static_cast<size_t>(obstacles.Length()), 0);
    GameObject* unit = GetObject();
    const Vector3 forward = unit ? unit->GetDirection() : Vector3(0.0f, 0.0f, -1.0f);
    for (int i = 0; i < obstacles.Length(); ++i)
    {
        GameObject* o = obstacles[i];
        const float v = o->GetVelocity().Length();
        const float w = o->GetAngularVelocity().Length();
        int c;
        // Below the standing speed the heading says little about where a unit is going, so the
        // turn rate decides: at 0.25 radians per second or more it is turning, otherwise standing.
        if (v < kStandingSpeed)
            c = w >= kTurningRate ? NAV_OBSTACLE_TURNING : NAV_OBSTACLE_STANDING;
        else
        {
            // With unit directions this is the cosine between the two headings: 60 degrees apart
            // gives 0.5, the same way; 90 gives 0, crossing; 120 gives -0.5, oncoming. Direction
            // is used here, not velocity.
            const float d = Vector3::Dot(forward, o->GetDirection());
            c = d > kSameWayCosine ? NAV_OBSTACLE_SAME_WAY
                                   : (d > -kSameWayCosine ? NAV_OBSTACLE_CROSSING : NAV_OBSTACLE_ONCOMING);
        }
        classes[static_cast<size_t>(i)] = c;
        ++counts[c];
    }
}

// Starts with the unit itself as leader and lets the obstacles challenge it in list order. A
// result equal to the unit means it may go; EvadeTeamMates compares the pointers for that.
GameObject* NavigatorAI::FindRightOfWay(const Array<GameObject*>& obstacles, const std::vector<int>& classes)
{
    GameObject* leader = GetObject();
    float best = m_urgency;
    for (int i = 0; i < obstacles.Length(); ++i)
    {
        GameObject* o = obstacles[i];
        // Obstacles without an actor never take the lead, but they stay in the list and can still
        // be driven round.
        if (!o->GetActor())
            continue;
        const bool standing = classes[static_cast<size_t>(i)] == NAV_OBSTACLE_STANDING;
        NavigatorAI* other = NavigatorOf(o);
        if (!other)
        {
            // A unit without a navigator (a player) cannot be asked to wait: it goes first unless it stands.
            if (!standing)
                leader = o;
            continue;
        }
        const float u = other->GetUrgency();
        // With `best` at 20, a rival at 20.6 wins outright, while one at 19.7 or 20.3 is a near
        // tie and wins only if the current leader comes before it in the id order.
        if ((std::fabs(u - best) < kUrgencyTie && leader && ComesBefore(leader, o)) || u > best + kUrgencyTie)
        {
            // A standing navigator raises the bar for those after it but does not become leader:
            // the unit would otherwise wait for something that isn't moving.
            best = u;
            if (!standing)
                leader = o;
        }
    }
    return leader;
}

// Joins obstacles into groups by flooding out from each one not yet taken. A group is named by its
// lowest index, which is also its entry in `roots`. Membership passes along a chain: two units far
// apart share a group when others link them.
void NavigatorAI::ClusterObstacles(const Array<GameObject*>& obstacles, std::vector<int>& groups,
                                   std::vector<int>& roots)
{
    const int n = obstacles.Length();
    groups.assign(static_cast<size_t>(n), -1);
    roots.clear();
    std::vector<float> radius(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        // An object without valid bounds falls back to its own radius, so it can still be grouped.
        const BoundingBox& bounds = obstacles[i]->GetLocalBounds();
        radius[static_cast<size_t>(i)] = bounds.IsValid() ? bounds.GetRadius() : obstacles[i]->GetRadius();
    }
    // Neighbours: closer than three times the sum of the two radii.
    std::vector<uint8_t> near(static_cast<size_t>(n) * static_cast<size_t>(n), 0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            // The factor 9 is the three squared. Radii of 4 and 5 give r = 9, so the two are
            // neighbours below 27 units, or 729 squared.
            const float r = radius[static_cast<size_t>(i)] + radius[static_cast<size_t>(j)];
            near[static_cast<size_t>(i * n + j)] =
                i == j || Vector3::DistanceSquared(obstacles[i]->GetPosition(), obstacles[j]->GetPosition()) < 9.0f * r * r;
        }
    std::vector<int> frontier;
    for (int i = 0; i < n; ++i)
    {
        if (groups[static_cast<size_t>(i)] >= 0)
            continue;
        roots.push_back(i);
        groups[static_cast<size_t>(i)] = i;
        frontier.assign(1, i);
        // The list grows while it is walked. The index, and the copy of the entry in `a`, stay
        // valid when push_back moves the storage; an iterator or reference would not.
        for (size_t k = 0; k < frontier.size(); ++k)
        {
            const int a = frontier[k];
            for (int b = 0; b < n; ++b)
                if (groups[static_cast<size_t>(b)] < 0 && near[static_cast<size_t>(a * n + b)])
                {
                    groups[static_cast<size_t>(b)] = i;
                    frontier.push_back(b);
                }
        }
    }
}

// Makes one outline per root, in the order of `roots`: the convex hull over the ground of the
// widened box corners of that group's members.
void NavigatorAI::BuildClusterHulls(const Array<GameObject*>& obstacles, const std::vector<int>& groups,
                                    const std::vector<int>& roots, std::vector<std::vector<Vector3>>& outlines)
{
    outlines.clear();
    for (int root : roots)
    {
        Array<Vector3> corners;
        for (int i = 0; i < obstacles.Length(); ++i)
        {
            if (groups[static_cast<size_t>(i)] != root)
                continue;
            GameObject* o = obstacles[i];
            const BoundingBox& bounds = o->GetLocalBounds();
            const Vector3 lo = bounds.GetMin(), hi = bounds.GetMax();
            const Vector3 c = (lo + hi) * 0.5f;
            // The margin is added in the object's own space, before its transform, so the widened
            // box turns with the unit.
            const float hx = (hi.x - lo.x) * 0.5f + kOutlineMargin;
            const float hz = (hi.z - lo.z) * 0.5f + kOutlineMargin;
            const Matrix& m = o->GetTransform();
            const float sx[4] = {1.0f, -1.0f, 1.0f, -1.0f}, sz[4] = {1.0f, 1.0f, -1.0f, -1.0f};
            for (int k = 0; k < 4; ++k)
                corners.Add(m.TransformPoint(Vector3(c.x + sx[k] * hx, c.y + 10.0f, c.z + sz[k] * hz)));
        }
        Array<Vector3> hull;
        if (!corners.IsEmpty())
            ConvexHullXZToArray(&corners[0], corners.Length(), hull);
        // An outline is added even when the hull is empty, which keeps one entry per root.
        // FindPathBlock passes over outlines of fewer than three points.
        outlines.emplace_back();
        for (const Vector3& p : hull)
            outlines.back().push_back(p);
    }
}

// Finds where the path first enters an outline and where it leaves that same one. A negative entry
// segment afterwards means the path is free; a valid entry with a negative exit segment means it
// ends inside.
void NavigatorAI::FindPathBlock(const NavPath& path, const std::vector<std::vector<Vector3>>& outlines,
                                NavPathBlock& block)
{
    block = NavPathBlock();
    const int n = path.GetCount();
    // An outline of fewer than three points encloses nothing.
    auto usable = [&](size_t o) { return outlines[o].size() >= 3; };
    bool startedInside = false;
    // A start inside an outline has no crossing to mark the entry, so the entry is set to the
    // path's first point and the outline's nearest edge. The first outline found to hold the start
    // is taken.
    for (size_t o = 0; o < outlines.size() && !startedInside; ++o)
    {
        if (!usable(o) || !IsInsideConvexXZ(outlines[o].data(), static_cast<int>(outlines[o].size()), path.first[0]))
            continue;
        startedInside = true;
        block.outline = static_cast<int>(o);
        block.entrySegment = 0;
        block.entryT = 0.0f;
        block.entryEdge = std::max(0, FindNearestEdge(path.first[0], outlines[o].data(), static_cast<int>(outlines[o].size())));
    }
    if (!startedInside)
    {
        for (int segment = 0; segment + 1 < n && block.entrySegment < 0; ++segment)
        {
            // Starts above the range of a position along a segment, so the first crossing found is
            // accepted. With crossings at 0.6 and 0.3 on one segment the outline at 0.3 wins, and
            // no later segment is looked at.
            float bestT = 2.0f;
            for (size_t o = 0; o < outlines.size(); ++o)
            {
                if (!usable(o))
                    continue;
                float t1, t2;
                int e1, e2;
                FindEdgeCrossingsXZ(path.first[segment], path.first[segment + 1], outlines[o].data(),
                                    static_cast<int>(outlines[o].size()), &t1, &t2, &e1, &e2);
                if (t1 >= 0.0f && t1 < bestT)
                {
                    bestT = t1;
                    block.outline = static_cast<int>(o);
                    block.entrySegment = segment;
                    block.entryT = t1;
                    block.entryEdge = e1;
                }
            }
        }
        if (block.entrySegment < 0)
            return;
    }
    const std::vector<Vector3>& outline = outlines[static_cast<size_t>(block.outline)];
    for (int segment = block.entrySegment; segment + 1 < n; ++segment)
    {
        float t1, t2;
        int e1, e2;
        FindEdgeCrossingsXZ(path.first[segment], path.first[segment + 1], outline.data(),
                            static_cast<int>(outline.size()), &t1, &t2, &e1, &e2);
        float t;
        int edge;
        // A second crossing on a segment is the way out. A single one counts as the way out on a
        // later segment, but on the entry segment it is the entry itself and is skipped, unless
        // the path started inside, where it can only lead out.
        if (t2 >= 0.0f)
        {
            t = t2;
            edge = e2;
        }
        else if (t1 >= 0.0f && (segment != block.entrySegment || startedInside))
        {
            t = t1;
            edge = e1;
        }
        else
            continue;
        if (t <= 1.0f)
        {
            block.exitSegment = segment;
            block.exitT = t;
            block.exitEdge = edge;
            return;
        }
    }
}

// Builds both ways round the outline. Each route runs from entry to exit with the corners between,
// and each gap list matches its route index by index, with 0 at both ends. Without an exit all
// four lists stay empty.
void NavigatorAI::BuildDetourRoutes(const NavPath& path, const std::vector<Vector3>& outline, const NavPathBlock& block,
                                    std::vector<Vector3>& routeA, std::vector<Vector3>& routeB,
                                    std::vector<float>& gapsA, std::vector<float>& gapsB)
{
    routeA.clear();
    routeB.clear();
    gapsA.clear();
    gapsB.clear();
    const int n = static_cast<int>(outline.size());
    if (block.exitSegment < 0 || n == 0)
        return;
    GameMode* mode = GetCurrentGameMode();
    GameNavigation* navigation = mode ? mode->GetNavigation() : nullptr;
    const Vector3 entry = PointOnSegment(path, block.entrySegment, block.entryT);
    const Vector3 exit = PointOnSegment(path, block.exitSegment, block.exitT);
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again: with n = 4, -1 becomes 3.
    auto wrap = [n](int i) { return ((i % n) + n) % n; };

    // Route A goes forward round the outline from the entry edge to the exit edge, route B the other way.
    std::vector<int> cornersA, cornersB;
    // Edge e is followed by corner e + 1. On a square entered at edge 0 and left at edge 2, A
    // takes corners 1 and 2. With entry and exit on the same edge A has no corners at all.
    for (int i = wrap(block.entryEdge + 1), k = 0; i != wrap(block.exitEdge + 1) && k < n; i = wrap(i + 1), ++k)
        cornersA.push_back(i);
    // Collects the corners from exit back to entry, hence the reverse below: in the square above
    // 3, 0 becomes 0, 3. The stop is tested after the corner is added, so when both edges are the
    // same B still goes round all the corners.
    for (int i = wrap(block.exitEdge + 1), k = 0; k < n; i = wrap(i + 1), ++k)
    {
        cornersB.push_back(i);
        if (wrap(i + 1) == wrap(block.entryEdge + 1))
            break;
    }
    std::reverse(cornersB.begin(), cornersB.end());

    // Each corner is taken where the mesh lets the unit get towards it from the route's point before: the
    // nearest mesh point alone may lie beyond a wall (the other side of a corridor). The gap is how far
    // (squared, over the ground) that point falls short of the corner.
    auto walk = [&](const std::vector<int>& corners, std::vector<Vector3>& route, std::vector<float>& gaps) {
        route.push_back(entry);
        gaps.push_back(0.0f);
        for (int i : corners)
        {
            const Vector3& h = outline[static_cast<size_t>(i)];
            Vector3 p = h;
            if (navigation)
            {
                Vector3 from;
                dtPolyRef poly = 0;
                // Starts from the mesh point nearest to the route's last point and moves along the
                // surface towards the corner. If there is no such start the mesh point nearest to
                // the corner is used, and failing that the corner itself, with gap 0.
                if (navigation->FindNearestPointWithFlags(route.back(), &from, &poly, kProjectionFlags, kProjectionExtent))
                    navigation->ClampAlongSurface(poly, from, h - from, &p);
                else if (!navigation->FindNearestPointWithFlags(h, &p, nullptr, kProjectionFlags, kProjectionExtent))
                    p = h;
            }
            route.push_back(p);
            gaps.push_back((p.x - h.x) * (p.x - h.x) + (p.z - h.z) * (p.z - h.z));
        }
        route.push_back(exit);
        gaps.push_back(0.0f);
    };
    walk(cornersA, routeA, gapsA);
    walk(cornersB, routeB, gapsB);
}

// Joins the path up to the entry segment, the route, and the path after the exit segment. The
// length covers the whole new path, so the results for the two routes can be compared directly.
void NavigatorAI::AssembleDetourPath(const NavPath& path, const std::vector<Vector3>& route,
                                     const std::vector<float>& gaps, int entrySegment, int exitSegment, float& length,
                                     float& largestGap, float& gapSum, std::vector<Vector3>& points)
{
    points.clear();
    const int n = path.GetCount();
    for (int i = 0; i <= entrySegment && i < n; ++i)
        points.push_back(path.first[i]);
    // When there are corners, the entry and exit points are left out and the unit cuts straight to
    // the first corner and from the last one back to the path. A route without corners keeps the
    // two points.
    if (route.size() <= 2)
        points.insert(points.end(), route.begin(), route.end());
    else
        points.insert(points.end(), route.begin() + 1, route.end() - 1);
    for (int i = exitSegment + 1; i < n; ++i)
        points.push_back(path.first[i]);
    length = 0.0f;
    for (size_t i = 1; i < points.size(); ++i)
        length += Vector3::Distance(points[i - 1], points[i]);
    largestGap = 0.0f;
    gapSum = 0.0f;
    for (float g : gaps)
    {
        largestGap = std::max(largestGap, g);
        gapSum += g;
    }
}

// Groups, outlines, block and detour each feed the next step. A path that meets no outline is kept
// as it is.
void NavigatorAI::RouteAroundObstacles(const Array<GameObject*>& obstacles)
{
    if (!m_path)
        return;
    std::vector<int> groups, roots;
    ClusterObstacles(obstacles, groups, roots);
    std::vector<std::vector<Vector3>> outlines;
    BuildClusterHulls(obstacles, groups, roots, outlines);
    NavPathBlock block;
    FindPathBlock(*m_path, outlines, block);
    if (block.entrySegment < 0)
        return;
    std::vector<Vector3> points;
    if (block.exitSegment < 0)
    {
        // The path ends among the team-mates: it stops where it meets them.
        for (int i = 0; i <= block.entrySegment; ++i)
            points.push_back(m_path->first[i]);
        // When the path already starts inside, entry segment and t are both 0 and this repeats the
        // first point, so the new path has no length.
        points.push_back(PointOnSegment(*m_path, block.entrySegment, block.entryT));
    }
    else
    {
        std::vector<Vector3> routeA, routeB, pointsA, pointsB;
        std::vector<float> gapsA, gapsB;
        BuildDetourRoutes(*m_path, outlines[static_cast<size_t>(block.outline)], block, routeA, routeB, gapsA, gapsB);
        float lA, gA, sA, lB, gB, sB;
        AssembleDetourPath(*m_path, routeA, gapsA, block.entrySegment, block.exitSegment, lA, gA, sA, pointsA);
        AssembleDetourPath(*m_path, routeB, gapsB, block.entrySegment, block.exitSegment, lB, gB, sB, pointsB);
        bool takeA;
        // Two routes that both keep to the mesh are judged by length, with B taken when equal; if
        // just one keeps to it, that one wins. When neither does, gaps within a factor of 2 count
        // as alike and length decides: 3 and 5 do, 1 and 4 don't, and the smaller gap wins. The
        // division is sound, as both gaps are at least 0.7 by then.
        if (gA < kOffMeshGap && gB < kOffMeshGap)
            takeA = lB > lA;
        else if (gA < kOffMeshGap)
            takeA = true;
        else if (gB < kOffMeshGap)
            takeA = false;
        else if (std::max(gA, gB) / std::min(gA, gB) < 2.0f)
            takeA = lB > lA;
        else
            takeA = gB > gA;
        points = takeA ? pointsA : pointsB;
    }
    if (points.empty())
        return;
    // Has to come last: the steps above read the current path through m_path, which the new one
    // replaces here.
    SetPath(new NavPath(points.data(), static_cast<int>(points.size())));
}
