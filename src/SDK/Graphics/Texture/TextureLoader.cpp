/*
 * Finds, decodes and uploads textures by name, and brings them back after their GPU copy is
 * dropped. A load first looks the name up among the managed textures, then finds a file, decodes
 * it into a TextureImage, uploads that and frees it. Decoders answer failure with an empty image
 * (width 0), so callers test that rather than an error code. Each new texture keeps its name and
 * the kind of loader that made it; EnsureLoaded uses both to run the same loader again, which
 * finds the same object by name and refills it. Some images borrow the shared scratch buffer and
 * must be uploaded before the next decode into it.
 */
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/GraphicsOGL.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/Texture2DOGL.h"
#include "SDK/Graphics/Texture/ImagePrefetch.h"
#include "SDK/utils/ProcessStop.h"
#include "SDK/Graphics/Texture/TextureAsync.h"
#include "SDK/ImgDecoders/ImageFile.h"
#include "SDK/ImgDecoders/PVRHeader.h"
#include "SDK/Strings/String.h"
#include "SDK/utils/FilePath.h"
#include "SDK/utils/FileSystem.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace
{
// Null means the device is asked. Otherwise it points at s_texSupportPinned, a copy, so the
// caller's struct need not outlive the call that set it.
const TextureFormatSupport* s_texSupportOverride = nullptr;
TextureFormatSupport s_texSupportPinned;

// Reads a little-endian value byte by byte, so neither alignment nor the machine's byte order
// matters: 00 02 00 00 gives 512.
uint32_t TexLoad32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// The whole file in a new[] block; null (and size 0) when it cannot be opened or read.
uint8_t* TexReadWholeFile(const char* name, bool dataFoldersOnly, size_t* size)
{
    *size = 0;
    // With dataFoldersOnly set the file is opened through OpenData instead of the general Open.
    File* file = dataFoldersOnly ? FileSystem::OpenData(name) : FileSystem::Open(name);
    if (!file)
        return nullptr;
    // An empty file gets no block, so `got` stays 0 and the file is answered with null like one
    // that cannot be read.
    const int length = file->GetSize();
    uint8_t* bytes = length > 0 ? new (std::nothrow) uint8_t[length] : nullptr;
    int got = 0;
    if (bytes)
    {
        file->Seek(0);
        got = file->Read(bytes, length);
    }
    // The file is closed and deleted before the result is judged, so both outcomes below release
    // it.
    file->Close();
    delete file;
    // A short read is accepted: the reported size is what was really read, not the file's length,
    // and the decoders check their headers against it.
    if (got <= 0)
    {
        delete[] bytes;
        return nullptr;
    }
    *size = static_cast<size_t>(got);
    return bytes;
}

// Puts `size` bytes into the image: the scratch buffer (not owned) or a new owned block.
bool TexFillImageData(TextureImage& image, const uint8_t* source, size_t size, bool useScratch)
{
    // Scratch memory is not owned, so Free leaves it alone, and the image is good only until the
    // buffer is used again. A caller that keeps two images at once has to ask for owned blocks.
    uint8_t* target = useScratch ? GetScratchBuffer(size) : new (std::nothrow) uint8_t[size];
    if (!target)
        return false;
    memcpy(target, source, size);
    image.data = target;
    image.ownsData = !useScratch;
    image.dataSize = size;
    return true;
}

// Refuses 0 as well as oversized sides. The cap also keeps the size sums well inside 64 bits:
// 16384 x 16384 at 16 bytes a pixel is 4 GiB.
bool TexSideOk(uint32_t side) { return side >= 1 && side <= kMaxTextureSide; }

// Sum of the level sizes of a chain; 0 when the declared levels do not fit the size.
uint64_t TexChainBytes(TextureFormat format, uint32_t w, uint32_t h, uint32_t levels, uint32_t faces)
{
    if (levels == 0)
        levels = 1;
    // A chain cannot go on below 1 x 1: 1024 x 512 allows 11 levels, so a header declaring 12 gets
    // 0. This also bounds the loop when the count in a damaged file is huge.
    if (levels > FullMipChainLength(w, h))
        return 0;
    uint64_t total = 0;
    for (uint32_t i = 0; i < levels; ++i)
    {
        // RGBA8 at 4 x 4 with 3 levels and one face adds 64 + 16 + 4 = 84 bytes. A side that has
        // reached 1 stays there while the other goes on halving.
        total += TextureLevelBytes(format, w, h) * faces;
        w = w > 1 ? w / 2 : 1;
        h = h > 1 ? h / 2 : 1;
    }
    return total;
}

// Takes a one-face chain of `levels` levels from bytes[offset, size) into the image and describes it;
// false (after the message) when the declared sides and levels do not fit the file.
bool TexTakeChain(TextureImage& image, const char* kind, const char* name, const uint8_t* bytes, size_t size,
                  size_t offset, TextureFormat format, uint32_t width, uint32_t height, uint32_t levels, bool useScratch)
{
    // The sides are tested first, so the level count is only worked out for sane ones; 0 then
    // stands for bad sides and for too many levels alike.
    const uint64_t needed = TexSideOk(width) && TexSideOk(height) ? TexChainBytes(format, width, height, levels, 1) : 0;
    // The offset is compared before it is subtracted, as size - offset is unsigned and would wrap
    // to a huge number. A 4 x 4 DXT1 picture with one level needs 8 bytes after its 128-byte
    // header, so 136 in all.
    if (needed == 0 || offset > size || needed > size - offset)
    {
        DebugLog("\n%s %s: SIZES DO NOT MATCH THE FILE", kind, name);
        return false;
    }
    if (!TexFillImageData(image, bytes + offset, static_cast<size_t>(needed), useScratch))
        return false;
    // The width is set only after the data is in place. Every failure above therefore leaves the
    // width at 0 and the image empty.
    image.width = width;
    image.height = height;
    image.format = format;
    image.levels = static_cast<int32_t>(levels);
    return true;
}

// Takes a DDS file with a 128-byte lead-in (magic and header) and one face of DXT1, DXT3 or DXT5
// blocks; anything else gives an empty image.
TextureImage TexDecodeDds(const char* name, const uint8_t* bytes, size_t size, bool useScratch)
{
    TextureImage image;
    if (size < 128 || memcmp(bytes, "DDS ", 4) != 0)
    {
        DebugLog("\nDDS %s: NOT A DDS FILE", name);
        return image;
    }
    TextureFormat format;
    if (memcmp(bytes + 84, "DXT1", 4) == 0)
        format = TextureFormat::DXT1;
    else if (memcmp(bytes + 84, "DXT3", 4) == 0)
        format = TextureFormat::DXT3;
    else if (memcmp(bytes + 84, "DXT5", 4) == 0)
        format = TextureFormat::DXT5;
    else
    {
        DebugLog("\nDDS %s: UNSUPPORTED FOURCC", name);
        return image;
    }
    // The height is stored before the width here, the other way round from the ATC header below.
    const uint32_t height = TexLoad32(bytes + 12), width = TexLoad32(bytes + 16);
    uint32_t levels = TexLoad32(bytes + 28);
    levels = levels ? levels : 1;
    // The result can be ignored: on failure the image stays empty, which is what the callers test.
    TexTakeChain(image, "DDS", name, bytes, size, 128, format, width, height, levels, useScratch);
    return image;
}

// Maps a PVR version 3 pixel format to ours; false (after the message) when we have no such format.
bool TexPvrFormat(const PVRHeaderV3& header, TextureFormat* format, bool* swapRedBlue)
{
    *swapRedBlue = false;
    // The upper half tells the two kinds of format apart: non-zero means channel names and bit
    // counts, zero means the lower half is the number of a compressed format.
    const uint32_t high = uint32_t(header.pixelFormat >> 32);
    const bool srgb = header.colourSpace == 1;
    if (high != 0)
    {
        // Only channel types 0 and 4 are known here. Type 4 goes with the 5-6-5 layout alone, type
        // 0 with the layouts of 8 bits a channel; a mixed pair falls through to the layout
        // message.
        if (header.channelType != 0 && header.channelType != 4)
        {
            DebugLog("\nNO VALID PIXEL ChannelType! %d ", int(header.channelType));
            return false;
        }
        const uint64_t layout = header.pixelFormat;
        if (header.channelType == 0 && layout == PVRChannelFormat('r', 'g', 'b', 0, 8, 8, 8, 0))
            *format = TextureFormat::RGB8;
        else if (header.channelType == 0 && layout == PVRChannelFormat('r', 'g', 'b', 'a', 8, 8, 8, 8))
            *format = TextureFormat::RGBA8;
        else if (header.channelType == 0 && layout == PVRChannelFormat('b', 'g', 'r', 'a', 8, 8, 8, 8))
        {
            *format = TextureFormat::RGBA8;
            *swapRedBlue = true; // stored as BGRA; GL gets RGBA
        }
        else if (header.channelType == 4 && layout == PVRChannelFormat('r', 'g', 'b', 0, 5, 6, 5, 0))
            *format = TextureFormat::RGB565;
        else if (header.channelType == 0 && (layout == PVRChannelFormat('l', 0, 0, 0, 8, 0, 0, 0) ||
                                             layout == PVRChannelFormat('r', 0, 0, 0, 8, 0, 0, 0)))
            *format = TextureFormat::R8;
        else
        {
            DebugLog("\nNO VALID PIXEL LAYOUT! %lld ", static_cast<long long>(header.pixelFormat));
            return false;
        }
        return true;
    }
    // Colour space 1 picks the sRGB twin where our list has one: number 23 becomes ETC2_SRGBA8
    // instead of ETC2_RGBA8. The two ASTC sizes have a single id each, so the colour space makes
    // no difference to them.
    switch (header.pixelFormat)
    {
    case 0: *format = srgb ? TextureFormat::PVRTC_SRGB_2BPP : TextureFormat::PVRTC_RGB_2BPP; return true;
    case 1: *format = srgb ? TextureFormat::PVRTC_SRGBA_2BPP : TextureFormat::PVRTC_RGBA_2BPP; return true;
    case 2: case 3: *format = srgb ? TextureFormat::PVRTC_SRGBA_4BPP : TextureFormat::PVRTC_RGBA_4BPP; return true;
    case 23: *format = srgb ? TextureFormat::ETC2_SRGBA8 : TextureFormat::ETC2_RGBA8; return true;
    case 27: *format = TextureFormat::ASTC_4x4; return true;
    case 31: *format = TextureFormat::ASTC_6x6; return true;
    default:
        DebugLog("\nNO VALID PIXEL FORMAT! %lld ", static_cast<long long>(header.pixelFormat));
        return false;
    }
}

// Decodes a PVR container, with one face or six, into an image that also carries a copy of the
// header. Nothing is copied out of the file until format, shape and size have all been accepted.
TextureImage TexDecodePvr(const char* name, const uint8_t* bytes, size_t size, bool useScratch)
{
    TextureImage image;
    PVRHeaderV3 header;
    if (!ReadPVRHeader(bytes, size, &header))
    {
        DebugLog("\nPVR %s: NOT A PVR FILE", name);
        return image;
    }
    // The version is read from the raw bytes, since `header` has the version 3 layout whichever
    // kind of file it was filled from.
    const bool legacy = TexLoad32(bytes) != kPVRVersion3;
    // An older file has its pixels right after 52 bytes; a version 3 file puts metadata between,
    // so 16 bytes of it move the pixels to 68. The 64-bit sum keeps a huge metadata size from
    // wrapping round to a small offset.
    const uint64_t dataOffset = legacy ? 52 : 52 + uint64_t(header.metadataSize);
    TextureFormat format;
    bool swap = false;
    if (!TexPvrFormat(header, &format, &swap))
        return image;
    const uint32_t levels = header.mipLevels ? header.mipLevels : 1;
    // Volumes and texture arrays are refused. Zero is taken as one for depth, faces and surfaces,
    // and the level count is held to the full chain.
    const bool shapeOk = TexSideOk(header.width) && TexSideOk(header.height) && header.depth <= 1 &&
                         (header.faces == 1 || header.faces == 6 || header.faces == 0) && header.surfaces <= 1 &&
                         levels <= FullMipChainLength(header.width, header.height);
    // What the upload will walk must be there: our own level sizes, and the container's own total.
    const uint32_t faces = header.faces == 6 ? 6 : 1;
    // Neither size is computed for a refused shape, so both stay 0 and the test below turns the
    // file down.
    const uint64_t walked = shapeOk ? TexChainBytes(format, header.width, header.height, levels, faces) : 0;
    const uint64_t declared = shapeOk ? PVRDataSize(header) : 0;
    // The two totals can differ, and the larger one is demanded and copied, so that a walk by
    // either rule stays inside the data.
    const uint64_t needed = walked > declared ? walked : declared;
    if (walked == 0 || declared == 0 || dataOffset > size || needed > size - dataOffset)
    {
        DebugLog("\nPVR %s: SIZES DO NOT MATCH THE FILE", name);
        return image;
    }
    if (!TexFillImageData(image, bytes + dataOffset, static_cast<size_t>(needed), useScratch))
        return image;
    // The swap works on our copy, so the file's bytes stay as they were: 10 20 30 40 becomes 30 20
    // 10 40. It has to come after the fill, which sets data and dataSize.
    if (swap)
        for (size_t i = 0; i + 3 < image.dataSize; i += 4)
        {
            const uint8_t b = image.data[i];
            image.data[i] = image.data[i + 2];
            image.data[i + 2] = b;
        }
    image.width = header.width;
    image.height = header.height;
    image.format = format;
    image.levels = static_cast<int32_t>(levels);
    // The image owns this copy and Free releases it. The face count is not a field of the image,
    // so the header is what still tells a cube from a flat picture.
    image.containerHeader = new uint8_t[sizeof(PVRHeaderV3)];
    memcpy(image.containerHeader, &header, sizeof(PVRHeaderV3));
    return image;
}

// Reads a 16-byte header of width, height, format id and level count, with one face of pixels
// behind it. The id is a TextureFormat number, so the file may hold any of our formats: 15 means
// DXT1.
TextureImage TexDecodeAtc(const char* name, const uint8_t* bytes, size_t size, bool useScratch)
{
    TextureImage image;
    if (size < 16)
        return image;
    const uint32_t width = TexLoad32(bytes), height = TexLoad32(bytes + 4);
    const int32_t id = static_cast<int32_t>(TexLoad32(bytes + 8));
    uint32_t levels = TexLoad32(bytes + 12);
    levels = levels ? levels : 1;
    // The id comes straight from the file and has to be checked before the cast, because later
    // calls use it as a row number in the format table.
    if (!IsValidTextureFormatId(id) || !TexSideOk(width) || !TexSideOk(height))
    {
        DebugLog("\nATC %s: BAD HEADER", name);
        return image;
    }
    TexTakeChain(image, "ATC", name, bytes, size, 16, static_cast<TextureFormat>(id), width, height, levels,
                 useScratch);
    return image;
}

// Each channel times its alpha, c * (a / 255) truncated, through a table of every product so that the
// pictures' loading does not pay three float multiplications a pixel: the table holds the very values the
// float expression gives. Opaque pixels, most of a sheet, are left as they are (times 1 is the same).
void TexPremultiply(uint8_t* data, size_t bytes)
{
    // A plain array with no destructor: the image prefetch workers may still be decoding while the process's
    // statics go at exit, and a table freed under them would be read after its end.
    struct Products
    {
        // One row of 256 colours for each alpha, 64 KiB in all. Alpha 128 and colour 200 sit at
        // 128 * 256 + 200 = 32968 and hold 100, from 200 * 128 / 255 = 100.39 cut down.
        uint8_t values[256 * 256];
        Products()
        {
            for (int alpha = 0; alpha < 256; ++alpha)
            {
                const float a = alpha / 255.0f;
                for (int c = 0; c < 256; ++c)
                    values[size_t(alpha) * 256 + size_t(c)] = static_cast<uint8_t>(c * a);
            }
        }
    };
    // Built on the first call. The language makes other threads wait while a local static is being
    // initialised, so workers may arrive here together.
    static const Products products;
    for (size_t i = 0; i + 3 < bytes; i += 4)
    {
        const uint8_t alpha = data[i + 3];
        // Alpha itself is never changed. With alpha 0 the colour becomes black, so whatever was
        // hidden under clear pixels is lost.
        if (alpha == 255)
            continue;
        const uint8_t* row = products.values + size_t(alpha) * 256;
        data[i] = row[data[i]];
        data[i + 1] = row[data[i + 1]];
        data[i + 2] = row[data[i + 2]];
    }
}

// PNG and TGA through the generic loader; RGBA images are premultiplied here once.
TextureImage TexFromImageFile(ImageFileData file)
{
    TextureImage image;
    // This function takes over the file's pixels: they are released here when unusable, otherwise
    // they pass to the image without a copy.
    if (!file.hasPixels || !file.pixels || file.width <= 0 || file.height <= 0)
    {
        file.Release();
        return image;
    }
    // A format that is neither RGBA8 nor RGB8 is taken as one byte a pixel and becomes R8 below.
    // The two choices must agree, as dataSize is built from this one.
    const uint32_t bytesPerPixel = file.format == IMAGE_FORMAT_RGBA8 ? 4 : (file.format == IMAGE_FORMAT_RGB8 ? 3 : 1);
    image.width = static_cast<uint32_t>(file.width);
    image.height = static_cast<uint32_t>(file.height);
    image.format = file.format == IMAGE_FORMAT_RGBA8 ? TextureFormat::RGBA8
                   : (file.format == IMAGE_FORMAT_RGB8 ? TextureFormat::RGB8 : TextureFormat::R8);
    image.levels = 1;
    image.data = file.pixels;
    image.ownsData = true;
    // Tells Free which way to release the block; malloc memory must not go to delete[], nor the
    // reverse.
    image.dataFromMalloc = file.pixelsFromMalloc;
    image.premultiply = file.premultiply;
    // The first factor is widened so that the whole product is computed in size_t.
    image.dataSize = size_t(image.width) * image.height * bytesPerPixel;
    // Only RGBA8 has an alpha to multiply by. Doing it a second time would darken every half-clear
    // pixel again.
    if (image.format == TextureFormat::RGBA8 && image.premultiply)
        TexPremultiply(image.data, image.dataSize);
    return image;
}

// Rewrites a level count of 1 as 0 for a picture with a side above 16: 32 x 8 gets 0 while 16 x 16
// keeps 1. The data still holds a single level either way, and a real chain of 2 or more is left
// alone.
void TexFinishImage(TextureImage& image)
{
    if (image.levels == 1 && (image.width > 16 || image.height > 16))
        image.levels = 0;
}

// A picture whose three colour channels are equal in every pixel (the fonts' and much of the menus' white and
// grey art) keeps only grey and alpha, half the memory: Mesa's software rasterizer holds texture storage in the
// process. The sampler's swizzle gives every shader the same four values, and filtering works on each channel
// alone, so the pixels drawn are the same. A mipmapped picture is kept whole unless its sides are powers of
// two, where the upload's box filter makes the same levels from either layout; the driver makes the others.
// Whether the three colour channels are equal in every pixel of a picture of `stride` bytes a pixel.
static bool TexColourChannelsEqual(const uint8_t* data, size_t pixels, size_t stride)
{
    // Stops at the first coloured pixel, so most colour art costs little. Zero pixels would count
    // as equal, which is why TexPackGreyAlpha rules them out beforehand.
    for (size_t i = 0; i < pixels; ++i)
        if (data[stride * i] != data[stride * i + 1] || data[stride * i] != data[stride * i + 2])
            return false;
    return true;
}

// Belongs between decoding and upload. When any condition fails the image is left exactly as it
// was, so the caller uploads it without asking what happened.
void TexPackGreyAlpha(TextureImage& image, const FilterState* filter)
{
    if (image.format != TextureFormat::RGBA8 || image.levels > 1 || image.containerHeader || !image.data)
        return;
    const size_t pixels = size_t(image.width) * image.height;
    if (pixels == 0 || image.dataSize < pixels * 4)
        return;
    // Taking v & (v - 1) clears the lowest set bit: 64 & 63 is 0, while 96 & 95 leaves 64. Zero is
    // excluded separately, as it would pass that test.
    const auto powerOfTwo = [](uint32_t v) { return v && !(v & (v - 1)); };
    // The mipmapped filters are taken to be those from FILTER_NEAREST_MIP_NEAREST upwards, so this
    // depends on the order of the enum. A null filter counts as not mipmapped.
    if (filter && filter->minFilter >= FILTER_NEAREST_MIP_NEAREST && !(powerOfTwo(image.width) && powerOfTwo(image.height)))
        return;
    uint8_t* data = image.data;
    if (!TexColourChannelsEqual(data, pixels, 4))
        return;
    // In place: pixel i's two bytes land at or before where its four began.
    for (size_t i = 0; i < pixels; ++i)
    {
        // The walk must go upwards: pixel 3 is read from bytes 12 and 15 and written to 6 and 7,
        // which earlier steps have already read. Going downwards would overwrite pixels not yet
        // packed.
        data[2 * i] = data[4 * i];
        data[2 * i + 1] = data[4 * i + 3];
    }
    // dataSize keeps the old four bytes a pixel. That is still the true length of the buffer, so
    // it remains a valid limit although only half of it is now used.
    image.format = TextureFormat::RG8;
    image.greyAlpha = true;
}

// Expects the dot as part of the extension, as strrchr delivers it. The comparison is
// case-sensitive, so ".PNG" is not matched.
bool TexIsGenericName(const char* ext)
{
    return !strcmp(ext, ".png") || !strcmp(ext, ".pngp") || !strcmp(ext, ".jpg") || !strcmp(ext, ".jpeg") ||
           !strcmp(ext, ".tga") || !strcmp(ext, ".bmp");
}

// `kind` is 'd' for DDS and 'p' for PVR; any other letter is read as ATC. The wish for data
// folders only is passed on for 'p' alone.
TextureImage TexDecodeFileAs(const char* name, char kind, bool useScratch, bool dataFoldersOnly)
{
    size_t size = 0;
    uint8_t* bytes = TexReadWholeFile(name, kind == 'p' && dataFoldersOnly, &size);
    if (!bytes)
        return TextureImage();
    TextureImage image = kind == 'd'   ? TexDecodeDds(name, bytes, size, useScratch)
                         : kind == 'p' ? TexDecodePvr(name, bytes, size, useScratch)
                                       : TexDecodeAtc(name, bytes, size, useScratch);
    // The decoders copied what they need, so the image does not point into this block.
    delete[] bytes;
    return image;
}

// The name becomes the key FindTexture looks for, and `loader` picks the case EnsureLoaded runs
// later. Both must therefore fit the function that calls this; that function also deletes the
// texture when its load fails.
Texture2DOGL* TexNewNamed(const char* name, TextureLoaderKind loader)
{
    Texture2DOGL* texture = new Texture2DOGL();
    texture->CreateHandle();
    texture->SetFileName(name);
    texture->loader = loader;
    return texture;
}

// Uploads the raw container's first allocated level (all faces) into `texture`.
bool TexLoadRawContainerInto(Texture2D* texture, const char* name)
{
    size_t size = 0;
    uint8_t* bytes = TexReadWholeFile(name, false, &size);
    if (!bytes)
    {
        DebugLog("\n[3] CANNOT LOAD TEXTURE %s", name);
        return false;
    }
    RawTextureHeader header{};
    // A file shorter than the header leaves it zeroed and is refused by the size test that
    // follows.
    if (size >= sizeof(header))
        memcpy(&header, bytes, sizeof(header));
    if (size < sizeof(header) || !CheckRawTextureHeader(header, size))
    {
        DebugLog("\n[3] CANNOT LOAD TEXTURE %s", name);
        delete[] bytes;
        return false;
    }
    const TextureFormat format = static_cast<TextureFormat>(header.format);
    const int32_t faces = header.kind == TEXTURE_KIND_CUBE ? 6 : 1;
    const uint32_t levelBytes = static_cast<uint32_t>(TextureLevelBytes(format, header.width, header.height));
    // A cached texture whose GPU copy was dropped comes here without a handle; one fresh from
    // TexNewNamed already has it. Nothing in the texture is touched before the file has passed its
    // checks.
    if (!texture->handle)
        texture->CreateHandle();
    // AllocateStorage is given only a level count, so format, kind and sides have to be in the
    // texture before it is called.
    texture->format = format;
    texture->kind = header.kind;
    texture->width = header.width;
    texture->height = header.height;
    texture->SetFilterState(FilterState::Linear);
    texture->SetWrapState(WrapState::Clamp);
    texture->AllocateStorage(1); // the loader's filter is not mipmapped: one level
    const uint8_t* pixels = bytes + sizeof(header);
    // The faces lie back to back, so each step moves one face on. A 64 x 64 RGBA8 cube has 16384
    // bytes a face and 98304 in all.
    for (int32_t f = 0; f < faces; ++f, pixels += levelBytes)
        texture->UploadLevel(f, 0, header.width, header.height, levelBytes, pixels);
    delete[] bytes;
    return true;
}
}

