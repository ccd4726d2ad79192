#include "SDK/Water/Water.h"
#include "SDK/GroundAssets/EnvObjects/EnvInstanceRenderer.h"

#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderBufferOGL.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/SceneEffects/AmbientHelpers.h"
#include "SDK/SceneEffects/WeatherEffect.h"

#include <algorithm>
#include <cmath>
#include <limits>

Water* Water::s_current = nullptr;

Water::Water()
{
    s_current = this;
    SetupRenderBuffers(true);
    // Lets the scene skip the reflection while nothing of the sea passes the depth test (null without
    // queries), on every tier: the reflection is a second picture of the hills and the sky, and on maps whose
    // ground hides the sea it was drawn every frame for nothing (a fifth of a software-rendered frame).
    if (!occlusionQuery && Graphics::GetInstance())
        occlusionQuery = OcclusionQueryOGL::Create();
    if (Graphics::GetInstance())
        bubbleTexture = HoldTexture(LoadTexture("data/water/water_bubble.tga", FilterState::LinearMipNearestAniso2,
                                                WrapState::Clamp, false));
}

Water::~Water()
{
    delete reflectionProps;
    delete reflectionTarget;
    delete model;
    // Made by the technique for this water alone; nothing else reads it once the water is gone.
    delete occlusionQuery;
    occlusionQuery = nullptr;
    DropTexture(bubbleTexture);
    SetExtraTexture(nullptr);
    if (s_current == this)
        s_current = nullptr;
}

bool Water::IsOccluded() const { return occlusionQuery && occlusionQuery->GetResult() == 0; }

float Water::WaveHeight(float x, float z) const
{
    const float v = (x + z) * 0.01f + waveTime * 0.25f;
    return waveAmplitude * std::fabs(2.0f * (v - std::floor(v)) - 1.0f);
}

float Water::GetHeight(float x, float z) const { return waveFunction ? waveFunction(x, z) : WaveHeight(x, z); }

float GetWaveHeight(float x, float z)
{
    const Water* water = Water::GetCurrent();
    return water ? water->WaveHeight(x, z) : 0.0f;
}

Texture2D* Water::HoldTexture(Texture2D* texture)
{
    if (texture && texture != Graphics::NullTexture())
        texture->AddReference();
    return texture;
}

void Water::DropTexture(Texture2D*& texture)
{
    if (texture && texture != Graphics::NullTexture())
    {
        texture->ReleaseReference();
        if (texture->referenceCount <= 0)
            delete texture;
    }
    texture = nullptr;
}

Color WaterColorFromMap(const float rgb[3])
{
    uint8_t c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::isnan(rgb[i]) ? 0 : uint8_t(std::lround(std::clamp(rgb[i], 0.0f, 255.0f)));
    return Color(c[0], c[1], c[2], 255);
}

void Water::SetExtraTexture(Texture2D* texture)
{
    if (texture == extraTexture)
        return;
    if (texture && texture != Graphics::NullTexture())
        texture->AddReference();
    Texture2D* old = extraTexture;
    extraTexture = texture;
    // Handed over, not made here: the terrain (or whoever loaded it) still owns it.
    if (old && old != Graphics::NullTexture())
        old->ReleaseReference();
}

void Water::UpdateDrift(float time, float dt)
{
    driftRotation.SetEuler(std::sin(0.11f * time) * 0.7853982f, std::sin(0.37f * time) * 0.7853982f, 0.0f);
    const Vector3 d = Quaternion::Multiply(Quaternion(0.7071f, 0.0f, 0.0f, 0.7071f), driftRotation).GetForward();
    if (std::isfinite(dt))
        driftOffset += d * (4.0f * dt);
    const WeatherEffect* weather = WeatherEffect::GetCurrent();
    const float box = weather ? 2.0f * weather->boxHalfSize : 0.0f;
    if (box > 0.0f)
    {
        driftOffset.x = std::fmod(driftOffset.x, box);
        driftOffset.y = std::fmod(driftOffset.y, box);
        driftOffset.z = std::fmod(driftOffset.z, box);
    }
}

Vector3 WaterBubbleFieldCentre(const Vector3& camera, float boxHalfSize)
{
    return Vector3(camera.x, std::min(-boxHalfSize, camera.y), camera.z);
}

