/*
 * Takes the player's inventory through first start, disk cache, server records, card and stack
 * edits, and requests to the server. The inventory, the server caches, the settings and the random
 * generator are shared by the whole process, so the fixture resets them before each test. The
 * first Get() creates the inventory; the cache tests then change it, Destroy() it and call Get()
 * again, which reads the file in the temporary user folder. Contents are compared by card keys or
 * stack text, because a reload builds new objects and old pointers are gone.
 */
#include "../Configs/TankBuildFixture.h"
#include "Game/Configs/PaintScheme.h"
#include "Game/Configs/StackGen.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/math/Random.h"
#include "support/ServerStub.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace inventory_test
{
// The values by which a card is recognised after a reload. The item id and the active flag are
// left out, so tests that care about those check them separately. The defaulted comparison lets
// whole vectors be compared.
struct Keys
{
    int cardId, level, quality, seed;
    bool operator==(const Keys&) const = default;
};

// Keys come in list order, so two equal results mean the same cards in the same order.
std::vector<Keys> CardKeys(const KelvoInventory& inv)
{
    std::vector<Keys> keys;
    for (int i = 0; i < inv.GetCardCount(); ++i)
    {
        const CardCfg* c = inv.GetCard(i);
        keys.push_back({c->cardId, c->level, c->quality, c->seed});
    }
    return keys;
}

std::vector<Keys> CardKeys(const StackCfg& stack)
{
    std::vector<Keys> keys;
    for (const CardCfg* c : stack.cards)
        keys.push_back({c->cardId, c->level, c->quality, c->seed});
    return keys;
}

// ToText reports failure with a negative number; the buffer is not read then, and a fixed phrase
// takes its place.
std::string StackText(StackCfg* stack)
{
    char text[STACK_TEXT_SIZE];
    return stack->ToText(text, sizeof(text), true) < 0 ? std::string("(too long)") : std::string(text);
}
}

using namespace inventory_test;

class Inventory : public TankBuildFixture
{
protected:
    void SetUp() override
    {
        TankBuildFixture::SetUp();
        Load();
        // An instance left by an earlier test would make the first Get() return old contents
        // instead of starting afresh. The cache switch is static and survives Destroy(), so it is
        // reset separately.
        KelvoInventory::Destroy();
        KelvoInventory::SetDiskCacheDisabled(false);
        GetServerCommand()->ClearItems();
        GetServerCommand()->ClearObjects();
        GetServerCommand()->SetOffline(false);
        GetSettings().SetDefaults();
        GetSettings().SelectStack(nullptr);
        // A fixed seed makes the generated build and cards the same on each run.
        SeedGlobalRandom(1234);
    }
    // The inventory goes before the server caches and settings, and the base fixture last, since
    // everything here was set up on top of it.
    void TearDown() override
    {
        KelvoInventory::Destroy();
        GetServerCommand()->ClearItems();
        GetServerCommand()->ClearObjects();
        GetSettings().statistics.ClearWeaponStats();
        GetSettings().SetDefaults();
        TankBuildFixture::TearDown();
    }
    std::filesystem::path UserFile(const char* name) const { return folders.user.Path() / name; }
    bool UserFileExists(const char* name) const { return std::filesystem::exists(UserFile(name)); }
    // A complete tank build of the fixture's catalogue.
    std::unique_ptr<StackCfg> Tank(const std::vector<std::string>& extra = {}, int level = 10)
    {
        auto stack = std::make_unique<StackCfg>();
        // These six make a build complete; the extras follow them, so the base cards keep their
        // places. One level is given to all cards, so builds made with different levels have
        // different contents.
        std::vector<std::string> names = {"ClassTank", "Hull", "Turret", "Gun", "Tracks", "Engine"};
        names.insert(names.end(), extra.begin(), extra.end());
        Fill(*stack, names);
        for (CardCfg* c : stack->cards)
            c->level = level;
        return stack;
    }
    // A null stack leaves the blob null, and null mag or stat leave those texts null too, which is
    // how an object without a build is made. The caller passes the result on to AddObject.
    DbObject* Object(int id, StackCfg* stack, const char* mag = nullptr, const char* stat = nullptr)
    {
        DbObject* object = new DbObject();
        object->id = id;
        if (stack)
        {
            std::string text = StackText(stack);
            DbObject::SetText(object->blob, text.c_str());
        }
        DbObject::SetText(object->mag, mag);
        DbObject::SetText(object->stat, stat);
        return object;
    }
    // The name has to be in the loaded catalogue, because the result of the lookup is dereferenced
    // at once.
    int CardId(const char* name) const { return FindCardData(name)->id; }
};

