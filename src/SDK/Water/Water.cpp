#include "SDK/Water/Water.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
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

namespace
{
// The margin the ground must keep above the sea's top at distance d: 1 m, plus 64 depth steps of a 24-bit
// buffer there (a step is about d^2 / (near * 2^24)), so that where both are drawn the ground wins by far.
float WaterDiscMargin(float d, float nearPlane)
{
    return 1.0f + 64.0f * d * d / (std::max(nearPlane, 1e-3f) * 16777216.0f);
}

// The patch index range under [x0, x1] x [z0, z1]; false when any of it lies outside the grid.
bool WaterPatchRange(const GeoTerrain& t, float x0, float z0, float x1, float z1, int32_t r[4])
{
    const float size = t.GetPatchSize();
    const int32_t p = t.GetPatchesPerSide();
    if (p <= 0 || !(size > 0.0f))
        return false;
    const Vector3& o = t.GetOrigin();
    const float span = size * float(p);
    if (!(x0 >= o.x && z0 >= o.z && x1 <= o.x + span && z1 <= o.z + span))
        return false;
    r[0] = std::clamp(int32_t(std::floor((x0 - o.x) / size)), 0, p - 1);
    r[1] = std::clamp(int32_t(std::floor((x1 - o.x) / size)), 0, p - 1);
    r[2] = std::clamp(int32_t(std::floor((z0 - o.z) / size)), 0, p - 1);
    r[3] = std::clamp(int32_t(std::floor((z1 - o.z) / size)), 0, p - 1);
    return true;
}

// True when every drawn point of the terrain over the box stands at least `top` high: all its patches are
// drawn this frame and their lowest samples reach `top`.
bool WaterGroundAbove(const GeoTerrain& t, float x0, float z0, float x1, float z1, float top)
{
    int32_t r[4];
    if (!WaterPatchRange(t, x0, z0, x1, z1, r))
        return false;
    const int32_t p = t.GetPatchesPerSide();
    for (int32_t pz = r[2]; pz <= r[3]; ++pz)
        for (int32_t px = r[0]; px <= r[1]; ++px)
        {
            const GeoTerrainPatch* patch = t.GetPatch(pz * p + px);
            if (!patch || patch->currentLod < 0 || !(patch->bounds.centre.y - patch->bounds.half.y >= top))
                return false;
        }
    return true;
}

// True when the drawn ground within `reach` of the eye (horizontally, a square) stays below eye.y - reach. A
// drawn triangle covering a point of a patch drawn at level L has its corners among the patch's samples within
// 2^(L + 2) cells of it (its own cells at L, the stitching to a neighbour at L + 1), so the samples of that
// neighbourhood bound it from above.
bool WaterEyeClearsGround(const GeoTerrain& t, const Vector3& eye, float reach)
{
    int32_t r[4];
    if (!WaterPatchRange(t, eye.x - reach, eye.z - reach, eye.x + reach, eye.z + reach, r))
        return false;
    const int32_t p = t.GetPatchesPerSide();
    const float cell = t.GetCellSize();
    const Vector3& o = t.GetOrigin();
    const int32_t last = t.GetCellsPerSide();
    const float limit = eye.y - reach;
    for (int32_t pz = r[2]; pz <= r[3]; ++pz)
        for (int32_t px = r[0]; px <= r[1]; ++px)
        {
            // An undrawn patch clips nothing (the ground a ray to a left-out part crosses is drawn: see
            // WaterPathDrawn).
            const GeoTerrainPatch* patch = t.GetPatch(pz * p + px);
            if (!patch || patch->currentLod < 0 || patch->bounds.centre.y + patch->bounds.half.y < limit)
                continue;
            const int32_t pad = 1 << std::clamp(patch->currentLod + 2, 2, kGeoTerrainMaxLevel + 2);
            const int32_t c0 = px * kGeoTerrainPatchCells, c1 = c0 + kGeoTerrainPatchCells;
            const int32_t r0 = pz * kGeoTerrainPatchCells, r1 = r0 + kGeoTerrainPatchCells;
            const int32_t x0 = std::max(c0, int32_t(std::floor((eye.x - reach - o.x) / cell)) - pad);
            const int32_t x1 = std::min({c1, last, int32_t(std::ceil((eye.x + reach - o.x) / cell)) + pad});
            const int32_t z0 = std::max(r0, int32_t(std::floor((eye.z - reach - o.z) / cell)) - pad);
            const int32_t z1 = std::min({r1, last, int32_t(std::ceil((eye.z + reach - o.z) / cell)) + pad});
            for (int32_t x = x0; x <= x1; ++x)
                for (int32_t z = z0; z <= z1; ++z)
                    if (!(t.GetGridHeight(x, z) < limit))
                        return false;
        }
    return true;
}

// True when every patch over the box spanning the eye and [x0, x1] x [z0, z1] that may be drawn from above is
// drawn this frame: a ray from the eye into that footprint meets the ground over those patches, and the
// terrain's choice of patches may lag the view by a frame or two at its edges.
bool WaterPathDrawn(const GeoTerrain& t, const Vector3& eye, float x0, float z0, float x1, float z1)
{
    int32_t r[4];
    if (!WaterPatchRange(t, std::min(x0, eye.x), std::min(z0, eye.z), std::max(x1, eye.x), std::max(z1, eye.z), r))
        return false;
    const int32_t p = t.GetPatchesPerSide();
    for (int32_t pz = r[2]; pz <= r[3]; ++pz)
        for (int32_t px = r[0]; px <= r[1]; ++px)
        {
            const GeoTerrainPatch* patch = t.GetPatch(pz * p + px);
            if (!patch || (patch->visibleFromAbove && patch->currentLod < 0))
                return false;
        }
    return true;
}
} // namespace