TextureFormatSupport GetTextureFormatSupport()
{
    if (s_texSupportOverride)
        return *s_texSupportOverride;
    TextureFormatSupport support;
    // The cast gives null both for a missing device and for one of another type; the caller then
    // gets the default-constructed support.
    const GraphicsOGL* device = dynamic_cast<const GraphicsOGL*>(Graphics::GetInstance());
    if (!device)
        return support;
    const CompressedFormatSupport& formats = device->compressedFormats;
    support.dxt1 = formats.dxt1Rgb;
    support.pvrtcRgb4 = formats.pvrtcRgb4;
    support.astc = formats.astc;
    support.etc2 = formats.etc2;
    support.atcRgb = formats.atcRgb;
    return support;
}

// Null lifts the override, and the next query asks the device again.
void SetTextureFormatSupportOverride(const TextureFormatSupport* support)
{
    if (support)
    {
        s_texSupportPinned = *support;
        s_texSupportOverride = &s_texSupportPinned;
    }
    else
        s_texSupportOverride = nullptr;
}

uint32_t TextureVideoMemory() { return g_GraphicsInfo.videoMemory; }

// The name has to match exactly as stored. LoadTexture stores it without extension, the raw
// loaders as given, and the cube loader stores the folder, so a lookup must use the same form as
// the load.
Texture2D* FindTexture(const char* name)
{
    if (!name)
        return nullptr;
    // The hash is a cheap filter that skips most string comparisons; different names can share
    // one, so strcmp has the last word.
    const int32_t hash = CharSum(name);
    for (int i = 0; i < Texture2D::ManagedCount(); ++i)
    {
        Texture2D* texture = Texture2D::ManagedAt(i);
        if (texture->nameHash == hash && texture->fileName && strcmp(texture->fileName, name) == 0)
            return texture;
    }
    return nullptr;
}

