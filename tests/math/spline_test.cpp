/*
 * Checks a spline through control points that is sampled into a polyline with a running distance
 * for each sample. Points are mostly added with the second argument false, which puts off the
 * sampling, and then one Rebuild or SetFlag(true) call makes lengths and samples usable. The tests
 * query by distance, edit the points and search for the nearest point or segment. Expected values
 * come from simple shapes such as lines and circles, or from comparing one query with another.
 * Empty, single-point and zero-length splines are covered as well.
 */
#include "SDK/math/NCSpline3.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>

namespace
{
void ExpectNearVec(const Vector3& a, const Vector3& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The angle uses i / n, so the last point stops one step before the first and no point is doubled.
// SetFlag(true) closes the ring, and callers read the length straight afterwards, so it has to
// build the samples too.
void BuildCircle(NCSpline3& s, int n, float radius)
{
    for (int i = 0; i < n; ++i)
    {
        float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
        s.AddPoint(Vector3(radius * std::cos(a), 0.0f, radius * std::sin(a)), false);
    }
    s.SetFlag(true);
}
}

TEST(NCSpline3, TwoPointsBecomeAStraightThreePointSpline)
{
    NCSpline3 s;
    s.AddPoint(Vector3(0, 0, 0));
    s.AddPoint(Vector3(2, 0, 0));
    ASSERT_EQ(s.GetPointCount(), 3);
    Vector3 mid;
    s.GetPoint(mid, 1);
    EXPECT_EQ(mid, Vector3(1, 0, 0));
    EXPECT_EQ(s.GetSegmentCount(), 2);
    // Each segment adds 24 samples and the very first point adds one more: 1 + 2 * 24 = 49.
    EXPECT_EQ(s.GetSamples().count, 1 + 2 * 24);
    EXPECT_NEAR(s.GetLength(), 2.0f, 1e-4f);
    EXPECT_NEAR(s.GetSegmentLength(0), 1.0f, 1e-4f);
    // Linear in x: evenly spaced samples.
    for (int k = 0; k < s.GetSamples().count; ++k)
        EXPECT_NEAR(s.GetSamples()[k].x, k / 24.0f, 1e-5f);
    Vector3 tangent;
    s.GetTangentAtDistance(tangent, 0.5f);
    ExpectNearVec(tangent, Vector3(1, 0, 0), 1e-4f);
}

TEST(NCSpline3, ArcLengthOfACircleAndSegmentCounts)
{
    NCSpline3 circle;
    BuildCircle(circle, 12, 10.0f);
    EXPECT_EQ(circle.GetSegmentCount(), 12) << "a closed spline has as many segments as points";
    // The tolerance rules out straight chords: twelve of them would measure 12 * 5.176 = 62.1,
    // while the circumference is 62.83.
    EXPECT_NEAR(circle.GetLength(), 2.0f * 3.14159265f * 10.0f, 0.2f);
    // Every position on it lies on the circle.
    for (float d = 0.0f; d < circle.GetLength(); d += 1.3f)
    {
        Vector3 p;
        circle.GetPointAtDistance(p, d);
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.z * p.z), 10.0f, 0.05f) << d;
    }

    // The same three points are used both ways; closing adds the segment from the last point back
    // to the first, so 2 segments become 3.
    NCSpline3 open, closed;
    for (NCSpline3* s : {&open, &closed})
    {
        s->AddPoint(Vector3(0, 0, 0), false);
        s->AddPoint(Vector3(4, 0, 0), false);
        s->AddPoint(Vector3(2, 0, 3), false);
    }
    open.Rebuild();
    closed.SetFlag(true);
    EXPECT_EQ(open.GetSegmentCount(), 2);
    EXPECT_EQ(closed.GetSegmentCount(), 3);
    EXPECT_EQ(closed.GetSampleDistances().Last(), closed.GetLength());
}

TEST(NCSpline3, DistancesAreClampedWhenOpenAndWrappedWhenClosed)
{
    NCSpline3 open;
    for (int i = 0; i < 5; ++i)
        open.AddPoint(Vector3(static_cast<float>(i), static_cast<float>(i % 2), 0), false);
    open.Rebuild();
    float length = open.GetLength();
    struct Case
    {
        float in, out;
    };
    // On an open spline a distance before the start becomes 0 and one past the end becomes the
    // length; values between pass unchanged.
    const Case openCases[] = {{-5.0f, 0.0f}, {0.0f, 0.0f}, {1.5f, 1.5f}, {length + 3.0f, length}};
    for (const Case& c : openCases)
        EXPECT_FLOAT_EQ(open.WrapDistance(c.in), c.out) << c.in;

    NCSpline3 closed;
    BuildCircle(closed, 8, 5.0f);
    float l = closed.GetLength();
    // Whole laps are added or removed until the distance fits. For example, -3l - 1 needs four
    // laps: -3l - 1 + 4l = l - 1.
    const Case closedCases[] = {{-1.0f, l - 1.0f}, {l + 2.0f, 2.0f}, {-3.0f * l - 1.0f, l - 1.0f}, {2.5f, 2.5f}};
    for (const Case& c : closedCases)
        EXPECT_NEAR(closed.WrapDistance(c.in), c.out, 1e-3f) << c.in;
    Vector3 a, b;
    closed.GetPointAtDistance(a, -1.0f);
    closed.GetPointAtDistance(b, l - 1.0f);
    ExpectNearVec(a, b, 1e-3f);
    // Far distances come back into range without looping for ever.
    float far = closed.WrapDistance(1e30f);
    EXPECT_GE(far, 0.0f);
    EXPECT_LE(far, l);
}

