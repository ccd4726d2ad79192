/*
 * Collects debug points, lines, triangles and instanced shapes during a frame and draws them
 * together. The add functions turn their input into heap records, dropped at once if the layer is
 * off; RenderShapes stages the records into CPU arrays, uploads them, draws them in a few calls
 * and then deletes them. Rays live in a list of their own until cleared and become line records
 * each time DrawRays runs, so that must come before RenderShapes. GPU buffers are made on demand
 * and can be released and made again without losing the collected geometry. The coloured draw
 * calls of the device are at the end.
 */
#include "SDK/Graphics/DebugGraphicUtils.h"

#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/math/FastMath.h"
#include "SDK/utils/Debug.h"

#include <cstring>
#include <memory>

namespace
{
// Created by the first Instance call. ReleaseDeviceObjects tests it directly, so that releasing
// never creates it.
std::unique_ptr<DebugGraphicUtils> g_instance;
// Layer -> switch byte: 0 default, 1 nav, 2 sight, 3 ai (byte 4), 4 and 5 none, 6 helpers (byte 8),
// 7 physics, 8 stealth (byte 3).
constexpr int kLayerSwitch[9] = {0, 1, 2, 4, -1, -1, 8, 7, 3};
constexpr const char* kTooManyPoints = "to many render points in debugGraphic Utils";
constexpr const char* kTooManyVertices = "to many vertices in debug graphic utils";
constexpr float kImmediateLineWidth = 10.0f; // pixels
constexpr int kRayLineWidth = 10;

// A null colour means the caller's default.
Color DebugColourOr(const Color* colour, const Color& fallback) { return colour ? *colour : fallback; }

VertexPosColor DebugVertex(const Vector3& p, const Color& c) { return DebugGraphicUtils::MakeVertex(p, c); }

// While a buffer object is bound, OpenGL reads pointer arguments as byte offsets into it; this
// makes such a pointer.
const void* DebugOffset(uintptr_t bytes) { return reinterpret_cast<const void*>(bytes); }

// The list adders refuse a list this long; Ignore silences the report for the rest of the run.
bool DebugListTooLong(int count)
{
    // A list of exactly kMaxListPoints is refused too, so the longest one accepted has one point
    // fewer.
    if (count < DebugGraphicUtils::kMaxListPoints)
        return false;
    KV_ERROR_MSG(false, kTooManyPoints);
    return true;
}
} // namespace

VertexPosColor DebugGraphicUtils::MakeVertex(const Vector3& p, const Color& c)
{
    VertexPosColor v;
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    v.r = c.r;
    v.g = c.g;
    v.b = c.b;
    v.a = c.a;
    return v;
}

// Takes one row at a time from a matrix whose axes lie in consecutive elements: the first three
// values are the x parts of the three axes, and the translation comes last. Elements 3, 7, 11 and
// 15 are dropped, so the transform must be affine.
BaseInst BaseInst::FromMatrix(const Matrix& m)
{
    return BaseInst{{m[0], m[4], m[8], m[1], m[5], m[9], m[2], m[6], m[10], m[12], m[13], m[14]}};
}

// Frees only the copied arrays. The shared vertex and index buffers of an instanced shape belong
// to whoever made the shape.
DebugGraphicUtils::RenderData::~RenderData()
{
    delete[] vertices;
    delete[] indices;
}

DebugGraphicUtils* DebugGraphicUtils::Instance()
{
    if (!g_instance)
        g_instance = std::make_unique<DebugGraphicUtils>();
    return g_instance.get();
}

void DebugGraphicUtils::ResetInstance() { g_instance.reset(); }

// Frees the GPU side only: records and rays stay, and CreateBuffers makes new buffers at the next
// draw.
void DebugGraphicUtils::ReleaseDeviceObjects()
{
    if (g_instance)
        g_instance->DeleteBuffers();
}

