// The running game under Xvfb, its developer console typed into through the X server (xdotool), in the developer
// build. In a last-man-standing match on the sample skirmish map (KORVANE_START_MAP=sample_skirmish,
// KORVANE_START_MODE=9): "debug hud" writes the player tank's figures at the lower left, "debug frames" puts the
// statistics at the left edge two thirds down, "list objects" prints the match's objects, and "kill all" takes
// every other tank out, which ends the match won with its end frame. From the menus (offline): "badges" opens the
// badge editor, where a layer picked in the list is dragged across the zoomed view, and "cheats" opens the card
// browser, whose add button puts the picked card into the inventory. Frames are saved under
// build/test_screens/dev_console_*.png. Runs alone on the display: it drives the real keyboard and pointer.
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameModes/GameModeCustom.h"
#include "Game/GameModes/GameModeKelvo.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/Screens/GameConsoleCommands.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/BadgeEditFrame.h"
#include "Menus/CheatsMenuFrame.h"
#include "Menus/MainMenuFrame.h"
#include "SDK/GameGeneric/Game.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Graphics/DebugGraphicUtils.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/FxMap.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/CardButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/utils/GLConsole.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr int kDevRunWidth = 640;
constexpr int kDevRunHeight = 360;
constexpr int kDevMenuWidth = 960;
constexpr int kDevMenuHeight = 540;
// Bounded by passes and frames, never by the clock: a software frame can take seconds on a loaded machine.
constexpr int kDevMatchMaxPasses = 2500;
constexpr int kDevMenuMaxPasses = 3000;
constexpr int kSettleFrames = 40;
constexpr int kStepFrames = 400; // a typed line reaches the game well within this
// The tanks' spawn protection lasts 15 s of match time; the wait for its end gives up a little later.
constexpr float kSpawnProtectionWait = 20.0f;

void TypeConsoleLine(const char* line) { GameRunConsoleLine(line); }

bool ConsoleHasLine(const std::string& start)
{
    GLConsole* console = GLConsole::GetInstance();
    if (!console)
        return false;
    for (const ConsoleLine& line : console->GetLines())
        if (line.text.rfind(start, 0) == 0)
            return true;
    return false;
}

// Light text pixels (all channels above 200, grey within 40) in rows [y0, y1) and columns [0, x1), y from the top.
int TextPixels(const std::vector<uint8_t>& rgba, int width, int height, int y0, int y1, int x1)
{
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
        for (int x = 0; x < std::min(width, x1); ++x)
        {
            const uint8_t* p = &rgba[(size_t(height - 1 - y) * width + x) * 4];
            const int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
            n += lo > 200 && hi - lo < 40 ? 1 : 0;
        }
    return n;
}

// Pixels of the lower half in the effect map's colours of the kinds the sample ground is painted with, shaded
// alike: next to no blue beside their red and green (grass 51, 153, 0, mud 102, 51, 0), or an even grey (the
// gravel path along the middle 102, 102, 102, the asphalt road 153, 153, 153), where the ground's own texture
// is green with some blue. A tank that starts on the gravel path looks along it: its ground is grey, not green.
int GroundKindPixels(const std::vector<uint8_t>& rgba, int width, int height)
{
    int n = 0;
    for (int y = height / 2; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const uint8_t* p = &rgba[(size_t(height - 1 - y) * width + x) * 4];
            const int top = std::max(p[0], p[1]);
            const int lo = std::min({p[0], p[1], p[2]}), hi = std::max({p[0], p[1], p[2]});
            const bool noBlue = top > 40 && p[2] * 5 < top;
            const bool grey = hi > 40 && hi - lo <= 3;
            n += noBlue || grey ? 1 : 0;
        }
    return n;
}

// --- the match ----------------------------------------------------------------------------------------------

enum MatchStep
{
    M_SETTLE,
    M_HUD,
    M_FRAMES,
    M_UNPROTECTED,
    M_KILL,
    M_OVER,
    M_DONE,
};

struct MatchRun
{
    int passes = 0;
    int frames = 0;
    int step = M_SETTLE;
    int stepStart = 0;
    float stepGameTime = 0.0f; // the match clock when this step began
    bool typed = false;
    std::string stopped;
    std::string capture; // the frame to read at the end of this pass's render
    std::vector<uint8_t> before, hud, frames_, over;
    bool hudDebug = false;
    bool statistics = false;
    bool listed = false;
    bool effectMapShown = false;
    bool effectMapHidden = false;
    int objects = 0;
    int othersAlive = -1;
    int result = -1;
    bool endFrame = false;
    bool playerAlive = false;
};
MatchRun g_match;

