// The accessories frame without a window, on the generated cards and the stand-in transport: the slot kind
// tables for any value, the kinds a build leaves out, the strip from the server's slot list (and offline from
// the fixed table), the slot panels' locks and alerts, the candidates a slot offers, what fitting, replacing
// and removing cost and send, the money check, the delayed close of the selection panel, the back key, and
// the four card orders of the inventory pages.
#include "Menus/MenuTestKit.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameProfileReactions.h"
#include "Game/PlayerData/Achievements.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/AccessoriesMenuFrame.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/CardDetailsPanel.h"
#include "Menus/CategoryCardPanel.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/InventoryMenuFrame.h"
#include "Menus/MarketMenuFrame.h"
#include "Menus/TankAssembleMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "support/ServerStub.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
// --- the slot kind tables -------------------------------------------------------------------------------------

TEST(AccessorySlotKinds, EveryValueIsAnsweredOutsideTheTableWithNoIconDummyAndHintZero)
{
    // The probes sit at the edges of the known runs 10 to 13, 15 and 23 to 26 (9, 14, 16, 22 and
    // 27), with a negative value and the largest int beside them. A lookup that indexed a table
    // without a range check would fail or crash on these.
    const struct
    {
        int kind, name, hint, icon;
    } rows[] = {
        {10, 1280, 1706, 436}, {11, 1283, 1707, 291}, {12, 1279, 1708, 290}, {13, 1278, 1709, 289},
        {15, 1353, 1705, 437}, {23, 1349, 1710, 425}, {24, 1350, 1711, 423}, {25, 1352, 1713, 424},
        {26, 1351, 1712, 426}, {14, -1, 0, -1},       {16, -1, 0, -1},       {19, -1, 0, -1},
        {22, -1, 0, -1},       {9, -1, 0, -1},        {27, -1, 0, -1},       {0, -1, 0, -1},
        {-5, -1, 0, -1},       {1434, -1, 0, -1},     {2147483647, -1, 0, -1},
    };
    for (const auto& r : rows)
    {
        // A failed expectation shows just the two compared numbers, so the trace adds which kind
        // was asked.
        SCOPED_TRACE(r.kind);
        EXPECT_EQ(SlotKindNameTextId(r.kind), r.name);
        EXPECT_EQ(SlotKindHintTextId(r.kind), r.hint);
        EXPECT_EQ(SlotKindIconFrame(r.kind), r.icon);
    }
}

// --- the four card orders -------------------------------------------------------------------------------------

struct NamedData
{
    explicit NamedData(const char* text)
    {
        // One byte more than the length, for the closing zero that strcpy writes: "Zeta" takes
        // five.
        data.name = new char[std::strlen(text) + 1];
        std::strcpy(data.name, text);
    }
    CardDataCfg data;
};

// Sorts the same seven cards under the four order numbers and two numbers outside them, then
// checks that copies of one card tie and that each number picks its comparator.
TEST(CardSortOrders, KeysDirectionsNamesAndCardsWithoutData)
{
    NamedData zeta("Zeta"), alpha("alpha"), ram("Ram"), ramming("Ramming");
    struct Spec
    {
        const char* tag;
        CardDataCfg* data;
        int quality, level;
    };
    // A tag spells out its card: the name's first letters, then q with the quality and l with the
    // level, so "Zq1l2" is Zeta at quality 1, level 2. The card without data has the highest
    // quality and level of all, so its place at the end can't come from its numbers.
    const Spec specs[] = {
        {"Zq1l2", &zeta.data, 1, 2},    {"aq1l2", &alpha.data, 1, 2},  {"Zq0l5", &zeta.data, 0, 5},
        {"Rq2l1", &ram.data, 2, 1},     {"Rmq2l1", &ramming.data, 2, 1}, {"none", nullptr, 4, 9},
        {"aq2l5", &alpha.data, 2, 5},
    };
    std::vector<CardCfg> cards(sizeof(specs) / sizeof(specs[0]));
    // The cards keep the index of their spec; the tag lookup after the sort relies on it.
    for (size_t i = 0; i < cards.size(); ++i)
    {
        cards[i].cardData = specs[i].data;
        cards[i].quality = specs[i].quality;
        cards[i].level = specs[i].level;
    }
    // The second key runs the same way as the first where the two can be told apart: in order 1
    // the quality 2 cards come as alpha at level 5, then Ram and Ramming at level 1. Equal numbers
    // fall back to the name upwards, with capitals before small letters, so Zeta precedes alpha at
    // quality 1, level 2. Orders 7 and -1 give the result of order 3.
    const struct
    {
        int order;
        std::vector<std::string> expected;
    } cases[] = {
        {0, {"Zq0l5", "Zq1l2", "aq1l2", "Rq2l1", "Rmq2l1", "aq2l5", "none"}},
        {1, {"aq2l5", "Rq2l1", "Rmq2l1", "Zq1l2", "aq1l2", "Zq0l5", "none"}},
        {2, {"Rq2l1", "Rmq2l1", "Zq1l2", "aq1l2", "Zq0l5", "aq2l5", "none"}},
        {3, {"aq2l5", "Zq0l5", "Zq1l2", "aq1l2", "Rq2l1", "Rmq2l1", "none"}},
        {7, {"aq2l5", "Zq0l5", "Zq1l2", "aq1l2", "Rq2l1", "Rmq2l1", "none"}},
        {-1, {"aq2l5", "Zq0l5", "Zq1l2", "aq1l2", "Rq2l1", "Rmq2l1", "none"}},
    };
    for (const auto& c : cases)
    {
        Array<CardCfg*> list;
        // Filled backwards, so the input matches none of the expected lists and a sort that did
        // nothing would fail. The test of i comes before the decrement, which ends the loop at 0
        // although size_t can't go negative.
        for (size_t i = cards.size(); i-- > 0;)
            list.Add(&cards[i]);
        SortCardsForPage(list, c.order);
        std::vector<std::string> got;
        // The list holds pointers into the vector, so a pointer's distance from the vector's start
        // is the card's index, and that is also its index in specs. The vector must not grow
        // between filling the list and this step.
        for (CardCfg* card : list)
            got.push_back(specs[card - cards.data()].tag);
        EXPECT_EQ(got, c.expected) << "order " << c.order;
    }
    // Two copies of one card compare equal whatever their seeds and item ids, in every order.
    CardCfg a, b;
    // All the keys the orders use are made equal here; seed and item id are then set apart to show
    // that they take no part.
    a.cardData = b.cardData = &zeta.data;
    a.quality = b.quality = 2;
    a.level = b.level = 3;
    a.seed = 1;
    b.seed = 99;
    a.itemId = 5;
    b.itemId = 6;
    // The comparators take the address of a list element, and the elements are themselves card
    // pointers, hence the pointer to a pointer.
    const CardCfg* pa = &a;
    const CardCfg* pb = &b;
    for (CardComparator compare : {&CompareCardsByQuality, &CompareCardsByQualityDescending, &CompareCardsByLevel,
                                   &CompareCardsByLevelDescending})
    {
        // Checked both ways round: a comparator that answered "greater" in both directions would
        // contradict itself and leave the order of equal cards undefined.
        EXPECT_EQ(compare(&pa, &pb), 0);
        EXPECT_EQ(compare(&pb, &pa), 0);
    }
    EXPECT_EQ(CardComparatorForOrder(0), &CompareCardsByQuality);
    EXPECT_EQ(CardComparatorForOrder(1), &CompareCardsByQualityDescending);
    EXPECT_EQ(CardComparatorForOrder(2), &CompareCardsByLevel);
    EXPECT_EQ(CardComparatorForOrder(3), &CompareCardsByLevelDescending);
    // A number outside 0 to 3 picks the same comparator as 3, which is why orders 7 and -1 above
    // share its list.
    EXPECT_EQ(CardComparatorForOrder(42), &CompareCardsByLevelDescending);
}

