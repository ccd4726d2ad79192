// The running game under Xvfb with KORVANE_START_MISSION=tutorial: the tutorial's first message over its
// hidden controls, then (the introduction's clock moved on) the controls tip; the fire key (Space) closes the
// tip and the forward key (W), pressed at once and held, drives the player's tank once the tutorial hands the
// controls over a second later. The three frames are saved under build/test_screens. The highlight's shared
// buffers exist while the match runs and are gone once the run's device has gone.
#include "Game/GameHUD/HudHighlight.h"
#include "Game/GameHUD/HudTutorialTips.h"
#include "Game/GameHUD/TankHUD.h"
#include "Game/GameModes/GameModeTutorial.h"
#include "Game/GameObjects/TankObject.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/TutorialTipCatalog.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "platforms/linux/GLWindow.h"
#include "platforms/linux/LinuxPlatform.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
constexpr int kTutorialRunWidth = 640;
constexpr int kTutorialRunHeight = 360;
constexpr int kTutorialRunIntro = 40;      // frames into the match: the first message
constexpr int kTutorialRunMaxPasses = 6000;
constexpr int kTutorialRunDriveFrames = 96; // frames of driving after the controls come on

enum TutorialRunStep
{
    TUTORIAL_RUN_INTRO,
    TUTORIAL_RUN_TIP,
    TUTORIAL_RUN_CLOSE,
    TUTORIAL_RUN_DRIVE,
    TUTORIAL_RUN_DONE,
};

struct TutorialRun
{
    int passes = 0;
    int framesInMatch = 0;
    int step = TUTORIAL_RUN_INTRO;
    int stepFrames = 0;
    bool introMessageShown = false;
    bool controlsHiddenUnderTip = false;
    bool controlsTipShown = false;       // tip 35, the controls tip
    bool highlightBuffers = false;       // the highlight's shared buffers while the match runs
    bool tipClosedByFire = false;
    bool controlsLockedAfterTip = false; // the tutorial's second before the controls come on
    int controlsOnFrame = -1;            // step frame at which they came on
    float driven = 0.0f;                 // world units
    Vector3 start;
    bool capture = false;
    std::vector<uint8_t> intro, tip, drive;
};
TutorialRun g_tutorialRun;

void TutorialRunNext()
{
    ++g_tutorialRun.step;
    g_tutorialRun.stepFrames = 0;
}

void TutorialRunProbe()
{
    TutorialRun& s = g_tutorialRun;
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++s.passes;
    GameScreen* screen = GameScreen::GetInstance();
    auto* tutorial = dynamic_cast<GameModeTutorial*>(GetCurrentGameMode());
    if (GetCurrentScreen() == screen && screen->IsReady() && tutorial && !s.capture)
    {
        ++s.framesInMatch;
        ++s.stepFrames;
        TankHUD* hud = tutorial->GetTankHud();
        switch (s.step)
        {
        case TUTORIAL_RUN_INTRO:
            if (s.framesInMatch == kTutorialRunIntro)
            {
                s.introMessageShown = tutorial->GetPhase() == 0 && tutorial->GetStep() >= 1;
                s.capture = true;
                // The rest of the introduction is the clock running: move it on to the controls tip.
                tutorial->SetPhase(0, 3, 26.4f);
                TutorialRunNext();
            }
            break;
        case TUTORIAL_RUN_TIP:
            if (tutorial->IsTipOpen() && s.stepFrames > 50)
            {
                // A control is hidden when it is not drawn: the mode hides it with its own flag (`visible`),
                // while `shown` follows the view.
                const auto drawn = [](const HudObject* w) { return w->shown && w->visible; };
                s.controlsHiddenUnderTip = hud && !drawn(hud->controls->fireButtons[0]) &&
                                           !drawn(hud->controls->mortarButton) && !drawn(hud->statusDial);
                const TutorialTipEntry* controlsTip = GetTutorialTipCatalog()->Find(35);
                s.controlsTipShown = controlsTip && controlsTip->shown;
                s.highlightBuffers = HudHighlight::HasBuffers();
                s.capture = true;
                GetKeyboard().rawKeys[K_Space] = 1;
                TutorialRunNext();
            }
            break;
        case TUTORIAL_RUN_CLOSE:
            if (s.stepFrames == 4)
                GetKeyboard().rawKeys[K_Space] = 0;
            if (s.stepFrames == 10)
            {
                s.tipClosedByFire = !tutorial->IsTipOpen();
                s.controlsLockedAfterTip = tutorial->GetPhase() == 1 && tutorial->GetStep() == 1;
                if (tutorial->GetPlayerTank())
                    s.start = tutorial->GetPlayerTank()->GetPosition();
                GetKeyboard().rawKeys[K_W] = 1;
                TutorialRunNext();
            }
            break;
        case TUTORIAL_RUN_DRIVE:
            if (s.controlsOnFrame < 0 && tutorial->GetPhase() == 1 && tutorial->GetStep() >= 2)
                s.controlsOnFrame = s.stepFrames;
            if ((s.controlsOnFrame >= 0 && s.stepFrames == s.controlsOnFrame + kTutorialRunDriveFrames) ||
                s.stepFrames == 1200)
            {
                GetKeyboard().rawKeys[K_W] = 0;
                if (tutorial->GetPlayerTank())
                    s.driven = (tutorial->GetPlayerTank()->GetPosition() - s.start).Length();
                s.capture = true;
                TutorialRunNext();
            }
            break;
        default: break;
        }
    }
    if ((s.step == TUTORIAL_RUN_DONE && !s.capture) || s.passes >= kTutorialRunMaxPasses)
        RequestQuit(params);
}

