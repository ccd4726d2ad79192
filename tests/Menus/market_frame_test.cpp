// The market frame and its purchase confirmation panel with the generated data (cards, texts, the chest
// sheet) and the stand-in transport: the offers of the client's market cache fill the bands, the countdown
// follows the card offers, the tiles and the panel keep their own copies of the offers, purchases take the
// right tile and ask for what they should, and the panel describes a chest's cards.
#include "Menus/MenuTestKit.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/CardsDisplayMenuFrame.h"
#include "Menus/MarketMenuFrame.h"
#include "Menus/OfflineMenus.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/utils/Clock.h"
#include "support/ServerStub.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Offer
{
    bool isCard;
    int id;     // card id, or the chest's id
    int number; // chest number (chests)
    int price;
    int count; // cards in a chest
    int q[5];  // quality counts of a chest
    int level = 1;
    int quality = 1;
    const char* name = nullptr;
};

Offer Card(int id, int price, int level = 1, int quality = 1)
{
    return {true, id, 0, price, 1, {}, level, quality, nullptr};
}
Offer Chest(int number, int price, const char* name, int count = 3, int q0 = 2, int q1 = 1)
{
    return {false, 90 + number, number, price, count, {q0, q1, 0, 0, 0}, 0, 0, name};
}

std::u16string T(int id)
{
    return MenuManager::TextOfId(id);
}

class MarketTest : public MenuTest
{
  protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        ASSERT_TRUE(folders.UseGeneratedPakAlone()) << "the generated pak holds the cards, texts and sheets";
        StrMgr::Reset();
        StrMgr::SetLanguage(LANG_EN);
        ASSERT_NE(StrMgr::GetStringsTable(), nullptr);
        GetSettings().SetDefaults();
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        KelvoInventory::SetDiskCacheDisabled(true);
        StartMenusSignedIn(7);
        for (int i = 0; i < CardDataMgr::GetInstance().GetCount() && cardIds.size() < 3; ++i)
            if (CardDataCfg* data = CardDataMgr::GetInstance().At(i); data && data->prob > 0.0f)
                cardIds.push_back(data->id);
        ASSERT_GE(cardIds.size(), 2u) << "the sample cards";
        manager = MenuManager::GetInstance();
        SetMoney(10000);
    }
    void TearDown() override
    {
        GetServerCommand()->WaitForWorker();
        TakeStubRequests();
        MenuTest::TearDown();
        KelvoInventory::Destroy();
        KelvoInventory::SetDiskCacheDisabled(false);
        GetProfile()->ResetForTests();
        ServerCommand* client = GetServerCommand();
        {
            CriticalSectionLock lock(client->GetDataLock());
            PlayerRequests::ClearMarketEntries();
        }
        client->ResetForTests();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
        StrMgr::Reset();
        GetSettings().SetDefaults();
    }
    static void SetMoney(int amount) { GetSettings().statistics.techPoints = amount; }

    // The client's market cache as a generic-info job leaves it: chests in front (the last one read first),
    // then the cards in order.
    static void FillCache(const std::vector<Offer>& offers, float regenSeconds)
    {
        ServerCommand* client = GetServerCommand();
        CriticalSectionLock lock(client->GetDataLock());
        PlayerRequests::ClearMarketEntries();
        client->SetMarketRegenTime(regenSeconds > 0.0f ? GetTimeSeconds() + regenSeconds : -1.0f);
        for (const Offer& o : offers)
        {
            auto* e = new DbMarketEntry();
            e->isCard = o.isCard;
            e->id = o.id;
            e->price = o.price;
            e->level = o.level;
            e->quality = o.quality;
            e->seed = 5;
            if (o.isCard)
            {
                client->GetMarketEntries().Add(e);
                continue;
            }
            e->chestNumber = o.number;
            e->bgFrame = 1;
            e->cardCount = o.count;
            std::copy(o.q, o.q + 5, e->qualityCounts);
            if (o.name)
            {
                e->chestName = new char[strlen(o.name) + 1];
                strcpy(e->chestName, o.name);
            }
            client->GetMarketEntries().Insert(0, e);
        }
    }
    // The market entered (its generic-info request run by the stand-in), then the answer with these offers.
    MarketMenuFrame* Open(const std::vector<Offer>& offers, float regenSeconds = 600.0f)
    {
        MarketMenuFrame* market = GetMarketMenuFrame();
        if (manager->GetCurrentFrame() != market)
            manager->ShowFrame(market, false);
        else
            market->OnEnter(); // entered again, as a regeneration does
        EXPECT_EQ(manager->GetCurrentFrame(), market);
        EXPECT_TRUE(market->waitingForOffers);
        const std::vector<std::string> asked = TakeStubCommandNames();
        EXPECT_NE(std::find(asked.begin(), asked.end(), "GENERIC_INFO"), asked.end());
        FillCache(offers, regenSeconds);
        market->OnGenericInfo();
        EXPECT_FALSE(market->waitingForOffers);
        return market;
    }

    std::vector<int> cardIds;
    MenuManager* manager = nullptr;
};
} // namespace

