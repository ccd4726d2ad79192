/*
 * Checks how component records describe what fits where, and how parts pick components and
 * accessories from them. Two kinds of setup are used: some tests write config text through the
 * fixture's helpers and then call LoadAll, others build records in code and hand them to the
 * ComponentMgr singleton or leave them on the stack. Slots hold their accepted types as a
 * "|"-joined string, which matching, picking and slot rebuilding all work from. Text must be on
 * disk before LoadAll, and a part needs the components loaded before SetConfig can resolve its
 * name. The last two tests derive slots and accessories from mesh names instead.
 */
#include "ConfigsFixture.h"
#include "Game/Configs/TankAsmGenerator.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "utils/LogCapture.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>
#include <filesystem>

using Components = ConfigsFixture;

namespace
{
// The defaults describe a slot on top of a body, so tests that are only about types need to pass
// just the accepted list.
SlotCfg MakeSlot(const char* accepts, int pos = SLOT_TOP, int mount = MOUNT_BODY)
{
    SlotCfg slot;
    slot.SetAccepts(accepts);
    slot.pos = pos;
    slot.type = mount;
    return slot;
}
} // namespace

TEST_F(Components, SlotAcceptsWholeTypeNamesOnly)
{
    SlotCfg slot = MakeSlot("ACC_RADAR|DECO_FLAT");
    struct Case
    {
        // "ACC_RAD" is a prefix and "RADAR" a suffix of an accepted name, so a plain substring
        // search in the list would wrongly take both. The empty name must not match either.
        const char* name;
        bool accepted;
    } cases[] = {{"ACC_RADAR", true}, {"DECO_FLAT", true}, {"ACC_RAD", false}, {"RADAR", false}, {"", false}};
    for (const Case& c : cases)
        EXPECT_EQ(slot.AcceptsName(c.name), c.accepted) << c.name;
    EXPECT_TRUE(slot.AcceptsType(ACC_RADAR));
    EXPECT_FALSE(slot.AcceptsType(0x50099)); // not in the table
    EXPECT_TRUE(slot.AcceptsFamily(FAMILY_DECO));
    EXPECT_FALSE(slot.AcceptsCorePart());

    SlotCfg empty;
    EXPECT_FALSE(empty.AcceptsName("ACC_RADAR"));
    // The manager gets a heap object, and the test never deletes it. As the only component added
    // here, it makes the picks below predictable although picking is random.
    ComponentCfg* radar = new ComponentCfg();
    radar->SetName("radar");
    radar->type = ACC_RADAR;
    ComponentMgr::GetInstance().Add(radar);
    EXPECT_EQ(ComponentMgr::GetInstance().PickForSlot(&empty, nullptr), nullptr);
    EXPECT_EQ(ComponentMgr::GetInstance().PickForSlot(&slot, nullptr), radar);
    // The last argument filters by component name and, unlike the type check, matches inside the
    // name: "dar" finds "radar". A filter that leaves no candidate gives null rather than some
    // other fitting component.
    EXPECT_EQ(ComponentMgr::GetInstance().PickForSlot(&slot, "dar"), radar);
    EXPECT_EQ(ComponentMgr::GetInstance().PickForSlot(&slot, "gun"), nullptr);
}

TEST_F(Components, EncodingKeepsTableOrderAndDropsUnknownNames)
{
    // One unknown name, one duplicate and the wrong order, so a single normalising pass has to
    // drop, merge and sort.
    SlotCfg slot = MakeSlot("DECO_FLAT|BOGUS|ACC_RADAR|DECO_FLAT");
    slot.NormaliseAccepts();
    EXPECT_STREQ(slot.accepts, "ACC_RADAR|DECO_FLAT");
    // A family expands to each of its types. They land in front of ACC_RADAR because the string
    // follows the type table, not the order of the calls.
    slot.AddFamily(FAMILY_TRACK);
    EXPECT_STREQ(slot.accepts, "TRACK_TRACKS|TRACK_WHEELS|TRACK_SKIRT|ACC_RADAR|DECO_FLAT");
    EXPECT_TRUE(slot.AcceptsCorePart());
    // With the tracks and DECO_FLAT gone only ACC_RADAR is left, and the mortar is again put at
    // its table position, before it.
    slot.RemoveFamily(FAMILY_TRACK);
    slot.RemoveType(DECO_FLAT);
    slot.AddMortar();
    EXPECT_STREQ(slot.accepts, "SECWPN_MORTAR|ACC_RADAR");
}

