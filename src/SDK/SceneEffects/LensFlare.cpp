/*
 * Draws nine textured quads along the line from the sun's projected point through the screen
 * centre, with a strength worked out afresh in each update. All methods share one static state:
 * the update combines the sun's position, the last probe answer, weather and fog into an intensity
 * and fills the vertex buffer, the probe pass measures whether the sun's pixel is covered, and the
 * draw pass uses the buffer as it stands. A probe answer therefore takes effect in the following
 * update, where it moves the visibility gradually and not at once.
 */
#include "SDK/SceneEffects/LensFlare.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/RenderBufferOGL.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/Graphics/VertexTypes.h"
#include "SDK/SceneEffects/AmbientHelpers.h"
#include "SDK/SceneEffects/WeatherEffect.h"

#include <algorithm>
#include <cmath>

namespace
{
LensFlare::State g_lensFlare;

// A sprite's centre is the sun point times (1 - 3t): t 0.6 lands at -0.8 times the sun point,
// across the centre, and t -0.2 at 1.6 times it, farther out than the sun. The first entry's
// texture region is half as tall as it is wide, which the update matches with a halved height.
constexpr LensFlare::Element kFlareElements[LensFlare::kElements] = {
    {0.0f, 0.5f, {0.0f, 0.625f, 0.5f, 0.875f}, Color(255, 255, 255, 0)},
    {0.2f, 0.1f, {0.0f, 0.0f, 0.5f, 0.5f}, Color(255, 244, 127, 153)},
    {-0.2f, 0.1f, {0.5f, 0.5f, 1.0f, 1.0f}, Color(255, 102, 51, 229)},
    {0.5f, 0.06f, {0.0f, 0.0f, 0.5f, 0.5f}, Color(255, 127, 178, 229)},
    {0.3f, 0.025f, {0.5f, 0.0f, 1.0f, 0.5f}, Color(114, 12, 255, 229)},
    {0.4f, 0.075f, {0.5f, 0.5f, 1.0f, 1.0f}, Color(255, 255, 160, 229)},
    {-0.3f, 0.05f, {0.5f, 0.0f, 1.0f, 0.5f}, Color(255, 102, 51, 229)},
    {0.6f, 0.025f, {0.5f, 0.0f, 1.0f, 0.5f}, Color(255, 102, 51, 229)},
    {0.0f, 1.0f, {0.5f, 0.5f, 1.0f, 1.0f}, Color(255, 255, 255, 0)},
};
// Nine quads of four 24-byte vertices make 864 bytes; the assertion stops the build if the vertex
// layout or the element count changes that.
constexpr uint32_t kFlareBufferBytes = LensFlare::kElements * 4 * sizeof(VertexPosColorTex);
static_assert(kFlareBufferBytes == 864);
constexpr float kFlareDepth = 0.999999f;

// The full-screen triangle of the screen-quad model, as plain positions for the probe.
constexpr float kFlareProbeTriangle[9] = {-1.0f, -1.0f, 0.0f, 3.0f, -1.0f, 0.0f, -1.0f, 3.0f, 0.0f};
} // namespace

LensFlare::State& LensFlare::GetState() { return g_lensFlare; }

void LensFlare::Init()
{
    State& s = g_lensFlare;
    // The table is copied before the device check, so the elements are filled even without
    // graphics.
    for (int i = 0; i < kElements; ++i)
        s.elements[i] = kFlareElements[i];
    if (!Graphics::GetInstance())
        return;
    // Each resource is created only while its pointer is null, so a repeated call keeps what is
    // already loaded.
    if (!s.texture)
        s.texture = LoadTexture("data/particles/lens_flare", FilterState::Linear, WrapState::Clamp, false);
    if (!s.buffer)
        s.buffer = CreateVertexBuffer("LensFlare", kFlareBufferBytes, true);
    if (!s.query && g_GraphicsInfo.occlusionQueries)
        s.query = OcclusionQueryOGL::Create();
}

void LensFlare::Release()
{
    State& s = g_lensFlare;
    delete s.buffer;
    delete s.query;
    delete s.texture; // only the flare loads it
    // A fresh state nulls the deleted pointers, so a later Init creates everything again.
    s = State();
}