// Without card offers the countdown sits centred under text 1518; with some at the band's top right; without a
// regeneration time it is hidden.
TEST_F(MarketTest, TheCountdownFollowsTheCardOffersAndHidesWithoutARegenerationTime)
{
    const struct
    {
        int cards;
        float regen;
        bool shown;
    } cases[] = {{0, 100.0f, true}, {2, 100.0f, true}, {2, -1.0f, false}};
    for (const auto& c : cases)
    {
        std::vector<Offer> offers = {Chest(3, 100, "a")};
        for (int i = 0; i < c.cards; ++i)
            offers.push_back(Card(cardIds[size_t(i)], 100));
        MarketMenuFrame* market = Open(offers, c.regen);
        ASSERT_EQ(market->cardOffers.Length(), c.cards);
        const MenuPanel* band = market->cardBand;
        SpriteLabel* label = market->regenLabel;
        if (c.cards == 0)
        {
            EXPECT_TRUE(market->noCardsLabel->visible);
            EXPECT_EQ(label->flags, uint32_t(MENU_ALIGN_HCENTER | MENU_ALIGN_VCENTER));
            EXPECT_EQ(label->baseX, band->width / 2);
            EXPECT_EQ(label->baseY, band->baseY + band->height / 2 + 65);
        }
        else
        {
            EXPECT_FALSE(market->noCardsLabel->visible);
            EXPECT_EQ(label->flags, uint32_t(MENU_ALIGN_RIGHT | MENU_ALIGN_TOP));
            EXPECT_EQ(label->baseX, band->width - 30);
            EXPECT_EQ(label->baseY, band->baseY + 25);
        }
        manager->Update();
        EXPECT_EQ(bool(label->visible), c.shown) << c.cards << " cards, regeneration " << c.regen;
        if (c.shown)
        {
            const std::u16string text = label->GetText();
            EXPECT_EQ(text.substr(0, 14), u"New offers in ") << std::string(text.begin(), text.end());
            EXPECT_TRUE(text == u"New offers in 00:01:40" || text == u"New offers in 00:01:39");
        }
    }
    char16_t text[64];
    MarketMenuFrame::FormatCountdown(3725, text, 64);
    EXPECT_EQ(std::u16string(text), u"New offers in 01:02:05");
}

// The countdown running out enters the market again, which asks for the offers and waits.
TEST_F(MarketTest, ACountdownThatRunsOutAsksForTheOffersAgain)
{
    MarketMenuFrame* market = Open({Card(cardIds[0], 100)}, 600.0f);
    const int asked = market->genericInfoRequests;
    market->regenTime = GetTimeSeconds() + 0.5f; // less than a whole second left
    manager->Update();
    EXPECT_EQ(market->genericInfoRequests, asked + 1);
    EXPECT_TRUE(market->waitingForOffers);
    EXPECT_FLOAT_EQ(market->regenTime, -1.0f);
    EXPECT_FALSE(market->regenLabel->visible);
    const std::vector<std::string> names = TakeStubCommandNames();
    EXPECT_NE(std::find(names.begin(), names.end(), "GENERIC_INFO"), names.end());
}

