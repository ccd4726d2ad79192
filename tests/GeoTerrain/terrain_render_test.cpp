// Terrain drawing on the CPU side: the vertex blocks, the choice of patch levels and when it is redone, and
// the stitched strips of patches and blocks, decoded back into triangles.
#include "TerrainTestSupport.h"

#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/math/Frustum.h"
#include "SDK/math/Matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace
{
constexpr int kSide = 129; // vertices per block side

// A frustum that holds every point within 1e5 units.
Frustum WholeWorld()
{
    Frustum f;
    f.Update(Matrix::MakeOrtho(-1e5f, 1e5f, -1e5f, 1e5f, -1e5f, 1e5f), Matrix());
    return f;
}

const float kLookDown[4] = {0.0f, 0.0f, 0.0f, 1.0f};

struct Triangle
{
    int a, b, c; // (x, z) of vertex v is (v / 129, v % 129)
};

int VX(int v) { return v / kSide; }
int VZ(int v) { return v % kSide; }

// Twice the signed area seen from above: positive when the front face looks up (+Y).
long long UpArea2(int a, int b, int c)
{
    const long long e1x = VX(b) - VX(a), e1z = VZ(b) - VZ(a);
    const long long e2x = VX(c) - VX(a), e2z = VZ(c) - VZ(a);
    return e1z * e2x - e1x * e2z;
}

// The non-degenerate triangles of a strip, in GL's order (odd triangles swap their first two vertices).
std::vector<Triangle> StripTriangles(const uint16_t* indices, int count)
{
    std::vector<Triangle> out;
    for (int i = 0; i + 2 < count; ++i)
    {
        Triangle t = (i & 1) ? Triangle{indices[i + 1], indices[i], indices[i + 2]}
                             : Triangle{indices[i], indices[i + 1], indices[i + 2]};
        if (UpArea2(t.a, t.b, t.c) != 0)
            out.push_back(t);
    }
    return out;
}

int Gcd(int a, int b) { return b == 0 ? a : Gcd(b, a % b); }

// A tiling of a square of `cells` cells: every triangle faces up, the areas add up to the square and no
// vertex sits inside another triangle's edge (where a crack would open).
void ExpectTiling(const std::vector<Triangle>& triangles, int cells, const char* what)
{
    long long area2 = 0;
    std::set<int> vertices;
    for (const Triangle& t : triangles)
    {
        const long long a = UpArea2(t.a, t.b, t.c);
        EXPECT_GT(a, 0) << what << ": a triangle faces down";
        area2 += a;
        vertices.insert({t.a, t.b, t.c});
    }
    EXPECT_EQ(area2, 2LL * cells * cells) << what;
    for (const Triangle& t : triangles)
        for (auto [p, q] : {std::pair{t.a, t.b}, std::pair{t.b, t.c}, std::pair{t.c, t.a}})
        {
            // The grid points strictly inside the edge.
            const int dx = VX(q) - VX(p), dz = VZ(q) - VZ(p);
            const int g = Gcd(std::abs(dx), std::abs(dz));
            for (int k = 1; k < g; ++k)
            {
                const int v = (VX(p) + k * dx / g) * kSide + VZ(p) + k * dz / g;
                ASSERT_EQ(vertices.count(v), 0u) << what << ": T-junction at (" << VX(v) << ", " << VZ(v) << ")";
            }
        }
}

// A patch at the level with its four neighbours one level coarser where the mask bit (left, right, up,
// down) is set and at its own level otherwise.
struct PatchWithNeighbours
{
    PatchWithNeighbours(int level, int coarserMask)
    {
        centre.currentLod = level;
        centre.firstVertex = 0;
        GeoTerrainPatch** links[4] = {&centre.left, &centre.right, &centre.up, &centre.down};
        for (int side = 0; side < 4; ++side)
        {
            around[side].currentLod = (coarserMask >> side) & 1 ? level + 1 : level;
            *links[side] = &around[side];
        }
    }
    GeoTerrainPatch centre;
    GeoTerrainPatch around[4];
};

// The indices of one patch strip, the trailing join left out as a block's end leaves it out.
std::vector<uint16_t> BuildOne(const PatchWithNeighbours& p, int capacity = 4096, bool* ok = nullptr)
{
    std::vector<uint16_t> indices(size_t(capacity) + 8, 0xBEEF);
    GeoTerrainBlock block;
    const bool built = GeoTerrain::AppendPatchStrip(block, indices.data(), capacity, p.centre);
    if (ok)
        *ok = built;
    int count = block.writePos;
    if (count == block.joinMark)
        count -= 2;
    for (size_t i = size_t(capacity); i < indices.size(); ++i)
        EXPECT_EQ(indices[i], 0xBEEF) << "written past the capacity";
    indices.resize(size_t(std::max(count, 0)));
    return indices;
}
} // namespace

