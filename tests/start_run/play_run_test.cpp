// The running game under Xvfb from a fresh save, driven with the pointer: main menu → Single player (four
// picture buttons, the campaign line "0/14") → Quick match (five mode buttons, the map strip) → King of the
// hill, a tap on the sample skirmish's picture until it is centred, START, OK on the offline question → the
// hill match (its domination bar drawn) → the menus back on the play page. Then Back → Drills (level 1, six
// drills, the first selected) → Play → OK → the drill on "somalia1". Frames go to build/test_screens.
#include "Game/Configs/MapInfoCfg.h"
#include "Game/Screens/GameLoadingScreen.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/DrillsMenuFrame.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MenuNavigation.h"
#include "Menus/PlayMenuFrame.h"
#include "Menus/SinglePlayerMenuFrames.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/Scene.h"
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

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kPlayRunWidth = 1280;
constexpr int kPlayRunHeight = 720;
constexpr const char* kPlayRunUser = "424284";

enum PlayRunStep
{
    PRUN_START,        // the plain start up to the single-player page (OpenSinglePlayerPage)
    PRUN_CHOICE,       // the single-player page; quick match is clicked
    PRUN_PLAY,         // the play page; King of the hill is clicked
    PRUN_MAP,          // taps until the sample skirmish is selected and centred; START
    PRUN_MATCH_ALERT,  // the offline question; OK
    PRUN_MATCH_LOAD,   // the loading screen, then the hill match
    PRUN_MATCH,        // the match runs; the probe leaves it
    PRUN_PLAY_AGAIN,   // the menus come back on the play page; Back
    PRUN_CHOICE_AGAIN, // the single-player page; drills
    PRUN_DRILLS,       // the drills page; Play
    PRUN_DRILL_ALERT,  // the offline question; OK
    PRUN_DRILL_LOAD,   // the drill loads
    PRUN_DONE,
};

struct PlayRun
{
    int step = PRUN_START;
    int passes = 0, stepPasses = 0, matchFrames = 0, lastTapPass = 0;
    int mainMenuWait = 0;
    int target = -1; // the sample skirmish's button
    std::u16string campaignLine;
    int modeButtons = 0, mapButtons = 0;
    int matchKind = -1, drillKind = -1;
    std::string drillMap;
    int alertIds[2] = {-1, -1};
    bool loadingSeen = false;
    std::vector<int> historyTypes;
    int drillPages = 0, drillSelected = -1, drillButtonsShown = 0;
    std::vector<uint8_t>* captureInto = nullptr;
    std::vector<uint8_t> choice, play, match, drills, drill;
    GameRunPress press;
    std::vector<std::string> journal;
};
PlayRun g_prun;

void PlayRunNext(const char* what)
{
    g_prun.journal.push_back(what);
    ++g_prun.step;
    g_prun.stepPasses = 0;
}

void PlayRunClick(const MenuItem* item)
{
    if (item)
        g_prun.press.Click(item->x + item->width / 2, item->y + item->height / 2, g_prun.passes);
}

bool Settled(MenuManager* m, const MenuFrame* frame)
{
    return m && frame && GetCurrentScreen() == MenuScreen::GetInstance() && m->GetCurrentFrame() == frame &&
           !m->IsTransitionRunning() && !m->IsAlertOpen() && g_prun.stepPasses > 30;
}

// The way from the plain start to the single-player page: true once it has been asked for. The start's own
// choices (a login choice, when there is one) belong here.
bool OpenSinglePlayerPage(MenuManager* m)
{
    if (!Settled(m, MainMenuFrame::GetInstance()))
        return false;
    PlayRunClick(MainMenuFrame::GetInstance()->singlePlayerButton);
    return true;
}

void Capture(std::vector<uint8_t>* into) { g_prun.captureInto = into; }

void PlayRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    PlayRun& r = g_prun;
    ++r.passes;
    ++r.stepPasses;
    r.press.Poll(r.passes);
    if (GameRunChooseOffline(r.press, r.passes))
        return;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    switch (r.step)
    {
    case PRUN_START:
        if (OpenSinglePlayerPage(m))
            PlayRunNext("main menu");
        break;
    case PRUN_CHOICE:
    case PRUN_CHOICE_AGAIN:
        if (SinglePlayerSelMenuFrame* page = SinglePlayerSelMenuFrame::GetInstanceIfAny(); Settled(m, page))
        {
            if (r.step == PRUN_CHOICE && r.choice.empty())
            {
                if (!r.captureInto)
                {
                    r.campaignLine = page->campaignButton->ProgressText();
                    Capture(&r.choice);
                }
                break;
            }
            PlayRunClick(r.step == PRUN_CHOICE ? page->quickMatchButton : page->drillsButton);
            PlayRunNext("single-player page");
        }
        break;
    case PRUN_PLAY:
        if (PlayMenuFrame* page = PlayMenuFrame::GetInstanceIfAny(); Settled(m, page))
        {
            if (r.play.empty())
            {
                if (!r.captureInto)
                {
                    r.modeButtons = page->modeButtons.Length();
                    r.mapButtons = page->mapButtons.Length();
                    Capture(&r.play);
                }
                break;
            }
            const int skirmish = MissionList::GetInstance().FindIndex("sample_skirmish");
            for (int i = 0; i < page->mapButtons.Length(); ++i)
                if (page->mapButtons[i]->itemId == skirmish)
                    r.target = i;
            if (r.target < 0 || page->modeButtons.IsEmpty())
            {
                r.step = PRUN_DONE;
                break;
            }
            PlayRunClick(page->modeButtons[0]);
            PlayRunNext("play page");
        }
        break;
    case PRUN_MAP:
        if (PlayMenuFrame* page = PlayMenuFrame::GetInstanceIfAny();
            Settled(m, page) && page->strip->IsAnimDone() && r.passes - r.lastTapPass > 40)
        {
            if (page->selectedMap == r.target && page->strip->OffsetOf(page->mapButtons[r.target]) == 0)
            {
                PlayRunClick(page->playButton);
                PlayRunNext("map selected");
            }
            else if (page->selectedMap < r.target)
            {
                PlayRunClick(page->mapButtons[page->selectedMap + 1]);
                r.lastTapPass = r.passes;
            }
        }
        break;
    case PRUN_MATCH_ALERT:
    case PRUN_DRILL_ALERT:
        if (m && m->IsAlertOpen() && r.stepPasses > 20)
        {
            r.alertIds[r.step == PRUN_MATCH_ALERT ? 0 : 1] = m->lastAlertId;
            r.matchFrames = 0;
            PlayRunClick(m->GetAlert()->okButton);
            PlayRunNext("offline question");
        }
        break;
    case PRUN_MATCH_LOAD:
    case PRUN_DRILL_LOAD:
        if (r.stepPasses % 600 == 0)
        {
            // Stuck: where the game stands goes into the journal.
            const IGameScreen* current = GetCurrentScreen();
            r.journal.push_back(std::string("at ") + std::to_string(r.stepPasses) + ": " +
                                (current == GameLoadingScreen::GetInstance() ? "loading"
                                 : current == GameScreen::GetInstance()      ? "game"
                                 : current == MenuScreen::GetInstance()      ? "menus"
                                                                             : "other") +
                                " ready " + std::to_string(GameScreen::GetInstance()->IsReady()) + " frames " +
                                std::to_string(r.matchFrames) + " alert " + std::to_string(m && m->IsAlertOpen()));
        }
        if (GetCurrentScreen() == GameLoadingScreen::GetInstance())
            r.loadingSeen = true;
        if (GetCurrentScreen() == GameScreen::GetInstance() && GameScreen::GetInstance()->IsReady())
        {
            if (r.step == PRUN_MATCH_LOAD)
            {
                r.matchFrames = 0;
                PlayRunNext("hill match");
                break;
            }
            ++r.matchFrames;
            if (r.matchFrames == 60)
            {
                GameMode* mode = GetCurrentGameMode();
                r.drillKind = mode ? mode->GetMatchKind() : -1;
                r.drillMap = mode ? mode->GetMapConfig().fileName : "";
                Capture(&r.drill);
            }
            if (r.matchFrames == 70)
                PlayRunNext("drill");
        }
        break;
    case PRUN_MATCH:
        // The match's frames count from the end of its fade-in from black: its frame is judged by its colours,
        // which the fade darkens together.
        if (!GameRunSceneFading(GetScene()))
            ++r.matchFrames;
        if (r.matchFrames == 60)
        {
            GameMode* mode = GetCurrentGameMode();
            r.matchKind = mode ? mode->GetMatchKind() : -1;
            Capture(&r.match);
        }
        if (r.matchFrames == 70)
        {
            ReturnToMenus();
            PlayRunNext("left");
        }
        break;
    case PRUN_PLAY_AGAIN:
        if (PlayMenuFrame* page = PlayMenuFrame::GetInstanceIfAny(); Settled(m, page))
        {
            for (MenuFrame* frame : m->history)
                r.historyTypes.push_back(frame->frameType);
            PlayRunClick(page->backButton);
            PlayRunNext("play page again");
        }
        break;
    case PRUN_DRILLS:
        if (DrillsMenuFrame* page = DrillsMenuFrame::GetInstanceIfAny(); Settled(m, page))
        {
            if (r.drills.empty())
            {
                if (!r.captureInto)
                {
                    r.drillPages = page->shownPages.Length();
                    r.drillSelected = page->selectedDrill ? page->selectedDrill->drillIndex : -1;
                    if (!page->shownPages.IsEmpty())
                        for (DrillButton* d : page->shownPages[0]->drills)
                            r.drillButtonsShown += d->visible && d->x >= 0 && d->x + d->width <= kPlayRunWidth ? 1 : 0;
                    Capture(&r.drills);
                }
                break;
            }
            PlayRunClick(page->playButton);
            PlayRunNext("drills page");
        }
        break;
    default: break;
    }
    if (r.step == PRUN_DONE || r.passes >= 4800)
        RequestQuit(params);
}