TEST_F(Inventory, AFreshStartGeneratesAClassTwoBuildAndCardsAndWritesTheCacheWhichReadsBack)
{
    // With a cache present, Get() would read it instead of generating anything, so the rest of the
    // test depends on this.
    ASSERT_FALSE(UserFileExists(INVENTORY_CACHE_NAME));
    KelvoInventory& inv = KelvoInventory::Get();
    ASSERT_EQ(inv.GetStackCount(), 1);
    EXPECT_EQ(inv.GetStack(0)->GetTankClass(), INVENTORY_FRESH_STACK_CLASS);
    EXPECT_GT(inv.GetCardCount(), 0);
    EXPECT_LE(inv.GetCardCount(), INVENTORY_DEFAULT_CARD_LIMIT);
    for (int i = 0; i < inv.GetCardCount(); ++i)
    {
        const CardCfg* c = inv.GetCard(i);
        EXPECT_NE(c->cardData, nullptr);
        EXPECT_TRUE(c->level >= 1 && c->level <= 100 && c->quality >= 0 && c->quality < 5) << i;
    }
    // Nothing here asked for a save: the first Get() writes both files itself.
    EXPECT_TRUE(UserFileExists(INVENTORY_CACHE_NAME));
    EXPECT_TRUE(UserFileExists(StatsFileName));

    // A test build too, then a second run reads everything back.
    auto other = Tank({"Radar"});
    // The inventory stores its own copy; the build passed in still belongs to the test.
    inv.AddTestStack(other.get());
    // Cards, seeds, paint and ids come back (the active flags too: see TheCacheKeepsEachCardsActiveFlag...).
    const std::vector<Keys> cards = CardKeys(inv);
    // Everything to compare is copied out by value now, because Destroy() takes the stacks these
    // pointers refer to.
    StackCfg* stack = inv.GetStack(0);
    const std::vector<Keys> stackCards = CardKeys(*stack);
    const int32_t stackId = stack->GetUniqueID();
    const uint32_t asmSeed = stack->asmSeed;
    char paint[256], paintBack[256];
    // Requiring some text on both sides keeps two empty paints from passing as equal.
    ASSERT_GT(stack->PaintToText(paint, sizeof(paint)), 0);
    const std::vector<Keys> testCards = CardKeys(*inv.GetTestStack(0));
    KelvoInventory::Destroy();
    KelvoInventory& again = KelvoInventory::Get();
    EXPECT_EQ(CardKeys(again), cards);
    ASSERT_EQ(again.GetStackCount(), 1);
    EXPECT_EQ(CardKeys(*again.GetStack(0)), stackCards);
    EXPECT_EQ(again.GetStack(0)->GetUniqueID(), stackId);
    EXPECT_EQ(again.GetStack(0)->asmSeed, asmSeed);
    ASSERT_GT(again.GetStack(0)->PaintToText(paintBack, sizeof(paintBack)), 0);
    EXPECT_STREQ(paintBack, paint);
    ASSERT_EQ(again.GetTestStackCount(), 1);
    EXPECT_EQ(CardKeys(*again.GetTestStack(0)), testCards);
}

TEST_F(Inventory, ADamagedCacheIsKeptAsideAndTheDefaultsTakeOver)
{
    // The text breaks off inside the card list, and its length is not a number, so it cannot be
    // read as a cache.
    const std::string damaged = "InventoryDiskSave\n{\n\tm_cards\n\t{\n\t\tlength nonsense";
    folders.user.Write(INVENTORY_CACHE_NAME, damaged);
    KelvoInventory& inv = KelvoInventory::Get();
    EXPECT_EQ(inv.GetStackCount(), 1);
    const std::string bad = std::string(INVENTORY_CACHE_NAME) + ".bad";
    ASSERT_TRUE(UserFileExists(bad.c_str()));
    // Binary mode stops line endings from being translated, so the set-aside file can be compared
    // byte for byte.
    std::ifstream in(UserFile(bad.c_str()), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), damaged);
    EXPECT_TRUE(UserFileExists(INVENTORY_CACHE_NAME)); // the fresh defaults
}

