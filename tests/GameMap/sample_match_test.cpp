// The generated sample match carries its definitions in its map file.
#include "Game/GameMap/Script/defs/AirplaneDef.h"
#include "PrintDef.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/Script.h"
#include "support/GeneratedMaps.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/defs/TrainDef.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"
#include "SDK/GameMap/Script/defs/EffectDefs.h"
#include "SDK/GameMap/Script/defs/LightDefs.h"
#include "SDK/Graphics/Model/Model.h"
#include "support/ScopedDataFolders.h"
#include "SDK/GameMap/Script/defs/RacePathMarkingsDef.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GameMap/Script/defs/TrafficPathDef.h"
#include "SDK/GameMap/Script/defs/WayPointDef.h"
#include "SDK/GameMap/Script/utils/ScriptReader.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameObjects/RacePathMarkingsObject.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/utils/DataBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

TEST(SampleMatchTest, DefinitionsChooseTheStartObjectsByMaskStartAndCheckpoint)
{
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    MapDocument document;
    ASSERT_TRUE(ReadGeneratedMapDocument(build, "sample_match", document));
    MapEditor& registry = *document.definitions;

    // The objects made at the start, in registry order. Names are checked one by one, so a definition the
    // sample match gains later stands between them without touching this list.
    std::vector<std::string> made;
    for (ObjectDef* def : registry.GetObjectDefs())
        if (def->SpawnsAtMatchStart(1, 0, false))
            made.push_back(def->GetName());
    auto isMade = [&](const std::string& name) { return std::find(made.begin(), made.end(), name) != made.end(); };
    const std::vector<std::string> expected = {
        "box_001", "box_002", "point_001", "point_002",
        "path_001_pt_1", "path_001_pt_2", "path_001_pt_3", "path_001_pt_4", "path_001",
        "race_001_pt_1", "race_001_pt_2", "race_001_pt_3", "race_001",
        "traffic_001_pt_1", "traffic_001_pt_2", "traffic_001_pt_3", "traffic_001",
        "spawn_001", "spawn_002", "waypoint_001",
        "bunker_001", "rocks_001", "house_001", "flag_001", "crate_001", "dummy_001", "target_a", "target_b",
        "tank_001",
        "boat_001", "gndvehicle_001", "freemoveobj_001",
        // The sea vehicles and the second path mover.
        "sea_path_001_pt_1", "sea_path_001_pt_2", "sea_path_001_pt_3", "sea_path_001_pt_4", "sea_path_001",
        "navalvehicle_001", "heli_001", "freemoveobj_002",
        "rail_point_001", "rail_point_002", "rail_point_003", "rail_point_004", "rail_point_005", "rail_point_006",
        "rail_point_007", "rail_point_008", "rail_point_009", "rail_point_010", "rail_point_011", "rail_point_012",
        "rail_001", "train_cart_001", "train_cart_002", "train_engine", "rail_box",
        "light_on_001", "light_morse_001", "light_fire_001", "spotlight_001", "effect_001", "effectarea_001",
        "human_001",
        "tunnel_point_001", "tunnel_point_002", "tunnel_point_003", "tunnel_point_004", "tunnel_point_005",
        "tunnel_point_006", "tunnel_001",
        "tunnel_piece_001",
        // The free-roam airplane's looped path (made in every mode; the airplane only in free roam).
        "plane_path_001_pt_1", "plane_path_001_pt_2", "plane_path_001_pt_3", "plane_path_001_pt_4",
        "plane_path_001"};
    size_t found = 0;
    for (const std::string& name : made)
        if (found < expected.size() && name == expected[found])
            ++found;
    EXPECT_EQ(found, expected.size()) << "missing or out of order: " << (found < expected.size() ? expected[found] : "");
    // The player's start object and free roam's own ground units are not made at the start of this mode.
    for (const char* name :
         {"player_001", "gndvehicle_team1_car", "gndvehicle_team1_truck", "gndgun_team1", "artilery_team1"})
    {
        EXPECT_NE(registry.FindObjectDef(name), nullptr) << name;
        EXPECT_FALSE(isMade(name)) << name;
    }
    // The computer boat's loop on the sea, its points on the water line (its brain chases the path's spline,
    // which keeps the points' heights).
    for (const char* name : {"path_sea_001_pt_1", "path_sea_001_pt_2", "path_sea_001_pt_3", "path_sea_001_pt_4",
                             "path_sea_001"})
        EXPECT_TRUE(isMade(name)) << name;
    for (const char* name : {"path_sea_001_pt_1", "path_sea_001_pt_2", "path_sea_001_pt_3", "path_sea_001_pt_4"})
        EXPECT_EQ(registry.FindObjectDef(name)->pos.y, 0.0f) << name;
    ActorDef* player = registry.FindObjectDef("player_001")->AsActorDef();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetActorKind(), 0);
    EXPECT_EQ(player->team, 0);
    EXPECT_FLOAT_EQ(registry.FindObjectDef("box_002")->maxLife, 100.0f);
    std::string triggers;
    for (TriggerDef* trigger : registry.GetTriggerDefs())
        triggers += std::string(trigger->GetName()) + "(" + std::to_string(trigger->GetScript()->GetActionCount()) + ") ";
    EXPECT_EQ(triggers, "t_intro(2) t_end(3) t_lights(2) ");
    EXPECT_EQ(registry.FindObjectDef("target_b")->team, 1);
}

