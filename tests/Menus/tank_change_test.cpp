// Changing a tank and the pages around it, without a game server: loading a build into the assembly (the gun
// under a turretless body, a rocket turret's empty gun, cards whose type the inventory lacks locked), the change
// records of a confirmed card (nothing for the same card under another item id, one removed and one added for a
// new engine, never the class or an accessory), an offline change made on the selected build, saved and the
// slots open again at once; the vehicle page (its index, arrows, sale alerts, status replies, dimmed actions)
// and the test garage (its index after a shorter list, removing, the card column, the try achievement).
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
#include "Menus/BaseMenuFrame.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/TankAssembleMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Strings/StrMgr.h"
#include "support/ServerStub.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
using AssemblyFrame = TankAssembleMenuFrame;

// Fixture shared by the tests of all three pages. SetUp loads the generated data and leaves an
// empty inventory, an online player with plenty of points and no pending stub requests; TearDown
// undoes this global state, because the singletons outlive each test.
class TankChangeTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // A fatal failure here leaves SetUp at once and the test body does not run, so no test
        // works without card data. TearDown still runs.
        ASSERT_TRUE(folders.UseGeneratedPakAlone()) << "the generated pak holds the cards and the texts";
        StrMgr::Reset();
        StrMgr::SetLanguage(LANG_EN);
        StrMgr::GetStringsTable();
        GetSettings().SetDefaults();
        // These two entries are written after SetDefaults, so that the reset cannot overwrite
        // them.
        GetSettings().unlocks.tutorialsStatus[1] = 1;
        GetSettings().unlocks.tutorialsStatus[2] = 1;
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        // Destroying the inventory makes the next Get build a new one, which may read the disk
        // cache. The three deletes then drop whatever an earlier test left there.
        KelvoInventory::Destroy();
        KelvoInventory::SetDiskCacheDisabled(false);
        KelvoInventory::Get().DeleteAllCards();
        KelvoInventory::Get().DeleteStacks();
        KelvoInventory::Get().DeleteTestStacks();
        SetOnline(true);
        GetProfile()->ResetForTests();
        InstallGameProfileReactions();
        BaseMenuFrame::RegisterFrameGetters();
        GetSettings().statistics.playerLevel = 10;
        // Enough points that a card change is not refused for its price; the test about short
        // money sets this to 0 itself.
        GetSettings().statistics.techPoints = 100000;
        // The services point at a member of this fixture, so TearDown has to replace them before
        // the fixture is destroyed.
        services.statistics = &achievementStats;
        SetAchievementServices(services);
        DeleteAchievements();
        manager = MenuManager::GetInstance();
        // Discards requests made during the setup, so that the counts in the tests start from
        // zero.
        TakeStubRequests();
    }
    void TearDown() override
    {
        // Empty services replace the ones that point at achievementStats, which dies with the
        // fixture.
        SetAchievementServices(AchievementServices{});
        ServerCommand* client = GetServerCommand();
        // The worker must be idle before the requests are taken, otherwise a late one could turn
        // up in the next test.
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
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        StrMgr::Reset();
    }
    // Switches login, user id and offline flag together, so that they never contradict each other:
    // online means logged in as user 7, offline means logged out with id 0.
    static void SetOnline(bool online)
    {
        ServerCommand& server = *GetServerCommand();
        server.SetServerState(false, false, false);
        server.SetLoggedIn(online);
        server.SetUserId(online ? 7 : 0);
        server.SetOffline(!online);
    }
    // Returns a new level 1, quality 0 card that the caller has to place or own. An unknown name
    // fails the test but still yields a card, with id 0, so the caller gets no null pointer. Seed
    // and item id are parameters because the tests use them to make two cards equal or different.
    CardCfg* Card(const char* name, int seed, int itemId = -1)
    {
        const CardDataCfg* data = FindCardData(name);
        EXPECT_NE(data, nullptr) << name;
        CardCfg* card = new CardCfg();
        card->SetCardId(data ? data->id : 0);
        card->level = 1;
        card->quality = 0;
        card->seed = seed;
        card->itemId = itemId;
        return card;
    }
    // Puts a card into the player's inventory, apart from the cards a build carries. The assembly
    // looks here to decide which slots open and what a selection list offers.
    void Own(const char* name, int seed, int itemId) { KelvoInventory::Get().AddCard(Card(name, seed, itemId)); }
    // A build of the named cards (null names skipped), seeds 20 and up, item ids 200 and up.
    StackCfg* Build(std::vector<const char*> names, uint32_t dbId)
    {
        StackCfg* stack = new StackCfg();
        int i = 0;
        for (const char* name : names)
        {
            if (name)
                stack->cards.PushItem(Card(name, 20 + i, 200 + i));
            // The counter also moves on for a skipped null, so seed and item id follow the place
            // in the list: the third name gets seed 22 and item id 202 whatever stands before it.
            ++i;
        }
        stack->m_dbId = dbId;
        stack->RebuildAll();
        return stack;
    }
    // The build goes into the inventory as the selected one.
    StackCfg* Select(StackCfg* stack)
    {
        // The build is added first and selected by its unique id. The check below proves that the
        // settings find this very object, so a test may compare later changes through either
        // pointer.
        KelvoInventory::Get().AddStack(stack);
        GetSettings().options.selectedTankUniqueID = stack->GetUniqueID();
        EXPECT_EQ(GetSettings().GetSelectedStack(), stack);
        return stack;
    }
    // Looks only at the direct children of the parent slot and compares pointers, so a holder
    // nested deeper does not count.
    bool HolderUnder(AssemblyFrame* f, int parentSlot, int childSlot)
    {
        for (CardButtonHolder* h : f->GetSlotHolder(parentSlot)->children)
            if (h == f->GetSlotHolder(childSlot))
                return true;
        return false;
    }
    // Reads the id without a null check, so the name must exist in the loaded card data.
    int CardIdOf(const char* name) { return FindCardData(name)->id; }
    bool Unlocked(int id) const { return achievementStats.achUnlocked[id]; }

    MenuManager* manager = nullptr;
    Statistics achievementStats;
    AchievementServices services;
};

