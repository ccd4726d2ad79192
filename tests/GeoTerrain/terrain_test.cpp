/*
 * Checks the terrain's height data and everything derived from it: loading and exporting samples,
 * point, segment and disc queries, level tables, patch and block layout, copies, texture slots and
 * grid tiling. Each test builds its own small terrain, directly or through MakeTerrain with a
 * height function, and compares the answers with values worked out by hand. A terrain of exponent
 * k has 2^k cells and 2^k + 1 samples per side, so most tests use k = 4 with 17 x 17 = 289
 * samples. Tests that read patch height ranges call ComputePatchBounds first, because those ranges
 * come from the heights.
 */
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GeoTerrain/TerrainHeightMap.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "GeoTerrain/TerrainTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace
{
// Holds bytes as a detected height map of the given width.
void FillMap(TerrainHeightMap& map, const std::vector<uint8_t>& bytes)
{
    // Whatever the map held is released before its pointer is overwritten; the new array then
    // belongs to the map.
    map.Free();
    map.data = new uint8_t[bytes.size()];
    std::memcpy(map.data, bytes.data(), bytes.size());
    map.byteCount = static_cast<int32_t>(bytes.size());
    // The sample width follows from the byte count: 289 bytes are a 17 x 17 map of 1-byte samples,
    // 578 bytes one of 2-byte samples. A failure here leaves this helper but does not stop the
    // calling test.
    ASSERT_TRUE(map.DetectFormat());
}

// The length must not be zero. Callers pass the cell size as y, which keeps it above zero even for
// flat ground.
Vector3 Unit(float x, float y, float z)
{
    const float l = std::sqrt(x * x + y * y + z * z);
    return Vector3(x / l, y / l, z / l);
}

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance, const char* what)
{
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}
} // namespace

TEST(TerrainHeights, SamplesBecomeHeightsByWidthByteOrderAndFilePosition)
{
    // A 1-byte step is 3.90625 units, so 255 gives 996.09375 and 1 at scale 2 gives 7.8125. A
    // 2-byte step is 0.015259022, which puts 65535 at 1000. The bytes 01 00 read as 256 with the
    // high byte first and as 1 with the low byte first.
    const struct
    {
        int width;
        uint8_t littleEndian;
        uint8_t b0, b1;
        float scale;
        float expected;
    } cases[] = {
        {1, 0, 255, 0, 1.0f, 996.09375f},
        {1, 0, 1, 0, 2.0f, 7.8125f},
        {2, 0, 0xFF, 0xFF, 1.0f, 1000.0f},
        {2, 0, 0x01, 0x00, 1.0f, 256 * 0.015259022f},
        {2, 1, 0x01, 0x00, 1.0f, 0.015259022f},
    };
    for (const auto& c : cases)
    {
        // The sample sits at file position z * 17 + x = 2 * 17 + 5: grid column 5, row 2.
        std::vector<uint8_t> bytes(289 * c.width, 0);
        // Offsets count samples, so they are multiplied by the width. All other samples stay 0 and
        // must load as the bare base height.
        bytes[(2 * 17 + 5) * c.width] = c.b0;
        if (c.width == 2)
            bytes[(2 * 17 + 5) * 2 + 1] = c.b1;
        TerrainHeightMap map;
        FillMap(map, bytes);
        // Set after FillMap, so that the case's byte order is the one in force when the heights
        // are loaded.
        map.littleEndian = c.littleEndian;
        GeoTerrain terrain(4, 1.0f, c.scale, Vector3(0.0f, 3.0f, 0.0f), nullptr, 0);
        ASSERT_TRUE(terrain.LoadHeights(map));
        // The terrain's base height of 3 is added after scaling; the height scale does not touch
        // it.
        EXPECT_FLOAT_EQ(terrain.GetGridHeight(5, 2), c.expected + 3.0f) << c.width << " " << int(c.b0);
        // The mirrored position (2, 5) still holds sample 0, so a load that swapped x and z would
        // fail here.
        EXPECT_EQ(terrain.GetGridHeight(2, 5), 3.0f);
    }
    TerrainHeightMap wrongK;
    // 1089 is 33 x 33, a well-formed map for k = 5, so the format is detected and the refusal
    // comes from the k = 4 terrain.
    FillMap(wrongK, std::vector<uint8_t>(1089, 1));
    GeoTerrain terrain(4, 1.0f, 1.0f, Vector3(), nullptr, 0);
    EXPECT_FALSE(terrain.LoadHeights(wrongK)) << "a map of another size";
}

