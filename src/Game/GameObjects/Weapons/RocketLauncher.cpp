/*
 * Turns a fire order into one flying rocket. The lowered clip count picks the launch node, the
 * start and velocity come from the caller or from the gun's own pose, and the rocket joins the
 * live projectiles before ammunition, reload and shot effects are dealt with. SetGunPart supplies
 * the nodes and the mesh; without a rocket part the start stays at the owner's muzzle.
 */
#include "Game/GameObjects/Weapons/RocketLauncher.h"

#include "Game/Configs/ProjectileParams.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPartWeapons.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "Game/GameObjects/Weapons/RocketProjectile.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/SoundServices.h"

KV_RCLASS_IMPLEMENT(RocketLauncher, ProjectileGun)

RocketLauncher::RocketLauncher(WeaponCfg* config) : ProjectileGun(config) {}

RocketLauncher::~RocketLauncher() { DebugLog("\nROCKET LAUNCHER DESTRUCTOR %p", static_cast<void*>(this)); }

void RocketLauncher::SetGunPart(TankAsmPart* part)
{
    gunPart = part;
    rocketPart = part ? part->AsRocket() : nullptr;
    rocketMesh = rocketPart ? rocketPart->GetFirstRocketMesh() : nullptr;
}

Projectile* RocketLauncher::FireProjectile(const Vector3* position, const Vector3* velocity, bool replicate)
{
    // Lowered first, because the new count picks the node: a clip of 4 drops to 3, and 3 is the
    // index asked for.
    --shotsInClip;
    // A shot from an empty clip (a peer's late rocket) still names a real node.
    const int node = TankAsmShotIndex(shotsInClip, GetClipSize());
    Vector3 start;
    Vector3 speed;
    if (position && velocity)
    {
        start = *position;
        speed = *velocity;
    }
    else
    {
        // The gun faces along its negative z axis. This pose is the fallback that the owner's
        // muzzle may replace.
        Vector3 direction = m_worldMatrix.GetColumn3(2) * -1.0f;
        start = m_worldMatrix.GetTranslation();
        if (owner)
            owner->GetWeaponMuzzle(this, start, direction, 0);
        if (rocketPart)
            if (const Matrix* local = rocketPart->GetMuzzleTransform(node))
            {
                Matrix base;
                GetBaseTransform(base);
                const Matrix placed = Matrix::Multiply(base, Matrix::Multiply(*rocketPart->GetSecondMatrix(), *local));
                // Only the place comes from the node; the direction stays as the owner's muzzle
                // gave it.
                start = placed.GetTranslation();
            }
        speed = SpreadDirection(direction) * m_config->bulletSpeed_mpers;
    }

    GameMode* mode = GetCurrentGameMode();
    // Told before the ammunition check, so the shot is announced even when no rocket is made here.
    // The speed sent already contains the spread.
    if (replicate && mode && mode->GetGameListener())
        mode->GetGameListener()->OnNewMissile(owner, this, start, speed, GetShotsInClipByte());

    if (!selectedAmmo)
        return nullptr;

    auto* rocket = new RocketProjectile(start, speed);
    rocket->SetParams(selectedAmmo);
    // Must come before SetGun, which looks at this object's zoom view to decide whether the rocket
    // gets a flame.
    rocket->SetIgnoreObject(owner);
    rocket->SetGun(this);
    rocket->SetRocketMesh(rocketMesh);
    AddProjectile(rocket);

    if (selectedAmmo->amount > 0.0f)
        ConsumeAmmo(1);
    if (shotsInClip < 1)
        BeginReload();
    OnRocketFired(rocket);
    if (owner)
        owner->OnWeaponFired(this);
    return rocket;
}

void RocketLauncher::OnRocketFired(RocketProjectile* rocket)
{
    if (gunPart)
        gunPart->OnShot(1.0f, TankAsmShotIndex(shotsInClip, GetClipSize()));
    else
        KV_ERROR_MSG(false, "Proj Weapon with no partgun");
    if (owner && rocket && owner->GetDistanceSqToCamera() <= kGunShotHearingDistanceSq)
        GetSoundServices().PlayWeaponShotAt(kRocketLaunchSound, rocket->position);
}
