/*
 * Answers geometric questions about boxes, spheres, planes, triangles, segments, ellipsoids, 2D
 * polygons and cones. The functions keep no state between calls: inputs come as arguments, and hit
 * points, parameters or distances go out through references. Larger tests are built from smaller
 * ones: segments against spheres become unit-direction rays, ellipsoids are scaled to a unit
 * sphere, and triangle pairs are reduced to intervals on a line or to 2D segments. Several tests
 * compare squared or scaled values to avoid roots and divisions, so the notes on unit-length
 * normals and directions matter.
 */
#include "SDK/math/Intersection.h"

#include <cmath>

#include "SDK/math/MathUtils.h"

namespace
{
inline float IsectAxis(const Vector3& v, int axis)
{
    return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

inline void IsectSetAxis(Vector3& v, int axis, float value)
{
    (axis == 0 ? v.x : (axis == 1 ? v.y : v.z)) = value;
}

// Both ends count as inside; a NaN fails the comparisons and counts as outside.
inline bool IsectWithin(float v, float lo, float hi)
{
    return lo <= v && v <= hi;
}
} // namespace

// ---- Boxes ----

int PointOutcode(const Vector3& max, const Vector3& min, const Vector3& p)
{
    int code = 0;
    if (p.x > max.x)
        code |= 1;
    else if (p.x < min.x)
        code |= 2;
    if (p.y > max.y)
        code |= 4;
    else if (p.y < min.y)
        code |= 8;
    if (p.z > max.z)
        code |= 0x20;
    else if (p.z < min.z)
        code |= 0x10;
    return code;
}

bool BoxesOverlapMinMax(const Vector3& minA, const Vector3& maxA, const Vector3& minB, const Vector3& maxB)
{
    if (minA.x > maxB.x || minB.x > maxA.x)
        return false;
    if (minA.y > maxB.y || minB.y > maxA.y)
        return false;
    if (minA.z > maxB.z || minB.z > maxA.z)
        return false;
    return true;
}

bool SegmentBoxIntersection(const Vector3& min, const Vector3& max, const Vector3& origin, const Vector3& delta,
                            Vector3& out)
{
    const int code = PointOutcode(max, min, origin);
    if (code == 0)
    {
        out = origin;
        return true;
    }
    // Per axis: the bits for "above max" and "below min".
    const int aboveBits[3] = {1, 4, 0x20};
    const int belowBits[3] = {2, 8, 0x10};
    for (int axis = 0; axis < 3; ++axis)
    {
        if (!(code & (aboveBits[axis] | belowBits[axis])))
            continue;
        const float d = IsectAxis(delta, axis);
        if (d == 0.0f)
            continue; // the line runs parallel to this face
        const float face = (code & aboveBits[axis]) ? IsectAxis(max, axis) : IsectAxis(min, axis);
        const float s = (face - IsectAxis(origin, axis)) / d;
        Vector3 p = origin + delta * s;
        IsectSetAxis(p, axis, face);
        const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
        if (IsectWithin(IsectAxis(p, a1), IsectAxis(min, a1), IsectAxis(max, a1)) &&
            IsectWithin(IsectAxis(p, a2), IsectAxis(min, a2), IsectAxis(max, a2)))
        {
            out = p;
            return true;
        }
    }
    return false;
}

void RayBoxSlab(const Vector3& cornerA, const Vector3& cornerB, const Vector3& origin, const Vector3& direction,
                bool& hit, Vector3& point)
{
    const Vector3 d(NonZeroSigned(direction.x), NonZeroSigned(direction.y), NonZeroSigned(direction.z));
    const Vector3 inv(1.0f / d.x, 1.0f / d.y, 1.0f / d.z);
    const Vector3 t1 = (cornerB - origin) * inv;
    const Vector3 t2 = (cornerA - origin) * inv;
    const Vector3 nearT = Vector3::Min(t1, t2);
    const Vector3 farT = Vector3::Max(t1, t2);
    const float tNear = std::fmax(0.0f, nearT.MaxElement());
    const float tFar = farT.MinElement();
    if (tFar >= tNear)
    {
        hit = true;
        point = origin + direction * tNear;
    }
    else
    {
        hit = false;
    }
}

bool PointInCenteredBoxAt(const Vector3& p, const Vector3& offset, const CenteredBox& box)
{
    return PointInCenteredBoxAt(p, offset, box, 0.0f);
}

bool PointInCenteredBoxAt(const Vector3& p, const Vector3& offset, const CenteredBox& box, float m)
{
    const Vector3 c = box.centre + offset;
    const Vector3 lo = c - box.half - m, hi = c + box.half + m;
    return IsectWithin(p.x, lo.x, hi.x) && IsectWithin(p.y, lo.y, hi.y) && IsectWithin(p.z, lo.z, hi.z);
}

namespace
{
bool IsectPointInOrientedBoxImpl(const Vector3& p, const Vector3& origin, const Matrix& axes, const Vector3& centre,
                                 const Vector3& half, float margin)
{
    const Vector3 d = p - origin;
    const Vector3 local(Vector3::Dot(d, axes.GetColumn3(0)), Vector3::Dot(d, axes.GetColumn3(1)),
                        Vector3::Dot(d, -axes.GetColumn3(2)));
    const Vector3 lo = centre - half - margin, hi = centre + half + margin;
    return IsectWithin(local.x, lo.x, hi.x) && IsectWithin(local.y, lo.y, hi.y) && IsectWithin(local.z, lo.z, hi.z);
}
} // namespace

bool PointInOrientedBox(const Vector3& p, const Vector3& origin, const CenteredBox& box, const Matrix& axes)
{
    return IsectPointInOrientedBoxImpl(p, origin, axes, box.centre, box.half, 0.0f);
}

bool PointInOrientedBoxScaled(const Vector3& p, const Vector3& origin, const Matrix& axes, const CenteredBox& box,
                              float scale, float margin)
{
    return IsectPointInOrientedBoxImpl(p, origin, axes, box.centre, box.half * scale, margin);
}

bool SphereInOrientedBoxScaled(const BoundingSphere& sphere, const Vector3& origin, const CenteredBox& box,
                               const Matrix& axes, float scale)
{
    return PointInOrientedBoxScaled(sphere.centre, origin, axes, box, scale, sphere.radius);
}

bool SphereIntersectsMatrixBox(const Vector3& centre, const Matrix& m, float r)
{
    const Vector3 t = m.GetTranslation();
    if ((centre - t).Length() > m.TransformDirection({1, 1, 1}).Length() + r)
        return false;
    for (int i = 0; i < 3; ++i)
    {
        const Vector3 a = m.GetColumn3(i);
        const Vector3 n = a.Normalized();
        if (Vector3::Dot(n, centre - (t + a)) > r)
            return false;
        if (-Vector3::Dot(n, centre - (t - a)) > r)
            return false;
    }
    return true;
}

bool SphereIntersectsMatrixCylinder(const Vector3& centre, const Matrix& m, float r)
{
    const Vector3 t = m.GetTranslation();
    const Vector3 u = m.GetColumn3(0);
    const Vector3 w = m.GetColumn3(2);
    if ((centre - t).Length() > m.TransformDirection({1, 0, 1}).Length() + r)
        return false;
    const Vector3 top = t + w, bottom = t - w;
    const float axisLength = (top - bottom).Length();
    const float fromAxis =
        axisLength > 0.0f ? Vector3::Cross(centre - top, centre - bottom).Length() / axisLength : (centre - t).Length();
    if (fromAxis > u.Length() + r)
        return false;
    const Vector3 n = w.Normalized();
    if (Vector3::Dot(n, centre - top) > r || -Vector3::Dot(n, centre - bottom) > r)
        return false;
    return true;
}

// ---- Spheres ----

bool SpheresOverlap(const Vector3& c1, float r1, const Vector3& c2, float r2)
{
    return (r1 + r2) * (r1 + r2) >= Vector3::DistanceSquared(c2, c1);
}

bool BoundingSpheresOverlap(const BoundingSphere& s1, const BoundingSphere& s2)
{
    return SpheresOverlap(s1.centre, s1.radius, s2.centre, s2.radius);
}

bool PointInSphere(const Vector3& p, const BoundingSphere& sphere)
{
    return sphere.radius * sphere.radius >= Vector3::DistanceSquared(sphere.centre, p);
}

bool PointInSphereWithMargin(const Vector3& p, const BoundingSphere& sphere, float m)
{
    const float r = sphere.radius + m;
    return r * r >= Vector3::DistanceSquared(sphere.centre, p);
}

bool PointWithinRadius(const Vector3& p, float r)
{
    return r * r >= p.LengthSquared();
}

bool PointInSphereSq(const Vector3& p, const Vector4& record)
{
    return record.w >= Vector3::DistanceSquared(record.XYZ(), p);
}

bool RaySphere(const Vector3& origin, const Vector3& direction, float maxLength, const Vector3& centre, float r,
               float& t, Vector3& point)
{
    const Vector3 m = centre - origin;
    const float f = Vector3::Dot(m, direction);
    if (f <= 0.0f || r < f - maxLength)
        return false;
    const float m2 = m.LengthSquared();
    if (r * r >= m2)
    {
        point = origin;
        t = 0.0f;
        return true;
    }
    const float x = r * r - (m2 - f * f);
    if (x < 0.0f)
        return false;
    const float dist = f - FastSqrt(x);
    if (dist > maxLength)
        return false;
    point = origin + direction * dist;
    t = maxLength > 0.0f ? dist / maxLength : 0.0f;
    return true;
}

bool SegmentSphere(const Vector3& start, const Vector3& end, const Vector3& centre, float r, float& t, Vector3& point)
{
    const Vector3 delta = end - start;
    const float length = delta.Length();
    if (length == 0.0f)
        return false;
    return RaySphere(start, delta * (1.0f / length), length, centre, r, t, point);
}

bool SweptSphereEdge(const Vector3& base, const Vector3& velocity, float r, const Vector3& edgeA, const Vector3& edgeB,
                     float& t, Vector3& point)
{
    const Vector3 e = edgeB - edgeA;
    const Vector3 b = base - edgeA;
    const float ee = e.LengthSquared();
    const float ev = Vector3::Dot(e, velocity);
    const float eb = Vector3::Dot(e, b);
    const float a = ee * -velocity.LengthSquared() + ev * ev;
    if (std::fabs(a) >= 1e-4f)
    {
        const float bq = ee * (-2.0f * Vector3::Dot(velocity, b)) + 2.0f * ev * eb;
        const float c = ee * (r * r - b.LengthSquared()) + eb * eb;
        const float disc = bq * bq - 4.0f * a * c;
        if (!(disc > 0.0f))
            return false;
        const float root = std::sqrt(disc);
        const float ra = (-bq - root) / (2.0f * a), rb = (-bq + root) / (2.0f * a);
        const float t0 = ra < rb ? ra : rb;
        if (t0 < 0.0f || t0 >= t)
            return false;
        const Vector3 q = base + velocity * t0;
        const float f = Vector3::Dot(e, q - edgeA) / ee;
        if (f >= 0.0f && f <= 1.0f)
        {
            t = t0;
            point = edgeA + e * f;
            return true;
        }
    }
    // The sphere passes the edge's line outside the edge (or along it): try vertex A alone.
    const float a2 = velocity.LengthSquared();
    const float b2 = 2.0f * Vector3::Dot(velocity, b);
    const float c2 = b.LengthSquared() - r * r;
    const float disc2 = b2 * b2 - 4.0f * a2 * c2;
    if (!(disc2 > 0.0f) || a2 == 0.0f)
        return false;
    const float root2 = std::sqrt(disc2);
    const float t1 = (-b2 - root2) / (2.0f * a2);
    if (t1 >= 0.0f && t1 < t)
    {
        t = t1;
        point = edgeA;
        return true;
    }
    return false;
}

// ---- Planes ----

float PlaneDistance(const Vector4& plane, const Vector3& p)
{
    return plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w;
}

float PlanePointSide(const Vector3& q, const Vector3& n, const Vector3& p)
{
    return Vector3::Dot(n, p) - Vector3::Dot(n, q);
}

float PlaneSign(const Vector3& n, const Vector3& p, float d)
{
    return std::signbit(Vector3::Dot(n, p) - d) ? -1.0f : 1.0f;
}

float PlaneProjectionFactor(const Vector3& n, const Vector3& p, float d)
{
    const float nn = Vector3::Dot(n, n);
    if (nn == 0.0f)
        return 0.0f;
    return (Vector3::Dot(n, p) - d) / nn;
}

bool RayPlane(const Vector3& origin, const Vector3& direction, const Vector4& plane, Vector3& out)
{
    const Vector3 n = plane.XYZ();
    const float s = Vector3::Dot(n, origin) + plane.w;
    if (s < 0.0f)
        return false;
    const float nd = Vector3::Dot(n, direction);
    if (nd == 0.0f)
        return false;
    out = origin + direction * (s / -nd);
    return true;
}

bool SweptSpherePlane(const Vector3& centre, const Vector3& velocity, float r, const Vector4& plane, Vector3& out)
{
    // The sphere first touches the plane where its nearest point, one radius against the normal, crosses it.
    return RayPlane(centre - plane.XYZ() * r, velocity, plane, out);
}

bool RayPlaneAtPoint(const Ray& ray, Vector3& point, float nx, float ny, float nz)
{
    const Vector3 n(nx, ny, nz);
    const float s = Vector3::Dot(n, ray.origin) - Vector3::Dot(n, point);
    if (s < 0.0f)
        return false;
    const float nd = Vector3::Dot(n, ray.direction);
    if (nd == 0.0f)
        return false;
    point = ray.origin + ray.direction * (s / -nd);
    return true;
}

bool SegmentPlane(const Vector3& n, const Vector3& a, float d, const Vector3& b, float* t, Vector3* point)
{
    const float denom = Vector3::Dot(n, b - a);
    if (denom == 0.0f)
        return false; // parallel: in the plane (0 / 0) or never reaching it
    const float s = (d - Vector3::Dot(n, a)) / denom;
    if (!(s >= 0.0f && s <= 1.0f))
        return false;
    if (t)
        *t = s;
    if (point)
        *point = a + (b - a) * s;
    return true;
}

bool PointInsidePlanes(const Vector3& p, int count, const Vector3* points, const Vector3* normals)
{
    for (int i = 0; i < count; ++i)
        if (Vector3::Dot(normals[i], p - points[i]) < 0.0f)
            return false;
    return true;
}

// ---- Triangles ----

bool PointInTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& normal, const Vector3& p)
{
    const float ax = std::fabs(normal.x), ay = std::fabs(normal.y), az = std::fabs(normal.z);
    int k;
    if (ax > ay)
        k = ax > az ? 0 : 2;
    else
        k = ay > az ? 1 : 2;
    static const int kProjection[3][2] = {{2, 1}, {0, 2}, {1, 0}};
    int i = kProjection[k][0], j = kProjection[k][1];
    if (!(IsectAxis(normal, k) > 0.0f))
    {
        const int tmp = i;
        i = j;
        j = tmp;
    }
    const Vector3 e1 = b - a, e2 = c - a, q = p - a;
    const float e1i = IsectAxis(e1, i), e1j = IsectAxis(e1, j);
    const float e2i = IsectAxis(e2, i), e2j = IsectAxis(e2, j);
    const float qi = IsectAxis(q, i), qj = IsectAxis(q, j);
    float u, v;
    if (std::fabs(e1i) < 1e-4f)
    {
        u = qi / e2i;
        if (!(u >= 0.0f && u <= 1.0f))
            return false;
        v = (qj - u * e2j) / e1j;
    }
    else
    {
        u = (e1i * qj - e1j * qi) / (e1i * e2j - e2i * e1j);
        if (!(u >= 0.0f && u <= 1.0f))
            return false;
        v = (qi - u * e2i) / e1i;
    }
    return v >= 0.0f && u + v <= 1.0f;
}

