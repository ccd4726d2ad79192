/*
 * Manages the strings and the comparison key of a material. A material owns copies of its name and
 * path, while its texture and owner are plain pointers it does not free. The setters replace a
 * string and drop the cached key, which GetKey rebuilds when next asked. Code that writes the
 * flags or mode directly must set key back to -1 itself.
 */
#include "SDK/Graphics/Model/ModelMaterial.h"

#include <cstring>
#include <vector>

#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/utils/Misc.h"

ModelMaterial::ModelMaterial(const ModelMaterial& other)
    : name(ModelCopyText(other.name)), texturePath(ModelCopyText(other.texturePath)), texture(other.texture),
      flagA(other.flagA), flagB(other.flagB), mode(other.mode), key(other.key), owner(other.owner)
{
}

ModelMaterial::~ModelMaterial()
{
    delete[] name;
    delete[] texturePath;
}

void ModelMaterial::SetName(const char* text)
{
    delete[] name;
    name = ModelCopyText(text);
    key = -1;
}

void ModelMaterial::SetTexturePath(const char* text)
{
    delete[] texturePath;
    texturePath = ModelCopyText(text);
    key = -1;
}

// Hashes flagA, flagB, the low byte of mode, then name and path, each closed by a zero byte. The
// zeros keep "ab" + "c" apart from "a" + "bc"; a null text hashes like an empty one.
int32_t ModelMaterial::GetKey()
{
    if (key != -1)
        return key;
    std::vector<uint8_t> bytes{flagA, flagB, static_cast<uint8_t>(mode & 0xFF)};
    const char* texts[2] = {name, texturePath};
    for (const char* t : texts)
    {
        if (t)
            bytes.insert(bytes.end(), t, t + std::strlen(t));
        bytes.push_back(0);
    }
    key = static_cast<int32_t>(HashBytes(bytes.data(), static_cast<int>(bytes.size())));
    return key;
}

void ModelMaterial::Bind() const
{
    // The device's pending texture of unit 0 is set by the draw paths, which own the device state.
}

ModelMaterial* ModelMaterial::GetDefault()
{
    // Built once, on the first call. The preset key 0 makes GetKey return at once without hashing.
    static ModelMaterial* s_default = [] {
        ModelMaterial* m = new ModelMaterial();
        m->key = 0;
        return m;
    }();
    return s_default;
}
