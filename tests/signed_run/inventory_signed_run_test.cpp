// The running game under Xvfb signed in against our game server (a new account registered through the login
// choice, holding bodies, guns and an engine, a purse set on the server), driven with xdotool at the items'
// rectangles: the side menu's inventory entry shows the wait indicator, then the body cards; the gun tab shows
// the guns; a tapped gun shows its details (chips, install and remove costs); sell and confirm, and after the
// refresh the top bar's money has grown by the sale and the tile is gone; the other gun's trade button opens the
// trade frame with that card, "body" and SPD chosen and posted lead back to the inventory without it, and the
// refresh that follows does not bring it back (the server holds a card on offer). Frames go to
// build/test_screens/inventory_signed_run_*.png.
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/CardDetailsPanel.h"
#include "Menus/CategoryCardPanel.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/InventoryMenuFrame.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/TradeMenuFrame.h"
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
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kInventoryRunWidth = 1280;
constexpr int kInventoryRunHeight = 720;
// The whole run may take this many passes, handed to BeginPass, while kInventoryRunStuckPasses
// limits the passes counted in a single step.
constexpr int kInventoryRunMaxPasses = 7000;
constexpr int kInventoryRunStuckPasses = 1500;
// The test expects exactly this amount just before the sale, so nothing earlier in the run may
// spend or earn money.
constexpr int kInventoryRunPurse = 1000;
constexpr int kGunCategory = 4; // the inventory's tabs: body, turret, tracks, engine, gun, ...
constexpr int kAddTradeCommand = 46;

// The steps stand in the order they are played: the probe moves on through Next, which takes only
// a journal text and no target, so a new step has to go in at its place in the sequence.
enum InventoryRunStep
{
    IR_MENU,
    IR_SIDE_MENU,
    IR_BODIES,
    IR_GUN_TAB,
    IR_TAP,
    IR_SELL,
    IR_CONFIRM,
    IR_SOLD,
    IR_TAP_OTHER,
    IR_TRADE,
    IR_PART,
    IR_STAT,
    IR_POST,
    IR_BACK,
    IR_DONE,
};

// What the probe sees while the game runs, kept for the test to judge afterwards. Counts and
// prices start at -1 so that a value never read differs from a real 0, which is the expected gun
// count after the trade is posted.
struct InventoryRun : GameRunSteps
{
    bool waitSeen = false;
    int bodyTiles = -1, bodiesOfBodyType = 0, gunTiles = -1;
    int chips = -1;
    bool costsShown = false;
    int salePrice = -1, moneyBefore = -1, moneyAfter = -1, gunTilesAfterSale = -1;
    // The two start at different values, 0 and -1, so an item that was never read cannot pass the
    // comparison of the offered card with the traded one.
    int tradedItem = 0, offeredItem = -1;
    std::string part, stat;
    bool backOnInventory = false;
    int gunTilesAfterPost = -1, gunTilesAfterRefresh = -1;
    bool tradedTileBack = false;
    std::vector<uint8_t> bodiesShot, soldShot, tradeShot, stuckShot;
};
// Global because the probe and the capture are handed to the run as plain functions without
// arguments.
InventoryRun g_inventory;

// Gives -1 when the tile, its card or the card's data is missing, so callers can count over tiles
// without checking each link.
int CardTypeOf(const CardButton* tile)
{
    const CardCfg* card = tile ? tile->GetCard() : nullptr;
    return card && card->cardData ? card->cardData->type : -1;
}

// Compares item ids, not kinds of card: both guns of the account are the same Gun_Single, and only
// the id tells the sold one from the traded one. A null panel gives false, and tiles without a
// card are passed over.
bool TileOfItem(const CategoryCardPanel* panel, int itemId)
{
    for (int i = 0; panel && i < panel->GetTileCount(); ++i)
        if (panel->GetTile(i)->GetCard() && panel->GetTile(i)->GetCard()->itemId == itemId)
            return true;
    return false;
}

