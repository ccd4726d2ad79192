/*
 * Checks a path that runs a Catmull-Rom curve through its points, measures and evenly resamples
 * it, and draws it as coloured line vertices. Curve positions are compared with the free segment
 * function, and the empty and one-point paths are covered as well. Drawing goes through a static
 * function pointer shared by all paths, so the test installs a recorder that writes to globals,
 * and removes it at the end.
 */
#include "SDK/math/CatmullRomPath.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
int g_catmullDraws = 0;
int g_catmullMode = -1;
int g_catmullCount = -1;
const VertexPosColor* g_catmullVertices = nullptr;

// A plain function pointer carries no state, hence the globals. The checks on the matrix run
// inside Draw and count against the test that called it; both entries are those of an identity
// matrix.
void RecordCatmullDraw(int mode, const VertexPosColor* vertices, const uint16_t*, int count, const Matrix& world)
{
    ++g_catmullDraws;
    g_catmullMode = mode;
    g_catmullCount = count;
    g_catmullVertices = vertices;
    EXPECT_EQ(world.m[0], 1.0f);
    EXPECT_EQ(world.m[12], 0.0f);
}

void ExpectNearCatmull(const Vector3& a, const Vector3& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
}

TEST(CatmullRomPath, PointsAlongTheCurve)
{
    CatmullRomPath path;
    const Vector3 p[] = {{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 1}, {6, 1, 0}};
    for (const Vector3& q : p)
        path.AddPoint(q);
    Vector3 out;
    path.GetPointAt(0.0f, out);
    EXPECT_EQ(out, p[0]);
    path.GetPointAt(1.0f, out);
    ExpectNearCatmull(out, p[4], 1e-5f);

    // Between points 1 and 2 the curve is the uniform Catmull-Rom segment through 0..3.
    for (float t : {0.0f, 0.25f, 0.5f, 0.8f})
    {
        Vector3 expected;
        CatmullRomPoint(expected, p[0], t, p[1], p[2], p[3]);
        // Five points give the parameter five equal parts, not four: t = 0.5 gives u = 0.3, and
        // 0.3 * 5 = 1.5 is halfway between points 1 and 2.
        path.GetPointAt((1.0f + t) / 5.0f, out);
        ExpectNearCatmull(out, expected, 1e-4f);
    }
    Vector3 start;
    // The outer two points only bend the segment; it starts at the second point and ends at the
    // third.
    CatmullRomPoint(start, p[0], 0.0f, p[1], p[2], p[3]);
    EXPECT_EQ(start, p[1]);
    CatmullRomPoint(start, p[0], 1.0f, p[1], p[2], p[3]);
    ExpectNearCatmull(start, p[2], 1e-6f);

    EXPECT_EQ(path.GetPointClamped(2), p[2]);
    EXPECT_EQ(path.GetPointClamped(99), p[4]);
    path.GetPointAt(-3.0f, out);
    EXPECT_EQ(out, p[0]) << "u is clamped";
}

TEST(CatmullRomPath, OnePointAndNoPoint)
{
    CatmullRomPath empty;
    // A value other than zero shows that an empty path writes the output instead of leaving it
    // alone.
    Vector3 out(9, 9, 9);
    empty.GetPointAt(0.5f, out);
    EXPECT_EQ(out, Vector3::Zero);
    EXPECT_EQ(empty.ComputeLength(), 0.0f);
    empty.Resample(5);
    EXPECT_EQ(empty.GetPointCount(), 0);

    CatmullRomPath single;
    single.AddPoint(Vector3(2, 3, 4));
    for (float u : {0.0f, 0.3f, 1.0f})
    {
        single.GetPointAt(u, out);
        ExpectNearCatmull(out, Vector3(2, 3, 4), 1e-5f);
    }
    EXPECT_NEAR(single.ComputeLength(), 0.0f, 1e-5f);
    single.Resample(4);
    // The count has to be checked first: index 1 would be clamped to the only point, and the next
    // check would pass even without a second one.
    ASSERT_EQ(single.GetPointCount(), 2) << "the first and the last point only";
    EXPECT_EQ(single.GetPointClamped(1), Vector3(2, 3, 4));
}

