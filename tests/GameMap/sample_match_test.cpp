// The generated sample match carries its definitions in its map file.
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/utils/DataBuffer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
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
