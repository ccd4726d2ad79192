// The platoon lobby (frame 27) against our room server in this process, over 127.0.0.1: the game is a test client
// of a brigade, the other lobby members are raw packet streams. The frame's own rules (the player list, the chat
// lines and their colours, the member popup, invitations and challenges) are checked on records the server
// relays, and on records handed to the frame directly where a case needs bytes no server would send.
#include "Menus/MenuTestKit.h"

#include "Game/Network/NetworkGameHandler.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/CustomControls/LobbyButtons.h"
#include "Menus/MenuNavigation.h"
#include "Menus/MenuTexts.h"
#include "Menus/MultiPlayerMenuFrameOnlineSquad.h"
#include "Menus/MultiPlayerMenuFrames.h"
#include "Game/Configs/StackCfg.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Network/RoomTestSupport.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteCheckbox.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "tools/roomserver/RoomServer.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using namespace room_test;
using namespace room_test::lobby;

namespace
{
constexpr int64_t kOwnId = 8801;
constexpr int64_t kBrigade = 77;

// A player record (176) as the room server writes it.
std::vector<uint8_t> PlayerRecord(int64_t id, const std::string& name, uint16_t roomValue = 0, int64_t leader = 0,
                                  uint8_t ready = 0)
{
    std::vector<uint8_t> record(88, 0);
    record[0] = static_cast<uint8_t>(RS_SQUAD_MEMBER_JOINED);
    record[2] = static_cast<uint8_t>(roomValue);
    record[3] = static_cast<uint8_t>(roomValue >> 8);
    Put64(record.data() + 4, id);
    Put64(record.data() + 12, leader);
    for (size_t i = 0; i < name.size() && i < 32; ++i)
        record[52 + i] = static_cast<uint8_t>(name[i]);
    record[84] = ready;
    return record;
}

std::vector<uint8_t> ChatHeader(int64_t sender, int64_t recipient, uint8_t flag)
{
    std::vector<uint8_t> header(21, 0);
    header[0] = static_cast<uint8_t>(RS_CHAT);
    Put64(header.data() + 4, sender);
    Put64(header.data() + 12, recipient);
    header[20] = flag;
    return header;
}

class PlatoonLobbyTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        GetSettings().SetDefaults();
        std::memcpy(GetSettings().options.playerName, u"Me", sizeof(u"Me"));
        GetServerCommand()->SetOffline(true);
        BaseMenuFrame::RegisterFrameGetters();
        MultiPlayerMenuFrameOnline::s_link = MultiPlayerMenuFrameOnline::kRoomServer;
        ResetTestUserInfo();
        const int32_t numbers[6] = {50, 1500, 50, static_cast<int32_t>(kOwnId), static_cast<int32_t>(kBrigade), 0};
        SetupTestClient(numbers);
        NetworkGameHandler::GetInstance().Reset();
        manager = MenuManager::GetInstance();
    }
    void TearDown() override
    {
        NetworkGameHandler::GetInstance().Reset();
        server.Stop();
        ResetRoomServerEndpoints();
        ResetTestUserInfo();
        MenuTest::TearDown();
        GetSettings().SetDefaults();
        GetServerCommand()->SetOffline(false);
    }
    void StartServer(int startAt = 0)
    {
        RoomServerOptions options;
        options.port = 0;
        options.rooms = 1;
        options.startAt = startAt;
        server.SetLogSink([](const std::string&) {});
        ASSERT_TRUE(server.Start(options));
        server.RunInThread();
        SetAllRoomServerEndpoints("127.0.0.1", server.GetPort());
    }
    // Menu updates (each also polls the room connection) until the condition holds or the time is over.
    bool Pump(const std::function<bool()>& done, double seconds = 5.0)
    {
        return Until(
            [&] {
                manager->Update();
                return done();
            },
            seconds);
    }
    // The lobby shown over a probe frame and connected to the server.
    MultiPlayerMenuFrameOnlineSquad* Enter()
    {
        lobby = MultiPlayerMenuFrameOnlineSquad::GetInstance();
        manager->ShowFrame(&below, false);
        manager->ShowFrame(lobby, true);
        EXPECT_TRUE(Pump([&] { return lobby->leftGroup->visible && server.LobbyMemberCount() >= 1; }, 10.0));
        return lobby;
    }
    bool Joined(LobbyClient& peer) { return Pump([&] { return lobby->FindMember(peer.id) != nullptr; }); }
    int Requests(int id)
    {
        int n = 0;
        for (const auto& request : server.Requests())
            n += request.first == id;
        return n;
    }
    RoomServer server;
    MenuManager* manager = nullptr;
    MultiPlayerMenuFrameOnlineSquad* lobby = nullptr;
    std::string journal;
    ProbeFrame& below = *new ProbeFrame("below", &journal);
};
} // namespace

