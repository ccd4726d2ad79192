/*
 * Picks spawn points from rectangular zones of walkable terrain cells, or in the simple variant by
 * trying random points. BuildZones samples the terrain into a grid, joins walkable cells into
 * rectangles and returns them as a byte block, while Load restores zones from such a block; one of
 * the two must succeed before the zone queries can return a point. The zone queries all pass
 * through ChooseZonePoint, which turns a position into a cell, picks a zone near it and snaps a
 * random point of that zone onto the navigation mesh. Enable and disable messages keep up the
 * object list used for avoidance.
 */
#include "SDK/GameNavigation/RespawnZones.h"

#include "SDK/DataStructures/PriorityQueue.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/GameModeMessages.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
// The query cell the zone heap compares against (zone choices do not run concurrently).
int g_queryColumn = 0;
int g_queryRow = 0;

// Manhattan distance in cells from the query cell to the zone's middle cell, so both globals must
// be set before a zone is compared. A zone with x = 10 and w = 5 has its middle at column 12,
// which is 8 columns from query column 20.
int ZoneDistance(const RespawnZonePos* z)
{
    return std::abs(z->x + z->w / 2 - g_queryColumn) + std::abs(z->z + z->h / 2 - g_queryRow);
}

bool NearerZone(const RespawnZonePos* a, const RespawnZonePos* b) { return ZoneDistance(a) < ZoneDistance(b); }
// The product is taken in 64 bits because two 16-bit sides can exceed an int: 65535 * 65535 is
// 4294836225.
bool LargerArea(const RespawnZonePos* a, const RespawnZonePos* b) { return int64_t(a->w) * a->h > int64_t(b->w) * b->h; }


// [0, 1) from one whole draw.
float UnitDraw64() { return static_cast<float>(static_cast<double>(GlobalRandom().NextU64()) / 18446744073709551616.0); }

// A point onto the mesh with the 0x0E7F / 0x0100 pair; the point itself without navigation.
bool SnapToMesh(GameNavigation* navigation, const Vector3& p, Vector3* out, float maxExtent = 100000.0f)
{
    // Success here does not prove that a mesh exists, so a caller that needs one has to test the
    // navigation itself.
    if (!navigation || !navigation->IsLoaded())
    {
        *out = p;
        return true;
    }
    // The filter is held by reference and belongs to the navigation object, so its exclude flags
    // are replaced for this one query and put back before returning. Leaving early between the two
    // calls would change later queries made through the same filter.
    dtQueryFilter& filter = navigation->GetFilter();
    const uint16_t exclude = filter.getExcludeFlags();
    filter.setExcludeFlags(NAV_FLAG_OUTSIDE);
    const bool found = navigation->FindNearestPoint(p, out, nullptr, maxExtent, true, 100000.0f);
    filter.setExcludeFlags(exclude);
    return found;
}
} // namespace

RespawnZones::RespawnZones(GameNavigation* navigation) : m_navigation(navigation)
{
    // Without a current game mode at construction nothing is registered here, and objects then
    // enter the list only through direct AddObject calls.
    if (GameMode* mode = GetCurrentGameMode())
        mode->GetMessageSystem().AddListener(this);
}

RespawnZones::~RespawnZones() { Reset(); }

// Returns to an empty state: a zone count of -1, and a default 1000 x 1000 area of unit cells
// centred on the origin. BuildZones and Load both start here, so a failed call leaves no old zones
// behind. m_params keeps its values.
void RespawnZones::Reset()
{
    delete[] m_zones;
    m_zones = nullptr;
    m_zoneCount = -1;
    m_halfWidth = m_halfDepth = 500;
    m_yOffset = 0;
    m_width = m_depth = m_heightRange = 1000;
    m_cellWidth = m_cellDepth = m_heightStep = 1;
    drawZones = false;
    ClearObjects();
}

void RespawnZones::OnMessage(Message* message)
{
    // The id decides which message type the pointer is cast to, so each id must stay paired with
    // its own struct.
    if (message->GetUniqueId() == 10001)
        AddObject(static_cast<Message_ObjectEnabled*>(message)->object);
    else if (message->GetUniqueId() == 10002)
        RemoveObject(static_cast<Message_ObjectDisabled*>(message)->object);
}

