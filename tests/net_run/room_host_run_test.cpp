// Online rooms on one machine: our room server (in this process, an ephemeral port), a real game process hosting
// a match (KORVANE_NET_HOST=1) and two coordinators of this process. Both quick-join the first listed room,
// which starts at two members: each gets the start with the match host and its own token, connects to the host
// and is accepted (join state 4, the host's message 2). The host logs both tokens. The match transport is one
// per process, so the two guests take their turn: the second member first (its start arrives inside its own
// join), then the first, whose start waited in its room stream. Bounded; the host is ended by its pid.
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Network/NetworkGameHandler.h"
#include "SDK/Network/NetTransmitter.h"
#include "SDK/Network/RoomServerConnection.h"
#include "support/GameProcess.h"
#include "support/ScriptedGuest.h"
#include "support/ScopedDataFolders.h"
#include "support/TempDir.h"
#include "tools/roomserver/RoomServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace
{
bool Until(const std::function<bool()>& done, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end)
    {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// The lobby's part of a frame: the coordinator's update, then the transport's.
void LobbyStep(NetworkGameHandler& handler)
{
    handler.Update(0.005f);
    if (NetTransmitter* transmitter = GetNetTransmitter())
        transmitter->Update();
}
} // namespace

TEST(RoomHostRun, TwoCoordinatorsQuickJoinAStartedRoomAndReachTheMatchHostWithTheirTokens)
{
    const char* buildDir = std::getenv("KORVANE_BUILD_DIR");
    if (!buildDir || !std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs the build folder and a display";
    const std::string build = buildDir;
    TempDir scratch;
    GameProcess host;
    GameProcess::Options options;
    options.buildDir = build;
    options.userId = "8941";
    options.logPath = (scratch.Path() / "host.log").string();
    options.settings = SampleHostSettings();
    ASSERT_TRUE(host.Start(options));
    const long matchPort = WaitForHostPort(host, 60.0);
    ASSERT_GT(matchPort, 0) << host.Log();

    // The guests' builds come from the generated sample data.
    ASSERT_FALSE(UseBuildDataRoot().empty());
    RegisterGamePrototypes();
    ComponentMgr::GetInstance().LoadAll();
    CardDataMgr::GetInstance().LoadAll();
    StackCfg stack;
    ASSERT_TRUE(ReadSampleGuestBuild(build, stack));
    std::vector<uint8_t> stackBytes(4096);
    stackBytes.resize(static_cast<size_t>(std::max(0, stack.ToBinary(stackBytes.data(), 4096))));
    ASSERT_FALSE(stackBytes.empty());

    // The log outlives the server: its thread may still log until the server is destroyed.
    std::string serverLog;
    std::mutex logLock;
    RoomServer server;
    server.SetLogSink([&](const std::string& line) {
        std::lock_guard<std::mutex> guard(logLock);
        serverLog += line + "\n";
    });
    RoomServerOptions roomOptions;
    roomOptions.port = 0;
    roomOptions.startAt = 2;
    roomOptions.matchHost = "127.0.0.1";
    roomOptions.matchPort = static_cast<int>(matchPort);
    ASSERT_TRUE(server.Start(roomOptions));
    server.RunInThread();
    SetAllRoomServerEndpoints("127.0.0.1", server.GetPort());
    RoomServerConnection::SetJoinWaitPauseMs(50);

    // The host refuses guests until its match has loaded.
    ASSERT_TRUE(host.WaitForLog("The hosted match takes guests", 180.0)) << host.Log();

    NetworkGameHandler first, second;
    ASSERT_EQ(first.ConnectRoomServer(true, nullptr), 0);
    ASSERT_TRUE(Until([&] { first.ProcessPackets(); return server.RoomMembers(1) == 1; }, 10.0));
    ASSERT_EQ(second.ConnectRoomServer(true, nullptr), 0);
    ASSERT_TRUE(Until([&] { second.ProcessPackets(); return second.GetRoomJoinState() == 3; }, 10.0)) << serverLog;

    struct Turn
    {
        NetworkGameHandler* handler;
        const char* name;
    };
    for (const Turn& turn : {Turn{&second, "second"}, Turn{&first, "first"}})
    {
        SCOPED_TRACE(turn.name);
        NetworkGameHandler& handler = *turn.handler;
        // The first member's start has waited in its room stream since the room started.
        ASSERT_TRUE(Until([&] { handler.ProcessPackets(); return handler.GetRoomJoinState() == 3; }, 10.0));
        // This process has no player profile: the guest joins with the sample build.
        handler.GetClient().GetJoinData().stack = stackBytes;
        ASSERT_TRUE(Until(
            [&] {
                LobbyStep(handler);
                return handler.GetRoomJoinState() == NetworkGameHandler::JOIN_CONNECTED && handler.GetClient().IsJoined();
            },
            20.0))
            << "state " << handler.GetRoomJoinState() << "\n" << host.Log();
        const uint32_t token = handler.GetRoomConnection().GetStartToken();
        EXPECT_NE(token, 0u);
        EXPECT_TRUE(host.WaitForLog("joins with start token " + std::to_string(token), 10.0)) << host.Log();
    }
    EXPECT_NE(first.GetRoomConnection().GetStartToken(), second.GetRoomConnection().GetStartToken());
    EXPECT_TRUE(host.Running());

    first.Reset();
    second.Reset();
    server.Stop();
    ResetRoomServerEndpoints();
    RoomServerConnection::SetJoinWaitPauseMs(1000);
    host.Stop();
}
