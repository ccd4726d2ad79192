// GeoTerrain's drawing: the static vertex buffer of 129 x 129-vertex blocks, the per-frame choice of patch
// levels and visibility, the stitched triangle strips of every block in one shared index scratch, and the
// draws of the passes.
#include "SDK/GeoTerrain/GeoTerrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/math/FastMath.h"
#include "SDK/math/Frustum.h"
#include "SDK/utils/Debug.h"

namespace
{
constexpr int32_t kBlockSide = kGeoTerrainBlockCells + 1; // vertices per block side
constexpr int32_t kVertexBytes = 16;
constexpr float kWidenedViewLimit = 0.05235988f; // radians (3 degrees): a wider view rebuilds
constexpr int32_t kScratchSlack = 16;            // indices beyond the estimate
constexpr float kDefaultDetailScale = 0.0625f;   // detail repeats per world unit without a configured scale

// Shared by every terrain: the indices of all blocks between the build and the upload.
std::vector<uint16_t>& TerrainIndexScratch()
{
    static std::vector<uint16_t> scratch;
    return scratch;
}

// The block's strip cursor. Every write is checked against the capacity the estimate gave the scratch: a
// strip that outgrows its estimate stops instead of writing past the array.
struct TerrainStripWriter
{
    GeoTerrainBlock& block;
    uint16_t* indices;
    int32_t capacity;
    bool ok = true;

    void Put(int32_t index)
    {
        if (block.writePos < 0 || block.writePos >= capacity)
        {
            ok = false;
            return;
        }
        indices[block.writePos++] = static_cast<uint16_t>(index);
        block.stripLast = index;
    }
    // A strip that follows a closed one fills the reserved place of the join with its first index.
    void Open(int32_t first)
    {
        if (block.writePos == block.joinMark && block.writePos > 0)
            indices[block.writePos - 1] = static_cast<uint16_t>(first);
        block.stripFirst = first;
        Put(first);
    }
    // The last index once more, then one place kept for the next strip's first index.
    void Close()
    {
        if (block.writePos < 0 || block.writePos + 2 > capacity)
        {
            ok = false;
            return;
        }
        indices[block.writePos] = static_cast<uint16_t>(block.stripLast);
        block.writePos += 2;
        block.joinMark = block.writePos;
    }
};

bool CoarserNeighbour(const GeoTerrainPatch& patch, const GeoTerrainPatch* neighbour)
{
    return neighbour && neighbour != &patch && neighbour->currentLod > patch.currentLod;
}

// A camera coordinate as a patch row or column; far-off or non-finite positions stay in int range.
int32_t PatchCoordinate(float world, float origin, float invPatchSize)
{
    const float t = std::floor((world - origin) * invPatchSize);
    if (!(t == t))
        return 0;
    return static_cast<int32_t>(std::clamp(t, -1.0e6f, 1.0e6f));
}

const void* ByteOffset(int32_t offset)
{
    return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset));
}
} // namespace

int8_t GeoTerrain::PackNormalComponent(float v)
{
    const float t = std::trunc(v * 127.5f);
    return static_cast<int8_t>(std::clamp(t, -127.0f, 127.0f));
}

int32_t GeoTerrain::LevelIndexBound(int32_t level)
{
    if (level < 0 || level > kGeoTerrainMaxLevel)
        return 0;
    const int32_t m = kGeoTerrainPatchCells >> level;
    return (2 * m + 4) * m + 4;
}

int32_t GeoTerrain::PatchIndexBound(const GeoTerrainPatch& patch)
{
    return LevelIndexBound(patch.currentLod);
}

const uint16_t* GeoTerrain::GetIndexScratch()
{
    return TerrainIndexScratch().data();
}

// ---- Buffers ----------------------------------------------------------------------------------------

void GeoTerrain::CreateBuffers()
{
    if (!Graphics::GetInstance())
        return;
    if (!m_indexBuffer)
        m_indexBuffer = CreateIndexBuffer("GeoTerrain", 1024, true);
    BuildVertexBuffer();
}

void GeoTerrain::InitCopyBuffers(const GeoTerrain& source)
{
    if (!Graphics::GetInstance())
        return;
    if (!m_indexBuffer)
        m_indexBuffer = CreateIndexBuffer("GeoTerrain Copy", 1024, true);
    m_vertexBuffer = source.m_vertexBuffer;
}

