// The tank assembly frame without a game server: the slot tree and its rules in assembly order (turretless
// classes, rocket launchers), the completability tests, automatic completion, the sole-card pick, the card
// lists offered for a slot, the working build, the build button and the build itself (offline into the local
// inventory; online as a request the stand-in transport records, the mounted cards leaving the cache at once),
// the achievements of a build, a refused build, the server's tank record, and the card selection panel's rules.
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
#include "Menus/AccountMenuFrames.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/TankAssembleMenuFrame.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Strings/StrMgr.h"
#include "support/ServerStub.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
using AssemblyFrame = TankAssembleMenuFrame;

// Fixture shared by the frame and panel tests. SetUp brings the global singletons to one known
// state (catalogue loaded, empty inventory, offline, 100000 tech points) and TearDown takes them
// down again, so a test must not rely on anything another test left. Cards reach a slot either
// from Card(), owned by the fixture, or from the inventory through Own().
class AssemblyFrameTest : public MenuTest
{
protected:
    void SetUp() override
    {
        // The base part runs first because the next line already uses its folders.
        MenuTest::SetUp();
        ASSERT_TRUE(folders.UseGeneratedPakAlone()) << "the generated pak holds the cards and the texts";
        StrMgr::Reset();
        StrMgr::SetLanguage(LANG_EN);
        StrMgr::GetStringsTable();
        // Defaults come before the direct writes to the settings below; called later they would
        // replace the tutorial, level and tech point values.
        GetSettings().SetDefaults();
        GetSettings().unlocks.tutorialsStatus[1] = 1;
        GetSettings().unlocks.tutorialsStatus[2] = 1;
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        // The disk cache is off before this method first touches the inventory, and TearDown turns
        // it on again only after Destroy, so the test's inventory lives entirely with the cache
        // disabled.
        KelvoInventory::SetDiskCacheDisabled(true);
        KelvoInventory::Get().DeleteAllCards();
        KelvoInventory::Get().DeleteStacks();
        GetServerCommand()->SetOffline(true);
        GetProfile()->ResetForTests();
        InstallGameProfileReactions();
        BaseMenuFrame::RegisterFrameGetters();
        // This is the level in the settings. The check in CanBuildClass does not go by it: a level
        // 5 gun is refused there although 10 is set here, because that level comes from the
        // player's server record.
        GetSettings().statistics.playerLevel = 10;
        GetSettings().statistics.techPoints = 100000;
        // Achievements are written into the fixture's own Statistics, which is what Unlocked()
        // reads. The services keep a bare pointer to that member, so TearDown has to replace them
        // before the fixture is destroyed.
        services.statistics = &achievementStats;
        SetAchievementServices(services);
        DeleteAchievements();
    }
    void TearDown() override
    {
        // Empty services go in first, so nothing that runs during the rest of the teardown can
        // reach achievementStats through the old pointer.
        SetAchievementServices(AchievementServices{});
        ServerCommand* client = GetServerCommand();
        // The worker has to be finished before the recorded requests are drained and the client is
        // reset; otherwise it could still add to either while the next test starts.
        client->WaitForWorker();
        TakeStubRequests();
        MenuTest::TearDown();
        // The reactions are detached before the profile is reset, so the reset cannot set off game
        // code that works on an inventory about to be destroyed.
        GetProfile()->SetReactions(nullptr);
        GetProfile()->ResetForTests();
        client->ResetForTests();
        KelvoInventory::Get().DeleteAllCards();
        KelvoInventory::Destroy();
        KelvoInventory::SetDiskCacheDisabled(false);
        GetSettings().SetDefaults();
        GetServerCommand()->SetOffline(false);
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        StrMgr::Reset();
    }
    // A card of the catalogue by name; owned by the test's list (deleted at the end).
    CardCfg* Card(const char* name, int level = 1, int quality = 0, int seed = 1, int itemId = -1)
    {
        // An unknown name is reported with EXPECT, not ASSERT, because ASSERT returns without a
        // value and this method returns a pointer. The card is then still made, with id 0, so the
        // caller gets a valid object.
        const CardDataCfg* data = FindCardData(name);
        EXPECT_NE(data, nullptr) << name;
        CardCfg* card = new CardCfg();
        card->SetCardId(data ? data->id : 0);
        card->level = level;
        card->quality = quality;
        card->seed = seed;
        card->itemId = itemId;
        // The list takes ownership and is destroyed with the fixture, after TearDown. The returned
        // pointer therefore stays valid for the whole test, and a caller must not delete it or
        // hand it to an owner such as the inventory.
        made.emplace_back(card);
        return card;
    }
    // An inventory card (the inventory owns it).
    CardCfg* Own(const char* name, int level = 1, int quality = 0, int seed = 1, int itemId = -1)
    {
        // Two objects exist on purpose: the template from Card() stays in the fixture's list, and
        // this copy goes to the inventory. Adding the template itself would have it deleted twice.
        CardCfg* card = new CardCfg();
        card->Assign(Card(name, level, quality, seed, itemId));
        // Set again after Assign, so the item id is right whether or not Assign carries it over.
        card->itemId = itemId;
        KelvoInventory::Get().AddCard(card);
        return card;
    }
    // The starter set: every part of a turreted and of a turretless tank.
    void OwnFullSet()
    {
        // Order, seeds and item ids are relied on elsewhere: the offline build test picks cards by
        // their index here (0 to 5), automatic completion expects the engine with seed 14, and the
        // market test looks up items 101, 103 and 104. Add new cards at the end.
        Own("T10_Body", 1, 0, 11, 101);
        Own("D10_Body", 1, 0, 12, 102);
        Own("Tracks_Basic", 1, 0, 13, 103);
        Own("Engine_Diesel", 1, 0, 14, 104);
        Own("T28_Turret", 1, 0, 15, 105);
        Own("Gun_Single", 1, 0, 16, 106);
        Own("Gun_Rocket", 1, 0, 17, 107);
    }
    // Returns the one shared instance, so a second call without ReleaseInstance gives the same
    // frame with its slots still filled. Tests that loop therefore call ResetToNewMode or release
    // the frame between passes.
    AssemblyFrame* NewFrame() { return AssemblyFrame::GetInstance(); }
    // Mounts the cards on the slots in assembly order, with the frame's rules after each.
    void MountTank(AssemblyFrame* f, const char* cls, const char* body, const char* engine, const char* tracks,
                   const char* turret, const char* gun, int quality = 0)
    {
        // The position in this array is the slot index, so the order must match the frame's slot
        // constants: class, body, engine, tracks, turret, gun. A null name leaves that slot as it
        // is.
        const char* names[AssemblyFrame::kMainSlotCount] = {cls, body, engine, tracks, turret, gun};
        for (int s = 0; s < AssemblyFrame::kMainSlotCount; ++s)
        {
            if (!names[s])
                continue;
            // The class card stays at quality 0 whatever the caller asks for; only the part cards
            // take it. Seeds run from 20 for the class to 25 for the gun, so each mounted card has
            // its own.
            f->MountCard(s, Card(names[s], 1, s == AssemblyFrame::kClassSlot ? 0 : quality, 20 + s));
            // The gun's holder is moved under its current parent, body or turret, before
            // availability is worked out, since the gun slot's state depends on that parent.
            f->LinkGunHolder(false);
            f->UpdateSlotAvailability();
        }
    }
    bool Unlocked(int id) const { return achievementStats.achUnlocked[id]; }
    void ClearUnlocked()
    {
        for (auto& flag : achievementStats.achUnlocked)
            flag = false;
    }

