/*
 * Builds a small fixed scene and draws it by hand through the renderer's passes, then reads pixels
 * back for tests. The constructor makes the models, registers the lights and, on deferred tiers,
 * sets up the screen targets; the destructor undoes this. Update works from the camera matrices as
 * they stand, so it belongs after a camera change and before Render. Render draws the objects,
 * lights them and leaves the picture in the main render buffer, where ReadImage picks it up and
 * SavePng can write it out.
 */
#include "support/FrameScene.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/SceneTargets.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/Graphics/Texture/TextureLoader.h"

#include <lodepng.h>

#include <algorithm>

namespace
{
// Hands back a raw pointer the caller owns: it goes into m_objects and is deleted by the
// destructor or by KeepOneBox.
Model* SceneModel(ShapeMesh shape)
{
    Model* m = CreateModelFromShapes({std::move(shape)});
    m->CreateBuffers();
    return m;
}
}

FrameScene::FrameScene(Graphics* device, int w, int h) : width(w), height(h), m_device(device)
{
    view = Matrix::MakeLookAt(eye, Vector3(0.0f, 0.0f, 0.0f), Vector3::Up);
    projection = Matrix::MakePerspective(fovY, float(w) / float(h), 1.5f, 4500.0f);
    // A sun well above the horizon, in front of the camera and to its left.
    atmosphere.current[ENV_SUN_ELEVATION] = 0.3f;
    m_white = LoadTexture("data/white.tga", FilterState::Linear, WrapState::Clamp, false);

    // Each object's centre sits at half its height above y = 0, so it rests on the floor: the box
    // 3 high is at 1.5. The floor, 0.5 thick and centred at -0.25, has its top at exactly 0.
    m_objects.push_back(
        {SceneModel(MakeBoxShape("floor", 80.0f, 0.5f, 80.0f)), MakeTranslationMatrix(Vector3(0, -0.25f, 0))});
    m_objects.push_back(
        {SceneModel(MakeBoxShape("box", 3.0f, 3.0f, 3.0f)), MakeTranslationMatrix(Vector3(-6, 1.5f, -2))});
    m_objects.push_back(
        {SceneModel(MakeBoxShape("box", 2.0f, 4.0f, 2.0f)), MakeTranslationMatrix(Vector3(7, 2.0f, -6))});
    m_objects.push_back(
        {SceneModel(MakeSphereShape("sphere", 1.5f, 12, 16)), MakeTranslationMatrix(Vector3(2, 1.5f, 3))});
    m_objects.push_back(
        {SceneModel(MakeSphereShape("sphere", 1.0f, 12, 16)), MakeTranslationMatrix(Vector3(-2, 1.0f, 8))});

    // Four strong coloured point lights just above the floor, away from the objects.
    const Vector3 positions[kLightCount] = {{-10, 0.8f, 6}, {10, 0.8f, 6}, {0, 0.8f, -12}, {-14, 0.8f, -8}};
    const Vector3 colors[kLightCount] = {{6, 1, 1}, {1, 6, 1}, {1, 1, 6}, {5, 5, 2}};
    for (int i = 0; i < kLightCount; ++i)
    {
        lightPositions[i] = positions[i];
        lights[i].Init(0);
        lights[i].color = colors[i];
        // From 0.8 above the floor, a radius of 3.5 reaches a circle of about 3.4 on it (the root
        // of 12.25 - 0.64).
        lights[i].SetRadiusAndPosition(3.5f, positions[i]);
        // The manager is given the address of a member, which is why the destructor must remove
        // each light and the scene cannot be copied.
        m_device->lightManager.AddLight(&lights[i]);
    }
    if (Deferred())
    {
        overlay = std::make_unique<ScreenOverlayEffect>();
        InstallSceneTargetHooks();
        OnScreenResized(w, h);
    }
}

