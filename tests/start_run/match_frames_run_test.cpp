// The running game under Xvfb with the in-match frames. A free-for-all on the sample skirmish map: the score
// key (Tab) held shows the score table over the match without bars; Escape pauses into the score frame with
// its bottom row, clock and mode name, and the tank-change panel lists the inventory's builds. The campaign
// mission sample_c1: its pause shows the objectives page, the strip turns to the log page, and the mission
// won by "finish" shows the won picture that any key leads on from. A team deathmatch: a click on a row of the
// team tables turns to that tank's details page, whose back button turns back. Frames go to build/test_screens.
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/Screens/DebugCommand.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/PauseScreen.h"
#include "Menus/MatchMenuFrames.h"
#include "Menus/ResultMenuFrame.h"
#include "Menus/CustomControls/PlayerDetailsPanel.h"
#include "Menus/CustomControls/UIScorePanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kFramesRunWidth = 640;
constexpr int kFramesRunHeight = 360;
constexpr int kFramesRunMaxPasses = 3000;

// One step of a run's script at a match frame (or a number of passes in a state).
struct FramesRun
{
    int passes = 0;
    int framesInMatch = 0;
    int stage = 0;
    int stageFrames = 0;
    std::string captureName;
    std::vector<std::pair<std::string, std::vector<uint8_t>>> captures;
    // Free-for-all.
    bool tableOverMatch = false, barsHiddenOverMatch = false;
    bool scoreFramePaused = false, rowShown = false, clockMode = false;
    int tankButtons = -1, inventoryBuilds = -2;
    // Mission.
    bool missionPaused = false, objectivesPage = false, logPage = false;
    int objectiveLines = -1, logLines = -1;
    bool wonPicture = false, resultsAfterKey = false;
    int logSeenAt = 0; // stage frame at which the log page was judged
    // Team match.
    bool teamFrame = false, detailsShown = false, tablesAgain = false;
    int cardsShown = -1;
    // The details page's tank view (GL's origin, bottom left) and the frame drawn with the tank hidden.
    int viewX = 0, viewY = 0, viewW = 0, viewH = 0;
    int lastPanelX = -100000, stillFrames = 0, settledAt = 0;
    bool done = false;
};
FramesRun g_run;

void FramesRunNext()
{
    ++g_run.stage;
    g_run.stageFrames = 0;
}

void FramesRunCapture(const char* name) { g_run.captureName = name; }

IngamePauseMenuFrame* ShownPauseFrame()
{
    MenuManager* manager = MenuManager::GetInstanceIfAny();
    if (GetOverlayScreen() != PauseScreen::GetInstance() || !manager)
        return nullptr;
    return dynamic_cast<IngamePauseMenuFrame*>(manager->GetCurrentFrame());
}

void SkirmishProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    FramesRun& r = g_run;
    ++r.passes;
    GameScreen* screen = GameScreen::GetInstance();
    GameModeKelvo* mode = dynamic_cast<GameModeKelvo*>(GetCurrentGameMode());
    if (GetCurrentScreen() == screen && screen->IsReady() && mode)
    {
        ++r.framesInMatch;
        ++r.stageFrames;
        switch (r.stage)
        {
        case 0: // the match settles, then the score key goes down
            if (r.framesInMatch == 90)
            {
                GetKeyboard().rawKeys[K_Tab] = 1;
                FramesRunNext();
            }
            break;
        case 1: // held: the table over the running match
            if (r.stageFrames == 15)
            {
                SkirmishMenuFrame* frame = SkirmishMenuFrame::GetInstance();
                r.tableOverMatch = mode->IsPauseFrameShown() && IsOverlayFrameListed(frame) && frame->scorePanel &&
                                   frame->scorePanel->visible;
                r.barsHiddenOverMatch = frame->overlayMode && !frame->topBar->visible && !frame->bottomBar->visible;
                FramesRunCapture("match_frames_tab_table.png");
            }
            if (r.stageFrames == 18)
            {
                GetKeyboard().rawKeys[K_Tab] = 0;
                FramesRunNext();
            }
            break;
        case 2: // released; then the pause
            if (r.stageFrames == 20)
            {
                mode->Pause();
                FramesRunNext();
            }
            break;
        case 3:
            if (IngamePauseMenuFrame* frame = ShownPauseFrame(); frame && r.stageFrames > 20)
            {
                r.scoreFramePaused = frame == SkirmishMenuFrame::GetInstance() && !frame->overlayMode;
                r.rowShown = frame->bottomRow->visible && frame->buttons[IngamePauseMenuFrame::BUTTON_QUIT]->visible &&
                             frame->buttons[IngamePauseMenuFrame::BUTTON_CHANGE_TANK]->visible;
                r.clockMode = IngamePauseMenuFrame::ModeNameTextId(mode->GetMatchKind()) == 91 &&
                              mode->GetSetupSettings().timeLimit > 0;
                FramesRunCapture("match_frames_pause.png");
                FramesRunNext();
            }
            break;
        case 4:
            if (r.stageFrames == 5)
            {
                auto* frame = SkirmishMenuFrame::GetInstance();
                frame->ToggleTankPanel();
                r.tankButtons = frame->tankButtons.Length();
                r.inventoryBuilds = KelvoInventory::Get().GetStackCount();
            }
            if (r.stageFrames == 20)
            {
                FramesRunCapture("match_frames_tank_panel.png");
                FramesRunNext();
            }
            break;
        default:
            if (r.stageFrames > 5)
                r.done = true;
            break;
        }
    }
    if (r.done || r.passes >= kFramesRunMaxPasses)
        RequestQuit(params);
}

void MissionProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    FramesRun& r = g_run;
    ++r.passes;
    GameScreen* screen = GameScreen::GetInstance();
    GameMode* mode = GetCurrentGameMode();
    if (GetCurrentScreen() == screen && screen->IsReady() && mode)
    {
        ++r.framesInMatch;
        ++r.stageFrames;
        PauseCampaignMenuFrame* pause = PauseCampaignMenuFrame::GetInstance();
        switch (r.stage)
        {
        case 0:
            if (r.framesInMatch == 60)
            {
                mode->Pause();
                FramesRunNext();
            }
            break;
        case 1:
            if (ShownPauseFrame() == pause && r.stageFrames > 20)
            {
                r.missionPaused = true;
                r.objectivesPage = pause->pageDots->visible && pause->pageDots->currentPage == 0;
                r.objectiveLines = pause->objectivesList->GetChildCount();
                r.logLines = pause->logList->GetChildCount();
                FramesRunCapture("match_frames_objectives.png");
                pause->strip->SelectNext();
                FramesRunNext();
            }
            break;
        case 2:
            // The strip slides a page at its own speed (about a second at this width): the log page counts once
            // the dots say it has arrived, within three seconds of frames.
            if (r.logSeenAt == 0 && (pause->pageDots->currentPage == 1 || r.stageFrames == 180))
            {
                r.logPage = pause->pageDots->currentPage == 1;
                r.logSeenAt = r.stageFrames;
                FramesRunCapture("match_frames_log.png");
            }
            // A frame later: the capture is taken at the end of this pass's render.
            else if (r.logSeenAt != 0 && r.stageFrames == r.logSeenAt + 1)
            {
                pause->Resume();
                FramesRunNext();
            }
            break;
        case 3:
            if (r.stageFrames == 10)
            {
                std::vector<std::string> words;
                FinishCommand(&words);
                FramesRunNext();
            }
            break;
        case 4:
            if (IngamePauseMenuFrame* frame = ShownPauseFrame();
                frame == CampaignEndMenuFrame::GetInstance() && r.stageFrames > 20)
            {
                r.wonPicture = CampaignEndMenuFrame::GetInstance()->won &&
                               CampaignEndMenuFrame::GetInstance()->continueLabel->visible;
                FramesRunCapture("match_frames_won.png");
                GetKeyboard().rawKeys[K_Space] = 1;
                FramesRunNext();
            }
            break;
        case 5:
            if (r.stageFrames == 3)
                GetKeyboard().rawKeys[K_Space] = 0;
            if (r.stageFrames == 20)
            {
                MenuManager* manager = MenuManager::GetInstanceIfAny();
                r.resultsAfterKey = manager && manager->GetCurrentFrame() == GetResultMenuFrame();
                r.done = true;
            }
            break;
        default: break;
        }
    }
    if (r.done || r.passes >= kFramesRunMaxPasses)
        RequestQuit(params);
}

void TeamProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    FramesRun& r = g_run;
    ++r.passes;
    GameScreen* screen = GameScreen::GetInstance();
    GameMode* mode = GetCurrentGameMode();
    if (GetCurrentScreen() == screen && screen->IsReady() && mode)
    {
        ++r.framesInMatch;
        ++r.stageFrames;
        TeamSkirmishMenuFrame* team = TeamSkirmishMenuFrame::GetInstance();
        switch (r.stage)
        {
        case 0:
            if (r.framesInMatch == 60)
            {
                mode->Pause();
                FramesRunNext();
            }
            break;
        case 1:
            if (ShownPauseFrame() == team && r.stageFrames > 20)
            {
                r.teamFrame = team->scorePanels[0]->GetRowCount() > 0 && team->scorePanels[1]->GetRowCount() > 0;
                FramesRunCapture("match_frames_team_tables.png");
                // A click on the other team's first row.
                if (UIScoreItem* row = team->scorePanels[1]->GetRow(0))
                    row->OnPointerUp(row->x + 5, row->y + 5);
                FramesRunNext();
            }
            break;
        case 2:
        {
            // Once the page has slid in (its place unchanged for ten frames), the same paused frame without the
            // tank view and with it.
            PlayerDetailsPanel* details = team->details;
            if (r.settledAt == 0)
            {
                r.stillFrames = details->x == r.lastPanelX ? r.stillFrames + 1 : 0;
                r.lastPanelX = details->x;
                if (r.stillFrames >= 10)
                    r.settledAt = r.stageFrames;
                break;
            }
            const int k = r.stageFrames - r.settledAt;
            if (k == 1)
                details->drawTankView = false;
            if (k == 2)
                FramesRunCapture("match_frames_details_hidden.png");
            if (k == 3)
                details->drawTankView = true;
            if (k == 7)
            {
                r.detailsShown = team->CurrentPage() == 1 && details->GetShownObject() != nullptr;
                r.cardsShown = details->cardButtons.Length();
                r.viewH = details->height - details->cardList->height;
                r.viewW = 2 * r.viewH;
                r.viewX = details->x + details->width - r.viewW;
                r.viewY = kFramesRunHeight - (details->y + r.viewH);
                FramesRunCapture("match_frames_details.png");
            }
            if (k == 8)
                details->backButton->Click();
            if (k == 47)
            {
                r.tablesAgain = team->CurrentPage() == 0;
                r.done = true;
            }
            break;
        }
        default: break;
        }
    }
    if (r.done || r.passes >= kFramesRunMaxPasses)
        RequestQuit(params);
}

void FramesRunCaptureFrame()
{
    if (g_run.captureName.empty())
        return;
    std::vector<uint8_t> rgba;
    GameRunReadFrame(rgba, kFramesRunWidth, kFramesRunHeight);
    g_run.captures.emplace_back(g_run.captureName, std::move(rgba));
    g_run.captureName.clear();
}

void FramesRunSave(const GameRunResult& run)
{
    std::filesystem::create_directories(run.buildDir / "test_screens");
    stbi_flip_vertically_on_write(1);
    for (const auto& [name, rgba] : g_run.captures)
    {
        EXPECT_GT(GameRunCountColours(rgba), 8) << name << " is drawn";
        EXPECT_NE(stbi_write_png((run.buildDir / "test_screens" / name).c_str(), kFramesRunWidth, kFramesRunHeight,
                                 4, rgba.data(), kFramesRunWidth * 4),
                  0);
    }
    stbi_flip_vertically_on_write(0);
}
} // namespace

TEST(MatchFramesRun, TheScoreKeyShowsTheTableOverTheMatchAndThePauseShowsTheScoreFrame)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_run = FramesRun();
    setenv("KORVANE_START_MAP", "sample_skirmish", 1);
    setenv("KORVANE_START_MODE", "3", 1);
    const GameRunResult run = RunGameForTest("424261", kFramesRunWidth, kFramesRunHeight, &SkirmishProbe,
                                             &FramesRunCaptureFrame);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(g_run.done) << "stage " << g_run.stage << " after " << g_run.passes << " passes";
    EXPECT_TRUE(g_run.tableOverMatch);
    EXPECT_TRUE(g_run.barsHiddenOverMatch);
    EXPECT_TRUE(g_run.scoreFramePaused);
    EXPECT_TRUE(g_run.rowShown);
    EXPECT_TRUE(g_run.clockMode);
    EXPECT_EQ(g_run.tankButtons, g_run.inventoryBuilds) << "one button per build of the inventory";
    FramesRunSave(run);
}