void MatchNext(int step)
{
    g_match.step = step;
    g_match.stepStart = g_match.frames;
    g_match.stepGameTime = GameTime;
    g_match.typed = false;
}

void MatchProbe()
{
    MatchRun& r = g_match;
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++r.passes;
    if (r.step == M_DONE || r.passes >= kDevMatchMaxPasses)
    {
        if (r.step != M_DONE && r.stopped.empty())
            r.stopped = "pass budget spent at step " + std::to_string(r.step);
        RequestQuit(params);
        return;
    }
    GameScreen* screen = GameScreen::GetInstance();
    GameMode* mode = GetCurrentGameMode();
    if (GetCurrentScreen() != screen || !screen->IsReady() || !mode)
        return;
    ++r.frames;
    const int inStep = r.frames - r.stepStart;
    // Spawn protection runs out on the match clock, whatever the frame rate: that wait is bounded in match time.
    const bool timedOut = r.step == M_UNPROTECTED ? GameTime - r.stepGameTime > kSpawnProtectionWait : inStep > kStepFrames;
    if (timedOut)
    {
        r.stopped = "step " + std::to_string(r.step) + " did not finish";
        MatchNext(M_DONE);
        return;
    }
    GameHUD* hud = mode->GetHud();
    switch (r.step)
    {
    case M_SETTLE:
        // The settle frames count from the end of the match's fade-in from black: a frame read under it is
        // darker as a whole, the ground's effect-map colours with it.
        if (GameRunSceneFading(GetScene()))
            r.stepStart = r.frames;
        else if (inStep == kSettleFrames)
            r.capture = "before";
        if (inStep > kSettleFrames && !r.before.empty())
            MatchNext(M_HUD);
        break;
    case M_HUD:
        if (!r.typed)
        {
            TypeConsoleLine("debug hud");
            r.typed = true;
        }
        r.hudDebug = hud && hud->GetDebugInfo();
        if (r.hudDebug && r.hud.empty() && r.capture.empty() && GLConsole::GetInstance() &&
            !GLConsole::GetInstance()->IsVisible())
            r.capture = "hud";
        if (!r.hud.empty())
            MatchNext(M_FRAMES);
        break;
    case M_FRAMES:
        if (!r.typed)
        {
            TypeConsoleLine("debug frames");
            TypeConsoleLine("list objects");
            TypeConsoleLine("debug fxmap");
            r.typed = true;
        }
        r.statistics = GetScene() && GetScene()->showStatistics;
        r.effectMapShown = mode->GetFxMap() && mode->GetFxMap()->IsPreviewShown();
        r.listed = ConsoleHasLine("----------------- Objects LIST");
        if (r.statistics && r.listed && r.effectMapShown && r.frames_.empty() && r.capture.empty() && GLConsole::GetInstance() &&
            !GLConsole::GetInstance()->IsVisible())
        {
            r.objects = 0;
            for (GameObject* object : mode->GetObjects())
                r.objects += object ? 1 : 0;
            r.capture = "frames";
        }
        if (!r.frames_.empty())
            MatchNext(M_UNPROTECTED);
        break;
    case M_UNPROTECTED:
    {
        // Every tank starts under spawn protection, and damage, the console's 10000000 too, does not reach a
        // protected tank: "kill all" is typed once the others' protection has run out.
        GameObject* player = mode->GetPlayerObject();
        bool protectedLeft = false;
        for (GameObject* object : mode->GetObjects())
            if (object && object != player && object->AsTank() && object->IsEnabledAndAlive() &&
                object->IsInvulnerable())
                protectedLeft = true;
        if (!protectedLeft)
            MatchNext(M_KILL);
        break;
    }
    case M_KILL:
        if (!r.typed)
        {
            TypeConsoleLine("debug fxmap");
            TypeConsoleLine("kill all");
            r.typed = true;
        }
        r.effectMapHidden = GetScene() && !GetScene()->world.terrainOverlay;
        if (mode->GetMatchState() == MATCH_STATE_OVER)
            MatchNext(M_OVER);
        break;
    case M_OVER:
    {
        GameObject* player = mode->GetPlayerObject();
        r.playerAlive = player && player->IsEnabledAndAlive();
        r.othersAlive = 0;
        for (GameObject* object : mode->GetObjects())
            if (object && object != player && object->AsTank() && object->IsEnabledAndAlive())
                ++r.othersAlive;
        auto* custom = dynamic_cast<GameModeCustom*>(mode);
        r.result = custom ? custom->GetResultCode() : -1;
        r.endFrame = custom && custom->GetShownFrame() != nullptr && IsOverlayFrameListed(custom->GetShownFrame());
        if (r.endFrame && inStep > 20 && r.over.empty() && r.capture.empty())
            r.capture = "over";
        if (!r.over.empty())
            MatchNext(M_DONE);
        break;
    }
    default: break;
    }
}