void RespawnZones::AddObject(GameObject* object)
{
    // Null and objects already listed are ignored, which keeps each object in the list once
    // however often it is enabled.
    if (object && !m_objects.Contains(object))
        m_objects.Add(object);
}

GeoTerrain* RespawnZones::SceneTerrain()
{
    Scene* scene = GetScene();
    return scene ? scene->world.terrain : nullptr;
}

// Half sizes of the terrain bounds, or 500 by 500 at zero height when there is no terrain.
// halfHeight may be null.
Vector3 RespawnZones::TerrainHalfExtents(float* halfHeight)
{
    GeoTerrain* terrain = SceneTerrain();
    if (!terrain)
    {
        if (halfHeight)
            *halfHeight = 0;
        return Vector3(500, 0, 500);
    }
    const Vector3 half = terrain->GetBounds().half;
    if (halfHeight)
        *halfHeight = half.y;
    return half;
}

void RespawnZones::CellOf(const Vector3& p, int* column, int* row, int* level) const
{
    // Clamped before the conversion: a position far off the grid (or not a number) must not overflow it.
    auto cell = [](float v, float count) {
        // The upper limit is the last whole cell: with a count of 100, a value of 250.7 gives 99
        // and -3 gives 0. A NaN fails the v >= 0 test and also gives 0. The 65535 cap keeps the
        // result within the 16-bit zone fields.
        const float last = count >= 1.0f ? std::floor(count) - 1.0f : 0.0f;
        return static_cast<int>(v >= 0.0f ? std::min(v, std::min(last, 65535.0f)) : 0.0f);
    };
    *column = cell((m_halfWidth + p.x) / m_cellWidth, static_cast<float>(m_params.columns));
    *row = cell((m_halfDepth + p.z) / m_cellDepth, static_cast<float>(m_params.rows));
    // The number of levels is derived from the height range and step; a grid from BuildZones has
    // 1024 of them.
    if (level)
        *level = cell((m_yOffset + p.y) / m_heightStep, m_heightRange / m_heightStep);
}

Vector3 RespawnZones::CellToWorldRandom(int column, int row, int level) const
{
    // The z draw comes before the x draw. Swapping them would change the points produced from a
    // given generator state. Only x and z are spread over the cell; the height is the lower edge
    // of the level.
    const float uz = UnitDraw64();
    const float ux = UnitDraw64();
    return Vector3(column * m_cellWidth - m_halfWidth + ux * m_cellWidth, level * m_heightStep - m_yOffset,
                   row * m_cellDepth - m_halfDepth + uz * m_cellDepth);
}

// Splits a rectangle into tiles no longer than maxSide on either side, with smaller remainders at
// the far edges. A 25 x 10 rectangle with maxSide 10 becomes widths 10, 10 and 5. The level is
// copied to each piece.
void RespawnZones::CutRectangle(const RespawnZonePos& rect, int maxSide, Array<RespawnZonePos>& out)
{
    // A step of zero or less would keep the loops below from ever advancing.
    if (maxSide < 1)
        maxSide = 1;
    for (int z = 0; z < rect.h; z += maxSide)
        for (int x = 0; x < rect.w; x += maxSide)
        {
            RespawnZonePos piece = rect;
            piece.x = static_cast<uint16_t>(rect.x + x);
            piece.z = static_cast<uint16_t>(rect.z + z);
            piece.w = static_cast<uint16_t>(rect.w - x < maxSide ? rect.w - x : maxSide);
            piece.h = static_cast<uint16_t>(rect.h - z < maxSide ? rect.h - z : maxSide);
            out.Add(piece);
        }
}