    // Destroyed after TearDown, when the catalogue is already cleared.
    std::vector<std::unique_ptr<CardCfg>> made;
    Statistics achievementStats;
    AchievementServices services;
};

// --- the slot tree -------------------------------------------------------------------------------------------------

// The edit mode's top-bar buttons (show tank, accessories, painting) lie inside the screen, next to each other,
// ending at the right edge: a row that does not take its buttons' width leaves them beyond the edge.
TEST_F(AssemblyFrameTest, TheEditModesTopBarButtonsLieInsideTheScreen)
{
    AssemblyFrame* f = NewFrame();
    // The mode is set before the frame is shown, so the frame opens with the edit mode's buttons.
    f->SetEditMode(true);
    MenuManager::GetInstance()->ShowFrame(f, false);
    Steps(0.5f);
    const MenuItem* accessories = f->GetAccessoriesButton();
    ASSERT_NE(accessories, nullptr);
    ASSERT_NE(accessories->parent, nullptr);
    const MenuContainer* row = accessories->parent;
    ASSERT_EQ(row->children.Length(), 3);
    int right = 0;
    for (const MenuItem* b : row->children)
    {
        EXPECT_TRUE(b->visible);
        EXPECT_GE(b->x, 0);
        EXPECT_LE(b->x + b->width, f->width) << "a button beyond the right edge";
        right = std::max(right, b->x + b->width);
    }
    // The allowed gap is one button's width. With a frame 800 wide and a first button of 100, a
    // last edge anywhere from 700 to 800 passes; the loop above already rules out anything past
    // 800.
    EXPECT_GE(right, f->width - row->children[0]->width) << "the row ends near the right edge";
    f->ReleaseInstance();
}

TEST_F(AssemblyFrameTest, SlotsOpenInAssemblyOrder)
{
    // All steps run on the same frame without a reset, so each row of the table assumes the cards
    // of the rows before it.
    AssemblyFrame* f = NewFrame();
    f->UpdateSlotAvailability();
    struct Step
    {
        int slot;
        const char* card;
        std::vector<bool> selectable; // body, engine, tracks, turret, gun
    };
    // The engine is never mounted here, which shows that it opens nothing: the body alone opens
    // engine and tracks, the tracks open the turret, and the turret opens the gun. The first row
    // mounts nothing and checks that only a class can be picked at the start.
    const Step steps[] = {
        {-1, nullptr, {false, false, false, false, false}},
        {AssemblyFrame::kClassSlot, "ClassMedium", {true, false, false, false, false}},
        {AssemblyFrame::kBodySlot, "T10_Body", {true, true, true, false, false}},
        {AssemblyFrame::kTracksSlot, "Tracks_Basic", {true, true, true, true, false}},
        {AssemblyFrame::kTurretSlot, "T28_Turret", {true, true, true, true, true}},
    };
    for (const Step& step : steps)
    {
        if (step.slot >= 0)
            f->MountCard(step.slot, Card(step.card));
        f->LinkGunHolder(false);
        f->UpdateSlotAvailability();
        // Collecting starts at the body slot, so position 0 is the body, as in the table; the
        // class slot is left out.
        std::vector<bool> got;
        for (int s = AssemblyFrame::kBodySlot; s < AssemblyFrame::kMainSlotCount; ++s)
            got.push_back(f->IsSlotSelectable(s));
        EXPECT_EQ(got, step.selectable) << "after " << (step.card ? step.card : "nothing");
    }
}

TEST_F(AssemblyFrameTest, ATurretlessClassKeepsTheTurretEmptyAndHangsTheGunUnderTheBody)
{
    AssemblyFrame* f = NewFrame();
    // Only class and body are mounted, so the tracks are still empty for the first check of the
    // gun slot.
    MountTank(f, "ClassDestroyerMedium", "D10_Body", nullptr, nullptr, nullptr, nullptr);
    // The turret card is put on by force. It is the availability update that takes it off again,
    // so code that mounts cards has to run that update before it relies on the slots.
    f->MountCard(AssemblyFrame::kTurretSlot, Card("T28_Turret"));
    f->UpdateSlotAvailability();
    EXPECT_FALSE(f->IsSlotSelectable(AssemblyFrame::kGunSlot)) << "no tracks yet";
    EXPECT_EQ(f->GetSlotCard(AssemblyFrame::kTurretSlot), nullptr) << "a turretless class takes the turret off";
    f->MountCard(AssemblyFrame::kTracksSlot, Card("Tracks_Basic"));
    f->LinkGunHolder(true);
    f->UpdateSlotAvailability();
    EXPECT_FALSE(f->IsSlotSelectable(AssemblyFrame::kTurretSlot));
    EXPECT_TRUE(f->IsSlotSelectable(AssemblyFrame::kGunSlot)) << "the gun opens with the tracks";
    // The gun's holder must be found among the body's children and, in the loop below, not among
    // the turret's. Checking both shows that it was moved and does not hang in two places.
    const Array<CardButtonHolder*>& bodyChildren = f->GetSlotHolder(AssemblyFrame::kBodySlot)->children;
    bool underBody = false;
    for (CardButtonHolder* child : bodyChildren)
        underBody = underBody || child == f->GetSlotHolder(AssemblyFrame::kGunSlot);
    EXPECT_TRUE(underBody);
    for (CardButtonHolder* child : f->GetSlotHolder(AssemblyFrame::kTurretSlot)->children)
        EXPECT_NE(child, f->GetSlotHolder(AssemblyFrame::kGunSlot));
}

TEST_F(AssemblyFrameTest, ARocketLauncherOnTheTurretSlotEmptiesAndDisablesTheGun)
{
    OwnFullSet();
    AssemblyFrame* f = NewFrame();
    MountTank(f, "ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single");
    ASSERT_TRUE(f->IsSlotSelectable(AssemblyFrame::kGunSlot));
    // Previewing the rocket launcher in the turret slot's list.
    Array<CardCfg*> candidates;
    candidates.Add(Card("Gun_Rocket"));
    // Opening the list is enough: the preselected candidate, index 0, counts as a preview on the
    // turret slot, and that already empties the gun before anything is confirmed.
    f->OpenCardSelection(f->GetSlotHolder(AssemblyFrame::kTurretSlot)->GetCardButton(), candidates, 0, false);
    EXPECT_EQ(f->GetSlotCard(AssemblyFrame::kGunSlot), nullptr);
    EXPECT_FALSE(f->IsSlotSelectable(AssemblyFrame::kGunSlot));
    // The frame records that the gun was emptied by the rocket rule, which tells this case apart
    // from a gun slot that was empty anyway.
    EXPECT_TRUE(f->gunClearedForRockets);
    // Mounted, the rule holds too.
    f->MountCard(AssemblyFrame::kTurretSlot, Card("Gun_Rocket"));
    // A gun is mounted again on purpose. The slot must close because of the turret slot's card,
    // not merely because no gun is on it.
    f->MountCard(AssemblyFrame::kGunSlot, Card("Gun_Single"));
    f->UpdateSlotAvailability();
    EXPECT_FALSE(f->IsSlotSelectable(AssemblyFrame::kGunSlot));
    EXPECT_EQ(f->GetSlotHolder(AssemblyFrame::kGunSlot)->GetCardButton()->chosen, 0);
}

