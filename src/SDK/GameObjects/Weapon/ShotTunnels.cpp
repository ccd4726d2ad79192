/*
 * Holds the installed trigger query in one pointer for the whole program; asking before it is set
 * is allowed, since null is answered with TRIGGER_NONE.
 */
#include "SDK/GameObjects/Weapon/ShotTunnels.h"

#include "SDK/GameMode/GameMode.h"

namespace
{
ShotTunnels::TriggerQuery g_shotTunnelTriggerQuery = nullptr;
}

void ShotTunnels::SetTriggerQuery(TriggerQuery query) { g_shotTunnelTriggerQuery = query; }

ShotTunnels::TriggerKind ShotTunnels::TriggerKindOf(CollisionObject* object, CollisionBody* body)
{
    return g_shotTunnelTriggerQuery ? g_shotTunnelTriggerQuery(object, body) : TRIGGER_NONE;
}

bool ShotTunnels::IsInsideEntrance(const Vector3& /*point*/)
{
    return false;
}
