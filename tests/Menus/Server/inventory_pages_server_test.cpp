// The inventory pages against our own game server (build/bin/korvane-gameserver on 127.0.0.1) with a starter
// catalogue of the test's: the tiles of each category are the server's cards of that category (the rocket
// launcher with the turrets); a sale credits its price and drops the card in the server's database; the
// duplicates action leaves one card of each group there; a sale of another player's card is refused.
#include "Menus/ServerMenus.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/GameProfileReactions.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/CardDetailsPanel.h"
#include "Menus/CategoryCardPanel.h"
#include "Menus/InventoryMenuFrame.h"
#include "Menus/TradeMenuFrame.h"
#include "GameUpdate/ServerTestSupport.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/GameUpdate/ServerConfig.h"
#include "SDK/GameUpdate/SessionRequests.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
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
struct AccountKeys
{
    std::string id, sessk, logk;
};

// A card by its keys (what the server and the tiles share; item ids are the server's).
using CardKeys = std::tuple<int, int, int, int>; // card id, level, seed, quality

CardKeys KeysOf(const CardCfg& c) { return {c.cardId, c.level, c.seed, c.quality}; }

class InventoryPagesServerTest : public ServerMenuTest
{
protected:
    void SetUp() override
    {
        ServerMenuTest::SetUp();
        ASSERT_TRUE(folders.UseGeneratedPakAlone()) << "the generated pak holds the cards and the texts";
        StrMgr::Reset();
        StrMgr::SetLanguage(LANG_EN);
        StrMgr::GetStringsTable();
        GetSettings().SetDefaults();
        GetSettings().unlocks.tutorialsStatus[4] = 1;
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        KelvoInventory::SetDiskCacheDisabled(true);
        KelvoInventory::Get().DeleteAllCards();
        KelvoInventory::Get().DeleteStacks();
        PickCards();
        WriteStarter();
        StartServerAndMenus({"--test", "--seed", dir.Folder() + "starter.txt"});
    }
    void TearDown() override { StopServerAndMenus(Loaded::Cards); }
    // Bodies (two groups of duplicates and a quality-0 card), a turret, a gun and a rocket launcher.
    void PickCards()
    {
        int body = 0, turret = 0, gun = 0, rocket = 0;
        CardDataMgr& mgr = CardDataMgr::GetInstance();
        for (int i = 0; i < mgr.GetCount(); ++i)
        {
            CardDataCfg* data = mgr.At(i);
            CardCfg probe;
            probe.SetCardId(data->id);
            const int* slot = nullptr;
            if (data->type == CARD_BODY)
                slot = &body;
            else if (data->type == CARD_TURRET)
                slot = &turret;
            else if (data->type == CARD_GUN)
                slot = probe.GetWeaponType() == 16 ? &rocket : &gun;
            if (slot && *slot == 0)
                *const_cast<int*>(slot) = data->id;
        }
        ASSERT_TRUE(body && turret && gun && rocket) << "the sample cards";
        starter = {{body, 5, 11, 2}, {body, 5, 12, 2}, {body, 5, 13, 2}, {body, 3, 14, 1}, {body, 3, 15, 1},
                   {body, 2, 16, 0}, {turret, 4, 17, 1}, {gun, 4, 18, 1},  {rocket, 6, 19, 3}};
        rocketId = rocket;
    }
    void WriteStarter()
    {
        std::ofstream out(dir.Folder() + "starter.txt");
        out << "# the inventory pages' starter set\n";
        for (const CardKeys& k : starter)
            out << "card " << std::get<0>(k) << " " << std::get<1>(k) << " " << std::get<2>(k) << " " << std::get<3>(k)
                << "\n";
    }
    AccountKeys MakeAccount(const std::string& local)
    {
        const std::string answer = Admin("account=" + local + "@korvane.test");
        return {Value(answer, "id"), Value(answer, "sessk"), Value(answer, "logk")};
    }
    void SignInAs(const AccountKeys& account)
    {
        ServerCommand* client = GetServerCommand();
        client->WaitForWorker();
        client->SetSessionKey(account.sessk.c_str());
        client->SetLoginKey(account.logk.c_str());
        client->SetUserId(int64_t{std::stoll(account.id)});
        client->SetOffline(false);
        client->SetLoggedIn(true);
        ASSERT_TRUE(FramesUntil([&] { return client->IsSettled(); }));
    }
    // The player's cards on the server, by a fresh download (item id → keys).
    std::map<int, CardKeys> ServerCards()
    {
        std::map<int, CardKeys> out;
        ServerCommand* client = GetServerCommand();
        InventoryRequests::RequestInventory();
        EXPECT_TRUE(FramesUntil([&] { return client->IsSettled(); }));
        CriticalSectionLock lock(client->GetDataLock());
        for (int i = 0; i < client->GetItemCount(); ++i)
            if (const DbItem* item = client->GetItem(i))
                out[item->itemId] = {item->cardId, item->level, item->seed, item->quality};
        return out;
    }
    int Money()
    {
        GetProfile()->RequestPlayerProfile();
        EXPECT_TRUE(FramesUntil([&] { return GetServerCommand()->IsSettled(); }));
        const DbPlayerProfile* record = GetProfile()->GetPlayerProfile();
        return record ? record->currencyA : -1;
    }
    InventoryMenuFrame* OpenInventory()
    {
        InventoryMenuFrame* frame = InventoryMenuFrame::GetInstance();
        manager->ShowFrame(frame, false);
        EXPECT_TRUE(FramesUntil([&] { return !frame->waitingForInventory && GetServerCommand()->IsSettled(); }))
            << server.Log();
        return frame;
    }
    static std::vector<CardKeys> TileKeys(const CategoryCardPanel* panel)
    {
        std::vector<CardKeys> out;
        for (int i = 0; i < panel->GetTileCount(); ++i)
            out.push_back(KeysOf(*panel->GetTile(i)->GetCard()));
        std::sort(out.begin(), out.end());
        return out;
    }

