#pragma once
// A render target: a framebuffer with up to three colour attachments and an optional depth or
// depth-stencil attachment, with the clear values and load/store actions a render pass starts with.
// The window's own framebuffer is a plain RenderBuffer with framebuffer name 0 (the main render buffer);
// the OpenGL form that creates framebuffers derives from it. Registered in ManagedArray<RenderBuffer,128>.
#include "SDK/DataStructures/ManagedArray.h"

#include <cstdint>

class Texture2D;
class RenderBufferOGL;

// Load action that clears the target when a pass begins; other values keep the contents.
constexpr int32_t RENDER_LOAD_CLEAR = 2;
// Clear-mask bits (the GL buffer bits).
constexpr uint32_t RENDER_MASK_COLOR = 0x4000;
constexpr uint32_t RENDER_MASK_DEPTH = 0x100;
constexpr uint32_t RENDER_MASK_STENCIL = 0x400;

struct RenderRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;

    bool operator==(const RenderRect&) const = default;
};

class RenderBuffer : public ManagedArray<RenderBuffer, 128>
{
public:
    RenderBuffer(int32_t width, int32_t height, uint32_t clearMask, uint32_t framebuffer,
                 Texture2D* color0 = nullptr, Texture2D* depth = nullptr, Texture2D* depthStencil = nullptr,
                 Texture2D* color1 = nullptr, Texture2D* color2 = nullptr);
    // Deletes the attachment textures it does not share with its share-from buffer; when the device's
    // current render buffer is this one, the main render buffer becomes current.
    ~RenderBuffer() override;
    RenderBuffer(const RenderBuffer&) = delete;
    RenderBuffer& operator=(const RenderBuffer&) = delete;

    virtual RenderBufferOGL* GetOGL() { return nullptr; }
    virtual void* GetOtherImpl() { return nullptr; }
    // The GL renderbuffer behind colour target 0; 0 when the target is a texture or the window's own.
    virtual uint32_t GetColorRenderbuffer() const { return 0; }
    virtual void SetClearColor(const float color[4], int target);
    virtual void SetClearColorBytes(const uint8_t color[4], int target);
    virtual void SetClearDepth(float depth) { clearDepth = depth; }
    virtual void SetClearStencil(int32_t stencil) { clearStencil = stencil; }
    virtual void SetColorLoadAction(int32_t action, int target);
    virtual void SetDepthLoadAction(int32_t action) { depthLoadAction = action; }
    virtual void SetStencilLoadAction(int32_t action) { stencilLoadAction = action; }
    virtual void SetColorStoreAction(int32_t action, int target);
    virtual void SetDepthStoreAction(int32_t action) { depthStoreAction = action; }
    virtual void SetStencilStoreAction(int32_t action) { stencilStoreAction = action; }

    bool HasColor() const { return (clearMask & RENDER_MASK_COLOR) != 0; }
    bool HasDepth() const { return (clearMask & RENDER_MASK_DEPTH) != 0; }
    bool HasStencil() const { return (clearMask & RENDER_MASK_STENCIL) != 0; }
    uint32_t GetFramebuffer() const { return framebuffer; }
    int32_t GetWidth() const { return rect.width; }
    int32_t GetHeight() const { return rect.height; }

    float clearColors[3][4] = {};
    float clearDepth = 1.0f;
    int32_t clearStencil = 0;
    int32_t colorLoadActions[3] = {0, 0, 0};
    int32_t depthLoadAction = RENDER_LOAD_CLEAR;
    int32_t stencilLoadAction = RENDER_LOAD_CLEAR;
    int32_t colorStoreActions[3] = {1, 1, 1};
    int32_t depthStoreAction = 1;
    int32_t stencilStoreAction = 1;
    RenderBuffer* sharedFrom = nullptr;
    Texture2D* color0 = nullptr;
    Texture2D* depthTexture = nullptr;
    Texture2D* depthStencilTexture = nullptr;
    Texture2D* color1 = nullptr;
    Texture2D* color2 = nullptr;
    uint32_t framebuffer = 0;
    uint32_t clearMask = 0;
    RenderRect rect;
};
