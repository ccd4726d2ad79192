/*
 * Simulates and draws what happens on the camera lens, with one shared state object between the
 * steps. AddScreenDrops and AddScreenSplash fill free slots in fixed arrays, UpdateScreenEffects
 * ages them and rebuilds the drop vertices, and the two render functions draw from what that
 * update left. The counts liveDrops and liveKind3 describe the layout of the drop buffer, so they
 * have to change together with its contents. InitScreenEffects comes first: without its buffers
 * drops still age but are not drawn.
 */
#include "SDK/SceneEffects/ScreenEffects.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/ScreenOverlayEffect.h"
#include "SDK/SceneEffects/AmbientHelpers.h"
#include "SDK/SceneEffects/LensFlare.h"
#include "SDK/math/Random.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr int kScreenFxSprite = 9;
// A starting size only: 1024 bytes hold 8 quads of 128 bytes, while 256 live drops need 32768, so
// UpdateScreenEffects passes the size it needs to Resize.
constexpr uint32_t kDropBufferBytes = 1024;
constexpr uint32_t kDirtBufferBytes = kLensDirtQuads * 4 * sizeof(ScreenQuadVertex);
constexpr uint32_t kQuadBytes = 4 * sizeof(ScreenQuadVertex);

ScreenEffectsState g_screenEffects;
ScreenPostEffect g_screenPostEffect;

struct ScreenFrameUV
{
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f, aspect = 1.0f;
};

// A frame's uv rectangle and aspect from its first module, v flipped; the whole texture when the sprite
// or the frame is missing.
ScreenFrameUV ScreenFxFrame(int frame)
{
    ScreenFrameUV r;
    CSprite* sprite = GetSprite(kScreenFxSprite, false, false);
    float u0, v0, u1, v1, aspect;
    if (sprite && frame < sprite->GetFrameCount() && sprite->GetFrameUV(frame, &u0, &v0, &u1, &v1, &aspect))
    {
        r.u0 = u0, r.u1 = u1, r.v0 = 1.0f - v0, r.v1 = 1.0f - v1;
        // A zero, negative or non-finite aspect would collapse or blow up the half width that
        // callers derive from it, so it becomes 1.
        r.aspect = aspect > 0.0f && std::isfinite(aspect) ? aspect : 1.0f;
    }
    return r;
}

// One quad centred at (cx, cy), half sizes (hw, hh), turned by `angle`; corners (-,-), (+,-), (-,+), (+,+).
void ScreenPutQuad(ScreenQuadVertex* q, float cx, float cy, float hw, float hh, float angle, const ScreenFrameUV& uv,
                   uint8_t grey, uint8_t alpha, bool centreST)
{
    const float cs = std::cos(angle), sn = std::sin(angle);
    const float sx[4] = {-1, 1, -1, 1}, sy[4] = {-1, -1, 1, 1};
    for (int k = 0; k < 4; ++k)
    {
        const float x = sx[k] * hw, y = sy[k] * hh;
        ScreenQuadVertex& v = q[k];
        v.x = cx + x * cs - y * sn;
        v.y = cy + x * sn + y * cs;
        v.z = 0.0f;
        v.r = v.g = v.b = grey;
        v.a = alpha;
        v.u = sx[k] < 0 ? uv.u0 : uv.u1;
        v.v = sy[k] < 0 ? uv.v0 : uv.v1;
        // The same centre in all four corners stays constant across the quad after interpolation;
        // otherwise (s, t) runs from 0 to 1 between the corners.
        v.s = centreST ? cx : (sx[k] < 0 ? 0.0f : 1.0f);
        v.t = centreST ? cy : (sy[k] < 0 ? 0.0f : 1.0f);
    }
}

