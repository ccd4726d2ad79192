// The game's static world: bases, repair points, buildings, flags, guns and mines as definitions (defaults,
// copies, text form, models), and buildings and guns dying into the shared wreck.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/GameMap/Script/defs/BuildingDef.h"
#include "Game/GameMap/Script/defs/FlagDef.h"
#include "Game/GameMap/Script/defs/GameBaseDef.h"
#include "Game/GameMap/Script/defs/GroundCanonDef.h"
#include "Game/GameMap/Script/defs/MineDef.h"
#include "Game/GameObjects/BuildingObject.h"
#include "Game/GameObjects/FlagModel.h"
#include "Game/GameObjects/FlagObject.h"
#include "Game/GameObjects/GroundCanonObject.h"
#include "Game/GameObjects/MineObjects.h"
#include "Game/GameObjects/PhysicsGibsModel.h"
#include "SDK/GameObjects/ModelPart.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"
#include "SDK/GameMap/Script/defs/WreckObjectDef.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/WreckObject.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Water/Water.h"
#include "GameObjects/MapObjectFixture.h"
#include "support/FrameStep.h"

namespace
{
// Writes the definition's properties as script text into a 32768-character buffer and returns them
// as a string of its own, so the buffer can go at the end of the call. A writer that reports
// failure marks the test as failed but does not stop it.
std::string PrintDef(ScriptDef& def)
{
    std::unique_ptr<char[]> text(new char[32768]);
    ScriptWriter writer(text.get(), 32768);
    EXPECT_TRUE(def.WriteProperties(writer));
    return text.get();
}

// Reads the text into an existing definition. The result is the parser's verdict, so callers
// assert it before they look at the fields; keys that the text leaves out are not reset here.
bool ParseDef(ScriptDef& def, const std::string& text)
{
    ScriptReader reader;
    reader.SetText("def", text.c_str());
    return def.ParseProperties(reader);
}

// A null model or a model without a file name gives "", so a model that did not load shows up as a
// name mismatch instead of a crash.
const char* ModelName(const Model* model) { return model && model->fileName ? model->fileName : ""; }

// Holds the global frame time at kStep for the length of a test, so that counts of Update() calls
// can be turned into seconds, and drops the shared link pool and definition prototypes afterwards
// so that nothing carries over to the next test.
class StaticWorldTest : public MapObjectTest
{
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        if (IsSkipped())
            return;
        // Saved after the skip check: a skipped test leaves savedStep at 0 and the frame time as
        // it was.
        savedStep = FrameTime;
        FrameTime = kStep;
    }
    void TearDown() override
    {
        // The same condition as in SetUp. Restoring after a skip would write the initial 0 into
        // FrameTime.
        if (!IsSkipped())
            FrameTime = savedStep;
        // This and the prototype clean-up run for skipped tests too. The pool is reset before the
        // base class tears down, the prototypes are destroyed after it.
        LinkPool::Reset();
        MapObjectTest::TearDown();
        DestroyDefinitionPrototypes();
    }
    float savedStep = 0.0f;
};
} // namespace