TEST_F(PlatoonLobbyTest, TheListShowsEveryoneOnceAcrossEntriesAndRefreshesARepeatedRecordInPlace)
{
    StartServer();
    Enter();
    // The hello carried the brigade and the test client's number.
    const std::vector<uint8_t> hello = server.LastHello();
    ASSERT_EQ(hello.size(), static_cast<size_t>(RS_HELLO_BYTES));
    EXPECT_EQ(Get64(hello.data() + 80), kBrigade);
    EXPECT_EQ(lobby->LocalUserId(), kOwnId);
    LobbyClient a, b;
    ASSERT_TRUE(a.Open(server.GetPort(), "Alpha", 501));
    ASSERT_TRUE(b.Open(server.GetPort(), "Bravo", 502));
    ASSERT_TRUE(Joined(a));
    ASSERT_TRUE(Joined(b));
    ASSERT_EQ(lobby->memberButtons.Length(), 3);
    EXPECT_EQ(Text(lobby->FindMember(501)->GetShownText()), u"Alpha");
    // Entering again: one own button, the others from the server's fresh records, nothing stale.
    b.Send(Request(RS_DISCONNECT));
    ASSERT_TRUE(Until([&] { return server.LobbyMemberCount() == 2; }, 5.0));
    lobby->Back();
    Enter();
    ASSERT_TRUE(Joined(a));
    Pump([] { return false; }, 0.3);
    EXPECT_EQ(lobby->memberButtons.Length(), 2);
    int own = 0;
    for (SquadMemberButton* button : lobby->memberButtons)
        own += button == lobby->ownButton;
    EXPECT_EQ(own, 1);
    EXPECT_EQ(lobby->FindMember(502), nullptr);
    // The same player's record again: his button is refreshed, not doubled.
    testing::internal::CaptureStderr();
    const std::vector<uint8_t> again = PlayerRecord(501, "Alpha2", 0, 0, 1);
    lobby->OnSquadMemberJoined(again.data(), static_cast<int>(again.size()));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("(refresh)"), std::string::npos) << log;
    EXPECT_EQ(lobby->memberButtons.Length(), 2);
    EXPECT_EQ(Text(lobby->FindMember(501)->GetShownText()), u"Alpha2");
    EXPECT_EQ(lobby->FindMember(501)->ready, 1);
    // A record shorter than its fields, or about the local player, changes nothing.
    const std::vector<uint8_t> self = PlayerRecord(kOwnId, "Me again");
    lobby->OnSquadMemberJoined(self.data(), static_cast<int>(self.size()));
    const std::vector<uint8_t> cut = PlayerRecord(600, "Cut");
    lobby->OnSquadMemberJoined(cut.data(), 84);
    EXPECT_EQ(lobby->memberButtons.Length(), 2);
    // One leaving the lobby goes from the list with a chat line.
    a.Send(Request(RS_DISCONNECT));
    ASSERT_TRUE(Pump([&] { return lobby->FindMember(501) == nullptr; }));
}

