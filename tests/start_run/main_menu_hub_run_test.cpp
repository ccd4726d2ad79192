// The running game under Xvfb from a plain start (fresh user, no start-up match), driven through the X server:
// the menu loading screen, the login choice and its Offline button, then the main menu: the top bar's centre
// pair with treats and market left and garage and inventory right, the bottom bar's caption, name, level 1,
// login, settings and quit (money, experience and badge hidden offline), sample_medium in the hangar with two
// dots and both arrows. The next arrow shows sample_light and lights the second dot; the tank panel answers
// alert 1547; Right and Left move along the top bar, Enter opens single player, Escape comes back. A second
// run on the same user folder still shows sample_light. Frames go to build/test_screens.
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameMap/Script/defs/SimpleTankDef.h"
#include "Game/GameModes/GameModeMenu.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/CustomControls/RankXpIndicator.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/SinglePlayerMenuFrames.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
// The size of the game window and of the frames read back. The centring checks measure against
// half the width, 640.
constexpr int kHubWidth = 1280;
constexpr int kHubHeight = 720;
// Ends a run that got stuck: the probe asks to quit at this pass with the step short of HUB_DONE,
// and the test then reports how far it came.
constexpr int kHubMaxPasses = 3000;
constexpr const char* kHubUser = "424283";

// The values are in the order the run goes through them, since HubNext only adds one. A new step
// belongs at the place where it happens, before HUB_DONE.
enum HubStep
{
    HUB_LOGIN,
    HUB_MENU,
    HUB_NEXT,
    HUB_PANEL_ALERT,
    HUB_ALERT_CLOSED,
    HUB_RIGHT,
    HUB_LEFT,
    HUB_ENTER,
    HUB_ESCAPE,
    HUB_DONE,
};

// What the two callbacks and the test body share. The callbacks take no arguments, so it lives in
// a global, and the test replaces it with a fresh one before the second run.
struct HubRun
{
    bool secondRun = false;
    // passes counts the whole run, while stepPasses starts again at 0 with each step and gives the
    // screen time to settle.
    int passes = 0, step = HUB_LOGIN, stepPasses = 0;
    GameRunPress press;
    std::vector<std::string> journal;
    bool loadingSeen = false;
    // The layout at the first sight of the main menu.
    bool pairCentred = false, leftPanel = false, rightPanel = false;
    bool bottomShown = false, onlineHidden = false, loginCentred = false;
    std::u16string name, level;
    // -1 marks a value not read yet, so that a step left out can't pass for a real count or page.
    int dots = -1, dotsAfter = -1, currentAfter = -1;
    bool arrows = false, hangarFollows = false;
    std::string classFirst, classAfter, classSecondRun;
    int panelAlert = -1;
    bool focusRight = false, focusLeft = false, pageOpened = false, backHome = false;
    // Set while a frame is wanted: it points at one of the two vectors below, and HubCapture fills
    // that one and sets it back to null.
    std::vector<uint8_t>* captureInto = nullptr;
    std::vector<uint8_t> menuShot, nextShot;
};
HubRun g_hub;

// Ends the current step. The journal gets the name of the step just done, so the failure message
// lists what was reached before the run stopped.
void HubNext(const char* what)
{
    g_hub.journal.push_back(what);
    ++g_hub.step;
    g_hub.stepPasses = 0;
}

// Presses the middle of the item, taking its position as window pixels: x 100 and width 50 give
// 125. The item must not be null.
void HubClick(const MenuItem* item)
{
    g_hub.press.Click(item->x + item->width / 2, item->y + item->height / 2, g_hub.passes);
}

// The class of the build the player has selected ("Light", "Medium", ...).
std::string SelectedClass()
{
    // A missing stack, class card or card data gives "none", which matches neither expected class,
    // so the test fails with a readable value instead of crashing.
    StackCfg* stack = GetSettings().GetSelectedStack();
    CardCfg* classCard = stack ? stack->GetClassCard() : nullptr;
    return classCard && classCard->cardData ? GetTankClassName(classCard->cardData->subtype) : "none";
}