// The order matters: Build numbers the cards by place, so the body has seed 21 and item id 201,
// the engine 22 and 202. Tests below rely on these numbers.
const std::vector<const char*> kMediumTank = {"ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Basic",
                                              "T28_Turret", "Gun_Single", "Acc_Radar"};

// --- loading ----------------------------------------------------------------------------------------------------

TEST_F(TankChangeTest, ATurretlessBuildHangsTheGunUnderTheBody)
{
    // Each slot that should open needs an owned card of its type, because loading locks a slot
    // whose type the inventory lacks.
    for (const char* name : {"D10_Body", "Engine_Diesel", "Tracks_Basic", "Gun_Single"})
        Own(name, 1, 1);
    // The build never enters the inventory here, so the test owns it; it has to outlive its use by
    // the assembly.
    std::unique_ptr<StackCfg> tank(
        Build({"ClassDestroyerMedium", "D10_Body", "Engine_Diesel", "Tracks_Basic", "Gun_Single"}, 5));
    AssemblyFrame* f = AssemblyFrame::GetInstance();
    f->LoadStack(tank.get());
    EXPECT_TRUE(f->editMode);
    EXPECT_TRUE(HolderUnder(f, AssemblyFrame::kBodySlot, AssemblyFrame::kGunSlot));
    EXPECT_FALSE(HolderUnder(f, AssemblyFrame::kTurretSlot, AssemblyFrame::kGunSlot));
    // The turret slot stays closed because this body has no turret, not because of a lock on a
    // card it shows.
    EXPECT_FALSE(f->IsSlotSelectable(AssemblyFrame::kTurretSlot));
    ASSERT_NE(f->GetSlotCard(AssemblyFrame::kGunSlot), nullptr);
    EXPECT_TRUE(f->IsSlotSelectable(AssemblyFrame::kGunSlot));
    EXPECT_FALSE(f->IsSlotSelectable(AssemblyFrame::kClassSlot)) << "the class of a loaded tank is fixed";
}

TEST_F(TankChangeTest, ARocketTurretLeavesTheGunEmptyAndClosed)
{
    // Gun_Single is owned on purpose: the gun slot then cannot be closed for want of a gun in the
    // inventory, only because of the rocket turret.
    for (const char* name : {"T10_Body", "Engine_Diesel", "Tracks_Basic", "Gun_Rocket", "Gun_Single"})
        Own(name, 1, 1);
    std::unique_ptr<StackCfg> tank(
        Build({"ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Basic", "Gun_Rocket", "Gun_Single"}, 5));
    AssemblyFrame* f = AssemblyFrame::GetInstance();
    f->LoadStack(tank.get());
    ASSERT_NE(f->GetSlotCard(AssemblyFrame::kTurretSlot), nullptr);
    EXPECT_TRUE(AssemblyFrame::IsRocketLauncher(f->GetSlotCard(AssemblyFrame::kTurretSlot)));
    // The build does contain Gun_Single, yet loading leaves it out of the slot when the turret is
    // a rocket launcher.
    EXPECT_EQ(f->GetSlotCard(AssemblyFrame::kGunSlot), nullptr);
    EXPECT_FALSE(f->IsSlotSelectable(AssemblyFrame::kGunSlot));
}

