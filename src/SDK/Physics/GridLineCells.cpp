/*
 * Cuts a segment to a rectangle, walks a line over grid cells and widens that line to a band. Init
 * must succeed before a walk gives cells; the walk fills the line list, and the widening reads it
 * to fill the band list. Both lists are reused, so each new walk overwrites the previous result.
 */
#include "SDK/Physics/GridLineCells.h"

#include <cmath>
#include <cstdlib>

namespace
{
// Keeps nine times (columns + rows + 2) well inside int.
constexpr int kMaxGridSide = 1 << 24;
}

bool ClipSegmentToRect(float& x0, float& z0, float& x1, float& z1, float minX, float minZ, float maxX, float maxZ)
{
    if (!std::isfinite(x0) || !std::isfinite(z0) || !std::isfinite(x1) || !std::isfinite(z1))
        return false;
    // Liang-Barsky in double, so that far end points keep their direction.
    const double dx = double(x1) - x0;
    const double dz = double(z1) - z0;
    double t0 = 0.0;
    double t1 = 1.0;
    const double p[4] = {-dx, dx, -dz, dz};
    const double q[4] = {double(x0) - minX, double(maxX) - x0, double(z0) - minZ, double(maxZ) - z0};
    for (int i = 0; i < 4; ++i)
    {
        if (p[i] == 0.0)
        {
            // The segment runs parallel to this edge, so it is either wholly outside or not
            // limited by it.
            if (q[i] < 0.0)
                return false;
            continue;
        }
        // For x from -5 to 15 against 0 to 10, the edges give t = 5/20 = 0.25 and 15/20 = 0.75,
        // which cut x to 0 and 10.
        const double t = q[i] / p[i];
        if (p[i] < 0.0)
            t0 = t > t0 ? t : t0;
        else
            t1 = t < t1 ? t : t1;
        if (t0 > t1)
            return false;
    }
    // The start is copied because x0 and z0 are overwritten before the end point is computed from
    // them.
    const double sx = x0;
    const double sz = z0;
    x0 = float(sx + t0 * dx);
    z0 = float(sz + t0 * dz);
    x1 = float(sx + t1 * dx);
    z1 = float(sz + t1 * dz);
    return true;
}

bool GridLineCells::Init(int columns, int rows)
{
    m_lineCount = 0;
    m_neighbourCount = 0;
    if (columns < 1 || rows < 1 || columns > kMaxGridSide || rows > kMaxGridSide)
    {
        // Zero columns make RasterizeLine return before it walks.
        m_columns = 0;
        m_rows = 0;
        m_line.Free();
        m_neighbours.Free();
        return false;
    }
    m_columns = columns;
    m_rows = rows;
    const int lineCapacity = columns + rows + 2;
    m_line.SetSize(lineCapacity);
    m_neighbours.SetSize(lineCapacity * 9);
    return true;
}

int GridLineCells::RasterizeLine(GridCell start, GridCell end)
{
    m_start = start;
    m_end = end;
    m_lineCount = 0;
    if (m_columns <= 0)
        return 0;

    const int64_t dx = std::llabs(int64_t(end.x) - start.x);
    const int64_t dz = std::llabs(int64_t(end.z) - start.z);
    const int sx = start.x < end.x ? 1 : -1;
    const int sz = start.z < end.z ? 1 : -1;
    int64_t err = dx - dz;
    int64_t x = start.x;
    int64_t z = start.z;
    for (;;)
    {
        if (Inside(int(x), int(z)))
        {
            if (m_lineCount < m_line.count)
                m_line[m_lineCount++] = GridCell{int32_t(x), int32_t(z)};
        }
        else if (m_lineCount > 0)
        {
            // Both coordinates move one way only, so once the line has left the grid it never comes back.
            break;
        }
        if (x == end.x && z == end.z)
            break;
        // Taken once, so both tests see the same error and one pass can step diagonally: (0,0) to
        // (3,1) gives (0,0), (1,0), (2,1), (3,1).
        const int64_t e2 = 2 * err;
        if (e2 > -dz)
        {
            err -= dz;
            x += sx;
        }
        if (e2 < dx)
        {
            err += dx;
            z += sz;
        }
    }
    return m_lineCount;
}

void GridLineCells::AddNeighbour(int x, int z)
{
    if (Inside(x, z) && m_neighbourCount < m_neighbours.count)
        m_neighbours[m_neighbourCount++] = GridCell{x, z};
}

int GridLineCells::ExpandNeighbours()
{
    m_neighbourCount = 0;
    if (m_lineCount == 0)
        return 0;

    const GridCell first = m_line[0];
    for (int dz = -1; dz <= 1; ++dz)
        for (int dx = -1; dx <= 1; ++dx)
            AddNeighbour(first.x + dx, first.z + dz);

    for (int i = 1; i < m_lineCount; ++i)
    {
        const GridCell prev = m_line[i - 1];
        const GridCell cur = m_line[i];
        // Stored line cells are consecutive steps, so each difference is -1, 0 or 1. From (1,0) to
        // (2,1) the column x = 3 adds three cells and the row z = 2 adds (1,2) and (2,2).
        const int sx = cur.x - prev.x;
        const int sz = cur.z - prev.z;
        if (sx != 0)
            for (int dz = -1; dz <= 1; ++dz)
                AddNeighbour(cur.x + sx, cur.z + dz);
        if (sz != 0)
            for (int dx = -1; dx <= 1; ++dx)
                if (sx == 0 || dx != sx) // the leading corner is already in the leading column
                    AddNeighbour(cur.x + dx, cur.z + sz);
    }
    return m_neighbourCount;
}

const GridCell* GridLineCells::Compute(GridCell start, GridCell end, int* count)
{
    RasterizeLine(start, end);
    const int n = ExpandNeighbours();
    if (count)
        *count = n;
    return m_neighbours.items;
}
