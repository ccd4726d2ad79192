// The props layer's alive bits in a match's saved state, the least props distance a map may store, the
// kinds' model loading (the placeholder, the extension tries and the holed twin that makes a kind take holes)
// and the editing operations.
#include "SDK/Graphics/Model/Model.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Debug.h"
#include "support/ContinueQuietly.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// A layer of n instances of one kind, each with an object in the manager.
struct LayerWithObjects
{
    // Each instance and its object are linked both ways, through SetDefinition and def->object, so
    // a test can reach an object through its instance and hand it to the manager for removal. The
    // kind's instanceCount is not touched here.
    explicit LayerWithObjects(int n)
    {
        auto* kind = new EnvLODModelProperties();
        kind->fileName = "crate.POD";
        layer.kinds.Add(kind);
        layer.manager = &manager;
        for (int i = 0; i < n; ++i)
        {
            auto* def = new EnvObjectDef();
            def->kind = kind;
            def->destroyKind = 1;
            def->layer = &layer;
            layer.instances.Add(def);
            auto* object = new EnvObject();
            object->SetDefinition(def);
            def->object = object;
            manager.AddObject(object);
        }
    }
    // The buffer starts at 16 bytes and can grow. Only the bytes up to the write position are
    // returned, so a size check sees exactly what SaveState wrote.
    std::vector<uint8_t> Save() const
    {
        DataBufferExpandable out(16);
        EXPECT_TRUE(layer.SaveState(out));
        return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetPos());
    }
    // The layer outlives the manager here; either may go first (each clears the other's links).
    EnvPropsLayer layer;
    // Members are destroyed in reverse order of declaration, so standing last is what makes the
    // manager go first.
    EnvObjects manager;
};

// The layer has no kinds or instances, so two results can differ only by the distance.
std::vector<uint8_t> WrittenLayer(float distance)
{
    EnvPropsLayer layer;
    layer.distance = distance;
    DataBufferExpandable out(256);
    layer.Write(out);
    return std::vector<uint8_t>(out.GetData(), out.GetData() + out.GetPos());
}
} // namespace

TEST(EnvPropsState, NineInstancesTakeTwoBytesAfterTheMarker)
{
    LayerWithObjects props(9);
    // Instance 8 and instance 2 are gone; kind 7 (holes) counts as alive without an object.
    props.manager.RemoveObject(props.layer.instances[8]->object);
    props.manager.RemoveObject(props.layer.instances[2]->object);
    props.layer.instances[2]->destroyKind = EnvObjectDestroyBooleanDamage;
    props.manager.RemoveObject(props.layer.instances[3]->object);
    const std::vector<uint8_t> bytes = props.Save();
    // Four marker bytes, then two bytes of alive bits for nine instances.
    ASSERT_EQ(bytes.size(), 6u);
    EXPECT_EQ(bytes[0], 0x78);
    EXPECT_EQ(bytes[3], 0x12);
    // Bit i of this byte stands for instance i. 0xF7 is 1111 0111, so only bit 3 is clear; bit 2
    // stays set although instance 2 has lost its object, because of its destroy kind.
    EXPECT_EQ(bytes[4], 0xF7) << "instance 3 down";
    // Bits 1 to 7 have no instance in a layer of nine and are written as zero.
    EXPECT_EQ(bytes[5], 0x00) << "instance 8 is bit 0 of the second byte";
    // The count is rounded up to whole bytes: a ninth instance opens a second byte, eight fill one
    // exactly, and an empty layer needs none.
    EXPECT_EQ(EnvPropsLayer::AliveBytes(9), 2);
    EXPECT_EQ(EnvPropsLayer::AliveBytes(8), 1);
    EXPECT_EQ(EnvPropsLayer::AliveBytes(0), 0);
}

TEST(EnvPropsState, AStateSavedWithTwoPropsDownLoadsThemDown)
{
    std::vector<uint8_t> saved;
    {
        LayerWithObjects match(10);
        match.manager.RemoveObject(match.layer.instances[1]->object);
        match.manager.RemoveObject(match.layer.instances[9]->object);
        // The alive bytes are 0xFD and 0x01 here: instance 1 clears bit 1 of the first, and in the
        // second instance 8 keeps bit 0 while instance 9 clears bit 1.
        saved = match.Save();
    }
    // The second layer starts with all ten objects, so those missing after the load were removed
    // by LoadState.
    LayerWithObjects restart(10);
    DataBuffer in(saved.data(), int(saved.size()));
    ASSERT_TRUE(restart.layer.LoadState(in));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(restart.layer.instances[i]->object == nullptr, i == 1 || i == 9) << i;
    // Loading takes the objects out of the manager as well as off their instances: 10 - 2 = 8.
    EXPECT_EQ(restart.manager.objects.Length(), 8);
    EXPECT_EQ(restart.Save(), saved) << "the state saves back to itself";
}