TEST_F(TankChangeTest, ASlotWhoseCardTypeTheInventoryLacksShowsItsCardLocked)
{
    // Bodies and turrets are owned; no tracks, no engine, no gun.
    Own("T10_Body", 1, 1);
    Own("T28_Turret", 2, 2);
    std::unique_ptr<StackCfg> tank(Build(kMediumTank, 5));
    AssemblyFrame* f = AssemblyFrame::GetInstance();
    f->LoadStack(tank.get());
    const struct
    {
        int slot;
        bool open;
    } rows[] = {{AssemblyFrame::kBodySlot, true},    {AssemblyFrame::kTurretSlot, true}, {AssemblyFrame::kTracksSlot, false},
                {AssemblyFrame::kEngineSlot, false}, {AssemblyFrame::kGunSlot, false}};
    for (const auto& r : rows)
    {
        CardButton* button = f->GetSlotHolder(r.slot)->GetCardButton();
        // A locked slot still shows the build's card; the lock only stops the player from choosing
        // another.
        ASSERT_NE(f->GetSlotCard(r.slot), nullptr) << r.slot;
        EXPECT_EQ(f->IsSlotSelectable(r.slot), r.open) << r.slot;
        // The lock flag is turned into a bool first, so any nonzero value counts as locked.
        EXPECT_EQ(button->locked != 0, !r.open) << r.slot;
    }
    // The slot rules that run after each change keep the lock.
    f->UpdateSlotAvailability();
    EXPECT_FALSE(f->IsSlotSelectable(AssemblyFrame::kTracksSlot));
    // Another tank loaded later starts unlocked again.
    Own("Tracks_Basic", 3, 3);
    // The same build is loaded again; the lock is worked out anew from the inventory, which now
    // has tracks.
    f->LoadStack(tank.get());
    EXPECT_TRUE(f->IsSlotSelectable(AssemblyFrame::kTracksSlot));
}

// --- the change records -------------------------------------------------------------------------------------------

TEST_F(TankChangeTest, TheSameCardUnderAnotherItemIdSendsNoRecord)
{
    std::unique_ptr<StackCfg> tank(Build(kMediumTank, 5));
    AssemblyFrame* f = AssemblyFrame::GetInstance();
    f->LoadStack(tank.get());
    // Seed 21 equals the seed Build gave the body at place 1, so this card differs from the
    // mounted one in its item id alone, 999 against 201.
    std::unique_ptr<CardCfg> same(Card("T10_Body", 21, 999));
    f->MountCard(AssemblyFrame::kBodySlot, same.get());
    f->ApplyEditChanges();
    // Applying counts as done even when nothing differs.
    EXPECT_TRUE(f->changesApplied);
    EXPECT_EQ(f->addedItems.Length(), 0);
    EXPECT_EQ(f->removedItems.Length(), 0);
    std::vector<StubRequest> requests = TakeStubRequests();
    // One request still goes out; it is the record count inside it that is zero.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Get("count"), "0");
}

