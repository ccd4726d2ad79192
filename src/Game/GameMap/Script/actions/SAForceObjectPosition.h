#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"
#include "SDK/math/Vector3.h"

// objectposition: rawPos, or objPos's object's (or definition's) position, plus offset, and rotation in degrees; a
// definition without an object takes them itself.
class SAForceObjectPosition : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SAForceObjectPosition, "objectposition")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override { obj.Take(); }
    ActionResult Execute(TriggerDef* trigger) override;

    ScriptTargetList obj;
    Vector3 rawPos{SCRIPT_UNSET, SCRIPT_UNSET, SCRIPT_UNSET};
    BaseDef* objPos = nullptr; // not owned
    Vector3 offset{0.0f, 0.0f, 0.0f};
    Vector3 rotation{SCRIPT_UNSET, SCRIPT_UNSET, SCRIPT_UNSET};
};