// Allocates CPU memory only, so the instance can exist and collect shapes before there is a
// graphics device.
DebugGraphicUtils::DebugGraphicUtils()
{
    // Index i is simply i, which lets points and separate lines go through the same indexed path
    // as everything else.
    for (int i = 0; i < kMaxListPoints; ++i)
        m_identityIndices[i] = static_cast<uint16_t>(i);
    // Entry i (1..2046) is (i + 1) >> 1: the first 2n - 2 entries turn a strip of n points into a line list.
    m_stripIndices[0] = 0;
    // A strip of 4 points uses the first 6 entries, 0 1 1 2 2 3, which are its three segments as
    // pairs.
    for (int i = 1; i < 2 * kMaxListPoints - 1; ++i)
        m_stripIndices[i] = static_cast<uint16_t>((i + 1) >> 1);
    // The formula would give kMaxListPoints here, one past the last point, so the entry is set by
    // hand.
    m_stripIndices[2 * kMaxListPoints - 1] = kMaxListPoints - 1;
    // Raw storage: the staging is only ever copied into and read back up to what was copied, so its pages are
    // not touched (and not resident) until debug shapes are drawn.
    m_vertexStaging = static_cast<VertexPosColor*>(::operator new[](sizeof(VertexPosColor) * kStagingVertices));
    m_indexStaging = new uint16_t[kStagingIndices];
    m_instanceStaging = new BaseInst[kStagingInstances];
}

// Records and rays are held as raw pointers and must be deleted one by one; -1 clears the rays of
// all layers. The vertex staging came from a plain operator new[] call and has to go back through
// the matching operator delete[].
DebugGraphicUtils::~DebugGraphicUtils()
{
    ClearRecords();
    ClearRays(-1);
    DeleteBuffers();
    ::operator delete[](m_vertexStaging);
    delete[] m_indexStaging;
    delete[] m_instanceStaging;
}

void DebugGraphicUtils::CreateBuffers()
{
    // The first buffer stands for the whole set: DeleteBuffers nulls all of them together, so the
    // next call makes them all again. Without a device nothing is made and a later call tries
    // again.
    if (m_lineVertexBuffer || !Graphics::GetInstance())
        return;
    // Room for just the two vertices and two 16-bit indices that DrawLineImmediate writes.
    m_lineVertexBuffer = CreateVertexBuffer("debug_line", 32, false);
    m_lineIndexBuffer = CreateIndexBuffer("debug_line", 4, false);
    // 1024 bytes is only a starting size, since DebugFillBuffer resizes these four buffers to the
    // frame's data.
    m_linesVertexBuffer = CreateVertexBuffer("DebugGraphicsUtils_lines", 1024, true);
    m_linesIndexBuffer = CreateIndexBuffer("DebugGraphicsUtils_lines", 1024, true);
    m_trianglesVertexBuffer = CreateVertexBuffer("DebugGraphicsUtils_triangles", 1024, true);
    m_trianglesIndexBuffer = CreateIndexBuffer("DebugGraphicsUtils_triangles", 1024, true);
    // Made at full size because DrawInstancedRecords maps it without resizing; its limit check
    // keeps the data within kStagingInstances.
    m_matricesBuffer = CreateVertexBuffer("DebugGraphicsUtils_matricesTri", kStagingInstances * sizeof(BaseInst), true);
}

void DebugGraphicUtils::DeleteBuffers()
{
    // Loops over the addresses of the members so that each is nulled as well as deleted, which
    // CreateBuffers relies on.
    for (BufferObject** b : {&m_lineVertexBuffer, &m_lineIndexBuffer, &m_linesVertexBuffer, &m_linesIndexBuffer,
                             &m_trianglesVertexBuffer, &m_trianglesIndexBuffer, &m_matricesBuffer})
    {
        delete *b;
        *b = nullptr;
    }
    // The model's buffers go with the device; the model itself stays in the model cache.
    m_sphereModel.Forget();
}

// Layers and switch bytes are numbered differently, for example layer 3 uses byte 4. The result is
// -1 for a layer out of range and for layers 4 and 5, which have no switch.
int DebugGraphicUtils::SwitchOf(int layer) { return layer >= 0 && layer <= 8 ? kLayerSwitch[layer] : -1; }