// Follows one engine change from mounting through the two record lists to the fields of the
// request, then checks that the committed tank became the new base for comparison.
TEST_F(TankChangeTest, AnEngineChangeSendsOneRemovedAndOneAddedRecordNeverTheClassOrAccessories)
{
    std::unique_ptr<StackCfg> tank(Build(kMediumTank, 5));
    AssemblyFrame* f = AssemblyFrame::GetInstance();
    f->LoadStack(tank.get());
    // The test keeps this card alive until its end, past the mounting, the apply and the commit.
    std::unique_ptr<CardCfg> turbine(Card("Engine_Turbine", 77, 310));
    f->MountCard(AssemblyFrame::kEngineSlot, turbine.get());
    f->ApplyEditChanges();
    f->CommitLoadedStack();
    ASSERT_EQ(f->removedItems.Length(), 1);
    ASSERT_EQ(f->addedItems.Length(), 1);
    EXPECT_EQ(f->removedItems[0]->cardId, CardIdOf("Engine_Diesel"));
    // The engine stands at place 2 of kMediumTank, so Build gave it 200 + 2.
    EXPECT_EQ(f->removedItems[0]->itemId, 202);
    EXPECT_EQ(f->addedItems[0]->cardId, CardIdOf("Engine_Turbine"));
    EXPECT_EQ(f->addedItems[0]->itemId, 310);
    std::vector<StubRequest> requests = TakeStubRequests();
    ASSERT_EQ(requests.size(), 1u);
    const StubRequest& r = requests[0];
    EXPECT_EQ(r.command, 61);
    EXPECT_EQ(r.Get("tankId"), "5");
    // One removed plus one added record. The removed one comes first, as index 0 with its "to"
    // field 0; the added one follows as index 1 with "to" 1.
    EXPECT_EQ(r.Get("count"), "2");
    EXPECT_EQ(r.Get("ci0"), std::to_string(CardIdOf("Engine_Diesel")));
    EXPECT_EQ(r.Get("to0"), "0");
    EXPECT_EQ(r.Get("ci1"), std::to_string(CardIdOf("Engine_Turbine")));
    EXPECT_EQ(r.Get("to1"), "1");
    char paint[PAINT_TEXT_SIZE];
    // A positive result means the paint text was written into the buffer; the request must carry
    // the same text in its tankSeed field.
    ASSERT_GT(tank->PaintToText(paint, sizeof(paint)), 0);
    EXPECT_EQ(r.Get("tankSeed"), paint);

    // The loaded tank now carries the turbine: the same slots again send nothing.
    bool hasTurbine = false, hasDiesel = false, hasRadar = false;
    // Walks the cards after CommitLoadedStack, which is the step that moves the slots' cards into
    // the loaded tank.
    for (const CardCfg* card : f->loadedStack->cards)
    {
        hasTurbine |= card->cardId == CardIdOf("Engine_Turbine");
        hasDiesel |= card->cardId == CardIdOf("Engine_Diesel");
        hasRadar |= card->cardId == CardIdOf("Acc_Radar");
    }
    EXPECT_TRUE(hasTurbine);
    EXPECT_FALSE(hasDiesel);
    EXPECT_TRUE(hasRadar) << "the accessory stays on the tank";
    f->ApplyEditChanges();
    EXPECT_EQ(f->addedItems.Length() + f->removedItems.Length(), 0);
}

// The price check has to come before both the request and the slot change: a refused change opens
// an alert and leaves the old engine mounted.
TEST_F(TankChangeTest, MoneyShortForAChangeSendsNothing)
{
    // The list offers cards from the inventory, so the turbine has to be owned to appear as a
    // tile.
    Own("Engine_Turbine", 77, 310);
    std::unique_ptr<StackCfg> tank(Build(kMediumTank, 5));
    AssemblyFrame* f = AssemblyFrame::GetInstance();
    f->LoadStack(tank.get());
    GetSettings().statistics.techPoints = 0;
    // Opens the selection list by calling the click handler directly, with no input event.
    f->OnSlotClicked(f->GetSlotHolder(AssemblyFrame::kEngineSlot)->GetCardButton());
    SelectionMenuFrame* list = f->GetSelectionPanel();
    ASSERT_NE(list, nullptr);
    CardButton* turbine = nullptr;
    for (int i = 0; i < list->GetTileCount(); ++i)
        if (list->GetTile(i)->GetCard() && list->GetTile(i)->GetCard()->cardId == CardIdOf("Engine_Turbine"))
            turbine = list->GetTile(i);
    ASSERT_NE(turbine, nullptr);
    list->SelectTile(turbine);
    // With a price of zero or less, 0 points would be enough and the refusal could not be tested.
    if (f->ChangeCost() <= 0.0f)
        GTEST_SKIP() << "the sample cards cost nothing to change";
    f->OnSelectionConfirm();
    EXPECT_TRUE(manager->IsAlertOpen());
    EXPECT_TRUE(TakeStubRequests().empty());
    EXPECT_EQ(f->GetSlotCard(AssemblyFrame::kEngineSlot)->cardId, CardIdOf("Engine_Diesel"));
}