TEST_F(AssemblyFrameTest, DropIncompatibleCardsKeepsOnlyWhatTheBodyAndTurretCarry)
{
    AssemblyFrame* f = NewFrame();
    MountTank(f, "ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single");
    // The first call runs on a matching tank and must change nothing; without it, a method that
    // dropped every card would pass the checks that follow.
    f->DropIncompatibleCards();
    EXPECT_NE(f->GetSlotCard(AssemblyFrame::kTurretSlot), nullptr);
    EXPECT_NE(f->GetSlotCard(AssemblyFrame::kGunSlot), nullptr);
    // A rocket turret does not carry a cannon: the gun goes, the rest stays.
    f->MountCard(AssemblyFrame::kTurretSlot, Card("T00_Turret"));
    f->DropIncompatibleCards();
    EXPECT_EQ(f->GetSlotCard(AssemblyFrame::kGunSlot), nullptr);
    // The tracks hang on the body and not on the turret, so a change of turret leaves them alone.
    EXPECT_NE(f->GetSlotCard(AssemblyFrame::kTracksSlot), nullptr);
    // A body card without a component carries nothing.
    f->MountCard(AssemblyFrame::kBodySlot, Card("Engine_Turbine"));
    // An engine card serves as the body here because it has no component. Without a component
    // there are no slots to carry anything, so both turret and tracks go.
    f->DropIncompatibleCards();
    EXPECT_EQ(f->GetSlotCard(AssemblyFrame::kTurretSlot), nullptr);
    EXPECT_EQ(f->GetSlotCard(AssemblyFrame::kTracksSlot), nullptr);
}

// --- completability, automatic completion, the sole card ---------------------------------------------------------

TEST_F(AssemblyFrameTest, AnyCardCompletableAnswersByTheInventory)
{
    // In this test -1 means no filter; a card type as the second argument leaves only cards of
    // that type to be considered.
    Array<CardCfg*> none;
    EXPECT_FALSE(AssemblyFrame::AnyCardCompletable(none, -1)) << "an empty list";
    Array<CardCfg*> engine;
    engine.Add(Card("Engine_Diesel"));
    EXPECT_TRUE(AssemblyFrame::AnyCardCompletable(engine, -1)) << "a card without a component";
    Array<CardCfg*> tracks;
    tracks.Add(Card("Tracks_Basic"));
    EXPECT_TRUE(AssemblyFrame::AnyCardCompletable(tracks, -1)) << "a component without slots";
    Array<CardCfg*> body;
    body.Add(Card("T10_Body"));
    EXPECT_FALSE(AssemblyFrame::AnyCardCompletable(body, -1)) << "nothing in the inventory for its turret and tracks";
    // The same engine list gave true without a filter. Filtered to bodies it becomes empty, and an
    // empty list answers false.
    EXPECT_FALSE(AssemblyFrame::AnyCardCompletable(engine, CARD_BODY)) << "the filter leaves no card";
    Own("Tracks_Basic");
    Own("T28_Turret");
    // True although no gun is owned, as the last check confirms. Only the slots directly on the
    // card are matched against the inventory; what the turret itself would need is not followed
    // further.
    EXPECT_TRUE(AssemblyFrame::AnyCardCompletable(body, -1));
    EXPECT_TRUE(AssemblyFrame::InventoryHasCardOfType(CARD_TURRET));
    EXPECT_FALSE(AssemblyFrame::InventoryHasCardOfType(CARD_GUN));
}

TEST_F(AssemblyFrameTest, CanBuildClassNeedsEveryPartAtThePlayersLevel)
{
    const CardDataCfg* medium = FindCardData("ClassMedium");
    const CardDataCfg* destroyer = FindCardData("ClassDestroyerMedium");
    EXPECT_FALSE(AssemblyFrame::CanBuildClass(medium)) << "an empty inventory";
    EXPECT_FALSE(AssemblyFrame::CanBuildClass(nullptr));
    OwnFullSet();
    EXPECT_TRUE(AssemblyFrame::CanBuildClass(medium));
    // The destroyer is built from D10_Body with the gun on the body, so the set needs both bodies
    // to satisfy the two classes.
    EXPECT_TRUE(AssemblyFrame::CanBuildClass(destroyer));
    // A gun above the level (1 without a server record) does not count.
    KelvoInventory::Get().DeleteAllCards();
    Own("T10_Body");
    Own("D10_Body");
    Own("Tracks_Basic");
    Own("Engine_Diesel");
    Own("T28_Turret");
    // This is the only gun in the second set; Gun_Rocket is left out, so the result hangs on
    // Gun_Single alone. Level 5 is above level 1, which makes the whole class unbuildable although
    // every other part is there.
    Own("Gun_Single", 5);
    EXPECT_FALSE(AssemblyFrame::CanBuildClass(medium));
}

TEST_F(AssemblyFrameTest, AutoCompleteFillsEverySlotAndKeepsTheFirstOfEqualEngines)
{
    OwnFullSet();
    // Level and quality equal those of the engine with seed 14, and this one is added last. Seed
    // 14 must win, so a later card replaces the choice only when it is better, not when it is
    // equal.
    Own("Engine_Diesel", 1, 0, 99, 199); // as good as the first engine
    AssemblyFrame* f = NewFrame();
    f->MountCard(AssemblyFrame::kClassSlot, Card("ClassMedium"));
    // Only the class is mounted at this point; the other five slots are filled from the inventory.
    f->OnAutoCompletePressed();
    ASSERT_NE(f->GetSlotCard(AssemblyFrame::kEngineSlot), nullptr);
    EXPECT_EQ(f->GetSlotCard(AssemblyFrame::kEngineSlot)->seed, 14) << "the first engine visited";
    for (int s = 0; s < AssemblyFrame::kMainSlotCount; ++s)
        EXPECT_NE(f->GetSlotCard(s), nullptr) << "slot " << s;
    // Completion also rebuilds the working build and refreshes the button; the test calls neither
    // itself.
    ASSERT_NE(f->workingStack, nullptr);
    EXPECT_TRUE(f->workingStack->CheckSlots());
    EXPECT_TRUE(f->GetBuildButton()->visible);
}

TEST_F(AssemblyFrameTest, TheSoleCardIsNeverAMountedOne)
{
    Own("T10_Body", 1, 0, 11, 101);
    Own("Tracks_Basic");
    Own("T28_Turret");
    AssemblyFrame* f = NewFrame();
    const ComponentCfg* cls = FindComponentCfg("class_medium");
    // The medium class component has exactly one slot, the body. The test relies on that when it
    // takes slot 0 below.
    ASSERT_TRUE(cls && cls->slots.Length() == 1);
    const SlotCfg* bodySlot = cls->slots.At(0);
    CardCfg* sole = f->PickSoleCardForSlot(bodySlot);
    ASSERT_NE(sole, nullptr);
    EXPECT_EQ(sole->seed, 11);
    // Free bodies in the course of this test: one before mounting, none after it, one with the
    // second body, two with the third. Only a count of exactly one gives a card.
    f->MountCard(AssemblyFrame::kBodySlot, sole);
    EXPECT_EQ(f->PickSoleCardForSlot(bodySlot), nullptr) << "the mounted body is no candidate";
    Own("T10_Body", 2, 0, 12, 102);
    EXPECT_EQ(f->PickSoleCardForSlot(bodySlot)->seed, 12) << "the other body alone is left";
    Own("T10_Body", 3, 0, 13, 103);
    EXPECT_EQ(f->PickSoleCardForSlot(bodySlot), nullptr) << "two candidates: no guess";
}

