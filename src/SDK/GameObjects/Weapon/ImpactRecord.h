#pragma once
// ImpactRecord: what a weapon hands the game mode when one of its own shots strikes something. Every weapon
// embeds one and refills it for each impact, so reporting allocates nothing; the game mode reads it during
// OnProjectileImpact only and keeps no pointer to it.
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class CollisionObject;
class Projectile;
class Weapon;

struct ImpactRecord
{
    // Takes the ray result as it stands: weapon = weapon, the ray result copied, the surface normal back to
    // up, the other scalars, the hit direction and the projectile cleared, and the hit object from the hit
    // body (null without a hit).
    void Fill(Weapon* firing, const PhysicsCollisionInfo& rayResult);
    // Everything back to its first values (weapon and ray result included).
    void Reset();

    // The hit point, normal and body of the ray result (body B of a ray record).
    const Vector3& GetHitPoint() const { return collision.pointB; }
    const Vector3& GetHitNormal() const { return collision.normal; }
    CollisionBody* GetHitBody() const { return collision.bodyB; }

    int32_t reserved0 = 0;
    float timeOfFlight = 0.0f; // seconds since the shot left the muzzle
    PhysicsCollisionInfo collision;
    Weapon* weapon = nullptr; // not owned
    Vector3 surfaceNormal{0.0f, 1.0f, 0.0f};
    int32_t reserved1 = 0;
    CollisionObject* hitObject = nullptr; // not owned
    int32_t reserved2 = 0;
    // Set by the guns whose shots are live projectiles: the unit direction the shot flew when it struck
    // (zero until set) and the shot itself (not owned; valid during OnProjectileImpact only).
    Vector3 hitDirection;
    Projectile* projectile = nullptr;
};
