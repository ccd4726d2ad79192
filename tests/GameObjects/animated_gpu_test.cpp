// The sample deer and house drawn with a GL device: the deer stepped by its state machine into mid-walk
// (legs swung) against its standing pose, seen from the side; the house's rising roof at two times of its
// node animation. Frames are saved to test-images.
#include "tests/Graphics/GpuTestDevice.h"

#include "support/FrameScene.h"
#include "support/FrameStep.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/AnimatedBuildingDef.h"
#include "SDK/GameMap/Script/defs/AnimatedObjectDef.h"
#include "SDK/GameObjects/AnimalObject.h"
#include "SDK/GameObjects/AnimatedBuilding.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/StateAnimationCfg.h"
#include "SDK/math/Random.h"

#include <cmath>
#include <filesystem>
#include <memory>

namespace
{
}

class AnimatedGpuTest : public GpuDrawTest
{
protected:
    void SetUp() override
    {
        ResetModels();
        SetModelLoadScale(1.0f);
        ClearObjectIds();
        GpuDrawTest::SetUp();
        if (IsSkipped())
            return;
        GetStateAnimationsMgr().Clear();
        ASSERT_TRUE(LoadStateAnimationConfigs());
        savedStep = FrameTime;
        FrameTime = kStep;
        SeedGlobalRandom(3);
    }
    void TearDown() override
    {
        GetStateAnimationsMgr().Clear();
        ResetModels();
        ClearObjectIds();
        FrameTime = savedStep;
        GpuDrawTest::TearDown();
    }
    void Save(const std::vector<uint8_t>& px, const char* name)
    {
        const std::string folder = dataRoot + "test-images";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        EXPECT_TRUE(SaveImagePng(px, kSize, kSize, folder + "/" + name));
    }
    float savedStep = 0.0f;
};

TEST_F(AnimatedGpuTest, DeerMidWalkSwingsItsLegsAgainstItsStandingPose)
{
    if (!device->programs[9])
        GTEST_SKIP() << "no skinned program";
    AnimalObjectDef def;
    def.SetConfigName("deer");
    std::unique_ptr<AnimalObject> deer(static_cast<AnimalObject*>(def.SpawnObject()));
    GameObjectModel* model = deer->GetAnimatedModel();
    ASSERT_NE(model, nullptr);
    ModelPart* body = nullptr;
    for (ModelPart* part : model->parts)
        if (part->skinBinding)
            body = part;
    ASSERT_NE(body, nullptr);
    deer->SetLodLevel(LOD_NEAR);

    // Seen from the side: model z along the screen's x, height along y (hip at 1 in the middle).
    Matrix side;
    side.m[0] = 0.0f, side.m[2] = 0.4f;
    side.m[8] = 0.8f, side.m[10] = 0.0f;
    side.m[5] = 0.8f;
    side.m[13] = -0.8f;
    auto drawnAt = [](const std::vector<uint8_t>& px, float z, float y) { return Drawn(px, z * 0.8f, (y - 1.0f) * 0.8f); };

    // Standing: the front legs reach the ground straight under the front of the trunk.
    deer->SetAnimalState(ANIMAL_STANDING, 50.0f);
    for (int i = 0; i < 30; ++i)
        deer->Update();
    Clear();
    model->DrawSkinned(side, *body);
    const std::vector<uint8_t> standing = Read();
    Save(standing, "deer_standing.png");
    EXPECT_TRUE(drawnAt(standing, 0.0f, 1.25f)); // the trunk
    EXPECT_TRUE(drawnAt(standing, -0.6f, 0.5f)); // a front leg

    // Walking, stepped to the middle of the walk cycle, where the legs swing furthest.
    deer->SetAnimalState(ANIMAL_WALKING, 50.0f);
    for (int i = 0; i < 30; ++i)
        deer->Update();
    for (int i = 0; i < 48 && std::fabs(deer->GetCurrentTime() - 0.5f) > kStep * 0.5f; ++i)
        deer->Update();
    ASSERT_NEAR(deer->GetCurrentTime(), 0.5f, kStep * 0.5f);
    Clear();
    model->DrawSkinned(side, *body);
    const std::vector<uint8_t> walking = Read();
    Save(walking, "deer_mid_walk.png");
    EXPECT_TRUE(drawnAt(walking, 0.0f, 1.25f));
    // Half way down, the leg swung by 0.3 rad about the hip lies 0.4 sin 0.3 from where it stood.
    EXPECT_FALSE(drawnAt(walking, -0.6f, 0.5f));
    EXPECT_TRUE(drawnAt(walking, -0.72f, 0.5f) || drawnAt(walking, -0.48f, 0.5f));
}

TEST_F(AnimatedGpuTest, HouseRoofRisesWithItsNodeAnimation)
{
    AnimatedBuildingDef def;
    def.model = LoadModel("data/models/buildings/sample_house.POD");
    ASSERT_NE(def.model, nullptr);
    std::unique_ptr<AnimatedBuilding> house(static_cast<AnimatedBuilding*>(def.SpawnObject()));
    GameObjectModel* model = house->GetGibsModel();
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(model->HasNodeAnimation());
    // Front view: x across, height y from -1 to 7 over the target.
    const Matrix view = Matrix::MakeScaleTranslation(Vector3(0.25f, 0.25f, 0.25f), Vector3(0.0f, -0.75f, 0.0f));
    auto drawnAt = [](const std::vector<uint8_t>& px, float x, float y) { return Drawn(px, x * 0.25f, y * 0.25f - 0.75f); };
    auto draw = [&] {
        Clear();
        for (ModelPart* part : model->parts)
            if (part->currentMesh && part->visible)
                part->currentMesh->Draw(Matrix::Multiply(view, part->world));
        return Read();
    };

    house->PlayAnimation();
    model->UpdateNodeAnimation(0.0f);
    const std::vector<uint8_t> closed = draw();
    Save(closed, "house_roof_t0.png");
    model->UpdateNodeAnimation(1.0f);
    const std::vector<uint8_t> raised = draw();
    Save(raised, "house_roof_t1.png");
    for (const auto* px : {&closed, &raised})
        EXPECT_TRUE(drawnAt(*px, 0.0f, 2.0f)); // the walls stay
    EXPECT_TRUE(drawnAt(closed, 0.0f, 4.25f));
    EXPECT_FALSE(drawnAt(closed, 0.0f, 5.75f));
    EXPECT_FALSE(drawnAt(raised, 0.0f, 4.25f));
    EXPECT_TRUE(drawnAt(raised, 0.0f, 5.75f));
}
