// TGA reading: uncompressed true-colour and grey (types 2 and 3) and run-length true-colour (type 10).
#include "SDK/ImgDecoders/ImageFile.h"
#include "SDK/utils/Debug.h"

#include <cstring>
#include <new>

namespace
{
// A read cursor over the file's bytes; every read either takes all it asks for or nothing.
struct TgaReader
{
    const uint8_t* data;
    size_t size;
    // Stays at or below size, which keeps the subtractions in Read and Remaining from wrapping.
    size_t pos;

    bool Read(void* out, size_t count)
    {
        // Compared with what is left rather than as pos + count, which could overflow for a huge
        // count.
        if (count > size - pos)
            return false;
        memcpy(out, data + pos, count);
        pos += count;
        return true;
    }
    size_t Remaining() const { return size - pos; }
};

// The 12-byte header must be all zero apart from the image type (no image id, no colour map).
int TgaHeaderType(const uint8_t header[12])
{
    // A nonzero byte gives -1, which falls into the default case of LoadTgaFromMemory and is
    // refused there.
    for (int i = 0; i < 12; ++i)
        if (i != 2 && header[i] != 0)
            return -1;
    return header[2];
}

struct TgaInfo
{
    unsigned width;
    unsigned height;
    unsigned bitsPerPixel;
};

bool TgaReadInfo(TgaReader& reader, TgaInfo& info)
{
    uint8_t bytes[6];
    if (!reader.Read(bytes, sizeof(bytes)))
    {
        DebugLog("\nCould not read info header");
        return false;
    }
    // Little-endian 16-bit sides: bytes 0 and 1 make 256, and the largest side is 65535. The sixth
    // byte is consumed but not examined, and leaves the cursor on the first pixel data at offset
    // 18.
    info.width = bytes[0] | (bytes[1] << 8);
    info.height = bytes[2] | (bytes[3] << 8);
    info.bitsPerPixel = bytes[4];
    if (info.width == 0 || info.height == 0)
    {
        DebugLog("\nInvalid texture information");
        return false;
    }
    return true;
}

uint8_t* TgaAllocate(size_t bytes)
{
    // Failure comes back as null instead of an exception. The array form matches the delete[] in
    // ImageFileData::Release, because pixelsFromMalloc stays false for TGA.
    uint8_t* pixels = new (std::nothrow) uint8_t[bytes];
    if (!pixels)
        DebugLog("\nCould not allocate memory for image");
    return pixels;
}

bool TgaReadUncompressed(TgaReader& reader, ImageFileData& image)
{
    TgaInfo info;
    if (!TgaReadInfo(reader, info))
        return false;
    unsigned bytesPerPixel;
    // The depth alone picks the layout; the image type from the header is not passed in.
    switch (info.bitsPerPixel)
    {
    case 8: image.format = IMAGE_FORMAT_GREY; bytesPerPixel = 1; break;
    case 24: image.format = IMAGE_FORMAT_RGB8; bytesPerPixel = 3; break;
    case 32: image.format = IMAGE_FORMAT_RGBA8; bytesPerPixel = 4; image.premultiply = false; break;
    default: DebugLog("\nInvalid texture information"); return false;
    }
    // Widened before multiplying, so the product is not limited to 32 bits where size_t is 64 bits
    // wide.
    const size_t total = static_cast<size_t>(info.width) * info.height * bytesPerPixel;
    // Checked against the file before anything is allocated: a tiny file cannot ask for gigabytes.
    if (total > reader.Remaining())
    {
        DebugLog("\nCould not read image data");
        return false;
    }
    uint8_t* pixels = TgaAllocate(total);
    if (!pixels)
        return false;
    // Cannot fail, as total was compared with the remaining bytes above.
    reader.Read(pixels, total);
    // Colour is stored blue first, so the first and third bytes are swapped: 10, 20, 30 becomes
    // 30, 20, 10. Alpha stays in place, and grey has nothing to swap.
    if (bytesPerPixel >= 3)
        for (size_t i = 0; i < total; i += bytesPerPixel)
        {
            uint8_t blue = pixels[i];
            pixels[i] = pixels[i + 2];
            pixels[i + 2] = blue;
        }
    image.width = static_cast<int32_t>(info.width);
    image.height = static_cast<int32_t>(info.height);
    image.pixels = pixels;
    return true;
}

bool TgaReadRunLength(TgaReader& reader, ImageFileData& image)
{
    TgaInfo info;
    if (!TgaReadInfo(reader, info))
        return false;
    unsigned bytesPerPixel;
    switch (info.bitsPerPixel)
    {
    case 24: image.format = IMAGE_FORMAT_RGB8; bytesPerPixel = 3; break;
    case 32: image.format = IMAGE_FORMAT_RGBA8; bytesPerPixel = 4; image.premultiply = false; break;
    default: DebugLog("\nInvalid texture information"); return false;
    }
    const size_t pixelCount = static_cast<size_t>(info.width) * info.height;
    // Each packet (one header byte and at least one pixel) yields at most 128 pixels: a file too short to
    // hold the picture is refused before the buffer is allocated.
    const size_t packets = (pixelCount + 127) / 128;
    // For 300 pixels at 24 bits, at least 3 packets of 4 bytes are needed, so fewer than 12
    // remaining bytes are refused. Passing does not prove the data complete, so the reads below
    // are still checked.
    if (packets * (1 + bytesPerPixel) > reader.Remaining())
    {
        DebugLog("\nCould not read image data");
        return false;
    }
    uint8_t* pixels = TgaAllocate(pixelCount * bytesPerPixel);
    if (!pixels)
        return false;

    size_t filled = 0;
    uint8_t value[4] = {};
    // Only the total is counted, so a packet may run across the end of a row.
    while (filled < pixelCount)
    {
        uint8_t header;
        if (!reader.Read(&header, 1))
        {
            DebugLog("\nCould not read RLE header");
            delete[] pixels;
            return false;
        }
        if (header & 0x80)
        {
            // The low seven bits hold the count less one: 0x80 means 1 copy, 0x83 means 4, 0xFF
            // means 128.
            const size_t run = header - 127u;
            // The whole run is checked before anything is written, so the loop below needs no
            // bounds test.
            if (!reader.Read(value, bytesPerPixel) || filled + run > pixelCount)
            {
                DebugLog("\nCould not read from file");
                delete[] pixels;
                return false;
            }
            for (size_t i = 0; i < run; ++i, ++filled)
            {
                uint8_t* out = pixels + filled * bytesPerPixel;
                out[0] = value[2];
                out[1] = value[1];
                out[2] = value[0];
                if (bytesPerPixel == 4)
                    out[3] = value[3];
            }
        }
        else
        {
            // The high bit is clear, so 0 means 1 literal pixel and 0x7F means 128.
            const size_t run = header + 1u;
            for (size_t i = 0; i < run; ++i, ++filled)
            {
                // Literal pixels are checked one at a time, before each read and write. The buffer
                // is freed right here because image.pixels does not hold it yet.
                if (filled >= pixelCount)
                {
                    DebugLog("\nToo many pixels read");
                    delete[] pixels;
                    return false;
                }
                if (!reader.Read(value, bytesPerPixel))
                {
                    DebugLog("\nCould not read image data");
                    delete[] pixels;
                    return false;
                }
                uint8_t* out = pixels + filled * bytesPerPixel;
                out[0] = value[2];
                out[1] = value[1];
                out[2] = value[0];
                if (bytesPerPixel == 4)
                    out[3] = value[3];
            }
        }
    }
    // Handed over only once the picture is full, so the failure paths above cannot leave a freed
    // pointer in image.
    image.width = static_cast<int32_t>(info.width);
    image.height = static_cast<int32_t>(info.height);
    image.pixels = pixels;
    return true;
}
}

ImageFileData LoadTgaFromMemory(const uint8_t* bytes, size_t size)
{
    // Null bytes get size 0, so the header read below fails and is logged without touching the
    // pointer.
    TgaReader reader{bytes, bytes ? size : 0, 0};
    uint8_t header[12];
    if (!reader.Read(header, sizeof(header)))
    {
        DebugLog("\nCould not read header file");
        return ImageFileData();
    }
    ImageFileData image;
    bool ok = false;
    switch (TgaHeaderType(header))
    {
    case 2:
    case 3: ok = TgaReadUncompressed(reader, image); break;
    case 10: ok = TgaReadRunLength(reader, image); break;
    default: DebugLog("\nTGA file be type 2 or type 10 "); break;
    }
    // Returns a fresh image, because a reader may have set format and premultiply before it
    // failed.
    if (!ok)
        return ImageFileData();
    image.hasPixels = true;
    return image;
}
