/*
 * Holds a pack of cards and carries it between its forms: random draws, a text, a data buffer and
 * an inventory request. ToText makes the text that WriteText stores and GetUniqueId hashes, and
 * FromText reads it back for ReadText. Commit turns the cards into items that stay in pendingItems
 * until the listener callback, the next commit or the destructor frees them. The id and the name
 * are worked out once and then kept, so the cards should be in place before either is asked for.
 */
#include "Game/Configs/PackCfg.h"

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/math/Random.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/Misc.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>
#include <vector>

namespace pack_cfg
{
float DrawFraction()
{
    // The divisor is 2 to the power 64, one more than the largest 64-bit draw.
    return static_cast<float>(GlobalRandom().NextU64()) / 18446744073709551616.0f;
}

// A value in [low, high). The single-precision fraction can round up to 1, which would give high itself: an
// exclusive bound stays exclusive.
int DrawInRange(int low, int high)
{
    const float u = DrawFraction();
    // Bounds 1 and 5 with u = 0.9 give 1 + 3.6 = 4.6, cut to 4. Equal bounds give that very value.
    int value = static_cast<int>(static_cast<float>(low) + u * static_cast<float>(high - low));
    if (high > low && value >= high)
        value = high - 1;
    return value;
}

const char* DefinitionName(const CardCfg* card)
{
    return card && card->cardData ? card->cardData->name : nullptr;
}

// The definition's id comes first; the card's own id serves when no definition is attached. Unlike
// DefinitionName, this needs a card that is not null.
int DefinitionId(const CardCfg* card) { return card->cardData ? card->cardData->id : card->cardId; }

// Reads "<tag><optional minus><digits>" at *cursor into value, saturating at the int range.
bool ReadTagged(const char*& cursor, const char* end, const char* tag, int& value)
{
    const size_t tagLength = strlen(tag);
    if (static_cast<size_t>(end - cursor) < tagLength || strncmp(cursor, tag, tagLength) != 0)
        return false;
    // Reading goes through a local pointer, so a failure leaves both cursor and value untouched.
    const char* p = cursor + tagLength;
    bool negative = false;
    if (p < end && *p == '-')
    {
        negative = true;
        ++p;
    }
    if (p >= end || *p < '0' || *p > '9')
        return false;
    long long number = 0;
    // Once the number has passed INT_MAX, further digits are consumed but not added. It therefore
    // stays below 22 billion, which fits a long long, and the cursor still ends behind the last
    // digit.
    for (; p < end && *p >= '0' && *p <= '9'; ++p)
        if (number <= INT_MAX)
            number = number * 10 + (*p - '0');
    if (negative)
        number = -number;
    value = number > INT_MAX ? INT_MAX : (number < INT_MIN ? INT_MIN : static_cast<int>(number));
    cursor = p;
    return true;
}
} // namespace pack_cfg

// The profile is given a pointer to this pack, so a pack must be unregistered before its memory
// goes away; the destructor does that.
PackCfg::PackCfg() { GetProfile()->AddInvListener(this); }

PackCfg::~PackCfg()
{
    GetProfile()->RemoveInvListener(this);
    FreePendingItems();
    pendingItems.Free();
}

void PackCfg::DescribeFields(SValueList& list) { list.Add(TYPE_ARRAY, &cards, "cards"); }

void PackCfg::Assign(const PackCfg* other)
{
    if (!other || other == this)
        return;
    CopyFrom(*other);
    // The cached id and name are taken over as they stand, so the copy answers with the same ones
    // instead of working out its own.
    uniqueId = other->uniqueId;
    memcpy(name, other->name, sizeof(name));
}

void PackCfg::FreePendingItems()
{
    for (int i = 0; i < pendingItems.Length(); ++i)
        delete pendingItems[i];
    // Emptying the list after the deletes keeps a second call from freeing the items again;
    // Commit, OnEvent3 and the destructor can follow one another in any order.
    pendingItems.Clear();
}

