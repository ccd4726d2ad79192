// The meta-game tutorial: the controller's step rules (completed steps never start, an abort keeps a done
// step's place, the idle index), the pointer rules of a capturing step, the highlight's glide, and scripted
// runs of the four steps through their frames with the keys and clicks a player would use, each ending with
// its entry of tutorialsStatus set and the settings saved.
#include "Menus/MenuTestKit.h"

#include "Game/GameHUD/HudHighlight.h"
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/Strings/StrMgr.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/MetaGameTutorial.h"
#include "Menus/TutorialSteps.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"

#include <filesystem>
#include <functional>

namespace
{
class MetaTutorialTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        GetSettings().SetDefaults();
        GetServerCommand()->SetOffline(true);
        tutorial = CreateMetaGameTutorial();
    }
    void TearDown() override
    {
        DestroyMetaGameTutorial();
        MenuTest::TearDown();
        if (cardsLoaded)
        {
            KelvoInventory::Get().DeleteAllCards();
            KelvoInventory::Get().DeleteStacks();
            KelvoInventory::Destroy();
            KelvoInventory::SetDiskCacheDisabled(false);
            CardDataMgr::GetInstance().Clear();
            ComponentMgr::GetInstance().Clear();
            StrMgr::Reset();
        }
        GetSettings().SetDefaults();
        GetServerCommand()->SetOffline(false);
        GetServerCommand()->ClearDbSlots();
    }
    // One frame of the menu screen: the menus, then the tutorial.
    void Frame()
    {
        MenuManager::GetInstance()->Update();
        tutorial->Update();
    }
    void Key(int key)
    {
        PressKey(key);
        tutorial->Update();
    }
    // A click where nothing lets it through: it only acknowledges the sub-step.
    void Acknowledge()
    {
        tutorial->OnPointerDown(-50, -50);
        tutorial->OnPointerUp(-50, -50);
        Frame();
    }
    // The generated cards, and (with owned) an inventory holding every part of a tank.
    void LoadCards(bool owned)
    {
        ASSERT_TRUE(folders.UseGeneratedPakAlone());
        StrMgr::Reset();
        StrMgr::SetLanguage(LANG_EN);
        StrMgr::GetStringsTable();
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        KelvoInventory::SetDiskCacheDisabled(true);
        KelvoInventory::Get().DeleteAllCards();
        KelvoInventory::Get().DeleteStacks();
        cardsLoaded = true;
        if (!owned)
            return;
        int seed = 1;
        for (const char* name : {"T10_Body", "Tracks_Basic", "Engine_Diesel", "T28_Turret", "Gun_Single"})
        {
            CardCfg* card = new CardCfg();
            card->SetCardId(FindCardData(name)->id);
            card->seed = seed++;
            KelvoInventory::Get().AddCard(card);
        }
    }
    // Frames of a tenth of a second until the condition holds (at most 50).
    bool FramesUntil(const std::function<bool()>& done)
    {
        const float saved = FrameTime;
        FrameTime = 0.1f;
        for (int i = 0; i < 50 && !done(); ++i)
            Frame();
        FrameTime = saved;
        return done();
    }
    // Offline, a selected medium tank and a free mine layer: the first slot of the fixed table (the secondary
    // weapon) is usable, so entering the accessories starts their step.
    void SelectTankWithFreeMineLayer()
    {
        LoadCards(false);
        GetServerCommand()->ClearDbSlots();
        GetServerCommand()->SetOfflineMode(true);
        StackCfg* tank = new StackCfg();
        int seed = 20;
        for (const char* name : {"ClassMedium", "T10_Body", "Tracks_Basic", "Engine_Diesel", "T28_Turret", "Gun_Single"})
        {
            CardCfg* card = new CardCfg();
            card->SetCardId(FindCardData(name)->id);
            card->level = 1;
            card->seed = seed++;
            tank->cards.PushItem(card);
        }
        tank->RebuildAll();
        KelvoInventory::Get().AddStack(tank);
        GetSettings().options.selectedTankUniqueID = tank->GetUniqueID();
        CardCfg* mines = new CardCfg();
        mines->SetCardId(FindCardData("Sec_Mines")->id);
        mines->level = 1;
        mines->seed = 5;
        mines->itemId = 55;
        KelvoInventory::Get().AddCard(mines);
    }
    int Sub() const { return tutorial->GetCurrentStep() ? tutorial->GetCurrentStep()->subStep : -1; }
    bool SavedWithEntry(int index)
    {
        if (!std::filesystem::exists(folders.user.Path() / "zq_settings.bin"))
            return false;
        Settings loaded;
        loaded.Load();
        return loaded.unlocks.tutorialsStatus[index] == 1;
    }

    MetaGameTutorial* tutorial = nullptr;
    bool cardsLoaded = false;
};
} // namespace

