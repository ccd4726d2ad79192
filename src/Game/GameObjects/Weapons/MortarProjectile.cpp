/*
 * Places a shell at a randomly scattered impact point, holds it there while the countdown runs,
 * then drops it and looks for the surface below. The constructor fixes the whole path, and each
 * Update advances it by one frame. The marker effect can end before the shell does, so the two are
 * tied through the death observer list.
 */
#include "Game/GameObjects/Weapons/MortarProjectile.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsWorld.h"
#include "SDK/effect/particles/IEffect.h"
#include "SDK/effect/particles/PCfgMgr.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

#include <algorithm>
#include <cmath>

MortarProjectile::MortarProjectile(const Vector3& target, WeaponCfg* config)
    : Projectile(target, Vector3()), configuration(config)
{
    const float flight = config ? config->bulletTTL_s : 0.0f;
    const float speed = config ? config->bulletSpeed_mpers : 0.0f;
    countdown = flight;
    fallWindow = kMortarFallWindow;

    // A negative spread in the data would mirror the scatter: it counts as none.
    const float radius = config ? std::max(config->accuracy, 0.0f) : 0.0f;
    // With radius 4 and draws of 0.5 and 0.75, the distance is 2 and the angle a quarter turn, so
    // the shell lands 2 m from the target along +Z.
    const float distance = radius * RandomUnit();
    const float angle = (2.0f * RandomUnit() - 1.0f) * 3.14159265f;
    impactPoint = target + Vector3(std::cos(angle), 0.0f, std::sin(angle)) * distance;

    life = lifeAtStart = kMortarLifeFactor * flight;
    velocity = Vector3(0.0f, -1.0f, 0.0f) * speed;
    direction = Vector3(0.0f, -1.0f, 0.0f);
    position = launchPosition = lastTestPoint = impactPoint;
    DebugLog("\nmortart proj start pos %f %f %f", position.x, position.y, position.z);

    if (PConfig* effect = PCfgMgr::GetConfig(kMortarBullseyeEffect))
    {
        GameMode* mode = GetCurrentGameMode();
        Vector3 at = impactPoint;
        if (mode)
            at.y = mode->GetGroundHeight(impactPoint, nullptr, 100.0f, 100.0f);
        bullseye = new PSystem(effect, Vector3(0.0f, 1.0f, 0.0f));
        bullseye->SetPosition(at.x, at.y, at.z);
        GameCamera* camera = mode ? mode->GetCamera() : nullptr;
        bullseye->distanceSq = camera ? Vector3::DistanceSquared(at, camera->transform.GetTranslation()) : 0.0f;
        bullseye->deathObservers.Add(this);
        AddEffect(bullseye);
    }
    ComputeTrailCorners(position, direction, 0.5f, 0.5f, trailCorners);
}

MortarProjectile::~MortarProjectile()
{
    if (bullseye)
    {
        // Unregistered before Stop, so the effect cannot call back into a shell that is being
        // destroyed.
        bullseye->deathObservers.Remove(this);
        bullseye->Stop();
        bullseye = nullptr;
    }
}

void MortarProjectile::OnPSystemDeath(PSystem* system)
{
    if (system == bullseye)
        bullseye = nullptr;
}

CollisionObject* MortarProjectile::Update()
{
    const float dt = FrameTime;
    countdown -= dt;
    if (countdown < fallWindow)
        falling = true;
    // The marker keeps size 2 until two seconds are left, then shrinks with the countdown to 0.3.
    if (bullseye)
        bullseye->SetSizeScale(std::clamp(countdown, 0.3f, 2.0f));
    hit = false;
    if (!falling)
        return nullptr;

    const Vector3 step = velocity * dt;
    position = position + step;
    life -= dt;
    // At 100 m/s and 0.03 s per frame a step is 3 m, so the fourth step, at 12 m, makes the first
    // test.
    if (Vector3::DistanceSquared(position, lastTestPoint) <= kMortarTestSpacing * kMortarTestSpacing)
        return nullptr;

    GameMode* mode = GetCurrentGameMode();
    PhysicsWorld* world = mode ? mode->GetPhysicsWorld() : nullptr;
    if (!world)
    {
        lastTestPoint = position;
        return nullptr;
    }
    // From well above the last test down past the new position: the first surface met from above.
    world->RayTest(lastTestPoint - velocity * 3.0f, position + velocity * 3.0f, collision, collisionMask);
    hitNormal = collision.normal;
    if (!collision.bodyB)
    {
        // After a miss the spacing is measured from here, so the next ray waits for another 10 m
        // of fall.
        lastTestPoint = position;
        return nullptr;
    }
    position = lastTestPoint = collision.pointB;
    impactDirection = step.LengthSquared() > 0.0f ? step.Normalized() : direction;
    hit = true;
    return collision.bodyB->GetCollisionObject();
}
