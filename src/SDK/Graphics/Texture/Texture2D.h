#pragma once
// A texture: a GPU image object, 2D or cube, with one TextureFormat, a size, mip levels, a wrap and a
// filter state, the GL name and the file name it came from. Texture2D holds the data and what does not
// depend on the API; Texture2DOGL (its only implementation) talks to OpenGL.
//
// Every texture is registered in ManagedArray<Texture2D,2048>: that table is the texture cache's search
// space (Texture2D::Find..., TextureLoader.h) and what the pool-wide operations below walk.
// Lifecycle: created empty (no GL name) -> CreateHandle/UploadImage give it a name -> AllocateStorage
// (immutable storage, level count fixed until the name is released) -> UploadLevel/UploadRegion pixels.
// Release drops the GPU side and keeps object, name and size; EnsureLoaded reloads it with the loader that
// first made it. Main thread only (the GL context belongs to it).
#include "SDK/DataStructures/ManagedArray.h"
#include "SDK/Graphics/Texture/TextureFormat.h"

#include <cstdint>

class FilterState;
class WrapState;

enum TextureKind : int32_t
{
    TEXTURE_KIND_2D = 0,
    TEXTURE_KIND_CUBE = 1,
};

// Which loader made a texture: EnsureLoaded brings a dropped texture back through the same one.
enum TextureLoaderKind : int32_t
{
    TEXTURE_LOADER_NONE = 0,   // made from memory or by CreateTexture: nothing to reload from
    TEXTURE_LOADER_FILE,       // LoadTexture (name without extension)
    TEXTURE_LOADER_CUBE,       // LoadCubeTexture (folder)
    TEXTURE_LOADER_RAW,        // LoadRawTexture (raw container)
    TEXTURE_LOADER_RAW_PIXELS, // LoadRawPixels (headerless pixels)
    TEXTURE_LOADER_GREY_RAW,   // LoadGreyRawTexture
    TEXTURE_LOADER_LEVELS,     // LoadTextureAsync (name with extension, reduced size)
    TEXTURE_LOADER_GREY_ALPHA, // LoadTextureWithGreyAlpha (the two names joined by '|')
};

class Texture2D : public ManagedArray<Texture2D, 2048>
{
public:
    struct AsyncLoader;

    Texture2D();
    // Frees the file name and header copy; the GPU side belongs to the implementation's destructor.
    ~Texture2D() override;
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    // --- API-dependent slots (no body in the base) -----------------------------------------------------
    virtual const TextureFormatInfo& GetFormatInfo() const { return GetTextureFormatInfo(format); }
    virtual void CreateHandle() {}
    virtual void ReleaseHandle() {}
    virtual void EnableAnisotropy() {}
    virtual void DisableAnisotropy() {}
    virtual void AllocateStorage(uint32_t levelCount) { (void)levelCount; }
    virtual void UploadLevel(int32_t face, int32_t level, uint32_t w, uint32_t h, uint32_t byteSize,
                             const void* data)
    {
        (void)face, (void)level, (void)w, (void)h, (void)byteSize, (void)data;
    }
    virtual void SetFilterState(FilterState* filter) { filterState = filter; }
    virtual void SetWrapState(WrapState* wrap) { wrapState = wrap; }
    virtual void GenerateMipmaps() {}
    virtual void UploadRegion(int32_t face, int32_t level, int32_t x, int32_t y, uint32_t w, uint32_t h,
                              uint32_t byteSize, const void* data)
    {
        (void)face, (void)level, (void)x, (void)y, (void)w, (void)h, (void)byteSize, (void)data;
    }

