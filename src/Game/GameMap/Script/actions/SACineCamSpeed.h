/*
 * Declares the action that sets the cinematic camera's move and look speeds.
 */
#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

class SACineCamSpeed : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SACineCamSpeed, "cineCamSpeed")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    // A value left at SCRIPT_UNSET is not sent to the camera.
    float moveSpeed = SCRIPT_UNSET;
    float moveSpeedTarget = SCRIPT_UNSET;
    float moveSpeedLerpRate = SCRIPT_UNSET;
    float orientSpeed = SCRIPT_UNSET;
    float orientSpeedTarget = SCRIPT_UNSET;
    float orientSpeedLerpRate = SCRIPT_UNSET;
    // Unlike the values above, 0 is sent to the camera too.
    float moveDecelerationTime = 0.0f;   // seconds
    float orientDecelerationTime = 0.0f; // seconds
};
