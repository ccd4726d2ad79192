#include "SDK/GroundAssets/EnvPropsLayer.h"

#include <cmath>

#include "SDK/GFX/BooleanDamage.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/Misc.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

float g_MinPropsDistance = 220.0f; // world units

void ApplyMinPropsDistanceForDetail(int detailLevel) { g_MinPropsDistance = detailLevel < -1 ? 300.0f : 220.0f; }

namespace
{
// The first listed substring of the file name decides the material; "runway" counts as a street.
struct MaterialWord
{
    const char* word;
    uint8_t material;
};
constexpr MaterialWord kMaterialWords[] = {
    {"wood", ENVTYPE_WOOD},       {"concrete", ENVTYPE_CONCRETE}, {"metal", ENVTYPE_METAL},
    {"tree", ENVTYPE_TREE},       {"palm", ENVTYPE_TREE},         {"tower", ENVTYPE_TOWER},
    {"fence", ENVTYPE_FENCE},     {"plant", ENVTYPE_PLANT},       {"bush", ENVTYPE_PLANT},
    {"rock", ENVTYPE_ROCK},       {"runway", ENVTYPE_STREET},     {"street", ENVTYPE_STREET},
    {"autobahn", ENVTYPE_STREET}, {"bridge", ENVTYPE_STREET},     {"podium", ENVTYPE_STREET},
    {"trotuar", ENVTYPE_STREET},  {"ice_", ENVTYPE_ICE},
};
constexpr int kInstanceBytes = 42;
}

namespace
{
std::string WithExtension(const std::string& name, const char* extension)
{
    const size_t dot = name.rfind('.');
    const size_t slash = name.rfind('/');
    const bool hasDot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasDot ? name.substr(0, dot) : name) + extension;
}
} // namespace

bool EnvLODModelProperties::LoadModel()
{
    model = nullptr;
    // 1. A name with no file behind it is kept with the model extension.
    if (!fileName.empty() && IsSafeRelativeName(fileName.c_str()) && !FileSystem::Exists(fileName.c_str()))
        fileName = WithExtension(fileName, ".POD");
    // 2. and 3. The name, then the other extensions (the name itself stays).
    if (!fileName.empty() && IsSafeRelativeName(fileName.c_str()))
    {
        model = ::LoadModel(fileName.c_str());
        for (const char* extension : {".POD", ".pod", ".glm"})
            if (!model)
                model = ::LoadModel(WithExtension(fileName, extension).c_str());
    }
    // 4.
    boundsMin = boundsMax = Vector3::Zero;
    if (model)
    {
        boundsMin = model->boundsMin;
        boundsMax = model->boundsMax;
    }
    else
    {
        model = ::LoadModel(kEnvPlaceholderModel);
        if (!model)
            DebugLog("\nenvironment: no placeholder model for %s", fileName.c_str());
    }
    // 5. to 7.
    if (displayName.empty())
        displayName = fileName;
    UpdateNameHash();
    ClassifyMaterial(fileName.c_str());
    // 8. The holed variant.
    const std::string destroyed = MakeDestroyModelPath(fileName.c_str());
    const bool twin = !destroyed.empty() && FileSystem::Exists(destroyed.c_str());
    if (twin)
        destroyKind = EnvObjectDestroyBooleanDamage;
    else if (destroyKind == EnvObjectDestroyBooleanDamage)
        destroyKind = EnvObjectDestroyDisable;
    destroyedModel = twin ? ::LoadModel(destroyed.c_str()) : nullptr;
    return model != nullptr;
}

void EnvLODModelProperties::UpdateNameHash()
{
    nameHash = HashBytes(fileName.c_str(), int(fileName.size()) + 1);
}

void EnvLODModelProperties::ClassifyMaterial(const char* n)
{
    if (!n)
    {
        material = ENVTYPE_PROP;
        return;
    }
    if (material != ENVTYPE_UNSET)
        return;
    material = ENVTYPE_PROP;
    for (const MaterialWord& w : kMaterialWords)
        if (std::strstr(n, w.word))
        {
            material = w.material;
            return;
        }
}

void EnvObjectDef::RebuildTransform()
{
    Matrix t;
    t.InitTranslationV(position);
    transform = Matrix::Multiply(
        t, Matrix::Multiply(Matrix::MakeRotationY(rotation.y),
                            Matrix::Multiply(Matrix::MakeRotationZ(rotation.z), Matrix::MakeRotationX(rotation.x))));
}

EnvPropsLayer::EnvPropsLayer() : distance(g_MinPropsDistance) {}

