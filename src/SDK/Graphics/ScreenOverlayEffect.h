#pragma once
// The deferred frame's reduced-resolution chains around its lighting: the depth-derived pass (ambient
// occlusion, god-ray mask, cloud shadows, reflection data) at half resolution, the radial god-ray blur at
// quarter resolution and the Kawase bloom blur of the lit image at quarter resolution; the sun's screen
// position and colour for the god rays; and the two overlay textures loaded at start-up. One instance,
// made by the scene's set-up on the deferred tiers and sized to the screen on every resize.
#include "SDK/math/Color.h"
#include "SDK/math/Frustum.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class RenderBuffer;
class Texture2D;

// Format id meaning "no second colour texture".
constexpr int32_t kOverlayNoSecondFormat = 63;

class ScreenOverlayEffect
{
public:
    // Loads "data/particles/Haze.tga" and "data/particles/SniperScope.tga"; no targets yet.
    ScreenOverlayEffect();
    // Releases the targets and the textures.
    ~ScreenOverlayEffect();
    ScreenOverlayEffect(const ScreenOverlayEffect&) = delete;
    ScreenOverlayEffect& operator=(const ScreenOverlayEffect&) = delete;

    static ScreenOverlayEffect* Get() { return s_current; }

    // The reduced sizes: 32 * round((full >> shift) / 32), halves away from zero (shift 1 half, 2 quarter).
    static int32_t ReducedSize(int32_t full, int shift);

    // Stores the rectangle and (re)creates the targets.
    void SetRect(float x, float y, int32_t width, int32_t height);
    // Once per fixed step: the sun's screen position, facing and god-ray colour, from the environment's
    // sun direction and the scene's frustum.
    void UpdateSunScreenPosition(const Frustum& frustum);
    // The depth chain of a deferred frame (right after the light volumes).
    void RenderDepthEffects(RenderBuffer* geometry);
    // The bloom chain of the light target's colour texture (before the final post pass).
    void RenderBloom(Texture2D* lit);

    // Reuses or re-creates the target in `slot` (second format 63: none).
    void EnsureTarget(RenderBuffer*& slot, int32_t colorFormat, int32_t width, int32_t height, int32_t secondFormat);
    void EnsureHalfTarget();
    void EnsureBloomTargets();

    float rectX = 0.0f, rectY = 0.0f;
    int32_t rectWidth = 0, rectHeight = 0;
    RenderBuffer* halfTarget = nullptr;
    RenderBuffer* halfSecondView = nullptr; // the half target itself without screen-space reflections
    RenderBuffer* quarterTargets[4] = {};   // 0, 1 god rays; 2, 3 bloom
    float sunScreenX = 0.0f, sunScreenY = 0.0f;
    Vector3 sunColor;
    Color sunColorBytes{0, 0, 0, 255};
    float facing = 1.0f;
    Texture2D* litTexture = nullptr;
    Texture2D* bloomSource = nullptr;
    Texture2D* sceneDepth = nullptr;
    Texture2D* bloomResult = nullptr;
    Texture2D* godRaySource = nullptr;
    Texture2D* reflectionTexture = nullptr;
    Texture2D* hazeTexture = nullptr;
    Texture2D* sniperScopeTexture = nullptr;
    // The scene's white and black defaults ("data/white.tga", "data/black.tga").
    Texture2D* whiteTexture = nullptr;
    Texture2D* blackTexture = nullptr;

private:
    void ReleaseTargets();

    Vector3 m_cameraForward{0.0f, 0.0f, -1.0f};
    static ScreenOverlayEffect* s_current;
};
