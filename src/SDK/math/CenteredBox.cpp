/*
 * Implements containment, overlap, merging and transforming for boxes held as centre and half
 * size. Merging and corner work go through the lo/hi form and convert back at the end, while
 * TransformAbs stays in centre and half form throughout. The functions keep no state between
 * calls, and they expect half sizes that are not negative.
 */
#include "SDK/math/CenteredBox.h"

#include <cmath>

#include "SDK/math/Random.h"

void BoxCornersOf(const Vector3& lo, const Vector3& hi, Vector3 out[8])
{
    // lo and hi are references read up to the last corner, so they must not refer to elements of
    // out.
    out[0] = Vector3(lo.x, hi.y, hi.z);
    out[1] = Vector3(lo.x, hi.y, lo.z);
    out[2] = Vector3(hi.x, hi.y, lo.z);
    out[3] = Vector3(hi.x, hi.y, hi.z);
    out[4] = Vector3(hi.x, lo.y, hi.z);
    out[5] = Vector3(hi.x, lo.y, lo.z);
    out[6] = Vector3(lo.x, lo.y, lo.z);
    out[7] = Vector3(lo.x, lo.y, hi.z);
}

namespace
{
void CenteredBoxBoundCorners(const Vector3 corners[8], const Matrix& m, Vector3& lo, Vector3& hi)
{
    // Seeding with the first transformed corner needs no sentinel values, which is why the loop
    // starts at 1.
    lo = hi = m.TransformPoint(corners[0]);
    for (int i = 1; i < 8; ++i)
    {
        const Vector3 p = m.TransformPoint(corners[i]);
        lo = Vector3::Min(lo, p);
        hi = Vector3::Max(hi, p);
    }
}
} // namespace

bool CenteredBox::ContainsPoint(const Vector3& p) const
{
    // A box with half size 0 on some axis contains no point, since the comparison is strict.
    return std::fabs(p.x - centre.x) < half.x && std::fabs(p.y - centre.y) < half.y &&
           std::fabs(p.z - centre.z) < half.z;
}

bool CenteredBox::ContainsPointWithMargin(const Vector3& p, float m) const
{
    // With half 2 and margin 0.5, an offset of 2.4 is inside and 2.5 is not; a negative margin
    // shrinks the box.
    return std::fabs(p.x - centre.x) < half.x + m && std::fabs(p.y - centre.y) < half.y + m &&
           std::fabs(p.z - centre.z) < half.z + m;
}

Vector3 CenteredBox::ClosestPoint(const Vector3& p) const
{
    const Vector3 lo = GetMin(), hi = GetMax();
    // A point already inside comes back unchanged. For a box from -1 to 1 on each axis, (3, 0.5,
    // -2) becomes (1, 0.5, -1).
    return {std::fmax(lo.x, std::fmin(p.x, hi.x)), std::fmax(lo.y, std::fmin(p.y, hi.y)),
            std::fmax(lo.z, std::fmin(p.z, hi.z))};
}

bool CenteredBox::Overlaps(const CenteredBox& o) const
{
    // The boxes are apart as soon as one axis shows a gap. Centres 0 and 3 with halves 1 and 2
    // meet at 1, and 1 > 1 is false, so they overlap.
    const Vector3 a = centre, ha = half, b = o.centre, hb = o.half;
    if (a.x - ha.x > b.x + hb.x || b.x - hb.x > a.x + ha.x)
        return false;
    if (a.y - ha.y > b.y + hb.y || b.y - hb.y > a.y + ha.y)
        return false;
    if (a.z - ha.z > b.z + hb.z || b.z - hb.z > a.z + ha.z)
        return false;
    return true;
}

void CenteredBox::Merge(const CenteredBox& a, const CenteredBox& b, CenteredBox& out)
{
    // Both extremes are computed before out is written, so out may be a or b. Ranges 0..2 and 5..6
    // on one axis give centre 3 and half 3.
    const Vector3 lo = Vector3::Min(a.GetMin(), b.GetMin());
    const Vector3 hi = Vector3::Max(a.GetMax(), b.GetMax());
    out.centre = (lo + hi) * 0.5f;
    out.half = hi - out.centre;
}

void CenteredBox::MergeByCorners(const CenteredBox& a, const CenteredBox& b, CenteredBox& out)
{
    Vector3 corners[16];
    BoxCornersOf(a.GetMin(), a.GetMax(), corners);
    BoxCornersOf(b.GetMin(), b.GetMax(), corners + 8);
    Vector3 lo = corners[0], hi = corners[0];
    for (int i = 1; i < 16; ++i)
    {
        lo = Vector3::Min(lo, corners[i]);
        hi = Vector3::Max(hi, corners[i]);
    }
    out.centre = (lo + hi) * 0.5f;
    out.half = hi - out.centre;
}

void CenteredBox::GetCorners(float out[24]) const
{
    Vector3 corners[8];
    BoxCornersOf(GetMin(), GetMax(), corners);
    for (int i = 0; i < 8; ++i)
    {
        out[3 * i] = corners[i].x;
        out[3 * i + 1] = corners[i].y;
        out[3 * i + 2] = corners[i].z;
    }
}

void CenteredBox::Transform(const Matrix& m, CenteredBox& out) const
{
    Vector3 corners[8];
    BoxCornersOf(GetMin(), GetMax(), corners);
    Vector3 lo, hi;
    CenteredBoxBoundCorners(corners, m, lo, hi);
    out.centre = (hi + lo) * 0.5f;
    out.half = (hi - lo) * 0.5f;
}

void CenteredBox::TransformByCorners(const Matrix& m)
{
    CenteredBox r;
    Transform(m, r);
    *this = r;
}

void CenteredBox::TransformAbs(const Matrix& m, CenteredBox& out) const
{
    // half and the transformed centre are taken before out is written, so out may be this box.
    const Vector3 h = half;
    const Vector3 c = m.TransformPoint(centre);
    // Absolute values add up the reach of each box axis regardless of sign. A quarter turn about z
    // swaps x and y, so half (1, 2, 3) becomes (2, 1, 3).
    out.half = Vector3(std::fabs(m.m[0]) * h.x + std::fabs(m.m[4]) * h.y + std::fabs(m.m[8]) * h.z,
                       std::fabs(m.m[1]) * h.x + std::fabs(m.m[5]) * h.y + std::fabs(m.m[9]) * h.z,
                       std::fabs(m.m[2]) * h.x + std::fabs(m.m[6]) * h.y + std::fabs(m.m[10]) * h.z);
    out.centre = c;
}

Vector3 CenteredBox::RandomPoint() const
{
    const float dz = RandomSigned();
    const float dy = RandomSigned();
    const float dx = RandomSigned();
    return centre + half * Vector3(dx, dy, dz);
}
