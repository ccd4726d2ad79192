#pragma once
// A picture encoded as PNG in memory, rows top first, for tests that write the picture files they load.
#include "stb_image_write.h"

#include <string>

inline std::string PngBytes(int width, int height, int channels, const void* pixels)
{
    std::string out;
    stbi_write_png_to_func([](void* ctx, void* data, int size) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), size); },
                           &out, width, height, channels, pixels, width * channels);
    return out;
}
