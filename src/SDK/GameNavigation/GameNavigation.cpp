/*
 * Loads a navigation file into a Detour mesh and a chunk table, and answers nearest-point and path
 * queries on them. Load validates the data, builds the mesh, query and chunks, then flags the
 * ground polygons outside the largest connected region. CreatePath snaps both ends to the mesh;
 * ComputePath then marks a band of chunks, runs an A* inside it, straightens the result and pushes
 * its corners off the walls. Searches share the object's buffers, node pool, filter and chunk
 * marks, so two must not run at once on one object.
 */
#include "SDK/GameNavigation/GameNavigation.h"

#include "SDK/GameNavigation/NavPath.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/utils/Debug.h"

#include <DetourCommon.h>
#include <DetourNode.h>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// Copied with memcpy because a field may lie at an unaligned address. The bytes are taken in the
// machine's own order.
int32_t ReadI32(const uint8_t* p)
{
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

float ReadF32(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, 4);
    return v;
}

// Rounds up to a multiple of 4, as Detour pads the parts of a tile: 13 gives 16, and 16 stays 16.
// The result must fit an int, which the count limit in IsTileBlobSound ensures.
constexpr int Align4(int64_t x) { return static_cast<int>((x + 3) & ~3); }

// Detour measures squared distances against FLT_MAX and follows the nearest edge it found; a coordinate that
// is not a number, or so large that its square overflows, leaves it no edge and it reads through a null
// pointer. Mesh coordinates and query positions stay within this.
constexpr float kNavMaxCoordinate = 1.0e6f;

bool AreCoordinatesSound(const uint8_t* p, int64_t count)
{
    for (int64_t i = 0; i < count; ++i)
    {
        float v;
        std::memcpy(&v, p + i * 4, 4);
        // Written as "not within" so that a NaN, for which the comparison is false, is refused
        // too.
        if (!(std::fabs(v) <= kNavMaxCoordinate))
            return false;
    }
    return true;
}

// Detour's ray walk crosses an edge into the polygon the edge names and goes on by the edge the ray leaves
// that one by, until it reaches a wall or the ray's end: it never checks that it is getting anywhere. What
// Recast builds, and what keeps every walk going forward: a ground polygon is strictly convex and wound as
// Recast winds them (so the edge the ray came in by is never the one it leaves by); an edge's polygon
// inside the tile has that edge the other way round and names this one back; an edge on the tile's border
// faces one of the four sides Detour joins tiles by (another leaves its portal ends unset) and lies along
// that side with the polygon inside it. Two polygons naming each other over edges they do not share send the
// ray between them for ever (found by fuzz_navigation_file).
bool IsGroundPolyLinked(const float* verts, const dtPoly* polys, int index)
{
    // The caller must have checked the vertex and neighbour indices of the whole tile first: other
    // polygons are read here without a range test.
    const dtPoly& poly = polys[index];
    const int n = poly.vertCount;
    for (int j = 0; j < n; ++j)
    {
        const float* a = &verts[poly.verts[j] * 3];
        const float* b = &verts[poly.verts[(j + 1) % n] * 3];
        const float* c = &verts[poly.verts[(j + 2) % n] * 3];
        // The turn at three successive corners, seen in the xz plane. With (x, z) corners (0,0),
        // (0,1), (1,1) it is 0*1 - 1*1 = -1 and passes; corners in a line give 0 and fail. A
        // ground polygon of two vertices fails as well, since c is then a again. Doubles keep
        // small turns from being lost to rounding at large coordinates.
        const double cross =
            (double(b[0]) - a[0]) * (double(c[2]) - a[2]) - (double(b[2]) - a[2]) * (double(c[0]) - a[0]);
        if (!(cross < 0.0))
            return false;
        // A neighbour value is 0 for a wall, a polygon index plus one inside the tile, or
        // DT_EXT_LINK with the side in the low byte for an edge on the tile's border.
        const unsigned short nei = poly.neis[j];
        const unsigned short va = poly.verts[j], vb = poly.verts[(j + 1) % n];
        if (nei & DT_EXT_LINK)
        {
            const int side = nei & 0xff;
            if (side != 0 && side != 2 && side != 4 && side != 6)
                return false;
            // Sides 0 and 4 are the tile's +x and -x edges, 2 and 6 its +z and -z ones.
            const int axis = side == 0 || side == 4 ? 0 : 2;
            const float line = verts[va * 3 + axis];
            // Both ends must share the border's coordinate to within 0.01, so an edge running
            // across the tile cannot pass as a border edge.
            if (std::fabs(verts[vb * 3 + axis] - line) > 0.01f)
                return false;
            for (int k = 0; k < n; ++k)
            {
                // On the positive sides 0 and 2 no vertex may lie beyond the line, on 4 and 6 none
                // may lie before it. With side 0 and the line at x = 32, a vertex at 32.005 passes
                // and one at 32.02 fails.
                const float v = verts[poly.verts[k] * 3 + axis];
                if (side < 4 ? v > line + 0.01f : v < line - 0.01f)
                    return false;
            }
        }
        else if (nei)
        {
            const dtPoly& other = polys[nei - 1];
            bool back = false;
            // The neighbour winds the same way round, so the shared edge runs from vb to va there.
            // Its neighbour value is compared with index + 1 because stored values are offset by
            // one.
            for (int k = 0; k < other.vertCount && !back; ++k)
                back = other.verts[k] == vb && other.verts[(k + 1) % other.vertCount] == va &&
                       other.neis[k] == index + 1;
            if (!back || other.getType() != DT_POLYTYPE_GROUND)
                return false;
        }
    }
    return true;
}