EnvPropsLayer::~EnvPropsLayer() { Clear(); }

void EnvPropsLayer::Clear()
{
    for (EnvObjectDef* instance : instances)
    {
        // An object that outlives its definition (the manager goes after the map document) must not
        // reach back into it.
        if (instance->object && instance->object->GetDefinition() == instance)
            instance->object->SetDefinition(nullptr);
        delete instance;
    }
    instances.Clear();
    for (EnvLODModelProperties* kind : kinds)
        delete kind;
    kinds.Clear();
    lastAddedKind = nullptr;
    for (EnvGenMask* mask : masks)
        delete mask;
    masks.Clear();
}

bool EnvPropsLayer::Read(DataBuffer& buffer, int version)
{
    Clear();
    bool fits = buffer.ReadFieldString(name, sizeof(name));
    if (version < 18)
        for (int i = 0; i < 4; ++i)
            buffer.ReadStringInPlace();
    fits = buffer.ReadFieldString(textureName, sizeof(textureName)) && fits;
    if (version > 19)
        for (char* further : furtherNames)
            fits = buffer.ReadFieldString(further, sizeof(furtherNames[0])) && fits;
    const uint32_t bits = buffer.ReadUInt32();
    std::memcpy(&distance, &bits, sizeof(distance));
    if (distance > 0.0f && distance < g_MinPropsDistance)
        distance = g_MinPropsDistance;
    if (version > 25)
        flag = buffer.ReadUInt8() == 1;
    const uint32_t kindCount = buffer.ReadUInt32();
    for (uint32_t i = 0; i < kindCount && fits && !buffer.Failed(); ++i)
    {
        auto* kind = new EnvLODModelProperties();
        kind->fileName = buffer.ReadStringInPlace();
        kind->storedByte = buffer.ReadUInt8();
        if (version == 17)
            for (int s = 0; s < 4; ++s)
                buffer.ReadStringInPlace();
        kind->material = buffer.ReadUInt8();
        kind->destroyKind = buffer.ReadUInt8();
        if (buffer.Failed())
        {
            delete kind;
            return false;
        }
        kind->LoadModel();
        if (kind->nameHash == 0)
        {
            delete kind;
            return false;
        }
        kind->index = kinds.Length();
        kinds.Add(kind);
    }
    const uint32_t instanceCount = buffer.ReadUInt32();
    // A count the rest of the file cannot hold is refused before anything is made for it.
    if (!fits || buffer.Failed() ||
        (buffer.IsBounded() && uint64_t(instanceCount) * kInstanceBytes > uint64_t(buffer.Remaining())))
        return false;
    for (uint32_t i = 0; i < instanceCount; ++i)
    {
        const uint32_t kindIndex = buffer.ReadUInt32();
        // A kind index past the list names no kind: the layer is refused.
        if (kindIndex >= uint32_t(kinds.Length()))
            return false;
        auto* instance = new EnvObjectDef();
        instance->kind = kinds[int(kindIndex)];
        instance->kind->instanceCount++;
        buffer.ReadVector3(instance->position);
        buffer.ReadVector3(instance->rotation);
        buffer.ReadFloat(); // scale: always 1
        const uint32_t flags = buffer.ReadUInt32();
        instance->destroyKind = uint8_t(flags & 0x0F);
        instance->secondValue = uint8_t(((flags >> 8) & 0x0F) << 4);
        for (int32_t& v : instance->values)
            v = buffer.ReadInt16();
        instance->layer = this;
        instance->RebuildTransform();
        instances.Add(instance);
    }
    return !buffer.Failed();
}

bool EnvPropsLayer::Write(DataBuffer& buffer)
{
    buffer.WriteString(name);
    buffer.WriteString(textureName);
    for (const char* further : furtherNames)
        buffer.WriteString(further);
    uint32_t bits;
    std::memcpy(&bits, &distance, sizeof(bits));
    buffer.WriteUInt32(bits);
    buffer.WriteUInt8(flag ? 1 : 0);
    buffer.WriteUInt32(uint32_t(kinds.Length()));
    for (int i = 0; i < kinds.Length(); ++i)
    {
        EnvLODModelProperties* kind = kinds[i];
        kind->index = i;
        buffer.WriteString(kind->fileName.c_str());
        buffer.WriteUInt8(kind->storedByte);
        buffer.WriteUInt8(kind->material);
        buffer.WriteUInt8(kind->destroyKind);
    }
    buffer.WriteUInt32(uint32_t(instances.Length()));
    for (const EnvObjectDef* instance : instances)
    {
        buffer.WriteUInt32(instance->kind ? uint32_t(instance->kind->index) : 0u);
        buffer.WriteVector3(instance->position);
        buffer.WriteVector3(instance->rotation);
        buffer.WriteFloat(1.0f);
        buffer.WriteUInt32(uint32_t(instance->secondValue) << 4 | instance->destroyKind);
        for (int32_t v : instance->values)
            buffer.WriteInt16(int16_t(v));
    }
    return true;
}