// The list of a filled slot opens with OK hidden; picking another card shows OK (with the change's price) over
// tiles that keep their full height, picking the slot's own card again hides it, and OK then confirms the change.
TEST_F(TankChangeTest, PickingAnotherCardInTheEditListShowsOkAboveTilesOfFullHeight)
{
    Own("Engine_Turbine", 77, 310);
    // Seed 22 and item id 202 match the engine that Build mounts, so the list holds a tile equal
    // to the slot's own card and can preselect it.
    Own("Engine_Diesel", 22, 202);
    StackCfg* tank = Select(Build(kMediumTank, 5));
    AssemblyFrame* f = AssemblyFrame::GetInstance();
    manager->ShowFrame(f, false);
    Steps(0.5f);
    f->LoadStack(tank);
    f->OnSlotClicked(f->GetSlotHolder(AssemblyFrame::kEngineSlot)->GetCardButton());
    Steps(0.5f);
    SelectionMenuFrame* list = f->GetSelectionPanel();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->GetOkButton(), nullptr);
    EXPECT_FALSE(list->GetOkButton()->visible) << "the slot's own card is selected";
    CardButton* turbine = nullptr;
    CardButton* diesel = nullptr;
    for (int i = 0; i < list->GetTileCount(); ++i)
        if (const CardCfg* card = list->GetTile(i)->GetCard())
        {
            if (card->cardId == CardIdOf("Engine_Turbine"))
                turbine = list->GetTile(i);
            if (card->cardId == CardIdOf("Engine_Diesel"))
                diesel = list->GetTile(i);
        }
    ASSERT_NE(turbine, nullptr);
    ASSERT_NE(diesel, nullptr);
    // Taken while OK is hidden, as the full height the list must still have room for once the
    // button row appears.
    const int tileHeight = turbine->height;

    list->OnCardClicked(turbine);
    Steps(0.5f);
    const SpriteButton* ok = list->GetOkButton();
    EXPECT_TRUE(ok->visible) << "another card than the slot's";
    EXPECT_GE(list->height, tileHeight + ok->height) << "the buttons' row above the tiles";
    EXPECT_GE(list->list->height, tileHeight);
    // Coordinates grow downwards, so the lower edge of OK must not pass the upper edge of the
    // tile. With the checks around it this places OK and the tile inside the list, one above the
    // other.
    EXPECT_LE(ok->y + ok->height, turbine->y) << "OK above the tiles";
    EXPECT_GE(ok->y, list->y);
    EXPECT_LE(turbine->y + turbine->height, list->y + list->height) << "the tile inside the list";

    list->OnCardClicked(diesel);
    Steps(0.2f);
    EXPECT_FALSE(list->GetOkButton()->visible) << "the slot's own card again";

    list->OnCardClicked(turbine);
    Steps(0.2f);
    ASSERT_TRUE(list->GetOkButton()->visible);
    // Clears earlier requests, so that only those caused by pressing OK are counted.
    TakeStubRequests();
    // Runs the button's own callback with its own user data, which also tests that the list wired
    // OK to the change.
    list->GetOkButton()->onClick(list->GetOkButton()->userData);
    EXPECT_EQ(f->GetSlotCard(AssemblyFrame::kEngineSlot)->cardId, CardIdOf("Engine_Turbine"));
    std::vector<StubRequest> requests = TakeStubRequests();
    int replaces = 0;
    // Counts only command 61, the one that carries a card change, so other requests do not disturb
    // the result.
    for (const StubRequest& r : requests)
        replaces += r.command == 61 ? 1 : 0;
    EXPECT_EQ(replaces, 1) << "one replace request";
}

// Without a spare of the slot's own card the list offers only other cards: the first is picked, and OK shows.
TEST_F(TankChangeTest, AnEditListOfferingOnlyOtherCardsShowsOkAtOnce)
{
    // No spare diesel is added here, unlike in the test before, so the mounted engine should have
    // no tile of its own.
    Own("Engine_Turbine", 77, 310);
    StackCfg* tank = Select(Build(kMediumTank, 5));
    AssemblyFrame* f = AssemblyFrame::GetInstance();
    manager->ShowFrame(f, false);
    Steps(0.5f);
    f->LoadStack(tank);
    f->OnSlotClicked(f->GetSlotHolder(AssemblyFrame::kEngineSlot)->GetCardButton());
    Steps(0.5f);
    SelectionMenuFrame* list = f->GetSelectionPanel();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list->GetSelectedTile(), nullptr);
    ASSERT_NE(list->GetSelectedTile()->GetCard(), nullptr);
    // If the list does offer the mounted engine and picks it, OK is rightly hidden and this case
    // cannot be checked.
    if (list->GetSelectedTile()->GetCard()->cardId != CardIdOf("Engine_Turbine"))
        GTEST_SKIP() << "the list offers the mounted engine too";
    EXPECT_TRUE(list->GetOkButton()->visible);
}

