#pragma once
// CenteredBox: an axis-aligned box as centre and half size (6 floats); the form of mesh bounds and of the
// frustum box tests. MinMaxBox is the min/max form used to accumulate bounds.
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

// The eight corners of the box lo..hi in the engine's corner order: the top face (y = hi) first, then the
// bottom face: (lo.x, hi.y, hi.z), (lo.x, hi.y, lo.z), (hi.x, hi.y, lo.z), (hi.x, hi.y, hi.z),
// (hi.x, lo.y, hi.z), (hi.x, lo.y, lo.z), (lo.x, lo.y, lo.z), (lo.x, lo.y, hi.z).
void BoxCornersOf(const Vector3& lo, const Vector3& hi, Vector3 out[8]);

struct CenteredBox
{
    Vector3 centre;
    Vector3 half;

    constexpr CenteredBox() = default;
    constexpr CenteredBox(const Vector3& c, const Vector3& h) : centre(c), half(h) {}

    void Set(const Vector3& c, const Vector3& h)
    {
        centre = c;
        half = h;
    }
    void SetCube(const Vector3& c, float s)
    {
        centre = c;
        half = Vector3(s, s, s);
    }
    void SetMinMax(const Vector3& min, const Vector3& max)
    {
        centre = (min + max) * 0.5f;
        half = max - centre;
    }

    Vector3 GetMin() const { return centre - half; }
    Vector3 GetMax() const { return centre + half; }
    Vector3 GetSize() const { return half * 2.0f; }
    const Vector3& GetCenter() const { return centre; }
    const Vector3& GetHalfSize() const { return half; }
    float GetMinX() const { return centre.x - half.x; }
    float GetMinY() const { return centre.y - half.y; }
    float GetMinZ() const { return centre.z - half.z; }
    float GetMaxX() const { return centre.x + half.x; }
    float GetMaxY() const { return centre.y + half.y; }
    float GetMaxZ() const { return centre.z + half.z; }

    // Strictly inside: points on a face are outside.
    bool ContainsPoint(const Vector3& p) const;
    // |p - centre| < half + m on every axis.
    bool ContainsPointWithMargin(const Vector3& p, float m) const;
    // p clamped into the box.
    Vector3 ClosestPoint(const Vector3& p) const;
    // Touching boxes overlap.
    bool Overlaps(const CenteredBox& other) const;

    // The box around both.
    static void Merge(const CenteredBox& a, const CenteredBox& b, CenteredBox& out);
    // The same box, computed from the sixteen corners.
    static void MergeByCorners(const CenteredBox& a, const CenteredBox& b, CenteredBox& out);
    // The eight corners as 24 floats, in BoxCornersOf order.
    void GetCorners(float out[24]) const;
    // Axis-aligned box around the eight corners transformed as points.
    void Transform(const Matrix& m, CenteredBox& out) const;
    // The same, written back into this box.
    void TransformByCorners(const Matrix& m);
    // Centre transformed as a point, half size through |upper 3x3|: the same box for affine matrices,
    // without corners.
    void TransformAbs(const Matrix& m, CenteredBox& out) const;
    // centre + half * (three RandomSigned draws: z first, then y, then x).
    Vector3 RandomPoint() const;
};

static_assert(sizeof(CenteredBox) == 24);

struct MinMaxBox
{
    Vector3 min{1e37f, 1e37f, 1e37f};
    Vector3 max{-1e37f, -1e37f, -1e37f};

    // The empty value (min 1e37, max -1e37).
    void Reset()
    {
        min = Vector3(1e37f, 1e37f, 1e37f);
        max = Vector3(-1e37f, -1e37f, -1e37f);
    }
    void AddSphere(const Vector3& centre, float r)
    {
        min = Vector3::Min(min, centre - r);
        max = Vector3::Max(max, centre + r);
    }
    void AddCenteredBox(const CenteredBox& box)
    {
        min = Vector3::Min(min, box.centre - box.half);
        max = Vector3::Max(max, box.centre + box.half);
    }
    void AddCenteredBoxAt(const CenteredBox& box, const Vector3& offset)
    {
        const Vector3 c = box.centre + offset;
        min = Vector3::Min(min, c - box.half);
        max = Vector3::Max(max, c + box.half);
    }
    CenteredBox ToCenteredBox() const { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
    void FromCenteredBox(const CenteredBox& box)
    {
        min = box.centre - box.half;
        max = box.centre + box.half;
    }
    // Faces inside.
    bool ContainsPoint(float x, float y, float z) const
    {
        return min.x <= x && x <= max.x && min.y <= y && y <= max.y && min.z <= z && z <= max.z;
    }
};

static_assert(sizeof(MinMaxBox) == 24);