TEST_F(PlatoonLobbyTest, ATaggedNameShowsPlainOnlyForAPlayerInARoom)
{
    StartServer();
    Enter();
    const std::string tagged = std::string("\x05;[TAG]\x0b;") + "Plain";
    const struct
    {
        std::string name;
        uint16_t roomValue;
        std::u16string shown;
    } cases[] = {
        {tagged, 3, u"Plain"},
        {tagged, 0, u"\x05;[TAG]\x0b;Plain"},
        {"\x05;[AB]", 3, u"\x05;[AB]"},        // no name after the tag: unchanged
        {std::string(40, 'N'), 0, std::u16string(16, u'N') + u"..."}, // cut to its field, then to 16
    };
    int64_t id = 700;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> record = PlayerRecord(++id, c.name, c.roomValue);
        lobby->OnSquadMemberJoined(record.data(), static_cast<int>(record.size()));
        ASSERT_NE(lobby->FindMember(id), nullptr);
        EXPECT_EQ(Text(lobby->FindMember(id)->GetShownText()), c.shown);
    }
    // A name that fills its 32 bytes without a terminator is read within them.
    std::vector<uint8_t> full = PlayerRecord(++id, std::string(32, 'F'), 9);
    lobby->OnSquadMemberJoined(full.data(), static_cast<int>(full.size()));
    EXPECT_EQ(lobby->FindMemberName(id), "FFFFFFFFFFFFFFFF...");
    EXPECT_EQ(lobby->FindMemberName(99999), "NOTFOUND");
}

TEST_F(PlatoonLobbyTest, ChatLinesTakeTheirColourAndTheOldestGoesAt200)
{
    StartServer();
    Enter();
    const std::vector<uint8_t> other = PlayerRecord(801, "Other");
    lobby->OnSquadMemberJoined(other.data(), static_cast<int>(other.size()));
    const std::vector<uint8_t> third = PlayerRecord(802, "Third");
    lobby->OnSquadMemberJoined(third.data(), static_cast<int>(third.size()));
    const struct
    {
        const char* what;
        int64_t sender, recipient;
        uint8_t flag;
        std::u16string line; // empty: no line
        uint8_t colour[4];
    } cases[] = {
        {"lobby", 801, 0, 0, u"Other: %s", {111, 200, 58, 255}},
        {"lobby from nobody listed", 999, 0, 0, u"", {}},
        {"platoon", 801, kOwnId, 1, u"Other: %s", {255, 255, 0, 255}},
        {"whisper to us", 801, kOwnId, 0, u"Other: %s", {255, 0, 0, 255}},
        {"whisper from us", kOwnId, 801, 0, u"to Other: %s", {255, 0, 0, 255}},
        {"whisper between others", 801, 802, 0, u"", {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const int before = lobby->ChatLineCount();
        std::vector<uint8_t> packet = ChatHeader(c.sender, c.recipient, c.flag);
        lobby->OnChatMessage(packet.data(), static_cast<int>(packet.size()), "%s");
        if (c.line.empty())
        {
            EXPECT_EQ(lobby->ChatLineCount(), before);
            continue;
        }
        ASSERT_EQ(lobby->ChatLineCount(), before + 1);
        // A peer's text is data: "%s" shows as it came.
        EXPECT_EQ(Text(lobby->ChatLineText(before)), c.line);
        EXPECT_EQ(std::vector<uint8_t>(lobby->ChatLineColour(before), lobby->ChatLineColour(before) + 4),
                  std::vector<uint8_t>(c.colour, c.colour + 4));
    }
    // 200 lines: the oldest goes, 199 stay.
    while (lobby->ChatLineCount() < 199)
        lobby->AddChatLine(u"filler", MultiPlayerMenuFrameOnlineSquad::kColourWhite);
    lobby->AddChatLine(u"first of the last", MultiPlayerMenuFrameOnlineSquad::kColourWhite);
    EXPECT_EQ(lobby->ChatLineCount(), 199);
    EXPECT_EQ(Text(lobby->ChatLineText(198)), u"first of the last");
    // A typed line goes to the server and comes back to the lobby through it.
    LobbyClient peer;
    ASSERT_TRUE(peer.Open(server.GetPort(), "Peer", 803));
    ASSERT_TRUE(Joined(peer));
    lobby->OnTextEntered(u"hello there");
    ASSERT_TRUE(peer.WaitFor(RS_CHAT, 1));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(peer.Last(RS_CHAT)->data() + 21), 11), "hello there");
    ASSERT_TRUE(Pump([&] { return Text(lobby->ChatLineText(lobby->ChatLineCount() - 1)) == u"Me: hello there"; }));
}

