/*
 * Draws the sea and the mirrored picture it reflects. The constructors build the surface meshes
 * and load the textures; after that Update turns the camera's position into an amplitude, a
 * placement and a mesh index, and Render hands these to the renderer. A negative mesh index means
 * that no Update has run, and Render then draws nothing. RenderReflection fills the target that
 * both techniques can bind, so it has to run before Render for the mirror image to match the
 * frame. The occlusion query around the surface draw feeds the animated grid's later mesh choice.
 */
#include "SDK/Water/WaterTechniques.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/EnvObjects/EnvInstanceRenderer.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/RenderBufferOGL.h"
#include "SDK/Graphics/RenderStatePresets.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/SceneEffects/Sky.h"
#include "SDK/math/Frustum.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
constexpr uint16_t kWaterStrip = 5; // GL_TRIANGLE_STRIP

// Copies one surface into a mesh of the model as position-only vertices (grids get y = 0).
void WaterSetMesh(Mesh& m, const WaterMeshData& data, int floatsPerVertex, uint32_t drawnIndices)
{
    const uint32_t count = uint32_t(data.positions.size()) / uint32_t(floatsPerVertex);
    float* v = new float[count ? 3 * count : 3];
    for (uint32_t i = 0; i < count; ++i)
    {
        const float* p = &data.positions[size_t(i) * floatsPerVertex];
        v[3 * i] = p[0];
        v[3 * i + 1] = floatsPerVertex == 3 ? p[1] : 0.0f;
        v[3 * i + 2] = floatsPerVertex == 3 ? p[2] : p[1];
    }
    uint16_t* ix = new uint16_t[data.indices.empty() ? 1 : data.indices.size()];
    std::memcpy(ix, data.indices.data(), data.indices.size() * 2);
    m.vertexType = 0;
    m.primitive = kWaterStrip;
    m.vertexCount = count;
    m.indexCount = drawnIndices;
    m.vertices = v;
    m.indices = ix;
    m.vertexOffset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(v));
    m.indexOffset = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ix));
}

// The small disc under the camera whose centre dips to -1 (it closes the sea's surface from below).
WaterMeshData WaterCapDisc()
{
    WaterMeshData d = BuildWaterDiscMesh(32, 1, 1.0f);
    if (!d.positions.empty())
        d.positions[1] = -1.0f;
    return d;
}

Model* WaterFinishModel(Model* model)
{
    model->EnsureMaterials();
    model->ComputeBufferSizes();
    if (Graphics::GetInstance())
        model->CreateBuffers();
    return model;
}

// Amplitude fade from the camera's travel since the last update (none before the first).
float WaterFade(const Vector3& previous, const Vector3& camera, bool first, float dt)
{
    // The first update passes a travel of 0, so the jump from the initial position to the camera
    // does not flatten the waves. Later, 1.5 units in a step of 0.02 is 75 units per second,
    // between full height (50) and nearly flat (100).
    return WaterAmplitudeForTravel(first ? 0.0f : (camera - previous).Length(), dt);
}

// The wave moves one period every 4 units of T, so the wrap at 60 is exactly 15 periods and the
// surface does not jump there. Another limit would have to be a multiple of 4 as well.
float WaterShaderTime()
{
    const Scene* scene = GetScene();
    return scene ? std::fmod(scene->sceneTime, 60.0f) : 0.0f;
}

void WaterResetTargetsHook()
{
    if (Water* water = Water::GetCurrent())
        water->SetupRenderBuffers(false);
}
} // namespace

// --- the base: targets and the reflection pass ---------------------------------------------------------

void Water::SetupRenderBuffers(bool force)
{
    if (!Graphics::GetInstance())
        return;
    GetScreenResizeHooks().resetWaterTargets = &WaterResetTargetsHook;
    RenderBuffer* active = GetActiveRenderBuffer();
    if (!active)
        return;
    const WaterTargetSize size = GetReflectionTargetSize(active->GetWidth(), active->GetHeight());
    // Without force this replaces an existing target of another size but creates none where there
    // is none, so the first one has to be asked for with force.
    if (reflectionTarget && (reflectionTarget->GetWidth() != size.width || reflectionTarget->GetHeight() != size.height))
        force = true;
    if (!force)
        return;
    // The old target goes first, so two are not held at once. If the creation fails the pointer is
    // null, which RenderReflection and the Render methods check for.
    delete reflectionTarget;
    const bool high = g_GraphicsInfo.qualityTier <= -1;
    const int32_t format = high ? g_GraphicsInfo.renderTargetFormat : kFormatSRGBA8_2;
    reflectionTarget =
        RenderBufferOGL::Create(size.width, size.height, ATTACH_TEXTURE, 2, 0, format, FilterState::Linear, 0, nullptr);
    if (!reflectionTarget)
        return;
    reflectionTarget->SetColorLoadAction(0, 0);
    reflectionTarget->SetDepthLoadAction(RENDER_LOAD_CLEAR);
    reflectionTarget->SetDepthStoreAction(0);
    if (reflectionTarget->color0)
        reflectionTarget->color0->SetWrapState(WrapState::Clamp);
}

