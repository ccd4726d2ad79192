/*
 * Finds free spawn points on a square grid of blocked and free cells laid over the terrain. The
 * grid comes from a file or from the default in Clear, and Recompute derives its side and scale
 * whenever it is replaced. The three position finders differ in how they choose start cells;
 * SearchFreeCell then tries cells outward from the start, in the order of a table built at
 * start-up, and checks them against the grid, nearby objects and the navigation mesh. Other calls
 * edit single cells, grow the blocked ones or write the grid to a file.
 */
#include "SDK/GameNavigation/RespawnMap.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
// Offsets within radius 99, by squared distance, then by angle in (-pi, pi]: built once at start-up with an
// exact angle order (half-plane, then cross product) so no floating point decides a tie.
struct CircleTables
{
    signed char x[RespawnMap::CIRCLE_COUNT];
    signed char y[RespawnMap::CIRCLE_COUNT];
};

// Numbers the parts of the circle in order of angle: below the x axis first, then from 0 up to but
// not including pi, and pi itself last. At distance 1 the order becomes (0, -1), (1, 0), (0, 1),
// (-1, 0).
constexpr int AngleHalf(int x, int y) { return y < 0 ? 0 : (y > 0 || x >= 0 ? 1 : 2); }

constexpr bool CircleBefore(const std::array<int, 2>& a, const std::array<int, 2>& b)
{
    const int da = a[0] * a[0] + a[1] * a[1], db = b[0] * b[0] + b[1] * b[1];
    if (da != db)
        return da < db;
    const int ha = AngleHalf(a[0], a[1]), hb = AngleHalf(b[0], b[1]);
    if (ha != hb)
        return ha < hb;
    // Within one part the angles span less than pi, so the sign of the cross product alone tells
    // which comes first.
    return a[0] * b[1] - a[1] * b[0] > 0;
}

// The offsets are grouped by squared distance in one counting pass, so that the full order only sorts the
// few offsets of one distance: one sort of all of them ran at every start, before main, for some 6 ms.
CircleTables MakeCircleTables()
{
    constexpr int kDistanceSqEnd = 9802;
    std::vector<int> firsts(kDistanceSqEnd + 1, 0); // per squared distance, the first index of its offsets
    for (int x = -99; x <= 99; ++x)
        for (int y = -99; y <= 99; ++y)
            if (x * x + y * y < kDistanceSqEnd)
                ++firsts[x * x + y * y + 1];
    // Each count was put one slot late, so the running sum turns it into start positions: one
    // offset at squared distance 0 and four at 1 give firsts[0] = 0, firsts[1] = 1 and firsts[2] =
    // 5.
    for (int d = 1; d <= kDistanceSqEnd; ++d)
        firsts[d] += firsts[d - 1];
    std::vector<std::array<int, 2>> points(RespawnMap::CIRCLE_COUNT);
    // A second copy advances during the filling, because the sort below still needs the untouched
    // group starts.
    std::vector<int> next(firsts.begin(), firsts.end() - 1);
    for (int x = -99; x <= 99; ++x)
        for (int y = -99; y <= 99; ++y)
            if (x * x + y * y < kDistanceSqEnd)
                points[next[x * x + y * y]++] = {x, y};
    for (int d = 0; d < kDistanceSqEnd; ++d)
        std::sort(points.begin() + firsts[d], points.begin() + firsts[d + 1], CircleBefore);
    CircleTables tables{};
    for (int i = 0; i < RespawnMap::CIRCLE_COUNT; ++i)
    {
        tables.x[i] = static_cast<signed char>(points[i][0]);
        tables.y[i] = static_cast<signed char>(points[i][1]);
    }
    return tables;
}

constexpr int CountCircle()
{
    int n = 0;
    for (int x = -99; x <= 99; ++x)
        for (int y = -99; y <= 99; ++y)
            n += x * x + y * y < 9802;
    return n;
}
// MakeCircleTables sizes its arrays by CIRCLE_COUNT, so a wrong constant must stop the build
// instead of writing past them.
static_assert(CountCircle() == RespawnMap::CIRCLE_COUNT);

const CircleTables kCircles = MakeCircleTables();

// Top 23 bits of one draw over 2^23 - 1: [0, 1].
float UnitDraw23() { return static_cast<float>(GlobalRandom().NextU64() >> 41) / 8388607.0f; }