TEST(TerrainVertices, BlocksAtTheirByteOffsetsWithPackedNormals)
{
    // Heights rise by 2 per sample along X and by 1 per sample along Z.
    auto terrain = MakeTerrain(8, 1.0f, Vector3(10.0f, 0.0f, -20.0f), [](int x, int z) { return 2.0f * x + z; });
    ASSERT_EQ(terrain->GetBlocksPerSide(), 2);
    std::vector<uint8_t> bytes(size_t(terrain->GetBlockCount()) * kGeoTerrainBlockVertexBytes);
    terrain->FillVertices(bytes.data());
    struct Sample
    {
        int i, j, x, z;
        int nx, ny, nz; // clamp(trunc(v * 127.5)) of the normalised vector
    } samples[] = {
        // Interior: (-16, 7, -8) / sqrt(369).
        {0, 1, 5, 7, -106, 46, -53},
        // Column 0 clamps its left neighbours: (-8, 7, -8) / sqrt(177).
        {0, 0, 0, 40, -76, 67, -76},
        // The last corner clamps both: (-8, 7, -4) / sqrt(129).
        {1, 1, 128, 128, -89, 78, -44},
    };
    for (const Sample& s : samples)
    {
        const int block = s.i * 2 + s.j;
        EXPECT_EQ(terrain->GetBlock(block)->vertexByteOffset, block * 266256);
        const uint8_t* v = bytes.data() + size_t(block) * 266256 + size_t(s.x * kSide + s.z) * 16;
        float p[3];
        std::memcpy(p, v, sizeof(p));
        const int gx = 128 * s.i + s.x, gz = 128 * s.j + s.z;
        EXPECT_FLOAT_EQ(p[0], 10.0f + gx);
        EXPECT_FLOAT_EQ(p[1], 2.0f * gx + gz);
        EXPECT_FLOAT_EQ(p[2], -20.0f + gz);
        EXPECT_NEAR(int8_t(v[12]), s.nx, 1) << gx << ", " << gz;
        EXPECT_NEAR(int8_t(v[13]), s.ny, 1);
        EXPECT_NEAR(int8_t(v[14]), s.nz, 1);
        EXPECT_EQ(v[15], 0);
    }
}

TEST(TerrainVertices, NormalComponentsPackTruncatedAndClamped)
{
    const struct
    {
        float v;
        int packed;
    } cases[] = {{0.0f, 0}, {1.0f, 127}, {-1.0f, -127}, {0.5f, 63}, {-0.5f, -63}, {0.999f, 127}, {2.0f, 127}};
    for (const auto& c : cases)
        EXPECT_EQ(GeoTerrain::PackNormalComponent(c.v), c.packed) << c.v;
}

TEST(TerrainVisibility, LevelsComeFromTheLodTable)
{
    for (int mode = 0; mode < 4; ++mode)
    {
        auto terrain = MakeTerrain(8, 1.0f, Vector3(), [](int, int) { return 5.0f; }, 1.0f, mode);
        terrain->ComputePatchBounds();
        const int p = terrain->GetPatchesPerSide();
        const int row = 2, column = 5;
        const Vector3 camera(column * 32.0f + 3.0f, 50.0f, row * 32.0f + 7.0f);
        terrain->UpdateVisibility(WholeWorld(), camera, kLookDown, 1.0f);
        EXPECT_EQ(terrain->GetVisiblePatchCount(), p * p);
        for (int z = 0; z < p; ++z)
            for (int x = 0; x < p; ++x)
            {
                const int expected = std::clamp(terrain->GetLodTableEntry(std::abs(z - row), std::abs(x - column)), 0, 4);
                EXPECT_EQ(terrain->GetPatch(z * p + x)->currentLod, expected) << "mode " << mode << " " << x << "," << z;
            }
    }
}

