#include "Game/GameObjects/VehicleObjects.h"

#include "Game/GameMap/Script/defs/HelicopterDef.h"
#include "Game/GameMap/Script/defs/NavalVehicleDef.h"
#include "Game/GameMap/Script/defs/PathMoveObjectDef.h"

NavalVehicleObject::NavalVehicleObject(NavalVehicleDef* def) : GameObject(def), m_vehicleDef(def) {}

Helicopter::Helicopter(HelicopterDef* def) : GameObject(def), m_heliDef(def) {}

PathMoveObject::PathMoveObject(PathMoveObjectDef* def) : GameObject(def), m_moverDef(def) {}
