// The help pages of the settings area: the tips page's pages of nine, its dots and page text, and the tip
// shown over the page that takes the page's taps and back until it closes; the help and language pages and
// the side-menu frames that nothing opens yet.
#include "Menus/MenuTestKit.h"
#include "Menus/OfflineMenus.h"

#include "Game/GameHUD/HudTutorialTips.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "Game/Screens/TutorialTipCatalog.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/HelpMenuFrame.h"
#include "Menus/HelpTipsMenuFrame.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/SideMenuFrames.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteCheckbox.h"
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/utils/DiskFolders.h"

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The tips the page is built from, in place of the catalogue.
Array<TutorialTipEntry*> g_tips;
// The page gets its tips by calling a function pointer, so the tests swap in this function instead
// of filling the catalogue. The list has to be set with SetTips before GetInstance builds the page
// from it.
const Array<TutorialTipEntry*>& TestTips() { return g_tips; }

// Counts the taps that arrive at a button whose handler is CountReach. It is a global, so SetUp
// zeroes it for each test.
int g_reached = 0;
void CountReach(void*, SpriteButton*) { ++g_reached; }

class HelpPagesTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        StartMenusOffline();
        manager = MenuManager::GetInstance();
        // s_tipList is static and outlasts the fixture, which is why TearDown points it back at
        // CatalogTips.
        HelpTipsMenuFrame::s_tipList = &TestTips;
        g_reached = 0;
    }
    void TearDown() override
    {
        MenuTest::TearDown();
        DestroyHudTutorialTips();
        HelpTipsMenuFrame::s_tipList = &HelpTipsMenuFrame::CatalogTips;
        SetTips(0);
        GetServerCommand()->SetOffline(false);
    }
    // Tips with ids 1, 3, 5, ... (their body texts the next even numbers).
    static void SetTips(int count)
    {
        // The array holds raw pointers, so the entries are deleted before Clear drops the last
        // record of them. SetTips(0) therefore just frees, which is how TearDown uses it.
        for (int i = 0; i < g_tips.Length(); ++i)
            delete g_tips[i];
        g_tips.Clear();
        for (int i = 0; i < count; ++i)
            g_tips.Add(new TutorialTipEntry(2 * i + 1, 2 * i + 2, nullptr, 0));
    }
    // Returning a std::string makes the comparisons with literals compare the text and not the
    // addresses. With no tips the expected text is empty, not "0/0".
    static std::string PageText(const HelpTipsMenuFrame* frame)
    {
        char text[32];
        frame->FormatPageText(text, sizeof(text));
        return text;
    }
    // The tips page shown over the main menu, settled.
    HelpTipsMenuFrame* OpenOverMainMenu()
    {
        // The main menu goes in first so that a back from the tips page has somewhere to land. The
        // steps after each ShowFrame let the change of frame finish before anything is tapped or
        // checked.
        manager->ShowFrame(MainMenuFrame::GetInstance(), false);
        Steps(1.5f);
        // Without a tank build the main menu says so first.
        if (manager->alertShown)
            manager->CloseAlert();
        HelpTipsMenuFrame* frame = HelpTipsMenuFrame::GetInstance();
        manager->ShowFrame(frame, true);
        Steps(1.5f);
        return frame;
    }
    // Sends the tap through the manager instead of calling the button's Click, so a tip lying over
    // the page gets its chance to take it. The item's x and y are used as screen positions with no
    // parent offset added; x 100 and width 51 give a tap at 125.
    static void TapCentreOf(MenuItem* item)
    {
        const int x = item->x + item->width / 2, y = item->y + item->height / 2;
        MenuManager::GetInstance()->OnPointerDown(x, y);
        MenuManager::GetInstance()->OnPointerUp(x, y);
    }
    MenuManager* manager = nullptr;
};
} // namespace

