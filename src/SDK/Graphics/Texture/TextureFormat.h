#pragma once
// Pixel formats of textures and the decoded image handed from the loaders to the upload.
// Every TextureFormat id indexes one row of the GL format table (TextureFormat.cpp). Ids 7..22 are
// block-compressed; the rest are uncompressed. Rows 25, 28, 30, 36 and 37 repeat the GL formats of a twin.
#include <cstddef>
#include <cstdint>

enum class TextureFormat : int32_t
{
    R8 = 0, RG8, RG16F, RG32F, RGB8, RGB565, RGBA8,
    PVRTC_RGB_2BPP, PVRTC_RGB_4BPP, PVRTC_RGBA_2BPP, PVRTC_RGBA_4BPP,
    PVRTC_SRGB_2BPP, PVRTC_SRGB_4BPP, PVRTC_SRGBA_2BPP, PVRTC_SRGBA_4BPP,
    DXT1, DXT1A, DXT3, DXT5, ASTC_4x4, ASTC_6x6, ETC2_RGBA8, ETC2_SRGBA8,
    DEPTH24, DEPTH24_STENCIL8, DEPTH24_STENCIL8_2, R11G11B10F, RGB9E5, RGBA8_2, SRGBA8, SRGBA8_2,
    RGB16F, RGB32F, RGBA16F, RGBA32F, RGB10A2, R8_2, RG8_2, R16F, R32F,
    Count
};
constexpr int32_t kTextureFormatCount = static_cast<int32_t>(TextureFormat::Count);
static_assert(kTextureFormatCount == 40, "the format table has 40 rows");

// One row of the table: GL internal format, pixel format, component type and bits per pixel (an integer:
// ASTC 6x6 is stored as 3).
struct TextureFormatInfo
{
    uint32_t internalFormat;
    uint32_t pixelFormat;
    uint32_t componentType;
    uint32_t bitsPerPixel;
};

// The row of a format id; ids outside 0..39 are reported and answered with row 0.
const TextureFormatInfo& GetTextureFormatInfo(TextureFormat format);
inline bool IsValidTextureFormatId(int32_t id) { return id >= 0 && id < kTextureFormatCount; }
// Ids 7..22.
bool IsCompressedFormat(TextureFormat format);
bool IsDxtFormat(TextureFormat format);
bool FormatHasAlpha(TextureFormat format);
// Byte size of one level of a compressed format; an uncompressed format is a programming error (reported)
// and gives 4 x w x h.
uint32_t CompressedLevelSize(TextureFormat format, uint32_t width, uint32_t height);
// Byte size of one face of one level in any format, as the upload walks the data.
uint64_t TextureLevelBytes(TextureFormat format, uint32_t width, uint32_t height);
// Levels until both sides are 1 (each side halves, never below 1): 1 for 1 x 1, 11 for 1024 x 512.
uint32_t FullMipChainLength(uint32_t width, uint32_t height);

// Largest side any reader accepts, in pixels; bigger headers are refused as damaged.
constexpr uint32_t kMaxTextureSide = 16384;

// A decoded image: the levels one after another, largest first; a cube image holds its six faces per level
// in face order. `dataSize` is the number of bytes `data` really holds: the upload never reads past it.
struct TextureImage
{
    uint32_t width = 0;
    uint32_t height = 0;
    TextureFormat format = TextureFormat::R8;
    int32_t levels = 0; // 0 and 1 both mean one level
    uint8_t* data = nullptr;
    bool ownsData = false;
    bool dataFromMalloc = false; // owned data came from malloc (a PNG decoder's buffer), not new[]
    bool premultiply = true;
    bool greyAlpha = false; // RG8 holding grey and alpha, to be sampled as (grey, grey, grey, alpha)
    uint8_t* containerHeader = nullptr; // owned 52-byte PVR version 3 header, or null
    int32_t skippedLevels = 0;
    size_t dataSize = 0;

    bool IsEmpty() const { return width == 0; }
    // Frees owned data and the header; the image becomes empty.
    void Free();
};

// The faces a container header announces (1 when none or not 6).
int32_t ImageFaceCount(const TextureImage& image);
