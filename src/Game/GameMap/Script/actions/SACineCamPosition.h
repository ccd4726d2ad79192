/*
 * Declares the action that places the cinematic camera; point, target and path are optional and
 * can be combined.
 */
#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"
#include "SDK/math/Vector3.h"

class SACineCamPosition : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SACineCamPosition, "cineCamPosition")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override
    {
        target.Take();
        path.Take();
    }
    ActionResult Execute(TriggerDef* trigger) override;

    /* The unset x means not given, since a zero vector is a real place. */
    Vector3 position{SCRIPT_UNSET, 0.0f, 0.0f};
    ScriptTargetList target;
    ScriptTargetList path;
    Vector3 offset;
};
