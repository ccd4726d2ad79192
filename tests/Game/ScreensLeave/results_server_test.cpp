// The result frame and the card-pack frame against our own game server (build/bin/korvane-gameserver, a process
// on 127.0.0.1) with a registered account, over a loaded match on the sample skirmish: the report of a match
// played here and its counted answer with the level-up it brings; a report the server does not answer (the
// server process stopped) sent three times, ten seconds of frames apart; a guest's request for a match the
// server does not know, asked ten times a second apart; a guest's request for a reported match; the card pack
// after a counted answer, and a pack drawn, picked and granted by the server. The frames' time is the frame
// time they are given: only the server's own answers are waited for.
#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameModes/KelvoCustomScoring.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Game/Screens/SkirmishMatchFixture.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/LevelUpMenuFrame.h"
#include "Menus/ResultMenuFrame.h"
#include "SDK/GameMode/GameScore.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerConfig.h"
#include "SDK/GameUpdate/SessionRequests.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/sprite/SpriteFXPSystem.h"
#include "SDK/utils/SoundServices.h"
#include "support/GameServerProcess.h"
#include "support/ServerStub.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
int g_serverLeaves = 0;
void CountServerLeave() { ++g_serverLeaves; }

std::string ResultsBuildDir()
{
    const char* dir = getenv("KORVANE_BUILD_DIR");
    return dir ? dir : ".";
}

struct QuietSounds : SoundServices
{
    bool InitSoundSystem() override { return true; }
    void SetListenerAttributes(const Vector3&, const Vector3&, const Vector3&, const Vector3&) override {}
    void PlayMenuSound(MenuSoundKind) override {}
};

struct QuietReactions : ProfileReactions
{
    void SaveSettings() override {}
};

// The profile's calls of the card-pack exchange, in order.
struct PackCalls : InvListener
{
    void OnGamble(int32_t hasCards, int32_t, int32_t picks, int32_t id) override
    {
        gambles.push_back({hasCards, picks, id});
    }
    void OnAddCards(int32_t code) override { addCards.push_back(code); }
    struct Gamble
    {
        int32_t hasCards, picks, id;
    };
    std::vector<Gamble> gambles;
    std::vector<int32_t> addCards;
};

