// The running game under Xvfb from a plain start, driven with xdotool through the settings: the main menu's
// settings button opens the controls page with its six tabs; the Video tab shows the display's modes with the
// stored size selected; another display mode, then the Controls tab, brings the restart notice (1111) and
// "graphics.cfg" holds the new mode. The Input mapping tab shows fourteen keyboard rows; the forward row's
// capture takes the I key, OK writes it (the row reads "I", no other row does) and Back saves it. A second
// start on the same save, straight into a free-roam match, finds the binding: holding I drives the tank
// forward, holding W does not. Frames go to build/test_screens/settings_keys_*.png.
#include "Game/GameModes/GameModeCustom.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/ControlsMenuFrame.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/InputMappingMenuFrame.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/VideoOptionsMenuFrame.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/Input/InputDefs.h"
#include "SDK/Menus/MenuAlert.h"
#include "SDK/Menus/MenuManager.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteSlider.h"
#include "SDK/utils/DiskFolders.h"
#include "platforms/linux/GLWindow.h"

#include "support/GameRun.h"

#include "stb_image_write.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <string>
#include <vector>

namespace
{
// KeysCapture reads the frames at this size, and the first run's graphics.cfg is expected to hold
// these same numbers, so a change here also needs new bytes in wantCfg.
constexpr int kKeysRunWidth = 1280;
constexpr int kKeysRunHeight = 720;
// Names the save folder under build/save. Both starts use it, which is how the second one finds
// the settings the first one stored.
constexpr const char* kKeysRunUser = "424291";
constexpr int kDriveRunWidth = 640; // the match runs in a smaller window: it only needs the tank's place
constexpr int kDriveRunHeight = 360;
// Upper limit for either probe. A step that never comes true ends in a quit at this pass, and the
// test then reports the step or stage it had reached.
constexpr int kKeysRunMaxPasses = 1500;
constexpr int kDriveFrames = 48;      // each key is held this many frames
constexpr float kDriveSeconds = 1.5f; // and this much match time at least: 48 frames at the paced 60 Hz are 0.8 s,
                                      // in which the tank, starting from rest, covers only 1.9 m
constexpr int kForwardRow = 2;      // text 1068, action 1

// The order is the script: KeysNext moves on by adding one, so a new step must stand exactly where
// it happens, and KEYS_DONE must stay last.
enum KeysRunStep
{
    KEYS_WAIT_MENU,
    KEYS_WAIT_CONTROLS,
    KEYS_WAIT_VIDEO,
    KEYS_WAIT_MODE_CHANGE,
    KEYS_WAIT_ALERT,
    KEYS_WAIT_ALERT_CLOSED,
    KEYS_WAIT_MAPPING,
    KEYS_WAIT_OVERLAY,
    KEYS_WAIT_CAPTURE,
    KEYS_WAIT_APPLIED,
    KEYS_WAIT_BACK,
    KEYS_DONE,
};

// Filled in by the probe and the capture callback while the game runs, and judged by the test only
// after the run. Values that start at -1 tell "never read" from a real 0.
struct KeysRun
{
    int passes = 0;
    int step = KEYS_WAIT_MENU;
    // Passes since the current step began. It drives both the settling delay and the repeated
    // clicks.
    int stepPasses = 0;
    int visibleTabs = 0;
    int modeEntries = -1;
    std::u16string selectedEntry;
    std::u16string storedSizeText;
    bool storedSizeListed = false;
    int windowedBefore = -1;
    int alertId = -1;
    std::vector<unsigned char> graphicsCfg;
    int keyboardRows = 0;
    int capturedKey = -1;
    std::u16string forwardText, expectedText;
    int rowsShowingI = 0;
    int savedForwardKey = -1;
    // The frames asked for and read.
    int captureWanted = -1;
    // captureWanted picks one of these by its place in KeysCapture's array, not by the order here:
    // 0 tabs, 1 video, 2 mapping, 3 bound, 4 overlay.
    std::vector<uint8_t> tabsFrame, videoFrame, mappingFrame, boundFrame, overlayFrame;
    std::vector<std::string> journal;
    GameRunPress press;
};
// Global because the probe and the capture callback take no arguments; the test resets it before
// the run.
KeysRun g_keys;

// Ends the current step. The text names the step just finished, so the joined journal in a failure
// message shows how far the script came.
void KeysNext(const char* what)
{
    g_keys.journal.push_back(what);
    ++g_keys.step;
    g_keys.stepPasses = 0;
}

// Clicks at half the item's height and at the fraction fx of its width: an item at x 100, 200
// wide, with fx 0.2 is clicked at x 140. A null item is ignored.
void KeysClick(const MenuItem* item, float fx = 0.5f)
{
    if (item)
        g_keys.press.Click(item->x + int(float(item->width) * fx), item->y + item->height / 2, g_keys.passes);
}

std::u16string Utf16(const char16_t* text) { return text ? text : u""; }

// Runs one pass of the script. A step waits for its page, records what the test will judge, asks
// for a frame if it needs one, and only on a later pass, once that frame is filled, sends the
// click that leads on.
void KeysProbe()
{
    KeysRun& s = g_keys;
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++s.passes;
    ++s.stepPasses;
    s.press.Poll(s.passes);
    // While this returns true the script is held back, though the pass counters above have already
    // moved.
    if (GameRunChooseOffline(s.press, s.passes))
        return;
    MenuManager* m = MenuManager::GetInstanceIfAny();
    MenuFrame* current = m ? m->GetCurrentFrame() : nullptr;
    // KeysNext sets stepPasses to 0 and the next pass makes it 1, so a step can be settled on its
    // 21st pass at the earliest. An unreleased press or a frame not yet read also holds it back,
    // so input never overlaps a capture.
    const bool settled = s.stepPasses > 20 && m && !m->IsTransitionRunning() && s.press.pendingRelease.empty() &&
                         s.captureWanted < 0;
    ControlsMenuFrame* controls = ControlsMenuFrame::GetInstanceIfAny();
    VideoOptionsMenuFrame* video = VideoOptionsMenuFrame::GetInstanceIfAny();
    InputMappingMenuFrame* keys = InputMappingMenuFrame::GetInstanceIfAny();
    switch (s.step)
    {
    case KEYS_WAIT_MENU:
        if (GetCurrentScreen() == MenuScreen::GetInstance() && settled && current == MainMenuFrame::GetInstanceIfAny())
        {
            KeysClick(MainMenuFrame::GetInstance()->settingsButton);
            KeysNext("main menu");
        }
        break;
    case KEYS_WAIT_CONTROLS:
        // The empty frame and the zero count make this block run once; a second run would add the
        // tabs to visibleTabs again.
        if (settled && controls && current == controls && s.tabsFrame.empty() && s.captureWanted < 0 &&
            s.visibleTabs == 0)
        {
            for (TopBarButton* tab : controls->tabs)
                s.visibleTabs += tab && tab->visible ? 1 : 0;
            s.captureWanted = 0;
        }
        // The frame is filled only after the block above has seen the controls page, so the click
        // comes after the page was recorded.
        if (!s.tabsFrame.empty() && s.press.pendingRelease.empty() && s.stepPasses > 5)
        {
            KeysClick(controls->tabs[SettingsMenuFrame::TAB_VIDEO]);
            KeysNext("controls");
        }
        break;
    case KEYS_WAIT_VIDEO:
        if (settled && video && current == video && s.videoFrame.empty())
        {
            s.modeEntries = video->resolutionSelector->EntryCount();
            const int index = video->resolutionSelector->currentIndex;
            // With nothing selected or an index outside the list, selectedEntry stays empty.
            if (index >= 0 && index < video->resolutionSelector->texts.Length())
                s.selectedEntry = Utf16(video->resolutionSelector->texts[index]);
            const GraphicsOptions& g = GetSettings().graphics;
            // Built in the selector's own form, such as "1280 x 720". Widening char by char is
            // enough because the text holds only digits, spaces and an x.
            const std::string size = std::to_string(g.width) + " x " + std::to_string(g.height);
            s.storedSizeText = std::u16string(size.begin(), size.end());
            // The display may not offer the stored size; the test compares the selected entry with
            // it only when it is listed.
            s.storedSizeListed = video->resolutionSelector->HasText(s.storedSizeText.c_str());
            s.windowedBefore = g.windowed;
            s.captureWanted = 1;
        }
        if (!s.videoFrame.empty())
        {
            // Windowed (1) is the second entry: its left half goes to full screen.
            KeysClick(video->displayModeSelector, 0.2f);
            KeysNext("video");
        }
        break;
    case KEYS_WAIT_MODE_CHANGE:
        // Leaving the page is what brings up the notice, so the tab is clicked only once the
        // restart flag is set. Until then the selector is clicked again on passes 200, 400 and so
        // on of this step.
        if (settled && video && video->restartFlag)
        {
            KeysClick(video->tabs[SettingsMenuFrame::TAB_CONTROLS]);
            KeysNext("display mode");
        }
        else if (settled && s.stepPasses % 200 == 0)
            KeysClick(video->displayModeSelector, 0.2f);
        break;
    case KEYS_WAIT_ALERT:
        // Does not use settled: an open alert is enough here, whether or not the menu is in a
        // transition.
        if (m && m->GetAlert() && !m->GetAlert()->closed && s.stepPasses > 20 && s.press.pendingRelease.empty())
        {
            s.alertId = m->lastAlertId;
            // Read while the notice is still open, before OK is clicked, so the test shows that
            // the new mode is on disk by then.
            std::ifstream in(std::filesystem::path(GetUserFolder()) / "graphics.cfg", std::ios::binary);
            s.graphicsCfg.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            KeysClick(m->GetAlert()->okButton);
            KeysNext("alert");
        }
        break;
    case KEYS_WAIT_ALERT_CLOSED:
        // A closed alert may still be held by the manager, so both a null alert and one marked
        // closed count as gone. If it is still open, OK is clicked again at each 200th pass.
        if (settled && m && (!m->GetAlert() || m->GetAlert()->closed) && controls && current == controls)
        {
            KeysClick(controls->tabs[SettingsMenuFrame::TAB_INPUT_MAPPING]);
            KeysNext("alert closed");
        }
        else if (settled && s.stepPasses % 200 == 0 && m && m->GetAlert() && !m->GetAlert()->closed)
            KeysClick(m->GetAlert()->okButton);
        break;
    case KEYS_WAIT_MAPPING:
        if (settled && keys && current == keys && s.mappingFrame.empty() && s.captureWanted < 0)
        {
            // Hidden rows are left out, since the test compares this count with the number of
            // keyboard rows shown.
            for (int row = 0; row < InputMappingMenuFrame::kListedActionCount; ++row)
                if (ActionBindButton* button = keys->Row(keys->keyboardList, row); button && button->visible)
                    ++s.keyboardRows;
            s.captureWanted = 2;
        }
        if (!s.mappingFrame.empty() && s.press.pendingRelease.empty())
        {
            KeysClick(keys->Row(keys->keyboardList, kForwardRow));
            KeysNext("key mapping");
        }
        break;
    case KEYS_WAIT_OVERLAY:
        // The overlay is captured before the key is sent, because taking the key ends the
        // capturing state this frame has to show.
        if (settled && keys->capturing && keys->IsOverlayShown() && s.overlayFrame.empty())
            s.captureWanted = 4;
        if (!s.overlayFrame.empty())
        {
            s.press.Key("i", s.passes);
            KeysNext("overlay");
        }
        break;
    case KEYS_WAIT_CAPTURE:
        // The end of capturing means a key was taken; the button's tag then holds its code, which
        // the test compares with K_I. If capturing goes on, the key is sent again at each 200th
        // pass.
        if (settled && !keys->capturing)
        {
            s.capturedKey = keys->bindingButton->tag;
            KeysClick(keys->okButton);
            KeysNext("captured");
        }
        else if (settled && s.stepPasses % 200 == 0)
            s.press.Key("i", s.passes);
        break;
    case KEYS_WAIT_APPLIED:
        if (settled && !keys->IsOverlayShown() && s.boundFrame.empty() && s.captureWanted < 0)
        {
            // The expected text comes from the game's own key naming; the test checks separately
            // that it is "I", so a wrong name cannot match itself unnoticed.
            s.expectedText = Utf16(InputMappingMenuFrame::KeyName(K_I));
            s.forwardText = Utf16(keys->Row(keys->keyboardList, kForwardRow)->bindingText);
            // Visibility is not asked for here, so a hidden row that shows the same key would also
            // raise the count above the expected 1.
            for (int row = 0; row < InputMappingMenuFrame::kListedActionCount; ++row)
                if (ActionBindButton* button = keys->Row(keys->keyboardList, row))
                    s.rowsShowingI += Utf16(button->bindingText) == s.expectedText ? 1 : 0;
            s.captureWanted = 3;
        }
        if (!s.boundFrame.empty() && s.press.pendingRelease.empty())
        {
            KeysClick(keys->backButton);
            KeysNext("applied");
        }
        break;
    case KEYS_WAIT_BACK:
        if (settled && current == MainMenuFrame::GetInstanceIfAny())
        {
            // A separate object loaded afresh, so the value judged does not come from the running
            // game's copy. Index 1 is the forward action, the one kForwardRow stands for.
            Settings stored;
            stored.Load();
            s.savedForwardKey = stored.options.keyboardKeysMapping[1];
            KeysNext("back");
        }
        break;
    default: break;
    }
    // Both the finished script and the pass limit end here; the test tells them apart by the step.
    if (s.step == KEYS_DONE || s.passes >= kKeysRunMaxPasses)
        RequestQuit(params);
}

// Reads the one frame the probe asked for and clears the request, which lets settled come true
// again.
void KeysCapture()
{
    KeysRun& s = g_keys;
    // The order must match the numbers KeysProbe puts into captureWanted, and the upper bound
    // below must follow the array's length.
    std::vector<uint8_t>* frames[] = {&s.tabsFrame, &s.videoFrame, &s.mappingFrame, &s.boundFrame, &s.overlayFrame};
    if (s.captureWanted < 0 || s.captureWanted > 4)
        return;
    GameRunReadFrame(*frames[s.captureWanted], kKeysRunWidth, kKeysRunHeight);
    s.captureWanted = -1;
}

// --- the second start: a free-roam match --------------------------------------------------------------------

enum DriveStage
{
    DRIVE_SETTLE,
    DRIVE_HOLD_W,
    DRIVE_REST,
    DRIVE_HOLD_I,
    DRIVE_DONE,
};

// State of the second run. passes counts from the start and bounds the run; frames counts only
// passes with the match ready and a player tank, and times the stages.
struct DriveRun
{
    int passes = 0;
    int frames = 0;
    int stage = DRIVE_SETTLE;
    int stageStart = 0;
    int forwardKeyAtStart = -1;
    Vector3 start;
    float holdClock = 0.0f; // the match clock when the held key went down
    // -1 means not measured. It would pass the test's "less than 0.5" check for W, so the test
    // first asserts that DRIVE_DONE was reached.
    float drivenByW = -1.0f, drivenByI = -1.0f;
    bool captureFirst = false, captureSecond = false;
    std::vector<uint8_t> firstFrame, secondFrame;
};
DriveRun g_drive;

// Straight-line distance over the ground, ignoring height: 3 along x and 4 along z give 5. A tank
// that came back to its start would read 0.
float Travelled(GameObject* tank, const Vector3& from)
{
    const Vector3 p = tank->GetPosition();
    return std::hypot(p.x - from.x, p.z - from.z);
}

// DriveProbe has already raised frames by then, so the next pass is frame 0 of the new stage: left
// at frame 40, frames and stageStart are both 41.
void DriveNext(int stage)
{
    g_drive.stage = stage;
    g_drive.stageStart = g_drive.frames;
}

// Measures the same hold twice, first with W and then with I, from a fresh starting point each
// time. The stages move only while the match is on screen and the player has a tank.
void DriveProbe()
{
    DriveRun& r = g_drive;
    WindowParams* params = GetMainWindowParams();
    if (!params)
        return;
    ++r.passes;
    GameScreen* screen = GameScreen::GetInstance();
    auto* mode = dynamic_cast<GameModeCustom*>(GetCurrentGameMode());
    GameObject* tank = mode ? mode->GetPlayerObject() : nullptr;
    if (GetCurrentScreen() == screen && screen->IsReady() && tank)
    {
        const int inStage = r.frames++ - r.stageStart;
        switch (r.stage)
        {
        case DRIVE_SETTLE:
            // Taken on the first match frame, before any key is sent, so it shows what the start
            // itself loaded.
            if (inStage == 0)
                r.forwardKeyAtStart = GetSettings().options.keyboardKeysMapping[1];
            if (inStage < 40)
                break;
            // The centre of the 640 x 360 window.
            GameRunXdo("mousemove --window %1 320 180", true);
            r.start = tank->GetPosition();
            // Position and clock are both taken before the key goes down, so the whole hold is
            // measured.
            r.holdClock = mode->GetSetupSettings().sessionTime;
            GameRunXdo("keydown w");
            DriveNext(DRIVE_HOLD_W);
            break;
        case DRIVE_HOLD_W:
            // Both limits must be met. At 60 frames a second 1.5 s takes 90 frames, so the clock
            // decides; at 20 frames a second 48 frames last 2.4 s, so the frame count does.
            if (inStage < kDriveFrames || mode->GetSetupSettings().sessionTime - r.holdClock < kDriveSeconds)
                break;
            GameRunXdo("keyup w");
            r.drivenByW = Travelled(tank, r.start);
            DriveNext(DRIVE_REST);
            break;
        case DRIVE_REST:
            // A pause between the holds, after which the start is read again, so movement left
            // over from the first hold is not counted for I.
            if (inStage < 24)
                break;
            r.start = tank->GetPosition();
            r.holdClock = mode->GetSetupSettings().sessionTime;
            GameRunXdo("keydown i");
            r.captureFirst = true;
            DriveNext(DRIVE_HOLD_I);
            break;
        case DRIVE_HOLD_I:
            if (inStage == 24)
                r.captureSecond = true;
            if (inStage < kDriveFrames || mode->GetSetupSettings().sessionTime - r.holdClock < kDriveSeconds)
                break;
            GameRunXdo("keyup i");
            r.drivenByI = Travelled(tank, r.start);
            DriveNext(DRIVE_DONE);
            break;
        default: break;
        }
    }
    // The second frame is waited for as well, as the test compares it with the first.
    if ((r.stage == DRIVE_DONE && !r.secondFrame.empty()) || r.passes >= kKeysRunMaxPasses)
        RequestQuit(params);
}

// Reads each frame once. The second is read only when the first is not due, so the two never come
// from the same call.
void DriveCapture()
{
    DriveRun& r = g_drive;
    if (r.captureFirst && r.firstFrame.empty())
        GameRunReadFrame(r.firstFrame, kDriveRunWidth, kDriveRunHeight);
    else if (r.captureSecond && r.secondFrame.empty())
        GameRunReadFrame(r.secondFrame, kDriveRunWidth, kDriveRunHeight);
}

// A frame that was never captured is skipped without a failure; the test's later checks report the
// step that was missed.
void SavePng(const std::filesystem::path& path, const std::vector<uint8_t>& rgba, int width = kKeysRunWidth,
             int height = kKeysRunHeight)
{
    if (rgba.empty())
        return;
    // The flip is a global setting of stb_image_write, so it is put back for other users in the
    // same process.
    stbi_flip_vertically_on_write(1);
    EXPECT_NE(stbi_write_png(path.c_str(), width, height, 4, rgba.data(), width * 4), 0);
    stbi_flip_vertically_on_write(0);
}

// Counts pixels whose red and green changes add up to more than 24: 10 and 15 count, 12 and 12 do
// not. Blue and alpha are not compared, and the shorter buffer sets the end.
int DifferingPixels(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    int differing = 0;
    for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
        differing += std::abs(int(a[i]) - int(b[i])) + std::abs(int(a[i + 1]) - int(b[i + 1])) > 24 ? 1 : 0;
    return differing;
}
} // namespace