void PlayRunCapture()
{
    if (!g_prun.captureInto)
        return;
    GameRunReadFrame(*g_prun.captureInto, kPlayRunWidth, kPlayRunHeight);
    g_prun.captureInto = nullptr;
}
} // namespace

TEST(PlayRun, QuickMatchAndDrillStartFromTheMenus)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const GameRunResult run =
        RunGameForTest(kPlayRunUser, kPlayRunWidth, kPlayRunHeight, &PlayRunProbe, &PlayRunCapture);
    std::string journal;
    for (const std::string& j : g_prun.journal)
        journal += j + "; ";
    std::filesystem::create_directories(run.buildDir / "test_screens");
    stbi_flip_vertically_on_write(1);
    for (const auto& [name, rgba] :
         {std::pair{"play_run_choice.png", &g_prun.choice}, std::pair{"play_run_play.png", &g_prun.play},
          std::pair{"play_run_hill_match.png", &g_prun.match}, std::pair{"play_run_drills.png", &g_prun.drills},
          std::pair{"play_run_drill.png", &g_prun.drill}})
    {
        if (!rgba->empty())
        {
            EXPECT_NE(stbi_write_png((run.buildDir / "test_screens" / name).c_str(), kPlayRunWidth, kPlayRunHeight, 4,
                                     rgba->data(), kPlayRunWidth * 4),
                      0);
        }
    }
    stbi_flip_vertically_on_write(0);
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(g_prun.step, PRUN_DONE) << "reached: " << journal << " passes " << g_prun.passes;
    EXPECT_NE(g_prun.campaignLine.find(u"0/14"), std::u16string::npos);
    EXPECT_EQ(g_prun.modeButtons, 5);
    EXPECT_GE(g_prun.mapButtons, 2);
    EXPECT_EQ(g_prun.alertIds[0], PlayMenuFrame::kTextOfflineConfirm);
    EXPECT_EQ(g_prun.alertIds[1], DrillsMenuFrame::kTextOfflineConfirm);
    EXPECT_TRUE(g_prun.loadingSeen);
    EXPECT_EQ(g_prun.matchKind, 5);
    const std::vector<int> expectedHistory = {kFrameTypeSinglePlayerSel, MenuFrame::FRAME_TYPE_MAIN_MENU};
    EXPECT_EQ(g_prun.historyTypes, expectedHistory);
    EXPECT_EQ(g_prun.drillPages, 1);
    EXPECT_EQ(g_prun.drillSelected, 0);
    EXPECT_EQ(g_prun.drillButtonsShown, 6);
    EXPECT_EQ(g_prun.drillKind, 11);
    EXPECT_EQ(g_prun.drillMap, "somalia1");
    EXPECT_GE(GameRunCountColours(g_prun.match), 128);
    EXPECT_GE(GameRunCountColours(g_prun.choice), 16);

}

