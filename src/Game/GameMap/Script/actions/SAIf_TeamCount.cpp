/*
 * Compares the number of living members of a team with count.
 */
#include "Game/GameMap/Script/actions/SAIf_TeamCount.h"

#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMode/GameMode.h"

void SAIf_TeamCount::Reset()
{
    ResetFlags();
    team = 0;
    // A plain number to compare with, not one of the ALL or ANY choices of the target conditions.
    count = 0;
    op = COMPARE_LT;
}

void SAIf_TeamCount::DeclareProperties()
{
    description = "Continues if the specified team passes the comparison operation on the count of members "
                  "still alive.";
    if (ScriptValue* v = AddProperty(SVT_INT32, &team, "team"))
        v->SetEnum(kScriptTeams);
    AddProperty(SVT_INT32, &count, "count");
    if (ScriptValue* v = AddProperty(SVT_INT32, &op, "op"))
        v->SetEnum(kScriptCompareOps);
}

bool SAIf_TeamCount::Evaluate(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    // Without a game mode the team counts as having 0 alive, so "less than" against 1 holds.
    return CompareScriptInt(mode ? mode->CountAliveInTeam(team) : 0, op, count);
}
