#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"
#include "SDK/math/Vector2.h"

// setcontrol: the script's control vector drives the object while override is set (a vector that is no number is not
// taken).
class SASetControl : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SASetControl, "setcontrol")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    Vector2 control{0.0f, 0.0f};
    bool overrideControl = true;
    bool fire = false;
    bool overridefire = false;
};
