/*
 * Holds a square terrain as a grid of 2^k + 1 heights per side and answers height, normal, segment
 * and disc queries on it. The constructor derives the sizes, links the patches, fills the level
 * and distance tables and groups patches into render blocks, with the ground level at the origin's
 * height. Loads turn raw samples into world heights; neither they nor Roughen refresh the patch
 * bounds, so ComputePatchBounds has to follow them. Heights are stored by columns (x * m_n1 + z),
 * while raw samples and patches go by rows. A copy shares its source's heights, distance table and
 * textures.
 */
#include "SDK/GeoTerrain/GeoTerrain.h"

#include <algorithm>
#include <cmath>

#include "SDK/GeoTerrain/TerrainHeightMap.h"
#include "SDK/Graphics/BufferObject/BufferObject.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/math/FastMath.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

namespace
{
// Height of one sample unit per byte width: 1000 world units over the width's range.
constexpr float kSampleFactor1 = 3.90625f;     // 1000 / 256
// A full 16-bit sample reaches 1000 units before the height scale, while a full byte reaches 255 *
// 3.90625 = 996.09.
constexpr float kSampleFactor2 = 0.015259022f; // 1000 / 65535
constexpr float kSampleFactor4 = 2.3283064e-7f; // 1000 / 2^32
// Brings a 64-bit draw into the range 0 to 1; the largest draws round up to exactly 1 as floats.
constexpr float kRoughenTwoPow64 = 18446744073709551616.0f;

// Fixed state of the roughening generator, so every load of a map gives the same ground.
constexpr uint32_t kRoughenState[4] = {0x54740991u, 0x90071992u, 0x60157394u, 0x04157404u};

bool IsHeightSampleWidth(int32_t bytesPerSample)
{
    return bytesPerSample == 1 || bytesPerSample == 2 || bytesPerSample == 4;
}

// Any width other than 1 or 2 takes the four-byte factor, so the width has to pass
// IsHeightSampleWidth first.
float HeightSampleFactor(int32_t bytesPerSample)
{
    return bytesPerSample == 1 ? kSampleFactor1 : bytesPerSample == 2 ? kSampleFactor2 : kSampleFactor4;
}

// Shifts the bytes in from the most significant down: 0x12 0x34 reads as 0x1234 in big-endian
// order and as 0x3412 in little-endian order.
uint32_t ReadHeightSample(const uint8_t* at, int32_t width, bool littleEndian)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < width; ++i)
        value = (value << 8) | at[littleEndian ? width - 1 - i : i];
    return value;
}

// The inverse of ReadHeightSample. Bits of the value above the width are dropped, so the caller
// limits it first.
void WriteHeightSample(uint8_t* at, int32_t width, bool littleEndian, uint32_t value)
{
    for (int32_t i = 0; i < width; ++i)
        at[littleEndian ? i : width - 1 - i] = static_cast<uint8_t>(value >> (8 * i));
}

uint32_t LargestHeightSample(int32_t width)
{
    return width == 1 ? 0xFFu : width == 2 ? 0xFFFFu : 0xFFFFFFFFu;
}
} // namespace

