// The sea on a real device under Xvfb at the forward tiers: the technique's meshes follow the camera, the
// reflection target takes the mirrored sky and (at the forward and the richest tier) the mirrored terrain,
// and the surface covers the lower half of a view over the sea. The frames are saved as PNGs in the build
// folder.
#include "Graphics/GpuTestDevice.h"
#include "support/FrameScene.h"
#include "support/SmallHillsTerrain.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/SceneEffects/WeatherEffect.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/SceneEffects/Sky.h"
#include "SDK/Water/WaterTechniques.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
class WaterDrawTest : public GpuDeviceTest, public ::testing::WithParamInterface<int>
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
        scene = std::make_unique<Scene>();
        camera.position = Vector3(0.0f, 12.0f, 0.0f);
        camera.forward = Vector3(0.0f, -0.2f, -1.0f).Normalized();
        camera.right = Vector3(1.0f, 0.0f, 0.0f);
        camera.up = Vector3::Cross(camera.right, camera.forward);
        camera.view = Matrix::MakeLookAt(camera.position, camera.position + camera.forward, camera.up);
        scene->camera = &camera;
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            SetCurrentGameMode(nullptr);
            ResetModels();
            scene.reset();
            ReleaseSky();
            GetSkyState() = SkyState();
            atmosphere.reset();
            ScreenWidth = saved[0], ScreenHeight = saved[1], RenderAspect = aspect;
            ResetSceneUniformDetectors();
        }
        GpuDeviceTest::TearDown();
    }
    // Sky, then (with a water) the reflection pass and the surface, into the main buffer.
    std::vector<uint8_t> Frame(Water* water)
    {
        device->renderer->UpdateSceneUniforms(camera.position);
        device->renderer->SetFrameUniforms(&camera.position, nullptr, nullptr, 1.0f);
        device->SetViewMatrix(camera.view);
        device->SetProjectionMatrix(scene->projection);
        if (water)
        {
            water->Update(camera.position, 1.0f / 60.0f);
            water->RenderReflection();
        }
        const float grey[4] = {0.2f, 0.2f, 0.2f, 1.0f};
        mainBuffer->SetClearColor(grey, 0);
        mainBuffer->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
        mainBuffer->SetDepthLoadAction(RENDER_LOAD_CLEAR);
        device->BeginRenderPass(mainBuffer);
        device->renderer->currentSet = &device->renderer->forwardSet;
        DrawSkyDome();
        if (water)
            water->Render();
        return ReadMainImage(device.get(), width, height);
    }

    // The reflection target's pixels (its colour kept from the last pass).
    std::vector<uint8_t> Mirror(Water& water)
    {
        RenderBuffer* target = water.reflectionTarget;
        target->SetColorLoadAction(0, 0);
        target->SetDepthLoadAction(0);
        device->BeginRenderPass(target);
        std::vector<uint8_t> pixels(size_t(target->GetWidth()) * target->GetHeight() * 4);
        device->ReadPixels(0, 0, target->GetWidth(), target->GetHeight(), READ_FORMAT_RGBA8, pixels.data());
        return pixels;
    }
    // A game mode whose props are one 6-unit box standing in the sea ahead of the camera.
    void PlaceProp(const Vector3& at)
    {
        Model* model = CreateModelFromShapes({MakeBoxShape("prop", 6.0f, 6.0f, 6.0f)});
        model->SetFileName("data/models/water_test_prop.pod");
        auto* props = new EnvObjects();
        auto* kind = new EnvModelGeneric();
        kind->fileName = "data/models/water_test_prop.pod";
        kind->model = model;
        props->models.Add(kind);
        auto* object = new EnvObject();
        Matrix placement;
        placement.InitTranslationV(at);
        object->SetPlacement(placement);
        object->SetModel(kind);
        props->AddObject(object);
        // As the map factory leaves it: built into cells, which the views cull.
        props->Build();
        auto* mode = new GameMode();
        mode->SetEnvModel(props);
        SetCurrentGameMode(mode);
    }
    static int Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        int n = 0;
        for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
            n += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 12;
        return n;
    }

    // The query answers two frames late, one frame in three: a sea that no sample of reaches (the depth
    // cleared to the near plane) counts as occluded once its query is read, not before.
    void ExpectOccludedOnceHidden(Water& water)
    {
        ASSERT_NE(water.occlusionQuery, nullptr);
        const struct
        {
            bool hidden, occluded;
        } frames[] = {{false, false}, {false, false}, {false, false}, {false, false}, {true, false},
                      {true, false},  {true, false},  {true, false},  {true, false},  {true, true}};
        int n = 0;
        for (const auto& f : frames)
        {
            water.Update(camera.position, 1.0f / 60.0f);
            const float grey[4] = {0.2f, 0.2f, 0.2f, 1.0f};
            mainBuffer->SetClearColor(grey, 0);
            mainBuffer->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
            mainBuffer->SetDepthLoadAction(RENDER_LOAD_CLEAR);
            mainBuffer->SetClearDepth(f.hidden ? 0.0f : 1.0f);
            device->renderer->UpdateSceneUniforms(camera.position);
            device->renderer->SetFrameUniforms(&camera.position, nullptr, nullptr, 1.0f);
            device->SetViewMatrix(camera.view);
            device->SetProjectionMatrix(scene->projection);
            device->BeginRenderPass(mainBuffer);
            water.Render();
            EXPECT_EQ(water.IsOccluded(), f.occluded) << "frame " << n;
            ++n;
        }
        mainBuffer->SetClearDepth(1.0f);
    }

    std::unique_ptr<AtmosphereState> atmosphere;
    std::unique_ptr<Scene> scene;
    Camera camera;
    int32_t saved[2] = {0, 0};
    float aspect = 1.0f;
};

