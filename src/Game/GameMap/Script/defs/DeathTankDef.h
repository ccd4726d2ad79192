#pragma once
// DeathTankDef: the burnt-out hull a destroyed tank leaves behind (keyword "DeathTank"). A shown tank in all
// but its object: it makes a DeathTankObject, which takes over the definition's death kind.
#include "Game/GameMap/Script/defs/SimpleTankDef.h"

class TankObject;

class DeathTankDef : public SimpleTankDef
{
    KV_RCLASS_DECLARE(DeathTankDef, SimpleTankDef)

    DeathTankDef() = default;
    const char* GetKeyword() const override { return "DeathTank"; }
    GameObject* NewGameObject() override;

    // How the tank died (0 destroyed, 1 drowned); the object takes it over when it is made.
    int32_t deathKind = 0;
    // The dying tank, set by it only while its wreck is being made (never kept): the wreck takes it as its
    // tank and shows the tank's own model.
    TankObject* dyingTank = nullptr;
};
