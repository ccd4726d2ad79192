// Sample models for game-object models: a vehicle-like POD whose mesh names exercise every naming rule
// (detail and damage variants of the root, kinds from prefixes and texture names, skipped names, wheels
// under the body) with its textures and normal maps, a POD with a "base" root, a door with node animation,
// a small skinned animal with a biped's limb names and stand, walk and run clips, and the skinned human
// with its clothing.
#include "Datagen.h"
#include "ShapeSceneGen.h"

#include "stb_image_write.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/Graphics/Model/PodScene.h"

namespace
{
struct GomGenNode
{
    ShapeMesh shape;
    int parent = -1;
};

GomGenNode GomGenBox(const char* name, float size, Vector3 at, const char* texture = "", int parent = -1)
{
    GomGenNode n;
    n.shape = MakeBoxShape(name, size, size, size);
    n.shape.texture = texture;
    n.shape.transform = MakeTranslationMatrix(at);
    n.parent = parent;
    return n;
}

// Mesh nodes in order, each placed relative to its parent.
PodScene GomGenScene(const std::vector<GomGenNode>& nodes)
{
    PodScene scene;
    for (const GomGenNode& n : nodes)
    {
        AddPodMeshNode(scene, n.shape);
        scene.nodes.back().idxParent = n.parent;
    }
    return scene;
}

bool GomGenSavePod(const DatagenContext& ctx, const std::string& rel, const PodScene& scene)
{
    return DatagenSavePod(ctx, "models/" + rel, scene);
}

// A flat-coloured 8x8 image as PNG or TGA (by the name's extension).
bool GomGenImage(const std::string& path, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    std::vector<uint8_t> rgba(8 * 8 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = r, rgba[i + 1] = g, rgba[i + 2] = b, rgba[i + 3] = a;
    if (!DatagenWriteFile(path, "", 0)) // makes the folder
        return false;
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".tga") == 0)
        return stbi_write_tga(path.c_str(), 8, 8, 4, rgba.data()) != 0;
    return stbi_write_png(path.c_str(), 8, 8, 4, rgba.data(), 8 * 4) != 0;
}

bool GomGenParts(const DatagenContext& ctx)
{
    const std::string objects = ctx.dataDir + "models/objects/";
    bool ok = GomGenImage(objects + "tank_D.png", 90, 110, 60, 255) &&
              GomGenImage(objects + "tank_N.png", 128, 128, 255, 255) &&
              GomGenImage(objects + "glass_ah.png", 150, 200, 255, 128) &&
              GomGenImage(objects + "plain.png", 200, 200, 200, 255) &&
              GomGenImage(objects + "plain_N.tga", 128, 128, 255, 255) &&
              GomGenImage(objects + "lamp_em.png", 255, 240, 160, 255) &&
              // Every drawn part names a texture of its own: the destroyed body, the wreck, the wheels,
              // the hull's metal piece, the base and the door.
              GomGenImage(objects + "tank_dmg_D.png", 60, 55, 50, 255) &&
              GomGenImage(objects + "wreck_D.png", 45, 40, 38, 255) &&
              GomGenImage(objects + "metal_D.png", 140, 140, 150, 255) &&
              GomGenImage(objects + "wheel_D.png", 35, 35, 35, 255) &&
              GomGenImage(objects + "base_D.png", 150, 130, 100, 255) &&
              GomGenImage(objects + "door_D.png", 120, 80, 50, 255);
    // Node 0 is the body; the wheels hang under it.
    const std::vector<GomGenNode> parts = {
        GomGenBox("body", 2.0f, {0, 0.5f, 0}, "tank_D.png"),
        GomGenBox("bodyl", 2.0f, {0, 0.5f, 0}, "tank_D.png"),
        GomGenBox("bodyd", 2.0f, {0, 0.5f, 0}, "tank_dmg_D.png"),
        GomGenBox("bodyld", 2.0f, {0, 0.5f, 0}, "tank_dmg_D.png"),
        GomGenBox("oh_hull", 1.5f, {0, 1.2f, 0}, "tank_D.png"),
        GomGenBox("ol_hull", 1.5f, {0, 1.2f, 0}, "tank_D.png"),
        GomGenBox("ah_glass", 0.5f, {0, 1.8f, 0.5f}, "glass_ah.png"),
        GomGenBox("dmg_wreck", 1.5f, {0, 1.2f, 0}, "wreck_D.png"),
        GomGenBox("oh_em_light", 0.2f, {0, 1.5f, -1.0f}),
        GomGenBox("oh_hull_metal", 0.4f, {0, 2.0f, 0}, "metal_D.png"),
        GomGenBox("colz_hull", 2.0f, {0, 0.5f, 0}),
        GomGenBox("smoke_1", 0.1f, {0, 2.5f, 0}),
        GomGenBox("wheel_l", 0.6f, {-1.1f, -0.3f, 0}, "wheel_D.png", 0),
        GomGenBox("wheel_r", 0.6f, {1.1f, -0.3f, 0}, "wheel_D.png", 0),
        GomGenBox("turret", 0.8f, {0, 2.2f, 0}, "plain.png"),
        // The texture's name wins over the prefix: an alpha window, an emissive lamp.
        GomGenBox("oh_window", 0.3f, {0.5f, 1.8f, 0.5f}, "glass_ah.png"),
        GomGenBox("oh_lamp", 0.2f, {0.5f, 1.5f, -1.0f}, "lamp_em.png"),
    };
    ok = ok && GomGenSavePod(ctx, "objects/sample_parts.POD", GomGenScene(parts));
    ok = ok && GomGenSavePod(ctx, "objects/sample_base.POD",
                             GomGenScene({GomGenBox("base", 1.0f, {0, 0.5f, 0}, "base_D.png"),
                                          GomGenBox("oh_roof", 1.2f, {0, 1.2f, 0}, "base_D.png")}));

    // A door sliding one unit along x over one second (30 frames at 30 per second) beside its frame.
    PodScene door = GomGenScene({GomGenBox("base", 0.2f, {0, 1, 0}, "door_D.png"),
                                  GomGenBox("door", 1.0f, {0, 1, 0}, "door_D.png", 0)});
    door.numFrame = 31;
    door.fps = 30;
    PodNode& leaf = door.nodes[1];
    leaf.animFlags = POD_ANIM_POSITION;
    leaf.matrix.clear();
    leaf.position.clear();
    for (uint32_t f = 0; f < door.numFrame; ++f)
        leaf.position.insert(leaf.position.end(), {float(f) / 30.0f, 0.0f, 0.0f});
    ok = ok && GomGenSavePod(ctx, "objects/sample_door.POD", door);
    return ok;
}

