// Mesh nodes of assembled tank parts: which model meshes fill the level/look table, the collision pick,
// the level bias and the sway.
#include "Game/GameObjects/ObjectModels/TankAsm/AsmMesh.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Checks how assembled tank nodes pick their meshes out of a model by name, and how they are
// placed and animated. The tests that need meshes build a small in-memory model here, with each
// mesh moved to x equal to its index, so a node's position tells which mesh placed it. The nodes
// keep pointers to meshes inside that model, so the model must outlive them.
std::unique_ptr<Model> MakeNamedModel(const std::vector<const char*>& names)
{
    auto model = std::make_unique<Model>();
    model->AllocateMeshes(static_cast<uint32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i)
    {
        Mesh& mesh = model->meshes[i];
        mesh.name = ModelCopyText(names[i]);
        mesh.nameSum = ModelNameSum(mesh.name);
        mesh.transform.SetTranslation({static_cast<float>(i), 0.0f, 0.0f});
    }
    return model;
}

std::string NameAt(const AsmMesh& node, int lod, int look)
{
    const Mesh* mesh = node.variants[lod][look];
    return mesh ? mesh->name : "-";
}

// The table as "l0i l0d l1i l1d l2i l2d".
std::string Table(const AsmMesh& node)
{
    std::string out;
    // Level is i / 2 and look is i % 2, so i = 3 reads level 1, damaged.
    for (int i = 0; i < 6; ++i)
        out += (i ? " " : "") + NameAt(node, i / 2, i % 2);
    return out;
}
} // namespace

struct TableCase
{
    std::vector<const char*> meshes;
    const char* node;
    // Whether empty slots borrow a mesh. With gun, fill gives level 1 damaged the intact gun_lod1
    // and level 2 gun; in the x row the damaged meshes are not lent, so the other slots stay
    // empty.
    bool fill;
    const char* table;
};

TEST(AsmMeshTable, LevelsAndLooksComeFromTheNames)
{
    // The hull row lists its coarse mesh first and still gets it at level 2: the suffix decides
    // the level, whatever its letter case or leading zeros.
    const TableCase cases[] = {
        {{"gun", "gun_lod1", "gun_dmg"}, "gun", false, "gun gun_dmg gun_lod1 - - -"},
        {{"gun", "gun_lod1", "gun_dmg"}, "gun", true, "gun gun_dmg gun_lod1 gun_lod1 gun gun"},
        // The node's own helpers never enter; a longer name's helper does.
        {{"gun_mov", "gun_collision"}, "gun", true, "- - - - - -"},
        {{"gun2_mov"}, "gun", true, "gun2_mov gun2_mov gun2_mov gun2_mov gun2_mov gun2_mov"},
        {{"x_lod0_dmg", "x_lod1_dmg"}, "x", true, "- x_lod0_dmg - x_lod1_dmg - -"},
        {{"hull_LOD002", "hull"}, "hull", false, "hull - - - hull_LOD002 -"},
        // The last match in model order wins.
        {{"t_a", "t_b"}, "t", false, "t_b - - - - -"},
        {{"other"}, "gun", true, "- - - - - -"},
    };
    for (const TableCase& c : cases)
    {
        auto model = MakeNamedModel(c.meshes);
        AsmMesh node(model.get(), c.node, nullptr, nullptr, c.fill);
        EXPECT_EQ(Table(node), c.table) << c.node << " " << c.meshes[0];
        // One filled slot, even a damaged one as in the x row, is enough to make a node non-empty.
        EXPECT_EQ(node.IsEmpty(), std::string(c.table) == "- - - - - -") << c.node;
    }
}

TEST(AsmMeshTable, TheMainMeshPlacesTheNode)
{
    // barrel_dmg sits before barrel, so a node placed by the damaged mesh would read x = 1 instead
    // of 2.
    auto model = MakeNamedModel({"pivot", "barrel_dmg", "barrel"});
    AsmMesh pivot(model.get(), "pivot", nullptr, nullptr, true);
    AsmMesh barrel(model.get(), "barrel", nullptr, &pivot, true);
    EXPECT_STREQ(barrel.mainMesh->name, "barrel");
    EXPECT_TRUE(barrel.hasDamageVariant);
    EXPECT_EQ(barrel.nodeMatrix.GetTranslation().x, 2.0f); // pivot at 0, barrel at 2
    EXPECT_TRUE(barrel.ContainsModelMesh(&model->meshes[1]));
    EXPECT_FALSE(barrel.ContainsModelMesh(&model->meshes[0]));
}

struct CollisionCase
{
    std::vector<const char*> meshes;
    const char* node;
    const char* collision;
};

