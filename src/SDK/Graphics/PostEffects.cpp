// The renderer's post-processing: the depth-derived pass (ambient occlusion, god-ray mask, cloud
// shadows, reflection data), the radial and Kawase blur steps, the final post pass with depth of field and
// FXAA, and the full-screen utilities (copies, solid colour, far-plane depth).
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/GpuProgram/GpuProgram.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/RenderBufferOGL.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/SceneEffects/Sky.h"
#include "SDK/Water/Water.h"
#include "SDK/utils/Debug.h"

#include <algorithm>

namespace
{
// The scene's far distance less its near distance (world units): the depth-of-field scale's numerator.
constexpr float kPostDepthSpan = 4500.0f - 1.5f;

// Writes one parameter vector of the program; a program with no parameter block is left alone.
void PostSet(GpuProgram* program, int i, const Vector4& v)
{
    if (UniformData<Vector4>* params = program->GetParams())
        params->Set(i, v);
}

// Width and height of the current render target (1 when there is none).
void PostTargetSize(Graphics* device, float& w, float& h)
{
    const RenderBuffer* target = device->GetCurrentRenderBuffer();
    // A missing target or a zero side yields 1, so the callers can divide by the size.
    w = target && target->GetWidth() > 0 ? static_cast<float>(target->GetWidth()) : 1.0f;
    h = target && target->GetHeight() > 0 ? static_cast<float>(target->GetHeight()) : 1.0f;
}
}

// For a depth given as a fraction of the span, x * depth + y is 0 at nearDistance and 1 at
// farDistance. With 250 and 1000, x is 4498.5 / 750 = 5.998 and y is -0.333; distance 1000 is
// depth 0.2223, and 1.333 - 0.333 = 1.
Vector4 GraphicsExtensions::DepthOfFieldParam(float nearDistance, float farDistance, float strength)
{
    // The floor of 1 keeps equal or swapped distances from dividing by zero or turning the scale
    // negative.
    const float k = kPostDepthSpan / std::max(farDistance - nearDistance, 1.0f);
    return Vector4(k, -k * nearDistance / kPostDepthSpan, strength, 0.0f);
}

// The scale is held to 0.01..10, so the result runs from 450000 down to 450, and a scale of 1
// gives 4500. A null pointer counts as 0.01.
float GraphicsExtensions::WaterDistanceScale(const float* waterScale)
{
    const float b = (waterScale && *waterScale > 0.01f) ? std::min(*waterScale, 10.0f) : 0.01f;
    return 4500.0f / b;
}

void GraphicsExtensions::PostPass()
{
    // The index must match the order in which VisitRendererPrograms fills finalPost: plain, DOF,
    // FXAA, both. Those programs are emitted at negative tiers.
    GpuProgram* program = finalPost[2 * (g_GraphicsInfo.fxaaEnabled ? 1 : 0) + (g_GraphicsInfo.dofEnabled ? 1 : 0)];
    if (!program)
        return;
    UseProgram(program);
    const AtmosphereState* a = AtmosphereState::Get();
    const Vector4 dof = a ? DepthOfFieldParam(a->current[ENV_DOF], a->current[ENV_DOF + 1], a->current[ENV_DOF + 2])
                          : DepthOfFieldParam(250.0f, 1000.0f, 0.6f);
    PostSet(program, 0, dof);
    float w, h;
    PostTargetSize(device, w, h);
    // Offsets of a sixth and a half of a target pixel: 1/11520 and 1/3840 across a width of 1920.
    PostSet(program, 1, Vector4(1.0f / (6.0f * w), 1.0f / (6.0f * h), 1.0f / (2.0f * w), 1.0f / (2.0f * h)));
    PostSet(program, 2, Vector4(1.0f / w, 1.0f / h, 0.0f, 0.0f));
    const Vector3 sun = a ? a->sunColor : Vector3::One;
    const float largest = std::max(sun.x, std::max(sun.y, sun.z));
    // A black sun has no largest channel to scale by: reported, and the colour passes unscaled.
    KV_ASSERT_MSG(largest > 0.0f, "Expression: val != 0.f");
    // Brings the largest channel to 1 / 1.5 and keeps the ratios: (3, 1.5, 0.75) becomes (0.667,
    // 0.333, 0.167).
    const Vector3 scaled = largest > 0.0f ? sun * (1.0f / (1.5f * largest)) : sun;
    PostSet(program, 3, Vector4(scaled, postTuningScalar));
    PostSet(program, 4, Vector4(postTuning[0], postTuning[1], postTuning[2], postTuning[3]));
    device->DrawScreenQuad();
}