TEST_F(Components, PositionBitsMatterForMountedSmallParts)
{
    ComponentCfg visor;
    visor.type = ACC_VISOR;
    // The visor has a different allowed position for each mount, so the same SLOT_TOP must fail on
    // a body and pass on a turret.
    visor.posBody = POS_LEFT;
    visor.posTurret = POS_TOP;
    ComponentCfg turret;
    turret.type = TURRET_SIMPLE;
    // With no position bit set a small part would fit nowhere on a body. The turret still fits at
    // SLOT_BACK, which shows that the bits are not consulted for it.
    turret.posBody = 0;
    struct Case
    {
        ComponentCfg* component;
        const char* accepts;
        int pos, mount;
        bool fits;
    } cases[] = {
        {&visor, "ACC_VISOR", SLOT_LEFT, MOUNT_BODY, true},    {&visor, "ACC_VISOR", SLOT_TOP, MOUNT_BODY, false},
        {&visor, "ACC_VISOR", SLOT_TOP, MOUNT_TURRET, true},   {&visor, "ACC_RADAR", SLOT_LEFT, MOUNT_BODY, false},
        {&turret, "TURRET_SIMPLE", SLOT_BACK, MOUNT_BODY, true}, {nullptr, "ACC_VISOR", SLOT_LEFT, MOUNT_BODY, false},
    };
    for (const Case& c : cases)
    {
        SlotCfg slot = MakeSlot(c.accepts, c.pos, c.mount);
        EXPECT_EQ(slot.Fits(c.component), c.fits) << c.accepts << " " << c.pos << " " << c.mount;
    }
}

// Loading itself adds SECWPN_MORTAR to a slot's list, so the accepted strings differ from those in
// the files. On turret_a the top slot stays unchanged: the left ACC_GUN slot outranks it, is not
// on top, and the mortar does not fall back to the next best. On turret_b two equal top slots
// compete and the first one wins. The two bodies show that BODY_DESTROY gets a mortar where
// BODY_TANK does not.
TEST_F(Components, MortarGoesToTheBestAccessorySlotOnlyWhenItIsOnTop)
{
    Component("turret_a", List("slots", {Slot("slot_acc_top", "TOP", "ACC_RADAR"), Slot("slot_acc_left", "LEFT", "ACC_GUN")}) +
                              "type TURRET_SIMPLE\n");
    Component("turret_b", List("slots", {Slot("slot_acc_1", "TOP", "ACC_VISOR"), Slot("slot_acc_2", "TOP", "ACC_VISOR")}) +
                              "type TURRET_SIMPLE\n");
    Component("body_d", List("slots", {Slot("slot_acc", "TOP", "DECO_MEDIUM")}) + "type BODY_DESTROY\n");
    Component("body_t", List("slots", {Slot("slot_acc", "TOP", "ACC_GUN")}) + "type BODY_TANK\n");
    ComponentMgr::GetInstance().LoadAll();
    ComponentCfg* a = FindComponentCfg("turret_a");
    ASSERT_NE(a, nullptr);
    ASSERT_EQ(a->slots.Length(), 2);
    EXPECT_STREQ(a->slots.At(0)->accepts, "ACC_RADAR");
    EXPECT_STREQ(a->slots.At(1)->accepts, "ACC_GUN");
    EXPECT_STREQ(FindComponentCfg("turret_b")->slots.At(0)->accepts, "SECWPN_MORTAR|ACC_VISOR");
    EXPECT_STREQ(FindComponentCfg("turret_b")->slots.At(1)->accepts, "ACC_VISOR");
    EXPECT_STREQ(FindComponentCfg("body_d")->slots.At(0)->accepts, "SECWPN_MORTAR|DECO_MEDIUM");
    EXPECT_STREQ(FindComponentCfg("body_t")->slots.At(0)->accepts, "ACC_GUN");
}

