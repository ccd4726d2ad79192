/*
 * Lays mines as a gun whose shot is either thrown from the muzzle or dropped behind the owner,
 * depending on the selected ammo's throw value. FireProjectile finds the start, tells the network
 * listener, hands the new mine to the live list, then uses up ammo and begins a reload once the
 * clip is empty. The two kind getters split on the same value, but with their own threshold.
 */
#include "Game/GameObjects/Weapons/MineLayer.h"

#include "Game/Configs/ProjectileParams.h"
#include "Game/GameObjects/ObjectModels/TankAsm/TankAsmPart.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "Game/GameObjects/Weapons/MineProjectile.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Network/IGameListener.h"
#include "SDK/math/BoundingBox.h"

KV_RCLASS_IMPLEMENT(MineLayer, ProjectileGun)

float MineLayer::GetThrowValue() const
{
    const float value = selectedAmmo ? selectedAmmo->throwValue : 0.0f;
    return value > 0.0f ? value : 0.0f;
}

int MineLayer::GetAmmoKind2() { return selectedAmmo && GetThrowValue() > kMineThrownDisplay ? 6 : 5; }

int MineLayer::GetFireKind() { return selectedAmmo && GetThrowValue() > kMineThrownDisplay ? 5 : 4; }

void MineLayer::SetGunPart(TankAsmPart* part)
{
    gunPart = part;
    minePart = part ? part->AsMine() : nullptr;
}

Projectile* MineLayer::FireProjectile(const Vector3* position, const Vector3* direction, bool replicate)
{
    if (!selectedAmmo)
        return nullptr;
    --shotsInClip;

    Vector3 start = m_worldMatrix.GetTranslation();
    Vector3 heading = m_worldMatrix.GetColumn3(2) * -1.0f;
    if (position && direction)
    {
        start = *position;
        heading = *direction;
    }
    else if (owner)
        owner->GetWeaponMuzzle(this, start, heading, 0);

    GameMode* mode = GetCurrentGameMode();
    // Sent before the drop point is worked out, so the listener gets the muzzle's or the caller's
    // start, not the rear end.
    if (replicate && mode && mode->GetGameListener())
        mode->GetGameListener()->OnNewMissile(owner, this, start, heading, GetShotsInClipByte());

    const float throwValue = GetThrowValue();
    if (throwValue < kMineDroppedThrow && owner)
    {
        // The middle of the owner's rear end (its forward axis is -z).
        const float rear = owner->GetLocalBounds().GetSize().z * 0.5f;
        // Bounds 6 long in z put the mine 3 behind the owner's origin, turned and moved by its
        // transform.
        start = owner->GetTransform().TransformPoint(Vector3(0.0f, 0.0f, rear));
    }

    auto* mine = new MineProjectile(throwValue, start, heading);
    mine->SetParams(selectedAmmo);
    mine->SetIgnoreObject(owner);
    // Needed before the next walk, which deletes a projectile without a gun.
    mine->SetGun(this);
    AddProjectile(mine);

    if (selectedAmmo->amount > 0.0f)
        ConsumeAmmo(1);
    if (shotsInClip < 1)
        BeginReload();
    OnMineLaid(mine);
    if (owner)
        owner->OnWeaponFired(this);
    return mine;
}