// The pattern is random but written once: positions, angles and frame uvs stay as they are here
// until the buffer is released and made again.
void ScreenWriteDirt(BufferObject* buffer)
{
    auto* q = static_cast<ScreenQuadVertex*>(buffer->MapNext());
    if (!q)
        return;
    for (int i = 0; i < kLensDirtQuads; ++i)
    {
        const ScreenFrameUV uv = ScreenFxFrame(16 + int(RandomInt(15)));
        const float size = RandomRange(0.02f, 0.05f);
        const float angle = RandomRange(-std::numbers::pi_v<float>, std::numbers::pi_v<float>);
        const float cx = RandomRange(-1.0f, 1.0f), cy = RandomRange(-1.0f, 1.0f);
        // Size is the half height and the frame's aspect gives the half width: size 0.04 with
        // aspect 1.5 makes half sizes of 0.06 by 0.04.
        ScreenPutQuad(q + 4 * i, cx, cy, size * uv.aspect, size, angle, uv, 64, 0, true);
    }
    buffer->Unmap();
}

// UpdateScreenEffects uses this one test both to count drops and to write their quads; if the two
// differed, the writes would not match the size asked of the buffer. A drop still waiting out its
// delay holds its slot but is not live.
bool DropLive(const ScreenDrop& d) { return d.life > 0.0f && !(d.startDelay > 0.0f); }
} // namespace

ScreenEffectsState& GetScreenEffects() { return g_screenEffects; }
ScreenPostEffect& GetScreenPostEffect() { return g_screenPostEffect; }

void InitScreenEffects()
{
    ScreenEffectsState& s = g_screenEffects;
    for (ScreenDrop& d : s.drops)
        d.life = -1.0f;
    for (ScreenSplash& p : s.splashes)
        p.remaining = -1.0f;
    s.dropCooldown = -1.0f;
    // Zero counts keep RenderScreenDrops from drawing quads of freed drops that are still in the
    // buffer.
    s.liveDrops = s.liveKind3 = 0;
    if (!Graphics::GetInstance())
        return;
    if (!s.dropBuffer)
        s.dropBuffer = CreateVertexBuffer("ScreenEffect", kDropBufferBytes, true);
    if (!s.dirtBuffer)
    {
        s.dirtBuffer = CreateVertexBuffer("ScreenEffectLensDirt", kDirtBufferBytes, false);
        if (s.dirtBuffer)
            ScreenWriteDirt(s.dirtBuffer);
    }
}

void ReleaseScreenEffects()
{
    ScreenEffectsState& s = g_screenEffects;
    delete s.dropBuffer;
    delete s.dirtBuffer;
    // Null pointers make the render and update code skip the buffers and let a later
    // InitScreenEffects create them again.
    s.dropBuffer = s.dirtBuffer = nullptr;
    s.liveDrops = s.liveKind3 = 0;
}

void AddScreenDrops(int kind, int count, float cooldown)
{
    ScreenEffectsState& s = g_screenEffects;
    // The cooldown must be strictly negative, so even a cooldown of 0 blocks further batches until
    // the next UpdateScreenEffects turns it into -1.
    if (!(s.dropCooldown < 0.0f) || s.liveDrops >= kScreenDropCount)
        return;
    s.dropCooldown = cooldown;
    // The batch is the smallest of a random cap starting at 64, the room left and the request:
    // with 200 live drops and a count of 100, n is at most 56. Waiting drops are not in liveDrops,
    // so the loop may run out of free slots before n reaches 0.
    int n = std::min(64 + int(RandomInt(15)), std::min(kScreenDropCount - s.liveDrops, count));
    for (ScreenDrop& d : s.drops)
    {
        if (n <= 0)
            break;
        if (!(d.life < 0.0f))
            continue;
        d.age = 0.0f;
        d.yStretch = 1.0f;
        d.rotation = 0.0f;
        // Gives 0.5 to 2.5 seconds. A drop that starts at 0.7 or less never slides, because
        // UpdateScreenEffects moves drops only above that.
        d.life = RandomRange(1.0f, 5.0f) * 0.5f;
        d.x = RandomRange(-1.0f, 1.0f);
        d.y = RandomRange(-1.0f, 1.0f);
        d.frame = 11 + int(RandomInt(3));
        d.startDelay = RandomRange(0.0f, 0.6f);
        d.size = RandomRange(0.03f, 0.05f);
        d.slideSpeed = Vector2(0.0f, RandomRange(0.0f, 0.1f));
        d.kind = kind;
        --n;
    }
}

