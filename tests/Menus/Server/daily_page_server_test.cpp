// The daily page against our own game server (build/bin/korvane-gameserver on 127.0.0.1): a new account's six
// messages are listed and each claim grants its reward once in the server's database (chest cards, a build, the
// draw's gamble, a card, 250 in currency); a trade offer posted from the inventory is listed with its three
// hours counting down, traded through the quick trade, and the next generic info brings the lost and won pair
// the trade box shows.
#include "Menus/ServerMenus.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/DailyPageFrames.h"
#include "Menus/GarageMenuFrames.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/StrMgr.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace
{
using CardKeys = std::tuple<int, int, int, int>; // card id, level, seed, quality

struct PlainFrame : MenuFrame
{
    PlainFrame() : MenuFrame("Before") {}
};

class DailyPageServerTest : public ServerMenuTest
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
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        KelvoInventory::SetDiskCacheDisabled(true);
        KelvoInventory::Get().DeleteAllCards();
        KelvoInventory::Get().DeleteStacks();
        // Three cards that can be drawn; the first two are guns, so that a trade of the first offers the second.
        for (int i = 0; i < CardDataMgr::GetInstance().GetCount() && starter.size() < 3; ++i)
            if (CardDataCfg* data = CardDataMgr::GetInstance().At(i); data && data->prob > 0.0f)
                starter.push_back({data->id, 2 + int(starter.size()), 40 + int(starter.size()), 1});
        ASSERT_EQ(starter.size(), 3u) << "the sample cards";
        for (int i = 0; i < CardDataMgr::GetInstance().GetCount() && undrawn == 0; ++i)
            if (CardDataCfg* data = CardDataMgr::GetInstance().At(i); data && data->prob <= 0.0f)
                undrawn = data->id;
        ASSERT_NE(undrawn, 0) << "the sample cards hold one of probability 0";
        {
            std::ofstream out(dir.Folder() + "starter.txt");
            out << "# the daily page's starter set\n";
            for (const CardKeys& k : starter)
                out << "card " << std::get<0>(k) << " " << std::get<1>(k) << " " << std::get<2>(k) << " "
                    << std::get<3>(k) << "\n";
            // Most of the catalogue is a card that cannot be drawn: a chest must still give none of it.
            for (int copy = 0; copy < 6; ++copy)
                out << "card " << undrawn << " 1 " << 70 + copy << " 0\n";
            out << "undrawn " << undrawn << "\n";
            out << "build 2:" << std::get<0>(starter[0]) << " 1 1 0\n";
            out << "part " << std::get<0>(starter[0]) << " gun\n";
            out << "part " << std::get<0>(starter[1]) << " gun\n";
        }
        StartServerAndMenus({"--test", "--seed", dir.Folder() + "starter.txt"});
    }
    void TearDown() override
    {
        if (manager)
        {
            manager->DeleteAlert();
            manager->CloseOverlayFrame();
            manager->ClearStack(true);
        }
        if (TreatMenuFrame* treats = TreatMenuFrame::GetInstanceIfAny())
            treats->ReleaseInstance();
        if (TradeBox* box = TradeBox::GetInstanceIfAny())
            box->ReleaseInstance();
        if (GambleMenuFrame* pack = GambleMenuFrame::GetInstanceIfAny())
            pack->ReleaseInstance();
        StopServerAndMenus(Loaded::Cards);
    }
    void SignIn()
    {
        const std::string answer = Admin("account=daily@korvane.test");
        ServerCommand* client = GetServerCommand();
        client->WaitForWorker();
        client->SetSessionKey(Value(answer, "sessk").c_str());
        client->SetLoginKey(Value(answer, "logk").c_str());
        client->SetUserId(int64_t{std::stoll(Value(answer, "id"))});
        client->SetOffline(false);
        client->SetLoggedIn(true);
        ASSERT_TRUE(FramesUntil([&] { return client->IsSettled(); }));
    }
    bool Settled() { return FramesUntil([] { return GetServerCommand()->IsSettled(); }); }
    int Money()
    {
        GetProfile()->RequestPlayerProfile();
        EXPECT_TRUE(Settled());
        const DbPlayerProfile* record = GetProfile()->GetPlayerProfile();
        return record ? record->currencyA : -1;
    }
    std::map<int, CardKeys> ServerCards()
    {
        std::map<int, CardKeys> out;
        ServerCommand* client = GetServerCommand();
        InventoryRequests::RequestInventory();
        EXPECT_TRUE(Settled());
        CriticalSectionLock lock(client->GetDataLock());
        for (int i = 0; i < client->GetItemCount(); ++i)
            if (const DbItem* item = client->GetItem(i))
                out[item->itemId] = {item->cardId, item->level, item->seed, item->quality};
        return out;
    }
    int Builds()
    {
        InventoryRequests::RequestObjects();
        EXPECT_TRUE(Settled());
        ServerCommand* client = GetServerCommand();
        CriticalSectionLock lock(client->GetDataLock());
        return client->GetObjectCount();
    }
    TreatMenuFrame* EnterTreats()
    {
        manager->ShowFrame(&before, false);
        TreatMenuFrame* treats = TreatMenuFrame::GetInstance();
        manager->ShowFrame(treats, true);
        EXPECT_TRUE(FramesUntil([&] { return !treats->waiting && !treats->messages->busy && GetServerCommand()->IsSettled(); }))
            << server.Log();
        return treats;
    }
    // Claims the panel by its handler and waits for its confirmation (and, for a draw, for the draw).
    void Claim(TreatMenuFrame* treats, SysMessagePanel* panel)
    {
        SystemMessagesMenuFrame* inbox = treats->messages;
        panel->claimButton->onClick(panel);
        ASSERT_TRUE(FramesUntil([&] {
            return (inbox->deleteClaimed || !inbox->claimedPanel) && GetServerCommand()->IsSettled();
        })) << server.Log();
        // The cards display, the card pack and the alert are not this test's: they go, and the page runs again.
        manager->DeleteAlert();
        manager->CloseOverlayFrame();
        ASSERT_TRUE(FramesUntil([&] { return !inbox->claimedPanel; }));
    }

    std::vector<CardKeys> starter;
    int undrawn = 0;
    // Deleted with every live frame at the tear-down.
    PlainFrame& before = *new PlainFrame();
};
} // namespace