// Bad arguments are reported and then replaced, so construction always goes on with usable sizes:
// k is clamped to 4..12, a bad cell size becomes 1 and an unknown level mode becomes 0.
GeoTerrain::GeoTerrain(int32_t k, float cellSize, float heightScale, const Vector3& origin,
                       const float* detailScales, int32_t lodMode)
{
    KV_ASSERT_MSG(k >= 4 && k <= 12, "Expression: 4 <= k && k <= 12");
    k = std::clamp(k, 4, 12);
    KV_ASSERT_MSG(cellSize > 0.0f && std::isfinite(cellSize), "Expression: cellSize > 0");
    // Written as a negated test so that NaN is replaced too; the size is divided by below.
    if (!(cellSize > 0.0f && std::isfinite(cellSize)))
        cellSize = 1.0f;
    if (lodMode < 0 || lodMode > 3)
    {
        // Shared by all constructions: once it is set, later bad modes are corrected without a
        // report.
        static bool ignore = false;
        if (!ignore && ReportAssert("ASSERT FAILED", "Expression: 0", __FILE__, __LINE__, &ignore))
            DebugBreakHere();
        lodMode = 0;
    }
    m_k = k;
    m_n = 1 << k;
    m_n1 = m_n + 1;
    m_n2 = m_n + 2;
    m_cellSize = cellSize;
    m_heightScale = heightScale;
    m_invCellSize = 1.0f / cellSize;
    // A height scale of 0 means flat ground; its inverse is kept as 0 rather than infinity.
    m_invHeightScale = heightScale != 0.0f ? 1.0f / heightScale : 0.0f;
    m_origin = origin;
    m_lodMode = lodMode;
    // The integer division gives 0 patches when the grid is narrower than one patch. The arrays
    // below then still get one element.
    m_patchesPerSide = m_n / kGeoTerrainPatchCells;
    m_patchCount = m_patchesPerSide * m_patchesPerSide;
    m_lastPatch = m_patchesPerSide - 1;
    m_patchSize = kGeoTerrainPatchCells * cellSize;
    m_invPatchSize = 1.0f / m_patchSize;
    // Half the grid's width: the same as p * patch size / 2 wherever there are patches, and still the
    // grid's own width for a 16-cell terrain, which has none (segment tests measure their reach by it).
    const float halfWidth = m_n * cellSize * 0.5f;
    // The vertical extent stays 0 here and in the patch bounds below until ComputePatchBounds
    // measures the heights.
    m_bounds.Set(Vector3(0.0f, 0.0f, 0.0f), Vector3(halfWidth, 0.0f, halfWidth));

    m_patches = new GeoTerrainPatch[m_patchCount > 0 ? m_patchCount : 1];
    SetUpPatches();
    for (int32_t z = 0; z < m_patchesPerSide; ++z)
    {
        for (int32_t x = 0; x < m_patchesPerSide; ++x)
        {
            GeoTerrainPatch& patch = m_patches[z * m_patchesPerSide + x];
            patch.bounds.Set(Vector3(origin.x + m_patchSize * 0.5f + x * m_patchSize, 0.0f,
                                     origin.z + m_patchSize * 0.5f + z * m_patchSize),
                             Vector3(m_patchSize * 0.5f, 0.0f, m_patchSize * 0.5f));
        }
    }
    m_lodTable = new int32_t[m_patchCount > 0 ? m_patchCount : 1];
    m_distanceTable = new float[m_patchCount > 0 ? m_patchCount : 1];
    BuildLodTable();
    // Indexed by patch offsets, not positions: the entry for (3, 4) is about 5 patch sizes.
    for (int32_t a = 0; a < m_patchesPerSide; ++a)
        for (int32_t b = 0; b < m_patchesPerSide; ++b)
            m_distanceTable[a * m_patchesPerSide + b] = FastSqrt(static_cast<float>(a * a + b * b)) * m_patchSize;
    // Without scales the members keep their initial values.
    if (detailScales)
        std::copy(detailScales, detailScales + kGeoTerrainTextureSlots, m_detailScales);
    ResetVisibility();
    BuildRenderBlocks();
    // Level at the base height until a load sets them, so a query before the load reads no garbage.
    const size_t total = static_cast<size_t>(m_n1) * m_n1;
    m_heights = new float[total];
    std::fill(m_heights, m_heights + total, origin.y);
}

// Shares the heights, distance table and textures by pointer, so the source must outlive the copy
// and a height written through either shows in both. Patches, level table and blocks are the
// copy's own, which lets it keep view state apart from the source's.
GeoTerrain::GeoTerrain(const GeoTerrain& source) : CollisionObject()
{
    m_cellSize = source.m_cellSize;
    m_heightScale = source.m_heightScale;
    m_invCellSize = source.m_invCellSize;
    m_invHeightScale = source.m_invHeightScale;
    m_origin = source.m_origin;
    m_k = source.m_k;
    m_n = source.m_n;
    m_n1 = source.m_n1;
    m_n2 = source.m_n2;
    m_patchesPerSide = source.m_patchesPerSide;
    m_patchCount = source.m_patchCount;
    m_lastPatch = source.m_lastPatch;
    m_patchSize = source.m_patchSize;
    m_invPatchSize = source.m_invPatchSize;
    m_bounds = source.m_bounds;
    std::copy(source.m_textures, source.m_textures + kGeoTerrainTextureSlots, m_textures);
    m_colourMapHasLight = source.m_colourMapHasLight;
    std::copy(source.m_detailScales, source.m_detailScales + kGeoTerrainTextureSlots, m_detailScales);
    m_heights = source.m_heights;
    m_distanceTable = source.m_distanceTable;
    m_source = &source;
    // The copy uses mode 0 whatever the source uses, which is why its level table is built anew
    // instead of shared.
    m_lodMode = 0;
    m_patches = new GeoTerrainPatch[m_patchCount > 0 ? m_patchCount : 1];
    for (int32_t i = 0; i < m_patchCount; ++i)
    {
        // These values derive from the shared heights, so they are copied rather than measured
        // again. They are a snapshot: a later ComputePatchBounds on the source does not reach
        // them.
        m_patches[i].bounds = source.m_patches[i].bounds;
        m_patches[i].visibleFromAbove = source.m_patches[i].visibleFromAbove;
        m_patches[i].firstVertex = source.m_patches[i].firstVertex;
        std::copy(source.m_patches[i].levelError, source.m_patches[i].levelError + kGeoTerrainMaxLevel + 1,
                  m_patches[i].levelError);
    }
    m_levelErrorLimit = source.m_levelErrorLimit;
    // The neighbour links must point into this copy's own patch array, so they are rebuilt and not
    // copied.
    SetUpPatches();
    m_lodTable = new int32_t[m_patchCount > 0 ? m_patchCount : 1];
    BuildLodTable();
    ResetVisibility();
    BuildRenderBlocks();
}

GeoTerrain::~GeoTerrain()
{
    delete[] m_lodTable;
    delete[] m_patches;
    delete[] m_blocks;
    delete m_indexBuffer;
    if (!m_source)
    {
        // What a copy shares stays with its source.
        delete[] m_distanceTable;
        // The terrain owns the textures in its slots; a texture still in a slot here is deleted
        // with it.
        ReleaseTextures();
        delete m_vertexBuffer;
        delete[] m_heights;
    }
}

