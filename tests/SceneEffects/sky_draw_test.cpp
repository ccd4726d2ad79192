// The sky on a real device under Xvfb: the map's textures (kept, replaced, fallen back to, the IBL cube only at
// the richer tiers), the panorama target and its load action, and the dome with its clouds, upright and
// mirrored inside the water's reflection target. Frames are saved as PNGs in the build folder.
#include "Graphics/GpuTestDevice.h"
#include "support/FrameScene.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/SceneEffects/CloudLayer.h"
#include "SDK/SceneEffects/Sky.h"
#include "SDK/utils/CVar.h"
#include "SDK/utils/CVarTrie.h"
#include "SDK/Water/Water.h"

#include <cstdlib>

namespace
{
constexpr const char* kMapSky = "data/sky/sample_match_sky.tga";
constexpr const char* kMapIbl = "data/sky/sample_match_IBL.raw";

class SkyDrawTest : public GpuDeviceTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        width = 128;
        height = 96;
        GpuDeviceTest::SetUp();
        if (IsSkipped())
            return;
        InitAtTier(GetParam());
        ResetSceneUniformDetectors();
        saved[0] = ScreenWidth, saved[1] = ScreenHeight, aspect = RenderAspect;
        ScreenWidth = width, ScreenHeight = height, RenderAspect = float(width) / float(height);
        atmosphere = std::make_unique<AtmosphereState>();
        InitSky();
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            ReleaseSky();
            GetSkyState() = SkyState();
            atmosphere.reset();
            ScreenWidth = saved[0], ScreenHeight = saved[1], RenderAspect = aspect;
            ResetSceneUniformDetectors();
        }
        GpuDeviceTest::TearDown();
    }
    // The dome alone into `target` for a camera at the origin pitched by `pitch` (radians, up positive).
    std::vector<uint8_t> Dome(RenderBuffer* target, float pitch)
    {
        return DomeLooking(target, Vector3(0.0f, std::sin(pitch), -std::cos(pitch)));
    }
    // The same for a camera looking along `forward` (not straight up or down).
    std::vector<uint8_t> DomeLooking(RenderBuffer* target, const Vector3& forward)
    {
        const Vector3 eye(0.0f, 2.0f, 0.0f);
        device->renderer->UpdateSceneUniforms(eye);
        device->renderer->SetFrameUniforms(&eye, nullptr, nullptr, 1.0f);
        RenderSkyPanorama(false);
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        target->SetClearColor(black, 0);
        target->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
        target->SetDepthLoadAction(RENDER_LOAD_CLEAR);
        device->BeginRenderPass(target);
        device->SetViewMatrix(Matrix::MakeLookAt(eye, eye + forward, Vector3(0.0f, 1.0f, 0.0f)));
        device->SetProjectionMatrix(Matrix::MakePerspective(0.785f, RenderAspect, 1.5f, 4500.0f));
        DrawSkyDome();
        glFinish();
        std::vector<uint8_t> px(size_t(target->GetWidth()) * target->GetHeight() * 4);
        glReadPixels(0, 0, target->GetWidth(), target->GetHeight(), GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }
    static int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        int n = 0;
        for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
            n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 12 ? 1 : 0;
        return n;
    }

    std::unique_ptr<AtmosphereState> atmosphere;
    int32_t saved[2] = {0, 0};
    float aspect = 1.0f;
};

