#pragma once
// EnvWeapon: a weapon that never fires. Mines name one as the weapon of their impacts, so the game mode
// takes damage and splash from its configuration. Two global ones exist: GetMineWeapons makes them on
// first use ("landmine_1" and "watermine_1"); the game mode deletes them when a match unloads.
#include "SDK/GameObjects/Weapon/Weapon.h"

class EnvWeapon : public Weapon
{
    KV_RCLASS_DECLARE(EnvWeapon, Weapon)

public:
    explicit EnvWeapon(WeaponCfg* config = nullptr) : Weapon(config) {}

    bool IsReady() override { return true; }
    float GetReadyFraction() override { return 1.0f; }
    float GetTimeToReady() override { return 0.0f; }
    void SetTrigger(bool /*pressed*/) override {}
    void UpdateShots() override {}
    bool IsFiring() override { return false; }
    void ResetState() override {}
};

constexpr int MINE_WEAPON_COUNT = 2;
// Entry 0 the land mine's weapon, entry 1 the water mine's; made on first use.
EnvWeapon** GetMineWeapons();
// Deletes both (the next GetMineWeapons makes them again).
void DestroyMineWeapons();
