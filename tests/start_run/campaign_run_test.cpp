// The running game under Xvfb from a fresh save, driven with the pointer through the X server: the main menu's
// single player opens the single-player page, its campaign button the campaign page; a click on the
// "sample_c1" button selects it, START asks the offline question and its OK starts the mission through the
// game loading screen. Once the match runs the probe destroys the mission's target; the won end picture opens
// the results on a click, a key on the counted results leaves, and the menus come back through the menu
// loading screen on the campaign page over the single-player page and the main menu. Frames go to
// build/test_screens.
#include "Game/Configs/MapInfoCfg.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/GameLoadingScreen.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Game/Screens/PauseScreen.h"
#include "Menus/MatchMenuFrames.h"
#include "Menus/ResultMenuFrame.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MenuNavigation.h"
#include "Menus/SinglePlayerMenuFrames.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kCampaignRunWidth = 1280;
constexpr int kCampaignRunHeight = 720;
constexpr const char* kCampaignRunUser = "424282";
constexpr const char* kCampaignRunMission = "sample_c1";

enum CampaignRunStep
{
    CRUN_MAIN_MENU,      // waiting for the main menu; single player is clicked
    CRUN_CHOICE,         // the single-player page; campaign is clicked
    CRUN_CAMPAIGN,       // the campaign page; the mission's button is clicked
    CRUN_SELECTED,       // the mission is selected and centred; START is clicked
    CRUN_OFFLINE_ALERT,  // the offline question; OK is clicked
    CRUN_LOADING,        // the game loading screen
    CRUN_MATCH,          // the match runs; the probe destroys the mission's target
    CRUN_END,            // the won end picture; a click opens the results
    CRUN_RESULTS,        // the results count up; a key leaves
    CRUN_BACK,           // the menus load again
    CRUN_DONE,
};

struct CampaignRun
{
    int step = CRUN_MAIN_MENU;
    int passes = 0;
    int stepPasses = 0;
    int matchFrames = 0;
    int missionButton = -1;
    int offlineAlertId = -1;
    bool freshlyLocked = false;
    int lastTapPass = 0;
    bool loadingSeen = false;
    bool menuLoadingSeen = false;
    bool campaignMatch = false;
    bool targetFound = false;
    bool endWon = false;
    bool resultsShown = false;
    bool captureNow = false;
    std::vector<uint8_t>* captureInto = nullptr;
    std::vector<uint8_t> match, campaignAgain;
    std::vector<int> historyTypes; // after the return, most recent first
    GameRunPress press;
    std::vector<std::string> journal;
};
CampaignRun g_crun;

void CampaignRunNext(const char* what)
{
    g_crun.journal.push_back(what);
    ++g_crun.step;
    g_crun.stepPasses = 0;
}

void CampaignRunClick(const MenuItem* item)
{
    if (item)
        g_crun.press.Click(item->x + item->width / 2, item->y + item->height / 2, g_crun.passes);
}

// The page is current and at rest (no transition, a few passes after it came).
bool Settled(MenuManager* m, const MenuFrame* frame)
{
    return m && frame && m->GetCurrentFrame() == frame && !m->IsTransitionRunning() && !m->IsAlertOpen() &&
           g_crun.stepPasses > 30;
}

void CampaignRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    CampaignRun& r = g_crun;
    ++r.passes;
    ++r.stepPasses;
    r.press.Poll(r.passes);
    if (GameRunChooseOffline(r.press, r.passes))
        return;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    const bool onMenus = GetCurrentScreen() == MenuScreen::GetInstance();
    switch (r.step)
    {
    case CRUN_MAIN_MENU:
        if (onMenus && Settled(m, MainMenuFrame::GetInstance()))
        {
            CampaignRunClick(MainMenuFrame::GetInstance()->singlePlayerButton);
            CampaignRunNext("main menu");
        }
        break;
    case CRUN_CHOICE:
        if (SinglePlayerSelMenuFrame* choice = SinglePlayerSelMenuFrame::GetInstanceIfAny(); Settled(m, choice))
        {
            CampaignRunClick(choice->campaignButton);
            CampaignRunNext("single-player page");
        }
        break;
    case CRUN_CAMPAIGN:
        if (CampaignMenuFrame* page = CampaignMenuFrame::GetInstanceIfAny(); Settled(m, page))
        {
            for (int i = 0; i < page->missionButtons.Length(); ++i)
            {
                const char* name = MissionList::GetInstance().GetName(page->missionButtons[i]->itemId);
                if (name && std::strcmp(name, kCampaignRunMission) == 0)
                    r.missionButton = i;
            }
            if (r.missionButton < 0)
            {
                r.step = CRUN_DONE;
                break;
            }
            // A fresh save opens every campaign mission not marked locked, at its own campaign id.
            const int index = page->missionButtons[r.missionButton]->missionIndex;
            r.freshlyLocked = GetSettings().unlocks.missionUnlocks[index] <= 0;
            CampaignRunNext("campaign page");
        }
        break;
    case CRUN_SELECTED:
        // One tap at a time on the next button to the right (always on screen beside the centred one) until
        // the mission's button is selected and centred.
        if (CampaignMenuFrame* page = CampaignMenuFrame::GetInstanceIfAny();
            Settled(m, page) && page->strip->IsAnimDone() && r.passes - r.lastTapPass > 40)
        {
            if (page->selectedIndex == r.missionButton &&
                page->strip->OffsetOf(page->missionButtons[r.missionButton]) == 0)
            {
                CampaignRunClick(page->playButton);
                CampaignRunNext("mission selected");
            }
            else if (page->selectedIndex >= 0 && page->selectedIndex < r.missionButton)
            {
                CampaignRunClick(page->missionButtons[page->selectedIndex + 1]);
                r.lastTapPass = r.passes;
            }
        }
        break;
    case CRUN_OFFLINE_ALERT:
        if (m && m->IsAlertOpen() && r.stepPasses > 20)
        {
            r.offlineAlertId = m->lastAlertId;
            CampaignRunClick(m->GetAlert()->okButton);
            CampaignRunNext("offline question");
        }
        break;
    case CRUN_LOADING:
        if (r.stepPasses == 600 && m)
        {
            // Stuck: what stands in the way goes into the journal.
            r.journal.push_back(std::string("alert ") + (m->IsAlertOpen() ? "open" : "closed") + " last id " +
                                std::to_string(m->lastAlertId) + " frame " +
                                std::to_string(m->GetCurrentFrame() ? m->GetCurrentFrame()->frameType : -9));
        }
        if (GetCurrentScreen() == GameLoadingScreen::GetInstance())
            r.loadingSeen = true;
        if (GetCurrentScreen() == GameScreen::GetInstance() && GameScreen::GetInstance()->IsReady())
            CampaignRunNext("match");
        break;
    case CRUN_MATCH:
        // The mission's frames count from the end of its fade-in from black: its frame is judged by its colours,
        // which the fade darkens together.
        if (!GameRunSceneFading(GetScene()))
            ++r.matchFrames;
        if (r.matchFrames == 60)
        {
            GameMode* mode = GetCurrentGameMode();
            r.campaignMatch = mode && mode->IsCampaign();
            r.captureInto = &r.match;
        }
        if (r.matchFrames == 70)
        {
            GameMode* mode = GetCurrentGameMode();
            ObjectDef* def = mode && mode->GetMapEditor() ? mode->GetMapEditor()->FindObjectDef("enemy_001") : nullptr;
            GameObject* target = def ? def->GetObject() : nullptr;
            r.targetFound = target != nullptr;
            if (!target)
            {
                r.step = CRUN_DONE;
                break;
            }
            target->SetState(GAMEOBJECT_DESTROYED);
            CampaignRunNext("target destroyed");
        }
        break;
    case CRUN_END:
        if (CampaignEndMenuFrame* end = CampaignEndMenuFrame::GetInstance();
            GetOverlayScreen() == PauseScreen::GetInstance() && m && m->GetCurrentFrame() == end &&
            !m->IsTransitionRunning() && r.stepPasses > 40 && r.press.pendingRelease.empty())
        {
            r.endWon = end->won && end->continueLabel->visible;
            r.press.Click(kCampaignRunWidth / 2, kCampaignRunHeight / 2, r.passes);
            CampaignRunNext("end picture");
        }
        break;
    case CRUN_RESULTS:
        if (ResultMenuFrame* results = ResultMenuFrame::GetInstanceIfAny();
            results && m && m->GetCurrentFrame() == results && !m->GetOverlayFrame())
        {
            r.resultsShown = true;
            if (results->phase == 3 && r.press.pendingRelease.empty() && r.stepPasses > 20)
            {
                r.press.Key("space", r.passes);
                CampaignRunNext("results");
            }
        }
        break;
    case CRUN_BACK:
        if (GetCurrentScreen() == MenuLoadingScreen::GetInstance())
            r.menuLoadingSeen = true;
        if (CampaignMenuFrame* page = CampaignMenuFrame::GetInstanceIfAny();
            onMenus && m && m->GetCurrentFrame() == page && !m->IsTransitionRunning() && r.stepPasses > 30 &&
            !r.captureInto && r.campaignAgain.empty())
        {
            for (MenuFrame* frame : m->history)
                r.historyTypes.push_back(frame->frameType);
            r.captureInto = &r.campaignAgain;
        }
        if (!r.campaignAgain.empty())
            CampaignRunNext("campaign page again");
        break;
    default: break;
    }
    // A bound on the whole run: about a minute and a half at the paced rate.
    if (r.step == CRUN_DONE || r.passes >= 5400)
        RequestQuit(params);
}

