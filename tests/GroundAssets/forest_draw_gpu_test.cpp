// The procedural forest drawn under Xvfb and read back (pictures in build/test-images) at quality tiers 1 and
// -2: a forest on flat ground seen from its edge shows near trees as meshes (their trunk and foliage textures'
// colours in the lower half of the picture) and far trees as billboards (the atlas's colour further up);
// knocking every near tree down takes the near meshes' colours away in the next frame.
#include "tests/GroundAssets/ForestFixture.h"
#include "tests/GroundAssets/ForestMeshTree.h"
#include "tests/Graphics/GpuTestDevice.h"

#include "support/ContinueQuietly.h"
#include "support/FrameScene.h"
#include "support/ScopedDataFolders.h"
#include "SDK/Graphics/Texture/Texture2DOGL.h"

#include "SDK/GroundAssets/EnvObjects/EnvVertex.h"
#include "SDK/math/Frustum.h"
#include "SDK/utils/Debug.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace forest_fixture;

namespace
{
constexpr int kForestWidth = 320, kForestHeight = 240;

// Lit surfaces change brightness, not the dominant channel: trunks are red over blue, crowns green, the
// atlas blue (the magenta background is red and blue alike).
bool IsTrunk(const uint8_t* p) { return p[0] > p[1] + 20 && p[0] > p[2] + 40; }
bool IsLeaves(const uint8_t* p) { return p[1] > p[0] + 40 && p[1] > p[2] + 40; }
bool IsAtlas(const uint8_t* p) { return p[2] > p[0] + 60 && p[2] > p[1] + 60; }

class ForestDrawGpuTest : public GpuDeviceTest, public ::testing::WithParamInterface<int>
{
protected:
    void SetUp() override
    {
        width = kForestWidth;
        height = kForestHeight;
        GpuDeviceTest::SetUp();
        if (IsSkipped())
            return;
        SetAssertAnswerOverride(&ContinueQuietly);
        InitAtTier(GetParam());
        target.reset(RenderBufferOGL::Create(kForestWidth, kForestHeight, ATTACH_RENDERBUFFER, ATTACH_RENDERBUFFER, 0, 0, nullptr,
                                             1, nullptr));
        ASSERT_NE(target, nullptr);
        const float sky[4] = {1.0f, 0.0f, 1.0f, 1.0f};
        target->SetClearColor(sky, 0);
        terrain = forest_fixture::MakeTerrain();
        trunk = SolidTexture(kTrunk);
        leaves = SolidTexture(kLeaves);
        atlas = SolidTexture(kAtlas);
        ASSERT_TRUE(trunk && leaves && atlas);
    }
    void TearDown() override
    {
        forest.reset();
        delete trunk;
        delete leaves;
        delete atlas;
        target.reset();
        SetAssertAnswerOverride(nullptr);
        GpuDeviceTest::TearDown();
    }

