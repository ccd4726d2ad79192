/*
 * Gathers a frame's particles into one batch of quads in memory, copies it into a vertex buffer
 * and draws it. BuildFrame sets the order: Begin sizes the arrays and clears the counts,
 * PrepareEffects has the particles written, and Upload sends the result. PrepareParticle works out
 * a particle's axes, colour and haze, leaves axes, size and rotations in the renderer's members
 * and calls AddQuad, which reads them there. Draw and DrawHaze do nothing until Upload has
 * succeeded, and they share its buffer, the haze part starting at hazeOffset.
 */
#include "SDK/effect/particles/ParticleRenderer.h"

#include <cmath>
#include <cstring>

#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/GpuProgram/GpuProgram.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/TextureLoader.h"

#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PConfig.h"
#include "SDK/effect/particles/PSystem.h"
#include "SDK/effect/particles/Particle.h"
#include "SDK/math/FastMath.h"
#include "SDK/math/Quaternion.h"
#include "SDK/sprite/Sprite.h"
#include "SDK/sprite/SpriteTables.h"

namespace
{
ParticleRenderer*& RendererSlot()
{
    static ParticleRenderer* renderer = nullptr;
    return renderer;
}

Vector3 PrCross(const Vector3& a, const Vector3& b)
{
    return Vector3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

void PrPut(float out[3], const Vector3& v)
{
    out[0] = v.x, out[1] = v.y, out[2] = v.z;
}
} // namespace

ParticleRenderer* ParticleRenderer::GetInstance()
{
    if (!RendererSlot())
        RendererSlot() = new ParticleRenderer();
    return RendererSlot();
}

ParticleRenderer* ParticleRenderer::GetExisting()
{
    return RendererSlot();
}

void ParticleRenderer::Destroy()
{
    // Deleting the renderer does not free the vertex buffer it points to, so the device objects go
    // first.
    if (ParticleRenderer* r = RendererSlot())
        r->ReleaseDeviceObjects();
    delete RendererSlot();
    RendererSlot() = nullptr;
}

namespace
{
constexpr const char* kLightMapsFile = "data/FX/lightmaps.png";
constexpr const char* kMasksFile = "data/FX/masks.png";
} // namespace

void ParticleRenderer::LoadTextures()
{
    ParticleRenderer* r = GetInstance();
    if (!r->lightMaps)
        r->lightMaps = LoadTexture(kLightMapsFile, FilterState::Particle, WrapState::Particle, false);
    if (!r->masks)
        r->masks = LoadTexture(kMasksFile, FilterState::Particle, WrapState::Particle, false);
}

void ParticleRenderer::PrefetchTextures()
{
    ParticleRenderer* r = GetExisting();
    if (!r || !r->lightMaps)
        PrefetchTextureFile(kLightMapsFile);
    if (!r || !r->masks)
        PrefetchTextureFile(kMasksFile);
}

void ParticleRenderer::CreateBuffer()
{
    if (!buffer && Graphics::GetInstance())
        buffer = CreateVertexBuffer("Particle", 1024 * sizeof(ParticleVertex), true);
}

void ParticleRenderer::ReleaseDeviceObjects()
{
    delete buffer;
    buffer = nullptr;
    uploaded = false;
    lightMaps = masks = nullptr;
    // The sheet's texture may go with the device: look it up again next time.
    sheet = nullptr;
    sheetLookedUp = false;
}

void ParticleRenderer::Upload()
{
    // Cleared first, so an early return leaves Draw and DrawHaze with nothing to do.
    uploaded = false;
    if (capacity <= 0 || quadCount <= 0 || !Graphics::GetInstance())
        return;
    CreateBuffer();
    if (!buffer)
        return;
    // The particle part is sized by capacity, not by the quads written, so the haze part starts at
    // a place fixed since Begin. With capacity 100 and haze on: 100 * 4 * 48 = 19,200 bytes, then
    // 9,600 of haze, 28,800 in total.
    const uint32_t particleBytes = uint32_t(capacity) * 4 * sizeof(ParticleVertex);
    const uint32_t total = particleBytes + (hazeEnabled ? uint32_t(capacity) * 4 * sizeof(HazeVertex) : 0);
    auto* mapped = static_cast<uint8_t*>(buffer->Resize(total));
    if (!mapped)
        return;
    std::memcpy(mapped, vertices.data(), size_t(quadCount) * 4 * sizeof(ParticleVertex));
    hazeOffset = particleBytes;
    if (hazeEnabled && hazeQuadCount > 0)
        std::memcpy(mapped + hazeOffset, hazeVertices.data(), size_t(hazeQuadCount) * 4 * sizeof(HazeVertex));
    buffer->Unmap();
    uploaded = true;
}

namespace
{
// The scene camera's matrices for the effect draws; the device's are handed back afterwards.
struct PrCameraScope
{
    explicit PrCameraScope(Graphics* d) : device(d), view(d->GetViewMatrix()), projection(d->GetProjectionMatrix())
    {
        Scene* scene = GetScene();
        if (scene && scene->camera)
        {
            device->SetViewMatrix(scene->camera->view);
            device->SetProjectionMatrix(scene->projection);
        }
    }
    ~PrCameraScope()
    {
        device->SetViewMatrix(view);
        device->SetProjectionMatrix(projection);
    }
    Graphics* device;
    Matrix view, projection;
};

void PrBindBatch(Graphics* d, BufferObject* buffer)
{
    d->SetCurrentBuffer(buffer);
    d->SetCurrentBuffer(g_QuadIndexBuffer);
    // Flat and arrow quads do not turn to the camera, so culling would hide those seen from
    // behind.
    d->rasterizerState = RasterizerState::CullNone;
}

// The shared index buffer covers a fixed number of quads. Drawing more would read past its end, so
// the rest are left out.
int PrQuadsDrawable(int quads)
{
    return quads < int(kQuadIndexBufferQuads) ? quads : int(kQuadIndexBufferQuads);
}
} // namespace

void ParticleRenderer::Draw()
{
    Graphics* d = Graphics::GetInstance();
    if (quadCount <= 0 || !uploaded || !buffer || !g_QuadIndexBuffer || !d || !d->renderer ||
        !d->renderer->particleProgram)
        return;
    if (!lightMaps || !masks)
        LoadTextures();
    const PrCameraScope camera(d);
    PrBindBatch(d, buffer);
    // Premultiplied blending adds the colour and keeps 1 - alpha of what is behind.
    // PrepareParticle writes alpha 0 for additive particles, so additive and normal ones fit in
    // one draw call and keep their order.
    d->blendState = BlendState::Premultiplied;
    const RenderBuffer* target = d->GetCurrentRenderBuffer();
    d->depthState = target && target->HasDepth() ? DepthState::EffectsReadOnlyOwnDepth : DepthState::EffectsReadOnly;
    d->SetPendingTexture(0, sheet ? sheet->GetTexture() : nullptr);
    d->SetPendingTexture(1, lightMaps);
    d->BindTexture(masks, 2);
    d->renderer->UseProgram(d->renderer->particleProgram);
    d->SetVertices(VertexBufferType::PosColorTex4Tex4, nullptr);
    d->DrawIndexed16(DRAW_TRIANGLES, nullptr, PrQuadsDrawable(quadCount) * 6);
    ++drawCalls;
}

void ParticleRenderer::DrawHaze(Texture2D* noise, Texture2D* screenCopy, float sceneTime)
{
    Graphics* d = Graphics::GetInstance();
    if (hazeQuadCount <= 0 || !hazeEnabled || !uploaded || !screenCopy || !buffer || !g_QuadIndexBuffer || !d ||
        !d->renderer || !d->renderer->hazeProgram)
        return;
    GpuProgram* program = d->renderer->hazeProgram;
    const PrCameraScope camera(d);
    PrBindBatch(d, buffer);
    d->blendState = BlendState::AlphaBlend;
    d->depthState = DepthState::EffectsReadOnlyOwnDepth;
    d->SetPendingTexture(0, noise);
    d->SetPendingTexture(1, screenCopy);
    d->renderer->UseProgram(program);
    if (UniformData<Vector4>* params = program->GetParams())
    {
        // The last component falls from 1 towards 0 over a second of scene time and starts again:
        // 12.25 gives 0.75.
        params->Set(4, Vector4(1.0f, 1.0f, 0.0f, 1.0f - (sceneTime - std::floor(sceneTime))));
        params->Set(5, Vector4(0.02f, -0.01f, 1.0f, 0.0f));
    }
    d->SetVertices(VertexBufferType::Pos4Tex, reinterpret_cast<const void*>(uintptr_t(hazeOffset)));
    d->DrawIndexed16(DRAW_TRIANGLES, nullptr, PrQuadsDrawable(hazeQuadCount) * 6);
    ++drawCalls;
}

// hazeEnabled has to be set before this, as it decides whether the haze array gets room. Old
// vertices may remain in the arrays; the counts decide what is uploaded.
void ParticleRenderer::Begin(int n)
{
    capacity = n > 0 ? n : 0;
    quadCount = hazeQuadCount = 0;
    uploaded = false;
    vertices.resize(size_t(capacity) * 4);
    hazeVertices.resize(hazeEnabled ? size_t(capacity) * 4 : 0);
    LookUpSheet();
}

void ParticleRenderer::LookUpSheet()
{
    if (!sheetLookedUp)
    {
        // Set whatever the lookup returns, so a missing sheet is not searched for again until
        // ReleaseDeviceObjects clears the flag.
        sheetLookedUp = true;
        sheet = GetSprite(1, false, g_GraphicsInfo.qualityTier > 1);
    }
}

void ParticleRenderer::BuildFrame()
{
    // g_frameParticleCount must be complete by now, since AddQuad drops quads beyond the capacity
    // taken from it.
    Begin(g_frameParticleCount);
    if (capacity > 0)
        PrepareEffects();
    Upload();
}

void ParticleRenderer::CellUV(int cell, float angle, float out[4][2])
{
    if (cell < 0 || cell > 8)
        cell = 0;
    const float cu = float(cell % 3) / 3.0f + PARTICLE_CELL_INSET + PARTICLE_CELL_SQUARE * 0.5f;
    const float cv = float(cell / 3) / 3.0f + PARTICLE_CELL_INSET + PARTICLE_CELL_SQUARE * 0.5f;
    const float h = PARTICLE_CELL_SQUARE * 0.5f;
    const float c = std::cos(angle), s = std::sin(angle);
    const float corners[4][2] = {{-h, -h}, {-h, h}, {h, -h}, {h, h}};
    for (int i = 0; i < 4; ++i)
    {
        const float x = corners[i][0] * c - corners[i][1] * s;
        const float y = corners[i][0] * s + corners[i][1] * c;
        out[i][0] = cu + x;
        out[i][1] = 1.0f - (cv + y);
    }
}

// Corners run from the +heightAxis end to the other, first on the -widthAxis side, then on the
// +widthAxis side. The sprite, cell and haze coordinates follow the same order and must change
// with it.
void ParticleRenderer::AddQuad(float phase, int animId, const Vector3& position, int lightMapCell, int maskCell,
                               const uint8_t color[4], float paramA, float paramB, int sizeAnchor, float haze)
{
    // Systems only write what they counted; a miscount must not write past the batch.
    if (quadCount >= capacity)
        return;
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f, ratio = 1.0f;
    if (sheet && !sheet->GetAnimUV(phase, animId, &u0, &v0, &u1, &v1, &ratio))
        return; // an animation the sheet does not have draws nothing
    if (ratio == 0.0f)
        ratio = 1.0f;
    // ratio is the frame's width over its height, so e is the quad's height: size 1 and ratio 2
    // give 0.5.
    const float e = size / ratio;
    // c places the quad along heightAxis: -e puts it wholly on the positive side of the position,
    // 0 wholly on the negative side, and -e / 2 centres it.
    const float c = sizeAnchor == PANCHOR_TOP ? -e : (sizeAnchor == PANCHOR_BOTTOM ? 0.0f : -e * 0.5f);
    const Vector3 halfW = widthAxis * (0.5f * size);
    const Vector3 corners[4] = {position - halfW - heightAxis * c, position - halfW - heightAxis * (c + e),
                                position + halfW - heightAxis * c, position + halfW - heightAxis * (c + e)};
    const float spriteUV[4][2] = {{u0, 1.0f - v0}, {u0, 1.0f - v1}, {u1, 1.0f - v0}, {u1, 1.0f - v1}};
    float lightUV[4][2], maskUV[4][2];
    CellUV(lightMapCell, rotation, lightUV);
    CellUV(maskCell, maskRotation, maskUV);
    ParticleVertex* v = &vertices[size_t(quadCount) * 4];
    for (int i = 0; i < 4; ++i)
    {
        PrPut(v[i].position, corners[i]);
        for (int k = 0; k < 4; ++k)
            v[i].color[k] = color[k];
        v[i].spriteUV[0] = spriteUV[i][0], v[i].spriteUV[1] = spriteUV[i][1];
        v[i].lightMapUV[0] = lightUV[i][0], v[i].lightMapUV[1] = lightUV[i][1];
        v[i].maskUV[0] = maskUV[i][0], v[i].maskUV[1] = maskUV[i][1];
        v[i].paramA = paramA;
        v[i].paramB = paramB;
    }
    ++quadCount;
    // Haze switched on after Begin has no room in this frame's batch.
    if (!hazeEnabled || haze <= 0.0f || hazeVertices.size() < size_t(hazeQuadCount + 1) * 4)
        return;
    const float cornerUV[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
    HazeVertex* h = &hazeVertices[size_t(hazeQuadCount) * 4];
    for (int i = 0; i < 4; ++i)
    {
        PrPut(h[i].position, corners[i]);
        h[i].strength = haze;
        h[i].cornerUV[0] = cornerUV[i][0], h[i].cornerUV[1] = cornerUV[i][1];
    }
    ++hazeQuadCount;
}

// Needs group and owner set. Picks the quad's axes by group type, turns and stretches them, then
// brings colour and alpha into the form the shared blend state expects.
void PrepareParticle(Particle& p, ParticleRenderer& r)
{
    const PGroup& g = *p.group;
    const PSystem& s = *p.owner;
    const Vector3 d = s.direction;
    Scene* scene = GetScene();
    const Camera* camera = scene ? scene->camera : nullptr;
    Vector3 height{0.0f, 1.0f, 0.0f}, width{1.0f, 0.0f, 0.0f};
    float rotation = p.rotation;
    switch (g.type)
    {
    case PTYPE_VER:
    {
        const Vector3 f = camera ? camera->forward : Vector3{0.0f, 0.0f, -1.0f};
        // The quad turns about d to face the camera: its width is across both d and the view direction.
        // (The width taken inside the plane of d and the view would show the quad edge-on.)
        height = d;
        width = PrCross(d, f);
        // When d points along the view the cross product vanishes. The test avoids dividing by
        // almost 0, and the quad shrinks to nearly nothing.
        const float len = std::sqrt(width.x * width.x + width.y * width.y + width.z * width.z);
        if (len > 1e-4f)
            width = width * (1.0f / len);
        break;
    }
    case PTYPE_HRZ:
    {
        // A helper axis parallel to d would make the cross product vanish. For d = (0, 1, 0) it is
        // (-1, 0, 0), giving height (0, 0, 1) and width (-1, 0, 0): a quad lying flat across d.
        const Vector3 k = d.y > 0.5f ? Vector3{-1.0f, 0.0f, 0.0f} : Vector3{0.0f, 1.0f, 0.0f};
        const Vector3 r = PrCross(d, k);
        width = PrCross(r, d);
        height = r;
        break;
    }
    case PTYPE_HTR:
    case PTYPE_ARROW:
    {
        if (s.parent && s.followParent)
        {
            height = s.parentTransform.TransformDirection(Vector3{0.0f, 0.0f, -1.0f});
            width = s.parentTransform.TransformDirection(Vector3{1.0f, 0.0f, 0.0f});
            // Without arrowSide the width is taken along another axis, at a right angle to the one
            // above, while the height stays. Two arrow particles that differ in arrowSide thus
            // cross along their length.
            if (g.type == PTYPE_ARROW && !p.arrowSide)
                width = -s.parentTransform.TransformDirection(Vector3{0.0f, 1.0f, 0.0f});
        }
        else
        {
            const Quaternion q = Quaternion::FromDirection(d);
            height = Quaternion::RotateVector(q, Vector3{0.0f, 0.0f, -1.0f});
            width = Quaternion::RotateVector(q, Vector3{1.0f, 0.0f, 0.0f});
            if (g.type == PTYPE_ARROW && !p.arrowSide)
                width = -Quaternion::RotateVector(q, Vector3{0.0f, 1.0f, 0.0f});
        }
        // Drops the particle's rotation, which would otherwise still turn the light-map cell
        // below.
        rotation = 0.0f;
        break;
    }
    default:
        if (camera)
        {
            width = camera->right;
            height = camera->up;
        }
        break;
    }
    if (g.type != PTYPE_HTR && g.type != PTYPE_ARROW)
    {
        const float c = std::cos(rotation), sn = std::sin(rotation);
        const Vector3 h2 = height * c + width * sn;
        const Vector3 w2 = width * c - height * sn;
        height = h2;
        width = w2;
    }
    // A zero aspect would divide by zero: such a particle is drawn unstretched.
    const float stretch = p.aspect > 0.0f ? p.aspect * FastInvSqrt(p.aspect) : 1.0f;
    r.heightAxis = height * (p.size * stretch);
    r.widthAxis = width * (p.size / stretch);
    uint8_t c[4];
    p.EvaluateColor(p.age, c);
    // Runs before alpha is read, so cap limits opacity as well as colour.
    if (p.cap < 255)
        for (uint8_t& ch : c)
            ch = ch < p.cap ? ch : p.cap;
    const int a = int(float(c[3]) * p.alpha);
    // Negative means no haze: with a positive hazeFactor the strength stays below 0 and AddQuad
    // skips the haze quad.
    float h0 = -1.0f;
    switch (g.blend)
    {
    case PBLEND_ADDI:
        // Alpha 0 makes the blend purely additive. The particle's alpha does not dim the colour
        // here, unlike in the next case.
        c[3] = 0;
        if (g.hazeType == PHAZE_AUTO)
            h0 = float(std::max(c[0], std::max(c[1], c[2]))) / 255.0f;
        break;
    case PBLEND_ADAL:
        for (int i = 0; i < 3; ++i)
            c[i] = uint8_t(float(c[i]) * float(a) / 255.0f);
        c[3] = 0;
        if (g.hazeType == PHAZE_AUTO)
            h0 = float(a) / 255.0f;
        break;
    case PBLEND_NORM:
        // The blend state expects colour already multiplied by alpha: 180 at alpha 100 becomes 180
        // * 100 / 255 = 70, truncated.
        for (int i = 0; i < 3; ++i)
            c[i] = uint8_t(float(c[i]) * float(a) / 255.0f);
        c[3] = uint8_t(a);
        if (s.hazeOnNorm)
            h0 = float(a) / 255.0f;
        break;
    default:
        c[3] = uint8_t(a);
        break;
    }
    float haze = g.hazeFactor * h0;
    // Disabled and forced haze both override the strength above; forced takes the factor as it is,
    // whatever the colour, alpha or blend.
    if (g.hazeType == PHAZE_DISABLED)
        haze = -1.0f;
    else if (g.hazeType == PHAZE_FORCED)
        haze = g.hazeFactor;
    const float paramA = p.EvaluateTrack(TPK_PARAM_A, p.age);
    const float paramB = p.EvaluateTrack(TPK_PARAM_B, p.age);
    // Keeps the fraction as the phase within one cycle: 2.75 becomes 0.75.
    p.animCycles -= std::floor(p.animCycles);
    r.rotation = -rotation;
    r.maskRotation = -p.maskRotation;
    r.size = 1.0f;
    // The axes already carry the particle's size.
    r.AddQuad(p.animCycles, p.animId, p.position, g.animLightMap, g.maskIndex, c, paramA, paramB, g.sizeAnchor, haze);
}

void PSystem::PrepareRender()
{
    if (distanceSq > GetMaxEffectDistanceSq() && !alwaysVisible)
        return;
    ParticleRenderer* r = ParticleRenderer::GetInstance();
    // Dead particles may still be linked here and write no quad. The quads follow the list's
    // order.
    for (Particle* p = particles; p; p = p->next)
        if (p->alive)
            PrepareParticle(*p, *r);
}
