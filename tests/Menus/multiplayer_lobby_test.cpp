// The multiplayer frames without a network: the selection page's layout, the older entry handing over to the LAN
// lobby, the LAN lobby's listing, joining, time-outs and hosting (its network actions replaced by a recorder),
// the online room lobby's room list, details, players, statistics and give-up paths (its room-server link
// replaced), and the lobby member and challenge buttons with the player list's order.
#include "Menus/MenuTestKit.h"

#include "Game/Configs/MapInfoCfg.h"

#include "Game/Configs/PlaneCfg.h"
#include "Game/Network/NetworkGameHandler.h"
#include "Game/Network/NetworkRunJoin.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/CustomControls/LobbyButtons.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MultiPlayerMenuFrameOnline.h"
#include "Menus/MultiPlayerMenuFrameWIFI.h"
#include "Menus/MultiPlayerMenuFrames.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/utils/StoreGlue.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// What the LAN lobby asked of the network.
struct LanRecorder
{
    // Each hook of kLanFake that has something to record bumps one of these, so a test can tell
    // not only that the lobby called the network but how often. Showing the lobby alone already
    // accounts for one start and one refresh.
    int starts = 0, refreshes = 0, leaves = 0, hosts = 0, matches = 0;
    // The number of hosts the fake reports as found. A test raises it to make hosts appear, and
    // the lobby keys them by index, so a count of 2 gives the keys 0 and 1.
    int hostCount = 0;
    // Answered to the lobby's joined query. It stays false until a test sets it, which is how a
    // join that never completes is played.
    bool joined = false;
    // The keys in the order the lobby asked to join them, repeats included, so both the order and
    // a second join of the same host can be checked.
    std::vector<int> joins;
};
// The lambdas below capture nothing, so they reach their recorder through this global. SetUp
// replaces it with a fresh one for each test.
LanRecorder g_lan;

// The hooks are matched to the members of Network by position alone. Several share a signature
// (start, refresh and leave all take and return nothing), so two of them swapped would still
// compile and merely count the wrong thing.
const MultiPlayerMenuFrameWIFI::Network kLanFake = {
    [] { ++g_lan.starts; },
    [] { ++g_lan.refreshes; },
    [](float) {},
    [] { return g_lan.hostCount; },
    [](int key) { g_lan.joins.push_back(key); },
    [] { return g_lan.joined; },
    [] {
        ++g_lan.matches;
        return true;
    },
    [] {
        ++g_lan.hosts;
        return true;
    },
    [] { ++g_lan.leaves; },
};

// The room server as the online lobby sees it.
struct RoomRecorder
{
    // connects is what the opening call returns and connected what the later query returns. They
    // are separate so that a test can refuse the connection at the start without touching the
    // other answer.
    bool connects = true, connected = true;
    int joinResult = 0;
    int joins = 0, disconnects = 0;
};
RoomRecorder g_room;

// Matched to RoomLink by position, as with the LAN fake. The empty hooks and the fixed false
// answers stand for things these tests neither watch nor vary.
const MultiPlayerMenuFrameOnline::RoomLink kRoomFake = {
    [](bool, const uint8_t*) { return g_room.connects; },
    [] { return g_room.connected; },
    [](int) {
        // Joining by room id and joining by name share this counter, so a count of 1 shows that
        // one join went out but not which of the two ways it took.
        ++g_room.joins;
        return g_room.joinResult;
    },
    [](const char*) {
        ++g_room.joins;
        return g_room.joinResult;
    },
    [] {},
    [] {},
    [] { ++g_room.disconnects; },
    [](float) {},
    [] { return false; },
    [] { return false; },
};

// The fixture swaps both lobbies' static network tables for the fakes and resets the singletons
// around each test. The frames come from global getters, so state left behind by one test would
// otherwise be met by the next.
class MultiPlayerLobbyTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        GetSettings().SetDefaults();
        ServerCommand& server = *GetServerCommand();
        server.SetOffline(true);
        BaseMenuFrame::RegisterFrameGetters();
        ResetScreenRegistry();
        // The tests compare against absolute counts, such as exactly one start, so the recorders
        // must begin at zero each time.
        g_lan = LanRecorder();
        g_room = RoomRecorder();
        // The fakes must be in place before a test shows a lobby, because entering the LAN lobby
        // already calls start and refresh through this table.
        MultiPlayerMenuFrameWIFI::s_network = kLanFake;
        MultiPlayerMenuFrameOnline::s_link = kRoomFake;
        NetworkGameHandler::GetInstance().Reset();
        NetworkReachable = 1;
        // Fetched here after the base set-up, not in the member's initialiser, which would run
        // earlier, when the fixture is constructed.
        manager = MenuManager::GetInstance();
    }
    void TearDown() override
    {
        // The base tear-down comes first, while the fakes are still installed, so whatever a frame
        // calls as it is deleted lands in the recorders. With the real tables restored before it,
        // such a call would go to the real network code.
        MenuTest::TearDown();
        MultiPlayerMenuFrameWIFI::s_network = MultiPlayerMenuFrameWIFI::kDefaultNetwork;
        MultiPlayerMenuFrameOnline::s_link = MultiPlayerMenuFrameOnline::kRoomServer;
        NetworkGameHandler::GetInstance().Reset();
        ResetScreenRegistry();
        GetSettings().SetDefaults();
        GetServerCommand()->SetOffline(false);
        NetworkReachable = 1;
        // The selection page test changes the screen height, so the size is put back for the tests
        // that follow.
        SetScreenSize(960, 640);
    }
    // The LAN lobby shown over a probe frame, its search started.
    MultiPlayerMenuFrameWIFI* ShowLanLobby()
    {
        // The probe frame gives the lobby something to have been opened from, as it would have in
        // the game.
        manager->ShowFrame(&below, false);
        MultiPlayerMenuFrameWIFI* lobby = MultiPlayerMenuFrameWIFI::GetInstance();
        manager->ShowFrame(lobby, true);
        Steps(1.0f); // the transition
        return lobby;
    }
    // One update of the lobby itself (the frame's update, as the manager runs it each frame).
    static void UpdateOnce(MenuFrame* frame) { frame->Update(); }
    // Declared before the probe frame because members are initialised in order of declaration, and
    // the probe's initialiser is handed this string's address.
    std::string journal;
    // Made on the heap: the tear-down's DestroyAllMenuFrames deletes every live frame.
    ProbeFrame& below = *new ProbeFrame("below", &journal);
    MenuManager* manager = nullptr;
};

