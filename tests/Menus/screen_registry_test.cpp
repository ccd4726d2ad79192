// The screen registry and the loading screen driven frame by frame with recording screens: when loading
// starts, which progress values end it, waiting for a touch, the re-queued pause screen, cross-fades and the
// frame in which an overlay is taken from the queue.
#include "SDK/GameGeneric/Game.h"
#include "SDK/Menus/LoadingScreen.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/QuitGameOverlay.h"
#include "SDK/utils/Clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// A screen that writes what it is asked into a shared journal and answers LoadStep from a script.
struct JournalScreen : IGameScreen
{
    JournalScreen(const char* screenName, std::string* journal) : name(screenName), log(journal) {}
    void Note(const std::string& what) { *log += name + ":" + what + " "; }
    void Render() override { Note("render"); }
    void FrameUpdate() override { Note("frame"); }
    void FixedUpdate(bool) override { Note("fixed"); }
    void RenderTransition(float alpha) override { fades.push_back(alpha); }
    void OnEnter() override { Note("enter"); }
    void OnLeave() override { Note("leave"); }
    void OnCovered() override { Note("covered"); }
    float LoadStep() override
    {
        ++loadSteps;
        return next < script.size() ? script[next++] : 1.0f;
    }
    std::string name;
    std::string* log;
    std::vector<float> script;
    size_t next = 0;
    int loadSteps = 0;
    std::vector<float> fades;
};

struct ProbeLoadingScreen : LoadingScreen
{
    explicit ProbeLoadingScreen(float stepBudgetSeconds = 0.0f) : LoadingScreen(stepBudgetSeconds) {}
    void Render() override {}
    void ReleaseBackground() override { ++releases; }
    int releases = 0;
};

class ScreenRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetScreenRegistry();
        QuitGameOverlay::ResetInstance();
        FrameTime = 0.1f;
    }
    void TearDown() override { ResetScreenRegistry(); }
    std::string journal;
};
} // namespace

TEST_F(ScreenRegistryTest, LoadingStartsOnTheSecondFrameAndEndsAtOneOrMore)
{
    const struct
    {
        std::vector<float> script;
        int switchFrame; // the loading frame (1-based) in which the target becomes current; 0 = never in 6
    } cases[] = {
        {{0.25f, 0.5f, 1.0f}, 4},      // the first frame only draws: 1.0 comes from the third LoadStep
        {{1.0f}, 2},
        {{0.5f, 1.0000001f}, 3},       // just over 1 still ends it
        {{0.5f, 1.5f}, 3},
        {{0.5f, 0.99f, 0.99f, 0.99f, 0.99f, 0.99f}, 0},
    };
    for (const auto& c : cases)
    {
        ResetScreenRegistry();
        JournalScreen target("target", &journal);
        target.script = c.script;
        ProbeLoadingScreen loading;
        loading.Init(&target);
        SwitchScreen(&loading); // its first FrameUpdate runs here and does no loading work
        EXPECT_EQ(target.loadSteps, 0);
        int switched = 0;
        for (int frame = 2; frame <= 6 && !switched; ++frame)
        {
            UpdateScreens();
            if (frame == 2)
            {
                EXPECT_EQ(target.loadSteps, 1);
            }
            if (GetCurrentScreen() == &target)
                switched = frame;
        }
        EXPECT_EQ(switched, c.switchFrame) << "script of " << c.script.size();
        EXPECT_EQ(loading.releases, switched ? 1 : 0);
    }
}

