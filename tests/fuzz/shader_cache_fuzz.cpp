// Feeds the bytes to the shader-cache record reader as a cache file under a scratch data root and takes
// records until the reader stops.
#include "FuzzSupport.h"
#include "SDK/Graphics/GpuProgram/ShaderCache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    const std::string& root = fuzz::ScratchDataRoot({"data", "data/comsh"});
    const std::string name = ShaderCache::FileName(3, 0);
    fuzz::WriteScratchFile(root + name, data, size);
    if (ShaderCache::Open(name.c_str()))
    {
        // Each record takes at least its 4-byte length word, so this many reads pass the end of the file.
        std::string text;
        for (size_t taken = 0; taken <= size / 4; ++taken)
            ShaderCache::ReadRecord(text);
    }
    ShaderCache::Close();
    return 0;
}
