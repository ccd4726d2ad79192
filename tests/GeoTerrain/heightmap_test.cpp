/*
 * Follows a raw height map from its byte count to a finished terrain: the count alone decides the
 * format, the bytes are loaded, saved and reloaded, and the builder turns them into a GeoTerrain
 * with a cell size, an origin and heights. File sizes in the tests are therefore chosen with care:
 * 289 is 17 x 17 samples of one byte, 578 the same grid with two. The format test needs no files;
 * the others work in the fixture's data folders, and the last one switches to the generated pak or
 * is skipped.
 */
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GeoTerrain/TerrainHeightMap.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/ScopedDataFolders.h"
#include "utils/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
// Height maps are read through FileSystem: a data root in a temp folder, no pak.
class HeightMapFiles : public ::testing::Test
{
protected:
    std::string Put(const std::string& name, const std::string& bytes) { return root.Write(name, bytes); }

    // Must stay declared before the two references below, which bind to its members.
    ScopedDataFolders folders;
    TempDir& user = folders.user;
    TempDir& root = folders.root;
};

// Reads with a plain stream and not through FileSystem, so a saved file is checked independently
// of the code under test. Binary mode keeps newline bytes as they are.
std::string ReadDisk(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(HeightMapFormat, EverySizeOfTheTableGivesKAndWidthAndNothingElseDoes)
{
    for (int k = 4; k <= 12; ++k)
    {
        // Samples sit on the cell corners, so a side has one more sample than cells: k = 4 gives
        // 17 and 289 bytes at width 1, k = 12 gives 4097 and 33570818 bytes at width 2, which
        // still fits the int32 byte count.
        const int64_t side = (int64_t(1) << k) + 1;
        for (int width = 1; width <= 2; ++width)
        {
            TerrainHeightMap map;
            map.byteCount = static_cast<int32_t>(side * side * width);
            ASSERT_TRUE(map.DetectFormat()) << map.byteCount;
            EXPECT_EQ(map.k, k);
            EXPECT_EQ(map.bytesPerSample, width);
            EXPECT_EQ(map.cellsPerSide, static_cast<float>(side - 1));
            EXPECT_EQ(map.maxSampleValue, width == 1 ? 255.0f : 65535.0f);
            EXPECT_EQ(map.littleEndian, 0);
        }
    }
    // Mostly sizes one byte off a valid one: 288 and 290 around 289, 577 and 579 around 578, 1090
    // after 33 x 33, and 33570819 just past the largest. The last is a 17 x 17 grid with four
    // bytes a sample, a width the table lacks.
    for (int32_t size : {0, 1, 288, 290, 577, 579, 1090, 33570819, 4 * 289})
    {
        TerrainHeightMap map;
        // Stale values from an earlier format, so that the checks below can tell clearing them
        // from never setting them.
        map.k = 9;
        map.bytesPerSample = 2;
        map.byteCount = size;
        EXPECT_FALSE(map.DetectFormat()) << size;
        EXPECT_EQ(map.k, 0) << "a refused size leaves no format behind";
        EXPECT_EQ(map.SampleBytes(), 0);
    }
}

TEST_F(HeightMapFiles, LoadRefusesMissingFilesAndSizesOutsideTheTable)
{
    Put("maps/good.raw", std::string(289, '\x07'));
    Put("maps/odd.raw", std::string(290, '\x07'));
    Put("maps/empty.raw", "");
    TerrainHeightMap map;
    EXPECT_FALSE(map.Load("maps/missing.raw"));
    EXPECT_FALSE(map.Load("maps/odd.raw"));
    EXPECT_EQ(map.data, nullptr);
    EXPECT_FALSE(map.Load("maps/empty.raw"));
    EXPECT_FALSE(map.Load("../outside.raw"));
    EXPECT_FALSE(map.Load(std::string(300, 'a').c_str())) << "a path longer than the path text";

    ASSERT_TRUE(map.Load("maps/good.raw"));
    EXPECT_EQ(map.byteCount, 289);
    EXPECT_STREQ(map.path, "maps/good.raw");
    ASSERT_TRUE(map.DetectFormat());
    EXPECT_EQ(map.k, 4);
    EXPECT_EQ(map.data[288], 7);
}

TEST_F(HeightMapFiles, SaveWritesTheBytesAsHeldAndReloadReadsTheFileAgain)
{
    // Two-byte samples of a 17 x 17 grid. The pattern i * 7 wraps at 256 and makes neighbouring
    // bytes differ, so swapped sample bytes would show in the comparison.
    std::string bytes(578, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7);
    Put("maps/a.raw", bytes);
    TerrainHeightMap map;
    ASSERT_TRUE(map.Load("maps/a.raw"));
    ASSERT_TRUE(map.DetectFormat());
    const std::string saved = user.Folder() + "saved.raw";
    ASSERT_TRUE(map.Save(saved.c_str()));
    EXPECT_EQ(ReadDisk(saved), bytes);
    EXPECT_FALSE(map.Save((user.Folder() + "no/such/folder/x.raw").c_str()));

    // Loads no file: a byte count is enough for DetectFormat, and so for comparing formats.
    TerrainHeightMap other;
    other.byteCount = 289;
    other.DetectFormat();
    EXPECT_FALSE(map.HasSameFormat(other)) << "same k, other width";
    other.byteCount = 578;
    other.DetectFormat();
    EXPECT_TRUE(map.HasSameFormat(other));

    // The file changes on disk: Reload takes the new bytes and format, true even for a size the table lacks.
    Put("maps/a.raw", std::string(1089, '\x03'));
    // 1089 is 33 x 33, so k goes from 4 to 5 and the width from two bytes to one without a
    // separate DetectFormat call.
    ASSERT_TRUE(map.Reload());
    EXPECT_EQ(map.byteCount, 1089);
    EXPECT_EQ(map.k, 5);
    EXPECT_EQ(map.bytesPerSample, 1);
    Put("maps/a.raw", std::string(5, '\x03'));
    EXPECT_TRUE(map.Reload());
    EXPECT_EQ(map.byteCount, 5);
    EXPECT_EQ(map.k, 0);

    std::filesystem::remove(root.Path() / "maps/a.raw");
    EXPECT_FALSE(map.Reload());
    EXPECT_EQ(map.byteCount, 5) << "a failed reload changes nothing";
    ASSERT_NE(map.data, nullptr);
}

TEST_F(HeightMapFiles, BuildingReportsAMissingMapAndChoosesTheLodModeByTier)
{
    Put("maps/odd.raw", std::string(290, '\0'));
    Put("maps/level.raw", std::string(289, '\x10'));
    // Has to exist before the two failing builds, whose messages are looked up in it afterwards.
    LogCapture log;
    TerrainBuildParams params;
    params.terrainSize = 160.0f;
    params.heightMapFile = "maps/missing.raw";
    EXPECT_EQ(BuildTerrainFromHeightMap(params), nullptr);
    params.heightMapFile = "maps/odd.raw";
    EXPECT_EQ(BuildTerrainFromHeightMap(params), nullptr);
    EXPECT_NE(log.Text().find("Cannot Find HeightMap Texture maps/missing.raw\n"), std::string::npos);
    EXPECT_NE(log.Text().find("Cannot Find HeightMap Texture maps/odd.raw\n"), std::string::npos)
        << "a size outside the table is refused before reading";

    // The mode is 3 minus the tier, with the tier held to 0..2: -3 counts as 0 and gives mode 3, 5
    // counts as 2 and gives mode 1.
    const struct
    {
        int tier;
        int mode;
    } tiers[] = {{-3, 3}, {0, 3}, {1, 2}, {2, 1}, {5, 1}};
    for (const auto& c : tiers)
    {
        params.heightMapFile = "maps/level.raw";
        params.qualityTier = c.tier;
        params.position = Vector3(100.0f, -5.0f, 40.0f);
        params.centred = true;
        std::unique_ptr<GeoTerrain> terrain(BuildTerrainFromHeightMap(params));
        ASSERT_NE(terrain, nullptr);
        EXPECT_EQ(terrain->GetLodMode(), c.mode) << c.tier;
        // 160 units over 16 cells give 10 a cell. Centring moves the origin back by half the size
        // in x and z only: 100 - 80 = 20 and 40 - 80 = -40, while y stays -5. Each sample is 0x10
        // = 16, so the height is 16 * 3.90625 - 5 = 57.5 everywhere.
        EXPECT_EQ(terrain->GetCellSize(), 10.0f);
        EXPECT_EQ(terrain->GetOrigin(), Vector3(20.0f, -5.0f, -40.0f));
        EXPECT_FLOAT_EQ(terrain->GetHeight(25.0f, -35.0f), 16 * 3.90625f - 5.0f);
    }
}

// The generated maps, read from a data root that holds nothing but the generated pak.
TEST_F(HeightMapFiles, GeneratedMapsLoadFromThePakAlone)
{
    if (!folders.UseGeneratedPakAlone())
        GTEST_SKIP() << "no build folder with the generated pak";
    ASSERT_EQ(FileSystem::GetPakCount(), 1);

    const struct
    {
        const char* name;
        int k, width;
    } maps[] = {{"data/maps/heightmaps/hills_k8.raw", 8, 2},
                {"data/maps/heightmaps/flat_k7.raw", 7, 1},
                {"data/maps/heightmaps/ramp_k4.raw", 4, 1}};
    for (const auto& m : maps)
    {
        TerrainHeightMap map;
        ASSERT_TRUE(map.Load(m.name)) << m.name;
        ASSERT_TRUE(map.DetectFormat()) << m.name;
        EXPECT_EQ(map.k, m.k);
        EXPECT_EQ(map.bytesPerSample, m.width);
    }

    TerrainBuildParams params;
    params.heightMapFile = "data/maps/heightmaps/ramp_k4.raw";
    params.terrainSize = 16.0f;
    std::unique_ptr<GeoTerrain> ramp(BuildTerrainFromHeightMap(params));
    ASSERT_NE(ramp, nullptr);
    // Stops at x = 14.5, so the farther point compared is at most 15.5, short of the 16-unit side.
    for (float x = 0.5f; x < 15.0f; x += 1.0f)
    {
        EXPECT_LT(ramp->GetHeight(x, 3.0f), ramp->GetHeight(x + 1.0f, 3.0f)) << "rises along X";
        EXPECT_FLOAT_EQ(ramp->GetHeight(x, 3.0f), ramp->GetHeight(x, 12.0f)) << "level along Z";
    }
    EXPECT_GT(ramp->GetMaxHeight(), ramp->GetMinHeight());

    // The hills, built as the sample map means them: height scale 1 on a base 100 units down.
    params.heightMapFile = "data/maps/heightmaps/hills_k8.raw";
    // Centred on x = z = 0, the terrain spans -512..512, so the basin point below, 0.6 of the half
    // side, is (307.2, -307.2). Heights count from the base at -100: the plateau at 20 stands 120
    // above it.
    params.terrainSize = 1024.0f;
    params.position = Vector3(0.0f, -100.0f, 0.0f);
    params.centred = true;
    std::unique_ptr<GeoTerrain> hills(BuildTerrainFromHeightMap(params));
    ASSERT_NE(hills, nullptr);
    const float plateau = hills->GetHeight(0.0f, 0.0f);
    EXPECT_NEAR(plateau, 20.0f, 0.1f);
    for (const auto& [x, z] : {std::pair{40.0f, 0.0f}, {-60.0f, 30.0f}, {0.0f, -80.0f}})
        EXPECT_FLOAT_EQ(hills->GetHeight(x, z), plateau) << "the plateau is flat at " << x << ", " << z;
    EXPECT_LT(hills->GetHeight(0.6f * 512.0f, -0.6f * 512.0f), -50.0f) << "the basin lies below 0";
    EXPECT_GT(hills->GetMaxHeight(), 60.0f);
    EXPECT_TRUE(hills->IsNearLowPatch(0.6f * 512.0f, -0.6f * 512.0f));
}
