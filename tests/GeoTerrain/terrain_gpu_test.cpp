// The terrain drawn by a real device: hills_k8 with its generated textures and the sample object models,
// watched by a camera flying over it through changes of detail level. Every pixel of the view lies on the
// terrain, so a pixel left in the clear colour is a crack between patches. The frames are saved as PNG
// images under build/test-output.
#include "TerrainView.h"
#include "tests/Graphics/GpuTestDevice.h"
#include "support/SmallHillsTerrain.h"

#include "support/FrameScene.h"

#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/math/Frustum.h"
#include "SDK/math/MathUtils.h"

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr float kCameraHeight = 60.0f; // world units; the flattened hills stay below 50
} // namespace

class TerrainGpuTest : public GpuDeviceTest, public ::testing::WithParamInterface<int>
{
  protected:
    void SetUp() override
    {
        width = 160;
        height = 120;
        ResetModels();
        SetModelLoadScale(1.0f);
        GpuDeviceTest::SetUp();
        if (IsSkipped())
            return;
        InitAtTier(1);
        atmosphere = std::make_unique<AtmosphereState>();
        // The heights of hills_k8 over 256 units, flattened to a fifth, in a terrain of the LOD mode asked for.
        terrain = MakeSmallHillsTerrain(GetParam());
        ASSERT_NE(terrain, nullptr);
        ASSERT_NE(terrain->GetVertexBuffer(), nullptr);
        EXPECT_TRUE(LoadTerrainTextures(terrain.get(), "hills_k8"));

        parts.Load(LoadModel("data/models/objects/sample_parts.POD", true));
        animal.Load(LoadModel("data/models/anims/sample_animal.glm", true));
        animal.PoseAnimation(0.3f, 0);
        animal.UpdateSkeletonWorld();
    }
    void TearDown() override
    {
        parts.DeleteParts();
        animal.DeleteParts();
        terrain.reset();
        atmosphere.reset();
        ResetModels();
        GpuDeviceTest::TearDown();
    }

    // One frame from (x, kCameraHeight, z) looking 60 degrees below the horizon towards -Z.
    std::vector<uint8_t> Frame(float x, float z)
    {
        const Vector3 eye(x, kCameraHeight, z);
        const Vector3 target = eye + Vector3(0.0f, -0.866f, -0.5f);
        BeginTerrainFrame(device.get(), mainBuffer, *terrain, width, height, eye, target, Vector3(0.0f, 1.0f, 0.0f),
                          target - eye);
        terrain->Render();
        for (float dx : {-12.0f, 0.0f, 12.0f})
        {
            const float ox = x + dx, oz = z - 60.0f;
            parts.Render(MakeTranslationMatrix(Vector3(ox, terrain->GetHeight(ox, oz) + 0.6f, oz)), PART_KIND_OPAQUE);
            const float ax = ox + 5.0f;
            animal.RenderSkinned(MakeTranslationMatrix(Vector3(ax, terrain->GetHeight(ax, oz), oz)), PART_KIND_OPAQUE);
        }
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        return ReadMainImage(device.get(), width, height);
    }

    std::unique_ptr<AtmosphereState> atmosphere;
    std::unique_ptr<GeoTerrain> terrain;
    GameObjectModel parts;
    GameObjectModel animal;
};

TEST_P(TerrainGpuTest, FlyingOverLeavesNoCracks)
{
    const std::string folder = dataRoot + "test-output";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::set<std::vector<int>> levelPatterns;
    for (int frame = 0; frame < 5; ++frame)
    {
        // One patch a frame towards -Z: every frame chooses the levels anew (within a patch the choice waits
        // for the third frame, and far patches coming into view wait with it).
        const std::vector<uint8_t> image = Frame(128.0f, 240.0f - 32.0f * frame);
        int clear = 0;
        for (size_t i = 0; i < image.size(); i += 4)
            clear += image[i] == 255 && image[i + 1] == 0 && image[i + 2] == 255 ? 1 : 0;
        EXPECT_EQ(clear, 0) << "frame " << frame << ": pixels of the clear colour show through the ground";
        EXPECT_GT(terrain->GetDrawnIndexCount(), 0);
        std::vector<int> levels;
        for (int i = 0; i < terrain->GetPatchCount(); ++i)
            levels.push_back(terrain->GetPatch(i)->currentLod);
        levelPatterns.insert(levels);
        EXPECT_TRUE(SaveImagePng(image, width, height,
                                 folder + "/terrain_lod" + std::to_string(GetParam()) + "_frame" +
                                     std::to_string(frame) + ".png"));
    }
    if (GetParam() <= 1)
    {
        EXPECT_GE(levelPatterns.size(), 2u) << "the flight changes the patches' levels";
    }
}

INSTANTIATE_TEST_SUITE_P(LodModes, TerrainGpuTest, ::testing::Values(0, 1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "Mode" + std::to_string(info.param); });

TEST_P(TerrainGpuTest, CoarsenedByProjectedErrorLeavesNoCracks)
{
    // Patches coarsened by their error within a few pixels: drawn neighbours of different levels meet in
    // view, and no pixel of the clear colour shows along their seams.
    terrain->SetLevelErrorLimit(4.0f);
    int seams = 0;
    std::set<int> drawnLevels;
    for (int frame = 0; frame < 5; ++frame)
    {
        // One patch row a frame, so that every frame chooses anew (within a patch the choice waits for the
        // third frame, and patches coming into view wait with it), and sideways across the patch columns.
        const std::vector<uint8_t> image = Frame(128.0f - 9.0f * frame, 240.0f - 32.0f * frame);
        int clear = 0;
        for (size_t i = 0; i < image.size(); i += 4)
            clear += image[i] == 255 && image[i + 1] == 0 && image[i + 2] == 255 ? 1 : 0;
        EXPECT_EQ(clear, 0) << "frame " << frame << ": pixels of the clear colour show through the ground";
        const std::string folder = dataRoot + "test-output";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        EXPECT_TRUE(SaveImagePng(image, width, height,
                                 folder + "/terrain_error_lod" + std::to_string(GetParam()) + "_frame" +
                                     std::to_string(frame) + ".png"));
        for (int i = 0; i < terrain->GetPatchCount(); ++i)
        {
            const GeoTerrainPatch* patch = terrain->GetPatch(i);
            if (patch->currentLod < 0)
                continue;
            drawnLevels.insert(patch->currentLod);
            for (const GeoTerrainPatch* n : {patch->right, patch->down})
                if (n != patch && n->currentLod >= 0 && n->currentLod != patch->currentLod)
                    ++seams;
        }
    }
    EXPECT_GT(seams, 0) << "no two drawn neighbours differ in level: the test shows no seam";
    EXPECT_GE(drawnLevels.size(), 2u);
}
