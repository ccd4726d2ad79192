// The sample forest map loaded headless as a real free-for-all match: the load builds the forest from the map's
// group mask and seed (trees stand in the cells the mask fills, on the ground), puts its body into the match's
// world (rays meet the trunks and name their cells), and a tank driven into the wood fells the trees it touches
// and drives on; each fallen tree is gone when its fall and three seconds have passed. Unloading takes the
// forest out of the scene.
#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameAI.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/ProceduralForest/ProceduralForest.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SkirmishMatchFixture.h"
#include "tools/datagen/ForestLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

namespace
{
class ForestMatch : public SkirmishMatchFixture<>
{
protected:
    void SetUp() override
    {
        SetUpSkirmishData(1021u, 102);
        if (IsSkipped())
            return;
        mapName = "sample_forest";
        StartSkirmish(CUSTOM_KIND_FFA, true);
        mode = GetCurrentGameMode();
        ASSERT_NE(mode, nullptr);
        forest = mode->GetForest();
        ASSERT_NE(forest, nullptr) << "the map names a forest";
    }
    // The match's fixed step, then the forest's frame as the scene runs it (the worker, then the finish).
    void StepWithForest()
    {
        Step();
        GameCamera* camera = mode->GetCamera();
        Frustum frustum;
        if (Scene* scene = GetScene())
            frustum = scene->frustum;
        forest->BeginUpdate(kStep, frustum, camera ? camera->position : Vector3());
        forest->FinishUpdate();
    }

    GameMode* mode = nullptr;
    ProceduralForest* forest = nullptr;
};
} // namespace

