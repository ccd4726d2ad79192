// The room-server connection against our room server on 127.0.0.1 (ephemeral ports, bounded waits): the endpoint
// walk, busy and redirect, the hello's layout, joins and their waits, the early reconnects, and the dispatch of
// the server's packets to the listener's slots.
#include "Network/RoomTestSupport.h"
#include "SDK/Network/PacketStream.h"
#include "SDK/Network/RoomServerConnection.h"
#include "tools/roomserver/RoomServer.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace room_test;

namespace
{
// Runs a RoomServerConnection against servers inside the test process and compares three views of
// the result: the listener's counted slots, the connection's getters and what the server recorded.
// The fixture tests start a server, point the endpoint table at it, connect, and then poll
// ProcessPackets. Three slots tell how connecting went: 10 for connected, 9 for a table walked
// without success, 0 for a lost connection. The RoomConnectionDispatch tests use no network and
// hand raw packets, low byte first, straight to Dispatch. The join pause and the endpoint table
// are shared by the whole process, so TearDown puts them back.
class RoomConnectionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Ten unanswered waits then last about 0.2 s instead of the 10 s they would take at the
        // 1000 ms that TearDown restores.
        RoomServerConnection::SetJoinWaitPauseMs(20);
        server.SetLogSink([](const std::string&) {});
    }
    void TearDown() override
    {
        // The client goes before the servers, so stopping them cannot raise a loss event in a
        // finished test.
        connection.reset();
        server.Stop();
        second.Stop();
        // Without this the next test would inherit ports of servers that have already stopped.
        ResetRoomServerEndpoints();
        RoomServerConnection::SetJoinWaitPauseMs(1000);
    }
    // Starts our server on a free port and points every endpoint at it.
    void StartServer(int startAt = 0)
    {
        RoomServerOptions options;
        // Port 0 lets the system pick a free port, so the real number has to be read with GetPort
        // after Start.
        options.port = 0;
        options.startAt = startAt;
        ASSERT_TRUE(server.Start(options));
        server.RunInThread();
        SetAllRoomServerEndpoints("127.0.0.1", server.GetPort());
    }
    // Connects and steps until the connection stands (or the job failed).
    bool ConnectAndStep()
    {
        // A new object each time, so attempts and reconnect counts start afresh. The listener is
        // set before Connect so that no event is missed.
        connection = std::make_unique<RoomServerConnection>();
        connection->SetListener(&events);
        connection->Connect(nullptr);
        // Any of the three outcomes ends the wait, failure included, so a true result does not
        // mean connected: callers still check which slot was raised.
        return Until(
            [&] {
                connection->ProcessPackets();
                return events.slots[10] > 0 || events.slots[9] > 0 || events.slots[0] > 0;
            },
            10.0);
    }
    // Unlike Until, this keeps processing for the whole period. Tests use it to take in late
    // packets or to show that nothing further happens.
    void Step(double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            connection->ProcessPackets();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    RoomServer server;
    RoomServer second;
    CountingListener events;
    // Declared after events and so destroyed before it, because the connection is given a pointer
    // to that listener.
    std::unique_ptr<RoomServerConnection> connection;
};
} // namespace

TEST_F(RoomConnectionTest, WithEveryEndpointClosedSevenAttemptsWalkTheTableThenServerFailure)
{
    for (int i = 0; i < ROOM_SERVER_ENDPOINTS; ++i)
        SetRoomServerEndpoint(i, "127.0.0.1", ClosedPort());
    ASSERT_TRUE(ConnectAndStep());
    EXPECT_EQ(events.slots[9], 1);
    EXPECT_EQ(events.slots[10], 0);
    EXPECT_FALSE(connection->IsConnected());
    // The seventh attempt wraps round to index 0 after the table's last entry, 5.
    EXPECT_EQ(connection->GetAttempts(), (std::vector<int>{0, 1, 2, 3, 4, 5, 0}));
    // Requests without a connection: the joins say -1, the others do nothing.
    EXPECT_EQ(connection->JoinRoom(1), -1);
    EXPECT_EQ(connection->JoinRoomByName("Room 1"), -1);
}

