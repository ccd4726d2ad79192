// The deferred lighting composites (opaque, vegetation, water, sky), the sky draws and the small draw
// helpers other subsystems call with one of the renderer's programs. Every pass sets its requested
// states before making its program current; a program that failed to build draws nothing.
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/GpuProgram/GpuProgram.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/SceneEffects/Sky.h"
#include "SDK/SceneEffects/WeatherEffect.h"
#include "SDK/math/FastMath.h"

#include <algorithm>
#include <cmath>

namespace
{
// Parameters of a program that is current; null when it has none.
UniformData<Vector4>* PassParams(GpuProgram* program) { return program ? program->GetParams() : nullptr; }

// Accepts null so that a program without parameters can still be drawn by the passes below.
void PassSet(UniformData<Vector4>* params, int i, const Vector4& v)
{
    if (params)
        params->Set(i, v);
}

float PassCloudPhase()
{
    return GetSkyState().cloudScroll;
}

// White stands in when there is no atmosphere, which leaves anything multiplied by it unchanged.
Vector3 PassSunColor()
{
    const AtmosphereState* a = AtmosphereState::Get();
    return a ? a->sunColor : Vector3::One;
}

float PassEnv(int index, float fallback)
{
    const AtmosphereState* a = AtmosphereState::Get();
    return a ? a->current[index] : fallback;
}
}

void Graphics::DrawScreenQuad() { DrawScreenQuadMesh(0); }

// Sets neither program nor states, so the caller must have made its program current. A missing
// model or an index out of range draws nothing.
void Graphics::DrawScreenQuadMesh(int meshIndex)
{
    if (!g_ScreenQuadModel || meshIndex < 0 || static_cast<uint32_t>(meshIndex) >= g_ScreenQuadModel->meshCount)
        return;
    g_ScreenQuadModel->meshes[meshIndex].BindAndDraw();
}

// Collects the switches that select a composite program variant, plus the rain amount passed to it
// as a parameter. They are read afresh on each call, so a changed setting picks another variant at
// the next pass.
GraphicsExtensions::CompositeInputs GraphicsExtensions::GetCompositeInputs() const
{
    CompositeInputs in{};
    const WeatherEffect* weather = WeatherEffect::GetCurrent();
    const AtmosphereState* a = AtmosphereState::Get();
    in.t = toneMapInLighting ? 1 : 0;
    in.r = weather && weather->IsRaining() ? 1 : 0;
    // Independent of the rain switch: weather that is present but not raining gives r = 0 and
    // still passes its density on.
    in.rainIntensity = weather ? weather->density : 0.0f;
    in.s = g_GraphicsInfo.ssrEnabled ? 1 : 0;
    in.l = device->lightManager.GetVisibleCount() > 0 ? 1 : 0;
    // Three values are possible: 4 without sun shadows or without an atmosphere, 2 for soft
    // shadows and 0 for the remaining case.
    if (!a || !a->sunShadows)
        in.v = 4;
    else
        in.v = g_GraphicsInfo.softShadowsEnabled ? 2 : 0;
    return in;
}

namespace
{
// (w / 2, 1 / w, lighting value, 1 / width of the texture on unit 9) of the composites.
Vector4 PassTargetVector(Graphics* device, float lightingValue)
{
    // Reads the device's current state, so the target and the texture on unit 9 must be bound
    // before the pass. A target 1280 wide gives 640 and 1 / 1280; without one the width counts as
    // 1.
    const RenderBuffer* target = device->GetCurrentRenderBuffer();
    const float w = target && target->GetWidth() > 0 ? static_cast<float>(target->GetWidth()) : 1.0f;
    const Texture2D* shadow = device->GetBoundTexture(9);
    // Zero means there is no texture to step through, and the check also avoids dividing by a zero
    // width.
    const float tau = shadow && shadow->width > 0 ? 1.0f / static_cast<float>(shadow->width) : 0.0f;
    return Vector4(w * 0.5f, 1.0f / w, lightingValue, tau);
}
}

