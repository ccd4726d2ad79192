#pragma once
// HeightfieldTerrainShape: the ground's collision shape. It is Bullet's height field (type
// TERRAIN_SHAPE_PROXYTYPE, name "HEIGHTFIELD", float samples, up axis Y, no flipped edges) reading the
// terrain's own array in x-major order (sample (x, z) at x * length + z), with three changes: its triangle
// query skips a region whose heights cannot reach the query box (and hands only the triangles that meet the
// box), vertices come from cached corner offsets and scaling, and its ray query (ProcessRaycast) visits only the
// quads near a long ray's line.
//
// Frame: grid point (x, z) has the local vertex ((x - (width - 1) / 2) * scale x, (sample - middle height) *
// scale y, (z - (length - 1) / 2) * scale z): the grid is centred on its body in x and z and its heights are
// relative to the middle height, so the body stands at that height. Quad (x, z) lies between grid points x,
// x + 1 and z, z + 1; its triangles carry part x and triangle index z.
//
// The samples are not owned and must outlive the shape.
#include "SDK/Physics/GridLineCells.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

ATTRIBUTE_ALIGNED16(class) HeightfieldTerrainShape : public btHeightfieldTerrainShape
{
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    // Null (and an error in the log) for fewer than 2 samples on a side, missing samples, or a height range
    // that is not finite or runs downwards.
    static HeightfieldTerrainShape* Create(int width, int length, const float* samples, float heightScale,
                                           float minHeight, float maxHeight);
    ~HeightfieldTerrainShape() override = default;

    void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override;
    // Refuses (keeps the old scaling, logs) a component that is not a positive finite number.
    void setLocalScaling(const btVector3& scaling) override;
    void calculateLocalInertia(btScalar mass, btVector3& inertia) const override;

    // Two triangles per quad of the local box widened by one quad, quads z outer, x inner: (x, z), (x, z + 1),
    // (x + 1, z) then (x + 1, z), (x, z + 1), (x + 1, z + 1). Nothing when the samples of that region all lie
    // above or all below the box; of the rest, only the triangles whose own box meets the query box widened by
    // a thousandth of (1 + its diagonal) (EmitQuadsMeetingBox).
    void processAllTriangles(btTriangleCallback* callback, const btVector3& aabbMin,
                             const btVector3& aabbMax) const override;

    // The triangles a local ray from start to end may hit: for a long ray (end indices differing by more than 4
    // in x and in z, product above 48) the quads within one quad of its line, in walking order and without the
    // height test; otherwise processAllTriangles over the ray's local box.
    void ProcessRaycast(btTriangleCallback* callback, const btVector3& rayStart, const btVector3& rayEnd,
                        const btVector3& boxMin, const btVector3& boxMax) const;
    // The same quads in the same order, less those the ray cannot strike: a short ray's quads farther than 0.05
    // quad from its box in x or z (a wheel's ray meets one quad, not the four of its widened region), and any
    // quad the ray passes wholly above or below (RayMayStrikeQuad). A ray callback that keeps the closest hit
    // gets the same hit from both; the world's ray test takes this one.
    void ProcessRaycastStrikable(btTriangleCallback* callback, const btVector3& rayStart, const btVector3& rayEnd,
                                 const btVector3& boxMin, const btVector3& boxMax) const;

    int GetWidth() const { return m_heightStickWidth; }
    int GetLength() const { return m_heightStickLength; }
    float GetMiddleHeight() const { return m_localOrigin.y(); }
    const float* GetSamples() const { return m_heightfieldDataFloat; }
    // The local vertex of grid point (x, z); the caller keeps 0 <= x < width, 0 <= z < length.
    btVector3 GetGridVertex(int x, int z) const;

protected:
    btScalar getRawHeightFieldValue(int x, int z) const override;

private:
    HeightfieldTerrainShape(int width, int length, const float* samples, float heightScale, float minHeight,
                            float maxHeight);

    void EmitQuad(btTriangleCallback* callback, int x, int z) const;
    // A local ray in grid units across (x, z), local units up.
    struct GridRay
    {
        float x0, z0, y0, dx, dz, dy;
    };
    GridRay ToGridRay(const btVector3& start, const btVector3& end) const;
    // False only when the ray cannot strike either triangle of quad (x, z): it does not pass over the quad
    // widened by 0.05 quad, or passes wholly above or below its corners' heights there (with slack for the
    // library's edge tolerance and rounding).
    bool RayMayStrikeQuad(const GridRay& ray, int x, int z) const;
    // The widened region's triangles after its height test: with a ray, only the quads within 0.05 quad of the
    // box in x and z that the ray may strike; with cullToBox (processAllTriangles), only the triangles meeting
    // the box; otherwise all of them; always in the same order.
    void ProcessRegion(btTriangleCallback* callback, const btVector3& aabbMin, const btVector3& aabbMax,
                       const GridRay* ray, bool cullToBox) const;
    // The triangles of quads x in [xFirst, xLast], z in [zFirst, zLast] in processAllTriangles' order, less those
    // whose box lies wholly outside the query box (widened by a small slack).
    void EmitQuadsMeetingBox(btTriangleCallback* callback, const btVector3& aabbMin, const btVector3& aabbMax,
                             int xFirst, int xLast, int zFirst, int zLast) const;
    void ProcessRay(btTriangleCallback* callback, const btVector3& rayStart, const btVector3& rayEnd,
                    const btVector3& boxMin, const btVector3& boxMax, bool onlyStrikable) const;

    btVector3 m_invScaling;
    float m_cornerOffsetX = 0.0f;
    float m_cornerOffsetZ = 0.0f;
    mutable GridLineCells m_lineCells;
};