// --- the card lists ----------------------------------------------------------------------------------------------

TEST_F(AssemblyFrameTest, EnteringANewTankOpensTheClassListWithTheThirdClassAndEmptySlots)
{
    OwnFullSet();
    AssemblyFrame* f = NewFrame();
    f->MountCard(AssemblyFrame::kBodySlot, Card("T10_Body")); // left from an earlier visit
    // Showing the frame in new-build mode must clear the body mounted above; in edit mode the
    // slots would be filled from a tank instead.
    f->SetEditMode(false);
    MenuManager::GetInstance()->ShowFrame(f, false);
    SelectionMenuFrame* list = f->GetSelectionPanel();
    ASSERT_NE(list, nullptr);
    // The caller owns the returned array, hence the unique_ptr. Its length is used instead of a
    // fixed number, so the test survives a class being added to the catalogue.
    const std::unique_ptr<Array<CardDataCfg*>> classData(GetClassCardData());
    EXPECT_EQ(list->GetTileCount(), classData->Length());
    // Indexes start at 0, so 2 is the third class. It differs from the index 0 that the automatic
    // opening gives below, so the two paths must not be merged.
    EXPECT_EQ(list->IndexOfTile(list->GetSelectedTile()), 2);
    for (int s = 0; s < AssemblyFrame::kMainSlotCount; ++s)
        EXPECT_EQ(f->GetSlotCard(s), nullptr) << "slot " << s;
    EXPECT_EQ(list->GetCancelButton(), nullptr) << "the class list has no Cancel";
    // Through the automatic opening the first class is preselected.
    Array<CardCfg*> classes;
    int index = -1;
    f->GatherCandidates(AssemblyFrame::kClassSlot, true, classes, index);
    EXPECT_EQ(index, 0);
    // Cards gathered for the class slot are made for the caller, since classes are not inventory
    // items, and have to be deleted here.
    for (CardCfg* card : classes)
        delete card;
}

TEST_F(AssemblyFrameTest, CandidatesComeByEffectiveLevelThenTypeThenSubtype)
{
    struct Row
    {
        const char* a;
        int levelA, qualityA;
        const char* b;
        int levelB, qualityB;
        int expected;
    };
    // Effective level is the level plus a bonus of 1 for quality 1 and 3 for quality 2. Level 5 at
    // quality 0 gives 5 against 3+1=4, so the first card comes first (-1); 2+1=3 against 1+3=4
    // gives 1. Higher levels go first, while type and subtype sort from small to large. Equal
    // cards must give 0.
    const Row rows[] = {
        {"Gun_Single", 5, 0, "Gun_Single", 3, 1, -1}, // 5 against 4
        {"Gun_Single", 2, 1, "Gun_Single", 1, 2, 1},  // 3 against 4 (quality 2 adds 3)
        {"T10_Body", 4, 0, "T28_Turret", 4, 0, -1},   // same level: body (0) before turret (1)
        {"Gun_Single", 4, 0, "Gun_Rocket", 4, 0, -1}, // same type: the cannon's subtype is the smaller
        {"Gun_Single", 4, 0, "Gun_Single", 4, 0, 0},
    };
    for (const Row& r : rows)
    {
        const int got = AssemblyFrame::CompareCandidates(Card(r.a, r.levelA, r.qualityA), Card(r.b, r.levelB, r.qualityB));
        EXPECT_EQ(got, r.expected) << r.a << " " << r.levelA << "/" << r.qualityA << " : " << r.b;
    }
}

TEST_F(AssemblyFrameTest, AClosedListIsDeletedHalfASecondLater)
{
    OwnFullSet();
    AssemblyFrame* f = NewFrame();
    MenuManager::GetInstance()->ShowFrame(f, false);
    ASSERT_NE(f->GetSelectionPanel(), nullptr);
    // Kept only to compare addresses. After the second Update below the object may be deleted, so
    // the pointer must not be followed from then on.
    SelectionMenuFrame* list = f->GetSelection();
    list->OnOk();
    EXPECT_NE(f->GetSlotCard(AssemblyFrame::kClassSlot), nullptr) << "OK mounts the class";
    EXPECT_EQ(f->GetSelection(), list) << "still sliding out";
    // Each Update counts this global frame time: 0.3 s after the first call, still under half a
    // second, and 0.6 s after the second, past it.
    FrameTime = 0.3f;
    f->Update();
    EXPECT_EQ(f->GetSelection(), list);
    f->Update();
    // The class list is gone; the body list may have opened in its place already.
    EXPECT_TRUE(!f->GetSelection() || f->GetSelection()->slot == AssemblyFrame::kBodySlot) << "gone after 0.5 s";
    // The frame time is global, so the usual value is put back for whatever runs next.
    FrameTime = 1.0f / 30.0f;
}

// The market opened from a new build comes back to it (not to the main menu) with the strip's cards mounted
// again by their item ids and the class by its card id; opened from an edited tank it is flagged so.
TEST_F(AssemblyFrameTest, BackFromTheMarketMountsTheRememberedCardsAgain)
{
    OwnFullSet();
    ServerCommand* client = GetServerCommand();
    // The market opens only online with this set-up, as the offline part further down shows, so
    // the client is given a logged-in user first.
    client->SetOffline(false);
    client->SetLoggedIn(true);
    client->SetUserId(int64_t{42});
    KelvoInventory& inventory = KelvoInventory::Get();
    // Returns the inventory's own card for an item id, or null when there is none. The ids used
    // below come from OwnFullSet.
    auto owned = [&](int itemId) -> const CardCfg* {
        for (int i = 0; i < inventory.GetCardCount(); ++i)
            if (inventory.GetCard(i)->itemId == itemId)
                return inventory.GetCard(i);
        return nullptr;
    };
    MenuManager* menus = MenuManager::GetInstance();
    AssemblyFrame* f = NewFrame();
    f->SetEditMode(false);
    menus->ShowFrame(f, false);
    // The class card has no inventory item, its item id being -1, which is why it can only be
    // found again by its card id.
    f->MountCard(AssemblyFrame::kClassSlot, Card("ClassMedium"));
    f->UpdateSlotAvailability();
    const struct
    {
        int slot;
        int itemId;
    } mounted[] = {{AssemblyFrame::kBodySlot, 101}, {AssemblyFrame::kEngineSlot, 104}, {AssemblyFrame::kTracksSlot, 103}};
    for (const auto& m : mounted)
    {
        f->MountCard(m.slot, owned(m.itemId));
        f->UpdateSlotAvailability();
    }

    // From here the frame has to remember the mounted cards itself, because the way back mounts
    // them anew instead of keeping them on the slots.
    f->OpenMarket();
    MarketMenuFrame* market = MarketMenuFrame::GetInstance();
    ASSERT_EQ(menus->GetCurrentFrame(), market);
    EXPECT_EQ(market->openedFrom, MarketMenuFrame::kFromNewBuild);
    market->Back();
    ASSERT_EQ(menus->GetCurrentFrame(), f) << "the market goes back to the assembly";
    // The origin is cleared when it has been used, so a later visit to the market from elsewhere
    // does not lead back to the assembly.
    EXPECT_EQ(market->openedFrom, MarketMenuFrame::kFromAnyFrame);
    ASSERT_NE(f->GetSlotCard(AssemblyFrame::kClassSlot), nullptr);
    EXPECT_EQ(f->GetSlotCard(AssemblyFrame::kClassSlot)->cardId, FindCardData("ClassMedium")->id);
    for (const auto& m : mounted)
    {
        const CardCfg* card = f->GetSlotCard(m.slot);
        ASSERT_NE(card, nullptr) << "slot " << m.slot;
        EXPECT_EQ(card->itemId, m.itemId) << "slot " << m.slot;
    }
    // Restoring happens once: the flag is dropped and every remembered id returns to -1, so
    // showing the frame again later does not mount old cards.
    EXPECT_FALSE(f->restorePending);
    for (int32_t remembered : f->rememberedCards)
        EXPECT_EQ(remembered, -1);

    // Offline the market does not open and nothing is remembered.
    client->SetOffline(true);
    // The current frame, the origin and the remembered ids must all stay untouched; ids stored
    // here would be mounted on the next visit although no market was opened.
    f->OpenMarket();
    EXPECT_EQ(menus->GetCurrentFrame(), f);
    EXPECT_EQ(market->openedFrom, MarketMenuFrame::kFromAnyFrame);
    for (int32_t remembered : f->rememberedCards)
        EXPECT_EQ(remembered, -1);
    client->SetOffline(false);

    // From an edited tank: flagged so, and back in the assembly once more.
    f->SetEditMode(true);
    f->OpenMarket();
    EXPECT_EQ(market->openedFrom, MarketMenuFrame::kFromEditedTank);
    market->Back();
    EXPECT_EQ(menus->GetCurrentFrame(), f);
    EXPECT_EQ(market->openedFrom, MarketMenuFrame::kFromAnyFrame);
    EXPECT_FALSE(f->restorePending);
    // Both frames are shared instances, so both are released to keep their state out of other
    // tests.
    market->ReleaseInstance();
    f->ReleaseInstance();
}