bool DebugGraphicUtils::IsLayerEnabled(int layer) const
{
    if (layer < 0 || layer > 8)
    {
        // Once: a caller with a bad layer asks every frame.
        if (!m_invalidLayerReported)
        {
            m_invalidLayerReported = true;
            KV_ERROR_MSG(false, "Invalid layer.");
        }
        return false;
    }
    const int byte = SwitchOf(layer);
    // Layers 4 and 5 end here as disabled without a report, so shapes added to them are dropped.
    return byte >= 0 && switches[byte] != 0;
}

void DebugGraphicUtils::SetLayerEnabled(int layer, bool on)
{
    const int byte = SwitchOf(layer);
    if (byte >= 0)
        switches[byte] = on ? 1 : 0;
}

// Takes a switch byte and not a layer: 3 flips the switch of layer 8, not that of layer 3.
void DebugGraphicUtils::ToggleSwitch(int i)
{
    if (i >= 0 && i < kSwitchCount)
        switches[i] = switches[i] ? 0 : 1;
}

// --- adding geometry --------------------------------------------------------------------------------------

void DebugGraphicUtils::AddRenderData(RenderData*& record, int vertexCount, const VertexPosColor* vertices,
                                      int indexCount, const uint16_t* indices, int primitive, int layer)
{
    // Takes over the record. Afterwards it is either owned by m_records or deleted with the
    // caller's pointer set to null, so a caller that goes on using it must test the pointer first.
    if (!record)
        return;
    const bool ownData = !record->shared;
    // Shared records draw from GPU buffers and so may pass null arrays; other records need both.
    if (!IsLayerEnabled(layer) || vertexCount <= 0 || indexCount <= 0 || (ownData && (!vertices || !indices)))
    {
        delete record;
        record = nullptr;
        return;
    }
    record->primitive = primitive;
    record->layer = layer;
    m_records.Add(record);
    record->vertexCount = vertexCount;
    record->indexCount = indexCount;
    if (ownData)
    {
        // The data is copied because callers pass stack arrays or the point scratch, which the
        // next call overwrites.
        record->vertices = new VertexPosColor[vertexCount];
        std::memcpy(record->vertices, vertices, sizeof(VertexPosColor) * size_t(vertexCount));
        record->indices = new uint16_t[indexCount];
        std::memcpy(record->indices, indices, sizeof(uint16_t) * size_t(indexCount));
    }
}

// The result points at one scratch array shared by all calls, valid until the next conversion.
// Points beyond kMaxListPoints are ignored.
VertexPosColor* DebugGraphicUtils::ConvertPoints(const Vector3* points, int count, const Color* colour)
{
    const Color c = DebugColourOr(colour, Color(255, 255, 255, 255));
    for (int i = 0; i < count && i < kMaxListPoints; ++i)
        m_pointScratch[i] = DebugVertex(points[i], c);
    return m_pointScratch;
}

void DebugGraphicUtils::AddPoints(const Vector3* points, int count, int layer, const Color* colour, int pointSize)
{
    // All checks run before the conversion, so a disabled layer costs almost nothing.
    if (DebugListTooLong(count) || count < 1 || !points || !IsLayerEnabled(layer))
        return;
    AddPointVertices(ConvertPoints(points, count, colour), count, layer, pointSize);
}

void DebugGraphicUtils::AddPointVertices(const VertexPosColor* vertices, int count, int layer, int pointSize)
{
    if (DebugListTooLong(count))
        return;
    RenderData* record = new RenderData();
    record->pointSize = pointSize;
    AddRenderData(record, count, vertices, count, m_identityIndices, PRIM_POINTS, layer);
}

void DebugGraphicUtils::AddLine(const VertexPosColor& first, const VertexPosColor& second, int layer, int lineWidth)
{
    const VertexPosColor pair[2] = {first, second};
    AddLinePair(pair, layer, lineWidth);
}

void DebugGraphicUtils::AddLineFromPoints(const Vector3& from, const Vector3& to, int layer, const Color* colour,
                                          int lineWidth)
{
    const Color c = DebugColourOr(colour, Color(255, 255, 255, 255));
    AddLine(DebugVertex(from, c), DebugVertex(to, c), layer, lineWidth);
}

