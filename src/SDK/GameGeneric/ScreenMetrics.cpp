/*
 * Turns a window size in pixels into the globals that 2D drawing, layout and sprites read, and
 * chooses the buffer a frame goes to. A resize enters through OnScreenResized, which calls
 * SetScreenSize for the numbers and then rebuilds the off-screen targets if their size no longer
 * fits. UseRedirectTargetSize temporarily swaps the same globals to a texture's size and back.
 * Other subsystems are reached through the hook table, so the order of the hook calls decides
 * which values they see.
 */
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderBuffer.h"

#include <algorithm>

int32_t ScreenWidth = 0;
int32_t ScreenHeight = 0;
int32_t ScreenCenterX = 1;
int32_t ScreenCenterY = 1;
int32_t SavedScreenWidth = 0;
int32_t SavedScreenHeight = 0;
Matrix ScreenProjection;
Matrix RedirectProjection;
Matrix Projection2D;
float RenderAspect = 1.0f;
float UIScaleX = 1.0f;
float UIScaleY = 1.0f;
float ArtScale = 1.0f;
float SpriteScale = 1.0f;
float SpriteScaleY = 1.0f;
RenderBuffer* RedirectRenderBuffer = nullptr;
RenderBuffer* OffscreenSceneBuffer = nullptr;
RenderBuffer* SecondarySceneBuffer = nullptr;
bool OffscreenSceneRendering = false;

// Reference screen the layout is designed for, in pixels.
constexpr float kLayoutReferenceWidth = 960.0f;
constexpr float kLayoutReferenceHeight = 640.0f;

// The function-local static is built on first use, so a hook can be registered even during static
// initialisation.
ScreenResizeHooks& GetScreenResizeHooks()
{
    static ScreenResizeHooks hooks;
    return hooks;
}

namespace
{
Matrix ScreenOrtho(int32_t width, int32_t height)
{
    return Matrix::MakeOrtho(0.0f, static_cast<float>(width), static_cast<float>(height), 0.0f, -1.0f, 1.0f);
}

float ScreenRatio(int32_t width, int32_t height)
{
    // A height of 0 gives the ratio 1 instead of a division by zero.
    return height != 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
}
}

void SetSpriteResolutionFactor(float factor) { ArtScale = factor; }

// The limits 1080 and 720 also appear in SetScreenSize's choice of SpriteScale; art set and scale
// must change together. 900 lines, for example, gives art 2 with SpriteScale 1.
float SpriteResolutionFactorForHeight(int32_t height) { return height >= 1080 ? 4.0f : height >= 720 ? 2.0f : 1.0f; }

void SetScreenSize(int32_t width, int32_t height)
{
    ScreenHeight = height;
    ScreenWidth = width;
    ScreenProjection = ScreenOrtho(width, height);
    ScreenCenterX = width >> 1;
    ScreenCenterY = height >> 1;
    Projection2D = ScreenProjection;

    if (RedirectRenderBuffer)
    {
        const int32_t w = RedirectRenderBuffer->GetWidth();
        const int32_t h = RedirectRenderBuffer->GetHeight();
        RedirectProjection = ScreenOrtho(w, h);
        RenderAspect = ScreenRatio(w, h);
    }
    else
    {
        RedirectProjection = Matrix();
        RenderAspect = ScreenRatio(width, height);
    }
    ScreenResizeHooks& hooks = GetScreenResizeHooks();
    // Runs once size, centre and RenderAspect are new, but UIScaleX, SpriteScale and ArtScale
    // still hold the previous screen's values here.
    if (hooks.updateSceneProjection)
        hooks.updateSceneProjection();

    // The axes scale independently: 1920 x 1080 gives 2.0 across and 1.6875 down.
    UIScaleX = static_cast<float>(width) / kLayoutReferenceWidth;
    UIScaleY = static_cast<float>(height) / kLayoutReferenceHeight;

    SetSpriteResolutionFactor(SpriteResolutionFactorForHeight(height));
    if (height >= 1080)
    {
        // The smaller ratio wins, so sprites fit both ways. 1920 x 1080 gives min(0.703, 0.9375) *
        // 2, about 1.41; from 2048 x 1536 upwards the scale stays at 2.
        if (width >= 2048 && height >= 1536)
            SpriteScale = 2.0f;
        else
            SpriteScale = 2.0f * std::min(static_cast<float>(height) / 1536.0f, static_cast<float>(width) / 2048.0f);
    }
    else if (height >= 720)
        SpriteScale = 1.0f;
    else
        SpriteScale = 0.5f;
    SpriteScaleY = SpriteScale;

    Projection2D = ScreenProjection;
    if (hooks.resizeHud)
        hooks.resizeHud();
}