// Detour computes every pointer of a tile from its header counts and trusts the indices inside; a blob from
// a file must hold what its header announces and index only what it holds.
bool IsTileBlobSound(const uint8_t* data, int size, int maxPolys)
{
    // The size must be a multiple of 4: tiles are packed back to back, and the next one starts
    // where this one ends.
    if (size < Align4(sizeof(dtMeshHeader)) || (size & 3))
        return false;
    dtMeshHeader header;
    std::memcpy(&header, data, sizeof(header));
    if (header.magic != DT_NAVMESH_MAGIC || header.version != DT_NAVMESH_VERSION)
        return false;
    const int counts[] = {header.vertCount, header.polyCount, header.maxLinkCount, header.detailMeshCount,
                          header.detailVertCount, header.detailTriCount, header.bvNodeCount, header.offMeshConCount};
    // Negative counts are refused before they enter pointer arithmetic, and the cap of 2^20 keeps
    // the part sizes computed below inside an int.
    for (int c : counts)
        if (c < 0 || c > (1 << 20))
            return false;
    // Polygons past the mesh's limit would spill into the tile bits of their references.
    if (header.polyCount > maxPolys || header.detailMeshCount > header.polyCount)
        return false;
    // Off-mesh polygons fill the indices from offMeshBase up to offMeshBase + offMeshConCount - 1,
    // and that run must lie within the polygons.
    if (header.offMeshBase < 0 || header.offMeshBase > header.polyCount ||
        int64_t(header.offMeshBase) + header.offMeshConCount > header.polyCount)
        return false;
    for (int i = 0; i < 3; ++i)
        if (!std::isfinite(header.bmin[i]) || !std::isfinite(header.bmax[i]) || header.bmin[i] > header.bmax[i])
            return false;
    if (!std::isfinite(header.bvQuantFactor) || header.bvQuantFactor < 0.0f)
        return false;
    // The parts in Detour's order, each padded to 4 bytes: header, vertices, polygons, links,
    // detail meshes, detail vertices, detail triangles, bounding-volume nodes, off-mesh
    // connections. The sum must equal the size exactly. The pointers below step through the same
    // order, so a change to one has to be made in the other.
    const int64_t need = Align4(sizeof(dtMeshHeader)) + Align4(int64_t(sizeof(float)) * 3 * header.vertCount) +
                         Align4(int64_t(sizeof(dtPoly)) * header.polyCount) +
                         Align4(int64_t(sizeof(dtLink)) * header.maxLinkCount) +
                         Align4(int64_t(sizeof(dtPolyDetail)) * header.detailMeshCount) +
                         Align4(int64_t(sizeof(float)) * 3 * header.detailVertCount) +
                         Align4(int64_t(4) * header.detailTriCount) +
                         Align4(int64_t(sizeof(dtBVNode)) * header.bvNodeCount) +
                         Align4(int64_t(sizeof(dtOffMeshConnection)) * header.offMeshConCount);
    if (need != size)
        return false;
    // Links: every polygon edge may take one, each off-mesh connection two.
    const uint8_t* p = data + Align4(sizeof(dtMeshHeader)) + Align4(int64_t(sizeof(float)) * 3 * header.vertCount);
    const dtPoly* polys = reinterpret_cast<const dtPoly*>(p);
    // The link area is stepped over without being read, because addTile builds the links itself.
    const uint8_t* q = p + Align4(int64_t(sizeof(dtPoly)) * header.polyCount) +
                       Align4(int64_t(sizeof(dtLink)) * header.maxLinkCount);
    const dtPolyDetail* details = reinterpret_cast<const dtPolyDetail*>(q);
    const uint8_t* detailVerts = q + Align4(int64_t(sizeof(dtPolyDetail)) * header.detailMeshCount);
    const uint8_t* tris = detailVerts + Align4(int64_t(sizeof(float)) * 3 * header.detailVertCount);
    if (!AreCoordinatesSound(data + Align4(sizeof(dtMeshHeader)), int64_t(3) * header.vertCount) ||
        !AreCoordinatesSound(detailVerts, int64_t(3) * header.detailVertCount))
        return false;
    int64_t edges = 0;
    for (int i = 0; i < header.polyCount; ++i)
    {
        const dtPoly& poly = polys[i];
        if (poly.vertCount < 2 || poly.vertCount > DT_VERTS_PER_POLYGON)
            return false;
        edges += poly.vertCount;
        for (int j = 0; j < poly.vertCount; ++j)
        {
            if (poly.verts[j] >= header.vertCount)
                return false;
            // With 10 polygons, 10 is the last valid neighbour value (polygon 9) and 11 is
            // refused.
            const unsigned short nei = poly.neis[j];
            if (nei && !(nei & DT_EXT_LINK) && nei - 1 >= header.polyCount)
                return false;
        }
        // A ground polygon reads its detail mesh by its own index; an off-mesh one its connection by its
        // index past the base. Detour knows no other kind.
        if (poly.getType() != DT_POLYTYPE_GROUND && poly.getType() != DT_POLYTYPE_OFFMESH_CONNECTION)
            return false;
        if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION &&
            (i < header.offMeshBase || i >= header.offMeshBase + header.offMeshConCount || poly.vertCount != 2))
            return false;
        if (poly.getType() == DT_POLYTYPE_GROUND && i >= header.detailMeshCount)
            return false;
        if (poly.getType() == DT_POLYTYPE_GROUND)
        {
            // The ranges are checked before the triangles are read through them. A corner below
            // vertCount names a polygon vertex, the rest name the polygon's own detail vertices:
            // with 4 vertices and 2 detail vertices, corners 0 to 5 are accepted.
            const dtPolyDetail& d = details[i];
            if (int64_t(d.vertBase) + d.vertCount > header.detailVertCount ||
                int64_t(d.triBase) + d.triCount > header.detailTriCount)
                return false;
            // The nearest point outside a polygon is searched along its detail triangles' boundary edges:
            // a polygon needs at least one.
            bool boundary = false;
            for (int t = 0; t < d.triCount; ++t)
            {
                const uint8_t* tri = tris + (int64_t(d.triBase) + t) * 4;
                for (int k = 0; k < 3; ++k)
                {
                    if (tri[k] >= poly.vertCount + d.vertCount)
                        return false;
                    boundary |= (dtGetDetailTriEdgeFlags(tri[3], k) & DT_DETAIL_EDGE_BOUNDARY) != 0;
                }
            }
            if (!boundary)
                return false;
        }
    }
    if (edges + 2 * int64_t(header.offMeshConCount) > header.maxLinkCount)
        return false;
    // Every index is in range now: the polygons' shapes and their links to each other.
    const float* verts = reinterpret_cast<const float*>(data + Align4(sizeof(dtMeshHeader)));
    for (int i = 0; i < header.polyCount; ++i)
        if (polys[i].getType() == DT_POLYTYPE_GROUND && !IsGroundPolyLinked(verts, polys, i))
            return false;
    // The bounding-volume tree: a leaf names a polygon, an escape jumps forward within the tree.
    const uint8_t* bv = tris + Align4(int64_t(4) * header.detailTriCount);
    for (int i = 0; i < header.bvNodeCount; ++i)
    {
        dtBVNode node;
        std::memcpy(&node, bv + int64_t(i) * sizeof(node), sizeof(node));
        // A non-negative i is a leaf's polygon, a negative one skips ahead by its magnitude. At
        // node 5 a value of -3 leads to node 8; landing exactly on the node count is allowed,
        // since the walk ends there.
        if (node.i >= header.polyCount || (node.i < 0 && int64_t(i) - node.i > header.bvNodeCount))
            return false;
    }
    const uint8_t* off = bv + Align4(int64_t(sizeof(dtBVNode)) * header.bvNodeCount);
    for (int i = 0; i < header.offMeshConCount; ++i)
    {
        dtOffMeshConnection con;
        std::memcpy(&con, off + i * sizeof(con), sizeof(con));
        if (con.poly >= header.polyCount)
            return false;
    }
    return true;
}

struct Reader
{
    // A cursor over the chunk section. Each read checks the remaining bytes first and, when too
    // few are left, returns false without moving, so p never passes the end.
    const uint8_t* p;
    int64_t left;
    bool Int(int32_t* v)
    {
        if (left < 4)
            return false;
        *v = ReadI32(p);
        p += 4;
        left -= 4;
        return true;
    }
    bool Ints(Array<int32_t>& out, int64_t n)
    {
        // n comes in 64 bits so that a product of two counts can be tested against the remaining
        // bytes before it is narrowed for SetSize.
        if (n < 0 || left < n * 4)
            return false;
        out.SetSize(static_cast<int>(n));
        // An empty array has no element 0 whose address could be taken.
        if (n)
            std::memcpy(&out[0], p, n * 4);
        p += n * 4;
        left -= n * 4;
        return true;
    }
};

// Midpoint of the edge of `from` that the link to `to` crosses.
bool EdgeMidPoint(const dtMeshTile* tile, const dtPoly* poly, const dtLink& link, float* mid)
{
    // The last edge runs back to vertex 0, hence the modulo. The middle of the whole polygon edge
    // is used, even where the link covers only part of it.
    const int a = poly->verts[link.edge];
    const int b = poly->verts[(link.edge + 1) % poly->vertCount];
    const float* va = &tile->verts[a * 3];
    const float* vb = &tile->verts[b * 3];
    dtVlerp(mid, va, vb, 0.5f);
    return true;
}

float HorizontalDistance(const Vector3& a, const Vector3& b)
{
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// Swaps a filter's include/exclude pair for one query.
struct FilterFlagsScope
{
    // The initialisers save the old flags before the body replaces them, and the destructor
    // restores them on every way out. The searches share one filter, so flags left behind would
    // change the next path.
    dtQueryFilter& filter;
    uint16_t include, exclude;
    FilterFlagsScope(dtQueryFilter& f, uint16_t inc, uint16_t exc)
        : filter(f), include(f.getIncludeFlags()), exclude(f.getExcludeFlags())
    {
        f.setIncludeFlags(inc);
        f.setExcludeFlags(exc);
    }
    ~FilterFlagsScope()
    {
        filter.setIncludeFlags(include);
        filter.setExcludeFlags(exclude);
    }
};

template <typename Fn>
void ForEachGroundPoly(dtNavMesh* mesh, Fn fn)
{
    // Detour's public tile accessor is the const one, which is why the polygon needs a const_cast
    // below before its flags can be changed.
    const dtNavMesh* cmesh = mesh;
    for (int t = 0; t < mesh->getMaxTiles(); ++t)
    {
        const dtMeshTile* tile = cmesh->getTile(t);
        // A slot without a header holds no tile; a mesh may have fewer tiles than its maximum.
        if (!tile || !tile->header)
            continue;
        // A reference is the tile's base with the polygon's index in its low bits, the same form
        // the links carry.
        const dtPolyRef base = mesh->getPolyRefBase(tile);
        for (int i = 0; i < tile->header->polyCount; ++i)
        {
            dtPoly* poly = const_cast<dtPoly*>(&tile->polys[i]);
            if (poly->getType() == DT_POLYTYPE_GROUND)
                fn(tile, poly, base | static_cast<dtPolyRef>(i));
        }
    }
}
} // namespace

GameNavigation::GameNavigation()
{
    // Work buffers for one search at a time, allocated once and kept across loads. A straight
    // point takes three floats.
    m_pathPolys = new dtPolyRef[kNavWorkSize];
    m_straightPoints = new float[kNavWorkSize * 3];
    m_straightFlags = new uint8_t[kNavWorkSize];
    m_straightPolys = new dtPolyRef[kNavWorkSize];
}

