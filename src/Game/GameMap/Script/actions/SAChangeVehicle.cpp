/*
 * Moves the player into a definition's object, creating and enabling it first if needed, and can
 * disable the vehicle left behind.
 */
#include "Game/GameMap/Script/actions/SAChangeVehicle.h"

#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"

void SAChangeVehicle::Reset()
{
    object = nullptr;
    disable = true;
    instant = false;
}

void SAChangeVehicle::DeclareProperties()
{
    AddProperty(SVT_DEFLINK, &object, "object");
    AddProperty(SVT_BOOL, &disable, "disable");
    AddProperty(SVT_BOOL, &instant, "instant");
}

ActionResult SAChangeVehicle::Execute(TriggerDef*)
{
    GameMode* mode = GetCurrentGameMode();
    ObjectDef* def = object ? object->AsObjectDef() : nullptr;
    if (!mode || !def)
        return ActionResult::CONTINUE;
    GameObject* vehicle = def->GetObject();
    if (!vehicle)
        vehicle = mode->CreateObject(def, nullptr);
    if (!vehicle)
        return ActionResult::CONTINUE;
    if (!vehicle->IsEnabled())
        mode->EnableObject(vehicle);
    // The old vehicle has to be read before the switch; afterwards the player's object would be
    // the new one.
    GameActor* player = mode->GetPlayerActor();
    GameObject* previous = player ? player->GetObject() : nullptr;
    // instant: the camera goes to the new vehicle at once, without its move over.
    mode->SwitchPlayerTo(vehicle, instant);
    // If the player already sits in the target vehicle, the comparison keeps it from being
    // disabled under them.
    if (disable && previous && previous != vehicle)
        mode->DisableObject(previous);
    return ActionResult::CONTINUE;
}