TEST(SettingsKeysRun, TheVideoModeAndAKeyBindingAreSavedAndTheNewKeyDrivesTheTank)
{
    std::string why;
    if (!GameRunPossible(&why))
        GTEST_SKIP() << why;
    // readlink adds no terminating zero, so the array starts zeroed and its last byte is kept out
    // of the call.
    char exe[512] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof(exe) - 1), 0);
    const std::filesystem::path buildDir = std::filesystem::path(exe).parent_path().parent_path();
    const std::filesystem::path userFolder = buildDir / "save" / kKeysRunUser;
    // Begins with no stored settings, so an earlier run's binding or display mode cannot make the
    // checks pass.
    std::filesystem::remove_all(userFolder);

    g_keys = KeysRun{};
    const GameRunResult first =
        RunGameForTest(kKeysRunUser, kKeysRunWidth, kKeysRunHeight, &KeysProbe, &KeysCapture, true);
    EXPECT_EQ(first.exitCode, 0);
    RecordProperty("first_run_seconds", std::to_string(first.seconds));
    const KeysRun& s = g_keys;
    std::string journal;
    for (const std::string& line : s.journal)
        journal += line + "; ";
    // The frames are saved before the assertion on the last step, so they are there to look at
    // when the script got stuck.
    std::filesystem::create_directories(buildDir / "test_screens");
    SavePng(buildDir / "test_screens" / "settings_keys_tabs.png", s.tabsFrame);
    SavePng(buildDir / "test_screens" / "settings_keys_video.png", s.videoFrame);
    SavePng(buildDir / "test_screens" / "settings_keys_mapping.png", s.mappingFrame);
    SavePng(buildDir / "test_screens" / "settings_keys_overlay.png", s.overlayFrame);
    SavePng(buildDir / "test_screens" / "settings_keys_bound.png", s.boundFrame);
    ASSERT_EQ(s.step, KEYS_DONE) << "reached: " << journal << " after " << s.passes << " passes";

    EXPECT_EQ(s.visibleTabs, 6);
    EXPECT_GE(GameRunCountColours(s.tabsFrame), 16) << "a drawn page";
    EXPECT_NE(s.overlayFrame, s.mappingFrame) << "the capture overlay is drawn over the list";
    EXPECT_GT(s.modeEntries, 0) << "the display lists its modes";
    if (s.storedSizeListed)
    {
        EXPECT_EQ(s.selectedEntry, s.storedSizeText) << "the stored size is the selected entry";
    }
    EXPECT_EQ(s.windowedBefore, 1);
    EXPECT_EQ(s.alertId, VideoOptionsMenuFrame::kTextRestart);
    // Three little-endian 32-bit values: 0x0500 is 1280, 0x02D0 is 720, and the last, 0, is full
    // screen.
    const std::vector<unsigned char> wantCfg = {0x00, 0x05, 0, 0, 0xD0, 0x02, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(s.graphicsCfg, wantCfg) << "1280 x 720, full screen";
    EXPECT_EQ(s.keyboardRows, InputMappingMenuFrame::kKeyboardRowCount);
    EXPECT_EQ(s.capturedKey, K_I);
    EXPECT_EQ(s.forwardText, s.expectedText);
    EXPECT_EQ(s.expectedText, u"I");
    EXPECT_EQ(s.rowsShowingI, 1) << "no other row shows the key";
    EXPECT_EQ(s.savedForwardKey, K_I) << "Back wrote the binding into the settings file";

    // The second start runs windowed again, on the settings the first one saved (the running copy is reset
    // so that only the file can bring the binding back).
    {
        // Same layout as above: 0x0280 is 640, 0x0168 is 360, and 1 is windowed. The enclosing
        // block closes the stream, so the bytes are in the file before the game starts.
        std::ofstream cfg(userFolder / "graphics.cfg", std::ios::binary | std::ios::trunc);
        const unsigned char windowed[12] = {0x80, 0x02, 0, 0, 0x68, 0x01, 0, 0, 1, 0, 0, 0}; // 640 x 360
        cfg.write(reinterpret_cast<const char*>(windowed), sizeof(windowed));
    }
    GetSettings().SetDefaults();
    g_drive = DriveRun{};
    setenv("KORVANE_START_MAP", "sample_skirmish", 1);
    setenv("KORVANE_START_MODE", std::to_string(CUSTOM_KIND_FREE).c_str(), 1);
    const GameRunResult second =
        RunGameForTest(kKeysRunUser, kDriveRunWidth, kDriveRunHeight, &DriveProbe, &DriveCapture, true);
    // Cleared so that a later start in this process does not go straight into the match.
    unsetenv("KORVANE_START_MAP");
    unsetenv("KORVANE_START_MODE");
    std::filesystem::remove_all(userFolder);
    EXPECT_EQ(second.exitCode, 0);
    RecordProperty("second_run_seconds", std::to_string(second.seconds));
    std::printf("settings keys run: %.1f s and %.1f s\n", first.seconds, second.seconds);
    const DriveRun& r = g_drive;
    SavePng(buildDir / "test_screens" / "settings_keys_drive_1.png", r.firstFrame, kDriveRunWidth, kDriveRunHeight);
    SavePng(buildDir / "test_screens" / "settings_keys_drive_2.png", r.secondFrame, kDriveRunWidth, kDriveRunHeight);
    ASSERT_EQ(r.stage, DRIVE_DONE) << "stage " << r.stage << " after " << r.passes << " passes";
    EXPECT_EQ(r.forwardKeyAtStart, K_I) << "the second start read the binding";
    EXPECT_LT(r.drivenByW, 0.5f) << "W is no longer the forward key";
    EXPECT_GT(r.drivenByI, 2.0f) << "holding I drives the tank";
    // One pixel in a hundred: 640 x 360 / 100 is 2304.
    EXPECT_GT(DifferingPixels(r.firstFrame, r.secondFrame), kDriveRunWidth * kDriveRunHeight / 100)
        << "the view moved with the tank";
}
