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
#include <string>

namespace
{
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