// Starts at 1, so smaller widths also give 1: 0.5 gives 1, 1.5 gives 2 and 2 stays 2.
float PowerOfTwoAtLeast(float v)
{
    float e = 1.0f;
    while (e < v)
        e *= 2.0f;
    return e;
}

// "<folder><name cut at its last '.'>.rsm"; false when the name would not fit.
bool RsmName(const char* folder, const char* mapName, char* out, size_t size)
{
    if (!mapName)
        return false;
    const char* dot = std::strrchr(mapName, '.');
    const int length = dot ? static_cast<int>(dot - mapName) : static_cast<int>(std::strlen(mapName));
    const int written = std::snprintf(out, size, "%s%.*s.rsm", folder, length, mapName);
    return written > 0 && static_cast<size_t>(written) < size;
}
} // namespace

const signed char* const RespawnMap::circles_x = kCircles.x;
const signed char* const RespawnMap::circles_y = kCircles.y;

RespawnMap::RespawnMap(GameNavigation* navigation) : RespawnZones(navigation) {}

RespawnMap::~RespawnMap() = default;

// Must follow every change of the cell count, since the mapping between metres and cells uses both
// values. A side of 1024 on a terrain of half width 256 gives 1024 / 512 = 2 cells per metre.
void RespawnMap::Recompute()
{
    m_side = static_cast<int>(std::sqrt(static_cast<double>(m_cells.GetCount())));
    GeoTerrain* terrain = SceneTerrain();
    const float halfWidth = terrain ? terrain->GetBounds().half.x : 0.0f;
    // Without a terrain (or a flat one of no width) one cell a metre.
    m_cellsPerMetre = halfWidth > 0.0f ? m_side / (2.0f * halfWidth) : 1.0f;
}

bool RespawnMap::Load(const void* data, int size, int)
{
    if (!data || size < 8)
        return false;
    uint32_t bits = 0;
    std::memcpy(&bits, data, 4);
    // A bit count of 1,048,576 gives side 1024; 1000 gives 31, whose square is 961, and is
    // refused.
    const uint32_t side = static_cast<uint32_t>(std::sqrt(static_cast<double>(bits)));
    // The bit count must be a square that fits the 16-bit cell positions.
    if (side * side != bits || side > 65535)
        return false;
    // A trial load into a local array comes first, so that bad data leaves the current grid
    // untouched.
    BitArray1 cells;
    if (!cells.LoadFromMemory(data, static_cast<uint32_t>(size)))
        return false;
    if (!m_cells.LoadFromMemory(data, static_cast<uint32_t>(size)))
        return false;
    Recompute();
    return true;
}

bool RespawnMap::LoadFromFile(const char* mapName)
{
    char name[512];
    bool loaded = false;
    if (RsmName("data/maps/edt/", mapName, name, sizeof(name)))
    {
        std::unique_ptr<File> file(FileSystem::Open(name));
        if (file)
        {
            const int size = file->GetSize();
            if (size >= 8 && size <= (64 << 20))
            {
                std::unique_ptr<uint8_t[]> bytes(new uint8_t[size]);
                if (file->Read(bytes.get(), size) == size)
                    loaded = Load(bytes.get(), size, 0);
            }
        }
    }
    // Any failure, from a name that does not fit to a refused grid, ends in the default grid, so
    // the old map's cells do not linger when false is returned.
    if (!loaded)
    {
        static bool once = false;
        ReportAssert("ERROR", "No spawn map loaded", __FILE__, __LINE__, &once);
        Clear();
    }
    return loaded;
}

// The cell count must be a perfect square, because Recompute takes the side as its root.
void RespawnMap::Clear()
{
    m_cells.Resize(1024 * 1024);
    m_cells.Fill(1);
    Recompute();
}

// Writes the bit count, the word count and then the words, 4 bytes each; Load checks the first of
// these. 32,768 words make 131,080 bytes, and an empty grid still writes its 8-byte header.
void RespawnMap::WriteFile(Array<uint8_t>& out) const
{
    const uint32_t header[2] = {m_cells.GetCount(), m_cells.GetWordCount()};
    out.SetSize(8 + 4 * static_cast<int>(header[1]));
    std::memcpy(&out[0], header, 8);
    if (header[1])
        std::memcpy(&out[8], m_cells.GetWords(), 4 * header[1]);
}

