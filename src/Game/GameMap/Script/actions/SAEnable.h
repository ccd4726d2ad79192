#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

enum ScriptEnableType : int32_t
{
    ENABLE_TRIGGER = 0,
    ENABLE_RANDOM_TRIGGER = 1,
    DISABLE_TRIGGER = 2, // also every value other than 0, 1 and 3
    DISABLE_ALL_TRIGGERS = 3, // does nothing
};

// Switches the listed triggers through TriggerDef::SetEnabled: a trigger running its own script at that
// moment takes the change after its run; enabling resets the script.
class SAEnable : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAEnable, "enable")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { trig.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList trig;
    int32_t type = ENABLE_TRIGGER;
};
