// Hands the input to every texture header reader: the DDS, PVR (version 3 and legacy), ATC and TGA/PNG
// file decoders, the raw container check, and the DDS and PVR level readers of the image decoders. The
// first byte picks the reader so one corpus covers them all. Decoded images must stay within their bytes.
#include "FuzzSupport.h"

#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/ImgDecoders/ImageDecoder.h"
#include "SDK/utils/Debug.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
// Touches every byte an image claims to hold, so the sanitizer sees any overstatement.
unsigned FuzzTouch(const TextureImage& image)
{
    unsigned sum = 0;
    for (size_t i = 0; i < image.dataSize; ++i)
        sum += image.data[i];
    return sum;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready)
    {
        fuzz::SetUpOnce();
        CreateImageDecoders();
        ready = true;
    }
    if (size < 1)
        return 0;
    static const char* const kNames[] = {"f.dds", "f.pvr", "f.atc", "f.tga", "f.png", "f.etc"};
    const uint8_t pick = data[0];
    std::vector<uint8_t> bytes(data + 1, data + size);
    volatile unsigned sink = 0;

    TextureImage image = DecodeImageMemory(kNames[pick % 6], bytes.data(), bytes.size());
    if (!image.IsEmpty())
        sink = sink + FuzzTouch(image);
    image.Free();

    RawTextureHeader raw{};
    if (bytes.size() >= sizeof(raw))
    {
        memcpy(&raw, bytes.data(), sizeof(raw));
        sink = sink + CheckRawTextureHeader(raw, bytes.size());
    }

    ImageDecoder* decoder = FindDecoder(pick & 0x80 ? "f.pvr" : "f.dds");
    if (decoder)
    {
        decoder->OpenMemory(bytes.data(), bytes.size());
        const int32_t levels = decoder->GetLevelCount();
        for (int32_t i = -1; i <= levels; ++i)
            sink = sink + decoder->LevelOffset(i) + decoder->DataSizeFrom(i) + decoder->LevelSize(i);
        if (levels > 0 && decoder->LevelSize(levels - 1) < (1u << 20))
            if (const uint8_t* level = decoder->ReadLevel(levels - 1))
                sink = sink + level[0];
    }
    (void)sink;
    return 0;
}
