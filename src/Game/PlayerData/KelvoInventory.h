#pragma once
// The player's inventory: the cards they own, their tank builds (stacks) and up to ten test builds kept
// from other players' tanks. The game server is the authority: when it reports the player's items or
// objects, the cards or stacks are rebuilt from them. Between runs, and while offline, everything lives
// in the disk cache "cache_inv4.bin" in the save folder (scrambled text form). One instance, made on
// first use (Get); main thread only.
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/StackCfg.h"
#include "SDK/DataStructures/Array.h"
#include "SDK/DataStructures/SArray.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/serializer/Serializable.h"

#include <cstdint>

class SlotCfg;

// Test builds kept at most; the oldest goes first.
constexpr int INVENTORY_MAX_TEST_STACKS = 10;
// Cards a fresh inventory starts with at most.
constexpr int INVENTORY_DEFAULT_CARD_LIMIT = 200;
// Seeds of the generated builds: the first build of a fresh inventory, and the one the server's empty
// object list stands for.
constexpr uint32_t INVENTORY_FRESH_STACK_SEED = 2528;
constexpr uint32_t INVENTORY_SERVER_STACK_SEED = 715;
// The tank class of a fresh inventory's build.
constexpr int INVENTORY_FRESH_STACK_CLASS = 2;
// The data file naming the builds and test builds a fresh inventory starts with (sample builds).
constexpr const char* INVENTORY_DEFAULT_LIST = "data/configs/samples/inventory.lst";
// Entries of an accessory text read at most; the rest is ignored.
constexpr int INVENTORY_MAX_ACCESSORIES = 64;

// The record of the disk cache: copies of the cards (their four keys and active flag), the stacks and the
// test stacks.
class InventoryDiskSave : public Serializable
{
public:
    InventoryDiskSave() = default;
    ~InventoryDiskSave() override;
    InventoryDiskSave(const InventoryDiskSave&) = delete;
    InventoryDiskSave& operator=(const InventoryDiskSave&) = delete;
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "InventoryDiskSave"; }
    Serializable* CreateInstance() override { return new InventoryDiskSave(); }

    SArray<CardCfg> m_cards;
    SArray<StackCfg> m_tanks;
    SArray<StackCfg> m_testTanks;
};

class KelvoInventory : public InvListener
{
public:
    // The instance, made (and filled from the disk cache or the defaults) on the first call.
    static KelvoInventory& Get();
    static bool Exists();
    // Deletes the instance (exit, tests); the next Get makes a fresh one.
    static void Destroy();
    // The debug switch that keeps the inventory from reading its disk cache (off by default).
    static void SetDiskCacheDisabled(bool disabled);
    static bool IsDiskCacheDisabled();

    // Registers with the profile, reads the disk cache, then fills what is still empty with defaults.
    KelvoInventory();
    ~KelvoInventory() override;
    KelvoInventory(const KelvoInventory&) = delete;
    KelvoInventory& operator=(const KelvoInventory&) = delete;

    // The game server's objects arrived: the stacks are rebuilt from them (see the .cpp).
    void OnObjects() override;
    // The game server's items arrived: the cards are rebuilt from them, under the client's data lock.
    void OnInventory() override;
    // Saves, forgets the client's cached items and objects and, online, asks for the inventory again.
    void OnOfflineModeChanged() override;
    void OnLoggedIn() override {}
    // Sends the build's text form as the account's first build. False when it was not sent (offline, or
    // the text does not fit).
    virtual bool WriteStackRequest(StackCfg* stack);