TEST_F(StaticWorldTest, FlagShowsItsTeamsColourFromEachSide)
{
    // With team and side both 0 or 1, equal numbers give blue and different ones red; any other
    // team or side gives neutral, as 1 with 7 or 126 with 1 do. One flag goes through all the
    // rows, so each row also checks the change from the colour before it.
    const struct
    {
        int team;
        int side;
        FlagDef::FlagColour colour;
    } rows[] = {
        {0, 0, FlagDef::FLAG_BLUE}, {0, 1, FlagDef::FLAG_RED},     {0, 2, FlagDef::FLAG_NEUTRAL},
        {1, 0, FlagDef::FLAG_RED},  {1, 1, FlagDef::FLAG_BLUE},    {1, 7, FlagDef::FLAG_NEUTRAL},
        {5, 0, FlagDef::FLAG_NEUTRAL}, {126, 1, FlagDef::FLAG_NEUTRAL},
    };
    FlagDef flag;
    // The state before any team or side is set: neutral, in the large form.
    EXPECT_STREQ(ModelName(flag.model), FlagDef::ModelFile(FlagDef::FLAG_NEUTRAL, true));
    for (const auto& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "team " << row.team << " side " << row.side);
        EXPECT_EQ(FlagDef::ColourFor(row.team, row.side), row.colour);
        flag.SetFlagSide(row.side);
        flag.SetTeam(row.team);
        ASSERT_NE(flag.model, nullptr);
        // The definition's general model is the large one; the small one is chosen for the same
        // colour but kept apart.
        EXPECT_EQ(flag.model, flag.largeModel);
        EXPECT_STREQ(ModelName(flag.largeModel), FlagDef::ModelFile(row.colour, true));
        EXPECT_STREQ(ModelName(flag.smallModel), FlagDef::ModelFile(row.colour, false));
    }
}

// The marker keeps the flag's x and z and adds the height of the model's bounds centre to its y. A
// flag at y = 2 whose centre lies at 3 would have its marker at 5.
TEST_F(StaticWorldTest, FlagMarkerStandsAtItsModelsCentreHeight)
{
    FlagDef def;
    def.SetTeam(0);
    ASSERT_NE(def.largeModel, nullptr);
    FlagObject flag(&def);
    flag.Init();
    flag.SetPosition(Vector3(5.0f, 2.0f, -7.0f));
    Vector3 marker;
    flag.GetPositionCopy(marker);
    EXPECT_NEAR(marker.x, 5.0f, 1e-4f);
    EXPECT_NEAR(marker.y, 2.0f + def.largeModel->boundsCentre.y, 1e-4f);
    EXPECT_NEAR(marker.z, -7.0f, 1e-4f);
    // With a centre at height 0 the check of y above would hold even if the offset were never
    // added.
    EXPECT_GT(def.largeModel->boundsCentre.y, 0.0f) << "the staff stands on its foot";
}

TEST_F(StaticWorldTest, MineFieldModelAndScaleFollowItsShape)
{
    MineFieldDef field;
    // Both models must exist, or the comparisons in the loop could pass by matching null with
    // null.
    ASSERT_NE(field.sphereModel, nullptr);
    ASSERT_NE(field.boxModel, nullptr);
    // The shape can be given by name or by number: 1 is the box, and an unknown number such as 7
    // ends as a sphere. The rows go from box to sphere and back on one field, so both changes are
    // covered.
    const struct
    {
        const char* text;
        bool box;
    } rows[] = {{"shape = BOX;", true}, {"shape = SPHERE;", false}, {"shape = 7;", false}, {"shape = 1;", true}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.text);
        ASSERT_TRUE(ParseDef(field, row.text));
        EXPECT_EQ(field.model, row.box ? field.boxModel : field.sphereModel);
        EXPECT_EQ(field.HasUniformScale(), !row.box);
        // The property table holds its own "uniform" flag for the scale, so it is rebuilt after
        // the shape changes and before the flag is read.
        field.RebuildProperties();
        ASSERT_NE(field.FindProperty("scl"), nullptr);
        EXPECT_EQ(field.FindProperty("scl")->uniform, !row.box);
    }
}