TEST_F(Components, AccessoriesAreChosenFromTheSeed)
{
    // Gives one ALWAYS and one NEVER accessory plus the requested number of RANDOM ones, so only
    // the size of the random pool differs between the two components.
    auto accs = [](int randomCount) {
        std::vector<std::string> items = {"AccCfg\n{\nname \"base_a\"\nvis ALWAYS\n}\n",
                                          "AccCfg\n{\nname \"armor_x\"\nvis NEVER\n}\n"};
        for (int i = 0; i < randomCount; ++i)
            items.push_back("AccCfg\n{\nname \"acc_" + std::to_string(i) + "\"\nvis RANDOM\n}\n");
        return List("accs", items);
    };
    Component("three", accs(3));
    Component("nine", accs(9));
    ComponentMgr::GetInstance().LoadAll();

    PartCfg part;
    part.SetConfig("three");
    // SetConfig looks the component up at once, which is why LoadAll has to come first.
    EXPECT_EQ(part.component, FindComponentCfg("three"));
    uint32_t seed = 7;
    part.PickAccessories(&seed);
    // The sum wraps at 32 bits on both sides: 7 * 1103515245 + 12345 is 7724619060, which leaves
    // 3429651764. The caller's seed is advanced through the pointer even when no accessory is
    // drawn.
    EXPECT_EQ(seed, 7u * 1103515245u + 12345u); // one step: (3 + 3) / 4 = 1, so nothing is drawn
    EXPECT_STREQ(part.accList, "base_a");

    PartCfg kept;
    kept.SetConfig("three");
    // A list that is already set counts as the choice. Picking again neither appends to it nor
    // reorders it, although base_a would come first in a fresh pick.
    kept.SetAccList("acc_2|base_a");
    kept.PickAccessories(nullptr);
    kept.PickAccessories(nullptr);
    EXPECT_STREQ(kept.accList, "acc_2|base_a");

    // Nine RANDOM accessories: c = 3, so up to two are drawn, the same ones for the same seed.
    std::string first;
    for (int round = 0; round < 2; ++round)
    {
        PartCfg nine;
        nine.SetConfig("nine");
        uint32_t state = 12345;
        nine.PickAccessories(&state);
        if (round == 0)
            first = nine.accList;
        EXPECT_EQ(first, nine.accList);
    }
    // Searching backwards from position 0 can only match at the start, so this means "begins with
    // base_a": the ALWAYS accessory comes before the drawn ones.
    EXPECT_EQ(first.rfind("base_a", 0), 0u);
    EXPECT_EQ(first.find("armor_x"), std::string::npos);

    // A config name without a component leaves nothing to choose from, so the list stays null
    // instead of becoming an empty string.
    PartCfg unknown;
    unknown.SetConfig("nothing");
    unknown.PickAccessories(&seed);
    EXPECT_EQ(unknown.accList, nullptr);
}

TEST_F(Components, NamesAreCutTo31CharactersAndMissingFilesReported)
{
    std::string longName(40, 'n');
    Component(longName, "type ACC_RADAR\n");
    // Lists a component that has no file. The list has to be written again for LoadAll to see the
    // extra entry.
    componentList += "missing\n";
    folders.root.Write("data/configs/components/components.lst", componentList);
    LogCapture log;
    ComponentMgr::GetInstance().LoadAll();
    ASSERT_EQ(ComponentMgr::GetInstance().GetCount(), 1);
    // Only the stored name is cut, not the one searched for: the full 40 characters find nothing,
    // while their first 31 do.
    EXPECT_EQ(FindComponentCfg(longName.c_str()), nullptr);
    EXPECT_NE(FindComponentCfg(longName.substr(0, 31).c_str()), nullptr);
    EXPECT_NE(log.Text().find("FAILED TO OPEN FILE data/configs/components/missing.cfg FOR CONFIGS"),
              std::string::npos);
    // One assert is expected over the whole load and the lookups. It is collected in s_asserts, so
    // the test can go on and inspect its text.
    ASSERT_EQ(s_asserts.size(), 1u);
    EXPECT_NE(s_asserts[0].find("Expression: cfg"), std::string::npos);
}