// Replaces the depth row of the column-major matrix (elements 2, 6, 10 and 14) and leaves the
// other rows, so points keep their place on screen while depth and clipping change. The formula
// needs a perspective projection with clip depth from -w to w; with a 0..1 depth range the
// projection is returned unchanged.
Matrix MakeObliqueProjection(const Matrix& projection, const Vector4& c)
{
    // The camera must stand on the clipped side, or the new near plane would face away from the view.
    if (!(c.w < 0.0f) || ClipDepthZeroToOne)
        return projection;
    const float* m = projection.m;
    KV_ASSERT_MSG(m[0] != 0.0f && m[5] != 0.0f && m[14] != 0.0f, "Expression: val != 0.f");
    if (m[0] == 0.0f || m[5] == 0.0f || m[14] == 0.0f)
        return projection;
    const auto sign = [](float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); };
    // The far corner of the view volume that lies opposite the clip plane, taken back from clip
    // space to view space.
    const Vector4 q((sign(c.x) + m[8]) / m[0], (sign(c.y) + m[9]) / m[5], -1.0f, (1.0f + m[10]) / m[14]);
    const float dot = c.x * q.x + c.y * q.y + c.z * q.z + c.w * q.w;
    KV_ASSERT_MSG(dot != 0.0f, "Expression: val != 0.f");
    if (dot == 0.0f || !std::isfinite(dot))
        return projection;
    // This scale makes the new far plane pass through that corner. A point on the clip plane has a
    // product of 0 with c, so its depth is the view-space z that the added 1 brings in; that
    // equals -w, exactly the near limit.
    const float k = 2.0f / dot;
    Matrix out = projection;
    out.m[2] = c.x * k;
    out.m[6] = c.y * k;
    out.m[10] = c.z * k + 1.0f;
    out.m[14] = c.w * k;
    return out;
}