TEST_P(SkyDrawTest, MapTexturesAreKeptReplacedOrFallenBack)
{
    const bool withIbl = GetParam() <= -1;
    SkyState& s = GetSkyState();
    LoadMapSkyTextures(kMapSky, kMapIbl);
    Texture2D* sky = s.skyTexture;
    ASSERT_NE(sky, nullptr);
    EXPECT_EQ(s.iblTexture != nullptr, withIbl) << "the IBL cube only off tier 1 at detail -1 or lower";
    if (withIbl)
    {
        EXPECT_EQ(s.iblTexture->kind, TEXTURE_KIND_CUBE);
        EXPECT_EQ(s.iblTexture->tag, 0) << "scene-level, out of the map-texture passes";
    }
    Texture2D* ibl = s.iblTexture;
    const uint32_t handle = sky->GetHandle();
    s.cloudScroll = 0.4f;
    LoadMapSkyTextures(kMapSky, kMapIbl);
    EXPECT_EQ(s.skyTexture, sky) << "the same name keeps the same texture";
    EXPECT_EQ(s.iblTexture, ibl);
    EXPECT_EQ(sky->GetHandle(), handle) << "and drops nothing";
    EXPECT_EQ(s.cloudScroll, 0.0f) << "each map start scrolls from 0";

    // A missing name falls back to the defaults; the old texture is released, not deleted, and one that
    // someone else holds keeps its GPU copy.
    Texture2D* held = FindTexture("data/sky/sample_match_sky");
    ASSERT_EQ(held, sky);
    sky->AddReference();
    LoadMapSkyTextures("data/sky/no_such_sky.tga", "data/sky/no_such_ibl.raw");
    ASSERT_NE(s.skyTexture, nullptr);
    EXPECT_NE(s.skyTexture, sky);
    EXPECT_EQ(s.skyTexture, FindTexture("data/sky/skyclouds"));
    EXPECT_NE(sky->GetHandle(), 0u) << "another holder keeps it";
    if (withIbl)
    {
        EXPECT_NE(s.iblTexture, ibl);
    }
    sky->ReleaseReference();
    EXPECT_EQ(sky->GetHandle(), 0u) << "the other holder gone, its GPU copy goes";
    delete sky; // that holder deletes it as the sky would have
    // The match's end lets go of the map's textures: with no other holder they are deleted.
    ReleaseMapSkyTextures();
    EXPECT_EQ(s.skyTexture, nullptr);
    EXPECT_EQ(FindTexture("data/sky/skyclouds"), nullptr) << "deleted, not just released";
}

TEST_P(SkyDrawTest, PanoramaSizeAndLoadActionFollowTheFog)
{
    SkyState& s = GetSkyState();
    ASSERT_NE(s.panorama, nullptr);
    const SkyPanoramaSize size = GetSkyPanoramaSize(GetParam());
    EXPECT_EQ(s.panorama->GetWidth(), size.width);
    EXPECT_EQ(s.panorama->GetHeight(), size.height);
    EXPECT_FALSE(CreateSkyPanoramaBuffer()) << "an existing matching target stays";
    struct Case
    {
        float alpha;
        bool clears;
    } cases[] = {{0.99f, true}, {0.98f, false}, {1.0f, true}};
    for (const Case& c : cases)
    {
        atmosphere->current[ENV_AMBIENT + 3] = c.alpha;
        RenderSkyPanorama(true);
        EXPECT_EQ(s.panorama->colorLoadActions[0] == RENDER_LOAD_CLEAR, c.clears) << c.alpha;
    }
}