    // One frame from (0, 3, -480) looking along +z over the forest; counts of each colour. Saved as a PNG when
    // named.
    struct Counts
    {
        int trunk = 0, leaves = 0, atlas = 0;
    };
    Counts Frame(const char* name)
    {
        const Vector3 eye(0.0f, 3.0f, -480.0f);
        const Matrix view = Matrix::MakeLookAt(eye, Vector3(0.0f, 3.0f, 0.0f), Vector3(0, 1, 0));
        const Matrix projection = Matrix::MakePerspective(1.0f, float(kForestWidth) / float(kForestHeight), 0.5f, 2000.0f);
        Frustum frustum;
        frustum.Update(projection, view);
        forest->BeginUpdate(0.016f, frustum, eye);
        forest->FinishUpdate();
        device->SetViewMatrix(view);
        device->SetProjectionMatrix(projection);
        target->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
        target->SetDepthLoadAction(RENDER_LOAD_CLEAR);
        device->BeginRenderPass(target.get());
        // What the scene does each frame: the camera's place for the programs' distance fades.
        device->renderer->SetFrameUniforms(&eye, nullptr, nullptr, 0.0f);
        forest->Draw(1, view);
        forest->Draw(2, view);
        glFinish();
        std::vector<uint8_t> px(size_t(kForestWidth) * kForestHeight * 4);
        glReadPixels(0, 0, kForestWidth, kForestHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        if (name)
        {
            const std::string folder = dataRoot + "test-images";
            std::error_code ec;
            std::filesystem::create_directories(folder, ec);
            EXPECT_TRUE(SaveImagePng(px, kForestWidth, kForestHeight,
                                     folder + "/forest_" + name + "_t" + std::to_string(GetParam()) + ".png"));
        }
        Counts counts;
        for (size_t i = 0; i < px.size(); i += 4)
        {
            counts.trunk += IsTrunk(&px[i]);
            counts.leaves += IsLeaves(&px[i]);
            counts.atlas += IsAtlas(&px[i]);
        }
        return counts;
    }

    std::unique_ptr<GeoTerrain> terrain;
    std::unique_ptr<ProceduralForest> forest;
    std::unique_ptr<RenderBufferOGL> target;
    Texture2D* trunk = nullptr;
    Texture2D* leaves = nullptr;
    Texture2D* atlas = nullptr;
};
} // namespace

TEST_P(ForestDrawGpuTest, NearTreesShowAsMeshesAndFarOnesAsBillboards)
{
    forest = std::make_unique<ProceduralForest>(1.0f / 8.0f, terrain.get(), 3, 5, GetParam());
    // Every other row and column from 4 cells in front of the camera to the far edge.
    for (int r = 4; r < 128; r += 2)
        for (int c = 0; c < 128; c += 2)
            forest->SetCellGroup(r, c, 1 + (r / 2 + c / 2) % 3);
    for (int i = 0; i < 8; ++i)
        forest->AddTreeKind(MakeMeshTree(trunk, leaves), 1, true, true, true, 0.1f);
    ASSERT_TRUE(forest->Build());
    forest->SetAtlas(atlas);

    const Counts first = Frame("standing");
    EXPECT_GT(first.leaves, 2000) << "near crowns";
    EXPECT_GT(first.trunk, 20) << "near trunks";
    EXPECT_GT(first.atlas, 500) << "far billboards";
    EXPECT_GT(forest->GetNearTotal(), 10);

    // Every tree within the near distance falls: the next frames show no near meshes where they stood.
    const float g = forest->GetDetail().nearDistance;
    const int rows = int(g / 8.0f) + 8;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 128; ++c)
            forest->KnockDownTree(r, c, Vector3(1, 0, 0), 1.5707964f, 1.0f);
    for (int i = 0; i < 300; ++i) // 4.8 s: the fallen trees are gone
    {
        forest->BeginUpdate(0.016f, Frustum(), Vector3(0, 3, -480));
        forest->FinishUpdate();
    }
    EXPECT_TRUE(forest->GetTreeFalls().IsEmpty());
    const Counts after = Frame("felled");
    EXPECT_EQ(forest->GetNearTotal(), 0);
    EXPECT_LT(after.leaves, first.leaves / 4);
    EXPECT_GT(after.atlas, 200) << "far billboards stay";
}