// Shared by the opaque and vegetation passes, which differ in program and lighting value. Slots 0
// to 2 take the corner rays, 3 the rain and exposure terms, 4 the target sizes and 5 the post
// tuning. The states are set even when the program is null, so a later draw may find them changed.
void GraphicsExtensions::LightingPass(GpuProgram* program, float lightingValue)
{
    device->rasterizerState = RasterizerState::CullNone;
    device->depthState = DepthState::TestGreater;
    device->blendState = BlendState::Opaque;
    Vector4 rays[3];
    ComputeCornerRays(rays, true);
    if (!program)
        return;
    const CompositeInputs in = GetCompositeInputs();
    UseProgram(program);
    UniformData<Vector4>* params = PassParams(program);
    for (int i = 0; i < 3; ++i)
        PassSet(params, i, rays[i]);
    const float lighting = AtmosphereState::Get() ? AtmosphereState::Get()->lightingConstant : 1.0f;
    // The second component is the complement, so the pair works as blend weights: rain 0.3 gives
    // 0.3 and 0.7. postTuningScalar comes from UpdateSceneUniforms, which therefore has to run
    // first.
    PassSet(params, 3, Vector4(in.rainIntensity, 1.0f - in.rainIntensity, postTuningScalar, lighting));
    PassSet(params, 4, PassTargetVector(device, lightingValue));
    PassSet(params, 5, Vector4(postTuning[0], postTuning[1], postTuning[2], postTuning[3]));
    device->DrawScreenQuad();
}

void GraphicsExtensions::LightingPassOpaque()
{
    const CompositeInputs in = GetCompositeInputs();
    // The only composite choice that takes the s switch; the vegetation and water indices leave it
    // out.
    LightingPass(OpaqueComposite(OpaqueCompositeIndex(in.t, in.r, in.s, in.v, in.l)), PassEnv(ENV_LIGHTING_OPAQUE, 1.0f));
}

void GraphicsExtensions::LightingPassVegetation()
{
    // The inputs are gathered here to choose the program and again inside LightingPass for the
    // rain amount.
    const CompositeInputs in = GetCompositeInputs();
    LightingPass(VegetationComposite(VegetationCompositeIndex(in.t, in.r, in.v, in.l)),
                 PassEnv(ENV_LIGHTING_VEGETATION, 0.4f));
}

// Draws the given mesh rather than a screen quad, with eight parameter slots. Slots 5, 6 and 7
// carry the same kinds of values as slots 3, 4 and 5 of LightingPass, so a change to one layout
// usually concerns the other.
void GraphicsExtensions::DrawWaterComposite(const Mesh& mesh, const Vector4& q, const float p[12])
{
    // The grids and discs are seen from above and below: nothing is culled.
    device->rasterizerState = RasterizerState::CullNone;
    device->depthState = DepthState::TestWriteLess;
    device->blendState = BlendState::Opaque;
    // Halves p[10] while ssrEnabled is set; DrawForwardWater passes the same value unscaled.
    const float k = g_GraphicsInfo.ssrEnabled ? 0.5f : 1.0f;
    const CompositeInputs in = GetCompositeInputs();
    GpuProgram* program = WaterComposite(WaterCompositeIndex(in.t, in.r, in.v, in.l));
    if (!program)
        return;
    UseProgram(program);
    UniformData<Vector4>* params = PassParams(program);
    // The clock written by SetFrameUniforms, in seconds from 0 up to 60; without a frame block the
    // water stands still.
    const float time = uniforms.frame ? uniforms.frame->camPos.Data()[0].w : 0.0f;
    Vector3 axis;
    GetViewAxis(axis);
    const float lighting = AtmosphereState::Get() ? AtmosphereState::Get()->lightingConstant : 1.0f;
    PassSet(params, 0, Vector4(q.x, q.y, p[0], q.z));
    // The second component grows from 0 to p[2] over the clock's minute: p[2] = 3 gives 1 at 20 s.
    // With a whole p[2] the wrap jumps by a whole number, which a pattern of period 1 does not
    // show.
    PassSet(params, 1, Vector4(p[2], p[2] / 60.0f * time, p[5] * q.z, p[6] * q.z));
    PassSet(params, 2, Vector4(p[1], p[8], p[10] * k, p[11]));
    PassSet(params, 3, Vector4(p[3], p[4], 0.5f * p[3], 0.5f * p[4]));
    PassSet(params, 4, Vector4(axis, q.w));
    PassSet(params, 5, Vector4(in.rainIntensity, 1.0f - in.rainIntensity, postTuningScalar, lighting));
    // Water has no lighting value of its own here and uses the opaque one.
    PassSet(params, 6, PassTargetVector(device, PassEnv(ENV_LIGHTING_OPAQUE, 1.0f)));
    PassSet(params, 7, Vector4(postTuning[0], postTuning[1], postTuning[2], postTuning[3]));
    mesh.BindAndDraw();
}

