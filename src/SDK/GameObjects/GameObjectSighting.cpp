/*
 * Decides which game objects see which others and keeps a short history of explosions. Enable and
 * disable messages create and delete one record per object, and the setters tune that record.
 * Sight queries look up the observer's record and run TestSight against the others, which checks
 * team relation first and then sphere and cone. Update moves the clock that ages explosions and
 * counts down the spotted timers, so it has to run once per frame. Records and explosions are
 * owned here.
 */
#include "SDK/GameObjects/GameObjectSighting.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/DebugShapes.h"
#include "SDK/math/Quaternion.h"
#include "SDK/utils/CameraDistanceCache.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kSightDegToRad = 0.017453292f;

// Definition keys are map data: keep them inside the ranges the definition allows.
float ClampKey(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : lo; }
} // namespace

GameObjectSighting::GameObjectSighting()
{
    // Without a current game mode nothing is registered, and no enable or disable message arrives.
    if (GameMode* mode = GetCurrentGameMode())
        mode->GetMessageSystem().AddListener(this);
}

// The listener base takes back the registration (after the outermost delivery when one is running).
GameObjectSighting::~GameObjectSighting()
{
    while (!m_explosions.IsEmpty())
        delete m_explosions.Pop();
    // The records are deleted too: nothing else holds them once the sighting is gone.
    for (TargetInfo* info : m_targets)
        delete info;
    m_targets.Free();
}

void GameObjectSighting::OnMessage(Message* message)
{
    if (!message)
        return;
    // The unique id must match before the cast, as it is what tells the concrete message type.
    if (message->GetUniqueId() == Message_ObjectEnabled().GetUniqueId())
        AddObject(static_cast<Message_ObjectEnabled*>(message)->object);
    else if (message->GetUniqueId() == Message_ObjectDisabled().GetUniqueId())
        RemoveObject(static_cast<Message_ObjectDisabled*>(message)->object);
}

void GameObjectSighting::AddObject(GameObject* object)
{
    // A second enable message for the same object changes nothing, so values set through the
    // setters survive it.
    if (!object || object->GetTeamId() == TEAM_NEUTRAL || FindTargetInfo(object))
        return;
    TargetInfo* info = new TargetInfo();
    info->object = object;
    float coneAngle = 30.0f; // degrees, the definition's default
    if (const ObjectDef* def = object->GetDefinition())
    {
        // A key that is not finite becomes the lower bound, here 1, because std::clamp alone would
        // let NaN through.
        info->sphereRadius = ClampKey(def->sightingSphereRadius, 1.0f, 10000.0f);
        info->coneLength = ClampKey(def->sightingConeHeight, 1.0f, 10000.0f);
        coneAngle = ClampKey(def->sightingConeAngle, 1.0f, 179.0f);
    }
    // The angle counts from the axis to the edge of the cone. The default of 30 degrees gives a
    // cosine of about 0.866 and a cone 60 degrees wide.
    info->coneCos = std::cos(coneAngle * kSightDegToRad);
    m_targets.Add(info);
}

void GameObjectSighting::RemoveObject(GameObject* object)
{
    if (TargetInfo* info = FindTargetInfo(object))
    {
        // Taken off the list before it is deleted, so the list does not keep a dead pointer.
        m_targets.Remove(info);
        delete info;
    }
    // Objects without a record (team 126, never enabled) can still be named by an explosion.
    for (ExplosionInfo* explosion : m_explosions)
    {
        // The explosion stays queued with its place and time. Whoever reads it must expect a null
        // shooter or victim.
        if (explosion->shooter == object)
            explosion->shooter = nullptr;
        if (explosion->victim == object)
            explosion->victim = nullptr;
    }
}

GameObjectSighting::TargetInfo* GameObjectSighting::FindTargetInfo(GameObject* object)
{
    if (!object)
        return nullptr;
    for (TargetInfo* info : m_targets)
        if (info->object == object)
            return info;
    return nullptr;
}

