// Reads the input as the white list of an environment database build and looks every name up in a small
// database of its own.
#include "FuzzSupport.h"

#include "SDK/GroundAssets/EnvAtlas/EnvAtlas.h"
#include "SDK/utils/FileBuffer.h"

#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    FileBuffer file("white.txt", data, int(size));
    EnvAtlas atlas;
    for (const char* name : {"props/house_d", "props/fence_d"})
    {
        atlas.textures.push_back(std::make_unique<EnvAtlasTexture>());
        atlas.textures.back()->name = name;
        atlas.textures.back()->nameSum = EnvAtlasNameSum(name);
    }
    for (const std::string& name : ReadEnvAtlasWhiteList(&file))
    {
        // The syntax allows no longer name, and no empty one.
        if (name.empty() || name.size() > 1000)
            abort();
        atlas.FindTexture(name.c_str(), EnvAtlasNameSum(name.c_str()));
    }
    return 0;
}
