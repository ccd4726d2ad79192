#pragma once
// Shortest eight-way paths over a rectangular grid of bytes (row-major, index x + y * width; a byte other
// than 0 is passable, cells outside the rectangle are blocked). A* with step costs 1 (straight) and the
// Euclidean length of a jump, and the Chebyshev distance as the estimate.
//
// Two forms share every helper and the result format:
//   GridPathFindJumpPoint prunes the search with jump-point scanning;
//   GridPathFindPlain expands all eight neighbours of every node.
// A diagonal step needs only its target cell to be passable (corners may be cut).
//
// Result: a malloc'ed int array the caller frees, or null. Entry 0 is the goal, each further entry a
// neighbour of the one before, the last counted entry a neighbour of the start; *outLength receives the
// count. One more entry behind them, the start itself, is stored but not counted.
// Failure (invalid or unreachable goal, grid too large, memory exhausted): null and *outLength = -1.
// GridPathFindPlain leaves *outLength untouched when the start or goal is not a cell of the grid.
//
// Each thread keeps its own per-cell tables between calls (grown for a larger grid, freed when the thread
// ends): concurrent calls are safe while the grid is not written.
#include "SDK/math/NodeHeap.h"

#include <cstdint>

int* GridPathFindJumpPoint(const uint8_t* grid, int* outLength, int width, int height, int start, int goal);
int* GridPathFindPlain(const uint8_t* grid, int* outLength, int width, int height, int start, int goal);

// Directions 0..7 clockwise from (0, -1); odd directions are diagonal; 8 means none (the start node).
enum
{
    GRID_DIRECTION_NONE = 8
};

struct GridSearchState
{
    const uint8_t* grid;
    int width;
    int height;
    int start;
    int goal;
    NodeHeap* open;
    uint8_t* closed;
    float* cost;
    int* predecessor;
    int* outLength;
};

// Helpers, pure functions of their arguments and the grid.
int GridCellIndex(const GridSearchState* s, int x, int y);
void GridCellCoords(const GridSearchState* s, int index, int* x, int* y);
bool GridIsDiagonal(int direction);
// The cell one step from node in direction d (taken modulo 8), or -1 when it lies outside the grid.
int GridNeighbour(const GridSearchState* s, int node, int direction);
bool GridInBounds(const GridSearchState* s, int x, int y);
bool GridIsPassable(const GridSearchState* s, int x, int y);
float GridStepCost(const GridSearchState* s, int a, int b);
float GridHeuristic(const GridSearchState* s, int a, int b);
uint8_t GridForcedDirections(const GridSearchState* s, int cell, int direction);
uint8_t GridNaturalDirections(int direction);
void GridAddDirection(uint8_t* set, int direction);
int GridTakeDirection(uint8_t* set);
int GridJumpFrom(const GridSearchState* s, int direction, int node);
// Returns false when the queue could not grow.
bool GridRelaxNode(GridSearchState* s, int node, int from);
int GridMoveDirection(const GridSearchState* s, int from, int to);
int GridArrivalDirection(const GridSearchState* s, int node);
int GridPathStepToward(const GridSearchState* s, int current, int target);
int* GridBuildPath(GridSearchState* s);
