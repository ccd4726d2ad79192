#include "Game/Configs/CardDataParams.h"

#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

const char* const kCardParamKeys[CARD_PARAM_COUNT] = {
    "mass_t", "life_hp", "frontArmor_mm", "sideArmor_mm", "rearArmor_mm", "upDownArmor_mm", "power_hp",
    "maxSpeed_mpers", "maxBckSpeed_mpers", "rotSpeed_degpersec", "radarDist_m", "stealthVal_percent",
    "detectionVal_percent", "criticalChances_percent", "repair_s", "accuracyMin_mperm", "accuracyMax_mperm",
    "aiming_s", "damage_hp", "splashDamage_hp", "splashRadius_m", "col_range", "limitGunYDown_deg",
    "limitGunYUp_deg", "limitGunZ_deg_symmetrical", "lockDist_m", "penetration_mm", "reload_s", "magSize_int",
    "seconds_per_round", "bulletSpeed_mpers", "bulletTTL_s", "shakeOnHit_bool", "hardTerrain_percent",
    "medTerrain", "softTerrain", "suspTravel", "suspForce", "suspCompression", "suspDamping", "suspStiffness",
    "frictionSlip", "friction1", "frontArmorTurret_mm", "sideArmorTurret_mm", "rearArmorTurret_mm",
    "upDownArmorTurret_mm", "rammingDamage", "rotSpeedTurret", "critTracks", "critGun", "critTurret",
    "critEngine", "ammoTypes", "no_upgrades_turret", "no_upgrades_body", "no_upgrades_tracks", "no_upgrades_gun",
    "no_upgrades_engine", "size", "maxBreakPower", "powerResponseCoef", "ttlBias", "zoomLevel", "redRange",
    "rotHelperCoef", "bulletLerp", "weaponFireType", "weaponAimType", "card_price", "install_cost",
    "remove_cost", "moneyBooster", "xpBooster", "captureSpeed", "weaponRecoil", "launchSpeed",
};
static_assert(sizeof(kCardParamKeys) / sizeof(kCardParamKeys[0]) == CARD_PARAM_COUNT);

void CardDataParams::CopyFrom(const CardDataParams& other)
{
    memcpy(values, other.values, sizeof(values));
}

int CardDataParams::Dump(char* buffer, int size) const
{
    if (!buffer || size <= 0)
        return 0;
    buffer[0] = 0;
    int length = 0;
    for (int i = 0; i < CARD_PARAM_COUNT; ++i)
    {
        char line[128];
        int n = snprintf(line, sizeof(line), "%-40s=%8.3f\n", kCardParamKeys[i], static_cast<double>(values[i]));
        // A huge value prints wider than a line: the buffer bound, not the format, limits what is written.
        if (n < 0 || n >= static_cast<int>(sizeof(line)) || length + n >= size)
            break;
        memcpy(buffer + length, line, static_cast<size_t>(n) + 1);
        length += n;
    }
    return length;
}

void CardDataParams::Reset()
{
    for (float& v : values)
        v = 1.0f;
    values[CARD_PARAM_MASS] = 0.0f;
    values[CARD_PARAM_LIFE] = 0.0f;
}

void CardDataParams::SetZero()
{
    for (float& v : values)
        v = 0.0f;
}

int FindCardParam(const char* key)
{
    if (!key)
        return -1;
    for (int i = 0; i < CARD_PARAM_COUNT; ++i)
        if (strcmp(kCardParamKeys[i], key) == 0)
            return i;
    return -1;
}

float InterpolateCardValue(float a, float b, float level)
{
    if (a == 0.0f)
        a = b / 99.0f;
    if (b == 0.0f)
        b = a / 99.0f;
    // Both zero: the quotient below would be 0/0.
    if (a == 0.0f)
        return 0.0f;
    if (std::signbit(a) == std::signbit(b))
    {
        float ratio = b / a;
        float exponent = (level - 1.0f) / 99.0f;
        float factor = static_cast<float>(std::pow(static_cast<double>(ratio), static_cast<double>(exponent)));
        return a * factor;
    }
    float m = a < b ? a : b;
    return InterpolateCardValue(a - m, b - m, level) + m;
}

void InterpolateCardParams(const CardDataParams& level1, const CardDataParams& level100, float level,
                           CardDataParams& out)
{
    if (!(level >= 1.0f)) // NaN too
        level = 1.0f;
    if (level > 100.0f)
        level = 100.0f;
    for (int i = 0; i < CARD_PARAM_COUNT; ++i)
    {
        float a = level1.values[i];
        float b = level100.values[i];
        out.values[i] = a == b ? a : InterpolateCardValue(a, b, level);
    }
}

