// The running game under Xvfb from a fresh save, driven with xdotool: the main menu's menu button slides the
// side menu in, its inventory entry opens the inventory page, and the meta-game tutorial's inventory step
// starts with its first hint: the whole screen dimmed and the hint panel with the step's first text above the
// middle. The game is started twice in the process, the first time only to the main menu, so the second
// start's tutorial is the one an earlier window made. The hint is saved as
// build/test_screens/inventory_hint_run.png.
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MenuNavigation.h"
#include "Menus/MetaGameTutorial.h"
#include "Menus/TutorialSteps.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "platforms/linux/GLWindow.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kHintRunWidth = 960;
constexpr int kHintRunHeight = 540;
constexpr int kHintRunMaxPasses = 2500;
constexpr int kInventoryEntry = 3; // the side menu's fourth entry
constexpr int kBright = 150;       // a channel above this is lit; the dimmed screen stays far below it

enum HintRunStep
{
    HINT_WAIT_MENU,
    HINT_WAIT_SIDE_MENU,
    HINT_WAIT_INVENTORY,
    HINT_WAIT_CAPTURE,
    HINT_DONE,
};

struct HintRun
{
    int passes = 0;
    int step = HINT_WAIT_MENU;
    int stepPasses = 0;
    bool tutorialMade = false;
    int statusBefore = -1; // the inventory step's completion entry at the main menu
    int cardsAtMenu = -1;
    int lastAlertId = -1;
    int tutorialIndex = -1, subStep = -1;
    int textWidth = 0; // the wrapped hint text's width in pixels
    std::u16string hintText, firstText; // the step's text, and the table's text it was made from
    bool capture = false, captured = false;
    std::vector<uint8_t> rgba;
    std::vector<std::string> journal;
    GameRunPress press;
};
HintRun g_hintRun;

void HintNext(const char* what)
{
    g_hintRun.journal.push_back(what);
    ++g_hintRun.step;
    g_hintRun.stepPasses = 0;
}

void HintClick(const MenuItem* item)
{
    g_hintRun.press.Click(item->x + item->width / 2, item->y + item->height / 2, g_hintRun.passes);
}

void HintProbe()
{
    HintRun& s = g_hintRun;
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++s.passes;
    ++s.stepPasses;
    s.press.Poll(s.passes);
    if (GameRunChooseOffline(s.press, s.passes))
        return;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    MainMenuFrame* menu = MainMenuFrame::GetInstanceIfAny();
    MetaGameTutorial* tutorial = GetMetaGameTutorial();
    const bool settled = s.stepPasses > 20 && m && !m->IsTransitionRunning() && s.press.pendingRelease.empty();
    switch (s.step)
    {
    case HINT_WAIT_MENU:
        if (GetCurrentScreen() == MenuScreen::GetInstance() && settled && menu && m->GetCurrentFrame() == menu)
        {
            s.tutorialMade = tutorial != nullptr;
            s.statusBefore = GetSettings().unlocks.tutorialsStatus[4];
            s.cardsAtMenu = KelvoInventory::Get().GetCardCount();
            HintClick(menu->menuButton);
            HintNext("main menu");
        }
        break;
    case HINT_WAIT_SIDE_MENU:
        if (settled && menu->IsSideMenuOnScreen() && menu->sideMenu->IsAnimDone() && menu->sideMenu->visible)
        {
            HintClick(menu->sideEntries[kInventoryEntry]);
            HintNext("side menu");
        }
        break;
    case HINT_WAIT_INVENTORY:
    {
        InventoryMenuFrame* inventory = InventoryMenuFrame::GetInstanceIfAny();
        const MetaGameTutorialStep* running = tutorial ? tutorial->GetCurrentStep() : nullptr;
        // The hint is judged once the dimming has faded in to its full strength.
        if (settled && inventory && m->GetCurrentFrame() == inventory && running &&
            running->highlightAlpha == running->highlightTargetAlpha)
        {
            s.tutorialIndex = tutorial->GetCurrentIndex();
            s.subStep = running->subStep;
            s.hintText = running->text;
            s.textWidth = running->textWidth;
            if (const char16_t* first = MetaGameTutorialStep::StepText(TutInventory::kFirstText))
                s.firstText = first;
            s.capture = true;
            HintNext("inventory");
        }
        // A page that did not come (the alert of an empty inventory, a click not seen) is told in the journal.
        if (s.stepPasses == 600)
            s.journal.push_back("no hint: alert " + std::string(m && m->IsAlertOpen() ? "open" : "closed") +
                                " last id " + std::to_string(m ? m->lastAlertId : -9) + " frame " +
                                std::to_string(m && m->GetCurrentFrame() ? m->GetCurrentFrame()->frameType : -9));
        break;
    }
    case HINT_WAIT_CAPTURE:
        if (s.captured)
            HintNext("captured");
        break;
    default: break;
    }
    if (m)
        s.lastAlertId = m->lastAlertId;
    if (s.step == HINT_DONE || s.passes >= kHintRunMaxPasses)
        RequestQuit(params);
}