bool RayTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& origin, const Vector3& direction,
                 Vector3& out)
{
    const Vector3 n = Vector3::Cross(c - a, b - a).Normalized();
    const float s = Vector3::Dot(n, origin) - Vector3::Dot(n, a);
    if (s < 0.0f)
        return false;
    const float nd = Vector3::Dot(n, direction);
    if (!(nd < 0.0f))
        return false; // parallel, or heading away: the plane lies behind the origin
    const Vector3 p = origin + direction * (s / -nd);
    if (!PointInTriangle(a, b, c, n, p))
        return false;
    out = p;
    return true;
}

namespace
{
// Projected coordinates of triangle-triangle tests.
struct TriTri2D
{
    float x, y;
};

inline float TriTriOrient(const TriTri2D& a, const TriTri2D& b, const TriTri2D& c)
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

inline bool TriTriOnSegment(const TriTri2D& a, const TriTri2D& b, const TriTri2D& p)
{
    return std::fmin(a.x, b.x) <= p.x && p.x <= std::fmax(a.x, b.x) && std::fmin(a.y, b.y) <= p.y &&
           p.y <= std::fmax(a.y, b.y);
}

// Closed segments p1-p2 and q1-q2 share a point.
bool TriTriSegmentsMeet(const TriTri2D& p1, const TriTri2D& p2, const TriTri2D& q1, const TriTri2D& q2)
{
    const float d1 = TriTriOrient(q1, q2, p1), d2 = TriTriOrient(q1, q2, p2);
    const float d3 = TriTriOrient(p1, p2, q1), d4 = TriTriOrient(p1, p2, q2);
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
        return true;
    if (d1 == 0 && TriTriOnSegment(q1, q2, p1))
        return true;
    if (d2 == 0 && TriTriOnSegment(q1, q2, p2))
        return true;
    if (d3 == 0 && TriTriOnSegment(p1, p2, q1))
        return true;
    if (d4 == 0 && TriTriOnSegment(p1, p2, q2))
        return true;
    return false;
}

// p inside (or on the edge of) the triangle a, b, c, whatever its winding.
bool TriTriPointInside(const TriTri2D& p, const TriTri2D& a, const TriTri2D& b, const TriTri2D& c)
{
    const float d1 = TriTriOrient(a, b, p), d2 = TriTriOrient(b, c, p), d3 = TriTriOrient(c, a, p);
    const bool hasNeg = d1 < 0 || d2 < 0 || d3 < 0;
    const bool hasPos = d1 > 0 || d2 > 0 || d3 > 0;
    return !(hasNeg && hasPos);
}

bool TriTriCoplanar(const Vector3& n, const Vector3 u[3], const Vector3 v[3])
{
    // Project onto the plane of the normal's dominant axis.
    const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    int i0, i1;
    if (ax > ay)
    {
        if (ax > az)
            i0 = 1, i1 = 2;
        else
            i0 = 0, i1 = 1;
    }
    else
    {
        if (az > ay)
            i0 = 0, i1 = 1;
        else
            i0 = 0, i1 = 2;
    }
    TriTri2D pu[3], pv[3];
    for (int k = 0; k < 3; ++k)
    {
        pu[k] = {IsectAxis(u[k], i0), IsectAxis(u[k], i1)};
        pv[k] = {IsectAxis(v[k], i0), IsectAxis(v[k], i1)};
    }
    for (int e = 0; e < 3; ++e)
        for (int f = 0; f < 3; ++f)
            if (TriTriSegmentsMeet(pu[e], pu[(e + 1) % 3], pv[f], pv[(f + 1) % 3]))
                return true;
    return TriTriPointInside(pu[0], pv[0], pv[1], pv[2]) || TriTriPointInside(pv[0], pu[0], pu[1], pu[2]);
}

// The interval of a triangle on the line where the two planes meet: projections p, signed distances d of the
// three vertices. False when all three distances are 0 (coplanar).
bool TriTriInterval(const float p[3], const float d[3], float& lo, float& hi)
{
    int alone;
    if (d[0] * d[1] > 0.0f)
        alone = 2;
    else if (d[0] * d[2] > 0.0f)
        alone = 1;
    else if (d[1] * d[2] > 0.0f || d[0] != 0.0f)
        alone = 0;
    else if (d[1] != 0.0f)
        alone = 1;
    else if (d[2] != 0.0f)
        alone = 2;
    else
        return false;
    const int o1 = (alone + 1) % 3, o2 = (alone + 2) % 3;
    const float a = p[alone] + (p[o1] - p[alone]) * d[alone] / (d[alone] - d[o1]);
    const float b = p[alone] + (p[o2] - p[alone]) * d[alone] / (d[alone] - d[o2]);
    lo = a < b ? a : b;
    hi = a < b ? b : a;
    return true;
}

// Signed distances of three points to a plane, snapped to 0 when tiny.
void TriTriDistances(const Vector3& n, float d, const Vector3 pts[3], float out[3])
{
    for (int k = 0; k < 3; ++k)
    {
        const float s = Vector3::Dot(n, pts[k]) + d;
        out[k] = std::fabs(static_cast<double>(s)) < 1e-6 ? 0.0f : s;
    }
}
} // namespace