TEST_F(StaticWorldTest, AWaterMineRidesTheWavesWhereItFloatsAndALandMineLiesAsPlaced)
{
    MineDef landDef;
    landDef.water = false;
    MineObject land(&landDef);
    land.SetTransform(MakeTranslationMatrix(Vector3(10.0f, 2.0f, 20.0f)));
    const Matrix placed = land.GetTransform();
    const Matrix landDrawn = land.GetDrawTransform();
    // A land mine is drawn with exactly the matrix it was placed with, so all sixteen elements are
    // compared, not just the height.
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(landDrawn.m[i], placed.m[i]) << i;

    MineDef seaDef;
    seaDef.water = true;
    MineObject mine(&seaDef);
    mine.SetTransform(MakeTranslationMatrix(Vector3(30.0f, 0.0f, 40.0f)));
    mine.CreateModel();
    const Model* model = mine.GetModel();
    // The upper edge of the model's bounds: centre plus half the height. Bounds from -0.5 to 1.5
    // have their centre at 0.5, so top = 0.5 + 1.0 = 1.5. The mine is drawn this far below the
    // surface, which brings its top level with the water.
    const float top = model ? model->boundsCentre.y + (model->boundsMax.y - model->boundsMin.y) * 0.5f : 0.0f;
    ASSERT_EQ(Water::GetCurrent(), nullptr);
    EXPECT_NEAR(mine.GetDrawTransform().m[13], -top, 1e-4f) << "without water the sea level is 0";
    {
        // The water is never handed to the mine, which has to find the current one by itself. The
        // block ends the water's life before the fixture tears down.
        Water water;
        water.waveAmplitude = 2.0f;
        water.waveTime = 1.0f;
        // At (30, 40): |2 frac(0.7 + 0.25) - 1| = 0.9 of the amplitude; at (60, 40) 0.5 of it.
        const struct
        {
            float x, z, surface;
        } rows[] = {{30.0f, 40.0f, 1.8f}, {60.0f, 40.0f, 1.0f}};
        for (const auto& row : rows)
        {
            // The mine is placed at height 0 both times, so the difference in drawn height comes
            // from the waves: 0.9 * 2 = 1.8 at the first place and 0.5 * 2 = 1.0 at the second.
            mine.SetTransform(MakeTranslationMatrix(Vector3(row.x, 0.0f, row.z)));
            const Matrix drawn = mine.GetDrawTransform();
            EXPECT_NEAR(drawn.m[13], row.surface - top, 1e-3f) << row.x;
            EXPECT_FLOAT_EQ(drawn.m[12], row.x);
            EXPECT_FLOAT_EQ(drawn.m[14], row.z);
        }
    }
}

TEST_F(StaticWorldTest, DefinitionsStartFromTheirDefaultsAndCopyWhatTheirClassCopies)
{
    BuildingDef building;
    EXPECT_EQ(building.navMapId, 1);
    building.armor = 3.0f;
    building.destroyedModel = LoadModel("data/models/buildings/sample_house_destroyed.POD");
    building.tagValue = 9;
    // A clone is not a full copy. The tag value comes along, while the armour returns to its
    // default of 1 instead of 3 and the destroyed model stays null although the source has one.
    std::unique_ptr<ScriptDef> copy(building.Clone());
    BuildingDef* b = RCast<BuildingDef>(copy.get());
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->armor, 1.0f);
    EXPECT_EQ(b->destroyedModel, nullptr);
    EXPECT_EQ(b->booleanDamageModel, nullptr);
    EXPECT_EQ(b->tagValue, 9);

    GroundCanonDef gun;
    EXPECT_STREQ(ModelName(gun.model), "data/models/others/placeholder.POD");
    ASSERT_TRUE(ParseDef(gun, "model = \"data/models/ground/bunker.POD\"; weaponId = 4;"));
    EXPECT_STREQ(ModelName(gun.model), "data/models/ground/bunker.POD");
    // Clear() has to undo what was parsed: the model goes back to the placeholder and the weapon
    // from 4 to 1.
    gun.Clear();
    EXPECT_STREQ(ModelName(gun.model), "data/models/others/placeholder.POD");
    EXPECT_EQ(gun.weaponId, 1);
    ArtileryDef artillery;
    EXPECT_EQ(artillery.weaponLevel, 1);
    EXPECT_STREQ(artillery.GetKeyword(), "artilery");

    GameBaseDef base;
    EXPECT_EQ(base.team, 126);
    EXPECT_EQ(base.spawnMask, 6u);
    EXPECT_FALSE(base.spawnAtStart);
    // FindProperty() is asked after the table is built. A base still lists its model but does not
    // save it, whereas "actor_ID" is not in its table at all.
    base.RebuildProperties();
    EXPECT_FALSE(base.FindProperty("model")->saved);
    EXPECT_TRUE(base.FindProperty("SpawnGameModeMask")->saved);
    EXPECT_EQ(base.FindProperty("actor_ID"), nullptr);

    BaseRepairDef repair;
    EXPECT_FLOAT_EQ(repair.repairSpeed, 0.0f);
    ASSERT_NE(repair.body, nullptr);
    repair.RenderEditor(0); // without a device: nothing

    MineDef mine;
    mine.effect = DupScriptText("mine_splash.psc");
    std::unique_ptr<ScriptDef> mineCopy(mine.Clone());
    MineDef* m = RCast<MineDef>(mineCopy.get());
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->effect, nullptr);
    // The effect text must be duplicated, not shared: equal content at a different address. With
    // one pointer in two definitions, changing or releasing the text of one would reach into the
    // other.
    EXPECT_NE(m->effect, mine.effect);
    EXPECT_STREQ(m->effect, "mine_splash.psc");
}