// A room record of the room list (566 bytes): id, counts, name, a 362-byte block of the given game type and
// filter, the ordering value and age.
std::vector<uint8_t> RoomRecord(int id, int players, int maxPlayers, const char* name, uint32_t order = 0,
                                int32_t age = 0, int gameType = 3, int32_t filterType = 0, int32_t filterValue = 0)
{
    using namespace room_data;
    // Zero-filled, so each field not set below reads as 0, the block's map id among them, and the
    // name has its terminator.
    std::vector<uint8_t> record(kRecordBytes, 0);
    record[0] = 148;
    // The id is stored low byte first in 16 bits: 7 gives 7, 0 and 300 gives 44, 1. A larger id
    // than 65535 would lose its upper bits.
    record[kRecordRoomId] = uint8_t(id);
    record[kRecordRoomId + 1] = uint8_t(id >> 8);
    record[kRecordPlayers] = uint8_t(players);
    record[kRecordMaxPlayers] = uint8_t(maxPlayers);
    // At most one byte less than the field is copied, so the last byte keeps the zero from the
    // fill even for a long name. The test of an unterminated name therefore has to overwrite the
    // field itself.
    std::strncpy(reinterpret_cast<char*>(&record[kRecordName]), name, kRecordNameBytes - 1);
    // Low byte first as well: 362 is stored as 106, 1. The lobby lists only records whose block
    // has this length, so a wrong value here would make every room vanish.
    record[kRecordBlockLength] = uint8_t(kListedBlockLength & 0xFF);
    record[kRecordBlockLength + 1] = uint8_t(kListedBlockLength >> 8);
    uint8_t* block = &record[kRecordBlock];
    block[ROOM_BLOCK_GAME_TYPE] = uint8_t(gameType);
    // Copied bytewise because an offset into a byte buffer need not be aligned for a 32-bit value.
    std::memcpy(block + ROOM_BLOCK_FILTER_TYPE, &filterType, 4);
    std::memcpy(block + ROOM_BLOCK_FILTER_VALUE, &filterValue, 4);
    std::memcpy(&record[kRecordOrder], &order, 4);
    std::memcpy(&record[kRecordAge], &age, 4);
    return record;
}

// A label without text gives an empty string, since building a std::u16string from a null pointer
// is undefined.
std::u16string LabelText(const SpriteLabel* label) { return label->GetText() ? label->GetText() : u""; }
} // namespace

// --- the entry frames ------------------------------------------------------------------------------------------------

TEST_F(MultiPlayerLobbyTest, SelectionPicturesStandByTheCentreLinesWithTheScreensGap)
{
    struct Case
    {
        int height;
        int gap;
        bool bottomBar;
    };
    // 699 and 700 stand on either side of the height where the layout changes: below it the gap is
    // 5 and the bottom bar has no height, from it on the gap is 20 and the bar shows.
    for (const Case c : {Case{640, 5, false}, Case{699, 5, false}, Case{700, 20, true}, Case{768, 20, true}})
    {
        SCOPED_TRACE(c.height);
        SetScreenSize(960, c.height);
        MultiPlayerSelMenuFrame* frame = MultiPlayerSelMenuFrame::GetInstance();
        EXPECT_EQ(frame->frameType, 24);
        // The table holds the gap before scaling, while the frame stores it already scaled.
        const int gap = MenuScaled(c.gap);
        EXPECT_EQ(frame->gap, gap);
        ASSERT_NE(frame->bottomBar, nullptr);
        EXPECT_EQ(frame->bottomBar->height != 0, c.bottomBar);
        const int top = frame->topBar->height, bottom = frame->bottomBar->height;
        // The centre line of the area between the two bars, not of the screen. With a top bar of
        // 60 and no bottom bar, a height of 640 would give 60 + 580 / 2 = 350.
        const int middle = top + (c.height - bottom - top) / 2;
        CustomMpButton* left = frame->pictures[0];
        CustomMpButton* right = frame->pictures[1];
        EXPECT_EQ(left->kind, 0);
        EXPECT_EQ(right->kind, 1);
        // 480 is half of the 960 width: the left picture ends one gap before the middle and the
        // right one begins one gap after it.
        EXPECT_EQ(left->baseX + left->width, 480 - gap);
        EXPECT_EQ(right->baseX, 480 + gap);
        EXPECT_EQ(left->baseY + left->height, middle - gap);
        EXPECT_EQ(right->baseY + right->height, middle - gap);
        // Releasing the frame makes the next pass build a new one for its own height, where
        // GetInstance would otherwise hand back the one laid out for this height.
        frame->ReleaseInstance();
    }
}

TEST_F(MultiPlayerLobbyTest, SelectionPicturesOpenTheRoomLobbyInQuickJoinWithTheirGameTypes)
{
    for (int kind : {0, 1})
    {
        MultiPlayerMenuFrameOnline* room = GetMultiPlayerMenuFrameOnline();
        // Both fields start from values that the call must change. 9 is neither of the expected
        // game types, so a call that left the field alone would fail the check.
        room->autoJoin = 0;
        room->requestedGameType = 9;
        MultiPlayerSelMenuFrame::OpenOnlineLobby(kind);
        EXPECT_EQ(room->autoJoin, 1);
        EXPECT_EQ(room->requestedGameType, kind == 0 ? 0 : 3);
        // Also guards the index below, which would be -1 for an empty queue.
        ASSERT_FALSE(manager->overlayQueue.IsEmpty());
        EXPECT_EQ(manager->overlayQueue[manager->overlayQueue.Length() - 1], room);
        // Emptied so that the next pass cannot be satisfied by the entry this pass queued.
        manager->overlayQueue.Clear();
    }
}

TEST_F(MultiPlayerLobbyTest, TheOlderEntryHandsOverToTheLanLobbyAndStaysWhenComeBackTo)
{
    manager->ShowFrame(&below, false);
    MultiPlayerMenuFrame* entry = GetMultiPlayerMenuFrame();
    EXPECT_EQ(entry->frameType, 23);
    manager->ShowFrame(entry, true);
    entry->Update(); // one update hands over
    Steps(1.0f);
    MultiPlayerMenuFrameWIFI* lan = MultiPlayerMenuFrameWIFI::GetInstanceIfAny();
    ASSERT_NE(lan, nullptr);
    EXPECT_EQ(manager->GetCurrentFrame(), lan);
    ASSERT_GE(manager->history.Length(), 1);
    EXPECT_EQ(manager->history[0], entry);
    EXPECT_EQ(g_lan.starts, 1);

    // Back from the lobby: the transport stops and the entry stays, its own back leading on.
    lan->Back();
    Steps(1.5f);
    EXPECT_EQ(g_lan.leaves, 1);
    EXPECT_EQ(manager->GetCurrentFrame(), entry);
    // A further half second shows that the hand-over is done only once. If returning armed it
    // again, the LAN lobby would be back in front by now and the player could never get past it.
    Steps(0.5f);
    EXPECT_EQ(manager->GetCurrentFrame(), entry);
}

