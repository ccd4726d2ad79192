/*
 * Gathers the parts of an environment model, sorts them into per-slot lists, works out part bounds
 * and merges slot 0 geometry into one collision mesh. A part's sub-meshes have to be built before
 * it is added, because the sorting reads their index counts at that moment. The model deletes
 * parts through its two owning lists, while the slot lists only repeat pointers. Bounds need just
 * the counts and boxes in each slot, but the collision mesh reads the vertex and index arrays, so
 * it must be built before those are released into shared buffers.
 */
#include "SDK/GroundAssets/EnvObjects/EnvModelPart.h"

#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/Physics/PhysicsShape.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

Matrix EnvSwayMatrix = Matrix::Identity;

void EnvSubMeshSet::Clear()
{
    for (auto& s : packed)
        s.Clear();
    slot5.Clear();
}

// Adds sizes only: the arrays of this set stay untouched, so a set used as an accumulator owns no
// geometry. Returning the set lets calls be chained over several parts.
EnvSubMeshSet& EnvSubMeshSet::AccumulateSizes(const EnvModelPart& part)
{
    for (int k = 0; k < 5; ++k)
        packed[k].AccumulateSize(part.subMeshes.packed[k]);
    slot5.AccumulateSize(part.subMeshes.slot5);
    return *this;
}

int EnvSubMeshSet::GetIndexBytes() const
{
    int total = 0;
    for (int k = 0; k < kSlots; ++k)
        total += IndexCount(k);
    return total * 2;
}

// The factors must match the vertex layouts: 24 bytes for a packed vertex and 20 for slot 5's
// position and texture coordinates. With 100 packed vertices and 10 in slot 5 the result is 2400 +
// 200 = 2600.
int EnvSubMeshSet::GetVertexBytes() const
{
    int packedVertices = 0;
    for (int k = 0; k < 5; ++k)
        packedVertices += packed[k].vertexCount;
    return slot5.vertexCount * 20 + packedVertices * 24;
}

void EnvModelPart::Clear()
{
    subMeshes.Clear();
    for (auto& r : ranges)
        r = EnvDrawRange();
}

bool EnvModelPart::ComputeBounds()
{
    // The extremes start inverted, so the first box merged replaces them on each axis.
    Vector3 maxima(-1.0e37f, -1.0e37f, -1.0e37f);
    Vector3 minima(1.0e37f, 1.0e37f, 1.0e37f);
    bool any = false;
    for (int k = 0; k < EnvSubMeshSet::kSlots; ++k)
    {
        // The count is tested rather than the array because counts and bounds outlive the arrays
        // once a slot is copied to shared buffers. It also skips a cleared slot, whose old bounds
        // are still stored.
        if (subMeshes.VertexCount(k) <= 0)
            continue;
        Vector3 centre = subMeshes.Centre(k);
        // The animated slots are built in their meshes' local space.
        if (k == 2)
            centre = centre + slot2Translation;
        else if (k == 3)
            centre = centre + slot3Translation;
        maxima = Vector3::Max(maxima, centre + subMeshes.Half(k));
        minima = Vector3::Min(minima, centre - subMeshes.Half(k));
        any = true;
    }
    boundsCentre = (maxima + minima) * 0.5f;
    boundsHalf = (maxima - minima) * 0.5f;
    // With no slot merged the half extent is still -1.0e37, so a negative x alone shows that
    // nothing was found.
    if (boundsHalf.x < 0.0f)
    {
        boundsCentre = Vector3();
        boundsHalf = Vector3();
    }
    return any;
}

// Capacity runs 16, 32, 64 and so on. If the allocation fails, the list keeps its old storage and
// the part is not added.
void EnvPartList::Push(EnvModelPart* part)
{
    if (count >= capacity)
    {
        const int32_t grown = capacity == 0 ? 16 : capacity * 2;
        auto** storage = static_cast<EnvModelPart**>(std::malloc(sizeof(EnvModelPart*) * size_t(grown)));
        if (!storage)
            return;
        if (items)
            std::memcpy(storage, items, sizeof(EnvModelPart*) * size_t(count));
        std::free(items);
        items = storage;
        capacity = grown;
    }
    items[count++] = part;
}

// Frees the pointer array but not the parts it points to. The reset fields allow a second release
// or a fresh push.
void EnvPartList::Release()
{
    std::free(items);
    items = nullptr;
    capacity = 0;
    count = 0;
}

