// The running game under Xvfb signed in against our game server (a new account registered through the login
// choice, holding a body, two guns and an engine), driven with xdotool at the items' rectangles: a gun is put up
// for trade from the inventory page (part "body", statistic SPD); the main menu's treats button shows the daily
// page with the account's six messages and the offer; a press on the draw message's text opens the card-pack
// table, which deals, shuffles and turns a tapped card over, and its action button leads back to the page
// without that message; the offer's trade button opens the quick trade, whose OK trades the gun for the body
// card it lists; back in the main menu the trade box shows the lost gun and the won body card, and OK
// dismisses it with both lists emptied. Frames go to build/test_screens/daily_signed_run_*.png.
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/CardDetailsPanel.h"
#include "Menus/CategoryCardPanel.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/DailyPageFrames.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/InventoryMenuFrame.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/TradeMenuFrame.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"
#include "support/GameRunSignIn.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The same size goes to the launch, the capture, the final quit and the saving of the pictures, so
// it is kept in one place and the four cannot disagree.
constexpr int kDailyRunWidth = 1280;
constexpr int kDailyRunHeight = 720;
constexpr int kDailyRunMaxPasses = 9000;
// Counted within one step, while the limit above is for the whole run. A step that hangs therefore
// ends after 1501 passes with a picture, well before 9000 passes are used up.
constexpr int kDailyRunStuckPasses = 1500;
// An index into categoryTabs that is also compared with currentCategory, so it has to follow the
// order of the tabs.
constexpr int kGunCategory = 4; // the inventory's tabs: body, turret, tracks, engine, gun, ...
constexpr int kTradeCardsCommand = 47;

// Next() is given only a label and no target, so the order here is the order of the run. A new
// step belongs at the place where it happens, with its own case in DailyRunProbe, and DS_DONE
// stays last.
enum DailyRunStep
{
    DS_MENU,
    DS_SIDE_MENU,
    DS_INVENTORY,
    DS_GUN_TAB,
    DS_TAP,
    DS_TRADE,
    DS_PART,
    DS_STAT,
    DS_POSTED,
    DS_BACK_TO_MENU,
    DS_PAGE,
    DS_DEAL,
    DS_TURN,
    DS_DRAWN,
    DS_AFTER_DRAW,
    DS_QUICK,
    DS_TRADED,
    DS_BOX,
    DS_DISMISSED,
    DS_DONE,
};

// What the probe saw, kept until the game has quit and the test can compare it. The start values
// are ones the checks refuse, so a step that never recorded anything cannot pass by accident:
// counts begin at -1 where 0 could be a real answer, and flags begin opposite to what is expected.
struct DailyRun : GameRunSteps
{
    int offeredItem = 0, offeredCardId = 0;
    int messages = -1, offerRows = -1;
    bool tasksShown = false;
    // Also a latch: below zero means the deal has not been counted yet, so only the first pass
    // that sees the cards dealt writes it.
    int dealt = -1;
    bool shuffled = false;
    int turned = 0, turnTaps = 0;
    int messagesAfterDraw = -1;
    // Starts true because the test expects false.
    bool drawMessageLeft = true;
    bool backOnPage = false;
    int candidates = -1, candidateCardId = 0;
    bool rowGone = false, noOffersText = false;
    int boxPages = -1, lostCardId = 0, wonCardId = 0;
    bool boxGone = false;
    // Zero is the expected result for both, so -1 is what tells "never read" from "emptied".
    int lostLeft = -1, wonLeft = -1;
    std::vector<uint8_t> pageShot, drawShot, quickShot, boxShot, stuckShot;
};
// Global because the probe and the capture are handed to the run as plain functions without an
// argument that could carry state.
DailyRun g_daily;

// The list can hold children that are not offers, such as the text shown when there are none, so
// each child's type is tested instead of taking child 0. Gives null for a missing page, a missing
// list or a list without offers.
const TradeItem* FirstOfferRow(const TreatMenuFrame* treats)
{
    if (!treats || !treats->offersList)
        return nullptr;
    for (int i = 0; i < treats->offersList->GetChildCount(); ++i)
        if (auto* row = dynamic_cast<const TradeItem*>(treats->offersList->GetChild(i)))
            return row;
    return nullptr;
}

