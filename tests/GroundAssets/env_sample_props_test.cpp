// The generated sample props assembled into environment models from the build's data: what each prop's
// name tags make of it, and a props layer of all of them built and released by the environment. The generated
// sample environment database (data/models/envatlas/) without a device: every prop of the sample match is in
// it as its mesh file assembles it, every textured sub-mesh names a texture, and every page has its run-time
// DDS twin; and the stand-in textures a tool gets from EnvLoadTexture without a device.
#include "tools/datagen/SampleMatchLayout.h"

#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Texture/Texture2D.h"
#include "SDK/GroundAssets/EnvAtlas/EnvAtlas.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/EnvObjects/EnvMeshDef.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"
#include "support/ContinueQuietly.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// These tests read generated data from the build folder and share process-wide state: the assert
// override, the texture maker, the mask cache and the loaded models. TearDown resets all of it so
// that no test depends on the one before.
class EnvSampleProps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here leaves out the test body, but TearDown still runs, so its steps must also
        // work when nothing was set up.
        if (UseBuildDataRoot().empty())
            GTEST_SKIP() << "KORVANE_BUILD_DIR not set";
        SetAssertAnswerOverride(&ContinueQuietly);
    }
    void TearDown() override
    {
        SetEnvOfflineTextureMaker(nullptr);
        standIns.clear();
        SetAssertAnswerOverride(nullptr);
        AnimMaskTex::Clear();
        ResetModels();
    }
    // A tool's stand-in texture: only the name (8 x 8).
    static Texture2D* NamedStandIn(const char* name)
    {
        // Each texture is allocated on its own, so the pointers handed out stay valid when the
        // vector grows; they end when TearDown clears it.
        standIns.push_back(std::make_unique<Texture2D>());
        standIns.back()->SetFileName(name);
        standIns.back()->width = standIns.back()->height = 8;
        return standIns.back().get();
    }
    // Static because the texture maker is a plain function without a fixture instance to keep its
    // textures in.
    inline static std::vector<std::unique_ptr<Texture2D>> standIns;
    EnvLODModelProperties* Kind(EnvPropsLayer& layer, const std::string& file)
    {
        auto* kind = new EnvLODModelProperties();
        kind->fileName = file;
        // The index is taken before the kind is added, so it equals the kind's place in the layer.
        kind->index = layer.kinds.Length();
        layer.kinds.Add(kind);
        return kind;
    }
    // The result points into one static string that the next call overwrites. The callers pass it
    // straight to Kind, which copies it.
    static const char* Prop(const char* name)
    {
        static std::string path;
        path = std::string("data/models/town/models/props/") + name;
        return path.c_str();
    }
};

// Adds up one slot's index count over all parts of a model, since a prop's geometry for a slot may
// be spread over several parts.
int SlotSum(const EnvModelGeneric& model, int slot)
{
    int n = 0;
    for (EnvModelPart* p : model.allParts)
        n += p->subMeshes.IndexCount(slot);
    return n;
}
} // namespace