// Runs the change without a server: the confirm has to update the selected build, write the cache
// and free the slots itself. The inventory is then destroyed and read back to prove the cache was
// written.
TEST_F(TankChangeTest, OfflineTheSelectedBuildChangesIsSavedAtOnceAndTheSlotsOpenAgain)
{
    SetOnline(false);
    Own("Engine_Turbine", 77, 310);
    // One card of each remaining type besides the engine, so that no slot is locked for a missing
    // type.
    Own("T10_Body", 1, 1);
    Own("Tracks_Basic", 1, 2);
    Own("T28_Turret", 1, 3);
    Own("Gun_Single", 1, 4);
    StackCfg* tank = Select(Build(kMediumTank, 5));
    // Kept only for the failure message below, since the build itself is gone by then.
    const int32_t id = tank->GetUniqueID();
    AssemblyFrame* f = AssemblyFrame::GetInstance();
    manager->ShowFrame(f, false);
    Steps(0.5f);
    f->LoadStack(tank);
    f->OnSlotClicked(f->GetSlotHolder(AssemblyFrame::kEngineSlot)->GetCardButton());
    SelectionMenuFrame* list = f->GetSelectionPanel();
    ASSERT_NE(list, nullptr);
    CardButton* turbine = nullptr;
    for (int i = 0; i < list->GetTileCount(); ++i)
        if (list->GetTile(i)->GetCard() && list->GetTile(i)->GetCard()->cardId == CardIdOf("Engine_Turbine"))
            turbine = list->GetTile(i);
    ASSERT_NE(turbine, nullptr);
    list->SelectTile(turbine);
    f->OnSelectionConfirm();
    EXPECT_TRUE(TakeStubRequests().empty()) << "offline nothing is sent";
    EXPECT_TRUE(f->changesApplied);
    EXPECT_TRUE(f->editInputAllowed) << "no answer will come: the slots open again at once";

    // Finds the engine by card type instead of by place, because a change may reorder the cards.
    // It gives 0 when the build has no engine.
    auto engineOf = [this](const StackCfg* stack) {
        int engine = 0;
        for (const CardCfg* card : stack->cards)
            if (card->cardData && card->cardData->type == CARD_ENGINE)
                engine = card->cardId;
        return engine;
    };
    ASSERT_NE(GetSettings().GetSelectedStack(), nullptr);
    EXPECT_EQ(engineOf(GetSettings().GetSelectedStack()), CardIdOf("Engine_Turbine"));
    // The frames go first, because the assembly was given a build that belongs to the inventory
    // destroyed next.
    manager->ClearStack(true);
    AssemblyFrame::GetInstance()->ReleaseInstance();
    KelvoInventory::Destroy();
    KelvoInventory& again = KelvoInventory::Get();
    const StackCfg* reread = nullptr;
    // Searches by database id, as the old tank pointer is no longer valid once the inventory was
    // destroyed.
    for (int i = 0; i < again.GetStackCount(); ++i)
        if (again.GetStack(i)->m_dbId == 5)
            reread = again.GetStack(i);
    ASSERT_NE(reread, nullptr) << id;
    EXPECT_EQ(engineOf(reread), CardIdOf("Engine_Turbine")) << "the cache holds the change";
}

// --- the vehicle page ---------------------------------------------------------------------------------------------

class VehiclePageTest : public TankChangeTest
{
protected:
    // Shows another frame first and then the page, with steps in between, so that each call makes
    // the page read the selection and the inventory again.
    VehicleMenuFrame* Enter()
    {
        // From another frame each time, so that the page is entered anew.
        if (!elsewhere)
            elsewhere = new ProbeFrame("elsewhere", nullptr);
        manager->ShowFrame(elsewhere, false);
        Steps(0.5f);
        VehicleMenuFrame* page = VehicleMenuFrame::GetInstance();
        manager->ShowFrame(page, false);
        Steps(1.0f);
        return page;
    }
    // Created by the first Enter and used again by later ones in the same test.
    ProbeFrame* elsewhere = nullptr;
};

TEST_F(VehiclePageTest, TheIndexIsTheSelectedBuildsPlaceOrZeroWhenNoneEqualsIt)
{
    // The three builds differ in engine or gun, so only one of them can equal the selected one. c
    // is added last and therefore stands at index 2.
    StackCfg* a = Build(kMediumTank, 1);
    StackCfg* b = Build({"ClassMedium", "T10_Body", "Engine_Turbine", "Tracks_Basic", "T28_Turret", "Gun_Single"}, 2);
    StackCfg* c = Build({"ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Double"}, 3);
    for (StackCfg* s : {a, b, c})
        KelvoInventory::Get().AddStack(s);
    GetSettings().options.selectedTankUniqueID = c->GetUniqueID();
    EXPECT_EQ(Enter()->currentIndex, 2);
    // This local hides the fixture's frame of the same name; Enter still uses the member. The
    // build is not in the inventory, so no place matches and the index falls back to 0.
    std::unique_ptr<StackCfg> elsewhere(Build({"ClassHeavy", "T10_Body"}, 9));
    GetSettings().SelectStack(elsewhere.get());
    VehicleMenuFrame* page = Enter();
    EXPECT_EQ(page->currentIndex, 0);
    // Clears the selection while the foreign build is still alive, so that nothing refers to it
    // after the test ends.
    GetSettings().SelectStack(nullptr);
    EXPECT_TRUE(page->GetAction(0) && page->GetAction(5)) << "six actions";
}

