#pragma once
// Things that happen on the camera lens, in normalised screen coordinates (x and y from -1 to 1): water
// drops that appear, slide and dry; a hundred fixed dirt specks that light up around the sun; up to four
// splashes that darken the screen where the player is hit, with a screen blur strength. Module state, driven
// by the scene: InitScreenEffects at set-up (and when a tank's state is set or the game mode resets),
// UpdateScreenEffects every scene update, RenderScreenDrops near the end of the frame and
// RenderScreenSplashes last. Main thread only.
#include "SDK/math/Vector2.h"
#include "SDK/math/Vector4.h"

#include <cstdint>

class BufferObject;

struct ScreenDrop
{
    float x = 0.0f, y = 0.0f; // screen position
    float life = -1.0f;       // seconds left; below 0: free
    float age = 0.0f;         // seconds
    float rotation = 0.0f;
    Vector2 slideSpeed;       // screen units per second
    float yStretch = 1.0f;
    float startDelay = 0.0f;  // seconds before it shows
    float size = 0.0f;        // half height in screen units
    int32_t kind = 0;         // 3 for every weather and particle drop
    int32_t frame = 0;        // screenfx sprite frame 11, 12 or 13
};

struct ScreenSplash
{
    float x = 0.0f, y = 0.0f;
    float scaledX = 0.0f, scaledY = 0.0f;
    float remaining = -1.0f; // seconds
    float total = 0.0f;      // seconds
    float radius = 0.0f;
};

// The screen-space vertex of drops and dirt (layout 13): position, colour, uv, then (s, t): the corner
// inside the quad for drops, the quad's centre for dirt.
struct ScreenQuadVertex
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    uint8_t r = 0, g = 0, b = 0, a = 0;
    float u = 0.0f, v = 0.0f, s = 0.0f, t = 0.0f;
};
static_assert(sizeof(ScreenQuadVertex) == 32);

constexpr int kScreenDropCount = 256;
constexpr int kScreenSplashCount = 4;
constexpr int kLensDirtQuads = 100;
constexpr int kScreenDropKind = 3;

struct ScreenEffectsState
{
    ScreenDrop drops[kScreenDropCount];
    ScreenSplash splashes[kScreenSplashCount];
    float dropCooldown = -1.0f; // seconds; drops may be added only while negative
    float splashStrength = 0.0f; // 0..1, the blur
    BufferObject* dropBuffer = nullptr; // "ScreenEffect", dynamic
    BufferObject* dirtBuffer = nullptr; // "ScreenEffectLensDirt", static, 100 quads
    int liveDrops = 0;
    int liveKind3 = 0;
};
ScreenEffectsState& GetScreenEffects();

// The least screen post effect: a switch and its parameter (the default parameter while off).
struct ScreenPostEffect
{
    static constexpr Vector4 kDefaultParameter{0.0f, 0.0f, 0.0f, 0.0f};
    bool enabled = false;
    Vector4 parameter = kDefaultParameter;
};
ScreenPostEffect& GetScreenPostEffect();

// Frees every drop and splash; creates the two buffers once (writing the dirt quads).
void InitScreenEffects();
// Drops the buffers (the scene resources' release).
void ReleaseScreenEffects();
// Starts up to `count` drops of `kind` (only kind 3 is used) unless the cooldown holds them back; the
// cooldown becomes `cooldown`.
void AddScreenDrops(int kind, int count, float cooldown = 0.0f);
// A hit at screen point p with strength 0..1.
void AddScreenSplash(const Vector2& p, float strength);
void UpdateScreenEffects();
void RenderScreenDrops();
void RenderScreenSplashes();
