/*
 * Culls environment objects for one view and draws what is left as instances. Update runs a cell
 * filter, lets FillBatches turn the accepted cells into records and batches, and uploads the
 * records; the draw methods then walk those batches, so they show what the last Update left.
 * Renderers share state outside themselves: a cell's visibility, the manager's texture buckets and
 * the pivot translations in the rotation table hold whatever the view that worked last wrote
 * there. Without a device or batches the passes draw no props.
 */
#include "SDK/GroundAssets/EnvObjects/EnvInstanceRenderer.h"

#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjectCell.h"
#include "SDK/GroundAssets/EnvObjects.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr float kQuarterPi = 0.7853982f;
// Stride of the instance stream: batch offsets and the upload size are both counted in it.
constexpr uint32_t kRecordBytes = sizeof(InstancePosRot);

// Tests a cell the filter accepted against the frustum and keeps the result in the cell.
bool EnvCellVisible(const Frustum& frustum, EnvObjectCell& cell)
{
    const CenteredBox box(cell.centre, cell.half);
    // A yes or no is enough for a lone object. FRUSTUM_INSIDE also spares it the object test in
    // FillBatches, which runs only for cells marked FRUSTUM_INTERSECTS.
    if (cell.objects.Length() == 1)
        cell.visibility = frustum.IntersectsBox(box) ? FRUSTUM_INSIDE : FRUSTUM_OUTSIDE;
    else
        cell.visibility = frustum.ClassifyBox(box);
    return cell.visibility != FRUSTUM_OUTSIDE;
}

// The draw modes of one part.
enum EnvDrawMode
{
    kModeByKind,      // the main textured pass
    kModeTransformed, // shadow depth
    kModeTinted,      // slot 4, swaying with the manager's clock
    kModeLow,         // slot 5 (VertexPosTex)
    kModeEmissive,    // lamps
};
} // namespace

// Cells at lod 0 are dropped before the frustum test, so their visibility keeps an older value.
// The result counts removed and hidden objects too, which makes it an upper bound for the records:
// a near cell of 3 and a far cell of 5 give 8.
int EnvFilterMainView(const Frustum& frustum, EnvObjects* manager, Array<EnvObjectCell*>& nearCells,
                      Array<EnvObjectCell*>& farCells)
{
    int n = 0;
    for (EnvObjectCell* cell : manager->cells)
    {
        if (cell->lod == 0 || !EnvCellVisible(frustum, *cell))
            continue;
        (cell->lod == 1 ? nearCells : farCells).Add(cell);
        n += cell->objects.Length();
    }
    return n;
}

int EnvFilterShadow(const Frustum& frustum, EnvObjects* manager, Array<EnvObjectCell*>& nearCells,
                    Array<EnvObjectCell*>& farCells)
{
    int n = 0;
    for (EnvObjectCell* cell : manager->cells)
    {
        if (!cell->model || !cell->model->castsShadow || cell->lod == 0 || !EnvCellVisible(frustum, *cell))
            continue;
        // A lod 1 cell past the quarter distance is not dropped but drawn with its far parts: with
        // a middleLodDistance of 200, one at 40 goes to the near list and one at 60 to the far
        // list.
        const bool near = cell->lod == 1 && cell->distance < cell->model->middleLodDistance * 0.25f;
        (near ? nearCells : farCells).Add(cell);
        n += cell->objects.Length();
    }
    return n;
}

// The height test compares centre with half height: centre 5 and half 3 put the bottom at 2, so
// the cell is skipped, while centre 5 and half 8 reach down to -3 and stay.
int EnvFilterWaterA(const Frustum& frustum, EnvObjects* manager, Array<EnvObjectCell*>& nearCells,
                    Array<EnvObjectCell*>& farCells)
{
    int n = 0;
    for (EnvObjectCell* cell : manager->cells)
    {
        // A cell wholly above the sea (its box's bottom above height 0) is left to the reflection of the sky.
        if (cell->lod == 0 || cell->centre.y > cell->half.y || !EnvCellVisible(frustum, *cell))
            continue;
        (cell->lod == 1 ? nearCells : farCells).Add(cell);
        n += cell->objects.Length();
    }
    return n;
}

