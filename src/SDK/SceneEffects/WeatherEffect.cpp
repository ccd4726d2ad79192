/*
 * Simulates and draws rain, snow, lightning and the rainbow. The constructor writes all geometry
 * into one vertex buffer, and falling is done by moving one shared offset instead of the
 * particles. Update starts from baseEnvironment, builds the look of full rain and blends it into
 * the live atmosphere by density; it also drives the sounds, the bolts and the rainbow timer.
 * Render then reads the kind, density, offset, wind and bolts that Update left. The kind and
 * density may be set from outside, as RunWeatherCommand does.
 */
#include "SDK/SceneEffects/WeatherEffect.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/GpuProgram/GpuProgram.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/SceneEffects/AmbientHelpers.h"
#include "SDK/SceneEffects/ScreenEffects.h"
#include "SDK/math/Random.h"
#include "SDK/utils/SoundServices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

WeatherEffect* WeatherEffect::s_current = nullptr;

namespace
{
constexpr float kWeatherPi = std::numbers::pi_v<float>;

// High detail: the richer tiers (-1 and below) draw 4096 particles and load the ripples.
bool WeatherHighDetail() { return g_GraphicsInfo.qualityTier <= -1; }

void WeatherSetColor(Graphics* d, float r, float g, float b, float a) { SetDeviceColor(d, Vector4(r, g, b, a)); }
} // namespace

WeatherEffect::WeatherEffect()
{
    // The latest instance becomes the current one. The destructor clears the pointer just when it
    // still refers to itself, so deleting an older instance leaves a newer one registered.
    s_current = this;
    // Fixed for the object's lifetime, because the buffer's size and offsets are computed from it;
    // BuildBuffer must therefore come afterwards.
    particleCount = WeatherHighDetail() ? 4096 : 1024;
    if (Graphics::GetInstance())
    {
        BuildBuffer();
        dropTexture = LoadTexture("data/water/water_drop.tga", FilterState::Trilinear, WrapState::Clamp, false);
        flakeTexture = LoadTexture("data/water/snow_flake.tga", FilterState::Trilinear, WrapState::Clamp, false);
        lightningTexture = LoadTexture("data/water/lightning.tga", FilterState::Linear, WrapState::Clamp, false);
        rainbowTexture = LoadTexture("data/water/rainbow.tga", FilterState::Linear, WrapState::Clamp, false);
        if (WeatherHighDetail())
            rippleTexture = LoadTexture("data/water/ripples_N.tga", FilterState::Trilinear, WrapState::Repeat, false);
    }
    Reset();
}

WeatherEffect::~WeatherEffect()
{
    delete buffer;
    // Only the weather loads these names: they go with it, so a match leaves no texture behind.
    for (Texture2D* t : {dropTexture, flakeTexture, lightningTexture, rainbowTexture, rippleTexture})
        delete t;
    if (s_current == this)
        s_current = nullptr;
}

