// The settings tabs' switching and leave lists, the video options page over a fixed list of display modes,
// the volumes page's clamps and the key mapping page with its capture and conflict rules: what each writes
// into the running options, into the settings file and "graphics.cfg", and what it hands to the device and
// the sound layer.
#include "Menus/MenuTestKit.h"

#include "Game/Input/InputBindings.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/ControlsMenuFrame.h"
#include "Menus/CreditsMenuFrame.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/HelpTipsMenuFrame.h"
#include "Menus/InputMappingMenuFrame.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/SoundMenuFrame.h"
#include "Menus/VideoOptionsMenuFrame.h"
#include "SDK/GameGeneric/DisplayModes.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Menus/menu_controls/SpriteSlider.h"
#include "SDK/Sound/AudioEngine.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "SDK/utils/DiskFolders.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

namespace
{
// The display's modes as the test says.
struct FixedModes : DisplayModeSource
{
    // The index in this vector is the mode number the page sees, so the order matters. Repeated
    // sizes are allowed and stand for one size at several refresh rates; an empty vector stands
    // for a display that lists no mode.
    std::vector<DisplayModeSize> modes;
    bool GetMode(int n, DisplayModeSize* out) override
    {
        // The sign is tested before the cast to size_t, where a negative number would turn into a
        // huge index. With two modes, 0 and 1 succeed while 2 and -1 return false and leave *out
        // as it was.
        if (n < 0 || n >= int(modes.size()))
            return false;
        *out = modes[size_t(n)];
        return true;
    }
};

// Stands in for the sound layer and keeps the last master and music volume it was handed, so a
// test can compare what arrived after any clamping.
struct MusicVolumeProbe : SoundProbe
{
    int SetMasterVolume(float v) override
    {
        master = v;
        return 0;
    }
    void SetMusicVolume(float v) override { music = v; }
    // The start value -1 lies outside the 0 to 1 range the tests expect, so a volume that was
    // never sent cannot pass for a muted one.
    float master = -1.0f, music = -1.0f;
};

// Building a string from a null pointer is undefined, so an index without text becomes an empty
// string here and a wrong number shows up as a failed comparison.
std::u16string TextOfIndex(int id)
{
    const char16_t* text = StrMgr::GetTextByIndex(id);
    return text ? text : u"";
}

// The pages under test work on global state: the running settings, g_GraphicsInfo,
// PadPressThreshold and the two pad snapshots. The fixture sets all of these before a test and
// puts them back afterwards, so the tests don't depend on the order they run in.
class SettingsVideoKeysTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        SetSoundServices(&volumes);
        SetDisplayModeSource(&modes);
        // Tests overwrite the device class, the memory size and the effect flags, so the whole
        // structure is copied here and written back in TearDown.
        savedInfo = g_GraphicsInfo;
        GetSettings().SetDefaults();
        GetSettings().graphics = GraphicsOptions();
        // The key mapping page writes this global when it is entered or left on the pad list, so
        // it has to be reset for each test.
        PadPressThreshold = kPadPressThresholdStart;
        // Zeroed snapshots mean no button is down and the axes rest at 0. Otherwise a capture
        // could take up input left over from an earlier test.
        std::memset(&padCurrent, 0, sizeof(padCurrent));
        std::memset(&padPrevious, 0, sizeof(padPrevious));
        BaseMenuFrame::RegisterFrameGetters();
        ResetScreenRegistry();
        manager = MenuManager::GetInstance();
    }
    void TearDown() override
    {
        // The base tear-down runs before the globals are restored, so whatever it does with the
        // menus still happens under this test's display modes and graphics info.
        MenuTest::TearDown();
        ResetScreenRegistry();
        // The source points at a member of this fixture, which is destroyed after the test, so the
        // pointer must be dropped here.
        SetDisplayModeSource(nullptr);
        g_GraphicsInfo = savedInfo;
        GetSettings().SetDefaults();
        GetSettings().graphics = GraphicsOptions();
        PadPressThreshold = kPadPressThresholdStart;
        std::memset(&padCurrent, 0, sizeof(padCurrent));
        std::memset(&padPrevious, 0, sizeof(padPrevious));
    }
    std::filesystem::path UserFile(const char* name) const { return std::filesystem::path(GetUserFolder()) / name; }
    std::filesystem::path SettingsFile() const { return UserFile(SettingsFileName); }
    // Setting lastAlertId to -1 lets a later check tell a new alert from the one already seen,
    // even when both carry the same text id.
    void ForgetAlert()
    {
        manager->CloseAlert();
        manager->lastAlertId = -1;
    }

    // The key mapping page shown, in the mode of the stored input type.
    InputMappingMenuFrame* ShowKeys(int inputType)
    {
        // The type has to be stored before the page is shown, because the page picks its list from
        // it on entering: 0 gives the keyboard list, 1 the pad list.
        GetSettings().options.desktopInputType = inputType;
        InputMappingMenuFrame* page = InputMappingMenuFrame::GetInstance();
        manager->ShowFrame(page, false);
        Steps(1.0f);
        return page;
    }
    // Opens the capture on a row and lets one update show the overlay.
    void OpenRow(InputMappingMenuFrame* page, int row)
    {
        // The two lists hold their own buttons for the same row number, so the button is taken
        // from the list that belongs to the page's current mode.
        MenuPanel* list = page->mode == 0 ? page->keyboardList : page->padList;
        ActionBindButton* button = page->Row(list, row);
        ASSERT_NE(button, nullptr) << row;
        page->OnBindingRow(button);
        // OnBindingRow alone is not enough: the overlay is expected after the next Update, and the
        // tests feed their input after that.
        page->Update();
        ASSERT_TRUE(page->IsOverlayShown());
    }
    void PressKeyOnPage(InputMappingMenuFrame* page, int key)
    {
        // The key is down for exactly one Update and is released without a further one, so two
        // calls in a row never show the page two keys together.
        keyState[key] = 1;
        page->Update();
        keyState[key] = 0;
    }

    // The sound layer and the display code are given pointers to these two members, so both must
    // live as long as the fixture.
    MusicVolumeProbe volumes;
    FixedModes modes;
    GraphicsInfo savedInfo;
    MenuManager* manager = nullptr;
};
} // namespace

// --- the tabs ------------------------------------------------------------------------------------------------