// The tolerance is inclusive: with 2, 638 is near 640 and 637 is not.
bool Near(int a, int b, int tolerance) { return std::abs(a - b) <= tolerance; }

// A state machine that takes at most one step a pass. Each case waits until its screen is there,
// notes what the test checks later, then sends the input that leads to the next case. A case whose
// condition isn't met leaves the step alone and is tried again on the next pass.
void HubProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    HubRun& s = g_hub;
    ++s.passes;
    ++s.stepPasses;
    // Comes before settled is worked out, so that pendingRelease is read as this pass leaves it.
    s.press.Poll(s.passes);
    // Looked for on every pass, because the loading screen has no step of its own.
    if (GetCurrentScreen() == MenuLoadingScreen::GetInstance())
        s.loadingSeen = true;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    // True from the 21st pass of a step, once no transition runs and the last press has been
    // released. It also means that m isn't null, which the cases below rely on.
    const bool settled = s.stepPasses > 20 && m && !m->IsTransitionRunning() && s.press.pendingRelease.empty();
    MainMenuFrame* menu = MainMenuFrame::GetInstanceIfAny();
    switch (s.step)
    {
    case HUB_LOGIN:
    {
        LoginSelection* login = LoginSelection::GetInstanceIfAny();
        if (settled && GetCurrentScreen() == MenuScreen::GetInstance() && login && m->GetCurrentFrame() == login)
        {
            HubClick(login->offlineButton);
            HubNext("login choice");
        }
        break;
    }
    case HUB_MENU:
    {
        GameModeMenu* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode());
        // The hangar must already show a tank, or the frame captured below would lack it.
        if (!(settled && menu && m->GetCurrentFrame() == menu && hangar && hangar->GetShownTank()))
            break;
        if (s.secondRun)
        {
            // The second run only needs the selected class, so it jumps over the remaining steps
            // and sends no further clicks.
            s.classSecondRun = SelectedClass();
            s.step = HUB_DONE;
            break;
        }
        // Asks for the frame and stays in this step. HubCapture fills menuShot, and a later pass
        // finds it filled and goes on, so the picture is taken before the arrow is clicked.
        if (s.menuShot.empty())
        {
            s.captureInto = &s.menuShot;
            break;
        }
        const SpriteButton* sp = menu->singlePlayerButton;
        const SpriteButton* on = menu->onlineButton;
        // The first test wants the two buttons to touch within 2 pixels, the second wants the
        // middle of the pair within 3 of 640. Buttons 140 wide at x 500 and 640 pass: 640 against
        // 640, and (500 + 780) / 2 = 640.
        s.pairCentred = sp && on && Near(sp->x + sp->width, on->x, 2) && Near((sp->x + on->x + on->width) / 2, kHubWidth / 2, 3);
        // Treats may overlap market by one pixel, but market must end before the single player
        // button starts. The right side mirrors this.
        s.leftPanel = sp && menu->treatsButton->x + menu->treatsButton->width <= menu->marketButton->x + 1 &&
                      menu->marketButton->x + menu->marketButton->width < sp->x;
        s.rightPanel = on && menu->garageButton->x > on->x + on->width &&
                       menu->inventoryButton->x >= menu->garageButton->x + menu->garageButton->width - 1;
        s.bottomShown = menu->captionLabel->visible && menu->nameLabel->visible && menu->levelButton->visible &&
                        menu->loginButton->visible && menu->settingsButton->visible && menu->quitButton->visible;
        s.onlineHidden = !menu->currencyLabel->visible && !menu->xpLabel->visible && !menu->rankBadge->visible;
        s.loginCentred = Near(menu->loginButton->x + menu->loginButton->width / 2, kHubWidth / 2, 3);
        s.name = menu->nameLabel->GetText();
        // A null text becomes an empty string, as a u16string can't be assigned from a null
        // pointer.
        s.level = menu->levelButton->GetShownText() ? menu->levelButton->GetShownText() : u"";
        s.dots = menu->pageIndicator->pageCount;
        s.arrows = menu->previousArrow->visible && menu->nextArrow->visible;
        s.classFirst = SelectedClass();
        HubClick(menu->nextArrow);
        HubNext("main menu");
        break;
    }
    case HUB_NEXT:
        // The index counts from 0, so 1 means that the click on the arrow has moved the menu to
        // the second build.
        if (settled && menu && menu->tankIndex == 1)
        {
            if (s.nextShot.empty())
            {
                s.captureInto = &s.nextShot;
                break;
            }
            s.classAfter = SelectedClass();
            GameModeMenu* hangar = dynamic_cast<GameModeMenu*>(GetCurrentGameMode());
            StackCfg* selected = GetSettings().GetSelectedStack();
            // Compares the stack in the hangar with the selected one by ID, after checking each
            // link of the chain for null.
            s.hangarFollows = hangar && selected && hangar->GetShownTank() && hangar->GetShownDef() &&
                              hangar->GetShownDef()->GetStack() &&
                              hangar->GetShownDef()->GetStack()->GetUniqueID() == selected->GetUniqueID();
            s.dotsAfter = menu->pageIndicator->pageCount;
            s.currentAfter = menu->pageIndicator->currentPage;
            const MenuItem* cover = menu->tankInfoPanel->cover;
            char where[128];
            // The panel's place and size go into the journal, so a click that opened no alert can
            // be traced. HubNext copies the text, so the local buffer is enough.
            std::snprintf(where, sizeof(where), "next arrow (panel %d,%d %dx%d shown %d)", cover->x, cover->y,
                          cover->width, cover->height, int(menu->tankInfoPanel->visible));
            HubClick(cover);
            HubNext(where);
        }
        break;
    case HUB_PANEL_ALERT:
        if (settled && m->IsAlertOpen())
        {
            // Read before OK is clicked, while the alert is still open.
            s.panelAlert = m->lastAlertId;
            HubClick(m->GetAlert()->okButton);
            HubNext("tank panel");
        }
        break;
    case HUB_ALERT_CLOSED:
        if (settled && !m->IsAlertOpen())
        {
            // Gives the keys a known start, whatever the mouse clicks left focused: Right must
            // then reach online, and Left must come back.
            menu->SetFocus(menu->singlePlayerButton, nullptr);
            s.press.Key("Right", s.passes);
            HubNext("alert closed");
        }
        break;
    case HUB_RIGHT:
        if (settled)
        {
            s.focusRight = menu->focusedItem == menu->onlineButton;
            s.press.Key("Left", s.passes);
            HubNext("right");
        }
        break;
    case HUB_LEFT:
        if (settled)
        {
            s.focusLeft = menu->focusedItem == menu->singlePlayerButton;
            // Enter acts on the focused button, so the page opens only if Left really returned to
            // single player.
            s.press.Key("Return", s.passes);
            HubNext("left");
        }
        break;
    case HUB_ENTER:
        // The instance is checked first, since two null pointers would otherwise compare equal.
        if (settled && SinglePlayerSelMenuFrame::GetInstanceIfAny() &&
            m->GetCurrentFrame() == SinglePlayerSelMenuFrame::GetInstanceIfAny())
        {
            s.pageOpened = true;
            s.press.Key("Escape", s.passes);
            HubNext("single player");
        }
        break;
    case HUB_ESCAPE:
        if (settled && m->GetCurrentFrame() == menu)
        {
            s.backHome = true;
            HubNext("back");
        }
        break;
    default: break;
    }
    if (s.step == HUB_DONE || s.passes >= kHubMaxPasses)
        RequestQuit(params);
}