bool TriTriOverlap(const Vector3& u0, const Vector3& u1, const Vector3& u2, const Vector3& v0, const Vector3& v1,
                   const Vector3& v2)
{
    const Vector3 u[3] = {u0, u1, u2};
    const Vector3 v[3] = {v0, v1, v2};

    const Vector3 n2 = Vector3::Cross(v1 - v0, v2 - v0);
    const float d2 = -Vector3::Dot(n2, v0);
    float du[3];
    TriTriDistances(n2, d2, u, du);
    if ((du[0] > 0 && du[1] > 0 && du[2] > 0) || (du[0] < 0 && du[1] < 0 && du[2] < 0))
        return false;

    const Vector3 n1 = Vector3::Cross(u1 - u0, u2 - u0);
    const float d1 = -Vector3::Dot(n1, u0);
    float dv[3];
    TriTriDistances(n1, d1, v, dv);
    if ((dv[0] > 0 && dv[1] > 0 && dv[2] > 0) || (dv[0] < 0 && dv[1] < 0 && dv[2] < 0))
        return false;

    const Vector3 dir = Vector3::Cross(n1, n2);
    const Vector3 ad = Vector3::Abs(dir);
    const int axis = (ad.x >= ad.y && ad.x >= ad.z) ? 0 : (ad.y >= ad.z ? 1 : 2);
    const float pu[3] = {IsectAxis(u0, axis), IsectAxis(u1, axis), IsectAxis(u2, axis)};
    const float pv[3] = {IsectAxis(v0, axis), IsectAxis(v1, axis), IsectAxis(v2, axis)};

    float lo1, hi1, lo2, hi2;
    if (!TriTriInterval(pu, du, lo1, hi1) || !TriTriInterval(pv, dv, lo2, hi2))
        return TriTriCoplanar(n1, u, v);
    return !(hi1 < lo2 || hi2 < lo1);
}