void WeatherEffect::BuildBuffer()
{
    // The buffer holds the two particle quads, then the instances at 16 bytes each, then two
    // lightning quads, then the rainbow strip. These are byte offsets, later passed to the draw
    // calls in place of pointers.
    lightningOffset = kInstanceOffset + particleCount * 16;
    rainbowOffset = lightningOffset + 2 * kLightningQuadBytes;
    // The fixed parts make up the 178 blocks of 16 bytes: 128 bytes of particle quads are 8, 160
    // bytes of lightning are 10, and 2560 bytes of rainbow are 160. With 1024 particles the buffer
    // takes 1202 * 16 = 19232 bytes.
    const uint32_t bytes = uint32_t(particleCount + 178) * 16;
    buffer = CreateVertexBuffer("WeatherEffect", bytes, false);
    auto* base = buffer ? static_cast<uint8_t*>(buffer->MapNext()) : nullptr;
    if (!base)
        return;
    std::memset(base, 0, bytes);
    // Four corners of x, y, u, v. The drop is a streak 0.12 wide and 1.2 high, the flake a square
    // of side 0.3. The drop's v runs from 1 at the top to 0, the flake's the other way.
    const float drop[16] = {-0.06f, 0.6f, 0, 1, 0.06f, 0.6f, 1, 1, -0.06f, -0.6f, 0, 0, 0.06f, -0.6f, 1, 0};
    const float flake[16] = {-0.15f, 0.15f, 0, 0, 0.15f, 0.15f, 1, 0, -0.15f, -0.15f, 0, 1, 0.15f, -0.15f, 1, 1};
    std::memcpy(base, drop, sizeof(drop));
    std::memcpy(base + kQuadBytes, flake, sizeof(flake));
    auto* instances = reinterpret_cast<float*>(base + kInstanceOffset);
    for (int i = 0; i < particleCount; ++i)
    {
        // Positions are drawn once and not rewritten afterwards; the fourth float is a separate
        // random value for the instance.
        Vector3 p;
        p.SetRandomInBox(kBoxHalfSize, kBoxHalfSize, kBoxHalfSize);
        instances[4 * i] = p.x, instances[4 * i + 1] = p.y, instances[4 * i + 2] = p.z;
        instances[4 * i + 3] = RandomRange(0.05f, 0.2f);
    }
    // Two lightning quads as strips of VertexPosTex, the left and the right half of the texture.
    auto* lightning = reinterpret_cast<float*>(base + lightningOffset);
    const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (int half = 0; half < 2; ++half)
        for (int c = 0; c < 4; ++c)
        {
            float* v = lightning + (half * 4 + c) * 5;
            v[0] = corners[c][0], v[1] = corners[c][1], v[2] = 0.0f;
            // The first quad spans u from 0 to 0.5 and the second from 0.5 to 1. Odd corners are
            // the right-hand ones.
            v[3] = 0.5f * half + ((c & 1) ? 0.5f : 0.0f);
            v[4] = c < 2 ? 0.0f : 1.0f;
        }
    // The rainbow: a half ring of outer radius 1 and inner radius 0.8.
    auto* rainbow = reinterpret_cast<float*>(base + rainbowOffset);
    for (int i = 0; i < 64; ++i)
    {
        // Dividing by 63 makes the last of the 64 pairs land on pi, so the arc runs from x = -1 to
        // x = 1 with both feet at y = 0. Alternating outer and inner points form a strip of 128
        // vertices.
        const float a = float(i) / 63.0f * kWeatherPi;
        float* outer = rainbow + (2 * i) * 5;
        float* inner = outer + 5;
        outer[0] = -std::cos(a), outer[1] = std::sin(a), outer[2] = 0.0f, outer[3] = 0.0f, outer[4] = 1.0f;
        inner[0] = -0.8f * std::cos(a), inner[1] = 0.8f * std::sin(a), inner[2] = 0.0f, inner[3] = 0.0f,
        inner[4] = 0.0f;
    }
    buffer->Unmap();
}

void WeatherEffect::Reset()
{
    offset = Vector3::Zero;
    fallDirection = Vector3(0.0f, -1.0f, 0.0f);
    wind = Quaternion();
    density = 0.0f;
    thunderTimer = 0.0f;
    flashTimer = 0.0f;
    flashLit = false;
    // The lowest value the timer can take, so no rainbow shows until enough rain has fallen.
    rainbowTimer = -1.0f;
    kind = WEATHER_CLEAR;
    // A negative value marks a free slot for SpawnLightning.
    for (Bolt& b : bolts)
        b.remaining = -1.0f;
}

