// Parts from mesh names on the generated sample_parts model: which meshes become parts and with what kind,
// the root with its variants, the looks by detail and damage, visibility patterns and the name limits.
#include "GameObjects/GameObjectModelFixture.h"

#include "SDK/Graphics/Model/ModelMaterial.h"
#include "SDK/Graphics/Texture/Texture2D.h"

#include <set>
#include <string>

TEST_F(GameObjectModelTest, MeshNamesDecidePartsKindsAndTheRoot)
{
    GameObjectModel g;
    g.Load(Sample("data/models/objects/sample_parts.POD"));
    ModelPart* root = g.GetRootPart();
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->name, "body");
    EXPECT_EQ(root->index, 0);
    EXPECT_STREQ(GomMeshNameOf(root->lowMesh), "bodyl");
    EXPECT_STREQ(GomMeshNameOf(root->highDamagedMesh), "bodyd");
    EXPECT_STREQ(GomMeshNameOf(root->lowDamagedMesh), "bodyld");

    struct Case
    {
        const char* mesh;
        bool part;
        int kind;
        bool metal;
    };
    const Case cases[] = {
        {"oh_hull", true, PART_KIND_OPAQUE, false},     {"ol_hull", true, PART_KIND_OPAQUE, false},
        {"ah_glass", true, PART_KIND_ALPHA, false},     {"dmg_wreck", true, PART_KIND_OPAQUE, false},
        {"oh_em_light", true, PART_KIND_EMISSIVE, false}, {"oh_hull_metal", true, PART_KIND_OPAQUE, true},
        {"wheel_l", true, PART_KIND_OPAQUE, false},     {"turret", true, PART_KIND_OPAQUE, false},
        {"oh_window", true, PART_KIND_ALPHA, false},    {"oh_lamp", true, PART_KIND_EMISSIVE, false},
        {"colz_hull", false, 0, false},                 {"smoke_1", false, 0, false},
        {"bodyl", false, 0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mesh);
        ModelPart* part = GomPartNamed(g, c.mesh);
        ASSERT_EQ(part != nullptr, c.part);
        if (!part)
            continue;
        EXPECT_EQ(part->kind, c.kind);
        EXPECT_EQ(part->metal, c.metal);
        // Ordinary parts carry their mesh's index in the model.
        EXPECT_EQ(g.FindPartByIndex(part->index), part);
    }
    // The wheels hang under the body part; the hull is a root of its own.
    EXPECT_EQ(GomPartNamed(g, "wheel_l")->parent, root);
    EXPECT_EQ(GomPartNamed(g, "wheel_r")->parent, root);
    EXPECT_EQ(GomPartNamed(g, "oh_hull")->parent, nullptr);
    EXPECT_EQ(root->children.Length(), 2);
}

TEST_F(GameObjectModelTest, BaseRootAlsoStaysAnOrdinaryPart)
{
    GameObjectModel g;
    g.Load(Sample("data/models/objects/sample_base.POD"));
    ASSERT_NE(g.GetRootPart(), nullptr);
    EXPECT_STREQ(g.GetRootPart()->name, "base");
    EXPECT_EQ(g.CollectPartsByName("base").Length(), 2);
    EXPECT_EQ(g.parts.Length(), 3);

    // A null model only re-applies the detail level; the parts stay.
    g.Load(nullptr);
    EXPECT_EQ(g.parts.Length(), 3);
    EXPECT_TRUE(g.highDetail);
}