TEST_P(SkyDrawTest, DomeShowsTheCloudsAndIsMirroredInTheReflectionOnly)
{
    LoadMapSkyTextures(kMapSky, kMapIbl);
    const std::vector<uint8_t> clouds = Dome(mainBuffer, 0.6f);
    EXPECT_TRUE(SaveImagePng(clouds, width, height, dataRoot + "sky_dome_" + std::to_string(-GetParam()) + ".png"));
    ReleaseSky();
    InitSky();
    const std::vector<uint8_t> bare = Dome(mainBuffer, 0.6f);
    EXPECT_GT(Differing(clouds, bare), width * height / 20) << "the sky texture's clouds show";

    // Looking level, the reflection target gets the upright image turned upside down.
    LoadMapSkyTextures(kMapSky, kMapIbl);
    Water water;
    delete water.reflectionTarget; // a target of the window's size, so the images line up
    water.reflectionTarget =
        RenderBufferOGL::Create(width, height, ATTACH_TEXTURE, 2, 0, int32_t(TextureFormat::RGBA8),
                                FilterState::Linear, 0, nullptr);
    ASSERT_NE(water.reflectionTarget, nullptr);
    const std::vector<uint8_t> upright = Dome(mainBuffer, 0.0f);
    const std::vector<uint8_t> mirrored = Dome(water.reflectionTarget, 0.0f);
    EXPECT_TRUE(SaveImagePng(mirrored, width, height, dataRoot + "sky_mirrored_" + std::to_string(-GetParam()) + ".png"));
    std::vector<uint8_t> flipped(upright.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(&upright[size_t(height - 1 - y) * width * 4], width * 4, &flipped[size_t(y) * width * 4]);
    EXPECT_LT(Differing(mirrored, flipped), width * 2) << "mirrored about the horizon";
    EXPECT_GT(Differing(upright, flipped), width * height / 20) << "the upright sky is not symmetric";
}

// The sun's disc is centred on the direction the scene's sun block gives (the forward sky is handed it once
// a pass, normalised, instead of normalising it at every pixel) and falls off to the bare sky around it.
TEST_P(SkyDrawTest, TheSunsDiscSitsWhereTheScenesSunPoints)
{
    const Vector3 eye(0.0f, 2.0f, 0.0f);
    atmosphere->current[ENV_SUN_ELEVATION] = 0.25f; // some 50 degrees up, off every axis
    device->renderer->UpdateSceneUniforms(eye);
    const Vector4 s = device->sceneData.sunDir.Data()[0];
    const Vector3 sun = Vector3(s.x, s.y, s.z).Normalized();
    ASSERT_GT(sun.y, 0.05f);
    ASSERT_LT(sun.y, 0.95f) << "not straight overhead: the camera looks at it";
    const std::vector<uint8_t> img = DomeLooking(mainBuffer, sun);
    EXPECT_TRUE(SaveImagePng(img, width, height, dataRoot + "sky_sun_" + std::to_string(-GetParam()) + ".png"));
    auto sum = [&](int x, int y) {
        const uint8_t* p = &img[(size_t(y) * width + x) * 4];
        return int(p[0]) + p[1] + p[2];
    };
    // The disc saturates over several pixels: its centre is the centroid of the pixels brighter than halfway
    // from the sky around it to the brightest.
    int brightest = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            brightest = std::max(brightest, sum(x, y));
    const int half = (brightest + sum(0, height / 2)) / 2;
    double cx = 0.0, cy = 0.0;
    int count = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (sum(x, y) > half)
                cx += x, cy += y, ++count;
    ASSERT_GT(count, 0);
    EXPECT_NEAR(cx / count, (width - 1) * 0.5, 1.0);
    EXPECT_NEAR(cy / count, (height - 1) * 0.5, 1.0);
    // A quarter of the width off the centre (about 11 degrees) the disc has faded out: cos^512 is below 1e-4.
    EXPECT_GT(sum(width / 2, height / 2), sum(width / 4, height / 2) + 60);
    EXPECT_GT(sum(width / 2, height / 2), sum(3 * width / 4, height / 2) + 60);
}

// The puffs show over the sky only with "sky_clouds" at 1, and only at detail 0 or richer.
TEST_P(SkyDrawTest, VolumetricCloudsShowOnlyWithTheSwitch)
{
    Scene scene;
    Camera camera;
    const float pitch = 0.6f;
    camera.position = Vector3(0.0f, 2.0f, 0.0f);
    camera.forward = Vector3(0.0f, std::sin(pitch), -std::cos(pitch));
    camera.right = Vector3(1.0f, 0.0f, 0.0f);
    camera.up = Vector3::Cross(camera.right, camera.forward);
    camera.view = Matrix::MakeLookAt(camera.position, camera.position + camera.forward, Vector3(0.0f, 1.0f, 0.0f));
    scene.camera = &camera;
    scene.frustum.Update(Matrix::MakePerspective(0.785f, RenderAspect, 1.5f, 4500.0f), camera.view);
    scene.sceneTime = 10.0f;
    auto frame = [&] {
        UpdateSceneClouds();
        Dome(mainBuffer, pitch);
        CompositeClouds();
        glFinish();
        std::vector<uint8_t> px(size_t(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    };
    const std::vector<uint8_t> sky = Dome(mainBuffer, pitch);
    EXPECT_EQ(Differing(frame(), sky), 0) << "off by default";

    CVar* flag = CVarTrie::FindVar("sky_clouds");
    ASSERT_NE(flag, nullptr) << "registered by the sky's set-up";
    flag->SetFromString("1");
    UpdateSceneClouds();
    GenerateClouds(7, 400.0f);
    const std::vector<uint8_t> clouds = frame();
    flag->SetFromString("0");
    EXPECT_TRUE(SaveImagePng(clouds, width, height, dataRoot + "sky_clouds_" + std::to_string(-GetParam()) + ".png"));
    if (GetParam() <= 0)
    {
        EXPECT_NE(GetCloudLayerState().atlas, nullptr);
        EXPECT_GT(GetCloudLayerState().visiblePuffs, 0);
        EXPECT_GT(Differing(clouds, sky), width * height / 50) << "puffs over the sky";

        // Through the off-screen target: its shape follows the screen's orientation, and its picture lands
        // over the sky.
        CreateCloudTarget(width, height);
        RenderBuffer* target = GetCloudLayerState().target;
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(target->GetWidth(), 1024);
        EXPECT_EQ(target->GetHeight(), 512);
        Dome(mainBuffer, pitch);
        RenderCloudsOffscreen();
        CompositeClouds();
        glFinish();
        std::vector<uint8_t> composed(size_t(width) * height * 4);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, composed.data());
        EXPECT_TRUE(SaveImagePng(composed, width, height, dataRoot + "sky_clouds_target_" + std::to_string(-GetParam()) + ".png"));
        EXPECT_GT(Differing(composed, sky), width * height / 50) << "the target's puffs over the sky";

        // Something standing in the far distance (depth just short of the clear value): seen from above the
        // layer the picture covers it, from below it hides the clouds.
        mainBuffer->SetClearDepth(0.9999f);
        for (const float y : {500.0f, 2.0f})
        {
            camera.position.y = y;
            const std::vector<uint8_t> far = Dome(mainBuffer, pitch);
            RenderCloudsOffscreen();
            CompositeClouds();
            glFinish();
            std::vector<uint8_t> over(size_t(width) * height * 4);
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, over.data());
            if (y > 400.0f)
                EXPECT_GT(Differing(over, far), width * height / 50) << "from above the layer";
            else
                EXPECT_EQ(Differing(over, far), 0) << "from below the layer";
        }
        camera.position.y = 2.0f;
        mainBuffer->SetClearDepth(1.0f);
        CreateCloudTarget(height, width);
        ASSERT_NE(GetCloudLayerState().target, nullptr);
        EXPECT_EQ(GetCloudLayerState().target->GetWidth(), 512);
        EXPECT_EQ(GetCloudLayerState().target->GetHeight(), 1024);
    }
    else
        EXPECT_EQ(Differing(clouds, sky), 0) << "the poorest tier has no cloud layer";
    ReleaseCloudLayer();
}

INSTANTIATE_TEST_SUITE_P(Tiers, SkyDrawTest, ::testing::Values(1, 0, -1, -2));
} // namespace

// A map start's sky update makes the next frame derive the sun's values and repaint the panorama even when the
// map's settings compare equal to the last frame's (they may have been derived at another tier or lighting
// mode); otherwise equal settings derive nothing.
TEST_P(SkyDrawTest, TheSkyUpdateDerivesTheSunAgainOnTheNextFrame)
{
    const Vector3 eye(0.0f, 2.0f, 0.0f);
    device->renderer->UpdateSceneUniforms(eye);
    EXPECT_FALSE(device->renderer->UpdateSceneUniforms(eye)) << "the same settings: nothing to derive";
    SkyUpdate();
    EXPECT_TRUE(device->renderer->UpdateSceneUniforms(eye)) << "derived again after the sky update";
    EXPECT_FALSE(device->renderer->UpdateSceneUniforms(eye)) << "once";
}
