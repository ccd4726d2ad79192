/*
 * Keeps a card's saved numbers tied to its shared definition. Only the numbers and the enabled
 * flag are serialized; the definition pointer is looked up by card id after loading, copying or
 * setting the id. Level, price and weapon queries then combine the two, and those that need the
 * definition fall back to a neutral answer or do nothing when it is null.
 */
#include "Game/Configs/CardCfg.h"

#include "Game/Configs/CardDataCfg.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

#include <cmath>
#include <cstdio>

// Extra levels per quality, growing unevenly: a level 10 card of quality 3 counts as level 15, one
// of quality 4 as level 18.
const int QualityTable[5] = {0, 1, 3, 5, 8};

int GetQualityLevelOffset(int quality)
{
    // Callers keep the quality in range; a stray value takes the nearest row rather than reading past the table.
    if (quality < 0)
        quality = 0;
    if (quality > 4)
        quality = 4;
    return QualityTable[quality];
}

void CardCfg::DescribeFields(SValueList& list)
{
    list.Add(TYPE_INT_S32, &cardId, "cardId");
    list.Add(TYPE_INT_S32, &level, "level");
    list.Add(TYPE_INT_S32, &quality, "quality");
    list.Add(TYPE_INT_S32, &seed, "seed");
    // Which ammunition of a weapon is active: kept across restarts. Records written before it read active.
    list.Add(TYPE_BOOL, &enabled, "enabled")->SetOptional(true);
}

// Runs the lookup even after a failed load, because the card id may have changed and the old
// pointer would then describe another card.
void CardCfg::OnLoaded(bool success)
{
    (void)success;
    ResolveCardData();
}

bool CardCfg::CopyFrom(const Serializable& other)
{
    if (!Serializable::CopyFrom(other))
        return false;
    if (auto* card = dynamic_cast<const CardCfg*>(&other))
        enabled = card->enabled;
    ResolveCardData();
    return true;
}

void CardCfg::Assign(const CardCfg* other)
{
    if (!other)
        return;
    CopyFrom(*other);
    enabled = other->enabled;
    itemId = other->itemId;
    ResolveCardData();
}

// A linear search in which the first match wins. The returned index equals the list's count when
// nothing matched, so check it before using it as an index.
int CardCfg::ResolveCardData()
{
    CardDataMgr& mgr = CardDataMgr::GetInstance();
    for (int i = 0; i < mgr.GetCount(); ++i)
        if (mgr.At(i)->id == cardId)
        {
            cardData = mgr.At(i);
            return i;
        }
    cardData = nullptr;
    return mgr.GetCount();
}

void CardCfg::SetCardId(int id)
{
    cardId = id;
    cardData = FindCardDataById(id);
    if (!cardData)
        DebugLog("\nINVALID CARD ID %d!", id);
}

int CardCfg::GetEffectiveLevel() const
{
    return level + GetQualityLevelOffset(quality);
}

// Without a definition `out` is left exactly as the caller passed it, so it needs sensible values
// beforehand.
void CardCfg::ComputeParams(CardDataParams& out) const
{
    if (!cardData)
        return;
    InterpolateCardParams(cardData->level1, cardData->level100, static_cast<float>(GetEffectiveLevel()), out);
    // Only these three values are rounded: a price of 12.1 becomes 13, while the other attributes
    // keep their fractions.
    for (int k : {CARD_PARAM_CARD_PRICE, CARD_PARAM_INSTALL_COST, CARD_PARAM_REMOVE_COST})
        out.values[k] = std::ceil(out.values[k]);
}

int CardCfg::GetWeaponType() const
{
    if (!cardData)
        return -1;
    switch (cardData->subtype)
    {
    case WPN_PROJECTILE: return 14;
    case WPN_MORTAR: return 15;
    case WPN_ROCKETS: return 16;
    case WPN_MINE: return 17;
    default: return -1;
    }
}

float CardCfg::GetLevelWeight() const
{
    if (!cardData)
        return 0.0f;
    switch (cardData->type)
    {
    case CARD_BODY:
    case CARD_TURRET:
    case CARD_GUN:
    case CARD_SECWPN: return 1.0f;
    case CARD_TRACKS: return 0.7f;
    case CARD_ENGINE: return 0.5f;
    case CARD_ACC: return 0.3f;
    default: return 0.0f;
    }
}

int CardCfg::DumpLine(char* buffer, int size) const
{
    char line[256];
    int n = snprintf(line, sizeof(line), "%s:%d,%d %s\n", cardData && cardData->name ? cardData->name : "", level,
                     quality, enabled ? "E" : "D");
    if (n < 0)
        return 0;
    // snprintf returns the length the full text would have had, so a long name is cut back to the
    // 255 characters really stored.
    if (n >= static_cast<int>(sizeof(line)))
        n = static_cast<int>(sizeof(line)) - 1;
    if (!buffer)
    {
        DebugLog("\n%s", line);
        return n;
    }
    if (size <= 0)
        return 0;
    // The result never counts the terminator: a 12-character line in a 10-byte buffer returns 9.
    // DumpCardLines adds these results up to find where the next line starts.
    return snprintf(buffer, static_cast<size_t>(size), "%s", line) >= size ? size - 1 : n;
}

// Compares the four saved numbers only; two cards differing in item id or enabled flag still count
// as the same.
bool CardCfg::SameCard(const CardCfg& other) const
{
    return cardId == other.cardId && level == other.level && quality == other.quality && seed == other.seed;
}

CardCfg* NewCardCfg(int cardId, int level, int quality)
{
    auto* card = new CardCfg();
    card->SetCardId(cardId);
    card->level = level;
    card->quality = quality;
    // Scales a 64-bit draw down by 2^64: a draw of 2^63, half the range, gives seed 50000.
    float unit = static_cast<float>(GlobalRandom().NextU64());
    card->seed = static_cast<int>(unit * 100000.0f / 18446744073709551616.0f);
    return card;
}
