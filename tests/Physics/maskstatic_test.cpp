// The forest's grid shape: which cells its queries visit, what its rays and contacts report.
#include "BulletExtTestSupport.h"

#include "SDK/GroundAssets/ProceduralForest/ProceduralForest.h"
#include "SDK/Physics/PhysicsContactStamp.h"
#include "SDK/Physics/PhysicsRayTest.h"
#include "SDK/Physics/PhysicsSweepCallback.h"
#include "SDK/Physics/btMaskStaticShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace
{
// Eleven cells of 2 units make the grid 22 units wide, from local -11 to 11. The count is odd, so
// local 0 falls on grid coordinate 5.5, halfway between the centres of cells 5 and 6.
constexpr int kCells = 11;
constexpr float kCellSize = 2.0f;

// Local x (or z) of a grid coordinate when the scaling is (kCellSize, 1, kCellSize).
float Local(float grid)
{
    // A whole grid coordinate is the centre of the cell with that number: Local(0) = -11, Local(5)
    // = -1 and Local(10) = 9. Cell 0 is therefore centred on the grid's near edge, while cell 10
    // stops 2 units short of the far one. The result only fits a grid whose scaling has been set
    // to kCellSize in x and z.
    return (grid - kCells * 0.5f) * kCellSize;
}

using CellList = std::vector<std::pair<int, int>>;

// A user that answers every cell alike and records the cells asked, in order.
struct RecordingCells
{
    // Repeats are kept and the order counts, because tests compare the whole list: a cell visited
    // twice or out of turn fails them.
    CellList asked;
    // The default range is far taller than the queries of the tests that keep it, so height
    // rejects no cell there and the list shows the horizontal choice alone.
    float low = -50.0f;
    float high = 50.0f;
    // Tests that only look at visited cells leave this null, so the grid has to take a null shape
    // as a cell without a tree.
    btCollisionShape* shape = nullptr;
    int shapeCalls = 0;

    static void Height(void* user, int x, int z, float* lo, float* hi)
    {
        auto* self = static_cast<RecordingCells*>(user);
        self->asked.push_back({x, z});
        *lo = self->low;
        *hi = self->high;
    }
    // The offset is what must be added to a grid position to reach the child's frame, hence the
    // minus signs. For cell (5, 5) it is (1, 0, 1), which takes the cell's centre at local (-1,
    // -1) to the child's origin.
    static void Shape(void* user, int x, int z, btCollisionShape** shape, Vector4* offset)
    {
        auto* self = static_cast<RecordingCells*>(user);
        ++self->shapeCalls;
        *shape = self->shape;
        // The child's frame has its origin at the cell's centre on local height 0.
        *offset = Vector4(-Local(float(x)), 0.0f, -Local(float(z)), 0.0f);
    }
};

// Hands a refused grid on as null instead of failing here, so each caller has to assert the result
// before using it.
std::unique_ptr<btMaskStaticShape> MakeGrid(void* user, btMaskStaticShape::HeightRangeCallback height,
                                            btMaskStaticShape::CellShapeCallback shape)
{
    std::unique_ptr<btMaskStaticShape> grid(btMaskStaticShape::Create(
        kCells, kCells, btVector3(0, 5, 0), btVector3(kCells * kCellSize * 0.5f, 5, kCells * kCellSize * 0.5f), user,
        height, shape));
    if (grid)
        grid->setLocalScaling(btVector3(kCellSize, 1, kCellSize));
    return grid;
}

// Both ends are included and x runs fastest, which is the order the grid is expected to ask in.
// Rectangle(4, 6, 4, 6) starts (4, 4), (5, 4), (6, 4), (4, 5) and holds nine cells.
CellList Rectangle(int x0, int x1, int z0, int z1)
{
    CellList cells;
    for (int z = z0; z <= z1; ++z)
        for (int x = x0; x <= x1; ++x)
            cells.push_back({x, z});
    return cells;
}

// The band of 3 x 3 blocks along the diagonal from (0, 0) to (n - 1, n - 1) of an n x n grid.
CellList DiagonalBand(int n)
{
    // The block around (0, 0) is cut off by the near edges, which leaves four of its nine cells.
    CellList cells = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    // Each step adds only what the block around (i, i) has beyond the block before it: the column
    // x = i + 1, then the row z = i + 1. For i = 1 these are (2, 0), (2, 1), (2, 2), then (0, 2),
    // (1, 2). The last step adds nothing, since its column and row would lie outside the grid.
    // With n = 11 that makes 4 + 9 * 5 = 49 cells.
    for (int i = 1; i < n; ++i)
    {
        for (int z = i - 1; z <= i + 1; ++z)
            if (i + 1 < n)
                cells.push_back({i + 1, z});
        // The row stops at x = i because the column loop has already added the corner (i + 1, i +
        // 1).
        if (i + 1 < n)
            for (int x = i - 1; x <= i; ++x)
                cells.push_back({x, i + 1});
    }
    return cells;
}
} // namespace