TEST(TerrainVisibility, RebuildsOnlyOnItsTriggers)
{
    const float turned[4] = {0.0f, 0.0998f, 0.0f, 0.995f}; // about 11 degrees about Y
    const float slightlyTurned[4] = {0.0f, 0.004f, 0.0f, 0.99999f};
    const struct
    {
        const char* what;
        Vector3 camera;
        const float* orientation;
        float fov;
        bool rebuilt[3]; // on the first, second and third call after a rebuild
    } cases[] = {
        {"nothing changes", {100, 50, 100}, kLookDown, 1.0f, {false, false, true}},
        {"moves inside its patch", {110, 50, 120}, kLookDown, 1.0f, {false, false, true}},
        {"moves to the next patch", {140, 50, 100}, kLookDown, 1.0f, {true, false, false}},
        {"widens the view by 4 degrees", {100, 50, 100}, kLookDown, 1.0f + 0.0698f, {true, false, false}},
        {"widens the view by 2 degrees", {100, 50, 100}, kLookDown, 1.0f + 0.0349f, {false, false, true}},
        {"narrows the view", {100, 50, 100}, kLookDown, 0.5f, {false, false, true}},
        {"turns", {100, 50, 100}, turned, 1.0f, {true, false, false}},
        {"turns a little", {100, 50, 100}, slightlyTurned, 1.0f, {false, false, true}},
    };
    for (const auto& c : cases)
    {
        auto terrain = MakeTerrain(8, 1.0f, Vector3(), [](int, int) { return 5.0f; });
        terrain->ComputePatchBounds();
        terrain->UpdateVisibility(WholeWorld(), Vector3(100, 50, 100), kLookDown, 1.0f);
        ASSERT_EQ(terrain->GetFramesSinceRebuild(), 0);
        bool seen[3];
        for (int call = 0; call < 3; ++call)
        {
            terrain->UpdateVisibility(WholeWorld(), c.camera, c.orientation, c.fov);
            seen[call] = terrain->GetFramesSinceRebuild() == 0;
        }
        for (int call = 0; call < 3; ++call)
            EXPECT_EQ(seen[call], c.rebuilt[call]) << c.what << ", call " << call + 1;
    }
}

TEST(TerrainStrips, EveryPatchTilesWithinItsBoundAndMeetsCoarserNeighbours)
{
    for (int level = 0; level <= kGeoTerrainMaxLevel; ++level)
    {
        const int s = 1 << level;
        for (int mask = 0; mask < (level < kGeoTerrainMaxLevel ? 16 : 1); ++mask)
        {
            PatchWithNeighbours p(level, mask);
            const std::vector<uint16_t> indices = BuildOne(p);
            const std::string what = "level " + std::to_string(level) + " mask " + std::to_string(mask);
            EXPECT_LE(int(indices.size()), GeoTerrain::PatchIndexBound(p.centre)) << what;
            ExpectTiling(StripTriangles(indices.data(), int(indices.size())), 32, what.c_str());
            // The vertices on each side: every 2s along a coarser neighbour, every s otherwise.
            std::set<int> onSide[4];
            for (uint16_t v : indices)
            {
                if (VX(v) == 0)
                    onSide[GEO_TERRAIN_LEFT].insert(VZ(v));
                if (VX(v) == 32)
                    onSide[GEO_TERRAIN_RIGHT].insert(VZ(v));
                if (VZ(v) == 0)
                    onSide[GEO_TERRAIN_UP].insert(VX(v));
                if (VZ(v) == 32)
                    onSide[GEO_TERRAIN_DOWN].insert(VX(v));
            }
            for (int side = 0; side < 4; ++side)
            {
                const int step = (mask >> side) & 1 ? 2 * s : s;
                std::set<int> expected;
                for (int t = 0; t <= 32; t += step)
                    expected.insert(t);
                EXPECT_EQ(onSide[side], expected) << what << " side " << side;
            }
        }
    }
}

