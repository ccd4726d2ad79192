// The market against our own game server (build/bin/korvane-gameserver on 127.0.0.1): its bands hold the
// server's offers; a card purchase charges the offer's price, adds the card in the server's database and ends
// in message 1520 for two seconds; the big chest adds its cards at its price. An online draw's pick and extra
// draws change the database as the card-pack frame shows them.
#include "Menus/ServerMenus.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/GameProfileReactions.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "GameUpdate/ServerTestSupport.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/MarketMenuFrame.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/GameUpdate/ServerConfig.h"
#include "SDK/GameUpdate/SessionRequests.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/StrMgr.h"
#include "support/GameServerProcess.h"
#include "support/ServerStub.h"
#include "support/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
using CardKeys = std::tuple<int, int, int, int>; // card id, level, seed, quality

// Plays the market frame and the card-pack frame against a running server, and judges each
// purchase by what the server reports afterwards. SetUp writes a small starter set, starts the
// server with it and leaves the local inventory empty. A test signs in first, then earns money,
// since the reports are sent for the signed-in account. Money and ServerCards fetch afresh on each
// call, so calling them before and after a purchase gives the difference the server recorded. The
// local money in the settings is set by hand from Money, so that client and server start from the
// same sum.
class MarketServerTest : public ServerMenuTest
{
  protected:
    void SetUp() override
    {
        ServerMenuTest::SetUp();
        ASSERT_TRUE(folders.UseGeneratedPakAlone()) << "the generated pak holds the cards, texts and sheets";
        StrMgr::Reset();
        StrMgr::SetLanguage(LANG_EN);
        StrMgr::GetStringsTable();
        GetSettings().SetDefaults();
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        // The inventory is a singleton shared by the tests of this process, so its disk cache is
        // switched off and its cards and stacks are dropped before the server's own are fetched.
        KelvoInventory::SetDiskCacheDisabled(true);
        KelvoInventory::Get().DeleteAllCards();
        KelvoInventory::Get().DeleteStacks();
        // Three cards that can be drawn: the market offers the catalogue's first three.
        for (int i = 0; i < CardDataMgr::GetInstance().GetCount() && starter.size() < 3; ++i)
            if (CardDataCfg* data = CardDataMgr::GetInstance().At(i); data && data->prob > 0.0f)
                starter.push_back({data->id, 2 + int(starter.size()), 40 + int(starter.size()), 1});
        // Cards with a draw probability of zero are passed over, so a catalogue with fewer than
        // three drawable cards stops here. The size is read before each push, so the three get
        // levels 2, 3, 4 and seeds 40, 41, 42, each with quality 1.
        ASSERT_EQ(starter.size(), 3u) << "the sample cards";
        {
            // The inner block closes the stream, and so flushes the file, before the server is
            // started with its path. The first card's line reads "card", its id, then 2 40 1.
            std::ofstream out(dir.Folder() + "starter.txt");
            out << "# the market's starter set\n";
            for (const CardKeys& k : starter)
                out << "card " << std::get<0>(k) << " " << std::get<1>(k) << " " << std::get<2>(k) << " "
                    << std::get<3>(k) << "\n";
        }
        StartServerAndMenus({"--test", "--seed", dir.Folder() + "starter.txt"});
    }
    void TearDown() override { StopServerAndMenus(Loaded::Cards); }
    void SignIn()
    {
        // The account comes from an admin command instead of the forms; its answer carries the two
        // keys and the user id that a login would otherwise bring.
        const std::string answer = Admin("account=market@korvane.test");
        ServerCommand* client = GetServerCommand();
        // The worker is waited for before the keys and the user id change, so that no request
        // under way sees half of the new identity.
        client->WaitForWorker();
        client->SetSessionKey(Value(answer, "sessk").c_str());
        client->SetLoginKey(Value(answer, "logk").c_str());
        client->SetUserId(int64_t{std::stoll(Value(answer, "id"))});
        client->SetOffline(false);
        client->SetLoggedIn(true);
        // A fatal failure in a helper returns from that helper alone; the test body goes on to its
        // next line.
        ASSERT_TRUE(FramesUntil([&] { return client->IsSettled(); }));
    }
    // Match reports worth several levels: money to spend.
    void Earn()
    {
        for (int match = 1; match <= 3; ++match)
        {
            OfflineMatchReport report;
            // Each report needs an id of its own, here 1, 2 and 3, and is settled before the next
            // is sent.
            report.uniqueId = match;
            report.fragPts = 5000;
            report.gameResults = 2;
            ASSERT_EQ(InventoryRequests::SendOfflineMatchResult(report), 0);
            ASSERT_TRUE(FramesUntil([] { return GetServerCommand()->IsSettled(); }));
        }
    }
    // Asks the server for the profile and returns its balance, or -1 when no record has come. The
    // callers' lower bound on the purse then catches the -1.
    int Money()
    {
        GetProfile()->RequestPlayerProfile();
        EXPECT_TRUE(FramesUntil([&] { return GetServerCommand()->IsSettled(); }));
        const DbPlayerProfile* record = GetProfile()->GetPlayerProfile();
        return record ? record->currencyA : -1;
    }
    // Fetches the inventory again and copies it into plain tuples keyed by item id. The copies do
    // not depend on the client's records, so a map taken before a purchase can still be compared
    // after later fetches.
    std::map<int, CardKeys> ServerCards()
    {
        std::map<int, CardKeys> out;
        ServerCommand* client = GetServerCommand();
        InventoryRequests::RequestInventory();
        EXPECT_TRUE(FramesUntil([&] { return client->IsSettled(); }));
        // Taken after the frames have run and held until the return, so the item list cannot
        // change while it is being read.
        CriticalSectionLock lock(client->GetDataLock());
        for (int i = 0; i < client->GetItemCount(); ++i)
            if (const DbItem* item = client->GetItem(i))
                out[item->itemId] = {item->cardId, item->level, item->seed, item->quality};
        return out;
    }

