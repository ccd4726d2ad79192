/*
 * Tests two grid searches of the same signature, and then the heap NodeHeap and NextPowerOfTwo. A
 * helper runs a search through a function pointer, copies the path it returns and frees it, so one
 * table of cases serves both forms. Where several shortest paths may exist, the steps are
 * validated and their cost is compared with a reference Dijkstra search instead of comparing
 * cells. Later tests cover large grids, refusal of bad input, and repeated searches from several
 * threads at once. The random grids come from fixed seeds.
 */
#include "SDK/math/GridPathFind.h"
#include "SDK/math/NodeHeap.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <queue>
#include <random>
#include <thread>
#include <vector>

namespace
{
using GridSearchFn = int* (*)(const uint8_t*, int*, int, int, int, int);

struct GridForm
{
    const char* name;
    GridSearchFn fn;
};
const GridForm kGridForms[] = {{"jump point", &GridPathFindJumpPoint}, {"plain", &GridPathFindPlain}};

struct GridPathResult
{
    bool found = false;
    int length = 0;
    std::vector<int> stored; // counted entries plus the start behind them
};

GridPathResult RunGridSearch(GridSearchFn fn, const std::vector<uint8_t>& grid, int w, int h, int start, int goal)
{
    GridPathResult r;
    // A marker that is not a valid result here, so a length the search failed to write shows up in
    // the checks.
    int length = 12345;
    int* path = fn(grid.data(), &length, w, h, start, goal);
    r.length = length;
    if (path)
    {
        r.found = true;
        // The length counts steps, so the array holds one entry more, goal first and start last: a
        // start equal to the goal gives length 0 and one cell.
        r.stored.assign(path, path + length + 1);
        // The caller owns the array, so it is freed here once copied.
        free(path);
    }
    return r;
}

// Dijkstra over the same moves (eight-way, corners may be cut, the start byte is never examined).
double ReferenceCost(const std::vector<uint8_t>& grid, int w, int h, int start, int goal)
{
    std::vector<double> best(grid.size(), INFINITY);
    using Entry = std::pair<double, int>;
    // std::greater puts the smallest cost on top; the default order would put the largest there.
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> open;
    best[start] = 0;
    open.push({0, start});
    // The directions go round in a circle, so odd indices are the diagonals; the cost test on d &
    // 1 relies on this order.
    const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    const int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    while (!open.empty())
    {
        auto [c, n] = open.top();
        open.pop();
        // A cheaper route pushes a second entry instead of changing the first, so outdated ones
        // are skipped when they surface.
        if (c > best[n])
            continue;
        // Step costs are positive, so the goal's cost is final when it is first popped.
        if (n == goal)
            return c;
        for (int d = 0; d < 8; ++d)
        {
            int x = n % w + dx[d], y = n / w + dy[d];
            // x and y are checked before the index is formed: from the last column, x + 1 would
            // otherwise land on the next row.
            if (x < 0 || y < 0 || x >= w || y >= h || grid[x + y * w] == 0)
                continue;
            double nc = c + ((d & 1) ? std::sqrt(2.0) : 1.0);
            if (nc < best[x + y * w])
            {
                best[x + y * w] = nc;
                open.push({nc, x + y * w});
            }
        }
    }
    return INFINITY;
}

// Checks the path's form and returns its cost.
double CheckedPathCost(const GridPathResult& r, const std::vector<uint8_t>& grid, int w, int start, int goal)
{
    EXPECT_EQ(r.stored.front(), goal);
    EXPECT_EQ(r.stored.back(), start);
    double cost = 0;
    for (size_t i = 1; i < r.stored.size(); ++i)
    {
        int a = r.stored[i - 1], b = r.stored[i];
        // Columns and rows are compared, not indices: in a grid 3 wide, cells 2 and 3 are
        // consecutive but two columns apart.
        int ddx = std::abs(a % w - b % w), ddy = std::abs(a / w - b / w);
        EXPECT_TRUE(ddx <= 1 && ddy <= 1 && ddx + ddy > 0) << "entries " << a << " and " << b << " are not neighbours";
        // The last entry is the start, which may itself be blocked.
        if (i < r.stored.size() - 1)
        {
            EXPECT_NE(grid[b], 0) << "path enters blocked cell " << b;
        }
        cost += (ddx && ddy) ? std::sqrt(2.0) : 1.0;
    }
    EXPECT_NE(grid[goal], 0);
    return cost;
}
}

