// StackCfg: the record, its card queries and edits, the derived parameter sets and assembly record, the
// name, the hash id and the dumps. The text and binary forms live in StackCfgForms.cpp, completion,
// validation and level rules in StackCfgRules.cpp.
#include "Game/Configs/StackCfg.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/CardDataParams.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/PaintScheme.h"
#include "Game/Configs/ProjectileParams.h"
#include "Game/Configs/TankAsmConfig.h"
#include "Game/Configs/TankAsmGenerator.h"
#include "Game/Configs/VehicleParams.h"
#include "Game/Configs/WeaponParams.h"
#include "SDK/math/Random.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/Misc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

int RocketLauncherClassCode() { return WPN_ROCKETS; }
int MineLayerClassCode() { return WPN_MINE; }
int MortarGunClassCode() { return WPN_MORTAR; }

void SumCardParams(const Array<CardCfg*>& cards, CardDataParams& target)
{
    // One buffer for the blocks: a build has a few dozen cards, and a list longer than the buffer is a
    // caller's fault that is reported and cut rather than written past the end.
    KV_ASSERT_MSG(cards.Length() <= STACK_SUM_MAX_CARDS, "Expression: at most 128 cards are summed");
    // Sized once at full length: blockPtrs keeps addresses into this vector, and growing it would
    // move the blocks.
    std::vector<CardDataParams> blocks(STACK_SUM_MAX_CARDS);
    const CardDataParams* blockPtrs[STACK_SUM_MAX_CARDS];
    const char* ops[STACK_SUM_MAX_CARDS];
    int count = 0;
    for (int i = 0; i < cards.Length() && count < STACK_SUM_MAX_CARDS; ++i)
    {
        const CardCfg* card = cards[i];
        // A skipped card takes no slot, so blocks, blockPtrs and ops stay parallel: five cards
        // with two disabled give a count of 3.
        if (!card || !card->enabled || !card->cardData)
            continue;
        card->ComputeParams(blocks[count]);
        blockPtrs[count] = &blocks[count];
        ops[count] = card->cardData->ops;
        ++count;
    }
    // The builders pass the same target again on every rebuild, so the values of the last sum must
    // go first.
    target.Reset();
    CombineCardParams(count, blockPtrs, ops, target);
}

// ---- Life cycle

StackCfg::StackCfg() : asmSeed(GlobalRandom().NextU32()), m_paint(PaintScheme::CreateRandom(0)) {}

StackCfg::~StackCfg()
{
    // Members are destroyed after this body, so the cards still exist while the projectile sets
    // that point to them are deleted.
    DeleteDerived();
    delete m_paint;
    m_paint = nullptr;
}

void StackCfg::DescribeFields(SValueList& list)
{
    list.Add(TYPE_ARRAY, &cards, "cards");
    list.Add(TYPE_INT_S32, &asmSeed, "asmSeed");
    list.Add(TYPE_INT_U32, &m_dbId, "m_dbId");
    list.Add(TYPE_INT_S32, &uniqueID, "uniqueID");
    static const char* const kColorKeys[PAINT_COLORS] = {"color0", "color1", "color2", "color3", "color4"};
    // The colours, metalness and pattern seed are described by addresses inside the paint object,
    // so they belong to the scheme m_paint points to at the time of the call.
    for (int i = 0; i < PAINT_COLORS; ++i)
        list.Add(TYPE_COLOR, &m_paint->m_colors[i], kColorKeys[i]);
    list.Add(TYPE_VECTOR4, m_paint->m_metalness, "metalness");
    list.Add(TYPE_INT_U32, &m_paint->m_patternSeed, "patternSeed");
}

// Frees the cached objects and nulls their pointers, so the next getter builds afresh. Every
// pointer handed out by the getters or builders is dead afterwards, and so are the retired weapon
// sets.
void StackCfg::DeleteDerived()
{
    delete m_vehicleParams;
    m_vehicleParams = nullptr;
    delete m_primaryWeaponParams;
    m_primaryWeaponParams = nullptr;
    delete m_secondaryWeaponParams;
    m_secondaryWeaponParams = nullptr;
    for (WeaponParams* params : m_retiredWeaponParams)
        delete params;
    m_retiredWeaponParams.Clear();
    delete m_tankAsm;
    m_tankAsm = nullptr;
}

