#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// The game's target speed factor (the frame time eases towards it): 0 freezes game time, 2 doubles it.
class SATimeWarp : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SATimeWarp, "timeWarp")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    float ratio = 0.0f;
};