// Chooses its program from tone mapping and sun shadows alone; rain and visible lights play no
// part.
void GraphicsExtensions::DrawSkyComposite()
{
    device->rasterizerState = RasterizerState::CullNone;
    device->depthState = DepthState::TestLessEqual;
    device->blendState = BlendState::Opaque;
    const AtmosphereState* a = AtmosphereState::Get();
    GpuProgram* program = SkyComposite(SkyCompositeIndex(toneMapInLighting ? 1 : 0, a && a->sunShadows));
    if (!program)
        return;
    UseProgram(program);
    Vector4 rays[3];
    ComputeCornerRays(rays, true);
    // Overwrites the view axis components that ComputeCornerRays left in the first two rays, so
    // only the third ray still carries one.
    rays[0].w = PassCloudPhase() - 0.5f;
    rays[1].w = postTuningScalar;
    UniformData<Vector4>* params = PassParams(program);
    for (int i = 0; i < 3; ++i)
        PassSet(params, i, rays[i]);
    PassSet(params, 3, Vector4(PassSunColor(), 1.0f));
    PassSet(params, 4, Vector4(postTuning[0], postTuning[1], postTuning[2], postTuning[3]));
    device->DrawScreenQuad();
}

// Programs 0 and 1 draw with the parameters UpdateSceneUniforms last stored in them, while program
// 2 gets its six slots here on each call. No render states are set, so the caller's stay in force.
void GraphicsExtensions::DrawSky(int index)
{
    if (index < 0 || index > 2 || !skyPrograms[index])
        return;
    if (index < 2)
    {
        UseProgram(skyPrograms[index]);
        device->DrawScreenQuad();
        return;
    }
    Vector4 rays[3];
    ComputeCornerRays(rays, true);
    UseProgram(skyPrograms[2]);
    UniformData<Vector4>* params = PassParams(skyPrograms[2]);
    for (int i = 0; i < 3; ++i)
        PassSet(params, i, rays[i]);
    Vector3 radiance;
    GetSunRadiance(radiance);
    PassSet(params, 3, Vector4(PassSunColor(), PassCloudPhase() - 0.5f));
    // The distance equals kFrameFarDistance in the frame code; the two must stay equal for this
    // sky and the horizon term to agree on the fog.
    PassSet(params, 4, Vector4(radiance, FogTransmittance(4500.0f, 1.0f)));
    // The sun's direction as the programs' SkyColor normalises it; done once here, the forward sky's pixels
    // skip it.
    Vector3 sun(0.0f, 1.0f, 0.0f);
    if (uniforms.scene)
    {
        const Vector4 s = uniforms.scene->sunDir.Data()[0];
        // The small lift gives a zero direction a usable length: (0, 0, 0) becomes (0, 1e-6, 0)
        // and normalises to straight up. On a unit vector it makes no visible difference.
        const Vector3 nudged(s.x, s.y + 1e-6f, s.z);
        const float length = std::sqrt(nudged.x * nudged.x + nudged.y * nudged.y + nudged.z * nudged.z);
        if (length > 0.0f && std::isfinite(length))
            sun = Vector3(nudged.x / length, nudged.y / length, nudged.z / length);
    }
    PassSet(params, 5, Vector4(sun, 0.0f));
    device->DrawScreenQuad();
}

// Needs a current program set; draws nothing if the set or the chosen program is missing. Detail
// mode 2 selects PS_TRACKS_NMAP and every other mode PS_TRACKS.
void GraphicsExtensions::DrawTrackMesh(const Mesh& mesh, float u, float v, const Matrix& world)
{
    if (!currentSet)
        return;
    GpuProgram* program = currentSet->slots[*materialDetailMode == 2 ? PS_TRACKS_NMAP : PS_TRACKS];
    if (!program)
        return;
    UseProgram(program);
    // Comes after UseProgram, so the matrix is set while its program is current.
    device->SetObjectMatrix(world, program);
    PassSet(PassParams(program), 3, Vector4(u, v, 0.0f, 0.0f));
    mesh.BindAndDraw();
}

// The counterpart of DrawWaterComposite that takes its program from the current set. It sets no
// render states, so the caller has to. With null ranges the whole mesh is drawn and the pair count
// is ignored.
void GraphicsExtensions::DrawForwardWater(const Mesh& mesh, const Vector4& q, const float p[12],
                                          const uint32_t* ranges, int pairs)
{
    GpuProgram* program = currentSet ? currentSet->slots[PS_WATER] : nullptr;
    if (!program)
        return;
    UseProgram(program);
    const float time = uniforms.frame ? uniforms.frame->camPos.Data()[0].w : 0.0f;
    UniformData<Vector4>* params = PassParams(program);
    PassSet(params, 0, Vector4(q.x, q.y, p[0], q.z));
    // At the clock's wrap after 60 s the two phases reach 2 and 6, whole numbers, so a pattern of
    // period 1 continues without a jump.
    PassSet(params, 1, Vector4(0.2f * p[2] * p[0], time / 30.0f, time / 10.0f, 0.0f));
    PassSet(params, 2, Vector4(0.5f * p[5] + p[6], p[8], p[10], p[11]));
    if (ranges)
        mesh.BindAndDrawRanges(ranges, pairs);
    else
        mesh.BindAndDraw();
}

