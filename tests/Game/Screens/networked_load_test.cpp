// The game screen's last loading step in a networked match: a guest waits for its host's ready request at most
// 15 seconds (then the network is reset and the match loads anyway); a host tells its coordinator that the
// match has loaded, which makes the host the mode's listener and opens it to guests. Loopback only: the guest
// connects to a port nobody answers on, so it stays on its way to the host for the whole wait.
#include "Game/GameModes/GameModeFFA.h"
#include "Game/Network/NetworkGameHandler.h"
#include "Game/PlayerData/AnalyticsParams.h"
#include "SDK/Network/NetTransmitter.h"
#include "SkirmishMatchFixture.h"

namespace
{
class NetworkedMatchLoad : public SkirmishMatchFixture<>
{
protected:
    void SetUp() override { SetUpSkirmishData(89, 89); }
    void TearDown() override
    {
        NetworkGameHandler::GetInstance().Reset();
        SkirmishMatchFixture<>::TearDown();
    }
    // StartGame of a free-for-all on the listed skirmish, networked, and its steps up to the last.
    void LoadToLastStep()
    {
        MapInfoCfg* map = MissionList::GetInstance().FindByEdt("sample_skirmish");
        ASSERT_NE(map, nullptr) << "the skirmish is in the missions list, where a guest finds the host's map";
        GameScreen* screen = GameScreen::GetInstance();
        screen->loaded = false;
        screen->mapIndex = map->index;
        ASSERT_TRUE(screen->StartGame(CUSTOM_KIND_FFA, true, nullptr));
        // Steps 0 to 5, the mode's ten among them: the next call is the last step.
        GameMode* mode = GetCurrentGameMode();
        ASSERT_NE(mode, nullptr);
        for (int i = 0; i < 40 && mode->GetLoadStepCounter() < GameMode::kLoadSteps; ++i)
            screen->LoadStep();
        ASSERT_EQ(mode->GetLoadStepCounter(), GameMode::kLoadSteps);
        screen->LoadStep(); // step 5
    }
};
} // namespace

TEST_F(NetworkedMatchLoad, AGuestNotMadeReadyWithin15SecondsResetsTheNetworkAndTheMatchLoads)
{
    if (root.empty())
        return;
    NetworkGameHandler& network = NetworkGameHandler::GetInstance();
    NetworkGameClient& client = network.GetClient();
    // A free UDP port of this machine that nobody answers on.
    int silentPort = 0;
    {
        NetTransmitter probe;
        probe.SetPort(0);
        ASSERT_EQ(probe.StartPeer(), 0);
        silentPort = probe.GetBoundPort();
        probe.Stop();
    }
    client.ConnectToRoomHost("127.0.0.1", silentPort);
    ASSERT_TRUE(client.IsActive());
    GetAnalyticsParams().Clear();
    LoadToLastStep();
    GameScreen* screen = GameScreen::GetInstance();
    ASSERT_TRUE(GetCurrentGameMode()->IsNetworkClient());
    EXPECT_FLOAT_EQ(screen->clientWaitSeconds, 0.0f);
    // After the mode's steps: the loading marked begun and finished, the process a guest, and the networked
    // start named for the analytics (map, game type, level -1, index 0).
    EXPECT_TRUE(screen->loadingBegun);
    EXPECT_TRUE(GetCurrentGameMode()->IsLoadingFinished());
    EXPECT_TRUE(IsNetworkClientProcess());
    const AnalyticsParams& analytics = GetAnalyticsParams();
    ASSERT_NE(analytics.Find("GAME_TYPE"), nullptr);
    ASSERT_NE(analytics.Find("LEVEL"), nullptr);
    EXPECT_STREQ(analytics.Find("MAP_ID"), "sample_skirmish");
    EXPECT_STREQ(analytics.Find("LEVEL"), "-1");

    // Frames of one second each: the 15th still waits (17 steps of 17 are not reached), the 16th ends it.
    FrameTime = 1.0f;
    for (int second = 1; second <= 15; ++second)
    {
        EXPECT_LT(screen->LoadStep(), 1.0f) << second;
        EXPECT_FALSE(screen->IsReady()) << second;
    }
    EXPECT_NE(GetNetTransmitter(), nullptr);
    EXPECT_FLOAT_EQ(screen->LoadStep(), 1.0f);
    EXPECT_TRUE(screen->IsReady());
    EXPECT_GT(screen->clientWaitSeconds, GameScreen::kClientWaitLimit);
    // The network handler was reset: no transport, the guest idle and not receiving.
    EXPECT_EQ(GetNetTransmitter(), nullptr);
    EXPECT_FALSE(client.IsActive());
    EXPECT_FALSE(client.IsReceiving());
    FrameTime = kStep;
    // The match over, the process is no one's guest any more.
    screen->EndMatch();
    EXPECT_FALSE(IsNetworkClientProcess());
}

TEST_F(NetworkedMatchLoad, AHostedMatchThatLoadedOpensToGuestsWithTheHostAsListener)
{
    if (root.empty())
        return;
    NetworkGameHandler& network = NetworkGameHandler::GetInstance();
    ASSERT_EQ(network.GetServer().StartLan(9, 0, 0), 0);
    network.StopIncomingConnections();
    LoadToLastStep();
    GameMode* mode = GetCurrentGameMode();
    EXPECT_FALSE(mode->IsNetworkClient());
    EXPECT_FALSE(IsNetworkClientProcess()) << "a host is no guest";
    EXPECT_TRUE(mode->IsLoadingFinished());
    EXPECT_EQ(mode->GetGameListener(), nullptr);
    EXPECT_FALSE(network.AcceptsConnections());
    EXPECT_FLOAT_EQ(GameScreen::GetInstance()->LoadStep(), 1.0f);
    EXPECT_EQ(mode->GetGameListener(), &network.GetServer());
    EXPECT_TRUE(network.AcceptsConnections());
}