// The near list is left unfilled, so the far parts are used even for lod 1 cells.
int EnvFilterWaterB(const Frustum& frustum, EnvObjects* manager, Array<EnvObjectCell*>&,
                    Array<EnvObjectCell*>& farCells)
{
    int n = 0;
    for (EnvObjectCell* cell : manager->cells)
    {
        // A cell without a model gets a middle distance of 0 and so fails the distance test below
        // unless its distance is 0.
        const float middle = cell->model ? cell->model->middleLodDistance : 0.0f;
        // Looser in height than EnvFilterWaterA: centre 5 and half 3 pass here, since 5 is not
        // above 6, though the bottom is at 2. In distance it is tighter: a middle distance of 200
        // drops what lies beyond 50.
        if (cell->lod == 0 || cell->centre.y > 2.0f * cell->half.y || cell->distance > middle * 0.25f ||
            !EnvCellVisible(frustum, *cell))
            continue;
        farCells.Add(cell);
        n += cell->objects.Length();
    }
    return n;
}

EnvInstanceRenderer::EnvInstanceRenderer(EnvObjects* owner) : manager(owner) { Reset(); }

EnvInstanceRenderer::~EnvInstanceRenderer() { delete instanceBuffer; }

// Keeps the instance buffer, the records and the rebuild counter; only the cached result goes. The
// null lastManager is what forces the next Update to rebuild, because no manager it could accept
// compares equal to it.
void EnvInstanceRenderer::Reset()
{
    for (int i = 0; i < 2; ++i)
    {
        nearCells[i].Clear();
        farCells[i].Clear();
    }
    nearBatches.Clear();
    farBatches.Clear();
    lastManager = nullptr;
    lastSerial = 0;
    lastRevision = 0;
    instanceCount = 0;
    writtenCount = 0;
    listIndex = 0;
    objectCount = 0;
    // Only a defined starting value: Update compares lastManager first and so never reaches this
    // frustum before replacing it.
    cachedFrustum.Update(Matrix::Identity, Matrix::Identity);
}

// Cleans both pairs of lists, the one in use and the spare one, which may still hold cells of the
// rebuild before. Going from the end keeps the indices still to be visited valid after a removal.
void EnvInstanceRenderer::ForgetCell(const EnvObjectCell* cell)
{
    for (int i = 0; i < 2; ++i)
        for (Array<EnvObjectCell*>* list : {&nearCells[i], &farCells[i]})
            for (int k = list->Length() - 1; k >= 0; --k)
                if ((*list)[k] == cell)
                    list->RemoveAt(k);
}

bool EnvInstanceRenderer::NamesCell(const EnvObjectCell* cell) const
{
    for (const Array<EnvObjectCell*>* list : {&nearCells[listIndex], &farCells[listIndex]})
        for (const EnvObjectCell* named : *list)
            if (named == cell)
                return true;
    return false;
}