TEST_F(MetaTutorialTest, CompletedStepsNeverStartAndAbortsKeepOnlyTheirPlace)
{
    EXPECT_FALSE(tutorial->IsRunning());
    EXPECT_EQ(tutorial->GetCurrentIndex(), MetaGameTutorial::kIdle);
    EXPECT_EQ(tutorial->GetStep(0), nullptr);
    EXPECT_EQ(tutorial->GetStep(5), nullptr);
    EXPECT_EQ(GetMenuHooks().tutorialStep(), MetaGameTutorial::kIdle);

    tutorial->SetStep(1);
    ASSERT_TRUE(tutorial->IsRunning());
    EXPECT_TRUE(tutorial->IsModal());
    EXPECT_TRUE(tutorial->IsWaitingForConfirm());
    tutorial->SetStep(MetaGameTutorial::kIdle);
    EXPECT_FALSE(tutorial->IsRunning()) << "step 5 finishes the running step and idles";
    EXPECT_FALSE(tutorial->IsModal());
    tutorial->MarkStepDone(); // nothing runs: nothing happens

    // An open step restarts from its beginning after an abort.
    tutorial->SetStep(4);
    tutorial->GetStep(4)->subStep = 3;
    tutorial->GetStep(4)->done = true;
    tutorial->Abort();
    EXPECT_FALSE(tutorial->IsRunning());
    EXPECT_EQ(tutorial->GetStep(4)->subStep, 0);
    EXPECT_FALSE(tutorial->GetStep(4)->done);

    // A completed step keeps its place but the controller still idles; it is never started by SetStep.
    GetSettings().unlocks.tutorialsStatus[2] = 1;
    tutorial->SetStep(2);
    EXPECT_FALSE(tutorial->IsRunning());
    tutorial->SetStepUnchecked(2);
    ASSERT_TRUE(tutorial->IsRunning());
    tutorial->GetStep(2)->subStep = 4;
    tutorial->Abort();
    EXPECT_FALSE(tutorial->IsRunning());
    EXPECT_EQ(tutorial->GetStep(2)->subStep, 4);
    tutorial->Abort(); // idle: nothing

    // Every entry at 1 or more: the menu screen makes no controller.
    EXPECT_FALSE(MetaGameTutorial::AreAllStepsCompleted());
    for (int32_t& entry : GetSettings().unlocks.tutorialsStatus)
        entry = 1;
    EXPECT_TRUE(MetaGameTutorial::AreAllStepsCompleted());
}

TEST_F(MetaTutorialTest, AnyClickAcknowledgesAndOnlyPressesInsideTheRectangleReachTheMenus)
{
    std::string journal;
    ProbeFrame* frame = new ProbeFrame("below", &journal);
    ProbeItem* item = new ProbeItem(100, 40);
    item->anchorMode = MENU_ANCHOR_FIXED;
    item->baseX = 200;
    item->baseY = 300;
    frame->AddItem(item);
    MenuManager::GetInstance()->ShowFrame(frame, false);
    frame->SetPosition(0, 0);
    tutorial->SetStep(4);
    MetaGameTutorialStep* step = tutorial->GetCurrentStep();
    step->SetInputRect(item);

    tutorial->OnPointerDown(20, 20);
    tutorial->OnPointerUp(20, 20);
    EXPECT_TRUE(step->done) << "a click outside acknowledges";
    EXPECT_EQ(item->downs + item->ups, 0) << "and reaches nothing";

    step->done = false;
    tutorial->OnPointerDown(250, 320);
    tutorial->OnPointerMove(260, 322);
    tutorial->OnPointerUp(250, 320);
    EXPECT_TRUE(step->done);
    EXPECT_EQ(item->downs, 1) << "a click inside also reaches the item below";
    EXPECT_EQ(item->ups, 1);
    EXPECT_FALSE(step->pressInside);
    MenuManager::GetInstance()->ClearStack(true);
}