namespace
{
// The sample match's map section, read; none (with a test failure) when the generated file is missing.
std::unique_ptr<MapDocument> ReadSampleMatch()
{
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    EXPECT_NE(build, nullptr);
    if (!build)
        return nullptr;
    auto document = std::make_unique<MapDocument>();
    const bool read = ReadGeneratedMapDocument(build, "sample_match", *document);
    EXPECT_TRUE(read);
    return read ? std::move(document) : nullptr;
}
} // namespace

// The team-1 airplane is free roam's alone (its mask bit 256), like the ground units (its path and points,
// whose kinds keep no mask, are made in every mode): it flies the looped path of four floating corners, all at
// one height, from the first corner toward the second.
TEST(SampleMatchTest, FreeRoamAloneMakesTheComputerAirplaneOnItsFloatingLoop)
{
    std::unique_ptr<MapDocument> document = ReadSampleMatch();
    ASSERT_NE(document, nullptr);
    MapEditor& registry = *document->definitions;
    for (uint32_t mask : {1u, 2u, 64u, 256u})
    {
        std::string planes;
        for (ObjectDef* def : registry.GetObjectDefs())
            if (std::string(def->GetClassName()) == "AirplaneDef" && def->SpawnsAtMatchStart(mask, 0, false))
                planes += std::string(def->GetName()) + " ";
        EXPECT_EQ(planes, mask == 256u ? "plane_001 plane_002 " : "") << "mode mask " << mask;
    }
    ObjectDef* plane = registry.FindObjectDef("plane_001");
    ASSERT_NE(plane, nullptr);
    ActorDef* actor = plane->AsActorDef();
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->GetActorKind(), 1) << "a computer";
    EXPECT_EQ(plane->team, 1);
    auto* path = RCast<MapPathDef>(registry.FindObjectDef("plane_path_001"));
    ASSERT_NE(path, nullptr);
    EXPECT_TRUE(path->loop);
    ASSERT_EQ(path->GetPointCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        auto* point = RCast<MapPointDef>(path->GetPointDef(i));
        ASSERT_NE(point, nullptr) << i;
        EXPECT_TRUE(point->floating) << i;
        EXPECT_FLOAT_EQ(point->pos.y, path->GetPointDef(0)->pos.y) << i;
    }
    EXPECT_EQ(plane->pos, path->GetPointDef(0)->pos);
    const Vector3 ahead = path->GetPointDef(1)->pos - plane->pos;
    const Vector3 facing = plane->GetMatrix().TransformDirection(Vector3(0.0f, 0.0f, -1.0f));
    EXPECT_NEAR(Vector3::Dot(facing, ahead.Normalized()), 1.0f, 1e-4f) << "nose toward the second corner";

    // Its wing man on the same loop, in formation at an offset drawn within (40, 10, 40), beside it inside the
    // loop and facing the same way.
    auto* wingman = dynamic_cast<AirplaneDef*>(registry.FindObjectDef("plane_002"));
    ASSERT_NE(wingman, nullptr);
    ASSERT_NE(wingman->AsActorDef(), nullptr);
    EXPECT_EQ(wingman->AsActorDef()->GetActorKind(), 1) << "a computer";
    EXPECT_EQ(wingman->team, 1);
    EXPECT_EQ(wingman->path, path);
    EXPECT_TRUE(wingman->randomOffset);
    EXPECT_EQ(wingman->maxOffset, Vector3(40.0f, 10.0f, 40.0f));
    EXPECT_EQ(wingman->pos, plane->pos + Vector3(0.0f, 10.0f, 40.0f));
    EXPECT_EQ(wingman->GetRotation(), plane->GetRotation());
}

