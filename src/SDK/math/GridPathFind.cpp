/*
 * Runs an A* search over a byte grid and returns the cells of the route, goal first. Both public
 * entry points share one loop, which borrows the calling thread's tables, pops the cheapest open
 * node, closes it and relaxes its successors. Jump-point scanning picks those successors from the
 * direction of arrival and may skip many cells at once; the plain form takes the adjacent cells.
 * The loop ends when the goal is popped. The path is then rebuilt from the predecessor table, with
 * skipped cells filled in one step at a time.
 */
#include "SDK/math/GridPathFind.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// The two tables are read together: entry d is the (x, y) step of direction d, so 2 is (1, 0) and
// 7 is (-1, -1). Neighbouring indices are 45 degrees apart, which the pruning rules rely on when
// they add or subtract 1, 2 or 3.
const int kGridStepX[8] = {0, 1, 1, 1, 0, -1, -1, -1};
const int kGridStepY[8] = {-1, -1, 0, 1, 1, 1, 0, -1};

// Node indices are ints and the heap keeps one entry per node number: larger grids are refused.
const long long kGridMaxCells = 0x7FFFFFFFLL - 1;

// 65536 is a multiple of 8, so adding it keeps the direction but stops % from seeing a small
// negative number: -3 gives 65533 % 8 = 5.
inline int GridWrapDirection(int d) { return (d + 65536) % 8; }

// Neighbour test with outside counted as blocked, relative to a cell's coordinates.
inline bool GridOpenAt(const GridSearchState* s, int x, int y, int direction)
{
    int d = GridWrapDirection(direction);
    return GridIsPassable(s, x + kGridStepX[d], y + kGridStepY[d]);
}

// The per-cell tables and the open queue of one thread's searches, kept between calls and grown only when
// a larger grid comes: allocating and freeing 9 bytes a cell on every call made a search's time swing
// with the allocator's state. The memory stays with the thread until it ends.
class GridSearcher
{
public:
    ~GridSearcher()
    {
        if (m_open)
            m_open->Destroy();
        free(m_closed);
        free(m_cost);
        free(m_predecessor);
    }

    // Tables for a grid of `cells` cells with every cell open and the queue empty; false when memory runs
    // out (what was kept before stays usable).
    bool Prepare(GridSearchState* s, size_t cells)
    {
        if (!m_open && !(m_open = NodeHeap::Create()))
            return false;
        if (cells > m_cells)
        {
            // Grown one by one: a failure leaves each table at least as large as m_cells.
            if (!Grow(m_closed, cells) || !Grow(m_cost, cells) || !Grow(m_predecessor, cells))
                return false;
            m_cells = cells;
        }
        m_open->Clear();
        // Only the closed flags need clearing. A node's cost and predecessor are written when it
        // enters the queue and read only after that, so values left by an earlier search do no
        // harm.
        memset(m_closed, 0, cells);
        s->open = m_open;
        s->closed = m_closed;
        s->cost = m_cost;
        s->predecessor = m_predecessor;
        return true;
    }

private:
    template <typename T>
    static bool Grow(T*& table, size_t cells)
    {
        // When realloc fails the old block stays valid, so the table pointer is replaced only on
        // success.
        T* grown = static_cast<T*>(realloc(table, cells * sizeof(T)));
        if (!grown)
            return false;
        table = grown;
        return true;
    }

    NodeHeap* m_open = nullptr;
    uint8_t* m_closed = nullptr;
    float* m_cost = nullptr;
    int* m_predecessor = nullptr;
    size_t m_cells = 0;
};

// A search's state points into this object, so the thread's next search overwrites it. The
// returned path is a separate allocation and is not affected.
thread_local GridSearcher t_gridSearcher;

enum class GridSearchForm
{
    JumpPoint,
    Plain
};

