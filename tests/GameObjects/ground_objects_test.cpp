// Ground objects, wrecks and physics props on the generated models: which collision shape a model gives,
// the body each object stands in, the wreck's sinking and hop, and a prop falling onto the ground.
#include <gtest/gtest.h>

#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include <cmath>
#include <algorithm>
#include <memory>
#include <vector>

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/GroundObjectDef.h"
#include "SDK/GameMap/Script/defs/PhysicsObjectDef.h"
#include "SDK/GameMap/Script/defs/WreckObjectDef.h"
#include "SDK/GameObjects/GameObjectModel.h"
#include "SDK/GameObjects/GroundObject.h"
#include "SDK/GameObjects/PhysicsObject.h"
#include "SDK/GameObjects/WreckObject.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "GameObjects/MapObjectFixture.h"
#include "support/FrameStep.h"

namespace
{
// Runs each test in a mode with a physics world and a fixed frame time. A test takes a def from
// NewDef, sets its fields and passes it to Spawn, which puts the object into the world. The
// fixture owns both, so the raw pointers it returns hold until TearDown.
class GroundObjectsTest : public MapObjectTest
{
protected:
    void SetUp() override
    {
        MapObjectTest::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked here
        // before the mode is used.
        if (IsSkipped())
            return;
        mode->CreatePhysicsWorld(nullptr);
        savedStep = FrameTime;
        FrameTime = kStep;
    }
    // Objects go first, while the defs they were spawned from and the mode with its physics world
    // still exist; the base comes last.
    void TearDown() override
    {
        FrameTime = savedStep;
        objects.clear();
        defs.clear();
        MapObjectTest::TearDown();
    }
    // The def's fields must be set before Spawn, which builds the object from them. A null file
    // name leaves the def without a model.
    template <typename Def> Def* NewDef(const char* modelFile, const Vector3& at)
    {
        Def* def = new Def();
        def->model = modelFile ? LoadModel(modelFile) : nullptr;
        def->pos = at;
        defs.emplace_back(def);
        return def;
    }
    // The cast is unchecked: Object must be the type this def really spawns. The object is owned
    // before it enters the physics world.
    template <typename Object> Object* Spawn(ObjectDef* def)
    {
        GameObject* object = def->SpawnObject();
        objects.emplace_back(object);
        object->AddToPhysicsWorld(nullptr);
        return static_cast<Object*>(object);
    }

    float savedStep = 0.0f;
    std::vector<std::unique_ptr<ObjectDef>> defs;
    std::vector<std::unique_ptr<GameObject>> objects;
};
} // namespace

TEST_F(GroundObjectsTest, ModelsGiveAHullOnlyWithABodyCollisionMesh)
{
    const struct
    {
        const char* file;
        bool compound;
        int children;
        bool hullOfBodyCollision;
    } rows[] = {
        {"data/models/ground/bunker.POD", false, 0, true}, // "body_collision": its hull
        {"data/models/ground/rocks.POD", true, 2, false},   // two "oh_" meshes
        {"data/models/props/crate.POD", true, 1, false},    // neither: the bounds box
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.file);
        Model* model = LoadModel(row.file);
        ASSERT_NE(model, nullptr);
        std::unique_ptr<PhysicsShape> shape(CreateShapeFromModel(model, true));
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(shape->IsCompound(), row.compound);
        EXPECT_EQ(shape->GetChildCount(), row.children);
        // The hull carries the mesh it was made from as its user pointer, which shows where the
        // shape came from. The null test comes first because a model without that mesh would
        // otherwise match a shape whose user pointer is null.
        Mesh* hullMesh = model->FindMesh("body_collision");
        EXPECT_EQ(hullMesh && shape->GetShape()->getUserPointer() == hullMesh, row.hullOfBodyCollision);
    }
    EXPECT_EQ(CreateShapeFromModel(nullptr, true), nullptr);
}

TEST_F(GroundObjectsTest, BodyCollisionWinsOverOhMeshes)
{
    // Built in memory so that one model has both kinds of mesh. A plain shape pointing at
    // "body_collision" shows that the "oh_" part was left out, as it would have made a compound.
    std::unique_ptr<Model> model(
        CreateModelFromShapes({MakeBoxShape("body_collision", 2, 2, 2), MakeBoxShape("oh_part", 1, 1, 1)}));
    std::unique_ptr<PhysicsShape> shape(CreateShapeFromModel(model.get(), true));
    ASSERT_NE(shape, nullptr);
    EXPECT_FALSE(shape->IsCompound());
    EXPECT_EQ(shape->GetShape()->getUserPointer(), model->FindMesh("body_collision"));
}

