#pragma once
// GeoTerrain: the ground of a map. A square grid of n = 2^k cells per side (k 4..12) holds (n + 1)^2 float
// heights, x-major: sample (x, z) is heights[x * (n + 1) + z] and lies at (origin.x + x * cell size,
// height, origin.z + z * cell size). Every subsystem asks it for heights and normals; outside the grid the
// answers are origin.y and straight up, so queries never fail.
//
// For drawing, the grid is cut into patches of 32 x 32 cells (p = n / 32 per side; a 16-cell terrain has
// none) and blocks of 128 x 128 cells (n / 128 per side; none below k = 7). The LOD and distance tables
// are keyed on a patch's offset from the camera's patch.
//
// Ownership: a terrain built from a height map owns its heights, distance table, textures and vertex
// buffer. A copy (the reduced-detail view for reflections) shares those with its source and must be
// destroyed first; it owns only its patches, LOD table, blocks and index buffer.
//
// Main thread only. Queries read data that does not change once loading has finished.
#include <cstdint>

#include "SDK/DataStructures/Array.h"
#include "SDK/Physics/CollisionObject.h"
#include "SDK/math/CenteredBox.h"
#include "SDK/math/Vector3.h"

enum ProgramSetSlot : int32_t;
class BufferObject;
class Frustum;
class RasterizerState;
class Texture2D;
class TerrainHeightMap;
struct Mesh;

constexpr int kGeoTerrainPatchCells = 32;   // cells per patch side
constexpr int kGeoTerrainBlockCells = 128;  // cells per render-block side
constexpr int kGeoTerrainBlockVertexBytes = 129 * 129 * 16; // 266256: one block's vertices of 16 bytes
constexpr int kGeoTerrainTextureSlots = 8;  // 0 colour, 1 light map, 2..6 detail; 7 is never read
constexpr float kGeoTerrainLowPatchHeight = -10.0f; // world units: patches wholly below are not drawn from above
constexpr int kGeoTerrainMaxLevel = 4;      // coarsest detail level: every 16th grid line

// The four neighbours of a patch, in the order of its links.
enum GeoTerrainSide : int
{
    GEO_TERRAIN_LEFT = 0,  // -X
    GEO_TERRAIN_RIGHT = 1, // +X
    GEO_TERRAIN_UP = 2,    // -Z
    GEO_TERRAIN_DOWN = 3,  // +Z
};

struct GeoTerrainPatch
{
    // Neighbours along -X, +X, -Z, +Z; a border patch links to itself where it has none.
    GeoTerrainPatch* left = nullptr;
    GeoTerrainPatch* right = nullptr;
    GeoTerrainPatch* up = nullptr;
    GeoTerrainPatch* down = nullptr;
    CenteredBox bounds;
    int32_t firstVertex = 0;  // index of its first vertex inside its block
    float distance = 0.0f;    // XZ distance from the camera, world units
    int32_t currentLod = -1;  // -1: not drawn
    int32_t wantedLod = -1;
    uint8_t visibleFromAbove = 0;
    // levelError[L]: the largest height gap, world units, between the full grid and the patch drawn at
    // level L (never less than at a finer level; level 0 is exact).
    float levelError[kGeoTerrainMaxLevel + 1] = {};
};

struct GeoTerrainBlock
{
    // Strip cursor of the index build.
    int32_t writePos = 0;
    int32_t stripFirst = 0;
    int32_t stripLast = 0;
    int32_t joinMark = -1;
    int32_t vertexByteOffset = 0;
    // Byte offsets of the block's indices in the index buffer after the upload.
    int32_t indexBegin = 0;
    int32_t indexEnd = 0;
    // Its 16 patches, u = 0..3 along X outer, v = 0..3 along Z inner.
    GeoTerrainPatch* patches[16] = {};
};

