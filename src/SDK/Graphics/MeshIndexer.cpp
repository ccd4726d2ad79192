/*
 * Merges many small meshes into one vertex and one index buffer, so that separately moving parts
 * draw in a few batches, each with a palette of bone matrices. Entries, their meshes and UV
 * transforms are set first; Build then converts the vertices and assigns the entries to batches by
 * level, group and palette. After that, the setters for visibility, variant and matrices only
 * change arrays and flags. Render and RenderFlat call UpdateIndices, which packs the indices of
 * the visible entries, and pass each batch to the renderer's functions at the end.
 */
#include "SDK/Graphics/MeshIndexer.h"

#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/GpuProgram/GpuProgram.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/Model/Animation.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/VertexBufferType.h"
#include "SDK/math/MathUtils.h"
#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstring>

namespace
{
// The 14 floats that ConvertVertex copies from each source vertex.
constexpr uint32_t kSourceStride = 56; // layout 22
// The colour programs with tangent-space normals read their normal map from tex2.
constexpr int kNormalMapUnit = 2;
// Selects the renderer function in DrawBatches. BATCH_FLAT is handled by the default case and is
// the kind that needs a transform.
enum BatchKind
{
    BATCH_COLOUR,
    BATCH_TRACKS,
    BATCH_SHADOW,
    BATCH_FLAT,
};

// 7 becomes 8 and 8 stays 8. With 16-bit indices, each run rounded this way starts on a multiple
// of four bytes.
uint32_t RoundEven(uint32_t n) { return (n + 1) & ~1u; }

// The mesh's vertex and index data, or false when the slot holds nothing usable.
bool IndexerSourceData(const Mesh* mesh, const uint8_t*& vertices, const uint16_t*& indices)
{
    // The outputs are not written when this fails, so callers must check the result before using
    // them.
    if (!mesh || mesh->indexCount == 0 || mesh->vertexCount == 0)
        return false;
    vertices = static_cast<const uint8_t*>(mesh->GetVertexData());
    indices = mesh->indices;
    return vertices && indices;
}

// With a buffer bound, GL takes the pointer argument as a byte offset into it.
const void* IndexerOffset(uintptr_t bytes) { return reinterpret_cast<const void*>(bytes); }
} // namespace

MeshIndexer::MeshIndexer()
{
    // An unset texture is the shared null texture, not a null pointer; the destructor must
    // therefore skip it.
    for (int g = 0; g < kGroups; ++g)
        m_diffuseTextures[g] = m_normalTextures[g] = Graphics::NullTexture();
}

MeshIndexer::~MeshIndexer()
{
    delete m_vbo;
    delete m_ibo;
    delete[] m_indices;
    // One group's texture may also be the other's: each distinct texture is released once.
    Texture2D* textures[2 * kGroups] = {m_diffuseTextures[0], m_diffuseTextures[1], m_normalTextures[0],
                                        m_normalTextures[1]};
    for (int i = 0; i < 2 * kGroups; ++i)
    {
        Texture2D* t = textures[i];
        bool seen = false;
        // If both groups use one diffuse texture, index 1 finds it at index 0 and skips it.
        for (int j = 0; j < i; ++j)
            seen = seen || textures[j] == t;
        if (!t || seen || t == Graphics::NullTexture())
            continue;
        // Textures given to SetTextures belong to this object at the end: named ones are given up
        // through Release, the others are deleted.
        if (t->GetFileName())
            t->Release();
        else
            delete t;
    }
}

bool MeshIndexer::ValidEntry(int32_t entry) const
{
    const bool valid = entry >= 0 && entry < m_meshes.Length();
    KV_ASSERT_MSG(valid, "Expression: entry >= 0 && entry < m_meshes.Length()");
    return valid;
}

// Returns the index that the other methods take as entry, or -1 once built. The batches hold
// pointers into m_bones, which must not grow after Build.
int32_t MeshIndexer::AddMesh(uint8_t group)
{
    if (m_built)
    {
        KV_ASSERT_MSG(false, "Expression: entries are added before Build");
        return -1;
    }
    TMesh entry;
    // Any value other than 0 means group 1.
    entry.group = group ? 1 : 0;
    m_meshes.Add(entry);
    Matrix3x4 bone;
    MatrixToMatrix3x4(Matrix::MakeUniformScale(kInitialBoneScale), bone);
    // m_bones runs parallel to m_meshes, with one matrix per entry at the same index; Build
    // refuses to run if the lengths differ.
    m_bones.Add(bone);
    return m_meshes.Length() - 1;
}

