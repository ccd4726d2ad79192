/*
 * Runs the half- and quarter-resolution passes around the deferred lighting and keeps the textures
 * that later passes read. SetRect comes first, because the targets take their sizes from the
 * stored rectangle. UpdateSunScreenPosition supplies the sun position, facing and camera direction
 * that RenderDepthEffects feeds to the god-ray blur. RenderBloom leaves the lit image and its blur
 * in bloomSource and bloomResult; the next RenderDepthEffects reads them for reflections and then
 * clears both.
 */
#include "SDK/Graphics/ScreenOverlayEffect.h"
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/RenderBufferOGL.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureFormat.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/SceneEffects/Sky.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>

ScreenOverlayEffect* ScreenOverlayEffect::s_current = nullptr;

namespace
{
// God-ray targets hold one channel.
constexpr int32_t kOverlayGodRayFormat = 36; // R8_2
// Kawase offsets of the five bloom steps (texels).
constexpr float kOverlayKawaseOffsets[5] = {0.5f, 1.5f, 2.5f, 2.5f, 3.5f};

void OverlaySampling(Texture2D* texture, FilterState* filter, WrapState* wrap)
{
    if (!texture)
        return;
    if (filter)
        texture->SetFilterState(filter);
    if (wrap)
        texture->SetWrapState(wrap);
}

// Full-screen passes of both chains: no culling, no blending, no depth test, no stencil.
void OverlayPassStates(Graphics* device)
{
    device->rasterizerState = RasterizerState::CullNone;
    device->blendState = BlendState::Opaque;
    device->depthState = DepthState::WriteOnly;
    device->stencilState = StencilState::Disabled;
}

// Clamps to 0..255 and drops the fraction: 0.5 gives 127.5 and so 127. A NaN fails the first
// comparison and becomes 0.
uint8_t OverlayByte(float v)
{
    const float s = v * 255.0f;
    return static_cast<uint8_t>(s > 0.0f ? (s < 255.0f ? s : 255.0f) : 0.0f);
}
}

// Rounds to a multiple of 32, so the result can exceed the plain half: 1080 with shift 1 gives 540
// / 32 = 16.875, rounded to 17, so 544. A reduced size below 16 gives 0, which callers must treat
// as no target.
int32_t ScreenOverlayEffect::ReducedSize(int32_t full, int shift)
{
    const float blocks = static_cast<float>(full >> shift) / 32.0f;
    return 32 * static_cast<int32_t>(std::lround(blocks));
}

ScreenOverlayEffect::ScreenOverlayEffect()
{
    hazeTexture = LoadTexture("data/particles/Haze.tga", FilterState::StdMip, WrapState::Repeat, false);
    sniperScopeTexture = LoadTexture("data/particles/SniperScope.tga", FilterState::Linear, WrapState::Clamp, false);
    whiteTexture = LoadTexture("data/white.tga", FilterState::Linear, WrapState::Clamp, false);
    blackTexture = LoadTexture("data/black.tga", FilterState::Linear, WrapState::Clamp, false);
    sunColorBytes = Color(0, 0, 0, 255);
    facing = 1.0f;
    s_current = this;
}

ScreenOverlayEffect::~ScreenOverlayEffect()
{
    ReleaseTargets();
    if (s_current == this)
        s_current = nullptr;
}

void ScreenOverlayEffect::ReleaseTargets()
{
    // Without screen-space reflections both pointers name the same object, which must be deleted
    // once.
    if (halfSecondView != halfTarget)
        delete halfSecondView;
    delete halfTarget;
    halfTarget = halfSecondView = nullptr;
    for (RenderBuffer*& target : quarterTargets)
    {
        delete target;
        target = nullptr;
    }
}