// A first start that only reaches the main menu: its tutorial controller outlives its window, as after a
// restart pass, and the next start's steps must not draw with that window's fonts.
bool g_firstStartDone = false;
void FirstStartProbe()
{
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    static GameRunPress press;
    static int passes = 0;
    ++passes;
    press.Poll(passes);
    if (GameRunChooseOffline(press, passes))
        return;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    if (GetCurrentScreen() == MenuScreen::GetInstance() && m && m->GetCurrentFrame() == MainMenuFrame::GetInstanceIfAny())
        g_firstStartDone = true;
    if (g_firstStartDone || passes >= kHintRunMaxPasses)
        RequestQuit(params);
}

void HintCapture()
{
    HintRun& s = g_hintRun;
    if (!s.capture || s.captured)
        return;
    s.captured = true;
    GameRunReadFrame(s.rgba, kHintRunWidth, kHintRunHeight);
}

// Lit pixels (a channel above kBright) in the box x0 <= x < x1, y0 <= y < y1 (y from the top).
int CountLit(const std::vector<uint8_t>& rgba, int x0, int y0, int x1, int y1)
{
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(kHintRunHeight, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(kHintRunWidth, x1); ++x)
        {
            const uint8_t* p = &rgba[(size_t(kHintRunHeight - 1 - y) * kHintRunWidth + x) * 4];
            count += (p[0] > kBright || p[1] > kBright || p[2] > kBright) ? 1 : 0;
        }
    return count;
}

std::u16string WithoutSpaces(const std::u16string& text)
{
    std::u16string out;
    for (char16_t c : text)
        if (c != u' ' && c != u'\n' && c != u'\r')
            out += c;
    return out;
}
} // namespace

TEST(InventoryHintRun, TheSideMenusInventoryOpensWithTheTutorialsFirstHintOnAFreshSave)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const GameRunResult first = RunGameForTest("424282", kHintRunWidth, kHintRunHeight, &FirstStartProbe, nullptr);
    EXPECT_EQ(first.exitCode, 0);
    ASSERT_TRUE(g_firstStartDone);
    ASSERT_NE(GetMetaGameTutorial(), nullptr) << "the controller outlives the first start's window";
    const GameRunResult run = RunGameForTest("424281", kHintRunWidth, kHintRunHeight, &HintProbe, &HintCapture);
    // The run ends with the inventory step still running: the runs after this one start without a tutorial.
    DestroyMetaGameTutorial();
    EXPECT_EQ(run.exitCode, 0);
    const HintRun& s = g_hintRun;
    std::string journal;
    for (const std::string& line : s.journal)
        journal += line + "; ";
    ASSERT_EQ(s.step, HINT_DONE) << "reached: " << journal << " after " << s.passes << " passes";

    EXPECT_TRUE(s.tutorialMade) << "a fresh save's menus make the meta-game tutorial";
    EXPECT_EQ(s.statusBefore, 0) << "the inventory step is still open on a fresh save";
    EXPECT_GT(s.cardsAtMenu, 0) << "a fresh save holds cards, so the inventory opens";
    EXPECT_NE(s.lastAlertId, kTextNoCards) << "no empty-inventory alert";
    EXPECT_EQ(s.tutorialIndex, 4) << "the inventory step runs";
    EXPECT_EQ(s.subStep, 0) << "on its first hint";
    EXPECT_FALSE(s.firstText.empty());
    EXPECT_NE(s.firstText, u"DUMMY") << "the sample tables hold the hint's text";
    EXPECT_EQ(WithoutSpaces(s.hintText), WithoutSpaces(s.firstText)) << "the first hint's text, wrapped";

    // Dimmed, the menus stay dark: what is lit is the hint panel's text, centred across the screen and above the
    // middle (the hint sits raised over the page).
    ASSERT_TRUE(s.captured);
    const int textLeft = kHintRunWidth / 2 - s.textWidth / 2 - 4, textRight = kHintRunWidth / 2 + s.textWidth / 2 + 4;
    EXPECT_GT(s.textWidth, 0);
    EXPECT_GT(CountLit(s.rgba, textLeft, 0, textRight, kHintRunHeight / 2), 200)
        << "the hint's text is drawn, centred, above the middle";
    EXPECT_LT(CountLit(s.rgba, 0, kHintRunHeight / 2, kHintRunWidth, kHintRunHeight), 50)
        << "below the hint the page is dimmed";
    EXPECT_GE(GameRunCountColours(s.rgba), 16) << "the page shows through the dimming";
    std::filesystem::create_directories(run.buildDir / "test_screens");
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png((run.buildDir / "test_screens" / "inventory_hint_run.png").c_str(), kHintRunWidth,
                             kHintRunHeight, 4, s.rgba.data(), kHintRunWidth * 4),
              0);
    stbi_flip_vertically_on_write(0);
}
