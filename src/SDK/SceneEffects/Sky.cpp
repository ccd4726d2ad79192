/*
 * Holds the sky's shared state and draws the sky in two stages: the scattering goes into a small
 * panorama target, and the dome then samples that target together with the map's sky texture.
 * InitSky sets the first parameter record, a map start swaps textures through a reference-counted
 * slot, and UpdateSky moves the cloud phase. In a frame, RenderSkyPanorama has to come before
 * DrawSkyDome for the dome to show the current uniforms. The quality tier decides the panorama's
 * size and format, whether the IBL texture is loaded, and whether the cloud layer runs.
 */
#include "SDK/SceneEffects/Sky.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/Graphics/RenderBufferOGL.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/SceneEffects/CloudLayer.h"
#include "SDK/Water/Water.h"
#include "SDK/math/Random.h"
#include "SDK/math/Vector4.h"

#include <cmath>

const SkyParams SkyStartupParams = {{8.0f, 4.0f, 1.0f, 0.5f, 0.006f, 0.003f, 0.005f, 0.004f, 0.125f, 0.125f, 0.25f,
                                     0.5f, 2.0f, -0.5f, 0.63f, 0.62f, 0.65f, 1.0f, 0.98f, 0.9f, 1.0f, 1.0f}};
// Differs from the start-up record in four words: words 2 and 3 are 2 and 1 instead of 1 and 0.5,
// and words 12 and 13 are 4 and -3 instead of 2 and -0.5. Of these, just words 2 and 3 are handed
// to the renderer.
const SkyParams SkyMapParams = {{8.0f, 4.0f, 2.0f, 1.0f, 0.006f, 0.003f, 0.005f, 0.004f, 0.125f, 0.125f, 0.25f,
                                 0.5f, 4.0f, -3.0f, 0.63f, 0.62f, 0.65f, 1.0f, 0.98f, 0.9f, 1.0f, 1.0f}};

SkyState& GetSkyState()
{
    // Built on the first call. Its default record is a copy of SkyStartupParams, which consists of
    // constants and so is ready even for a call made during static initialisation.
    static SkyState state;
    return state;
}

void SetSkyParams(const SkyParams& params)
{
    // Stored before the renderer is looked up, so the record and the four draws take effect
    // without a graphics device too.
    GetSkyState().params = params;
    // Every record change consumes four draws of the shared sequence.
    for (int i = 0; i < 4; ++i)
        (void)GlobalRandom().NextU64();
    if (Graphics* d = Graphics::GetInstance(); d && d->renderer)
    {
        const float* w = params.words;
        d->renderer->SetSkyDomeParams(Vector4(w[0], w[1], w[2], w[3]), Vector4(w[8], w[9], w[10], w[11]));
    }
}

namespace
{
// Moves the sky's reference from the held texture to `next`. The old texture is deleted only when no holder
// is left; one that something else still holds keeps living (and its GPU copy).
void SkyHoldTexture(Texture2D*& slot, Texture2D* next)
{
    // Reloading the texture already held changes no count.
    if (next == slot)
        return;
    // The null texture is left out of the counting both here and on release, so its count stays
    // balanced and this code does not delete it. The new texture gains its reference before the
    // old one loses its own.
    if (next && next != Graphics::NullTexture())
        next->AddReference();
    Texture2D* old = slot;
    slot = next;
    if (old && old != Graphics::NullTexture())
    {
        old->ReleaseReference();
        if (old->referenceCount <= 0)
            delete old;
    }
}

// The GPU tier is passed as a fixed 2, which leaves the quality tier to decide: -1 or lower gives
// high range.
bool SkyHighRange() { return SkyLoadsIblTexture(2, g_GraphicsInfo.qualityTier); }
}

void InitSky()
{
    CreateSkyPanoramaBuffer();
    SetSkyParams(SkyStartupParams);
    // Registers the cloud switch with the console from the first scene on.
    (void)SkyCloudsEnabled();
    if (Scene* scene = GetScene())
        scene->SetFrozenView(false);
}

void ReleaseSky()
{
    SkyState& s = GetSkyState();
    delete s.panorama;
    // Nulling the pointer lets a second release pass without effect and makes
    // CreateSkyPanoramaBuffer build a new target later.
    s.panorama = nullptr;
    ReleaseMapSkyTextures();
}

void ReleaseMapSkyTextures()
{
    SkyState& s = GetSkyState();
    SkyHoldTexture(s.skyTexture, nullptr);
    SkyHoldTexture(s.iblTexture, nullptr);
    // The clouds were built for the map's terrain.
    ReleaseCloudLayer();
}

