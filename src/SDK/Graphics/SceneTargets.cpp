/*
 * Builds the G-buffer and the HDR target of the scene and hands their makers to the screen-resize
 * code as callbacks. The HDR target borrows its depth from OffscreenSceneBuffer, so that buffer
 * has to exist first. Both makers return null on failure, and nothing here keeps the pointers they
 * return.
 */
#include "SDK/Graphics/SceneTargets.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/RenderBufferOGL.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/ScreenOverlayEffect.h"
#include "SDK/Graphics/Texture/Texture2D.h"

namespace
{
// G-buffer formats: sRGB albedo with the sun term in alpha; normals in 10:10:10:2.
constexpr int32_t kGBufferNormalFormat = 35; // RGB10A2

void SceneDropLightBuffer()
{
    if (Graphics* device = Graphics::GetInstance())
        device->lightManager.ReleaseLightBuffer();
}

void SceneSetOverlayRect(int x, int y, int width, int height)
{
    if (ScreenOverlayEffect* overlay = ScreenOverlayEffect::Get())
        overlay->SetRect(static_cast<float>(x), static_cast<float>(y), width, height);
}

// Accepts null, so attachments can be passed without checking them first.
void SceneNearest(Texture2D* texture)
{
    if (texture)
        texture->SetFilterState(FilterState::Nearest);
}
}

RenderBuffer* CreateSceneGBuffer(int width, int height)
{
    if (!Graphics::GetInstance() || width <= 0 || height <= 0)
        return nullptr;
    // Comes after the size check, so a rejected size such as 0 x 720 leaves the light buffer
    // alone.
    SceneDropLightBuffer();
    RenderBufferOGL* g = RenderBufferOGL::Create(width, height, ATTACH_TEXTURE, 1, 1, kFormatSRGBA8_2, FilterState::Nearest, 1,
                                                 nullptr, true, kGBufferNormalFormat, false, 6);
    if (!g)
        return nullptr;
    SceneNearest(g->color0);
    SceneNearest(g->color1);
    SceneNearest(g->depthTexture);
    return g;
}

RenderBuffer* CreateSceneHdrTarget()
{
    // Without this buffer there is no depth to share.
    if (!OffscreenSceneBuffer)
        return nullptr;
    RenderBufferOGL* hdr = RenderBufferOGL::CreateSharingDepth(g_GraphicsInfo.renderTargetFormat, OffscreenSceneBuffer,
                                                               FilterState::Nearest, true);
    if (hdr)
        SceneNearest(hdr->color0);
    return hdr;
}

// Only stores function pointers; the targets are made when the hooks are called.
void InstallSceneTargetHooks()
{
    ScreenResizeHooks& hooks = GetScreenResizeHooks();
    hooks.createSceneTarget = CreateSceneGBuffer;
    hooks.createSecondaryTarget = CreateSceneHdrTarget;
    hooks.dropCachedPassTarget = SceneDropLightBuffer;
    hooks.setOverlayRect = SceneSetOverlayRect;
}