void StackCfg::Clear()
{
    // Projectile sets hold card pointers, so the derived objects go before the cards do.
    DeleteDerived();
    cards.Clear();
    uniqueID = -1;
    asmSeed = GlobalRandom().NextU32();
    // An empty name is the mark that makes GetName and BuildVehicleParams build a new one.
    m_name[0] = 0;
}

void StackCfg::Assign(const StackCfg* other)
{
    Clear();
    if (!other || other == this)
        return;
    // The serializer copy works from the fields DescribeFields lists. The name is not among them,
    // nor are the cards' enabled flags in this build's list, so both are copied by hand below.
    Serializable::CopyFrom(*other);
    uniqueID = other->uniqueID;
    asmSeed = other->asmSeed;
    m_dbId = other->m_dbId;
    m_paint->CopyFrom(*other->m_paint);
    snprintf(m_name, sizeof(m_name), "%s", other->m_name);
    // The copied cards keep the other build's enabled flags; their definitions are looked up afresh.
    for (int i = 0; i < cards.Length() && i < other->cards.Length(); ++i)
        cards.items[i]->enabled = other->cards.items[i]->enabled;
    for (CardCfg* card : cards)
        card->cardData = FindCardDataById(card->cardId);
}

// ---- Card queries

int StackCfg::GetCardsOfType(Array<CardCfg*>& out, int type, int subtype, int flags, int maxCount) const
{
    if (!(flags & STACK_CARDS_APPEND))
        out.Clear();
    // Counts what this call adds, not what out already held: with STACK_CARDS_APPEND and a
    // maxCount of 1, a list of four may grow to five, and the call returns 5.
    int taken = 0;
    for (CardCfg* card : cards)
    {
        if (taken >= maxCount)
            break;
        if (!card || card->cardId == 0 || !card->cardData)
            continue;
        if (type != -1 && card->cardData->type != type)
            continue;
        if (subtype != -1 && card->cardData->subtype != subtype)
            continue;
        // The saved flag replaces the enabled test rather than adding to it: with both flags
        // given, a disabled card whose secondFlag is set is still taken.
        if (flags & STACK_CARDS_SAVED)
        {
            if (!card->secondFlag)
                continue;
        }
        else if ((flags & STACK_CARDS_ENABLED) && !card->enabled)
            continue;
        out.Add(card);
        ++taken;
    }
    return out.Length();
}

namespace stack_cfg_queries
{
// Returns the first match in list order, or null. A returned card has a definition, and callers
// such as GetTankClass, BuildName and BuildWeaponParams rely on that when they read cardData
// without a test.
CardCfg* FirstOfType(const SArray<CardCfg>& cards, int type, bool enabledOnly)
{
    for (CardCfg* card : cards)
        if (card && card->cardId != 0 && card->cardData && card->cardData->type == type &&
            (!enabledOnly || card->enabled))
            return card;
    return nullptr;
}
} // namespace stack_cfg_queries

CardCfg* StackCfg::GetClassCard() const { return stack_cfg_queries::FirstOfType(cards, CARD_CLASS, false); }

int StackCfg::GetTankClass() const
{
    const CardCfg* card = GetClassCard();
    return card ? card->cardData->subtype : 0;
}

CardCfg* StackCfg::GetPrimaryWeaponCard() const { return stack_cfg_queries::FirstOfType(cards, CARD_GUN, false); }

CardCfg* StackCfg::GetSecondaryWeaponCard() const
{
    // Enabled cards only, unlike the gun: disabling the sole SECWPN card makes this null, and the
    // next build of the secondary parameters then retires the old set.
    return stack_cfg_queries::FirstOfType(cards, CARD_SECWPN, true);
}