// --- the working build and the build button ------------------------------------------------------------------------

TEST_F(AssemblyFrameTest, EveryRebuildDrawsANewAssemblySeed)
{
    AssemblyFrame* f = NewFrame();
    MountTank(f, "ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single");
    std::vector<uint32_t> seeds;
    for (int i = 0; i < 4; ++i)
    {
        // The slots do not change between the calls, so the seed is the only thing that can
        // differ.
        EXPECT_TRUE(f->RebuildWorkingStack());
        seeds.push_back(f->workingStack->asmSeed);
    }
    // std::unique removes only neighbouring duplicates, so the seeds are sorted first. It returns
    // the end iterator exactly when no seed occurs twice.
    std::sort(seeds.begin(), seeds.end());
    EXPECT_EQ(std::unique(seeds.begin(), seeds.end()), seeds.end());
}

TEST_F(AssemblyFrameTest, TheBuildButtonNeedsACompleteBuildWithAnEngine)
{
    AssemblyFrame* f = NewFrame();
    MountTank(f, "ClassMedium", "T10_Body", nullptr, "Tracks_Basic", "T28_Turret", "Gun_Single");
    f->RebuildWorkingStack();
    f->RefreshBuildButton();
    EXPECT_FALSE(f->GetBuildButton()->visible) << "no engine";
    // Only the engine is added and the rest of the tank stays, so the button's change can come
    // from nothing else.
    f->MountCard(AssemblyFrame::kEngineSlot, Card("Engine_Diesel"));
    f->RebuildWorkingStack();
    f->RefreshBuildButton();
    EXPECT_TRUE(f->GetBuildButton()->visible);
    // The build is still complete at this point; the mode alone hides the button.
    f->SetEditMode(true);
    f->RefreshBuildButton();
    EXPECT_FALSE(f->GetBuildButton()->visible) << "edit mode never builds";
}

TEST_F(AssemblyFrameTest, MoneyEqualToTheInstallSumBuildsOneLessRefuses)
{
    OwnFullSet();
    AssemblyFrame* f = NewFrame();
    MountTank(f, "ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single", 2);
    f->RebuildWorkingStack();
    // The sum is taken from the frame and not written as a number, so the test holds when install
    // costs change. Quality 2 parts are used for it.
    const int sum = int(f->InstallSum());
    GetSettings().statistics.techPoints = sum - 1;
    const int stacks = KelvoInventory::Get().GetStackCount();
    // With sum - 1 points the press is refused. The second press follows without mounting anything
    // again, which shows that a refusal leaves the cards on the slots.
    f->OnBuildPressed();
    EXPECT_EQ(KelvoInventory::Get().GetStackCount(), stacks) << "short by one";
    EXPECT_TRUE(f->IsSlotSelectable(AssemblyFrame::kBodySlot)) << "the slots are selectable again";
    GetSettings().statistics.techPoints = sum;
    f->OnBuildPressed();
    EXPECT_EQ(KelvoInventory::Get().GetStackCount(), stacks + 1);
}

TEST_F(AssemblyFrameTest, AnOfflineBuildTakesTheCardsAndSelectsTheNewTank)
{
    OwnFullSet();
    StackCfg* old = new StackCfg();
    old->FromText("1:1 1 1 0");
    KelvoInventory::Get().AddStack(old);
    GetSettings().options.selectedTankUniqueID = old->GetUniqueID();
    // The text is taken before the build so that it can be compared afterwards. A failed
    // conversion gives an empty string, which cannot match the later text, since that one is
    // asserted to be longer than 0.
    const std::string oldText = [&] {
        char text[STACK_TEXT_SIZE];
        return old->ToText(text, false) > 0 ? std::string(text) : std::string();
    }();
    AssemblyFrame* f = NewFrame();
    for (int s = 0; s < AssemblyFrame::kMainSlotCount; ++s)
        if (s != AssemblyFrame::kClassSlot)
        {
            // Indexes follow the order in OwnFullSet: T10 body 0, tracks 2, engine 3, T28 turret
            // 4, single gun 5. The D10 body (1) and the rocket gun (6) stay unused.
            const int index = s == AssemblyFrame::kBodySlot ? 0 : s == AssemblyFrame::kEngineSlot ? 3 : s == AssemblyFrame::kTracksSlot ? 2 : s == AssemblyFrame::kTurretSlot ? 4 : 5;
            f->MountCard(s, KelvoInventory::Get().GetCard(index));
        }
    // The class may come last because availability is not updated between the mounts; an update
    // with an empty class slot could clear what is already on.
    f->MountCard(AssemblyFrame::kClassSlot, Card("ClassMedium"));
    f->RebuildWorkingStack();
    ASSERT_TRUE(f->workingStack->CheckSlots());
    const int cards = KelvoInventory::Get().GetCardCount();
    f->OnBuildPressed();
    KelvoInventory& inventory = KelvoInventory::Get();
    // Seven cards become two. The class card does not count, as it was never in the inventory.
    EXPECT_EQ(inventory.GetCardCount(), cards - 5) << "the five part cards left the inventory";
    ASSERT_EQ(inventory.GetStackCount(), 2);
    // New tanks are added at the end, so the old one stays at index 0 and the built one is at 1.
    StackCfg* built = inventory.GetStack(1);
    EXPECT_EQ(GetSettings().options.selectedTankUniqueID, built->GetUniqueID()) << "the new tank is selected";
    char text[STACK_TEXT_SIZE];
    ASSERT_GT(inventory.GetStack(0)->ToText(text, false), 0);
    EXPECT_EQ(std::string(text), oldText) << "the tank selected before is left as it was";
    EXPECT_FALSE(f->buildPending);
    for (int s = 0; s < AssemblyFrame::kMainSlotCount; ++s)
        EXPECT_EQ(f->GetSlotCard(s), nullptr);
}

