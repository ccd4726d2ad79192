#pragma once
#include "Game/GameMap/Script/actions/ScriptActionTables.h"

// The sky's day phase p as clock hours: ((p + 0.5), plus 2 when negative) x 12; and back (hours / 12, minus 2
// above 1.5, minus 0.5).
float SkyPhaseToHours(float phase);

float SkyHoursToPhase(float hours);

// Runs the sky's clock at "speed" game hours per real second until it passes "time" (clock hours), waiting
// meanwhile; the clock goes on past midnight when the time is earlier than now.
class SATimeOfDay : public ScriptAction
{
public:
    KV_SCRIPT_ACTION_CLASS(SATimeOfDay, "timeOfDay")
    void Reset() override;
    void DeclareProperties() override;
    void Init() override {}
    ActionResult Execute(TriggerDef* trigger) override;

    float time = 0.0f;
    float speed = 1.0f;
};
