// Animated buildings on the generated house (static body, node animation, shattering through the gib
// model) and destroyed-building models (which meshes become ruin parts, and their render kinds).
#include <gtest/gtest.h>

#include <memory>

#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameMap/Script/defs/AnimatedBuildingDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/AnimatedBuilding.h"
#include "SDK/GameObjects/BuildingModelDestroyed.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/ModelMaterial.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/Graphics/Texture/Texture2DOGL.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "GameObjects/MapObjectFixture.h"

namespace
{
// A gib model that records what the building asks of it when it shatters.
struct RecordingGibs : GameObjectModel
{
    // Called by the building as it shatters; notes the arguments instead of making any bodies.
    void CreatePartBodies(const Matrix& /*world*/, const Vector3& direction, float impulse) override
    {
        ++calls;
        lastDirection = direction;
        lastImpulse = impulse;
        // Read at the moment of the call, which is how the test proves that the building had
        // already left the physics world.
        ownerInWorld = owner && owner->IsInPhysicsWorld();
    }
    GameObject* owner = nullptr;
    int calls = 0;
    Vector3 lastDirection;
    float lastImpulse = 0.0f;
    // Starts as true, so the check for false fails if the call never comes or no longer sets it.
    bool ownerInWorld = true;
};

// Hands out a recording gib model whenever a building asks the layer for one, and remembers the
// latest so that the test can reach it.
struct RecordingLayer : GameLayer
{
    GameObjectModel* CreateGibsModel() override
    {
        made = new RecordingGibs();
        return made;
    }
    RecordingGibs* made = nullptr;
};

// Holds one building and its definition at a time, with a physics world to put the building in.
class AnimatedBuildingTest : public MapObjectTest
{
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        if (!IsSkipped())
            mode->CreatePhysicsWorld(nullptr);
    }
    void TearDown() override
    {
        // The building goes before the definition it was spawned from, and both before the base
        // takes down the rest.
        building.reset();
        def.reset();
        MapObjectTest::TearDown();
    }
    // Replaces the definition before the building, so a caller who wants a second house must reset
    // building first, or the old one would be left with a destroyed definition.
    AnimatedBuilding* House(const Vector3& at)
    {
        def = std::make_unique<AnimatedBuildingDef>();
        def->model = LoadModel("data/models/buildings/sample_house.POD");
        def->pos = at;
        building.reset(static_cast<AnimatedBuilding*>(def->SpawnObject()));
        return building.get();
    }

    std::unique_ptr<AnimatedBuildingDef> def;
    std::unique_ptr<AnimatedBuilding> building;
};
} // namespace

// Checks that the gib model shares the definition's model, that the body is one box at the
// building's place, and that PlayAnimation starts from the beginning.
TEST_F(AnimatedBuildingTest, StandsAsOneStaticBoxAroundItsModelAndPlaysItsNodeAnimationFromZero)
{
    AnimatedBuilding* house = House(Vector3(10.0f, 0.0f, -5.0f));
    ASSERT_NE(def->model, nullptr);
    ASSERT_NE(house->GetGibsModel(), nullptr);
    EXPECT_EQ(house->GetGibsModel()->model, def->model);
    EXPECT_TRUE(house->GetGibsModel()->highDetail);
    PhysicsBody* body = house->GetPhysicsBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetCollisionGroup(), AnimatedBuilding::kBodyGroup);
    EXPECT_EQ(body->GetCollisionMask(), AnimatedBuilding::kBodyMask);
    EXPECT_TRUE(body->IsKinematic());
    EXPECT_EQ(body->GetCollisionObject(), static_cast<CollisionObject*>(house));
    // The box follows the model's bounds: its world box is the model's box at the building's place.
    PhysicsShape::LocalBounds box;
    body->GetWorldBounds(box);
    // The building is neither turned nor scaled, so the centre of the model's bounds only has to
    // be moved by its position.
    const Vector3 centre = (def->model->boundsMax + def->model->boundsMin) * 0.5f + Vector3(10.0f, 0.0f, -5.0f);
    EXPECT_NEAR(box.centre.x, centre.x, 0.05f);
    EXPECT_NEAR(box.centre.y, centre.y, 0.05f);
    EXPECT_NEAR(box.centre.z, centre.z, 0.05f);

    GameObjectModel* gibs = house->GetGibsModel();
    // Set away from 0 first, so that the restart can be seen.
    gibs->nodeAnimTime = 0.7f;
    house->PlayAnimation();
    EXPECT_TRUE(gibs->nodeAnimPlaying);
    EXPECT_EQ(gibs->nodeAnimTime, 0.0f);
}