TEST_F(EnvSampleProps, EachPropsTagsGiveItsParts)
{
    EnvObjects objects;
    EnvPropsLayer layer;
    // A failed load is reported with EXPECT and returned as null, because ASSERT cannot be used in
    // a lambda that returns a value. Callers must check the result before using it.
    auto load = [&](const char* name) {
        EnvModelGeneric* model = objects.LoadLodModel(Kind(layer, Prop(name)));
        EXPECT_NE(model, nullptr) << name;
        return model;
    };

    EnvModelGeneric* house = load("house_01.POD");
    ASSERT_NE(house, nullptr);
    int lamps = 0, emissive = 0, damaged = 0, animated = 0;
    bool swaying = false;
    for (EnvModelPart* p : house->allParts)
    {
        // Each comparison adds 0 or 1, so these are numbers of parts, not of lamps or meshes. A
        // part without lamps has a negative lampCount, which is why 0 counts too.
        lamps += p->lampCount >= 0;
        emissive += p->kind == 3;
        damaged += p->damageKind != 0;
        animated += p->subMeshes.IndexCount(2) > 0;
        const EnvPackedSubMesh& alpha = p->subMeshes.packed[4];
        // One vertex with a positive weight in nw is enough to show that the mask was applied to
        // the alpha-tested slot.
        for (int i = 0; i < alpha.vertexCount; ++i)
            swaying = swaying || alpha.vertices[i].nw > 0;
    }
    EXPECT_EQ(emissive, 1) << "the sign";
    EXPECT_EQ(damaged, 2);
    EXPECT_EQ(animated, 2) << "the fan and the door animate in parts of their own";
    EXPECT_TRUE(swaying) << "the vine's leaves take weights from vine_n.raw";
    EXPECT_GT(SlotSum(*house, 1), 0);
    EXPECT_GT(SlotSum(*house, 5), 0);
    ASSERT_EQ(house->extraParts.count, 1);
    EXPECT_GT(house->collisionMesh.vertexCount, 0) << "built from the '$' hull alone";
    EXPECT_NE(house->collisionShape, nullptr);
    EXPECT_GT(lamps, 0);
    // Each bulb's glass has its own texture, so each keeps its own lamp kind: the steady and the blinking.
    ASSERT_EQ(house->slot4Lamp.count, 2) << "the lamps' glass is alpha-tested";
    std::vector<int> kinds = {house->slot4Lamp[0]->lampCount, house->slot4Lamp[1]->lampCount};
    // The order of the two lamp parts is not part of the check, so their kinds are sorted before
    // the comparison with 1 and 3.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<int>{1, 3}));

    EnvModelGeneric* billboard = load("billboard_01.POD");
    ASSERT_NE(billboard, nullptr);
    // The list belongs to the environment and covers every model loaded so far, so a count of 1
    // also shows that the house added nothing to it.
    EXPECT_EQ(objects.commercialParts.Length(), 1);

    EnvModelGeneric* ice = load("ice_sheet_01.POD");
    ASSERT_NE(ice, nullptr);
    // Only the index counts are compared, summed over all parts, not the indices themselves.
    EXPECT_EQ(SlotSum(*ice, 1), SlotSum(*ice, 0)) << "the ice sheet's low detail is its high detail";

    EnvModelGeneric* boat = load("fishing_boat.POD");
    ASSERT_NE(boat, nullptr);
    // The addresses are compared: the boat refers to the shared sway matrix instead of holding a
    // copy, so a change to that matrix reaches it.
    EXPECT_EQ(boat->transform, &EnvSwayMatrix);
    EXPECT_TRUE(boat->castsShadow);

    for (const char* name : {"palm_01.POD", "fence_01.POD", "rock_01.POD"})
    {
        // A failed load has already been reported by the lambda, so the loop just goes on to the
        // next prop.
        if (EnvModelGeneric* model = load(name))
        {
            EXPECT_GT(model->radius, 0.5f) << name;
        }
    }
    // Four props loaded one by one and three in the loop, each adding one model.
    EXPECT_EQ(objects.models.Length(), 7);
}

TEST_F(EnvSampleProps, APropsLayerAssemblesEachKindOnceAndKeepsUntaggedModelsStanding)
{
    EnvPropsLayer layer;
    const char* names[] = {"house_01.POD", "billboard_01.POD", "palm_01.POD", "ice_sheet_01.POD",
                           "fishing_boat.POD", "fence_01.POD", "rock_01.POD"};
    for (const char* name : names)
    {
        EnvLODModelProperties* kind = Kind(layer, Prop(name));
        for (int copy = 0; copy < 2; ++copy)
        {
            auto* instance = new EnvObjectDef();
            instance->kind = kind;
            // Copies stand 20 apart in x and kinds 20 apart in z, so no two props share a place:
            // the last kind, index 6, stands at z = 120.
            instance->position = Vector3(float(copy) * 20.0f, 0.0f, float(kind->index) * 20.0f);
            instance->layer = &layer;
            // The transform is built from the position, so this must come after the position is
            // set.
            instance->RebuildTransform();
            layer.instances.Add(instance);
        }
    }
    // A model of the game that is no prop still stands, with its model, whatever its meshes are called.
    EnvLODModelProperties* plain = Kind(layer, "data/models/others/flat_arrow.POD");
    auto* instance = new EnvObjectDef();
    instance->kind = plain;
    instance->layer = &layer;
    instance->RebuildTransform();
    layer.instances.Add(instance);
    // This model may be absent from the build's data, so the expected counts below depend on
    // whether it loads.
    const bool plainLoads = LoadModel(plain->fileName.c_str()) != nullptr;

    EnvObjects objects;
    // Seven kinds with two copies each give 14 objects, and the plain model adds one if it loads.
    EXPECT_EQ(objects.BuildFromProps(&layer), 14 + (plainLoads ? 1 : 0));
    // Models are counted per kind, not per instance: the two copies of a prop share one.
    EXPECT_EQ(objects.models.Length(), 7 + (plainLoads ? 1 : 0));
    for (EnvLODModelProperties* kind : layer.kinds)
    {
        if (kind != plain || plainLoads)
        {
            EXPECT_NE(kind->envModel, nullptr) << kind->fileName;
        }
    }
    EXPECT_EQ(AnimMaskTex::GetCache().count, 0) << "the masks go once the slots are built";
    EXPECT_EQ(objects.textures.Length(), 0) << "no device: no textures";
}

