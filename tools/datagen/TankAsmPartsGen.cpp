// The assembled tank's sample parts: one model per part kind in models/tanks/sample/ ("asm_<kind>.POD", apart
// from the folder model of the drive scenes) with the node names the kinds look for (body "base_c" with its
// detail and damage variants, "skirt", the track slots, "collision", the effect markers; turret "pivot" and
// "shock"; gun "barrel" with muzzle points; tracks with road and logic wheels and a skirt variant; antenna
// "wire1"; radar and engine "pivot"; an animated loader; a deco with a "_mov" companion; machine gun, launcher
// and mine layer), their components ("asm_*", not offered to the build generators), the build
// "sample_all_parts" that uses every kind (configs/samples/), and the guns' muzzle flash
// (models/weapons/gunfire.POD, mesh "fire1").
//
// Parent nodes sit at the model origin with their geometry moved into the vertices, so a child's placement
// in the model is its placement under its parent node.
#include "Datagen.h"
#include "ShapeSceneGen.h"

#include "Game/Configs/ComponentCfg.h"
#include "SDK/utils/Misc.h"

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tank_asm_parts_gen
{
constexpr const char* kBeltTexture = "asm_belt_D.tga";

struct Node
{
    std::string name;
    int parent = -1;    // index into the same list (an earlier mesh node), -1 for none
    bool mesh = true;   // false: a plain marker node
    Vector3 size;       // box size of a mesh node
    Vector3 at;         // mesh nodes without children: their place; parents: geometry offset in the vertices
    bool baked = false; // geometry moved into the vertices, node at the origin
};

ShapeMesh Baked(ShapeMesh s, const Vector3& at)
{
    for (size_t i = 0; i + 7 < s.vertices.size(); i += 8)
    {
        s.vertices[i] += at.x;
        s.vertices[i + 1] += at.y;
        s.vertices[i + 2] += at.z;
    }
    return s;
}

// texture: the diffuse file every mesh node names (empty: none); belts name the shared belt texture.
PodScene MakeScene(const std::vector<Node>& nodes, int frames = 0, const std::string& texture = std::string())
{
    PodScene scene;
    std::vector<int> podIndex(nodes.size(), -1);
    // Mesh nodes first (the reader expects them before plain nodes), then the markers.
    for (int pass = 0; pass < 2; ++pass)
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            const Node& n = nodes[i];
            if (n.mesh != (pass == 0))
                continue;
            if (n.mesh)
            {
                ShapeMesh shape = MakeBoxShape(n.name.c_str(), n.size.x, n.size.y, n.size.z);
                shape = n.baked ? Baked(shape, n.at) : DatagenShapeAt(shape, n.at.x, n.at.y, n.at.z);
                if (!texture.empty())
                    shape.texture = n.name.rfind("track_", 0) == 0 ? std::string(kBeltTexture) : texture;
                // The tank's batched draw takes only meshes with tangents.
                AddPodMeshNode(scene, shape, true);
            }
            else
            {
                PodNode marker;
                marker.name = n.name;
                marker.position = {n.at.x, n.at.y, n.at.z};
                scene.nodes.push_back(std::move(marker));
            }
            podIndex[i] = static_cast<int>(scene.nodes.size()) - 1;
            if (n.parent >= 0)
                scene.nodes.back().idxParent = podIndex[n.parent];
        }
    if (frames > 0)
    {
        scene.numFrame = static_cast<uint32_t>(frames);
        scene.fps = 10;
    }
    return scene;
}

// The animated loader's claw rides down 0.3 and back up over the clip; the arm stays.
void AnimateLoader(PodScene& scene, int frames)
{
    for (PodNode& node : scene.nodes)
    {
        if (node.name != "claw" || node.matrix.size() != 16)
            continue;
        const float x = node.matrix[12], y = node.matrix[13], z = node.matrix[14];
        node.animFlags = POD_ANIM_POSITION;
        node.matrix.clear();
        node.position.clear();
        for (int f = 0; f < frames; ++f)
        {
            const float t = frames > 1 ? float(f) / float(frames - 1) : 0.0f;
            node.position.insert(node.position.end(), {x, y - 0.3f * (1.0f - std::fabs(2.0f * t - 1.0f)), z});
        }
    }
}

Node Box(const char* name, Vector3 size, Vector3 at, int parent = -1, bool baked = false)
{
    return Node{name, parent, true, size, at, baked};
}

Node Marker(const char* name, Vector3 at, int parent = -1)
{
    return Node{name, parent, false, {}, at, false};
}

struct PartModel
{
    const char* component;
    int type;
    const char* file;
    std::vector<Node> nodes;
    int frames = 0;
    uint8_t colour[3] = {110, 120, 90};
};

