// The generated tunnel surface: its cross-section, the sweep along a spline and the mouths found on a path.
#include "SDK/GameMap/Script/defs/TunnelMesh.h"
#include "SDK/math/NCSpline3.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Gives every side the same shape and leaves the other settings at their defaults, among them the
// 30 by 30 size that the corner checks at 15 rely on.
TunnelProfileSettings TunnelShapes(int32_t shape, int32_t subDiv)
{
    TunnelProfileSettings s;
    s.subDiv = subDiv;
    for (TunnelSide& side : s.sides)
        side.shape = shape;
    return s;
}

// A straight spline along -Z of the given length.
void TunnelStraightSpline(NCSpline3& spline, float length)
{
    // Clearing first lets a caller lay a new path into a spline it has already used, as the
    // refusal test does.
    spline.Clear();
    spline.AddPoint(Vector3(0, 0, 0), false);
    spline.AddPoint(Vector3(0, 0, -length * 0.5f), false);
    spline.AddPoint(Vector3(0, 0, -length), false);
    // The points are all added before the rebuild, and the sweeps read the spline after it.
    spline.Rebuild();
}
} // namespace

TEST(TunnelMesh, ProfilePointCounts)
{
    // A straight side gives one point whatever subDiv is; a rounded one gives subDiv points. With
    // the closing point that makes 4 × 6 + 1 = 25 and 4 × 12 + 1 = 49, while subDiv 20 would make
    // 81 and is cut to 64.
    struct Row
    {
        int32_t shape;
        int32_t subDiv;
        int expected;
    } rows[] = {
        {TUNNEL_SIDE_STRAIGHT, 6, 5},  // four corners and the closing point
        {TUNNEL_SIDE_ROUNDED, 6, 25},  // plus five inner points per side
        {TUNNEL_SIDE_ROUNDED, 12, 49},
        {TUNNEL_SIDE_ROUNDED, 20, 64}, // capped: the points past 64 are dropped
    };
    for (const Row& row : rows)
    {
        TunnelMesh mesh;
        mesh.BuildProfile(TunnelShapes(row.shape, row.subDiv));
        EXPECT_EQ(mesh.GetProfileCount(), row.expected) << "subDiv " << row.subDiv;
    }
}

TEST(TunnelMesh, ProfileEndsOnTheClosingCornerAndRoundedSidesBulgeOutward)
{
    TunnelMesh mesh;
    TunnelProfileSettings s = TunnelShapes(TUNNEL_SIDE_STRAIGHT, 6);
    s.sides[0].shape = TUNNEL_SIDE_ROUNDED; // the top only
    mesh.BuildProfile(s);
    // The rounded top gives its corner and five inner points, the other three sides one corner
    // each, and the closing point makes ten.
    ASSERT_EQ(mesh.GetProfileCount(), 10);
    // The closing point repeats the first corner with u 1 instead of 0, so the texture runs on to
    // the end of the last side instead of jumping back. No side starts at it, hence neither flag
    // is set.
    const TunnelProfilePoint& last = mesh.GetProfilePoint(9);
    EXPECT_FLOAT_EQ(last.x, -15.0f);
    EXPECT_FLOAT_EQ(last.y, 15.0f);
    EXPECT_FLOAT_EQ(last.u, 1.0f);
    EXPECT_FALSE(last.visible);
    EXPECT_FALSE(last.collide);
    // A 90-degree arc over a 30-wide chord has its centre 15 below the chord and radius 15·√2.
    for (int i = 1; i <= 5; ++i)
    {
        const TunnelProfilePoint& p = mesh.GetProfilePoint(i);
        EXPECT_GT(p.y, 15.0f) << i;
        // The centre of the arc falls on the origin here, so the distance from it is simply the
        // length of (x, y), about 21.21.
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), 15.0f * std::sqrt(2.0f), 1e-3f) << i;
        // Each side takes a quarter of u, shared evenly by its six steps: the third point has 0.25
        // × 3 / 6 = 0.125.
        EXPECT_NEAR(p.u, 0.25f * static_cast<float>(i) / 6.0f, 1e-6f) << i;
    }
    EXPECT_GT(mesh.GetProfilePoint(2).x, mesh.GetProfilePoint(1).x); // runs from left to right
}

