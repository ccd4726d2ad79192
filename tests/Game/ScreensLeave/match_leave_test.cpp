// These runs go from a match back to the menus, which leaves the menus, the hangar's loading and the menu
// frames behind in the process; seeded matches played after that in the same process no longer repeat (not
// yet understood), so this area is a test binary of its own, apart from the seeded-match tests.
// The way back from a match to the menus, driven through the screen registry as the main loop drives it: a
// last-man-standing match on the sample skirmish runs out its clock, its end frame comes up on the pause screen,
// and the frame's leave button takes the game through the menu loading screen to the menus. The match is gone
// and the settings are on disk afterwards, and a second match starts and runs in the same process.
#include "Game/Screens/GameLoadingScreen.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Game/Screens/PauseScreen.h"
#include "Game/GameModes/GameModeLMS.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/MatchMenuFrames.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MenuNavigation.h"
#include "Menus/PlayMenuFrame.h"
#include "Menus/ResultMenuFrame.h"
#include "Menus/SinglePlayerMenuFrames.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/utils/DiskFolders.h"
#include "Game/Screens/SkirmishMatchFixture.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_leaveReports;
int RecordLeaveReport(const char* text, const char*)
{
    g_leaveReports.push_back(text ? text : "");
    return ASSERT_ANSWER_CONTINUE;
}

class MatchLeave : public SkirmishMatchFixture<>
{
protected:
    void SetUp() override
    {
        SetUpSkirmishData(8080u, 80);
        if (IsSkipped())
            return;
        m_oldUser = GetUserFolder();
        SetUserFolder(user.Folder().c_str());
        ResetScreenRegistry();
        g_leaveReports.clear();
        // A match is reached from the menus after the player chose how to play: here offline, so the menus
        // come back on the saved path rather than on the login choice.
        GetServerCommand()->SetOffline(true);
    }
    void TearDown() override
    {
        if (MenuManager* manager = MenuManager::GetInstanceIfAny())
            manager->ClearStack(true);
        ResetScreenRegistry();
        MenuScreen::GetInstance()->DestroyHangar();
        SkirmishMatchFixture<>::TearDown();
        SetUserFolder(m_oldUser.c_str());
        GetServerCommand()->SetOffline(false);
    }
    // One main-loop frame of one fixed step: the screens' fixed step and their frame update.
    static void Frame()
    {
        FrameTime = kStep;
        FixedUpdateScreens(false);
        UpdateScreens();
    }
    // A match of the kind on the sample skirmish with a short clock, loaded by the loading screen's frames.
    void StartShortMatch(int kind, int timeLimit)
    {
        MissionList& missions = MissionList::GetInstance();
        MapInfoCfg* map = missions.FindByEdt("sample_skirmish");
        if (!map)
            map = missions.SetupStatic(kind, "sample_skirmish", -1);
        ASSERT_NE(map, nullptr);
        GameScreen* screen = GameScreen::GetInstance();
        screen->mapIndex = map->index;
        GameSetupSettings setup;
        setup.timeLimit = timeLimit;
        ASSERT_TRUE(screen->StartGame(kind, false, &setup));
        EXPECT_EQ(GetCurrentScreen(), GameLoadingScreen::GetInstance());
        for (int i = 0; i < 60 && GetCurrentScreen() != screen; ++i)
            UpdateScreens();
        ASSERT_EQ(GetCurrentScreen(), screen);
        ASSERT_TRUE(screen->IsReady());
    }

    TempDir user;
    std::string m_oldUser;
};
} // namespace