// Writes a temporary file and moves it into place only when it is complete, so a failed write
// leaves an earlier map as it was. The file is closed before the move or the removal.
bool RespawnMap::SaveToEditorFile(const char* mapName) const
{
    // The editor's copy goes to the user folder, never beside the program's data.
    char name[512], temporary[520];
    if (!RsmName("maps/edt/", mapName, name, sizeof(name)) || !IsSafeRelativeName(name))
        return false;
    std::snprintf(temporary, sizeof(temporary), "%s.tmp", name);
    if (!FileSystem::CreateUserFolder(name))
        return false;
    Array<uint8_t> bytes;
    WriteFile(bytes);
    File* file = FileSystem::CreateUserFile(temporary);
    if (!file)
        return false;
    const bool written = file->Write(&bytes[0], bytes.Length()) == bytes.Length();
    file->Close();
    delete file;
    if (!written)
    {
        FileSystem::RemoveUserFile(temporary);
        return false;
    }
    return FileSystem::MoveUserFile(temporary, name);
}

// Cells off the grid are ignored, which lets DilateBlocked paint its squares across the edge.
void RespawnMap::BlockCell(int column, int row)
{
    if (column >= 0 && row >= 0 && column < m_side && row < m_side)
        m_cells.Set(static_cast<uint32_t>(column + row * m_side));
}

void RespawnMap::FreeCell(int column, int row)
{
    if (column >= 0 && row >= 0 && column < m_side && row < m_side)
        m_cells.Clear(static_cast<uint32_t>(column + row * m_side));
}

bool RespawnMap::IsCellBlocked(int column, int row) const
{
    if (column < 0 || row < 0 || column >= m_side || row >= m_side)
        return true;
    return m_cells.IsSet(static_cast<uint32_t>(column + row * m_side));
}

// Collects first and paints afterwards, so cells blocked here do not spread again in the same
// call. n = 1 blocks just the collected cells; n = 3 blocks the 5 x 5 square around each.
void RespawnMap::DilateBlocked(int n, bool skipCollection)
{
    if (n <= 0)
        return;
    m_border.Clear();
    if (!skipCollection)
        for (int row = 0; row < m_side; ++row)
            for (int column = 0; column < m_side; ++column)
            {
                const int dc[4] = {-1, 1, 0, 0}, dr[4] = {0, 0, -1, 1};
                for (int k = 0; k < 4; ++k)
                {
                    // The bounds are tested here because IsCellBlocked calls cells off the grid
                    // blocked, which would make the whole rim of the map count as border.
                    const int c = column + dc[k], r = row + dr[k];
                    if (c >= 0 && r >= 0 && c < m_side && r < m_side && IsCellBlocked(c, r))
                    {
                        m_border.Add(TPos{static_cast<uint16_t>(column), static_cast<uint16_t>(row)});
                        break;
                    }
                }
            }
    for (int i = 0; i < m_border.Length(); ++i)
        for (int r = m_border[i].row - (n - 1); r <= m_border[i].row + (n - 1); ++r)
            for (int c = m_border[i].column - (n - 1); c <= m_border[i].column + (n - 1); ++c)
                BlockCell(c, r);
}

void RespawnMap::WorldToCell(const Vector3& p, int* column, int* row) const
{
    *column = static_cast<int>(p.x * m_cellsPerMetre + m_side / 2);
    *row = static_cast<int>(p.z * m_cellsPerMetre + m_side / 2);
}

// Returns the corner of the cell with the smaller x and z, not its middle: column 532 in a grid of
// 1024 at 2 cells a metre gives (532 - 512) / 2 = 10. The height is left at 0 for the caller to
// fill.
Vector3 RespawnMap::CellToWorld(int column, int row) const
{
    return Vector3((column - m_side / 2) / m_cellsPerMetre, 0.0f, (row - m_side / 2) / m_cellsPerMetre);
}

bool RespawnMap::IsNearObject(const Vector3& p, float distance) const
{
    for (int i = 0; i < m_objects.Length(); ++i)
    {
        const Vector3 o = m_objects[i]->GetPosition();
        const float dx = o.x - p.x, dz = o.z - p.z;
        if (dx * dx + dz * dz < distance * distance)
            return true;
    }
    return false;
}