// Border patches link to themselves instead of null, so a walk along the links needs no end test
// and simply stays on the border. Levels start at -1, for none chosen yet.
void GeoTerrain::SetUpPatches()
{
    const int32_t p = m_patchesPerSide;
    for (int32_t z = 0; z < p; ++z)
    {
        for (int32_t x = 0; x < p; ++x)
        {
            GeoTerrainPatch& patch = m_patches[z * p + x];
            patch.currentLod = -1;
            patch.wantedLod = -1;
            patch.left = x > 0 ? &patch - 1 : &patch;
            patch.right = x < p - 1 ? &patch + 1 : &patch;
            patch.up = z > 0 ? &patch - p : &patch;
            patch.down = z < p - 1 ? &patch + p : &patch;
        }
    }
}

// The level for a patch a and b patches away along the two axes. Mode 0 adds the offsets, while
// the other modes use the larger one, so equal levels form diamonds or squares. Each mode has a
// cap that grows with k. With k = 10 in mode 0 the cap is 4: offset (1, 2) gives 3 and offset (3,
// 4) gives 4.
int32_t GeoTerrain::LodForPatchOffset(int32_t a, int32_t b) const
{
    const int32_t d = std::max(a, b);
    switch (m_lodMode)
    {
    case 0:
        return std::min(std::max(m_k - 6, 2), a + b + 2 * m_k - 20);
    case 1:
        // For k above 10 the shift count would be negative, which is undefined. The mask turns it
        // into 30 or 31, and the shift then gives level 0 for every offset.
        return std::min(std::max(m_k - 6, 2), d >> ((10 - m_k) & 31));
    case 2:
        return std::min(std::max(m_k - 7, 2), d >> ((11 - m_k) & 31));
    case 3:
        return std::min(std::max(m_k - 8, 2), d >> ((12 - m_k) & 31));
    default:
        KV_ASSERT_MSG(false, "Expression: 0");
        return 0;
    }
}

void GeoTerrain::BuildLodTable()
{
    // Needs m_k, m_lodMode and m_patchesPerSide to be set, and the table allocated, before it
    // runs.
    for (int32_t a = 0; a < m_patchesPerSide; ++a)
        for (int32_t b = 0; b < m_patchesPerSide; ++b)
            m_lodTable[a * m_patchesPerSide + b] = LodForPatchOffset(a, b);
}

void GeoTerrain::ResetVisibility()
{
    std::fill(m_lastViewDir, m_lastViewDir + 4, 0.0f);
    m_lastFov = 0.0f;
    // Row and column -1 name no patch, so the remembered camera place matches none in the grid.
    m_lastCameraRow = -1;
    m_lastCameraColumn = -1;
    m_framesSinceRebuild = 3;
    m_visiblePatches = 0;
}

void GeoTerrain::BuildRenderBlocks()
{
    // Terrains with k below 7 get no blocks; the array still holds one element so the pointer
    // stays valid.
    const int32_t b = m_k >= 7 ? m_n / kGeoTerrainBlockCells : 0;
    m_blocksPerSide = b;
    m_blockCount = b * b;
    m_blocks = new GeoTerrainBlock[m_blockCount > 0 ? m_blockCount : 1];
    const int32_t patchesPerBlock = kGeoTerrainBlockCells / kGeoTerrainPatchCells;
    for (int32_t i = 0; i < b; ++i)
    {
        for (int32_t j = 0; j < b; ++j)
        {
            GeoTerrainBlock& block = m_blocks[i * b + j];
            // Blocks are numbered by columns, i along x and j along z, and each one's vertices
            // start a fixed number of bytes after the previous one's.
            block.vertexByteOffset = (i * b + j) * kGeoTerrainBlockVertexBytes;
            for (int32_t u = 0; u < patchesPerBlock; ++u)
            {
                for (int32_t v = 0; v < patchesPerBlock; ++v)
                {
                    // Patches are stored by rows but listed in the block by columns, so the
                    // indices swap roles here.
                    const int32_t column = patchesPerBlock * i + u;
                    const int32_t row = patchesPerBlock * j + v;
                    GeoTerrainPatch* patch = &m_patches[row * m_patchesPerSide + column];
                    // The patch's first vertex within its block, whose vertices run in columns of
                    // kGeoTerrainBlockCells + 1. One patch further in u skips
                    // kGeoTerrainPatchCells whole columns; one further in v skips that many
                    // vertices.
                    patch->firstVertex = u * kGeoTerrainPatchCells * (kGeoTerrainBlockCells + 1) +
                                         v * kGeoTerrainPatchCells;
                    block.patches[u * patchesPerBlock + v] = patch;
                }
            }
        }
    }
}

// ---- Heights -----------------------------------------------------------------------------------------

void GeoTerrain::SetHeightsFromSamples(const uint8_t* bytes, int32_t bytesPerSample, bool littleEndian)
{
    const float factor = HeightSampleFactor(bytesPerSample);
    for (int32_t z = 0; z < m_n1; ++z)
    {
        for (int32_t x = 0; x < m_n1; ++x)
        {
            // Samples come row by row but are stored column by column, so the one for (x, z) is
            // read at z * m_n1 + x and kept at x * m_n1 + z.
            const uint8_t* at = bytes + (static_cast<size_t>(z) * m_n1 + x) * bytesPerSample;
            const float s = static_cast<float>(ReadHeightSample(at, bytesPerSample, littleEndian));
            // With a height scale of 0.5 and a base of 10, the 16-bit sample 65535 becomes 1000 *
            // 0.5 + 10 = 510.
            m_heights[static_cast<size_t>(x) * m_n1 + z] = s * m_heightScale * factor + m_origin.y;
        }
    }
}

