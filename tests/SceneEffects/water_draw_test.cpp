// The sea on a real device under Xvfb at the forward tiers: the technique's meshes follow the camera, the
// reflection target takes the mirrored sky, and the surface covers the lower half of a view over the sea.
// The frame is saved as a PNG in the build folder.
#include "Graphics/GpuTestDevice.h"
#include "support/FrameScene.h"

#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/SceneEffects/Sky.h"
#include "SDK/Water/WaterTechniques.h"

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

INSTANTIATE_TEST_SUITE_P(Tiers, WaterDrawTest, ::testing::Values(1, 0));
} // namespace