TEST(MaskStaticShape, BoxQueriesVisitTheCellsAroundTheBox)
{
    struct Case
    {
        const char* name;
        float gx0, gx1, gz0, gz1; // the box in grid coordinates
        CellList expected;
    };
    // The expected ranges follow one pattern: hold both edges to 0..10, take the floor of each,
    // then go one cell past the high one if the grid has it. So 4.8..5.2 gives 4..6, 10.6..10.95
    // gives only 10, and -9..-3 is held to 0 and gives 0..1.
    const Case cases[] = {
        {"one cell visits its 3 x 3", 4.8f, 5.2f, 4.8f, 5.2f, Rectangle(4, 6, 4, 6)},
        {"near edge visits cells 0 and 1", 0.1f, 0.3f, 0.1f, 0.3f, Rectangle(0, 1, 0, 1)},
        {"past the last column's centre only that column", 10.6f, 10.95f, 4.8f, 5.2f, Rectangle(10, 10, 4, 6)},
        {"beyond the far faces only the last cell", 12.0f, 15.0f, 12.0f, 15.0f, Rectangle(10, 10, 10, 10)},
        {"beyond the near faces the first two cells", -9.0f, -3.0f, 4.8f, 5.2f, Rectangle(0, 1, 4, 6)},
    };
    for (const Case& c : cases)
    {
        // A new recorder for each case, since the list of asked cells only grows.
        RecordingCells user;
        auto grid = MakeGrid(&user, &RecordingCells::Height, &RecordingCells::Shape);
        ASSERT_TRUE(grid);
        TriangleRecorder triangles;
        grid->processAllTriangles(&triangles, btVector3(Local(c.gx0), -1, Local(c.gz0)),
                                  btVector3(Local(c.gx1), 1, Local(c.gz1)));
        EXPECT_EQ(user.asked, c.expected) << c.name;
    }
}

