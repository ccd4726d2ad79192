// The running game under Xvfb from its start, driven with xdotool: the main menu's settings button opens the
// controls page, a click on the music slider changes the music volume of the sound layer, the credits tab
// switches to the credits, which scroll by themselves, stop under a held press and follow a drag; back on the
// controls tab, French in the language column rebuilds the pages, which then read in French. The credits page
// is saved as build/test_screens/settings_run.png, the rebuilt controls page as settings_run_french.png.
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/ControlsMenuFrame.h"
#include "Menus/CreditsMenuFrame.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/MainMenuFrame.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteCheckbox.h"
#include "SDK/Menus/menu_controls/SpriteSlider.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/utils/SoundServices.h"
#include "platforms/linux/GLWindow.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace
{
// The window has this size, the frames are read at it and the PNG rows are written with it, so all
// three change together. One row is 960 * 4 = 3840 bytes.
constexpr int kSettingsRunWidth = 960;
constexpr int kSettingsRunHeight = 540;
// The budget for the whole run: a step whose condition never comes true ends here with a quit
// request, and the test then reports the step it reached.
constexpr int kSettingsRunMaxPasses = 2500;
constexpr int kDragPixels = 60;

// The order is the order of play, because SettingsNext only adds one to the step. A new step must
// stand where it is to run, and SET_DONE must stay last.
enum SettingsRunStep
{
    SET_WAIT_MENU,
    SET_WAIT_CONTROLS,
    SET_SLIDE,
    SET_WAIT_VOLUME,
    SET_WAIT_CREDITS,
    SET_HOLD,
    SET_DRAG,
    SET_RELEASED,
    SET_WAIT_CONTROLS_AGAIN,
    SET_WAIT_FRENCH,
    SET_DONE,
};

// Filled by the probe and the capture while the game runs, and read by the test once it has ended.
// Starting values such as a volume of -1 or autoWhileHeld set to true fail their checks when the
// step that should replace them never ran.
struct SettingsRun
{
    int passes = 0;
    int step = SET_WAIT_MENU;
    // Passes since the step began. The probe adds one before it looks at the step, so a new step
    // first sees 1.
    int stepPasses = 0;
    float musicBefore = -1.0f, musicAfter = -1.0f, musicOption = -1.0f;
    float creditsStart = 0.0f, creditsLater = 0.0f, heldStart = 0.0f, heldLater = 0.0f, dragged = 0.0f;
    float afterRelease = 0.0f;
    bool autoWhileHeld = true;
    // A handshake: the probe sets capture, SettingsCapture reads the frame and sets captured, and
    // the probe goes on only after that.
    bool capture = false, captured = false;
    std::vector<uint8_t> rgba;
    // The language switch: the main menu's settings caption before and after, the language after, the rebuilt
    // page's frame.
    std::u16string settingsCaptionBefore, settingsCaptionAfter, settingsTextAfter;
    int languageAfter = -1;
    bool captureFrench = false;
    std::vector<uint8_t> french;
    std::vector<std::string> journal;
    GameRunPress press;
};
SettingsRun g_settingsRun;

// The text names the step just finished, not the one that begins; the journal is printed when the
// run stops short.
void SettingsNext(const char* what)
{
    g_settingsRun.journal.push_back(what);
    ++g_settingsRun.step;
    g_settingsRun.stepPasses = 0;
}

// fx is the share of the width from the left edge, and the height is always the middle: x 100,
// width 80 and fx 0.5 click at x 140.
void SettingsClick(const MenuItem* item, float fx)
{
    g_settingsRun.press.Click(item->x + int(float(item->width) * fx), item->y + item->height / 2, g_settingsRun.passes);
}

// A state machine called over and over by the running game: each call looks at the current step,
// acts at most once or twice and returns, so waiting means leaving the step unchanged until a
// later pass.
void SettingsProbe()
{
    SettingsRun& s = g_settingsRun;
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++s.passes;
    ++s.stepPasses;
    s.press.Poll(s.passes);
    if (GameRunChooseOffline(s.press, s.passes))
        return;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    MenuFrame* current = m ? m->GetCurrentFrame() : nullptr;
    // True from pass 21 of a step at the earliest, with no page transition running and the last
    // click's release already sent. Without it a click could land on a page still moving, or
    // overlap the previous one.
    const bool settled = s.stepPasses > 20 && m && !m->IsTransitionRunning() && s.press.pendingRelease.empty();
    ControlsMenuFrame* controls = ControlsMenuFrame::GetInstanceIfAny();
    CreditsMenuFrame* credits = CreditsMenuFrame::GetInstanceIfAny();
    const int cx = kSettingsRunWidth / 2, cy = kSettingsRunHeight / 2;
    switch (s.step)
    {
    case SET_WAIT_MENU:
        if (GetCurrentScreen() == MenuScreen::GetInstance() && settled && current == MainMenuFrame::GetInstanceIfAny())
        {
            SettingsClick(MainMenuFrame::GetInstance()->settingsButton, 0.5f);
            SettingsNext("main menu");
        }
        break;
    case SET_WAIT_CONTROLS:
        if (settled && controls && current == controls)
        {
            // The thumb is taken and dragged to the track's start.
            s.musicBefore = GetSoundServices().GetMusicVolume();
            const SpriteSlider* music = controls->volumeSliders[ControlsMenuFrame::VOLUME_MUSIC];
            // The thumb's centre: with x 200, halfThumb 10 and thumbPos 100 the press lands at
            // 310. The drag then ends at 210, where thumbPos would be 0.
            const int thumbX = music->x + music->halfThumb + music->thumbPos, thumbY = music->y + music->height / 2;
            GameRunXdo("mousemove --window %1 " + std::to_string(thumbX) + " " + std::to_string(thumbY) + " mousedown 1");
            SettingsNext("controls");
        }
        break;
    case SET_SLIDE:
        // Press, move and release fall on different passes, so the game has passes between them to
        // see the pointer held and moved.
        if (s.stepPasses == 10)
        {
            const SpriteSlider* music = controls->volumeSliders[ControlsMenuFrame::VOLUME_MUSIC];
            GameRunXdo("mousemove --window %1 " + std::to_string(music->x + music->halfThumb) + " " +
                       std::to_string(music->y + music->height / 2));
        }
        if (s.stepPasses == 20)
        {
            GameRunXdo("mouseup 1");
            SettingsNext("slid");
        }
        break;
    case SET_WAIT_VOLUME:
        // The option itself shows that the drag arrived; until it drops below half, the step
        // waits.
        if (settled && GetSettings().options.mfxVolume < 0.5f)
        {
            s.musicAfter = GetSoundServices().GetMusicVolume();
            s.musicOption = GetSettings().options.mfxVolume;
            SettingsClick(controls->tabs[SettingsMenuFrame::TAB_CREDITS], 0.5f);
            SettingsNext("music volume");
        }
        break;
    case SET_WAIT_CREDITS:
        // Both readings are taken on an exact pass, 35 passes apart, so the page must be current
        // on passes 25 and 60.
        if (credits && current == credits && s.stepPasses == 25)
            s.creditsStart = credits->scrollY;
        if (credits && current == credits && s.stepPasses == 60)
        {
            s.creditsLater = credits->scrollY;
            s.capture = true;
        }
        // The press waits for the saved frame, so the picture shows the credits before they are
        // held.
        if (s.captured && s.stepPasses > 60)
        {
            GameRunXdo("mousemove --window %1 " + std::to_string(cx) + " " + std::to_string(cy) + " mousedown 1");
            SettingsNext("credits");
        }
        break;
    case SET_HOLD:
        // Five passes let the press take effect before the first reading; the second follows 25
        // passes later and must be equal.
        if (s.stepPasses == 5)
            s.heldStart = credits->scrollY;
        if (s.stepPasses == 30)
        {
            s.heldLater = credits->scrollY;
            s.autoWhileHeld = credits->autoScroll;
            // The button is still down, so this move from y 270 to y 330 is a drag.
            GameRunXdo("mousemove --window %1 " + std::to_string(cx) + " " + std::to_string(cy + kDragPixels));
            SettingsNext("held");
        }
        break;
    case SET_DRAG:
        if (s.stepPasses == 15)
        {
            // Read before the release, since the lines scroll by themselves again after it.
            s.dragged = credits->scrollY;
            GameRunXdo("mouseup 1");
            SettingsNext("dragged");
        }
        break;
    case SET_RELEASED:
        if (s.stepPasses == 40)
        {
            s.afterRelease = credits->scrollY;
            SettingsClick(credits->tabs[SettingsMenuFrame::TAB_CONTROLS], 0.5f);
            SettingsNext("released");
        }
        break;
    case SET_WAIT_CONTROLS_AGAIN:
        if (settled && controls && current == controls)
        {
            // The caption is read from the main menu's own frame while the controls page is
            // current. If there is none, the text stays empty and the test fails on it.
            if (MainMenuFrame* menu = MainMenuFrame::GetInstanceIfAny(); menu && menu->settingsButton)
                if (const char16_t* caption = menu->settingsButton->GetShownText())
                    s.settingsCaptionBefore = caption;
            SettingsClick(controls->languageButtons[LANG_FR], 0.5f);
            SettingsNext("controls again");
        }
        break;
    case SET_WAIT_FRENCH:
        // A click the page did not see (a busy machine) is given again.
        if (s.stepPasses % 300 == 0 && StrMgr::GetLanguage() != LANG_FR && settled && controls && current == controls)
            SettingsClick(controls->languageButtons[LANG_FR], 0.5f);
        // The page goes and a new one stands in its place once the pages are rebuilt (a new page may take the
        // old one's address, so the language and the cleared change mark tell it).
        if (settled && s.stepPasses > 60 && StrMgr::GetLanguage() == LANG_FR && controls && current == controls &&
            !controls->languageChanged && !s.captureFrench)
        {
            s.languageAfter = StrMgr::GetLanguage();
            if (MainMenuFrame* menu = MainMenuFrame::GetInstanceIfAny(); menu && menu->settingsButton)
            {
                if (const char16_t* caption = menu->settingsButton->GetShownText())
                    s.settingsCaptionAfter = caption;
                // The text the language tables now give for the button's id is what the shown
                // caption is compared with.
                if (const char16_t* text = StrMgr::GetTextByIndex(menu->settingsButton->textId))
                    s.settingsTextAfter = text;
            }
            s.captureFrench = true;
        }
        // The step ends only once SettingsCapture has filled the buffer, otherwise the quit could
        // come before the frame is read.
        if (s.captureFrench && !s.french.empty())
            SettingsNext("french");
        break;
    default: break;
    }
    if (s.step == SET_DONE || s.passes >= kSettingsRunMaxPasses)
        RequestQuit(params);
}

// Takes each picture once, on request from the probe: the French one is done when its buffer is no
// longer empty, the credits one when captured is set.
void SettingsCapture()
{
    SettingsRun& s = g_settingsRun;
    if (s.captureFrench && s.french.empty())
        GameRunReadFrame(s.french, kSettingsRunWidth, kSettingsRunHeight);
    if (!s.capture || s.captured)
        return;
    s.captured = true;
    GameRunReadFrame(s.rgba, kSettingsRunWidth, kSettingsRunHeight);
}
} // namespace

