#pragma once
// btMaskStaticShape: one static concave shape covering a rectangular grid of cells, each empty or holding a
// concave child shape (a tree's collision mesh) at an offset. The shape's user answers, cell by cell, what a
// cell holds and how high it reaches, so thousands of instances share a handful of meshes without a body each.
// Queries remember the cell they are working on: contacts are stamped with it (PhysicsContactStamp.h) and ray
// queries keep the cell of their nearest hit (GetLastRayHitCell).
//
// Frames: the shape's local frame is centred on the grid (the body stands at the grid's centre); a local
// point p maps to grid coordinates p * inverse scaling + local origin, where the local origin is
// (cells x / 2, centre.y, cells z / 2). Cell i is centred on grid coordinate i, so with scaling (s, 1, s) it
// covers local x from (i - 0.5 - cells x / 2) s to (i + 0.5 - cells x / 2) s. Heights given by the user are
// local y values.
//
// Not thread-safe: a query writes the current cell and the nearest-ray record, so one shape serves one query
// at a time (all physics runs on the main thread).
#include "SDK/Physics/GridLineCells.h"
#include "SDK/math/Vector4.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionShapes/btConcaveShape.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <LinearMath/btTransform.h>

// The shape type the dispatcher pairs with convex shapes through the convex-concave algorithm.
constexpr int MASKSTATIC_SHAPE_PROXYTYPE = CUSTOM_CONCAVE_SHAPE_TYPE;

ATTRIBUTE_ALIGNED16(class) btMaskStaticShape : public btConcaveShape
{
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    // (user data, cell x, cell z, out lowest, out highest local height of what the cell holds).
    using HeightRangeCallback = void (*)(void* userData, int cellX, int cellZ, float* minHeight, float* maxHeight);
    // (user data, cell x, cell z, out child shape or null, out offset). The offset is added to a point of the
    // shape's local frame to give the point in the child's frame (w unused).
    using CellShapeCallback = void (*)(void* userData, int cellX, int cellZ, btCollisionShape** shape,
                                       Vector4* offset);

    // Null (and an error in the log) for fewer than 2 cells on a side, a negative or non-finite half range,
    // or a missing callback.
    static btMaskStaticShape* Create(int cellsX, int cellsZ, const btVector3& center, const btVector3& halfRange,
                                     void* userData, HeightRangeCallback heightRange, CellShapeCallback cellShape);
    ~btMaskStaticShape() override = default;

    void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override;
    // Refuses (keeps the old scaling, logs) a component that is not a positive finite number.
    void setLocalScaling(const btVector3& scaling) override;
    const btVector3& getLocalScaling() const override { return m_localScaling; }
    void calculateLocalInertia(btScalar mass, btVector3& inertia) const override;
    const char* getName() const override { return "MASKSTATICSHAPE"; }

    // The triangles of every concave child in the cells that the local box (widened by one cell) reaches and
    // whose height range meets the box, moved into this shape's frame.
    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override;

    // centre = the transform's origin; extent = |rotation| * scaled half size of the local box + margin.
    void GetCenterExtent(const btTransform& t, btVector3& center, btVector3& extent) const;
    // Runs the callback's ray (its m_from / m_to are rewritten per cell) against the cells near the local ray
    // from start to end; boxMin/boxMax is the ray's local box. Records the nearest hit's cell.
    void ProcessRaycast(btTriangleRaycastCallback* callback, const btVector3& rayStart, const btVector3& rayEnd,
                        const btVector3& boxMin, const btVector3& boxMax) const;
    // The cell of the nearest hit of the last ray query, (-1, -1) when it hit nothing.
    void GetLastRayHitCell(int* x, int* z) const;

    // The cell whose triangles are being delivered (stamped on contacts and ray hits).
    int GetCurrentCellX() const { return m_currentCellX; }
    int GetCurrentCellZ() const { return m_currentCellZ; }
    // A hit of the running ray query at this fraction: becomes the nearest when closer than the nearest so far.
    void NoteRayHit(float fraction) const;

    int GetCellsX() const { return m_cellsX; }
    int GetCellsZ() const { return m_cellsZ; }
    const btVector3& GetCenter() const { return m_center; }
    const btVector3& GetHalfRange() const { return m_halfRange; }
    const btVector3& GetLocalAabbMin() const { return m_localAabbMin; }
    const btVector3& GetLocalAabbMax() const { return m_localAabbMax; }
    void* GetUserData() const { return m_userData; }

    // Grid cell of a local point: clamped to the local box, rounded half away from zero. A point on the far
    // face of the box gives cells x (one past the last cell); the walks clamp before a cell reaches the user.
    void LocalToCell(const btVector3& p, int* x, int* z) const;

private:
    btMaskStaticShape(int cellsX, int cellsZ, const btVector3& center, const btVector3& halfRange, void* userData,
                      HeightRangeCallback heightRange, CellShapeCallback cellShape);

    // The height test and the cell's child: the child (concave only) and its offset, or null.
    const btConcaveShape* CellChild(int x, int z, const btVector3& boxMin, const btVector3& boxMax,
                                    btVector3* offset) const;
    void ProcessCellTriangles(btTriangleCallback* callback, int x, int z, const btVector3& boxMin,
                              const btVector3& boxMax) const;
    void RaycastCell(btTriangleRaycastCallback* callback, int x, int z, const btVector3& boxMin,
                     const btVector3& boxMax, const btVector3& rayStart, const btVector3& rayEnd) const;

    int m_cellsX;
    int m_cellsZ;
    float m_cellsXf;
    float m_cellsZf;
    btVector3 m_center;    // y: the height whose local y is 0
    btVector3 m_halfRange; // y: half the height range
    btVector3 m_localAabbMin;
    btVector3 m_localAabbMax;
    btVector3 m_localOrigin;
    float m_cornerOffsetX = 0.0f;
    float m_cornerOffsetZ = 0.0f;
    btVector3 m_localScaling;
    btVector3 m_invScaling;
    void* m_userData;
    mutable int m_currentCellX = 0;
    mutable int m_currentCellZ = 0;
    mutable float m_nearestRayFraction = 2.0f;
    mutable int m_nearestRayCellX = -1;
    mutable int m_nearestRayCellZ = -1;
    HeightRangeCallback m_heightRangeCallback;
    CellShapeCallback m_cellShapeCallback;
    mutable GridLineCells m_lineCells;
};

// Passes a child's triangles on to the caller's callback, moved by a translation (minus the cell's offset).
class MaskStaticBridgeTriangleTransformCallback : public btTriangleCallback
{
public:
    MaskStaticBridgeTriangleTransformCallback(btTriangleCallback* inner, const btVector3& translation)
        : m_inner(inner), m_translation(translation)
    {
    }
    void processTriangle(btVector3* triangle, int partId, int triangleIndex) override;

private:
    btTriangleCallback* m_inner;
    btVector3 m_translation;
};