class ResultsServer : public SkirmishMatchFixture<>
{
protected:
    void SetUp() override
    {
        SetUpSkirmishData(8085u, 85);
        if (IsSkipped())
            return;
        ResetScreenRegistry();
        g_serverLeaves = 0;
        ResultMenuFrame::s_leave = &CountServerLeave;
        SetSoundServices(&sounds);
        // The match loads first: its start-up sets the saved settings, session keys included, back.
        mode = Start(CUSTOM_KIND_LMS);
        ASSERT_NE(mode, nullptr);
        UninstallServerStub();
        ServerCommand* client = GetServerCommand();
        client->ResetForTests();
        // The server's catalogue: two cards the sample data knows, so that a pack shows real cards.
        std::vector<int> ids;
        for (int i = 0; i < CardDataMgr::GetInstance().GetCount() && ids.size() < 2; ++i)
            if (CardDataCfg* data = CardDataMgr::GetInstance().At(i); data && data->prob > 0.0f)
                ids.push_back(data->id);
        ASSERT_EQ(ids.size(), 2u) << "the sample cards";
        std::ofstream(folder.Folder() + "catalogue.txt")
            << "card " << ids[0] << " 1 11 2\ncard " << ids[1] << " 2 12 0\n";
        ASSERT_TRUE(server.Start(ResultsBuildDir(), folder.Folder() + "game.db", folder.Folder() + "server.log", 0,
                                 {"--test", "--seed", folder.Folder() + "catalogue.txt"}))
            << server.Log();
        UseLocalGameServer(server.Address());
        GetProfile()->ResetForTests();
        GetProfile()->SetReactions(&reactions);
        InventoryRequests::ResetMatchResultInfo();
        client->SetLoginData("device-85", "results@example.org", nullptr, nullptr,
                             "0123456789abcdef0123456789abcdef", nullptr, nullptr, 0);
        ASSERT_EQ(RequestRegister(), 0);
        Settle();
        ASSERT_TRUE(client->IsOnline()) << server.Log();
        GetProfile()->AddInvListener(&calls);
        registered = true;
    }
    void TearDown() override
    {
        ServerCommand* client = GetServerCommand();
        if (server.Pid() > 0)
            server.Resume();
        client->WaitForWorker();
        if (MenuManager* manager = MenuManager::GetInstanceIfAny())
        {
            manager->DeleteAlert(); // the guest's error answers each bring one
            manager->CloseOverlayFrame();
            manager->ClearStack(true);
        }
        SpriteFXPSystem::DeleteAll();
        ResultMenuFrame::s_leave = nullptr;
        if (ResultMenuFrame* frame = ResultMenuFrame::GetInstanceIfAny())
            frame->ReleaseInstance();
        if (GambleMenuFrame* pack = GambleMenuFrame::GetInstanceIfAny())
            pack->ReleaseInstance();
        ResultMenuFrame::s_leave = [] { ReturnToMenus(); };
        if (MenuScreen* menus = MenuScreen::GetInstance())
        {
            menus->frameAfterLoad = -1;
            menus->savedFrames.Clear();
        }
        if (registered)
            GetProfile()->RemoveInvListener(&calls);
        GetProfile()->SetReactions(nullptr);
        GetProfile()->ResetForTests();
        client->ResetForTests();
        ResetServerConfigForTests();
        SetGameServerAddressOverride(nullptr);
        server.Stop();
        InstallServerStub();
        SetSoundServices(nullptr);
        ResetScreenRegistry();
        SkirmishMatchFixture<>::TearDown();
    }
    // The client's jobs run to the end and their calls are delivered (bounded).
    void Settle()
    {
        ServerCommand* client = GetServerCommand();
        for (int i = 0; i < 400; ++i)
        {
            client->WaitForWorker();
            client->Update();
            if (client->IsWorkerIdle() && client->GetQueuedJobCount() == 0)
            {
                client->Update();
                if (client->IsWorkerIdle() && client->GetQueuedJobCount() == 0)
                    return;
            }
        }
    }
    GameModeCustom* Start(int kind)
    {
        StartSkirmish(kind, false);
        auto* mode = dynamic_cast<GameModeCustom*>(GetCurrentGameMode());
        if (mode)
            for (int i = 0; i < 24; ++i)
                Step();
        return mode;
    }
    static void SetPlayerFigures(GameModeCustom* mode, int kills, int deaths, float damage)
    {
        GameScore* score = mode->GetPlayerActor()->GetScore();
        score->ResetCountFor(0);
        score->ResetCountFor(1);
        score->AddCountFor(0, nullptr, kills);
        score->AddCountFor(1, nullptr, deaths);
        score->ResetValue(7);
        score->AddValue(7, damage);
    }
    ResultMenuFrame* ShowResults()
    {
        MenuManager* manager = MenuManager::GetInstance();
        manager->ClearStack(true);
        manager->ShowFrame(GetResultMenuFrame(), true);
        return GetResultMenuFrame();
    }
    // Frames of the given length: the client's update first, as the game's loop runs it.
    static void Frames(ResultMenuFrame* frame, float seconds, float step = kStep)
    {
        FrameTime = step;
        for (float t = 0.0f; t < seconds - 1e-4f; t += step)
        {
            GetServerCommand()->Update();
            frame->Update();
        }
    }
    // The game requests of that command the server has answered so far (its log line per request).
    int Served(int command) const
    {
        std::istringstream log(server.Log());
        const std::string head = "command " + std::to_string(command) + ":";
        int n = 0;
        for (std::string line; std::getline(log, line);)
            n += line.compare(0, head.size(), head) == 0 ? 1 : 0;
        return n;
    }

    GameModeCustom* mode = nullptr;
    TempDir folder;
    GameServerProcess server;
    QuietReactions reactions;
    QuietSounds sounds;
    PackCalls calls;
    bool registered = false;
};

constexpr int kReportCommand = 72, kResultCommand = 55, kGambleCommand = 33, kAddCardsCommand = 34;
} // namespace

