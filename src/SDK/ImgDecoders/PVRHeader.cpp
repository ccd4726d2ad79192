// Our own reading of PowerVR texture headers: what the vendor's tools kit does for the loader (legacy
// header conversion and level sizes), written from the published container layout.
#include "SDK/ImgDecoders/PVRHeader.h"

#include <cstring>

namespace
{
uint32_t PvrRead32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Legacy pixel types (low byte of the flags) and flags.
enum : uint32_t
{
    PVR2_RGBA_4444 = 0x10, PVR2_RGBA_5551 = 0x11, PVR2_RGBA_8888 = 0x12, PVR2_RGB_565 = 0x13,
    PVR2_RGB_555 = 0x14, PVR2_RGB_888 = 0x15, PVR2_I_8 = 0x16, PVR2_AI_88 = 0x17, PVR2_PVRTC2 = 0x18,
    PVR2_PVRTC4 = 0x19, PVR2_BGRA_8888 = 0x1A, PVR2_MGL_PVRTC2 = 0x0C, PVR2_MGL_PVRTC4 = 0x0D,
    PVR2_FLAG_CUBEMAP = 0x1000, PVR2_FLAG_ALPHA = 0x8000,
};

// Block size in pixels and bytes, then the smallest width and height a level is stored with. For
// PVRTC that minimum is two blocks each way, 16x8 at 2 bpp.
struct PvrBlockShape
{
    uint32_t blockW, blockH, blockBytes, minW, minH;
};

// Block shapes of the compressed ids we can size (PVRTC, DXT, ETC, ASTC 4x4..6x6).
bool PvrCompressedShape(uint64_t id, PvrBlockShape* shape)
{
    switch (id)
    {
    case 0: case 1: *shape = {8, 4, 8, 16, 8}; return true;  // PVRTC 2 bpp
    case 2: case 3: *shape = {4, 4, 8, 8, 8}; return true;   // PVRTC 4 bpp
    case 6: case 7: case 22: case 25: *shape = {4, 4, 8, 4, 4}; return true; // ETC1, DXT1, ETC2 RGB(A1)
    case 8: case 9: case 10: case 11: case 23: *shape = {4, 4, 16, 4, 4}; return true; // DXT2..5, ETC2 RGBA
    case 27: *shape = {4, 4, 16, 4, 4}; return true;
    case 28: *shape = {5, 4, 16, 5, 4}; return true;
    case 29: *shape = {5, 5, 16, 5, 5}; return true;
    case 30: *shape = {6, 5, 16, 6, 5}; return true;
    case 31: *shape = {6, 6, 16, 6, 6}; return true;
    default: return false;
    }
}
}

uint32_t PVRBitsPerPixel(const PVRHeaderV3& header)
{
    const uint32_t high = uint32_t(header.pixelFormat >> 32);
    if (high == 0)
    {
        PvrBlockShape shape;
        if (!PvrCompressedShape(header.pixelFormat, &shape))
            return 0;
        // Whole bits only: 8x4 blocks of 8 bytes give 64 / 32 = 2, but 5x4 blocks of 16 bytes give
        // 128 / 20 = 6, rounded down. PVRLevelSize therefore counts blocks for compressed formats
        // instead of using this.
        return shape.blockBytes * 8 / (shape.blockW * shape.blockH);
    }
    // Each byte of the high word is one channel's bit count, so 5, 6, 5, 0 adds up to 16.
    return (high & 0xFF) + ((high >> 8) & 0xFF) + ((high >> 16) & 0xFF) + (high >> 24);
}

uint64_t PVRLevelSize(const PVRHeaderV3& header, uint32_t level)
{
    // Shifting the 32-bit sides by 32 or more would be undefined.
    if (level >= 32)
        return 0;
    uint64_t w = header.width >> level, h = header.height >> level, d = header.depth >> level;
    w = w ? w : 1;
    h = h ? h : 1;
    d = d ? d : 1;
    if ((header.pixelFormat >> 32) == 0)
    {
        PvrBlockShape shape;
        if (!PvrCompressedShape(header.pixelFormat, &shape))
            return 0;
        // Small levels are raised to the format's minimum: a 2x2 level of PVRTC 4 bpp counts as
        // 8x8, which is 2 x 2 blocks of 8 bytes, or 32 bytes.
        w = w < shape.minW ? shape.minW : w;
        h = h < shape.minH ? shape.minH : h;
        // Partly covered blocks count whole: 10x6 in DXT1 takes 3 x 2 blocks, 48 bytes.
        return (w + shape.blockW - 1) / shape.blockW * ((h + shape.blockH - 1) / shape.blockH) * shape.blockBytes * d;
    }
    const uint32_t bits = PVRBitsPerPixel(header);
    // Bits are summed over the whole level and rounded up once, with no row padding: 5x1 pixels of
    // 12 bits are 60 bits, stored in 8 bytes.
    return (w * h * d * bits + 7) / 8;
}