TEST(EnvPropsState, AWrongMarkerOrAShortStateChangesNothing)
{
    LayerWithObjects props(9);
    std::vector<uint8_t> saved = props.Save();
    // The four marker bytes are kept and the alive bits after them zeroed. Applying such a state
    // would take props down, so a count still at nine shows that nothing was applied.
    for (uint8_t& b : saved)
        if (&b - saved.data() >= 4)
            b = 0;
    std::vector<uint8_t> wrongMarker = saved;
    wrongMarker[0] ^= 1;
    // One of the two alive bytes is left, enough to take instances 0 to 7 down if the bits were
    // applied before the length was checked.
    const std::vector<uint8_t> shortState(saved.begin(), saved.end() - 1);
    const std::vector<uint8_t>* states[] = {&wrongMarker, &shortState};
    for (const std::vector<uint8_t>* bytes : states)
    {
        DataBuffer in(bytes->data(), int(bytes->size()));
        EXPECT_FALSE(props.layer.LoadState(in));
        EXPECT_EQ(props.manager.objects.Length(), 9);
    }
}

TEST(EnvPropsState, AStoredDistanceBelowTheMinimumIsRaisedToIt)
{
    // At detail 0 a stored 100 comes back as 220 and 300 is kept, while a stored 0 stays 0 instead
    // of being raised. A stored 220 passes at detail -1 but becomes 300 at -2.
    struct Case
    {
        int detail;
        float stored;
        float read;
    } cases[] = {{0, 100.0f, 220.0f}, {0, 0.0f, 0.0f}, {0, 300.0f, 300.0f}, {-2, 220.0f, 300.0f}, {-1, 220.0f, 220.0f}};
    for (const Case& c : cases)
    {
        // The minimum is global state, so it must be set for each case before the layer is read.
        ApplyMinPropsDistanceForDetail(c.detail);
        const std::vector<uint8_t> bytes = WrittenLayer(c.stored);
        EnvPropsLayer layer;
        DataBuffer in(bytes.data(), int(bytes.size()));
        ASSERT_TRUE(layer.Read(in, 35));
        EXPECT_EQ(layer.distance, c.read) << c.detail << " " << c.stored;
    }
    // Puts the global minimum back for tests that run later in the same process.
    ApplyMinPropsDistanceForDetail(0);
    EXPECT_EQ(g_MinPropsDistance, 220.0f);
}

TEST(EnvPropsState, AHoledTwinMakesAKindTakeHolesAndItsAbsenceUndoesIt)
{
    SetAssertAnswerOverride(&ContinueQuietly);
    {
        ScopedDataFolders folders;
        const std::filesystem::path root = folders.root.Path();
        std::filesystem::create_directories(root / "data/models/town/models/sheds");
        std::filesystem::create_directories(root / "data/models/town/models_destroy/sheds");
        std::filesystem::create_directories(root / "data/models/props");
        // The files hold plain text, so the destroy kind can depend only on which of them exist.
        // The shed's twin lies in the parallel models_destroy folder, the barrel's beside the
        // barrel, and the bench has none.
        for (const char* file : {"data/models/town/models/sheds/shed.POD",
                                 "data/models/town/models_destroy/sheds/shed_destroy.POD",
                                 "data/models/props/barrel.POD", "data/models/props/barrel_destroy.POD",
                                 "data/models/props/bench.POD"})
            std::ofstream(root / file) << "not a model";
        // With a twin, a stored 1 or 0 turns into the holes kind. Without one, a stored holes kind
        // falls back to EnvObjectDestroyDisable, but a stored 2 is kept.
        struct Case
        {
            const char* file;
            uint8_t stored;
            uint8_t kind;
        } cases[] = {
            {"data/models/town/models/sheds/shed.POD", 1, EnvObjectDestroyBooleanDamage},
            {"data/models/props/barrel.POD", 0, EnvObjectDestroyBooleanDamage},
            {"data/models/props/bench.POD", EnvObjectDestroyBooleanDamage, EnvObjectDestroyDisable},
            {"data/models/props/bench.POD", 2, 2},
        };
        for (const Case& c : cases)
        {
            EnvLODModelProperties kind;
            kind.fileName = c.file;
            kind.destroyKind = c.stored;
            kind.LoadModel();
            EXPECT_EQ(kind.destroyKind, c.kind) << c.file;
            EXPECT_EQ(kind.displayName, c.file) << "an empty display name takes the file name";
            EXPECT_NE(kind.nameHash, 0u);
        }
        // A name with no file behind it keeps the model extension.
        EnvLODModelProperties missing;
        missing.fileName = "data/models/props/lamp.obj";
        missing.LoadModel();
        EXPECT_EQ(missing.fileName, "data/models/props/lamp.POD");
        EXPECT_EQ(missing.model, nullptr) << "no placeholder in this data";
    }
    SetAssertAnswerOverride(nullptr);
}

