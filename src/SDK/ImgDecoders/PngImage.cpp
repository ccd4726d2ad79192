// PNG decoding through LodePNG.
#include "SDK/ImgDecoders/ImageFile.h"
#include "SDK/utils/Debug.h"

#include <lodepng.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{
// Pictures whose filtered rows would pass this size are left to LodePNG's own inflate (which refuses what
// it cannot hold); below it zlib's inflate, several times faster, fills one buffer of the known size.
constexpr size_t kZlibInflateLimit = size_t(1) << 30;

// Bytes of the filtered scanlines (each row led by its filter byte), Adam7 passes summed for interlaced files.
size_t PngScanlineBytes(unsigned width, unsigned height, const LodePNGColorMode& color, unsigned interlace)
{
    const size_t bpp = lodepng_get_bpp(&color);
    // Saturates instead of wrapping: a size past the limit only means LodePNG's own inflate is used.
    auto rows = [bpp](size_t w, size_t h) -> size_t {
        const size_t line = 1 + (w * bpp + 7) / 8;
        return !w || !h ? 0 : h > SIZE_MAX / line ? SIZE_MAX : h * line;
    };
    if (interlace == 0)
        return rows(width, height);
    static const unsigned kIx[7] = {0, 4, 0, 2, 0, 1, 0}, kIy[7] = {0, 0, 4, 0, 2, 0, 1};
    static const unsigned kDx[7] = {8, 8, 4, 4, 2, 2, 1}, kDy[7] = {8, 8, 8, 4, 4, 2, 2};
    size_t total = 0;
    for (int i = 0; i < 7; ++i)
    {
        const size_t pass = rows((size_t(width) + kDx[i] - kIx[i] - 1) / kDx[i], (size_t(height) + kDy[i] - kIy[i] - 1) / kDy[i]);
        total = pass > SIZE_MAX - total ? SIZE_MAX : total + pass;
    }
    return total;
}

// LodePNG's zlib step through zlib. LodePNG calls it for the picture's rows and for compressed text and
// colour-profile chunks, each with its own size limit in max_output_size (the rows' limit is one byte more
// than they need, so a stream that inflates past the picture stops there). The buffer starts at the context's
// size hint and doubles up to the limit; Adler-32 is checked by zlib as LodePNG would. The result is
// LodePNG's to free (its allocator is malloc's).
unsigned PngZlibInflate(unsigned char** out, size_t* outSize, const unsigned char* in, size_t inSize,
                        const LodePNGDecompressSettings* settings)
{
    const size_t limit = settings->max_output_size && settings->max_output_size < kZlibInflateLimit
                             ? settings->max_output_size
                             : kZlibInflateLimit;
    if (inSize > UINT_MAX)
        return 1;
    size_t room = std::min(std::max<size_t>(*static_cast<const size_t*>(settings->custom_context), 64), limit);
    unsigned char* buffer = static_cast<unsigned char*>(malloc(room));
    if (!buffer)
        return 1;
    z_stream stream = {};
    if (inflateInit(&stream) != Z_OK)
    {
        free(buffer);
        return 1;
    }
    stream.next_in = const_cast<Bytef*>(in);
    stream.avail_in = static_cast<uInt>(inSize);
    size_t produced = 0;
    int result = Z_OK;
    for (;;)
    {
        stream.next_out = buffer + produced;
        stream.avail_out = static_cast<uInt>(room - produced);
        result = inflate(&stream, Z_FINISH);
        produced = room - stream.avail_out;
        if (result != Z_BUF_ERROR || stream.avail_out != 0 || room >= limit)
            break;
        // Out of room with input left: grow, never past the limit.
        const size_t grown = room > limit / 2 ? limit : room * 2;
        unsigned char* bigger = static_cast<unsigned char*>(realloc(buffer, grown));
        if (!bigger)
            break;
        buffer = bigger;
        room = grown;
    }
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
    {
        free(buffer);
        return 1;
    }
    free(*out);
    *out = buffer;
    *outSize = produced;
    return 0;
}
}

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

    const size_t scanlineBytes =
        PngScanlineBytes(width, height, state.info_png.color, state.info_png.interlace_method);
    if (scanlineBytes > 0 && scanlineBytes <= kZlibInflateLimit && size <= UINT_MAX)
    {
        state.decoder.zlibsettings.custom_zlib = &PngZlibInflate;
        state.decoder.zlibsettings.custom_context = &scanlineBytes;
        state.decoder.zlibsettings.max_output_size = scanlineBytes + 1;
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

    const size_t rowBytes = static_cast<size_t>(width) * (bitsPerPixel / 8);
    const size_t total = rowBytes * height;
    // Copied bottom row first: the first row in memory is the bottom row of the picture.
    uint8_t* pixels = new uint8_t[total];
    for (unsigned row = 0; row < height; ++row)
        memcpy(pixels + size_t(row) * rowBytes, decoded + size_t(height - 1 - row) * rowBytes, rowBytes);
    free(decoded);

    image.width = static_cast<int32_t>(width);
    image.height = static_cast<int32_t>(height);
    image.format = format;
    image.pixels = pixels;
    image.hasPixels = true;
    return image;
}