TEST_F(MetaTutorialTest, AHighlightJumpsWithoutAnimationAndGlidesInSixTenthsWithIt)
{
    tutorial->SetStep(4);
    MetaGameTutorialStep* step = tutorial->GetCurrentStep();
    step->SetHighlight(300.0f, 200.0f, 80.0f, 40.0f, false);
    ASSERT_NE(step->highlight, nullptr);
    EXPECT_FLOAT_EQ(step->highlight->centre.x, 300.0f) << "at once";
    EXPECT_FLOAT_EQ(step->highlightTargetAlpha, MetaGameTutorialStep::kHighlightAlpha);

    FrameTime = 0.1f;
    step->SetHighlight(500.0f, 100.0f, 80.0f, 40.0f, true);
    for (int i = 0; i < 5; ++i)
        step->Update();
    EXPECT_LT(step->highlight->centre.x, 500.0f) << "still gliding after 0.5 s";
    step->Update();
    EXPECT_NEAR(step->highlight->centre.x, 500.0f, 1e-3f) << "there after 0.6 s";
    EXPECT_NEAR(step->highlight->centre.y, 100.0f, 1e-3f);
    // The pointer bobs between 0 and 20 pixels.
    EXPECT_GE(step->bobY, 0.0f);
    EXPECT_LE(step->bobY, 20.0f);
    EXPECT_FLOAT_EQ(step->bobX, 0.0f);
    // Fading out ends the highlight.
    step->FadeOutHighlight();
    for (int i = 0; i < 40; ++i)
        step->Update();
    EXPECT_FALSE(step->highlightActive);
}

TEST_F(MetaTutorialTest, BuildingAFirstTankRunsToItsEntryAndTheSavedSettings)
{
    LoadCards(true);
    TankAssembleMenuFrame* frame = TankAssembleMenuFrame::GetInstance();
    MenuManager::GetInstance()->ShowFrame(frame, false);
    ASSERT_EQ(tutorial->GetCurrentIndex(), 1);
    ASSERT_NE(frame->GetSelectionPanel(), nullptr) << "a new build opens the class list";

    Acknowledge();
    ASSERT_EQ(Sub(), 1);
    EXPECT_FALSE(tutorial->IsWaitingForConfirm());
    EXPECT_EQ(frame->focusedItem, frame->GetSelectionPanel()->GetOkButton());
    Key(K_Enter); // the OK of the list: the class slot takes a card
    EXPECT_TRUE(frame->GetSlotHolder(0)->HoldsCard());
    ASSERT_EQ(Sub(), 2);
    EXPECT_TRUE(tutorial->IsWaitingForConfirm());
    // The class list slides out and the body list opens by itself.
    ASSERT_TRUE(FramesUntil([&] { return frame->GetSelectionPanel() && frame->GetSelectionPanel()->slot == 1; }));

    Key(K_Enter); // acknowledges: the tutorial takes the confirm key
    ASSERT_EQ(Sub(), 3);
    SelectionMenuFrame* P = frame->GetSelectionPanel();
    ASSERT_NE(P, nullptr);
    EXPECT_FALSE(P->GetThirdButton()->enabled) << "selling is off while the tutorial explains";
    keyState[K_Esc] = 1;
    Frame();
    keyState[K_Esc] = 0;
    ASSERT_EQ(Sub(), 4) << "Escape acknowledges too";
    EXPECT_FALSE(P->GetCancelButton()->enabled);

    // The list is closed behind the tutorial's back: it taps the body slot each update until it shows.
    frame->CloseSelection();
    frame->GetSlotHolder(1)->enabled = 0;
    Frame();
    Frame();
    EXPECT_EQ(frame->GetSelectionPanel(), nullptr);
    frame->GetSlotHolder(1)->enabled = 1;
    Frame();
    ASSERT_NE(frame->GetSelectionPanel(), nullptr);
    EXPECT_EQ(frame->GetSelectionPanel()->slot, 1);
    EXPECT_EQ(Sub(), 4);

    // The player presses OK in the list: the rectangle lets the press through.
    frame->SetFocus(frame->GetSelectionPanel()->GetOkButton(), nullptr);
    Key(K_Enter);
    ASSERT_TRUE(frame->GetSlotHolder(1)->HoldsCard());
    ASSERT_EQ(Sub(), 5);
    EXPECT_EQ(frame->focusedItem, frame->GetConfirmButton());
    Frame();
    EXPECT_EQ(Sub(), 5) << "waits for the build button";
    Key(K_Enter); // the auto-complete button completes the build: the build button shows, no click needed
    ASSERT_TRUE(frame->GetBuildButton()->visible);
    Frame();
    ASSERT_EQ(Sub(), 6);
    Key(K_Space); // Space acknowledges while a step runs
    ASSERT_EQ(Sub(), 7);
    Acknowledge();
    EXPECT_FALSE(tutorial->IsRunning());
    EXPECT_EQ(GetSettings().unlocks.tutorialsStatus[1], 1);
    EXPECT_TRUE(SavedWithEntry(1));
    // Entering again does not start it.
    tutorial->SetStep(1);
    EXPECT_FALSE(tutorial->IsRunning());
}