std::vector<PartModel> PartModels()
{
    std::vector<PartModel> models;
    models.push_back({"asm_body", BODY_TANK, "asm_body.POD",
                      {Box("base_c", {2.4f, 0.8f, 5.0f}, {0, 0.2f, 0}, -1, true),
                       Box("base_c_lod1", {2.4f, 0.8f, 5.0f}, {0, 0.2f, 0}, -1, true),
                       Box("base_c_lod2", {2.4f, 0.8f, 5.0f}, {0, 0.2f, 0}, -1, true),
                       Box("base_c_dmg", {2.3f, 0.7f, 4.9f}, {0, 0.2f, 0}, -1, true),
                       Box("skirt", {3.8f, 0.6f, 5.4f}, {0, -0.1f, 0}, -1, true),
                       Box("collision", {2.4f, 0.8f, 5.0f}, {0, 0.2f, 0}, -1, true),
                       Marker("slot_tracks", {0, 0, 0}), Marker("h_slot_tracks", {0, 0, 0}),
                       Marker("slot_turret", {0, 0.6f, 0.2f}), Marker("slot_rocket", {-0.8f, 0.6f, 1.8f}),
                       Marker("slot_mine", {0, 0.4f, 2.5f}), Marker("slot_radar", {0.8f, 0.6f, 1.8f}),
                       Marker("slot_engine", {0, 0.6f, 2.2f}), Marker("slot_loader", {-0.8f, 0.6f, -1.8f}),
                       Marker("slot_deco", {0.8f, 0.6f, -1.8f}), Box("acc_toolbox", {0.4f, 0.2f, 0.3f}, {1.0f, 0.7f, 0}),
                       Marker("ph_effect1", {0.5f, 0.7f, 1.0f}, 0), Marker("ph_effect2_dmg", {-0.5f, 0.7f, 1.0f}, 3),
                       Marker("ph_smoke1", {0.9f, 0.6f, 2.4f}, 0)}});
    models.push_back({"asm_turret", TURRET_SIMPLE, "asm_turret.POD",
                      {Box("base_c", {1.8f, 0.6f, 2.2f}, {0, 0.3f, 0}, -1, true),
                       Box("base_c_dmg", {1.7f, 0.5f, 2.1f}, {0, 0.3f, 0}, -1, true),
                       Box("collision", {1.8f, 0.6f, 2.2f}, {0, 0.3f, 0}, -1, true),
                       Box("pivot", {0.4f, 0.3f, 0.4f}, {0, 0.75f, 0.5f}),
                       Box("shock", {0.3f, 0.3f, 0.3f}, {0, 0.3f, -1.0f}),
                       Marker("slot_gun", {0, 0.3f, -1.1f}), Marker("slot_acc_top", {0, 0.6f, 0.5f}),
                       Marker("slot_acc_back", {0.6f, 0.6f, 0.9f}), Marker("ph_effect1", {0, 0.6f, 0}, 0)}});
    models.push_back({"asm_gun", PRIWPN_DOUBLE, "asm_gun.POD",
                      {Box("base", {0.5f, 0.4f, 0.5f}, {0, 0, 0}),
                       Box("barrel", {0.2f, 0.2f, 3.0f}, {0, 0, -1.5f}, -1, true),
                       Box("barrel_lod1", {0.2f, 0.2f, 3.0f}, {0, 0, -1.5f}, -1, true),
                       Marker("ph_flame0", {-0.1f, 0, -3.0f}, 1), Marker("ph_flame1", {0.1f, 0, -3.0f}, 1)}});
    std::vector<Node> tracks = {Box("track_left", {0.6f, 0.8f, 5.2f}, {-1.5f, 0, 0}, -1, true),
                                Box("track_right", {0.6f, 0.8f, 5.2f}, {1.5f, 0, 0}, -1, true),
                                Box("base_left", {0.2f, 0.3f, 4.6f}, {-1.2f, 0.2f, 0}, -1, true),
                                Box("base_right", {0.2f, 0.3f, 4.6f}, {1.2f, 0.2f, 0}, -1, true)};
    const char* wheels[] = {"wheel_0", "wheel_1", "wheel_2", "wheel_3", "wheel_4", "wheel_5"};
    // Road wheels reach 0.1 below the belts; their collision stand-ins (not under the belts, so not wheels
    // themselves) stay inside, so the hull keeps clear of the ground while the wheels carry the tank.
    for (int i = 0; i < 6; ++i)
    {
        const Vector3 at{i < 3 ? -1.5f : 1.5f, 0, -1.6f + 1.6f * (i % 3)};
        tracks.push_back(Box(wheels[i], {0.3f, 1.0f, 1.0f}, at, i < 3 ? 0 : 1));
        tracks.push_back(Box((std::string(wheels[i]) + "_collision").c_str(), {0.1f, 0.1f, 0.1f}, at));
    }
    const char* logic[] = {"wheel_logic0", "wheel_logic1", "wheel_logic2", "wheel_logic3"};
    for (int i = 0; i < 4; ++i)
        tracks.push_back(Box(logic[i], {0.1f, 0.1f, 0.1f}, {i < 2 ? -1.5f : 1.5f, 0, (i % 2) ? 1.6f : -1.6f}, i < 2 ? 0 : 1));
    tracks.push_back(Box("collision", {3.6f, 0.8f, 5.2f}, {0, 0, 0}, -1, true));
    models.push_back({"asm_tracks", TRACK_TRACKS, "asm_tracks.POD", tracks});
    std::vector<Node> skirted = tracks;
    skirted.push_back(Box("skirt", {3.8f, 0.6f, 5.4f}, {0, 0.1f, 0}, -1, true));
    models.push_back({"asm_tracks_skirt", TRACK_SKIRT, "asm_tracks_skirt.POD", skirted});
    models.push_back({"asm_antenna", ACC_ANTENNA, "asm_antenna.POD",
                      {Box("base", {0.2f, 0.1f, 0.2f}, {0, 0.05f, 0}, -1, true),
                       Box("wire1", {0.03f, 2.0f, 0.03f}, {0, 1.0f, 0}, 0, true)}});
    models.push_back({"asm_radar", ACC_RADAR, "asm_radar.POD",
                      {Box("base", {0.3f, 0.2f, 0.3f}, {0, 0.1f, 0}, -1, true),
                       Box("pivot", {0.8f, 0.3f, 0.1f}, {0, 0.35f, 0}, 0, true)}});
    models.push_back({"asm_engine", ACC_ENGINE, "asm_engine.POD",
                      {Box("base", {0.6f, 0.3f, 0.6f}, {0, 0.15f, 0}, -1, true),
                       Box("pivot", {0.5f, 0.05f, 0.5f}, {0, 0.35f, 0}, 0, true)}});
    models.push_back({"asm_loader", ACC_LOADER, "asm_loader.POD",
                      {Box("arm", {0.2f, 0.6f, 0.2f}, {0, 0.3f, 0}, -1, true),
                       Box("claw", {0.3f, 0.1f, 0.3f}, {0, 0.65f, 0}, 0, true)},
                      10});
    models.push_back({"asm_deco", DECO_SMALL, "asm_deco.POD",
                      {Box("base", {0.4f, 0.3f, 0.4f}, {0, 0.15f, 0}, -1, true),
                       Box("base_mov", {0.05f, 0.8f, 0.05f}, {0, 0.7f, 0}, 0, true)}});
    models.push_back({"asm_mgun", SECWPN_MORTAR, "asm_mgun.POD",
                      {Box("base", {0.3f, 0.2f, 0.3f}, {0, 0.1f, 0}, -1, true),
                       Box("pivot", {0.2f, 0.2f, 0.2f}, {0, 0.3f, 0}, 0, true),
                       Box("shock", {0.15f, 0.15f, 0.3f}, {0, 0.4f, -0.1f}, 1, true),
                       Box("barrel", {0.08f, 0.08f, 0.8f}, {0, 0.4f, -0.6f}, 2, true),
                       Marker("ph_flame", {0, 0.4f, -1.0f}, 3)}});
    std::vector<Node> launcher = {Box("base", {0.8f, 0.2f, 0.8f}, {0, 0.1f, 0}, -1, true),
                                  Box("pivot", {0.6f, 0.2f, 0.6f}, {0, 0.3f, 0}, 0, true),
                                  Box("shock", {0.9f, 0.5f, 1.2f}, {0, 0.65f, 0}, 1, true)};
    const char* rockets[] = {"rocket_00", "rocket_01", "rocket_02", "rocket_03"};
    for (int i = 0; i < 4; ++i)
        launcher.push_back(Box(rockets[i], {0.15f, 0.15f, 1.0f}, {-0.3f + 0.2f * i, 0.75f, -0.2f}, 2));
    models.push_back({"asm_rocket", PRIWPN_ROCKET, "asm_rocket.POD", launcher});
    models.push_back({"asm_mine", SECWPN_MINES_T, "asm_mine.POD",
                      {Box("base", {0.6f, 0.3f, 0.4f}, {0, 0.15f, 0}, -1, true),
                       Box("mine", {0.3f, 0.1f, 0.3f}, {0, 0.05f, 0.3f}, 0),
                       // The laid mine's lamp (off and lit) and the spike it grows once armed.
                       Box("light_off", {0.06f, 0.04f, 0.06f}, {0, 0.12f, 0.3f}, 0),
                       Box("light_on", {0.07f, 0.05f, 0.07f}, {0, 0.12f, 0.3f}, 0),
                       Box("spike", {0.03f, 0.25f, 0.03f}, {0, 0.25f, 0.3f}, 0)}});
    return models;
}