TEST(TerrainStrips, WritesStopAtTheCapacity)
{
    PatchWithNeighbours p(1, 0);
    bool ok = true;
    BuildOne(p, GeoTerrain::PatchIndexBound(p.centre) / 2, &ok);
    EXPECT_FALSE(ok);
    const std::vector<uint16_t> whole = BuildOne(p, GeoTerrain::PatchIndexBound(p.centre), &ok);
    EXPECT_TRUE(ok) << "the bound is enough";
    EXPECT_EQ(GeoTerrain::LevelIndexBound(0), 2180);
    EXPECT_EQ(GeoTerrain::LevelIndexBound(4), 20);
    GeoTerrainPatch hidden;
    EXPECT_EQ(GeoTerrain::PatchIndexBound(hidden), 0);
}

TEST(TerrainStrips, BlocksTileTheirGroundAndCulledOnesTakeNoSpace)
{
    // Block (0, 0) lies wholly below -10 and is not drawn from above; the rest is ordinary ground.
    auto terrain = MakeTerrain(8, 2.0f, Vector3(), [](int x, int z) { return x <= 128 && z <= 128 ? -40.0f : 3.0f; });
    terrain->ComputePatchBounds();
    const Vector3 camera(300.0f, 60.0f, 200.0f);
    terrain->UpdateVisibility(WholeWorld(), camera, kLookDown, 1.0f);
    ASSERT_EQ(terrain->GetVisiblePatchCount(), 64 - 16);
    const GeoTerrainBlock* culled = terrain->GetBlock(0);
    EXPECT_EQ(culled->indexEnd, culled->indexBegin);
    EXPECT_EQ(terrain->GetBlock(1)->indexBegin, culled->indexBegin) << "the next block starts where it began";
    int total = 0;
    std::set<int> levels;
    for (int i = 1; i < terrain->GetBlockCount(); ++i)
    {
        const GeoTerrainBlock* block = terrain->GetBlock(i);
        const int count = (block->indexEnd - block->indexBegin) / 2;
        total += count;
        for (const GeoTerrainPatch* patch : block->patches)
            levels.insert(patch->currentLod);
        const uint16_t* indices = GeoTerrain::GetIndexScratch() + block->indexBegin / 2;
        ExpectTiling(StripTriangles(indices, count), 128, ("block " + std::to_string(i)).c_str());
    }
    EXPECT_GE(levels.size(), 3u) << "the blocks mix detail levels";
    EXPECT_EQ(terrain->GetDrawnIndexCount(), total);

    // From below height 0 the low block is drawn too, once the third frame redoes the choice.
    for (int frame = 0; frame < 3; ++frame)
        terrain->UpdateVisibility(WholeWorld(), Vector3(300.0f, -60.0f, 200.0f), kLookDown, 1.0f);
    EXPECT_GT(terrain->GetBlock(0)->indexEnd, terrain->GetBlock(0)->indexBegin);
}

TEST(TerrainStrips, BelowOneBlockNothingIsDrawn)
{
    auto small = MakeTerrain(6, 1.0f, Vector3(), [](int, int) { return 1.0f; });
    small->ComputePatchBounds();
    small->UpdateVisibility(WholeWorld(), Vector3(30, 20, 30), kLookDown, 1.0f);
    EXPECT_EQ(small->GetBlockCount(), 0);
    EXPECT_EQ(small->GetDrawnIndexCount(), 0);
    std::vector<uint8_t> none(16, 0xAB);
    small->FillVertices(none.data());
    EXPECT_EQ(none[0], 0xAB) << "no block, no vertex";
}