TEST(AsmMeshTable, CollisionMeshByNameThenRootThenCoarsest)
{
    // A mesh named after the node plus _collision wins. Otherwise base and base_c take the shared
    // collision mesh, while turret passes it over for its own coarsest level.
    const CollisionCase cases[] = {
        {{"base", "collision", "base_collision"}, "base", "base_collision"},
        {{"base", "collision"}, "base", "collision"},
        {{"base_c", "collision"}, "base_c", "collision"},
        {{"turret", "turret_lod2", "collision"}, "turret", "turret_lod2"},
        {{"turret", "collision"}, "turret", "turret"},
    };
    for (const CollisionCase& c : cases)
    {
        auto model = MakeNamedModel(c.meshes);
        AsmMesh node(model.get(), c.node, nullptr, nullptr, true);
        ASSERT_NE(node.collisionMesh, nullptr) << c.node;
        EXPECT_STREQ(node.collisionMesh->name, c.collision) << c.node << " " << c.meshes.size();
    }
}

TEST(AsmMeshTable, LevelBiasShiftsCoarserMeshesIn)
{
    auto model = MakeNamedModel({"a", "a_lod1", "a_lod2"});
    AsmMesh node(model.get(), "a", nullptr, nullptr, true);
    // Each level takes the mesh one step coarser; level 2 has nothing beyond it and keeps a_lod2.
    node.SetLodBias(1);
    EXPECT_EQ(Table(node), "a_lod1 a_lod1 a_lod2 a_lod2 a_lod2 a_lod2");
    // Level 5 lies outside the three-level table and must give null, not a read past its end.
    node.SetLod(5);
    EXPECT_EQ(node.GetCurrentMesh(), nullptr);
}

TEST(AsmMeshSuffixes, MatchAnywhereInTheName)
{
    struct Row
    {
        const char* name;
        bool lod[3];
        bool dmg;
    };
    // Level 0 accepts every name here, so matching it does not rule out a coarser level.
    const Row rows[] = {
        {"gun", {true, false, false}, false},
        {"gun_lod001_x", {true, true, false}, false},
        {"gun_lod2_dmg", {true, false, true}, true},
    };
    for (const Row& r : rows)
    {
        for (int lod = 0; lod < 3; ++lod)
            EXPECT_EQ(MatchesLodSuffix(r.name, lod), r.lod[lod]) << r.name << lod;
        EXPECT_TRUE(MatchesDamageSuffix(r.name, 0));
        EXPECT_EQ(MatchesDamageSuffix(r.name, 1), r.dmg) << r.name;
        EXPECT_FALSE(MatchesLodSuffix(r.name, 3));
    }
}

TEST(AsmNodeName, LongNamesAreCutAndNullClears)
{
    AsmMesh node;
    std::string longName(2000, 'n');
    node.SetName(longName.c_str());
    EXPECT_EQ(std::strlen(node.GetName()), static_cast<size_t>(AsmNode::kMaxNameLength));
    // A cleared name reads back as null, not as an empty string.
    node.SetName(nullptr);
    EXPECT_EQ(node.GetName(), nullptr);
}

TEST(AsmMeshMovSway, SpeedSetsAmplitudeAndRestIsMinusTenDegrees)
{
    auto model = MakeNamedModel({"wire1"});
    AsmMeshMov wire(model.get(), "wire1", nullptr, nullptr);
    ASSERT_EQ(wire.mainMesh, &model->meshes[0]);
    // Speed and expected amplitude: the sign is dropped, 5 gives half, -25 is capped at 1, and NaN
    // counts as standing still.
    const float speeds[][2] = {{-25.0f, 1.0f}, {5.0f, 0.5f}, {0.0f, 0.0f}, {NAN, 0.0f}};
    for (const auto& s : speeds)
    {
        wire.SetSpeed(s[0]);
        EXPECT_FLOAT_EQ(wire.amplitude, s[1]) << s[0];
    }
    // The last row left the amplitude at 0, so the time passed in has no effect and only the rest
    // angle remains.
    wire.UpdateAt(3.0f);
    const float a = -10.0f * 0.017453292f;
    EXPECT_NEAR(wire.extraMatrix.m[5], std::cos(a), 1e-6f);
    EXPECT_NEAR(wire.extraMatrix.m[9], std::sin(a), 1e-6f);

    AsmMeshMov missing(model.get(), "wire9", nullptr, nullptr);
    EXPECT_TRUE(missing.IsEmpty());
}

TEST(AsmMeshTrackScroll, WrapsIntoUnitRangeAndIgnoresNonFinite)
{
    // Start, step, expected result: 0.2 - 3.3 = -3.1 wraps up to 0.9, while a NaN or infinite step
    // leaves the start unchanged.
    const float rows[][3] = {
        {0.95f, 0.1f, 0.05f}, {0.05f, -0.1f, 0.95f}, {0.05f, 1.05f, 0.1f}, {0.2f, -3.3f, 0.9f},
        {0.3f, NAN, 0.3f},    {0.3f, INFINITY, 0.3f}, {0.5f, 1e9f, std::fmod(0.5f + 1e9f, 1.0f)},
    };
    for (const auto& r : rows)
    {
        const float got = AsmMeshTrack::WrapScroll(r[0], r[1]);
        EXPECT_NEAR(got, r[2], 1e-5f) << r[0] << " + " << r[1];
        // The tolerance above would accept a value just below 0 where 0 is expected, so the
        // half-open range is checked separately.
        EXPECT_TRUE(got >= 0.0f && got < 1.0f);
    }
}