char* FindTextureFile(const char* baseName, char* out, int capacity)
{
    if (!baseName || !out || capacity <= 0)
        return nullptr;
    const TextureFormatSupport support = GetTextureFormatSupport();
    struct Candidate
    {
        const char* ext;
        bool accepted;
    };
    // The first file present wins: a .dds beats the others when DXT1 is supported, and a .tga
    // beats a .png of the same name.
    const Candidate order[] = {{"dds", support.dxt1}, {"tga", true}, {"png", true}, {"bmp", true}};
    for (const Candidate& candidate : order)
    {
        if (!candidate.accepted)
            continue;
        // snprintf returns the length the full text needs, without the terminator, so a result
        // equal to the capacity is already cut: "abcd.dds" does not fit in 8. All the extensions
        // have three letters, so the remaining ones would not fit either.
        if (snprintf(out, capacity, "%s.%s", baseName, candidate.ext) >= capacity)
            return nullptr;
        if (FileSystem::ExistsInData(out))
            return out;
    }
    // `out` may still hold the last name tried, so only the return value tells whether a file was
    // found.
    return nullptr;
}

// The extension in `name` does not bind the search: asking with "a.png" can answer "a.dds".
char* FindTextureFileFor(const char* name, char* out, int capacity)
{
    if (!name)
        return nullptr;
    char base[512];
    RemoveFileExtension(name, base, sizeof(base));
    return FindTextureFile(base, out, capacity);
}

