// The help pages on the generated sheets, fonts and tables under Xvfb: the tips page with its tip buttons, dots
// and page text, then a tip drawn over it (build/test_screens/help_tips.png, help_tip_shown.png); the help
// page's first screen and the language page's flags (help_page.png, language_page.png).
#include "Menus/MenuScreenKit.h"

#include "Game/GameHUD/HudTutorialTips.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/TutorialTipCatalog.h"
#include "Menus/HelpMenuFrame.h"
#include "Menus/HelpTipsMenuFrame.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"

namespace
{
// Shows real menu frames through the MenuManager and reads the screen back; the tip objects a test
// brings up are destroyed before the base fixture goes.
class HelpPagesScreenTest : public MenuScreenTest
{
protected:
    void SetUp() override
    {
        MenuScreenTest::SetUp();
        GetSettings().SetDefaults();
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            DestroyHudTutorialTips();
            DestroyTutorialTipCatalog();
        }
        MenuScreenTest::TearDown();
        GetSettings().SetDefaults();
    }
    std::vector<uint8_t> DrawMenus()
    {
        // The clear keeps pixels of an earlier draw from being counted as lit in this one.
        glClear(GL_COLOR_BUFFER_BIT);
        lib->Begin2D();
        MenuManager::GetInstance()->Draw();
        lib->End2D();
        return ReadBack();
    }
    int LitIn(const std::vector<uint8_t>& rgba, const MenuItem* item)
    {
        // Cuts the item's box at the right and bottom edges of the screen, so that no pixel
        // outside the picture is read. On a screen 800 wide, an item at x 790 with width 40 is
        // searched over 10 pixels.
        return Lit(rgba, std::max(0, item->x), std::max(0, item->y), std::min(item->width, width - item->x),
                   std::min(item->height, height - item->y));
    }
};
} // namespace

TEST_F(HelpPagesScreenTest, TheTipsPageShowsItsButtonsDotsAndPageTextAndATipOverThem)
{
    ASSERT_TRUE(menu && menu->IsLoaded());
    StrMgr::SetLanguage(LANG_EN);
    ASSERT_NE(StrMgr::GetStringsTable(), nullptr) << "the generated texts";
    MenuManager* m = MenuManager::GetInstance();
    HelpTipsMenuFrame* page = HelpTipsMenuFrame::GetInstance();
    m->ShowFrame(page, false);
    // The page is stepped 48 times before it is measured, so that positions and pixels are those
    // of the shown page and not of its entry.
    for (int i = 0; i < 48; ++i)
        m->Update();
    ASSERT_NE(page->firstTipButton, nullptr);
    // Two children are the strip's two pages, which matches the "1/2" looked for below the dots.
    EXPECT_EQ(page->strip->GetChildCount(), 2) << "the catalogue's eighteen tips";
    const std::vector<uint8_t> before = DrawMenus();
    EXPECT_TRUE(SaveTestScreen(before, "help_tips.png"));
    EXPECT_GT(LitIn(before, page->firstTipButton), page->firstTipButton->width * page->firstTipButton->height / 4)
        << "the first tip's button is drawn";
    // Searches a column 40 pixels wide in the middle of the screen, from the lower edge of the
    // dots to the bottom.
    EXPECT_GT(Lit(before, width / 2 - 20, page->pageDots->y + page->pageDots->height, 40,
                  height - page->pageDots->y - page->pageDots->height),
              10)
        << "\"1/2\" under the dots";

    // Calls the button's handler directly, so the test does not depend on where the button lies on
    // the screen.
    HelpTipsMenuFrame::OnTipButton(page, page->firstTipButton);
    ASSERT_TRUE(page->IsTipShowing());
    for (int i = 0; i < 30; ++i)
        m->Update();
    const std::vector<uint8_t> shown = DrawMenus();
    EXPECT_TRUE(SaveTestScreen(shown, "help_tip_shown.png"));
    // The tip darkens the page around its panel and covers the first button.
    const HudTutorialTips* tips = FindHudTutorialTips();
    const int panelX = int(tips->panelRect[0]), panelY = int(tips->panelRect[1]);
    int changed = 0;
    // Compares a block of 190 by 50 pixels that starts 10 inside the panel's corner, and more than
    // half of its 9500 pixels must have changed.
    for (int y = panelY + 10; y < panelY + 60; ++y)
        for (int x = panelX + 10; x < panelX + 200; ++x)
        {
            // The rows of the picture run from the bottom up while y counts from the top, hence
            // the flip: at a height of 480, y 10 is row 469. Each pixel takes four bytes.
            const size_t i = (size_t(height - 1 - y) * width + x) * 4;
            changed += (before[i] != shown[i] || before[i + 1] != shown[i + 1] || before[i + 2] != shown[i + 2]) ? 1 : 0;
        }
    EXPECT_GT(changed, 50 * 190 / 2) << "the tip panel is drawn over the page";

    // A tap closes it; once faded the page looks as before.
    page->OnPointerDown(10, 10);
    page->OnPointerUp(10, 10);
    // The tip needs further updates to fade out after the tap; only then are its flag and the page
    // under it checked.
    for (int i = 0; i < 40; ++i)
        m->Update();
    EXPECT_FALSE(tips->showing);
    EXPECT_GT(LitIn(DrawMenus(), page->firstTipButton), page->firstTipButton->width * page->firstTipButton->height / 4);
}

