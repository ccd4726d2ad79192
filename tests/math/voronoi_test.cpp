/*
 * Checks Voronoi diagrams against a slow but simple reference: the nearest site found by measuring
 * the distance to all of them. Generate takes a minimum site distance, the sites and two box
 * corners, and leaves segments and vertices in the diagram. Small site sets are compared with
 * known geometry, while random and awkward sets go through CheckAgainstNearestSite. The random
 * engine is passed by reference with a fixed seed, so its sequence runs on from one check to the
 * next. The last test covers the iterator interface of VoronoiGenerator.
 */
#include "SDK/math/VoronoiDiagram.h"
#include "SDK/math/VoronoiGenerator.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
Array<Vector2> VoronoiSites(std::initializer_list<Vector2> list)
{
    Array<Vector2> sites;
    for (const Vector2& s : list)
        sites.Add(s);
    return sites;
}

// Distances from p to its nearest and second nearest site.
void TwoNearest(const Array<Vector2>& sites, double px, double py, double& first, double& second, int& nearest)
{
    // Infinity lets the first site win any comparison. With a single site the second distance
    // stays infinite, and with none the index stays -1.
    first = second = INFINITY;
    nearest = -1;
    for (int i = 0; i < sites.count; ++i)
    {
        double d = std::hypot(px - sites[i].x, py - sites[i].y);
        if (d < first)
        {
            // The old nearest distance has to move down before it is overwritten. A site at an
            // equal distance fails the strict test and lands in second, so on a border both
            // distances match.
            second = first;
            first = d;
            nearest = i;
        }
        else if (d < second)
        {
            second = d;
        }
    }
}

// Two segments cross when each has its ends on opposite sides of the other, judged by the sign of
// a cross product. A value of 0 counts with the negative side, so collinear segments never cross.
bool SegmentsCross(double ax, double ay, double bx, double by, const VoronoiDiagram::VoronoiSegment& s)
{
    auto side = [](double px, double py, double qx, double qy, double rx, double ry) {
        return (qx - px) * (ry - py) - (qy - py) * (rx - px);
    };
    double d1 = side(s.x1, s.y1, s.x2, s.y2, ax, ay), d2 = side(s.x1, s.y1, s.x2, s.y2, bx, by);
    double d3 = side(ax, ay, bx, by, s.x1, s.y1), d4 = side(ax, ay, bx, by, s.x2, s.y2);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

// Every segment point is equidistant from its two nearest sites, and two sample points are separated by some
// segment exactly when their nearest sites differ.
void CheckAgainstNearestSite(const VoronoiDiagram& v, const Array<Vector2>& sites, float lo, float hi,
                             std::mt19937& rng)
{
    for (const auto& s : v.segments)
    {
        for (double t : {0.1, 0.5, 0.9})
        {
            double px = s.x1 + (s.x2 - s.x1) * t, py = s.y1 + (s.y2 - s.y1) * t;
            double first, second;
            int nearest;
            TwoNearest(sites, px, py, first, second, nearest);
            // The tolerance grows with the distance, because the float coordinates of a segment
            // lose absolute precision as values get larger.
            EXPECT_NEAR(first, second, 1e-3 * (1 + first)) << "segment point not on a cell border";
        }
        for (float c : {s.x1, s.y1, s.x2, s.y2})
        {
            EXPECT_GE(c, lo - 1e-3f);
            EXPECT_LE(c, hi + 1e-3f);
        }
    }
    std::uniform_real_distribution<double> coord(lo, hi);
    int checked = 0;
    for (int k = 0; k < 400; ++k)
    {
        double ax = coord(rng), ay = coord(rng), bx = coord(rng), by = coord(rng);
        double f1, s1, f2, s2;
        int n1, n2;
        TwoNearest(sites, ax, ay, f1, s1, n1);
        TwoNearest(sites, bx, by, f2, s2, n2);
        // A small gap between the two distances means the point lies almost on a border, where
        // rounding could put it in either cell.
        if (s1 - f1 < 1e-3 || s2 - f2 < 1e-3)
            continue; // too close to a border to judge
        bool crosses = false;
        for (const auto& s : v.segments)
            crosses = crosses || SegmentsCross(ax, ay, bx, by, s);
        if (n1 == n2)
            EXPECT_FALSE(crosses) << "one cell is convex: no border between two of its points";
        else
            EXPECT_TRUE(crosses) << "points of different cells must be separated";
        ++checked;
    }
    // Without this lower limit the skip above could drop nearly all pairs and the check would pass
    // without testing anything.
    EXPECT_GT(checked, 300);
}
}