// The caller owns the block and releases it with delete[].
uint8_t* ReadImageFileBytes(const char* name, size_t* size) { return TexReadWholeFile(name, false, size); }

// `name` only chooses the decoder and fills the messages; no file is opened. The bytes stay the
// caller's, and the DDS, PVR and ATC branches are told not to use the scratch buffer. An unknown
// extension gives an empty image.
TextureImage DecodeImageMemory(const char* name, const uint8_t* bytes, size_t size)
{
    if (!name || !bytes)
        return TextureImage();
    const char* ext = strrchr(name, '.');
    if (!ext)
        return TextureImage();
    TextureImage image;
    if (TexIsGenericName(ext))
        image = TexFromImageFile(LoadImageFromMemory(name, bytes, size));
    else if (!strcmp(ext, ".dds"))
        image = TexDecodeDds(name, bytes, size, false);
    else if (!strcmp(ext, ".pvr") || !strcmp(ext, ".etc"))
        image = TexDecodePvr(name, bytes, size, false);
    else if (!strcmp(ext, ".atc"))
        image = TexDecodeAtc(name, bytes, size, false);
    TexFinishImage(image);
    return image;
}

// A null name gives an empty image, so the callers can hand over FindTextureFile's answer
// unchecked. `useScratch` has no effect on the generic formats, whose pixels come from the image
// loader and are owned.
TextureImage DecodeImageFile(const char* name, bool useScratch, bool dataFoldersOnly)
{
    if (!name)
        return TextureImage();
    const char* ext = strrchr(name, '.');
    if (!ext)
        return TextureImage();
    TextureImage image;
    if (TexIsGenericName(ext))
    {
        // A decode a worker made ahead is the same decode (finished the same way there).
        if (TakePrefetchedImage(name, &image))
            return image;
        image = TexFromImageFile(LoadImageFile(name));
    }
    else if (!strcmp(ext, ".pvr"))
    {
        // A .pvr name stands for whichever variant the device can use: the file itself with 4-bit
        // PVRTC or ASTC, else the .dds beside it with DXT1, else the .atc, else the file itself
        // again with ETC2. With none of these the image stays empty.
        const TextureFormatSupport support = GetTextureFormatSupport();
        char other[512];
        const size_t length = strlen(name);
        // The terminator is counted as well. A name too long for the copy skips the two renamed
        // variants instead of being cut.
        const bool fits = length + 1 <= sizeof(other);
        if (fits)
            memcpy(other, name, length + 1);
        if (support.pvrtcRgb4 || support.astc)
            image = TexDecodeFileAs(name, 'p', useScratch, dataFoldersOnly);
        else if (support.dxt1 && fits)
        {
            // Only the three letters after the dot are replaced, so the length and the terminator
            // stay valid: "a/sky.pvr" becomes "a/sky.dds".
            memcpy(other + length - 3, "dds", 3);
            image = TexDecodeFileAs(other, 'd', useScratch, dataFoldersOnly);
        }
        else if (support.atcRgb && fits)
        {
            memcpy(other + length - 3, "atc", 3);
            image = TexDecodeFileAs(other, 'a', useScratch, dataFoldersOnly);
        }
        else if (support.etc2)
            image = TexDecodeFileAs(name, 'p', useScratch, dataFoldersOnly);
    }
    else if (!strcmp(ext, ".etc"))
        image = TexDecodeFileAs(name, 'p', useScratch, dataFoldersOnly);
    else if (!strcmp(ext, ".dds"))
        image = TexDecodeFileAs(name, 'd', useScratch, dataFoldersOnly);
    else if (!strcmp(ext, ".atc"))
        image = TexDecodeFileAs(name, 'a', useScratch, dataFoldersOnly);
    TexFinishImage(image);
    return image;
}

