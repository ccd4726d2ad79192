#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

#include <cstdint>

enum ScriptScreenEffect : int32_t
{
    SCREEN_EFFECT_COLOR = 1,
    SCREEN_EFFECT_SEPIA = 2,
};

// The scene's screen-effect level (0 colour .. 1 sepia); 0 without a scene.
float GetScreenEffectLevel();

// Fades the scene's screen-effect level (the sepia amount) to 1 ("SEPIA") or to 0 ("COLOR") over "time"
// seconds of update steps, waiting until it is there; time 0 sets it at once. Other values go on at once.
class SAScreenEffect : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAScreenEffect, "screenEffect")
    void Reset() override;
    void DeclareProperties() override;
    ActionResult Execute(TriggerDef* trigger) override;
    void Init() override { elapsed = 0.0f; }
    float elapsed = 0.0f; // seconds, the run state

    int32_t effect = 1;
    float time = 0.0f;
};
