/*
 * Builds a random stack by drawing cards from a pool and tracking which slots the parts chosen so
 * far leave free. GenerateStack sets the state, fills the pool, then calls Reset, which rewinds
 * the state and clears the target, and Generate, which picks part by part. Each successful pick
 * takes a slot, offers the slots of its own component to later picks and puts a copy of the card
 * in the target. Because the draws share one state, their order decides which build a seed gives.
 */
#include "Game/Configs/StackGen.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/PaintScheme.h"
#include "Game/Configs/StackCfg.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

namespace stack_gen
{
ComponentCfg* ComponentOf(const CardCfg* card)
{
    return card && card->cardData ? FindComponentCfg(card->cardData->component) : nullptr;
}

// The component must not be null; both callers return early without one.
bool IsPositioned(const ComponentCfg* component)
{
    int family = component->GetFamily();
    return family == FAMILY_SECWPN || family == FAMILY_ACC || family == FAMILY_DECO;
}
} // namespace stack_gen

StackGen::StackGen(StackCfg* stack) : target(stack) {}

StackGen::~StackGen() { ClearCards(); }

void StackGen::AddCard(CardCfg* card)
{
    if (card)
        pool.Add(TCardInfo{card, false});
}

void StackGen::AddAllCards(int minLevel, int maxLevel, int minQuality, int maxQuality)
{
    CardDataMgr& mgr = CardDataMgr::GetInstance();
    // Draws run in the manager's order, level before quality, and only for a range wider than one
    // value. Changing that order changes the build a seed gives.
    for (int i = 0; i < mgr.GetCount(); ++i)
    {
        CardDataCfg* data = mgr.At(i);
        // A card kept out of play (the tutorial's fixed builds) is never drawn for a generated build.
        if (!data || data->usable == 0)
            continue;
        CardCfg* card = new CardCfg();
        card->cardId = data->id;
        card->level = minLevel;
        if (minLevel < maxLevel)
            card->level = minLevel + static_cast<int>(Step() % static_cast<uint32_t>(maxLevel - minLevel));
        // The maximum itself is never drawn: for 1 to 4 the remainder is 0 to 2, so the level is
        // 1, 2 or 3.
        card->quality = minQuality;
        if (minQuality < maxQuality)
            card->quality = minQuality + static_cast<int>(Step() % static_cast<uint32_t>(maxQuality - minQuality));
        card->ResolveCardData();
        AddCard(card);
    }
}

void StackGen::ClearCards()
{
    // The pool is emptied right after the deletion, so a second call, such as the destructor's
    // after GenerateStack's own, finds nothing to delete twice.
    for (TCardInfo& entry : pool)
        delete entry.card;
    pool.Free();
}

// Call this after the pool is filled, since the used marks are set here for the entries present.
// It also rewinds the state that the level and quality draws have advanced.
void StackGen::Reset(uint32_t seed)
{
    if (seed == 0)
        seed = GlobalRandom().NextU32();
    state = seed;
    if (target)
    {
        target->Clear();
        target->asmSeed = seed;
        if (target->m_paint)
            target->m_paint->m_patternSeed = seed;
        target->RebuildAll();
    }
    slots.Clear();
    // In strict mode a refused card starts out as used, which keeps it out of every pick;
    // otherwise all cards become available again.
    for (TCardInfo& entry : pool)
        entry.used = filters && strict && !filters->AnyAccepts(entry.card);
}

bool StackGen::HasCard(int type, int subtype) const
{
    Array<CardCfg*> found;
    return target && target->GetCardsOfType(found, type, subtype, 0, 1) > 0;
}

bool StackGen::Generate()
{
    if (!target)
        return false;
    // The order follows the slots: the list starts empty, so a body can only go into a slot the
    // class card's component brought. The results of the picks are not checked, so true means only
    // that there was a target.
    PickCard(CARD_CLASS, 0);
    PickCard(CARD_BODY, 0);
    PickCard(CARD_TRACKS, 0);
    PickCard(CARD_ENGINE, 0);
    // This step is taken whether or not the conditions below hold.
    Step();
    CardCfg* body = target->GetFirstBodyCard();
    ComponentCfg* bodyComponent = stack_gen::ComponentOf(body);
    bool destroyer = bodyComponent && bodyComponent->type == BODY_DESTROY;
    // Remainders 0 to 14 pass, 15 chances in 100. The launcher is tried before the turret and,
    // once picked, makes the general gun pick below be skipped.
    if (body && !destroyer && state % 100 < 15 && !HasCard(CARD_GUN, -1))
        PickCard(CARD_GUN, WPN_ROCKETS);
    PickCard(CARD_TURRET, 0);
    if (!HasCard(CARD_GUN, -1))
        PickCard(CARD_GUN, 0);
    if (!HasCard(CARD_SECWPN, -1))
        PickCard(CARD_SECWPN, WPN_MORTAR);
    for (int subtype : {ANTENNA, VISOR, RADAR})
        if (!HasCard(CARD_ACC, subtype))
            PickCard(CARD_ACC, subtype);
    Step();
    if (state % 100 < 10 && !HasCard(CARD_ACC, RAM))
        PickCard(CARD_ACC, RAM);
    target->AddDefaultCards();
    DebugLog("\nGenerated stack:");
    target->DebugPrint();
    DebugLog("\n-----------");
    return true;
}

