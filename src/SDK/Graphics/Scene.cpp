#include "SDK/Graphics/Scene.h"

#include "SDK/GFX/BooleanDamage.h"
#include "SDK/GFX/GameObjectGibs.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/Grass.h"
#include "SDK/GroundAssets/ProceduralForest/ProceduralForest.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/Particle.h"
#include "SDK/effect/particles/ParticleRenderer.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/GameServices.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/BufferObject/BufferObjectOGL.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/RenderBuffer.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/ScreenOverlayEffect.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/GFX/TrackTrail.h"
#include "SDK/SceneEffects/LensFlare.h"
#include "SDK/SceneEffects/NatureEffect.h"
#include "SDK/SceneEffects/ScreenEffects.h"
#include "SDK/SceneEffects/ShadowCascades.h"
#include "SDK/SceneEffects/AmbientHelpers.h"
#include "SDK/SceneEffects/CloudLayer.h"
#include "SDK/SceneEffects/Sky.h"
#include "SDK/SceneEffects/SpeedEffect.h"
#include "SDK/SceneEffects/WeatherEffect.h"
#include "SDK/GameObjects/Weapon/BulletsDrawer.h"
#include "SDK/sprite/Font.h"
#include "SDK/sprite/Lib2D.h"
#include "SDK/utils/FilePath.h"
#include "SDK/sprite/SpriteTables.h"
#include "SDK/Water/WaterTechniques.h"
#include "SDK/utils/Clock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>

namespace
{
Scene* s_scene = nullptr;
std::unique_ptr<ScreenOverlayEffect> s_overlay; // shared by the scenes of the run
std::unique_ptr<WeatherEffect> s_weather;       // the scenes' one weather
std::unique_ptr<Water> s_water;                 // the map scenes' one sea, made by the first map load
Texture2D* s_whiteTexture = nullptr;            // default white, from the set-up
// The white, black and transparent defaults, kept without a name once loaded (see SetupSceneResources).
Texture2D* s_namelessDefaults[3] = {};
constexpr int kLayerKey = 39; // engine key code that flips the debug layers
constexpr float kFovEaseRate = 10.0f;  // per second
constexpr float kZoomEaseRate = 2.25f; // per second
constexpr float kStatisticsLines = 9.0f;

float DetailScaleOf(float fov) { return std::clamp(std::sqrt(fov / SCENE_DEFAULT_FOV), 0.5f, 1.0f); }
}

void (*Scene::s_stepHook)(const char*) = nullptr;
float EnvFarDistance = 2000.0f;
float EnvNearDistance = 200.0f;
SceneLayers g_SceneLayers;
bool g_ViewFrozen = false;

Scene* GetScene() { return s_scene; }

namespace
{
const char* const kDefaultTextures[] = {"data/white.tga", "data/black.tga", "data/transparent.tga", "data/nmap.tga"};

bool IsLiveTexture(const Texture2D* texture)
{
    for (int i = 0; i < Texture2D::ManagedCount(); ++i)
        if (Texture2D::ManagedAt(i) == texture)
            return true;
    return false;
}
} // namespace