TEST(NCSpline3, ClosedSplineOfLengthZeroWrapsToZero)
{
    NCSpline3 s;
    for (int i = 0; i < 3; ++i)
        s.AddPoint(Vector3(4, 5, 6), false);
    s.SetFlag(true);
    // Three equal points give a closed spline with no length, where a modulo by the length would
    // produce NaN. Every distance has to map to 0 instead.
    ASSERT_EQ(s.GetLength(), 0.0f);
    for (float d : {5.0f, -5.0f, 0.0f, 1e20f})
        EXPECT_EQ(s.WrapDistance(d), 0.0f) << d;
    Vector3 p;
    s.GetPointAtDistance(p, 7.0f);
    EXPECT_EQ(p, Vector3(4, 5, 6));
    TPosTangPair pt;
    s.GetPosTangAtDistance(3.0f, pt);
    EXPECT_EQ(pt.position, Vector3(4, 5, 6));
    // There is no direction to normalise here, yet the tangent must not turn into NaN or infinity.
    EXPECT_TRUE(std::isfinite(pt.tangent.x));
    Vector3 sp, st;
    s.SampleAtDistance(-2.0f, sp, st);
    EXPECT_EQ(sp, Vector3(4, 5, 6));
}

TEST(NCSpline3, TheThreeDistanceQueriesAgree)
{
    NCSpline3 s;
    // The x values rise from point to point, so the curve does not come back near itself. The
    // nearest-point checks need this: with two equally near places, the distance returned could
    // belong to the other one.
    const Vector3 points[] = {{0, 0, 0}, {10, 2, 0}, {20, 0, 5}, {25, -3, 12}, {30, 0, 20}};
    for (const Vector3& p : points)
        s.AddPoint(p, false);
    s.Rebuild();
    for (float d = 0.0f; d < s.GetLength(); d += 0.77f)
    {
        Vector3 walked, sampled, sampledTangent;
        s.GetPointAtDistance(walked, d);
        TPosTangPair bisected;
        s.GetPosTangAtDistance(d, bisected);
        ExpectNearVec(walked, bisected.position, 1e-3f);
        s.SampleAtDistance(d, sampled, sampledTangent);
        // The sampled point lies d along the polyline; the walked one uses the length fraction as the cubic
        // parameter, so it only stays near the curve.
        EXPECT_NEAR(s.GetDistanceOfNearestPoint(sampled), d, 1e-3f) << d;
        EXPECT_LT(Vector3::Distance(walked, sampled), 0.5f) << d;
        EXPECT_NEAR(sampledTangent.Length(), 1.0f, 1e-3f);
    }
    // Each sample lies at its own recorded distance.
    const Array<Vector3>& samples = s.GetSamples();
    const Array<float>& distances = s.GetSampleDistances();
    for (int k = 1; k < samples.count; k += 7)
    {
        // A sample is a corner of the polyline, so the search along the edges and the search over
        // samples must both return its recorded distance.
        EXPECT_NEAR(s.GetDistanceOfNearestPoint(samples[k]), distances[k], 1e-3f) << k;
        EXPECT_NEAR(s.GetDistanceOfNearestSample(samples[k]), distances[k], 1e-3f) << k;
    }
    EXPECT_EQ(NCSpline3().GetDistanceOfNearestPoint(Vector3(1, 2, 3)), 0.0f);

    // Points without samples fall back to the last control point; tangents to zero.
    NCSpline3 single;
    // One point makes no segment, so there is nothing to walk along and the distance of 5 has no
    // effect.
    single.AddPoint(Vector3(3, 2, 1));
    Vector3 p, t;
    single.GetPointAtDistance(p, 5.0f);
    single.GetTangentAtDistance(t, 5.0f);
    EXPECT_EQ(p, Vector3(3, 2, 1));
    EXPECT_EQ(t, Vector3::Zero);
}