void EnvPropsLayer::RecountInstances()
{
    for (EnvLODModelProperties* kind : kinds)
        kind->instanceCount = 0;
    for (EnvObjectDef* instance : instances)
        if (instance->kind)
            instance->kind->instanceCount++;
}

EnvObjectDef* EnvPropsLayer::AddInstance(const char* modelName, float x, float y, float z, float ax, float ay, float az)
{
    if (!modelName)
        return nullptr;
    EnvLODModelProperties* kind = nullptr;
    if (lastAddedKind && kinds.Contains(lastAddedKind) && lastAddedKind->fileName == modelName)
        kind = lastAddedKind;
    for (int i = 0; !kind && i < kinds.Length(); ++i)
        if (kinds[i] && kinds[i]->fileName == modelName)
            kind = kinds[i];
    if (!kind)
        return nullptr;
    lastAddedKind = kind;
    auto* instance = new EnvObjectDef();
    instance->kind = kind;
    instance->position = Vector3(x, y, z);
    instance->rotation = Vector3(ax, ay, az);
    instance->destroyKind = 0;
    instance->layer = this;
    instance->listIndex = instances.Length();
    // Added props turn in an order of their own (about z, then x, then y, each turning two rows of the
    // translation matrix in place), which the race mission's placements are given in; a layer read from a
    // file rebuilds its transforms the reader's way.
    Matrix t;
    t.InitTranslationV(instance->position);
    auto turn = [&t](int a, int b, float angle) {
        const float c = std::cos(angle), s = std::sin(angle);
        for (int k = 0; k < 3; ++k)
        {
            const float ra = t.m[a * 4 + k], rb = t.m[b * 4 + k];
            t.m[a * 4 + k] = ra * c + rb * s;
            t.m[b * 4 + k] = rb * c - ra * s;
        }
    };
    turn(0, 1, az);
    turn(1, 2, ax);
    turn(0, 2, -ay);
    instance->transform = t;
    instances.Add(instance);
    kind->instanceCount++;
    return instance;
}

bool EnvPropsLayer::SaveState(DataBuffer& buffer) const
{
    buffer.WriteMagic();
    uint8_t byte = 0;
    for (int i = 0; i < instances.Length(); ++i)
    {
        const EnvObjectDef* instance = instances[i];
        if (instance->object || instance->destroyKind == EnvObjectDestroyBooleanDamage)
            byte |= uint8_t(1u << (i & 7));
        if ((i & 7) == 7 || i == instances.Length() - 1)
        {
            buffer.WriteUInt8(byte);
            byte = 0;
        }
    }
    return !buffer.Failed();
}

bool EnvPropsLayer::LoadState(DataBuffer& buffer)
{
    if (!buffer.CheckMagic())
        return false;
    // Every bit is read before anything changes: a short state leaves the props as they stand.
    std::vector<uint8_t> bits(size_t(AliveBytes(instances.Length())));
    for (uint8_t& b : bits)
        b = buffer.ReadUInt8();
    if (buffer.Failed())
        return false;
    for (int i = 0; i < instances.Length(); ++i)
    {
        EnvObjectDef* instance = instances[i];
        if ((bits[size_t(i >> 3)] >> (i & 7)) & 1)
            continue;
        EnvObject* object = instance->object;
        if (!object)
            continue;
        if (manager)
            manager->RemoveObject(object); // the manager keeps it: the game mode's list still names it
        else
            delete object;
        instance->object = nullptr;
    }
    return true;
}

EnvLODModelProperties* EnvPropsLayer::FindKindByHash(uint32_t hash) const
{
    for (EnvLODModelProperties* kind : kinds)
        if (kind->nameHash == hash)
            return kind;
    return nullptr;
}

