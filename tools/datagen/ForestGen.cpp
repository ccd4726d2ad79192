// The sample forest: eight tree models in "data/models/trees/" (a trunk "oh_trunk", crossed alpha-tested crowns
// "ah_leaves" with their sway masks, a '$' collision box round the trunk), an 8 x 8 billboard atlas (columns:
// headings, rows: kinds), and the map "maps/edt/sample_forest.edt": the sample match's hills ground with a
// forest north of the centre (its group mask "maps/forest/sample_forest.bit"), the free-for-all spawn area at
// the centre and the two teams' start areas. Listed at the end of the missions list for the free-for-all and
// team deathmatch modes. Placeholder art.
#include "Datagen.h"
#include "EnvPropsGen.h"
#include "ForestLayout.h"
#include "ShapeSceneGen.h"

#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/MapEnvironmentRecord.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/defs/SpawnPointDef.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/GroundAssets/MapRecords.h"

#include "stb_image_write.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr const char* kTreesDir = "models/trees/";

// Two quads crossing on the y axis, w wide and h high from y = 0 (eight vertices).
ShapeMesh CrossedQuads(const char* name, float w, float h)
{
    ShapeMesh s = EpQuad(name, w, h);
    const uint16_t base = uint16_t(s.VertexCount());
    s.AddVertex(0, 0, -w / 2, 1, 0, 0, 0, 1);
    s.AddVertex(0, 0, w / 2, 1, 0, 0, 1, 1);
    s.AddVertex(0, h, w / 2, 1, 0, 0, 1, 0);
    s.AddVertex(0, h, -w / 2, 1, 0, 0, 0, 0);
    for (uint16_t i : {0, 1, 2, 0, 2, 3})
        s.indices.push_back(uint16_t(base + i));
    return s;
}

// The atlas: 8 x 8 cards of 32 x 32 pixels, each a trunk under a crown in the kind's colour, clear around.
bool WriteAtlas(const std::string& path)
{
    constexpr int kCard = 32, kSide = 8 * kCard;
    std::vector<uint8_t> rgba(size_t(kSide) * kSide * 4, 0);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            const int kind = y / kCard;
            const int cx = x % kCard - kCard / 2, cy = y % kCard; // cy 0 at the card's top
            const ForestSampleKind& k = ForestSampleKinds()[kind];
            uint8_t* p = &rgba[(size_t(y) * kSide + x) * 4];
            const bool crown = cy < 24 && std::abs(cx) <= (cy + 4) / 2;
            const bool trunk = cy >= 24 && std::abs(cx) <= 1;
            if (crown)
                p[0] = k.leaf[0], p[1] = k.leaf[1], p[2] = k.leaf[2], p[3] = 255;
            else if (trunk)
                p[0] = 110, p[1] = 75, p[2] = 40, p[3] = 255;
        }
    return DatagenWriteFile(path, "", 0) && stbi_write_png(path.c_str(), kSide, kSide, 4, rgba.data(), kSide * 4) != 0;
}

// The 2-bit group mask file: entry count, word count, the words (16 entries a word, lowest bits first).
bool WriteGroupMask(const std::string& path)
{
    const uint32_t n = kForestSampleCells * kForestSampleCells;
    std::vector<uint32_t> words(2 + n / 16, 0);
    words[0] = n;
    words[1] = n / 16;
    for (int row = 0; row < kForestSampleCells; ++row)
        for (int column = 0; column < kForestSampleCells; ++column)
        {
            const uint32_t i = uint32_t(row * kForestSampleCells + column);
            words[2 + i / 16] |= uint32_t(ForestSampleGroup(row, column)) << ((i % 16) * 2);
        }
    return DatagenWriteFile(path, words.data(), words.size() * 4);
}

