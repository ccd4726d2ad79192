// The generated sample skirmish's own navigation and spawn grid, loaded the way the game layer loads them: its
// props and its bases' poles are holes in the mesh, paths go round them, no spawn cell lies inside one, and
// where the sample match's boxes stood (which this map lacks) the ground is open. Each body is built as the game
// builds it (the prop from its model's collision meshes, the pole from the pole model's "col_body").
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/CaptureBaseObjects.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/NavPath.h"
#include "SDK/GameNavigation/RespawnMap.h"
#include "SDK/GameObjects/GroundObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Model/Mesh.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Physics/PhysicsShape.h"
#include "support/GeneratedMaps.h"
#include "support/ScopedDataFolders.h"
#include "tools/datagen/SampleMatchLayout.h"
#include "tools/datagen/SkirmishLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A body's footprint on the ground (world units).
struct Footprint
{
    std::string name;
    float x0, z0, x1, z1;
    bool Contains(float x, float z, float margin = 0.0f) const
    {
        return x > x0 - margin && x < x1 + margin && z > z0 - margin && z < z1 + margin;
    }
};

Footprint FootprintOf(const std::string& name, PhysicsShape& shape, float x, float z)
{
    const PhysicsShape::LocalBounds& b = shape.GetLocalBounds(true);
    return {name, x + b.centre.x - b.halfExtents.x, z + b.centre.z - b.halfExtents.z,
            x + b.centre.x + b.halfExtents.x, z + b.centre.z + b.halfExtents.z};
}

class SampleSkirmishNavigation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (UseBuildDataRoot().empty())
            GTEST_SKIP() << "no build folder";
        scene = std::make_unique<Scene>();
        terrain.reset(BuildSampleMatchTerrain());
        ASSERT_NE(terrain, nullptr);
        scene->world.terrain = terrain.get();
        mode = new GameModeKelvo();
        SetCurrentGameMode(mode);
        mode->LoadNavigation("sample_skirmish.nav");
        mode->LoadRespawnMap("sample_skirmish.map", 0);
        nav = mode->GetNavigation();
        ASSERT_NE(nav, nullptr);
        ASSERT_TRUE(nav->IsLoaded());

        // The bodies, as the game builds them.
        for (const SampleSkirmish::Prop& p : SampleSkirmish::kProps)
        {
            std::unique_ptr<PhysicsShape> body(CreateShapeFromModel(LoadModel(p.file), false));
            ASSERT_NE(body, nullptr) << p.name;
            bodies.push_back(FootprintOf(p.name, *body, p.x, p.z));
        }
        Model* pole = LoadModel(GameBaseObject::kModelName, false);
        ASSERT_NE(pole, nullptr);
        Mesh* mesh = pole->FindMesh("col_body");
        std::unique_ptr<PhysicsShape> poleBody(PhysicsShape::CreateFromMesh(mesh ? mesh : pole->FindMesh("oh_0")));
        ASSERT_NE(poleBody, nullptr);
        for (const SampleSkirmish::Base& b : SampleSkirmish::kBases)
            bodies.push_back(FootprintOf(b.name, *poleBody, b.x, b.z));
    }
    void TearDown() override
    {
        SetCurrentGameMode(nullptr);
        if (scene)
            scene->world.terrain = nullptr;
        scene.reset();
        terrain.reset();
        ResetModels();
        FileSystem::Reset();
        SetDataRoot("../");
    }
    // The mesh point at ground level nearest to (x, z) within 1 m across and 3 m up or down; false when none.
    bool GroundPoint(float x, float z, Vector3* out)
    {
        return nav->FindNearestPoint(Vector3(x, terrain->GetHeight(x, z), z), out, nullptr, 1.0f, true, 3.0f);
    }
    bool OnMesh(float x, float z)
    {
        Vector3 snapped;
        return GroundPoint(x, z, &snapped) && std::hypot(snapped.x - x, snapped.z - z) < 0.25f;
    }

    GameModeKelvo* mode = nullptr;
    GameNavigation* nav = nullptr;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<GeoTerrain> terrain;
    std::vector<Footprint> bodies;
};
} // namespace

