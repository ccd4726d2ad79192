// The main menu's bottom bar on the generated sheets and fonts under Xvfb: online, a short name leaves room
// for the money and experience labels; on a narrow screen a long name does not, and they are hidden instead
// of overlapping the name and the badge.
#include "Menus/MenuScreenKit.h"

#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/CustomControls/RankXpIndicator.h"
#include "Menus/MainMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"

namespace
{
void SetPlayerOnline(bool online)
{
    ServerCommand& server = *GetServerCommand();
    server.SetLoggedIn(online);
    server.SetUserId(online ? 7 : 0);
    server.SetOffline(!online);
}
} // namespace

TEST_F(MenuScreenTest, MoneyAndExperienceGiveWayToALongNameOnANarrowScreen)
{
    ASSERT_TRUE(menu && menu->IsLoaded() && font && font->IsLoaded());
    GetSettings().SetDefaults();
    KelvoInventory::Get().DeleteStacks();
    SetPlayerOnline(true);
    struct Row
    {
        int screenWidth;
        const char16_t* name;
        bool labelsShown;
    };
    const Row rows[] = {
        {960, u"Ann", true},
        {480, u"A very long commander name that fills the label", false},
    };
    for (const Row& r : rows)
    {
        ScreenWidth = r.screenWidth;
        GetSettings().options.SetPlayerName(r.name, OPTIONS_TEXT_CAPACITY);
        GetSettings().statistics.techPoints = 1234567;
        MainMenuFrame* hub = MainMenuFrame::GetInstance();
        hub->ShowPlayerInfo(true, false);
        EXPECT_EQ(hub->currencyLabel->visible != 0, r.labelsShown) << r.screenWidth;
        EXPECT_EQ(hub->xpLabel->visible != 0, r.labelsShown) << r.screenWidth;
        if (r.labelsShown)
        {
            EXPECT_GT(hub->currencyLabel->x, hub->rankBadge->x + hub->rankBadge->width) << "no overlap";
        }
        hub->ReleaseInstance();
    }
    ScreenWidth = width;
    SetPlayerOnline(true);
    GetSettings().SetDefaults();
}