TEST(MaskStaticShape, CellsWhoseHeightsMissTheBoxGiveNothing)
{
    // Declared before the recorder and the grid so that it outlives both: they only point at its
    // shape.
    TrunkMesh trunk(0.3f, 6.0f);
    RecordingCells user;
    user.shape = trunk.Shape();
    user.low = 5.0f; // every tree reaches from local height 5 to 8
    user.high = 8.0f;
    auto grid = MakeGrid(&user, &RecordingCells::Height, &RecordingCells::Shape);
    ASSERT_TRUE(grid);

    TriangleRecorder below;
    grid->processAllTriangles(&below, btVector3(Local(4.8f), -5, Local(4.8f)), btVector3(Local(5.2f), 2, Local(5.2f)));
    // Heights are asked for all nine cells around the box, even though its top at 2 stays below
    // the trees' start at 5.
    EXPECT_EQ(user.asked.size(), 9u);
    EXPECT_EQ(user.shapeCalls, 0) << "a cell out of reach is not asked for its shape";
    EXPECT_TRUE(below.triangles.empty());

    TriangleRecorder reaching;
    grid->processAllTriangles(&reaching, btVector3(Local(4.8f), 4, Local(4.8f)), btVector3(Local(5.2f), 6, Local(5.2f)));
    // The count was still 0 after the first query, so these nine calls all come from the box at
    // heights 4 to 6, which overlaps the range 5 to 8.
    EXPECT_EQ(user.shapeCalls, 9);
    // Without this check the loop below would pass on an empty list. The box spans local x -1.4 to
    // -0.6, so it meets the trunk at -1 but not the neighbours at -3 and 1, although their shapes
    // were asked for too.
    EXPECT_FALSE(reaching.triangles.empty());
    // Triangles come back in the grid's frame: the trunk of cell (5, 5) stands around local (Local(5), Local(5)).
    for (const RecordedTriangle& t : reaching.triangles)
        for (const btVector3& v : t.v)
            EXPECT_LE(std::fabs(v.x() - Local(5.0f)), 0.3f + 1e-5f);
}

TEST(MaskStaticShape, RaysTakeTheRectangleOrTheLineBand)
{
    struct Case
    {
        const char* name;
        int x0, z0, x1, z1; // end cells
        CellList expected;
    };
    // Rectangles are the cells between the ends plus one on each side, cut at the grid's edge: z
    // 0..3 becomes 0..4, and x 3..5 becomes 2..6. The diagonal is long both ways; its rectangle
    // would be all 121 cells, where the band has 49.
    const Case cases[] = {
        {"dz 3 takes the rectangle", 0, 0, 10, 3, Rectangle(0, 10, 0, 4)},
        {"short both ways takes the rectangle", 3, 3, 5, 8, Rectangle(2, 6, 2, 9)},
        {"diagonal walks the blocks to the corner", 0, 0, 10, 10, DiagonalBand(kCells)},
    };
    for (const Case& c : cases)
    {
        RecordingCells user;
        auto grid = MakeGrid(&user, &RecordingCells::Height, &RecordingCells::Shape);
        ASSERT_TRUE(grid);
        // The recorder's shape stays null, so the ray meets no triangle and the walk has no hit
        // that could cut it short.
        AnyHitTriangleRay ray;
        const btVector3 from(Local(float(c.x0)), 0, Local(float(c.z0)));
        const btVector3 to(Local(float(c.x1)), 0, Local(float(c.z1)));
        btVector3 lo = from, hi = from;
        lo.setMin(to);
        hi.setMax(to);
        grid->ProcessRaycast(&ray, from, to, lo, hi);
        EXPECT_EQ(user.asked, c.expected) << c.name;
    }
    // Checks the helper rather than the grid: only if the expected band holds the far corner does
    // the comparison above prove that the ray got there.
    const CellList band = DiagonalBand(kCells);
    EXPECT_NE(std::find(band.begin(), band.end(), std::make_pair(10, 10)), band.end()) << "the corner cell is visited";
}

