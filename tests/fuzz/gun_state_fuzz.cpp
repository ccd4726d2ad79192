// Reads a projectile gun's network state (the full block, then updates with and without the shot count)
// from the input into a gun with three ammunition entries. Whatever arrives, the gun must stay sound: the
// shots within its clip, the selection one of its entries or none, the aim a finite unit vector; and no
// read may pass the end of the input.
#include "Game/Configs/ProjectileParams.h"
#include "Game/GameObjects/Weapons/LiveProjectiles.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/utils/DataBuffer.h"
#include "FuzzSupport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace
{
void CheckGunState(ProjectileGun& gun, int clip)
{
    if (gun.shotsInClip < 0 || gun.shotsInClip > clip)
        abort();
    if (gun.selectedAmmo && !gun.ammoTypes.Contains(gun.selectedAmmo))
        abort();
    const Vector3& a = gun.aimDirection;
    const float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
    if (!std::isfinite(length) || std::fabs(length - 1.0f) > 1e-3f)
        abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    static WeaponCfg config;
    config.magSize_int = 3;
    static ProjectileParams entries[3];
    ProjectileGun gun(&config);
    for (ProjectileParams& entry : entries)
        gun.AddAmmoType(&entry);

    DataBuffer reader(static_cast<const void*>(data), static_cast<int>(size));
    gun.ReadFullState(reader, false);
    CheckGunState(gun, 3);
    for (int round = 0; round < 64 && !reader.Failed() && reader.GetPos() < static_cast<int>(size); ++round)
    {
        gun.ReadUpdate(reader, (round & 1) == 0);
        CheckGunState(gun, 3);
    }
    if (reader.GetPos() > static_cast<int>(size))
        abort();
    DeleteAllProjectiles();
    return 0;
}
