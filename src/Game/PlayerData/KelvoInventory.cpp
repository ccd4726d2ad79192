/*
 * Keeps the player's tank builds, test builds and cards in three lists that own their objects. On
 * creation the lists are filled from the disk cache, and what is still empty then gets sample or
 * generated content. Later the server's answers replace the builds (OnObjects) and the cards
 * (OnInventory) completely, so pointers taken from the lists do not outlive an answer. Changes to
 * builds are written back as one whole cache file by SaveToDisk, together with the statistics
 * file.
 */
#include "Game/PlayerData/KelvoInventory.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/StackGen.h"
#include "Game/PlayerData/Achievements.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/math/Random.h"
#include "SDK/serializer/SValueList.h"
#include "SDK/serializer/Serializator.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/PrivateFile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kelvo_inventory
{
KelvoInventory* s_instance = nullptr;
// Makes LoadFromDisk return at once. The constructor does the first load, so the flag has to be
// set before the first Get to affect it.
bool s_diskCacheDisabled = false;

// The card types a fresh inventory draws from: BODY to CONSUMABLE.
constexpr int kFreshCardTypes = 8;
// 25 passes over 8 types make at most 200 draws; INVENTORY_DEFAULT_CARD_LIMIT may end them sooner.
constexpr int kFreshCardPasses = 25;
// Tank classes that count for the every-class achievement.
constexpr int kTankClassCount = 8;
constexpr int kEveryClassAchievement = 38;

// The high 32 bits of the next global draw, modulo n.
int DrawBelow(int n) { return static_cast<int>(GlobalRandom().NextU32() % static_cast<uint32_t>(n)); }

// The item id is left out on purpose of the comparison: two cards with the same keys are
// interchangeable here even when the server lists them as separate items.
bool SameKeys(const CardCfg& a, const CardCfg& b)
{
    return a.cardId == b.cardId && a.level == b.level && a.quality == b.quality && a.seed == b.seed;
}

// A copy of a stack: cards, seeds, paint and ids.
StackCfg* CopyStack(const StackCfg* from)
{
    StackCfg* to = new StackCfg();
    to->Assign(from);
    return to;
}
}

InventoryDiskSave::~InventoryDiskSave()
{
    m_cards.Clear();
    m_tanks.Clear();
    m_testTanks.Clear();
}

void InventoryDiskSave::DescribeFields(SValueList& list)
{
    // The names are the keys in the cache file. Renaming one makes existing caches read as not
    // whole, and LoadFromDisk then sets them aside.
    list.Add(TYPE_ARRAY, &m_cards, "m_cards");
    list.Add(TYPE_ARRAY, &m_tanks, "m_tanks");
    list.Add(TYPE_ARRAY, &m_testTanks, "m_testTanks");
}

KelvoInventory& KelvoInventory::Get()
{
    // The pointer is set only after the constructor has returned, so nothing the constructor calls
    // may call Get: it would start building another inventory.
    if (!kelvo_inventory::s_instance)
        kelvo_inventory::s_instance = new KelvoInventory();
    return *kelvo_inventory::s_instance;
}

bool KelvoInventory::Exists() { return kelvo_inventory::s_instance != nullptr; }

void KelvoInventory::Destroy()
{
    KelvoInventory* instance = kelvo_inventory::s_instance;
    // Cleared before the delete, so Exists already answers false while the destructor runs.
    kelvo_inventory::s_instance = nullptr;
    delete instance;
}

void KelvoInventory::SetDiskCacheDisabled(bool disabled) { kelvo_inventory::s_diskCacheDisabled = disabled; }

bool KelvoInventory::IsDiskCacheDisabled() { return kelvo_inventory::s_diskCacheDisabled; }

KelvoInventory::KelvoInventory()
{
    GetProfile()->AddInvListener(this);
    m_listening = true;
    busy = false;
    // The order matters: EnsureDefaults fills only the lists that are still empty, so run first it
    // would mix generated content with the saved one.
    LoadFromDisk();
    EnsureDefaults();
}