CardCfg* StackCfg::GetFirstBodyCard() const { return stack_cfg_queries::FirstOfType(cards, CARD_BODY, false); }

int StackCfg::GetTier() const
{
    const CardCfg* body = GetFirstBodyCard();
    return body && body->cardData ? body->cardData->tier : 0;
}

bool StackCfg::HasRocketLauncher() const
{
    // Looks at all GUN cards, enabled or not, and not just at the first one that
    // GetPrimaryWeaponCard returns.
    for (const CardCfg* card : cards)
        if (card && card->cardData && card->cardData->type == CARD_GUN &&
            card->cardData->subtype == RocketLauncherClassCode())
            return true;
    return false;
}

CardCfg* StackCfg::FindCardByComponent(const ComponentCfg* component) const
{
    if (!component)
        return nullptr;
    // A definition holds a component's name, so it is resolved first and the resulting objects are
    // compared by address.
    for (CardCfg* card : cards)
        if (card && card->cardData && card->cardData->component &&
            FindComponentCfg(card->cardData->component) == component)
            return card;
    return nullptr;
}

CardCfg* StackCfg::GetCardAt(int index) const
{
    // The whole index counts: cutting it to a byte would answer a far index with a near card.
    if (index < 0 || index >= cards.Length())
        return nullptr;
    return cards.items[index];
}

int StackCfg::IndexOfCard(const CardCfg* card) const
{
    for (int i = 0; i < cards.Length(); ++i)
        if (cards.items[i] == card)
            return i;
    // No position in a build of up to 255 cards is 255, since those run from 0 to 254; in a longer
    // list the value would also be a real index.
    return 255;
}

// ---- Card edits

CardCfg* StackCfg::AddCardByName(const char* name, int level, int quality)
{
    CardCfg* card = CreateCardByName(name, level, quality);
    if (card)
        cards.PushItem(card);
    return card;
}

CardCfg* StackCfg::AddCardByName(const char* name, const CardCfg* reference)
{
    return reference ? AddCardByName(name, reference->level, reference->quality) : AddCardByName(name, 1, 1);
}

void StackCfg::RemoveCard(CardCfg* card)
{
    for (int i = 0; i < cards.Length(); ++i)
        if (cards.items[i] == card)
        {
            // Must come before RemoveAt, which deletes the card: the sets are matched by its
            // address and may not outlive it.
            ForgetProjectileCard(card);
            cards.RemoveAt(i);
            return;
        }
}

void StackCfg::ForgetProjectileCard(const CardCfg* card)
{
    // A weapon's projectile sets are found by card object: a set whose card is gone would point at freed
    // memory, so it goes with its card.
    for (WeaponParams* weapon : {m_primaryWeaponParams, m_secondaryWeaponParams})
    {
        if (!weapon)
            continue;
        // Walks backwards, so that RemoveAt shifts only entries that have already been looked at.
        for (int i = weapon->projectiles.Length() - 1; i >= 0; --i)
            if (weapon->projectiles[i]->card == card)
            {
                delete weapon->projectiles[i];
                weapon->projectiles.RemoveAt(i);
            }
    }
}

void StackCfg::RebuildParams()
{
    BuildVehicleParams();
    BuildSecondaryWeaponParams();
    BuildPrimaryWeaponParams();
}

void StackCfg::SetCardEnabled(CardCfg* card, bool enabled)
{
    // ContainsCard compares addresses without reading the card, so a pointer that is no longer in
    // the list is turned away before its enabled flag is touched.
    if (!card || !ContainsCard(card))
        return;
    if (card->enabled == enabled)
        return;
    card->enabled = enabled;
    RebuildParams();
}

bool StackCfg::ContainsCard(const CardCfg* card) const
{
    for (const CardCfg* own : cards)
        if (own == card)
            return true;
    return false;
}

// Keeps one saved state per card in secondFlag, and a second save overwrites the first.
// RestoreEnabledFlags reads the same field, as does GetCardsOfType with STACK_CARDS_SAVED.
void StackCfg::SaveEnabledFlags()
{
    for (CardCfg* card : cards)
        card->secondFlag = card->enabled;
}

