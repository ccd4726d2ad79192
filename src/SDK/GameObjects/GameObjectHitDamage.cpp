// The engine's damage of a weapon's hit and of its splash on an object; derived objects (tanks) replace both
// with their armour model.
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/ImpactRecord.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GameObjects/Weapon/WeaponHitResult.h"
#include "SDK/Physics/CollisionBody.h"

#include <cmath>

float GameObject::ComputeHitDamage(Weapon* weapon, ImpactRecord* /*record*/, WeaponHitResult* result)
{
    if (!weapon)
        return 0.0f;
    // The victim is the owner of the body the shot struck, whichever object is asked.
    CollisionBody* body = weapon->GetImpactRecord().GetHitBody();
    GameObject* victim = body ? body->AsGameObject() : nullptr;
    float factor = 1.0f;
    if (GameObject* shooter = weapon->GetOwner())
    {
        factor = shooter->GetDamageFactor();
        const float armour = victim ? victim->GetArmorFactor() : 1.0f;
        // An armour factor of 0 would make any hit infinite: it counts as no armour factor.
        if (victim && armour > 0.0f)
            factor /= armour;
    }
    if (victim && !victim->TakesHitDamage())
        factor = 0.0f;
    const float damage = weapon->GetDamage() * factor;
    (result ? *result : weapon->hitResult).damage += damage;
    return damage;
}

float GameObject::ComputeSplashDamage(Weapon* weapon, ImpactRecord* /*record*/, WeaponHitResult* result)
{
    if (!weapon)
        return 0.0f;
    const Vector3 d = weapon->GetImpactRecord().GetHitPoint() - GetPosition();
    const float distanceSq = d.LengthSquared();
    const float radius = GetRadius();
    const float splash = weapon->GetSplashRadius();
    float damage = 0.0f;
    // A reach of 0 or less has no falloff to divide by: nothing is reached.
    if (splash + radius > 0.0f && distanceSq <= splash * splash + radius * radius)
        damage = weapon->GetSplashDamage() * (1.0f - std::sqrt(distanceSq) / (splash + radius));
    // A negative splash radius could leave the reach shorter than the cut-off: no negative damage.
    if (!(damage > 0.0f))
        damage = 0.0f;
    (result ? *result : weapon->hitResult).splashDamage += damage;
    return damage;
}
