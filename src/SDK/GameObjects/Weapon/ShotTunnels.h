#pragma once
// ShotTunnels: what shots ask of tunnels. Tunnel pieces are built by the tunnels' own code, which installs
// its answer here; until then no body is a tunnel trigger and no point lies in a tunnel entrance.
//  - A bullet crossing a tunnel piece's start trigger starts colliding with the terrain group inside the
//    tunnel; its end trigger stops that.
//  - A projectile meeting the terrain inside a tunnel entrance volume goes on below the surface.
class CollisionBody;
class CollisionObject;
struct Vector3;

namespace ShotTunnels
{
enum TriggerKind
{
    TRIGGER_NONE = 0,
    TRIGGER_START = 1,
    TRIGGER_END = 2,
};

using TriggerQuery = TriggerKind (*)(CollisionObject* object, CollisionBody* body);
// Null restores the default (no triggers).
void SetTriggerQuery(TriggerQuery query);
TriggerKind TriggerKindOf(CollisionObject* object, CollisionBody* body);
// Whether the point lies inside one of the current game mode's tunnel entrance volumes.
bool IsInsideEntrance(const Vector3& point);
} // namespace ShotTunnels