bool TrianglesIntersect(const float t1[9], const float t2[9])
{
    return TriTriOverlap(Vector3(t1[0], t1[1], t1[2]), Vector3(t1[3], t1[4], t1[5]), Vector3(t1[6], t1[7], t1[8]),
                         Vector3(t2[0], t2[1], t2[2]), Vector3(t2[3], t2[4], t2[5]), Vector3(t2[6], t2[7], t2[8]));
}

bool SphereTriangle(const Vector3& pa, const Vector3& pb, const Vector3& pc, const Vector3& centre, float r)
{
    const Vector3 A = pa - centre, B = pb - centre, C = pc - centre;
    const float rr = r * r;
    const Vector3 N = Vector3::Cross(B - A, C - A);
    const float d = Vector3::Dot(A, N);
    if (d * d > rr * Vector3::Dot(N, N))
        return false;
    const float aa = Vector3::Dot(A, A), ab = Vector3::Dot(A, B), ac = Vector3::Dot(A, C);
    const float bb = Vector3::Dot(B, B), bc = Vector3::Dot(B, C), cc = Vector3::Dot(C, C);
    if (aa > rr && ab > aa && ac > aa)
        return false;
    if (bb > rr && ab > bb && bc > bb)
        return false;
    if (cc > rr && ac > cc && bc > cc)
        return false;
    const Vector3 AB = B - A, BC = C - B, CA = A - C;
    const float d1 = ab - aa, d2 = bc - bb, d3 = ac - cc;
    const float e1 = Vector3::Dot(AB, AB), e2 = Vector3::Dot(BC, BC), e3 = Vector3::Dot(CA, CA);
    const Vector3 Q1 = A * e1 - AB * d1;
    const Vector3 Q2 = B * e2 - BC * d2;
    const Vector3 Q3 = C * e3 - CA * d3;
    const Vector3 QC = C * e1 - Q1;
    const Vector3 QA = A * e2 - Q2;
    const Vector3 QB = B * e3 - Q3;
    if (Vector3::Dot(Q1, Q1) > rr * e1 * e1 && Vector3::Dot(Q1, QC) > 0.0f)
        return false;
    if (Vector3::Dot(Q2, Q2) > rr * e2 * e2 && Vector3::Dot(Q2, QA) > 0.0f)
        return false;
    if (Vector3::Dot(Q3, Q3) > rr * e3 * e3 && Vector3::Dot(Q3, QB) > 0.0f)
        return false;
    return true;
}

