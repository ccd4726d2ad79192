// The generated sample match: its navigation and spawn grid loaded the way the game layer loads them.
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/GameObjects/GameAIControllers/NavigatorAIController.h"
#include "SDK/GameNavigation/GameNavigation.h"
#include "SDK/GameNavigation/NavPath.h"
#include "SDK/GameNavigation/RespawnMap.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/math/Random.h"
#include "support/GeneratedMaps.h"
#include "support/ScopedDataFolders.h"
#include "tools/datagen/SampleMatchLayout.h"

#include <gtest/gtest.h>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace
{
class SampleMatchRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (UseBuildDataRoot().empty())
            GTEST_SKIP() << "no build folder";
        // The match's terrain, shown by the scene, as the map's loading makes it.
        scene = std::make_unique<Scene>();
        terrain.reset(BuildSampleMatchTerrain());
        ASSERT_NE(terrain, nullptr);
        scene->world.terrain = terrain.get();
        mode = new GameModeKelvo();
        SetCurrentGameMode(mode);
        mode->LoadNavigation("sample_match.nav");
        mode->LoadRespawnMap("sample_match.map", 0);
        ASSERT_NE(mode->GetNavigation(), nullptr);
        ASSERT_TRUE(mode->GetNavigation()->IsLoaded());
    }
    void TearDown() override
    {
        SetCurrentGameMode(nullptr);
        if (scene)
            scene->world.terrain = nullptr;
        scene.reset();
        terrain.reset();
        FileSystem::Reset();
        SetDataRoot("../");
    }
    GameModeKelvo* mode = nullptr;
    std::unique_ptr<Scene> scene;
    std::unique_ptr<GeoTerrain> terrain;
};

bool InsideAnyBox(const Vector3& p)
{
    for (const SampleMatch::Box& b : SampleMatch::kBoxes)
        if (p.x > b.x0 && p.x < b.x1 && p.z > b.z0 && p.z < b.z1)
            return true;
    return false;
}
} // namespace

TEST_F(SampleMatchRun, PathGoesAroundTheBoxesOnTheMesh)
{
    GameNavigation* nav = mode->GetNavigation();
    EXPECT_GT(nav->GetHPFData()->chunkNumber, 4);
    const Vector3 ends[][2] = {{{-40, 0, 0}, {-8, 0, 0}}, {{16, 0, 0}, {16, 0, 40}}, {{25, 0, -50}, {25, 0, -10}}};
    for (const auto& ground : ends)
    {
        // The map points stand on the ground: lift them onto the mesh below or above.
        Vector3 e[2];
        for (int k = 0; k < 2; ++k)
            ASSERT_TRUE(nav->FindNearestPoint(ground[k], &e[k], nullptr, 1, true, 1000));
        NavPath* path = nav->CreatePath(e[0], e[1]);
        ASSERT_GE(path->GetCount(), 3);
        EXPECT_LT(std::hypot(path->last->x - e[1].x, path->last->z - e[1].z), 1.5f);
        for (Vector3* p = path->first; p <= path->last; ++p)
        {
            Vector3 snapped;
            ASSERT_TRUE(nav->FindNearestPoint(*p, &snapped, nullptr, 1));
            EXPECT_LT(std::hypot(snapped.x - p->x, snapped.z - p->z), 0.5f);
            EXPECT_LT(std::fabs(snapped.y - p->y), 0.5f);
            if (p < path->last)
            {
                for (int k = 0; k <= 20; ++k)
                    EXPECT_FALSE(InsideAnyBox(*p + (p[1] - *p) * (k / 20.0f)));
            }
        }
        delete path;
    }
}

// A position no map holds answers nothing rather than reaching Detour, which cannot measure to it.
TEST_F(SampleMatchRun, PositionsFarOutOrNotANumberFindNothing)
{
    GameNavigation* nav = mode->GetNavigation();
    const float nan = std::nanf("");
    const Vector3 far[] = {{nan, 0, 0}, {0, nan, 0}, {1e30f, 0, 1e30f}, {-2e6f, 0, 0}, {INFINITY, 0, 0}};
    for (const Vector3& p : far)
    {
        Vector3 out(1, 1, 1);
        EXPECT_FALSE(nav->FindNearestPoint(p, &out, nullptr, 100000)) << p.x << " " << p.y << " " << p.z;
        EXPECT_EQ(out.x, 0.0f);
    }
    EXPECT_TRUE(nav->FindNearestPoint(Vector3(-40, 0, 0), nullptr, nullptr, 1000));
}

