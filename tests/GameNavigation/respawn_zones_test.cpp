/*
 * Checks how RespawnZones cuts rectangles, reads and writes its binary block, maps positions to
 * grid cells and picks spawn points. The helpers build the block's bytes in memory, so the tests
 * need no map file. Apart from the cutting test, each test loads a good block first, because the
 * cell and spawn queries work on what the last Load left behind.
 */
#include "SDK/GameNavigation/RespawnZones.h"
#include "SDK/math/Random.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>

namespace
{
RespawnZonePos Rect(int x, int z, int w, int h)
{
    RespawnZonePos r;
    r.x = static_cast<uint16_t>(x);
    r.z = static_cast<uint16_t>(z);
    r.w = static_cast<uint16_t>(w);
    r.h = static_cast<uint16_t>(h);
    return r;
}

// A newer-layout block over a 100 x 100 grid of 1 m cells centred on the origin.
Array<uint8_t> Block(std::initializer_list<RespawnZonePos> zones)
{
    Array<uint8_t> out;
    // The header takes 40 bytes, nine floats and a 32-bit count, and each zone adds 10, so two
    // zones make 60 bytes.
    out.SetSize(40 + 10 * static_cast<int>(zones.size()));
    const float g[9] = {50, 50, 0, 100, 100, 1000, 1, 1, 1};
    std::memcpy(&out[0], g, 36);
    const int32_t n = static_cast<int32_t>(zones.size());
    std::memcpy(&out[36], &n, 4);
    int i = 0;
    for (const RespawnZonePos& z : zones)
    {
        // The stored order puts level between x and z, unlike Rect's arguments. Zone i starts at
        // byte 40 + 10 * i.
        const uint16_t v[5] = {z.x, z.level, z.z, z.w, z.h};
        std::memcpy(&out[40 + 10 * i++], v, 10);
    }
    return out;
}
// The block with one of its nine grid numbers replaced.
Array<uint8_t> WithGrid(Array<uint8_t> block, int index, float value)
{
    // The index must stay within 0 to 8, since 9 would overwrite the zone count. The block is
    // taken by value and returned, so calls can be nested around Block.
    std::memcpy(&block[4 * index], &value, 4);
    return block;
}
} // namespace

