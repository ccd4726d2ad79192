// The PNG and TGA readers over arbitrary bytes: a decoded image must hold exactly what its size and
// format say (the sanitizers catch any read or write past that).
#include "SDK/ImgDecoders/ImageFile.h"

#include <cstddef>
#include <cstdint>

namespace
{
void CheckImage(ImageFileData image)
{
    if (image.hasPixels)
    {
        if (!image.pixels || image.width <= 0 || image.height <= 0)
            __builtin_trap();
        const size_t channels = image.format == IMAGE_FORMAT_RGBA8 ? 4 : image.format == IMAGE_FORMAT_RGB8 ? 3 : 1;
        const size_t bytes = static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * channels;
        volatile uint8_t sum = 0;
        for (size_t i = 0; i < bytes; ++i)
            sum = static_cast<uint8_t>(sum + image.pixels[i]);
    }
    image.Release();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 22))
        return 0;
    CheckImage(LoadTgaFromMemory(data, size));
    CheckImage(LoadPngFromMemory(data, size));
    return 0;
}
