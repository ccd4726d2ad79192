// Part trees of assembled tanks built from part configurations: the kind of each component type, the tree's
// order and placement, the scale and model sharing, events, idle motions, tracks, guns and launchers.
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/TankAsmConfig.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmTexBuilder.h"
#include "Game/GameObjects/ObjectModels/TankAsm/CreateTankAsmPart.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmModel.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPartKinds.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPartTracks.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPartWeapons.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"

#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"

#include <gtest/gtest.h>
#include "support/ScopedDataFolders.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Checks how a tank's tree of parts is built from a configuration and how the finished parts
// behave, with small box models placed straight into the model cache. A case usually caches its
// models, registers components that name those files, joins them into a PartCfg tree, and builds
// it through CreateTankAsmPart or a whole TankAsmModel. Models and components have to be in place
// before the build looks them up. The component registry, the model cache and FrameTime are
// global, so the fixture resets them around its cases. The case on the generated sample build runs
// without the fixture and tidies up by itself.
struct NodeSpec
{
    const char* name;
    int parent; // index into the list, -1 for none
    Vector3 position; // model space
    Vector3 half{0.5f, 0.5f, 0.5f};
};

// A model in the cache under file at the load scale (as LoadModel would have made it), with one mesh per
// node: model-space placement, local placement under its parent, a box of the given half size. A held model
// keeps one holder of the test's own, so it outlives the parts built from it.
Model* CacheModel(const char* file, const std::vector<NodeSpec>& nodes, float loadScale = 1.0f, bool held = true)
{
    Model* model = new Model();
    if (held)
        model->AddRef();
    // All meshes are allocated in one go before any is linked, because the parent pointers set
    // below point into this same block.
    model->AllocateMeshes(static_cast<uint32_t>(nodes.size()));
    // The bounds start inverted, so the first node's box replaces both corners whatever its
    // position. An empty node list would leave them inverted.
    Vector3 lo(1e9f, 1e9f, 1e9f), hi(-1e9f, -1e9f, -1e9f);
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        const NodeSpec& n = nodes[i];
        Mesh& mesh = model->meshes[i];
        mesh.name = ModelCopyText(n.name);
        mesh.nameSum = ModelNameSum(mesh.name);
        mesh.transform = Matrix();
        mesh.transform.SetTranslation(n.position);
        // For a node without a parent, local and model space are the same; a node with a parent
        // overwrites the translation below.
        mesh.localTransform = mesh.transform;
        mesh.boundsMin = Vector3(-n.half.x, -n.half.y, -n.half.z);
        mesh.boundsMax = n.half;
        if (n.parent >= 0)
        {
            mesh.parent = &model->meshes[n.parent];
            mesh.parent->children.Add(&mesh);
            // Nodes carry no rotation, so subtracting the positions is enough to get the local
            // placement. In the shared gun, "ph_flame0" at z -3 under "barrel" at z -1 gets a
            // local z of -2.
            mesh.localTransform.SetTranslation(n.position - nodes[n.parent].position);
        }
        // The model's box is the union of the boxes of all nodes, slots and muzzle points
        // included. A node left at the default half size therefore widens it by 0.5 around its
        // position, which the expected bounds and recoil length in the cases below count on.
        lo = Vector3(std::fmin(lo.x, n.position.x - n.half.x), std::fmin(lo.y, n.position.y - n.half.y),
                     std::fmin(lo.z, n.position.z - n.half.z));
        hi = Vector3(std::fmax(hi.x, n.position.x + n.half.x), std::fmax(hi.y, n.position.y + n.half.y),
                     std::fmax(hi.z, n.position.z + n.half.z));
    }
    model->boundsMin = lo;
    model->boundsMax = hi;
    // File name and load scale together tell cached models apart: two models may share a name and
    // differ in scale. The name's "test_asm/" prefix is also what TearDown goes by.
    model->SetFileName(file);
    model->loadScale = loadScale;
    return model;
}

// Gives each case an empty component registry and a fixed frame time, and removes the test models
// afterwards. Parts are locals of the test bodies, so they are gone before TearDown deletes the
// models they used.
class TankAsmPartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ComponentMgr::GetInstance().Clear();
        // Several cases change this global, one of them to NaN, so it is set again before each
        // case.
        FrameTime = 1.0f / 30.0f;
    }
    void TearDown() override
    {
        ComponentMgr::GetInstance().Clear();
        // Counts down because deleting a model shortens the list; counting up would skip the entry
        // that moves into the freed place.
        for (int i = Model::ManagedCount() - 1; i >= 0; --i)
        {
            Model* m = Model::ManagedAt(i);
            // Only names starting with the nine characters of "test_asm/" are deleted, whatever
            // their reference count, since the held ones still carry the test's own reference.
            // Models without a file name are passed over.
            if (m->fileName && std::strncmp(m->fileName, "test_asm/", 9) == 0)
                delete m;
        }
    }
    // The component refers to its model by file name only, so the model is looked up when a part
    // is built. An empty modelFile stands for a component that has no model.
    static void AddComponent(const char* name, int type, const char* modelFile)
    {
        ComponentCfg* c = new ComponentCfg();
        c->SetName(name);
        c->type = type;
        c->model = ModelCopyText(modelFile);
        ComponentMgr::GetInstance().Add(c);
    }
    // A child configuration of parent naming the component, placed at the parent's node slotName.
    static PartCfg& AddPart(PartCfg& parent, const char* component, const char* slotName)
    {
        // The part is allocated on its own, so the returned reference stays good while more parts
        // are added to the parent. That lets calls be nested to hang a gun under a turret just
        // added.
        PartCfg* part = new PartCfg();
        part->SetConfig(component);
        part->SetName(slotName);
        parent.parts.PushItem(part);
        return *part;
    }
    static void SetRoot(PartCfg& root, const char* component)
    {
        root.SetConfig(component);
        root.SetName("slot_body");
    }
    // The body, turret and gun models most cases share.
    void MakeTank()
    {
        // The positions are picked so that each can be told from the matrices later: the turret
        // slot by y 1.5, the track slots by x -2 and 2, the accessories a, b and c by x 1, 2 and
        // 3. There is no "slot_gun" here, which the case with the gun on the body needs.
        CacheModel("test_asm/body.POD", {{"base_c", -1, {0, 0, 0}, {2, 1, 3}},
                                         {"base", -1, {0, 0, 0}},
                                         {"slot_turret", -1, {0, 1.5f, 0}},
                                         {"slot_tracks", -1, {-2, 0, 0}},
                                         {"h_slot_tracks", -1, {2, 0, 0}},
                                         {"a", -1, {1, 0, 0}},
                                         {"b", -1, {2, 0, 0}},
                                         {"c", -1, {3, 0, 0}}});
        CacheModel("test_asm/turret.POD", {{"base_c", -1, {0, 0, 0}}, {"pivot", -1, {0, 0.5f, 0}},
                                           {"slot_gun", -1, {0, 0.2f, -1}}});
        // The muzzle points hang under the barrel and differ in the sign of x, so a muzzle's x
        // alone tells which one was picked.
        CacheModel("test_asm/gun.POD", {{"base", -1, {0, 0, 0}, {0.2f, 0.2f, 1.5f}},
                                        {"barrel", 0, {0, 0, -1}, {0.1f, 0.1f, 1}},
                                        {"ph_flame0", 1, {-0.5f, 0, -3}},
                                        {"ph_flame1", 1, {0.5f, 0, -3}}});
        AddComponent("body", BODY_TANK, "test_asm/body.POD");
        AddComponent("turret", TURRET_SIMPLE, "test_asm/turret.POD");
        AddComponent("gun", PRIWPN_DOUBLE, "test_asm/gun.POD");
    }

    // Parts made directly by CreateTankAsmPart are given a pointer to this builder. As a member of
    // the fixture it outlives the parts, which are locals of the test bodies.
    AsmTexBuilder builder;
};