TEST_F(PlatoonLobbyTest, InviteShowsOnlyWhereItMayAndHidesAtFiveMembersOrFivePending)
{
    StartServer();
    Enter();
    for (int64_t id = 901; id <= 907; ++id)
    {
        const std::vector<uint8_t> record = PlayerRecord(id, "P" + std::to_string(id));
        lobby->OnSquadMemberJoined(record.data(), static_cast<int>(record.size()));
    }
    SquadMemberButton* lone = lobby->FindMember(901);
    lobby->SelectMember(lone);
    EXPECT_TRUE(lobby->PopupOffers(218));
    EXPECT_TRUE(lobby->PopupOffers(221));
    EXPECT_FALSE(lobby->PopupOffers(220));
    // Five pending invitations hide it.
    for (int64_t id = 902; id <= 906; ++id)
        lobby->FindMember(id)->pendingInvitation = 1;
    lobby->SelectMember(lone);
    EXPECT_FALSE(lobby->PopupOffers(218));
    for (int64_t id = 902; id <= 906; ++id)
        lobby->FindMember(id)->pendingInvitation = 0;
    // Five members in the own platoon: may-invite goes and with it the button.
    for (int64_t id = 902; id <= 906; ++id)
    {
        std::vector<uint8_t> change = AboutUser(RS_SQUAD_MEMBER_LEFT, id);
        change.resize(20);
        Put64(change.data() + 12, kOwnId);
        lobby->OnSquadMemberLeft(change.data(), static_cast<int>(change.size()));
    }
    EXPECT_EQ(lobby->ownButton->memberIds.Length(), 5);
    EXPECT_EQ(lobby->mayInvite, 0);
    lobby->SelectMember(lone);
    EXPECT_FALSE(lobby->PopupOffers(218));
    lobby->SelectMember(lobby->FindMember(902));
    EXPECT_TRUE(lobby->PopupOffers(220)) << "the leader removes his member";
    EXPECT_FALSE(lobby->PopupOffers(218));
    // The own button leading members offers platoon chat only.
    lobby->SelectMember(lobby->ownButton);
    EXPECT_TRUE(lobby->PopupOffers(222));
    EXPECT_FALSE(lobby->PopupOffers(221));
    // A player in a room offers the room only.
    const std::vector<uint8_t> inRoom = PlayerRecord(910, "Roomed", 4);
    lobby->OnSquadMemberJoined(inRoom.data(), static_cast<int>(inRoom.size()));
    lobby->SelectMember(lobby->FindMember(910));
    EXPECT_TRUE(lobby->PopupOffers(219));
    EXPECT_FALSE(lobby->PopupOffers(221));
}

