#pragma once
// The texture as the device sees it: a GL name and a kind. The texture subsystem grows this class
// (formats, loading, sampler states); the device only binds it and forgets it.
#include <cstdint>

enum TextureKind : int32_t
{
    TEXTURE_KIND_2D = 0,
    TEXTURE_KIND_CUBE = 1,
};

class Texture2D
{
public:
    Texture2D() = default;
    virtual ~Texture2D() = default;
    Texture2D(const Texture2D&) = delete;
    Texture2D& operator=(const Texture2D&) = delete;

    // Makes the pixels resident before the texture is bound (a texture loaded on demand loads here).
    virtual void EnsureLoaded() {}

    uint32_t GetHandle() const { return handle; }
    // GL_TEXTURE_2D or GL_TEXTURE_CUBE_MAP by kind.
    uint32_t GetGLTarget() const;

    uint32_t handle = 0; // GL name; 0 for the device's null texture
    int32_t kind = TEXTURE_KIND_2D;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    int32_t tag = -1; // 0 marks a texture owned by a render buffer, never released as untagged
};
