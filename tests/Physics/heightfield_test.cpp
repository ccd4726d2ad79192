// The ground's height-field shape: sample order, triangle order and culling, the long-ray walk, ground hits.
#include "support/GeneratedMaps.h"
#include "BulletExtTestSupport.h"

#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/Physics/HeightfieldTerrainShape.h"
#include "SDK/Physics/PhysicsRayTest.h"
#include "SDK/utils/FileSystem.h"
#include "support/ScopedDataFolders.h"

#include <LinearMath/btAabbUtil2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace
{
using QuadList = std::vector<std::pair<int, int>>;

// An n x n field of samples h(x, z), x-major, its shape scaled by (cell, 1, cell).
struct Field
{
    int n;
    float cell;
    std::vector<float> samples;
    std::unique_ptr<HeightfieldTerrainShape> shape;

    template <typename F>
    Field(int n_, float cell_, F height) : n(n_), cell(cell_), samples(size_t(n_) * n_)
    {
        for (int x = 0; x < n; ++x)
            for (int z = 0; z < n; ++z)
                samples[size_t(x) * n + z] = height(x, z);
        const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
        shape.reset(HeightfieldTerrainShape::Create(n, n, samples.data(), 1.0f, *lo, *hi));
        shape->setLocalScaling(btVector3(cell, 1, cell));
    }
    // Local x or z of a grid coordinate.
    float Local(float grid) const { return (grid - (n - 1) * 0.5f) * cell; }
    float Middle() const { return shape->GetMiddleHeight(); }
    float Sample(int x, int z) const { return samples[size_t(x) * n + z]; }
    // Height of the triangle surface at a grid point: quad (x, z) is split along its (x + 1, z)-(x, z + 1)
    // diagonal, the first triangle holding fx + fz <= 1.
    float SurfaceHeight(float gx, float gz) const
    {
        const int x = std::clamp(int(std::floor(gx)), 0, n - 2), z = std::clamp(int(std::floor(gz)), 0, n - 2);
        const float fx = gx - x, fz = gz - z;
        if (fx + fz <= 1.0f)
            return Sample(x, z) + fx * (Sample(x + 1, z) - Sample(x, z)) + fz * (Sample(x, z + 1) - Sample(x, z));
        return Sample(x + 1, z + 1) + (1 - fx) * (Sample(x, z + 1) - Sample(x + 1, z + 1)) +
               (1 - fz) * (Sample(x + 1, z) - Sample(x + 1, z + 1));
    }
};

QuadList RayQuads(const Field& f, float gx0, float gz0, float gx1, float gz1, float y0 = 50.0f, float y1 = -50.0f)
{
    const btVector3 from(f.Local(gx0), y0, f.Local(gz0)), to(f.Local(gx1), y1, f.Local(gz1));
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    TriangleRecorder rec;
    f.shape->ProcessRaycast(&rec, from, to, lo, hi);
    return rec.Quads();
}

bool Has(const QuadList& quads, int x, int z)
{
    return std::find(quads.begin(), quads.end(), std::make_pair(x, z)) != quads.end();
}
} // namespace

TEST(HeightfieldShape, SamplesRisingAlongXRaiseTheSurfaceAlongX)
{
    Field f(9, 2.0f, [](int x, int) { return float(x); });
    TestCollisionWorld bullet;
    btCollisionObject ground;
    ground.setCollisionShape(f.shape.get());
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, f.Middle(), 0)));
    bullet.world.addCollisionObject(&ground);

    // With the body at the middle height the surface is at world height = grid x.
    const float points[][2] = {{0.5f, 3.0f}, {2.25f, 6.5f}, {4.0f, 1.2f}, {7.9f, 7.9f}, {6.3f, 0.1f}};
    for (const auto& p : points)
    {
        const btVector3 from(f.Local(p[0]), 40, f.Local(p[1])), to(f.Local(p[0]), -40, f.Local(p[1]));
        PartRayCallback ray(from, to);
        PhysicsRayTest(&bullet.world, from, to, ray);
        ASSERT_TRUE(ray.hasHit());
        EXPECT_NEAR(ray.m_hitPointWorld.y(), p[0], 1e-4f) << "at grid (" << p[0] << ", " << p[1] << ")";
        // Slope 1 per cell of 2 units: normal (-1, 2, 0) / sqrt(5), upwards.
        EXPECT_NEAR(ray.m_hitNormalWorld.x(), -1.0f / std::sqrt(5.0f), 1e-4f);
        EXPECT_NEAR(ray.m_hitNormalWorld.y(), 2.0f / std::sqrt(5.0f), 1e-4f);
    }
}