TEST_F(ForestMatch, TreesStandWhereTheMaskSaysAndRaysMeetTheirTrunks)
{
    ASSERT_TRUE(forest->IsBuilt());
    ASSERT_EQ(forest->GetCellsPerSide(), kForestSampleCells);
    EXPECT_NEAR(forest->GetCellSize(), kForestSampleCellSize, 1e-4f);
    EXPECT_EQ(forest->GetSeedLow(), kForestSampleSeedLow);
    EXPECT_EQ(forest->GetSeedHigh(), kForestSampleSeedHigh);
    ASSERT_NE(GetScene(), nullptr);
    EXPECT_EQ(GetScene()->world.forest, forest);
    ASSERT_NE(forest->GetPhysicsBody(), nullptr);
    EXPECT_EQ(forest->GetPhysicsBody()->GetWorld(), mode->GetPhysicsWorld());
    const GeoTerrain* terrain = GetScene()->world.terrain;
    ASSERT_NE(terrain, nullptr);

    // Every cell holds the group the mask gives it; a tree stands inside its own cell, sunk into the ground by
    // its variant's depth.
    const Vector3& origin = forest->GetOrigin();
    const float cell = forest->GetCellSize();
    int trees = 0, mismatches = 0, misplaced = 0;
    for (int row = 0; row < kForestSampleCells; ++row)
        for (int column = 0; column < kForestSampleCells; ++column)
        {
            const int group = ForestSampleGroup(row, column);
            mismatches += forest->GetGroup(row, column) != group;
            Vector3 at;
            const ForestVariant* variant = forest->GetTreeInCell(row, column, &at);
            if ((variant != nullptr) != (group != 0))
            {
                ++misplaced;
                continue;
            }
            if (!variant)
                continue;
            ++trees;
            const float x0 = origin.x + float(column) * cell, z0 = origin.z + float(row) * cell;
            const bool inside = at.x > x0 && at.x < x0 + cell && at.z > z0 && at.z < z0 + cell;
            const bool grounded = std::fabs(at.y + variant->sinkDepth - terrain->GetHeight(at.x, at.z)) < 0.01f;
            misplaced += !(inside && grounded);
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(misplaced, 0);
    EXPECT_GT(trees, 800);

    // Rays straight down onto trees meet their trunks' tops and name their cells; the same ray over a clearing
    // meets the ground.
    PhysicsWorld* world = mode->GetPhysicsWorld();
    int met = 0, checked = 0;
    for (int row = 140; row < 160 && checked < 12; row += 3)
        for (int column = 110; column < 150 && checked < 12; column += 7)
        {
            Vector3 at;
            const ForestVariant* variant = forest->GetTreeInCell(row, column, &at);
            if (!variant)
                continue;
            ++checked;
            PhysicsCollisionInfo info;
            const Vector3 from(at.x, at.y + 60.0f, at.z), to(at.x, at.y - 5.0f, at.z);
            ASSERT_TRUE(world->RayTest(from, to, info, kCollisionSightMask)) << row << "," << column;
            if (info.GetPhysicsBodyB() != forest->GetPhysicsBody())
                continue;
            EXPECT_EQ(info.GetBodyB()->GetKind(), COLLISION_BODY_FOREST);
            EXPECT_EQ(info.cell.cellX, column);
            EXPECT_EQ(info.cell.cellZ, row);
            Vector3 point, normal;
            ASSERT_TRUE(world->RayTestHit(from, to, point, normal, kCollisionSightMask, kCollisionRays));
            EXPECT_GT(point.y, terrain->GetHeight(at.x, at.z) + 1.0f) << "the trunk's top, above the ground";
            EXPECT_LT(point.y, at.y + variant->collisionHeight + 0.05f);
            ++met;
        }
    EXPECT_EQ(checked, 12);
    EXPECT_EQ(met, checked);
    for (int column = 0; column < kForestSampleCells; ++column)
        if (ForestSampleGroup(150, column) == 0 && ForestSampleGroup(150, column - 1) == 0 &&
            ForestSampleGroup(150, column + 1) == 0 && origin.x + column * cell > kForestSampleMinX)
        {
            const float x = origin.x + (float(column) + 0.5f) * cell, z = origin.z + 150.5f * cell;
            PhysicsCollisionInfo info;
            ASSERT_TRUE(world->RayTest(Vector3(x, 200.0f, z), Vector3(x, -200.0f, z), info, kCollisionSightMask));
            EXPECT_NE(info.GetPhysicsBodyB(), forest->GetPhysicsBody()) << "a clearing at column " << column;
            break;
        }
}

TEST_F(ForestMatch, ATankDrivenIntoTheWoodFellsTheTreesItTouchesAndEachGoesAfterItsFall)
{
    // Every tank stands still but one, which drives north into the wood from 15 m south of its edge.
    TankObject* driver = nullptr;
    for (GameObject* object : mode->GetObjects())
    {
        TankObject* tank = object ? object->AsTank() : nullptr;
        if (!tank)
            continue;
        if (GameAI* ai = tank->GetActor() ? tank->GetActor()->GetAI() : nullptr)
            ai->SetEnabled(false);
        tank->throttleInput = tank->steerInput = 0.0f;
        if (!driver && tank != mode->GetPlayerObject())
            driver = tank;
    }
    ASSERT_NE(driver, nullptr);
    const GeoTerrain* terrain = GetScene()->world.terrain;
    const float x = 0.5f * (kForestSampleMinX + kForestSampleMaxX) + 3.0f, z = kForestSampleMinZ - 15.0f;
    Matrix m;
    // The tank drives along its -Z: +Z points south so that it drives north (+z).
    m.m[0] = -1.0f, m.m[1] = 0.0f, m.m[2] = 0.0f;
    m.m[4] = 0.0f, m.m[5] = 1.0f, m.m[6] = 0.0f;
    m.m[8] = 0.0f, m.m[9] = 0.0f, m.m[10] = -1.0f;
    m.m[12] = x, m.m[13] = terrain->GetHeight(x, z) + 1.5f, m.m[14] = z;
    driver->SetTransform(m);
    driver->SetPosition(Vector3(m.m[12], m.m[13], m.m[14]));

    struct Seen
    {
        int firstStep = -1;
        int lastStep = -1;
        float endTime = 0.0f;
    };
    std::map<std::pair<int, int>, Seen> falls;
    constexpr int kDriveSteps = 24 * 8, kAfterSteps = 24 * 6;
    for (int step = 0; step < kDriveSteps + kAfterSteps; ++step)
    {
        driver->throttleInput = step < kDriveSteps ? 1.0f : 0.0f;
        driver->steerInput = 0.0f;
        StepWithForest();
        for (const FallingTree& fall : forest->GetTreeFalls())
        {
            Seen& seen = falls[{fall.row, fall.column}];
            if (seen.firstStep < 0)
                seen.firstStep = step;
            seen.lastStep = step;
            seen.endTime = fall.endTime;
        }
    }
    const float driven = driver->GetPosition().z - z;
    EXPECT_GT(driven, 25.0f) << "the tank drove into the wood: trees do not stop it";
    ASSERT_FALSE(falls.empty()) << "no tree fell";
    int felled = 0;
    for (const auto& [cell, seen] : falls)
    {
        EXPECT_EQ(forest->GetGroup(cell.first, cell.second), 0) << "a fallen tree leaves its cell empty";
        EXPECT_NE(ForestSampleGroup(cell.first, cell.second), 0) << "only trees of the mask fall";
        if (seen.firstStep + int(seen.endTime / kStep) + 2 >= kDriveSteps + kAfterSteps)
            continue; // fell too late to see its end
        ++felled;
        const int steps = seen.lastStep - seen.firstStep + 1;
        EXPECT_NEAR(float(steps) * kStep, seen.endTime, 1.5f * kStep)
            << "the tree at " << cell.first << "," << cell.second << " lay for its fall and three seconds";
    }
    EXPECT_GT(felled, 0);
    RecordProperty("trees_felled", int(falls.size()));
    RecordProperty("metres_driven", std::to_string(driven));
}

TEST_F(ForestMatch, EndingTheMatchTakesTheForestOutOfTheSceneAndTheWorld)
{
    ASSERT_EQ(GetScene()->world.forest, forest);
    GameScreen::GetInstance()->EndMatch();
    EXPECT_EQ(GetScene() ? GetScene()->world.forest : nullptr, nullptr);
}