// No point of the mesh lies inside a prop or a pole: every point searched inside one snaps out of it.
TEST_F(SampleSkirmishNavigation, EveryPropAndPoleIsAHoleInTheMesh)
{
    ASSERT_EQ(bodies.size(), std::size(SampleSkirmish::kProps) + std::size(SampleSkirmish::kBases));
    for (const Footprint& f : bodies)
    {
        int inside = 0;
        for (float x = f.x0 + 0.1f; x < f.x1; x += 0.25f)
            for (float z = f.z0 + 0.1f; z < f.z1; z += 0.25f)
            {
                Vector3 snapped;
                if (GroundPoint(x, z, &snapped) && f.Contains(snapped.x, snapped.z, -0.05f))
                    ++inside;
            }
        EXPECT_EQ(inside, 0) << f.name << " (" << f.x0 << ", " << f.z0 << ")-(" << f.x1 << ", " << f.z1 << ")";
        // And the ground round it is open (the body is not lost in a larger hole).
        EXPECT_TRUE(OnMesh(f.x0 - 4.0f, (f.z0 + f.z1) / 2) || OnMesh(f.x1 + 4.0f, (f.z0 + f.z1) / 2)) << f.name;
    }
}

// A path from one side of each body to the other, both ways across, goes round it on the mesh.
TEST_F(SampleSkirmishNavigation, PathsAcrossEachBodyGoRoundIt)
{
    for (const Footprint& f : bodies)
    {
        const float cx = (f.x0 + f.x1) / 2, cz = (f.z0 + f.z1) / 2;
        const Vector3 ends[][2] = {{{f.x0 - 6, 0, cz}, {f.x1 + 6, 0, cz}}, {{cx, 0, f.z0 - 6}, {cx, 0, f.z1 + 6}}};
        for (const auto& ground : ends)
        {
            Vector3 e[2];
            for (int k = 0; k < 2; ++k)
                ASSERT_TRUE(GroundPoint(ground[k].x, ground[k].z, &e[k])) << f.name;
            NavPath* path = nav->CreatePath(e[0], e[1]);
            ASSERT_NE(path, nullptr) << f.name;
            ASSERT_GE(path->GetCount(), 3) << f.name << ": a straight path goes through it";
            EXPECT_LT(std::hypot(path->last->x - e[1].x, path->last->z - e[1].z), 1.5f) << f.name;
            for (Vector3* p = path->first; p < path->last; ++p)
                for (int k = 0; k <= 20; ++k)
                {
                    const Vector3 q = *p + (p[1] - *p) * (k / 20.0f);
                    EXPECT_FALSE(f.Contains(q.x, q.z)) << f.name << " at (" << q.x << ", " << q.z << ")";
                }
            delete path;
        }
    }
}

// The spawn grid frees no cell inside a body, and frees the open ground where the sample match's boxes stood
// (this map has none there).
TEST_F(SampleSkirmishNavigation, SpawnCellsKeepOutOfTheBodiesAndTheMatchsBoxesAreOpenGround)
{
    RespawnMap* map = static_cast<RespawnMap*>(mode->GetRespawnMap());
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->GetSide(), SampleMatch::kSpawnSide);
    int freeCells = 0;
    for (const Footprint& f : bodies)
    {
        int column0, row0, column1, row1;
        map->WorldToCell(Vector3(f.x0, 0, f.z0), &column0, &row0);
        map->WorldToCell(Vector3(f.x1, 0, f.z1), &column1, &row1);
        for (int row = row0; row <= row1; ++row)
            for (int column = column0; column <= column1; ++column)
            {
                const Vector3 at = map->CellToWorld(column, row);
                if (f.Contains(at.x, at.z) && !map->IsCellBlocked(column, row))
                {
                    ++freeCells;
                    ADD_FAILURE() << f.name << ": free cell at (" << at.x << ", " << at.z << ")";
                }
            }
    }
    EXPECT_EQ(freeCells, 0);

    // Inside each of the match's boxes, away from this map's bodies: mesh and free cells.
    for (const SampleMatch::Box& b : SampleMatch::kBoxes)
    {
        int open = 0, tried = 0;
        for (float x = b.x0 + 2.0f; x <= b.x1 - 2.0f; x += 2.0f)
            for (float z = b.z0 + 2.0f; z <= b.z1 - 2.0f; z += 2.0f)
            {
                if (std::any_of(bodies.begin(), bodies.end(),
                                [&](const Footprint& f) { return f.Contains(x, z, 3.0f); }))
                    continue;
                ++tried;
                int column, row;
                map->WorldToCell(Vector3(x, 0, z), &column, &row);
                const Vector3 cell = map->CellToWorld(column, row);
                if (OnMesh(x, z) && !map->IsCellBlocked(column, row) && OnMesh(cell.x, cell.z))
                    ++open;
            }
        EXPECT_GT(tried, 8) << "box at (" << b.x0 << ", " << b.z0 << ")";
        EXPECT_EQ(open, tried) << "box at (" << b.x0 << ", " << b.z0 << ")";
    }
}