void Water::RenderReflection()
{
    Graphics* d = Graphics::GetInstance();
    Scene* scene = GetScene();
    if (!d || !d->renderer || !reflectionTarget)
        return;
    const Matrix savedProjection = d->GetProjectionMatrix();
    const Matrix savedView = d->GetViewMatrix();
    Matrix mirrored = savedView;
    // Negating the second column multiplies the view by a flip of world y, so a point at height 10
    // is drawn where one at -10 would be.
    for (int i = 4; i < 8; ++i)
        mirrored.m[i] = -mirrored.m[i];
    // The sea-level plane (kept side up to 1 unit below the water) into the view's space: (V^-1)^T p.
    Matrix inverse;
    Vector4 plane(0.0f, -1.0f, 0.0f, 1.0f);
    // The last component is the plane's value at the camera, 1 minus its height: at 20 it is -19
    // and the oblique near plane can apply, at 0.5 it is 0.5 and the plain projection stays. If
    // the view has no inverse, the starting plane's w of 1 gives the plain projection too.
    if (Matrix::GetInverse(savedView, inverse))
    {
        const float p[4] = {0.0f, -1.0f, 0.0f, 1.0f};
        float c[4];
        for (int j = 0; j < 4; ++j)
            c[j] = inverse.m[4 * j] * p[0] + inverse.m[4 * j + 1] * p[1] + inverse.m[4 * j + 2] * p[2] +
                   inverse.m[4 * j + 3] * p[3];
        plane = Vector4(c[0], c[1], c[2], c[3]);
    }
    const Matrix projection = MakeObliqueProjection(savedProjection, plane);
    d->SetProjectionMatrix(projection);
    d->SetViewMatrix(mirrored);
    d->BeginRenderPass(reflectionTarget);

    // Only the mirror's own terrain: choosing the scene terrain's patches for the mirrored view would leave
    // that choice in place for the main view.
    GeoTerrain* terrain = scene ? scene->world.reflectionTerrain : nullptr;
    if (terrain && g_SceneLayers.terrain)
    {
        // Heights stretched by 1.25 in the mirror; the mirror turns the winding, so front faces are culled.
        Matrix stretched = savedView;
        for (int i = 4; i < 8; ++i)
            stretched.m[i] *= -1.25f;
        d->SetViewMatrix(stretched);
        d->depthState = DepthState::TestWriteLess;
        d->blendState = BlendState::Opaque;
        d->rasterizerState = RasterizerState::CullFront;
        d->stencilState = StencilState::Disabled;
        Frustum frustum;
        // Visibility uses the plain projection, because the oblique one tilts the far plane along
        // with the near plane and could cut off distant hills.
        frustum.Update(savedProjection, stretched);
        const Camera* camera = scene->camera;
        const Quaternion o = camera ? camera->orientation : Quaternion();
        const float orientation[4] = {o.x, o.y, o.z, o.w};
        terrain->UpdateVisibility(frustum, camera ? camera->position : Vector3::Zero, orientation, scene->fov);
        terrain->Render();
    }
    // The sky after the mirrored hills: its triangle lies on the far plane, so it shades only the pixels the
    // hills leave open instead of the whole target.
    DrawSkyDome();
    // The props mirrored too, from the richer tiers on and only while the camera is low enough to see them
    // in the sea; culled against a 1000-unit view of the stretched mirror.
    GameMode* gm = GetCurrentGameMode();
    EnvObjects* props = gm ? gm->GetEnvModel() : nullptr;
    const Vector3 eye = scene && scene->camera ? scene->camera->position : Vector3::Zero;
    if (props && WaterReflectsProps(g_GraphicsInfo.qualityTier, eye.y, props->flag) && g_SceneLayers.envObjects)
    {
        Matrix stretched = savedView;
        for (int i = 4; i < 8; ++i)
            stretched.m[i] *= -1.25f;
        d->SetViewMatrix(stretched);
        d->depthState = DepthState::TestWriteLess;
        d->blendState = BlendState::Opaque;
        d->rasterizerState = RasterizerState::CullFront;
        d->stencilState = StencilState::Disabled;
        const float fov = scene ? scene->fov : SCENE_DEFAULT_FOV;
        Frustum frustum;
        // This frustum just picks the instances; the draws still go through the projection set at
        // the start of the pass, so the props are clipped like the hills.
        frustum.Update(Matrix::MakePerspective(fov, RenderAspect > 0.0f ? RenderAspect : 1.0f, 1.5f, 1000.0f), stretched);
        if (!reflectionProps)
            reflectionProps = new EnvInstanceRenderer();
        reflectionProps->manager = props;
        reflectionProps->Update(frustum, EnvFilterWaterA);
        reflectionProps->DrawMain();
        reflectionProps->DrawSecondary();
        reflectedProps = reflectionProps->GetWrittenCount();
    }
    else
        reflectedProps = 0;
    // Puts back the camera's matrices and ends front-face culling, which would hide the front
    // faces of a later draw that does not set its own. The former render target is not bound again
    // here, so the caller has to begin its own pass.
    d->SetProjectionMatrix(savedProjection);
    d->SetViewMatrix(savedView);
    d->depthState = DepthState::WriteOnly;
    d->rasterizerState = RasterizerState::CullNone;
}

bool WaterReflectsProps(int detailLevel, float cameraHeight, bool propsActive)
{
    return detailLevel <= 0 && cameraHeight < 50.0f && propsActive;
}

// --- the static-normal-map disc ------------------------------------------------------------------------