// Stores only the pointer. The mesh must live until Build has copied its data and is not read
// afterwards. Bad arguments, and calls after Build, are ignored.
void MeshIndexer::SetMesh(int32_t entry, int32_t level, int32_t variant, Mesh* mesh)
{
    if (!ValidEntry(entry) || m_built || level < 0 || level >= kLevels || variant < 0 || variant >= kVariants ||
        !mesh || mesh->indexCount == 0 || mesh->vertexCount == 0)
        return;
    // Any other layout would be read as if it were layout 22: refused rather than converted into garbage.
    if (mesh->vertexType != static_cast<uint8_t>(VertexBufferType::PosNormalTexTS))
    {
        KV_ASSERT_MSG(false, "Expression: mesh->vBufferType == VertexBufferType::PosNormalTexTS");
        return;
    }
    TSlot& slot = m_meshes[entry].slots[level][variant];
    slot.mesh = mesh;
    slot.indexCount = static_cast<int32_t>(mesh->indexCount);
    m_indicesChanged = 1;
}

// ConvertVertex bakes these values into the vertices, so a call after Build has no visible effect.
// The scale must not be 0, because positionW is divided by it.
void MeshIndexer::SetUVTransform(int32_t entry, float offsetU, float offsetV, float scale)
{
    if (!ValidEntry(entry))
        return;
    TMesh& e = m_meshes[entry];
    e.uvOffsetU = offsetU;
    e.uvOffsetV = offsetV;
    e.uvScale = scale;
}

void MeshIndexer::SetTextures(int32_t group, Texture2D* diffuse, Texture2D* normalMap)
{
    if (group < 0 || group >= kGroups)
        return;
    m_diffuseTextures[group] = diffuse ? diffuse : Graphics::NullTexture();
    m_normalTextures[group] = normalMap ? normalMap : Graphics::NullTexture();
    // Wrap and filter are set on the texture itself: if both groups share one texture, the later
    // call decides its wrapping.
    WrapState* wrap = group == 0 ? WrapState::Clamp : WrapState::Repeat;
    if (diffuse)
    {
        diffuse->SetFilterState(FilterState::HighLinear);
        diffuse->SetWrapState(wrap);
    }
    if (normalMap)
    {
        normalMap->SetFilterState(FilterState::Linear);
        normalMap->SetWrapState(wrap);
    }
}

// --- conversion ---------------------------------------------------------------------------------------------

uint8_t MeshIndexer::PackUnit(float c)
{
    // Maps -1 to 0, 0 to 127 and 1 to 254; 0.5 gives 190.5 and is cut to 190.
    const float scaled = c * 127.0f + 127.0f;
    // Written as a negation so that NaN also ends here; converting it to an integer would be
    // undefined.
    if (!(scaled > 0.0f))
        return 0;
    const int t = scaled >= 254.0f ? 254 : static_cast<int>(scaled);
    return static_cast<uint8_t>(t);
}

// Only the sign survives: 1 becomes 255 and -1 becomes 0.
uint8_t MeshIndexer::PackTangentSign(float w) { return w >= 0.0f ? 255 : 0; }

MeshIndexerVertex MeshIndexer::ConvertVertex(const uint8_t* source, const TMesh& entry, int32_t entryIndex)
{
    float f[14];
    // Copied as bytes, so the source needs no float alignment. Elements 10 and 11 are not used.
    std::memcpy(f, source, sizeof(f)); // position 3, normal 3, tangent 4, uv at byte 48
    MeshIndexerVertex v;
    for (int i = 0; i < 3; ++i)
    {
        v.position[i] = FloatToHalf(f[i]);
        v.normal[i] = PackUnit(f[3 + i]);
        v.tangent[i] = PackUnit(f[6 + i]);
    }
    v.position[3] = FloatToHalf(entry.positionW / entry.uvScale);
    // The slot within the entry's own palette. Build puts the entry in set entryIndex /
    // kPaletteSize, and the two must keep matching.
    v.paletteSlot = static_cast<uint8_t>(entryIndex % kPaletteSize);
    v.tangentSign = PackTangentSign(f[9]);
    v.uv[0] = FloatToHalf(f[12] * entry.uvScale + entry.uvOffsetU);
    // V is transformed counting from the opposite edge and then flipped back. With scale 0.5 and
    // no offset, v from 0 to 1 becomes 0.5 to 1, while u becomes 0 to 0.5.
    v.uv[1] = FloatToHalf(1.0f - ((1.0f - f[13]) * entry.uvScale + entry.uvOffsetV));
    return v;
}