// The animal: a hip limb "Bip001" at height 1 with the spine, the right hand on the spine and two legs.
struct GomGenLimb
{
    const char* name;
    int parent;
    Matrix bindLocal;
};

Matrix GomGenAt(float x, float y, float z)
{
    return MakeTranslationMatrix(Vector3{x, y, z});
}

// A clip of three keys per tracked limb at 0, half and the full length: each limb at its bind position (the
// hip, limb 0, moving travel units along -z over the clip) with the rotation the caller gives per key.
void GomGenClip(Model& model, const char* name, int index, float length, float travel, const GomGenLimb* limbs,
                std::initializer_list<int> tracked, const std::function<Quaternion(int limb, int key)>& rotation)
{
    AnimClip* clip = new AnimClip();
    clip->SetName(name);
    clip->length = length;
    clip->index = index;
    for (int li : tracked)
    {
        AnimTrack* t = AddShapeTrack(model, *clip, li, 3);
        for (int k = 0; k < 3; ++k)
        {
            AnimKey& key = t->keys[k];
            const float f = float(k) * 0.5f;
            key.time = f * length;
            key.position = limbs[li].bindLocal.GetTranslation();
            if (li == 0)
                key.position.z -= travel * f;
            key.scale = Vector3{1, 1, 1};
            key.rotation = rotation(li, k);
        }
    }
    model.clips.Add(clip);
}