WaterTechnique::WaterTechnique()
{
    if (Graphics::GetInstance())
    {
        oceanNormalMap =
            HoldTexture(LoadTexture("data/water/ocean_NM.tga", FilterState::LinearMipNearest, WrapState::Repeat, false));
        waveNormalMap =
            HoldTexture(LoadTexture("data/water/wave_NM.tga", FilterState::LinearMipNearest, WrapState::Repeat, false));
    }
    // With S segments and N rings a disc has (2N - 2)(S + 2) + 2S + 2 strip indices: 2174 for 32
    // by 32, but 872 for 17 by 23.
    const bool coarse = g_GraphicsInfo.qualityTier >= 2;
    const int s = coarse ? 17 : 32, n = coarse ? 23 : 32;
    model = new Model();
    model->levelScoped = 0;
    model->AllocateMeshes(3);
    const WaterMeshData built[3] = {WaterCapDisc(), BuildWaterDiscMesh(s, n, 4000.0f), BuildWaterDiscMesh(s, n, 4950.0f)};
    for (int i = 0; i < 3; ++i)
        WaterSetMesh(model->meshes[i], built[i], 3, uint32_t(built[i].indices.size()));
    // Copies of the two discs stay in main memory because Render picks strip ranges from them. The
    // segment and ring counts must be those they were built with, or the ranges would name the
    // wrong triangles.
    discSegments = s, discRings = n;
    discs[0] = built[1], discs[1] = built[2];
    WaterFinishModel(model);
}

WaterTechnique::~WaterTechnique()
{
    DropTexture(oceanNormalMap);
    DropTexture(waveNormalMap);
}

void WaterTechnique::Update(const Vector3& camera, float dt)
{
    // Must come first: it reads the previous camera position and the previous mesh index, both
    // overwritten below.
    waveAmplitude = WaterFade(cameraPosition, camera, meshIndex < 0, dt);
    world = MakeTranslationMatrix(Vector3(camera.x, 0.0f, camera.z));
    const Scene* scene = GetScene();
    const GeoTerrain* terrain = scene ? scene->world.terrain : nullptr;
    // The full width: twice the bounding box's largest x (10000 without a terrain).
    const float width = terrain ? 2.0f * (terrain->GetBounds().centre.x + terrain->GetBounds().half.x) : 10000.0f;
    meshIndex = WaterDiscMeshForTerrainWidth(width);
    parameters = Vector4(camera.x, camera.z, waveAmplitude, 0.0f);
    cameraPosition = camera;
    waveTime = WaterShaderTime();
    UpdateDrift(scene ? scene->sceneTime : 0.0f, dt);
}

void WaterTechnique::BindNormalMap()
{
    if (Graphics* d = Graphics::GetInstance())
        d->BindTexture(oceanNormalMap, 3);
}

Vector4 WaterUnderTint(const Vector3& sunColor)
{
    // A sun channel that is not finite reads 0. A green sun of 0.5 gives 191 / 255 * 0.5, about
    // 0.37. The alpha stays 0 until Render sets it for each quad.
    auto channel = [](float base, float sun) { return base / 255.0f * std::clamp(std::isfinite(sun) ? sun : 0.0f, 0.0f, 1.0f); };
    return Vector4(0.0f, channel(191.0f, sunColor.y), channel(255.0f, sunColor.z), 0.0f);
}