TEST_F(Inventory, TheDebugSwitchSkipsTheCache)
{
    // The temporary build is gone at the end of this statement, which works because AddTestStack
    // copies it.
    KelvoInventory::Get().AddTestStack(Tank().get());
    KelvoInventory::Destroy();
    KelvoInventory::SetDiskCacheDisabled(true);
    // The added build is missing although the inventory was destroyed and created just as in the
    // reload test; only the switch differs.
    EXPECT_EQ(KelvoInventory::Get().GetTestStackCount(), 0);
    KelvoInventory::SetDiskCacheDisabled(false);
}

TEST_F(Inventory, ServerObjectsRebuildTheStacksWithTheirIdsAccessoriesAndStats)
{
    KelvoInventory& inv = KelvoInventory::Get();
    auto good = Tank();
    auto incomplete = std::make_unique<StackCfg>();
    Fill(*incomplete, {"ClassTank", "Hull"});
    ServerCommand& server = *GetServerCommand();
    // Entries are split by '|' and their numbers by spaces: card id, level, seed, quality, then a
    // fifth number not checked here. Radar therefore gets level 7, seed 55 and quality 2, and
    // Antenna, with only a level, gets seed and quality 0.
    const std::string mag = std::to_string(CardId("Radar")) + " 7 55 2.9 0|99999 1 1 1 1|" +
                            std::to_string(CardId("Antenna")) + " 3";
    // The stat text gives the build's id and then its shots: "501 4" must appear as 4 shots under
    // id 501.
    server.AddObject(Object(501, good.get(), mag.c_str(), "501 4"));
    // 502 has only a class and a hull, and 503 has no build text at all. Both are passed over, so
    // four objects make two stacks, 501 and 504.
    server.AddObject(Object(502, incomplete.get()));
    server.AddObject(Object(503, nullptr));
    server.AddObject(Object(504, good.get()));
    inv.OnObjects();
    ASSERT_EQ(inv.GetStackCount(), 2);
    EXPECT_EQ(inv.GetStack(0)->uniqueID, 501);
    EXPECT_EQ(inv.GetStack(0)->m_dbId, 501u);
    EXPECT_EQ(inv.GetStack(1)->uniqueID, 504);
    EXPECT_EQ(inv.FindStack(504), inv.GetStack(1));
    // The accessory text: the unknown card skipped, "2.9" truncated, missing numbers 0.
    std::vector<Keys> tail;
    // Picks the accessories out from among the build's own cards and keeps their order, which must
    // be that of the mag text.
    for (const CardCfg* c : inv.GetStack(0)->cards)
        if (c->cardId == CardId("Radar") || c->cardId == CardId("Antenna"))
            tail.push_back({c->cardId, c->level, c->quality, c->seed});
    EXPECT_EQ(tail, (std::vector<Keys>{{CardId("Radar"), 7, 2, 55}, {CardId("Antenna"), 3, 0, 0}}));
    Statistics& stats = GetSettings().statistics;
    ASSERT_NE(stats.FindWeaponStats(501), nullptr);
    EXPECT_EQ(stats.FindWeaponStats(501)->shotsFired, 4);

    // An empty object list leaves exactly one build, generated from seed 715 with a drawn quality.
    server.ClearObjects();
    SeedGlobalRandom(99);
    // Draws the number OnObjects will draw, then seeds again so that it gets the same one. This
    // holds only while the quality is the first thing OnObjects takes from the generator; another
    // draw ahead of it would break the comparison.
    const int quality = static_cast<int>(GlobalRandom().NextU32() % 5);
    SeedGlobalRandom(99);
    inv.OnObjects();
    ASSERT_EQ(inv.GetStackCount(), 1);
    // The quality fills two arguments, so the build is generated with that single value at both
    // places.
    std::unique_ptr<StackCfg> expected(CreateGeneratedStack(INVENTORY_SERVER_STACK_SEED, 1, 1, quality, quality, 0));
    EXPECT_EQ(CardKeys(*inv.GetStack(0)), CardKeys(*expected));
}

