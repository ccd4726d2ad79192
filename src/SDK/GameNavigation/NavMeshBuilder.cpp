/*
 * Collects world triangles into one soup and turns them into a navigation file held in memory. The
 * soup's adders share one vertex list, one index list and a running bounding box, which later
 * fixes the origin and size of the tile grid. BuildNavigationFile sends each grid tile through
 * Recast, loads the results into a temporary Detour mesh so that the tiles get linked, and writes
 * the tile blobs followed by a chunk section derived from those links. All geometry must be in the
 * soup before the build, because its bounds decide the tiles.
 */
#include "SDK/GameNavigation/NavMeshBuilder.h"

#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/utils/Debug.h"

#include <DetourCommon.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>
#include <cmath>
#include <cstring>

void NavGeometrySoup::Reserve(int vertices, int indices)
{
    // Both arrays grow to twice what is needed, at least 65,536 entries.
    auto grow = [](auto& array, int need) {
        const int length = array.Length();
        array.SetSize(need * 2 < 65536 ? 65536 : need * 2); // reallocates only when it must grow
        array.SetSize(length);
    };
    grow(m_vertices, m_vertices.Length() + vertices);
    grow(m_flat, m_flat.Length() + vertices);
    grow(m_indices, m_indices.Length() + indices);
}

// Vertices enter the soup only here, so the flat copy keeps the same index as its vertex and the
// bounds cover each vertex, whether a triangle uses it or not.
void NavGeometrySoup::AddVertex(const Vector3& v)
{
    m_vertices.Add(v);
    m_flat.Add(Vector3(v.x, 0.0f, v.z));
    m_min = Vector3(std::fmin(m_min.x, v.x), std::fmin(m_min.y, v.y), std::fmin(m_min.z, v.z));
    m_max = Vector3(std::fmax(m_max.x, v.x), std::fmax(m_max.y, v.y), std::fmax(m_max.z, v.z));
}

// Every index is checked before anything is appended, so a refused mesh leaves the soup as it was.
// Indices left over in a list are dropped: 7 indices give 2 triangles.
bool NavGeometrySoup::AddMesh(const float* vertices, int vertexCount, int strideFloats, const uint32_t* indices,
                              int indexCount, bool strip, const Matrix& m)
{
    if ((strideFloats != 3 && strideFloats != 5 && strideFloats != 8) || vertexCount < 0 || indexCount < 3)
        return false;
    for (int i = 0; i < indexCount; ++i)
        if (indices[i] >= static_cast<uint32_t>(vertexCount))
            return false;
    const int triangles = strip ? indexCount - 2 : indexCount / 3;
    Reserve(vertexCount, triangles * 3);
    // Taken before the vertices go in: with 100 vertices held, index 2 of this mesh is stored as
    // 102.
    const int base = m_vertices.Length();
    for (int i = 0; i < vertexCount; ++i)
    {
        const float* p = vertices + i * strideFloats;
        AddVertex(m.TransformPoint(Vector3(p[0], p[1], p[2])));
    }
    for (int t = 0; t < triangles; ++t)
        for (int k = 0; k < 3; ++k)
            m_indices.Add(base + static_cast<int32_t>(indices[strip ? t + k : t * 3 + k]));
    return true;
}

void NavGeometrySoup::AddBox(const Vector3& a, const Vector3& b)
{
    // Corners 0 to 3 go round the bottom at a.y and 4 to 7 repeat them at b.y. The winding below
    // holds only while a is the minimum corner and b the maximum; swapping one axis would turn the
    // faces inside out.
    const float v[8 * 3] = {a.x, a.y, a.z, b.x, a.y, a.z, b.x, a.y, b.z, a.x, a.y, b.z,
                            a.x, b.y, a.z, b.x, b.y, a.z, b.x, b.y, b.z, a.x, b.y, b.z};
    // Counter-clockwise seen from outside (Recast takes y up, walkable faces wound this way).
    static const uint32_t idx[] = {4, 7, 6, 4, 6, 5, 0, 4, 5, 0, 5, 1, 1, 5, 6, 1, 6, 2,
                                   2, 6, 7, 2, 7, 3, 3, 7, 4, 3, 4, 0};
    AddMesh(v, 8, 3, idx, 30, false, Matrix());
}