KelvoInventory::~KelvoInventory()
{
    // Leaves the listener list before anything is freed, so no server answer can reach an
    // inventory that is being taken down.
    if (m_listening)
        GetProfile()->RemoveInvListener(this);
    DeleteAllCards();
    DeleteStacks();
    DeleteTestStacks();
    m_stacks.Free();
}

// ---- Server answers

void KelvoInventory::OnObjects()
{
    // Every earlier build goes, including those from the disk cache; the test builds stay.
    DeleteStacks();
    ServerCommand& server = *GetServerCommand();
    // The worker refills the build cache under the data lock; it is read here under the same lock.
    CriticalSectionLock hold(server.GetDataLock());
    // A player without any build on the server gets a generated one with a random quality from 0
    // to 4, so the list is not left empty.
    if (server.GetObjectCount() == 0)
    {
        const int quality = kelvo_inventory::DrawBelow(5);
        AddStack(CreateGeneratedStack(INVENTORY_SERVER_STACK_SEED, 1, 1, quality, quality, 0));
    }
    Statistics& stats = GetSettings().statistics;
    // The weapon statistics are rebuilt from the same objects as the builds, so the old ones go
    // first and each accepted object adds its own below.
    stats.ClearWeaponStats();
    for (int i = 0; i < server.GetObjectCount(); ++i)
    {
        const DbObject* object = server.GetObject(i);
        if (!object || !object->blob)
            continue;
        StackCfg* stack = new StackCfg();
        stack->FromText(object->blob);
        stack->m_dbId = static_cast<uint32_t>(object->id);
        // A build whose slots do not check out is dropped before its accessories and statistics
        // are read, so it leaves no trace in either.
        if (!stack->CheckSlots())
        {
            delete stack;
            continue;
        }
        m_stacks.Add(stack);
        // The accessories need the finished build, because each card is tested against it.
        if (object->mag)
            ParseStackAccessories(object->mag, stack);
        stats.ParseWeaponStats(object->stat, object->stat ? static_cast<int>(strlen(object->stat)) : 0, object->id);
        stack->AddDefaultCards();
        DebugLog("\nGOT TANK WITH UUID %d", stack->GetUniqueID());
        // Set after FromText, so that a number from the text cannot replace the server's id.
        stack->uniqueID = object->id;
    }
    // Also writes the weapon statistics gathered above, since SaveToDisk saves the statistics file
    // too.
    SaveToDisk();
    int perClass[kelvo_inventory::kTankClassCount] = {};
    for (const StackCfg* stack : m_stacks)
    {
        const int tankClass = stack->GetTankClass();
        if (tankClass >= 0 && tankClass < kelvo_inventory::kTankClassCount)
            ++perClass[tankClass];
    }
    bool everyClass = true;
    // Starts at 1: class 0 is counted but not required. One build in each of the classes 1 to 7
    // unlocks the achievement.
    for (int c = 1; c < kelvo_inventory::kTankClassCount; ++c)
        everyClass = everyClass && perClass[c] > 0;
    if (everyClass)
        UnlockAchievement(kelvo_inventory::kEveryClassAchievement);
}

void KelvoInventory::OnInventory()
{
    DeleteAllCards();
    ServerCommand& server = *GetServerCommand();
    // Entered and left by hand, so the loop must not return early; the skips inside it only
    // continue.
    server.GetDataLock().Enter();
    for (int i = 0; i < server.GetItemCount(); ++i)
    {
        const DbItem* item = server.GetItem(i);
        if (!item || item->cardId <= 0)
            continue;
        CardCfg* card = DbItem::ToCardCfg(*item);
        // A card whose id has no card data is dropped, because the filters by type and slot work
        // from that data.
        if (card->cardData)
            m_cards.Add(card);
        else
            delete card;
    }
    server.GetDataLock().Leave();
}