Model* GomGenAnimal()
{
    // A column of rings: the legs from y 0 to 0.9 on the left leg, the trunk from 1.1 to 2 on the spine.
    const ShapeMesh mesh = MakeRingColumnShape("animal", "animal.tga", {0.0f, 0.9f, 1.1f, 2.0f}, 0.2f);
    Model* model = CreateModelFromShapes({mesh});

    // The hand's rest turns a quarter about z, so its own up axis is the model's -x.
    Matrix hand = Matrix::MakeRotationZ(float(M_PI) * 0.5f);
    hand.SetTranslation(Vector3{0.3f, 0.5f, 0.0f});
    const GomGenLimb limbs[5] = {{"Bip001", -1, GomGenAt(0, 1, 0)},
                                 {"Bip001 Spine2", 0, GomGenAt(0, 0.1f, 0)},
                                 {"Bip001 R Hand", 1, hand},
                                 {"Bip001 L Leg", 0, GomGenAt(-0.15f, -0.1f, 0)},
                                 {"Bip001 R Leg", 0, GomGenAt(0.15f, -0.1f, 0)}};
    for (int i = 0; i < 5; ++i)
        AddShapeLimb(*model, limbs[i].name, limbs[i].parent, limbs[i].bindLocal, i == 0 ? 0 : -1);

    // Clips: stand (still), walk (the hip moves 1 unit along -z per 1 s loop, the spine sways) and run
    // (1 unit per 0.5 s loop). The hand has no track in any clip.
    struct ClipSpec
    {
        const char* name;
        float length;
        float travel;
    };
    const ClipSpec clips[3] = {{"stand", 1.0f, 0.0f}, {"walk", 1.0f, 1.0f}, {"run", 0.5f, 1.0f}};
    for (int c = 0; c < 3; ++c)
        GomGenClip(*model, clips[c].name, c, clips[c].length, clips[c].travel, limbs, {0, 1, 3, 4},
                   [&](int limb, int key) {
                       return Quaternion::FromAngleZ((limb == 1 && c > 0 && key == 1) ? 0.2f : 0.0f);
                   });
    FinishRigidSkin(*model, mesh, [](float y) { return y > 1.0f ? 1 : 3; });
    return model;
}

bool GomGenAnimalFile(const DatagenContext& ctx)
{
    Model* animal = GomGenAnimal();
    Array<uint8_t> bytes;
    const bool ok = animal->SerializeGlm(bytes) && DatagenWriteFile(ctx.dataDir + "models/anims/sample_animal.glm",
                                                                    bytes.begin(), size_t(bytes.Length()));
    delete animal;
    return ok;
}

// Boxes merged into one mesh (each box's vertices placed by its own offset), for rigid skinning by height.
ShapeMesh GomGenMergedBoxes(const char* name, const char* texture, const std::vector<std::pair<Vector3, Vector3>>& boxes)
{
    ShapeMesh merged;
    merged.name = name;
    merged.texture = texture;
    for (const auto& [size, at] : boxes)
    {
        const ShapeMesh box = MakeBoxShape("box", size.x, size.y, size.z);
        const uint16_t base = uint16_t(merged.VertexCount());
        for (size_t v = 0; v < box.vertices.size(); v += 8)
            merged.AddVertex(box.vertices[v] + at.x, box.vertices[v + 1] + at.y, box.vertices[v + 2] + at.z,
                             box.vertices[v + 3], box.vertices[v + 4], box.vertices[v + 5], box.vertices[v + 6],
                             box.vertices[v + 7]);
        for (uint16_t i : box.indices)
            merged.indices.push_back(uint16_t(base + i));
    }
    return merged;
}

// The deer: a four-legged body on a hip limb "Bip001" at height 1, with a spine (trunk), a head and the
// legs. Clips stand, walk, run, action and swim; walk, run and swim move the hip along -z over each loop,
// which root motion takes out so the cycles play in place.
Model* GomGenDeer()
{
    const ShapeMesh mesh = GomGenMergedBoxes(
        "deer", "deer.tga",
        {{{0.5f, 0.5f, 1.6f}, {0, 1.25f, 0}},   // trunk
         {{0.25f, 0.6f, 0.25f}, {0, 1.6f, -0.8f}}, // neck and head
         {{0.12f, 0.9f, 0.12f}, {-0.18f, 0.45f, -0.6f}},
         {{0.12f, 0.9f, 0.12f}, {0.18f, 0.45f, -0.6f}},
         {{0.12f, 0.9f, 0.12f}, {-0.18f, 0.45f, 0.6f}},
         {{0.12f, 0.9f, 0.12f}, {0.18f, 0.45f, 0.6f}}});
    Model* model = CreateModelFromShapes({mesh});
    const GomGenLimb limbs[4] = {{"Bip001", -1, GomGenAt(0, 1, 0)},
                                 {"Bip001 Spine", 0, GomGenAt(0, 0.1f, 0)},
                                 {"Bip001 Head", 1, GomGenAt(0, 0.4f, -0.8f)},
                                 {"Bip001 Legs", 0, GomGenAt(0, -0.1f, 0)}};
    for (int i = 0; i < 4; ++i)
        AddShapeLimb(*model, limbs[i].name, limbs[i].parent, limbs[i].bindLocal, i == 0 ? 0 : -1);

    struct ClipSpec
    {
        const char* name;
        float length; // seconds
        float travel; // world units of hip travel per loop
        float nod;    // radians the head dips mid-clip
        float sway;   // radians the legs swing mid-clip
    };
    const ClipSpec clips[5] = {{"stand", 1.0f, 0.0f, 0.0f, 0.0f},
                               {"walk", 1.0f, 1.0f, 0.1f, 0.3f},
                               {"run", 0.5f, 1.5f, 0.1f, 0.6f},
                               {"action", 3.0f, 0.0f, 0.8f, 0.0f},
                               {"swim", 1.0f, 0.5f, 0.0f, 0.4f}};
    for (int c = 0; c < 5; ++c)
        GomGenClip(*model, clips[c].name, c, clips[c].length, clips[c].travel, limbs, {0, 1, 2, 3},
                   [&](int limb, int key) {
                       const float angle = key != 1 ? 0.0f : limb == 2 ? clips[c].nod : limb == 3 ? clips[c].sway : 0.0f;
                       return Quaternion::FromAngleX(angle);
                   });
    FinishRigidSkin(*model, mesh, [](float y) { return y < 0.9f ? 3 : y > 1.45f ? 2 : 1; });
    return model;
}