FrameScene::~FrameScene()
{
    for (Light& l : lights)
        m_device->lightManager.RemoveLight(&l);
    ReleaseScreenTargets();
    overlay.reset();
    for (Placed& p : m_objects)
        delete p.model;
}

// Tiers of -1 and below are deferred; 0 and above draw forward and have no overlay.
bool FrameScene::Deferred() const { return g_GraphicsInfo.qualityTier <= -1; }

void FrameScene::Update()
{
    // The aspect and fovY here must agree with the projection matrix, so a caller who replaces the
    // projection has to change fovY as well.
    m_device->lightManager.CollectVisibleLights(LightView::FromMatrices(view, projection, fovY, float(width) / float(height)));
    if (overlay)
    {
        Frustum frustum;
        frustum.Update(projection, view);
        overlay->UpdateSunScreenPosition(frustum);
    }
}

void FrameScene::DrawObjects()
{
    GraphicsExtensions* r = m_device->renderer;
    GpuProgram* program = r->currentSet->slots[PS_TEXTURED_MATERIAL];
    if (!program)
        return;
    m_device->SetPendingTexture(0, m_white);
    // Set only once the program is known to exist, and put back to Disabled after the loop so that
    // the ground drawn next is not marked too.
    if (markObjects)
        m_device->stencilState = markObjects;
    for (const Placed& p : m_objects)
    {
        r->UseProgram(program);
        m_device->SetObjectMatrix(p.world, program);
        for (uint32_t i = 0; i < p.model->meshCount; ++i)
            p.model->meshes[i].BindAndDraw();
    }
    m_device->stencilState = StencilState::Disabled;
}

void FrameScene::Render(bool bloom)
{
    Graphics* d = m_device;
    GraphicsExtensions* r = d->renderer;
    AtmosphereState& a = atmosphere;
    // The clamp is written back into the atmosphere: an elevation of 1.5 set by a test reads 1
    // after the frame.
    a.current[ENV_SUN_ELEVATION] = std::clamp(a.current[ENV_SUN_ELEVATION], -1.0f, 1.0f);
    r->UpdateSceneUniforms(eye);
    r->SetFrameUniforms(&eye, nullptr, nullptr, 1.0f);
    d->SetViewMatrix(view);
    d->SetProjectionMatrix(projection);
    d->blendState = BlendState::Opaque;
    d->depthState = DepthState::WriteOnly;
    d->rasterizerState = RasterizerState::CullNone;
    // Forward, all three targets are the main buffer. Deferred, geometry goes to the offscreen
    // buffer and light to the secondary one, with main as the final target; without a secondary
    // buffer the light lands in main directly and the post stage is skipped.
    const bool deferred = Deferred() && OffscreenSceneBuffer;
    RenderBuffer* main = GetMainRenderBuffer();
    RenderBuffer* geometry = deferred ? OffscreenSceneBuffer : main;
    RenderBuffer* light = deferred && SecondarySceneBuffer ? SecondarySceneBuffer : main;
    RenderBuffer* final = main;

    auto mark = [this](const char* stage) {
        if (stageMark)
            stageMark(stage);
    };
    mark("geometry target");
    Scene::BeginGeometryPass(d, geometry, deferred);
    if (!deferred)
    {
        mark("forward sky");
        // The forward sky first, over the whole target (its triangle lies on the far plane).
        d->depthState = DepthState::WriteOnly;
        r->DrawSky(2);
    }
    // The forward sky ran with write-only depth and no culling, so the states are set again for
    // objects that must hide one another.
    d->blendState = BlendState::Opaque;
    d->rasterizerState = RasterizerState::CullBack;
    d->depthState = DepthState::TestWriteLess;
    d->stencilState = StencilState::Disabled;
    mark("objects");
    DrawObjects();
    if (drawGround)
        drawGround();

    const bool post = deferred && light != final;
    if (deferred)
        Scene::RunLightingPasses(d, geometry, light, post, overlay.get());
    d->blendState = BlendState::Opaque;
    d->rasterizerState = RasterizerState::CullNone;
    d->depthState = DepthState::TestLess;
    d->stencilState = StencilState::Disabled;

    if (post)
    {
        mark("bloom");
        if (overlay)
            overlay->RenderBloom(light->color0);
        // Turning bloom off only swaps the texture the post pass reads; RenderBloom has still run,
        // so its stage is timed either way.
        Texture2D* bloomTexture = overlay ? (bloom ? overlay->bloomResult : overlay->blackTexture) : nullptr;
        mark("post pass");
        Scene::BeginPostPass(d, light, final, bloomTexture);
        r->PostPass();
    }
    // Finish comes before the closing mark, so a timer ends the last stage only after that call
    // has returned.
    d->Finish();
    mark(nullptr);
}