bool SetupSceneResources()
{
    // Everything made here is persistent: tag 0 keeps it from ReleaseUntaggedTextures.
    SetTextureTag(0);
    // The white, black and transparent defaults carry no name (see below). A repeated set-up (a device
    // restart dropped their GPU side) gives them their names back for its duration, so that every load of
    // those files in it, the overlay effect's too, finds and refills the same objects instead of leaving
    // them behind and making new ones.
    for (int i = 0; i < 3; ++i)
    {
        if (s_namelessDefaults[i] && !IsLiveTexture(s_namelessDefaults[i]))
            s_namelessDefaults[i] = nullptr; // deleted with the others (a test's or a restart's sweep)
        char base[64];
        RemoveFileExtension(kDefaultTextures[i], base, sizeof(base));
        if (s_namelessDefaults[i])
            s_namelessDefaults[i]->SetFileName(base);
    }
    static const float kFar[5] = {3500.0f, 2500.0f, 2000.0f, 1500.0f, 1000.0f};
    static const float kNear[5] = {350.0f, 250.0f, 200.0f, 150.0f, 100.0f};
    const int level = std::clamp(int(g_GraphicsInfo.qualityTier), -2, 2);
    EnvFarDistance = kFar[level + 2];
    EnvNearDistance = kNear[level + 2];
    // The overlay effect belongs to the tiers below 0; it takes the main target's rectangle.
    s_overlay.reset();
    if (g_GraphicsInfo.qualityTier < 0)
    {
        s_overlay = std::make_unique<ScreenOverlayEffect>();
        if (RenderBuffer* main = GetMainRenderBuffer())
            s_overlay->SetRect(0.0f, 0.0f, main->GetWidth(), main->GetHeight());
    }
    // The weather after the water and before the default textures; then the lens and screen effects.
    s_weather.reset();
    s_weather = std::make_unique<WeatherEffect>();
    LensFlare::Init();
    InitScreenEffects();
    // The speed puffs are a cloud-layer effect of the richer tiers.
    if (g_GraphicsInfo.qualityTier < 0)
        InitSpeedEffect();
    InitSky();
    bool ok = true;
    s_whiteTexture = nullptr;
    for (int i = 0; i < 4; ++i)
    {
        Texture2D* nameless = i < 3 ? s_namelessDefaults[i] : nullptr;
        Texture2D* texture =
            LoadTexture(kDefaultTextures[i], FilterState::NearestMipNearest, WrapState::Clamp, false);
        if (i < 3)
        {
            // Lookups by name never return them, so a later load of the same file makes its own texture.
            for (Texture2D* t : {nameless, texture})
                if (t)
                {
                    t->SetFileName(nullptr);
                    t->nameHash = 0;
                }
            if (texture)
                s_namelessDefaults[i] = texture;
        }
        if (!s_whiteTexture && i == 0)
            s_whiteTexture = texture;
        ok = texture != nullptr && ok;
    }
    ok = LoadTexture("data/blob.tga", FilterState::Linear, WrapState::Clamp, false) != nullptr && ok;
    BulletsDrawer::Instance().Create();
    SetTextureTag(-1);
    return ok;
}

Texture2D* GetSceneDefaultTexture(int index)
{
    return index >= 0 && index < 3 ? s_namelessDefaults[index] : nullptr;
}

Water* AcquireSceneWater()
{
    if (!s_water)
        s_water.reset(CreateWaterTechnique(g_GraphicsInfo.qualityTier));
    return s_water.get();
}

void ReleaseSceneWater()
{
    if (s_scene && s_scene->world.water == s_water.get())
        s_scene->world.water = nullptr;
    s_water.reset();
}

void ReleaseSceneResources()
{
    s_water.reset();
    s_overlay.reset();
    s_weather.reset();
    LensFlare::Release();
    ReleaseScreenEffects();
    ReleaseSpeedEffect();
    BulletsDrawer::Shutdown();
    ReleaseSky();
    s_whiteTexture = nullptr;
}

Texture2D* GetSceneWhiteTexture() { return s_whiteTexture ? s_whiteTexture : Graphics::NullTexture(); }

namespace
{
// The resize step keeps the scene's aspect: the projection is rebuilt with the current field of view.
void UpdateSceneProjectionHook()
{
    if (Scene* scene = GetScene())
        scene->UpdateProjection(scene->fov);
}
}

Scene::Scene()
{
    world.overlay = ScreenOverlayEffect::Get();
    screenMatrix = Matrix::MakeOrtho(-1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f);
    world.water = Water::GetCurrent();
    world.weather = WeatherEffect::GetCurrent();
    s_scene = this;
    GetScreenResizeHooks().updateSceneProjection = &UpdateSceneProjectionHook;
    UpdateProjection(SCENE_DEFAULT_FOV);
}

Scene::~Scene()
{
    if (s_scene != this)
        return;
    s_scene = nullptr;
    if (GetScreenResizeHooks().updateSceneProjection == &UpdateSceneProjectionHook)
        GetScreenResizeHooks().updateSceneProjection = nullptr;
}

bool Scene::IsDeferredFrame() { return g_GraphicsInfo.qualityTier <= -1 && OffscreenSceneBuffer != nullptr; }

void Scene::RestartFade(float seconds)
{
    fadeTimer = seconds;
    fadeRate = -1.0f;
    fadeDuration = seconds;
}

void Scene::UpdateProjection(float f)
{
    f = fov + (f - fov) * (kFovEaseRate * FrameTime);
    fov = f;
    fovTarget = std::clamp(fovTarget, SCENE_MIN_FOV, SCENE_MAX_FOV);
    detailScale = DetailScaleOf(fov);
    projection = Matrix::MakePerspective(fov, RenderAspect > 0.0f ? RenderAspect : 1.0f, SCENE_NEAR_PLANE,
                                         SCENE_FAR_PLANE);
    nearPlane = SCENE_NEAR_PLANE;
    farPlane = SCENE_FAR_PLANE;
    if (camera)
        frustum.Update(projection, camera->view);
}