TEST(TerrainLevelErrors, EachLevelMeasuresTheSamplesItLeavesOut)
{
    // Heights that every level's triangles carry exactly (a plane), and bumps that only finer levels keep:
    // a bump at an odd sample is lost from level 1 on, one at a multiple of 8 (not 16) only at level 4.
    const struct
    {
        const char* what;
        std::function<float(int, int)> height;
        float errors[5];
    } cases[] = {
        {"plane", [](int x, int z) { return 0.5f * x - 0.25f * z + 3.0f; }, {0, 0, 0, 0, 0}},
        {"bump at an odd sample", [](int x, int z) { return x == 5 && z == 9 ? 2.0f : 0.0f; }, {0, 2, 2, 2, 2}},
        // A level whose grid keeps the bump's sample still spreads it over wider triangles: its samples one
        // step of the finest level away show (s - 1) / s of the bump.
        {"bump at a multiple of 8", [](int x, int z) { return x == 8 && z == 24 ? -3.0f : 0.0f; },
         {0, 1.5f, 2.25f, 2.625f, 3}},
        {"bump at a multiple of 4", [](int x, int z) { return x == 4 && z == 4 ? 1.0f : 0.0f; }, {0, 0.5f, 0.75f, 1, 1}},
    };
    for (const auto& c : cases)
    {
        auto terrain = MakeTerrain(7, 1.0f, Vector3(), c.height);
        terrain->ComputePatchBounds();
        const GeoTerrainPatch* patch = terrain->GetPatch(0);
        for (int level = 0; level <= 4; ++level)
            EXPECT_NEAR(patch->levelError[level], c.errors[level], 1e-4f) << c.what << ", level " << level;
        EXPECT_EQ(terrain->GetPatch(5)->levelError[4], 0.0f) << c.what << ": a patch away from the bump";
    }

    // Writing heights brings the errors of the patches under the disc up to date.
    auto terrain = MakeTerrain(7, 1.0f, Vector3(), [](int, int) { return 0.0f; });
    terrain->ComputePatchBounds();
    Array<Vector3> samples;
    terrain->CollectSamplesInRadius(33.0f, 1.0f, 0.5f, &samples, false);
    ASSERT_EQ(samples.count, 1);
    samples[0].y = 4.0f;
    terrain->WriteSamplesInRadius(33.0f, 1.0f, 0.5f, &samples, false);
    EXPECT_NEAR(terrain->GetPatch(1)->levelError[1], 4.0f, 1e-4f) << "the patch holding the sample (33, 1)";
    EXPECT_EQ(terrain->GetPatch(0)->levelError[4], 0.0f);
}