TEST_F(RoomConnectionTest, TheHelloCarriesEachFieldAtItsOffsetAndTheRoomListFollowsUnasked)
{
    StartServer();
    connection = std::make_unique<RoomServerConnection>();
    // The fields are filled through this reference before Connect, because the hello goes out
    // while connecting. That is why ConnectAndStep, which creates its own connection, is not used
    // here.
    RoomHelloFields& hello = connection->GetHello();
    snprintf(hello.playerName, sizeof(hello.playerName), "Tester");
    hello.statistics[0] = 1.5f;
    hello.statistics[1] = 2.0f;
    hello.statistics[2] = 7.0f;
    hello.statistics[3] = 1500.0f;
    hello.accountNumber = 12345;
    hello.accountSign = -1;
    // Eight different bytes make the order visible: the low half 0x05060708 must appear at offset
    // 80 and the high half 0x01020304 at 84.
    hello.brigadeId = 0x0102030405060708ll;
    hello.lobbyFlag = 1;
    hello.gameType = -2;
    connection->SetListener(&events);
    connection->Connect(nullptr);
    ASSERT_TRUE(Until([&] { connection->ProcessPackets(); return events.rooms.size() == 3; }, 10.0));
    EXPECT_EQ(events.slots[10], 1);
    EXPECT_EQ(connection->GetAttempts(), (std::vector<int>{0}));
    const std::vector<uint8_t> sent = server.LastHello();
    ASSERT_EQ(sent.size(), static_cast<size_t>(RS_HELLO_BYTES));
    const uint8_t* h = sent.data();
    // The packet id comes first. Further on, offset 4 holds lobbyFlag and offset 6 holds gameType,
    // where -2 in 16 bits reads as 0xFFFE.
    EXPECT_EQ(Get16(h), 134);
    EXPECT_EQ(Get16(h + 2), 64);
    EXPECT_EQ(Get16(h + 4), 1);
    EXPECT_EQ(Get16(h + 6), 0xFFFE);
    EXPECT_STREQ(reinterpret_cast<const char*>(h + 8), "Tester");
    // Nothing sets these bytes, so they must go out as zeros; leftover memory would show here.
    for (int i = 40; i < 72; ++i)
        EXPECT_EQ(h[i], 0) << i;
    EXPECT_EQ(Get32(h + 72), 12345u);
    EXPECT_EQ(Get32(h + 76), 0xFFFFFFFFu);
    EXPECT_EQ(Get32(h + 80), 0x05060708u);
    EXPECT_EQ(Get32(h + 84), 0x01020304u);
    const float expected[4] = {1.5f, 2.0f, 7.0f, 1500.0f};
    for (int i = 0; i < 4; ++i)
    {
        float value;
        // Copied rather than read through a cast pointer, which avoids alignment and aliasing
        // trouble. The four floats sit at 88, 92, 96 and 100 and end where the next zero run
        // begins, at 104.
        memcpy(&value, h + 88 + 4 * i, 4);
        EXPECT_EQ(value, expected[i]) << i;
    }
    for (int i = 104; i < 120; ++i)
        EXPECT_EQ(h[i], 0) << i;
    EXPECT_EQ(h[120], 3);
    for (const auto& record : events.rooms)
        EXPECT_EQ(record.size(), static_cast<size_t>(RoomServer::ROOM_RECORD_BYTES));
}