// The atlas baked from the kinds' meshes: every cell of the 8 x 8 grid shows its tree's trunk and crown
// colours on a transparent ground, the file in the user folder is a bottom-up 32-bit TGA of the same texels
// (colour bled into the edges with dilation, alpha kept), and the far billboards then show the trees' colours
// instead of the old atlas's.
TEST_P(ForestDrawGpuTest, TheBakedAtlasShowsEveryKindFromEverySector)
{
    forest = std::make_unique<ProceduralForest>(1.0f / 8.0f, terrain.get(), 3, 5, GetParam());
    for (int r = 4; r < 128; r += 2)
        for (int c = 0; c < 128; c += 2)
            forest->SetCellGroup(r, c, 1 + (r / 2 + c / 2) % 3);
    EXPECT_FALSE(forest->BakeBillboardAtlas(nullptr, 256, false)) << "not built yet";
    for (int i = 0; i < 8; ++i)
        forest->AddTreeKind(MakeMeshTree(trunk, leaves), 1, true, true, true, 0.1f);
    ASSERT_TRUE(forest->Build());
    forest->SetAtlas(atlas);

    ScopedDataFolders folders;
    constexpr int a = 256, w = a / 8;
    ASSERT_TRUE(forest->BakeBillboardAtlas("forest_atlas_plain.tga", a, false));
    ASSERT_NE(forest->GetAtlas(), nullptr);
    EXPECT_NE(forest->GetAtlas(), atlas);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    ASSERT_TRUE(forest->BakeBillboardAtlas("forest_atlas_dilated.tga", a, true));
    EXPECT_FALSE(forest->BakeBillboardAtlas("forest_atlas_bad.tga", 4, false)) << "too small to hold 8 x 8 cells";

    auto readTga = [&](const char* name) {
        std::ifstream in(folders.user.Path() / name, std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::vector<uint8_t> plain = readTga("forest_atlas_plain.tga");
    const std::vector<uint8_t> dilated = readTga("forest_atlas_dilated.tga");
    ASSERT_EQ(plain.size(), 18u + size_t(a) * a * 4);
    ASSERT_EQ(dilated.size(), plain.size());
    EXPECT_EQ(plain[2], 2);
    EXPECT_EQ(plain[12] | plain[13] << 8, a);
    EXPECT_EQ(plain[14] | plain[15] << 8, a);
    EXPECT_EQ(plain[16], 32);
    EXPECT_EQ(plain[17], 8);
    // BGRA texels, bottom row first: per cell, crown and trunk texels, and transparent ground around them.
    std::vector<uint8_t> png(size_t(a) * a * 4);
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column)
        {
            int crown = 0, bark = 0, clear = 0;
            for (int y = row * w; y < (row + 1) * w; ++y)
                for (int x = column * w; x < (column + 1) * w; ++x)
                {
                    const uint8_t* p = &plain[18 + (size_t(y) * a + x) * 4];
                    const uint8_t rgb[3] = {p[2], p[1], p[0]};
                    if (p[3] == 0)
                        ++clear;
                    else if (IsLeaves(rgb))
                        ++crown;
                    else if (IsTrunk(rgb))
                        ++bark;
                }
            EXPECT_GT(crown, w * w / 8) << row << ", " << column;
            EXPECT_GT(bark, 4) << row << ", " << column;
            EXPECT_GT(clear, w * w / 8) << row << ", " << column;
        }
    int opaquePlain = 0, opaqueDilated = 0, colouredClear = 0;
    for (size_t i = 18; i < plain.size(); i += 4)
    {
        opaquePlain += plain[i + 3] != 0;
        opaqueDilated += dilated[i + 3] != 0;
        colouredClear += dilated[i + 3] == 0 && (dilated[i] | dilated[i + 1] | dilated[i + 2]) != 0;
        const size_t t = i - 18;
        png[t] = plain[i + 2], png[t + 1] = plain[i + 1], png[t + 2] = plain[i], png[t + 3] = 255;
    }
    EXPECT_EQ(opaqueDilated, opaquePlain) << "dilation leaves the alpha alone";
    EXPECT_GT(colouredClear, a * 4) << "the colour bled into the empty texels";
    const std::string folder = dataRoot + "test-images";
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    EXPECT_TRUE(SaveImagePng(png, a, a, folder + "/forest_atlas_t" + std::to_string(GetParam()) + ".png"));

    // The far billboards draw from the baked atlas now: the trees' colours, none of the old atlas's.
    const Counts baked = Frame("baked");
    EXPECT_LT(baked.atlas, 20);
    EXPECT_GT(baked.leaves, 2000);
}

// Trees knocked down in front of the camera leave the near lists at once and are drawn one by one from their
// turned transforms (the single-mesh draw) while they fall and lie: their crowns still show, lower in the
// picture than where they stood, until they are gone.
TEST_P(ForestDrawGpuTest, FallingTreesAreDrawnFromTheirOwnTransformsUntilTheyGo)
{
    forest = std::make_unique<ProceduralForest>(1.0f / 8.0f, terrain.get(), 3, 5, GetParam());
    // One row of trees 40 units in front of the camera, across the view.
    for (int c = 61; c < 68; ++c)
        forest->SetCellGroup(9, c, 1);
    for (int i = 0; i < 8; ++i)
        forest->AddTreeKind(MakeMeshTree(trunk, leaves), 1, true, true, true, 0.1f);
    ASSERT_TRUE(forest->Build());
    forest->SetAtlas(atlas);
    const Counts standing = Frame("row_standing");
    ASSERT_GT(standing.leaves, 200) << "the row's crowns";
    const int standingNear = forest->GetNearTotal();
    ASSERT_GT(standingNear, 0);

    for (int c = 61; c < 68; ++c)
        forest->KnockDownTree(9, c, Vector3(1, 0, 0), 1.5707964f, 1.0f);
    for (int i = 0; i < 62; ++i) // 1.0 s: lying
        Frame(nullptr);
    const Counts lying = Frame("row_lying");
    EXPECT_EQ(forest->GetNearTotal(), 0) << "the felled trees left the near lists";
    EXPECT_FALSE(forest->GetTreeFalls().IsEmpty());
    EXPECT_GT(lying.leaves, standing.leaves / 10) << "drawn from their own transforms";

    for (int i = 0; i < 200; ++i) // 4.2 s: gone
        Frame(nullptr);
    const Counts gone = Frame("row_gone");
    EXPECT_TRUE(forest->GetTreeFalls().IsEmpty());
    EXPECT_EQ(gone.leaves, 0);
    EXPECT_EQ(gone.trunk, 0);
}

INSTANTIATE_TEST_SUITE_P(Tiers, ForestDrawGpuTest, ::testing::Values(1, -2));