TEST(TunnelMesh, RingTextureV)
{
    struct Row
    {
        bool mirror;
        int32_t tiling;
        // The value is ring / tiling, folded back at 1 when mirrored: ring 3 with tiling 2 gives
        // 1.5 plainly and 0.5 mirrored.
        float v[6];
    } rows[] = {
        {true, 2, {0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 0.5f}},
        {false, 2, {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f}},
        {true, 1, {0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f}},
    };
    for (const Row& row : rows)
        for (int ring = 0; ring < 6; ++ring)
            EXPECT_FLOAT_EQ(TunnelMesh::RingV(ring, row.tiling, row.mirror), row.v[ring])
                << "mirror " << row.mirror << " tiling " << row.tiling << " ring " << ring;
}

TEST(TunnelMesh, SweepCounts)
{
    struct Row
    {
        const char* name;
        bool topVisible;
        bool topCollide;
        // A visible side needs two indices on each of the five rings, and two more join it to the
        // next side: 4 × 10 + 3 × 2 = 46, or 3 × 10 + 2 × 2 = 34 with the top hidden.
        int strip;
        // Each solid side has two triangles, thus six indices, per section: 6 × 4 × 4 = 96, or 72
        // when the top is passable.
        int collision;
        // This counts the collision triangles and not the drawn ones: 96 / 3 = 32 even with the
        // top hidden.
        int poly;
    } rows[] = {
        // 4 sections, 5 rings of 5 points.
        {"all sides", true, true, 2 * 5 * 4 + 2 * 3, 6 * 4 * 4, 32},
        {"top hidden but solid", false, true, 2 * 5 * 3 + 2 * 2, 6 * 4 * 4, 32},
        {"top drawn, passable", true, false, 2 * 5 * 4 + 2 * 3, 6 * 3 * 4, 24},
    };
    NCSpline3 spline;
    TunnelStraightSpline(spline, 100.0f);
    for (const Row& row : rows)
    {
        TunnelProfileSettings s = TunnelShapes(TUNNEL_SIDE_STRAIGHT, 6);
        s.sides[0].visible = row.topVisible;
        s.sides[0].collide = row.topCollide;
        TunnelMesh mesh;
        mesh.BuildProfile(s);
        // A length of 100 holds 4 whole sections of 24, which need 5 rings.
        ASSERT_TRUE(mesh.Sweep(24.0f, spline, 1, true)) << row.name;
        EXPECT_EQ(mesh.GetSectionCount(), 4) << row.name;
        // Hiding a side or making it passable drops only its indices; the vertices stay at 5 rings
        // × 5 points.
        EXPECT_EQ(mesh.GetVertexCount(), 25) << row.name;
        EXPECT_EQ(mesh.GetStripIndexCount(), row.strip) << row.name;
        EXPECT_EQ(mesh.GetCollisionIndexCount(), row.collision) << row.name;
        EXPECT_EQ(mesh.GetPolyCount(), row.poly) << row.name;
        // An index equal to the vertex count would already read past the array, so the comparison
        // is strict.
        for (int i = 0; i < mesh.GetStripIndexCount(); ++i)
            ASSERT_LT(mesh.GetStripIndices()[i], mesh.GetVertexCount()) << row.name;
        for (int i = 0; i < mesh.GetCollisionIndexCount(); ++i)
            ASSERT_LT(mesh.GetCollisionIndices()[i], mesh.GetVertexCount()) << row.name;
    }
}

TEST(TunnelMesh, SweepPlacesTheProfileAcrossThePath)
{
    TunnelMesh mesh;
    mesh.BuildProfile(TunnelShapes(TUNNEL_SIDE_STRAIGHT, 6));
    NCSpline3 spline;
    TunnelStraightSpline(spline, 100.0f);
    ASSERT_TRUE(mesh.Sweep(24.0f, spline, 2, true));
    const TunnelVertex& first = mesh.GetVertices()[0]; // top-left corner of ring 0
    EXPECT_NEAR(first.position.x, -15.0f, 1e-3f);
    EXPECT_NEAR(first.position.y, 15.0f, 1e-3f);
    EXPECT_NEAR(first.position.z, 0.0f, 1e-3f);
    // Vertices lie ring after ring, five to a ring, so ring 4 starts at 20. Within a ring, point 0
    // is the top-left corner and point 2 the bottom-right.
    const TunnelVertex& end = mesh.GetVertices()[4 * 5 + 2]; // bottom-right corner of the last ring
    EXPECT_NEAR(end.position.x, 15.0f, 1e-2f);
    EXPECT_NEAR(end.position.y, -15.0f, 1e-2f);
    // The last ring reaches the end of the path: the four sections are stretched to 25 each, as 4
    // × 24 would stop at 96.
    EXPECT_NEAR(end.position.z, -100.0f, 1e-2f);
    EXPECT_FLOAT_EQ(end.u, 0.5f);
    EXPECT_FLOAT_EQ(end.v, 0.0f); // ring 4 with mirror tiling 2
}