// A match played here: the report goes out through the real request, the server's answer is counted (frag and
// damage points as reported), the level it brings queues the level-up frame with the server's reward, and the
// player record takes the new level. Closing leads on to the card packs; the pack the menus then open asks the
// server for the match's draw, and the server's answer (none for that id) reaches the pack frame, which leaves
// for the menus instead of waiting.
TEST_F(ResultsServer, AReportedMatchIsCountedFromTheServersAnswerAndLeadsToThePackTheServerAnswers)
{
    SetPlayerFigures(mode, 30, 2, 400.0f); // 300 frag points, 10 damage points, a win: one level up from level 1
    mode->SetResult(2, 0, 0);
    ResultMenuFrame* frame = ShowResults();
    ASSERT_TRUE(frame->waiting);
    for (int i = 0; i < 200 && frame->waiting; ++i)
    {
        GetServerCommand()->WaitForWorker();
        Frames(frame, kStep);
    }
    ASSERT_FALSE(frame->waiting) << server.Log();
    EXPECT_EQ(Served(kReportCommand), 1) << server.Log();
    const MatchResultInfo answer = InventoryRequests::GetMatchResultInfo();
    EXPECT_EQ(answer.fragXP, 300) << server.Log();
    EXPECT_EQ(answer.dmgXP, 10);
    EXPECT_EQ(answer.winXP, 50) << "a won match";
    EXPECT_EQ(frame->oldLevel, 1);
    EXPECT_EQ(frame->newLevel, 2);
    EXPECT_EQ(frame->xpTotal, answer.xp + answer.bonusXP);
    // 360 earned at level 1 (200 to level 2): 160 into level 2, which needs 300, so 140 to go.
    EXPECT_EQ(frame->xpInNewLevel, 160);
    EXPECT_EQ(frame->neededXp, 300);
    const std::u16string remaining = frame->remainingLabel->GetText();
    EXPECT_EQ(remaining.substr(0, 3), u"140") << "the remaining experience";
    EXPECT_TRUE(remaining.size() > 3 && (remaining[3] < u'0' || remaining[3] > u'9'));
    EXPECT_EQ(frame->currencyTotal, answer.currency + answer.bonusCur);
    std::vector<int> kinds, values;
    for (const auto& c : frame->categories)
    {
        kinds.push_back(c.kind);
        values.push_back(c.value);
    }
    EXPECT_EQ(kinds, (std::vector<int>{1, 9, 10, 11, 12, 6}));
    EXPECT_EQ(values, (std::vector<int>{300, 10, answer.winXP, answer.bonusXP, answer.bonusCur,
                                        answer.currency + answer.bonusCur}));
    EXPECT_EQ(GetSettings().statistics.playerLevel, 2);
    // The level-up reward of the same answer: one level-up frame with the server's currency.
    MenuManager* manager = MenuManager::GetInstance();
    ASSERT_EQ(manager->overlayQueue.Length(), 1);
    EXPECT_EQ(manager->overlayQueue[0], GetLevelUpMenuFrame());
    EXPECT_EQ(std::u16string(GetLevelUpMenuFrame()->levelLabel->GetText()), u"2");
    EXPECT_TRUE(GetLevelUpMenuFrame()->hasCurrency);
    EXPECT_EQ(std::u16string(GetLevelUpMenuFrame()->currencyLabel->GetText()), u"+200$");
    manager->overlayQueue.Clear();

    // Counted to the end, then closed: the card packs come after the menus have loaded.
    Frames(frame, 0.4f + 7 * 0.25f + 0.1f);
    ASSERT_EQ(frame->phase, 3);
    frame->OnPointerUp(0, 0);
    EXPECT_EQ(g_serverLeaves, 1);
    EXPECT_EQ(MenuScreen::GetInstance()->frameAfterLoad, GambleMenuFrame::kFrameType);
    BaseMenuFrame::RegisterFrameGetters();
    manager->ClearStack(true);
    MenuScreen::GetInstance()->RestoreMenuPath();
    GambleMenuFrame* pack = GambleMenuFrame::GetInstance();
    ASSERT_EQ(manager->GetCurrentFrame(), pack);
    // The pack asks for the match's draw; the server has none for it: the empty answer ends the pack at once
    // (no 20-second wait), and the way goes back to the menus.
    for (int i = 0; i < 200 && Served(kGambleCommand) == 0; ++i)
    {
        GetServerCommand()->WaitForWorker();
        GetServerCommand()->Update();
        manager->Update();
    }
    EXPECT_EQ(Served(kGambleCommand), 1) << server.Log();
    Settle();
    ASSERT_EQ(calls.gambles.size(), 1u);
    EXPECT_EQ(calls.gambles[0].hasCards, 0) << "the draw's answer, without cards";
    EXPECT_FALSE(pack->dealt);
    EXPECT_EQ(pack->requestPending, 1) << "the pack left";
    EXPECT_NE(manager->GetCurrentFrame(), pack);
    EXPECT_FALSE(manager->IsAlertOpen()) << "an answer without cards is no error";
}

