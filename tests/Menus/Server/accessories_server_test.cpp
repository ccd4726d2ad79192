// Fitting an accessory against our own game server (build/bin/korvane-gameserver on 127.0.0.1): a signed-in
// player with a tank on the server and a free radar opens the accessories frame; the server's generic info
// brings the slot list, the radar slot offers the radar, OK sends the add-accessories request with the radar's
// item, and the answer reaches the frame (achievement 34, the inventory fetched again).
#include "Menus/ServerTankTests.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/PlayerData/Achievements.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/AccessoriesMenuFrame.h"
#include "Menus/GarageMenuFrames.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/menu_controls/CardButton.h"

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
int g_answeredPurse = -1;

class AccessoriesServerTest : public ServerTankTest
{
protected:
    const char* Spare() const override { return "Acc_Radar"; }
    void SetUp() override
    {
        ServerTankTest::SetUp();
        GetSettings().statistics.playerLevel = 10;
    }
};

TEST_F(AccessoriesServerTest, FittingARadarGoesToTheServerAndTheAnswerReachesTheFrame)
{
    StackCfg* tank = nullptr;
    ASSERT_NO_FATAL_FAILURE(SignInAndBuild("fitter@korvane.test", 100000, tank));
    ServerCommand* client = GetServerCommand();

    // The frame asks for the slots; the server's list fills the strip.
    AccessoriesMenuFrame* frame = static_cast<AccessoriesMenuFrame*>(GetAccessoriesMenuFrame());
    manager->ShowFrame(frame, false);
    ASSERT_TRUE(FramesUntil([&] { return client->IsSettled() && !frame->waitingForSlots; })) << server.Log();
    HolderDePistol* radarSlot = nullptr;
    for (int i = 0; i < frame->GetHolderCount(); ++i)
        if (frame->GetHolder(i)->slot->kind == 13 && !radarSlot)
            radarSlot = frame->GetHolder(i);
    ASSERT_NE(radarSlot, nullptr) << "the server lists a radar slot";
    EXPECT_GE(frame->GetHolderCount(), 9);

    // The purse a reply answers ("curr"), which the game hands to the top bar.
    g_answeredPurse = -1;
    client->SetCurrencyHandler([](int32_t value) { g_answeredPurse = value; });
    frame->OnSlotClicked(radarSlot);
    SelectionMenuFrame* panel = frame->GetSelectionPanel();
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->GetTileCount(), 1);
    const int moneyBefore = GetSettings().statistics.techPoints;
    const float price = frame->ComputeCost();
    panel->OnOk();
    EXPECT_TRUE(frame->changed);
    ASSERT_EQ(frame->requestItems.Length(), 1);
    EXPECT_EQ(frame->requestItems[0]->cardId, Id("Acc_Radar"));

    // The answer: the frame hears it (achievement 34) and the inventory comes again without the radar.
    ASSERT_TRUE(FramesUntil([&] { return client->IsSettled() && achievementStats.achUnlocked[34]; }))
        << server.Log() << " error " << (client->HasLastError() ? client->GetLastError(nullptr).errorCode : 0);
    EXPECT_FALSE(client->HasLastError()) << server.Log();
    ASSERT_TRUE(FramesUntil([&] { return client->IsSettled() && frame->ready; })) << "the inventory came again";
    EXPECT_EQ(frame->requestItems.Length(), 0);
    EXPECT_NE(server.Log().find("command 57:"), std::string::npos) << "the server took the add-accessories request";
    EXPECT_GT(int(price), 0);
    EXPECT_EQ(g_answeredPurse, moneyBefore - int(price)) << "the server charged the price and answered its purse";
    client->SetCurrencyHandler(nullptr);

    // The server's own state: its build carries the radar, the refreshed tank too, and the radar is no free card
    // any more.
    const std::vector<int> stored = ServerBuildCards();
    EXPECT_TRUE(HoldsId(stored, Id("Acc_Radar"))) << "the server's build carries the radar\n" << server.Log();
    EXPECT_TRUE(HoldsId(stored, Id("Engine_Diesel"))) << "the build's other cards stay";
    const StackCfg* refreshed = OnlyTank();
    ASSERT_NE(refreshed, nullptr) << server.Log();
    EXPECT_TRUE(Holds(refreshed, Id("Acc_Radar"))) << "the refreshed tank carries the radar";
    EXPECT_FALSE(InventoryHolds(Id("Acc_Radar")));
}

// The add-accessories list is the build's whole set: the fitted radar listed again as the build gave it (no item
// id) stays, and a list without it takes it off the build and gives it back as a free card. A card the build
// does not hold, listed without an item id, is not made out of nothing.
TEST_F(AccessoriesServerTest, TheListSentIsTheBuildsWholeSetOfAccessories)
{
    StackCfg* tank = nullptr;
    ASSERT_NO_FATAL_FAILURE(SignInAndBuild("lister@korvane.test", 100000, tank));
    const uint32_t buildId = tank->m_dbId;
    auto send = [&](std::vector<DbItem> list) {
        Array<DbItem*> items;
        for (DbItem& item : list)
            items.Add(&item);
        EXPECT_EQ(InventoryRequests::RequestAddAccessories(nullptr, int32_t(buildId), &items, 0), 0);
        EXPECT_TRUE(Settle());
        EXPECT_FALSE(GetServerCommand()->HasLastError()) << server.Log();
        return ServerBuildCards();
    };
    const CardCfg* freeRadar = nullptr;
    for (int i = 0; i < KelvoInventory::Get().GetCardCount(); ++i)
        if (KelvoInventory::Get().GetCard(i)->cardId == Id("Acc_Radar"))
            freeRadar = KelvoInventory::Get().GetCard(i);
    ASSERT_NE(freeRadar, nullptr);
    DbItem radar = *std::unique_ptr<DbItem>(DbItem::FromCardCfg(*freeRadar));
    ASSERT_GT(radar.itemId, 0);
    ASSERT_TRUE(HoldsId(send({radar}), Id("Acc_Radar"))) << server.Log();
    EXPECT_FALSE(InventoryHolds(Id("Acc_Radar")));

    // Listed again as the build's own (no item id), with a card the build never held beside it.
    DbItem own = radar;
    own.itemId = -1;
    DbItem stranger = radar;
    stranger.itemId = -1;
    stranger.seed = radar.seed + 1000;
    const std::vector<int> kept = send({own, stranger});
    const long radars = std::count(kept.begin(), kept.end(), Id("Acc_Radar"));
    EXPECT_EQ(radars, 1) << "the own radar stays, the stranger is not minted";
    EXPECT_FALSE(InventoryHolds(Id("Acc_Radar")));

    // An empty list: the radar comes off and is a free card again; the tank keeps its other cards.
    const std::vector<int> bare = send({});
    EXPECT_FALSE(HoldsId(bare, Id("Acc_Radar")));
    EXPECT_TRUE(HoldsId(bare, Id("T28_Turret")));
    EXPECT_TRUE(InventoryHolds(Id("Acc_Radar"))) << server.Log();
}
} // namespace
