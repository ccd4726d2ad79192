#include "SDK/GroundAssets/EnvPropsLayer.h"

#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Misc.h"

#include <cstring>

float g_MinPropsDistance = 220.0f;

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
        delete instance;
    instances.Clear();
    for (EnvLODModelProperties* kind : kinds)
        delete kind;
    kinds.Clear();
    lastAddedKind = nullptr;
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
        kind->displayName = kind->fileName;
        kind->UpdateNameHash();
        kind->ClassifyMaterial(kind->fileName.c_str());
        if (kind->nameHash == 0 || buffer.Failed())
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
    instance->RebuildTransform();
    instances.Add(instance);
    kind->instanceCount++;
    return instance;
}

EnvLODModelProperties* EnvPropsLayer::FindKindByHash(uint32_t hash) const
{
    for (EnvLODModelProperties* kind : kinds)
        if (kind->nameHash == hash)
            return kind;
    return nullptr;
}