void GraphicsExtensions::DepthViewPass()
{
    const AtmosphereState* a = AtmosphereState::Get();
    const bool sunShadows = a && a->sunShadows;
    const bool ssr = g_GraphicsInfo.ssrEnabled;
    // Entries 0 and 2 carry the god-ray mask and cloud shadow defines, 1 and 3 do not; 2 and 3 add
    // SSR. Only the SSR pair is built with 13 parameters, so parameters 4 to 12 are set in the SSR
    // branch alone.
    GpuProgram* program = depthView[(ssr ? 2 : 0) + (sunShadows ? 0 : 1)];
    if (!program)
        return;
    UseProgram(program);
    const Vector4 camera = uniforms.frame ? uniforms.frame->camPos.Data()[0] : Vector4();
    Vector4 rays[3];
    ComputeCornerRays(rays, false);
    for (int i = 0; i < 3; ++i)
    {
        // The fourth component is scaled by the camera's y as a fraction of the far distance: y =
        // 45 multiplies it by 0.01.
        rays[i].w *= camera.y / 4500.0f;
        PostSet(program, i, rays[i]);
    }
    const float phase = GetSkyState().cloudScroll;
    const Water* water = Water::GetCurrent();
    float w, h;
    PostTargetSize(device, w, h);
    PostSet(program, 3, Vector4(phase, WaterDistanceScale(water ? &water->scaleValue : nullptr), w * 0.5f, h * 0.5f));
    if (ssr)
    {
        // The camera's rotation (the view without its translation).
        Matrix rotation = device->GetViewMatrix();
        rotation[12] = rotation[13] = rotation[14] = 0.0f;
        // The caller's texture pending in slot 0 is read for its size. A 2048 by 1024 texture
        // gives 1/2048, whose square goes into the next parameter; with no texture both are 0.
        const Texture2D* source = device->GetPendingTexture(0);
        const int largestSide = source ? std::max(source->width, source->height) : 0;
        const float i = largestSide > 0 ? 1.0f / static_cast<float>(largestSide) : 0.0f;
        PostSet(program, 4, Vector4(rotation[0], rotation[1], rotation[2], i));
        PostSet(program, 5, Vector4(rotation[4], rotation[5], rotation[6], i * i));
        PostSet(program, 6, Vector4(rotation[8], rotation[9], rotation[10], phase - 0.5f));
        const Matrix& p = device->GetProjectionMatrix();
        // When clip w is -z, the window depth 0.5 * ndc + 0.5 equals ((0.5 * p[10] - 0.5) * z +
        // 0.5 * p[14]) / w, so the half-and-shift is already folded into these terms.
        PostSet(program, 7, Vector4(0.5f * p[0], 0.5f * p[5], 0.5f * p[10] - 0.5f, 0.5f * p[14]));
        Vector3 radiance;
        GetSunRadiance(radiance);
        PostSet(program, 8, Vector4(radiance, 1.0f - FogTransmittance(4500.0f, 1.0f)));

        Matrix current;
        // The transpose of a pure rotation is its inverse, which is why the translation had to be
        // cleared first.
        Matrix::Transpose(rotation, current);
        // The first call has no earlier rotation, so it uses its own and sees no camera turn.
        if (!haveSavedCameraRotation)
        {
            savedCameraRotation = current;
            haveSavedCameraRotation = true;
        }
        // b1 takes -1..1 to 0..1 and b2 takes 0..1 back to -1..1; both drop z. If the camera has
        // not turned, the rotations cancel, then p and its inverse, and x maps a screen coordinate
        // to itself.
        const Matrix b1(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 0.5f, 0.5f, 0, 1);
        const Matrix b2(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, -1, -1, 0, 1);
        Matrix inverse;
        if (!Matrix::GetInverse(p, inverse))
            inverse = Matrix::Identity;
        const Matrix x = Matrix::Multiply(
            Matrix::Multiply(Matrix::Multiply(b1, p), Matrix::Multiply(savedCameraRotation, rotation)),
            Matrix::Multiply(inverse, b2));
        // Stored after x is built: storing it earlier would cancel the turn since the last call.
        savedCameraRotation = current;

        const Vector3 sun = a ? a->sunColor : Vector3::One;
        // A black channel has no reciprocal: reported, and that channel gets 0.
        KV_ASSERT_MSG(sun.x != 0.0f && sun.y != 0.0f && sun.z != 0.0f,
                      "Expression: v->x != 0.f && v->y != 0.f && v->z != 0.f");
        auto reciprocal = [](float c) { return c != 0.0f ? 0.7f / c : 0.0f; };
        // The z terms of x are zero through b1 and b2, so three vectors hold the x, y and w rows,
        // and each spare component carries one sun channel's reciprocal.
        PostSet(program, 9, Vector4(x[0], x[4], x[12], reciprocal(sun.x)));
        PostSet(program, 10, Vector4(x[1], x[5], x[13], reciprocal(sun.y)));
        PostSet(program, 11, Vector4(x[3], x[7], x[15], reciprocal(sun.z)));
        PostSet(program, 12, Vector4(sun * 1.5f, 0.0f));
    }
    device->DrawScreenQuad();
}