void Water::RenderExtras()
{
    Graphics* d = Graphics::GetInstance();
    WeatherEffect* weather = WeatherEffect::GetCurrent();
    const Scene* scene = GetScene();
    if (!d || !weather || weather->particleCount <= 0 || !weather->buffer || !scene || !scene->camera)
        return;
    const Camera& camera = *scene->camera;
    // Screen-aligned sprites, like the snow's flakes.
    Matrix billboard = Matrix::Identity;
    const Vector3 axes[3] = {camera.right, camera.up, camera.forward};
    for (int r = 0; r < 3; ++r)
    {
        billboard.m[4 * r] = axes[r].x;
        billboard.m[4 * r + 1] = axes[r].y;
        billboard.m[4 * r + 2] = axes[r].z;
    }
    const Matrix savedView = d->GetViewMatrix();
    BufferObject* savedBuffer = d->GetCurrentVertexBuffer();
    const Vector3 centre = WaterBubbleFieldCentre(camera.position, weather->boxHalfSize);
    d->SetViewMatrix(Matrix::Multiply(camera.view, MakeRotationTranslationMatrix(driftRotation, centre)));
    d->blendState = BlendState::AlphaBlend;
    d->rasterizerState = RasterizerState::CullNone;
    d->depthState = DepthState::EffectsReadOnly;
    d->SetPendingTexture(0, bubbleTexture);
    SetDeviceColor(d, Vector4(1.0f, 1.0f, 1.0f, 0.0f));
    d->SetCurrentBuffer(weather->buffer);
    d->SetCurrentBuffer(g_QuadIndexBuffer);
    weather->DrawParticles(weather->particleCount, WeatherEffect::kQuadBytes, 1.0f, billboard, &driftOffset);
    SetDeviceColor(d, Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    d->SetViewMatrix(savedView);
    d->SetCurrentBuffer(savedBuffer);
}

WaterTargetSize GetReflectionTargetSize(int width, int height)
{
    int w = width / 2;
    int h = height / 2;
    while (w >= 1024 || h >= 1024)
    {
        w /= 2;
        h /= 2;
    }
    return {w < 1 ? 1 : w, h < 1 ? 1 : h};
}

float WaterAmplitudeForTravel(float distance, float dt)
{
    float speed = 0.0f;
    if (dt > 0.0f)
        speed = distance / dt;
    else if (distance > 0.0f)
        speed = std::numeric_limits<float>::infinity();
    if (!(speed == speed))
        speed = 0.0f;
    float f = (speed - 50.0f) / 50.0f;
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    return 1.0f - f * 0.999f;
}

int WaterDiscMeshForTerrainWidth(float fullWidth) { return fullWidth <= 4000.0f ? 1 : 2; }

void StepWaterAnimation(float& phase, int& frame, float rate, float dt)
{
    const float gain = rate * dt;
    if (!std::isfinite(gain))
        return;
    phase += gain;
    if (phase >= 1.0f)
    {
        frame = (frame + 1) % 60;
        phase -= std::floor(phase);
    }
}

int WaterGridSide(int targetCount)
{
    int n = targetCount > 0 ? static_cast<int>(std::floor(std::sqrt(static_cast<double>(targetCount)))) : 0;
    if (n > 180)
        n = 180;
    if (n % 2 == 0)
        ++n;
    return n;
}

WaterMeshData BuildWaterDiscMesh(int segments, int rings, float radius)
{
    WaterMeshData mesh;
    if (segments < 1 || rings < 1)
        return mesh;
    const int s = segments;
    const int n = rings;
    mesh.boundingRadius = radius;
    mesh.positions.reserve(3 * (1 + s * n));
    mesh.positions.insert(mesh.positions.end(), {0.0f, 0.0f, 0.0f});
    for (int j = 0; j < s; ++j)
    {
        const float a = j * 2.0f * 3.14159265f / s;
        for (int k = 0; k < n; ++k)
        {
            float r = radius;
            if (k < n - 1)
            {
                const float t = static_cast<float>(k + 1) / n;
                r = radius * (t < 0.666f ? 0.0666f * t : std::pow(t, 6.666f));
            }
            mesh.positions.insert(mesh.positions.end(), {r * std::sin(a), 0.0f, r * std::cos(a)});
        }
    }
    auto push = [&mesh](int i) { mesh.indices.push_back(static_cast<uint16_t>(i)); };
    for (int j = 0; j < s; ++j)
    {
        push(0);
        push(1 + j * n);
    }
    push(1);
    push(1);
    for (int h = 1; h < n; ++h)
    {
        for (int l = 0; l < s; ++l)
        {
            push(h + l * n);
            push(h + l * n + 1);
        }
        push(h);
        push(h + 1);
        push(h + 1);
        push(h + 2);
    }
    return mesh;
}

float WaterGridCoordinate(WaterGridSpacing rule, int i, int half)
{
    if (rule == WaterGridSpacing::Fine)
    {
        if (i <= 80 || half <= 80)
            return 2.0f * i;
        return 2.0f * std::floor((i - 80) * 0.5f / (half - 80) * 4500.0f);
    }
    if (half <= 0)
        return 0.0f;
    return 2.0f * std::floor(i * 0.5f / half * 4500.0f);
}

WaterMeshData BuildWaterGridMesh(int targetCount, WaterGridSpacing rule)
{
    WaterMeshData mesh;
    const int n = WaterGridSide(targetCount);
    const int half = n / 2;
    std::vector<float> c(n, 0.0f);
    for (int i = 1; i <= half; ++i)
    {
        c[half + i] = WaterGridCoordinate(rule, i, half);
        c[half - i] = -c[half + i];
    }
    mesh.positions.reserve(2 * n * n);
    for (int r = 0; r < n; ++r)
        for (int q = 0; q < n; ++q)
            mesh.positions.insert(mesh.positions.end(), {c[r], c[q]});
    mesh.indices.reserve(2 * n * n);
    for (int q = 0; q + 1 < n; ++q)
    {
        for (int k = q; k < n * n; k += n)
        {
            mesh.indices.push_back(static_cast<uint16_t>(k));
            mesh.indices.push_back(static_cast<uint16_t>(k + 1));
        }
        mesh.indices.push_back(mesh.indices.back());
        mesh.indices.push_back(static_cast<uint16_t>(q + 1));
    }
    mesh.boundingRadius = c[n - 1];
    return mesh;
}

int ChooseWaterTechnique(int detailLevel) { return detailLevel < 0 ? 2 : 1; }