class GeoTerrain : public CollisionObject
{
public:
    // k from 4 to 12 (others are reported and clamped); cell size and height scale in world units;
    // detailScales may be null (zeros). LOD mode 0..3; any other is reported and mode 0 is used.
    // The heights start level at origin.y: LoadHeights or ImportHeights fill them.
    GeoTerrain(int32_t k, float cellSize, float heightScale, const Vector3& origin, const float* detailScales,
               int32_t lodMode);
    // A copy for a second view: shares the heights, the distance table, the textures and later the
    // vertex buffer; LOD mode 0 whatever the source's.
    explicit GeoTerrain(const GeoTerrain& source);
    GeoTerrain& operator=(const GeoTerrain&) = delete;
    ~GeoTerrain() override;

    GeoTerrain* AsGeoTerrain() override { return this; }

    // ---- Heights ----
    // height = sample * height scale * F + origin.y, F = 1000 / 256, 1000 / 65535 or 1000 / 2^32 by width.
    // False, changing nothing, when the map's format differs from this terrain's or its bytes fall short.
    bool LoadHeights(const TerrainHeightMap& map);
    // The same from a plain buffer of (n + 1)^2 samples, most significant byte first. False, changing
    // nothing, for a width other than 1, 2 or 4 or a buffer shorter than the samples.
    bool ImportHeights(const uint8_t* bytes, int64_t byteCount, int32_t bytesPerSample);
    // Writes every height as a sample (file order, most significant byte first); 1-byte samples scale by
    // 256, so they round-trip exactly. False, writing nothing, for another width or a short buffer.
    bool ExportHeights(uint8_t* bytes, int64_t byteCount, int32_t bytesPerSample) const;
    // Writes every height into the map's bytes in the map's width and byte order (1-byte samples scale by
    // 255). False, writing nothing, when the map's bytes are missing or shorter than the samples.
    bool ExportHeightsToMap(TerrainHeightMap& map) const;
    // Lowers every interior sample by a fixed pseudo-random amount below `amount` (same on every machine);
    // nothing when amount <= 0. Border samples stay.
    void Roughen(float amount);
    // Patch bounds, their visible-from-above flags and the terrain's height range. Run once the heights
    // are final, before drawing or building a collision shape.
    void ComputePatchBounds();

    // ---- Queries (x, z in world units) ----
    float GetHeight(float x, float z) const;
    void GetNormal(float x, float z, Vector3* out) const;
    float GetHeightAndNormal(float x, float z, Vector3* out) const;
    // Height of the cell's lower corner sample, without interpolation; origin.y outside.
    float GetSampleHeight(float x, float z) const;
    // The interpolated height inside the given cell (row along Z, column along X); origin.y for a cell
    // outside the grid.
    float GetHeightInCell(float x, float z, int32_t row, int32_t column) const;
    // True near the border (three patch rings) or when the patch under the point or one up to three steps
    // along its row or column lies below 0.
    bool IsNearLowPatch(float x, float z) const;
    // Stepped tests of a segment against the interpolated ground or the cell samples: true on a hit, with
    // (x, ground height, z) of the first tested point at or below the ground in *out when out is given.
    bool IntersectSegment(const Vector3& start, const Vector3& end, Vector3* out, float step) const;
    bool IntersectSegmentBySamples(const Vector3& start, const Vector3& end, Vector3* out, float step) const;
    // The samples of the disc as (x, height - origin.y, z), divided by the height scale when scaled.
    void CollectSamplesInRadius(float x, float z, float radius, Array<Vector3>* out, bool scaled) const;
    // Writes the y values of `samples` (as collected for the same disc and flag) back; stops at the
    // array's end; empties the array; rebuilds the vertices when anything was selected.
    void WriteSamplesInRadius(float x, float z, float radius, Array<Vector3>* samples, bool scaled);
    // The patch under the point, clamped to the grid; null for a terrain without patches.
    GeoTerrainPatch* GetPatchAt(float x, float z) const;
    // LOD table entry a * p + b; 0 (reported) for indices outside 0..p-1.
    int32_t GetLodTableEntry(int32_t a, int32_t b) const;
    int32_t LodForPatchOffset(int32_t a, int32_t b) const;