void LensFlare::Update()
{
    State& s = g_lensFlare;
    const float dt = FrameTime;
    Scene* scene = GetScene();
    const Vector3 l = GetMainLightDirection();
    const Vector3 eye = scene && scene->camera ? scene->camera->position : Vector3::Zero;
    Vector2 p;
    // Without a scene the positive fallback counts as behind the camera, so the flare fades out.
    const float viewZ = scene ? scene->frustum.ProjectPoint(eye + l * kSunDistance, p) : 1.0f;
    s.sunScreen = p;
    s.lightInFront = viewZ < 0.0f;
    // The sun must be above the horizon. The screen edge lies at 1, so the limit of 1.5 lets the
    // flare go on while the sun is a little outside the picture.
    const bool inView = s.lightInFront && l.y > 0.0f && std::fabs(p.x) <= 1.5f && std::fabs(p.y) <= 1.5f;
    // At 4 per second a full fade takes a quarter of a second; a frame of 0.05 s moves it by 0.2.
    s.fade = std::clamp(s.fade + (inView ? kFadeRate : -kFadeRate) * dt, 0.0f, 1.0f);

    const float width = float(ScreenWidth), height = float(ScreenHeight);
    // Without a query the visibility keeps its starting value of 1, so the sun counts as
    // uncovered.
    if (s.query)
    {
        s.occlusionVisibility += (s.lastQueryFoundNothing ? -kOcclusionRate : kOcclusionRate) * dt;
        s.occlusionVisibility = std::clamp(s.occlusionVisibility, 0.0f, 1.0f);
        if (width > 0.0f && height > 0.0f)
        {
            // Holds the probe just inside the border, at about 0.99896 for a width of 1920. A sun
            // in the outer margin is probed at the nearest edge.
            const float limitX = 1.0f - 2.0f / width, limitY = 1.0f - 2.0f / height;
            // The scale shrinks the triangle's 2 by 2 screen square to 2/width by 2/height, which
            // is one pixel. The z scale of 0 leaves the depth to the translation alone.
            s.probeTransform = Matrix::MakeScale(1.0f / width, 1.0f / height, 0.0f);
            s.probeTransform.SetTranslation(Vector3(std::clamp(p.x, -limitX, limitX), std::clamp(p.y, -limitY, limitY),
                                                    -kFlareDepth));
        }
    }
    const WeatherEffect* weather = WeatherEffect::GetCurrent();
    const float density = weather && std::isfinite(weather->density) ? weather->density : 0.0f;
    Graphics* d = Graphics::GetInstance();
    const float fog = d && d->renderer ? d->renderer->FogTransmittance(kSunDistance, 1.0f) : 1.0f;
    // The factors multiply, so one factor at 0 hides the flare. A density of 0.25 halves it, and
    // 0.5 or more removes it.
    s.intensity = s.fade * s.occlusionVisibility * std::clamp(1.0f - 2.0f * density, 0.0f, 1.0f) * fog;
    // Written as a negation so that NaN stops here too. Render makes the same test, so a buffer
    // skipped here is not drawn.
    if (!(s.intensity > 0.0f) || !s.buffer)
        return;
    auto* v = static_cast<VertexPosColorTex*>(s.buffer->MapNext());
    if (!v)
        return;
    const float aspect = width > 0.0f && height > 0.0f ? width / height : 1.0f;
    const float a = -3.0f * p.x, b = -3.0f * p.y;
    for (int i = 0; i < kElements; ++i)
    {
        const Element& e = s.elements[i];
        const float cx = p.x + a * e.t, cy = p.y + b * e.t;
        const float hw = e.size;
        // Screen units run from -1 to 1 on both axes, so the aspect factor keeps sprites square in
        // pixels: size 0.1 at 1920 by 1080 reaches 96 pixels from the centre both ways.
        const float hh = e.size * aspect * (i == 0 ? 0.5f : 1.0f);
        const float z = (i == 0 && !s.query) ? -kFlareDepth : kFlareDepth;
        Color c = ScaleColor(e.colour, s.intensity);
        // The alpha values of the element table do not reach the vertices.
        c.a = 0;
        const float xs[4] = {cx - hw, cx + hw, cx - hw, cx + hw};
        const float ys[4] = {cy - hh, cy - hh, cy + hh, cy + hh};
        // Bit 0 of the corner number picks the right side and bit 1 the larger y, for positions
        // and texture coordinates alike. The shared quad index buffer joins the corners by number,
        // so this order must stay.
        for (int k = 0; k < 4; ++k)
        {
            VertexPosColorTex& q = v[4 * i + k];
            q.x = xs[k], q.y = ys[k], q.z = z;
            q.r = c.r, q.g = c.g, q.b = c.b, q.a = c.a;
            q.u = (k & 1) ? e.uv[2] : e.uv[0];
            q.v = (k & 2) ? e.uv[3] : e.uv[1];
        }
    }
    s.buffer->Unmap();
}

