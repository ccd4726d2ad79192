#include "Game/GameObjects/SimpleTankObject.h"

#include "Game/GameMap/Script/defs/DeathTankDef.h"
#include "Game/GameMap/Script/defs/SimpleTankDef.h"
#include "Game/GameObjects/DeathTankObject.h"

SimpleTankObject::SimpleTankObject(SimpleTankDef* def) : GameObject(def), m_simpleTankDef(def) {}

DeathTankObject::DeathTankObject(DeathTankDef* def)
    : SimpleTankObject(def), m_deathTankDef(def), m_deathKind(def ? def->deathKind : 0)
{
}

DeathTankObject::~DeathTankObject()
{
    if (!m_ownsDef)
        return;
    // The definition's destructor unlinks this object, so the base destructor no longer reaches it.
    DeathTankDef* def = m_deathTankDef;
    m_deathTankDef = nullptr;
    delete def;
}
