/*
 * Turns tunnel mouth meshes into sets of planes and tests points against them. AddMesh checks the
 * mesh's format and hands its raw arrays to AddTriangles, which checks the indices, builds the
 * planes and stores the entrance only once it is complete. IsInside rejects by sphere first and
 * then by plane, so its answer matches the mesh's volume only when that is convex and wound to
 * give inward normals.
 */
#include "SDK/GameMode/TunnelEntrances.h"

#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/utils/Debug.h"

#include <cstring>

bool TunnelEntrances::AddMesh(const Mesh& mesh, const Matrix& transform)
{
    const bool triangles = mesh.primitive == MESH_PRIMITIVE_TRIANGLES;
    KV_ERROR_MSG(triangles, "Unsuported mesh draw mode for tunnel entrace.");
    if (!triangles)
        return false;
    const bool shortIndices = mesh.indexFormat == 1;
    KV_ERROR_MSG(shortIndices, "Unsuported index buffer type for tunnel entrace.");
    if (!shortIndices)
        return false;
    const bool positions = mesh.vertexType == kTunnelEntranceVertexType;
    KV_ERROR_MSG(positions, "Unsuported vertex buffer type for tunnel entrace.");
    if (!positions)
        return false;
    return AddTriangles(mesh.GetVertexData(), GetVertexTypeStride(mesh.vertexType), mesh.vertexCount, mesh.indices,
                        mesh.indexCount, mesh.boundsCentre, mesh.boundsRadius, transform);
}

bool TunnelEntrances::AddTriangles(const void* vertices, uint32_t stride, uint32_t vertexCount,
                                   const uint16_t* indices, uint32_t indexCount, const Vector3& boundsCentre,
                                   float boundsRadius, const Matrix& transform)
{
    // A broken mesh would read past its arrays; such a mouth is better missing than wrong.
    if (!vertices || !indices || stride < sizeof(float) * 3 || indexCount == 0 || indexCount % 3 != 0)
        return false;
    // All indices are checked before a vertex is read, so position() below stays within
    // vertexCount * stride bytes.
    for (uint32_t i = 0; i < indexCount; ++i)
        if (indices[i] >= vertexCount)
            return false;
    // memcpy is used because a stride may place a position at an address not aligned for float.
    auto position = [&](uint16_t index) {
        float xyz[3];
        std::memcpy(xyz, static_cast<const uint8_t*>(vertices) + static_cast<size_t>(index) * stride, sizeof(xyz));
        return Vector3(xyz[0], xyz[1], xyz[2]);
    };
    Entrance entrance;
    entrance.points.reserve(indexCount / 3);
    entrance.normals.reserve(indexCount / 3);
    for (uint32_t t = 0; t < indexCount; t += 3)
    {
        const Vector3 a = position(indices[t]);
        const Vector3 b = position(indices[t + 1]);
        const Vector3 c = position(indices[t + 2]);
        // The winding decides the inner side: corners (0,0,0), (1,0,0), (0,1,0) give the normal
        // (0,0,1), so points with positive z are inside that plane.
        Vector3 normal = Vector3::Cross(b - a, c - a);
        if (normal.LengthSquared() > 0.0f)
            normal.Normalize(); // a degenerate triangle keeps a zero normal and so never excludes a point
        entrance.points.push_back(transform.TransformPoint(a));
        entrance.normals.push_back(transform.TransformDirection(normal));
    }
    entrance.centre = transform.TransformPoint(boundsCentre);
    entrance.radiusSquared = boundsRadius * boundsRadius;
    m_entrances.push_back(std::move(entrance));
    return true;
}

bool TunnelEntrances::IsInside(const Vector3& point) const
{
    // Every entrance whose sphere holds the point is asked, so overlapping mouths do not hide each other.
    for (const Entrance& e : m_entrances)
    {
        // Squared distances save a root. A point exactly on the sphere is already outside.
        if ((point - e.centre).LengthSquared() >= e.radiusSquared)
            continue;
        bool inside = true;
        // A point on a plane still counts as inside, and the first plane with the point behind it
        // ends the loop.
        for (size_t i = 0; i < e.points.size() && inside; ++i)
            inside = Vector3::Dot(point - e.points[i], e.normals[i]) >= 0.0f;
        if (inside)
            return true;
    }
    return false;
}