// A loading screen with a step budget runs steps in one frame until their time together reaches it; a step
// that leaves the bar where it was (it waits for something), takes it past a fifth (each fifth is drawn) or
// switches screens ends the frame at once. Until
// the screens have been drawn since its entry it runs one step an update, as an unbudgeted one does: a loading
// entered from inside a pass whose own update follows (leaving a match) is drawn before it can end.
TEST_F(ScreenRegistryTest, ABudgetedLoadingRunsStepsUntilTheirTimeReachesIt)
{
    struct TimedScreen : JournalScreen
    {
        using JournalScreen::JournalScreen;
        float LoadStep() override
        {
            const size_t step = next;
            const float progress = JournalScreen::LoadStep();
            AdvanceTestClock(step < millis.size() ? millis[step] * 1e-3 : 0.0);
            if (step == switchAt)
                SwitchScreen(other);
            return progress;
        }
        std::vector<double> millis;
        size_t switchAt = size_t(-1);
        IGameScreen* other = nullptr;
    };
    const struct
    {
        const char* what;
        std::vector<float> script;
        std::vector<double> millis;
        size_t switchAt;
        std::vector<int> stepsByFrame; // LoadStep calls after each loading frame (2, 3, ...)
        bool drawnBetween = true;      // RenderScreens runs between the updates
    } cases[] = {
        {"short steps share a frame", {0.01f, 0.02f, 0.03f, 0.04f, 1.0f}, {10, 10, 10, 10, 10}, size_t(-1), {3, 5}},
        {"a long step ends its frame", {0.01f, 0.02f, 0.03f, 1.0f}, {5, 40, 5, 5}, size_t(-1), {2, 4}},
        {"a step that does not move the bar", {0.02f, 0.02f, 0.02f, 1.0f}, {1, 1, 1, 1}, size_t(-1), {2, 3, 4}},
        {"the bar passing a fifth", {0.1f, 0.25f, 0.3f, 0.45f, 1.0f}, {1, 1, 1, 1, 1}, size_t(-1), {2, 4, 5}},
        {"a step that switches screens", {0.01f, 0.02f, 0.03f, 1.0f}, {1, 1, 1, 1}, 1, {2, 2}},
        {"never drawn yet", {0.01f, 0.02f, 0.03f, 1.0f}, {1, 1, 1, 1}, size_t(-1), {1, 2, 3, 4}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        ResetScreenRegistry();
        SetTestClockNanos(1000000000LL);
        StartClock(); // the budget is measured from zero, not from whatever the last real-clock base was
        JournalScreen elsewhere("elsewhere", &journal);
        TimedScreen target("target", &journal);
        target.script = c.script;
        target.millis = c.millis;
        target.switchAt = c.switchAt;
        target.other = &elsewhere;
        ProbeLoadingScreen loading(0.030f);
        loading.Init(&target);
        SwitchScreen(&loading);
        EXPECT_EQ(target.loadSteps, 0) << "the first frame only draws";
        for (size_t frame = 0; frame < c.stepsByFrame.size(); ++frame)
        {
            if (c.drawnBetween)
                RenderScreens();
            if (GetCurrentScreen() == &loading)
                UpdateScreens();
            EXPECT_EQ(target.loadSteps, c.stepsByFrame[frame]) << "loading frame " << frame + 2;
        }
        if (c.switchAt == size_t(-1))
            EXPECT_EQ(GetCurrentScreen(), &target);
        else
            EXPECT_EQ(GetCurrentScreen(), &elsewhere);
    }
    ResetClocks();
}

TEST_F(ScreenRegistryTest, WaitForTouchSwitchesOnlyOnTheNextRelease)
{
    JournalScreen target("target", &journal);
    ProbeLoadingScreen loading;
    loading.Init(&target);
    loading.SetWaitForTouch(true);
    SwitchScreen(&loading);
    UpdateScreens();
    EXPECT_TRUE(loading.IsWaitingForTouch());
    for (int i = 0; i < 3; ++i)
        UpdateScreens();
    EXPECT_EQ(target.loadSteps, 1) << "a ready screen does no further loading";
    loading.OnTouchDown(0, 5, 5);
    EXPECT_EQ(GetCurrentScreen(), &loading);
    loading.OnTouchUp(0, 5, 5);
    EXPECT_EQ(GetCurrentScreen(), &target);
    EXPECT_EQ(loading.releases, 1);
}

TEST_F(ScreenRegistryTest, SwitchToNoScreenIsRefused)
{
    JournalScreen a("a", &journal);
    SwitchScreen(&a);
    SwitchScreen(nullptr);
    SilentSwitchScreen(nullptr);
    SwitchScreenFade(nullptr, 1.0f);
    EXPECT_EQ(GetCurrentScreen(), &a);
    EXPECT_EQ(journal, "a:enter a:frame ");
}

TEST_F(ScreenRegistryTest, PauseScreenIsDroppedAndQueuedAgain)
{
    JournalScreen game("game", &journal), pause("pause", &journal);
    SetPauseScreen(&pause);
    SwitchScreen(&game);
    ShowPauseScreen();
    UpdateScreens();
    EXPECT_EQ(GetOverlayScreen(), &pause);
    journal.clear();
    ShowPauseScreen();
    EXPECT_EQ(GetOverlayScreen(), nullptr);
    EXPECT_EQ(GetInputScreen(), &game);
    EXPECT_EQ(GetPendingOverlay(), &pause);
    UpdateScreens();
    EXPECT_EQ(GetOverlayScreen(), &pause);
    EXPECT_EQ(GetInputScreen(), &pause);
    // Dropped without being told; entered again; neither screen has a frame update in that frame.
    EXPECT_EQ(journal, "game:covered pause:enter ");
}

TEST_F(ScreenRegistryTest, CrossFadeDrawsBothWithComplementaryFactorsAndHoldsUpdates)
{
    JournalScreen a("a", &journal), b("b", &journal);
    SwitchScreen(&a);
    SwitchScreenFade(&b, 1.0f);
    journal.clear();
    for (int i = 0; i < 3; ++i)
    {
        RenderScreens();
        FixedUpdateScreens(false);
        UpdateScreens();
    }
    ASSERT_EQ(b.fades.size(), 3u);
    ASSERT_EQ(a.fades.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(a.fades[i] + b.fades[i], 1.0f, 1e-5f);
    EXPECT_NEAR(b.fades[0], 0.0f, 1e-5f);
    EXPECT_GT(b.fades[2], b.fades[1]);
    EXPECT_EQ(journal, "") << "no update of either screen while the fade runs";
}

// A screen that switches on inside its entry gets no first update, and the screen it switched to keeps the input.
TEST_F(ScreenRegistryTest, AScreenThatSwitchesOnWhileEnteringGetsNoFirstUpdateAndLeavesTheInputToTheNext)
{
    JournalScreen next("next", &journal);
    struct PassOn : JournalScreen
    {
        using JournalScreen::JournalScreen;
        void OnEnter() override
        {
            Note("enter");
            SwitchScreen(to);
        }
        IGameScreen* to = nullptr;
    } passOn("pass", &journal);
    passOn.to = &next;
    SwitchScreen(&passOn);
    EXPECT_EQ(journal, "pass:enter pass:leave next:enter next:frame ");
    EXPECT_EQ(GetCurrentScreen(), &next);
    EXPECT_EQ(GetInputScreen(), &next);
}

// The first switch of a run: nobody leaves; the new screen enters, gets its one update and the input.
TEST_F(ScreenRegistryTest, TheFirstSwitchOnlyEntersAndUpdatesTheNewScreen)
{
    JournalScreen first("first", &journal);
    SwitchScreen(&first);
    EXPECT_EQ(journal, "first:enter first:frame ");
    EXPECT_EQ(GetInputScreen(), &first);
    EXPECT_EQ(GetPreviousScreen(), nullptr);
}
