// The build that uses every part kind, drawn as one batch per pass: it covers what its parts drawn one by one
// cover at every detail level and damaged; the outline rim shows its colour only outside the tank; the burnt
// look is darker; two paints give two camouflages; skirted tracks draw their skirt on the tank, seen from a
// chase camera's place. The images go to build/test-output/ for a look.
#include "GpuTestDevice.h"
#include "support/FrameScene.h"

#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/TankAsmConfig.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmMesh.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmTexBuilder.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPartTracks.h"
#include "SDK/Graphics/MeshIndexer.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Texture/Texture2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
std::vector<bool> TankCoverage(const std::vector<uint8_t>& px)
{
    std::vector<bool> mask(px.size() / 4);
    for (size_t i = 0; i < mask.size(); ++i)
        mask[i] = px[i * 4] != 0 || px[i * 4 + 1] != 0 || px[i * 4 + 2] != 255;
    return mask;
}

// Every shown node of every part drawn by itself at its part's world, from the same model state.
void DrawEachNode(TankAsmPart* part)
{
    if (part->IsEnabled() && part->IsVisible())
        for (AsmMesh* node : part->GetMeshes())
            if (const Mesh* mesh = node->visible && node->shown && node->AsDummy() == nullptr ? node->GetCurrentMesh()
                                                                                              : nullptr)
                mesh->DrawWithProgram(Matrix::Multiply(*part->GetWorldMatrix(), node->nodeMatrix));
    for (TankAsmPart* child : part->GetChildren())
        DrawEachNode(child);
}

long Count(const std::vector<bool>& mask) { return long(std::count(mask.begin(), mask.end(), true)); }

long Differing(const std::vector<bool>& a, const std::vector<bool>& b)
{
    long n = 0;
    for (size_t i = 0; i < a.size(); ++i)
        n += a[i] != b[i];
    return n;
}

// Mean of r + g + b over the covered pixels.
double MeanBrightness(const std::vector<uint8_t>& px)
{
    const std::vector<bool> mask = TankCoverage(px);
    double sum = 0.0;
    long n = 0;
    for (size_t i = 0; i < mask.size(); ++i)
        if (mask[i])
        {
            sum += px[i * 4] + px[i * 4 + 1] + px[i * 4 + 2];
            ++n;
        }
    return n ? sum / double(n) : 0.0;
}
} // namespace

class TankModelDrawTest : public GpuDrawTest
{
protected:
    void SetUp() override
    {
        GpuDrawTest::SetUp();
        if (IsSkipped())
            return;
        // The outline needs a stencil: a target with depth and stencil, both cleared with the colour.
        target.reset(RenderBufferOGL::Create(kSize, kSize, ATTACH_RENDERBUFFER, 2, 1, 0, nullptr, 1, nullptr));
        ASSERT_NE(target, nullptr);
        target->SetClearColor(kClear, 0);
        target->SetStencilLoadAction(RENDER_LOAD_CLEAR);
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        if (!TankAsmModel::LoadBuildRecord("sample_all_parts", record))
            GTEST_SKIP() << "the generated data is needed";
        folder = dataRoot + "test-output/";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        ComponentMgr::GetInstance().Clear();
        GpuDrawTest::TearDown();
    }

    void Pose(TankAsmModel& model)
    {
        Matrix world = Matrix::Multiply(Matrix::MakeRotationX(0.5f), Matrix::MakeRotationY(0.8f));
        world = Matrix::Multiply(world, Matrix::MakeUniformScale(0.2f));
        model.GetRoot()->SetMatrix(1, world);
        model.ApplyTurretRotation(0.1f, 0.6f);
        model.Update();
    }

    // Clears colour, depth and stencil, then draws the passes in order.
    std::vector<uint8_t> Draw(TankAsmModel& model, std::initializer_list<int> passes)
    {
        Clear();
        for (int pass : passes)
        {
            model.Render(pass);
            device->depthState = DepthOff;
            device->rasterizerState = RasterNoCull;
        }
        return Read();
    }

    TankAsmConfig record;
    std::string folder;
};