// Scales both sphere radius and cone length: a radius of 200 with factor 0.5 reaches 100. The
// range of FindVisibleTargetsInCone is not scaled.
void GameObjectSighting::SetRangeFactor(GameObject* object, float factor)
{
    Edit(object, [&](TargetInfo& info) { info.rangeFactor = factor; });
}

void GameObjectSighting::SetSphereRadius(GameObject* object, float radius)
{
    Edit(object, [&](TargetInfo& info) { info.sphereRadius = radius; });
}

// The half angle is in radians here, unlike the definition's key, which is in degrees.
void GameObjectSighting::SetCone(GameObject* object, float halfAngle, float length)
{
    Edit(object, [&](TargetInfo& info) {
        info.coneCos = std::cos(halfAngle);
        info.coneLength = length;
    });
}

// The two enable flags concern the object as observer; the two hidden flags below concern it as
// target.
void GameObjectSighting::SetSphereEnabled(GameObject* object, bool on)
{
    Edit(object, [&](TargetInfo& info) { info.sphereEnabled = on; });
}

void GameObjectSighting::SetConeEnabled(GameObject* object, bool on)
{
    Edit(object, [&](TargetInfo& info) { info.coneEnabled = on; });
}

void GameObjectSighting::SetHiddenFromSphere(GameObject* object, bool on)
{
    Edit(object, [&](TargetInfo& info) { info.hiddenFromSpheres = on; });
}

void GameObjectSighting::SetHiddenFromCone(GameObject* object, bool on)
{
    Edit(object, [&](TargetInfo& info) { info.hiddenFromCones = on; });
}

// The cone follows the mount direction of the weapon in slot 0, turned into world space. An object
// without that weapon looks along the negative z axis of its transform.
Vector3 GameObjectSighting::ConeAxisOf(GameObject* observer)
{
    if (Weapon* gun = observer->GetWeaponAt(0))
        return observer->GetWeaponBaseTransform(gun).TransformDirection(observer->GetWeaponMountDirection(gun));
    const Matrix& m = observer->GetTransform();
    return Vector3(-m.m[8], -m.m[9], -m.m[10]);
}

// Returns the distance when the target is seen and -1 when it is not. Callers must test for >= 0,
// because a target at distance 0 can be seen.
float GameObjectSighting::TestSight(const TargetInfo& observer, const TargetInfo& target)
{
    GameObject* s = observer.object;
    GameObject* t = target.object;
    const Vector3 d = t->GetPosition() - s->GetPosition();
    const float distance = d.Length();

    GameMode* mode = GetCurrentGameMode();
    // Without a game mode or team list the relation is not checked, and any target can pass on to
    // the range tests.
    if (GameTeamList* teams = mode ? mode->GetTeamList() : nullptr)
    {
        const int a = s->GetTeamId();
        const int b = t->GetTeamId();
        // Objects outside the teams are nobody's enemy (and are not reported as bad ids every test).
        if (!IsValidTeamId(a) || !IsValidTeamId(b) || teams->GetRelation(a, b) != TEAM_RELATION_ENEMY)
            return -1.0f;
    }
    // Comes after the team test but before the others, so such a target is seen at any range and
    // despite its hidden flags.
    if (t->IsAlwaysSighted())
        return distance;

    // A target standing on the observer has no direction: only the sphere can see it.
    const bool hasDirection = distance > 0.0f;
    const Vector3 unit = hasDirection ? d * (1.0f / distance) : Vector3();

    // An active query replaces sphere and cone altogether; enable flags, hidden flags and range
    // factor play no part in it.
    if (observer.queryActive)
    {
        // A larger dot product means a smaller angle. With a cosine of 0.866, a target 20 degrees
        // off the axis (0.94) passes and one 40 degrees off (0.77) fails.
        if (observer.queryRange > distance && hasDirection &&
            Vector3::Dot(unit, observer.queryDirection) > observer.queryCos)
            return distance;
        return -1.0f;
    }
    if (observer.sphereEnabled && !target.hiddenFromSpheres && observer.sphereRadius * observer.rangeFactor > distance)
        return distance;
    if (observer.coneEnabled && !target.hiddenFromCones && observer.coneLength * observer.rangeFactor > distance &&
        hasDirection && Vector3::Dot(unit, ConeAxisOf(s)) > observer.coneCos)
        return distance;
    return -1.0f;
}