TEST(GridPathFind, SmallCasesGiveTheExactCells)
{
    struct Case
    {
        const char* what;
        int w, h;
        std::vector<uint8_t> grid;
        int start, goal;
        std::vector<int> stored; // empty: no path
    };
    const Case cases[] = {
        {"start equals goal", 3, 3, std::vector<uint8_t>(9, 1), 4, 4, {4}},
        {"diagonal between two blocked cells", 2, 2, {1, 0, 0, 1}, 0, 3, {3, 0}},
        {"straight corridor", 5, 1, {1, 1, 1, 1, 1}, 0, 4, {4, 3, 2, 1, 0}},
        {"blocked start cell", 3, 1, {0, 1, 1}, 0, 2, {2, 1, 0}},
        {"wall across the grid", 3, 3, {1, 0, 1, 1, 0, 1, 1, 0, 1}, 0, 2, {}},
        {"blocked goal", 3, 1, {1, 1, 0}, 0, 2, {}},
        {"detour around a wall end", 3, 3, {1, 0, 1, 1, 0, 1, 1, 1, 1}, 0, 2, {2, 5, 7, 3, 0}},
    };
    for (const Case& c : cases)
    {
        for (const GridForm& form : kGridForms)
        {
            SCOPED_TRACE(std::string(c.what) + " / " + form.name);
            GridPathResult r = RunGridSearch(form.fn, c.grid, c.w, c.h, c.start, c.goal);
            if (c.stored.empty())
            {
                EXPECT_FALSE(r.found);
                EXPECT_EQ(r.length, -1);
                continue;
            }
            ASSERT_TRUE(r.found);
            EXPECT_EQ(r.length, static_cast<int>(c.stored.size()) - 1);
            // The detour costs 2 + 2 * sqrt(2): straight from 0 to 3, diagonal to 7 and then to 5,
            // straight to 2.
            if (std::string(c.what) != "detour around a wall end") // several shortest detours exist
                EXPECT_EQ(r.stored, c.stored);
            else
                EXPECT_NEAR(CheckedPathCost(r, c.grid, c.w, c.start, c.goal), 2 + 2 * std::sqrt(2.0), 1e-4);
        }
    }
}

TEST(GridPathFind, InvalidStartOrGoalIsRefused)
{
    std::vector<uint8_t> grid(16, 1);
    // A 4 x 4 grid has cells 0 to 15, so -1 and 16 are the nearest invalid indices on either side.
    const int bad[][2] = {{-1, 3}, {3, -1}, {16, 3}, {3, 16}};
    for (auto& sg : bad)
    {
        int length = 77;
        EXPECT_EQ(GridPathFindJumpPoint(grid.data(), &length, 4, 4, sg[0], sg[1]), nullptr);
        EXPECT_EQ(length, -1) << "the jump-point form reports -1 before any check";
        length = 77;
        EXPECT_EQ(GridPathFindPlain(grid.data(), &length, 4, 4, sg[0], sg[1]), nullptr);
        EXPECT_EQ(length, 77) << "the plain form leaves the length alone for a bad start or goal";
    }
}

TEST(GridPathFind, BothFormsFindShortestPathsOnRandomGrids)
{
    // The output of std::mt19937 is fixed by the standard, and plain modulo avoids the library's
    // own distributions, so each platform gets the same grids.
    std::mt19937 rng(20261213);
    int compared = 0;
    for (int round = 0; round < 300; ++round)
    {
        int w = 1 + static_cast<int>(rng() % 24), h = 1 + static_cast<int>(rng() % 24);
        double density = 0.1 + (rng() % 40) / 100.0;
        std::vector<uint8_t> grid(static_cast<size_t>(w * h));
        // Open cells get random values from 1 to 255, so a search that accepted only 1 would fail.
        for (auto& cell : grid)
            cell = (rng() % 1000) / 1000.0 < density ? 0 : static_cast<uint8_t>(1 + rng() % 255);
        int start = static_cast<int>(rng() % grid.size()), goal = static_cast<int>(rng() % grid.size());
        double expected = ReferenceCost(grid, w, h, start, goal);
        for (const GridForm& form : kGridForms)
        {
            SCOPED_TRACE(::testing::Message() << form.name << " round " << round << " " << w << "x" << h);
            GridPathResult r = RunGridSearch(form.fn, grid, w, h, start, goal);
            if (std::isinf(expected))
            {
                EXPECT_FALSE(r.found);
                EXPECT_EQ(r.length, -1);
                continue;
            }
            ASSERT_TRUE(r.found);
            EXPECT_NEAR(CheckedPathCost(r, grid, w, start, goal), expected, 1e-3);
            ++compared;
        }
    }
    // Keeps the test from passing on unreachable goals alone; at most 600 comparisons are
    // possible.
    EXPECT_GT(compared, 200);
}

