// The generated sample match carries its definitions in its map file.
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/Graphics/Model/Model.h"
#include "support/ScopedDataFolders.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/utils/DataBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

TEST(SampleMatchTest, DefinitionsChooseTheStartObjectsByMaskStartAndCheckpoint)
{
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    std::ifstream file(std::string(build) + "/data/maps/edt/sample_match.edt", std::ios::binary);
    ASSERT_TRUE(file.good());
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    MapDocument document;
    document.SetMapName("sample_match");
    DataBuffer in(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(document.Read(in));
    ASSERT_NE(document.definitions, nullptr);
    MapEditor& registry = *document.definitions;

    std::string made;
    for (ObjectDef* def : registry.GetObjectDefs())
        if (def->SpawnsAtMatchStart(1, 0, false))
            made += std::string(def->GetName()) + " ";
    EXPECT_EQ(made, "box_001 box_002 point_001 point_002 bunker_001 rocks_001 house_001 flag_001 crate_001 "
                    "dummy_001 ");
    ActorDef* player = registry.FindObjectDef("player_001")->AsActorDef();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetActorKind(), 0);
    EXPECT_EQ(player->team, 0);
    EXPECT_FLOAT_EQ(registry.FindObjectDef("box_002")->maxLife, 100.0f);
}

TEST(SampleMatchTest, StaticWorldDefinitionsKeepTheirClassModelsAndTexts)
{
    ASSERT_FALSE(UseBuildDataRoot().empty());
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    std::ifstream file(std::string(build) + "/data/maps/edt/sample_match.edt", std::ios::binary);
    ASSERT_TRUE(file.good());
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    MapDocument document;
    document.SetMapName("sample_match");
    DataBuffer in(bytes.data(), static_cast<int>(bytes.size()));
    ASSERT_TRUE(document.Read(in));
    ASSERT_NE(document.definitions, nullptr);
    MapEditor& registry = *document.definitions;

    const struct
    {
        const char* name;
        const char* className;
        const char* modelFile;
    } rows[] = {
        {"bunker_001", "GroundObjectDef", "data/models/ground/bunker.POD"},
        {"rocks_001", "GroundObjectDef", "data/models/ground/rocks.POD"},
        {"house_001", "BuildingDef", "data/models/buildings/sample_house.POD"},
        {"flag_001", "FlagDef", "data/models/fx/blue_flag_large.POD"},
        {"crate_001", "PhysicsObjectDef", "data/models/props/crate.POD"},
        {"dummy_001", "DummyDef", "data/models/others/dummy.glm"},
        {"terrain_mesh_001", "TerrainMeshDef", "data/models/ground/terrain_patch.POD"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ObjectDef* def = registry.FindObjectDef(row.name);
        ASSERT_NE(def, nullptr);
        EXPECT_STREQ(def->GetClassName(), row.className);
        ASSERT_NE(def->model, nullptr);
        EXPECT_STREQ(def->model->fileName, row.modelFile);

        std::unique_ptr<char[]> text(new char[32768]);
        ScriptWriter writer(text.get(), 32768);
        ASSERT_TRUE(def->WriteProperties(writer));
        std::unique_ptr<ScriptDef> copy(CreateDefinitionByClassName(row.className));
        ASSERT_NE(copy, nullptr);
        ScriptReader reader;
        reader.SetText(row.name, text.get());
        ASSERT_TRUE(copy->ParseProperties(reader));
        std::unique_ptr<char[]> again(new char[32768]);
        ScriptWriter second(again.get(), 32768);
        ASSERT_TRUE(copy->WriteProperties(second));
        EXPECT_STREQ(again.get(), text.get());
    }
    const ObjectDef* crate = registry.FindObjectDef("crate_001");
    EXPECT_FLOAT_EQ(crate->mass, 10.0f);
    LinkPool::Reset();
    ResetModels();
    FileSystem::Reset();
    SetDataRoot("../");
}