// Keeps the target when its size and formats match, otherwise deletes it and creates another. The
// slot is a reference to the caller's pointer, so a failed creation leaves that pointer null and
// callers have to test it.
void ScreenOverlayEffect::EnsureTarget(RenderBuffer*& slot, int32_t colorFormat, int32_t width, int32_t height,
                                       int32_t secondFormat)
{
    const bool wantSecond = secondFormat != kOverlayNoSecondFormat;
    bool reuse = slot && slot->GetWidth() == width && slot->GetHeight() == height && slot->color0 &&
                 slot->color0->format == static_cast<TextureFormat>(colorFormat);
    // The second texture must be there exactly when asked for, in the asked format: a target without it
    // would leave the chains that read it sampling nothing.
    if (reuse)
        reuse = wantSecond ? (slot->color1 && slot->color1->format == static_cast<TextureFormat>(secondFormat))
                           : slot->color1 == nullptr;
    if (!reuse)
    {
        delete slot;
        slot = RenderBufferOGL::Create(width, height, ATTACH_TEXTURE, 0, 0, colorFormat, FilterState::Linear, 1, nullptr,
                                       wantSecond, wantSecond ? secondFormat : 6, false, 0);
        if (!slot)
        {
            DebugLog("\nOverlay target %dx%d (format %d) could not be made", width, height, colorFormat);
            return;
        }
    }
    for (int i = 0; i < 2; ++i)
    {
        slot->SetColorLoadAction(0, i);
        slot->SetColorStoreAction(1, i);
    }
}

void ScreenOverlayEffect::EnsureHalfTarget()
{
    const bool ssr = g_GraphicsInfo.ssrEnabled;
    // The presence of a second colour texture shows which reflection setting the target was made
    // for. After a change both pointers are dropped and the target is built again below.
    if (halfTarget && (halfTarget->color1 != nullptr) != ssr)
    {
        if (halfSecondView != halfTarget)
            delete halfSecondView;
        delete halfTarget;
        halfTarget = halfSecondView = nullptr;
    }
    if (halfTarget)
        return;
    const int32_t w = ReducedSize(rectWidth, 1), h = ReducedSize(rectHeight, 1);
    if (w <= 0 || h <= 0)
        return;
    if (!ssr)
    {
        EnsureTarget(halfTarget, kFormatSRGBA8_2, w, h, kOverlayNoSecondFormat);
        halfSecondView = halfTarget;
        return;
    }
    EnsureTarget(halfTarget, kFormatSRGBA8_2, w, h, g_GraphicsInfo.renderTargetFormat);
    if (!halfTarget)
        return;
    halfSecondView = RenderBufferOGL::CreateColorView(halfTarget);
    // Begins a pass with both textures set to clear to zero, so they have defined contents before
    // the first depth pass. The clear action stays set until RenderDepthEffects replaces it.
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < 2; ++i)
    {
        halfTarget->SetClearColor(zero, i);
        halfTarget->SetColorLoadAction(RENDER_LOAD_CLEAR, i);
    }
    if (Graphics* device = Graphics::GetInstance())
        device->BeginRenderPass(halfTarget);
}

void ScreenOverlayEffect::EnsureBloomTargets()
{
    if (quarterTargets[2])
        return;
    const int32_t w = ReducedSize(rectWidth, 2), h = ReducedSize(rectHeight, 2);
    if (w <= 0 || h <= 0)
        return;
    for (int i = 2; i < 4; ++i)
        EnsureTarget(quarterTargets[i], g_GraphicsInfo.renderTargetFormat, w, h, kOverlayNoSecondFormat);
}

void ScreenOverlayEffect::SetRect(float x, float y, int32_t width, int32_t height)
{
    rectX = x;
    rectY = y;
    rectWidth = width;
    rectHeight = height;
    EnsureHalfTarget();
    const int32_t w = ReducedSize(width, 2), h = ReducedSize(height, 2);
    if (w > 0 && h > 0)
        for (int i = 0; i < 2; ++i)
            EnsureTarget(quarterTargets[i], kOverlayGodRayFormat, w, h, kOverlayNoSecondFormat);
    if (g_GraphicsInfo.dofEnabled || g_GraphicsInfo.ssrEnabled)
        EnsureBloomTargets();
    // These may point at textures of targets that were just replaced. Reflections stay white until
    // a depth pass has its inputs again.
    bloomSource = bloomResult = sceneDepth = godRaySource = nullptr;
    reflectionTexture = whiteTexture;
}