GameNavigation::~GameNavigation()
{
    Unload();
    delete[] m_pathPolys;
    delete[] m_straightPoints;
    delete[] m_straightFlags;
    delete[] m_straightPolys;
}

void GameNavigation::Unload()
{
    // Load runs this before it builds a new mesh, so drawing has to be switched on again after
    // each load. Pointers are set to null once released, which lets a second call in a row pass
    // without harm.
    m_loaded = false;
    drawingEnabled = false;
    if (m_query)
        dtFreeNavMeshQuery(m_query);
    m_query = nullptr;
    if (m_mesh)
        dtFreeNavMesh(m_mesh); // tiles were added without ownership: the section copy holds them
    m_mesh = nullptr;
    delete m_nodePool;
    m_nodePool = nullptr;
    delete m_openList;
    m_openList = nullptr;
    std::free(m_meshSection);
    m_meshSection = nullptr;
    m_meshSectionSize = 0;
    delete m_hpf;
    m_hpf = nullptr;
    m_groundPolyCount = 0;
    m_debugTriangles.Clear();
    m_debugEdges.Clear();
}

bool GameNavigation::Load(int size, const void* data)
{
    // The size and magic tests come before Unload, so data that is not a navigation file leaves
    // the current mesh in use. A failure after that point leaves the object empty.
    if (size < 8 || !data)
        return false;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (static_cast<uint32_t>(ReadI32(bytes)) != kNavMagic || ReadI32(bytes + 4) != 1)
        return false;
    Unload();
    if (size < kNavHeaderSize)
    {
        DebugLog("\nNavigation file too short");
        return false;
    }
    // The mesh section begins at the file's first byte and its size includes the header; the chunk
    // section follows directly. Sizes of 5000 and 1200 need a file of at least 6200 bytes, and
    // bytes beyond that are ignored.
    const int32_t meshSize = ReadI32(bytes + 20);
    const int32_t hpfSize = ReadI32(bytes + 24);
    // The two sections lie within the file, one after the other.
    if (meshSize < kNavHeaderSize || hpfSize < 0 || int64_t(meshSize) + hpfSize > size)
    {
        DebugLog("\nNavigation file sections run past its end");
        return false;
    }
    // The order is fixed, because LoadChunks looks up polygon counts in the finished mesh. Either
    // one can stop half way, and Unload then releases what was built.
    if (!LoadMesh(bytes, meshSize) || !LoadChunks(bytes + meshSize, hpfSize))
    {
        Unload();
        return false;
    }
    // The region flags have to be set before the debug geometry is built, as its colours come from
    // them.
    MarkMainRegion();
    m_loaded = true;
    BuildDebugGeometry();
    return true;
}

bool GameNavigation::LoadMesh(const uint8_t* data, int size)
{
    const int32_t columns = ReadI32(data + 12);
    const int32_t rows = ReadI32(data + 16);
    // The table takes eight bytes per grid cell, the first four being the tile's size, and must
    // fit behind the header.
    if (columns < 0 || rows < 0 || int64_t(columns) * rows * 8 > size - kNavHeaderSize)
    {
        DebugLog("\nNavigation tile table runs past the mesh section");
        return false;
    }
    // Default filter: area 1 practically impassable, 2..7 and 63 from the file.
    m_filter = dtQueryFilter();
    for (int i = 0; i < DT_MAX_AREAS; ++i)
        m_filter.setAreaCost(i, 1.0f);
    // The cost is huge but finite, so a path can still cross area 1 where nothing else connects:
    // 10 units cost 1e31.
    m_filter.setAreaCost(1, 1e30f);
    m_filter.setAreaCost(63, static_cast<float>(ReadI32(data + 28)));
    for (int i = 0; i < 6; ++i)
        m_filter.setAreaCost(2 + i, static_cast<float>(ReadI32(data + 32 + 4 * i)));
    // A polygon passes with at least one include bit and no exclude bit. Flags 0x0001 pass and
    // 0x0101 do not, which keeps searches off the polygons that MarkMainRegion flags with 0x0100.
    // A polygon with no flags at all fails too.
    m_filter.setIncludeFlags(0x0E7F);
    m_filter.setExcludeFlags(0x0180);

    // The mesh works on a private copy: Detour keeps pointers into the tiles and writes their
    // links, and the region and highlight flags are written there as well. The caller's data is
    // left unchanged and need not outlive the call.
    m_meshSection = static_cast<uint8_t*>(std::malloc(size));
    if (!m_meshSection)
        return false;
    std::memcpy(m_meshSection, data, size);
    m_meshSectionSize = size;

    dtNavMeshParams params;
    std::memcpy(params.orig, data + 56, 12);
    params.tileWidth = ReadF32(data + 68);
    params.tileHeight = ReadF32(data + 72);
    params.maxTiles = ReadI32(data + 76);
    params.maxPolys = ReadI32(data + 80);
    // The tile sizes are tested as "not greater than zero" so that a NaN is refused along with
    // zero and negative values.
    if (params.maxTiles <= 0 || params.maxTiles > (1 << 16) || params.maxPolys <= 0 ||
        !(params.tileWidth > 0.0f) || !(params.tileHeight > 0.0f))
    {
        DebugLog("\nNavigation mesh parameters out of range");
        return false;
    }
    m_mesh = dtAllocNavMesh();
    static bool onceMesh = false, onceInit = false, onceTile = false, onceQuery = false;
    if (!m_mesh)
    {
        ReportAssert("ERROR", "Recast_NavMesh", __FILE__, __LINE__, &onceMesh);
        return false;
    }
    if (dtStatusFailed(m_mesh->init(&params)))
    {
        ReportAssert("ERROR", "dtStatusFailed", __FILE__, __LINE__, &onceInit);
        return false;
    }
    // Tile data starts right after the table and lies packed in table order; a cell of size 0 or
    // less has no tile and takes no space. Sizes 400, 0 and 600 put the third cell's tile 400
    // bytes into the data.
    int64_t offset = kNavHeaderSize + int64_t(columns) * rows * 8;
    for (int64_t entry = 0; entry < int64_t(columns) * rows; ++entry)
    {
        const int32_t tileSize = ReadI32(m_meshSection + kNavHeaderSize + entry * 8);
        if (tileSize <= 0)
            continue;
        if (offset + tileSize > size || !IsTileBlobSound(m_meshSection + offset, tileSize, params.maxPolys))
        {
            DebugLog("\nNavigation tile %d is damaged", static_cast<int>(entry));
            return false;
        }
        // Two tiles at one place, or a tile the mesh has no room for: the file is refused whole.
        if (dtStatusFailed(m_mesh->addTile(m_meshSection + offset, tileSize, 0, 0, nullptr)))
        {
            ReportAssert("ERROR", "addTile", __FILE__, __LINE__, &onceTile);
            return false;
        }
        offset += tileSize;
    }
    m_query = dtAllocNavMeshQuery();
    if (!m_query || dtStatusFailed(m_query->init(m_mesh, kNavNodePool - 1)))
    {
        ReportAssert("ERROR", "Recast_NavQuery", __FILE__, __LINE__, &onceQuery);
        return false;
    }
    // Nodes and queue for SearchCorridor, separate from those inside m_query. The pool's hash size
    // has to be a power of two, which dtNextPow2 provides.
    m_nodePool = new dtNodePool(kNavNodePool - 1, dtNextPow2(kNavNodePool / 4));
    m_openList = new dtNodeQueue(kNavNodePool - 1);
    return true;
}