bool GomGenDeerFile(const DatagenContext& ctx)
{
    Model* deer = GomGenDeer();
    Array<uint8_t> bytes;
    const bool ok = GomGenImage(ctx.dataDir + "models/anims/deer.tga", 150, 100, 60, 255) && deer->SerializeGlm(bytes) &&
                    DatagenWriteFile(ctx.dataDir + "models/anims/sample_deer.glm", bytes.begin(), size_t(bytes.Length()));
    delete deer;
    return ok;
}

// The human: legs, a trunk with a head and a right arm on a hip limb "Bip001" at height 0.9, the trunk on
// "Bip001 Spine2", the arm's end on "Bip001 R Hand". Clips for the states of "human_0": idle (a slow
// breath), walk, walk_fast, run, strafe_l, strafe_r, back and die. The moving clips carry the hip along
// their direction over each loop; every clip turns the spine mid-way, so a playing human never stands
// frozen. `scale` widens the body (the clothing model is the same figure a little larger).
Model* GomGenHuman(const char* meshName, const char* texture, float scale)
{
    const float w = scale;
    const ShapeMesh mesh = GomGenMergedBoxes(
        meshName, texture,
        {{{0.14f * w, 0.9f, 0.14f * w}, {-0.12f, 0.45f, 0}}, // legs
         {{0.14f * w, 0.9f, 0.14f * w}, {0.12f, 0.45f, 0}},
         {{0.45f * w, 0.6f, 0.25f * w}, {0, 1.25f, 0}},  // trunk
         {{0.22f * w, 0.25f, 0.22f * w}, {0, 1.7f, 0}},  // head
         {{0.1f * w, 0.55f, 0.1f * w}, {0.3f, 1.25f, 0}}}); // right arm
    Model* model = CreateModelFromShapes({mesh});
    const GomGenLimb limbs[5] = {{"Bip001", -1, GomGenAt(0, 0.9f, 0)},
                                 {"Bip001 Spine2", 0, GomGenAt(0, 0.2f, 0)},
                                 {"Bip001 R Hand", 1, GomGenAt(0.3f, -0.2f, 0)},
                                 {"Bip001 L Thigh", 0, GomGenAt(-0.12f, 0, 0)},
                                 {"Bip001 R Thigh", 0, GomGenAt(0.12f, 0, 0)}};
    for (int i = 0; i < 5; ++i)
        AddShapeLimb(*model, limbs[i].name, limbs[i].parent, limbs[i].bindLocal, i == 0 ? 0 : -1);
    struct ClipSpec
    {
        const char* name;
        float length; // seconds
        float travel; // world units of hip travel per loop
        float bend;   // radians the spine turns mid-clip
        float swing;  // radians the legs swing mid-clip
    };
    const ClipSpec clips[8] = {{"idle", 2.0f, 0.0f, 0.05f, 0.0f},  {"walk", 1.0f, 1.2f, 0.1f, 0.4f},
                               {"walk_fast", 0.8f, 1.6f, 0.1f, 0.5f}, {"run", 0.6f, 2.4f, 0.2f, 0.8f},
                               {"strafe_l", 1.0f, 0.0f, 0.1f, 0.3f}, {"strafe_r", 1.0f, 0.0f, -0.1f, 0.3f},
                               {"back", 1.0f, -1.0f, 0.1f, -0.4f},   {"die", 1.5f, 0.0f, 1.2f, 0.0f}};
    for (int c = 0; c < 8; ++c)
        GomGenClip(*model, clips[c].name, c, clips[c].length, clips[c].travel, limbs, {0, 1, 3, 4},
                   [&](int limb, int key) {
                       const float angle = key != 1 ? 0.0f : limb == 1 ? clips[c].bend
                                                        : limb == 3 ? clips[c].swing
                                                        : limb == 4 ? -clips[c].swing : 0.0f;
                       return Quaternion::FromAngleX(angle);
                   });
    FinishRigidSkin(*model, mesh, [](float y) { return y < 0.9f ? 3 : y > 1.0f ? 1 : 0; });
    return model;
}

