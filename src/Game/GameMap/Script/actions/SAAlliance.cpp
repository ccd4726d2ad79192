/*
 * Sets how one team regards another by handing the script's two team ids, the relation and the
 * direction flag to the current game mode's team list.
 */
#include "Game/GameMap/Script/actions/SAAlliance.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameTeam.h"

namespace
{
// NEUTRAL shares the value 0 with the closing entry, so only the null name marks the end.
const ScriptEnumName kAllianceTypes[] = {{1, "ALLIED"}, {2, "ENEMY"}, {0, "NEUTRAL"}, {0, nullptr}};
} // namespace

void SAAlliance::Reset()
{
    // -1 is no valid team id, so an action whose teams the script leaves out changes no relation.
    t1 = -1;
    t2 = -1;
    type = 1;
    both = true;
}

void SAAlliance::DeclareProperties()
{
    if (ScriptValue* v = AddProperty(SVT_INT32, &t1, "t1"))
        v->SetEnum(kScriptTeams);
    if (ScriptValue* v = AddProperty(SVT_INT32, &t2, "t2"))
        v->SetEnum(kScriptTeams);
    if (ScriptValue* v = AddProperty(SVT_INT32, &type, "type"))
        v->SetEnum(kAllianceTypes);
    if (ScriptValue* v = AddProperty(SVT_BOOL, &both, "both"))
        v->SetHelp(
            "If true, both directions will be set. If false, then only t1 will consider this. Use it for asymetrical "
            "alliances (t1 betrays t2 and consideres them enemies but t2 doesn't know and consideres t1 allies).");
}

ActionResult SAAlliance::Execute(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    if (GameTeamList* teams = mode ? mode->GetTeamList() : nullptr)
        teams->SetRelation(t1, t2, type, both); // ids outside the table are reported there and change nothing
    return ActionResult::CONTINUE;
}
