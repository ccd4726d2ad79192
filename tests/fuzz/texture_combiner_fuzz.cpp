// Hands the input to the texture combiner as its source files and rectangles: up to three DXT5 DDS sources
// packed into an atlas (AtlasBuilder::Build, written as a file of the user folder, no device needed), then one
// rectangle copied level by level out of the first source into a mip chain (CopyDxt5Region) whose small levels
// are filled (BuildSmallDxt5Levels).
// Layout: 24 bytes of rectangle, 4 bytes of sizes (source and target sides as 4 × 2^k), a count byte, then the
// sources, each a 2-byte little-endian length and its bytes (the last takes what is left).
#include "FuzzSupport.h"

#include "SDK/Graphics/Texture/AtlasBuilder.h"
#include "SDK/Graphics/Texture/TexCombiner.h"
#include "SDK/Graphics/Texture/Texture2D.h"

#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    const std::string& root = fuzz::ScratchDataRoot({"fz"});
    static bool userFolderSet = false;
    if (!userFolderSet)
    {
        SetUserFolder(root.c_str());
        userFolderSet = true;
    }
    constexpr size_t kHead = sizeof(AtlasRect) + 5;
    if (size < kHead)
        return 0;
    AtlasRect rect;
    memcpy(&rect, data, sizeof(rect));
    const uint8_t* sizes = data + sizeof(rect);
    const int32_t sourceWidth = 4 << (sizes[0] % 9), sourceHeight = 4 << (sizes[1] % 9);
    const int32_t targetWidth = 4 << (sizes[2] % 8), targetHeight = 4 << (sizes[3] % 8);
    const int sourceCount = 1 + sizes[4] % 3;

    // The sources, written where the combiner looks for "fz/sN".
    size_t at = kHead;
    for (int i = 0; i < sourceCount; ++i)
    {
        size_t length = size - at;
        if (i + 1 < sourceCount && size - at >= 2)
        {
            length = size_t(data[at]) | size_t(data[at + 1]) << 8;
            at += 2;
            length = length < size - at ? length : size - at;
        }
        fuzz::WriteScratchFile(root + "fz/s" + std::to_string(i) + ".dds", data + at, length);
        at += length;
    }

    {
        AtlasBuilder atlas;
        atlas.sizeLimit = 1024; // the device's limit is not asked (there is none)
        for (int i = 0; i < sourceCount; ++i)
            atlas.AddTexture(nullptr, ("fz/s" + std::to_string(i)).c_str());
        atlas.Build(nullptr);
        for (int i = 0; i < atlas.BlobCount(); ++i)
        {
            float u = 0, v = 0, scale = 0;
            atlas.GetUV(i, &u, &v, &scale);
        }
    }

    int32_t levels = 0;
    if (uint8_t* chain = FillDxt5Chain(targetWidth, targetHeight, &levels))
    {
        const int32_t next =
            CopyDxt5Region(chain, "fz/s0.dds", rect, sourceWidth, sourceHeight, targetWidth, targetHeight);
        BuildSmallDxt5Levels(chain, next, targetWidth, targetHeight);
    }
    FreeScratchBuffer();
    return 0;
}