// Returns false before touching the state, the slots or the target when nothing qualifies, so a
// failed pick does not shift later draws. A subtype of 0 or less matches any.
bool StackGen::PickCard(int type, int subtype)
{
    auto qualifies = [&](const TCardInfo& entry) {
        const CardDataCfg* data = entry.card ? entry.card->cardData : nullptr;
        return data && !entry.used && data->type == type && (subtype <= 0 || data->subtype == subtype) &&
               CanPlace(entry.card);
    };
    Array<int> candidates;
    if (filters)
    {
        for (int i = 0; i < pool.Length(); ++i)
            if (qualifies(pool[i]) && filters->AnyAccepts(pool[i].card))
                candidates.Add(i);
        if (strict && candidates.IsEmpty())
            return false;
    }
    // Preferred cards came up empty, or there are no filters: every qualifying card is now a
    // candidate.
    if (candidates.IsEmpty())
    {
        for (int i = 0; i < pool.Length(); ++i)
            if (qualifies(pool[i]))
                candidates.Add(i);
        if (candidates.IsEmpty())
            return false;
    }
    Step();
    // The state picks a position in candidates, which holds pool indices: with candidates 4, 9 and
    // 12 and a state whose remainder by 3 is 1, pool entry 9 is chosen.
    TCardInfo& chosen = pool[candidates[static_cast<int>(state % static_cast<uint32_t>(candidates.Length()))]];
    chosen.used = true;
    // The slot is taken before the card's own slots are added, so a card cannot occupy a slot it
    // brings itself.
    OccupySlot(chosen.card);
    AddCardSlots(chosen.card);
    // The target gets its own copy because the pool deletes its cards in ClearCards.
    CardCfg* copy = new CardCfg();
    copy->CopyFrom(*chosen.card);
    copy->enabled = chosen.card->enabled;
    copy->ResolveCardData();
    target->cards.PushItem(copy);
    return true;
}

bool StackGen::CanPlace(const CardCfg* card) const
{
    const CardDataCfg* data = card ? card->cardData : nullptr;
    if (!data)
        return false;
    // Engine, class and upgrade accessory cards need no free slot, though OccupySlot still takes
    // one if it matches.
    if (data->type == CARD_ENGINE || data->type == CARD_CLASS)
        return true;
    if (data->type == CARD_ACC && data->IsUpgradeCard())
        return true;
    ComponentCfg* component = stack_gen::ComponentOf(card);
    if (!component)
        return false;
    // For the positioned families a matching type is not enough; the slot must also pass Fits.
    bool positioned = stack_gen::IsPositioned(component);
    for (const TSlotInfo& entry : slots)
        if (!entry.used && entry.slot->AcceptsType(component->type) && (!positioned || entry.slot->Fits(component)))
            return true;
    return false;
}

void StackGen::OccupySlot(const CardCfg* card)
{
    ComponentCfg* component = stack_gen::ComponentOf(card);
    const char* typeName = component ? GetComponentTypeName(component->type) : nullptr;
    if (!typeName)
        return;
    bool positioned = stack_gen::IsPositioned(component);
    for (TSlotInfo& entry : slots)
        if (!entry.used && entry.slot->AcceptsName(typeName) && (!positioned || entry.slot->Fits(component)))
        {
            entry.used = true;
            return;
        }
}

void StackGen::AddCardSlots(const CardCfg* card)
{
    ComponentCfg* component = stack_gen::ComponentOf(card);
    if (!component)
        return;
    for (SlotCfg* slot : component->slots)
        if (slot)
            slots.Add(TSlotInfo{slot, false});
}

bool GenerateStack(StackCfg* stack, uint32_t seed, int minLevel, int maxLevel, int minQuality, int maxQuality,
                   int tankClass, const char* namePattern)
{
    if (!stack)
        return false;
    StackGen generator(stack);
    StackFilterList filters;
    // The two filters are alternatives. The class filter accepts only CLASS cards, so with it
    // alone a body pick finds no preferred card and falls back to the whole pool.
    if (namePattern && namePattern[0])
        filters.Add(NewStackFilterName(namePattern));
    if (tankClass >= 1)
        filters.Add(NewStackFilterClass(tankClass));
    if (!filters.IsEmpty())
        generator.SetFilters(&filters, false);
    // The level and quality draws start from the seed too, so a seed reproduces a build over any range.
    uint32_t applied = seed ? seed : GlobalRandom().NextU32();
    generator.SetState(applied);
    generator.AddAllCards(minLevel, maxLevel, minQuality, maxQuality);
    generator.Reset(applied);
    bool ok = generator.Generate();
    generator.ClearCards();
    if (stack->m_paint)
        PaintScheme::Generate(static_cast<int32_t>(seed), *stack->m_paint);
    return ok;
}

StackCfg* CreateGeneratedStack(uint32_t seed, int minLevel, int maxLevel, int minQuality, int maxQuality,
                               int tankClass)
{
    StackCfg* stack = new StackCfg();
    if (!GenerateStack(stack, seed, minLevel, maxLevel, minQuality, maxQuality, tankClass, nullptr))
    {
        delete stack;
        return nullptr;
    }
    return stack;
}

StackCfg* CreateGeneratedStackAt(int level, int quality, uint32_t seed)
{
    // Equal ends make AddAllCards skip its draws, so every pool card has exactly this level and
    // quality; -1 sets no class preference.
    return CreateGeneratedStack(seed, level, level, quality, quality, -1);
}

bool GenerateStackAt(StackCfg* stack, int level, int quality, uint32_t seed)
{
    return GenerateStack(stack, seed, level, level, quality, quality, -1, nullptr);
}
