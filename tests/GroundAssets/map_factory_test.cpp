// The map factory on the generated sample forest map (KORVANE_BUILD_DIR): the terrain record's cases (detail
// texture counts, tiling factors, the missing-texture message, a tile size that is not positive) and the forest
// made from the map's forest settings (its seed, grid, mask and eight kinds; names leaving the data folder are
// refused, and a forest short of a kind stays empty).
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/GroundAssets/MapFactory.h"
#include "SDK/GroundAssets/MapRecords.h"
#include "SDK/GroundAssets/ProceduralForest/ProceduralForest.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/GeneratedMaps.h"
#include "tools/datagen/ForestLayout.h"
#include "utils/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{
int Quiet(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

class MapFactoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* build = std::getenv("KORVANE_BUILD_DIR");
        if (!build)
            GTEST_SKIP() << "no build folder";
        SetDataRoot((std::string(build) + "/").c_str());
        FileSystem::Reset();
        SetAssertAnswerOverride(&Quiet);
        ASSERT_TRUE(ReadGeneratedMapDocument(build, "sample_forest", document));
        ASSERT_NE(document.terrain, nullptr);
        ASSERT_NE(document.forest, nullptr);
    }
    void TearDown() override
    {
        SetAssertAnswerOverride(nullptr);
        ResetModels();
        FileSystem::Reset();
        SetDataRoot("../");
    }

    MapDocument document;
    MapFactory factory;
};
} // namespace

TEST_F(MapFactoryTest, TheTerrainRecordsCasesGiveATerrainOrTheirMessage)
{
    struct Case
    {
        const char* what;
        int detailTextures;
        const char* terrainTexture; // null: the map's own
        float tileSize;             // 0: the map's own
        bool made;
        const char* message;
    };
    const Case cases[] = {
        {"five detail textures", 5, nullptr, 0.0f, true, nullptr},
        {"four detail textures", 4, nullptr, 0.0f, true, nullptr},
        {"three detail textures", 3, nullptr, 0.0f, false, "Need 5 detail textures"},
        {"a missing terrain texture", 5, "terrain/sample/none.png", 0.0f, false,
         "Cannot Find Terrain Texture terrain/sample/none.png"},
        {"a tile size of zero", 5, nullptr, -1.0f, false, "Terrain tile size"},
    };
    for (const Case& c : cases)
    {
        MapTerrainRecord record = *document.terrain;
        record.detailTextureCount = uint8_t(c.detailTextures);
        if (c.terrainTexture)
            std::strcpy(record.terrainTextureNames[0], c.terrainTexture);
        if (c.tileSize < 0.0f)
            record.tileSize = 0.0f;
        LogCapture log;
        std::unique_ptr<GeoTerrain> terrain(factory.CreateTerrain(record, true));
        EXPECT_EQ(terrain != nullptr, c.made) << c.what;
        if (c.message)
            EXPECT_NE(log.Text().find(c.message), std::string::npos) << c.what << ": " << log.Text();
        if (terrain)
            EXPECT_NEAR(terrain->GetCellSize() * float(terrain->GetCellsPerSide()), record.tileSize, 1.0f) << c.what;
    }

    // Six detail textures: the first five tilings become the factors.
    MapTerrainRecord six = *document.terrain;
    six.detailTextureCount = 6;
    for (int k = 0; k < 6; ++k)
    {
        std::strcpy(six.detailTextureNames[k], document.terrain->detailTextureNames[k % 5]);
        six.detailTilings[k][0] = 96.0f * float(k + 1);
    }
    std::unique_ptr<GeoTerrain> terrain(factory.CreateTerrain(six, true));
    ASSERT_NE(terrain, nullptr);
    for (int k = 0; k < MAP_FACTORY_TILING_FACTORS; ++k)
        EXPECT_FLOAT_EQ(factory.tilingFactors[k], 96.0f * float(k + 1) / 768.0f) << k;
}

TEST_F(MapFactoryTest, TheForestComesFromTheMapsSettingsAndRefusesNamesOutsideTheData)
{
    std::unique_ptr<GeoTerrain> terrain(factory.CreateTerrain(*document.terrain, true));
    ASSERT_NE(terrain, nullptr);
    EXPECT_EQ(factory.CreateForest(nullptr, terrain.get(), false), nullptr);
    EXPECT_EQ(factory.CreateForest(document.forest, nullptr, false), nullptr);

    std::unique_ptr<ProceduralForest> forest(factory.CreateForest(document.forest, terrain.get(), false));
    ASSERT_NE(forest, nullptr);
    EXPECT_EQ(forest->GetSeedLow(), kForestSampleSeedLow);
    EXPECT_EQ(forest->GetSeedHigh(), kForestSampleSeedHigh);
    EXPECT_EQ(forest->GetCellsPerSide(), kForestSampleCells);
    EXPECT_EQ(forest->GetKindCount(), 8);
    uint32_t expected = 0;
    for (int row = 0; row < kForestSampleCells; ++row)
        for (int column = 0; column < kForestSampleCells; ++column)
            expected += ForestSampleGroup(row, column) != 0;
    EXPECT_EQ(forest->GroupMask.CountNonZero(), expected);
    for (int i = 0; i < 8; ++i)
    {
        const ForestKind* kind = forest->GetKind(i);
        ASSERT_NE(kind, nullptr);
        EXPECT_EQ(kind->weight, ForestSampleKinds()[i].weight) << i;
        for (int g = 0; g < 3; ++g)
            EXPECT_EQ(kind->groups[g] != 0, (ForestSampleKinds()[i].groups >> g & 1u) != 0) << i << " " << g;
        EXPECT_NEAR(kind->maxTilt, 6.0f * 0.017453292f, 1e-6f);
        EXPECT_GT(kind->model->collisionMesh.indexCount, 0) << "the '$' box of kind " << i;
    }
    EXPECT_TRUE(forest->Build());

    // A model or a mask named outside the data folder is not read: the forest lacks the kind (and stays empty
    // when built) or has no trees.
    ForestSettings outside = *document.forest;
    std::strcpy(outside.treeKinds[3].modelName, "../data/models/trees/tree_04.POD");
    std::strcpy(outside.fileNames[4], "/etc/passwd");
    forest.reset(factory.CreateForest(&outside, terrain.get(), false));
    ASSERT_NE(forest, nullptr);
    EXPECT_EQ(forest->GetKindCount(), 7);
    EXPECT_EQ(forest->GroupMask.CountNonZero(), 0u);
    EXPECT_FALSE(forest->Build());
}