// --- the frame ------------------------------------------------------------------------------------------------

using AccessoriesFrame = AccessoriesMenuFrame;

// A test first calls Select for the build and Own for free cards, then Enter, which shows the
// frame and delivers a slot list; after that it drives the frame's own methods and reads what was
// sent through the stub. The settings, inventory, profile, client and card managers are shared by
// the whole process, so SetUp resets them and TearDown gives them back.
class AccessoriesTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // This comes before the strings and card data are loaded, because both are read from the
        // generated pak. The assertion ends SetUp at once if the pak can't be used.
        ASSERT_TRUE(folders.UseGeneratedPakAlone()) << "the generated pak holds the cards and the texts";
        StrMgr::Reset();
        StrMgr::SetLanguage(LANG_EN);
        StrMgr::GetStringsTable();
        GetSettings().SetDefaults();
        for (int i = 0; i < 5; ++i)
            GetSettings().unlocks.tutorialsStatus[i] = 1;
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        // The inventory outlives a single test, so it is destroyed and then emptied of cards,
        // builds and test builds; a card left over would turn up among the candidates.
        KelvoInventory::Destroy();
        KelvoInventory::SetDiskCacheDisabled(false);
        KelvoInventory::Get().DeleteAllCards();
        KelvoInventory::Get().DeleteStacks();
        KelvoInventory::Get().DeleteTestStacks();
        SetOnline(true);
        GetProfile()->ResetForTests();
        InstallGameProfileReactions();
        BaseMenuFrame::RegisterFrameGetters();
        // Level 10 opens the low slots of the tests but not one that asks for level 30. The tech
        // points are the money the price check compares with, set high so that fitting succeeds
        // unless a test lowers them.
        GetSettings().statistics.playerLevel = 10;
        GetSettings().statistics.techPoints = 100000;
        // The achievements count into the fixture's own statistics, not the saved ones. TearDown
        // has to detach them, as the pointer would otherwise outlive the fixture.
        services.statistics = &achievementStats;
        SetAchievementServices(services);
        DeleteAchievements();
        manager = MenuManager::GetInstance();
        // Taking the requests also empties the stub's list, so whatever the set-up sent doesn't
        // count in a test.
        TakeStubRequests();
    }
    void TearDown() override
    {
        // Detached first, so that nothing done later in the tear-down can report to this fixture's
        // statistics.
        SetAchievementServices(AchievementServices{});
        ServerCommand* client = GetServerCommand();
        // A job still running could touch the client's data while it is being reset, so the worker
        // finishes first, and the requests it sent are dropped after that.
        client->WaitForWorker();
        TakeStubRequests();
        MenuTest::TearDown();
        GetProfile()->SetReactions(nullptr);
        GetProfile()->ResetForTests();
        client->ResetForTests();
        KelvoInventory::Get().DeleteAllCards();
        KelvoInventory::Get().DeleteStacks();
        KelvoInventory::Get().DeleteTestStacks();
        KelvoInventory::Destroy();
        GetSettings().SetDefaults();
        GetServerCommand()->SetOffline(false);
        // The card definitions go after the inventory, since its cards point at them through
        // cardData.
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        StrMgr::Reset();
    }
    // Sets the login, the user id and the offline flag together so that they can't disagree:
    // online is user 7, logged in; offline is user 0, logged out. The offline tests also call
    // SetOfflineMode, which brings in the fixed slot table.
    static void SetOnline(bool online)
    {
        ServerCommand& server = *GetServerCommand();
        server.SetServerState(false, false, false);
        server.SetLoggedIn(online);
        server.SetUserId(online ? 7 : 0);
        server.SetOffline(!online);
    }
    static void SetSlots(const std::vector<DbSlot>& slots)
    {
        ServerCommand* client = GetServerCommand();
        // The client's worker may use the same list, so the whole exchange is done under the data
        // lock.
        CriticalSectionLock lock(client->GetDataLock());
        // The slots are deleted before the list is cleared, as clearing first would lose the
        // pointers to them. The new entries are heap copies for the same reason: the next call
        // deletes them here.
        for (DbSlot* slot : client->GetDbSlots())
            delete slot;
        client->GetDbSlots().Clear();
        for (const DbSlot& slot : slots)
            client->GetDbSlots().Add(new DbSlot(slot));
    }
    // Makes a card that belongs to nobody yet; the caller hands it on to a build or to the
    // inventory. The default item id -1 stands for no item.
    CardCfg* Card(const char* name, int seed, int itemId = -1, int level = 1, int quality = 0)
    {
        const CardDataCfg* data = FindCardData(name);
        EXPECT_NE(data, nullptr) << name;
        CardCfg* card = new CardCfg();
        // An unknown name has already failed the expectation above; id 0 lets the helper go on
        // instead of reading through a null pointer.
        card->SetCardId(data ? data->id : 0);
        card->level = level;
        card->quality = quality;
        card->seed = seed;
        card->itemId = itemId;
        return card;
    }
    // Puts a free card into the inventory, the place the frame looks for candidates. The inventory
    // keeps this very object, so the returned pointer must not be deleted by the test.
    CardCfg* Own(const char* name, int seed, int itemId, int level = 1)
    {
        CardCfg* card = Card(name, seed, itemId, level);
        KelvoInventory::Get().AddCard(card);
        return card;
    }
    // The build (null names skipped, seeds 20 and up, item ids 200 and up) goes into the inventory as the
    // selected one.
    StackCfg* Select(std::vector<const char*> names, uint32_t dbId = 41)
    {
        StackCfg* stack = new StackCfg();
        int i = 0;
        for (const char* name : names)
        {
            if (name)
                stack->cards.PushItem(Card(name, 20 + i, 200 + i));
            // Counted for skipped names too, so seed and item id follow the place in the list: the
            // seventh name gets seed 26 and item 206 whether or not an earlier one was null.
            ++i;
        }
        // The add-accessories request sends this id as its tankId.
        stack->m_dbId = dbId;
        stack->RebuildAll();
        KelvoInventory::Get().AddStack(stack);
        // The selection is stored as an id and looked up again among the inventory's builds, so
        // the build has to be added first. The expectation below also shows that the inventory
        // holds this object and not a copy.
        GetSettings().options.selectedTankUniqueID = stack->GetUniqueID();
        EXPECT_EQ(GetSettings().GetSelectedStack(), stack);
        return stack;
    }
    // Shows the frame over a probe frame and hands it the slot list as the generic-info reply would.
    AccessoriesFrame* Enter(const std::vector<DbSlot>& slots)
    {
        // Made once and reused, because a test may enter the frame twice. It lies under the
        // accessories frame so that going back has somewhere to go.
        if (!below)
            below = new ProbeFrame("below", nullptr);
        manager->ShowFrame(below, false);
        AccessoriesFrame* frame = static_cast<AccessoriesFrame*>(GetAccessoriesMenuFrame());
        manager->ShowFrame(frame, true);
        // A second of frames lets the transition finish. The requests the frame sends on entering
        // are then dropped, which leaves a test with those its own steps cause.
        Steps(1.0f);
        TakeStubRequests();
        // The list must be in place before OnGenericInfo, which builds the strip from the client's
        // slots.
        SetSlots(slots);
        frame->OnGenericInfo();
        return frame;
    }
    static std::vector<int> Kinds(const AccessoriesFrame* frame)
    {
        std::vector<int> kinds;
        for (int i = 0; i < frame->GetHolderCount(); ++i)
            kinds.push_back(frame->GetHolder(i)->slot->kind);
        return kinds;
    }
    // Finds a slot by kind, where nth counts from 0 among the slots of that kind in strip order.
    // In the strip 13, 99, 14, 13, asking for kind 13 with nth 1 gives the last one.
    HolderDePistol* HolderOfKind(const AccessoriesFrame* frame, int kind, int nth = 0)
    {
        // The countdown stands behind the kind comparison, so slots of other kinds don't use it
        // up.
        for (int i = 0; i < frame->GetHolderCount(); ++i)
            if (frame->GetHolder(i)->slot->kind == kind && nth-- == 0)
                return frame->GetHolder(i);
        // Recorded as a failure without stopping the test, since a helper that returns a value
        // can't use the fatal assertions; the caller receives null.
        ADD_FAILURE() << "no slot of kind " << kind;
        return nullptr;
    }
    static std::vector<std::string> CandidateNames(const AccessoriesFrame* frame)
    {
        std::vector<std::string> names;
        for (const CardCfg* card : frame->candidates)
            names.push_back(card->cardData ? card->cardData->name : "?");
        return names;
    }
    // No open alert reads as an empty string, so comparing with a text also checks that an alert
    // is there.
    std::u16string AlertText() const
    {
        return manager->IsAlertOpen() ? std::u16string(manager->GetAlert()->message->GetText()) : std::u16string();
    }
    static std::u16string Text(int id) { return MenuManager::TextOfId(id); }
    bool Unlocked(int id) const { return achievementStats.achUnlocked[id]; }
    // The add-accessories requests among those sent.
    static std::vector<StubRequest> AddRequests()
    {
        // Taking the requests removes all of them from the stub, including those of other commands
        // that are filtered out here. A test that needs both kinds has to call TakeStubRequests
        // itself.
        std::vector<StubRequest> found;
        for (const StubRequest& r : TakeStubRequests())
            if (r.command == 57)
                found.push_back(r);
        return found;
    }

    MenuManager* manager = nullptr;
    ProbeFrame* below = nullptr;
    Statistics achievementStats;
    AchievementServices services;
};

