/*
 * Answers box and ray queries on a grid of cells by asking the user what each nearby cell holds
 * and passing the query on to that child shape. Both kinds of query turn local coordinates into a
 * range of cells, and CellChild then filters each cell by height and fetches its child with an
 * offset. Box queries move the child's triangles back into this shape's frame, while ray queries
 * move the ray into the child's frame. CellChild also sets the current cell, which NoteRayHit
 * copies when a hit is the nearest so far, so hits must be reported while their cell is being
 * processed.
 */
#include "SDK/Physics/btMaskStaticShape.h"

#include "SDK/Physics/GridShapeMath.h"

#include "SDK/utils/Debug.h"

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>

#include <cmath>
#include <cstdlib>

namespace
{
// Keeps the line lists of GridLineCells inside int.
constexpr int kMaxCellsPerSide = 1 << 20;

bool IsFiniteVector(const btVector3& v)
{
    return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}
} // namespace

btMaskStaticShape* btMaskStaticShape::Create(int cellsX, int cellsZ, const btVector3& center,
                                             const btVector3& halfRange, void* userData,
                                             HeightRangeCallback heightRange, CellShapeCallback cellShape)
{
    if (cellsX < 2 || cellsZ < 2 || cellsX > kMaxCellsPerSide || cellsZ > kMaxCellsPerSide)
    {
        DebugPrint(DEBUG_PRINT_ERROR, "mask static shape: %d x %d cells refused (2 to %d per side)", cellsX,
                   cellsZ, kMaxCellsPerSide);
        return nullptr;
    }
    // The finite test is needed beside the sign test, because NaN < 0 is false and would get
    // through.
    if (!IsFiniteVector(center) || !IsFiniteVector(halfRange) || halfRange.y() < 0.0f)
    {
        DebugPrint(DEBUG_PRINT_ERROR, "mask static shape: centre or half range is not usable");
        return nullptr;
    }
    if (!heightRange || !cellShape)
    {
        DebugPrint(DEBUG_PRINT_ERROR, "mask static shape: both cell callbacks are needed");
        return nullptr;
    }
    return new btMaskStaticShape(cellsX, cellsZ, center, halfRange, userData, heightRange, cellShape);
}

btMaskStaticShape::btMaskStaticShape(int cellsX, int cellsZ, const btVector3& center, const btVector3& halfRange,
                                     void* userData, HeightRangeCallback heightRange, CellShapeCallback cellShape)
    : m_cellsX(cellsX), m_cellsZ(cellsZ), m_cellsXf(float(cellsX)), m_cellsZf(float(cellsZ)), m_center(center),
      m_halfRange(halfRange), m_localScaling(1, 1, 1), m_invScaling(1, 1, 1), m_userData(userData),
      m_heightRangeCallback(heightRange), m_cellShapeCallback(cellShape)
{
    m_shapeType = MASKSTATIC_SHAPE_PROXYTYPE;
    // In x and z the box is measured in cells, in y in heights; scaling is applied later, during
    // conversion. For 64 x 32 cells, centre y 10 and half range y 5 it runs from (0, 5, 0) to (64,
    // 15, 32), with the local origin at (32, 10, 16).
    m_localAabbMin.setValue(0.0f, center.y() - halfRange.y(), 0.0f);
    m_localAabbMax.setValue(m_cellsXf, center.y() + halfRange.y(), m_cellsZf);
    m_localOrigin = (m_localAabbMin + m_localAabbMax) * 0.5f;
    m_cornerOffsetX = -m_cellsXf * 0.5f;
    m_cornerOffsetZ = -m_cellsZf * 0.5f;
    m_lineCells.Init(cellsX, cellsZ);
}

void btMaskStaticShape::setLocalScaling(const btVector3& scaling)
{
    // A refused scaling returns before the scaling and corner offsets change, so they keep
    // matching each other.
    if (!AcceptGridScaling("mask static shape", scaling, &m_invScaling))
        return;
    m_localScaling = scaling;
    m_cornerOffsetX = -m_cellsXf * 0.5f * scaling.x();
    m_cornerOffsetZ = -m_cellsZf * 0.5f * scaling.z();
}

void btMaskStaticShape::calculateLocalInertia(btScalar, btVector3& inertia) const
{
    inertia.setValue(0, 0, 0);
}

void btMaskStaticShape::GetCenterExtent(const btTransform& t, btVector3& center, btVector3& extent) const
{
    extent = GridShapeExtent(t, m_localAabbMin, m_localAabbMax, m_localScaling, getMargin());
    center = t.getOrigin();
}

void btMaskStaticShape::getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const
{
    btVector3 center;
    btVector3 extent;
    GetCenterExtent(t, center, extent);
    aabbMin = center - extent;
    aabbMax = center + extent;
}

