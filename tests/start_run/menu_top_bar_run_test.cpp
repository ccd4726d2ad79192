// The running game under Xvfb from its start, driven with xdotool: the main menu shows the top bar's profile
// block (the player's name, money, experience and rank badge); a click on the menu button slides the side
// menu in with its seven entries, a second click slides it out; Escape still opens and closes the quit
// overlay. The open side menu is saved as build/test_screens/menu_top_bar_run.png.
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/CustomControls/RankXpIndicator.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MetaGameTutorial.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kTopBarRunWidth = 960;
constexpr int kTopBarRunHeight = 540;
constexpr int kTopBarRunMaxPasses = 2500;

// The order of the entries is the script of the run: TopBarNext moves on by adding one, so each
// step must directly precede the one that follows it in time, with TOP_DONE last.
enum TopBarRunStep
{
    TOP_WAIT_MENU,
    TOP_CLICK_OPEN,
    TOP_WAIT_OPEN,
    TOP_CLICK_CLOSE,
    TOP_WAIT_CLOSED,
    TOP_ESCAPE_OPEN,
    TOP_ESCAPE_CLOSE,
    TOP_DONE,
};

// Carries the state between passes and out to the test: TopBarProbe fills it while the game runs,
// TopBarCapture adds the picture, and the test body checks it after the run returns.
struct TopBarRun
{
    int passes = 0;
    int step = TOP_WAIT_MENU;
    int stepPasses = 0;
    bool captureOpen = false, openCaptured = false;
    std::vector<uint8_t> openRgba;
    std::u16string nameShown, nameStored, moneyShown, xpShown;
    // Starts at -2, which is also stored when the menu has no badge, so the test's check for a
    // level of at least 0 fails if the main menu step was never reached.
    int badgeLevel = -2;
    bool tutorialIdle = false; // the meta-game tutorial made for a new player, no step running
    int entriesInside = 0;
    int entriesBox[4] = {}; // x, y, w, h of the entries together, and the top bar's height
    int topBarHeight = 0;
    std::vector<std::string> journal;
    GameRunPress press;
};
TopBarRun g_topBarRun;

// Records the step just finished and starts the next one. Setting stepPasses back to 0 makes the
// next step wait out its settling passes afresh.
void TopBarNext(const char* what)
{
    g_topBarRun.journal.push_back(what);
    ++g_topBarRun.step;
    g_topBarRun.stepPasses = 0;
}

// Clicks the middle of the item, so an item at x 40 with width 100 is pressed at x 90. The current
// pass number goes along because the probe polls the same press object with that count.
void TopBarClick(const MenuItem* item)
{
    g_topBarRun.press.Click(item->x + item->width / 2, item->y + item->height / 2, g_topBarRun.passes);
}

void TopBarKey(const char* key) { g_topBarRun.press.Key(key, g_topBarRun.passes); }