// Each thread keeps its own tables between searches: threads searching grids of mixed sizes at once, and
// a small grid after a large one, give exactly the paths a lone search gives.
TEST(GridPathFind, KeptTablesGiveTheSameAnswersAcrossSizesAndThreads)
{
    struct Job
    {
        int w, h, start, goal;
        std::vector<uint8_t> grid;
        GridPathResult alone;
    };
    std::mt19937 rng(48);
    std::vector<Job> jobs;
    for (int i = 0; i < 24; ++i)
    {
        Job job;
        // Each third grid may be up to 301 wide, the others up to 21, so kept tables must cope
        // with growing and shrinking needs.
        job.w = 2 + static_cast<int>(rng() % (i % 3 == 0 ? 300 : 20));
        job.h = 2 + static_cast<int>(rng() % 40);
        job.grid.resize(static_cast<size_t>(job.w * job.h));
        for (auto& cell : job.grid)
            cell = rng() % 100 < 25 ? 0 : 1;
        job.start = static_cast<int>(rng() % job.grid.size());
        job.goal = static_cast<int>(rng() % job.grid.size());
        job.alone = RunGridSearch(&GridPathFindJumpPoint, job.grid, job.w, job.h, job.start, job.goal);
        jobs.push_back(std::move(job));
    }
    // Workers only count differences; the check is made once, after they are joined.
    std::atomic<int> differing{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round)
                for (size_t k = 0; k < jobs.size(); ++k)
                {
                    // 5 and 24 share no factor, so each thread visits each job once a round, and
                    // the threads start at jobs 0, 7, 14 and 21.
                    const Job& job = jobs[(k * 5 + static_cast<size_t>(t) * 7) % jobs.size()];
                    GridPathResult r = RunGridSearch(&GridPathFindJumpPoint, job.grid, job.w, job.h, job.start, job.goal);
                    if (r.found != job.alone.found || r.length != job.alone.length || r.stored != job.alone.stored)
                        ++differing;
                }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(differing.load(), 0);
}

TEST(GridPathFind, LargeGridsAreSearchedOrRefusedSafely)
{
    // A 2000 x 2000 grid with a wall that leaves one gap at the bottom.
    const int w = 2000, h = 2000;
    std::vector<uint8_t> grid(static_cast<size_t>(w) * h, 1);
    for (int y = 0; y < h - 1; ++y)
        grid[1000 + static_cast<size_t>(y) * w] = 0;
    int start = 0, goal = (w - 1) + (h - 1) * w;
    GridPathResult r = RunGridSearch(&GridPathFindJumpPoint, grid, w, h, start, goal);
    ASSERT_TRUE(r.found);
    // Every shortest path passes the gap cell (1000, 1999): 1000 diagonal and 999 straight steps to it, then
    // 999 straight steps along the bottom row.
    EXPECT_NEAR(CheckedPathCost(r, grid, w, start, goal), 1000 * std::sqrt(2.0) + 1998, 0.05);

    // Sizes whose cell count overflows 32 bits are refused before the grid is read.
    uint8_t tiny = 1;
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits, and 70000 * 40000 = 2.8e9 exceeds a
    // signed int. The grid is a single byte, so a search that went ahead would read past it.
    const int sizes[][2] = {{65536, 65536}, {70000, 40000}, {0, 5}, {5, -1}};
    for (auto& wh : sizes)
    {
        for (const GridForm& form : kGridForms)
        {
            int length = 0;
            EXPECT_EQ(form.fn(&tiny, &length, wh[0], wh[1], 1, 2), nullptr) << form.name;
        }
    }
    int length = 0;
    EXPECT_EQ(GridPathFindJumpPoint(&tiny, &length, 65536, 65536, 1, 2), nullptr);
    EXPECT_EQ(length, -1);
}

TEST(NodeHeap, OrdersByPriorityWithStableTieRules)
{
    NodeHeap* heap = NodeHeap::Create();
    ASSERT_NE(heap, nullptr);
    ASSERT_TRUE(heap->Push(10, 5.0f));
    ASSERT_TRUE(heap->Push(20, 5.0f));
    EXPECT_EQ(heap->Top().node, 20) << "an item equal to its parent rises above it";
    ASSERT_TRUE(heap->Push(3, 1.0f));
    ASSERT_TRUE(heap->Push(1000, 7.0f));
    EXPECT_EQ(heap->Top().node, 3);
    EXPECT_TRUE(heap->Contains(1000));
    EXPECT_FALSE(heap->Contains(999));
    EXPECT_FALSE(heap->Contains(-4));
    EXPECT_FLOAT_EQ(heap->GetPriority(1000), 7.0f);

    // 0.5 is below the 1.0 of node 3, so 1000 must climb to the root; node 3 is then removed from
    // below it.
    heap->Reprioritise(1000, 0.5f);
    EXPECT_EQ(heap->Top().node, 1000);
    heap->Remove(3);
    EXPECT_FALSE(heap->Contains(3));
    std::vector<int> order;
    while (!heap->IsEmpty())
    {
        order.push_back(heap->Top().node);
        heap->PopMin();
    }
    // After 1000 leaves, 20 moves to the root and sinks below its equal child 10.
    EXPECT_EQ(order, (std::vector<int>{1000, 10, 20}));
    heap->PopMin(); // popping an empty heap does nothing
    EXPECT_EQ(heap->count, 0);
    heap->Destroy();
}

TEST(NodeHeap, NextPowerOfTwoIsStrictlyAbove)
{
    // Exact powers move on to the next one, 8 to 16 and 16 to 32, and a negative input gives 0.
    const long long in[] = {-5, 0, 1, 7, 8, 16, 31};
    const size_t out[] = {0, 1, 2, 8, 16, 32, 32};
    for (size_t i = 0; i < sizeof(in) / sizeof(in[0]); ++i)
        EXPECT_EQ(NextPowerOfTwo(in[i]), out[i]) << in[i];
}