TEST_F(SettingsVideoKeysTest, EveryTabButCreditsRunsTheCardPackLeaveAndNoTabAddsHistory)
{
    // The expected frame number after a click on the tab, and whether that click must have brought
    // the card pack frame into being.
    struct Case
    {
        SettingsMenuFrame::Tab tab;
        int type;
        bool cardPack;
    };
    const Case cases[] = {
        {SettingsMenuFrame::TAB_CONTROLS, 5, true},      {SettingsMenuFrame::TAB_VIDEO, 6, true},
        {SettingsMenuFrame::TAB_MESSAGES, 8, true},      {SettingsMenuFrame::TAB_INPUT_MAPPING, 7, true},
        {SettingsMenuFrame::TAB_HELP_TIPS, 9, true},     {SettingsMenuFrame::TAB_CREDITS, 10, false},
    };
    MainMenuFrame* mainMenu = MainMenuFrame::GetInstance();
    // The main menu is shown without a history entry and the controls page with one, so the
    // history holds just the main menu before the first tab click.
    manager->ShowFrame(mainMenu, false);
    Steps(1.0f);
    manager->ShowFrame(ControlsMenuFrame::GetInstance(), true);
    Steps(1.0f);
    for (const Case& c : cases)
    {
        // An instance left from the round before would make the check below pass by itself. Once
        // it is released, a card pack frame found after the click was created by that click.
        if (GambleMenuFrame* pack = GambleMenuFrame::GetInstanceIfAny())
            pack->ReleaseInstance();
        // Removed for the same reason: the file can exist after the click only if the tab change
        // wrote it.
        std::filesystem::remove(SettingsFile());
        // Each click goes through the page now on screen, so the cases form a chain: controls to
        // controls, controls to video, video to messages and so on. The first one clicks the tab
        // of the page already shown.
        SettingsMenuFrame* shown = dynamic_cast<SettingsMenuFrame*>(manager->GetCurrentFrame());
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(shown->tabs[c.tab], nullptr);
        // The handler is called with the button's own userData, the way a real click would pass
        // it.
        shown->tabs[c.tab]->onClick(shown->tabs[c.tab]->userData);
        ASSERT_NE(manager->GetCurrentFrame(), nullptr);
        EXPECT_EQ(manager->GetCurrentFrame()->frameType, c.type) << c.type;
        EXPECT_EQ(GambleMenuFrame::GetInstanceIfAny() != nullptr, c.cardPack) << c.type;
        EXPECT_TRUE(std::filesystem::exists(SettingsFile())) << "a tab change writes the settings file, " << c.type;
        // Six tab changes must not lengthen the history. If a tab pushed its predecessor, the
        // single GoBack after the loop would land on another settings page.
        ASSERT_EQ(manager->history.Length(), 1) << c.type;
        EXPECT_EQ(manager->history.Last(), mainMenu);
    }
    // One back leaves the whole settings area.
    manager->GoBack();
    Steps(1.5f);
    EXPECT_EQ(manager->GetCurrentFrame(), mainMenu);
}

TEST_F(SettingsVideoKeysTest, TheTabOfTheShownPageRunsNoEnterButItsLeaveList)
{
    VideoOptionsMenuFrame* video = VideoOptionsMenuFrame::GetInstance();
    manager->ShowFrame(video, false);
    Steps(1.0f);
    InputMappingMenuFrame* keys = InputMappingMenuFrame::GetInstance();
    keys->mode = 1; // as if the pad list had been chosen: its leave sets the threshold
    PadPressThreshold = 0.5f;
    video->restartFlag = true;
    // With the focus cleared first, an OnEnter that moved it to the tab would leave a non-null
    // focusedItem behind.
    video->SetFocus(nullptr, nullptr);
    // The video page is already on screen, so this click changes no frame. What remains is the
    // leave list, which covers both the shown page and the key page, although the latter was never
    // shown.
    SettingsMenuFrame::OnVideoTab(nullptr);
    EXPECT_EQ(manager->GetCurrentFrame(), video);
    EXPECT_EQ(video->focusedItem, nullptr) << "no OnEnter: the focus was not moved to the tab";
    EXPECT_EQ(manager->lastAlertId, VideoOptionsMenuFrame::kTextRestart) << "the page's own leave ran at once";
    EXPECT_FALSE(video->restartFlag);
    EXPECT_FLOAT_EQ(PadPressThreshold, InputMappingMenuFrame::kPadLeaveThreshold) << "the key page's leave ran";
    EXPECT_TRUE(std::filesystem::exists(UserFile("graphics.cfg")));
}

TEST_F(SettingsVideoKeysTest, APageOpenedThroughTheFactoryGoesBackToTheFrameBeforeIt)
{
    for (int type : {6, 7, 8})
    {
        MainMenuFrame* mainMenu = MainMenuFrame::GetInstance();
        // The stack is emptied in each round, so the main menu checked at the end comes from this
        // round's history and not from an earlier one.
        manager->ClearStack(true);
        manager->ShowFrame(mainMenu, false);
        Steps(1.0f);
        MenuFrame* page = CreateMenuFrame(type);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->frameType, type);
        manager->ShowFrame(page, true);
        Steps(1.0f);
        // Two tab changes lie between opening the page and going back. They replace the shown page
        // without a history entry, so GoBack skips credits and the factory-made page alike.
        SettingsMenuFrame::OnCreditsTab(nullptr);
        SettingsMenuFrame::OnControlsTab(nullptr);
        EXPECT_EQ(manager->GetCurrentFrame()->frameType, 5);
        manager->GoBack();
        Steps(1.5f);
        EXPECT_EQ(manager->GetCurrentFrame(), mainMenu) << type;
        // Leaving the pages may have raised an alert; it is closed so that the next round starts
        // without one.
        ForgetAlert();
    }
}

// --- the video page ------------------------------------------------------------------------------------------

