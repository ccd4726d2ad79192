// Reads the input as a grass mask, once as a ".bit" file and once as a raw mask of one byte per cell, and
// asks both fields for grass across and beyond their square.
#include "FuzzSupport.h"

#include "SDK/GroundAssets/Grass.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    if (size > (1 << 22))
        return 0;
    const std::string& root = fuzz::ScratchDataRoot({"data"});
    fuzz::WriteScratchFile(root + "data/bitmask.bit", data, size);
    fuzz::WriteScratchFile(root + "data/rawmask.raw", data, size);
    for (const char* name : {"data/bitmask.raw", "data/rawmask.raw"})
    {
        Grass grass(name, nullptr, 500.0f, 40);
        for (float x : {-1.0e30f, -600.0f, -1.0f, 0.0f, 499.9f, 1.0e30f})
            for (float z : {-1.0e30f, -250.0f, 0.0f, 250.0f, 1.0e30f})
                grass.HasGrassAt(Vector3(x, 0.0f, z));
    }
    return 0;
}