// Runs one pass of a state machine. Each step waits until the menus show the effect of the
// previous input, then sends the next input or just moves on, so no input is sent before the last
// one has been seen to work. Both counters advance before the early return for the login choice,
// so passes spent there count too.
void TopBarProbe()
{
    TopBarRun& s = g_topBarRun;
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++s.passes;
    ++s.stepPasses;
    s.press.Poll(s.passes);
    if (GameRunChooseOffline(s.press, s.passes))
        return;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    MainMenuFrame* menu = MainMenuFrame::GetInstance();
    QuitGameOverlay* quit = QuitGameOverlay::GetInstance();
    // True from the 21st pass of a step, which keeps a step from acting on the state left from
    // just before its input.
    const bool settled = s.stepPasses > 20;
    const bool sideResting = menu->sideMenu && menu->sideMenu->IsAnimDone();
    switch (s.step)
    {
    case TOP_WAIT_MENU:
        if (GetCurrentScreen() == MenuScreen::GetInstance() && m && m->GetCurrentFrame() == menu &&
            !m->IsTransitionRunning() && settled)
        {
            // The values are copied here because the test body compares them after the run. A
            // missing label gives an empty text, which the name check then reports.
            s.nameShown = menu->nameLabel ? menu->nameLabel->GetText() : u"";
            s.nameStored = GetSettings().options.GetPlayerDisplayName();
            s.moneyShown = menu->currencyLabel ? menu->currencyLabel->GetText() : u"";
            s.xpShown = menu->xpLabel ? menu->xpLabel->GetText() : u"";
            s.badgeLevel = menu->rankBadge ? menu->rankBadge->level : -2;
            s.tutorialIdle = GetMetaGameTutorial() && !GetMetaGameTutorial()->IsRunning();
            TopBarClick(menu->menuButton);
            TopBarNext("menu");
        }
        break;
    case TOP_CLICK_OPEN:
        // Passes as soon as the side menu counts as on screen; the next step waits for the slide
        // itself to end.
        if (settled && menu->IsSideMenuOnScreen())
            TopBarNext("sliding in");
        break;
    case TOP_WAIT_OPEN:
        if (settled && sideResting && menu->sideMenu->visible)
        {
            // This block runs again on each pass until the frame has been captured, so the count
            // restarts from zero instead of adding up over passes.
            s.entriesInside = 0;
            const ResizableSpriteButton* first = menu->sideEntries[0];
            const ResizableSpriteButton* last = menu->sideEntries[BaseMenuFrame::kSideEntryCount - 1];
            s.entriesBox[0] = first->x;
            s.entriesBox[1] = first->y;
            s.entriesBox[2] = first->width;
            // The height spans from the top of the first entry to the bottom of the last: with the
            // first at y 60 and the last at y 300 and 40 high, it is 280.
            s.entriesBox[3] = last->y + last->height - first->y;
            s.topBarHeight = menu->topBar->height;
            // An entry counts when it is visible, starts no further left than the side menu's
            // width from the right edge, and ends within the window's height.
            for (ResizableSpriteButton* entry : menu->sideEntries)
                s.entriesInside += entry && entry->visible && entry->x >= kTopBarRunWidth - menu->sideMenu->width &&
                                           entry->y + entry->height <= kTopBarRunHeight ? 1 : 0;
            // Asks TopBarCapture for a frame. The click that closes the menu waits for a later
            // pass, once openCaptured is set, so the picture is taken while the menu is still
            // open.
            s.captureOpen = true;
            if (s.openCaptured)
            {
                TopBarClick(menu->menuButton);
                TopBarNext("open");
            }
        }
        break;
    case TOP_CLICK_CLOSE:
        if (settled && !menu->IsSideMenuOnScreen())
            TopBarNext("sliding out");
        break;
    case TOP_WAIT_CLOSED:
        if (settled && sideResting && !menu->sideMenu->visible)
        {
            TopBarKey("Escape");
            TopBarNext("closed");
        }
        break;
    case TOP_ESCAPE_OPEN:
        if (settled && quit->IsVisible())
        {
            TopBarKey("Escape");
            TopBarNext("quit shown");
        }
        break;
    case TOP_ESCAPE_CLOSE:
        if (settled && !quit->IsVisible())
            TopBarNext("quit closed");
        break;
    default: break;
    }
    // The pass limit ends a run that is stuck in a step. The step is then short of TOP_DONE, and
    // the test fails with the journal of the steps reached.
    if (s.step == TOP_DONE || s.passes >= kTopBarRunMaxPasses)
        RequestQuit(params);
}

// Reads the frame once, after the probe has asked for it; later calls return at once, so the
// picture is not overwritten while the menu slides out.
void TopBarCapture()
{
    TopBarRun& s = g_topBarRun;
    if (!s.captureOpen || s.openCaptured)
        return;
    s.openCaptured = true;
    s.openRgba.resize(size_t(kTopBarRunWidth) * kTopBarRunHeight * 4);
    // Rows are packed without padding, so the buffer of 960 * 540 * 4 = 2073600 bytes can be
    // indexed directly by row and column.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kTopBarRunWidth, kTopBarRunHeight, GL_RGBA, GL_UNSIGNED_BYTE, s.openRgba.data());
}