TEST_F(SettingsVideoKeysTest, TheModeListHasOneEntryPerSizeWithTheLowestNumberAndSelectsTheStoredSize)
{
    struct Case
    {
        std::vector<DisplayModeSize> modes;
        int storedW, storedH;
        std::vector<int> values;
        int selectedNumber;
        int selectedValue; // the selector's value (its first entry when nothing matched)
    };
    // The values are mode numbers, not positions in the list. In the first case number 2 repeats
    // the size of number 1 and is dropped, so 800 x 600 is the third entry but keeps number 3.
    const Case cases[] = {
        // 1280 x 720 at 60 and 75 Hz: one entry, the lower number.
        {{{1920, 1080}, {1280, 720}, {1280, 720}, {800, 600}}, 800, 600, {0, 1, 3}, 3, 3},
        {{{1280, 720}, {1280, 720}}, 1280, 720, {0}, 0, 0},
        // No mode: an empty selector, nothing else changes.
        {{}, 1280, 720, {}, 0, 0},
        // A stored size no mode has: nothing selected.
        {{{1920, 1080}, {1280, 720}}, 1000, 500, {0, 1}, 0, 0},
    };
    for (const Case& c : cases)
    {
        // The list is filled when the page is created, so the old instance has to go before the
        // new modes and the stored size can take effect.
        if (VideoOptionsMenuFrame* old = VideoOptionsMenuFrame::GetInstanceIfAny())
            old->ReleaseInstance();
        modes.modes = c.modes;
        GetSettings().graphics.width = c.storedW;
        GetSettings().graphics.height = c.storedH;
        VideoOptionsMenuFrame* page = VideoOptionsMenuFrame::GetInstance();
        std::vector<int> values;
        for (int v : page->resolutionSelector->values)
            values.push_back(v);
        EXPECT_EQ(values, c.values) << c.storedW;
        EXPECT_EQ(page->selectedModeNumber, c.selectedNumber) << c.storedW;
        // A result of 0 is ambiguous: it means mode 0 was matched in the second case, an empty
        // selector in the third and no match in the fourth.
        EXPECT_EQ(page->resolutionSelector->GetValue(), c.selectedValue) << c.storedW;
    }
    // With no match, mode 0 is taken as no change; another mode is one, and stores its size.
    VideoOptionsMenuFrame* page = VideoOptionsMenuFrame::GetInstance();
    // The page of the last case is still alive, with 1920 x 1080 as mode 0, 1280 x 720 as mode 1
    // and a stored size of 1000 x 500. Choosing 0 equals its selectedModeNumber, so the odd size
    // stays stored.
    VideoOptionsMenuFrame::OnResolutionChanged(page, 0);
    EXPECT_FALSE(page->restartFlag);
    EXPECT_EQ(GetSettings().graphics.width, 1000);
    VideoOptionsMenuFrame::OnResolutionChanged(page, 1);
    EXPECT_TRUE(page->restartFlag);
    EXPECT_EQ(GetSettings().graphics.width, 1280);
    EXPECT_EQ(GetSettings().graphics.height, 720);
    // A number the platform no longer lists leaves the stored size alone.
    VideoOptionsMenuFrame::OnResolutionChanged(page, 7);
    // FixedModes has two entries here, so GetMode(7) returns false. Both the size and the selected
    // number stay at those of mode 1.
    EXPECT_EQ(GetSettings().graphics.width, 1280);
    EXPECT_EQ(page->selectedModeNumber, 1);
}

TEST_F(SettingsVideoKeysTest, TheEffectSwitchesShownFollowTheDeviceClassAndMemory)
{
    struct Case
    {
        int rendererClass;
        uint32_t memory;
        bool rich, shadowFilter;
    };
    // 943718400 bytes are 900 MiB. Classes -2 and -3 show the rich effects from that size on, and
    // one byte less hides them; class -1 doesn't show them even with 1 GiB. The shadow filter
    // ignores memory and is missing for class 0. The 0xFFFFFFFF case needs an unsigned comparison,
    // since as a signed number it would be -1 and fall below the limit.
    const Case cases[] = {
        {-1, 1u << 30, false, true},           {-2, 1u << 30, true, true},
        {-2, 512u << 20, false, true},         {-2, 943718400u, true, true},
        {-2, 943718400u - 1u, false, true},    {0, 0x80000000u, false, false},
        {-3, 0xFFFFFFFFu, true, true},
    };
    for (const Case& c : cases)
    {
        // The switches are created together with the page from the graphics info of that moment,
        // so a new class or memory size needs a new page.
        if (VideoOptionsMenuFrame* old = VideoOptionsMenuFrame::GetInstanceIfAny())
            old->ReleaseInstance();
        g_GraphicsInfo.qualityTier = c.rendererClass;
        g_GraphicsInfo.videoMemory = c.memory;
        VideoOptionsMenuFrame* page = VideoOptionsMenuFrame::GetInstance();
        // A switch that doesn't apply is not created at all and its pointer stays null, so code
        // that uses these boxes has to allow for that.
        EXPECT_EQ(page->dofBox != nullptr, c.rich) << c.rendererClass << " " << c.memory;
        EXPECT_EQ(page->ssrBox != nullptr, c.rich);
        EXPECT_EQ(page->fxaaBox != nullptr, c.rich);
        EXPECT_EQ(page->shadowFilterBox != nullptr, c.shadowFilter) << c.rendererClass;
    }
    // Each switch sets its option and the device's flag at once, both ways; nothing is saved yet.
    VideoOptionsMenuFrame* page = VideoOptionsMenuFrame::GetInstance();
    Options& o = GetSettings().options;
    // The page left from the last case has class -3 and full memory, so all four boxes exist and
    // the rows can use them without a null check.
    const struct
    {
        SpriteCheckbox* box;
        bool* option;
        bool* device;
    } rows[] = {
        {page->dofBox, &o.useDOF, &g_GraphicsInfo.dofEnabled},
        {page->ssrBox, &o.useSSR, &g_GraphicsInfo.ssrEnabled},
        {page->fxaaBox, &o.useFXAA, &g_GraphicsInfo.fxaaEnabled},
        {page->shadowFilterBox, &o.usePCF4, &g_GraphicsInfo.softShadowsEnabled},
    };
    std::filesystem::remove(SettingsFile());
    for (const auto& row : rows)
        for (bool on : {true, false})
        {
            // SetTicked sets the box and the handler is then called by hand. Going through true
            // and then false makes at least one of the two steps a real change, whatever the
            // option held before.
            row.box->SetTicked(on);
            row.box->onToggled(row.box->userData, row.box);
            EXPECT_EQ(*row.option, on);
            EXPECT_EQ(*row.device, on);
        }
    EXPECT_FALSE(std::filesystem::exists(SettingsFile()));
}

