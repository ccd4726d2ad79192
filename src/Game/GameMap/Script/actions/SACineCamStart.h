#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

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