void ChooseWaterDiscRanges(const WaterMeshData& disc, int segments, int rings, const GeoTerrain* terrain,
                           const WaterDiscCull& view, std::vector<uint32_t>& ranges)
{
    ranges.clear();
    const uint32_t total = uint32_t(disc.indices.size());
    const int s = segments, n = rings;
    const bool laidOut = s >= 1 && n >= 2 && disc.positions.size() == size_t(3) * (1 + size_t(s) * n) &&
                         total == uint32_t((2 * n - 2) * (s + 2) + 2 * s + 2);
    const Vector3& e = view.eye;
    const float top = std::max(view.seaTop, 0.0f);
    const bool usable = laidOut && terrain && std::isfinite(e.x) && std::isfinite(e.y) && std::isfinite(e.z) &&
                        std::isfinite(top) && e.y > top + view.nearReach &&
                        WaterEyeClearsGround(*terrain, e, view.nearReach);
    if (!usable)
    {
        ranges.insert(ranges.end(), {0u, total});
        return;
    }
    auto add = [&ranges](uint32_t first, uint32_t count) {
        // A range that starts where the last one ended, or just past the two indices joining one band to the
        // next, continues it: the strip in between is the whole strip's own.
        const uint32_t end = ranges.empty() ? 0u : ranges[ranges.size() - 2] + ranges.back();
        if (!ranges.empty() && (first == end || first == end + 2))
            ranges.back() = first + count - ranges[ranges.size() - 2];
        else
            ranges.insert(ranges.end(), {first, count});
    };
    ranges.insert(ranges.end(), {0u, uint32_t(2 * s + 2)});
    auto vertex = [&](int segment, int ring) {
        const float* v = &disc.positions[size_t(3) * (1 + size_t(segment % s) * n + ring)];
        return Vector3(v[0] + view.offset.x, 0.0f, v[2] + view.offset.z);
    };
    for (int h = 1; h < n; ++h)
    {
        const uint32_t base = uint32_t(2 * s + 2 + (h - 1) * (2 * s + 4));
        int open = -1; // first quad of the run being kept
        for (int l = 0; l <= s; ++l)
        {
            bool keep = false;
            if (l < s)
            {
                const Vector3 q[4] = {vertex(l, h - 1), vertex(l, h), vertex(l + 1, h - 1), vertex(l + 1, h)};
                float x0 = q[0].x, x1 = q[0].x, z0 = q[0].z, z1 = q[0].z, far = 0.0f;
                for (const Vector3& v : q)
                {
                    x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), z0 = std::min(z0, v.z), z1 = std::max(z1, v.z);
                    far = std::max(far, (v - e).Length());
                }
                keep = !WaterGroundAbove(*terrain, x0, z0, x1, z1, top + WaterDiscMargin(far, view.nearPlane)) ||
                       !WaterPathDrawn(*terrain, e, x0, z0, x1, z1);
            }
            if (keep && open < 0)
                open = l;
            if (!keep && open >= 0)
            {
                add(base + uint32_t(2 * open), uint32_t(2 * (l - 1 - open) + 4));
                open = -1;
            }
        }
    }
    // Nothing left out: the whole strip (its last join draws nothing either way).
    if (ranges.size() == 2 && ranges[0] == 0 && ranges[1] + 2 == total)
        ranges[1] = total;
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
