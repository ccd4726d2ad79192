/*
 * Keeps lights in a two-dimensional tree and, at the deferred tiers, turns those in view into
 * additively drawn volumes. The setters of Light move its tree box, so CollectVisibleLights can
 * query the tree slice by slice along the view; QueryCallback tests each hit against the frustum
 * and fills the visible list. WriteInstances copies that list into the instance buffer, and
 * RenderLightBuffer draws from it. RemoveLight can shorten the list between the two, which
 * m_instancesValid records so that the instances are written again before drawing.
 */
#include "SDK/Graphics/LightManager.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/RenderBufferOGL.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/math/FastMath.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>
#include <cstring>

LightManager* LightManager::s_current = nullptr;

namespace
{
// The unit icosahedron of the light volumes.
constexpr float kIcoA = 0.5257311f;
// With kIcoA this gives 0.2764 + 0.7236 = 1 for the squared length, so the vertices lie on the
// unit sphere.
constexpr float kIcoB = 0.8506508f;
constexpr float kIcosahedronVertices[12][3] = {
    {-kIcoA, 0, kIcoB}, {kIcoA, 0, kIcoB},  {-kIcoA, 0, -kIcoB}, {kIcoA, 0, -kIcoB}, {0, kIcoB, kIcoA},  {0, kIcoB, -kIcoA},
    {0, -kIcoB, kIcoA}, {0, -kIcoB, -kIcoA}, {kIcoB, kIcoA, 0},  {-kIcoB, kIcoA, 0}, {kIcoB, -kIcoA, 0}, {-kIcoB, -kIcoA, 0}};
constexpr uint16_t kIcosahedronIndices[60] = {1, 4, 0,  4, 9, 0,  4,  5, 9,  8, 5, 4,  1,  8, 4,  1,  10, 8, 10, 3,
                                              8, 8, 3,  5, 3, 2,  5,  3, 7,  2, 3, 10, 7,  10, 6, 7,  6,  11, 7, 6,
                                              0, 11, 6, 1, 0, 10, 1,  6, 11, 0, 9, 2,  11, 9,  5, 2,  9,  11, 2, 7};
// 12 vertices of three floats make 144 bytes and 60 indices of 16 bits make 120; Init uploads
// exactly these sizes.
static_assert(sizeof(kIcosahedronVertices) == 144 && sizeof(kIcosahedronIndices) == 120);
// Room for 21 instances of 48 bytes; WriteInstances grows the buffer when more lights are visible.
constexpr uint32_t kInstanceBufferBytes = 1024;
// Only an upper bound: the loop ends by distance first, since 2 to the power 12 is already beyond
// kFarDistance.
constexpr int kMaxSlices = 32;

// The same test guards Init, CollectVisibleLights and RenderLightBuffer, so on the forward path
// they all do nothing.
bool LightDeferredPath() { return g_GraphicsInfo.qualityTier <= -1; }
}

// --- Light -----------------------------------------------------------------------------------------------

Light::~Light()
{
    // The manager's destructor clears this pointer in the lights it still holds, so it does not
    // dangle when the manager goes first.
    if (manager)
        manager->RemoveLight(this);
}

// Leaves proxyId and manager alone and moves no tree box. On a light already added, position and
// radius must be set again through the setters, or its box stays where it was.
void Light::Init(int32_t kindValue)
{
    lastFrame = -1;
    radiusSquared = 0.0f;
    inverseRadiusSquared = 1.0f;
    scaledConeDirection = Vector3::Zero;
    coneScale = 0.0f;
    coneBias = 1.0f;
    position = Vector3::Zero;
    radius = 0.0f;
    coneDirection = Vector3(0.0f, 0.0f, -1.0f);
    coneAngle = MathPi;
    color = Vector3::One;
    intensity = 1.0f;
    kind = kindValue;
}

void Light::SetPosition(const Vector3& p)
{
    if (manager && proxyId >= 0)
    {
        // The old position is needed for the displacement, which Box2D uses to stretch the box
        // ahead of the movement. The new one must be stored before TreeBox, which reads it from
        // the light.
        const Vector3 old = position;
        position = p;
        b2AABB box;
        LightManager::TreeBox(*this, box);
        manager->m_tree.MoveProxy(proxyId, box, b2Vec2(p.x - old.x, p.z - old.z));
    }
    position = p;
}

void Light::SetRadius(float r)
{
    // The lower bound keeps the inverse square finite: 0.001 gives at most about 1000000.
    r = std::max(r, 0.001f);
    radius = r;
    if (manager && proxyId >= 0)
    {
        b2AABB box;
        LightManager::TreeBox(*this, box);
        // The centre stays where it is, so there is no displacement to predict.
        manager->m_tree.MoveProxy(proxyId, box, b2Vec2(0.0f, 0.0f));
    }
    radiusSquared = r * r;
    inverseRadiusSquared = 1.0f / radiusSquared;
}

