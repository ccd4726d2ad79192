// The lobbies on the generated sheets under Xvfb: the online room lobby's room list, a room's details and
// the wait popup, and the LAN lobby's host list and join wait, drawn in turn, report nothing (a panel with a
// sheet but no background of its own draws nothing; told to draw no background at all, it reports on every
// draw). The details are saved as build/test_screens/room_details_screen.png.
#include "Menus/MenuScreenKit.h"

#include "Game/Network/NetworkGameHandler.h"
#include "Menus/MultiPlayerMenuFrameOnline.h"
#include "Menus/MultiPlayerMenuFrameWIFI.h"
#include "SDK/utils/Debug.h"
#include "support/ReportCount.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
class LobbyScreenTest : public MenuScreenTest
{
protected:
    void TearDown() override
    {
        SetAssertAnswerOverride(nullptr);
        MenuScreenTest::TearDown();
    }
    void DrawLobby(MenuFrame* lobby)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        lib->Begin2D();
        lobby->Draw();
        lib->End2D();
    }
};

std::vector<uint8_t> ListedRoom(int id, int players, int maxPlayers, const char* name)
{
    using namespace room_data;
    std::vector<uint8_t> record(kRecordBytes, 0);
    record[0] = 148;
    record[kRecordRoomId] = uint8_t(id);
    record[kRecordPlayers] = uint8_t(players);
    record[kRecordMaxPlayers] = uint8_t(maxPlayers);
    std::strncpy(reinterpret_cast<char*>(&record[kRecordName]), name, kRecordNameBytes - 1);
    record[kRecordBlockLength] = uint8_t(kListedBlockLength & 0xFF);
    record[kRecordBlockLength + 1] = uint8_t(kListedBlockLength >> 8);
    return record;
}
} // namespace

TEST_F(LobbyScreenTest, EveryStateOfBothLobbiesDrawsWithoutReports)
{
    g_reports = 0;
    SetAssertAnswerOverride(&CountReport);
    MultiPlayerMenuFrameOnline* lobby = GetMultiPlayerMenuFrameOnline();
    for (const MenuPanel* panel : {lobby->roomList, lobby->waitPopup, lobby->roomInfo})
        ASSERT_NE(panel->panelSprite, nullptr) << "the sheets are loaded";
    const std::vector<uint8_t> room = ListedRoom(1, 3, 8, "Open");
    lobby->UpdateListItems(room.data(), int(room.size()));
    DrawLobby(lobby);
    EXPECT_EQ(g_reports, 0) << "the room list";
    lobby->ShowRoomInfo(lobby->RoomAt(0));
    DrawLobby(lobby);
    EXPECT_EQ(g_reports, 0) << "the details";
    ReadBackAndSave("room_details_screen.png");
    lobby->OnInfoBack();
    lobby->waitPopup->Show();
    DrawLobby(lobby);
    EXPECT_EQ(g_reports, 0) << "the wait popup";

    // The LAN lobby's host list and join wait.
    MultiPlayerMenuFrameWIFI* lan = MultiPlayerMenuFrameWIFI::GetInstance();
    ASSERT_NE(lan->hostsList->panelSprite, nullptr);
    DrawLobby(lan);
    EXPECT_EQ(g_reports, 0) << "the LAN host list";
    lan->joinWait->Show();
    DrawLobby(lan);
    EXPECT_EQ(g_reports, 0) << "the LAN join wait";
}