TEST(MatchFramesRun, TheMissionPauseShowsItsPagesAndTheWonPictureLeadsToTheResults)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_run = FramesRun();
    setenv("KORVANE_START_MISSION", "sample_c1", 1);
    const GameRunResult run = RunGameForTest("424262", kFramesRunWidth, kFramesRunHeight, &MissionProbe,
                                             &FramesRunCaptureFrame);
    unsetenv("KORVANE_START_MISSION");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(g_run.done) << "stage " << g_run.stage << " after " << g_run.passes << " passes";
    EXPECT_TRUE(g_run.missionPaused);
    EXPECT_TRUE(g_run.objectivesPage);
    EXPECT_GE(g_run.objectiveLines, 1);
    EXPECT_GE(g_run.logLines, 1) << "at least the closing line";
    EXPECT_TRUE(g_run.logPage);
    EXPECT_TRUE(g_run.wonPicture);
    EXPECT_TRUE(g_run.resultsAfterKey);
    FramesRunSave(run);
}

TEST(MatchFramesRun, ARowOfTheTeamTablesOpensThatTanksDetailsAndTheirBackReturns)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_run = FramesRun();
    setenv("KORVANE_START_MAP", "sample_skirmish", 1);
    setenv("KORVANE_START_MODE", "4", 1);
    const GameRunResult run = RunGameForTest("424263", kFramesRunWidth, kFramesRunHeight, &TeamProbe,
                                             &FramesRunCaptureFrame);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(g_run.done) << "stage " << g_run.stage << " after " << g_run.passes << " passes";
    EXPECT_TRUE(g_run.teamFrame) << "two tables with rows";
    EXPECT_TRUE(g_run.detailsShown);
    EXPECT_GE(g_run.cardsShown, 1) << "the tank's cards";
    EXPECT_TRUE(g_run.tablesAgain);
    // The details page shows its tank: without the view for a frame (the match paused) the view's pixels
    // change far more than those of the page beside it, where only the rain and the match behind move. The
    // view once drew a pass that holds no mesh, and drew nothing for a tank the match hid.
    const std::vector<uint8_t>* hidden = nullptr;
    const std::vector<uint8_t>* shown = nullptr;
    for (const auto& [name, rgba] : g_run.captures)
    {
        if (name == "match_frames_details_hidden.png")
            hidden = &rgba;
        if (name == "match_frames_details.png")
            shown = &rgba;
    }
    ASSERT_TRUE(hidden && shown);
    ASSERT_GT(g_run.viewW, 0);
    // Whole 4 x 4 blocks that changed: the rain's thin streaks seldom fill one, a model fills many.
    const auto changedBlocks = [&](int left, int right) {
        const auto changed = [&](int x, int y) {
            const size_t i = (size_t(y) * kFramesRunWidth + size_t(x)) * 4;
            int d = 0;
            for (int c = 0; c < 3; ++c)
                d += std::abs(int((*hidden)[i + c]) - int((*shown)[i + c]));
            return d > 40;
        };
        int blocks = 0;
        const int top = std::min(kFramesRunHeight, g_run.viewY + g_run.viewH);
        for (int y = std::max(0, g_run.viewY); y + 4 <= top; y += 4)
            for (int x = std::max(0, left); x + 4 <= std::min(kFramesRunWidth, right); x += 4)
            {
                int n = 0;
                for (int dy = 0; dy < 4; ++dy)
                    for (int dx = 0; dx < 4; ++dx)
                        n += changed(x + dx, y + dy);
                blocks += n >= 15;
            }
        return blocks;
    };
    const int inView = changedBlocks(g_run.viewX, g_run.viewX + g_run.viewW);
    const int beside = changedBlocks(0, g_run.viewX);
    EXPECT_GE(inView, 100 + 2 * beside) << "changed blocks in the view and beside it";
    FramesRunSave(run);
}