// The filter is not part of the comparison, so passing another one does not by itself cause a
// rebuild; keep one filter per renderer. While anything is in the manager's falls, each call
// rebuilds, and a null manager also rebuilds each time, to an empty result.
bool EnvInstanceRenderer::Update(const Frustum& frustum, EnvCellFilter filter)
{
    EnvObjects* m = manager;
    const Scene* scene = GetScene();
    const float fov = scene ? scene->fov : SCENE_DEFAULT_FOV;
    // A field of view of 45 degrees or more gives the full tolerance of 1, half of that gives
    // 0.55, and zero gives 0.1. In a narrow view the same shift covers more of the picture, so the
    // cache is given up sooner.
    const float tolerance = 0.1f + 0.9f * std::clamp(fov / kQuarterPi, 0.0f, 1.0f);
    // The build serial stands for the manager's identity too: a manager made where a deleted one lived
    // must not inherit its batches (they name the deleted models).
    if (m && m == lastManager && m->buildSerial == lastSerial && m->revision == lastRevision &&
        m->objects.Length() == objectCount && m->falls.IsEmpty() && frustum.IsSimilar(cachedFrustum, tolerance, 0.99f))
        return false;

    const int next = 1 - listIndex;
    nearCells[next].Clear();
    farCells[next].Clear();
    // With no manager or no filter the count is 0, and the rebuild ends below with empty batches.
    const int n = m && filter ? filter(frustum, m, nearCells[next], farCells[next]) : 0;
    lastManager = m;
    lastSerial = m ? m->buildSerial : 0;
    lastRevision = m ? m->revision : 0;
    // Must be set before FillBatches runs, which tests the objects of straddling cells against
    // this copy and not against the argument.
    cachedFrustum = frustum;
    listIndex = next;
    instanceCount = n;
    objectCount = m ? m->objects.Length() : 0;
    nearBatches.Clear();
    farBatches.Clear();
    writtenCount = 0;
    drawCalls = 0;
    ++rebuildCount;
    if (n < 1)
        return true;

    // Sized for the filter's upper bound; FillBatches takes the size as its capacity, so the tail
    // may hold unused or old records past writtenCount.
    records.resize(size_t(n));
    // Near and far records share one buffer, the far ones following directly: after 3 near records
    // the first far batch starts at byte 180.
    int written = FillBatches(nearCells[next], nearBatches, 0);
    written = FillBatches(farCells[next], farBatches, written);
    writtenCount = written;
    // Without a device the batches and records still exist in memory and can be read through the
    // getters; the passes stop at the missing device.
    if (written < 1 || !Graphics::GetInstance())
        return true;
    if (!instanceBuffer)
        instanceBuffer = CreateBufferObject(BUFFER_TARGET_VERTEX, "EnvObjects inst", nullptr, 1024, true);
    // The batches may stay here, since BindBuffers refuses to draw while there is no instance
    // buffer.
    if (!instanceBuffer)
        return true;
    // Covers the written records only, not the reserved ones: 20 records take 1200 bytes.
    const uint32_t bytes = uint32_t(written) * kRecordBytes;
    // A dynamic buffer moves to the next of its three GL buffers on every fill: the records the device may
    // still be reading for the previous frame stay untouched.
    void* mapped = bytes > instanceBuffer->GetSize() ? instanceBuffer->Resize(bytes) : instanceBuffer->MapNext();
    if (mapped)
    {
        std::memcpy(mapped, records.data(), bytes);
        instanceBuffer->Unmap();
    }
    else
    {
        // Nothing to draw from: the batches would read records that are not there.
        nearBatches.Clear();
        farBatches.Clear();
    }
    return true;
}