TEST(HeightfieldShape, ThreeByThreeGivesEightTrianglesInQuadOrder)
{
    Field f(3, 1.0f, [](int x, int z) { return float(x * 3 + z); });
    TriangleRecorder rec;
    f.shape->processAllTriangles(&rec, btVector3(-10, -10, -10), btVector3(10, 10, 10));
    ASSERT_EQ(rec.triangles.size(), 8u);
    EXPECT_EQ(rec.Quads(), (QuadList{{0, 0}, {1, 0}, {0, 1}, {1, 1}}));
    for (size_t i = 0; i < 8; i += 2)
        EXPECT_EQ(rec.triangles[i].part, rec.triangles[i + 1].part);

    // Quad (1, 0): (x, z), (x, z + 1), (x + 1, z), then (x + 1, z), (x, z + 1), (x + 1, z + 1); middle height 4.
    auto vertex = [](int x, int z) { return btVector3(float(x) - 1.0f, float(x * 3 + z) - 4.0f, float(z) - 1.0f); };
    const RecordedTriangle& a = rec.triangles[2];
    const RecordedTriangle& b = rec.triangles[3];
    EXPECT_EQ(a.v[0], vertex(1, 0));
    EXPECT_EQ(a.v[1], vertex(1, 1));
    EXPECT_EQ(a.v[2], vertex(2, 0));
    EXPECT_EQ(b.v[0], vertex(2, 0));
    EXPECT_EQ(b.v[1], vertex(1, 1));
    EXPECT_EQ(b.v[2], vertex(2, 1));
}

TEST(HeightfieldShape, BoxesOutOfReachOfTheirRegionGetNoTriangles)
{
    // Heights 0..16 rising along x: a box over grid x 1.2..1.8 takes quads 0..2, grid points 0..3, heights 0..3;
    // the triangles that meet the box in x are quad 1's, heights 1..2.
    Field f(17, 1.0f, [](int x, int) { return float(x); });
    const float mid = f.Middle();
    struct Case
    {
        const char* name;
        float yMin, yMax; // world heights (body at the middle height)
        bool triangles;
    };
    const Case cases[] = {
        {"above the region's highest sample", 3.5f, 6.0f, false},
        {"touching the region, above the triangles under the box", 2.5f, 6.0f, false},
        {"touching the triangles under the box", 1.5f, 6.0f, true},
        {"below the region's lowest sample", -3.0f, -0.5f, false},
    };
    for (const Case& c : cases)
    {
        TriangleRecorder rec;
        f.shape->processAllTriangles(&rec, btVector3(f.Local(1.2f), c.yMin - mid, f.Local(6.0f)),
                                     btVector3(f.Local(1.8f), c.yMax - mid, f.Local(7.0f)));
        EXPECT_EQ(!rec.triangles.empty(), c.triangles) << c.name;
    }
}

