// The in-match frames' shared base and the disconnect frame, without a match: the top bar's clock and mode
// name, the titles of an ended match, the bottom row laid out for a running and an ended match, overlay mode,
// and the disconnect frame's any-key way to the results.
#include "Menus/MatchMenuFrames.h"
#include "Menus/SoundMenuFrame.h"
#include "Menus/ControlsMenuFrame.h"
#include "Menus/MenuTestKit.h"

#include "Game/Configs/StackCfg.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"

#include <string>

namespace
{
using PauseFrame = IngamePauseMenuFrame;

// Base for the tests that need live frames. It adds a reset of the settings to the common menu
// setup. The frames are fetched through GetInstance, so a test sets the fields it depends on
// (matchOver, brawlType, won) by hand and then calls ApplyLayout or OnEnter to have them take
// effect.
class IngamePauseFrameTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // The tank list test writes selectedTankUniqueID and this class has no teardown of its
        // own, so the reset before each test keeps such a value from reaching the next one.
        GetSettings().SetDefaults();
    }
    // A null item counts as not shown, so EXPECT_FALSE(Shown(...)) also passes for a button the
    // frame never made. Only the item's own flag is read, not that of the panel holding it.
    static bool Shown(const MenuItem* item) { return item && item->visible; }
};

// The tables are static functions and need no frame, hence plain TEST. GoogleTest does not allow
// TEST and TEST_F under one suite name, which is why this suite is named differently from the
// class.
TEST(IngamePauseFrameTables, TheClockShowsTwoDigitsEachAndNothingBelowZero)
{
    // The colon belongs to the minutes text. 75 seconds are 1 * 60 + 15, giving "01:" and "15";
    // 3599 is the last second below an hour, and -5 is held at zero instead of printing a sign.
    const struct
    {
        int seconds;
        const char* minutes;
        const char* rest;
    } cases[] = {{75, "01:", "15"}, {0, "00:", "00"}, {-5, "00:", "00"}, {3599, "59:", "59"}, {600, "10:", "00"}};
    for (const auto& c : cases)
    {
        char minutes[16], rest[16];
        // One size is passed for both buffers, so the two arrays must keep the same length.
        PauseFrame::FormatTimeLeft(c.seconds, minutes, rest, sizeof(minutes));
        EXPECT_STREQ(minutes, c.minutes) << c.seconds;
        EXPECT_STREQ(rest, c.rest) << c.seconds;
    }
}

TEST(IngamePauseFrameTables, ModeNamesTitlesAndBannersFollowTheirTables)
{
    // Pairs of mode kind and text id. Only kinds 2 to 8 have a name; the others tried here, on
    // both sides of that range, give -1.
    const int names[][2] = {{2, 125}, {3, 91}, {4, 99}, {5, 93}, {6, 95}, {7, 97}, {8, 101}, {0, -1}, {9, -1},
                            {11, -1}, {15, -1}, {-2, -1}};
    for (const auto& n : names)
        EXPECT_EQ(PauseFrame::ModeNameTextId(n[0]), n[1]) << "kind " << n[0];
    // Result kind: title text, banner frame; anything outside 1-3 (undecided 4 among them) is the fourth row.
    const int results[][3] = {{1, 189, 428}, {2, 187, 427}, {3, 427, 182}, {4, 188, 183}, {0, 188, 183}, {-1, 188, 183}};
    // Text ids and banner frames are separate number ranges: 427 is the banner frame of result 2
    // and also the title text of result 3, so the columns must not be swapped.
    for (const auto& r : results)
    {
        EXPECT_EQ(PauseFrame::ResultTitleTextId(r[0]), r[1]) << "result " << r[0];
        EXPECT_EQ(PauseFrame::ResultBannerFrame(r[0]), r[2]) << "result " << r[0];
    }
    // The loop runs past both ends of the range, so 1 and 13, the nearest values outside 2 to 12,
    // are checked as well.
    for (int type = -1; type <= 14; ++type)
        EXPECT_EQ(PauseFrame::IsFixedTankBrawl(type), type >= 2 && type <= 12) << "brawl type " << type;
}