// Turns a list of parts into text that can be compared in one go. A configured child is expected
// under its component's name, "turret" and not "slot_turret", and an accessory under the name of
// its node.
std::vector<std::string> NamesOf(const Array<TankAsmPart*>& parts)
{
    std::vector<std::string> out;
    for (TankAsmPart* p : parts)
        out.push_back(p->GetName() ? p->GetName() : (p->GetConfig() ? p->GetConfig()->config : "?"));
    return out;
}
} // namespace

// Checks the mapping twice for each type: as the plain answer of TankAsmKindForType, and on a part
// really built, where exactly one of the twelve casts may succeed.
TEST_F(TankAsmPartTest, EveryComponentTypeBuildsItsKind)
{
    // One model serves all types, so it has a rocket and a mine node besides the base for the
    // kinds that look for them.
    CacheModel("test_asm/any.POD", {{"base", -1, {0, 0, 0}}, {"rocket_00", 0, {0, 1, 0}}, {"mine", 0, {0, -1, 0}}});
    struct Row
    {
        int type;
        TankAsmKindId kind;
    } rows[] = {
        {TRACK_TRACKS, TankAsmKindId::Tracks}, {TRACK_SKIRT, TankAsmKindId::Tracks},
        {BODY_DESTROY, TankAsmKindId::Body},   {TURRET_FIXED, TankAsmKindId::Turret},
        {PRIWPN_SINGLE, TankAsmKindId::Gun},   {PRIWPN_ARTIL, TankAsmKindId::Gun},
        {PRIWPN_ROCKET, TankAsmKindId::Rocket}, {SECWPN_MORTAR, TankAsmKindId::MGun},
        {SECWPN_MINES_T, TankAsmKindId::Mine}, {SECWPN_MINES_L, TankAsmKindId::Mine},
        {ACC_RADAR, TankAsmKindId::Radar},     {ACC_VISOR, TankAsmKindId::Radar},
        {ACC_ANTENNA, TankAsmKindId::Antenna}, {ACC_GUN, TankAsmKindId::MGun},
        {ACC_ENGINE, TankAsmKindId::Engine},   {ACC_LOADER, TankAsmKindId::Anim},
        {ACC_ELECTRO, TankAsmKindId::Anim},    {ACC_RAM, TankAsmKindId::Deco},
        {DECO_FLAT, TankAsmKindId::Deco},      {CONSUMABLE_PAINT, TankAsmKindId::Deco},
        {SPECIAL_CLASS, TankAsmKindId::Deco},  {HELPER_SETBONUS, TankAsmKindId::Deco},
        {-5, TankAsmKindId::Deco},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.type);
        EXPECT_EQ(TankAsmKindForType(r.type), r.kind);
        // Each row registers the name "c" again with another type, so the previous entry has to go
        // first.
        ComponentMgr::GetInstance().Clear();
        AddComponent("c", r.type, "test_asm/any.POD");
        PartCfg cfg;
        SetRoot(cfg, "c");
        std::unique_ptr<TankAsmPart> part(CreateTankAsmPart(&cfg, nullptr, &builder));
        ASSERT_NE(part, nullptr);
        // The order has to match the numeric values of TankAsmKindId, because the loop below
        // compares the position in this array with the kind. Tracks must be 0 and Deco 11; a kind
        // added in between has to be added here at the same place.
        const void* casts[] = {part->AsTracks(), part->AsBody(), part->AsTurret(), part->AsGun(), part->AsRocket(),
                               part->AsMGun(), part->AsMine(), part->AsRadar(), part->AsAntenna(), part->AsEngine(),
                               part->AsAnim(), part->AsDeco()};
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(casts[k] != nullptr, k == static_cast<int>(r.kind)) << k;
    }
}