TEST_F(PlatoonLobbyTest, InvitationsFormThePlatoonOnceAndASecondIsDeclinedUnasked)
{
    StartServer();
    Enter();
    LobbyClient lead, other, invitee;
    ASSERT_TRUE(lead.Open(server.GetPort(), "Lead", 1001));
    ASSERT_TRUE(other.Open(server.GetPort(), "Other", 1002));
    ASSERT_TRUE(invitee.Open(server.GetPort(), "Invitee", 1003));
    ASSERT_TRUE(Joined(lead));
    ASSERT_TRUE(Joined(other));
    ASSERT_TRUE(Joined(invitee));
    // Inviting twice sends one request.
    lobby->SelectMember(lobby->FindMember(1003));
    lobby->OnInviteMember();
    lobby->SelectMember(lobby->FindMember(1003));
    lobby->OnInviteMember();
    ASSERT_TRUE(invitee.WaitFor(RS_PLATOON_INVITATION, 1));
    Pump([] { return false; }, 0.3);
    EXPECT_EQ(Requests(RS_PLATOON_INVITATION), 1);
    // The decline clears the mark.
    invitee.Send(AboutUser(RS_PLATOON_INVITATION_REJECTED, kOwnId));
    ASSERT_TRUE(Pump([&] { return lobby->FindMember(1003)->pendingInvitation == 0; }));
    // Two invitations: the first is shown, the second declined without asking.
    lead.Send(AboutUser(RS_PLATOON_INVITATION, kOwnId));
    ASSERT_TRUE(Pump([&] { return lobby->pendingInvitation == 1001; }));
    EXPECT_TRUE(manager->IsAlertOpen());
    other.Send(AboutUser(RS_PLATOON_INVITATION, kOwnId));
    ASSERT_TRUE(Pump([&] {
        other.Drain();
        return other.Count(RS_PLATOON_INVITATION_REJECTED) >= 1;
    }));
    EXPECT_EQ(Get64(other.Last(RS_PLATOON_INVITATION_REJECTED)->data() + 4), kOwnId);
    EXPECT_EQ(lobby->pendingInvitation, 1001);
    // Accepting makes the local player a member: leave and ready show, search hides.
    manager->CloseAlert();
    lobby->OnAcceptInvitation();
    ASSERT_TRUE(Pump([&] { return lobby->ownButton->leaderId == 1001; }));
    EXPECT_EQ(server.LeaderOf(kOwnId), 1001);
    EXPECT_TRUE(lobby->rightGroup->visible);
    EXPECT_TRUE(lobby->readyButton->visible);
    EXPECT_FALSE(lobby->searchAButton->visible);
    EXPECT_EQ(lobby->ownButton->Indent(), 30) << "the member is indented";
    // Ready goes to the server; the look changes with its answer.
    lobby->OnReadyPressed();
    ASSERT_TRUE(Pump([&] { return lobby->ownButton->ready == 1; }));
    EXPECT_EQ(lobby->readyButton->frame, 212);
    EXPECT_EQ(lobby->readyButton->textId, MultiPlayerMenuFrameOnlineSquad::kTextReady);
    // The leader ends the platoon: the local player is alone again.
    lead.Send(Request(RS_PLATOON_LEAVE));
    ASSERT_TRUE(Pump([&] { return lobby->ownButton->leaderId == kOwnId; }));
    EXPECT_TRUE(lobby->searchAButton->visible);
}

TEST_F(PlatoonLobbyTest, CancelInTheWaitSends151ForALeaderOrLonePlayerAndLeavesForAMember)
{
    StartServer(5); // the queue never fills here
    Enter();
    lobby->OnSearchPressed();
    ASSERT_TRUE(Pump([&] { return server.QueuedPlayers() == 1; }));
    EXPECT_TRUE(lobby->waitPopup->visible);
    lobby->RequestLeave();
    ASSERT_TRUE(Pump([&] { return Requests(RS_SEARCH_CANCEL) == 1; }));
    EXPECT_EQ(server.QueuedPlayers(), 0);
    EXPECT_FALSE(lobby->waitPopup->visible);
    EXPECT_EQ(manager->GetCurrentFrame(), lobby);
    // As a member: the cancel leaves the lobby instead.
    LobbyClient lead;
    ASSERT_TRUE(lead.Open(server.GetPort(), "Lead", 1101));
    ASSERT_TRUE(Joined(lead));
    lead.Send(AboutUser(RS_PLATOON_INVITATION, kOwnId));
    ASSERT_TRUE(Pump([&] { return lobby->pendingInvitation == 1101; }));
    manager->CloseAlert();
    lobby->OnAcceptInvitation();
    ASSERT_TRUE(Pump([&] { return lobby->ownButton->leaderId == 1101; }));
    lead.Send(Request(RS_SEARCH));
    ASSERT_TRUE(Pump([&] { return lobby->waitPopup->visible != 0; }));
    lobby->RequestLeave();
    Pump([&] { return manager->GetCurrentFrame() != lobby; }, 3.0);
    EXPECT_EQ(Requests(RS_SEARCH_CANCEL), 1);
    EXPECT_EQ(manager->GetCurrentFrame(), &below);
    EXPECT_FALSE(NetworkGameHandler::GetInstance().GetRoomConnection().IsConnected());
}