// A 2 x 2 cell corner of a terrain whose origin is not a multiple of the cell size.
TEST(TerrainQueries, HeightAndNormalMatchHandComputedValues)
{
    const Vector3 origin(0.5f, 10.0f, -3.5f);
    const float c = 2.0f;
    // h(x, z) for x, z in 0..2; zero elsewhere.
    const float h[3][3] = {{0, 4, 0}, {2, 8, 0}, {1, 3, 0}}; // h[x][z]
    // The function gives absolute heights: the origin's y of 10 is not added to them, and the
    // expected values below are plain mixes of h.
    auto terrain = MakeTerrain(4, c, origin, [&](int x, int z) { return x <= 2 && z <= 2 ? h[x][z] : 0.0f; });
    // Each cell is split along the diagonal from (1, 0) to (0, 1). With fractions fx + fz < 1 the
    // height is h00 + fx * (h10 - h00) + fz * (h01 - h00), so (0.5, 0.25) gives 0 + 1 + 1 = 2.
    // Past the diagonal it is measured back from h11: (0.75, 0.5) gives 8 - 0.25 * 4 - 0.5 * 6 =
    // 4. Normals are (-rise along x, cell size, -rise along z), normalised. On the diagonal both
    // triangles give the height 3, so the normal alone tells which one was used.
    const struct
    {
        float cx, cz; // cells from the origin
        float height;
        Vector3 normal;
    } cases[] = {
        {0.5f, 0.25f, 2.0f, Unit(-2, c, -4)},   // first triangle
        {0.75f, 0.5f, 4.0f, Unit(-4, c, -6)},   // second triangle
        {0.5f, 0.5f, 3.0f, Unit(-4, c, -6)},    // the diagonal takes the second triangle
        {1.25f, 0.5f, 4.75f, Unit(1, c, -6)},   // cell (1, 0)
        {0.0f, 0.0f, 0.0f, Unit(-2, c, -4)},    // a sample itself
    };
    for (const auto& t : cases)
    {
        const float x = origin.x + t.cx * c;
        const float z = origin.z + t.cz * c;
        EXPECT_FLOAT_EQ(terrain->GetHeight(x, z), t.height) << t.cx << ", " << t.cz;
        Vector3 n;
        terrain->GetNormal(x, z, &n);
        ExpectNear(n, t.normal, 2e-5f, "normal");
        Vector3 n2;
        EXPECT_FLOAT_EQ(terrain->GetHeightAndNormal(x, z, &n2), t.height);
        ExpectNear(n2, t.normal, 2e-5f, "normal of the combined query");
        // Truncation finds the cell because the offsets are not negative. GetHeightInCell takes
        // the row (z) before the column (x), the reverse of the h[x][z] table.
        const int column = static_cast<int>(t.cx);
        const int row = static_cast<int>(t.cz);
        EXPECT_FLOAT_EQ(terrain->GetHeightInCell(x, z, row, column), t.height);
        EXPECT_EQ(terrain->GetSampleHeight(x, z), h[column][row]);
        // Moves x to 0.99 of the way across the same cell, where the sample height must still be
        // that of the cell's low corner.
        EXPECT_EQ(terrain->GetSampleHeight(x + 0.99f * c - (t.cx - column) * c, z), h[column][row])
            << "constant within the cell";
    }
    // Rows run from 0 to 15 here, so row 16 is the first one past the end.
    EXPECT_EQ(terrain->GetHeightInCell(0, 0, 16, 0), origin.y) << "a cell outside the grid";
}

TEST(TerrainQueries, OutsideTheGridAnswersTheBaseHeightAndUp)
{
    const Vector3 origin(10.0f, 5.0f, -20.0f);
    auto terrain = MakeTerrain(4, 2.0f, origin, [](int, int) { return 50.0f; });
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The grid covers x from 10 up to, but not including, 42. The far edge itself counts as
    // outside, since no cell starts there.
    const float far = origin.x + 16 * 2.0f;
    // Besides plain misses, NaN fails every ordered comparison and 1e30 does not fit an int, so
    // both have to be rejected without relying on a cell index made from them.
    const struct
    {
        float x, z;
    } outside[] = {{far, 0.0f}, {origin.x - 0.01f, 0.0f}, {20.0f, origin.z + 32.0f}, {nan, 0.0f}, {20.0f, 1e30f}};
    for (const auto& p : outside)
    {
        EXPECT_EQ(terrain->GetHeight(p.x, p.z), origin.y) << p.x << ", " << p.z;
        EXPECT_EQ(terrain->GetSampleHeight(p.x, p.z), origin.y);
        Vector3 n;
        terrain->GetNormal(p.x, p.z, &n);
        EXPECT_EQ(n, Vector3(0.0f, 1.0f, 0.0f));
        EXPECT_EQ(terrain->GetHeightAndNormal(p.x, p.z, &n), origin.y);
        EXPECT_EQ(n, Vector3(0.0f, 1.0f, 0.0f));
    }
    EXPECT_EQ(terrain->GetHeight(far - 0.001f, -10.0f), 50.0f) << "just inside the far edge";
}

TEST(TerrainRoughen, LowersInteriorSamplesByTheFixedSequence)
{
    auto terrain = MakeTerrain(4, 1.0f, Vector3(), [](int, int) { return 0.0f; });
    // Amounts of zero and below must leave every sample as it was.
    terrain->Roughen(0.0f);
    terrain->Roughen(-2.0f);
    for (int x = 0; x <= 16; ++x)
        for (int z = 0; z <= 16; ++z)
            ASSERT_EQ(terrain->GetGridHeight(x, z), 0.0f);

    terrain->Roughen(1.0f);
    // Neighbouring samples along z get different values from the sequence. The amount is
    // subtracted, so flat ground at 0 ends between -1 and 0.
    EXPECT_NEAR(terrain->GetGridHeight(1, 1), -0.3800954f, 1e-6f);
    EXPECT_NEAR(terrain->GetGridHeight(1, 2), -0.7200547f, 1e-6f);
    EXPECT_NEAR(terrain->GetGridHeight(1, 3), -0.8737517f, 1e-6f);
    for (int x = 0; x <= 16; ++x)
    {
        for (int z = 0; z <= 16; ++z)
        {
            const float h = terrain->GetGridHeight(x, z);
            // Border samples keep their heights; the lowering applies to x and z from 1 to 15.
            if (x == 0 || z == 0 || x == 16 || z == 16)
                EXPECT_EQ(h, 0.0f) << "border " << x << ", " << z;
            else
                EXPECT_TRUE(h <= 0.0f && h > -1.0f) << x << ", " << z;
        }
    }
    // The first terrain had two calls without effect before this amount and the second had none,
    // yet their heights must match bit for bit. The sequence therefore starts afresh and does not
    // depend on earlier calls.
    auto again = MakeTerrain(4, 1.0f, Vector3(), [](int, int) { return 0.0f; });
    again->Roughen(1.0f);
    EXPECT_EQ(std::memcmp(again->GetHeights(), terrain->GetHeights(), 17 * 17 * sizeof(float)), 0)
        << "the same on every load";
}