// Counts offers and not children: a list holding only the "no offers" text has one child and gives
// 0. A missing page or list also gives 0, so callers check separately that the page is there.
int OfferRows(const TreatMenuFrame* treats)
{
    int rows = 0;
    for (int i = 0; treats && treats->offersList && i < treats->offersList->GetChildCount(); ++i)
        rows += dynamic_cast<const TradeItem*>(treats->offersList->GetChild(i)) ? 1 : 0;
    return rows;
}

// The first panel of the type wins. Null means either that there is no such message or that the
// page or its message list does not exist, so a null result proves the message gone only while the
// page is known to be up.
SysMessagePanel* PanelOfType(const TreatMenuFrame* treats, SysMessageType type)
{
    if (!treats || !treats->messages)
        return nullptr;
    for (SysMessagePanel* panel : treats->messages->panels)
        if (panel->type == type)
            return panel;
    return nullptr;
}

// One call handles one step. Each case waits until the screen is ready, records what the test will
// check, clicks, and calls Next(); until then it breaks and looks again on a later pass. Several
// steps have a second branch that clicks again when the screen has not changed after a long wait.
// Results are recorded before the click that leaves the screen holding them.
void DailyRunProbe()
{
    // Without window parameters the call returns before BeginPass.
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    DailyRun& s = g_daily;
    if (!s.BeginPass(params, kDailyRunMaxPasses))
        return;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    // This comes before the switch, so a stuck run ends here whatever step it is in, and stuckShot
    // keeps what was on screen at that moment.
    if (s.stepPasses > kDailyRunStuckPasses)
    {
        s.QuitStuck(params, s.stuckShot);
        return;
    }
    ServerCommand* client = GetServerCommand();
    // Quiet enough to click: the step is more than 30 passes old, no transition is running, no
    // press still waits for its release and the server client is settled. It also proves m is not
    // null, which is why cases that test idle first use m freely.
    const bool idle = s.stepPasses > 30 && m && !m->IsTransitionRunning() && s.press.pendingRelease.empty() &&
                      client->IsSettled();
    MainMenuFrame* menu = MainMenuFrame::GetInstanceIfAny();
    InventoryMenuFrame* inventory = InventoryMenuFrame::GetInstanceIfAny();
    TradeMenuFrame* trade = TradeMenuFrame::GetInstanceIfAny();
    TreatMenuFrame* treats = TreatMenuFrame::GetInstanceIfAny();
    GambleMenuFrame* gamble = GambleMenuFrame::GetInstanceIfAny();
    CategoryCardPanel* panel = inventory ? inventory->GetCurrentPanel() : nullptr;
    CardDetailsPanel* details = inventory ? inventory->GetDetailsPanel() : nullptr;
    // The overlay test matters because the card table and the trade box are overlays: the daily
    // page can still be the current frame beneath the table.
    const bool onPage = treats && m && m->GetCurrentFrame() == treats && !m->GetOverlayFrame();
    switch (s.step)
    {
    // --- a gun put up for trade from the inventory page ---
    case DS_MENU:
        if (GameRunSettled(menu, s.press, s.stepPasses))
        {
            s.Click(menu->menuButton);
            s.Next("main menu");
        }
        break;
    case DS_SIDE_MENU:
        if (idle && menu && menu->IsSideMenuOnScreen() && menu->sideMenu->visible && s.stepPasses > 40)
        {
            // This entry leads to the inventory, which the next step waits for.
            s.Click(menu->sideEntries[3]);
            s.Next("side menu");
        }
        else if (idle && menu && m->GetCurrentFrame() == menu && !menu->IsSideMenuOnScreen() && s.stepPasses > 150)
            s.Click(menu->menuButton); // the click went unseen
        break;
    case DS_INVENTORY:
        // The frame can be up before its contents are, so the tab is clicked only once the
        // inventory request is over and the current panel has tiles.
        if (GameRunSettled(inventory, s.press, s.stepPasses, 40) && !inventory->waitingForInventory && panel &&
            panel->GetTileCount() > 0)
        {
            s.Click(inventory->categoryTabs[kGunCategory]);
            s.Next("inventory");
        }
        break;
    case DS_GUN_TAB:
        if (idle && inventory->currentCategory == kGunCategory && panel && panel->GetTileCount() > 0 &&
            s.stepPasses > 40)
        {
            // Both guns in the catalogue share one card id, so the later check of the card holds
            // whichever of them is the first tile.
            s.Click(panel->GetTile(0));
            s.Next("gun tab");
        }
        else if (idle && inventory->currentCategory != kGunCategory && s.stepPasses > 150)
            s.Click(inventory->categoryTabs[kGunCategory]);
        break;
    case DS_TAP:
        if (idle && details && details->GetCard() && details->tradeButton->visible && details->tradeButton->enabled &&
            s.stepPasses > 30)
        {
            // Read before the click, because the trade button leads to another frame. The item id
            // names this one gun, while the card id names its kind and is what the trade box is
            // later compared with.
            s.offeredItem = details->GetCard()->itemId;
            s.offeredCardId = details->GetCard()->cardId;
            s.Click(details->tradeButton);
            s.Next("gun tapped");
        }
        else if (idle && details && !details->GetCard() && s.stepPasses > 150 && panel && panel->GetTileCount() > 0)
            s.Click(panel->GetTile(0));
        break;
    case DS_TRADE:
        // The length is checked before indexing, so no click goes to a button that has not been
        // built.
        if (GameRunSettled(trade, s.press, s.stepPasses, 40) && trade->partButtons.Length() >= 5)
        {
            s.Click(trade->partButtons[0]);
            s.Next("trade frame");
        }
        break;
    case DS_PART:
        // A wanted part shows that the click on it was taken. The length must be above 1 because
        // the button used is at index 1.
        if (idle && trade->wantedPart && s.stepPasses > 20 && trade->statButtons.Length() > 1)
        {
            s.Click(trade->statButtons[1]);
            s.Next("part chosen");
        }
        else if (idle && !trade->wantedPart && s.stepPasses > 150)
            s.Click(trade->partButtons[0]);
        break;
    case DS_STAT:
        // A chosen statistic alone is not enough: the post button must be enabled too, or the
        // click would do nothing.
        if (idle && trade->wantedStat && trade->postButton->enabled && s.stepPasses > 20)
        {
            s.Click(trade->postButton);
            s.Next("statistic chosen");
        }
        else if (idle && !trade->wantedStat && s.stepPasses > 150)
            s.Click(trade->statButtons[1]);
        break;
    case DS_POSTED:
        // Posting leads back to the inventory, so the step waits for that frame to settle again,
        // for its request to finish and for the back button to show.
        if (GameRunSettled(inventory, s.press, s.stepPasses, 60) && !inventory->waitingForInventory &&
            inventory->backButton && inventory->backButton->visible)
        {
            s.Click(inventory->backButton, true, true);
            s.Next("posted");
        }
        break;
    // --- the daily page ---
    case DS_BACK_TO_MENU:
        if (GameRunSettled(menu, s.press, s.stepPasses, 40) && !m->GetOverlayFrame() && menu->treatsButton &&
            menu->treatsButton->visible)
        {
            s.Click(menu->treatsButton, true, true);
            s.Next("back in the main menu");
        }
        break;
    case DS_PAGE:
        // Asking for an offer row here makes the step wait until the offer posted earlier is
        // listed. If it never appears, the run ends as stuck on this step instead of failing later
        // at the trade.
        if (!(GameRunSettled(treats, s.press, s.stepPasses, 60) && !m->GetOverlayFrame() && !treats->waiting &&
              treats->messages && !treats->messages->busy && FirstOfferRow(treats)))
            break;
        // When Shot() gives false, nothing is recorded or clicked and the next pass tries again.
        // The picture thus shows the page before the draw message is pressed.
        if (!s.Shot(s.pageShot))
            break;
        s.messages = treats->messages->panels.Length();
        s.tasksShown = treats->tasksList && treats->tasksList->visible;
        s.offerRows = OfferRows(treats);
        // Without a draw message there is no click and no Next(), so the step runs into the stuck
        // limit.
        if (SysMessagePanel* draw = PanelOfType(treats, SYS_MESSAGE_DRAW))
        {
            s.Click(draw->textLabel);
            s.Next("daily page");
        }
        break;
    case DS_DEAL:
        // The card-pack table over the page: dealt face up, turned down, gathered and shuffled.
        if (gamble && m->GetOverlayFrame() == gamble && gamble->dealt && s.dealt < 0)
            s.dealt = gamble->cardButtons.Length();
        // A separate test and not an else, so the count above and the move to the next step can
        // happen in the same pass.
        if (gamble && m->GetOverlayFrame() == gamble && gamble->shuffleDone && s.stepPasses > 20 &&
            s.press.pendingRelease.empty())
        {
            s.shuffled = true;
            s.Next("dealt and shuffled");
        }
        break;
    case DS_TURN:
        if (!(gamble && m->GetOverlayFrame() == gamble))
            break;
        // Checked before any tap, so tapping stops as soon as the table may be closed. The count
        // then takes in each card lying face up, whether or not a tap turned it, which is why the
        // test asks only for at least one.
        if (gamble->canClose && gamble->actionButton && gamble->actionButton->visible)
        {
            for (const CardButton* card : gamble->cardButtons)
                s.turned += card->revealed ? 1 : 0;
            s.Next("cards turned");
            break;
        }
        // A tap on the next card still face down, and again a while later when it went unseen.
        if (s.press.pendingRelease.empty() && s.stepPasses > 40)
            for (CardButton* card : gamble->cardButtons)
                if (!card->revealed && card->enabled && card->IsAnimDone())
                {
                    // Counts clicks and not cards, repeats included. It is only printed at the
                    // end, never checked.
                    ++s.turnTaps;
                    s.Click(card);
                    // Leaves only the loop over the cards, so one pass makes one tap. With the
                    // first of three cards already revealed, the second is the one tapped, unless
                    // it is disabled or still moving.
                    break;
                }
        break;
    case DS_DRAWN:
        if (gamble && m->GetOverlayFrame() == gamble && s.stepPasses > 30 && s.press.pendingRelease.empty())
        {
            // The picture has to come before the click, which takes the table away.
            if (!s.Shot(s.drawShot))
                break;
            s.Click(gamble->actionButton);
            s.Next("draw shown");
        }
        break;
    case DS_AFTER_DRAW:
        if (onPage && idle && s.stepPasses > 40 && !treats->messages->busy)
        {
            s.backOnPage = true;
            // The page must not be busy when this is read, or the claimed message might still be
            // counted. The test expects 6 - 1 = 5.
            s.messagesAfterDraw = treats->messages->panels.Length();
            s.drawMessageLeft = PanelOfType(treats, SYS_MESSAGE_DRAW) != nullptr;
            if (const TradeItem* row = FirstOfferRow(treats))
            {
                s.Click(row->tradeButton);
                s.Next("back on the page");
            }
        }
        else if (gamble && m->GetOverlayFrame() == gamble && s.stepPasses > 200 && s.press.pendingRelease.empty())
            s.Click(gamble->actionButton); // the click went unseen
        break;
    // --- the quick trade ---
    case DS_QUICK:
    {
        QuickTradePanel* quick = treats ? treats->quickTrade : nullptr;
        SelectionMenuFrame* selection = quick ? quick->selection : nullptr;
        // The panel can exist before its offers do, so besides the panel and its selection the
        // step wants waiting to be over, OK visible and at least one tile.
        if (quick && !quick->waiting && selection && selection->GetOkButton() &&
            selection->GetOkButton()->visible && selection->GetTileCount() > 0 && idle && s.stepPasses > 40)
        {
            if (!s.Shot(s.quickShot))
                break;
            s.candidates = selection->GetTileCount();
            // With no tile selected the id stays 0, which cannot match the body card because the
            // test requires that id to be above 0.
            if (selection->GetSelectedTile() && selection->GetSelectedTile()->GetCard())
                s.candidateCardId = selection->GetSelectedTile()->GetCard()->cardId;
            s.Click(selection->GetOkButton());
            s.Next("quick trade");
        }
        else if (onPage && !treats->quickTrade && idle && s.stepPasses > 200)
        {
            if (const TradeItem* row = FirstOfferRow(treats))
                s.Click(row->tradeButton); // the click went unseen
        }
        break;
    }
    case DS_TRADED:
        // The trade counts as finished when the panel is gone, no traded item is pending and the
        // list has no offers. Since onPage guarantees the page, the count of 0 cannot come from a
        // missing page.
        if (onPage && idle && !treats->quickTrade && !treats->tradedItem && OfferRows(treats) == 0 &&
            s.stepPasses > 40)
        {
            s.rowGone = true;
            // Exactly one child, and that a label: this tells the "no offers" text from a list
            // that is simply empty.
            s.noOffersText = treats->offersList->GetChildCount() == 1 &&
                             dynamic_cast<SpriteLabel*>(treats->offersList->GetChild(0)) != nullptr;
            s.Click(treats->backButton, true, true);
            s.Next("traded");
        }
        break;
    // --- the trade box in the main menu ---
    case DS_BOX:
    {
        TradeBox* box = TradeBox::GetInstanceIfAny();
        // The page count above 0 is what makes pages[0] below valid.
        if (menu && m->GetCurrentFrame() == menu && box && m->GetOverlayFrame() == box && box->GetPageCount() > 0 &&
            !m->IsTransitionRunning() && s.press.pendingRelease.empty() && s.stepPasses > 40)
        {
            if (!s.Shot(s.boxShot))
                break;
            s.boxPages = box->GetPageCount();
            const TradePage* page = box->pages[0];
            // A tile without a card gives -1, while 0 means this step was never reached. Neither
            // can equal a real card id.
            s.lostCardId = page->leftTile->GetCard() ? page->leftTile->GetCard()->cardId : -1;
            s.wonCardId = page->rightTile->GetCard() ? page->rightTile->GetCard()->cardId : -1;
            s.Click(box->okButton);
            s.Next("trade box");
        }
        break;
    }
    case DS_DISMISSED:
        if (menu && m->GetCurrentFrame() == menu && !m->GetOverlayFrame() && s.stepPasses > 30 &&
            s.press.pendingRelease.empty())
        {
            s.boxGone = true;
            // Held over both reads, so the two lengths belong to the same moment. The lock is
            // released at the end of this block.
            CriticalSectionLock lock(client->GetDataLock());
            s.lostLeft = client->GetLostCards().Length();
            s.wonLeft = client->GetWonCards().Length();
            s.Next("dismissed");
        }
        else if (TradeBox* box = TradeBox::GetInstanceIfAny();
                 box && m->GetOverlayFrame() == box && s.stepPasses > 200 && s.press.pendingRelease.empty())
            s.Click(box->okButton); // the click went unseen
        break;
    default:
        break;
    }
    // Reached on each pass that got as far as the switch, as the cases leave by break. When the
    // last step calls Next("dismissed"), the condition is already true in that same call.
    s.QuitWhenDone(params, s.step == DS_DONE, kDailyRunWidth, kDailyRunHeight);
}

