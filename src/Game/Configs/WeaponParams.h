#pragma once
// WeaponParams: the parameter set of one of a tank build's weapons: its combined card attributes, its weapon
// kind, the projectile sets of its ammunition (owned, found again by card object) and the weapon record a
// match builds the weapon from (embedded, filled by SetupWeaponCfg).
#include "Game/Configs/GameCardParams.h"
#include "SDK/DataStructures/Array.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"

#include <cstdint>

class CardCfg;
class ProjectileParams;

// The weapon record every card-built weapon starts from.
constexpr const char* WEAPON_TEMPLATE_RECORD = "projectilegun_1";

class WeaponParams : public GameCardParams
{
public:
    WeaponParams() = default;
    ~WeaponParams() override;

    // Names the set and its weapon record alike.
    void SetName(const char* text) override;
    // The projectile set of that very card object; a new one (owned, appended) when there is none.
    virtual ProjectileParams* GetProjectileParams(CardCfg* card);
    // Deletes every projectile set, last first.
    virtual void DeleteProjectileParams();
    // Names the set "primaryWeapon", copies the weapon manager's template record into the embedded record
    // (defaults kept when there is none) and fills it from this set (WeaponCfgFromWeaponParams).
    void SetupWeaponCfg();

    int32_t weaponSubtype = 0; // a WeaponClassCode, set by the stack from the weapon card
    Array<ProjectileParams*> projectiles;
    WeaponCfg weaponCfg;
};

// Fills a weapon record from a weapon's parameter set, then Derive; fields the set does not give keep the
// values copied before. Accuracies are in millimetres per metre in the set, metres per metre in the record.
void WeaponCfgFromWeaponParams(WeaponCfg& cfg, const WeaponParams& params);