TEST(RespawnZones, RectanglesAreCutIntoBandsAndPieces)
{
    Array<RespawnZonePos> pieces;
    // Width 25 cut by 10 gives 10, 10 and 5, and height 12 gives 10 and 2. Pieces come out along x
    // first, then in the next band of z, with the remainders last.
    RespawnZones::CutRectangle(Rect(3, 7, 25, 12), 10, pieces);
    const int expected[6][4] = {{3, 7, 10, 10}, {13, 7, 10, 10}, {23, 7, 5, 10},
                                {3, 17, 10, 2}, {13, 17, 10, 2}, {23, 17, 5, 2}};
    ASSERT_EQ(pieces.Length(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(pieces[i].x, expected[i][0]) << i;
        EXPECT_EQ(pieces[i].z, expected[i][1]) << i;
        EXPECT_EQ(pieces[i].w, expected[i][2]) << i;
        EXPECT_EQ(pieces[i].h, expected[i][3]) << i;
    }
}

TEST(RespawnZones, BlocksRoundTripAndBadOnesLeaveNoZones)
{
    RespawnZones zones(nullptr);
    Array<uint8_t> block = Block({Rect(10, 10, 3, 3), Rect(60, 20, 10, 8)});
    ASSERT_TRUE(zones.Load(&block[0], block.Length(), 32));
    EXPECT_EQ(zones.GetZoneCount(), 2);
    EXPECT_EQ(zones.GetDataSize(), 28 + 16);
    int size = 0;
    uint8_t* written = zones.WriteBlock(&size);
    ASSERT_EQ(size, block.Length());
    EXPECT_EQ(std::memcmp(written, &block[0], size), 0);
    // WriteBlock hands over an array that the caller must release.
    delete[] written;

    struct Case
    {
        const char* what;
        Array<uint8_t> block;
        int size;
    } cases[] = {
        {"shorter than a header", Block({}), 20},
        {"count past the data", Block({Rect(1, 1, 2, 2)}), 45},
        {"trailing bytes", Block({Rect(1, 1, 2, 2)}), 49},
        {"zone past the grid", Block({Rect(95, 1, 10, 2)}), 50},
        {"empty zone", Block({Rect(5, 1, 0, 2)}), 50},
        {"grid wider than 16-bit cells", WithGrid(Block({Rect(1, 1, 2, 2)}), 3, 1e9f), 50},
        {"grid of tiny cells", WithGrid(Block({Rect(1, 1, 2, 2)}), 6, 1e-30f), 50},
        {"grid of no cells", WithGrid(Block({Rect(1, 1, 2, 2)}), 4, 0.2f), 50},
    };
    for (Case& c : cases)
    {
        // The size passed may be smaller than the block built, which is how truncated data is
        // imitated. The same object held two zones before the first case, so a count of -1 there
        // also shows that a refused block drops the earlier zones.
        EXPECT_FALSE(zones.Load(&c.block[0], c.size, 32)) << c.what;
        EXPECT_EQ(zones.GetZoneCount(), -1) << c.what;
        Vector3 out;
        EXPECT_FALSE(zones.FindNearestSpawn(Vector3(), &out, false)) << c.what;
    }
}

// Positions far off the grid, or not numbers at all, fall into its edge cells.
TEST(RespawnZones, PositionsOffTheGridTakeItsEdgeCells)
{
    struct OpenZones : RespawnZones
    {
        // The using-declaration below makes CellOf callable from the test through this local
        // subclass.
        OpenZones() : RespawnZones(nullptr) {}
        using RespawnZones::CellOf;
    } zones;
    Array<uint8_t> block = Block({Rect(10, 10, 3, 3)});
    ASSERT_TRUE(zones.Load(&block[0], block.Length(), 32));
    const float huge = 3e38f, nan = std::nanf("");
    const struct
    {
        Vector3 at;
        // In the last row, x 0.5 + 50 = 50.5 gives column 50, and z -49.5 + 50 = 0.5 gives row 0.
        int column, row;
    } rows[] = {{{huge, huge, huge}, 99, 99}, {{-huge, 0, -huge}, 0, 0}, {{nan, nan, nan}, 0, 0}, {{0.5f, 0, -49.5f}, 50, 0}};
    for (const auto& row : rows)
    {
        int column = -1, r = -1, level = -1;
        zones.CellOf(row.at, &column, &r, &level);
        EXPECT_EQ(column, row.column);
        EXPECT_EQ(r, row.row);
        EXPECT_GE(level, 0);
    }
}

TEST(RespawnZones, SmallZoneGivesItsCornerCell)
{
    RespawnZones zones(nullptr);
    Array<uint8_t> block = Block({Rect(10, 20, 3, 3), Rect(80, 80, 12, 12)});
    ASSERT_TRUE(zones.Load(&block[0], block.Length(), 32));
    GlobalRandom().Seed(3);
    for (int i = 0; i < 20; ++i)
    {
        Vector3 out;
        // The query falls in cell (15, 25), outside both zones but far nearer the first. Twenty
        // draws must all stay in that zone's corner cell, not spread over its 3 x 3 cells.
        ASSERT_TRUE(zones.FindNearestSpawn(Vector3(-35, 0, -25), &out, false));
        // Cell (10, 20) spans x -40..-39, z -30..-29.
        EXPECT_GE(out.x, -40.0f);
        EXPECT_LT(out.x, -39.0f);
        EXPECT_GE(out.z, -30.0f);
        EXPECT_LT(out.z, -29.0f);
    }
}