int* GridRunSearch(GridSearchForm form, const uint8_t* grid, int* outLength, int width, int height, int start,
                   int goal)
{
    // The jump-point form reports -1 even for bad arguments; the plain form first writes the
    // length once start and goal are known to be cells.
    if (form == GridSearchForm::JumpPoint && outLength)
        *outLength = -1;
    if (!grid || !outLength || width <= 0 || height <= 0)
        return nullptr;
    // Widened before multiplying, because 65536 * 65536 would overflow an int.
    long long size = static_cast<long long>(width) * height;
    if (start < 0 || goal < 0 || start >= size || goal >= size)
        return nullptr;
    *outLength = -1;
    if (size > kGridMaxCells)
        return nullptr;

    GridSearchState s{};
    s.grid = grid;
    s.width = width;
    s.height = height;
    s.start = start;
    s.goal = goal;
    s.outLength = outLength;
    if (!t_gridSearcher.Prepare(&s, static_cast<size_t>(size)))
        return nullptr;
    s.cost[start] = 0.0f;
    // The -1 ends the predecessor chain; GridArrivalDirection and GridBuildPath both look for it.
    s.predecessor[start] = -1;
    bool ok = s.open->Push(start, GridHeuristic(&s, start, goal));

    int gx = 0, gy = 0;
    GridCellCoords(&s, goal, &gx, &gy);
    while (ok && !s.open->IsEmpty())
    {
        int node = s.open->Top().node;
        int nx = 0, ny = 0;
        GridCellCoords(&s, node, &nx, &ny);
        // Tested at the pop, not when the goal is first queued, because a cheaper route may still
        // turn up while it waits. If start equals goal this succeeds on the first pass, whatever
        // the cell's byte.
        if (nx == gx && ny == gy)
            return GridBuildPath(&s);
        s.open->PopMin();
        s.closed[node] = 1;
        if (form == GridSearchForm::JumpPoint)
        {
            int from = GridArrivalDirection(&s, node);
            // Both sets are bit masks, so a direction found in both is scanned once. At the start
            // node there is no arrival direction, which gives no forced directions and all eight
            // natural ones.
            uint8_t dirs = GridForcedDirections(&s, node, from) | GridNaturalDirections(from);
            for (int d = GridTakeDirection(&dirs); d != GRID_DIRECTION_NONE && ok; d = GridTakeDirection(&dirs))
            {
                int j = GridJumpFrom(&s, d, node);
                if (j != -1 && !s.closed[j])
                    ok = GridRelaxNode(&s, j, node);
            }
        }
        else
        {
            for (int d = 0; d < 8 && ok; ++d)
            {
                int n = GridNeighbour(&s, node, d);
                if (n != -1 && grid[n] != 0 && !s.closed[n])
                    ok = GridRelaxNode(&s, n, node);
            }
        }
    }
    *outLength = -1;
    // Reached when the queue ran empty without meeting the goal, or when it could not grow.
    return nullptr;
}
}

int GridCellIndex(const GridSearchState* s, int x, int y) { return x + y * s->width; }

void GridCellCoords(const GridSearchState* s, int index, int* x, int* y)
{
    *x = index % s->width;
    *y = index / s->width;
}

bool GridIsDiagonal(int direction) { return (direction & 1) != 0; }

bool GridInBounds(const GridSearchState* s, int x, int y) { return x >= 0 && y >= 0 && x < s->width && y < s->height; }

bool GridIsPassable(const GridSearchState* s, int x, int y)
{
    return GridInBounds(s, x, y) && s->grid[GridCellIndex(s, x, y)] != 0;
}

int GridNeighbour(const GridSearchState* s, int node, int direction)
{
    int d = GridWrapDirection(direction);
    int x = 0, y = 0;
    GridCellCoords(s, node, &x, &y);
    x += kGridStepX[d];
    y += kGridStepY[d];
    return GridInBounds(s, x, y) ? GridCellIndex(s, x, y) : -1;
}