bool GeoTerrain::LoadHeights(const TerrainHeightMap& map)
{
    const int64_t need = static_cast<int64_t>(m_n1) * m_n1 * map.bytesPerSample;
    // The map must have exactly this terrain's k, since nothing is resampled. Extra bytes at the
    // end are ignored, and a refused map leaves the heights as they were.
    if (map.k != m_k || !IsHeightSampleWidth(map.bytesPerSample) || !map.data || map.byteCount < need)
    {
        DebugLog("\nHeight map %s does not fit a terrain of %d cells", map.path, m_n);
        return false;
    }
    SetHeightsFromSamples(map.data, map.bytesPerSample, map.littleEndian != 0);
    return true;
}

bool GeoTerrain::ImportHeights(const uint8_t* bytes, int64_t byteCount, int32_t bytesPerSample)
{
    if (!IsHeightSampleWidth(bytesPerSample) || !bytes ||
        byteCount < static_cast<int64_t>(m_n1) * m_n1 * bytesPerSample)
        return false;
    // Raw imports are read high byte first.
    SetHeightsFromSamples(bytes, bytesPerSample, false);
    return true;
}

uint32_t GeoTerrain::ExportSample(float height, int32_t bytesPerSample, double scale) const
{
    // With scale 0 every loaded height equals the base, so no sample can be recovered; 0 also
    // avoids the division.
    if (m_heightScale == 0.0f)
        return 0;
    // Undoes the load: height 510 with base 10 and height scale 0.5 gives 500 / 0.5 / 1000 = 1,
    // times 65535 for two bytes. It truncates, so a height just under a sample's value exports as
    // the sample below.
    const double s = std::trunc(static_cast<double>(height - m_origin.y) / m_heightScale / 1000.0 * scale);
    // Heights below the base or above the width's range have no sample: they take the nearest end.
    if (!(s > 0.0))
        return 0;
    // The limit is tested in double before the cast, because casting a value beyond the integer's
    // range is undefined.
    const double largest = LargestHeightSample(bytesPerSample);
    return s >= largest ? LargestHeightSample(bytesPerSample) : static_cast<uint32_t>(s);
}

bool GeoTerrain::ExportHeights(uint8_t* bytes, int64_t byteCount, int32_t bytesPerSample) const
{
    if (!IsHeightSampleWidth(bytesPerSample) || !bytes ||
        byteCount < static_cast<int64_t>(m_n1) * m_n1 * bytesPerSample)
        return false;
    // For single bytes 256 mirrors the load factor 1000 / 256: sample 128 loads as 500 units at
    // scale 1 and exports as 128 again.
    const double scale = bytesPerSample == 1 ? 256.0 : bytesPerSample == 2 ? 65535.0 : 4294967295.0;
    // The bytes land by rows, high byte first, which is the layout ImportHeights reads.
    for (int32_t x = 0; x < m_n1; ++x)
        for (int32_t z = 0; z < m_n1; ++z)
            WriteHeightSample(bytes + (static_cast<size_t>(z) * m_n1 + x) * bytesPerSample, bytesPerSample, false,
                        ExportSample(GetGridHeight(x, z), bytesPerSample, scale));
    return true;
}

bool GeoTerrain::ExportHeightsToMap(TerrainHeightMap& map) const
{
    // The width and byte order are the map's own; only its sample bytes are written.
    const int32_t width = map.bytesPerSample;
    if (!IsHeightSampleWidth(width) || !map.data || map.byteCount < static_cast<int64_t>(m_n1) * m_n1 * width)
        return false;
    const double scale = width == 1 ? 255.0 : width == 2 ? 65535.0 : 4294967295.0;
    for (int32_t x = 0; x < m_n1; ++x)
        for (int32_t z = 0; z < m_n1; ++z)
            WriteHeightSample(map.data + (static_cast<size_t>(z) * m_n1 + x) * width, width, map.littleEndian != 0,
                        ExportSample(GetGridHeight(x, z), width, scale));
    return true;
}

void GeoTerrain::Roughen(float amount)
{
    // Also turns away NaN, which would otherwise spread into the heights.
    if (!(amount > 0.0f))
        return;
    Random random(0);
    random.SetState(kRoughenState[0], kRoughenState[1], kRoughenState[2], kRoughenState[3]);
    // Only inner samples are lowered, each by 0 to amount, so the outer border keeps its heights.
    // The draws are taken in column order; another loop order would give different ground from the
    // same fixed state.
    for (int32_t x = 1; x < m_n; ++x)
        for (int32_t z = 1; z < m_n; ++z)
            m_heights[static_cast<size_t>(x) * m_n1 + z] -= static_cast<float>(random.NextU64()) / kRoughenTwoPow64 * amount;
}

