/*
 * Puts the tank spawned from one definition onto the game object spawned from another, or detaches
 * it. Execute looks up both objects at each run, since either may have spawned or gone in the
 * meantime.
 */
#include "Game/GameMap/Script/actions/SAAttachTankToTrain.h"

#include "Game/GameMap/Script/defs/TankDef.h"
#include "Game/GameObjects/TankObject.h"
#include "SDK/GameMap/Script/utils/ScriptValue.h"

void SAAttachTankToTrain::Reset()
{
    tank = nullptr;
    object = nullptr;
    offset = Vector3(0.0f, 1.0f, 0.0f);
}

void SAAttachTankToTrain::DeclareProperties()
{
    description = "Attaches a tank to a train cart with a certain offset";
    AddProperty(SVT_DEFLINK, &tank, "tank");
    if (ScriptValue* v = AddProperty(SVT_DEFLINK, &object, "object"))
        v->SetHelp("Game object to attach to (usually a train wagon). If not specified, the tank is detached of "
                   "whatever it's attached to.");
    AddProperty(SVT_VECTOR3, &offset, "offset");
}

ActionResult SAAttachTankToTrain::Execute(TriggerDef*)
{
    // carrier stays null when "object" is unset, is no object definition or has not spawned; the
    // null goes on to AttachTo and detaches the tank.
    ObjectDef* carrierDef = object ? object->AsObjectDef() : nullptr;
    GameObject* carrier = carrierDef ? carrierDef->GetObject() : nullptr;
    ObjectDef* tankDef = tank ? tank->AsObjectDef() : nullptr;
    // The definition's type is checked here, the spawned object's own type by AsTank below.
    if (!tankDef || !RCast<TankDef>(tankDef))
        return ActionResult::CONTINUE;
    GameObject* spawned = tankDef->GetObject();
    TankObject* rider = spawned ? spawned->AsTank() : nullptr;
    // A tank never rides on itself.
    if (!rider || rider == carrier)
        return ActionResult::CONTINUE;
    const Vector3 at = FiniteScriptVector(offset, Vector3(0.0f, 1.0f, 0.0f), GetKeyword(), "offset");
    rider->AttachTo(carrier, at.x, at.y, at.z);
    return ActionResult::CONTINUE;
}