TEST(TunnelMesh, SweepRefusesWhatWouldDivideByZero)
{
    // Each row leaves no usable section: a length of zero or less cannot divide the path, 30 / 50
    // gives no whole section, and one profile point spans no side.
    struct Row
    {
        const char* name;
        float segLen;
        float length;
        bool twoPoints;
    } rows[] = {
        {"zero section length", 0.0f, 100.0f, true},
        {"negative section length", -5.0f, 100.0f, true},
        {"path shorter than a section", 50.0f, 30.0f, true},
        {"a single profile point", 25.0f, 100.0f, false},
    };
    for (const Row& row : rows)
    {
        TunnelMesh mesh;
        mesh.BuildProfile(TunnelShapes(TUNNEL_SIDE_STRAIGHT, 6));
        NCSpline3 spline;
        TunnelStraightSpline(spline, 100.0f);
        // A good sweep comes first, so the zero counts below show that a refused sweep leaves no
        // earlier counts behind.
        ASSERT_TRUE(mesh.Sweep(25.0f, spline, 1, true)); // earlier arrays stay
        if (!row.twoPoints)
        {
            // The profile is emptied before the single point goes in, otherwise that point would
            // join the five already there.
            mesh.ClearProfile();
            mesh.AddProfilePoint({});
        }
        TunnelStraightSpline(spline, row.length);
        EXPECT_FALSE(mesh.Sweep(row.segLen, spline, 1, true)) << row.name;
        EXPECT_EQ(mesh.GetSectionCount(), 0) << row.name;
        EXPECT_EQ(mesh.GetVertexCount(), 0) << row.name;
        EXPECT_EQ(mesh.GetStripIndexCount(), 0) << row.name;
        EXPECT_EQ(mesh.GetPolyCount(), 0) << row.name;
    }
}

TEST(TunnelMesh, SectionsAreCapped)
{
    TunnelMesh mesh;
    mesh.BuildProfile(TunnelShapes(TUNNEL_SIDE_ROUNDED, 6));
    NCSpline3 spline;
    // The path asks for 20000 / 25 = 800 sections, which is above the cap.
    TunnelStraightSpline(spline, 20000.0f);
    ASSERT_TRUE(mesh.Sweep(25.0f, spline, 1, true));
    EXPECT_EQ(mesh.GetSectionCount(), TunnelMesh::kMaxSections);
    // There is one ring more than there are sections, with 25 points in each as all four sides are
    // rounded.
    EXPECT_EQ(mesh.GetVertexCount(), 25 * (TunnelMesh::kMaxSections + 1));
}

TEST(TunnelMouths, FoundWhereThePathCrossesTheGround)
{
    // The path runs along +X at height 1; the ground is a hill of height 5 between x 30 and 70.
    auto pointAt = [](float d) { return Vector3(d, 1.0f, 0.0f); };
    struct Row
    {
        const char* name;
        float hillFrom;
        float hillTo;
        int count;
        // A direction of 1 marks going underground and -1 coming out.
        TunnelMouth mouths[2];
    } rows[] = {
        {"a dip under a hill", 30.5f, 70.0f, 2, {{31.0f, 1}, {70.0f, -1}}},
        {"no hill", 200.0f, 300.0f, 0, {}},
        {"starting underground", -10.0f, 40.0f, 1, {{40.0f, -1}}},
    };
    for (const Row& row : rows)
    {
        auto groundAt = [&](float x, float) { return x > row.hillFrom && x < row.hillTo ? 5.0f : -3.0f; };
        const std::vector<TunnelMouth> mouths = FindTunnelMouths(100.0f, pointAt, groundAt);
        // The count is asserted first because the loop below indexes the found mouths.
        ASSERT_EQ(static_cast<int>(mouths.size()), row.count) << row.name;
        for (int i = 0; i < row.count; ++i)
        {
            EXPECT_FLOAT_EQ(mouths[static_cast<size_t>(i)].distance, row.mouths[i].distance) << row.name;
            EXPECT_EQ(mouths[static_cast<size_t>(i)].direction, row.mouths[i].direction) << row.name;
        }
    }
}

