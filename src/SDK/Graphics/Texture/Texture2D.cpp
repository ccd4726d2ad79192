/*
 * Uploads pictures into GL textures and manages what all textures share. UploadImage chooses which
 * large levels to leave out, settles size, format and states, allocates storage and passes each
 * level to UploadLevel; missing small levels come from UploadBoxFilteredLevels or GenerateMipmaps.
 * The file's statics hold the tag stamped on textures when they are made and uploaded, the
 * anisotropy switch and one scratch buffer lent to callers. The free functions walk the managed
 * textures to total, retag or drop them; dropping gives up the GL side and keeps the object with
 * its file name.
 */
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/TextureAsync.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/ImgDecoders/PVRHeader.h"
#include "SDK/Strings/String.h"

#include <GL/glew.h>

#include <cstdlib>
#include <cstring>
#include <new>

// How many of the largest levels an upload leaves out: 1 turns a 1024-wide chain into 512. The
// DXT5 chain helpers also lay out their buffers by it.
int32_t TextureSkipLevels = 0;

namespace
{
int32_t s_texCurrentTag = -1;
bool s_texAnisotropyEnabled = true;

// Capacity is 0 whenever this is null, so comparing sizes is enough to know if memory is needed.
uint8_t* s_texScratch = nullptr;
size_t s_texScratchCapacity = 0;
int s_texScratchSeenCount = 0;
int s_texScratchAge = 0;

uint32_t TexHalf(uint32_t v) { return v > 1 ? v / 2 : 1; }

// The first test keeps 0 out, which the bit test alone would let through.
bool TexIsPowerOfTwo(uint32_t v) { return v && !(v & (v - 1)); }

// Bytes a pixel of the formats whose mip chain is built here (8-bit channels, averaged as stored); 0 for
// the others, which the driver's mipmap generation fills.
uint32_t TexBoxFilterPixelBytes(TextureFormat format)
{
    switch (format)
    {
    case TextureFormat::R8: return 1;
    case TextureFormat::RG8: return 2;
    case TextureFormat::RGB8: return 3;
    case TextureFormat::RGBA8: return 4;
    default: return 0;
    }
}

// One level down of a power-of-two picture: each texel the mean of its 2 x 2 block, each pair rounded up
// along the row, then the two rows' results the same way, which is what Mesa's software rasterizer's
// linear blit gives for glGenerateMipmap (so the pictures drawn are the same, bit for bit). A side of 1
// stays 1 (the block's two texels are then the same one).
void TexHalveLevel(const uint8_t* src, uint32_t w, uint32_t h, uint32_t pixelBytes, uint8_t* dst)
{
    const uint32_t nw = TexHalf(w), nh = TexHalf(h);
    const size_t rowBytes = size_t(w) * pixelBytes;
    const uint32_t dx = w > 1 ? pixelBytes : 0;
    for (uint32_t y = 0; y < nh; ++y)
    {
        const uint8_t* top = src + size_t(h > 1 ? 2 * y : 0) * rowBytes;
        const uint8_t* bottom = h > 1 ? top + rowBytes : top;
        uint8_t* out = dst + size_t(y) * nw * pixelBytes;
        for (uint32_t x = 0; x < nw; ++x)
        {
            const size_t at = size_t(w > 1 ? 2 * x : 0) * pixelBytes;
            for (uint32_t c = 0; c < pixelBytes; ++c)
            {
                // Rounding up twice is not the same as one mean: texels 0, 1 over 0, 0 give upper
                // 1, lower 0 and a result of 1, where the mean is 0.25.
                const uint32_t upper = (top[at + c] + top[at + dx + c] + 1u) >> 1;
                const uint32_t lower = (bottom[at + c] + bottom[at + dx + c] + 1u) >> 1;
                out[size_t(x) * pixelBytes + c] = static_cast<uint8_t>((upper + lower + 1u) >> 1);
            }
        }
    }
}
}

