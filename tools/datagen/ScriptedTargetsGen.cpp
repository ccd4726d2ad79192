// The sample match's scripted mission: ground objects "target_a" and "target_b" of team 1 (life 100) on
// the plateau ahead of the player's start, a trigger "t_intro" that briefs the player and a trigger "t_end"
// that waits until both targets are dead and wins the match. The targets stand on the terrain built from
// the height map the sample match step has just written.
#include "Datagen.h"
#include "SampleMatchLayout.h"

#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/ScriptAction.h"
#include "SDK/GameMap/Script/defs/GroundObjectDef.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/math/Vector3.h"

#include <memory>

namespace
{
constexpr float kTargetsAhead = -60.0f;       // world units along z from the player's start
constexpr float kTargetsApart = 10.0f;        // world units either side of the player's line

constexpr const char* kIntroScript = "message(\n"
                                     "text = \"Destroy both targets\";\n"
                                     "time = 4;\n"
                                     ")\n\n"
                                     "delay(\n"
                                     "time = 2;\n"
                                     ")\n\n";
// Waits (~) until both targets are dead, then wins; the endif closes the block and the trigger ends.
constexpr const char* kEndScript = "if_dead ~(\n"
                                   "targets = target_a,target_b;\n"
                                   "count = ALL;\n"
                                   ")\n\n"
                                   "end_mission(\n"
                                   "type = WIN;\n"
                                   ")\n\n"
                                   "endif\n\n";
} // namespace

void AddScriptedTargets(MapEditor& registry)
{
    // Saving the map checks each script against the game's actions.
    if (ScriptAction::GetPrototypeCount() == 0)
        RegisterGameScriptActions();
    std::unique_ptr<GeoTerrain> terrain(LoadSampleMatchTerrain());
    auto ground = [&](float x, float z) { return terrain ? terrain->GetHeight(x, z) : SampleMatch::kTerrainBase; };

    const struct
    {
        const char* name;
        float x;
    } targets[] = {{"target_a", -kTargetsApart}, {"target_b", kTargetsApart}};
    for (const auto& t : targets)
    {
        GroundObjectDef* def = new GroundObjectDef();
        def->SetName(t.name);
        def->team = 1;
        def->startLife = def->maxLife = 100.0f;
        def->SetModel(LoadModel("data/models/ground/bunker.POD"));
        def->SetPosition(Vector3(t.x, ground(t.x, kTargetsAhead), kTargetsAhead));
        registry.AddDef(def);
    }
    const struct
    {
        const char* name;
        const char* script;
        float radius;
        float z;
    } triggers[] = {{"t_intro", kIntroScript, 10.0f, 0.0f}, {"t_end", kEndScript, kTargetsApart * 2.0f, kTargetsAhead}};
    for (const auto& t : triggers)
    {
        TriggerDef* trigger = new TriggerDef();
        trigger->SetName(t.name);
        trigger->SetScale(t.radius);
        trigger->SetPosition(Vector3(0.0f, ground(0.0f, t.z), t.z));
        trigger->SetScriptText(t.script);
        // The zones show on the ground as turning dashed rings while their scripts run.
        trigger->circle = true;
        trigger->circleSpeed = 0.5f;
        registry.AddDef(trigger);
    }
}