// A complete build without accessories, so its slots start empty and a test decides what is
// fitted.
const std::vector<const char*> kMedium = {"ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret",
                                          "Gun_Single"};
// The values are category, kind and the level the slot asks for. The nine known kinds appear once
// each, in category 0 at level 1, so what is absent from a strip built from this list was left out
// because of the build.
const std::vector<DbSlot> kAllKinds = {{0, 15, 1}, {0, 13, 1}, {0, 12, 1}, {0, 10, 1}, {0, 11, 1},
                                       {0, 23, 1}, {0, 24, 1}, {0, 25, 1}, {0, 26, 1}};

// --- the kinds a build leaves out -----------------------------------------------------------------------------

TEST_F(AccessoriesTest, ABuildLeavesOutTheKindsItCannotCarry)
{
    // The excluded kinds are compared as a list, order and repeats included. The rocket gun adds
    // its eight kinds first, skirted tracks add 11 and a destroyer adds 26, so a rocket destroyer
    // with skirts has 26 twice.
    const struct
    {
        const char* what;
        std::vector<const char*> cards;
        std::vector<int> excluded;
    } rows[] = {
        {"medium tank", kMedium, {}},
        {"rocket launcher",
         {"ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Basic", "T00_Turret", "Gun_Rocket"},
         {17, 15, 927, 902, 10, 13, 12, 26}},
        {"skirted tracks", {"ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Skirt", "T28_Turret", "Gun_Single"},
         {11}},
        {"destroyer", {"ClassDestroyerMedium", "D10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single"},
         {26}},
        {"rocket destroyer with skirts",
         {"ClassDestroyerLight", "D10_Body", "Engine_Diesel", "Tracks_Skirt", "T00_Turret", "Gun_Rocket"},
         {17, 15, 927, 902, 10, 13, 12, 26, 11, 26}},
        {"no gun", {"ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret"}, {}},
    };
    // One frame serves all the rows, so each call has to start from an empty list: the last row
    // expects nothing right after the row with ten entries.
    AccessoriesFrame* frame = static_cast<AccessoriesFrame*>(GetAccessoriesMenuFrame());
    for (const auto& r : rows)
    {
        StackCfg build;
        for (const char* name : r.cards)
            build.cards.PushItem(Card(name, 1));
        // The cards were pushed in by hand, so the build is brought up to date with them before
        // the frame reads it.
        build.RebuildAll();
        frame->BuildExcludedKinds(&build);
        std::vector<int> got(frame->excludedKinds.begin(), frame->excludedKinds.end());
        EXPECT_EQ(got, r.excluded) << r.what;
    }
}

TEST_F(AccessoriesTest, ARocketBuildListsNoHiddenKindsAndItsHiddenCardsLeaveTheEditedStacks)
{
    Select({"ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Basic", "T00_Turret", "Gun_Rocket", "Sec_Mines",
            "Acc_Radar", "Acc_Ram"});
    AccessoriesFrame* frame = Enter(kAllKinds);
    // Of the nine kinds on offer, the rocket gun takes out 15, 13, 12, 10 and 26; the other four
    // keep the server's order.
    EXPECT_EQ(Kinds(frame), (std::vector<int>{11, 23, 24, 25}));
    // Both copies are checked, the one being edited and the one for the preview, as a hidden card
    // left in either would be wrong.
    for (const StackCfg* stack : {frame->workingStack, frame->previewStack})
    {
        ASSERT_NE(stack, nullptr);
        for (const CardCfg* card : stack->cards)
        {
            if (card->cardData)
            {
                EXPECT_TRUE(std::strcmp(card->cardData->name, "Sec_Mines") != 0 &&
                            std::strcmp(card->cardData->name, "Acc_Radar") != 0)
                    << card->cardData->name << " stays out of the edited build";
            }
        }
    }
    ASSERT_EQ(frame->filledSlots.Length(), 1) << "the ram is fitted and shown";
    EXPECT_EQ(frame->filledSlots[0]->kind, 11);
}