TEST(TunnelMouths, CapMeshesAroundEachMouth)
{
    // A 2 × 2 straight tunnel along -Z at height 5 under a hill of height 50 between z -30 and -70.
    TunnelProfileSettings s = TunnelShapes(TUNNEL_SIDE_STRAIGHT, 6);
    s.width = 2.0f;
    s.height = 2.0f;
    TunnelMesh mesh;
    mesh.BuildProfile(s);
    // Five points here, four corners and the closing one; the expected sizes below are all written
    // in terms of it.
    const int n = mesh.GetProfileCount();
    NCSpline3 spline;
    spline.AddPoint(Vector3(0, 5, 0), false);
    spline.AddPoint(Vector3(0, 5, -50), false);
    spline.AddPoint(Vector3(0, 5, -100), false);
    spline.Rebuild();
    auto groundAt = [](float, float z) { return z < -30.0f && z > -70.0f ? 50.0f : 0.0f; };
    TunnelCapSettings settings;
    // With no growth the rings keep the size of the profile, so the first part checks only
    // positions along the path.
    settings.expand = 0.0f;
    struct Row
    {
        float d;
        int dir;
        float ring0;   // -z of the stencil band's first ring
        float ring1;   // and of its second
        // The plane lies 20 beyond the band's end above ground: 21.95 - 20 = 1.95 going in and
        // 78.25 + 20 = 98.25 coming out.
        float portal;  // -z of the col_end plane
    } rows[] = {
        // Going in: wholly above ground at 29.95, wholly below at 31.25; the band reaches 8 past each.
        {31.0f, 1, 39.25f, 21.95f, 1.95f},
        // Coming out: wholly below at 69.75, wholly above at 70.25.
        {70.0f, -1, 78.25f, 61.75f, 98.25f},
    };
    // The same object takes both caps and each call appends to it, so the expected sizes are
    // multiplied by capsMade.
    TunnelCapMeshes caps;
    int capsMade = 0;
    for (const Row& row : rows)
    {
        mesh.AddCap(caps, spline, row.d, row.dir, settings, groundAt);
        ++capsMade;
        ASSERT_EQ(static_cast<int>(caps.stencil.size()), 2 * n * capsMade) << row.d;
        ASSERT_EQ(static_cast<int>(caps.colStart.size()), n * capsMade) << row.d;
        ASSERT_EQ(static_cast<int>(caps.colEnd.size()), n * capsMade) << row.d;
        // The band between the two rings has 2 × (n - 1) triangles and the face closing it n - 2,
        // which makes 33 indices for five points.
        EXPECT_EQ(static_cast<int>(caps.stencilIndices.size()), 3 * (2 * (n - 1) + (n - 2)) * capsMade) << row.d;
        EXPECT_EQ(static_cast<int>(caps.colEndIndices.size()), 3 * (n - 2) * capsMade) << row.d;
        // This cap's vertices are the last 2n in the array, so the start is 0 for the first cap
        // and 10 for the second.
        const size_t b0 = caps.stencil.size() - 2 * static_cast<size_t>(n);
        EXPECT_NEAR(-caps.stencil[b0].z, row.ring0, 1e-2f) << row.d;
        EXPECT_NEAR(-caps.stencil[b0 + static_cast<size_t>(n)].z, row.ring1, 1e-2f) << row.d;
        EXPECT_NEAR(-caps.colEnd[caps.colEnd.size() - static_cast<size_t>(n)].z, row.portal, 1e-2f) << row.d;
    }
    // The caps share one vertex array, so the indices of the second must count from its own start
    // and still stay within the whole.
    for (uint16_t i : caps.stencilIndices)
        ASSERT_LT(i, caps.stencil.size());
    for (uint16_t i : caps.colStartIndices)
        ASSERT_LT(i, caps.colStart.size());

    // The points move outward from the path by "expand".
    TunnelCapMeshes grown;
    settings.expand = 1.0f;
    mesh.AddCap(grown, spline, 31.0f, 1, settings, groundAt);
    ASSERT_FALSE(grown.colEnd.empty());
    // The corner lies at (-1, 6), √2 from the path at height 5. Moving it 1 further along the
    // diagonal adds √0.5, about 0.707, on each axis and gives (-1.707, 6.707).
    EXPECT_NEAR(grown.colEnd[0].x, -1.0f - std::sqrt(0.5f), 1e-3f); // the top-left corner, √2 + 1 from the path
    EXPECT_NEAR(grown.colEnd[0].y, 5.0f + 1.0f + std::sqrt(0.5f), 1e-3f);
}
