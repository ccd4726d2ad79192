#pragma once
// The map's other vehicles, each made from its definition and keeping it: naval vehicles, helicopters and
// objects moved along a path (wheeled ground vehicles have their own header, included here). So far these
// stand where their definitions place them; their sailing, flying and path following grow here.
#include "Game/GameObjects/GroundVehicleObject.h"
#include "SDK/GameObjects/GameObject.h"

class HelicopterDef;
class NavalVehicleDef;
class PathMoveObjectDef;

class NavalVehicleObject : public GameObject
{
public:
    explicit NavalVehicleObject(NavalVehicleDef* def);
    NavalVehicleDef* GetVehicleDef() const { return m_vehicleDef; }

private:
    NavalVehicleDef* m_vehicleDef = nullptr;
};

class Helicopter : public GameObject
{
public:
    explicit Helicopter(HelicopterDef* def);
    HelicopterDef* GetHelicopterDef() const { return m_heliDef; }

private:
    HelicopterDef* m_heliDef = nullptr;
};

class PathMoveObject : public GameObject
{
public:
    explicit PathMoveObject(PathMoveObjectDef* def);
    PathMoveObjectDef* GetMoverDef() const { return m_moverDef; }

private:
    PathMoveObjectDef* m_moverDef = nullptr;
};
