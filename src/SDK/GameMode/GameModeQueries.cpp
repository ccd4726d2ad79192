// Questions about the match asked through the game mode: enemies, objects by id or name, teams, lines of
// fire and sight, intercept points and the map's definitions. None of them changes the match.
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/BaseDef.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/Weapon/Projectile.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/math/Random.h"

#include <strings.h>

namespace
{
// The team every object without a side answers: never anyone's enemy in the aim search.
constexpr int kQueryNoTeam = 126;

// Compares team ids only, without asking the teams' relation table. `of` must not be null.
bool QueryIsEnemyCandidate(GameObject* object, GameObject* of)
{
    return object && object != of && object->GetTeamId() != of->GetTeamId() && object->GetState() == GAMEOBJECT_ALIVE;
}

// Squared distance from p to the segment a-b, which spares a square root. For a = (0,0,0), b =
// (10,0,0) and p = (13,0,4), t is 1.3, clamped to 1, and the result is 9 + 16 = 25. A segment of
// zero length measures to a.
float QuerySegmentDistanceSq(const Vector3& p, const Vector3& a, const Vector3& b)
{
    const Vector3 ab = b - a;
    const float len2 = Vector3::Dot(ab, ab);
    float t = len2 > 0.0f ? Vector3::Dot(p - a, ab) / len2 : 0.0f;
    t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    const Vector3 d = p - (a + ab * t);
    return Vector3::Dot(d, d);
}

// Where the target is after the time a shot of that speed needs to reach it from `from`, refined `rounds`
// times. A speed of 0 (or less) never arrives: the target's own position, without a division.
Vector3 QueryIntercept(const Vector3& from, GameObject* target, float speed, int rounds)
{
    const Vector3 position = target->GetPosition();
    Vector3 out = position;
    // Written as a negation so that a NaN speed also ends here.
    if (!(speed > 0.0f))
        return out;
    const Vector3 velocity = target->GetVelocity();
    for (int i = 0; i < rounds; ++i)
    {
        // Each round takes the flight time to the last estimate and restarts from the target's
        // real position, so movement does not pile up. A target 100 away, fleeing at 10 from a
        // shot of speed 50, is placed at 120, then 124, closing in on the exact 125.
        const float t = (out - from).Length() / speed;
        out = position + velocity * t;
    }
    return out;
}
} // namespace

// Starts at a random slot of the active list and takes the first candidate from there, wrapping at
// the end. The count is checked first because the modulo needs it to be above zero.
GameObject* GameMode::FindRandomEnemy(GameObject* object)
{
    const int count = m_activeObjects.Length();
    if (!object || count == 0)
        return nullptr;
    const int start = static_cast<int>(GlobalRandom().NextU32() % static_cast<uint32_t>(count));
    int i = start;
    // Tests the starting slot before comparing, so a list of one is still examined; coming back to
    // the start means nobody qualified.
    do
    {
        if (QueryIsEnemyCandidate(m_activeObjects[i], object))
            return m_activeObjects[i];
        i = (i + 1) % count;
    } while (i != start);
    return nullptr;
}

GameObject* GameMode::FindNearestEnemy(GameObject* object)
{
    if (!object)
        return nullptr;
    GameObject* best = nullptr;
    float bestSq = 0.0f;
    for (GameObject* other : m_activeObjects)
    {
        if (!QueryIsEnemyCandidate(other, object))
            continue;
        const Vector3 d = other->GetPosition() - object->GetPosition();
        const float dSq = Vector3::Dot(d, d);
        // bestSq means nothing until a first candidate is held, hence the test on best. On equal
        // distances the earlier object stays.
        if (!best || dSq < bestSq)
        {
            best = other;
            bestSq = dSq;
        }
    }
    return best;
}

// Both limits tighten with each find: a later object replaces the current one only if it is nearer
// and also closer to the aim line. `direction` must have unit length for the dot product to be a
// cosine. State is not checked, so objects that are not alive can be found too.
GameObject* GameMode::FindEnemyInAim(int team, const Vector3& origin, const Vector3& direction, float minCos,
                                     float range)
{
    GameObject* found = nullptr;
    float rangeSq = range * range;
    for (GameObject* object : m_allObjects)
    {
        const int other = object->GetTeamId();
        if (other == team || other == kQueryNoTeam)
            continue;
        const Vector3 d = object->GetPosition() - origin;
        const float dSq = Vector3::Dot(d, d);
        if (!(dSq < rangeSq))
            continue;
        const float length = d.Length();
        // An object exactly at the origin has no direction and counts as perfectly aimed at.
        const float cosine = length > 0.0f ? Vector3::Dot(d * (1.0f / length), direction) : 1.0f;
        if (cosine > minCos)
        {
            found = object;
            minCos = cosine;
            rangeSq = dSq;
        }
    }
    return found;
}

