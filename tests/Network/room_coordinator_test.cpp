// The coordinator's room part against our room server on 127.0.0.1: a quick match joins the first listed room
// by itself, a full room sends every member the start with its own token, a start or room list at the wrong
// moment changes nothing, the join states time out, and a lost server reports the failure.
#include "Game/Network/NetworkGameHandler.h"
#include "Network/RoomTestSupport.h"
#include "SDK/Network/NetTransmitter.h"
#include "SDK/Network/RoomServerConnection.h"
#include "tools/roomserver/RoomServer.h"

#include <gtest/gtest.h>

#include <mutex>

using namespace room_test;

namespace
{
class RoomCoordinatorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RoomServerConnection::SetJoinWaitPauseMs(20);
        server.SetLogSink([this](const std::string& line) {
            std::lock_guard<std::mutex> guard(logLock);
            serverLog += line + "\n";
        });
    }
    void TearDown() override
    {
        first.Reset();
        second.Reset();
        third.Reset();
        server.Stop();
        ResetRoomServerEndpoints();
        RoomServerConnection::SetJoinWaitPauseMs(1000);
    }
    void StartServer(int startAt, int matchPort)
    {
        RoomServerOptions options;
        options.port = 0;
        options.startAt = startAt;
        options.matchPort = matchPort;
        ASSERT_TRUE(server.Start(options));
        server.RunInThread();
        SetAllRoomServerEndpoints("127.0.0.1", server.GetPort());
    }
    static void StepUntil(NetworkGameHandler& handler, const std::function<bool()>& done, double seconds)
    {
        Until(
            [&] {
                handler.ProcessPackets();
                return done();
            },
            seconds);
    }

    std::string Log()
    {
        std::lock_guard<std::mutex> guard(logLock);
        return serverLog;
    }

    // The log outlives the server: its thread may still log until the server is destroyed.
    std::mutex logLock;
    std::string serverLog;
    RoomServer server;
    NetworkGameHandler first, second, third;
};

std::vector<uint8_t> RoomRecord(int roomId)
{
    std::vector<uint8_t> record(RoomServer::ROOM_RECORD_BYTES, 0);
    record[0] = RS_ROOM_LIST;
    record[2] = static_cast<uint8_t>(roomId);
    return record;
}
} // namespace

TEST_F(RoomCoordinatorTest, AQuickMatchJoinsTheFirstRoomAndEveryMemberGetsItsOwnStart)
{
    const int closedMatchPort = ClosedPort();
    StartServer(2, closedMatchPort);
    ASSERT_EQ(first.ConnectRoomServer(true, nullptr), 0);
    ASSERT_EQ(second.ConnectRoomServer(true, nullptr), 0);
    EXPECT_TRUE(first.IsRoomRequestPending());
    // Each joins room 1 from inside the room list's event; the second join fills the room and starts it. A
    // member's start may arrive inside its own join wait.
    Until(
        [&] {
            first.ProcessPackets();
            second.ProcessPackets();
            return first.GetRoomJoinState() == NetworkGameHandler::JOIN_CONNECTING &&
                   second.GetRoomJoinState() == NetworkGameHandler::JOIN_CONNECTING;
        },
        10.0);
    ASSERT_EQ(first.GetRoomJoinState(), NetworkGameHandler::JOIN_CONNECTING) << Log();
    ASSERT_EQ(second.GetRoomJoinState(), NetworkGameHandler::JOIN_CONNECTING) << Log();
    const uint32_t firstToken = first.GetRoomConnection().GetStartToken();
    const uint32_t secondToken = second.GetRoomConnection().GetStartToken();
    EXPECT_FALSE(first.IsRoomRequestPending());
    // The room connection is dropped at the start and the guest's join carries the token.
    EXPECT_FALSE(first.GetRoomConnection().IsConnected());
    EXPECT_FALSE(second.GetRoomConnection().IsConnected());
    EXPECT_EQ(second.GetClient().GetJoinData().message.startToken, secondToken);
    EXPECT_NE(GetNetTransmitter(), nullptr);
    EXPECT_NE(firstToken, 0u);
    EXPECT_NE(firstToken, secondToken);
    const std::vector<uint32_t> tokens = server.Tokens();
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_TRUE((tokens[0] == firstToken && tokens[1] == secondToken) ||
                (tokens[1] == firstToken && tokens[0] == secondToken));

    // A third player is turned away from the started room: the join returns code 1.
    ASSERT_EQ(third.ConnectRoomServer(false, nullptr), 0);
    StepUntil(third, [&] { return third.GetRoomConnection().IsConnected() && !third.GetRoomConnection().IsConnectJobRunning(); }, 10.0);
    EXPECT_EQ(third.JoinRoom(1), 1);
}

