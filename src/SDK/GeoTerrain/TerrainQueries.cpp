/*
 * Answers height queries for a bare point, looking up the current scene's terrain on each call
 * unless the caller passes one, so no terrain pointer is stored here. Two queries use the
 * terrain's own height functions, while the grid query reads the nearest stored sample without
 * interpolating. Heights are floored at 0, and a NaN height also becomes 0 because it fails the
 * greater-than test.
 */
#include "SDK/GeoTerrain/TerrainQueries.h"

#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Scene.h"

#include <algorithm>
#include <cmath>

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
    // Set before the early returns, so the caller gets straight up whenever the result is 0.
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

float SampleHeightGrid(const GeoTerrain* terrain, const Vector3& point)
{
    if (!terrain || terrain->GetCellSize() <= 0.0f || !terrain->GetHeights())
        return 0.0f;
    const Vector3& origin = terrain->GetOrigin();
    const float fx = (point.x - origin.x) / terrain->GetCellSize();
    const float fz = (point.z - origin.z) / terrain->GetCellSize();
    const int32_t last = terrain->GetSamplesPerSide() - 1;
    float h = origin.y;
    // Compared as floats first: a point far outside must not overflow the index.
    if (std::isfinite(fx) && std::isfinite(fz) && fx >= -0.5f && fz >= -0.5f && fx < float(last) + 0.5f &&
        fz < float(last) + 0.5f)
    {
        // An fx of exactly -0.5 passes the test above, but lround takes it away from zero to -1,
        // so the clamp is needed to bring it back to column 0.
        const int32_t column = std::clamp(static_cast<int32_t>(std::lround(fx)), 0, last);
        const int32_t row = std::clamp(static_cast<int32_t>(std::lround(fz)), 0, last);
        h = terrain->GetGridHeight(column, row);
    }
    return h > 0.0f ? h : 0.0f;
}

float SampleHeightGrid(const Vector3& point) { return SampleHeightGrid(terrain_queries::CurrentTerrain(), point); }