TEST_F(SettingsVideoKeysTest, OneChangeShowsTheRestartNoticeOnceAndGraphicsCfgHoldsTheNewMode)
{
    modes.modes = {{1920, 1080}, {1280, 720}};
    // The stored size equals mode 0, the display mode is 0 and the renderer class is -1, so each
    // of the changes made below differs from what the page starts with.
    GetSettings().graphics = {1920, 1080, 0};
    GetSettings().options.rendererClassType = -1;
    VideoOptionsMenuFrame* page = VideoOptionsMenuFrame::GetInstance();
    EXPECT_EQ(page->rendererSelector->GetValue(), -1);
    EXPECT_EQ(page->displayModeSelector->GetValue(), 0);
    manager->ShowFrame(page, false);
    Steps(1.0f);

    // Display mode: stored and saved at once.
    std::filesystem::remove(SettingsFile());
    VideoOptionsMenuFrame::OnDisplayModeChanged(page, 1);
    EXPECT_TRUE(page->restartFlag);
    EXPECT_EQ(GetSettings().graphics.windowed, 1);
    EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
    // Mode 1 is 1280 x 720. Together with the display mode and the renderer class that makes three
    // changes before the page is left, and they share a single notice.
    VideoOptionsMenuFrame::OnResolutionChanged(page, 1);
    VideoOptionsMenuFrame::OnRendererClassChanged(page, 2);
    EXPECT_EQ(GetSettings().options.rendererClassType, 2);

    // Leaving shows the notice, clears the flag behind it and writes graphics.cfg. The second
    // OnLeave below therefore has nothing left to tell.
    page->OnLeave();
    EXPECT_EQ(manager->lastAlertId, VideoOptionsMenuFrame::kTextRestart);
    ForgetAlert();
    page->OnLeave();
    EXPECT_EQ(manager->lastAlertId, -1) << "the notice comes once per change";

    // Three little-endian integers: width, height, display mode.
    std::ifstream in(UserFile("graphics.cfg"), std::ios::binary);
    // The extra parentheses around the first iterator keep the line from being parsed as the
    // declaration of a function named bytes.
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // 1280 is 0x0500, stored as 00 05 00 00; 720 is 0x02D0, stored as D0 02 00 00; the last four
    // bytes hold display mode 1.
    const std::vector<unsigned char> want = {0x00, 0x05, 0, 0, 0xD0, 0x02, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(bytes, want);
    // A separate Settings object does the reading, so the values can come only from the file and
    // not from the running copy.
    Settings back;
    back.LoadGraphicsCfg();
    EXPECT_EQ(back.graphics.width, 1280);
    EXPECT_EQ(back.graphics.height, 720);
    EXPECT_EQ(back.graphics.windowed, 1);

    // A change undone before leaving still tells.
    VideoOptionsMenuFrame::OnRendererClassChanged(page, -1);
    // The class goes from 2 to -1 and back to 2. The flag records that a change took place and is
    // not worked out by comparing the end with the start.
    VideoOptionsMenuFrame::OnRendererClassChanged(page, 2);
    // The video page is still the shown one, so switching to the controls tab runs its leave and
    // raises the notice.
    SettingsMenuFrame::OnControlsTab(nullptr);
    EXPECT_EQ(manager->lastAlertId, VideoOptionsMenuFrame::kTextRestart);
}

TEST_F(SettingsVideoKeysTest, GraphicsCfgReadsOutOfRangeValuesAsTheirPlaceholders)
{
    struct Case
    {
        int32_t w, h, mode;
        int32_t wantW, wantH, wantMode;
    };
    // A negative width or height is read as -1, each on its own, so 720 survives beside a width of
    // -5. There is no upper limit: INT32_MAX passes unchanged. A display mode other than 0 or 1
    // becomes 0.
    const Case cases[] = {
        {1280, 720, 2, 1280, 720, 0},
        {-5, 720, 1, -1, 720, 1},
        {800, -600, -1, 800, -1, 0},
        {INT32_MIN, INT32_MAX, 0, -1, INT32_MAX, 0},
    };
    for (const Case& c : cases)
    {
        unsigned char bytes[12];
        const int32_t values[3] = {c.w, c.h, c.mode};
        // The bytes are written out by hand, lowest first, so the file doesn't depend on the code
        // under test. The cast to unsigned makes the shift well defined for negative values: -5
        // becomes FB FF FF FF.
        for (int i = 0; i < 3; ++i)
            for (int b = 0; b < 4; ++b)
                bytes[i * 4 + b] = static_cast<unsigned char>(uint32_t(values[i]) >> (8 * b));
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before LoadGraphicsCfg opens it.
        std::ofstream(UserFile("graphics.cfg"), std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes), sizeof(bytes));
        Settings settings;
        settings.LoadGraphicsCfg();
        EXPECT_EQ(settings.graphics.width, c.wantW) << c.w;
        EXPECT_EQ(settings.graphics.height, c.wantH) << c.h;
        EXPECT_EQ(settings.graphics.windowed, c.wantMode) << c.mode;
    }
}

// --- the volumes page ----------------------------------------------------------------------------------------

TEST_F(SettingsVideoKeysTest, StoredVolumesOutOfRangeAreShownAndAppliedClamped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float stored, shown;
    };
    // NaN compares false with any bound, so a plain pair of comparisons would let it through to
    // the device. It is expected to end at full volume, like +infinity, while -infinity ends at 0.
    const Case cases[] = {{0.4f, 0.4f}, {1.7f, 1.0f}, {-0.3f, 0.0f}, {nan, 1.0f}, {inf, 1.0f}, {-inf, 0.0f}};
    SoundMenuFrame* page = SoundMenuFrame::GetInstance();
    Options& o = GetSettings().options;
    for (const Case& c : cases)
    {
        o.sfxVolume = o.mfxVolume = o.voiceVolume = c.stored;
        // The page is kept through all cases; OnEnter is what copies the stored options into the
        // sliders again.
        page->OnEnter();
        EXPECT_FLOAT_EQ(page->effectsSlider->GetValue(), c.shown) << c.stored;
        EXPECT_FLOAT_EQ(page->musicSlider->GetValue(), c.shown) << c.stored;
        EXPECT_FLOAT_EQ(page->voiceSlider->GetValue(), c.shown) << c.stored;
        // The setters receive the raw value, not the slider's, so they have to clamp by themselves
        // before calling the sound layer. For a stored 1.7 the probe must see 1.0.
        SoundMenuFrame::SetEffectsVolume(c.stored);
        SoundMenuFrame::SetMusicVolume(c.stored);
        EXPECT_FLOAT_EQ(volumes.master, c.shown) << c.stored;
        EXPECT_FLOAT_EQ(volumes.music, c.shown) << c.stored;
    }
}

TEST_F(SettingsVideoKeysTest, WithoutAMasterChannelGroupTheEffectsSliderOnlyChangesTheOption)
{
    // The platform's own sound layer with no audio engine started: no master channel group.
    SetSoundServices(nullptr);
    // Read through the same layer that the setter is about to use, so the comparison at the end
    // shows that its volume was not touched.
    const float before = GetSoundServices().GetMasterVolume();
    const int result = SoundMenuFrame::SetEffectsVolume(0.3f);
    // The failure is handed back to the caller, yet the option is still written: the 0.3 is kept
    // although nothing could play at that volume.
    EXPECT_NE(result, AUDIO_OK);
    EXPECT_FLOAT_EQ(GetSettings().options.sfxVolume, 0.3f);
    EXPECT_FLOAT_EQ(GetSoundServices().GetMasterVolume(), before);
    SetSoundServices(&volumes);
}