TEST_F(RoomCoordinatorTest, AStartWithoutAPendingRequestChangesNothing)
{
    first.SetRoomJoinState(NetworkGameHandler::JOIN_REQUESTED, 1.0f);
    first.SetRoomRequestPending(false);
    first.OnStartGame(0x7F000001u, 2031, 99);
    EXPECT_EQ(first.GetRoomJoinState(), NetworkGameHandler::JOIN_REQUESTED);
    EXPECT_EQ(first.GetClient().GetJoinData().message.startToken, 0u);
    EXPECT_EQ(GetNetTransmitter(), nullptr);
}

TEST_F(RoomCoordinatorTest, ARoomListInAutoJoinModeDuringAJoinStartsNoSecondOne)
{
    StartServer(0, 2031);
    ASSERT_EQ(first.ConnectRoomServer(true, nullptr), 0);
    StepUntil(first, [&] { return server.RoomMembers(1) == 1; }, 10.0);
    ASSERT_EQ(server.RoomMembers(1), 1);
    const auto joinsBefore = server.Requests().size();
    for (int state : {NetworkGameHandler::JOIN_REQUESTED, NetworkGameHandler::JOIN_CONNECTING,
                      NetworkGameHandler::JOIN_CONNECTED})
    {
        first.SetRoomJoinState(state);
        const std::vector<uint8_t> record = RoomRecord(2);
        first.OnRoomList(record.data(), static_cast<int>(record.size()));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(server.Requests().size(), joinsBefore);
    EXPECT_EQ(server.RoomMembers(2), 0);
}

TEST_F(RoomCoordinatorTest, JoinStatesTwoToFourFallToFailedAfterTenSeconds)
{
    for (int state : {NetworkGameHandler::JOIN_REQUESTED, NetworkGameHandler::JOIN_CONNECTING,
                      NetworkGameHandler::JOIN_CONNECTED})
    {
        SCOPED_TRACE(state);
        first.Reset();
        first.SetRoomJoinState(state);
        first.Update(9.9f);
        EXPECT_EQ(first.GetRoomJoinState(), state);
        first.Update(0.2f);
        EXPECT_EQ(first.GetRoomJoinState(), NetworkGameHandler::JOIN_FAILED);
    }
}

TEST_F(RoomCoordinatorTest, ServerFailureAndALostServerSetTheRoomStateFailed)
{
    // No server: after the seven attempts the coordinator hears of the failure.
    for (int i = 0; i < ROOM_SERVER_ENDPOINTS; ++i)
        SetRoomServerEndpoint(i, "127.0.0.1", ClosedPort());
    ASSERT_EQ(first.ConnectRoomServer(false, nullptr), 0);
    StepUntil(first, [&] { return first.GetRoomJoinState() == NetworkGameHandler::JOIN_FAILED; }, 10.0);
    EXPECT_EQ(first.GetRoomJoinState(), NetworkGameHandler::JOIN_FAILED);

    // A server dropped while a join waits: the join returns -1 and the connection's loss sets the state 0.
    StartServer(0, 2031);
    server.SetSilentJoins(true);
    ASSERT_EQ(second.ConnectRoomServer(false, nullptr), 0);
    StepUntil(second, [&] { return second.GetRoomConnection().IsConnected(); }, 10.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    second.ProcessPackets(); // the room list: the connection is no longer fresh
    std::thread dropper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        server.DropAllClients();
    });
    EXPECT_EQ(second.JoinRoom(1), -1);
    dropper.join();
    EXPECT_EQ(second.GetRoomJoinState(), NetworkGameHandler::JOIN_FAILED);
    EXPECT_FALSE(second.GetRoomConnection().IsConnected());
}
