// The market on the generated sheets under Xvfb: chest pictures with their card backs, the prices green when
// affordable and red when not, the card offers, the confirmation panel dimming everything around it, and the
// message box after a card purchase, each drawn without a report. Saved as build/test_screens/market_*.png.
#include "Menus/MenuScreenKit.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/MarketMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/utils/Debug.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
int g_marketReports = 0;

class MarketScreenTest : public MenuScreenTest
{
  protected:
    void SetUp() override
    {
        MenuScreenTest::SetUp();
        if (IsSkipped())
            return;
        StrMgr::SetLanguage(LANG_EN);
        StrMgr::GetStringsTable();
        GetSettings().SetDefaults();
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        GetServerCommand()->ResetForTests();
        GetServerCommand()->SetOfflineFlagOnly(false);
        GetProfile()->ResetForTests();
        // The tiles' 3D part models need the 3D scene this 2D test has not: the tiles are drawn flat.
        savedVisuals = GetCardButtonCardHooks().createVisuals;
        GetCardButtonCardHooks().createVisuals = nullptr;
        g_marketReports = 0;
        SetAssertAnswerOverride(
            [](const char*, const char*)
            {
                ++g_marketReports;
                return static_cast<int>(ASSERT_ANSWER_CONTINUE);
            });
    }
    void TearDown() override
    {
        if (!IsSkipped())
        {
            SetAssertAnswerOverride(nullptr);
            GetCardButtonCardHooks().createVisuals = savedVisuals;
            ServerCommand* client = GetServerCommand();
            {
                CriticalSectionLock lock(client->GetDataLock());
                PlayerRequests::ClearMarketEntries();
            }
            client->ResetForTests();
            GetSettings().SetDefaults();
        }
        MenuScreenTest::TearDown();
        CardDataMgr::GetInstance().Clear();
        ComponentMgr::GetInstance().Clear();
    }
    static DbMarketEntry* Chest(int number, int price, const char* name)
    {
        auto* e = new DbMarketEntry();
        e->isCard = false;
        e->chestNumber = number;
        e->price = price;
        e->bgFrame = 1;
        e->cardCount = 5;
        e->qualityCounts[0] = 2;
        e->qualityCounts[1] = 1;
        e->chestName = new char[strlen(name) + 1];
        strcpy(e->chestName, name);
        return e;
    }
    void DrawFrame(MenuFrame* frame)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        lib->Begin2D();
        frame->Draw();
        lib->End2D();
    }
    // Pixels of the box (y from the top) that are mostly green, and mostly red.
    void Hues(const std::vector<uint8_t>& rgba, int bx, int by, int bw, int bh, int& green, int& red)
    {
        green = red = 0;
        for (int y = std::max(0, by); y < std::min(height, by + bh); ++y)
            for (int x = std::max(0, bx); x < std::min(width, bx + bw); ++x)
            {
                const uint8_t* p = &rgba[(size_t(height - 1 - y) * width + x) * 4];
                green += (p[1] > 150 && p[0] < 120 && p[2] < 120) ? 1 : 0;
                red += (p[0] > 150 && p[1] < 120 && p[2] < 120) ? 1 : 0;
            }
    }
    // The sum of the colour channels in the box (y from the top).
    long Brightness(const std::vector<uint8_t>& rgba, int bx, int by, int bw, int bh)
    {
        long sum = 0;
        for (int y = std::max(0, by); y < std::min(height, by + bh); ++y)
            for (int x = std::max(0, bx); x < std::min(width, bx + bw); ++x)
            {
                const uint8_t* p = &rgba[(size_t(height - 1 - y) * width + x) * 4];
                sum += p[0] + p[1] + p[2];
            }
        return sum;
    }
    // How much two read-backs differ in the box.
    long Difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int bx, int by, int bw, int bh)
    {
        long sum = 0;
        for (int y = std::max(0, by); y < std::min(height, by + bh); ++y)
            for (int x = std::max(0, bx); x < std::min(width, bx + bw); ++x)
                for (int c = 0; c < 3; ++c)
                {
                    const size_t i = (size_t(height - 1 - y) * width + x) * 4 + size_t(c);
                    sum += std::abs(int(a[i]) - int(b[i]));
                }
        return sum;
    }
    CardTileVisuals* (*savedVisuals)(CardButton&, bool) = nullptr;
};
} // namespace

