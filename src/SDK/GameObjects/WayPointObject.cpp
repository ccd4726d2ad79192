#include "SDK/GameObjects/WayPointObject.h"

#include "SDK/GameMap/Script/defs/WayPointDef.h"
#include "SDK/GameObjects/MarkerEffects.h"

#include <cstdio>

WayPointObject::WayPointObject(WayPointDef* def) : GameObject(def)
{
    if (def && def->particleSystemFile && def->particleSystemFile[0])
    {
        // Cut to the 128 bytes of a configuration name, like every other effect name.
        char name[128];
        std::snprintf(name, sizeof(name), "%s.psc", def->particleSystemFile);
        m_system = SpawnMarkerEffect(name, def->pos, def->ground, def->instant, this);
    }
    m_blinkFlag = 1;
}

WayPointObject::~WayPointObject()
{
    ReleaseMarkerEffect(m_system, this);
    m_system = nullptr;
}

void WayPointObject::Init()
{
    GameObject::Init();
    m_showOnMap = 1;
    m_showOnMapFar = 1;
    m_hasMapPriority = 1;
    m_rotateOnMap = 0;
    m_iconFrame = kMarkerFrame;
    // The base Init cleared the blink request made at construction.
    m_blinkFlag = 1;
}

void WayPointObject::OnPSystemDeath(PSystem* system)
{
    if (system == m_system)
        m_system = nullptr;
}
