#include "SDK/Physics/HeightfieldTerrainShape.h"

#include "SDK/Physics/GridShapeMath.h"

#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <utility>

namespace
{
// 2^15 samples a side is far beyond any map (2^12 + 1) and keeps width * length inside int.
constexpr int kMaxSamplesPerSide = 1 << 15;

// The same without the grid's clamp; far values stop at +-2^30 so the differences stay in range.
int64_t RoundUnclamped(float v)
{
    return GridCoordToIndex(v, -1073741824.0f, 1073741824.0f);
}
} // namespace

HeightfieldTerrainShape* HeightfieldTerrainShape::Create(int width, int length, const float* samples,
                                                         float heightScale, float minHeight, float maxHeight)
{
    if (width < 2 || length < 2 || width > kMaxSamplesPerSide || length > kMaxSamplesPerSide || !samples)
    {
        DebugPrint(DEBUG_PRINT_ERROR, "height field: %d x %d samples refused (2 to %d per side, with samples)",
                   width, length, kMaxSamplesPerSide);
        return nullptr;
    }
    if (!std::isfinite(minHeight) || !std::isfinite(maxHeight) || minHeight > maxHeight ||
        !std::isfinite(heightScale))
    {
        DebugPrint(DEBUG_PRINT_ERROR, "height field: height range %g..%g refused", double(minHeight),
                   double(maxHeight));
        return nullptr;
    }
    return new HeightfieldTerrainShape(width, length, samples, heightScale, minHeight, maxHeight);
}

HeightfieldTerrainShape::HeightfieldTerrainShape(int width, int length, const float* samples, float heightScale,
                                                 float minHeight, float maxHeight)
    : btHeightfieldTerrainShape(width, length, samples, minHeight, maxHeight, 1, false), m_invScaling(1, 1, 1)
{
    // The samples are used as they are; the scale is kept for the terrain's own use.
    m_heightScale = heightScale;
    m_cornerOffsetX = -m_width * 0.5f;
    m_cornerOffsetZ = -m_length * 0.5f;
    m_lineCells.Init(width - 1, length - 1);
}

btScalar HeightfieldTerrainShape::getRawHeightFieldValue(int x, int z) const
{
    return m_heightfieldDataFloat[x * m_heightStickLength + z];
}

btVector3 HeightfieldTerrainShape::GetGridVertex(int x, int z) const
{
    return btVector3(float(x) * m_localScaling.x() + m_cornerOffsetX,
                     (getRawHeightFieldValue(x, z) - m_localOrigin.y()) * m_localScaling.y(),
                     float(z) * m_localScaling.z() + m_cornerOffsetZ);
}

void HeightfieldTerrainShape::setLocalScaling(const btVector3& scaling)
{
    if (!AcceptGridScaling("height field", scaling, &m_invScaling))
        return;
    btHeightfieldTerrainShape::setLocalScaling(scaling);
    m_cornerOffsetX = -m_width * 0.5f * scaling.x();
    m_cornerOffsetZ = -m_length * 0.5f * scaling.z();
}

void HeightfieldTerrainShape::calculateLocalInertia(btScalar, btVector3& inertia) const
{
    inertia.setValue(0, 0, 0);
}

void HeightfieldTerrainShape::getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const
{
    const btVector3 extent = GridShapeExtent(t, m_localAabbMin, m_localAabbMax, m_localScaling, getMargin());
    aabbMin = t.getOrigin() - extent;
    aabbMax = t.getOrigin() + extent;
}

void HeightfieldTerrainShape::EmitQuad(btTriangleCallback* callback, int x, int z) const
{
    const btVector3 v00 = GetGridVertex(x, z);
    const btVector3 v01 = GetGridVertex(x, z + 1);
    const btVector3 v10 = GetGridVertex(x + 1, z);
    const btVector3 v11 = GetGridVertex(x + 1, z + 1);
    btVector3 first[3] = {v00, v01, v10};
    callback->processTriangle(first, x, z);
    btVector3 second[3] = {v10, v01, v11};
    callback->processTriangle(second, x, z);
}