TEST(TerrainLevelErrors, TheCoarsestLevelWithinTheProjectedError)
{
    GeoTerrainPatch patch;
    const float errors[5] = {0.0f, 0.1f, 0.4f, 1.6f, 6.4f};
    std::copy(errors, errors + 5, patch.levelError);
    // errorPerDistance 0.01: one limit's worth of pixels spans 0.01 units at distance 1.
    const struct
    {
        float distance;
        int level;
    } cases[] = {{0.0f, 0}, {9.9f, 0}, {10.5f, 1}, {39.5f, 1}, {40.5f, 2}, {159.0f, 2}, {161.0f, 3}, {639.0f, 3},
                 {641.0f, 4}, {1e6f, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(GeoTerrain::LevelWithinError(patch, c.distance, 0.01f), c.level) << c.distance;
    EXPECT_EQ(GeoTerrain::LevelWithinError(patch, 1e6f, 0.0f), 0) << "no limit keeps every level's detail";

    // One pixel of a 720-line view of 90 degrees is 2 / 720 units at distance 1; no limit, no view: 0.
    EXPECT_NEAR(GeoTerrain::ErrorPerDistance(1.0f, 1.5707964f, 720.0f), 2.0f / 720.0f, 1e-6f);
    EXPECT_NEAR(GeoTerrain::ErrorPerDistance(2.0f, 1.5707964f, 360.0f), 4.0f / 360.0f, 1e-6f);
    EXPECT_EQ(GeoTerrain::ErrorPerDistance(0.0f, 1.0f, 720.0f), 0.0f);
    EXPECT_EQ(GeoTerrain::ErrorPerDistance(1.0f, 0.0f, 720.0f), 0.0f);
    EXPECT_EQ(GeoTerrain::ErrorPerDistance(1.0f, 1.0f, 0.0f), 0.0f);

    // The distance is to the patch's box: zero inside it, along the nearest face or corner outside.
    patch.bounds.Set(Vector3(10.0f, 0.0f, 10.0f), Vector3(5.0f, 2.0f, 5.0f));
    EXPECT_EQ(GeoTerrain::DistanceToPatch(patch, Vector3(12.0f, 1.0f, 8.0f)), 0.0f);
    EXPECT_FLOAT_EQ(GeoTerrain::DistanceToPatch(patch, Vector3(10.0f, 12.0f, 10.0f)), 10.0f);
    EXPECT_FLOAT_EQ(GeoTerrain::DistanceToPatch(patch, Vector3(18.0f, 2.0f, 19.0f)), 5.0f);
}

TEST(TerrainLevelErrors, FarGroundCoarsensWithNeighboursOneLevelApart)
{
    // Rolling hills over 512 cells of 4 units, seen from a low camera near one corner.
    auto hills = [](int x, int z) {
        return 20.0f * std::sin(x * 0.03f) * std::cos(z * 0.02f) + 0.3f * std::sin(x * 0.9f + z);
    };
    for (int mode = 0; mode < 4; ++mode)
    {
        auto terrain = MakeTerrain(9, 4.0f, Vector3(), hills, 1.0f, mode);
        terrain->ComputePatchBounds();
        const int p = terrain->GetPatchesPerSide();
        const Vector3 camera(40.0f, 30.0f, 40.0f);
        terrain->UpdateVisibility(WholeWorld(), camera, kLookDown, 1.0f);
        const std::vector<int> tableOnly = [&] {
            std::vector<int> levels;
            for (int i = 0; i < p * p; ++i)
                levels.push_back(terrain->GetPatch(i)->currentLod);
            return levels;
        }();

        terrain->SetLevelErrorLimit(1.0f);
        for (int frame = 0; frame < 3; ++frame)
            terrain->UpdateVisibility(WholeWorld(), camera, kLookDown, 1.0f);
        const float perDistance = GeoTerrain::ErrorPerDistance(1.0f, 1.0f, 720.0f);
        std::set<int> levels;
        for (int z = 0; z < p; ++z)
            for (int x = 0; x < p; ++x)
            {
                const GeoTerrainPatch* patch = terrain->GetPatch(z * p + x);
                const int level = patch->currentLod;
                if (level < 0)
                    continue; // lies below -10: not drawn from above
                levels.insert(level);
                EXPECT_GE(level, tableOnly[z * p + x]) << "never finer than the table: " << x << "," << z;
                // Within the error unless a finer neighbour or the table held it back.
                const float allowed = GeoTerrain::DistanceToPatch(*patch, camera) * perDistance;
                if (level > tableOnly[z * p + x])
                {
                    EXPECT_LE(patch->levelError[level], allowed) << x << "," << z;
                }
                for (const GeoTerrainPatch* n : {patch->left, patch->right, patch->up, patch->down})
                    if (n->currentLod >= 0)
                    {
                        EXPECT_LE(std::abs(n->currentLod - level), 1) << "mode " << mode << " at " << x << "," << z;
                    }
            }
        EXPECT_EQ(terrain->GetPatch(0)->currentLod, tableOnly[0]) << "the camera's own patch";
        EXPECT_GE(levels.size(), 3u) << "mode " << mode;
        EXPECT_EQ(*levels.rbegin(), 4) << "the far corner drops to the coarsest level";

        // Every block whose patches are all drawn still tiles its ground, stitched across the level
        // boundaries.
        int tiled = 0;
        for (int i = 0; i < terrain->GetBlockCount(); ++i)
        {
            const GeoTerrainBlock* block = terrain->GetBlock(i);
            if (std::any_of(std::begin(block->patches), std::end(block->patches),
                            [](const GeoTerrainPatch* patch) { return patch->currentLod < 0; }))
                continue;
            ++tiled;
            const int count = (block->indexEnd - block->indexBegin) / 2;
            const uint16_t* indices = GeoTerrain::GetIndexScratch() + block->indexBegin / 2;
            ExpectTiling(StripTriangles(indices, count), 128, ("block " + std::to_string(i)).c_str());
        }
        EXPECT_GE(tiled, 4) << "mode " << mode;
    }
}