TEST_F(MultiPlayerLobbyTest, TheOlderEntrysOnlineButtonNeedsTheNetwork)
{
    manager->ShowFrame(&below, false);
    MultiPlayerMenuFrame* entry = GetMultiPlayerMenuFrame();
    manager->ShowFrame(entry, true);
    // With the hand-over still pending, the entry's next update would move on to the LAN lobby
    // before its online button could be tried.
    entry->handOverPending = false;
    NetworkReachable = 0;
    entry->OnOnline();
    EXPECT_EQ(manager->lastAlertId, 725);
    EXPECT_EQ(manager->GetCurrentFrame(), entry);
    // The alert is closed so that the second press is tried from the plain entry frame, with only
    // the network's state changed.
    manager->CloseAlert();
    NetworkReachable = 1;
    entry->OnOnline();
    Steps(0.1f);
    EXPECT_EQ(manager->GetCurrentFrame(), GetMultiPlayerMenuFrameOnline());
}

// --- the LAN lobby ---------------------------------------------------------------------------------------------------

TEST_F(MultiPlayerLobbyTest, LanLobbyListsEachHostOnceAndJoinsNewOnesInOrder)
{
    MultiPlayerMenuFrameWIFI* lobby = ShowLanLobby();
    EXPECT_EQ(g_lan.starts, 1);
    EXPECT_EQ(g_lan.refreshes, 1);
    EXPECT_EQ(lobby->state, MultiPlayerMenuFrameWIFI::STATE_SEARCHING);
    // Two hosts answer in one frame: both are listed and joined, the first first.
    g_lan.hostCount = 2;
    // A single update does the listing and the joining together. The second host is joined
    // although the first has already moved the lobby on to the joining state.
    UpdateOnce(lobby);
    ASSERT_EQ(lobby->EntryCount(), 2);
    EXPECT_EQ(lobby->EntryAt(0)->key, 0);
    EXPECT_EQ(lobby->EntryAt(1)->key, 1);
    EXPECT_EQ(g_lan.joins, (std::vector<int>{0, 1}));
    EXPECT_EQ(lobby->state, MultiPlayerMenuFrameWIFI::STATE_JOINING);
    EXPECT_TRUE(lobby->joinWait->visible);
    // The join does not complete in 30 s: alert 301, the lobby lists again without joining the listed hosts.
    Steps(31.0f);
    EXPECT_EQ(manager->lastAlertId, 301);
    EXPECT_EQ(lobby->state, MultiPlayerMenuFrameWIFI::STATE_LISTING);
    EXPECT_FALSE(lobby->joinWait->visible);
    UpdateOnce(lobby);
    EXPECT_EQ(lobby->EntryCount(), 2);
    // Hosts already listed are not joined again of their own accord. Otherwise a host that never
    // answers would send the lobby straight back into another 30 s wait.
    EXPECT_EQ(g_lan.joins.size(), 2u);
    // A third host is listed and joined; a tap on a listed one joins it again.
    g_lan.hostCount = 3;
    UpdateOnce(lobby);
    EXPECT_EQ(lobby->EntryCount(), 3);
    EXPECT_EQ(g_lan.joins, (std::vector<int>{0, 1, 2}));
    // A tap goes past the rule that only new hosts are joined, which leaves the player a way to
    // retry after a time-out.
    lobby->EntryAt(0)->Activate();
    EXPECT_EQ(g_lan.joins.back(), 0);
    // Joined: the match starts, once.
    g_lan.joined = true;
    UpdateOnce(lobby);
    EXPECT_EQ(g_lan.matches, 1);
}

TEST_F(MultiPlayerLobbyTest, LanSearchWithoutAHostEndsUnderText464AndTheDotsCycle)
{
    MultiPlayerMenuFrameWIFI* lobby = ShowLanLobby();
    EXPECT_TRUE(lobby->searchingLabel->visible);
    // Longer than the ten-second search, whatever part of it the transition has already used.
    Steps(10.5f);
    EXPECT_EQ(lobby->state, MultiPlayerMenuFrameWIFI::STATE_LISTING);
    EXPECT_FALSE(lobby->searchingLabel->visible);
    EXPECT_EQ(LabelText(lobby->statusLabel), MenuManager::TextOfId(464));
    EXPECT_TRUE(g_lan.joins.empty());
    struct Case
    {
        float left;
        int dots;
    };
    // The dots depend on the whole seconds left and go round in threes, as (10 - whole) % 3 + 1:
    // 9.9 counts as 9 and gives 2, 8.5 gives 3, 7.2 gives 1 again, and 0.5 gives 10 % 3 + 1 = 2.
    for (const Case c : {Case{10.0f, 1}, Case{9.9f, 2}, Case{9.0f, 2}, Case{8.5f, 3}, Case{7.2f, 1}, Case{6.0f, 2},
                         Case{0.5f, 2}})
        EXPECT_EQ(MultiPlayerMenuFrameWIFI::DotCount(c.left), c.dots) << c.left;
    // Refresh searches again.
    lobby->OnRefresh();
    EXPECT_EQ(g_lan.refreshes, 2);
    EXPECT_EQ(lobby->state, MultiPlayerMenuFrameWIFI::STATE_SEARCHING);
    UpdateOnce(lobby);
    const std::u16string text = LabelText(lobby->statusLabel);
    // The dots stand on a line of their own at the end of the text, so only the last three
    // characters are compared: the line break and two dots.
    EXPECT_EQ(text.substr(text.size() - 3), u"\n..") << "9 whole seconds left: two dots";
}

TEST_F(MultiPlayerLobbyTest, HostFillsTheRoomBlockForKindSixOnMapZeroForTenPlayers)
{
    // The values are chosen to tell two groups apart: game type, player limit and frag limit must
    // be replaced by the LAN match's own, while respawn time, time limit, team change and flags
    // must be carried over.
    GameSetupSettings& setup = GetSettings().gameSetup;
    setup.gameType = 3;
    setup.maxPlayers = 4;
    setup.maxFrags = 25;
    setup.respawnTimer = 7;
    setup.timeLimit = 600;
    setup.allowTeamChange = true;
    setup.flags = 0x1234;
    uint8_t block[ROOM_BLOCK_BYTES];
    // Filled with a value other than zero so that any byte the function fails to write shows up in
    // the checks.
    std::memset(block, 0xAB, sizeof(block));
    FillLanRoomBlock(block);
    EXPECT_STREQ(reinterpret_cast<const char*>(block), "DALUN");
    EXPECT_STREQ(setup.roomName, "DALUN");
    EXPECT_EQ(block[ROOM_BLOCK_GAME_TYPE], 6);
    EXPECT_EQ(block[ROOM_BLOCK_MAP_ID], 0);
    EXPECT_EQ(block[ROOM_BLOCK_MAX_PLAYERS], 10);
    EXPECT_EQ(block[ROOM_BLOCK_PLAYER_COUNT], 1);
    EXPECT_EQ(block[ROOM_BLOCK_RESPAWN_TIMER], 7);
    EXPECT_EQ(block[ROOM_BLOCK_ALLOW_TEAM_CHANGE], 1);
    int32_t value = 0;
    std::memcpy(&value, block + ROOM_BLOCK_TIME_LIMIT, 4);
    EXPECT_EQ(value, 600);
    std::memcpy(&value, block + ROOM_BLOCK_FLAGS, 4);
    EXPECT_EQ(value, 0x1234);
    std::memcpy(&value, block + ROOM_BLOCK_TEAM1_ID, 4);
    EXPECT_EQ(value, 456);
    std::memcpy(&value, block + ROOM_BLOCK_TEAM2_ID, 4);
    EXPECT_EQ(value, 789456);
    EXPECT_EQ(block[360], 0) << "the rest of the block is cleared";
    // The function writes its choices back into the settings too: the type goes from 3 to 6, the
    // player limit from 4 to 10 and the frag limit from 25 to 0, so the settings and the block
    // agree.
    EXPECT_EQ(setup.gameType, 6);
    EXPECT_EQ(setup.maxPlayers, 10);
    EXPECT_EQ(setup.maxFrags, 0);

    MultiPlayerMenuFrameWIFI* lobby = ShowLanLobby();
    lobby->HostLanMatch();
    EXPECT_EQ(g_lan.hosts, 1);
}