void WeatherEffect::Update()
{
    const float dt = FrameTime;
    // A density written from a network message or the console may be anything: a non-number reads 0.
    density = std::isfinite(density) ? std::clamp(density, 0.0f, 1.0f) : 0.0f;

    // Rain charges the timer at a rate equal to its density, and other conditions drain it by one
    // per second. Forty seconds of rain at density 0.5 add 20, which then last about twenty
    // seconds of dry weather.
    if (density > 0.2f && kind == WEATHER_RAIN)
        rainbowTimer += density * dt;
    else
        rainbowTimer -= dt;
    // Keeps the timer between -1 and 60; written this way, a non-number also ends at -1.
    rainbowTimer = rainbowTimer > -1.0f ? std::min(rainbowTimer, 60.0f) : -1.0f;

    AtmosphereState* atmosphere = AtmosphereState::Get();
    // The live sun elevation is copied into the base first. Otherwise writing the base back below
    // would undo a change that other code made to it.
    if (atmosphere)
        baseEnvironment[ENV_SUN_ELEVATION] = atmosphere->current[ENV_SUN_ELEVATION];

    SoundServices& sound = GetSoundServices();
    // Clear weather restores the base look outright, silences the rain and drops any flash or bolt
    // under way. It returns before the particle field moves.
    if (kind == WEATHER_CLEAR)
    {
        if (atmosphere)
            atmosphere->current = baseEnvironment;
        sound.SetRainLoop(false, 0.0f, 1.0f);
        flashTimer = thunderTimer = 0.0f;
        flashLit = false;
        for (Bolt& b : bolts)
            b.remaining = -1.0f;
        return;
    }
    for (Bolt& b : bolts)
        if (b.remaining > 0.0f)
            b.remaining -= dt;

    // The target look is rebuilt from the base on each update. Applying these factors to the live
    // settings would compound them frame after frame.
    EnvSettings m = baseEnvironment;
    if (kind == WEATHER_RAIN)
    {
        m[14] *= 4.0f;
        m[11] = -50.0f;
        m[9] *= 4.0f;
        m[10] *= 8.0f;
        m[12] *= 0.5f;
        m[27] = 0.0f;
        // Words 32 to 35 are the fog colour and its alpha. Full rain takes them to 0, and the
        // blend by density carries the live alpha part of the way: a base alpha of 1 at density
        // 0.5 gives 0.5, under the 0.99 at which the sky panorama is cleared.
        for (int i = 32; i <= 35; ++i)
            m[i] = 0.0f;
        // Evens out the pairs 21/22, 23/24 and 25/26. Values of 1 and 2 average to 1.5, and the
        // second becomes 1.5 * 1.4 = 2.1. The second line needs the already averaged first word.
        for (int i = 21; i <= 25; i += 2)
        {
            m[i] = (m[i] + m[i + 1]) * 0.5f;
            m[i + 1] = m[i] * 1.4f;
        }
        m[38] *= 0.5f;

        // A flash starts when the thunder is less than 0.1 seconds away and lasts 0.25 seconds, so
        // light comes slightly before sound. By the time it ends, the thunder timer has normally
        // been set again, which prevents an immediate second flash.
        if (density > 0.5f)
        {
            if (flashTimer > 0.0f)
            {
                flashTimer -= dt;
                // The sign of the sine switches the light on and off about four times over the
                // 0.25 seconds.
                flashLit = std::sin(flashTimer * 100.0f) >= 0.0f;
                SpawnLightning();
            }
            else if (thunderTimer < 0.1f)
                flashTimer = 0.25f;
        }
        const float effectsVolume = GetSoundEffectsVolume();
        // Thunder needs far less rain than the flash does, so between densities 0.01 and 0.5 it is
        // heard without lightning. The timer is 0 after Reset or clear weather, so the first
        // thunder comes at once.
        if (density > 0.01f)
        {
            thunderTimer -= dt;
            if (thunderTimer < 0.0f)
            {
                thunderTimer = RandomRange(30.0f, 60.0f);
                // Ranges from about half the effects volume in faint rain to twice that volume at
                // density 1. A muted game still uses up the timer and the random draws.
                const float volume = (density * 1.5f + 0.5f) * effectsVolume;
                const int which = int(RandomInt(2));
                if (volume > 0.0f)
                    sound.PlayThunder(which, volume, density * 0.6f + 0.4f);
            }
        }
        // These factors multiply the rain's own: word 14 reaches 4 * 5 = 20 times the base, while
        // word 12 goes from half back to its base value.
        if (flashTimer > 0.0f && flashLit)
        {
            m[14] *= 5.0f;
            m[13] *= 5.0f;
            m[12] *= 2.0f;
            for (int i = 21; i <= 26; ++i)
                m[i] *= 2.0f;
            m[38] *= 5.0f;
        }
        // The loop's volume follows the density, for instance 0.125 of the effects volume at
        // density 0.5, where the last argument is exactly 1.
        if (effectsVolume == 0.0f || !(density > 0.01f))
            sound.SetRainLoop(false, 0.0f, 1.0f);
        else
            sound.SetRainLoop(true, effectsVolume * density * 0.25f, density * 0.5f + 0.75f);
        // The chance of one screen drop per update is 45 percent at density 0.5 and 90 percent at
        // density 1. It is tied to updates, not to seconds.
        if (density * 90.0f > float(RandomInt(100)))
            AddScreenDrops(kScreenDropKind, 1);
    }
    // Snow leaves the target equal to the base, so this blend then just writes the base back.
    if (atmosphere)
        EnvSettings::Lerp(atmosphere->current, baseEnvironment, m, density);

    Scene* scene = GetScene();
    const float t = scene ? scene->sceneTime : 0.0f;
    // Both angles sway within 45 degrees either way, one over roughly 31 seconds and the other
    // over roughly 126.
    wind.SetEuler(std::sin(0.2f * t) * kWeatherPi * 0.25f, std::sin(0.05f * t) * kWeatherPi * 0.25f, 0.0f);
    fallDirection = Quaternion::Multiply(Quaternion::FromAngleX(-kWeatherPi * 0.5f), wind).GetForward();
    // The wind is applied in one of two places. Rain falls straight down inside the box and Render
    // turns the whole box by the wind. Snow already carries the wind in its fall direction, so the
    // rotation is reset to avoid applying it twice. Rain falls at 5 to 10 units per second
    // depending on density, snow at 2.
    if (kind == WEATHER_RAIN)
    {
        fallDirection = Vector3(0.0f, -1.0f, 0.0f);
        offset += fallDirection * ((density * 5.0f + 5.0f) * dt);
    }
    else
    {
        offset += fallDirection * (2.0f * dt);
        wind = Quaternion();
    }
    // Whole box widths are dropped to keep the offset small and precise however long the weather
    // lasts. With a half size of 10, an offset of -20.5 becomes -0.5.
    const float span = 2.0f * boxHalfSize;
    offset = Vector3(std::fmod(offset.x, span), std::fmod(offset.y, span), std::fmod(offset.z, span));
}