TEST(MaskStaticShape, RefusesUnusableGridsAndScales)
{
    RecordingCells user;
    const btVector3 centre(0, 5, 0), half(5, 5, 5);
    // Each of the three calls spoils one argument: a single cell along one side, a negative half
    // extent, and a missing height callback.
    EXPECT_EQ(btMaskStaticShape::Create(1, 4, centre, half, &user, &RecordingCells::Height, &RecordingCells::Shape),
              nullptr);
    EXPECT_EQ(btMaskStaticShape::Create(4, 4, centre, btVector3(5, -1, 5), &user, &RecordingCells::Height,
                                        &RecordingCells::Shape),
              nullptr);
    EXPECT_EQ(btMaskStaticShape::Create(4, 4, centre, half, &user, nullptr, &RecordingCells::Shape), nullptr);

    auto grid = MakeGrid(&user, &RecordingCells::Height, &RecordingCells::Shape);
    ASSERT_TRUE(grid);
    // Bullet picks its collision algorithm by shape type, and this one lies in its concave range,
    // so the grid is queried for triangles instead of being treated as a convex body.
    EXPECT_EQ(grid->getShapeType(), CUSTOM_CONCAVE_SHAPE_TYPE);
    EXPECT_STREQ(grid->getName(), "MASKSTATICSHAPE");
    // A refused scale must leave the earlier one whole, including the components that were valid.
    // A NaN that got stored would fail the comparison as well, because NaN equals nothing.
    grid->setLocalScaling(btVector3(0, 1, 2));
    grid->setLocalScaling(btVector3(NAN, 1, 2));
    EXPECT_EQ(grid->getLocalScaling(), btVector3(kCellSize, 1, kCellSize));
}

namespace
{
// A forest of mesh trees on an 11 x 11 grid of 2-unit cells, its grid body in a real collision world.
struct ForestScene
{
    // Members are destroyed in reverse order, so the world goes first, then the body, the grid and
    // the forest, and last the trunk whose shape the forest borrows.
    TrunkMesh trunk{0.3f, 6.0f};
    ProceduralForest forest;
    std::unique_ptr<btMaskStaticShape> grid;
    btCollisionObject gridBody;
    TestCollisionWorld bullet;

    explicit ForestScene(const CellList& trees)
    {
        // A constructor can't use the ASSERT macros, which return from the function, so a refusal
        // is only recorded here.
        EXPECT_TRUE(forest.SetGrid(kCells, kCellSize, 10.0f));
        ForestVariant tree;
        tree.physicsShape = trunk.Shape();
        tree.collisionHeight = 6.0f;
        forest.SetVariant(1, tree);
        // The list holds (x, z) pairs, but SetCellGroup takes z first. Swapping the two would go
        // unnoticed for a tree on the diagonal and misplace the others.
        for (const auto& [x, z] : trees)
            forest.SetCellGroup(z, x, 1);
        const Vector3& c = forest.GetPhysicsBoxCenter();
        const Vector3& h = forest.GetPhysicsBoxHalfSize();
        grid.reset(btMaskStaticShape::Create(kCells, kCells, btVector3(c.x, c.y, c.z), btVector3(h.x, h.y, h.z),
                                             &forest, &ProceduralForest::ForestTreeHeightRange,
                                             &ProceduralForest::ForestTreeShape));
        grid->setLocalScaling(btVector3(kCellSize, 1, kCellSize));
        gridBody.setCollisionShape(grid.get());
        gridBody.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, c.z)));
        // Without contact response the solver pushes nothing away from the trees, but Bullet still
        // builds manifolds for the body, which the contact test reads.
        gridBody.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
        // The pointer is stored as void*, so it must be cast to the same base class that readers
        // cast it back to; the address of the whole forest may differ from that of its base.
        gridBody.setUserPointer(static_cast<CollisionObject*>(&forest));
        // Added last because Bullet computes the body's broadphase box from its shape and
        // transform at this moment.
        bullet.world.addCollisionObject(&gridBody);
    }
    // World position of a cell's centre at height y.
    static btVector3 CellWorld(float x, float z, float y) { return btVector3(Local(x), y, Local(z)); }
};
} // namespace

