// Models drawn through the device with the engine's own programs, read back from an off-screen target:
// a box placed in the right half shows there and nowhere else, whichever draw path it takes, and the
// skinned sample column shows where its pose puts it. Models kept for the run (the device's built-in
// ones, persistent ones) have their buffers from the start, so those without a CPU copy draw with no file.
#include "tests/Graphics/GpuTestDevice.h"

#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/ModelShapes.h"

#include <vector>

class ModelDrawTest : public GpuDrawTest
{
  protected:
    void SetUp() override
    {
        ResetModels();
        SetModelLoadScale(1.0f);
        GpuDrawTest::SetUp();
        if (IsSkipped())
            return;
        // Models come from a folder of their own once the device has started.
        SetDataRoot(models.Folder().c_str());
        FileSystem::Reset();
    }
    void TearDown() override
    {
        ResetModels();
        GpuDrawTest::TearDown();
    }

    TempDir models;
};

TEST_F(ModelDrawTest, BoxShowsWhereItIsPlacedThroughEveryDrawPath)
{
    Model* box = CreateModelFromShapes({MakeBoxShape("box", 0.5f, 0.5f, 0.5f)});
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->meshes[0].vertexType, 3);
    ASSERT_NE(device->renderer, nullptr);
    const Matrix right = Matrix::MakeScaleTranslation(Vector3(1, 1, 1), Vector3(0.5f, 0, 0));
    struct Case
    {
        const char* what;
        void (*draw)(Model*, const Matrix&);
    };
    const Case cases[] = {
        {"built-in program", [](Model* m, const Matrix& w) { m->RenderWithCurrentProgram(w); }},
        {"material pass", [](Model* m, const Matrix& w) { m->Render(w); }},
        {"device batch", [](Model* m, const Matrix& w) { Graphics::GetInstance()->DrawVertexBatch(m->meshes[0], w); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Clear();
        const uint32_t before = g_DrawStats.drawCalls;
        c.draw(box, right);
        EXPECT_EQ(g_DrawStats.drawCalls, before + 1);
        const std::vector<uint8_t> px = Read();
        EXPECT_TRUE(Drawn(px, 0.5f, 0.0f));
        EXPECT_FALSE(Drawn(px, -0.5f, 0.0f));
        EXPECT_FALSE(Drawn(px, 0.5f, 0.75f));
    }
    // The buffers were built on demand by the first draw.
    EXPECT_NE(box->vertexBuffer, BufferObject::DefaultVertex);

    // A hidden mesh draws nothing; nor does a batch of a type it has no layout step for, or without indices.
    box->meshes[0].hidden = 1;
    uint32_t before = g_DrawStats.drawCalls;
    box->Render(right);
    EXPECT_EQ(g_DrawStats.drawCalls, before);
    box->meshes[0].hidden = 0;
    box->meshes[0].vertexType = 1;
    device->DrawVertexBatch(box->meshes[0], right);
    box->meshes[0].vertexType = 3;
    const uint32_t indexCount = box->meshes[0].indexCount;
    box->meshes[0].indexCount = 0;
    device->DrawVertexBatch(box->meshes[0], right);
    box->meshes[0].indexCount = indexCount;
    EXPECT_EQ(g_DrawStats.drawCalls, before);
    // The flat draw skips vertex types its layout does not fit.
    if (device->renderer->shadowCasters[0])
    {
        before = g_DrawStats.drawCalls;
        box->meshes[0].RenderFlat(right);
        EXPECT_EQ(g_DrawStats.drawCalls, before + 1);
        box->meshes[0].vertexType = 12;
        box->meshes[0].RenderFlat(right);
        EXPECT_EQ(g_DrawStats.drawCalls, before + 1);
        box->meshes[0].vertexType = 3;
    }
    delete box;
}

TEST_F(ModelDrawTest, SkinnedColumnDrawsWhereItsPoseTakesIt)
{
    ASSERT_NE(device->renderer, nullptr);
    if (!device->renderer->currentSet->slots[PS_SKINNED])
        GTEST_SKIP() << "no skinned program at this tier";
    Model* built = CreateSkinnedColumnModel();
    Array<uint8_t> bytes;
    ASSERT_TRUE(built->SerializeGlm(bytes));
    delete built;
    models.Write("data/models/anims/column.glm", std::string(bytes.begin(), bytes.end()));
    Model* m = LoadModel("data/models/anims/column.glm");
    ASSERT_NE(m, nullptr);
    ASSERT_GT(m->skins.Length(), 0);
    // Column space x in [-1.5, 0.5], y in [-0.5, 2.5] onto the whole target.
    const Matrix view = Matrix::MakeScaleTranslation(Vector3(1.0f, 1.0f / 1.5f, 1.0f), Vector3(0.5f, -1.0f / 1.5f, 0));
    auto at = [](float x, float y) { return std::pair<float, float>(x + 0.5f, (y - 1.0f) / 1.5f); };
    for (const float t : {0.0f, 1.0f})
    {
        SCOPED_TRACE(t);
        const bool upright = t == 0.0f;
        m->PoseLimbs(t, 0);
        m->UpdateBonePalette();
        Clear();
        m->RenderSkins(view);
        const std::vector<uint8_t> px = Read();
        const auto root = at(0.0f, 0.25f), tip = at(0.0f, 1.85f), bent = at(-0.75f, 1.0f);
        EXPECT_TRUE(Drawn(px, root.first, root.second));
        EXPECT_EQ(Drawn(px, tip.first, tip.second), upright);
        EXPECT_EQ(Drawn(px, bent.first, bent.second), !upright);
    }
}

TEST_F(ModelDrawTest, DeviceStartUpMakesTheScreenQuadThatCoversTheTarget)
{
    ASSERT_NE(g_ScreenQuadModel, nullptr);
    EXPECT_EQ(g_ScreenQuadModel->levelScoped, 0);
    EXPECT_EQ(g_ScreenQuadModel->meshCount, 5u);
    EXPECT_NE(g_ScreenQuadModel->vertexBuffer, BufferObject::DefaultVertex);
    Clear();
    device->SetObjectMatrix(Matrix(), device->BindProgram(device->programs[0]));
    // Mesh 1: the full-screen triangle at depth 0 (mesh 0 carries corner numbers in z for the passes).
    g_ScreenQuadModel->meshes[1].BindAndDraw();
    const std::vector<uint8_t> px = Read();
    for (const auto& p : {std::pair<float, float>(-0.95f, -0.95f), {0.95f, 0.95f}, {0.0f, 0.0f}, {-0.95f, 0.95f}})
        EXPECT_TRUE(Drawn(px, p.first, p.second)) << p.first << "," << p.second;
    // The device's end takes the screen-quad model with it.
    Model* quad = g_ScreenQuadModel;
    const int before = Model::ManagedCount();
    device->ReleaseDeviceObjects();
    EXPECT_EQ(g_ScreenQuadModel, nullptr);
    EXPECT_EQ(Model::ManagedCount(), before - 1);
    (void)quad;
}

TEST_F(ModelDrawTest, BuiltinModelsHaveTheirBuffersFromStartUpAndReleasedOnesDrawWithoutTheirFiles)
{
    // The device started over the generated sample data; the data root is an empty folder now.
    for (int i = 0; i < kBuiltinModelFileCount; ++i)
    {
        SCOPED_TRACE(kBuiltinModelFiles[i]);
        Model* m = FindLoadedModel(kBuiltinModelFiles[i], false);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->levelScoped, 0);
        EXPECT_NE(m->vertexBuffer, BufferObject::DefaultVertex);
        EXPECT_NE(m->indexBuffer, BufferObject::DefaultIndex);
        EXPECT_EQ(m->meshes[0].vertices != nullptr, kBuiltinModelKeepsSource[i]);
    }
    Model* bird = FindLoadedModel("data/models/fx/fx_bird.glm", false);
    ASSERT_NE(bird, nullptr);
    ASSERT_FALSE(FileSystem::Exists("data/models/fx/fx_bird.glm"));
    BufferObject* vertices = bird->vertexBuffer;
    // Its body, a sphere of radius 0.1 at the origin, scaled to fill the middle of the target.
    Clear();
    device->DrawVertexBatch(bird->meshes[0], Matrix::MakeScaleTranslation(Vector3(6, 6, 6), Vector3(0, 0, 0)));
    const std::vector<uint8_t> px = Read();
    EXPECT_TRUE(Drawn(px, 0.0f, 0.0f));
    EXPECT_FALSE(Drawn(px, 0.9f, 0.9f));
    EXPECT_EQ(bird->vertexBuffer, vertices);
    EXPECT_EQ(bird->meshes[0].vertices, nullptr);
}

TEST_F(ModelDrawTest, PersistentModelsOutliveTheLevelWithTheirBuffersMade)
{
    Model* built = CreateModelFromShapes({MakeBoxShape("box", 1, 1, 1)});
    Array<uint8_t> bytes;
    ASSERT_TRUE(built->SerializeGlm(bytes));
    delete built;
    models.Write("data/models/others/kept.glm", std::string(bytes.begin(), bytes.end()));
    Model* m = LoadPersistentModel("data/models/others/kept.glm", false);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->levelScoped, 0);
    EXPECT_NE(m->vertexBuffer, BufferObject::DefaultVertex);
    EXPECT_NE(m->indexBuffer, BufferObject::DefaultIndex);
    PurgeLevelModels();
    EXPECT_EQ(FindLoadedModel("data/models/others/kept.glm", false), m);
}
