/*
 * Exercises a square grid of blocked and free cells from which spawn positions are picked. The
 * tests mostly load a fully blocked grid and free a few chosen cells, so the only possible answers
 * are known beforehand. From there they cover loading and saving, the outward search for a free
 * cell, the distance kept from tracked objects, and the widening of blocked areas. Most maps have
 * no navigation mesh; the last test adds one to check that positions are snapped to it.
 */
#include "NavTestMesh.h"

#include "SDK/GameNavigation/RespawnMap.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/math/Random.h"
#include "support/ScopedDataFolders.h"

#include <cmath>
#include <filesystem>
#include <fstream>

namespace
{
// A side x side grid, all blocked, as an .rsm block.
Array<uint8_t> BlockedRsm(uint32_t side)
{
    // The block is a bit count, a word count, then the bits in 32-bit words, rounded up. A side of
    // 8 gives 64 bits, 2 words and 16 bytes; a side of 2 gives 4 bits, still a whole word, and 12
    // bytes.
    const uint32_t bits = side * side, words = (bits + 31) / 32;
    Array<uint8_t> out;
    out.SetSize(8 + 4 * words);
    std::memcpy(&out[0], &bits, 4);
    std::memcpy(&out[4], &words, 4);
    // A set bit is a blocked cell, which is why the tests count free cells with CountZero.
    for (int i = 8; i < out.Length(); ++i)
        out[i] = 0xFF;
    return out;
}

struct GridFixture : ::testing::Test
{
    RespawnMap map{nullptr};
    void SetUp() override
    {
        Array<uint8_t> rsm = BlockedRsm(64);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a grid
        // that did not load.
        ASSERT_TRUE(map.Load(&rsm[0], rsm.Length(), 0));
    }
    // Expected positions come from the map's own conversion, so the tests do not depend on the
    // size or origin of the cells.
    Vector3 Cell(int c, int r) { return map.CellToWorld(c, r); }
};
} // namespace

TEST(RespawnMap, CircleTablesEqualTheGenerator)
{
    Array<signed char> xs, ys;
    RespawnMap::BuildCircleTables(xs, ys);
    ASSERT_EQ(xs.Length(), RespawnMap::CIRCLE_COUNT);
    for (int i = 0; i < RespawnMap::CIRCLE_COUNT; ++i)
    {
        ASSERT_EQ(RespawnMap::circles_x[i], xs[i]) << i;
        ASSERT_EQ(RespawnMap::circles_y[i], ys[i]) << i;
    }
    // The order is by distance, then by angle: the centre, the four cells at distance 1 starting
    // from (0, -1), then the first diagonal.
    const int expected[6][2] = {{0, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}, {-1, -1}};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(RespawnMap::circles_x[i], expected[i][0]);
        EXPECT_EQ(RespawnMap::circles_y[i], expected[i][1]);
    }
}

// Blocks whose counts disagree are refused and leave the grid as it was.
TEST(RespawnMap, UnsoundBlocksAreRefused)
{
    RespawnMap map(nullptr);
    Array<uint8_t> good = BlockedRsm(8);
    ASSERT_TRUE(map.Load(&good[0], good.Length(), 0));
    // The buffer always holds 16 bytes; size is only what Load is told. In the second row 63 bits
    // do round up to 2 words, so only the missing square is wrong. In the last, 0x40000000 words
    // of 4 bytes make 2^32, which wraps to 0 in 32 bits, so a length check done that way would not
    // notice.
    struct Case
    {
        const char* what;
        uint32_t bits, words;
        int size;
    } cases[] = {
        {"word count off", 64, 3, 8 + 12},
        {"bit count not a square", 63, 2, 16},
        {"shorter than it says", 64, 2, 12},
        {"header only", 64, 2, 8},
        {"huge word count", 64, 0x40000000u, 16},
    };
    for (const Case& c : cases)
    {
        Array<uint8_t> block = good;
        std::memcpy(&block[0], &c.bits, 4);
        std::memcpy(&block[4], &c.words, 4);
        EXPECT_FALSE(map.Load(&block[0], c.size, 0)) << c.what;
        EXPECT_EQ(map.GetSide(), 8) << c.what;
    }
}

