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
// The least props distance a map may store (a smaller positive value reads as this): 220 world units, 300
// once the start-up applied a graphics detail level below -1 (ApplyMinPropsDistanceForDetail).
extern float g_MinPropsDistance;
void ApplyMinPropsDistanceForDetail(int detailLevel);
// The model a kind whose file does not load stands in with.
constexpr const char* kEnvPlaceholderModel = "data/models/others/placeholder.POD";

class Model;

class EnvModelGeneric;

class EnvLODModelProperties
{
public:
    // The kind's model: the file (names are data-root relative); a name with no file takes ".POD" for its
    // extension; then ".POD", ".pod" and ".glm" are tried in turn; without any, the placeholder model (or
    // the engine's default model). Then the bounds, display name, name hash, material from the name, and
    // the destroyed variant: a "_destroy.POD" twin (under "models_destroy" for a ".../models/.../models/"
    // path) makes the kind's destroy kind 7 (holes) and is loaded now; a kind of kind 7 without one falls
    // back to 0. False only when not even the default model exists.
    bool LoadModel();
    void SetDisplayName(const char* name) { displayName = name ? name : ""; }
    void SetFileName(const char* name) { fileName = name ? name : ""; }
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
    Model* model = nullptr;          // the model cache's; set by LoadModel
    Model* destroyedModel = nullptr; // the model cache's: the holed variant, when there is one
    Vector3 boundsMin;               // the model's box (empty for a stand-in model)
    Vector3 boundsMax;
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

// A named generation mask of the editor (not stored in the map file).
struct EnvGenMask
{
    char name[512] = {};
    char secondName[512] = {};
    int32_t value = 0;
    char thirdName[512] = {};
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
    // The alive bits of a match's saved state: the marker, then one bit per instance in list order (least
    // significant first): 1 when it still has its object or takes holes (kind 7).
    bool SaveState(DataBuffer& buffer) const;
    // Reads the marker and the bits; every instance whose bit is 0 loses its object (taken out of the
    // manager). False, with nothing changed, for a wrong marker or too few bytes.
    bool LoadState(DataBuffer& buffer);
    // The number of bytes the alive bits of `instances` take after the marker.
    static int AliveBytes(int instances) { return (instances + 7) / 8; }
    void Clear();

    // Editing. Kinds sharing one model become one (the kind with the most instances stays; the others'
    // instances move to it).
    void MergeDuplicateKinds();
    // Kinds without instances are deleted; with `update`, their environment models leave the manager too
    // and the manager is built again (nothing is removed without a manager then).
    void RemoveUnusedKinds(bool update);
    // Of two instances of one kind closer than 0.1, the later one goes (with its object); `rebuild` builds
    // the manager again.
    void RemoveDuplicateInstances(bool rebuild);
    EnvGenMask* FindMask(const char* maskName) const;
    // The mask of that name, made when there is none.
    EnvGenMask* AddMask(const char* maskName, int32_t value, const char* thirdName);
    void RemoveMask(const char* maskName);

    char name[512] = "envProps";
    Array<EnvLODModelProperties*> kinds;  // owned
    char textureName[512] = {};
    char furtherNames[2][512] = {};
    float distance;
    bool flag = true;
    Array<EnvObjectDef*> instances;       // owned
    EnvObjects* manager = nullptr;        // not owned: set by the map factory
    EnvLODModelProperties* lastAddedKind = nullptr; // not owned: AddInstance's cache
    Array<EnvGenMask*> masks;             // owned
};
