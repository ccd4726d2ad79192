/*
 * Holds what a render pass needs to know of its target: attachment pointers, size, clear values
 * and load/store actions. A buffer owns its attachment textures except those its sharedFrom buffer
 * holds in the same slot, so deletion turns on a slot-by-slot pointer comparison. The setters just
 * record values and make no graphics call.
 */
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/utils/Debug.h"

#include <initializer_list>

RenderBuffer::RenderBuffer(int32_t width, int32_t height, uint32_t mask, uint32_t framebufferName,
                           Texture2D* colorTex0, Texture2D* depth, Texture2D* depthStencil, Texture2D* colorTex1,
                           Texture2D* colorTex2)
    : color0(colorTex0), depthTexture(depth), depthStencilTexture(depthStencil), color1(colorTex1),
      color2(colorTex2), framebuffer(framebufferName), clearMask(mask)
{
    rect = RenderRect{0, 0, width, height};
    for (Texture2D* texture : {color0, depthTexture, depthStencilTexture, color1, color2})
        if (texture)
            texture->tag = 0;
}

RenderBuffer::~RenderBuffer()
{
    // The source's fields are read below, so the buffer that sharedFrom points to must outlive
    // this one.
    const RenderBuffer* other = sharedFrom;
    if (color0 && !(other && other->color0 == color0))
        delete color0;
    if (color1 && !(other && other->color1 == color1))
        delete color1;
    if (color2 && !(other && other->color2 == color2))
        delete color2;
    // One packed texture may fill both depth slots; the inequality leaves it to the depthTexture
    // test below, so it is deleted once.
    if (depthStencilTexture && depthStencilTexture != depthTexture &&
        !(other && other->depthStencilTexture == depthStencilTexture))
        delete depthStencilTexture;
    if (depthTexture && !(other && other->depthTexture == depthTexture))
        delete depthTexture;
    if (Graphics* device = Graphics::GetInstance())
        device->OnRenderBufferDestroyed(this);
}

void RenderBuffer::SetClearColor(const float color[4], int target)
{
    KV_ASSERT(target >= 0 && target < 3);
    if (target < 0 || target >= 3)
        return;
    for (int i = 0; i < 4; ++i)
        clearColors[target][i] = color[i];
}

void RenderBuffer::SetClearColorBytes(const uint8_t color[4], int target)
{
    // Maps 0..255 to 0..1, so 51 becomes 0.2; SetClearColor then checks the target.
    const float asFloats[4] = {color[0] / 255.0f, color[1] / 255.0f, color[2] / 255.0f, color[3] / 255.0f};
    SetClearColor(asFloats, target);
}

void RenderBuffer::SetColorLoadAction(int32_t action, int target)
{
    KV_ASSERT(target >= 0 && target < 3);
    if (target >= 0 && target < 3)
        colorLoadActions[target] = action;
}

void RenderBuffer::SetColorStoreAction(int32_t action, int target)
{
    KV_ASSERT(target >= 0 && target < 3);
    if (target >= 0 && target < 3)
        colorStoreActions[target] = action;
}