// Two chests of number 1 share the middle band's spare room as spacing and margin; a single one gets a fixed
// gap and a spacer. The top band spreads two or more the same way.
TEST_F(MarketTest, ChestTilesAreSpreadOverTheirBands)
{
    {
        MarketMenuFrame* market = Open({Chest(1, 100, "one"), Chest(1, 200, "two"), Card(cardIds[0], 50)});
        MenuPanel* band = market->specialChestBand;
        ASSERT_EQ(band->GetChildCount(), 2);
        const int w = band->GetChild(0)->width;
        ASSERT_GT(w, 0) << "the chest picture gives the tile its size";
        EXPECT_EQ(band->spacingX, (band->width - 2 * w) / 3);
        EXPECT_EQ(band->padX, (band->width - 2 * w) / 3);
        EXPECT_EQ(market->chestBand->GetChildCount(), 0);
    }
    {
        MarketMenuFrame* market =
            Open({Chest(1, 100, "one"), Chest(3, 100, "a"), Chest(2, 100, "b"), Chest(3, 100, "c")});
        MenuPanel* band = market->specialChestBand;
        EXPECT_EQ(band->GetChildCount(), 2) << "the tile and a spacer";
        EXPECT_EQ(band->spacingX, 50);
        MenuPanel* top = market->chestBand;
        ASSERT_EQ(top->GetChildCount(), 3);
        const int w = top->GetChild(0)->width;
        EXPECT_EQ(top->spacingX, (top->width - 3 * w) / 4);
        EXPECT_EQ(market->chestHolders.Length(), 4);
    }
}

// Buying the only card offer removes its tile, hides the panel and asks for new offers at once; the price
// equal to the money is affordable.
TEST_F(MarketTest, BuyingTheOnlyCardOfferRemovesItsTileAndAsksForOffers)
{
    MarketMenuFrame* market = Open({Card(cardIds[0], 700, 3, 2)});
    SetMoney(700);
    ASSERT_EQ(market->cardOffers.Length(), 1);
    market->cardOffers[0]->Click();
    ASSERT_NE(market->selectedOffer, nullptr);
    EXPECT_TRUE(market->confirmPanel->visible);
    EXPECT_TRUE(market->confirmPanel->confirmButton->enabled) << "a price equal to the money";
    EXPECT_FALSE(market->confirmPanel->warningLabel->visible);
    const int asked = market->genericInfoRequests;
    market->ConfirmPurchase();
    EXPECT_EQ(market->cardOffers.Length(), 0);
    EXPECT_EQ(market->cardBand->GetChildCount(), 1) << "only the no-cards text is left";
    EXPECT_FALSE(market->confirmPanel->visible);
    EXPECT_TRUE(market->waitingForOffers);
    EXPECT_TRUE(market->waitingForPurchase);
    EXPECT_EQ(market->genericInfoRequests, asked + 1);
    const std::vector<StubRequest> sent = TakeStubRequests();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(GetServerCommandName(sent[0].command), std::string("BUY CARD"));
    EXPECT_EQ(sent[0].Get("ci"), std::to_string(cardIds[0]));
    EXPECT_EQ(sent[0].Get("cl"), "3");
    EXPECT_EQ(sent[0].Get("cq"), "2");
    EXPECT_EQ(sent[0].Get("cs"), "5");
    EXPECT_EQ(GetServerCommandName(sent[1].command), std::string("GENERIC_INFO"));
}

// Of two offers of the same card, level and quality the first tile goes, whichever was tapped.
TEST_F(MarketTest, OfTwoEqualCardOffersTheFirstTileGoes)
{
    MarketMenuFrame* market = Open({Card(cardIds[0], 100), Card(cardIds[0], 200), Card(cardIds[1], 300)});
    ASSERT_EQ(market->cardOffers.Length(), 3);
    CardButton* second = market->cardOffers[1];
    CardButton* third = market->cardOffers[2];
    second->Click();
    ASSERT_EQ(market->selectedOffer->price, 200);
    market->ConfirmPurchase();
    ASSERT_EQ(market->cardOffers.Length(), 2);
    EXPECT_EQ(market->cardOffers[0], second);
    EXPECT_EQ(market->cardOffers[1], third);
    EXPECT_EQ(market->cardOfferEntries[0]->price, 200);
    EXPECT_FALSE(market->waitingForOffers) << "offers are left";
    EXPECT_TRUE(market->waitingForPurchase);
}