void KelvoInventory::OnOfflineModeChanged()
{
    // Saved before the server's records are cleared, so the cache holds the state from before the
    // switch. The lists themselves stay in use, and going online asks for a new inventory that
    // replaces the cards.
    SaveToDisk();
    ServerCommand& server = *GetServerCommand();
    server.ClearItems();
    server.ClearObjects();
    if (!server.IsOffline())
        GetProfile()->RequestInventory();
}

bool KelvoInventory::WriteStackRequest(StackCfg* stack)
{
    if (!stack)
        return false;
    char text[STACK_TEXT_SIZE];
    // A negative result means that the text did not fit the buffer. Nothing is sent then, as a cut
    // text would describe another build.
    if (stack->ToText(text, sizeof(text), true) < 0)
    {
        DebugLog("\nthe build does not fit its text form: not sent");
        return false;
    }
    return InventoryRequests::AddInitialObject(text, "");
}

// ---- Stacks

StackCfg* KelvoInventory::GetSelectedStack()
{
    Options& options = GetSettings().options;
    StackCfg* stack = FindStack(options.selectedTankUniqueID);
    // When the selected build is gone, the selection moves to the first one: with 42 selected but
    // missing and build 7 first, the option ends as 7 and build 7 is returned. Without any build
    // the option stays -1 and the result is null.
    if (!stack)
    {
        DebugLog("\noverwriting %d", options.selectedTankUniqueID);
        options.selectedTankUniqueID = -1;
        stack = GetStack(0);
    }
    if (stack && options.selectedTankUniqueID == -1)
        options.selectedTankUniqueID = stack->GetUniqueID();
    return stack;
}

StackCfg* KelvoInventory::FindStack(int32_t uniqueId, bool withTests)
{
    // -1 stands for "no choice" and gives the first build; only with an empty list does the search
    // go on.
    if (uniqueId == -1 && m_stacks.Length() > 0)
        return m_stacks[0];
    for (StackCfg* stack : m_stacks)
        if (stack->GetUniqueID() == uniqueId)
            return stack;
    if (withTests)
        for (StackCfg* stack : m_testStacks)
            if (stack->GetUniqueID() == uniqueId)
                return stack;
    return nullptr;
}

StackCfg* KelvoInventory::GetNextStack(int32_t uniqueId)
{
    const int count = m_stacks.Length();
    if (count == 0)
        return nullptr;
    const int at = m_stacks.IndexOf(FindStack(uniqueId));
    // The remainder wraps round: after index 2 of 3 comes index 0. An id that is not found starts
    // at the first build.
    return at < 0 ? m_stacks[0] : m_stacks[(at + 1) % count];
}

StackCfg* KelvoInventory::GetPrevStack(int32_t uniqueId)
{
    const int count = m_stacks.Length();
    if (count == 0)
        return nullptr;
    const int at = m_stacks.IndexOf(FindStack(uniqueId));
    // Adding the count first keeps the remainder from going negative: before index 0 of 3 comes (0
    // + 3 - 1) % 3 = 2.
    return at < 0 ? m_stacks[0] : m_stacks[(at + count - 1) % count];
}

void KelvoInventory::RemoveStacksByDbId(uint32_t dbId)
{
    for (int i = 0; i < m_stacks.Length();)
    {
        if (m_stacks[i]->m_dbId != dbId)
        {
            ++i;
            continue;
        }
        // The last build fills the gap, so the order of the list changes. The index is not
        // advanced, because the build moved in has yet to be tested.
        delete m_stacks[i];
        m_stacks[i] = m_stacks.Last();
        m_stacks.Pop();
    }
}

void KelvoInventory::DeleteStacks()
{
    for (StackCfg* stack : m_stacks)
        delete stack;
    m_stacks.Clear();
}

void KelvoInventory::DeleteTestStacks()
{
    for (StackCfg* stack : m_testStacks)
        delete stack;
    m_testStacks.Free();
}