    // ---- Detail by projected error ----
    // With a limit above 0 (pixels), a patch is drawn at the coarsest level whose height error, seen from
    // the camera, spans no more than that many pixels of the view's height: far and flat ground drops its
    // sub-pixel triangles. The LOD table's level stays the finest a patch is drawn at, and neighbours
    // never differ by more than one level, so the stitched edges stay closed. 0 (the default): the table
    // alone chooses.
    void SetLevelErrorLimit(float pixels) { m_levelErrorLimit = pixels > 0.0f ? pixels : 0.0f; }
    float GetLevelErrorLimit() const { return m_levelErrorLimit; }
    // The patches' level errors over the patch columns px0..px1 and rows pz0..pz1 (clamped); run by
    // ComputePatchBounds and after heights are written.
    void ComputeLevelErrors(int32_t px0, int32_t pz0, int32_t px1, int32_t pz1);
    // The coarsest level whose error is within errorPerDistance * distance (errorPerDistance: the world
    // height one limit's worth of pixels spans at distance 1).
    static int32_t LevelWithinError(const GeoTerrainPatch& patch, float distance, float errorPerDistance);
    // The distance from the point to the patch's bounds box (0 inside).
    static float DistanceToPatch(const GeoTerrainPatch& patch, const Vector3& point);
    // errorPerDistance for a limit in pixels, a vertical field of view (radians) and a view height.
    static float ErrorPerDistance(float pixels, float fov, float viewHeight);

    // ---- Textures ----
    Texture2D* GetLightMap() const { return m_textures[1]; }
    // A new light map leaves a colour map that carried the old one's texels an ordinary one.
    void SetLightMap(Texture2D* texture)
    {
        m_textures[1] = texture;
        m_colourMapHasLight = false;
    }
    // Slot 2 + index for index 0..4; other indices are ignored.
    void SetDetailTexture(int32_t index, Texture2D* texture);
    // Slots 0..7; other slots are reported and ignored. A new colour map or light map (slots 0, 1) makes the
    // colour map an ordinary one.
    void SetTextureSlot(int32_t slot, Texture2D* texture);
    // A colour map (slot 0) whose alpha holds the grey light map of slot 1 texel for texel
    // (LoadTextureWithGreyAlpha; set it after the light map): the main pass then reads both with one lookup.
    // Its colour channels are the colour map's, so every other user of slot 0 sees what it saw; the light
    // map stays in slot 1 for them.
    void SetColourMapWithLight(Texture2D* texture);
    bool ColourMapHasLight() const { return m_colourMapHasLight; }
    Texture2D* GetTextureSlot(int32_t slot) const;
    // Deletes every distinct texture of the slots once and clears them.
    void ReleaseTextures();
    void ClearTextureSlots();