// Does the work of both setters with a single move of the tree box.
void Light::SetRadiusAndPosition(float r, const Vector3& p)
{
    r = std::max(r, 0.001f);
    const Vector3 old = position;
    radius = r;
    position = p;
    if (manager && proxyId >= 0)
    {
        b2AABB box;
        LightManager::TreeBox(*this, box);
        manager->m_tree.MoveProxy(proxyId, box, b2Vec2(p.x - old.x, p.z - old.z));
    }
    radiusSquared = r * r;
    inverseRadiusSquared = 1.0f / radiusSquared;
}

void Light::SetDirection(const Vector3& d)
{
    coneDirection = d;
    // For a point light coneScale is 0 and this stays zero, but coneDirection is kept for a later
    // SetSpotAngle. The vector is not normalised here.
    scaledConeDirection = d * coneScale;
}

// Precomputes the cone's scale and bias so that drawing needs no trigonometry. An angle of 60
// degrees has cosine 0.5, which gives a scale of -0.667 and a bias of -0.333.
void Light::SetSpotAngle(float angle)
{
    coneAngle = angle;
    // At pi the divisor below, cosine plus one, would be 0. Outside the open range the direction
    // drops out and only the bias is left.
    if (angle <= 0.0f || angle >= MathPi)
    {
        coneBias = angle <= 0.0f ? 0.0f : 1.0f;
        coneScale = 0.0f;
        scaledConeDirection = Vector3::Zero;
        return;
    }
    const float c = std::cos(angle);
    const float s = -1.0f / (c + 1.0f);
    coneScale = s;
    coneBias = c * s;
    scaledConeDirection = coneDirection * s;
}

void Light::SetDirectionAndAngle(const Vector3& d, float angle)
{
    // The direction goes first, because SetSpotAngle builds scaledConeDirection from it.
    coneDirection = d;
    SetSpotAngle(angle);
}

// --- LightView -------------------------------------------------------------------------------------------

LightView LightView::FromMatrices(const Matrix& view, const Matrix& projection, float fovY, float aspect)
{
    LightView v;
    // The rows of the view's rotation are the camera axes in world space; with column storage, row
    // 0 is elements 0, 4 and 8.
    v.right = Vector3(view[0], view[4], view[8]);
    v.up = Vector3(view[1], view[5], view[9]);
    v.forward = Vector3(-view[2], -view[6], -view[10]);
    Vector3 eye;
    Matrix::GetInverseTranslation(view, eye);
    v.position = eye;
    v.fovY = fovY;
    v.aspect = aspect;
    v.frustum.Update(projection, view);
    return v;
}

// --- LightManager ----------------------------------------------------------------------------------------

LightManager::LightManager() { s_current = this; }

LightManager::~LightManager()
{
    // Lights outlive the manager only by mistake: detach them so their destructors find no manager.
    struct Detach
    {
        const b2DynamicTree* tree;
        bool QueryCallback(int32_t id)
        {
            Light* light = static_cast<Light*>(tree->GetUserData(id));
            light->proxyId = -1;
            light->manager = nullptr;
            return true;
        }
    } detach{&m_tree};
    // A box this large overlaps each proxy, so one query reaches all lights; the callback returns
    // true to keep it going.
    b2AABB everything;
    everything.lowerBound.Set(-1e30f, -1e30f);
    everything.upperBound.Set(1e30f, 1e30f);
    m_tree.Query(&detach, everything);
    m_visibleCount = 0;
    // A manager constructed later may have taken the place of this one, and its pointer must stay.
    if (s_current == this)
        s_current = nullptr;
    Release();
}

void LightManager::Release()
{
    ReleaseLightBuffer();
    delete m_instanceBuffer;
    delete m_volumeVertices;
    delete m_volumeIndices;
    // Cleared so that Release can run again, as it does from Init and from the destructor.
    m_instanceBuffer = m_volumeVertices = m_volumeIndices = nullptr;
    m_instancesValid = false;
}

// The tree's second axis is world Z. Height is left out here and only counts in the plane tests of
// QueryCallback. A light at x 10, z 20 with radius 5 covers 5 to 15 by 15 to 25.
void LightManager::TreeBox(const Light& light, b2AABB& box)
{
    box.lowerBound.Set(light.position.x - light.radius, light.position.z - light.radius);
    box.upperBound.Set(light.position.x + light.radius, light.position.z + light.radius);
}

