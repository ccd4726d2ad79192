#include "SDK/GroundAssets/ProceduralForest/ProcForestRenderer.h"

#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/GpuProgram/GpuProgram.h"
#include "SDK/Graphics/GpuProgram/Uniform.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/VertexBufferType.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr float kShadowPi = 3.14159265359f;
constexpr float kShadowTwoPi = 6.28318530718f;

// The renderer's depth-only programs for the forest (the shadow casters of the "shadow" body).
enum ForestShadowProgram
{
    kTrunkDepth = 3,   // "#USE_INST": layout 28 rows and position
    kFoliageDepth = 6, // "#USE_INST#USE_TEX#USE_NORMAL#USE_FOLIAGE": cut-out crowns, swaying
    kBillboardDepth = 7, // "#USE_PROC_INST#USE_TEX#USE_BILLBOARD": cards from the variant records
};

GpuProgram* ShadowDepthProgram(int index, int attribSet)
{
    Graphics* device = Graphics::GetInstance();
    GraphicsExtensions* renderer = device ? device->renderer : nullptr;
    GpuProgram* program = renderer ? renderer->shadowCasters[index] : nullptr;
    if (program)
        program->SelectAttribSet(attribSet);
    return program;
}

void SetShadowParam0(GpuProgram* program, const Vector4& value)
{
    if (UniformData<Vector4>* params = program ? program->GetParams() : nullptr)
        params->Set(0, value);
}

bool ShadowBoxInside(const Frustum& frustum, const Vector3& centre, const Vector3& half)
{
    // All six planes: the shadow view's far plane bounds what the map holds.
    return frustum.IntersectsBoxPoints(centre, half);
}

// A falling tree's turned transform for its one-instance draws.
InstanceTransform ShadowInstanceOf(const FallingTree& fall)
{
    InstanceTransform inst;
    for (int i = 0; i < 3; ++i)
        inst.rows[i] = Vector3(fall.mesh.rows[i].x, fall.mesh.rows[i].y, fall.mesh.rows[i].z);
    inst.rows[3] = Vector3(fall.mesh.rows[0].w, fall.mesh.rows[1].w, fall.mesh.rows[2].w);
    return inst;
}
} // namespace

ProcForestRenderer::ProcForestRenderer(float maxDistance) : m_maxDistance(maxDistance)
{
    if (Graphics::GetInstance())
        m_buffer = CreateBufferObject(BUFFER_TARGET_VERTEX, "ProcForestRenderer", nullptr, 1024, true);
}

ProcForestRenderer::~ProcForestRenderer()
{
    delete m_buffer;
    for (KindList& list : m_lists)
        list.items.Free();
}

void ProcForestRenderer::Collect(int row, int column, const Frustum& frustum)
{
    const ProceduralForest& f = *forest;
    const int group = f.GetCellGroup(row, column);
    if (group == 0)
        return;
    Vector4 tree;
    f.GetTreeAt(row, column, group, &tree);
    const int v = int(tree.w) & 63;
    const ForestVariant& variant = f.m_variants[v];
    const Vector3 position(tree.x, tree.y, tree.z);
    if (!ShadowBoxInside(frustum, variant.boxCentre + position, variant.boxHalf))
        return;
    if ((position - f.m_camera).LengthSquared() >= m_radiusSquared)
        return;
    KindList& list = m_lists[variant.kindIndex & 7];
    if (!list.kind)
        return;
    const ForestMatrix34& a = f.m_matrixA[v];
    ForestNearInstance inst;
    for (int i = 0; i < 3; ++i)
        inst.rows[i] = Vector3(a.rows[i].x, a.rows[i].y, a.rows[i].z);
    inst.position = position;
    list.items.Add(inst);
    ++m_total;
}