void WaterTechnique::Render()
{
    Graphics* d = Graphics::GetInstance();
    if (!d || !d->renderer || !model || meshIndex < 0 || uint32_t(meshIndex) >= model->meshCount)
        return;
    const Scene* scene = GetScene();
    const bool under = scene && scene->world.cameraUnderWater;
    Texture2D* saved = d->GetBoundTexture(5);
    d->BindTexture(oceanNormalMap, 0);
    if (waveNormalMap)
        d->BindTexture(waveNormalMap, 1);
    d->BindTexture(extraTexture, 2);
    d->BindTexture(reflectionTarget ? reflectionTarget->color0 : nullptr, 3);
    d->blendState = under ? BlendUnderWater : BlendState::Opaque;
    d->depthState = under ? DepthUnderWater : DepthState::TestWriteLess;
    d->stencilState = under ? StencilUnderWaterSurface : StencilState::Disabled;
    d->rasterizerState = RasterizerState::CullNone;
    // From above, the parts of the disc under drawn ground higher than the waves show no pixel: they are
    // left out (on llvmpipe the disc's depth test alone cost some 4 % of a match frame on ground that hides
    // the sea wholly). The rest is drawn with the same triangles, so the picture and the query's count stay.
    const GeoTerrain* ground = scene && scene->world.terrainDrawnWhole && !under ? scene->world.terrain : nullptr;
    if (meshIndex >= 1 && meshIndex <= 2)
    {
        WaterDiscCull view;
        view.eye = scene && scene->camera ? scene->camera->position : cameraPosition;
        // The culling has to use the placement the mesh is drawn with, which is the one Update
        // stored and not the camera's present position.
        view.offset = Vector3(parameters.x, 0.0f, parameters.y);
        view.seaTop = waveAmplitude;
        view.nearPlane = scene ? scene->nearPlane : SCENE_NEAR_PLANE;
        const float tanY = std::tan(0.5f * (scene ? scene->fov : SCENE_DEFAULT_FOV));
        const float tanX = tanY * (RenderAspect > 0.0f ? RenderAspect : 1.0f);
        // The distance from the eye to a corner of the near plane. With a near plane of 1.5, a 90
        // degree field of view and an aspect of 1, both tangents are 1 and the reach is 1.5 *
        // sqrt(3), about 2.6.
        view.nearReach = view.nearPlane * std::sqrt(1.0f + tanY * tanY + tanX * tanX);
        ChooseWaterDiscRanges(discs[meshIndex - 1], discSegments, discRings, ground, view, ranges);
    }
    else
        ranges.assign({0u, model->meshes[meshIndex].indexCount});
    // The query encloses just the surface draw, so the tint quads and the bubbles do not count as
    // visible water.
    if (occlusionQuery)
        occlusionQuery->Begin();
    d->renderer->DrawForwardWater(model->meshes[meshIndex], parameters, settings.values, ranges.data(),
                                  int(ranges.size() / 2));
    if (occlusionQuery)
        occlusionQuery->End();
    if (under)
    {
        const AtmosphereState* atmosphere = AtmosphereState::Get();
        Vector4 tint = WaterUnderTint(atmosphere ? atmosphere->sunColor : Vector3(1.0f, 1.0f, 1.0f));
        d->blendState = BlendState::AlphaBlend;
        d->depthState = DepthState::WriteOnly;
        tint.w = 200.0f / 255.0f;
        d->stencilState = StencilUnderWaterVolume;
        d->renderer->DrawColorQuad(tint);
        tint.w = 100.0f / 255.0f;
        d->stencilState = StencilUnderWaterThroughSurface;
        d->renderer->DrawColorQuad(tint);
        d->stencilState = StencilState::Disabled;
        d->depthState = DepthUnderWater;
        RenderExtras();
    }
    d->BindTexture(saved, 5);
}

// --- the animated grid ---------------------------------------------------------------------------------

WaterTechnique2::WaterTechnique2()
{
    if (Graphics::GetInstance())
    {
        FilterState* filter = g_GraphicsInfo.maxAnisotropy > 1.5f ? FilterState::Trilinear : FilterState::LinearMipNearest;
        char name[64];
        // The array holds the waveNM frames first, the waveHC frames kFrames further on, and the
        // micro map at 2 * kFrames, so one frame number finds both textures of a step.
        for (int32_t i = 0; i < kFrames; ++i)
        {
            std::snprintf(name, sizeof(name), "data/water/anim/waveNM%02d.tga", int(i));
            frames[i] = HoldTexture(LoadTexture(name, filter, WrapState::Repeat, false));
            std::snprintf(name, sizeof(name), "data/water/anim/waveHC%02d.tga", int(i));
            frames[kFrames + i] = HoldTexture(LoadTexture(name, filter, WrapState::Repeat, false));
        }
        frames[2 * kFrames] =
            HoldTexture(LoadTexture("data/water/micro_NM.tga", FilterState::LinearMipNearest, WrapState::Mirror, false));
    }
    model = new Model();
    model->levelScoped = 0;
    model->AllocateMeshes(4);
    const WaterMeshData cap = WaterCapDisc();
    const WaterMeshData far = BuildWaterDiscMesh(32, 1, 4500.0f * 1.1f);
    const WaterMeshData fine = BuildWaterGridMesh(65536, WaterGridSpacing::Fine);
    // A target of 450 gives floor(sqrt(450)) = 21 vertices a side, 441 in total, and 2 * 441 - 2 =
    // 880 indices, of which 878 are drawn. With 10 lines on either side of the centre, they lie
    // 450 units apart.
    const WaterMeshData coarse = BuildWaterGridMesh(450, WaterGridSpacing::Coarse);
    WaterSetMesh(model->meshes[0], cap, 3, uint32_t(cap.indices.size()));
    WaterSetMesh(model->meshes[1], far, 3, uint32_t(far.indices.size()));
    // The grids draw all but their closing pair of indices.
    WaterSetMesh(model->meshes[2], fine, 2, uint32_t(fine.indices.size()) - 2);
    WaterSetMesh(model->meshes[3], coarse, 2, uint32_t(coarse.indices.size()) - 2);
    WaterFinishModel(model);
}

