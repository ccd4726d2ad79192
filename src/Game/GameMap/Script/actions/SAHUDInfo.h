/*
 * Holds two independent flags that are written together, so the action cannot change one and leave
 * the other as it was.
 */
#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// hudinfo: the HUD and map display flags.
class SAHUDInfo : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAHUDInfo, "hudinfo")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    // Both start as shown, as in Reset.
    bool showOnHud = true;
    bool showOnMap = true;
};