void MatchCapture()
{
    MatchRun& r = g_match;
    if (r.capture.empty())
        return;
    std::vector<uint8_t>& into = r.capture == "before" ? r.before
                                 : r.capture == "hud"  ? r.hud
                                 : r.capture == "frames" ? r.frames_
                                                         : r.over;
    GameRunReadFrame(into, kDevRunWidth, kDevRunHeight);
    r.capture.clear();
}

// --- the menus ----------------------------------------------------------------------------------------------

enum MenuStep
{
    U_WAIT_MENU,
    U_BADGES,
    U_PICK_LAYER,
    U_DRAG_DOWN,
    U_DRAG_MOVE,
    U_DRAG_UP,
    U_CHEATS,
    U_PICK_CARD,
    U_ADD,
    U_DONE,
};

struct MenuRun
{
    int passes = 0;
    int step = U_WAIT_MENU;
    int stepPasses = 0;
    bool typed = false;
    bool pointerCentred = false;
    std::string stopped;
    std::string capture;
    std::vector<uint8_t> badges, cheats;
    GameRunPress press;
    bool editorShown = false;
    bool layerPicked = false;
    int layerX0 = -1, layerY0 = -1, layerX1 = -1, layerY1 = -1;
    int dragX = 0, dragY = 0;
    bool browserShown = false;
    bool cardShown = false;
    int cardsBefore = -1, cardsAfter = -1;
};
MenuRun g_menu;

void MenuNext(int step)
{
    g_menu.step = step;
    g_menu.stepPasses = 0;
    g_menu.typed = false;
}

void ClickItem(const MenuItem* item)
{
    g_menu.press.Click(item->x + item->width / 2, item->y + item->height / 2, g_menu.passes);
}