// --- the strip ------------------------------------------------------------------------------------------------

TEST_F(AccessoriesTest, TheStripFollowsTheServersListCategoryZeroInOrder)
{
    Select(kMedium);
    Own("Acc_Radar", 1, 11);
    // Seven entries go in and five come out: those of categories 1 and 2 are dropped. Unknown
    // kinds and a repeated 13 stay, as the strip neither filters nor merges them.
    AccessoriesFrame* frame = Enter({{1, 13, 1}, {0, 13, 1}, {0, 99, 1}, {0, 14, 1}, {0, 13, 4}, {2, 15, 1}, {0, 23, 30}});
    EXPECT_EQ(Kinds(frame), (std::vector<int>{13, 99, 14, 13, 23}));
    EXPECT_FALSE(frame->waitingForSlots);
    // Kinds outside the table are named "DUMMY" (and get no icon).
    for (int kind : {99, 14})
    {
        HolderDePistol* panel = HolderOfKind(frame, kind);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(std::u16string(panel->nameLabel->GetText()), u"DUMMY");
    }
    EXPECT_EQ(std::u16string(HolderOfKind(frame, 13)->nameLabel->GetText()), Text(1278));
    // A usable radar slot; the upgrade slot has no card (unavailable, and with the level text: level 30).
    CardButton* radar = HolderOfKind(frame, 13)->GetCardButton();
    // Usable because a free radar is owned, the turret takes it and the slot asks for level 1 of a
    // player at 10.
    EXPECT_FALSE(radar->unselectable);
    CardButton* upgrade = HolderOfKind(frame, 23)->GetCardButton();
    // Level 30 against the player's 10, with no upgrade card owned either. With both reasons
    // present the level is the one shown.
    EXPECT_TRUE(upgrade->unselectable && upgrade->locked);
    EXPECT_FALSE(upgrade->hideLockText) << "below its level the overlay shows the level";
    CardButton* dummy = HolderOfKind(frame, 99)->GetCardButton();
    EXPECT_TRUE(dummy->unselectable && dummy->locked);
    EXPECT_TRUE(dummy->hideLockText) << "no card fits, the level is reached: no level text";
}

TEST_F(AccessoriesTest, OfflineTheStripIsTheFixedTable)
{
    Select(kMedium);
    SetOnline(false);
    // Emptied first, because the switch to offline appends to the list, and leftovers would stand
    // before the fixed table.
    GetServerCommand()->ClearDbSlots();
    GetServerCommand()->SetOfflineMode(true);
    // The switch to offline appended the fixed table; the frame lists its category 0 in order.
    std::vector<DbSlot> fixed;
    {
        ServerCommand* client = GetServerCommand();
        CriticalSectionLock lock(client->GetDataLock());
        for (const DbSlot* slot : client->GetDbSlots())
            fixed.push_back(*slot);
    }
    AccessoriesFrame* frame = Enter(fixed);
    // The upgrade kinds 23 to 26 come twice each, next to each other, which makes thirteen slots
    // with the five accessory kinds.
    EXPECT_EQ(Kinds(frame), (std::vector<int>{15, 13, 12, 10, 11, 23, 23, 24, 24, 25, 25, 26, 26}));
    EXPECT_EQ(frame->GetBusyDraws(), 0);
}

TEST_F(AccessoriesTest, SlotLocksFollowTheFittingCardsAndTheSavedLevel)
{
    Select({"ClassDestroyerMedium", "D10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single"});
    Own("Acc_Ram", 1, 11);       // the destroyer's body has no ram mount
    Own("Upg_Body", 2, 12);      // an upgrade is not asked about mounts
    Own("Acc_Antenna", 3, 13);   // the turret's top takes it
    GetSettings().statistics.playerLevel = 5;
    // The two antenna slots differ just in level, 1 and 8, around the player's saved level 5.
    AccessoriesFrame* frame = Enter({{0, 11, 1}, {0, 24, 1}, {0, 10, 1}, {0, 10, 8}});
    const struct
    {
        int kind, nth;
        bool usable;
    } rows[] = {{11, 0, false}, {24, 0, true}, {10, 0, true}, {10, 1, true}};
    // The ram is the one unusable slot at this point; the antenna slot of level 8 still opens, as
    // its level hasn't been compared yet.
    for (const auto& r : rows)
        EXPECT_EQ(!HolderOfKind(frame, r.kind, r.nth)->GetCardButton()->unselectable, r.usable) << r.kind;
    // No server profile: nothing was locked by level when the strip was made; the lock refresh compares the
    // saved level.
    frame->UpdateSlotLocks();
    CardButton* high = HolderOfKind(frame, 10, 1)->GetCardButton();
    EXPECT_TRUE(high->unselectable && high->locked);
    EXPECT_FALSE(high->hideLockText);
    EXPECT_FALSE(HolderOfKind(frame, 10, 0)->GetCardButton()->unselectable);
}

TEST_F(AccessoriesTest, TheOpeningScrollIsAnimatedOncePerRun)
{
    Select(kMedium);
    // The flag is static and outlives the frame, so an earlier test may have set it. Cleared here,
    // the test doesn't depend on the order in which tests run.
    AccessoriesFrame::OpeningScrollShown() = false;
    AccessoriesFrame* frame = Enter(kAllKinds);
    EXPECT_NE(frame->slotStrip->scrollX, 0.0f) << "the first strip slides to its start";
    EXPECT_TRUE(AccessoriesFrame::OpeningScrollShown());
    // Leaves and re-enters by hand, then marks the frame as waiting so that the next OnGenericInfo
    // builds a second strip.
    frame->OnLeave();
    frame->waitingForSlots = true;
    manager->ShowFrame(frame, false);
    frame->OnGenericInfo();
    EXPECT_EQ(frame->slotStrip->scrollX, 0.0f) << "later strips start at once";
}

// --- waiting and leaving ---------------------------------------------------------------------------------------

TEST_F(AccessoriesTest, WithoutABuildTheFrameAsksForTheBuildsAndKeepsTheBusyIndicatorOnline)
{
    // Enter isn't used here, as it would deliver a slot list, and this test is about the state
    // before one comes.
    if (!below)
        below = new ProbeFrame("below", nullptr);
    manager->ShowFrame(below, false);
    AccessoriesFrame* frame = static_cast<AccessoriesFrame*>(GetAccessoriesMenuFrame());
    manager->ShowFrame(frame, true);
    Steps(1.0f);
    std::vector<StubRequest> requests = TakeStubRequests();
    ASSERT_FALSE(requests.empty());
    bool genericInfo = false;
    // Command 51 asks for the slot list.
    for (const StubRequest& r : requests)
        genericInfo |= r.command == 51;
    EXPECT_FALSE(genericInfo) << "no build: the builds are asked for, not the slots";
    EXPECT_FALSE(frame->hasBuilds);
    EXPECT_EQ(frame->GetHolderCount(), 0);
    // The counter goes up in Draw, so the frame is drawn once before it is read.
    frame->Draw();
    EXPECT_GE(frame->GetBusyDraws(), 1);
}

