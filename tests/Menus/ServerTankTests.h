#pragma once
// A signed-in player with one tank on our own game server and one spare card beside it: the server starts with
// one tank's parts and the spare as its starter set; SignInAndBuild signs a new account in, builds the tank from
// the parts (the spare kept aside, the medium class added) and fetches the builds and the cards again.
#include "Menus/ServerMenus.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/PlayerData/Achievements.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerCommand.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

class ServerTankTest : public ServerMenuTest
{
protected:
    // The spare card's data name; the starter set is the tank's five parts and it.
    virtual const char* Spare() const = 0;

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
            out << "# one tank's parts and a spare\n";
            int seed = 40;
            for (const char* name : {"T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single", Spare()})
                out << "card " << FindCardData(name)->id << " 1 " << seed++ << " 0\n";
        }
        // The card definitions tell the server which cards are accessories (the add-accessories list replaces
        // those).
        const char* build = std::getenv("KORVANE_BUILD_DIR");
        StartServerAndMenus({"--test", "--seed", dir.Folder() + "starter.txt", "--card-data",
                             std::string(build ? build : ".") + "/data/configs/cards"});
    }
    void TearDown() override
    {
        SetAchievementServices(AchievementServices{});
        StopServerAndMenus(Loaded::Cards);
    }

    // Signs the account in (with `money` in its purse when above 0), builds the tank and selects it; `tank` is
    // the one build the inventory then holds.
    void SignInAndBuild(const std::string& email, int money, StackCfg*& tank)
    {
        tank = nullptr;
        const std::string account = Admin("account=" + email);
        ServerCommand* client = GetServerCommand();
        client->SetSessionKey(Value(account, "sessk").c_str());
        client->SetLoginKey(Value(account, "logk").c_str());
        client->SetUserId(int64_t{std::stoll(Value(account, "id"))});
        if (money > 0)
        {
            ASSERT_NE(Admin("currency=" + std::to_string(money) + "&owner=" + Value(account, "id")).find("ok"),
                      std::string::npos)
                << server.Log();
        }
        client->SetOffline(false);
        client->SetLoggedIn(true);
        ASSERT_TRUE(Settle());
        GetProfile()->RequestInventory();
        ASSERT_TRUE(Settle());
        ASSERT_EQ(KelvoInventory::Get().GetCardCount(), 6) << server.Log();

        Array<DbItem*> parts;
        for (int i = 0; i < KelvoInventory::Get().GetCardCount(); ++i)
        {
            const CardCfg* card = KelvoInventory::Get().GetCard(i);
            if (card->cardId != Id(Spare()))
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
        tank = inventory.GetStack(0);
        ASSERT_NE(tank->m_dbId, 0u);
        ASSERT_TRUE(InventoryHolds(Id(Spare())));
        GetSettings().options.selectedTankUniqueID = tank->GetUniqueID();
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
    // The one build the inventory holds now (after a refresh the records are new ones).
    static const StackCfg* OnlyTank()
    {
        KelvoInventory& inventory = KelvoInventory::Get();
        return inventory.GetStackCount() == 1 ? inventory.GetStack(0) : nullptr;
    }
    // The server's own word on the build: its builds fetched again (and the cards after them), then the card ids
    // of the first build's stored text "N:card level seed quality:..." as the reply brought it.
    std::vector<int> ServerBuildCards()
    {
        std::vector<int> ids;
        InventoryRequests::RequestObjects();
        if (!Settle())
            return ids;
        GetProfile()->RequestInventory();
        if (!Settle())
            return ids;
        ServerCommand* client = GetServerCommand();
        CriticalSectionLock lock(client->GetDataLock());
        if (client->GetDbObjects().Length() < 1 || !client->GetDbObjects()[0]->blob)
            return ids;
        std::string blob = client->GetDbObjects()[0]->blob;
        const int count = std::atoi(blob.c_str());
        size_t at = blob.find(':');
        for (int i = 0; i < count && at != std::string::npos; ++i, at = blob.find(':', at + 1))
            ids.push_back(std::atoi(blob.c_str() + at + 1));
        return ids;
    }
    static bool HoldsId(const std::vector<int>& ids, int cardId)
    {
        return std::find(ids.begin(), ids.end(), cardId) != ids.end();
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