// --- build --------------------------------------------------------------------------------------------------

bool MeshIndexer::Build()
{
    // Runs once: the sets and batches are appended, so a second run would double them.
    if (m_built || m_vbo || m_ibo || m_meshes.Length() != m_bones.Length() || !m_setbones.IsEmpty())
    {
        KV_ASSERT_MSG(false, "Expression: m_vbo == NULL && m_ibo == NULL && m_meshes.Length() == m_bones.Length() "
                             "&& m_setbones.IsEmpty()");
        return false;
    }
    if (!Graphics::GetInstance())
        return false;
    // Set before the buffers are made, so a failed mapping below is final: there is no second
    // attempt, and Render draws nothing.
    m_built = true;

    const int n = m_meshes.Length();
    for (int s = 0; s * kPaletteSize < n; ++s)
    {
        TBones set;
        // Points into m_bones rather than copying, so matrices set later reach the batches without
        // further work.
        set.matrices = &m_bones[s * kPaletteSize];
        // The last set may be partly filled: with kPaletteSize + 3 entries, the second set has 3.
        set.count = (n - s * kPaletteSize) < kPaletteSize ? n - s * kPaletteSize : kPaletteSize;
        m_setbones.Add(set);
    }

    // Counting pass: an entry too large for 16-bit indices at a level is left out of that level.
    uint32_t indexTotal = 0, vertexTotal = 0;
    for (int level = 0; level < kLevels; ++level)
    {
        for (int e = 0; e < n; ++e)
        {
            TMesh& entry = m_meshes[e];
            // -1 means the entry has no batch at this level; UpdateIndices skips it.
            entry.draws[level] = -1;
            uint32_t vertices = 0;
            for (TSlot& slot : entry.slots[level])
            {
                const uint8_t* source;
                const uint16_t* indices;
                // A zero count takes the slot out of the fill pass and of UpdateIndices.
                if (!IndexerSourceData(slot.mesh, source, indices))
                    slot.indexCount = 0;
                else
                    vertices += slot.mesh->vertexCount;
            }
            if (vertices > uint32_t(kMaxBatchVertices))
            {
                KV_ASSERT_MSG(false, "Expression: numVtmp <= 65536");
                // Both variants count towards the limit and both are dropped, since they would
                // have to share one batch.
                for (TSlot& slot : entry.slots[level])
                    slot.indexCount = 0;
                continue;
            }
            for (TSlot& slot : entry.slots[level])
                if (slot.indexCount > 0)
                {
                    // Rounded after each slot, just as idst is in the fill pass, so the sizes
                    // agree: counts 5 and 6 end at 6 and 12.
                    indexTotal = RoundEven(indexTotal + uint32_t(slot.indexCount));
                    vertexTotal += slot.mesh->vertexCount;
                }
        }
    }
    m_indexTotal = indexTotal;
    // At least one element, and zeroed, so the gaps left by rounding have a defined value.
    m_indices = new uint16_t[indexTotal > 0 ? indexTotal : 1]();
    // With nothing to draw this still succeeds; without buffers, Render returns early.
    if (vertexTotal == 0)
        return true;
    m_vbo = new BufferObjectOGL("vMI", BUFFER_TARGET_VERTEX, nullptr, vertexTotal * sizeof(MeshIndexerVertex), false);
    auto* vbeg = static_cast<MeshIndexerVertex*>(m_vbo->MapNext());
    MeshIndexerVertex* vdst = vbeg;
    uint32_t idst = 0;
    if (!vbeg)
    {
        m_vbo->Unmap();
        return false;
    }

    // Walks in the order level, group, entry, so a batch's vertices lie together. Both variants
    // are stored, and UpdateIndices picks one without touching the vertices.
    for (int level = 0; level < kLevels; ++level)
    {
        for (int group = 0; group < kGroups; ++group)
        {
            Array<TDraw>& batches = m_draws[level][group];
            int current = -1;
            uint32_t batchVertices = 0;
            for (int e = 0; e < n; ++e)
            {
                TMesh& entry = m_meshes[e];
                if (entry.group != group)
                    continue;
                uint32_t numVtmp = 0;
                for (const TSlot& slot : entry.slots[level])
                    if (slot.indexCount > 0)
                        numVtmp += slot.mesh->vertexCount;
                if (numVtmp == 0)
                    continue;
                const int set = e / kPaletteSize;
                // A batch has one palette and 16-bit indices, so a new one starts when the entry
                // belongs to another set or its vertices would exceed the limit. Entries come in
                // ascending order, so a set that has been left does not return.
                if (current < 0 || batches[current].bones != set || batchVertices + numVtmp > uint32_t(kMaxBatchVertices))
                {
                    TDraw draw;
                    draw.bones = set;
                    // A byte offset. The batch's indices count from here, which keeps them within
                    // 16 bits however large the buffer grows.
                    draw.vertexOffset = uint32_t(vdst - vbeg) * sizeof(MeshIndexerVertex);
                    batches.Add(draw);
                    current = batches.Length() - 1;
                    batchVertices = 0;
                }
                entry.draws[level] = current;
                for (TSlot& slot : entry.slots[level])
                {
                    const uint8_t* source;
                    const uint16_t* indices;
                    if (slot.indexCount <= 0 || !IndexerSourceData(slot.mesh, source, indices))
                        continue;
                    for (uint32_t k = 0; k < slot.mesh->vertexCount; ++k)
                        *vdst++ = ConvertVertex(source + k * kSourceStride, entry, e);
                    slot.indexStart = idst;
                    // Source indices start at 0 for each mesh: with 100 vertices already in the
                    // batch, index 3 becomes 103.
                    for (int32_t k = 0; k < slot.indexCount; ++k)
                        m_indices[idst + k] = static_cast<uint16_t>(indices[k] + batchVertices);
                    idst = RoundEven(idst + uint32_t(slot.indexCount));
                    // Advanced only after the indices are written, as they need the position of
                    // this slot's first vertex.
                    batchVertices += slot.mesh->vertexCount;
                }
            }
        }
    }
    m_vbo->Unmap();
    KV_ASSERT_MSG(uint32_t(vdst - vbeg) * sizeof(MeshIndexerVertex) == m_vbo->GetSize(),
                  "Expression: (vdst - vbeg) * sizeof(TVertex) == m_vbo->Size");
    KV_ASSERT_MSG(idst <= indexTotal, "Expression: (idst - m_indices) <= numI");
    // The size is only a start; UpdateIndices resizes the buffer to what is visible.
    m_ibo = new BufferObjectOGL("iMI", BUFFER_TARGET_INDEX, nullptr, 1024, false);
    m_indicesChanged = 1;
    UpdateIndices();
    return true;
}