// Builds the same tank with the gun under the turret and under the body, to show that the turret
// and gun are found wherever they hang and that accessories come after the configured children in
// either case.
TEST_F(TankAsmPartTest, TheTreeKeepsConfiguredChildrenThenAccessoriesAndFindsItsSpecialParts)
{
    MakeTank();
    struct Row
    {
        const char* what;
        bool gunOnTurret;
    } rows[] = {{"gun on the turret", true}, {"gun on the body", false}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.what);
        // The record is declared before the model and so destroyed after it. The model clears the
        // record's m_model when it goes, which needs the record to be still alive; the other cases
        // keep the same order.
        TankAsmConfig record;
        SetRoot(record.m_root, "body");
        // The empty entry and the second "a" must both disappear: the five entries leave the three
        // accessories a, b and c, in order of first appearance.
        record.m_root.SetAccList("a|b||a|c");
        PartCfg& turret = AddPart(record.m_root, "turret", "slot_turret");
        AddPart(r.gunOnTurret ? turret : record.m_root, "gun", "slot_gun");
        TankAsmModel model;
        ASSERT_TRUE(model.Build(&record, 0));
        EXPECT_EQ(record.m_model, &model);
        // A new paint reaches the live model through the record.
        PaintScheme paint;
        paint.m_patternSeed = 4242u;
        record.ApplyPaint(paint);
        EXPECT_EQ(model.GetTexBuilder()->GetPaint().m_patternSeed, 4242u);
        TankAsmPart* root = model.GetRoot();
        const Array<TankAsmPart*>& children = root->GetChildren();
        std::vector<std::string> expected = {"turret", "a", "b", "c"};
        // The gun was added to the body right after the turret, so it belongs at index 1, ahead of
        // the accessories.
        if (!r.gunOnTurret)
            expected.insert(expected.begin() + 1, "gun");
        EXPECT_EQ(NamesOf(children), expected);
        ASSERT_NE(model.GetGun(), nullptr);
        EXPECT_NE(model.GetGun()->AsGun(), nullptr);
        EXPECT_EQ(model.GetGun()->GetParent(), r.gunOnTurret ? model.GetTurret() : root);
        // The part itself never matches its own query.
        Array<TankAsmPart*> found;
        model.GetGun()->CollectChildrenOfKind(FAMILY_PRIWPN, found);
        EXPECT_EQ(found.Length(), 0);
        // The turret sits at the body's "slot_turret"; a slot the parent lacks leaves the gun at its origin.
        EXPECT_FLOAT_EQ(model.GetTurret()->GetSecondMatrix()->m[13], 1.5f);
        if (!r.gunOnTurret)
        {
            // Zero here shows that the body's missing slot was not replaced by the turret's
            // "slot_gun", which would give z -1.
            EXPECT_FLOAT_EQ(model.GetGun()->GetMatrixPtr(3)->m[14], 0.0f);
        }
        // Static accessories sit at their node of the parent's model and share it.
        EXPECT_FLOAT_EQ(children[children.Length() - 1]->GetMatrixPtr(3)->m[12], 3.0f);
        EXPECT_EQ(children[children.Length() - 1]->GetModel(), root->GetModel());
        // ApplyTurretRotation: pitch first, yaw second.
        model.ApplyTurretRotation(0.25f, 0.5f);
        // A turn about Y has its cosine in m[0] and leaves m[5] at 1, while a turn about X does
        // the opposite. Using two different angles makes swapped arguments show: the turret would
        // then hold cos(0.25).
        EXPECT_FLOAT_EQ(model.GetTurret()->GetMatrixPtr(4)->m[0], std::cos(0.5f));
        EXPECT_FLOAT_EQ(model.GetGun()->GetMatrixPtr(4)->m[5], std::cos(0.25f));
    }
}

// Covers builds that cannot be completed: a child whose component is unknown, and a record whose
// root names no component at all.
TEST_F(TankAsmPartTest, MissingComponentsLeaveTheirSubtreeOutAndAModelWithoutRootDoesNothing)
{
    MakeTank();
    TankAsmConfig record;
    SetRoot(record.m_root, "body");
    PartCfg& lost = AddPart(record.m_root, "no_such_turret", "slot_turret");
    // The gun itself is valid and registered, yet it must not appear, since its parent could not
    // be made. Without this child the case would not show that the whole subtree is dropped.
    AddPart(lost, "gun", "slot_gun");
    TankAsmModel model;
    ASSERT_TRUE(model.Build(&record, 0));
    EXPECT_EQ(model.GetRoot()->GetChildren().Length(), 0);
    EXPECT_EQ(model.GetTurret(), nullptr);

    TankAsmConfig empty;
    {
        // The inner scope ends the model's life while the record lives on, so the link can be
        // checked before and after. The link is set even though a record without a root part makes
        // Build answer false.
        TankAsmModel gone;
        gone.Build(&empty, 0);
        EXPECT_EQ(empty.m_model, &gone);
    }
    EXPECT_EQ(empty.m_model, nullptr); // the record lets go of a model that is gone
    TankAsmModel none;
    EXPECT_FALSE(none.Build(&empty, 0));
    // With no root these calls have nothing to work on and only have to return; the scroll value
    // read afterwards must still be 0.
    none.ApplyTurretRotation(1.0f, 1.0f);
    none.ScrollTracks(Vector2(1.0f, 1.0f));
    none.Update();
    none.Render(1);
    none.Restore();
    EXPECT_FLOAT_EQ(none.GetTrackScrollU(), 0.0f);
}

// Asks the model about its body, its nodes and its tracks for three tanks, and again for a model
// without a root, where the answers have to be null or false.
TEST_F(TankAsmPartTest, TheModelAnswersItsBodyBoundsItsRootNodesAndWhetherItsTracksAreSkirted)
{
    MakeTank();
    CacheModel("test_asm/tracks.POD", {{"track_left", -1, {-2, 0, 0}}, {"track_right", -1, {2, 0, 0}}});
    AddComponent("tracks", TRACK_TRACKS, "test_asm/tracks.POD");
    AddComponent("skirt", TRACK_SKIRT, "test_asm/tracks.POD");
    // The row without tracks matters as much as the other two: a missing track part has to count
    // as not skirted.
    const struct
    {
        const char* tracks;
        bool skirted;
    } rows[] = {{nullptr, false}, {"tracks", false}, {"skirt", true}};
    for (const auto& r : rows)
    {
        SCOPED_TRACE(r.tracks ? r.tracks : "no tracks");
        TankAsmConfig record;
        SetRoot(record.m_root, "body");
        AddPart(record.m_root, "turret", "slot_turret");
        if (r.tracks)
            AddPart(record.m_root, r.tracks, "slot_tracks");
        TankAsmModel model;
        ASSERT_TRUE(model.Build(&record, 0));
        EXPECT_EQ(model.HasSkirtTracks(), r.skirted);
        // The body's box, not the whole tank's: the turret above it does not count.
        const TankAsmPart::Bounds* bounds = model.GetLocalBounds();
        ASSERT_NE(bounds, nullptr);
        // Traced from the body's nodes: x runs from -2.5 at "slot_tracks" to 3.5 at "c", giving
        // centre 0.5 and half size 3. In y, -1 comes from "base_c" and 2 from "slot_turret",
        // giving 0.5 and 1.5. In z the half depth 3 of "base_c" decides.
        EXPECT_FLOAT_EQ(bounds->centre.x, 0.5f);
        EXPECT_FLOAT_EQ(bounds->centre.y, 0.5f);
        EXPECT_FLOAT_EQ(bounds->halfExtents.x, 3.0f);
        EXPECT_FLOAT_EQ(bounds->halfExtents.y, 1.5f);
        EXPECT_FLOAT_EQ(bounds->halfExtents.z, 3.0f);
        const int nodes = model.GetRoot()->GetMeshes().Length();
        ASSERT_GT(nodes, 0);
        EXPECT_EQ(model.GetRootMesh(0), model.GetRoot()->GetMeshes()[0]);
        // Tries one below the first index, one past the last, and one far outside. All must give
        // null instead of reading beyond the list.
        for (int bad : {-1, nodes, 127})
            EXPECT_EQ(model.GetRootMesh(bad), nullptr) << bad;
    }
    TankAsmConfig empty;
    TankAsmModel none;
    EXPECT_FALSE(none.Build(&empty, 0));
    EXPECT_EQ(none.GetLocalBounds(), nullptr);
    EXPECT_FALSE(none.HasSkirtTracks());
    EXPECT_EQ(none.GetRootMesh(0), nullptr);
    none.PrepareModels();
    none.ReleaseModelData();
    none.ReleaseTextures(true);
}