// Tests the layer before allocating, as single lines are added often, for instance once per ray.
void DebugGraphicUtils::AddLinePair(const VertexPosColor* vertices, int layer, int lineWidth)
{
    if (!IsLayerEnabled(layer))
        return;
    RenderData* record = new RenderData();
    record->lineWidth = lineWidth;
    AddRenderData(record, 2, vertices, 2, m_identityIndices, PRIM_LINES, layer);
}

void DebugGraphicUtils::AddLines(const Vector3* points, int count, int layer, const Color* colour, int lineWidth)
{
    if (DebugListTooLong(count) || count < 2 || !points || !IsLayerEnabled(layer))
        return;
    RenderData* record = new RenderData();
    record->lineWidth = lineWidth;
    // Points are taken in pairs, 0-1, 2-3 and so on: 6 points make three separate segments.
    AddRenderData(record, count, ConvertPoints(points, count, colour), count, m_identityIndices, PRIM_LINES, layer);
}

void DebugGraphicUtils::AddLineStrip(const Vector3* points, int count, int layer, const Color* colour,
                                     int lineWidth)
{
    if (DebugListTooLong(count) || count < 2 || !points || !IsLayerEnabled(layer))
        return;
    AddLineStripVertices(ConvertPoints(points, count, colour), count, layer, lineWidth);
}

void DebugGraphicUtils::AddLineStripVertices(const VertexPosColor* vertices, int count, int layer, int lineWidth)
{
    if (DebugListTooLong(count) || count < 2)
        return;
    RenderData* record = new RenderData();
    record->lineWidth = lineWidth;
    // A strip of n points has n - 1 segments and so 2n - 2 indices; 5 points give 8. The record is
    // thus already a line list and can share a draw with separate lines.
    AddRenderData(record, count, vertices, 2 * count - 2, m_stripIndices, PRIM_LINE_STRIP, layer);
}

// Shapes with the same buffers, primitive and colour are gathered in one record, and each further
// one adds just a transform. Ten equal spheres become one draw with ten instances.
void DebugGraphicUtils::AddShapeInstance(BufferObject* vertexBuffer, BufferObject* indexBuffer, int vertexCount,
                                         int indexCount, int primitive, const Color* colour, int layer,
                                         const Matrix& transform)
{
    if (!IsLayerEnabled(layer) || vertexCount <= 0 || indexCount <= 0)
        return;
    const Color c = DebugColourOr(colour, Color(255, 255, 255, 255));
    for (RenderData* record : m_records)
    {
        // The colour is part of the match because it is set once per draw, not per instance. The
        // layer is not compared, so shapes of different enabled layers can share a record.
        if (record->shared && record->primitive == primitive && record->sharedVertexBuffer == vertexBuffer &&
            record->sharedIndexBuffer == indexBuffer && record->colour == c)
        {
            record->instances.Add(BaseInst::FromMatrix(transform));
            return;
        }
    }
    RenderData* record = new RenderData();
    record->shared = 1;
    record->sharedVertexBuffer = vertexBuffer;
    record->sharedIndexBuffer = indexBuffer;
    record->colour = c;
    AddRenderData(record, vertexCount, nullptr, indexCount, nullptr, primitive, layer);
    // AddRenderData sets the pointer to null when it refuses the record.
    if (record)
        record->instances.Add(BaseInst::FromMatrix(transform));
}

void DebugGraphicUtils::AddPyramid(const Vector3& apex, const Vector3& u, const Vector3& v, int layer,
                                   const Color* colour, float height)
{
    if (!IsLayerEnabled(layer))
        return;
    const Color c = DebugColourOr(colour, Color(255, 255, 255, 255));
    // Moves the base away from the apex, at right angles to both u and v. With u = (1, 0, 0) and v
    // = (0, 0, 1) the direction is (0, 1, 0), so a positive height puts the base above the apex.
    const Vector3 lift = Vector3::Cross(v, u).Normalized() * height;
    const VertexPosColor vertices[5] = {
        DebugVertex(apex, c),
        DebugVertex(apex - u - v + lift, c),
        DebugVertex(apex - u + v + lift, c),
        DebugVertex(apex + u + v + lift, c),
        DebugVertex(apex + u - v + lift, c),
    };
    // Four side triangles that share the apex (vertex 0), then two that close the base.
    static const uint16_t kIndices[18] = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 2, 3, 1, 3, 4, 1};
    RenderData* record = new RenderData();
    AddRenderData(record, 5, vertices, 18, kIndices, PRIM_TRIANGLES, layer);
}

