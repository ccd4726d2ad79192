#pragma once
// The match's navigation: a tiled Detour mesh read from one "TESM" file, a query over it, the default
// filter, region flags on the polygons and the chunk graph that narrows path searches to a corridor.
// Main thread only. Everything a load reads is checked against the file first: a bad file leaves the
// navigation unloaded, and every query on an unloaded navigation finds nothing.
//
// File (little-endian): "TESM" magic, version 1, unused, tile columns, tile rows, mesh section size S,
// chunk section size, area costs (63, then 2..7) as int32, the mesh parameters (origin, tile width and
// height, max tiles, max polygons), the tile table (size, unused) row by row, the tile blobs back to back,
// then from S the chunk section (see LoadChunks in GameNavigation.cpp).
#include "SDK/DataStructures/Array.h"
#include "SDK/Graphics/VertexTypes.h"
#include "SDK/math/Color.h"
#include "SDK/math/Vector3.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <cstdint>

class dtNodePool;
class dtNodeQueue;
class NavPath;

// Polygon flags the program adds to the mesh's own travel kinds.
enum NavPolyFlag : uint16_t
{
    NAV_FLAG_BLOCKER = 0x0080,   // set by the mesh data; stops the region fill
    NAV_FLAG_OUTSIDE = 0x0100,   // not connected to the largest region
    NAV_FLAG_SELECTED = 0x0200,
    NAV_FLAG_NEIGHBOUR = 0x0400,
    NAV_FLAG_DEBUG_PATH = 0x0800,
    NAV_FLAG_HIGHLIGHTS = 0x0E00,
};

constexpr uint32_t kNavMagic = 0x4D534554; // "TESM"
constexpr int kNavHeaderSize = 84;
constexpr int kNavWorkSize = 5000;        // corridor polygons and straight points of one search
constexpr int kNavNodePool = 60000;
constexpr int kNavMaxExpansions = 3500;

// The chunk graph: ChunkNumber groups of polygons, the next chunk on the way between any two, and per mesh
// tile one chunk id per polygon.
struct HPFTileRecord
{
    int32_t tileIndex = 0;
    Array<int32_t> chunkIds; // empty: the tile has no chunk ids
};

struct HPFData
{
    int32_t tileRecordCount = 0;
    int32_t tileColumns = 0;
    int32_t tileRows = 0;
    int32_t chunkNumber = 0;
    int32_t chunkCountNeighbours = 0;
    Array<Vector3> chunkPositions;
    Array<int32_t> nextHop; // [from * N + to]
    Array<HPFTileRecord> tiles;
    Array<int32_t> neighbours;
    Array<int32_t> neighbourCounts;
    Array<int32_t> firstNeighbour;
    Array<uint32_t> marks;
    uint32_t stamp = 0;
};

class GameNavigation
{
public:
    GameNavigation();
    ~GameNavigation();
    GameNavigation(const GameNavigation&) = delete;
    GameNavigation& operator=(const GameNavigation&) = delete;

    // Reads a whole navigation file. Nothing happens for a wrong magic or version; a file that fails its
    // checks is reported and leaves the navigation unloaded. True when loaded.
    bool Load(int size, const void* data);
    void Unload();
    bool IsLoaded() const { return m_loaded; }

    // Nearest polygon within half-extents (e, v, e), e = 1, 2, 4, ... up to maxExtent; v is the vertical
    // extent when fixedVertical is set, else e. (0, 0, 0) and polygon 0 when nothing is found.
    bool FindNearestPoint(const Vector3& position, Vector3* out, dtPolyRef* poly, float maxExtent,
                          bool fixedVertical = false, float verticalExtent = 0.0f);
    // The same with include (flags & 0xFF) | 0x0E00, exclude 0x0100 for this query.
    bool FindNearestPointWithFlags(const Vector3& position, Vector3* out, dtPolyRef* poly, uint16_t flags,
                                   float maxExtent, bool fixedVertical = false, float verticalExtent = 0.0f);
    // The mesh point nearest to where a physics ray (mask 128) from origin to origin + 1000 x direction meets
    // the world, searched with extents 1, 2, 4, ... up to maxExtent. False (zero answers) when the ray meets
    // nothing or no polygon is near. The HUD map view moves a unit there.
    bool FindNearestPointAlongRay(const Vector3& origin, const Vector3& direction, Vector3* out, dtPolyRef* poly,
                                  float maxExtent);
    // Horizontal distance to the nearest polygon carrying 0x0080 or 0x0600 (extents up to 50); 1e30 when none.
    float DistanceToMarkedArea(const Vector3& position);

    // Sets 0x0100 on every ground polygon outside the largest connected region (the earlier one wins a tie).
    void MarkMainRegion();
    // Debug selection: clears 0x0E00, then 0x0200 on the polygon and 0x0400 on its linked neighbours.
    void SelectPolygon(dtPolyRef poly);

