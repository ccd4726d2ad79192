/*
 * Declares the action that shakes the script camera, for one second unless the script sets another
 * time.
 */
#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

class SACamShake : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SACamShake, "camShake")
    void Reset() override { time = 1.0f; }
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    float time = 1.0f; // seconds
};