TEST(HeightfieldShape, BoxQueriesLeaveOutOnlyTrianglesMissingTheBox)
{
    // The contact query drops a triangle whose box misses the query box (the library's triangle-box test):
    // processAllTriangles leaves such triangles out itself, and no other, in the widened region's order (the
    // short ray query still hands the whole region, so it is the reference).
    Field f(33, 2.0f, [](int x, int z) { return 3.0f * std::sin(x * 0.41f) + 2.0f * std::cos(z * 0.33f) + (x % 3); });
    std::mt19937 random(140);
    std::uniform_real_distribution<float> grid(0.5f, 31.5f), size(0.05f, 2.5f), height(-7.0f, 7.0f);
    int fewer = 0, kept = 0;
    for (int i = 0; i < 300; ++i)
    {
        const float gx = grid(random), gz = grid(random), y = height(random);
        const btVector3 lo(f.Local(gx), y, f.Local(gz));
        const btVector3 hi = lo + btVector3(size(random) * f.cell, size(random), size(random) * f.cell);
        TriangleRecorder all, region;
        f.shape->processAllTriangles(&all, lo, hi);
        f.shape->ProcessRaycast(&region, lo, hi, lo, hi);
        std::vector<RecordedTriangle> expected, reported;
        for (const RecordedTriangle& t : region.triangles)
            if (TestTriangleAgainstAabb2(t.v, lo, hi))
                expected.push_back(t);
        for (const RecordedTriangle& t : all.triangles)
            if (TestTriangleAgainstAabb2(t.v, lo, hi))
                reported.push_back(t);
        ASSERT_EQ(reported.size(), expected.size()) << "box " << i;
        for (size_t k = 0; k < expected.size(); ++k)
        {
            EXPECT_EQ(reported[k].part, expected[k].part) << "box " << i;
            EXPECT_EQ(reported[k].index, expected[k].index) << "box " << i;
            for (int v = 0; v < 3; ++v)
                EXPECT_EQ(reported[k].v[v], expected[k].v[v]) << "box " << i;
        }
        // What is handed is a part of the region's triangles, in its order.
        size_t at = 0;
        for (const RecordedTriangle& t : all.triangles)
        {
            while (at < region.triangles.size() &&
                   !(region.triangles[at].v[0] == t.v[0] && region.triangles[at].v[1] == t.v[1] &&
                     region.triangles[at].v[2] == t.v[2]))
                ++at;
            ASSERT_LT(at, region.triangles.size()) << "box " << i << " gets a triangle the region does not hold";
        }
        kept += int(expected.size());
        if (all.triangles.size() < region.triangles.size())
            ++fewer;
    }
    // The boxes meet the ground often, and many (those near it) lose triangles of the widened region.
    EXPECT_GT(kept, 100);
    EXPECT_GT(fewer, 100);
}

TEST(HeightfieldShape, LongRaysWalkTheLineOthersTakeTheBox)
{
    Field f(41, 1.0f, [](int, int) { return 0.0f; });
    struct Case
    {
        const char* name;
        float x0, z0, x1, z1;
        bool walks;
        std::pair<int, int> farQuad; // a quad of the ray's box well away from its line
    };
    const Case cases[] = {
        {"(7, 7) walks", 2, 2, 9, 9, true, {8, 2}},
        {"(6, 8) takes the box", 2, 2, 8, 10, false, {7, 2}},
        {"(20, 4) takes the box", 2, 2, 22, 6, false, {21, 2}},
        {"(-12, 9) walks", 30, 5, 18, 14, true, {19, 5}},
    };
    for (const Case& c : cases)
    {
        const QuadList quads = RayQuads(f, c.x0, c.z0, c.x1, c.z1);
        EXPECT_EQ(Has(quads, c.farQuad.first, c.farQuad.second), !c.walks) << c.name;
        EXPECT_TRUE(Has(quads, int(c.x1), int(c.z1)) || Has(quads, int(c.x1) - 1, int(c.z1) - 1)) << c.name;
        if (c.walks)
        {
            // Every quad of the walk lies within two quads of the line.
            const float dx = c.x1 - c.x0, dz = c.z1 - c.z0, len = std::sqrt(dx * dx + dz * dz);
            for (const auto& [x, z] : quads)
            {
                const float d = std::fabs((x + 0.5f - c.x0) * dz - (z + 0.5f - c.z0) * dx) / len;
                EXPECT_LT(d, 2.5f) << c.name << " quad " << x << ", " << z;
            }
        }
    }
}