// Bright pixels (any channel above 150) in a box, y from the top.
int TopBarBright(const std::vector<uint8_t>& rgba, int bx, int by, int bw, int bh)
{
    int n = 0;
    for (int y = by; y < by + bh; ++y)
        for (int x = bx; x < bx + bw; ++x)
        {
            // GL stores the bottom row first, so y is turned over: y 0 reads row 539 and y 539
            // reads row 0. The box must lie inside the window, as nothing here clips it.
            const uint8_t* p = &rgba[(size_t(kTopBarRunHeight - 1 - y) * kTopBarRunWidth + x) * 4];
            n += (p[0] > 150 || p[1] > 150 || p[2] > 150) ? 1 : 0;
        }
    return n;
}
} // namespace

TEST(MenuTopBarRun, TheMainMenuShowsTheProfileAndSlidesTheSideMenu)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const GameRunResult run =
        RunGameForTest("424261", kTopBarRunWidth, kTopBarRunHeight, &TopBarProbe, &TopBarCapture);
    EXPECT_EQ(run.exitCode, 0);
    std::string journal;
    for (const std::string& line : g_topBarRun.journal)
        journal += line + "; ";
    EXPECT_EQ(g_topBarRun.step, TOP_DONE) << "reached: " << journal << " after " << g_topBarRun.passes << " passes";
    QuitGameOverlay::ResetInstance();

    EXPECT_FALSE(g_topBarRun.nameShown.empty());
    EXPECT_EQ(g_topBarRun.nameShown, g_topBarRun.nameStored) << "the player's name";
    // The sign must be followed by exactly one more character: in a text of 6 characters, " $" has
    // to start at index 3.
    EXPECT_EQ(g_topBarRun.moneyShown.find(u" $"), g_topBarRun.moneyShown.size() - 3) << "money";
    EXPECT_NE(g_topBarRun.xpShown.find(u" XP"), std::u16string::npos) << "experience";
    EXPECT_GE(g_topBarRun.badgeLevel, 0) << "the rank badge shows a level";
    EXPECT_TRUE(g_topBarRun.tutorialIdle) << "a new player's menus have the tutorial, idle at the main menu";
    EXPECT_EQ(g_topBarRun.entriesInside, 7) << "the seven entries on screen";
    // Stops the test when no frame was taken, since the pixel counts below index into the buffer.
    ASSERT_TRUE(g_topBarRun.openCaptured);
    // The open side menu's entries are drawn at the right edge; the top bar's labels at the top.
    const int* box = g_topBarRun.entriesBox;
    ASSERT_GT(box[2], 0);
    ASSERT_GT(box[3], 0);
    // More than a tenth of the box must be bright: for a box of 200 by 280 that is over 5600
    // pixels.
    EXPECT_GT(TopBarBright(g_topBarRun.openRgba, box[0], box[1], box[2], box[3]), box[2] * box[3] / 10);
    EXPECT_GT(TopBarBright(g_topBarRun.openRgba, 40, 0, kTopBarRunWidth - 40, g_topBarRun.topBarHeight), 100);
    std::filesystem::create_directories(run.buildDir / "test_screens");
    // The picture is stored bottom row first, so it is flipped for the PNG. The setting is global
    // to the image writer and is put back afterwards, or later writes in the process would be
    // flipped too.
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png((run.buildDir / "test_screens" / "menu_top_bar_run.png").c_str(), kTopBarRunWidth,
                             kTopBarRunHeight, 4, g_topBarRun.openRgba.data(), kTopBarRunWidth * 4),
              0);
    stbi_flip_vertically_on_write(0);
}
