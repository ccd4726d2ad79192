// The base drills on the map "sample_bases": the convoy drills' ground (the drill ground with its navigation
// over the whole of it) with the sample wall and crate and a supply box standing where the stored bases are,
// so that their clearing shows. The base defence: "sample_drill_defend", whose base site is chosen from a seed, and
// "sample_drill_defend_layout", the same on the stored layout "data/missions/sample_drill_defend_layout.cfg"
// (a base on the plateau). The base destruction: "sample_drill_destroy" and "sample_drill_destroy_layout" on
// "data/missions/sample_drill_destroy_layout.cfg" (a 100 x 50 site on the plateau). The stored layouts are
// also written into every drill map's "1_defend" and "4_destroy" files.
// With them the guns' model "models/vehicles/artilery1.POD" (a carriage, a shield and a barrel that rises,
// fires and lowers by its 79 frames) and the
// destruction's tower "models/russia/as5_oh/rus_tower_airport.POD" (a mast and a cabin).
#include "Datagen.h"
#include "DestructionGen.h"
#include "ShapeSceneGen.h"

#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/Graphics/Model/PodScene.h"
#include "SDK/math/Quaternion.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/Misc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

void AddSamplePlayer(MapEditor& registry, const Vector3& at); // SampleTankGen.cpp