TEST_F(Inventory, ServerItemsBecomeCardsWhenTheyHaveADefinition)
{
    KelvoInventory& inv = KelvoInventory::Get();
    ServerCommand& server = *GetServerCommand();
    // Card ids 0 and 99999 have no definition and are skipped, leaving items 11 and 14 in their
    // order. The count of 2 also shows that the cards from the fresh start were replaced, not
    // added to.
    server.AddItem(new DbItem{CardId("Gun"), 11, 5, 77, 3, 1});
    server.AddItem(new DbItem{0, 12, 5, 77, 3, 1});
    server.AddItem(new DbItem{99999, 13, 5, 77, 3, 1});
    server.AddItem(new DbItem{CardId("Hull"), 14, 9, 1, 0, 1});
    inv.OnInventory();
    ASSERT_EQ(inv.GetCardCount(), 2);
    EXPECT_EQ(inv.GetCard(0)->itemId, 11);
    EXPECT_EQ(inv.GetCard(1)->itemId, 14);
}

TEST_F(Inventory, FindingAndSteppingThroughStacks)
{
    KelvoInventory& inv = KelvoInventory::Get();
    // The fresh start has made a build, so it is removed first: with no stacks, even the id -1
    // finds nothing.
    inv.DeleteStacks();
    EXPECT_EQ(inv.FindStack(-1), nullptr);
    EXPECT_EQ(inv.GetNextStack(-1), nullptr);
    for (int i = 0; i < 3; ++i)
    {
        auto stack = Tank({}, 10 + i);
        // The first two stacks get database id 41 and the third 40, which the removal at the end
        // relies on.
        stack->m_dbId = 40u + (i == 2 ? 0u : 1u);
        // AddStack takes ownership, hence release(); AddTestStack further down copies and gets a
        // plain get().
        inv.AddStack(stack.release());
    }
    StackCfg* a = inv.GetStack(0);
    StackCfg* b = inv.GetStack(1);
    StackCfg* c = inv.GetStack(2);
    // Once there are stacks, -1 stands for the first one.
    EXPECT_EQ(inv.FindStack(-1), a);
    const int32_t ids[] = {a->GetUniqueID(), b->GetUniqueID(), c->GetUniqueID()};
    EXPECT_NE(ids[0], ids[1]);
    struct Step
    {
        int32_t id;
        StackCfg *next, *prev;
    };
    // Stepping wraps at both ends: after the third comes the first, and before the first comes the
    // third. An id nobody has leads to the first stack in either direction.
    const Step steps[] = {{ids[0], b, c}, {ids[1], c, a}, {ids[2], a, b}, {12345, a, a}};
    for (const Step& s : steps)
    {
        EXPECT_EQ(inv.GetNextStack(s.id), s.next) << s.id;
        EXPECT_EQ(inv.GetPrevStack(s.id), s.prev) << s.id;
    }
    // Test stacks are found only when asked for.
    auto test = Tank({"Visor"});
    inv.AddTestStack(test.get());
    const int32_t testId = inv.GetTestStack(0)->GetUniqueID();
    EXPECT_EQ(inv.FindStack(testId), nullptr);
    EXPECT_EQ(inv.FindStack(testId, true), inv.GetTestStack(0));
    // One call removes both stacks that share id 41; only the third, with 40, remains.
    inv.RemoveStacksByDbId(41);
    ASSERT_EQ(inv.GetStackCount(), 1);
    EXPECT_EQ(inv.GetStack(0), c);
}

TEST_F(Inventory, TestStacksKeepTheNewestTenAndCoveredBuildsChangeNothingButSave)
{
    KelvoInventory& inv = KelvoInventory::Get();
    std::vector<std::string> texts;
    // Eleven builds with levels 20 to 30 go into ten places. The oldest drops out, so place 0
    // holds texts[1] and place 9 holds texts[10].
    for (int i = 0; i < INVENTORY_MAX_TEST_STACKS + 1; ++i)
    {
        auto stack = Tank({}, 20 + i);
        texts.push_back(StackText(stack.get()));
        inv.AddTestStack(stack.get());
    }
    ASSERT_EQ(inv.GetTestStackCount(), INVENTORY_MAX_TEST_STACKS);
    EXPECT_EQ(StackText(inv.GetTestStack(0)), texts[1]);
    EXPECT_EQ(StackText(inv.GetTestStack(9)), texts[10]);

    // With the file gone, its return below can only come from the save that AddTestStack makes,
    // even when it stores nothing.
    std::filesystem::remove(UserFile(INVENTORY_CACHE_NAME));
    auto covered = std::make_unique<StackCfg>();
    // A copy of a build already held counts as covered: nothing is added, and the oldest is not
    // pushed out to make room.
    covered->Assign(inv.GetTestStack(4));
    inv.AddTestStack(covered.get());
    EXPECT_EQ(inv.GetTestStackCount(), INVENTORY_MAX_TEST_STACKS);
    EXPECT_EQ(StackText(inv.GetTestStack(0)), texts[1]);
    EXPECT_TRUE(UserFileExists(INVENTORY_CACHE_NAME));
    EXPECT_TRUE(inv.ContainsStack(inv.GetStack(0)));
}