// Only starts the decode and creates no texture. The result is picked up later by DecodeImageFile
// under the file name.
void PrefetchTextureFile(const char* name)
{
    if (!name)
        return;
    char base[512];
    RemoveFileExtension(name, base, sizeof(base));
    const Texture2D* found = FindTexture(base);
    // A picture that is already uploaded, or has a job under way, needs no decode. One whose GPU
    // copy was dropped has neither and goes on.
    if (found && (found->handle || found->pendingJob))
        return;
    char fileName[512];
    // The path comes from the same search LoadTexture uses, so the name given here is the one it
    // will later ask for, as long as the format support stays the same.
    if (const char* path = FindTextureFile(base, fileName, sizeof(fileName)))
        PrefetchImageFiles(&path, 1);
}

// Returns the cached texture, or loads it with the given filter and wrap. On a cache hit those two
// are ignored unless `reapply` is set.
Texture2D* LoadTexture(const char* name, FilterState* filter, WrapState* wrap, bool reapply)
{
    if (!name)
    {
        OutputDebugText("\nInvalid value for file [NULL]!");
        return nullptr;
    }
    // The extension is dropped from the cache key, so "a.png" and "a.tga" are one texture and the
    // first load decides which file it shows.
    char base[512];
    RemoveFileExtension(name, base, sizeof(base));
    Texture2D* found = FindTexture(base);
    if (found && found->handle)
    {
        if (reapply)
        {
            found->SetFilterState(filter);
            found->SetWrapState(wrap);
        }
        return found;
    }
    // A job is already bringing this one in, so it is returned without a handle; a caller must not
    // take a non-null answer as ready to draw.
    if (found && found->pendingJob)
        return found;
    // A process that is stopping decodes and uploads no new picture: on a busy machine a few sheets were
    // seconds of a load step that held the quit up. Whoever asked gets no texture, as for a missing file.
    if (ProcessStopNoted())
        return nullptr;
    char fileName[512];
    // A missing file makes the path null, which the decode turns into an empty image, so both
    // failures end in the one message below.
    const char* path = FindTextureFile(base, fileName, sizeof(fileName));
    TextureImage image = DecodeImageFile(path, true, false);
    if (image.IsEmpty())
    {
        DebugLog("\n[2] CANNOT LOAD TEXTURE %s", base);
        return nullptr;
    }
    // An existing object is refilled rather than replaced, so pointers held by its users stay
    // good.
    Texture2D* texture = found;
    if (!texture)
        texture = TexNewNamed(base, TEXTURE_LOADER_FILE);
    // Packing has to see the filter that will be uploaded with, because a mipmapped one rules out
    // some sizes.
    TexPackGreyAlpha(image, filter);
    const bool ok = texture->UploadImage(image, filter, wrap, 0);
    // Freed before the result is looked at, so neither way out leaks the pixels. Scratch data is
    // not owned and simply stays behind.
    image.Free();
    if (!ok)
    {
        DebugLog("\n[2] CANNOT LOAD TEXTURE %s", base);
        // A texture made by this call has no other user and can be deleted. A cached one may still
        // be pointed at, so it only loses its GPU copy and can be tried again later.
        if (!found)
            delete texture;
        else
            found->Release();
        return nullptr;
    }
    return texture;
}