void ProcForestRenderer::Update(const Frustum& shadowFrustum)
{
    if (!forest || !forest->enabled || !forest->m_built || forest->m_cellsPerSide <= 0)
        return;
    ProceduralForest& f = *forest;
    const int L = f.m_cellsPerSide;
    const int row = std::clamp(int(std::floor((f.m_camera.z - f.m_origin.z) / f.m_cellSize)), 0, L - 1);
    const int column = std::clamp(int(std::floor((f.m_camera.x - f.m_origin.x) / f.m_cellSize)), 0, L - 1);

    // The camera pass chose the patches; only those outside this view are hidden here.
    for (ForestDrawItem& item : f.m_drawList)
    {
        const ForestPatch& patch = f.m_patches[item.patch];
        item.shadowHidden = ShadowBoxInside(shadowFrustum, patch.boxCentre, patch.boxHalf) ? 0 : 4;
    }

    // A cleared or planted cell (a mission clearing ground) must not leave its old shadow behind either.
    if (row == m_lastRow && column == m_lastColumn && f.m_falls.IsEmpty() && m_lastForest == forest &&
        m_lastGroupChanges == f.m_groupChanges && m_frustum.IsSimilar(shadowFrustum, 5.0f, 0.99f))
        return;
    m_lastGroupChanges = f.m_groupChanges;
    m_frustum = shadowFrustum;
    m_lastRow = row;
    m_lastColumn = column;
    m_lastForest = forest;
    m_radius = std::min(f.m_detail.nearDistance, m_maxDistance);
    m_radiusSquared = m_radius * m_radius;
    const float inner = std::max(0.0f, m_radius - f.m_cellSize * 0.5f);
    m_innerSquared = inner * inner;
    ++m_collections;

    m_total = 0;
    for (int k = 0; k < ProceduralForest::kKindCount; ++k)
    {
        m_lists[k].kind = f.m_kinds[k];
        m_lists[k].items.Clear();
        m_lists[k].byteOffset = 0;
    }
    // A disc of cells instead of the forest's whole square of near offsets, one cell wider than the radius: the
    // camera may stand at a cell's corner, so a tree within the radius can sit in a cell whose offset is more
    // than radius / cell away (were the disc held to the square's half side, such trees would cast nothing:
    // their cards are dropped within the inner radius).
    const int c = int(std::trunc(std::ceil(m_radius / f.m_cellSize) + 1.0f));
    const int offsets = f.GetNearOffsetCount();
    const int visit = std::min(int(std::ceil(kShadowPi * float(c) * float(c))), offsets);
    const int8_t* near = f.GetNearOffsets();
    for (int k = 0; k < visit; ++k)
    {
        const int r = row + near[2 * k], cc = column + near[2 * k + 1];
        if (r < 0 || r >= L || cc < 0 || cc >= L)
            continue;
        Collect(r, cc, shadowFrustum);
    }

    if (m_total > 0 && m_buffer)
    {
        auto* mapped = static_cast<uint8_t*>(m_buffer->Resize(uint32_t(m_total) * sizeof(ForestNearInstance)));
        uint32_t offset = 0;
        for (KindList& list : m_lists)
        {
            if (list.items.IsEmpty())
                continue;
            list.byteOffset = offset;
            const size_t bytes = size_t(list.items.Length()) * sizeof(ForestNearInstance);
            if (mapped)
                std::memcpy(mapped + offset, list.items.begin(), bytes);
            offset += uint32_t(bytes);
        }
        if (mapped)
            m_buffer->Unmap();
    }

    // A falling tree casts while its base lies inside the view's side planes, with its height as margin.
    for (FallingTree& fall : f.m_falls)
    {
        const Vector3 p(fall.instance.x, fall.instance.y, fall.instance.z);
        bool inside = true;
        for (int i : {int(FRUSTUM_NEAR), int(FRUSTUM_LEFT), int(FRUSTUM_RIGHT), int(FRUSTUM_BOTTOM), int(FRUSTUM_TOP)})
        {
            const Vector4& plane = shadowFrustum.GetPlane(i);
            if (plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w < -fall.height)
                inside = false;
        }
        fall.shadowState = inside ? 1 : 4;
    }
}

