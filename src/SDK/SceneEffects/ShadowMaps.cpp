/*
 * Owns the sun's depth maps and keeps them up to date with the scene's camera and light.
 * RenderShadowMaps fits the cascades, uploads their matrices and draws the casters through
 * RenderShadowCasters, while BindShadowMaps hands the depth textures to later draws. A cascade's
 * projection, view and map content belong to one fit, so the far cascade is refitted only on
 * frames that also redraw it. The environment and forest views are created on first use, kept per
 * cascade and freed through ReleaseShadowMaps.
 */
#include "SDK/SceneEffects/ShadowCascades.h"
#include "SDK/GFX/BooleanDamage.h"
#include "SDK/GFX/GameObjectGibs.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/EnvObjects/EnvInstanceRenderer.h"
#include "SDK/GroundAssets/ProceduralForest/ProcForestRenderer.h"
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/RenderBufferOGL.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/SceneEffects/AmbientHelpers.h"
#include "SDK/math/Frustum.h"

#include <algorithm>

ShadowMapState& GetShadowMapState()
{
    static ShadowMapState state;
    return state;
}

void ReleaseShadowMaps()
{
    ReleaseShadowPropViews();
    ShadowMapState& s = GetShadowMapState();
    for (RenderBuffer*& map : s.maps)
    {
        delete map;
        map = nullptr;
    }
    // Comes after the deletes, since it overwrites the owning pointers. The count goes back to 0,
    // which lets RenderShadowMaps create the maps again and leaves BindShadowMaps nothing to bind.
    s = ShadowMapState();
}

void CreateShadowMaps()
{
    ShadowMapState& s = GetShadowMapState();
    s.count = ShadowCascades::kCascadeCount;
    s.mapSize = ShadowCascades::kMapSize;
    // The fresh schedule holds a zero light vector, whose dot product of 0 is below
    // kSunTurnCosine. The first Advance is therefore due at once, and the far cascade is fitted
    // before its matrices are first uploaded.
    s.schedule = ShadowCascades::FarCascadeSchedule();
    for (int32_t i = 0; i < s.count; ++i)
    {
        s.views[i] = Matrix();
        s.cascades[i].fov = 0.0f;
        // Forces one clear of the new map even if sun shadows are off.
        s.cleared[i] = false;
        s.casterPasses[i] = 0;
        // A repeated call replaces the maps, so the old ones are freed first.
        delete s.maps[i];
        s.maps[i] = nullptr;
        if (Graphics::GetInstance())
            s.maps[i] = RenderBufferOGL::Create(s.mapSize, s.mapSize, ATTACH_NONE, 1, 0, 0, FilterState::Linear, 0,
                                                nullptr);
        if (s.maps[i] && s.maps[i]->depthTexture)
            s.maps[i]->depthTexture->SetWrapState(WrapState::Clamp);
    }
}

void BindShadowMaps()
{
    Graphics* d = Graphics::GetInstance();
    const ShadowMapState& s = GetShadowMapState();
    if (!d)
        return;
    for (int32_t i = 0; i < s.count; ++i)
        if (s.maps[i])
            d->BindTexture(s.maps[i]->depthTexture, 9 + i);
}

namespace
{
// One environment view per cascade: each keeps its instances while its cascade stands still.
EnvInstanceRenderer* g_shadowProps[3] = {};
// One forest view per cascade, likewise; trees within 100 units of the camera cast through their meshes.
ProcForestRenderer* g_shadowForest[3] = {};
constexpr float kForestShadowDistance = 100.0f;
} // namespace

void ReleaseShadowPropViews()
{
    for (EnvInstanceRenderer*& view : g_shadowProps)
    {
        delete view;
        view = nullptr;
    }
    for (ProcForestRenderer*& view : g_shadowForest)
    {
        delete view;
        view = nullptr;
    }
}

const ProcForestRenderer* GetShadowForestView(int32_t cascade)
{
    return cascade >= 0 && cascade < 3 ? g_shadowForest[cascade] : nullptr;
}

void RenderShadowCasters(int32_t cascade, const Frustum& frustum)
{
    GameMode* gm = GetCurrentGameMode();
    // A layer switched off takes its shadows with it (as it does its image in the sea's mirror).
    EnvObjects* props = gm && g_SceneLayers.envObjects ? gm->GetEnvModel() : nullptr;
    if (props)
    {
        // An index out of range shares an end slot, for example 5 uses slot 2, whereas the pass
        // counter at the end ignores such an index.
        const int32_t slot = std::clamp<int32_t>(cascade, 0, 2);
        if (!g_shadowProps[slot])
            g_shadowProps[slot] = new EnvInstanceRenderer();
        EnvInstanceRenderer* view = g_shadowProps[slot];
        // The view outlives the pass while the model is fetched anew each time, so the pointer is
        // set again before Update uses it; the forest view below follows the same rule.
        view->manager = props;
        view->Update(frustum, EnvFilterShadow);
        view->DrawShadow();
        view->DrawShadowSecondary();
    }
    Scene* scene = GetScene();
    if (ProceduralForest* forest = scene && g_SceneLayers.forest ? scene->world.forest : nullptr)
    {
        const int32_t slot = std::clamp<int32_t>(cascade, 0, 2);
        if (!g_shadowForest[slot])
            g_shadowForest[slot] = new ProcForestRenderer(kForestShadowDistance);
        ProcForestRenderer* view = g_shadowForest[slot];
        view->forest = forest;
        view->Update(frustum);
        view->Draw();
    }
    RenderBooleanDamagesShadow(frustum);
    if (gm)
        gm->RenderObjectsFor(frustum);
    if (ShadowCascades::CascadeDrawsGibs(cascade))
        RenderObjectGibsShadow(frustum);
    if (cascade >= 0 && cascade < 3)
        ++GetShadowMapState().casterPasses[cascade];
}

