// The running game under Xvfb, started into a last-man-standing match on the sample skirmish: Tab (the score
// key, sent through the X server) shows the score table over the running match; the console's "finish" ends
// the match, a click on the end frame's leave button opens the result frame, whose rows count up (a frame in
// each phase); a level-up reward handed to it shows the level-up frame, whose three covers open on clicks and
// bring OK; a key then leaves the results for the main menu. Frames go to build/test_screens.
#include "Game/Configs/CardDataCfg.h"
#include "Game/Screens/DebugCommand.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Game/Screens/PauseScreen.h"
#include "Menus/CustomControls/UIScorePanel.h"
#include "Menus/LevelUpMenuFrame.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MatchMenuFrames.h"
#include "Menus/ResultMenuFrame.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/OverlayFrames.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/sprite/SpriteFXPSystem.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace
{
constexpr int kResultsRunWidth = 1280;
constexpr int kResultsRunHeight = 720;
constexpr const char* kResultsRunUser = "424285";

enum ResultsRunStep
{
    RESULTS_LOADING,  // the match loads
    RESULTS_MATCH,    // the match runs; Tab goes down
    RESULTS_SCORES,   // the score table is drawn over the match; Tab comes up
    RESULTS_FINISH,   // "finish": the end frame comes up
    RESULTS_CLICKED,  // the leave button was clicked: the result frame counts
    RESULTS_LEVEL_UP, // the level-up frame: covers opened one by one, then OK
    RESULTS_COUNTED,  // back on the result frame: a key leaves
    RESULTS_MENUS,    // the menu loading and the main menu
    RESULTS_DONE,
};

struct ResultsRun
{
    int step = RESULTS_LOADING;
    int passes = 0;
    int stepPasses = 0;
    GameRunPress press;
    std::vector<uint8_t>* captureInto = nullptr;
    std::vector<uint8_t> scores, counting, counted, levelUp, revealed;
    int scoreRows = 0;
    // The score rows wholly inside the list when the table was captured (pixels, origin top left).
    struct RowPlace
    {
        int x, y, w, h;
        bool own, tankView;
    };
    std::vector<RowPlace> rowPlaces;
    bool scoreFrameListed = false;
    bool resultFrameShown = false;
    int phaseTwoRows = -1;
    int covers = 0;
    bool okShown = false;
    int burstSystems = 0;
    bool menuLoadingSeen = false;
    bool mainMenuShown = false;
    std::vector<std::string> journal;
};
ResultsRun g_results;

void Next(const char* what)
{
    g_results.journal.push_back(what);
    ++g_results.step;
    g_results.stepPasses = 0;
}

void ClickItem(const MenuItem* item)
{
    g_results.press.Click(item->x + item->width / 2, item->y + item->height / 2, g_results.passes);
}

void ResultsRunProbe()
{
    if (!GetMainWindowParams())
        return;
    ResultsRun& r = g_results;
    ++r.passes;
    ++r.stepPasses;
    r.press.Poll(r.passes);
    // Back at the menus, a run with no sign-in stored is asked for one first.
    if (GameRunChooseOffline(r.press, r.passes))
        return;
    GameScreen* game = GameScreen::GetInstance();
    MenuManager* manager = MenuManager::GetInstanceIfAny();
    switch (r.step)
    {
    case RESULTS_LOADING:
        if (GetCurrentScreen() == game && game->IsReady() && GetCurrentGameMode() &&
            GetCurrentGameMode()->GetMatchState() == MATCH_STATE_RUNNING)
            Next("match");
        break;
    case RESULTS_MATCH:
        if (r.stepPasses == 40)
        {
            GameRunXdo("keydown Tab", true);
            Next("tab down");
        }
        break;
    case RESULTS_SCORES:
    {
        SkirmishMenuFrame* frame = SkirmishMenuFrame::GetInstance();
        // The rows are translucent over the running match: a burning wreck or a brick wall behind a row
        // turned its blue brown. The match is held under the scene's black fade while the table is judged,
        // so that the rows' own colours are what the frame shows.
        // (The controls wait for a fade to fall, so it is laid over once the table is up.)
        Scene* scene = GetScene();
        if (IsOverlayFrameListed(frame) && scene && r.scores.empty() && r.stepPasses > 10)
        {
            scene->fadeTimer = scene->fadeDuration;
            scene->fadeRate = 0.0f;
        }
        if (IsOverlayFrameListed(frame) && r.stepPasses > 20 && !r.captureInto && r.scores.empty())
        {
            r.scoreFrameListed = true;
            r.scoreRows = frame->scorePanel ? frame->scorePanel->GetRowCount() : 0;
            for (int i = 0; i < r.scoreRows; ++i)
            {
                const UIScoreItem* row = frame->scorePanel->GetRow(i);
                const MenuContainer* list = frame->scorePanel->list;
                if (row && row->visible && row->y >= list->y && row->y + row->height <= list->y + list->height)
                    r.rowPlaces.push_back({row->x, row->y, row->width, row->height, row->IsLocalPlayerRow(),
                                           row->tank != nullptr && frame->scorePanel->drawTankViews});
            }
            r.captureInto = &r.scores;
        }
        if (!r.scores.empty() || r.stepPasses > 200)
        {
            if (Scene* scene = GetScene())
            {
                scene->fadeTimer = 0.0f;
                scene->fadeRate = -1.0f;
            }
            GameRunXdo("keyup Tab", true);
            Next("tab up");
        }
        break;
    }
    case RESULTS_FINISH:
        if (r.stepPasses == 10)
        {
            std::vector<std::string> words;
            FinishCommand(&words);
        }
        if (r.stepPasses > 10 && GetOverlayScreen() == PauseScreen::GetInstance() && r.press.pendingRelease.empty())
            if (auto* frame = dynamic_cast<IngamePauseMenuFrame*>(GetPauseFrame()); frame && frame->leaveButton &&
                                                                                 manager && manager->GetCurrentFrame() == frame &&
                                                                                 r.stepPasses > 40)
            {
                ClickItem(frame->leaveButton);
                Next("leave clicked");
            }
        break;
    case RESULTS_CLICKED:
    {
        ResultMenuFrame* results = ResultMenuFrame::GetInstanceIfAny();
        if (!results || !manager || manager->GetCurrentFrame() != results)
            break;
        r.resultFrameShown = true;
        if (results->phase == 2 && r.counting.empty() && !r.captureInto && results->pointsPanel->rowsRevealed >= 2)
        {
            r.phaseTwoRows = results->pointsPanel->rowsRevealed;
            r.captureInto = &r.counting;
        }
        if (results->phase == 3 && r.counted.empty() && !r.captureInto && r.stepPasses > 5)
            r.captureInto = &r.counted;
        if (!r.counted.empty())
        {
            LevelUpReward reward;
            reward.level = 7;
            reward.currency = 1500;
            if (CardDataMgr::GetInstance().GetCount() > 0)
                reward.cardId = CardDataMgr::GetInstance().At(0)->id;
            std::ifstream in("data/configs/samples/sample_medium.stack", std::ios::binary);
            reward.build.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            if (reward.build.empty())
                reward.build = "sample";
            results->OnLevelUpReward(&reward);
            Next("reward");
        }
        break;
    }
    case RESULTS_LEVEL_UP:
    {
        LevelUpMenuFrame* levelUp = LevelUpMenuFrame::GetInstanceIfAny();
        if (!levelUp || !manager || manager->GetOverlayFrame() != levelUp)
            break;
        if (r.stepPasses == 60)
            r.captureInto = &r.levelUp;
        if (r.stepPasses < 70 || !r.press.pendingRelease.empty() || r.stepPasses % 15 != 0)
            break;
        SpriteButton* covers[] = {levelUp->cardCover, levelUp->currencyCover, levelUp->buildCover};
        for (SpriteButton* cover : covers)
            if (cover->visible)
            {
                ClickItem(cover);
                ++r.covers;
                return;
            }
        if (levelUp->okButton->visible && r.revealed.empty() && !r.captureInto)
        {
            r.okShown = true;
            r.burstSystems = SpriteFXPSystem::GetCount();
            r.captureInto = &r.revealed;
            return;
        }
        if (!r.revealed.empty())
        {
            ClickItem(levelUp->okButton);
            Next("ok");
        }
        break;
    }
    case RESULTS_COUNTED:
        if (manager && !manager->GetOverlayFrame() && r.stepPasses > 20 && r.press.pendingRelease.empty())
        {
            r.press.Key("space", r.passes);
            Next("key");
        }
        break;
    case RESULTS_MENUS:
        if (GetCurrentScreen() == MenuLoadingScreen::GetInstance())
            r.menuLoadingSeen = true;
        if (GetCurrentScreen() == MenuScreen::GetInstance() && manager &&
            manager->GetCurrentFrame() == MainMenuFrame::GetInstance() && !manager->IsTransitionRunning())
        {
            r.mainMenuShown = true;
            Next("main menu");
        }
        break;
    default: break;
    }
    if (r.step == RESULTS_DONE || r.passes >= 3600)
        RequestQuit(GetMainWindowParams());
}

void ResultsRunCapture()
{
    if (!g_results.captureInto)
        return;
    GameRunReadFrame(*g_results.captureInto, kResultsRunWidth, kResultsRunHeight);
    g_results.captureInto = nullptr;
}

// Mean colour of a rectangle of a frame read back (rows from the bottom), given from the top left, and the
// share of its pixels that are near white.
struct StripLook
{
    double r = 0, g = 0, b = 0, white = 0;
};
StripLook LookAt(const std::vector<uint8_t>& rgba, int x0, int y0, int w, int h)
{
    StripLook look;
    long n = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
        {
            if (x < 0 || y < 0 || x >= kResultsRunWidth || y >= kResultsRunHeight)
                continue;
            const uint8_t* p = &rgba[(size_t(kResultsRunHeight - 1 - y) * kResultsRunWidth + size_t(x)) * 4];
            look.r += p[0];
            look.g += p[1];
            look.b += p[2];
            look.white += p[0] > 200 && p[1] > 200 && p[2] > 200;
            ++n;
        }
    if (n)
    {
        look.r /= double(n);
        look.g /= double(n);
        look.b /= double(n);
        look.white /= double(n);
    }
    return look;
}

int DistinctColours(const std::vector<uint8_t>& rgba)
{
    std::set<uint32_t> colours;
    for (size_t i = 0; i + 3 < rgba.size() && colours.size() < 4096; i += 4 * 7)
        colours.insert(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
    return int(colours.size());
}
} // namespace

TEST(ResultsRun, TheScoreTableTheResultsAndALevelUpOnTheWayBackToTheMenus)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    setenv("KORVANE_START_MAP", "sample_skirmish", 1);
    setenv("KORVANE_START_MODE", "9", 1);
    const GameRunResult run =
        RunGameForTest(kResultsRunUser, kResultsRunWidth, kResultsRunHeight, &ResultsRunProbe, &ResultsRunCapture);
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");

    std::string journal;
    for (const std::string& j : g_results.journal)
        journal += j + "; ";
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(g_results.step, RESULTS_DONE) << "reached: " << journal << " passes " << g_results.passes;
    EXPECT_TRUE(g_results.scoreFrameListed);
    EXPECT_GE(g_results.scoreRows, 2);
    EXPECT_GE(DistinctColours(g_results.scores), 16);
    // Every row keeps its bar's colour, those after a tank view too (a view drawn between two rows once left
    // the next bars untextured white): blue rows, the player's green, on a strip clear of texts and views.
    // Some view shows its tank: its pixels stray from the bar's colour.
    ASSERT_FALSE(g_results.scores.empty());
    EXPECT_GE(g_results.rowPlaces.size(), 2u);
    int views = 0, viewsShowingATank = 0;
    for (size_t i = 0; i < g_results.rowPlaces.size(); ++i)
    {
        const ResultsRun::RowPlace& row = g_results.rowPlaces[i];
        SCOPED_TRACE("row " + std::to_string(i));
        // Right of the frags and deaths, left of the points, on the lower line (the names use the upper one).
        const StripLook bar =
            LookAt(g_results.scores, row.x + row.w * 58 / 100, row.y + row.h * 65 / 100, row.w * 14 / 100, row.h / 5);
        EXPECT_LT(bar.white, 0.05);
        if (row.own)
            EXPECT_GT(bar.g, bar.r + 10.0);
        else
            EXPECT_GT(bar.b, bar.r + 10.0);
        if (!row.tankView)
            continue;
        ++views;
        const int viewW = 2 * row.h;
        long stray = 0;
        for (int y = row.y + 2; y < row.y + row.h - 2; y += 2)
            for (int x = row.x + row.w - viewW + 16; x < row.x + row.w - 2; x += 2) // clear of the points
            {
                const StripLook p = LookAt(g_results.scores, x, y, 1, 1);
                stray += std::abs(p.r - bar.r) + std::abs(p.g - bar.g) + std::abs(p.b - bar.b) > 90.0;
            }
        viewsShowingATank += stray > 20;
    }
    EXPECT_GE(views, 1);
    EXPECT_GE(viewsShowingATank, 1);
    EXPECT_TRUE(g_results.resultFrameShown);
    EXPECT_GE(g_results.phaseTwoRows, 2);
    EXPECT_GE(g_results.covers, 2) << "the currency and the build, and the card when the data has one";
    EXPECT_TRUE(g_results.okShown);
    EXPECT_TRUE(g_results.mainMenuShown);

    std::filesystem::create_directories(run.buildDir / "test_screens");
    const struct
    {
        const char* name;
        const std::vector<uint8_t>* rgba;
    } shots[] = {{"results_score_table.png", &g_results.scores},
                 {"results_counting.png", &g_results.counting},
                 {"results_counted.png", &g_results.counted},
                 {"results_level_up.png", &g_results.levelUp},
                 {"results_level_up_revealed.png", &g_results.revealed}};
    stbi_flip_vertically_on_write(1);
    for (const auto& shot : shots)
    {
        if (!shot.rgba->empty())
        {
            EXPECT_NE(stbi_write_png((run.buildDir / "test_screens" / shot.name).c_str(), kResultsRunWidth,
                                     kResultsRunHeight, 4, shot.rgba->data(), kResultsRunWidth * 4),
                      0);
        }
    }
    stbi_flip_vertically_on_write(0);
}