// Neighbouring cells of one model share a batch, so the cells must come in model order or a model
// is split over several batches. Starting at 0, two cells of one model with 2 and 3 visible
// objects and a cell of another with 4 give a batch at byte 0 with 5 instances and one at byte 300
// with 4.
int EnvInstanceRenderer::FillBatches(const Array<EnvObjectCell*>& cells, Array<InstanceBatch>& batches, int written)
{
    const int capacity = int(records.size());
    InstanceBatch open;
    int openStart = written;
    auto close = [&]() {
        // A batch without a model or without records is never added. The draws depend on it: they
        // follow batch.model without a null test.
        if (open.model && written > openStart)
        {
            open.instanceCount = written - openStart;
            batches.Add(open);
        }
    };
    for (EnvObjectCell* cell : cells)
    {
        if (!open.model || cell->model != open.model)
        {
            close();
            open = InstanceBatch{cell->model, uint32_t(written) * kRecordBytes, 0};
            openStart = written;
        }
        for (EnvObject* object : cell->objects)
        {
            // Broken props and the holed stand-ins' originals stay in their cells until they leave.
            if (object->IsRemoved() || written >= capacity)
                continue;
            // Only a cell that straddles the frustum needs its objects tested one by one; for a
            // cell wholly inside, the cell's own test has settled it.
            if (cell->visibility == FRUSTUM_INTERSECTS &&
                !cachedFrustum.IntersectsBox(CenteredBox(object->GetBoundsCentre(), object->GetBoundsHalf())))
                continue;
            // The shaders turn a local point p into (row0 . p, row1 . p, row2 . p) + position: the rows are
            // the columns of the engine's matrix.
            const Matrix& t = object->GetTransform();
            InstancePosRot& r = records[size_t(written)];
            r.rows[0] = Vector4(t.m[0], t.m[4], t.m[8], 0.0f);
            r.rows[1] = Vector4(t.m[1], t.m[5], t.m[9], 0.0f);
            r.rows[2] = Vector4(t.m[2], t.m[6], t.m[10], 0.0f);
            // The height offset and the cell's bias go into the record alone; the object's own
            // matrix stays as it is.
            r.position = Vector3(t.m[12], t.m[13] + object->GetHeightOffset() + cell->heightBias, t.m[14]);
            ++written;
        }
    }
    // No later model change closes the last batch, so it is closed here.
    close();
    return written;
}

// Must succeed before a draw is issued: the offsets in EnvInstancedDraw count from the start of
// the buffers bound here.
bool EnvInstanceRenderer::BindBuffers(const EnvModelGeneric* model)
{
    Graphics* device = Graphics::GetInstance();
    // A model whose geometry never reached the shared buffers (no device at its build) has nothing to draw.
    if (!device || !model || !model->vertexBuffer || !model->indexBuffer || !instanceBuffer)
        return false;
    device->SetCurrentBuffer(model->vertexBuffer);
    device->SetCurrentBuffer(model->indexBuffer);
    device->SetSecondStreamBuffer(instanceBuffer);
    return true;
}

// The slot selects the index count and the ranges, the mode selects the program. Only kModeByKind
// and kModeTransformed use the transform; the other modes ignore it.
bool EnvInstanceRenderer::DrawPart(const EnvModelPart* part, int slot, const InstanceBatch& batch, int mode,
                                   const Matrix* transform)
{
    const int indices = part->subMeshes.IndexCount(slot);
    if (indices <= 0 || batch.instanceCount <= 0 || !BindBuffers(batch.model))
        return false;
    EnvInstancedDraw draw;
    draw.vertexSource = part->ranges[slot].vertexByteOffset;
    draw.instanceSource = batch.instanceOffset;
    draw.indexSource = part->ranges[slot].indexByteOffset;
    draw.indexCount = indices;
    draw.instanceCount = batch.instanceCount;
    bool drawn = false;
    switch (mode)
    {
    case kModeByKind:
        drawn = DrawEnvInstancedByKind(draw, transform, part->kind, batch.model->alternateProgram != 0);
        break;
    case kModeTransformed:
        drawn = DrawEnvInstancedTransformed(draw, transform);
        break;
    case kModeTinted:
        drawn = DrawEnvInstancedTinted(draw, manager ? &manager->clock : nullptr);
        break;
    case kModeLow:
        drawn = DrawEnvInstancedLow(draw);
        break;
    case kModeEmissive:
        // The emissive program of the table (kind 3) lights the lamp's texture, in the lamp's colour of this
        // moment, whatever the scene's light.
        drawn = DrawEnvInstancedLamp(draw, EnvLightColours[std::clamp<int>(part->lampCount, 0, 4)]);
        break;
    default:
        break;
    }
    // Adds 1 for a draw that was issued and 0 for one that was refused.
    drawCalls += drawn;
    return drawn;
}

