/*
 * Moves the sky's clock forward a little on each run and returns WAIT until the goal hour is
 * passed. The clock is not stored here: each run reads the sun phase from the atmosphere state,
 * converts it to hours, advances it and writes it back, also to the game mode.
 */
#include "Game/GameMap/Script/actions/SATimeOfDay.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/AtmosphereState.h"

void SATimeOfDay::Reset()
{
    time = 0.0f;
    speed = 1.0f;
}

void SATimeOfDay::DeclareProperties()
{
    AddProperty(SVT_FLOAT, &time, "time");
    if (ScriptValue* v = AddProperty(SVT_FLOAT, &speed, "speed"))
        v->SetHelp("The speed to reach that time, in hours/second. 1 means that 1 game-hour elapses in 1 real-second.");
}

float SkyPhaseToHours(float phase)
{
    float hours = phase + 0.5f;
    if (hours < 0.0f)
        hours += 2.0f;
    return hours * 12.0f;
}

// Hours above 18 wrap to negative phases: 12 gives 0.5, 18 gives 1.0 and 21 gives -0.75.
float SkyHoursToPhase(float hours)
{
    float phase = hours / 12.0f;
    if (phase > 1.5f)
        phase -= 2.0f;
    return phase - 0.5f;
}

ActionResult SATimeOfDay::Execute(TriggerDef*)
{
    const float goal = FiniteScriptNumber(time, SCRIPT_UNSET, GetKeyword(), "time");
    const float rate = FiniteScriptNumber(speed, SCRIPT_UNSET, GetKeyword(), "speed");
    if (!IsScriptValueSet(goal) || !IsScriptValueSet(rate))
        return ActionResult::CONTINUE;
    AtmosphereState& sky = EnsureAtmosphereState();
    const float now = SkyPhaseToHours(sky.current[ENV_SUN_ELEVATION]);
    float next = now + rate * FrameTime;
    bool reached = false;
    // Handles a goal past midnight: from 23.9 to 24.1, a goal of 0.05 is reached because 24.1 - 24
    // = 0.1. A goal equal to now waits for the next day.
    if (goal <= now && next >= 24.0f && goal <= next - 24.0f)
    {
        reached = true;
        next -= 24.0f;
    }
    else if (goal > now && goal <= next)
        reached = true;
    const float phase = SkyHoursToPhase(next);
    sky.current[ENV_SUN_ELEVATION] = phase;
    if (GameMode* mode = GetCurrentGameMode())
        mode->SetSunZenith(phase);
    return reached ? ActionResult::CONTINUE : ActionResult::WAIT;
}