bool GameNavigation::LoadChunks(const uint8_t* data, int size)
{
    static bool once = false;
    // Built apart and stored in m_hpf only after the last check. Until then fail() deletes it, so
    // each refusal below must return through fail().
    HPFData* hpf = new HPFData();
    Reader r{data, size};
    auto fail = [&](const char* what) {
        ReportAssert("ASSERT FAILED", what, __FILE__, __LINE__, &once);
        delete hpf;
        return false;
    };
    if (!r.Int(&hpf->tileRecordCount) || !r.Int(&hpf->tileColumns) || !r.Int(&hpf->tileRows) ||
        !r.Int(&hpf->chunkNumber) || !r.Int(&hpf->chunkCountNeighbours))
        return fail("Expression: DataLength >= sizeof(int)");
    const int64_t n = hpf->chunkNumber;
    if (n < 0 || hpf->tileRecordCount < 0 || hpf->chunkCountNeighbours < 0 || hpf->tileColumns < 0)
        return fail("Expression: DataLength >= sizeof(int)");
    // Since N positions of 12 bytes must fit in a section whose size is an int, N stays below 179
    // million, and N * N * 4 below stays well inside 64 bits.
    if (r.left < n * 12)
        return fail("Expression: DataLength >= HPFData->ChunkNumber * sizeof(Vector3)");
    hpf->chunkPositions.SetSize(static_cast<int>(n));
    for (int i = 0; i < n; ++i)
        hpf->chunkPositions[i] = Vector3(ReadF32(r.p + i * 12), ReadF32(r.p + i * 12 + 4), ReadF32(r.p + i * 12 + 8));
    r.p += n * 12;
    r.left -= n * 12;
    // N * N is taken in 64 bits: a large N must not wrap into a small table.
    if (!r.Ints(hpf->nextHop, n * n))
        return fail("Expression: DataLength >= HPFData->ChunkNumber * HPFData->ChunkNumber * sizeof(int)");
    // Checked once here because MarkChunkCorridor uses each hop as an index without a test. No
    // value stands for "no route": an entry has to name a chunk even then.
    for (int i = 0; i < hpf->nextHop.Length(); ++i)
        if (hpf->nextHop[i] < 0 || hpf->nextHop[i] >= n)
            return fail("Expression: next hop in range");
    if (hpf->tileRecordCount > (1 << 20))
        return fail("Expression: DataLength >= sizeof(int)");
    hpf->tiles.SetSize(hpf->tileRecordCount);
    for (int i = 0; i < hpf->tileRecordCount; ++i)
    {
        HPFTileRecord& rec = hpf->tiles[i];
        int32_t hasData = 0;
        if (!r.Int(&rec.tileIndex) || !r.Int(&hasData))
            return fail("Expression: DataLength >= sizeof(int)");
        if (rec.tileIndex < 0 || rec.tileIndex >= m_mesh->getMaxTiles())
            return fail("Expression: tile index in range");
        // A record without data keeps an empty chunk list, and GetPolygonChunk answers -1 for a
        // polygon that falls on it.
        if (!hasData)
            continue;
        const dtMeshTile* tile = static_cast<const dtNavMesh*>(m_mesh)->getTile(rec.tileIndex);
        // There is one id per polygon. A mesh slot without a tile counts as 0 polygons, so nothing
        // is read for it.
        const int polyCount = tile && tile->header ? tile->header->polyCount : 0;
        if (!r.Ints(rec.chunkIds, polyCount))
            return fail("Expression: DataLength >= tile->header->polyCount * sizeof(int)");
        // Only the upper end is tested. A negative id is kept and means the polygon belongs to no
        // chunk; SearchCorridor does not enter such a polygon.
        for (int k = 0; k < rec.chunkIds.Length(); ++k)
            if (rec.chunkIds[k] >= n)
                return fail("Expression: chunk id in range");
    }
    if (!r.Ints(hpf->neighbours, hpf->chunkCountNeighbours))
        return fail("Expression: DataLength >= HPFData->ChunkCountNeighbours * sizeof(int)");
    if (!r.Ints(hpf->neighbourCounts, n) || !r.Ints(hpf->firstNeighbour, n))
        return fail("Expression: DataLength >= HPFData->ChunkNumber * sizeof(int)");
    // Leftover bytes mean that the counts did not describe the section, so it is refused.
    if (r.left != 0)
        return fail("Expression: DataLength == 0");
    for (int i = 0; i < hpf->neighbours.Length(); ++i)
        if (hpf->neighbours[i] < 0 || hpf->neighbours[i] >= n)
            return fail("Expression: neighbour in range");
    // A chunk's neighbours are a run in the shared list: first index 7 with count 3 covers 7 to 9
    // and needs a list of at least 10. The sum is taken in 64 bits because both values come from
    // the file.
    for (int i = 0; i < n; ++i)
        if (hpf->neighbourCounts[i] < 0 || hpf->firstNeighbour[i] < 0 ||
            int64_t(hpf->firstNeighbour[i]) + hpf->neighbourCounts[i] > hpf->chunkCountNeighbours)
            return fail("Expression: neighbour list in range");
    hpf->marks.SetSize(static_cast<int>(n));
    for (int i = 0; i < n; ++i)
        hpf->marks[i] = 0;
    // With marks and stamp both at 0, IsChunkMarked is true for every chunk until a corridor is
    // marked.
    hpf->stamp = 0;
    m_hpf = hpf;
    return true;
}

void GameNavigation::MarkMainRegion()
{
    // Flags the ground polygons outside the largest connected region in three steps: clear the
    // flag, flood each region while setting it, then flood the largest again to clear it. Blocker
    // polygons are neither started from nor entered, so their flag stays clear.
    if (!m_mesh)
        return;
    m_groundPolyCount = 0;
    ForEachGroundPoly(m_mesh, [&](const dtMeshTile*, dtPoly* poly, dtPolyRef) {
        ++m_groundPolyCount;
        poly->flags &= ~NAV_FLAG_OUTSIDE;
    });
    if (!m_groundPolyCount)
        return;
    // An explicit stack, reused by each fill, because a large region could run too deep for
    // recursion.
    Array<dtPolyRef> stack;
    // Fills from start, setting (or clearing) 0x0100; returns the number of polygons reached.
    auto fill = [&](dtPolyRef start, bool set) {
        int reached = 0;
        stack.Clear();
        stack.Add(start);
        const dtMeshTile* tile;
        const dtPoly* cpoly;
        m_mesh->getTileAndPolyByRefUnsafe(start, &tile, &cpoly);
        dtPoly* poly = const_cast<dtPoly*>(cpoly);
        // The flag doubles as the visited mark. It is changed before a polygon is pushed, so a
        // polygon enters the stack once per fill and the returned count is exact.
        poly->flags = set ? (poly->flags | NAV_FLAG_OUTSIDE) : (poly->flags & ~NAV_FLAG_OUTSIDE);
        while (stack.Length())
        {
            const dtPolyRef ref = stack[stack.Length() - 1];
            stack.RemoveAt(stack.Length() - 1);
            ++reached;
            m_mesh->getTileAndPolyByRefUnsafe(ref, &tile, &cpoly);
            for (unsigned int l = cpoly->firstLink; l != DT_NULL_LINK; l = tile->links[l].next)
            {
                const dtPolyRef next = tile->links[l].ref;
                const dtMeshTile* ntile;
                const dtPoly* npoly;
                if (!next || dtStatusFailed(m_mesh->getTileAndPolyByRef(next, &ntile, &npoly)))
                    continue;
                // Off-mesh connections are not crossed, so two areas joined only by one count as
                // separate regions.
                if (npoly->getType() != DT_POLYTYPE_GROUND || (npoly->flags & NAV_FLAG_BLOCKER))
                    continue;
                const bool has = (npoly->flags & NAV_FLAG_OUTSIDE) != 0;
                if (has == set)
                    continue;
                dtPoly* mp = const_cast<dtPoly*>(npoly);
                mp->flags = set ? (mp->flags | NAV_FLAG_OUTSIDE) : (mp->flags & ~NAV_FLAG_OUTSIDE);
                stack.Add(next);
            }
        }
        return reached;
    };
    dtPolyRef best = 0;
    int bestCount = 0;
    ForEachGroundPoly(m_mesh, [&](const dtMeshTile*, dtPoly* poly, dtPolyRef ref) {
        // A polygon already flagged was reached by an earlier fill, so each region is counted
        // once.
        if (poly->flags & (NAV_FLAG_OUTSIDE | NAV_FLAG_BLOCKER))
            return;
        const int count = fill(ref, true);
        // Strictly greater, so of two equal regions the first one found stays. Regions of 5, 40
        // and 12 polygons leave best in the second, and the other 17 polygons keep the flag.
        if (count > bestCount)
        {
            bestCount = count;
            best = ref;
        }
    });
    if (best)
        fill(best, false);
}

void GameNavigation::SelectPolygon(dtPolyRef ref)
{
    if (!m_mesh)
        return;
    // Earlier highlights are removed first, so only one selection is marked at a time. A ref of 0
    // just clears the flags.
    ForEachGroundPoly(m_mesh, [](const dtMeshTile*, dtPoly* poly, dtPolyRef) { poly->flags &= ~NAV_FLAG_HIGHLIGHTS; });
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (!ref || dtStatusFailed(m_mesh->getTileAndPolyByRef(ref, &tile, &poly)))
        return;
    const_cast<dtPoly*>(poly)->flags |= NAV_FLAG_SELECTED;
    for (unsigned int l = poly->firstLink; l != DT_NULL_LINK; l = tile->links[l].next)
    {
        const dtMeshTile* nt;
        const dtPoly* np;
        // The status test drops links whose reference is empty or no longer valid. Linked polygons
        // are marked whatever their type.
        if (dtStatusSucceed(m_mesh->getTileAndPolyByRef(tile->links[l].ref, &nt, &np)))
            const_cast<dtPoly*>(np)->flags |= NAV_FLAG_NEIGHBOUR;
    }
    // The colours are stored in the debug vertices, so the new flags show only after a rebuild.
    BuildDebugGeometry();
}