// False means nothing was uploaded, so the caller can still turn to the driver. level0 must be
// tightly packed and match the texture's current width and height.
bool Texture2D::UploadBoxFilteredLevels(const uint8_t* level0, uint32_t levels, int32_t face)
{
    const uint32_t pixelBytes = TexBoxFilterPixelBytes(format);
    const uint32_t w0 = static_cast<uint32_t>(width), h0 = static_cast<uint32_t>(height);
    if (!pixelBytes || !level0 || !TexIsPowerOfTwo(w0) || !TexIsPowerOfTwo(h0) || levels < 2)
        return false;
    // Every level below the first, one after the other in one buffer (a third of the first level at most).
    size_t total = 0;
    for (uint32_t level = 1, w = w0, h = h0; level < levels; ++level)
    {
        w = TexHalf(w);
        h = TexHalf(h);
        total += size_t(w) * h * pixelBytes;
    }
    uint8_t* chain = static_cast<uint8_t*>(malloc(total));
    if (!chain)
        return false;
    // Each level is made from the one just written, not from level0, so the chain must stay
    // allocated until the loop ends.
    const uint8_t* src = level0;
    uint8_t* dst = chain;
    for (uint32_t level = 1, w = w0, h = h0; level < levels; ++level)
    {
        TexHalveLevel(src, w, h, pixelBytes, dst);
        w = TexHalf(w);
        h = TexHalf(h);
        const uint32_t bytes = w * h * pixelBytes;
        UploadLevel(face, static_cast<int32_t>(level), w, h, bytes, dst);
        src = dst;
        dst += bytes;
    }
    free(chain);
    return true;
}

Texture2D::Texture2D() : tag(s_texCurrentTag) {}

Texture2D::~Texture2D()
{
    if (Graphics* device = Graphics::GetInstance())
        device->ForgetTexture(this);
    if (pendingJob)
        DetachTextureJob(this);
    // The name comes from strdup and the header from new[], hence the two ways of freeing.
    free(fileName);
    delete[] containerHeader;
}

uint32_t Texture2D::GetGLTarget() const { return kind == TEXTURE_KIND_CUBE ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D; }

// Relies on the order of the filter constants: those that use mip levels must not be below
// FILTER_NEAREST_MIP_NEAREST. UploadImage makes the same test.
bool Texture2D::IsMipmappedFilter() const { return filterState && filterState->minFilter >= FILTER_NEAREST_MIP_NEAREST; }

void Texture2D::SetFileName(const char* name)
{
    // The old name goes before the new one is copied, so name must not point into this texture's
    // own fileName.
    free(fileName);
    fileName = name ? strdup(name) : nullptr;
    nameHash = CharSum(name);
}

// True when at least one level reached GL. The image's memory is only read during the call, so the
// caller keeps ownership of it.
bool Texture2D::UploadImage(const TextureImage& image, FilterState* filter, WrapState* wrap, int32_t face)
{
    if (image.width == 0 || image.height == 0 || !image.data)
        return false;
    if (!IsValidTextureFormatId(static_cast<int32_t>(image.format)))
        return false;

    if (image.containerHeader)
    {
        if (!containerHeader)
            containerHeader = new uint8_t[sizeof(PVRHeaderV3)];
        memcpy(containerHeader, image.containerHeader, sizeof(PVRHeaderV3));
    }
    else
    {
        // Drops the header of an earlier upload, which would not describe the new picture.
        delete[] containerHeader;
        containerHeader = nullptr;
    }

    const int32_t n = image.levels > 1 ? image.levels : 1;
    // A chain that is too short is kept whole: with TextureSkipLevels at 2, ten levels lose two
    // and two levels lose none.
    int32_t skip = n > TextureSkipLevels ? TextureSkipLevels : 0;
    if (width > 0 && height > 0)
    {
        // A reload (or another face of a cube): the same picture at a power-of-two scale of what is stored.
        skip = 0;
        uint32_t w = image.width;
        // Stored width 256 and image width 1024 give 512, then 256, so skip is 2. A width of 300
        // falls to 150 and is refused, as is an image narrower than the stored one.
        while (w > static_cast<uint32_t>(width) && skip < 31)
        {
            w >>= 1;
            ++skip;
        }
        if (w != static_cast<uint32_t>(width))
        {
            DebugLog("\nTEXTURE %s: IMAGE OF WIDTH %u DOES NOT MATCH %d", fileName ? fileName : "", image.width, width);
            return false;
        }
    }
    auto sideAt = [](uint32_t side, int32_t s) { return side >> s ? side >> s : 1u; };
    // Takes levels back while both sides would be under 64: 128 x 128 with skip 3 would be 16
    // wide, and goes through 32 to 64 with skip 1.
    while (skip >= 1 && sideAt(image.width, skip) < 64 && sideAt(image.height, skip) < 64)
        --skip;
    format = image.format;
    greyAlpha = image.greyAlpha && image.format == TextureFormat::RG8;
    width = static_cast<int32_t>(sideAt(image.width, skip));
    height = static_cast<int32_t>(sideAt(image.height, skip));
    skippedLevels = image.skippedLevels;
    tag = s_texCurrentTag;

    const bool mipmapped = filter && filter->minFilter >= FILTER_NEAREST_MIP_NEAREST;
    const uint32_t storageLevels = mipmapped ? FullMipChainLength(width, height) : 1;
    if (!handle)
    {
        wrapState = nullptr;
        filterState = nullptr;
        CreateHandle();
    }
    const int32_t faces = ImageFaceCount(image);
    // GetGLTarget answers from kind, so a cube has to be marked before its storage is allocated.
    if (faces == 6)
        kind = TEXTURE_KIND_CUBE;
    SetWrapState(wrap);
    SetFilterState(filter);
    AllocateStorage(storageLevels);

    const uint8_t* data = image.data;
    size_t remaining = image.dataSize;
    uint32_t w = image.width, h = image.height;
    uint32_t uploaded = 0;
    for (int32_t j = 0; j < n && uploaded < storageLevels; ++j)
    {
        const uint64_t faceBytes = TextureLevelBytes(format, w, h);
        const int32_t facesHere = faces == 6 ? 6 : 1;
        // Data that ends early is not a full failure: the levels already sent stay, and the result
        // depends on whether there were any.
        if (faceBytes == 0 || faceBytes * facesHere > remaining)
        {
            DebugLog("\nTEXTURE %s: LEVEL %d IS NOT IN THE DATA", fileName ? fileName : "", j);
            break;
        }
        for (int32_t f = 0; f < facesHere; ++f)
        {
            if (j >= skip)
                UploadLevel(facesHere == 6 ? f : face, j - skip, w, h, static_cast<uint32_t>(faceBytes), data);
            // Skipped levels move the pointer too. The data holds all faces of one level before
            // the next level begins.
            data += faceBytes;
        }
        remaining -= faceBytes * facesHere;
        if (j >= skip)
            ++uploaded;
        w = TexHalf(w);
        h = TexHalf(h);
    }
    // A single-level picture gets its smaller levels here when they can be made from its pixels (the
    // driver's generation compiles a blit on Mesa's software rasterizer the first time, a tenth of a second
    // of the start); the others, and cube faces, by the driver.
    if (n <= 1 && mipmapped && uploaded > 0 &&
        (faces == 6 || !UploadBoxFilteredLevels(image.data, storageLevels, face)))
        GenerateMipmaps();
    // The mask clears the low 20 bits, so 0x258FFFFF still passes and 0x25900000 does not. This
    // must follow the last read of image.data, which may lie in the scratch buffer; callers must
    // ask for that buffer again after an upload.
    if ((TextureVideoMemory() & 0xFFF00000u) <= 0x25800000u)
        FreeScratchBuffer();
    return uploaded > 0;
}

