/*
 * Asks the current game mode to create an object for each listed object definition. Entries that
 * are no object definition are skipped, and without a game mode nothing is spawned.
 */
#include "Game/GameMap/Script/actions/SASpawn.h"

#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMode/GameMode.h"

void SASpawn::Reset()
{
    obj.Clear();
}

void SASpawn::DeclareProperties()
{
    AddProperty(SVT_DEFLINKLIST, &obj.links, "obj");
}

ActionResult SASpawn::Execute(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    if (!mode)
        return ActionResult::CONTINUE;
    for (int i = 0; i < obj.Count(); ++i)
        if (ObjectDef* def = obj.GetObjectDef(i))
            mode->CreateObject(def, nullptr);
    return ActionResult::CONTINUE;
}