TEST_F(SampleMatchRun, SpawnsAreOnTheMeshAwayFromObjects)
{
    RespawnMap* map = static_cast<RespawnMap*>(mode->GetRespawnMap());
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetSide(), SampleMatch::kSpawnSide);
    EXPECT_FLOAT_EQ(map->GetCellsPerMetre(), SampleMatch::kSpawnSide / SampleMatch::kTerrainSize);
    GameObject player, other;
    player.SetPosition(Vector3(0, 0, 0));
    other.SetPosition(Vector3(-12, 0, 20));
    map->AddObject(&player);
    map->AddObject(&other);
    GlobalRandom().Seed(11);
    for (int i = 0; i < 8; ++i)
    {
        Vector3 out;
        ASSERT_TRUE(map->FindSpawnPosition(player.GetPosition(), 300, &out, true));
        Vector3 snapped;
        ASSERT_TRUE(mode->GetNavigation()->FindNearestPoint(out, &snapped, nullptr, 1));
        EXPECT_LT(std::hypot(snapped.x - out.x, snapped.z - out.z), 0.5f);
        for (GameObject* o : {&player, &other})
            EXPECT_GE(std::hypot(o->GetPosition().x - out.x, o->GetPosition().z - out.z), 10.0f);
        EXPECT_FALSE(InsideAnyBox(out));
    }
}

// The sample's navigation file with eight bytes changed, at every place across the file: each copy is either
// refused (and answers nothing) or answers the searches the spawn picker and the AI make without faulting.
// (A vertex made not-a-number used to load and then fault inside Detour on the next search.)
TEST(SampleNavigationFile, EightChangedBytesAnywhereAreRefusedOrSafe)
{
    const std::string root = UseBuildDataRoot();
    if (root.empty())
        GTEST_SKIP() << "no build folder";
    std::ifstream in(root + "data/maps/edt/sample_match.nav", std::ios::binary);
    const std::vector<uint8_t> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    FileSystem::Reset();
    SetDataRoot("../");
    ASSERT_GT(good.size(), 256u);
    const uint8_t patterns[][8] = {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
                                   {0x7f, 0x7f, 0x7f, 0x7f, 0x00, 0x80, 0x00, 0x80},
                                   {0x01, 0x00, 0x00, 0x80, 0xfe, 0xff, 0xff, 0x7f}};
    int refused = 0, loaded = 0;
    for (size_t at = 0; at + 8 <= good.size(); at += 29)
        for (const auto& pattern : patterns)
        {
            std::vector<uint8_t> file = good;
            std::memcpy(&file[at], pattern, 8);
            GameNavigation nav;
            if (!nav.Load(static_cast<int>(file.size()), file.data()))
            {
                ++refused;
                EXPECT_FALSE(nav.IsLoaded()) << "changed at " << at;
                EXPECT_FALSE(nav.FindNearestPoint(Vector3(0, 0, 0), nullptr, nullptr, 100)) << "changed at " << at;
                continue;
            }
            ++loaded;
            Vector3 snapped[2];
            const Vector3 probes[] = {{-40, 0, 0}, {16, 0, 40}, {25, 0, -50}, {300, 0, 300}};
            for (int k = 0; k < 4; ++k)
                nav.FindNearestPoint(probes[k], &snapped[k & 1], nullptr, 64, true, 1000);
            NavPath* path = nav.CreatePath(probes[0], probes[1]);
            EXPECT_GE(path->GetCount(), 2) << "changed at " << at;
            delete path;
        }
    // The header, tile table and tile bodies are all reached: both answers occur.
    EXPECT_GT(refused, 0);
    EXPECT_GT(loaded, 0);
}

// A wandering unit's random map points lie on the match's terrain and stand on its ground, though the
// match's world extent reaches well past it.
TEST_F(SampleMatchRun, RandomMapPointsLieOnTheTerrain)
{
    mode->ComputeWorldBounds(); // as the map's loading does
    const CenteredBox& box = terrain->GetBounds();
    GlobalRandom().Seed(7);
    const int kPoints = 200;
    for (int i = 0; i < kPoints; ++i)
    {
        const Vector3 p = NavigatorAIController::RandomMapPoint();
        EXPECT_LE(std::fabs(p.x - box.centre.x), box.half.x) << p.x;
        EXPECT_LE(std::fabs(p.z - box.centre.z), box.half.z) << p.z;
        EXPECT_FLOAT_EQ(p.y, std::max(0.0f, terrain->GetHeight(p.x, p.z)));
    }
}