TEST_F(DailyPageServerTest, ClaimingTheSixSeededMessagesGrantsEachRewardOnce)
{
    SignIn();
    const auto cardsBefore = ServerCards();
    const int moneyBefore = Money();
    const int buildsBefore = Builds();

    TreatMenuFrame* treats = EnterTreats();
    SystemMessagesMenuFrame* inbox = treats->messages;
    ASSERT_EQ(inbox->panels.Length(), 6) << server.Log();
    const SysMessageType order[6] = {SYS_MESSAGE_CHEST, SYS_MESSAGE_TANK,        SYS_MESSAGE_DRAW,
                                     SYS_MESSAGE_CARD,  SYS_MESSAGE_SIMPLE_TEXT, SYS_MESSAGE_CASH};
    std::vector<SysMessagePanel*> panels;
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(inbox->panels[i]->type, order[i]) << i;
        panels.push_back(inbox->panels[i]);
    }
    EXPECT_EQ(panels[2]->info, "3");
    EXPECT_EQ(panels[5]->info, "250");
    Array<int> ids;
    for (SysMessagePanel* panel : panels)
        ids.Add(panel->id);

    for (SysMessagePanel* panel : panels)
    {
        const bool chest = panel->type == SYS_MESSAGE_CHEST;
        Claim(treats, panel);
        if (HasFatalFailure())
            return;
        if (!chest)
            continue;
        // The chest's two cards can both be drawn.
        int added = 0;
        for (const auto& entry : ServerCards())
            if (!cardsBefore.count(entry.first))
            {
                ++added;
                EXPECT_NE(std::get<0>(entry.second), undrawn);
            }
        EXPECT_EQ(added, 2);
    }
    EXPECT_EQ(inbox->panels.Length(), 0);
    ASSERT_NE(inbox->emptyLabel, nullptr);
    {
        ServerCommand* client = GetServerCommand();
        CriticalSectionLock lock(client->GetDataLock());
        EXPECT_EQ(client->GetGambleItems().Length(), 3) << "the draw of three cards";
    }
    const auto cardsAfter = ServerCards();
    EXPECT_EQ(cardsAfter.size(), cardsBefore.size() + 3) << "two chest cards and one card";
    EXPECT_EQ(Money(), moneyBefore + 250);
    EXPECT_EQ(Builds(), buildsBefore + 1);

    // Read again, the messages grant nothing more; the inbox stays empty.
    EnsurePlayerRequests();
    PlayerRequests::ReadSysMessages(&ids);
    ASSERT_TRUE(Settled());
    manager->CloseOverlayFrame();
    inbox->Refresh();
    ASSERT_TRUE(FramesUntil([&] { return !inbox->busy; }));
    EXPECT_EQ(inbox->panels.Length(), 0);
    EXPECT_EQ(ServerCards().size(), cardsAfter.size());
    EXPECT_EQ(Money(), moneyBefore + 250);
    EXPECT_EQ(Builds(), buildsBefore + 1);
}