void GeoTerrain::FillVertices(uint8_t* out) const
{
    if (!out)
        return;
    const int32_t n = m_n;
    auto h = [this, n](int32_t x, int32_t z) {
        return GetGridHeight(std::clamp(x, 0, n), std::clamp(z, 0, n));
    };
    const int32_t b = m_blocksPerSide;
    for (int32_t i = 0; i < b; ++i)
    {
        for (int32_t j = 0; j < b; ++j)
        {
            uint8_t* at = out + static_cast<size_t>(i * b + j) * kGeoTerrainBlockVertexBytes;
            for (int32_t lx = 0; lx < kBlockSide; ++lx)
            {
                for (int32_t lz = 0; lz < kBlockSide; ++lz)
                {
                    const int32_t x = kGeoTerrainBlockCells * i + lx;
                    const int32_t z = kGeoTerrainBlockCells * j + lz;
                    float nx = -(2.0f * (h(x + 1, z) - h(x - 1, z)) + (h(x + 1, z + 1) - h(x - 1, z + 1)) +
                                 (h(x + 1, z - 1) - h(x - 1, z - 1)));
                    float nz = 2.0f * (h(x, z - 1) - h(x, z + 1)) + (h(x - 1, z - 1) - h(x - 1, z + 1)) +
                               (h(x + 1, z - 1) - h(x + 1, z + 1));
                    float ny = 7.0f * m_cellSize;
                    const float inv = FastInvSqrt(nx * nx + ny * ny + nz * nz);
                    nx *= inv;
                    ny *= inv;
                    nz *= inv;
                    const float position[3] = {m_origin.x + x * m_cellSize, GetGridHeight(x, z),
                                               m_origin.z + z * m_cellSize};
                    std::memcpy(at, position, sizeof(position));
                    at[12] = static_cast<uint8_t>(PackNormalComponent(nx));
                    at[13] = static_cast<uint8_t>(PackNormalComponent(ny));
                    at[14] = static_cast<uint8_t>(PackNormalComponent(nz));
                    at[15] = 0;
                    at += kVertexBytes;
                }
            }
        }
    }
}

void GeoTerrain::BuildVertexBuffer()
{
    // A copy draws from its source's buffer; the source rebuilds it.
    if (m_source || m_blockCount == 0 || !Graphics::GetInstance())
        return;
    const uint32_t bytes = static_cast<uint32_t>(m_blockCount) * kGeoTerrainBlockVertexBytes;
    if (!m_vertexBuffer)
        m_vertexBuffer = CreateVertexBuffer("GeoTerrain", bytes, false);
    if (!m_vertexBuffer)
        return;
    uint8_t* out = static_cast<uint8_t*>(m_vertexBuffer->MapNext());
    if (!out)
        return;
    FillVertices(out);
    m_vertexBuffer->Unmap();
}

// ---- Visibility and strips --------------------------------------------------------------------------

bool GeoTerrain::AppendPatchStrip(GeoTerrainBlock& block, uint16_t* indices, int32_t capacity,
                                  const GeoTerrainPatch& patch)
{
    const int32_t level = patch.currentLod;
    if (level < 0)
        return true;
    if (level > kGeoTerrainMaxLevel || !indices)
        return false;
    const int32_t s = 1 << level;
    const int32_t m = kGeoTerrainPatchCells >> level;
    const bool left = CoarserNeighbour(patch, patch.left);
    const bool right = CoarserNeighbour(patch, patch.right);
    const bool up = CoarserNeighbour(patch, patch.up);
    const bool down = CoarserNeighbour(patch, patch.down);
    auto vertex = [&patch](int32_t x, int32_t z) { return patch.firstVertex + x * kBlockSide + z; };

    TerrainStripWriter writer{block, indices, capacity};
    const int32_t start = block.writePos;
    // One strip per row of quads along X, each vertex pair (x, z0), (x, z1) with the first triangle facing
    // up. On a coarser neighbour's side the outer vertices at odd steps are replaced by the coarse vertex
    // before them, which fans each coarse segment to the inner row: the shared edge then has exactly the
    // neighbour's vertices. On the left and right sides a pair of rows shares one coarse segment.
    for (int32_t r = 0; r < m; ++r)
    {
        const int32_t z0 = r * s;
        const int32_t z1 = z0 + s;
        const bool evenRow = (r & 1) == 0;
        for (int32_t k = 0; k <= m; ++k)
        {
            const int32_t x = k * s;
            int32_t tx = x, tz = z0, bx = x, bz = z1;
            if (up && r == 0 && (k & 1))
                tx = x - s;
            if (down && r == m - 1 && (k & 1))
                bx = x - s;
            if ((k == 0 && left) || (k == m && right))
            {
                if (evenRow)
                    bz = z0;
                else
                    tz = z0 - s;
            }
            // Where the bottom and right fans meet, the last coarse bottom vertex is the corner itself: the
            // fan's edge would otherwise pass through an inner vertex and open a crack there.
            if (right && down && r == m - 1 && k == m - 1)
                bx = kGeoTerrainPatchCells;
            const int32_t top = vertex(tx, tz);
            if (k == 0)
                writer.Open(top);
            else
                writer.Put(top);
            writer.Put(vertex(bx, bz));
        }
        writer.Close();
    }
    if (!writer.ok)
        return false;
    const bool within = block.writePos - start <= LevelIndexBound(level);
    KV_ASSERT_MSG(within, "Expression: patch indices <= (2m + 4)m + 4");
    return within;
}