// Each definition is written, read into a fresh one of its class and written again. Equal texts
// mean that what the writer puts out, the parser takes back. Fields are set away from their
// defaults first, since a value lost in reading would otherwise be replaced by the same default
// and go unnoticed.
TEST_F(StaticWorldTest, PropertyTextsReadBackToTheSameText)
{
    BuildingDef building;
    building.SetName("house");
    building.destroyedModel = LoadModel("data/models/buildings/sample_house_destroyed.POD");
    building.disapearOnDeath = true;
    FlagDef flag;
    flag.SetName("flag");
    GroundCanonDef gun;
    gun.SetName("gun");
    gun.weaponId = 3;
    ArtileryDef artillery;
    artillery.SetName("artillery");
    GameBaseDef base;
    base.SetName("base");
    base.radius = 80.0f;
    base.customIndex = 2;
    BaseRepairDef repair;
    repair.SetName("repair");
    repair.repairSpeed = 12.0f;
    repair.team = 1;
    MineDef mine;
    mine.SetName("mine");
    mine.water = false;
    mine.effect = DupScriptText("mine_splash.psc");
    MineFieldDef field;
    field.SetName("field");
    field.shape = MineFieldDef::SHAPE_BOX;

    ScriptDef* defs[] = {&building, &flag, &gun, &artillery, &base, &repair, &mine, &field};
    for (ScriptDef* def : defs)
    {
        SCOPED_TRACE(def->GetClassName());
        const std::string text = PrintDef(*def);
        std::unique_ptr<ScriptDef> copy(CreateDefinitionByClassName(def->GetClassName()));
        ASSERT_NE(copy, nullptr);
        ASSERT_TRUE(ParseDef(*copy, text));
        EXPECT_EQ(PrintDef(*copy), text);
    }
    // The comparison above cannot notice a key that the writer leaves out, as it would be missing
    // from both texts. These two lines look for the keys themselves; the shape is written as a
    // number although the parser also takes its name.
    EXPECT_NE(PrintDef(repair).find("team = 1;"), std::string::npos);
    EXPECT_NE(PrintDef(field).find("shape = 1;"), std::string::npos);
}