TEST_F(RoomConnectionTest, JoinsAreAnsweredAndTheRoomNewsArrivesDuringTheWait)
{
    StartServer();
    ASSERT_TRUE(ConnectAndStep());
    EXPECT_EQ(connection->JoinRoom(2), 0);
    EXPECT_EQ(connection->GetRequestState(), RoomServerConnection::STATE_ROOM_ACCEPTED);
    // Either event may already have been counted inside JoinRoom's own wait, so the test looks at
    // the totals and does not expect the events to come afterwards.
    ASSERT_TRUE(Until([&] { connection->ProcessPackets(); return events.slots[8] > 0 && events.slots[22] > 0; }, 5.0));
    EXPECT_EQ(server.RoomMembers(2), 1);
    // Unknown room: code 2, the fail text kept.
    EXPECT_EQ(connection->JoinRoom(77), 2);
    EXPECT_EQ(connection->GetRequestState(), RoomServerConnection::STATE_DONE);
    EXPECT_STREQ(connection->GetFailText(), "Failed to create/join room");
    EXPECT_EQ(events.failCode, 2);
    // By name: always 34 bytes, the name cut to 32 and zero-filled.
    EXPECT_EQ(connection->JoinRoomByName("Room 3"), 0);
    EXPECT_EQ(connection->JoinRoomByName("A room name that is far longer than thirty-two bytes"), 2);
    int byName = 0;
    // The count is taken before the third join by name further down, so exactly two requests are
    // expected: the accepted one and the refused one.
    for (const auto& [id, length] : server.Requests())
        if (id == RS_JOIN_ROOM_BY_NAME)
        {
            ++byName;
            EXPECT_EQ(length, RS_JOIN_BY_NAME_BYTES);
        }
    EXPECT_EQ(byName, 2);
    const std::vector<uint8_t> cut = server.LastRequest(RS_JOIN_ROOM_BY_NAME);
    ASSERT_EQ(cut.size(), static_cast<size_t>(RS_JOIN_BY_NAME_BYTES));
    // The cut name fills all 32 bytes and leaves no terminator, so the string is built with an
    // explicit length, starting after the two id bytes.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cut.data() + 2), 32), "A room name that is far longer t");
    connection->JoinRoomByName("Room 3");
    const std::vector<uint8_t> filled = server.LastRequest(RS_JOIN_ROOM_BY_NAME);
    ASSERT_EQ(filled.size(), static_cast<size_t>(RS_JOIN_BY_NAME_BYTES));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(filled.data() + 2)), "Room 3");
    // "Room 3" takes six bytes from offset 2, so everything from offset 8 to the end must be zero.
    for (int i = 2 + 6; i < RS_JOIN_BY_NAME_BYTES; ++i)
        EXPECT_EQ(filled[static_cast<size_t>(i)], 0) << i;
}

TEST_F(RoomConnectionTest, AJoinWaitEndsOnAFailAfterItsPauseOrAfterTenUnansweredWaits)
{
    StartServer();
    server.SetSilentJoins(true);
    ASSERT_TRUE(ConnectAndStep());
    // Takes in what the server sends after the hello, so that it does not fall into the wait timed
    // below.
    Step(0.1);
    // Unanswered: ten waits of 20 ms, then -1 (no fail code stored yet).
    auto begin = std::chrono::steady_clock::now();
    EXPECT_EQ(connection->JoinRoom(1), -1);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    // Ten pauses of 20 ms make 0.2 s; the bound is slightly lower to allow for clock granularity.
    EXPECT_GE(seconds, 0.19);
    // Running out of waits does not clear the request, unlike a fail packet, which moves it to
    // STATE_DONE.
    EXPECT_EQ(connection->GetRequestState(), RoomServerConnection::STATE_JOIN_PENDING);

    // A fail with code 0 waiting in the stream: the first wait takes it, the join returns -1 after one pause.
    server.SendToAll(Packet(RS_FAIL, {0, 0}));
    // This first fail is taken by ordinary processing, before the join starts. Only the second one
    // is left for the join itself to find.
    Step(0.05);
    // A longer pause makes the count measurable: one takes about 0.3 s, two would take about 0.6
    // s.
    RoomServerConnection::SetJoinWaitPauseMs(300);
    server.SendToAll(Packet(RS_FAIL, {0, 0}));
    // A plain sleep and not Step: the packet must arrive but stay unread until JoinRoom looks for
    // it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    begin = std::chrono::steady_clock::now();
    EXPECT_EQ(connection->JoinRoom(1), -1);
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    EXPECT_GE(seconds, 0.29);
    EXPECT_LT(seconds, 0.59); // one pause, not two
    EXPECT_EQ(connection->GetRequestState(), RoomServerConnection::STATE_DONE);

    // A fail code: returned as it came.
    server.SendToAll(Packet(RS_FAIL, {7, 0}));
    // The server still answers no joins, so the 7 can only come from the fail packet just sent.
    EXPECT_EQ(connection->JoinRoom(1), 7);
}

