/*
 * Tells what each texture format id means to GL and how many bytes its pixels take, and frees
 * decoded images according to who owns their data. One table, indexed by format id, holds the GL
 * enums and bits per pixel. TextureLevelBytes reads it for uncompressed and DXT formats and leaves
 * the other compressed ones to the block arithmetic of CompressedLevelSize. The ids must keep
 * their order, since both the table and the compressed range depend on it.
 */
#include "SDK/Graphics/Texture/TextureFormat.h"
#include "SDK/ImgDecoders/PVRHeader.h"
#include "SDK/utils/Debug.h"

#include <GL/glew.h>
#include <cstdlib>

namespace
{
#define KV_SAME(x) x, x
// Row n describes format id n; rows 7 to 22 are the compressed ones. ASTC 6x6 really takes 128 /
// 36 = 3.56 bits per pixel, held here as 3, so its exact level size comes from
// CompressedLevelSize.
const TextureFormatInfo kTexFormatTable[] = {
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 8},
    {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 16},
    {GL_RG16F, GL_RG, GL_HALF_FLOAT, 32},
    {GL_RG32F, GL_RG, GL_FLOAT, 64},
    {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE, 24},
    {GL_RGB5, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 16},
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 32},
    {KV_SAME(GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG), GL_UNSIGNED_BYTE, 2},
    {KV_SAME(GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG), GL_UNSIGNED_BYTE, 4},
    {KV_SAME(GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG), GL_UNSIGNED_BYTE, 2},
    {KV_SAME(GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG), GL_UNSIGNED_BYTE, 4},
    {KV_SAME(GL_COMPRESSED_SRGB_PVRTC_2BPPV1_EXT), GL_UNSIGNED_BYTE, 2},
    {KV_SAME(GL_COMPRESSED_SRGB_PVRTC_4BPPV1_EXT), GL_UNSIGNED_BYTE, 4},
    {KV_SAME(GL_COMPRESSED_SRGB_ALPHA_PVRTC_2BPPV1_EXT), GL_UNSIGNED_BYTE, 2},
    {KV_SAME(GL_COMPRESSED_SRGB_ALPHA_PVRTC_4BPPV1_EXT), GL_UNSIGNED_BYTE, 4},
    {KV_SAME(GL_COMPRESSED_RGB_S3TC_DXT1_EXT), GL_UNSIGNED_BYTE, 4},
    {KV_SAME(GL_COMPRESSED_RGBA_S3TC_DXT1_EXT), GL_UNSIGNED_BYTE, 4},
    {KV_SAME(GL_COMPRESSED_RGBA_S3TC_DXT3_EXT), GL_UNSIGNED_BYTE, 8},
    {KV_SAME(GL_COMPRESSED_RGBA_S3TC_DXT5_EXT), GL_UNSIGNED_BYTE, 8},
    {KV_SAME(GL_COMPRESSED_RGBA_ASTC_4x4_KHR), GL_UNSIGNED_BYTE, 8},
    {KV_SAME(GL_COMPRESSED_RGBA_ASTC_6x6_KHR), GL_UNSIGNED_BYTE, 3},
    {KV_SAME(GL_COMPRESSED_RGBA8_ETC2_EAC), GL_UNSIGNED_BYTE, 8},
    {KV_SAME(GL_COMPRESSED_SRGB8_ALPHA8_ETC2_EAC), GL_UNSIGNED_BYTE, 8},
    {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 24},
    {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 32},
    {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 32},
    {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, 32},
    {GL_RGB9_E5, GL_RGB, GL_UNSIGNED_INT_5_9_9_9_REV, 32},
    {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 32},
    {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 32},
    {GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 32},
    {GL_RGB16F, GL_RGB, GL_HALF_FLOAT, 48},
    {GL_RGB32F, GL_RGB, GL_FLOAT, 96},
    {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 64},
    {GL_RGBA32F, GL_RGBA, GL_FLOAT, 128},
    {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 32},
    {GL_R8, GL_RED, GL_UNSIGNED_BYTE, 8},
    {GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 16},
    {GL_R16F, GL_RED, GL_HALF_FLOAT, 16},
    {GL_R32F, GL_RED, GL_FLOAT, 32},
};
#undef KV_SAME
// Catches a missing or extra row, but not two rows swapped.
static_assert(sizeof(kTexFormatTable) / sizeof(kTexFormatTable[0]) == kTextureFormatCount,
              "one row per format id");

// Rounds up to whole blocks: 5 texels in blocks of 4 give (5 + 3) / 4 = 2.
uint32_t TexCeilDiv(uint32_t value, uint32_t by) { return (value + by - 1) / by; }
uint32_t TexAtLeast(uint32_t value, uint32_t floor) { return value < floor ? floor : value; }
}

const TextureFormatInfo& GetTextureFormatInfo(TextureFormat format)
{
    const int32_t id = static_cast<int32_t>(format);
    KV_ASSERT(IsValidTextureFormatId(id));
    // If execution goes on past the assert, an id outside the table gets row 0, R8, and the index
    // stays in range.
    return kTexFormatTable[IsValidTextureFormatId(id) ? id : 0];
}