void Scene::SetZoomFieldOfView(float zoom)
{
    fovTarget = SCENE_DEFAULT_FOV + (SCENE_MAX_FOV - SCENE_DEFAULT_FOV) * zoom;
    fov += (fovTarget - fov) * (kZoomEaseRate * FrameTime);
    fovTarget = std::clamp(fovTarget, SCENE_MIN_FOV, SCENE_MAX_FOV);
    fov = std::clamp(fov, SCENE_MIN_FOV, SCENE_MAX_FOV);
    detailScale = DetailScaleOf(fov);
    UpdateProjection(fov);
}

float Scene::GetGridValueAt(float x, float z) const
{
    if (!world.terrain)
        return 0.0f;
    // The sample lookup checks column and row: outside the grid it answers the terrain's default height.
    return std::max(0.0f, world.terrain->GetSampleHeight(x, z));
}

void Scene::SetFrozenView(bool freeze)
{
    if (freeze == frozen)
        return;
    frozen = freeze;
    if (freeze)
    {
        savedWorld = world;
        world.reflectionTerrain = world.terrain = nullptr;
        world.water = nullptr;
        world.weather = nullptr;
        world.cameraUnderWater = false;
        g_ViewFrozen = true;
    }
    else
    {
        Texture2D* overlayTexture = world.terrainOverlay;
        float mapping[4];
        std::copy(std::begin(world.terrainOverlayMapping), std::end(world.terrainOverlayMapping), mapping);
        ScreenOverlayEffect* overlay = world.overlay;
        world = savedWorld;
        world.terrainOverlay = overlayTexture;
        std::copy(std::begin(mapping), std::end(mapping), world.terrainOverlayMapping);
        world.overlay = overlay;
        g_ViewFrozen = false;
    }
}

void Scene::ForwardToGameMode(int value)
{
    if (!active)
        return;
    if (GameMode* gm = GetCurrentGameMode())
        gm->StepPhysics(value);
}

void Scene::Update()
{
    const bool layerKey = KeyPressed(kLayerKey);
    if (layerKey && !m_prevDebugKey)
    {
        SceneLayers& l = g_SceneLayers;
        l.envObjects = !l.envObjects;
        l.forest = !l.forest;
        l.terrain = !l.terrain;
        l.water = !l.water;
        l.grass = !l.grass;
    }
    m_prevDebugKey = layerKey;
    if (!active)
        return;
    GameMode* gm = GetCurrentGameMode();
    // Systems add their visible particles during the effects' update; the batch is sized by the sum.
    g_frameParticleCount = 0;
    Step("GameMode::Update");
    if (gm)
        gm->Update();
    Step("Camera::UpdateMatrices");
    if (camera)
        camera->UpdateMatrices();
    Step("GameMode::RefreshView");
    if (gm)
        gm->RefreshView();
    Step("Frustum::Update");
    if (camera)
        frustum.Update(projection, camera->view);
    // The forest's worker collects the near trees and moves the falling ones while the rest of the step runs;
    // FinishUpdate at the end waits for it.
    ProceduralForest* forest = camera ? world.forest : nullptr;
    if (forest)
    {
        Step("ProceduralForest::BeginUpdate");
        forest->BeginUpdate(FrameTime, frustum, camera->position);
    }
    // The grass's worker refreshes its tufts and culls them over the same span.
    Grass* grass = camera && world.terrain ? world.grass : nullptr;
    if (grass)
    {
        Step("Grass::BeginUpdate");
        grass->BeginUpdate(camera->position, camera->forward, camera->view, fov,
                           RenderAspect > 0.0f ? RenderAspect : 1.0f, world.terrain);
    }
    if (EnvObjects* props = gm ? gm->GetEnvModel() : nullptr)
    {
        Step("EnvObjects::Update");
        props->Update();
    }
    Step("GameMode::UpdateHud");
    if (gm)
        gm->UpdateHud();
    if (!gm || gm->GetMatchState() != MATCH_STATE_OVER)
        sceneTime = GetTimeSeconds();
    // The fade runs on the real step, bounded so that a stall or a burst does not skip or stretch it.
    fadeTimer = std::clamp(fadeTimer, 0.0f, std::max(fadeDuration, 0.0f));
    fadeTimer += fadeRate * std::clamp(FrameDeltaRaw, 1.0f / 60.0f, 1.0f / 30.0f);
    Step("Listener");
    if (camera && GetGameServiceHooks().setListener)
        GetGameServiceHooks().setListener(camera->position, camera->mode == 4 ? Vector3::Zero : camera->velocity,
                                          camera->forward, camera->up);
    Step("UpdateObjectGibs");
    UpdateObjectGibs();
    Step("NatureEffect::Update");
    if (world.nature)
        world.nature->Update();
    Step("WeatherEffect::Update");
    if (world.weather)
        world.weather->Update();
    Step("LensFlare::Update");
    LensFlare::Update();
    Step("UpdateSky");
    UpdateSky(FrameTime);
    Step("UpdateSceneClouds");
    UpdateSceneClouds();
    if (world.water && camera)
    {
        Step("Water::Update");
        world.water->Update(camera->position, FrameTime);
    }
    Step("UpdateSpeedEffect");
    UpdateSpeedEffect();
    Step("UpdateScreenEffects");
    UpdateScreenEffects();
    if (world.overlay)
    {
        Step("ScreenOverlayEffect::UpdateSunScreenPosition");
        world.overlay->UpdateSunScreenPosition(frustum);
    }
    Step("LightManager::CollectVisibleLights");
    if (Graphics* d = Graphics::GetInstance(); d && camera)
        d->lightManager.CollectVisibleLights(
            LightView::FromMatrices(camera->view, projection, fov, RenderAspect > 0.0f ? RenderAspect : 1.0f));
    // Managed effects last: effects handed over during this step are first updated in the next one, and
    // those that die now are not written into this frame's batch.
    Step("BooleanDamage::UpdateAll");
    UpdateBooleanDamages();
    Step("UpdateTrackTrails");
    UpdateTrackTrails();
    Step("UpdateEffects");
    UpdateEffects();
    ParticleRenderer::GetInstance()->BuildFrame();
    FlushEffectQueues();
    if (grass)
    {
        Step("Grass::FinishUpdate");
        grass->FinishUpdate();
    }
    if (forest)
    {
        Step("ProceduralForest::FinishUpdate");
        forest->FinishUpdate();
    }
}

