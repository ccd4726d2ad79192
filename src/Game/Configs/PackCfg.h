#pragma once
// PackCfg: a short-lived pack of new cards drawn at random (from card types, level and quality bounds) or
// read from its text form, handed to the game server in one add-cards request (Commit).
//
// Text form: the card count, then per card "-ci<definition id>cl<level>cs<seed>cg<quality>", at most
// PACK_TEXT_MAX characters: "2-ci12cl5cs7731cg3-ci40cl1cs0cg0". Envelope in a DataBuffer: uint16 length
// (without terminator) and the text's bytes.
//
// Draws use the global Random: a fraction u of one 64-bit draw, and a value in [a, b) as a + u (b - a)
// truncated. Main thread only; the send-cards request copies the pending items when Commit posts it.
#include "Game/Configs/CardCfg.h"
#include "SDK/DataStructures/Array.h"
#include "SDK/DataStructures/SArray.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/serializer/Serializable.h"

#include <cstdint>

class DataBuffer;

// Characters of the text form without its terminator.
constexpr int PACK_TEXT_MAX = 1023;
// Draws a duplicate-refusing fill may make per card asked for before it gives up.
constexpr int PACK_DRAWS_PER_CARD = 100;

// What AddCardsFromList draws: countPerType cards of each type, in list order.
struct PackCardList
{
    int countPerType = 0;
    Array<int> types; // ECardType
    int levelMin = 1, levelMax = 1;
    int qualityMin = 0, qualityMax = 0;
    bool allowDuplicates = true;
};

class PackCfg : public Serializable, public InvListener
{
public:
    // Listens to the profile's inventory answers until destroyed.
    PackCfg();
    ~PackCfg() override;
    PackCfg(const PackCfg&) = delete;
    PackCfg& operator=(const PackCfg&) = delete;

    // "cards" only.
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "PackCfg"; }
    Serializable* CreateInstance() override { return new PackCfg(); }

    // Copies the other pack's cards (own copies), unique id and name.
    virtual void Assign(const PackCfg* other);
    // The text form in its envelope; false (nothing written) when it does not fit the buffer or the form.
    virtual bool WriteText(DataBuffer& buffer);
    // The text form with its terminator into out (capacity bytes): its length, or -1 with out emptied when
    // the cards need more than PACK_TEXT_MAX characters or the capacity.
    virtual int ToText(char* out, int capacity);
    // Reads one envelope and appends its cards; false for a length the buffer does not hold.
    virtual bool ReadText(DataBuffer& buffer);
    // Appends the cards of a pack text; returns how many. Cards of unknown definitions and malformed pieces
    // are skipped; no more cards are read than the text has pieces.
    virtual int FromText(const char* text);
    // The add-cards request has used the pending items: they are freed.
    void OnEvent3(int32_t, int32_t) override;

    // One card of that definition with level in [levelMin, levelMax) and quality in [qualityMin,
    // qualityMax), a random seed.
    void AddRandomCard(int cardId, int levelMin, int levelMax, int qualityMin, int qualityMax);
    // AddRandomCardsOfType for each listed type; returns the cards added.
    int AddCardsFromList(const PackCardList& list);
    // n cards of the type drawn by their weights, qualities clamped to 0..4. Without duplicates a card whose
    // definition name (ignoring case) is already in the pack is drawn again, at most PACK_DRAWS_PER_CARD x n
    // draws; a type with nothing to draw stops at once. Both are reported. Returns the cards added.
    int AddRandomCardsOfType(int n, int cardType, int levelMin, int levelMax, int qualityMin, int qualityMax,
                             bool allowDuplicates);
    // count cards of types drawn among 0 to 8 except SECWPN.
    void AddRandomCards(int count, int levelMin, int levelMax, int qualityMin, int qualityMax, bool allowDuplicates);
    // Posts the pack's cards in one add-cards request: 0 started, -2 queued, -1 offline (the pending items
    // stay with the pack).
    int Commit();
    // Empties out and appends the BODY cards in order; returns how many.
    int GetBodyCards(Array<CardCfg*>& out) const;
    // HashBytes of the text form, computed once.
    int32_t GetUniqueId();
    // "<component of the first body card>_<unique id>" when the pack has no name yet.
    const char* GetName();
    // The cards' dump lines into buffer (capacity bytes, cut to fit); returns the length.
    int DumpCards(char* buffer, int capacity) const;

    int GetCardCount() const { return cards.Length(); }
    CardCfg* GetCardAt(int index) const { return index >= 0 && index < cards.Length() ? cards.At(index) : nullptr; }
    const Array<DbItem*>& GetPendingItems() const { return pendingItems; }

    int32_t uniqueId = -1;
    char name[256] = {};
    SArray<CardCfg> cards;

private:
    // Lets a waiting request read the pending items, then frees them.
    void FreePendingItems();

    Array<DbItem*> pendingItems; // owned; the last commit's cards
};