void StackCfg::RestoreEnabledFlags()
{
    for (CardCfg* card : cards)
        card->enabled = card->secondFlag;
    // The flags were written directly, past SetCardEnabled, so the parameters are rebuilt once
    // here for all the cards together.
    RebuildParams();
}

void StackCfg::SetAsmSeed(uint32_t seed)
{
    asmSeed = seed;
    // Set before RebuildAll, because GenerateTankAsm applies the scheme to the new assembly
    // record.
    m_paint->m_patternSeed = seed;
    RebuildAll();
}

void StackCfg::ApplyPaint(const PaintScheme& paint)
{
    // Given the build's own scheme, the copy is skipped but the assembly record is still
    // repainted. Without a record nothing more is needed, since GenerateTankAsm applies the scheme
    // when it makes one.
    if (&paint != m_paint)
        m_paint->CopyFrom(paint);
    if (m_tankAsm)
        m_tankAsm->ApplyPaint(*m_paint);
}

int StackCfg::PaintToText(char* out, int capacity) const { return m_paint->ToText(out, capacity); }

// ---- Derived objects

VehicleParams* StackCfg::BuildVehicleParams()
{
    // The object is refilled rather than replaced, so a pointer returned earlier stays valid
    // through rebuilds, until DeleteDerived.
    if (!m_vehicleParams)
        m_vehicleParams = new VehicleParams();
    Array<CardCfg*> list;
    for (int type : {CARD_CLASS, CARD_BODY, CARD_TURRET, CARD_TRACKS, CARD_ENGINE})
        GetCardsOfType(list, type, -1, STACK_CARDS_APPEND, STACK_ALL_CARDS);
    GetCardsOfType(list, CARD_ACC, -1, STACK_CARDS_APPEND | STACK_CARDS_ENABLED, STACK_ALL_CARDS);
    for (int type : {CARD_CONSUMABLE, CARD_GUN, CARD_HELPER})
        GetCardsOfType(list, type, -1, STACK_CARDS_APPEND, STACK_ALL_CARDS);
    // The enabled filter matters because one card at most is taken. With a disabled and then an
    // enabled shell in the list, an unfiltered query would pick the disabled one, SumCardParams
    // would drop it, and no ammunition would count.
    GetCardsOfType(list, CARD_PROJECTILE, PROJ_PRIMARY, STACK_CARDS_APPEND | STACK_CARDS_ENABLED, 1);
    SumCardParams(list, *m_vehicleParams);
    m_vehicleParams->Finish();
    if (!m_name[0])
        BuildName();
    m_vehicleParams->SetName(m_name);
    m_vehicleParams->stack = this;
    return m_vehicleParams;
}