TEST(MaskStaticShape, RaysReportTheirNearestHitCell)
{
    // Two trees share row 5, so the ray's direction decides which is nearer. The third stands on
    // the diagonal, off that row.
    ForestScene scene({{2, 5}, {7, 5}, {6, 6}});
    struct Case
    {
        const char* name;
        btVector3 from, to;
        int cellX, cellZ;
        float hitX; // world x of the hit (NAN: not checked)
    };
    // Tree 2 is centred at x = -7 and tree 7 at x = 3, so with a trunk radius of 0.3 the hits lie
    // at -7.3 from the left and 3.3 from the right. Cell (-1, -1) stands for no hit.
    const Case cases[] = {
        {"along row 5 from the left: the nearer tree", ForestScene::CellWorld(0, 5, 2), ForestScene::CellWorld(10, 5, 2),
         2, 5, Local(2) - 0.3f},
        {"along row 5 from the right", ForestScene::CellWorld(10, 5, 2), ForestScene::CellWorld(0, 5, 2), 7, 5,
         Local(7) + 0.3f},
        {"long diagonal walk", ForestScene::CellWorld(0, 0, 2), ForestScene::CellWorld(10, 10, 2), 6, 6, NAN},
        {"from far outside the grid", ForestScene::CellWorld(-40, 5, 2), ForestScene::CellWorld(4, 5, 2), 2, 5,
         Local(2) - 0.3f},
        {"over the trees' tops", ForestScene::CellWorld(0, 5, 7), ForestScene::CellWorld(10, 5, 7), -1, -1, NAN},
        {"along an empty row", ForestScene::CellWorld(0, 8, 2), ForestScene::CellWorld(10, 8, 2), -1, -1, NAN},
    };
    for (const Case& c : cases)
    {
        PartRayCallback result(c.from, c.to);
        PhysicsRayTest(&scene.bullet.world, c.from, c.to, result);
        // 99 is neither a cell nor the no-hit answer, so a call that writes nothing fails even in
        // the cases that expect -1.
        int x = 99, z = 99;
        // The grid keeps this cell from its last ray, and all cases share one grid. The two misses
        // come after a hit on (2, 5), so they also prove that a miss clears the old answer.
        scene.grid->GetLastRayHitCell(&x, &z);
        EXPECT_EQ(std::make_pair(x, z), std::make_pair(c.cellX, c.cellZ)) << c.name;
        EXPECT_EQ(result.hasHit(), c.cellX >= 0) << c.name;
        if (result.hasHit())
        {
            EXPECT_EQ(result.m_collisionObject, &scene.gridBody);
            auto* hit = static_cast<CollisionObject*>(result.m_collisionObject->getUserPointer());
            EXPECT_EQ(hit->AsProceduralForest(), &scene.forest);
            if (!std::isnan(c.hitX))
            {
                EXPECT_NEAR(result.m_hitPointWorld.x(), c.hitX, 1e-4f) << c.name;
            }
            EXPECT_NEAR(result.m_hitNormalWorld.length(), 1.0f, 1e-4f);
        }
    }
}

TEST(MaskStaticShape, RaysFromOutsideTheGridKeepTheirLine)
{
    // The ray enters the grid at cell (0, 5) and climbs half a cell per cell. Clamping its start to the grid's
    // corner on its own would walk the diagonal from (0, 0) instead and never come near (0, 5).
    ForestScene scene({{0, 5}});
    // The ray covers 40 cells in x and 20 in z, so after the 30 cells that bring it to x = 0 it
    // stands at z = -10 + 15 = 5.
    const btVector3 from = ForestScene::CellWorld(-30, -10, 2), to = ForestScene::CellWorld(10, 10, 2);
    btCollisionWorld::ClosestRayResultCallback ray(from, to);
    PhysicsRayTest(&scene.bullet.world, from, to, ray);
    ASSERT_TRUE(ray.hasHit());
    int x = -1, z = -1;
    scene.grid->GetLastRayHitCell(&x, &z);
    EXPECT_EQ(std::make_pair(x, z), std::make_pair(0, 5));
}