void MenuProbe()
{
    MenuRun& s = g_menu;
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++s.passes;
    ++s.stepPasses;
    if (s.step == U_DONE || s.passes >= kDevMenuMaxPasses)
    {
        if (s.step != U_DONE && s.stopped.empty())
            s.stopped = "pass budget spent at step " + std::to_string(s.step);
        // The pointer back to the window's middle: left where the drag ended, it would turn the view of the
        // next run in this process (the mouse aims in a match).
        if (!s.pointerCentred)
            GameRunXdo("mousemove --window %1 " + std::to_string(kDevMenuWidth / 2) + " " +
                       std::to_string(kDevMenuHeight / 2));
        s.pointerCentred = true;
        RequestQuit(params);
        return;
    }
    s.press.Poll(s.passes);
    if (GameRunChooseOffline(s.press, s.passes))
        return;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    if (!m || GetCurrentScreen() != MenuScreen::GetInstance())
        return;
    const bool settled = s.stepPasses > 20 && !m->IsTransitionRunning() && s.press.pendingRelease.empty();
    BadgeEditFrame* editor = BadgeEditFrame::GetInstanceIfAny();
    CheatsMenuFrame* browser = CheatsMenuFrame::GetInstanceIfAny();
    switch (s.step)
    {
    case U_WAIT_MENU:
        if (settled && m->GetCurrentFrame() == MainMenuFrame::GetInstance())
            MenuNext(U_BADGES);
        break;
    case U_BADGES:
        if (!s.typed)
        {
            TypeConsoleLine("badges");
            s.typed = true;
        }
        if (settled && editor && m->GetCurrentFrame() == editor)
        {
            s.editorShown = true;
            for (LayerButton* button : editor->layerButtons)
                if (button && button->layer && button->layer == editor->badge.GetLayer(0) && button->visible)
                {
                    ClickItem(button);
                    MenuNext(U_PICK_LAYER);
                    break;
                }
        }
        break;
    case U_PICK_LAYER:
        if (settled && editor && editor->image && editor->image->selectedLayer == editor->badge.GetLayer(0))
        {
            s.layerPicked = true;
            s.layerX0 = editor->image->selectedLayer->x;
            s.layerY0 = editor->image->selectedLayer->y;
            int zl = 0, zt = 0, zw = 0, zh = 0;
            editor->image->GetZoomArea(&zl, &zt, &zw, &zh);
            s.dragX = editor->image->x + zl + zw / 2;
            s.dragY = editor->image->y + zt + zh / 2;
            GameRunXdo("mousemove --window %1 " + std::to_string(s.dragX) + " " + std::to_string(s.dragY));
            MenuNext(U_DRAG_DOWN);
        }
        break;
    case U_DRAG_DOWN:
        if (s.stepPasses == 5)
            GameRunXdo("mousedown 1");
        if (s.stepPasses == 15)
        {
            GameRunXdo("mousemove --window %1 " + std::to_string(s.dragX + 60) + " " + std::to_string(s.dragY + 30));
            MenuNext(U_DRAG_MOVE);
        }
        break;
    case U_DRAG_MOVE:
        if (s.stepPasses == 10)
        {
            GameRunXdo("mouseup 1");
            MenuNext(U_DRAG_UP);
        }
        break;
    case U_DRAG_UP:
        if (s.stepPasses == 10 && editor && editor->image && editor->image->selectedLayer)
        {
            s.layerX1 = editor->image->selectedLayer->x;
            s.layerY1 = editor->image->selectedLayer->y;
            s.capture = "badges";
        }
        if (!s.badges.empty())
            MenuNext(U_CHEATS);
        break;
    case U_CHEATS:
        if (!s.typed)
        {
            TypeConsoleLine("cheats");
            s.typed = true;
        }
        if (settled && browser && m->GetCurrentFrame() == browser)
        {
            s.browserShown = true;
            CheatsCategoryCardPanel* panel = browser->GetPanel(browser->selectedCategory);
            if (panel && panel->GetTileCount() > 0)
            {
                ClickItem(panel->GetTile(0));
                MenuNext(U_PICK_CARD);
            }
        }
        break;
    case U_PICK_CARD:
        if (settled && browser && browser->details && browser->details->GetCard())
        {
            s.cardShown = true;
            s.cardsBefore = KelvoInventory::Get().GetCardCount();
            ClickItem(browser->details->addButton);
            MenuNext(U_ADD);
        }
        break;
    case U_ADD:
        if (settled && s.stepPasses > 30)
        {
            s.cardsAfter = KelvoInventory::Get().GetCardCount();
            s.capture = "cheats";
        }
        if (!s.cheats.empty())
            MenuNext(U_DONE);
        break;
    default: break;
    }
    if (s.stepPasses > 600 && s.step != U_DONE)
    {
        s.stopped = "step " + std::to_string(s.step) + " did not finish";
        MenuNext(U_DONE);
    }
}

void MenuCapture()
{
    MenuRun& s = g_menu;
    if (s.capture.empty())
        return;
    GameRunReadFrame(s.capture == "badges" ? s.badges : s.cheats, kDevMenuWidth, kDevMenuHeight);
    s.capture.clear();
}

} // namespace