TEST_F(SettingsVideoKeysTest, LeavingTheCardPackFrameBringsTheStoredMusicVolumeBack)
{
    GetSettings().options.mfxVolume = 0.35f;
    // The probe starts muted, so a 0.35 afterwards must have come from OnLeave.
    volumes.music = 0.0f;
    // OnLeave is called on a frame that was never shown. Restoring the volume relies on the stored
    // option, not on something remembered when the frame was entered.
    GambleMenuFrame::GetInstance()->OnLeave();
    EXPECT_FLOAT_EQ(volumes.music, 0.35f);
}

// --- the key mapping page ------------------------------------------------------------------------------------

TEST_F(SettingsVideoKeysTest, KeyAndPadNamesNeverReadPastTheirTables)
{
    // Needed before the cases run, because the expected names of K_W and K_WinApp are read from
    // the key table.
    BuildKeyDefinitions();
    struct KeyCase
    {
        int key;
        int textId; // -1: the key table's own name
    };
    // Negative numbers as well as 96, 255 and 100000 must give text 783, the one the list also
    // shows for an unbound action. Bksp and Del share text 782, and the keys marked -1 go by their
    // name in the key table.
    const KeyCase keys[] = {
        {-1, 783}, {-7, 783}, {96, 783}, {255, 783}, {100000, 783}, {K_Bksp, 782}, {K_Del, 782}, {K_Space, 780},
        {K_Enter, 781}, {K_Up, 776}, {K_Down, 777}, {K_Left, 778}, {K_Right, 779}, {K_W, -1}, {K_WinApp, -1},
    };
    for (const KeyCase& c : keys)
    {
        std::u16string want = c.textId >= 0 ? TextOfIndex(c.textId) : std::u16string();
        // The table's names are narrow characters. Going through unsigned char keeps a character
        // above 127 from being sign-extended into a wrong UTF-16 unit.
        if (c.textId < 0)
            for (const char* p = GetKeyboard().keys[c.key].name; *p; ++p)
                want += char16_t(static_cast<unsigned char>(*p));
        EXPECT_EQ(std::u16string(InputMappingMenuFrame::KeyName(c.key)), want) << c.key;
    }
    // The loop compares against the table itself, so two empty strings would match; this makes
    // sure that there is a name at all.
    EXPECT_FALSE(std::u16string(InputMappingMenuFrame::KeyName(K_W)).empty());

    struct PadCase
    {
        int index;
        bool button;
        std::u16string want;
    };
    // The number in the text is not always the index: button 3 is written as 3, but axis 12 is
    // written as 4.
    char16_t button3[64], axis12[64];
    WStringFormatChecked(button3, 64, StrMgr::GetTextByIndex(785), "d", 3);
    WStringFormatChecked(axis12, 64, StrMgr::GetTextByIndex(795), "d", 4);
    // The axis texts don't follow the axis numbers in order: axis 2 has text 789 while axis 4 has
    // 788. The same index also means different things for a button and an axis, which is why the
    // flag is passed along.
    const PadCase pads[] = {
        {-1, true, TextOfIndex(783)}, {-9, false, TextOfIndex(783)}, {3, true, button3}, {0, false, TextOfIndex(786)},
        {2, false, TextOfIndex(789)}, {4, false, TextOfIndex(788)},  {7, false, TextOfIndex(793)}, {12, false, axis12},
    };
    for (const PadCase& c : pads)
        EXPECT_EQ(std::u16string(InputMappingMenuFrame::PadInputName(c.index, c.button)), c.want) << c.index;
}

TEST_F(SettingsVideoKeysTest, TheKeyboardListHasFourteenRowsNineLeftAndRowsShowTheirBindingsCut)
{
    // Action 38 is the one on row 0. It is unbound before the page is shown, because the rows take
    // their texts from the options when the page opens.
    GetSettings().options.keyboardKeysMapping[38] = -1;
    InputMappingMenuFrame* page = ShowKeys(0);
    EXPECT_EQ(page->frameType, 7);
    int left = 0, right = 0, padRows = 0;
    // Row numbers run over the actions of both lists, and Row returns null where a list has no
    // button for one. That is how the same loop finds 14 keyboard rows and 18 pad rows.
    for (int row = 0; row < InputMappingMenuFrame::kListedActionCount; ++row)
    {
        // A button counts as left when its middle lies left of the list's middle, so the check
        // holds for any exact column position.
        if (ActionBindButton* button = page->Row(page->keyboardList, row))
            (button->x + button->width / 2 < page->keyboardList->x + page->keyboardList->width / 2 ? left : right)++;
        if (page->Row(page->padList, row))
            ++padRows;
    }
    EXPECT_EQ(left, 9);
    EXPECT_EQ(right, 5);
    EXPECT_EQ(padRows, 18);
    EXPECT_TRUE(page->KeyboardListShown());
    EXPECT_FALSE(page->PadListShown());
    EXPECT_EQ(std::u16string(page->Row(page->keyboardList, 0)->bindingText), TextOfIndex(783)) << "unbound";

    std::u16string longText(100, u'x');
    ActionBindButton* row = page->Row(page->keyboardList, 1);
    row->SetTexts(longText.c_str(), longText.c_str());
    // Of 100 characters 63 are kept. Both texts are cut by the same rule, and a longer translation
    // or key name is shortened rather than refused.
    EXPECT_EQ(std::u16string(row->labelText), std::u16string(63, u'x'));
    EXPECT_EQ(std::u16string(row->bindingText), std::u16string(63, u'x'));
}

TEST_F(SettingsVideoKeysTest, TheStoredInputTypeChoosesTheListAndThePadListRaisesTheThreshold)
{
    InputMappingMenuFrame* page = ShowKeys(1);
    EXPECT_TRUE(page->PadListShown());
    EXPECT_FLOAT_EQ(PadPressThreshold, InputMappingMenuFrame::kPadListThreshold);
    // OnLeave is called directly, so the page stays the current frame; the threshold must already
    // change here and not wait for a frame change.
    page->OnLeave();
    EXPECT_FLOAT_EQ(PadPressThreshold, InputMappingMenuFrame::kPadLeaveThreshold);

    // The pad list was shown when the page was left; the stored type 0 opens the keyboard list.
    manager->ShowFrame(MainMenuFrame::GetInstance(), false);
    Steps(1.0f);
    // The pad list has just written its own threshold, so a distinct value is set to show whether
    // the keyboard list writes one too.
    PadPressThreshold = 0.2f;
    page = ShowKeys(0);
    EXPECT_TRUE(page->KeyboardListShown());
    EXPECT_FALSE(page->PadListShown());
    page->OnLeave();
    EXPECT_FLOAT_EQ(PadPressThreshold, 0.2f) << "keyboard mode leaves the threshold as it was";

    // The bottom buttons switch lists without touching the stored type.
    page->OnPadButton();
    EXPECT_TRUE(page->PadListShown());
    // The buttons change only what is on view. The stored type still decides which list opens the
    // next time the page is shown.
    EXPECT_EQ(GetSettings().options.desktopInputType, 0);
    page->OnKeyboardButton();
    EXPECT_TRUE(page->KeyboardListShown());
}

