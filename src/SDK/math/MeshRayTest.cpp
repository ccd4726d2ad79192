// Ray tests against model meshes: the one place the math library reads a Mesh.
#include <cstring>

#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/math/Intersection.h"

namespace
{
// Copies the bytes out because a vertex buffer with an arbitrary stride need not be aligned for
// float. The index is widened before the multiplication, so the offset is computed in size_t.
Vector3 MeshRayVertex(const uint8_t* base, uint32_t stride, uint16_t index)
{
    float xyz[3];
    std::memcpy(xyz, base + static_cast<size_t>(index) * stride, sizeof(xyz));
    return {xyz[0], xyz[1], xyz[2]};
}
} // namespace

bool RayMesh(const Vector3& origin, const Vector3& direction, const Mesh& mesh, Vector3& out, bool doubleSided,
             float scale)
{
    if (mesh.primitive != MESH_PRIMITIVE_TRIANGLES || mesh.indexFormat == 0)
        return false;
    const uint32_t stride = GetVertexTypeStride(mesh.vertexType);
    if (stride < 12)
        return false; // no three-float position at the start of the vertex

    // The box is scaled about its centre and tested first, so a ray that misses it never triggers
    // the restore or the triangle loop. The entry point itself is not used.
    const Vector3 half = (mesh.boundsMax - mesh.boundsMin) * 0.5f * scale;
    Vector3 entry;
    if (!SegmentBoxIntersection(mesh.boundsCentre - half, mesh.boundsCentre + half, origin, direction, entry))
        return false;

    // Must come before the pointer check below, which judges the buffers as they stand after the
    // restore.
    if (mesh.model)
        mesh.model->RestoreSourceData();
    if (!mesh.vertices || !mesh.indices)
        return false;

    const uint8_t* base = static_cast<const uint8_t*>(mesh.vertices);
    // Doubles as the "no hit yet" mark tested at the end; out is written only when a triangle is
    // hit.
    float best = 1e37f;
    const uint32_t triangles = mesh.indexCount / 3;
    for (uint32_t tri = 0; tri < triangles; ++tri)
    {
        const uint16_t i0 = mesh.indices[3 * tri], i1 = mesh.indices[3 * tri + 1], i2 = mesh.indices[3 * tri + 2];
        // Skips a triangle whose index lies past the vertex array, which would otherwise be read
        // out of bounds.
        if (i0 >= mesh.vertexCount || i1 >= mesh.vertexCount || i2 >= mesh.vertexCount)
            continue;
        Vector3 v0 = MeshRayVertex(base, stride, i0);
        Vector3 v1 = MeshRayVertex(base, stride, i1);
        Vector3 v2 = MeshRayVertex(base, stride, i2);
        if (scale != 1.0f)
        {
            // Each triangle is scaled about its own centroid: at 1.1 its corners move 10% further
            // out and it overlaps its neighbours.
            const Vector3 g = (v0 + v1 + v2) * (1.0f / 3.0f);
            v0 = g + (v0 - g) * scale;
            v1 = g + (v1 - g) * scale;
            v2 = g + (v2 - g) * scale;
        }
        Vector3 hit;
        bool found = RayTriangle(v0, v1, v2, origin, direction, hit);
        // Swapping two corners reverses the winding, so the second call tests the back face.
        if (!found && doubleSided)
            found = RayTriangle(v0, v2, v1, origin, direction, hit);
        if (!found)
            continue;
        const float d = Vector3::Distance(origin, hit);
        if (d < best)
        {
            best = d;
            out = hit;
        }
    }
    return best < 1e37f;
}

// Takes the ray into mesh space instead of transforming each vertex. The hit stays in mesh space,
// since nothing here maps it back through m.
bool RayMeshTransformed(const Vector3& origin, const Vector3& direction, const Mesh& mesh, const Matrix& m,
                        Vector3& out, bool doubleSided)
{
    Matrix inv;
    if (!Matrix::GetInverse(m, inv))
        return false;
    Ray ray(origin, direction);
    ray.Transform(inv);
    return RayMesh(ray.origin, ray.direction, mesh, out, doubleSided, 1.0f);
}
