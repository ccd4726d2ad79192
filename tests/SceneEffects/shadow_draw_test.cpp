// The sun's shadow maps on a real device under Xvfb (deferred tiers): the far map redrawn on its schedule, the
// clear-once rule with the environment's shadow flag off, and the generated frame scene's boxes darkening the
// floor once their depth is in the maps. The frames are saved as PNGs in the build folder.
#include "Graphics/GpuTestDevice.h"
#include "support/FrameScene.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/SceneEffects/ShadowCascades.h"
#include "SDK/math/Frustum.h"
#include "SDK/math/Quaternion.h"

#include <memory>
#include <string>
#include <vector>

namespace
{
// A game mode whose shadow casters are the frame scene's objects.
class CasterMode : public GameMode
{
public:
    void RenderObjectsFor(const Frustum&) override
    {
        if (frame)
            frame->DrawShadowCasters();
    }
    const FrameScene* frame = nullptr;
};

class ShadowDrawTest : public TierFrameTest
{
protected:
    void SetUp() override
    {
        TierFrameTest::SetUp();
        if (IsSkipped())
            return;
        frame = std::make_unique<FrameScene>(device.get(), width, height);
        frame->atmosphere.sunShadows = 1;
        scene = std::make_unique<Scene>();
        camera.position = frame->eye;
        camera.forward = (-frame->eye).Normalized();
        camera.right = Vector3::Cross(camera.forward, Vector3::Up).Normalized();
        camera.up = Vector3::Cross(camera.right, camera.forward);
        camera.view = frame->view;
        scene->camera = &camera;
        scene->fov = frame->fovY;
        mode = new CasterMode();
        mode->frame = frame.get();
        SetCurrentGameMode(mode);
        CreateShadowMaps();
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            ReleaseShadowMaps();
            SetCurrentGameMode(nullptr);
            scene.reset();
            frame.reset();
        }
        TierFrameTest::TearDown();
    }
    std::vector<uint8_t> Frame()
    {
        frame->Update();
        RenderShadowMaps();
        frame->Render(false);
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return frame->ReadImage();
    }

    Camera camera;
    std::unique_ptr<FrameScene> frame;
    std::unique_ptr<Scene> scene;
    CasterMode* mode = nullptr;
};

// Pixels at least a step darker and lighter in `shadowed` than in `unshadowed`.
std::pair<int, int> ShadowDrawDiff(const std::vector<uint8_t>& unshadowed, const std::vector<uint8_t>& shadowed)
{
    int darker = 0, lighter = 0;
    for (size_t i = 0; i + 3 < shadowed.size() && i + 3 < unshadowed.size(); i += 4)
    {
        const int a = unshadowed[i] + unshadowed[i + 1] + unshadowed[i + 2];
        const int b = shadowed[i] + shadowed[i + 1] + shadowed[i + 2];
        darker += b < a - 30 ? 1 : 0;
        lighter += b > a + 30 ? 1 : 0;
    }
    return {darker, lighter};
}

TEST_P(ShadowDrawTest, FarMapOnItsScheduleAndNothingDrawnWithTheFlagOff)
{
    const ShadowMapState& s = GetShadowMapState();
    ASSERT_EQ(s.count, 2);
    for (int i = 0; i < 2; ++i)
    {
        ASSERT_NE(s.maps[i], nullptr);
        EXPECT_EQ(s.maps[i]->GetWidth(), 2048);
        EXPECT_NE(s.maps[i]->depthTexture, nullptr);
    }
    // 9 units above the ground: the far map every second frame (the first frame counts as a sun turn), the
    // near one every frame; with the flag off nothing is drawn, and drawing resumes with it.
    struct Step
    {
        bool flag;
        int nearPasses, farPasses;
    } steps[] = {{true, 1, 1}, {true, 2, 1}, {true, 3, 2}, {true, 4, 2}, {false, 4, 2}, {false, 4, 2}, {true, 5, 3},
                 {true, 6, 3}};
    int n = 0;
    for (const Step& step : steps)
    {
        frame->atmosphere.sunShadows = step.flag ? 1 : 0;
        RenderShadowMaps();
        EXPECT_EQ(s.casterPasses[0], step.nearPasses) << "frame " << n;
        EXPECT_EQ(s.casterPasses[1], step.farPasses) << "frame " << n;
        ++n;
    }
}

TEST_P(ShadowDrawTest, BoxesDarkenTheFloorBehindThem)
{
    // Against the same view with nothing drawn into the maps.
    mode->frame = nullptr;
    Frame();
    const std::vector<uint8_t> unshadowed = Frame();
    mode->frame = frame.get();
    const std::vector<uint8_t> shadowed = Frame();
    frame->SavePng(shadowed, dataRoot + "shadow_boxes_" + std::to_string(-GetParam()) + ".png");
    const auto [darker, lighter] = ShadowDrawDiff(unshadowed, shadowed);
    EXPECT_GT(darker, width * height / 100) << "shadows fall on the floor";
    EXPECT_LT(lighter, width * height / 200) << "nothing is lit more by the shadows";
}

