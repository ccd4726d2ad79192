#pragma once
// A model's material: the texture name as stored by the model file, the resolved texture path, and the
// texture once loaded. Materials compare by a byte hash over their flags, name and path.
#include <cstdint>

class Model;
class Texture2D;

class ModelMaterial
{
  public:
    ModelMaterial() = default;
    ModelMaterial(const ModelMaterial& other);
    ModelMaterial& operator=(const ModelMaterial&) = delete;
    ~ModelMaterial();

    void SetName(const char* text);
    void SetTexturePath(const char* text);
    // The hash key (computed on first use, then cached).
    int32_t GetKey();
    bool Equals(ModelMaterial& other) { return GetKey() == other.GetKey(); }
    void Bind() const;

    // The shared material of meshes without their own: no name, no path, key 0. Never freed.
    static ModelMaterial* GetDefault();

    char* name = nullptr;
    char* texturePath = nullptr;
    Texture2D* texture = nullptr;
    uint8_t flagA = 0;
    uint8_t flagB = 0;
    int32_t mode = 1;
    int32_t key = -1;
    Model* owner = nullptr;
};