// One pass of the script: it looks the frames up afresh, since they may not exist yet, and lets
// the current step act once its conditions hold. A step whose conditions fail does nothing and is
// tried again on the next pass.
void InventoryRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    InventoryRun& s = g_inventory;
    if (!s.BeginPass(params, kInventoryRunMaxPasses))
        return;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    InventoryMenuFrame* inventory = InventoryMenuFrame::GetInstanceIfAny();
    // Checked ahead of the step and without asking for idle, so a transition or a server command
    // that does not end is caught too. The step is then short of IR_DONE, which the test reports
    // with the journal.
    if (s.stepPasses > kInventoryRunStuckPasses)
    {
        s.QuitStuck(params, s.stuckShot);
        return;
    }
    // Watched on each pass outside the switch, because the steps act only when the download is
    // over and would miss the flag while it is up. Once seen it stays true.
    if (inventory && m && m->GetCurrentFrame() == inventory && inventory->waitingForInventory)
        s.waitSeen = true;
    // A click's release must have gone out before the next click starts. An open alert does not
    // count against idle, so the step after the confirmation checks for it itself; a true value
    // also proves that m is not null.
    const bool idle = s.stepPasses > 30 && m && !m->IsTransitionRunning() && s.press.pendingRelease.empty() &&
                      GetServerCommand()->IsSettled();
    MainMenuFrame* menu = MainMenuFrame::GetInstanceIfAny();
    TradeMenuFrame* trade = TradeMenuFrame::GetInstanceIfAny();
    CategoryCardPanel* panel = inventory ? inventory->GetCurrentPanel() : nullptr;
    CardDetailsPanel* details = inventory ? inventory->GetDetailsPanel() : nullptr;
    switch (s.step)
    {
    case IR_MENU:
        if (GameRunSettled(menu, s.press, s.stepPasses))
        {
            g_inventory.Click(menu->menuButton);
            g_inventory.Next("main menu");
        }
        break;
    case IR_SIDE_MENU:
        if (idle && menu && menu->IsSideMenuOnScreen() && menu->sideMenu->visible && s.stepPasses > 40)
        {
            // The entry at index 3 is the one that leads to the inventory, which the next step
            // waits for.
            g_inventory.Click(menu->sideEntries[3]);
            g_inventory.Next("side menu");
        }
        else if (idle && menu && m->GetCurrentFrame() == menu && !menu->IsSideMenuOnScreen() && s.stepPasses > 150)
            g_inventory.Click(menu->menuButton); // the click went unseen
        break;
    case IR_BODIES:
        if (GameRunSettled(inventory, s.press, s.stepPasses, 40) && !inventory->waitingForInventory && panel &&
            panel->GetTileCount() > 0)
        {
            // Shot may answer false, and the step then stays where it is for a later pass. The
            // counting comes after it so that bodiesOfBodyType, a running sum, is added up only
            // once.
            if (!g_inventory.Shot(s.bodiesShot))
                break;
            s.bodyTiles = panel->GetTileCount();
            for (int i = 0; i < panel->GetTileCount(); ++i)
                s.bodiesOfBodyType += CardTypeOf(panel->GetTile(i)) == CARD_BODY ? 1 : 0;
            g_inventory.Click(inventory->categoryTabs[kGunCategory]);
            g_inventory.Next("bodies");
        }
        break;
    case IR_GUN_TAB:
        // The category is checked because the body tab also has two tiles: the count alone would
        // not show whether the tab click had worked.
        if (idle && inventory->currentCategory == kGunCategory && panel && panel->GetTileCount() > 0 &&
            s.stepPasses > 40)
        {
            s.gunTiles = panel->GetTileCount();
            g_inventory.Click(panel->GetTile(0));
            g_inventory.Next("gun tab");
        }
        else if (idle && inventory->currentCategory != kGunCategory && s.stepPasses > 150)
            g_inventory.Click(inventory->categoryTabs[kGunCategory]);
        break;
    case IR_TAP:
        if (idle && details && details->GetCard() && details->sellButton->visible && s.stepPasses > 30)
        {
            s.chips = details->GetChipCount();
            // Both labels have to be visible and hold text, so an empty label counts as not shown.
            s.costsShown = details->installCostLabel && details->installCostLabel->visible &&
                           details->removeCostLabel && details->removeCostLabel->visible &&
                           details->installCostLabel->GetText() && details->installCostLabel->GetText()[0] &&
                           details->removeCostLabel->GetText() && details->removeCostLabel->GetText()[0];
            int price = 0, install = 0, remove = 0;
            // The price is worked out from the card, not read off the button, and becomes the
            // amount the money must grow by. The install and remove costs only fill the call here.
            CardDetailsPanel::ComputeCosts(*details->GetCard(), &price, &install, &remove);
            s.salePrice = price;
            // Read before the sell click, since the step after the confirmation recognises the
            // sale by a change from this value.
            s.moneyBefore = GetSettings().statistics.techPoints;
            g_inventory.Click(details->sellButton);
            g_inventory.Next("card tapped");
        }
        else if (idle && details && !details->GetCard() && s.stepPasses > 150 && panel && panel->GetTileCount() > 0)
            g_inventory.Click(panel->GetTile(0));
        break;
    case IR_SELL:
        // This step does not ask for idle: the alert is answered after 20 passes even if a
        // transition or a server command is still running.
        if (s.stepPasses > 20 && s.press.pendingRelease.empty() && m->IsAlertOpen() && m->GetAlert()->okButton)
        {
            g_inventory.Click(m->GetAlert()->okButton);
            g_inventory.Next("sell asked");
        }
        break;
    case IR_CONFIRM:
        // The sale counts as done when the alert is closed, one tile is gone (2 guns leave 1) and
        // the money differs. Any difference will do here, so a wrong amount still reaches the
        // test's exact comparison instead of stalling the run.
        if (idle && !m->IsAlertOpen() && panel && panel->GetTileCount() == s.gunTiles - 1 &&
            GetSettings().statistics.techPoints != s.moneyBefore && !inventory->waitingForInventory &&
            s.stepPasses > 60)
        {
            if (!g_inventory.Shot(s.soldShot))
                break;
            s.moneyAfter = GetSettings().statistics.techPoints;
            s.gunTilesAfterSale = panel->GetTileCount();
            g_inventory.Next("sold");
        }
        break;
    case IR_SOLD:
        if (idle && panel && panel->GetTileCount() > 0)
        {
            // One gun is left, so the first tile is the other gun. If this click goes unseen, the
            // next step makes it again.
            g_inventory.Click(panel->GetTile(0));
            g_inventory.Next("after the sale");
        }
        break;
    case IR_TAP_OTHER:
        if (idle && details && details->GetCard() && details->tradeButton->visible && details->tradeButton->enabled &&
            s.stepPasses > 30)
        {
            // The id is kept before the click leaves the inventory; the trade frame and both later
            // inventory looks are compared with it.
            s.tradedItem = details->GetCard()->itemId;
            g_inventory.Click(details->tradeButton);
            g_inventory.Next("other gun tapped");
        }
        else if (idle && details && !details->GetCard() && s.stepPasses > 150 && panel && panel->GetTileCount() > 0)
            g_inventory.Click(panel->GetTile(0));
        break;
    case IR_TRADE:
        if (GameRunSettled(trade, s.press, s.stepPasses, 40) && trade->partButtons.Length() >= 5)
        {
            // A missing tile or card is recorded as -1, which fails the test's comparison rather
            // than stopping the run here.
            s.offeredItem = trade->offeredTile && trade->offeredTile->GetCard() ? trade->offeredTile->GetCard()->itemId
                                                                                 : -1;
            g_inventory.Click(trade->partButtons[0]);
            g_inventory.Next("trade frame");
        }
        break;
    case IR_PART:
        // A set wantedPart shows that the part click was taken. More than one statistic button is
        // needed because the one at index 1 is pressed, which the test expects to be SPD.
        if (idle && trade->wantedPart && s.stepPasses > 20 && trade->statButtons.Length() > 1)
        {
            g_inventory.Click(trade->statButtons[1]);
            g_inventory.Next("part chosen");
        }
        else if (idle && !trade->wantedPart && s.stepPasses > 150)
            g_inventory.Click(trade->partButtons[0]);
        break;
    case IR_STAT:
        if (idle && trade->wantedStat && trade->postButton->enabled && s.stepPasses > 20)
        {
            // The picture and both choices are taken before the post click, because posting leads
            // away from this frame.
            if (!g_inventory.Shot(s.tradeShot))
                break;
            s.part = trade->wantedPart;
            s.stat = trade->wantedStat;
            g_inventory.Click(trade->postButton);
            g_inventory.Next("statistic chosen");
        }
        else if (idle && !trade->wantedStat && s.stepPasses > 150)
            g_inventory.Click(trade->statButtons[1]);
        break;
    case IR_POST:
        // This first look does not ask whether a download is running, so it shows the inventory as
        // it stands on return; the next step looks again once the download is over.
        if (GameRunSettled(inventory, s.press, s.stepPasses, 20) && panel)
        {
            s.backOnInventory = true;
            s.gunTilesAfterPost = panel->GetTileCount();
            s.tradedTileBack = TileOfItem(panel, s.tradedItem);
            g_inventory.Next("posted");
        }
        break;
    case IR_BACK:
        // The inventory downloads again on entry: after that refresh the offered card stays away.
        if (GameRunSettled(inventory, s.press, s.stepPasses, 90) && !inventory->waitingForInventory && panel)
        {
            s.gunTilesAfterRefresh = panel->GetTileCount();
            // An earlier sighting is kept: a tile seen right after posting still fails the test,
            // even if the refresh has removed it.
            s.tradedTileBack = s.tradedTileBack || TileOfItem(panel, s.tradedItem);
            g_inventory.Next("refreshed");
        }
        break;
    default:
        break;
    }
    s.QuitWhenDone(params, s.step == IR_DONE, kInventoryRunWidth, kInventoryRunHeight);
}