// Follows a building without a ruin model through its states: damage, destroyed while it sinks,
// wreck, and then the wreck object's own life until it is removed.
TEST_F(StaticWorldTest, BuildingShotToNothingSinksThenLeavesAWreckThatSinksAway)
{
    // The world and the prototypes come before the first object: the wreck is later looked up
    // through the wreck prototype.
    mode->CreatePhysicsWorld(nullptr);
    BuildDefinitionPrototypes();
    BuildingDef def;
    def.SetName("house");
    def.model = LoadModel("data/models/buildings/sample_house.POD");
    def.startLife = def.maxLife = 100.0f;
    def.SetPosition(Vector3(5, 0, 5));
    BuildingObject* house = static_cast<BuildingObject*>(mode->CreateObject(&def, nullptr));
    ASSERT_NE(house, nullptr);
    EXPECT_EQ(house->GetIconFrame(0), 156);

    // Damage of 1000 against a life of 100. The new state is read after UpdateObjectState(), which
    // acts on the life that is left.
    house->ApplyDamage(1000.0f);
    mode->UpdateObjectState(house);
    ASSERT_EQ(house->GetState(), GAMEOBJECT_DESTROYED);
    int steps = 0;
    // The limit of 480 steps, twenty seconds at 24 steps a second, keeps a building that never
    // leaves this state from hanging the test; the assertion after the loop then fails.
    while (house->GetState() == GAMEOBJECT_DESTROYED && steps < 24 * 20)
    {
        house->Update();
        ++steps;
    }
    ASSERT_EQ(house->GetState(), GAMEOBJECT_WRECK);
    // The tolerance of 0.1 s leaves room for two steps of 1/24 s (0.083 s) but not for three
    // (0.125 s).
    EXPECT_NEAR(steps * kStep, BuildingObject::kDeathTime, 0.1f);
    // A depth is compared with a time: the building sinks one unit a second, so the two numbers
    // agree.
    EXPECT_NEAR(house->GetSunkDepth(), BuildingObject::kSinkTime, 0.1f);

    // The wreck is not returned by the building. It is reached through the shared prototype, whose
    // object is the wreck just made.
    WreckObjectDef* shared = RCast<WreckObjectDef>(GetWreckPrototype());
    ASSERT_NE(shared, nullptr);
    WreckObject* wreck = static_cast<WreckObject*>(shared->GetObject());
    ASSERT_NE(wreck, nullptr);
    EXPECT_EQ(wreck->GetModel(), def.model);
    EXPECT_FLOAT_EQ(wreck->GetPosition().x, 5.0f);
    EXPECT_EQ(wreck->GetWreckFlags() & WreckObjectDef::kSinkAfterLife, WreckObjectDef::kSinkAfterLife);
    steps = 0;
    // The wreck is updated by hand, for at most sixty seconds. Reaching the limit leaves it alive
    // and fails the check for the removed state.
    while (wreck->GetState() == GAMEOBJECT_ALIVE && steps < 24 * 60)
    {
        wreck->Update();
        ++steps;
    }
    EXPECT_EQ(wreck->GetState(), GAMEOBJECT_REMOVED);
}

// Setting the wreck state directly skips damage and sinking, so what is tested is just what the
// change of state leaves behind.
TEST_F(StaticWorldTest, DisappearingBuildingAndDyingGunLeaveTheirOwnRemains)
{
    mode->CreatePhysicsWorld(nullptr);
    BuildDefinitionPrototypes();
    WreckObjectDef* shared = RCast<WreckObjectDef>(GetWreckPrototype());
    ASSERT_NE(shared, nullptr);

    BuildingDef vanishing;
    vanishing.model = LoadModel("data/models/buildings/sample_house.POD");
    vanishing.disapearOnDeath = true;
    GameObject* house = mode->CreateObject(&vanishing, nullptr);
    ASSERT_NE(house, nullptr);
    house->SetState(GAMEOBJECT_WRECK);
    // This has to come before the gun dies: the null shows that the vanishing building made no
    // wreck, and the gun's wreck then fills the same shared place.
    EXPECT_EQ(shared->GetObject(), nullptr);

    GroundCanonDef gunDef;
    gunDef.model = LoadModel("data/models/ground/bunker.POD");
    gunDef.SetPosition(Vector3(-3, 0, 7));
    GameObject* gun = mode->CreateObject(&gunDef, nullptr);
    ASSERT_NE(gun, nullptr);
    EXPECT_EQ(gun->GetIconFrame(0), 156);
    gun->SetState(GAMEOBJECT_WRECK);
    ASSERT_NE(shared->GetObject(), nullptr);
    EXPECT_EQ(shared->GetObject()->GetModel(), gunDef.model);
    EXPECT_FLOAT_EQ(shared->GetObject()->GetPosition().z, 7.0f);
}

