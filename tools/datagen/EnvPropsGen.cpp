// Environment prop models: a house, a billboard, a palm, an ice sheet, a boat, a fence and a rock, their
// meshes named with the tags the environment files them by (detail levels, alpha-tested leaves with sway
// masks, a rotating fan, a sliding door, a steady and a blinking lamp, a billboard panel, a '$' collision hull, damage pieces, a
// box), with small textures and the "_n.raw" sway masks of the alpha-tested textures. Placeholder art.
#include "Datagen.h"
#include "EnvPropsGen.h"
#include "ShapeSceneGen.h"

#include "stb_image_write.h"

#include <cstring>
#include <string>
#include <vector>

#include "SDK/Graphics/Model/ModelShapes.h"

namespace
{
constexpr const char* kPropsDir = "models/town/models/props/";
} // namespace

ShapeMesh EpShape(ShapeMesh s, float x, float y, float z, const char* texture)
{
    s = DatagenShapeAt(s, x, y, z);
    s.texture = texture ? texture : "";
    return s;
}

// An 8 x 8 texture of one colour; alpha-tested ones get a see-through checker.
bool EpImage(const std::string& path, uint8_t r, uint8_t g, uint8_t b, bool holes)
{
    std::vector<uint8_t> rgba(8 * 8 * 4);
    for (int i = 0; i < 64; ++i)
    {
        const bool hole = holes && ((i % 8) + (i / 8)) % 3 == 0;
        rgba[size_t(i) * 4] = r, rgba[size_t(i) * 4 + 1] = g, rgba[size_t(i) * 4 + 2] = b;
        rgba[size_t(i) * 4 + 3] = hole ? 0 : 255;
    }
    return DatagenWriteFile(path, "", 0) && stbi_write_png(path.c_str(), 8, 8, 4, rgba.data(), 8 * 4) != 0;
}

// A sway mask of side x side bytes: nothing at the bottom row (v = 1, the stem), full at the top (v = 0).
bool EpMask(const std::string& path, int side)
{
    std::vector<uint8_t> bytes(size_t(side) * size_t(side));
    for (int row = 0; row < side; ++row)
        for (int col = 0; col < side; ++col)
            bytes[size_t(row) * size_t(side) + size_t(col)] = uint8_t(255 - row * 255 / (side - 1));
    return DatagenWriteFile(path, bytes.data(), bytes.size());
}

// A flat quad (two triangles) in the xy plane, width w, height h, standing on y = 0, facing +z.
ShapeMesh EpQuad(const char* name, float w, float h)
{
    ShapeMesh s;
    s.name = name;
    s.AddVertex(-w / 2, 0, 0, 0, 0, 1, 0, 1);
    s.AddVertex(w / 2, 0, 0, 0, 0, 1, 1, 1);
    s.AddVertex(w / 2, h, 0, 0, 0, 1, 1, 0);
    s.AddVertex(-w / 2, h, 0, 0, 0, 1, 0, 0);
    s.indices = {0, 1, 2, 0, 2, 3};
    return s;
}

std::string SampleBlockModel(int material)
{
    return std::string("data/") + kPropsDir + "block_m" + std::to_string(material) + ".POD";
}

const std::vector<std::string>& SampleEnvPropModels()
{
    static const std::vector<std::string> files = {
        "data/models/town/models/props/house_01.POD",     "data/models/town/models/props/billboard_01.POD",
        "data/models/town/models/props/palm_01.POD",      "data/models/town/models/props/ice_sheet_01.POD",
        "data/models/town/models/props/fishing_boat.POD", "data/models/town/models/props/fence_01.POD",
        "data/models/town/models/props/rock_01.POD"};
    return files;
}