void GeoTerrain::ComputePatchBounds()
{
    const int32_t p = m_patchesPerSide;
    for (int32_t pz = 0; pz < p; ++pz)
    {
        for (int32_t px = 0; px < p; ++px)
        {
            float lo = 1e37f;
            float hi = -1e37f;
            // The upper limits are inclusive because neighbouring patches share their border
            // samples; each patch's range must cover its whole edge.
            for (int32_t x = px * kGeoTerrainPatchCells; x <= (px + 1) * kGeoTerrainPatchCells; ++x)
            {
                for (int32_t z = pz * kGeoTerrainPatchCells; z <= (pz + 1) * kGeoTerrainPatchCells; ++z)
                {
                    const float h = GetGridHeight(x, z);
                    lo = std::min(lo, h);
                    hi = std::max(hi, h);
                }
            }
            GeoTerrainPatch& patch = m_patches[pz * p + px];
            // Centre and half extent from the range: lows of 10 and highs of 30 give centre 20 and
            // half 10.
            patch.bounds.centre.y = (lo + hi) * 0.5f;
            patch.bounds.half.y = hi - patch.bounds.centre.y;
            patch.visibleFromAbove = hi > kGeoTerrainLowPatchHeight ? 1 : 0;
        }
    }
    // The terrain's range over every sample: the union of the patches' ranges, and still the right range
    // for a 16-cell terrain, which has no patches.
    float lo = 1e37f;
    float hi = -1e37f;
    const size_t total = static_cast<size_t>(m_n1) * m_n1;
    for (size_t i = 0; i < total; ++i)
    {
        lo = std::min(lo, m_heights[i]);
        hi = std::max(hi, m_heights[i]);
    }
    m_bounds.centre.y = (lo + hi) * 0.5f;
    m_bounds.half.y = hi - m_bounds.centre.y;
    // Covers the whole patch grid; with no patches the last index is -1 and the range is empty.
    ComputeLevelErrors(0, 0, p - 1, p - 1);
}

// ---- Queries ----------------------------------------------------------------------------------------

bool GeoTerrain::CellOf(float world, float originAxis, int32_t* cell, float* fraction) const
{
    // Distance from the origin in cells: world 25 with origin 10 and cell size 4 gives 3.75, so
    // cell 3 and fraction 0.75.
    const float t = (world - originAxis) * m_invCellSize;
    const float f = std::floor(t);
    // The far border itself counts as outside, which keeps cell + 1 a valid sample index. The
    // negated form rejects NaN as well, before the cast to integer.
    if (!(f >= 0.0f && f < static_cast<float>(m_n)))
        return false;
    *cell = static_cast<int32_t>(f);
    // Measured from the grid corner: fractions of absolute coordinates would jump at cell borders
    // whenever the origin is not a multiple of the cell size.
    *fraction = t - f;
    return true;
}

// The outputs are complete only when this returns true; a failure on x leaves the z outputs unset.
bool GeoTerrain::Locate(float x, float z, int32_t* column, int32_t* row, float* fx, float* fz) const
{
    return CellOf(x, m_origin.x, column, fx) && CellOf(z, m_origin.z, row, fz);
}

// Truncates into 0..last, with NaN and negative values going to 0. The upper limit is compared as
// a float before the cast, so huge values never reach it. With last = 7, -2 gives 0, 3.9 gives 3
// and 12 gives 7.
int32_t GeoTerrain::ClampIndex(float value, int32_t last)
{
    if (!(value >= 0.0f) || last < 0)
        return 0;
    if (value >= static_cast<float>(last))
        return last;
    return static_cast<int32_t>(value);
}

// Splits the cell into two flat triangles along the line fx + fz = 1; both formulas agree on that
// line, so the surface has no step there. With h00 = 0, h10 = 4, h01 = 8 and h11 = 10, the point
// (0.25, 0.5) gives 0 + 1 + 4 = 5 and (0.75, 0.5) gives 10 - 3 - 0.5 = 6.5.
float GeoTerrain::InterpolateCell(int32_t column, int32_t row, float fx, float fz) const
{
    const float h00 = GetGridHeight(column, row);
    const float h01 = GetGridHeight(column, row + 1);
    const float h10 = GetGridHeight(column + 1, row);
    const float h11 = GetGridHeight(column + 1, row + 1);
    if (fx + fz < 1.0f)
        return h00 + (h10 - h00) * fx + (h01 - h00) * fz;
    return h11 + (h10 - h11) * (1.0f - fz) + (h01 - h11) * (1.0f - fx);
}

// Uses the same triangle split as InterpolateCell, so the normal is constant over each triangle
// and changes at its edges. A rise of 4 along x with cell size 4 gives (-4, 4, 0), normalized to
// about (-0.71, 0.71, 0). The cell size is positive, so the vector always points up and has a
// length.
void GeoTerrain::NormalInCell(int32_t column, int32_t row, float fx, float fz, Vector3* out) const
{
    const float h00 = GetGridHeight(column, row);
    const float h01 = GetGridHeight(column, row + 1);
    const float h10 = GetGridHeight(column + 1, row);
    const float h11 = GetGridHeight(column + 1, row + 1);
    const Vector3 n = fx + fz < 1.0f ? Vector3(h00 - h10, m_cellSize, h00 - h01)
                                     : Vector3(h01 - h11, m_cellSize, h10 - h11);
    *out = n.Normalized();
}