TEST_F(TankAsmPartTest, ScalesNearOneShareTheModelOthersLoadTheirOwn)
{
    MakeTank();
    // Shares its file name with the gun from MakeTank and differs in load scale, so comparing
    // against this pointer tells which of the two a part took.
    Model* scaled = CacheModel("test_asm/gun.POD", {{"base", -1, {0, 0, 0}}}, 1.02f);
    struct Row
    {
        // A scale close to 1 is replaced by exactly 1, both in the part and in the choice of
        // model: 1.005 and 0.995 use the gun cached at 1, while 1.02 keeps its value and takes the
        // second model.
        float scale;
        float expected;
    } rows[] = {{1.005f, 1.0f}, {0.995f, 1.0f}, {1.02f, 1.02f}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.scale);
        PartCfg root;
        SetRoot(root, "body");
        AddPart(root, "gun", "slot_gun").scale = r.scale;
        std::unique_ptr<TankAsmPart> body(CreateTankAsmPart(&root, nullptr, &builder));
        ASSERT_EQ(body->GetChildren().Length(), 1);
        TankAsmPart* gun = body->GetChildren()[0];
        EXPECT_FLOAT_EQ(gun->GetScale(), r.expected);
        EXPECT_EQ(gun->GetModel() == scaled, r.expected != 1.0f);
    }
}

TEST_F(TankAsmPartTest, AModelLeavesTheCacheWithItsLastPart)
{
    // Passing false for held leaves the model without a reference of the test's own. With one, the
    // count below would be 3 and the model would stay in the cache after both parts are deleted.
    CacheModel("test_asm/solo.POD", {{"base", -1, {0, 0, 0}}}, 1.0f, false);
    AddComponent("solo", DECO_FLAT, "test_asm/solo.POD");
    PartCfg cfg;
    SetRoot(cfg, "solo");
    // Plain pointers are used so that each part can be deleted at a chosen moment and the cache
    // looked at in between.
    TankAsmPart* first = CreateTankAsmPart(&cfg, nullptr, &builder);
    TankAsmPart* second = CreateTankAsmPart(&cfg, nullptr, &builder);
    ASSERT_EQ(first->GetModel(), second->GetModel());
    EXPECT_EQ(first->GetModel()->refCount, 2);
    delete first;
    EXPECT_NE(FindLoadedModel("test_asm/solo.POD", false), nullptr);
    delete second;
    EXPECT_EQ(FindLoadedModel("test_asm/solo.POD", false), nullptr);
}

TEST_F(TankAsmPartTest, SpeedEventsSwayEveryMovNodeOfTheSubtree)
{
    CacheModel("test_asm/deco.POD", {{"base", -1, {0, 0, 0}}, {"base_mov", 0, {0, 1, 0}}});
    AddComponent("deco", DECO_SMALL, "test_asm/deco.POD");
    PartCfg root;
    SetRoot(root, "deco");
    // The same component is used for root and child, so both have a "base_mov" node and the event
    // must reach the second level as well.
    AddPart(root, "deco", "base");
    std::unique_ptr<TankAsmPart> part(CreateTankAsmPart(&root, nullptr, &builder));
    TankAsmPart* child = part->GetChildren()[0];
    // The rows fit a tenth of the speed's size, held at 1: 3 gives 0.3, and -25 would give 2.5 but
    // stops at 1. Driving backwards sways as much as driving forwards, and standing still ends the
    // sway.
    const struct
    {
        float speed;
        float amplitude;
    } rows[] = {{-25.0f, 1.0f}, {3.0f, 0.3f}, {0.0f, 0.0f}};
    for (const auto& r : rows)
    {
        // The event is answered with false although both parts react to it, so the result does not
        // tell whether a node was moved.
        EXPECT_FALSE(part->SendEvent(kTankAsmEventSpeed, r.speed));
        for (TankAsmPart* p : {part.get(), child})
        {
            ASSERT_EQ(p->GetMeshes().Length(), 2);
            ASSERT_NE(p->GetMeshes()[1]->AsMov(), nullptr);
            EXPECT_NEAR(p->GetMeshes()[1]->AsMov()->amplitude, r.amplitude, 1e-6f) << r.speed;
        }
    }
}

// Runs an engine and a radar through the same updates. They turn by the same amount per update and
// differ in the axis, Z for the engine and Y for the radar.
TEST_F(TankAsmPartTest, EnginesAndRadarsTurnTheirPivotPerUpdate)
{
    CacheModel("test_asm/spin.POD", {{"base", -1, {0, 0, 0}}, {"pivot", 0, {0, 1, 0}}});
    AddComponent("engine", ACC_ENGINE, "test_asm/spin.POD");
    AddComponent("radar", ACC_RADAR, "test_asm/spin.POD");
    for (const char* name : {"engine", "radar"})
    {
        SCOPED_TRACE(name);
        PartCfg cfg;
        SetRoot(cfg, name);
        std::unique_ptr<TankAsmPart> part(CreateTankAsmPart(&cfg, nullptr, &builder));
        for (float step : {1.0f / 30.0f, 1.0f / 5.0f})
        {
            FrameTime = step; // the turn does not depend on the frame time
            for (int i = 0; i < 50; ++i)
                part->Update();
        }
        const float angle = part->AsEngine() ? part->AsEngine()->angle : part->AsRadar()->angle;
        // Fifty updates at each of the two frame times make 100, and 0.025 radians per update
        // gives 2.5. That is still below pi, so no wrap comes into this number.
        EXPECT_NEAR(angle, 2.5f, 1e-4f);
        AsmMesh* pivot = part->AsEngine() ? part->AsEngine()->pivot : part->AsRadar()->pivot;
        const Matrix expected = part->AsEngine() ? Matrix::MakeRotationZ(angle) : Matrix::MakeRotationY(angle);
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(pivot->extraMatrix.m[k], expected.m[k], 1e-5f);
    }
    // The angle stays within [-pi, pi].
    EXPECT_NEAR(TankAsmPartEngine::NextPivotAngle(3.14f), 3.165f - 6.2831853f, 1e-5f);
}

