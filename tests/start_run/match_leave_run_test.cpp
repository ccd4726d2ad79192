// The running game under Xvfb, started into a last-man-standing match on the sample skirmish: the match's
// loading screen shows its picture and a growing bar; Escape (sent through the X server) brings up the pause
// frame over a frozen match; a click on its leave button shows the menu loading screen and then the main menu,
// and the process runs on until it is asked to quit. Frames go to build/test_screens.
#include "Game/Screens/GameLoadingScreen.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Game/Screens/PauseScreen.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MatchMenuFrames.h"
#include "SDK/GameGeneric/ScreenMetrics.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kLeaveRunWidth = 1280;
constexpr int kLeaveRunHeight = 720;
constexpr const char* kLeaveRunUser = "424280";

enum LeaveRunStep
{
    LEAVE_LOADING,     // the match loads: two frames of the loading screen
    LEAVE_MATCH,       // the match runs; Escape is sent
    LEAVE_PAUSED,      // the pause frame is up: two frames a second apart
    LEAVE_CLICKED,     // the leave button was clicked
    LEAVE_MENU_LOAD,   // the menu loading screen is current
    LEAVE_MAIN_MENU,   // the main menu is shown
    LEAVE_DONE,
};

struct LeaveRun
{
    int step = LEAVE_LOADING;
    int passes = 0;
    int stepPasses = 0;
    int matchFrames = 0;
    double pausedAt = 0.0;
    std::vector<float> loadingProgress; // at the two loading captures
    bool captureNow = false;
    std::vector<uint8_t>* captureInto = nullptr;
    std::vector<uint8_t> loadingA, loadingB, pausedA, pausedB, menuLoading, mainMenu;
    bool gamePausedUnder = false;
    bool menuLoadingSeen = false;
    bool mainMenuButtonsShown = false;
    std::string pendingRelease;
    int releaseAtPass = 0;
    std::vector<std::string> journal;
};
LeaveRun g_leave;

void LeaveRunNext(const char* what)
{
    g_leave.journal.push_back(what);
    ++g_leave.step;
    g_leave.stepPasses = 0;
}

void LeaveRunCaptureInto(std::vector<uint8_t>& into)
{
    g_leave.captureInto = &into;
}

void LeaveRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    LeaveRun& r = g_leave;
    ++r.passes;
    ++r.stepPasses;
    if (!r.pendingRelease.empty() && r.passes >= r.releaseAtPass)
    {
        GameRunXdo(r.pendingRelease, true);
        r.pendingRelease.clear();
    }
    // Back from the match the menus open on the login choice (nothing chose how to play before).
    static GameRunPress loginPress;
    loginPress.Poll(r.passes);
    if (GameRunChooseOffline(loginPress, r.passes))
        return;
    GameScreen* game = GameScreen::GetInstance();
    GameLoadingScreen* loading = GameLoadingScreen::GetInstance();
    switch (r.step)
    {
    case LEAVE_LOADING:
        if (GetCurrentScreen() == loading && !r.captureInto)
        {
            const float p = loading->GetProgress();
            // One frame early in the loading and one once the mode's own steps are well along.
            if ((r.loadingProgress.empty() && p > 0.0f) || (r.loadingProgress.size() == 1 && p >= 0.6f && p < 1.0f))
            {
                r.loadingProgress.push_back(p);
                LeaveRunCaptureInto(r.loadingProgress.size() == 1 ? r.loadingA : r.loadingB);
            }
        }
        if (GetCurrentScreen() == game && game->IsReady())
            LeaveRunNext("match");
        break;
    case LEAVE_MATCH:
        ++r.matchFrames;
        if (r.matchFrames == 30)
            GameRunXdo("key Escape", true);
        if (GetOverlayScreen() == PauseScreen::GetInstance())
        {
            r.pausedAt = double(r.passes);
            LeaveRunNext("paused");
        }
        break;
    case LEAVE_PAUSED:
        if (r.stepPasses == 10)
            LeaveRunCaptureInto(r.pausedA);
        // A second later at the paced 60 frames a second.
        if (r.stepPasses == 70)
        {
            r.gamePausedUnder = game->paused;
            LeaveRunCaptureInto(r.pausedB);
        }
        if (r.stepPasses == 80)
        {
            auto* frame = dynamic_cast<IngamePauseMenuFrame*>(GetPauseFrame());
            if (frame && frame->leaveButton)
            {
                const SpriteButton* b = frame->leaveButton;
                GameRunXdo("mousemove --window %1 " + std::to_string(b->x + b->width / 2) + " " +
                               std::to_string(b->y + b->height / 2) + " mousedown 1",
                           true);
                r.pendingRelease = "mouseup 1";
                r.releaseAtPass = r.passes + 4;
                LeaveRunNext("clicked");
            }
        }
        break;
    case LEAVE_CLICKED:
        if (GetCurrentScreen() == MenuLoadingScreen::GetInstance())
        {
            r.menuLoadingSeen = true;
            LeaveRunCaptureInto(r.menuLoading);
            LeaveRunNext("menu loading");
        }
        break;
    case LEAVE_MENU_LOAD:
    {
        MenuManager* m = MenuManager::GetInstanceIfAny();
        MainMenuFrame* menu = MainMenuFrame::GetInstance();
        if (GetCurrentScreen() == MenuScreen::GetInstance() && m && m->GetCurrentFrame() == menu &&
            !m->IsTransitionRunning() && r.stepPasses > 30)
        {
            r.mainMenuButtonsShown = menu->singlePlayerButton && menu->settingsButton && menu->quitButton &&
                                     menu->singlePlayerButton->visible && menu->settingsButton->visible &&
                                     menu->quitButton->visible;
            LeaveRunCaptureInto(r.mainMenu);
            LeaveRunNext("main menu");
        }
        break;
    }
    case LEAVE_MAIN_MENU:
        if (!r.captureInto)
            LeaveRunNext("done");
        break;
    default: break;
    }
    // A bound on the whole run: about 40 seconds at the paced rate.
    if (r.step == LEAVE_DONE || r.passes >= 2400)
        RequestQuit(params);
}

