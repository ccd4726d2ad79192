/*
 * Answers distance and visibility queries from maps keyed by object ids and asks the world only
 * for what is not stored yet. Plain distances are derived from the squared ones and minima from
 * the pair distances, so one query can fill several maps. SetCanSee feeds the observer and team
 * tables that CanSee and TeamCanSee read. Stored entries do not notice a moved object or a changed
 * world, so Clear has to run before new values can appear.
 */
#include "SDK/utils/CameraDistanceCache.h"

#include "SDK/math/FastMath.h"

namespace
{
CameraDistanceCache* g_cameraDistanceCache = nullptr;

float CamCacheDistanceSq(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Zero is answered without calling FastSqrt; a NaN fails the comparison too and gives 0.
float CamCacheSqrt(float d2) { return d2 > 0.0f ? FastSqrt(d2) : 0.0f; }

// The stored value for key, or compute() stored under it. compute may fill other tables, never this one.
template <typename Map, typename Key, typename Compute> float CamCacheRemember(Map& map, Key key, Compute compute)
{
    auto it = map.find(key);
    if (it != map.end())
        return it->second;
    // The lookup iterator is not used after compute, which may recurse into other tables. A miss
    // costs a second search in emplace, a hit returns without touching the world.
    const float value = compute();
    map.emplace(key, value);
    return value;
}
}

CameraDistanceCache* CameraDistanceCache::GetInstance()
{
    // Created on first use, and again after DestroyInstance; a new instance has no world and no
    // entries until SetWorld is called.
    if (!g_cameraDistanceCache)
        g_cameraDistanceCache = new CameraDistanceCache();
    return g_cameraDistanceCache;
}

void CameraDistanceCache::DestroyInstance()
{
    delete g_cameraDistanceCache;
    g_cameraDistanceCache = nullptr;
}

void CameraDistanceCache::Clear()
{
    // All the maps are emptied together because they are derived from each other: a distance left
    // behind would no longer match its recomputed square. The world pointer stays set.
    m_distanceSq.clear();
    m_distance.clear();
    m_minDistanceSq.clear();
    m_minDistance.clear();
    m_canSee.clear();
    m_teamCanSee.clear();
    m_cameraDistanceSq.clear();
    m_cameraDistance.clear();
}

size_t CameraDistanceCache::GetEntryCount() const
{
    return m_distanceSq.size() + m_distance.size() + m_minDistanceSq.size() + m_minDistance.size() +
           m_canSee.size() + m_teamCanSee.size() + m_cameraDistanceSq.size() + m_cameraDistance.size();
}

int64_t CameraDistanceCache::PairKey(int32_t a, int32_t b)
{
    // Ordering the two values makes the key independent of argument order: (7, 3) and (3, 7) both
    // give low word 3 and high word 7, so a pair is stored once. The comparison is signed, so for
    // -1 and 5 the low word is 0xFFFFFFFF and the high word 5.
    const int32_t lo = a < b ? a : b;
    const int32_t hi = a < b ? b : a;
    const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(lo)) |
                         (static_cast<uint64_t>(static_cast<uint32_t>(hi)) << 32);
    return static_cast<int64_t>(key);
}

int CameraDistanceCache::IdOf(const GameObject* object) const
{
    // A null object, or any object while no world is set, gets id 0, so such queries share the
    // same entries until Clear.
    return m_world && object ? m_world->GetObjectId(object) : 0;
}

Vector3 CameraDistanceCache::PositionOf(const GameObject* object) const
{
    return m_world && object ? m_world->GetObjectPosition(object) : Vector3();
}

float CameraDistanceCache::GetDistanceSqBetween(const GameObject* a, const GameObject* b)
{
    const int64_t key = PairKey(IdOf(a), IdOf(b));
    return CamCacheRemember(m_distanceSq, key, [&] { return CamCacheDistanceSq(PositionOf(a), PositionOf(b)); });
}

float CameraDistanceCache::GetDistanceBetween(const GameObject* a, const GameObject* b)
{
    const int64_t key = PairKey(IdOf(a), IdOf(b));
    // For objects at (0, 0, 0) and (3, 4, 0) the inner call stores 25 in the squared table and
    // this one stores the root, about 5, in its own.
    return CamCacheRemember(m_distance, key, [&] { return CamCacheSqrt(GetDistanceSqBetween(a, b)); });
}

float CameraDistanceCache::GetDistanceSqToCamera(const GameObject* object)
{
    const int32_t key = IdOf(object);
    return CamCacheRemember(m_cameraDistanceSq, key, [&] {
        const Vector3 camera = m_world ? m_world->GetCameraPosition() : Vector3();
        return CamCacheDistanceSq(PositionOf(object), camera);
    });
}