namespace
{
void ShadowFitCascade(ShadowMapState& s, int32_t i, float farZ, const Camera& camera, float fov, const Matrix& lightView)
{
    ShadowCascade& c = s.cascades[i];
    c.nearZ = ShadowCascades::kCascadeNear;
    c.farZ = farZ;
    c.fov = fov + ShadowCascades::kFovMargin;
    c.aspect = RenderAspect > 0.0f ? RenderAspect : 1.0f;
    // Fills the corners that FitCascadeProjection reads, so it has to follow the slice values and
    // precede the fit.
    ComputeCascadeCorners(c, camera.position, camera.forward, camera.up, camera.right);
    FitCascadeProjection(lightView, c, ShadowCascades::kExtrusion, s.projections[i]);
    s.views[i] = lightView;
}
}

void RenderShadowMaps()
{
    ShadowMapState& s = GetShadowMapState();
    Graphics* d = Graphics::GetInstance();
    Scene* scene = GetScene();
    // The maps are made at start-up when the tier has shadows; a run whose device came up on another tier (or
    // whose maps went with an earlier device) makes them here, on the first frame that needs them.
    if (d && s.count == 0 && g_GraphicsInfo.csmEnabled)
        CreateShadowMaps();
    if (!d || !d->renderer || s.count == 0 || !scene || !scene->camera)
        return;
    const Camera& camera = *scene->camera;
    const Vector3 mainLight = GetMainLightDirection();
    const Matrix lightView = ShadowCascades::MakeLightView(ShadowCascades::RemapLightDirection(mainLight));

    float ground = 0.0f;
    // Terrain below zero counts as height 0: a camera at 60 over ground at -20 is 60 above, which
    // gives an interval of 60 / 25 + 2 = 4 frames.
    if (scene->world.terrain)
        ground = std::max(0.0f, scene->world.terrain->GetHeight(camera.position.x, camera.position.z));
    const float above = std::clamp(camera.position.y - ground, 0.0f, 100000.0f);
    // Each call counts one frame, so it is made once here and the result decides both the refit
    // and the redraw.
    const bool farDue = s.schedule.Advance(mainLight, ShadowCascades::FarCascadeInterval(above));

    ShadowFitCascade(s, 0, ShadowCascades::kNearCascadeFar, camera, scene->fov, lightView);
    // When not due, the old matrices stay because they still match the depths in the far map; a
    // refit without a redraw would displace its shadows.
    if (farDue)
        ShadowFitCascade(s, 1, ShadowCascades::kFarCascadeFar, camera, scene->fov, lightView);

    // Texture-space matrices for every cascade, every frame: the lit programs' block gets the first form,
    // the vegetation programs' block the second.
    const Matrix bias = ShadowCascades::MakeShadowBias(false);
    RendererUniforms& u = d->renderer->uniforms;
    Matrix3x4 a[2], b[2];
    for (int32_t i = 0; i < 2; ++i)
        ShadowCascades::MakeCascadeUploadMatrices(bias, s.projections[i], s.views[i], a[i], b[i]);
    *u.csm.prjMat0.GetForWrite() = a[0];
    *u.csm.prjMat1.GetForWrite() = a[1];
    *u.csmVegetation.prjMat0.GetForWrite() = b[0];
    *u.csmVegetation.prjMat1.GetForWrite() = b[1];

    const Matrix savedProjection = d->GetProjectionMatrix();
    const Matrix savedView = d->GetViewMatrix();
    const AtmosphereState* atmosphere = AtmosphereState::Get();
    // Without an atmosphere the flag is off: a map is cleared to the farthest depth once and then
    // left without casters.
    const bool shadowFlag = atmosphere && atmosphere->sunShadows;
    d->SetColorMask(false, false, false, false, 0);
    const int32_t passes = farDue ? s.count : 1;
    for (int32_t i = 0; i < passes; ++i)
    {
        RenderBuffer* map = s.maps[i];
        if (!map)
            continue;
        // The marker goes false whenever casters are drawn, so the first pass after the flag goes
        // off clears the map and later ones do nothing. For the far map that first pass waits
        // until it is next due.
        const ShadowCascades::CascadePassPlan plan = ShadowCascades::PlanCascadePass(shadowFlag, s.cleared[i]);
        if (plan.clear)
        {
            d->blendState = BlendState::Opaque;
            d->stencilState = StencilState::Disabled;
            d->rasterizerState = RasterizerState::CullBack;
            // Depth writes are switched on before the pass begins, since a depth clear in OpenGL
            // obeys the depth write mask.
            d->depthState = DepthState::TestWriteLess;
            map->SetDepthLoadAction(RENDER_LOAD_CLEAR);
            map->SetClearDepth(1.0f);
            d->BeginRenderPass(map);
        }
        // The plan never asks for casters without a clear, so the render pass on this map has
        // already begun here.
        if (plan.drawCasters)
        {
            d->SetProjectionMatrix(s.projections[i]);
            d->SetViewMatrix(s.views[i]);
            Frustum frustum;
            // Casters are culled against the sun's view of the slice, not the camera's, so objects
            // off screen can still throw shadows into the picture.
            frustum.Update(s.projections[i], s.views[i]);
            RenderShadowCasters(i, frustum);
        }
    }
    // Later passes would write no colour if the mask stayed off, and would draw from the sun's
    // view without the saved matrices.
    d->SetColorMask(true, true, true, true, 0);
    d->SetProjectionMatrix(savedProjection);
    d->SetViewMatrix(savedView);
}