void HeightfieldTerrainShape::processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                                                  const btVector3& aabbMax) const
{
    ProcessRegion(callback, aabbMin, aabbMax, nullptr, true);
}

HeightfieldTerrainShape::GridRay HeightfieldTerrainShape::ToGridRay(const btVector3& start, const btVector3& end) const
{
    GridRay ray;
    ray.x0 = m_localOrigin.x() + m_invScaling.x() * start.x();
    ray.z0 = m_localOrigin.z() + m_invScaling.z() * start.z();
    ray.y0 = start.y();
    ray.dx = m_localOrigin.x() + m_invScaling.x() * end.x() - ray.x0;
    ray.dz = m_localOrigin.z() + m_invScaling.z() * end.z() - ray.z0;
    ray.dy = end.y() - start.y();
    return ray;
}

bool HeightfieldTerrainShape::RayMayStrikeQuad(const GridRay& ray, int x, int z) const
{
    // The part of the ray over the quad widened by kMargin in x and z (slabs).
    constexpr float kMargin = 0.05f;
    float t0 = 0.0f, t1 = 1.0f;
    const float origin[2] = {ray.x0, ray.z0};
    const float delta[2] = {ray.dx, ray.dz};
    const float lo[2] = {float(x) - kMargin, float(z) - kMargin};
    for (int k = 0; k < 2; ++k)
    {
        const float hi = lo[k] + 1.0f + 2.0f * kMargin;
        if (delta[k] == 0.0f)
        {
            if (!(origin[k] >= lo[k] && origin[k] <= hi))
                return false;
            continue;
        }
        float a = (lo[k] - origin[k]) / delta[k];
        float b = (hi - origin[k]) / delta[k];
        if (a > b)
            std::swap(a, b);
        t0 = btMax(t0, a);
        t1 = btMin(t1, b);
    }
    if (!(t0 <= t1))
        return false;
    // That part's heights against the quad's corners. A hit lies on the plane of a struck triangle, within the
    // library's edge tolerance of it: its height is within the corners' range, widened by the plane's slope
    // over the margin (at most 1.5 times the range per quad) and a little for rounding.
    const float ya = ray.y0 + t0 * ray.dy;
    const float yb = ray.y0 + t1 * ray.dy;
    const float* column0 = m_heightfieldDataFloat + x * m_heightStickLength + z;
    const float* column1 = column0 + m_heightStickLength;
    const float sMin = btMin(btMin(column0[0], column0[1]), btMin(column1[0], column1[1]));
    const float sMax = btMax(btMax(column0[0], column0[1]), btMax(column1[0], column1[1]));
    const float middle = m_localOrigin.y();
    const float scale = m_localScaling.y();
    float hLo = (sMin - middle) * scale;
    float hHi = (sMax - middle) * scale;
    if (hLo > hHi)
        std::swap(hLo, hHi);
    const float slack = 0.1f * (hHi - hLo) + 0.01f + 1e-4f * (std::fabs(hLo) + std::fabs(hHi));
    const float yLo = btMin(ya, yb);
    const float yHi = btMax(ya, yb);
    // NaNs compare false and keep the quad.
    return !(yLo > hHi + slack || yHi < hLo - slack);
}

