// The mesh indexer under Xvfb: packing, palette sets and batches, index rewrites for visibility and
// variants, what each pass draws, and a 40-part model drawn through it against its parts drawn one by one.
#include "GLRecorder.h"
#include "GpuTestDevice.h"
#include "ReportRecorder.h"

#include "support/FrameScene.h"
#include "support/PartModel.h"

#include "SDK/Graphics/MeshIndexer.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/math/MathUtils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

namespace
{
// Fixture that records assert reports in `reports` instead of leaving them to the normal assert
// answer, and owns the models it hands out. Indexers are locals of the test bodies, so they are
// gone before TearDown deletes the models whose meshes they point to.
class MeshIndexerTest : public GpuDrawTest
{
protected:
    void SetUp() override
    {
        // The base may skip the test; the return below then keeps the device from being
        // dereferenced.
        GpuDrawTest::SetUp();
        if (IsSkipped())
            return;
        s_reports = &reports;
        SetAssertAnswerOverride(&RecordReport);
        device->renderer->currentSet = &device->renderer->forwardSet;
    }
    void TearDown() override
    {
        // The override goes first, so that no report can arrive once s_reports is null. TearDown
        // also runs after a skipped SetUp, when there is nothing to delete. The models are deleted
        // before the base class takes its own state down.
        SetAssertAnswerOverride(nullptr);
        s_reports = nullptr;
        for (Model* m : models)
            delete m;
        GpuDrawTest::TearDown();
    }
    Model* Parts(int count)
    {
        // The fixture keeps ownership; a caller must not delete the returned model.
        models.push_back(CreatePartModel(count));
        return models.back();
    }
    // A model of single triangles (3 indices each) of layout 22.
    Model* Triangles(int count)
    {
        std::vector<ShapeMesh> shapes(static_cast<size_t>(count));
        for (ShapeMesh& s : shapes)
        {
            s.AddVertex(0, 0, 0, 0, 0, 1, 0, 0);
            s.AddVertex(1, 0, 0, 0, 0, 1, 1, 0);
            s.AddVertex(0, 1, 0, 0, 0, 1, 0, 1);
            s.indices = {0, 1, 2};
        }
        // The meshes are converted after creation because SetMesh refuses a mesh of another vertex
        // type, leaving its slot null.
        Model* model = CreateModelFromShapes(shapes);
        for (uint32_t i = 0; i < model->meshCount; ++i)
            ConvertMeshToTangentLayout(model->meshes[i], 1.0f);
        models.push_back(model);
        return model;
    }
    // The draw calls of a piece of code.
    template <typename F> std::vector<std::string> Draws(F draw, std::vector<std::string>* all = nullptr)
    {
        // The recorder lives just as long as this function, so setup calls made outside the lambda
        // are not in its list.
        GLRecorder recorder;
        draw();
        std::vector<std::string> draws;
        for (const std::string& call : recorder.Take())
        {
            // `all` receives every call, not just draws, so a test can look for buffer mappings.
            // It is appended to, so a caller that reuses the vector clears it first.
            if (all)
                all->push_back(call);
            // rfind with position 0 is a prefix test: it matches only at the start of the recorded
            // text.
            if (call.rfind("DrawElements", 0) == 0)
                draws.push_back(call);
        }
        return draws;
    }
    // Builds the text the recorder is expected to give for one 16-bit triangle draw. The pointer
    // argument tells only whether the draw starts at index offset 0: "x" stands for any non-null
    // offset, which relies on the formatter writing all non-null pointers alike.
    static std::string Triangles16(int count, bool atStart)
    {
        return glrec::Format("DrawElements", GLenum(GL_TRIANGLES), count, GLenum(GL_UNSIGNED_SHORT),
                             atStart ? static_cast<const void*>(nullptr) : static_cast<const void*>("x"));
    }
    // The offset is in bytes from the start of the vertex buffer, not a vertex number. If mapping
    // fails, a zeroed vertex comes back and the caller's expectations decide the outcome.
    MeshIndexerVertex ReadVertex(MeshIndexer& indexer, uint32_t byteOffset)
    {
        MeshIndexerVertex v{};
        if (const uint8_t* mapped = static_cast<const uint8_t*>(indexer.GetVertexBuffer()->MapRead()))
            std::memcpy(&v, mapped + byteOffset, sizeof(v));
        indexer.GetVertexBuffer()->Unmap();
        return v;
    }

    std::vector<Model*> models;
    std::vector<std::string> reports;
    const Vector4 params{1.0f, 1.0f, 1.0f, 1.0f};
};
}