// Builds zones from the live terrain and navigation mesh. A grid side outside 1 to 65535 returns
// false with *data null. Otherwise the caller receives a new[] block to free, even when the result
// is false because no zone was found.
bool RespawnZones::BuildZones(const RespawnZoneParams& params, uint8_t** data, int* size)
{
    *data = nullptr;
    *size = 0;
    Reset();
    m_params = params;
    const int columns = params.columns, rows = params.rows;
    if (columns < 1 || rows < 1 || columns > 65535 || rows > 65535)
        return false;
    progress = 0.0f;
    float halfHeight = 0;
    const Vector3 half = TerrainHalfExtents(&halfHeight);
    m_halfWidth = half.x;
    m_halfDepth = half.z;
    m_yOffset = 0;
    m_width = 2 * half.x;
    m_depth = 2 * half.z;
    // The range is at least 1000 and is split into 1024 levels. A half height of 200 gives 1000
    // and a step of about 0.98; a half height of 600 gives 1100 and about 1.07.
    m_heightRange = halfHeight + 500 > 1000 ? halfHeight + 500 : 1000;
    m_cellWidth = m_width / columns;
    m_cellDepth = m_depth / rows;
    m_heightStep = m_heightRange / 1024;
    GameMode* mode = GetCurrentGameMode();
    GeoTerrain* terrain = SceneTerrain();

    Array<int32_t> a, b;
    // In a, 1 marks a walkable cell, 0 a blocked one, and a negative number a cell already claimed
    // by a zone. b holds the result of a thinning pass.
    a.SetSize(columns * rows);
    b.SetSize(columns * rows);
    for (int i = 0; i < a.Length(); ++i)
        a[i] = 0;
    progress = 0.1f;
    for (int j = 0; j < rows; ++j)
        for (int k = 0; k < columns; ++k)
        {
            // The sample is the cell's low corner, not its centre.
            const float x = -m_halfWidth + k * m_cellWidth, z = -m_halfDepth + j * m_cellDepth;
            const float ground = mode ? mode->GetTerrainHeight(Vector3(x, 0, z)) : 0.0f;
            Vector3 normal(0, 1, 0);
            if (terrain && ground > 0)
                terrain->GetNormal(x, z, &normal);
            // Written as a negated comparison so that a NaN normal is rejected too. Where the
            // ground is not above 0, the upright default normal is what gets tested.
            if (!(normal.y > params.minimumUp))
                continue;
            Vector3 snapped;
            // The cell counts only if the mesh lies straight above or below the sample: a snap
            // that moves it sideways by 1e-4 or more means the corner itself is off the mesh. The
            // pointer test is needed because SnapToMesh also succeeds without navigation.
            if (SnapToMesh(m_navigation, Vector3(x, ground + 300, z), &snapped, 1.0f) && m_navigation &&
                std::fabs(snapped.x - x) < 1e-4f && std::fabs(snapped.z - z) < 1e-4f)
                a[j * columns + k] = 1;
        }
    progress = 0.2f;
    // Thinning: a cell keeps its place when it and its two diagonal neighbours (up-left, down-right) walk.
    for (int pass = 0; pass < params.passes; ++pass)
    {
        for (int j = 0; j < rows; ++j)
            for (int k = 0; k < columns; ++k)
            {
                const int i = j * columns + k;
                // Edge cells are cleared in each pass, which also keeps the diagonal reads below
                // inside the array.
                if (j == 0 || k == 0 || j == rows - 1 || k == columns - 1 || !a[i])
                {
                    b[i] = 0;
                    continue;
                }
                // The cell itself is known to be set here, so the score is 9, 6 or 3 for two, one
                // or no diagonal neighbours. A threshold of 5 demands both (9 > 6), while 4
                // accepts one (6 > 5).
                int score = 9;
                score -= a[i - columns - 1] == 0 ? 3 : 0;
                score -= a[i] == 0 ? 3 : 0;
                score -= a[i + columns + 1] == 0 ? 3 : 0;
                b[i] = score > params.neighbourThreshold + 1 ? 1 : 0;
            }
        // Copied only after the whole pass, so each cell is judged by its neighbours' state before
        // the pass and not by the scan order.
        for (int i = 0; i < a.Length(); ++i)
            a[i] = b[i];
    }
    progress = 0.3f;
    auto positive = [&](int col, int row) { return col < columns && row < rows && a[row * columns + col] > 0; };
    Array<RespawnZonePos*> owned;
    PriorityQueue<RespawnZonePos> heap(LargerArea);
    for (int j = 0; j < rows; ++j)
        for (int k = 0; k < columns; ++k)
        {
            if (!positive(k, j))
                continue;
            // Grows a square from its top-left cell. Side s becomes s + 1 only if the whole new
            // right column and bottom row, corner included, are walkable.
            int s = 1;
            for (;;)
            {
                bool grow = k + s < columns && j + s < rows;
                for (int t = 0; grow && t <= s; ++t)
                    grow = positive(k + s, j + t) && positive(k + t, j + s);
                if (!grow)
                    break;
                ++s;
            }
            // The square is then stretched to the right, and downwards only if it could not widen.
            // A 3 x 3 square with four more free columns beside it becomes 7 x 3.
            int w = s, h = s;
            for (;;)
            {
                bool grow = k + w < columns;
                for (int t = 0; grow && t < s; ++t)
                    grow = positive(k + w, j + t);
                if (!grow)
                    break;
                ++w;
            }
            if (w == s)
                for (;;)
                {
                    bool grow = j + h < rows;
                    for (int t = 0; grow && t < s; ++t)
                        grow = positive(k + t, j + h);
                    if (!grow)
                        break;
                    ++h;
                }
            // Each walkable cell yields a candidate, so candidates overlap heavily. The heap holds
            // bare pointers, and owned keeps them for deletion after the heap has been emptied.
            RespawnZonePos* candidate = new RespawnZonePos;
            candidate->x = static_cast<uint16_t>(k);
            candidate->z = static_cast<uint16_t>(j);
            candidate->w = static_cast<uint16_t>(w);
            candidate->h = static_cast<uint16_t>(h);
            owned.Add(candidate);
            heap.Push(candidate);
        }
    progress = 0.4f;
    Array<RespawnZonePos> accepted;
    int nextId = -1;
    // Greedy selection in the heap's LargerArea order. A candidate that touches a claimed cell is
    // dropped whole rather than trimmed, so accepted rectangles do not overlap.
    while (!heap.IsEmpty())
    {
        RespawnZonePos* c = heap.Pop();
        if (int64_t(c->w) * c->h < params.minimumArea)
            continue;
        bool free = true;
        for (int z = c->z; free && z < c->z + c->h; ++z)
            for (int x = c->x; free && x < c->x + c->w; ++x)
                free = a[z * columns + x] > 0;
        if (!free)
            continue;
        // Claimed cells turn negative, which makes the a > 0 test above fail for later candidates.
        // Each zone gets its own number: -1, -2 and so on.
        for (int z = c->z; z < c->z + c->h; ++z)
            for (int x = c->x; x < c->x + c->w; ++x)
                a[z * columns + x] = nextId;
        --nextId;
        accepted.Add(*c);
    }
    for (int i = 0; i < owned.Length(); ++i)
        delete owned[i];
    progress = 0.5f;
    Array<RespawnZonePos> zones;
    // Cutting comes after the minimum area test, so a remainder piece may be smaller than
    // minimumArea.
    for (int i = 0; i < accepted.Length(); ++i)
        CutRectangle(accepted[i], params.maximumSide, zones);
    progress = 0.6f;
    for (int i = 0; i < zones.Length(); ++i)
    {
        // One random point in the zone's first cell sets the level for the whole zone. The height
        // comes from the mesh when a point is found there, otherwise it stays 300 above the
        // ground.
        Vector3 p = CellToWorldRandom(zones[i].x, zones[i].z, 0);
        p.y = (mode ? mode->GetTerrainHeight(p) : 0.0f) + 300;
        if (m_navigation && m_navigation->IsLoaded())
        {
            Vector3 snapped;
            dtPolyRef poly;
            if (m_navigation->FindNearestPoint(p, &snapped, &poly, 1.0f, true, 500.0f))
                p.y = snapped.y;
        }
        int column, row, level;
        CellOf(p, &column, &row, &level);
        zones[i].level = static_cast<uint16_t>(level);
    }
    m_zoneCount = zones.Length();
    // At least one element is allocated, so the pointer is set even for zero zones and the count
    // alone tells whether there are any.
    m_zones = new RespawnZonePos[m_zoneCount > 0 ? m_zoneCount : 1];
    for (int i = 0; i < m_zoneCount; ++i)
        m_zones[i] = zones[i];
    *data = WriteBlock(size);
    progress = 1.0f;
    return m_zoneCount > 0;
}