void EnvPropsLayer::MergeDuplicateKinds()
{
    // Pairs: a representative and the kinds sharing its model, each kind in at most one pair.
    struct DuplicatePair
    {
        EnvLODModelProperties* representative;
        Array<EnvLODModelProperties*> kinds;
    };
    std::vector<DuplicatePair> pairs;
    auto pairOf = [&pairs](const EnvLODModelProperties* kind) -> DuplicatePair* {
        for (DuplicatePair& pair : pairs)
            if (pair.representative == kind || pair.kinds.Contains(const_cast<EnvLODModelProperties*>(kind)))
                return &pair;
        return nullptr;
    };
    RecountInstances();
    for (int i = 0; i < kinds.Length(); ++i)
        for (int j = i + 1; j < kinds.Length(); ++j)
        {
            if (!kinds[i]->model || kinds[i]->model != kinds[j]->model || pairOf(kinds[j]))
                continue;
            DuplicatePair* pair = pairOf(kinds[i]);
            if (!pair)
            {
                pairs.push_back({kinds[i], {}});
                pair = &pairs.back();
            }
            pair->kinds.Add(kinds[j]);
        }
    for (DuplicatePair& pair : pairs)
    {
        // The kind with the most instances represents the pair.
        for (int k = 0; k < pair.kinds.Length(); ++k)
            if (pair.kinds[k]->instanceCount > pair.representative->instanceCount)
                std::swap(pair.kinds[k], pair.representative);
        for (EnvObjectDef* instance : instances)
            if (pair.kinds.Contains(instance->kind))
                instance->kind = pair.representative;
        for (EnvLODModelProperties* duplicate : pair.kinds)
        {
            kinds.Remove(duplicate);
            if (lastAddedKind == duplicate)
                lastAddedKind = nullptr;
            delete duplicate;
        }
    }
    for (int i = 0; i < kinds.Length(); ++i)
    {
        kinds[i]->index = i;
        kinds[i]->UpdateNameHash();
    }
    RecountInstances();
}

void EnvPropsLayer::RemoveUnusedKinds(bool update)
{
    RecountInstances();
    if (update && !manager)
        return;
    for (int i = 0; i < kinds.Length();)
    {
        EnvLODModelProperties* kind = kinds[i];
        if (kind->instanceCount > 0)
        {
            ++i;
            continue;
        }
        kinds.RemoveAt(i);
        if (update)
        {
            manager->RemoveModel(kind->envModel);
            manager->Build();
        }
        if (lastAddedKind == kind)
            lastAddedKind = nullptr;
        delete kind;
    }
    for (int i = 0; i < kinds.Length(); ++i)
        kinds[i]->index = i;
}

void EnvPropsLayer::RemoveDuplicateInstances(bool rebuild)
{
    Array<EnvObjectDef*> doubles;
    for (int i = 0; i < instances.Length(); ++i)
        for (int j = i + 1; j < instances.Length(); ++j)
        {
            EnvObjectDef* a = instances[i];
            EnvObjectDef* b = instances[j];
            if (a->kind == b->kind && Vector3::DistanceSquared(a->position, b->position) < 0.01f &&
                !doubles.Contains(b) && !doubles.Contains(a))
                doubles.Add(b);
        }
    for (int i = doubles.Length() - 1; i >= 0; --i)
    {
        EnvObjectDef* instance = doubles[i];
        instances.Remove(instance);
        if (instance->kind)
            instance->kind->instanceCount--;
        if (EnvObject* object = instance->object)
        {
            if (manager)
                manager->RemoveObject(object); // kept by the manager: the game mode may name it
            else
                delete object;
        }
        delete instance;
    }
    for (int i = 0; i < instances.Length(); ++i)
        instances[i]->listIndex = i;
    if (rebuild && manager)
        manager->Build();
}

EnvGenMask* EnvPropsLayer::FindMask(const char* maskName) const
{
    if (!maskName)
        return nullptr;
    for (EnvGenMask* mask : masks)
        if (std::strcmp(mask->name, maskName) == 0)
            return mask;
    return nullptr;
}

EnvGenMask* EnvPropsLayer::AddMask(const char* maskName, int32_t value, const char* thirdName)
{
    if (!maskName || std::strlen(maskName) >= sizeof(EnvGenMask::name))
        return nullptr;
    if (EnvGenMask* found = FindMask(maskName))
        return found;
    auto* mask = new EnvGenMask();
    std::snprintf(mask->name, sizeof(mask->name), "%s", maskName);
    std::snprintf(mask->secondName, sizeof(mask->secondName), "%s", maskName);
    mask->value = value;
    std::snprintf(mask->thirdName, sizeof(mask->thirdName), "%s", thirdName ? thirdName : "");
    masks.Add(mask);
    return mask;
}

void EnvPropsLayer::RemoveMask(const char* maskName)
{
    if (EnvGenMask* mask = FindMask(maskName))
    {
        masks.Remove(mask);
        delete mask;
    }
}