    // Filled by SetUp in catalogue order; the first market offer is expected to be its first
    // entry.
    std::vector<CardKeys> starter;
};
} // namespace

TEST_F(MarketServerTest, TheBandsHoldTheServersOffersAndPurchasesAddTheirCardsAtTheirPrices)
{
    SignIn();
    Earn();
    const int purse = Money();
    ASSERT_GT(purse, 1000) << server.Log();
    GetSettings().statistics.techPoints = purse;

    MarketMenuFrame* market = GetMarketMenuFrame();
    manager->ShowFrame(market, false);
    ASSERT_TRUE(FramesUntil([&] { return !market->waitingForOffers && GetServerCommand()->IsSettled(); }))
        << server.Log();
    // Every band: two plain chests and the big one on top, the special chest in the middle, three cards.
    EXPECT_EQ(market->chestHolders.Length(), 4);
    // Chest number 1 has to sit in the special band and the other numbers in the plain one; the
    // count makes sure that exactly one tile took the first branch.
    int special = 0;
    for (ChestHolder* tile : market->chestHolders)
    {
        ASSERT_NE(tile->GetEntry(), nullptr);
        EXPECT_GT(tile->width, 0) << tile->GetEntry()->chestName;
        if (tile->GetEntry()->chestNumber == 1)
        {
            ++special;
            EXPECT_EQ(tile->parent, market->specialChestBand);
        }
        else
            EXPECT_EQ(tile->parent, market->chestBand);
    }
    EXPECT_EQ(special, 1);
    ASSERT_EQ(market->cardOffers.Length(), 3);
    EXPECT_GT(market->regenTime, 0.0f);
    manager->Update();
    EXPECT_TRUE(market->regenLabel->visible);

    // The first card offer, bought through the panel.
    const std::map<int, CardKeys> before = ServerCards();
    market->cardOffers[0]->Click();
    ASSERT_NE(market->selectedOffer, nullptr);
    // The offer's fields are copied by value because confirming takes the offer out of the
    // market's list, while the checks on price and card come later.
    struct
    {
        int id, level, seed, quality, price;
    } offer{market->selectedOffer->id, market->selectedOffer->level, market->selectedOffer->seed,
            market->selectedOffer->quality, market->selectedOffer->price};
    ASSERT_GT(offer.price, 0);
    EXPECT_EQ(offer.id, std::get<0>(starter[0]));
    market->ConfirmPurchase();
    // Both checks stand before any further frame: the purchase is marked as pending and the offer
    // leaves the list, three to two, without waiting for the answer.
    EXPECT_TRUE(market->waitingForPurchase);
    EXPECT_EQ(market->cardOffers.Length(), 2);
    ASSERT_TRUE(FramesUntil([&] { return !market->waitingForPurchase && GetServerCommand()->IsSettled(); }))
        << server.Log();
    EXPECT_EQ(std::u16string(market->message), std::u16string(MenuManager::TextOfId(MarketMenuFrame::kTextBought)));
    // The range leaves room for frames that run between the answer and this line. The check comes
    // before Money, which runs more frames.
    EXPECT_GT(market->messageTime, 1.5f);
    EXPECT_LE(market->messageTime, 2.0f);

    EXPECT_EQ(Money(), purse - offer.price) << server.Log();
    const std::map<int, CardKeys> after = ServerCards();
    ASSERT_EQ(after.size(), before.size() + 1);
    int added = 0;
    // The new card is found by an item id missing from the earlier map, not by its keys, so a card
    // with equal keys already owned could not hide it.
    for (const auto& [itemId, keys] : after)
        if (!before.count(itemId))
        {
            ++added;
            EXPECT_EQ(keys, CardKeys(offer.id, offer.level, offer.seed, offer.quality));
        }
    EXPECT_EQ(added, 1);

    // The message goes after two seconds of frames.
    Steps(2.1f);
    // At most 2.0 seconds were left and 2.1 have passed, so the time has to stop at zero and not
    // run below it.
    EXPECT_FLOAT_EQ(market->messageTime, 0.0f);
    EXPECT_EQ(market->message[0], 0);

    // The big chest (number 2): its five cards come into the server's database, charged at its price.
    ChestHolder* big = nullptr;
    for (ChestHolder* tile : market->chestHolders)
        if (tile->GetEntry()->chestNumber == 2)
            big = tile;
    ASSERT_NE(big, nullptr);
    const int chestPrice = big->GetEntry()->price;
    // The expected balance is carried from step to step. With a purse of 3000, a card at 400
    // leaves 2600, and a chest at 900 then leaves 1700.
    const int purseNow = purse - offer.price;
    ASSERT_GE(purseNow, chestPrice) << "the reports earned enough";
    GetSettings().statistics.techPoints = purseNow;
    big->Tap();
    // The tap opens the panel; the purchase itself starts with ConfirmPurchase, called directly,
    // which is why the button's enabled state is checked on its own.
    ASSERT_TRUE(market->confirmPanel->visible);
    EXPECT_TRUE(market->confirmPanel->confirmButton->enabled);
    market->ConfirmPurchase();
    EXPECT_TRUE(market->waitingForPurchase);
    ASSERT_TRUE(FramesUntil([&] { return !market->waitingForPurchase && GetServerCommand()->IsSettled(); }))
        << server.Log();
    EXPECT_EQ(Money(), purseNow - chestPrice) << server.Log();
    // Each card of the chest must arrive as an item of its own, since the map counts item ids. The
    // number comes from the chest's entry, so the test follows its card count.
    EXPECT_EQ(ServerCards().size(), after.size() + size_t(big->GetEntry()->cardCount));
}