// Outside the grid the ground counts as level at the base height, and GetNormal matches this with
// a straight-up normal.
float GeoTerrain::GetHeight(float x, float z) const
{
    int32_t column, row;
    float fx, fz;
    if (!Locate(x, z, &column, &row, &fx, &fz))
        return m_origin.y;
    return InterpolateCell(column, row, fx, fz);
}

void GeoTerrain::GetNormal(float x, float z, Vector3* out) const
{
    int32_t column, row;
    float fx, fz;
    if (!Locate(x, z, &column, &row, &fx, &fz))
    {
        *out = Vector3(0.0f, 1.0f, 0.0f);
        return;
    }
    NormalInCell(column, row, fx, fz, out);
}

// Gives the same results as GetHeight and GetNormal but finds the cell once.
float GeoTerrain::GetHeightAndNormal(float x, float z, Vector3* out) const
{
    int32_t column, row;
    float fx, fz;
    if (!Locate(x, z, &column, &row, &fx, &fz))
    {
        *out = Vector3(0.0f, 1.0f, 0.0f);
        return m_origin.y;
    }
    NormalInCell(column, row, fx, fz, out);
    return InterpolateCell(column, row, fx, fz);
}

float GeoTerrain::GetSampleHeight(float x, float z) const
{
    int32_t column, row;
    float fx, fz;
    if (!Locate(x, z, &column, &row, &fx, &fz))
        return m_origin.y;
    // The height at the cell's low corner, without interpolation, so the ground reads as flat
    // steps one cell wide.
    return GetGridHeight(column, row);
}

float GeoTerrain::GetHeightInCell(float x, float z, int32_t row, int32_t column) const
{
    if (row < 0 || row >= m_n || column < 0 || column >= m_n)
        return m_origin.y;
    // The caller names the cell and only the fractions of the position are used, so x and z must
    // lie in that cell. Note the order of the parameters, row before column.
    const float tx = (x - m_origin.x) * m_invCellSize;
    const float tz = (z - m_origin.z) * m_invCellSize;
    return InterpolateCell(column, row, tx - std::floor(tx), tz - std::floor(tz));
}

bool GeoTerrain::IsNearLowPatch(float x, float z) const
{
    const int32_t p = m_patchesPerSide;
    const int32_t column = ClampIndex(std::floor((x - m_origin.x) * m_invPatchSize), p - 1);
    const int32_t row = ClampIndex(std::floor((z - m_origin.z) * m_invPatchSize), p - 1);
    // Places within three patches of the border count as near low ground. This leaves room for
    // three steps each way below. It also answers true for every terrain under 7 patches a side,
    // so a terrain without patches never reaches the array.
    if (column < 3 || column > p - 4 || row < 3 || row > p - 4)
        return true;
    const GeoTerrainPatch* centre = &m_patches[row * p + column];
    // Low means that the middle of the patch's height range is below world height 0, so the result
    // depends on ComputePatchBounds.
    if (centre->bounds.centre.y < 0.0f)
        return true;
    GeoTerrainPatch* GeoTerrainPatch::*const links[4] = {&GeoTerrainPatch::left, &GeoTerrainPatch::right,
                                                         &GeoTerrainPatch::up, &GeoTerrainPatch::down};
    // Looks up to three patches straight along each axis direction; diagonal neighbours are not
    // tested.
    for (GeoTerrainPatch* GeoTerrainPatch::*link : links)
    {
        const GeoTerrainPatch* patch = centre;
        for (int32_t step = 0; step < 3; ++step)
        {
            patch = patch->*link;
            if (patch->bounds.centre.y < 0.0f)
                return true;
        }
    }
    return false;
}

// Walks from start towards end in fixed steps and reports the first tested point at or under the
// ground. The hit is not refined between steps, so a ridge narrower than the step can be passed
// over; a smaller step costs more tests but finds more.
bool GeoTerrain::IntersectSegmentWith(const Vector3& start, const Vector3& end, Vector3* out, float step,
                                      bool samples) const
{
    const Vector3 d = end - start;
    const float length = d.Length();
    // The walk covers at most 1.5 times the half width, even for a longer segment: with a half
    // width of 512, a segment of 1000 is tested over its first 768 units.
    float remaining = std::min(1.5f * m_bounds.half.x, length);
    Vector3 u, v;
    // Starts true so that a segment without a usable direction is tested at its start and returns
    // before u and v are needed.
    bool finalMove = true;
    // A step of 0 or less would never advance, and a zero-length segment has no direction: test the start
    // point alone.
    if (step > 0.0f && length > 0.0f && remaining > 0.0f)
    {
        // Bound the number of tests: a step far below the reach would take millions of them, or never end
        // once remaining - step rounds back to remaining.
        step = std::max(step, remaining / 65536.0f);
        u = d / length;
        v = u * step;
        finalMove = false;
    }
    Vector3 point = start;
    for (;;)
    {
        // Beyond the grid both queries give the base height, so a point at or under that level
        // counts as a hit there too.
        const float h = samples ? GetSampleHeight(point.x, point.z) : GetHeight(point.x, point.z);
        if (point.y <= h)
        {
            // The hit keeps the tested x and z but takes the ground's height, not the point's.
            if (out)
                *out = Vector3(point.x, h, point.z);
            return true;
        }
        if (finalMove)
            return false;
        // Whole steps first, then one shorter move to the exact end of the reach: 10 units with
        // step 4 are tested at 0, 4, 8 and 10.
        if (remaining >= step)
        {
            remaining -= step;
            point += v;
        }
        else
        {
            point += u * remaining;
            finalMove = true;
        }
    }
}