TEST_F(TankAsmPartTest, AnimatedAccessoriesPlayTheirFirstClipOrStayStill)
{
    Model* model = CacheModel("test_asm/loader.POD", {{"arm", -1, {0, 0, 0}}, {"claw", 0, {0, 1, 0}}});
    AddComponent("loader", ACC_LOADER, "test_asm/loader.POD");
    PartCfg cfg;
    SetRoot(cfg, "loader");
    std::unique_ptr<TankAsmPart> part(CreateTankAsmPart(&cfg, nullptr, &builder));
    TankAsmPartAnim* anim = part->AsAnim();
    ASSERT_NE(anim, nullptr);
    EXPECT_EQ(part->GetMeshes().Length(), 2);
    // No clip, then a clip of no duration: nothing to play, and the update returns.
    EXPECT_FLOAT_EQ(anim->FrameAt(0.5f), -1.0f);
    // The clip starts and ends at frame 4, so its duration is zero, and taking a time modulo that
    // duration would give no usable frame. The answer stays -1, as it was without a clip.
    model->AddAnimation("idle", 4.0f, 4.0f, 10.0f);
    part->Update();
    EXPECT_FLOAT_EQ(anim->FrameAt(0.5f), -1.0f);
    // The part plays the first clip of the model, so the one without duration must be removed; a
    // clip added behind it would not be reached.
    model->ClearAnimations();
    model->AddAnimation("idle", 0.0f, 10.0f, 10.0f); // one second
    // Time wraps at the clip's one second and the frame is cut to a whole number: 1.25 leaves
    // 0.25, which is 2.5 frames and gives 2. The last tenth already answers the start of the loop,
    // so 0.95 gives 0 and not 9.
    const struct
    {
        float time;
        float frame;
    } rows[] = {{0.0f, 0.0f}, {0.55f, 5.0f}, {0.95f, 0.0f}, {1.25f, 2.0f}, {2.5f, 5.0f}};
    for (const auto& r : rows)
        EXPECT_FLOAT_EQ(anim->FrameAt(r.time), r.frame) << r.time;
    // A frame time that is not a number must not get into the accumulated time, because each later
    // sum would then be NaN too. The time has to read 0 after the update.
    FrameTime = NAN;
    part->Update();
    EXPECT_FLOAT_EQ(anim->time, 0.0f);
}

// Builds two tanks that differ in tracks and weapon. The tracks decide whether the body has a
// skirt, and the weapon decides which model the turret shows.
TEST_F(TankAsmPartTest, BodiesAndTurretsPickTheirNodesAndModels)
{
    MakeTank();
    CacheModel("test_asm/tracks.POD", {{"track_left", -1, {0, 0, 0}}, {"track_right", -1, {0, 0, 0}}});
    CacheModel("test_asm/launcher.POD", {{"base_c", -1, {0, 0, 0}}, {"shock", -1, {0, 1, 0}},
                                         {"rocket_00", 1, {0, 1, 0}}});
    AddComponent("skirt", TRACK_SKIRT, "test_asm/tracks.POD");
    AddComponent("tracks", TRACK_TRACKS, "test_asm/tracks.POD");
    AddComponent("launcher", PRIWPN_ROCKET, "test_asm/launcher.POD");
    struct Row
    {
        const char* tracks;
        const char* weapon;
        bool skirt;
        // Under a rocket launcher the turret takes the launcher's model in place of the one its
        // own component names; under a gun it keeps its own.
        const char* turretModel;
    } rows[] = {
        {"skirt", "gun", true, "test_asm/turret.POD"},
        {"tracks", "launcher", false, "test_asm/launcher.POD"},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.tracks);
        PartCfg root;
        SetRoot(root, "body");
        AddPart(root, r.tracks, "slot_tracks");
        AddPart(AddPart(root, "turret", "slot_turret"), r.weapon, "slot_gun");
        std::unique_ptr<TankAsmPart> part(CreateTankAsmPart(&root, nullptr, &builder));
        TankAsmPartBody* body = part->AsBody();
        ASSERT_NE(body, nullptr);
        ASSERT_NE(body->centre, nullptr);
        EXPECT_STREQ(body->centre->GetName(), "base_c"); // "base" is never made beside it
        for (AsmMesh* node : body->GetMeshes())
            EXPECT_STRNE(node->GetName(), "base");
        EXPECT_EQ(body->skirt != nullptr, r.skirt);
        EXPECT_EQ(body->HasSkirtMesh(), r.skirt);
        // The tracks were added first and stand at index 0, so the turret is child 1.
        EXPECT_STREQ(body->GetChildren()[1]->GetModel()->fileName, r.turretModel);
    }
}

