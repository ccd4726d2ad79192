// The generated sample environment database (build/data/models/envatlas/) without a device: every prop of the
// sample match is in it as its mesh file assembles it (parts, sub-mesh counts, bounds), every textured
// sub-mesh names a texture, and every page has its run-time DDS twin. Also the stand-in textures a tool gets
// from EnvLoadTexture without a device.
#include "tools/datagen/SampleMatchLayout.h"

#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/GroundAssets/EnvAtlas/EnvAtlas.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObjects/EnvMeshDef.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Compares the stored environment database with models assembled afresh from their mesh files, and
// checks where textures come from when there is no device. The fixture points the engine at the
// build's data, answers its asserts with continue and undoes the global hooks after each test.
// NamedStandIn acts as the tool's texture maker: its textures carry a name and a size of 8 x 8,
// and this list owns them until TearDown, so the engine side holds plain pointers.
std::vector<std::unique_ptr<Texture2D>> g_standIns;

Texture2D* NamedStandIn(const char* name)
{
    g_standIns.push_back(std::make_unique<Texture2D>());
    g_standIns.back()->SetFileName(name);
    g_standIns.back()->width = g_standIns.back()->height = 8;
    return g_standIns.back().get();
}

// Lets the engine carry on after a failed assert, so a test judges the returned values instead of
// stopping in a dialog.
int ContinueQuietly(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

class EnvAtlasSample : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Skipping leaves SetUp before the override is installed. TearDown still runs then, so its
        // steps must work on a fixture that set nothing.
        if (UseBuildDataRoot().empty())
            GTEST_SKIP() << "KORVANE_BUILD_DIR not set";
        SetAssertAnswerOverride(&ContinueQuietly);
    }
    void TearDown() override
    {
        // The maker is unhooked before its textures are destroyed, so nothing can add to the list
        // once it is emptied.
        SetEnvOfflineTextureMaker(nullptr);
        g_standIns.clear();
        SetAssertAnswerOverride(nullptr);
        AnimMaskTex::Clear();
        ResetModels();
    }
};
} // namespace

TEST_F(EnvAtlasSample, WithoutADeviceTexturesComeFromTheToolsMakerOrNotAtAll)
{
    EXPECT_EQ(EnvLoadTexture("data/models/town/models/props/house_d.png", true), nullptr) << "no maker: nothing";
    SetEnvOfflineTextureMaker(&NamedStandIn);
    Texture2D* standIn = EnvLoadTexture("data/models/town/models/props/house_d.png", true);
    ASSERT_NE(standIn, nullptr);
    EXPECT_STREQ(standIn->GetFileName(), "data/models/town/models/props/house_d.png");
    EXPECT_EQ(EnvLoadedTextureCount(), 0) << "a tool's stand-in is the tool's, not the environment's";
    // An empty name gives null even while a maker is installed.
    EXPECT_EQ(EnvLoadTexture("", true), nullptr);
    SetEnvOfflineTextureMaker(nullptr);
    EXPECT_EQ(EnvLoadTexture("data/models/town/models/props/house_d.png", true), nullptr);
}

TEST_F(EnvAtlasSample, EveryPropOfTheSampleMatchIsStoredAsItsMeshFileAssemblesIt)
{
    std::unique_ptr<EnvAtlas> database(EnvAtlas::Load(SampleMatch::kEnvDatabaseFolder));
    ASSERT_NE(database, nullptr) << "the build generates the database";
    ASSERT_GE(database->textures.size(), 1u);
    int pages = 0;
    for (size_t i = 0; i < database->textures.size(); ++i)
        if (database->textures[i]->nameSum == -1)
        {
            ++pages;
            const std::string dds = std::string(SampleMatch::kEnvDatabaseFolder) + std::to_string(i) + ".dds";
            EXPECT_TRUE(FileSystem::Exists(dds.c_str())) << dds;
        }
    EXPECT_GE(pages, 1) << "the sample textures share pages";

    // Must precede the loop: without a device and without a maker, texture loads return null, and
    // the TextureOf check below needs real pointers.
    SetEnvOfflineTextureMaker(&NamedStandIn);
    for (const char* file : SampleMatch::kPropModels)
    {
        SCOPED_TRACE(file);
        EnvAtlasModel* stored = database->LoadModel(file);
        ASSERT_NE(stored, nullptr);
        Model* source = LoadModel(file);
        ASSERT_NE(source, nullptr);
        std::unique_ptr<EnvModelGeneric> assembled(EnvModelGeneric::CreateFromModel(source));
        ASSERT_NE(assembled, nullptr);
        // Fatal on a mismatch, because the loop uses one index for both part lists.
        ASSERT_EQ(int(stored->parts.size()), assembled->allParts.count);
        for (int p = 0; p < assembled->allParts.count; ++p)
        {
            const EnvModelPart& part = *assembled->allParts[p];
            EnvAtlasPart& kept = *stored->parts[size_t(p)];
            for (int slot = 0; slot < EnvAtlasPart::kSlots; ++slot)
            {
                SCOPED_TRACE(testing::Message() << "part " << p << " slot " << slot);
                // Slots 0 to 4 share the packed array, while slot 5 has a member of its own.
                const int vertices = slot < 5 ? kept.packed[slot].vertexCount : kept.slot5.vertexCount;
                const int indices = slot < 5 ? kept.packed[slot].indexCount : kept.slot5.indexCount;
                EXPECT_EQ(vertices, part.subMeshes.VertexCount(slot));
                EXPECT_EQ(indices, part.subMeshes.IndexCount(slot));
                if (kept.SlotHasGeometry(slot))
                {
                    EXPECT_NE(kept.TextureOf(slot), nullptr) << "a textured sub-mesh names its texture";
                }
            }
        }
        // The stored bounds are those of the sub-meshes' own vertices: an animated slot counts where it stands
        // before its translation, so a model with one has bounds that hold the assembled model's; others
        // have the same bounds.
        bool animated = false;
        // Slots 2 and 3 hold the animated sub-meshes; one index in either, in any part, relaxes
        // the comparison to containment.
        for (EnvModelPart* part : assembled->allParts)
            animated = animated || part->subMeshes.IndexCount(2) > 0 || part->subMeshes.IndexCount(3) > 0;
        for (int axis = 0; axis < 3; ++axis)
        {
            const Vector3& c = stored->boundsCentre;
            const Vector3& h = stored->boundsHalf;
            const Vector3& ac = assembled->boundsCentre;
            const Vector3& ah = assembled->boundsHalf;
            // Compares the low edges, then the high ones, with a slack of 1e-4 for rounding:
            // stored bounds of -2 to 2 pass around assembled ones of -1 to 2.
            EXPECT_LE(c[axis] - h[axis], ac[axis] - ah[axis] + 1e-4f) << axis;
            EXPECT_GE(c[axis] + h[axis], ac[axis] + ah[axis] - 1e-4f) << axis;
            if (!animated)
            {
                EXPECT_NEAR(c[axis], ac[axis], 1e-4f) << axis;
                EXPECT_NEAR(h[axis], ah[axis], 1e-4f) << axis;
            }
        }
    }
}