TEST_F(Inventory, CardListOperations)
{
    KelvoInventory& inv = KelvoInventory::Get();
    inv.DeleteAllCards();
    struct Row
    {
        const char* name;
        int level, quality, seed, itemId;
    };
    // Items 1, 2 and 5 agree in all but the seed, item 3 differs in level and item 4 in card. The
    // last row has item id -1, which the removal checks below need.
    const Row rows[] = {{"Gun", 5, 1, 10, 1}, {"Gun", 5, 1, 20, 2}, {"Gun", 6, 1, 30, 3},
                        {"Hull", 5, 1, 40, 4}, {"Gun", 5, 1, 50, 5}, {"Engine", 2, 0, 0, -1}};
    for (const Row& r : rows)
    {
        CardCfg* card = new CardCfg();
        card->SetCardId(CardId(r.name));
        card->level = r.level;
        card->quality = r.quality;
        card->seed = r.seed;
        card->itemId = r.itemId;
        inv.AddCard(card);
    }
    // Equal level, quality and card id count as copies whatever the seed.
    Array<CardCfg*> copies;
    // The first of equal cards is the original and is not reported, so only items 2 and 5 come
    // out. Collecting leaves the list as it is: all 6 cards are still counted afterwards.
    inv.CollectDuplicateCards(&copies);
    ASSERT_EQ(copies.Length(), 2);
    EXPECT_EQ(copies[0]->itemId, 2);
    EXPECT_EQ(copies[1]->itemId, 5);
    // A null result list is accepted.
    inv.CollectDuplicateCards(nullptr);

    Array<CardCfg*> guns = inv.GetCardsOfType(FindCardData("Gun")->type);
    EXPECT_EQ(guns.Length(), 4);
    // -1 asks for cards of any type.
    EXPECT_EQ(inv.GetCardsOfType(-1).Length(), 6);

    // A card that is no inventory item (-1) names no other card.
    CardCfg stranger;
    stranger.itemId = -1;
    inv.RemoveCard(&stranger);
    EXPECT_EQ(inv.GetCardCount(), 6);
    // RemoveCard only takes the card out of the list, so the test must own it. The last card,
    // Engine with item id -1, fills the gap, and the order becomes -1, 2, 3, 4, 5.
    std::unique_ptr<CardCfg> taken(inv.GetCard(0));
    inv.RemoveCard(taken.get()); // the last card moves into its place
    ASSERT_EQ(inv.GetCardCount(), 5);
    EXPECT_EQ(inv.GetCard(0)->itemId, -1);

    // The card is found by its four keys, with no item id given, and the inventory deletes it
    // itself. That takes Hull, item 4.
    CardCfg match;
    match.cardId = CardId("Hull");
    match.level = 5;
    match.quality = 1;
    match.seed = 40;
    inv.DeleteMatchingCard(&match);
    // Item 5 is taken out and 77, which no card has, is ignored. The pointer in copies is then the
    // test's only hold on item 5, so it is freed through that; item 2 still belongs to the
    // inventory.
    Array<int> ids;
    ids.Add(5);
    ids.Add(77);
    inv.RemoveCardsByItemId(ids);
    std::vector<int> left;
    for (int i = 0; i < inv.GetCardCount(); ++i)
        left.push_back(inv.GetCard(i)->itemId);
    for (CardCfg* card : copies)
        if (card->itemId == 5)
            delete card; // taken out, not deleted
    EXPECT_EQ(left, (std::vector<int>{-1, 2, 3}));
}

