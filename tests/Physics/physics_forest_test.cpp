// The forest's grid body in the world: rays and contacts name the cell of the tree they met, and a forest hit
// travels as kind 5.
#include "PhysicsWrapperFixture.h"

#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/GroundAssets/ProceduralForest/ProceduralForest.h"
#include "SDK/utils/DataBufferExpandable.h"

namespace
{
// Edge count of the square grid; cell indices run from 0 to 10.
constexpr int kForestCells = 11;
constexpr float kCell = 2.0f; // world units
// World x or z of a cell's centre (the forest is centred on the world origin).
float CellCentre(int i)
{
    // With 11 cells of 2 units, cell 3 gives (3 - 5.5) * 2 = -5 and cell 4 gives -3.
    return (float(i) - kForestCells * 0.5f) * kCell;
}
}

class PhysicsForestTest : public PhysicsWorldTest
{
protected:
    void SetUp() override
    {
        // One trunk, 0.6 wide and 6 high from its base, in cell (3, 4).
        trunkModel.reset(CreateModelFromShapes({MakeBoxShape("trunk", 0.6f, 6.0f, 0.6f)}));
        const Mesh& m = trunkModel->meshes[0];
        Matrix up;
        // The box mesh is centred on its origin, so its 6 units of height run from -3 to 3;
        // lifting it by 3 puts the base at y = 0.
        up.InitTranslation(0, 3, 0);
        trunk.reset(PhysicsShape::CreateFromIndexedVerticesTransformed(m.vertices, 32, m.indices, int(m.indexCount),
                                                                       int(m.vertexCount), up));
        ASSERT_TRUE(forest.SetGrid(kForestCells, kCell, 10.0f));
        ForestVariant tree;
        // The variant takes a plain pointer to the trunk's library shape, so trunk has to outlive
        // its use by the forest and the grid body.
        tree.physicsShape = trunk->GetShape();
        tree.collisionHeight = 6.0f;
        forest.SetVariant(1, tree);
        // The arguments go z first, then x: this puts variant 1 in the cell that the tests read
        // back as cellX 3, cellZ 4.
        forest.SetCellGroup(4, 3, 1);
        PhysicsShape* grid = Keep(PhysicsShape::CreateMaskStatic(&forest));
        ASSERT_NE(grid, nullptr);
        forestBody = Body(grid, forest.GetPhysicsBoxCenter(), 0.0f, 0x0040, 0x7ebf);
        forestBody->SetCollisionObject(&forest);
    }
    void TearDown() override
    {
        // The world side is torn down before the trunk is released, because the forest's grid
        // still refers to the trunk's shape until then.
        PhysicsWorldTest::TearDown();
        trunk.reset();
    }
    std::unique_ptr<Model> trunkModel;
    std::unique_ptr<PhysicsShape> trunk;
    ProceduralForest forest;
    PhysicsBody* forestBody = nullptr;
};

TEST_F(PhysicsForestTest, RaysNameTheCellOfTheTreeTheyHit)
{
    struct Case
    {
        const char* what;
        Vector3 from, to;
        bool hit;
    };
    // The level rays run at y = 2, inside the trunk's 0 to 6; the first follows z = -3 through the
    // tree at x = -5, the last follows z = 3, where no cell was given a variant.
    const Case cases[] = {
        {"along the tree's row", Vector3(CellCentre(0), 2, CellCentre(4)), Vector3(CellCentre(10), 2, CellCentre(4)), true},
        {"down onto the tree", Vector3(CellCentre(3), 20, CellCentre(4)), Vector3(CellCentre(3), -1, CellCentre(4)), true},
        {"along an empty row", Vector3(CellCentre(0), 2, CellCentre(7)), Vector3(CellCentre(10), 2, CellCentre(7)), false},
    };
    for (const Case& c : cases)
    {
        PhysicsCollisionInfo info;
        EXPECT_EQ(world->RayTest(c.from, c.to, info, 0x0040), c.hit) << c.what;
        if (!c.hit)
            continue;
        EXPECT_EQ(info.GetPhysicsBodyB(), forestBody) << c.what;
        EXPECT_EQ(info.cell.cellX, 3) << c.what;
        EXPECT_EQ(info.cell.cellZ, 4) << c.what;
        EXPECT_EQ(info.GetBodyB()->GetKind(), COLLISION_BODY_FOREST);
        DataBufferExpandable bytes(32);
        ASSERT_TRUE(info.Write(bytes));
        EXPECT_EQ(bytes.GetPos(), 25);
        // The kind, 5, sits in the upper four bits of the first byte.
        EXPECT_EQ(bytes.GetData()[0], 0x50);
    }
}

TEST_F(PhysicsForestTest, ContactsWithATreeCarryItsCell)
{
    // Half extents of 0.4 put the box's underside at 6.2, a drop of 0.2 onto the trunk's top at 6;
    // at rest its centre is therefore at 6.4.
    PhysicsBody* box = Box(Vector3(0.4f, 0.4f, 0.4f), Vector3(CellCentre(3), 6.6f, CellCentre(4)), 1.0f);
    RecordingListener listener;
    box->SetCollisionListener(&listener);
    Steps(60);
    ASSERT_FALSE(listener.records.empty());
    EXPECT_EQ(listener.calls[0], 'B');
    const PhysicsCollisionInfo& first = listener.records[0];
    EXPECT_EQ(first.GetPhysicsBodyB(), forestBody);
    EXPECT_EQ(first.cell.cellX, 3);
    EXPECT_EQ(first.cell.cellZ, 4);
    // It rests on the trunk's top.
    EXPECT_NEAR(box->GetPosition().y, 6.4f, 0.03f);
    // The bodies go while the listener, a local that box points to, still exists.
    bodies.clear();
}