void WeatherEffect::SpawnLightning()
{
    // Picks 0 to 4 slots to try. This runs on each update of a flash, so later calls fill slots
    // that are free while running bolts are left alone.
    const int n = int((GlobalRandom().NextU64() >> 32) % 5);
    Scene* scene = GetScene();
    const Camera* camera = scene ? scene->camera : nullptr;
    const Vector3 eye = camera ? camera->position : Vector3::Zero;
    const Quaternion orientation = camera ? camera->orientation : Quaternion();
    for (int i = 0; i < n && i < kBolts; ++i)
    {
        Bolt& b = bolts[i];
        if (!(b.remaining < 0.0f))
            continue;
        Quaternion q = orientation;
        // Up to 45 degrees either way from the view direction keeps bolts roughly in front of the
        // camera.
        q.RotateY(RandomRange(-kWeatherPi * 0.25f, kWeatherPi * 0.25f));
        q.RotateX(RandomRange(-kWeatherPi * 0.25f, kWeatherPi * 0.25f));
        Vector3 h = q.GetForward();
        h.y = 0.0f;
        // Looking straight up or down leaves no horizontal part to normalise, so a fixed forward
        // direction steps in.
        h = h.LengthSquared() > 0.0f ? h.Normalized() : Vector3::Forward;
        Matrix m = Matrix::FromDirection(h);
        // The quad's corners lie at -1 and 1, so d is half the width and k half the height. A bolt
        // is thus two to four times as tall as it is wide.
        const float d = RandomRange(0.01f, 0.2f) * kSkyDistance;
        const float k = RandomRange(2.0f, 4.0f) * d;
        for (int c = 0; c < 3; ++c)
        {
            m.m[c] *= d;       // row 0 across
            m.m[4 + c] *= k;   // row 1 up
            m.m[8 + c] *= d;   // row 2
        }
        // Leans the bolt by up to 30 degrees. The rows are already scaled, so the mix turns the
        // unit quad before it is stretched, which skews the shape.
        const float roll = RandomRange(-kWeatherPi / 6.0f, kWeatherPi / 6.0f);
        const float cs = std::cos(roll), sn = std::sin(roll);
        for (int c = 0; c < 3; ++c)
        {
            const float r1 = m.m[c], r2 = m.m[4 + c];
            m.m[c] = r1 * cs + r2 * sn;
            m.m[4 + c] = r2 * cs - r1 * sn;
        }
        Vector3 p = eye + h * RandomRange(0.0f, kSkyDistance * 0.5f);
        // Raises the centre by half the height, which puts the foot of an unrolled bolt at the
        // camera's height.
        p.y += k;
        m.SetTranslation(p);
        b.transform = m;
        b.textureHalf = int(RandomInt(2));
        // Both start equal so that remaining / lifetime runs from 1 down to 0 in RenderBolts;
        // flashCount gives one to three pulses over that time.
        b.lifetime = b.remaining = RandomRange(0.1f, 0.5f);
        b.flashCount = float(1 + RandomInt(3));
    }
}