TEST_F(RoomConnectionTest, BusyMovesToTheNextEndpoint)
{
    StartServer();
    RoomServerOptions options;
    options.port = 0;
    ASSERT_TRUE(second.Start(options));
    second.SetLogSink([](const std::string&) {});
    second.RunInThread();
    server.SetBusy(true);
    SetRoomServerEndpoint(0, "127.0.0.1", server.GetPort());
    // Only endpoint 0 leads to the busy server, so the attempts {0, 1} show that one busy answer
    // moved the walk on by exactly one entry.
    for (int i = 1; i < ROOM_SERVER_ENDPOINTS; ++i)
        SetRoomServerEndpoint(i, "127.0.0.1", second.GetPort());
    ASSERT_TRUE(ConnectAndStep());
    ASSERT_TRUE(Until([&] { connection->ProcessPackets(); return events.rooms.size() == 3; }, 5.0));
    EXPECT_EQ(connection->GetAttempts(), (std::vector<int>{0, 1}));
    EXPECT_TRUE(connection->IsConnected());
    // A busy answer is part of connecting and must not reach the listener as a lost connection.
    EXPECT_EQ(events.slots[0], 0);
}

TEST_F(RoomConnectionTest, AfterARedirectAFailedConnectionIsFinal)
{
    struct Case
    {
        bool targetListens;
        bool connected;
    };
    for (const Case c : {Case{false, false}, Case{true, true}})
    {
        SCOPED_TRACE(c.targetListens);
        // Both cases share the fixture, so each begins with stopped servers and cleared counts.
        // Assigning to events keeps the same object, so a pointer held by the previous connection
        // stays valid.
        server.Stop();
        second.Stop();
        events = CountingListener{};
        StartServer();
        int target = ClosedPort();
        if (c.targetListens)
        {
            RoomServerOptions options;
            options.port = 0;
            ASSERT_TRUE(second.Start(options));
            second.SetLogSink([](const std::string&) {});
            second.RunInThread();
            target = second.GetPort();
        }
        server.SetRedirect(0x7F000001u, static_cast<uint16_t>(target));
        ASSERT_TRUE(ConnectAndStep());
        // ConnectAndStep returns on the first event it sees. The extra time lets the redirect play
        // out and would reveal any further attempt.
        Step(0.3);
        // The redirect target has no table index and is recorded as -1. No 1 follows it even when
        // the target is closed, so the table walk is not resumed.
        EXPECT_EQ(connection->GetAttempts(), (std::vector<int>{0, -1}));
        EXPECT_EQ(connection->IsConnected(), c.connected);
        EXPECT_EQ(events.slots[0], c.connected ? 0 : 1);
    }
}

TEST_F(RoomConnectionTest, AConnectionThatDropsBeforeItsFirstPacketIsReconnectedAtMostFiveTimes)
{
    StartServer();
    server.SetDropNewConnections(true);
    ASSERT_TRUE(ConnectAndStep());
    ASSERT_TRUE(Until([&] { connection->ProcessPackets(); return events.slots[0] > 0; }, 10.0));
    // Gives a sixth early reconnect or a second loss event time to show up before the counts are
    // checked.
    Step(0.1);
    EXPECT_EQ(connection->GetEarlyReconnects(), RoomServerConnection::MAX_EARLY_RECONNECTS);
    EXPECT_EQ(events.slots[0], 1);
    EXPECT_FALSE(connection->IsConnected());
    // The first connection, perhaps one reconnect in the step where the job ended, and the five early ones.
    EXPECT_GE(server.AcceptedCount(), 6);
    EXPECT_LE(server.AcceptedCount(), 7);
}

TEST_F(RoomConnectionTest, TheServerDroppedMidJoinWaitGivesConnectFailed)
{
    StartServer();
    server.SetSilentJoins(true);
    ASSERT_TRUE(ConnectAndStep());
    // Past the fresh connection: a packet was seen, so the loss is final.
    ASSERT_TRUE(Until([&] { connection->ProcessPackets(); return events.rooms.size() == 3; }, 5.0));
    // JoinRoom blocks this thread, so the drop has to come from another one. Its 50 ms delay falls
    // within the wait of ten times 20 ms.
    std::thread dropper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        server.DropAllClients();
    });
    EXPECT_EQ(connection->JoinRoom(1), -1);
    dropper.join();
    // No ProcessPackets call follows the join, so the loss was noticed and reported from inside
    // JoinRoom's wait.
    EXPECT_EQ(events.slots[0], 1);
    EXPECT_FALSE(connection->IsConnected());
    // A loss returns the request to idle, whereas an unanswered join on a live connection stays in
    // STATE_JOIN_PENDING.
    EXPECT_EQ(connection->GetRequestState(), RoomServerConnection::STATE_IDLE);
}