// Shatters a new house for each case and checks the order of events, the direction and the impulse
// that reach the gib model.
TEST_F(AnimatedBuildingTest, ShatterLeavesTheWorldThenThrowsDebrisTowardsThePoint)
{
    GameLayer* saved = &GetGameLayer();
    RecordingLayer layer;
    // Must be set before the house is spawned, because the building gets its gib model from the
    // layer at that time.
    SetGameLayer(&layer);
    struct Case
    {
        Vector3 point;
        Vector3 direction;
    } cases[] = {{Vector3(0, 50, 0), Vector3(0, 1, 0)},
                 {Vector3(0, 0, 0), Vector3(0, 1, 0)}, // the building's own origin: straight up
                 {Vector3(30, 0, 0), Vector3(1, 0, 0)}};
    for (const Case& c : cases)
    {
        AnimatedBuilding* house = House(Vector3());
        ASSERT_NE(layer.made, nullptr);
        layer.made->owner = house;
        house->AddToPhysicsWorld(nullptr);
        ASSERT_TRUE(house->IsInPhysicsWorld());
        house->Shatter(c.point);
        EXPECT_EQ(layer.made->calls, 1);
        EXPECT_FALSE(layer.made->ownerInWorld);
        EXPECT_NEAR(layer.made->lastDirection.x, c.direction.x, 1e-4f);
        EXPECT_NEAR(layer.made->lastDirection.y, c.direction.y, 1e-4f);
        EXPECT_NEAR(layer.made->lastDirection.z, c.direction.z, 1e-4f);
        EXPECT_EQ(layer.made->lastImpulse, AnimatedBuilding::kShatterImpulse);
        // Frees the house while its definition still exists; the next House call replaces that
        // definition first.
        building.reset();
    }
    // The layer lives on this function's stack, so the global pointer must not keep it after the
    // test.
    SetGameLayer(saved);
}

// Loads a destroyed house and checks that its parts have no mesh to show until they are set
// damaged.
TEST_F(AnimatedBuildingTest, RuinsAreTheDmgOffMeshesShownOnlyWhenDamaged)
{
    Model* ruins = LoadModel("data/models/buildings/sample_house_destroyed.POD");
    ASSERT_NE(ruins, nullptr);
    BuildingModelDestroyed model;
    model.Load(ruins);
    ASSERT_EQ(model.parts.Length(), 2);
    for (ModelPart* part : model.parts)
    {
        ASSERT_NE(part->highDamagedMesh, nullptr);
        // rfind with position 0 can only match at the start, so this asks whether the name begins
        // with "dmg_off".
        EXPECT_EQ(std::string(part->highDamagedMesh->name).rfind("dmg_off", 0), 0u);
        EXPECT_EQ(part->currentMesh, nullptr);
    }
    model.SetPartsDamaged(true);
    for (ModelPart* part : model.parts)
        EXPECT_EQ(part->currentMesh, part->highDamagedMesh);
    // A null model only keeps high detail.
    model.Load(nullptr);
    // Both parts of the first load are still there: loading null does not empty the list.
    EXPECT_EQ(model.parts.Length(), 2);
    EXPECT_TRUE(model.highDetail);
}

// Builds one box per case, gives each a texture with a set name and format, and checks the kind of
// part that Load makes of it.
TEST(BuildingModelDestroyed, TextureNamesDecideKindsOnlyForTheirFormats)
{
    // The rows are meant to be read against each other: "_ah" gives alpha with format 9 but opaque
    // with format 1, unless the texture is also marked greyAlpha.
    struct Case
    {
        const char* mesh;
        const char* texture;
        int format;
        int kind;
        bool greyAlpha = false; // an RGBA8 file of grey pixels, stored as grey and alpha (RG8)
    } cases[] = {
        {"dmg_off_window", "a_ah.png", 9, PART_KIND_ALPHA},
        {"dmg_off_pane", "b_ah.png", 1, PART_KIND_OPAQUE},
        {"dmg_off_lamp", "c_em.png", 16, PART_KIND_EMISSIVE},
        {"dmg_off_em_light", "d.png", 1, PART_KIND_EMISSIVE}, // the mesh name alone
        {"dmg_off_glass", "e_al.png", 18, PART_KIND_ALPHA},
        {"dmg_off_roof", "f_oh.png", 6, PART_KIND_OPAQUE},
        {"dmg_off_sign", "g_ah.png", 1, PART_KIND_ALPHA, true},
    };
    std::vector<ShapeMesh> shapes;
    for (const Case& c : cases)
    {
        shapes.push_back(MakeBoxShape(c.mesh, 1, 1, 1));
        shapes.back().texture = c.texture;
    }
    // Its name lacks the "dmg_off" start, so it must not become a part: eight shapes, seven parts.
    shapes.push_back(MakeBoxShape("wall", 1, 1, 1));
    std::unique_ptr<Model> model(CreateModelFromShapes(shapes));
    std::vector<std::unique_ptr<Texture2DOGL>> textures;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        textures.push_back(std::make_unique<Texture2DOGL>());
        textures.back()->SetFileName(cases[i].texture);
        textures.back()->format = TextureFormat(cases[i].format);
        textures.back()->greyAlpha = cases[i].greyAlpha;
        // Meshes keep the order of the shapes, so index i is the mesh of case i; the wall at the
        // end gets no texture.
        ASSERT_NE(model->meshes[i].GetMaterial(), nullptr);
        model->meshes[i].GetMaterial()->texture = textures.back().get();
    }
    {
        // An inner scope, so the ruins are gone before the textures are taken off the model they
        // were loaded from.
        BuildingModelDestroyed ruins;
        ruins.Load(model.get());
        ASSERT_EQ(ruins.parts.Length(), int(std::size(cases)));
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(ruins.parts[int(i)]->kind, cases[i].kind) << cases[i].mesh;
    }
    // textures is declared after model and so destroyed before it; clearing the pointers keeps the
    // materials from referring to textures that no longer exist.
    for (uint32_t i = 0; i < model->meshCount; ++i)
        if (model->meshes[i].GetMaterial())
            model->meshes[i].GetMaterial()->texture = nullptr;
}