void Scene::Render()
{
    Graphics* d = Graphics::GetInstance();
    if (!d || !d->renderer)
        return;
    GraphicsExtensions* r = d->renderer;
    GameMode* gm = GetCurrentGameMode();
    const Vector3 eye = camera ? camera->position : Vector3::Zero;
    const Matrix view = camera ? camera->view : Matrix();

    Step("Atmosphere");
    if (AtmosphereState* a = AtmosphereState::Get())
        a->current[ENV_SUN_ELEVATION] = std::clamp(a->current[ENV_SUN_ELEVATION], -1.0f, 1.0f);
    Step("UpdateSceneUniforms");
    const bool sunChanged = r->UpdateSceneUniforms(eye);
    Step("RenderSkyPanorama");
    RenderSkyPanorama(sunChanged);
    const bool clouds = SkyCloudsEnabled();
    if (clouds && sunChanged)
    {
        Step("LightClouds");
        const AtmosphereState* a = AtmosphereState::Get();
        LightClouds(GetMainLightDirection(), a ? a->sunColor : Vector3(1.0f, 1.0f, 1.0f));
    }
    world.cameraUnderWater = world.water && world.water->GetHeight(eye.x, eye.z) > eye.y + 0.4f;
    // Exactly at the surface the height handed on is 0.001, never 0 (its sign says under or above).
    const Vector3 uniformEye = FrameCameraPosition(eye, world.cameraUnderWater);
    Step("SetFrameUniforms");
    GameObject* player = gm ? gm->GetPlayerObject() : nullptr;
    r->SetFrameUniforms(&uniformEye, player ? &player->GetTransform() : nullptr, nullptr, sceneTime);
    d->SetViewMatrix(view);
    d->SetProjectionMatrix(projection);
    d->blendState = BlendState::Opaque;
    d->depthState = DepthState::WriteOnly;
    d->rasterizerState = RasterizerState::CullNone;

    const bool deferred = IsDeferredFrame();
    RenderBuffer* main = GetMainRenderBuffer();
    RenderBuffer* geometry = deferred ? OffscreenSceneBuffer : main;
    RenderBuffer* light = deferred && SecondarySceneBuffer ? SecondarySceneBuffer : main;
    RenderBuffer* final = main;

    if (g_GraphicsInfo.csmEnabled && world.terrain)
    {
        Step("RenderShadowMaps");
        RenderShadowMaps();
    }
    if (world.water && g_SceneLayers.water && world.water->reflectionTarget && !world.water->IsOccluded())
    {
        Step("Water::RenderReflection");
        world.water->RenderReflection();
    }
    Step("GeometryTarget");
    BeginGeometryPass(d, geometry, deferred);
    d->SetViewMatrix(view);
    d->SetProjectionMatrix(projection);
    RenderGameModeLayers();

    auto opaqueStates = [d] {
        d->blendState = BlendState::Opaque;
        d->rasterizerState = RasterizerState::CullBack;
        d->depthState = DepthState::TestWriteLess;
        d->stencilState = StencilState::Disabled;
    };
    opaqueStates();
    // The forward sky's triangle lies on the far plane and passes the depth test only where nothing was
    // drawn. Drawn after the terrain, the forest and the grass (opaque, depth written), it shades only the
    // pixels they leave open, about half a match frame, where drawn first it shaded every pixel and the
    // ground shaded half of them again. The game objects come after it, as some of them blend over what
    // lies behind. The cloud layer is laid over the sky before the terrain, so with clouds the sky stays first.
    auto forwardSky = [&] {
        Step("Sky::Render");
        DrawSkyDome();
        if (clouds)
        {
            Step("CompositeClouds");
            CompositeClouds();
        }
        opaqueStates();
    };
    const bool skyFirst = !deferred && clouds;
    if (skyFirst)
        forwardSky();
    // The forward frame's opaque objects (the tanks' batches) before the ground: the terrain, forest, grass and
    // sky then fail the depth test under them instead of being shaded and covered. The sky laid under the
    // cloud layer first keeps the objects after it, and the deferred frame its own order.
    if (gm && !deferred && !skyFirst)
    {
        Step("GameMode::RenderOpaqueObjectsFirst");
        gm->RenderOpaqueObjectsFirst();
        opaqueStates();
    }
    world.terrainDrawnWhole = false;
    if (world.terrain && g_SceneLayers.terrain)
    {
        // Tunnel insides first, their mouths marked 1 in the stencil: the terrain leaves those pixels open.
        Step("GameMode::RenderTunnelStencil");
        const bool mouths = gm && gm->RenderTunnelStencil();
        world.terrainDrawnWhole = !mouths;
        if (mouths)
        {
            d->SetColorMask(true, true, true, true, 0);
            d->stencilState = StencilNotEqualValue[1];
        }
        Step("GeoTerrain::Render");
        const Quaternion o = camera ? camera->orientation : Quaternion();
        const float orientation[4] = {o.x, o.y, o.z, o.w};
        world.terrain->UpdateVisibility(frustum, eye, orientation, fov);
        if (world.terrainOverlay)
            world.terrain->RenderOverlay(world.terrainOverlay, world.terrainOverlayMapping);
        else
            world.terrain->Render();
        opaqueStates();
    }
    if (world.forest && g_SceneLayers.forest)
    {
        // Trunks with the opaque geometry, then the crowns and the far billboards.
        Step("ProceduralForest::Draw");
        world.forest->Draw(1, view);
        opaqueStates();
    }
    if (world.grass && g_SceneLayers.grass && world.terrain && camera)
    {
        Step("Grass::Draw");
        world.grass->Draw(camera->position);
        opaqueStates();
    }
    // The deferred frame draws the crowns and billboards last, under the vegetation mark (below).
    if (world.forest && g_SceneLayers.forest && !deferred)
    {
        world.forest->Draw(2, view);
        opaqueStates();
    }
    if (!deferred && !skyFirst)
        forwardSky();
    // The opaque world goes to the driver here, the objects and the sea after their passes, the rest with the
    // swap. Mesa's software rasterizer starts on what it was handed only at a flush; three flushes a frame
    // raised the skirmish's frame rate there by some 7 % (bench/README.md) and change no pixel.
    d->Flush();
    for (int layer : {1, 3})
    {
        Step(layer == 1 ? "GameMode::RenderObjects 1" : "GameMode::RenderObjects 3");
        if (gm)
            gm->RenderObjects(layer);
    }
    opaqueStates();
    Step("GameMode::RenderObjects 2");
    if (gm)
        gm->RenderObjects(2);
    // Destruction with the opaque pass: holed props, debris, then the effects that draw themselves (wrecks),
    // far ones before near ones.
    EnvObjects* props = gm && g_SceneLayers.envObjects ? gm->GetEnvModel() : nullptr;
    if (props)
    {
        Step("EnvObjects::Render");
        if (deferred)
            props->RenderOpaque();
        else
            props->Render();
    }
    Step("RenderBooleanDamages");
    RenderBooleanDamages();
    Step("RenderObjectGibs");
    RenderObjectGibs();
    Step("RenderEffects 1");
    RenderEffects(1, false);
    RenderEffects(1, true);
    opaqueStates();
    if (deferred)
    {
        // Leaves are lit by the vegetation composite: their pixels carry stencil bit 0. Drawn after every other
        // opaque draw, they mark only the pixels they end up covering (the terrain came first).
        if (world.forest && g_SceneLayers.forest)
        {
            Step("ProceduralForest::Draw 2");
            d->stencilState = StencilState::SetBit0;
            world.forest->Draw(2, view);
            opaqueStates();
        }
        if (props)
        {
            Step("EnvObjects::RenderSecondary");
            d->stencilState = StencilState::SetBit0;
            props->RenderSecondary();
            opaqueStates();
        }
    }
    d->stencilState = StencilState::Disabled;

    const bool post = deferred && light != final;
    if (deferred)
    {
        RunLightingPasses(d, geometry, light, post, world.overlay);
        if (clouds)
        {
            Step("CompositeClouds");
            CompositeClouds();
        }
    }
    d->Flush();
    if (world.water && g_SceneLayers.water)
    {
        // The sea after the opaque world (forward) or after the lighting (deferred).
        Step("Water::Render");
        world.water->Render();
    }
    d->blendState = BlendState::Opaque;
    d->rasterizerState = RasterizerState::CullNone;
    d->depthState = DepthState::TestLess;
    d->stencilState = StencilState::Disabled;
    Step("LensFlare::RenderOcclusionQuery");
    LensFlare::RenderOcclusionQuery();
    Step("RenderTrackTrails");
    RenderTrackTrails();
    d->Flush();
    Step("GameMode::RenderObjects 0");
    if (gm)
        gm->RenderObjects(0);
    Step("NatureEffect::Render");
    if (world.nature)
        world.nature->Render(0);
    ParticleRenderer* particles = ParticleRenderer::GetExisting();
    if (particles && particles->quadCount > 0)
    {
        Step("ParticleRenderer::Draw");
        particles->Draw();
    }
    Step("WeatherEffect::Render");
    if (world.weather)
        world.weather->Render();
    Step("RenderSpeedEffect");
    RenderSpeedEffect();
    Step("BulletsDrawer::Render");
    BulletsDrawer::Instance().Render();

    Step("DebugGraphicUtils::RenderShapes");
    d->SetCurrentBuffer(BufferObject::DefaultVertex);
    d->SetCurrentBuffer(BufferObject::DefaultIndex);
    d->depthState = DepthState::WriteOnly;
    d->blendState = BlendState::Premultiplied;
    d->rasterizerState = RasterizerState::CullNone;
    DebugGraphicUtils* debug = DebugGraphicUtils::Instance();
    if (gm)
        gm->DebugDraw(false);
    debug->DrawRaysIfEnabled();
    debug->RenderShapes();

    // The menus' depth of field eases in and out: slowly at first, faster as the blend falls.
    blend = StepEnvironmentBlend(blend, blendTarget, FrameTime);
    if (post)
    {
        Step("ScreenOverlayEffect::RenderBloom");
        if (world.overlay)
            world.overlay->RenderBloom(light->color0);
        BeginPostPass(d, light, final, world.overlay ? world.overlay->bloomResult : nullptr);
        AtmosphereState* a = AtmosphereState::Get();
        const Vector3 saved = a ? a->current.Vec3(ENV_DOF) : Vector3::Zero;
        if (a)
        {
            const Vector3 dof = PostDepthOfField(saved, blend);
            a->current[ENV_DOF] = dof.x;
            a->current[ENV_DOF + 1] = dof.y;
            a->current[ENV_DOF + 2] = dof.z;
        }
        Step("PostPass");
        r->PostPass();
        // The lit image before the post pass is the screen copy the heat haze distorts.
        if (particles && particles->hazeQuadCount > 0)
        {
            Step("ParticleRenderer::DrawHaze");
            particles->DrawHaze(world.overlay ? world.overlay->hazeTexture : nullptr, light->color0, sceneTime);
        }
        if (a)
        {
            a->current[ENV_DOF] = saved.x;
            a->current[ENV_DOF + 1] = saved.y;
            a->current[ENV_DOF + 2] = saved.z;
        }
    }
    Step("RenderScreenDrops");
    RenderScreenDrops();
    Step("LensFlare::Render");
    LensFlare::Render();
    // The mission scripts' colour-to-sepia fade, over the finished picture and under the black fade.
    if (world.screenEffectLevel > 0.0f)
    {
        Step("Sepia");
        r->DrawSepia(world.screenEffectLevel);
    }
    // A zero duration has no fade to draw (and no fraction to compute).
    if (fadeTimer > 0.0f && fadeDuration > 0.0f)
    {
        Step("Fade");
        d->blendState = BlendState::Premultiplied;
        d->rasterizerState = RasterizerState::CullNone;
        d->depthState = DepthState::WriteOnly;
        r->DrawColorQuad(Vector4(0.0f, 0.0f, 0.0f, std::min(1.0f, fadeTimer / fadeDuration)));
    }
    Step("RenderScreenSplashes");
    RenderScreenSplashes();
    d->rasterizerState = RasterizerState::CullNone;
    d->blendState = BlendState::Premultiplied;
    d->depthState = DepthState::WriteOnly;
    d->stencilState = StencilState::Disabled;
    if (showStatistics)
    {
        Step("Statistics");
        RenderStatistics(eye);
    }
}