// ---- Segments and lines ----

void PointSegmentDistanceSq(const Vector3& a, const Vector3& b, const Vector3& p, float& distSq, float& t)
{
    const float L = Vector3::DistanceSquared(a, b);
    if (L < 1e-5f)
    {
        distSq = Vector3::DistanceSquared(p, a);
        t = 0.0f;
        return;
    }
    t = Vector3::Dot(p - a, b - a) / L;
    if (t < 0.0f)
        distSq = Vector3::DistanceSquared(p, a);
    else if (t > 1.0f)
        distSq = Vector3::DistanceSquared(p, b);
    else
        distSq = (a + (b - a) * t - p).LengthSquared();
}

float PointSegmentDistanceSqOnly(const Vector3& a, const Vector3& b, const Vector3& p)
{
    float d, t;
    PointSegmentDistanceSq(a, b, p, d, t);
    return d;
}

float PointSegmentDistanceSqInside(const Vector3& a, const Vector3& b, const Vector3& p)
{
    float d, t;
    PointSegmentDistanceSq(a, b, p, d, t);
    return (t >= 0.0f && t <= 1.0f) ? d : 1e30f;
}

void ClosestPointOnLine(Vector3& out, const Vector3& a, const Vector3& b, const Vector3& p)
{
    const Vector3 ab = b - a;
    const float L = ab.LengthSquared();
    if (L < 0.5f)
    {
        out = p;
        return;
    }
    out = a + ab * (Vector3::Dot(p - a, ab) / L);
}