// --- rays ---------------------------------------------------------------------------------------------------

namespace
{
// Red goes in the top byte and alpha in the lowest: (255, 128, 0, 255) becomes 0xFF8000FF.
// DrawRays unpacks in the same order.
uint32_t DebugPackColour(const Color& c)
{
    return uint32_t(c.r) << 24 | uint32_t(c.g) << 16 | uint32_t(c.b) << 8 | uint32_t(c.a);
}
} // namespace

void DebugGraphicUtils::AddRaySegment(const Vector3& start, const Vector3& end, const Color* colour)
{
    if (!switches[kSwitchHelpers])
        return;
    Ray* ray = new Ray();
    ray->colour = DebugPackColour(DebugColourOr(colour, Color(255, 255, 255, 255)));
    // Segments count as layer 0, so ClearRays(0) removes them together with the rays of that
    // layer.
    ray->layer = 0;
    ray->start = start;
    ray->endOrDirection = end;
    ray->isSegment = 1;
    m_rays.Add(ray);
}

// The layer only selects what ClearRays removes; whether a ray is added and drawn depends on the
// helpers switch.
void DebugGraphicUtils::AddRay(const Vector3& start, const Vector3& direction, const Color* colour, int layer)
{
    if (!switches[kSwitchHelpers])
        return;
    Ray* ray = new Ray();
    ray->colour = DebugPackColour(DebugColourOr(colour, Color(255, 255, 255, 255)));
    ray->layer = layer;
    ray->start = start;
    // Kept as a direction; DrawRays works out the end point from kRayLength.
    ray->endOrDirection = direction;
    ray->isSegment = 0;
    m_rays.Add(ray);
}

// Compacts the list in place: the kept rays move down in their old order and the size is cut at
// the end. With layers 1, 2, 1, clearing layer 1 leaves the middle ray at index 0. A negative
// layer removes them all.
void DebugGraphicUtils::ClearRays(int layer)
{
    int kept = 0;
    for (int i = 0; i < m_rays.Length(); ++i)
    {
        Ray* ray = m_rays[i];
        if (layer < 0 || ray->layer == layer)
            delete ray;
        else
            m_rays[kept++] = ray;
    }
    m_rays.SetSize(kept);
}

// Adds a fresh line record for each ray on every call, since RenderShapes deletes the records
// while the rays stay.
void DebugGraphicUtils::DrawRays()
{
    for (const Ray* ray : m_rays)
    {
        const Color c(uint8_t(ray->colour >> 24), uint8_t(ray->colour >> 16), uint8_t(ray->colour >> 8),
                      uint8_t(ray->colour));
        // A ray is drawn as a segment of kRayLength times its direction, so a direction that is
        // not of unit length changes the drawn length.
        const Vector3 end = ray->isSegment ? ray->endOrDirection : ray->start + ray->endOrDirection * kRayLength;
        AddLine(DebugVertex(ray->start, c), DebugVertex(end, c), kLayerHelpers, kRayLineWidth);
    }
}

void DebugGraphicUtils::DrawRaysIfEnabled()
{
    if (switches[kSwitchHelpers])
        DrawRays();
}

// --- drawing ------------------------------------------------------------------------------------------------

void DebugGraphicUtils::ClearRecords()
{
    for (RenderData* record : m_records)
        delete record;
    m_records.SetSize(0);
}