// A player who joins a room shows its mark; his popup's room button looks the room up (167) two frames later, and
// the room's record (148) opens its details.
TEST_F(PlatoonLobbyTest, APlayersRoomIsLookedUpAndItsDetailsShown)
{
    StartServer();
    Enter();
    LobbyClient roomed;
    ASSERT_TRUE(roomed.Open(server.GetPort(), "Roomed", 1301));
    ASSERT_TRUE(Joined(roomed));
    EXPECT_EQ(lobby->FindMember(1301)->roomValue, 0);
    std::vector<uint8_t> join = Request(RS_JOIN_ROOM, 4);
    join[2] = 1;
    roomed.Send(join);
    ASSERT_TRUE(Pump([&] { return lobby->FindMember(1301)->roomValue != 0; }));
    lobby->SelectMember(lobby->FindMember(1301));
    ASSERT_TRUE(lobby->PopupOffers(219));
    lobby->OnJoinMemberRoom();
    EXPECT_TRUE(lobby->noticePanel->visible);
    EXPECT_EQ(lobby->noticeStatus->textId, MultiPlayerMenuFrameOnlineSquad::kTextLookingUpRoom);
    ASSERT_TRUE(Pump([&] { return lobby->roomInfo->visible != 0; }));
    EXPECT_EQ(Requests(RS_ROOM_LOOKUP), 1);
    EXPECT_FALSE(lobby->noticePanel->visible);
    ASSERT_NE(lobby->selectedRoom, nullptr);
    EXPECT_EQ(lobby->selectedRoom->RoomId(), 1);
    EXPECT_EQ(lobby->roomValue, 0);
    // A room record with no look-up pending is ignored.
    lobby->selectedRoom = nullptr;
    lobby->roomInfo->Hide();
    const std::vector<uint8_t> stray(room_data::kRecordBytes, 0);
    lobby->UpdateListItems(stray.data(), static_cast<int>(stray.size()));
    EXPECT_FALSE(lobby->roomInfo->visible);
}