TEST_F(HelpPagesScreenTest, TheHelpAndLanguagePagesShowTheirTextsAndFlags)
{
    ASSERT_TRUE(menu && menu->IsLoaded());
    StrMgr::SetLanguage(LANG_EN);
    ASSERT_NE(StrMgr::GetStringsTable(), nullptr) << "the generated texts";
    GetSettings().options.langIdx = 0;
    MenuManager* m = MenuManager::GetInstance();
    HelpMenuFrame* help = new HelpMenuFrame();
    m->ShowFrame(help, false);
    for (int i = 0; i < 48; ++i)
        m->Update();
    const std::vector<uint8_t> helpScreen = DrawMenus();
    EXPECT_TRUE(SaveTestScreen(helpScreen, "help_page.png"));
    // The cast is unchecked and relies on the strip's children being containers, one for each help
    // screen.
    MenuContainer* first = static_cast<MenuContainer*>(help->strip->GetChild(0));
    ASSERT_NE(first, nullptr);
    int textPixels = 0;
    // Only labels with a width are counted, so the lit pixels of pictures on the same screen
    // cannot pass for text.
    for (int i = 0; i < first->GetChildCount(); ++i)
        if (MenuItem* item = first->GetChild(i); dynamic_cast<SpriteLabel*>(item) && item->width > 0)
            textPixels += LitIn(helpScreen, item);
    EXPECT_GT(textPixels, 200) << "the first screen's title and introduction are drawn";
    // The introduction's lines stay inside the strip, which clips them.
    for (int i = 0; i < first->GetChildCount(); ++i)
        if (MenuItem* item = first->GetChild(i); dynamic_cast<SpriteLabel*>(item))
        {
            // A label reaching past the strip's right edge would have the ends of its lines cut
            // off.
            EXPECT_LE(item->x + item->width, help->strip->x + help->strip->width) << i;
        }

    LanguageMenuFrame* language = new LanguageMenuFrame();
    m->ShowFrame(language, false);
    for (int i = 0; i < 48; ++i)
        m->Update();
    const std::vector<uint8_t> flagsScreen = DrawMenus();
    EXPECT_TRUE(SaveTestScreen(flagsScreen, "language_page.png"));
    for (int i = 0; i < LanguageMenuFrame::kLanguageCount; ++i)
    {
        // reinterpret_cast does not adjust the address, so the flag's MenuItem part has to lie at
        // the very start of the object.
        const MenuItem* flag = reinterpret_cast<const MenuItem*>(language->flags[i]);
        ASSERT_GT(flag->width, 0) << i;
        EXPECT_GE(flag->x, 0) << i;
        EXPECT_LE(flag->x + flag->width, width) << i;
        // Each flag must lie fully within the screen's width, and more than a quarter of its area
        // must be lit.
        EXPECT_GT(LitIn(flagsScreen, flag), flag->width * flag->height / 4) << "flag " << i << " is drawn";
    }
}
