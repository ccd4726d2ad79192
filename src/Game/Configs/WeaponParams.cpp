/*
 * Keeps one weapon's combined card values and turns them into the weapon record embedded beside
 * them. SetupWeaponCfg names the set, copies the template record over the embedded one, then lets
 * WeaponCfgFromWeaponParams overwrite the fields the cards supply. Projectile sets are created on
 * demand, belong to this object and are deleted with it.
 */
#include "Game/Configs/WeaponParams.h"

#include "Game/Configs/ProjectileParams.h"

#include <cmath>

WeaponParams::~WeaponParams() { DeleteProjectileParams(); }

void WeaponParams::SetName(const char* text)
{
    GameCardParams::SetName(text);
    weaponCfg.SetName(text);
}

ProjectileParams* WeaponParams::GetProjectileParams(CardCfg* card)
{
    // Matching is by pointer, so two card objects with equal contents get separate sets.
    for (ProjectileParams* projectile : projectiles)
        if (projectile->card == card)
            return projectile;
    ProjectileParams* projectile = new ProjectileParams();
    projectile->weapon = this;
    projectile->SetCard(card);
    projectiles.Add(projectile);
    return projectile;
}

void WeaponParams::DeleteProjectileParams()
{
    for (int i = projectiles.Length() - 1; i >= 0; --i)
        delete projectiles[i];
    // Emptying the list lets the destructor run after an explicit call without deleting a set
    // twice.
    projectiles.Clear();
}

void WeaponParams::SetupWeaponCfg()
{
    SetName("primaryWeapon");
    // Without the template the record keeps its defaults: the card values below still make a usable gun.
    if (WeaponCfg* record = WeaponMgr::GetInstance().FindWeapon(WEAPON_TEMPLATE_RECORD))
        weaponCfg.CopyFrom(*record);
    // Has to follow the template copy, which would otherwise overwrite the card values.
    WeaponCfgFromWeaponParams(weaponCfg, *this);
}

namespace weapon_params
{
// Rounded to the nearest integer; values no int holds are bounded first.
int RoundToInt(float v)
{
    // Only a NaN differs from itself; it becomes 0.
    if (!(v == v))
        return 0;
    const float r = std::round(v);
    // 2147483520 is the largest float below 2^31; the next one up would overflow the cast.
    if (r >= 2147483520.0f)
        return INT32_MAX;
    if (r <= -2147483520.0f)
        return INT32_MIN;
    return static_cast<int>(r);
}

int CeilToInt(float v) { return RoundToInt(std::ceil(v)); }
} // namespace weapon_params

void WeaponCfgFromWeaponParams(WeaponCfg& cfg, const WeaponParams& p)
{
    using namespace weapon_params;
    const float* v = p.values;
    cfg.SetName(p.GetName());
    cfg.weaponHash = p.weaponSubtype;
    cfg.bulletSpeed_mpers = v[CARD_PARAM_BULLET_SPEED];
    cfg.damage_hp = v[CARD_PARAM_DAMAGE];
    cfg.penetration_mm = v[CARD_PARAM_PENETRATION];
    cfg.shakeCamOnHit = v[CARD_PARAM_SHAKE_ON_HIT];
    cfg.accuracyMin_mperm = static_cast<float>(static_cast<double>(v[CARD_PARAM_ACCURACY_MIN]) * 0.001);
    cfg.accuracyMax_mperm = static_cast<float>(static_cast<double>(v[CARD_PARAM_ACCURACY_MAX]) * 0.001);
    cfg.aiming_s = v[CARD_PARAM_AIMING];
    cfg.lockDist_m = v[CARD_PARAM_LOCK_DIST];
    cfg.rotSpeedTurret = v[CARD_PARAM_ROT_SPEED_TURRET];
    cfg.seconds_per_round = v[CARD_PARAM_SECONDS_PER_ROUND];
    cfg.col_range = v[CARD_PARAM_COL_RANGE];
    cfg.ttlBias = v[CARD_PARAM_TTL_BIAS];
    cfg.bulletTTL_s = v[CARD_PARAM_BULLET_TTL];
    cfg.bulletLerp = v[CARD_PARAM_BULLET_LERP];
    cfg.reloadTime = v[CARD_PARAM_RELOAD];
    cfg.sound_id = 0;
    // The two cut-offs are independent: radius 3 with damage 5 keeps the radius and gets damage 0.
    cfg.splashRadius_m = v[CARD_PARAM_SPLASH_RADIUS] > 1.0f ? v[CARD_PARAM_SPLASH_RADIUS] : 0.0f;
    cfg.splashDamage_hp = v[CARD_PARAM_SPLASH_DAMAGE] > 5.0f ? v[CARD_PARAM_SPLASH_DAMAGE] : 0.0f;
    // A fraction counts as a whole round: 4.2 gives 5.
    cfg.magSize_int = CeilToInt(v[CARD_PARAM_MAG_SIZE]);
    // The string is freed with delete[], so the record owns it; the null keeps it from being freed
    // again.
    delete[] cfg.file;
    cfg.file = nullptr;
    cfg.weaponFireType = RoundToInt(v[CARD_PARAM_WEAPON_FIRE_TYPE]);
    cfg.weaponAimingType = RoundToInt(v[CARD_PARAM_WEAPON_AIM_TYPE]);
    cfg.Derive();
}
