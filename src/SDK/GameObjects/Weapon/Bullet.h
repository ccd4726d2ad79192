#pragma once
// Bullet: one record of a machine gun's fixed pool. The gun fills it when firing (position, direction,
// velocity, trail corners, time to live) and steps it once per fixed step; a bullet is free while its time
// to live is below 0 (-1 when freed) and flies while it is at least 0.
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class CollisionObject;

class Bullet
{
public:
    Bullet() = default;
    virtual ~Bullet() = default;

    // position += velocity x dt.
    virtual void Move();
    // One step of flight: time to live decreases, Move, then a ray from the old to the new position. A hit
    // puts the bullet at the hit point with the (unit) hit normal as its velocity and returns the hit body's
    // collision object; no hit (or no physics world, or a tunnel trigger) returns null and leaves the
    // velocity as it was.
    virtual CollisionObject* Step();

    bool IsFree() const { return timeToLive < 0.0f; }

    Vector3 position;
    Vector3 launchPosition;
    Vector3 direction; // unit, the firing direction
    Vector3 velocity;
    // Head corners -x, +x, -y, +y (fixed at firing), then the corner offsets -x, +x, -y, +y.
    Vector3 trailCorners[8];
    float timeToLive = -1.0f; // seconds; -1 = free
    bool inUse = true;
    bool tracer = true;
    PhysicsCollisionInfo collision;
    uint16_t collisionMask = kCollisionEverything;
};