TEST_F(AccessoriesTest, ASlotListArrivingWhileAnotherFrameIsCurrentLeavesTheFrameWaiting)
{
    Select(kMedium);
    AccessoriesFrame* frame = static_cast<AccessoriesFrame*>(GetAccessoriesMenuFrame());
    manager->ShowFrame(frame, false);
    Steps(0.5f);
    ProbeFrame* other = new ProbeFrame("other", nullptr);
    manager->ShowFrame(other, true);
    Steps(0.5f);
    // Set by hand so that the check below has something to find: a frame that took the list would
    // turn it false.
    frame->waitingForSlots = true;
    SetSlots(kAllKinds);
    frame->OnGenericInfo();
    EXPECT_TRUE(frame->waitingForSlots);
    EXPECT_EQ(frame->GetHolderCount(), 0);
}

TEST_F(AccessoriesTest, LeavingAndEnteringRebuildsTheStripFromANewReply)
{
    Select(kMedium);
    AccessoriesFrame* frame = Enter({{0, 13, 1}, {0, 12, 1}});
    EXPECT_EQ(Kinds(frame), (std::vector<int>{13, 12}));
    manager->GoBack();
    Steps(1.0f);
    // The slot panels go on leaving and not on the next entry, so none of them can refer to a
    // build that changes in the meantime.
    EXPECT_EQ(frame->GetHolderCount(), 0);
    EXPECT_TRUE(frame->waitingForSlots);
    // The reply names another kind than before, so a strip kept from the first visit couldn't
    // pass.
    frame = Enter({{0, 10, 1}});
    EXPECT_EQ(Kinds(frame), (std::vector<int>{10}));
}

// The top bar: its buttons (show tank, assembly, painting) lie inside the screen, and the market opened from here
// (return mode 2) comes back here through the history, leaving the assembly's own returns alone; the frame asks
// for its slots again and builds the strip from the new reply.
TEST_F(AccessoriesTest, TheTopBarsButtonsShowAndTheMarketOpenedHereComesBackHere)
{
    Select(kMedium);
    AccessoriesFrame* frame = Enter({{0, 13, 1}, {0, 12, 1}});
    ASSERT_EQ(frame->GetHolderCount(), 2);
    ASSERT_NE(frame->topButtonPanel, nullptr);
    ASSERT_EQ(frame->topButtonPanel->children.Length(), 3);
    // The positions are compared with the frame's width, so each button has to lie wholly between
    // the left and right edges.
    for (const MenuItem* b : frame->topButtonPanel->children)
    {
        EXPECT_GE(b->x, 0);
        EXPECT_LE(b->x + b->width, frame->width) << "a button beyond the right edge";
    }
    frame->OpenMarket();
    Steps(1.0f);
    MarketMenuFrame* market = MarketMenuFrame::GetInstance();
    ASSERT_EQ(manager->GetCurrentFrame(), market);
    EXPECT_EQ(market->openedFrom, MarketMenuFrame::kFromAccessories);
    EXPECT_EQ(frame->GetHolderCount(), 0) << "the strip goes with the frame";
    // Drops what was sent on the way to the market; otherwise an earlier slot request could pass
    // for the one expected after the return.
    TakeStubRequests();

    market->Back();
    Steps(1.0f);
    ASSERT_EQ(manager->GetCurrentFrame(), frame);
    EXPECT_EQ(market->openedFrom, MarketMenuFrame::kFromAnyFrame);
    // Asks for the assembly frame without creating it. If none exists, there is no pending return
    // to check.
    if (TankAssembleMenuFrame* assembly = TankAssembleMenuFrame::GetInstanceIfAny())
    {
        EXPECT_FALSE(assembly->restorePending) << "return mode 2 is none of the assembly's returns";
    }
    EXPECT_TRUE(frame->waitingForSlots);
    // Returning counts as a new entry: the old slots aren't reused, and the strip stays empty
    // until OnGenericInfo is called again.
    bool askedForSlots = false;
    for (const StubRequest& r : TakeStubRequests())
        askedForSlots = askedForSlots || r.command == 51;
    EXPECT_TRUE(askedForSlots) << "the slot list is asked for again";
    SetSlots({{0, 10, 1}});
    frame->OnGenericInfo();
    EXPECT_EQ(Kinds(frame), (std::vector<int>{10}));
    EXPECT_FALSE(frame->waitingForSlots);
    // The market frame is a shared instance, so it is given back here and its state doesn't reach
    // the next test.
    market->ReleaseInstance();
}

// --- the slot panel -------------------------------------------------------------------------------------------

TEST_F(AccessoriesTest, AUsableClickOpensThePanelAndDeselectsEveryOtherLivePanel)
{
    Select(kMedium);
    Own("Acc_Radar", 1, 11);
    Own("Acc_Visor", 2, 12);
    AccessoriesFrame* frame = Enter({{0, 13, 1}, {0, 12, 1}});
    // Declared before the panel that points at it, so it is destroyed after the panel.
    SlotItem strayItem;
    strayItem.kind = 13;
    std::unique_ptr<HolderDePistol> stray(new HolderDePistol(&strayItem)); // a live panel outside the strip
    stray->selected = true;
    // Two panels are marked selected by hand, one in the strip and one outside, to show that the
    // click clears both and not just its own neighbours.
    HolderOfKind(frame, 12)->selected = true;
    HolderOfKind(frame, 13)->OnButtonClicked();
    EXPECT_TRUE(HolderOfKind(frame, 13)->selected);
    EXPECT_FALSE(HolderOfKind(frame, 12)->selected);
    EXPECT_FALSE(stray->selected);
    ASSERT_NE(frame->GetSelectionPanel(), nullptr);
    EXPECT_EQ(CandidateNames(frame), (std::vector<std::string>{"Acc_Radar"}));
    EXPECT_FALSE(manager->IsAlertOpen());
}

TEST_F(AccessoriesTest, LockedAndDisabledPanelsAnswerWithAnAlert)
{
    Select(kMedium);
    Own("Acc_Radar", 1, 11);
    GetSettings().statistics.playerLevel = 5;
    AccessoriesFrame* frame = Enter({{0, 13, 1}, {0, 12, 1}, {0, 13, 9}});
    frame->UpdateSlotLocks();
    char16_t level[128];
    // The expected alert is text 1535 with the slot's level 9 put in, made the same way for both
    // places that compare it.
    WStringFormatChecked(level, 128, Text(1535).c_str(), "d", 9);
    const struct
    {
        int kind, nth;
        std::u16string alert;
    } before[] = {{12, 0, Text(1536)}, {13, 1, level}};
    for (const auto& r : before)
    {
        // Closed before the click, so that the text read afterwards can't be the previous row's
        // alert.
        manager->CloseAlert();
        HolderOfKind(frame, r.kind, r.nth)->OnButtonClicked();
        EXPECT_EQ(AlertText(), r.alert) << r.kind;
        EXPECT_EQ(frame->GetSelectionPanel(), nullptr);
    }
    // After the confirm every panel is locked: the usable radar slot answers 1536 too.
    frame->OnConfirm();
    manager->CloseAlert();
    HolderOfKind(frame, 13, 0)->OnButtonClicked();
    EXPECT_EQ(AlertText(), Text(1536));
    EXPECT_EQ(frame->GetSelectionPanel(), nullptr);
    manager->CloseAlert();
    HolderOfKind(frame, 13, 1)->OnButtonClicked();
    // The level is named even after the confirm has locked the panels, so the level lock goes
    // before the general answer 1536.
    EXPECT_EQ(AlertText(), level);
}