TEST_F(AssemblyFrameTest, AnOnlineBuildPostsItsCardsAndDropsThemFromTheCacheWhateverTheOrder)
{
    ServerCommand* client = GetServerCommand();
    client->SetOffline(false);
    client->SetLoggedIn(true);
    client->SetUserId(int64_t{42});
    // Drops requests recorded so far, so that the search for the build request sees only this
    // test's traffic.
    TakeStubRequests();
    // Both passes end with the same single item, but the unused gun is last in the cache in the
    // first pass and first in the second. The five items have to be dropped by id, whatever stands
    // around them.
    for (bool reversed : {false, true})
    {
        KelvoInventory::Get().DeleteAllCards();
        {
            // The item list is shared with the client's worker and is touched only under the data
            // lock. The inner block ends the lock before OnInventory is called.
            CriticalSectionLock lock(client->GetDataLock());
            client->ClearItems();
            // The cache in either order, with a card the build does not use.
            std::vector<DbItem> items;
            const char* names[] = {"T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single", "Gun_Double"};
            for (int i = 0; i < 6; ++i)
            {
                DbItem item;
                item.cardId = FindCardData(names[i])->id;
                // Ids run from 500 to 505: the single gun gets 504 and the unused double gun 505.
                item.itemId = 500 + i;
                item.level = 1;
                item.seed = 30 + i;
                items.push_back(item);
            }
            if (reversed)
                std::reverse(items.begin(), items.end());
            for (const DbItem& item : items)
                client->AddItem(new DbItem(item));
        }
        // Rebuilds the inventory from the client's cache just filled, as after a reply from the
        // server.
        KelvoInventory::Get().OnInventory();
        ASSERT_EQ(KelvoInventory::Get().GetCardCount(), 6);
        AssemblyFrame* f = NewFrame();
        f->ResetToNewMode();
        f->MountCard(AssemblyFrame::kClassSlot, Card("ClassMedium"));
        for (int i = 0; i < 6; ++i)
        {
            const CardCfg* card = KelvoInventory::Get().GetCard(i);
            const int type = card->cardData->type;
            // The slot comes from the card's type and not from its index, because the order
            // differs between the two passes. Both guns share one type, so item 504 is picked by
            // id and 505 gets -1, which leaves it unmounted.
            const int slot = type == CARD_BODY ? AssemblyFrame::kBodySlot : type == CARD_ENGINE ? AssemblyFrame::kEngineSlot
                             : type == CARD_TRACKS ? AssemblyFrame::kTracksSlot : type == CARD_TURRET ? AssemblyFrame::kTurretSlot
                             : card->itemId == 504 ? AssemblyFrame::kGunSlot : -1;
            if (slot >= 0)
                f->MountCard(slot, card);
        }
        f->RebuildWorkingStack();
        ASSERT_TRUE(f->workingStack->CheckSlots());
        // Read before the press, so the posted price is compared with the sum the player saw.
        const int price = int(f->InstallSum());
        EXPECT_GT(price, 0) << "the sample cards have install costs";
        f->OnBuildPressed();
        EXPECT_TRUE(f->buildPending);
        {
            CriticalSectionLock lock(client->GetDataLock());
            // The items are gone although no reply has been processed yet: the cache is emptied of
            // them when the request is sent, not when it is answered.
            ASSERT_EQ(client->GetItemCount(), 1) << (reversed ? "reversed" : "in order");
            EXPECT_EQ(client->GetItem(0)->itemId, 505);
        }
        EXPECT_EQ(KelvoInventory::Get().GetCardCount(), 1) << "the inventory follows the cache";
        // The requests are taken without delivering their replies, so the build stays pending for
        // the Back check below.
        bool posted = false;
        for (const StubRequest& r : TakeStubRequestsUndelivered())
            if (r.command == 35)
            {
                posted = true;
                EXPECT_EQ(r.Get("id0"), "-1") << "the class card is no inventory item";
                EXPECT_EQ(r.Get("card_id0"), std::to_string(FindCardData("ClassMedium")->id));
                // The request's item count has to agree with the list the frame keeps for the
                // pending build.
                EXPECT_EQ(std::stoi(r.Get("count")), f->buildItems.Length());
                EXPECT_EQ(r.Get("price"), std::to_string(price));
            }
        EXPECT_TRUE(posted);
        // Back is refused while the build is on its way.
        MenuManager::GetInstance()->ShowFrame(f, false);
        // Set again here, so the Back check does not depend on what showing the frame does to the
        // flag.
        f->buildPending = true;
        f->Back();
        EXPECT_EQ(MenuManager::GetInstance()->GetCurrentFrame(), f);
        // The stand-in's empty reply is a refusal: the client reports it and the profile frees the frame.
        for (int i = 0; i < 10 && f->buildPending; ++i)
            client->Update();
        // The loop above ends after ten updates at the latest, so a reply that does not arrive
        // fails here instead of hanging the test.
        EXPECT_FALSE(f->buildPending);
        EXPECT_TRUE(f->IsSlotSelectable(AssemblyFrame::kClassSlot));
        TakeStubRequests();
        // The next pass must start with a fresh frame and not with this one's state after the
        // refusal.
        f->ReleaseInstance();
    }
}

// --- achievements and the server's tank record -------------------------------------------------------------------

TEST_F(AssemblyFrameTest, BuildAchievementsCountTheMountedCardsUpToTheFirstEmptySlot)
{
    struct Case
    {
        int quality;
        bool emptyTracks;
        std::vector<int> unlocked, locked;
    };
    // A quality unlocks only its own pair: 3 gives 35 and 42, 4 gives 36 and 43 but not the lower
    // pair. The first id of a pair needs only some parts, the second all of them. With empty
    // tracks, counting stops after body and engine; those two suffice for 35 but not for 42,
    // although turret and gun are mounted.
    const Case cases[] = {
        {3, false, {35, 42}, {36, 43}},
        {4, false, {36, 43}, {35, 42}},
        {3, true, {35}, {42}}, // body and engine only: not every part
        {1, false, {}, {35, 36, 42, 43}},
    };
    for (const Case& c : cases)
    {
        // The flags live in the fixture and stay set, so each case has to begin with them cleared.
        ClearUnlocked();
        AssemblyFrame* f = NewFrame();
        f->ResetToNewMode();
        MountTank(f, "ClassMedium", "T10_Body", "Engine_Diesel", c.emptyTracks ? nullptr : "Tracks_Basic", "T28_Turret",
                  "Gun_Single", c.quality);
        f->ReportBuildAchievements();
        for (int id : c.unlocked)
            EXPECT_TRUE(Unlocked(id)) << "quality " << c.quality << " achievement " << id;
        for (int id : c.locked)
            EXPECT_FALSE(Unlocked(id)) << "quality " << c.quality << " achievement " << id;
    }
    // Three "ARM" cards; the sample cards' makers are renamed for the case.
    ClearUnlocked();
    AssemblyFrame* f = NewFrame();
    f->ResetToNewMode();
    MountTank(f, "ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single");
    // The card data belongs to the shared catalogue, not to the mounted card, so the old maker
    // pointers are kept and put back.
    std::vector<std::pair<CardDataCfg*, char*>> saved;
    // Body, engine and tracks are neighbouring slots, which gives exactly three renamed cards;
    // turret and gun keep their makers.
    for (int s = AssemblyFrame::kBodySlot; s <= AssemblyFrame::kTracksSlot; ++s)
    {
        CardDataCfg* data = f->GetSlotCard(s)->cardData;
        saved.emplace_back(data, data->manufacturer);
        data->manufacturer = const_cast<char*>("ARM");
    }
    // The report runs while the makers are renamed, and they are restored before the checks, so a
    // failed check cannot leave the catalogue changed.
    f->ReportBuildAchievements();
    for (auto& [data, maker] : saved)
        data->manufacturer = maker;
    // Three cards are enough for 39 and too few for 40.
    EXPECT_TRUE(Unlocked(39));
    EXPECT_FALSE(Unlocked(40));
}