void LightManager::Init()
{
    if (!LightDeferredPath())
        return;
    // Frees the buffers of an earlier call, so repeated calls do not leak.
    Release();
    m_instanceBuffer = CreateVertexBuffer("LVolInst", kInstanceBufferBytes, true);
    m_volumeVertices = CreateBufferObject(BUFFER_TARGET_VERTEX, "LVol", kIcosahedronVertices, sizeof(kIcosahedronVertices), false);
    m_volumeIndices = CreateBufferObject(BUFFER_TARGET_INDEX, "LVol", kIcosahedronIndices, sizeof(kIcosahedronIndices), false);
    m_indexData = nullptr;
    m_indexCount = kVolumeIndexCount;
}

int LightManager::AddLight(Light* light)
{
    if (!light || light->proxyId >= 0)
        return 0;
    b2AABB box;
    TreeBox(*light, box);
    light->proxyId = m_tree.CreateProxy(box, light);
    light->manager = this;
    // One frame behind, so the next query does not take the light for one it has already seen.
    light->lastFrame = m_frame - 1;
    return light->lastFrame;
}

void LightManager::RemoveLight(Light* light)
{
    if (!light || light->proxyId < 0 || light->manager != this)
        return;
    m_tree.DestroyProxy(light->proxyId);
    light->proxyId = -1;
    light->manager = nullptr;
    // The visible list must not keep it until the next collection.
    for (int i = 0; i < m_visibleCount; ++i)
        if (m_visible[i] == light)
        {
            // Closes the gap and keeps the order: with five lights and i at 1, three pointers move
            // down.
            std::memmove(&m_visible[i], &m_visible[i + 1], sizeof(Light*) * size_t(m_visibleCount - i - 1));
            --m_visibleCount;
            m_instancesValid = false;
            break;
        }
}

// Returning true continues the tree query, false ends it once the list is full.
bool LightManager::QueryCallback(int32_t proxyId)
{
    KV_ASSERT_MSG(HasSpace(), "Expression: HasSpace()");
    if (!HasSpace())
        return false;
    Light* light = static_cast<Light*>(m_tree.GetUserData(proxyId));
    // Boxes of neighbouring slices overlap and report the same light again. The stamp is set
    // before the plane tests, so a rejected light is not tested twice either.
    if (light->lastFrame == m_frame)
        return true;
    light->lastFrame = m_frame;
    // Planes 0..3 and 5 (the far plane is left out: the slices end nearer than it).
    static constexpr int kPlanes[5] = {0, 1, 2, 3, 5};
    for (int p : kPlanes)
    {
        // A sphere is outside when its centre lies more than a radius behind a plane: at distance
        // -5, radius 3 is rejected and radius 6 is kept.
        const Vector4& plane = m_frustum.GetPlane(p);
        if (plane.x * light->position.x + plane.y * light->position.y + plane.z * light->position.z + plane.w <
            -light->radius)
            return true;
    }
    m_visible[m_visibleCount++] = light;
    return m_visibleCount < kMaxVisible;
}

int LightManager::CollectVisibleLights(const LightView& view)
{
    if (!LightDeferredPath())
        return 0;
    m_visibleCount = 0;
    m_instancesValid = false;
    // Advancing the counter makes the stamps of all lights out of date at once, with no pass over
    // them.
    ++m_frame;
    m_frustum = view.frustum;
    // Everything is projected onto X and Z to match the tree, so the y of these vectors holds
    // world Z.
    const b2Vec2 p(view.position.x, view.position.z);
    const b2Vec2 f(view.forward.x, view.forward.z);
    const b2Vec2 r(view.right.x, view.right.z);
    const b2Vec2 u(view.up.x, view.up.z);
    const float t = std::tan(view.fovY * 0.5f);
    const float a = view.aspect;
    for (int i = 0; i < kMaxSlices && m_visibleCount < kMaxVisible; ++i)
    {
        // Slices double in depth, 1 to 2, 2 to 4 and so on, with the last cut to 2048 to 2250.
        // Their boxes fit a slanted view more tightly than one box would, and going outwards means
        // the far lights are dropped first when the list fills.
        const float d0 = std::exp2(static_cast<float>(i));
        if (d0 >= kFarDistance)
            break;
        const float d1 = std::min(std::exp2(static_cast<float>(i + 1)), kFarDistance);
        b2AABB box;
        // Starts inside out, so the first corner sets both bounds.
        box.lowerBound.Set(1e30f, 1e30f);
        box.upperBound.Set(-1e30f, -1e30f);
        for (float d : {d0, d1})
        {
            const b2Vec2 c = p + d * f;
            // Half the slice's width at distance d. With a 90 degree field of view and aspect 1.5,
            // at d = 2 the half width is 3 and the half height 2.
            const b2Vec2 side = (d * t * a) * r;
            const b2Vec2 lift = (d * t) * u;
            for (int sx = -1; sx <= 1; sx += 2)
                for (int sy = -1; sy <= 1; sy += 2)
                {
                    const b2Vec2 corner = c + float(sx) * side + float(sy) * lift;
                    box.lowerBound = b2Min(box.lowerBound, corner);
                    box.upperBound = b2Max(box.upperBound, corner);
                }
        }
        m_tree.Query(this, box);
    }
    // The result can be ignored: m_instancesValid records a failure and RenderLightBuffer tries
    // again.
    WriteInstances();
    return m_visibleCount;
}