TEST(NCSpline3, EditingKeepsOnePointPerChange)
{
    struct Case
    {
        float sign;
        float expectedMid;
    };
    for (const Case c : {Case{1.0f, 1.0f}, Case{-1.0f, -1.0f}})
    {
        NCSpline3 s;
        // The first two points are 3.4 apart, so the exact midpoint is 1.7 or -1.7. The expected 1
        // and -1 show that the fraction is cut off towards zero; rounding down would give -2 for
        // the negative case.
        for (int i = 0; i < 3; ++i)
            s.AddPoint(Vector3(c.sign * 3.4f * i, 0, 0), false);
        s.Rebuild();
        s.SplitSegment(0);
        ASSERT_EQ(s.GetPointCount(), 4) << "one whole-number midpoint is inserted";
        Vector3 mid;
        s.GetPoint(mid, 1);
        EXPECT_EQ(mid, Vector3(c.expectedMid, 0, 0));
    }

    NCSpline3 s;
    for (int i = 0; i < 4; ++i)
        s.AddPoint(Vector3(static_cast<float>(i), 0, static_cast<float>(i * i)), false);
    s.Rebuild();
    // Clone returns an object that the caller must delete, hence the unique_ptr. It must hold its
    // own points, because Reverse on the original may not disturb the copy it is compared with.
    std::unique_ptr<NCSpline3> copy(s.Clone());
    s.Reverse();
    ASSERT_EQ(s.GetPointCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        Vector3 a, b;
        s.GetPoint(a, i);
        copy->GetPoint(b, 3 - i);
        EXPECT_EQ(a, b);
    }
    EXPECT_NEAR(s.GetLength(), copy->GetLength(), 1e-3f);
    // After the reversal the points start (3, 0, 9), (2, 0, 4), so removing index 0 leaves (2, 0,
    // 4) in front.
    s.RemovePoint(0);
    EXPECT_EQ(s.GetPointCount(), 3);
    Vector3 first;
    s.GetPoint(first, 0);
    EXPECT_EQ(first, Vector3(2, 0, 4));
    s.RemovePoint(9);
    s.SplitSegment(-1);
    s.SetPoint(7, Vector3(1, 1, 1));
    EXPECT_EQ(s.GetPointCount(), 3) << "out-of-range edits change nothing";
    // A read with a bad index overwrites the output with zero rather than leaving the old value in
    // it.
    s.GetPoint(first, 5);
    EXPECT_EQ(first, Vector3::Zero);
    s.Clear();
    EXPECT_EQ(s.GetPointCount(), 0);
    EXPECT_EQ(s.GetLength(), 0.0f);
}

TEST(NCSpline3, NearestPointAndSegmentSearches)
{
    NCSpline3 s;
    for (int i = 0; i < 4; ++i)
        s.AddPoint(Vector3(10.0f * i, 0, 0), false);
    s.Rebuild();
    // A limit of 0 means no limit: the point at x = 10 is 1 unit away and is still found. With a
    // limit of 2, the query at 15 is 5 units from both neighbours and fails.
    EXPECT_EQ(s.FindNearestPoint(11, 0, 0, 0.0f), 1);
    EXPECT_EQ(s.FindNearestPoint(15, 0, 0, 2.0f), -1) << "nothing within the limit";
    EXPECT_EQ(s.FindNearestPoint(21, 1, 0, 2.0f), 2);
    EXPECT_EQ(NCSpline3().FindNearestPoint(0, 0, 0, 0.0f), -1);

    EXPECT_EQ(s.FindNearestSegment(5, 1, 0), 0);
    EXPECT_EQ(s.FindNearestSegment(25, 0, 3), 2);
    // The final sample has index 72, and 72 / 24 = 3 would name a segment past the end, so the
    // result must be held at 2.
    EXPECT_EQ(s.FindNearestSegment(30, 0, 0), 2) << "the last sample belongs to the last segment";
    EXPECT_EQ(s.FindNearestSegment(15, 20.5f, 0), -1) << "20 units or more away";
}

TEST(NCSpline3, ZigZagBetweenTwoPointsAlternatesSides)
{
    // The line of 40 units is cut into 4 steps of 10, which gives 5 points. The first two and the
    // last stay on the line, and 2.0 is the sideways offset of the others.
    NCSpline3 s(Vector3(0, 0, 0), Vector3(0, 0, -40), 4, 2.0f, 8);
    EXPECT_EQ(s.GetSamplesPerSegment(), 8);
    ASSERT_EQ(s.GetPointCount(), 5);
    // Forward (0, 0, -1) crossed with up gives the side (1, 0, 0); offsets run 0, +a, -a, 0.
    const float sideOffsets[] = {0.0f, 0.0f, 2.0f, -2.0f, 0.0f};
    for (int i = 0; i < 5; ++i)
    {
        Vector3 p;
        s.GetPoint(p, i);
        EXPECT_NEAR(p.x, sideOffsets[i], 1e-4f) << i;
        EXPECT_NEAR(p.z, -10.0f * i, 1e-3f) << i;
    }

    NCSpline3 line;
    for (int i = 0; i < 3; ++i)
        line.AddPoint(Vector3(10.0f * i, 0, 0), false);
    line.Rebuild();
    // The line is 20 units long, and a spacing of 5 turns its 3 points into 4. The next call must
    // leave that count alone.
    line.MakeZigZag(5.0f, 1.0f, false);
    EXPECT_EQ(line.GetPointCount(), 4);
    line.MakeZigZag(0.0f, 1.0f, false); // a zero spacing would never end: ignored
    EXPECT_EQ(line.GetPointCount(), 4);
}