// Collects what the observer sees, nearest first. The results are emptied even if the observer has
// no record. Each tested pair is also written to the camera distance cache, seen or not, and that
// includes targets later cut by maxResults.
void GameObjectSighting::FindVisibleTargets(GameObject* observer, int maxResults, Array<ResultInfo>& results)
{
    results.Clear();
    TargetInfo* self = FindTargetInfo(observer);
    if (!self)
        return;
    CameraDistanceCache* cache = CameraDistanceCache::GetInstance();
    for (TargetInfo* other : m_targets)
    {
        if (other->object == observer)
            continue;
        const float d = TestSight(*self, *other);
        if (d >= 0.0f)
        {
            results.Add(ResultInfo{other->object, d});
            cache->SetCanSee(observer, other->object, 1);
        }
        else
            cache->SetCanSee(observer, other->object, 0);
    }
    results.Sort([](const ResultInfo* a, const ResultInfo* b) {
        return a->distance < b->distance ? -1 : (a->distance > b->distance ? 1 : 0);
    });
    // The cut must follow the sort so that the nearest remain: 5 hits with a limit of 3 lose the
    // two farthest. A negative limit counts as 0.
    if (results.Length() > maxResults)
        results.SetSize(std::max(maxResults, 0));
}

// Lends the observer's record a temporary cone and runs the normal search with it. The direction
// must have length 1, since its dot product is compared with the cosine.
void GameObjectSighting::FindVisibleTargetsInCone(GameObject* observer, int maxResults, Array<ResultInfo>& results,
                                                  const Vector3& direction, float cosine, float range)
{
    TargetInfo* self = FindTargetInfo(observer);
    if (!self)
    {
        results.Clear();
        return;
    }
    self->queryDirection = direction;
    self->queryCos = cosine;
    self->queryRange = range;
    self->queryActive = true;
    FindVisibleTargets(observer, maxResults, results);
    // Must be cleared again, or later sight tests of this observer would go on using the query's
    // cone.
    self->queryActive = false;
}

void GameObjectSighting::QueueExplosion(const Vector3& position, GameObject* shooter, GameObject* victim)
{
    ExplosionInfo* info = new ExplosionInfo();
    // Stamped with the current clock and pushed at the end, so the queue stays in time order.
    // Update and GetRecentExplosions depend on that order.
    info->time = m_clock;
    info->position = position;
    info->shooter = shooter;
    info->victim = victim;
    m_explosions.Push(info);
}

// Walks from newest to oldest and appends to out without clearing it; the return value counts only
// what was added. The explosions stay owned by the sighting, and Update may delete them, so
// callers should not keep the pointers.
int GameObjectSighting::GetRecentExplosions(float maxAge, const Vector3& position, int maxCount,
                                            Array<ExplosionInfo*>& out)
{
    int stored = 0;
    for (int i = m_explosions.Length() - 1; i >= 0 && stored < maxCount; --i)
    {
        ExplosionInfo* explosion = m_explosions.Get(i);
        if (m_clock - explosion->time > maxAge)
            break; // the older ones are older still
        // An explosion at exactly the given position is left out, so asking with one explosion's
        // own position finds only the others around it.
        if (Vector3::DistanceSquared(explosion->position, position) == 0.0f)
            continue;
        out.Add(explosion);
        ++stored;
    }
    return stored;
}

void GameObjectSighting::Update()
{
    m_clock += FrameTime;
    for (TargetInfo* info : m_targets)
        if (info->spottedTimer > 0.0f)
            info->spottedTimer = info->spottedTimer > FrameTime ? info->spottedTimer - FrameTime : 0.0f;
    // The oldest explosion is at the front, so the loop can stop at the first one still young
    // enough.
    while (!m_explosions.IsEmpty() && m_clock - m_explosions.Peek()->time > SIGHTING_EXPLOSION_LIFETIME)
        delete m_explosions.Pop();
}