TEST_F(SettingsVideoKeysTest, AResetRestoresOnlyTheShownListsTables)
{
    Options& o = GetSettings().options;
    for (int mode : {0, 1})
    {
        InputMappingMenuFrame* page = ShowKeys(mode);
        // One entry in each of the three tables is changed, so that a reset reaching into the
        // wrong table shows up.
        o.keyboardKeysMapping[1] = K_I;
        o.gamecontrollerButtonsMapping[38] = 17;
        o.gamecontrollerAxisMapping[1] = 6;
        std::filesystem::remove(SettingsFile());
        page->OnResetButton();
        EXPECT_TRUE(std::filesystem::exists(SettingsFile())) << mode;
        if (mode == 0)
        {
            EXPECT_EQ(o.keyboardKeysMapping[1], DefaultKeyBinding(1));
            EXPECT_EQ(o.gamecontrollerButtonsMapping[38], 17) << "the pad tables stay";
            EXPECT_EQ(o.gamecontrollerAxisMapping[1], 6);
        }
        else
        {
            EXPECT_EQ(o.keyboardKeysMapping[1], K_I) << "the key table stays";
            // The pad defaults depend on the kind of pad connected, so the expected value is
            // looked up with the same inputType that the current pad reports.
            EXPECT_EQ(o.gamecontrollerButtonsMapping[38], DefaultPadButton(38, padCurrent.inputType));
            EXPECT_EQ(o.gamecontrollerAxisMapping[1], DefaultPadAxis(1, padCurrent.inputType));
        }
        // The page is left between the rounds so that the next ShowKeys enters it again and picks
        // the list for the other mode.
        manager->ShowFrame(MainMenuFrame::GetInstance(), false);
        Steps(1.0f);
    }
}

// --- the capture ---------------------------------------------------------------------------------------------

TEST_F(SettingsVideoKeysTest, AKeyCaptureSkipsEscTabAndShiftAndUnbindsTheKeysOtherHolder)
{
    Options& o = GetSettings().options;
    o.keyboardKeysMapping[1] = K_W; // row 2
    o.keyboardKeysMapping[2] = K_S; // row 3
    InputMappingMenuFrame* page = ShowKeys(0);
    OpenRow(page, 3);
    // The tag of the overlay's button holds the candidate key. It stays apart from the options
    // until ApplyCapture copies it there.
    EXPECT_EQ(page->bindingButton->tag, K_S) << "the capture starts from the current key";
    for (int key : {K_Esc, K_Tab, K_Shift})
    {
        PressKeyOnPage(page, key);
        EXPECT_TRUE(page->capturing) << key;
        EXPECT_EQ(page->bindingButton->tag, K_S) << key;
    }
    // K_W belongs to action 1 at this point. Capturing it ends the listening but leaves the
    // conflict for ApplyCapture to settle.
    PressKeyOnPage(page, K_W);
    EXPECT_FALSE(page->capturing);
    EXPECT_EQ(page->bindingButton->tag, K_W);
    EXPECT_EQ(o.keyboardKeysMapping[2], K_S) << "nothing changes before OK";
    page->ApplyCapture();
    EXPECT_EQ(o.keyboardKeysMapping[2], K_W);
    // A key serves one action at a time: the new holder gets it and the former one drops to -1,
    // which its row then shows as unbound.
    EXPECT_EQ(o.keyboardKeysMapping[1], -1);
    EXPECT_EQ(std::u16string(page->Row(page->keyboardList, 2)->bindingText), TextOfIndex(783));
    EXPECT_EQ(std::u16string(page->Row(page->keyboardList, 3)->bindingText),
              std::u16string(InputMappingMenuFrame::KeyName(K_W)));
    EXPECT_FALSE(page->IsOverlayShown());

    // Cancel leaves the tables; Back cancels as well.
    OpenRow(page, 3);
    // A key is captured before the cancel, so there is a candidate that has to be thrown away.
    PressKeyOnPage(page, K_Q);
    page->CancelCapture();
    EXPECT_EQ(o.keyboardKeysMapping[2], K_W);
    OpenRow(page, 3);
    // A return of true means that the page used the press itself to close the overlay; false
    // leaves it to the menu manager.
    EXPECT_TRUE(page->OnBackKey());
    EXPECT_FALSE(page->IsOverlayShown());
    EXPECT_FALSE(page->OnBackKey()) << "without the overlay Back goes back as usual";
}

TEST_F(SettingsVideoKeysTest, ConfirmingAnUnboundCaptureWritesMinusOneAndChangesNothingElse)
{
    Options& o = GetSettings().options;
    // Two actions are unbound on purpose. The candidate is -1 here and must not be treated as a
    // key that the other action also holds.
    o.keyboardKeysMapping[38] = -1; // row 0
    o.keyboardKeysMapping[37] = -1; // row 1
    InputMappingMenuFrame* page = ShowKeys(0);
    int before[ACTION_TABLE_SIZE];
    // The copy uses the size of the local array, so the option table must have the same element
    // type and ACTION_TABLE_SIZE entries. Comparing it whole catches a change to an action the
    // test doesn't name.
    std::memcpy(before, o.keyboardKeysMapping, sizeof(before));
    OpenRow(page, 0);
    page->ApplyCapture();
    EXPECT_EQ(o.keyboardKeysMapping[38], -1);
    EXPECT_EQ(std::memcmp(before, o.keyboardKeysMapping, sizeof(before)), 0);
}

