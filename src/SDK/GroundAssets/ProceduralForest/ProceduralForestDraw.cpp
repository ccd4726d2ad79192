// The forest's GPU side: the tree meshes packed into "forest EnvObj", the cards and patch instances of
// "forest BB", the near instances of "forest inst", the two draw passes and the atlas bake. Everything here
// does nothing without a graphics device; the data model works without one.
#include "SDK/GroundAssets/ProceduralForest/ProceduralForest.h"

#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/GpuProgram/GpuProgram.h"
#include "SDK/Graphics/GpuProgram/Uniform.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/VertexBufferType.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/RenderBufferOGL.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"

#include <algorithm>
#include <memory>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Looks the slot up in the program set current at the time of the call, so the result must not be
// kept across a change of set. Null comes back without a device, renderer or set, for a slot
// outside 0..PS_SLOT_COUNT-1, or for an empty slot, and callers have to test for it.
GpuProgram* ForestProgram(int slot)
{
    Graphics* device = Graphics::GetInstance();
    GraphicsExtensions* renderer = device ? device->renderer : nullptr;
    if (!renderer || !renderer->currentSet || slot < 0 || slot >= PS_SLOT_COUNT)
        return nullptr;
    GpuProgram* program = renderer->currentSet->slots[slot];
    if (program)
        program->SelectAttribSet(1);
    return program;
}

// The single-mesh draws' program: slot 24 + 6 of the current set, the foliage program with the forest's blend.
constexpr int kForestMeshProgram = PS_FOLIAGE_FOREST - PS_SKINNED;

// A falling tree's turned transform: the rows of its mesh matrix, then its translation column.
InstanceTransform ForestFallTransform(const FallingTree& fall, BufferObject* buffer)
{
    // The instance layout is four Vector3: three rotation rows, then the translation. The mesh
    // matrix keeps its translation in the w of each row, so w values of 5, 0 and 7 become rows[3]
    // = (5, 0, 7).
    InstanceTransform t;
    t.buffer = buffer;
    for (int i = 0; i < 3; ++i)
        t.rows[i] = Vector3(fall.mesh.rows[i].x, fall.mesh.rows[i].y, fall.mesh.rows[i].z);
    t.rows[3] = Vector3(fall.mesh.rows[0].w, fall.mesh.rows[1].w, fall.mesh.rows[2].w);
    return t;
}

// A null program or one without a parameter block is skipped quietly, so callers may pass what
// ForestProgram returned.
void SetParam0(GpuProgram* program, const Vector4& value)
{
    if (UniformData<Vector4>* params = program ? program->GetParams() : nullptr)
        params->Set(0, value);
}
} // namespace

// Clearing the ranges along with the buffers matters: a zero index count is what makes
// DrawTreeMesh and Draw skip a kind, so no stale offset can be used against a later buffer.
// Calling it twice is harmless, since the pointers are null by then.
void ProceduralForest::ReleaseBuffers()
{
    delete m_meshVertices;
    delete m_meshIndices;
    delete m_billboards;
    delete m_nearBuffer;
    m_meshVertices = m_meshIndices = m_billboards = m_nearBuffer = nullptr;
    std::memset(m_ranges, 0, sizeof(m_ranges));
}