// ---- Ellipsoids ----

void RaySphereAtOrigin(const Vector3& origin, const Vector3& direction, float r, bool& hit, Vector3& point)
{
    hit = false;
    const float a = direction.LengthSquared();
    if (a == 0.0f)
        return;
    int count = 0;
    float r1 = 0.0f, r2 = 0.0f;
    SolveQuadratic(a, 2.0f * Vector3::Dot(origin, direction), origin.LengthSquared() - r * r, count, r1, r2);
    float t;
    if (count == 1)
    {
        if (!(r1 >= 0.0f))
            return;
        t = r1;
    }
    else if (count == 2)
    {
        SortPair(r1, r2);
        if (r1 >= 0.0f)
            t = r1;
        else if (r2 >= 0.0f)
            t = r2;
        else
            return;
    }
    else
    {
        return;
    }
    hit = true;
    point = origin + direction * t;
}

void RayEllipsoid(const Vector3& origin, const Vector3& direction, const Vector3& radii, bool& hit, Vector3& point)
{
    Vector3 local;
    RaySphereAtOrigin(origin / radii, direction / radii, 1.0f, hit, local);
    if (hit)
        point = local * radii;
}

void RayEllipsoidTransformed(const Vector3& origin, const Vector3& direction, const Vector3& radii, const Matrix& m,
                             bool& hit, Vector3& point)
{
    hit = false;
    Matrix inv;
    if (!Matrix::GetInverse(m, inv))
        return;
    Vector3 local;
    RayEllipsoid(inv.TransformPoint(origin), inv.TransformDirection(direction), radii, hit, local);
    if (hit)
        point = m.TransformPoint(local);
}