TEST_F(SettingsVideoKeysTest, AnAxisGoesToTheWholePairWithFourAndFiveSwapped)
{
    struct Case
    {
        int axis;
        int partnerAxis;
    };
    // Actions 1 and 2 are a pair on one stick. Axis 2 or 7 goes to both unchanged, while 4 for
    // action 1 gives 5 to action 2, and 5 gives 4.
    for (const Case c : {Case{2, 2}, Case{4, 5}, Case{5, 4}, Case{7, 7}})
    {
        Options& o = GetSettings().options;
        // Both actions start on buttons, so the -1 found later shows that taking an axis clears
        // the buttons of the whole pair.
        o.gamecontrollerButtonsMapping[1] = 3;
        o.gamecontrollerButtonsMapping[2] = 4;
        InputMappingMenuFrame* page = ShowKeys(1);
        OpenRow(page, 2); // action 1
        // The axis is pushed for a single Update and then put back to rest, so it cannot trigger a
        // second capture in the next round.
        padCurrent.axes[c.axis] = 0.8f;
        page->Update();
        padCurrent.axes[c.axis] = 0.0f;
        EXPECT_FALSE(page->capturing);
        // Kind 1 stands for an axis and 0 for a button. The tag alone doesn't tell them apart,
        // since both are counted from small numbers.
        EXPECT_EQ(page->capturedKind, 1);
        EXPECT_EQ(page->bindingButton->tag, c.axis);
        EXPECT_GT(page->blinkTimer, 0.0f);
        EXPECT_FALSE(page->OnBackKey()) << "Back waits for the blink";
        // Called directly while the blink timer is still running; the binding is written without
        // waiting for it.
        page->ApplyCapture();
        EXPECT_EQ(o.gamecontrollerAxisMapping[1], c.axis);
        EXPECT_EQ(o.gamecontrollerButtonsMapping[1], -1);
        EXPECT_EQ(o.gamecontrollerAxisMapping[2], c.partnerAxis) << c.axis;
        EXPECT_EQ(o.gamecontrollerButtonsMapping[2], -1);
        manager->ShowFrame(MainMenuFrame::GetInstance(), false);
        Steps(1.0f);
    }
}

TEST_F(SettingsVideoKeysTest, AButtonOnAnAxisActionClearsItsPairAndTheFirstPadChangeIsSaved)
{
    Options& o = GetSettings().options;
    // The mark for a changed pad layout starts at 0, so that the coming change is the first one
    // and triggers the save.
    o.gamecontrollerDefaultChange = 0;
    o.gamecontrollerButtonsMapping[1] = o.gamecontrollerButtonsMapping[2] = -1;
    o.gamecontrollerAxisMapping[1] = 1;
    o.gamecontrollerAxisMapping[2] = 1;
    o.gamecontrollerButtonsMapping[InputMappingMenuFrame::kMenuAction] = 9;
    InputMappingMenuFrame* page = ShowKeys(1);
    OpenRow(page, 2);
    EXPECT_EQ(page->capturedKind, 1) << "the capture starts from the bound axis";
    // The menu's own button is never taken, even pressed alone.
    padCurrent.buttons[9].down = 1;
    page->Update();
    padCurrent.buttons[9].down = 0;
    EXPECT_TRUE(page->capturing);
    // A button counts when it is down now and was not down before, so the previous snapshot is
    // cleared to make this a fresh press.
    padPrevious.buttons[6].down = 0;
    padCurrent.buttons[6].down = 1;
    page->Update();
    padCurrent.buttons[6].down = 0;
    ASSERT_FALSE(page->capturing);
    EXPECT_EQ(page->capturedKind, 0);
    std::filesystem::remove(SettingsFile());
    // This holder is set up after the capture and before the confirmation. It is still found,
    // because conflicts are looked up in the tables as they stand when ApplyCapture runs.
    o.gamecontrollerButtonsMapping[38] = 6; // row 0 held button 6
    page->ApplyCapture();
    EXPECT_EQ(o.gamecontrollerButtonsMapping[1], 6);
    EXPECT_EQ(o.gamecontrollerAxisMapping[1], -1);
    EXPECT_EQ(o.gamecontrollerAxisMapping[2], -1) << "the pair's axes go";
    // Action 2 shared the axis and had no button, so it ends with no binding at all: an axis is
    // given up by the pair as a whole, while the new button goes to action 1 alone.
    EXPECT_EQ(o.gamecontrollerButtonsMapping[2], -1);
    EXPECT_EQ(o.gamecontrollerButtonsMapping[38], -1) << "the button's other holder lets it go";
    EXPECT_EQ(o.gamecontrollerDefaultChange, 1);
    EXPECT_TRUE(std::filesystem::exists(SettingsFile())) << "the first pad change saves at once";
    Settings back;
    back.Load();
    EXPECT_EQ(back.options.gamecontrollerDefaultChange, 1);
    EXPECT_EQ(back.options.gamecontrollerButtonsMapping[1], 6);
}

TEST_F(SettingsVideoKeysTest, AxisConflictsFollowThePairRules)
{
    struct Case
    {
        int action, axis;
        int other, otherAxis;
        bool otherCleared;
    };
    // The actions in a row are one that takes an axis and another that already holds one. Sharing
    // is allowed between 24 and 79 or 81, in either direction, but not between 24 and 26 or
    // between 79 and 81. Axes 4 and 5 count as equal, so 3 on 5 takes 27 off 4.
    const Case cases[] = {
        {24, 4, 26, 5, true},  // 4 and 5 are one axis
        {24, 4, 79, 4, false}, // the look pair may share the turret pair's axis
        {24, 4, 81, 4, false},
        {26, 2, 24, 2, true},
        {79, 3, 81, 3, true},
        {81, 3, 79, 3, true},
        {79, 3, 24, 3, false},
        {1, 0, 3, 0, true},
        {1, 0, 2, 0, false}, // the own pair
        {3, 5, 27, 4, true},
    };
    for (const Case& c : cases)
    {
        Options o;
        // A local Options with both pad tables emptied leaves one possible conflict per case; the
        // default bindings could otherwise add more.
        for (int a = 0; a < ACTION_TABLE_SIZE; ++a)
            o.gamecontrollerAxisMapping[a] = o.gamecontrollerButtonsMapping[a] = -1;
        o.gamecontrollerAxisMapping[c.other] = c.otherAxis;
        InputMappingMenuFrame::SetPadAxisBinding(o, c.action, c.axis);
        // SetPadAxisBinding also writes the partner action, so the rival's axis is put in again
        // afterwards. This is skipped when the rival is the partner, whose binding from that call
        // is what the case checks.
        if (c.other != InputMappingMenuFrame::AxisPartner(c.action))
            o.gamecontrollerAxisMapping[c.other] = c.otherAxis;
        // The last argument is the kind, 1 for an axis, so the conflict search looks at the axis
        // table for the action's new binding.
        InputMappingMenuFrame::ClearPadConflicts(o, c.action, 1);
        EXPECT_EQ(o.gamecontrollerAxisMapping[c.action], c.axis);
        if (c.other == InputMappingMenuFrame::AxisPartner(c.action))
            EXPECT_NE(o.gamecontrollerAxisMapping[c.other], -1) << c.action << " keeps its partner";
        else
            EXPECT_EQ(o.gamecontrollerAxisMapping[c.other] == -1, c.otherCleared)
                << c.action << " on " << c.axis << " against " << c.other << " on " << c.otherAxis;
    }
}

