#pragma once
// PhysicsShape: the engine's handle on one Bullet collision shape. Every collision shape of the game is made
// by one of the static builders below and owns the library objects behind it (shape, mesh interface, the
// copied vertices of transformed meshes). On top of the library it keeps:
// - for compounds, a list of child handles whose order always matches the library compound's child order
//   (child i of the list is library child i and knows its index i; both sides remove by moving the last
//   child into the freed place), as long as every child went in through AddChild;
// - a cached local box and bounding sphere that callers may read every frame.
// Transforms are the engine's Matrix in OpenGL layout (translation in m[12..14]).
// Builders return null for unusable input; compound operations on a non-compound change nothing.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

#include <LinearMath/btVector3.h>

#include <cstdint>

class btCollisionShape;
class btTriangleIndexVertexArray;
class BoundingBox;
class GeoTerrain;
class Model;
class ProceduralForest;
struct Mesh;

class PhysicsShape
{
public:
    // The box around the shape in its own frame: centre, then half extents.
    struct LocalBounds
    {
        Vector3 centre;
        Vector3 halfExtents;
    };
    struct BoundingSphere
    {
        Vector3 centre;
        float radius = 0.0f;
    };
    // The record form of CreateOffsetBox: centre, then half extents.
    struct OffsetBox
    {
        Vector3 centre;
        Vector3 halfExtents;
    };

    // Takes ownership of the library shape (made with the library's aligned allocator, i.e. plain new).
    explicit PhysicsShape(btCollisionShape* shape);
    // Leaves the parent, deletes the children (last first), then the library objects.
    virtual ~PhysicsShape();
    PhysicsShape(const PhysicsShape&) = delete;
    PhysicsShape& operator=(const PhysicsShape&) = delete;

    // --- builders ------------------------------------------------------------------------------------------
    static PhysicsShape* CreateBox(const Vector3& halfExtents);
    static PhysicsShape* CreateBox(float x, float y, float z);
    // Half extents are max - min of the box (twice the box: callers size their shapes by it).
    static PhysicsShape* CreateBoxFromBounds(const BoundingBox& box);
    // A compound holding one box child translated to the centre.
    static PhysicsShape* CreateOffsetBox(const Vector3& halfExtents, const Vector3& centre);
    static PhysicsShape* CreateOffsetBox(const OffsetBox& box);
    static PhysicsShape* CreateSphere(float radius);
    static PhysicsShape* CreateCapsule(float radius, float height);
    static PhysicsShape* CreateCylinderX(float radius, float halfLength);
    static PhysicsShape* CreateCylinderY(float radius, float halfLength);
    static PhysicsShape* CreateCylinderZ(float radius, float halfLength);
    // Plane with normal (0, 1, 0) at the constant.
    static PhysicsShape* CreateStaticPlane(float constant);
    static PhysicsShape* CreateCompound();
    // Hull of the points (count points, `stride` bytes apart); points closer than 0.01 to a kept point merge
    // into it. Null for no points.
    static PhysicsShape* CreateConvexHull(const float* points, int count, int stride);
    // Hull of every vertex of the meshes, each moved by its mesh's transform; null when no vertex exists.
    static PhysicsShape* CreateConvexHullFromMeshes(const Array<Mesh*>& meshes);
    // The same over the model's meshes whose name contains the filter (all with a null filter; a mesh
    // without a name is always taken).
    static PhysicsShape* CreateConvexHullFromModel(Model* model, const char* filter);
    // A new hull over this handle's hull points; null when it has none.
    PhysicsShape* CloneConvexHull() const;

    // BVH triangle meshes. The vertex and index arrays of these three stay the caller's and must outlive
    // the shape. Null for a non-triangle mesh or missing data.
    static PhysicsShape* CreateFromMesh(Mesh* mesh);
    // 16-bit indices, 3 per triangle; the library is told of 3 x triangleCount vertices.
    static PhysicsShape* CreateTriangleMesh(const float* vertices, int vertexStride, const uint16_t* indices,
                                            int triangleCount);
    // Positions first in every vertex of `vertexStride` bytes; triangle count = indexCount / 3.
    static PhysicsShape* CreateFromIndexedVertices(const void* vertices, int vertexStride, const uint16_t* indices,
                                                   int indexCount, int vertexCount);
    // Copies every position through the matrix into an owned array (4 floats a vertex) and builds over it;
    // the indices stay the caller's.
    static PhysicsShape* CreateFromIndexedVerticesTransformed(const void* vertices, int vertexStride,
                                                              const uint16_t* indices, int indexCount,
                                                              int vertexCount, const Matrix& transform);