namespace
{
// The named meshes of a loaded (shared) model lose their triangles while it lives: a mesh no shape can be
// made from.
struct TrianglesTakenAway
{
    // A null model is accepted and leaves the list empty, so a caller can declare the guard
    // whether or not it wants meshes emptied.
    TrianglesTakenAway(Model* model, const char* pattern)
    {
        if (model)
            for (Mesh* mesh : model->FindMeshes(pattern))
            {
                // The count is stored before it is cleared; the index data itself is not touched,
                // so putting the count back restores the mesh.
                kept.emplace_back(mesh, mesh->indexCount);
                mesh->indexCount = 0;
            }
    }
    // The model is shared by whoever loads the same file, so later rows and tests would meet the
    // emptied meshes if the counts were not put back, also when an assertion leaves the test
    // early.
    ~TrianglesTakenAway()
    {
        for (auto& [mesh, count] : kept)
            mesh->indexCount = count;
    }
    // Each changed mesh with its former index count. Tests also use it to see which meshes the
    // pattern found.
    std::vector<std::pair<Mesh*, uint32_t>> kept;
};
} // namespace

TEST_F(StaticWorldTest, BuildingWithARuinModelFallsToARuinThatCollidesWithItsBrokenPieces)
{
    mode->CreatePhysicsWorld(nullptr);
    BuildDefinitionPrototypes();
    struct Row
    {
        const char* ruin;
        bool emptyPieces; // its "dmg_off" meshes have no triangles
        // The first row has usable pieces and expects two children; the other two fall back to the
        // single bounds box.
        int children;     // of the ruin's compound shape
    };
    // The ruin's "dmg_off" mesh; without one, or with none a shape can be made from, the ruin's bounds box.
    for (const Row& row : {Row{"data/models/buildings/sample_house_destroyed.POD", false, 2},
                           Row{"data/models/buildings/sample_house.POD", false, 1},
                           Row{"data/models/buildings/sample_house_destroyed.POD", true, 1}})
    {
        SCOPED_TRACE(std::string(row.ruin) + (row.emptyPieces ? " without triangles in its pieces" : ""));
        BuildingDef def;
        def.SetName("house");
        def.model = LoadModel("data/models/buildings/sample_house.POD");
        def.destroyedModel = LoadModel(row.ruin);
        ASSERT_NE(def.destroyedModel, nullptr);
        // Emptied before the building is destroyed, because the ruin's shape is made at that
        // moment. The guard lives to the end of the row and then gives the triangles back.
        TrianglesTakenAway emptied(row.emptyPieces ? def.destroyedModel : nullptr, "dmg_off*");
        if (row.emptyPieces)
        {
            // If the pattern matched nothing, this row would be the first row again under another
            // name.
            ASSERT_FALSE(emptied.kept.empty());
        }
        def.startLife = def.maxLife = 100.0f;
        def.SetPosition(Vector3(5, 0, 5));
        BuildingObject* house = static_cast<BuildingObject*>(mode->CreateObject(&def, nullptr));
        ASSERT_NE(house, nullptr);
        ASSERT_NE(house->GetDestroyedModel(), nullptr);
        house->ApplyDamage(1000.0f);
        mode->UpdateObjectState(house);
        ASSERT_EQ(house->GetState(), GAMEOBJECT_DESTROYED);
        // Kept so that the check after the second destruction can tell the same body from a newly
        // made one.
        PhysicsBody* ruinBody = house->GetPhysicsBody();
        ASSERT_NE(ruinBody, nullptr);
        ASSERT_NE(house->GetShape(), nullptr);
        EXPECT_EQ(house->GetShape()->GetChildCount(), row.children);
        EXPECT_EQ(ruinBody->GetCollisionGroup(), BuildingObject::kRuinGroup);
        // A ruin stays a ruin: it neither sinks nor passes to state 2, and a second destruction does nothing.
        const float height = house->GetTransform().m[13];
        // Ten seconds of updates, in which a building without a ruin model would be sinking.
        for (int i = 0; i < 24 * 10; ++i)
            house->Update();
        EXPECT_EQ(house->GetState(), GAMEOBJECT_DESTROYED);
        EXPECT_FLOAT_EQ(house->GetTransform().m[13], height);
        house->SetState(GAMEOBJECT_WRECK);
        EXPECT_EQ(house->GetState(), GAMEOBJECT_DESTROYED);
        EXPECT_EQ(house->GetPhysicsBody(), ruinBody);
        // Taken out of the mode before it is deleted, so the mode is not left with a dangling
        // pointer. Both happen inside the row because the definition the house was made from goes
        // out of scope at its end.
        mode->RemoveObject(house);
        delete house;
    }
}