std::vector<uint8_t> ReadMainImage(Graphics* device, int width, int height)
{
    std::vector<uint8_t> rgba(size_t(width) * height * 4);
    RenderBuffer* main = GetMainRenderBuffer();
    // The load actions are set before the pass opens so that the drawn frame survives it. They are
    // not restored afterwards.
    main->SetColorLoadAction(0, 0);
    main->SetDepthLoadAction(0);
    main->SetStencilLoadAction(0);
    device->BeginRenderPass(main);
    device->ReadPixels(0, 0, width, height, READ_FORMAT_RGBA8, rgba.data());
    return rgba;
}

bool SaveImagePng(const std::vector<uint8_t>& rgba, int width, int height, const std::string& path)
{
    std::vector<uint8_t> top(rgba.size());
    const size_t row = size_t(width) * 4;
    // Row y moves to height - 1 - y: with 4 rows, row 0 becomes row 3. The input must hold width *
    // height * 4 bytes, or the copy runs past its end.
    for (int y = 0; y < height; ++y)
        std::copy(rgba.begin() + y * row, rgba.begin() + (y + 1) * row, top.begin() + (height - 1 - y) * row);
    return lodepng_encode32_file(path.c_str(), top.data(), unsigned(width), unsigned(height)) == 0;
}

void FrameScene::DrawShadowCasters() const
{
    // The floor is included, but whatever drawGround draws is not; the caller sets the program and
    // target beforehand.
    for (const Placed& p : m_objects)
        for (uint32_t i = 0; i < p.model->meshCount; ++i)
            p.model->meshes[i].RenderFlat(p.world);
}

void FrameScene::KeepOneBox(const Vector3& size, const Vector3& centre)
{
    // The models go before the list is cleared, since the list holds plain pointers. Lights and
    // camera stay as they were.
    for (Placed& p : m_objects)
        delete p.model;
    m_objects.clear();
    m_objects.push_back({SceneModel(MakeBoxShape("box", size.x, size.y, size.z)), MakeTranslationMatrix(centre)});
}

std::vector<uint8_t> FrameScene::ReadImage() const { return ReadMainImage(m_device, width, height); }

bool FrameScene::SavePng(const std::vector<uint8_t>& rgba, const std::string& path) const
{
    return SaveImagePng(rgba, width, height, path);
}

bool FrameScene::Project(const Vector3& world, int& x, int& y) const
{
    const Matrix pv = Matrix::Multiply(projection, view);
    const Vector4 c = pv.TransformVector4(Vector4(world, 1.0f));
    // At w of zero or less the point is not in front of the camera and the divide would be
    // meaningless; x and y are left untouched.
    if (c.w <= 0.0f)
        return false;
    // Maps -1..1 to pixels: the origin, which the starting camera looks at, gives 0 and lands at
    // (240, 135) in a 480 by 270 image. A point off the image still fills x and y but returns
    // false. Depth is not compared, so a point hidden behind an object counts as visible.
    x = int((c.x / c.w * 0.5f + 0.5f) * width);
    y = int((c.y / c.w * 0.5f + 0.5f) * height);
    return x >= 0 && x < width && y >= 0 && y < height;
}