void KelvoInventory::AddTestStack(const StackCfg* stack)
{
    // A build equal to a test build or an own build is not added again. The list keeps a copy, so
    // the caller keeps its own object.
    if (stack && !ContainsStack(stack))
    {
        // The oldest test builds are at the front and make room first.
        while (m_testStacks.Length() >= INVENTORY_MAX_TEST_STACKS)
            delete m_testStacks.PopFront();
        m_testStacks.Add(kelvo_inventory::CopyStack(stack));
    }
    SaveToDisk();
}

bool KelvoInventory::ContainsStack(const StackCfg* stack) const
{
    if (!stack)
        return false;
    // Compares by content through Equals, not by id.
    for (const StackCfg* test : m_testStacks)
        if (test->Equals(stack))
            return true;
    for (const StackCfg* own : m_stacks)
        if (own->Equals(stack))
            return true;
    return false;
}

void KelvoInventory::ParseStackAccessories(const char* text, StackCfg* stack)
{
    if (!text || !stack)
        return;
    const char* at = text;
    // Splits the text at "|" and reads card id, level, seed and quality from each entry: "12 3 77
    // 2" is card 12, level 3, seed 77, quality 2. Entries that get skipped count towards the limit
    // too.
    for (int entries = 0; *at && entries < INVENTORY_MAX_ACCESSORIES; ++entries)
    {
        const char* end = strchr(at, '|');
        const size_t length = end ? static_cast<size_t>(end - at) : strlen(at);
        // An entry is five numbers at most; anything longer is not one of ours and reads as far as it fits.
        char entry[128];
        const size_t kept = length < sizeof(entry) - 1 ? length : sizeof(entry) - 1;
        memcpy(entry, at, kept);
        entry[kept] = 0;
        // After the last entry this points at the terminator, which ends the loop.
        at = end ? end + 1 : at + length;

        long numbers[4] = {0, 0, 0, 0};
        char* cursor = entry;
        for (int n = 0; n < 4; ++n)
        {
            char* next = cursor;
            if (n == 3)
            {
                // Read as a floating-point number, so "3.7" is accepted and gives 3. A NaN fails
                // both comparisons and gives 0.
                const double value = strtod(cursor, &next);
                // Truncated, and only when it fits a card's quality at all.
                numbers[n] = value > -1e9 && value < 1e9 ? static_cast<long>(value) : 0;
            }
            else
                numbers[n] = strtol(cursor, &next, 10);
            // No number could be read here, so this value and the ones after it stay 0.
            if (next == cursor)
                break;
            cursor = next;
        }
        // A long can be wider than an int on some platforms; values out of range stop at the
        // limits instead of wrapping.
        auto clamp32 = [](long v) { return static_cast<int>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); };
        const int cardId = clamp32(numbers[0]);
        if (!FindCardDataById(cardId))
            continue;
        CardCfg* card = new CardCfg();
        card->SetCardId(cardId);
        card->level = clamp32(numbers[1]);
        card->seed = clamp32(numbers[2]);
        card->quality = clamp32(numbers[3]);
        // Tested before the card joins the list, so it is not weighed against itself. A card the
        // build cannot accept is still added, but disabled.
        card->enabled = stack->CanAcceptCard(card);
        stack->cards.PushItem(card);
    }
}

void KelvoInventory::AddStack(StackCfg* stack)
{
    // The inventory takes over the object, and DeleteStacks deletes it later.
    if (stack)
        m_stacks.Add(stack);
}

// ---- Cards

void KelvoInventory::AddCard(CardCfg* card)
{
    if (card)
        m_cards.Add(card);
}

void KelvoInventory::DeleteAllCards()
{
    for (CardCfg* card : m_cards)
        delete card;
    m_cards.Free();
}

