/*
 * Carries out the texture slots in OpenGL: names, immutable storage, pixel uploads, sampler states
 * and mip generation. A texture needs a name first, then kind, format and size, then
 * AllocateStorage, and only then pixels, since uploads write into storage that already exists.
 * BindForUpdate puts the texture on the device's unit 0 without disturbing the draw state waiting
 * there. The level count and the two state pointers record what was last sent to GL, which is how
 * repeated calls are skipped.
 */
#include "SDK/Graphics/Texture/Texture2DOGL.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/RenderStates.h"

#include <GL/glew.h>

namespace
{
// The anisotropy a filter gets on this device: its own, held to the device's limit.
float TexOglAnisotropy(const FilterState* filter)
{
    // The result is never below 1: a wish of 16 under a limit of 8 gives 8, while a wish of 0, a
    // null filter or a limit of 0 gives 1. Callers read 1 as no anisotropy.
    const float wanted = filter ? filter->maxAnisotropy : 1.0f;
    const float limit = g_GraphicsInfo.anisotropyLimit;
    return wanted < limit ? (wanted > 1.0f ? wanted : 1.0f) : (limit > 1.0f ? limit : 1.0f);
}

GLenum TexOglUploadTarget(const Texture2D* texture, int32_t face)
{
    // The six cube face targets are consecutive GL values, so the face is an offset from +X, held
    // to 0 .. 5: face 7 writes to face 5.
    if (texture->kind == TEXTURE_KIND_CUBE)
        return GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face < 0 ? 0 : (face > 5 ? 5 : face));
    return GL_TEXTURE_2D;
}

// Writes to the texture bound at the moment, so the caller binds first. byteSize reaches GL only
// for compressed formats; otherwise GL reads as many bytes as w, h and the format call for.
void TexOglSendLevel(Texture2D* texture, int32_t face, int32_t level, int32_t x, int32_t y, uint32_t w, uint32_t h,
                     uint32_t byteSize, const void* data)
{
    const TextureFormatInfo& info = GetTextureFormatInfo(texture->format);
    const GLenum target = TexOglUploadTarget(texture, face);
    if (IsCompressedFormat(texture->format))
    {
        glCompressedTexSubImage2D(target, level, x, y, static_cast<GLsizei>(w), static_cast<GLsizei>(h),
                                  info.internalFormat, static_cast<GLsizei>(byteSize), data);
        return;
    }
    // Rows are packed without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(target, level, x, y, static_cast<GLsizei>(w), static_cast<GLsizei>(h), info.pixelFormat,
                    info.componentType, data);
    // Back to GL's default. With 4, a 3-pixel RGB8 row of 9 bytes would be read as 12, hence the 1
    // above.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}
}

Texture2DOGL::~Texture2DOGL()
{
    // Must happen in this destructor: once the base destructor runs, virtual calls reach the
    // base's empty ReleaseHandle.
    Release();
    // A texture owned elsewhere or with a running job keeps its name through Release; the object is going.
    if (handle && !pendingJob)
        ReleaseHandle();
}

void Texture2DOGL::BindForUpdate()
{
    if (Graphics* device = Graphics::GetInstance())
    {
        // Bound for the upload only: the texture the next draw waits for on unit 0 stays the same.
        const bool ensure = device->ensureTexturesLoaded;
        Texture2D* pending = device->GetPendingTexture(0);
        // With the flag on, the bind could call EnsureLoaded, and a load in progress would be
        // entered again from its own upload.
        device->ensureTexturesLoaded = false;
        device->BindTexture(this, 0);
        device->SetPendingTexture(0, pending);
        device->ensureTexturesLoaded = ensure;
        return;
    }
    glBindTexture(GetGLTarget(), handle);
}

void Texture2DOGL::CreateHandle()
{
    ReleaseHandle();
    glGenTextures(1, &handle);
}

void Texture2DOGL::ReleaseHandle()
{
    if (!handle)
        return;
    // The device must not think the old name is still bound.
    if (Graphics* device = Graphics::GetInstance())
        device->ForgetTexture(this);
    glDeleteTextures(1, &handle);
    handle = 0;
    // 0 tells AllocateStorage that the next name has no storage yet.
    levels = 0;
}