// Tests one direction only, from observer to target, and gives 2 or 0 with nothing in between.
// Unlike FindVisibleTargets it does not write to the camera distance cache.
float GameObjectSighting::GetVisibility(GameObject* observer, GameObject* target)
{
    TargetInfo* seer = FindTargetInfo(observer);
    TargetInfo* seen = FindTargetInfo(target);
    if (!seer || !seen || observer == target)
        return 0.0f;
    return TestSight(*seer, *seen) >= 0.0f ? 2.0f : 0.0f;
}

float GameObjectSighting::GetSpottedTimer(GameObject* object)
{
    TargetInfo* info = FindTargetInfo(object);
    return info ? info->spottedTimer : 0.0f;
}

void GameObjectSighting::SetSpottedTimer(GameObject* object, float seconds)
{
    Edit(object, [seconds](TargetInfo& info) { info.spottedTimer = seconds; });
}

void GameObjectSighting::DebugDraw()
{
    DebugGraphicUtils* draw = DebugGraphicUtils::Instance();
    const int layer = DebugGraphicUtils::kLayerSight;
    if (!draw->IsLayerEnabled(layer))
        return;
    const Color marker(0, 255, 0, 255), reach(0, 160, 255, 255), cone(255, 220, 0, 255), seen(255, 40, 40, 255);
    for (TargetInfo* info : m_targets)
    {
        GameObject* object = info->object;
        if (!object)
            continue;
        const Vector3 at = object->GetPosition();
        // The sphere is shown as a flat box, as wide as the scaled radius and 10 units up and
        // down.
        const float radius = info->sphereRadius * info->rangeFactor;
        // Wire boxes: the reach box holds the camera of its own observer, and a solid one would fill the view.
        const Vector3 halves[2] = {Vector3(5.0f, 5.0f, 5.0f), Vector3(radius, 10.0f, radius)};
        const Color* colours[2] = {&marker, &reach};
        const BasicShape* box = BasicShapeLibrary::Instance()->Get(BasicShapeLibrary::BOX, true);
        for (int k = 0; k < 2 && box; ++k)
        {
            Matrix transform = Matrix::MakeScaleV(halves[k]);
            transform.SetTranslation(at);
            draw->AddShapeInstance(box->vertexBuffer, box->indexBuffer, box->vertices.Length(), box->indices.Length(),
                                   DebugGraphicUtils::PRIM_LINES, colours[k], layer, transform);
        }
        // The cone: apex at the object, base L along the axis with half-width L tan(acos(cos)); a cone of
        // 90 degrees or more has no base, so its cosine is held just above 0 (world units).
        Vector3 axis = ConeAxisOf(object);
        const float axisLength = axis.Length();
        // Written as a negation so that a NaN length is skipped too, as well as a zero one that
        // cannot be normalised.
        if (!(axisLength > 0.0f))
            continue;
        axis = axis * (1.0f / axisLength);
        const float length = info->coneLength * info->rangeFactor;
        const float c = std::clamp(info->coneCos, 0.01f, 1.0f);
        // The tangent comes from the cosine as sqrt(1 - c * c) / c. For a cosine of 0.866 and a
        // length of 100 the half-width is about 57.7.
        const float halfWidth = length * std::sqrt(1.0f - c * c) / c;
        const Quaternion q = Quaternion::FromDirection(axis);
        // FromDirection turns -z to the axis, so y x x (the pyramid's V x U) points along it.
        draw->AddPyramid(at, q.GetAxisX() * halfWidth, q.GetAxisY() * halfWidth, layer, &cone, length);
    }
    Array<ResultInfo> results;
    for (TargetInfo* info : m_targets)
    {
        if (!info->object)
            continue;
        // The limit equals the number of records, so no line is lost to the cut. The call also
        // refreshes the camera distance cache for each pair, even though this is only drawing.
        FindVisibleTargets(info->object, m_targets.Length(), results);
        for (const ResultInfo& r : results)
            draw->AddLineFromPoints(info->object->GetPosition(), r.object->GetPosition(), layer, &seen, 1);
    }
}
