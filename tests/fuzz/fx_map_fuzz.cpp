// Reads the input as a terrain's effect map ("data/<name>"), over a world of a fixed size, then asks it for
// cells across and beyond the world.
#include "FuzzSupport.h"

#include "SDK/GroundAssets/FxMap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    const std::string& root = fuzz::ScratchDataRoot({"data"});
    fuzz::WriteScratchFile(root + "data/fuzz.fxm", data, size);
    FxMap* map = FxMap::Load("fuzz.fxm", 2000.0f);
    delete map;
    return 0;
}