// --- candidates and costs --------------------------------------------------------------------------------------

TEST_F(AccessoriesTest, CandidatesSkipSecondCopiesAndCardsFittedElsewhereAndUpgradesIgnoreMounts)
{
    StackCfg* build = Select({"ClassDestroyerMedium", "D10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret",
                              "Gun_Single", "Acc_Radar"});
    // The radar is the seventh name, so index 6, and by the numbering in Select it is item 206
    // with seed 26.
    const CardCfg* fitted = build->cards.At(6);
    // A second copy of the fitted radar (same card values, another item) and two more radars.
    CardCfg* copy = Own("Acc_Radar", fitted->seed, 901, fitted->level);
    (void)copy;
    Own("Acc_Radar", 5, 902, 3);
    Own("Acc_Radar", 6, 903, 1);
    Own("Acc_Ram", 7, 904);     // no ram mount on this body
    Own("Upg_Turret", 8, 905);  // ignored by mounts, but left out on a destroyer
    Own("Upg_Body", 9, 906);
    AccessoriesFrame* frame = Enter({{0, 13, 1}, {0, 13, 1}, {0, 11, 1}, {0, 24, 1}, {0, 26, 1}});
    // The destroyer leaves out kind 26, so four of the five slots are listed, and the later index
    // 2 is the ram's slot.
    EXPECT_EQ(Kinds(frame), (std::vector<int>{13, 13, 11, 24}));
    ASSERT_EQ(frame->filledSlots.Length(), 1);

    // The filled radar slot: the fitted card first, then the free radars by effective level; not the copy.
    frame->OnSlotClicked(HolderOfKind(frame, 13, 0));
    ASSERT_NE(frame->GetSelectionPanel(), nullptr);
    // Four radars exist, but item 901 has the same card values as the fitted 206 and is skipped,
    // leaving 206, 902 at level 3 and 903 at level 1.
    ASSERT_EQ(frame->candidates.Length(), 3);
    EXPECT_EQ(frame->candidates[0]->itemId, fitted->itemId);
    EXPECT_EQ(frame->candidates[1]->itemId, 902);
    EXPECT_EQ(frame->candidates[2]->itemId, 903);

    // The empty slot offers every free radar (the copy is a card of its own there), the best first; never the
    // fitted one.
    frame->OnSlotClicked(HolderOfKind(frame, 13, 1));
    ASSERT_NE(frame->GetSelectionPanel(), nullptr);
    std::vector<int> items;
    for (const CardCfg* c : frame->candidates)
        items.push_back(c->itemId);
    ASSERT_EQ(items.size(), 3u);
    // The first place is certain, as 902 has the highest level. Items 901 and 903 are both level
    // 1, so the list is sorted before the rest is compared.
    EXPECT_EQ(items[0], 902);
    std::sort(items.begin(), items.end());
    EXPECT_EQ(items, (std::vector<int>{901, 902, 903}));
    // 902 fitted there: the first slot no longer offers it, nor the copy of its own card.
    frame->GetSelectionPanel()->OnOk();
    // Stands in for the server's reply, which would make the frame ready for the next change. The
    // second of frames then lets the closing panel go.
    frame->ready = true;
    Steps(1.0f);
    frame->OnSlotClicked(HolderOfKind(frame, 13, 0));
    ASSERT_NE(frame->GetSelectionPanel(), nullptr);
    items.clear();
    for (const CardCfg* c : frame->candidates)
        items.push_back(c->itemId);
    // Item 902 now sits in the second slot and 901 is still the copy of the fitted 206, so one
    // free radar is left beside the fitted one.
    EXPECT_EQ(items, (std::vector<int>{fitted->itemId, 903}));

    EXPECT_EQ(frame->GetHolder(2)->GetCardButton()->unselectable, 1) << "the ram has no mount";
    frame->OnSlotClicked(HolderOfKind(frame, 24));
    ASSERT_NE(frame->GetSelectionPanel(), nullptr);
    EXPECT_EQ(CandidateNames(frame), (std::vector<std::string>{"Upg_Body"}));
}

TEST_F(AccessoriesTest, AFilledSlotWithOnlyItsCardOffersRemovalNotOk)
{
    Select({"ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single", "Acc_Visor"});
    AccessoriesFrame* frame = Enter({{0, 12, 1}});
    frame->OnSlotClicked(HolderOfKind(frame, 12));
    SelectionMenuFrame* panel = frame->GetSelectionPanel();
    ASSERT_NE(panel, nullptr);
    // The single tile is the fitted card itself; there is nothing to change to, which leaves
    // removal as the one action.
    EXPECT_EQ(panel->GetTileCount(), 1);
    ASSERT_NE(panel->okButton, nullptr);
    EXPECT_FALSE(panel->okButton->visible);
    ASSERT_NE(panel->extraButton, nullptr);
    EXPECT_TRUE(panel->children.Contains(panel->extraButton)) << "the remove button is shown";
    // The panel refreshes its price caption while frames run, and that must not make the OK button
    // visible again.
    Steps(0.1f);
    EXPECT_FALSE(panel->okButton->visible) << "no price caption brings OK back";
    EXPECT_EQ(frame->ComputeCost(), 0.0f);
}

// The remove button goes while another card is picked and comes back with the fitted one, as often as the player
// switches (taken off, it keeps its parent pointer, so only the child list tells whether it is on the panel).
TEST_F(AccessoriesTest, TheRemoveButtonComesBackWithTheFittedCard)
{
    Select({"ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single", "Acc_Visor"});
    Own("Acc_Visor", 3, 31, 4);
    AccessoriesFrame* frame = Enter({{0, 12, 1}});
    frame->OnSlotClicked(HolderOfKind(frame, 12));
    SelectionMenuFrame* panel = frame->GetSelectionPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetTileCount(), 2);
    ASSERT_NE(panel->extraButton, nullptr);
    const CardCfg* fitted = HolderOfKind(frame, 12)->GetCardButton()->GetCard();
    ASSERT_NE(fitted, nullptr);
    // Told apart by item id, as both tiles are visors: the fitted one is item 206 and the free one
    // 31.
    const int fittedTile = panel->GetTile(0)->GetCard()->itemId == fitted->itemId ? 0 : 1;
    // Two rounds, because a button that comes back once could still be lost at the second switch.
    for (int round = 0; round < 2; ++round)
    {
        panel->OnCardClicked(panel->GetTile(1 - fittedTile));
        EXPECT_FALSE(panel->children.Contains(panel->extraButton)) << "round " << round;
        EXPECT_TRUE(panel->okButton->visible) << "round " << round;
        panel->OnCardClicked(panel->GetTile(fittedTile));
        EXPECT_TRUE(panel->children.Contains(panel->extraButton)) << "round " << round;
        EXPECT_FALSE(panel->okButton->visible) << "round " << round;
    }
}