TEST_F(VehiclePageTest, OneTankHidesTheArrowsAndCannotBeSold)
{
    Select(Build(kMediumTank, 1));
    VehicleMenuFrame* page = Enter();
    EXPECT_FALSE(page->previousButton->visible);
    EXPECT_FALSE(page->nextButton->visible);
    // Being offline is reported ahead of the last tank: in the second row there is still only one
    // tank, yet the offline text appears.
    const struct
    {
        bool online;
        int text;
    } rows[] = {{true, VehicleMenuFrame::kTextLastTank}, {false, BaseMenuFrame::kTextOffline}};
    for (const auto& r : rows)
    {
        SetOnline(r.online);
        page->OnSellTank();
        ASSERT_TRUE(manager->IsAlertOpen());
        EXPECT_EQ(std::u16string(manager->GetAlert()->message->GetText()), std::u16string(MenuManager::TextOfId(r.text)));
        // Closed so that the next row has to open an alert of its own.
        manager->CloseAlert();
    }
    EXPECT_TRUE(TakeStubRequests().empty());
    // With a second tank the arrows show and walk the inventory, wrapping.
    KelvoInventory::Get().AddStack(Build({"ClassMedium", "T10_Body", "Engine_Turbine", "Tracks_Basic"}, 2));
    SetOnline(true);
    page = Enter();
    EXPECT_TRUE(page->previousButton->visible);
    // The selected tank is at index 0 of two, so going back wraps to 1, and the next step forward
    // wraps from 1 to 0.
    page->OnPreviousTank();
    EXPECT_EQ(page->currentIndex, 1);
    page->OnNextTank();
    EXPECT_EQ(page->currentIndex, 0);
}

TEST_F(VehiclePageTest, OnlyTheInGameOnlineStatusOpensOnlinePlay)
{
    Select(Build(kMediumTank, 1));
    VehicleMenuFrame* page = Enter();
    SetOnline(false); // online play then answers with the offline alert: something happened
    // Hands the reply over as a heap copy cast to an integer, the form in which OnGetStatus takes
    // its text. The extra byte holds the terminator.
    auto reply = [](const char* text) {
        char* copy = new char[std::strlen(text) + 1];
        std::strcpy(copy, text);
        GetProfile()->OnGetStatus(0, reinterpret_cast<intptr_t>(copy));
    };
    reply("online");
    EXPECT_FALSE(manager->IsAlertOpen()) << "another status changes nothing";
    // Besides the missing alert, the page must still be the one shown, so no other frame was
    // opened either.
    EXPECT_EQ(manager->GetCurrentFrame(), page);
    reply("ingameOnline");
    EXPECT_TRUE(manager->IsAlertOpen());
}

TEST_F(VehiclePageTest, GoingOfflineDimsTheServerActionsAtOnce)
{
    Select(Build(kMediumTank, 1));
    VehicleMenuFrame* page = Enter();
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(page->GetAction(i)->alpha, 1.0f) << i;
    // Sets the flag only; the page is told by the call below, and must dim its actions without
    // being entered again.
    GetServerCommand()->SetOffline(true);
    page->OnOfflineModeChanged();
    const float expected[6] = {1.0f, 0.5f, 0.5f, 1.0f, 0.5f, 1.0f}; // try, modify, accessories, compare, sell, paint
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(page->GetAction(i)->alpha, expected[i]) << i;
}

// --- the test garage -----------------------------------------------------------------------------------------------

class TestGarageTest : public TankChangeTest
{
protected:
    // Adds builds with database ids from 100 up. The first three differ in engine or gun: diesel
    // and single, turbine and single, diesel and double. From the fourth on the pattern repeats.
    void AddTests(int count)
    {
        const char* engines[3] = {"Engine_Diesel", "Engine_Turbine", "Engine_Diesel"};
        const char* guns[3] = {"Gun_Single", "Gun_Single", "Gun_Double"};
        for (int i = 0; i < count; ++i)
        {
            std::unique_ptr<StackCfg> s(
                Build({"ClassMedium", "T10_Body", engines[i % 3], "Tracks_Basic", "T28_Turret", guns[i % 3]},
                      uint32_t(100 + i)));
            // Each test build also carries a shell card, which the card column is expected to
            // leave out.
            s->cards.PushItem(Card("AP", 90 + i));
            // The build is freed at the end of each pass, so the pointer given here is good for
            // this call only.
            KelvoInventory::Get().AddTestStack(s.get());
        }
    }
    // The garage page is shown first so that it lies beneath the test garage; going back then has
    // a frame to return to.
    TestGarageMenuFrame* Enter()
    {
        manager->ShowFrame(GarageMenuFrame::GetInstance(), false);
        TestGarageMenuFrame* garage = GetTestGarageMenuFrame();
        manager->ShowFrame(garage, true);
        Steps(1.0f);
        return garage;
    }
};