TEST_P(WaterDrawTest, TheSeaCoversTheLowerHalfAndMirrorsTheSky)
{
    WaterTechnique water;
    ASSERT_NE(water.model, nullptr);
    ASSERT_EQ(water.model->meshCount, 3u);
    ASSERT_NE(water.reflectionTarget, nullptr);
    const WaterTargetSize size = GetReflectionTargetSize(width, height);
    EXPECT_EQ(water.reflectionTarget->GetWidth(), size.width);
    EXPECT_EQ(water.reflectionTarget->GetHeight(), size.height);

    const std::vector<uint8_t> sky = Frame(nullptr);
    const std::vector<uint8_t> sea = Frame(&water);
    EXPECT_EQ(water.meshIndex, 2) << "no terrain: the wide disc";
    EXPECT_TRUE(SaveImagePng(sea, width, height, dataRoot + "water_sea_" + std::to_string(GetParam()) + ".png"));
    auto changed = [&](int y0, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < width; ++x)
            {
                const size_t i = (size_t(y) * width + x) * 4;
                n += std::abs(sea[i] - sky[i]) + std::abs(sea[i + 1] - sky[i + 1]) + std::abs(sea[i + 2] - sky[i + 2]) > 12;
            }
        return n;
    };
    EXPECT_GT(changed(0, height / 3), width * height / 4) << "the sea below the horizon";
    EXPECT_EQ(changed(height - 8, height), 0) << "the sky above it untouched";

    // The reflection target holds the mirrored sky: its top rows (looking down into the mirror) are lit.
    water.reflectionTarget->SetColorLoadAction(0, 0);
    water.reflectionTarget->SetDepthLoadAction(0);
    device->BeginRenderPass(water.reflectionTarget);
    std::vector<uint8_t> mirror(size_t(size.width) * size.height * 4);
    device->ReadPixels(0, 0, size.width, size.height, READ_FORMAT_RGBA8, mirror.data());
    int lit = 0;
    for (size_t i = 0; i + 3 < mirror.size(); i += 4)
        lit += mirror[i] + mirror[i + 1] + mirror[i + 2] > 60 ? 1 : 0;
    EXPECT_GT(lit, size.width * size.height / 4);
}

// A box standing in the sea shows in the mirror from detail 0 on; the poorest tier mirrors the sky and terrain
// only.
TEST_P(WaterDrawTest, APropIsMirroredInTheSea)
{
    WaterTechnique water;
    ASSERT_NE(water.reflectionTarget, nullptr);
    Frame(&water);
    const std::vector<uint8_t> bare = Mirror(water);
    PlaceProp(Vector3(0.0f, 3.0f, -40.0f));
    Frame(&water);
    const std::vector<uint8_t> mirrored = Mirror(water);
    const WaterTargetSize size = GetReflectionTargetSize(width, height);
    EXPECT_TRUE(SaveImagePng(mirrored, size.width, size.height,
                             dataRoot + "water_prop_mirror_" + std::to_string(GetParam()) + ".png"));
    const bool rich = GetParam() <= 0;
    EXPECT_EQ(water.reflectedProps, rich ? 1 : 0);
    if (rich)
        EXPECT_GT(Differing(bare, mirrored), 8) << "the box in the mirror";
    else
        EXPECT_EQ(Differing(bare, mirrored), 0);
}