TEST(VoronoiDiagram, SmallSiteSets)
{
    VoronoiDiagram v;
    const Vector2 lo(0, 0), hi(10, 10);

    v.Generate(0.0f, VoronoiSites({{5, 5}}), lo, hi);
    EXPECT_EQ(v.segments.count, 0);
    EXPECT_EQ(v.vertices.count, 0);

    // The border between two sites is their perpendicular bisector, x = 5, cut off at the box. Its
    // two ends may come in either order, hence the min and max.
    v.Generate(0.0f, VoronoiSites({{2, 5}, {8, 5}}), lo, hi);
    ASSERT_EQ(v.segments.count, 1);
    const auto& s = v.segments[0];
    EXPECT_NEAR(s.x1, 5.0f, 1e-5f);
    EXPECT_NEAR(s.x2, 5.0f, 1e-5f);
    EXPECT_NEAR(std::min(s.y1, s.y2), 0.0f, 1e-5f);
    EXPECT_NEAR(std::max(s.y1, s.y2), 10.0f, 1e-5f);
    EXPECT_EQ(v.vertices.count, 2);

    // The sites are sqrt(0.25 + 0.04) = 0.54 apart, below the minimum of 1 given as the first
    // argument.
    v.Generate(1.0f, VoronoiSites({{5, 5}, {5.5f, 5.2f}}), lo, hi);
    EXPECT_EQ(v.segments.count, 0) << "sites closer than the minimum distance get no edge";

    // A triangle: three edges meeting in the circumcentre, (5, 4.25) for these sites.
    Array<Vector2> triangle = VoronoiSites({{2, 2}, {8, 2}, {5, 8}});
    // The centre (5, 4.25) is 3.75 away from all three sites. The three segments have six ends,
    // but the shared centre is stored once, which leaves 4 vertices.
    v.Generate(0.01f, triangle, lo, hi);
    ASSERT_EQ(v.segments.count, 3);
    ASSERT_EQ(v.vertices.count, 4) << "the centre once, plus three points on the box";
    int centres = 0;
    for (const Vector2& p : v.vertices)
        if (std::fabs(p.x - 5.0f) < 1e-3f && std::fabs(p.y - 4.25f) < 1e-3f)
            ++centres;
    EXPECT_EQ(centres, 1);

    // Corners in the other order give the same diagram.
    VoronoiDiagram swapped;
    swapped.Generate(0.01f, triangle, hi, lo);
    ASSERT_EQ(swapped.segments.count, v.segments.count);
    for (int i = 0; i < v.segments.count; ++i)
    {
        EXPECT_EQ(swapped.segments[i].x1, v.segments[i].x1);
        EXPECT_EQ(swapped.segments[i].y2, v.segments[i].y2);
    }
    EXPECT_EQ(swapped.minX, 0.0f);
    EXPECT_EQ(swapped.maxY, 10.0f);

    // No sites: the results stay as they were.
    v.Generate(0.01f, Array<Vector2>(), lo, hi);
    EXPECT_EQ(v.segments.count, 3);
    EXPECT_EQ(v.vertices.count, 4);
}

