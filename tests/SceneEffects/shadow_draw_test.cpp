// The sun's shadow maps on a real device under Xvfb (deferred tiers): the far map redrawn on its schedule, the
// clear-once rule with the environment's shadow flag off, the generated frame scene's boxes darkening the floor
// once their depth is in the maps, a match's air-strike jet casting through the match's own caster hook, and the
// scene's forest casting through its own view of each cascade.
// The frames are saved as PNGs in the build folder.
#include "Graphics/GpuTestDevice.h"
#include "tests/GroundAssets/ForestMeshTree.h"
#include "support/FrameScene.h"
#include "support/SmallHillsTerrain.h"

#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/AirStrikeGroups.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/GroundAssets/ProceduralForest/ProcForestRenderer.h"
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

// Texels of the near shadow map nearer than its cleared depth.
int ShadowMapTexelsWritten()
{
    const ShadowMapState& s = GetShadowMapState();
    const int size = s.maps[0]->GetWidth();
    std::vector<float> depth(size_t(size) * size);
    glBindTexture(GL_TEXTURE_2D, s.maps[0]->depthTexture->GetHandle());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    int written = 0;
    for (float d : depth)
        written += d < 1.0f ? 1 : 0;
    return written;
}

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
    std::unique_ptr<GeoTerrain> terrain = MakeSmallHillsTerrain();
    ASSERT_NE(terrain, nullptr);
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

// A match's jet in flight over the floor, through the match's own caster hook: inside the light's frustum it
// writes its depth into the map and shades the floor below it; flown out of every frustum it draws nothing, in
// the caster pass or the opaque one.
TEST_P(ShadowDrawTest, AnAirStrikeJetShadesTheFloorOnlyInsideTheFrustum)
{
    GameModeKelvo* match = new GameModeKelvo();
    SetCurrentGameMode(match); // deletes the fixture's mode
    mode = nullptr;
    match->InitAirStrikes(1);
    AirStrikeGroups* groups = match->GetAirStrikeGroups();
    TGroup* jet = (*groups)[0];
    ASSERT_NE(jet->model, nullptr) << "no generated data (KORVANE_BUILD_DIR)";
    jet->planeCount = 1;
    jet->scale = 1.0f;
    jet->pathLength = AirStrikeGroups::kPathLength;
    jet->distance = jet->pathLength; // idle: nothing in the maps
    jet->moving = true;
    jet->matrix = Matrix::Identity;
    jet->matrix.SetTranslation(Vector3(0.0f, 3.0f, -6.0f));

    Frame();
    const std::vector<uint8_t> unshadowed = Frame();
    EXPECT_EQ(ShadowMapTexelsWritten(), 0);
    jet->distance = 10.0f;
    const std::vector<uint8_t> shadowed = Frame();
    EXPECT_GT(ShadowMapTexelsWritten(), 1000) << "the jet's depth in the near map";
    frame->SavePng(shadowed, dataRoot + "shadow_air_strike_" + std::to_string(-GetParam()) + ".png");
    const auto [darker, lighter] = ShadowDrawDiff(unshadowed, shadowed);
    EXPECT_GT(darker, width * height / 100) << "the jet's shadow on the floor";
    EXPECT_LT(lighter, width * height / 200) << "nothing is lit more by the shadows";

    // The jet's three low-detail meshes (its high-detail body stays hidden), in the near map's frustum and
    // in the camera's.
    const ShadowMapState& s = GetShadowMapState();
    Frustum light;
    light.Update(s.projections[0], s.views[0]);
    scene->frustum.Update(frame->projection, frame->view);
    EXPECT_EQ(jet->Draw(7, &light), 3);
    EXPECT_EQ(groups->DrawDepth(1), 3);
    EXPECT_EQ(groups->DrawDepth(7), 0) << "only the opaque pass";
    EXPECT_EQ(jet->Draw(7, nullptr), 0);

    jet->matrix.SetTranslation(Vector3(5000.0f, 3.0f, -6.0f));
    const std::vector<uint8_t> away = Frame();
    EXPECT_EQ(ShadowMapTexelsWritten(), 0);
    EXPECT_EQ(jet->Draw(7, &light), 0);
    light.Update(s.projections[1], s.views[1]);
    EXPECT_EQ(jet->Draw(7, &light), 0);
    EXPECT_EQ(groups->DrawDepth(1), 0);
    EXPECT_LT(ShadowDrawDiff(unshadowed, away).first, width * height / 1000) << "no shadow from outside";
}

// Trees of the scene's forest near the camera cast onto the floor: the forest is only drawn into the maps here,
// so every darker pixel is a tree's shadow. The same forest with its cells emptied casts nothing, and neither
// does a scene without a forest.
TEST_P(ShadowDrawTest, ForestTreesShadeTheFloor)
{
    mode->frame = nullptr; // the boxes stay in the view but cast nothing
    // A 5 x 5 block of trees on the floor in front of the camera.
    forest_fixture::MeshTreeBlock block(GetParam());
    ASSERT_TRUE(block.forest);
    ProceduralForest* forest = block.forest.get();

    Frustum view;
    view.Update(frame->projection, frame->view);
    auto frameWith = [&](ProceduralForest* f) {
        scene->world.forest = f;
        if (f)
        {
            f->BeginUpdate(0.016f, view, frame->eye);
            f->FinishUpdate();
        }
        Frame();
        return Frame();
    };
    const std::vector<uint8_t> bare = frameWith(nullptr);
    const std::vector<uint8_t> shadowed = frameWith(forest);
    frame->SavePng(shadowed, dataRoot + "shadow_forest_" + std::to_string(-GetParam()) + ".png");
    const ProcForestRenderer* near = GetShadowForestView(0);
    ASSERT_NE(near, nullptr);
    EXPECT_GT(near->GetTotal(), 10) << "the block's trees in the near map";
    EXPECT_FLOAT_EQ(near->GetRadius(), 100.0f) << "g is 128 on these tiers; the shadow pass stops at 100";
    const auto [darker, lighter] = ShadowDrawDiff(bare, shadowed);
    EXPECT_GT(darker, width * height / 50) << "the trees' shadows on the floor";
    EXPECT_LT(lighter, width * height / 200) << "nothing is lit more by the shadows";

    // Empty cells: the forest is still there, but no tree casts.
    for (int r = 62; r <= 66; ++r)
        for (int c = 62; c <= 66; ++c)
            forest->SetGroup(r, c, 0);
    const std::vector<uint8_t> empty = frameWith(forest);
    EXPECT_EQ(near->GetTotal(), 0);
    EXPECT_LT(ShadowDrawDiff(bare, empty).first, width * height / 1000) << "no trees, no shadows";
    scene->world.forest = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Tiers, ShadowDrawTest, ::testing::Values(-1, -2));
} // namespace