TEST_F(SettingsVideoKeysTest, ABindingSetOnThePageSurvivesTheSettingsFile)
{
    InputMappingMenuFrame* page = ShowKeys(0);
    OpenRow(page, 2); // forward
    PressKeyOnPage(page, K_I);
    page->ApplyCapture();
    // The file is removed after the binding is applied, so the one found below was written by the
    // tab change and holds the new key.
    std::filesystem::remove(SettingsFile());
    SettingsMenuFrame::OnVideoTab(nullptr);
    ASSERT_TRUE(std::filesystem::exists(SettingsFile()));
    Settings back;
    back.Load();
    EXPECT_EQ(back.options.keyboardKeysMapping[1], K_I);
    // The neighbouring action is compared as well, to show that the table was not shifted by an
    // entry on its way through the file.
    EXPECT_EQ(back.options.keyboardKeysMapping[2], GetSettings().options.keyboardKeysMapping[2]);
}

// --- what the settings file brings to the pages --------------------------------------------------------------

TEST_F(SettingsVideoKeysTest, OddOrDamagedSettingsFilesOpenThePagesOnUsableValuesAndLoseNothing)
{
    // Each case turns a good settings file into an odd or damaged one and says what the options
    // hold, what the slider shows and whether a copy of the file is kept.
    struct Case
    {
        const char* name;
        // A plain function pointer, so the lambdas in the table may not capture anything.
        std::string (*make)(const std::string& good);
        float voiceStored; // what the running copy holds after the load
        float voiceShown;
        bool keptAside; // a ".bad" copy of what was read
    };
    // The file's elements carry their value in "val".
    auto replaceValue = [](std::string text, const std::string& key, const std::string& value) {
        const std::string open = "<" + key + " val=\"";
        const size_t at = text.find(open);
        // Without the element the text comes back unchanged; the case would then fail on the
        // default volume rather than pass unnoticed.
        if (at == std::string::npos)
            return text;
        // The value runs from behind the opening quote to the next one, and the replacement may
        // have another length: val="1" becomes val="7.5".
        const size_t end = text.find('"', at + open.size());
        return text.replace(at + open.size(), end - at - open.size(), value);
    };
    // A static variable can be used inside a lambda without a capture. Naming replaceValue there
    // directly would need one, and the lambda would no longer convert to a function pointer.
    static decltype(replaceValue)* replace = &replaceValue;
    // Out-of-range numbers are still a readable file: 7.5 is stored as it is, shown as 1.0, and
    // nothing is set aside. Garbage and a file cut in half can't be read, so the options end on
    // the default 1.0 and a copy is kept.
    const Case cases[] = {
        {"loud voice", [](const std::string& good) { return (*replace)(good, "voice_volume", "7.5"); }, 7.5f, 1.0f,
         false},
        {"negative voice", [](const std::string& good) { return (*replace)(good, "voice_volume", "-2"); }, -2.0f,
         0.0f, false},
        {"garbage", [](const std::string&) { return std::string("\x01\x02not a settings file\xff"); }, 1.0f, 1.0f,
         true},
        {"cut", [](const std::string& good) { return good.substr(0, good.size() / 2); }, 1.0f, 1.0f, true},
    };
    for (const Case& c : cases)
    {
        // The whole folder is emptied, since a copy kept aside in an earlier round would otherwise
        // count for this one.
        std::filesystem::remove_all(GetUserFolder());
        std::filesystem::create_directories(GetUserFolder());
        GetSettings().SetDefaults();
        ASSERT_TRUE(GetSettings().Save());
        std::string good;
        {
            std::ifstream in(SettingsFile(), std::ios::binary);
            good.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        const std::string written = c.make(good);
        // Binary mode keeps the control bytes and line ends exact, which the byte comparison below
        // depends on. The temporary stream closes at the end of the statement, before Load reads
        // the file.
        std::ofstream(SettingsFile(), std::ios::binary | std::ios::trunc) << written;
        GetSettings().SetDefaults();
        // 0.25 is none of the expected results, so the check after Load shows that the volume was
        // set by it, also when the file is unreadable.
        GetSettings().options.voiceVolume = 0.25f;
        GetSettings().Load();
        EXPECT_FLOAT_EQ(GetSettings().options.voiceVolume, c.voiceStored) << c.name;

        bool aside = false;
        // A name counts when it begins with the settings file's name plus ".bad", because rfind
        // with position 0 tests the start alone. Whatever follows the ending is left open.
        for (const auto& entry : std::filesystem::directory_iterator(GetUserFolder()))
            if (entry.path().filename().string().rfind(std::string(SettingsFileName) + ".bad", 0) == 0)
            {
                std::ifstream in(entry.path(), std::ios::binary);
                const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                // Finding the name is not enough: the copy has to match the damaged bytes exactly.
                // Once one does, other copies can't undo the result.
                aside = aside || kept == written;
            }
        EXPECT_EQ(aside, c.keptAside) << c.name << ": what could not be read is kept as it was";

        // The pages open on what was read.
        SoundMenuFrame* sound = SoundMenuFrame::GetInstance();
        sound->OnEnter();
        EXPECT_FLOAT_EQ(sound->voiceSlider->GetValue(), c.voiceShown) << c.name;
        InputMappingMenuFrame* keys = ShowKeys(0);
        // Row 2 shows action 1. Its text is compared with the binding now in the options, so the
        // row has to follow the load in the damaged cases too.
        EXPECT_EQ(std::u16string(keys->Row(keys->keyboardList, 2)->bindingText),
                  std::u16string(InputMappingMenuFrame::KeyName(GetSettings().options.keyboardKeysMapping[1])))
            << c.name;
        // Saving again keeps the stored value as it was read (the voice volume is not clamped in the file).
        keys->OnLeave();
        // Leaving the key page saved the options, so a fresh object reads the file back. For the
        // first case it must hold 7.5 and not the 1.0 that the slider showed.
        Settings back;
        back.Load();
        EXPECT_FLOAT_EQ(back.options.voiceVolume, c.voiceStored) << c.name;
        // The key page is left so that ShowKeys enters it anew in the next round and fills its
        // rows from the next file.
        manager->ShowFrame(MainMenuFrame::GetInstance(), false);
        Steps(1.0f);
    }
}
