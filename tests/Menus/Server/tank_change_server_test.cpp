// Changing a tank against our own game server (build/bin/korvane-gameserver on 127.0.0.1): a signed-in player
// with a tank on the server and a second engine loads the tank into the assembly, opens the engine slot and
// confirms the other engine; one replace request takes the old engine out and puts the new one in under the
// tank's id with its paint, and the answer reaches the assembly (achievement 33, the inventory fetched again).
#include "Menus/ServerTankTests.h"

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
class TankChangeServerTest : public ServerTankTest
{
protected:
    const char* Spare() const override { return "Engine_Turbine"; }
};

TEST_F(TankChangeServerTest, AnEngineChangeGoesOutAsOneReplaceAndTheAnswerReachesTheAssembly)
{
    StackCfg* tank = nullptr;
    ASSERT_NO_FATAL_FAILURE(SignInAndBuild("changer@korvane.test", 0, tank));
    ServerCommand* client = GetServerCommand();
    ASSERT_TRUE(Holds(tank, Id("Engine_Diesel")));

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

    // The answer: the assembly hears it and the inventory is fetched again (the cards dropped here come back):
    // the server's build now holds the turbine, and the diesel it gave up is a free card again.
    KelvoInventory::Get().DeleteAllCards();
    ASSERT_TRUE(FramesUntil([&] { return client->IsSettled() && InventoryHolds(Id("Engine_Diesel")); }))
        << server.Log() << " error " << (client->HasLastError() ? client->GetLastError(nullptr).errorCode : 0);
    EXPECT_FALSE(client->HasLastError()) << server.Log();
    EXPECT_TRUE(achievementStats.achUnlocked[33]) << "the reply reached the assembly";
    EXPECT_TRUE(assembly->editInputAllowed) << "the new inventory opens the slots again";
    const std::vector<int> stored = ServerBuildCards();
    EXPECT_TRUE(HoldsId(stored, Id("Engine_Turbine"))) << "the server's build carries the new engine\n" << server.Log();
    EXPECT_FALSE(HoldsId(stored, Id("Engine_Diesel")));
    EXPECT_TRUE(HoldsId(stored, Id("T10_Body"))) << "the build's other cards stay";
    const StackCfg* refreshed = OnlyTank();
    ASSERT_NE(refreshed, nullptr) << server.Log();
    EXPECT_TRUE(Holds(refreshed, Id("Engine_Turbine"))) << "the refreshed tank carries the new engine";
    EXPECT_FALSE(InventoryHolds(Id("Engine_Turbine"))) << "the engine put in is no free card any more";
    EXPECT_TRUE(InventoryHolds(Id("Engine_Diesel")));
}
} // namespace