bool GameNavigation::FindNearestPoint(const Vector3& position, Vector3* out, dtPolyRef* poly, float maxExtent,
                                      bool fixedVertical, float verticalExtent)
{
    // Read before the answer is cleared: a caller may snap a point in place (out naming the position), and
    // cleared first it searched from the origin, every point snapping to the mesh's middle.
    const float pos[3] = {position.x, position.y, position.z};
    if (out)
        *out = Vector3();
    if (poly)
        *poly = 0;
    if (!m_loaded)
        return false;
    // Nothing lies that far out, and Detour cannot measure to it.
    if (!(std::fabs(pos[0]) <= kNavMaxCoordinate && std::fabs(pos[1]) <= kNavMaxCoordinate &&
          std::fabs(pos[2]) <= kNavMaxCoordinate))
        return false;
    // The box doubles until something is found, which keeps close searches cheap. The largest one
    // tried is the greatest power of two not above maxExtent: 50 stops at 32, 100000 at 65536
    // after 17 searches. A maxExtent below 1 searches nothing.
    for (float e = 1.0f; e <= maxExtent; e *= 2.0f)
    {
        // These are half sizes. With fixedVertical only the horizontal ones grow, and the height
        // window stays at verticalExtent.
        const float ext[3] = {e, fixedVertical ? verticalExtent : e, e};
        dtPolyRef ref = 0;
        float nearest[3];
        const dtStatus status = m_query->findNearestPoly(pos, ext, &m_filter, &ref, nearest);
        // Detour reports success for an empty box too and then leaves nearest unwritten, so the
        // reference has to be tested as well.
        if (status == DT_SUCCESS && ref)
        {
            if (out)
                *out = Vector3(nearest[0], nearest[1], nearest[2]);
            if (poly)
                *poly = ref;
            return true;
        }
    }
    return false;
}

bool GameNavigation::FindNearestPointWithFlags(const Vector3& position, Vector3* out, dtPolyRef* poly,
                                               uint16_t flags, float maxExtent, bool fixedVertical,
                                               float verticalExtent)
{
    // Only the low byte of flags counts, and highlighted polygons are let in besides. The usual
    // exclusion is replaced by NAV_FLAG_OUTSIDE alone, so 0x0080, which ordinary searches refuse,
    // can be asked for here.
    FilterFlagsScope scope(m_filter, static_cast<uint16_t>((flags & 0xFF) | NAV_FLAG_HIGHLIGHTS), NAV_FLAG_OUTSIDE);
    return FindNearestPoint(position, out, poly, maxExtent, fixedVertical, verticalExtent);
}

float GameNavigation::DistanceToMarkedArea(const Vector3& position)
{
    // The two masks share no bit and together cover the low twelve: a polygon needs one of the
    // three bits in 0x0680 and none of the other nine.
    FilterFlagsScope scope(m_filter, 0x0680, 0x097F);
    Vector3 point;
    // When nothing is found the result is 1e30, which compares as farther than a real distance.
    // Height plays a part in the search but is left out of the distance returned.
    if (!FindNearestPoint(position, &point, nullptr, 50.0f))
        return 1e30f;
    return HorizontalDistance(point, position);
}

// --- chunks ----------------------------------------------------------------------------------------------

int32_t GameNavigation::GetPolygonChunk(dtPolyRef ref) const
{
    if (!m_mesh || !m_hpf || !ref)
        return -1;
    const dtMeshTile* tile;
    const dtPoly* poly;
    if (dtStatusFailed(m_mesh->getTileAndPolyByRef(ref, &tile, &poly)))
        return -1;
    // The column test is needed because an x equal to the column count would land in the next
    // row's records.
    if (tile->header->x < 0 || tile->header->x >= m_hpf->tileColumns || tile->header->y < 0)
        return -1;
    // Records are found by the tile's place in the grid, row by row: with 20 columns, x 3 and y 2
    // give record 43.
    const int64_t index = int64_t(tile->header->y) * m_hpf->tileColumns + tile->header->x;
    if (index >= m_hpf->tiles.Length())
        return -1;
    const HPFTileRecord& rec = m_hpf->tiles[static_cast<int>(index)];
    // The polygon's index is its distance from the tile's first one. A record without data has no
    // ids, so the test below gives -1.
    const int polyIndex = static_cast<int>(poly - tile->polys);
    if (polyIndex >= rec.chunkIds.Length())
        return -1;
    return rec.chunkIds[polyIndex];
}

void GameNavigation::AdvanceStamp()
{
    // Raising the stamp makes older marks stale at once, without touching the array. At the limit
    // the marks are cleared and the stamp restarts at 1, because 0 would match the cleared marks.
    // Callers check m_hpf first.
    if (++m_hpf->stamp >= 1000000000u)
    {
        for (int i = 0; i < m_hpf->marks.Length(); ++i)
            m_hpf->marks[i] = 0;
        m_hpf->stamp = 1;
    }
}

void GameNavigation::MarkChunkCorridor(int32_t a, int32_t b)
{
    // An invalid chunk returns before the stamp moves, so the marks of the previous search stay in
    // force.
    if (!m_hpf || a < 0 || b < 0 || a >= m_hpf->chunkNumber || b >= m_hpf->chunkNumber)
        return;
    AdvanceStamp();
    // The next-hop table is trusted to reach b, but a walk never takes more than N hops.
    for (int hop = 0; hop <= m_hpf->chunkNumber; ++hop)
    {
        // The chunk and its neighbours are marked together, giving the search a band around the
        // hop route in place of a single line of chunks.
        m_hpf->marks[a] = m_hpf->stamp;
        const int first = m_hpf->firstNeighbour[a];
        for (int i = 0; i < m_hpf->neighbourCounts[a]; ++i)
            m_hpf->marks[m_hpf->neighbours[first + i]] = m_hpf->stamp;
        if (a == b)
            return;
        // Row a, column b holds the chunk to enter next on the way from a to b. With 100 chunks,
        // going from 3 to 42 reads entry 342.
        a = m_hpf->nextHop[int64_t(a) * m_hpf->chunkNumber + b];
    }
}

void GameNavigation::MarkAllChunks()
{
    if (!m_hpf)
        return;
    AdvanceStamp();
    for (int i = 0; i < m_hpf->marks.Length(); ++i)
        m_hpf->marks[i] = m_hpf->stamp;
}

void GameNavigation::ResetChunkMarks()
{
    if (!m_hpf)
        return;
    // Once marks and stamp are both 0, every chunk counts as marked and a search is not held to a
    // corridor. The next corridor moves the stamp to 1 and ends that.
    for (int i = 0; i < m_hpf->marks.Length(); ++i)
        m_hpf->marks[i] = 0;
    m_hpf->stamp = 0;
}

bool GameNavigation::IsChunkMarked(int32_t chunk) const
{
    // The range test lets callers pass the -1 of GetPolygonChunk directly.
    return m_hpf && chunk >= 0 && chunk < m_hpf->chunkNumber && m_hpf->marks[chunk] == m_hpf->stamp;
}

// --- corridor search --------------------------------------------------------------------------------------