TEST_F(PlatoonLobbyTest, FailuresShowTheirAlert)
{
    MultiPlayerMenuFrameOnlineSquad* frame = MultiPlayerMenuFrameOnlineSquad::GetInstance();
    const struct
    {
        uint16_t type;
        int alert; // -1: a formatted text
    } cases[] = {{1, 1146}, {2, 1149}, {3, 1148}, {4, 1147}, {7, 1151}, {8, 1150}, {5, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        manager->lastAlertId = -1;
        frame->OnRoomFailed(c.type);
        EXPECT_TRUE(manager->IsAlertOpen());
        EXPECT_EQ(manager->lastAlertId, c.alert);
        manager->CloseAlert();
    }
}

TEST_F(PlatoonLobbyTest, ChallengeChoicesRecordAndTheEndOfAChallenge)
{
    StartServer();
    Enter();
    LobbyClient target, second;
    ASSERT_TRUE(target.Open(server.GetPort(), "Target", 1201));
    ASSERT_TRUE(second.Open(server.GetPort(), "Second", 1202));
    ASSERT_TRUE(Joined(target));
    ASSERT_TRUE(Joined(second));
    lobby->OnOpenChallenge();
    EXPECT_TRUE(lobby->challengePanel->visible);
    ASSERT_TRUE(Pump([&] { return lobby->ChallengeCount() == 2; }));
    // The mode boxes: all ticked is any mode (0); unticking TDM leaves TDM alone (4).
    const struct
    {
        const char* steps; // 'u' untick box i, 't' tick box i, as pairs
        uint8_t kind;
        bool ticked[3];
    } modes[] = {
        {"", 0, {true, true, true}},
        {"u0", 4, {true, false, false}},
        {"u0", 0, {false, false, false}},
        {"t1", 6, {false, true, false}},
        {"t2", 5, {false, false, true}},
    };
    lobby->ResetChallengeOptions();
    for (const auto& m : modes)
    {
        SCOPED_TRACE(m.steps);
        for (const char* s = m.steps; s[0] && s[1]; s += 2)
        {
            SpriteCheckbox* box = lobby->modeBoxes[s[1] - '0'];
            box->SetTicked(s[0] == 't');
            (s[0] == 't' ? box->onTicked : box->onUnticked)(box->userData, box);
        }
        EXPECT_EQ(lobby->modeKind, m.kind);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(lobby->modeBoxes[i]->IsTicked(), m.ticked[i]) << "box " << i;
    }
    lobby->ResetChallengeOptions();
    // Pick the target; a refresh keeps it.
    ChallengeUserButton* pick = nullptr;
    for (int i = 0; i < lobby->ChallengeCount(); ++i)
        if (lobby->ChallengeAt(i)->entry.leaderId == 1201)
            pick = lobby->ChallengeAt(i);
    ASSERT_NE(pick, nullptr);
    lobby->SelectChallengeTarget(pick);
    EXPECT_EQ(lobby->challengeTarget, 1201);
    lobby->OnRefreshChallenges();
    ASSERT_TRUE(Pump([&] { return Requests(RS_CHALLENGE_LIST) >= 2 && lobby->ChallengeCount() == 2; }));
    Pump([] { return false; }, 0.2);
    EXPECT_EQ(lobby->challengeTarget, 1201);
    int selected = 0;
    for (int i = 0; i < lobby->ChallengeCount(); ++i)
        selected += lobby->ChallengeAt(i)->selectedFlag && lobby->ChallengeAt(i)->entry.leaderId == 1201;
    EXPECT_EQ(selected, 1);
    // The request carries the choices, the target and a zero name field.
    lobby->OnSendChallenge();
    ASSERT_TRUE(target.WaitFor(RS_CHALLENGE_INVITATION, 1));
    const std::vector<uint8_t> sent = server.LastRequest(RS_CHALLENGE_INVITATION);
    ASSERT_EQ(sent.size(), 46u);
    EXPECT_EQ(sent[2], 0);
    EXPECT_EQ(sent[3], 1);
    EXPECT_EQ(sent[4], 0);
    EXPECT_EQ(sent[5], 0);
    EXPECT_EQ(Get64(sent.data() + 6), 1201);
    EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 14, sent.end()), std::vector<uint8_t>(32, 0));
    // With TDM unticked from "any", the next challenge asks for TDM alone (kind 4).
    SpriteCheckbox* tdm = lobby->modeBoxes[0];
    tdm->SetTicked(false);
    tdm->onUnticked(tdm->userData, tdm);
    lobby->challengeState = MultiPlayerMenuFrameOnlineSquad::CHALLENGE_CHOOSING;
    lobby->OnSendChallenge();
    ASSERT_TRUE(target.WaitFor(RS_CHALLENGE_INVITATION, 2));
    EXPECT_EQ(server.LastRequest(RS_CHALLENGE_INVITATION)[5], 4);
    // A second incoming challenge while one is shown is declined unasked.
    target.Send(ChallengeRecord(RS_CHALLENGE_INVITATION, kOwnId, 4));
    ASSERT_TRUE(Pump([&] { return lobby->incomingChallenger == 1201; }));
    second.Send(ChallengeRecord(RS_CHALLENGE_INVITATION, kOwnId, 0));
    ASSERT_TRUE(Pump([&] { return Requests(RS_CHALLENGE_ANSWER_B) == 1; }));
    EXPECT_EQ(Get64(server.LastRequest(RS_CHALLENGE_ANSWER_B).data() + 6), 1202);
    EXPECT_EQ(lobby->incomingChallenger, 1201);
    manager->CloseAlert();
    // The target accepts ours and we start: 204 shows the join wait and hides both groups.
    target.Send(ChallengeRecord(RS_CHALLENGE_ANSWER_A, kOwnId, 0));
    ASSERT_TRUE(Pump([&] { return lobby->challengeState == MultiPlayerMenuFrameOnlineSquad::CHALLENGE_ACCEPTED; }));
    EXPECT_TRUE(lobby->startButton->visible);
    lobby->OnStartChallenge();
    ASSERT_TRUE(Pump([&] { return lobby->noticePanel->visible != 0; }));
    EXPECT_FALSE(lobby->leftGroup->visible);
    EXPECT_FALSE(lobby->rightGroup->visible);
    EXPECT_FALSE(lobby->challengePanel->visible);
    EXPECT_EQ(lobby->noticeStatus->textId, MultiPlayerMenuFrameOnlineSquad::kTextJoiningRoom);
}