TEST_F(TankAsmPartTest, TracksFindTheirWheelsScrollAndAnswerTheWheelQuery)
{
    MakeTank();
    // The names cover three cases under one belt: "wheel_0" is a road wheel, "wheel_logic" a logic
    // wheel, and "wheelie" belongs to neither although it begins with the same letters. The right
    // belt has no logic wheel, which the contact point check below needs.
    CacheModel("test_asm/tracks.POD", {{"track_left", -1, {0, 0, 0}, {0.3f, 0.5f, 3}},
                                       {"wheel_0", 0, {-2, -0.2f, -1}, {0.2f, 0.4f, 0.4f}},
                                       {"wheel_logic", 0, {-2, -0.5f, -2}},
                                       {"wheelie", 0, {-2, 0, 0}},
                                       {"track_right", -1, {0, 0, 0}, {0.3f, 0.5f, 3}},
                                       {"wheel_1", 4, {2, -0.2f, -1}, {0.2f, 0.4f, 0.4f}}});
    AddComponent("tracks", TRACK_TRACKS, "test_asm/tracks.POD");
    PartCfg root;
    SetRoot(root, "body");
    AddPart(root, "tracks", "slot_tracks");
    std::unique_ptr<TankAsmPart> body(CreateTankAsmPart(&root, nullptr, &builder));
    body->UpdateRecursive();
    TankAsmPartTracks* tracks = body->GetChildren()[0]->AsTracks();
    ASSERT_NE(tracks, nullptr);
    EXPECT_EQ(tracks->GetSide(0).roadWheels.Length(), 1);
    EXPECT_EQ(tracks->GetSide(0).logicWheels.Length(), 1);
    EXPECT_EQ(tracks->GetSide(1).roadWheels.Length(), 1);
    EXPECT_EQ(tracks->GetSide(1).logicWheels.Length(), 0);
    // The factor turns distance into angle: one over the wheel's radius, with a minus for the
    // direction of the turn. The radius 0.4 is the half height of the box of "wheel_0", which
    // gives -2.5.
    EXPECT_FLOAT_EQ(tracks->GetSide(0).roadWheels[0]->spinFactor, -1.0f / 0.4f);
    EXPECT_FLOAT_EQ(tracks->GetRoadWheelRadius(), 0.4f);
    // The belt's half width is 0.3, so the full width is 0.6.
    EXPECT_FLOAT_EQ(tracks->GetTrackWidth(), 0.6f);

    // An event of another kind must leave the caller's list alone and answer false. The wheel
    // query answers true and hands over a single entry although the two sides have two road
    // wheels; the count is that of the one logic wheel.
    Array<AsmMesh*> wheels;
    EXPECT_FALSE(tracks->HandleEvent(kTankAsmEventSpeed, &wheels));
    EXPECT_EQ(wheels.Length(), 0);
    EXPECT_TRUE(tracks->HandleEvent(kTankAsmEventRoadWheels, &wheels));
    ASSERT_EQ(wheels.Length(), 1);
    EXPECT_NE(wheels[0]->AsDummy(), nullptr);

    // The belts hang at the body's track slots; marks start at the ground offset + 0.1 on both sides, the
    // side without logic wheels at its belt.
    const Vector3 left = tracks->GetWheelContactPoint(0);
    const Vector3 right = tracks->GetWheelContactPoint(1);
    EXPECT_FLOAT_EQ(left.y, tracks->GetGroundOffset() + 0.1f);
    EXPECT_FLOAT_EQ(right.y, tracks->GetGroundOffset() + 0.1f);
    // The z of "wheel_logic", the left side's only logic wheel.
    EXPECT_FLOAT_EQ(left.z, -2.0f);
    // The right belt's own node lies at x 0, so the 2 comes from the body's "h_slot_tracks".
    EXPECT_FLOAT_EQ(right.x, 2.0f);

    // The rows build on each other. A distance of 4 is one full scroll, so 3.8 gives 0.95 and 0.2
    // gives 0.05. Adding 0.4 makes 1.05, which wraps to 0.05, and -0.4 makes -0.05, which wraps to
    // 0.95. NaN and infinity then change nothing.
    const struct
    {
        float dx, dy, left, right;
    } rows[] = {{3.8f, 0.2f, 0.95f, 0.05f}, {0.4f, -0.4f, 0.05f, 0.95f}, {NAN, INFINITY, 0.05f, 0.95f}};
    for (const auto& r : rows)
    {
        // Kept from before the call, because a distance that is not finite must leave the wheel's
        // angle exactly where it was.
        const float angle = tracks->GetSide(0).roadWheels[0]->angle;
        tracks->ScrollTracks(r.dx, r.dy);
        EXPECT_NEAR(tracks->GetSide(0).scroll, r.left, 1e-5f) << r.dx;
        EXPECT_NEAR(tracks->GetSide(1).scroll, r.right, 1e-5f) << r.dx;
        const float after = tracks->GetSide(0).roadWheels[0]->angle;
        EXPECT_TRUE(after >= 0.0f && after < 6.2831854f);
        if (!std::isfinite(r.dx))
        {
            EXPECT_FLOAT_EQ(after, angle);
        }
    }
    // The belt mesh is read after an update and has to carry the final scroll of its side.
    tracks->Update();
    EXPECT_NEAR(tracks->GetSide(0).belt->scroll, 0.05f, 1e-5f);
}

// Follows a gun through its shots: the choice of muzzle, the barrel's recoil at two speeds, and
// the fallback for a gun without muzzle points.
TEST_F(TankAsmPartTest, GunsPickMuzzlesByShotAndRecoilTheirBarrel)
{
    MakeTank();
    PartCfg cfg;
    SetRoot(cfg, "gun");
    std::unique_ptr<TankAsmPart> part(CreateTankAsmPart(&cfg, nullptr, &builder));
    TankAsmPartGun* gun = part->AsGun();
    ASSERT_NE(gun, nullptr);
    ASSERT_EQ(gun->muzzlePoints.Length(), 2);
    // With two muzzle points the shots take turns, so shots 2 and 3 repeat 0 and 1.
    const float xs[] = {-0.5f, 0.5f, -0.5f, 0.5f};
    for (int shot = 0; shot < 4; ++shot)
        EXPECT_FLOAT_EQ(gun->GetMuzzleTransform(shot)->m[12], xs[shot]) << shot;
    // A negative shot number falls back to the first muzzle, since a plain remainder would give an
    // index below zero.
    EXPECT_FLOAT_EQ(gun->GetMuzzleTransform(-1)->m[12], -0.5f);
    // With a count of zero there is nothing to divide by, so the index has to be 0 for any shot.
    EXPECT_EQ(TankAsmShotIndex(7, 0), 0);

    const float length = gun->recoilLength;
    EXPECT_FLOAT_EQ(length, 5.0f); // the model's depth: z from -3.5 to 1.5
    // At speed 1 the barrel is fully back after 0.05 s and home again 0.1 s later; at speed 2 both
    // times are halved. The second step is 0.0001 longer than needed, so that rounding cannot
    // leave the recoil just short of its end.
    const struct
    {
        float speed;
        float first, second;
    } rows[] = {{1.0f, 0.05f, 0.1001f}, {2.0f, 0.025f, 0.0501f}};
    for (const auto& r : rows)
    {
        gun->OnShot(r.speed, 0);
        FrameTime = r.first;
        gun->Update();
        // The peak is 0.3 of the recoil length, here 1.5. It is positive because the barrel points
        // along -Z and recoil moves it the other way.
        EXPECT_NEAR(gun->barrel->extraMatrix.m[14], 0.3f * length, 1e-5f) << r.speed;
        FrameTime = r.second;
        gun->Update();
        EXPECT_NEAR(gun->barrel->extraMatrix.m[14], 0.0f, 1e-5f);
        EXPECT_FALSE(gun->recoilActive);
    }

    // Without muzzle points the gun answers its own placement.
    CacheModel("test_asm/bare_gun.POD", {{"base", -1, {0, 0, 0}}});
    AddComponent("bare", PRIWPN_SINGLE, "test_asm/bare_gun.POD");
    PartCfg bareCfg;
    SetRoot(bareCfg, "bare");
    std::unique_ptr<TankAsmPart> bare(CreateTankAsmPart(&bareCfg, nullptr, &builder));
    Matrix placed;
    placed.SetTranslation(Vector3(1, 2, 3));
    // Shot 5 has no muzzle to choose from, so the part's own matrix comes back; its m[13] is the y
    // of the translation set here, 2.
    bare->SetMatrix(2, placed);
    EXPECT_FLOAT_EQ(bare->GetMuzzleTransform(5)->m[13], 2.0f);
}