// A* over polygons, kept inside the marked chunks, at most 3500 expansions; the corridor goes to the end or
// to the node nearest to it. Returns the corridor length in m_pathPolys.
int GameNavigation::SearchCorridor(dtPolyRef startRef, const float* startPos, dtPolyRef endRef, const float* endPos)
{
    m_pathPolyCount = 0;
    if (!m_loaded || !startRef || !endRef)
        return 0;
    // Nodes left from the previous search would keep their flags and costs, so pool and queue are
    // emptied together.
    m_nodePool->clear();
    m_openList->clear();
    dtNode* start = m_nodePool->getNode(startRef);
    if (!start)
        return 0;
    dtVcopy(start->pos, startPos);
    // The pool's indices start at 1, so 0 means no parent and ends the walk back through the
    // chain.
    start->pidx = 0;
    start->cost = 0;
    // The factor 0.999 keeps the straight-line estimate just under the real distance, so rounding
    // does not push it above the true cost where area costs are at least 1.
    start->total = dtVdist(startPos, endPos) * 0.999f;
    start->id = startRef;
    start->flags = DT_NODE_OPEN;
    m_openList->push(start);
    dtNode* best = start;
    float bestHeuristic = start->total;
    int expansions = 0;
    while (!m_openList->empty())
    {
        // The budget bounds the time spent when the end is cut off or far away; best then gives a
        // partial corridor.
        if (expansions >= kNavMaxExpansions)
            break;
        dtNode* node = m_openList->pop();
        node->flags &= ~DT_NODE_OPEN;
        node->flags |= DT_NODE_CLOSED;
        ++expansions;
        ++m_nodeExpansions;
        if (node->id == endRef)
        {
            best = node;
            break;
        }
        const dtMeshTile* tile;
        const dtPoly* poly;
        m_mesh->getTileAndPolyByRefUnsafe(node->id, &tile, &poly);
        for (unsigned int l = poly->firstLink; l != DT_NULL_LINK; l = tile->links[l].next)
        {
            const dtPolyRef nref = tile->links[l].ref;
            // The link back to the parent is skipped before the filter and chunk tests. The start
            // node has no parent and compares with 0.
            if (!nref || nref == (node->pidx ? m_nodePool->getNodeAtIdx(node->pidx)->id : 0))
                continue;
            const dtMeshTile* ntile;
            const dtPoly* npoly;
            m_mesh->getTileAndPolyByRefUnsafe(nref, &ntile, &npoly);
            // Debian's Detour keeps passFilter out of its exported symbols: the same test, spelled out.
            if (!(npoly->flags & m_filter.getIncludeFlags()) || (npoly->flags & m_filter.getExcludeFlags()))
                continue;
            const int32_t chunk = GetPolygonChunk(nref);
            // A polygon without a chunk, or outside the marked band, is treated as a wall. The
            // start polygon itself is not tested.
            if (chunk < 0 || !IsChunkMarked(chunk))
                continue;
            dtNode* next = m_nodePool->getNode(nref);
            // getNode returns null once the pool is full. The polygon is passed over and the
            // search goes on with the nodes it has.
            if (!next)
                continue;
            float mid[3];
            // A node keeps the entry point of its first visit, even when a later route reaches it
            // over another edge, and costs are measured to that point.
            if (!(next->flags & (DT_NODE_OPEN | DT_NODE_CLOSED)))
                EdgeMidPoint(tile, poly, tile->links[l], mid);
            else
                dtVcopy(mid, next->pos);
            const float leaveCost = m_filter.getAreaCost(poly->getArea());
            // The stretch up to the edge is paid at the rate of the polygon being left: 10 units
            // at area cost 3 add 30.
            float cost = node->cost + dtVdist(node->pos, mid) * leaveCost;
            float heuristic;
            if (nref == endRef)
            {
                // The last stretch inside the end polygon is paid here, so the total holds the
                // whole route and nothing is left to estimate. The zero estimate also lets the end
                // become the best node before it is popped.
                cost += dtVdist(mid, endPos) * m_filter.getAreaCost(npoly->getArea());
                heuristic = 0.0f;
            }
            else
                heuristic = dtVdist(mid, endPos) * 0.999f;
            const float total = cost + heuristic;
            // A known node is taken up again only for a strictly lower total. Accepting equal ones
            // could reopen nodes endlessly over steps that cost nothing.
            if ((next->flags & (DT_NODE_OPEN | DT_NODE_CLOSED)) && total >= next->total)
                continue;
            dtVcopy(next->pos, mid);
            next->pidx = m_nodePool->getNodeIdx(node);
            next->id = nref;
            next->cost = cost;
            next->total = total;
            // A closed node reached more cheaply is opened again. modify() looks for the node
            // inside the queue, so it may be used only for one that is still open; the others are
            // pushed.
            const bool wasOpen = (next->flags & DT_NODE_OPEN) != 0;
            next->flags = (next->flags & ~DT_NODE_CLOSED) | DT_NODE_OPEN;
            if (wasOpen)
                m_openList->modify(next);
            else
                m_openList->push(next);
            // Remembers the node estimated closest to the end, so a search that fails still
            // returns a corridor leading towards it.
            if (heuristic < bestHeuristic)
            {
                bestHeuristic = heuristic;
                best = next;
            }
        }
    }
    // Reverse the parent chain into the corridor.
    // Counted up to the corridor's room only: a damaged mesh can leave the parent links in a loop.
    int length = 0;
    for (dtNode* n = best; n && length < kNavWorkSize; n = m_nodePool->getNodeAtIdx(n->pidx))
        ++length;
    // The parent chain runs from best back to the start, so the array is filled from its end and
    // the best node comes last.
    int i = length;
    for (dtNode* n = best; n && i > 0; n = m_nodePool->getNodeAtIdx(n->pidx))
        m_pathPolys[--i] = n->id;
    if (i > 0) // the chain was cut: keep the part that ends at the best node
    {
        std::memmove(m_pathPolys, m_pathPolys + i, (length - i) * sizeof(dtPolyRef));
        length -= i;
    }
    m_pathPolyCount = length;
    return length;
}

// --- paths ------------------------------------------------------------------------------------------------

void GameNavigation::ClampAlongSurface(dtPolyRef startPoly, const Vector3& from, const Vector3& offset, Vector3* out)
{
    *out = from + offset;
    // Without a mesh or a start polygon the whole offset stands, as it does when the ray cast
    // fails. out has been written by now while from is still read, so it must be a separate
    // object.
    if (!m_loaded || !startPoly)
        return;
    const float s[3] = {from.x, from.y, from.z};
    const float e[3] = {from.x + offset.x, from.y + offset.y, from.z + offset.z};
    float t = 0.0f, normal[3];
    dtPolyRef polys[16];
    int count = 0;
    if (dtStatusFailed(m_query->raycast(startPoly, s, e, &m_filter, &t, normal, polys, &count, 16)))
        return;
    // Detour gives the hit as a fraction of the ray, and a huge value when no wall was met; cut to
    // 1, that keeps the full offset. With an offset of 8 and t of 0.25 the point moves 2.
    if (t > 1.0f)
        t = 1.0f;
    if (t < 0.0f)
        t = 0.0f;
    *out = from + offset * t;
}

void GameNavigation::MoveAlongSurface(dtPolyRef startPoly, const Vector3& from, const Vector3& offset, Vector3* out)
{
    *out = from;
    // A failure leaves the point at from, whereas ClampAlongSurface grants the full offset. The
    // move slides along a wall and does not stop at it.
    if (!m_loaded || !startPoly)
        return;
    const float s[3] = {from.x, from.y, from.z};
    const float e[3] = {from.x + offset.x, from.y + offset.y, from.z + offset.z};
    float result[3];
    dtPolyRef visited[10];
    int count = 0;
    if (dtStatusSucceed(m_query->moveAlongSurface(startPoly, s, e, &m_filter, result, visited, &count, 10)))
        *out = Vector3(result[0], result[1], result[2]);
}

namespace
{
dtPolyRef PolygonUnder(dtNavMeshQuery* query, const dtQueryFilter* filter, const Vector3& p)
{
    const float pos[3] = {p.x, p.y, p.z};
    // The box reaches only 1 sideways but 20 up and down: a pushed corner keeps its old height
    // while the ground below it may differ. The result is 0 when nothing lies inside.
    const float ext[3] = {1.0f, 20.0f, 1.0f};
    dtPolyRef ref = 0;
    query->findNearestPoly(pos, ext, filter, &ref, nullptr);
    return ref;
}

float PathLength(const Vector3* points, int count)
{
    float sum = 0.0f;
    for (int i = 1; i < count; ++i)
    {
        const Vector3 d = points[i] - points[i - 1];
        sum += std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    }
    return sum;
}
} // namespace

