#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// Finds the objective named name in the game mode's list (or makes it, added to the list at the end) and
// sets its name, symbol and stealth flags, description (strid's index in the main string table, or text
// with index 0), primary flag, state, kind (only when type is 0 or more), targets and visibility.
class SAObjective : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAObjective, "objective")
    ~SAObjective() override;
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    char* name = nullptr;  // new[] owned
    char* text = nullptr;  // new[] owned
    char* strid = nullptr; // new[] owned
    bool primary = true;
    int32_t action = 1; // HIDDEN 0, ACTIVE 1, COMPLETED 2, FAILED 3
    ScriptTargetList obj;
    int32_t type = -1; // FOLLOW 0 .. GO 4; -1 keeps the kind
    bool visible = true;
    bool useStealth = false;
    bool useSymbol = true;
};
