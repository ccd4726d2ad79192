// The game mode's ground in the physics world: boxes dropped on the generated flat map rest on its height,
// boxes on the hills never sink into them, and rays meet GetHeight.
#include "PhysicsWrapperFixture.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/ScopedDataFolders.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstdlib>
#include <string>

// Each test loads a height map into a terrain, has a game mode build its physics world on it, then
// drops boxes or casts rays and compares the outcome with the terrain's own GetHeight. Load has to
// come before DropBox and Step, which both reach the world through the mode. Bodies, shapes and
// terrain belong to the fixture, and the world works with plain pointers to them, so the order of
// release in TearDown matters.
class PhysicsTerrainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = UseBuildDataRoot();
        if (root.empty())
            GTEST_SKIP() << "no build folder";
        mode = new GameMode();
        SetCurrentGameMode(mode);
    }
    void TearDown() override
    {
        // Bodies go before the shapes they were built on, and the terrain stays until the mode is
        // no longer current. This also runs after a skipped SetUp, with the containers still
        // empty.
        bodies.clear();
        shapes.clear();
        SetCurrentGameMode(nullptr);
        terrain.reset();
        FileSystem::Reset();
        SetDataRoot("../");
    }
    void Load(const char* file, float size, const Vector3& position, bool centred)
    {
        TerrainBuildParams params;
        params.heightMapFile = file;
        params.terrainSize = size;
        params.position = position;
        params.centred = centred;
        params.withoutGraphics = true;
        terrain.reset(BuildTerrainFromHeightMap(params));
        ASSERT_NE(terrain, nullptr) << file;
        mode->CreatePhysicsWorld(terrain.get());
        ASSERT_NE(mode->GetTerrainBody(), nullptr);
    }
    // The box's lowest face starts `above` over the highest ground under it.
    PhysicsBody* DropBox(float x, float z, float half, float above)
    {
        // Shapes and bodies are held by pointer, so growth of the vectors leaves earlier addresses
        // valid, including those already returned to a test.
        shapes.emplace_back(PhysicsShape::CreateBox(half, half, half));
        float ground = terrain->GetHeight(x, z);
        for (float dx : {-half, half})
            for (float dz : {-half, half})
                ground = std::max(ground, terrain->GetHeight(x + dx, z + dz));
        Matrix at;
        at.InitTranslation(x, ground + half + above, z);
        // The mask 0x7eff lacks bit 0x0100, the one the last test uses to hit only the ground
        // plane. A box over ground below 0 therefore falls past the plane to the terrain.
        bodies.emplace_back(std::make_unique<PhysicsBody>(2.0f, at, shapes.back().get(), 0x0200, 0x7eff, false));
        mode->GetPhysicsWorld()->AddBody(bodies.back().get());
        return bodies.back().get();
    }
    void Step()
    {
        // The world takes its step length from this global, so it is set before every step.
        FrameTime = 1.0f / 60.0f;
        mode->GetPhysicsWorld()->Step(false);
    }

    std::string root;
    GameMode* mode = nullptr;
    std::unique_ptr<GeoTerrain> terrain;
    std::vector<std::unique_ptr<PhysicsShape>> shapes;
    std::vector<std::unique_ptr<PhysicsBody>> bodies;
};

TEST_F(PhysicsTerrainTest, BoxesDroppedOnTheFlatMapRestAtItsHeight)
{
    // A grid that is neither centred on the world origin nor at height 0.
    Load("data/maps/heightmaps/flat_k7.raw", 256.0f, Vector3(-40.0f, 7.0f, 30.0f), false);
    const float ground = terrain->GetHeight(50.0f, 100.0f);
    // The map spans x -40..216 and z 30..286: one box lands in its exact middle, the others near
    // opposite corners.
    std::vector<std::pair<PhysicsBody*, float>> boxes;
    for (auto [x, z, half] : {std::tuple{-30.0f, 40.0f, 0.5f}, {88.0f, 158.0f, 1.0f}, {200.0f, 270.0f, 0.25f}})
        boxes.push_back({DropBox(x, z, half, 2.0f), half});
    for (int i = 0; i < 240; ++i)
        Step();
    for (auto [box, half] : boxes)
    {
        EXPECT_NEAR(box->GetPosition().y, ground + half, 0.02f) << half;
        // A low speed shows the box has settled and isn't just passing through the right height.
        EXPECT_LT(box->GetLinearVelocity().Length(), 0.05f);
    }
}

TEST_F(PhysicsTerrainTest, BoxesOnTheHillsNeverSinkIntoThem)
{
    Load("data/maps/heightmaps/hills_k8.raw", 1024.0f, Vector3(0.0f, -100.0f, 0.0f), true);
    std::vector<PhysicsBody*> boxes;
    for (float x = -380.0f; x <= 380.0f; x += 190.0f)
        for (float z = -380.0f; z <= 380.0f; z += 190.0f)
            boxes.push_back(DropBox(x, z, 1.0f, 0.3f));
    // Smallest clearance of any corner in any step; negative means below the ground.
    float worst = 1e9f;
    for (int i = 0; i < 180; ++i)
    {
        Step();
        for (PhysicsBody* box : boxes)
        {
            Matrix m;
            box->GetPhysicsTransform(m);
            for (int corner = 0; corner < 8; ++corner)
            {
                // Bits 0, 1 and 2 pick the signs of x, y and z: corner 5 gives (1, -1, 1). The
                // size matches the half extent passed to DropBox.
                const Vector3 local((corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f);
                const Vector3 p = m.TransformPoint(local);
                const float d = p.y - terrain->GetHeight(p.x, p.z);
                worst = std::min(worst, d);
            }
        }
    }
    EXPECT_GT(worst, -0.1f);
}

TEST_F(PhysicsTerrainTest, RaysMeetTheHeightsAndTheirRecordsNameTheTerrain)
{
    Load("data/maps/heightmaps/hills_k8.raw", 1024.0f, Vector3(0.0f, -100.0f, 0.0f), true);
    for (auto [x, z] : {std::pair{0.0f, 0.0f}, {301.3f, -307.7f}, {-123.4f, 456.7f}, {-500.0f, -500.0f}})
    {
        PhysicsCollisionInfo hit;
        // Mask 0x0080 leaves out the plane, which would otherwise stop the ray wherever the ground
        // lies below 0.
        ASSERT_TRUE(mode->GetPhysicsWorld()->RayTest(Vector3(x, 300, z), Vector3(x, -300, z), hit, 0x0080)) << x;
        EXPECT_NEAR(hit.pointB.y, terrain->GetHeight(x, z), 0.01f) << x << ", " << z;
        EXPECT_EQ(hit.GetPhysicsBodyB(), mode->GetTerrainBody());
        EXPECT_EQ(hit.GetBodyB()->AsGeoTerrain(), terrain.get());
        DataBufferExpandable bytes(32);
        ASSERT_TRUE(hit.Write(bytes));
        EXPECT_EQ(bytes.GetPos(), 25);
        EXPECT_EQ(bytes.GetData()[0], 0x20);
    }
    // The ground plane sits at 0 under the hills' basin; a plane-only ray finds it.
    PhysicsCollisionInfo plane;
    ASSERT_TRUE(mode->GetPhysicsWorld()->RayTest(Vector3(300, 300, -300), Vector3(300, -300, -300), plane, 0x0100));
    EXPECT_NEAR(plane.pointB.y, 0.0f, 1e-3f);
    EXPECT_EQ(plane.GetBodyB()->GetKind(), COLLISION_BODY_GROUND_PLANE);
}