void TutorialRunCapture()
{
    TutorialRun& s = g_tutorialRun;
    if (!s.capture)
        return;
    s.capture = false;
    std::vector<uint8_t>* into = s.intro.empty() ? &s.intro : s.tip.empty() ? &s.tip : &s.drive;
    GameRunReadFrame(*into, kTutorialRunWidth, kTutorialRunHeight);
}

// Mean of r + g + b over the screen's left band of columns.
double TutorialRunLeftBandLevel(const std::vector<uint8_t>& rgba, int columns)
{
    double sum = 0.0;
    for (int y = 0; y < kTutorialRunHeight; ++y)
        for (int x = 0; x < columns; ++x)
        {
            const uint8_t* p = &rgba[(size_t(y) * kTutorialRunWidth + x) * 4];
            sum += double(p[0]) + p[1] + p[2];
        }
    return sum / (double(columns) * kTutorialRunHeight);
}

void TutorialRunSave(const std::filesystem::path& path, const std::vector<uint8_t>& rgba)
{
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png(path.c_str(), kTutorialRunWidth, kTutorialRunHeight, 4, rgba.data(), kTutorialRunWidth * 4),
              0);
    stbi_flip_vertically_on_write(0);
}
} // namespace

TEST(TutorialRun, TheControlsTipClosesOnFireAndThePlayerDrives)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    setenv("KORVANE_START_MISSION", "tutorial", 1);
    const GameRunResult run =
        RunGameForTest("424267", kTutorialRunWidth, kTutorialRunHeight, &TutorialRunProbe, &TutorialRunCapture);
    unsetenv("KORVANE_START_MISSION");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(g_tutorialRun.introMessageShown) << "passes: " << g_tutorialRun.passes;
    EXPECT_TRUE(g_tutorialRun.controlsTipShown) << "the tip over the hidden controls is tip 35";
    EXPECT_TRUE(g_tutorialRun.controlsHiddenUnderTip);
    EXPECT_TRUE(g_tutorialRun.highlightBuffers) << "the game's set-up makes the highlight's buffers";
    EXPECT_FALSE(HudHighlight::HasBuffers()) << "they go with the run's device";
    EXPECT_TRUE(g_tutorialRun.tipClosedByFire);
    EXPECT_TRUE(g_tutorialRun.controlsLockedAfterTip) << "W is pressed before the controls come on";
    EXPECT_GE(g_tutorialRun.controlsOnFrame, 0);
    EXPECT_GT(g_tutorialRun.driven, 1.0f) << "metres";
    std::printf("tutorial run: %d passes, the controls on %d frames after W, %.1f m driven\n", g_tutorialRun.passes,
                g_tutorialRun.controlsOnFrame, double(g_tutorialRun.driven));
    ASSERT_FALSE(g_tutorialRun.drive.empty()) << "step " << g_tutorialRun.step;
    // The tip darkens the whole screen around its panel: the band left of the panel is darker under the tip
    // than once it is gone.
    const int band = kTutorialRunWidth / 16;
    EXPECT_LT(TutorialRunLeftBandLevel(g_tutorialRun.tip, band), 0.8 * TutorialRunLeftBandLevel(g_tutorialRun.drive, band));
    std::filesystem::create_directories(run.buildDir / "test_screens");
    TutorialRunSave(run.buildDir / "test_screens" / "tutorial_run_intro.png", g_tutorialRun.intro);
    TutorialRunSave(run.buildDir / "test_screens" / "tutorial_run_tip.png", g_tutorialRun.tip);
    TutorialRunSave(run.buildDir / "test_screens" / "tutorial_run_drive.png", g_tutorialRun.drive);
}
