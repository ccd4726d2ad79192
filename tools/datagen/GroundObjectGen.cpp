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
        const std::string base = rel.substr(0, rel.rfind('.'));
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
        ok = ok && DatagenWritePartTextures(ctx.dataDir + "models/" + base, colour);
        const std::string texture = base.substr(base.rfind('/') + 1) + "_D.tga";
        for (ShapeMesh& shape : shapes)
            shape.texture = texture;
        ok = ok && DatagenSavePod(ctx, "models/" + rel, GroundGenScene(shapes));
    };
    // 6 x 3 x 6 m standing on its origin; the hull is the same box.
    pod("ground/bunker.POD", {DatagenShapeAt(MakeBoxShape("body", 6.0f, 3.0f, 6.0f), 0, 1.5f, 0),
                              DatagenShapeAt(MakeBoxShape("body_collision", 6.0f, 3.0f, 6.0f), 0, 1.5f, 0)});
    // Two rocks, each its own collision mesh.
    pod("ground/rocks.POD", {DatagenShapeAt(MakeBoxShape("oh_rock_a", 3.0f, 2.0f, 3.0f), -1.5f, 1.0f, 0),
                             DatagenShapeAt(MakeBoxShape("oh_rock_b", 2.0f, 3.0f, 2.0f), 1.5f, 1.5f, 0)});
    for (const char* colour : {"blue", "red", "neutral"})
        for (const bool large : {true, false})
        {
            const float h = large ? 6.0f : 3.0f;
            pod(std::string("fx/") + colour + (large ? "_flag_large.POD" : "_flag_small.POD"),
                {DatagenShapeAt(MakeCylinderShape("pole", 0.05f * h, 0.05f * h, h, 8), 0, 0, 0),
                 DatagenShapeAt(MakeBoxShape("cloth", 0.4f * h, 0.25f * h, 0.02f), 0.2f * h, 0.85f * h, 0)});
        }
    // 1 m crate standing on its origin.
    pod("props/crate.POD", {DatagenShapeAt(MakeBoxShape("crate", 1.0f, 1.0f, 1.0f), 0, 0.5f, 0)});
    pod("ground/terrain_patch.POD", {DatagenShapeAt(MakeBoxShape("patch", 20.0f, 0.2f, 20.0f), 0, 0.1f, 0)});
    return ok;
}
} // namespace

DATAGEN_STEP(ground_object_models, 43, GenerateGroundObjectModels);