bool GeoTerrain::IntersectSegment(const Vector3& start, const Vector3& end, Vector3* out, float step) const
{
    return IntersectSegmentWith(start, end, out, step, false);
}

bool GeoTerrain::IntersectSegmentBySamples(const Vector3& start, const Vector3& end, Vector3* out,
                                           float step) const
{
    return IntersectSegmentWith(start, end, out, step, true);
}

// Finds the index square around the disc; the callers still test each sample's distance. With
// origin 0 and cell size 4, x = 10 and radius 3 give indices 1 to 3.
bool GeoTerrain::DiscRange(float x, float z, float radius, int32_t* x0, int32_t* x1, int32_t* z0,
                           int32_t* z1) const
{
    // The last index is that of the last cell, so samples on the far border are not part of any
    // disc.
    const int32_t last = m_n - 1;
    *x0 = ClampIndex(std::floor((x - radius - m_origin.x) * m_invCellSize), last);
    *x1 = ClampIndex(std::floor((x + radius - m_origin.x) * m_invCellSize), last);
    *z0 = ClampIndex(std::floor((z - radius - m_origin.z) * m_invCellSize), last);
    *z1 = ClampIndex(std::floor((z + radius - m_origin.z) * m_invCellSize), last);
    // A disc wholly beyond one side clamps to a single index and is refused here, as is a disc
    // that spans only one index on either axis.
    return *x0 < *x1 && *z0 < *z1;
}

void GeoTerrain::CollectSamplesInRadius(float x, float z, float radius, Array<Vector3>* out, bool scaled) const
{
    if (!out)
        return;
    // Emptied before the range test, so a disc that misses the terrain leaves an empty list rather
    // than old samples.
    out->Clear();
    int32_t x0, x1, z0, z1;
    if (!DiscRange(x, z, radius, &x0, &x1, &z0, &z1))
        return;
    const float r2 = radius * radius;
    // WriteSamplesInRadius walks in this same order with the same distance test, and pairs heights
    // by position in the list; the two loops must change together.
    for (int32_t i = x0; i <= x1; ++i)
    {
        for (int32_t j = z0; j <= z1; ++j)
        {
            const float sx = i * m_cellSize + m_origin.x;
            const float sz = j * m_cellSize + m_origin.z;
            if ((x - sx) * (x - sx) + (z - sz) * (z - sz) > r2)
                continue;
            // Heights are given relative to the base, and also divided by the height scale when
            // scaled is set.
            float y = GetGridHeight(i, j) - m_origin.y;
            if (scaled)
                y = m_heightScale != 0.0f ? y / m_heightScale : 0.0f;
            out->Add(Vector3(sx, y, sz));
        }
    }
}

// Puts back a list made by CollectSamplesInRadius. Only each entry's y is read, in list order, so
// the centre, radius and scaled flag must be the ones the list was collected with, and entries
// must not be reordered or removed.
void GeoTerrain::WriteSamplesInRadius(float x, float z, float radius, Array<Vector3>* samples, bool scaled)
{
    if (!samples)
        return;
    int32_t x0, x1, z0, z1;
    const bool any = DiscRange(x, z, radius, &x0, &x1, &z0, &z1);
    if (any)
    {
        const float r2 = radius * radius;
        int32_t k = 0;
        // Stops at the array's end: a shorter array leaves the rest of the disc as it was.
        for (int32_t i = x0; i <= x1 && k < samples->count; ++i)
        {
            for (int32_t j = z0; j <= z1 && k < samples->count; ++j)
            {
                const float sx = i * m_cellSize + m_origin.x;
                const float sz = j * m_cellSize + m_origin.z;
                if ((x - sx) * (x - sx) + (z - sz) * (z - sz) > r2)
                    continue;
                const float y = (*samples)[k++].y;
                SetGridHeight(i, j, m_origin.y + (scaled ? y * m_heightScale : y));
            }
        }
    }
    // The list is used up in every case, even when the disc touched nothing.
    samples->Clear();
    if (any)
    {
        // The levels' errors follow the new heights, so that raised ground gets its detail back.
        const int32_t cells = kGeoTerrainPatchCells;
        // Widened by one sample on each side, so patches that share a changed border sample are
        // included. With x0 = 0, the division of -1 truncates to patch 0.
        ComputeLevelErrors((x0 - 1) / cells, (z0 - 1) / cells, (x1 + 1) / cells, (z1 + 1) / cells);
        BuildVertexBuffer();
    }
}

GeoTerrainPatch* GeoTerrain::GetPatchAt(float x, float z) const
{
    if (m_patchCount == 0)
        return nullptr;
    // A place outside the terrain gets the nearest border patch, so null is returned only when
    // there are no patches.
    const int32_t column = ClampIndex(std::floor((x - m_origin.x) / m_patchSize), m_lastPatch);
    const int32_t row = ClampIndex(std::floor((z - m_origin.z) / m_patchSize), m_lastPatch);
    return &m_patches[row * m_patchesPerSide + column];
}