TEST_F(Components, PicksCollectAtMost1024Candidates)
{
    // Numbers follow the order of adding, so the number in a picked name tells whether it was
    // among the first 1024 candidates.
    for (int i = 0; i < 1100; ++i)
    {
        auto* c = new ComponentCfg();
        c->SetName(("deco_" + std::to_string(i)).c_str());
        c->type = DECO_FLAT;
        ComponentMgr::GetInstance().Add(c);
    }
    SlotCfg slot = MakeSlot("DECO_FLAT");
    LogCapture log;
    // PickForSlot draws from this generator, and a fixed seed makes the run repeatable. 76 of the
    // 1100 components lie past the limit, so 200 draws would almost surely hit one if the limit
    // were not kept.
    TankAsmGenerator::GetInstance()->random.Seed(3);
    for (int i = 0; i < 200; ++i)
    {
        ComponentCfg* picked = ComponentMgr::GetInstance().PickForSlot(&slot, nullptr);
        ASSERT_NE(picked, nullptr);
        // Skips the five characters of "deco_" to read the number.
        EXPECT_LT(atoi(picked->name + 5), 1024);
    }
    EXPECT_NE(log.Text().find("MORE THAN 1024 COMPONENTS FIT"), std::string::npos);
    // The prefix narrows the pick to deco_7, deco_70 to deco_79 and deco_700 to deco_799, 111 of
    // the first 1024.
    ComponentMgr::GetInstance().SetPreferredPrefix("deco_7");
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(std::string(ComponentMgr::GetInstance().PickForSlot(&slot, nullptr)->name).rfind("deco_7", 0), 0u);
}

TEST_F(Components, SlotListsAreCreatedThroughTheRegistry)
{
    Component("hull", "type BODY_TANK\n" + List("slots", {Slot("slot_turret", "TOP", "TURRET_SIMPLE")}) +
                          "pos_body LEFT|TOP\ncolType MESH\n");
    // A list may not hold a ComponentCfg: no prototype of that class is registered.
    Component("nested", List("slots", {"ComponentCfg\n{\ntype ACC_RADAR\n}\n"}));
    LogCapture log;
    ComponentMgr::GetInstance().LoadAll();
    ComponentCfg* hull = FindComponentCfg("hull");
    ASSERT_NE(hull, nullptr);
    ASSERT_EQ(hull->slots.Length(), 1);
    EXPECT_STREQ(hull->slots.At(0)->name, "slot_turret");
    // These two keys stand after the slot list in the text, so they also show that reading resumes
    // correctly behind a nested block.
    EXPECT_EQ(hull->posBody, POS_LEFT | POS_TOP);
    EXPECT_EQ(hull->colType, COL_MESH);
    EXPECT_EQ(hull->slots.At(0)->pos, SLOT_TOP);
    ComponentCfg* nested = FindComponentCfg("nested");
    ASSERT_NE(nested, nullptr); // kept with what was read
    EXPECT_EQ(nested->slots.Length(), 0);
    EXPECT_NE(log.Text().find("error deserialize ComponentCfg"), std::string::npos);
}

TEST_F(Components, PartTreesRoundTripThroughTheTextForm)
{
    PartCfg root;
    root.SetName("root");
    root.SetConfig("hull_a");
    root.scale = 1.5f;
    root.SetAccList("acc_a|acc_b");
    auto* child = new PartCfg();
    child->SetName("slot_turret");
    child->SetConfig("turret_a");
    // Only the pointer is handed to the parent's list, and writing the root then has to descend
    // into it.
    root.parts.PushItem(child);
    DataBufferExpandable written(4096);
    ASSERT_TRUE(SerializatorTXT(0).Write(&root, &written));
    PartCfg back;
    // The view ends at the write position, not at the 4096 bytes of the buffer, so the reader
    // never runs into unwritten space.
    DataBuffer reading(static_cast<const void*>(written.GetData()), written.GetPos());
    ASSERT_TRUE(SerializatorTXT(0).Read(&back, &reading));
    EXPECT_STREQ(back.config, "hull_a");
    EXPECT_FLOAT_EQ(back.scale, 1.5f);
    EXPECT_STREQ(back.accList, "acc_a|acc_b");
    ASSERT_EQ(back.parts.Length(), 1);
    EXPECT_STREQ(back.parts.At(0)->name, "slot_turret");
    EXPECT_EQ(back.component, nullptr); // loading does not resolve components
}

