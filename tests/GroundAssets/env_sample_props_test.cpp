// The generated sample props assembled into environment models from the build's data: what each prop's
// name tags make of it, and a props layer of all of them built and released by the environment.
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/EnvObjects/EnvMeshDef.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/utils/Debug.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
int ContinueQuietly(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

class EnvSampleProps : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (UseBuildDataRoot().empty())
            GTEST_SKIP() << "KORVANE_BUILD_DIR not set";
        SetAssertAnswerOverride(&ContinueQuietly);
    }
    void TearDown() override
    {
        SetAssertAnswerOverride(nullptr);
        AnimMaskTex::Clear();
    }
    EnvLODModelProperties* Kind(EnvPropsLayer& layer, const std::string& file)
    {
        auto* kind = new EnvLODModelProperties();
        kind->fileName = file;
        kind->index = layer.kinds.Length();
        layer.kinds.Add(kind);
        return kind;
    }
    static const char* Prop(const char* name)
    {
        static std::string path;
        path = std::string("data/models/town/models/props/") + name;
        return path.c_str();
    }
};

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
        lamps += p->lampCount >= 0;
        emissive += p->kind == 3;
        damaged += p->damageKind != 0;
        animated += p->subMeshes.IndexCount(2) > 0;
        const EnvPackedSubMesh& alpha = p->subMeshes.packed[4];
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
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<int>{1, 3}));

    EnvModelGeneric* billboard = load("billboard_01.POD");
    ASSERT_NE(billboard, nullptr);
    EXPECT_EQ(objects.commercialParts.Length(), 1);

    EnvModelGeneric* ice = load("ice_sheet_01.POD");
    ASSERT_NE(ice, nullptr);
    EXPECT_EQ(SlotSum(*ice, 1), SlotSum(*ice, 0)) << "the ice sheet's low detail is its high detail";

    EnvModelGeneric* boat = load("fishing_boat.POD");
    ASSERT_NE(boat, nullptr);
    EXPECT_EQ(boat->transform, &EnvSwayMatrix);
    EXPECT_TRUE(boat->castsShadow);

    for (const char* name : {"palm_01.POD", "fence_01.POD", "rock_01.POD"})
    {
        if (EnvModelGeneric* model = load(name))
        {
            EXPECT_GT(model->radius, 0.5f) << name;
        }
    }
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
            instance->position = Vector3(float(copy) * 20.0f, 0.0f, float(kind->index) * 20.0f);
            instance->layer = &layer;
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
    const bool plainLoads = LoadModel(plain->fileName.c_str()) != nullptr;

    EnvObjects objects;
    EXPECT_EQ(objects.BuildFromProps(&layer), 14 + (plainLoads ? 1 : 0));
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