void PackCfg::OnEvent3(int32_t, int32_t) { FreePendingItems(); }

void PackCfg::AddRandomCard(int cardId, int levelMin, int levelMax, int qualityMin, int qualityMax)
{
    // Both upper bounds are exclusive. The quality bounds are used as given here, while
    // AddRandomCardsOfType clamps them.
    const int level = pack_cfg::DrawInRange(levelMin, levelMax);
    const int quality = pack_cfg::DrawInRange(qualityMin, qualityMax);
    cards.PushItem(NewCardCfg(cardId, level, quality));
}

int PackCfg::AddCardsFromList(const PackCardList& list)
{
    int added = 0;
    // Each type is asked for countPerType cards on its own, so a type that runs short lowers the
    // sum but does not stop the others.
    for (int type : list.types)
        added += AddRandomCardsOfType(list.countPerType, type, list.levelMin, list.levelMax, list.qualityMin,
                                      list.qualityMax, list.allowDuplicates);
    return added;
}

int PackCfg::AddRandomCardsOfType(int n, int cardType, int levelMin, int levelMax, int qualityMin, int qualityMax,
                                  bool allowDuplicates)
{
    if (qualityMin < 0)
        qualityMin = 0;
    // The upper bound is exclusive in the draw below, so bounds 1 and 5 become 1 and 4 and give
    // qualities 1 to 3.
    if (qualityMax > 4)
        qualityMax = 4;
    int added = 0;
    // Without a bound, a type with fewer distinct names than asked for would draw for ever.
    const long long maxDraws = static_cast<long long>(PACK_DRAWS_PER_CARD) * (n > 0 ? n : 0);
    long long draws = 0;
    while (added < n)
    {
        // With duplicates allowed, a draw either adds a card or ends the loop, so the limit is
        // needed only without them.
        if (!allowDuplicates && draws >= maxDraws)
        {
            DebugLog("\nPACK: %d of %d cards of type %d without duplicates after %lld draws", added, n, cardType,
                     draws);
            break;
        }
        ++draws;
        CardDataCfg* definition = PickRandomCardData(cardType);
        if (!definition)
        {
            DebugLog("\nPACK: no card of type %d to draw", cardType);
            break;
        }
        const int level = pack_cfg::DrawInRange(levelMin, levelMax);
        const int quality = pack_cfg::DrawInRange(qualityMin, qualityMax);
        CardCfg* card = NewCardCfg(definition->id, level, quality);
        if (!allowDuplicates)
        {
            bool duplicate = false;
            // The whole pack is searched, including cards it held before this call. Names are
            // compared without regard to case, so two definitions with different ids but one name
            // count as duplicates; a definition without a name never does.
            for (const CardCfg* held : cards)
            {
                const char* heldName = pack_cfg::DefinitionName(held);
                if (heldName && definition->name && strcasecmp(heldName, definition->name) == 0)
                {
                    duplicate = true;
                    break;
                }
            }
            if (duplicate)
            {
                // The rejected card has not entered the list, so it is freed here. Its draw still
                // counts towards the limit.
                delete card;
                continue;
            }
        }
        cards.PushItem(card);
        ++added;
    }
    return added;
}

void PackCfg::AddRandomCards(int count, int levelMin, int levelMax, int qualityMin, int qualityMax,
                             bool allowDuplicates)
{
    // Each card is a separate request with its own type and draw limit. One that cannot be drawn
    // is passed over, so the pack may grow by fewer than count.
    for (int i = 0; i < count; ++i)
    {
        int type = 0;
        // The type is drawn again until it is not CARD_SECWPN, so this method never asks for that
        // type.
        do
            type = static_cast<int>(9.0f * pack_cfg::DrawFraction());
        while (type == CARD_SECWPN);
        AddRandomCardsOfType(1, type, levelMin, levelMax, qualityMin, qualityMax, allowDuplicates);
    }
}

