// Definitions of the engine's static world: ground objects, wrecks, physics props, dummies, terrain meshes
// and the animated, animal and human definitions: keywords, defaults, copies, the text form and the wreck
// template's fill from a dying object.
#include "PrintDef.h"
#include "SDK/GameMap/Script/defs/AnimatedBuildingDef.h"
#include "SDK/GameMap/Script/defs/AnimatedObjectDef.h"
#include "SDK/GameMap/Script/defs/BasicHumanDef.h"
#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"
#include "SDK/GameMap/Script/defs/DummyDef.h"
#include "SDK/GameMap/Script/defs/PhysicsObjectDef.h"
#include "SDK/GameMap/Script/defs/TerrainMeshDef.h"
#include "SDK/GameMap/Script/defs/WreckObjectDef.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelShapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace
{
// The reader lives only for this call, so nothing from it may be needed by the definition
// afterwards. The result is that of ParseProperties alone, and the properties are written straight
// into the definition passed in.
bool ParseDef(ScriptDef& def, const std::string& text)
{
    ScriptReader reader;
    reader.SetText("def", text.c_str());
    return def.ParseProperties(reader);
}

template <typename T> std::unique_ptr<T> Make(const char* className)
{
    ScriptDef* made = CreateDefinitionByClassName(className);
    T* typed = made ? RCast<T>(made) : nullptr;
    if (!typed)
        delete made;
    return std::unique_ptr<T>(typed);
}

class StaticWorldDefsTest : public ::testing::Test
{
protected:
    // This runs after the test body has returned, so definitions held as locals are already
    // destroyed when the pool is reset.
    void TearDown() override { LinkPool::Reset(); }
};
} // namespace

TEST_F(StaticWorldDefsTest, EveryClassIsMadeByNameAndAnswersItsKeyword)
{
    const struct
    {
        const char* className;
        const char* keyword;
        // It defaults to true, so a row spells it out only when the class has no prototype; the
        // basichuman row is the one that does.
        bool prototype = true; // in the prototype table
    } rows[] = {
        {"GroundObjectDef", "gndobj"},         {"WreckObjectDef", "Wreck"},
        {"PhysicsObjectDef", "PhysicsObject"}, {"DummyDef", "dummy"},
        {"TerrainMeshDef", "terrainMesh"},     {"AnimatedObjectDef", "animatedObject"},
        {"AnimalObjectDef", "animalObject"},   {"AnimatedBuildingDef", "animatedbuilding"},
        {"BasicHumanDef", "basichuman", false},
    };
    // The table has to exist before the lookups below, since FindPrototypeByClassName is expected
    // to find eight of the nine classes in it.
    BuildDefinitionPrototypes();
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.className);
        // The caller owns what CreateDefinitionByClassName returns, so each instance is freed at
        // the end of its pass.
        std::unique_ptr<ScriptDef> def(CreateDefinitionByClassName(row.className));
        ASSERT_NE(def, nullptr);
        EXPECT_STREQ(def->GetKeyword(), row.keyword);
        // The comparison works both ways: a class missing from the table fails, and so does
        // BasicHumanDef if it turns up there, although it can be made by name.
        EXPECT_EQ(FindPrototypeByClassName(row.className) != nullptr, row.prototype);
    }
    // The wreck prototype has its own accessor, so it is checked apart from the lookup by class
    // name.
    ASSERT_NE(GetWreckPrototype(), nullptr);
    EXPECT_STREQ(GetWreckPrototype()->GetClassName(), "WreckObjectDef");
    DestroyDefinitionPrototypes();
}

TEST_F(StaticWorldDefsTest, NewDefinitionsStartFromTheirDefaults)
{
    GroundObjectDef ground;
    EXPECT_FLOAT_EQ(ground.armor, 1.0f);
    EXPECT_FLOAT_EQ(ground.damage, 1.0f);
    EXPECT_EQ(ground.textureStream, -1);
    EXPECT_TRUE(ground.ground);
    EXPECT_EQ(ground.navMapId, 0);

    WreckObjectDef wreck;
    EXPECT_FLOAT_EQ(wreck.lifeTime, 5.0f);
    // The value 7 has the three lowest bits set; FillFromObject writes the same value again in the
    // wreck test below.
    EXPECT_EQ(wreck.flags, 7u);
    EXPECT_FALSE(wreck.showOnHud || wreck.showOnMap || wreck.showOnMapFar);
    EXPECT_FALSE(wreck.ground);

    TerrainMeshDef mesh;
    EXPECT_EQ(mesh.team, 126);
    EXPECT_EQ(mesh.spawnMask, 0u);
    EXPECT_FALSE(mesh.ground);
    EXPECT_FLOAT_EQ(mesh.detailRepeat, 1.0f);

    PhysicsObjectDef prop;
    EXPECT_EQ(prop.shape, PhysicsObjectDef::SHAPE_MESH);
    EXPECT_TRUE(prop.ground);

    AnimatedObjectDef animated;
    EXPECT_FLOAT_EQ(animated.maxSpeed, 10.0f);
    EXPECT_FLOAT_EQ(animated.acceleration, 3.0f);
    EXPECT_TRUE(animated.ground);

    BasicHumanDef human;
    EXPECT_FLOAT_EQ(human.mass, 10.0f);
    EXPECT_FLOAT_EQ(human.rotation, 40.0f);

    DummyDef dummy;
    // A dummy makes no game object, so the null result leaves nothing to delete.
    EXPECT_EQ(dummy.NewGameObject(), nullptr);
    EXPECT_FLOAT_EQ(dummy.scl.x, 5.0f);
}

