// Fitting an accessory against our own game server (build/bin/korvane-gameserver on 127.0.0.1): a signed-in
// player with a tank on the server and a free radar opens the accessories frame; the server's generic info
// brings the slot list, the radar slot offers the radar, OK sends the add-accessories request with the radar's
// item, and the answer reaches the frame (achievement 34, the inventory fetched again).
#include "Menus/ServerMenus.h"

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
#include <string>

namespace
{
class AccessoriesServerTest : public ServerMenuTest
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
        for (int step = 0; step < 5; ++step)
            GetSettings().unlocks.tutorialsStatus[step] = 1;
        GetSettings().statistics.techPoints = 100000;
        GetSettings().statistics.playerLevel = 10;
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        KelvoInventory::SetDiskCacheDisabled(true);
        KelvoInventory::Get().DeleteAllCards();
        KelvoInventory::Get().DeleteStacks();
        services.statistics = &achievementStats;
        SetAchievementServices(services);
        DeleteAchievements();
        {
            std::ofstream out(dir.Folder() + "starter.txt");
            out << "# one tank's parts and a radar\n";
            int seed = 40;
            for (const char* name : {"T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single", "Acc_Radar"})
                out << "card " << FindCardData(name)->id << " 1 " << seed++ << " 0\n";
        }
        StartServerAndMenus({"--test", "--seed", dir.Folder() + "starter.txt"});
    }
    void TearDown() override
    {
        SetAchievementServices(AchievementServices{});
        StopServerAndMenus(Loaded::Cards);
    }
    bool Settle() { return FramesUntil([] { return GetServerCommand()->IsSettled(); }); }
    static int Id(const char* name) { return FindCardData(name)->id; }
    static bool Holds(const StackCfg* stack, int cardId)
    {
        for (const CardCfg* card : stack->cards)
            if (card->cardId == cardId)
                return true;
        return false;
    }
    static bool InventoryHolds(int cardId)
    {
        KelvoInventory& inventory = KelvoInventory::Get();
        for (int i = 0; i < inventory.GetCardCount(); ++i)
            if (inventory.GetCard(i)->cardId == cardId)
                return true;
        return false;
    }

    Statistics achievementStats;
    AchievementServices services;
};

TEST_F(AccessoriesServerTest, FittingARadarGoesToTheServerAndTheAnswerReachesTheFrame)
{
    const std::string account = Admin("account=fitter@korvane.test");
    ServerCommand* client = GetServerCommand();
    client->SetSessionKey(Value(account, "sessk").c_str());
    client->SetLoginKey(Value(account, "logk").c_str());
    client->SetUserId(int64_t{std::stoll(Value(account, "id"))});
    ASSERT_NE(Admin("currency=100000&owner=" + Value(account, "id")).find("ok"), std::string::npos) << server.Log();
    client->SetOffline(false);
    client->SetLoggedIn(true);
    ASSERT_TRUE(Settle());
    GetProfile()->RequestInventory();
    ASSERT_TRUE(Settle());
    ASSERT_EQ(KelvoInventory::Get().GetCardCount(), 6) << server.Log();

    // The tank on the server: its parts and the medium class; the radar stays free.
    Array<DbItem*> parts;
    for (int i = 0; i < KelvoInventory::Get().GetCardCount(); ++i)
    {
        const CardCfg* card = KelvoInventory::Get().GetCard(i);
        if (card->cardId != Id("Acc_Radar"))
            parts.Add(DbItem::FromCardCfg(*card));
    }
    DbItem* cls = new DbItem();
    cls->cardId = Id("ClassMedium");
    cls->level = 1;
    parts.Add(cls);
    ASSERT_EQ(InventoryRequests::RequestBuildObject(&parts, 1234, nullptr, 1, 0), 0);
    for (DbItem* item : parts)
        delete item;
    ASSERT_TRUE(Settle());
    InventoryRequests::RequestObjects();
    ASSERT_TRUE(Settle());
    GetProfile()->RequestInventory();
    ASSERT_TRUE(Settle());
    KelvoInventory& inventory = KelvoInventory::Get();
    ASSERT_EQ(inventory.GetStackCount(), 1) << server.Log();
    StackCfg* tank = inventory.GetStack(0);
    const uint32_t tankId = tank->m_dbId;
    ASSERT_NE(tankId, 0u);
    ASSERT_TRUE(InventoryHolds(Id("Acc_Radar")));
    GetSettings().options.selectedTankUniqueID = tank->GetUniqueID();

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
    (void)price;
    (void)moneyBefore;
}
} // namespace