namespace
{
constexpr char kTexNameJoin = '|';

// The colour picture's channels with the grey picture's first channel as alpha; empty unless both are
// single-level RGBA8 or RGB8 pictures of one size whose data is all there and the grey one's three channels
// are equal in every pixel (so that as a texture of its own it samples as (grey, grey, grey)).
TextureImage TexImageWithGreyAlpha(const TextureImage& colour, const TextureImage& grey)
{
    // Gives the bytes a pixel takes, or 0 for an image that cannot be used here, so one test
    // covers emptiness, containers, mip chains and other formats.
    const auto bytesPerPixel = [](const TextureImage& image) -> size_t {
        if (image.IsEmpty() || !image.data || image.containerHeader || image.levels > 1)
            return 0;
        return image.format == TextureFormat::RGBA8 ? 4 : (image.format == TextureFormat::RGB8 ? 3 : 0);
    };
    // The two may differ in pixel size: an RGB8 colour picture goes with an RGBA8 grey one, each
    // walked with its own step.
    const size_t cb = bytesPerPixel(colour), gb = bytesPerPixel(grey);
    if (!cb || !gb || colour.width != grey.width || colour.height != grey.height)
        return TextureImage();
    const size_t pixels = size_t(colour.width) * colour.height;
    if (colour.dataSize < pixels * cb || grey.dataSize < pixels * gb)
        return TextureImage();
    if (!TexColourChannelsEqual(grey.data, pixels, gb))
        return TextureImage();
    uint8_t* out = new (std::nothrow) uint8_t[pixels * 4];
    if (!out)
        return TextureImage();
    // Colour (10, 20, 30) with grey 128 gives (10, 20, 30, 128). The colour is not multiplied by
    // its new alpha, and an alpha of its own is dropped.
    for (size_t i = 0; i < pixels; ++i)
    {
        memcpy(out + i * 4, colour.data + i * cb, 3);
        out[i * 4 + 3] = grey.data[i * gb];
    }
    TextureImage image;
    image.width = colour.width;
    image.height = colour.height;
    image.format = TextureFormat::RGBA8;
    image.levels = colour.levels;
    image.data = out;
    image.ownsData = true;
    image.premultiply = false; // both pictures were finished by their decoding already
    image.dataSize = pixels * 4;
    return image;
}

// A dropped LoadTextureWithGreyAlpha texture, brought back from its two pictures.
void TexReloadWithGreyAlpha(Texture2D* texture)
{
    // The stored name holds both sources: "a/skin|a/mask" is split into "a/skin" and "a/mask". A
    // name without the mark cannot be reloaded and is left alone.
    const char* name = texture->GetFileName();
    const char* join = name ? strchr(name, kTexNameJoin) : nullptr;
    if (!join)
        return;
    // The first part has no terminator of its own inside the joined name, so it needs a copy; the
    // second part ends where the whole name ends.
    const std::string colour(name, size_t(join - name));
    // The call joins the same name again, finds this very texture without a handle and uploads
    // into it, so the returned pointer adds nothing.
    LoadTextureWithGreyAlpha(colour.c_str(), join + 1, texture->filterState, texture->wrapState);
}
} // namespace