// The challenge list and the challenge record from bytes no server of ours sends: a count beyond the packet, a
// name without a terminator.
TEST_F(PlatoonLobbyTest, ChallengeRecordsAreReadWithinThePacket)
{
    MultiPlayerMenuFrameOnlineSquad* frame = MultiPlayerMenuFrameOnlineSquad::GetInstance();
    frame->OnEnter();
    frame->challengeState = MultiPlayerMenuFrameOnlineSquad::CHALLENGE_CHOOSING;
    std::vector<uint8_t> list(4 + 41 + 20, 0x41);
    list[0] = static_cast<uint8_t>(RS_CHALLENGE_STATUS);
    list[1] = 0;
    list[2] = 200; // says 200 entries, holds one and a half
    list[3] = 0;
    frame->OnChallengeStatus(list.data(), static_cast<int>(list.size()));
    EXPECT_EQ(frame->ChallengeCount(), 1);
    std::vector<uint8_t> record(46, 'N');
    record[0] = static_cast<uint8_t>(RS_CHALLENGE_INVITATION);
    record[1] = 0;
    record[5] = 0;
    Put64(record.data() + 6, 55);
    frame->OnChallengeInvitation(record.data(), static_cast<int>(record.size()));
    EXPECT_EQ(frame->incomingChallenger, 55);
    EXPECT_TRUE(manager->IsAlertOpen());
    manager->CloseAlert();
    // Too short: nothing.
    frame->incomingChallenger = 0;
    frame->OnChallengeInvitation(record.data(), 45);
    EXPECT_EQ(frame->incomingChallenger, 0);
}

// The online-play gate: a brigade member (a test client's fifth number) gets the platoon lobby over the frame he
// is on; a player without a brigade gets the selection page.
TEST_F(PlatoonLobbyTest, TheOnlineGateOpensThePlatoonLobbyForBrigadeMembersOnly)
{
    StartServer();
    StackCfg* stack = new StackCfg();
    stack->asmSeed = 1000;
    KelvoInventory::Get().AddStack(stack);
    for (const int32_t brigade : {77, 0})
    {
        SCOPED_TRACE(brigade);
        ResetTestUserInfo();
        const int32_t numbers[6] = {50, 1500, 50, static_cast<int32_t>(kOwnId), brigade, 0};
        SetupTestClient(numbers);
        EXPECT_EQ(GetPlayerBrigadeId(), brigade);
        manager->ClearStack(true);
        manager->ShowFrame(&below, false);
        ShowOnlinePlay(nullptr);
        Pump([] { return false; }, 0.2);
        if (brigade != 0)
        {
            EXPECT_EQ(manager->GetOverlayFrame(), MultiPlayerMenuFrameOnlineSquad::GetInstance());
            EXPECT_EQ(manager->GetCurrentFrame(), &below);
            manager->GoBack();
            Pump([] { return false; }, 0.2);
            EXPECT_EQ(manager->GetOverlayFrame(), nullptr);
        }
        else
        {
            EXPECT_EQ(manager->GetOverlayFrame(), nullptr);
            EXPECT_EQ(manager->GetCurrentFrame(), MultiPlayerSelMenuFrame::GetInstance());
        }
    }
    KelvoInventory::Get().DeleteStacks();
}