bool GomGenHumanFiles(const DatagenContext& ctx)
{
    bool ok = GomGenImage(ctx.dataDir + "models/anims/human.tga", 70, 90, 140, 255) &&
              GomGenImage(ctx.dataDir + "models/animations/clothing/rad_suit.tga", 200, 190, 60, 255);
    const struct
    {
        const char* mesh;
        const char* texture;
        float scale;
        const char* file;
    } files[] = {{"human", "human.tga", 1.0f, "models/anims/sample_human.glm"},
                 {"rad_suit", "rad_suit.tga", 1.1f, "models/animations/clothing/rad_suit_anim.glm"}};
    for (const auto& f : files)
    {
        Model* human = GomGenHuman(f.mesh, f.texture, f.scale);
        Array<uint8_t> bytes;
        ok = ok && human->SerializeGlm(bytes) &&
             DatagenWriteFile(ctx.dataDir + f.file, bytes.begin(), size_t(bytes.Length()));
        delete human;
    }
    return ok;
}

// The house: walls with a roof that rises by one unit over one second (node animation, 30 frames a second),
// and its ruins: two "dmg_off" parts and a wall that is not one.
bool GomGenHouses(const DatagenContext& ctx)
{
    const std::string buildings = ctx.dataDir + "models/buildings/";
    // Each diffuse comes with its flat normal map: the house's parts look for one beside their texture.
    bool ok = GomGenImage(buildings + "house_wall.png", 190, 170, 140, 255) &&
              GomGenImage(buildings + "house_wall_N.tga", 128, 128, 255, 255) &&
              GomGenImage(buildings + "house_roof.png", 150, 50, 40, 255) &&
              GomGenImage(buildings + "house_roof_N.tga", 128, 128, 255, 255);
    GomGenNode walls = GomGenBox("body", 4.0f, {0, 2, 0}, "house_wall.png");
    GomGenNode roof = GomGenBox("roof", 1.0f, {0, 4.5f, 0}, "house_roof.png");
    roof.shape = MakeBoxShape("roof", 4.4f, 1.0f, 4.4f);
    roof.shape.texture = "house_roof.png";
    roof.shape.transform = MakeTranslationMatrix(Vector3{0, 4.5f, 0});
    PodScene house = GomGenScene({walls, roof});
    house.numFrame = 31;
    house.fps = 30;
    PodNode& lid = house.nodes[1];
    lid.animFlags = POD_ANIM_POSITION;
    lid.matrix.clear();
    lid.position.clear();
    for (uint32_t f = 0; f < house.numFrame; ++f)
        lid.position.insert(lid.position.end(), {0.0f, 4.5f + float(f) / 30.0f, 0.0f});
    ok = ok && GomGenSavePod(ctx, "buildings/sample_house.POD", house);

    GomGenNode wallRuin = GomGenBox("dmg_off_wall", 1.0f, {0, 1, 0}, "house_wall.png");
    wallRuin.shape = DatagenShapeAt(MakeBoxShape("dmg_off_wall", 4.0f, 2.0f, 0.3f), 0, 1, -1.85f);
    wallRuin.shape.texture = "house_wall.png";
    GomGenNode roofRuin;
    roofRuin.shape = DatagenShapeAt(MakeBoxShape("dmg_off_roof", 3.0f, 0.4f, 3.0f), 0.3f, 0.2f, 0.5f);
    roofRuin.shape.texture = "house_roof.png";
    GomGenNode wall;
    wall.shape = DatagenShapeAt(MakeBoxShape("wall", 0.3f, 4.0f, 4.0f), 1.85f, 2, 0);
    wall.shape.texture = "house_wall.png";
    ok = ok && GomGenSavePod(ctx, "buildings/sample_house_destroyed.POD", GomGenScene({wallRuin, roofRuin, wall}));
    return ok;
}

bool GenerateGameObjectModels(const DatagenContext& ctx)
{
    return GomGenParts(ctx) && GomGenAnimalFile(ctx) && GomGenDeerFile(ctx) && GomGenHumanFiles(ctx) &&
           GomGenHouses(ctx);
}
} // namespace

DATAGEN_STEP(game_object_models, 42, GenerateGameObjectModels);