void OnScreenResized(int32_t width, int32_t height)
{
    ScreenResizeHooks& hooks = GetScreenResizeHooks();
    // This call still sees the old size; SetScreenSize calls the hook again with the new one.
    if (hooks.updateSceneProjection)
        hooks.updateSceneProjection();
    if (hooks.setOverlayRect)
        hooks.setOverlayRect(0, 0, width, height);
    SetScreenSize(width, height);

    if (OffscreenSceneRendering)
    {
        // A target that already has the new size is kept, so a repeated size message costs no
        // reallocation.
        if (OffscreenSceneBuffer &&
            (OffscreenSceneBuffer->GetWidth() != width || OffscreenSceneBuffer->GetHeight() != height))
        {
            // The cached pass target and the secondary target share the scene target's depth and compare
            // their textures with the scene target's as they go: they go first.
            if (hooks.dropCachedPassTarget)
                hooks.dropCachedPassTarget();
            delete SecondarySceneBuffer;
            SecondarySceneBuffer = nullptr;
            delete OffscreenSceneBuffer;
            OffscreenSceneBuffer = nullptr;
        }
        // Reached after the deletion above and also when no target existed yet. Without the hook
        // the pointer stays null and GetActiveRenderBuffer falls back to another buffer.
        if (!OffscreenSceneBuffer && hooks.createSceneTarget)
        {
            OffscreenSceneBuffer = hooks.createSceneTarget(width, height);
            if (hooks.createSecondaryTarget)
                SecondarySceneBuffer = hooks.createSecondaryTarget();
        }
    }
    if (hooks.resetWaterTargets)
        hooks.resetWaterTargets();
}

// Calls come in pairs: a second switch-on before the switch-off would save the texture's size as
// the screen's. RedirectProjection is taken as SetScreenSize left it, not computed here.
void UseRedirectTargetSize(bool on)
{
    if (on)
    {
        if (!RedirectRenderBuffer)
            return;
        SavedScreenWidth = ScreenWidth;
        SavedScreenHeight = ScreenHeight;
        ScreenWidth = RedirectRenderBuffer->GetWidth();
        ScreenHeight = RedirectRenderBuffer->GetHeight();
        ScreenCenterX = ScreenWidth >> 1;
        ScreenCenterY = ScreenHeight >> 1;
        Projection2D = RedirectProjection;
    }
    else
    {
        ScreenWidth = SavedScreenWidth;
        ScreenHeight = SavedScreenHeight;
        ScreenCenterX = static_cast<int32_t>(static_cast<uint32_t>(ScreenWidth) >> 1);
        ScreenCenterY = static_cast<int32_t>(static_cast<uint32_t>(ScreenHeight) >> 1);
        Projection2D = ScreenProjection;
    }
    ScreenResizeHooks& hooks = GetScreenResizeHooks();
    if (hooks.setHudScreenSize)
        hooks.setHudScreenSize(ScreenWidth, ScreenHeight);
}

RenderBuffer* GetActiveRenderBuffer()
{
    // The existence of the target decides, not the OffscreenSceneRendering flag.
    if (OffscreenSceneBuffer)
        return OffscreenSceneBuffer;
    if (RedirectRenderBuffer)
        return RedirectRenderBuffer;
    return GetMainRenderBuffer();
}

RenderBuffer* GetPresentRenderBuffer() { return RedirectRenderBuffer ? RedirectRenderBuffer : GetMainRenderBuffer(); }

RenderBuffer* GetSecondaryRenderBuffer() { return SecondarySceneBuffer ? SecondarySceneBuffer : GetMainRenderBuffer(); }

void ReleaseScreenTargets()
{
    // The targets that share the scene target's depth first (see OnScreenResized).
    ScreenResizeHooks& hooks = GetScreenResizeHooks();
    if (OffscreenSceneBuffer && hooks.dropCachedPassTarget)
        hooks.dropCachedPassTarget();
    delete SecondarySceneBuffer;
    delete OffscreenSceneBuffer;
    OffscreenSceneBuffer = SecondarySceneBuffer = nullptr;
    // Not deleted, unlike the two above: whoever set the redirect target keeps ownership.
    RedirectRenderBuffer = nullptr;
}

void ResetScreenResizeHooks() { GetScreenResizeHooks() = ScreenResizeHooks(); }

void ResetScreenMetrics()
{
    // Uses dropCachedPassTarget, so ResetScreenResizeHooks belongs after this function, not before
    // it.
    ReleaseScreenTargets();
    OffscreenSceneRendering = false;
    ScreenWidth = ScreenHeight = SavedScreenWidth = SavedScreenHeight = 0;
    ScreenCenterX = ScreenCenterY = 1;
    ScreenProjection = RedirectProjection = Projection2D = Matrix();
    RenderAspect = UIScaleX = UIScaleY = ArtScale = SpriteScale = SpriteScaleY = 1.0f;
}
