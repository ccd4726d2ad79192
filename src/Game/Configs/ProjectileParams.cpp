/*
 * Keeps the table of ammunition kinds with their shared colours and sizes, and fills a parameter
 * set from it. SetCard stores the card and its subtype, then runs Recompute, which looks up the
 * definition's name in the table and copies the matching row. Colours are handed over as pointers
 * to the constants here, so a set owns none of them. ResetAmmo stands apart and turns amount into
 * the whole round count.
 */
#include "Game/Configs/ProjectileParams.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"

#include <cstdint>
#include <cstring>

namespace projectile_params
{
// Each channel, alpha included, is truncated: (252, 217, 5, 255) at 0.75 gives (189, 162, 3, 191).
// The products must stay within 0..255 to fit a byte.
constexpr Color ScaledColor(Color c, float f)
{
    return Color(static_cast<uint8_t>(c.r * f), static_cast<uint8_t>(c.g * f), static_cast<uint8_t>(c.b * f),
                 static_cast<uint8_t>(c.a * f));
}
} // namespace projectile_params

const Color ProjectileColorWhite(255, 255, 255, 255);
const Color ProjectileColorShellYellow = projectile_params::ScaledColor(Color(252, 217, 5, 255), 0.75f);
const Color ProjectileColorRed(255, 0, 0, 255);
const Color ProjectileColorSteelBlue(70, 130, 180, 255);
const Color ProjectileColorOrange(255, 165, 0, 255);

// Recompute searches by name, so the code and index may differ, as for MISSILE (code 1, index 4).
const ProjectileKind kProjectileKinds[PROJECTILE_KIND_COUNT] = {
    {"AP", PROJECTILE_CODE_AP, PROJECTILE_INDEX_AP, &ProjectileColorWhite, &ProjectileColorWhite, 8.0f},
    {"APCR", PROJECTILE_CODE_APCR, PROJECTILE_INDEX_APCR, &ProjectileColorShellYellow, &ProjectileColorShellYellow, 8.0f},
    {"HEAT", PROJECTILE_CODE_HEAT, PROJECTILE_INDEX_HEAT, &ProjectileColorRed, &ProjectileColorRed, 8.0f},
    {"MORTAR", PROJECTILE_CODE_MORTAR, PROJECTILE_INDEX_MORTAR, &ProjectileColorSteelBlue, nullptr, 0.0f},
    {"MISSILE", PROJECTILE_CODE_MISSILE, PROJECTILE_INDEX_MISSILE, &ProjectileColorOrange, &ProjectileColorOrange, 12.0f},
    {"MINE", PROJECTILE_CODE_MINE, PROJECTILE_INDEX_MINE, &ProjectileColorSteelBlue, nullptr, 0.0f},
};

void ProjectileParams::SetCard(CardCfg* newCard)
{
    card = newCard;
    cardSubtype = card && card->cardData ? card->cardData->subtype : 0;
    Recompute();
}

void ProjectileParams::ResetAmmo()
{
    // Truncated toward zero; a value no int holds (or NaN) would be undefined, so it is bounded first.
    if (!(amount > -2147483520.0f))
        count = amount < 0.0f ? INT32_MIN : 0;
    else
        count = amount < 2147483520.0f ? static_cast<int32_t>(amount) : INT32_MAX;
}

void ProjectileParams::Recompute()
{
    // Cleared before the lookup, so a failed one leaves 0, which is also the code of AP.
    kindCode = 0;
    if (!card || !card->cardData || !card->cardData->name)
        return;
    for (const ProjectileKind& kind : kProjectileKinds)
    {
        if (strcmp(kind.name, card->cardData->name) != 0)
            continue;
        kindCode = kind.code;
        kindIndex = kind.index;
        firstColor = kind.firstColor;
        secondColor = kind.secondColor;
        size = kind.size;
        return;
    }
}
