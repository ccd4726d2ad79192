// The running game under Xvfb signed in against our game server (a new account registered through the login
// choice, a purse set on the server), driven with xdotool at the items' rectangles: the main menu's market shows
// its three bands (the chests, the special chest, the server's card offers with the regeneration countdown); a
// card offer, its confirmation and confirm end in the bought message with the money less by its price; the chest
// of number 2, confirmed, opens the received-cards display, which turns the build's cards over and then zooms the
// tank in; a drag across the tank turns it, and the action button closes the display back onto the market. The
// server answered one card and one chest purchase. Frames go to build/test_screens/market_signed_run_*.png.
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/CardsDisplayMenuFrame.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MarketMenuFrame.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"
#include "support/GameRunSignIn.h"


#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kMarketRunWidth = 1280;
constexpr int kMarketRunHeight = 720;
constexpr int kMarketRunMaxPasses = 6000;
constexpr int kMarketRunPurse = 6000;
constexpr int kBuyCardCommand = 63, kBuyChestCommand = 62;

enum MarketRunStep
{
    MR_MENU,
    MR_MARKET,
    MR_OFFER_PANEL,
    MR_CARD_BOUGHT,
    MR_CHEST_PANEL,
    MR_DISPLAY,
    MR_DRAG,
    MR_DRAGGED,
    MR_CLOSED,
    MR_DONE,
};

struct MarketRun : GameRunSteps
{
    // The market at first sight.
    int chests = -1, specialChests = -1, cardOffers = -1;
    bool countdownShown = false;
    // The card purchase.
    int moneyBefore = -1, offerPrice = -1, moneyAfterCard = -1, offersAfter = -1;
    std::u16string message;
    // The chest of number 2 and the display.
    int chestPrice = -1, moneyAfterChest = -1;
    int displayCards = 0, displayTurned = 0;
    bool cardsTurnedBeforeTank = false, tankShown = false;
    int tanksDrawn = 0;
    float yawBefore = 0.0f, yawAfter = 0.0f;
    int dragAt = 0, dragX = 0, dragY = 0, dragWidth = 0;
    int actionClicks = 0;
    bool backOnMarket = false;
    std::vector<uint8_t> marketShot, boughtShot, tankShot;
};
MarketRun g_market;

// The market's clicks leave the step's pass count running.
void MarketRunClick(const MenuItem* item) { g_market.Click(item, false); }

ChestHolder* ChestOfNumber(MarketMenuFrame* market, int number)
{
    for (ChestHolder* tile : market->chestHolders)
        if (tile->GetEntry() && tile->GetEntry()->chestNumber == number)
            return tile;
    return nullptr;
}

void MarketRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    MarketRun& s = g_market;
    if (!s.BeginPass(params, kMarketRunMaxPasses))
        return;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    const bool idle = s.stepPasses > 20 && m && !m->IsTransitionRunning() && s.press.pendingRelease.empty();
    MainMenuFrame* menu = MainMenuFrame::GetInstanceIfAny();
    MarketMenuFrame* market = MarketMenuFrame::GetInstanceIfAny();
    CardsDisplayMenuFrame* display = CardsDisplayMenuFrame::GetInstanceIfAny();
    switch (s.step)
    {
    case MR_MENU:
        if (GameRunSettled(menu, s.press, s.stepPasses))
        {
            MarketRunClick(menu->marketButton);
            g_market.Next("main menu");
        }
        break;
    case MR_MARKET:
        if (!(GameRunSettled(market, s.press, s.stepPasses, 40) && !market->waitingForOffers &&
              market->cardOffers.Length() > 0))
        {
            // The button's click went unseen: again.
            if (menu && m->GetCurrentFrame() == menu && s.stepPasses > 150 && s.press.pendingRelease.empty())
            {
                MarketRunClick(menu->marketButton);
                s.stepPasses = 0;
            }
            break;
        }
        if (!g_market.Shot(s.marketShot))
            break;
        s.chests = s.specialChests = 0;
        for (ChestHolder* tile : market->chestHolders)
        {
            const bool special = tile->parent == market->specialChestBand;
            s.chests += !special && tile->parent == market->chestBand ? 1 : 0;
            s.specialChests += special ? 1 : 0;
        }
        s.cardOffers = market->cardOffers.Length();
        s.countdownShown = market->regenLabel && market->regenLabel->visible && market->regenTime > 0.0f;
        MarketRunClick(market->cardOffers[0]);
        g_market.Next("market");
        break;
    case MR_OFFER_PANEL:
        if (idle && market->confirmPanel->visible && market->selectedOffer && s.stepPasses > 30)
        {
            s.moneyBefore = MarketCurrency();
            s.offerPrice = market->selectedOffer->price;
            MarketRunClick(market->confirmPanel->confirmButton);
            g_market.Next("card offer");
        }
        break;
    case MR_CARD_BOUGHT:
        if (idle && !market->waitingForPurchase && market->message[0] && GetServerCommand()->IsSettled())
        {
            if (!g_market.Shot(s.boughtShot))
                break;
            s.message = market->message;
            s.moneyAfterCard = MarketCurrency();
            s.offersAfter = market->cardOffers.Length();
            g_market.Next("card bought");
        }
        break;
    case MR_CHEST_PANEL:
        // The message box gone (two seconds of frames), the big chest.
        if (idle && market->messageTime <= 0.0f && !market->confirmPanel->visible && s.stepPasses > 30)
        {
            if (ChestHolder* big = ChestOfNumber(market, 2))
            {
                s.chestPrice = big->GetEntry()->price;
                MarketRunClick(big);
                s.stepPasses = 0;
            }
        }
        if (idle && market->confirmPanel->visible && market->selectedOffer && s.stepPasses > 30 &&
            market->selectedOffer->chestNumber == 2)
        {
            MarketRunClick(market->confirmPanel->confirmButton);
            g_market.Next("chest confirmed");
        }
        break;
    case MR_DISPLAY:
        if (!display || m->GetOverlayFrame() != display)
            break;
        if (!s.tankShown)
        {
            int turned = 0;
            for (CardButton* card : display->cardButtons)
                turned += card && card->revealed ? 1 : 0;
            if (!display->tankVisible && turned > 0)
            {
                s.displayCards = display->cardButtons.Length();
                s.displayTurned = turned;
                s.cardsTurnedBeforeTank = turned == display->cardButtons.Length();
            }
            s.tankShown = display->tankVisible;
        }
        if (display->tankVisible && display->zoom <= 0.0f && display->tanksDrawn > 0 && idle)
        {
            if (!g_market.Shot(s.tankShot))
                break;
            s.tanksDrawn = display->tanksDrawn;
            s.moneyAfterChest = MarketCurrency();
            s.yawBefore = display->yaw;
            int rx = 0, ry = 0, rw = 0, rh = 0;
            display->TankRect(rx, ry, rw, rh);
            s.dragX = rx + rw / 2;
            s.dragY = ry + rh / 2;
            s.dragWidth = rw;
            GameRunXdo("mousemove --window %1 " + std::to_string(s.dragX) + " " + std::to_string(s.dragY) +
                           " mousedown 1",
                       true);
            s.dragAt = s.passes;
            g_market.Next("tank shown");
        }
        break;
    case MR_DRAG:
    {
        // The pointer moves right across the tank a step every few passes, then lets go.
        const int k = (s.passes - s.dragAt) / 4;
        if ((s.passes - s.dragAt) % 4 == 0 && k >= 1 && k <= 4)
            GameRunXdo("mousemove --window %1 " + std::to_string(s.dragX + k * s.dragWidth / 16) + " " +
                       std::to_string(s.dragY));
        if (k >= 6)
        {
            GameRunXdo("mouseup 1");
            g_market.Next("dragged");
        }
        break;
    }
    case MR_DRAGGED:
        if (idle && display && s.stepPasses > 10 && !display->dragging && display->actionButton->visible)
        {
            s.yawAfter = display->yaw;
            MarketRunClick(display->actionButton);
            ++s.actionClicks;
            g_market.Next("turned");
        }
        break;
    case MR_CLOSED:
        if (!idle)
            break;
        if (m->GetOverlayFrame() == nullptr && m->overlayQueue.IsEmpty() && m->GetCurrentFrame() == market)
        {
            s.backOnMarket = true;
            g_market.Next("closed");
        }
        else if (display && m->GetOverlayFrame() == display && display->actionButton->visible && s.stepPasses > 90)
        {
            // Another build, or the click went unseen.
            MarketRunClick(display->actionButton);
            ++s.actionClicks;
            s.stepPasses = 0;
        }
        break;
    default:
        break;
    }
    s.QuitWhenDone(params, s.step == MR_DONE, kMarketRunWidth, kMarketRunHeight);
}

void MarketRunCapture() { g_market.Capture(kMarketRunWidth, kMarketRunHeight); }
} // namespace