TEST_F(TestGarageTest, AShorterListResetsAnIndexBeyondItToZero)
{
    Select(Build(kMediumTank, 1));
    AddTests(3);
    TestGarageMenuFrame* garage = Enter();
    EXPECT_EQ(garage->buttons.Length(), 3);
    // Index 2 is valid for three builds but not for the two that follow, whose indexes end at 1.
    garage->selectedIndex = 2;
    KelvoInventory::Get().DeleteTestStacks();
    AddTests(2);
    // Leaving and entering again is what rebuilds the buttons from the changed list.
    manager->GoBack();
    Steps(1.0f);
    garage = Enter();
    EXPECT_EQ(garage->buttons.Length(), 2);
    EXPECT_EQ(garage->selectedIndex, 0);
}

TEST_F(TestGarageTest, RemovingAnotherChoosesTheFirstRemovingTheLastGoesBack)
{
    Select(Build(kMediumTank, 1));
    AddTests(2);
    TestGarageMenuFrame* garage = Enter();
    garage->selectedIndex = 1;
    // This only asks; nothing is removed until the alert's OK is clicked below.
    garage->OnRemoveTank();
    ASSERT_TRUE(manager->IsAlertOpen());
    MenuAlert::OnOkClicked(manager->GetAlert());
    Steps(0.5f);
    EXPECT_EQ(KelvoInventory::Get().GetTestStackCount(), 1);
    // Index 1 was the build with id 101, so 100 remains.
    EXPECT_EQ(KelvoInventory::Get().GetTestStack(0)->m_dbId, 100u) << "the other one went";
    EXPECT_EQ(garage->selectedIndex, 0);
    EXPECT_EQ(garage->buttons.Length(), 1);
    EXPECT_EQ(manager->GetCurrentFrame(), garage);

    // Calls the confirmed step directly, without the alert, to remove the last build.
    garage->OnRemoveConfirmed();
    Steps(1.0f);
    EXPECT_EQ(KelvoInventory::Get().GetTestStackCount(), 0);
    EXPECT_EQ(manager->GetCurrentFrame(), GarageMenuFrame::GetInstance()) << "nothing left: back";
    // The cache was written: a fresh inventory reads no test build.
    KelvoInventory::Destroy();
    EXPECT_EQ(KelvoInventory::Get().GetTestStackCount(), 0);
}

TEST_F(TestGarageTest, ProjectileClassAndUnlikelyCardsGetNoTile)
{
    Select(Build(kMediumTank, 1));
    AddTests(1);
    TestGarageMenuFrame* garage = Enter();
    garage->selectedIndex = 0;
    garage->ShowTestTank();
    // Body, engine, tracks, turret and gun; neither the class nor the shell.
    EXPECT_EQ(garage->GetCardTileCount(), 5);
    // The card data is shared by all cards of this name, so the old probability is kept and put
    // back right after the column is rebuilt. Only the gun drops out, which takes the count from 5
    // to 4.
    CardDataCfg* gun = FindCardData("Gun_Single");
    const float prob = gun->prob;
    gun->prob = 0.0f;
    garage->ShowTestTank();
    gun->prob = prob;
    EXPECT_EQ(garage->GetCardTileCount(), 4) << "a card of probability 0 gets no tile";
}

TEST_F(TestGarageTest, TryUnlocksItsAchievementOnce)
{
    Select(Build(kMediumTank, 1));
    AddTests(1);
    TestGarageMenuFrame* garage = Enter();
    // Static, so that the lambda can count without capturing anything; it is set to 0 because a
    // static keeps its value when the test is repeated.
    static int saves = 0;
    saves = 0;
    services.saveSettings = [] { ++saves; };
    // The services are installed again now that the save callback is filled in.
    SetAchievementServices(services);
    garage->OnTry();
    EXPECT_TRUE(Unlocked(TestGarageMenuFrame::kAchievementTried));
    // Unlocking saves the settings once; a second try finds the achievement already unlocked and
    // saves nothing.
    EXPECT_EQ(saves, 1);
    garage->OnTry();
    EXPECT_EQ(saves, 1) << "the second try unlocks nothing new";
}
} // namespace