bool GenerateForestTrees(const DatagenContext& ctx)
{
    const std::string dir = ctx.dataDir + kTreesDir;
    bool ok = EpImage(dir + "tree_trunk_d.png", 110, 75, 40, false);
    for (int i = 0; i < 8 && ok; ++i)
    {
        const ForestSampleKind& k = ForestSampleKinds()[i];
        const std::string leaf = "tree_leaf" + std::to_string(i) + "_d.png";
        ok = EpImage(dir + leaf, k.leaf[0], k.leaf[1], k.leaf[2], true) &&
             EpMask(dir + "tree_leaf" + std::to_string(i) + "_n.raw", 16);
        const std::string collision = "tree_0" + std::to_string(i + 1) + "$col";
        const float trunkHeight = k.height * 0.6f;
        ok = ok && DatagenSavePod(ctx, std::string(kTreesDir) + "tree_0" + std::to_string(i + 1) + ".POD",
                                  DatagenShapeScene(
                                      {EpShape(MakeCylinderShape("oh_trunk", k.trunkRadius, k.trunkRadius * 0.6f,
                                                                 trunkHeight, 8),
                                               0, 0, 0, "tree_trunk_d.png"),
                                       EpShape(CrossedQuads("ah_leaves", k.crownWidth, k.height - k.height * 0.3f), 0,
                                               k.height * 0.3f, 0, leaf.c_str()),
                                       EpShape(MakeBoxShape(collision.c_str(), 2 * k.trunkRadius, trunkHeight,
                                                            2 * k.trunkRadius),
                                               0, trunkHeight / 2, 0, nullptr)},
                                      {}));
    }
    return ok && WriteAtlas(dir + "tree_atlas.png") &&
           WriteGroupMask(ctx.dataDir + "maps/forest/sample_forest.bit");
}

void AddSpawn(MapEditor& registry, const char* name, int team, float x, float z, float radius)
{
    SpawnPointDef* spawn = new SpawnPointDef();
    spawn->SetName(name);
    spawn->team = static_cast<int8_t>(team);
    spawn->spawnType = SpawnPointDef::SPAWN_BASE;
    spawn->customSpawnIndex = 0;
    spawn->spawnMask = 3; // every custom mode
    spawn->SetScaleVector(Vector3(radius, radius, radius));
    spawn->SetPosition(Vector3(x, -100.0f, z));
    registry.AddDef(spawn);
}

bool WriteForestMap(const std::string& path)
{
    MapDocument document;
    DatagenSampleTerrainMap(document, "Sample forest", "sample_forest.nav");
    std::strcpy(document.terrain->minimapName, kSampleTopView);
    auto* registry = new MapEditor();
    AddSpawn(*registry, "spawn_ffa", 126, 0.0f, 0.0f, 60.0f);
    AddSpawn(*registry, "spawn_team0", 0, -150.0f, 0.0f, 40.0f);
    AddSpawn(*registry, "spawn_team1", 1, 150.0f, 0.0f, 40.0f);
    MapPointDef* start = new MapPointDef();
    start->SetName("menu_camera_point");
    start->floating = false;
    start->SetPosition(Vector3(0.0f, -100.0f, -60.0f));
    registry->AddDef(start);
    document.definitions = registry;

    document.forest = new ForestSettings();
    ForestSettings& f = *document.forest;
    f.seed[0] = kForestSampleSeedLow;
    f.seed[1] = kForestSampleSeedHigh;
    f.cellSpacing = kForestSampleCellSize;
    for (int i = 0; i < 8; ++i)
    {
        const ForestSampleKind& k = ForestSampleKinds()[i];
        std::snprintf(f.treeKinds[i].modelName, sizeof(f.treeKinds[i].modelName), "data/models/trees/tree_0%d.POD",
                      i + 1);
        f.treeKinds[i].weight = k.weight;
        f.treeKinds[i].maxTiltDegrees = 6.0f;
        f.treeKinds[i].flags = k.groups;
    }
    std::strcpy(f.fileNames[0], "data/maps/forest/sample_forest.bit");
    std::strcpy(f.fileNames[3], "data/models/trees/tree_atlas.png");
    std::strcpy(f.fileNames[4], "data/maps/forest/sample_forest.bit");
    return DatagenWriteMapDocument(document, path);
}

bool GenerateForestMap(const DatagenContext& ctx)
{
    const std::string edt = ctx.dataDir + "maps/edt/";
    bool ok = WriteForestMap(edt + "sample_forest.edt") &&
              DatagenCopyFile(edt + "sample_match.nav", edt + "sample_forest.nav") &&
              DatagenCopyFile(edt + "sample_match.rsm", edt + "sample_forest.rsm");
    return ok && DatagenWriteMapTitle(ctx, "sample_forest", u"Sample forest", u"For\u00eat");
}

// At the end of the missions list, after every other entry.
bool GenerateForestMission(const DatagenContext& ctx)
{
    return DatagenListMapMission(ctx, "sample_forest", "FFA TDM");
}
} // namespace

// After the environment props (whose helpers it shares).
DATAGEN_STEP(forest_trees, 46, GenerateForestTrees);
// After the sample match's navigation, whose files it copies.
DATAGEN_STEP(sample_forest, 62, GenerateForestMap);
// After every other step that lists missions (the scripted mission at 66).
DATAGEN_STEP(sample_forest_mission, 67, GenerateForestMission);