    // ---- Drawing (GeoTerrainRender.cpp) ----
    // The index buffer "GeoTerrain", then the vertex buffer. Nothing without a graphics device.
    void CreateBuffers();
    // A copy's own index buffer "GeoTerrain Copy"; the vertex buffer is the source's.
    void InitCopyBuffers(const GeoTerrain& source);
    // Fills the vertex buffer from the heights, creating it on first use. Nothing without a graphics device
    // (a copy never owns one: its source's is rebuilt instead).
    void BuildVertexBuffer();
    // Every block's vertices, block after block, 16 bytes each (GetBlockCount() * 266256 bytes): position
    // as three floats, then the normal as four signed bytes (x, y, z, 0).
    void FillVertices(uint8_t* out) const;
    // Once per frame before drawing: levels and visibility of the patches, and the strips of every block
    // when a level changed. Orientation is the camera's quaternion (x, y, z, w); fov in radians.
    void UpdateVisibility(const Frustum& frustum, const Vector3& cameraPosition, const float orientation[4],
                          float fov);
    // Main pass with every terrain texture (units 0..6).
    void Render();
    // The second program with the light map on unit 0 and the given rasterizer state.
    void RenderWithState(RasterizerState* state);
    // The second program with the given texture on unit 0.
    void RenderWithTexture(Texture2D* texture);
    // Main pass with a debug view in place of the colour map (the light map still shades it, no detail
    // texture): its texture coordinates are (x, z) * (mapping[0], mapping[1]) + (mapping[2], mapping[3]).
    void RenderOverlay(Texture2D* overlay, const float mapping[4]);
    // One model mesh with the terrain's textures and its first program.
    void RenderMeshWithTerrainTextures(const Mesh& mesh);
    // Indices of the last build over all blocks.
    int32_t GetDrawnIndexCount() const;
    // The most indices a patch's strip may take: (2m + 4)m + 4 with m = 32 >> level; 0 when not drawn.
    static int32_t PatchIndexBound(const GeoTerrainPatch& patch);
    static int32_t LevelIndexBound(int32_t level);
    // Appends the strips of the block's drawn patches at the block's cursor. False, leaving the rest out,
    // when a write would pass `capacity` indices of `indices`.
    bool BuildPatchStrips(GeoTerrainBlock& block, uint16_t* indices, int32_t capacity) const;
    // One patch's rows at the block's cursor, stitched to coarser neighbours; false on overflow.
    static bool AppendPatchStrip(GeoTerrainBlock& block, uint16_t* indices, int32_t capacity,
                                 const GeoTerrainPatch& patch);
    // The shared index scratch of the last build (block ranges are byte offsets into it).
    static const uint16_t* GetIndexScratch();
    // clamp(trunc(v * 127.5), -127, 127).
    static int8_t PackNormalComponent(float v);

    // Friction of the ground's static body; Bullet's own default until a map says otherwise.
    float friction = 0.5f;

    // ---- Read access ----
    int32_t GetK() const { return m_k; }
    int32_t GetCellsPerSide() const { return m_n; }
    int32_t GetSamplesPerSide() const { return m_n1; }
    float GetCellSize() const { return m_cellSize; }
    float GetHeightScale() const { return m_heightScale; }
    const Vector3& GetOrigin() const { return m_origin; }
    int32_t GetLodMode() const { return m_lodMode; }
    int32_t GetPatchesPerSide() const { return m_patchesPerSide; }
    int32_t GetPatchCount() const { return m_patchCount; }
    float GetPatchSize() const { return m_patchSize; }
    const CenteredBox& GetBounds() const { return m_bounds; }
    // Lowest and highest height (after ComputePatchBounds).
    float GetMinHeight() const { return m_bounds.centre.y - m_bounds.half.y; }
    float GetMaxHeight() const { return m_bounds.centre.y + m_bounds.half.y; }
    GeoTerrainPatch* GetPatch(int32_t index) const
    {
        return index >= 0 && index < m_patchCount ? &m_patches[index] : nullptr;
    }
    int32_t GetBlocksPerSide() const { return m_blocksPerSide; }
    int32_t GetBlockCount() const { return m_blockCount; }
    const GeoTerrainBlock* GetBlock(int32_t index) const
    {
        return index >= 0 && index < m_blockCount ? &m_blocks[index] : nullptr;
    }
    float GetDistanceTableEntry(int32_t a, int32_t b) const;
    float GetDetailScale(int32_t index) const
    {
        return index >= 0 && index < kGeoTerrainTextureSlots ? m_detailScales[index] : 0.0f;
    }
    const GeoTerrain* GetSource() const { return m_source; }
    // x-major heights, (n + 1)^2 of them; shared with copies.
    float* GetHeights() const { return m_heights; }
    float GetGridHeight(int32_t column, int32_t row) const { return m_heights[column * m_n1 + row]; }
    void SetGridHeight(int32_t column, int32_t row, float h) { m_heights[column * m_n1 + row] = h; }
    BufferObject* GetVertexBuffer() const { return m_vertexBuffer; }
    BufferObject* GetIndexBuffer() const { return m_indexBuffer; }
    int32_t GetFramesSinceRebuild() const { return m_framesSinceRebuild; }
    int32_t GetVisiblePatchCount() const { return m_visiblePatches; }

private:
    void SetUpPatches();
    void BuildLodTable();
    void ResetVisibility();
    void BuildRenderBlocks();
    // Cell index of a world coordinate along one axis, and the fraction inside the cell; false outside.
    bool CellOf(float world, float originAxis, int32_t* cell, float* fraction) const;
    // Cell and fractions of a point; false outside the grid.
    bool Locate(float x, float z, int32_t* column, int32_t* row, float* fx, float* fz) const;
    // Table index of the patch offset (a, b); -1 (reported) outside 0..p-1.
    int32_t PatchOffsetIndex(int32_t a, int32_t b) const;
    // The grid index clamped to 0..last (NaN gives 0).
    static int32_t ClampIndex(float value, int32_t last);
    float InterpolateCell(int32_t column, int32_t row, float fx, float fz) const;
    void NormalInCell(int32_t column, int32_t row, float fx, float fz, Vector3* out) const;
    bool IntersectSegmentWith(const Vector3& start, const Vector3& end, Vector3* out, float step,
                              bool samples) const;
    // Column and row ranges of the disc; false when either is a single index.
    bool DiscRange(float x, float z, float radius, int32_t* x0, int32_t* x1, int32_t* z0, int32_t* z1) const;
    // The height written as a sample of the given width and scale.
    uint32_t ExportSample(float height, int32_t bytesPerSample, double scale) const;
    void SetHeightsFromSamples(const uint8_t* bytes, int32_t bytesPerSample, bool littleEndian);
    // Render states, buffers and the first or second program's draw of every block with indices.
    bool BindForDraw();
    // Each patch's wantedLod from the LOD table, made coarser where the projected error allows.
    void ChooseWantedLevels(int32_t row, int32_t column, const Vector3& camera, float fov);
    void DrawBlocks(ProgramSetSlot program);