// Works in two passes over the kinds: the first adds up the sizes of packed meshes 0 (trunk) and 4
// (foliage), the second appends them to arrays of exactly that size. Both passes must skip the
// same kinds and count the same two meshes, or the arrays would not match what is appended. The
// buffer pointers are simply overwritten, so ReleaseBuffers has to run before a rebuild.
void ProceduralForest::BuildMeshBuffers()
{
    if (!Graphics::GetInstance())
        return;
    EnvSubMeshSet total;
    for (ForestKind* kind : m_kinds)
    {
        if (!kind || kind->model->allParts.count == 0)
            continue;
        const EnvModelPart& part = *kind->model->allParts[0];
        total.packed[0].AccumulateSize(part.subMeshes.packed[0]);
        total.packed[4].AccumulateSize(part.subMeshes.packed[4]);
    }
    const int vertexBytes = total.packed[0].GetVertexBytes() + total.packed[4].GetVertexBytes();
    const int indexCount = total.packed[0].indexCount + total.packed[4].indexCount;
    // With nothing to pack no buffer is made, and the null m_meshVertices then keeps Draw and the
    // bake from running.
    if (vertexBytes <= 0 || indexCount <= 0)
        return;
    std::vector<uint8_t> vertices(static_cast<size_t>(vertexBytes));
    std::vector<uint16_t> indices(static_cast<size_t>(indexCount));
    // One cursor runs through all kinds, so every mesh lands behind the previous one and its
    // recorded byte offsets count from the start of the shared buffers.
    EnvSharedCursor cursor;
    cursor.vertexCursor = vertices.data();
    cursor.vertexEnd = vertices.data() + vertices.size();
    cursor.indexCursor = indices.data();
    cursor.indexEnd = indices.data() + indices.size();
    for (int i = 0; i < kKindCount; ++i)
    {
        ForestKind* kind = m_kinds[i];
        if (!kind || kind->model->allParts.count == 0)
            continue;
        EnvModelPart& part = *kind->model->allParts[0];
        KindRanges& r = m_ranges[i];
        EnvPackedSubMesh& trunk = part.subMeshes.packed[0];
        EnvPackedSubMesh& foliage = part.subMeshes.packed[4];
        // Read before the append, so the recorded counts do not depend on what the append leaves
        // in the packed meshes.
        const int trunkIndices = trunk.indexCount, foliageIndices = foliage.indexCount;
        // The range is filled in only after a successful append. A missing or rejected trunk keeps
        // the index count it had, zero after ReleaseBuffers, and is not drawn; the foliage below
        // is handled on its own in the same way.
        if (trunk.vertices && trunk.AppendToSharedBuffers(part.ranges[0], cursor))
        {
            r.trunkVertexOffset = part.ranges[0].vertexByteOffset;
            r.trunkIndexOffset = part.ranges[0].indexByteOffset;
            r.trunkIndexCount = uint32_t(trunkIndices);
        }
        if (foliage.vertices && foliage.AppendToSharedBuffers(part.ranges[4], cursor))
        {
            r.foliageVertexOffset = part.ranges[4].vertexByteOffset;
            r.foliageIndexOffset = part.ranges[4].indexByteOffset;
            r.foliageIndexCount = uint32_t(foliageIndices);
        }
    }
    m_meshVertices = CreateBufferObject(BUFFER_TARGET_VERTEX, "forest EnvObj", vertices.data(),
                                        uint32_t(vertices.size()), false);
    // The size is in bytes, two for each 16-bit index: 3000 indices take 6000 bytes.
    m_meshIndices = CreateBufferObject(BUFFER_TARGET_INDEX, "forest EnvObj", indices.data(),
                                       uint32_t(indices.size() * 2), false);
    // Starts with no data and a nominal size; pass 1 of Draw resizes it to the frame's near
    // instances before filling it.
    m_nearBuffer = CreateBufferObject(BUFFER_TARGET_VERTEX, "forest inst", nullptr, 1024, true);
}