// Fills one weapon's cached set: sums the cards that bear on it, names it, drops projectile sets
// whose card is gone, then builds one set per matching ammunition card. slot is a reference to the
// member, so creating or retiring the set updates the stack itself. An existing set is reused,
// which keeps its address.
WeaponParams* StackCfg::BuildWeaponParams(WeaponParams*& slot, CardCfg* weaponCard, bool primary)
{
    if (!weaponCard)
    {
        // The tank's weapon built from these parameters keeps them while the stack lives.
        if (slot)
            m_retiredWeaponParams.Add(slot);
        // With the slot empty, enabling a weapon card again makes a new set; the retired one is
        // not taken back.
        slot = nullptr;
        return nullptr;
    }
    if (!slot)
        slot = new WeaponParams();
    WeaponParams* params = slot;
    // The weapon type doubles as the subtype of the ammunition that fits, both for the single
    // shell in the sum and for the projectile sets below.
    const int kind = weaponCard->GetWeaponType();

    Array<CardCfg*> list;
    GetCardsOfType(list, CARD_CLASS, -1, STACK_CARDS_APPEND, STACK_ALL_CARDS);
    GetCardsOfType(list, CARD_ACC, -1, STACK_CARDS_APPEND | STACK_CARDS_ENABLED, STACK_ALL_CARDS);
    for (int type : {CARD_HELPER, CARD_BODY, CARD_TURRET})
        GetCardsOfType(list, type, -1, STACK_CARDS_APPEND, STACK_ALL_CARDS);
    GetCardsOfType(list, CARD_PROJECTILE, kind, STACK_CARDS_APPEND | STACK_CARDS_ENABLED, 1);
    // The chosen card goes in directly instead of through a type query, so other weapon cards in
    // the build add nothing to this sum.
    list.Add(weaponCard);
    SumCardParams(list, *params);
    params->weaponSubtype = weaponCard->cardData->subtype;

    char name[300];
    // The seed is printed unsigned for the primary weapon and signed for the secondary: 4294967295
    // ends the one name in "_4294967295" and the other in "_-1". Names that are too long are cut
    // to the buffer.
    if (primary)
        snprintf(name, sizeof(name), "%s_%u", weaponCard->cardData->name ? weaponCard->cardData->name : "",
                 asmSeed);
    else
        snprintf(name, sizeof(name), "%s_%d", weaponCard->cardData->name ? weaponCard->cardData->name : "",
                 static_cast<int32_t>(asmSeed));
    params->SetupWeaponCfg();
    params->SetName(name);

    // Sets of ammunition this build no longer holds would keep pointers to deleted cards.
    for (int i = params->projectiles.Length() - 1; i >= 0; --i)
        if (!ContainsCard(params->projectiles[i]->card))
        {
            delete params->projectiles[i];
            params->projectiles.RemoveAt(i);
        }

    // No flags are given, so disabled ammunition cards get a set as well, while the sum above
    // takes just the first enabled one.
    Array<CardCfg*> ammunition;
    GetCardsOfType(ammunition, CARD_PROJECTILE, -1, 0, STACK_ALL_CARDS);
    for (CardCfg* projectile : ammunition)
    {
        if (projectile->cardData->subtype != kind)
            continue;
        ProjectileParams* set = params->GetProjectileParams(projectile);
        BuildProjectileParams(weaponCard, projectile, set);
        if (set && primary)
            set->weapon = params;
    }
    return params;
}

WeaponParams* StackCfg::BuildPrimaryWeaponParams()
{
    return BuildWeaponParams(m_primaryWeaponParams, GetPrimaryWeaponCard(), true);
}

WeaponParams* StackCfg::BuildSecondaryWeaponParams()
{
    return BuildWeaponParams(m_secondaryWeaponParams, GetSecondaryWeaponCard(), false);
}

namespace stack_cfg_detail
{
constexpr int kLaunchSpeedParam = 76; // "launchSpeed": a mine's throw value

// A mine's throw value: the "launchSpeed" of its layer's card and its ammunition card together.
float MineThrowValue(const CardCfg* weaponCard, const CardCfg* projectileCard)
{
    // Only the two cards that make the shot carry it: every other card's neutral value would add up to a
    // throw. A value below 0 (or not a number) counts as 0, a dropped mine.
    float value = 0.0f;
    for (const CardCfg* card : {weaponCard, projectileCard})
        if (card && card->enabled && card->cardData)
        {
            CardDataParams block;
            card->ComputeParams(block);
            value += block.values[kLaunchSpeedParam];
        }
    // The sum is bounded, not each card's share: -1 and 3 give 2, while -1 and 0 give 0. The
    // comparison is false for NaN, which therefore also ends as 0.
    return value > 0.0f ? value : 0.0f;
}

// What a hit of the ammunition adds, from its combined values. No Part names keys for these: the chance is
// "criticalChances_percent" (percent); the ammunition's critical keys carry the rest: "critGun" the
// extra-damage factor of a critical, "critEngine" the fire value, "critTracks" the slow-down in seconds.
// Values below 0, or not numbers, count as 0; the chance is at most 1.
constexpr int kCriticalChanceParam = 13;
constexpr int kCritTracksParam = 49;
constexpr int kCritGunParam = 50;
constexpr int kCritEngineParam = 52;

float NonNegative(float v) { return v > 0.0f ? v : 0.0f; }

void SetHitEffects(ProjectileParams& target)
{
    const float* v = target.values;
    // 25 percent becomes 0.25, 150 is held at 1 and -10 becomes 0. NonNegative runs first, so
    // std::min does not see a NaN.
    target.criticalChance = std::min(1.0f, NonNegative(v[kCriticalChanceParam] * 0.01f));
    target.extraDamageFactor = NonNegative(v[kCritGunParam]);
    target.fireValue = NonNegative(v[kCritEngineParam]);
    target.slowDownValue = NonNegative(v[kCritTracksParam]);
}
} // namespace stack_cfg_detail