EnvModelGeneric::~EnvModelGeneric()
{
    delete collisionShape;
    collisionShape = nullptr;
    collisionMesh.Clear();
    // Parts are deleted through this list and the extra one only, since the slot and lamp lists
    // hold the same pointers again. A part must therefore be handed to just one of AddPart and
    // AddExtraPart, or it would be deleted twice.
    for (EnvModelPart* part : allParts)
        delete part; // its destructor clears it first
    for (EnvModelPart* part : extraParts)
        delete part;
    extraParts.Release();
    slot5Lamp.Release();
    slot4Lamp.Release();
    slot5NoLamp.Release();
    slot4NoLamp.Release();
    for (int k = 3; k >= 0; --k)
        slotParts[k].Release();
    allParts.Release();
}

// One part can enter several slot lists, one for each slot with indices. Set lampCount before the
// call: it picks the lamp or no-lamp list for slots 4 and 5, and zero already counts as a lamp.
void EnvModelGeneric::AddPart(EnvModelPart* part)
{
    if (!part)
        return;
    part->owner = this;
    allParts.Push(part);
    for (int k = 0; k < 4; ++k)
        if (part->subMeshes.IndexCount(k) > 0)
            slotParts[k].Push(part);
    if (part->subMeshes.IndexCount(4) > 0)
        (part->lampCount < 0 ? slot4NoLamp : slot4Lamp).Push(part);
    if (part->subMeshes.IndexCount(5) > 0)
        (part->lampCount < 0 ? slot5NoLamp : slot5Lamp).Push(part);
}

void EnvModelGeneric::AddExtraPart(EnvModelPart* part)
{
    if (!part)
        return;
    part->owner = this;
    if (part->subMeshes.IndexCount(0) > 0)
        extraParts.Push(part);
}

void EnvModelGeneric::BuildCollisionMesh()
{
    if (collisionMesh.vertexCount > 0)
        return;
    // Extra parts, when there are any, replace the slot 0 parts as the source; the two are not
    // mixed.
    const EnvPartList& source = extraParts.count > 0 ? extraParts : slotParts[0];
    int64_t indexTotal = 0;
    int64_t vertexTotal = 0;
    // This test must agree with the one in the copy loop below, because the arrays are sized from
    // these totals.
    for (EnvModelPart* part : source)
        if (part->subMeshes.packed[0].vertices && part->subMeshes.packed[0].indices)
        {
            indexTotal += part->subMeshes.packed[0].indexCount;
            vertexTotal += part->subMeshes.packed[0].vertexCount;
        }
    if (indexTotal == 0 || vertexTotal == 0)
        return;
    if (vertexTotal > kEnvMaxSubMeshVertices)
    {
        // The re-based 16-bit indices would wrap onto the wrong vertices.
        EnvReportExpression("numVertices <= 65536");
        return;
    }
    // Array new for vertices and malloc for indices match the way EnvSubMesh::Clear frees them.
    auto* positions = new Vector3[static_cast<size_t>(vertexTotal)];
    auto* indices = static_cast<uint16_t*>(std::malloc(sizeof(uint16_t) * static_cast<size_t>(indexTotal)));
    Vector3* p = positions;
    uint16_t* ix = indices;
    uint16_t base = 0;
    for (EnvModelPart* part : source)
    {
        const EnvPackedSubMesh& s = part->subMeshes.packed[0];
        if (!s.vertices || !s.indices)
            continue;
        for (int i = 0; i < s.vertexCount; ++i)
            *p++ = Vector3(s.vertices[i].x, s.vertices[i].y, s.vertices[i].z);
        for (int i = 0; i < s.indexCount; ++i)
            *ix++ = static_cast<uint16_t>(s.indices[i] + base);
        // Each part's indices count from its own first vertex, so they are shifted by the vertices
        // already copied. After a part of 100 vertices, index 7 of the next part becomes 107.
        base = static_cast<uint16_t>(base + s.vertexCount);
    }
    // No bounds, radius or area for the collision mesh: only its positions and triangles are used.
    collisionMesh.vertices = positions;
    collisionMesh.indices = indices;
    collisionMesh.vertexCount = static_cast<int32_t>(vertexTotal);
    collisionMesh.indexCount = static_cast<int32_t>(indexTotal);
}