TEST_F(DailyPageServerTest, AQuickTradeSwapsTheCardsAndTheNextGenericInfoBringsThePairTheTradeBoxShows)
{
    SignIn();
    const auto cards = ServerCards();
    int offered = 0;
    for (const auto& entry : cards)
        if (entry.second == starter[0])
            offered = entry.first;
    ASSERT_NE(offered, 0);
    auto* record = new DbItem();
    record->itemId = offered;
    std::tie(record->cardId, record->level, record->seed, record->quality) = starter[0];
    const auto posted = std::chrono::steady_clock::now();
    PlayerRequests::AddTrade(record, "gun dmg");
    ASSERT_TRUE(Settled());

    TreatMenuFrame* treats = EnterTreats();
    ASSERT_TRUE(FramesUntil([&] { return treats->offersList->GetChildCount() == 1; })) << server.Log();
    auto* row = dynamic_cast<TradeItem*>(treats->offersList->GetChild(0));
    ASSERT_NE(row, nullptr);
    // The offer's age is the server's whole seconds since the post: never more than the time that has passed
    // (a loaded machine takes seconds to get here), rounded up.
    const float sincePost = std::chrono::duration<float>(std::chrono::steady_clock::now() - posted).count();
    EXPECT_LE(row->time, std::ceil(sincePost) + 1.0f) << "just posted";
    row->Update();
    const std::u16string left = row->countdownLabel->GetText();
    EXPECT_TRUE(left == u"03:00:00" || left.rfind(u"02:59:", 0) == 0) << std::string(left.begin(), left.end());

    row->tradeButton->onClickSender(row->tradeButton->userData, row->tradeButton);
    QuickTradePanel* panel = treats->quickTrade;
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return panel->selection != nullptr; })) << server.Log();
    ASSERT_EQ(panel->selection->GetTileCount(), 1) << "the other gun of the catalogue";
    EXPECT_EQ(panel->selection->GetTile(0)->GetCard()->cardId, std::get<0>(starter[1]));
    panel->OnTradeChosen();
    ASSERT_TRUE(FramesUntil([&] { return treats->offersList->GetChildCount() == 1 && !treats->tradedItem &&
                                         GetServerCommand()->IsSettled(); }))
        << server.Log();
    EXPECT_EQ(treats->quickTrade, nullptr);
    EXPECT_NE(dynamic_cast<SpriteLabel*>(treats->offersList->GetChild(0)), nullptr) << "the no-offers text";

    // On the server the card given is gone and the card taken is the player's.
    const auto after = ServerCards();
    EXPECT_EQ(after.count(offered), 0u);
    int taken = 0;
    for (const auto& entry : after)
        if (entry.second == starter[1])
            ++taken;
    EXPECT_EQ(taken, 2) << "the starter's own and the one taken";

    // The next generic info brings the pair; the trade box shows it.
    manager->ShowFrame(&before, false);
    EnsurePlayerRequests();
    PlayerRequests::RequestGenericInfo();
    ASSERT_TRUE(Settled());
    TradeBox::QueueIfLostCards();
    manager->Update();
    TradeBox* box = TradeBox::GetInstanceIfAny();
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(manager->GetOverlayFrame(), box);
    ASSERT_EQ(box->GetPageCount(), 1);
    EXPECT_EQ(box->pages[0]->leftTile->GetCard()->cardId, std::get<0>(starter[0]));
    EXPECT_EQ(box->pages[0]->rightTile->GetCard()->cardId, std::get<0>(starter[1]));
    box->OnOk();
    EXPECT_EQ(manager->GetOverlayFrame(), nullptr);
}