// Serialises the geometry and zones in the layout Load reads for version 32 and up: nine floats, a
// count, then five 16-bit values per zone. Three zones take 40 + 30 = 70 bytes. The caller owns
// the new[] buffer.
uint8_t* RespawnZones::WriteBlock(int* size) const
{
    const int n = m_zoneCount > 0 ? m_zoneCount : 0;
    *size = 40 + 10 * n;
    uint8_t* out = new uint8_t[*size];
    const float geometry[9] = {m_halfWidth, m_halfDepth, m_yOffset, m_width, m_depth,
                               m_heightRange, m_cellWidth, m_cellDepth, m_heightStep};
    std::memcpy(out, geometry, 36);
    std::memcpy(out + 36, &n, 4);
    for (int i = 0; i < n; ++i)
    {
        // The stored order is x, level, z, w, h, and Load depends on it.
        const uint16_t v[5] = {m_zones[i].x, m_zones[i].level, m_zones[i].z, m_zones[i].w, m_zones[i].h};
        std::memcpy(out + 40 + 10 * i, v, 10);
    }
    return out;
}

// Replaces the zones with those in the block. Reset runs before any check, so a rejected block
// leaves the object without zones. The new values reach the members only after the whole block has
// been accepted.
bool RespawnZones::Load(const void* data, int size, int version)
{
    static bool once = false;
    Reset();
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // Blocks before version 32 have six floats instead of nine and zones of four values without a
    // level, hence 28 and 8 bytes instead of 40 and 10.
    const bool newer = version >= 32;
    const int headerSize = newer ? 40 : 28;
    const int zoneSize = newer ? 10 : 8;
    int32_t n = -1;
    if (bytes && size >= headerSize)
        std::memcpy(&n, bytes + headerSize - 4, 4);
    // The block must hold exactly its zones.
    if (!bytes || size < headerSize || n < 0 || int64_t(headerSize) + int64_t(zoneSize) * n != size)
    {
        ReportAssert("ERROR", "Invalid respawn zone map.", __FILE__, __LINE__, &once);
        return false;
    }
    float g[9];
    if (newer)
        std::memcpy(g, bytes, 36);
    else
    {
        float o[6];
        std::memcpy(o, bytes, 24);
        // Fills the gaps of the older layout with no height offset, a range of 1000 and a step of
        // 1, so a level there is a height in whole units.
        const float keep[9] = {o[0], o[1], 0, o[2], o[3], 1000, o[4], o[5], 1};
        std::memcpy(g, keep, sizeof(g));
    }
    for (float v : g)
        if (!std::isfinite(v))
            n = -1;
    // The cell sizes and height step are divisors in CellOf, so they must be above zero. A
    // non-finite header value also ends up here through n = -1.
    if (n < 0 || !(g[6] > 0) || !(g[7] > 0) || !(g[8] > 0))
    {
        ReportAssert("ERROR", "Invalid respawn zone map.", __FILE__, __LINE__, &once);
        return false;
    }
    // The block does not store the grid size, so it is recovered from total size over cell size.
    // Rounding to the nearest whole number absorbs float error: 2.9999 becomes 3, where truncation
    // would lose a column.
    const double columns = std::floor(double(g[3]) / g[6] + 0.5), rows = std::floor(double(g[4]) / g[7] + 0.5);
    // Zones address cells with 16 bits: a grid beyond that (or of no cells) is not a zone map.
    if (!(columns >= 1.0 && columns <= 65535.0 && rows >= 1.0 && rows <= 65535.0))
    {
        ReportAssert("ERROR", "Invalid respawn zone map.", __FILE__, __LINE__, &once);
        return false;
    }
    RespawnZonePos* zones = new RespawnZonePos[n > 0 ? n : 1];
    for (int i = 0; i < n; ++i)
    {
        // Filled in the order x, level, z, w, h. Older zones leave v[1] at 0 until the ground
        // lookup at the end.
        uint16_t v[5] = {};
        if (newer)
            std::memcpy(v, bytes + 40 + 10 * i, 10);
        else
        {
            uint16_t o[4];
            std::memcpy(o, bytes + 28 + 8 * i, 8);
            v[0] = o[0];
            v[2] = o[1];
            v[3] = o[2];
            v[4] = o[3];
        }
        // Zones lie inside the grid the block describes.
        if (v[3] == 0 || v[4] == 0 || v[0] + v[3] > columns || v[2] + v[4] > rows)
        {
            // The array has not been handed to m_zones yet, so it must be freed here.
            delete[] zones;
            ReportAssert("ERROR", "Invalid respawn zone map.", __FILE__, __LINE__, &once);
            return false;
        }
        zones[i] = RespawnZonePos{v[0], v[1], v[2], v[3], v[4]};
    }
    m_halfWidth = g[0];
    m_halfDepth = g[1];
    m_yOffset = g[2];
    m_width = g[3];
    m_depth = g[4];
    m_heightRange = g[5];
    m_cellWidth = g[6];
    m_cellDepth = g[7];
    m_heightStep = g[8];
    // CellOf clamps to these counts, so they must be set before the level loop below and before
    // any query.
    m_params.columns = static_cast<int32_t>(columns);
    m_params.rows = static_cast<int32_t>(rows);
    m_zones = zones;
    m_zoneCount = n;
    if (!newer) // the older layout carries no level: lift the first cell onto the ground
        for (int i = 0; i < n; ++i)
        {
            // Uses the geometry members assigned above and takes two random draws per zone. zones
            // is the same array as m_zones, so the levels land in the live data.
            Vector3 p = CellToWorldRandom(zones[i].x, zones[i].z, 0);
            GameMode* mode = GetCurrentGameMode();
            p.y = mode ? mode->GetTerrainHeight(p) : 0.0f;
            int c, r, level;
            CellOf(p, &c, &r, &level);
            zones[i].level = static_cast<uint16_t>(level);
        }
    return true;
}