    // Render blocks.
    GeoTerrainBlock* m_blocks = nullptr;
    int32_t m_blocksPerSide = 0;
    int32_t m_blockCount = 0;
    // Tables keyed on the patch offset (a, b) at a * p + b; the distance table is shared with copies.
    int32_t* m_lodTable = nullptr;
    float* m_distanceTable = nullptr;
    int32_t m_lodMode = 0;
    float m_levelErrorLimit = 0.0f; // pixels; 0: the LOD table alone
    float m_cellSize = 1.0f;
    float m_heightScale = 1.0f;
    float m_invCellSize = 1.0f;
    float m_invHeightScale = 1.0f;
    Vector3 m_origin;
    int32_t m_k = 0;
    int32_t m_n = 0;
    int32_t m_n1 = 0;
    int32_t m_n2 = 0;
    int32_t m_patchesPerSide = 0;
    int32_t m_patchCount = 0;
    int32_t m_lastPatch = 0;
    float m_patchSize = 0.0f;
    float m_invPatchSize = 0.0f;
    const GeoTerrain* m_source = nullptr;
    // Visibility state of the renderer.
    float m_lastViewDir[4] = {};
    float m_lastFov = 0.0f;
    int32_t m_lastCameraRow = -1;
    int32_t m_lastCameraColumn = -1;
    int32_t m_framesSinceRebuild = 3;
    int32_t m_visiblePatches = 0;
    CenteredBox m_bounds;
    GeoTerrainPatch* m_patches = nullptr;
    Texture2D* m_textures[kGeoTerrainTextureSlots] = {};
    bool m_colourMapHasLight = false;
    float m_detailScales[kGeoTerrainTextureSlots] = {};
    float* m_heights = nullptr;
    BufferObject* m_vertexBuffer = nullptr;
    BufferObject* m_indexBuffer = nullptr;
};

// Cuts a square grid of (2^a + 1)^2 elements of elementSize bytes (rows of 2^a + 1) into 2^(a-b) x 2^(a-b)
// tiles of (2^b + 1)^2 elements that share their border rows and columns. Tiles go to the destination one
// after another, column block outer and row block inner, each row by row. Returns the byte size of one
// tile; 0, copying nothing, unless 0 <= b <= a <= 12 and elementSize > 0.
int64_t CopyGridTiles(const void* source, void* destination, int32_t a, int32_t b, int32_t elementSize);