TEST_F(StaticWorldTest, GibsModelBreaksIntoARuinAPieceAndThrownDebris)
{
    mode->CreatePhysicsWorld(nullptr);
    Model* model = LoadModel("data/models/ground/house_gibs.POD");
    ASSERT_NE(model, nullptr);
    PhysicsGibsModel gibs;
    gibs.Load(model);
    // The counts below rest on this number: one intact part without a body, two static ones and
    // four pieces of debris.
    ASSERT_EQ(gibs.parts.Length(), 7); // intact, ruin, piece, four debris
    for (ModelPart* part : gibs.parts)
        EXPECT_EQ(part->body, nullptr) << "nothing has a body before the break";
    Matrix placement = Matrix::MakeScaleTranslation(Vector3(1, 1, 1), Vector3(10, 0, 0));
    // The placement moves the parts to x = 10 without scaling, and the direction points along +z,
    // which is why the debris is checked for a positive z velocity.
    gibs.CreatePartBodies(placement, Vector3(0, 0, 2), 50.0f);
    EXPECT_TRUE(gibs.IsBroken());
    int staticBodies = 0, debris = 0;
    for (int i = 0; i < gibs.parts.Length(); ++i)
    {
        ModelPart* part = gibs.parts[i];
        if (gibs.GetPartRole(i) == PhysicsGibsModel::ROLE_INTACT)
        {
            EXPECT_EQ(part->body, nullptr);
            continue;
        }
        ASSERT_NE(part->body, nullptr) << i;
        if (gibs.GetPartRole(i) == PhysicsGibsModel::ROLE_DEBRIS)
        {
            ++debris;
            EXPECT_GT(part->body->GetLinearVelocity().z, 0.0f) << "thrown along the direction";
        }
        else
            ++staticBodies;
    }
    EXPECT_EQ(staticBodies, 2);
    EXPECT_EQ(debris, 4);

    // A piece no shape can be made from gets no body; the others break as before.
    TrianglesTakenAway emptied(model, "gibs_0");
    // Exactly one mesh must be emptied, since the expected counts are one piece without a body and
    // 4 - 1 = 3 with one.
    ASSERT_EQ(emptied.kept.size(), 1u);
    PhysicsGibsModel partly;
    // A second instance of the same shared model, loaded and broken while the mesh is empty; the
    // first one already has its bodies.
    partly.Load(model);
    partly.CreatePartBodies(placement, Vector3(0, 0, 2), 50.0f);
    int bodies = 0, shapeless = 0;
    for (int i = 0; i < partly.parts.Length(); ++i)
    {
        if (partly.GetPartRole(i) != PhysicsGibsModel::ROLE_DEBRIS)
            continue;
        ModelPart* part = partly.parts[i];
        // Parts point at the meshes of the shared model, so comparing pointers finds the emptied
        // piece without relying on its index.
        if (part->currentMesh == emptied.kept[0].first)
        {
            ++shapeless;
            EXPECT_EQ(part->body, nullptr);
        }
        else if (part->body)
            ++bodies;
    }
    EXPECT_EQ(shapeless, 1);
    EXPECT_EQ(bodies, 3);
}

