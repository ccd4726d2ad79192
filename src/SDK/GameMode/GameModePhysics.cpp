// The game mode's physics world, its two static bodies, and the object lookups the physics records use.
#include <cmath>

#include "SDK/GameMode/GameMode.h"

#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsWorld.h"

namespace
{
// Collision group and mask of the terrain and of the ground plane.
constexpr uint16_t kTerrainGroup = kCollisionTerrain;
constexpr uint16_t kTerrainMask = kCollisionTerrainMask;
constexpr uint16_t kGroundPlaneGroup = kCollisionGroundPlane;
constexpr uint16_t kGroundPlaneMask = kCollisionGroundPlaneMask;
// What a ground ray sees: environment objects (0x40), the terrain (0x80) and buildings (0x400).
constexpr uint16_t kGroundRayMask = kCollisionGroundRayMask;
}

// Rebuilds the world from scratch around the given terrain. The ground plane at height 0 goes in
// first, so it is there whether or not a terrain shape can be made.
void GameMode::CreatePhysicsWorld(GeoTerrain* terrain)
{
    // Frees what an earlier call built and nulls every pointer, so the early return below leaves
    // m_terrainBody null rather than stale.
    DestroyPhysicsWorld();
    m_physicsWorld = new PhysicsWorld();
    m_groundPlaneShape = PhysicsShape::CreateStaticPlane(0.0f);
    m_groundPlaneBody = new PhysicsBody(0.0f, Matrix(), m_groundPlaneShape, kGroundPlaneGroup, kGroundPlaneMask, false);
    m_physicsWorld->AddBody(m_groundPlaneBody);
    m_terrainShape = PhysicsShape::CreateHeightfield(terrain);
    if (!m_terrainShape)
        return;
    m_terrainBody = new PhysicsBody(0.0f, PhysicsShape::TerrainBodyTransform(*terrain), m_terrainShape, kTerrainGroup,
                                    kTerrainMask, false);
    m_terrainBody->SetCollisionObject(terrain);
    m_terrainBody->SetFriction(terrain->friction);
    m_physicsWorld->AddBody(m_terrainBody);
}

void GameMode::DestroyPhysicsWorld()
{
    // The static bodies leave the world before it goes, so neither side deletes the other's objects.
    delete m_terrainBody;
    delete m_groundPlaneBody;
    m_terrainBody = nullptr;
    m_groundPlaneBody = nullptr;
    // Shapes go after the bodies that were built on them. Deleting null is harmless and each
    // pointer is reset, so this method can run twice or before any world exists.
    delete m_terrainShape;
    delete m_groundPlaneShape;
    m_terrainShape = nullptr;
    m_groundPlaneShape = nullptr;
    delete m_physicsWorld;
    m_physicsWorld = nullptr;
}

// Linear search, so the first match in list order wins if two objects share an id. Null slots are
// skipped.
GameObject* GameMode::FindEntryById(uint16_t id) const
{
    for (GameObject* object : m_allObjects)
        if (object && object->GetId() == int(id))
            return object;
    return nullptr;
}

void GameMode::AddEnvObject(EnvObject* object)
{
    if (!object)
        return;
    // The length before the add is the slot the object is about to take: the third object gets
    // index 2. GetEnvObject relies on this match.
    object->SetIndex(m_envObjects.Length());
    m_envObjects.Add(object);
}

EnvObject* GameMode::GetEnvObject(int32_t index) const
{
    return index >= 0 && index < m_envObjects.Length() ? m_envObjects[index] : nullptr;
}

// --- ground queries --------------------------------------------------------------------------------------------

float GameMode::GetTerrainHeight(const Vector3& position) const
{
    Scene* scene = GetScene();
    if (!scene || !scene->world.terrain)
        return 0.0f;
    const float height = scene->world.terrain->GetHeight(position.x, position.z);
    // Never below 0, the height of the ground plane.
    return height < 0.0f ? 0.0f : height;
}

// Casts one vertical ray from `up` above the position to `down` below it. With y = 10, up = 5 and
// down = 20 it runs from 15 to -10. Without a physics world the position's own height comes back.
float GameMode::GetGroundHeight(const Vector3& position, int32_t* material, float down, float up)
{
    if (material)
        *material = 0;
    if (!m_physicsWorld)
        return position.y;
    PhysicsCollisionInfo hit;
    const Vector3 from(position.x, position.y + up, position.z);
    const Vector3 to(position.x, position.y - down, position.z);
    if (m_physicsWorld->RayTest(from, to, hit, kGroundRayMask) && hit.GetPhysicsBodyB())
        return hit.pointB.y;
    // A miss falls back to the terrain height, which ignores `up` and `down` and so may lie
    // outside the ray's span.
    return GetTerrainHeight(position);
}

// `range` is how far the ray reaches down. Asking for a normal costs four more ground queries.
float GameMode::RayTestGround(const Vector3& position, Vector3* normal, int32_t, float range, float up)
{
    const float height = GetGroundHeight(position, nullptr, range, up);
    if (normal)
    {
        // Central differences over one unit (world units) either side of the point.
        const float step = 1.0f;
        const float hx0 = GetGroundHeight(position - Vector3{step, 0.0f, 0.0f}, nullptr, range, up);
        const float hx1 = GetGroundHeight(position + Vector3{step, 0.0f, 0.0f}, nullptr, range, up);
        const float hz0 = GetGroundHeight(position - Vector3{0.0f, 0.0f, step}, nullptr, range, up);
        const float hz1 = GetGroundHeight(position + Vector3{0.0f, 0.0f, step}, nullptr, range, up);
        // The slope along x and z tilts a vector whose y is fixed at 2. Ground rising 1 per unit
        // of x gives (-2, 2, 0), normalized to about (-0.71, 0.71, 0). That fixed y also keeps the
        // length at 2 or more, so the division below cannot be by zero.
        Vector3 n{hx0 - hx1, 2.0f * step, hz0 - hz1};
        const float len = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
        *normal = n * (1.0f / len);
    }
    return height;
}