TEST_F(AssemblyFrameTest, ATankRecordWhoseBuildIsIncompleteChangesNothing)
{
    AssemblyFrame* f = NewFrame();
    // One record of a build that is not complete, one that cannot be read and one that is empty.
    // All three must be refused without leaving a loaded build behind.
    const char* records[] = {"1:1 1 1 0", "garbage", ""};
    for (const char* text : records)
    {
        EXPECT_FALSE(f->ApplyObjectRecord(7, text, "", "")) << text;
        EXPECT_EQ(f->loadedStack, nullptr);
    }
    EXPECT_FALSE(f->ApplyObjectRecord(7, nullptr, nullptr, nullptr));
    // A text without its end within the build text's size is not read at all.
    std::string endless(STACK_TEXT_SIZE + 10, '1');
    // The string is ten characters longer than the build text's size, so its terminator lies
    // outside the part that may be searched.
    EXPECT_FALSE(f->ApplyObjectRecord(7, endless.c_str(), nullptr, nullptr));
    // A complete build is taken, with the server's id.
    MountTank(f, "ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single");
    ASSERT_TRUE(f->RebuildWorkingStack());
    char text[STACK_TEXT_SIZE];
    // The frame's own text is fed back to it, so this also checks that writing and reading a build
    // agree.
    ASSERT_GT(f->workingStack->ToText(text, true), 0);
    EXPECT_TRUE(f->ApplyObjectRecord(7, text, nullptr, nullptr));
    ASSERT_NE(f->loadedStack, nullptr);
    EXPECT_EQ(f->loadedStack->m_dbId, 7u);
    EXPECT_TRUE(f->loadedStack->CheckSlots());
}

TEST_F(AssemblyFrameTest, LoadingATankPutsItsPartsOnTheSlotsInEditMode)
{
    AssemblyFrame* f = NewFrame();
    MountTank(f, "ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single", 1);
    ASSERT_TRUE(f->RebuildWorkingStack());
    StackCfg tank;
    // A copy is needed because the frame replaces its working build during the reset and the
    // loading that follow.
    tank.CopyFrom(*f->workingStack);
    // The slots are emptied first, so any card found on them afterwards was put there by
    // LoadStack.
    f->ResetToNewMode();
    f->LoadStack(&tank);
    EXPECT_TRUE(f->editMode);
    for (int s = 0; s < AssemblyFrame::kMainSlotCount; ++s)
        EXPECT_NE(f->GetSlotCard(s), nullptr) << "slot " << s;
    // This is the exception to the rule that a rebuild draws a new seed: a loaded tank has to stay
    // the same tank.
    EXPECT_EQ(f->workingStack->asmSeed, tank.asmSeed) << "an edited tank keeps its assembly seed";
    f->RefreshBuildButton();
    EXPECT_FALSE(f->GetBuildButton()->visible);
}

TEST_F(AssemblyFrameTest, AResizeBringsTheFrameBackInItsMode)
{
    for (bool edit : {true, false})
    {
        NewFrame()->SetEditMode(edit);
        // The order matters: the mode is saved while the frame still exists, then the frame is
        // released, and the restore makes a new one from what was saved.
        AssemblyFrame::CarryOverForResize();
        NewFrame()->ReleaseInstance();
        AssemblyFrame::RestoreAfterResize(AssemblyFrame::kTypeTankAssemble);
        // Running both modes shows that the value really comes from the saved state, as a default
        // could match only one of them.
        EXPECT_EQ(NewFrame()->editMode, edit);
        NewFrame()->ReleaseInstance();
    }
    // Another frame on top: nothing is made.
    NewFrame()->SetEditMode(true);
    AssemblyFrame::CarryOverForResize();
    NewFrame()->ReleaseInstance();
    AssemblyFrame::RestoreAfterResize(BaseMenuFrame::kTypeGarage);
    // GetInstanceIfAny is used because NewFrame() would create the frame and so hide the answer.
    EXPECT_EQ(AssemblyFrame::GetInstanceIfAny(), nullptr);
}

// --- the card selection panel ----------------------------------------------------------------------------------------

class SelectionPanelTest : public AssemblyFrameTest
{
protected:
    // Each call destroys the panel made before it, so pointers to the earlier panel or its tiles
    // are invalid afterwards. The cards stay owned by the fixture's list.
    SelectionMenuFrame* Panel(const std::vector<CardCfg*>& cards, int selected = 0, int width = 900)
    {
        panel.reset(new SelectionMenuFrame(width, u"Bodies", 3));
        Array<CardCfg*> list;
        for (CardCfg* card : cards)
            list.Add(card);
        panel->SetCards(list, selected, false, false);
        return panel.get();
    }
    // As a member of the derived class it is destroyed before the base's card list, so the panel
    // does not outlive the cards it shows.
    std::unique_ptr<SelectionMenuFrame> panel;
};

TEST_F(SelectionPanelTest, FillingCentresANarrowRowAndAnEmptyArraySelectsNothing)
{
    SelectionMenuFrame* p = Panel({});
    EXPECT_EQ(p->GetSelectedTile(), nullptr);
    EXPECT_EQ(p->GetTileCount(), 0);
    EXPECT_TRUE(p->AllCardsLocked()) << "an empty list";
    p = Panel({Card("T10_Body"), Card("T28_Turret")}, 7);
    EXPECT_EQ(p->IndexOfTile(p->GetSelectedTile()), 0) << "an index past the end selects the first";
    // The row reaches from the first tile's left edge to the second one's right edge, gap
    // included. Half of the width left over is the expected offset.
    const int row = p->GetTile(1)->baseX + p->GetTile(1)->width - p->GetTile(0)->baseX;
    EXPECT_EQ(p->leadingOffset, (p->list->width - row) / 2);
    // The width argument reads a tile of the current panel. That works because arguments are
    // evaluated before Panel() replaces it. Three tiles in a panel two tiles wide cannot fit, so
    // the offset must be 0 and not negative.
    p = Panel({Card("T10_Body"), Card("T28_Turret"), Card("Gun_Single")}, 0, p->GetTile(0)->width * 2);
    EXPECT_EQ(p->leadingOffset, 0) << "a wide row starts at the left edge";
}