// The money against the price: equal or more is affordable (green, confirm enabled, the purchase goes out);
// less shows the warning, disables confirm, and the market refuses the purchase.
TEST_F(MarketTest, APriceEqualToTheMoneyIsAffordable)
{
    const struct
    {
        int money;
        bool affordable;
    } cases[] = {{500, true}, {501, true}, {499, false}};
    for (const auto& c : cases)
    {
        MarketMenuFrame* market = Open({Chest(1, 500, "one")});
        SetMoney(c.money);
        ASSERT_EQ(market->chestHolders.Length(), 1);
        uint8_t colour[4];
        ChestHolder::PriceColour(500, c.money, colour);
        EXPECT_EQ(colour[1], c.affordable ? 204 : 68) << c.money;
        EXPECT_EQ(std::u16string(market->chestHolders[0]->priceText), u"$500");
        market->chestHolders[0]->Tap();
        EXPECT_TRUE(market->chestHolders[0]->selected);
        PurchaseConfirmationPanel* panel = market->confirmPanel;
        EXPECT_EQ(bool(panel->confirmButton->enabled), c.affordable) << c.money;
        EXPECT_EQ(bool(panel->warningLabel->visible), !c.affordable) << c.money;
        EXPECT_FLOAT_EQ(panel->confirmButton->alpha, c.affordable ? 1.0f : 0.5f);
        TakeStubRequests();
        market->ConfirmPurchase();
        EXPECT_EQ(bool(market->waitingForPurchase), c.affordable) << c.money;
        EXPECT_EQ(bool(panel->visible), !c.affordable) << "an unaffordable purchase leaves the panel open";
        const std::vector<StubRequest> sent = TakeStubRequests();
        if (c.affordable)
        {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].Get("chest_name"), "one");
        }
        else
            EXPECT_TRUE(sent.empty());
        market->waitingForPurchase = 0;
    }
}

// The tiles, the selected offer and the panel keep their own copies: the next generic-info job replaces the
// cache before the market hears of it, and a tap or a purchase meanwhile still means the offer shown.
TEST_F(MarketTest, OffersOutliveTheCacheTheyCameFrom)
{
    MarketMenuFrame* market = Open({Card(cardIds[0], 100, 4, 3), Chest(1, 250, "one")});
    market->chestHolders[0]->Tap();
    // The worker's next answer replaces every entry.
    FillCache({Card(cardIds[1], 999, 1, 0)}, 600.0f);
    ASSERT_NE(market->selectedOffer, nullptr);
    EXPECT_STREQ(market->selectedOffer->chestName, "one");
    EXPECT_EQ(market->confirmPanel->GetOffer()->price, 250);
    market->cardOffers[0]->Click();
    EXPECT_EQ(market->selectedOffer->id, cardIds[0]);
    EXPECT_EQ(market->confirmPanel->GetOffer()->level, 4);
    TakeStubRequests();
    market->ConfirmPurchase();
    const std::vector<StubRequest> sent = TakeStubRequests();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].Get("ci"), std::to_string(cardIds[0]));
    EXPECT_EQ(sent[0].Get("cl"), "4");
}

// While an answer is awaited presses go nowhere and the back key does nothing; after 125 s alert 1513 and,
// waiting for the offers, the way back.
TEST_F(MarketTest, WaitingIgnoresPressesAndTimesOutAfter125Seconds)
{
    ProbeFrame before("before", nullptr);
    manager->ShowFrame(&before, false);
    MarketMenuFrame* market = GetMarketMenuFrame();
    manager->ShowFrame(market, true);
    ASSERT_EQ(manager->GetCurrentFrame(), market);
    TakeStubRequestsUndelivered();
    ASSERT_TRUE(market->waitingForOffers);
    EXPECT_FALSE(market->OnPointerDown(ScreenWidth / 2, ScreenHeight / 2));
    EXPECT_FALSE(market->OnPointerDown(market->backButton->x + 2, market->backButton->y + 2));
    market->waitTime = MarketMenuFrame::kWaitSeconds - 1.5f * FrameTime;
    manager->Update();
    ASSERT_EQ(manager->GetCurrentFrame(), market);
    manager->Update();
    EXPECT_EQ(manager->lastAlertId, MarketMenuFrame::kTextTimedOut);
    EXPECT_FALSE(market->waitingForOffers);
    EXPECT_EQ(manager->GetCurrentFrame(), &before);
}