TEST(TerrainExport, SamplesRoundTripAndRefuseShortBuffers)
{
    std::vector<uint8_t> one(289), two(578);
    // 37 is odd, so 256 consecutive values of i produce each byte value once. With 289 samples,
    // all 256 possible 1-byte samples make the round trip.
    for (size_t i = 0; i < one.size(); ++i)
        one[i] = static_cast<uint8_t>(i * 37 + 11);
    for (size_t i = 0; i < two.size(); ++i)
        two[i] = static_cast<uint8_t>(i * 53 + 5);
    GeoTerrain terrain(4, 1.0f, 2.0f, Vector3(0.0f, 7.0f, 0.0f), nullptr, 0);

    ASSERT_TRUE(terrain.ImportHeights(one.data(), one.size(), 1));
    std::vector<uint8_t> out(289, 0xEE);
    ASSERT_TRUE(terrain.ExportHeights(out.data(), out.size(), 1));
    EXPECT_EQ(out, one) << "1-byte samples round-trip exactly";

    ASSERT_TRUE(terrain.ImportHeights(two.data(), two.size(), 2));
    std::vector<uint8_t> out2(578);
    ASSERT_TRUE(terrain.ExportHeights(out2.data(), out2.size(), 2));
    for (size_t i = 0; i < 578; i += 2)
    {
        // Both buffers hold the high byte first. A difference of one step is allowed because the
        // value passes through floats with the scale and base height applied and removed again.
        const int was = two[i] << 8 | two[i + 1];
        const int now = out2[i] << 8 | out2[i + 1];
        ASSERT_LE(std::abs(was - now), 1) << i;
    }

    // Short buffers and other widths are refused and nothing moves.
    const float before = terrain.GetGridHeight(3, 4);
    // One byte less than the 289 the grid needs. The fill pattern shows that a refused export
    // writes nothing, not even the part that would fit.
    std::vector<uint8_t> untouched(288, 0xAB);
    EXPECT_FALSE(terrain.ExportHeights(untouched.data(), untouched.size(), 1));
    EXPECT_EQ(untouched, std::vector<uint8_t>(288, 0xAB));
    EXPECT_FALSE(terrain.ExportHeights(out.data(), out.size(), 3));
    EXPECT_FALSE(terrain.ImportHeights(one.data(), one.size() - 1, 1));
    EXPECT_FALSE(terrain.ImportHeights(one.data(), one.size(), 3));
    // At 4 bytes per sample the grid would need 1156 bytes, so these 578 are too few. Export does
    // accept a width of 4 when the buffer is large enough.
    EXPECT_FALSE(terrain.ImportHeights(two.data(), two.size(), 4));
    EXPECT_EQ(terrain.GetGridHeight(3, 4), before);
}

TEST(TerrainExport, BaseHeightIsSampleZeroInEveryWidth)
{
    // The ground lies exactly at the base height, so removing the base leaves zero whatever the
    // scale of 3 does.
    auto terrain = MakeTerrain(4, 1.0f, Vector3(0.0f, -42.5f, 0.0f), [](int, int) { return -42.5f; }, 3.0f);
    for (int width : {1, 2, 4})
    {
        // The nonzero fill makes a byte that was not written show up against the expected zeros.
        std::vector<uint8_t> out(289 * width, 0x55);
        ASSERT_TRUE(terrain->ExportHeights(out.data(), out.size(), width));
        EXPECT_EQ(out, std::vector<uint8_t>(out.size(), 0)) << width;
    }
    // Heights outside a width's range take its nearest end.
    terrain->SetGridHeight(0, 0, -100.0f);
    // Samples are stored at z * 17 + x, so (1, 0) is byte 1. The first height lies below the base
    // of -42.5 and the second far above the 1-byte range.
    terrain->SetGridHeight(1, 0, 1e9f);
    std::vector<uint8_t> out(289);
    ASSERT_TRUE(terrain->ExportHeights(out.data(), out.size(), 1));
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 255);
}

