// Quick clicks in the running game under Xvfb. xdotool's click presses and lets go of the button at once
// (about 12 ms apart), as touchpad taps and fast clicks do: well inside one frame of the software renderer,
// so a mouse read as a state once a frame would miss them. On the main menu, a quick click on single player
// opens its page, one on the page's back button returns, one on the second button (settings) opens the
// controls page, one on its auto-aim box toggles the box and one on its back button returns;
// in a free-roam match on the sample skirmish, ten quick clicks, each sent once the gun is ready, fire ten
// shells. Runs alone on the display: it drives the real pointer.
#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/GameObjects/Weapons/ProjectileGun.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/ControlsMenuFrame.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/SinglePlayerMenuFrames.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteCheckbox.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int kMenuClickWidth = 1280;
constexpr int kMenuClickHeight = 720;
constexpr int kMenuClickMaxPasses = 1500; // the menus load in a few hundred
constexpr int kSettlePasses = 20;         // for the X server's events to arrive and the menus to settle
constexpr int kClickAnswerPasses = 100;   // a click that changed nothing by then was lost

enum MenuClickStep
{
    CLICK_WAIT_MENU,
    CLICK_SINGLE_PLAYER,
    CLICK_PAGE_BACK,
    CLICK_SECOND_BUTTON,
    CLICK_BOX,
    CLICK_CONTROLS_BACK,
    CLICK_DONE,
};

struct MenuClickRun
{
    int passes = 0;
    int step = CLICK_WAIT_MENU;
    int stepPasses = 0;
    int answeredAt = -1; // the step's pass at which the click's answer was first seen
    std::string lost;    // the click that changed nothing
    bool boxBefore = false;
};
MenuClickRun g_menuClicks;

// A quick click (no hold) at the item's centre.
void QuickClick(const MenuItem* item)
{
    GameRunXdo("mousemove --window %1 " + std::to_string(item->x + item->width / 2) + " " +
                   std::to_string(item->y + item->height / 2) + " click 1",
               true);
}

void MenuClickNext()
{
    ++g_menuClicks.step;
    g_menuClicks.stepPasses = 0;
    g_menuClicks.answeredAt = -1;
}

// True once the click's answer has been seen for a few passes; the click counts as lost when it never came.
bool MenuClickAnswered(bool answer, const char* click)
{
    MenuClickRun& s = g_menuClicks;
    if (answer && s.answeredAt < 0)
        s.answeredAt = s.stepPasses;
    if (!answer && s.stepPasses > kClickAnswerPasses)
        s.lost = click;
    return answer && s.stepPasses - s.answeredAt > kSettlePasses;
}

void MenuClickProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    MenuClickRun& s = g_menuClicks;
    ++s.passes;
    ++s.stepPasses;
    static GameRunPress loginPress;
    loginPress.Poll(s.passes);
    if (GameRunChooseOffline(loginPress, s.passes))
        return;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    MainMenuFrame* menu = MainMenuFrame::GetInstance();
    switch (s.step)
    {
    case CLICK_WAIT_MENU:
        if (GetCurrentScreen() == MenuScreen::GetInstance() && m && m->GetCurrentFrame() == menu &&
            !m->IsTransitionRunning() && s.stepPasses > kSettlePasses)
        {
            QuickClick(menu->singlePlayerButton);
            MenuClickNext();
        }
        else if (GetCurrentScreen() != MenuScreen::GetInstance())
            s.stepPasses = 0;
        break;
    case CLICK_SINGLE_PLAYER:
    {
        MenuFrame* page = SinglePlayerSelMenuFrame::GetInstanceIfAny();
        if (MenuClickAnswered(page && m->GetCurrentFrame() == page && !m->IsTransitionRunning(), "single player"))
        {
            QuickClick(page->backButton);
            MenuClickNext();
        }
        break;
    }
    case CLICK_PAGE_BACK:
        if (MenuClickAnswered(m->GetCurrentFrame() == menu && !m->IsTransitionRunning(), "the page's back button"))
        {
            QuickClick(menu->settingsButton);
            MenuClickNext();
        }
        break;
    case CLICK_SECOND_BUTTON:
    {
        ControlsMenuFrame* controls = ControlsMenuFrame::GetInstanceIfAny();
        if (MenuClickAnswered(controls && m->GetCurrentFrame() == controls && !m->IsTransitionRunning(),
                              "the second button"))
        {
            SpriteCheckbox* box = controls->checkboxes[ControlsMenuFrame::INPUT_AUTO_AIM];
            s.boxBefore = box->IsTicked();
            QuickClick(box);
            MenuClickNext();
        }
        break;
    }
    case CLICK_BOX:
    {
        ControlsMenuFrame* controls = ControlsMenuFrame::GetInstanceIfAny();
        if (MenuClickAnswered(controls->checkboxes[ControlsMenuFrame::INPUT_AUTO_AIM]->IsTicked() != s.boxBefore,
                              "the auto-aim box"))
        {
            QuickClick(controls->backButton);
            MenuClickNext();
        }
        break;
    }
    case CLICK_CONTROLS_BACK:
        if (MenuClickAnswered(m->GetCurrentFrame() == menu && !m->IsTransitionRunning(), "the controls' back button"))
            MenuClickNext();
        break;
    default: break;
    }
    if (s.step == CLICK_DONE || !s.lost.empty() || s.passes >= kMenuClickMaxPasses)
        RequestQuit(params);
}