void ScreenOverlayEffect::UpdateSunScreenPosition(const Frustum& frustum)
{
    Graphics* device = Graphics::GetInstance();
    const LightRecord* env = device ? device->GetEnvironment() : &DefaultLightRecord;
    // The raw height drives the colour fade below, while the height used for the screen position
    // is held at -0.025 or above, so a setting sun fades out just under the horizon.
    const float unclampedY = env->vectors[0][1];
    const Vector3 s(env->vectors[0][0], std::max(unclampedY, -0.025f), env->vectors[0][2]);
    const Matrix& m = frustum.GetProduct();
    // Transforms the sun as a direction: the translation elements are left out, as for a point
    // with w = 0, so moving the camera does not shift the sun.
    const float x = m[0] * s.x + m[4] * s.y + m[8] * s.z;
    const float y = m[1] * s.x + m[5] * s.y + m[9] * s.z;
    const float w = m[3] * s.x + m[7] * s.y + m[11] * s.z;
    sunScreenX = x;
    sunScreenY = y;
    // A sun square to the view (a level camera under a sun in its side plane, as often as not) has no
    // screen position: the undivided point is kept. It is an ordinary view, not a fault to report.
    if (w != 0.0f)
    {
        sunScreenX /= w;
        sunScreenY /= w;
    }
    const Matrix& view = frustum.GetView();
    // The sum is the sun's z in view space, where the camera looks along negative z: below zero
    // the sun is in front and facing is 1. RenderDepthEffects gives the blur strength this sign.
    facing = (s.x * view[2] + s.y * view[6] + s.z * view[10]) < 0.0f ? 1.0f : -1.0f;
    m_cameraForward = Vector3(-view[2], -view[6], -view[10]);

    const AtmosphereState* a = AtmosphereState::Get();
    Vector3 c = a ? a->sunColor : Vector3::One;
    // Scales the largest component to just under 1, which keeps the hue and drops the intensity.
    // The small addend prevents a division by zero for a black sun.
    const float divisor = std::max(c.x, std::max(c.y, c.z)) + 0.0001f;
    KV_ASSERT_MSG(divisor != 0.0f, "Expression: val != 0.f");
    c = divisor != 0.0f ? c * (1.0f / divisor) : Vector3::Zero;
    c = Vector3(std::clamp(c.x, 0.0f, 1.0f), std::clamp(c.y, 0.0f, 1.0f), std::clamp(c.z, 0.0f, 1.0f));
    // Brightness by sun height: it rises from 0 at -0.1, holds 0.6 from -0.04 to 0.05 and falls to
    // 0.3 at 0.15. At -0.05 rise is 0.5 and wins over 0.6; at 0.1 rise is 1 and high is 0.6 - 0.3
    // * 0.5 = 0.45.
    const float rise = std::clamp((unclampedY + 0.1f) / 0.1f, 0.0f, 1.0f);
    const float high = 0.6f - 0.3f * std::clamp((unclampedY - 0.05f) / 0.1f, 0.0f, 1.0f);
    const float k = std::min(rise, high);
    sunColor = c * k;
    sunColorBytes = Color(OverlayByte(sunColor.x), OverlayByte(sunColor.y), OverlayByte(sunColor.z), 255);
}