namespace defend_drill_gen
{
// The stored base: its centre on the plateau, the square turned by 20 degrees.
constexpr float kCentreX = -20.0f, kCentreZ = -20.0f;
constexpr float kAngle = 0.34906585f; // 20 degrees
constexpr float kHalf = 40.0f;         // world units: the mission's own square
constexpr int kSeed = 715;

// The map: the drill ground, the player's definition, the sample props (a wall at (0, -30) and a crate at
// (-8, -20), inside the stored defence's clearing, the crate also inside the destruction's) and a box inside
// both sites.
bool WriteBaseMap(const DatagenContext& ctx, GeoTerrain& terrain)
{
    const std::string edt = ctx.dataDir + "maps/edt/";
    MapDocument document;
    DatagenSampleTerrainMap(document, "Base drills", "sample_bases.nav");
    auto* registry = new MapEditor();
    AddSamplePlayer(*registry, Vector3(0.0f, terrain.GetHeight(0.0f, 0.0f) + 1.0f, 0.0f));
    ObjectDef* box = new ObjectDef();
    box->SetName("supply_box_001");
    box->team = 1;
    box->startLife = box->maxLife = 100.0f;
    box->spawnMask = 0xFFFF; // every mode's bits
    box->SetPosition(Vector3(-25.0f, terrain.GetHeight(-25.0f, -10.0f), -10.0f));
    registry->AddDef(box);
    document.definitions = registry;
    AddSampleDestructibleProps(document);
    bool ok = DatagenWriteMapDocument(document, edt + "sample_bases.edt") &&
              DatagenCopyFile(edt + "sample_convoy.nav", edt + "sample_bases.nav") &&
              DatagenCopyFile(edt + "sample_convoy.rsm", edt + "sample_bases.rsm");
    const std::string texts = ctx.dataDir + "localization/";
    for (const char* language : {"_ID.str", "_EN.str", "_FR.str"})
        ok = ok && DatagenCopyFile(texts + "sample_campaign" + language, texts + "sample_bases" + language);
    return ok;
}

bool WriteTowerModel(const DatagenContext& ctx)
{
    std::vector<ShapeMesh> tower = {
        DatagenShapeAt(MakeBoxShape("body", 2.0f, 12.0f, 2.0f), 0, 6.0f, 0),
        DatagenShapeAt(MakeBoxShape("body_collision", 2.0f, 12.0f, 2.0f), 0, 6.0f, 0),
        DatagenShapeAt(MakeBoxShape("cabin", 4.0f, 2.5f, 4.0f), 0, 13.25f, 0),
    };
    const uint8_t concrete[3] = {150, 150, 140};
    return DatagenTextureShapes(ctx, "models/russia/as5_oh/rus_tower_airport.POD", tower, concrete) &&
           DatagenSavePod(ctx, "models/russia/as5_oh/rus_tower_airport.POD", DatagenShapeScene(tower, {}));
}

// The destruction's stored site: 50 units along the direction, 25 across, round the plateau's centre.
bool WriteDestroyLayout(GeoTerrain& terrain, const std::string& path)
{
    auto ground = [&terrain](float x, float z) { return Vector3(x, std::max(0.0f, terrain.GetHeight(x, z)), z); };
    const float cx = -30.0f, cz = 10.0f;
    const Vector3 centre = ground(cx, cz);
    const float dx = 1.0f, dz = 0.0f, sx = 0.0f, sz = 1.0f;
    const Vector3 corners[4] = {ground(cx + dx * 50 + sx * 25, cz + dz * 50 + sz * 25),
                                ground(cx + dx * 50 - sx * 25, cz + dz * 50 - sz * 25),
                                ground(cx - dx * 50 + sx * 25, cz - dz * 50 + sz * 25),
                                ground(cx - dx * 50 - sx * 25, cz - dz * 50 - sz * 25)};
    const Vector3 front = ground(cx + dx * 50, cz + dz * 50);
    float ox = -dz, oz = dx;
    if (ox * centre.x + oz * centre.z < 0.0f)
    {
        ox = -ox;
        oz = -oz;
    }
    MapInfoCfgParams params;
    params.type = MISSION_PARAMS_DESTROY;
    params.start = centre;
    const float length = std::hypot(cx, cz);
    params.end = ground(cx - cx / length * 200.0f, cz - cz / length * 200.0f);
    params.randSeed = 1717;
    params.aux = 0;
    Vector3 entries[10];
    for (int k = 0; k < 4; ++k)
    {
        entries[k] = corners[k];
        const float along = k < 2 ? -200.0f : 400.0f;
        entries[4 + k] = Vector3(corners[k].x + ox * 300.0f + dx * along, corners[k].z + oz * 300.0f + dz * along, 0.0f);
    }
    entries[8] = front;
    entries[9] = Vector3(ox, 0.0f, oz);
    for (const Vector3& entry : entries)
    {
        auto* v = new SerializableVector3();
        v->value = entry;
        params.vectors.PushItem(v);
    }
    return DatagenWriteRecord(&params, path);
}

// The field gun's frames: raising 24-34 lifts the barrel from 0 to kGunElevation, firing 34-44 throws the
// barrel back and returns it, lowering 44-54 brings it down again (each frame of one mirrored at 78 - frame in
// the other); the frames before and after rest.
constexpr int kGunFrames = 79;
constexpr float kGunElevation = 0.6f; // radians at the top of the raise
constexpr float kGunRecoil = 0.5f;    // units the barrel slides back when it fires

float GunElevationAt(int frame)
{
    if (frame <= 24 || frame >= 54)
        return 0.0f;
    if (frame < 34)
        return kGunElevation * float(frame - 24) / 10.0f;
    if (frame <= 44)
        return kGunElevation;
    return kGunElevation * float(54 - frame) / 10.0f;
}

// The model "models/vehicles/artilery1.POD": the carriage ("base", and its far twin "base_LOD"), the collision
// box; "pivot_yaw" on the carriage carrying the shield, "pivot_pitch" below it tilting by the
// frames, the barrel "gun2" recoiling on it, and the two hand wheels "wheel_yaw" and "wheel_pitch".
bool WriteGunModel(const DatagenContext& ctx)
{
    auto at = [](ShapeMesh shape, float x, float y, float z) {
        shape.transform = MakeTranslationMatrix(Vector3(x, y, z));
        return shape;
    };
    ShapeMesh barrel = MakeBoxShape("gun2", 0.25f, 0.25f, 3.6f);
    for (size_t i = 2; i < barrel.vertices.size(); i += 8)
        barrel.vertices[i] -= 1.8f; // the breech at the node, the barrel along -Z
    std::vector<ShapeMesh> gun = {
        at(MakeBoxShape("base", 2.4f, 0.8f, 3.2f), 0, 0.4f, 0),                  // 0, the carriage
        at(MakeBoxShape("body_collision", 2.4f, 1.6f, 3.2f), 0, 0.8f, 0),        // 1
        at(MakeBoxShape("pivot_yaw", 0.6f, 0.3f, 0.6f), 0, 0.55f, -0.2f),         // 2, on the carriage
        at(MakeBoxShape("shield", 2.2f, 1.2f, 0.15f), 0, 0.45f, -0.7f),           // 3, on the yaw pivot
        at(MakeBoxShape("pivot_pitch", 0.4f, 0.3f, 0.4f), 0, 0.35f, 0.0f),        // 4, on the yaw pivot
        at(barrel, 0, 0.0f, 0.0f),                                                 // 5, on the pitch pivot
        at(MakeCylinderShape("wheel_yaw", 0.15f, 0.15f, 0.05f, 8), -0.5f, 0.3f, 0.3f),  // 6, on the carriage
        at(MakeCylinderShape("wheel_pitch", 0.15f, 0.15f, 0.05f, 8), 0.5f, 0.3f, 0.3f), // 7, on the carriage
        at(MakeBoxShape("base_LOD", 2.4f, 0.8f, 3.2f), 0, 0.4f, 0),              // 8, the far twin
    };
    const uint8_t fieldGrey[3] = {95, 105, 85};
    if (!DatagenTextureShapes(ctx, "models/vehicles/artilery1.POD", gun, fieldGrey))
        return false;
    PodScene scene = DatagenShapeScene(gun, {});
    const int parents[] = {-1, -1, 0, 2, 2, 4, 0, 0, -1};
    for (size_t i = 0; i < scene.nodes.size() && i < std::size(parents); ++i)
        scene.nodes[i].idxParent = parents[i];
    scene.numFrame = kGunFrames;
    scene.fps = 24;
    // The pitch pivot turns about x by the frame's elevation, the barrel slides back while firing.
    PodNode& pitch = scene.nodes[4];
    PodNode& barrelNode = scene.nodes[5];
    const Vector3 pitchAt(pitch.matrix[12], pitch.matrix[13], pitch.matrix[14]);
    pitch.matrix.clear();
    barrelNode.matrix.clear();
    pitch.animFlags = POD_ANIM_ROTATION;
    barrelNode.animFlags = POD_ANIM_POSITION;
    pitch.position = {pitchAt.x, pitchAt.y, pitchAt.z};
    pitch.scale = {1.0f, 1.0f, 1.0f};
    barrelNode.rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    barrelNode.scale = {1.0f, 1.0f, 1.0f};
    for (int f = 0; f < kGunFrames; ++f)
    {
        const Quaternion q = Quaternion::FromAngleX(GunElevationAt(f));
        pitch.rotation.insert(pitch.rotation.end(), {q.x, q.y, q.z, q.w});
        const float back = f > 34 && f < 44 ? kGunRecoil * (1.0f - std::fabs(float(f) - 36.0f) / 8.0f) : 0.0f;
        barrelNode.position.insert(barrelNode.position.end(), {0.0f, 0.0f, std::max(back, 0.0f)});
    }
    return DatagenSavePod(ctx, "models/vehicles/artilery1.POD", scene);
}

// The layout as the base defence stores it: "start" the centre, "end" the player's start, "vectors" the four
// corners, the four strip points ((x, z) in x and y), the front point and the outward direction.
bool WriteLayout(GeoTerrain& terrain, const std::string& path)
{
    auto ground = [&terrain](float x, float z) { return Vector3(x, std::max(0.0f, terrain.GetHeight(x, z)), z); };
    const Vector3 centre = ground(kCentreX, kCentreZ);
    const float dx = std::cos(kAngle), dz = std::sin(kAngle);
    const float sx = -dz, sz = dx;
    const float qx = kCentreX + dx * kHalf, qz = kCentreZ + dz * kHalf;
    const float px = kCentreX - dx * kHalf, pz = kCentreZ - dz * kHalf;
    const Vector3 corners[4] = {ground(qx + sx * kHalf, qz + sz * kHalf), ground(qx - sx * kHalf, qz - sz * kHalf),
                                ground(px + sx * kHalf, pz + sz * kHalf), ground(px - sx * kHalf, pz - sz * kHalf)};
    const Vector3 front = ground((corners[0].x + corners[1].x) * 0.5f, (corners[0].z + corners[1].z) * 0.5f);
    // The side of the base facing away from the map's centre, and the approach strip 300 units out along it.
    float fx = front.x - centre.x, fz = front.z - centre.z;
    const float fl = std::hypot(fx, fz);
    fx /= fl;
    fz /= fl;
    float ox = -fz, oz = fx;
    if (ox * centre.x + oz * centre.z < 0.0f)
    {
        ox = -ox;
        oz = -oz;
    }
    MapInfoCfgParams params;
    params.type = MISSION_PARAMS_DTM;
    params.start = centre;
    params.end = ground(kCentreX + 10.0f, kCentreZ + 10.0f);
    params.randSeed = kSeed;
    params.aux = 0;
    Vector3 entries[10];
    for (int k = 0; k < 4; ++k)
    {
        entries[k] = corners[k];
        const float along = k < 2 ? -15.0f : 30.0f;
        entries[4 + k] = Vector3(corners[k].x + ox * 300.0f + fx * along, corners[k].z + oz * 300.0f + fz * along, 0.0f);
    }
    entries[8] = front;
    entries[9] = Vector3(ox, 0.0f, oz);
    for (const Vector3& entry : entries)
    {
        auto* v = new SerializableVector3();
        v->value = entry;
        params.vectors.PushItem(v);
    }
    return DatagenWriteRecord(&params, path);
}

bool WriteMissions(const DatagenContext& ctx)
{
    const DatagenDrillEntry rows[] = {{"sample_drill_defend", nullptr, 1},
                                      {"sample_drill_defend_layout", "sample_drill_defend_layout.cfg", 1},
                                      {"sample_drill_destroy", nullptr, 4},
                                      {"sample_drill_destroy_layout", "sample_drill_destroy_layout.cfg", 4}};
    return DatagenAddDrillEntries(ctx, "sample_bases", rows, std::size(rows));
}

bool GenerateDefendDrills(const DatagenContext& ctx)
{
    RegisterGamePrototypes();
    SetDataRoot(ctx.buildDir.c_str());
    FileSystem::Reset();
    std::unique_ptr<GeoTerrain> terrain(LoadSampleMatchTerrain());
    FileSystem::Reset();
    if (!terrain)
    {
        std::fprintf(stderr, "defence drills: no sample terrain\n");
        return false;
    }
    SetDataRoot(ctx.buildDir.c_str());
    FileSystem::Reset();
    const bool map = WriteBaseMap(ctx, *terrain);
    ResetModels();
    FileSystem::Reset();
    return map && WriteTowerModel(ctx) &&
           WriteLayout(*terrain, ctx.dataDir + "missions/sample_drill_defend_layout.cfg") &&
           WriteDestroyLayout(*terrain, ctx.dataDir + "missions/sample_drill_destroy_layout.cfg") && WriteMissions(ctx);
}

// The guns' model goes before the sample match (60): its free-roam artillery piece names the model, and a
// definition whose model is not there yet is written without one.
bool GenerateArtilleryModel(const DatagenContext& ctx) { return WriteGunModel(ctx); }
} // namespace defend_drill_gen

DATAGEN_STEP(artillery_model, 44, defend_drill_gen::GenerateArtilleryModel);

// After the convoy drills (whose ground its missions play on), before the drill maps (which copy its layout).
DATAGEN_STEP(defend_drills, 64, defend_drill_gen::GenerateDefendDrills);