TEST_F(StaticWorldDefsTest, GroundKeyIsHiddenButStillSaved)
{
    GroundObjectDef def;
    // The property list is rebuilt before it is searched, because the checks need the ScriptValue
    // entries and not the plain members.
    def.RebuildProperties();
    ScriptValue* ground = def.FindProperty("ground");
    ASSERT_NE(ground, nullptr);
    EXPECT_FALSE(ground->shown);
    // Shown and saved are separate flags: hiding a key must not drop its value from the saved
    // text.
    EXPECT_TRUE(ground->saved);
    ASSERT_NE(def.FindProperty("texture_stream"), nullptr);
}

// Each definition is printed, parsed into a fresh instance and printed again. Equal texts mean
// that every printed value was read back, but a member that is never printed would go unnoticed.
TEST_F(StaticWorldDefsTest, PropertyTextsReadBackToTheSameText)
{
    GroundObjectDef ground;
    ground.SetName("bunker");
    ground.armor = 2.5f;
    ground.damage = 0.5f;
    ground.cullface = true;
    ground.textureStream = 3;

    PhysicsObjectDef prop;
    prop.SetName("crate");
    prop.shape = PhysicsObjectDef::SHAPE_BOX;
    prop.mass = 10.0f;

    TerrainMeshDef mesh;
    mesh.SetName("patch");
    mesh.detailRepeat = 8.0f;
    mesh.edgeTerrain = true;
    mesh.texturePath = DupScriptText("terrain/patch.png");

    AnimalObjectDef animal;
    animal.SetName("deer");
    // The name matches no configuration on purpose: it still has to survive in the text.
    animal.SetConfigName("no_such_config");

    BasicHumanDef human;
    human.SetName("soldier");
    human.noPhysics = false;
    human.weapon = 4;
    human.speedModifier = 0.5f;

    WreckObjectDef wreck;
    wreck.SetName("Wreck");
    DummyDef dummy;
    dummy.SetName("marker");
    AnimatedObjectDef animated;
    animated.SetName("boat");
    animated.speed = 2.0f;
    AnimatedBuildingDef building;
    building.SetName("mill");

    // The array only borrows the locals above; the base pointers let one loop treat all nine
    // classes alike.
    ScriptDef* defs[] = {&ground, &prop, &mesh, &animal, &human, &wreck, &dummy, &animated, &building};
    for (ScriptDef* def : defs)
    {
        SCOPED_TRACE(def->GetClassName());
        const std::string text = PrintDef(*def);
        // The copy starts from its class defaults, so a changed value such as armor 2.5 can reach
        // it only through the text.
        std::unique_ptr<ScriptDef> copy(CreateDefinitionByClassName(def->GetClassName()));
        ASSERT_NE(copy, nullptr);
        ASSERT_TRUE(ParseDef(*copy, text));
        EXPECT_EQ(PrintDef(*copy), text);
    }
    // The round trip would accept any spelling that reads back, so this pins the form itself:
    // SHAPE_BOX is written as the number 1.
    EXPECT_NE(PrintDef(prop).find("shape = 1;"), std::string::npos);
}

