/*
 * Hands the script's ratio to the global target speed factor. A ratio that is unset or not finite
 * leaves the current target as it was.
 */
#include "Game/GameMap/Script/actions/SATimeWarp.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"

void SATimeWarp::Reset()
{
    ratio = 0.0f;
}

void SATimeWarp::DeclareProperties()
{
    description = "Changes the game speed to a specified speed fraction ";
    AddProperty(SVT_FLOAT, &ratio, "ratio");
}

ActionResult SATimeWarp::Execute(TriggerDef*)
{
    if (IsScriptNumberGiven(ratio, GetKeyword(), "ratio"))
        TargetSpeedFactor = ratio;
    return ActionResult::CONTINUE;
}