TEST_F(HelpPagesTest, TipsFillPagesOfNineWithOneDotEachAndThePageText)
{
    struct Case
    {
        int tips;
        std::vector<int> perPage;
        const char* pageText;
    };
    // The counts sit on the edges of a page of nine: 9 fills one page without starting an empty
    // second, 10 puts a single tip on a second, 19 needs a third, and 0 makes no page at all.
    for (const Case& c : {Case{19, {9, 9, 1}, "1/3"}, Case{0, {}, ""}, Case{9, {9}, "1/1"}, Case{10, {9, 1}, "1/2"}})
    {
        SCOPED_TRACE(c.tips);
        SetTips(c.tips);
        HelpTipsMenuFrame* frame = HelpTipsMenuFrame::GetInstance();
        ASSERT_NE(frame->strip, nullptr);
        ASSERT_NE(frame->pageDots, nullptr);
        ASSERT_EQ(frame->strip->GetChildCount(), int(c.perPage.size()));
        // Runs on across the pages and is not reset, so the first button of the second page is
        // checked against g_tips[9], whose id is 19.
        int next = 0;
        for (int p = 0; p < int(c.perPage.size()); ++p)
        {
            MenuContainer* page = dynamic_cast<MenuContainer*>(frame->strip->GetChild(p));
            ASSERT_NE(page, nullptr);
            ASSERT_EQ(page->GetChildCount(), c.perPage[p]);
            // In list order, each button naming its tip's title.
            for (int i = 0; i < page->GetChildCount(); ++i, ++next)
            {
                ResizableButton* button = dynamic_cast<ResizableButton*>(page->GetChild(i));
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->tag, g_tips[next]->id);
                EXPECT_EQ(button->textId, g_tips[next]->id);
            }
        }
        EXPECT_EQ(frame->pageDots->pageCount, int(c.perPage.size()));
        EXPECT_EQ(PageText(frame), c.pageText);
        if (c.tips == 0)
            EXPECT_EQ(frame->firstTipButton, nullptr);
        else
            EXPECT_EQ(frame->firstTipButton, frame->strip->GetChild(0) ? static_cast<MenuContainer*>(
                                                                              frame->strip->GetChild(0))->GetChild(0)
                                                                        : nullptr);
        // The page is a single shared instance built from the list of its time; releasing it makes
        // the next case build a new one from the new count.
        frame->ReleaseInstance();
    }

    // The strip's pages move the dot and the page text; values outside the dots change nothing.
    SetTips(19);
    HelpTipsMenuFrame* frame = HelpTipsMenuFrame::GetInstance();
    // Page numbers handed to OnPageChanged count from 1, so with three pages 1 to 3 are valid, and
    // 0 and 4 must leave the text at "3/3".
    HelpTipsMenuFrame::OnPageChanged(frame, 3);
    EXPECT_EQ(PageText(frame), "3/3");
    HelpTipsMenuFrame::OnPageChanged(frame, 4);
    HelpTipsMenuFrame::OnPageChanged(frame, 0);
    EXPECT_EQ(PageText(frame), "3/3");
    HelpTipsMenuFrame::OnPageChanged(frame, 1);
    EXPECT_EQ(PageText(frame), "1/3") << "back to the first page";
}

TEST_F(HelpPagesTest, ATapWhileATipShowsClosesItAndNeverReachesTheButtonUnderIt)
{
    SetTips(19);
    HelpTipsMenuFrame* frame = OpenOverMainMenu();
    ASSERT_EQ(manager->GetCurrentFrame(), frame);
    ResizableButton* button = frame->firstTipButton;
    ASSERT_NE(button, nullptr);

    // Without a tip a tap on the button reaches it: the tip it names comes up.
    TapCentreOf(button);
    ASSERT_TRUE(frame->IsTipShowing());
    HudTutorialTips* tips = FindHudTutorialTips();
    ASSERT_NE(tips, nullptr);
    // No step has run since the tap, so the fade has not begun and the opacity is exactly zero.
    EXPECT_EQ(tips->opacity, 0.0f);
    Steps(1.0f);
    EXPECT_GT(tips->opacity, 0.9f) << "the page's update fades the tip in";

    // Now the same tap closes the tip and the button never hears it.
    button->onClickSender = &CountReach;
    TapCentreOf(button);
    EXPECT_EQ(g_reached, 0);
    // IsTipShowing turns false as soon as the closing begins, while the overlay's own showing flag
    // is checked after the fade has had 1.5 seconds to run out.
    EXPECT_FALSE(frame->IsTipShowing());
    EXPECT_TRUE(tips->closing);
    Steps(1.5f);
    EXPECT_FALSE(tips->showing) << "the page's update ends the fade-out";
    TapCentreOf(button);
    EXPECT_EQ(g_reached, 1) << "with the tip gone the button answers again";

    // A second tip button pressed while a tip shows only closes it.
    button->onClickSender = &HelpTipsMenuFrame::OnTipButton;
    // Called directly, past the manager's routing of taps, to check the handler's own rule: the
    // first call opens the tip and the second closes it without opening another.
    HelpTipsMenuFrame::OnTipButton(frame, button);
    ASSERT_TRUE(frame->IsTipShowing());
    HelpTipsMenuFrame::OnTipButton(frame, button);
    EXPECT_FALSE(frame->IsTipShowing());
}

