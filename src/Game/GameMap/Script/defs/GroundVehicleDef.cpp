/*
 * Drives the clear, the copy and the key declaration from one table of field rows, so a field's
 * key and default stand in one place here. The table is built anew around a definition's members
 * at each use. The car record stays outside it: the clear looks it up by id 0 and the copy hands
 * the pointer on.
 */
#include "Game/GameMap/Script/defs/GroundVehicleDef.h"

#include "Game/Configs/CarCfg.h"
#include "Game/GameObjects/VehicleObjects.h"
#include "SDK/GameMap/Script/defs/DefFieldRows.h"

#include <array>
#include <cstring>

KV_RCLASS_IMPLEMENT(GroundVehicleDef, ActorDef)

GroundVehicleDef::GroundVehicleDef() { GroundVehicleDef::Clear(); }

namespace
{
// The own fields; a copy walks at its own speed modifier, not the source's.
std::array<DefFieldRow, 8> GroundVehicleDefFields(GroundVehicleDef& d)
{
    return {DefBool(&d.noPhysics, "NoPhysics", true),
            DefInt(&d.weapon, "weapon", 0),
            DefFloat(&d.speed, "speed", 0.0f),
            DefFloat(&d.maxSpeed, "MaxSpeed", 20.0f),
            DefFloat(&d.acceleration, "acceleration", 10.0f),
            DefInt(&d.carId, "car_id", 0),
            DefFloat(&d.rotation, "rotation", 40.0f),
            NotCopied(DefFloat(&d.speedModifier, "speedModifier", 1.0f))};
}
} // namespace

void GroundVehicleDef::Clear()
{
    ActorDef::Clear();
    model = nullptr;
    ground = true;
    mass = 10.0f;
    ClearDefFields(GroundVehicleDefFields(*this));
    carConfig = static_cast<CarCfg*>(CarMgr::GetInstance().FindById(0));
}

void GroundVehicleDef::CopyTo(ScriptDef* target)
{
    ActorDef::CopyTo(target);
    GroundVehicleDef* to = target ? RCast<GroundVehicleDef>(target) : nullptr;
    // The actor part is already copied; a target that is no ground vehicle gets nothing more.
    if (!to || to == this)
        return;
    CopyDefFields(GroundVehicleDefFields(*this), GroundVehicleDefFields(*to));
    to->carConfig = carConfig;
}

void GroundVehicleDef::DeclareProperties()
{
    ActorDef::DeclareProperties();
    DeclareDefFields(*this, GroundVehicleDefFields(*this));
}

void GroundVehicleDef::OnPropertiesLoaded(ScriptValue* edited, bool reload)
{
    ActorDef::OnPropertiesLoaded(edited, reload);
    const bool carIdEdited = edited && std::strcmp(edited->key, "car_id") == 0;
    // An edit of "speed" leaves the id alone. Without an edited value both a reload and a model
    // are needed, so a definition whose model is still null after Clear keeps its id as read.
    if (carIdEdited || (!edited && reload && model))
        carId = CarMgr::GetInstance().ClampCarId(carId);
}

GameObject* GroundVehicleDef::NewGameObject() { return new GroundVehicleObject(this); }
