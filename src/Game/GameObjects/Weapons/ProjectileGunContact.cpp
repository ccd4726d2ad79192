// The cannon's rule for its live projectiles: one step of flight, then what the shell struck decides whether
// the mode hears of a hit and whether the shell ends. A shell passes through objects and props while the
// summed weights of what it passed stay within its ammunition's penetration limit; terrain, water and
// anything else stop it at once.
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/Projectile.h"
#include "SDK/GameObjects/Weapon/ProjectileParamsView.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/CollisionObject.h"
#include "SDK/Physics/PhysicsCollisionInfo.h"
#include "SDK/math/Vector3.h"
#include "SDK/utils/Debug.h"

#include <cstdio>

namespace
{
// A followed shot's contact or end in the log: what it struck (an object by id, a prop, or a body of no
// object such as the terrain), where, and how far from its launch.
void TraceShotContact(const Projectile& projectile, CollisionObject* struck, bool struckBody, bool end)
{
    const Vector3& at = projectile.position;
    const double flown = static_cast<double>(Vector3::Distance(at, projectile.launchPosition));
    char what[64];
    if (!struckBody)
        std::snprintf(what, sizeof(what), "nothing: its flight time is over");
    else if (GameObject* object = struck ? struck->AsGameObject() : nullptr)
        std::snprintf(what, sizeof(what), "object %d", object->GetId());
    else if (struck && struck->AsEnvObject())
        std::snprintf(what, sizeof(what), "a prop");
    else
        std::snprintf(what, sizeof(what), "a body of no object");
    DebugLog("\nShot %d struck %s at %.2f %.2f %.2f, %.1f m from its launch%s", projectile.traceNumber, what,
             double(at.x), double(at.y), double(at.z), flown, end ? ", and ends" : ", and flies on");
}
} // namespace

float ProjectileContactWeight(CollisionObject* struck)
{
    if (!struck)
        return -1.0f;
    if (struck->AsGameObject())
        return 1.0f;
    if (EnvObject* prop = struck->AsEnvObject())
        return prop->GetHitState() != 0 ? 0.5f : 1.2f;
    if (struck->AsBooleanDamage())
        return 1.0f;
    return -1.0f;
}

void ProjectileGun::HandleProjectileContact(Projectile* projectile)
{
    if (!projectile)
        return;
    // 1. One step of flight.
    const Vector3 before = projectile->position;
    projectile->Update();
    const Vector3 after = projectile->position;
    CollisionBody* body = projectile->hit ? projectile->collision.bodyB : nullptr;

    // 2. A clean pass may have frightened someone.
    if (!body)
        ReportNearMisses(before, after, projectile->direction);

    // 3. Decide.
    bool report = true;
    bool end = false;
    if (projectile->life < 0.0f)
        end = true;
    else if (!body)
        return;
    else
    {
        CollisionObject* struck = body->GetCollisionObject();
        const float weight = ProjectileContactWeight(struck);
        if (weight < 0.0f)
            end = true;
        else if (struck == projectile->lastPenetrated)
            report = false;
        else
        {
            projectile->lastPenetrated = struck;
            projectile->penetrationUsed += weight;
            // A shot without ammunition has no penetration: the first body stops it.
            const float limit = projectile->params ? projectile->params->GetPassThroughLimit() : 0.0f;
            end = projectile->penetrationUsed > limit;
        }
    }

    if (projectile->traceNumber != 0 && ((body && report) || end))
        TraceShotContact(*projectile, body ? body->GetCollisionObject() : nullptr, body != nullptr, end);

    // 4. The impact report.
    if (body && report)
    {
        ImpactRecord& impact = m_impact;
        impact.Fill(this, projectile->collision);
        damageTotal = 0.0f;
        impact.hitDirection = projectile->impactDirection;
        // The fill leaves the surface normal pointing up; the armour a shell meets is judged by the real one,
        // as the machine gun hands it on too.
        const Vector3& normal = projectile->collision.normal;
        if (normal.LengthSquared() > 1e-12f)
            impact.surfaceNormal = normal.Normalized();
        impact.projectile = projectile;
        impact.timeOfFlight = projectile->lifeAtStart - projectile->life;
        if (GameMode* mode = GetCurrentGameMode())
            mode->OnProjectileImpact(impact);
        // The impact may have ended more than the target: a shooter removed with its guns took this shell
        // (and this gun) along, so only a shell still listed is ended here, and the gun is not touched.
        if (end && GetLiveProjectiles().Contains(projectile))
        {
            RemoveProjectile(projectile);
            delete projectile;
        }
        return;
    }

    // 5. The end.
    if (end)
    {
        RemoveProjectile(projectile);
        delete projectile;
    }
}

void ProjectileGun::DrawProjectile(Projectile* projectile, int pass)
{
    if (projectile && pass == 1)
        projectile->Draw();
}