TEST_F(GroundObjectsTest, GroundObjectStandsInAStaticBodyThatRaysHit)
{
    GroundObjectDef* def = NewDef<GroundObjectDef>("data/models/ground/bunker.POD", Vector3(20, 0, 5));
    def->armor = 2.0f;
    def->damage = 0.5f;
    def->showOnHud = def->showOnMap = false;
    GroundObject* bunker = Spawn<GroundObject>(def);
    PhysicsBody* body = bunker->GetPhysicsBody();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetCollisionGroup(), GroundObject::kBodyGroup);
    EXPECT_EQ(body->GetCollisionMask(), GroundObject::kBodyMask);
    EXPECT_FALSE(body->IsDynamic());
    EXPECT_EQ(bunker->GetIconFrame(0), GroundObject::kMarkerFrame);
    EXPECT_FLOAT_EQ(bunker->GetArmor(), 2.0f);
    EXPECT_FLOAT_EQ(bunker->GetDamageFactor(), 0.5f);
    EXPECT_TRUE(bunker->GetMarkerFlag());
    EXPECT_FLOAT_EQ(bunker->GetDeathDelay(), GroundObject::kDyingTime);
    ASSERT_NE(bunker->GetObjectModel(), nullptr);

    PhysicsCollisionInfo hit;
    // The ray falls straight through the def's x and z. The cast below is needed because the body
    // stores its owner as a CollisionObject, so the same base must be compared.
    ASSERT_TRUE(mode->GetPhysicsWorld()->RayTest(Vector3(20, 50, 5), Vector3(20, -50, 5), hit, 0x7FFF));
    ASSERT_NE(hit.GetBodyB(), nullptr);
    EXPECT_EQ(hit.GetBodyB()->GetCollisionObject(), static_cast<CollisionObject*>(bunker));
    EXPECT_NEAR(hit.pointB.y, 3.0f, 0.1f); // the bunker's roof

    // Moving the object moves its body (the broadphase sees it after the next step).
    bunker->SetPosition(Vector3(-30, 0, 0));
    mode->GetPhysicsWorld()->Step(false);
    // Both rays stop at height 1, above the ground plane and below the 3 m roof. So a hit can only
    // be the bunker, and its old place must give none.
    EXPECT_FALSE(mode->GetPhysicsWorld()->RayTest(Vector3(20, 50, 5), Vector3(20, 1, 5), hit, 0x7FFF));
    EXPECT_TRUE(mode->GetPhysicsWorld()->RayTest(Vector3(-30, 50, 0), Vector3(-30, 1, 0), hit, 0x7FFF));
}

TEST_F(GroundObjectsTest, StreamedTextureObjectStillGetsItsModel)
{
    GroundObjectDef* def = NewDef<GroundObjectDef>("data/models/ground/bunker.POD", Vector3());
    def->textureStream = 0;
    GroundObject* bunker = Spawn<GroundObject>(def);
    EXPECT_EQ(bunker->GetTextureStream(), 0);
    ASSERT_NE(bunker->GetObjectModel(), nullptr);
    // These two calls have no expectation; they only have to run through with a streamed texture.
    bunker->Update();
    bunker->Render(1);
}

// All rows use the bunker, which has a "body_collision" mesh. The box shape ignores it and gives a
// compound with one child; the mesh shape gives the plain hull. With mass 0 the body is not
// dynamic, and its mask lacks the bits 0x01C0 (0x7FFF less 0x7E3F). The props share one spot but
// don't push each other, as the world is never stepped.
TEST_F(GroundObjectsTest, PropBodyMaskFollowsItsMassAndBoxIgnoresMeshes)
{
    const struct
    {
        float mass;
        int shape;
        uint16_t mask;
        bool compound;
        int children;
    } rows[] = {
        {0.0f, PhysicsObjectDef::SHAPE_BOX, 0x7E3F, true, 1},
        {10.0f, PhysicsObjectDef::SHAPE_BOX, 0x7FFF, true, 1},
        {0.0f, PhysicsObjectDef::SHAPE_MESH, 0x7E3F, false, 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.mass);
        PhysicsObjectDef* def = NewDef<PhysicsObjectDef>("data/models/ground/bunker.POD", Vector3(0, 10, 0));
        def->mass = row.mass;
        def->shape = row.shape;
        PhysicsObject* prop = Spawn<PhysicsObject>(def);
        PhysicsBody* body = prop->GetPhysicsBody();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetCollisionGroup(), PhysicsObject::kBodyGroup);
        EXPECT_EQ(body->GetCollisionMask(), row.mask);
        EXPECT_EQ(body->IsDynamic(), row.mass != 0.0f);
        ASSERT_NE(prop->GetShape(), nullptr);
        EXPECT_EQ(prop->GetShape()->IsCompound(), row.compound);
        EXPECT_EQ(prop->GetShape()->GetChildCount(), row.children);
    }
}