void InventoryRunCapture() { g_inventory.Capture(kInventoryRunWidth, kInventoryRunHeight); }
} // namespace

TEST(InventorySignedRun, CardsAreBrowsedSoldAndPutUpForTradeAgainstTheServer)
{
    // A fresh record, so results of an earlier run in the same process, such as a waitSeen already
    // true, cannot pass for this one's. It has to come before the sign-in fields are filled in
    // below.
    g_inventory = InventoryRun{};
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    if (!build)
        GTEST_SKIP() << "needs the build folder";
    // Two bodies, two guns and an engine.
    std::string catalogue;
    // The seed rises by one per card, from 40 to 44, so the two lines for the same body, and
    // likewise those for the gun, are not identical.
    int seed = 40;
    for (const char* name : {"T10_Body", "T10_Body", "Gun_Single", "Gun_Single", "Engine_Diesel"})
    {
        const int id = GameRunCardId(build, name);
        ASSERT_GT(id, 0) << name;
        catalogue += "card " + std::to_string(id) + " 1 " + std::to_string(seed++) + " 1\n";
    }
    GameRunServer server;
    ASSERT_TRUE(server.Start(catalogue, &why)) << why;
    g_inventory.signIn.address = "inventory.run@korvane.test";
    g_inventory.signIn.name = "Keeper";
    g_inventory.signIn.purse = kInventoryRunPurse;
    // The record only points at the local server, so the server has to live until the game run
    // below has ended.
    g_inventory.signIn.server = &server.server;

    const GameRunResult run = RunGameForTest("424379", kInventoryRunWidth, kInventoryRunHeight, &InventoryRunProbe,
                                             &InventoryRunCapture);
    const InventoryRun& s = g_inventory;
    const std::string journal = s.Journal();
    EXPECT_EQ(run.exitCode, 0);
    // The pictures are saved before the ASSERT on the last step, which leaves the test when it
    // fails; a stuck run thus still has its frames on disk.
    GameRunSaveShot(run.buildDir, kInventoryRunWidth, kInventoryRunHeight, "inventory_signed_run_bodies.png", s.bodiesShot);
    GameRunSaveShot(run.buildDir, kInventoryRunWidth, kInventoryRunHeight, "inventory_signed_run_sold.png", s.soldShot);
    GameRunSaveShot(run.buildDir, kInventoryRunWidth, kInventoryRunHeight, "inventory_signed_run_trade.png", s.tradeShot);
    GameRunSaveShot(run.buildDir, kInventoryRunWidth, kInventoryRunHeight, "inventory_signed_run_stuck.png", s.stuckShot);
    ASSERT_EQ(s.step, IR_DONE) << "reached: " << journal << " after " << s.passes << " passes\n"
                               << server.server.Log();
    std::printf("The inventory run took %d passes, %d sign-in clicks made again\n", s.passes, s.signIn.retries);

    EXPECT_TRUE(s.waitSeen) << "the wait indicator while the inventory downloads";
    EXPECT_EQ(s.bodyTiles, 2) << "the body cards first";
    EXPECT_EQ(s.bodiesOfBodyType, 2);
    EXPECT_EQ(s.gunTiles, 2) << "the gun tab";
    EXPECT_GT(s.chips, 0) << "the details' chips";
    EXPECT_TRUE(s.costsShown) << "install and remove costs";
    EXPECT_GT(s.salePrice, 0);
    EXPECT_EQ(s.moneyBefore, kInventoryRunPurse);
    // With the purse of 1000 and a price of 120, for example, the money afterwards has to be 1120.
    EXPECT_EQ(s.moneyAfter, s.moneyBefore + s.salePrice) << "the top bar's money grew by the sale";
    EXPECT_EQ(s.gunTilesAfterSale, 1);
    EXPECT_GT(s.tradedItem, 0);
    EXPECT_EQ(s.offeredItem, s.tradedItem) << "the trade frame shows that card";
    EXPECT_EQ(s.part, "body");
    EXPECT_EQ(s.stat, "SPD");
    EXPECT_TRUE(s.backOnInventory);
    // The gun tab goes from 2 to 1 with the sale and to 0 with the trade.
    EXPECT_EQ(s.gunTilesAfterPost, 0) << "the inventory without it";
    EXPECT_EQ(s.gunTilesAfterRefresh, 0);
    EXPECT_FALSE(s.tradedTileBack) << "the refresh does not bring the offered card back";
    // The post button is pressed once and, unlike the tab or tile clicks, has no repeat in the
    // probe, so a second command would come from the game itself.
    EXPECT_EQ(server.CountCommand(kAddTradeCommand), 1);
    // Asking for more than 200 colours rejects blank or nearly plain frames. The stuck picture is
    // left out, as a run that reached the end has not taken one.
    for (const std::vector<uint8_t>* shot : {&s.bodiesShot, &s.soldShot, &s.tradeShot})
        EXPECT_GT(GameRunCountColours(*shot), 200);
}