TEST(HeightfieldShape, GroundHitsCarryTheQuad)
{
    Field f(33, 2.0f, [](int x, int z) { return 3.0f * std::sin(x * 0.3f) + 2.0f * std::cos(z * 0.25f); });
    TestCollisionWorld bullet;
    btCollisionObject ground;
    ground.setCollisionShape(f.shape.get());
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, f.Middle(), 0)));
    bullet.world.addCollisionObject(&ground);

    struct Case
    {
        const char* name;
        btVector3 from, to;
    };
    const Case cases[] = {
        {"straight down", btVector3(f.Local(5.3f), 30, f.Local(7.6f)), btVector3(f.Local(5.3f), -30, f.Local(7.6f))},
        {"short slant", btVector3(f.Local(20.1f), 30, f.Local(3.2f)), btVector3(f.Local(22.9f), -30, f.Local(4.4f))},
        {"long slant (walk)", btVector3(f.Local(1), 8, f.Local(2)), btVector3(f.Local(30), -8, f.Local(29))},
        {"from far outside (walk)", btVector3(-3000.0f, 3000.0f, -2700.0f), btVector3(f.Local(16), -8, f.Local(16))},
    };
    for (const Case& c : cases)
    {
        PartRayCallback ray(c.from, c.to);
        PhysicsRayTest(&bullet.world, c.from, c.to, ray);
        ASSERT_TRUE(ray.hasHit()) << c.name;
        const btVector3& p = ray.m_hitPointWorld;
        const float gx = p.x() / f.cell + (f.n - 1) * 0.5f, gz = p.z() / f.cell + (f.n - 1) * 0.5f;
        EXPECT_EQ(ray.part, int(std::floor(gx))) << c.name;
        EXPECT_EQ(ray.index, int(std::floor(gz))) << c.name;

        // The hit lies on the surface spanned by the quad's two triangles.
        EXPECT_NEAR(p.y(), f.SurfaceHeight(gx, gz), 2e-3f) << c.name;
    }

    // A ray that passes beside the grid hits nothing.
    const btVector3 from(f.Local(-20), 10, f.Local(-5)), to(f.Local(-10), -10, f.Local(40));
    PartRayCallback miss(from, to);
    PhysicsRayTest(&bullet.world, from, to, miss);
    EXPECT_FALSE(miss.hasHit());
}

TEST(HeightfieldShape, RefusesUnusableFields)
{
    const float samples[4] = {0, 1, 2, 3};
    EXPECT_EQ(HeightfieldTerrainShape::Create(1, 4, samples, 1, 0, 3), nullptr);
    EXPECT_EQ(HeightfieldTerrainShape::Create(2, 2, nullptr, 1, 0, 3), nullptr);
    EXPECT_EQ(HeightfieldTerrainShape::Create(2, 2, samples, 1, 3, 0), nullptr);
    EXPECT_EQ(HeightfieldTerrainShape::Create(2, 2, samples, 1, 0, INFINITY), nullptr);

    std::unique_ptr<HeightfieldTerrainShape> shape(HeightfieldTerrainShape::Create(2, 2, samples, 1, 0, 3));
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->getShapeType(), TERRAIN_SHAPE_PROXYTYPE);
    EXPECT_STREQ(shape->getName(), "HEIGHTFIELD");
    shape->setLocalScaling(btVector3(4, 1, 4));
    shape->setLocalScaling(btVector3(-1, 1, 4));
    EXPECT_EQ(shape->getLocalScaling(), btVector3(4, 1, 4));
    // x-major: sample (1, 0) is samples[1 * 2 + 0].
    EXPECT_EQ(shape->GetGridVertex(1, 0), btVector3(2, 2 - 1.5f, -2));
}

