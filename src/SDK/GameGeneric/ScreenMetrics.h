#pragma once
// Screen-size bookkeeping: the screen size and centre, the 2D projections, the aspect ratio, the layout
// and sprite scales, and the render buffers frames are drawn into. SetScreenSize and OnScreenResized run
// at start-up and on every size message of the window. Main thread only.
#include "SDK/math/Matrix.h"

#include <cstdint>

class RenderBuffer;

// Size in pixels last given to SetScreenSize (the redirect target's while UseRedirectTargetSize is on).
extern int32_t ScreenWidth;
extern int32_t ScreenHeight;
// width >> 1, height >> 1; (1, 1) before the first size is known. The mouse re-centres here.
extern int32_t ScreenCenterX;
extern int32_t ScreenCenterY;
// The screen size kept while the redirect target's size is in use.
extern int32_t SavedScreenWidth;
extern int32_t SavedScreenHeight;
// Orthographic: x from 0 to width, y from height (bottom) to 0 (top), depth -1 to 1.
extern Matrix ScreenProjection;
// Orthographic over the redirect target's size, or the identity when there is none.
extern Matrix RedirectProjection;
// The projection 2D drawing uses now (one of the two above).
extern Matrix Projection2D;
// width / height of the redirect target when there is one, else of the screen.
extern float RenderAspect;
// Layout scales against the 960 x 640 reference screen: width / 960 and height / 640.
extern float UIScaleX;
extern float UIScaleY;
// Which sprite set is loaded: 1, 2 or 4 (by screen height).
extern float ArtScale;
// Art pixel to layout pixel: 0.5 below 720 lines, 1 below 1080, else 2 * min(h / 1536, w / 2048) up to 2.
extern float SpriteScale;
extern float SpriteScaleY; // always equal to SpriteScale

// Render targets owned here. The redirect target is set by code that draws a frame into a texture.
extern RenderBuffer* RedirectRenderBuffer;
extern RenderBuffer* OffscreenSceneBuffer;
extern RenderBuffer* SecondarySceneBuffer;
// Device setting: render the scene off screen (the renderer switches it on at its quality levels).
extern bool OffscreenSceneRendering;

// What a resize asks of subsystems built later; an empty entry is skipped.
struct ScreenResizeHooks
{
    void (*updateSceneProjection)() = nullptr;                       // the scene camera, when it exists
    void (*setOverlayRect)(int x, int y, int width, int height) = nullptr;
    void (*resizeHud)() = nullptr;                                   // the running game mode's HUD
    void (*setHudScreenSize)(int width, int height) = nullptr;       // while the redirect size is in use
    RenderBuffer* (*createSceneTarget)(int width, int height) = nullptr;
    RenderBuffer* (*createSecondaryTarget)() = nullptr;              // from the device's stored description
    void (*dropCachedPassTarget)() = nullptr;                        // the render-pass holder's cached target
    void (*resetWaterTargets)() = nullptr;
};
ScreenResizeHooks& GetScreenResizeHooks();

// Stores the size and recomputes projections, aspect and scales (see the header comments above).
void SetScreenSize(int32_t width, int32_t height);
// The resize step: scene projection, overlay rectangle, SetScreenSize, off-screen targets, water.
void OnScreenResized(int32_t width, int32_t height);
// On: the screen size is saved and the redirect target's size and projection are used. Off: restored.
void UseRedirectTargetSize(bool on);
void SetSpriteResolutionFactor(float factor);
// The art scale SetScreenSize gives a screen of this height (1, 2 or 4).
float SpriteResolutionFactorForHeight(int32_t height);

// The off-screen scene target, else the redirect target, else the main render buffer.
RenderBuffer* GetActiveRenderBuffer();
// The redirect target, else the main render buffer.
RenderBuffer* GetPresentRenderBuffer();
// The secondary target, else the main render buffer.
RenderBuffer* GetSecondaryRenderBuffer();

// Deletes the off-screen targets and forgets the redirect target (end of a restart pass).
void ReleaseScreenTargets();
// Back to the start values, targets released; the hooks stay (tests).
void ResetScreenMetrics();
void ResetScreenResizeHooks();