void Scene::TrackStatistics(float dt)
{
    FrameStatistics& s = m_stats;
    s.window += dt;
    if (s.window > 1.0f)
    {
        for (int k = 0; k < 2; ++k)
        {
            s.shownMin[k] = s.windowMin[k];
            s.shownMax[k] = s.windowMax[k];
            s.windowMin[k] = 0xFFFFFFFFu;
            s.windowMax[k] = 0;
        }
        s.window = 0.0f;
    }
    const uint32_t current[2] = {uint32_t(g_DrawStats.triangles * 0.001f), g_DrawStats.drawCalls};
    for (int k = 0; k < 2; ++k)
    {
        s.current[k] = current[k];
        s.windowMin[k] = std::min(s.windowMin[k], current[k]);
        s.windowMax[k] = std::max(s.windowMax[k], current[k]);
    }
}

void Scene::RenderStatistics(const Vector3& eye)
{
    TrackStatistics(FrameTime);
    CLib2D* lib = CLib2D::GetInstance();
    if (!lib || lib->Is2DMode())
        return;
    CFont* font = GetFont(0);
    if (font && !font->IsLoaded())
        LoadFont(0);
    lib->Begin2D();
    if (font && font->IsLoaded())
    {
        const FrameStatistics& s = m_stats;
        const ParticleRenderer* particles = ParticleRenderer::GetExisting();
        const float fps = FrameTime > 0.0f ? 1.0f / FrameTime : 0.0f;
        // White text on a light scene (the hangar's floor) cannot be read: a dark band goes behind it.
        const float lineHeight = font->GetLineHeight();
        lib->FillRectAlone(4.0f, ScreenHeight * 0.666f - 4.0f, 14.0f * lineHeight, kStatisticsLines * lineHeight + 8.0f,
                           0, 0, 0, 160);
        // No effect map yet: the surface type is -1, "None".
        font->DrawFormatted(10.0f, ScreenHeight * 0.666f, 0,
                            "FPS: %.2f\nTriangles: [%uk %uk] %uk\nGeometry: %u MB\nTextures: %u MB\nDraws: [%u %u] "
                            "%u\nParticles %d+%d/%d\nPos: %.2f %.2f %.2f\nTerrainType: %d (%s)\n\x03;%s",
                            fps, s.shownMin[0], s.shownMax[0], s.current[0], GetTotalBufferMemory() >> 20,
                            GetTotalTextureMemory() >> 20, s.shownMin[1], s.shownMax[1], s.current[1], particles ? particles->quadCount : 0,
                            particles ? particles->hazeQuadCount : 0, particles ? particles->capacity : 0,
                            eye.x, eye.y, eye.z, -1, "None", "");
    }
    lib->End2D();
    g_DrawStats.resetRequested = true;
}