// One box on the flat middle of hills_k8 (heights at a fifth): the terrain takes the sun's maps like any lit
// surface, so the box's shadow darkens the ground beside it, and the box's own sunny faces stay as lit.
TEST_P(ShadowDrawTest, ABoxShadesTheHills)
{
    TerrainBuildParams params;
    params.heightMapFile = "data/maps/heightmaps/hills_k8.raw";
    params.terrainSize = 256.0f;
    params.heightScale = 0.2f;
    params.withoutGraphics = true;
    std::unique_ptr<GeoTerrain> read(BuildTerrainFromHeightMap(params));
    ASSERT_NE(read, nullptr);
    auto terrain = std::make_unique<GeoTerrain>(read->GetK(), read->GetCellSize(), read->GetHeightScale(),
                                                read->GetOrigin(), nullptr, 0);
    for (int x = 0; x < read->GetSamplesPerSide(); ++x)
        for (int z = 0; z < read->GetSamplesPerSide(); ++z)
            terrain->SetGridHeight(x, z, read->GetGridHeight(x, z));
    terrain->ComputePatchBounds();
    terrain->CreateBuffers();
    ASSERT_TRUE(LoadTerrainTextures(terrain.get(), "hills_k8"));

    const Vector3 middle(128.0f, terrain->GetHeight(128.0f, 128.0f), 128.0f);
    frame->KeepOneBox(Vector3(4.0f, 4.0f, 4.0f), middle + Vector3(0.0f, 2.0f, 0.0f));
    frame->eye = middle + Vector3(0.0f, 12.0f, 28.0f);
    frame->view = Matrix::MakeLookAt(frame->eye, middle, Vector3::Up);
    camera.position = frame->eye;
    camera.forward = (middle - frame->eye).Normalized();
    camera.right = Vector3::Cross(camera.forward, Vector3::Up).Normalized();
    camera.up = Vector3::Cross(camera.right, camera.forward);
    camera.view = frame->view;
    GeoTerrain* ground = terrain.get();
    frame->drawGround = [this, ground] {
        Frustum frustum;
        frustum.Update(frame->projection, frame->view);
        const Quaternion q = Quaternion::FromDirection(camera.forward);
        const float orientation[4] = {q.x, q.y, q.z, q.w};
        ground->UpdateVisibility(frustum, frame->eye, orientation, frame->fovY);
        ground->Render();
    };

    // The same view with nothing drawn into the maps, then with the box in them.
    mode->frame = nullptr;
    Frame();
    const std::vector<uint8_t> unshadowed = Frame();
    mode->frame = frame.get();
    const std::vector<uint8_t> shadowed = Frame();
    frame->drawGround = nullptr;
    frame->SavePng(unshadowed, dataRoot + "shadow_hills_unshadowed_" + std::to_string(-GetParam()) + ".png");
    frame->SavePng(shadowed, dataRoot + "shadow_hills_" + std::to_string(-GetParam()) + ".png");
    const auto [darker, lighter] = ShadowDrawDiff(unshadowed, shadowed);
    EXPECT_GT(darker, width * height / 300) << "the box's shadow on the hills";
    EXPECT_LT(lighter, width * height / 200) << "nothing is lit more by the shadows";
    // The sun stands high ahead and to the left: the ground just right of the box's front face lies in its
    // shadow, the front face itself is turned away from the sun and keeps its light.
    const auto brightness = [&](const std::vector<uint8_t>& image, const Vector3& at) {
        int x = 0, y = 0;
        EXPECT_TRUE(frame->Project(at, x, y));
        const size_t i = (size_t(y) * width + x) * 4;
        return image[i] + image[i + 1] + image[i + 2];
    };
    const Vector3 inShadow = middle + Vector3(1.5f, 0.0f, 3.0f);
    const Vector3 shade(inShadow.x, terrain->GetHeight(inShadow.x, inShadow.z), inShadow.z);
    EXPECT_LT(brightness(shadowed, shade), brightness(unshadowed, shade) - 30) << "the box's shadow";
    const Vector3 face = middle + Vector3(0.0f, 2.0f, 2.0f);
    EXPECT_NEAR(brightness(shadowed, face), brightness(unshadowed, face), 6) << "the face turned from the sun";
}

INSTANTIATE_TEST_SUITE_P(Tiers, ShadowDrawTest, ::testing::Values(-1, -2));
} // namespace
