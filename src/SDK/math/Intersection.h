#pragma once
// The engine's geometric queries: points, rays, segments, spheres, boxes, planes, triangles, ellipsoids and
// meshes tested against each other, point-to-segment distances and two 2D clipping helpers.
// Planes are Vector4 (n, w) with n.p + w = 0 on the plane, unless a function takes (n, d) with n.p = d.
// Every function returns its answer and writes its outputs only on success unless its comment says otherwise.
// None keeps state; all are reentrant. Degenerate input (parallel rays, zero-length segments, empty
// viewports) gives a miss, never an infinite or NaN output.
#include <cstdint>

#include "SDK/math/BoundingSphere.h"
#include "SDK/math/CenteredBox.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Ray.h"
#include "SDK/math/Vector2.h"
#include "SDK/math/Vector3.h"
#include "SDK/math/Vector4.h"

struct Mesh;

// ---- Boxes ----
// Outcode bits: 1 p.x > max.x, else 2 p.x < min.x; 4 p.y > max.y, else 8 p.y < min.y;
// 0x20 p.z > max.z, else 0x10 p.z < min.z.
int PointOutcode(const Vector3& max, const Vector3& min, const Vector3& p);
// Touching boxes overlap.
bool BoxesOverlapMinMax(const Vector3& minA, const Vector3& maxA, const Vector3& minB, const Vector3& maxB);
// Where the line origin + s * delta enters the box through a face the origin lies outside of (tried in the
// order x, y, z); an origin inside (faces included) is its own answer. s is not limited to [0, 1].
bool SegmentBoxIntersection(const Vector3& min, const Vector3& max, const Vector3& origin, const Vector3& delta,
                            Vector3& out);
// Slab test of the ray against the box with corners a and b: hit = entry point (the origin when inside).
// Always writes hit.
void RayBoxSlab(const Vector3& cornerA, const Vector3& cornerB, const Vector3& origin, const Vector3& direction,
                bool& hit, Vector3& point);
// p inside box moved by offset, faces included; the margin form grows the box by m on every side.
bool PointInCenteredBoxAt(const Vector3& p, const Vector3& offset, const CenteredBox& box);
bool PointInCenteredBoxAt(const Vector3& p, const Vector3& offset, const CenteredBox& box, float m);
// p in the box placed at origin with the axes of `axes` (the box's z runs along the matrix's -column 2).
bool PointInOrientedBox(const Vector3& p, const Vector3& origin, const CenteredBox& box, const Matrix& axes);
bool PointInOrientedBoxScaled(const Vector3& p, const Vector3& origin, const Matrix& axes, const CenteredBox& box,
                              float scale, float margin);
bool SphereInOrientedBoxScaled(const BoundingSphere& sphere, const Vector3& origin, const CenteredBox& box,
                               const Matrix& axes, float scale);
// Sphere against the box whose centre is m's translation and whose half axes are m's columns 0..2.
bool SphereIntersectsMatrixBox(const Vector3& centre, const Matrix& m, float r);
// Sphere against the cylinder along m's column 2 (both ways from the translation), radius |column 0|.
bool SphereIntersectsMatrixCylinder(const Vector3& centre, const Matrix& m, float r);

// ---- Spheres (inclusive) ----
bool SpheresOverlap(const Vector3& c1, float r1, const Vector3& c2, float r2);
bool BoundingSpheresOverlap(const BoundingSphere& s1, const BoundingSphere& s2);
bool PointInSphere(const Vector3& p, const BoundingSphere& sphere);
bool PointInSphereWithMargin(const Vector3& p, const BoundingSphere& sphere, float m);
// |p| <= r.
bool PointWithinRadius(const Vector3& p, float r);
// record = (centre, squared radius).
bool PointInSphereSq(const Vector3& p, const Vector4& record);
// Ray (unit direction, length maxLength) against a sphere ahead of the origin. On a hit t is the fraction of
// maxLength and point the entry (the origin itself, t = 0, when it starts inside).
bool RaySphere(const Vector3& origin, const Vector3& direction, float maxLength, const Vector3& centre, float r,
               float& t, Vector3& point);
// The segment start..end against a sphere; t is a fraction of the segment. A zero-length segment misses.
bool SegmentSphere(const Vector3& start, const Vector3& end, const Vector3& centre, float r, float& t, Vector3& point);
// A sphere of radius r moving from base along velocity (time 0..1) against the edge A-B; t holds the earliest
// time so far and is lowered on a hit, point is the contact on the edge. Vertex B is not tested.
bool SweptSphereEdge(const Vector3& base, const Vector3& velocity, float r, const Vector3& edgeA, const Vector3& edgeB,
                     float& t, Vector3& point);