TEST_F(RoomConnectionTest, AFrameOverEightKilobytesEndsTheConnectionAsAFinalLoss)
{
    // A bare listener takes the place of RoomServer because the test has to write the frame bytes
    // itself.
    std::unique_ptr<StreamListener> listener(CreateStreamListener());
    ASSERT_TRUE(listener->Listen(0));
    SetAllRoomServerEndpoints("127.0.0.1", listener->GetPort());
    connection = std::make_unique<RoomServerConnection>();
    connection->SetListener(&events);
    connection->Connect(nullptr);
    std::unique_ptr<StreamSocket> peer;
    // Accept gives null while nobody has connected, so it is polled.
    ASSERT_TRUE(Until([&] { peer.reset(listener->Accept()); return peer != nullptr; }, 5.0));
    // The job's end is taken first: a loss in that same step would be retried on the next endpoint.
    ASSERT_TRUE(Until([&] { connection->ProcessPackets(); return events.slots[10] > 0; }, 5.0));
    // A normal packet first (the connection is no longer fresh), then a frame of 8193 bytes.
    const uint8_t ok[] = {2, 0, 0, 0, 136, 0};
    // A frame starts with a four-byte length, low byte first, that counts the bytes after it. Here
    // it is 2, just the id 136.
    ASSERT_TRUE(peer->Send(ok, sizeof(ok)));
    // The length bytes 0x01, 0x20 read as 0x2001, which is 8193, one more than 8192. The body is
    // never sent, so the stated length alone must end the connection.
    const uint8_t huge[] = {0x01, 0x20, 0, 0, 148, 0};
    ASSERT_TRUE(peer->Send(huge, sizeof(huge)));
    ASSERT_TRUE(Until([&] { connection->ProcessPackets(); return events.slots[0] > 0; }, 5.0));
    // Id 148 belongs to slot 3, so a zero here shows that the oversized frame was not dispatched.
    EXPECT_EQ(events.slots[3], 0);
    EXPECT_FALSE(connection->IsConnected());
}

// Every server packet id from 136 to 204 reaches its slot (or none); short packets are ignored.
TEST(RoomConnectionDispatch, EveryPacketIdReachesItsListenerSlot)
{
    struct Row
    {
        uint16_t id;
        int slot; // -1: no event
    };
    const Row rows[] = {
        {136, -1}, {137, -1}, {141, -1}, {142, 12}, {145, -1}, {146, 4}, {147, 5}, {148, 3}, {162, 6}, {163, 7},
        {164, 7},  {165, 7},  {166, 8},  {173, 11}, {176, 13}, {177, 14}, {178, 16}, {179, 18}, {180, 19}, {183, 20},
        {184, 17}, {186, 15}, {187, 15}, {192, 22}, {193, 23}, {194, 23}, {195, 23}, {196, 23}, {198, 25}, {199, 24},
        {200, 26}, {201, 26}, {202, 27}, {204, 27}, {203, -1}, {205, -1}, {100, -1},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.id);
        // A fresh connection and listener for each row keep counts and request state from carrying
        // over to the next id.
        RoomServerConnection connection;
        CountingListener events;
        connection.SetListener(&events);
        std::vector<uint8_t> packet(64, 0);
        packet[0] = static_cast<uint8_t>(row.id);
        packet[1] = static_cast<uint8_t>(row.id >> 8);
        connection.Dispatch(packet.data(), static_cast<int>(packet.size()));
        int total = 0;
        for (int slot = 0; slot < 28; ++slot)
        {
            // The sum over the slots catches an id that raises a second event besides its own, or
            // any event where none is expected.
            total += events.slots[slot];
            if (slot == row.slot)
            {
                EXPECT_EQ(events.slots[slot], 1) << slot;
            }
        }
        EXPECT_EQ(total, row.slot < 0 ? 0 : 1);
    }
}

