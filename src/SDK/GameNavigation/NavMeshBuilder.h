#pragma once
// Tool side of the navigation: a triangle soup gathered from terrain and models, and a Recast build of it
// into the navigation file GameNavigation::Load reads (one chunk per tile, next hops and neighbours from
// the tiles' links). Used by the sample-data generator and by tests; the game never builds meshes.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class GeoTerrain;

class NavGeometrySoup
{
public:
    // Appends a mesh's vertices (positions the first three of every `strideFloats` floats: 3, 5 or 8)
    // transformed by m; a list takes indices in threes (at least 3), a strip gives n - 2 triangles without
    // winding flips. Indices are offset by the vertices already held. False for another stride or an index
    // past the vertices.
    bool AddMesh(const float* vertices, int vertexCount, int strideFloats, const uint32_t* indices, int indexCount,
                 bool strip, const Matrix& m);
    // An axis-aligned box's top and four sides (no bottom).
    void AddBox(const Vector3& minCorner, const Vector3& maxCorner);
    // The terrain's surface over the x-z window [minX, maxX] x [minZ, maxZ], sampled every `step` metres
    // with GetHeight, two triangles a square.
    void AddTerrain(const GeoTerrain& terrain, float minX, float minZ, float maxX, float maxZ, float step);

    const Array<Vector3>& GetVertices() const { return m_vertices; }
    const Array<int32_t>& GetIndices() const { return m_indices; }
    // Vertices with y = 0.
    const Array<Vector3>& GetFlatPoints() const { return m_flat; }
    const Vector3& GetMin() const { return m_min; }
    const Vector3& GetMax() const { return m_max; }

private:
    void Reserve(int vertices, int indices);
    void AddVertex(const Vector3& v);

    Array<Vector3> m_vertices;
    Array<int32_t> m_indices;
    Array<Vector3> m_flat;
    Vector3 m_min{1e30f, 1e30f, 1e30f};
    Vector3 m_max{-1e30f, -1e30f, -1e30f};
};

// A box whose walkable polygons get their own area and these polygon flags instead of the ground's 0x0001
// (for example 0x0080 for water the units keep clear of).
struct NavMarkedArea
{
    Vector3 min, max;
    uint16_t flags = 0x0080;
};
// Areas 2..7 carry the marked boxes, so at most six.
constexpr int kMaxMarkedAreas = 6;

struct NavBuildSettings
{
    float cellSize = 0.5f;      // metres
    float cellHeight = 0.25f;   // metres
    float tileSize = 64.0f;     // metres per tile edge
    float agentHeight = 2.0f;   // metres
    float agentRadius = 1.0f;   // metres
    float agentClimb = 0.9f;    // metres
    float maxSlope = 45.0f;     // degrees
    int areaCosts[7] = {1, 1, 1, 1, 1, 1, 1}; // areas 63, 2, 3, 4, 5, 6, 7
    Array<NavMarkedArea> markedAreas;         // the first kMaxMarkedAreas count
};

// Builds the whole navigation file into out. False when Recast fails or nothing walkable was found.
bool BuildNavigationFile(const NavGeometrySoup& soup, const NavBuildSettings& settings, Array<uint8_t>& out);