// An online draw of five cards with one pick: the frame deals the server's draw; the card turned over and two
// cards then bought as extra draws, each after a confirmation naming its price, join the player's cards in the
// server's database with the keys the frame showed, and the money there falls by the two prices the frame
// named, as the top bar's money does.
TEST_F(MarketServerTest, AnOnlineDrawsPickAndExtraDrawsChangeTheDatabaseAsTheFrameShows)
{
    SignIn();
    Earn();
    const int purse = Money();
    ASSERT_GT(purse, 500) << server.Log();
    GetSettings().statistics.techPoints = purse;
    const std::map<int, CardKeys> before = ServerCards();
    ServerCommand* client = GetServerCommand();

    GambleMenuFrame* pack = GambleMenuFrame::GetInstance();
    pack->overlay = 1;
    pack->requestedGambleId = 5;
    manager->QueueOverlayFrame(pack);
    ASSERT_TRUE(FramesUntil([&] { return pack->dealt && client->IsSettled(); })) << server.Log();
    ASSERT_EQ(pack->cardButtons.Length(), 5);
    EXPECT_EQ(pack->picksAllowed, 1);
    ASSERT_TRUE(FramesUntil([&] { return bool(pack->shuffleDone); }));
    Steps(0.2f);

    // Puts the keys in the same order as ServerCards, so that the tuples of both sides compare
    // directly. The button must hold a card.
    const auto keysOf = [](const CardButton* card) {
        const CardCfg* c = card->GetCard();
        return CardKeys(c->cardId, c->level, c->seed, c->quality);
    };
    std::vector<CardKeys> turned;
    // The slot order holds indices into the button list, so this is the card lying in the first
    // slot after the shuffle.
    CardButton* first = pack->cardButtons[pack->slotOrder[0]];
    first->Click();
    ASSERT_TRUE(first->revealed);
    turned.push_back(keysOf(first));
    EXPECT_EQ(pack->grants, 1);
    ASSERT_TRUE(FramesUntil([&] { return client->IsSettled(); }));
    EXPECT_FALSE(client->HasLastError()) << server.Log();

    int shownPrices = 0;
    for (int bought = 0; bought < 2; ++bought)
    {
        // Takes the first button not yet turned over; the null check keeps later ones from
        // replacing it.
        CardButton* card = nullptr;
        for (CardButton* b : pack->cardButtons)
            if (!b->revealed && !card)
                card = b;
        ASSERT_NE(card, nullptr);
        // Read before the click and again for each draw, so the sum is made of the prices quoted
        // at the time.
        const int price = pack->ExtraDrawPrice();
        ASSERT_GT(price, 0) << "extra draw " << bought + 1;
        card->Click();
        ASSERT_TRUE(manager->IsAlertOpen());
        MenuAlert* alert = manager->GetAlert();
        // A missing label or text becomes an empty string, so the search below fails the test
        // instead of reading through null.
        const std::u16string shown = alert->message && alert->message->GetText() ? alert->message->GetText() : u"";
        // The digits are widened one by one for the search in the alert's text: 150 becomes the
        // three characters 1, 5, 0.
        const std::string digits = std::to_string(price);
        EXPECT_NE(shown.find(std::u16string(digits.begin(), digits.end())), std::u16string::npos)
            << "the confirmation names the price";
        ASSERT_NE(alert->onOk, nullptr);
        // Stands in for pressing OK: the callback gets the context stored in the alert, and the
        // alert is deleted only afterwards.
        alert->onOk(alert->context);
        manager->DeleteAlert();
        ASSERT_TRUE(card->revealed);
        turned.push_back(keysOf(card));
        shownPrices += price;
        // Checked before the next frames run, so the local money must fall with the confirmation
        // itself. From 3000, draws at 100 and 200 give 2900 and then 2700.
        EXPECT_EQ(GetSettings().statistics.techPoints, purse - shownPrices) << "the top bar's money";
        ASSERT_TRUE(FramesUntil([&] { return client->IsSettled(); }));
        EXPECT_FALSE(client->HasLastError()) << server.Log();
    }
    pack->Close();
    ASSERT_TRUE(FramesUntil([&] { return manager->GetOverlayFrame() == nullptr && client->IsSettled(); }));

    EXPECT_EQ(Money(), purse - shownPrices) << "the server charged the prices the frame named";
    EXPECT_EQ(GetSettings().statistics.techPoints, purse - shownPrices);
    const std::map<int, CardKeys> after = ServerCards();
    std::vector<CardKeys> added;
    for (const auto& [itemId, keys] : after)
        if (!before.count(itemId))
            added.push_back(keys);
    // One list is in item id order and the other in the order of turning, so both are sorted
    // before comparing. Two equal cards still count as two.
    std::sort(added.begin(), added.end());
    std::sort(turned.begin(), turned.end());
    EXPECT_EQ(added, turned) << "the three turned cards, and only they, joined the player's cards";
}