TEST_F(GameObjectModelTest, DetailAndDamagePickTheMeshFromTheTable)
{
    GameObjectModel g;
    g.Load(Sample("data/models/objects/sample_parts.POD"));
    struct Look
    {
        bool high, damaged;
        const char* root;
        const char* ohHull; // the oh_hull part
        const char* olHull;
        const char* wreck;
        const char* wheel;
    };
    const Look looks[] = {
        {true, false, "body", "oh_hull", "", "", "wheel_l"},
        {false, false, "bodyl", "", "ol_hull", "", ""},
        {true, true, "bodyd", "", "", "dmg_wreck", ""},
        {false, true, "bodyld", "", "", "", ""},
        {true, false, "body", "oh_hull", "", "", "wheel_l"}, // undamaging brings the parts back
    };
    for (const Look& l : looks)
    {
        SCOPED_TRACE(std::string(l.high ? "high" : "low") + (l.damaged ? " damaged" : " intact"));
        g.SetHighDetail(l.high);
        g.SetPartsDamaged(l.damaged);
        EXPECT_STREQ(GomMeshNameOf(g.GetRootPart()->currentMesh), l.root);
        EXPECT_STREQ(GomMeshNameOf(GomPartNamed(g, "oh_hull")->currentMesh), l.ohHull);
        EXPECT_STREQ(GomMeshNameOf(GomPartNamed(g, "ol_hull")->currentMesh), l.olHull);
        EXPECT_STREQ(GomMeshNameOf(GomPartNamed(g, "dmg_wreck")->currentMesh), l.wreck);
        EXPECT_STREQ(GomMeshNameOf(GomPartNamed(g, "wheel_l")->currentMesh), l.wheel);
    }

    // Forced high detail wins over a low request; hidden parts keep the level they had.
    ModelPart* wheel = GomPartNamed(g, "wheel_l");
    g.forceHighDetail = true;
    g.SetHighDetail(false);
    EXPECT_TRUE(g.highDetail);
    EXPECT_STREQ(GomMeshNameOf(wheel->currentMesh), "wheel_l");
    g.forceHighDetail = false;
    wheel->visible = false;
    g.SetHighDetail(false);
    EXPECT_STREQ(GomMeshNameOf(wheel->currentMesh), "wheel_l");
    EXPECT_STREQ(GomMeshNameOf(GomPartNamed(g, "wheel_r")->currentMesh), "");
    // The same level again changes nothing, even for a part shown meanwhile.
    wheel->visible = true;
    g.SetHighDetail(false);
    EXPECT_STREQ(GomMeshNameOf(wheel->currentMesh), "wheel_l");
}

// A damaged or low-detail mesh draws with the texture it names, not with the one the part was made with; a
// texture the owner gave the part stays through every look.
TEST_F(GameObjectModelTest, APartsTextureFollowsTheMeshItsLookDraws)
{
    Model* model = Sample("data/models/objects/sample_parts.POD");
    ASSERT_NE(model, nullptr);
    // The textures the variants name (no device here: the objects stand in for the loaded files): the intact
    // meshes one, the damaged ones another.
    Texture2D intact, damaged, skin;
    const std::pair<const char*, Texture2D*> named[] = {
        {"body", &intact}, {"bodyl", &intact}, {"bodyd", &damaged}, {"bodyld", &damaged}};
    for (const auto& [mesh, texture] : named)
    {
        ASSERT_NE(model->FindMesh(mesh), nullptr) << mesh;
        ASSERT_NE(model->FindMesh(mesh)->material, nullptr) << mesh;
        model->FindMesh(mesh)->material->texture = texture;
    }
    GameObjectModel g;
    g.Load(model);
    ModelPart* root = g.GetRootPart();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->diffuse, &intact);
    struct Look
    {
        bool high, damaged;
        Texture2D* texture;
    };
    const Look looks[] = {
        {true, true, &damaged}, {false, true, &damaged}, {false, false, &intact}, {true, false, &intact}};
    for (const Look& l : looks)
    {
        g.SetHighDetail(l.high);
        g.SetPartsDamaged(l.damaged);
        EXPECT_EQ(root->diffuse, l.texture) << (l.high ? "high" : "low") << (l.damaged ? " damaged" : " intact");
    }
    root->diffuse = &skin;
    g.SetPartsDamaged(true);
    EXPECT_EQ(root->diffuse, &skin);
    g.SetPartsDamaged(false);
    EXPECT_EQ(root->diffuse, &skin);
    for (const auto& [mesh, texture] : named)
        model->FindMesh(mesh)->material->texture = nullptr;
}