TEST(SettingsRun, TheControlsPageSetsTheMusicAndTheCreditsScrollAndFollowADrag)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    const GameRunResult run =
        RunGameForTest("424271", kSettingsRunWidth, kSettingsRunHeight, &SettingsProbe, &SettingsCapture);
    EXPECT_EQ(run.exitCode, 0);
    const SettingsRun& s = g_settingsRun;
    std::string journal;
    for (const std::string& line : s.journal)
        journal += line + "; ";
    // The checks below compare readings from every step, so they mean something only if the last
    // step was reached.
    ASSERT_EQ(s.step, SET_DONE) << "reached: " << journal << " after " << s.passes << " passes";

    EXPECT_FLOAT_EQ(s.musicBefore, 1.0f);
    EXPECT_LT(s.musicOption, 0.5f);
    EXPECT_FLOAT_EQ(s.musicAfter, s.musicOption) << "the slider reaches the music's volume";
    EXPECT_LT(s.creditsLater, s.creditsStart) << "the credits scroll up by themselves";
    EXPECT_FALSE(s.autoWhileHeld);
    EXPECT_FLOAT_EQ(s.heldLater, s.heldStart) << "a held press stops the scroll";
    // The pointer went down 60 pixels, so scrollY must grow by 58 to 62.
    EXPECT_NEAR(s.dragged - s.heldLater, float(kDragPixels), 2.0f) << "the drag moves the lines with the pointer";
    EXPECT_LT(s.afterRelease, s.dragged) << "the release lets them scroll again";
    EXPECT_EQ(s.languageAfter, LANG_FR);
    EXPECT_FALSE(s.settingsCaptionBefore.empty());
    EXPECT_NE(s.settingsCaptionAfter, s.settingsCaptionBefore) << "the rebuilt main menu reads in French";
    EXPECT_EQ(s.settingsCaptionAfter, s.settingsTextAfter);
    ASSERT_TRUE(s.captured);
    // A blank or single-coloured frame would fail this.
    EXPECT_GE(GameRunCountColours(s.rgba), 16) << "a drawn page";
    EXPECT_GE(GameRunCountColours(s.french), 16) << "a drawn page after the switch";
    std::filesystem::create_directories(run.buildDir / "test_screens");
    // The setting is global to stb_image_write, so it is put back after the last picture.
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png((run.buildDir / "test_screens" / "settings_run.png").c_str(), kSettingsRunWidth,
                             kSettingsRunHeight, 4, s.rgba.data(), kSettingsRunWidth * 4),
              0);
    if (!s.french.empty())
    {
        EXPECT_NE(stbi_write_png((run.buildDir / "test_screens" / "settings_run_french.png").c_str(),
                                 kSettingsRunWidth, kSettingsRunHeight, 4, s.french.data(), kSettingsRunWidth * 4),
                  0);
    }
    stbi_flip_vertically_on_write(0);
}