void CampaignRunCapture()
{
    if (!g_crun.captureInto)
        return;
    GameRunReadFrame(*g_crun.captureInto, kCampaignRunWidth, kCampaignRunHeight);
    g_crun.captureInto = nullptr;
}
} // namespace

TEST(CampaignRun, TheMainMenuLeadsToACampaignMissionAndTheMenusComeBackOnTheCampaignPage)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const GameRunResult run = RunGameForTest(kCampaignRunUser, kCampaignRunWidth, kCampaignRunHeight,
                                             &CampaignRunProbe, &CampaignRunCapture);
    std::string journal;
    for (const std::string& j : g_crun.journal)
        journal += j + "; ";
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(g_crun.step, CRUN_DONE) << "reached: " << journal << " passes " << g_crun.passes;
    EXPECT_GE(g_crun.missionButton, 1) << "the tutorial comes first";
    EXPECT_FALSE(g_crun.freshlyLocked) << kCampaignRunMission << " is open on a fresh save";
    EXPECT_EQ(g_crun.offlineAlertId, CampaignMenuFrame::kTextOfflineConfirm);
    EXPECT_TRUE(g_crun.loadingSeen);
    EXPECT_TRUE(g_crun.campaignMatch);
    EXPECT_TRUE(g_crun.targetFound);
    EXPECT_TRUE(g_crun.endWon) << "the won end picture with its continue line";
    EXPECT_TRUE(g_crun.resultsShown);
    EXPECT_GE(GameRunCountColours(g_crun.match), 128);
    EXPECT_TRUE(g_crun.menuLoadingSeen);
    const std::vector<int> expectedHistory = {kFrameTypeSinglePlayerSel, MenuFrame::FRAME_TYPE_MAIN_MENU};
    EXPECT_EQ(g_crun.historyTypes, expectedHistory);
    EXPECT_GE(GameRunCountColours(g_crun.campaignAgain), 16);

    std::filesystem::create_directories(run.buildDir / "test_screens");
    stbi_flip_vertically_on_write(1);
    for (const auto& [name, rgba] : {std::pair{"campaign_run_match.png", &g_crun.match},
                                     std::pair{"campaign_run_campaign_again.png", &g_crun.campaignAgain}})
        if (!rgba->empty())
        {
            EXPECT_NE(stbi_write_png((run.buildDir / "test_screens" / name).c_str(), kCampaignRunWidth,
                                     kCampaignRunHeight, 4, rgba->data(), kCampaignRunWidth * 4),
                      0);
        }
    stbi_flip_vertically_on_write(0);
}