// Fills one ammunition set from the whole build plus the given weapon and ammunition cards. Either
// card may be null and is then left out; a null target is reported and nothing is built.
void StackCfg::BuildProjectileParams(CardCfg* weaponCard, CardCfg* projectileCard, ProjectileParams* target)
{
    if (!target)
    {
        KV_ERROR_MSG(false, "no projectile");
        return;
    }
    Array<CardCfg*> list;
    GetCardsOfType(list, CARD_CLASS, -1, STACK_CARDS_APPEND, STACK_ALL_CARDS);
    // No enabled filter is needed here: SumCardParams leaves disabled cards out, and no limit of
    // one card lets a disabled card displace an enabled one.
    GetCardsOfType(list, CARD_ACC, -1, STACK_CARDS_APPEND, STACK_ALL_CARDS);
    for (int type : {CARD_BODY, CARD_TURRET, CARD_HELPER})
        GetCardsOfType(list, type, -1, STACK_CARDS_APPEND, STACK_ALL_CARDS);
    if (weaponCard)
        list.Add(weaponCard);
    if (projectileCard)
        list.Add(projectileCard);
    SumCardParams(list, *target);
    // Both steps follow the sum: SetHitEffects reads the combined values it left in target, while
    // the throw value is worked out from the two cards alone.
    target->throwValue = stack_cfg_detail::MineThrowValue(weaponCard, projectileCard);
    stack_cfg_detail::SetHitEffects(*target);

    char name[600];
    const char* weaponName = target->weapon && target->weapon->GetName() ? target->weapon->GetName() : "";
    const char* cardName =
        projectileCard && projectileCard->cardData && projectileCard->cardData->name ? projectileCard->cardData->name
                                                                                       : "";
    snprintf(name, sizeof(name), "proj_%s_%s", weaponName, cardName);
    // SetCard also runs Recompute, which picks the kind, colours and size by the definition's
    // name; a null card gives kind code 0.
    target->SetCard(projectileCard);
    target->SetName(name);
}

// Unlike the parameter sets, the record is deleted and made anew, so a pointer from an earlier
// GetTankAsm is invalid after this call.
TankAsmConfig* StackCfg::GenerateTankAsm()
{
    delete m_tankAsm;
    m_tankAsm = new TankAsmConfig();
    TankAsmGenerator::GetInstance()->FromStack(*m_tankAsm, *this);
    m_tankAsm->ApplyPaint(*m_paint);
    return m_tankAsm;
}

// The getters return whatever is cached and do not notice card edits; after adding or removing
// cards the caller has to rebuild.
VehicleParams* StackCfg::GetVehicleParams() { return m_vehicleParams ? m_vehicleParams : BuildVehicleParams(); }

WeaponParams* StackCfg::GetPrimaryWeaponParams()
{
    // Without a gun card the slot stays null, so each call tries the build again and returns null
    // until there is one.
    return m_primaryWeaponParams ? m_primaryWeaponParams : BuildPrimaryWeaponParams();
}

WeaponParams* StackCfg::GetSecondaryWeaponParams()
{
    return m_secondaryWeaponParams ? m_secondaryWeaponParams : BuildSecondaryWeaponParams();
}

TankAsmConfig* StackCfg::GetTankAsm() { return m_tankAsm ? m_tankAsm : GenerateTankAsm(); }

