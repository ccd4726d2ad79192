#include "Game/GameObjects/GroundCanonObject.h"

#include "Game/GameMap/Script/defs/GroundCanonDef.h"
#include "Game/GameObjects/WreckSpawn.h"

GroundCanonObject::GroundCanonObject(GroundCanonDef* def) : GroundObject(def), m_canonDef(def) {}

void GroundCanonObject::SetState(int32_t state)
{
    if (state == GAMEOBJECT_WRECK && m_state != GAMEOBJECT_WRECK)
        SpawnWreckFrom(this, false);
    GameObject::SetState(state);
}

void GroundCanonObject::CreateWeapons()
{
    GameObject::CreateWeapons();
    if (m_canonDef)
        AddWeapon(m_canonDef->weaponId, 0);
}

ArtileryObject::ArtileryObject(ArtileryDef* def) : GroundCanonObject(def) {}