// No answer at all (the server process stopped while the report waits): the report is posted again after 10
// seconds and after 20, three posts in all, each queued behind the one still unanswered; after 30 seconds the
// frame stops waiting and leaves. The server, running again, gets all three, and their late answers change
// nothing in the frame.
TEST_F(ResultsServer, AnUnansweredReportIsSentThreeTimesTenSecondsApartThenTheFrameLeaves)
{
    SetPlayerFigures(mode, 3, 2, 400.0f);
    mode->SetResult(1, 0, 0);
    ServerCommand* client = GetServerCommand();
    const int inventoryBefore = Served(18);
    server.Pause();
    ResultMenuFrame* frame = ShowResults();
    ASSERT_TRUE(frame->waiting);
    EXPECT_FALSE(client->IsWorkerIdle()) << "the first report is on its way";
    EXPECT_EQ(client->GetQueuedJobCount(), 0);
    Frames(frame, 9.9f, 0.1f);
    EXPECT_EQ(client->GetQueuedJobCount(), 0);
    Frames(frame, 0.2f, 0.1f);
    EXPECT_EQ(client->GetQueuedJobCount(), 1) << "the second send, 10 s after the first";
    Frames(frame, 9.8f, 0.1f);
    EXPECT_EQ(client->GetQueuedJobCount(), 1);
    Frames(frame, 0.2f, 0.1f);
    EXPECT_EQ(client->GetQueuedJobCount(), 2) << "the third send, 10 s after the second";
    EXPECT_TRUE(frame->waiting);
    EXPECT_EQ(g_serverLeaves, 0);
    Frames(frame, 10.0f, 0.1f);
    EXPECT_FALSE(frame->waiting);
    EXPECT_EQ(g_serverLeaves, 1) << "given up after the third 10 s";
    // Leaving without an answer asks for the inventory: queued behind the two resends, and no fourth report.
    EXPECT_EQ(client->GetQueuedJobCount(), 3);
    EXPECT_EQ(Served(kReportCommand), 0);

    server.Resume();
    Settle();
    EXPECT_EQ(Served(kReportCommand), 3) << server.Log();
    EXPECT_EQ(Served(18), inventoryBefore + 1) << "the inventory asked for on the way back to the menus";
    Frames(frame, 1.0f);
    EXPECT_EQ(frame->xpTotal, -1) << "late answers are not counted";
    const MatchResultInfo late = InventoryRequests::GetMatchResultInfo();
    EXPECT_EQ(late.fragXP, 30) << server.Log();
    EXPECT_EQ(late.winXP, 0) << "a lost match earns no win experience";
    EXPECT_EQ(g_serverLeaves, 1);
}

// A guest asks for the online match's result. The server knows no report of that match: every answer is an
// error (an unusable reply), and the guest asks again a second of frames later, ten requests in all; then the
// frame leaves.
TEST_F(ResultsServer, AGuestAsksTenTimesASecondApartForAnUnknownMatchThenLeaves)
{
    mode->SetResult(2, 0, 0);
    mode->SetNetworkClient(true);
    ServerCommand* client = GetServerCommand();
    ResultMenuFrame* frame = ShowResults();
    ASSERT_TRUE(frame->waiting);
    client->WaitForWorker();
    EXPECT_EQ(Served(kResultCommand), 1);
    EXPECT_EQ(Served(kReportCommand), 0) << "a guest reports nothing of its own";
    // The error answer arrives: the next request waits a second of frames.
    Frames(frame, kStep);
    EXPECT_EQ(frame->retryCount, 1);
    EXPECT_TRUE(frame->waiting);
    Frames(frame, 0.9f, 0.1f);
    client->WaitForWorker();
    EXPECT_EQ(Served(kResultCommand), 1);
    Frames(frame, 0.2f, 0.1f);
    client->WaitForWorker();
    EXPECT_EQ(Served(kResultCommand), 2) << "asked again after a second";
    for (int i = 0; i < 400 && g_serverLeaves == 0; ++i)
    {
        client->WaitForWorker();
        Frames(frame, 0.1f, 0.1f);
    }
    EXPECT_EQ(g_serverLeaves, 1);
    EXPECT_FALSE(frame->waiting);
    Settle();
    EXPECT_EQ(Served(kResultCommand), 10) << server.Log();
    EXPECT_EQ(Served(kReportCommand), 0);
}