TEST(MeshIndexerPacking, BytesHalvesAndAtlasPlacement)
{
    struct Case
    {
        float c;
        uint8_t byte;
    };
    // The bytes fit (c + 1) * 127 with the fraction dropped: -0.5 gives 63.5, stored as 63, and 0
    // gives 127. An input of 2 is clamped and gives the same 254 as 1, so 255 is not reached.
    for (const Case k : {Case{-1.0f, 0}, Case{0.0f, 127}, Case{1.0f, 254}, Case{2.0f, 254}, Case{-0.5f, 63}})
        EXPECT_EQ(MeshIndexer::PackUnit(k.c), k.byte) << k.c;
    // Converting a NaN to an integer is undefined in C++, so the packer has to settle on a byte
    // for it itself.
    EXPECT_EQ(MeshIndexer::PackUnit(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(MeshIndexer::PackTangentSign(-1.0f), 0);
    EXPECT_EQ(MeshIndexer::PackTangentSign(1.0f), 255);
    // Zero counts as positive, so only a negative sign or a NaN packs to 0.
    EXPECT_EQ(MeshIndexer::PackTangentSign(0.0f), 255);
    EXPECT_EQ(MeshIndexer::PackTangentSign(std::numeric_limits<float>::quiet_NaN()), 0);

    // position (1, 2, 3), normal (0, 1, 0), tangent (1, 0, 0, -1), uv (0, 1)
    const float source[14] = {1, 2, 3, 0, 1, 0, 1, 0, 0, -1, 0, 0, 0, 1};
    MeshIndexer::TMesh entry;
    entry.uvScale = 0.5f;
    entry.uvOffsetU = entry.uvOffsetV = 0.25f;
    const MeshIndexerVertex v = MeshIndexer::ConvertVertex(reinterpret_cast<const uint8_t*>(source), entry, 130);
    // The atlas placement is uv * uvScale + offset: u is 0 * 0.5 + 0.25 = 0.25 and v is 1 * 0.5 +
    // 0.25 = 0.75.
    EXPECT_EQ(HalfToFloat(v.uv[0]), 0.25f);
    EXPECT_EQ(HalfToFloat(v.uv[1]), 0.75f);
    EXPECT_EQ(HalfToFloat(v.position[2]), 3.0f);
    // The entry's positionW was left at its default, so 1 / 0.5 gives the 2 expected here.
    EXPECT_EQ(HalfToFloat(v.position[3]), 2.0f) << "w = positionW / uvScale";
    EXPECT_EQ(v.normal[1], 254);
    EXPECT_EQ(v.tangent[0], 254);
    EXPECT_EQ(v.tangentSign, 0);
    // The slot is the entry's index within its palette set, so it restarts every 128 entries.
    EXPECT_EQ(v.paletteSlot, 2) << "130 mod 128";
}

TEST_F(MeshIndexerTest, PaletteSetsAndBatches)
{
    // 130 parts are two more than one palette set holds, which forces a second set and with it a
    // second batch.
    Model* model = Parts(130);
    std::unique_ptr<MeshIndexer> indexer = CreatePartIndexer(*model, Matrix());
    ASSERT_EQ(indexer->GetPaletteSetCount(), 2);
    EXPECT_EQ(indexer->GetPaletteSet(0).count, 128);
    EXPECT_EQ(indexer->GetPaletteSet(1).count, 2);
    // A set points into the indexer's own bone array instead of holding a copy, so a changed bone
    // is seen through its set.
    EXPECT_EQ(indexer->GetPaletteSet(1).matrices, &indexer->GetBone(128));
    // The arguments are level, then group. All parts are in group 0 at level 0, and they split
    // only because of the palette limit.
    const Array<MeshIndexer::TDraw>& batches = indexer->GetBatches(0, 0);
    ASSERT_EQ(batches.Length(), 2);
    EXPECT_EQ(batches[0].bones, 0);
    EXPECT_EQ(batches[1].bones, 1);
    EXPECT_TRUE(indexer->GetBatches(1, 0).IsEmpty()) << "empty levels get no batch";
    EXPECT_TRUE(indexer->GetBatches(0, 1).IsEmpty());
    const uint32_t boxVertices = model->meshes[0].vertexCount;
    // A packed vertex takes 20 bytes, and the second batch's vertices begin right after those of
    // the first 128 boxes.
    EXPECT_EQ(batches[1].vertexOffset, 128 * boxVertices * 20);
    // Part 128 is the first of set 1, so its vertices carry slot 0 again; part 129 carries 1, and
    // part 127, the last of set 0, carries 127.
    EXPECT_EQ(ReadVertex(*indexer, batches[1].vertexOffset).paletteSlot, 0);
    EXPECT_EQ(ReadVertex(*indexer, batches[1].vertexOffset + boxVertices * 20).paletteSlot, 1);
    EXPECT_EQ(ReadVertex(*indexer, 127 * boxVertices * 20).paletteSlot, 127);

    // Each batch is one draw with its own indices; the second starts after the first's.
    const std::vector<std::string> draws = Draws([&] { indexer->RenderFlat(Matrix::Identity, params); });
    const int boxIndices = int(model->meshes[0].indexCount);
    EXPECT_EQ(draws, (std::vector<std::string>{Triangles16(128 * boxIndices, true), Triangles16(2 * boxIndices, false)}));
    EXPECT_TRUE(reports.empty());
}

TEST_F(MeshIndexerTest, OddCountsArePaddedAndNeverDrawn)
{
    Model* model = Triangles(3);
    MeshIndexer indexer;
    // The groups are added in the order 0, 1, 0, so the layout by group differs from the order of
    // the entries.
    indexer.SetMesh(indexer.AddMesh(0), 0, 0, &model->meshes[0]);
    indexer.SetMesh(indexer.AddMesh(1), 0, 0, &model->meshes[1]);
    indexer.SetMesh(indexer.AddMesh(0), 0, 0, &model->meshes[2]);
    ASSERT_TRUE(indexer.Build());
    // Entries start hidden, and a hidden entry adds no indices to its batch.
    for (int e = 0; e < 3; ++e)
        indexer.SetVisible(e, 1);
    // Group 0 is converted first; each source starts on an even index: entry 2 one index after entry 0's
    // three, entry 1 (group 1) after that. Entries 0 and 2 share the group-0 batch (re-based 0..2 and 3..5).
    EXPECT_EQ(indexer.GetEntry(2).slots[0][0].indexStart, 4u);
    // Entry 0 takes indices 0 to 2 and 3 is filler, entry 2 takes 4 to 6 and 7 is filler, so entry
    // 1 starts at 8.
    EXPECT_EQ(indexer.GetEntry(1).slots[0][0].indexStart, 8u);
    const std::vector<std::string> draws = Draws([&] { indexer.RenderFlat(Matrix::Identity, params); });
    // The fillers between sources do not reach the draws: group 0 draws exactly 3 + 3 indices and
    // group 1 draws 3.
    EXPECT_EQ(draws, (std::vector<std::string>{Triangles16(6, true), Triangles16(3, false)}));
    // indexOffset is in bytes: six 16-bit indices make 12.
    EXPECT_EQ(indexer.GetBatches(0, 1)[0].indexOffset, 12u) << "group 1 after group 0's six indices";
    const Array<uint16_t>& image = indexer.GetIndexImage();
    ASSERT_EQ(image.Length(), 10) << "6 + 3 rounded up to 4";
    EXPECT_EQ((std::vector<uint16_t>(image.begin(), image.begin() + 6)), (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
    // Group 1's indices count from 0 again, relative to its own batch's vertices. The last 0 is
    // the filler, which lies beyond the three indices drawn.
    EXPECT_EQ((std::vector<uint16_t>(image.begin() + 6, image.end())), (std::vector<uint16_t>{0, 1, 2, 0}));
}

TEST_F(MeshIndexerTest, VisibilityAndVariantsRewriteOnlyTheIndexBuffer)
{
    Model* model = Triangles(3);
    MeshIndexer indexer;
    // Entry a gets a mesh for each of two variants, while b has only variant 0.
    const int a = indexer.AddMesh(0), b = indexer.AddMesh(0);
    indexer.SetMesh(a, 0, 0, &model->meshes[0]);
    indexer.SetMesh(a, 0, 1, &model->meshes[1]);
    indexer.SetMesh(b, 0, 0, &model->meshes[2]);
    ASSERT_TRUE(indexer.Build());
    EXPECT_TRUE(Draws([&] { indexer.RenderFlat(Matrix::Identity, params); }).empty()) << "entries start hidden";

    indexer.SetVisible(a, 1);
    indexer.SetVisible(b, 1);
    // SetVariant returns the variant that was set before the call: 0 the first time, then 1.
    EXPECT_EQ(indexer.SetVariant(a, 1), 0);
    EXPECT_EQ(indexer.SetVariant(a, 1), 1) << "the same value returns it";
    std::vector<std::string> calls;
    // Six indices, not nine: a contributes only its chosen variant, and b its single mesh.
    EXPECT_EQ(Draws([&] { indexer.RenderFlat(Matrix::Identity, params); }, &calls),
              std::vector<std::string>{Triangles16(6, true)});
    // Both variants sit in the vertex buffer (entry a's variant 1 at vertices 3..5, entry b at 6..8).
    EXPECT_EQ((std::vector<uint16_t>(indexer.GetIndexImage().begin(), indexer.GetIndexImage().end())),
              (std::vector<uint16_t>{3, 4, 5, 6, 7, 8}));
    // A variant change must reach the GPU through the index buffer alone, so no write mapping of
    // the array buffer may appear among the calls.
    for (const std::string& call : calls)
        EXPECT_EQ(call.find(glrec::Format("MapBuffer", GLenum(GL_ARRAY_BUFFER), GLenum(GL_WRITE_ONLY))),
                  std::string::npos)
            << "the vertex buffer is not rewritten";

    indexer.SetVisible(a, 0);
    indexer.SetVisible(b, 0);
    // With no visible entry the batch has no indices, and the draw call is left out instead of
    // being issued with a count of 0.
    EXPECT_TRUE(Draws([&] { indexer.RenderFlat(Matrix::Identity, params); }).empty()) << "an all-hidden batch";
    indexer.SetVisible(b, 1);
    calls.clear();
    // This first draw carries out the rewrite that SetVisible left pending, and its calls are
    // dropped. Only the second draw is checked, since nothing has changed by then.
    Draws([&] { indexer.RenderFlat(Matrix::Identity, params); });
    Draws([&] { indexer.RenderFlat(Matrix::Identity, params); }, &calls);
    for (const std::string& call : calls)
        EXPECT_EQ(call.rfind("MapBuffer", 0), std::string::npos) << "nothing changed, nothing rewritten: " << call;
}

TEST_F(MeshIndexerTest, RefusalsAndPassesThatDrawNothing)
{
    Model* model = Triangles(2);
    MeshIndexer indexer;
    const int e = indexer.AddMesh(0);
    Mesh wrongType = model->meshes[1];
    wrongType.vertexType = 3;
    indexer.SetMesh(e, 0, 0, &wrongType);
    EXPECT_EQ(indexer.GetEntry(e).slots[0][0].mesh, nullptr) << "another layout is refused";
    indexer.SetMesh(e, 3, 0, &model->meshes[0]);
    indexer.SetMesh(e, 0, 2, &model->meshes[0]);
    // Only entry 0 has been added, so entry 7 does not exist; level 3 and variant 2 above are the
    // other refused positions. The next call fills a valid slot.
    indexer.SetMesh(7, 0, 0, &model->meshes[0]);
    indexer.SetMesh(e, 0, 0, &model->meshes[0]);

    // An entry too large for 16-bit indices at a level is left out of it.
    std::vector<float> big(size_t(65537) * 14, 0.0f);
    uint16_t bigIndices[3] = {0, 1, 2};
    Mesh huge;
    huge.vertexType = 22;
    // A 16-bit index reaches 65535, so a batch can address 65536 vertices. This mesh is one vertex
    // over, although its three indices are small.
    huge.vertexCount = 65537;
    huge.indexCount = 3;
    huge.vertices = big.data();
    huge.indices = bigIndices;
    const int h = indexer.AddMesh(0);
    indexer.SetMesh(h, 1, 0, &huge);
    // The same entry also gets an ordinary mesh at level 0, so leaving it out of level 1 must not
    // cost it the other level.
    indexer.SetMesh(h, 0, 0, &model->meshes[1]);
    // Drops whatever the refused SetMesh calls reported, so that the comparison below sees only
    // what Build reports.
    reports.clear();
    ASSERT_TRUE(indexer.Build());
    EXPECT_EQ(reports, std::vector<std::string>{"Expression: numVtmp <= 65536"});
    // A draw index of -1 marks an entry that has no batch at that level.
    EXPECT_EQ(indexer.GetEntry(h).draws[1], -1);
    EXPECT_TRUE(indexer.GetBatches(1, 0).IsEmpty());
    EXPECT_FALSE(indexer.Build()) << "a second build is refused";
    // Build closes the indexer: after it no entry can be added, and AddMesh answers -1.
    EXPECT_EQ(indexer.AddMesh(0), -1);
    huge.vertices = nullptr; // not ours to free
    huge.indices = nullptr;

    // Both entries are made visible, so the empty draws below come from the level or the pass and
    // not from hidden entries.
    indexer.SetVisible(e, 1);
    indexer.SetVisible(h, 1);
    // Level 1 held only the oversized mesh, which Build left out.
    indexer.SetLevel(1);
    EXPECT_TRUE(Draws([&] { indexer.RenderFlat(Matrix::Identity, params); }).empty());
    indexer.SetLevel(-1);
    for (int pass : {1, 2, 7})
        EXPECT_TRUE(Draws([&] { indexer.Render(pass, params); }).empty()) << "level -1, pass " << pass;
    EXPECT_TRUE(Draws([&] { indexer.RenderFlat(Matrix::Identity, params); }).empty());
    indexer.SetLevel(0);
    // Both entries are in group 0 at level 0 and share one palette set, so one call draws them.
    EXPECT_EQ(Draws([&] { indexer.Render(1, params); }).size(), 1u);
    EXPECT_TRUE(Draws([&] { indexer.Render(2, params); }).empty()) << "no group-1 entries";
    EXPECT_TRUE(Draws([&] { indexer.Render(7, params); }).empty()) << "no skinned shadow caster at this tier";
    EXPECT_TRUE(Draws([&] { indexer.Render(3, params); }).empty());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A 40-part model: the indexer's flat draw covers exactly what its parts drawn one by one cover, and the
// colour pass is lit where the parts are.
TEST_F(MeshIndexerTest, FortyPartsDrawLikeTheirParts)
{
    Model* model = Parts(40);
    const Matrix world = Matrix::MakeUniformScale(0.18f);
    // The indexer takes the world matrix here, so RenderFlat gets the identity below; the parts
    // drawn one by one have it multiplied into their own transforms.
    std::unique_ptr<MeshIndexer> indexer = CreatePartIndexer(*model, world);
    // A pixel counts as covered when its colour differs from (0, 0, 255), the cleared background.
    // Alpha is ignored, and a part drawn in exactly that blue would be missed.
    auto coverage = [](const std::vector<uint8_t>& px) {
        std::vector<bool> mask(px.size() / 4);
        for (size_t i = 0; i < mask.size(); ++i)
            mask[i] = px[i * 4] != 0 || px[i * 4 + 1] != 0 || px[i * 4 + 2] != 255;
        return mask;
    };

    Clear();
    for (uint32_t i = 0; i < model->meshCount; ++i)
        model->meshes[i].DrawWithProgram(Matrix::Multiply(world, model->meshes[i].transform));
    const std::vector<uint8_t> parts = Read();
    Clear();
    device->rasterizerState = RasterNoCull;
    indexer->RenderFlat(Matrix::Identity, Vector4(1.0f, 0.5f, 0.0f, 1.0f));
    const std::vector<uint8_t> flat = Read();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const std::vector<bool> partsMask = coverage(parts), flatMask = coverage(flat);
    const long covered = std::count(partsMask.begin(), partsMask.end(), true);
    // The lower bound keeps two empty images from passing as equal, and the upper bound does the
    // same for two filled ones.
    EXPECT_GT(covered, long(partsMask.size() / 8)) << "the parts cover a good part of the target";
    EXPECT_LT(covered, long(partsMask.size()));
    long differing = 0;
    for (size_t i = 0; i < partsMask.size(); ++i)
        differing += partsMask[i] != flatMask[i];
    EXPECT_EQ(differing, 0);

    Clear();
    Texture2D* white = LoadTexture("data/white.tga", FilterState::Nearest, WrapState::Clamp, false);
    ASSERT_NE(white, nullptr);
    indexer->SetTextures(0, white, nullptr);
    device->BindTexture(white, 3); // the paint the colour program tints with
    // These states are set by hand because Render is called directly here. Opaque blending makes
    // each pixel the program's own colour, not a mix with the blue background.
    device->rasterizerState = RasterNoCull;
    device->depthState = DepthOff;
    device->blendState = BlendOpaque;
    indexer->Render(1, Vector4(1.0f, 1.0f, 1.0f, 1.0f));
    const std::vector<uint8_t> lit = Read();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const std::vector<bool> litMask = coverage(lit);
    long litInside = 0;
    for (size_t i = 0; i < partsMask.size(); ++i)
    {
        // A covered pixel may stay dark, but a lit pixel outside the parts' mask is an error.
        EXPECT_FALSE(litMask[i] && !partsMask[i]) << "lit outside the parts at " << i;
        // Only red and green are summed, since the background is pure blue. The sum can reach 510,
        // so 60 asks for little more than a visible tint.
        if (partsMask[i] && litMask[i] && lit[i * 4] + lit[i * 4 + 1] > 60)
            ++litInside;
    }
    // Up to a tenth of the covered pixels may stay dark.
    EXPECT_GT(litInside, covered * 9 / 10) << "lit where the parts are";

    const std::string folder = dataRoot + "test-images";
    // The folder may exist from an earlier run; create_directories accepts that.
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(SaveImagePng(lit, kSize, kSize, folder + "/mesh_indexer_parts.png"));
}
