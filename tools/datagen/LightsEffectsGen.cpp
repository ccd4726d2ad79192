// The sample match's lights and effects: three point lights near the player's start (steady, blinking "SOS"
// in Morse, flickering like fire), a spot light, a smoke effect that restarts whenever it has died, a dust
// area spawning three kinds of effect four times a second for two seconds, a walking human, and a trigger
// "t_lights" that widens the fire light and gives the steady one a Morse text.
#include "Datagen.h"
#include "SampleMatchLayout.h"

#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/BasicHumanDef.h"
#include "SDK/GameMap/Script/defs/EffectDefs.h"
#include "SDK/GameMap/Script/defs/LightDefs.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/GameObjects/LightObject.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/math/Vector3.h"

#include <memory>

namespace
{
constexpr float kLightHeight = 4.0f; // metres above the ground

constexpr const char* kLightsScript = "lightRange(\n"
                                      "obj = light_fire_001;\n"
                                      "range = 40;\n"
                                      ")\n\n"
                                      "lightText(\n"
                                      "obj = light_on_001;\n"
                                      "text = \"OK\";\n"
                                      "update = false;\n"
                                      ")\n\n";
} // namespace

void AddSampleLightsAndEffects(MapEditor& registry)
{
    std::unique_ptr<GeoTerrain> terrain(LoadSampleMatchTerrain());
    auto ground = [&](float x, float z) { return terrain ? terrain->GetHeight(x, z) : SampleMatch::kTerrainBase; };

    const struct
    {
        const char* name;
        int32_t flicker;
        const char* text;
        float x, z;
        uint8_t r, g, b;
    } lights[] = {
        {"light_on_001", LIGHT_ALWAYS_ON, nullptr, -12.0f, -12.0f, 255, 80, 40},
        {"light_morse_001", LIGHT_MORSE, "SOS", 0.0f, -16.0f, 40, 255, 80},
        {"light_fire_001", LIGHT_FIRE, nullptr, 12.0f, -12.0f, 255, 160, 40},
    };
    for (const auto& l : lights)
    {
        PointLightDef* def = new PointLightDef();
        def->SetName(l.name);
        def->flicker = l.flicker;
        def->text = DupScriptText(l.text);
        def->range = 20.0f;
        def->multiplier = 2.0f;
        def->color[0] = l.r;
        def->color[1] = l.g;
        def->color[2] = l.b;
        def->SetPosition(Vector3(l.x, ground(l.x, l.z) + kLightHeight, l.z));
        registry.AddDef(def);
    }
    SpotLightDef* spot = new SpotLightDef();
    spot->SetName("spotlight_001");
    spot->range = 25.0f;
    spot->angle = 40.0f;
    spot->SetRotation(Vector3(-1.5f, 0.0f, 0.0f)); // pointing down
    spot->SetPosition(Vector3(0.0f, ground(0.0f, 20.0f) + 10.0f, 20.0f));
    registry.AddDef(spot);

    EffectDef* smoke = new EffectDef();
    smoke->SetName("effect_001");
    smoke->particleSystemFile = DupScriptText("smoke_light");
    smoke->keepSpawning = true;
    smoke->SetScale(1.0f);
    smoke->SetPosition(Vector3(-20.0f, ground(-20.0f, -30.0f), -30.0f));
    registry.AddDef(smoke);

    EffectAreaDef* dust = new EffectAreaDef();
    dust->SetName("effectarea_001");
    const char* names[3] = {"env_dust", "env_sparks", "smoke_light"};
    for (int i = 0; i < 3; ++i)
        dust->particleSystems[i] = DupScriptText(names[i]);
    dust->generateRate = 4;
    dust->generateInterval = 1.0f;
    dust->spawnTime = 2.0f;
    dust->onGround = true;
    dust->maxScale = dust->minScale = 10.0f;
    dust->SetPosition(Vector3(20.0f, ground(20.0f, -30.0f), -30.0f));
    dust->UpdateTransform();
    registry.AddDef(dust);

    BasicHumanDef* human = new BasicHumanDef();
    human->SetName("human_001");
    human->team = 126;
    human->SetPosition(Vector3(6.0f, ground(6.0f, -6.0f) + 1.0f, -6.0f));
    registry.AddDef(human);

    TriggerDef* trigger = new TriggerDef();
    trigger->SetName("t_lights");
    trigger->SetScale(10.0f);
    trigger->SetPosition(Vector3(0.0f, ground(0.0f, 0.0f), 0.0f));
    trigger->SetScriptText(kLightsScript);
    registry.AddDef(trigger);
}