void LoadMapSkyTextures(const char* skyName, const char* iblName)
{
    SkyState& s = GetSkyState();
    Texture2D* sky = nullptr;
    // A null or empty name counts as no name. If the default texture fails to load as well, the
    // slot ends up null, and the old texture still loses the sky's reference.
    if (skyName && skyName[0])
        sky = LoadTexture(skyName, FilterState::Linear, WrapState::Repeat, false);
    if (!sky)
        sky = LoadTexture(SKY_DEFAULT_TEXTURE, FilterState::Linear, WrapState::Repeat, false);
    SkyHoldTexture(s.skyTexture, sky);
    s.cloudScroll = 0.0f;
    // By now the sky texture is swapped and the scroll restarted; leaving here keeps whatever the
    // IBL slot already held.
    if (!SkyLoadsIblTexture(2, g_GraphicsInfo.qualityTier))
        return;
    Texture2D* ibl = nullptr;
    if (iblName && iblName[0])
        ibl = LoadRawTexture(iblName);
    if (!ibl)
        ibl = LoadRawTexture(SKY_DEFAULT_IBL);
    SkyHoldTexture(s.iblTexture, ibl);
    // Scene-level, not map-level: the passes over the map's textures leave it alone.
    if (ibl)
        ibl->tag = 0;
}

bool CreateSkyPanoramaBuffer()
{
    SkyState& s = GetSkyState();
    const bool extended = g_GraphicsInfo.ssrEnabled;
    if (s.panorama && (s.panorama->color1 != nullptr) == extended)
        return false;
    delete s.panorama;
    // Cleared before the attempt to create a new one, so a failure leaves null, which
    // RenderSkyPanorama tests for and DrawSkyDome turns into an unbound texture.
    s.panorama = nullptr;
    if (!Graphics::GetInstance())
        return false;
    const SkyPanoramaSize size = GetSkyPanoramaSize(g_GraphicsInfo.qualityTier);
    const int32_t format = SkyHighRange() ? g_GraphicsInfo.renderTargetFormat : kFormatSRGBA8_2;
    s.panorama = RenderBufferOGL::Create(size.width, size.height, ATTACH_TEXTURE, 0, 0, format, FilterState::Linear,
                                         0, nullptr, extended, format);
    if (!s.panorama)
        return false;
    // The second colour target exists just when the reflection switch is on, hence the null test
    // in the loop.
    for (Texture2D* t : {s.panorama->color0, s.panorama->color1})
        if (t)
        {
            t->SetWrapState(WrapState::Clamp);
            t->SetFilterState(FilterState::Linear);
        }
    return true;
}

void RenderSkyPanorama(bool uniformsChanged)
{
    // Runs before the early return because a new target has no contents yet and must be painted
    // even when the uniforms stayed the same.
    const bool created = CreateSkyPanoramaBuffer();
    if (!uniformsChanged && !created)
        return;
    SkyState& s = GetSkyState();
    Graphics* d = Graphics::GetInstance();
    const AtmosphereState* a = AtmosphereState::Get();
    if (!s.panorama || !d || !d->renderer || !a)
        return;
    d->blendState = BlendState::Opaque;
    d->rasterizerState = RasterizerState::CullNone;
    d->depthState = DepthState::WriteOnly;
    d->stencilState = StencilState::Disabled;
    Color fog;
    GetFogColorBytes(a->current, fog);
    // Going through bytes quantises the colour: a channel of 0.5 becomes 127 and clears to about
    // 0.498. The clear alpha is 0 whatever the fog alpha is.
    const float clear[4] = {fog.r / 255.0f, fog.g / 255.0f, fog.b / 255.0f, 0.0f};
    const int32_t load = SkyPanoramaClears(a->current) ? RENDER_LOAD_CLEAR : 0;
    const int targets = s.panorama->color1 ? 2 : 1;
    for (int i = 0; i < targets; ++i)
    {
        s.panorama->SetClearColor(clear, i);
        s.panorama->SetColorLoadAction(load, i);
    }
    d->BeginRenderPass(s.panorama);
    // The argument picks the variant: 0 for one colour target, 1 for two. DrawSkyDome passes 2 for
    // the forward dome.
    d->renderer->DrawSky(s.panorama->color1 ? 1 : 0);
}

// Elements 12 to 14 hold the translation of the column-major view. The mirror touches elements 4
// to 7, so clearing and mirroring do not disturb each other.
void MakeSkyView(const float cameraView[16], bool mirrored, float out[16])
{
    for (int i = 0; i < 16; ++i)
        out[i] = cameraView[i];
    // The sky stays at the same distance wherever the camera is: no translation.
    out[12] = out[13] = out[14] = 0.0f;
    if (mirrored)
        MirrorSkyMatrix(out);
}