bool IsCompressedFormat(TextureFormat format)
{
    const int32_t id = static_cast<int32_t>(format);
    return id >= 7 && id <= 22;
}

bool IsDxtFormat(TextureFormat format)
{
    return format == TextureFormat::DXT1 || format == TextureFormat::DXT1A || format == TextureFormat::DXT3 ||
           format == TextureFormat::DXT5;
}

bool FormatHasAlpha(TextureFormat format)
{
    switch (format)
    {
    case TextureFormat::RGBA8: case TextureFormat::PVRTC_RGBA_2BPP: case TextureFormat::PVRTC_RGBA_4BPP:
    case TextureFormat::DXT1A: case TextureFormat::DXT3: case TextureFormat::DXT5:
        return true;
    // A new format with alpha has to be listed above, or it gets false here.
    default:
        return false;
    }
}

uint32_t CompressedLevelSize(TextureFormat format, uint32_t w, uint32_t h)
{
    switch (format)
    {
    case TextureFormat::PVRTC_RGB_2BPP: case TextureFormat::PVRTC_RGBA_2BPP:
    case TextureFormat::PVRTC_SRGB_2BPP: case TextureFormat::PVRTC_SRGBA_2BPP:
        // Small levels still take a minimum of blocks: 1 x 1 counts as 16 x 8, which is 128 texels
        // at 2 bits, 32 bytes.
        return TexAtLeast(w, 16) * TexAtLeast(h, 8) / 4;
    case TextureFormat::PVRTC_RGB_4BPP: case TextureFormat::PVRTC_RGBA_4BPP:
    case TextureFormat::PVRTC_SRGB_4BPP: case TextureFormat::PVRTC_SRGBA_4BPP:
        return TexAtLeast(w, 8) * TexAtLeast(h, 8) / 2;
    case TextureFormat::DXT1: case TextureFormat::DXT1A:
        return TexAtLeast(w, 4) * TexAtLeast(h, 4) / 2;
    case TextureFormat::DXT3: case TextureFormat::DXT5: case TextureFormat::ETC2_RGBA8: case TextureFormat::ETC2_SRGBA8:
        return TexAtLeast(w, 4) * TexAtLeast(h, 4);
    case TextureFormat::ASTC_4x4:
        // Both ASTC sizes use 16 bytes a block: 10 x 10 takes 3 x 3 blocks, 144 bytes, in 4x4 and
        // 2 x 2 blocks, 64 bytes, in 6x6.
        return 16 * TexAtLeast(TexCeilDiv(w, 4), 1) * TexAtLeast(TexCeilDiv(h, 4), 1);
    case TextureFormat::ASTC_6x6:
        return 16 * TexAtLeast(TexCeilDiv(h, 6), 1) * TexAtLeast(TexCeilDiv(w, 6), 1);
    default:
        KV_ASSERT_MSG(false, "Expression: 0");
        return 4 * w * h;
    }
}

uint64_t TextureLevelBytes(TextureFormat format, uint32_t w, uint32_t h)
{
    // Adding 7 rounds up to whole bytes. The 64-bit product matters: 32768 x 32768 at 32 bits is
    // 2^35 bits, too many for 32-bit arithmetic.
    if (!IsCompressedFormat(format))
        return (uint64_t(w) * h * GetTextureFormatInfo(format).bitsPerPixel + 7) / 8;
    // A block of 16 texels takes 2 bytes for each bit per pixel: 6 x 6 in DXT5 is 2 x 2 blocks of
    // 16 bytes, 64 in all.
    if (IsDxtFormat(format))
        return 2ull * TexCeilDiv(w, 4) * TexCeilDiv(h, 4) * GetTextureFormatInfo(format).bitsPerPixel;
    return CompressedLevelSize(format, w, h);
}

uint32_t FullMipChainLength(uint32_t width, uint32_t height)
{
    uint32_t levels = 1;
    while (width > 1 || height > 1)
    {
        // Halves round down, as in GL: 5 x 3 goes to 2 x 1 and then 1 x 1, 3 levels. A side of 0
        // counts as 1.
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++levels;
    }
    return levels;
}

void TextureImage::Free()
{
    // The release must match the allocation: free for malloc, delete[] for new[]. Data the image
    // does not own is left alone.
    if (ownsData && dataFromMalloc)
        free(data);
    else if (ownsData)
        delete[] data;
    delete[] containerHeader;
    *this = TextureImage();
}

int32_t ImageFaceCount(const TextureImage& image)
{
    // An image without a container header is a single face, and so is one whose header gives any
    // count but 6.
    if (!image.containerHeader)
        return 1;
    const PVRHeaderV3* header = reinterpret_cast<const PVRHeaderV3*>(image.containerHeader);
    return header->faces == 6 ? 6 : 1;
}