int WeatherEffect::VisibleParticleCount() const
{
    // Checked again here because the density can be written from outside after Update cleaned it.
    // Density 0.5 with 4096 particles gives 2048.
    const float d = std::isfinite(density) ? density : 0.0f;
    return std::clamp(int(float(particleCount) * d), 0, particleCount);
}

float WeatherEffect::RainbowAlpha(const Vector3& l) const
{
    if (!(rainbowTimer > 0.0f))
        return 0.0f;
    const float h = std::max(0.0f, l.y);
    // The rainbow needs l.y strictly between 0 and 0.9. The sine below fades it in and out across
    // that range, with its peak at 0.45.
    if (h >= 0.9f || h <= 0.0f)
        return 0.0f;
    const float s = std::sin(h * kWeatherPi / 0.9f);
    // A timer of 15 at the peak in dry weather gives 15 / 60 = 0.25. Rain suppresses the rainbow
    // completely from density 0.2 upwards, and the final cap is 0.5.
    const float alpha = std::clamp(rainbowTimer / 60.0f, 0.0f, 1.0f) * s * std::clamp(1.0f - density * 5.0f, 0.0f, 1.0f);
    return std::min(alpha, 0.5f);
}

void WeatherEffect::DrawParticles(int instances, int quadOffset, float shape, const Matrix& billboard,
                                  const Vector3* fieldOffset)
{
    Graphics* d = Graphics::GetInstance();
    GpuProgram* program = d && d->renderer ? d->renderer->weatherProgram : nullptr;
    if (!program || instances <= 0 || !buffer)
        return;
    Scene* scene = GetScene();
    const Vector3 eye = scene && scene->camera ? scene->camera->position : Vector3::Zero;
    d->BindProgram(program);
    if (UniformData<Vector4>* params = program->GetParams())
    {
        for (int r = 0; r < 3; ++r)
            params->Set(r, Vector4(billboard.m[4 * r], billboard.m[4 * r + 1], billboard.m[4 * r + 2], 0.0f));
        // The camera's position is subtracted because Render centres the box on the camera. A
        // caller may pass its own field offset in place of the shared one.
        params->Set(3, Vector4((fieldOffset ? *fieldOffset : offset) - eye, 0.0f));
        // For a half size of 10 the first three values are 10, 20 and 0.05: the half size, the
        // full width and the inverse of that width.
        params->Set(4, Vector4(boxHalfSize, 2.0f * boxHalfSize, 0.5f / boxHalfSize, shape));
    }
    // The pointers are byte offsets into the bound vertex buffer, so the caller must have bound it
    // beforehand, as Render does.
    d->SetQuadInstanceStreams(reinterpret_cast<const void*>(uintptr_t(quadOffset)),
                              reinterpret_cast<const void*>(uintptr_t(kInstanceOffset)));
    // Draws the first `instances` records; changing the density therefore needs no rewrite of the
    // buffer.
    d->DrawIndexed16Instanced(DRAW_TRIANGLES, nullptr, 6, instances);
}