TEST_F(TankModelDrawTest, OneBatchPerPassCoversWhatThePartsCoverAtEveryLook)
{
    TankAsmModel model;
    ASSERT_TRUE(model.Build(&record, 0));
    MeshIndexer* indexer = model.GetMeshIndexer();
    ASSERT_NE(indexer, nullptr);
    EXPECT_TRUE(model.GetTexBuilder()->IsBuilt()) << "both atlases made";
    for (int level = 0; level < 3; ++level)
    {
        EXPECT_EQ(indexer->GetBatches(level, 0).Length(), 1) << "one draw for the parts at level " << level;
        EXPECT_EQ(indexer->GetBatches(level, 1).Length(), 1) << "one draw for the belts at level " << level;
    }
    Pose(model);
    const struct
    {
        const char* name;
        int lod;
        int damage;
    } looks[] = {{"lod0", 0, 0}, {"lod1", 1, 0}, {"lod2", 2, 0}, {"damaged", 0, 1}};
    for (const auto& look : looks)
    {
        SCOPED_TRACE(look.name);
        model.SetLod(look.lod);
        model.GetRoot()->SetDamageLevel(look.damage, true);
        model.Update();
        const std::vector<uint8_t> tree = Draw(model, {1, 2});
        Clear();
        DrawEachNode(model.GetRoot());
        const std::vector<uint8_t> parts = Read();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        const std::vector<bool> treeMask = TankCoverage(tree), partsMask = TankCoverage(parts);
        const long covered = Count(treeMask);
        EXPECT_GT(covered, long(treeMask.size() / 20)) << "the tank covers a good part of the target";
        EXPECT_LT(covered, long(treeMask.size()));
        // The batch keeps positions as half floats: an edge pixel may fall the other way, no more.
        EXPECT_LE(Differing(treeMask, partsMask), covered / 200);
        SaveImagePng(tree, kSize, kSize, folder + "tank_all_parts_" + look.name + ".png");
    }
    // Hidden, the model draws nothing.
    model.SetVisible(false);
    EXPECT_EQ(Count(TankCoverage(Draw(model, {1, 2, 0}))), 0);
}

TEST_F(TankModelDrawTest, OutlineRimShowsItsColourOnlyOutsideTheTank)
{
    TankAsmModel model;
    ASSERT_TRUE(model.Build(&record, 0));
    Pose(model);
    const std::vector<bool> plain = TankCoverage(Draw(model, {1, 2, 0}));
    model.outlined = true;
    model.outlineColor = Color{255, 0, 255, 255};
    model.outlineWidth = 200.0f; // the widest rim, so it is pixels wide at this size
    const std::vector<uint8_t> outlined = Draw(model, {1, 2, 0});
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    long rim = 0, rimInside = 0;
    for (size_t i = 0; i < plain.size(); ++i)
    {
        // The rim is sunlit: magenta of any strength.
        const bool magenta = outlined[i * 4] > 20 && outlined[i * 4 + 1] == 0 && outlined[i * 4 + 2] == outlined[i * 4];
        rim += magenta;
        rimInside += magenta && plain[i];
    }
    EXPECT_GT(rim, 10) << "the rim shows";
    EXPECT_EQ(rimInside, 0) << "the tank's own pixels keep their colour";
    SaveImagePng(outlined, kSize, kSize, folder + "tank_all_parts_outlined.png");
    // Without the flag pass 0 draws nothing.
    model.outlined = false;
    EXPECT_TRUE(TankCoverage(Draw(model, {0})) == std::vector<bool>(plain.size(), false));
}