void Texture2DOGL::EnableAnisotropy()
{
    const float anisotropy = TexOglAnisotropy(filterState);
    if (anisotropy <= 1.0f || !handle || !GLEW_EXT_texture_filter_anisotropic)
        return;
    BindForUpdate();
    glTexParameterf(GetGLTarget(), GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
}

void Texture2DOGL::DisableAnisotropy()
{
    // filterState keeps its own anisotropy, from which EnableAnisotropy can restore the value.
    if (TexOglAnisotropy(filterState) <= 1.0f || !handle || !GLEW_EXT_texture_filter_anisotropic)
        return;
    BindForUpdate();
    glTexParameterf(GetGLTarget(), GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
}

void Texture2DOGL::AllocateStorage(uint32_t levelCount)
{
    if (!handle || width <= 0 || height <= 0 || levelCount == 0)
        return;
    if (levels != 0 && levels != levelCount)
    {
        // Immutable storage cannot change its level count: start over on a new name with the same states.
        FilterState* filter = filterState;
        WrapState* wrap = wrapState;
        CreateHandle();
        // A new name has GL's default sampler state. Left in place, the old pointers would equal
        // the arguments below and both setters would return without sending anything.
        filterState = nullptr;
        wrapState = nullptr;
        SetWrapState(wrap);
        SetFilterState(filter);
    }
    BindForUpdate();
    // Storage is kept, but the texture is bound by now: UploadLevel does not bind and relies on
    // that.
    if (levels == levelCount)
        return;
    levels = levelCount;
    const TextureFormatInfo& info = GetFormatInfo();
    glTexStorage2D(GetGLTarget(), static_cast<GLsizei>(levelCount), info.internalFormat, width, height);
    // New storage is always a new name, whose swizzle starts as the identity.
    if (greyAlpha)
    {
        // Red feeds R, G and B, green feeds alpha: a texel (200, 50) is sampled as (200, 200, 200,
        // 50).
        const GLint swizzle[4] = {GL_RED, GL_RED, GL_RED, GL_GREEN};
        glTexParameteriv(GetGLTarget(), GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    }
    // Keeps the smallest sampled level the same size whatever is skipped: a 1024 texture at skip 0
    // stops at level 6, 16 texels wide; at skip 2 it is stored from 256 down and stops at level 4,
    // again 16.
    if (levelCount > 1)
        glTexParameteri(GetGLTarget(), GL_TEXTURE_MAX_LOD, 6 - TextureSkipLevels);
}

void Texture2DOGL::UploadLevel(int32_t face, int32_t level, uint32_t w, uint32_t h, uint32_t byteSize,
                               const void* data)
{
    if (!data || !handle)
        return;
    TexOglSendLevel(this, face, level, 0, 0, w, h, byteSize, data);
}

void Texture2DOGL::UploadRegion(int32_t face, int32_t level, int32_t x, int32_t y, uint32_t w, uint32_t h,
                                uint32_t byteSize, const void* data)
{
    if (!data || !handle)
        return;
    BindForUpdate();
    TexOglSendLevel(this, face, level, x, y, w, h, byteSize, data);
}

void Texture2DOGL::SetFilterState(FilterState* filter)
{
    // The GL name has to exist before the first call: without one the filter is only recorded, and
    // a later call with the same pointer returns here.
    if (filter == filterState)
        return;
    if (handle && filter)
    {
        BindForUpdate();
        const GLenum target = GetGLTarget();
        if (!filterState || filterState->minFilter != filter->minFilter)
            glTexParameteri(target, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(GLTextureFilter(filter->minFilter)));
        if (!filterState || filterState->magFilter != filter->magFilter)
            glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(GLTextureFilter(filter->magFilter)));
        const float anisotropy = TexOglAnisotropy(filter);
        // Compared as whole numbers, so a change from 2.0 to 2.5 is not sent.
        if ((!filterState || int(TexOglAnisotropy(filterState)) != int(anisotropy)) &&
            GLEW_EXT_texture_filter_anisotropic)
            glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, anisotropy);
        if (filter == FilterState::ShadowCompare)
        {
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LESS);
        }
    }
    filterState = filter;
}

void Texture2DOGL::SetWrapState(WrapState* wrap)
{
    if (wrap == wrapState)
        return;
    if (handle && wrap)
    {
        BindForUpdate();
        const GLenum target = GetGLTarget();
        glTexParameteri(target, GL_TEXTURE_WRAP_S, static_cast<GLint>(GLTextureWrap(wrap->wrapS)));
        glTexParameteri(target, GL_TEXTURE_WRAP_T, static_cast<GLint>(GLTextureWrap(wrap->wrapT)));
        if (kind == TEXTURE_KIND_CUBE)
            glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, static_cast<GLint>(GLTextureWrap(wrap->wrapT)));
    }
    wrapState = wrap;
}

void Texture2DOGL::GenerateMipmaps()
{
    if (!handle)
        return;
    BindForUpdate();
    // Fills levels 1 and up from level 0, as far as the allocated storage goes.
    glGenerateMipmap(GetGLTarget());
}

Texture2D* CreateTexture(TextureFormat format, int32_t width, int32_t height, FilterState* filter)
{
    if (!IsValidTextureFormatId(static_cast<int32_t>(format)) || width <= 0 || height <= 0 ||
        width > int32_t(kMaxTextureSide) || height > int32_t(kMaxTextureSide))
        return nullptr;
    Texture2DOGL* texture = new Texture2DOGL();
    texture->CreateHandle();
    texture->kind = TEXTURE_KIND_2D;
    texture->format = format;
    texture->width = width;
    texture->height = height;
    texture->SetFilterState(filter);
    texture->SetWrapState(WrapState::Clamp);
    // Relies on the filter enum listing the mipmapped modes from this value upwards. A 256 x 128
    // texture then gets 9 levels.
    const bool mipmapped = filter && filter->minFilter >= FILTER_NEAREST_MIP_NEAREST;
    texture->AllocateStorage(mipmapped ? FullMipChainLength(width, height) : 1);
    return texture;
}

Texture2D* CreateTextureFromRGBA256(const void* pixels)
{
    if (!pixels)
        return nullptr;
    TextureImage image;
    image.width = image.height = 256;
    image.format = TextureFormat::RGBA8;
    // Borrowed: Free is not called on this image, so the pixels stay the caller's. 256 x 256 x 4 =
    // 262144 bytes must be readable.
    image.data = static_cast<uint8_t*>(const_cast<void*>(pixels));
    image.dataSize = 256 * 256 * 4;
    Texture2DOGL* texture = new Texture2DOGL();
    texture->CreateHandle();
    texture->UploadImage(image, FilterState::Linear, WrapState::Mirror, 0);
    return texture;
}
