// StackCfg's rules: creating cards by name, completing a build with the turret and ammunition it needs,
// one ammunition kind per weapon at match start, completeness and admission checks, equality, levels and
// their averages, prices, part scales and the bonus helper cards.
#include "Game/Configs/StackCfg.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/CardDataParams.h"
#include "Game/Configs/CardSetMgr.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/PaintScheme.h"
#include "Game/Configs/VehicleParams.h"
#include "Game/Configs/WeaponParams.h"
#include "SDK/Strings/String.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/PlatformServices.h"

#include <cmath>
#include <cstdio>

namespace stack_cfg_rules
{
// The component type of a card's component, -1 without one.
int ComponentTypeOf(const CardCfg* card)
{
    // The same -1 covers a null card, a missing definition, no component and a component that is
    // not found, so callers can pass on whatever a lookup gave them.
    if (!card || !card->cardData || !card->cardData->component)
        return -1;
    const ComponentCfg* component = FindComponentCfg(card->cardData->component);
    return component ? component->type : -1;
}

bool IsBonusCard(const CardCfg* card)
{
    return card && card->cardData && card->cardData->type == CARD_HELPER && card->cardData->subtype == BONUS;
}

void ShowAlert(const char* text)
{
    char message[1024];
    // Going through "%s" keeps percent signs in the text from being read as formats; text beyond
    // 1023 characters is cut.
    snprintf(message, sizeof(message), "%s", text);
    message[sizeof(message) - 1] = 0;
    ShowAlertBox("Alert", message);
}

// Round half away from zero, leaving a NaN a NaN.
float RoundHalfAway(float value) { return std::round(value); }

// A level average: weight x level over the weights, of the enabled non-CLASS cards with a pick weight.
float AverageLevel(const SArray<CardCfg>& cards, bool effective)
{
    float weighted = 0.0f;
    float weights = 0.0f;
    for (const CardCfg* card : cards)
    {
        // Disabled cards, class cards and cards with a zero pick weight count neither in the sum
        // nor in the weights.
        if (!card->cardData || card->cardData->prob == 0.0f || card->cardData->type == CARD_CLASS || !card->enabled)
            continue;
        const float weight = card->GetLevelWeight();
        const int level = effective ? card->GetEffectiveLevel() : card->level;
        weighted += weight * static_cast<float>(level);
        weights += weight;
    }
    // Levels 10 and 20 with weights 1 and 3 give 70 / 4 = 17.5, rounded to 18. With no counted
    // card this is 0 / 0, a NaN that callers have to expect.
    return RoundHalfAway(weighted / weights);
}

// The whole-number total, kept within the integer range.
int AddTruncated(int total, float value)
{
    // Added in double, which holds every int exactly. The fraction is dropped at each call, so
    // adding 2.7 twice to 10 gives 12 and then 14, not 15.
    const double sum = static_cast<double>(total) + static_cast<double>(value);
    // Only a NaN differs from itself; such a value leaves the total as it was.
    if (!(sum == sum))
        return total;
    // Both limits are tested before the cast, because converting an out-of-range double to int is
    // undefined.
    if (sum >= 2147483647.0)
        return INT32_MAX;
    if (sum <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int>(sum);
}
} // namespace stack_cfg_rules

// Returns a new card that the caller owns, or null after an alert when the name is null or has no
// definition.
CardCfg* CreateCardByName(const char* name, int level, int quality)
{
    CardDataCfg* data = name ? FindCardData(name) : nullptr;
    if (!data)
    {
        char text[1024];
        snprintf(text, sizeof(text), "\nINVAID CARD NAME %s", name ? name : "(null)");
        stack_cfg_rules::ShowAlert(text);
        return nullptr;
    }
    auto* card = new CardCfg();
    card->cardId = data->id;
    card->cardData = data;
    card->level = level;
    card->quality = quality;
    card->seed = 0;
    card->enabled = true;
    return card;
}

// Goes by card order and ignores the old flags: three matching cards set off, on, on become on,
// off, off. Projectiles of other subtypes keep their flags.
void StackCfg::EnableFirstOfWeaponType(int weaponType)
{
    bool first = true;
    for (CardCfg* card : cards)
    {
        if (!card->cardData || card->cardData->type != CARD_PROJECTILE || card->cardData->subtype != weaponType)
            continue;
        card->enabled = first;
        first = false;
    }
}

void StackCfg::AddDefaultCards()
{
    const CardCfg* body = GetFirstBodyCard();
    if (!body)
        return;
    // An added turret takes both the hull's level and its quality; added ammunition takes the
    // level only and has quality 0.
    const int bodyLevel = body->level;
    const int bodyQuality = body->quality;
    const int bodyType = stack_cfg_rules::ComponentTypeOf(body);

    Array<CardCfg*> found;
    const CardCfg* gun = GetPrimaryWeaponCard();
    if (GetCardsOfType(found, CARD_TURRET, -1, 0, 1) == 0 && gun)
    {
        // Only these two pairings of gun and hull bring a turret along; with another pairing the
        // build stays without one.
        const int gunType = stack_cfg_rules::ComponentTypeOf(gun);
        if ((gunType == PRIWPN_SINGLE || gunType == PRIWPN_DOUBLE || gunType == PRIWPN_TRIPLE) &&
            bodyType == BODY_DESTROY)
            AddCardByName("T28_Turret", bodyLevel, bodyQuality);
        if (gunType == PRIWPN_ROCKET && bodyType == BODY_TANK)
            AddCardByName("T00_Turret", bodyLevel, bodyQuality);
    }

    CardDataMgr& mgr = CardDataMgr::GetInstance();
    // Without a gun this is false, so the shell defaults are the ones added.
    const bool rockets = gun && gun->cardData->subtype == RocketLauncherClassCode();
    const Array<CardDataCfg*>& defaults = rockets ? mgr.DefaultMissileCards : mgr.DefaultShellCards;
    for (int i = 0; i < defaults.Length(); ++i)
    {
        const CardDataCfg* data = defaults[i];
        if (!data)
            continue;
        bool present = false;
        // Compared by definition, so a card of the same definition at another level or quality
        // already counts as present.
        for (const CardCfg* card : cards)
            present = present || (card->cardData == data && data->type == CARD_PROJECTILE);
        if (present)
            continue;
        if (CardCfg* card = AddCardByName(data->name, bodyLevel, 0))
        {
            card->quality = 0;
            card->enabled = i == 0;
        }
    }
    // Runs after the defaults are in, so card order decides which kind stays on: a projectile of
    // this weapon type that stood before them wins over the default enabled above.
    if (gun)
        EnableFirstOfWeaponType(gun->GetWeaponType());

    if (const CardCfg* secondary = GetSecondaryWeaponCard())
    {
        const bool mineLayer = secondary->cardData->subtype == MineLayerClassCode();
        const bool mortar = secondary->cardData->subtype == MortarGunClassCode();
        bool served = false;
        for (const CardCfg* card : cards)
        {
            if (!card->cardData || card->cardData->type != CARD_PROJECTILE)
                continue;
            // Only the manager's own default card for the weapon's kind counts here; a different
            // mortar or mine projectile does not.
            served = served || (mortar && mgr.DefaultMortarCard && card->cardData == mgr.DefaultMortarCard) ||
                     (mineLayer && mgr.DefaultMineCard && card->cardData == mgr.DefaultMineCard);
        }
        const CardDataCfg* needed = mineLayer ? mgr.DefaultMineCard : mgr.DefaultMortarCard;
        if (!served && needed)
            AddCardByName(needed->name, bodyLevel, 0);
        // Has to follow the addition above, so that a newly added card takes part in the choice.
        EnableFirstOfWeaponType(secondary->GetWeaponType());
    }

    RemoveBonusCards();
    // Saved last, once the ammunition choice and the removal of bonus cards have settled the
    // flags.
    SaveEnabledFlags();
}

// Changes only the enabled flags of projectiles and, unlike AddDefaultCards, does not save them. A
// missing primary weapon is reported, a missing secondary one is passed over in silence.
void StackCfg::SanitizeStackAtInit()
{
    if (const CardCfg* gun = GetPrimaryWeaponCard())
        EnableFirstOfWeaponType(gun->GetWeaponType());
    else
    {
        stack_cfg_rules::ShowAlert("\nINVALID STACK - NO PRIMARY WEAPON");
        KV_ERROR_MSG(false, "no primary weapon at SanitizeStackAtInit");
    }
    if (const CardCfg* secondary = GetSecondaryWeaponCard())
        EnableFirstOfWeaponType(secondary->GetWeaponType());
}

void StackCfg::RemoveBonusCards()
{
    // Walks from the end, so a removal that closes the gap moves only cards already looked at.
    for (int i = cards.Length() - 1; i >= 0; --i)
        if (stack_cfg_rules::IsBonusCard(cards.items[i]))
            RemoveCard(cards.items[i]);
    // Applied even when no bonus card was found.
    CardSetMgr::ApplyAll(this);
}

int StackCfg::CheckSlots() const
{
    int classes = 0, bodies = 0, turrets = 0, tracks = 0, engines = 0, guns = 0;
    for (const CardCfg* card : cards)
    {
        // One card without a definition fails the whole build, whatever the others are.
        if (!card->cardData)
            return 0;
        switch (card->cardData->type)
        {
        case CARD_CLASS: ++classes; break;
        case CARD_BODY: ++bodies; break;
        case CARD_TURRET: ++turrets; break;
        case CARD_TRACKS: ++tracks; break;
        case CARD_ENGINE: ++engines; break;
        case CARD_GUN: ++guns; break;
        default: break;
        }
    }
    const bool core = classes == 1 && bodies == 1 && guns == 1 && tracks == 1 && engines == 1;
    // When no turret is needed, the number of turrets is not looked at, so none or several pass
    // alike. Disabled cards count like enabled ones.
    return core && (NeedsNoTurret() || turrets == 1) ? 1 : 0;
}

// Two things free a build from the turret: a class card whose component has a slot accepting
// BODY_DESTROY, or a gun that fires rockets. A class card that does not qualify leaves the search
// running over the remaining cards.
bool StackCfg::NeedsNoTurret() const
{
    for (const CardCfg* card : cards)
    {
        if (!card->cardData)
            continue;
        if (card->cardData->type == CARD_CLASS)
        {
            const ComponentCfg* component =
                card->cardData->component ? FindComponentCfg(card->cardData->component) : nullptr;
            if (component)
                for (const SlotCfg* slot : component->slots)
                    if (slot && slot->AcceptsName("BODY_DESTROY"))
                        return true;
        }
        if (card->cardData->type == CARD_GUN && card->GetWeaponType() == PROJ_ROCKET)
            return true;
    }
    return false;
}

// Null means there is nothing to object to. Looser than CheckSlots: it asks for a hull and, where
// needed, a turret, but checks neither their numbers nor the other parts. The texts are literals
// and must not be freed.
const char* StackCfg::WhyNoTank() const
{
    if (!GetFirstBodyCard())
        return "it has no hull";
    for (const CardCfg* card : cards)
        if (card->cardData && card->cardData->type == CARD_TURRET)
            return nullptr;
    return NeedsNoTurret() ? nullptr : "it has no turret and its hull needs one";
}

bool StackCfg::CanAcceptCard(const CardCfg* card) const
{
    if (!card)
        return false;
    // At most ten entries are used: eight for a rocket launcher, one for a track skirt and one for
    // a destroyer. New bans must keep the sum within the array.
    int barred[12];
    int count = 0;
    const CardCfg* gun = GetPrimaryWeaponCard();
    if (gun && gun->cardData->subtype == RocketLauncherClassCode())
        for (int subtype : {static_cast<int>(PROJ_MINE), static_cast<int>(PROJ_MORTAR), MortarGunClassCode(),
                            MineLayerClassCode(), static_cast<int>(ANTENNA), static_cast<int>(RADAR),
                            static_cast<int>(VISOR), static_cast<int>(ACC_UPGRADE_TURRET)})
            barred[count++] = subtype;
    for (const CardCfg* own : cards)
        if (stack_cfg_rules::ComponentTypeOf(own) == TRACK_SKIRT)
        {
            barred[count++] = RAM;
            // One skirt is enough; stopping here keeps several skirts from adding an entry each.
            break;
        }
    if (IsDestroyer())
        barred[count++] = ACC_UPGRADE_TURRET;
    // Without a definition there is no subtype to compare, so no ban applies.
    if (!card->cardData)
        return true;
    for (int i = 0; i < count; ++i)
        if (card->cardData->subtype == barred[i])
            return false;
    return true;
}

// The order of the cards does not matter, since each own card is looked for throughout the other
// build. The paint has to be equal as well.
bool StackCfg::Equals(const StackCfg* other) const
{
    if (!other || cards.Length() < other->cards.Length() || !m_paint->Equals(other->m_paint))
        return false;
    for (const CardCfg* card : cards)
    {
        bool matched = false;
        for (const CardCfg* theirs : other->cards)
            if (card->SameCard(*theirs))
            {
                matched = true;
                break;
            }
        if (!matched)
            return false;
    }
    return true;
}

// Must follow any change of card levels. An empty build skips the rebuild, but its id is still
// reset and asked for again.
void StackCfg::RefreshAfterLevelChange()
{
    uniqueID = -1;
    if (cards.Length() > 0)
        RebuildAll();
    GetUniqueID();
}

void StackCfg::RandomizeLevels(int minLevel, int maxLevel)
{
    const int range = maxLevel - minLevel;
    for (CardCfg* card : cards)
    {
        float term = 0.0f;
        // With equal limits no random number is drawn, so SetAllLevels leaves the shared
        // generator's sequence alone.
        if (range != 0)
        {
            const float x = static_cast<float>(static_cast<double>(GlobalRandom().NextU64()));
            // The divisor is 2^64, which scales the draw to 0..range, both ends included. For
            // levels 10 to 14 the result is rounded from 0..4, so 10 and 14 each come up about
            // half as often as 11, 12 or 13.
            term = stack_cfg_rules::RoundHalfAway(x * static_cast<float>(range) / 18446744073709551616.0f);
        }
        card->level = minLevel + static_cast<int>(term);
    }
    RefreshAfterLevelChange();
}

void StackCfg::SetAllLevels(int level) { RandomizeLevels(level, level); }

void StackCfg::ClampLevels(int minLevel, int maxLevel)
{
    const float average = GetAverageLevel();
    // A NaN average fails both comparisons, so a build without weighted cards is always clamped.
    bool withinReach = average >= static_cast<float>(minLevel) && average <= static_cast<float>(maxLevel);
    for (const CardCfg* card : cards)
        withinReach = withinReach && !(static_cast<float>(card->level) - average > 7.0f);
    if (withinReach)
        return;
    for (CardCfg* card : cards)
        card->level = card->level <= minLevel ? minLevel : (card->level < maxLevel ? card->level : maxLevel);
    RefreshAfterLevelChange();
}

float StackCfg::GetAverageLevel() const { return stack_cfg_rules::AverageLevel(cards, false); }

float StackCfg::GetAverageEffectiveLevel() const { return stack_cfg_rules::AverageLevel(cards, true); }

int StackCfg::GetTotalCardPrice() const
{
    int total = 0;
    CardDataParams block;
    for (const CardCfg* card : cards)
    {
        if (!card->cardData)
            continue;
        // Priced at the card's own level, not the effective one, and disabled cards are charged
        // too.
        InterpolateCardParams(card->cardData->level1, card->cardData->level100, static_cast<float>(card->level),
                              block);
        total = stack_cfg_rules::AddTruncated(total, block.values[CARD_PARAM_CARD_PRICE]);
    }
    return total;
}

float StackCfg::GetPartScale(const CardCfg* card)
{
    if (!card || !card->cardData || stack_cfg_rules::ComponentTypeOf(card) == PRIWPN_ROCKET)
        return 1.0f;
    // Until the primary weapon's parameters exist, no magazine reduction is made.
    const WeaponCfg* weapon = m_primaryWeaponParams ? &m_primaryWeaponParams->weaponCfg : nullptr;
    const bool bigMagazine = weapon && weapon->magSize_int > 20 &&
                             (weapon->weaponFireType == 2 || weapon->weaponFireType == 4);
    switch (card->cardData->type)
    {
    case CARD_BODY: {
        // The mass range grows with the level: 10 to 40 at level 0, 40 to 80 at level 100. At
        // level 50 it is 25 to 60, so a mass of 42.5 gives e = 0.5 and a scale of 0.975.
        const float t = static_cast<float>(card->level) / 100.0f;
        const float low = 10.0f + (40.0f - 10.0f) * t;
        const float high = 40.0f + (80.0f - 40.0f) * t;
        const float mass = GetVehicleParams()->mass_t();
        float e = (mass - low) / (high - low);
        // Written as a negation so that a NaN also ends at the smallest scale.
        if (!(e > 0.0f))
            return 0.8f;
        if (e > 1.0f)
            e = 1.0f;
        return 0.8f + (1.15f - 0.8f) * e;
    }
    case CARD_GUN:
    case CARD_TURRET: {
        const bool isGun = card->cardData->type == CARD_GUN;
        // A gun runs from 5 levels below the average to 7 above it, a turret from 5 below to 6
        // above. A gun exactly at the average gets e = 5 / 12 and a scale of about 0.90.
        float e = (static_cast<float>(card->GetEffectiveLevel()) - GetAverageLevel() + 5.0f) /
                  ((isGun ? 7.0f : 6.0f) + 5.0f);
        // A NaN average (no weighted card) counts as the low end.
        e = e > 1.0f ? 1.0f : (e > 0.0f ? e : 0.0f);
        float scale = isGun ? 0.8f + (1.05f - 0.8f) * e : 0.7f + (1.0f - 0.7f) * e;
        // Applied after the clamp, so the result may fall below the usual low end: to 0.68 for a
        // gun and 0.49 for a turret.
        if (bigMagazine)
            scale *= isGun ? 0.85f : 0.7f;
        return scale;
    }
    default: return 1.0f;
    }
}

bool StackCfg::IsDestroyer() const
{
    const int tankClass = GetTankClass();
    // Relies on the destroyer classes being consecutive enum values; a class inserted between
    // these two would count as a destroyer.
    return tankClass >= CLS_LIGHT_D && tankClass <= CLS_HEAVY_D;
}

// Appends to the text without clearing it, and puts no separator before its first name. A card
// without a code name still takes its place: A, none, B gives "A;;B".
void StackCfg::GetBonusCodeNames(String& out) const
{
    bool first = true;
    for (const CardCfg* card : cards)
    {
        if (!stack_cfg_rules::IsBonusCard(card))
            continue;
        if (!first)
            out.Append(";");
        out.Append(card->cardData->codeName ? card->cardData->codeName : "");
        first = false;
    }
}

void StackCfg::GetBonusCodeNameList(Array<String>& out) const
{
    for (const CardCfg* card : cards)
        if (stack_cfg_rules::IsBonusCard(card))
            out.Add(String(card->cardData->codeName));
}

// Appends in card order, as GetBonusCodeNameList does, so lists that both start empty match index
// by index.
void StackCfg::GetBonusCodes(Array<int>& out) const
{
    for (const CardCfg* card : cards)
        if (stack_cfg_rules::IsBonusCard(card))
            out.Add(card->cardData->GetBonusCode());
}