// ---- Planes ----
float PlaneDistance(const Vector4& plane, const Vector3& p);
// n.p - n.q
float PlanePointSide(const Vector3& q, const Vector3& n, const Vector3& p);
// -1 when n.p - d is negative (including -0), else +1.
float PlaneSign(const Vector3& n, const Vector3& p, float d);
// (n.p - d) / (n.n); 0 for a zero normal.
float PlaneProjectionFactor(const Vector3& n, const Vector3& p, float d);
// Where the line through origin along direction meets the plane, for origins on the plane's positive side.
// A direction pointing away gives the point behind the origin (a line test); a parallel one misses.
bool RayPlane(const Vector3& origin, const Vector3& direction, const Vector4& plane, Vector3& out);
// Where a sphere moving along velocity first touches the plane (from the positive side).
bool SweptSpherePlane(const Vector3& centre, const Vector3& velocity, float r, const Vector4& plane, Vector3& out);
// The ray against the plane through `point` with normal n; point is overwritten with the hit.
bool RayPlaneAtPoint(const Ray& ray, Vector3& point, float nx, float ny, float nz);
// The segment a..b against the plane n.x = d: t in [0, 1] and the point go to whichever outputs are not
// null. A segment parallel to the plane (lying in it or not) misses.
bool SegmentPlane(const Vector3& n, const Vector3& a, float d, const Vector3& b, float* t, Vector3* point);
// True unless normal_i . (p - point_i) < 0 for some i (normals point inward).
bool PointInsidePlanes(const Vector3& p, int count, const Vector3* points, const Vector3* normals);

// ---- Triangles ----
// p (on the triangle's plane) inside triangle A, B, C with the given normal; edges inside.
bool PointInTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& normal, const Vector3& p);
// Hit of the ray with the triangle, seen from the side (C - A) x (B - A) points to; hits behind the origin
// and rays parallel to the triangle miss.
bool RayTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& origin, const Vector3& direction,
                 Vector3& out);
// Two triangles, nine floats each, overlap (touching counts).
bool TrianglesIntersect(const float t1[9], const float t2[9]);
bool TriTriOverlap(const Vector3& u0, const Vector3& u1, const Vector3& u2, const Vector3& v0, const Vector3& v1,
                   const Vector3& v2);
// Separating-axis test of the sphere against triangle A, B, C.
bool SphereTriangle(const Vector3& a, const Vector3& b, const Vector3& c, const Vector3& centre, float r);

// ---- Segments and lines ----
// Squared distance from p to the segment a..b and the unclamped parameter t of the nearest line point.
// Segments shorter than about 0.00316 count as their start point (t = 0).
void PointSegmentDistanceSq(const Vector3& a, const Vector3& b, const Vector3& p, float& distSq, float& t);
float PointSegmentDistanceSqOnly(const Vector3& a, const Vector3& b, const Vector3& p);
// 1e30 unless the nearest line point lies on the segment.
float PointSegmentDistanceSqInside(const Vector3& a, const Vector3& b, const Vector3& p);
// The nearest point on the unbounded line a-b; p itself for lines shorter than about 0.707.
void ClosestPointOnLine(Vector3& out, const Vector3& a, const Vector3& b, const Vector3& p);

// ---- Ellipsoids and spheres at the origin ----
// hit is always written (cleared first); point only on a hit.
void RaySphereAtOrigin(const Vector3& origin, const Vector3& direction, float r, bool& hit, Vector3& point);
void RayEllipsoid(const Vector3& origin, const Vector3& direction, const Vector3& radii, bool& hit, Vector3& point);
// The ellipsoid placed by m. A singular m misses.
void RayEllipsoidTransformed(const Vector3& origin, const Vector3& direction, const Vector3& radii, const Matrix& m,
                             bool& hit, Vector3& point);
void EllipsoidNormal(const Vector3& p, const Vector3& radii, Vector3& out);
// Rotated back by m, not renormalised.
void EllipsoidNormalTransformed(const Vector3& p, const Vector3& radii, const Matrix& m, Vector3& out);
bool PointInEllipsoid(const Vector3& p, const Vector3& radii);
bool PointInEllipsoidTransformed(const Vector3& p, const Vector3& radii, const Matrix& m);

// ---- Meshes (16-bit indexed triangle lists) ----
// Nearest hit of the ray with the mesh's triangles (local space), each triangle scaled about its centroid by
// scale. Meshes of other kinds, with unknown vertex layouts or without geometry, miss; triangles with
// indices beyond the vertex count are skipped.
bool RayMesh(const Vector3& origin, const Vector3& direction, const Mesh& mesh, Vector3& out, bool doubleSided,
             float scale);
// The ray taken into the mesh's space by the inverse of m; the hit stays in mesh space.
bool RayMeshTransformed(const Vector3& origin, const Vector3& direction, const Mesh& mesh, const Matrix& m,
                        Vector3& out, bool doubleSided);

// ---- 2D helpers ----
// Intersection of a..b with the axis-aligned line coefX x + coefY y + c = 0; (0, 0) for other lines.
void ClipLineIntersect2D(Vector2& out, const Vector2& a, const Vector2& b, float coefX, float coefY, float c);
// One Sutherland-Hodgman pass keeping coefX x + coefY y + c >= 0. Writes at most outCapacity points and
// returns how many it wrote; 2 * count is always enough.
int ClipPolygonHalfPlane2D(const Vector2* in, Vector2* out, int count, float coefX, float coefY, float c,
                           int outCapacity);
// Even-odd crossing test of (x, y) against the quad q0..q3 (eight floats).
bool PointInQuad2D(const float quad[8], float x, float y);

// ---- Cones ----
// True when the point lies within margin of the cone (apex, unit axis, half angle in radians): the distance
// from the cone's surface, (sqrt(m) - tan(angle) e) cos(angle), is below margin.
bool PointInCone(const Vector3& point, const Vector3& apex, float margin, const Vector3& axis, float angle);

// ---- Small helpers ----
void SortPair(float& a, float& b);
float Max4(float a, float b, float c, float d);
float Min4(float a, float b, float c, float d);
float Min3(float a, float b, float c);