TEST_F(HelpPagesTest, BackClosesTheTipAndASecondBackLeaves)
{
    SetTips(19);
    for (const bool backKey : {false, true})
    {
        SCOPED_TRACE(backKey ? "back key" : "back button");
        HelpTipsMenuFrame* frame = OpenOverMainMenu();
        ASSERT_EQ(manager->GetCurrentFrame(), frame);
        // False means the page did not use the key, which leaves the manager free to go back a
        // frame.
        EXPECT_FALSE(frame->OnBackKey()) << "without a tip the key is the manager's";
        HelpTipsMenuFrame::OnTipButton(frame, frame->firstTipButton);
        ASSERT_TRUE(frame->IsTipShowing());
        if (backKey)
            manager->HandleBackKey();
        else
            frame->Back();
        Steps(0.5f);
        EXPECT_FALSE(frame->IsTipShowing());
        EXPECT_EQ(manager->GetCurrentFrame(), frame) << "the first back stays on the page";
        if (backKey)
            manager->HandleBackKey();
        else
            frame->Back();
        Steps(1.5f);
        EXPECT_EQ(manager->GetCurrentFrame(), MainMenuFrame::GetInstance());
        // The second round opens the main menu and the page again, so the stack and the tip
        // overlay of the first round are cleared away here.
        manager->ClearStack(true);
        DestroyHudTutorialTips();
    }

    // Leaving the page with a tip up takes the tip away at once (nothing would update its fade).
    HelpTipsMenuFrame* frame = OpenOverMainMenu();
    HelpTipsMenuFrame::OnTipButton(frame, frame->firstTipButton);
    ASSERT_TRUE(frame->IsTipShowing());
    // No step follows, so a fade that had merely started would still count as showing; the flag
    // has to drop within OnLeave itself.
    frame->OnLeave();
    EXPECT_FALSE(FindHudTutorialTips()->showing);
}

TEST_F(HelpPagesTest, TheCatalogueGivesTheTipsPageItsEighteenTips)
{
    // Undoes the swap made in SetUp, and must come before GetInstance because the page is built
    // from whatever list is set then.
    HelpTipsMenuFrame::s_tipList = &HelpTipsMenuFrame::CatalogTips;
    DestroyTutorialTipCatalog();
    HelpTipsMenuFrame* frame = HelpTipsMenuFrame::GetInstance();
    // Eighteen tips fill two pages of nine exactly; a nineteenth would need a third dot.
    EXPECT_EQ(frame->pageDots->pageCount, 2);
    ASSERT_NE(frame->firstTipButton, nullptr);
    EXPECT_EQ(frame->firstTipButton->tag, GetTutorialTipCatalog()->GetEntries()[0]->id);
    HelpTipsMenuFrame::OnTipButton(frame, frame->firstTipButton);
    EXPECT_TRUE(frame->IsTipShowing());
    DestroyHudTutorialTips();
    DestroyTutorialTipCatalog();
}

// --- the help and language pages -----------------------------------------------------------------------------

TEST_F(HelpPagesTest, TheCurrentLanguagesFlagSavesNothingAndAnotherSwitchesAtOnce)
{
    const std::filesystem::path settingsFile = std::filesystem::path(GetUserFolder()) / SettingsFileName;
    GetSettings().options.langIdx = 0;
    LanguageMenuFrame* page = new LanguageMenuFrame();
    manager->ShowFrame(page, false);
    Steps(1.5f);
    for (int i = 0; i < LanguageMenuFrame::kLanguageCount; ++i)
    {
        ASSERT_NE(page->flags[i], nullptr);
        // Flag i owns frames 2 * i and 2 * i + 1, plain and highlighted. The current language
        // rests on the highlighted one with no pressed offset; flag 3 rests on 6 and shows 7 while
        // pressed.
        EXPECT_EQ(page->flags[i]->frame, i == 0 ? 1 : 2 * i) << i;
        EXPECT_EQ(page->flags[i]->pressedFrameOffset, i == 0 ? 0 : 1) << i;
        EXPECT_EQ(page->flags[i]->parent, i < 5 ? page->rightPanel : page->leftPanel) << i;
    }
    // The file's existence is the sign that something was saved, so it must be gone before the
    // tap. Removing a file that is not there is no error.
    std::filesystem::remove(settingsFile);
    TapCentreOf(page->flags[0]);
    EXPECT_FALSE(std::filesystem::exists(settingsFile)) << "the current language's flag saves nothing";
    EXPECT_EQ(GetSettings().options.langIdx, 0);

    // A tap on the second flag (the left column's first is the sixth) switches the language at once.
    TapCentreOf(page->flags[1]);
    EXPECT_EQ(GetSettings().options.langIdx, 1);
    EXPECT_TRUE(std::filesystem::exists(settingsFile));
    EXPECT_EQ(StrMgr::GetLanguage(), 1);
    // The highlight moves with the language: flag 1 goes from 2 to 2 * 1 + 1 = 3, and flag 0 drops
    // back to 0 and regains its pressed offset.
    EXPECT_EQ(page->flags[1]->frame, 3);
    EXPECT_EQ(page->flags[0]->frame, 0);
    EXPECT_EQ(page->flags[0]->pressedFrameOffset, 1);
    // The string language is static state, so it is put back for the tests that follow.
    StrMgr::SetLanguage(0);
}