// A guest whose match the server knows (reported under the match's id): the request's answer is counted.
TEST_F(ResultsServer, AGuestCountsTheServersResultOfItsMatch)
{
    mode->SetResult(2, 0, 0);
    OfflineMatchReport report;
    report.uniqueId = static_cast<int32_t>(mode->GetSeed());
    report.fragPts = 40;
    report.dmgPts = 5;
    report.gameResults = 2;
    ASSERT_EQ(InventoryRequests::SendOfflineMatchResult(report), 0);
    Settle();
    const MatchResultInfo stored = InventoryRequests::GetMatchResultInfo();
    ASSERT_EQ(stored.fragXP, 40) << server.Log();
    InventoryRequests::ResetMatchResultInfo();

    mode->SetNetworkClient(true);
    ResultMenuFrame* frame = ShowResults();
    ASSERT_TRUE(frame->waiting);
    for (int i = 0; i < 200 && frame->waiting; ++i)
    {
        GetServerCommand()->WaitForWorker();
        Frames(frame, kStep);
    }
    ASSERT_FALSE(frame->waiting);
    EXPECT_EQ(Served(kResultCommand), 1);
    EXPECT_EQ(frame->retryCount, 0);
    EXPECT_EQ(frame->fragXp, 40);
    EXPECT_EQ(frame->damageXp, 5);
    EXPECT_EQ(frame->xpTotal, stored.xp + stored.bonusXP);
    EXPECT_EQ(frame->newLevel, stored.newLevel);
}

// A pack the server draws (a draw of three): its answer deals the cards face down, with the one pick the server
// allows; the pick is granted by the server ("ok"), and a second card cannot be taken.
TEST_F(ResultsServer, APackDrawnByTheServerIsDealtPickedAndGranted)
{
    GambleMenuFrame* pack = GambleMenuFrame::GetInstance();
    pack->overlay = 1;
    pack->requestedGambleId = 3;
    MenuManager* manager = MenuManager::GetInstance();
    manager->QueueOverlayFrame(pack);
    manager->Update();
    ASSERT_EQ(manager->GetOverlayFrame(), pack);
    for (int i = 0; i < 200 && !pack->dealt; ++i)
    {
        GetServerCommand()->WaitForWorker();
        GetServerCommand()->Update();
        manager->Update();
    }
    ASSERT_TRUE(pack->dealt) << server.Log();
    EXPECT_EQ(Served(kGambleCommand), 1);
    ASSERT_EQ(pack->cardButtons.Length(), 3);
    EXPECT_EQ(pack->picksAllowed, 1);
    EXPECT_GT(pack->gambleDbId, 0) << "the server's draw id";
    // The cards are turned down and shuffled after the intro; only then are they picked.
    const float savedStep = FrameTime;
    FrameTime = 1.0f / 24.0f;
    for (int i = 0; i < 400 && !pack->shuffleDone; ++i)
        manager->Update();
    FrameTime = savedStep;
    ASSERT_TRUE(pack->shuffleDone);
    for (CardButton* card : pack->cardButtons)
    {
        EXPECT_FALSE(card->revealed);
        ASSERT_NE(card->GetCard(), nullptr);
    }
    pack->cardButtons[0]->Click();
    EXPECT_EQ(pack->grants, 1);
    pack->cardButtons[1]->Click();
    EXPECT_FALSE(pack->cardButtons[1]->revealed) << "one pick only";
    Settle();
    EXPECT_EQ(Served(kAddCardsCommand), 1);
    EXPECT_EQ(calls.addCards, (std::vector<int32_t>{0})) << "the server granted the pick";
    pack->Close();
    EXPECT_EQ(manager->GetOverlayFrame(), nullptr);
}