TEST(MaskStaticShape, EveryContactCarriesTheCellOfItsTree)
{
    ForestScene scene({{4, 5}, {5, 5}, {8, 2}});
    InstallContactCellStamp();
    // The stamp takes two steps: the hook is global, and each body whose contacts should carry a
    // cell is enabled on its own.
    EnableContactCellStamp(&scene.gridBody);

    // One box across the trunks of (4, 5) and (5, 5), one against the trunk of (8, 2).
    btBoxShape wide(btVector3(1.2f, 0.5f, 0.5f));
    btBoxShape small(btVector3(0.5f, 0.5f, 0.5f));
    btCollisionObject a, b;
    a.setCollisionShape(&wide);
    // The box is centred at x = -2 and reaches from -3.2 to -0.8, into both trunks at -3 and -1.
    // The small box starts at x = 5.1 and overlaps the trunk at 5, whose side is at 5.3.
    a.setWorldTransform(btTransform(btQuaternion::getIdentity(), ForestScene::CellWorld(4.5f, 5, 2)));
    b.setCollisionShape(&small);
    b.setWorldTransform(btTransform(btQuaternion::getIdentity(), ForestScene::CellWorld(8.3f, 2, 1)));
    scene.bullet.world.addCollisionObject(&a);
    scene.bullet.world.addCollisionObject(&b);
    scene.bullet.world.performDiscreteCollisionDetection();

    std::set<std::pair<int, int>> stamped;
    int points = 0;
    btDispatcher* dispatcher = scene.bullet.world.getDispatcher();
    for (int m = 0; m < dispatcher->getNumManifolds(); ++m)
    {
        const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(m);
        const bool gridIsA = manifold->getBody0() == &scene.gridBody;
        // The two boxes stand far apart, so the grid must be one side of every manifold. Which
        // side is up to Bullet.
        ASSERT_TRUE(gridIsA || manifold->getBody1() == &scene.gridBody);
        for (int p = 0; p < manifold->getNumContacts(); ++p)
        {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            // The point on the grid's own surface is at most a trunk radius from the tree's
            // centre, 0.15 of a cell, so rounding finds the right tree: x = -2.7 gives -1.35 + 5.5
            // = 4.15, cell 4.
            const btVector3 onGrid = gridIsA ? point.getPositionWorldOnA() : point.getPositionWorldOnB();
            // The tree that the point lies on, from its position.
            const int expectX = int(std::lround(onGrid.x() / kCellSize + kCells * 0.5f));
            const int expectZ = int(std::lround(onGrid.z() / kCellSize + kCells * 0.5f));
            int x = -1, z = -1;
            UnpackContactCell(point.m_userPersistentData, &x, &z);
            EXPECT_EQ(std::make_pair(x, z), std::make_pair(expectX, expectZ));
            // Left unset on purpose of the check below: the zeros after the cell have to be
            // written by the copy itself.
            uint8_t record[16];
            CopyContactStamp(point, record);
            int32_t recordCell[2];
            // The first eight bytes are the cell as two 32-bit integers, x then z. Copying them
            // out avoids reading a byte array through an int pointer.
            std::memcpy(recordCell, record, 8);
            EXPECT_EQ(recordCell[0], x);
            EXPECT_EQ(recordCell[1], z);
            EXPECT_EQ(record[8] | record[9] | record[15], 0);
            stamped.insert({x, z});
            ++points;
        }
    }
    EXPECT_GT(points, 0);
    // The set folds the several points of one trunk together, so this asks that each of the three
    // trees was touched and no other cell was stamped.
    EXPECT_EQ(stamped, (std::set<std::pair<int, int>>{{4, 5}, {5, 5}, {8, 2}}));
    // The hook is a global of Bullet's, so it would otherwise stay active for tests that run later
    // in the same process.
    gContactAddedCallback = nullptr;
}