void Texture2D::Release()
{
    if (!handle)
        return;
    // If the load could be cancelled, nothing more is done here.
    if (pendingJob && CancelTextureJob(this))
        return;
    // A texture with an owner does not release the handle itself; GetMemorySize counts it as 0 for
    // the same reason.
    if (ownerIndex >= 0)
        return;
    if (Graphics* device = Graphics::GetInstance())
        device->ForgetTexture(this);
    ReleaseHandle();
}

void Texture2D::ReleaseReference()
{
    // Calls beyond the last reference are ignored, so the count does not go below 0.
    if (referenceCount > 0 && --referenceCount == 0)
        Release();
}

uint32_t Texture2D::GetMemorySize() const
{
    if (ownerIndex >= 0 || !handle)
        return 0;
    // 64 bits are needed before the division: 16384 x 16384 at 32 bits a pixel is 2^33 bits. A mip
    // chain adds about a third: 262144 bytes become 349525.
    uint64_t bytes = uint64_t(GetTextureFormatInfo(format).bitsPerPixel) * uint32_t(width) * uint32_t(height) / 8;
    if (levels > 1)
        bytes = bytes * 4 / 3;
    return static_cast<uint32_t>(bytes);
}

void SetTextureTag(int32_t tag) { s_texCurrentTag = tag; }
int32_t GetTextureTag() { return s_texCurrentTag; }

uint32_t GetTotalTextureMemory()
{
    uint32_t total = 0;
    for (int i = 0; i < Texture2D::ManagedCount(); ++i)
        total += Texture2D::ManagedAt(i)->GetMemorySize();
    return total;
}

namespace
{
// Takes the same steps as Release but does not test the handle; the callers do.
void TexDropGpuCopy(Texture2D* texture)
{
    if (texture->pendingJob && CancelTextureJob(texture))
        return;
    if (texture->ownerIndex >= 0)
        return;
    if (Graphics* device = Graphics::GetInstance())
        device->ForgetTexture(texture);
    texture->ReleaseHandle();
}
}

void ReleaseUntaggedTextures()
{
    for (int i = 0; i < Texture2D::ManagedCount(); ++i)
    {
        Texture2D* texture = Texture2D::ManagedAt(i);
        // Textures without a file name are spared, having no file to be loaded from again.
        if (texture->tag == -1 && texture->fileName && texture->handle)
            TexDropGpuCopy(texture);
    }
}

