#pragma once
// Camera and cinematic actions: a mission script places the cinematic camera (a point, an object, a path),
// turns it (a point, angles, an object, a path, or riding on its positioning target), sets how fast it moves
// and turns, starts the cinematic with a timer and a skip button, ends it, and shakes the camera. The camera
// does the work; these hand it their parameters. Each returns CONTINUE and does nothing without a current
// game mode or without a camera. Only the first entry of a target or path list counts.
#include "Game/GameMap/Script/actions/FlowActions.h"
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

#include "SDK/math/Vector3.h"

class GameCamera;

// The current game mode's camera; none without a mode or camera.
GameCamera* GetScriptCamera();

class SACineCamStart : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SACineCamStart, "cineCamStart")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    float timer = 0.0f; // seconds; 0: until cineCamEnd
    bool interpolate = true;
    bool interpolateAtEnd = true;
    BaseDef* skipTrigger = nullptr; // not owned
    float m_skipTimer = 0.0f; // seconds before the skip button shows
};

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

    Vector3 position{SCRIPT_UNSET, 0.0f, 0.0f};
    ScriptTargetList target;
    ScriptTargetList path;
    Vector3 offset;
};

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

    Vector3 position{SCRIPT_UNSET, 0.0f, 0.0f};
    Vector3 globalPitchYawRoll{SCRIPT_UNSET, 0.0f, 0.0f}; // degrees
    ScriptTargetList target;
    ScriptTargetList path;
    Vector3 offset;
    bool mounted = false;
    Vector3 mountedPitchYawRoll; // degrees
};

class SACineCamSpeed : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SACineCamSpeed, "cineCamSpeed")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    float moveSpeed = SCRIPT_UNSET;
    float moveSpeedTarget = SCRIPT_UNSET;
    float moveSpeedLerpRate = SCRIPT_UNSET;
    float orientSpeed = SCRIPT_UNSET;
    float orientSpeedTarget = SCRIPT_UNSET;
    float orientSpeedLerpRate = SCRIPT_UNSET;
    float moveDecelerationTime = 0.0f;   // seconds
    float orientDecelerationTime = 0.0f; // seconds
};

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
