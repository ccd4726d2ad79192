#pragma once
// EnvModelPart: one part of an environment model, its six sub-mesh slots with their places in the shared
// buffers, the animated slots' translations, its bounds, the variation bytes its mesh definition set and its
// three textures. EnvPartList: the plain growable list of part pointers the model keeps per slot.
#include "SDK/GroundAssets/EnvObjects/EnvSubMesh.h"

#include <cstdint>

class EnvModelGeneric;
class Texture2D;
struct TextureBucket;

class EnvModelPart
{
public:
    EnvModelPart() = default;
    // Clears the slots first.
    ~EnvModelPart() { Clear(); }
    EnvModelPart(const EnvModelPart&) = delete;
    EnvModelPart& operator=(const EnvModelPart&) = delete;

    // Clears the six sub-meshes and zeroes their ranges; textures, bounds and bytes stay.
    void Clear();
    // The bounds over every slot holding vertices (slots 2 and 3 moved by their translations); false, with
    // zero bounds, when no slot holds any.
    bool ComputeBounds();
    // The area of slot 2 plus slot 0.
    float GetArea() const { return subMeshes.Area(2) + subMeshes.Area(0); }

    EnvSubMeshSet subMeshes;
    EnvDrawRange ranges[EnvSubMeshSet::kSlots];
    Vector3 slot2Translation;
    Vector3 slot3Translation;
    Vector3 boundsCentre;
    Vector3 boundsHalf;
    uint8_t slideAxis = 0;       // 0 x, 1 y, 2 z
    uint8_t rotationSlot = 0;    // 0 to 63
    int8_t commercialSlot = -1;  // negative: no billboard
    int8_t lampCount = -1;       // negative: not a lamp
    uint8_t damageKind = 0;
    float animBase = 0.0f;
    float animAmplitude = 0.0f;
    EnvModelGeneric* owner = nullptr;
    int32_t kind = 1; // 3 emissive, 4 metal, 6 special
    TextureBucket* textureBucket = nullptr;
    // Null stands for no texture (a nameless placeholder texture would sit in the texture table and be
    // counted against the match that first made it).
    Texture2D* textureA = nullptr;
    Texture2D* textureB = nullptr;
    Texture2D* textureC = nullptr;
};

// A list of part pointers: storage from the C heap, 16 entries at the first push, doubled when full.
struct EnvPartList
{
    EnvModelPart** items = nullptr;
    int32_t capacity = 0;
    int32_t count = 0;

    EnvPartList() = default;
    ~EnvPartList() { Release(); }
    EnvPartList(const EnvPartList&) = delete;
    EnvPartList& operator=(const EnvPartList&) = delete;

    void Push(EnvModelPart* part);
    void Release();
    EnvModelPart* operator[](int i) const { return items[i]; }
    EnvModelPart** begin() const { return items; }
    EnvModelPart** end() const { return items + count; }
};
