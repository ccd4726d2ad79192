// Static world models: ground objects whose collision comes from a "body_collision" hull (a bunker) or from
// "oh_*" meshes (a rock pile), the flags of each colour in two sizes, a crate for physics props and a flat
// patch for terrain meshes. All are POD scenes through our POD writer; each model's meshes name a texture of
// the model's own beside it (without one a mesh draws with whatever texture was bound before it).
#include "Datagen.h"
#include "ShapeSceneGen.h"

#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/Graphics/Model/PodScene.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace
{
PodScene GroundGenScene(const std::vector<ShapeMesh>& shapes)
{
    PodScene scene;
    for (const ShapeMesh& s : shapes)
        AddPodMeshNode(scene, s);
    return scene;
}

bool GenerateGroundObjectModels(const DatagenContext& ctx)
{
    bool ok = true;
    uint32_t index = 0;
    // The model's texture set is "<model>_D.tga" (and its normal map) in the model's folder, a check of a
    // colour of its own; every mesh of the model names it.
    auto pod = [&](const std::string& rel, std::vector<ShapeMesh> shapes) {
        uint8_t colour[3] = {uint8_t(90 + (index * 53) % 130), uint8_t(70 + (index * 31) % 120),
                             uint8_t(60 + (index * 97) % 110)};
        ++index;
        // A flag shows its team's colour.
        const uint8_t blue[3] = {40, 70, 200}, red[3] = {200, 40, 40}, neutral[3] = {200, 200, 200};
        const uint8_t* team = rel.find("blue") != std::string::npos  ? blue
                              : rel.find("red") != std::string::npos ? red
                              : rel.find("neutral") != std::string::npos ? neutral
                                                                         : nullptr;
        if (team)
            std::copy(team, team + 3, colour);
        ok = ok && DatagenTextureShapes(ctx, "models/" + rel, shapes, colour);
        ok = ok && DatagenSavePod(ctx, "models/" + rel, GroundGenScene(shapes));
    };
    // 6 x 3 x 6 m standing on its origin; the hull is the same box.
    pod("ground/bunker.POD", {DatagenShapeAt(MakeBoxShape("body", 6.0f, 3.0f, 6.0f), 0, 1.5f, 0),
                              DatagenShapeAt(MakeBoxShape("body_collision", 6.0f, 3.0f, 6.0f), 0, 1.5f, 0)});
    // Two rocks, each its own collision mesh.
    pod("ground/rocks.POD", {DatagenShapeAt(MakeBoxShape("oh_rock_a", 3.0f, 2.0f, 3.0f), -1.5f, 1.0f, 0),
                             DatagenShapeAt(MakeBoxShape("oh_rock_b", 2.0f, 3.0f, 2.0f), 1.5f, 1.5f, 0)});
    // A flag is a flip-book: mesh 0 the staff, mesh 1 unused, meshes 2..9 the cloth in eight poses (each a
    // little longer and lower than the one before, so the cycle shows).
    auto clothPoses = [](float h, const char* prefix) {
        std::vector<ShapeMesh> poses;
        for (int i = 0; i < 8; ++i)
        {
            const std::string name = std::string(prefix) + "_" + std::to_string(i);
            const float swing = 0.03f * h * float(i % 4);
            poses.push_back(DatagenShapeAt(MakeBoxShape(name.c_str(), 0.4f * h + swing, 0.25f * h, 0.02f),
                                           0.2f * h + swing * 0.5f, 0.85f * h - swing * 0.3f, 0));
        }
        return poses;
    };
    for (const char* colour : {"blue", "red", "neutral"})
        for (const bool large : {true, false})
        {
            const float h = large ? 6.0f : 3.0f;
            std::vector<ShapeMesh> meshes = {
                DatagenShapeAt(MakeCylinderShape("staff", 0.05f * h, 0.05f * h, h, 8), 0, 0, 0),
                DatagenShapeAt(MakeBoxShape("unused", 0.01f, 0.01f, 0.01f), 0, 0, 0)};
            for (ShapeMesh& pose : clothPoses(h, "cloth"))
                meshes.push_back(pose);
            pod(std::string("fx/") + colour + (large ? "_flag_large.POD" : "_flag_small.POD"), meshes);
        }
    // The capture base's pole: the pole ("oh_0", low detail "ol_0"), the emblem at its foot, eight cloth
    // frames at the top ("flag*", shown one at a time and lowered with the hold) and the collision body. The
    // team textures lie in models/textures: the cloth's flag_<colour>.tga, the emblem's
    // domination_base_<colour>_D.tga.
    {
        std::vector<ShapeMesh> meshes = {
            DatagenShapeAt(MakeCylinderShape("oh_0", 0.15f, 0.15f, 8.0f, 8), 0, 0, 0),
            DatagenShapeAt(MakeCylinderShape("ol_0", 0.15f, 0.15f, 8.0f, 4), 0, 0, 0),
            DatagenShapeAt(MakeBoxShape("oh_emblema", 2.0f, 0.3f, 2.0f), 0, 0.15f, 0),
            DatagenShapeAt(MakeBoxShape("col_body", 2.0f, 8.0f, 2.0f), 0, 4.0f, 0)};
        for (ShapeMesh& pose : clothPoses(8.0f, "flag"))
            meshes.push_back(pose);
        const uint8_t grey[3] = {150, 150, 150};
        ok = ok && DatagenWritePartTextures(ctx.dataDir + "models/gameplay/domination_base", grey);
        for (ShapeMesh& shape : meshes)
            shape.texture = "domination_base_D.tga";
        ok = ok && DatagenSavePod(ctx, "models/gameplay/domination_base.POD", GroundGenScene(meshes));
        const struct
        {
            const char* cloth;
            const char* emblem;
            uint8_t colour[3];
        } teams[] = {{"flag_blue", "domination_base_blue", {40, 70, 200}},
                     {"flag_red", "domination_base_red", {200, 40, 40}},
                     {"flag_green", "domination_base_neutral", {60, 170, 60}}};
        const std::string folder = ctx.dataDir + "models/textures/";
        for (const auto& team : teams)
            ok = ok && DatagenWritePartTextures(folder + team.emblem, team.colour) &&
                 DatagenWritePartTextures(folder + team.cloth, team.colour) &&
                 DatagenCopyFile(folder + team.cloth + "_D.tga", folder + team.cloth + ".tga");
    }
    // Mines: a land mine (a flat disc) and a floating water mine (a ball on a collar).
    pod("gameplay/landmine.POD", {DatagenShapeAt(MakeCylinderShape("oh_mine", 0.6f, 0.6f, 0.25f, 12), 0, 0, 0)});
    pod("gameplay/watermine.POD", {DatagenShapeAt(MakeBoxShape("oh_mine", 1.2f, 1.2f, 1.2f), 0, 0.6f, 0),
                                   DatagenShapeAt(MakeCylinderShape("oh_collar", 0.8f, 0.8f, 0.2f, 12), 0, 0.5f, 0)});
    // A breakable house for the gibs model: the intact look "oh_0_intact" (low detail "ol_0"), the standing
    // ruin "oh_0", the broken-off roof "dmg_off" and loose debris "gibs_0".."gibs_3".
    pod("ground/house_gibs.POD",
        {DatagenShapeAt(MakeBoxShape("oh_0_intact", 8.0f, 5.0f, 6.0f), 0, 2.5f, 0),
         DatagenShapeAt(MakeBoxShape("ol_0", 8.0f, 5.0f, 6.0f), 0, 2.5f, 0),
         DatagenShapeAt(MakeBoxShape("oh_0", 8.0f, 1.5f, 6.0f), 0, 0.75f, 0),
         DatagenShapeAt(MakeBoxShape("dmg_off", 6.0f, 0.6f, 4.0f), 1.0f, 0.3f, 4.0f),
         DatagenShapeAt(MakeBoxShape("gibs_0", 1.0f, 0.5f, 1.0f), -3.0f, 2.0f, 0),
         DatagenShapeAt(MakeBoxShape("gibs_1", 0.8f, 0.8f, 0.8f), 3.0f, 2.0f, 1.0f),
         DatagenShapeAt(MakeBoxShape("gibs_2", 1.2f, 0.4f, 0.6f), 0, 3.0f, -2.0f),
         DatagenShapeAt(MakeBoxShape("gibs_3", 0.5f, 0.5f, 1.5f), 2.0f, 2.5f, -1.0f)});
    // 1 m crate standing on its origin.
    pod("props/crate.POD", {DatagenShapeAt(MakeBoxShape("crate", 1.0f, 1.0f, 1.0f), 0, 0.5f, 0)});
    pod("ground/terrain_patch.POD", {DatagenShapeAt(MakeBoxShape("patch", 20.0f, 0.2f, 20.0f), 0, 0.1f, 0)});
    return ok;
}
} // namespace

DATAGEN_STEP(ground_object_models, 43, GenerateGroundObjectModels);