void ProcForestRenderer::Draw()
{
    Graphics* device = Graphics::GetInstance();
    if (!forest || !forest->enabled || !forest->m_built || !device || !device->renderer || !forest->m_meshVertices)
        return;
    ProceduralForest& f = *forest;
    device->depthState = DepthDefault;
    device->blendState = BlendOpaque;
    device->rasterizerState = RasterCullFront;
    device->SetCurrentBuffer(f.m_meshVertices);
    device->SetCurrentBuffer(f.m_meshIndices);

    const float g = f.m_detail.nearDistance, w = ProceduralForest::kBlendWidth;
    const Vector4 foliageVector(f.m_time, 1.0f / w, -(g - w) / w, 0.0f);
    auto partOf = [&](int kindIndex) -> const EnvModelPart* {
        const ForestKind* kind = f.m_kinds[kindIndex & 7];
        return kind && kind->model && kind->model->allParts.count ? kind->model->allParts[0] : nullptr;
    };
    auto drawMesh = [&](GpuProgram* program, uint32_t vertexOffset, uint32_t indexOffset, uint32_t indexCount,
                        int instances, const void* instanceSource, const InstanceTransform* constant) {
        device->renderer->UseProgram(program);
        device->SetVertices(VertexBufferType::PosNormalByteTex, reinterpret_cast<const void*>(uintptr_t(vertexOffset)));
        if (constant)
            device->SetInstanceTransform(*constant);
        else
            device->SetVertices(VertexBufferType::InstVec3x4, instanceSource);
        device->DrawIndexed16Instanced(DRAW_TRIANGLES, reinterpret_cast<const void*>(uintptr_t(indexOffset)),
                                       int32_t(indexCount), instances);
    };

    // Trunks: the falling ones near the view one by one, then every kind's collected list.
    if (GpuProgram* trunk = ShadowDepthProgram(kTrunkDepth, 0))
        for (const FallingTree& fall : f.m_falls)
        {
            const int k = f.m_variants[fall.variant].kindIndex & 7;
            const auto& r = f.m_ranges[k];
            if (fall.shadowState != 1 || r.trunkIndexCount == 0)
                continue;
            const InstanceTransform inst = ShadowInstanceOf(fall);
            drawMesh(trunk, r.trunkVertexOffset, r.trunkIndexOffset, r.trunkIndexCount, 1, nullptr, &inst);
        }
    if (m_total > 0 && m_buffer)
    {
        device->SetSecondStreamBuffer(m_buffer);
        if (GpuProgram* trunk = ShadowDepthProgram(kTrunkDepth, 1))
            for (int k = 0; k < ProceduralForest::kKindCount; ++k)
            {
                const auto& r = f.m_ranges[k];
                if (m_lists[k].items.IsEmpty() || r.trunkIndexCount == 0)
                    continue;
                drawMesh(trunk, r.trunkVertexOffset, r.trunkIndexOffset, r.trunkIndexCount,
                         m_lists[k].items.Length(), reinterpret_cast<const void*>(uintptr_t(m_lists[k].byteOffset)),
                         nullptr);
            }
    }

    // Crowns: cut out by their texture's alpha, from either face.
    device->rasterizerState = RasterNoCull;
    if (m_total > 0 && m_buffer)
        if (GpuProgram* foliage = ShadowDepthProgram(kFoliageDepth, 1))
        {
            SetShadowParam0(foliage, foliageVector);
            for (int k = 0; k < ProceduralForest::kKindCount; ++k)
            {
                const auto& r = f.m_ranges[k];
                const EnvModelPart* part = partOf(k);
                if (m_lists[k].items.IsEmpty() || r.foliageIndexCount == 0 || !part)
                    continue;
                device->BindTexture(part->textureB, 0);
                drawMesh(foliage, r.foliageVertexOffset, r.foliageIndexOffset, r.foliageIndexCount,
                         m_lists[k].items.Length(), reinterpret_cast<const void*>(uintptr_t(m_lists[k].byteOffset)),
                         nullptr);
            }
        }
    if (GpuProgram* foliage = ShadowDepthProgram(kFoliageDepth, 0))
    {
        SetShadowParam0(foliage, foliageVector);
        for (const FallingTree& fall : f.m_falls)
        {
            const int k = f.m_variants[fall.variant].kindIndex & 7;
            const auto& r = f.m_ranges[k];
            const EnvModelPart* part = partOf(k);
            if (fall.shadowState != 1 || r.foliageIndexCount == 0 || !part)
                continue;
            device->BindTexture(part->textureB, 0);
            const InstanceTransform inst = ShadowInstanceOf(fall);
            drawMesh(foliage, r.foliageVertexOffset, r.foliageIndexOffset, r.foliageIndexCount, 1, nullptr, &inst);
        }
    }

    // Billboards of the camera pass's patches inside this view; trees within the inner radius cast through
    // their meshes above, so the program drops their cards.
    if (!f.m_billboards || !f.m_atlas || f.m_drawList.IsEmpty())
        return;
    GpuProgram* cards = ShadowDepthProgram(kBillboardDepth, 1);
    if (!cards)
        return;
    const Matrix& view = device->GetViewMatrix();
    Vector3 axis(view[2], view[6], view[10]);
    const float len = std::sqrt(axis.LengthSquared());
    if (len > 0.0f)
        axis = axis * (1.0f / len);
    float yaw = -std::atan2(-axis.x, -axis.z);
    if (yaw < 0.0f)
        yaw += kShadowTwoPi;
    // A sun near the zenith sees every card edge-on whatever group is taken; the card of the view's heading
    // is kept (the cards' few shadow texels then fall under the tree's own crown).
    const int group = ForestCardGroup(yaw);
    if (Matrix3x4* records = device->renderer->uniforms.instanceMatrices.GetForWrite())
        std::memcpy(records, f.m_matrixB, sizeof(f.m_matrixB));
    device->BindTexture(f.m_atlas, 0);
    device->SetCurrentBuffer(f.m_billboards);
    device->SetSecondStreamBuffer(f.m_billboards);
    SetShadowParam0(cards, Vector4(m_innerSquared, 0.0f, 0.0f, 0.0f));
    for (const ForestDrawItem& item : f.m_drawList)
    {
        if (item.shadowHidden != 0)
            continue;
        const ForestPatch& patch = f.m_patches[item.patch];
        device->renderer->UseProgram(cards);
        cards->RefreshBoneMatrices();
        device->SetVertices(VertexBufferType::Pos4Tex,
                            reinterpret_cast<const void*>(uintptr_t(group) * ProceduralForest::kCardGroupBytes));
        device->SetInstanceVec4(reinterpret_cast<const void*>(uintptr_t(patch.byteOffset)));
        device->DrawArraysInstanced(DRAW_TRIANGLE_STRIP, 4, item.drawCount);
    }
}