TEST(RespawnMap, MissingFileIsAllBlockedAndSearchesGiveUp)
{
    ScopedDataFolders folders;
    RespawnMap map(nullptr);
    // A failed load still leaves a usable grid, 1024 cells a side with none free, so later
    // searches fail cleanly.
    EXPECT_FALSE(map.LoadFromFile("nowhere.map"));
    EXPECT_EQ(map.GetSide(), 1024);
    EXPECT_EQ(map.GetCells().CountZero(), 0u);
    Vector3 out(7, 7, 7);
    EXPECT_FALSE(map.FindSpawnPosition(Vector3(3, 0, 3), 300, &out, true));
    EXPECT_EQ(map.GetSearchCount(), 26);
    EXPECT_FALSE(map.FindNearestSpawn(Vector3(), &out, false));
}

TEST(RespawnMap, FileRoundTripsThroughTheUserFolder)
{
    ScopedDataFolders folders;
    RespawnMap map(nullptr);
    Array<uint8_t> rsm = BlockedRsm(40);
    ASSERT_TRUE(map.Load(&rsm[0], rsm.Length(), 0));
    // Cell (39, 39) is the last of the 40 x 40 grid, bit 1599, the final bit of word 49, so a save
    // that drops the end of the data would show.
    map.FreeCell(3, 5);
    map.FreeCell(39, 39);
    ASSERT_TRUE(map.SaveToEditorFile("island.map"));
    // Names that would leave the user folder are refused.
    EXPECT_FALSE(map.SaveToEditorFile("../../escape.map"));
    // Saving writes below the user folder, while this load is served from the data folder, so the
    // file is carried across by hand.
    std::filesystem::create_directories(folders.root.Path() / "data/maps/edt");
    std::filesystem::copy_file(folders.user.Path() / "maps/edt/island.rsm",
                               folders.root.Path() / "data/maps/edt/island.rsm");
    RespawnMap loaded(nullptr);
    ASSERT_TRUE(loaded.LoadFromFile("island.map"));
    EXPECT_EQ(loaded.GetSide(), 40);
    EXPECT_EQ(loaded.GetCellsPerMetre(), map.GetCellsPerMetre());
    Array<uint8_t> a, b;
    map.WriteFile(a);
    loaded.WriteFile(b);
    ASSERT_EQ(a.Length(), b.Length());
    EXPECT_EQ(std::memcmp(&a[0], &b[0], a.Length()), 0);
    EXPECT_FALSE(loaded.IsCellBlocked(3, 5));
    EXPECT_TRUE(loaded.IsCellBlocked(4, 5));
    EXPECT_TRUE(loaded.IsCellBlocked(-1, 0)); // outside counts as blocked
}

// Equal distance: the smaller angle wins, so (0, -1) beats (1, 0).
TEST_F(GridFixture, EqualCellsAreTakenInAngleOrder)
{
    // The cell that must lose is freed first, so the order of freeing cannot explain the result.
    map.FreeCell(33, 32);
    map.FreeCell(32, 31);
    Vector3 out;
    ASSERT_TRUE(map.FindNearestSpawn(Cell(32, 32), &out, false));
    EXPECT_EQ(out.x, Cell(32, 31).x);
    EXPECT_EQ(out.z, Cell(32, 31).z);
    // The start cell itself when it is free.
    map.FreeCell(32, 32);
    ASSERT_TRUE(map.FindNearestSpawn(Cell(32, 32), &out, false));
    EXPECT_EQ(out.z, Cell(32, 32).z);
}

TEST_F(GridFixture, RadiusIsInclusiveAndOutsideStartsReachIn)
{
    map.FreeCell(32 + 5, 32);
    // The counter rises by one for each SearchFreeCell call, whether or not it finds a cell, hence
    // + 2 after one hit and one miss.
    int searches = map.GetSearchCount();
    Vector3 out;
    EXPECT_TRUE(map.SearchFreeCell(32, 32, 32, 32, 5, false, &out));
    EXPECT_FALSE(map.SearchFreeCell(32, 32, 32, 32, 4, false, &out));
    EXPECT_EQ(map.GetSearchCount(), searches + 2);
    // A start 50 cells outside the grid still reaches the free cell.
    EXPECT_TRUE(map.SearchFreeCell(37, -50, 37, -50, 10000, false, &out));
    EXPECT_EQ(out.x, Cell(37, 32).x);
}