// --- per frame ----------------------------------------------------------------------------------------------

void MeshIndexer::SetVisible(int32_t entry, uint8_t visible)
{
    if (!ValidEntry(entry) || m_meshes[entry].visible == visible)
        return;
    m_meshes[entry].visible = visible;
    m_indicesChanged = 1;
}

// Returns the previous variant, so the caller can restore it. An invalid entry gives 0, just like
// variant 0.
uint8_t MeshIndexer::SetVariant(int32_t entry, uint8_t variant)
{
    if (!ValidEntry(entry))
        return 0;
    TMesh& e = m_meshes[entry];
    const uint8_t previous = e.variant;
    const uint8_t wanted = variant ? 1 : 0;
    if (wanted != previous)
    {
        e.variant = wanted;
        m_indicesChanged = 1;
    }
    return previous;
}

// Moving an entry needs no index or vertex work, since its vertices name only a palette slot.
void MeshIndexer::SetBoneMatrix(int32_t entry, const Matrix& matrix)
{
    if (!ValidEntry(entry))
        return;
    MatrixToMatrix3x4(matrix, m_bones[entry]);
    m_bonesChanged = 1;
}

// Writes a times b straight into the bone. The fourth row is not computed, so the product is taken
// to be affine.
void MeshIndexer::SetBoneMatrixProduct(int32_t entry, const Matrix& a, const Matrix& b)
{
    if (!ValidEntry(entry))
        return;
    Matrix3x4& out = m_bones[entry];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
        {
            float sum = 0.0f;
            // The inputs are stored by columns and the bone by rows: the element in row 1, column
            // 2 sums a[1 + 4k] * b[8 + k] and goes to m[6].
            for (int k = 0; k < 4; ++k)
                sum += a[r + 4 * k] * b[4 * c + k];
            out.m[r * 4 + c] = sum;
        }
    m_bonesChanged = 1;
}