void EllipsoidNormal(const Vector3& p, const Vector3& radii, Vector3& out)
{
    out = ((p * 2.0f) / (radii * radii)).Normalized();
}

void EllipsoidNormalTransformed(const Vector3& p, const Vector3& radii, const Matrix& m, Vector3& out)
{
    Matrix inv;
    if (!Matrix::GetInverse(m, inv))
    {
        out = Vector3::Zero;
        return;
    }
    Vector3 local;
    EllipsoidNormal(inv.TransformPoint(p), radii, local);
    out = m.TransformDirection(local);
}

bool PointInEllipsoid(const Vector3& p, const Vector3& radii)
{
    return (p / radii).LengthSquared() <= 1.0f;
}

bool PointInEllipsoidTransformed(const Vector3& p, const Vector3& radii, const Matrix& m)
{
    Matrix inv;
    if (!Matrix::GetInverse(m, inv))
        return false;
    return PointInEllipsoid(inv.TransformPoint(p), radii);
}

// ---- 2D helpers ----

void ClipLineIntersect2D(Vector2& out, const Vector2& a, const Vector2& b, float coefX, float coefY, float c)
{
    if (coefX == 0.0f && coefY != 0.0f)
    {
        const float y = -c / coefY;
        const float dy = b.y - a.y;
        const float x = dy != 0.0f ? a.x + (b.x - a.x) * (y - a.y) / dy : a.x;
        out = Vector2(x, y);
    }
    else if (coefY == 0.0f && coefX != 0.0f)
    {
        const float x = -c / coefX;
        const float dx = b.x - a.x;
        const float y = dx != 0.0f ? a.y + (b.y - a.y) * (x - a.x) / dx : a.y;
        out = Vector2(x, y);
    }
    else
    {
        out = Vector2(0.0f, 0.0f);
    }
}

