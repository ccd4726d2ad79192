// The match's side of destructible props: which hit strength a weapon has, and what a hit does to a prop
// that takes holes (kind 7) or breaks apart (kind 8).
#include "Game/GameModes/GameModeKelvo.h"
#include "SDK/GFX/BooleanDamage.h"
#include "SDK/GameObjects/Weapon/ImpactRecord.h"
#include "SDK/GameObjects/Weapon/Machinegun.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/effect/particles/EffectsCollection.h"

namespace kelvoprops_detail
{
constexpr float kMachinegunStrength = 3.0f; // world units of hole radius before the layer's share
constexpr float kThroughStrength = 4.0f;
constexpr float kShellStrength = 8.0f;
constexpr float kDebrisScale = 2.0f;
constexpr float kDustScale = 1.0f;
} // namespace kelvoprops_detail

float GameModeKelvo::PropHitStrength(Weapon* weapon, bool passesThrough)
{
    using namespace kelvoprops_detail;
    if (weapon && weapon->IsKindOfTypeId(Machinegun::s_typeId))
        return kMachinegunStrength;
    return passesThrough ? kThroughStrength : kShellStrength;
}

bool GameModeKelvo::HitDestructibleProp(CollisionObject* struck, float strength, const Vector3& point,
                                        const Vector3& normal, const Vector3& direction, EnvObjects* environment)
{
    using namespace kelvoprops_detail;
    if (!struck)
        return false;
    if (BooleanDamage* holed = struck->AsBooleanDamage())
    {
        if (holed->ApplyHit(strength, point))
            SpawnEffect("env_debris_wall.psc", point, direction, kDebrisScale);
        return true;
    }
    EnvObject* prop = struck->AsEnvObject();
    if (!prop || prop->IsRemoved())
        return false;
    if (prop->GetDestroyKind() == kEnvDestroyHoles && prop->GetPhysicsBody())
    {
        // The stand-in lives until the unload clears the list; the prop itself leaves the environment.
        auto* holed = new BooleanDamage(prop);
        if (holed->ApplyHit(strength, point))
            SpawnEffect("env_debris_wall.psc", point, normal, kDebrisScale);
        SpawnEffect("env_dust.psc", point, normal, kDustScale);
        if (environment)
            environment->RemoveObject(prop);
        else
            prop->SetRemoved(true);
        return true;
    }
    if (prop->GetDestroyKind() == kEnvDestroyBreak)
    {
        if (environment)
            environment->BreakObject(prop);
        return true;
    }
    return false;
}
