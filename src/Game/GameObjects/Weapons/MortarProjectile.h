#pragma once
// MortarProjectile: one mortar shell. It is not drawn in flight: it waits out "bulletTTL_s" at its scattered
// impact point (a shrinking bullseye marks the ground there), and in its last 0.3 s falls straight down and
// stops on the first surface met from above. Its gun (MortarGun::HandleProjectileContact) steps it and
// reports the hit. Owned by the live projectile list; the bullseye belongs to the effect manager and is only
// stopped and forgotten here.
#include "SDK/GameObjects/Weapon/Projectile.h"
#include "SDK/effect/particles/PSystem.h"

class WeaponCfg;

constexpr float kMortarFallWindow = 0.3f;   // seconds of visible fall at the end of the flight
constexpr float kMortarLifeFactor = 1.2f;   // time to live, as a multiple of "bulletTTL_s"
constexpr float kMortarTestSpacing = 10.0f; // metres of fall between two ray tests
constexpr const char* kMortarBullseyeEffect = "bullseye.psc";

class MortarProjectile : public Projectile, public PSystemDeathObserver
{
public:
    // Scatters the impact point within the configuration's spread radius around target.
    MortarProjectile(const Vector3& target, WeaponCfg* configuration);
    ~MortarProjectile() override;

    // Counts down; in the fall window moves and tests the ground; returns what it struck, else null.
    CollisionObject* Update() override;
    void Draw() override {}
    void OnPSystemDeath(PSystem* system) override;

    bool falling = false;
    float countdown = 0.0f; // seconds of flight left
    float fallWindow = kMortarFallWindow;
    Vector3 impactPoint;
    Vector3 lastTestPoint;
    WeaponCfg* configuration = nullptr; // not owned
    PSystem* bullseye = nullptr;        // not owned; null when none or when it died
};