// Appends one record to the CPU staging and moves v and i past it. On failure neither changes, so
// the record leaves no trace and a smaller one after it may still fit.
bool DebugGraphicUtils::StageRecord(const RenderData& record, int& v, int& i, int base)
{
    // Both stagings are checked; a record with an index outside its own vertices would read another
    // record's vertices (or past the frame's), so it is skipped as a whole.
    if (record.vertexCount + v >= kStagingVertices || record.indexCount + i > kStagingIndices ||
        record.indexCount <= 0)
    {
        KV_ERROR_MSG(false, kTooManyVertices);
        return false;
    }
    // All indices are checked before anything is copied, so a bad record is refused as a whole.
    for (int k = 0; k < record.indexCount; ++k)
    {
        if (record.indices[k] >= record.vertexCount)
        {
            OutputDebugText("\nbreak;");
            return false;
        }
    }
    std::memcpy(m_vertexStaging + v, record.vertices, sizeof(VertexPosColor) * size_t(record.vertexCount));
    // Rebases the index from the record's own vertices to the draw's first vertex. With v = 10 and
    // base = 4, index 1 becomes 7, that is vertex 11 of the staging.
    for (int k = 0; k < record.indexCount; ++k)
        m_indexStaging[i + k] = static_cast<uint16_t>(record.indices[k] + v - base);
    v += record.vertexCount;
    i += record.indexCount;
    return true;
}

namespace
{
// Fills a dynamic buffer with `bytes` of data (the next ring entry, grown as needed) and unmaps it.
void DebugFillBuffer(BufferObject* buffer, const void* data, uint32_t bytes)
{
    void* mapped = buffer->Resize(bytes);
    // A failed map skips the copy, but the buffer is unmapped either way.
    if (mapped)
        std::memcpy(mapped, data, bytes);
    buffer->Unmap();
}
} // namespace

// Draws the collected shapes with the scene's matrices and empties the record list, so shapes have
// to be added again for each frame. Device states and matrices are saved first and put back at the
// end.
void DebugGraphicUtils::RenderShapes()
{
    Graphics* d = Graphics::GetInstance();
    // Without a device the records are still dropped; otherwise they would pile up with every
    // frame.
    if (!d)
    {
        ClearRecords();
        return;
    }
    CreateBuffers();
    const Matrix savedView = d->GetViewMatrix();
    const Matrix savedProjection = d->GetProjectionMatrix();
    const DeviceStateSnapshot saved = d->CaptureStates();
    // Saved by itself, next to the snapshot, and put back after RestoreStates.
    StencilState* savedStencil = d->stencilState;

    d->blendState = BlendState::AlphaBlend;
    d->depthState = DepthState::WriteOnly;
    d->stencilState = StencilState::Disabled;
    d->rasterizerState = RasterizerState::CullNone;
    d->SetPendingTexture(0, GetSceneWhiteTexture());
    for (float& c : d->color)
        c = 1.0f;
    Scene* scene = GetScene();
    // Without a scene or a camera, the matrices already set on the device stay in use.
    if (scene && scene->camera)
        d->SetViewMatrix(scene->camera->view);
    if (scene)
        d->SetProjectionMatrix(scene->projection);

    // Points then lines into one staging; points are indexed from 0, lines from their own first vertex.
    int v = 0, i = 0;
    for (const RenderData* record : m_records)
        if (!record->shared && record->primitive == PRIM_POINTS)
            StageRecord(*record, v, i, 0);
    // Marks where points end and lines begin, in vertices and in indices; the two draws below
    // split the shared buffers there.
    const int pv = v, pi = i;
    for (const RenderData* record : m_records)
        if (!record->shared && (record->primitive == PRIM_LINES || record->primitive == PRIM_LINE_STRIP))
            StageRecord(*record, v, i, pv);
    // Nothing is uploaded when no record was staged, or when the buffers could not be made.
    if (i > 0 && m_linesVertexBuffer)
    {
        DebugFillBuffer(m_linesVertexBuffer, m_vertexStaging, uint32_t(v) * sizeof(VertexPosColor));
        DebugFillBuffer(m_linesIndexBuffer, m_indexStaging, uint32_t(i) * sizeof(uint16_t));
        d->SetCurrentBuffer(m_linesVertexBuffer);
        d->SetCurrentBuffer(m_linesIndexBuffer);
        if (pv > 0)
            d->DrawIndexedPosColor(DRAW_POINTS, DebugOffset(0), DebugOffset(0), pi, Matrix::Identity);
        // The line indices count from pv, so the vertex pointer has to start at that vertex too.
        // With pv = 4 and 16-byte vertices it starts at byte 64.
        if (i - pi > 0)
            d->DrawIndexedPosColor(DRAW_LINES, DebugOffset(uintptr_t(pv) * sizeof(VertexPosColor)),
                                   DebugOffset(uintptr_t(pi) * sizeof(uint16_t)), i - pi, Matrix::Identity);
    }

    // The staging can be reused at once because the points and lines have already been copied to
    // their buffers.
    v = 0;
    i = 0;
    for (const RenderData* record : m_records)
        if (!record->shared && record->primitive == PRIM_TRIANGLES)
            StageRecord(*record, v, i, 0);
    if (i > 0 && m_trianglesVertexBuffer)
    {
        DebugFillBuffer(m_trianglesVertexBuffer, m_vertexStaging, uint32_t(v) * sizeof(VertexPosColor));
        DebugFillBuffer(m_trianglesIndexBuffer, m_indexStaging, uint32_t(i) * sizeof(uint16_t));
        d->SetCurrentBuffer(m_trianglesVertexBuffer);
        d->SetCurrentBuffer(m_trianglesIndexBuffer);
        d->DrawIndexedPosColor(DRAW_TRIANGLES, DebugOffset(0), DebugOffset(0), i, Matrix::Identity);
    }

    // Has to run before ClearRecords, as it reads the instances out of the records.
    DrawInstancedRecords();
    ClearRecords();

    d->RestoreStates(saved);
    d->stencilState = savedStencil;
    d->SetViewMatrix(savedView);
    d->SetProjectionMatrix(savedProjection);
}

