#pragma once
// Loading PNG and TGA files into raw pixels for the texture loader.
#include <cstddef>
#include <cstdint>

// Pixel layouts of a loaded image.
enum ImageFileFormat : int32_t
{
    IMAGE_FORMAT_GREY = 0, // one channel, 8 bits
    IMAGE_FORMAT_RGB8 = 4,
    IMAGE_FORMAT_RGBA8 = 6,
};

// A decoded picture. The receiver owns `pixels` (allocated with new[], or with malloc when
// `pixelsFromMalloc` says so: LodePNG's own buffer) and frees it with Release().
// An empty image has width, height 0, format 0, no pixels and premultiply true.
struct ImageFileData
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = IMAGE_FORMAT_GREY;
    uint8_t* pixels = nullptr;
    bool hasPixels = false;
    // The texture loader multiplies colour by alpha for RGBA images that keep this set; 32-bit TGA clears it.
    bool premultiply = true;
    bool pixelsFromMalloc = false;
    int32_t reserved[4] = {};

    void Release();
};

// Loads a file found through the file system, chosen by its extension (case-insensitive): ".png" through
// LodePNG, ".tga" (types 2, 3 and 10) by our own reader; ".jpg"/".jpeg" and anything else give an empty
// image. PNG rows come back bottom row first; TGA rows keep the file's order. Failures are logged and give
// an empty image.
ImageFileData LoadImageFile(const char* path);

// The same decoders over bytes already in memory; `name` only selects the decoder by its extension.
ImageFileData LoadImageFromMemory(const char* name, const uint8_t* bytes, size_t size);
ImageFileData LoadPngFromMemory(const uint8_t* bytes, size_t size);
ImageFileData LoadTgaFromMemory(const uint8_t* bytes, size_t size);