// The buckets are the manager's and serve as scratch space, hence the reset before filling. Their
// entries point into nearBatches and farBatches, so neither array may change until the loop at the
// end is done.
void EnvInstanceRenderer::DrawBuckets(bool allFar)
{
    Graphics* device = Graphics::GetInstance();
    if (!device || !manager)
        return;
    for (TextureBucket* bucket : manager->buckets)
        bucket->Reset();
    auto fill = [](const Array<InstanceBatch>& batches, int solidSlot, int movingSlot) {
        for (const InstanceBatch& batch : batches)
            for (int k : {solidSlot, movingSlot})
                for (EnvModelPart* part : batch.model->slotParts[k])
                    if (TextureBucket* bucket = part->textureBucket)
                    {
                        bucket->slots[k].Push(part, &batch);
                        // Counts the part's area once per batch, however many instances the batch
                        // has: a batch of 1 weighs as much as one of 50.
                        bucket->weight += part->subMeshes.Area(k);
                    }
    };
    if (!allFar)
        fill(nearBatches, 0, 2);
    else
        fill(nearBatches, 1, 3);
    fill(farBatches, 1, 3);
    Array<TextureBucket*> order;
    // A bucket whose parts have no area still counts if it has entries; testing the weight alone
    // would lose those parts.
    for (TextureBucket* bucket : manager->buckets)
        if (bucket->weight > 0.0f || bucket->slots[0].count || bucket->slots[1].count || bucket->slots[2].count ||
            bucket->slots[3].count)
            order.Add(bucket);
    // Large surfaces drawn first can hide later ones from the depth test's point of view. The
    // stable sort leaves buckets of equal weight in the manager's order.
    std::stable_sort(order.begin(), order.end(),
                     [](const TextureBucket* a, const TextureBucket* b) { return a->weight > b->weight; });
    for (TextureBucket* bucket : order)
    {
        device->BindTexture(bucket->texture, 0);
        for (int k = 0; k < 4; ++k)
        {
            const TextureBucketList& list = bucket->slots[k];
            for (int e = 0; e < list.count; ++e)
            {
                const EnvModelPart* part = list.entries[e].part;
                const auto* batch = static_cast<const InstanceBatch*>(list.entries[e].batch);
                if (k < 2)
                {
                    DrawPart(part, k, *batch, kModeByKind, batch->model->transform);
                    continue;
                }
                // The moving slots turn about their pivot: the rotation-table matrix of the part's slot with
                // the pivot as its translation.
                Matrix& pivot = EnvRotationTable[part->rotationSlot % (kEnvRotationRecords * 4)];
                // Writes into the shared table itself. Parts with the same rotation slot overwrite
                // each other's translation, so it has to be set directly before each draw and
                // cannot be prepared for several parts ahead.
                pivot.SetTranslation(k == 2 ? part->slot2Translation : part->slot3Translation);
                DrawPart(part, k, *batch, kModeByKind, &pivot);
            }
        }
    }
}

// Walks the cells and not the batches because it needs the objects themselves. FillBatches makes
// records for these models as well, and the resulting batches let a pass begin even when no other
// model is in view.
void EnvInstanceRenderer::DrawPartless(bool depthOnly)
{
    if (!manager)
        return;
    for (const Array<EnvObjectCell*>* list : {&nearCells[listIndex], &farCells[listIndex]})
        for (EnvObjectCell* cell : *list)
        {
            if (!cell->model || !(cell->model->allParts.count == 0))
                continue;
            for (EnvObject* object : cell->objects)
                if (!object->IsRemoved() &&
                    (cell->visibility != FRUSTUM_INTERSECTS ||
                     cachedFrustum.IntersectsBox(CenteredBox(object->GetBoundsCentre(), object->GetBoundsHalf()))))
                    drawCalls += EnvDrawSourceModel(object, depthOnly);
        }
}

// The device set for an opaque pass with the given culling; null when there is no device or nothing to draw.
Graphics* EnvInstanceRenderer::BeginOpaquePass(RasterizerState* cull)
{
    Graphics* device = Graphics::GetInstance();
    if (!device || (nearBatches.IsEmpty() && farBatches.IsEmpty()))
        return nullptr;
    device->rasterizerState = cull;
    device->blendState = BlendState::Opaque;
    device->depthState = DepthState::TestWriteLess;
    return device;
}