Array<CardCfg*> KelvoInventory::GetCardsOfType(int type) const
{
    Array<CardCfg*> out;
    // A negative type takes every card that has card data. The result holds the inventory's own
    // pointers, so the caller must not delete them.
    for (CardCfg* card : m_cards)
        if (card->cardData && (type < 0 || card->cardData->type == type))
            out.Add(card);
    return out;
}

void KelvoInventory::CollectDuplicateCards(Array<CardCfg*>* out) const
{
    if (!out)
        return;
    struct KeyCount
    {
        int64_t key;
        int count;
    };
    auto keyOf = [](const CardCfg* c) {
        // Level, quality and card id go into one number: level 3, quality 2, card 45 gives 300000
        // + 20000 + 45 = 320045. The seed is not part of it, so cards that differ only in seed
        // count as duplicates.
        return static_cast<int64_t>(c->level) * 100000 + static_cast<int64_t>(c->quality) * 10000 + c->cardId;
    };
    Array<KeyCount> keys;
    for (const CardCfg* card : m_cards)
    {
        const int64_t key = keyOf(card);
        bool found = false;
        for (KeyCount& k : keys)
            if (k.key == key)
            {
                ++k.count;
                found = true;
                break;
            }
        if (!found)
            keys.Add({key, 1});
    }
    for (const KeyCount& k : keys)
    {
        if (k.count <= 1)
            continue;
        // The first card of each group is left out as the one to keep: of three equal cards the
        // second and third are returned. They stay in the inventory.
        bool first = true;
        for (CardCfg* card : m_cards)
            if (keyOf(card) == k.key)
            {
                if (!first)
                    out->Add(card);
                first = false;
            }
    }
}

void KelvoInventory::RemoveCard(const CardCfg* card)
{
    if (!card)
        return;
    for (int i = 0; i < m_cards.Length(); ++i)
        // -1 is "not an inventory item": it names no card.
        if (m_cards[i] == card || (card->itemId != -1 && m_cards[i]->itemId == card->itemId))
        {
            // The last card fills the gap, so the order is not kept. The card is only taken off
            // the list and not deleted, so a caller passing the listed pointer can go on using it.
            m_cards[i] = m_cards.Last();
            m_cards.Pop();
            return;
        }
}

void KelvoInventory::DeleteMatchingCard(const CardCfg* card)
{
    if (!card)
        return;
    for (int i = 0; i < m_cards.Length(); ++i)
        if (kelvo_inventory::SameKeys(*m_cards[i], *card))
        {
            // Deletes one card, the first with the same keys, even when several match. If the
            // argument is that listed card itself, it is gone after the call.
            CardCfg* found = m_cards[i];
            m_cards.RemoveAt(i);
            delete found;
            return;
        }
}

void KelvoInventory::RemoveCardsByItemId(const Array<int>& itemIds)
{
    for (int id : itemIds)
        for (int i = 0; i < m_cards.Length(); ++i)
            if (m_cards[i]->itemId == id)
            {
                // Takes out one card for each listed id without deleting it, unlike
                // DeleteCardsByItemId.
                m_cards.RemoveAt(i);
                break;
            }
}

bool KelvoInventory::DeleteCardByItemId(int itemId)
{
    // Cards that are not server items carry -1, so without this test such an id would delete an
    // arbitrary one of them.
    if (itemId <= 0)
        return false;
    for (int i = 0; i < m_cards.Length(); ++i)
        if (m_cards[i]->itemId == itemId)
        {
            CardCfg* found = m_cards[i];
            m_cards.RemoveAt(i);
            delete found;
            return true;
        }
    return false;
}

void KelvoInventory::DeleteCardsByItemId(const Array<int>& itemIds)
{
    for (int id : itemIds)
        DeleteCardByItemId(id);
}

