#pragma once
// TunnelEntrances: the volumes at tunnel mouths inside which the terrain lets shots through. Each entrance is
// a closed triangle mesh kept as one plane per triangle (a corner and the face normal) and a bounding sphere;
// a point is inside when it lies on the inner side of every plane.
//
// Contract:
// - Only 16-bit triangle lists whose vertices carry positions (vertex layout 3) are taken; a mesh whose
//   index count is not a multiple of 3, whose indices pass its vertices, or that has no vertex data is
//   refused and nothing is added.
// - Points and the sphere centre follow the full transform, normals its rotation; the transform is expected
//   not to scale (the sphere keeps the mesh's radius).
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct Mesh;

// Vertex layout the entrance meshes are read from (positions first in every vertex).
constexpr uint8_t kTunnelEntranceVertexType = 3;

class TunnelEntrances
{
public:
    struct Entrance
    {
        std::vector<Vector3> points;  // one corner per triangle
        std::vector<Vector3> normals; // the triangle's normal
        Vector3 centre;
        float radiusSquared = 0.0f;
    };

    // Adds the mesh placed by transform; false (nothing added) when the mesh is refused.
    bool AddMesh(const Mesh& mesh, const Matrix& transform);
    // The same from raw arrays: stride bytes between vertex positions.
    bool AddTriangles(const void* vertices, uint32_t stride, uint32_t vertexCount, const uint16_t* indices,
                      uint32_t indexCount, const Vector3& boundsCentre, float boundsRadius,
                      const Matrix& transform);
    // Whether the point lies inside an entrance whose sphere holds it.
    bool IsInside(const Vector3& point) const;
    void Clear() { m_entrances.clear(); }
    int GetCount() const { return static_cast<int>(m_entrances.size()); }
    const Entrance& Get(int i) const { return m_entrances[static_cast<size_t>(i)]; }

private:
    std::vector<Entrance> m_entrances;
};