namespace
{
const char* const kOpCodes[] = {"B1", "B2", "M1", "M2", "M", "B", "OV"};
constexpr int kOpCodeCount = static_cast<int>(sizeof(kOpCodes) / sizeof(kOpCodes[0]));

// Copies a token of at most MAX_OPS_TOKEN characters ending at either stop; a longer token is cut and its
// rest skipped. Returns the position after the token.
const char* ReadOpsToken(const char* p, char stop1, char stop2, char* out)
{
    int n = 0;
    while (*p && *p != stop1 && *p != stop2)
    {
        if (n < MAX_OPS_TOKEN)
            out[n++] = *p;
        ++p;
    }
    out[n] = 0;
    return p;
}

// The index of a code text, -1 for an unknown one.
int CodeIndex(const char* code)
{
    for (int i = 0; i < kOpCodeCount; ++i)
        if (strcmp(kOpCodes[i], code) == 0)
            return i;
    return -1;
}

int CodeOfText(const char* code)
{
    const int index = CodeIndex(code);
    if (index >= 0)
        return index;
    KV_ASSERT_MSG(false, "Expression: 0");
    return CARD_OP_B1;
}

// One "key = code" entry of an ops text; op is the code's index, -1 for an unknown code (reported each time
// it is used, as the text's own reading reports it).
struct CardOpEntry
{
    char key[MAX_OPS_TOKEN + 1];
    char code[MAX_OPS_TOKEN + 1];
    int op;
};

// Reads the entry at p with the separators after it; returns the position after them.
const char* ReadOpEntry(const char* p, CardOpEntry& entry)
{
    p = ReadOpsToken(p, ' ', '=', entry.key);
    while (*p == ' ' || *p == '=')
        ++p;
    p = ReadOpsToken(p, ' ', ',', entry.code);
    while (*p == ' ' || *p == ',')
        ++p;
    entry.op = CodeIndex(entry.code);
    return p;
}

// Folds the next entry into the search for key's code: a "*" entry sets the code met so far, the key's own
// entry settles it (true).
bool TakeOpEntry(const CardOpEntry& entry, const char* key, int& op)
{
    const bool own = strcmp(entry.key, key) == 0;
    if (own || strcmp(entry.key, "*") == 0)
        op = entry.op >= 0 ? entry.op : CodeOfText(entry.code);
    return own && strcmp(key, "*") != 0;
}

// The values combined by their codes.
float CombineByOps(const float* values, const int* ops, int count)
{
    float s1 = 0.0f, s2 = 0.0f, p1 = 1.0f, p2 = 1.0f, p = 1.0f, bonus = 0.0f, override = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        float v = values[i];
        switch (ops[i])
        {
        case CARD_OP_B2: s2 += v; break;
        case CARD_OP_M1: p1 *= v; break;
        case CARD_OP_M2: p2 *= v; break;
        case CARD_OP_M: p *= v; break;
        case CARD_OP_B: bonus += v; break;
        case CARD_OP_OV: override += v; break;
        default: s1 += v; break;
        }
    }
    if (override != 0.0f)
        return override;
    return (p2 * s2 + p1 * s1) * p + bonus;
}
} // namespace

int FindCardOp(const char* ops, const char* key)
{
    KV_ASSERT(ops);
    if (!ops || !key)
        return CARD_OP_B1;
    int op = CARD_OP_B1;
    CardOpEntry entry;
    for (const char* p = ops; *p;)
    {
        p = ReadOpEntry(p, entry);
        if (TakeOpEntry(entry, key, op))
            return op;
    }
    return op;
}

float CombineCardValues(const float* values, int count, const char* key, const char* const* ops)
{
    if (count > MAX_COMBINED_CARDS)
    {
        DebugLog("\nCOMBINING %d CARDS: ONLY THE FIRST %d COUNT", count, MAX_COMBINED_CARDS);
        count = MAX_COMBINED_CARDS;
    }
    if (count <= 0 || !values)
        return 0.0f;
    int codes[MAX_COMBINED_CARDS];
    for (int i = 0; i < count; ++i)
        codes[i] = FindCardOp(ops ? ops[i] : nullptr, key);
    return CombineByOps(values, codes, count);
}

void CombineCardParams(int count, const CardDataParams* const* blocks, const char* const* ops,
                       CardDataParams& out)
{
    if (count > MAX_COMBINED_CARDS)
    {
        DebugLog("\nCOMBINING %d CARD BLOCKS: ONLY THE FIRST %d COUNT", count, MAX_COMBINED_CARDS);
        count = MAX_COMBINED_CARDS;
    }
    if (count < 0 || !blocks)
        count = 0;
    // Each block's ops text is read once, not once per attribute: a tank's few dozen cards were read 77
    // times over, a character at a time, in every build of its parameters.
    std::vector<std::vector<CardOpEntry>> entries(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        const char* text = ops ? ops[i] : nullptr;
        for (const char* p = text; p && *p;)
            p = ReadOpEntry(p, entries[size_t(i)].emplace_back());
    }
    float gathered[MAX_COMBINED_CARDS];
    int codes[MAX_COMBINED_CARDS];
    for (int k = 0; k < CARD_PARAM_COUNT; ++k)
    {
        const char* key = kCardParamKeys[k];
        for (int i = 0; i < count; ++i)
        {
            gathered[i] = blocks[i] ? blocks[i]->values[k] : 0.0f;
            const char* text = ops ? ops[i] : nullptr;
            if (!text)
            {
                codes[i] = FindCardOp(text, key);
                continue;
            }
            int op = CARD_OP_B1;
            for (const CardOpEntry& entry : entries[size_t(i)])
                if (TakeOpEntry(entry, key, op))
                    break;
            codes[i] = op;
        }
        out.values[k] = count > 0 ? CombineByOps(gathered, codes, count) : 0.0f;
    }
}
