#pragma once
// CardDataParams: the 77 numbers a card contributes to a tank, in one fixed order (the order of a card
// file's keys, of the dump and of every loop over them). A card definition holds the block at level 1 and
// at level 100; InterpolateCardParams gives the block at any level between. Blocks of several cards are
// combined attribute by attribute by each card's "ops" text (CombineCardValues).
//
// Ops text: entries "key=code" separated by blanks or commas ("mass_t=B2, *=M"); "*" stands for every
// attribute the text does not name. Codes: B1 B2 (summands of base groups 1 and 2), M1 M2 (factors of
// those groups), M (overall factor), B (flat bonus), OV (override).
#include <cstdint>

constexpr int CARD_PARAM_COUNT = 77;
// Combination of more blocks than this uses the first ones only (fixed local storage).
constexpr int MAX_COMBINED_CARDS = 128;
// Ops keys and codes keep at most this many characters.
constexpr int MAX_OPS_TOKEN = 127;

// Key stems, in block order.
extern const char* const kCardParamKeys[CARD_PARAM_COUNT];

enum ECardParam
{
    CARD_PARAM_MASS = 0,
    CARD_PARAM_LIFE = 1,
    CARD_PARAM_FRONT_ARMOR = 2, // frontArmor_mm
    CARD_PARAM_POWER = 6, // power_hp
    CARD_PARAM_MAX_SPEED = 7, // maxSpeed_mpers
    CARD_PARAM_MAX_BCK_SPEED = 8, // maxBckSpeed_mpers
    CARD_PARAM_ROT_SPEED = 9, // rotSpeed_degpersec
    CARD_PARAM_STEALTH = 11, // stealthVal_percent
    CARD_PARAM_DETECTION = 12, // detectionVal_percent
    CARD_PARAM_ACCURACY_MIN = 15, // accuracyMin_mperm
    CARD_PARAM_ACCURACY_MAX = 16, // accuracyMax_mperm
    CARD_PARAM_AIMING = 17, // aiming_s
    CARD_PARAM_DAMAGE = 18, // damage_hp
    CARD_PARAM_SPLASH_DAMAGE = 19, // splashDamage_hp
    CARD_PARAM_SPLASH_RADIUS = 20, // splashRadius_m
    CARD_PARAM_COL_RANGE = 21, // col_range
    CARD_PARAM_LIMIT_GUN_Y_DOWN = 22, // limitGunYDown_deg
    CARD_PARAM_LIMIT_GUN_Y_UP = 23, // limitGunYUp_deg
    CARD_PARAM_LIMIT_GUN_Z = 24, // limitGunZ_deg_symmetrical
    CARD_PARAM_LOCK_DIST = 25, // lockDist_m
    CARD_PARAM_PENETRATION = 26, // penetration_mm
    CARD_PARAM_RELOAD = 27, // reload_s
    CARD_PARAM_MAG_SIZE = 28, // magSize_int
    CARD_PARAM_SECONDS_PER_ROUND = 29, // seconds_per_round
    CARD_PARAM_BULLET_SPEED = 30, // bulletSpeed_mpers
    CARD_PARAM_BULLET_TTL = 31, // bulletTTL_s
    CARD_PARAM_SHAKE_ON_HIT = 32, // shakeOnHit_bool
    CARD_PARAM_HARD_TERRAIN = 33, // hardTerrain_percent
    CARD_PARAM_MED_TERRAIN = 34, // medTerrain
    CARD_PARAM_SOFT_TERRAIN = 35, // softTerrain
    CARD_PARAM_SUSP_TRAVEL = 36, // suspTravel
    CARD_PARAM_SUSP_FORCE = 37, // suspForce
    CARD_PARAM_SUSP_COMPRESSION = 38, // suspCompression
    CARD_PARAM_SUSP_DAMPING = 39, // suspDamping
    CARD_PARAM_SUSP_STIFFNESS = 40, // suspStiffness
    CARD_PARAM_FRICTION_SLIP = 41, // frictionSlip
    CARD_PARAM_ROT_SPEED_TURRET = 48, // rotSpeedTurret
    CARD_PARAM_MAX_BREAK_POWER = 60, // maxBreakPower
    CARD_PARAM_POWER_RESPONSE = 61, // powerResponseCoef
    CARD_PARAM_TTL_BIAS = 62, // ttlBias
    CARD_PARAM_ZOOM_LEVEL = 63, // zoomLevel
    CARD_PARAM_ROT_HELPER = 65, // rotHelperCoef
    CARD_PARAM_BULLET_LERP = 66, // bulletLerp
    CARD_PARAM_WEAPON_FIRE_TYPE = 67, // weaponFireType
    CARD_PARAM_WEAPON_AIM_TYPE = 68, // weaponAimType
    CARD_PARAM_CARD_PRICE = 69,
    CARD_PARAM_INSTALL_COST = 70,
    CARD_PARAM_REMOVE_COST = 71,
};

enum ECardOp
{
    CARD_OP_B1 = 0,
    CARD_OP_B2 = 1,
    CARD_OP_M1 = 2,
    CARD_OP_M2 = 3,
    CARD_OP_M = 4,
    CARD_OP_B = 5,
    CARD_OP_OV = 6,
};

class CardDataParams
{
public:
    virtual ~CardDataParams() = default;
    // Copies the 77 attributes; nothing else.
    virtual void CopyFrom(const CardDataParams& other);
    // One line per attribute, "<stem padded to 40>=%8.3f\n", into buffer (at most size bytes with the
    // terminating zero; lines that do not fit are left out). Returns the characters written.
    virtual int Dump(char* buffer, int size) const;

    // mass_t and life_hp 0, every other attribute 1.0 (what a card file's missing key means).
    void Reset();
    // Every attribute 0 (parameter sets of stacks start here).
    void SetZero();

    float values[CARD_PARAM_COUNT] = {};
};

// Bytes a Dump of a whole block needs (77 lines of 50 characters, and the terminating zero).
constexpr int CARD_PARAMS_DUMP_SIZE = CARD_PARAM_COUNT * 50 + 1;

// The index of a key stem, or -1.
int FindCardParam(const char* key);

// One attribute between its level-1 value a and level-100 value b at a level already in 1..100: the same
// factor at every level step.
float InterpolateCardValue(float a, float b, float level);
// Every attribute at level (clamped to 1..100); equal level-1 and level-100 values stay as they are.
void InterpolateCardParams(const CardDataParams& level1, const CardDataParams& level100, float level,
                           CardDataParams& out);

// The code an ops text gives the attribute key: the first entry naming it exactly, else the last "*"
// entry before it, else B1. A null text or an unknown code is reported and counts as B1.
int FindCardOp(const char* ops, const char* key);
// values[i] combined by ops[i]; 0 for no values.
float CombineCardValues(const float* values, int count, const char* key, const char* const* ops);
// Each attribute combined over the blocks into out.
void CombineCardParams(int count, const CardDataParams* const* blocks, const char* const* ops,
                       CardDataParams& out);