// Below the surface the view takes the water's blue, and the bubbles draw without a fault.
TEST_P(WaterDrawTest, UnderWaterTheViewTurnsBlue)
{
    WaterTechnique water;
    WeatherEffect weather;
    camera.position = Vector3(0.0f, -6.0f, 0.0f);
    camera.forward = Vector3(0.0f, 0.3f, -1.0f).Normalized();
    camera.up = Vector3::Cross(camera.right, camera.forward);
    camera.view = Matrix::MakeLookAt(camera.position, camera.position + camera.forward, camera.up);
    scene->world.cameraUnderWater = false;
    const std::vector<uint8_t> dry = Frame(&water);
    scene->world.cameraUnderWater = true;
    const std::vector<uint8_t> wet = Frame(&water);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    EXPECT_TRUE(SaveImagePng(wet, width, height, dataRoot + "water_under_" + std::to_string(GetParam()) + ".png"));
    long long blue = 0, red = 0;
    for (size_t i = 0; i + 3 < wet.size(); i += 4)
        red += wet[i], blue += wet[i + 2];
    EXPECT_GT(blue, red * 2) << "tinted blue";
    EXPECT_GT(Differing(dry, wet), width * height / 2);
}

// The plainer tiers' disc sea has the query too, so that the scene skips its reflection (a second picture
// of the hills and the sky) while the ground hides the sea.
TEST_P(WaterDrawTest, AHiddenDiscSeaIsOccluded)
{
    WaterTechnique water;
    ExpectOccludedOnceHidden(water);
}

INSTANTIATE_TEST_SUITE_P(Tiers, WaterDrawTest, ::testing::Values(1, 0));

// The mirror at the forward and the richest tier, each with the technique its detail picks.
class WaterMirrorTest : public WaterDrawTest
{
};

// hills_k8 standing out of the sea ahead of the camera: its mirror's own terrain shows in the reflection
// target (where only sky was without it), darker than that sky, and the main view's sea takes it on.
TEST_P(WaterMirrorTest, TheTerrainIsMirroredInTheSea)
{
    // Lifted so that all of it stands above the sea, and placed ahead of the camera (which looks along -z).
    const Vector3 origin(-128.0f, 0.0f, -420.0f);
    const float lowestAt = 4.0f;
    std::unique_ptr<GeoTerrain> terrain = MakeSmallHillsTerrain(0, &origin, &lowestAt);
    ASSERT_NE(terrain, nullptr);
    ASSERT_TRUE(LoadTerrainTextures(terrain.get(), "hills_k8"));

    std::unique_ptr<Water> water(GetParam() <= -1 ? static_cast<Water*>(new WaterTechnique2())
                                                  : static_cast<Water*>(new WaterTechnique()));
    ASSERT_NE(water->reflectionTarget, nullptr);
    Frame(water.get());
    const std::vector<uint8_t> bare = Mirror(*water);
    const std::vector<uint8_t> seaBare = Frame(water.get());
    scene->world.reflectionTerrain = terrain.get();
    Frame(water.get());
    const std::vector<uint8_t> mirrored = Mirror(*water);
    const std::vector<uint8_t> seaMirrored = Frame(water.get());
    scene->world.reflectionTerrain = nullptr;
    const WaterTargetSize size = GetReflectionTargetSize(width, height);
    const std::string tier = std::to_string(GetParam());
    EXPECT_TRUE(SaveImagePng(mirrored, size.width, size.height, dataRoot + "water_terrain_mirror_" + tier + ".png"));
    EXPECT_TRUE(SaveImagePng(seaMirrored, width, height, dataRoot + "water_terrain_sea_" + tier + ".png"));

    int changed = 0;
    double skyBrightness = 0.0, hillBrightness = 0.0;
    for (size_t i = 0; i + 3 < bare.size() && i + 3 < mirrored.size(); i += 4)
    {
        const int before = bare[i] + bare[i + 1] + bare[i + 2];
        const int after = mirrored[i] + mirrored[i + 1] + mirrored[i + 2];
        if (std::abs(mirrored[i] - bare[i]) + std::abs(mirrored[i + 1] - bare[i + 1]) +
                std::abs(mirrored[i + 2] - bare[i + 2]) <= 12)
            continue;
        ++changed;
        skyBrightness += before;
        hillBrightness += after;
    }
    EXPECT_GT(changed, size.width * size.height / 20) << "the hills in the mirror";
    EXPECT_LT(hillBrightness, skyBrightness) << "the mirrored hills are darker than the sky they hide";
    EXPECT_GT(Differing(seaBare, seaMirrored), width * height / 50) << "the sea shows the mirrored hills";
}

INSTANTIATE_TEST_SUITE_P(Tiers, WaterMirrorTest, ::testing::Values(1, -2));

