/*
 * These tests check how a stack's cards, or a seed alone, become a tree of tank parts, and which
 * meshes may serve as accessories. Most write components and cards, call Load(), fill a stack and
 * let TankAsmGenerator build a TankAsmConfig, which small helpers flatten into text or lists for
 * comparison. The generator is a single shared object that remembers its scale switch, component
 * pattern and held stack, so a test that changes the switch or the stack puts it back. The last
 * test filters plain Mesh objects and needs none of the loaded configs.
 */
#include "TankBuildFixture.h"
#include "Game/Configs/TankAsmGenerator.h"
#include "Game/GameObjects/ObjectModels/TankAsm/AsmMesh.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/Graphics/Model/PodScene.h"
#include "utils/LogCapture.h"

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tank_asm_test
{
// "name:config(child,child)" with the root first.
std::string Tree(const PartCfg& part)
{
    // A null name or config prints as nothing, so a tree that was not built reads ":".
    std::string text = std::string(part.name ? part.name : "") + ":" + (part.config ? part.config : "");
    if (part.parts.Length() == 0)
        return text;
    text += "(";
    for (int i = 0; i < part.parts.Length(); ++i)
        text += (i ? "," : "") + Tree(*part.parts.At(i));
    return text + ")";
}

void CollectScales(const PartCfg& part, std::vector<float>& out)
{
    // The part itself comes before its children, and the list is only appended to, so a caller
    // that reuses it has to clear it first.
    out.push_back(part.scale);
    for (const PartCfg* child : part.parts)
        CollectScales(*child, out);
}

void CollectAccLists(const PartCfg& part, std::string& out)
{
    // A part without accessories still adds its ";", which keeps the position of each list in the
    // text tied to its part.
    out += std::string(part.accList ? part.accList : "") + ";";
    for (const PartCfg* child : part.parts)
        CollectAccLists(*child, out);
}
} // namespace tank_asm_test

using TankAsm = TankBuildFixture;

TEST_F(TankAsm, CardsMountInTheFirstFreeFittingSlot)
{
    // This component declares no slots, so a stack with only this body gives a tree of just the
    // root.
    Component("bare", "type BODY_TANK\n");
    AddCard("Bare", "BODY", "MAT_ARMOR", "bare");
    // Gun2 and Radar2 use the same components as Gun and Radar, so either card of a pair prints
    // the same text in the tree.
    AddCard("Gun2", "GUN", "WPN_PROJECTILE", "gun");
    AddCard("Radar2", "ACC", "RADAR", "radar");
    Load();
    struct Case
    {
        std::vector<std::string> cards;
        const char* tree;
    } cases[] = {
        {{"Bare"}, "slot_body:bare"},
        {{}, ":"},
        {{"Turret", "Engine"}, ":"}, // no body: the tree stays empty
        // Two guns, one gun place: the first in stack order is mounted.
        {{"Hull", "Gun2", "Turret", "Gun"}, "slot_body:hull(slot_turret:turret(slot_gun:gun))"},
        // A disabled accessory stays off; a disabled turret is still drawn.
        {{"Hull", "Turret-", "Radar-", "Tracks"},
         "slot_body:hull(slot_tracks:tracks,slot_turret:turret)"},
        // Accessories fill the body's place before the turret's (slots in the order they were added).
        {{"Radar", "Turret", "Hull", "Radar2"},
         "slot_body:hull(slot_turret:turret(slot_acc_turret:radar),slot_acc_body:radar)"},
    };
    for (const Case& c : cases)
    {
        StackCfg stack;
        Fill(stack, c.cards);
        // The record is new for each case, so parts from an earlier tree cannot show up in this
        // one.
        TankAsmConfig record;
        TankAsmGenerator::GetInstance()->FromStack(record, stack);
        EXPECT_EQ(tank_asm_test::Tree(record.m_root), c.tree);
        // Seed, paint and scale are compared only when a body was mounted; the cases without one
        // leave the root without a config.
        if (!c.cards.empty() && record.m_root.config)
        {
            EXPECT_EQ(record.m_asmSeed, stack.asmSeed);
            EXPECT_TRUE(record.m_paint.Equals(stack.m_paint));
            EXPECT_FLOAT_EQ(record.m_root.scale, stack.GetPartScale(stack.GetFirstBodyCard()));
        }
    }
}