TEST_F(Inventory, ASlotFindsACardAtMostThePlayersLevel)
{
    KelvoInventory& inv = KelvoInventory::Get();
    inv.DeleteAllCards();
    CardCfg* radar = new CardCfg();
    radar->SetCardId(CardId("Radar"));
    radar->level = 30;
    inv.AddCard(radar);
    const ComponentCfg* hull = ComponentMgr::GetInstance().Find("hull");
    ASSERT_NE(hull, nullptr);
    const SlotCfg* accSlot = nullptr;
    const SlotCfg* trackSlot = nullptr;
    // The slot with this name goes to accSlot and any other to trackSlot; the check after the loop
    // makes sure both were found.
    for (const SlotCfg* slot : hull->slots)
        (std::string(slot->name) == "slot_acc_body" ? accSlot : trackSlot) = slot;
    ASSERT_TRUE(accSlot && trackSlot);
    // The player's level is the server record's, 1 while there is none.
    Profile* profile = GetProfile();
    profile->ForgetPlayerProfile();
    EXPECT_FALSE(inv.HasCardForSlot(accSlot));
    // The inventory holds this same object, so changing its level here changes the next answer.
    radar->level = 1;
    EXPECT_TRUE(inv.HasCardForSlot(accSlot));
    radar->level = 30;
    // The limit is inclusive: a level 30 card suits a level 30 player and not one at 29.
    for (const auto& [level, fits] : {std::pair{30, true}, {29, false}, {99, true}})
    {
        DbPlayerProfile* record = new DbPlayerProfile();
        record->level = level;
        // The callback takes its payload as an integer, so the record's pointer is cast. Each
        // round passes a new record and does not free it afterwards.
        profile->OnPlayerProfile(0, reinterpret_cast<intptr_t>(record));
        EXPECT_EQ(inv.HasCardForSlot(accSlot), fits) << "player level " << level;
        // The only card is a radar, which does not suit this slot whatever the player's level.
        EXPECT_FALSE(inv.HasCardForSlot(trackSlot)) << "player level " << level;
    }
    profile->ForgetPlayerProfile();
    // What a player record sets going (the inventory download) is answered here, not in the next test.
    TakeStubRequests();
}

TEST_F(Inventory, RequestsGoToTheServerOnlyOnline)
{
    KelvoInventory& inv = KelvoInventory::Get();
    ServerCommand& server = *GetServerCommand();
    // Drops requests left from before, so that exactly one is counted below.
    TakeStubRequests();
    EXPECT_TRUE(inv.WriteStackRequest(inv.GetStack(0)));
    std::vector<StubRequest> sent = TakeStubRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_STREQ(GetServerCommandName(sent[0].command), "ADD_OBJECT");
    EXPECT_EQ(sent[0].Get("blob"), StackText(inv.GetStack(0)));

    // Going offline saves, forgets the caches and asks for nothing; back online the inventory is asked for.
    server.AddItem(new DbItem{CardId("Gun"), 1, 1, 1, 1, 1});
    // The file is removed so that finding it again proves that going offline saved.
    std::filesystem::remove(UserFile(INVENTORY_CACHE_NAME));
    server.SetOffline(true);
    EXPECT_TRUE(UserFileExists(INVENTORY_CACHE_NAME));
    EXPECT_EQ(server.GetItemCount(), 0);
    EXPECT_TRUE(TakeStubRequests().empty());
    EXPECT_FALSE(inv.WriteStackRequest(inv.GetStack(0)));
    server.SetOffline(false);
    // The inventory, then (its answer delivered) the builds.
    EXPECT_EQ(TakeStubCommandNames(), (std::vector<std::string>{"GET_INVENORY", "GET_OBJECTS"}));
}