int ClipPolygonHalfPlane2D(const Vector2* in, Vector2* out, int count, float coefX, float coefY, float c,
                           int outCapacity)
{
    if (!in || !out || count <= 0)
        return 0;
    int written = 0;
    auto emit = [&](const Vector2& p)
    {
        if (written < outCapacity)
            out[written++] = p;
    };
    auto inside = [&](const Vector2& p) { return coefX * p.x + coefY * p.y + c >= 0.0f; };
    Vector2 prev = in[count - 1];
    bool prevInside = inside(prev);
    for (int i = 0; i < count; ++i)
    {
        const Vector2 cur = in[i];
        const bool curInside = inside(cur);
        if (curInside != prevInside)
        {
            Vector2 x;
            ClipLineIntersect2D(x, prev, cur, coefX, coefY, c);
            emit(x);
        }
        if (curInside)
            emit(cur);
        prev = cur;
        prevInside = curInside;
    }
    return written;
}

bool PointInQuad2D(const float quad[8], float x, float y)
{
    bool inside = false;
    for (int i = 0, j = 3; i < 4; j = i++)
    {
        const float xi = quad[2 * i], yi = quad[2 * i + 1];
        const float xj = quad[2 * j], yj = quad[2 * j + 1];
        if ((yi < y) != (yj < y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
            inside = !inside;
    }
    return inside;
}

// ---- Cones ----

bool PointInCone(const Vector3& point, const Vector3& apex, float margin, const Vector3& axis, float angle)
{
    const Vector3 d = point - apex;
    const float e = Vector3::Dot(axis, d);
    float m = d.LengthSquared() - e * e;
    if (m < 0.0f)
        m = 0.0f;
    return (FastSqrt(m) - std::tan(angle) * e) * std::cos(angle) < margin;
}

// ---- Small helpers ----

void SortPair(float& a, float& b)
{
    if (a > b)
    {
        const float t = a;
        a = b;
        b = t;
    }
}

float Max4(float a, float b, float c, float d)
{
    const float ab = a > b ? a : b, cd = c > d ? c : d;
    return ab > cd ? ab : cd;
}

float Min4(float a, float b, float c, float d)
{
    const float ab = a < b ? a : b, cd = c < d ? c : d;
    return ab < cd ? ab : cd;
}

float Min3(float a, float b, float c)
{
    const float ab = a < b ? a : b;
    return ab < c ? ab : c;
}