TEST_F(SelectionPanelTest, CardsAboveThePlayersLevelHideOk)
{
    DbPlayerProfile* record = new DbPlayerProfile();
    record->level = 3;
    // The profile receives the record as an integer holding its address, in the form of a message
    // parameter, and the test does not delete it.
    GetProfile()->OnPlayerProfile(0, reinterpret_cast<intptr_t>(record));
    TakeStubRequests();
    SelectionMenuFrame* p = new SelectionMenuFrame(900, u"x", 1);
    panel.reset(p);
    Array<CardCfg*> list;
    list.Add(Card("T10_Body", 4));
    list.Add(Card("T10_Body", 9));
    // The player is level 3 and the cards are 4 and 9, so both are locked.
    p->SetCards(list, 0, false, true);
    p->AddButtons(true, true, false);
    EXPECT_FALSE(p->GetOkButton()->visible);
    EXPECT_TRUE(p->AllCardsLocked());
    EXPECT_EQ(p->GetTile(0)->requiredLevel, 4);
    SelectionMenuFrame* q = new SelectionMenuFrame(900, u"x", 1);
    Array<CardCfg*> mixed;
    mixed.Add(Card("T10_Body", 9));
    // A card at exactly the player's level counts as unlocked. The selected tile, index 0, is the
    // locked level 9 card, yet OK is shown: it hides only when every card in the list is locked.
    mixed.Add(Card("T10_Body", 3));
    q->SetCards(mixed, 0, false, true);
    q->AddButtons(true, true, false);
    EXPECT_TRUE(q->GetOkButton()->visible);
    EXPECT_FALSE(q->AllCardsLocked());
    delete q;
}

TEST_F(SelectionPanelTest, SellingKeepsTheProtectedTileAndNeverAClassCard)
{
    ServerCommand* client = GetServerCommand();
    // Sales are carried out only online; OfflineASaleRemovesNothing covers the other case.
    client->SetOffline(false);
    TakeStubRequests();
    // Protect-first with three tiles: the second sells once, then the button hides.
    SelectionMenuFrame* p = Panel({Card("T10_Body", 1, 0, 1, 301), Card("T10_Body", 1, 0, 2, 302), Card("T10_Body", 1, 0, 3, 303)});
    p->AddButtons(true, false, false);
    p->AddSellButton(true);
    // The sell button's visibility is worked out in Update, so each change of selection is
    // followed by one before the check.
    p->Update();
    EXPECT_FALSE(p->GetSellButton()->visible) << "the first tile is protected";
    p->OnCardClicked(p->GetTile(1));
    p->Update();
    EXPECT_TRUE(p->GetSellButton()->visible);
    p->OnSellConfirmed();
    EXPECT_EQ(p->GetTileCount(), 2);
    // Tile 1 is now the card with item id 303, which moved up when 302 was sold.
    p->OnCardClicked(p->GetTile(1));
    p->Update();
    EXPECT_FALSE(p->GetSellButton()->visible) << "two tiles remain";
    // The handler is called directly although the button is hidden, which shows that it refuses by
    // itself and does not rely on the button.
    p->OnSellConfirmed();
    EXPECT_EQ(p->GetTileCount(), 2);
    int sales = 0;
    for (const StubRequest& r : TakeStubRequests())
        if (r.Get("item_id") == "302")
            ++sales;
    EXPECT_EQ(sales, 1);
    // Without protection, selling the last tile selects the new last one.
    p = Panel({Card("T10_Body", 1, 0, 1, 311), Card("T10_Body", 1, 0, 2, 312), Card("T10_Body", 1, 0, 3, 313)}, 2);
    p->AddButtons(true, false, false);
    p->AddSellButton(false);
    p->OnSellConfirmed();
    ASSERT_EQ(p->GetTileCount(), 2);
    EXPECT_EQ(p->GetSelectedTile(), p->GetTile(1));
    // A class card is never sold.
    p = Panel({Card("ClassMedium"), Card("ClassLight"), Card("ClassHeavy")}, 1);
    p->AddButtons(true, false, false);
    p->AddSellButton(false);
    p->OnSellConfirmed();
    EXPECT_EQ(p->GetTileCount(), 3);
    p->Update();
    EXPECT_FALSE(p->GetSellButton()->visible);
    TakeStubRequests();
}

TEST_F(SelectionPanelTest, APriceOnOkPutsItsLeftEdgeAtTheCentreWithSellRightAndCancelLeftOfIt)
{
    // Edit mode's list: Cancel, OK and the sell button in a row, then the change's price on OK. A press at OK's
    // centre must land on OK, not on a sell button placed from where OK stood before.
    SelectionMenuFrame* p = Panel({Card("T10_Body", 1, 0, 1, 331), Card("T10_Body", 1, 0, 2, 332)}, 1);
    p->AddButtons(true, false, false);
    p->AddSellButton(true);
    // A short and a long price are set one after the other on the same panel. OK's width changes
    // between them, so the buttons beside it must be placed anew each time.
    for (const char* price : {"0$", "12345$"})
    {
        p->SetOkPriceCaption(1.0f, price, 0xFFFFFFFFu);
        p->Update();
        const MenuItem* ok = p->GetOkButton();
        const MenuItem* sell = p->GetSellButton();
        const MenuItem* cancel = p->GetCancelButton();
        ASSERT_TRUE(ok && sell && cancel);
        // One pixel of tolerance covers rounding of half widths; the two checks below allow the
        // same.
        EXPECT_NEAR(ok->x, p->x + p->width / 2, 1) << price << ": OK's left edge at the centre";
        EXPECT_GE(sell->x, ok->x + ok->width - 1) << price << ": sell right of OK";
        EXPECT_LE(cancel->x + cancel->width, ok->x + 1) << price << ": Cancel left of OK";
    }
}

TEST_F(SelectionPanelTest, OfflineASaleRemovesNothing)
{
    // The inventory holds the same item as the selected tile, index 1, so the test would notice a
    // removal from the list as well as from the inventory.
    Own("T10_Body", 1, 0, 2, 322);
    SelectionMenuFrame* p = Panel({Card("T10_Body", 1, 0, 1, 321), Card("T10_Body", 1, 0, 2, 322), Card("T10_Body", 1, 0, 3, 323)}, 1);
    p->AddButtons(true, false, false);
    p->AddSellButton(false);
    p->OnSellConfirmed();
    EXPECT_EQ(p->GetTileCount(), 3);
    EXPECT_EQ(KelvoInventory::Get().GetCardCount(), 1);
}

TEST_F(SelectionPanelTest, ALongTitleIsCut)
{
    std::u16string argument(300, u'x');
    SelectionMenuFrame p(900, argument.c_str(), 0);
    const std::u16string title(p.title);
    // The title buffer counts its terminator, so at most kTitleSize - 1 characters remain. The
    // prefix takes the first 8 and the argument's tail is what gets cut.
    EXPECT_EQ(title.size(), size_t(SelectionMenuFrame::kTitleSize - 1));
    EXPECT_EQ(title.substr(0, 8), u"Choose: ");
    // A title that fits is kept whole.
    SelectionMenuFrame shortOne(900, u"a body", 0);
    EXPECT_EQ(std::u16string(shortOne.title), u"Choose: a body");
}
} // namespace