TEST_F(GameObjectModelTest, VisibilityPatternsMatchCurrentMeshNames)
{
    GameObjectModel g;
    g.Load(Sample("data/models/objects/sample_parts.POD"));
    const std::string tooLong(kPartPatternMax + 1, '*');
    struct Case
    {
        std::string pattern;
        std::set<std::string> hidden;
    };
    const std::set<std::string> everyDrawn = {"body", "oh_hull", "ah_glass", "oh_em_light", "oh_hull_metal",
                                              "wheel_l", "wheel_r", "turret", "oh_window", "oh_lamp"};
    const Case cases[] = {
        {"wheel*", {"wheel_l", "wheel_r"}},
        {"wheel", {"wheel_l", "wheel_r"}}, // no '*': a prefix
        {"*", everyDrawn},
        {"oh_*_metal", {"oh_hull_metal"}},
        {"", {}},
        {tooLong, {}}, // refused
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.pattern.substr(0, 20));
        for (ModelPart* p : g.parts)
            p->visible = true;
        g.SetPartsVisibleByPattern(c.pattern.c_str(), false);
        std::set<std::string> hidden;
        for (ModelPart* p : g.parts)
            if (!p->visible)
                hidden.insert(GomMeshNameOf(p->currentMesh));
        EXPECT_EQ(hidden, c.hidden);
    }
    // Exact names: every part so named, the last one returned.
    EXPECT_EQ(g.SetPartVisibleByName("wheel_r", false), GomPartNamed(g, "wheel_r"));
    EXPECT_EQ(g.SetPartVisibleByName("wheel", false), nullptr);
}

TEST_F(GameObjectModelTest, AlternateMeshesSwapTheHighMeshAndBack)
{
    GameObjectModel g;
    Model* m = Sample("data/models/objects/sample_parts.POD");
    g.Load(m);
    ModelPart* hull = GomPartNamed(g, "oh_hull");
    Mesh* original = hull->highMesh;
    hull->alternateMesh = m->FindMesh("turret");
    const struct
    {
        bool on, high;
        const char* current;
    } steps[] = {{true, true, "turret"}, {true, false, ""}, {false, true, "oh_hull"}};
    for (const auto& s : steps)
    {
        g.SetHighDetail(s.high);
        g.UseAlternateMeshes(s.on);
        EXPECT_STREQ(GomMeshNameOf(hull->currentMesh), s.current);
    }
    EXPECT_EQ(hull->highMesh, original);
    // Parts without an alternate keep their meshes.
    EXPECT_STREQ(GomMeshNameOf(GomPartNamed(g, "turret")->currentMesh), "turret");
}

TEST(GameObjectModelNames, ComposedNamesAreBounded)
{
    char out[kNormalMapNameMax + 1];
    struct Case
    {
        std::string file;
        char letter;
        const char* expected; // null: refused
    };
    const std::string longName = std::string(kNormalMapNameMax, 'a') + "_D.png";
    const Case cases[] = {
        {"tank_D.png", 'N', "tank_N.png"},
        {"tank_D.png", 'n', "tank_n.png"},
        {"data/x/wall_d.tga", 'N', "data/x/wall_N.tga"},
        {"plain.png", 'N', "plain_N.tga"},
        {"data/v1.2/plain", 'N', "data/v1.2/plain_N.tga"},
        {longName, 'N', nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.file.substr(0, 30));
        const bool ok = ComposeNormalMapName(c.file.c_str(), c.letter, out, int(sizeof(out)));
        ASSERT_EQ(ok, c.expected != nullptr);
        if (ok)
        {
            EXPECT_STREQ(out, c.expected);
        }
    }
    char part[kModelPartNameMax + 1];
    const std::string name62(62, 'p');
    EXPECT_TRUE(ComposeModelPartName(part, int(sizeof(part)), name62.c_str(), "l", ""));
    EXPECT_FALSE(ComposeModelPartName(part, int(sizeof(part)), name62.c_str(), "l", "d"));
    const std::string huge(4000, 'p');
    EXPECT_FALSE(ComposeModelPartName(part, int(sizeof(part)), huge.c_str(), "", ""));
}

TEST_F(GameObjectModelTest, LookupsRefuseIndicesOutsideTheirRange)
{
    GameObjectModel g;
    g.Load(Sample("data/models/objects/sample_parts.POD"));
    for (const int index : {-1, 255, 256, 1000})
        EXPECT_EQ(g.FindPartByIndex(index), nullptr) << index;
    EXPECT_EQ(g.FindPartByIndex(0), g.GetRootPart());
    // An over-long name composes to nothing rather than past the buffer.
    const std::string huge(300, 'b');
    EXPECT_EQ(g.CreatePart(huge.c_str(), "l", "d"), nullptr);
    // No skeleton: joint lookups give nothing and posing does nothing.
    EXPECT_EQ(g.GetJoint(0), nullptr);
    g.PoseAnimation(0.0f, 0);
    g.UpdateJointWorld(0);
}