TEST_F(StaticWorldTest, PoleFlagPlaysItsFramesInTurnAndRisesWithTheHold)
{
    Model* model = LoadModel("data/models/gameplay/domination_base.POD");
    ASSERT_NE(model, nullptr);
    FlagModel flag;
    flag.Load(model);
    const int n = flag.GetClothFrameCount();
    ASSERT_EQ(n, 8) << "the eight \"flag\" frames";
    for (int i = 0; i < n; ++i)
        EXPECT_FALSE(flag.GetClothFrame(i)->visible) << "hidden until the first step";

    // n frames a second, one at a time, each for its share of the second; the clock wraps at the count.
    const Matrix world;
    std::vector<int> shown;
    // 48 steps are two seconds. At eight frames a second each frame stays for 24 / 8 = 3 steps, so
    // the cloth goes round twice.
    for (int step = 0; step < 48; ++step)
    {
        flag.Update(world);
        int visible = 0;
        for (int i = 0; i < n; ++i)
            visible += flag.GetClothFrame(i)->visible ? 1 : 0;
        EXPECT_EQ(visible, 1) << step;
        shown.push_back(flag.GetVisibleFrame());
        EXPECT_GE(flag.GetClothClock(), 0.0f);
        EXPECT_LT(flag.GetClothClock(), float(n));
    }
    // In turn: each change moves on by one frame; over two seconds every frame shows about 2 * 24 / n steps
    // (the clock is a float sum of the steps, so a frame may gain or lose a step at a boundary).
    for (size_t k = 1; k < shown.size(); ++k)
        EXPECT_TRUE(shown[k] == shown[k - 1] || shown[k] == (shown[k - 1] + 1) % n) << k;
    // With n = 8 the expected count is 2 * 24 / 8 = 6 steps for each frame, and 5 to 7 are
    // accepted.
    for (int i = 0; i < n; ++i)
    {
        const long count = std::count(shown.begin(), shown.end(), i);
        EXPECT_GE(count, 2 * 24 / n - 1) << "frame " << i;
        EXPECT_LE(count, 2 * 24 / n + 1) << "frame " << i;
    }

    // The shown frame hangs at 40 % of its rest height at raise 0 and at the top at raise 1; a raise outside
    // 0..1 (or not a number) is held in range.
    const struct
    {
        // The factor runs in a straight line from 0.4 to 1: 0.4 + 0.6 * raise, so 0.5 gives 0.7. A
        // raise of -2 or not a number counts as 0, and 3 counts as 1.
        float raise;
        float factor;
    } rows[] = {{0.0f, 0.4f}, {0.5f, 0.7f}, {1.0f, 1.0f}, {-2.0f, 0.4f}, {3.0f, 1.0f}, {std::nanf(""), 0.4f}};
    for (const auto& row : rows)
    {
        // The raise shows after the next Update(). That call also moves the cloth clock on, so the
        // visible frame is asked for afterwards and may differ from row to row.
        flag.SetRaise(row.raise);
        flag.Update(world);
        ModelPart* frame = flag.GetClothFrame(flag.GetVisibleFrame());
        ASSERT_NE(frame, nullptr);
        ASSERT_NE(frame->currentMesh, nullptr);
        // The untouched height comes from the mesh, not from the part's rest matrix, which already
        // has the factor in it.
        const float restHeight = frame->currentMesh->localTransform.m[13];
        EXPECT_NEAR(frame->rest.m[13], row.factor * restHeight, 1e-4f) << row.raise;
    }
}