// The ground collides where the terrain says it is: the generated hills, built as a map builds them, with the
// shape over the terrain's own height array and its body at the grid's centre and middle height.
TEST(HeightfieldShape, SurfaceMatchesTheTerrainsHeights)
{
    ScopedDataFolders folders;
    if (!folders.UseGeneratedPakAlone())
        GTEST_SKIP() << "no build folder with the generated pak";

    std::unique_ptr<GeoTerrain> terrain(BuildHillsTerrain());
    ASSERT_NE(terrain, nullptr);

    const int samples = terrain->GetSamplesPerSide();
    const float cell = terrain->GetCellSize();
    const float lo = terrain->GetMinHeight(), hi = terrain->GetMaxHeight();
    std::unique_ptr<HeightfieldTerrainShape> shape(
        HeightfieldTerrainShape::Create(samples, samples, terrain->GetHeights(), 1.0f, lo, hi));
    ASSERT_NE(shape, nullptr);
    shape->setLocalScaling(btVector3(cell, 1, cell));

    const Vector3& origin = terrain->GetOrigin();
    const float side = terrain->GetCellsPerSide() * cell;
    TestCollisionWorld bullet;
    btCollisionObject ground;
    ground.setCollisionShape(shape.get());
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(),
                                         btVector3(origin.x + side * 0.5f, (lo + hi) * 0.5f, origin.z + side * 0.5f)));
    bullet.world.addCollisionObject(&ground);

    std::mt19937 rng(25);
    std::uniform_real_distribution<float> along(0.001f, side - 0.001f);
    int hits = 0;
    for (int i = 0; i < 1000; ++i)
    {
        const float x = origin.x + along(rng), z = origin.z + along(rng);
        const btVector3 from(x, hi + 10.0f, z), to(x, lo - 10.0f, z);
        btCollisionWorld::ClosestRayResultCallback ray(from, to);
        PhysicsRayTest(&bullet.world, from, to, ray);
        ASSERT_TRUE(ray.hasHit()) << "at " << x << ", " << z;
        EXPECT_NEAR(ray.m_hitPointWorld.y(), terrain->GetHeight(x, z), 1e-3f) << "at " << x << ", " << z;
        hits += ray.hasHit();
    }
    EXPECT_EQ(hits, 1000);
}

namespace
{
// The closest hit a ray query gives (fraction, quad, triangle of the quad) and the quads it visited.
struct ClosestTriangleHit : public btTriangleRaycastCallback
{
    ClosestTriangleHit(const btVector3& from, const btVector3& to) : btTriangleRaycastCallback(from, to) {}
    btScalar reportHit(const btVector3& normal, btScalar fraction, int part, int index) override
    {
        hit = true;
        hitFraction = fraction;
        hitQuad = {part, index};
        hitNormal = normal;
        return fraction;
    }
    void processTriangle(btVector3* t, int part, int index) override
    {
        if (quads.empty() || quads.back() != std::make_pair(part, index))
            quads.push_back({part, index});
        btTriangleRaycastCallback::processTriangle(t, part, index);
    }
    bool hit = false;
    btScalar hitFraction = 1;
    std::pair<int, int> hitQuad{-1, -1};
    btVector3 hitNormal{0, 0, 0};
    QuadList quads;
};
} // namespace