TEST(TerrainExport, ToMapUsesTheMapsWidthScaleAndByteOrder)
{
    auto terrain = MakeTerrain(4, 1.0f, Vector3(), [](int x, int z) { return (x * 17 + z) * 3.90625f; });
    TerrainHeightMap byteMap;
    FillMap(byteMap, std::vector<uint8_t>(289, 0));
    terrain->SetGridHeight(2, 1, 996.09375f); // sample 255 of a 1-byte load
    ASSERT_TRUE(terrain->ExportHeightsToMap(byteMap));
    // Loading steps by 1000 / 256 per sample, but this export multiplies by 255 / 1000: 996.09375
    // becomes 254.004 and is stored as 254. Unlike ExportHeights, this path does not give the
    // loaded 255 back.
    EXPECT_EQ(byteMap.data[1 * 17 + 2], 254) << "1-byte maps scale by 255";
    EXPECT_EQ(byteMap.data[0], 0);

    TerrainHeightMap big, little;
    FillMap(big, std::vector<uint8_t>(578, 0));
    FillMap(little, std::vector<uint8_t>(578, 0));
    little.littleEndian = 1;
    ASSERT_TRUE(terrain->ExportHeightsToMap(big));
    ASSERT_TRUE(terrain->ExportHeightsToMap(little));
    bool anyHighByte = false;
    // The two maps must hold the same samples with each pair of bytes swapped.
    for (int i = 0; i < 578; i += 2)
    {
        EXPECT_EQ(big.data[i], little.data[i + 1]);
        EXPECT_EQ(big.data[i + 1], little.data[i]);
        anyHighByte = anyHighByte || big.data[i] != 0;
    }
    // Two maps left all zero would also pass the swapped comparison, so at least one high byte has
    // to be set.
    EXPECT_TRUE(anyHighByte);

    TerrainHeightMap empty;
    // Gives the map a valid width, so that what is wrong with it is that it holds no samples.
    empty.bytesPerSample = 1;
    EXPECT_FALSE(terrain->ExportHeightsToMap(empty));
    TerrainHeightMap shortMap;
    FillMap(shortMap, std::vector<uint8_t>(289, 9));
    // 289 samples of 2 bytes need 578 bytes, while the map still owns 289. The export has to be
    // refused before the first write, as the untouched 9 shows.
    shortMap.bytesPerSample = 2; // the bytes of a 1-byte map are too few for 2-byte samples
    EXPECT_FALSE(terrain->ExportHeightsToMap(shortMap));
    EXPECT_EQ(shortMap.data[0], 9);
}

TEST(TerrainTables, LodAndDistanceTablesByModeAndOffset)
{
    // Entries are indexed by the distance in patches along each axis. They are raw values and may
    // be negative, as -4 in mode 0 shows, so a reader that wants a level has to clamp them.
    const struct
    {
        int mode;
        int lod00, lod13, lod77;
    } cases[] = {{0, -4, 0, 2}, {1, 0, 0, 1}, {2, 0, 0, 0}, {3, 0, 0, 0}};
    for (const auto& c : cases)
    {
        GeoTerrain terrain(8, 2.0f, 1.0f, Vector3(), nullptr, c.mode);
        ASSERT_EQ(terrain.GetPatchesPerSide(), 8);
        EXPECT_EQ(terrain.GetLodTableEntry(0, 0), c.lod00) << c.mode;
        EXPECT_EQ(terrain.GetLodTableEntry(1, 3), c.lod13) << c.mode;
        EXPECT_EQ(terrain.GetLodTableEntry(7, 7), c.lod77) << c.mode;
        EXPECT_EQ(terrain.GetDistanceTableEntry(0, 0), 0.0f);
        // The square root is the fast approximation: within a few parts per million.
        EXPECT_NEAR(terrain.GetDistanceTableEntry(1, 3), std::sqrt(10.0f) * 64.0f, 1e-5f * 203.0f);
        // A patch is 32 cells of 2 units, or 64 units, wide. Entry (7, 7) is sqrt(49 + 49) * 64,
        // about 634, and the tolerance is scaled to that size.
        EXPECT_NEAR(terrain.GetDistanceTableEntry(7, 7), std::sqrt(98.0f) * 64.0f, 1e-5f * 634.0f);
    }
    // A shift count below zero wraps to 31 instead of shifting by a negative amount.
    GeoTerrain big(11, 1.0f, 1.0f, Vector3(), nullptr, 1);
    EXPECT_EQ(big.GetLodTableEntry(63, 63), 0);

    AssertCounter asserts;
    // An unknown mode raises one assert and falls back to mode 0 instead of leaving the terrain
    // without a table.
    GeoTerrain odd(8, 2.0f, 1.0f, Vector3(), nullptr, 7);
    EXPECT_EQ(asserts.Count(), 1);
    // rfind with start position 0 can match only at the front, which makes this a test for the
    // prefix.
    EXPECT_EQ(g_terrainAssertText.rfind("Expression: 0\n", 0), 0u) << g_terrainAssertText;
    EXPECT_EQ(odd.GetLodMode(), 0);
    EXPECT_EQ(odd.GetLodTableEntry(1, 3), 0);
    // The table has 8 entries per axis. Each read outside it answers 0 and raises one assert,
    // which with the one from the constructor makes 3.
    EXPECT_EQ(odd.GetLodTableEntry(8, 0), 0);
    EXPECT_EQ(odd.GetLodTableEntry(0, -1), 0);
    EXPECT_EQ(asserts.Count(), 3);
}