// Rebuilds the index buffer from the visible entries. The first pass counts the indices per batch,
// the second gives each batch its offset and copies the chosen variant's indices there.
void MeshIndexer::UpdateIndices()
{
    if (!m_indicesChanged || !m_built)
        return;
    m_indicesChanged = 0;
    const int n = m_meshes.Length();
    uint32_t total = 0;
    for (int level = 0; level < kLevels; ++level)
    {
        for (Array<TDraw>& batches : m_draws[level])
            for (TDraw& draw : batches)
                draw.indexCount = 0;
        for (int e = 0; e < n; ++e)
        {
            const TMesh& entry = m_meshes[e];
            const TSlot& slot = entry.slots[level][entry.variant];
            // Indices of one batch are summed without padding; visible entries of 7 and 6 give 13.
            if (entry.visible && entry.draws[level] >= 0 && slot.indexCount > 0)
                m_draws[level][entry.group][entry.draws[level]].indexCount += uint32_t(slot.indexCount);
        }
        // Only the batch as a whole is rounded, so 13 indices take up 14 places.
        for (Array<TDraw>& batches : m_draws[level])
            for (const TDraw& draw : batches)
                total += RoundEven(draw.indexCount);
    }
    m_indexImage.SetSize(int(total));
    uint32_t position = 0;
    Array<uint32_t> cursors;
    for (int level = 0; level < kLevels; ++level)
    {
        Array<uint32_t> base[kGroups];
        for (int group = 0; group < kGroups; ++group)
        {
            for (TDraw& draw : m_draws[level][group])
            {
                draw.indexOffset = position * sizeof(uint16_t);
                // The batch's start serves as its write cursor and moves on with each entry
                // copied.
                base[group].Add(position);
                position += RoundEven(draw.indexCount);
            }
        }
        for (int e = 0; e < n; ++e)
        {
            const TMesh& entry = m_meshes[e];
            const TSlot& slot = entry.slots[level][entry.variant];
            if (!entry.visible || entry.draws[level] < 0 || slot.indexCount <= 0)
                continue;
            uint32_t& cursor = base[entry.group][entry.draws[level]];
            // Entries follow each other without gaps, so one draw call covers the whole batch.
            std::memcpy(m_indexImage.begin() + cursor, m_indices + slot.indexStart,
                        size_t(slot.indexCount) * sizeof(uint16_t));
            cursor += uint32_t(slot.indexCount);
        }
    }
    // Padding slots after odd counts are never drawn; they are zeroed so the buffer's content is defined.
    for (int level = 0; level < kLevels; ++level)
        for (const Array<TDraw>& batches : m_draws[level])
            for (const TDraw& draw : batches)
                if (draw.indexCount & 1)
                    m_indexImage[int(draw.indexOffset / sizeof(uint16_t) + draw.indexCount)] = 0;
    // With nothing visible the old buffer content stays, but each batch then has a count of 0 and
    // DrawBatches skips it.
    if (!m_ibo || total == 0)
        return;
    if (void* mapped = m_ibo->Resize(total * sizeof(uint16_t)))
        std::memcpy(mapped, m_indexImage.begin(), total * sizeof(uint16_t));
    m_ibo->Unmap();
}