void LeaveRunCapture()
{
    if (!g_leave.captureInto)
        return;
    GameRunReadFrame(*g_leave.captureInto, kLeaveRunWidth, kLeaveRunHeight);
    g_leave.captureInto = nullptr;
}

void LeaveRunSave(const std::filesystem::path& path, const std::vector<uint8_t>& rgba)
{
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png(path.c_str(), kLeaveRunWidth, kLeaveRunHeight, 4, rgba.data(), kLeaveRunWidth * 4), 0);
    stbi_flip_vertically_on_write(0);
}

int DistinctColours(const std::vector<uint8_t>& rgba)
{
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < rgba.size() && colours.size() < 4096; i += 4 * 7)
        colours.insert(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
    return int(colours.size());
}

// Pixels of the bar's light yellow fill in one row (GL rows from the bottom).
int BarFill(const std::vector<uint8_t>& rgba, int row)
{
    int count = 0;
    for (int x = 0; x < kLeaveRunWidth && !rgba.empty(); ++x)
    {
        const uint8_t* p = &rgba[(size_t(row) * kLeaveRunWidth + x) * 4];
        count += (p[0] > 200 && p[1] > 170 && p[2] < 100) ? 1 : 0;
    }
    return count;
}

// The pixels of a rectangle (GL rows from the bottom) equal in both frames.
bool SameRegion(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int x0, int y0, int w, int h)
{
    if (a.size() != b.size() || a.empty())
        return false;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            for (int c = 0; c < 3; ++c)
            {
                const size_t i = (size_t(y) * kLeaveRunWidth + x) * 4 + c;
                if (a[i] != b[i])
                    return false;
            }
    return true;
}
} // namespace

TEST(MatchLeaveRun, EscapePausesTheMatchAndItsLeaveButtonReturnsToTheMainMenu)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    setenv("KORVANE_START_MAP", "sample_skirmish", 1);
    setenv("KORVANE_START_MODE", "9", 1);
    const GameRunResult run =
        RunGameForTest(kLeaveRunUser, kLeaveRunWidth, kLeaveRunHeight, &LeaveRunProbe, &LeaveRunCapture, true);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    const std::filesystem::path userFolder = run.buildDir / "save" / kLeaveRunUser;
    std::string log;
    {
        std::ifstream in(userFolder / "korvane.log", std::ios::binary);
        log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const bool settingsSaved = std::filesystem::exists(userFolder / "zq_settings.bin");
    std::error_code ec;
    std::filesystem::remove_all(userFolder, ec);

    std::string journal;
    for (const std::string& j : g_leave.journal)
        journal += j + "; ";
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(g_leave.step, LEAVE_DONE) << "reached: " << journal << " passes " << g_leave.passes;
    // The loading screen: a picture, and a bar that grew between its two frames.
    ASSERT_EQ(g_leave.loadingProgress.size(), 2u);
    EXPECT_GT(g_leave.loadingProgress[1], g_leave.loadingProgress[0]);
    EXPECT_GE(DistinctColours(g_leave.loadingA), 8);
    // The bar's rows (the plain bar without the menu sheet: 88% down the screen, 2.5% high), counted from the
    // bottom as GL reads them; its fill is longer in the second frame.
    const int barTop = kLeaveRunHeight - int(kLeaveRunHeight * 0.905f);
    const int barRows = int(kLeaveRunHeight * 0.025f) - 2;
    EXPECT_GT(BarFill(g_leave.loadingB, barTop + barRows / 2), BarFill(g_leave.loadingA, barTop + barRows / 2))
        << "the bar grows";
    // Paused: the match under the frame stands still (the left margin, beside the frame's column).
    EXPECT_TRUE(g_leave.gamePausedUnder);
    EXPECT_TRUE(SameRegion(g_leave.pausedA, g_leave.pausedB, 0, kLeaveRunHeight / 4, kLeaveRunWidth / 5,
                           kLeaveRunHeight / 2));
    EXPECT_TRUE(g_leave.menuLoadingSeen);
    EXPECT_GE(DistinctColours(g_leave.mainMenu), 16);
    EXPECT_TRUE(g_leave.mainMenuButtonsShown);
    EXPECT_TRUE(settingsSaved);
    EXPECT_EQ(log.find("gamemode not specified."), std::string::npos);

    std::filesystem::create_directories(run.buildDir / "test_screens");
    const struct
    {
        const char* name;
        const std::vector<uint8_t>* rgba;
    } shots[] = {{"match_leave_loading_a.png", &g_leave.loadingA}, {"match_leave_loading_b.png", &g_leave.loadingB},
                 {"match_leave_paused.png", &g_leave.pausedB},     {"match_leave_menu_loading.png", &g_leave.menuLoading},
                 {"match_leave_main_menu.png", &g_leave.mainMenu}};
    for (const auto& shot : shots)
        if (!shot.rgba->empty())
            LeaveRunSave(run.buildDir / "test_screens" / shot.name, *shot.rgba);
}