// Builds one RGBA8 texture from two files and caches it under both names together. The order
// matters: swapping the two gives another key and another picture.
Texture2D* LoadTextureWithGreyAlpha(const char* colourName, const char* greyName, FilterState* filter, WrapState* wrap)
{
    if (!colourName || !greyName)
        return nullptr;
    char colourBase[512];
    char greyBase[512];
    RemoveFileExtension(colourName, colourBase, sizeof(colourBase));
    RemoveFileExtension(greyName, greyBase, sizeof(greyBase));
    // The cached name keeps both for a reload; '|' parts them.
    if (strchr(colourBase, kTexNameJoin) || strchr(greyBase, kTexNameJoin))
        return nullptr;
    // Room for two bases of at most 511 characters, the mark and the terminator, 1024 in all; the
    // length is checked all the same.
    char name[1040];
    const int length = snprintf(name, sizeof(name), "%s%c%s", colourBase, kTexNameJoin, greyBase);
    if (length <= 0 || length >= int(sizeof(name)))
        return nullptr;
    Texture2D* found = FindTexture(name);
    if (found && found->handle)
        return found;
    if (ProcessStopNoted())
        return nullptr;
    char colourFile[512];
    char greyFile[512];
    // Both images are alive until they are merged, so neither may use the scratch buffer: the
    // second decode would overwrite the first.
    TextureImage colour = DecodeImageFile(FindTextureFile(colourBase, colourFile, sizeof(colourFile)), false, false);
    TextureImage grey = DecodeImageFile(FindTextureFile(greyBase, greyFile, sizeof(greyFile)), false, false);
    TextureImage packed = TexImageWithGreyAlpha(colour, grey);
    colour.Free();
    grey.Free();
    if (packed.IsEmpty())
        return nullptr;
    // The name is in use from here on. A texture made now is deleted again if the upload fails,
    // while a found one stays cached without its pixels.
    Texture2D* texture = found ? found : TexNewNamed(name, TEXTURE_LOADER_GREY_ALPHA);
    const bool ok = texture->UploadImage(packed, filter, wrap, 0);
    packed.Free();
    if (!ok)
    {
        DebugLog("\n[2] CANNOT LOAD TEXTURE %s", name);
        if (!found)
            delete texture;
        return nullptr;
    }
    return texture;
}

// Tries a single cubemap picture first, then six separate ones from the same folder. The second
// way caches the cube under the folder's name.
Texture2D* LoadCubeTexture(const char* folder)
{
    if (!folder)
    {
        OutputDebugText("\nInvalid value for folder [NULL]!");
        return nullptr;
    }
    char path[512];
    const TextureFormatSupport support = GetTextureFormatSupport();
    if ((support.pvrtcRgb4 || support.astc) && snprintf(path, sizeof(path), "%s/cubemap.pvr", folder) < int(sizeof(path)))
        if (Texture2D* cube = LoadTexture(path, FilterState::Linear, WrapState::Clamp, false))
            return cube;
    Texture2D* found = FindTexture(folder);
    if (found && found->handle)
        return found;
    Texture2D* texture = found;
    if (!texture)
    {
        texture = TexNewNamed(folder, TEXTURE_LOADER_CUBE);
        // Set before the first upload so that the faces go to a cube; a cached cube already has
        // its kind.
        texture->kind = TEXTURE_KIND_CUBE;
    }
    // The position in this list is the face index given to the upload, and the messages below
    // follow the same order, so neither list can be reordered alone.
    static const char* const kFaces[6] = {"right", "left", "up", "down", "back", "front"};
    static const char* const kFaceMessages[6] = {
        "\n[CUBE RIGHT] CANNOT LOAD TEXTURE %s", "\n[CUBE LEFT] CANNOT LOAD TEXTURE %s",
        "\n[CUBE UP] CANNOT LOAD TEXTURE %s",    "\n[CUBE DOWN] NNOT LOAD TEXTURE %s",
        "\n[CUBE BACK] CANNOT LOAD TEXTURE %s",  "\n[CUBE FRONT] CANNOT LOAD TEXTURE %s"};
    // Each face is decoded into the scratch buffer, uploaded and freed before the next one reuses
    // that memory.
    for (int face = 0; face < 6; ++face)
    {
        char base[512];
        char fileName[512];
        const char* file = nullptr;
        // A path that does not fit leaves `file` null, which then fails like a missing picture.
        if (snprintf(base, sizeof(base), "%s/%s", folder, kFaces[face]) < int(sizeof(base)))
            file = FindTextureFile(base, fileName, sizeof(fileName));
        TextureImage image = DecodeImageFile(file, true, false);
        bool ok = !image.IsEmpty() && texture->UploadImage(image, FilterState::Linear, WrapState::Clamp, face);
        image.Free();
        if (!ok)
        {
            DebugLog(kFaceMessages[face], file ? file : "");
            // A cached cube is pointed at by its users: it only loses its GPU copy.
            if (found)
                found->Release();
            else
                delete texture;
            // One bad face gives up the whole cube, even when earlier faces were already uploaded.
            return nullptr;
        }
    }
    return texture;
}

// Decides from the header and the file size alone whether the raw loader may go on. It must pass
// before the header's format id or sides are used for anything.
bool CheckRawTextureHeader(const RawTextureHeader& header, size_t fileSize)
{
    if (!IsValidTextureFormatId(header.format) || IsCompressedFormat(static_cast<TextureFormat>(header.format)))
        return false;
    if (header.kind != TEXTURE_KIND_2D && header.kind != TEXTURE_KIND_CUBE)
        return false;
    if (header.width < 1 || header.height < 1 || header.width > int32_t(kMaxTextureSide) ||
        header.height > int32_t(kMaxTextureSide))
        return false;
    // Only the first level is read; the count is merely bounded.
    if (header.levels < 0 || header.levels > 32)
        return false;
    const TextureFormat format = static_cast<TextureFormat>(header.format);
    // Only formats with whole bytes a pixel are taken, since the loader steps through plain pixel
    // data.
    if (GetTextureFormatInfo(format).bitsPerPixel % 8 != 0)
        return false;
    const uint64_t faces = header.kind == TEXTURE_KIND_CUBE ? 6 : 1;
    const uint64_t needed = TextureLevelBytes(format, header.width, header.height) * faces;
    // The first test guards the subtraction, which would wrap for a file shorter than the header.
    return fileSize >= sizeof(RawTextureHeader) && needed <= fileSize - sizeof(RawTextureHeader);
}

