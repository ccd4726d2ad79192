#pragma once
// EnvObjectCell: the objects of one environment model on one terrain patch, culled and given a level of
// detail together. TextureBucket: the draw entries of one texture, four lists by slot, filled per view by the
// instanced draws and drawn heaviest first. Both belong to the map's EnvObjects, which creates and deletes them.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class EnvModelGeneric;
class EnvModelPart;
class EnvObject;
class Texture2D;

struct EnvObjectCell
{
    // While objects are added, `centre` holds the running maximum corner and `half` the running minimum;
    // Finalise turns them into the box (the zero box when nothing was added).
    Vector3 centre{-1e37f, -1e37f, -1e37f};
    Vector3 half{1e37f, 1e37f, 1e37f};
    float radius = 0.0f; // world units: the largest half-size component
    Array<EnvObject*> objects; // not owned, in order of insertion
    EnvModelGeneric* model = nullptr;
    int32_t patch = 0;     // identity of the terrain patch: its index in the patch table, only compared
    float distance = 0.0f; // scaled camera distance minus the radius, world units
    float heightBias = 0.0f;
    int32_t lod = 1;        // 0 hidden, 1 near, 2 far
    int32_t visibility = 0; // the last frustum result: 0 outside, 1 inside, 2 intersecting

    // Grows the running corners by a box given as centre and half size.
    void Grow(const Vector3& boxCentre, const Vector3& boxHalf);
    void Finalise();
};

// One draw entry: the part and the instance batch it is drawn with.
struct TextureBucketEntry
{
    EnvModelPart* part = nullptr;
    const void* batch = nullptr;
};

struct TextureBucketList
{
    TextureBucketEntry* entries = nullptr; // malloc'd: room for 16 at the first use, doubled when full
    int32_t capacity = 0;
    int32_t count = 0;

    TextureBucketList() = default;
    ~TextureBucketList();
    TextureBucketList(const TextureBucketList&) = delete;
    TextureBucketList& operator=(const TextureBucketList&) = delete;
    // False (nothing added) when the list cannot grow.
    bool Push(EnvModelPart* part, const void* batch);
};

struct TextureBucket
{
    Texture2D* texture = nullptr; // not owned
    float weight = 0.0f;          // summed surface area of this view's entries
    TextureBucketList slots[4];

    void Reset()
    {
        weight = 0.0f;
        for (TextureBucketList& list : slots)
            list.count = 0;
    }
};