TEST(CatmullRomPath, ResampleSpacesPointsEvenly)
{
    CatmullRomPath path;
    for (int i = 0; i < 5; ++i)
        path.AddPoint(Vector3(2.5f * i, 0, 0));
    float before = path.ComputeLength();
    // The clamped end makes the curve run a little past the last point and back.
    EXPECT_GT(before, 10.0f);
    // The last part leaves point 4 and returns to it, about 0.19 each way, so the length is near
    // 10.37 rather than 10.
    EXPECT_LT(before, 10.5f);
    path.Resample(10);
    ASSERT_EQ(path.GetPointCount(), 11) << "the start, nine points one spacing apart, the last point";
    EXPECT_EQ(path.GetPointClamped(0), Vector3(0, 0, 0));
    EXPECT_EQ(path.GetPointClamped(10), Vector3(10, 0, 0));
    float spacing = before / 10.0f;
    // The spacing is about 1.037, which puts point 9 near 9.33. The gap from there to the last
    // point is shorter, so the loop stops before it.
    for (int i = 1; i < 10; ++i)
        EXPECT_NEAR(path.GetPointClamped(i).x - path.GetPointClamped(i - 1).x, spacing, 0.02f * spacing) << i;
    EXPECT_EQ(path.GetLength(), path.ComputeLength());
    path.Resample(0); // no spacing: nothing happens
    EXPECT_EQ(path.GetPointCount(), 11);
}

TEST(CatmullRomPath, LineVerticesAndDrawing)
{
    CatmullRomPath path;
    path.AddPoint(Vector3(0, 0, 0));
    path.AddPoint(Vector3(10, 0, 0));
    path.AddPoint(Vector3(10, 0, 10));
    g_catmullDraws = 0;
    CatmullRomPath::SetDrawFunction(&RecordCatmullDraw);
    path.Draw();
    EXPECT_EQ(g_catmullDraws, 0) << "nothing to draw before the vertices are built";

    path.BuildLineVertices(2.0f);
    path.BuildLineVertices(1.5f); // rebuilding replaces (and releases) the first array
    const VertexPosColor* v = path.GetVertices();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v[0].y, 1.5f);
    EXPECT_EQ(v[0].r, 255);
    EXPECT_EQ(v[0].b, 0);
    EXPECT_EQ(v[0].a, 255);
    // Red fades to blue over 150 vertices, each channel cut to a whole number: at 75 both are
    // 127.5 and become 127, at 149 red is 1.7 and blue 253.3.
    EXPECT_EQ(v[75].r, 127);
    EXPECT_EQ(v[75].b, 127);
    EXPECT_EQ(v[149].r, 1);
    EXPECT_EQ(v[149].b, 253);
    for (int i = 0; i < CatmullRomPath::kIndexFillCount; ++i)
        ASSERT_EQ(path.GetIndices()[i], i);

    path.Draw();
    EXPECT_EQ(g_catmullDraws, 1);
    EXPECT_EQ(g_catmullMode, CatmullRomPath::kPrimitiveLines);
    EXPECT_EQ(g_catmullCount, 150);
    // The path hands over its own array, not a copy, so the pointer is good only until the
    // vertices are rebuilt.
    EXPECT_EQ(g_catmullVertices, v);

    // Only the points are copied; the copy has to build its own vertices before it can draw.
    CatmullRomPath copy(path);
    EXPECT_EQ(copy.GetVertices(), nullptr) << "a copy starts without vertices";
    EXPECT_EQ(copy.GetPointCount(), 3);
    // Clearing the shared pointer keeps later tests from calling the recorder, and Draw without a
    // function does nothing even though the vertices exist.
    CatmullRomPath::SetDrawFunction(nullptr);
    path.Draw();
    EXPECT_EQ(g_catmullDraws, 1);
}
