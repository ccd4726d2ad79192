/*
 * Compares the current game mode's difficulty with a chosen level.
 */
#include "Game/GameMap/Script/actions/SAIf_Difficulty.h"

#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMode/GameMode.h"

void SAIf_Difficulty::Reset()
{
    ResetFlags();
    diff = 0;
    op = COMPARE_LT;
}

void SAIf_Difficulty::DeclareProperties()
{
    description = "Continues if the difficulty respects the condition.";
    if (ScriptValue* v = AddProperty(SVT_INT32, &diff, "diff"))
        v->SetEnum(kScriptDifficulties);
    if (ScriptValue* v = AddProperty(SVT_INT32, &op, "op"))
        v->SetEnum(kScriptCompareOps);
}

bool SAIf_Difficulty::Evaluate(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    // Without a game mode the difficulty counts as 1, medium, so "less than" against 2 still
    // holds: 1 < 2.
    return CompareScriptInt(mode ? mode->difficulty : 1, op, diff);
}