// --- the online room lobby -------------------------------------------------------------------------------------------

TEST_F(MultiPlayerLobbyTest, RoomListKeepsOneEntryPerRoomSortedAndIgnoresShortOrUnlistedRecords)
{
    MultiPlayerMenuFrameOnline* lobby = GetMultiPlayerMenuFrameOnline();
    // Alpha goes in first but has the larger ordering value, 30 against 10, so the expected order
    // differs from the order of arrival.
    std::vector<uint8_t> a = RoomRecord(7, 2, 8, "Alpha", 30), b = RoomRecord(9, 1, 8, "Bravo", 10);
    lobby->UpdateListItems(a.data(), int(a.size()));
    lobby->UpdateListItems(b.data(), int(b.size()));
    ASSERT_EQ(lobby->RoomCount(), 2);
    // The sorting belongs to the update. Until then a new room stands at the end of the list, so
    // indices taken before an update may point to other rooms after it.
    lobby->Update();
    EXPECT_EQ(lobby->RoomAt(0)->RoomId(), 9) << "sorted by the ordering value";
    EXPECT_EQ(lobby->RoomAt(1)->RoomId(), 7);
    // An update of a listed room changes its data, never adds.
    a[room_data::kRecordPlayers] = 5;
    lobby->UpdateListItems(a.data(), int(a.size()));
    EXPECT_EQ(lobby->RoomCount(), 2);
    EXPECT_EQ(lobby->RoomAt(1)->Players(), 5);
    // Too short, or a block of another length: not listed.
    std::vector<uint8_t> shortRecord = RoomRecord(11, 1, 8, "Short");
    // The record itself is complete. Only the length passed in is one byte short, and that alone
    // must be enough to refuse it.
    lobby->UpdateListItems(shortRecord.data(), room_data::kRecordBytes - 1);
    std::vector<uint8_t> odd = RoomRecord(12, 1, 8, "Odd");
    // Only the low byte changes, so the stored length becomes 256 + 100 = 356 instead of 362.
    odd[room_data::kRecordBlockLength] = 100;
    lobby->UpdateListItems(odd.data(), int(odd.size()));
    EXPECT_EQ(lobby->RoomCount(), 2);
    // A name that fills its field without a terminator stays within it.
    std::vector<uint8_t> longName = RoomRecord(13, 1, 8, "");
    std::memset(&longName[room_data::kRecordName], 'N', room_data::kRecordNameBytes);
    lobby->UpdateListItems(longName.data(), int(longName.size()));
    ASSERT_EQ(lobby->RoomCount(), 3);
    // The room is found at index 2 because no update has run since it was added. Its ordering
    // value of 0 would otherwise have moved it to the front. The three extra characters leave
    // space for a closing "...".
    EXPECT_LE(lobby->RoomAt(2)->captionLine2.size(), size_t(room_data::kRecordNameBytes + 3));
}

TEST_F(MultiPlayerLobbyTest, RoomDetailsShowTitleDurationAndNoJoinWhenFull)
{
    MultiPlayerMenuFrameOnline* lobby = GetMultiPlayerMenuFrameOnline();
    struct Case
    {
        int32_t age;
        const char16_t* duration;
    };
    // The age is in seconds and is divided down to whole minutes, so 59 gives "0 min" and 60 gives
    // "1 min". Zero and negative ages have a text of their own.
    for (const Case c : {Case{0, u"<1 min"}, Case{59, u"0 min"}, Case{60, u"1 min"}, Case{-5, u"<1 min"}})
        EXPECT_EQ(MultiPlayerMenuFrameOnline::DurationText(c.age), c.duration) << c.age;
    // The two rooms differ in being full and in game type: type 4 shows title text 99 and type 5
    // text 93. The age of 61 s comes out as "1 min".
    std::vector<uint8_t> open = RoomRecord(1, 3, 8, "Open", 0, 61, 4), full = RoomRecord(2, 8, 8, "Full", 0, 0, 5);
    lobby->UpdateListItems(open.data(), int(open.size()));
    lobby->UpdateListItems(full.data(), int(full.size()));
    lobby->ShowRoomInfo(lobby->RoomAt(0));
    EXPECT_TRUE(lobby->roomInfo->visible);
    EXPECT_FALSE(lobby->roomList->visible);
    EXPECT_TRUE(lobby->joinButton->visible);
    EXPECT_EQ(lobby->modeTitle->textId, 99);
    EXPECT_EQ(LabelText(lobby->durationLabel), u"1 min");
    EXPECT_EQ(LabelText(lobby->playersLabel), u"3/8");
    // The record carries only the number of players. Their names come in a separate packet, and
    // the placeholder stands in the list until then.
    EXPECT_TRUE(lobby->playersPlaceholder->visible);
    lobby->OnInfoBack();
    EXPECT_TRUE(lobby->roomList->visible);
    lobby->ShowRoomInfo(lobby->RoomAt(1));
    EXPECT_FALSE(lobby->joinButton->visible) << "a full room shows no Join";
    EXPECT_EQ(lobby->modeTitle->textId, 93);
}