void GeoTerrain::ComputeLevelErrors(int32_t px0, int32_t pz0, int32_t px1, int32_t pz1)
{
    const int32_t p = m_patchesPerSide;
    if (p <= 0 || !m_heights)
        return;
    px0 = std::clamp(px0, 0, p - 1);
    px1 = std::clamp(px1, 0, p - 1);
    pz0 = std::clamp(pz0, 0, p - 1);
    pz1 = std::clamp(pz1, 0, p - 1);
    for (int32_t pz = pz0; pz <= pz1; ++pz)
    {
        for (int32_t px = px0; px <= px1; ++px)
        {
            GeoTerrainPatch& patch = m_patches[pz * p + px];
            patch.levelError[0] = 0.0f;
            for (int32_t level = 1; level <= kGeoTerrainMaxLevel; ++level)
            {
                // Each quad of the level is split as the strips split it (the diagonal from (x + s, z) to
                // (x, z + s), as GetHeight splits a cell); every grid sample inside is measured against it.
                const int32_t s = 1 << level;
                const float invS = 1.0f / static_cast<float>(s);
                float error = patch.levelError[level - 1];
                for (int32_t qx = 0; qx < kGeoTerrainPatchCells; qx += s)
                {
                    for (int32_t qz = 0; qz < kGeoTerrainPatchCells; qz += s)
                    {
                        const int32_t x0 = px * kGeoTerrainPatchCells + qx;
                        const int32_t z0 = pz * kGeoTerrainPatchCells + qz;
                        const float h00 = GetGridHeight(x0, z0);
                        const float h10 = GetGridHeight(x0 + s, z0);
                        const float h01 = GetGridHeight(x0, z0 + s);
                        const float h11 = GetGridHeight(x0 + s, z0 + s);
                        for (int32_t i = 0; i <= s; ++i)
                        {
                            const float u = static_cast<float>(i) * invS;
                            for (int32_t j = 0; j <= s; ++j)
                            {
                                const float v = static_cast<float>(j) * invS;
                                const float flat = i + j <= s ? h00 + (h10 - h00) * u + (h01 - h00) * v
                                                              : h11 + (h10 - h11) * (1.0f - v) + (h01 - h11) * (1.0f - u);
                                error = std::max(error, std::fabs(GetGridHeight(x0 + i, z0 + j) - flat));
                            }
                        }
                    }
                }
                patch.levelError[level] = error;
            }
        }
    }
}

int32_t GeoTerrain::LevelWithinError(const GeoTerrainPatch& patch, float distance, float errorPerDistance)
{
    const float allowed = distance * errorPerDistance;
    int32_t level = 0;
    while (level < kGeoTerrainMaxLevel && patch.levelError[level + 1] <= allowed)
        ++level;
    return level;
}