TEST_F(TankAsmPartTest, LaunchersHideFiredRocketsAndBringThemBackWhileReloading)
{
    // The rockets differ in x, so a muzzle position tells its rocket. "rocket00", without the
    // underscore, follows a second naming that must be ignored while nodes of the first exist.
    CacheModel("test_asm/launcher.POD", {{"base", -1, {0, 0, 0}},
                                         {"pivot", 0, {0, 0.5f, 0}},
                                         {"shock", 1, {0, 1, 0}},
                                         {"rocket_00", 2, {-1, 1, 0}},
                                         {"rocket_01", 2, {-0.5f, 1, 0}},
                                         {"rocket_02", 2, {0.5f, 1, 0}},
                                         {"rocket_03", 2, {1, 1, 0}},
                                         {"rocket00", 2, {0, 2, 0}}});
    CacheModel("test_asm/empty_launcher.POD", {{"base", -1, {0, 0, 0}}});
    AddComponent("launcher", PRIWPN_ROCKET, "test_asm/launcher.POD");
    AddComponent("empty", PRIWPN_ROCKET, "test_asm/empty_launcher.POD");
    PartCfg cfg;
    SetRoot(cfg, "launcher");
    std::unique_ptr<TankAsmPart> part(CreateTankAsmPart(&cfg, nullptr, &builder));
    TankAsmPartRocket* launcher = part->AsRocket();
    ASSERT_NE(launcher, nullptr);
    ASSERT_EQ(launcher->rockets.Length(), 4); // the second naming is not read beside the first
    // One shot more than there are rockets: the fifth must be harmless, and all four must end up
    // hidden.
    for (int shot = 0; shot < 5; ++shot)
        launcher->OnShot(1.0f, shot);
    for (AsmMesh* rocket : launcher->rockets)
        EXPECT_FALSE(rocket->visible);

    launcher->StartReload(4.0f);
    std::vector<float> thresholds = {launcher->nextThreshold};
    std::vector<int> shown;
    // Six frames of 0.25 cover 1.5 of the 4.0 asked for. In that time the threshold falls twice by
    // 0.5, but only one rocket comes back.
    FrameTime = 0.25f;
    for (int i = 0; i < 6; ++i)
    {
        launcher->Update();
        // Rockets are looked at only when the threshold has moved, and each index is noted the
        // first time it is seen, so shown lists them in the order of their return.
        if (launcher->nextThreshold != thresholds.back())
        {
            thresholds.push_back(launcher->nextThreshold);
            for (int k = 0; k < 4; ++k)
                if (launcher->rockets[k]->visible && std::find(shown.begin(), shown.end(), k) == shown.end())
                    shown.push_back(k);
        }
    }
    // Exact comparison is fine here, as frame times and thresholds are multiples of a quarter and
    // have exact float values.
    EXPECT_EQ(thresholds, (std::vector<float>{3.5f, 3.0f, 2.5f}));
    EXPECT_EQ(shown, (std::vector<int>{3})); // the last rocket first; 3 stays the index while k > 3
    // Ending the reload shows all rockets at once, including those whose threshold was not
    // reached.
    launcher->FinishReload();
    for (AsmMesh* rocket : launcher->rockets)
        EXPECT_TRUE(rocket->visible);
    EXPECT_FLOAT_EQ(launcher->GetMuzzleTransform(2)->m[12], 0.5f);

    // A launcher without rockets: no step, reloads and shots do nothing, its muzzle is the identity.
    PartCfg emptyCfg;
    SetRoot(emptyCfg, "empty");
    std::unique_ptr<TankAsmPart> empty(CreateTankAsmPart(&emptyCfg, nullptr, &builder));
    TankAsmPartRocket* none = empty->AsRocket();
    EXPECT_FLOAT_EQ(none->step, 0.0f);
    none->OnShot(1.0f, 3);
    none->StartReload(2.0f);
    none->Update();
    EXPECT_TRUE(std::isfinite(none->nextThreshold));
    EXPECT_FLOAT_EQ(none->GetMuzzleTransform(0)->m[12], 0.0f);
}

// Hiding, detail levels and repair are passed down the tree, and the case checks where that
// passing stops.
TEST_F(TankAsmPartTest, VisibilityAndDetailCallsRespectDisabledPartsAndUnchangedLevels)
{
    MakeTank();
    PartCfg root;
    SetRoot(root, "body");
    AddPart(AddPart(root, "turret", "slot_turret"), "gun", "slot_gun");
    std::unique_ptr<TankAsmPart> body(CreateTankAsmPart(&root, nullptr, &builder));
    TankAsmPart* turret = body->GetChildren()[0];
    TankAsmPart* gun = turret->GetChildren()[0];
    turret->SetEnabled(false, false);
    // Puts the gun into a known visible state after its parent was disabled, so that finding it
    // visible further down shows the body's call did not get past the turret.
    gun->SetVisible(true, false, false);
    body->SetVisible(false, true, true);
    EXPECT_FALSE(body->IsVisible());
    EXPECT_FALSE(turret->IsVisible()); // from being disabled, not from the call
    EXPECT_TRUE(gun->IsVisible());     // below a disabled part: untouched

    gun->SetLod(2);
    body->SetLod(0); // unchanged at the root: nothing below changes either
    EXPECT_EQ(gun->GetLod(), 2);
    // This level differs from the root's, so it is passed down and replaces the 2 set on the gun
    // alone.
    body->SetLod(1);
    EXPECT_EQ(gun->GetLod(), 1);

    // Repairing from the root enables the turret again and also makes it visible, although it was
    // disabled and the body was hidden before.
    body->ResetDamage(true);
    EXPECT_TRUE(turret->IsEnabled());
    EXPECT_TRUE(turret->IsVisible());
}