TEST(SampleMatchTest, PathsAndMarkersReadBackAndTheirTextsRoundTrip)
{
    std::unique_ptr<MapDocument> document = ReadSampleMatch();
    ASSERT_NE(document, nullptr);
    MapEditor& registry = *document->definitions;
    const struct
    {
        const char* name;
        const char* className;
        int points;
    } rows[] = {
        {"path_001", "MapPathDef", 4},      {"race_001", "RacePathMarkingsDef", 3},
        {"traffic_001", "TrafficPathDef", 3}, {"spawn_001", "SpawnPointDef", 0},
        {"spawn_002", "SpawnPointDef", 0},  {"waypoint_001", "WayPointDef", 0},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        ObjectDef* def = registry.FindObjectDef(row.name);
        ASSERT_NE(def, nullptr);
        EXPECT_STREQ(def->GetClassName(), row.className);
        if (MapPathDef* path = RCast<MapPathDef>(def))
        {
            ASSERT_EQ(path->GetPointCount(), row.points);
            path->Update();
            EXPECT_TRUE(path->IsBuilt());
        }
        // The text reads back into a fresh definition of the class and prints the same.
        const std::string text = PrintDef(*def);
        std::unique_ptr<ScriptDef> copy(def->Clone());
        ASSERT_NE(copy, nullptr);
        copy->Clear();
        std::unique_ptr<ScriptReader> reader(new ScriptReader());
        reader->SetText(row.name, text.c_str());
        ASSERT_TRUE(copy->ParseProperties(*reader));
        registry.ResolveLinks();
        EXPECT_EQ(PrintDef(*copy), text);
    }
    EXPECT_EQ(RCast<SpawnPointDef>(registry.FindObjectDef("spawn_002"))->team, 1);
    EXPECT_FLOAT_EQ(RCast<TrafficPathDef>(registry.FindObjectDef("traffic_001"))->maxSpeed, 60.0f);
    WayPointDef* way = RCast<WayPointDef>(registry.FindObjectDef("waypoint_001"));
    ASSERT_NE(way->particleSystemFile, nullptr);
    EXPECT_STREQ(way->particleSystemFile, "way_point");
}

TEST(SampleMatchTest, DrivingThroughTheRaceCourseAdvancesItsMarkings)
{
    std::unique_ptr<MapDocument> document = ReadSampleMatch();
    ASSERT_NE(document, nullptr);
    MapPathDef* course = RCast<MapPathDef>(document->definitions->FindObjectDef("race_001"));
    ASSERT_NE(course, nullptr);
    PCfgMgr::Register("way_point_beam.psc");
    std::unique_ptr<GameObject> made(course->NewGameObject());
    RacePathMarkingsObject* race = dynamic_cast<RacePathMarkingsObject*>(made.get());
    ASSERT_NE(race, nullptr);
    race->Init();
    const int count = race->GetPointCount();
    ASSERT_EQ(count, 3);
    // From behind the start, through each point a metre along the course.
    Vector3 at = race->GetPoint(0) - (race->GetPoint(1) - race->GetPoint(0)).Normalized();
    race->CheckPosition(at);
    EXPECT_EQ(race->GetCurrentIndex(), 0);
    for (int i = 0; i < count; ++i)
    {
        const Vector3 along = i + 1 < count ? race->GetPoint(i + 1) - race->GetPoint(i)
                                            : race->GetPoint(i) - race->GetPoint(i - 1);
        race->CheckPosition(race->GetPoint(i) + along.Normalized());
        EXPECT_EQ(race->GetCurrentIndex(), i + 1);
    }
    EXPECT_TRUE(race->IsFinished());
    made.reset();
    ClearEffects();
    PCfgMgr::Reset();
}