uint64_t PVRDataSize(const PVRHeaderV3& header)
{
    const uint32_t levels = header.mipLevels ? header.mipLevels : 1;
    if (levels > 32)
        return 0;
    uint64_t total = 0;
    for (uint32_t i = 0; i < levels; ++i)
    {
        const uint64_t size = PVRLevelSize(header, i);
        // One level without a size makes the whole result 0, so a partial total is not returned.
        if (size == 0)
            return 0;
        total += size;
    }
    const uint64_t faces = header.faces ? header.faces : 1;
    const uint64_t surfaces = header.surfaces ? header.surfaces : 1;
    return total * faces * surfaces;
}

bool ConvertLegacyPVRHeader(const uint8_t* bytes, PVRHeaderV3* out)
{
    // A legacy header opens with its own size, 52. No length is passed in, so the caller must
    // guarantee 52 readable bytes, as ReadPVRHeader does.
    if (PvrRead32(bytes) != 52 || PvrRead32(bytes + 44) != kPVRLegacyMagic)
        return false;
    const uint32_t flags = PvrRead32(bytes + 16);
    const bool alpha = (flags & PVR2_FLAG_ALPHA) != 0;
    // Zeroed first, so the cases below set channelType only where it is not 0, and metadataSize
    // stays 0.
    PVRHeaderV3 h{};
    h.version = kPVRVersion3;
    h.height = PvrRead32(bytes + 4);
    h.width = PvrRead32(bytes + 8);
    h.mipLevels = PvrRead32(bytes + 12) + 1; // the legacy count leaves out the top level
    h.depth = 1;
    h.faces = (flags & PVR2_FLAG_CUBEMAP) ? 6 : 1;
    const uint32_t surfaces = PvrRead32(bytes + 48);
    // A cube map becomes six faces of one surface whatever count the file gives; otherwise 0
    // counts as 1.
    h.surfaces = (h.faces == 6 || surfaces == 0) ? 1 : surfaces;
    switch (flags & 0xFF)
    {
    // The legacy type does not tell RGB from RGBA for PVRTC; the separate alpha flag does, picking
    // id 1 over 0 here and 3 over 2 below.
    case PVR2_PVRTC2: case PVR2_MGL_PVRTC2: h.pixelFormat = alpha ? 1 : 0; break;
    case PVR2_PVRTC4: case PVR2_MGL_PVRTC4: h.pixelFormat = alpha ? 3 : 2; break;
    case PVR2_RGBA_8888: h.pixelFormat = PVRChannelFormat('r', 'g', 'b', 'a', 8, 8, 8, 8); break;
    case PVR2_BGRA_8888: h.pixelFormat = PVRChannelFormat('b', 'g', 'r', 'a', 8, 8, 8, 8); break;
    case PVR2_RGB_888: h.pixelFormat = PVRChannelFormat('r', 'g', 'b', 0, 8, 8, 8, 0); break;
    case PVR2_RGB_565: h.pixelFormat = PVRChannelFormat('r', 'g', 'b', 0, 5, 6, 5, 0); h.channelType = 4; break;
    case PVR2_RGB_555: h.pixelFormat = PVRChannelFormat('r', 'g', 'b', 0, 5, 5, 5, 0); h.channelType = 4; break;
    case PVR2_RGBA_4444: h.pixelFormat = PVRChannelFormat('r', 'g', 'b', 'a', 4, 4, 4, 4); h.channelType = 4; break;
    case PVR2_RGBA_5551: h.pixelFormat = PVRChannelFormat('r', 'g', 'b', 'a', 5, 5, 5, 1); h.channelType = 4; break;
    case PVR2_I_8: h.pixelFormat = PVRChannelFormat('l', 0, 0, 0, 8, 0, 0, 0); break;
    case PVR2_AI_88: h.pixelFormat = PVRChannelFormat('l', 'a', 0, 0, 8, 8, 0, 0); break;
    // The conversion still succeeds. The high word is 0, so the id is looked up as a compressed
    // one, where PvrCompressedShape refuses it and sizes come out as 0.
    default: h.pixelFormat = 0xFFFFFFFFull; break; // an id no reader accepts
    }
    *out = h;
    return true;
}

bool ReadPVRHeader(const uint8_t* bytes, size_t size, PVRHeaderV3* out)
{
    if (!bytes || size < sizeof(PVRHeaderV3))
        return false;
    // The first word decides the path. On failure out is left unwritten.
    if (PvrRead32(bytes) == kPVRVersion3)
    {
        // Copied rather than cast, since bytes need not be aligned; the packed struct matches the
        // file's layout on a little-endian machine.
        memcpy(out, bytes, sizeof(PVRHeaderV3));
        return true;
    }
    return ConvertLegacyPVRHeader(bytes, out);
}