// The generated build that uses every kind builds them all, and only plain build names are read.
TEST(TankAsmSampleBuild, TheAllPartsBuildHasEveryKind)
{
    if (UseBuildDataRoot().empty())
        GTEST_SKIP() << "KORVANE_BUILD_DIR with the generated data is needed";
    RegisterGamePrototypes();
    ComponentMgr::GetInstance().LoadAll();
    TankAsmConfig record;
    // A name with a path in it, an empty one and one with no build behind it must all be refused.
    // The same record is then used for the good name.
    for (const char* bad : {"../samples/sample_all_parts", "", "no_such_build"})
        EXPECT_FALSE(TankAsmModel::LoadBuildRecord(bad, record)) << bad;
    ASSERT_TRUE(TankAsmModel::LoadBuildRecord("sample_all_parts", record));
    TankAsmModel model;
    ASSERT_TRUE(model.Build(&record, 0));
    int counts[13] = {};
    // Walks the tree with a list of open parts instead of recursion. The order of the visits does
    // not matter, since only totals are compared.
    std::vector<TankAsmPart*> open = {model.GetRoot()};
    while (!open.empty())
    {
        TankAsmPart* p = open.back();
        open.pop_back();
        // Has 13 entries, the static kind included, in an order of its own that is not tied to the
        // enum. The k printed on a failure is a position in this list.
        const void* casts[13] = {p->AsBody(), p->AsTurret(), p->AsDeco(), p->AsStatic(), p->AsAnim(),
                                 p->AsAntenna(), p->AsEngine(), p->AsRadar(), p->AsTracks(), p->AsGun(),
                                 p->AsMGun(), p->AsRocket(), p->AsMine()};
        for (int k = 0; k < 13; ++k)
            counts[k] += casts[k] != nullptr;
        for (TankAsmPart* child : p->GetChildren())
            open.push_back(child);
    }
    for (int k = 0; k < 13; ++k)
        EXPECT_EQ(counts[k], 1) << k;
    EXPECT_NE(model.GetGun()->GetParent(), model.GetRoot()); // on the turret
    EXPECT_NE(model.GetSecondaryWeapon(), nullptr);
    // The body's detail and damage variants and the engine's pivot come from the node names.
    TankAsmPartBody* body = model.GetRoot()->AsBody();
    ASSERT_NE(body->centre, nullptr);
    // The first index of variants is the detail level and the second the damage state, so [1][0]
    // is the intact mesh of level 1 and [0][1] the damaged one of level 0.
    EXPECT_STREQ(body->centre->variants[1][0]->name, "base_c_lod1");
    EXPECT_STREQ(body->centre->variants[0][1]->name, "base_c_dmg");
    EXPECT_TRUE(body->HasDamageMeshes());
    TankAsmPartTracks* tracks = model.GetTracks()->AsTracks();
    EXPECT_EQ(tracks->GetSide(0).roadWheels.Length() + tracks->GetSide(1).roadWheels.Length(), 6);
    // The loader's claw moves over its clip; its arm stays.
    TankAsmPart* loader = nullptr;
    // Keeps the last animated accessory found; without one the pointer stays null and the check
    // below stops the case.
    for (TankAsmPart* p : model.GetAccessories())
        loader = p->AsAnim() ? p : loader;
    ASSERT_NE(loader, nullptr);
    ASSERT_EQ(loader->GetMeshes().Length(), 2);
    // No fixture resets the frame time for this case, so the old value is put back by hand after
    // the three updates.
    const float savedStep = FrameTime;
    FrameTime = 0.25f;
    std::vector<float> clawY, armY;
    for (int step = 0; step < 3; ++step)
    {
        loader->Update();
        armY.push_back(loader->GetMeshes()[0]->nodeMatrix.GetTranslation().y);
        clawY.push_back(loader->GetMeshes()[1]->nodeMatrix.GetTranslation().y);
    }
    FrameTime = savedStep;
    EXPECT_EQ(armY[0], armY[2]);
    EXPECT_GT(clawY[0], clawY[1]) << "down towards the middle of the clip";
    EXPECT_LT(clawY[1], clawY[2]) << "and back up";
    // Freed source data comes back from the files when asked for, and the parts still place their nodes.
    Array<Model*> models;
    model.GetRoot()->CollectModels(models);
    ASSERT_GT(models.Length(), 5);
    for (Model* m : models)
        ASSERT_NE(m->meshes[0].vertices, nullptr) << m->fileName;
    // Empties the vertices field of each collected model. Reading the field afterwards shows null,
    // while GetVertexData brings the data back, which is why the two loops below use different
    // accessors.
    model.ReleaseModelData();
    for (Model* m : models)
        EXPECT_EQ(m->meshes[0].vertices, nullptr) << m->fileName;
    for (Model* m : models)
        EXPECT_NE(m->meshes[0].GetVertexData(), nullptr) << m->fileName;
    model.Update();
    EXPECT_TRUE(std::isfinite(model.GetTurret()->GetSecondMatrix()->m[13]));
    ComponentMgr::GetInstance().Clear();
    FileSystem::Reset();
    SetDataRoot("../");
}

// A configuration nested far deeper than any tank is cut off at the depth bound instead of being followed.
TEST_F(TankAsmPartTest, DeeplyNestedConfigurationsStopAtTheDepthBound)
{
    CacheModel("test_asm/deco.POD", {{"base", -1, {0, 0, 0}}});
    AddComponent("deco", DECO_SMALL, "test_asm/deco.POD");
    PartCfg root;
    SetRoot(root, "deco");
    PartCfg* at = &root;
    // Each call returns the child just added, so this makes a single chain of kMaxTankAsmPartDepth
    // + 8 parts below the root.
    for (int i = 0; i < kMaxTankAsmPartDepth + 8; ++i)
        at = &AddPart(*at, "deco", "base");
    std::unique_ptr<TankAsmPart> part(CreateTankAsmPart(&root, nullptr, &builder));
    int levels = 0;
    // Following the first child is enough to measure the depth, as no part in the chain has more
    // than one.
    for (TankAsmPart* p = part.get(); p; p = p->GetChildren().Length() ? p->GetChildren()[0] : nullptr)
        ++levels;
    // The root is level zero and does not count towards the bound, hence the one added. The eight
    // configurations beyond the bound get no part.
    EXPECT_EQ(levels, kMaxTankAsmPartDepth + 1);
}

// A component that names no model file (a bonus card's helper) builds a part with no model and reports nothing;
// a named file that fails to load is still reported.
TEST_F(TankAsmPartTest, AComponentWithoutAModelFileReportsNothingAMissingFileIsReported)
{
    // The callback below captures nothing, so it can only count in a static variable. A static
    // keeps its value when the tests are repeated in one run, which is why it is set to 0 again.
    static int modelReports = 0;
    modelReports = 0;
    // Answers each assert with "continue", so that the build goes on past the report, and counts
    // only those about the missing model. The text is tested for null first, because strstr may
    // not be given a null pointer.
    SetAssertAnswerOverride([](const char* text, const char*) {
        if (text && std::strstr(text, "Expression: m_model"))
            ++modelReports;
        return int(ASSERT_ANSWER_CONTINUE);
    });
    MakeTank();
    AddComponent("bonus", HELPER_SETBONUS, "");
    AddComponent("lost", DECO_MEDIUM, "test_asm/no_such_model.POD");
    TankAsmConfig record;
    SetRoot(record.m_root, "body");
    AddPart(record.m_root, "bonus", "a");
    TankAsmModel model;
    ASSERT_TRUE(model.Build(&record, 0));
    EXPECT_EQ(modelReports, 0);
    // Puts the assert sites back to their starting state, so that nothing they remember from
    // before can hold back the report counted next.
    ResetAssertSites();
    TankAsmConfig lost;
    SetRoot(lost.m_root, "body");
    AddPart(lost.m_root, "lost", "b");
    TankAsmModel lostModel;
    // A model file that cannot be loaded is reported but does not stop the tank, so the build
    // still succeeds.
    ASSERT_TRUE(lostModel.Build(&lost, 0));
    // The override is global and is removed before the last check, so that it does not answer
    // asserts of later tests.
    SetAssertAnswerOverride(nullptr);
    EXPECT_EQ(modelReports, 1);
}