TEST_F(TankAsm, AccessoriesRepeatFromTheAsmSeedAndTheTreePrints)
{
    // Five accessories are random and "base" is marked ALWAYS, so "base" has to appear for each
    // seed while the others may vary.
    Component("decorated", List("accs", {"AccCfg\n{\nname \"acc_a\"\nvis RANDOM\n}\n", "AccCfg\n{\nname \"acc_b\"\nvis RANDOM\n}\n",
                                         "AccCfg\n{\nname \"acc_c\"\nvis RANDOM\n}\n", "AccCfg\n{\nname \"acc_d\"\nvis RANDOM\n}\n",
                                         "AccCfg\n{\nname \"acc_e\"\nvis RANDOM\n}\n", "AccCfg\n{\nname \"base\"\nvis ALWAYS\n}\n"}) +
                               List("slots", {Slot("slot_turret", "TOP", "TURRET_SIMPLE")}) + "type BODY_TANK\n");
    AddCard("Decorated", "BODY", "MAT_ARMOR", "decorated");
    Load();
    std::set<std::string> seen;
    for (uint32_t seed : {1u, 2u, 3u, 1u, 2u, 3u})
    {
        StackCfg stack;
        Fill(stack, {"Decorated", "Turret"});
        // The seed is set after Fill and before FromStack(), which reads it to choose the
        // accessories.
        stack.asmSeed = seed;
        TankAsmConfig record;
        TankAsmGenerator::GetInstance()->FromStack(record, stack);
        std::string accs;
        tank_asm_test::CollectAccLists(record.m_root, accs);
        EXPECT_NE(accs.find("base"), std::string::npos);
        // The seed is part of the key, so two seeds that happen to pick the same list still count
        // separately. Six runs collapse to three entries only if each seed repeats its own list.
        seen.insert(std::to_string(seed) + "=" + accs);
    }
    EXPECT_EQ(seen.size(), 3u); // one list per seed, whatever the run

    TankAsmConfig record;
    StackCfg stack;
    Fill(stack, {"Hull", "Turret", "Gun", "Tracks"});
    TankAsmGenerator::GetInstance()->FromStack(record, stack);
    std::string prefix, out;
    TankAsmConfig::PrintPartTree(record.m_root, prefix, true, out);
    // The tracks print before the turret although their card comes later in the stack, so siblings
    // do not follow card order.
    EXPECT_EQ(out, "\n+--slot_body: hull"
                   "\n   +--slot_tracks: tracks"
                   "\n   +--slot_turret: turret"
                   "\n      +--slot_gun: gun");
    // The root counts as a part: hull, tracks, turret and gun make 4.
    EXPECT_EQ(record.CountParts(), 4);
    TankAsmConfig::ClearParts(record.m_root);
    EXPECT_EQ(record.m_root.parts.Length(), 0);
    // Clearing removes the children but leaves the root's own name in place.
    EXPECT_STREQ(record.m_root.name, "slot_body");
}

TEST_F(TankAsm, RandomAssembliesRepeatFromTheirSeed)
{
    Load();
    TankAsmGenerator* generator = TankAsmGenerator::GetInstance();
    LogCapture log;
    // The caller owns the returned record, hence the unique_ptr. Equal arguments must give equal
    // trees and paint.
    std::unique_ptr<TankAsmConfig> a(generator->CreateConfig(77, 5));
    std::unique_ptr<TankAsmConfig> b(generator->CreateConfig(77, 5));
    EXPECT_EQ(tank_asm_test::Tree(a->m_root), tank_asm_test::Tree(b->m_root));
    EXPECT_EQ(a->m_asmSeed, 77u);
    EXPECT_TRUE(a->m_paint.Equals(&b->m_paint));
    EXPECT_STREQ(a->m_root.name, "slot_body");
    std::vector<float> scales;
    tank_asm_test::CollectScales(a->m_root, scales);
    for (float s : scales)
    {
        EXPECT_TRUE(s >= 0.6f && s <= 1.5f) << s;
    }

    // Both settings stay in the shared generator. The pattern is dropped when the assembly is
    // finished, but the scale switch has to be turned back on by hand for later tests.
    generator->SetRandomScale(false);
    generator->SetComponentPattern("td");
    std::unique_ptr<TankAsmConfig> plain(generator->CreateConfig(9, 0));
    generator->SetRandomScale(true);
    EXPECT_STREQ(plain->m_root.config, "td");
    EXPECT_STREQ(generator->GetComponentPattern(), ""); // a finished assembly forgets its pattern
    scales.clear();
    tank_asm_test::CollectScales(plain->m_root, scales);
    // More than one scale means child parts were built too, so the loop below checks more than the
    // root.
    EXPECT_GT(scales.size(), 1u);
    for (float s : scales)
    {
        EXPECT_EQ(s, 1.0f);
    }

    // A held stack is built from instead.
    auto* held = new StackCfg();
    Fill(*held, {"Hull", "Turret"});
    generator->SetStack(held);
    std::unique_ptr<TankAsmConfig> fromStack(generator->CreateConfig(3, 3));
    // The stack is detached before the test ends, otherwise later CreateConfig() calls would still
    // build from it.
    generator->SetStack(nullptr);
    // The tree follows the held stack's cards, not a random choice from the arguments.
    EXPECT_EQ(tank_asm_test::Tree(fromStack->m_root), "slot_body:hull(slot_turret:turret)");
}

