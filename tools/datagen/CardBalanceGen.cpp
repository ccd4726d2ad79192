// The sample cards' balance: every value a build formula or a damage rule reads is set by the card kind
// that carries it, and every other card of a build holds the neutral value there, so that a build's value
// is its carrier's and not the count of its cards (a value a card file leaves out reads 1, and the build
// sums them). The numbers are placeholder balance, measured by the balance bench (bench/balance_bench.cpp):
// at level 1 a hull has 1200 hit points and a cannon shell takes 65 to 80 of them (a sample tank survives
// some fifteen flank hits), a critical adds a quarter and comes on one hit in ten or so.
#include "CardBalanceGen.h"

#include "Game/Configs/CardDataCfg.h"

#include <cstdint>
#include <cstring>

namespace
{
// The card kinds that carry values, one bit each.
enum CardCarrier : uint32_t
{
    CARRY_CLASS = 1u << 0,
    CARRY_BODY = 1u << 1,
    CARRY_TURRET = 1u << 2,
    CARRY_TRACKS = 1u << 3,
    CARRY_ENGINE = 1u << 4,
    CARRY_CANNON = 1u << 5,  // guns firing shells
    CARRY_ROCKETS = 1u << 6, // rocket launchers
    CARRY_SECONDARY = 1u << 7,
    CARRY_SHELL = 1u << 8, // the cannons' ammunition (AP, APCR, HEAT)
    CARRY_AMMO = 1u << 9,  // the other ammunition (rockets, mortar shells, mines)
};
constexpr uint32_t CARRY_WEAPON = CARRY_CANNON | CARRY_ROCKETS | CARRY_SECONDARY;
constexpr uint32_t CARRY_ANY_AMMO = CARRY_SHELL | CARRY_AMMO;

uint32_t CarrierOf(int type, int subtype)
{
    switch (type)
    {
    case CARD_CLASS: return CARRY_CLASS;
    case CARD_BODY: return CARRY_BODY;
    case CARD_TURRET: return CARRY_TURRET;
    case CARD_TRACKS: return CARRY_TRACKS;
    case CARD_ENGINE: return CARRY_ENGINE;
    case CARD_GUN: return subtype == WPN_ROCKETS ? CARRY_ROCKETS : CARRY_CANNON;
    case CARD_SECWPN: return CARRY_SECONDARY;
    case CARD_PROJECTILE: return subtype == PROJ_PRIMARY ? CARRY_SHELL : CARRY_AMMO;
    default: return 0;
    }
}

// Card value indices the Parts give no named constant.
constexpr int kHullArmourFirst = CARD_PARAM_FRONT_ARMOR; // front, side, rear, top and bottom
constexpr int kTurretArmourFirst = 43;                   // the same four of the turret
constexpr int kRadarDistParam = 10;                      // radarDist_m, hundreds of metres
constexpr int kCriticalChanceParam = 13;                 // criticalChances_percent
constexpr int kShakeOnHitParam = CARD_PARAM_SHAKE_ON_HIT;
constexpr int kCritTracksParam = 49; // an ammunition's slow-down, seconds
constexpr int kCritGunParam = 50;    // an ammunition's extra-damage factor of a critical
constexpr int kCritEngineParam = 52; // an ammunition's fire value
constexpr int kWeaponRecoilParam = 75;

// Each value the formulas read and the kinds that carry it. The other cards of a build hold 0 there, where
// their ops add the value (a card that scales the build keeps its neutral 1).
struct CarriedValue
{
    int param;
    uint32_t carriers;
};
constexpr CarriedValue kCarriedValues[] = {
    {CARD_PARAM_LIFE, CARRY_BODY},
    {kHullArmourFirst, CARRY_BODY}, {kHullArmourFirst + 1, CARRY_BODY}, {kHullArmourFirst + 2, CARRY_BODY},
    {kHullArmourFirst + 3, CARRY_BODY},
    {kTurretArmourFirst, CARRY_TURRET}, {kTurretArmourFirst + 1, CARRY_TURRET}, {kTurretArmourFirst + 2, CARRY_TURRET},
    {kTurretArmourFirst + 3, CARRY_TURRET},
    {kRadarDistParam, CARRY_BODY},
    {CARD_PARAM_STEALTH, CARRY_CLASS}, {CARD_PARAM_DETECTION, CARRY_CLASS},
    {CARD_PARAM_POWER, CARRY_ENGINE}, {CARD_PARAM_MAX_SPEED, CARRY_ENGINE}, {CARD_PARAM_MAX_BCK_SPEED, CARRY_ENGINE},
    {CARD_PARAM_POWER_RESPONSE, CARRY_ENGINE},
    {CARD_PARAM_ROT_SPEED, CARRY_TRACKS | CARRY_BODY}, {CARD_PARAM_SUSP_TRAVEL, CARRY_TRACKS}, {CARD_PARAM_SUSP_FORCE, CARRY_TRACKS},
    {CARD_PARAM_SUSP_COMPRESSION, CARRY_TRACKS}, {CARD_PARAM_SUSP_DAMPING, CARRY_TRACKS},
    {CARD_PARAM_SUSP_STIFFNESS, CARRY_TRACKS}, {CARD_PARAM_FRICTION_SLIP, CARRY_TRACKS | CARRY_BODY},
    {CARD_PARAM_MAX_BREAK_POWER, CARRY_TRACKS | CARRY_BODY}, {CARD_PARAM_HARD_TERRAIN, CARRY_TRACKS | CARRY_BODY},
    {CARD_PARAM_MED_TERRAIN, CARRY_TRACKS | CARRY_BODY}, {CARD_PARAM_SOFT_TERRAIN, CARRY_TRACKS | CARRY_BODY},
    {CARD_PARAM_ROT_HELPER, CARRY_TRACKS},
    {CARD_PARAM_ROT_SPEED_TURRET, CARRY_TURRET | CARRY_BODY}, {CARD_PARAM_LIMIT_GUN_Y_DOWN, CARRY_TURRET},
    {CARD_PARAM_LIMIT_GUN_Y_UP, CARRY_TURRET}, {CARD_PARAM_LIMIT_GUN_Z, CARRY_TURRET},
    {CARD_PARAM_ZOOM_LEVEL, CARRY_TURRET},
    {CARD_PARAM_BULLET_SPEED, CARRY_WEAPON}, {CARD_PARAM_RELOAD, CARRY_WEAPON}, {CARD_PARAM_MAG_SIZE, CARRY_WEAPON},
    {CARD_PARAM_SECONDS_PER_ROUND, CARRY_WEAPON}, {CARD_PARAM_BULLET_TTL, CARRY_WEAPON},
    {CARD_PARAM_ACCURACY_MIN, CARRY_WEAPON}, {CARD_PARAM_ACCURACY_MAX, CARRY_WEAPON},
    {CARD_PARAM_AIMING, CARRY_WEAPON}, {CARD_PARAM_LOCK_DIST, CARRY_WEAPON}, {CARD_PARAM_BULLET_LERP, CARRY_WEAPON},
    {CARD_PARAM_WEAPON_FIRE_TYPE, CARRY_WEAPON}, {CARD_PARAM_WEAPON_AIM_TYPE, CARRY_WEAPON},
    {CARD_PARAM_TTL_BIAS, CARRY_WEAPON}, {kShakeOnHitParam, CARRY_WEAPON}, {kWeaponRecoilParam, CARRY_WEAPON},
    {CARD_PARAM_DAMAGE, CARRY_WEAPON | CARRY_ANY_AMMO},
    {CARD_PARAM_PENETRATION, CARRY_ROCKETS | CARRY_ANY_AMMO},
    {CARD_PARAM_SPLASH_DAMAGE, CARRY_ROCKETS | CARRY_SECONDARY | CARRY_ANY_AMMO},
    {CARD_PARAM_SPLASH_RADIUS, CARRY_ROCKETS | CARRY_SECONDARY | CARRY_ANY_AMMO},
    {kCriticalChanceParam, CARRY_ANY_AMMO}, {kCritGunParam, CARRY_ANY_AMMO}, {kCritEngineParam, CARRY_ANY_AMMO},
    {kCritTracksParam, CARRY_ANY_AMMO},
};

// A value of one card, the same at every level.
struct CardValue
{
    const char* card;
    int param;
    float value;
};
constexpr CardValue kCardValues[] = {
    // Detection and stealth scale how far a tank sees and how hard it is to see (1 the norm): a tank finds a
    // moving enemy within some 200 m and sees along its gun 35 to 45 degrees wide, a scout widest.
    {"ClassScout", CARD_PARAM_DETECTION, 9.0f}, {"ClassScout", CARD_PARAM_STEALTH, 1.4f},
    {"ClassLight", CARD_PARAM_DETECTION, 8.5f}, {"ClassLight", CARD_PARAM_STEALTH, 1.2f},
    {"ClassMedium", CARD_PARAM_DETECTION, 8.0f}, {"ClassMedium", CARD_PARAM_STEALTH, 1.0f},
    {"ClassHeavy", CARD_PARAM_DETECTION, 7.0f}, {"ClassHeavy", CARD_PARAM_STEALTH, 0.8f},
    {"ClassDestroyerLight", CARD_PARAM_DETECTION, 8.5f}, {"ClassDestroyerLight", CARD_PARAM_STEALTH, 1.3f},
    {"ClassDestroyerMedium", CARD_PARAM_DETECTION, 8.0f}, {"ClassDestroyerMedium", CARD_PARAM_STEALTH, 1.1f},
    {"ClassDestroyerHeavy", CARD_PARAM_DETECTION, 7.0f}, {"ClassDestroyerHeavy", CARD_PARAM_STEALTH, 0.9f},
    // What a hull turns at without its tracks and traverses at without its turret: the tracks' and the
    // turret's own values override these while the parts are on (a part knocked off switches its card off).
    {"T10_Body", CARD_PARAM_ROT_SPEED, 15.0f}, {"D10_Body", CARD_PARAM_ROT_SPEED, 12.0f},
    {"T10_Body", CARD_PARAM_ROT_SPEED_TURRET, 10.0f}, {"D10_Body", CARD_PARAM_ROT_SPEED_TURRET, 8.0f},
    // The grip and brakes a hull keeps without its tracks (the tracks' own override them while they are on):
    // a tank whose tracks were knocked off stands where it is instead of sliding on.
    {"T10_Body", CARD_PARAM_FRICTION_SLIP, 1.0f}, {"D10_Body", CARD_PARAM_FRICTION_SLIP, 1.0f},
    {"T10_Body", CARD_PARAM_MAX_BREAK_POWER, 30.0f}, {"D10_Body", CARD_PARAM_MAX_BREAK_POWER, 30.0f},
    {"T10_Body", CARD_PARAM_HARD_TERRAIN, 1.0f}, {"D10_Body", CARD_PARAM_HARD_TERRAIN, 1.0f},
    {"T10_Body", CARD_PARAM_MED_TERRAIN, 1.0f}, {"D10_Body", CARD_PARAM_MED_TERRAIN, 1.0f},
    {"T10_Body", CARD_PARAM_SOFT_TERRAIN, 1.0f}, {"D10_Body", CARD_PARAM_SOFT_TERRAIN, 1.0f},
    // The radar's reach, in hundreds of metres.
    {"T10_Body", kRadarDistParam, 4.0f}, {"D10_Body", kRadarDistParam, 3.5f},
    // Turrets: 10 degrees of depression, 25 of elevation, a free traverse (0) and the sight's zoom (thousandths).
    {"T28_Turret", CARD_PARAM_LIMIT_GUN_Y_DOWN, 10.0f}, {"T28_Turret", CARD_PARAM_LIMIT_GUN_Y_UP, 25.0f},
    {"T28_Turret", CARD_PARAM_LIMIT_GUN_Z, 0.0f}, {"T28_Turret", CARD_PARAM_ZOOM_LEVEL, 30.0f},
    {"T00_Turret", CARD_PARAM_LIMIT_GUN_Y_DOWN, 8.0f}, {"T00_Turret", CARD_PARAM_LIMIT_GUN_Y_UP, 30.0f},
    {"T00_Turret", CARD_PARAM_LIMIT_GUN_Z, 0.0f}, {"T00_Turret", CARD_PARAM_ZOOM_LEVEL, 30.0f},
    // The tracks' turning help (the physics' torque per unit of steering; the sample builds drive with 14).
    {"Tracks_Basic", CARD_PARAM_ROT_HELPER, 14.0f}, {"Tracks_Skirt", CARD_PARAM_ROT_HELPER, 14.0f},
    // Every weapon: no damage lost with flight time (a ttlBias of 100 or more), the camera shaken on a hit.
    // The mortar aims for 3 s, the mine layers for one; their lerp is the cannons'.
    {"Gun_Single", CARD_PARAM_TTL_BIAS, 100.0f}, {"Gun_Double", CARD_PARAM_TTL_BIAS, 100.0f},
    {"Sec_Mortar", CARD_PARAM_TTL_BIAS, 100.0f}, {"Sec_Mines", CARD_PARAM_TTL_BIAS, 100.0f},
    {"Sec_MineThrower", CARD_PARAM_TTL_BIAS, 100.0f},
    {"Gun_Single", kShakeOnHitParam, 1.0f}, {"Gun_Double", kShakeOnHitParam, 1.0f},
    {"Gun_Rocket", kShakeOnHitParam, 1.0f}, {"Sec_Mortar", kShakeOnHitParam, 1.0f},
    {"Sec_Mines", kShakeOnHitParam, 1.0f}, {"Sec_MineThrower", kShakeOnHitParam, 1.0f},
    {"Sec_Mortar", CARD_PARAM_AIMING, 3.0f}, {"Sec_Mines", CARD_PARAM_AIMING, 1.0f},
    {"Sec_MineThrower", CARD_PARAM_AIMING, 1.0f},
    {"Sec_Mortar", CARD_PARAM_BULLET_LERP, 32.0f}, {"Sec_Mines", CARD_PARAM_BULLET_LERP, 32.0f},
    {"Sec_MineThrower", CARD_PARAM_BULLET_LERP, 32.0f},
    // Ammunition. A cannon's damage is shared over its clip of three, so its level-1 shell does 150 / 3 times
    // the shell's factor (set with the shells' penetration): AP 75, APCR 65, HEAT 80 hit points. Only HEAT
    // splashes among the shells, a little (45 a clip, 3 m) and sets a small fire; the rockets, mortar
    // shells and mines take their blast from their weapon's card and hold none of their own.
    {"AP", CARD_PARAM_SPLASH_DAMAGE, 0.0f}, {"AP", CARD_PARAM_SPLASH_RADIUS, 0.0f},
    {"APCR", CARD_PARAM_SPLASH_DAMAGE, 0.0f}, {"APCR", CARD_PARAM_SPLASH_RADIUS, 0.0f},
    {"HEAT", CARD_PARAM_SPLASH_DAMAGE, 45.0f}, {"HEAT", CARD_PARAM_SPLASH_RADIUS, 3.0f},
    {"MISSILE", CARD_PARAM_SPLASH_DAMAGE, 0.0f}, {"MISSILE", CARD_PARAM_SPLASH_RADIUS, 0.0f},
    {"MORTAR", CARD_PARAM_SPLASH_DAMAGE, 0.0f}, {"MORTAR", CARD_PARAM_SPLASH_RADIUS, 0.0f},
    {"MINE", CARD_PARAM_SPLASH_DAMAGE, 0.0f}, {"MINE", CARD_PARAM_SPLASH_RADIUS, 0.0f},
    // The rockets' penetration is their launcher's; a mortar shell or a mine pierces no armour directly
    // (its blast does the harm).
    {"MISSILE", CARD_PARAM_PENETRATION, 0.0f}, {"MORTAR", CARD_PARAM_PENETRATION, 0.0f},
    {"MINE", CARD_PARAM_PENETRATION, 0.0f},
    // Criticals: the chance in percent and the extra-damage factor; the fire value burns a fifth of itself a
    // second for 5 s; a mine slows the tank it strikes for 4 s.
    {"AP", kCriticalChanceParam, 10.0f},     {"AP", kCritGunParam, 0.25f},     {"AP", kCritEngineParam, 0.0f},
    {"APCR", kCriticalChanceParam, 12.0f},   {"APCR", kCritGunParam, 0.25f},   {"APCR", kCritEngineParam, 0.0f},
    {"HEAT", kCriticalChanceParam, 8.0f},    {"HEAT", kCritGunParam, 0.25f},   {"HEAT", kCritEngineParam, 15.0f},
    {"MISSILE", kCriticalChanceParam, 8.0f}, {"MISSILE", kCritGunParam, 0.25f}, {"MISSILE", kCritEngineParam, 10.0f},
    {"MORTAR", kCriticalChanceParam, 5.0f},  {"MORTAR", kCritGunParam, 0.25f}, {"MORTAR", kCritEngineParam, 10.0f},
    {"MINE", kCriticalChanceParam, 0.0f},    {"MINE", kCritGunParam, 0.0f},    {"MINE", kCritEngineParam, 0.0f},
    {"AP", kCritTracksParam, 0.0f},          {"APCR", kCritTracksParam, 0.0f}, {"HEAT", kCritTracksParam, 0.0f},
    {"MISSILE", kCritTracksParam, 0.0f},     {"MORTAR", kCritTracksParam, 0.0f}, {"MINE", kCritTracksParam, 4.0f},
};

bool IsSummand(const char* ops, const char* key)
{
    if (!ops)
        return true;
    const int op = FindCardOp(ops, key);
    return op == CARD_OP_B1 || op == CARD_OP_B2 || op == CARD_OP_B;
}

void SetBoth(CardDataCfg& card, int param, float level1, float level100)
{
    card.level1.values[param] = level1;
    card.level100.values[param] = level100;
}
} // namespace

void SetCardBalanceValues(CardDataCfg& card)
{
    const char* name = card.name ? card.name : "";
    const uint32_t carrier = CarrierOf(card.type, card.subtype);
    const char* ops = card.ops && card.ops[0] ? card.ops : nullptr;
    for (const CarriedValue& v : kCarriedValues)
        if (!(v.carriers & carrier) && IsSummand(ops, kCardParamKeys[v.param]))
            SetBoth(card, v.param, 0.0f, 0.0f);
    for (const CardValue& v : kCardValues)
        if (std::strcmp(v.card, name) == 0)
            SetBoth(card, v.param, v.value, v.value);
}