TEST_F(IngamePauseFrameTest, TheBottomRowIsLaidOutForARunningMatch)
{
    FreeRoamMenuFrame* frame = FreeRoamMenuFrame::GetInstance();
    ASSERT_NE(frame->leaveButton, nullptr) << "the column's leave button stays";
    // Read before this test calls ApplyLayout, so it covers the state the frame comes with; the
    // same check below covers the layout's own result.
    EXPECT_FALSE(Shown(frame->buttons[PauseFrame::BUTTON_RESULTS])) << "results are hidden until the match ends";
    // The layout works from these two fields. Brawl type 0 lies outside 2 to 12, so the change of
    // tank stays on offer.
    frame->matchOver = false;
    frame->brawlType = 0;
    frame->ApplyLayout();
    EXPECT_FALSE(Shown(frame->buttons[PauseFrame::BUTTON_RESULTS]));
    EXPECT_TRUE(Shown(frame->buttons[PauseFrame::BUTTON_CONTROLS]));
    EXPECT_TRUE(Shown(frame->buttons[PauseFrame::BUTTON_QUIT]));
    EXPECT_TRUE(Shown(frame->buttons[PauseFrame::BUTTON_CHANGE_TANK]));
    EXPECT_FALSE(Shown(frame->buttons[PauseFrame::BUTTON_RESTART]));
    EXPECT_FALSE(Shown(frame->buttons[PauseFrame::BUTTON_CHECKPOINT]));
    EXPECT_FALSE(Shown(frame->buttons[PauseFrame::BUTTON_SELF_DESTRUCT])) << "no match: nothing to destroy";
    EXPECT_TRUE(Shown(frame->backButton)) << "the resume button";
    EXPECT_EQ(frame->buttons[PauseFrame::BUTTON_QUIT]->confirmTextId, PauseFrame::kTextQuitRunning);
    EXPECT_EQ(frame->titleButton->textId, PauseFrame::kTextPaused);
    EXPECT_FALSE(Shown(frame->resultBanner));

    // Every player of a fixed-tank brawl drives the brawl's tank: no change of tank.
    frame->brawlType = 5;
    frame->ApplyLayout();
    EXPECT_FALSE(Shown(frame->buttons[PauseFrame::BUTTON_CHANGE_TANK]));
    // 13 is the first type above the fixed-tank range. The button was hidden by the layout just
    // before, so this also shows that a new layout brings a hidden button back.
    frame->brawlType = 13;
    frame->ApplyLayout();
    EXPECT_TRUE(Shown(frame->buttons[PauseFrame::BUTTON_CHANGE_TANK]));
}

TEST_F(IngamePauseFrameTest, TheControlsButtonOpensTheInMatchControlsPageWhoseBackReturns)
{
    FreeRoamMenuFrame* frame = FreeRoamMenuFrame::GetInstance();
    MenuManager* manager = MenuManager::GetInstance();
    // The pause frame is shown first so that GoBack has a page to return to. After each change of
    // page Steps runs the menus before the current frame is read.
    manager->ShowFrame(frame, false);
    Steps(1.0f);
    ASSERT_EQ(manager->GetCurrentFrame(), frame);
    frame->OpenControls();
    Steps(1.0f);
    EXPECT_EQ(manager->GetCurrentFrame(), IngameControlsMenuFrame::GetInstance());
    manager->GoBack();
    Steps(1.0f);
    EXPECT_EQ(manager->GetCurrentFrame(), frame);
    // The volumes page the same way; the focused controls opening focuses the page's back button.
    frame->OpenSoundOptions();
    Steps(1.0f);
    EXPECT_EQ(manager->GetCurrentFrame(), SoundMenuFrame::GetInstance());
    manager->GoBack();
    Steps(1.0f);
    EXPECT_EQ(manager->GetCurrentFrame(), frame);
    frame->OpenControlsFocused();
    Steps(1.0f);
    IngameControlsMenuFrame* controls = IngameControlsMenuFrame::GetInstance();
    ASSERT_EQ(manager->GetCurrentFrame(), controls);
    // This is what sets OpenControlsFocused apart from OpenControls: both lead to the same page,
    // but here the focus must already be on its back button.
    EXPECT_EQ(controls->focusedItem, controls->backButton);
    manager->GoBack();
    Steps(1.0f);
    EXPECT_EQ(manager->GetCurrentFrame(), frame);
}

TEST_F(IngamePauseFrameTest, AnEndedMatchShowsOnlyTheResultsWithItsTitleAndBanner)
{
    FreeRoamMenuFrame* frame = FreeRoamMenuFrame::GetInstance();
    frame->matchOver = true;
    frame->ApplyLayout();
    EXPECT_TRUE(Shown(frame->buttons[PauseFrame::BUTTON_RESULTS]));
    // Controls, change of tank and quit are shown in a running match, so matchOver alone must take
    // them away.
    for (int i : {PauseFrame::BUTTON_CONTROLS, PauseFrame::BUTTON_CHANGE_TANK, PauseFrame::BUTTON_QUIT, PauseFrame::BUTTON_RESTART,
                  PauseFrame::BUTTON_CHECKPOINT, PauseFrame::BUTTON_SELF_DESTRUCT})
        EXPECT_FALSE(Shown(frame->buttons[i])) << "button " << i;
    EXPECT_FALSE(Shown(frame->backButton));
    // No match, no result: the fourth row.
    EXPECT_EQ(frame->titleButton->textId, 188);
    EXPECT_TRUE(Shown(frame->resultBanner));
    EXPECT_EQ(frame->resultBanner->frame, 183);
    // The focus has to land on the one button of the row that is still visible.
    EXPECT_EQ(frame->focusedItem, frame->buttons[PauseFrame::BUTTON_RESULTS]);
}