int PackCfg::Commit()
{
    // The request copies the cards when it is posted: the list holds the last commit's cards until the next.
    FreePendingItems();
    for (const CardCfg* card : cards)
    {
        DbItem* item = new DbItem();
        item->cardId = pack_cfg::DefinitionId(card);
        item->itemId = 0;
        item->level = card->level;
        item->quality = card->quality;
        item->seed = card->seed;
        // Equal cards are not merged: two of them become two items with count 1, since level,
        // quality and seed belong to the single card.
        item->count = 1;
        pendingItems.Add(item);
    }
    return InventoryRequests::RequestSendCards(&pendingItems);
}

int PackCfg::GetBodyCards(Array<CardCfg*>& out) const
{
    // out receives the pack's own card pointers, not copies: they are not the caller's to delete.
    // What it held before is dropped.
    out.Clear();
    for (CardCfg* card : cards)
        if (card->cardData && card->cardData->type == CARD_BODY)
            out.Add(card);
    return out.Length();
}

// The text is the card count and then one piece per card: a single card with id 5, level 10, seed
// 7 and quality 2 gives "1-ci5cl10cs7cg2".
int PackCfg::ToText(char* out, int capacity)
{
    if (!out || capacity <= 0)
        return -1;
    std::string text = std::to_string(cards.Length());
    for (const CardCfg* card : cards)
    {
        // The longest piece has 9 fixed characters and four numbers of up to 11, which with the
        // zero makes 54.
        char piece[96];
        snprintf(piece, sizeof(piece), "-ci%dcl%dcs%dcg%d", pack_cfg::DefinitionId(card), card->level, card->seed,
                 card->quality);
        text += piece;
    }
    const int length = static_cast<int>(text.size());
    // A text that does not fit is refused whole and leaves an empty string, so a reader never gets
    // half a card.
    if (length > PACK_TEXT_MAX || length >= capacity)
    {
        out[0] = 0;
        return -1;
    }
    memcpy(out, text.c_str(), static_cast<size_t>(length) + 1);
    return length;
}

// The cards are appended to those already held, so a caller who wants only the text's cards starts
// with an empty pack.
int PackCfg::FromText(const char* text)
{
    if (!text)
        return 0;
    std::vector<std::pair<const char*, const char*>> pieces;
    const char* start = text;
    // The text is cut at each '-' and at its end. pieces[0], the count, therefore exists even for
    // an empty text.
    for (const char* p = text;; ++p)
        if (*p == '-' || *p == 0)
        {
            pieces.emplace_back(start, p);
            if (*p == 0)
                break;
            start = p + 1;
        }
    // strtol gives 0 when the text does not begin with a number, and then no card is read.
    const long count = strtol(std::string(pieces[0].first, pieces[0].second).c_str(), nullptr, 10);
    int added = 0;
    // A count above the pieces present reads what is there.
    for (long i = 1; i <= count && i < static_cast<long>(pieces.size()); ++i)
    {
        const char* cursor = pieces[i].first;
        const char* end = pieces[i].second;
        int id = 0, level = 0, seed = 0, quality = 0;
        // The four tags must come in this order. A piece that fails, or whose id has no
        // definition, is skipped but still uses up one of count.
        if (!pack_cfg::ReadTagged(cursor, end, "ci", id) || !pack_cfg::ReadTagged(cursor, end, "cl", level) ||
            !pack_cfg::ReadTagged(cursor, end, "cs", seed) || !pack_cfg::ReadTagged(cursor, end, "cg", quality))
            continue;
        CardDataCfg* definition = FindCardDataById(id);
        if (!definition)
            continue;
        CardCfg* card = new CardCfg();
        card->itemId = -1;
        card->enabled = true;
        card->secondFlag = true;
        card->cardId = id;
        card->level = level;
        card->quality = quality;
        card->seed = seed;
        card->cardData = definition;
        cards.PushItem(card);
        ++added;
    }
    return added;
}

