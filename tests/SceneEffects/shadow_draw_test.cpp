// The sun's shadow maps on a real device under Xvfb (deferred tiers): the far map redrawn on its schedule, the
// clear-once rule with the environment's shadow flag off, and the generated frame scene's boxes darkening the
// floor once their depth is in the maps. The frames are saved as PNGs in the build folder.
#include "Graphics/GpuTestDevice.h"
#include "support/FrameScene.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/Camera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/SceneEffects/ShadowCascades.h"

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
    ReleaseShadowMaps();
    const std::vector<uint8_t> unshadowed = Frame();
    CreateShadowMaps();
    const std::vector<uint8_t> shadowed = Frame();
    frame->SavePng(shadowed, dataRoot + "shadow_boxes_" + std::to_string(-GetParam()) + ".png");
    int darker = 0, lighter = 0;
    for (size_t i = 0; i + 3 < shadowed.size(); i += 4)
    {
        const int a = unshadowed[i] + unshadowed[i + 1] + unshadowed[i + 2];
        const int b = shadowed[i] + shadowed[i + 1] + shadowed[i + 2];
        darker += b < a - 30 ? 1 : 0;
        lighter += b > a + 30 ? 1 : 0;
    }
    EXPECT_GT(darker, width * height / 100) << "shadows fall on the floor";
    EXPECT_LT(lighter, width * height / 200) << "nothing is lit more by the shadows";
}

INSTANTIATE_TEST_SUITE_P(Tiers, ShadowDrawTest, ::testing::Values(-1, -2));
} // namespace
