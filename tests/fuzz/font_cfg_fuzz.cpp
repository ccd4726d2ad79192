// Reads the input as a FreeType font description (the serializer's text form of FTFontCfg).
#include "FuzzSupport.h"

#include "SDK/sprite/FTFontCfg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    const std::string& root = fuzz::ScratchDataRoot({"data"});
    fuzz::WriteScratchFile(root + "data/fuzz_font.cfg", data, size);
    delete FTFontCfg::LoadFromFile("data/fuzz_font.cfg");
    return 0;
}