TEST_F(StaticWorldDefsTest, CopiesTakeOnlyWhatTheirClassCopies)
{
    // The members are set away from their defaults, so a default in the copy proves the member was
    // not copied: textureStream is 2 here and -1 in the clone.
    GroundObjectDef ground;
    ground.armor = 3.0f;
    ground.cullface = true;
    ground.textureStream = 2;
    // The unique_ptr owns the clone, and the pointer from RCast only looks at the same object.
    std::unique_ptr<ScriptDef> groundCopy(ground.Clone());
    GroundObjectDef* g = RCast<GroundObjectDef>(groundCopy.get());
    ASSERT_NE(g, nullptr);
    EXPECT_FLOAT_EQ(g->armor, 3.0f);
    EXPECT_TRUE(g->cullface);
    EXPECT_EQ(g->textureStream, -1);

    // None of the three changed values carries over: lifeTime goes from 9 back to 5, flags from 0
    // to 7 and armor from 4 to 1, although a ground object's clone does keep its armor.
    WreckObjectDef wreck;
    wreck.lifeTime = 9.0f;
    wreck.flags = 0;
    wreck.armor = 4.0f;
    std::unique_ptr<ScriptDef> wreckCopy(wreck.Clone());
    WreckObjectDef* w = RCast<WreckObjectDef>(wreckCopy.get());
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->lifeTime, 5.0f);
    EXPECT_EQ(w->flags, 7u);
    EXPECT_FLOAT_EQ(w->armor, 1.0f);

    // One class can do both: weapon 7 is copied, while speedModifier 0.25 returns to 1.
    BasicHumanDef human;
    human.weapon = 7;
    human.speedModifier = 0.25f;
    std::unique_ptr<ScriptDef> humanCopy(human.Clone());
    BasicHumanDef* h = RCast<BasicHumanDef>(humanCopy.get());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->weapon, 7);
    EXPECT_FLOAT_EQ(h->speedModifier, 1.0f);

    AnimalObjectDef animal;
    animal.SetConfigName("deer");
    animal.speed = 4.0f;
    std::unique_ptr<ScriptDef> animalCopy(animal.Clone());
    AnimalObjectDef* a = RCast<AnimalObjectDef>(animalCopy.get());
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->configName, "deer");
    EXPECT_FLOAT_EQ(a->speed, 0.0f);
}

TEST_F(StaticWorldDefsTest, AnimalWithAnUnknownConfigurationKeepsItsModel)
{
    // Declared before the animal, the model outlives the definition that holds a plain pointer to
    // it.
    std::unique_ptr<Model> model(CreateModelFromShapes({MakeBoxShape("body", 1, 1, 1)}));
    AnimalObjectDef animal;
    animal.model = model.get();
    ASSERT_TRUE(ParseDef(animal, "Config = \"no_such_config\";"));
    animal.RebuildProperties();
    // The loading hook is called by hand for the Config property; with no such configuration it
    // must leave the model pointer as it was.
    animal.OnPropertiesLoaded(animal.FindProperty("Config"), false);
    EXPECT_EQ(animal.model, model.get());
}

TEST_F(StaticWorldDefsTest, WreckIsFilledFromAnObjectWithAModelOnly)
{
    std::unique_ptr<Model> model(CreateModelFromShapes({MakeBoxShape("hull", 2, 2, 2)}));
    GroundObjectDef source;
    source.offset = 1.5f;

    GameObject object(&source);
    object.SetPosition(Vector3(10, 2, -4));
    const float yaw = 0.75f;
    object.SetOrientation(Quaternion::FromEuler(yaw, 0.0f, 0.0f));
    object.SetModel(model.get());

    WreckObjectDef wreck;
    wreck.SetName("before");
    // Zero differs from the 7 that a fill writes, so an unwanted fill would show.
    wreck.flags = 0;
    // The object has a model of its own, but that is not enough: the fill leaves the wreck
    // untouched until the source definition has one too.
    wreck.FillFromObject(&object); // the definition has no model yet
    EXPECT_STREQ(wreck.GetName(), "before");
    EXPECT_EQ(wreck.flags, 0u);
    wreck.FillFromObject(nullptr);
    EXPECT_STREQ(wreck.GetName(), "before");

    source.model = model.get();
    wreck.FillFromObject(&object);
    EXPECT_STREQ(wreck.GetName(), "Wreck");
    // Team and flags are fixed by the fill, whereas the model and offset match the source
    // definition and the position comes from the object.
    EXPECT_EQ(wreck.team, 126);
    EXPECT_EQ(wreck.flags, 7u);
    EXPECT_EQ(wreck.model, model.get());
    EXPECT_FLOAT_EQ(wreck.offset, 1.5f);
    EXPECT_FLOAT_EQ(wreck.pos.x, 10.0f);
    EXPECT_FLOAT_EQ(wreck.pos.z, -4.0f);
    // The angle went into FromEuler as its first argument and comes back in rot.y; the tolerance
    // allows for the conversion through a quaternion.
    EXPECT_NEAR(wreck.rot.y, yaw, 1e-4f);
    EXPECT_NEAR(wreck.rot.x, 0.0f, 1e-4f);
    object.SetModel(nullptr);
}