TEST_F(IngamePauseFrameTest, OverlayModeHidesTheBarsAndTheResumeButtonUntilLeftOrEntered)
{
    FreeRoamMenuFrame* frame = FreeRoamMenuFrame::GetInstance();
    frame->EnterOverlayMode();
    EXPECT_TRUE(frame->overlayMode);
    EXPECT_FALSE(Shown(frame->topBar));
    EXPECT_FALSE(Shown(frame->bottomBar));
    EXPECT_FALSE(Shown(frame->backButton));
    // Entering the frame again must undo the overlay completely: the flag, both bars and the
    // resume button.
    frame->OnEnter();
    EXPECT_FALSE(frame->overlayMode);
    EXPECT_TRUE(Shown(frame->topBar));
    EXPECT_TRUE(Shown(frame->bottomBar));
    EXPECT_TRUE(Shown(frame->backButton));
    // OnEnter has just cleared the flag, so overlay mode is entered again; otherwise the check
    // after ApplyLayout would pass without testing anything.
    frame->EnterOverlayMode();
    frame->ApplyLayout();
    EXPECT_FALSE(frame->overlayMode) << "a new layout clears the flag";
}

TEST_F(IngamePauseFrameTest, TheDisconnectFrameShowsItsMessageAndOnlyTheContinuePrompt)
{
    DisconnectMenuFrame* frame = DisconnectMenuFrame::GetInstance();
    EXPECT_EQ(frame->frameType, DisconnectMenuFrame::kFrameType);
    for (int i = 0; i < PauseFrame::BUTTON_COUNT; ++i)
        EXPECT_FALSE(Shown(frame->buttons[i])) << "button " << i;
    EXPECT_FALSE(Shown(frame->pauseLabel));
    EXPECT_TRUE(Shown(frame->continuePrompt));
    ASSERT_NE(frame->message, nullptr);
    // Both texts are wrapped in strings so that their characters are compared; bare pointers would
    // be compared by address.
    EXPECT_EQ(std::u16string(frame->message->GetText()),
              std::u16string(MenuManager::TextOfId(DisconnectMenuFrame::kTextLost)));

    // Its back action does nothing; the back key, a pointer release and any key open the results. (The leave
    // is marked as asked already, so the fallback to the menus switches no screen here.)
    frame->leaveRequested = true;
    // resultsOpened counts the openings, so each step below is checked by its increase: 0 after
    // Resume, then 1 for the back key, 2 for the release and 3 for the space key.
    frame->Resume();
    EXPECT_EQ(frame->resultsOpened, 0);
    EXPECT_TRUE(frame->OnBackKey());
    EXPECT_EQ(frame->resultsOpened, 1);
    EXPECT_TRUE(frame->OnPointerUp(10, 10));
    EXPECT_EQ(frame->resultsOpened, 2);
    frame->Update();
    EXPECT_EQ(frame->resultsOpened, 2) << "no key pressed";
    // keyState outlives the frame's update, so the key is set just for this one call and cleared
    // straight after, or later updates would still see it held.
    keyState[K_Space] = 1;
    frame->Update();
    keyState[K_Space] = 0;
    EXPECT_EQ(frame->resultsOpened, 3) << "a key pressed";
}

TEST_F(IngamePauseFrameTest, AWonMissionEndWaitsForAKeyAndAFailedOneOffersRestartAndQuit)
{
    CampaignEndMenuFrame* frame = CampaignEndMenuFrame::GetInstance();
    // Both outcomes run on the same frame, the won one first, so the second pass also proves that
    // OnEnter hides the continue label again and brings restart and quit back.
    for (bool won : {true, false})
    {
        frame->won = won;
        frame->OnEnter();
        EXPECT_EQ(Shown(frame->continueLabel), won) << won;
        EXPECT_FALSE(Shown(frame->continuePrompt)) << "the end frame words its own continue line";
        EXPECT_EQ(Shown(frame->buttons[PauseFrame::BUTTON_RESTART]), !won) << won;
        EXPECT_EQ(Shown(frame->buttons[PauseFrame::BUTTON_QUIT]), !won) << won;
        EXPECT_FALSE(Shown(frame->buttons[PauseFrame::BUTTON_CHECKPOINT])) << "no checkpoint reached";
        EXPECT_FALSE(Shown(frame->backButton)) << won;
        EXPECT_EQ(frame->buttons[PauseFrame::BUTTON_QUIT]->confirmTextId, -1) << "the end frame's quit acts at once";
    }
}