TEST_F(Components, AuthoringSavesOnlyBelowTheUserFolder)
{
    auto* c = new ComponentCfg();
    c->SetName("acc_radar_a");
    c->type = ACC_RADAR;
    ComponentMgr::GetInstance().Add(c);
    char name[32];
    // The existing acc_radar_a shares the prefix but not the full name, so numbering starts at
    // 001. The size passed includes the terminator.
    ASSERT_TRUE(ComponentMgr::GetInstance().MakeUniqueName("acc_radar_", name, sizeof(name)));
    EXPECT_STREQ(name, "acc_radar_001");
    ASSERT_TRUE(ComponentMgr::GetInstance().SaveAll());
    EXPECT_TRUE(std::filesystem::exists(folders.user.Path() / "data/configs/components/components.lst"));
    EXPECT_TRUE(std::filesystem::exists(folders.user.Path() / "data/configs/components/acc_radar_a.cfg"));
    EXPECT_FALSE(std::filesystem::exists(folders.root.Path() / "data/configs/components/components.lst"));
    struct Case
    {
        const char* mesh;
        bool accessory;
        // The two functions judge independently: slot_acc is no accessory, yet its name still
        // yields VIS_RANDOM, the result when neither "armor" nor "base" applies.
        int vis;
    } cases[] = {{"armor_l", true, VIS_NEVER}, {"slot_acc", false, VIS_RANDOM}, {"base_x", false, VIS_ALWAYS},
                 {"visor_LOD1", false, VIS_RANDOM}, {"acc_box", true, VIS_RANDOM}};
    for (const Case& k : cases)
    {
        EXPECT_EQ(IsAccessoryMeshName(k.mesh), k.accessory) << k.mesh;
        EXPECT_EQ(AccCfg::VisFromName(k.mesh), k.vis) << k.mesh;
    }
}

namespace
{
// A model built in code with the given meshes (name, bounding radius).
std::unique_ptr<Model> MakeMarkerModel(const std::vector<std::pair<const char*, float>>& meshes)
{
    auto model = std::make_unique<Model>();
    model->AllocateMeshes(static_cast<uint32_t>(meshes.size()));
    for (size_t i = 0; i < meshes.size(); ++i)
    {
        Mesh& mesh = model->meshes[i];
        // Every mesh gets its own heap copy of the name, with one more byte for the terminator.
        // The name sum is taken from that copy, so it has to follow the strcpy.
        mesh.name = new char[strlen(meshes[i].first) + 1];
        strcpy(mesh.name, meshes[i].first);
        mesh.nameSum = ModelNameSum(mesh.name);
        mesh.boundsRadius = meshes[i].second;
    }
    return model;
}

// Copies the names into strings so that order and count can be compared in one assertion. Each
// slot must have a name, since a std::string cannot be built from null.
std::vector<std::string> SlotNames(const ComponentCfg& c)
{
    std::vector<std::string> names;
    for (int i = 0; i < c.slots.Length(); ++i)
        names.push_back(c.slots.At(i)->name);
    return names;
}
} // namespace