bool LightManager::WriteInstances()
{
    m_instancesValid = false;
    if (m_visibleCount == 0 || !m_instanceBuffer)
        return false;
    const uint32_t bytes = static_cast<uint32_t>(m_visibleCount) * sizeof(LightInstance);
    // The buffer only grows: 22 lights need 1056 bytes and no longer fit the first 1024.
    void* mapped = bytes > m_instanceBuffer->GetSize() ? m_instanceBuffer->Resize(bytes) : m_instanceBuffer->MapNext();
    if (!mapped)
        return false; // nothing is drawn from a buffer that could not be filled
    LightInstance* out = static_cast<LightInstance*>(mapped);
    for (int i = 0; i < m_visibleCount; ++i)
    {
        const Light& l = *m_visible[i];
        out[i] = LightInstance{{l.position.x, l.position.y, l.position.z, l.radius},
                               {l.scaledConeDirection.x, l.scaledConeDirection.y, l.scaledConeDirection.z, l.coneBias},
                               {l.color.x, l.color.y, l.color.z, l.inverseRadiusSquared}};
    }
    m_instanceBuffer->Unmap();
    m_instancesValid = true;
    return true;
}

void LightManager::ReleaseLightBuffer()
{
    delete m_lightBuffer;
    m_lightBuffer = nullptr;
    // This was only a pointer to the light buffer's colour texture, so it must not outlive the
    // buffer.
    m_lightBufferTexture = nullptr;
}

bool LightManager::RenderLightBuffer()
{
    Graphics* device = Graphics::GetInstance();
    if (!LightDeferredPath() || m_visibleCount == 0 || !device || !device->renderer)
        return false;
    if (!m_volumeVertices || !m_volumeIndices)
        return false;
    // A light removed since the collection (switched off, its owner gone) left the instances stale: the
    // lights still listed are written again, so they keep shining and the removed one goes out at once.
    if (!m_instancesValid && !WriteInstances())
        return false;
    // The caller must have the G-buffer active here, since its depth and second colour texture are
    // read below.
    RenderBuffer* source = GetActiveRenderBuffer();
    if (!source)
        return false;
    // The buffer shares the source's depth, so a new depth texture requires a new light buffer
    // even at the same size.
    if (!m_lightBuffer || m_lightBuffer->rect != source->rect || m_lightBuffer->depthTexture != source->depthTexture)
    {
        ReleaseLightBuffer();
        m_lightBuffer = RenderBufferOGL::CreateSharingDepth(g_GraphicsInfo.renderTargetFormat, source);
        if (!m_lightBuffer)
            return false;
        m_lightBufferTexture = m_lightBuffer->color0;
    }
    const AtmosphereState* atmosphere = AtmosphereState::Get();
    // The buffer starts out filled with the sun's colour and the lights add to it; without an
    // atmosphere the start is white.
    const Vector3 sun = atmosphere ? atmosphere->sunColor : Vector3::One;
    const float clear[4] = {sun.x, sun.y, sun.z, 1.0f};
    m_lightBuffer->SetDepthLoadAction(1);
    m_lightBuffer->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
    m_lightBuffer->SetClearColor(clear, 0);
    device->BeginRenderPass(m_lightBuffer);

    device->SetPendingTexture(0, source->depthTexture);
    device->SetPendingTexture(1, source->color1);
    // Drawing back faces that lie behind the scene also works with the camera inside a volume,
    // where no front face would be seen.
    device->depthState = DepthState::TestGreater;
    device->blendState = BlendState::Additive;
    device->rasterizerState = RasterizerState::CullFront;

    device->SetCurrentBuffer(m_volumeVertices);
    device->SetCurrentBuffer(m_volumeIndices);
    device->SetSecondStreamBuffer(m_instanceBuffer);
    device->renderer->DrawLightVolumes(device, m_indexData, m_indexCount, m_visibleCount);

    // Fixed states are set for what follows, not the ones found on entry.
    device->depthState = DepthState::TestWriteLess;
    device->blendState = BlendState::Opaque;
    device->rasterizerState = RasterizerState::CullBack;
    for (int i = 0; i < 4; ++i)
        device->color[i] = 1.0f;
    return true;
}
