/*
 * Measures how far the camera moved since the last update and turns that speed into eight
 * short-lived cloud quads around it. UpdateSpeedEffect ages and respawns the puffs, sorts them,
 * works out the strength and writes the vertices; RenderSpeedEffect draws what was written, so it
 * has to follow the update. Both test the strength against the same threshold, which keeps old
 * vertices off the screen when the update skipped writing. InitSpeedEffect must have loaded the
 * texture and made the buffer first.
 */
#include "SDK/SceneEffects/SpeedEffect.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/Graphics/VertexTypes.h"
#include "SDK/SceneEffects/AmbientHelpers.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Random.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>

namespace
{
SpeedEffectState g_speedEffect;
constexpr uint32_t kSpeedBufferBytes = kSpeedPuffCount * 4 * sizeof(VertexPosColorTex);
// Eight puffs of four vertices at 24 bytes each; a change to the vertex layout or the puff count
// stops the build here.
static_assert(kSpeedBufferBytes == 768);

// The puffs take the sun's colour: the environment names no colour of their own.
Color SpeedEffectColour()
{
    const AtmosphereState* a = AtmosphereState::Get();
    return a ? Color(a->sunColorBytes.r, a->sunColorBytes.g, a->sunColorBytes.b, 255) : Color(255, 255, 255, 255);
}
} // namespace

bool CompareSpeedPuffs(const SpeedPuff& a, const SpeedPuff& b) { return a.distanceSquared < b.distanceSquared; }

SpeedEffectState& GetSpeedEffect() { return g_speedEffect; }

void InitSpeedEffect()
{
    SpeedEffectState& s = g_speedEffect;
    if (Graphics::GetInstance())
    {
        // Existing resources are kept, so a repeated call resets the motion and the puffs without
        // loading anything again.
        if (!s.clouds)
            s.clouds = LoadTexture("data/sky/clouds", FilterState::Linear, WrapState::Clamp, false);
        if (!s.buffer)
            s.buffer = CreateVertexBuffer("SpeedEffect", kSpeedBufferBytes, true);
    }
    s.lastCameraPosition = Vector3::Zero;
    s.strength = 0.0f;
    for (SpeedPuff& p : s.puffs)
        p.life = -1.0f;
}

void ReleaseSpeedEffect()
{
    SpeedEffectState& s = g_speedEffect;
    delete s.buffer;
    delete s.clouds; // only the speed effect loads it
    // Assigning a fresh state nulls both deleted pointers, so a later InitSpeedEffect creates them
    // again.
    s = SpeedEffectState();
}

float SpeedEffectStrength(float speed, float t)
{
    if (!std::isfinite(speed) || speed <= 10.0f)
        return 0.0f;
    // The three sines run at different rates, so the effect swells and ebbs in gusts. Their sum
    // reaches at most 3, which gives (3 * 0.4) squared = 1.44 before the clamp below.
    const float a = std::pow(std::fabs(std::sin(t / 4.0f)), 4.0f);
    const float b = std::pow(std::fabs(std::sin(t / 2.0f)), 8.0f);
    const float c = std::pow(std::fabs(std::sin(t / 8.0f)), 2.0f);
    float g = (a + b + c) * 0.4f;
    g *= g;
    // The speed ramp goes from 0 at 10 units per second to 1 at 30. The gust factor lies between
    // 0.075 and 1, so the result tops out at 0.16. At t = 0 and full speed it is 0.075 * 0.16 =
    // 0.012, below the draw threshold.
    return std::clamp((speed - 10.0f) / 20.0f, 0.0f, 1.0f) * (std::clamp(g, 0.0f, 0.925f) + 0.075f) * 0.16f;
}