// Works in two passes: the first packs the transforms of all shared records into one array and
// notes where each record starts, the second draws each record from its part of the single
// uploaded buffer.
void DebugGraphicUtils::DrawInstancedRecords()
{
    Graphics* d = Graphics::GetInstance();
    int s = 0;
    for (RenderData* record : m_records)
    {
        // -1 marks a record as not staged, and the drawing pass skips it.
        record->instanceStart = -1;
        if (!record->shared || record->indexCount <= 0 || record->instances.IsEmpty())
            continue;
        if (s + record->instances.Length() >= kStagingInstances)
        {
            OutputDebugText("\nout of mats space");
            // Only this record is left out; a later one with fewer instances may still fit.
            continue;
        }
        record->instanceStart = s;
        std::memcpy(m_instanceStaging + s, record->instances.begin(),
                    sizeof(BaseInst) * size_t(record->instances.Length()));
        s += record->instances.Length();
    }
    if (s <= 0 || !m_matricesBuffer)
        return;
    // One upload serves all the records, so it has to be finished before the first draw.
    void* mapped = m_matricesBuffer->MapNext();
    if (mapped)
        std::memcpy(mapped, m_instanceStaging, sizeof(BaseInst) * size_t(s));
    m_matricesBuffer->Unmap();
    for (const RenderData* record : m_records)
    {
        // A shape made before any device has no GPU buffers to draw from.
        if (record->instanceStart < 0 || !record->shared || !record->sharedVertexBuffer || !record->sharedIndexBuffer)
            continue;
        // The shape's colour goes in as the device colour, converted from bytes to 0..1.
        d->color[0] = record->colour.r * ColorByteToUnit;
        d->color[1] = record->colour.g * ColorByteToUnit;
        d->color[2] = record->colour.b * ColorByteToUnit;
        d->color[3] = record->colour.a * ColorByteToUnit;
        d->SetPendingTexture(0, GetSceneWhiteTexture());
        // A vertex buffer made current is also the second stream: the matrices go second.
        d->SetCurrentBuffer(record->sharedVertexBuffer);
        d->SetCurrentBuffer(record->sharedIndexBuffer);
        d->SetSecondStreamBuffer(m_matricesBuffer);
        // The shape's vertices start at 0 in its own buffer, the transforms at this record's first
        // instance: start 5 with twelve floats each is byte 240.
        const void* streams[2] = {DebugOffset(0), DebugOffset(uintptr_t(record->instanceStart) * sizeof(BaseInst))};
        d->DrawIndexedInstancedPosColor(record->primitive, streams, record->indexCount, record->instances.Length());
        // Back to white, so that this shape's colour does not tint what is drawn next.
        for (float& c : d->color)
            c = 1.0f;
    }
}