TEST(MarketSignedRun, TheMarketSellsACardOfferAndTheBigChestWhoseTankTheDisplayShowsAndTurns)
{
    g_market = MarketRun{};
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const char* build = std::getenv("KORVANE_BUILD_DIR");
    if (!build)
        GTEST_SKIP() << "needs the build folder";
    // The catalogue: a medium tank's five parts (the market's card offers and the chests' cards) and the medium
    // sample build (the big chest's tank).
    const std::string stack = GameRunSampleStack(build, "sample_medium");
    ASSERT_FALSE(stack.empty()) << "the generated sample build";
    std::string catalogue;
    int seed = 40;
    for (const char* name : {"T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single"})
    {
        const int id = GameRunCardId(build, name);
        ASSERT_GT(id, 0) << name;
        catalogue += "card " + std::to_string(id) + " 1 " + std::to_string(seed++) + " 1\n";
    }
    catalogue += "build " + stack + "\n";
    GameRunServer server;
    ASSERT_TRUE(server.Start(catalogue, &why)) << why;
    g_market.signIn.address = "market.run@korvane.test";
    g_market.signIn.name = "Trader";
    g_market.signIn.purse = kMarketRunPurse;
    g_market.signIn.server = &server.server;

    const GameRunResult run =
        RunGameForTest("424377", kMarketRunWidth, kMarketRunHeight, &MarketRunProbe, &MarketRunCapture);
    const MarketRun& s = g_market;
    const std::string journal = s.Journal();
    EXPECT_EQ(run.exitCode, 0);
    GameRunSaveShot(run.buildDir, kMarketRunWidth, kMarketRunHeight, "market_signed_run.png", s.marketShot);
    GameRunSaveShot(run.buildDir, kMarketRunWidth, kMarketRunHeight, "market_signed_run_bought.png", s.boughtShot);
    GameRunSaveShot(run.buildDir, kMarketRunWidth, kMarketRunHeight, "market_signed_run_tank.png", s.tankShot);
    ASSERT_EQ(s.step, MR_DONE) << "reached: " << journal << " after " << s.passes << " passes\n" << server.server.Log();
    std::printf("The market run took %d passes, %d sign-in clicks made again\n", s.passes, s.signIn.retries);

    EXPECT_GT(s.signIn.userId, 0);
    EXPECT_EQ(s.chests, 3) << "two plain chests and the big one in the first band";
    EXPECT_EQ(s.specialChests, 1) << "the special chest in the middle band";
    EXPECT_EQ(s.cardOffers, 3) << "the server's card offers";
    EXPECT_TRUE(s.countdownShown) << "the regeneration countdown";

    EXPECT_EQ(s.moneyBefore, kMarketRunPurse) << "the purse set on the server";
    EXPECT_GT(s.offerPrice, 0);
    EXPECT_EQ(s.moneyAfterCard, s.moneyBefore - s.offerPrice) << "less money by the offer's price";
    EXPECT_EQ(s.offersAfter, 2) << "the bought offer's tile went";
    EXPECT_EQ(s.message, std::u16string(MenuManager::TextOfId(MarketMenuFrame::kTextBought)));

    EXPECT_GT(s.displayCards, 0) << "the display laid the build's cards out";
    EXPECT_TRUE(s.cardsTurnedBeforeTank) << s.displayTurned << " of " << s.displayCards << " turned";
    EXPECT_TRUE(s.tankShown);
    EXPECT_GT(s.tanksDrawn, 0) << "the tank drawn";
    EXPECT_EQ(s.moneyAfterChest, s.moneyAfterCard - s.chestPrice) << "the chest's price paid";
    // A sixteenth of the width to the right each step, four steps: a quarter of the width, an eighth of a turn
    // (the whole width is half a turn), whatever the first moves the game saw.
    EXPECT_GT(s.yawAfter - s.yawBefore, 0.2f) << "the drag turned the tank";
    EXPECT_LT(s.yawAfter - s.yawBefore, float(M_PI) / 4.0f + 0.05f);
    EXPECT_TRUE(s.backOnMarket) << "the action button closed the display onto the market";

    EXPECT_EQ(server.CountCommand(kBuyCardCommand), 1);
    EXPECT_EQ(server.CountCommand(kBuyChestCommand), 1);
    for (const std::vector<uint8_t>* shot : {&s.marketShot, &s.boughtShot, &s.tankShot})
        EXPECT_GT(GameRunCountColours(*shot), 200);
}