TEST(TerrainLayout, PatchesNeighboursBlocksAndBounds)
{
    GeoTerrain terrain(8, 2.0f, 1.0f, Vector3(-100.0f, 0.0f, 50.0f), nullptr, 0);
    // 256 cells of 2 units are 512 across. The vertical half stays 0 because no heights have been
    // measured yet.
    EXPECT_EQ(terrain.GetBounds().half, Vector3(256.0f, 0.0f, 256.0f));
    const GeoTerrainPatch* p0 = terrain.GetPatch(0);
    // Half a patch is 32 units, so the centre is (-100 + 32, 50 + 32).
    EXPECT_EQ(p0->bounds.centre, Vector3(-68.0f, 0.0f, 82.0f));
    // Where the grid ends, a link points back to the patch itself. Code that follows links needs
    // no null check but has to recognise a patch that is its own neighbour.
    EXPECT_EQ(p0->left, p0);
    EXPECT_EQ(p0->up, p0);
    EXPECT_EQ(p0->right, terrain.GetPatch(1));
    EXPECT_EQ(p0->down, terrain.GetPatch(8));
    const GeoTerrainPatch* last = terrain.GetPatch(63);
    EXPECT_EQ(last->right, last);
    EXPECT_EQ(last->down, last);
    EXPECT_EQ(last->left, terrain.GetPatch(62));
    EXPECT_EQ(last->up, terrain.GetPatch(55));
    // Patches are numbered row by row. Patch 8 starts row 1, and a plain index - 1 would wrongly
    // link it to patch 7 at the far end of row 0.
    EXPECT_EQ(terrain.GetPatch(8)->left, terrain.GetPatch(8)) << "column 0 has no left neighbour";

    ASSERT_EQ(terrain.GetBlockCount(), 4);
    const GeoTerrainBlock* block = terrain.GetBlock(2); // i = 1 along X, j = 0 along Z
    // A block stores 129 x 129 vertices of 16 bytes, or 266256 bytes.
    EXPECT_EQ(block->vertexByteOffset, 2 * 266256);
    // Inside a block the patch index runs along X first, unlike the terrain's own numbering. Entry
    // 1 * 4 + 2 is column 4 + 1 = 5 and row 2.
    EXPECT_EQ(block->patches[1 * 4 + 2], terrain.GetPatch(2 * 8 + 5));
    // Vertices are numbered x * 129 + z within the block, so the patch's corner at x = 32, z = 64
    // is 32 * 129 + 64 = 4192.
    EXPECT_EQ(block->patches[1 * 4 + 2]->firstVertex, 4192);

    // A block needs 128 cells per side and a patch 32. With k = 6 there are patches but no block,
    // with k = 4 there is neither, and the lookups below must cope with an empty patch list.
    GeoTerrain small(6, 1.0f, 1.0f, Vector3(), nullptr, 0);
    EXPECT_EQ(small.GetBlockCount(), 0);
    GeoTerrain tiny(4, 1.0f, 1.0f, Vector3(), nullptr, 0);
    EXPECT_EQ(tiny.GetPatchCount(), 0);
    EXPECT_EQ(tiny.GetPatchAt(1.0f, 1.0f), nullptr);
    EXPECT_TRUE(tiny.IsNearLowPatch(1.0f, 1.0f));
    EXPECT_EQ(tiny.GetBounds().half.x, 8.0f);
}