// A chest purchase that brings cards and builds queues the cards display twice; its answer ends the wait.
TEST_F(MarketTest, AChestWithCardsAndBuildsQueuesTheDisplayTwice)
{
    MarketMenuFrame* market = Open({Chest(2, 100, "big")});
    market->waitingForPurchase = 1;
    Array<DbItem*> cards;
    for (int id : cardIds)
    {
        auto* item = new DbItem();
        item->cardId = id;
        cards.Add(item);
    }
    Array<DbObject*> builds;
    auto* build = new DbObject();
    DbObject::SetText(build->blob, "1:1 1 1 1");
    builds.Add(build);
    // Only over the menus: on another screen the display is not queued.
    market->OnCardsReceived(&cards, &builds);
    EXPECT_TRUE(manager->overlayQueue.IsEmpty());
    market->waitingForPurchase = 1;
    IGameScreen* screen = GetCurrentScreen();
    SetCurrentScreen(MenuScreen::GetInstance());
    market->OnCardsReceived(&cards, &builds);
    SetCurrentScreen(screen);
    ASSERT_EQ(manager->overlayQueue.Length(), 2);
    EXPECT_EQ(manager->overlayQueue[0], CardsDisplayMenuFrame::GetInstanceIfAny());
    EXPECT_EQ(manager->overlayQueue[1], CardsDisplayMenuFrame::GetInstanceIfAny());
    manager->overlayQueue.Clear();
    EXPECT_FALSE(market->waitingForPurchase);
    for (DbItem* item : cards)
        delete item;
    for (DbObject* object : builds)
        delete object;
}

// The description of a chest: its number's text and a blank line, a line per quality count, then the cards the
// counts leave out.
TEST_F(MarketTest, AChestIsDescribedByItsQualityCountsAndTheRest)
{
    const std::u16string n = u"\n";
    const struct
    {
        int number, count, q[5];
        std::u16string expected;
    } cases[] = {
        {1, 5, {3, 1, 0, 0, 0}, T(1671) + n + n + n + u"3 " + T(1222) + n + n + u"1 " + T(1224) + n + n + T(1674)},
        {2, 4, {0, 0, 2, 0, 2}, T(1672) + n + n + n + u"2 " + T(1225) + n + n + u"2 " + T(1226) + n},
        {3, 6, {0, 0, 0, 1, 0}, n + u"1 " + T(1223) + n + n + u"5 " + T(1673) + n},
    };
    for (const auto& c : cases)
    {
        DbMarketEntry chest;
        chest.isCard = false;
        chest.chestNumber = c.number;
        chest.cardCount = c.count;
        std::copy(c.q, c.q + 5, chest.qualityCounts);
        EXPECT_EQ(PurchaseConfirmationPanel::ChestDescription(chest), c.expected) << "chest " << c.number;
    }
}

// Cancel hides the panel and forgets its offer; the market's selected offer stays until the next tap.
TEST_F(MarketTest, CancelKeepsTheSelectedOffer)
{
    MarketMenuFrame* market = Open({Chest(1, 100, "one"), Chest(3, 300, "three")});
    ASSERT_EQ(market->chestHolders.Length(), 2);
    ChestHolder* one = market->specialChestBand->GetChildCount() > 0
                           ? static_cast<ChestHolder*>(market->specialChestBand->GetChild(0))
                           : nullptr;
    ASSERT_NE(one, nullptr);
    one->Tap();
    PurchaseConfirmationPanel* panel = market->confirmPanel;
    ASSERT_TRUE(panel->visible);
    EXPECT_EQ(panel->confirmButton->focusLinks[MENU_DIR_LEFT], panel->cancelButton);
    EXPECT_EQ(panel->cancelButton->focusLinks[MENU_DIR_RIGHT], panel->confirmButton);
    panel->cancelButton->Click();
    EXPECT_FALSE(panel->visible);
    EXPECT_EQ(panel->GetOffer(), nullptr);
    ASSERT_NE(market->selectedOffer, nullptr);
    EXPECT_STREQ(market->selectedOffer->chestName, "one");
    ChestHolder* three = static_cast<ChestHolder*>(market->chestBand->GetChild(0));
    three->Tap();
    EXPECT_STREQ(market->selectedOffer->chestName, "three");
    EXPECT_FALSE(one->selected);
    EXPECT_TRUE(three->selected);
}
