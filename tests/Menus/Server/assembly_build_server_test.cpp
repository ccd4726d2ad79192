// Building a tank against our own game server (build/bin/korvane-gameserver on 127.0.0.1): a signed-in player
// with the parts of one tank chooses a class in the assembly's class list, completes the build and presses the
// build button; "build_object" goes out with the player's cards, the server keeps the tank and takes the cards,
// and the tank list that follows brings the player back to the garage with the new tank first and selected.
#include "Menus/ServerMenus.h"

#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/GameProfileReactions.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/CustomControls/TankButton.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/TankAssembleMenuFrame.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/GameUpdate/ServerConfig.h"
#include "SDK/GameUpdate/SessionRequests.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Strings/StrMgr.h"
#include "support/GameServerProcess.h"
#include "support/ServerStub.h"
#include "support/TempDir.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Takes one tank from loose cards to a finished build through the real menu frames and a running
// game server, then checks client and server against each other. SetUp writes the five part cards
// to a starter file and launches the server with it, so the signed-in account owns just those
// parts. The test earns money, notes purse and object count, builds in the assembly frame, and
// compares with the noted values once the garage is back. Each request is settled before the next
// step reads its result, since replies arrive only while frames run.
class AssemblyBuildServerTest : public ServerMenuTest
{
protected:
    void SetUp() override
    {
        ServerMenuTest::SetUp();
        // The pak is chosen before the strings, prototypes, components and cards are loaded below,
        // because they are to come from it.
        ASSERT_TRUE(folders.UseGeneratedPakAlone()) << "the generated pak holds the cards and the texts";
        StrMgr::Reset();
        StrMgr::SetLanguage(LANG_EN);
        StrMgr::GetStringsTable();
        GetSettings().SetDefaults();
        for (int step = 0; step < 5; ++step)
            GetSettings().unlocks.tutorialsStatus[step] = 1;
        RegisterGamePrototypes();
        ComponentMgr::GetInstance().LoadAll();
        CardDataMgr::GetInstance().LoadAll();
        KelvoInventory::SetDiskCacheDisabled(true);
        // The inventory is one shared object, so cards and stacks of an earlier test are dropped
        // here; the counts checked later would otherwise include them.
        KelvoInventory::Get().DeleteAllCards();
        KelvoInventory::Get().DeleteStacks();
        {
            // The block closes the stream, so the file is complete on disk before the server is
            // started with its path.
            std::ofstream out(dir.Folder() + "starter.txt");
            out << "# one tank's parts\n";
            int seed = 40;
            // The ids come from the card data, so LoadAll has to run first. The seed counts up
            // from 40, which gives T10_Body 40 and Gun_Single 44 and keeps the five cards
            // distinct.
            for (const char* name : {"T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single"})
                out << "card " << FindCardData(name)->id << " 1 " << seed++ << " 0\n";
        }
        StartServerAndMenus({"--test", "--seed", dir.Folder() + "starter.txt"});
    }
    void TearDown() override { StopServerAndMenus(Loaded::Cards); }
    // Runs frames until the client has no request left in progress; false means the time ran out
    // first.
    bool Settle() { return FramesUntil([] { return GetServerCommand()->IsSettled(); }); }

};

