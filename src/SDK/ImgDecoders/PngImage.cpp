// PNG decoding through LodePNG.
#include "SDK/ImgDecoders/ImageFile.h"
#include "SDK/utils/Debug.h"

#include <lodepng.h>

#include <cstdlib>
#include <cstring>

ImageFileData LoadPngFromMemory(const uint8_t* bytes, size_t size)
{
    ImageFileData image;
    if (!bytes || size == 0)
    {
        DebugLog("\ndecoder error %s", "empty file");
        return image;
    }

    LodePNGState state;
    lodepng_state_init(&state);
    unsigned width = 0, height = 0;
    unsigned error = lodepng_inspect(&width, &height, &state, bytes, size);
    if (error)
    {
        DebugLog("\ndecoder error %s", lodepng_error_text(error));
        lodepng_state_cleanup(&state);
        return image;
    }
    const LodePNGColorType fileType = state.info_png.color.colortype;
    const unsigned fileDepth = state.info_png.color.bitdepth;

    // 8-bit RGB, RGBA and grey keep the file's own layout. Grey of 1, 2 or 4 bits is widened to 8-bit grey
    // (LodePNG packs such rows without padding, so they cannot be flipped row by row as bytes). Palette,
    // grey-alpha and 16-bit pictures have no layout of ours, so they are converted to 8-bit RGBA.
    int32_t format;
    unsigned bitsPerPixel;
    if (fileType == LCT_RGBA && fileDepth == 8)
    {
        format = IMAGE_FORMAT_RGBA8;
        bitsPerPixel = 32;
        state.decoder.color_convert = 0;
    }
    else if (fileType == LCT_RGB && fileDepth == 8)
    {
        format = IMAGE_FORMAT_RGB8;
        bitsPerPixel = 24;
        state.decoder.color_convert = 0;
    }
    else if (fileType == LCT_GREY && fileDepth <= 8)
    {
        format = IMAGE_FORMAT_GREY;
        bitsPerPixel = 8;
        state.info_raw.colortype = LCT_GREY;
        state.info_raw.bitdepth = 8;
    }
    else
    {
        format = IMAGE_FORMAT_RGBA8;
        bitsPerPixel = 32;
        state.info_raw.colortype = LCT_RGBA;
        state.info_raw.bitdepth = 8;
    }

    unsigned char* decoded = nullptr;
    error = lodepng_decode(&decoded, &width, &height, &state, bytes, size);
    lodepng_state_cleanup(&state);
    if (error || !decoded || width == 0 || height == 0)
    {
        DebugLog("\ndecoder error %s", error ? lodepng_error_text(error) : "empty image");
        free(decoded);
        return image;
    }

    // Flipped in place, bottom row first (the first row in memory is the bottom row of the picture), and
    // LodePNG's buffer kept as the image's: a second buffer of the picture's size cost as much again in
    // fresh pages and copying as the flip itself.
    const size_t rowBytes = static_cast<size_t>(width) * (bitsPerPixel / 8);
    uint8_t chunk[4096];
    for (unsigned top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
    {
        uint8_t* a = decoded + size_t(top) * rowBytes;
        uint8_t* b = decoded + size_t(bottom) * rowBytes;
        for (size_t done = 0; done < rowBytes; done += sizeof(chunk))
        {
            const size_t n = rowBytes - done < sizeof(chunk) ? rowBytes - done : sizeof(chunk);
            memcpy(chunk, a + done, n);
            memcpy(a + done, b + done, n);
            memcpy(b + done, chunk, n);
        }
    }

    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.format = format;
    image.pixels = decoded;
    image.pixelsFromMalloc = true;
    image.hasPixels = true;
    return image;
}