void MeshIndexer::UpdateBones()
{
    // The palettes go to the program at every batch draw; the flag only records that they moved.
    m_bonesChanged = 0;
}

// --- drawing ------------------------------------------------------------------------------------------------

void MeshIndexer::DrawBatches(int32_t group, int32_t kind, const Vector4& parameters, const Matrix* transform)
{
    // Callers have checked the device, the renderer and m_level, and have bound both buffers.
    Graphics* d = Graphics::GetInstance();
    GraphicsExtensions* r = d->renderer;
    for (const TDraw& draw : m_draws[m_level][group])
    {
        if (draw.indexCount == 0)
            continue;
        // The batch's own palette, the one its vertices' slots refer to.
        const TBones& set = m_setbones[draw.bones];
        switch (kind)
        {
        case BATCH_COLOUR:
            r->DrawBoneBatch(draw.vertexOffset, draw.indexOffset, int32_t(draw.indexCount), set.matrices, set.count,
                             parameters);
            break;
        case BATCH_TRACKS:
            r->DrawTrackBoneBatch(draw.vertexOffset, draw.indexOffset, int32_t(draw.indexCount), set.matrices,
                                  set.count, parameters);
            break;
        case BATCH_SHADOW:
            r->DrawBoneBatchShadow(draw.vertexOffset, draw.indexOffset, int32_t(draw.indexCount), set.matrices,
                                   set.count);
            break;
        default:
            // Dereferences transform, so this kind may only be drawn with one, as RenderFlat does.
            r->DrawBoneBatchFlat(draw.vertexOffset, draw.indexOffset, int32_t(draw.indexCount), set.matrices,
                                 set.count, *transform, parameters);
            break;
        }
    }
}

// Pass 1 draws group 0 with the colour program, pass 2 draws group 1 with the tracks program, and
// pass 7 draws both as shadow casters. Other passes, or a negative level, draw nothing.
void MeshIndexer::Render(int32_t pass, const Vector4& parameters)
{
    Graphics* d = Graphics::GetInstance();
    if (m_level < 0 || (pass != 1 && pass != 2 && pass != 7) || !d || !d->renderer)
        return;
    // The shadow pass needs the skinned shadow caster, which exists only with cascaded shadows.
    if (pass == 7 && !d->renderer->shadowCasters[8])
        return;
    // Must come before the draws, because it sets the batches' offsets and counts.
    UpdateIndices();
    UpdateBones();
    if (!m_vbo || !m_ibo)
        return;
    d->SetCurrentBuffer(m_vbo);
    d->SetCurrentBuffer(m_ibo);
    if (pass == 7)
    {
        DrawBatches(0, BATCH_SHADOW, parameters, nullptr);
        DrawBatches(1, BATCH_SHADOW, parameters, nullptr);
        return;
    }
    const int group = pass == 1 ? 0 : 1;
    d->SetPendingTexture(0, m_diffuseTextures[group]);
    d->BindTexture(m_normalTextures[group], kNormalMapUnit);
    DrawBatches(group, pass == 1 ? BATCH_COLOUR : BATCH_TRACKS, parameters, nullptr);
}

// Draws both groups in one colour, placed by transform on top of the bone matrices, and without
// textures.
void MeshIndexer::RenderFlat(const Matrix& transform, const Vector4& colour)
{
    Graphics* d = Graphics::GetInstance();
    if (m_level < 0 || !d || !d->renderer)
        return;
    d->rasterizerState = RasterizerState::CullBack;
    d->blendState = BlendState::Premultiplied;
    d->depthState = DepthState::WriteOnly;
    UpdateIndices();
    UpdateBones();
    if (m_vbo && m_ibo)
    {
        d->SetCurrentBuffer(m_vbo);
        d->SetCurrentBuffer(m_ibo);
        DrawBatches(0, BATCH_FLAT, colour, &transform);
        DrawBatches(1, BATCH_FLAT, colour, &transform);
    }
    // Runs even when there were no buffers, because the states were changed above. Fixed states
    // are left behind, not the ones found on entry.
    d->rasterizerState = RasterizerState::CullNone;
    d->blendState = BlendState::Premultiplied;
    d->depthState = DepthState::TestLess;
}

// --- the renderer's batch draws -----------------------------------------------------------------------------