TEST_F(MarketScreenTest, BandsPricesPanelAndMessageDraw)
{
    int cardId = 0;
    for (int i = 0; i < CardDataMgr::GetInstance().GetCount() && !cardId; ++i)
        if (CardDataMgr::GetInstance().At(i)->prob > 0.0f)
            cardId = CardDataMgr::GetInstance().At(i)->id;
    ASSERT_GT(cardId, 0) << "the sample cards";
    GetSettings().statistics.techPoints = 1000;
    ServerCommand* client = GetServerCommand();
    {
        CriticalSectionLock lock(client->GetDataLock());
        PlayerRequests::ClearMarketEntries();
        client->SetMarketRegenTime(-1.0f);
        // The same picture for both: only their prices' colours differ.
        client->GetMarketEntries().Add(Chest(3, 900, "cheap"));
        client->GetMarketEntries().Add(Chest(3, 1100, "dear"));
        client->GetMarketEntries().Add(Chest(2, 500, "big"));
        auto* card = new DbMarketEntry();
        card->id = cardId;
        card->price = 300;
        card->quality = 2;
        client->GetMarketEntries().Add(card);
    }
    MarketMenuFrame* market = GetMarketMenuFrame();
    market->FillOffers();
    ASSERT_EQ(market->chestHolders.Length(), 3);
    ASSERT_EQ(market->cardOffers.Length(), 1);
    ChestHolder* cheap = market->chestHolders[0];
    ChestHolder* dear = market->chestHolders[1];
    ASSERT_STREQ(cheap->GetEntry()->chestName, "cheap");
    ASSERT_GT(cheap->width, 0);
    DrawFrame(market);
    EXPECT_EQ(g_marketReports, 0);
    std::vector<uint8_t> image = ReadBack();
    EXPECT_TRUE(SaveTestScreen(image, "market_bands.png"));
    for (ChestHolder* tile : market->chestHolders)
        EXPECT_GT(Lit(image, tile->x, tile->y, tile->width, tile->height), tile->width * tile->height / 2)
            << tile->GetEntry()->chestName;
    CardButton* offer = market->cardOffers[0];
    EXPECT_GT(Lit(image, offer->x, offer->y, offer->width, offer->height), offer->width * offer->height / 2);
    // The price stands in the tile's bottom-right corner.
    const auto corner = [&](ChestHolder* tile, int& green, int& red)
    {
        Hues(image, tile->x + tile->width / 2, tile->y + tile->height * 2 / 3, tile->width / 2, tile->height / 3, green,
             red);
    };
    int cheapGreen = 0, cheapRed = 0, dearGreen = 0, dearRed = 0;
    corner(cheap, cheapGreen, cheapRed);
    corner(dear, dearGreen, dearRed);
    EXPECT_GT(cheapGreen, dearGreen + 10) << "900 of 1,000 is affordable";
    EXPECT_GT(dearRed, cheapRed + 10) << "1,100 of 1,000 is not";

    // The panel over the bands dims everything around it.
    cheap->Tap();
    ASSERT_TRUE(market->confirmPanel->visible);
    DrawFrame(market);
    const std::vector<uint8_t> dimmed = ReadBack();
    EXPECT_TRUE(SaveTestScreen(dimmed, "market_panel.png"));
    const PurchaseConfirmationPanel* panel = market->confirmPanel;
    EXPECT_GT(Lit(dimmed, panel->x, panel->y, panel->width, panel->height), panel->width * panel->height / 2);
    // The card offer lies outside the panel (below its left end).
    ASSERT_TRUE(offer->x + offer->width <= panel->x || offer->y >= panel->y + panel->height);
    const long before = Brightness(image, offer->x, offer->y, offer->width, offer->height);
    ASSERT_GT(before, 0);
    EXPECT_LT(Brightness(dimmed, offer->x, offer->y, offer->width, offer->height), before / 2)
        << "the card offer outside the panel is dimmed";

    // The message after a card purchase, in a box over the card band.
    market->confirmPanel->Hide();
    market->OnBuyCard();
    DrawFrame(market);
    const std::vector<uint8_t> message = ReadBack();
    EXPECT_TRUE(SaveTestScreen(message, "market_message.png"));
    const int cy = height - market->cardBand->height / 2 + 20;
    EXPECT_GT(Difference(message, image, width / 2 - 60, cy - 30, 120, 60), 120L * 60L * 10L) << "the message box";
    EXPECT_EQ(g_marketReports, 0);
}
