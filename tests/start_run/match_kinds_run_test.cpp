// The running game under Xvfb from a fresh save, through every kind of match the menus offer, one after the
// other in one run: from the campaign page the tutorial and the mission "sample_c1", from the drills page the
// first drill, from the quick-match page each of its five modes on the sample skirmish. Each start goes
// through the page's own start (its offline question answered OK) and GameScreen::StartGame; the match runs
// its kind with a scene of its own (the hangar is gone), and once left the menus come back on the page the
// match was started from, with the hangar loaded again. No toolkit fault is reported on the way.
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameModes/GameModeMenu.h"
#include "Game/PlayerData/Settings.h"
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
#include "SDK/utils/Debug.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
constexpr int kKindsRunWidth = 480;
constexpr int kKindsRunHeight = 270;
constexpr const char* kKindsRunUser = "424291";
constexpr int kKindsRunMatchFrames = 20; // frames of each match before it is left

enum KindsRunPage
{
    PAGE_CAMPAIGN,
    PAGE_DRILLS,
    PAGE_PLAY,
};

struct KindsRunCase
{
    const char* name;
    KindsRunPage page;
    int kind;            // the match kind expected
    const char* mission; // campaign: the mission's list name; null: the first button
};

const KindsRunCase kKindsRunCases[] = {
    {"tutorial", PAGE_CAMPAIGN, 15, nullptr}, // the page's first button
    {"campaign mission", PAGE_CAMPAIGN, 2, "sample_c1"},
    {"drill", PAGE_DRILLS, 11, nullptr},
    {"king of the hill", PAGE_PLAY, 5, nullptr},
    {"capture the base", PAGE_PLAY, 6, nullptr},
    {"team deathmatch", PAGE_PLAY, 4, nullptr},
    {"team last man standing", PAGE_PLAY, 10, nullptr},
    {"free roam", PAGE_PLAY, 8, nullptr},
};
constexpr int kKindsRunCount = int(sizeof(kKindsRunCases) / sizeof(kKindsRunCases[0]));

enum KindsRunStep
{
    KRUN_MENUS,   // the menus settled: the page is shown
    KRUN_PAGE,    // the page settled: its start is pressed
    KRUN_LOADING, // the offline question answered; the match loads
    KRUN_MATCH,   // the match runs; it is left after a few frames
    KRUN_BACK,    // the menus load again
};

struct KindsRunResult
{
    bool started = false;
    int kind = -1;
    bool matchOwnScene = false; // the match drew with a scene that is not the hangar's
    bool backOnPage = false;
    bool hangarAgain = false;
};

struct KindsRun
{
    int index = 0;
    int step = KRUN_MENUS;
    int passes = 0;
    int stepPasses = 0;
    int matchFrames = 0;
    bool finished = false;
    bool aborted = false;
    KindsRunResult results[kKindsRunCount];
    std::vector<std::string> journal;
    GameRunPress press;
};
KindsRun g_krun;
int g_krunPanelFaults = 0;
int g_krunOtherAsserts = 0;

int KindsRunAssertAnswer(const char* text, const char*)
{
    if (text && std::strstr(text, "MenuPanel"))
        ++g_krunPanelFaults;
    else
        ++g_krunOtherAsserts;
    return ASSERT_ANSWER_CONTINUE;
}

void KindsRunNext(int step, const char* what)
{
    g_krun.journal.push_back(std::string(kKindsRunCases[g_krun.index].name) + ": " + what);
    g_krun.step = step;
    g_krun.stepPasses = 0;
}

MenuFrame* KindsRunPageFrame(KindsRunPage page)
{
    switch (page)
    {
    case PAGE_CAMPAIGN: return CampaignMenuFrame::GetInstance();
    case PAGE_DRILLS: return DrillsMenuFrame::GetInstance();
    case PAGE_PLAY: return PlayMenuFrame::GetInstance();
    }
    return nullptr;
}

bool KindsRunSettled(MenuManager* m)
{
    return m && m->GetCurrentFrame() && !m->IsTransitionRunning() && !m->IsAlertOpen() && g_krun.stepPasses > 10;
}

// Chooses the case's entry on its page and presses the page's own start; false when the page lacks it.
bool KindsRunPressStart(const KindsRunCase& c)
{
    switch (c.page)
    {
    case PAGE_CAMPAIGN:
    {
        CampaignMenuFrame* page = CampaignMenuFrame::GetInstance();
        for (int i = 0; i < page->missionButtons.Length(); ++i)
        {
            const char* name = MissionList::GetInstance().GetName(page->missionButtons[i]->itemId);
            if (c.mission ? name && std::strcmp(name, c.mission) == 0 : i == 0)
            {
                // A fresh save keeps the tutorial's entry locked (alert 432): the run plays a player who has
                // reached it.
                const int unlock = page->missionButtons[i]->missionIndex;
                if (unlock >= 0 && unlock < UNLOCK_MISSION_COUNT && GetSettings().unlocks.missionUnlocks[unlock] < 1)
                    GetSettings().unlocks.missionUnlocks[unlock] = 1;
                page->Select(i);
                page->StartSelected();
                return true;
            }
        }
        return false;
    }
    case PAGE_DRILLS:
        DrillsMenuFrame::GetInstance()->PlaySelectedDrill();
        return true;
    case PAGE_PLAY:
    {
        PlayMenuFrame* page = PlayMenuFrame::GetInstance();
        int map = -1;
        for (int i = 0; i < page->mapButtons.Length(); ++i)
        {
            const MapInfoCfg* entry = MissionList::GetInstance().Get(page->mapButtons[i]->itemId);
            if (entry && entry->edt && std::strcmp(entry->edt, "sample_skirmish") == 0)
                map = i;
        }
        GameModeButton* mode = nullptr;
        for (GameModeButton* button : page->modeButtons)
            if (button->modeKind == c.kind)
                mode = button;
        if (map < 0 || !mode)
            return false;
        page->SelectMode(mode);
        page->SelectMap(map);
        page->OnStartButton();
        return true;
    }
    }
    return false;
}

void KindsRunProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    KindsRun& r = g_krun;
    ++r.passes;
    ++r.stepPasses;
    r.press.Poll(r.passes);
    if (GameRunChooseOffline(r.press, r.passes))
        return;
    if (r.index >= kKindsRunCount || r.passes >= 12000)
    {
        r.finished = r.index >= kKindsRunCount && !r.aborted;
        RequestQuit(params);
        return;
    }
    const KindsRunCase& c = kKindsRunCases[r.index];
    KindsRunResult& result = r.results[r.index];
    MenuManager* m = MenuManager::GetInstanceIfAny();
    MenuScreen* menus = MenuScreen::GetInstance();
    const bool onMenus = GetCurrentScreen() == menus && menus->IsReady();
    switch (r.step)
    {
    case KRUN_MENUS:
        if (onMenus && KindsRunSettled(m))
        {
            MenuFrame* page = KindsRunPageFrame(c.page);
            if (m->GetCurrentFrame() != page)
                m->ShowFrame(page, true);
            KindsRunNext(KRUN_PAGE, "page");
        }
        break;
    case KRUN_PAGE:
        if (onMenus && KindsRunSettled(m) && m->GetCurrentFrame() == KindsRunPageFrame(c.page))
        {
            if (!KindsRunPressStart(c))
            {
                r.journal.push_back(std::string(c.name) + ": not on its page");
                r.aborted = true;
                r.index = kKindsRunCount;
                break;
            }
            KindsRunNext(KRUN_LOADING, "start pressed");
        }
        break;
    case KRUN_LOADING:
        // The offline question (and any other) is answered OK.
        if (m && m->IsAlertOpen() && r.stepPasses > 5 && GetCurrentScreen() == menus)
        {
            r.journal.push_back("alert " + std::to_string(m->lastAlertId) + " answered OK");
            MenuAlert::OnOkClicked(m->GetAlert());
            r.stepPasses = 0;
        }
        if (r.stepPasses == 900)
        {
            r.journal.push_back(std::string("stuck loading: screen ") +
                                (GetCurrentScreen() == menus ? "menus" : "other") + ", frame " +
                                std::to_string(m && m->GetCurrentFrame() ? m->GetCurrentFrame()->frameType : -9));
            r.aborted = true;
            r.index = kKindsRunCount;
        }
        if (GetCurrentScreen() == GameScreen::GetInstance() && GameScreen::GetInstance()->IsReady())
        {
            result.started = true;
            if (GameMode* mode = GetCurrentGameMode())
                result.kind = mode->GetMatchKind();
            r.matchFrames = 0;
            KindsRunNext(KRUN_MATCH, "match");
        }
        break;
    case KRUN_MATCH:
        ++r.matchFrames;
        if (r.matchFrames == kKindsRunMatchFrames)
        {
            result.matchOwnScene = GetScene() && !menus->GetHangarScene();
            ReturnToMenus();
            KindsRunNext(KRUN_BACK, "left");
        }
        break;
    case KRUN_BACK:
        if (onMenus && KindsRunSettled(m))
        {
            result.backOnPage = m->GetCurrentFrame() == KindsRunPageFrame(c.page);
            result.hangarAgain = dynamic_cast<GameModeMenu*>(GetCurrentGameMode()) && menus->GetHangarScene() &&
                                 GetScene() == menus->GetHangarScene();
            ++r.index;
            r.step = KRUN_MENUS;
            r.stepPasses = 0;
        }
        break;
    default: break;
    }
}

void KindsRunCapture() {}
} // namespace

TEST(MatchKindsRun, EveryKindOfMatchTheMenusOfferStartsAndLeadsBackToItsPage)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    SetAssertAnswerOverride(&KindsRunAssertAnswer);
    const GameRunResult run =
        RunGameForTest(kKindsRunUser, kKindsRunWidth, kKindsRunHeight, &KindsRunProbe, &KindsRunCapture);
    SetAssertAnswerOverride(nullptr);
    std::string journal;
    for (const std::string& j : g_krun.journal)
        journal += j + "; ";
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(g_krun.finished) << "reached: " << journal << " passes " << g_krun.passes;
    for (int i = 0; i < kKindsRunCount; ++i)
    {
        const KindsRunCase& c = kKindsRunCases[i];
        const KindsRunResult& result = g_krun.results[i];
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(result.started);
        EXPECT_EQ(result.kind, c.kind);
        EXPECT_TRUE(result.matchOwnScene);
        EXPECT_TRUE(result.backOnPage);
        EXPECT_TRUE(result.hangarAgain);
    }
    EXPECT_EQ(g_krunPanelFaults, 0) << "toolkit faults reported by menu panels";
    std::printf("match kinds run: %.1f s, other assertions %d\n", run.seconds, g_krunOtherAsserts);
}
