#pragma once
// CardCfg: one card a player owns or a stack holds: which definition (by card id), at which level and
// quality, with which seed, and the game server's item id when it came from the inventory. Small and copied
// freely; its definition pointer is only as good as CardDataMgr's list and is resolved again after a reload.
#include "SDK/serializer/Serializable.h"

class CardDataCfg;
class CardDataParams;

// Level offset of each quality (0 to 4).
extern const int QualityTable[5];
// The offset of a quality; outside 0..4 the nearest row's.
int GetQualityLevelOffset(int quality);

class CardCfg : public Serializable
{
public:
    CardCfg() = default;
    ~CardCfg() override { cardData = nullptr; }
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "CardCfg"; }
    Serializable* CreateInstance() override { return new CardCfg(); }
    void OnLoaded(bool success) override;
    // The four keys and the enabled flag; then the definition is resolved.
    bool CopyFrom(const Serializable& other) override;
    // The four keys, the enabled flag and the item id (not the second flag); then resolves the definition.
    virtual void Assign(const CardCfg* other);
    virtual void ClearCardData() { cardData = nullptr; }

    // The first definition with the card id (null when none); its list index, or the list's count.
    int ResolveCardData();
    // Stores the id and its definition; an unknown id is logged and leaves no definition.
    void SetCardId(int id);
    int GetEffectiveLevel() const;
    // The definition's attributes at the effective level, prices rounded up. Needs the definition.
    void ComputeParams(CardDataParams& out) const;
    // 14 ProjectileGun, 15 MortarGun, 16 RocketLauncher, 17 MineLayer; -1 for other subtypes or no definition.
    int GetWeaponType() const;
    // Weight of the level in a stack's average level, by the definition's type.
    float GetLevelWeight() const;
    // "%s:%d,%d %s\n" (name, level, quality, "E"/"D") into buffer (size bytes), returning the length; without
    // a buffer, to the log.
    int DumpLine(char* buffer, int size) const;
    bool SameCard(const CardCfg& other) const;
    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }

    int itemId = -1; // the game server's item id; -1 when not an inventory item; not written
    int cardId = 0;
    int level = 1;
    int quality = 0;
    int seed = 0;
    bool enabled = true; // the active flag (written; optional on reading, older records lack it)
    bool secondFlag = true; // a garage menu flag; not written, not copied
    CardDataCfg* cardData = nullptr; // not owned, not written
};

// A new card of that definition, level and quality with a random seed (0 to 99,999). The caller owns it.
CardCfg* NewCardCfg(int cardId, int level, int quality);

// Each card's DumpLine one after another into buffer (capacity bytes, zero-terminated), stopping when full;
// the length written. The buffer must hold at least one byte.
template <class CardList> int DumpCardLines(const CardList& cards, char* buffer, int capacity)
{
    buffer[0] = 0;
    int length = 0;
    for (const CardCfg* card : cards)
    {
        if (length >= capacity - 1)
            break;
        length += card->DumpLine(buffer + length, capacity - length);
    }
    return length;
}
