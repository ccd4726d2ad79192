/*
 * Flies a bullet by casting a ray over the stretch it covered in the step, so a fast one cannot
 * jump across a thin body. The collision mask lives on between steps, which is how a tunnel
 * trigger changes what later rays can hit.
 */
#include "SDK/GameObjects/Weapon/Bullet.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/Weapon/ShotTunnels.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsWorld.h"

void Bullet::Move() { position += velocity * FrameTime; }

CollisionObject* Bullet::Step()
{
    const Vector3 previous = position;
    timeToLive -= FrameTime;
    Move();

    GameMode* mode = GetCurrentGameMode();
    PhysicsWorld* world = mode ? mode->GetPhysicsWorld() : nullptr;
    if (!world)
        return nullptr;
    // The collision record is reused each step, so the test below relies on a miss leaving its
    // bodyB null.
    world->RayTest(previous, position, collision, collisionMask);
    CollisionBody* body = collision.bodyB;
    CollisionObject* object = body ? body->GetCollisionObject() : nullptr;
    if (!object)
        return nullptr;

    // A tunnel's mouth triggers open and close the terrain group for the bullet; it flies on through them.
    switch (ShotTunnels::TriggerKindOf(object, body))
    {
    case ShotTunnels::TRIGGER_START:
        collisionMask = static_cast<uint16_t>(collisionMask | kCollisionTerrain);
        return nullptr;
    case ShotTunnels::TRIGGER_END:
        collisionMask = static_cast<uint16_t>(collisionMask & ~kCollisionTerrain);
        return nullptr;
    default:
        break;
    }
    position = collision.pointB;
    // The flight velocity is overwritten on a hit; a caller that needs it has to copy it before
    // Step.
    velocity = collision.normal;
    return object;
}