int GameMode::CountAliveInTeam(int team)
{
    int count = 0;
    for (GameObject* object : m_activeObjects)
        if (object->GetTeamId() == team && object->GetState() == GAMEOBJECT_ALIVE)
            ++count;
    return count;
}

GameObject* GameMode::FindObjectByActorId(uint32_t idLow, uint32_t idHigh, bool includePlayers)
{
    if (idLow == 0 && idHigh == 0)
        return nullptr;
    // Joins the halves as unsigned before the cast: idHigh 1 and idLow 2 give 4294967298. An id of
    // zero was turned away above and so matches nothing.
    const int64_t id = static_cast<int64_t>((static_cast<uint64_t>(idHigh) << 32) | idLow);
    for (GameObject* object : m_allObjects)
    {
        GameActor* actor = object->GetActor();
        // Players are the actors without an AI: left out unless asked for.
        if (actor && actor->GetUid() == id && (includePlayers || actor->HasAI()))
            return object;
    }
    return nullptr;
}

// Splits the uid into the halves that FindObjectByActorId joins again, with players included.
// Going through unsigned keeps the bit pattern of a negative uid.
GameObject* GameMode::FindObjectByUid(int64_t uid)
{
    const uint64_t bits = static_cast<uint64_t>(uid);
    return FindObjectByActorId(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32), true);
}

// Matches the name of the object's definition, ignoring case, among active objects only. The first
// match wins if several share a name.
GameObject* GameMode::FindObjectByName(const char* name)
{
    if (!name)
        return nullptr;
    for (GameObject* object : m_activeObjects)
    {
        ObjectDef* def = object->GetDefinition();
        if (def && def->GetName() && strcasecmp(def->GetName(), name) == 0)
            return object;
    }
    return nullptr;
}

bool GameMode::IsEnemyOfPlayer(GameObject* object)
{
    GameObject* player = GetPlayerObject();
    if (!object || !player || !m_teams)
        return false;
    const int a = object->GetTeamId();
    const int b = player->GetTeamId();
    // Both ids must be valid before the relation table is asked, so an object without a side is no
    // enemy.
    return IsValidTeamId(a) && IsValidTeamId(b) && m_teams->GetRelation(a, b) == TEAM_RELATION_ENEMY;
}

GameTeam* GameMode::GetPlayerTeam()
{
    if (!m_teams)
        return nullptr;
    // With no player object, team 0 stands in as the player's.
    if (GameObject* player = GetPlayerObject())
        return player->GetTeam();
    return m_teams->GetTeam(0);
}

GameTeam* GameMode::GetEnemyTeam()
{
    if (!m_teams)
        return nullptr;
    // Assumes two sides: id 0 gives team 1 and id 1 gives team 0.
    if (GameTeam* team = GetPlayerTeam())
        return m_teams->GetTeam((team->GetId() + 1) % 2);
    return m_teams->GetTeam(1);
}

// Reports at most one of the two flags: an enemy unit in the line of fire ends the search and
// clears `near`, even if an earlier one had set it. The owner is the gun's, or ignoreObject when
// the projectile has no gun.
void GameMode::CheckLineOfFire(Projectile* projectile, const Vector3& target, bool& inLine, bool& near)
{
    inLine = false;
    near = false;
    GameObject* owner = projectile ? (projectile->gun ? projectile->gun->GetOwner() : projectile->ignoreObject) : nullptr;
    if (!owner || !m_teams)
        return;
    // The shot's whole path counts, from where it left the gun: by the time it lands its own position is
    // at the impact point.
    const Vector3 from = projectile->launchPosition;
    Vector3 aim = target - from;
    const float aimLength = aim.Length();
    aim = aimLength > 0.0f ? aim * (1.0f / aimLength) : Vector3();
    for (GameObject* object : m_activeObjects)
    {
        if (!object->IsUnit() || object == owner || !owner->IsEnemy(object))
            continue;
        const Vector3 p = object->GetPosition();
        const float dSq = QuerySegmentDistanceSq(p, from, target);
        // Squared limits: within 100 units of the path is near, and within 30 may be in line.
        if (dSq < 10000.0f)
            near = true;
        if (dSq < 900.0f)
        {
            Vector3 toObject = p - from;
            const float l = toObject.Length();
            const float cosine = l > 0.0f ? Vector3::Dot(aim, toObject * (1.0f / l)) : 1.0f;
            // About 14 degrees around the aim. An enemy 40 ahead and 20 aside has a cosine of 0.89
            // and is only near; at 200 ahead and 20 aside it is 0.995 and in line.
            if (cosine > 0.97f)
            {
                inLine = true;
                near = false;
                return;
            }
        }
    }
}