// Builds one buffer with two regions, the cards first and the tree instances behind them. Patch
// byte offsets count from the start of the whole buffer, so they already include kCardBytes;
// UploadPatch and the billboard draw rely on this order.
void ProceduralForest::BuildCards()
{
    if (!Graphics::GetInstance())
        return;
    // 360 cards of four (x, y, z, w, u, v) vertices, then every patch's instances.
    const size_t bytes = kCardBytes + size_t(m_instances.Length()) * sizeof(ForestTreeInstance);
    std::vector<uint8_t> data(bytes);
    float* out = reinterpret_cast<float*>(data.data());
    for (int a = 0; a < kCardGroups; ++a)
    {
        // One card for each degree of yaw, the factor being pi / 180. The card is one unit wide
        // around the vertical axis: at a = 90, c is about 0 and s is 0.5, so it runs along z from
        // -0.5 to 0.5.
        const float angle = float(a) * 0.017453292f;
        const float c = std::cos(angle) * 0.5f, s = std::sin(angle) * 0.5f;
        // Each of the eight atlas columns serves 45 degrees: a = 100 gives column 2 and u from
        // 0.25 to 0.375. These columns must match the eight turns drawn by BakeBillboardAtlas. v
        // covers only the lowest eighth, the row the bake fills for kind 0.
        const int column = a / 45;
        const float u0 = float(column) / 8.0f, u1 = float(column + 1) / 8.0f;
        // Top left, top right, bottom left, bottom right: the order a four-vertex triangle strip
        // needs to form the quad.
        const float card[4][6] = {{-c, 1, -s, 1, u0, 0.125f}, {c, 1, s, 1, u1, 0.125f}, {-c, 0, -s, 1, u0, 0},
                                  {c, 0, s, 1, u1, 0}};
        std::memcpy(out + a * 24, card, sizeof(card));
    }
    if (!m_instances.IsEmpty())
        std::memcpy(data.data() + kCardBytes, m_instances.begin(), size_t(m_instances.Length()) * 16);
    m_billboards = CreateBufferObject(BUFFER_TARGET_VERTEX, "forest BB", data.data(), uint32_t(data.size()), false);
}

// Rewrites one patch's instances in the card buffer from m_instances, leaving the cards and other
// patches alone. It suits changes to existing trees only: the patch's count and offset must still
// be those the buffer was built with. The index is not checked here.
void ProceduralForest::UploadPatch(int patchIndex)
{
    if (!m_billboards)
        return;
    const ForestPatch& patch = m_patches[patchIndex];
    if (patch.count <= 0)
        return;
    auto* mapped = static_cast<uint8_t*>(m_billboards->MapWrite(patch.byteOffset));
    if (!mapped)
        return;
    // Turns the byte offset back into an index into m_instances, at 16 bytes an instance, by
    // taking off the card region. With 360 cards of 96 bytes that region is 34560 bytes, or 2160
    // instances, so offset 34880 gives 2180 - 2160 = 20.
    const int first = int(patch.byteOffset / 16) - int(kCardBytes / 16);
    std::memcpy(mapped, &m_instances[first], size_t(patch.count) * 16);
    m_billboards->Unmap();
}

// Draws one copy of a kind's trunk (piece 0) or foliage (any other piece) with the given
// transform. Falling trees and the atlas bake share it; the caller sets the render states,
// matrices and viewport beforehand. Kinds out of range, without a model or without indices are
// ignored.
void ProceduralForest::DrawTreeMesh(int kindIndex, int piece, const InstanceTransform& transform,
                                    const Vector4* parameter)
{
    Graphics* device = Graphics::GetInstance();
    const ForestKind* kind = kindIndex >= 0 && kindIndex < kKindCount ? m_kinds[kindIndex] : nullptr;
    if (!device || !device->renderer || !kind || kind->model->allParts.count == 0)
        return;
    const KindRanges& r = m_ranges[kindIndex];
    const uint32_t count = piece == 0 ? r.trunkIndexCount : r.foliageIndexCount;
    if (count == 0)
        return;
    const EnvModelPart& part = *kind->model->allParts[0];
    // The mesh buffers are bound before the vertex layout is set, because the pointers passed
    // below are byte offsets into the bound buffers, not addresses.
    device->SetCurrentBuffer(m_meshVertices);
    device->SetCurrentBuffer(m_meshIndices);
    device->BindTexture(piece == 0 ? part.textureA : part.textureB, 0);
    device->SetVertices(VertexBufferType::PosNormalByteTex,
                        reinterpret_cast<const void*>(uintptr_t(piece == 0 ? r.trunkVertexOffset : r.foliageVertexOffset)));
    device->renderer->DrawInstancedMesh(
        transform, reinterpret_cast<const void*>(uintptr_t(piece == 0 ? r.trunkIndexOffset : r.foliageIndexOffset)),
        int32_t(count), parameter, kForestMeshProgram);
}