void EnvInstanceRenderer::DrawMain()
{
    if (BeginOpaquePass(RasterizerState::CullNone))
    {
        DrawBuckets(false);
        DrawPartless(false);
    }
    // The traffic does not depend on the props: the hangar has vehicles and no props.
    if (manager && manager == lastManager)
        manager->DrawTraffic();
}

void EnvInstanceRenderer::DrawEmissive()
{
    Graphics* device = Graphics::GetInstance();
    if (!device || (nearBatches.IsEmpty() && farBatches.IsEmpty()))
        return;
    device->depthState = DepthState::TestLess;
    auto lamps = [&](const Array<InstanceBatch>& batches, bool far) {
        for (const InstanceBatch& batch : batches)
            for (EnvModelPart* part : far ? batch.model->slot5Lamp : batch.model->slot4Lamp)
            {
                // The same clamp as in DrawPart, so the entry tested for darkness is the one the
                // lamp is drawn with.
                const int k = std::clamp<int>(part->lampCount, 0, 4);
                // A lamp that is off this moment (a blink's dark second, a pulse's rest) is not drawn.
                if (EnvLightColours[k].x < 0.01f)
                    continue;
                // Lamp counts 0 to 2 add their light, 3 and 4 are blended by alpha; only 4 shows
                // both faces.
                device->blendState = k <= 2 ? BlendState::Additive : BlendState::AlphaBlend;
                device->rasterizerState = k <= 3 ? RasterizerState::CullBack : RasterizerState::CullNone;
                device->BindTexture(far ? part->textureC : part->textureB, 0);
                // A far lamp goes through the low program, which gets no colour: the table only
                // decides whether it is drawn. A near lamp is also coloured by it.
                DrawPart(part, far ? 5 : 4, batch, far ? kModeLow : kModeEmissive, nullptr);
            }
    };
    lamps(farBatches, true);
    lamps(nearBatches, false);
    // The lamps chose culling and blending one by one, so both are put back to fixed values for
    // whatever is drawn next.
    device->rasterizerState = RasterizerState::CullBack;
    device->blendState = BlendState::Opaque;
}

void EnvInstanceRenderer::DrawSecondary() { DrawSecondaryParts(RasterizerState::CullBack); }

// The secondary parts (slot 4 near, slot 5 far) with the culling the pass wants.
void EnvInstanceRenderer::DrawSecondaryParts(RasterizerState* cull)
{
    Graphics* device = BeginOpaquePass(cull);
    if (!device)
        return;
    for (const InstanceBatch& batch : nearBatches)
        for (EnvModelPart* part : batch.model->slot4NoLamp)
        {
            device->BindTexture(part->textureB, 0);
            DrawPart(part, 4, batch, kModeTinted, nullptr);
        }
    for (const InstanceBatch& batch : farBatches)
        for (EnvModelPart* part : batch.model->slot5NoLamp)
        {
            device->BindTexture(part->textureC, 0);
            DrawPart(part, 5, batch, kModeLow, nullptr);
        }
}

// Near batches use their far slots here too. Models without parts and the traffic are left out of
// this pass.
void EnvInstanceRenderer::DrawMainLow()
{
    if (!BeginOpaquePass(RasterizerState::CullNone))
        return;
    DrawBuckets(true);
}

void EnvInstanceRenderer::DrawSecondaryLow()
{
    Graphics* device = BeginOpaquePass(RasterizerState::CullBack);
    if (!device)
        return;
    for (const Array<InstanceBatch>* batches : {&nearBatches, &farBatches})
        for (const InstanceBatch& batch : *batches)
            for (EnvModelPart* part : batch.model->slot5NoLamp)
            {
                device->BindTexture(part->textureC, 0);
                DrawPart(part, 5, batch, kModeLow, nullptr);
            }
}