void LensFlare::RenderOcclusionQuery()
{
    State& s = g_lensFlare;
    Graphics* d = Graphics::GetInstance();
    Scene* scene = GetScene();
    // While the flare is fully faded out no probe runs, and the last answer stays in the state.
    if (!s.query || !(s.fade > 0.0f) || !d || !scene)
        return;
    // The earlier answer is read before Begin starts a new measurement.
    s.lastQueryFoundNothing = s.query->GetResult() == 0;
    // Only phase 0 probes. In the other phases the call just steps the counter, from 1 to 2 and
    // from 2 back to 0.
    const bool queryFrame = s.query->phase == 0;
    // A window with no size has no pixel to probe.
    const bool probe = queryFrame && ScreenWidth > 0 && ScreenHeight > 0;
    if (probe)
    {
        s.query->Begin();
        const Matrix view = d->GetViewMatrix();
        const Matrix projection = d->GetProjectionMatrix();
        BufferObject* previous = d->GetCurrentVertexBuffer();
        d->SetViewMatrix(scene->screenMatrix);
        d->SetProjectionMatrix(Matrix::Identity);
        d->rasterizerState = RasterizerState::CullNone;
        d->depthState = DepthState::TestLess;
        d->blendState = BlendState::Additive;
        // Zero colour with additive blending leaves the picture unchanged, so the triangle serves
        // only the depth test that the query counts.
        SetDeviceColor(d, Vector4(0.0f, 0.0f, 0.0f, 0.0f));
        d->SetCurrentBuffer(BufferObject::DefaultVertex);
        d->DrawPosArrays(DRAW_TRIANGLES, kFlareProbeTriangle, 3, s.probeTransform);
        d->SetCurrentBuffer(previous);
        d->SetViewMatrix(view);
        d->SetProjectionMatrix(projection);
        // Blend state and colour are set to fixed values here, while the matrices and the vertex
        // buffer return to what they were before.
        d->blendState = BlendState::Premultiplied;
        SetDeviceColor(d, Vector4(1.0f, 1.0f, 1.0f, 1.0f));
        s.query->End();
    }
    else
        s.query->phase = (s.query->phase + 1) % 3;
}

void LensFlare::Render()
{
    State& s = g_lensFlare;
    Graphics* d = Graphics::GetInstance();
    Scene* scene = GetScene();
    if (!(s.intensity > 0.0f) || !s.buffer || !d || !scene)
        return;
    const Matrix view = d->GetViewMatrix();
    const Matrix projection = d->GetProjectionMatrix();
    BufferObject* previous = d->GetCurrentVertexBuffer();
    d->SetViewMatrix(scene->screenMatrix);
    d->SetProjectionMatrix(Matrix::Identity);
    d->SetCurrentBuffer(g_QuadIndexBuffer);
    d->SetCurrentBuffer(s.buffer);
    SetDeviceColor(d, Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    d->depthState = DepthState::WriteOnly;
    d->blendState = BlendState::Screen;
    d->rasterizerState = RasterizerState::CullNone;
    d->SetPendingTexture(0, s.texture);
    // The null pointers leave vertices and indices to the bound buffers, with six indices per
    // quad, 54 in all. The vertices are already in screen units, hence the identity matrix.
    d->DrawIndexedColorTex(DRAW_TRIANGLES, nullptr, nullptr, 6 * kElements, Matrix::Identity);
    d->SetCurrentBuffer(previous);
    d->SetViewMatrix(view);
    d->SetProjectionMatrix(projection);
}