TEST_F(Components, RebuildSlotsFollowsTheModelsMarkers)
{
    auto model = MakeMarkerModel({{"slot_acc_small", 0.5f}, {"hull", 2.0f}, {"slot_gun", 0.3f},
                                  {"ap_rear", 0.2f}, {"slot_acc_big", 0.75f}, {"slot_turret", 1.0f}});
    ComponentCfg turret;
    turret.type = TURRET_SIMPLE;
    // One listed slot without a marker in the model and one with a marker, the latter with an
    // accepted list that a fresh gun slot would not have.
    SlotCfg* gone = new SlotCfg();
    gone->SetName("slot_old");
    turret.slots.PushItem(gone);
    SlotCfg* kept = new SlotCfg();
    kept->SetName("slot_gun");
    kept->SetAccepts("ACC_RADAR");
    turret.slots.PushItem(kept);

    turret.RebuildSlotsFrom(model.get());
    // Known kinds first (turret, gun, accessories), then the rest by name; the old marker dropped, the
    // listed one kept as it was.
    EXPECT_EQ(SlotNames(turret), (std::vector<std::string>{"slot_turret", "slot_gun", "slot_acc_big",
                                                           "slot_acc_small", "ap_rear"}));
    EXPECT_STREQ(turret.slots.At(1)->accepts, "ACC_RADAR");
    // The bounding radius decides what an accessory marker may carry: 0.75 takes secondary
    // weapons, accessories and decorations, while 0.5 is too small for accessories and keeps
    // decorations.
    const SlotCfg* big = turret.slots.At(2);
    const SlotCfg* small = turret.slots.At(3);
    EXPECT_TRUE(big->AcceptsFamily(FAMILY_SECWPN));
    EXPECT_TRUE(big->AcceptsFamily(FAMILY_ACC));
    EXPECT_TRUE(big->AcceptsFamily(FAMILY_DECO));
    EXPECT_FALSE(small->AcceptsFamily(FAMILY_ACC));
    EXPECT_TRUE(small->AcceptsFamily(FAMILY_DECO));
    EXPECT_TRUE(turret.slots.At(0)->AcceptsFamily(FAMILY_TURRET));
    // "ap_rear" is a marker of no known kind, so it gets a slot but no accepted types. The plain
    // "hull" mesh gets no slot at all.
    EXPECT_EQ(turret.slots.At(4)->accepts, nullptr);
    for (int i = 0; i < turret.slots.Length(); ++i)
        EXPECT_EQ(turret.slots.At(i)->type, MOUNT_TURRET);

    // On a body, a large accessory marker takes no secondary weapon and slots mount on the body.
    ComponentCfg body;
    body.type = BODY_TANK;
    body.RebuildSlotsFrom(model.get());
    ASSERT_EQ(body.slots.Length(), 5);
    EXPECT_FALSE(body.slots.At(2)->AcceptsFamily(FAMILY_SECWPN));
    EXPECT_TRUE(body.slots.At(2)->AcceptsFamily(FAMILY_ACC));
    EXPECT_EQ(body.slots.At(0)->type, MOUNT_BODY);

    // No model empties the list; the special family is never touched.
    body.RebuildSlotsFrom(nullptr);
    EXPECT_EQ(body.slots.Length(), 0);
    ComponentCfg special;
    // The family sits above the low 16 bits of a type, so shifting it gives a type of that family
    // with number 0.
    special.type = FAMILY_SPECIAL << 16;
    special.slots.PushItem(new SlotCfg());
    special.RebuildSlotsFrom(nullptr);
    special.RebuildSlots();
    EXPECT_EQ(special.slots.Length(), 1);
}

TEST_F(Components, RebuildAccsKeepsOnlyAccessoryMeshesSortedWithTheirVisibility)
{
    auto model = MakeMarkerModel({{"wire_front", 0.1f}, {"slot_acc", 0.1f}, {"box_LOD1", 0.1f},
                                  {"base_plate", 0.1f}, {"lamp", 0.1f}, {"hull_collision", 0.1f}, {"antenna", 0.1f}});
    ComponentCfg body;
    body.type = BODY_TANK;
    // The old list holds an accessory to keep, a mesh that is no accessory, and a name the model
    // does not have. All are VIS_NEVER, so a kept entry can be told from a new one.
    for (const char* name : {"lamp", "slot_acc", "missing"})
    {
        AccCfg* acc = new AccCfg();
        acc->name = new char[strlen(name) + 1];
        strcpy(acc->name, name);
        acc->vis = VIS_NEVER;
        body.accs.PushItem(acc);
    }
    body.RebuildAccsFrom(model.get());
    struct Expected
    {
        // antenna and wire_front are new and take their visibility from their names, whereas lamp
        // carries over the VIS_NEVER it had. Slot, LOD, base and collision meshes are left out.
        const char* name;
        int vis;
    } expected[] = {{"antenna", VIS_RANDOM}, {"lamp", VIS_NEVER}, {"wire_front", VIS_NEVER}};
    ASSERT_EQ(body.accs.Length(), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_STREQ(body.accs.At(i)->name, expected[i].name);
        EXPECT_EQ(body.accs.At(i)->vis, expected[i].vis) << expected[i].name;
    }
    // RebuildAccs works from the component's own model, and without one it empties the list
    // instead of keeping old entries.
    body.model = nullptr;
    body.RebuildAccs();
    EXPECT_EQ(body.accs.Length(), 0);
}