bool GenerateEnvProps(const DatagenContext& ctx)
{
    const std::string dir = ctx.dataDir + kPropsDir;
    bool ok = EpImage(dir + "house_d.png", 190, 170, 140, false) && EpImage(dir + "vine_d.png", 60, 140, 50, true) &&
              EpImage(dir + "lamp_em.png", 255, 240, 170, false) &&
              EpImage(dir + "lamp_ah.png", 255, 250, 200, true) && EpImage(dir + "lamp_blink_ah.png", 255, 160, 40, true) && EpImage(dir + "billboard_d.png", 90, 90, 100, false) &&
              EpImage(dir + "billboard_emcom.png", 230, 80, 60, false) &&
              EpImage(dir + "palm_trunk_d.png", 120, 90, 60, false) && EpImage(dir + "palm_leaf_d.png", 50, 160, 60, true) &&
              EpImage(dir + "ice_d.png", 210, 230, 250, false) && EpImage(dir + "boat_d.png", 140, 60, 40, false) &&
              EpImage(dir + "fence_d.png", 150, 120, 80, false) && EpImage(dir + "rock_d.png", 110, 110, 105, false) &&
              EpMask(dir + "vine_n.raw", 16) && EpMask(dir + "palm_leaf_n.raw", 16);
    auto save = [&](const char* file, const std::vector<ShapeMesh>& shapes) {
        return ok && DatagenSavePod(ctx, std::string(kPropsDir) + file, DatagenShapeScene(shapes, {}));
    };
    // The house: 8 x 5 x 6 on its origin.
    ok = save("house_01.POD",
              {EpShape(MakeBoxShape("oh_walls", 8, 5, 6), 0, 2.5f, 0, "house_d.png"),
               EpShape(MakeBoxShape("ol_walls", 8, 5, 6), 0, 2.5f, 0, "house_d.png"),
               EpShape(MakeBoxShape("oh_fan_roty", 2.0f, 0.1f, 0.3f), 0, 5.6f, 0, "house_d.png"),
               EpShape(MakeBoxShape("oh_door_transx3", 1.2f, 2.2f, 0.1f), 0, 1.1f, 3.05f, "house_d.png"),
               EpShape(EpQuad("ah_vine", 3, 4), -2, 0, 3.1f, "vine_d.png"),
               EpShape(EpQuad("al_vine", 3, 4), -2, 0, 3.1f, "vine_d.png"),
               EpShape(MakeBoxShape("oh_sign", 2.0f, 0.6f, 0.1f), 0, 4.2f, 3.1f, "lamp_em.png"),
               // The steady lamp first: its glass joins the door's definition, the blinking one (a texture
               // of its own, or the two would share one definition and one lamp kind) the sign's.
               EpShape(EpQuad("ah_lamp2_bulb3", 0.4f, 0.4f), -2, 3.5f, 3.2f, "lamp_ah.png"),
               EpShape(EpQuad("ah_lamp_bulb1", 0.6f, 0.6f), 2, 3.4f, 3.2f, "lamp_blink_ah.png"),
               EpShape(MakeBoxShape("chimney_box", 0.8f, 1.5f, 0.8f), 2.5f, 5.7f, -1.5f, "house_d.png"),
               EpShape(MakeBoxShape("wall_dmg_soft", 8, 2, 0.3f), 0, 1, 3.2f, "house_d.png"),
               EpShape(MakeBoxShape("roof_dmg_hard", 8, 0.4f, 6), 0, 5.2f, 0, "house_d.png"),
               EpShape(MakeBoxShape("house$col", 8, 5, 6), 0, 2.5f, 0, nullptr)});
    ok = save("billboard_01.POD", {EpShape(MakeBoxShape("oh_frame", 0.4f, 6, 0.4f), 0, 3, 0, "billboard_d.png"),
                                   EpShape(MakeBoxShape("oh_panel", 6, 3, 0.2f), 0, 6, 0.3f, "billboard_emcom.png")});
    ok = save("palm_01.POD", {EpShape(MakeCylinderShape("oh_trunk", 0.3f, 0.2f, 7, 8), 0, 0, 0, "palm_trunk_d.png"),
                              EpShape(EpQuad("ah_leaves", 5, 3), 0, 6, 0, "palm_leaf_d.png"),
                              EpShape(EpQuad("al_leaves", 5, 3), 0, 6, 0, "palm_leaf_d.png")});
    ok = save("ice_sheet_01.POD", {EpShape(MakeBoxShape("oh_ice", 12, 0.3f, 12), 0, 0.15f, 0, "ice_d.png")});
    ok = save("fishing_boat.POD", {EpShape(MakeBoxShape("oh_hull", 3, 1.5f, 9), 0, 0.75f, 0, "boat_d.png"),
                                   EpShape(MakeBoxShape("oh_cabin", 2, 1.5f, 2.5f), 0, 2.25f, -1, "boat_d.png")});
    ok = save("fence_01.POD", {EpShape(MakeBoxShape("oh_fence", 6, 1.2f, 0.1f), 0, 0.6f, 0, "fence_d.png"),
                               EpShape(MakeBoxShape("ol_fence", 6, 1.2f, 0.1f), 0, 0.6f, 0, "fence_d.png")});
    ok = save("rock_01.POD", {EpShape(MakeSphereShape("oh_rock", 1.5f, 8, 12), 0, 1, 0, "rock_d.png"),
                              EpShape(MakeSphereShape("ol_rock", 1.5f, 4, 6), 0, 1, 0, "rock_d.png")});
    // The stand-in of a prop kind whose model does not load: a magenta cube, 2 units on a side.
    ok = ok && EpImage(ctx.dataDir + "models/others/placeholder_d.png", 255, 0, 255, false) &&
         DatagenSavePod(ctx, "models/others/placeholder.POD",
                        DatagenShapeScene({EpShape(MakeBoxShape("oh_placeholder", 2, 2, 2), 0, 1, 0,
                                                   "placeholder_d.png")},
                                          {}));
    // The billboards' image sequences "data/commercials/<folder>/<frame>": folder 0 with frames 0-4, folder
    // 1 with frames 0-2; 16 x 8 images, each of its own colour (any two far apart in some channel, so that a
    // change of image shows on the panel) with a dark bar whose place moves with the frame.
    const int frames[2] = {5, 3};
    const uint8_t colours[8][3] = {{230, 40, 40},  {40, 200, 60},  {50, 70, 230},  {230, 220, 40},
                                   {40, 210, 220}, {220, 50, 210}, {240, 240, 240}, {240, 140, 30}};
    for (int folder = 0; ok && folder < 2; ++folder)
        for (int frame = 0; ok && frame < frames[folder]; ++frame)
        {
            const uint8_t* c = colours[folder * frames[0] + frame];
            std::vector<uint8_t> rgba(16 * 8 * 4);
            for (int i = 0; i < 16 * 8; ++i)
            {
                const bool bar = (i % 16) / 3 == frame;
                rgba[size_t(i) * 4] = bar ? 20 : c[0], rgba[size_t(i) * 4 + 1] = bar ? 20 : c[1];
                rgba[size_t(i) * 4 + 2] = bar ? 20 : c[2], rgba[size_t(i) * 4 + 3] = 255;
            }
            const std::string path =
                ctx.dataDir + "commercials/" + std::to_string(folder) + "/" + std::to_string(frame) + ".png";
            ok = DatagenWriteFile(path, "", 0) && stbi_write_png(path.c_str(), 16, 8, 4, rgba.data(), 16 * 4) != 0;
        }
    // One block per material, 2 x 3 x 2 on its origin: the sample match's props of every material. Their
    // names carry no material word, so the layer's stored material is the one that counts.
    for (int material = 1; ok && material < kSampleBlockMaterials; ++material)
    {
        const uint8_t shade = uint8_t(60 + material * 14);
        const std::string texture = "block_m" + std::to_string(material) + "_d.png";
        ok = EpImage(dir + texture, shade, uint8_t(255 - shade), uint8_t(90 + material * 5), false);
        const std::string file = SampleBlockModel(material).substr(std::string("data/").size() + std::strlen(kPropsDir));
        ok = ok && save(file.c_str(), {EpShape(MakeBoxShape("oh_block", 2, 3, 2), 0, 1.5f, 0, texture.c_str()),
                                      EpShape(MakeBoxShape("ol_block", 2, 3, 2), 0, 1.5f, 0, texture.c_str())});
    }
    return ok;
}

DATAGEN_STEP(env_props, 45, GenerateEnvProps);
