// Changing a tank against our own game server (build/bin/korvane-gameserver on 127.0.0.1): a signed-in player
// with a tank on the server and a second engine loads the tank into the assembly, opens the engine slot and
// confirms the other engine; one replace request takes the old engine out and puts the new one in under the
// tank's id with its paint, and the answer reaches the assembly (achievement 33, the inventory fetched again).
#include "Menus/ServerMenus.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/PlayerData/Achievements.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/TankAssembleMenuFrame.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/Menus/menu_controls/CardButton.h"

#include <fstream>
#include <string>

namespace
{
class TankChangeServerTest : public ServerMenuTest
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
            out << "# one tank's parts and a second engine\n";
            int seed = 40;
            for (const char* name :
                 {"T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single", "Engine_Turbine"})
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

TEST_F(TankChangeServerTest, AnEngineChangeGoesOutAsOneReplaceAndTheAnswerReachesTheAssembly)
{
    const std::string account = Admin("account=changer@korvane.test");
    ServerCommand* client = GetServerCommand();
    client->SetSessionKey(Value(account, "sessk").c_str());
    client->SetLoginKey(Value(account, "logk").c_str());
    client->SetUserId(int64_t{std::stoll(Value(account, "id"))});
    client->SetOffline(false);
    client->SetLoggedIn(true);
    ASSERT_TRUE(Settle());
    GetProfile()->RequestInventory();
    ASSERT_TRUE(Settle());
    ASSERT_EQ(KelvoInventory::Get().GetCardCount(), 6) << server.Log();

    // The tank on the server: its own parts and the medium class, the turbine kept aside.
    Array<DbItem*> parts;
    for (int i = 0; i < KelvoInventory::Get().GetCardCount(); ++i)
    {
        const CardCfg* card = KelvoInventory::Get().GetCard(i);
        if (card->cardId != Id("Engine_Turbine"))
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
    ASSERT_NE(tank->m_dbId, 0u);
    ASSERT_TRUE(Holds(tank, Id("Engine_Diesel")));
    GetSettings().options.selectedTankUniqueID = tank->GetUniqueID();

    TankAssembleMenuFrame* assembly = TankAssembleMenuFrame::GetInstance();
    assembly->SetEditMode(true);
    manager->ShowFrame(assembly, false);
    assembly->LoadStack(tank);
    ASSERT_TRUE(FramesUntil([&] { return manager->GetCurrentFrame() == assembly && !manager->IsTransitionRunning(); }));
    ASSERT_EQ(assembly->GetSlotCard(TankAssembleMenuFrame::kEngineSlot)->cardId, Id("Engine_Diesel"));

    assembly->OnSlotClicked(assembly->GetSlotHolder(TankAssembleMenuFrame::kEngineSlot)->GetCardButton());
    SelectionMenuFrame* list = assembly->GetSelectionPanel();
    ASSERT_NE(list, nullptr);
    CardButton* turbine = nullptr;
    for (int i = 0; i < list->GetTileCount(); ++i)
        if (list->GetTile(i)->GetCard() && list->GetTile(i)->GetCard()->cardId == Id("Engine_Turbine"))
            turbine = list->GetTile(i);
    ASSERT_NE(turbine, nullptr);
    list->SelectTile(turbine);
    assembly->OnSelectionConfirm();
    ASSERT_TRUE(assembly->changesApplied);
    ASSERT_EQ(assembly->removedItems.Length(), 1);
    ASSERT_EQ(assembly->addedItems.Length(), 1);
    EXPECT_EQ(assembly->removedItems[0]->cardId, Id("Engine_Diesel"));
    EXPECT_EQ(assembly->addedItems[0]->cardId, Id("Engine_Turbine"));
    EXPECT_FALSE(assembly->editInputAllowed) << "online the slots wait for the answer";

    // The answer: the assembly hears it and the inventory is fetched again (the cards dropped here come back).
    KelvoInventory::Get().DeleteAllCards();
    ASSERT_TRUE(FramesUntil([&] { return client->IsSettled() && InventoryHolds(Id("Engine_Turbine")); }))
        << server.Log() << " error " << (client->HasLastError() ? client->GetLastError(nullptr).errorCode : 0);
    EXPECT_FALSE(client->HasLastError()) << server.Log();
    EXPECT_TRUE(achievementStats.achUnlocked[33]) << "the reply reached the assembly";
    EXPECT_TRUE(assembly->editInputAllowed) << "the new inventory opens the slots again";
}
} // namespace