void Scene::BeginGeometryPass(Graphics* d, RenderBuffer* geometry, bool deferred)
{
    GraphicsExtensions* r = d->renderer;
    if (deferred)
    {
        r->currentSet = &r->secondSet;
        const float clear[4] = {0.0f, 0.5f, 0.0f, 0.5f};
        geometry->SetColorLoadAction(0, 0);
        geometry->SetColorLoadAction(0, 1);
        geometry->SetDepthLoadAction(RENDER_LOAD_CLEAR);
        geometry->SetStencilLoadAction(RENDER_LOAD_CLEAR);
        geometry->SetDepthStoreAction(1);
        geometry->SetStencilStoreAction(1);
        geometry->SetClearColor(clear, 0);
        geometry->SetClearStencil(0);
        d->markedDraws = 0;
    }
    else
    {
        // Forward frames clear here: the sky then covers the target.
        geometry->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
        geometry->SetDepthLoadAction(RENDER_LOAD_CLEAR);
    }
    d->BeginRenderPass(geometry);
}

void Scene::RunLightingPasses(Graphics* d, RenderBuffer* geometry, RenderBuffer* light, bool post,
                              ScreenOverlayEffect* overlay)
{
    GraphicsExtensions* r = d->renderer;
    Step("LightManager::RenderLightBuffer");
    const bool pointLights = d->lightManager.RenderLightBuffer();
    Step("DepthEffects");
    if (overlay)
        overlay->RenderDepthEffects(geometry);
    for (Texture2D* t : {geometry->color0, geometry->color1, geometry->depthTexture})
        if (t)
            t->SetFilterState(FilterState::Nearest);
    light->SetColorLoadAction(0, 0);
    light->SetDepthLoadAction(1);
    light->SetStencilLoadAction(1);
    light->SetColorStoreAction(1, 0);
    light->SetDepthStoreAction(post ? 1 : 0);
    light->SetStencilStoreAction(post ? 1 : 0);
    d->BeginRenderPass(light);
    d->SetPendingTexture(0, geometry->color0);
    d->SetPendingTexture(1, geometry->color1);
    d->BindTexture(geometry->depthTexture, 2);
    // An undrawn light buffer still holds an earlier frame's lights.
    d->BindTexture(pointLights ? d->lightManager.GetLightBufferTexture() : nullptr, 3);
    d->BindTexture(overlay ? overlay->litTexture : nullptr, 7);
    BindShadowMaps();
    Step("LightingPassOpaque");
    d->stencilState = StencilState::TestBit0Clear;
    r->LightingPassOpaque();
    Step("LightingPassVegetation");
    // The geometry pass cleared the stencil: with no draw that could set bit 0 (the vegetation mark, the
    // tunnel mouths' value 1) no pixel carries it.
    if (d->markedDraws > 0)
    {
        d->stencilState = StencilState::TestBit0Set;
        r->LightingPassVegetation();
    }
    d->stencilState = StencilState::Disabled;
    d->BindTexture(overlay ? overlay->godRaySource : nullptr, 7);
    Step("Sky::Render");
    DrawSkyDome();
    r->currentSet = &r->forwardSet;
}

