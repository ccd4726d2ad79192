#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// alliance: the relation of team t1 towards t2 (and, with both, of t2 towards t1); ids outside 0..126 are reported
// by the team table and change nothing.
class SAAlliance : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAAlliance, "alliance")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    int32_t t1 = -1;
    int32_t t2 = -1;
    int32_t type = 1;
    bool both = true;
};