bool KelvoInventory::HasCardForSlot(const SlotCfg* slot) const
{
    if (!slot)
        return false;
    // The level the server gave the player; 1 before any player record came.
    const DbPlayerProfile* record = GetProfile()->GetPlayerProfile();
    const int playerLevel = record ? record->level : 1;
    for (const CardCfg* card : m_cards)
    {
        // Cards above the player's level do not count: a level 5 card is passed over for a level 4
        // player.
        if (!card->cardData || card->level > playerLevel || !card->cardData->component)
            continue;
        const ComponentCfg* component = ComponentMgr::GetInstance().Find(card->cardData->component);
        if (component && slot->Fits(component))
            return true;
    }
    return false;
}

// ---- Disk cache

bool KelvoInventory::SaveToDisk()
{
    // The save object is filled with copies, so deleting it afterwards leaves the inventory's own
    // objects alone.
    InventoryDiskSave* save = new InventoryDiskSave();
    for (const StackCfg* stack : m_stacks)
        save->m_tanks.PushItem(kelvo_inventory::CopyStack(stack));
    for (const StackCfg* stack : m_testStacks)
        save->m_testTanks.PushItem(kelvo_inventory::CopyStack(stack));
    for (const CardCfg* card : m_cards)
    {
        CardCfg* copy = new CardCfg();
        copy->Assign(card);
        copy->secondFlag = card->secondFlag;
        save->m_cards.PushItem(copy);
    }
    const bool written = SaveSerializableText(save, INVENTORY_CACHE_NAME, SERIALIZE_SCRAMBLE);
    if (!written)
        DebugLog("\n%s cannot be written", INVENTORY_CACHE_NAME);
    delete save;
    // Saved even when the cache could not be written; the result speaks for the cache alone.
    GetSettings().statistics.SaveStatsFile();
    return written;
}

bool KelvoInventory::LoadFromDisk()
{
    if (kelvo_inventory::s_diskCacheDisabled)
        return false;
    bool loaded = false;
    const std::string path = std::string(FileSystem::GetUserFolder()) + INVENTORY_CACHE_NAME;
    std::string bytes;
    // Appends to the lists without clearing them, so a caller expecting just the saved content has
    // to start with empty ones.
    if (ReadUserFileOrSetAside(path.c_str(), kUserFileMaxBytes, &bytes) == UserFileRead::Read)
    {
        InventoryDiskSave* save = new InventoryDiskSave();
        TextReadReport report;
        const bool parsed = LoadSerializableTextBytes(save, bytes.data(), static_cast<int>(bytes.size()), &report);
        // False does not mean that nothing was loaded: what could be read from a damaged file is
        // still taken below.
        loaded = parsed && report.Whole();
        for (const CardCfg* saved : save->m_cards)
        {
            // Cards whose id is no longer in the card data are left out.
            if (!saved || !FindCardDataById(saved->cardId))
                continue;
            CardCfg* card = new CardCfg();
            card->Assign(saved);
            if (card->cardData)
                m_cards.Add(card);
            else
                delete card;
        }
        for (const StackCfg* saved : save->m_tanks)
        {
            if (!saved)
                continue;
            StackCfg* stack = kelvo_inventory::CopyStack(saved);
            m_stacks.Add(stack);
            DebugLog("\nLOADED STACK FROM DISK %d", stack->GetUniqueID());
        }
        for (const StackCfg* saved : save->m_testTanks)
        {
            // A cache with more test builds than allowed keeps the first ones and ignores the
            // rest.
            if (!saved || m_testStacks.Length() >= INVENTORY_MAX_TEST_STACKS)
                continue;
            StackCfg* stack = kelvo_inventory::CopyStack(saved);
            m_testStacks.Add(stack);
            DebugLog("\nLOADED TEST STACK FROM DISK %d", stack->GetUniqueID());
        }
        delete save;
        // Offline the cache holds the only copy of the builds: what was read is taken and the file as it
        // was is kept for the player.
        if (!loaded)
            SetDamagedFileAside(path.c_str(), parsed ? "does not read whole (a key unknown or missing)" : "does not parse");
    }
    // Runs even when the cache is missing or damaged, as the statistics have their own file.
    GetSettings().statistics.LoadStatsFile();
    return loaded;
}

