#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// Stops each listed effect definition's running system (the definition forgets it) and deactivates each
// listed effect area.
class SAEffectStop : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAEffectStop, "effectStop")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { object.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList object;
};