// The world's ray test leaves out the quads a ray cannot strike; every ray must still get the hit the full
// query gives, to the bit: short wheel-like rays (on quad edges and corners too, tilted, ending on the surface
// or short of it), long sight rays skimming a bumpy field, rays from below and rays leaving the field.
TEST(HeightfieldShape, LeavingOutQuadsTheRayCannotStrikeKeepsEveryHit)
{
    Field f(65, 2.0f, [](int x, int z) {
        return 4.0f * std::sin(x * 0.37f) + 3.0f * std::cos(z * 0.29f) + ((x * 7 + z * 3) % 5) * 0.3f;
    });
    const float mid = f.Middle();
    std::mt19937 random(87);
    std::uniform_real_distribution<float> grid(-3.0f, 66.0f), inner(1.0f, 62.0f), unit(0.0f, 1.0f);
    struct Ray
    {
        btVector3 from, to;
    };
    std::vector<Ray> rays;
    // Height of the surface at a grid point, in local units.
    auto surface = [&](float gx, float gz) { return f.SurfaceHeight(gx, gz) - mid; };
    // Wheel rays: 1.5 units down from 1 unit above the surface, on whole and half grid points (edges,
    // corners, diagonals) and random ones, some tilted, some ending exactly on the surface.
    for (int i = 0; i < 400; ++i)
    {
        float gx = inner(random), gz = inner(random);
        if (i % 4 == 0)
            gx = std::floor(gx);
        if (i % 4 == 1)
            gz = std::floor(gz) + 0.5f;
        if (i % 8 == 2)
        {
            gx = std::floor(gx) + 0.5f;
            gz = std::floor(gz) + 0.5f;
        }
        const float tilt = (i % 3 == 0) ? (unit(random) - 0.5f) * 0.6f : 0.0f;
        const float top = surface(gx, gz) + 1.0f;
        const float drop = (i % 5 == 0) ? 1.0f : 1.5f;
        rays.push_back({btVector3(f.Local(gx), top, f.Local(gz)),
                        btVector3(f.Local(gx) + tilt, top - drop, f.Local(gz) - tilt)});
    }
    // Sight rays between points 0.2 to 3 units above the surface, anywhere on or a little off the field,
    // and rays from below the surface upwards.
    for (int i = 0; i < 400; ++i)
    {
        const float ax = grid(random), az = grid(random), bx = grid(random), bz = grid(random);
        const auto above = [&](float gx, float gz) {
            return surface(std::clamp(gx, 0.0f, 64.0f), std::clamp(gz, 0.0f, 64.0f)) + 0.2f + 2.8f * unit(random);
        };
        btVector3 from(f.Local(ax), above(ax, az), f.Local(az)), to(f.Local(bx), above(bx, bz), f.Local(bz));
        if (i % 10 == 0)
            from.setY(surface(std::clamp(ax, 0.0f, 64.0f), std::clamp(az, 0.0f, 64.0f)) - 2.0f);
        rays.push_back({from, to});
    }
    int hits = 0, fewer = 0;
    for (size_t i = 0; i < rays.size(); ++i)
    {
        const Ray& r = rays[i];
        btVector3 lo = r.from, hi = r.from;
        lo.setMin(r.to);
        hi.setMax(r.to);
        ClosestTriangleHit full(r.from, r.to), kept(r.from, r.to);
        f.shape->ProcessRaycast(&full, r.from, r.to, lo, hi);
        f.shape->ProcessRaycastStrikable(&kept, r.from, r.to, lo, hi);
        ASSERT_EQ(kept.hit, full.hit) << "ray " << i;
        if (full.hit)
        {
            ++hits;
            EXPECT_EQ(kept.hitFraction, full.hitFraction) << "ray " << i;
            EXPECT_EQ(kept.hitQuad, full.hitQuad) << "ray " << i;
            EXPECT_EQ(kept.hitNormal, full.hitNormal) << "ray " << i;
        }
        // The kept quads are a part of the full query's, in its order.
        size_t at = 0;
        for (const auto& q : kept.quads)
        {
            while (at < full.quads.size() && full.quads[at] != q)
                ++at;
            ASSERT_LT(at, full.quads.size()) << "ray " << i << " visits a quad the full query does not";
        }
        if (kept.quads.size() < full.quads.size())
            ++fewer;
    }
    // Most rays strike the field, and the query leaves quads out for most of them.
    EXPECT_GT(hits, 500);
    EXPECT_GT(fewer, 600);
}
