// The cell walk that long rays take over the forest grid and the terrain.
#include "SDK/Physics/GridLineCells.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <utility>
#include <vector>

namespace
{
std::vector<std::pair<int, int>> Band(GridLineCells& walk, GridCell a, GridCell b)
{
    int n = 0;
    const GridCell* cells = walk.Compute(a, b, &n);
    std::vector<std::pair<int, int>> out;
    for (int i = 0; i < n; ++i)
        out.push_back({cells[i].x, cells[i].z});
    return out;
}
} // namespace

TEST(GridLineCells, DiagonalBandIsTheBlocksAlongTheLineInWalkingOrder)
{
    GridLineCells walk;
    ASSERT_TRUE(walk.Init(6, 6));
    // First block clipped at the corner, then per step the leading column and the leading row; the last step
    // into the far corner adds nothing.
    const std::vector<std::pair<int, int>> expected = {
        {0, 0}, {1, 0}, {0, 1}, {1, 1},                 // around (0, 0)
        {2, 0}, {2, 1}, {2, 2}, {0, 2}, {1, 2},         // to (1, 1)
        {3, 1}, {3, 2}, {3, 3}, {1, 3}, {2, 3},         // to (2, 2)
        {4, 2}, {4, 3}, {4, 4}, {2, 4}, {3, 4},         // to (3, 3)
        {5, 3}, {5, 4}, {5, 5}, {3, 5}, {4, 5},         // to (4, 4)
    };
    EXPECT_EQ(Band(walk, {0, 0}, {5, 5}), expected);
    EXPECT_EQ(walk.GetLineCount(), 6);
}

TEST(GridLineCells, StraightStepsAddTheLeadingColumnOrRow)
{
    GridLineCells walk;
    ASSERT_TRUE(walk.Init(8, 8));
    const std::vector<std::pair<int, int>> alongX = {
        {1, 3}, {2, 3}, {3, 3}, {1, 4}, {2, 4}, {3, 4}, {1, 5}, {2, 5}, {3, 5},
        {4, 3}, {4, 4}, {4, 5}, {5, 3}, {5, 4}, {5, 5},
    };
    EXPECT_EQ(Band(walk, {2, 4}, {4, 4}), alongX);
    // Walking towards -z: the new leading row each time, x ascending.
    const std::vector<std::pair<int, int>> towardsMinusZ = {
        {5, 5}, {6, 5}, {7, 5}, {5, 6}, {6, 6}, {7, 6}, {5, 7}, {6, 7}, {7, 7},
        {5, 4}, {6, 4}, {7, 4},
    };
    EXPECT_EQ(Band(walk, {6, 6}, {6, 5}), towardsMinusZ);
}

TEST(GridLineCells, BandCoversEveryLineCellOnceAndStaysInside)
{
    struct Case
    {
        GridCell a, b;
    };
    const Case cases[] = {
        {{0, 0}, {39, 17}}, {{39, 0}, {0, 29}}, {{-20, -5}, {60, 40}}, {{5, 35}, {33, -8}}, {{12, 12}, {12, 12}},
    };
    for (const Case& c : cases)
    {
        GridLineCells walk;
        ASSERT_TRUE(walk.Init(40, 30));
        const auto band = Band(walk, c.a, c.b);
        std::set<std::pair<int, int>> unique(band.begin(), band.end());
        EXPECT_EQ(unique.size(), band.size()) << "a cell listed twice";
        for (const auto& [x, z] : band)
        {
            EXPECT_TRUE(x >= 0 && x < 40 && z >= 0 && z < 30);
        }
        // Every block around a line cell is in the band, and nothing else is.
        std::set<std::pair<int, int>> blocks;
        for (int i = 0; i < walk.GetLineCount(); ++i)
            for (int dz = -1; dz <= 1; ++dz)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int x = walk.GetLine()[i].x + dx;
                    const int z = walk.GetLine()[i].z + dz;
                    if (x >= 0 && x < 40 && z >= 0 && z < 30)
                        blocks.insert({x, z});
                }
        EXPECT_EQ(unique, blocks);
        EXPECT_LE(walk.GetLineCount(), 40 + 30 + 2);
    }
}

TEST(GridLineCells, LineCellsFollowBresenhamAndSkipCellsOutside)
{
    GridLineCells walk;
    ASSERT_TRUE(walk.Init(10, 10));
    walk.RasterizeLine({-3, 0}, {4, 2});
    // The steps outside (x < 0) are walked but not kept.
    const std::vector<std::pair<int, int>> expected = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 2}};
    std::vector<std::pair<int, int>> line;
    for (int i = 0; i < walk.GetLineCount(); ++i)
        line.push_back({walk.GetLine()[i].x, walk.GetLine()[i].z});
    EXPECT_EQ(line, expected);
    // A line that never enters the grid lists nothing.
    int n = -1;
    walk.Compute({-5, -5}, {-1, 20}, &n);
    EXPECT_EQ(n, 0);
}

TEST(GridLineCells, RefusesEmptyBounds)
{
    GridLineCells walk;
    EXPECT_FALSE(walk.Init(0, 5));
    EXPECT_FALSE(walk.Init(5, -1));
    int n = -1;
    walk.Compute({0, 0}, {3, 3}, &n);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(walk.Init(1, 1));
    walk.Compute({0, 0}, {9, 9}, &n);
    EXPECT_EQ(n, 1);
}

TEST(GridLineCells, ClipKeepsInsideSegmentsAndCutsFarOnes)
{
    float x0 = 1, z0 = 2, x1 = 3, z1 = 4;
    ASSERT_TRUE(ClipSegmentToRect(x0, z0, x1, z1, 0, 0, 10, 10));
    EXPECT_EQ(x0, 1.0f);
    EXPECT_EQ(z1, 4.0f);

    x0 = -1e9f, z0 = -1e9f, x1 = 5, z1 = 5;
    ASSERT_TRUE(ClipSegmentToRect(x0, z0, x1, z1, 0, 0, 10, 10));
    EXPECT_NEAR(x0, 0.0f, 1e-3f);
    EXPECT_NEAR(z0, 0.0f, 1e-3f);
    EXPECT_EQ(x1, 5.0f);

    x0 = -5, z0 = 20, x1 = 30, z1 = 20;
    EXPECT_FALSE(ClipSegmentToRect(x0, z0, x1, z1, 0, 0, 10, 10));
    x0 = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(ClipSegmentToRect(x0, z0, x1, z1, 0, 0, 10, 10));
}