namespace
{
// The whole text of a data file; empty when it is missing or unreadable.
std::string InventoryReadDataText(const char* name)
{
    File* file = FileSystem::Open(name);
    if (!file)
        return std::string();
    const int size = file->GetSize();
    std::string text(size > 0 ? size_t(size) : 0, '\0');
    // A short read counts as a failure, so the caller never gets a text that is half there.
    const bool read = size > 0 && file->Read(text.data(), size) == size;
    file->Close();
    delete file;
    return read ? text : std::string();
}
} // namespace

int KelvoInventory::LoadDefaultStacks()
{
    // Lines "stack <name>" or "test <name>", each naming "data/configs/samples/<name>.stack".
    const std::string list = InventoryReadDataText(INVENTORY_DEFAULT_LIST);
    int added = 0;
    size_t at = 0;
    while (at < list.size())
    {
        // The last line may lack its line feed; it then runs to the end of the text.
        size_t end = list.find('\n', at);
        if (end == std::string::npos)
            end = list.size();
        std::string line = list.substr(at, end - at);
        at = end + 1;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        // rfind with position 0 looks only at the start of the line, so this is a prefix test.
        // Lines with neither prefix are skipped.
        const bool test = line.rfind("test ", 0) == 0;
        if (!test && line.rfind("stack ", 0) != 0)
            continue;
        // Skips the 5 characters of "test " or the 6 of "stack ": "test alpha" loads alpha.stack
        // into the test builds.
        const std::string name = line.substr(test ? 5 : 6);
        // Plain file names only: nothing outside the samples folder.
        if (name.empty() || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
            name.find("..") != std::string::npos)
            continue;
        const std::string text = InventoryReadDataText(("data/configs/samples/" + name + ".stack").c_str());
        if (text.empty())
            continue;
        StackCfg* stack = new StackCfg();
        stack->FromText(text.c_str());
        if (!stack->CheckSlots())
        {
            delete stack;
            continue;
        }
        if (test)
            m_testStacks.Add(stack);
        else
            m_stacks.Add(stack);
        ++added;
    }
    return added;
}

void KelvoInventory::EnsureDefaults()
{
    // Samples come only when both lists are empty, so a player who has test builds left does not
    // get them again.
    if (m_stacks.Length() == 0 && m_testStacks.Length() == 0)
        LoadDefaultStacks();
    // Still needed after the samples, which may be missing or all be test builds: GetSelectedStack
    // needs at least one own build to return.
    if (m_stacks.Length() == 0)
        AddStack(CreateGeneratedStack(INVENTORY_FRESH_STACK_SEED, 1, 1, 1, 1, INVENTORY_FRESH_STACK_CLASS));
    if (m_cards.Length() == 0)
    {
        // Types run inside the passes, so a limit reached early still leaves the types about
        // equally represented. The break ends one pass only; the later passes stop at their first
        // type.
        for (int pass = 0; pass < kelvo_inventory::kFreshCardPasses; ++pass)
            for (int type = 0; type < kelvo_inventory::kFreshCardTypes; ++type)
            {
                if (m_cards.Length() >= INVENTORY_DEFAULT_CARD_LIMIT)
                    break;
                const CardDataCfg* data = PickRandomCardData(type);
                if (!data)
                    continue;
                CardCfg* card = new CardCfg();
                card->SetCardId(data->id);
                card->quality = kelvo_inventory::DrawBelow(5);
                // Gives a level from 1 to 100, while the quality above runs from 0 to 4.
                card->level = kelvo_inventory::DrawBelow(100) + 1;
                card->seed = 0;
                m_cards.Add(card);
            }
    }
    // Written even when nothing was added, so there is a current cache again after a damaged one
    // was set aside.
    SaveToDisk();
}