float GeoTerrain::DistanceToPatch(const GeoTerrainPatch& patch, const Vector3& point)
{
    const CenteredBox& b = patch.bounds;
    const float dx = std::max(std::fabs(point.x - b.centre.x) - b.half.x, 0.0f);
    const float dy = std::max(std::fabs(point.y - b.centre.y) - b.half.y, 0.0f);
    const float dz = std::max(std::fabs(point.z - b.centre.z) - b.half.z, 0.0f);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

float GeoTerrain::ErrorPerDistance(float pixels, float fov, float viewHeight)
{
    if (!(pixels > 0.0f) || !(fov > 0.0f) || !(viewHeight >= 1.0f))
        return 0.0f;
    return pixels * 2.0f * std::tan(std::min(fov, 3.0f) * 0.5f) / viewHeight;
}

void GeoTerrain::ChooseWantedLevels(int32_t row, int32_t column, const Vector3& camera, float fov)
{
    const int32_t p = m_patchesPerSide;
    // The view's height in pixels: the device's viewport, or the window height the game is measured at.
    float viewHeight = 720.0f;
    if (Graphics* device = Graphics::GetInstance(); device && device->GetViewport().height > 0)
        viewHeight = static_cast<float>(device->GetViewport().height);
    const float errorPerDistance = ErrorPerDistance(m_levelErrorLimit, fov, viewHeight);
    for (int32_t i = 0; i < m_patchCount; ++i)
    {
        GeoTerrainPatch& patch = m_patches[i];
        patch.wantedLod =
            errorPerDistance > 0.0f ? LevelWithinError(patch, DistanceToPatch(patch, camera), errorPerDistance) : 0;
    }
    if (errorPerDistance > 0.0f)
    {
        // No patch more than one level coarser than a neighbour: the strips stitch a difference of one.
        // Levels only go finer here, at most kGeoTerrainMaxLevel sweeps settle it.
        bool lowered = true;
        for (int32_t sweep = 0; lowered && sweep <= kGeoTerrainMaxLevel + 1; ++sweep)
        {
            lowered = false;
            for (int32_t i = 0; i < m_patchCount; ++i)
            {
                GeoTerrainPatch& patch = m_patches[i];
                int32_t limit = patch.wantedLod;
                for (const GeoTerrainPatch* n : {patch.left, patch.right, patch.up, patch.down})
                    if (n)
                        limit = std::min(limit, n->wantedLod + 1);
                if (limit < patch.wantedLod)
                {
                    patch.wantedLod = limit;
                    lowered = true;
                }
            }
        }
    }
    // The table's level is the finest a patch gets; it changes by at most one between neighbours too, so
    // the larger of the two keeps that.
    for (int32_t z = 0; z < p; ++z)
    {
        for (int32_t x = 0; x < p; ++x)
        {
            const int32_t a = std::clamp(std::abs(x - column), 0, p - 1);
            const int32_t b = std::clamp(std::abs(z - row), 0, p - 1);
            GeoTerrainPatch& patch = m_patches[z * p + x];
            patch.wantedLod = std::clamp(std::max(m_lodTable[a + b * p], patch.wantedLod), 0, kGeoTerrainMaxLevel);
        }
    }
}

bool GeoTerrain::BuildPatchStrips(GeoTerrainBlock& block, uint16_t* indices, int32_t capacity) const
{
    for (GeoTerrainPatch* patch : block.patches)
        if (patch && !AppendPatchStrip(block, indices, capacity, *patch))
            return false;
    return true;
}

void GeoTerrain::UpdateVisibility(const Frustum& frustum, const Vector3& camera, const float orientation[4],
                                  float fov)
{
    ++m_framesSinceRebuild;
    const int32_t row = PatchCoordinate(camera.z, m_origin.z, m_invPatchSize);
    const int32_t column = PatchCoordinate(camera.x, m_origin.x, m_invPatchSize);
    float dot = 0.0f;
    for (int32_t i = 0; i < 4; ++i)
        dot += orientation[i] * m_lastViewDir[i];
    // The lowest quality tier asks for the tighter turn limit.
    const float turnLimit = g_GraphicsInfo.qualityTier >= 2 ? 0.99999f : 0.9999f;
    const bool rebuild = m_framesSinceRebuild > 2 || row != m_lastCameraRow || column != m_lastCameraColumn ||
                         fov > m_lastFov + kWidenedViewLimit || dot < turnLimit;
    if (!rebuild)
        return;
    m_lastCameraRow = row;
    m_lastCameraColumn = column;
    m_lastFov = fov;
    std::copy(orientation, orientation + 4, m_lastViewDir);
    m_framesSinceRebuild = 0;
    m_visiblePatches = 0;
    int32_t estimate = 0;
    bool changed = false;
    const int32_t p = m_patchesPerSide;
    const bool below = camera.y < 0.0f;
    ChooseWantedLevels(row, column, camera, fov);
    for (int32_t z = 0; z < p; ++z)
    {
        for (int32_t x = 0; x < p; ++x)
        {
            const int32_t index = z * p + x;
            GeoTerrainPatch& patch = m_patches[index];
            if (m_source)
                patch.distance = m_source->m_patches[index].distance;
            else
            {
                const float dx = patch.bounds.centre.x - camera.x;
                const float dz = patch.bounds.centre.z - camera.z;
                patch.distance = FastSqrt(dx * dx + dz * dz);
            }
            int32_t level = -1;
            if ((patch.visibleFromAbove || below) && frustum.IntersectsBox(patch.bounds))
            {
                level = patch.wantedLod;
                ++m_visiblePatches;
                estimate += LevelIndexBound(level);
            }
            changed = changed || level != patch.currentLod;
            patch.currentLod = level;
        }
    }
    if (!changed)
        return;
    if (m_visiblePatches == 0)
    {
        for (int32_t i = 0; i < m_blockCount; ++i)
            m_blocks[i].indexBegin = m_blocks[i].indexEnd = 0;
        return;
    }
    const int32_t capacity = estimate + kScratchSlack;
    std::vector<uint16_t>& scratch = TerrainIndexScratch();
    if (static_cast<int32_t>(scratch.size()) < capacity)
        scratch.resize(static_cast<size_t>(capacity));
    int32_t position = 0;
    for (int32_t i = 0; i < m_blockCount; ++i)
    {
        GeoTerrainBlock& block = m_blocks[i];
        block.writePos = position;
        block.joinMark = -1;
        block.stripFirst = block.stripLast = 0;
        const int32_t begin = position;
        if (!BuildPatchStrips(block, scratch.data(), capacity))
        {
            DebugLog("\nGeoTerrain: block %d outgrew its index estimate and is not drawn", i);
            block.writePos = begin;
            block.joinMark = -1;
        }
        // The last strip needs no join to a strip that never comes.
        if (block.writePos == block.joinMark)
            block.writePos -= 2;
        block.indexBegin = (begin * 2) & ~1;
        block.indexEnd = (block.writePos * 2) & ~1;
        position = block.writePos;
        // The next block starts on a 4-byte boundary.
        if ((position - begin) & 1)
            ++position;
    }
    if (!m_indexBuffer || position == 0)
        return;
    const uint32_t bytes = static_cast<uint32_t>(position) * 2;
    void* out = bytes > m_indexBuffer->GetSize() ? m_indexBuffer->Resize(bytes) : m_indexBuffer->MapNext();
    if (!out)
        return;
    std::memcpy(out, scratch.data(), bytes);
    m_indexBuffer->Unmap();
}

int32_t GeoTerrain::GetDrawnIndexCount() const
{
    int32_t count = 0;
    for (int32_t i = 0; i < m_blockCount; ++i)
        if (m_blocks[i].indexEnd > m_blocks[i].indexBegin)
            count += (m_blocks[i].indexEnd - m_blocks[i].indexBegin) / 2;
    return count;
}

// ---- Draws ------------------------------------------------------------------------------------------

bool GeoTerrain::BindForDraw()
{
    Graphics* device = Graphics::GetInstance();
    if (m_visiblePatches <= 0 || !device || !device->renderer || !device->renderer->currentSet || !m_vertexBuffer ||
        !m_indexBuffer)
        return false;
    device->rasterizerState = RasterizerState::CullBack;
    device->blendState = BlendState::Opaque;
    device->depthState = DepthState::TestWriteLess;
    device->SetCurrentBuffer(m_vertexBuffer);
    device->SetCurrentBuffer(m_indexBuffer);
    return true;
}

void GeoTerrain::DrawBlocks(ProgramSetSlot program)
{
    GraphicsExtensions* renderer = Graphics::GetInstance()->renderer;
    for (int32_t i = 0; i < m_blockCount; ++i)
    {
        const GeoTerrainBlock& block = m_blocks[i];
        if (block.indexEnd > block.indexBegin)
            renderer->DrawTerrainStrip(ByteOffset(block.vertexByteOffset), ByteOffset(block.indexBegin),
                                       (block.indexEnd - block.indexBegin) / 2, program);
    }
}

namespace
{
// Texture slots 0..6 on units 0..6; an empty slot gets the device's default texture.
void BindTerrainTextures(Graphics* device, Texture2D* const* slots)
{
    for (int32_t unit = 0; unit < 7; ++unit)
    {
        Texture2D* texture = slots[unit] ? slots[unit] : Graphics::NullTexture();
        if (unit < 2)
            device->SetPendingTexture(unit, texture);
        else
            device->BindTexture(texture, unit);
    }
}
} // namespace

void GeoTerrain::Render()
{
    if (!BindForDraw())
        return;
    Graphics* device = Graphics::GetInstance();
    Texture2D* held5 = device->GetBoundTexture(5);
    Texture2D* held6 = device->GetBoundTexture(6);
    BindTerrainTextures(device, m_textures);
    // The colour and light maps span the whole grid; the first detail texture repeats by its scale.
    const float width = m_n * m_cellSize;
    const float inv = 1.0f / width;
    const float detail = m_detailScales[2] > 0.0f ? m_detailScales[2] : kDefaultDetailScale;
    device->renderer->SetTerrainParams(inv, inv, -m_origin.x * inv, -m_origin.z * inv, detail, m_textures[2] != nullptr,
                                       width);
    DrawBlocks(m_colourMapHasLight ? PS_TERRAIN_PACKED : PS_TERRAIN);
    device->BindTexture(held5, 5);
    device->BindTexture(held6, 6);
}

void GeoTerrain::RenderOverlay(Texture2D* overlay, const float mapping[4])
{
    if (!overlay || !mapping)
    {
        Render();
        return;
    }
    if (!BindForDraw())
        return;
    Graphics* device = Graphics::GetInstance();
    Texture2D* held5 = device->GetBoundTexture(5);
    Texture2D* held6 = device->GetBoundTexture(6);
    // The view replaces the colour map; the terrain's light map still shades it, and the detail blend is off
    // so that nothing of the ground's texture shows through.
    Texture2D* slots[7] = {overlay, m_textures[1], nullptr, nullptr, nullptr, nullptr, nullptr};
    BindTerrainTextures(device, slots);
    device->renderer->SetTerrainParams(mapping[0], mapping[1], mapping[2], mapping[3], kDefaultDetailScale, false,
                                       m_n * m_cellSize);
    DrawBlocks(PS_TERRAIN);
    device->BindTexture(held5, 5);
    device->BindTexture(held6, 6);
}

void GeoTerrain::RenderWithState(RasterizerState* state)
{
    if (!BindForDraw())
        return;
    Graphics* device = Graphics::GetInstance();
    device->rasterizerState = state ? state : RasterizerState::CullBack;
    device->SetPendingTexture(0, m_textures[1] ? m_textures[1] : Graphics::NullTexture());
    DrawBlocks(PS_TERRAIN_LOW);
}

void GeoTerrain::RenderWithTexture(Texture2D* texture)
{
    if (!BindForDraw())
        return;
    Graphics::GetInstance()->SetPendingTexture(0, texture ? texture : Graphics::NullTexture());
    DrawBlocks(PS_TERRAIN_LOW);
}

void GeoTerrain::RenderMeshWithTerrainTextures(const Mesh& mesh)
{
    Graphics* device = Graphics::GetInstance();
    Model* model = mesh.model;
    if (!device || !device->renderer || !device->renderer->currentSet || !model || mesh.indexCount == 0)
        return;
    BindTerrainTextures(device, m_textures);
    if (model->vertexBuffer == BufferObject::DefaultVertex)
        model->CreateBuffers();
    device->SetCurrentBuffer(model->vertexBuffer);
    device->SetCurrentBuffer(model->indexBuffer);
    device->renderer->DrawTerrainMesh(mesh.primitive, ByteOffset(static_cast<int32_t>(mesh.vertexOffset)),
                                      ByteOffset(static_cast<int32_t>(mesh.indexOffset)),
                                      static_cast<int32_t>(mesh.indexCount));
}