TEST(SampleMatchTest, StaticWorldDefinitionsKeepTheirClassModelsAndTexts)
{
    ASSERT_FALSE(UseBuildDataRoot().empty());
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    std::ifstream file(std::string(build) + "/data/maps/edt/sample_match.edt", std::ios::binary);
    ASSERT_TRUE(file.good());
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    UseGameScriptActions();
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

TEST(SampleMatchTest, TheKeepSpawningEffectKeepsItsSystemAliveAcrossRestarts)
{
    ASSERT_FALSE(UseBuildDataRoot().empty());
    std::unique_ptr<MapDocument> document = ReadSampleMatch();
    ASSERT_NE(document, nullptr);
    EffectDef* smoke = RCast<EffectDef>(document->definitions->FindObjectDef("effect_001"));
    ASSERT_NE(smoke, nullptr);
    EXPECT_TRUE(smoke->keepSpawning);
    EXPECT_EQ(smoke->NewGameObject(), nullptr); // started with the map's objects
    for (int restart = 0; restart < 3; ++restart)
    {
        PSystem* running = smoke->GetSystem();
        ASSERT_NE(running, nullptr) << restart;
        DeleteAllEffects(); // the system dies (as when its particles are gone)
        EXPECT_EQ(smoke->GetSystem(), nullptr);
        smoke->Update(); // the registry's next update starts it again
    }
    EXPECT_NE(smoke->GetSystem(), nullptr);
    smoke->StopEffect();
    ClearEffects();

    const struct
    {
        const char* name;
        int32_t flicker;
        const char* text;
    } lights[] = {{"light_on_001", 0, nullptr}, {"light_morse_001", 2, "SOS"}, {"light_fire_001", 4, nullptr}};
    for (const auto& row : lights)
    {
        PointLightDef* light = RCast<PointLightDef>(document->definitions->FindObjectDef(row.name));
        ASSERT_NE(light, nullptr) << row.name;
        EXPECT_EQ(light->flicker, row.flicker) << row.name;
        EXPECT_STREQ(light->text, row.text) << row.name;
    }
    EffectAreaDef* area = RCast<EffectAreaDef>(document->definitions->FindObjectDef("effectarea_001"));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->generateRate, 4);
    EXPECT_FLOAT_EQ(area->spawnTime, 2.0f);
    EXPECT_STREQ(area->particleSystems[2], "smoke_light");
    EXPECT_NE(RCast<SpotLightDef>(document->definitions->FindObjectDef("spotlight_001")), nullptr);
    PCfgMgr::Reset();
    SetDataRoot("../");
    FileSystem::Reset();
}

// Maps read one after another in one process, a refused one among them: every document keeps its own linked
// lists, and no read writes into the definitions of a document already gone.
TEST(SampleMatchTest, MapsReadInSequenceKeepTheirOwnLinks)
{
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    ASSERT_NE(build, nullptr);
    auto document = std::make_unique<MapDocument>();
    ASSERT_TRUE(ReadGeneratedMapDocument(build, "sample_match", *document));
    MapPathDef* path = RCast<MapPathDef>(document->definitions->FindObjectDef("path_001"));
    ASSERT_NE(path, nullptr);
    ASSERT_EQ(path->GetPointCount(), 4);

    // The same definitions, written and read back cut short: each read is refused part way through, after
    // links were collected, and its registry is deleted before the next read.
    std::vector<uint8_t> saved(4 << 20);
    DataBuffer out(saved.data(), static_cast<int>(saved.size()));
    ASSERT_TRUE(document->definitions->Save(out));
    const int size = out.GetPos();
    for (int tenth = 1; tenth <= 9; ++tenth)
    {
        auto cut = std::make_unique<MapEditor>();
        DataBuffer in(saved.data(), size * tenth / 10);
        EXPECT_FALSE(cut->Load(in)) << tenth;
    }
    for (const char* name : {"hangar", "sample_skirmish", "sample_match"})
    {
        MapDocument other;
        EXPECT_TRUE(ReadGeneratedMapDocument(build, name, other)) << name;
    }
    // The first document's path still names its own points.
    ASSERT_EQ(path->GetPointCount(), 4);
    for (int i = 0; i < 4; ++i)
    {
        const std::string name = "path_001_pt_" + std::to_string(i + 1);
        EXPECT_EQ(path->GetPointDef(i), static_cast<BaseDef*>(document->definitions->FindObjectDef(name.c_str())))
            << name;
    }
    // A list first asked for after the other reads is the first document's too.
    TrainDef* engine = RCast<TrainDef>(document->definitions->FindObjectDef("train_engine"));
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->GetCartCount(), 2);
    EXPECT_EQ(engine->GetCart(0), RCast<TrainDef>(document->definitions->FindObjectDef("train_cart_001")));
    EXPECT_EQ(engine->GetCart(1), RCast<TrainDef>(document->definitions->FindObjectDef("train_cart_002")));
}
