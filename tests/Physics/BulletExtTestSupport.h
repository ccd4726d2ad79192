#pragma once
// Shared pieces of the grid-shape and height-field tests: a real Bullet collision world (with the grid's
// convex pairing registered), a closed box mesh (a tree trunk standing on its local origin) as a BVH
// triangle mesh, and callbacks that record what the shapes deliver.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletCollisionCommon.h>

#include "SDK/Physics/MaskStaticCollisionAlgorithm.h"

#include <memory>
#include <utility>
#include <vector>

struct TestCollisionWorld
{
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btCollisionWorld world{&dispatcher, &broadphase, &config};

    TestCollisionWorld() { RegisterMaskStaticCollision(&dispatcher); }

    ~TestCollisionWorld()
    {
        while (world.getNumCollisionObjects() > 0)
            world.removeCollisionObject(world.getCollisionObjectArray()[0]);
    }
};

// A box mesh from (-half, 0, -half) to (half, height, half): 8 vertices, 12 triangles.
class TrunkMesh
{
public:
    TrunkMesh(float half, float height)
    {
        for (int i = 0; i < 8; ++i)
            m_vertices.push_back(btVector3((i & 1) ? half : -half, (i & 2) ? height : 0.0f, (i & 4) ? half : -half));
        const int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& f : faces)
        {
            m_indices.insert(m_indices.end(), {f[0], f[1], f[2], f[0], f[2], f[3]});
        }
        btIndexedMesh mesh;
        mesh.m_numTriangles = int(m_indices.size() / 3);
        mesh.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m_indices.data());
        mesh.m_triangleIndexStride = 3 * sizeof(int);
        mesh.m_numVertices = int(m_vertices.size());
        mesh.m_vertexBase = reinterpret_cast<const unsigned char*>(m_vertices.data());
        mesh.m_vertexStride = sizeof(btVector3);
        m_array.addIndexedMesh(mesh, PHY_INTEGER);
        m_shape = std::make_unique<btBvhTriangleMeshShape>(&m_array, true);
    }
    btBvhTriangleMeshShape* Shape() { return m_shape.get(); }

private:
    std::vector<btVector3> m_vertices;
    std::vector<int> m_indices;
    btTriangleIndexVertexArray m_array;
    std::unique_ptr<btBvhTriangleMeshShape> m_shape;
};

struct RecordedTriangle
{
    btVector3 v[3];
    int part;
    int index;
};

// Keeps every triangle it is given.
struct TriangleRecorder : public btTriangleCallback
{
    std::vector<RecordedTriangle> triangles;
    void processTriangle(btVector3* t, int part, int index) override
    {
        triangles.push_back({{t[0], t[1], t[2]}, part, index});
    }
    // (part, index) of each triangle pair, i.e. the quads of a height field in delivery order.
    std::vector<std::pair<int, int>> Quads() const
    {
        std::vector<std::pair<int, int>> quads;
        for (size_t i = 0; i + 1 < triangles.size(); i += 2)
            quads.push_back({triangles[i].part, triangles[i].index});
        return quads;
    }
};

// The closest hit with the part and triangle index the shape reported for it.
struct PartRayCallback : public btCollisionWorld::ClosestRayResultCallback
{
    using btCollisionWorld::ClosestRayResultCallback::ClosestRayResultCallback;
    int part = -1;
    int index = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override
    {
        if (r.m_localShapeInfo)
        {
            part = r.m_localShapeInfo->m_shapePart;
            index = r.m_localShapeInfo->m_triangleIndex;
        }
        return btCollisionWorld::ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

// A triangle ray that accepts every hit (the shapes' own ray queries take one).
struct AnyHitTriangleRay : public btTriangleRaycastCallback
{
    AnyHitTriangleRay() : btTriangleRaycastCallback(btVector3(0, 0, 0), btVector3(0, 0, 0)) {}
    btScalar reportHit(const btVector3&, btScalar fraction, int, int) override { return fraction; }
};
