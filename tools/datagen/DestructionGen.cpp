// Destruction sample data: the wall that takes holes ("wall_01.POD" and its destroy model with soft, hard,
// fixed, emissive and metal layers), the crate whose "oh" mesh breaks into debris, the wreck models of the
// tank, the ship (with "expl" pieces) and the plane, and their placement in the sample match. Placeholder
// art: tiled boxes, so that holes can be cut triangle by triangle.
#include "Datagen.h"
#include "DestructionGen.h"
#include "EnvPropsGen.h"
#include "SampleMatchLayout.h"
#include "ShapeSceneGen.h"

#include "stb_image_write.h"

#include <cmath>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/Graphics/Model/ModelShapes.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/GroundAssets/TerrainBuilder.h"

namespace
{
constexpr const char* kWallModel = "data/models/town/models/walls/wall_01.POD";
constexpr const char* kCrateModel = "data/models/props/crate_break.POD";

// The shape with its vertices moved (the destroy meshes keep identity transforms: holes are cut in model
// space) and its texture set.
ShapeMesh DgShape(ShapeMesh s, float dx, float dy, float dz, const char* texture)
{
    for (size_t i = 0; i + 2 < s.vertices.size(); i += 8)
    {
        s.vertices[i] += dx;
        s.vertices[i + 1] += dy;
        s.vertices[i + 2] += dz;
    }
    s.texture = texture;
    return s;
}

// Pieces of a wreck keep their placement in the mesh transform (the pieces fly from there).
ShapeMesh DgPiece(const char* name, float sx, float sy, float sz, float x, float y, float z)
{
    ShapeMesh s = MakeBoxShape(name, sx, sy, sz);
    s.transform = MakeTranslationMatrix(Vector3{x, y, z});
    s.texture = "wreck.png";
    return s;
}

bool DgImage(const std::string& path, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> rgba(8 * 8 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4)
    {
        // A darker grid line on every other pixel row, so holes and slabs are told apart in pictures.
        const bool line = ((i / 4) / 8) % 4 == 0;
        rgba[i] = line ? uint8_t(r / 2) : r, rgba[i + 1] = line ? uint8_t(g / 2) : g,
        rgba[i + 2] = line ? uint8_t(b / 2) : b, rgba[i + 3] = 255;
    }
    return DatagenWriteFile(path, "", 0) && stbi_write_png(path.c_str(), 8, 8, 4, rgba.data(), 8 * 4) != 0;
}

bool DgSavePod(const DatagenContext& ctx, const std::string& rel, const std::vector<ShapeMesh>& shapes)
{
    return DatagenSavePod(ctx, rel, DatagenShapeScene(shapes, {}));
}

bool DgSaveGlm(const DatagenContext& ctx, const std::string& rel, const std::vector<ShapeMesh>& shapes)
{
    std::unique_ptr<Model> model(CreateModelFromShapes(shapes));
    Array<uint8_t> bytes;
    return model->SerializeGlm(bytes) && DatagenWriteFile(ctx.dataDir + rel, bytes.begin(), size_t(bytes.Length()));
}

bool GenerateDestructionModels(const DatagenContext& ctx)
{
    const std::string walls = ctx.dataDir + "models/town/models/walls/";
    const std::string ruins = ctx.dataDir + "models/town/models_destroy/walls/";
    bool ok = DgImage(walls + "wall_01.png", 200, 190, 170) && DgImage(ruins + "wall_01.png", 200, 190, 170) &&
              DgImage(ruins + "wall_base.png", 120, 120, 130) && DgImage(ruins + "wall_post.png", 90, 80, 70) &&
              DgImage(ruins + "wall_lamp_em.png", 255, 240, 160);
    // The intact wall: 8 wide, 4 high, 0.6 thick, standing on its origin.
    ok = ok && DgSavePod(ctx, "models/town/models/walls/wall_01.POD",
                         {DgShape(MakeBoxShape("oh_wall_01", 8.0f, 4.0f, 0.6f), 0, 2.0f, 0, "wall_01.png")});
    ok = ok && DgSavePod(ctx, "models/town/models_destroy/walls/wall_01_destroy.POD",
                         {DgShape(MakeTiledBoxShape("wall_dmg_soft", 8.0f, 3.4f, 0.6f, 0.25f), 0, 2.3f, 0, "wall_01.png"),
                          DgShape(MakeTiledBoxShape("base_dmg_hard_metal", 8.0f, 0.6f, 0.6f, 0.25f), 0, 0.3f, 0,
                                  "wall_base.png"),
                          DgShape(MakeBoxShape("post_l_dmg_off", 0.4f, 4.4f, 0.8f), -4.2f, 2.2f, 0, "wall_post.png"),
                          DgShape(MakeBoxShape("post_r_dmg_off", 0.4f, 4.4f, 0.8f), 4.2f, 2.2f, 0, "wall_post.png"),
                          DgShape(MakeTiledBoxShape("lamp_dmg_soft", 0.4f, 0.4f, 0.2f, 0.2f), 0, 3.6f, 0.4f,
                                  "wall_lamp_em.png")});

    // The crate: its "oh" body breaks into five pieces; the straps stay with the prop and vanish with it.
    const std::string props = ctx.dataDir + "models/props/";
    ok = ok && DgImage(props + "crate_break.png", 160, 110, 60);
    ok = ok && DgSavePod(ctx, "models/props/crate_break.POD",
                         {DgShape(MakeTiledBoxShape("oh_crate", 1.6f, 1.6f, 1.6f, 0.4f), 0, 0.8f, 0, "crate_break.png"),
                          DgShape(MakeBoxShape("box_crate_straps", 1.7f, 0.1f, 1.7f), 0, 0.8f, 0, "crate_break.png")});

    // Wrecks (one piece per mesh).
    ok = ok && DgImage(ctx.dataDir + "models/wreck.png", 70, 65, 60);
    ok = ok && DgSaveGlm(ctx, "models/tank_gibs.glm",
                         {DgPiece("body", 3.4f, 1.2f, 6.0f, 0, 0.8f, 0), DgPiece("turret", 2.4f, 1.0f, 2.6f, 0, 1.9f, 0.3f),
                          DgPiece("gun", 0.3f, 0.3f, 3.0f, 0, 1.9f, -2.4f), DgPiece("track_l", 0.7f, 1.0f, 6.2f, -1.9f, 0.5f, 0),
                          DgPiece("track_r", 0.7f, 1.0f, 6.2f, 1.9f, 0.5f, 0)});
    ok = ok && DgSaveGlm(ctx, "models/ship_gibs.glm",
                         {DgPiece("hull", 8.0f, 4.0f, 40.0f, 0, 0, 0), DgPiece("expl_bridge", 5.0f, 4.0f, 6.0f, 0, 4.0f, 4.0f),
                          DgPiece("expl_turret_1", 3.0f, 1.5f, 3.0f, 0, 2.8f, -10.0f),
                          DgPiece("expl_turret_2", 3.0f, 1.5f, 3.0f, 0, 2.8f, 13.0f),
                          DgPiece("expl_mast", 0.6f, 8.0f, 0.6f, 0, 8.0f, 4.0f), DgPiece("deck_gear", 2.0f, 1.0f, 2.0f, 2.0f, 2.5f, -2.0f)});
    ok = ok && DgSaveGlm(ctx, "models/plane_gibs.glm",
                         {DgPiece("body", 1.5f, 1.5f, 10.0f, 0, 0, 0), DgPiece("wing_l", 6.0f, 0.3f, 2.0f, -3.7f, 0, 0),
                          DgPiece("wing_r", 6.0f, 0.3f, 2.0f, 3.7f, 0, 0), DgPiece("tail", 0.3f, 2.0f, 1.5f, 0, 1.2f, 4.5f)});
    return ok;
}

EnvLODModelProperties* DgKind(EnvPropsLayer& layer, const char* file, uint8_t material, uint8_t destroyKind)
{
    auto* kind = new EnvLODModelProperties();
    kind->fileName = file;
    kind->displayName = file;
    kind->material = material;
    kind->destroyKind = destroyKind;
    kind->UpdateNameHash();
    kind->index = layer.kinds.Length();
    layer.kinds.Add(kind);
    return kind;
}

void DgPlace(EnvPropsLayer& layer, EnvLODModelProperties* kind, const GeoTerrain* terrain, float x, float z, float yaw)
{
    auto* instance = new EnvObjectDef();
    instance->kind = kind;
    // A little into the ground, so slopes show no gap under the prop.
    const float ground = terrain ? terrain->GetHeight(x, z) : SampleMatch::kTerrainBase;
    instance->position = Vector3(x, ground - 0.2f, z);
    instance->rotation = Vector3(0.0f, yaw, 0.0f);
    instance->layer = &layer;
    instance->RebuildTransform();
    layer.instances.Add(instance);
}
void DgPlaceAs(EnvPropsLayer& layer, EnvLODModelProperties* kind, const GeoTerrain* terrain, float x, float z,
               float yaw, uint8_t destroyKind)
{
    DgPlace(layer, kind, terrain, x, z, yaw);
    layer.instances[layer.instances.Length() - 1]->destroyKind = destroyKind;
}

// The match's world props: a fence by the wall (within earshot of the start), then about two hundred props of
// every material and destroy kinds 0 to 4, 8 and 9 in a ring 280 to 540 m out, around the plateau where the
// matches drive, and a boat on the basin's water.
void AddSampleWorldProps(EnvPropsLayer& layer, const GeoTerrain* terrain)
{
    const char* props = "data/models/town/models/props/";
    auto model = [&](const char* file) { return std::string(props) + file; };
    EnvLODModelProperties* fence = DgKind(layer, model("fence_01.POD").c_str(), ENVTYPE_FENCE, EnvObjectDestroyFallImpulse);
    DgPlaceAs(layer, fence, terrain, -14.0f, -36.0f, 0.0f, EnvObjectDestroyFallImpulse);
    std::vector<EnvLODModelProperties*> ring;
    for (int material = 1; material < kSampleBlockMaterials; ++material)
        ring.push_back(DgKind(layer, SampleBlockModel(material).c_str(), uint8_t(material), EnvObjectDestroyDisable));
    ring.push_back(fence);
    ring.push_back(DgKind(layer, model("palm_01.POD").c_str(), ENVTYPE_TREE, EnvObjectDestroyAuto));
    ring.push_back(DgKind(layer, model("rock_01.POD").c_str(), ENVTYPE_ROCK, EnvObjectDestroyDisable));
    ring.push_back(DgKind(layer, model("house_01.POD").c_str(), ENVTYPE_PROP, EnvObjectDestroyDisapear));
    ring.push_back(DgKind(layer, model("billboard_01.POD").c_str(), ENVTYPE_METAL, EnvObjectDestroyFallGravity));
    constexpr uint8_t kKinds[] = {EnvObjectDestroyDisable, EnvObjectDestroyFallImpulse, EnvObjectDestroyFallGravity,
                                  EnvObjectDestroyDisapear, EnvObjectExplode, EnvObjectBreak, EnvObjectDestroyAuto};
    constexpr int kRingProps = 200;
    constexpr float kGoldenAngle = 2.39996323f; // radians
    for (int i = 0; i < kRingProps; ++i)
    {
        const float r = 280.0f + 260.0f * float(i) / float(kRingProps); // metres from the centre
        const float a = kGoldenAngle * float(i);
        const float x = r * std::cos(a), z = r * std::sin(a);
        // Dry ground only (the basin holds the boat), and the lane east of the start stays open for the
        // driving runs.
        if ((terrain && terrain->GetHeight(x, z) < 1.0f) || (x > 0.0f && std::fabs(z) < 40.0f))
            continue;
        DgPlaceAs(layer, ring[size_t(i) % ring.size()], terrain, x, z, a, kKinds[size_t(i) % std::size(kKinds)]);
    }
    // The boat where the basin is deepest, floating at the water line.
    float bestX = 0.0f, bestZ = 0.0f, lowest = 0.0f;
    for (float x = -900.0f; terrain && x <= 900.0f; x += 25.0f)
        for (float z = -900.0f; z <= 900.0f; z += 25.0f)
            if (terrain->GetHeight(x, z) < lowest)
            {
                lowest = terrain->GetHeight(x, z);
                bestX = x;
                bestZ = z;
            }
    if (lowest < -3.0f)
    {
        EnvLODModelProperties* boat = DgKind(layer, model("fishing_boat.POD").c_str(), ENVTYPE_WOOD, EnvObjectDestroyDisable);
        auto* instance = new EnvObjectDef();
        instance->kind = boat;
        instance->position = Vector3(bestX, 0.0f, bestZ);
        instance->destroyKind = EnvObjectDestroyDisable;
        instance->layer = &layer;
        instance->RebuildTransform();
        layer.instances.Add(instance);
    }
}
} // namespace

void AddSampleDestructibleProps(MapDocument& document)
{
    if (!document.props)
        document.props = new EnvPropsLayer();
    EnvPropsLayer& layer = *document.props;
    std::unique_ptr<GeoTerrain> terrain(LoadSampleMatchTerrain());
    EnvLODModelProperties* wall = DgKind(layer, kWallModel, ENVTYPE_CONCRETE, kEnvDestroyHoles);
    EnvLODModelProperties* crate = DgKind(layer, kCrateModel, ENVTYPE_WOOD, kEnvDestroyBreak);
    DgPlace(layer, wall, terrain.get(), 0.0f, -30.0f, 0.0f);
    DgPlace(layer, crate, terrain.get(), -8.0f, -20.0f, 0.0f);
    AddSampleWorldProps(layer, terrain.get());
    layer.RecountInstances();
}

DATAGEN_STEP(destruction_models, 44, GenerateDestructionModels);