float CameraDistanceCache::GetDistanceToCamera(const GameObject* object)
{
    const int32_t key = IdOf(object);
    return CamCacheRemember(m_cameraDistance, key, [&] { return CamCacheSqrt(GetDistanceSqToCamera(object)); });
}

float CameraDistanceCache::GetMinDistanceSqToObjects(const GameObject* object, uint8_t tag)
{
    const int64_t key = PairKey(IdOf(object), tag);
    return CamCacheRemember(m_minDistanceSq, key, [&] {
        // A squared distance cannot be negative, so -1 can mean "none yet". Distances of 49, 16
        // and 25 take best to 49, then 16, where it stays. A list holding only null slots or the
        // object itself also leaves -1.
        float best = -1.0f;
        const int count = m_world ? m_world->GetObjectCount() : 0;
        for (int i = 0; i < count; ++i)
        {
            const GameObject* other = m_world->GetObjectAt(i);
            if (!other || other == object)
                continue;
            // Going through the pair table lets the other object's own search reuse this distance,
            // since the pair key is symmetric.
            const float d2 = GetDistanceSqBetween(object, other);
            if (best < 0.0f || d2 < best)
                best = d2;
        }
        return best;
    });
}

float CameraDistanceCache::GetMinDistanceToObjects(const GameObject* object, uint8_t tag)
{
    const int64_t key = PairKey(IdOf(object), tag);
    return CamCacheRemember(m_minDistance, key, [&] {
        const float d2 = GetMinDistanceSqToObjects(object, tag);
        return d2 < 0.0f ? -1.0f : CamCacheSqrt(d2); // no listed object: -1 as for the square
    });
}

uint8_t CameraDistanceCache::SetCanSee(const GameObject* observer, const GameObject* target, uint8_t visible)
{
    const int32_t targetId = IdOf(target);
    uint8_t& entry = m_canSee[PairKey(IdOf(observer), targetId)];
    // Unlike the computed tables, which keep their first value, a later call for the same pair
    // overwrites the entry.
    entry = visible;
    // Only a sighting reaches the team table. It is assigned rather than emplaced so that it
    // replaces a 0 that TeamCanSee stored earlier in the step; a later visible of 0 does not take
    // the team's 1 back.
    if (visible && m_world && observer)
        m_teamCanSee[PairKey(m_world->GetObjectTeam(observer), targetId)] = 1;
    return entry;
}

uint8_t CameraDistanceCache::CanSee(const GameObject* observer, const GameObject* target) const
{
    auto it = m_canSee.find(PairKey(IdOf(observer), IdOf(target)));
    return it != m_canSee.end() ? it->second : 0;
}

uint8_t CameraDistanceCache::TeamCanSee(uint8_t team, const GameObject* target)
{
    const int64_t key = PairKey(team, IdOf(target));
    auto it = m_teamCanSee.find(key);
    if (it != m_teamCanSee.end())
        return it->second;
    uint8_t seen = 0;
    const int count = m_world ? m_world->GetObjectCount() : 0;
    // The scan ends at the first team member with a sighting. Its result is stored even when 0, so
    // the list is not walked again for this team and target until Clear.
    for (int i = 0; i < count && !seen; ++i)
    {
        const GameObject* other = m_world->GetObjectAt(i);
        if (other && m_world->GetObjectTeam(other) == team && CanSee(other, target) == 1)
            seen = 1;
    }
    m_teamCanSee.emplace(key, seen);
    return seen;
}

float CameraDistanceCache::GetViewDistanceSq(const GameObject* object)
{
    // The radius is asked of the world on every call; only the distance comes from the cache.
    const float r = m_world && object ? m_world->GetObjectRadius(object) : 0.0f;
    const GameObject* player = m_world ? m_world->GetPlayerObject() : nullptr;
    const float d2 = player ? GetDistanceSqBetween(object, player) : GetDistanceSqToCamera(object);
    return d2 - r * r;
}

float CameraDistanceCache::GetViewDistance(const GameObject* object)
{
    const float r = m_world && object ? m_world->GetObjectRadius(object) : 0.0f;
    const GameObject* player = m_world ? m_world->GetPlayerObject() : nullptr;
    const float d = player ? GetDistanceBetween(object, player) : GetDistanceToCamera(object);
    // The result is negative when the viewer is inside the bounding radius: distance 3 and radius
    // 5 give -2.
    return d - r;
}
