/*
 * Finds the physics world, terrain and ground height that destruction effects work with. A value
 * set by hand wins; otherwise the getters ask the current game mode or scene on each call, so
 * nothing goes stale when those change. Ground queries try the override function first, then the
 * terrain. The overrides are bare pointers that nothing here frees, so reset them before their
 * target is destroyed.
 */
#include "SDK/GFX/EffectWorld.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Scene.h"


namespace effectworld_detail
{
PhysicsWorld* g_world = nullptr;
GeoTerrain* g_terrain = nullptr;
bool g_terrainSet = false;
EffectGroundFn g_groundFn = nullptr;
} // namespace effectworld_detail

PhysicsWorld* GetEffectPhysicsWorld()
{
    if (effectworld_detail::g_world)
        return effectworld_detail::g_world;
    GameMode* mode = GetCurrentGameMode();
    return mode ? mode->GetPhysicsWorld() : nullptr;
}

void SetEffectPhysicsWorld(PhysicsWorld* world) { effectworld_detail::g_world = world; }

GeoTerrain* GetEffectTerrain()
{
    if (effectworld_detail::g_terrainSet)
        return effectworld_detail::g_terrain;
    Scene* scene = GetScene();
    return scene ? scene->world.terrain : nullptr;
}

void SetEffectTerrain(GeoTerrain* terrain)
{
    effectworld_detail::g_terrain = terrain;
    effectworld_detail::g_terrainSet = terrain != nullptr;
}

void SetEffectGroundOverride(EffectGroundFn fn) { effectworld_detail::g_groundFn = fn; }

float GetEffectGroundHeight(float x, float z)
{
    if (effectworld_detail::g_groundFn)
    {
        const float h = effectworld_detail::g_groundFn(x, z);
        return h > 0.0f ? h : 0.0f;
    }
    GeoTerrain* terrain = GetEffectTerrain();
    if (!terrain)
        return 0.0f;
    const float h = terrain->GetHeight(x, z);
    return h > 0.0f ? h : 0.0f;
}

float GetEffectGroundHeightAndNormal(float x, float z, Vector3& normal)
{
    // Set first, so every early return leaves the normal pointing up. With an override function it
    // stays up whatever the slope, since that function gives only a height.
    normal = Vector3(0.0f, 1.0f, 0.0f);
    if (effectworld_detail::g_groundFn)
        return GetEffectGroundHeight(x, z);
    GeoTerrain* terrain = GetEffectTerrain();
    if (!terrain)
        return 0.0f;
    Vector3 n(0.0f, 1.0f, 0.0f);
    const float h = terrain->GetHeightAndNormal(x, z, &n);
    // Written as a negated test so that NaN ends here too, and the terrain's normal goes out only
    // with a positive height.
    if (!(h > 0.0f))
        return 0.0f;
    normal = n;
    return h;
}

float GetEffectGridHeight(float x, float z)
{
    if (effectworld_detail::g_groundFn)
        return GetEffectGroundHeight(x, z);
    if (!effectworld_detail::g_terrainSet)
    {
        if (Scene* scene = GetScene())
            return scene->GetGridValueAt(x, z);
        return 0.0f;
    }
    // A terrain set by hand has no scene around it: its interpolated height stands in for the grid.
    return GetEffectGroundHeight(x, z);
}