// Over ground, the disc leaves out what the drawn hills hide and draws the rest with the same triangles: the
// frame with the ground's parts left out is the frame with the whole disc, pixel for pixel, while the sea shows
// in the hills' low ground and beyond them.
TEST_P(WaterDrawTest, TheDiscLeavesOutOnlyWhatTheGroundHides)
{
    // The hills' grid under and ahead of the camera (which looks along -z), its lowest ground 20 units under
    // the sea.
    const Vector3 origin(-128.0f, 0.0f, -240.0f);
    const float lowestAt = -20.0f;
    std::unique_ptr<GeoTerrain> terrain = MakeSmallHillsTerrain(0, &origin, &lowestAt);
    ASSERT_NE(terrain, nullptr);
    ASSERT_TRUE(LoadTerrainTextures(terrain.get(), "hills_k8"));
    // Toward the hills' basin (about (77, -189)), whose floor lies under the sea.
    camera.position = Vector3(0.0f, terrain->GetHeight(0.0f, -8.0f) + 10.0f, -8.0f);
    camera.forward = Vector3(77.0f, -40.0f, -181.0f).Normalized();
    camera.right = Vector3::Cross(camera.forward, Vector3(0.0f, 1.0f, 0.0f)).Normalized();
    camera.up = Vector3::Cross(camera.right, camera.forward);
    camera.view = Matrix::MakeLookAt(camera.position, camera.position + camera.forward, camera.up);
    scene->world.terrain = terrain.get();

    WaterTechnique water;
    auto frame = [&](bool withWater, bool leaveOut) {
        device->renderer->UpdateSceneUniforms(camera.position);
        device->renderer->SetFrameUniforms(&camera.position, nullptr, nullptr, 1.0f);
        device->SetViewMatrix(camera.view);
        device->SetProjectionMatrix(scene->projection);
        water.Update(camera.position, 1.0f / 60.0f);
        const float grey[4] = {0.2f, 0.2f, 0.2f, 1.0f};
        mainBuffer->SetClearColor(grey, 0);
        mainBuffer->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
        mainBuffer->SetDepthLoadAction(RENDER_LOAD_CLEAR);
        device->BeginRenderPass(mainBuffer);
        device->renderer->currentSet = &device->renderer->forwardSet;
        device->blendState = BlendState::Opaque;
        device->rasterizerState = RasterizerState::CullBack;
        device->depthState = DepthState::TestWriteLess;
        scene->frustum.Update(scene->projection, camera.view);
        const float orientation[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        terrain->UpdateVisibility(scene->frustum, camera.position, orientation, scene->fov);
        terrain->Render();
        DrawSkyDome();
        scene->world.terrainDrawnWhole = leaveOut;
        if (withWater)
            water.Render();
        return ReadMainImage(device.get(), width, height);
    };
    const std::vector<uint8_t> ground = frame(false, false);
    const std::vector<uint8_t> whole = frame(true, false);
    const uint32_t all = water.model->meshes[water.meshIndex].indexCount;
    ASSERT_EQ(water.ranges, (std::vector<uint32_t>{0u, all}));
    const std::vector<uint8_t> parts = frame(true, true);
    EXPECT_TRUE(SaveImagePng(parts, width, height, dataRoot + "water_over_ground_" + std::to_string(GetParam()) + ".png"));
    uint32_t drawn = 0;
    for (size_t i = 1; i < water.ranges.size(); i += 2)
        drawn += water.ranges[i];
    // (Most of the disc, 4000 units across, lies beyond this small grid or over its low ground and stays.)
    EXPECT_LT(drawn, all) << "the disc under the hills is left out";
    EXPECT_GT(Differing(ground, whole), width * height / 50) << "the sea shows";
    int exact = 0;
    for (size_t i = 0; i < whole.size() && i < parts.size(); ++i)
        exact += whole[i] != parts[i] ? 1 : 0;
    EXPECT_EQ(exact, 0) << "the same picture";
    scene->world.terrain = nullptr;
}

// The animated grid of the richer tiers.
class WaterGridQueryTest : public WaterDrawTest
{
};

// A hidden grid sea counts as occluded once its query is read, and the grid drops to its coarse form.
TEST_P(WaterGridQueryTest, AHiddenSeaIsOccluded)
{
    WaterTechnique2 water;
    ExpectOccludedOnceHidden(water);
    water.Update(camera.position, 1.0f / 60.0f);
    EXPECT_EQ(water.meshIndex, 3) << "the coarse grid while hidden";
}

INSTANTIATE_TEST_SUITE_P(Deferred, WaterGridQueryTest, ::testing::Values(-1));
} // namespace