TEST_F(MetaTutorialTest, BuildingGivesUpWhenTheFirstSlotHasNothingToChoose)
{
    LoadCards(false); // no parts: every class is locked
    TankAssembleMenuFrame* frame = TankAssembleMenuFrame::GetInstance();
    MenuManager::GetInstance()->ShowFrame(frame, false);
    ASSERT_NE(frame->GetSelectionPanel(), nullptr);
    EXPECT_TRUE(frame->GetSelectionPanel()->AllCardsLocked());
    Acknowledge();
    ASSERT_EQ(Sub(), 1);
    Frame();
    EXPECT_FALSE(tutorial->IsRunning());
    EXPECT_EQ(tutorial->GetStep(1)->subStep, 0) << "aborted: it starts again next time";
    EXPECT_EQ(GetSettings().unlocks.tutorialsStatus[1], 0);
}

TEST_F(MetaTutorialTest, ModifyingATankRunsToItsEntry)
{
    LoadCards(true);
    TankAssembleMenuFrame* frame = TankAssembleMenuFrame::GetInstance();
    frame->SetEditMode(true);
    frame->editsLoadedBuild = true;
    const char* names[] = {"ClassMedium", "T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single"};
    for (int i = 0; i < TankAssembleMenuFrame::kSlotCount; ++i)
    {
        CardCfg card;
        card.SetCardId(FindCardData(names[i])->id);
        frame->MountCard(i, &card);
    }
    MenuManager::GetInstance()->ShowFrame(frame, false);
    ASSERT_EQ(tutorial->GetCurrentIndex(), 2);
    Acknowledge();
    ASSERT_EQ(Sub(), 1);
    EXPECT_FLOAT_EQ(tutorial->GetCurrentStep()->inputRect[2], float(ScreenWidth)) << "the bottom strip lets presses through";
    Acknowledge();
    ASSERT_EQ(Sub(), 2);
    EXPECT_EQ(frame->focusedItem, frame->GetSlotHolder(1)->GetCardButton());
    Frame();
    EXPECT_EQ(Sub(), 2) << "advances only once the list shows";
    Key(K_Enter); // the focused card button opens its slot's list
    ASSERT_NE(frame->GetSelectionPanel(), nullptr);
    ASSERT_EQ(Sub(), 3);
    EXPECT_EQ(frame->focusedItem, frame->GetSelectionPanel()->GetCancelButton());
    Frame();
    EXPECT_EQ(Sub(), 3) << "and from 3 only once it is closed again";
    Key(K_Enter); // cancel
    EXPECT_EQ(frame->GetSelectionPanel(), nullptr);
    Frame();
    ASSERT_EQ(Sub(), 4);
    EXPECT_EQ(frame->focusedItem, frame->backButton);
    Acknowledge();
    Acknowledge();
    ASSERT_EQ(Sub(), 6);
    Acknowledge();
    EXPECT_FALSE(tutorial->IsRunning());
    EXPECT_TRUE(SavedWithEntry(2));
}

TEST_F(MetaTutorialTest, FittingAnAccessoryRunsToItsEntry)
{
    SelectTankWithFreeMineLayer();
    ASSERT_FALSE(HasFatalFailure());
    AccessoriesMenuFrame* frame = static_cast<AccessoriesMenuFrame*>(GetAccessoriesMenuFrame());
    MenuManager::GetInstance()->ShowFrame(frame, false);
    ASSERT_EQ(tutorial->GetCurrentIndex(), 3);
    Acknowledge();
    ASSERT_EQ(Sub(), 1);
    EXPECT_EQ(frame->focusedItem, frame->GetFirstHolder()->clickButton);
    Key(K_Enter); // the first accessory slot opens the picker
    ASSERT_NE(frame->GetSelectionPanel(), nullptr);
    ASSERT_EQ(Sub(), 2);
    EXPECT_TRUE(tutorial->IsWaitingForConfirm());
    Acknowledge();
    ASSERT_EQ(Sub(), 3);
    EXPECT_EQ(frame->focusedItem, frame->GetSelectionPanel()->GetOkButton());
    Acknowledge();
    EXPECT_FALSE(tutorial->IsRunning());
    EXPECT_TRUE(SavedWithEntry(3));
}