// Pass 1 draws the trunks and pass 2 the foliage followed by the billboards; for other values only
// the depth and blend states are set. Pass 1 has to come first in a frame, since pass 2 reuses the
// near instances it uploaded.
void ProceduralForest::Draw(int pass, const Matrix& view)
{
    Graphics* device = Graphics::GetInstance();
    if (!enabled || !device || !device->renderer || !m_meshVertices || !m_built)
        return;
    device->depthState = DepthDefault;
    device->blendState = BlendOpaque;
    const float g = m_detail.nearDistance, f = kBlendWidth;
    if (pass == 1 || pass == 2)
    {
        // Near meshes: upload this frame's lists once (pass 1 runs first), then one draw per kind and part.
        if (pass == 1 && m_nearTotal > 0 && m_nearBuffer)
        {
            // 48 bytes is one instance of four Vector3, so three near trees need 144 bytes.
            // m_nearTotal must equal the sum of the active kinds' list lengths, because the copies
            // below are not checked against the size.
            auto* mapped = static_cast<uint8_t*>(m_nearBuffer->Resize(uint32_t(m_nearTotal) * 48));
            if (mapped)
            {
                // Each kind's list goes to its own nearByteOffset, the same offset that its draw
                // passes as the start of the instance stream.
                for (int i = 0; i < m_activeCount; ++i)
                    std::memcpy(mapped + m_active[i]->nearByteOffset, m_active[i]->nearList.begin(),
                                size_t(m_active[i]->nearList.Length()) * 48);
                m_nearBuffer->Unmap();
            }
        }
        GpuProgram* program = ForestProgram(PS_FOLIAGE_FOREST);
        if (program && m_nearTotal > 0)
        {
            // Trunks drop their back faces, while foliage is drawn from both sides.
            device->rasterizerState = pass == 1 ? RasterCullBack : RasterNoCull;
            // y and z are a scale and an offset that map a distance d to (d - (g - f)) / f. With g
            // = 100 and f = 20 they are 0.05 and -4, giving 0 at distance 80 and 1 at 100.
            SetParam0(program, Vector4(m_time, 1.0f / f, -(g - f) / f, 0.0f));
            device->SetCurrentBuffer(m_meshVertices);
            device->SetCurrentBuffer(m_meshIndices);
            // Instances come from a second stream, so the per-vertex data can stay in the packed
            // mesh buffer while each kind moves only its two offsets.
            device->SetSecondStreamBuffer(m_nearBuffer);
            for (int i = 0; i < m_activeCount; ++i)
            {
                const ForestKind& kind = *m_active[i];
                const KindRanges& r = m_ranges[kind.index];
                const EnvModelPart* part = kind.model->allParts.count ? kind.model->allParts[0] : nullptr;
                const uint32_t count = pass == 1 ? r.trunkIndexCount : r.foliageIndexCount;
                if (!part || count == 0)
                    continue;
                device->BindTexture(pass == 1 ? part->textureA : part->textureB, 0);
                device->renderer->UseProgram(program);
                device->SetVertices(VertexBufferType::PosNormalByteTex,
                                    reinterpret_cast<const void*>(uintptr_t(pass == 1 ? r.trunkVertexOffset
                                                                                      : r.foliageVertexOffset)));
                device->SetVertices(VertexBufferType::InstVec3x4, reinterpret_cast<const void*>(uintptr_t(kind.nearByteOffset)));
                device->DrawIndexed16Instanced(
                    DRAW_TRIANGLES,
                    reinterpret_cast<const void*>(uintptr_t(pass == 1 ? r.trunkIndexOffset : r.foliageIndexOffset)),
                    int32_t(count), kind.nearList.Length());
            }
        }
        // Falling trees near the camera: one instance each from their turned transform, given as constant
        // instance attributes (the program's set without instance streams, or the constants would be ignored).
        if (program && !m_falls.IsEmpty())
        {
            // The same values as for the near meshes, so a falling tree gets the same time and
            // distance terms as the standing ones. Only falls in state 1 are drawn here.
            const Vector4 foliageVector(m_time, 1.0f / f, -(g - f) / f, 0.0f);
            for (const FallingTree& fall : m_falls)
                if (fall.state == 1)
                    DrawTreeMesh(m_variants[fall.variant].kindIndex & 7, pass == 1 ? 0 : 1,
                                 ForestFallTransform(fall, m_nearBuffer), &foliageVector);
        }
    }
    // The atlas is null until one has been provided, for instance by BakeBillboardAtlas, and again
    // after ReleaseBakeTarget drops it; no billboards are drawn in that time.
    if (pass != 2 || !m_billboards || !m_atlas)
        return;
    // Billboards: the card group of the view's yaw; the patch lists' prefixes chosen by FinishUpdate.
    Vector3 v(view[2], view[6], view[10]);
    const float len = std::sqrt(v.LengthSquared());
    if (len > 0.0f)
        v = v * (1.0f / len);
    // atan2 answers within -pi..pi, and the step below moves negative angles up by a full turn. A
    // direction of (1, 0, 0) gives pi / 2, while (-1, 0, 0) gives -pi / 2 and becomes 3 pi / 2.
    float yaw = -std::atan2(-v.x, -v.z);
    if (yaw < 0.0f)
        yaw += 6.28318530718f;
    // The yaw in units of 45 degrees. Its fraction goes to the programs as the w of
    // billboardVector and tells how far the view has turned within one atlas column: 100 degrees
    // is 2.22, so 0.22.
    const float sector = yaw * 8.0f / 6.28318530718f;
    const int group = ForestCardGroup(yaw);
    if (Matrix3x4* records = device->renderer->uniforms.instanceMatrices.GetForWrite())
        std::memcpy(records, m_matrixB, sizeof(m_matrixB));
    device->rasterizerState = RasterNoCull;
    device->BindTexture(m_atlas, 0);
    // The one buffer serves as both streams: the vertices are read from the card region and the
    // instances from the patch's offset behind it.
    device->SetCurrentBuffer(m_billboards);
    device->SetSecondStreamBuffer(m_billboards);
    // x and y map a distance d to (g - d) / f, the counterpart of the mesh terms. With g = 100 and
    // f = 20 this is 1 at distance 80 and 0 at 100, so the two always add up to 1.
    const Vector4 billboardVector(-1.0f / f, g / f, g - f, sector - std::floor(sector));
    for (const ForestDrawItem& item : m_drawList)
    {
        const ForestPatch& patch = m_patches[item.patch];
        // Chosen for a whole patch: those nearer than blendDistance use the forest billboard
        // program, the rest the plain one. As the program can change from item to item, the
        // parameter is set again each time.
        const bool blend = PatchDistance(item.patch) < m_detail.blendDistance;
        GpuProgram* program = ForestProgram(blend ? PS_BILLBOARD_FOREST : PS_BILLBOARD);
        if (!program)
            continue;
        SetParam0(program, billboardVector);
        device->renderer->UseProgram(program);
        program->RefreshBoneMatrices();
        device->SetVertices(VertexBufferType::Pos4Tex,
                            reinterpret_cast<const void*>(uintptr_t(group) * kCardGroupBytes));
        device->SetInstanceVec4(reinterpret_cast<const void*>(uintptr_t(patch.byteOffset)));
        // Draws the first drawCount instances of the patch, so the order of the trees within a
        // patch decides which ones are left out when the count is reduced.
        device->DrawArraysInstanced(DRAW_TRIANGLE_STRIP, 4, item.drawCount);
    }
}

