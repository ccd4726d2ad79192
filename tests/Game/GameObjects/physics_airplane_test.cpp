// The airplane's collision body: the one shared collision model's hull for every airplane, a kinematic body
// that rays and the contact manager see but that neither meets the terrain nor pushes anything.
#include "TankFixture.h"

#include "Game/GameObjects/PhysicsAirplane.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Physics/PhysicsColsManager.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsShape.h"

#include <btBulletDynamicsCommon.h>

#include <filesystem>

class PhysicsAirplaneTest : public HillsFixture
{
protected:
    static bool Touching(PhysicsColsManager* contacts, PhysicsBody* a, PhysicsBody* b)
    {
        return contacts->FindDeepestPoint(a->GetRigidBody(), b->GetRigidBody()) != nullptr;
    }
};

TEST_F(PhysicsAirplaneTest, AirplanesOfDifferentModelsShareTheCollisionHull)
{
    Model* a = LoadModel("data/models/vehicles/sample_car.POD");
    Model* b = LoadModel("data/models/vehicles/sample_truck.POD");
    ASSERT_TRUE(a && b && a != b);
    PhysicsAirplane first(1.0f, Matrix(), a);
    PhysicsAirplane second(1.0f, Matrix(), b);
    Model* collision = FindLoadedModel(kAirplaneCollisionModel, false);
    ASSERT_NE(collision, nullptr);
    const Mesh* mesh = collision->FindMesh(kAirplaneCollisionMesh);
    ASSERT_NE(mesh, nullptr);
    const Vector3 half = (mesh->boundsMax - mesh->boundsMin) * 0.5f;
    for (PhysicsAirplane* plane : {&first, &second})
    {
        EXPECT_EQ(plane->GetShape()->GetShape()->getShapeType(), CONVEX_HULL_SHAPE_PROXYTYPE);
        const PhysicsShape::LocalBounds& bounds = plane->GetShape()->GetLocalBounds(true);
        EXPECT_NEAR(bounds.halfExtents.x, half.x, 0.1f);
        EXPECT_NEAR(bounds.halfExtents.y, half.y, 0.1f);
        EXPECT_NEAR(bounds.halfExtents.z, half.z, 0.1f);
        PhysicsBody* body = plane->GetBody();
        EXPECT_TRUE(body->IsKinematic());
        EXPECT_EQ(body->GetCollisionGroup(), 512);
        EXPECT_EQ(body->GetCollisionMask(), 0x7F7F);
        EXPECT_NE(body->GetCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE, 0);
        EXPECT_EQ(body->GetRigidBody()->getContactProcessingThreshold(), 0.0f);
    }
}

TEST_F(PhysicsAirplaneTest, WithoutTheCollisionModelASphereOfHalfTheModelSize)
{
    Model* model = LoadModel("data/models/vehicles/sample_car.POD");
    ASSERT_NE(model, nullptr);
    const float size = model->boundsRadius;
    // A data folder without the collision model, and a model cache that has not kept it.
    const std::string empty = std::filesystem::temp_directory_path() / "korvane_airplane_no_col/";
    std::filesystem::create_directories(empty);
    ResetModels();
    SetDataRoot(empty.c_str());
    FileSystem::Reset();
    Model* stand = new Model(); // every model is in the registry: ResetModels deletes it
    stand->boundsRadius = size;
    {
        PhysicsAirplane plane(1.0f, Matrix(), stand);
        ASSERT_EQ(plane.GetShape()->GetShape()->getShapeType(), SPHERE_SHAPE_PROXYTYPE);
        EXPECT_NEAR(static_cast<btSphereShape*>(plane.GetShape()->GetShape())->getRadius(), 0.5f * size, 1e-5f);
    }
    ResetModels();
    SetDataRoot(root.c_str());
    FileSystem::Reset();
    std::filesystem::remove_all(empty);
}

// An airplane standing in the plateau and sweeping through a resting box: the box is not pushed, the
// terrain makes no contact with it, yet the contact manager holds its contact with the box and a ray hits it.
TEST_F(PhysicsAirplaneTest, PassesThroughTerrainAndBoxesYetIsSeen)
{
    PhysicsAirplane plane(1.0f, At(-20.0f, kPlateauHeight, 0.0f, 0.0f), nullptr);
    ASSERT_TRUE(World()->AddBody(plane.GetBody()));
    PhysicsShape* boxShape = PhysicsShape::CreateBox(0.5f, 0.5f, 0.5f);
    PhysicsBody box(1.0f, At(0.0f, kPlateauHeight + 0.5f, 0.0f, 0.0f), boxShape, 0x0001, 0x7FFF, false);
    ASSERT_TRUE(World()->AddBody(&box));
    for (int i = 0; i < 24; ++i)
        World()->Step(false);
    const Vector3 rest = box.GetPhysicsUtils().GetPosition();

    bool sawBox = false;
    PhysicsBody* terrainBody = mode->GetTerrainBody();
    for (int i = 0; i <= 80; ++i)
    {
        plane.SetTransform(At(-20.0f + 0.5f * i, kPlateauHeight, 0.0f, 0.0f));
        World()->Step(false);
        sawBox |= Touching(World()->GetContactManager(), plane.GetBody(), &box);
        ASSERT_FALSE(Touching(World()->GetContactManager(), plane.GetBody(), terrainBody)) << i;
    }
    EXPECT_TRUE(sawBox);
    EXPECT_LT((box.GetPhysicsUtils().GetPosition() - rest).Length(), 0.01f);
    EXPECT_NEAR(plane.GetBody()->GetPhysicsUtils().GetPosition().x, 20.0f, 1e-4f);

    PhysicsCollisionInfo hit;
    ASSERT_TRUE(World()->RayTest(Vector3(20.0f, kPlateauHeight + 50.0f, 0.0f), Vector3(20.0f, kPlateauHeight - 5.0f, 0.0f),
                                 hit, 0x7FFF));
    EXPECT_TRUE(hit.GetPhysicsBodyA() == plane.GetBody() || hit.GetPhysicsBodyB() == plane.GetBody());
    World()->RemoveBody(&box);
    delete boxShape;
}