TEST(DeveloperConsoleRun, DebugWordsListAndKillAllInALastManStandingMatch)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    g_match = MatchRun{};
    setenv("KORVANE_START_MAP", "sample_skirmish", 1);
    setenv("KORVANE_START_MODE", "9", 1);
    const GameRunResult run = RunGameForTest("424391", kDevRunWidth, kDevRunHeight, &MatchProbe, &MatchCapture);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    // The switches the typed words turned on live for the process: the runs after this one read the HUD's
    // markers and the frame without them.
    DebugGraphicUtils::Instance()->hudAllEnemies = 0;
    if (Scene* scene = GetScene())
        scene->showStatistics = false;
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(g_match.stopped, "");
    GameRunSaveShot(run.buildDir, kDevRunWidth, kDevRunHeight, "dev_console_before.png", g_match.before);
    GameRunSaveShot(run.buildDir, kDevRunWidth, kDevRunHeight, "dev_console_hud.png", g_match.hud);
    GameRunSaveShot(run.buildDir, kDevRunWidth, kDevRunHeight, "dev_console_frames.png", g_match.frames_);
    GameRunSaveShot(run.buildDir, kDevRunWidth, kDevRunHeight, "dev_console_over.png", g_match.over);

    // "debug hud": four lines of light text at the lower left that were not there before.
    EXPECT_TRUE(g_match.hudDebug);
    ASSERT_FALSE(g_match.before.empty());
    ASSERT_FALSE(g_match.hud.empty());
    const int foot0 = kDevRunHeight * 3 / 4, foot1 = kDevRunHeight;
    const int hudText = TextPixels(g_match.hud, kDevRunWidth, kDevRunHeight, foot0, foot1, kDevRunWidth / 3);
    const int plain = TextPixels(g_match.before, kDevRunWidth, kDevRunHeight, foot0, foot1, kDevRunWidth / 3);
    EXPECT_GT(hudText, plain + 150) << "the tank's figures at the lower left";

    // "debug frames" and "list objects".
    EXPECT_TRUE(g_match.statistics);
    EXPECT_TRUE(g_match.listed);
    EXPECT_GE(g_match.objects, 10) << "ten tanks at least";
    ASSERT_FALSE(g_match.frames_.empty());
    // The statistics' lines run down from two thirds of the height; their first six, above the tank's figures.
    const int stats0 = kDevRunHeight * 2 / 3 - 4, stats1 = kDevRunHeight * 5 / 6;
    const int statsText = TextPixels(g_match.frames_, kDevRunWidth, kDevRunHeight, stats0, stats1, kDevRunWidth / 3);
    const int statsBefore = TextPixels(g_match.hud, kDevRunWidth, kDevRunHeight, stats0, stats1, kDevRunWidth / 3);
    EXPECT_GT(statsText, statsBefore + 150) << "the statistics at the left edge, two thirds down";

    // "debug fxmap": the ground takes the effect map's colours, and a second "debug fxmap" takes them away.
    EXPECT_TRUE(g_match.effectMapShown);
    EXPECT_GT(GroundKindPixels(g_match.frames_, kDevRunWidth, kDevRunHeight),
              GroundKindPixels(g_match.hud, kDevRunWidth, kDevRunHeight) + kDevRunWidth * kDevRunHeight / 20)
        << "the ground in its kinds' colours";
    EXPECT_TRUE(g_match.effectMapHidden);

    // "kill all": every other tank gone, the player standing, the match won, its end frame shown.
    EXPECT_EQ(g_match.othersAlive, 0);
    EXPECT_TRUE(g_match.playerAlive);
    EXPECT_EQ(g_match.result, KELVO_RESULT_WON);
    EXPECT_TRUE(g_match.endFrame);
    EXPECT_FALSE(g_match.over.empty());
}

TEST(DeveloperConsoleRun, BadgesDragsALayerAndCheatsAddsACardOffline)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    if (!GetDeveloperConsoleCommands().cheats || !GetDeveloperConsoleCommands().badges)
        GTEST_SKIP() << "a build without the developer library (KORVANE_DEVELOPER off)";
    g_menu = MenuRun{};
    const GameRunResult run = RunGameForTest("424392", kDevMenuWidth, kDevMenuHeight, &MenuProbe, &MenuCapture);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(g_menu.stopped, "");
    GameRunSaveShot(run.buildDir, kDevMenuWidth, kDevMenuHeight, "dev_console_badges.png", g_menu.badges);
    GameRunSaveShot(run.buildDir, kDevMenuWidth, kDevMenuHeight, "dev_console_cheats.png", g_menu.cheats);

    EXPECT_TRUE(g_menu.editorShown) << "\"badges\" opens the badge editor";
    EXPECT_TRUE(g_menu.layerPicked);
    // Dragged right and down: the stored place grows in both (half the zoomed view's pixels per unit or less).
    EXPECT_GT(g_menu.layerX1, g_menu.layerX0);
    EXPECT_GT(g_menu.layerY1, g_menu.layerY0);
    EXPECT_FALSE(g_menu.badges.empty());
    if (!g_menu.badges.empty())
    {
        EXPECT_GT(GameRunCountColours(g_menu.badges), 30);
    }

    EXPECT_TRUE(g_menu.browserShown) << "\"cheats\" opens the card browser";
    EXPECT_TRUE(g_menu.cardShown);
    EXPECT_EQ(g_menu.cardsAfter, g_menu.cardsBefore + 1) << "offline, the card joins the inventory";
    EXPECT_FALSE(g_menu.cheats.empty());
}