// Solid slots come first, with merged draws, then the moving slots part by part, then the models
// without parts, depth only.
void EnvInstanceRenderer::DrawShadow()
{
    Graphics* device = Graphics::GetInstance();
    if (!device || (nearBatches.IsEmpty() && farBatches.IsEmpty()))
        return;
    // Thin props (fences, boards) are single planes: both faces cast.
    device->rasterizerState = RasterizerState::CullNone;
    device->blendState = BlendState::Opaque;
    device->depthState = DepthState::TestWriteLess;
    auto solid = [&](const Array<InstanceBatch>& batches, int slot) {
        for (const InstanceBatch& batch : batches)
        {
            // One bind serves the whole batch, since its parts lie in the buffers of one model.
            // The merged draws below bypass DrawPart and rely on it.
            if (!BindBuffers(batch.model))
                continue;
            const EnvPartList& parts = batch.model->slotParts[slot];
            // Parts that follow each other in one window of the shared buffers go in one draw.
            for (int i = 0; i < parts.count;)
            {
                const EnvModelPart* first = parts[i];
                int indices = first->subMeshes.IndexCount(slot);
                // Where the next part must start to be joined on. Indices take 2 bytes and an odd
                // count is followed by 3 padding indices: 9 indices at byte 0 end at 24, just as
                // 12 do.
                uint32_t end = first->ranges[slot].indexByteOffset + uint32_t(indices + (indices & 1 ? 3 : 0)) * 2;
                int j = i + 1;
                for (; j < parts.count; ++j)
                {
                    const EnvModelPart* next = parts[j];
                    const int more = next->subMeshes.IndexCount(slot);
                    if (next->ranges[slot].vertexByteOffset != first->ranges[slot].vertexByteOffset ||
                        next->ranges[slot].indexByteOffset != end || more <= 0)
                        break;
                    // The padding triangle of an odd count is degenerate: drawing through it adds nothing.
                    indices += (indices & 1 ? 3 : 0) + more;
                    // Traced on: 9 indices at byte 0 and 6 at byte 24 become one draw of 9 + 3 + 6
                    // = 18 indices, ending at 36. The sum before each added part is even, so its
                    // parity always tells whether the last part was padded.
                    end += uint32_t(more + (more & 1 ? 3 : 0)) * 2;
                }
                if (indices > 0)
                {
                    EnvInstancedDraw draw;
                    draw.vertexSource = first->ranges[slot].vertexByteOffset;
                    draw.instanceSource = batch.instanceOffset;
                    draw.indexSource = first->ranges[slot].indexByteOffset;
                    draw.indexCount = indices;
                    draw.instanceCount = batch.instanceCount;
                    drawCalls += DrawEnvInstancedTransformed(draw, batch.model->transform);
                }
                // j is at least i + 1, so the loop advances even when the first part is empty.
                i = j;
            }
        }
    };
    solid(nearBatches, 0);
    solid(farBatches, 1);
    // Moving parts cannot be merged like the solid ones: each needs its own pivot matrix, again
    // written to the shared table just before its draw.
    auto moving = [&](const Array<InstanceBatch>& batches, int slot) {
        for (const InstanceBatch& batch : batches)
            for (EnvModelPart* part : batch.model->slotParts[slot])
            {
                Matrix& pivot = EnvRotationTable[part->rotationSlot % (kEnvRotationRecords * 4)];
                pivot.SetTranslation(slot == 2 ? part->slot2Translation : part->slot3Translation);
                DrawPart(part, slot, batch, kModeTransformed, &pivot);
            }
    };
    moving(nearBatches, 2);
    moving(farBatches, 3);
    DrawPartless(true);
}

void EnvInstanceRenderer::DrawShadowSecondary()
{
    // The cut-out programs: leaves and boards cast the shapes their alpha leaves, from either face.
    DrawSecondaryParts(RasterizerState::CullNone);
}