void Scene::BeginPostPass(Graphics* d, RenderBuffer* light, RenderBuffer* final, Texture2D* bloom)
{
    final->SetColorLoadAction(0, 0);
    final->SetDepthLoadAction(0);
    final->SetStencilLoadAction(0);
    d->BeginRenderPass(final);
    for (Texture2D* t : {light->color0, light->depthTexture})
        if (t)
        {
            t->SetFilterState(FilterState::Nearest);
            t->SetWrapState(WrapState::Clamp);
        }
    d->SetPendingTexture(0, light->color0);
    d->SetPendingTexture(1, bloom);
    d->BindTexture(light->depthTexture, 2);
    d->stencilState = StencilState::Disabled;
    d->blendState = BlendState::Opaque;
    d->rasterizerState = RasterizerState::CullNone;
    d->depthState = DepthState::WriteOnly;
}

float Scene::StepEnvironmentBlend(float w, float target, float dt)
{
    const float limit = (6.0f - 6.0f * w + 0.1f) * dt;
    return std::clamp(w + std::clamp(target - w, -limit, limit), 0.0f, 1.0f);
}

Vector3 Scene::FrameCameraPosition(const Vector3& eye, bool underWater)
{
    const float h = std::fabs(eye.y) + 0.001f;
    return Vector3(eye.x, underWater ? -h : h, eye.z);
}

Vector3 Scene::PostDepthOfField(const Vector3& stored, float w)
{
    const Vector3 menu(-1.0f, 0.0f, 1.0f);
    if (w <= 0.0f)
        return stored;
    if (w >= 1.0f)
        return menu;
    return stored + (menu - stored) * w;
}

void Scene::RenderGameModeLayers()
{
    GameMode* gm = GetCurrentGameMode();
    if (!gm || !gm->HasExtraLayer())
        return;
    Graphics* d = Graphics::GetInstance();
    if (!d)
        return;
    d->SetProjectionMatrix(projection);
    d->blendState = BlendState::Opaque;
    d->rasterizerState = RasterizerState::CullBack;
    d->depthState = DepthState::TestWriteLess;
    gm->RenderExtraLayer();
    d->SetProjectionMatrix(projection);
}