TEST_F(MetaTutorialTest, TheAccessoryStepGivesUpWhenAnAlertComesFirst)
{
    SelectTankWithFreeMineLayer();
    ASSERT_FALSE(HasFatalFailure());
    AccessoriesMenuFrame* frame = static_cast<AccessoriesMenuFrame*>(GetAccessoriesMenuFrame());
    MenuManager::GetInstance()->ShowFrame(frame, false);
    Acknowledge();
    ASSERT_EQ(Sub(), 1);
    MenuManager::GetInstance()->ShowAlertText(u"Something else");
    tutorial->Update();
    EXPECT_FALSE(tutorial->IsRunning());
}

TEST_F(MetaTutorialTest, TheInventoryTourRunsToItsEntryAndSizesThePriceHighlight)
{
    const struct
    {
        bool card;
    } cases[] = {{false}, {true}};
    for (const auto& c : cases)
    {
        GetSettings().unlocks.tutorialsStatus[4] = 0;
        InventoryMenuFrame* frame = InventoryMenuFrame::GetInstance();
        MenuManager::GetInstance()->ShowFrame(frame, false);
        // The tour is what is looked at here, not the inventory's download: the frame stops waiting.
        frame->waitingForInventory = false;
        frame->ShowCardDetails(nullptr);
        if (c.card)
        {
            // The test has no fonts to measure the prices with (nor cards): the labels show with widths of
            // their own, as a shown card leaves them.
            frame->GetDetailsPanel()->installCostLabel->Show();
            frame->GetDetailsPanel()->removeCostLabel->Show();
            frame->GetDetailsPanel()->installCostLabel->width = 40;
            frame->GetDetailsPanel()->removeCostLabel->width = 30;
        }
        ASSERT_EQ(tutorial->GetCurrentIndex(), 4);
        for (int i = 0; i < 5; ++i)
            Acknowledge();
        ASSERT_EQ(Sub(), 5);
        Acknowledge();
        ASSERT_EQ(Sub(), 6);
        const HudHighlight* h = tutorial->GetCurrentStep()->highlight;
        ASSERT_NE(h, nullptr);
        const int labels = frame->GetDetailsLabelsWidth();
        EXPECT_EQ(labels, c.card ? 70 : 0);
        const float g = c.card ? float(labels + 60) : 350.0f;
        EXPECT_FLOAT_EQ(h->toSize.x, float(int(2.0f * g))) << "no card: 700 pixels at scale 1";
        for (int i = 0; i < 3; ++i)
            Acknowledge();
        EXPECT_FALSE(tutorial->IsRunning());
        EXPECT_TRUE(SavedWithEntry(4));
        MenuManager::GetInstance()->ClearStack(true);
        frame->ReleaseInstance();
    }
}

TEST_F(MetaTutorialTest, LeavingAFrameAbortsItsStep)
{
    InventoryMenuFrame* frame = InventoryMenuFrame::GetInstance();
    MenuManager::GetInstance()->ShowFrame(frame, false);
    Acknowledge();
    ASSERT_EQ(Sub(), 1);
    frame->SlideOutChildren();
    EXPECT_FALSE(tutorial->IsRunning());
    EXPECT_EQ(tutorial->GetStep(4)->subStep, 0);
    // Missing texts read "DUMMY".
    EXPECT_EQ(std::u16string(MetaGameTutorialStep::StepText(-1)), u"DUMMY");
    EXPECT_EQ(std::u16string(MetaGameTutorialStep::StepText(100000)), u"DUMMY");
}

TEST_F(MetaTutorialTest, AStepWhoseFrameIsReleasedHoldsItsSubStep)
{
    TankAssembleMenuFrame* frame = TankAssembleMenuFrame::GetInstance();
    MenuManager::GetInstance()->ShowFrame(frame, false);
    Acknowledge();
    ASSERT_EQ(Sub(), 1);
    // The frame goes (a window resize rebuilds the menus) while the step still runs.
    MenuManager::GetInstance()->ClearStack(true);
    frame->ReleaseInstance();
    ASSERT_EQ(TankAssembleMenuFrame::GetInstanceIfAny(), nullptr);
    for (int i = 0; i < 5; ++i)
    {
        tutorial->Update();
        tutorial->Draw();
    }
    EXPECT_EQ(Sub(), 1) << "nothing to read: the sub-step holds";
    Acknowledge();
    EXPECT_EQ(Sub(), 1) << "its condition is the frame's state, not a click";
    // A resize reloads the step's font and sheet; the hint keeps its words.
    const std::u16string before(tutorial->GetCurrentStep()->text);
    tutorial->ReloadStepResources();
    EXPECT_EQ(std::u16string(tutorial->GetCurrentStep()->text), before);
}