// Walks outward from the start cell and returns the first one that passes, keeping to the circle
// around the centre cell. On false, out may hold a point that was turned down.
bool RespawnMap::SearchFreeCell(int startColumn, int startRow, int centreColumn, int centreRow, int radius,
                                bool avoidObjects, Vector3* out)
{
    ++m_searchCount;
    const int64_t dc = centreColumn - startColumn, dr = centreRow - startRow;
    // No cell farther from the start than this can lie in the circle, and the table is sorted by
    // distance, so the first offset beyond it ends the search. A start 3 columns and 4 rows off
    // the centre with radius 10 gives 5 + 1 + 10 = 16.
    const int64_t limit = static_cast<int64_t>(std::sqrt(static_cast<double>(dc * dc + dr * dr)) + 1 + radius);
    GameMode* mode = GetCurrentGameMode();
    const float cellWidth = 1.0f / m_cellsPerMetre;
    // Off the switch a search writes one line, and only when a candidate lay off the navigation mesh (a cell
    // the grid takes for free that navigation does not reach): the candidates of a match with many tanks run
    // to thousands, and a search that finds nothing is normal (the caller draws another start).
    int candidates = 0, offMesh = 0;
    const auto finish = [&](bool found) {
        if (!s_searchLogged && offMesh > 0)
            DebugLog("\nSpawn search from cell (%d, %d): %d candidates, %d off the navigation mesh, %s", startColumn,
                     startRow, candidates, offMesh, found ? "found" : "nothing found");
        return found;
    };
    for (int n = 0; n < CIRCLE_COUNT; ++n)
    {
        const int ox = circles_x[n], oy = circles_y[n];
        if (int64_t(ox * ox + oy * oy) > limit * limit)
            return finish(false);
        const int column = startColumn + ox, row = startRow + oy;
        const int64_t cc = column - centreColumn, cr = row - centreRow;
        if (column < 0 || row < 0 || column >= m_side || row >= m_side || cc * cc + cr * cr > int64_t(radius) * radius ||
            IsCellBlocked(column, row))
            continue;
        Vector3 candidate = CellToWorld(column, row);
        candidate.y = mode ? mode->GetTerrainHeight(candidate) : 0.0f;
        if (avoidObjects && IsNearObject(candidate, 10.0f))
            continue;
        // Without navigation the cell's own point is the answer.
        if (!m_navigation || !m_navigation->IsLoaded())
        {
            *out = candidate;
            return true;
        }
        ++candidates;
        m_navigation->FindNearestPoint(candidate, out, nullptr, PowerOfTwoAtLeast(cellWidth), true, 100000.0f);
        if (mode)
            out->y = mode->GetGroundHeight(*out, nullptr, 20.0f, 10.0f);
        if (s_searchLogged)
            DebugLog("\nGenerated pos: %.3f %.3f %.3f", out->x, out->y, out->z);
        const float hx = out->x - candidate.x, hz = out->z - candidate.z;
        // The mesh point is accepted when it lies less than five cell widths from the cell,
        // measured across the ground: with cells of 0.5 metres, under 2.5 metres.
        if (std::sqrt(hx * hx + hz * hz) < 5.0f * cellWidth)
            return finish(true);
        ++offMesh;
        if (s_searchLogged)
            DebugLog("\nSomething went wrong!");
        // Off the mesh, the cell's own point is still taken when the ground height there is above
        // 0; without a mode the height is 0 and the search goes on.
        const float height = mode ? mode->GetGroundHeight(candidate, nullptr, 500.0f, 200.0f) : 0.0f;
        if (height > 0.0f)
        {
            *out = Vector3(candidate.x, height, candidate.z);
            return finish(true);
        }
    }
    return finish(false);
}

