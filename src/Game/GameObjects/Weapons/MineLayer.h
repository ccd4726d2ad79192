#pragma once
// MineLayer: the tank's mine dispenser. An entry with a throw value of about 0 drops the mine at the middle
// of the tank's rear end; a larger one hurls it from the mine part's launch node in a tumbling arc. No flash,
// no sound. The mines themselves (falling, riding, arming, triggering) are MineProjectile.h's.
// Main thread only.
#include "Game/GameObjects/Weapons/ProjectileGun.h"

class MineProjectile;
class TankAsmPartMine;

constexpr float kMineDroppedThrow = 0.001f; // throw values up to this drop the mine
constexpr float kMineThrownDisplay = 0.1f;  // throw values above this show as a thrown mine

class MineLayer : public ProjectileGun
{
    KV_RCLASS_DECLARE(MineLayer, ProjectileGun)

public:
    explicit MineLayer(WeaponCfg* config = nullptr) : ProjectileGun(config) {}

    // 6 for a thrown mine, 5 for a dropped one or without a selection.
    int GetAmmoKind2() override;
    // 5 for a thrown mine, 4 for a dropped one or without a selection.
    int GetFireKind() override;
    // Without ammunition nothing happens (the clip is untouched); velocity is the launch direction.
    Projectile* FireProjectile(const Vector3* position, const Vector3* direction, bool replicate) override;
    void SetGunPart(TankAsmPart* part) override;
    virtual void OnMineLaid(MineProjectile* /*mine*/) {}

    // The selected entry's throw value; below 0 counts as 0.
    float GetThrowValue() const;

    TankAsmPartMine* minePart = nullptr; // not owned
};