TEST_F(EnvSampleProps, WithoutADeviceTexturesComeFromTheToolsMakerOrNotAtAll)
{
    EXPECT_EQ(EnvLoadTexture("data/models/town/models/props/house_d.png", true), nullptr) << "no maker: nothing";
    SetEnvOfflineTextureMaker(&NamedStandIn);
    Texture2D* standIn = EnvLoadTexture("data/models/town/models/props/house_d.png", true);
    ASSERT_NE(standIn, nullptr);
    EXPECT_STREQ(standIn->GetFileName(), "data/models/town/models/props/house_d.png");
    EXPECT_EQ(EnvLoadedTextureCount(), 0) << "a tool's stand-in is the tool's, not the environment's";
    // An empty name gives nothing even while a maker is set.
    EXPECT_EQ(EnvLoadTexture("", true), nullptr);
    SetEnvOfflineTextureMaker(nullptr);
    EXPECT_EQ(EnvLoadTexture("data/models/town/models/props/house_d.png", true), nullptr);
}

TEST_F(EnvSampleProps, EveryPropOfTheSampleMatchIsStoredAsItsMeshFileAssemblesIt)
{
    std::unique_ptr<EnvAtlas> database(EnvAtlas::Load(SampleMatch::kEnvDatabaseFolder));
    ASSERT_NE(database, nullptr) << "the build generates the database";
    ASSERT_GE(database->textures.size(), 1u);
    int pages = 0;
    // A nameSum of -1 marks a page. Its DDS file is named after its place in the texture list, so
    // the page at index 3 must have "3.dds", joined to the folder name with no separator added.
    for (size_t i = 0; i < database->textures.size(); ++i)
        if (database->textures[i]->nameSum == -1)
        {
            ++pages;
            const std::string dds = std::string(SampleMatch::kEnvDatabaseFolder) + std::to_string(i) + ".dds";
            EXPECT_TRUE(FileSystem::Exists(dds.c_str())) << dds;
        }
    EXPECT_GE(pages, 1) << "the sample textures share pages";

    // The textures looked up below need a maker, because without a device or a maker every lookup
    // gives null.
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
        // The loop below uses one index for both part lists, so a different count has to stop the
        // test here.
        ASSERT_EQ(int(stored->parts.size()), assembled->allParts.count);
        for (int p = 0; p < assembled->allParts.count; ++p)
        {
            const EnvModelPart& part = *assembled->allParts[p];
            EnvAtlasPart& kept = *stored->parts[size_t(p)];
            for (int slot = 0; slot < EnvAtlasPart::kSlots; ++slot)
            {
                SCOPED_TRACE(testing::Message() << "part " << p << " slot " << slot);
                // Slots 0 to 4 are packed sub-meshes, while slot 5 is kept in a member of its own.
                const int vertices = slot < 5 ? kept.packed[slot].vertexCount : kept.slot5.vertexCount;
                const int indices = slot < 5 ? kept.packed[slot].indexCount : kept.slot5.indexCount;
                EXPECT_EQ(vertices, part.subMeshes.VertexCount(slot));
                EXPECT_EQ(indices, part.subMeshes.IndexCount(slot));
                // An empty slot draws nothing and need not name a texture.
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
        for (EnvModelPart* part : assembled->allParts)
            animated = animated || part->subMeshes.IndexCount(2) > 0 || part->subMeshes.IndexCount(3) > 0;
        // Centre minus half and centre plus half are the two ends of the box on an axis. A stored
        // box from -1 to 3 holds an assembled one from 0 to 2, with 1e-4 allowed for rounding.
        for (int axis = 0; axis < 3; ++axis)
        {
            const Vector3& c = stored->boundsCentre;
            const Vector3& h = stored->boundsHalf;
            const Vector3& ac = assembled->boundsCentre;
            const Vector3& ah = assembled->boundsHalf;
            EXPECT_LE(c[axis] - h[axis], ac[axis] - ah[axis] + 1e-4f) << axis;
            EXPECT_GE(c[axis] + h[axis], ac[axis] + ah[axis] - 1e-4f) << axis;
            // Without animated slots, holding the other box is not enough: centre and half size
            // must both agree.
            if (!animated)
            {
                EXPECT_NEAR(c[axis], ac[axis], 1e-4f) << axis;
                EXPECT_NEAR(h[axis], ah[axis], 1e-4f) << axis;
            }
        }
    }
}
