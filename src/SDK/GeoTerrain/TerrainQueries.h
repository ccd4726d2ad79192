#pragma once
// Height queries against the current scene's terrain for code that only has a point: path sampling, markers
// and objects placed on the ground. Without a scene or a terrain the ground is the plane y = 0.
#include "SDK/math/Vector3.h"

class GeoTerrain;

namespace terrain_queries
{
// The current scene's terrain; none without a scene or a terrain.
GeoTerrain* CurrentTerrain();
} // namespace terrain_queries

// The terrain height under the point; 0 without a terrain or where the height is negative.
float GetTerrainHeightClamped(const Vector3& point);
// The terrain height and triangle normal under the point; without a terrain, or with a height of 0 or less,
// height 0 and the normal (0, 1, 0).
float GetTerrainHeightAndNormal(const Vector3& point, Vector3& normal);
// The height grid's value at the sample nearest to the point: the terrain's default height (its origin's)
// outside the grid, and 0 where the value is negative or there is no terrain.
float SampleHeightGrid(const Vector3& point);
float SampleHeightGrid(const GeoTerrain* terrain, const Vector3& point);