TEST_F(MatchLeave, TheEndFramesLeaveGoesThroughTheMenuLoadingToTheMenusAndAnotherMatchRuns)
{
    StartShortMatch(CUSTOM_KIND_LMS, 2);
    GameScreen* screen = GameScreen::GetInstance();
    auto* mode = dynamic_cast<GameModeCustom*>(GetCurrentGameMode());
    ASSERT_NE(mode, nullptr);

    // The clock runs out; the end frame comes up on the pause screen, which the menu manager runs.
    PauseScreen* pause = PauseScreen::GetInstance();
    for (int i = 0; i < 24 * 60 && GetOverlayScreen() != pause; ++i)
    {
        Step();
        UpdateScreens();
    }
    ASSERT_EQ(mode->GetMatchState(), MATCH_STATE_OVER);
    ASSERT_EQ(GetOverlayScreen(), pause);
    EXPECT_EQ(GetInputScreen(), pause);
    auto* frame = dynamic_cast<IngamePauseMenuFrame*>(mode->GetShownFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(MenuManager::GetInstance()->GetCurrentFrame(), frame);
    EXPECT_EQ(pause->GetShownFrame(), frame);
    ASSERT_NE(frame->leaveButton, nullptr);

    // Leave, twice: one switch to the menu loading screen, aimed at the menus; the match is gone.
    const std::string settingsFile = user.Folder() + "zq_settings.bin";
    std::filesystem::remove(settingsFile);
    const int mapIndex = screen->mapIndex;
    frame->leaveButton->onClick(frame->leaveButton->userData);
    // The ended match reports first: the result frame comes up over it, counts its rows, and a click on the
    // continue line takes the way back.
    ResultMenuFrame* results = GetResultMenuFrame();
    ASSERT_EQ(MenuManager::GetInstance()->GetCurrentFrame(), results);
    EXPECT_EQ(GetCurrentScreen(), screen);
    frame->leaveButton->onClick(frame->leaveButton->userData);
    EXPECT_EQ(MenuManager::GetInstance()->GetCurrentFrame(), results) << "a second leave does nothing";
    for (int i = 0; i < 24 * 10 && results->phase != 3; ++i)
        UpdateScreens();
    ASSERT_EQ(results->phase, 3);
    results->OnPointerUp(0, 0);
    MenuLoadingScreen* loading = MenuLoadingScreen::GetInstance();
    EXPECT_EQ(GetCurrentScreen(), loading);
    EXPECT_EQ(GetPreviousScreen(), screen);
    frame->leaveButton->onClick(frame->leaveButton->userData);
    EXPECT_FALSE(ReturnToMenus());
    EXPECT_EQ(GetPreviousScreen(), screen) << "a second leave switches no more";
    EXPECT_EQ(loading->GetTarget(), MenuScreen::GetInstance());
    EXPECT_EQ(GetCurrentGameMode(), nullptr);
    EXPECT_EQ(GetScene(), nullptr);
    EXPECT_EQ(GetOverlayScreen(), nullptr);
    EXPECT_TRUE(IsOverlayQueueEmpty());
    EXPECT_EQ(GetOverlayFrameCount(), 0);
    EXPECT_TRUE(std::filesystem::exists(settingsFile));
    EXPECT_EQ(MenuScreen::GetInstance()->mapIndex, mapIndex);

    // The menus load, one step a frame, and show the main menu.
    for (int i = 0; i < 200 && GetCurrentScreen() != MenuScreen::GetInstance(); ++i)
        Frame();
    ASSERT_EQ(GetCurrentScreen(), MenuScreen::GetInstance());
    ASSERT_NE(MenuManager::GetInstance()->GetCurrentFrame(), nullptr);
    EXPECT_EQ(MenuManager::GetInstance()->GetCurrentFrame()->frameType, MenuFrame::FRAME_TYPE_MAIN_MENU);

    // A second match in the same process loads and runs.
    StartShortMatch(CUSTOM_KIND_LMS, 420);
    GameMode* second = GetCurrentGameMode();
    ASSERT_NE(second, nullptr);
    for (int i = 0; i < 48; ++i)
    {
        Step();
        UpdateScreens();
    }
    EXPECT_EQ(second->GetMatchState(), MATCH_STATE_RUNNING);
    EXPECT_EQ(GetOverlayScreen(), nullptr);
    EXPECT_TRUE(g_leaveReports.empty());
}

// The menu path saved when the match started comes back: the campaign page over the single-player page and
// the main menu. A crash marker left by a load that never ended is noticed and cleared by this load.
TEST_F(MatchLeave, TheMenusComeBackOnTheSavedPathAndTheCrashMarkerIsNoticed)
{
    StartShortMatch(CUSTOM_KIND_LMS, 420);
    MenuScreen* menus = MenuScreen::GetInstance();
    const bool crashedBefore = menus->crashedLastTime;
    menus->savedFrames.Clear();
    for (int type : {int(MenuFrame::FRAME_TYPE_MAIN_MENU), kFrameTypeSinglePlayerSel, kFrameTypeCampaign})
        menus->savedFrames.Add(type);
    const std::filesystem::path marker = std::filesystem::path(user.Folder()) / MenuScreen::kCrashMarker;
    std::ofstream(marker).put('x');
    ASSERT_TRUE(ReturnToMenus());
    for (int i = 0; i < 200 && GetCurrentScreen() != menus; ++i)
        Frame();
    ASSERT_EQ(GetCurrentScreen(), menus);
    MenuManager* manager = MenuManager::GetInstance();
    ASSERT_NE(manager->GetCurrentFrame(), nullptr);
    EXPECT_EQ(manager->GetCurrentFrame()->frameType, kFrameTypeCampaign);
    ASSERT_EQ(manager->history.Length(), 2);
    EXPECT_EQ(manager->history[0]->frameType, kFrameTypeSinglePlayerSel);
    EXPECT_EQ(manager->history[1]->frameType, MenuFrame::FRAME_TYPE_MAIN_MENU);
    EXPECT_TRUE(menus->savedFrames.IsEmpty());
    EXPECT_TRUE(menus->crashedLastTime);
    EXPECT_FALSE(std::filesystem::exists(marker)) << "the marker goes at the end of the load";
    // A later load keeps the last match's map and ends ready, its step counter back at the start.
    EXPECT_EQ(menus->mapIndex, GameScreen::GetInstance()->mapIndex);
    EXPECT_TRUE(menus->loadedBefore);
    EXPECT_TRUE(menus->IsReady());
    EXPECT_EQ(menus->GetLoadStep(), 0);
    menus->crashedLastTime = crashedBefore;
    KelvoInventory::SetDiskCacheDisabled(false);
}

TEST_F(MatchLeave, AKindOrMapWithoutAMatchIsRefusedBeforeAnythingSwitches)
{
    IGameScreen shown;
    SwitchScreen(&shown);
    SetAssertAnswerOverride(&RecordLeaveReport);
    GameScreen* screen = GameScreen::GetInstance();
    const struct
    {
        int kind;
        int mapIndex;
        const char* report;
    } cases[] = {
        {1, 0, "gamemode not specified."},
        {12, 0, "gamemode not specified."},
        {-3, 0, "gamemode not specified."},
        {16, 0, "gamemode not specified."},
        {CUSTOM_KIND_LMS, -1, "missions list"},
        {CUSTOM_KIND_LMS, 100000, "missions list"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        g_leaveReports.clear();
        screen->mapIndex = c.mapIndex;
        EXPECT_FALSE(screen->StartGame(c.kind, false, nullptr));
        EXPECT_EQ(GetCurrentScreen(), &shown);
        EXPECT_EQ(GetCurrentGameMode(), nullptr);
        ASSERT_EQ(g_leaveReports.size(), 1u);
        EXPECT_NE(g_leaveReports[0].find(c.report), std::string::npos) << g_leaveReports[0];
    }
}

// The pause screen tracks one press at a time and keeps the menu stack when its frame is already current.
TEST_F(MatchLeave, ThePauseScreenTakesOnePointerAndKeepsACurrentFrame)
{
    PauseCampaignMenuFrame* frame = PauseCampaignMenuFrame::GetInstance();
    MenuManager* manager = MenuManager::GetInstance();
    manager->ClearStack(true);
    SetPauseFrame(frame);
    PauseScreen* pause = PauseScreen::GetInstance();
    pause->OnEnter();
    EXPECT_EQ(manager->GetCurrentFrame(), frame);
    EXPECT_TRUE(frame->visible);

    pause->OnTouchDown(5, 1, 1);
    EXPECT_EQ(pause->activePointer, 5);
    pause->OnTouchDown(6, 2, 2);
    EXPECT_EQ(pause->activePointer, 5) << "a second pointer is ignored";
    pause->OnTouchUp(6, 2, 2);
    EXPECT_EQ(pause->activePointer, 5) << "and so is its release";
    pause->OnTouchUp(5, 1, 1);
    EXPECT_EQ(pause->activePointer, 0);

    // Entering again with the frame current: the stack is not rebuilt (the history survives).
    MenuFrame* below = SkirmishMenuFrame::GetInstance();
    manager->SetHistoryRoot(below);
    pause->OnEnter();
    EXPECT_EQ(manager->GetCurrentFrame(), frame);
    EXPECT_EQ(manager->GetFrameBelow(frame), below);

    pause->OnLeave();
    EXPECT_EQ(manager->GetCurrentFrame(), nullptr);
    EXPECT_FALSE(frame->visible) << "a frame the match does not list goes with the pause screen";
    SetPauseFrame(nullptr);
}

// Back in a running match pauses it under the mode's pause frame; back on that frame resumes the match and the
// pause screen goes with its frame.
TEST_F(MatchLeave, BackPausesTheMatchAndBackOnItsFrameResumesIt)
{
    StartShortMatch(CUSTOM_KIND_LMS, 420);
    GameScreen* screen = GameScreen::GetInstance();
    for (int i = 0; i < 24; ++i)
    {
        Step();
        UpdateScreens();
    }
    ASSERT_EQ(GetCurrentGameMode()->GetMatchState(), MATCH_STATE_RUNNING);
    screen->OnBack();
    EXPECT_TRUE(screen->paused);
    UpdateScreens();
    PauseScreen* pause = PauseScreen::GetInstance();
    ASSERT_EQ(GetOverlayScreen(), pause);
    MenuFrame* frame = pause->GetShownFrame();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(MenuManager::GetInstance()->GetCurrentFrame(), frame);
    EXPECT_TRUE(frame->visible);

    pause->OnBack();
    EXPECT_FALSE(screen->paused);
    EXPECT_EQ(GetOverlayScreen(), nullptr);
    EXPECT_EQ(GetInputScreen(), screen);
    EXPECT_EQ(MenuManager::GetInstance()->GetCurrentFrame(), nullptr);
    EXPECT_FALSE(frame->visible);
    EXPECT_EQ(GetCurrentScreen(), screen) << "resuming stays in the match";
}

// A quick match started from the play page (team deathmatch on the sample skirmish, short clock) runs out its
// clock; the end frame's leave brings the menus back on the play page, whose Back leads to the single-player
// page. The new mode's map id and map entry are the map's list index.
TEST_F(MatchLeave, AQuickMatchFromThePlayPageComesBackToThePlayPage)
{
    BaseMenuFrame::RegisterFrameGetters();
    MenuManager* manager = MenuManager::GetInstance();
    manager->ClearStack(true);
    manager->ShowFrame(MainMenuFrame::GetInstance(), false);
    manager->ShowFrame(SinglePlayerSelMenuFrame::GetInstance(), true);
    PlayMenuFrame* play = PlayMenuFrame::GetInstance();
    manager->ShowFrame(play, true);
    const int skirmish = MissionList::GetInstance().FindIndex("sample_skirmish");
    ASSERT_GE(skirmish, 0);
    int button = -1;
    for (int i = 0; i < play->mapButtons.Length(); ++i)
        if (play->mapButtons[i]->itemId == skirmish)
            button = i;
    ASSERT_GE(button, 0) << "the sample skirmish is on the strip";
    play->SelectMap(button);
    play->SelectMode(play->modeButtons[2]);
    ASSERT_EQ(play->selectedMode, 4);
    GetSettings().gameSetup.timeLimit = 2;
    play->OnStartButton();
    if (manager->IsAlertOpen())
    {
        MenuAlert* alert = manager->GetAlert();
        alert->okButton->onClick(alert->okButton->userData);
    }
    GameScreen* screen = GameScreen::GetInstance();
    EXPECT_EQ(GetCurrentScreen(), GameLoadingScreen::GetInstance());
    GameMode* mode = GetCurrentGameMode();
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetMatchKind(), 4);
    EXPECT_EQ(mode->GetSetupSettings().mapID, skirmish);
    EXPECT_EQ(mode->GetMapConfig().index, skirmish);
    for (int i = 0; i < 60 && GetCurrentScreen() != screen; ++i)
        UpdateScreens();
    ASSERT_EQ(GetCurrentScreen(), screen);
    PauseScreen* pause = PauseScreen::GetInstance();
    for (int i = 0; i < 24 * 60 && GetOverlayScreen() != pause; ++i)
    {
        Step();
        UpdateScreens();
    }
    ASSERT_EQ(GetOverlayScreen(), pause) << "the match ends by its clock";
    auto* frame = dynamic_cast<IngamePauseMenuFrame*>(static_cast<GameModeCustom*>(mode)->GetShownFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(frame->leaveButton, nullptr);
    frame->leaveButton->onClick(frame->leaveButton->userData);
    // The ended match reports its results first; their Close takes the way back.
    ASSERT_EQ(manager->GetCurrentFrame(), GetResultMenuFrame());
    GetResultMenuFrame()->Close();
    MenuScreen* menus = MenuScreen::GetInstance();
    for (int i = 0; i < 200 && GetCurrentScreen() != menus; ++i)
        Frame();
    ASSERT_EQ(GetCurrentScreen(), menus);
    ASSERT_NE(manager->GetCurrentFrame(), nullptr);
    EXPECT_EQ(manager->GetCurrentFrame()->frameType, kFrameTypePlay);
    ASSERT_EQ(manager->history.Length(), 2);
    EXPECT_EQ(manager->history[0]->frameType, kFrameTypeSinglePlayerSel);
    EXPECT_EQ(manager->history[1]->frameType, MenuFrame::FRAME_TYPE_MAIN_MENU);
    manager->GetCurrentFrame()->backButton->onClick(manager->GetCurrentFrame()->backButton->userData);
    ASSERT_NE(manager->GetCurrentFrame(), nullptr);
    EXPECT_EQ(manager->GetCurrentFrame()->frameType, kFrameTypeSinglePlayerSel);
    GetSettings().gameSetup.timeLimit = 420;
}
