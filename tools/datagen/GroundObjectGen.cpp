// Static world models: ground objects whose collision comes from a "body_collision" hull (a bunker) or from
// "oh_*" meshes (a rock pile), the flags of each colour in two sizes, a crate for physics props and a flat
// patch for terrain meshes. All are POD scenes through our POD writer.
#include "Datagen.h"
#include "ShapeSceneGen.h"

#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/Graphics/Model/PodScene.h"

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
    auto pod = [&](const std::string& rel, const std::vector<ShapeMesh>& shapes) {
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