void GraphicsExtensions::PostBlurPass(const Vector4& a, const Vector4& b)
{
    // Input texture and render target are whatever the caller has set; without the program nothing
    // is drawn.
    if (!postBlur)
        return;
    UseProgram(postBlur);
    PostSet(postBlur, 0, a);
    PostSet(postBlur, 1, b);
    device->DrawScreenQuadMesh(4);
}

void GraphicsExtensions::KawasePass(float x, float y)
{
    // Entry 4 is the KAWASE variant in the blur list of VisitRendererPrograms, absent at tiers
    // above 0.
    GpuProgram* program = blur[4];
    if (!program)
        return;
    UseProgram(program);
    PostSet(program, 0, Vector4(x, y, 0.0f, 0.0f));
    device->DrawScreenQuad();
}

void GraphicsExtensions::DrawCopy(bool flip) { DrawCopyMesh(0, flip); }

void GraphicsExtensions::DrawCopyMesh(int meshIndex, bool flip)
{
    GpuProgram* program = flip ? copyFlipped : copy;
    if (!program)
        return;
    UseProgram(program);
    device->DrawScreenQuadMesh(meshIndex);
}

void GraphicsExtensions::DrawColorQuad(const Vector4& color)
{
    if (!solidColor)
        return;
    UseProgram(solidColor);
    PostSet(solidColor, 0, color);
    device->DrawScreenQuad();
}

// The copy belongs to this object; DrawSepia creates it and replaces it.
GraphicsExtensions::~GraphicsExtensions() { delete sepiaCopy; }

void GraphicsExtensions::DrawSepia(float amount)
{
    // Written as a negated comparison so that a NaN amount is turned away too.
    if (!(amount > 0.0f) || !sepia || !device)
        return;
    RenderBuffer* target = device->GetCurrentRenderBuffer();
    if (!target || target == sepiaCopy || target->GetWidth() <= 0 || target->GetHeight() <= 0)
        return;
    const int32_t w = target->GetWidth();
    const int32_t h = target->GetHeight();
    // The copy is kept between calls and rebuilt when the target's size changes. A failed creation
    // leaves the pointer null, so the next call tries again.
    if (!sepiaCopy || sepiaCopy->GetWidth() != w || sepiaCopy->GetHeight() != h)
    {
        delete sepiaCopy;
        sepiaCopy = RenderBufferOGL::Create(w, h, ATTACH_TEXTURE, 0, 0, static_cast<int32_t>(TextureFormat::RGBA8),
                                            FilterState::Nearest, 1, nullptr);
        if (!sepiaCopy)
            return;
    }
    // The program reads the picture it replaces: it reads a copy.
    RenderRect whole;
    whole.width = w;
    whole.height = h;
    device->CopyColorRegion(target, whole, sepiaCopy, 0, 0);
    sepiaCopy->color0->SetFilterState(FilterState::Nearest);
    sepiaCopy->color0->SetWrapState(WrapState::Clamp);
    // The four states are put back after the draw, so the caller's setup survives.
    BlendState* blend = device->blendState;
    DepthState* depth = device->depthState;
    RasterizerState* rasterizer = device->rasterizerState;
    StencilState* stencil = device->stencilState;
    device->blendState = BlendState::Opaque;
    device->depthState = DepthState::WriteOnly;
    device->rasterizerState = RasterizerState::CullNone;
    device->stencilState = StencilState::Disabled;
    device->SetPendingTexture(0, sepiaCopy->color0);
    UseProgram(sepia);
    PostSet(sepia, 0, Vector4(std::min(amount, 1.0f), 0.0f, 0.0f, 0.0f));
    device->DrawScreenQuad();
    // Slot 0 is cleared, not restored: a caller that had a texture pending there must set it
    // again.
    device->SetPendingTexture(0, nullptr);
    device->blendState = blend;
    device->depthState = depth;
    device->rasterizerState = rasterizer;
    device->stencilState = stencil;
}

// Draws mesh 3 for its depth alone. The four state objects are saved and restored around the draw.
void GraphicsExtensions::DrawQuadWithoutColor()
{
    DepthState* depth = device->depthState;
    BlendState* blend = device->blendState;
    RasterizerState* rasterizer = device->rasterizerState;
    StencilState* stencil = device->stencilState;
    device->depthState = DepthState::WriteAlways;
    device->rasterizerState = RasterizerState::CullNone;
    device->blendState = BlendState::Opaque;
    device->stencilState = StencilState::Disabled;
    device->SetColorMask(false, false, false, false, 0);
    if (solidColor)
    {
        UseProgram(solidColor);
        // No colour parameter is set, since the mask keeps the colour from reaching the target.
        device->DrawScreenQuadMesh(3);
    }
    // The earlier mask is not remembered: afterwards all four channels are writable.
    device->SetColorMask(true, true, true, true, 0);
    device->depthState = depth;
    device->blendState = blend;
    device->rasterizerState = rasterizer;
    device->stencilState = stencil;
}