void HeightfieldTerrainShape::ProcessRegion(btTriangleCallback* callback, const btVector3& aabbMin,
                                            const btVector3& aabbMax, const GridRay* ray, bool cullToBox) const
{
    const btVector3 gMin = m_localOrigin + m_invScaling * aabbMin;
    const btVector3 gMax = m_localOrigin + m_invScaling * aabbMax;
    const int x0 = GridCoordToIndex(gMin.x(), m_localAabbMin.x(), m_localAabbMax.x());
    const int z0 = GridCoordToIndex(gMin.z(), m_localAabbMin.z(), m_localAabbMax.z());
    const int x1 = GridCoordToIndex(gMax.x(), m_localAabbMin.x(), m_localAabbMax.x());
    const int z1 = GridCoordToIndex(gMax.z(), m_localAabbMin.z(), m_localAabbMax.z());

    const int xStart = btMax(x0 - 1, 0);
    const int xEnd = btMin(x1 + 1, m_heightStickWidth - 1);
    const int zStart = btMax(z0 - 1, 0);
    const int zEnd = btMin(z1 + 1, m_heightStickLength - 1);
    if (xStart >= xEnd || zStart >= zEnd)
        return;

    // One scan of the region's samples decides whether any of its triangles can reach the box.
    float lowest = getRawHeightFieldValue(xStart, zStart);
    float highest = lowest;
    for (int x = xStart; x <= xEnd; ++x)
    {
        const float* column = m_heightfieldDataFloat + x * m_heightStickLength;
        for (int z = zStart; z <= zEnd; ++z)
        {
            lowest = btMin(lowest, column[z]);
            highest = btMax(highest, column[z]);
        }
    }
    const float middle = m_localOrigin.y();
    if ((lowest - middle) * m_localScaling.y() > aabbMax.y() || (highest - middle) * m_localScaling.y() < aabbMin.y())
        return;

    int xFirst = xStart, xLast = xEnd - 1, zFirst = zStart, zLast = zEnd - 1;
    if (ray)
    {
        // Quad x spans grid x to x + 1. A ray's hit lies on its segment, so inside the box, and within the
        // library's edge tolerance (a ten-thousandth of the triangle's size, times its slope) of the struck
        // triangle: a quad farther than the margin from the box in x or z cannot be struck. The height test
        // above stays on the whole widened region, so what is skipped there is skipped as before.
        constexpr float kMargin = 0.05f;
        while (xFirst <= xLast && float(xFirst + 1) < gMin.x() - kMargin)
            ++xFirst;
        while (xLast >= xFirst && float(xLast) > gMax.x() + kMargin)
            --xLast;
        while (zFirst <= zLast && float(zFirst + 1) < gMin.z() - kMargin)
            ++zFirst;
        while (zLast >= zFirst && float(zLast) > gMax.z() + kMargin)
            --zLast;
    }
    if (cullToBox)
    {
        EmitQuadsMeetingBox(callback, aabbMin, aabbMax, xFirst, xLast, zFirst, zLast);
        return;
    }
    for (int z = zFirst; z <= zLast; ++z)
        for (int x = xFirst; x <= xLast; ++x)
            if (!ray || RayMayStrikeQuad(*ray, x, z))
                EmitQuad(callback, x, z);
}

void HeightfieldTerrainShape::EmitQuadsMeetingBox(btTriangleCallback* callback, const btVector3& aabbMin,
                                                  const btVector3& aabbMax, int xFirst, int xLast, int zFirst,
                                                  int zLast) const
{
    // The contact query tests each triangle's box against the query box and drops those that miss it, after
    // the call: leaving them out here spares the call and the vertices. The box is widened a little, so that a
    // query whose own test has a tolerance (a convex sweep's) still gets every triangle it could use.
    const btScalar slack = btScalar(1e-3) * (btScalar(1) + (aabbMax - aabbMin).length());
    const btVector3 lo = aabbMin - btVector3(slack, slack, slack);
    const btVector3 hi = aabbMax + btVector3(slack, slack, slack);
    for (int z = zFirst; z <= zLast; ++z)
    {
        const float z0 = float(z) * m_localScaling.z() + m_cornerOffsetZ;
        const float z1 = float(z + 1) * m_localScaling.z() + m_cornerOffsetZ;
        if (z0 > hi.z() || z1 < lo.z())
            continue;
        for (int x = xFirst; x <= xLast; ++x)
        {
            const float x0 = float(x) * m_localScaling.x() + m_cornerOffsetX;
            const float x1 = float(x + 1) * m_localScaling.x() + m_cornerOffsetX;
            if (x0 > hi.x() || x1 < lo.x())
                continue;
            const btVector3 v00 = GetGridVertex(x, z);
            const btVector3 v01 = GetGridVertex(x, z + 1);
            const btVector3 v10 = GetGridVertex(x + 1, z);
            const btVector3 v11 = GetGridVertex(x + 1, z + 1);
            // Each triangle only when its heights reach the box (the rest of its box is the quad's).
            if (!(btMin(btMin(v00.y(), v01.y()), v10.y()) > hi.y() || btMax(btMax(v00.y(), v01.y()), v10.y()) < lo.y()))
            {
                btVector3 first[3] = {v00, v01, v10};
                callback->processTriangle(first, x, z);
            }
            if (!(btMin(btMin(v10.y(), v01.y()), v11.y()) > hi.y() || btMax(btMax(v10.y(), v01.y()), v11.y()) < lo.y()))
            {
                btVector3 second[3] = {v10, v01, v11};
                callback->processTriangle(second, x, z);
            }
        }
    }
}