// The sequence matters: money and inventory must be on the client before the assembly opens, and
// the purse and object count must be noted before the build changes them.
TEST_F(AssemblyBuildServerTest, ABuildGoesToTheServerAndTheGarageShowsTheNewTankFirstAndSelected)
{
    const std::string account = Admin("account=builder@korvane.test");
    ServerCommand* client = GetServerCommand();
    client->SetSessionKey(Value(account, "sessk").c_str());
    client->SetLoginKey(Value(account, "logk").c_str());
    client->SetUserId(int64_t{std::stoll(Value(account, "id"))});
    client->SetOffline(false);
    client->SetLoggedIn(true);
    ASSERT_TRUE(Settle());
    // Money first: a won match worth several levels.
    OfflineMatchReport report;
    report.uniqueId = 3;
    report.fragPts = 3000;
    report.gameResults = 2;
    ASSERT_EQ(InventoryRequests::SendOfflineMatchResult(report), 0);
    ASSERT_TRUE(Settle());
    GetProfile()->RequestOwnPlayerProfile();
    ASSERT_TRUE(Settle());
    ASSERT_NE(GetProfile()->GetPlayerProfile(), nullptr);
    // Read after the match reward has been settled and the profile fetched again. The last check
    // expects exactly this value less the price, so nothing else in the test may earn or spend
    // money after this line.
    const int purse = GetProfile()->GetPlayerProfile()->currencyA;
    GetProfile()->RequestInventory();
    ASSERT_TRUE(Settle());
    ASSERT_EQ(KelvoInventory::Get().GetCardCount(), 5) << server.Log();
    int objectsBefore = 0;
    {
        // The count is read under the client's data lock. The account may already own tanks, so
        // later checks compare with this number and not with a fixed one.
        CriticalSectionLock lock(client->GetDataLock());
        objectsBefore = client->GetObjectCount();
    }

    GarageMenuFrame* garage = GarageMenuFrame::GetInstance();
    manager->ShowFrame(garage, false);
    ASSERT_TRUE(Settle());
    TankAssembleMenuFrame* assembly = TankAssembleMenuFrame::GetInstance();
    assembly->SetEditMode(false);
    manager->ShowFrame(assembly, true);
    ASSERT_TRUE(FramesUntil([&] { return manager->GetCurrentFrame() == assembly && assembly->GetSelectionPanel(); }));

    // The class list: the medium class, OK.
    SelectionMenuFrame* classes = assembly->GetSelectionPanel();
    CardButton* medium = nullptr;
    // The tile is found by card id, not by position, so the order of the class list does not
    // matter; if none matches, the pointer stays null and the assert stops the test before the
    // click.
    for (int i = 0; i < classes->GetTileCount(); ++i)
        if (classes->GetTile(i)->GetCard()->cardId == FindCardData("ClassMedium")->id)
            medium = classes->GetTile(i);
    ASSERT_NE(medium, nullptr);
    classes->OnCardClicked(medium);
    classes->OnOk();
    ASSERT_NE(assembly->GetSlotCard(TankAssembleMenuFrame::kClassSlot), nullptr);
    // The body list opens by itself; the rest is completed from the inventory.
    ASSERT_TRUE(FramesUntil([&] { return assembly->GetSelectionPanel() != nullptr; }, 5.0));
    EXPECT_EQ(assembly->GetSelectionPanel()->slot, TankAssembleMenuFrame::kBodySlot);
    // One press fills the remaining slots from the five inventory cards, which is enough for the
    // build button to appear.
    assembly->OnAutoCompletePressed();
    ASSERT_TRUE(assembly->GetBuildButton()->visible);
    // The sum is cut to a whole number here, and the same whole number is what the purse must have
    // lost at the end.
    const int price = int(assembly->InstallSum());
    ASSERT_GE(purse, price);
    assembly->OnBuildPressed();
    EXPECT_TRUE(assembly->buildPending);
    // No frame has run since the press, so the drop from five cards to none is the client's own
    // doing and not the server's answer.
    EXPECT_EQ(KelvoInventory::Get().GetCardCount(), 0) << "the mounted cards left at once";
    assembly->Back();
    EXPECT_EQ(manager->GetCurrentFrame(), assembly) << "Back waits for the build";

    // The answer, then the tank list: back in the garage with the new tank first and selected.
    ASSERT_TRUE(FramesUntil([&] { return manager->GetCurrentFrame() == garage && client->IsSettled(); }))
        << server.Log() << " pending " << assembly->buildPending << " succeeded " << assembly->buildSucceeded
        << " transition " << manager->IsTransitionRunning() << " overlay " << (manager->GetOverlayFrame() != nullptr)
        << " current " << (manager->GetCurrentFrame() ? manager->GetCurrentFrame()->GetName() : "none") << " error "
        << (client->HasLastError() ? client->GetLastError(nullptr).errorCode : 0);
    EXPECT_FALSE(assembly->buildPending);
    EXPECT_FALSE(client->HasLastError()) << server.Log();
    KelvoInventory& inventory = KelvoInventory::Get();
    ASSERT_EQ(inventory.GetStackCount(), objectsBefore + 1) << "the server's tanks, the new one with them";
    // The new tank has the largest server id.
    StackCfg* built = inventory.GetStack(0);
    for (int i = 1; i < inventory.GetStackCount(); ++i)
        if (inventory.GetStack(i)->m_dbId > built->m_dbId)
            built = inventory.GetStack(i);
    EXPECT_NE(built->m_dbId, 0u);
    // ClassMedium is not in the starter file; this card comes from the class list, which is why
    // the build holds more than the five inventory parts.
    ASSERT_NE(built->GetClassCard(), nullptr);
    EXPECT_EQ(built->GetClassCard()->cardId, FindCardData("ClassMedium")->id);
    EXPECT_EQ(built->GetClassCard()->level, 1) << "a card that is no inventory item never above the owned ones";
    EXPECT_EQ(built->GetClassCard()->quality, 0);
    for (const char* part : {"T10_Body", "Engine_Diesel", "Tracks_Basic", "T28_Turret", "Gun_Single"})
    {
        bool found = false;
        for (const CardCfg* card : built->cards)
            found = found || card->cardId == FindCardData(part)->id;
        EXPECT_TRUE(found) << part;
    }
    EXPECT_TRUE(built->CheckSlots());
    EXPECT_EQ(GetSettings().options.selectedTankUniqueID, built->GetUniqueID());
    ASSERT_FALSE(garage->buttons.IsEmpty());
    // A first button without a stack yields 0, which cannot match because the new tank's id was
    // checked to be nonzero; the test then fails instead of dereferencing null.
    EXPECT_EQ(garage->buttons[0]->GetStack() ? garage->buttons[0]->GetStack()->m_dbId : 0u, built->m_dbId);
    EXPECT_EQ(inventory.GetCardCount(), 0) << "the server kept the cards in the tank";
    // One build on the server, its cards those of the inventory, paid at the install sum.
    {
        // The lock covers just these two reads and is given up at the end of the block, before the
        // profile request below uses the client again.
        CriticalSectionLock lock(client->GetDataLock());
        EXPECT_EQ(client->GetObjectCount(), objectsBefore + 1);
        EXPECT_EQ(client->GetItemCount(), 0);
    }
    // The profile is fetched anew so that the purse compared is the server's figure after the
    // charge. With a purse of 900 and a price of 250 it must be 650.
    GetProfile()->RequestOwnPlayerProfile();
    ASSERT_TRUE(Settle());
    EXPECT_EQ(GetProfile()->GetPlayerProfile()->currencyA, purse - price);
}
} // namespace