namespace
{
// The program must already be in use, with its parameters set. Without bones, the palette the
// program already has is left as it is.
void BoneBatchDraw(Graphics* d, GpuProgram* program, uint32_t vertexOffset, uint32_t indexOffset, int32_t count,
                   const Matrix3x4* bones, int32_t boneCount)
{
    if (bones && boneCount > 0)
        program->SetBoneMatrices(bones, boneCount);
    // The offset moves vertex 0 to the batch's first vertex, which is what its indices count from.
    d->SetVertices(VertexBufferType::PosNormalTexPacked, IndexerOffset(vertexOffset));
    d->DrawIndexed16(DRAW_TRIANGLES, IndexerOffset(indexOffset), count);
}
} // namespace

namespace
{
// The colour and tracks batches: a program of the current set with one parameter.
void BoneBatchWithParameter(GraphicsExtensions& r, int slot, const Vector4& parameter, uint32_t vertexOffset,
                            uint32_t indexOffset, int32_t count, const Matrix3x4* bones, int32_t boneCount)
{
    // Without a current set or a usable program, the batch is skipped.
    GpuProgram* program = r.currentSet ? r.UseProgram(r.currentSet->slots[slot]) : nullptr;
    if (!program)
        return;
    if (UniformData<Vector4>* params = program->GetParams())
        params->Set(0, parameter);
    BoneBatchDraw(r.device, program, vertexOffset, indexOffset, count, bones, boneCount);
}
} // namespace

void GraphicsExtensions::DrawBoneBatch(uint32_t vertexOffset, uint32_t indexOffset, int32_t count,
                                       const Matrix3x4* bones, int32_t boneCount, const Vector4& parameters)
{
    BoneBatchWithParameter(*this, PS_GENERIC_BONES_CAMO, parameters, vertexOffset, indexOffset, count, bones,
                           boneCount);
}

void GraphicsExtensions::DrawTrackBoneBatch(uint32_t vertexOffset, uint32_t indexOffset, int32_t count,
                                            const Matrix3x4* bones, int32_t boneCount, const Vector4& parameters)
{
    // Only x and y are passed on; z and w are zeroed for the program.
    BoneBatchWithParameter(*this, PS_GENERIC_BONES_TRACKS, Vector4(parameters.x, parameters.y, 0.0f, 0.0f),
                           vertexOffset, indexOffset, count, bones, boneCount);
}

void GraphicsExtensions::DrawBoneBatchShadow(uint32_t vertexOffset, uint32_t indexOffset, int32_t count,
                                             const Matrix3x4* bones, int32_t boneCount)
{
    // The same slot that Render checks before it starts the shadow pass.
    GpuProgram* program = UseProgram(shadowCasters[8]);
    if (!program)
        return;
    BoneBatchDraw(device, program, vertexOffset, indexOffset, count, bones, boneCount);
}

void GraphicsExtensions::DrawBoneBatchFlat(uint32_t vertexOffset, uint32_t indexOffset, int32_t count,
                                           const Matrix3x4* bones, int32_t boneCount, const Matrix& transform,
                                           const Vector4& colour)
{
    GpuProgram* program = UseProgram(bonesProgram);
    UniformData<Vector4>* params = program ? program->GetParams() : nullptr;
    // Four registers for the matrix rows and one for the colour.
    if (!program || !params || params->GetCapacity() < 5)
        return;
    Matrix rows;
    // Compares addresses, not values: a caller passing Matrix::Identity itself saves the
    // multiplication, while an equal copy gets the same rows the longer way.
    if (&transform == &Matrix::Identity)
        Matrix::Transpose(device->GetProjViewMatrix(), rows);
    else
        Matrix::MultiplyTransposed(device->GetProjViewMatrix(), transform, rows);
    // The matrix is already transposed, so four consecutive elements form one register.
    Vector4* p = params->GetForWrite();
    for (int i = 0; i < 4; ++i)
        p[i] = Vector4(rows[4 * i], rows[4 * i + 1], rows[4 * i + 2], rows[4 * i + 3]);
    params->Set(4, colour);
    BoneBatchDraw(device, program, vertexOffset, indexOffset, count, bones, boneCount);
}