void WeatherEffect::Render()
{
    Graphics* d = Graphics::GetInstance();
    Scene* scene = GetScene();
    if (!d || !buffer || !scene || !scene->camera)
        return;
    const Camera& camera = *scene->camera;
    BufferObject* previousBuffer = d->GetCurrentVertexBuffer();
    const Matrix savedView = d->GetViewMatrix();
    const Matrix savedProjection = d->GetProjectionMatrix();
    const int n = VisibleParticleCount();
    if (kind != WEATHER_CLEAR && n > 0)
    {
        // The rows of the billboard matrix are right, up and forward, taken from the camera except
        // for the rain's vertical axis.
        const Vector4 tint = GetSunTint(1.0f);
        // Both face the camera: rain streaks stand along the fall (the box's y), flakes are screen-aligned.
        Matrix billboard = Matrix::Identity;
        const bool rain = kind == WEATHER_RAIN;
        const Vector3 up = rain ? Vector3::Up : camera.up;
        for (int c = 0; c < 3; ++c)
        {
            billboard.m[c] = c == 0 ? camera.right.x : (c == 1 ? camera.right.y : camera.right.z);
            billboard.m[4 + c] = c == 0 ? up.x : (c == 1 ? up.y : up.z);
            billboard.m[8 + c] = c == 0 ? camera.forward.x : (c == 1 ? camera.forward.y : camera.forward.z);
        }
        d->SetPendingTexture(0, rain ? dropTexture : flakeTexture);
        // Drops become more transparent as the rain thickens, from 0.5 towards 0.25 at density 1,
        // which offsets their growing number.
        WeatherSetColor(d, tint.x, tint.y, tint.z, rain ? 0.5f - density * 0.25f : 0.0f);
        // The box lives in the wind's frame, centred on the camera.
        d->SetViewMatrix(Matrix::Multiply(camera.view, MakeRotationTranslationMatrix(wind, camera.position)));
        d->SetProjectionMatrix(scene->projection);
        d->blendState = BlendState::AlphaBlend;
        d->rasterizerState = RasterizerState::CullNone;
        d->depthState = DepthState::TestLess;
        d->SetCurrentBuffer(buffer);
        d->SetCurrentBuffer(g_QuadIndexBuffer);
        DrawParticles(n, rain ? 0 : kQuadBytes, rain ? 0.0f : 1.0f, billboard);
        // Restored before the bolts and the rainbow, which are placed in world space and must not
        // be turned with the wind.
        d->SetViewMatrix(savedView);
        d->SetProjectionMatrix(savedProjection);
        WeatherSetColor(d, 1.0f, 1.0f, 1.0f, 1.0f);
    }
    if (kind == WEATHER_RAIN)
        RenderBolts(scene->projection);
    RenderRainbow();
    WeatherSetColor(d, 1.0f, 1.0f, 1.0f, 1.0f);
    d->SetCurrentBuffer(previousBuffer);
}

