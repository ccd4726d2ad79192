/*
 * Declares the action that ends the cinematic camera, with interpolation unless the script turns
 * it off.
 */
#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

class SACineCamEnd : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SACineCamEnd, "cineCamEnd")
    void Reset() override { interpolate = true; }
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    bool interpolate = true;
};