namespace
{
// The same start driven by keys only: from each page's focused item the arrow toward the wanted item, Enter on
// it; main menu → single player → quick match → START → OK on the offline question → the loading screen.
struct KeyRun
{
    int passes = 0, stepPasses = 0, lastKeyPass = 0, keys = 0;
    int step = 0; // 0 main menu, 1 single-player page, 2 play page, 3 the question, 4 loading, 5 done
    bool loadingSeen = false;
    GameRunPress press;
    std::vector<std::string> journal;
};
KeyRun g_krun;

// One key toward target on the input frame: Enter once it has the focus.
void KeyToward(MenuManager* m, const MenuItem* target)
{
    KeyRun& k = g_krun;
    if (k.passes - k.lastKeyPass < 12 || !target)
        return;
    k.lastKeyPass = k.passes;
    ++k.keys;
    MenuFrame* frame = m->GetInputFrame();
    const MenuItem* focused = frame ? frame->focusedItem : nullptr;
    if (focused == target)
    {
        k.press.Key("Return", k.passes);
        k.journal.push_back("enter");
        ++k.step;
        k.stepPasses = 0;
        return;
    }
    if (!focused)
    {
        k.press.Key("Down", k.passes);
        return;
    }
    const int dx = (target->x + target->width / 2) - (focused->x + focused->width / 2);
    const int dy = (target->y + target->height / 2) - (focused->y + focused->height / 2);
    const char* key = std::abs(dy) >= std::abs(dx) ? (dy > 0 ? "Down" : "Up") : (dx > 0 ? "Right" : "Left");
    k.press.Key(key, k.passes);
}

void KeyRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    KeyRun& k = g_krun;
    ++k.passes;
    ++k.stepPasses;
    k.press.Poll(k.passes);
    if (GameRunChooseOffline(k.press, k.passes))
        return;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    const bool menus = m && GetCurrentScreen() == MenuScreen::GetInstance() && !m->IsTransitionRunning() &&
                       k.stepPasses > 30;
    switch (k.step)
    {
    case 0:
        if (menus && m->GetCurrentFrame() == MainMenuFrame::GetInstance())
            KeyToward(m, MainMenuFrame::GetInstance()->singlePlayerButton);
        break;
    case 1:
        if (SinglePlayerSelMenuFrame* page = SinglePlayerSelMenuFrame::GetInstanceIfAny();
            menus && page && m->GetCurrentFrame() == page)
            KeyToward(m, page->quickMatchButton);
        break;
    case 2:
        if (PlayMenuFrame* page = PlayMenuFrame::GetInstanceIfAny(); menus && page && m->GetCurrentFrame() == page)
            KeyToward(m, page->playButton);
        break;
    case 3:
        if (m && m->IsAlertOpen() && k.stepPasses > 20)
            KeyToward(m, m->GetAlert()->okButton);
        break;
    case 4:
        if (GetCurrentScreen() == GameLoadingScreen::GetInstance() || GetCurrentScreen() == GameScreen::GetInstance())
        {
            k.loadingSeen = true;
            k.step = 5;
        }
        break;
    default: break;
    }
    if (k.step == 5 || k.passes >= 2400 || k.keys > 60)
        RequestQuit(params);
}
} // namespace

TEST(PlayRun, KeysAloneLeadFromTheMainMenuToAQuickMatch)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const GameRunResult run = RunGameForTest(kPlayRunUser, kPlayRunWidth, kPlayRunHeight, &KeyRunProbe, nullptr);
    std::string journal;
    for (const std::string& j : g_krun.journal)
        journal += j + "; ";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(g_krun.step, 5) << "reached: " << journal << " keys " << g_krun.keys;
    EXPECT_TRUE(g_krun.loadingSeen);
}