void DrawSkyDome()
{
    Graphics* d = Graphics::GetInstance();
    if (!d || !d->renderer)
        return;
    const SkyState& s = GetSkyState();
    // A deferred frame alone is not enough: the renderer must also be on its second set, otherwise
    // the dome is drawn with the forward program and its texture units.
    const bool deferred = Scene::IsDeferredFrame() && d->renderer->currentSet == &d->renderer->secondSet;
    const int panoramaUnit = deferred ? 4 : 0;
    const int skyUnit = deferred ? 5 : 2;
    // Matrices and the two texture units are saved here and put back at the end. The blend, depth
    // and rasterizer states set below are not restored.
    const Matrix savedProjection = d->GetProjectionMatrix();
    const Matrix savedView = d->GetViewMatrix();
    Texture2D* savedPanoramaUnit = d->GetBoundTexture(panoramaUnit);
    Texture2D* savedSkyUnit = d->GetBoundTexture(skyUnit);

    const Scene* scene = GetScene();
    const float fov = scene ? scene->fov : SCENE_DEFAULT_FOV;
    const Water* water = Water::GetCurrent();
    const bool mirrored = water && water->reflectionTarget && d->GetCurrentRenderBuffer() == water->reflectionTarget;
    Matrix view;
    MakeSkyView(savedView.m, mirrored, view.m);
    // The view has no translation, so a far plane of 2 serves at any camera position. An aspect
    // that is zero, negative or not a number falls back to 1.
    d->SetProjectionMatrix(Matrix::MakePerspective(fov, RenderAspect > 0.0f ? RenderAspect : 1.0f, 0.0001f, 2.0f));
    d->SetViewMatrix(view);
    d->BindTexture(s.panorama ? s.panorama->color0 : nullptr, panoramaUnit);
    d->BindTexture(s.skyTexture, skyUnit);
    d->depthState = DepthState::TestLessEqual;
    d->blendState = BlendState::Opaque;
    d->rasterizerState = RasterizerState::CullNone;
    if (deferred)
        d->renderer->DrawSkyComposite();
    else
        d->renderer->DrawSky(2);
    d->SetProjectionMatrix(savedProjection);
    d->SetViewMatrix(savedView);
    d->BindTexture(savedSkyUnit, skyUnit);
    d->BindTexture(savedPanoramaUnit, panoramaUnit);
}

bool SkyHasCloudLayer() { return SkyCloudsEnabled() && CloudLayerRuns(g_GraphicsInfo.qualityTier); }

void SkyRebuild(uint32_t seed, float baseHeight)
{
    if (!SkyHasCloudLayer())
        return;
    // A count of zero or less means the layer has not been made yet; it must exist before
    // GenerateClouds fills it.
    if (GetCloudLayerState().cloudCount <= 0)
        InitCloudLayer(CloudLayerState::kClouds);
    GenerateClouds(seed, baseHeight);
}

void SkyUpdate() { ResetSceneUniformDetectors(); }

void SetSkyCloudScrollSpeed(float phasePerSecond)
{
    GetSkyState().cloudScrollSpeed = std::isfinite(phasePerSecond) ? phasePerSecond : 0.0f;
}

void UpdateSky(float dt)
{
    SkyState& state = GetSkyState();
    if (!std::isfinite(dt))
        dt = 0.0f;
    // At the default speed of 0.0016 a full turn takes 625 seconds. A phase of 0.9995 advanced by
    // one second gives 1.0011 and wraps to 0.0011.
    float phase = std::fmod(state.cloudScroll + state.cloudScrollSpeed * dt, 1.0f);
    // fmod keeps the sign; a negative speed still leaves the phase in [0, 1).
    if (phase < 0.0f)
        phase += 1.0f;
    // Adding 1 to a tiny negative phase can round to exactly 1.0, which lies outside the range.
    // The negated test also sends a non-number to 0.
    if (!(phase < 1.0f))
        phase = 0.0f;
    state.cloudScroll = phase;
}

Color GetFogColorBytes(const EnvSettings& env, Color& out)
{
    // For example, 0.5 gives 127.5 and truncates to 127, while 1.2 gives 306 and is clamped to
    // 255. Clamping comes before the cast because converting an out-of-range float to a byte is
    // undefined.
    auto byte = [](float unit) {
        const float x = unit * 255.0f;
        return static_cast<uint8_t>(x > 0.0f ? (x < 255.0f ? x : 255.0f) : 0.0f);
    };
    out = Color(byte(env[ENV_AMBIENT]), byte(env[ENV_AMBIENT + 1]), byte(env[ENV_AMBIENT + 2]), 0);
    return out;
}

bool SkyPanoramaClears(const EnvSettings& env) { return env[ENV_AMBIENT + 3] >= 0.99f; }

SkyPanoramaSize GetSkyPanoramaSize(int detailLevel)
{
    // Level -2 gives 1024 x 256, level 0 gives 512 x 128.
    const int base = detailLevel <= -2 ? 512 : 256;
    return {2 * base, base / 2};
}

void MirrorSkyMatrix(float m[16])
{
    for (int i = 4; i < 8; ++i)
        m[i] = -m[i];
}

// With GPU tier 2, level -1 loads the texture and level 0 does not; tier 1 refuses it even at
// level -2.
bool SkyLoadsIblTexture(int gpuTier, int detailLevel) { return gpuTier != 1 && detailLevel <= -1; }