TEST(MaskStaticShape, SweepsPassThroughTreesThatRaysHit)
{
    ForestScene scene({{2, 5}});
    btBoxShape wallShape(btVector3(0.5f, 3, 3));
    btCollisionObject wall;
    wall.setCollisionShape(&wallShape);
    wall.setWorldTransform(btTransform(btQuaternion::getIdentity(), ForestScene::CellWorld(8, 5, 2)));
    scene.bullet.world.addCollisionObject(&wall);

    // Sweeps and ray share this line. It meets the tree at x = -7 long before the wall, whose near
    // face is at 4.5, so the body reported tells whether the tree was passed over.
    const btVector3 from = ForestScene::CellWorld(0, 5, 2), to = ForestScene::CellWorld(10, 5, 2);
    btSphereShape ball(0.2f);
    const btTransform start(btQuaternion::getIdentity(), from), end(btQuaternion::getIdentity(), to);

    PhysicsClosestConvexResultCallback sweep(from, to);
    scene.bullet.world.convexSweepTest(&ball, start, end, sweep);
    ASSERT_TRUE(sweep.hasHit());
    EXPECT_EQ(sweep.m_hitCollisionObject, &wall) << "the sweep goes through the tree to the wall";

    // Bullet's own sweep callback would stop at the tree: the refusal is what lets the sweep through.
    btCollisionWorld::ClosestConvexResultCallback plain(from, to);
    scene.bullet.world.convexSweepTest(&ball, start, end, plain);
    ASSERT_TRUE(plain.hasHit());
    EXPECT_EQ(plain.m_hitCollisionObject, &scene.gridBody);

    btCollisionWorld::ClosestRayResultCallback ray(from, to);
    PhysicsRayTest(&scene.bullet.world, from, to, ray);
    ASSERT_TRUE(ray.hasHit());
    EXPECT_EQ(ray.m_collisionObject, &scene.gridBody);
}

TEST(PhysicsRayTest, OtherShapesAnswerAsBulletsOwnRayTest)
{
    TestCollisionWorld bullet;
    btSphereShape sphere(1.0f);
    btBoxShape box(btVector3(1, 2, 3));
    TrunkMesh mesh(0.5f, 4.0f);
    btCollisionObject objects[3];
    btCollisionShape* shapes[3] = {&sphere, &box, mesh.Shape()};
    for (int i = 0; i < 3; ++i)
    {
        objects[i].setCollisionShape(shapes[i]);
        // Spacing the bodies 5 apart and turning the second and third about y makes the comparison
        // cover moved and rotated frames too.
        objects[i].setWorldTransform(btTransform(btQuaternion(btVector3(0, 1, 0), 0.3f * i), btVector3(i * 5.0f, 0, 0)));
        bullet.world.addCollisionObject(&objects[i]);
    }
    struct Case
    {
        btVector3 from, to;
        const btCollisionObject* first;
    };
    const Case cases[] = {
        {btVector3(-5, 0.2f, 0.1f), btVector3(20, 0.3f, 0), &objects[0]}, // the sphere first
        {btVector3(20, 1, 0.2f), btVector3(-5, 1, 0), &objects[2]},       // the mesh first
        {btVector3(5, 10, 0.5f), btVector3(5, -10, 0.5f), &objects[1]},   // straight down onto the box
        {btVector3(-5, 8, 0), btVector3(20, 8, 0), nullptr},              // above everything
    };
    for (const Case& c : cases)
    {
        // Each test needs a callback of its own: a callback keeps its closest fraction, so a
        // shared one would already be narrowed by the first ray.
        btCollisionWorld::ClosestRayResultCallback ours(c.from, c.to), stock(c.from, c.to);
        PhysicsRayTest(&bullet.world, c.from, c.to, ours);
        // Naming the base class bypasses virtual dispatch, so this is Bullet's own ray test even
        // if the world's type overrides it.
        bullet.world.btCollisionWorld::rayTest(c.from, c.to, stock);
        // Checked against a fixed answer as well, since two tests that go wrong in the same way
        // would still agree with each other. On a miss both fractions keep their starting value of
        // 1.
        EXPECT_EQ(ours.m_collisionObject, c.first);
        EXPECT_EQ(ours.m_collisionObject, stock.m_collisionObject);
        EXPECT_FLOAT_EQ(ours.m_closestHitFraction, stock.m_closestHitFraction);
    }
}