void AddScreenSplash(const Vector2& p, float strength)
{
    ScreenEffectsState& s = g_screenEffects;
    for (ScreenSplash& slot : s.splashes)
    {
        // Takes the first slot that has run out. With all four running the hit gets no spot, but
        // the blur strength below is still set.
        if (slot.remaining > 0.0f)
            continue;
        slot.x = p.x, slot.y = p.y;
        slot.scaledX = p.x * RandomRange(5.0f, 20.0f);
        slot.scaledY = p.y * RandomRange(5.0f, 20.0f);
        // Strength 0 gives 0.2 seconds and radius 2, strength 1 gives 1 second and radius 7.
        slot.remaining = slot.total = strength * 0.8f + 0.2f;
        slot.radius = strength * 5.0f + 2.0f;
        break;
    }
    // The latest hit replaces the blur strength, even if the earlier one was stronger: 0.5 gives
    // 0.625, which then fades by 1 per second.
    s.splashStrength = std::clamp(strength * 0.75f + 0.25f, 0.0f, 1.0f);
}

void UpdateScreenEffects()
{
    const float dt = FrameTime;
    ScreenEffectsState& s = g_screenEffects;
    if (s.splashStrength > 0.0f)
        s.splashStrength -= dt;
    for (ScreenSplash& p : s.splashes)
        if (p.remaining > 0.0f)
            p.remaining -= dt;
    s.liveDrops = s.liveKind3 = 0;
    for (ScreenDrop& d : s.drops)
    {
        // A drop with no more than this frame's time left is freed at once, so the subtraction
        // below never leaves a life of zero or less. Life does not run down while the start delay
        // does.
        if (d.life > dt)
        {
            if (d.startDelay > 0.0f)
                d.startDelay -= dt;
            else
            {
                d.life -= dt;
                d.age += dt;
                if (d.life > 0.7f)
                {
                    d.x += d.slideSpeed.x * dt;
                    d.y += d.slideSpeed.y * dt;
                }
            }
            if (DropLive(d))
            {
                ++s.liveDrops;
                if (d.kind == kScreenDropKind)
                    ++s.liveKind3;
            }
        }
        else
            d.life = -1.0f;
    }
    s.dropCooldown = s.dropCooldown > 0.0f ? s.dropCooldown - dt : -1.0f;
    if (s.liveDrops == 0 || !s.dropBuffer)
        return;
    auto* q = static_cast<ScreenQuadVertex*>(s.dropBuffer->Resize(uint32_t(s.liveDrops) * kQuadBytes));
    if (!q)
        return;
    // Kind-3 drops first: they are drawn with their own program variant.
    for (int pass = 0; pass < 2; ++pass)
        for (const ScreenDrop& d : s.drops)
        {
            // Pass 0 takes kind 3 and pass 1 the rest, so the quad at index liveKind3 is where the
            // second draw in RenderScreenDrops begins.
            if (!DropLive(d) || (d.kind == kScreenDropKind) != (pass == 0))
                continue;
            const ScreenFrameUV uv = ScreenFxFrame(d.frame);
            // Full strength until the last second, then a linear fade: 197 at a life of 1 or more,
            // 98 at 0.5. Grey and alpha get the same value to suit the premultiplied blend.
            const uint8_t g = uint8_t(std::min(d.life, 1.0f) * 0.775f * 255.0f);
            ScreenPutQuad(q, d.x, d.y, d.size * uv.aspect, d.size * d.yStretch, d.rotation, uv, g, g, false);
            q += 4;
        }
    s.dropBuffer->Unmap();
}