void WeatherEffect::RenderBolts(const Matrix& cameraProjection)
{
    // Render has already checked the device and the buffer, so neither is tested again here.
    Graphics* d = Graphics::GetInstance();
    d->SetProjectionMatrix(cameraProjection);
    d->rasterizerState = RasterizerState::CullNone;
    d->blendState = BlendState::Screen;
    d->depthState = DepthState::TestLess;
    d->SetPendingTexture(0, lightningTexture);
    d->SetCurrentBuffer(buffer);
    for (const Bolt& b : bolts)
    {
        if (!(b.remaining > 0.0f) || !(b.lifetime > 0.0f))
            continue;
        // Starts and ends dark with flashCount peaks between. With two pulses the bolt is
        // brightest at three quarters and one quarter of its lifetime and dark at the half.
        const float f = std::fabs(std::sin(b.flashCount * kWeatherPi * b.remaining / b.lifetime));
        WeatherSetColor(d, 1.1f * f, f, 2.0f * f, 0.0f);
        // The second quad follows kLightningQuadBytes after the first, so textureHalf selects
        // which half of the texture is shown.
        d->DrawStripPosTex(reinterpret_cast<const void*>(uintptr_t(lightningOffset + b.textureHalf * kLightningQuadBytes)),
                           4, b.transform);
    }
    WeatherSetColor(d, 1.0f, 1.0f, 1.0f, 1.0f);
}

void WeatherEffect::RenderRainbow()
{
    Graphics* d = Graphics::GetInstance();
    // Used without a null test: Render returns early when the device, scene or camera is missing.
    Scene* scene = GetScene();
    const Vector3 l = GetMainLightDirection();
    const float alpha = RainbowAlpha(l);
    if (!(alpha > 0.001f))
        return;
    // Only the horizontal direction of the light matters for placing the arc. With the light
    // straight overhead there is none, so a fixed forward direction is used.
    Vector3 g(l.x, 0.0f, l.z);
    g = g.LengthSquared() > 0.0f ? g.Normalized() : Vector3::Forward;
    Matrix m = Matrix::FromDirection(g);
    // The unit half ring becomes 0.6 sky distances to either side and 0.45 high.
    const float scales[3] = {kSkyDistance * 0.6f, kSkyDistance * 0.45f, kSkyDistance * 0.6f};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            m.m[4 * r + c] *= scales[r];
    // Placed against the light's horizontal direction, with the feet of the arc at the camera's
    // height.
    m.SetTranslation(scene->camera->position - g * (kSkyDistance * 0.75f));
    d->rasterizerState = RasterizerState::CullNone;
    d->blendState = BlendState::Screen;
    d->depthState = DepthState::TestLess;
    d->SetPendingTexture(0, rainbowTexture);
    d->SetCurrentBuffer(buffer);
    WeatherSetColor(d, alpha, alpha, alpha, 0.0f);
    d->DrawStripPosTex(reinterpret_cast<const void*>(uintptr_t(rainbowOffset)), kRainbowVertices, m);
}

bool RunWeatherCommand(const char* kindName, const char* densityText)
{
    WeatherEffect* weather = WeatherEffect::GetCurrent();
    if (!weather || !kindName)
        return false;
    // The position in this table becomes the kind, so the order has to match the WEATHER_
    // constants.
    static const char* const kNames[3] = {"clear", "rain", "snow"};
    int kind = -1;
    for (int i = 0; i < 3; ++i)
        if (std::strcmp(kindName, kNames[i]) == 0)
            kind = i;
    if (kind < 0)
        return false;
    // Used when no density is given. The weather object is not touched until the parsing below has
    // succeeded, so a rejected command changes nothing.
    float value = 0.5f;
    if (densityText && *densityText)
    {
        char* end = nullptr;
        value = std::strtof(densityText, &end);
        // Text with anything after the number, such as "0.7x", is refused. The finite test is
        // needed because strtof accepts "inf" and "nan".
        if (end == densityText || *end != '\0' || !std::isfinite(value))
            return false;
    }
    // A density of 3 becomes 1. Clear weather forces 0 whatever valid number was given.
    value = kind == WEATHER_CLEAR ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    weather->kind = kind;
    weather->density = value;
    // The match's weather blend would write its own target back over the console's at its next step.
    if (GameMode* mode = GetCurrentGameMode())
        mode->SetWeatherState(kind, value);
    return true;
}