// Which component hangs at which node of which parent: the build that uses every kind.
struct BuildPart
{
    const char* component;
    const char* slot;
    int parent; // index into the list, -1 for the root
    const char* accList = nullptr;
};

const std::vector<BuildPart>& AllPartsBuild()
{
    static const std::vector<BuildPart> parts = {
        {"asm_body", "slot_body", -1, "acc_toolbox"},
        {"asm_tracks", "slot_tracks", 0},
        {"asm_turret", "slot_turret", 0},
        {"asm_gun", "slot_gun", 2},
        {"asm_mgun", "slot_acc_top", 2},
        {"asm_antenna", "slot_acc_back", 2},
        {"asm_rocket", "slot_rocket", 0},
        {"asm_mine", "slot_mine", 0},
        {"asm_radar", "slot_radar", 0},
        {"asm_engine", "slot_engine", 0},
        {"asm_loader", "slot_loader", 0},
        {"asm_deco", "slot_deco", 0},
    };
    return parts;
}

bool Generate(const DatagenContext& ctx)
{
    bool ok = true;
    std::string list;
    const uint8_t beltColour[3] = {50, 50, 55};
    ok &= DatagenWritePartTextures(ctx.dataDir + "models/tanks/sample/asm_belt", beltColour);
    std::vector<PartModel> models = PartModels();
    // A different colour per part model, so each part's place in the atlas shows.
    for (size_t i = 0; i < models.size(); ++i)
    {
        models[i].colour[0] = uint8_t(70 + (i * 47) % 120);
        models[i].colour[1] = uint8_t(80 + (i * 29) % 110);
        models[i].colour[2] = uint8_t(60 + (i * 71) % 100);
    }
    for (const PartModel& part : models)
    {
        const std::string model = std::string("models/tanks/sample/") + part.file;
        std::string base = part.file;
        base.resize(base.size() - 4); // ".POD"
        ok &= DatagenWritePartTextures(ctx.dataDir + "models/tanks/sample/" + base, part.colour);
        PodScene scene = MakeScene(part.nodes, part.frames, base + "_D.tga");
        if (part.frames > 0)
            AnimateLoader(scene, part.frames);
        ok &= DatagenSavePod(ctx, model, scene);
        ComponentCfg component;
        component.SetName(part.component);
        component.type = part.type;
        // The generators that pick components for builds leave these alone.
        component.enabled = false;
        component.model = StrDup(("data/" + model).c_str());
        ok &= DatagenSaveConfig(ctx, std::string("configs/components/") + part.component + ".cfg", &component);
        list += std::string(part.component) + "\n";
    }
    // The components' list is written by the cards' step; these join it.
    const std::string listPath = ctx.dataDir + "configs/components/components.lst";
    std::ifstream in(listPath);
    std::stringstream existing;
    existing << in.rdbuf();
    std::string text = existing.str();
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    ok &= DatagenWriteText(listPath, text + list);

    std::vector<PartCfg*> made;
    PartCfg root;
    for (const BuildPart& p : AllPartsBuild())
    {
        PartCfg* cfg = p.parent < 0 ? &root : new PartCfg();
        cfg->SetName(p.slot);
        cfg->SetConfig(p.component);
        if (p.accList)
            cfg->SetAccList(p.accList);
        if (p.parent >= 0)
            made[static_cast<size_t>(p.parent)]->parts.PushItem(cfg);
        made.push_back(cfg);
    }
    ok &= DatagenSaveConfig(ctx, "configs/samples/sample_all_parts.cfg", &root);
    // The guns' muzzle flash: a box along -z, in a flame colour of its own.
    const uint8_t flame[3] = {255, 190, 70}, steel[3] = {110, 115, 120};
    ok &= DatagenWritePartTextures(ctx.dataDir + "models/weapons/gunfire", flame) &&
          DatagenSavePod(ctx, "models/weapons/gunfire.POD",
                         MakeScene({Box("fire1", {0.4f, 0.4f, 1.2f}, {0, 0, -0.6f}, -1, true)}, 0, "gunfire_D.tga"));
    // The flying rocket: a slim box along -z.
    ok &= DatagenWritePartTextures(ctx.dataDir + "models/weapons/rocket", steel) &&
          DatagenSavePod(ctx, "models/weapons/rocket.POD",
                         MakeScene({Box("rocket", {0.12f, 0.12f, 0.9f}, {0, 0, 0}, -1, true)}, 0, "rocket_D.tga"));
    return ok;
}
} // namespace tank_asm_parts_gen

// After the components and cards (same order, later name): the list exists to be extended.
DATAGEN_STEP(tank_asm_parts, 44, tank_asm_parts_gen::Generate);