TEST_F(GroundObjectsTest, TenKilogramCrateFallsAndRestsOnTheGround)
{
    PhysicsObjectDef* def = NewDef<PhysicsObjectDef>("data/models/props/crate.POD", Vector3(3, 6, -2));
    def->mass = 10.0f;
    def->shape = PhysicsObjectDef::SHAPE_BOX;
    PhysicsObject* crate = Spawn<PhysicsObject>(def);
    // Six seconds at 24 steps each. At Earth gravity a 6 m fall takes about 1.1 s, and the rest is
    // time to settle. The world steps before the crate updates, so the update sees the body where
    // this step left it.
    for (int i = 0; i < 24 * 6; ++i)
    {
        mode->GetPhysicsWorld()->Step(false);
        crate->Update();
    }
    // The crate stands on its origin: at rest on the ground plane its origin is at height 0.
    EXPECT_NEAR(crate->GetPosition().y, 0.0f, 0.1f);
    EXPECT_NEAR(crate->GetPosition().x, 3.0f, 0.2f);
    // One more second with a tolerance ten times tighter tells a crate at rest from one that is
    // still sinking or bouncing near height 0.
    const Vector3 before = crate->GetPosition();
    for (int i = 0; i < 24; ++i)
    {
        mode->GetPhysicsWorld()->Step(false);
        crate->Update();
    }
    EXPECT_NEAR(crate->GetPosition().y, before.y, 0.01f);
}

TEST_F(GroundObjectsTest, WreckSinksAfterItsLifeOnlyWithTheSinkFlag)
{
    const struct
    {
        uint32_t flags;
        bool removed;
    } rows[] = {{WreckObjectDef::kSinkAfterLife, true}, {0u, false}};
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.flags);
        WreckObjectDef* def = NewDef<WreckObjectDef>("data/models/ground/bunker.POD", Vector3(0, 0, 0));
        def->flags = row.flags;
        def->lifeTime = 2.0f;
        WreckObject* wreck = Spawn<WreckObject>(def);
        EXPECT_EQ(wreck->GetTeamId(), 126);
        EXPECT_EQ(wreck->GetIconFrame(1), GroundObject::kMarkerFrame);
        ASSERT_NE(wreck->GetPhysicsBody(), nullptr);
        // Kinematic means that the wreck's own code moves the body, which gravity and impacts
        // don't.
        EXPECT_TRUE(wreck->GetPhysicsBody()->IsKinematic());
        // Damage far above its life leaves the wreck's life at 1, so only its lifetime and the
        // sink flag can end it.
        wreck->ApplyDamage(1000.0f);
        EXPECT_FLOAT_EQ(wreck->GetLife(), 1.0f);
        wreck->SetState(GAMEOBJECT_DESTROYED); // ignored
        EXPECT_EQ(wreck->GetState(), GAMEOBJECT_ALIVE);

        // The bunker is 3 m high: it sinks for about 3 s once its 2 s are over.
        int steps = 0;
        // The limit of 1440 steps, a minute, ends the loop for the wreck without the flag, which
        // stays alive throughout.
        while (wreck->GetState() == GAMEOBJECT_ALIVE && steps < 24 * 60)
        {
            wreck->Update();
            ++steps;
        }
        EXPECT_EQ(wreck->GetState() == GAMEOBJECT_REMOVED, row.removed);
        if (row.removed)
        {
            // 2 s of life and 3 s of sinking make 5 s, about 120 steps. The tolerance of 0.2 s
            // allows for nearly 5 steps either way.
            EXPECT_NEAR(steps * kStep, 2.0f + 3.0f, 0.2f);
            EXPECT_FALSE(wreck->IsInPhysicsWorld());
        }
        else
            EXPECT_FLOAT_EQ(wreck->GetSinkOffset(), 0.0f);
    }
}

TEST_F(GroundObjectsTest, NewWreckHopsAQuarterMetreAtMostForAQuarterSecond)
{
    WreckObjectDef* def = NewDef<WreckObjectDef>("data/models/ground/bunker.POD", Vector3(0, 1, 0));
    // Without the sink flag, nothing but the hop can change the height.
    def->flags = 0;
    WreckObject* wreck = Spawn<WreckObject>(def);
    float highest = 0.0f;
    for (int i = 0; i < 6; ++i)
    {
        // Element 13 is the matrix's height, and the def stands at 1, so the difference is the hop
        // alone. It is read before Update, so the first sample shows the wreck as spawned.
        const float lift = wreck->GetRenderMatrix().m[13] - 1.0f;
        EXPECT_GE(lift, -1e-5f);
        EXPECT_LE(lift, WreckObject::kHopHeight + 1e-5f);
        highest = std::max(highest, lift);
        wreck->Update();
    }
    // The bounds in the loop would also pass for a wreck that never moved, so the peak must exceed
    // 0.2. After the sixth update the hop is over and the height is exactly the def's again.
    EXPECT_GT(highest, 0.2f);
    EXPECT_FLOAT_EQ(wreck->GetRenderMatrix().m[13], 1.0f);
}
