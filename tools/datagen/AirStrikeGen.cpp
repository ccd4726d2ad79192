// The air-strike flyovers' aircraft: models/vehicles/das.POD (a jet: fuselage, wings and tail as low-detail
// "ol_*" boxes with a high-detail "oh_body" twin the flyover hides) and
// models/vehicles/helycopter_chinook_active.POD (a transport helicopter: body, two rotor discs named
// "ol_roty" that spin); flat-coloured textures models/textures/das_D.png and helycopter_chinook.png.
#include "Datagen.h"
#include "ShapeSceneGen.h"

#include "stb_image_write.h"

#include <cstdint>
#include <string>
#include <vector>

namespace
{
bool AirStrikeGenImage(const std::string& path, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> rgba(8 * 8 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4)
        rgba[i] = r, rgba[i + 1] = g, rgba[i + 2] = b, rgba[i + 3] = 255;
    if (!DatagenWriteFile(path, "", 0)) // makes the folder
        return false;
    return stbi_write_png(path.c_str(), 8, 8, 4, rgba.data(), 8 * 4) != 0;
}

bool GenerateAirStrikeAircraft(const DatagenContext& ctx)
{
    // The jet flies toward -z (its matrix's negated third axis).
    std::vector<ShapeMesh> jet = {
        DatagenShapeAt(MakeBoxShape("ol_body", 2.0f, 2.0f, 14.0f), 0, 0, 0),
        DatagenShapeAt(MakeBoxShape("ol_wings", 12.0f, 0.4f, 3.0f), 0, 0, 1.0f),
        DatagenShapeAt(MakeBoxShape("ol_tail", 0.4f, 3.0f, 2.0f), 0, 1.5f, 6.0f),
        DatagenShapeAt(MakeBoxShape("oh_body", 2.0f, 2.0f, 14.0f), 0, 0, 0),
    };
    std::vector<ShapeMesh> helicopter = {
        DatagenShapeAt(MakeBoxShape("ol_body", 3.5f, 3.5f, 16.0f), 0, 0, 0),
        DatagenShapeAt(MakeCylinderShape("ol_roty", 9.0f, 9.0f, 0.2f, 12), 0, 2.5f, -6.0f),
        DatagenShapeAt(MakeCylinderShape("ol_roty", 9.0f, 9.0f, 0.2f, 12), 0, 3.0f, 6.0f),
    };
    // The models name the pictures the flyovers bind (found in models/textures), so they draw alike elsewhere.
    const uint8_t unused[3] = {};
    return DatagenTextureShapes(ctx, "models/vehicles/das.POD", jet, unused, "das_D.png") &&
           DatagenTextureShapes(ctx, "models/vehicles/helycopter_chinook_active.POD", helicopter, unused,
                                "helycopter_chinook.png") &&
           DatagenSavePod(ctx, "models/vehicles/das.POD", DatagenShapeScene(jet, {})) &&
           DatagenSavePod(ctx, "models/vehicles/helycopter_chinook_active.POD", DatagenShapeScene(helicopter, {})) &&
           AirStrikeGenImage(ctx.dataDir + "models/textures/das_D.png", 120, 128, 136) &&
           AirStrikeGenImage(ctx.dataDir + "models/textures/helycopter_chinook.png", 86, 100, 60);
}
} // namespace

DATAGEN_STEP(air_strike_aircraft, 44, GenerateAirStrikeAircraft);