TEST_F(IngamePauseFrameTest, TheMissionPauseOffersRestartAndHidesTheCheckpointRestartBeforeACheckpoint)
{
    PauseCampaignMenuFrame* frame = PauseCampaignMenuFrame::GetInstance();
    frame->OnEnter();
    EXPECT_TRUE(Shown(frame->buttons[PauseFrame::BUTTON_RESTART]));
    EXPECT_TRUE(Shown(frame->buttons[PauseFrame::BUTTON_QUIT]));
    EXPECT_TRUE(Shown(frame->backButton));
    for (int i : {PauseFrame::BUTTON_CHECKPOINT, PauseFrame::BUTTON_SELF_DESTRUCT, PauseFrame::BUTTON_CHANGE_TANK,
                  PauseFrame::BUTTON_RESULTS})
        EXPECT_FALSE(Shown(frame->buttons[i])) << "button " << i;
}

// Makes a build with nothing but its id set, which is what the tank list is matched by. The object
// is on the heap and goes to the inventory through AddStack; the test never deletes it itself.
StackCfg* BuildWithId(int32_t id)
{
    StackCfg* stack = new StackCfg();
    stack->uniqueID = id;
    return stack;
}

TEST_F(IngamePauseFrameTest, TheTankListFollowsTheInventoryAndOkMakesTheChosenBuildTheSelectedOne)
{
    KelvoInventory& inventory = KelvoInventory::Get();
    // The inventory is shared by the whole process, so it is emptied first; the count of two
    // buttons below relies on that.
    inventory.DeleteStacks();
    inventory.AddStack(BuildWithId(101));
    inventory.AddStack(BuildWithId(202));
    GetSettings().options.selectedTankUniqueID = 202;
    FreeRoamMenuFrame* frame = FreeRoamMenuFrame::GetInstance();
    frame->ToggleTankPanel();
    EXPECT_TRUE(Shown(frame->tankPanel));
    ASSERT_EQ(frame->tankButtons.Length(), 2);
    // tankButtonIds runs parallel to tankButtons: the same index gives a button and the id of its
    // build.
    EXPECT_EQ(frame->tankButtonIds[0], 101);
    EXPECT_EQ(frame->tankButtonIds[1], 202);
    EXPECT_FALSE(frame->tankButtons[0]->customTextColor);
    EXPECT_TRUE(frame->tankButtons[1]->customTextColor) << "the selected build is highlighted";
    // The argument is an index in the list, not a build id: 0 stands for build 101. The click
    // moves the highlight and sets chosenTank, while the stored selection stays 202 until
    // ApplyTankChoice.
    frame->SelectTankButton(0);
    EXPECT_EQ(frame->chosenTank, 0);
    EXPECT_TRUE(frame->tankButtons[0]->customTextColor);
    EXPECT_FALSE(frame->tankButtons[1]->customTextColor) << "only the clicked one";
    // Kept only to compare addresses after the list is refreshed.
    ResizableButton* kept = frame->tankButtons[0];
    frame->ToggleTankPanel();
    EXPECT_FALSE(Shown(frame->tankPanel));
    EXPECT_EQ(frame->chosenTank, -1) << "closing forgets the choice";

    // 202 leaves the inventory, 303 comes: at the next opening 101 keeps its button, 202's goes.
    inventory.DeleteStacks();
    // This is a new object with the old id, so the button can only be kept by matching ids, not
    // build pointers.
    inventory.AddStack(BuildWithId(101));
    inventory.AddStack(BuildWithId(303));
    frame->ToggleTankPanel();
    ASSERT_EQ(frame->tankButtons.Length(), 2);
    EXPECT_EQ(frame->tankButtons[0], kept);
    EXPECT_EQ(frame->tankButtonIds[0], 101);
    EXPECT_EQ(frame->tankButtonIds[1], 303);

    // OK without a choice only closes; with one the build becomes the selection (no match: nothing more).
    frame->ApplyTankChoice();
    // Closing the panel earlier reset chosenTank to -1, so there is nothing to apply and the
    // selection stays 202, even though that build has left the inventory.
    EXPECT_FALSE(Shown(frame->tankPanel));
    EXPECT_EQ(GetSettings().options.selectedTankUniqueID, 202);
    frame->ToggleTankPanel();
    // Index 1 now belongs to build 303, which took the place of 202, so OK stores 303.
    frame->SelectTankButton(1);
    frame->ApplyTankChoice();
    EXPECT_EQ(GetSettings().options.selectedTankUniqueID, 303);
    EXPECT_EQ(frame->chosenTank, -1);
    EXPECT_FALSE(Shown(frame->tankPanel));
    // The fixture resets the settings but not the inventory, so the builds are removed here to
    // keep them out of later tests.
    inventory.DeleteStacks();
}
} // namespace