void GraphicsExtensions::DrawMeshVector(const Mesh& mesh, const Vector4& x)
{
    if (!meshVector)
        return;
    UseProgram(meshVector);
    PassSet(PassParams(meshVector), 0, x);
    mesh.BindAndDraw();
}

// Packs the first four usable spots and draws them in one full-screen pass. Returns the number
// drawn, which is 0 when none qualifies or the program for that number is missing.
int GraphicsExtensions::DrawLightSpots(const Vector4* spots, int count)
{
    Vector4 accepted[4];
    int n = 0;
    for (int i = 0; i < count && n < 4; ++i)
    {
        const Vector4& s = spots[i];
        // Written as a negated test so that a NaN is rejected along with zero, tiny and negative
        // values, before the inverse root is taken.
        if (!(s.z > 1e-5f))
            continue;
        // Treats z as a squared quantity: (2, 6, 4, 0.25) gives an inverse of 0.5 and is stored as
        // (1, 3, 0.5, 0.5625), the last being 0.75 squared. A w of 1 or more fades to zero yet
        // still takes one of the four places.
        const float inv = FastInvSqrt(s.z);
        const float fade = std::clamp(1.0f - s.w, 0.0f, 1.0f);
        accepted[n++] = Vector4(s.x * inv, s.y * inv, inv, fade * fade);
    }
    // Entry n - 1 is the program for exactly n spots, so gaps left by rejected spots must already
    // be closed up.
    GpuProgram* program = n > 0 ? lightSpot[n - 1] : nullptr;
    if (!program)
        return 0;
    UseProgram(program);
    UniformData<Vector4>* params = PassParams(program);
    for (int i = 0; i < n; ++i)
        PassSet(params, i, accepted[i]);
    device->DrawScreenQuad();
    return n;
}

void GraphicsExtensions::DrawWideUniform(const Vector4 vectors[11])
{
    if (!elevenParam)
        return;
    UseProgram(elevenParam);
    UniformData<Vector4>* params = PassParams(elevenParam);
    // Stops at the program's own capacity, so one with fewer than eleven slots receives just the
    // leading vectors.
    for (int i = 0; params && i < params->GetCapacity() && i < 11; ++i)
        params->Set(i, vectors[i]);
    device->DrawScreenQuad();
}

// The index j picks the program: 0 singleTexture, 1 dualTexture, 2 lensDirt. Any other value, or
// no quads, draws nothing.
void GraphicsExtensions::DrawTextureQuads(const void* vertices, int quads, int j, const Vector4& x)
{
    GpuProgram* const choices[3] = {singleTexture, dualTexture, lensDirt};
    GpuProgram* program = (j >= 0 && j < 3) ? choices[j] : nullptr;
    if (!program || quads <= 0)
        return;
    UseProgram(program);
    PassSet(PassParams(program), 0, x);
    device->SetVertices(VertexBufferType::PosColorTex4, vertices);
    // Six indices make the two triangles of a quad, so 10 quads draw 60. The index pointer is
    // null; the caller supplies only vertices.
    device->DrawIndexed16(DRAW_TRIANGLES, nullptr, 6 * quads);
}

// Issues the draw through the given owner, while the view axis comes from this object's own
// device.
void GraphicsExtensions::DrawLightVolumes(Graphics* owner, const void* indices, int indexCount, int instanceCount)
{
    if (!lightVolume || instanceCount <= 0)
        return;
    UseProgram(lightVolume);
    Vector3 axis;
    GetViewAxis(axis);
    PassSet(PassParams(lightVolume), 0, Vector4(axis, 0.0f));
    // Both streams get a null pointer: this call takes indices from its caller but neither
    // vertices nor instance matrices.
    owner->SetVertices(VertexBufferType::Pos, nullptr);
    owner->SetVertices(VertexBufferType::InstMatrix3x4, nullptr);
    owner->DrawIndexed16Instanced(DRAW_TRIANGLES, indices, indexCount, instanceCount);
}