void ReleaseAllFileTextures()
{
    for (int i = 0; i < Texture2D::ManagedCount(); ++i)
    {
        Texture2D* texture = Texture2D::ManagedAt(i);
        // The text may stand anywhere in the name, not just at its end.
        if (texture->fileName && texture->handle && !strstr(texture->fileName, ".raw"))
            TexDropGpuCopy(texture);
    }
}

void ReleaseTexturesForDeviceLoss()
{
    for (int i = 0; i < Texture2D::ManagedCount(); ++i)
    {
        Texture2D* texture = Texture2D::ManagedAt(i);
        if (texture->handle)
            TexDropGpuCopy(texture);
        // An owned texture or one whose load could not be cancelled still holds a name of the dying context.
        texture->handle = 0;
        texture->levels = 0;
    }
}

// Textures given -1 become ones that ReleaseUntaggedTextures drops. The tag for new textures is
// not changed.
void RetagTextures(int32_t oldTag, int32_t newTag)
{
    for (int i = 0; i < Texture2D::ManagedCount(); ++i)
        if (Texture2D::ManagedAt(i)->tag == oldTag)
            Texture2D::ManagedAt(i)->tag = newTag;
}

void EnableAnisotropyAll()
{
    // The textures are visited only when the switch really changes.
    if (s_texAnisotropyEnabled)
        return;
    s_texAnisotropyEnabled = true;
    for (int i = 0; i < Texture2D::ManagedCount(); ++i)
        if (Texture2D::ManagedAt(i)->handle && Texture2D::ManagedAt(i)->filterState)
            Texture2D::ManagedAt(i)->EnableAnisotropy();
}

void DisableAnisotropyAll()
{
    if (!s_texAnisotropyEnabled)
        return;
    s_texAnisotropyEnabled = false;
    for (int i = 0; i < Texture2D::ManagedCount(); ++i)
        if (Texture2D::ManagedAt(i)->handle && Texture2D::ManagedAt(i)->filterState)
            Texture2D::ManagedAt(i)->DisableAnisotropy();
}

// Forgets the names without asking GL to delete them, so it suits only names whose context is
// already gone; live ones would leak.
void ClearGLNames()
{
    for (int i = 0; i < Texture2D::ManagedCount(); ++i)
    {
        Texture2D::ManagedAt(i)->handle = 0;
        Texture2D::ManagedAt(i)->levels = 0;
    }
}

// Has the form qsort expects for an array of texture pointers and puts the largest first. It
// compares instead of subtracting, since an unsigned difference could turn into an int of the
// wrong sign.
int CompareTextureMemory(const void* a, const void* b)
{
    const uint32_t sa = (*static_cast<Texture2D* const*>(a))->GetMemorySize();
    const uint32_t sb = (*static_cast<Texture2D* const*>(b))->GetMemorySize();
    return sa > sb ? -1 : (sa < sb ? 1 : 0);
}

// Growing frees the old block first: its contents are lost and pointers handed out earlier become
// invalid. If malloc fails, the result is null and the capacity 0.
uint8_t* GetScratchBuffer(size_t size)
{
    if (s_texScratchCapacity < size)
    {
        free(s_texScratch);
        s_texScratch = static_cast<uint8_t*>(malloc(size));
        s_texScratchCapacity = s_texScratch ? size : 0;
    }
    return s_texScratch;
}

size_t GetScratchCapacity() { return s_texScratchCapacity; }

void FreeScratchBuffer()
{
    free(s_texScratch);
    s_texScratch = nullptr;
    s_texScratchCapacity = 0;
}

void AgeScratchBuffer()
{
    if (!s_texScratch)
        return;
    const int count = Texture2D::ManagedCount();
    if (count != s_texScratchSeenCount)
    {
        s_texScratchSeenCount = count;
        s_texScratchAge = 0;
        return;
    }
    // Frees the buffer on the 101st call in a row that finds the same number of textures. Any
    // change in that number starts the count again.
    if (++s_texScratchAge > 100)
    {
        FreeScratchBuffer();
        s_texScratchSeenCount = 0;
        s_texScratchAge = 0;
    }
}

void ResetTextureGlobals()
{
    // Returns the globals to their starting values; existing textures keep their own tags and
    // states.
    s_texCurrentTag = -1;
    s_texAnisotropyEnabled = true;
    TextureSkipLevels = 0;
    FreeScratchBuffer();
    s_texScratchSeenCount = 0;
    s_texScratchAge = 0;
}
