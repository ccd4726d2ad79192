#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// Derails the trains (with every cart of their engine); a derailed train is left alone.
class SADerailTrain : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SADerailTrain, "derail")
    void Reset() override { obj.Clear(); }
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
};