void btMaskStaticShape::LocalToCell(const btVector3& p, int* x, int* z) const
{
    *x = GridCoordToIndex(p.x() * m_invScaling.x() + m_localOrigin.x(), m_localAabbMin.x(), m_localAabbMax.x());
    *z = GridCoordToIndex(p.z() * m_invScaling.z() + m_localOrigin.z(), m_localAabbMin.z(), m_localAabbMax.z());
}

const btConcaveShape* btMaskStaticShape::CellChild(int x, int z, const btVector3& boxMin, const btVector3& boxMax,
                                                   btVector3* offset) const
{
    // A box face on the far side of the grid rounds to one past the last cell: never hand that to the user.
    if (x < 0 || x >= m_cellsX || z < 0 || z >= m_cellsZ)
        return nullptr;

    float minHeight = 0.0f;
    float maxHeight = 0.0f;
    m_heightRangeCallback(m_userData, x, z, &minHeight, &maxHeight);
    // Touching ranges count as meeting. A box from y 0 to 2 against content from 3 to 8 fails on 2
    // >= 3, and the child is not even asked for. Written as a negated test, it also refuses NaN
    // heights.
    if (!(boxMax.y() >= minHeight && maxHeight >= boxMin.y()))
        return nullptr;

    // Starts as null, so a user callback that writes nothing means an empty cell.
    btCollisionShape* child = nullptr;
    Vector4 off;
    m_cellShapeCallback(m_userData, x, z, &child, &off);
    if (!child)
        return nullptr;
    // Set before the child's triangles are delivered, because the receiving callbacks read the
    // cell while they run.
    m_currentCellX = x;
    m_currentCellZ = z;
    // Convex children are not placed in cells; a grid in its own cell would never end.
    if (!btBroadphaseProxy::isConcave(child->getShapeType()) || child == this)
        return nullptr;
    offset->setValue(off.x, off.y, off.z);
    return static_cast<const btConcaveShape*>(child);
}

void btMaskStaticShape::ProcessCellTriangles(btTriangleCallback* callback, int x, int z, const btVector3& boxMin,
                                             const btVector3& boxMax) const
{
    btVector3 offset;
    const btConcaveShape* child = CellChild(x, z, boxMin, boxMax, &offset);
    if (!child)
        return;
    // The offset leads from this shape's frame to the child's, so the box moves by plus the offset
    // and the triangles come back by minus it. With offset x -10, a box from 9 to 11 is asked of
    // the child as -1 to 1, and a vertex at 0.5 returns as 10.5.
    MaskStaticBridgeTriangleTransformCallback bridge(callback, -offset);
    child->processAllTriangles(&bridge, boxMin + offset, boxMax + offset);
}

void btMaskStaticShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                            const btVector3& aabbMax) const
{
    int x0, z0, x1, z1;
    LocalToCell(aabbMin, &x0, &z0);
    LocalToCell(aabbMax, &x1, &z1);
    // One extra cell on each side catches children that reach over their cell's edge. The clamp
    // then keeps the walk on the grid: a box ending at cell 64 of 64 would widen to 65 and is cut
    // to 63.
    const int xLo = btMax(x0 - 1, 0);
    const int xHi = btMin(x1 + 1, m_cellsX - 1);
    const int zLo = btMax(z0 - 1, 0);
    const int zHi = btMin(z1 + 1, m_cellsZ - 1);
    for (int z = zLo; z <= zHi; ++z)
        for (int x = xLo; x <= xHi; ++x)
            ProcessCellTriangles(callback, x, z, aabbMin, aabbMax);
}

void btMaskStaticShape::RaycastCell(btTriangleRaycastCallback* callback, int x, int z, const btVector3& boxMin,
                                    const btVector3& boxMax, const btVector3& rayStart,
                                    const btVector3& rayEnd) const
{
    btVector3 offset;
    const btConcaveShape* child = CellChild(x, z, boxMin, boxMax, &offset);
    if (!child)
        return;
    // Both ends are computed afresh from the unshifted ray, so offsets do not add up from cell to
    // cell. Shifting the whole ray leaves hit fractions unchanged, which keeps hits from different
    // cells comparable.
    callback->m_from = rayStart + offset;
    callback->m_to = rayEnd + offset;
    if (child->getShapeType() == TRIANGLE_MESH_SHAPE_PROXYTYPE)
    {
        // A plain btTriangleMeshShape shares the type number but has no tree to walk.
        if (const auto* bvh = dynamic_cast<const btBvhTriangleMeshShape*>(child))
        {
            // Walks the mesh's tree along the ray instead of delivering every triangle in the
            // ray's box, as the fallback below does. The cast is there because performRaycast is
            // not a const method.
            const_cast<btBvhTriangleMeshShape*>(bvh)->performRaycast(callback, callback->m_from, callback->m_to);
            return;
        }
    }
    child->processAllTriangles(callback, boxMin + offset, boxMax + offset);
}

