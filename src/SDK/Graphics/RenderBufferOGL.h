#pragma once
// The OpenGL render target: a framebuffer whose attachments are textures (when later passes sample
// them) or renderbuffers, possibly shared with another render buffer (for instance a colour target that
// reuses the scene's depth). Creation checks the framebuffer's completeness: an incomplete one is
// reported, deleted, and no render buffer is returned.
#include "SDK/Graphics/RenderBuffer.h"

class FilterState;

// Attachment kinds of RenderBufferOGL::Create.
enum RenderAttachMode : int32_t
{
    ATTACH_NONE = 0,
    ATTACH_TEXTURE = 1,
    ATTACH_RENDERBUFFER = 2,
    ATTACH_SHARED_COLOR = 4, // colour only: the share-from buffer's colour 0 texture
};

class RenderBufferOGL : public RenderBuffer
{
public:
    // colorMode: ATTACH_*; depthMode: 0 none, 1 texture, other renderbuffer; stencilMode: 0 depth only,
    // otherwise depth and stencil together. samples >= 2 makes the renderbuffers multisampled.
    static RenderBufferOGL* Create(int32_t width, int32_t height, int32_t colorMode, int32_t depthMode,
                                   int32_t stencilMode, int32_t colorFormat, FilterState* filter, int32_t samples,
                                   RenderBuffer* shareFrom, bool color1Enabled = false, int32_t color1Format = 0,
                                   bool color2Enabled = false, int32_t color2Format = 0);
    // A colour target of `source`'s size that shares its depth (and, with withStencil, its stencil).
    static RenderBufferOGL* CreateSharingDepth(int32_t colorFormat, RenderBuffer* source,
                                               FilterState* filter = nullptr, bool withStencil = false);
    // A second framebuffer over `source`'s colour 0 texture.
    static RenderBufferOGL* CreateColorView(RenderBuffer* source);

    ~RenderBufferOGL() override;

    RenderBufferOGL* GetOGL() override { return this; }
    uint32_t GetColorRenderbuffer() const override { return colorRenderbuffer; }

    // Blits the device's current render buffer into this one (the attachments both have) and makes this
    // one current and the read framebuffer.
    void ResolveFrom();

    uint32_t colorRenderbuffer = 0;
    uint32_t depthRenderbuffer = 0;
    uint32_t depthStencilRenderbuffer = 0;

private:
    RenderBufferOGL(int32_t width, int32_t height, uint32_t mask, uint32_t fb, Texture2D* c0, Texture2D* depth,
                    Texture2D* depthStencil, Texture2D* c1, Texture2D* c2)
        : RenderBuffer(width, height, mask, fb, c0, depth, depthStencil, c1, c2)
    {
    }
};

// An any-samples-passed query issued one frame in three; its result is read two frames after it ended,
// just before it is issued again. result: -1 never issued, -2 pending, else 0 (hidden) or 1 (visible).
class OcclusionQuery : public ManagedArray<OcclusionQuery, 128>
{
public:
    OcclusionQuery() = default;
    ~OcclusionQuery() override = default;
    OcclusionQuery(const OcclusionQuery&) = delete;
    OcclusionQuery& operator=(const OcclusionQuery&) = delete;

    virtual void Begin() {}
    virtual void End() {}

    int32_t GetResult() const { return result; }

    uint32_t query = 0;
    int32_t result = -1;
    int32_t phase = 0;
};

class OcclusionQueryOGL : public OcclusionQuery
{
public:
    // Null when the device has no occlusion queries.
    static OcclusionQueryOGL* Create();
    ~OcclusionQueryOGL() override;
    void Begin() override;
    void End() override;
};