TEST(TerrainLayout, PatchUnderAPointIsClampedToTheGrid)
{
    GeoTerrain terrain(6, 1.0f, 1.0f, Vector3(), nullptr, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // With 2 x 2 patches the index is row * 2 + column. Each axis is clamped separately: (-100,
    // 1000) becomes column 0, row 1 and so patch 2. NaN ends up at patch 0.
    const struct
    {
        float x, z;
        int index;
    } cases[] = {{0, 0, 0}, {40, 10, 1}, {10, 40, 2}, {63.9f, 63.9f, 3}, {-100, 1000, 2}, {1e30f, -5, 1}, {nan, nan, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(terrain.GetPatchAt(c.x, c.z), terrain.GetPatch(c.index)) << c.x << ", " << c.z;
}

TEST(TerrainBounds, PatchRangesAndVisibilityFromAbove)
{
    // The limit is strict: ground lying exactly at -10 is not visible from above, ground at -9.5
    // is.
    const struct
    {
        float height;
        uint8_t visible;
    } cases[] = {{-15.0f, 0}, {-10.0f, 0}, {-9.5f, 1}, {5.0f, 1}};
    for (const auto& c : cases)
    {
        auto terrain = MakeTerrain(6, 1.0f, Vector3(), [&](int, int) { return c.height; });
        terrain->ComputePatchBounds();
        for (int i = 0; i < terrain->GetPatchCount(); ++i)
            EXPECT_EQ(terrain->GetPatch(i)->visibleFromAbove, c.visible) << c.height;
    }
    // Row 32 is raised too, so all border samples of patch 1 belong to the high ground and its
    // range is 42 to 74. Patch 0 touches it only in column 32, at height 42, giving a range of 0
    // to 42 and a centre of 21.
    auto terrain = MakeTerrain(6, 1.0f, Vector3(), [](int x, int z) { return x >= 32 && z <= 32 ? 10.0f + x : 0.0f; });
    terrain->ComputePatchBounds();
    const GeoTerrainPatch* p1 = terrain->GetPatch(1); // columns 32..64, rows 0..32
    EXPECT_EQ(p1->bounds.centre.y, (42.0f + 74.0f) / 2);
    EXPECT_EQ(p1->bounds.half.y, 74.0f - p1->bounds.centre.y);
    EXPECT_EQ(terrain->GetPatch(0)->bounds.centre.y, 21.0f) << "shares column 32 with its neighbour";
    EXPECT_EQ(terrain->GetMinHeight(), 0.0f);
    EXPECT_EQ(terrain->GetMaxHeight(), 74.0f);

    auto tiny = MakeTerrain(4, 1.0f, Vector3(), [](int x, int) { return 15.0f * x; });
    tiny->ComputePatchBounds();
    EXPECT_EQ(tiny->GetMinHeight(), 0.0f) << "a terrain without patches still has its range";
    EXPECT_EQ(tiny->GetMaxHeight(), 240.0f);
}

TEST(TerrainBounds, NearLowPatchInTheOuterRingsOrNextToALowPatch)
{
    // k = 8: 8 x 8 patches of 32 cells; the interior patches (3..4, 3..4) are away from the border.
    // Patch (column 6, row 3) is lowered inside its border samples, so its neighbours keep their range.
    auto terrain = MakeTerrain(8, 1.0f, Vector3(), [](int x, int z) {
        // The strict comparisons leave columns 192 and 224 and rows 96 and 128 at 5. The patch
        // therefore still reaches up to 5, and it is its lowest height that makes it low.
        return x > 192 && x < 224 && z > 96 && z < 128 ? -20.0f : 5.0f;
    });
    terrain->ComputePatchBounds();
    // Adding 16 aims at the middle of the patch, away from the edges shared with its neighbours.
    auto at = [&](int column, int row) { return terrain->IsNearLowPatch(column * 32 + 16.0f, row * 32 + 16.0f); };
    const struct
    {
        int column, row;
        bool near;
    } cases[] = {
        {3, 3, true},   // three patches left of the low patch, along its row
        {4, 3, true},   // two patches left
        {3, 4, false},  // the low patch is diagonal: not followed
        {4, 4, false},
        {0, 4, true}, {2, 4, true}, {7, 7, true}, {4, 5, true}, // the outer three rings
    };
    for (const auto& c : cases)
        EXPECT_EQ(at(c.column, c.row), c.near) << c.column << ", " << c.row;
    EXPECT_TRUE(terrain->IsNearLowPatch(-1e6f, 130.0f)) << "clamped into the border ring";
}

TEST(TerrainSegments, SteppedTestsFindTheGroundAndAlwaysEnd)
{
    auto flat = MakeTerrain(4, 1.0f, Vector3(), [](int, int) { return 0.0f; });
    // Counts from here on, so the check further down covers every segment tested on the flat
    // ground.
    AssertCounter asserts;
    Vector3 hit;
    // The start at or below the ground answers at once, with the start's x and z.
    EXPECT_TRUE(flat->IntersectSegment(Vector3(3.5f, -1.0f, 4.25f), Vector3(9, 5, 9), &hit, 0.5f));
    EXPECT_EQ(hit, Vector3(3.5f, 0.0f, 4.25f));
    EXPECT_TRUE(flat->IntersectSegment(Vector3(3.5f, 0.0f, 4.25f), Vector3(9, 5, 9), nullptr, 0.5f));

    ASSERT_TRUE(flat->IntersectSegment(Vector3(2, 5, 2), Vector3(12, -5, 2), &hit, 0.5f));
    // The segment crosses height 0 at x = 7. The hit is the first stepped point at or below the
    // ground, so it may lie up to one step further on; at 45 degrees a step of 0.5 advances x by
    // about 0.354. The y returned is the ground's, not the segment's.
    EXPECT_GE(hit.x, 7.0f);
    EXPECT_LE(hit.x, 7.0f + 0.5f * 0.7072f);
    EXPECT_EQ(hit.y, 0.0f);
    EXPECT_FALSE(flat->IntersectSegment(Vector3(2, 5, 2), Vector3(12, 0.5f, 2), &hit, 0.5f));
    // The segment is about 11.19 long, so the last whole step of 0.3 falls at 11.1, still 0.03
    // above the ground. The crossing is found because the end point is tested as well.
    ASSERT_TRUE(flat->IntersectSegment(Vector3(2, 5, 2), Vector3(12, -0.01f, 2), &hit, 0.3f)) << "the end is tested";
    EXPECT_NEAR(hit.x, 12.0f, 1e-3f);

    // Steps of 0 or less and zero-length segments test the start alone.
    const struct
    {
        Vector3 start, end;
        float step;
        bool expected;
    } degenerate[] = {
        {Vector3(2, 5, 2), Vector3(12, -5, 2), 0.0f, false},
        {Vector3(2, 5, 2), Vector3(12, -5, 2), -1.0f, false},
        {Vector3(2, 5, 2), Vector3(2, 5, 2), 0.5f, false},
        {Vector3(2, -1, 2), Vector3(2, -1, 2), 0.5f, true},
        {Vector3(2, 5, 2), Vector3(12, -5, 2), std::numeric_limits<float>::quiet_NaN(), false},
    };
    for (const auto& c : degenerate)
    {
        EXPECT_EQ(flat->IntersectSegment(c.start, c.end, &hit, c.step), c.expected) << c.step;
        EXPECT_EQ(flat->IntersectSegmentBySamples(c.start, c.end, &hit, c.step), c.expected) << c.step;
    }
    // Walking about 14 units at this step would take some 10^13 steps, and a float position would
    // not move at all when so little is added. The search has to end regardless.
    EXPECT_TRUE(flat->IntersectSegment(Vector3(2, 5, 2), Vector3(12, -5, 2), &hit, 1e-12f)) << "a tiny step ends";
    EXPECT_EQ(asserts.Count(), 0) << "no division by a zero length";

    // One raised sample: the cell samples see it at a height the interpolated ground never reaches.
    auto spike = MakeTerrain(4, 1.0f, Vector3(), [](int x, int z) { return x == 5 && z == 5 ? 10.0f : 0.0f; });
    // Along z = 5.5 the interpolated ground rises to 5 at most, halfway down from the spike's 10,
    // so a segment at height 6 passes over it.
    EXPECT_FALSE(spike->IntersectSegment(Vector3(0.5f, 6, 5.5f), Vector3(15.5f, 6, 5.5f), &hit, 0.25f));
    // Here the whole cell starting at (5, 5) counts as 10 high, so the segment is stopped within
    // one step of entering it at x = 5.
    ASSERT_TRUE(spike->IntersectSegmentBySamples(Vector3(0.5f, 6, 5.5f), Vector3(15.5f, 6, 5.5f), &hit, 0.25f));
    EXPECT_GE(hit.x, 5.0f);
    EXPECT_LT(hit.x, 5.25f);
    EXPECT_EQ(hit.y, 10.0f);
}

TEST(TerrainSamples, DiscSamplesAreCollectedAndWrittenBack)
{
    auto terrain = MakeTerrain(4, 1.0f, Vector3(0.0f, 2.0f, 0.0f), [](int x, int z) { return 2.0f + x + 0.5f * z; },
                               2.0f);
    Array<Vector3> samples;
    terrain->CollectSamplesInRadius(8.0f, 8.0f, 1.5f, &samples, false);
    // The radius of 1.5 takes in the diagonal neighbours at a distance of 1.414, giving a full 3 x
    // 3 square, while samples 2 cells away stay out.
    ASSERT_EQ(samples.count, 9);
    // Collected y values are relative to the base height: the stored height is 2 + 7 + 3.5, and
    // 10.5 comes back.
    EXPECT_EQ(samples[0], Vector3(7.0f, 7.0f + 3.5f, 7.0f));
    EXPECT_EQ(samples[8], Vector3(9.0f, 9.0f + 4.5f, 9.0f));
    terrain->CollectSamplesInRadius(8.0f, 8.0f, 1.5f, &samples, true);
    ASSERT_EQ(samples.count, 9);
    EXPECT_EQ(samples[0].y, 10.5f / 2.0f) << "scaled by the height scale";

    for (int i = 0; i < samples.count; ++i)
        samples[i].y += 1.0f;
    // The write must use the same disc and the same scaling flag as the collection, since values
    // are matched to samples by their order. Adding 1 to a scaled value raises the ground by 2,
    // and the array comes back empty.
    terrain->WriteSamplesInRadius(8.0f, 8.0f, 1.5f, &samples, true);
    EXPECT_EQ(samples.count, 0);
    EXPECT_EQ(terrain->GetGridHeight(7, 7), 2.0f + 10.5f + 2.0f);
    EXPECT_EQ(terrain->GetGridHeight(6, 8), 2.0f + 6.0f + 4.0f) << "outside the disc";

    // A shorter array stops the write at its end.
    terrain->CollectSamplesInRadius(8.0f, 8.0f, 1.5f, &samples, false);
    samples.SetSize(4);
    for (int i = 0; i < samples.count; ++i)
        samples[i].y = 100.0f;
    terrain->WriteSamplesInRadius(8.0f, 8.0f, 1.5f, &samples, false);
    // (8, 7) is among the first four samples and takes 100 plus the base of 2. The centre (8, 8)
    // is the fifth, so it keeps the height left by the previous write, 16.
    EXPECT_EQ(terrain->GetGridHeight(8, 7), 102.0f);
    EXPECT_EQ(terrain->GetGridHeight(8, 8), 2.0f + 8.0f + 4.0f + 2.0f);

    // A disc inside one cell selects nothing.
    terrain->CollectSamplesInRadius(8.5f, 8.5f, 0.1f, &samples, false);
    EXPECT_EQ(samples.count, 0);
    // The array is emptied even though the disc holds no sample to take the value.
    samples.Add(Vector3(0, 500, 0));
    terrain->WriteSamplesInRadius(8.5f, 8.5f, 0.1f, &samples, false);
    EXPECT_EQ(terrain->GetGridHeight(8, 8), 16.0f);
    EXPECT_EQ(samples.count, 0);
}

TEST(TerrainCopy, ACopySharesHeightsAndRebuildsItsOwnPatches)
{
    auto source = MakeTerrain(8, 2.0f, Vector3(-256.0f, 0.0f, -256.0f), [](int x, int) { return x * 0.5f; }, 1.0f, 3);
    source->ComputePatchBounds();
    Texture2D* colour = new Texture2D();
    // Set before the copy is made, because the copy takes over the slots as they are at that
    // moment.
    source->SetTextureSlot(0, colour);
    {
        GeoTerrain copy(*source);
        EXPECT_EQ(copy.AsGeoTerrain(), &copy);
        EXPECT_EQ(source->AsGeoTerrain(), source.get());
        // Calls through the base class pointer check that the type queries are answered by the
        // object's real type and that every unrelated type gives null.
        CollisionObject* hit = source.get();
        EXPECT_EQ(hit->AsGameObject(), nullptr);
        EXPECT_EQ(hit->AsWater(), nullptr);
        EXPECT_EQ(hit->AsEnvObject(), nullptr);
        EXPECT_EQ(copy.GetSource(), source.get());
        // The copy uses the very same height array, so a change through one terrain shows in both
        // and the copy must not release it.
        EXPECT_EQ(copy.GetHeights(), source->GetHeights());
        // The level mode is not carried over: the source uses mode 3, the copy mode 0.
        EXPECT_EQ(copy.GetLodMode(), 0);
        EXPECT_EQ(copy.GetLodTableEntry(1, 3), 0);
        EXPECT_EQ(source->GetLodTableEntry(7, 7), 0);
        EXPECT_EQ(copy.GetTextureSlot(0), colour);
        EXPECT_FLOAT_EQ(copy.GetHeight(10.0f, 3.0f), source->GetHeight(10.0f, 3.0f));
        for (int i = 0; i < copy.GetPatchCount(); ++i)
        {
            EXPECT_EQ(copy.GetPatch(i)->bounds.centre, source->GetPatch(i)->bounds.centre);
            EXPECT_EQ(copy.GetPatch(i)->firstVertex, source->GetPatch(i)->firstVertex);
            EXPECT_EQ(copy.GetPatch(i)->visibleFromAbove, source->GetPatch(i)->visibleFromAbove);
        }
        // A link copied as a plain pointer would still lead to the source's patches.
        EXPECT_EQ(copy.GetPatch(9)->left, copy.GetPatch(8)) << "links inside the copy's own patches";
    }
    // The copy is gone and the source's heights and texture are still there.
    EXPECT_FLOAT_EQ(source->GetGridHeight(10, 0), 5.0f);
    EXPECT_EQ(source->GetTextureSlot(0), colour);
}

TEST(TerrainTextures, SlotsAreCheckedAndSharedTexturesDeletedOnce)
{
    GeoTerrain terrain(5, 1.0f, 1.0f, Vector3(), nullptr, 0);
    Texture2D* a = new Texture2D();
    Texture2D* b = new Texture2D();
    // Taken once both textures exist, so that the drop after the release counts these two.
    const int live = Texture2D::ManagedCount();
    terrain.SetTextureSlot(0, a);
    terrain.SetLightMap(b);
    terrain.SetDetailTexture(0, a);
    terrain.SetDetailTexture(4, b);
    // Detail textures fill slots 2 to 6. Index 5 would land in slot 7 and -1 in the light map's
    // slot 1; both are ignored, as the expected table shows.
    terrain.SetDetailTexture(5, a);
    terrain.SetDetailTexture(-1, a);
    {
        AssertCounter asserts;
        terrain.SetTextureSlot(8, a);
        terrain.SetTextureSlot(-1, a);
        EXPECT_EQ(asserts.Count(), 2);
    }
    const Texture2D* expected[8] = {a, b, a, nullptr, nullptr, nullptr, b, nullptr};
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(terrain.GetTextureSlot(slot), expected[slot]) << slot;
    EXPECT_EQ(terrain.GetLightMap(), b);
    terrain.ReleaseTextures();
    // Each texture sits in two slots, a in 0 and 2 and b in 1 and 6. The count falls by 2, not 4,
    // so a release has to clear every slot with the same pointer before going on.
    EXPECT_EQ(Texture2D::ManagedCount(), live - 2);
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(terrain.GetTextureSlot(slot), nullptr);
}

TEST(TerrainTiles, GridIsCutIntoTilesThatShareBorders)
{
    std::vector<int32_t> grid(9 * 9);
    for (int i = 0; i < 81; ++i)
        grid[i] = i; // row * 9 + column
    std::vector<int32_t> tiles(4 * 25, -1);
    // The exponents 3 and 2 stand for a 9 x 9 grid and 5 x 5 tiles.
    ASSERT_EQ(CopyGridTiles(grid.data(), tiles.data(), 3, 2, sizeof(int32_t)), 25 * 4);
    // Tiles in the order column block J outer, row block I inner: (I, J) = (0,0), (1,0), (0,1), (1,1).
    const int firstOf[4] = {0, 36, 4, 40};
    for (int t = 0; t < 4; ++t)
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c)
                ASSERT_EQ(tiles[t * 25 + r * 5 + c], firstOf[t] + r * 9 + c) << t << " " << r << " " << c;
    EXPECT_EQ(tiles[0 * 25 + 4 * 5 + 2], tiles[1 * 25 + 0 * 5 + 2]) << "rows shared across the seam";
    EXPECT_EQ(tiles[0 * 25 + 2 * 5 + 4], tiles[2 * 25 + 2 * 5 + 0]) << "columns shared across the seam";
    // A tile larger than the grid and an element size of 0 are both answered with 0.
    EXPECT_EQ(CopyGridTiles(grid.data(), tiles.data(), 2, 3, 4), 0);
    EXPECT_EQ(CopyGridTiles(grid.data(), tiles.data(), 3, 2, 0), 0);
}