void RenderScreenDrops()
{
    Graphics* d = Graphics::GetInstance();
    ScreenEffectsState& s = g_screenEffects;
    if (!d || !d->renderer)
        return;
    GraphicsExtensions* r = d->renderer;
    const bool dirt = s.dirtBuffer && LensFlare::IsLightInFront() && LensFlare::GetIntensity() > 0.0f;
    const bool drops = s.liveDrops > 0 && s.dropBuffer;
    // Nothing on the lens: the sprite sheet is not even asked for.
    if (!dirt && !drops)
        return;
    CSprite* sprite = GetSprite(kScreenFxSprite, false, false);
    d->SetPendingTexture(0, sprite ? sprite->GetTexture() : nullptr);
    d->depthState = DepthState::WriteOnly;
    d->rasterizerState = RasterizerState::CullNone;
    BufferObject* previous = d->GetCurrentVertexBuffer();
    d->SetCurrentBuffer(g_QuadIndexBuffer);
    const Vector2 sun = LensFlare::GetSunScreenPoint();
    if (dirt)
    {
        d->blendState = BlendState::Screen;
        d->SetCurrentBuffer(s.dirtBuffer);
        r->DrawTextureQuads(nullptr, kLensDirtQuads, 2, Vector4(sun.x, sun.y, LensFlare::GetIntensity(), 0.0f));
    }
    if (drops)
    {
        d->blendState = BlendState::Premultiplied;
        d->SetCurrentBuffer(s.dropBuffer);
        Scene* scene = GetScene();
        ScreenOverlayEffect* overlay = scene ? scene->world.overlay : nullptr;
        Texture2D* overlayTexture = overlay ? overlay->bloomSource : nullptr;
        if (s.liveKind3 > 0)
        {
            if (overlayTexture)
                d->SetPendingTexture(1, overlayTexture);
            // Variant 1 goes with the overlay texture on unit 1; without that texture these drops
            // fall back to the variant of the others.
            r->DrawTextureQuads(nullptr, s.liveKind3, overlayTexture ? 1 : 0, Vector4());
        }
        if (s.liveDrops > s.liveKind3)
            r->DrawTextureQuads(reinterpret_cast<const void*>(uintptr_t(s.liveKind3) * kQuadBytes),
                                s.liveDrops - s.liveKind3, 0, Vector4());
    }
    d->SetCurrentBuffer(previous);
}

void RenderScreenSplashes()
{
    Graphics* d = Graphics::GetInstance();
    ScreenEffectsState& s = g_screenEffects;
    Vector4 spots[kScreenSplashCount];
    int n = 0;
    for (const ScreenSplash& p : s.splashes)
        if (p.remaining > 0.0f && p.total > 0.0f)
            spots[n++] = Vector4(p.scaledX, p.scaledY, p.radius, p.remaining / p.total * 0.5f);
    if (n > 0 && d && d->renderer)
    {
        d->depthState = DepthState::WriteOnly;
        d->rasterizerState = RasterizerState::CullNone;
        d->blendState = BlendState::Multiply;
        d->renderer->DrawLightSpots(spots, n);
        d->blendState = BlendState::Premultiplied;
    }
    Scene* scene = GetScene();
    ScreenPostEffect& post = g_screenPostEffect;
    const float k = s.splashStrength;
    // Evaluated on each call, with or without spots to draw, so the post effect switches off by
    // itself once the strength has decayed or the camera disallows it.
    if (k > 0.0f && scene && scene->camera && scene->camera->allowPostEffects)
    {
        post.enabled = true;
        post.parameter = Vector4(100.0f * k, 100.0f * k, 0.01f * k, 0.01f * k);
    }
    else
    {
        post.enabled = false;
        post.parameter = ScreenPostEffect::kDefaultParameter;
    }
}