// Gives back the position's own height when no mesh is loaded or no point is found, so callers
// cannot tell a failure from a match at that height.
float GameMode::GetNavMeshHeight(const Vector3& position, float verticalExtent)
{
    if (!m_navigation || !m_navigation->IsLoaded())
        return position.y;
    Vector3 out;
    if (!m_navigation->FindNearestPointWithFlags(position, &out, nullptr, 0x7F, 1.0f, true, verticalExtent))
        return position.y;
    return out.y;
}

void GameMode::PredictIntercept(Vector3& out, const Vector3& from, GameObject* target, float speed)
{
    // Two refinement rounds here, five in PredictObjectIntercept. Without a target the shot's own
    // origin is the answer.
    out = target ? QueryIntercept(from, target, speed, 2) : from;
}

void GameMode::PredictObjectIntercept(Vector3& out, GameObject* shooter, GameObject* target, float speed)
{
    if (!shooter || !target)
    {
        out = target ? target->GetPosition() : Vector3();
        return;
    }
    out = QueryIntercept(shooter->GetPosition(), target, speed, 5);
}

// Runs the cheap tests first: range, then the cone around `direction`, then one ray against
// everything, and last the terrain in short steps.
bool GameMode::TestLineOfSight(const Vector3& from, const Vector3& direction, const Vector3& target, float minCos,
                               float range)
{
    const Vector3 d = target - from;
    const float distance = d.Length();
    if (distance > range)
        return false;
    // Coinciding points have no direction between them, so the looking direction itself is used
    // and the division avoided.
    const Vector3 unit = distance > 0.0f ? d * (1.0f / distance) : direction;
    if (Vector3::Dot(unit, direction) < minCos)
        return false;
    if (m_physicsWorld)
    {
        PhysicsCollisionInfo hit;
        if (m_physicsWorld->RayTest(from, target, hit, kCollisionEverything) && hit.GetPhysicsBodyB())
            return false;
    }
    Vector3 point, normal;
    return TestPathClear(from, unit, point, normal, distance, 10.0f) == nullptr;
}

// Walks the path in segments of `step`, testing the terrain only, and returns the first body met
// or null when clear. `direction` must have unit length for `length` to hold. The last segment is
// not shortened: length 25 with step 10 tests up to 30.
PhysicsBody* GameMode::TestPathClear(const Vector3& start, const Vector3& direction, Vector3& hit, Vector3& normal,
                                     float length, float step)
{
    if (!(length > 0.0f) || !(step > 0.0f) || !m_physicsWorld)
        return nullptr;
    Vector3 from = start;
    float walked = 0.0f;
    while (walked < length)
    {
        const Vector3 to = from + direction * step;
        PhysicsCollisionInfo info;
        m_physicsWorld->RayTest(from, to, info, kCollisionTerrain);
        // Written on every segment, hit or not, so the two outputs mean something only when a body
        // is returned. The early return above leaves them untouched.
        hit = info.pointB;
        normal = info.normal;
        if (PhysicsBody* body = info.GetPhysicsBodyB())
            return body;
        from = to;
        walked += step;
    }
    return nullptr;
}

// Coinciding points count as clear, and then hit and normal are not written.
PhysicsBody* GameMode::TestPathClearTo(const Vector3& from, const Vector3& to, Vector3& hit, Vector3& normal, float step)
{
    const Vector3 d = to - from;
    const float distance = d.Length();
    if (!(distance > 0.0f))
        return nullptr;
    return TestPathClear(from, d * (1.0f / distance), hit, normal, distance, step);
}

bool GameMode::TestTargetInSight(GameObject* shooter, GameObject* target, float range)
{
    if (!shooter || !target)
        return false;
    // Any direction within a half turn: the shooter looks about, only range and obstacles count.
    return TestLineOfSight(shooter->GetPosition(), shooter->GetDirection(), target->GetPosition(), -1.0f, range);
}

void GameMode::FindMapDefPosition(Vector3& out, const char* name)
{
    Vector3 rotation;
    // A name that is not found gives the zero vector, which looks the same as a definition placed
    // at the origin.
    if (!FindMapDefTransform(name, out, rotation))
        out = Vector3();
}

bool GameMode::FindMapDefTransform(const char* name, Vector3& position, Vector3& rotation)
{
    if (!m_mapEditor || !name)
        return false;
    // Object definitions are searched first, then the others, then triggers, which settles a name
    // used in more than one group. On failure position and rotation keep their old values.
    BaseDef* def = m_mapEditor->FindObjectDef(name);
    if (!def)
        def = m_mapEditor->FindOtherDef(name);
    if (!def)
        def = m_mapEditor->FindTriggerDef(name);
    if (!def)
        return false;
    position = def->GetPosition();
    rotation = def->GetRotation();
    return true;
}