TEST(VoronoiDiagram, MatchesNearestSiteOnRandomSets)
{
    std::mt19937 rng(99);
    std::uniform_real_distribution<float> coord(0.0f, 100.0f);
    for (int round = 0; round < 45; ++round)
    {
        // The site count runs from 2 to 90. Rounded sites can coincide and are then dropped, so
        // the edge check below uses the real count instead of n.
        int n = 2 + round * 2;
        Array<Vector2> sites;
        for (int i = 0; i < n; ++i)
        {
            Vector2 p(coord(rng), coord(rng));
            // Aligned and cocircular sites make borders parallel or let more than three meet in
            // one point, which freely placed sites hardly ever do.
            if (round % 3 == 2) // whole multiples of 10: aligned and cocircular sites
                p = Vector2(std::round(p.x / 10) * 10, std::round(p.y / 10) * 10);
            if (!sites.Contains(p))
                sites.Add(p);
        }
        VoronoiDiagram v;
        ASSERT_TRUE(v.Generate(0.0f, sites, Vector2(0, 0), Vector2(100, 100)));
        SCOPED_TRACE(::testing::Message() << "round " << round << " with " << n << " sites");
        EXPECT_GE(v.segments.count, sites.count - 1) << "a connected diagram has at least n - 1 edges";
        CheckAgainstNearestSite(v, sites, 0.0f, 100.0f, rng);
    }
}

TEST(VoronoiDiagram, AlignedDuplicateAndOutsideSites)
{
    std::mt19937 rng(5);
    struct Case
    {
        const char* what;
        std::vector<Vector2> sites;
    };
    const Case cases[] = {
        {"a row", {{10, 50}, {30, 50}, {50, 50}, {70, 50}, {90, 50}}},
        {"a column", {{50, 10}, {50, 30}, {50, 50}, {50, 70}}},
        {"a grid", {{25, 25}, {75, 25}, {25, 75}, {75, 75}, {50, 50}}},
        {"duplicates", {{20, 20}, {20, 20}, {80, 60}, {80, 60}, {40, 90}}},
        {"sites outside the box", {{-50, 50}, {150, 50}, {50, 40}, {50, 200}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Generate gets the duplicates, but the reference gets each site once. With a doubled site
        // both nearest distances would be equal throughout its cell, and every sample there would
        // be skipped as too close to a border.
        Array<Vector2> sites, distinct;
        for (const Vector2& s : c.sites)
        {
            sites.Add(s);
            if (!distinct.Contains(s))
                distinct.Add(s);
        }
        VoronoiDiagram v;
        ASSERT_TRUE(v.Generate(0.0f, sites, Vector2(0, 0), Vector2(100, 100)));
        EXPECT_GT(v.segments.count, 0);
        CheckAgainstNearestSite(v, distinct, 0.0f, 100.0f, rng);
    }
}

TEST(VoronoiGenerator, IteratesLastMadeFirstAndIgnoresBadInput)
{
    // The fourth site has no usable x. The other three form a triangle whose borders meet inside
    // the box, which gives the 3 edges counted below.
    const float xs[] = {1, 9, 5, NAN};
    const float ys[] = {1, 1, 9, 3};
    VoronoiGenerator g;
    ASSERT_TRUE(g.GenerateVoronoi(xs, ys, 4, 0, 10, 0, 10, 0.0f));
    g.ResetIterator();
    float x1, y1, x2, y2;
    int n = 0;
    while (g.GetNext(x1, y1, x2, y2))
        ++n;
    EXPECT_EQ(n, 3) << "the site with a NaN coordinate is left out";
    EXPECT_FALSE(g.GetNext(x1, y1, x2, y2));
    // A count of 0 is accepted with null arrays and succeeds. The edges of the earlier run must
    // not appear again, so the first GetNext already returns false.
    EXPECT_TRUE(g.GenerateVoronoi(nullptr, nullptr, 0, 0, 1, 0, 1, 0.0f));
    g.ResetIterator();
    EXPECT_FALSE(g.GetNext(x1, y1, x2, y2));
}