TEST_F(HelpPagesTest, TheHelpPageRebuildsItsPagesOnceAfterALanguageChange)
{
    GetSettings().options.langIdx = 0;
    HelpMenuFrame* page = new HelpMenuFrame();
    ASSERT_EQ(page->strip->GetChildCount(), HelpMenuFrame::kPageCount);
    EXPECT_EQ(page->pageDots->pageCount, HelpMenuFrame::kPageCount);
    EXPECT_EQ(page->pagesBuilt, 1);
    // The first screen: title, two ticked options, the introduction, with room after each.
    MenuContainer* first = static_cast<MenuContainer*>(page->strip->GetChild(0));
    int options = 0;
    for (int i = 0; i < first->GetChildCount(); ++i)
        if (SpriteCheckbox* box = dynamic_cast<SpriteCheckbox*>(first->GetChild(i)))
        {
            ++options;
            EXPECT_TRUE(box->IsTicked());
        }
    EXPECT_EQ(options, 2);

    manager->ShowFrame(page, false);
    Steps(1.5f);
    EXPECT_EQ(page->pagesBuilt, 1) << "the same language keeps the pages";
    GetSettings().options.langIdx = 1;
    // The first entry finds language 1 against pages built for 0 and rebuilds; the second finds
    // them equal, so the count stays at 2.
    for (int entry = 0; entry < 2; ++entry)
    {
        page->OnEnter();
        EXPECT_EQ(page->pagesBuilt, 2) << "rebuilt once, on the first entry after the change";
        EXPECT_EQ(page->strip->GetChildCount(), HelpMenuFrame::kPageCount);
        EXPECT_EQ(page->pageDots->currentPage, 0);
    }
    EXPECT_EQ(page->builtLanguage, 1);
    // The page's currentPage points to a container, here the last one in the strip, whereas the
    // dots' currentPage is an index from 0. Page number 3 below therefore becomes dot 2.
    EXPECT_EQ(page->currentPage, page->strip->GetChild(HelpMenuFrame::kPageCount - 1));
    HelpMenuFrame::OnPageChanged(page, 3);
    EXPECT_EQ(page->pageDots->currentPage, 2);
}

TEST_F(HelpPagesTest, TheSinglePlayerSideMenuShowsBackAndFiveButtonsThatChangeNothing)
{
    manager->ShowFrame(MainMenuFrame::GetInstance(), false);
    Steps(1.5f);
    if (manager->alertShown)
        manager->CloseAlert();
    SinglePlayerMenuFrame* page = new SinglePlayerMenuFrame();
    manager->ShowFrame(page, true);
    Steps(1.5f);
    ASSERT_EQ(manager->GetCurrentFrame(), page);
    ASSERT_NE(page->backButton, nullptr);
    EXPECT_TRUE(page->backButton->visible);
    ASSERT_EQ(page->sidePanel->GetChildCount(), 5);
    const int history = manager->history.Length();
    // Starts below zero so that a first button at y 0 would still pass.
    int lastY = -1;
    for (int i = 0; i < 5; ++i)
    {
        SpriteButton* button = dynamic_cast<SpriteButton*>(page->sidePanel->GetChild(i));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->textId, SinglePlayerMenuFrame::kEntryTexts[i]);
        EXPECT_GT(button->y, lastY) << "top to bottom";
        lastY = button->y;
        button->Click();
        Steps(0.5f);
        EXPECT_EQ(manager->GetCurrentFrame(), page) << i;
        EXPECT_EQ(manager->history.Length(), history) << i;
        EXPECT_FALSE(manager->alertShown) << i;
    }
    // The loop compares the buttons with the table itself, so the ids are also held here as plain
    // numbers. The outer parentheses keep the macro from splitting at the commas, and the two
    // pointers select the vector's range constructor.
    EXPECT_EQ((std::vector<int>{SinglePlayerMenuFrame::kEntryTexts, SinglePlayerMenuFrame::kEntryTexts + 5}),
              (std::vector<int>{125, 91, 880, 97, 132}));

    // The social page's column stays empty and its entry changes nothing.
    SocialMenuFrame* social = new SocialMenuFrame();
    social->OnEnter();
    EXPECT_EQ(social->buttonColumn->GetChildCount(), 0);
    EXPECT_TRUE(social->backButton->visible);
}
