#include "SDK/GeoTerrain/TerrainQueries.h"

#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Scene.h"

namespace terrain_queries
{
GeoTerrain* CurrentTerrain()
{
    Scene* scene = GetScene();
    return scene ? scene->world.terrain : nullptr;
}
} // namespace terrain_queries

float GetTerrainHeightClamped(const Vector3& point)
{
    GeoTerrain* terrain = terrain_queries::CurrentTerrain();
    if (!terrain)
        return 0.0f;
    const float h = terrain->GetHeight(point.x, point.z);
    return h > 0.0f ? h : 0.0f;
}

float GetTerrainHeightAndNormal(const Vector3& point, Vector3& normal)
{
    normal = Vector3(0.0f, 1.0f, 0.0f);
    GeoTerrain* terrain = terrain_queries::CurrentTerrain();
    if (!terrain)
        return 0.0f;
    Vector3 n;
    const float h = terrain->GetHeightAndNormal(point.x, point.z, &n);
    if (!(h > 0.0f))
        return 0.0f;
    normal = n;
    return h;
}