void HeightfieldTerrainShape::ProcessRaycast(btTriangleCallback* callback, const btVector3& rayStart,
                                             const btVector3& rayEnd, const btVector3& boxMin,
                                             const btVector3& boxMax) const
{
    ProcessRay(callback, rayStart, rayEnd, boxMin, boxMax, false);
}

void HeightfieldTerrainShape::ProcessRaycastStrikable(btTriangleCallback* callback, const btVector3& rayStart,
                                                      const btVector3& rayEnd, const btVector3& boxMin,
                                                      const btVector3& boxMax) const
{
    ProcessRay(callback, rayStart, rayEnd, boxMin, boxMax, true);
}

void HeightfieldTerrainShape::ProcessRay(btTriangleCallback* callback, const btVector3& rayStart,
                                         const btVector3& rayEnd, const btVector3& boxMin, const btVector3& boxMax,
                                         bool onlyStrikable) const
{
    float gx0 = m_localOrigin.x() + m_invScaling.x() * rayStart.x();
    float gz0 = m_localOrigin.z() + m_invScaling.z() * rayStart.z();
    float gx1 = m_localOrigin.x() + m_invScaling.x() * rayEnd.x();
    float gz1 = m_localOrigin.z() + m_invScaling.z() * rayEnd.z();
    const int64_t dx = std::llabs(RoundUnclamped(gx1) - RoundUnclamped(gx0));
    const int64_t dz = std::llabs(RoundUnclamped(gz1) - RoundUnclamped(gz0));
    if (!(dx > 4 && dz > 4 && dx * dz > 48))
    {
        const GridRay ray = ToGridRay(rayStart, rayEnd);
        ProcessRegion(callback, boxMin, boxMax, onlyStrikable ? &ray : nullptr, false);
        return;
    }

    // End points far outside the grid would make the walk step through millions of empty cells: cut the
    // line to the grid (with one quad to spare) first. The walk's band still covers every quad the ray meets.
    if (!ClipSegmentToRect(gx0, gz0, gx1, gz1, -1.0f, -1.0f, m_width + 1.0f, m_length + 1.0f))
        return;
    const GridCell start{int32_t(RoundUnclamped(gx0)), int32_t(RoundUnclamped(gz0))};
    const GridCell end{int32_t(RoundUnclamped(gx1)), int32_t(RoundUnclamped(gz1))};
    int count = 0;
    const GridCell* quads = m_lineCells.Compute(start, end, &count);
    const GridRay ray = ToGridRay(rayStart, rayEnd);
    for (int i = 0; i < count; ++i)
        if (!onlyStrikable || RayMayStrikeQuad(ray, quads[i].x, quads[i].z))
            EmitQuad(callback, quads[i].x, quads[i].z);
}
