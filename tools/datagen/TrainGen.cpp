// Rails and trains: the track texture "models/textures/rail_road.png" (four variants side by side across u,
// each a gravel bed with two steel rails), the engine and cart models with their damaged twins, and on the
// sample match a looped rail on the ground east of the player's start with an engine pulling two carts and a
// box standing on the track ahead of them.
//
// models/trains/engine.POD: body "oh_0" (high detail) and "ol_0" (low), cab "ah_0"/"al_0", "wheels" and a
// small "fx_smoke" box on the chimney where the smoke leaves; 15 units between the wheel sets, facing -Z.
// models/trains/cart.POD: the same parts without the cab and the chimney. Each has a "_dmg.POD" twin, lower
// and broken (the body tipped into two halves).
#include "Datagen.h"
#include "SampleMatchLayout.h"
#include "ShapeSceneGen.h"

#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/defs/PhysicsObjectDef.h"
#include "SDK/GameMap/Script/defs/RailDef.h"
#include "SDK/GameMap/Script/defs/TrainDef.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/Graphics/Model/ModelFiles.h"

#include "stb_image_write.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
bool WriteRailTexture(const DatagenContext& ctx)
{
    constexpr int w = 256, h = 64;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    const uint8_t gravel[4][3] = {{120, 110, 95}, {100, 95, 90}, {130, 120, 100}, {90, 85, 80}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const int quarter = x / 64, local = x % 64;
            // Rails at a quarter and three quarters of each variant; sleepers every 16 rows.
            const bool rail = (local >= 14 && local < 18) || (local >= 46 && local < 50);
            const bool sleeper = (y % 16) < 4 && local >= 8 && local < 56;
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            const uint8_t noise = uint8_t((x * 37 + y * 91) % 17);
            if (rail)
                p[0] = p[1] = p[2] = 170;
            else if (sleeper)
            {
                p[0] = 90;
                p[1] = 60;
                p[2] = 35;
            }
            else
                for (int c = 0; c < 3; ++c)
                    p[c] = uint8_t(gravel[quarter][c] + noise);
            p[3] = 255;
        }
    const std::string path = ctx.dataDir + "models/textures/rail_road.png";
    std::filesystem::create_directories(ctx.dataDir + "models/textures");
    return stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4) != 0;
}

// One car: body boxes, wheels under both wheel sets and, for the engine, the cab and the chimney marker.
std::vector<ShapeMesh> TrainCar(bool engine, bool damaged)
{
    const float tilt = damaged ? 0.6f : 1.0f; // a damaged car sits lower
    std::vector<ShapeMesh> car = {DatagenShapeAt(MakeBoxShape("oh_0", 3.0f, 2.6f * tilt, 17.0f), 0, 2.4f * tilt, 0),
                                  DatagenShapeAt(MakeBoxShape("ol_0", 3.0f, 2.6f * tilt, 17.0f), 0, 2.4f * tilt, 0),
                                  DatagenShapeAt(MakeBoxShape("wheels", 2.6f, 1.0f, 16.0f), 0, 0.5f, 0)};
    if (engine)
    {
        car.push_back(DatagenShapeAt(MakeBoxShape("ah_0", 3.0f, 1.6f * tilt, 4.0f), 0, 4.5f * tilt, 5.5f));
        car.push_back(DatagenShapeAt(MakeBoxShape("al_0", 3.0f, 1.6f * tilt, 4.0f), 0, 4.5f * tilt, 5.5f));
        car.push_back(DatagenShapeAt(MakeBoxShape("fx_smoke", 0.4f, 0.4f, 0.4f), 0, 4.6f * tilt, -6.5f));
    }
    return car;
}

bool GenerateTrains(const DatagenContext& ctx)
{
    bool ok = WriteRailTexture(ctx);
    for (int engine = 0; engine < 2 && ok; ++engine)
        for (int damaged = 0; damaged < 2 && ok; ++damaged)
        {
            std::string name = std::string("models/trains/") + (engine ? "engine" : "cart") + (damaged ? "_dmg" : "") + ".POD";
            std::vector<ShapeMesh> car = TrainCar(engine != 0, damaged != 0);
            // An engine in dark green, a cart in rust; a damaged one a shade darker.
            const uint8_t colour[3] = {uint8_t((engine ? 50 : 130) - damaged * 25),
                                       uint8_t((engine ? 90 : 70) - damaged * 25), uint8_t(50 - damaged * 20)};
            ok = DatagenTextureShapes(ctx, name, car, colour) && DatagenSavePod(ctx, name, DatagenShapeScene(car, {}));
        }
    return ok;
}
} // namespace

void AddSampleTrain(MapEditor& registry)
{
    // A loop of radius 70 around (180, 0): far enough east that the player's start and the boxes stay off it.
    constexpr float cx = 180.0f, cz = 0.0f, radius = 70.0f;
    constexpr int pointCount = 12;
    std::unique_ptr<GeoTerrain> terrain(LoadSampleMatchTerrain());
    RailDef* rail = new RailDef();
    rail->SetName("rail_001");
    rail->loop = true;
    for (int i = 0; i < pointCount; ++i)
    {
        const float a = 2.0f * 3.14159265f * float(i) / float(pointCount);
        MapPointDef* point = new MapPointDef();
        char name[32];
        std::snprintf(name, sizeof(name), "rail_point_%03d", i + 1);
        point->SetName(name);
        point->floating = false; // the track lies on the terrain
        // At the ground's height: a loop's closing stretch (last point back to the first) keeps the points'
        // own height instead of being laid.
        const float x = cx + radius * std::cos(a), z = cz + radius * std::sin(a);
        point->SetPosition(Vector3(x, terrain ? terrain->GetHeight(x, z) : SampleMatch::kTerrainBase, z));
        registry.AddDef(point);
        rail->AddPoint(point);
    }
    registry.AddDef(rail);

    TrainDef* engine = new TrainDef();
    engine->SetName("train_engine");
    engine->SetModel(LoadModel("data/models/trains/engine.POD"));
    engine->isEngine = true;
    engine->path = rail;
    engine->distance = 60.0f;
    engine->startSpeed = 8.0f;
    engine->maxSpeed = 12.0f;
    engine->startLife = engine->maxLife = 100.0f;
    for (int i = 0; i < 2; ++i)
    {
        TrainDef* cart = new TrainDef();
        char name[32];
        std::snprintf(name, sizeof(name), "train_cart_%03d", i + 1);
        cart->SetName(name);
        cart->SetModel(LoadModel("data/models/trains/cart.POD"));
        cart->startLife = cart->maxLife = 100.0f;
        registry.AddDef(cart);
        engine->AddCart(cart);
    }
    registry.AddDef(engine);

    // A box on the track a quarter of the loop ahead of the engine: the train pushes it off.
    // A loose prop, so the train has something to push.
    PhysicsObjectDef* box = new PhysicsObjectDef();
    box->SetName("rail_box");
    box->startLife = box->maxLife = 100.0f;
    box->mass = 1.0f; // light enough that one push of the train throws it clear
    box->shape = PhysicsObjectDef::SHAPE_BOX;
    box->SetModel(LoadModel("data/models/props/crate.POD"));
    const float ground = terrain ? terrain->GetHeight(cx, cz + radius) : SampleMatch::kTerrainBase;
    box->SetPosition(Vector3(cx, ground + 1.0f, cz + radius));
    registry.AddDef(box);
}

DATAGEN_STEP(trains, 44, GenerateTrains);