// Tells whether an object stands in the zone or within 5 cells of it, ignoring height. A zone with
// x = 20 and w = 10 is held by an object in columns 15 to 34. CellOf clamps, so an object outside
// the grid counts as standing in an edge cell.
bool RespawnZones::ZoneHoldsObject(const RespawnZonePos& zone) const
{
    auto inside = [&](GameObject* object) {
        int column, row;
        CellOf(object->GetPosition(), &column, &row, nullptr);
        return column >= zone.x - 5 && column < zone.x + zone.w + 5 && row >= zone.z - 5 && row < zone.z + zone.h + 5;
    };
    for (int i = 0; i < m_objects.Length(); ++i)
        if (inside(m_objects[i]))
            return true;
    // The game mode's own object list is checked as well as the tracked one.
    if (GameMode* mode = GetCurrentGameMode())
        for (int i = 0; i < mode->GetObjects().Length(); ++i)
            if (inside(mode->GetObjects()[i]))
                return true;
    return false;
}

// Shared by the three zone queries. It selects a zone for the position, then returns a random
// point from the zone's middle part snapped to the mesh. It returns false without zones or when
// the snap fails.
bool RespawnZones::ChooseZonePoint(const Vector3& position, Vector3* out, bool avoidObjects)
{
    // No zones: nothing to choose from.
    if (m_zoneCount <= 0 || !m_zones)
        return false;
    int column, row;
    CellOf(position, &column, &row, nullptr);
    g_queryColumn = column;
    g_queryRow = row;
    const RespawnZonePos* chosen = nullptr;
    if (avoidObjects && m_objects.Length())
    {
        // Columns plus rows bounds any Manhattan distance in the grid, so the search can stop
        // there. Distances are searched in bands 0-100, 100-200, 200-400 and so on, and only the
        // zones of the current band are put in a heap. A zone exactly on a shared bound is just
        // tested twice.
        const int reach = static_cast<int>(m_width / m_cellWidth) + static_cast<int>(m_depth / m_cellDepth);
        for (int low = 0, high = 100; !chosen && low < reach; low = high, high *= 2)
        {
            PriorityQueue<RespawnZonePos> heap(NearerZone);
            for (int i = 0; i < m_zoneCount; ++i)
            {
                const int d = ZoneDistance(&m_zones[i]);
                if (d >= low && d <= high)
                    heap.Push(&m_zones[i]);
            }
            while (!chosen && !heap.IsEmpty())
            {
                RespawnZonePos* zone = heap.Pop();
                if (!ZoneHoldsObject(*zone))
                    chosen = zone;
            }
        }
        if (!chosen)
        {
            static bool once = false;
            ReportAssert("ERROR", "too many objects to be able to find a spawn point", __FILE__, __LINE__, &once);
        }
    }
    // Reached without avoidance, with no tracked objects, or when every zone tried was occupied.
    // The nearest zone is then used regardless of objects, and the earliest one wins a tie.
    if (!chosen)
    {
        chosen = &m_zones[0];
        for (int i = 1; i < m_zoneCount; ++i)
            if (ZoneDistance(&m_zones[i]) < ZoneDistance(chosen))
                chosen = &m_zones[i];
    }
    // Keeps the point away from the zone's edges: with w = 12 the column offset is 3 plus 0 to 5,
    // so 3 to 8. Sides of 3 or less use the first cell, and the modulus of 1 avoids a division by
    // zero.
    const uint32_t c = GlobalRandom().NextU32() % static_cast<uint32_t>(chosen->w > 3 ? chosen->w / 2 : 1);
    const uint32_t r = GlobalRandom().NextU32() % static_cast<uint32_t>(chosen->h > 3 ? chosen->h / 2 : 1);
    const Vector3 p = CellToWorldRandom(chosen->x + chosen->w / 4 + static_cast<int>(c),
                                        chosen->z + chosen->h / 4 + static_cast<int>(r), chosen->level);
    return SnapToMesh(m_navigation, p, out);
}