TEST_F(AccessoriesTest, CostsOfFittingAndReplacing)
{
    Select({"ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single", "Acc_Visor"});
    Own("Acc_Visor", 3, 31, 4);
    Own("Acc_Radar", 4, 41, 2);
    AccessoriesFrame* frame = Enter({{0, 12, 1}, {0, 13, 1}});
    // Both prices come from the function the details panel uses, so the test holds whatever the
    // sample cards cost.
    auto install = [](const CardCfg* c) {
        int i = 0, r = 0;
        CardDetailsPanel::ComputeCosts(*c, nullptr, &i, &r);
        return i;
    };
    auto remove = [](const CardCfg* c) {
        int i = 0, r = 0;
        CardDetailsPanel::ComputeCosts(*c, nullptr, &i, &r);
        return r;
    };
    // Empty radar slot: the radar's install cost only.
    frame->OnSlotClicked(HolderOfKind(frame, 13));
    ASSERT_NE(frame->GetSelectionPanel(), nullptr);
    const CardCfg* radar = frame->GetSelectionPanel()->GetSelectedTile()->GetCard();
    // The free radar is selected when the panel opens, so the cost can be read without a click.
    EXPECT_EQ(frame->ComputeCost(), float(install(radar)));
    // Filled visor slot, the other visor chosen: the fitted one's removal plus the new one's installation.
    frame->OnSlotClicked(HolderOfKind(frame, 12));
    SelectionMenuFrame* panel = frame->GetSelectionPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetTileCount(), 2);
    const CardCfg* fitted = HolderOfKind(frame, 12)->GetCardButton()->GetCard();
    EXPECT_EQ(frame->ComputeCost(), 0.0f) << "the fitted card itself costs nothing";
    // The fitted card takes the first tile, so tile 1 is the other visor.
    panel->OnCardClicked(panel->GetTile(1));
    const CardCfg* other = panel->GetTile(1)->GetCard();
    // Keeps the comparison below from passing on two zeros.
    EXPECT_GT(install(other) + remove(fitted), 0) << "the sample cards have prices";
    EXPECT_EQ(frame->ComputeCost(), float(remove(fitted) + install(other)));
}

TEST_F(AccessoriesTest, FittingPostsTheWholeListWithHiddenAccessoriesAndThePrice)
{
    StackCfg* build = Select({"ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Basic", "T00_Turret",
                              "Gun_Rocket", "Sec_Mines", "Acc_Ram"});
    Own("Upg_Body", 9, 77, 2);
    AccessoriesFrame* frame = Enter({{0, 24, 1}, {0, 11, 1}});
    frame->OnSlotClicked(HolderOfKind(frame, 24));
    ASSERT_NE(frame->GetSelectionPanel(), nullptr);
    // Read while the panel still has its choice, before OnOk acts on it.
    const float price = frame->ComputeCost();
    frame->GetSelectionPanel()->OnOk();
    EXPECT_TRUE(frame->changed);
    EXPECT_TRUE(frame->confirmButton->visible);
    std::vector<StubRequest> sent = AddRequests();
    ASSERT_EQ(sent.size(), 1u);
    const StubRequest& r = sent[0];
    EXPECT_EQ(r.Get("tankId"), std::to_string(build->m_dbId));
    EXPECT_EQ(r.Get("price"), std::to_string(int(price)));
    // The request replaces the tank's whole accessory list, so cards that were there before have
    // to be sent again. The mine layer has no slot on a rocket build and would be lost if just the
    // visible slots were posted.
    ASSERT_EQ(r.Get("count"), "3") << "the ram, the upgrade and the hidden mine layer";
    std::vector<std::string> ids;
    for (int i = 0; i < 3; ++i)
    {
        ids.push_back(r.Get("ci" + std::to_string(i)));
        for (const char* key : {"id", "cl", "cs", "cq", "qa"})
            EXPECT_FALSE(r.Get(key + std::to_string(i)).empty()) << key << i;
    }
    // Both lists are sorted, so this part checks which cards are sent and not their order.
    std::sort(ids.begin(), ids.end());
    std::vector<std::string> expected = {std::to_string(FindCardData("Acc_Ram")->id),
                                         std::to_string(FindCardData("Upg_Body")->id),
                                         std::to_string(FindCardData("Sec_Mines")->id)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(r.Get("id1"), "77") << "the slots' cards come first, in strip order (ram is fitted second)";
}

TEST_F(AccessoriesTest, TheFittedCardChosenAgainSendsAtPriceZeroOnlyAfterAnEarlierChange)
{
    Select({"ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single", "Acc_Visor"});
    Own("Acc_Radar", 4, 41);
    Own("Acc_Visor", 5, 51);
    AccessoriesFrame* frame = Enter({{0, 12, 1}, {0, 13, 1}});
    // The fitted visor chosen again, nothing changed before: nothing is sent.
    frame->OnSlotClicked(HolderOfKind(frame, 12));
    ASSERT_NE(frame->GetSelectionPanel(), nullptr);
    // Called directly, because the panel hides OK while the fitted card is selected.
    frame->OnFitChosen();
    EXPECT_TRUE(AddRequests().empty());
    EXPECT_FALSE(frame->changed);
    // A radar fitted: a change; then the visor again: the whole list at price 0.
    Steps(1.0f);
    frame->OnSlotClicked(HolderOfKind(frame, 13));
    frame->GetSelectionPanel()->OnOk();
    ASSERT_EQ(AddRequests().size(), 1u);
    // The radar's fitting is treated as answered, so the frame accepts the next slot click.
    frame->ready = true;
    Steps(1.0f);
    frame->OnSlotClicked(HolderOfKind(frame, 12));
    ASSERT_NE(frame->GetSelectionPanel(), nullptr);
    frame->OnFitChosen();
    std::vector<StubRequest> again = AddRequests();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].Get("price"), "0");
    // The visor and the radar: the earlier change is posted again in full, but costs nothing this
    // time.
    EXPECT_EQ(again[0].Get("count"), "2");
}

TEST_F(AccessoriesTest, MoneyBelowThePriceLeavesTheSlotUnchanged)
{
    Select(kMedium);
    Own("Acc_Radar", 4, 41, 5);
    AccessoriesFrame* frame = Enter({{0, 13, 1}});
    // Lowered after entering, so the check has to read the money at the moment of fitting.
    GetSettings().statistics.techPoints = 0;
    frame->OnSlotClicked(HolderOfKind(frame, 13));
    ASSERT_NE(frame->GetSelectionPanel(), nullptr);
    // With a price of zero, having no money would be enough and the refusal below couldn't happen.
    ASSERT_GT(frame->ComputeCost(), 0.0f);
    frame->GetSelectionPanel()->OnOk();
    EXPECT_EQ(AlertText(), Text(1538));
    EXPECT_EQ(frame->filledSlots.Length(), 0);
    // A refusal has to leave all of it alone: the slot, the list of filled slots, the server and
    // the changed flag.
    EXPECT_FALSE(HolderOfKind(frame, 13)->GetCardButton()->ShowsCard());
    EXPECT_TRUE(AddRequests().empty());
    EXPECT_FALSE(frame->changed);
}

