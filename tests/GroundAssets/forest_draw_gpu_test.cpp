// The procedural forest drawn under Xvfb and read back (pictures in build/test-images) at quality tiers 1 and
// -2: a forest on flat ground seen from its edge shows near trees as meshes (their trunk and foliage textures'
// colours in the lower half of the picture) and far trees as billboards (the atlas's colour further up);
// knocking every near tree down takes the near meshes' colours away in the next frame.
#include "tests/GroundAssets/ForestFixture.h"
#include "tests/Graphics/GpuTestDevice.h"

#include "support/FrameScene.h"
#include "SDK/Graphics/Texture/Texture2DOGL.h"

#include "SDK/GroundAssets/EnvObjects/EnvVertex.h"
#include "SDK/math/Frustum.h"
#include "SDK/utils/Debug.h"

#include <cstdlib>
#include <filesystem>

namespace
{
int Quiet(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

constexpr int kWidth = 320, kHeight = 240;

struct Rgb
{
    uint8_t r, g, b;
};
constexpr Rgb kTrunk{140, 70, 20}, kLeaves{30, 210, 40}, kAtlas{40, 60, 230};

Texture2D* SolidTexture(Rgb c)
{
    Texture2D* t = CreateTexture(TextureFormat::RGBA8, 4, 4, FilterState::Nearest);
    if (!t)
        return nullptr;
    std::vector<uint8_t> px(4 * 4 * 4);
    for (size_t i = 0; i < px.size(); i += 4)
        px[i] = c.r, px[i + 1] = c.g, px[i + 2] = c.b, px[i + 3] = 255;
    t->UploadLevel(0, 0, 4, 4, uint32_t(px.size()), px.data());
    return t;
}

// A vertical box from y0 to y1, half width w, as 12 triangles in the environment vertex.
void AddBox(std::vector<VertexPosNormalTexPacked>& v, std::vector<uint16_t>& idx, float w, float y0, float y1)
{
    const uint16_t base = uint16_t(v.size());
    for (int i = 0; i < 8; ++i)
    {
        VertexPosNormalTexPacked p;
        p.x = i & 1 ? w : -w;
        p.y = i & 2 ? y1 : y0;
        p.z = i & 4 ? w : -w;
        p.nx = int8_t(i & 1 ? 90 : -90), p.ny = int8_t(i & 2 ? 90 : -90), p.nz = int8_t(i & 4 ? 90 : -90);
        p.u = 0.5f, p.v = 0.5f;
        v.push_back(p);
    }
    const uint16_t faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
    for (const auto& f : faces)
        for (int k : {0, 1, 2, 0, 2, 3})
            idx.push_back(uint16_t(base + f[k]));
}

void SetSlot(EnvPackedSubMesh& mesh, const std::vector<VertexPosNormalTexPacked>& v, const std::vector<uint16_t>& idx)
{
    auto* vertices = new VertexPosNormalTexPacked[v.size()];
    std::copy(v.begin(), v.end(), vertices);
    auto* indices = static_cast<uint16_t*>(std::malloc(idx.size() * 2));
    std::copy(idx.begin(), idx.end(), indices);
    mesh.Adopt(vertices, int(v.size()), indices, int(idx.size()));
}

// A tree: a trunk 0.5 wide to 4 high, a crown 3 wide from 3 to 10.
EnvModelGeneric* MakeMeshTree(Texture2D* trunk, Texture2D* leaves)
{
    auto* model = forest_fixture::MakeTreeModel(10.0f);
    model->boundsHalf = Vector3(1.5f, 5.0f, 1.5f);
    auto* part = new EnvModelPart();
    std::vector<VertexPosNormalTexPacked> v;
    std::vector<uint16_t> idx;
    AddBox(v, idx, 0.5f, 0.0f, 4.0f);
    SetSlot(part->subMeshes.packed[0], v, idx);
    v.clear(), idx.clear();
    AddBox(v, idx, 1.5f, 3.0f, 10.0f);
    SetSlot(part->subMeshes.packed[4], v, idx);
    part->textureA = trunk;
    part->textureB = leaves;
    model->AddPart(part);
    return model;
}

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
        width = kWidth;
        height = kHeight;
        GpuDeviceTest::SetUp();
        if (IsSkipped())
            return;
        SetAssertAnswerOverride(&Quiet);
        InitAtTier(GetParam());
        target.reset(RenderBufferOGL::Create(kWidth, kHeight, ATTACH_RENDERBUFFER, ATTACH_RENDERBUFFER, 0, 0, nullptr,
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

    // One frame from (0, 3, -480) looking along +z over the forest; counts of each colour.
    struct Counts
    {
        int trunk = 0, leaves = 0, atlas = 0;
    };
    Counts Frame(const char* name)
    {
        const Vector3 eye(0.0f, 3.0f, -480.0f);
        const Matrix view = Matrix::MakeLookAt(eye, Vector3(0.0f, 3.0f, 0.0f), Vector3(0, 1, 0));
        const Matrix projection = Matrix::MakePerspective(1.0f, float(kWidth) / float(kHeight), 0.5f, 2000.0f);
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
        std::vector<uint8_t> px(size_t(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        const std::string folder = dataRoot + "test-images";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        EXPECT_TRUE(SaveImagePng(px, kWidth, kHeight,
                                 folder + "/forest_" + name + "_t" + std::to_string(GetParam()) + ".png"));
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

INSTANTIATE_TEST_SUITE_P(Tiers, ForestDrawGpuTest, ::testing::Values(1, -2));