// The details' map picture is the picture of the block's missions-list entry (its region + 10, as the play page
// shows maps), never the raw map id; without an entry, a region or the frame in the sheet it is frame 10.
TEST_F(MultiPlayerLobbyTest, TheRoomsMapPictureIsItsMissionEntrysRegionPicture)
{
    MapInfoCfg withRegion, noRegion;
    withRegion.region = 3;
    noRegion.region = -1;
    const struct
    {
        const MapInfoCfg* map;
        // Region 3 gives frame 3 + 10 = 13, which needs a sheet of at least 14 frames. With 13 the
        // last frame is 12, so the picture falls back to 10.
        int frameCount, frame;
    } cases[] = {{&withRegion, 30, 13}, {&withRegion, 13, 10}, {&withRegion, 0, 10}, {&noRegion, 30, 10},
                 {nullptr, 30, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(MultiPlayerMenuFrameOnline::MapPictureFrame(c.map, c.frameCount), c.frame)
            << (c.map ? c.map->region : -2) << " " << c.frameCount;
    // A room on a map slot the missions list does not hold shows the placeholder, whatever its id.
    MultiPlayerMenuFrameOnline* lobby = GetMultiPlayerMenuFrameOnline();
    std::vector<uint8_t> record = RoomRecord(1, 3, 8, "Open");
    record[room_data::kRecordBlock + ROOM_BLOCK_MAP_ID] = 5;
    lobby->UpdateListItems(record.data(), int(record.size()));
    // Set to another frame first, so that finding the placeholder proves that showing the room put
    // it there.
    lobby->mapPicture->SetFrame(2);
    lobby->ShowRoomInfo(lobby->RoomAt(0));
    EXPECT_EQ(lobby->mapPicture->frame, MultiPlayerMenuFrameOnline::kMapPictureNone);
}

TEST_F(MultiPlayerLobbyTest, PlayersListHasFourteenRowsAndCountsEveryListedPlayer)
{
    MultiPlayerMenuFrameOnline* lobby = GetMultiPlayerMenuFrameOnline();
    std::vector<uint8_t> room = RoomRecord(1, 3, 20, "Big");
    lobby->UpdateListItems(room.data(), int(room.size()));
    lobby->ShowRoomInfo(lobby->RoomAt(0));
    int rows = 0;
    // The list may hold children of other kinds, so only those that are player rows are counted.
    for (int i = 0; i < lobby->playersList->GetChildCount(); ++i)
        rows += dynamic_cast<MultiPlayerMenuFrameOnline::RoomPlayer*>(lobby->playersList->GetChild(i)) ? 1 : 0;
    EXPECT_EQ(rows, 14);
    std::vector<uint8_t> users(room_data::kUsersNames + 16 * room_data::kNameBytes, 0);
    users[room_data::kUsersCount] = 16;
    for (int i = 0; i < 16; ++i)
        std::snprintf(reinterpret_cast<char*>(&users[room_data::kUsersNames + 32 * i]), 32, "player%02d", i);
    // Without a terminator, reading on past the 32 bytes would run into the next name, "player01".
    // The row must show 20 letters and "..." instead.
    std::memset(&users[room_data::kUsersNames], 'L', 32); // the first name fills its field
    lobby->OnUsersList(users.data(), int(users.size()));
    EXPECT_FALSE(lobby->playersPlaceholder->visible);
    for (int i = 0; i < 14; ++i)
        EXPECT_TRUE(lobby->playerRows[i]->visible) << i;
    EXPECT_EQ(lobby->playerRows[0]->name, std::u16string(20, u'L') + u"...");
    // The last of the 14 rows. Players 14 and 15 get no row, yet the label below still counts all
    // 16.
    EXPECT_EQ(lobby->playerRows[13]->name, u"player13");
    EXPECT_EQ(LabelText(lobby->playersLabel), u"16/20");
    // A list cut short counts only what it holds; a count past 16 is held to 16.
    users[room_data::kUsersCount] = 200;
    // The count of 200 is first held to 16, and the packet then has bytes for only 3 names, so the
    // smaller number wins.
    lobby->OnUsersList(users.data(), room_data::kUsersNames + 3 * room_data::kNameBytes);
    EXPECT_EQ(LabelText(lobby->playersLabel), u"3/20");
    lobby->OnUsersList(users.data(), 2);
    EXPECT_EQ(LabelText(lobby->playersLabel), u"3/20") << "a packet without the count changes nothing";
}

TEST_F(MultiPlayerLobbyTest, RestrictionTextsByFilterType)
{
    uint8_t block[ROOM_BLOCK_BYTES] = {};
    // Rewrites just the two filter fields in the same block, so each check below depends on
    // nothing but its type and value.
    auto text = [&](int32_t type, int32_t value) {
        std::memcpy(block + ROOM_BLOCK_FILTER_TYPE, &type, 4);
        std::memcpy(block + ROOM_BLOCK_FILTER_VALUE, &value, 4);
        return MultiPlayerMenuFrameOnline::RestrictionText(block);
    };
    EXPECT_EQ(text(0, 1), u"");
    EXPECT_EQ(text(2, 1), MenuManager::TextOfId(733));
    // Type 2 names the class that is let in and type 3 the one kept out, by the same numbering:
    // value 1 is text 733, value 2 is text 734, with "NO " in front for type 3.
    EXPECT_EQ(text(3, 2), std::u16string(u"NO ") + MenuManager::TextOfId(734));
    EXPECT_EQ(text(2, 4), u"") << "past the class count";
    EXPECT_EQ(text(3, -1), u"");
    EXPECT_EQ(text(7, 1), u"");
    // This has to come before the configurations are loaded below, since type 1 takes its text
    // from them.
    EXPECT_EQ(text(1, 0), u"") << "no plane configurations loaded";
    PlanesMgr& planes = PlanesMgr::GetInstance();
    // Without the build's data folder there is nothing to load, so the plane names are checked
    // only where it is present.
    if (!UseBuildDataRoot().empty())
    {
        planes.LoadAll();
        for (int i = 0; i < planes.GetCount(); ++i)
            if (const PlaneCfg* plane = dynamic_cast<const PlaneCfg*>(planes.GetConfig(i));
                plane && plane->shortname && plane->id < planes.GetCount())
            {
                std::u16string expected;
                // The name is widened byte by byte. The cast to uint8_t keeps a byte above 127
                // from being sign-extended: 0xE9 becomes U+00E9 and not U+FFE9.
                for (const char* c = plane->shortname; *c; ++c)
                    expected += char16_t(uint8_t(*c));
                EXPECT_EQ(text(1, plane->id), expected);
            }
        // The manager is a singleton, so the loaded planes would otherwise still be there for
        // later tests.
        planes.Clear();
    }
}

TEST_F(MultiPlayerLobbyTest, StatisticsFillTheWaitPopupWithinThePacket)
{
    MultiPlayerMenuFrameOnline* lobby = GetMultiPlayerMenuFrameOnline();
    // Sized to end right after 16 user ids of 8 bytes, the last section of the packet. Cutting the
    // length short therefore takes ids away first.
    std::vector<uint8_t> stats(room_data::kStatsUserIds + 16 * 8, 0);
    auto put16 = [&](int at, int v) {
        stats[at] = uint8_t(v);
        stats[at + 1] = uint8_t(v >> 8);
    };
    // Three different values, so that two mixed up between the packet's fields and the labels
    // would be noticed.
    put16(room_data::kStatsFirst, 11);
    put16(room_data::kStatsThird, 33);
    put16(room_data::kStatsSecond, 22);
    stats[room_data::kStatsListFlag] = 1;
    stats[room_data::kStatsLevelLow] = 4;
    stats[room_data::kStatsLevelHigh] = 9;
    stats[room_data::kStatsCount] = 3;
    for (int i = 0; i < 3; ++i)
    {
        // Each record starts with three floats. Their fractions, 2.7 for the second player's
        // number and 5.9 for the level, tell cutting off from rounding: the button must show 2 and
        // 5.
        const float number = float(i + 1) + 0.7f, icon = float(i), level = 5.9f;
        std::memcpy(&stats[room_data::kStatsRecords + 32 * i], &number, 4);
        std::memcpy(&stats[room_data::kStatsRecords + 32 * i + 4], &icon, 4);
        std::memcpy(&stats[room_data::kStatsRecords + 32 * i + 8], &level, 4);
        std::snprintf(reinterpret_cast<char*>(&stats[room_data::kStatsNames + 32 * i]), 32, "p%d", i);
        // Only the low byte of the 8-byte id is set and the rest stay zero, so the ids read as
        // 100, 101 and 102.
        stats[room_data::kStatsUserIds + 8 * i] = uint8_t(100 + i);
    }
    lobby->RoomEvent22(stats.data(), int(stats.size()));
    EXPECT_EQ(LabelText(lobby->statsValues[0]), u"11");
    EXPECT_EQ(LabelText(lobby->statsValues[1]), u"22");
    EXPECT_EQ(LabelText(lobby->statsValues[2]), u"33");
    ASSERT_EQ(lobby->statsPanel->GetChildCount(), 3);
    LobbyPlayerButton* second = dynamic_cast<LobbyPlayerButton*>(lobby->statsPanel->GetChild(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->number, 2) << "rounded toward zero";
    EXPECT_EQ(second->iconIndex, 1);
    EXPECT_EQ(second->level, 5);
    EXPECT_EQ(second->userId, 101);
    EXPECT_EQ(second->roomValue, 0);
    // Cut short before the ids: no buttons past the bytes received.
    lobby->RoomEvent22(stats.data(), room_data::kStatsUserIds + 8);
    // The bytes hold one full id, so only one of the three announced players gets a button. It
    // also shows that a new packet replaces the earlier buttons instead of adding to them.
    EXPECT_EQ(lobby->statsPanel->GetChildCount(), 1);
}

TEST_F(MultiPlayerLobbyTest, AutoJoinKeepsTheListEmptyUnderTheQuickJoinText)
{
    MultiPlayerMenuFrameOnline* lobby = GetMultiPlayerMenuFrameOnline();
    // Set before the lobby is shown, because the title of the popup is chosen on entry.
    lobby->autoJoin = 1;
    manager->ShowFrame(&below, false);
    manager->ShowFrame(lobby, true);
    EXPECT_TRUE(lobby->waitPopup->visible);
    EXPECT_EQ(lobby->waitTitle->textId, 294);
    Steps(0.2f);
    // The event ends the auto-join but leaves the popup up, changing only its title, and no room
    // enters the list.
    lobby->RoomEvent10();
    EXPECT_EQ(lobby->autoJoin, 0);
    EXPECT_TRUE(lobby->waitPopup->visible);
    EXPECT_EQ(lobby->waitTitle->textId, 304);
    EXPECT_EQ(lobby->RoomCount(), 0);
}

TEST_F(MultiPlayerLobbyTest, GiveUpPathsOfTheRoomLobby)
{
    MultiPlayerMenuFrameOnline* lobby = GetMultiPlayerMenuFrameOnline();
    // No room server: alert 298 at the connect step, then the main menu with 298 after 2 s.
    g_room.connects = false;
    manager->ShowFrame(&below, false);
    manager->ShowFrame(lobby, true);
    Steps(0.2f);
    EXPECT_EQ(manager->lastAlertId, 298);
    manager->CloseAlert();
    // Closing an alert does not clear its id, so it is reset by hand. Without this the next check
    // would pass on the alert already seen.
    manager->lastAlertId = -1;
    Steps(2.5f);
    EXPECT_EQ(manager->lastAlertId, 298);
    EXPECT_EQ(manager->GetCurrentFrame()->frameType, MenuFrame::FRAME_TYPE_MAIN_MENU);
    manager->CloseAlert();

    // Connected, then failed while the popup counted seconds: 1676.
    g_room.connects = true;
    manager->ShowFrame(lobby, true);
    // Long enough for the connect step to be over and the popup to be counting, the stage at which
    // the failure must be noticed.
    Steps(1.5f);
    // The failure is set on the shared handler, not told to the lobby, which has to find it in its
    // own updates.
    NetworkGameHandler::GetInstance().SetRoomJoinState(NetworkGameHandler::JOIN_FAILED);
    manager->lastAlertId = -1;
    Steps(2.5f);
    EXPECT_EQ(manager->lastAlertId, 1676);
    manager->CloseAlert();

    // Joined without a start for 60 s: 299.
    NetworkGameHandler::GetInstance().SetRoomJoinState(NetworkGameHandler::JOIN_IDLE);
    manager->ShowFrame(&below, false);
    manager->ShowFrame(lobby, true);
    Steps(0.5f);
    std::vector<uint8_t> room = RoomRecord(3, 1, 8, "Room");
    lobby->UpdateListItems(room.data(), int(room.size()));
    lobby->ShowRoomInfo(lobby->RoomAt(0));
    lobby->OnJoinPressed();
    manager->lastAlertId = -1;
    // Pressing Join does not have to send the join at once. It goes out from a later update, so
    // the count is checked after time has run.
    Steps(1.0f);
    EXPECT_EQ(g_room.joins, 1);
    EXPECT_EQ(lobby->joined, 1);
    Steps(60.0f);
    EXPECT_EQ(manager->lastAlertId, 299);
    EXPECT_EQ(lobby->joined, 0);
}

TEST_F(MultiPlayerLobbyTest, ThePlatoonLobbysClearedLimitNeverGivesUp)
{
    MultiPlayerMenuFrameOnline* lobby = GetMultiPlayerMenuFrameOnline();
    manager->ShowFrame(&below, false);
    manager->ShowFrame(lobby, true);
    // Cleared after the lobby is shown. The same 241 s then pass twice with only this flag
    // different, so the alert can come from nothing but the limit.
    lobby->lobbyLimited = 0;
    manager->lastAlertId = -1;
    Steps(241.0f);
    EXPECT_EQ(manager->lastAlertId, -1);
    EXPECT_EQ(manager->GetCurrentFrame(), lobby);
    lobby->lobbyLimited = 1;
    Steps(241.0f);
    EXPECT_EQ(manager->lastAlertId, 1676);
}

TEST_F(MultiPlayerLobbyTest, ServerTextsAreShownAsTheyCame)
{
    MultiPlayerMenuFrameOnline* lobby = GetMultiPlayerMenuFrameOnline();
    // The %s and %n would be acted on if the text were used as a format string: the first would
    // read an argument that was never passed and the second would write through one. A server's
    // text must only ever be an argument.
    lobby->OnServerBusy(u"Room %s closed %n");
    EXPECT_TRUE(manager->IsAlertOpen());
    manager->CloseAlert();
    manager->lastAlertId = -1;
    lobby->OnServerBusy(u"Server busy, sorry");
    EXPECT_EQ(manager->lastAlertId, 1780);
}

// The room hello and the match join carry the player's account: the run's user id with a zero high word, or a
// test client's own number sign-extended (a negative number fills the high word with ones).
TEST_F(MultiPlayerLobbyTest, TheHelloAndTheJoinCarryATestClientsNumberSignExtended)
{
    MultiPlayerMenuFrameOnline* lobby = GetMultiPlayerMenuFrameOnline();
    NetworkGameHandler& handler = NetworkGameHandler::GetInstance();
    const struct
    {
        bool testClient;
        int32_t number;
        int64_t account;
        // The two 32-bit halves of the account. -7 as 64 bits is 0xFFFFFFFFFFFFFFF9, so the low
        // half is -7 and the high half -1, while 8952 leaves the high half 0.
        int32_t low, high;
    } cases[] = {{false, 0, int64_t(GetStoreUserId()), int32_t(GetStoreUserId()), 0},
                 {true, 8952, 8952, 8952, 0},
                 {true, -7, -7, -7, -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "test client " << c.testClient << ", number " << c.number);
        // Clears the test client of the pass before, so that a case without one falls back to the
        // store's user id.
        ResetTestUserInfo();
        if (c.testClient)
        {
            // The fourth number is the one that becomes the account. The others are the same for
            // each case.
            const int32_t numbers[6] = {50, 1500, 50, c.number, 0, 0};
            SetupTestClient(numbers);
        }
        // Entering is what fills the hello, so it has to come after the test client is set up.
        lobby->OnEnter();
        const RoomHelloFields& hello = handler.GetRoomConnection().GetHello();
        EXPECT_EQ(hello.accountNumber, c.low);
        EXPECT_EQ(hello.accountSign, c.high);
        // The join message carries the account as one 64-bit number, where the hello carries it in
        // two halves. Both must describe the same account.
        PrepareGuestJoin();
        EXPECT_EQ(handler.GetClient().GetJoinData().message.accountNumber, c.account);
        lobby->OnLeave();
    }
    ResetTestUserInfo();
}

// The coordinator hands the room events to the lobby that registered on entry: rooms reach its list (only when
// not auto-joining), server texts its alert, the lobby events its pending flag; without a lobby nothing is told.
TEST_F(MultiPlayerLobbyTest, TheCoordinatorForwardsRoomEventsToTheRegisteredLobby)
{
    MultiPlayerMenuFrameOnline* lobby = GetMultiPlayerMenuFrameOnline();
    manager->ShowFrame(&below, false);
    manager->ShowFrame(lobby, true);
    NetworkGameHandler& handler = NetworkGameHandler::GetInstance();
    EXPECT_EQ(handler.GetLobbyFrame(), lobby);
    // The hello was filled on entry: the queue flag, the requested game type and the player's account.
    const RoomHelloFields& hello = handler.GetRoomConnection().GetHello();
    EXPECT_EQ(hello.lobbyFlag, 1);
    EXPECT_EQ(hello.gameType, lobby->requestedGameType);
    EXPECT_EQ(hello.accountNumber, static_cast<int32_t>(GetStoreUserId()));
    // While auto-joining, rooms are not passed on to the lobby's list, so it is switched off for
    // the list to be seen filling.
    handler.SetRoomAutoJoin(false);
    const std::vector<uint8_t> room = RoomRecord(5, 1, 8, "Forwarded", 10);
    handler.OnRoomList(room.data(), static_cast<int>(room.size()));
    ASSERT_EQ(lobby->RoomCount(), 1);
    EXPECT_EQ(lobby->RoomAt(0)->RoomId(), 5);
    handler.OnServerBusy("Server busy now");
    EXPECT_EQ(manager->lastAlertId, 1780);
    manager->CloseAlert();
    // Lowered first so that event 195 can be seen raising the flag and event 196 lowering it
    // again.
    handler.SetRoomRequestPending(false);
    handler.OnLobbyEvent(195, 0);
    EXPECT_TRUE(handler.IsRoomRequestPending());
    handler.OnLobbyEvent(196, 0);
    EXPECT_FALSE(handler.IsRoomRequestPending());
    // Without a lobby the events go nowhere.
    handler.SetLobbyFrame(nullptr);
    handler.OnRoomList(room.data(), static_cast<int>(room.size()));
    EXPECT_EQ(lobby->RoomCount(), 1);
}

TEST_F(MultiPlayerLobbyTest, ARoomNameTypedForAJoinIsCutTo35Bytes)
{
    MultiPlayerMenuFrameOnline* lobby = GetMultiPlayerMenuFrameOnline();
    // 50 characters are more than the 35 that are kept, and the length check also proves that the
    // cut name is terminated.
    const std::u16string typed(50, u'r');
    lobby->OnTextEntered(typed.c_str());
    EXPECT_EQ(std::strlen(lobby->roomNameToJoin), 35u);
    EXPECT_EQ(lobby->joinCountdown, 2);
    // Closing the keyboard without a text empties the name, so an abandoned entry leaves nothing
    // to join by.
    lobby->OnKeyboardClosed(nullptr);
    EXPECT_EQ(lobby->roomNameToJoin[0], 0);
}

// --- the lobby buttons -----------------------------------------------------------------------------------------------

TEST_F(MultiPlayerLobbyTest, MemberButtonsIndentMembersHalveLeadersBadgesAndColourOnlyTheOwnName)
{
    SquadMemberButton lone("Lone", 5);
    SquadMemberButton leader("Leader", 10);
    // A leader is known by having members in his list, and a member by a leader id that is not his
    // own. The lone button has neither and so counts as outside any platoon.
    leader.memberIds.Add(11);
    SquadMemberButton member("Member", 11);
    member.leaderId = 10;
    EXPECT_EQ(lone.Indent(), 0);
    EXPECT_EQ(leader.Indent(), 0);
    EXPECT_EQ(member.Indent(), 30);
    EXPECT_FALSE(lone.IsInPlatoon());
    EXPECT_TRUE(leader.IsInPlatoon());
    EXPECT_TRUE(member.IsInPlatoon());
    const SquadMemberButton::Badge loneBadge = lone.GetBadge(), leaderBadge = leader.GetBadge(),
                                   memberBadge = member.GetBadge();
    EXPECT_FALSE(loneBadge.leaderMark);
    EXPECT_TRUE(leaderBadge.leaderMark);
    // The badge and the insignia are halved to make room for the leader's mark, and the badge
    // moves to the right.
    EXPECT_FLOAT_EQ(leaderBadge.badgeScale, loneBadge.badgeScale / 2);
    EXPECT_FLOAT_EQ(leaderBadge.insigniaScale, loneBadge.insigniaScale / 2);
    EXPECT_GT(leaderBadge.x, loneBadge.x);
    // The badge moves by the same 30 as the indent, so it stays beside the member's name.
    EXPECT_EQ(memberBadge.x, loneBadge.x + 30);
    lone.ownName = 1;
    uint8_t colour[4];
    lone.CaptionColour(colour);
    EXPECT_EQ(std::vector<uint8_t>(colour, colour + 4), (std::vector<uint8_t>{189, 183, 107, 255}));
    for (SquadMemberButton* other : {&leader, &member})
    {
        other->CaptionColour(colour);
        EXPECT_NE(std::vector<uint8_t>(colour, colour + 4), (std::vector<uint8_t>{189, 183, 107, 255}));
    }
    // Names past 16 characters are cut.
    SquadMemberButton longName("ABCDEFGHIJKLMNOPQ", 1);
    // The limit counts only the name's own characters: 17 letters become 16 and "...", so the
    // shown text is longer than the name was. Exactly 16 are left as they are.
    EXPECT_EQ(std::u16string(longName.GetShownText()), u"ABCDEFGHIJKLMNOP...");
    SquadMemberButton exact("ABCDEFGHIJKLMNOP", 1);
    EXPECT_EQ(std::u16string(exact.GetShownText()), u"ABCDEFGHIJKLMNOP");
}

TEST_F(MultiPlayerLobbyTest, PlayerButtonsShowANumberOnlyWithAnIcon)
{
    LobbyPlayerButton player("Player", 3);
    EXPECT_EQ(player.number, -1);
    EXPECT_EQ(player.iconIndex, -1);
    player.SetValue(7);
    EXPECT_EQ(player.number, 7);
    EXPECT_FALSE(player.ShowsNumber()) << "icon -1 draws as a member button";
    player.SetIcon(2);
    EXPECT_TRUE(player.ShowsNumber());
    SquadMemberButton member("Member", 4);
    member.SetValue(9); // ignored: a member button has no number
    // Compared with a fresh button, which shows that the value given to the member left its layout
    // unchanged.
    EXPECT_EQ(member.GetBadge().x, SquadMemberButton("Other", 6).GetBadge().x);
}

TEST_F(MultiPlayerLobbyTest, PlayerListOrdersPlatoonsLeaderFirstOwnFirstLargerLeaderFirst)
{
    struct Player
    {
        const char* name;
        // A player without a platoon has himself as leader, so lone5 and lone50 are sorted as
        // platoons of one.
        int64_t id, leader;
    };
    const Player players[] = {{"m20a", 21, 20}, {"lone5", 5, 5},  {"m30", 31, 30},   {"l20", 20, 20},
                              {"l30", 30, 30},  {"own", 40, 20},  {"lone50", 50, 50}, {"m20b", 22, 20}};
    // Keeps the buttons in the order of the table. The list is reordered by the sort, while the
    // comparisons and the deletion below need the original places.
    std::vector<SquadMemberButton*> owned;
    Array<SquadMemberButton*> list;
    for (const Player& p : players)
    {
        SquadMemberButton* button = new SquadMemberButton(p.name, p.id);
        button->leaderId = p.leader;
        owned.push_back(button);
        list.Add(button);
    }
    SortPlatoonOrder(list, 20); // the own button's leader is 20
    std::vector<int64_t> leaders;
    for (int i = 0; i < list.Length(); ++i)
        leaders.push_back(list[i]->leaderId);
    // The own platoon of 20 comes first although its id is not the largest, and the rest follow by
    // falling leader id: 50, 30, 5.
    EXPECT_EQ(leaders, (std::vector<int64_t>{20, 20, 20, 20, 50, 30, 30, 5}));
    EXPECT_EQ(list[0]->userId, 20) << "the leader heads his platoon";
    EXPECT_EQ(list[5]->userId, 30);
    // owned[3] is l20 and owned[0] is m20a. Both orders are tried because a sort needs a
    // comparison that changes sign when its arguments are swapped.
    EXPECT_LT(ComparePlatoonOrder(owned[3], owned[0], 20), 0);
    EXPECT_GT(ComparePlatoonOrder(owned[0], owned[3], 20), 0);
    // The comparison does not settle the order of plain members, so the checks above name only the
    // leaders' places.
    EXPECT_EQ(ComparePlatoonOrder(owned[0], owned[7], 20), 0) << "members of one platoon are equal";
    for (SquadMemberButton* button : owned)
        delete button;
}

TEST_F(MultiPlayerLobbyTest, ChallengeButtonsCaptionTheEntryAndSwitchStyle)
{
    uint8_t bytes[ChallengeListEntry::kBytes] = {};
    // The count is byte 0 and the leader id starts at byte 1, low byte first, with its upper bytes
    // left at zero by the initialiser.
    bytes[0] = 4;
    bytes[1] = 0x39;
    std::memcpy(bytes + 9, "ABCDEFGHIJKLMNOPQRSTUVW", ChallengeListEntry::kNameBytes); // no terminator
    ChallengeListEntry entry;
    // One byte short is refused as a whole, so a caller has to check the result before using the
    // entry.
    EXPECT_FALSE(entry.Read(bytes, ChallengeListEntry::kBytes - 1));
    ASSERT_TRUE(entry.Read(bytes, ChallengeListEntry::kBytes));
    EXPECT_EQ(entry.count, 4);
    EXPECT_EQ(entry.leaderId, 0x39);
    // The name is cut to its first 20 letters, A to T, and the count of 4 follows in brackets.
    EXPECT_EQ(ChallengeUserButton::CaptionOf(entry), u"ABCDEFGHIJKLMNOPQRST... (4)");
    ChallengeUserButton button(entry, ChallengeUserButton::CaptionOf(entry).c_str());
    EXPECT_EQ(button.selectedFlag, 0);
    // The left frame alone tells the two styles apart here. Selecting moves all three parts
    // together, to the neighbouring frames 446, 447 and 448.
    EXPECT_EQ(button.leftFrame, 454);
    button.SetSelected(true);
    EXPECT_EQ(button.selectedFlag, 1);
    EXPECT_EQ(button.leftFrame, 446);
    EXPECT_EQ(button.middleFrame, 447);
    EXPECT_EQ(button.rightFrame, 448);
}
