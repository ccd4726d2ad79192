#pragma once
// The environment props of a map file: the prop kinds (one per model file) and the placed instances, each
// pointing at its kind by index. The reader refuses an instance whose kind index lies past the kind list
// and names that do not fit their fields. Models of the kinds are loaded by the environment objects,
// which build from this layer; the layer itself only names them.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

#include <cstdint>
#include <string>

class DataBuffer;
class EnvObject;
class EnvObjects;
class EnvPropsLayer;

enum EnvMaterial : uint8_t
{
    ENVTYPE_UNSET = 0,
    ENVTYPE_WOOD = 1,
    ENVTYPE_CONCRETE = 2,
    ENVTYPE_METAL = 3,
    ENVTYPE_TREE = 4,
    ENVTYPE_FENCE = 5,
    ENVTYPE_PLANT = 6,
    ENVTYPE_ROCK = 7,
    ENVTYPE_TOWER = 8,
    ENVTYPE_RUNWAY = 9,
    ENVTYPE_PROP = 10,
    ENVTYPE_POLE = 11,
    ENVTYPE_STREET = 12,
    ENVTYPE_ICE = 13,
};

constexpr uint8_t EnvObjectDestroyInherit = 10;
// Props closer than this are not drawn nearer; raised to 300 on the best graphics tiers at start-up.
extern float g_MinPropsDistance; // world units, 220 by default

class EnvModelGeneric;

class EnvLODModelProperties
{
public:
    // The name hash of the file name, terminator included, and the material its name gives.
    void UpdateNameHash();
    // Only an unset material is chosen from the name; a null name gives ENVTYPE_PROP.
    void ClassifyMaterial(const char* name);

    std::string displayName;
    std::string fileName;
    uint8_t storedByte = 0;
    float factor = 1.0f;
    uint8_t material = ENVTYPE_UNSET;
    uint8_t destroyKind = 0;
    uint32_t nameHash = 0;
    int32_t index = 0;
    int32_t instanceCount = 0;
    EnvModelGeneric* envModel = nullptr; // the registered environment model (the map's environment owns it)
};

class EnvObjectDef
{
public:
    virtual ~EnvObjectDef() = default;
    // transform = T * Ry * Rz * Rx of the position and the rotation angles.
    void RebuildTransform();

    EnvLODModelProperties* kind = nullptr; // not owned: the layer's
    Vector3 position;
    Vector3 rotation; // radians about X, Y, Z
    Matrix transform;
    uint8_t destroyKind = EnvObjectDestroyInherit;
    uint8_t secondValue = 0; // high four bits used
    int32_t values[3] = {8192, 8192, 0};
    EnvObject* object = nullptr;
    EnvPropsLayer* layer = nullptr;
    int32_t listIndex = -1;
};

class EnvPropsLayer
{
public:
    EnvPropsLayer();
    ~EnvPropsLayer();
    EnvPropsLayer(const EnvPropsLayer&) = delete;
    EnvPropsLayer& operator=(const EnvPropsLayer&) = delete;

    bool Read(DataBuffer& buffer, int version);
    // Also renumbers the kinds.
    bool Write(DataBuffer& buffer);
    void RecountInstances();
    EnvLODModelProperties* FindKindByHash(uint32_t hash) const;
    // A new instance of the kind whose model file is `modelName` (the last kind matched is tried first), at
    // the position with the rotation angles (radians about X, Y, Z), destroy kind 0; null when no kind has
    // that model, and nothing is added.
    EnvObjectDef* AddInstance(const char* modelName, float x, float y, float z, float ax, float ay, float az);
    void Clear();

    char name[512] = "envProps";
    Array<EnvLODModelProperties*> kinds;  // owned
    char textureName[512] = {};
    char furtherNames[2][512] = {};
    float distance;
    bool flag = true;
    Array<EnvObjectDef*> instances;       // owned
    EnvObjects* manager = nullptr;        // not owned: set by the map factory
    EnvLODModelProperties* lastAddedKind = nullptr; // not owned: AddInstance's cache
};
