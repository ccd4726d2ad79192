/*
 * Fills an impact record from a ray result with the remaining fields at their defaults, so a
 * weapon sets its extras after Fill.
 */
#include "SDK/GameObjects/Weapon/ImpactRecord.h"

#include "SDK/Physics/CollisionBody.h"

void ImpactRecord::Fill(Weapon* firing, const PhysicsCollisionInfo& rayResult)
{
    weapon = firing;
    collision = rayResult;
    surfaceNormal = Vector3(0.0f, 1.0f, 0.0f);
    reserved0 = 0;
    timeOfFlight = 0.0f;
    reserved1 = 0;
    reserved2 = 0;
    hitDirection = Vector3();
    projectile = nullptr;
    hitObject = rayResult.bodyB ? rayResult.bodyB->GetCollisionObject() : nullptr;
}

void ImpactRecord::Reset()
{
    collision.Reset();
    // Passes the record's own collision, so Fill copies it onto itself.
    Fill(nullptr, collision);
}