void StackCfg::RebuildAll()
{
    // An empty build keeps the derived objects it already has; they are not deleted here.
    if (cards.Length() == 0)
        return;
    GenerateTankAsm();
    BuildVehicleParams();
    BuildSecondaryWeaponParams();
    BuildPrimaryWeaponParams();
}

const char* StackCfg::GetName()
{
    // Built on first use and then kept: a later change of body card does not show in the name
    // until BuildName runs again.
    if (!m_name[0])
        BuildName();
    return m_name;
}

void StackCfg::BuildName()
{
    m_name[0] = 0;
    const CardCfg* body = GetFirstBodyCard();
    // cardData needs no test, because GetFirstBodyCard skips cards without a definition. For seed
    // 7 the name is the component's name and "_7", just "_7" when no component is found, and
    // "dummy_7" without a body card.
    const ComponentCfg* component =
        body && body->cardData->component ? FindComponentCfg(body->cardData->component) : nullptr;
    if (body)
        snprintf(m_name, sizeof(m_name), "%s_%u", component ? component->name : "", asmSeed);
    else
        snprintf(m_name, sizeof(m_name), "dummy_%u", asmSeed);
}

int32_t StackCfg::GetUniqueID()
{
    // -1 means not computed yet. The hash covers the short text form, so builds with the same
    // short form share an id, and the cached value stays until something sets uniqueID back to -1.
    if (uniqueID == -1)
    {
        std::string text;
        AppendTextForm(text, false);
        uniqueID = static_cast<int32_t>(HashBytes(text.data(), static_cast<int>(text.size())));
    }
    return uniqueID;
}

// ---- Debugging

int StackCfg::DumpCards(char* buffer, int capacity) const
{
    // Declared outside the branch because buffer points into it for the rest of the call. Without
    // a caller's buffer the text is discarded and just the length comes back.
    std::vector<char> local;
    if (!buffer)
    {
        local.resize(STACK_DUMP_SIZE);
        buffer = local.data();
        capacity = STACK_DUMP_SIZE;
    }
    if (capacity <= 0)
        return 0;
    int length = DumpCardLines(cards, buffer, capacity);
    if (length < capacity - 1)
    {
        // snprintf returns the length it wanted, not what it wrote, so the sum is bounded: with
        // capacity 100 and 95 characters used, an 11-character line would give 106, and 99 is
        // returned.
        const int n = snprintf(buffer + length, static_cast<size_t>(capacity - length), "asm seed %u\n", asmSeed);
        length = n < 0 ? length : (length + n >= capacity ? capacity - 1 : length + n);
    }
    return length;
}

void StackCfg::DebugPrint()
{
    std::vector<char> dump(STACK_DUMP_SIZE);
    DumpCards(dump.data(), STACK_DUMP_SIZE);
    // The text goes in as an argument of "%s", so a percent sign in a name or card line is not
    // read as a format.
    DebugLog("\n%s", (std::string("Name:") + GetName() + "\n" + dump.data()).c_str());
}

void StackCfg::AppendToLog()
{
    const char* name = GetName();
    // The name becomes a file name: one that climbs or names a folder would write outside the save folder.
    if (!name[0] || strchr(name, '/') || strchr(name, '\\') || strstr(name, ".."))
        return;
    char path[1024];
    // A path that was cut short would name a different file, so truncation ends the call just as
    // an error does.
    const int n = snprintf(path, sizeof(path), "%s%s.log", GetUserFolder(), name);
    if (n < 0 || n >= static_cast<int>(sizeof(path)))
        return;
    // Append mode keeps earlier dumps, so repeated calls for one name collect in the same file.
    FILE* file = fopen(path, "a");
    if (!file)
        return;
    std::vector<char> dump(STACK_DUMP_SIZE);
    const int length = DumpCards(dump.data(), STACK_DUMP_SIZE);
    fprintf(file, "Name:%s\n", name);
    fwrite(dump.data(), 1, static_cast<size_t>(length), file);
    fclose(file);
}