void GameNavigation::ComputePath(dtPolyRef startPoly, const Vector3& startPos, dtPolyRef endPoly,
                                 const Vector3& endPos, int* count, Vector3** points)
{
    *count = 0;
    *points = nullptr;
    // The caller gets a count of 0 and a null array, which it may still pass to delete[]. The
    // search counter is not raised.
    if (!startPoly || !endPoly || !m_loaded)
        return;
    // Repairs come back through this method and are counted too. CreatePath reads the counter to
    // tell whether the push was too strong.
    ++m_searchCounter;
    const int32_t fromChunk = GetPolygonChunk(startPoly);
    const int32_t toChunk = GetPolygonChunk(endPoly);
    // An end without a chunk is taken as chunk 0, so that a corridor is still marked for the
    // search.
    MarkChunkCorridor(fromChunk < 0 ? 0 : fromChunk, toChunk < 0 ? 0 : toChunk);
    const float s[3] = {startPos.x, startPos.y, startPos.z};
    const float e[3] = {endPos.x, endPos.y, endPos.z};
    const int corridor = SearchCorridor(startPoly, s, endPoly, e);
    m_lastPolyCount = corridor;
    int straight = 0;
    // The corridor may stop short of the end polygon; the straight path then ends in the last
    // polygon reached.
    if (corridor > 0)
        m_query->findStraightPath(s, e, m_pathPolys, corridor, m_straightPoints, m_straightFlags, m_straightPolys,
                                  &straight, kNavWorkSize, 0);
    if (straight <= 0)
    {
        m_lastPathLength = 0.0f;
        return;
    }
    // This array, or the merged one that replaces it, passes to the caller, who releases it with
    // delete[].
    Vector3* out = new Vector3[straight];
    for (int i = 0; i < straight; ++i)
        out[i] = Vector3(m_straightPoints[i * 3], m_straightPoints[i * 3 + 1], m_straightPoints[i * 3 + 2]);
    // With both push values at 0 the path is returned as pulled, without repairs. The first and
    // last points are never pushed, so at least three are needed.
    const bool push = m_pushA != 0 || m_pushB != 0;
    if (push && straight >= 3)
    {
        // The straight points are overwritten by the repairs' searches: keep what the pushing reads.
        Vector3* pulled = new Vector3[straight];
        dtPolyRef* pulledPolys = new dtPolyRef[straight];
        for (int i = 0; i < straight; ++i)
        {
            pulled[i] = out[i];
            pulledPolys[i] = m_straightPolys[i];
        }
        const float pi = 3.14159265358979f;
        for (int k = straight - 2; k >= 1; --k)
        {
            const Vector3& p = pulled[k];
            // Directions to both neighbours, flattened because the push is horizontal. They are
            // read from pulled, not out, so a corner already moved does not change its neighbour's
            // angle.
            Vector3 u(pulled[k - 1].x - p.x, 0.0f, pulled[k - 1].z - p.z);
            Vector3 v(pulled[k + 1].x - p.x, 0.0f, pulled[k + 1].z - p.z);
            const float lu = std::sqrt(u.x * u.x + u.z * u.z), lv = std::sqrt(v.x * v.x + v.z * v.z);
            // A corner that coincides with a neighbour has no direction to push along.
            if (lu < 1e-6f || lv < 1e-6f)
                continue;
            u = u * (1.0f / lu);
            v = v * (1.0f / lv);
            float dot = u.x * v.x + u.z * v.z;
            // Rounding can carry the dot product of two unit vectors just past 1, where acos
            // returns NaN.
            dot = dot < -1.0f ? -1.0f : (dot > 1.0f ? 1.0f : dot);
            const float angle = std::acos(dot);
            Vector3 bis = u + v;
            const float lb = std::sqrt(bis.x * bis.x + bis.z * bis.z);
            if (lb < 1e-6f)
                continue; // a straight corner has no inside
            bis = bis * (1.0f / lb);
            // Sharper turns are pushed further. With m_pushA 5 and m_pushB 3 a right angle gives
            // 0.5 * 5 + 3 = 5.5, and a nearly straight corner gives close to 3.
            const float distance = (pi - angle) / pi * static_cast<float>(m_pushA) + static_cast<float>(m_pushB);
            Vector3 clamped;
            // The bisector points to the inside of the turn, which the pulled path hugs, so the
            // push goes the other way. Taking the middle between corner and wall hit keeps the
            // point off the opposite wall too: a distance of 5.5 moves it by 2.75 at most.
            ClampAlongSurface(pulledPolys[k], p, bis * -distance, &clamped);
            out[k] = (p + clamped) * 0.5f;
        }
        delete[] pulled;
        delete[] pulledPolys;

        // Repairs: a pushed segment that crosses a wall gets a sub-path.
        Array<Vector3*> subPoints;
        Array<int> subCounts;
        subPoints.SetSize(straight);
        subCounts.SetSize(straight);
        int inserted = 0;
        // previous is the polygon under out[k - 1], the place from which each segment's ray is
        // cast.
        dtPolyRef previous = PolygonUnder(m_query, &m_filter, startPos);
        for (int k = 0; k < straight; ++k)
        {
            subPoints[k] = nullptr;
            subCounts[k] = 0;
        }
        for (int k = 1; k < straight; ++k)
        {
            const dtPolyRef here = PolygonUnder(m_query, &m_filter, out[k]);
            Vector3 reached;
            // A ray that ends more than 0.01 away from out[k] has met a wall. If no polygon was
            // found under the previous point, the clamp returns the full offset and the segment
            // measures as clear.
            ClampAlongSurface(previous, out[k - 1], out[k] - out[k - 1], &reached);
            const Vector3 gap = reached - out[k];
            const bool blocked =
                retryProbe.forceBlocked || std::sqrt(gap.x * gap.x + gap.y * gap.y + gap.z * gap.z) > 0.01f;
            // The limit bounds the recursion, since a repair can push and split in turn. The
            // seventh search raises the counter to 7; after that nothing recurses, and CreatePath
            // discards the result.
            if (blocked && m_searchCounter <= 6)
            {
                // The nested call overwrites the shared corridor, straight-path buffers and chunk
                // marks. From here on only out and the local arrays may be read.
                ComputePath(previous, out[k - 1], here, out[k], &subCounts[k], &subPoints[k]);
                // A sub-path's two ends are already in out, so one of 5 points adds 3.
                if (subCounts[k] > 2)
                    inserted += subCounts[k] - 2;
            }
            previous = here;
        }
        if (inserted > 0)
        {
            Vector3* merged = new Vector3[straight + inserted];
            int n = 0;
            for (int k = 0; k < straight; ++k)
            {
                // Sub-path k joins out[k - 1] to out[k], so its inner points go in just before
                // out[k].
                if (subCounts[k] > 2)
                    for (int i = 1; i < subCounts[k] - 1; ++i)
                        merged[n++] = subPoints[k][i];
                merged[n++] = out[k];
            }
            delete[] out;
            out = merged;
            straight = n;
        }
        // Segments that needed no repair hold null, for which delete[] does nothing.
        for (int k = 0; k < subPoints.Length(); ++k)
            delete[] subPoints[k];
    }
    *count = straight;
    *points = out;
    // Set last, so it measures the whole path and not the sub-path a nested call left there.
    m_lastPathLength = PathLength(out, straight);
}

NavPath* GameNavigation::CreatePath(const Vector3& start, const Vector3& end)
{
    Vector3 s, e;
    dtPolyRef sp = 0, ep = 0;
    // The results are not tested: a failed snap leaves its polygon at 0, ComputePath then returns
    // no points, and the fallback below applies.
    FindNearestPoint(start, &s, &sp, 100000.0f);
    FindNearestPoint(end, &e, &ep, 100000.0f);
    m_nodeExpansions = 0;
    m_pushA = 5;
    m_pushB = 3;
    m_searchCounter = 0;
    int count = 0;
    Vector3* points = nullptr;
    if (retryProbe.onAttempt)
        retryProbe.onAttempt(m_pushA, m_pushB);
    ComputePath(sp, s, ep, e, &count, &points);
    // A counter above 6 means the repairs reached their limit, so the path is computed again with
    // a weaker push: 5 and 3, then 4 and 2, 3 and 1, 2 and 0, 1 and 0, 0 and 0. At 0 and 0 no
    // repairs run, the counter stays at 1 and the loop ends.
    while (m_searchCounter > 6)
    {
        delete[] points;
        m_pushA = static_cast<int>(m_pushA / 1.25f);
        m_pushB = static_cast<int>(m_pushB / 1.25f);
        m_searchCounter = 0;
        if (retryProbe.onAttempt)
            retryProbe.onAttempt(m_pushA, m_pushB);
        ComputePath(sp, s, ep, e, &count, &points);
    }
    NavPath* path;
    if (count >= 1)
        path = new NavPath(points, count);
    else
    {
        // With no route the path has two points, both at the unsnapped start, so the caller gets a
        // NavPath in either case.
        const Vector3 stay[2] = {start, start};
        path = new NavPath(stay, 2);
    }
    delete[] points;
    return path;
}

