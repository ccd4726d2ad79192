#pragma once
// RocketLauncher: the tank's rocket pod. The clip is the set of rockets on the launcher; each shot leaves
// from the launch node of the rocket it uses (the last one first) and the part hides that rocket until the
// reload brings it back. No muzzle flash and no cannon sound: the rocket's own flame and the launch sound.
// Guided rockets (aiming type 2) steer toward the gunner's current aim line (RocketProjectile.h).
// Main thread only.
#include "Game/GameObjects/Weapons/ProjectileGun.h"

class Mesh;
class RocketProjectile;
class TankAsmPartRocket;

constexpr int kRocketLaunchSound = 7; // "tankrocket.wav" among the weapon shot sounds

class RocketLauncher : public ProjectileGun
{
    KV_RCLASS_DECLARE(RocketLauncher, ProjectileGun)

public:
    explicit RocketLauncher(WeaponCfg* config = nullptr);
    ~RocketLauncher() override;

    int GetFireKind() override { return 6; }
    // One rocket from the node of the clip's next rocket; the clip count drops even without ammunition,
    // which launches nothing (null).
    Projectile* FireProjectile(const Vector3* position, const Vector3* velocity, bool replicate) override;
    // A part that is no rocket part leaves the launcher without rocket nodes and meshes.
    void SetGunPart(TankAsmPart* part) override;
    // The part hides the rocket that left; the launch sound within hearing of the camera.
    virtual void OnRocketFired(RocketProjectile* rocket);

    TankAsmPartRocket* rocketPart = nullptr; // not owned
    Mesh* rocketMesh = nullptr;              // the part's rocket mesh for the flying rockets; not owned
};