bool PackCfg::WriteText(DataBuffer& buffer)
{
    char text[PACK_TEXT_MAX + 1];
    const int length = ToText(text, sizeof(text));
    if (length < 0)
        return false;
    // The room for the 2-byte length and the text is checked before anything is written, so a
    // refusal leaves the buffer as it was.
    if (buffer.IsBounded() && buffer.Remaining() < 2 + length)
        return false;
    buffer.WriteUInt16(static_cast<uint16_t>(length));
    buffer.WriteBytes(text, length);
    return true;
}

bool PackCfg::ReadText(DataBuffer& buffer)
{
    if (buffer.IsBounded() && buffer.Remaining() < 2)
    {
        // Both refusals move to the end of the buffer, so nothing after a broken length is read as
        // other data.
        buffer.Skip(buffer.Remaining());
        return false;
    }
    const int length = buffer.ReadUInt16();
    if (buffer.IsBounded() && buffer.Remaining() < length)
    {
        DebugLog("\nPACK TEXT REFUSED: length %d, %d bytes left", length, buffer.Remaining());
        buffer.Skip(buffer.Remaining());
        return false;
    }
    // The extra zero byte ends the string for FromText, since only length bytes come from the
    // buffer.
    std::vector<char> text(static_cast<size_t>(length) + 1, 0);
    buffer.ReadBytes(text.data(), length);
    FromText(text.data());
    // True means that the bytes were taken from the buffer, not that a card was recognised in
    // them.
    return true;
}

int32_t PackCfg::GetUniqueId()
{
    // -1 stands for "not computed yet". A computed id stays the same when cards are added later. A
    // pack whose text does not fit is hashed over zero bytes.
    if (uniqueId == -1)
    {
        char text[PACK_TEXT_MAX + 1];
        int length = ToText(text, sizeof(text));
        if (length < 0)
            length = 0;
        uniqueId = static_cast<int32_t>(HashBytes(text, length));
    }
    return uniqueId;
}

const char* PackCfg::GetName()
{
    // The name is built on the first call and kept. The id comes straight from the field, so a
    // caller who wants the hash in the name calls GetUniqueId first.
    if (name[0] == 0)
    {
        const char* component = "";
        for (const CardCfg* card : cards)
            if (card->cardData && card->cardData->type == CARD_BODY)
            {
                const ComponentCfg* config = FindComponentCfg(card->cardData->component);
                if (config)
                    component = config->name;
                // Only the first body card counts: if its component is not found, the part before
                // '_' stays empty and no later body is tried.
                break;
            }
        snprintf(name, sizeof(name), "%s_%d", component, uniqueId);
    }
    return name;
}

int PackCfg::DumpCards(char* buffer, int capacity) const
{
    if (!buffer || capacity <= 0)
        return 0;
    return DumpCardLines(cards, buffer, capacity);
}

void InventoryRequests::DrawOfflineGamble(int n, Array<DbItem*>& out)
{
    PackCfg pack;
    PackCardList list;
    // n cards are asked for in each of five types, but at most one per type is kept, up to n in
    // all. With n = 3, fifteen are drawn and a body, an engine and a turret are kept; an n above 5
    // still gives at most five.
    list.countPerType = n;
    for (int type : {CARD_BODY, CARD_ENGINE, CARD_TURRET, CARD_TRACKS, CARD_GUN})
        list.types.Add(type);
    list.levelMin = 1;
    list.levelMax = 99;
    list.qualityMin = 1;
    list.qualityMax = 5;
    list.allowDuplicates = true;
    pack.AddCardsFromList(list);
    Array<int> taken;
    for (const CardCfg* card : pack.cards)
    {
        if (taken.Length() >= n)
            break;
        if (!card->cardData || taken.Contains(card->cardData->type))
            continue;
        taken.Add(card->cardData->type);
        // The items are new objects independent of the local pack, which ends with this call;
        // whoever holds out has to delete them.
        DbItem* item = new DbItem();
        item->cardId = card->cardData->id;
        item->itemId = 0;
        item->level = card->level;
        item->quality = card->quality;
        item->seed = card->seed;
        item->count = 1;
        out.Add(item);
    }
}