bool RespawnZones::FindSpawnPosition(const Vector3& position, float radius, Vector3* out, bool avoidObjects)
{
    // The random point only steers the choice of zone, so the result can lie outside the radius.
    return ChooseZonePoint(RandomPointInCircleXZ(position, radius), out, avoidObjects);
}

bool RespawnZones::GeneratePosition(Vector3* out, bool avoidObjects)
{
    // The point is drawn from the terrain's box, so a zone with much empty terrain around it is
    // chosen more often than one in a crowd.
    const Vector3 half = TerrainHalfExtents(nullptr);
    Vector3 p;
    RandomPointInBox(p, -half, half);
    return ChooseZonePoint(p, out, avoidObjects);
}

bool RespawnZones::FindNearestSpawn(const Vector3& position, Vector3* out, bool avoidObjects)
{
    // The position selects the zone, but the point inside it is still random, so repeated calls
    // can differ.
    return ChooseZonePoint(position, out, avoidObjects);
}

// --- RespawnZonesSimple ----------------------------------------------------------------------------------------

bool RespawnZonesSimple::Snap(const Vector3& p, Vector3* out) { return SnapToMesh(m_navigation, p, out); }

// One try of the simple variant. *out is overwritten by the snap even when the point is then
// refused, so its content means nothing after false.
bool RespawnZonesSimple::Accept(const Vector3& p, Vector3* out, bool avoidObjects, int attempt)
{
    if (!Snap(p, out))
        return false;
    // Attempt 99 is the last of the callers' 100 tries and skips the object test, so a crowded map
    // still yields a point. The number must change together with those loops.
    if (!avoidObjects || attempt == 99)
        return true;
    for (int i = 0; i < m_objects.Length(); ++i)
    {
        GameObject* object = m_objects[i];
        // Measured from the snapped point, since snapping may have moved it away from p.
        const Vector3 d = object->GetPosition() - *out;
        if (d.x * d.x + d.y * d.y + d.z * d.z < object->GetScaleFactor())
            return false;
    }
    return true;
}

bool RespawnZonesSimple::FindSpawnPosition(const Vector3& position, float radius, Vector3* out, bool avoidObjects)
{
    // Each attempt draws a fresh point in the circle. False means that even the last try, which
    // ignores objects, could not be snapped.
    for (int attempt = 0; attempt < 100; ++attempt)
        if (Accept(RandomPointInCircleXZ(position, radius), out, avoidObjects, attempt))
            return true;
    return false;
}

bool RespawnZonesSimple::GeneratePosition(Vector3* out, bool avoidObjects)
{
    const Vector3 half = TerrainHalfExtents(nullptr);
    for (int attempt = 0; attempt < 100; ++attempt)
    {
        Vector3 p;
        RandomPointInBox(p, -half, half);
        if (Accept(p, out, avoidObjects, attempt))
            return true;
    }
    return false;
}

// A single snap of the given position, with no random tries; the avoidance flag is ignored.
bool RespawnZonesSimple::FindNearestSpawn(const Vector3& position, Vector3* out, bool) { return Snap(position, out); }
