/*
 * Declares the action that aims the cinematic camera; its look settings are optional and can be
 * combined.
 */
#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"
#include "SDK/math/Vector3.h"

class SACineCamOrient : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SACineCamOrient, "cineCamOrient")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    void ResolveLinks(MapEditor* /*registry*/) override
    {
        target.Take();
        path.Take();
    }
    ActionResult Execute(TriggerDef* trigger) override;

    // The unset x marks this vector, and the angles below, as not given; a script that sets either
    // one replaces the mark.
    Vector3 position{SCRIPT_UNSET, 0.0f, 0.0f};
    Vector3 globalPitchYawRoll{SCRIPT_UNSET, 0.0f, 0.0f}; // degrees
    ScriptTargetList target;
    ScriptTargetList path;
    Vector3 offset;
    bool mounted = false;
    Vector3 mountedPitchYawRoll; // degrees
};