    // --- paths ------------------------------------------------------------------------------------------
    // A new path (caller owns it) between the snapped points; the two-point path at start when either
    // point cannot be snapped.
    NavPath* CreatePath(const Vector3& start, const Vector3& end);
    // The plain library path, appended to points.
    void FindStraightPath(const Vector3& start, const Vector3& end, Array<Vector3>& points);
    // One corridor search, corner pushing and repairs; *points is new[]'d (caller frees), count 0 when none.
    void ComputePath(dtPolyRef startPoly, const Vector3& startPos, dtPolyRef endPoly, const Vector3& endPos,
                     int* count, Vector3** points);
    // Ray cast from `from` towards from + offset; the output stops where a wall is hit.
    void ClampAlongSurface(dtPolyRef startPoly, const Vector3& from, const Vector3& offset, Vector3* out);
    void MoveAlongSurface(dtPolyRef startPoly, const Vector3& from, const Vector3& offset, Vector3* out);

    // Chunk of a polygon, -1 when its tile has no record or no chunk ids.
    int32_t GetPolygonChunk(dtPolyRef poly) const;
    // Marks the chunks from a to b along the next hops, with their neighbours; at most N hops.
    void MarkChunkCorridor(int32_t from, int32_t to);
    void MarkAllChunks();
    void ResetChunkMarks();
    bool IsChunkMarked(int32_t chunk) const;

    // Tests of the retries: every pushed segment counts as crossing a wall, so repairs cascade; each attempt
    // of CreatePath reports its push distances before it runs.
    struct RetryProbe
    {
        bool forceBlocked = false;
        void (*onAttempt)(int pushA, int pushB) = nullptr;
    };
    RetryProbe retryProbe;

    void SetPushDistances(int a, int b) { m_pushA = a; m_pushB = b; }
    int GetPushA() const { return m_pushA; }
    int GetPushB() const { return m_pushB; }
    int GetSearchCounter() const { return m_searchCounter; }
    int GetNodeExpansions() const { return m_nodeExpansions; }
    int GetLastPolygonCount() const { return m_lastPolyCount; }
    float GetLastPathLength() const { return m_lastPathLength; }
    int GetGroundPolygonCount() const { return m_groundPolyCount; }
    int GetMeshSectionSize() const { return m_meshSectionSize; }

    // Triangle export: the corners of every detail triangle of every ground polygon.
    void CollectTriangles(Array<Vector3>& points) const;

    const dtNavMesh* GetMesh() const { return m_mesh; }
    dtNavMesh* GetMesh() { return m_mesh; }
    dtNavMeshQuery* GetQuery() const { return m_query; }
    dtQueryFilter& GetFilter() { return m_filter; }
    HPFData* GetHPFData() const { return m_hpf; }

    // Debug geometry: every detail triangle of every ground polygon coloured by its flags (the last
    // matching flag of the colour table wins), and its edges in black. Rebuilt after load and highlights.
    void BuildDebugGeometry();
    // Hands the mesh, the last debug path and the chunk graph to the debug collector's navigation layer,
    // in draws of at most 30,000 vertices; only when loaded and drawingEnabled.
    void DebugDraw();
    static Color PolygonColour(uint16_t flags);
    int GetDebugTriangleCount() const { return m_debugTriangles.Length() / 3; }
    const Array<VertexPosColor>& GetDebugTriangles() const { return m_debugTriangles; }

    // Debug drawing switch; drawing needs a loaded mesh.
    bool drawingEnabled = false;

private:
    bool LoadMesh(const uint8_t* data, int size);
    bool LoadChunks(const uint8_t* data, int size);
    int SearchCorridor(dtPolyRef startPoly, const float* startPos, dtPolyRef endPoly, const float* endPos);
    void AdvanceStamp();

    bool m_loaded = false;
    int m_groundPolyCount = 0;
    int m_meshSectionSize = 0;
    uint8_t* m_meshSection = nullptr;
    dtQueryFilter m_filter;
    dtNavMesh* m_mesh = nullptr;
    dtNavMeshQuery* m_query = nullptr;
    dtNodePool* m_nodePool = nullptr;
    dtNodeQueue* m_openList = nullptr;
    HPFData* m_hpf = nullptr;

    int m_nodeExpansions = 0;
    int m_lastPolyCount = 0;
    float m_lastPathLength = 0.0f;
    dtPolyRef* m_pathPolys = nullptr;
    float* m_straightPoints = nullptr;
    uint8_t* m_straightFlags = nullptr;
    dtPolyRef* m_straightPolys = nullptr;
    int m_pathPolyCount = 0;
    int m_searchCounter = 0;
    Array<VertexPosColor> m_debugTriangles;
    Array<VertexPosColor> m_debugEdges;
    int m_pushA = 5;
    int m_pushB = 3;
};
