// The generated environment database against the mesh files it was built from, under Xvfb: every prop of the
// sample match is drawn once from its mesh file (assembled and packed as a map does) and once from the
// database (marked, built into fresh DXT5 pages and the "EnvAtlas" buffers), with the same program, camera and
// placement, and the two pictures are read back and compared (build/test-images/envdb_*.png). The pictures
// differ only where a face's edge samples across its rectangle's border in the page (the mesh file's texture
// repeats there) and by the DXT5 rounding; a rectangle that names the wrong texels changes whole faces.
#include "EnvPropsGpuKit.h"

#include "support/FrameScene.h"
#include "tools/datagen/SampleMatchLayout.h"

#include "SDK/GroundAssets/EnvAtlas/EnvAtlas.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/EnvObjects/EnvInstancing.h"
#include "SDK/GroundAssets/EnvObjects/EnvMeshDef.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace
{
constexpr int kWidth = 192, kHeight = 160;
constexpr int kModels = int(std::size(SampleMatch::kPropModels));
// A pixel differs when a channel moves by more than this (DXT5 rounds a solid colour by a few steps).
constexpr int kChannelSlack = 24;
// At most this share of a prop's pixels may differ: the faces' edges, where the page's neighbouring texels
// blend in (up to some 11% on the billboard's thin frame). A wrong remap changes whole faces: 78% and more
// of a block's pixels in the cases below.
constexpr double kDifferingShare = 0.25;

struct Comparison
{
    int covered = 0;   // pixels either picture draws
    int differing = 0; // of those, drawn by one only or of another colour
    double Share() const { return covered ? double(differing) / covered : 1.0; }
};

class EnvAtlasCompareGpu : public EnvPropsGpuTest
{
protected:
    void SetUp() override
    {
        StartDevice(kWidth, kHeight, 1);
        if (IsSkipped() || HasFatalFailure())
            return;
        InstancePosRot record;
        MakeHeadingInstance(Vector3(0.0f, 0.0f, -1.0f), Vector3(), record);
        instanceBuffer = CreateBufferObject(BUFFER_TARGET_VERTEX, "EnvCompareInstance", &record, sizeof(record), false);
        ASSERT_NE(instanceBuffer, nullptr);
    }
    void TearDown() override
    {
        atlas.reset();
        delete vertexBuffer;
        delete indexBuffer;
        delete instanceBuffer;
        EnvPropsGpuTest::TearDown();
    }

    // The props from their mesh files, packed into one vertex and one index buffer as a map packs them.
    void LoadFromMeshFiles()
    {
        objects = std::make_unique<EnvObjects>();
        for (const char* file : SampleMatch::kPropModels)
        {
            auto* kind = new EnvLODModelProperties();
            kind->fileName = file;
            layer.kinds.Add(kind);
            EnvModelGeneric* model = objects->LoadLodModel(kind);
            ASSERT_NE(model, nullptr) << file;
            fromFiles.push_back(model);
        }
        EnvTakeLoadedTextures(objects->textures);
        Array<EnvModelGeneric*> packed;
        ASSERT_TRUE(PackEnvSharedBuffers(fromFiles.data(), int(fromFiles.size()), "EnvCompare", vertexBuffer, indexBuffer,
                                         packed));
    }

    // The same props from the generated database.
    void LoadFromDatabase(void (*tamper)(EnvAtlas&) = nullptr)
    {
        atlas.reset(EnvAtlas::Load(SampleMatch::kEnvDatabaseFolder));
        ASSERT_NE(atlas, nullptr) << "the build generates " << SampleMatch::kEnvDatabaseFolder << "envdb.edb";
        for (const char* file : SampleMatch::kPropModels)
        {
            ASSERT_TRUE(atlas->HasModel(file)) << file;
            ASSERT_TRUE(atlas->MarkModel(file)) << file;
        }
        if (tamper)
            tamper(*atlas);
        ASSERT_TRUE(atlas->BuildAtlas());
        ASSERT_GE(atlas->pageCount, 1);
        for (const char* file : SampleMatch::kPropModels)
        {
            EnvModelGeneric* model = atlas->GetModel(file);
            ASSERT_NE(model, nullptr) << file;
            fromDatabase.push_back(model);
        }
    }

    // The model's high-detail opaque slot drawn at the origin, seen from the front-right above, framed by the
    // bounds of the model from the mesh file (the database's bounds also hold the animated slots where they
    // stand before their translation); the picture read back.
    std::vector<uint8_t> Draw(const EnvModelGeneric& model, const EnvModelGeneric& framing, BufferObject* vb,
                              BufferObject* ib)
    {
        const float r = std::max(framing.boundsHalf.Length(), 0.5f);
        const Vector3 centre = framing.boundsCentre;
        const Vector3 eye = centre + Vector3(0.55f, 0.45f, 0.7f) * (2.6f * r);
        device->SetViewMatrix(Matrix::MakeLookAt(eye, centre, Vector3(0, 1, 0)));
        device->SetProjectionMatrix(Matrix::MakePerspective(0.9f, float(kWidth) / float(kHeight), 0.05f * r, 10.0f * r));
        target->SetColorLoadAction(RENDER_LOAD_CLEAR, 0);
        target->SetDepthLoadAction(RENDER_LOAD_CLEAR);
        device->BeginRenderPass(target.get());
        device->rasterizerState = RasterNoCull;
        device->depthState = DepthDefault;
        device->SetCurrentBuffer(vb);
        device->SetCurrentBuffer(ib);
        device->SetSecondStreamBuffer(instanceBuffer);
        DrawSlots(model, {0}, 0, 1);
        glFinish();
        std::vector<uint8_t> px(size_t(kWidth) * kHeight * 4);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        return px;
    }

    static Comparison Compare(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
    {
        Comparison c;
        for (size_t i = 0; i + 3 < a.size(); i += 4)
        {
            const bool ba = Background(&a[i]), bb = Background(&b[i]);
            if (ba && bb)
                continue;
            ++c.covered;
            bool differs = ba != bb;
            for (int k = 0; k < 3 && !differs; ++k)
                differs = std::abs(int(a[i + size_t(k)]) - int(b[i + size_t(k)])) > kChannelSlack;
            c.differing += differs;
        }
        return c;
    }

    // Every prop drawn both ways; the comparisons, with the pictures saved under the prefix.
    std::vector<Comparison> DrawAndCompare(const char* prefix)
    {
        std::vector<Comparison> out;
        const std::string folder = dataRoot + "test-images";
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        for (int k = 0; k < kModels; ++k)
        {
            const EnvModelGeneric& file = *fromFiles[size_t(k)];
            const std::vector<uint8_t> a = Draw(file, file, vertexBuffer, indexBuffer);
            const std::vector<uint8_t> b = Draw(*fromDatabase[size_t(k)], file, atlas->vertexBuffer, atlas->indexBuffer);
            const std::string stem = folder + "/" + prefix + std::to_string(k);
            EXPECT_TRUE(SaveImagePng(a, kWidth, kHeight, stem + "_mesh.png"));
            EXPECT_TRUE(SaveImagePng(b, kWidth, kHeight, stem + "_db.png"));
            out.push_back(Compare(a, b));
        }
        return out;
    }

    std::unique_ptr<EnvAtlas> atlas;
    EnvPropsLayer layer;
    std::vector<EnvModelGeneric*> fromFiles;
    std::vector<EnvModelGeneric*> fromDatabase;
    BufferObject* vertexBuffer = nullptr;
    BufferObject* indexBuffer = nullptr;
    BufferObject* instanceBuffer = nullptr;
};
} // namespace

TEST_F(EnvAtlasCompareGpu, PropsFromTheDatabaseLookLikeThePropsFromTheirMeshFiles)
{
    // A helper's failed ASSERT only leaves the helper: stop here rather than draw from empty lists.
    ASSERT_NO_FATAL_FAILURE(LoadFromMeshFiles());
    ASSERT_NO_FATAL_FAILURE(LoadFromDatabase());
    ASSERT_EQ(fromFiles.size(), size_t(kModels));
    ASSERT_EQ(fromDatabase.size(), fromFiles.size());
    const std::vector<Comparison> results = DrawAndCompare("envdb_");
    for (int k = 0; k < kModels; ++k)
    {
        SCOPED_TRACE(SampleMatch::kPropModels[k]);
        const Comparison& c = results[size_t(k)];
        EXPECT_GT(c.covered, kWidth * kHeight / 100) << "the prop fills its picture";
        EXPECT_LE(c.Share(), kDifferingShare) << c.differing << " of " << c.covered << " pixels differ";
    }
}

// The comparison tells a wrong remap. The blocks' slot 0 tampered with after marking: coordinates left as
// stored (relative to the rectangle, so they span the whole page), or each block given the stored rectangle
// of the block six materials on (another colour); either way every block's picture falls outside the
// tolerance.
void LeaveBlocksUnremapped(EnvAtlas& database)
{
    for (const auto& m : database.models)
        if (m->name.find("block_m") != std::string::npos)
            for (const auto& part : m->parts)
                part->packed[0].remapped = 1;
}

void SwapBlockRectangles(EnvAtlas& database)
{
    std::vector<EnvAtlasPart*> blocks(13, nullptr);
    for (const auto& m : database.models)
    {
        const size_t at = m->name.find("block_m");
        if (at != std::string::npos && !m->parts.empty())
            blocks[size_t(std::atoi(m->name.c_str() + at + 7) - 1) % blocks.size()] = m->parts[0].get();
    }
    std::vector<IntRect> rects;
    for (EnvAtlasPart* part : blocks)
        rects.push_back(part ? part->packed[0].rect : IntRect());
    for (size_t i = 0; i < blocks.size(); ++i)
        if (blocks[i])
            blocks[i]->packed[0].rect = rects[(i + 6) % rects.size()];
}

TEST_F(EnvAtlasCompareGpu, AWrongRemapFallsOutsideTheTolerance)
{
    struct Case
    {
        const char* name;
        void (*tamper)(EnvAtlas&);
    };
    const Case cases[] = {{"unremapped", &LeaveBlocksUnremapped}, {"rectangles_swapped", &SwapBlockRectangles}};
    ASSERT_NO_FATAL_FAILURE(LoadFromMeshFiles());
    ASSERT_EQ(fromFiles.size(), size_t(kModels));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        fromDatabase.clear();
        ASSERT_NO_FATAL_FAILURE(LoadFromDatabase(c.tamper));
        ASSERT_EQ(fromDatabase.size(), fromFiles.size());
        const std::vector<Comparison> results = DrawAndCompare((std::string("envdb_") + c.name + "_").c_str());
        int blocks = 0;
        for (int k = 0; k < kModels; ++k)
            if (std::string(SampleMatch::kPropModels[k]).find("block_m") != std::string::npos)
            {
                SCOPED_TRACE(SampleMatch::kPropModels[k]);
                ++blocks;
                EXPECT_GT(results[size_t(k)].Share(), kDifferingShare);
            }
        EXPECT_EQ(blocks, 13);
    }
}
