// The map factory on the generated sample forest map (KORVANE_BUILD_DIR): the terrain record's cases (detail
// texture counts, tiling factors, the missing-texture message, a tile size that is not positive) and the forest
// made from the map's forest settings (its seed, grid, mask and eight kinds; names leaving the data folder are
// refused, and a forest short of a kind stays empty); names outside the data folder and empty height maps; the
// props' objects through the virtual CreateEnvObject with their destroy kinds and lives; the actors' rows.
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/GroundAssets/MapFactory.h"
#include "SDK/GroundAssets/MapRecords.h"
#include "SDK/GroundAssets/ProceduralForest/ProceduralForest.h"
#include "SDK/GameMap/MapEnvironmentRecord.h"
#include "SDK/SceneEffects/Sky.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/ContinueQuietly.h"
#include "support/GeneratedMaps.h"
#include "tools/datagen/ForestLayout.h"
#include "utils/LogCapture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace
{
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
        SetAssertAnswerOverride(&ContinueQuietly);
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
        {"a terrain texture outside the data folder", 5, "../data/terrain/sample/colour.png", 0.0f, false,
         "Cannot Find Terrain Texture ../data/terrain/sample/colour.png"},
        {"an absolute terrain texture", 5, "/etc/passwd", 0.0f, false, "Cannot Find Terrain Texture /etc/passwd"},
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
        {
            EXPECT_NE(log.Text().find(c.message), std::string::npos) << c.what << ": " << log.Text();
        }
        if (terrain)
        {
            EXPECT_NEAR(terrain->GetCellSize() * float(terrain->GetCellsPerSide()), record.tileSize, 1.0f) << c.what;
        }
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

// The height map's cases: a name leaving the data folder and a file of no samples (a zero side) give the height
// map's message; a light map without any terrain texture fails on the texture before the height map is asked.
TEST_F(MapFactoryTest, HeightMapsOutsideTheDataOrWithoutSamplesAreRefused)
{
    TempDir user;
    std::filesystem::create_directories(user.Path() / "data/terrain/sample");
    std::ofstream(user.Path() / "data/terrain/sample/empty.raw", std::ios::binary).close();
    SetUserFolder(user.Folder().c_str());
    FileSystem::Reset();
    struct Case
    {
        const char* what;
        const char* heightMap;
        bool withoutTexture;
        const char* message;
        const char* notMessage;
    } cases[] = {
        {"outside the data folder", "../maps/heights.raw", false, "Cannot Find HeightMap Texture ../maps/heights.raw",
         nullptr},
        {"an empty file", "terrain/sample/empty.raw", false,
         "Cannot Find HeightMap Texture data/terrain/sample/empty.raw", nullptr},
        {"no terrain texture before a bad height map", "terrain/sample/empty.raw", true, "Cannot Find Terrain Texture",
         "HeightMap"},
    };
    for (const Case& c : cases)
    {
        MapTerrainRecord record = *document.terrain;
        std::strcpy(record.heightmapNames[0], c.heightMap);
        if (c.withoutTexture)
        {
            record.terrainTextureCount = 0;
            record.terrainTextureNames[0][0] = 0;
        }
        LogCapture log;
        std::unique_ptr<GeoTerrain> terrain(factory.CreateTerrain(record, true));
        EXPECT_EQ(terrain, nullptr) << c.what;
        EXPECT_NE(log.Text().find(c.message), std::string::npos) << c.what << ": " << log.Text();
        if (c.notMessage)
        {
            EXPECT_EQ(log.Text().find(c.notMessage), std::string::npos) << c.what << ": " << log.Text();
        }
    }
    SetUserFolder("");
    FileSystem::Reset();
}

namespace
{
// A factory that makes every other prop object itself and leaves the rest without one.
class EveryOtherPropFactory : public MapFactory
{
public:
    EnvObject* CreateEnvObject(EnvObjectDef& definition) override
    {
        ++asked;
        return asked % 2 ? MapFactory::CreateEnvObject(definition) : nullptr;
    }
    int asked = 0;
};
} // namespace

// A prop's object: the definition's placement, its props' model, life max(1, radius), and its destroy kind (the
// props' own for an inheriting definition, its own otherwise; past the table it cannot be destroyed); no owner
// and no body. Null for props without a model.
TEST_F(MapFactoryTest, PropObjectsTakeTheirDestroyKindLifeAndPlacement)
{
    EnvModelGeneric model;
    EnvLODModelProperties props;
    props.envModel = &model;
    props.destroyKind = 5;
    struct Case
    {
        uint8_t destroyKind;
        float radius;
        uint8_t expectedKind;
        float expectedLife;
    } cases[] = {
        {EnvObjectDestroyInherit, 4.0f, 5, 4.0f},
        {EnvObjectDestroyDisapear, 4.0f, EnvObjectDestroyDisapear, 4.0f},
        {EnvObjectDestroyDisable, 0.25f, EnvObjectDestroyDisable, 1.0f},
        {200, 2.0f, EnvObjectDestroyDisable, 2.0f},
    };
    for (const Case& c : cases)
    {
        EnvObjectDef definition;
        definition.kind = &props;
        definition.position = Vector3(3.0f, 1.0f, -7.0f);
        definition.rotation = Vector3(0.0f, 0.5f, 0.0f);
        definition.RebuildTransform();
        definition.destroyKind = c.destroyKind;
        model.radius = c.radius;
        std::unique_ptr<EnvObject> object(factory.CreateEnvObject(definition));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetDestroyKind(), c.expectedKind) << int(c.destroyKind);
        EXPECT_FLOAT_EQ(object->GetLife(), c.expectedLife) << int(c.destroyKind);
        EXPECT_EQ(object->GetModel(), &model);
        EXPECT_EQ(object->GetOwner(), nullptr);
        EXPECT_EQ(object->GetPhysicsBody(), nullptr);
        for (int i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(object->GetPlacement()[i], definition.transform[i]) << i;
    }
    EnvObjectDef orphan;
    orphan.kind = nullptr;
    EXPECT_EQ(factory.CreateEnvObject(orphan), nullptr);
    EnvLODModelProperties unloaded;
    orphan.kind = &unloaded;
    EXPECT_EQ(factory.CreateEnvObject(orphan), nullptr);
}

// The manager asks the factory's virtual operation for each placed prop; a prop it gives no object stands
// without one. The cells are built unless the build is deferred.
TEST_F(MapFactoryTest, TheEnvironmentMakesItsObjectsThroughTheFactory)
{
    for (bool defer : {false, true})
    {
        EnvPropsLayer layer;
        auto* kind = new EnvLODModelProperties();
        kind->SetFileName("data/models/trees/tree_01.POD");
        kind->destroyKind = 2;
        layer.kinds.Add(kind);
        for (int i = 0; i < 4; ++i)
            ASSERT_NE(layer.AddInstance("data/models/trees/tree_01.POD", float(i) * 10.0f, 0.0f, 5.0f, 0, 0, 0),
                      nullptr);
        for (EnvObjectDef* instance : layer.instances)
            instance->destroyKind = EnvObjectDestroyInherit;
        EveryOtherPropFactory every;
        std::unique_ptr<EnvObjects> manager(every.CreateEnvModel(&layer, nullptr, defer));
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(every.asked, 4);
        EXPECT_EQ(manager->objects.Length(), 2);
        EXPECT_EQ(layer.manager, manager.get());
        for (int i = 0; i < 4; ++i)
        {
            EnvObject* object = layer.instances[i]->object;
            EXPECT_EQ(object != nullptr, i % 2 == 0) << i;
            if (!object)
                continue;
            EXPECT_EQ(object->GetOwner(), manager.get());
            EXPECT_EQ(object->GetDestroyKind(), 2);
            EXPECT_NE(object->GetPhysicsBody(), nullptr);
        }
        EXPECT_EQ(manager->cells.IsEmpty(), defer) << defer;
        for (EnvObjectDef* instance : layer.instances)
            instance->object = nullptr;
        layer.manager = nullptr;
    }
}

// "actor_ID" and the AI difficulty: a definition without a slot and without a difficulty makes no actor; without
// a slot but with a difficulty a computer-controlled one; slots 0..254 players, from 255 remote ones. Objects
// that are not actors make none.
TEST_F(MapFactoryTest, ActorDefinitionsGiveTheirActorsByIdAndDifficulty)
{
    struct Case
    {
        int32_t actorId;
        float difficulty;
        bool made;
        int32_t kind;
    } cases[] = {
        {-1, -1.0f, false, 0}, {-1, 0.0f, true, ACTOR_KIND_AI}, {-1, 100.0f, true, ACTOR_KIND_AI},
        {0, -1.0f, true, ACTOR_KIND_LOCAL_PLAYER}, {254, 1.0f, true, ACTOR_KIND_LOCAL_PLAYER},
        {255, 1.0f, true, ACTOR_KIND_REMOTE},
    };
    for (const Case& c : cases)
    {
        ActorDef definition;
        definition.actorId = c.actorId;
        definition.aiDifficulty = c.difficulty;
        std::unique_ptr<GameActor> actor(factory.CreateActor(definition));
        EXPECT_EQ(actor != nullptr, c.made) << c.actorId << " " << c.difficulty;
        if (actor)
        {
            EXPECT_EQ(actor->GetKind(), c.kind) << c.actorId << " " << c.difficulty;
        }
    }
    ObjectDef plain;
    EXPECT_EQ(factory.CreateActor(plain), nullptr);
}

// The generated maps' settings record: the sky's usual cloud drift (a speed word of 0 would stop the clouds once
// the map applies it) and no weather.
TEST_F(MapFactoryTest, TheGeneratedMapsKeepTheSkysCloudDriftAndNoWeather)
{
    ASSERT_NE(document.settings, nullptr);
    EXPECT_FLOAT_EQ(document.settings->CloudSpeed(), SKY_DEFAULT_CLOUD_SPEED);
    EXPECT_EQ(document.settings->WeatherKind(), 0);
    EXPECT_EQ(document.settings->WeatherAmount(), 0.0f);
}
