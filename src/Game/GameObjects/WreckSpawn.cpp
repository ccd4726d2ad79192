/*
 * Makes the wreck of a dying object by refilling one shared definition and having the game mode
 * create an object from it.
 */
#include "Game/GameObjects/WreckSpawn.h"

#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"
#include "SDK/GameMap/Script/defs/WreckObjectDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"

GameObject* SpawnWreckFrom(GameObject* dying, bool takeFullRotation)
{
    ScriptDef* prototype = GetWreckPrototype();
    WreckObjectDef* wreck = prototype ? RCast<WreckObjectDef>(prototype) : nullptr;
    GameMode* mode = GetCurrentGameMode();
    ObjectDef* source = dying ? dying->GetDefinition() : nullptr;
    // Checked before the fill, so a refused call leaves the shared definition as it was.
    if (!wreck || !mode || !source || !source->model)
        return nullptr;
    wreck->FillFromObject(dying);
    if (takeFullRotation)
    {
        Vector3 angles;
        dying->GetOrientation().GetEulerXYZ(angles.x, angles.y, angles.z);
        // Must follow the fill, which sets a rotation of its own.
        wreck->SetRotation(angles);
        wreck->spawnAtStart = false;
    }
    return mode->CreateObject(wreck, nullptr);
}
