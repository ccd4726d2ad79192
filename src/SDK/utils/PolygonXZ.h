#pragma once
// Small routines on polygons in the horizontal XZ plane (y is carried along and ignored), and a 2D group on
// Vector2 points. A polygon is a point array with a count; edge i runs from point i to point (i + 1) % count.
// cross(u, v) = u.x * v.z - u.z * v.x in XZ (u.x * v.y - u.y * v.x for Vector2).
//
// Hulls run from their lowest-z vertex (the earliest in the input among equals) with every consecutive
// triple A, B, C turning so that cross(B - A, C - A) < 0; collinear and repeated points are left out.
// No routine keeps state between calls.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Vector2.h"
#include "SDK/math/Vector3.h"

// The hull as a new[] array the caller delete[]s; *outCount receives its size. One point gives itself,
// points all on one line give the two ends, no point gives null and 0.
Vector3* ConvexHullXZ(const Vector3* points, int count, int* outCount);
void ConvexHullXZToArray(const Vector3* points, int count, Array<Vector3>& out);

// Inside unless the point lies strictly outside some edge and not outside another; an empty polygon holds
// every point. Works for either winding.
bool IsInsideConvexXZ(const Vector3* polygon, int count, const Vector3& p);

// Where segment A->B crosses the polygon's edges: parameters along A->B (-1 when none) and edge indices,
// the first crossing the nearer to A. For a convex polygon these are the entry and the exit.
void FindEdgeCrossingsXZ(const Vector3& a, const Vector3& b, const Vector3* polygon, int count, float* firstT,
                         float* secondT, int* firstEdge, int* secondEdge);

// The edge nearest to p among those whose closest point falls within the edge, or -1.
int FindNearestEdge(const Vector3& p, const Vector3* polygon, int count);

// Solves A + s * d1 = B + u * d2 in XZ. Collinear lines give s = u = 0 and true; parallel lines give false.
bool LineIntersectXZ(const Vector3& a, const Vector3& d1, const Vector3& b, const Vector3& d2, float* s, float* u);

// The crossing of the lines P1->P2 and Q1->Q2; false (out untouched) for parallel lines.
bool IntersectLines2D(const Vector2& p1, const Vector2& p2, const Vector2& q1, const Vector2& q2, Vector2& out);

// Sutherland-Hodgman: clips the subject in place against each edge of the convex clip polygon; a point P is
// inside an edge C->D when cross(D - C, P - C) >= 0.
void ClipPolygonConvex2D(Array<Vector2>& subject, const Vector2* clip, int clipCount);

// Heron's formula on the side lengths.
float TriangleArea2D(const Vector2& a, const Vector2& b, const Vector2& c);

// Sets p.y from the triangle's corners by p's barycentric weights in XZ; below minArea the largest corner y.
void HeightOnTriangle(const Vector3& a, const Vector3& b, const Vector3& c, Vector3& p, float minArea);

// Index of the point nearest to p (3D), or -1 for an empty set.
int FindNearestPoint(const Vector3& p, const Vector3* points, int count);

// Per-axis bounds as centre and half extents; zero for an empty set.
void ComputeBoundsCentreExtents(const Vector3* points, int count, Vector3& centre, Vector3& extents);
