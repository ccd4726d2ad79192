#pragma once
// The map's other vehicles, each made from its definition and keeping it: wheeled ground vehicles (with a
// car record of their own, at its defaults when made), naval vehicles, helicopters and objects moved along
// a path. So far they stand where their definitions place them; their driving, sailing, flying and path
// following grow here.
#include "Game/Configs/CarCfg.h"
#include "SDK/GameObjects/GameObject.h"

class GroundVehicleDef;
class HelicopterDef;
class NavalVehicleDef;
class PathMoveObjectDef;

class GroundVehicleObject : public GameObject
{
public:
    explicit GroundVehicleObject(GroundVehicleDef* def);
    GroundVehicleDef* GetVehicleDef() const { return m_vehicleDef; }

    CarCfg carConfig;

private:
    GroundVehicleDef* m_vehicleDef = nullptr;
};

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
