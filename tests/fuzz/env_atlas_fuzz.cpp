// Reads the input as an environment database file, then loads and marks every model it lists (which reads
// each model's geometry from the kept bytes) and searches its tables by name.
#include "FuzzSupport.h"

#include "SDK/GroundAssets/EnvAtlas/EnvAtlas.h"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    std::unique_ptr<EnvAtlas> atlas(EnvAtlas::LoadFromBytes(data, size, "data/models/envatlas/"));
    if (!atlas)
        return 0;
    for (size_t i = 0; i < atlas->models.size(); ++i)
    {
        const std::string name = atlas->models[i]->name;
        atlas->MarkModel(name.c_str());
        atlas->HasModel(name.c_str());
    }
    for (const auto& texture : atlas->textures)
    {
        atlas->FindTexture(texture->name.c_str(), texture->nameSum);
        texture->CompactRects(0);
    }
    return 0;
}