void DailyRunCapture() { g_daily.Capture(kDailyRunWidth, kDailyRunHeight); }
} // namespace

TEST(DailySignedRun, ADrawIsTurnedOverAnOfferIsTradedByQuickTradeAndTheTradeBoxShowsThePair)
{
    // Clears what an earlier run in the same process left behind. It has to come before the
    // sign-in fields are filled in, or it would wipe them.
    g_daily = DailyRun{};
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    if (!build)
        GTEST_SKIP() << "needs the build folder";
    // A body, two guns and an engine; the body card is the one a trade for a body offers.
    const int body = GameRunCardId(build, "T10_Body");
    const int gun = GameRunCardId(build, "Gun_Single");
    const int engine = GameRunCardId(build, "Engine_Diesel");
    // Stops here when a card name gave no usable id, before the ids are written into the catalogue
    // and used as expected values.
    ASSERT_GT(body, 0);
    ASSERT_GT(gun, 0);
    ASSERT_GT(engine, 0);
    // Plain text, one entry a line. If the body's id were 12, its lines would read "card 12 1 40
    // 1" and "part 12 body". The gun has two card lines differing only in 41 and 42, which makes
    // them two separate items of the same card.
    const std::string catalogue = "card " + std::to_string(body) + " 1 40 1\n" + "card " + std::to_string(gun) +
                                  " 1 41 1\n" + "card " + std::to_string(gun) + " 1 42 1\n" + "card " +
                                  std::to_string(engine) + " 1 43 1\n" + "part " + std::to_string(body) +
                                  " body\n" + "part " + std::to_string(gun) + " gun\n";
    GameRunServer server;
    ASSERT_TRUE(server.Start(catalogue, &why)) << why;
    g_daily.signIn.address = "daily.run@korvane.test";
    g_daily.signIn.name = "Trader";
    // Only a pointer is kept, so the server must outlive the run. It does, being a local of this
    // test that is declared before the game starts.
    g_daily.signIn.server = &server.server;

    // A panel without a background draws nothing and reports nothing.
    GameRunAssertCounter panelReports("menu_controls/MenuPanel");
    const GameRunResult run =
        RunGameForTest("424412", kDailyRunWidth, kDailyRunHeight, &DailyRunProbe, &DailyRunCapture);
    const DailyRun& s = g_daily;
    const std::string journal = s.Journal();
    // EXPECT and not ASSERT, so that a bad exit code still lets the pictures below be written.
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(panelReports.Count(), 0) << "assertions of the menu panels while the pages were drawn";
    GameRunSaveShot(run.buildDir, kDailyRunWidth, kDailyRunHeight, "daily_signed_run_page.png", s.pageShot);
    GameRunSaveShot(run.buildDir, kDailyRunWidth, kDailyRunHeight, "daily_signed_run_draw.png", s.drawShot);
    GameRunSaveShot(run.buildDir, kDailyRunWidth, kDailyRunHeight, "daily_signed_run_quick.png", s.quickShot);
    GameRunSaveShot(run.buildDir, kDailyRunWidth, kDailyRunHeight, "daily_signed_run_box.png", s.boxShot);
    GameRunSaveShot(run.buildDir, kDailyRunWidth, kDailyRunHeight, "daily_signed_run_stuck.png", s.stuckShot);
    // Placed after the pictures are saved, so an unfinished run still leaves them to look at. The
    // checks below make sense only for a complete run, hence the ASSERT, and its message carries
    // the journal and the server's log to show where it stopped.
    ASSERT_EQ(s.step, DS_DONE) << "reached: " << journal << " after " << s.passes << " passes\n"
                               << server.server.Log();
    std::printf("The daily run took %d passes, %d sign-in clicks made again, %d taps on the table\n", s.passes,
                s.signIn.retries, s.turnTaps);

    EXPECT_GT(s.offeredItem, 0);
    EXPECT_EQ(s.offeredCardId, gun) << "a gun put up for trade";
    EXPECT_EQ(s.messages, 6) << "a new account's six messages";
    EXPECT_TRUE(s.tasksShown) << "the day's tasks";
    EXPECT_EQ(s.offerRows, 1) << "the offer posted from the inventory";
    EXPECT_EQ(s.dealt, 3) << "the draw of three cards";
    EXPECT_TRUE(s.shuffled);
    EXPECT_GE(s.turned, 1) << "a tapped card turned over";
    EXPECT_TRUE(s.backOnPage) << "the action button leads back to the page";
    EXPECT_EQ(s.messagesAfterDraw, 5);
    EXPECT_FALSE(s.drawMessageLeft) << "the draw's message is claimed";
    EXPECT_EQ(s.candidates, 1) << "the catalogue's body card";
    EXPECT_EQ(s.candidateCardId, body);
    EXPECT_TRUE(s.rowGone) << "the traded offer's row goes";
    EXPECT_TRUE(s.noOffersText);
    // Counted at the server, so it shows that pressing OK sent the trade once, and not only that
    // the row went from the page.
    EXPECT_EQ(server.CountCommand(kTradeCardsCommand), 1);
    EXPECT_EQ(s.boxPages, 1) << "one lost and won pair";
    EXPECT_EQ(s.lostCardId, gun) << "the gun given";
    EXPECT_EQ(s.wonCardId, body) << "the body card taken";
    EXPECT_TRUE(s.boxGone) << "OK dismisses the box";
    EXPECT_EQ(s.lostLeft, 0);
    EXPECT_EQ(s.wonLeft, 0);
    // Guards against blank frames: a picture of a single colour would count 1. stuckShot is left
    // out because it is taken only when a step hangs.
    for (const std::vector<uint8_t>* shot : {&s.pageShot, &s.drawShot, &s.quickShot, &s.boxShot})
        EXPECT_GT(GameRunCountColours(*shot), 200);
}
