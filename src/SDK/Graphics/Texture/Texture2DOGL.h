#pragma once
// The OpenGL texture. Every bind goes through the device on unit 0 so that its binding cache stays true;
// sampler states are compared with the last applied ones and only differences reach GL.
#include "SDK/Graphics/Texture/Texture2D.h"

class Texture2DOGL : public Texture2D
{
public:
    Texture2DOGL() = default;
    // Drops the GPU side (as Release does) and leaves the registry.
    ~Texture2DOGL() override;

    void CreateHandle() override;
    void ReleaseHandle() override;
    void EnableAnisotropy() override;
    void DisableAnisotropy() override;
    void AllocateStorage(uint32_t levelCount) override;
    void UploadLevel(int32_t face, int32_t level, uint32_t w, uint32_t h, uint32_t byteSize,
                     const void* data) override;
    void SetFilterState(FilterState* filter) override;
    void SetWrapState(WrapState* wrap) override;
    void GenerateMipmaps() override;
    void UploadRegion(int32_t face, int32_t level, int32_t x, int32_t y, uint32_t w, uint32_t h,
                      uint32_t byteSize, const void* data) override;

    // Binds on unit 0 (through the device when one exists) without making the texture resident first.
    void BindForUpdate();
};

// A new 2D texture of that format and size with the filter and clamp-to-edge wrapping: storage of the full
// chain when the filter is mipmapped, else one level; no pixels. Null for a size or format that cannot be made.
Texture2D* CreateTexture(TextureFormat format, int32_t width, int32_t height, FilterState* filter);
// An unnamed 256 x 256 RGBA8 texture over the given pixels (not kept), linear filter, mirrored repeat.
Texture2D* CreateTextureFromRGBA256(const void* pixels);