void NavGeometrySoup::AddTerrain(const GeoTerrain& terrain, float minX, float minZ, float maxX, float maxZ, float step)
{
    // Written as negated comparisons so that a NaN step or bound is refused as well.
    if (!(step > 0.0f) || !(maxX > minX) || !(maxZ > minZ))
        return;
    // The last column and row are clamped to the window edge, so it is met exactly even when step
    // does not divide it: from 0 to 10 with step 4 there are ceil(2.5) + 1 = 4 columns, at 0, 4, 8
    // and 10.
    const int columns = static_cast<int>(std::ceil((maxX - minX) / step)) + 1;
    const int rows = static_cast<int>(std::ceil((maxZ - minZ) / step)) + 1;
    Reserve(columns * rows, (columns - 1) * (rows - 1) * 6);
    const int base = m_vertices.Length();
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
        {
            const float x = std::fmin(minX + c * step, maxX), z = std::fmin(minZ + r * step, maxZ);
            AddVertex(Vector3(x, terrain.GetHeight(x, z), z));
        }
    for (int c = 0; c + 1 < columns; ++c)
        for (int r = 0; r + 1 < rows; ++r)
        {
            // Vertices were added column by column, so the next column is `rows` entries on and
            // the next row one entry on.
            const int i00 = base + c * rows + r, i10 = i00 + rows, i01 = i00 + 1, i11 = i10 + 1;
            // Wound so that the up side faces +y for Recast's slope test.
            const int32_t tri[6] = {i00, i01, i11, i00, i11, i10};
            for (int32_t t : tri)
                m_indices.Add(t);
        }
}