TEST_F(Inventory, TheSelectedBuildFallsBackToTheFirstStackAndIsUpdatedInPlace)
{
    Settings& settings = GetSettings();
    // Asking for the selection does not create the inventory; until the first Get() the answer is
    // null.
    EXPECT_EQ(settings.GetSelectedStack(), nullptr); // no inventory yet
    KelvoInventory& inv = KelvoInventory::Get();
    auto added = Tank({}, 33);
    added->m_dbId = 9;
    inv.AddStack(added.release());
    // Index 1, because the fresh start has already put its own build at 0.
    StackCfg* second = inv.GetStack(1);
    settings.options.selectedTankUniqueID = second->GetUniqueID();
    EXPECT_EQ(settings.GetSelectedStack(), second);
    // The stored selection now names a build that no longer exists. The next query returns the
    // first stack and also writes its id into the options.
    inv.RemoveStacksByDbId(9);
    StackCfg* first = inv.GetStack(0);
    EXPECT_EQ(settings.GetSelectedStack(), first);
    EXPECT_EQ(settings.options.selectedTankUniqueID, first->GetUniqueID());

    auto edited = Tank({"Radar"}, 12);
    const int32_t keptId = first->GetUniqueID();
    // The contents are copied into the existing stack, so pointers to it and its id stay valid,
    // and the edited build still belongs to the test.
    settings.UpdateSelectedStack(edited.get());
    EXPECT_EQ(first->GetUniqueID(), keptId);
    EXPECT_EQ(CardKeys(*first), CardKeys(*edited));
    EXPECT_TRUE(first->m_paint->Equals(edited->m_paint));
}

// Which ammunition of a weapon is active survives a restart; a cache written before the flag was stored still
// loads whole, its cards active.
TEST_F(Inventory, TheCacheKeepsEachCardsActiveFlagAndAnOlderCacheStillLoads)
{
    KelvoInventory& inv = KelvoInventory::Get();
    auto build = Tank({"APCR-", "AP", "HEAT-"});
    inv.AddTestStack(build.get());
    StackCfg* stack = inv.GetStack(0);
    ASSERT_GE(stack->GetCardCount(), 2);
    // One flag is switched off in a stack and one among the loose cards, so both parts of the
    // cache are tested.
    stack->cards.items[1]->enabled = false;
    ASSERT_GT(inv.GetCardCount(), 1);
    inv.GetCard(0)->enabled = false;
    // Collects the flags in a fixed order: loose cards, then the first stack, then the first test
    // stack. Both stacks must exist, which is why the count is asserted before the reloaded
    // inventory is read.
    auto flags = [](const KelvoInventory& from) {
        std::vector<bool> out;
        for (int i = 0; i < from.GetCardCount(); ++i)
            out.push_back(from.GetCard(i)->enabled);
        for (const StackCfg* s : {from.GetStack(0), from.GetTestStack(0)})
            for (const CardCfg* c : s->cards)
                out.push_back(c->enabled);
        return out;
    };
    const std::vector<bool> before = flags(inv);
    // The flags were set directly on the cards, past the inventory, so the save has to be asked
    // for.
    ASSERT_TRUE(inv.SaveToDisk());
    KelvoInventory::Destroy();
    KelvoInventory& again = KelvoInventory::Get();
    ASSERT_EQ(again.GetTestStackCount(), 1);
    EXPECT_EQ(flags(again), before);
    EXPECT_FALSE(UserFileExists((std::string(INVENTORY_CACHE_NAME) + ".bad").c_str()));

    // The older form: the four keys alone.
    const std::string older = "InventoryDiskSave\n{\n\tm_cards\n\t{\n\t\tlength 1\n\t\tCardCfg\n\t\t{\n\t\t\tcardId " +
                              std::to_string(CardId("Radar")) +
                              "\n\t\t\tlevel 3\n\t\t\tquality 1\n\t\t\tseed 9\n\t\t}\n\t}\n\tm_tanks\n\t{\n\t\tlength 0\n\t}\n"
                              "\tm_testTanks\n\t{\n\t\tlength 0\n\t}\n}\n";
    KelvoInventory::Destroy();
    // The file must be in place before the next Get(), the call that reads it.
    folders.user.Write(INVENTORY_CACHE_NAME, older);
    KelvoInventory& old = KelvoInventory::Get();
    ASSERT_GE(old.GetCardCount(), 1);
    EXPECT_EQ(old.GetCard(0)->cardId, CardId("Radar"));
    // The older text has no active flag, so the card keeps the value it has by default, which must
    // be on.
    EXPECT_TRUE(old.GetCard(0)->enabled);
    EXPECT_FALSE(UserFileExists((std::string(INVENTORY_CACHE_NAME) + ".bad").c_str())) << "an older cache reads whole";
}