TEST(EnvPropsEditing, DuplicateKindsMergeIntoTheMostUsedAndUnusedKindsGo)
{
    EnvPropsLayer layer;
    Model shared, other;
    const char* files[] = {"a.POD", "b.POD", "c.POD", "d.POD"};
    // Kinds a, c and d share one Model, which makes them duplicates although their file names
    // differ. c has two instances against one for a and none for d, so it takes them over and ends
    // with 1 + 2 = 3.
    Model* models[] = {&shared, &other, &shared, &shared};
    for (int i = 0; i < 4; ++i)
    {
        auto* kind = new EnvLODModelProperties();
        kind->fileName = files[i];
        kind->model = models[i];
        kind->index = i;
        layer.kinds.Add(kind);
    }
    // Instances: a once, b once, c twice, d none.
    for (int k : {0, 1, 2, 2})
    {
        auto* def = new EnvObjectDef();
        def->kind = layer.kinds[k];
        layer.instances.Add(def);
    }
    // Held by pointer because the merge moves c from place 2 to place 1, and its index must
    // follow.
    EnvLODModelProperties* c = layer.kinds[2];
    layer.MergeDuplicateKinds();
    ASSERT_EQ(layer.kinds.Length(), 2);
    EXPECT_EQ(layer.kinds[1], c) << "the kind with the most instances stays";
    EXPECT_EQ(layer.kinds[1]->index, 1);
    // The instance of a must now point at c, or it would refer to a kind that is no longer in the
    // layer.
    for (EnvObjectDef* def : layer.instances)
        EXPECT_TRUE(def->kind == c || def->kind == layer.kinds[0]);
    EXPECT_EQ(c->instanceCount, 3);

    auto* unused = new EnvLODModelProperties();
    unused->fileName = "e.POD";
    layer.kinds.Add(unused);
    layer.RemoveUnusedKinds(true); // no manager: nothing removed with the update flag
    EXPECT_EQ(layer.kinds.Length(), 3);
    layer.RemoveUnusedKinds(false);
    EXPECT_EQ(layer.kinds.Length(), 2);
}

TEST(EnvPropsEditing, TheLaterOfTwoInstancesCloserThanATenthGoesWithItsObject)
{
    LayerWithObjects props(4);
    // Instances 0 and 1 are 0.05 apart, so 1 goes. Instances 2 and 3 are 0.2 apart, so both stay.
    props.layer.instances[1]->position = Vector3(0.05f, 0, 0);
    props.layer.instances[2]->position = Vector3(5, 0, 0);
    props.layer.instances[3]->position = Vector3(5.2f, 0, 0);
    EnvObjectDef* kept = props.layer.instances[0];
    EnvObject* goneObject = props.layer.instances[1]->object;
    // The fixture adds instances without counting them; the recount brings the kind to 4 before
    // the removal leaves it at 3.
    props.layer.RecountInstances();
    props.layer.RemoveDuplicateInstances(false);
    ASSERT_EQ(props.layer.instances.Length(), 3);
    EXPECT_EQ(props.layer.instances[0], kept);
    // The object can still be read after its removal: it is marked as removed and off the
    // manager's list, but not yet freed.
    EXPECT_TRUE(goneObject->IsRemoved());
    EXPECT_EQ(props.manager.objects.Length(), 3);
    EXPECT_EQ(props.layer.kinds[0]->instanceCount, 3);
}

TEST(EnvPropsEditing, MasksAreFoundAddedOnceAndRemovedByName)
{
    EnvPropsLayer layer;
    EnvGenMask* grass = layer.AddMask("grass", 3, "meadow");
    ASSERT_NE(grass, nullptr);
    EXPECT_STREQ(grass->secondName, "grass");
    // A known name returns the mask already there and ignores the new arguments, so the value
    // stays 3 and does not become 9.
    EXPECT_EQ(layer.AddMask("grass", 9, "other"), grass);
    EXPECT_EQ(grass->value, 3);
    EXPECT_EQ(layer.FindMask("grass"), grass);
    layer.RemoveMask("grass");
    EXPECT_EQ(layer.FindMask("grass"), nullptr);
    // An overlong name is refused outright, not cut to fit.
    EXPECT_EQ(layer.AddMask(std::string(600, 'x').c_str(), 0, ""), nullptr) << "a name past the field";
}