    // Turns a decoded image into GPU storage (levels dropped by the texture-quality setting, storage,
    // pixels, mip generation for single-level images). False when nothing could be uploaded.
    bool UploadImage(const TextureImage& image, FilterState* filter, WrapState* wrap, int32_t face);
    // Builds and uploads levels 1 .. levels - 1 from the first level's pixels (width x height, tightly
    // packed) by a 2 x 2 box filter: 8-bit R, RG, RGB and RGBA pictures whose sides are powers of two. False,
    // with nothing uploaded, for the others.
    bool UploadBoxFilteredLevels(const uint8_t* level0, uint32_t levels, int32_t face);
    // Drops the GPU side, keeping the object, its name and size for EnsureLoaded.
    void Release();
    // Brings back a dropped texture (the device calls it before binding); see TextureLoader.cpp.
    virtual void EnsureLoaded();
    // Bytes on the GPU (x 4/3 with mip levels); 0 without a GL name.
    uint32_t GetMemorySize() const;
    void AddReference() { ++referenceCount; }
    // Releases the GPU side when the count comes down to 0.
    void ReleaseReference();

    // Replaces the stored file name (null clears) and its hash.
    void SetFileName(const char* name);
    const char* GetFileName() const { return fileName; }
    uint32_t GetHandle() const { return handle; }
    // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP by kind.
    uint32_t GetGLTarget() const;
    bool IsMipmappedFilter() const;

    TextureFormat format = TextureFormat::R8;
    int32_t kind = TEXTURE_KIND_2D;
    int32_t width = 0;  // level 0 as stored on the GPU
    int32_t height = 0;
    uint32_t levels = 0; // allocated by AllocateStorage; 0 without storage
    int32_t skippedLevels = 0;
    WrapState* wrapState = nullptr;
    FilterState* filterState = nullptr;
    AsyncLoader* pendingJob = nullptr;
    uint8_t* containerHeader = nullptr; // owned copy of the image's 52-byte PVR header
    int32_t nameHash = 0;
    int32_t referenceCount = 0;
    int32_t tag = -1;
    uint32_t handle = 0; // GL name; 0 = no GPU object (the device's null texture keeps 0)
    char* fileName = nullptr;
    int32_t ownerIndex = -1; // never set in this program; Release and statistics skip owned textures
    TextureLoaderKind loader = TEXTURE_LOADER_NONE;
    // RG8 storage of a grey picture: the sampler's swizzle hands (grey, grey, grey, alpha) to every shader.
    bool greyAlpha = false;
};

// --- process-wide state -------------------------------------------------------------------------------
// Largest mip levels dropped on upload (0 = full quality); callers may change it around a load.
extern int32_t TextureSkipLevels;
// Current tag given to new and uploaded textures; -1 marks them releasable by ReleaseUntaggedTextures.
void SetTextureTag(int32_t tag);
int32_t GetTextureTag();

// --- pool-wide operations -----------------------------------------------------------------------------
uint32_t GetTotalTextureMemory();
// Drops the GPU copy of every live texture with tag -1, a file name and a GL name; they come back through
// EnsureLoaded when next bound.
void ReleaseUntaggedTextures();
// The same for every named texture not made from a ".raw" file, whatever its tag.
void ReleaseAllFileTextures();
void RetagTextures(int32_t oldTag, int32_t newTag);
void EnableAnisotropyAll();
void DisableAnisotropyAll();
// Forgets every GL name without deleting (a lost context).
void ClearGLNames();
// Before the GL context goes (device teardown, the full-screen toggle's restart): every texture drops its
// GPU side. Textures from a loader come back through EnsureLoaded on the next device; the others keep
// their object but no name, so no stale name can alias a texture the next context makes.
void ReleaseTexturesForDeviceLoss();
// Orders by GetMemorySize, larger first (qsort form).
int CompareTextureMemory(const void* a, const void* b);

// --- the shared scratch buffer ------------------------------------------------------------------------
// A block of at least `size` bytes whose contents are not kept across calls; null when it cannot be had.
uint8_t* GetScratchBuffer(size_t size);
size_t GetScratchCapacity();
void FreeScratchBuffer();
// Once per frame step: frees the block after 101 steps without a change in the number of live textures.
void AgeScratchBuffer();

// Back to start-up values: tag -1, anisotropy on, skip 0, scratch freed (tests).
void ResetTextureGlobals();