// Turns a pair of patch offsets into a table index. An offset outside the grid is reported and
// gives -1, for which both table getters answer 0.
int32_t GeoTerrain::PatchOffsetIndex(int32_t a, int32_t b) const
{
    const bool inside = a >= 0 && a < m_patchesPerSide && b >= 0 && b < m_patchesPerSide;
    KV_ASSERT_MSG(inside, "Expression: 0 <= a, b < patches per side");
    return inside ? a * m_patchesPerSide + b : -1;
}

int32_t GeoTerrain::GetLodTableEntry(int32_t a, int32_t b) const
{
    const int32_t at = PatchOffsetIndex(a, b);
    return at >= 0 ? m_lodTable[at] : 0;
}

float GeoTerrain::GetDistanceTableEntry(int32_t a, int32_t b) const
{
    const int32_t at = PatchOffsetIndex(a, b);
    return at >= 0 ? m_distanceTable[at] : 0.0f;
}

// ---- Textures ---------------------------------------------------------------------------------------

void GeoTerrain::SetDetailTexture(int32_t index, Texture2D* texture)
{
    // Indices 0 to 4 are slots 2 to 6, and others are ignored. The texture that was in the slot is
    // not deleted here.
    if (index >= 0 && index <= 4)
        m_textures[2 + index] = texture;
}

void GeoTerrain::SetTextureSlot(int32_t slot, Texture2D* texture)
{
    const bool inside = slot >= 0 && slot < kGeoTerrainTextureSlots;
    KV_ASSERT_MSG(inside, "Expression: 0 <= slot && slot < 8");
    if (inside)
        m_textures[slot] = texture;
    // The light flag holds only for a map set by SetColourMapWithLight, so a change to slot 0 or 1
    // drops it. Set these slots before that call, not after.
    if (slot == 0 || slot == 1)
        m_colourMapHasLight = false;
}

void GeoTerrain::SetColourMapWithLight(Texture2D* texture)
{
    m_textures[0] = texture;
    m_colourMapHasLight = texture != nullptr;
}

Texture2D* GeoTerrain::GetTextureSlot(int32_t slot) const
{
    return slot >= 0 && slot < kGeoTerrainTextureSlots ? m_textures[slot] : nullptr;
}

void GeoTerrain::ReleaseTextures()
{
    for (int32_t i = 0; i < kGeoTerrainTextureSlots; ++i)
    {
        Texture2D* texture = m_textures[i];
        // One texture may sit in several slots, so it is deleted only at its first: the search
        // through the earlier slots must come up empty. A texture in slots 2 and 5 is deleted at 2
        // and skipped at 5.
        if (texture && std::find(m_textures, m_textures + i, texture) == m_textures + i)
            delete texture;
    }
    // Leaves no pointers to deleted textures, so a second release does nothing.
    ClearTextureSlots();
}

// Forgets the textures without deleting them; whoever calls this directly keeps the duty to free
// them.
void GeoTerrain::ClearTextureSlots()
{
    std::fill(m_textures, m_textures + kGeoTerrainTextureSlots, nullptr);
    m_colourMapHasLight = false;
}

// ---- Grid tiles -------------------------------------------------------------------------------------

int64_t CopyGridTiles(const void* source, void* destination, int32_t a, int32_t b, int32_t elementSize)
{
    // The sides are 2^a + 1 for the source and 2^b + 1 for a tile, so a tile cannot be larger than
    // its source. Bad arguments copy nothing and return 0.
    if (!source || !destination || b < 0 || b > a || a > 12 || elementSize <= 0)
        return 0;
    const int64_t sourceSide = (int64_t(1) << a) + 1;
    const int64_t tileSide = (int64_t(1) << b) + 1;
    // With a = 3 and b = 1 the source has 9 elements a side, a tile has 3, and there are 4 tiles a
    // side. The destination then needs room for 16 * 9 = 144 elements, more than the source's 81,
    // because borders are repeated.
    const int64_t tiles = int64_t(1) << (a - b);
    const int64_t rowBytes = tileSide * elementSize;
    const uint8_t* from = static_cast<const uint8_t*>(source);
    uint8_t* to = static_cast<uint8_t*>(destination);
    for (int64_t J = 0; J < tiles; ++J)
    {
        for (int64_t I = 0; I < tiles; ++I)
        {
            for (int64_t r = 0; r < tileSide; ++r)
            {
                // The stride is one less than the tile's side, so neighbours share a border row:
                // with a side of 3, tile 0 takes rows 0 to 2 and tile 1 rows 2 to 4.
                const int64_t sourceRow = I * (tileSide - 1) + r;
                const int64_t sourceColumn = J * (tileSide - 1);
                const uint8_t* at = from + (sourceRow * sourceSide + sourceColumn) * elementSize;
                std::copy(at, at + rowBytes, to);
                to += rowBytes;
            }
        }
    }
    // The byte size of one tile, not of everything written; tile number t starts at t times this
    // value.
    return tileSide * tileSide * elementSize;
}