    // ---- Stacks
    // The selected build: the stack with the options' "selectedTankUniqueID", else the first one (whose
    // id is then stored). Null only without stacks.
    StackCfg* GetSelectedStack();
    // The stack with that unique id (computed on the way for stacks that have none); -1 gives the first
    // stack. With withTests the test stacks are searched too. Null when nothing matches.
    StackCfg* FindStack(int32_t uniqueId, bool withTests = false);
    // The stack after / before the one with the id, wrapping; the first when the id is not found.
    StackCfg* GetNextStack(int32_t uniqueId);
    StackCfg* GetPrevStack(int32_t uniqueId);
    // Deletes every stack that came from that game-server object.
    void RemoveStacksByDbId(uint32_t dbId);
    void DeleteStacks();
    void DeleteTestStacks();
    // A copy is kept unless an equal test stack or stack exists; the oldest test stack goes beyond ten.
    // Saves in either case.
    void AddTestStack(const StackCfg* stack);
    bool ContainsStack(const StackCfg* stack) const;
    // Reads an accessory text ("cardId level seed quality x|...") into new cards appended to the stack;
    // unknown card ids are skipped, entries past INVENTORY_MAX_ACCESSORIES ignored.
    static void ParseStackAccessories(const char* text, StackCfg* stack);
    // Appends the stack (owned from now on); a null stack is ignored.
    void AddStack(StackCfg* stack);

    int GetStackCount() const { return m_stacks.Length(); }
    StackCfg* GetStack(int index) const { return index >= 0 && index < m_stacks.Length() ? m_stacks[index] : nullptr; }
    int GetTestStackCount() const { return m_testStacks.Length(); }
    StackCfg* GetTestStack(int index) const
    {
        return index >= 0 && index < m_testStacks.Length() ? m_testStacks[index] : nullptr;
    }

    // ---- Cards
    int GetCardCount() const { return m_cards.Length(); }
    CardCfg* GetCard(int index) const { return index >= 0 && index < m_cards.Length() ? m_cards[index] : nullptr; }
    // Appends the card (owned from now on); a null card is ignored.
    void AddCard(CardCfg* card);
    void DeleteAllCards();
    // The cards that have a definition, in order; with a type of 0 or more only that card type. The
    // caller owns the array, not the cards.
    Array<CardCfg*> GetCardsOfType(int type) const;
    // Every copy beyond the first of each group of cards with equal level, quality and card id.
    void CollectDuplicateCards(Array<CardCfg*>* out) const;
    // Takes (does not delete) the first card that is this object or has its item id; the last card moves
    // into its place.
    void RemoveCard(const CardCfg* card);
    // Deletes the first card with the same four keys; the later ones move up.
    void DeleteMatchingCard(const CardCfg* card);
    // For each id takes (does not delete) the first card with that item id, order kept.
    void RemoveCardsByItemId(const Array<int>& itemIds);
    // Deletes the first card with that item id (the inventory pages' sale); ids the server never gives
    // (0, -1) name no card. True when one went.
    bool DeleteCardByItemId(int itemId);
    // For each id deletes the first card with that item id, order kept (the inventory pages' bulk deletes).
    void DeleteCardsByItemId(const Array<int>& itemIds);
    // Some card at most the player's level fits the slot.
    bool HasCardForSlot(const SlotCfg* slot) const;

    // ---- Disk cache
    // Writes the cache (aside, then renamed) and the statistics file. False when the cache could not be
    // written.
    bool SaveToDisk();
    // Appends what the cache holds; false when it is missing or did not read whole. A cache that cannot be
    // read, does not parse or has a key unknown or missing is kept aside as "cache_inv4.bin.bad" (older
    // copies numbered; after what was read is taken), so that the next save cannot hide it. Cards keep
    // their active flag; a cache written before the flag was stored reads them active. Loads the
    // statistics file.
    bool LoadFromDisk();
    // A fresh inventory (no builds, no test builds) takes the builds INVENTORY_DEFAULT_LIST names; then a
    // generated build when there is still none, a starting set of cards when there are none; then saves.
    void EnsureDefaults();
    // The builds and test builds of INVENTORY_DEFAULT_LIST that read and have the slots a tank needs; how
    // many were added. Names that are not plain file names are skipped.
    int LoadDefaultStacks();

    // The hangar refreshes its tank only while this is false; no inventory operation sets it.
    bool busy = false;

private:
    Array<CardCfg*> m_cards;
    Array<StackCfg*> m_stacks;
    Array<StackCfg*> m_testStacks;
    bool m_listening = false;
};