constexpr int kMatchWidth = 640;
constexpr int kMatchHeight = 360;
constexpr int kMatchStartPasses = 300;  // menus skipped, the map and the build loaded: well under 100
constexpr int kMatchSettleFrames = 20;  // the tank lands and the view settles
constexpr int kMatchClicks = 10;
constexpr int kShotAnswerFrames = 40;   // a click that fired nothing by then was lost
constexpr int kMatchMaxFrames = 2000;   // reloads included

struct MatchClickRun
{
    GameRunSampleBuild build;
    int passes = 0;
    int frames = 0;
    int kind = -1;
    int clicks = 0;
    int shots = 0;
    int lost = 0;
    bool waiting = false; // a click was sent and its shell not yet seen
    int clickedAt = 0;
    int clipBefore = 0;
    bool done = false;
};
MatchClickRun g_matchClicks;

void MatchClickStep(GameModeCustom* mode)
{
    MatchClickRun& r = g_matchClicks;
    TankObject* player = mode->GetPlayerObject() ? mode->GetPlayerObject()->AsTank() : nullptr;
    ProjectileGun* gun = player && player->mainGun ? player->mainGun->AsProjectileGun() : nullptr;
    if (!gun || r.frames < kMatchSettleFrames)
        return;
    if (r.waiting)
    {
        // A shell leaving shows in the clip.
        if (gun->shotsInClip < r.clipBefore)
        {
            ++r.shots;
            r.waiting = false;
        }
        else if (r.frames - r.clickedAt > kShotAnswerFrames)
        {
            ++r.lost;
            r.waiting = false;
        }
        return;
    }
    if (r.clicks >= kMatchClicks)
    {
        r.done = true;
        return;
    }
    if (gun->IsReady() && gun->shotsInClip > 0)
    {
        GameRunXdo("click 1");
        r.waiting = true;
        r.clickedAt = r.frames;
        r.clipBefore = gun->shotsInClip;
        ++r.clicks;
    }
}

void MatchClickProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    MatchClickRun& r = g_matchClicks;
    ++r.passes;
    r.build.SelectWhenCardsRead();
    GameScreen* screen = GameScreen::GetInstance();
    auto* mode = dynamic_cast<GameModeCustom*>(GetCurrentGameMode());
    if (GetCurrentScreen() == screen && screen->IsReady() && mode)
    {
        if (r.frames++ == 0)
            r.kind = mode->GetMatchKind();
        MatchClickStep(mode);
    }
    if (r.done || (r.frames == 0 && r.passes >= kMatchStartPasses) || r.frames >= kMatchMaxFrames)
        RequestQuit(params);
}
} // namespace

TEST(ClickRun, QuickClicksOnTheMainMenuOpenWhatTheirButtonsOpen)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_menuClicks = MenuClickRun{};
    const GameRunResult run =
        RunGameForTest("424405", kMenuClickWidth, kMenuClickHeight, &MenuClickProbe, nullptr);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(g_menuClicks.lost, "") << "the click on it changed nothing";
    EXPECT_EQ(g_menuClicks.step, CLICK_DONE) << "after " << g_menuClicks.passes << " passes";
}

TEST(ClickRun, TenQuickClicksInAMatchFireTenShells)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_matchClicks = MatchClickRun{};
    ASSERT_TRUE(g_matchClicks.build.Read()) << "no sample build";
    setenv("KORVANE_START_MAP", "sample_skirmish", 1);
    setenv("KORVANE_START_MODE", std::to_string(CUSTOM_KIND_FREE).c_str(), 1);
    const GameRunResult run = RunGameForTest("424406", kMatchWidth, kMatchHeight, &MatchClickProbe, nullptr);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    g_matchClicks.build.Unselect();
    const MatchClickRun& r = g_matchClicks;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(r.build.selected) << "the cards never loaded";
    ASSERT_EQ(r.kind, CUSTOM_KIND_FREE) << "passes: " << r.passes;
    EXPECT_TRUE(r.done) << "after " << r.frames << " frames";
    EXPECT_EQ(r.clicks, kMatchClicks);
    EXPECT_EQ(r.shots, kMatchClicks) << r.lost << " clicks fired nothing";
}
