#include "SDK/GameObjects/Weapon/ShotTunnels.h"

namespace
{
ShotTunnels::TriggerQuery g_shotTunnelTriggerQuery = nullptr;
ShotTunnels::EntranceQuery g_shotTunnelEntranceQuery = nullptr;
} // namespace

void ShotTunnels::SetTriggerQuery(TriggerQuery query) { g_shotTunnelTriggerQuery = query; }

ShotTunnels::TriggerKind ShotTunnels::TriggerKindOf(CollisionObject* object, CollisionBody* body)
{
    return g_shotTunnelTriggerQuery ? g_shotTunnelTriggerQuery(object, body) : TRIGGER_NONE;
}

void ShotTunnels::SetEntranceQuery(EntranceQuery query) { g_shotTunnelEntranceQuery = query; }

bool ShotTunnels::IsInsideEntrance(const Vector3& point)
{
    return g_shotTunnelEntranceQuery && g_shotTunnelEntranceQuery(point);
}