TEST(RoomConnectionDispatch, StartAndJoinAcknowledgementActOnlyInTheirStates)
{
    struct Row
    {
        int state;
        bool startTaken;
        int stateAfter141;
    };
    // A start is taken only in states 4 and 6, and packet 141 changes only state 2, to 4. Each row
    // sends the start first, so the last column also shows that a start leaves the request state
    // alone.
    const Row rows[] = {{0, false, 0}, {1, false, 1}, {2, false, 4}, {4, true, 4}, {6, true, 6}, {7, false, 7}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.state);
        RoomServerConnection connection;
        CountingListener events;
        connection.SetListener(&events);
        connection.SetRequestState(row.state);
        // After the id come the port at offset 2, the address at 4 and the token at 8, low byte
        // first: 0x11, 0x22 gives port 0x2211, and 1, 0, 0, 0x7F gives 0x7F000001.
        const uint8_t start[12] = {144, 0, 0x11, 0x22, 1, 0, 0, 0x7F, 0x78, 0x56, 0x34, 0x12};
        connection.Dispatch(start, sizeof(start));
        EXPECT_EQ(events.slots[1], row.startTaken ? 1 : 0);
        EXPECT_EQ(connection.GetStartToken(), row.startTaken ? 0x12345678u : 0u);
        if (row.startTaken)
        {
            EXPECT_EQ(events.startPort, 0x2211);
            EXPECT_EQ(events.startAddress, 0x7F000001u);
        }
        const uint8_t accepted[2] = {141, 0};
        connection.Dispatch(accepted, sizeof(accepted));
        EXPECT_EQ(connection.GetRequestState(), row.stateAfter141);
        // A start too short for its fields is ignored in every state.
        const uint8_t shortStart[5] = {144, 0, 1, 2, 3};
        connection.Dispatch(shortStart, sizeof(shortStart));
        EXPECT_EQ(events.slots[1], row.startTaken ? 1 : 0);
    }
}

TEST(RoomConnectionDispatch, ChatTextIsTakenOnlyAsFarAsItsLengthAndThePacketReach)
{
    struct Row
    {
        uint16_t stated;
        int present;
        const char* expected;
    };
    // The expected text is as long as the smaller of the two numbers: 3 stated of 5 present gives
    // "hel", while 400 stated of 5 present gives all of "hello".
    const Row rows[] = {{0, 5, ""}, {3, 5, "hel"}, {5, 5, "hello"}, {400, 5, "hello"}, {9, 0, ""}};
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.stated);
        RoomServerConnection connection;
        CountingListener events;
        connection.SetListener(&events);
        // The 21 fixed bytes hold the id at offset 0 and the stated text length at offset 2; the
        // text itself starts at offset 21.
        std::vector<uint8_t> packet(21, 0);
        packet[0] = 179;
        packet[2] = static_cast<uint8_t>(row.stated);
        packet[3] = static_cast<uint8_t>(row.stated >> 8);
        packet.insert(packet.end(), "hello", "hello" + row.present);
        connection.Dispatch(packet.data(), static_cast<int>(packet.size()));
        // The event is raised even when the text turns out empty.
        EXPECT_EQ(events.slots[18], 1);
        EXPECT_EQ(events.chat, row.expected);
    }
    // Shorter than its 21 fixed bytes: ignored.
    RoomServerConnection connection;
    CountingListener events;
    connection.SetListener(&events);
    const uint8_t tiny[4] = {179, 0, 9, 0};
    connection.Dispatch(tiny, sizeof(tiny));
    EXPECT_EQ(events.slots[18], 0);
}

TEST(RoomConnectionDispatch, FailCodesAreStoredAndReportedAlikeCodeSixteenToo)
{
    // 300 does not fit in one byte. It is sent as 0x2C, 0x01, so a reader that took only the low
    // byte would report 44.
    for (const uint16_t code : {1, 2, 16, 300})
    {
        SCOPED_TRACE(code);
        RoomServerConnection connection;
        CountingListener events;
        connection.SetListener(&events);
        // Starts from a pending state so that the change to STATE_DONE can be seen.
        connection.SetRequestState(RoomServerConnection::STATE_LOOKUP_PENDING);
        const uint8_t fail[4] = {142, 0, static_cast<uint8_t>(code), static_cast<uint8_t>(code >> 8)};
        const auto begin = std::chrono::steady_clock::now();
        connection.Dispatch(fail, sizeof(fail));
        // Dispatch must return without waiting, whichever code it is given.
        EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count(), 0.5);
        EXPECT_EQ(connection.GetFailCode(), code);
        EXPECT_EQ(events.failCode, code);
        EXPECT_EQ(connection.GetRequestState(), RoomServerConnection::STATE_DONE);
    }
}