TEST_F(AccessoriesTest, RemovingPaysTheRemovalEmptiesTheSlotAndWaitsForTheInventory)
{
    Select({"ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single", "Acc_Visor"});
    AccessoriesFrame* frame = Enter({{0, 12, 1}});
    frame->OnSlotClicked(HolderOfKind(frame, 12));
    ASSERT_NE(frame->GetSelectionPanel(), nullptr);
    // The panel's extra button is the removal, which needs no other card to be chosen.
    frame->GetSelectionPanel()->OnExtra();
    EXPECT_EQ(frame->filledSlots.Length(), 0);
    EXPECT_EQ(frame->emptySlots.Length(), 1);
    EXPECT_FALSE(frame->ready);
    // Taken whole instead of through AddRequests, which would throw away the inventory request
    // looked for below.
    std::vector<StubRequest> sent = TakeStubRequests();
    bool add = false, inventory = false;
    for (const StubRequest& r : sent)
    {
        if (r.command == 57)
        {
            add = true;
            // The whole list is posted, and with the single visor gone that list is empty.
            EXPECT_EQ(r.Get("count"), "0");
        }
        inventory |= r.command != 57;
    }
    EXPECT_TRUE(add);
    EXPECT_TRUE(inventory);
    for (const CardCfg* card : frame->workingStack->cards)
        EXPECT_FALSE(card->cardData && card->cardData->type == CARD_ACC) << "the working build follows";
}

// Offline the cards change hands in the local inventory: a fitted card leaves the free cards (alert 1539, whose
// OK leaves the frame), a removed one comes back to them, and the stored build follows at once.
TEST_F(AccessoriesTest, OfflineFitsAndRemovalsExchangeCardsLocally)
{
    StackCfg* build =
        Select({"ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single", "Acc_Visor"});
    Own("Acc_Radar", 4, 41);
    // The offline switch is made after the cards are in place. Enter isn't used because it
    // delivers a slot list itself, and here the frame has to fill its strip alone.
    SetOnline(false);
    GetServerCommand()->ClearDbSlots();
    GetServerCommand()->SetOfflineMode(true);
    if (!below)
        below = new ProbeFrame("below", nullptr);
    manager->ShowFrame(below, false);
    AccessoriesFrame* frame = static_cast<AccessoriesFrame*>(GetAccessoriesMenuFrame());
    manager->ShowFrame(frame, true);
    Steps(1.0f);
    ASSERT_FALSE(frame->waitingForSlots) << "offline the fixed slots are listed at once";
    auto inventoryHolds = [](const char* name) {
        for (int i = 0; i < KelvoInventory::Get().GetCardCount(); ++i)
            if (KelvoInventory::Get().GetCard(i)->cardId == FindCardData(name)->id)
                return true;
        return false;
    };
    // Looks into the stored build, the object Select added to the inventory, and not into the
    // frame's working copy.
    auto buildHolds = [build](const char* name) {
        for (const CardCfg* card : build->cards)
            if (card->cardId == FindCardData(name)->id)
                return true;
        return false;
    };
    frame->OnSlotClicked(HolderOfKind(frame, 13));
    ASSERT_NE(frame->GetSelectionPanel(), nullptr);
    frame->GetSelectionPanel()->OnOk();
    EXPECT_EQ(AlertText(), Text(1539));
    EXPECT_FALSE(inventoryHolds("Acc_Radar"));
    EXPECT_TRUE(buildHolds("Acc_Radar"));
    EXPECT_TRUE(TakeStubRequests().empty()) << "offline nothing is sent";
    // Closed without pressing its OK, which would leave the frame that the removal still needs.
    manager->CloseAlert();
    Steps(1.0f);

    frame->ready = true;
    frame->OnSlotClicked(HolderOfKind(frame, 12));
    ASSERT_NE(frame->GetSelectionPanel(), nullptr);
    frame->GetSelectionPanel()->OnExtra();
    EXPECT_TRUE(inventoryHolds("Acc_Visor")) << "the removed visor is a free card again";
    EXPECT_FALSE(buildHolds("Acc_Visor"));
    // The removal takes off one card and leaves the radar fitted a moment before.
    EXPECT_TRUE(buildHolds("Acc_Radar"));
}

// --- the panel's life ------------------------------------------------------------------------------------------

TEST_F(AccessoriesTest, ThePanelGoesHalfASecondAfterCancelAndTheBackKeyClosesIt)
{
    Select(kMedium);
    Own("Acc_Radar", 4, 41);
    AccessoriesFrame* frame = Enter({{0, 13, 1}});
    frame->OnSlotClicked(HolderOfKind(frame, 13));
    ASSERT_NE(frame->GetSelectionPanel(), nullptr);
    EXPECT_TRUE(frame->OnBackKey()) << "the back key cancels the open panel";
    EXPECT_TRUE(frame->closePending);
    // A quarter of a second is short of the half-second delay; the next half brings the total to
    // 0.75 seconds, past it.
    Steps(0.25f);
    EXPECT_NE(frame->GetSelectionPanel(), nullptr) << "not at once";
    Steps(0.5f);
    EXPECT_EQ(frame->GetSelectionPanel(), nullptr);
    EXPECT_FALSE(frame->OnBackKey()) << "without a panel the menu goes back";

    // A slot click while the panel closes deletes it at once and opens a new one.
    frame->OnSlotClicked(HolderOfKind(frame, 13));
    // The second click comes while the close is still pending, so the frame has to drop the old
    // panel together with its pending close.
    frame->GetSelectionPanel()->OnCancel();
    ASSERT_TRUE(frame->closePending);
    frame->OnSlotClicked(HolderOfKind(frame, 13));
    EXPECT_NE(frame->GetSelectionPanel(), nullptr);
    EXPECT_FALSE(frame->closePending);
    // Longer than the delay: a close left over from the cancelled panel would have taken the new
    // one away by now.
    Steps(1.0f);
    EXPECT_NE(frame->GetSelectionPanel(), nullptr) << "the new panel stays open";
}

// --- the inventory frame's order -------------------------------------------------------------------------------

TEST_F(AccessoriesTest, ANewInventoryFrameStartsAtQualityDownwards)
{
    InventoryMenuFrame* inventory = InventoryMenuFrame::GetInstance();
    EXPECT_EQ(inventory->sortMode, 1);
    // Changed to 3 so that an instance that survived the release would show it. The expected 1 is
    // quality downwards in the order numbers tested above.
    inventory->sortMode = 3;
    inventory->ReleaseInstance();
    EXPECT_EQ(InventoryMenuFrame::GetInstance()->sortMode, 1);
}
} // namespace