    std::vector<CardKeys> starter;
    int rocketId = 0;
};

// The tiles of every category are the server's cards of that category, numbered with the server's ids.
TEST_F(InventoryPagesServerTest, EveryCategoryShowsTheServersCardsOfThatCategory)
{
    SignInAs(MakeAccount("pages"));
    const std::map<int, CardKeys> onServer = ServerCards();
    ASSERT_EQ(onServer.size(), starter.size()) << server.Log();
    InventoryMenuFrame* frame = OpenInventory();
    ASSERT_EQ(manager->GetCurrentFrame(), frame);
    int tiles = 0;
    for (int category = 0; category < InventoryMenuFrame::kCategoryCount; ++category)
    {
        frame->ShowCategory(category);
        const CategoryCardPanel* panel = frame->GetCurrentPanel();
        std::vector<CardKeys> expected;
        for (const auto& [itemId, keys] : onServer)
        {
            CardCfg probe;
            probe.SetCardId(std::get<0>(keys));
            const bool rocket = std::get<0>(keys) == rocketId;
            const int listedUnder = rocket ? CARD_TURRET : (probe.cardData ? probe.cardData->type : -1);
            if (listedUnder == InventoryMenuFrame::kCategories[category].cardType)
                expected.push_back(keys);
        }
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(TileKeys(panel), expected) << "category " << category;
        for (int i = 0; i < panel->GetTileCount(); ++i)
        {
            const CardCfg* card = panel->GetTile(i)->GetCard();
            ASSERT_TRUE(onServer.count(card->itemId)) << card->itemId;
            EXPECT_EQ(onServer.at(card->itemId), KeysOf(*card));
        }
        tiles += panel->GetTileCount();
    }
    EXPECT_EQ(tiles, int(starter.size()));
}

// A sale: the price is credited and the card is gone on the server; the tiles follow the refreshed inventory.
// Then the duplicates action: one card of each group is left on the server.
TEST_F(InventoryPagesServerTest, ASaleCreditsItsPriceAndTheDuplicatesActionLeavesOneOfEachGroup)
{
    SignInAs(MakeAccount("seller"));
    const int moneyBefore = Money();
    ASSERT_GE(moneyBefore, 0) << server.Log();
    InventoryMenuFrame* frame = OpenInventory();
    CategoryCardPanel* bodies = frame->GetPanel(0);
    ASSERT_EQ(bodies->GetTileCount(), 6);
    CardButton* tile = bodies->GetTile(0);
    bodies->OnCardClicked(tile);
    const CardCfg* shown = frame->GetDetailsPanel()->GetCard();
    ASSERT_NE(shown, nullptr);
    const int soldId = shown->itemId;
    int price = 0;
    CardDetailsPanel::ComputeCosts(*shown, &price, nullptr, nullptr);
    ASSERT_GT(price, 0);
    frame->GetDetailsPanel()->OnSell();
    ASSERT_TRUE(manager->IsAlertOpen());
    MenuAlert::OnOkClicked(manager->GetAlert());
    // The answer asks for the inventory, whose reply prunes the tile.
    ASSERT_TRUE(FramesUntil([&] { return !frame->refreshPending && GetServerCommand()->IsSettled(); }))
        << server.Log();
    EXPECT_EQ(bodies->GetTileCount(), 5);
    EXPECT_TRUE(frame->GetDetailsPanel()->actionsEnabled);
    std::map<int, CardKeys> onServer = ServerCards();
    EXPECT_EQ(onServer.count(soldId), 0u);
    EXPECT_EQ(onServer.size(), starter.size() - 1);
    EXPECT_EQ(Money(), moneyBefore + std::min(price, 100000));

    // Duplicates: of the bodies (5, 2) × 3 → one went above, one more goes; (3, 1) × 2 → one goes.
    frame->OnActionChosen(3);
    ASSERT_TRUE(manager->IsAlertOpen());
    MenuAlert::OnOkClicked(manager->GetAlert());
    ASSERT_TRUE(FramesUntil([&] { return !frame->refreshPending && GetServerCommand()->IsSettled(); }))
        << server.Log();
    onServer = ServerCards();
    std::map<std::tuple<int, int, int>, int> groups;
    for (const auto& [itemId, keys] : onServer)
        ++groups[{std::get<0>(keys), std::get<1>(keys), std::get<3>(keys)}];
    for (const auto& [group, count] : groups)
        EXPECT_EQ(count, 1) << std::get<0>(group) << " level " << std::get<1>(group);
    EXPECT_EQ(onServer.size(), starter.size() - 3);
    EXPECT_EQ(bodies->GetTileCount(), 3);
}

