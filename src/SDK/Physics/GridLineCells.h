#pragma once
// GridLineCells: the cells a straight line crosses on a grid, widened to a band one cell wide on each side.
// Long rays against the forest grid and the terrain height field visit only this band instead of every cell
// of their bounding rectangle.
//
// Contract: Init sizes both lists once (line: columns + rows + 2 entries, band: nine times that); Compute
// never writes past them and never lists a cell outside 0 <= x < columns, 0 <= z < rows. Each band cell is
// listed once, in walking order: the 3 x 3 block of the first line cell (z outer, x inner), then for every
// further line cell the cells its block adds to the previous block (the leading column, then the leading row).
#include "SDK/DataStructures/Array.h"

#include <cstdint>

struct GridCell
{
    int32_t x = 0;
    int32_t z = 0;

    bool operator==(const GridCell& o) const { return x == o.x && z == o.z; }
};

// A grid coordinate as a cell index: clamped to [lo, hi] (a NaN becomes lo), then rounded half away from zero.
inline int GridCoordToIndex(float v, float lo, float hi)
{
    if (!(v >= lo))
        v = lo;
    if (!(v <= hi))
        v = hi;
    return v >= 0.0f ? int(v + 0.5f) : int(v - 0.5f);
}

// Clips the segment (x0, z0)-(x1, z1) in place to the rectangle [minX, maxX] x [minZ, maxZ]. False when the
// segment misses the rectangle or a coordinate is not finite. Walks over far-away end points stay short.
bool ClipSegmentToRect(float& x0, float& z0, float& x1, float& z1, float minX, float minZ, float maxX, float maxZ);

class GridLineCells
{
public:
    // Bounds of the walk (columns along x, rows along z). False, and every later Compute empty, for a bound
    // below 1 or one so large that the lists cannot be sized.
    bool Init(int columns, int rows);

    // Bresenham's line from start to end, keeping the cells inside the bounds (cells outside are stepped over).
    // The caller keeps the end points within a few cells of the grid: the walk takes max(|dx|, |dz|) steps.
    // Returns the number of line cells.
    int RasterizeLine(GridCell start, GridCell end);
    // Builds the band around the line cells; returns its count.
    int ExpandNeighbours();
    // Both steps; returns the band (valid until the next call) and its count in *count.
    const GridCell* Compute(GridCell start, GridCell end, int* count);

    int GetColumns() const { return m_columns; }
    int GetRows() const { return m_rows; }
    const GridCell* GetLine() const { return m_line.items; }
    int GetLineCount() const { return m_lineCount; }
    const GridCell* GetNeighbours() const { return m_neighbours.items; }
    int GetNeighbourCount() const { return m_neighbourCount; }

private:
    bool Inside(int x, int z) const { return x >= 0 && x < m_columns && z >= 0 && z < m_rows; }
    void AddNeighbour(int x, int z);

    int m_columns = 0;
    int m_rows = 0;
    GridCell m_start;
    GridCell m_end;
    Array<GridCell> m_line;
    int m_lineCount = 0;
    Array<GridCell> m_neighbours;
    int m_neighbourCount = 0;
};