WaterTechnique2::~WaterTechnique2()
{
    for (Texture2D*& texture : frames)
        DropTexture(texture);
}

Vector3 WaterGridCentre(const Vector3& camera, const Vector3& backward)
{
    // Both floors are whole numbers and their sum is doubled, so the centre moves in steps of 2,
    // the fine grid's inner spacing, and its inner vertices do not slide over the waves as the
    // camera moves. The first term pushes the centre up to 180 units ahead: with camera.x at 101
    // and backward.x at -1, x is 2 * (90 + 50) = 280.
    const float x = 2.0f * (std::floor(-backward.x * 90.0f) + std::floor(camera.x * 0.5f));
    const float z = 2.0f * (std::floor(-backward.z * 90.0f) + std::floor(camera.z * 0.5f));
    return Vector3(x, 0.0f, z);
}

void WaterTechnique2::Update(const Vector3& camera, float dt)
{
    waveAmplitude = WaterFade(cameraPosition, camera, meshIndex < 0, dt);
    world = MakeTranslationMatrix(Vector3(camera.x, 0.0f, camera.z));
    // Nearly flat or hidden water gets the coarse grid. It is still drawn, so that the query can
    // report visible samples again and bring the fine grid back.
    meshIndex = (waveAmplitude < 0.01f || IsOccluded()) ? 3 : 2;
    cameraPosition = camera;
    // At the default rate of 16 a step of 0.025 adds 0.4: a phase of 0.8 reaches 1.2, so the frame
    // advances by one and the phase becomes 0.2.
    StepWaterAnimation(phase, frame, settings.values[9], dt);
    const Scene* scene = GetScene();
    // The camera's backward axis: the third column of its rotation.
    Vector3 backward(0.0f, 0.0f, 1.0f);
    if (scene && scene->camera)
        backward = -scene->camera->forward;
    const Vector3 centre = WaterGridCentre(camera, backward);
    parameters = Vector4(centre.x, centre.z, waveAmplitude, phase);
    waveTime = WaterShaderTime();
    UpdateDrift(scene ? scene->sceneTime : 0.0f, dt);
    // A dropped frame texture brings the whole sequence back.
    if (frames[0] && frames[0]->GetHandle() == 0)
        for (int32_t i = 0; i < 2 * kFrames; ++i)
            if (frames[i])
                frames[i]->EnsureLoaded();
}

void WaterTechnique2::BindNormalMap()
{
    if (Graphics* d = Graphics::GetInstance())
        d->BindTexture(frames[2 * kFrames], 3);
}

void WaterTechnique2::Render()
{
    Graphics* d = Graphics::GetInstance();
    if (!d || !d->renderer || !model || meshIndex < 0 || uint32_t(meshIndex) >= model->meshCount)
        return;
    // Both lookups use the same frame number, which StepWaterAnimation wraps at 60, so kFrames has
    // to match that.
    d->BindTexture(frames[kFrames + frame], 4);
    d->BindTexture(frames[frame], 5);
    d->BindTexture(frames[2 * kFrames], 8);
    if (!g_GraphicsInfo.ssrEnabled)
        d->BindTexture(reflectionTarget ? reflectionTarget->color0 : nullptr, 11);
    d->BindTexture(extraTexture && extraTexture->GetHandle() ? extraTexture : nullptr, 12);
    if (occlusionQuery)
        occlusionQuery->Begin();
    d->renderer->DrawWaterComposite(model->meshes[meshIndex], parameters, settings.values);
    if (occlusionQuery)
        occlusionQuery->End();
}

void WaterTechnique2::RenderFarDisc()
{
    Graphics* d = Graphics::GetInstance();
    if (!d || !d->renderer || !model || model->meshCount < 2)
        return;
    d->BindTexture(frames[kFrames + frame], 0);
    // The disc is given the centre the grid got in the last Update, so that the two stay
    // concentric.
    d->renderer->DrawMeshVector(model->meshes[1], Vector4(parameters.x, parameters.y, 2.0f, 1.0f));
}

Water* CreateWaterTechnique(int detailLevel)
{
    // Level -1 gives the animated grid, level 0 the static disc. The caller owns the result and
    // can delete it as a Water, since that destructor is virtual.
    if (ChooseWaterTechnique(detailLevel) == 2)
        return new WaterTechnique2();
    return new WaterTechnique();
}