// The server sells only the player's own cards: another account's card stays where it is and nothing is paid.
TEST_F(InventoryPagesServerTest, TheServerRefusesToSellAnotherPlayersCard)
{
    const AccountKeys owner = MakeAccount("owner");
    SignInAs(owner);
    const std::map<int, CardKeys> owned = ServerCards();
    ASSERT_FALSE(owned.empty());
    const int theirs = owned.begin()->first;
    SignInAs(MakeAccount("thief"));
    const int moneyBefore = Money();
    EXPECT_NE(InventoryRequests::RequestDeleteItem(theirs, 5000), -1);
    ASSERT_TRUE(FramesUntil([&] { return GetServerCommand()->IsSettled(); }));
    EXPECT_TRUE(GetServerCommand()->HasLastError());
    EXPECT_EQ(Money(), moneyBefore);
    SignInAs(owner);
    EXPECT_EQ(ServerCards().count(theirs), 1u);
}
// An offer posted from the trade frame reaches the server: its trade-offers request lists the card with the
// wanted part and statistic as words.
TEST_F(InventoryPagesServerTest, APostedOfferIsListedByTheTradeOffersRequestWithItsWords)
{
    SignInAs(MakeAccount("trader"));
    InventoryMenuFrame* frame = OpenInventory();
    frame->ShowCategory(1);
    CategoryCardPanel* turrets = frame->GetCurrentPanel();
    ASSERT_GT(turrets->GetTileCount(), 0);
    turrets->OnCardClicked(turrets->GetTile(0));
    const CardCfg* offered = frame->GetDetailsPanel()->GetCard();
    ASSERT_NE(offered, nullptr);
    const int offeredCardId = offered->cardId;
    frame->GetDetailsPanel()->OnTrade();
    TradeMenuFrame* trade = TradeMenuFrame::GetInstance();
    ASSERT_EQ(manager->GetCurrentFrame(), trade);
    trade->partButtons[0]->OnPointerUp(0, 0);
    trade->statButtons[1]->OnPointerUp(0, 0);
    ASSERT_STREQ(trade->wantedPart, "body");
    ASSERT_STREQ(trade->wantedStat, "SPD");
    manager->Update();
    ASSERT_TRUE(trade->postButton->enabled);
    trade->OnPost();
    ASSERT_TRUE(FramesUntil([&] { return GetServerCommand()->IsSettled(); })) << server.Log();
    EXPECT_FALSE(GetServerCommand()->HasLastError()) << server.Log();
    EXPECT_EQ(manager->GetCurrentFrame(), frame);

    // The offers go to the first reply listener, which takes the list: this one stands before the profile.
    struct OfferListener : server_test::RecordingListener
    {
        std::vector<std::string> offers; // "id:card:word+word:time"
        void OnTradeOffers(int32_t code, intptr_t data) override
        {
            RecordingListener::OnTradeOffers(code, data ? 1 : 0);
            offers = server_test::TakeTradeOffers(data);
        }
    } listener;
    ServerCommand* client = GetServerCommand();
    client->RemoveConfigListener(GetProfile());
    client->AddConfigListener(&listener);
    EXPECT_NE(PlayerRequests::GetTradeOffers(), -1);
    const bool settled = FramesUntil([&] { return client->IsSettled(); });
    client->RemoveConfigListener(&listener);
    client->AddConfigListener(GetProfile());
    ASSERT_TRUE(settled) << server.Log();
    ASSERT_EQ(listener.offers.size(), 1u) << server.Log();
    EXPECT_NE(listener.offers[0].find(":" + std::to_string(offeredCardId) + ":body+SPD:"), std::string::npos)
        << listener.offers[0];
}
} // namespace