// Covers a whole jump as well as a single step: three cells straight cost 3, three cells
// diagonally sqrt(9 + 9), about 4.243, the same as three single diagonal steps.
float GridStepCost(const GridSearchState* s, int a, int b)
{
    int ax = 0, ay = 0, bx = 0, by = 0;
    GridCellCoords(s, a, &ax, &ay);
    GridCellCoords(s, b, &bx, &by);
    long long dx = bx - ax, dy = by - ay;
    if (dx == 0 || dy == 0)
        return static_cast<float>(std::llabs(dx) + std::llabs(dy));
    return static_cast<float>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

// A step costs at least 1 and changes each coordinate by at most 1, so the larger difference never
// exceeds the real cost. From (0, 0) to (5, 3) it gives 5, while the cheapest open route costs
// about 6.24.
float GridHeuristic(const GridSearchState* s, int a, int b)
{
    int ax = 0, ay = 0, bx = 0, by = 0;
    GridCellCoords(s, a, &ax, &ay);
    GridCellCoords(s, b, &bx, &by);
    int dx = std::abs(bx - ax), dy = std::abs(by - ay);
    return static_cast<float>(dx > dy ? dx : dy);
}

void GridAddDirection(uint8_t* set, int direction) { *set |= static_cast<uint8_t>(1u << GridWrapDirection(direction)); }

// Removes and returns the lowest direction in the set, so a loop that calls it until
// GRID_DIRECTION_NONE visits each member once and leaves the set empty.
int GridTakeDirection(uint8_t* set)
{
    for (int d = 0; d < 8; ++d)
    {
        if (*set & (1u << d))
        {
            *set &= static_cast<uint8_t>(~(1u << d));
            return d;
        }
    }
    return GRID_DIRECTION_NONE;
}

// Finds the turns that a blocked cell beside the route makes necessary: the obstacle cuts off the
// equally short way round, so the cell behind it must be reached through this one. Moving east
// (2), a blocked north cell (0) with an open north-east cell (1) forces direction 1. Moving
// north-east (1), a blocked west cell (6) with an open north-west cell (7) forces direction 7.
uint8_t GridForcedDirections(const GridSearchState* s, int cell, int direction)
{
    uint8_t set = 0;
    if (direction < 0 || direction >= 8)
        return set;
    int x = 0, y = 0;
    GridCellCoords(s, cell, &x, &y);
    int d = direction;
    if (GridIsDiagonal(d))
    {
        if (GridOpenAt(s, x, y, d - 2) && !GridOpenAt(s, x, y, d - 3))
            GridAddDirection(&set, d - 2);
        if (GridOpenAt(s, x, y, d + 2) && !GridOpenAt(s, x, y, d + 3))
            GridAddDirection(&set, d + 2);
    }
    else
    {
        if (GridOpenAt(s, x, y, d - 1) && !GridOpenAt(s, x, y, d - 2))
            GridAddDirection(&set, d - 1);
        if (GridOpenAt(s, x, y, d + 1) && !GridOpenAt(s, x, y, d + 2))
            GridAddDirection(&set, d + 1);
    }
    return set;
}

// The directions worth following without obstacles: straight on, plus the two straight components
// of a diagonal. Arriving by 7 gives 7, 6 and 8, which wraps to 0. A value outside 0..7 means no
// known arrival, so nothing is pruned.
uint8_t GridNaturalDirections(int direction)
{
    if (direction < 0 || direction >= 8)
        return 0xFF;
    uint8_t set = 0;
    GridAddDirection(&set, direction);
    if (GridIsDiagonal(direction))
    {
        GridAddDirection(&set, direction - 1);
        GridAddDirection(&set, direction + 1);
    }
    return set;
}

// Walks from node in one direction until it meets the goal or a cell with a forced turn, and
// returns that cell, or -1 at a blocked cell or the grid's edge. The cells passed on the way are
// not queued.
int GridJumpFrom(const GridSearchState* s, int direction, int node)
{
    int d = GridWrapDirection(direction);
    int x = 0, y = 0;
    GridCellCoords(s, node, &x, &y);
    int gx = 0, gy = 0;
    GridCellCoords(s, s->goal, &gx, &gy);
    for (;;)
    {
        x += kGridStepX[d];
        y += kGridStepY[d];
        if (!GridIsPassable(s, x, y))
            return -1;
        int cell = GridCellIndex(s, x, y);
        if ((x == gx && y == gy) || GridForcedDirections(s, cell, d) != 0)
            return cell;
        // A diagonal walk also stops where a straight scan to either side would find something, as
        // the route may turn there. d - 1 and d + 1 are even, so the recursion goes one level
        // deep.
        if (GridIsDiagonal(d) && (GridJumpFrom(s, d - 1, cell) != -1 || GridJumpFrom(s, d + 1, cell) != -1))
            return cell;
    }
}

// Records the route to node through from if node is new or this route is cheaper. The caller must
// already have excluded closed nodes; for a node not in the queue the old cost entry is stale and
// is overwritten without comparison.
bool GridRelaxNode(GridSearchState* s, int node, int from)
{
    float step = GridStepCost(s, from, node);
    if (s->open->Contains(node))
    {
        float newCost = s->cost[from] + step;
        if (s->cost[node] > newCost)
        {
            s->predecessor[node] = from;
            // Swaps the old cost for the new and keeps the estimate inside the priority: cost 5
            // with priority 9 becomes priority 7 when the new cost is 3.
            float priority = s->open->GetPriority(node) - s->cost[node] + newCost;
            s->cost[node] = newCost;
            s->open->Reprioritise(node, priority);
        }
        return true;
    }
    s->predecessor[node] = from;
    s->cost[node] = s->cost[from] + step;
    return s->open->Push(node, s->cost[node] + GridHeuristic(s, node, s->goal));
}

// Looks only at the signs of the differences, which is enough because jumps run straight or
// exactly diagonally: (4, -4) gives 1. Equal cells give 255, which the pruning helpers treat as no
// direction.
int GridMoveDirection(const GridSearchState* s, int from, int to)
{
    int fx = 0, fy = 0, tx = 0, ty = 0;
    GridCellCoords(s, from, &fx, &fy);
    GridCellCoords(s, to, &tx, &ty);
    int dx = tx - fx, dy = ty - fy;
    if (dx == 0)
        return dy > 0 ? 4 : (dy < 0 ? 0 : 255);
    if (dx > 0)
        return dy == 0 ? 2 : (dy > 0 ? 3 : 1);
    return dy == 0 ? 6 : (dy > 0 ? 5 : 7);
}

int GridArrivalDirection(const GridSearchState* s, int node)
{
    int from = s->predecessor[node];
    return from == -1 ? GRID_DIRECTION_NONE : GridMoveDirection(s, from, node);
}

int GridPathStepToward(const GridSearchState* s, int current, int target)
{
    int cx = 0, cy = 0, tx = 0, ty = 0;
    GridCellCoords(s, current, &cx, &cy);
    GridCellCoords(s, target, &tx, &ty);
    cx += (tx > cx) - (tx < cx);
    cy += (ty > cy) - (ty < cy);
    return GridCellIndex(s, cx, cy);
}

// Walks back from the goal, one cell at a time, toward each predecessor in turn. With start (0, 0)
// and goal (3, 0) reached in one jump, it stores x = 3, 2, 1, 0 and reports a length of 3, leaving
// the start uncounted.
int* GridBuildPath(GridSearchState* s)
{
    *s->outLength = 0;
    size_t capacity = 1;
    int* path = static_cast<int*>(malloc(capacity * sizeof(int)));
    if (!path)
    {
        *s->outLength = -1;
        return nullptr;
    }
    int current = s->goal;
    int target = s->goal;
    size_t count = 0;
    do
    {
        current = GridPathStepToward(s, current, target);
        // A jump point has been reached, so aim for the one before it. At the start this becomes
        // -1 and the loop condition ends the walk.
        if (current == target)
            target = s->predecessor[target];
        if (count == capacity)
        {
            int* grown = static_cast<int*>(realloc(path, capacity * 2 * sizeof(int)));
            if (!grown)
            {
                free(path);
                *s->outLength = -1;
                return nullptr;
            }
            path = grown;
            capacity *= 2;
        }
        path[count++] = current;
        // A walk that left the predecessor chain cannot reach the start: stop instead of looping.
        if (target == -1 && current != s->start)
        {
            free(path);
            *s->outLength = -1;
            return nullptr;
        }
    } while (current != s->start);
    *s->outLength = static_cast<int>(count - 1);
    return path;
}

int* GridPathFindJumpPoint(const uint8_t* grid, int* outLength, int width, int height, int start, int goal)
{
    return GridRunSearch(GridSearchForm::JumpPoint, grid, outLength, width, height, start, goal);
}

int* GridPathFindPlain(const uint8_t* grid, int* outLength, int width, int height, int start, int goal)
{
    return GridRunSearch(GridSearchForm::Plain, grid, outLength, width, height, start, goal);
}