void UpdateSpeedEffect()
{
    SpeedEffectState& s = g_speedEffect;
    Scene* scene = GetScene();
    const float dt = FrameTime;
    // No step to divide by: no speed to show.
    if (!s.clouds || !scene || !scene->camera || !(dt > 0.0f))
    {
        // Zero also keeps RenderSpeedEffect from drawing the quads of an earlier frame.
        s.strength = 0.0f;
        return;
    }
    const Vector3 eye = scene->camera->position;
    const Vector3 m = eye - s.lastCameraPosition;
    s.lastCameraPosition = eye;
    const float distance = m.Length();
    Quaternion orientation;
    // Below this distance the direction would come from a division by almost zero, so the default
    // orientation stays.
    if (distance > 0.001f)
        orientation = Quaternion::FromDirection(m * (1.0f / distance));
    const Vector3 f = orientation.GetForward(), r = orientation.GetAxisX(), u = orientation.GetAxisY();
    const float speed = distance / dt;
    // At speed 20 these are 1, 0.4 and 0.1: a new puff lies between -1 and 0.1 along r, and 0.4 to
    // 1 above or below the line of travel.
    const float A = speed / 20.0f, B = speed / 50.0f, C = speed / 200.0f;
    for (SpeedPuff& p : s.puffs)
    {
        p.life -= dt;
        if (p.life < 0.0f)
        {
            p.lifetime = p.life = RandomRange(0.3f, 0.7f);
            // The puff starts life * speed ahead and then closes in at twice the camera's speed.
            // With life 0.5 at a steady speed of 20 it starts 10 units ahead, passes the camera
            // after 0.25 seconds and ends 10 units behind.
            p.position = f * (p.life * speed) + r * RandomRange(-A, C);
            p.position += (RandomInt(2) ? u * RandomRange(-A, -B) : u * RandomRange(B, A));
            p.cell = int(RandomInt(16));
        }
        p.position -= m * 2.0f;
        p.distanceSquared = p.position.LengthSquared();
    }
    std::sort(std::begin(s.puffs), std::end(s.puffs), CompareSpeedPuffs);
    s.strength = SpeedEffectStrength(speed, scene->sceneTime);
    if (!(s.strength > kSpeedEffectDrawThreshold) || !s.buffer)
        return;
    const Color colour = ScaleColor(SpeedEffectColour(), s.strength);
    auto* v = static_cast<VertexPosColorTex*>(s.buffer->MapNext());
    if (!v)
        return;
    const Camera& camera = *scene->camera;
    // Half the quad's side, so puffs grow with speed: at 20 the quad is 1 unit wide.
    const float half = speed / 40.0f;
    const float corners[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int i = 0; i < kSpeedPuffCount; ++i)
    {
        const SpeedPuff& p = s.puffs[i];
        // Zero at birth and death and 1 at half of the lifetime, which at steady speed is the
        // moment the puff passes the camera. This hides the respawn.
        const float fade = p.lifetime > 0.0f ? std::fabs(std::sin(std::numbers::pi_v<float> * p.life / p.lifetime)) : 0.0f;
        const Color c = ScaleColor(colour, fade);
        // Cell 6 is column 2, row 1, so its corner is at u 0.5, v 0.25.
        const float u0 = float(p.cell % 4) * 0.25f, v0 = float(p.cell / 4) * 0.25f;
        for (int k = 0; k < 4; ++k)
        {
            const Vector3 q = p.position + camera.right * (corners[k][0] * half) + camera.up * (corners[k][1] * half);
            VertexPosColorTex& out = v[4 * i + k];
            out.x = q.x, out.y = q.y, out.z = q.z;
            out.r = c.r, out.g = c.g, out.b = c.b, out.a = c.a;
            out.u = u0 + (corners[k][0] > 0 ? 0.25f : 0.0f);
            out.v = v0 + (corners[k][1] > 0 ? 0.25f : 0.0f);
        }
    }
    s.buffer->Unmap();
}

void RenderSpeedEffect()
{
    SpeedEffectState& s = g_speedEffect;
    Graphics* d = Graphics::GetInstance();
    Scene* scene = GetScene();
    if (!(s.strength > kSpeedEffectDrawThreshold) || !s.buffer || !d || !scene || !scene->camera)
        return;
    // The matrices and the vertex buffer are put back after the draw so that the caller's state
    // survives.
    const Matrix view = d->GetViewMatrix();
    const Matrix projection = d->GetProjectionMatrix();
    BufferObject* previous = d->GetCurrentVertexBuffer();
    // Positions are relative to the camera: the camera's view without its translation.
    Matrix cameraRelative = scene->camera->view;
    cameraRelative.SetTranslation(Vector3::Zero);
    d->SetViewMatrix(cameraRelative);
    d->SetProjectionMatrix(scene->projection);
    d->SetCurrentBuffer(s.buffer);
    d->SetCurrentBuffer(g_QuadIndexBuffer);
    d->SetPendingTexture(0, s.clouds);
    d->blendState = BlendState::Screen;
    d->rasterizerState = RasterizerState::CullNone;
    d->depthState = DepthState::TestLess;
    SetDeviceColor(d, Vector4(1.0f, 1.0f, 1.0f, 0.0f));
    // Six indices for each of the eight quads, 48 in total, taken from the shared quad index
    // buffer over the four vertices written per puff.
    d->DrawIndexedColorTex(DRAW_TRIANGLES, nullptr, nullptr, 6 * kSpeedPuffCount, Matrix::Identity);
    SetDeviceColor(d, Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    d->SetCurrentBuffer(previous);
    d->SetViewMatrix(view);
    d->SetProjectionMatrix(projection);
}