namespace
{
// Copies the bytes as they lie in memory, so the file takes the byte order of the machine that
// builds it.
void Put32(Array<uint8_t>& out, int32_t v)
{
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    for (uint8_t x : b)
        out.Add(x);
}

void PutF(Array<uint8_t>& out, float v)
{
    int32_t i;
    std::memcpy(&i, &v, 4);
    Put32(out, i);
}

// One tile through Recast; the Detour blob (dtAlloc'd) or null when the tile holds nothing walkable.
unsigned char* BuildTile(const NavGeometrySoup& soup, const NavBuildSettings& s, int tx, int ty,
                         const float* origin, int* blobSize)
{
    *blobSize = 0;
    rcContext ctx(false);
    rcConfig cfg;
    std::memset(&cfg, 0, sizeof(cfg));
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.maxSlope;
    // Metres become cells here. Height and radius round up and climb rounds down, so rounding errs
    // towards less walkable ground. With the default settings height is 2.0 / 0.25 = 8 cells,
    // climb floor(3.6) = 3 and radius 1.0 / 0.5 = 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = static_cast<int>(s.tileSize / cfg.cs);
    // Each tile is built with a margin of its neighbours' geometry, so that erosion and regions
    // near the edge take account of what lies beyond it. With the defaults the border is 2 + 3 = 5
    // cells and the field 128 + 10 = 138 cells wide.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.width;
    cfg.detailSampleDist = 6.0f * cfg.cs;
    cfg.detailSampleMaxError = cfg.ch;
    cfg.bmin[0] = origin[0] + tx * s.tileSize - cfg.borderSize * cfg.cs;
    // A metre of slack keeps the lowest and highest surfaces inside the field; perfectly flat
    // ground at y = 0 gets the range -1 to 1.
    cfg.bmin[1] = soup.GetMin().y - 1.0f;
    cfg.bmin[2] = origin[2] + ty * s.tileSize - cfg.borderSize * cfg.cs;
    cfg.bmax[0] = origin[0] + (tx + 1) * s.tileSize + cfg.borderSize * cfg.cs;
    cfg.bmax[1] = soup.GetMax().y + 1.0f;
    cfg.bmax[2] = origin[2] + (ty + 1) * s.tileSize + cfg.borderSize * cfg.cs;

    // Recast reads plain arrays, so this relies on Vector3 being three packed floats. The caller
    // has made sure of at least one triangle, so element 0 exists.
    const float* verts = &soup.GetVertices()[0].x;
    const int nverts = soup.GetVertices().Length();
    const int* tris = &soup.GetIndices()[0];
    const int ntris = soup.GetIndices().Length() / 3;

    unsigned char* blob = nullptr;
    rcHeightfield* hf = rcAllocHeightfield();
    rcCompactHeightfield* chf = rcAllocCompactHeightfield();
    rcContourSet* cset = rcAllocContourSet();
    rcPolyMesh* pmesh = rcAllocPolyMesh();
    rcPolyMeshDetail* dmesh = rcAllocPolyMeshDetail();
    Array<unsigned char> areas;
    areas.SetSize(ntris);
    // rcMarkWalkableTriangles writes only the triangles that are flat enough, so the rest must
    // already hold 0, the unwalkable area.
    for (int i = 0; i < ntris; ++i)
        areas[i] = 0;
    bool ok = hf && chf && cset && pmesh && dmesh &&
              rcCreateHeightfield(&ctx, *hf, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch);
    if (ok)
    {
        rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nverts, tris, ntris, &areas[0]);
        ok = rcRasterizeTriangles(&ctx, verts, nverts, tris, &areas[0], ntris, *hf, cfg.walkableClimb);
    }
    if (ok)
    {
        // The order matters: the first filter can only make spans walkable and the next two only
        // take that away, so a span it restores still has to pass the ledge and headroom tests.
        rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *hf);
        rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf);
        rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *hf);
        // Erosion pulls the walkable area back by the agent's radius, so that a path can treat the
        // agent as a point. Boxes are marked after it and leave unwalkable cells unwalkable; where
        // two boxes overlap the later one wins.
        ok = rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *hf, *chf) &&
             rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf);
        // Marked boxes become areas of their own (2, 3, ...) so that their polygons take their flags.
        for (int i = 0; ok && i < s.markedAreas.Length() && i < kMaxMarkedAreas; ++i)
        {
            const NavMarkedArea& m = s.markedAreas[i];
            const float lo[3] = {m.min.x, m.min.y, m.min.z}, hi[3] = {m.max.x, m.max.y, m.max.z};
            rcMarkBoxArea(&ctx, lo, hi, static_cast<unsigned char>(2 + i), *chf);
        }
        ok = ok && rcBuildDistanceField(&ctx, *chf) &&
             rcBuildRegions(&ctx, *chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea) &&
             rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset) &&
             rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh) &&
             rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh);
    }
    if (ok && pmesh->npolys > 0)
    {
        for (int i = 0; i < pmesh->npolys; ++i)
        {
            pmesh->flags[i] = 0x0001;
            // Box i was marked as area 2 + i, so area 3 takes the flags of box 1. Plain ground is
            // area 63, which gives 61, fails the bound and keeps 0x0001.
            const int marked = pmesh->areas[i] - 2;
            if (marked >= 0 && marked < s.markedAreas.Length() && marked < kMaxMarkedAreas)
                pmesh->flags[i] = s.markedAreas[marked].flags;
            if (pmesh->areas[i] == RC_WALKABLE_AREA)
                pmesh->areas[i] = 63;
        }
        dtNavMeshCreateParams p;
        std::memset(&p, 0, sizeof(p));
        p.verts = pmesh->verts;
        p.vertCount = pmesh->nverts;
        p.polys = pmesh->polys;
        p.polyAreas = pmesh->areas;
        p.polyFlags = pmesh->flags;
        p.polyCount = pmesh->npolys;
        p.nvp = pmesh->nvp;
        p.detailMeshes = dmesh->meshes;
        p.detailVerts = dmesh->verts;
        p.detailVertsCount = dmesh->nverts;
        p.detailTris = dmesh->tris;
        p.detailTriCount = dmesh->ntris;
        p.walkableHeight = s.agentHeight;
        p.walkableRadius = s.agentRadius;
        p.walkableClimb = s.agentClimb;
        p.tileX = tx;
        p.tileY = ty;
        p.tileLayer = 0;
        // Recast has already taken the border off these bounds, so they describe the bare tile and
        // neighbouring tiles meet edge to edge.
        rcVcopy(p.bmin, pmesh->bmin);
        rcVcopy(p.bmax, pmesh->bmax);
        p.cs = cfg.cs;
        p.ch = cfg.ch;
        p.buildBvTree = true;
        if (!dtCreateNavMeshData(&p, &blob, blobSize))
        {
            blob = nullptr;
            *blobSize = 0;
        }
    }
    rcFreeHeightField(hf);
    rcFreeCompactHeightfield(chf);
    rcFreeContourSet(cset);
    rcFreePolyMesh(pmesh);
    rcFreePolyMeshDetail(dmesh);
    return blob;
}
} // namespace