void GameNavigation::FindStraightPath(const Vector3& start, const Vector3& end, Array<Vector3>& points)
{
    Vector3 s, e;
    dtPolyRef sp = 0, ep = 0;
    // Results are appended to points. When either end cannot be snapped, the array is left as it
    // was.
    if (!FindNearestPoint(start, &s, &sp, 100000.0f) || !FindNearestPoint(end, &e, &ep, 100000.0f))
        return;
    m_pushA = m_pushB = 0;
    MarkAllChunks();
    const int cap = 100000;
    dtPolyRef* polys = new dtPolyRef[cap];
    // On the heap because of its size: 100000 points of three floats take 1.2 MB.
    float* straight = new float[cap * 3];
    const float sf[3] = {s.x, s.y, s.z}, ef[3] = {e.x, e.y, e.z};
    int polyCount = 0, pointCount = 0;
    // Detour's own search runs here in place of SearchCorridor, so chunk marks do not limit it.
    // When the end cannot be reached, the corridor leads to the nearest polygon found and the
    // points stop there.
    m_query->findPath(sp, ep, sf, ef, &m_filter, polys, &polyCount, cap);
    if (polyCount > 0)
        m_query->findStraightPath(sf, ef, polys, polyCount, straight, nullptr, nullptr, &pointCount, cap, 0);
    for (int i = 0; i < pointCount; ++i)
        points.Add(Vector3(straight[i * 3], straight[i * 3 + 1], straight[i * 3 + 2]));
    delete[] polys;
    delete[] straight;
}

void GameNavigation::CollectTriangles(Array<Vector3>& points) const
{
    if (!m_mesh)
        return;
    ForEachGroundPoly(m_mesh, [&](const dtMeshTile* tile, dtPoly* poly, dtPolyRef) {
        const int index = static_cast<int>(poly - tile->polys);
        const dtPolyDetail& d = tile->detailMeshes[index];
        for (int t = 0; t < d.triCount; ++t)
        {
            const unsigned char* tri = &tile->detailTris[(d.triBase + t) * 4];
            for (int k = 0; k < 3; ++k)
            {
                // A corner below vertCount is one of the polygon's vertices; higher ones count on
                // into its detail vertices. With 4 vertices, corner 5 is detail vertex vertBase +
                // 1.
                const float* v = tri[k] < poly->vertCount ? &tile->verts[poly->verts[tri[k]] * 3]
                                                          : &tile->detailVerts[(d.vertBase + tri[k] - poly->vertCount) * 3];
                points.Add(Vector3(v[0], v[1], v[2]));
            }
        }
    });
}

// --- debug geometry ---------------------------------------------------------------------------------------

Color GameNavigation::PolygonColour(uint16_t flags)
{
    struct Entry
    {
        uint16_t mask;
        Color colour;
    };
    static const Entry kColours[] = {
        {0x0001, Color(0, 192, 255, 64)},   {0x0080, Color(192, 64, 0, 64)},    {0x0002, Color(255, 0, 255, 64)},
        {0x0004, Color(255, 64, 192, 64)},  {0x0008, Color(255, 128, 128, 64)}, {0x0030, Color(255, 192, 64, 64)},
        {0x0040, Color(255, 128, 128, 64)}, {0x0100, Color(0, 0, 64, 64)},      {0x0200, Color(128, 128, 128, 64)},
        {0x0400, Color(20, 100, 40, 64)},   {0x0800, Color(255, 255, 255, 64)},
    };
    Color colour(255, 0, 0, 64);
    // There is no early exit, so a later entry overrides an earlier one: 0x0101 gets the colour of
    // 0x0100. Flags that match nothing stay red.
    for (const Entry& e : kColours)
        if (flags & e.mask)
            colour = e.colour;
    return colour;
}

void GameNavigation::BuildDebugGeometry()
{
    // Cleared before the mesh test, so nothing of an earlier build remains when there is no mesh.
    m_debugTriangles.Clear();
    m_debugEdges.Clear();
    if (!m_mesh)
        return;
    auto vertex = [](const float* p, const Color& c) {
        VertexPosColor v;
        v.x = p[0];
        v.y = p[1];
        v.z = p[2];
        v.r = c.r;
        v.g = c.g;
        v.b = c.b;
        v.a = c.a;
        return v;
    };
    const Color black(0, 0, 0, 255);
    ForEachGroundPoly(m_mesh, [&](const dtMeshTile* tile, dtPoly* poly, dtPolyRef) {
        const Color colour = PolygonColour(poly->flags);
        const int index = static_cast<int>(poly - tile->polys);
        const dtPolyDetail& d = tile->detailMeshes[index];
        for (int t = 0; t < d.triCount; ++t)
        {
            const unsigned char* tri = &tile->detailTris[(d.triBase + t) * 4];
            const float* corner[3];
            for (int k = 0; k < 3; ++k)
                corner[k] = tri[k] < poly->vertCount ? &tile->verts[poly->verts[tri[k]] * 3]
                                                     : &tile->detailVerts[(d.vertBase + tri[k] - poly->vertCount) * 3];
            // Each triangle adds three filled vertices and six for its outline, so an edge shared
            // by two triangles is listed twice.
            for (int k = 0; k < 3; ++k)
            {
                m_debugTriangles.Add(vertex(corner[k], colour));
                m_debugEdges.Add(vertex(corner[k], black));
                m_debugEdges.Add(vertex(corner[(k + 1) % 3], black));
            }
        }
    });
}

void GameNavigation::DebugDraw()
{
    if (!m_loaded || !drawingEnabled)
        return;
    DebugGraphicUtils* debug = DebugGraphicUtils::Instance();
    if (!debug->IsLayerEnabled(DebugGraphicUtils::kLayerNav))
        return;
    constexpr int kBatch = 30000;
    // 16-bit indices end at 65535, so vertices go out in batches of 30000, each counted from 0
    // again. The list is filled once, and its last entry tells whether that has been done.
    static uint16_t identity[kBatch];
    if (identity[kBatch - 1] == 0)
        for (int i = 0; i < kBatch; ++i)
            identity[i] = static_cast<uint16_t>(i);
    auto submit = [&](const Array<VertexPosColor>& vertices, int primitive, int group) {
        // The step is cut to whole primitives so that none is split between batches; 30000 already
        // divides by 3 and by 2. A list of 70002 triangle vertices goes out as 30000, 30000 and
        // 10002.
        for (int start = 0; start < vertices.Length(); start += kBatch - kBatch % group)
        {
            int count = vertices.Length() - start;
            if (count > kBatch - kBatch % group)
                count = kBatch - kBatch % group;
            DebugGraphicUtils::RenderData* record = new DebugGraphicUtils::RenderData();
            debug->AddRenderData(record, count, &vertices[start], count, identity, primitive,
                                 DebugGraphicUtils::kLayerNav);
        }
    };
    submit(m_debugTriangles, DebugGraphicUtils::PRIM_TRIANGLES, 3);
    submit(m_debugEdges, DebugGraphicUtils::PRIM_LINES, 2);
    if (m_hpf)
    {
        const Color white(255, 255, 255, 255);
        const int n = m_hpf->chunkNumber;
        // Two chunks are direct neighbours on a route when the next hop from m to i is i itself.
        // Starting at m + 1 draws each pair once.
        for (int m = 0; m < n; ++m)
            for (int i = m + 1; i < n; ++i)
                if (m_hpf->nextHop[int64_t(m) * n + i] == i)
                    debug->AddLineFromPoints(m_hpf->chunkPositions[m], m_hpf->chunkPositions[i],
                                             DebugGraphicUtils::kLayerNav, &white, 1);
    }
}

bool GameNavigation::FindNearestPointAlongRay(const Vector3& origin, const Vector3& direction, Vector3* out,
                                              dtPolyRef* poly, float maxExtent)
{
    // The direction is multiplied as given, so the ray is 1000 long only for a unit vector.
    constexpr float kRayLength = 1000.0f; // world units
    constexpr uint16_t kRayMask = kCollisionTerrain;
    // Both outputs are cleared before the ray reads origin, so out must not refer to the same
    // object; FindNearestPoint has no such limit.
    if (out)
        *out = Vector3();
    if (poly)
        *poly = 0;
    GameMode* mode = GetCurrentGameMode();
    // The ray needs the running game mode's physics world. Without one the answer is false even
    // when a mesh is loaded.
    PhysicsWorld* world = mode ? mode->GetPhysicsWorld() : nullptr;
    if (!world || !m_loaded)
        return false;
    PhysicsCollisionInfo info;
    info.Reset();
    if (!world->RayTest(origin, origin + direction * kRayLength, info, kRayMask))
        return false;
    // The hit lies on the terrain, not on the navigation mesh, so the mesh point nearest to it is
    // returned; that point need not lie on the ray.
    return FindNearestPoint(info.pointB, out, poly, maxExtent);
}