TEST_F(TankModelDrawTest, BurntLookIsDarkerAndPaintsDiffer)
{
    // A fixed paint: a record's own paint comes from an unseeded generator, and the darkest ones are too
    // close to the burnt look for the comparison.
    PaintScheme::Generate(11, record.m_paint);
    TankAsmModel model;
    ASSERT_TRUE(model.Build(&record, 0));
    ASSERT_NE(model.GetTexBuilder()->GetCamouflage(), nullptr);
    Pose(model);
    const std::vector<uint8_t> painted = Draw(model, {1, 2});
    model.burntLook = true;
    const std::vector<uint8_t> burnt = Draw(model, {1, 2});
    EXPECT_LT(MeanBrightness(burnt), MeanBrightness(painted) * 0.75);
    SaveImagePng(burnt, kSize, kSize, folder + "tank_all_parts_burnt.png");
    model.burntLook = false;

    std::vector<uint8_t> seeds[2];
    for (int k = 0; k < 2; ++k)
    {
        PaintScheme::Generate(k == 0 ? 11 : 4242, record.m_paint);
        model.Repaint(record);
        seeds[k] = Draw(model, {1, 2});
        SaveImagePng(seeds[k], kSize, kSize, folder + "tank_all_parts_paint" + std::to_string(k) + ".png");
    }
    EXPECT_TRUE(TankCoverage(seeds[0]) == TankCoverage(seeds[1])) << "the paint changes colours, not shape";
    EXPECT_NE(seeds[0], seeds[1]);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A match's tanks make their camouflage on their first colour pass: the texture is the eager build's, texel for
// texel, and making it in the middle of a frame keeps the frame's colour, depth and stencil (the outline drawn
// after it still finds the tank's stencil bit).
TEST_F(TankModelDrawTest, ACamouflageMadeOnTheFirstDrawIsTheBuildsAndKeepsTheFrame)
{
    TankAsmModel eager;
    ASSERT_TRUE(eager.Build(&record, 0));
    TankAsmModel deferred;
    deferred.deferCamouflage = true;
    ASSERT_TRUE(deferred.Build(&record, 0));
    EXPECT_EQ(deferred.GetTexBuilder()->GetCamouflage(), nullptr) << "no render in the build";
    EXPECT_TRUE(deferred.GetTexBuilder()->IsCamouflagePending());
    for (TankAsmModel* model : {&eager, &deferred})
    {
        Pose(*model);
        model->outlined = true;
        model->outlineColor = Color{255, 0, 255, 255};
        model->outlineWidth = 200.0f;
    }
    const std::vector<uint8_t> expected = Draw(eager, {1, 2, 0});

    // The eager tank's body, then the deferred tank's tracks (which need the paint), then the outline.
    Clear();
    eager.Render(1);
    device->depthState = DepthOff;
    device->rasterizerState = RasterNoCull;
    deferred.Render(2);
    device->depthState = DepthOff;
    device->rasterizerState = RasterNoCull;
    eager.Render(0);
    const std::vector<uint8_t> mixed = Read();
    ASSERT_NE(deferred.GetTexBuilder()->GetCamouflage(), nullptr);
    EXPECT_FALSE(deferred.GetTexBuilder()->IsCamouflagePending());
    EXPECT_TRUE(mixed == expected) << "the frame lost what was drawn before the camouflage, or the paint differs";

    auto texels = [](Texture2D* texture) {
        std::vector<uint8_t> px(size_t(texture->width) * size_t(texture->height) * 4);
        glBindTexture(GL_TEXTURE_2D, texture->GetHandle());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        return px;
    };
    Texture2D* a = eager.GetTexBuilder()->GetCamouflage();
    Texture2D* b = deferred.GetTexBuilder()->GetCamouflage();
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->width, b->width);
    EXPECT_TRUE(texels(a) == texels(b));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TankModelDrawTest, NodesTheirPartsHideLeaveTheBatchAndReleasedSourcesStillDraw)
{
    TankAsmModel batched;
    ASSERT_TRUE(batched.Build(&record, 0));
    Pose(batched);
    const std::vector<bool> whole = TankCoverage(Draw(batched, {1, 2}));
    // The body's nodes hidden by their own gate: the batch leaves exactly them out.
    for (AsmMesh* node : batched.GetRoot()->GetMeshes())
        node->SetShown(false);
    const std::vector<bool> without = TankCoverage(Draw(batched, {1, 2}));
    Clear();
    DrawEachNode(batched.GetRoot());
    const std::vector<bool> eachNode = TankCoverage(Read());
    EXPECT_LT(Count(without), Count(whole) - Count(whole) / 10) << "the body is gone";
    EXPECT_LE(Differing(without, eachNode), Count(without) / 200);
    for (AsmMesh* node : batched.GetRoot()->GetMeshes())
        node->SetShown(true);
    EXPECT_LE(Differing(TankCoverage(Draw(batched, {1, 2})), whole), Count(whole) / 200) << "and back";

    // Drawn part by part from their GPU buffers once the loaded source data is gone, with no reload.
    TankAsmModel single;
    ASSERT_TRUE(single.Build(&record, 0, false));
    ASSERT_EQ(single.GetMeshIndexer(), nullptr);
    single.PrepareModels();
    Pose(single);
    const std::vector<uint8_t> loaded = Draw(single, {1, 2});
    single.ReleaseModelData();
    EXPECT_TRUE(Draw(single, {1, 2}) == loaded);
    EXPECT_LE(Differing(TankCoverage(loaded), whole), Count(whole) / 50) << "the unbatched draw covers the same";
    Array<Model*> models;
    single.GetRoot()->CollectModels(models);
    for (Model* m : models)
        EXPECT_EQ(m->meshes[0].vertices, nullptr) << m->fileName;

    // The camouflage's GPU side goes with the textures and a repaint brings it back.
    Texture2D* camouflage = single.GetTexBuilder()->GetCamouflage();
    ASSERT_NE(camouflage, nullptr);
    ASSERT_NE(camouflage->GetHandle(), 0u);
    single.ReleaseTextures(true);
    EXPECT_EQ(camouflage->GetHandle(), 0u);
    single.Repaint(record);
    ASSERT_NE(single.GetTexBuilder()->GetCamouflage(), nullptr);
    EXPECT_NE(single.GetTexBuilder()->GetCamouflage()->GetHandle(), 0u);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(TankModelDrawTest, SkirtedTracksDrawTheirSkirtOnTheTankSeenFromAChaseCamera)
{
    // The build with every part kind, on skirted tracks: the tracks part's own "skirt" node joins the batch
    // beside its belts and wheels, outside the part's node list.
    PartCfg* tracks = nullptr;
    for (int i = 0; i < record.m_root.parts.Length(); ++i)
        if (PartCfg* part = record.m_root.parts.items[i]; part->config && std::string(part->config) == "asm_tracks")
            tracks = part;
    ASSERT_NE(tracks, nullptr);
    tracks->SetConfig("asm_tracks_skirt");
    ASSERT_NE(tracks->component, nullptr);
    TankAsmModel model;
    ASSERT_TRUE(model.Build(&record, 0));
    ASSERT_TRUE(model.HasSkirtTracks());
    TankAsmPartTracks* gear = model.GetTracks() ? model.GetTracks()->AsTracks() : nullptr;
    ASSERT_NE(gear, nullptr);
    AsmMesh* skirt = gear->GetSkirt();
    ASSERT_NE(skirt, nullptr);
    ASSERT_NE(skirt->GetCurrentMesh(), nullptr);
    ASSERT_GE(skirt->indexerEntry, 0) << "the skirt is drawn by the batch";

    // The tank somewhere off the world's origin, the camera behind and above it as a match's chase camera,
    // with a match's far plane.
    const Vector3 place(40.0f, 2.0f, 25.0f);
    model.GetRoot()->SetMatrix(1, MakeTranslationMatrix(place));
    model.Update();
    device->SetViewMatrix(Matrix::MakeLookAt(place + Vector3(0.0f, 4.0f, -11.0f), place, Vector3(0.0f, 1.0f, 0.0f)));
    device->SetProjectionMatrix(Matrix::MakePerspective(1.0f, 1.0f, 0.5f, 4500.0f));
    device->CommitCameraMatrices();

    // Every entry the batch draws sits where its node is: the skirt's bone is the tracks' world times its
    // node matrix, as every other node's is.
    const Matrix expected = Matrix::Multiply(*gear->GetWorldMatrix(), skirt->nodeMatrix);
    const Matrix3x4& bone = model.GetMeshIndexer()->GetBone(skirt->indexerEntry);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(bone.m[r * 4 + c], expected.m[c * 4 + r], 1e-4f) << "row " << r << ", column " << c;

    // What the batch shades is what the nodes and the skirt drawn one by one at their places shade: the
    // tank, not the view. (Left at the indexer's first bone, a 1000-fold scale about the origin, the skirt
    // was a box kilometres wide around the camera, filling every pixel.)
    const std::vector<uint8_t> batch = Draw(model, {1, 2});
    Clear();
    device->depthState = DepthDefault;
    DrawEachNode(model.GetRoot());
    skirt->GetCurrentMesh()->DrawWithProgram(expected);
    device->depthState = DepthOff;
    const std::vector<bool> batchMask = TankCoverage(batch), eachMask = TankCoverage(Read());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const long covered = Count(batchMask);
    EXPECT_GT(covered, long(batchMask.size() / 20)) << "the tank shows";
    EXPECT_LT(covered, long(batchMask.size() / 2)) << "and leaves most of the view to the world";
    EXPECT_LE(Differing(batchMask, eachMask), covered / 100);
    SaveImagePng(batch, kSize, kSize, folder + "tank_skirted_chase_view.png");
}