// Draws one line straight away, without a record, a layer test or the staging arrays. It uses its
// own small buffers and whatever view and projection the device has at that moment.
void DebugGraphicUtils::DrawLineImmediate(const Vector3& from, const Vector3& to, const Color* colour)
{
    Graphics* d = Graphics::GetInstance();
    if (!d)
        return;
    CreateBuffers();
    const Color c = DebugColourOr(colour, Color(255, 255, 255, 255));
    // The vertices are written only if the map succeeded, and the same holds for the indices
    // below.
    if (auto* vertices = static_cast<VertexPosColor*>(m_lineVertexBuffer->MapNext()))
    {
        vertices[0] = DebugVertex(from, c);
        vertices[1] = DebugVertex(to, c);
    }
    m_lineVertexBuffer->Unmap();
    if (auto* indices = static_cast<uint16_t*>(m_lineIndexBuffer->MapNext()))
    {
        indices[0] = 0;
        indices[1] = 1;
    }
    m_lineIndexBuffer->Unmap();
    d->blendState = BlendState::Opaque;
    d->rasterizerState = RasterizerState::CullNone;
    // Both buffers have to be current before the draw, whose zero pointers are offsets into them.
    d->SetCurrentBuffer(m_lineVertexBuffer);
    d->SetCurrentBuffer(m_lineIndexBuffer);
    d->color[0] = 1.0f;
    d->color[1] = 123.0f / 255.0f;
    d->color[2] = 123.0f / 255.0f;
    d->color[3] = 0.5f;
    d->SetLineWidth(kImmediateLineWidth);
    d->DrawIndexedPosColor(DRAW_LINES, DebugOffset(0), DebugOffset(0), 2, Matrix::Identity);
}

// --- the device's coloured draws ----------------------------------------------------------------------------

void Graphics::DrawIndexedPosColor(int32_t mode, const void* vertices, const void* indices, int32_t count,
                                   const Matrix& world)
{
    // Without a loaded colour program or with no indices, nothing is drawn and no state is
    // touched.
    GpuProgram* program = programs[kProgramColor];
    if (!program || count <= 0)
        return;
    // The program is bound first, while the argument is evaluated, and its result tells
    // SetObjectMatrix where the matrix goes.
    SetObjectMatrix(world, BindProgram(program));
    SetVertices(VertexBufferType::PosColor, vertices);
    DrawIndexed16(mode, indices, count);
}

void Graphics::DrawIndexedInstancedPosColor(int32_t mode, const void* const streams[2], int32_t count,
                                            int32_t instances)
{
    GpuProgram* program = programs[kProgramInstancedColor];
    if (!program || count <= 0 || instances <= 0)
        return;
    // No object matrix is set here, because each instance brings its own transform in the second
    // stream.
    BindProgram(program);
    SetVertices(VertexBufferType::PosColor, streams[0]);
    SetVertices(VertexBufferType::InstVec3x4, streams[1]);
    // The null index pointer is offset 0, so indices are read from the start of the current index
    // buffer.
    DrawIndexed16Instanced(mode, nullptr, count, instances);
}

void DrawPosColorFromMemory(int mode, const VertexPosColor* vertices, const uint16_t* indices, int count,
                            const Matrix& world)
{
    // Does nothing without a device or if either array is null. The arrays are read from the
    // caller's memory, so they must hold valid data during the call.
    Graphics* d = Graphics::GetInstance();
    if (!d || !vertices || !indices)
        return;
    // Client memory: the placeholders make the pointers plain addresses.
    d->SetCurrentBuffer(BufferObject::DefaultVertex);
    d->SetCurrentBuffer(BufferObject::DefaultIndex);
    d->DrawIndexedPosColor(mode, vertices, indices, count, world);
}