// m_atlas may only borrow the target's colour texture, so it is cleared before the target is
// deleted and would otherwise dangle. An atlas from elsewhere is left as it is.
void ProceduralForest::ReleaseBakeTarget()
{
    if (!m_bakeTarget)
        return;
    if (m_atlas == m_bakeTarget->color0)
        m_atlas = nullptr;
    delete m_bakeTarget;
    m_bakeTarget = nullptr;
}

// Spreads the colour of painted texels into the empty ones around them. With a single painted
// texel at column 3 of a row, one pass also colours columns 2 and 4, and a second reaches 1 and 5.
void ProceduralForest::DilateAtlas(uint8_t* rgba, int size, int passes)
{
    if (!rgba || size <= 0 || passes <= 0)
        return;
    const size_t count = size_t(size) * size_t(size);
    // Painted: drawn by the bake or filled by an earlier pass. A pass only reads texels painted before it, so
    // every pass grows the painted area by one texel.
    std::vector<uint8_t> painted(count), filled(count);
    // Alpha is read only once, up front: filled texels keep alpha 0, so later passes could not
    // tell them from empty ones and need the separate mask.
    for (size_t i = 0; i < count; ++i)
        painted[i] = rgba[4 * i + 3] != 0;
    for (int pass = 0; pass < passes; ++pass)
    {
        std::fill(filled.begin(), filled.end(), uint8_t(0));
        bool any = false;
        for (int row = 0; row < size; ++row)
            for (int column = 0; column < size; ++column)
            {
                const size_t i = size_t(row) * size + column;
                if (painted[i])
                    continue;
                // The first painted neighbour in this order gives its colour unchanged; colours
                // are not averaged.
                const int candidates[4][2] = {{row, column - 1}, {row, column + 1}, {row - 1, column}, {row + 1, column}};
                for (const auto& c : candidates)
                {
                    // Neighbours beyond the border are skipped, so colour does not wrap round to
                    // the opposite edge.
                    if (c[0] < 0 || c[0] >= size || c[1] < 0 || c[1] >= size)
                        continue;
                    const size_t j = size_t(c[0]) * size + c[1];
                    if (!painted[j] || filled[j])
                        continue;
                    // The colour bleeds out for the atlas's filtering; the texel stays transparent.
                    std::memcpy(&rgba[4 * i], &rgba[4 * j], 3);
                    rgba[4 * i + 3] = 0;
                    filled[i] = 1;
                    any = true;
                    break;
                }
            }
        // Merged only after the full scan. Marking texels as painted during it would let a colour
        // run along a whole row in a single pass.
        for (size_t i = 0; i < count; ++i)
            painted[i] |= filled[i];
        // A pass that filled nothing means the image is either fully painted or wholly empty, and
        // further passes would change nothing.
        if (!any)
            break;
    }
}