    // The terrain's height field over its own samples (which must outlive the shape), scaled by the cell
    // size. Its frame is centred on the grid and on the middle height: the body that carries it stands at
    // the grid's centre and middle height (TerrainBodyTransform). Null without a terrain.
    static PhysicsShape* CreateHeightfield(GeoTerrain* terrain);
    static Matrix TerrainBodyTransform(const GeoTerrain& terrain);
    // The forest's mask-static grid (the forest answers its two cell callbacks), scaled by the cell size.
    static PhysicsShape* CreateMaskStatic(ProceduralForest* forest);

    // --- compounds -----------------------------------------------------------------------------------------
    // Refused (false) on a non-compound, for a null child, for this shape itself or for a child that already
    // has a parent (it would sit in two lists).
    bool AddChild(PhysicsShape* child, const Matrix& transform);
    void RemoveChild(PhysicsShape* child);
    // Leaves the current parent, then joins the new one at the identity (null: only leaves).
    void SetParent(PhysicsShape* parent);
    void Detach();
    // Bad indices change nothing.
    void UpdateChildTransform(int index, const Matrix& transform, bool recalculateLocalAabb);
    // Identity for a non-compound or a bad index.
    void GetChildTransform(int index, Matrix& out) const;
    int GetChildCount() const;
    void RecalculateLocalAabb();
    void RemoveAllChildren();
    // Equal child masses, then every child transform is re-expressed about the principal axes.
    void CenterOnPrincipalAxes();

    // --- caches and others ---------------------------------------------------------------------------------
    const LocalBounds& GetLocalBounds(bool recompute = false);
    const BoundingSphere& GetBoundingSphere(bool recompute = false);
    // Replaces (and deletes) the library shape; both caches follow.
    void SetShape(btCollisionShape* shape);
    void SetLocalScaling(const Vector3& scale);
    void SetUserPointer(void* user);

    btCollisionShape* GetShape() const { return m_shape; }
    bool IsCompound() const;
    PhysicsShape* GetParent() const { return m_parent; }
    int GetChildIndex() const { return m_childIndex; }
    const Array<PhysicsShape*>& GetChildren() const { return m_children; }
    // Hull points (4 floats each) and their count; null and 0 for other shapes.
    const float* GetVertexBuffer() const { return m_vertexBuffer; }
    int GetPointCount() const { return m_pointCount; }
    btTriangleIndexVertexArray* GetMeshInterface() const { return m_meshInterface; }

private:
    static PhysicsShape* HullFromPoints(const float* points, int count, int stride);
    static PhysicsShape* HullFromCollected(const Array<float>& positions);
    static PhysicsShape* BvhOver(btTriangleIndexVertexArray* mesh, float* ownedVertices);
    void RefreshCaches();
    // Every enclosing compound's box of this shape, after this compound's own box changed.
    void RefreshBoundsInParent();

    btCollisionShape* m_shape = nullptr;
    btTriangleIndexVertexArray* m_meshInterface = nullptr;
    float* m_vertexBuffer = nullptr;
    int32_t m_pointCount = 0;
    PhysicsShape* m_parent = nullptr;
    int32_t m_childIndex = -1;
    LocalBounds* m_bounds = nullptr;
    BoundingSphere* m_sphere = nullptr;
    Array<PhysicsShape*> m_children;
};

// Conversions between the engine's matrices and vectors and the library's.
class btTransform;
void ToBullet(const Matrix& m, btTransform& out);
void FromBullet(const btTransform& t, Matrix& out);
inline Vector3 FromBullet(const btVector3& v)
{
    return Vector3(v.x(), v.y(), v.z());
}
inline btVector3 ToBullet(const Vector3& v)
{
    return btVector3(v.x, v.y, v.z);
}
// The library shape's box at the transform, as centre and half extents.
void ComputeShapeBounds(const btCollisionShape* shape, const btTransform& at, PhysicsShape::LocalBounds& out);