// Tries 25 random starts around the position, each search bound to the circle. Distance is drawn
// evenly along the radius, so the starts gather towards the middle.
bool RespawnMap::FindSpawnPosition(const Vector3& position, float radius, Vector3* out, bool avoidObjects)
{
    int centreColumn, centreRow;
    WorldToCell(position, &centreColumn, &centreRow);
    const int cells = static_cast<int>(radius * m_cellsPerMetre + 1);
    for (int attempt = 0; attempt < 25; ++attempt)
    {
        const float angle = 2.0f * 3.14159265f * UnitDraw23();
        const float distance = radius * UnitDraw23();
        const Vector3 point(position.x + std::cos(angle) * distance, 0.0f, position.z + std::sin(angle) * distance);
        int column, row;
        WorldToCell(point, &column, &row);
        if (SearchFreeCell(column, row, centreColumn, centreRow, cells, avoidObjects, out))
            return true;
    }
    // The last attempt drops the caller's radius. 10000 cells is past the table's reach, so the
    // search ends with the table, 99 cells from the centre, and the result may lie outside radius.
    return SearchFreeCell(centreColumn, centreRow, centreColumn, centreRow, 10000, avoidObjects, out);
}

bool RespawnMap::GeneratePosition(Vector3* out, bool avoidObjects)
{
    // Also keeps the modulo below from dividing by zero.
    if (m_side <= 0)
        return false;
    // Bounded: a grid with no free, reachable cell ends in failure instead of a hang.
    for (int draw = 0; draw < kMaxGenerateDraws; ++draw)
    {
        const int column = static_cast<int>((GlobalRandom().NextU64() >> 32) % static_cast<uint64_t>(m_side));
        const int row = static_cast<int>((GlobalRandom().NextU64() >> 32) % static_cast<uint64_t>(m_side));
        if (SearchFreeCell(column, row, column, row, 10000, avoidObjects, out))
            return true;
    }
    return false;
}

// The search starts at the position's own cell with no random draw, so the nearest passing cell
// wins; among equally distant cells the table's angle order decides.
bool RespawnMap::FindNearestSpawn(const Vector3& position, Vector3* out, bool avoidObjects)
{
    int column, row;
    WorldToCell(position, &column, &row);
    return SearchFreeCell(column, row, column, row, 10000, avoidObjects, out);
}

void RespawnMap::DebugDraw()
{
    // Cells are drawn into the spawn layer, which has no switch yet: nothing reaches the screen.
}

// Works out the order of MakeCircleTables with atan2. Different offsets at one distance are at
// least 1 / 99, about 0.01 radians, apart, so rounding cannot swap them.
void RespawnMap::BuildCircleTables(Array<signed char>& xs, Array<signed char>& ys)
{
    struct Offset
    {
        int x, y;
        double angle;
    };
    Array<Offset> all;
    for (int x = -99; x <= 99; ++x)
        for (int y = -99; y <= 99; ++y)
            if (x * x + y * y < 9802)
                all.Add(Offset{x, y, std::atan2(static_cast<double>(y), static_cast<double>(x))});
    std::stable_sort(&all[0], &all[0] + all.Length(), [](const Offset& a, const Offset& b) {
        const int da = a.x * a.x + a.y * a.y, db = b.x * b.x + b.y * b.y;
        return da != db ? da < db : a.angle < b.angle;
    });
    xs.Clear();
    ys.Clear();
    for (int i = 0; i < all.Length(); ++i)
    {
        xs.Add(static_cast<signed char>(all[i].x));
        ys.Add(static_cast<signed char>(all[i].y));
    }
}

void RespawnMap::PrintCircleTables()
{
    Array<signed char> xs, ys;
    BuildCircleTables(xs, ys);
    DebugLog("\nstatic const int CIRCLE_COUNT = %d;", xs.Length());
    const Array<signed char>* tables[2] = {&xs, &ys};
    const char* heads[2] = {"\nconst char RespawnMap::circles_x[] = {", "\nconst char RespawnMap::circles_y[] = {"};
    for (int t = 0; t < 2; ++t)
    {
        DebugLog("%s", heads[t]);
        char line[512];
        int used = 0;
        line[0] = 0;
        for (int i = 0; i < tables[t]->Length(); ++i)
        {
            used += std::snprintf(line + used, sizeof(line) - used, "%3d, ", (*tables[t])[i]);
            // Each entry takes 5 characters, as -99 just fills the width of 3, so a line is
            // written after 80 entries and stays inside the 512 bytes.
            if (used >= 400)
            {
                DebugLog("\n\t%s", line);
                used = 0;
                line[0] = 0;
            }
        }
        DebugLog("\n\t%s};", line);
    }
}