// A tracked object at 9.99 m from a cell's corner blocks it, at 10.01 m it does not.
TEST_F(GridFixture, TrackedObjectsKeepTenMetres)
{
    map.FreeCell(32, 32);
    GameObject object;
    map.AddObject(&object);
    // Adding the same object twice must keep one entry, so that a single RemoveObject is enough.
    map.AddObject(&object);
    EXPECT_EQ(map.GetObjects().Length(), 1);
    const struct
    {
        float distance;
        bool found;
    } cases[] = {{10.01f, true}, {9.99f, false}};
    for (const auto& c : cases)
    {
        // The 50 m of height must not count: measured in three dimensions, even the 9.99 m case
        // would be about 51 m away and leave the cell free.
        object.SetPosition(Cell(32, 32) + Vector3(c.distance, 50, 0));
        Vector3 out;
        // Radius 0 limits the search to the start cell, so the result depends on that cell alone.
        // The next call passes false to ignore objects and finds it at either distance.
        EXPECT_EQ(map.SearchFreeCell(32, 32, 32, 32, 0, true, &out), c.found) << c.distance;
        EXPECT_TRUE(map.SearchFreeCell(32, 32, 32, 32, 0, false, &out)) << c.distance;
    }
    // The object is local to this test while the map belongs to the fixture and outlives it, so it
    // has to be taken out here.
    map.RemoveObject(&object);
    EXPECT_EQ(map.GetObjects().Length(), 0);
}

TEST_F(GridFixture, GenerateGivesUpOnAFullGrid)
{
    Array<uint8_t> rsm = BlockedRsm(2);
    ASSERT_TRUE(map.Load(&rsm[0], rsm.Length(), 0));
    Vector3 out;
    EXPECT_FALSE(map.GeneratePosition(&out, false));
    // Draws are capped, so a grid with no free cell ends in false and not in an endless loop.
    EXPECT_EQ(map.GetSearchCount(), RespawnMap::kMaxGenerateDraws);
    map.FreeCell(1, 0);
    EXPECT_TRUE(map.GeneratePosition(&out, false));
}

TEST_F(GridFixture, DilationGrowsTheBlockedArea)
{
    for (int r = 20; r < 44; ++r)
        for (int c = 20; c < 44; ++c)
            map.FreeCell(c, r);
    const uint32_t before = map.GetCells().CountZero();
    map.DilateBlocked(0, false);
    EXPECT_EQ(map.GetCells().CountZero(), before);
    // The free square spans 20 to 43, 24 cells a side. Growing the blocked area by 1 takes a cell
    // off each side and leaves 22.
    map.DilateBlocked(1, false);
    EXPECT_EQ(map.GetCells().CountZero(), 22u * 22u);
    // Growth adds up on the same grid: 22 - 2 * 3 = 16, so cells 24 to 39 stay free and 23 is now
    // blocked.
    map.DilateBlocked(3, false);
    EXPECT_EQ(map.GetCells().CountZero(), 16u * 16u);
    EXPECT_TRUE(map.IsCellBlocked(23, 30));
    EXPECT_FALSE(map.IsCellBlocked(24, 30));
}

// With a mesh, the chosen cell comes back snapped onto it.
TEST(RespawnMap, SpawnsLandOnTheMesh)
{
    Array<uint8_t> file = BuildNavFile({{{-40, -1, -40}, {40, 0, 40}}});
    GameNavigation nav;
    ASSERT_TRUE(nav.Load(file.Length(), &file[0]));
    RespawnMap map(&nav);
    Array<uint8_t> rsm = BlockedRsm(128);
    ASSERT_TRUE(map.Load(&rsm[0], rsm.Length(), 0));
    for (int r = 40; r < 88; ++r)
        for (int c = 40; c < 88; ++c)
            map.FreeCell(c, r);
    // A fixed seed makes the ten picks the same on every run.
    GlobalRandom().Seed(5);
    for (int i = 0; i < 10; ++i)
    {
        Vector3 out;
        ASSERT_TRUE(map.FindSpawnPosition(Vector3(0, 0, 0), 30, &out, true));
        Vector3 snapped;
        // Snapping the result again must move it by less than 1 cm, which shows that it already
        // lies on the mesh. The limit below allows 1.5 m over the radius of 30.
        ASSERT_TRUE(nav.FindNearestPoint(out, &snapped, nullptr, 1));
        EXPECT_LT(std::hypot(snapped.x - out.x, snapped.z - out.z), 0.01f);
        EXPECT_LE(std::hypot(out.x, out.z), 31.5f);
    }
}