// The name is used as given, extension included, both as the cache key and as the file to open.
Texture2D* LoadRawTexture(const char* name)
{
    if (!name)
        return nullptr;
    Texture2D* found = FindTexture(name);
    if (found && found->handle)
        return found;
    Texture2D* texture = found ? found : TexNewNamed(name, TEXTURE_LOADER_RAW);
    if (!TexLoadRawContainerInto(texture, name))
    {
        if (!found)
            delete texture;
        return nullptr;
    }
    return texture;
}

// Loads a file of bare pixels with no header, so format and sides are the caller's word. The
// texture keeps them, and EnsureLoaded passes them in again for a reload.
Texture2D* LoadRawPixels(TextureFormat format, const char* name, int32_t width, int32_t height, FilterState* filter,
                         WrapState* wrap)
{
    KV_ASSERT(format != TextureFormat::RGB8);
    if (!name)
        return nullptr;
    Texture2D* found = FindTexture(name);
    if (found && found->handle)
        return found;
    // The sides are signed here, so zero and negative values are refused before they are turned
    // into unsigned ones.
    if (!IsValidTextureFormatId(static_cast<int32_t>(format)) || IsCompressedFormat(format) || width < 1 ||
        height < 1 || width > int32_t(kMaxTextureSide) || height > int32_t(kMaxTextureSide))
    {
        DebugLog("\n[3] CANNOT LOAD TEXTURE %s", name);
        return nullptr;
    }
    size_t size = 0;
    uint8_t* bytes = TexReadWholeFile(name, false, &size);
    // A file longer than the level is accepted, a shorter one is not. delete[] accepts null, so
    // one branch serves both failures.
    if (!bytes || TextureLevelBytes(format, width, height) > size)
    {
        delete[] bytes;
        DebugLog("\n[3] CANNOT LOAD TEXTURE %s", name);
        return nullptr;
    }
    TextureImage image;
    image.width = static_cast<uint32_t>(width);
    image.height = static_cast<uint32_t>(height);
    image.format = format;
    // The pixels go to scratch memory, which the image does not own, so no path below needs to
    // call Free.
    TexFillImageData(image, bytes, size, true);
    delete[] bytes;
    Texture2D* texture = found ? found : TexNewNamed(name, TEXTURE_LOADER_RAW_PIXELS);
    if (!texture->UploadImage(image, filter, wrap, 0))
    {
        if (!found)
            delete texture;
        return nullptr;
    }
    return texture;
}

// Loads one byte a pixel and spreads it over all four channels. The filter is fixed in the code,
// so a reload needs only the sides and the wrap state.
Texture2D* LoadGreyRawTexture(const char* name, int32_t width, int32_t height, WrapState* wrap)
{
    if (!name)
        return nullptr;
    Texture2D* found = FindTexture(name);
    if (found && found->handle)
        return found;
    size_t size = 0;
    uint8_t* bytes = TexReadWholeFile(name, false, &size);
    // The sides are checked before they are multiplied, and the product is taken in 64 bits.
    if (!bytes || width < 1 || height < 1 || width > int32_t(kMaxTextureSide) || height > int32_t(kMaxTextureSide) ||
        uint64_t(width) * uint64_t(height) > size)
    {
        delete[] bytes;
        DebugLog("\n[4] CANNOT LOAD TEXTURE %s", name);
        return nullptr;
    }
    uint8_t* rgba = GetScratchBuffer(size * 4);
    if (!rgba)
    {
        delete[] bytes;
        return nullptr;
    }
    // A byte of 200 becomes (200, 200, 200, 200): the grey serves as alpha too, which equals white
    // already multiplied by that alpha. The whole file is spread, even bytes beyond the picture,
    // and the buffer is sized for that.
    for (size_t i = 0; i < size; ++i)
        memset(rgba + i * 4, bytes[i], 4);
    delete[] bytes;
    TextureImage image;
    image.width = static_cast<uint32_t>(width);
    image.height = static_cast<uint32_t>(height);
    image.format = TextureFormat::RGBA8;
    // ownsData stays false because this is the scratch buffer, so the image is not freed
    // afterwards.
    image.data = rgba;
    image.dataSize = size * 4;
    Texture2D* texture = found ? found : TexNewNamed(name, TEXTURE_LOADER_GREY_RAW);
    if (!texture->UploadImage(image, FilterState::LinearMipNearest, wrap, 0))
    {
        if (!found)
            delete texture;
        return nullptr;
    }
    return texture;
}

// Brings back a dropped texture in place, using the name and settings it still holds. A failed
// reload is not reported here: the handle simply stays unset, and a later call tries again.
void Texture2D::EnsureLoaded()
{
    // Nothing to do with a GPU copy present, no name to load from, a job already under way, or the
    // background flag set.
    if (handle || !fileName || pendingJob || TextureLoaderBackground)
        return;
    Graphics* device = Graphics::GetInstance();
    // Both must be read before the switch, because the loading below changes what unit 0 holds.
    Texture2D* bound = device ? device->GetBoundTexture(0) : nullptr;
    Texture2D* pending = device ? device->GetPendingTexture(0) : nullptr;
    // Each loader looks the name up, finds this object without a handle and fills it instead of
    // making another. A new kind of loader needs a case here, or its textures cannot come back.
    switch (loader)
    {
    case TEXTURE_LOADER_CUBE: LoadCubeTexture(fileName); break;
    case TEXTURE_LOADER_RAW: LoadRawTexture(fileName); break;
    case TEXTURE_LOADER_RAW_PIXELS: LoadRawPixels(format, fileName, width, height, filterState, wrapState); break;
    case TEXTURE_LOADER_GREY_RAW: LoadGreyRawTexture(fileName, width, height, wrapState); break;
    case TEXTURE_LOADER_LEVELS: ReloadTextureLevels(this); break;
    case TEXTURE_LOADER_GREY_ALPHA: TexReloadWithGreyAlpha(this); break;
    case TEXTURE_LOADER_FILE: LoadTexture(fileName, filterState, wrapState, false); break;
    case TEXTURE_LOADER_NONE: break;
    }
    // The loading bound this texture on unit 0: unit 0 gets back what it had and waits for what it waited for.
    if (device && bound != this)
        device->BindTexture(bound, 0);
    // Put back after the rebinding, and also when it was null, so that a wait left over from the
    // loading does not remain on the unit.
    if (device)
        device->SetPendingTexture(0, pending);
}