void ScreenOverlayEffect::RenderDepthEffects(RenderBuffer* geometry)
{
    Graphics* device = Graphics::GetInstance();
    GraphicsExtensions* renderer = device ? device->renderer : nullptr;
    if (!renderer || !geometry)
        return;
    EnsureHalfTarget();
    if (!halfTarget)
        return;
    sceneDepth = geometry->depthTexture;
    OverlaySampling(sceneDepth, FilterState::Nearest, WrapState::Clamp);
    OverlayPassStates(device);

    // Set again on each call, because a new two-texture target still has the clear action, and the
    // god-ray copy below changes the action of texture 0 when halfSecondView is the half target
    // itself.
    halfTarget->SetColorLoadAction(0, 0);
    halfTarget->SetColorLoadAction(0, 1);
    device->BeginRenderPass(halfTarget);
    device->SetPendingTexture(0, sceneDepth);
    device->SetPendingTexture(1, blackTexture);
    // bloomSource and bloomResult were left by the last RenderBloom call, so reflections are built
    // from an earlier lit image. Both are null after a resize.
    if (g_GraphicsInfo.ssrEnabled)
    {
        OverlaySampling(geometry->color1, FilterState::Nearest, nullptr);
        OverlaySampling(bloomSource, FilterState::Nearest, nullptr);
        OverlaySampling(halfTarget->color1, FilterState::Linear, WrapState::Clamp);
        const RenderBuffer* panorama = GetSkyState().panorama;
        device->BindTexture(panorama ? panorama->color1 : nullptr, 2);
        device->BindTexture(geometry->color1, 3);
        device->BindTexture(bloomSource, 4);
        device->BindTexture(bloomResult, 5);
    }
    renderer->DepthViewPass();

    godRaySource = halfTarget->color0;
    reflectionTexture = (halfTarget->color1 && bloomSource && bloomResult) ? halfTarget->color1 : whiteTexture;

    const AtmosphereState* a = AtmosphereState::Get();
    if (a && a->sunShadows && quarterTargets[0] && quarterTargets[1] && halfSecondView)
    {
        const Vector3 sun(device->GetEnvironment()->vectors[0][0], device->GetEnvironment()->vectors[0][1],
                          device->GetEnvironment()->vectors[0][2]);
        // The strength grows as the camera turns to the sun: looking straight at it gives (0.5 +
        // 0.25) / 8 = 0.09375, at a right angle 0.03125. The first pass below uses half of q, the
        // second the whole.
        const float q = facing * (0.5f * std::max(0.0f, Vector3::Dot(m_cameraForward, sun)) + 0.25f) / 8.0f;
        const float e = a->blend / 8.0f;
        // Each pass reads what the one before wrote: the half target goes into quarter target 0,
        // and that into quarter target 1.
        for (int i = 0; i < 2; ++i)
        {
            device->BeginRenderPass(quarterTargets[i]);
            OverlaySampling(godRaySource, FilterState::Linear, WrapState::Mirror);
            device->SetPendingTexture(0, godRaySource);
            const float width = godRaySource && godRaySource->width > 0 ? static_cast<float>(godRaySource->width) : 1.0f;
            renderer->PostBlurPass(Vector4(sunScreenX, sunScreenY, q / std::exp2(static_cast<float>(1 - i)), i == 0 ? 0.125f : e),
                                   Vector4(1.0f / width, 0.0f, 0.0f, 0.0f));
            godRaySource = quarterTargets[i]->color0;
        }
        OverlaySampling(godRaySource, FilterState::Linear, WrapState::Clamp);
        // The blurred rays go into the red channel alone; the mask keeps the copy out of the other
        // channels. It must be opened again afterwards, or later draws would write nothing but
        // red.
        halfSecondView->SetColorLoadAction(1, 0);
        device->BeginRenderPass(halfSecondView);
        device->SetPendingTexture(0, godRaySource);
        device->SetColorMask(true, false, false, false, 0);
        renderer->DrawCopy(false);
        device->SetColorMask(true, true, true, true, 0);
    }
    litTexture = halfTarget->color0;
    OverlaySampling(litTexture, FilterState::Linear, WrapState::Clamp);
    bloomSource = bloomResult = nullptr;
}

void ScreenOverlayEffect::RenderBloom(Texture2D* lit)
{
    Graphics* device = Graphics::GetInstance();
    GraphicsExtensions* renderer = device ? device->renderer : nullptr;
    if (!renderer || !lit)
        return;
    EnsureBloomTargets();
    if (!quarterTargets[2] || !quarterTargets[3])
        return;
    bloomSource = bloomResult = lit;
    OverlayPassStates(device);
    for (int i = 0; i < 5; ++i)
    {
        // Steps 0, 2 and 4 draw into slot 2 and steps 1 and 3 into slot 3, so a step never samples
        // its own target and the final blur is in slot 2. Offsets are divided by the size of the
        // source, which is the lit image first and a quarter target afterwards: 1.5 texels of a
        // 480-wide source are 0.003125.
        Texture2D* source = bloomResult;
        const float w = source->width > 0 ? static_cast<float>(source->width) : 1.0f;
        const float h = source->height > 0 ? static_cast<float>(source->height) : 1.0f;
        OverlaySampling(source, FilterState::Linear, WrapState::Clamp);
        RenderBuffer* target = quarterTargets[(i & 1) ? 3 : 2];
        target->SetColorLoadAction(0, 0);
        device->BeginRenderPass(target);
        device->SetPendingTexture(0, source);
        renderer->KawasePass(kOverlayKawaseOffsets[i] / w, kOverlayKawaseOffsets[i] / h);
        bloomResult = target->color0;
    }
    OverlaySampling(bloomResult, FilterState::Linear, nullptr);
    // Step 0 switched the lit image to linear filtering; this sets nearest for its later readers.
    OverlaySampling(lit, FilterState::Nearest, WrapState::Clamp);
}