TEST_F(TankAsm, PickMeshesTakesEachMatchingMeshOnceAtMost)
{
    PodScene scene;
    // Only acc_a and acc_b can be picked for "acc": the _mov, _collision, _lod1 and _dmg variants
    // are filtered out, and "base" lacks the prefix.
    for (const char* name : {"acc_a", "acc_b", "acc_b_mov", "acc_collision", "acc_c_lod1", "acc_c_dmg", "base"})
        AddPodMeshNode(scene, MakeBoxShape(name, 1, 1, 1));
    std::vector<uint8_t> pod;
    WritePodScene(scene, pod);
    folders.root.Write("data/models/asm_meshes.POD", std::string(pod.begin(), pod.end()));
    Component("meshy", "model \"data/models/asm_meshes.POD\"\ntype BODY_TANK\n");
    Component("no_model", "model \"data/models/none.POD\"\ntype BODY_TANK\n");
    Load();
    struct Case
    {
        int n;
        const char* prefix;
        // The expected number of distinct names is the smaller of n and the two usable meshes, so
        // asking for 9 still gives 2.
        size_t names;
    } cases[] = {{1, "acc", 1}, {2, "acc", 2}, {9, "acc", 2}, {3, "zzz", 0}};
    for (const Case& c : cases)
    {
        PartCfg part;
        part.SetConfig("meshy");
        TankAsmGenerator::GetInstance()->PickMeshes(&part, c.prefix, c.n);
        std::string list = part.accList ? part.accList : "";
        std::set<std::string> names;
        size_t at = 0;
        while (!list.empty() && at != std::string::npos)
        {
            // Splits the list at "|". For "acc_a|acc_b" the bar is at 5 and the next name starts
            // at 6; finding no further bar takes the rest and ends the loop.
            size_t bar = list.find('|', at);
            names.insert(list.substr(at, bar == std::string::npos ? bar : bar - at));
            at = bar == std::string::npos ? bar : bar + 1;
        }
        // The set merges repeated names, so a mesh picked twice for n = 2 would leave one name and
        // fail here.
        EXPECT_EQ(names.size(), c.names) << list;
        for (const std::string& name : names)
        {
            EXPECT_TRUE(name == "acc_a" || name == "acc_b") << name;
        }
    }
    PartCfg missing;
    missing.SetConfig("no_model");
    LogCapture log;
    TankAsmGenerator::GetInstance()->PickMeshes(&missing, "acc", 2);
    // When the model cannot be loaded the part gets no accessory list, and one assert is reported.
    EXPECT_EQ(missing.accList, nullptr);
    ASSERT_EQ(s_asserts.size(), 1u);
    // rfind with position 0 tests only how the message begins, so whatever follows the quoted text
    // is free to change.
    EXPECT_EQ(s_asserts[0].rfind("cannot load model data/models/none.POD\nmdl\n", 0), 0u) << s_asserts[0];
}

TEST(AsmMeshFilter, OnlyTheFinestIntactMeshesRemain)
{
    std::vector<std::string> names = {"base", "Base_MOV", "hull_Collision", "", "hull_lod1", "hull_LOD002",
                                      "hull_dmg", "hull_lod0", "turret"};
    // The vector gets its full size up front, because the list keeps pointers to its elements and
    // growing it would move them.
    std::vector<Mesh> meshes(names.size());
    Array<Mesh*> list;
    for (size_t i = 0; i < names.size(); ++i)
    {
        // The mesh borrows the string's own buffer, so the names vector must stay unchanged while
        // the meshes use it.
        meshes[i].name = names[i].data();
        list.Add(&meshes[i]);
    }
    AsmMesh::FilterBaseMeshes(list);
    std::vector<std::string> kept;
    for (Mesh* mesh : list)
        kept.push_back(mesh->name);
    // The kept names were copied into strings first, since they cannot be read from the meshes
    // after this loop.
    for (Mesh& mesh : meshes)
        mesh.name = nullptr; // not owned here
    // Suffixes match in any letter case, so "Base_MOV" and "hull_LOD002" go as well. An empty name
    // is dropped too, while level 0 counts as the finest and stays.
    EXPECT_EQ(kept, (std::vector<std::string>{"base", "hull_lod0", "turret"}));
}