// Works in three stages: build the tile blobs, link them in a Detour mesh, then write both file
// sections. out is cleared first and filled only once every blob has been added, so it stays empty
// on false.
bool BuildNavigationFile(const NavGeometrySoup& soup, const NavBuildSettings& s, Array<uint8_t>& out)
{
    out.Clear();
    if (soup.GetIndices().Length() < 3 || !(s.tileSize > 0.0f) || !(s.cellSize > 0.0f))
        return false;
    const float origin[3] = {soup.GetMin().x, soup.GetMin().y, soup.GetMin().z};
    // The grid starts at the minimum corner of the bounds: 100 metres at a tile size of 64 make
    // ceil(1.56) = 2 columns. Bounds with no extent in x or z give 0 and are refused.
    const int columns = static_cast<int>(std::ceil((soup.GetMax().x - origin[0]) / s.tileSize));
    const int rows = static_cast<int>(std::ceil((soup.GetMax().z - origin[2]) / s.tileSize));
    if (columns < 1 || rows < 1 || columns * rows > 4096)
        return false;
    const int tileCount = columns * rows;
    Array<unsigned char*> blobs;
    Array<int> sizes;
    blobs.SetSize(tileCount);
    sizes.SetSize(tileCount);
    int maxPolys = 1;
    for (int ty = 0; ty < rows; ++ty)
        for (int tx = 0; tx < columns; ++tx)
        {
            const int i = ty * columns + tx;
            blobs[i] = BuildTile(soup, s, tx, ty, origin, &sizes[i]);
            if (blobs[i])
            {
                dtMeshHeader header;
                std::memcpy(&header, blobs[i], sizeof(header));
                if (header.polyCount > maxPolys)
                    maxPolys = header.polyCount;
            }
        }
    // The same mesh the game will load, to read tile indices and the links between tiles.
    dtNavMeshParams params;
    rcVcopy(params.orig, origin);
    params.tileWidth = s.tileSize;
    params.tileHeight = s.tileSize;
    // Detour packs tile and polygon numbers into bit fields of one reference, so both limits are
    // rounded up to powers of two; 5 tiles give 8.
    params.maxTiles = dtNextPow2(static_cast<unsigned>(tileCount));
    params.maxPolys = dtNextPow2(static_cast<unsigned>(maxPolys));
    dtNavMesh* mesh = dtAllocNavMesh();
    bool ok = mesh && dtStatusSucceed(mesh->init(&params));
    bool any = false;
    for (int i = 0; ok && i < tileCount; ++i)
        if (blobs[i])
        {
            any = true;
            // Flags of 0 leave the blob with this function, and the mesh works inside it rather
            // than on a copy. The blobs must therefore outlive the mesh and are freed after it.
            ok = dtStatusSucceed(mesh->addTile(blobs[i], sizes[i], 0, 0, nullptr));
        }
    if (ok && any)
    {
        // Header.
        Put32(out, static_cast<int32_t>(kNavMagic));
        Put32(out, 1);
        Put32(out, 0);
        Put32(out, columns);
        Put32(out, rows);
        Put32(out, 0); // mesh section size, patched below
        Put32(out, 0); // chunk section size, patched below
        for (int c : s.areaCosts)
            Put32(out, c);
        for (int k = 0; k < 3; ++k)
            PutF(out, params.orig[k]);
        PutF(out, params.tileWidth);
        PutF(out, params.tileHeight);
        Put32(out, params.maxTiles);
        Put32(out, params.maxPolys);
        // One size and a zero for each grid cell, empty ones included, so that the position in
        // this list identifies the tile; the blobs follow in the same order.
        for (int i = 0; i < tileCount; ++i)
        {
            Put32(out, blobs[i] ? sizes[i] : 0);
            Put32(out, 0);
        }
        for (int i = 0; i < tileCount; ++i)
            for (int b = 0; blobs[i] && b < sizes[i]; ++b)
                out.Add(blobs[i][b]);
        // Counted from the start of out, header and size list included, so it is also the offset
        // where the chunk section starts.
        const int meshSize = out.Length();

        // Chunks: one per tile, numbered like the tile grid.
        const int n = tileCount;
        Array<uint8_t> adjacent;
        adjacent.SetSize(n * n);
        for (int i = 0; i < n * n; ++i)
            adjacent[i] = 0;
        Array<Vector3> positions;
        positions.SetSize(n);
        const dtNavMesh* cmesh = mesh;
        for (int ty = 0; ty < rows; ++ty)
            for (int tx = 0; tx < columns; ++tx)
            {
                const int chunk = ty * columns + tx;
                // The tile's middle at the soup's lowest height serves for a tile without
                // polygons. The others get the average of their polygons' corners below, where a
                // corner shared by two polygons counts twice.
                positions[chunk] = Vector3(origin[0] + (tx + 0.5f) * s.tileSize, origin[1],
                                           origin[2] + (ty + 0.5f) * s.tileSize);
                const dtMeshTile* tile = cmesh->getTileAt(tx, ty, 0);
                if (!tile || !tile->header)
                    continue;
                Vector3 sum;
                int count = 0;
                for (int p = 0; p < tile->header->polyCount; ++p)
                {
                    const dtPoly& poly = tile->polys[p];
                    for (int v = 0; v < poly.vertCount; ++v)
                    {
                        const float* q = &tile->verts[poly.verts[v] * 3];
                        sum += Vector3(q[0], q[1], q[2]);
                        ++count;
                    }
                    // Links within the tile are passed over; one link to another tile is enough to
                    // make the two chunks neighbours both ways.
                    for (unsigned l = poly.firstLink; l != DT_NULL_LINK; l = tile->links[l].next)
                    {
                        const dtMeshTile* other = cmesh->getTileByRef(tile->links[l].ref);
                        if (other && other != tile)
                        {
                            const int otherChunk = other->header->y * columns + other->header->x;
                            adjacent[chunk * n + otherChunk] = adjacent[otherChunk * n + chunk] = 1;
                        }
                    }
                }
                if (count)
                    positions[chunk] = sum * (1.0f / count);
            }
        // Next hops: a breadth-first walk back from every target; an unreachable target is its own hop.
        Array<int32_t> nextHop;
        nextHop.SetSize(n * n);
        Array<int32_t> queue;
        // Entry from * n + to holds the chunk to enter next on the way to the target. In a row 0 -
        // 1 - 2 with target 2, the walk first gives chunk 1 the hop 2, then chunk 0 the hop 1. The
        // first hop found is kept, which makes the route one with the fewest chunks.
        for (int to = 0; to < n; ++to)
        {
            for (int from = 0; from < n; ++from)
                nextHop[from * n + to] = -1;
            nextHop[to * n + to] = to;
            queue.Clear();
            queue.Add(to);
            for (int head = 0; head < queue.Length(); ++head)
            {
                const int at = queue[head];
                for (int from = 0; from < n; ++from)
                    if (adjacent[from * n + at] && nextHop[from * n + to] < 0)
                    {
                        nextHop[from * n + to] = at;
                        queue.Add(from);
                    }
            }
            for (int from = 0; from < n; ++from)
                if (nextHop[from * n + to] < 0)
                    nextHop[from * n + to] = to;
        }
        Array<uint8_t> hpf;
        Put32(hpf, tileCount);
        Put32(hpf, columns);
        Put32(hpf, rows);
        Put32(hpf, n);
        Array<int32_t> neighbours, counts, firsts;
        // Neighbour lists are laid end to end, with a start and a length for each chunk: lists of
        // 2, 1 and 2 entries start at 0, 2 and 3.
        for (int c = 0; c < n; ++c)
        {
            firsts.Add(neighbours.Length());
            int k = 0;
            for (int o = 0; o < n; ++o)
                if (adjacent[c * n + o])
                {
                    neighbours.Add(o);
                    ++k;
                }
            counts.Add(k);
        }
        Put32(hpf, neighbours.Length());
        for (int c = 0; c < n; ++c)
        {
            PutF(hpf, positions[c].x);
            PutF(hpf, positions[c].y);
            PutF(hpf, positions[c].z);
        }
        for (int i = 0; i < n * n; ++i)
            Put32(hpf, nextHop[i]);
        for (int ty = 0; ty < rows; ++ty)
            for (int tx = 0; tx < columns; ++tx)
            {
                const dtMeshTile* tile = cmesh->getTileAt(tx, ty, 0);
                // Detour hands out its own tile slots and an empty cell takes none, so the slot
                // can differ from the grid number and has to be stored. If grid tile 0 is empty,
                // tile 1 gets slot 0. A missing tile also writes 0 here, and the 0 written after
                // it tells the two apart.
                const int index = tile ? static_cast<int>(mesh->decodePolyIdTile(mesh->getTileRef(tile))) : 0;
                Put32(hpf, index);
                Put32(hpf, tile ? 1 : 0);
                for (int p = 0; tile && p < tile->header->polyCount; ++p)
                    Put32(hpf, ty * columns + tx);
            }
        for (int i = 0; i < neighbours.Length(); ++i)
            Put32(hpf, neighbours[i]);
        for (int i = 0; i < n; ++i)
            Put32(hpf, counts[i]);
        for (int i = 0; i < n; ++i)
            Put32(hpf, firsts[i]);
        for (int i = 0; i < hpf.Length(); ++i)
            out.Add(hpf[i]);
        // Byte offsets 20 and 24 are the sixth and seventh 32-bit values of the header, the two
        // sizes written as 0 above.
        std::memcpy(&out[20], &meshSize, 4);
        const int hpfSize = hpf.Length();
        std::memcpy(&out[24], &hpfSize, 4);
    }
    if (mesh)
        dtFreeNavMesh(mesh);
    for (int i = 0; i < tileCount; ++i)
        dtFree(blobs[i]);
    return ok && any;
}