void btMaskStaticShape::ProcessRaycast(btTriangleRaycastCallback* callback, const btVector3& rayStart,
                                       const btVector3& rayEnd, const btVector3& boxMin,
                                       const btVector3& boxMax) const
{
    // Ray fractions end at 1, so 2 lets the first hit win. The reset comes before the early
    // return, so a ray that misses the grid reports (-1, -1) and not the cell of an earlier query.
    m_nearestRayFraction = 2.0f;
    m_nearestRayCellX = -1;
    m_nearestRayCellZ = -1;

    // Clamping each end to the grid on its own would bend a ray that starts or ends outside it; cut the ray
    // to the grid (and one cell around it, where trees of edge cells may reach) before taking its cells.
    float gx0 = rayStart.x() * m_invScaling.x() + m_localOrigin.x();
    float gz0 = rayStart.z() * m_invScaling.z() + m_localOrigin.z();
    float gx1 = rayEnd.x() * m_invScaling.x() + m_localOrigin.x();
    float gz1 = rayEnd.z() * m_invScaling.z() + m_localOrigin.z();
    // The cut ends serve only to choose cells. RaycastCell still gets the full ray, so fractions
    // are measured over its whole length.
    if (!ClipSegmentToRect(gx0, gz0, gx1, gz1, -1.0f, -1.0f, m_cellsXf + 1.0f, m_cellsZf + 1.0f))
        return;
    const int x0 = GridCoordToIndex(gx0, m_localAabbMin.x(), m_localAabbMax.x());
    const int z0 = GridCoordToIndex(gz0, m_localAabbMin.z(), m_localAabbMax.z());
    const int x1 = GridCoordToIndex(gx1, m_localAabbMin.x(), m_localAabbMax.x());
    const int z1 = GridCoordToIndex(gz1, m_localAabbMin.z(), m_localAabbMax.z());

    // RaycastCell overwrites the callback's ray for each cell; the caller gets its own ends back
    // after the walk.
    const btVector3 savedFrom = callback->m_from;
    const btVector3 savedTo = callback->m_to;
    // A long diagonal follows the line, other rays take the whole rectangle widened by one cell.
    // On a 64 x 64 grid, (3, 10) to (30, 12) visits 30 x 5 = 150 cells; (3, 10) to (30, 40) would
    // need 30 x 33 = 990 and so takes the line.
    if (std::abs(x1 - x0) > 4 && std::abs(z1 - z0) > 4)
    {
        int count = 0;
        // An end cell may lie one past the last cell; CellChild drops it.
        const GridCell* cells = m_lineCells.Compute(GridCell{x0, z0}, GridCell{x1, z1}, &count);
        for (int i = 0; i < count; ++i)
            RaycastCell(callback, cells[i].x, cells[i].z, boxMin, boxMax, rayStart, rayEnd);
    }
    else
    {
        const int xLo = btMax(btMin(x0, x1) - 1, 0);
        const int xHi = btMin(btMax(x0, x1) + 1, m_cellsX - 1);
        const int zLo = btMax(btMin(z0, z1) - 1, 0);
        const int zHi = btMin(btMax(z0, z1) + 1, m_cellsZ - 1);
        for (int z = zLo; z <= zHi; ++z)
            for (int x = xLo; x <= xHi; ++x)
                RaycastCell(callback, x, z, boxMin, boxMax, rayStart, rayEnd);
    }
    callback->m_from = savedFrom;
    callback->m_to = savedTo;
}

void btMaskStaticShape::NoteRayHit(float fraction) const
{
    // The strict test keeps the first of equal hits: 0.7 in cell (3, 4), then 0.4 in (5, 4), then
    // 0.4 in (6, 4) leaves (5, 4).
    if (fraction < m_nearestRayFraction)
    {
        m_nearestRayFraction = fraction;
        m_nearestRayCellX = m_currentCellX;
        m_nearestRayCellZ = m_currentCellZ;
    }
}

void btMaskStaticShape::GetLastRayHitCell(int* x, int* z) const
{
    *x = m_nearestRayCellX;
    *z = m_nearestRayCellZ;
}

void MaskStaticBridgeTriangleTransformCallback::processTriangle(btVector3* triangle, int partId, int triangleIndex)
{
    // The vertices are moved in a copy, so the child's array stays unchanged. Part and triangle
    // index pass through as the child gave them and do not tell cells apart.
    btVector3 moved[3] = {triangle[0] + m_translation, triangle[1] + m_translation, triangle[2] + m_translation};
    m_inner->processTriangle(moved, partId, triangleIndex);
}