// Draws each kind from eight sides into an atlas of 8 by 8 tiles, one row for a kind and one
// column for a turn, and makes it the current m_atlas. With a file name the result is also written
// out. It returns false when it cannot bake or the file fails; in the latter case the new atlas
// stays in use.
bool ProceduralForest::BakeBillboardAtlas(const char* fileName, int atlasSize, bool dilate)
{
    Graphics* device = Graphics::GetInstance();
    GraphicsExtensions* renderer = device ? device->renderer : nullptr;
    AtmosphereState* atmosphere = AtmosphereState::Get();
    if (!renderer || !m_built || !m_meshVertices || !m_meshIndices || atlasSize < 8 ||
        atlasSize > 4096)
        return false;
    GpuProgram* program = renderer->forwardSet.slots[PS_FOLIAGE_FOREST];
    if (!program)
        return false;
    // Tile size in texels, 128 for an atlas of 1024. Sizes divisible by 8 make the tiles meet the
    // exact eighths that BuildCards uses as texture coordinates.
    const int a = atlasSize, w = atlasSize / 8;

    const Matrix savedProjection = device->GetProjectionMatrix();
    const Matrix savedView = device->GetViewMatrix();
    RenderBuffer* savedTarget = device->GetCurrentRenderBuffer();
    // A target of the same width is drawn over again. For another size the old one goes first, so
    // if creation fails m_atlas no longer points into it.
    if (!m_bakeTarget || m_bakeTarget->GetWidth() != a)
    {
        ReleaseBakeTarget();
        m_bakeTarget = RenderBufferOGL::Create(a, a, ATTACH_TEXTURE, ATTACH_RENDERBUFFER, 1,
                                               static_cast<int32_t>(TextureFormat::RGBA8), FilterLinear, 1, nullptr);
        if (!m_bakeTarget || !m_bakeTarget->color0)
        {
            ReleaseBakeTarget();
            return false;
        }
    }
    Texture2D* atlas = m_bakeTarget->color0;
    m_atlas = atlas;
    atlas->SetWrapState(WrapRepeat);

    // Plain white light, no scattering: the cards are lit again where they stand.
    const uint8_t sunLight = atmosphere ? atmosphere->sunLight : 1;
    if (atmosphere)
    {
        atmosphere->sunLight = 0;
        // The scene uniforms are refreshed after each change of sunLight, here and when it is put
        // back, so the draws that follow see the new value.
        renderer->UpdateSceneUniforms(Vector3::Zero);
    }

    // Empty texels are transparent black; what the programs draw is opaque (they cut the leaves out by alpha).
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    m_bakeTarget->SetClearColor(clear, 0);
    // The load actions have to be set before BeginRenderPass, which applies them.
    m_bakeTarget->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
    m_bakeTarget->SetDepthLoadAction(RENDER_LOAD_CLEAR);
    m_bakeTarget->SetStencilLoadAction(RENDER_LOAD_CLEAR);
    device->BeginRenderPass(m_bakeTarget);
    device->SetCurrentBuffer(m_meshVertices);
    device->SetCurrentBuffer(m_meshIndices);
    device->depthState = DepthDefault;
    device->blendState = BlendOpaque;
    device->rasterizerState = RasterNoCull;
    device->SetViewMatrix(Matrix::Identity);
    // One copy a draw from constant instance attributes, with the forward set's foliage program whichever set
    // the frame has current; no sway, no fade.
    ProgramSet* savedSet = renderer->currentSet;
    // DrawTreeMesh takes its program from the current set, so the switch must cover all the tile
    // draws and be undone straight after them.
    renderer->currentSet = &renderer->forwardSet;
    const Vector4 still(0.0f, 0.0f, 0.0f, 0.0f);

    for (int i = 0; i < kKindCount; ++i)
    {
        const ForestKind* kind = m_kinds[i];
        const EnvModelPart* part = kind && kind->model->allParts.count ? kind->model->allParts[0] : nullptr;
        if (!part)
            continue;
        const Vector3 c = kind->model->boundsCentre, h = kind->model->boundsHalf;
        // The larger horizontal reach from the model's origin, not from its bounds' centre: a
        // centre x of 0.5 with half size 2 reaches 2.5.
        const float r = std::max(std::fabs(c.x) + h.x, std::fabs(c.z) + h.z);
        // Written as negated comparisons so that NaN bounds are skipped too, along with flat or
        // empty ones that would give a degenerate projection.
        if (!(r > 0.0f) || !(h.y > 0.0f))
            continue;
        // The model from the side: r either side of its origin, from its base 2 h.y up, depth -r..r.
        device->SetProjectionMatrix(Matrix::MakeOrtho(-r, r, 0.0f, 2.0f * h.y, -r, r));
        for (int s = 0; s < 8; ++s)
        {
            // Turns in steps of 45 degrees about the vertical axis. At s = 2 the cosine is 0 and
            // the sine 1, which takes the point (1, y, 0) to (0, y, -1).
            const float t = float(s) * 6.28318530718f / 8.0f;
            const float ct = std::cos(t), st = std::sin(t);
            InstanceTransform turn;
            turn.rows[0] = Vector3(ct, 0.0f, st);
            turn.rows[1] = Vector3(0.0f, 1.0f, 0.0f);
            turn.rows[2] = Vector3(-st, 0.0f, ct);
            turn.rows[3] = Vector3::Zero;
            // With tiles of 128, turn 3 of kind 1 lands at (384, 128), which is u from 0.375 and v
            // from 0.125.
            device->SetViewport(RenderRect{s * w, i * w, w, w});
            for (int piece = 0; piece < 2; ++piece)
                DrawTreeMesh(i, piece, turn, &still);
        }
    }
    renderer->currentSet = savedSet;
    device->SetViewport(RenderRect{0, 0, a, a});

    bool written = true;
    if (fileName)
    {
        std::vector<uint8_t> pixels(size_t(a) * size_t(a) * 4);
        // Reads from the target being drawn to, so it must come before the caller's target is
        // bound again.
        device->ReadPixels(0, 0, a, a, READ_FORMAT_RGBA8, pixels.data());
        // Only the copy bound for the file is dilated; the texture in m_atlas keeps the pixels as
        // drawn.
        if (dilate)
            DilateAtlas(pixels.data(), a, w / 2);
        // The file format stores blue first, so red and blue change places in every texel.
        for (size_t i = 0; i < pixels.size(); i += 4)
            std::swap(pixels[i], pixels[i + 2]);
        std::unique_ptr<File> file(FileSystem::CreateUserFile(fileName));
        written = file != nullptr;
        if (file)
        {
            // Uncompressed true colour, 32 bits, eight alpha bits, origin at the bottom left.
            uint8_t header[18] = {};
            header[2] = 2;
            // Width and height are stored low byte first: 1024 is written as 0 and then 4.
            header[12] = uint8_t(a & 0xFF);
            header[13] = uint8_t(a >> 8);
            header[14] = uint8_t(a & 0xFF);
            header[15] = uint8_t(a >> 8);
            header[16] = 32;
            header[17] = 8;
            // A short write of either part makes the result false, and the pixels are not
            // attempted after a failed header.
            written = file->Write(header, 18) == 18 &&
                      file->Write(pixels.data(), int(pixels.size())) == int(pixels.size());
            file->Close();
        }
    }
    // The smaller levels are made from the finished image, and only then is the filter that reads
    // them switched on.
    atlas->GenerateMipmaps();
    atlas->SetFilterState(FilterLinearMipNearest);

    if (atmosphere)
    {
        atmosphere->sunLight = sunLight;
        renderer->UpdateSceneUniforms(Vector3::Zero);
    }
    device->blendState = BlendOpaque;
    device->stencilState = StencilOff;
    device->SetProjectionMatrix(savedProjection);
    device->SetViewMatrix(savedView);
    if (savedTarget)
    {
        // Back to the caller's target without its load actions: what it held stays.
        const int32_t colorLoad = savedTarget->colorLoadActions[0], depthLoad = savedTarget->depthLoadAction,
                      stencilLoad = savedTarget->stencilLoadAction;
        savedTarget->colorLoadActions[0] = 0;
        savedTarget->depthLoadAction = 0;
        savedTarget->stencilLoadAction = 0;
        device->BeginRenderPass(savedTarget);
        // The saved actions go back once the pass has begun, so the target's next ordinary pass
        // loads or clears as its owner set it up.
        savedTarget->colorLoadActions[0] = colorLoad;
        savedTarget->depthLoadAction = depthLoad;
        savedTarget->stencilLoadAction = stencilLoad;
    }
    return written;
}
