// The BVH triangle-mesh builders of PhysicsShape.
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Physics/PhysicsShape.h"

#include <btBulletCollisionCommon.h>

#include <cstring>

namespace
{
// Only pointers and strides are recorded, nothing is copied, so both arrays must outlive the shape
// built on them. Triangles are packed: 16-bit indices give a triangle stride of 6 bytes.
btIndexedMesh MakeIndexedMesh(const void* vertices, int vertexStride, int vertexCount, const void* indices,
                              PHY_ScalarType indexType, int indexSize, int triangleCount)
{
    btIndexedMesh mesh;
    mesh.m_numTriangles = triangleCount;
    mesh.m_triangleIndexBase = static_cast<const unsigned char*>(indices);
    mesh.m_triangleIndexStride = 3 * indexSize;
    mesh.m_numVertices = vertexCount;
    mesh.m_vertexBase = static_cast<const unsigned char*>(vertices);
    mesh.m_vertexStride = vertexStride;
    mesh.m_indexType = indexType;
    mesh.m_vertexType = PHY_FLOAT;
    return mesh;
}
}

PhysicsShape* PhysicsShape::BvhOver(btTriangleIndexVertexArray* meshInterface, float* ownedVertices)
{
    // The two flags ask for quantized boxes and for building the tree right here. The vertices
    // must be final before this call, since the tree does not follow later changes to them.
    PhysicsShape* shape = new PhysicsShape(new btBvhTriangleMeshShape(meshInterface, true, true));
    shape->m_meshInterface = meshInterface;
    // Null when the vertices are the caller's. Otherwise the handle takes the array over and frees
    // it with delete[], so it must come from new[]. The point count stays 0, as these are not hull
    // points.
    shape->m_vertexBuffer = ownedVertices;
    return shape;
}

PhysicsShape* PhysicsShape::CreateFromMesh(Mesh* mesh)
{
    if (!mesh || mesh->primitive != MESH_PRIMITIVE_TRIANGLES)
        return nullptr;
    // Leftover indices are dropped: 10 indices make 3 triangles.
    const int triangles = static_cast<int>(mesh->indexCount / 3);
    // Index data first, then vertex data: restoring the model's source data brings both back.
    const void* vertices = mesh->GetVertexData();
    const uint32_t stride = GetVertexTypeStride(mesh->vertexType);
    if (triangles <= 0 || !vertices || !mesh->indices || stride < 3 * sizeof(float))
        return nullptr;
    // 16-bit is the default: format 0 selects 8-bit, format 2 selects 32-bit, and any other value
    // is read as 16-bit. Type and size must change together, because the size sets the triangle
    // stride.
    PHY_ScalarType indexType = PHY_SHORT;
    int indexSize = 2;
    if (mesh->indexFormat == 0)
    {
        indexType = PHY_UCHAR;
        indexSize = 1;
    }
    else if (mesh->indexFormat == 2)
    {
        indexType = PHY_INTEGER;
        indexSize = 4;
    }
    auto* meshInterface = new btTriangleIndexVertexArray();
    // The index type is given twice because addIndexedMesh overwrites the one in the record with
    // its second argument, which defaults to 32-bit.
    meshInterface->addIndexedMesh(MakeIndexedMesh(vertices, static_cast<int>(stride),
                                                  static_cast<int>(mesh->vertexCount), mesh->indices, indexType,
                                                  indexSize, triangles),
                                  indexType);
    return BvhOver(meshInterface, nullptr);
}

PhysicsShape* PhysicsShape::CreateTriangleMesh(const float* vertices, int vertexStride, const uint16_t* indices,
                                               int triangleCount)
{
    if (!vertices || !indices || triangleCount <= 0 || vertexStride < static_cast<int>(3 * sizeof(float)))
        return nullptr;
    auto* meshInterface = new btTriangleIndexVertexArray();
    // No vertex count is passed in, so the largest number the indices could name is used: 12
    // triangles give 36, even if they share corners.
    meshInterface->addIndexedMesh(
        MakeIndexedMesh(vertices, vertexStride, 3 * triangleCount, indices, PHY_SHORT, 2, triangleCount), PHY_SHORT);
    return BvhOver(meshInterface, nullptr);
}

PhysicsShape* PhysicsShape::CreateFromIndexedVertices(const void* vertices, int vertexStride,
                                                      const uint16_t* indices, int indexCount, int vertexCount)
{
    // At least 3 indices are required, so the division below gives one triangle or more; 8 indices
    // give 2.
    if (!vertices || !indices || indexCount < 3 || vertexCount <= 0 ||
        vertexStride < static_cast<int>(3 * sizeof(float)))
        return nullptr;
    auto* meshInterface = new btTriangleIndexVertexArray();
    meshInterface->addIndexedMesh(
        MakeIndexedMesh(vertices, vertexStride, vertexCount, indices, PHY_SHORT, 2, indexCount / 3), PHY_SHORT);
    return BvhOver(meshInterface, nullptr);
}

PhysicsShape* PhysicsShape::CreateFromIndexedVerticesTransformed(const void* vertices, int vertexStride,
                                                                 const uint16_t* indices, int indexCount,
                                                                 int vertexCount, const Matrix& transform)
{
    if (!vertices || !indices || indexCount < 3 || vertexCount <= 0 ||
        vertexStride < static_cast<int>(3 * sizeof(float)))
        return nullptr;
    // Allocated after the input checks, so a refused call leaves nothing to free. The size is
    // worked out in size_t, as four times a large count could overflow an int.
    float* copy = new float[4 * static_cast<size_t>(vertexCount)];
    for (int k = 0; k < vertexCount; ++k)
    {
        Vector3 p;
        std::memcpy(&p, static_cast<const uint8_t*>(vertices) + static_cast<size_t>(k) * vertexStride, sizeof(p));
        // The transform is baked into the copy, so the source vertices may be freed once this
        // returns.
        const Vector3 q = transform.TransformPoint(p);
        copy[4 * k] = q.x;
        copy[4 * k + 1] = q.y;
        copy[4 * k + 2] = q.z;
        // Padding that fills the 16-byte stride given to the library below.
        copy[4 * k + 3] = 0.0f;
    }
    auto* meshInterface = new btTriangleIndexVertexArray();
    meshInterface->addIndexedMesh(
        MakeIndexedMesh(copy, 4 * sizeof(float), vertexCount, indices, PHY_SHORT, 2, indexCount / 3), PHY_SHORT);
    // Passing the copy hands over its ownership, and the shape's destructor frees it.
    return BvhOver(meshInterface, copy);
}