// Serves one request and clears it, so each request reads a single frame.
void HubCapture()
{
    if (!g_hub.captureInto)
        return;
    GameRunReadFrame(*g_hub.captureInto, kHubWidth, kHubHeight);
    g_hub.captureInto = nullptr;
}

void SaveShot(const std::filesystem::path& buildDir, const char* name, const std::vector<uint8_t>& rgba)
{
    if (rgba.empty())
        return;
    std::filesystem::create_directories(buildDir / "test_screens");
    // The flip setting is global in stb_image_write, so it is put back to 0 after the write for
    // other users in this process.
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png((buildDir / "test_screens" / name).c_str(), kHubWidth, kHubHeight, 4, rgba.data(),
                             kHubWidth * 4),
              0);
    stbi_flip_vertically_on_write(0);
}
} // namespace

TEST(MainMenuHubRun, TheLoginChoiceLeadsToTheHubWhoseArrowsChooseTheBuildAcrossRestarts)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    // A fresh user whose folder stays for the second run.
    char exe[512] = {};
    // readlink writes no terminating zero. The zeroed buffer and the size less one keep the path
    // terminated.
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    // Goes up two levels from the test program: for build/tests/run this gives build/save/424283.
    const std::filesystem::path userFolder =
        std::filesystem::path(exe).parent_path().parent_path() / "save" / kHubUser;
    std::error_code ec;
    std::filesystem::remove_all(userFolder, ec);
    // As in a new process: the client neither offline nor signed in (an earlier run here may have left it
    // offline).
    GetServerCommand()->SetOffline(false);
    const GameRunResult run = RunGameForTest(kHubUser, kHubWidth, kHubHeight, &HubProbe, &HubCapture, true);
    std::string journal;
    for (const std::string& j : g_hub.journal)
        journal += j + "; ";
    EXPECT_EQ(run.exitCode, 0);
    // Stops the test here if the run didn't finish, as the values checked below would only be
    // defaults.
    ASSERT_EQ(g_hub.step, HUB_DONE) << "reached: " << journal << " passes " << g_hub.passes;
    EXPECT_TRUE(g_hub.loadingSeen);
    EXPECT_TRUE(g_hub.pairCentred) << "single player and online side by side at the centre";
    EXPECT_TRUE(g_hub.leftPanel) << "treats and market left of them";
    EXPECT_TRUE(g_hub.rightPanel) << "garage and inventory right of them";
    EXPECT_TRUE(g_hub.bottomShown);
    EXPECT_TRUE(g_hub.onlineHidden) << "money, experience and badge hidden offline";
    EXPECT_TRUE(g_hub.loginCentred);
    EXPECT_EQ(g_hub.name, GetSettings().options.GetPlayerDisplayName());
    EXPECT_EQ(g_hub.level, u"1");
    EXPECT_EQ(g_hub.dots, 2);
    EXPECT_TRUE(g_hub.arrows);
    EXPECT_EQ(g_hub.classFirst, "Medium") << "sample_medium first";
    EXPECT_EQ(g_hub.classAfter, "Light") << "the next arrow shows sample_light";
    EXPECT_EQ(g_hub.currentAfter, 1) << "the second dot lit";
    EXPECT_TRUE(g_hub.hangarFollows) << "the hangar shows the build chosen";
    EXPECT_EQ(g_hub.panelAlert, MainMenuFrame::kTextOffline);
    EXPECT_TRUE(g_hub.focusRight);
    EXPECT_TRUE(g_hub.focusLeft);
    EXPECT_TRUE(g_hub.pageOpened);
    EXPECT_TRUE(g_hub.backHome);
    // Both frames are saved now because g_hub is replaced below, which drops them.
    SaveShot(run.buildDir, "main_menu_hub_run.png", g_hub.menuShot);
    SaveShot(run.buildDir, "main_menu_hub_run_next.png", g_hub.nextShot);

    // The same user again: the choice survived the restart. A new process would start with the client neither
    // offline nor signed in, so the login choice is asked again.
    GetServerCommand()->SetOffline(false);
    g_hub = HubRun();
    // Set after the reset, which would clear it.
    g_hub.secondRun = true;
    const GameRunResult again = RunGameForTest(kHubUser, kHubWidth, kHubHeight, &HubProbe, &HubCapture, true);
    EXPECT_EQ(again.exitCode, 0);
    EXPECT_EQ(g_hub.step, HUB_DONE) << "passes " << g_hub.passes;
    EXPECT_EQ(g_hub.classSecondRun, "Light");
    std::filesystem::remove_all(userFolder, ec);
}
