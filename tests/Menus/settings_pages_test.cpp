// The settings pages and the navigation around them: the reward strip, the shared background, the
// controls page's options, languages and shared release, and the credits' scroll, drag and window.
#include "Menus/MenuTestKit.h"
#include "Menus/OfflineMenus.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Screens/MissionLauncher.h"
#include "SDK/GameMode/GameMode.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "Game/Screens/GameScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/ControlsMenuFrame.h"
#include "Menus/CreditsMenuFrame.h"
#include "Menus/HelpTipsMenuFrame.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MenuNavigation.h"
#include "Menus/MultiPlayerMenuFrameOnline.h"
#include "Menus/MultiPlayerMenuFrames.h"
#include "Menus/SoundMenuFrame.h"
#include "Menus/VideoOptionsMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteCheckbox.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Menus/menu_controls/SpriteSlider.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/utils/DiskFolders.h"
#include "support/ServerStub.h"

#include <filesystem>

namespace
{
// Hears the volumes the pages hand to the sound layer.
struct VolumeProbe : SoundProbe
{
    int SetMasterVolume(float v) override
    {
        master = v;
        return 0;
    }
    void SetMusicVolume(float v) override { music = v; }
    void SetVoiceVolume(float v) override { voice = v; }
    // No volume is negative, so -1 marks a channel that has not been told anything.
    float master = -1.0f, music = -1.0f, voice = -1.0f;
};

class SettingsPagesTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // The probe is installed before the menus start, so volumes set during the start go to it
        // as well.
        SetSoundServices(&volumes);
        StartMenusOffline();
        ResetScreenRegistry();
        manager = MenuManager::GetInstance();
    }
    void TearDown() override
    {
        MenuTest::TearDown();
        ResetScreenRegistry();
        // The settings and the server's offline state are global. The tests here change both, so
        // they are put back for whatever runs next.
        GetSettings().SetDefaults();
        GetServerCommand()->SetOffline(false);
    }
    std::filesystem::path SettingsFile() const
    {
        return std::filesystem::path(GetUserFolder()) / SettingsFileName;
    }
    VolumeProbe volumes;
    MenuManager* manager = nullptr;
};

// The width is overwritten at each spacer, so the caller gets that of the last one. With no spacer
// in the panel it is left as it was.
int SpacerCount(MenuPanel* panel, int* width)
{
    int count = 0;
    for (int i = 0; i < panel->GetChildCount(); ++i)
        if (MenuSpacer* spacer = dynamic_cast<MenuSpacer*>(panel->GetChild(i)))
        {
            ++count;
            *width = spacer->width;
        }
    return count;
}
} // namespace

// --- navigation ----------------------------------------------------------------------------------------------

TEST_F(SettingsPagesTest, TheSideMenuOpensControlsAndHelpUnderTheMainMenu)
{
    MainMenuFrame* mainMenu = MainMenuFrame::GetInstance();
    manager->ShowFrame(mainMenu, false);
    struct Case
    {
        int entry;
        MenuCallback action;
        int type;
    };
    for (const Case c : {Case{5, &OpenControls, kFrameTypeControls}, Case{6, &OpenHelpTips, kFrameTypeHelpTips}})
    {
        ASSERT_NE(mainMenu->sideEntries[c.entry], nullptr);
        // The entry is checked to hold the expected function, and the function is then called
        // directly with the main menu. No pointer press is needed, so the entry's place on the
        // screen does not matter.
        EXPECT_EQ(mainMenu->sideEntries[c.entry]->onClick, c.action);
        c.action(mainMenu);
        Steps(1.5f);
        ASSERT_NE(manager->GetCurrentFrame(), nullptr);
        EXPECT_EQ(manager->GetCurrentFrame()->frameType, c.type);
        ASSERT_FALSE(manager->history.IsEmpty());
        EXPECT_EQ(manager->history.Last(), mainMenu) << "the main menu is the root";
        // The second round has to start with the main menu alone. A page left over from the first
        // would still be in the history that the next round checks.
        manager->ClearStack(true);
        manager->ShowFrame(mainMenu, false);
        Steps(1.5f);
    }
    // The tabs switch pages without a history entry.
    ControlsMenuFrame* controls = ControlsMenuFrame::GetInstance();
    manager->ClearStack(true);
    manager->ShowFrame(controls, false);
    Steps(1.5f);
    SettingsMenuFrame::SwitchToPage(kFrameTypeCredits);
    // No steps are run between the switch and this check: the new page is current as soon as the
    // call returns.
    EXPECT_EQ(manager->GetCurrentFrame(), CreditsMenuFrame::GetInstance());
    EXPECT_TRUE(manager->history.IsEmpty());
    SettingsMenuFrame::SwitchToPage(SettingsMenuFrame::PageTypeOf(SettingsMenuFrame::TAB_VIDEO));
    EXPECT_EQ(manager->GetCurrentFrame(), VideoOptionsMenuFrame::GetInstance());
    EXPECT_TRUE(manager->history.IsEmpty());
}

TEST_F(SettingsPagesTest, OnlinePlayIsGatedOfflineBannedAndWithoutABuild)
{
    MainMenuFrame* mainMenu = MainMenuFrame::GetInstance();
    manager->ShowFrame(mainMenu, false);
    // The gates are met one after another: first offline, then banned, then no tank build. Each
    // stage removes the cause of the alert before it, and since each expects a different id, an
    // alert left from an earlier stage can't pass for the new one.
    OpenOnlinePlay(mainMenu);
    EXPECT_EQ(manager->lastAlertId, BaseMenuFrame::kTextOffline);
    manager->CloseAlert();
    ServerCommand& server = *GetServerCommand();
    server.SetOffline(false);
    server.SetLoggedIn(true);
    server.SetUserId(7);
    // The third argument is the one that decides here. It is true for the banned case and false in
    // the next call, while the other two stay the same.
    server.SetServerState(false, false, true);
    OpenOnlinePlay(mainMenu);
    EXPECT_EQ(manager->lastAlertId, kTextBanned);
    manager->CloseAlert();
    server.SetServerState(false, false, false);
    OpenOnlinePlay(mainMenu);
    EXPECT_EQ(manager->lastAlertId, kTextNoTankBuild);
    EXPECT_EQ(manager->GetCurrentFrame(), mainMenu);
    manager->CloseAlert();
    // Past the gate the room is asked to act (quick join, first kind of play) and the selection page is shown
    // over the main menu.
    KelvoInventory::Get().AddStack(new StackCfg());
    MultiPlayerMenuFrameOnline* room = GetMultiPlayerMenuFrameOnline();
    // The four fields are given values other than the expected ones, so each check proves a write:
    // roomMode goes from 3 to 0, pending from 0 to 1, requestedGameType from 3 to 0 and autoJoin
    // from 0 to 1.
    room->roomMode = 3;
    room->pending = 0;
    room->requestedGameType = 3;
    room->autoJoin = 0;
    OpenOnlinePlay(mainMenu);
    EXPECT_EQ(room->roomMode, 0);
    EXPECT_EQ(room->pending, 1);
    EXPECT_EQ(room->requestedGameType, 0);
    EXPECT_EQ(room->autoJoin, 1);
    EXPECT_EQ(manager->GetCurrentFrame(), MultiPlayerSelMenuFrame::GetInstance());
    // The inventory is shared by the whole run, so the stack added above is removed before the
    // next test can find it.
    KelvoInventory::Get().DeleteStacks();
}

// --- the reward strip ----------------------------------------------------------------------------------------

TEST_F(SettingsPagesTest, RewardStripHasASpacerAroundEveryEntryAndCountsClampToSeven)
{
    MenuPanel panel(14, -1, 0, MENU_LAYOUT_ROW, 600, 80);
    MissionRewardRecord record;
    int spacerWidth = 0;
    FillRewardsPanel(&panel, record);
    // A strip of n entries has n + 1 spacers, one before each entry and one at the end. An empty
    // record therefore still gets one, 600 - 20 = 580 wide.
    EXPECT_EQ(SpacerCount(&panel, &spacerWidth), 1);
    EXPECT_EQ(spacerWidth, 600 - 2 * 10) << "the one spacer spans the panel's inner width";
    EXPECT_EQ(panel.padX, 10);

    // Nine claimed entries are seven; each kind's icon by the table.
    record.count = 9;
    const int kinds[7] = {0, 1, 3, 6, 6, 9, 2};
    const int amounts[7] = {150, 1, 3, 2, 1, 1, 4};
    // Kind 6 appears twice, with 2 and 9 as its extra value, so that one kind is tried with two
    // different extras.
    const int extras[7] = {0, 0, 0, 2, 9, 0, 0};
    for (int i = 0; i < 7; ++i)
    {
        record.kind[i] = kinds[i];
        record.amount[i] = amounts[i];
        record.extra[i] = extras[i];
    }
    FillRewardsPanel(&panel, record);
    // Seven entries give eight spacers. The panel was filled once before, so a count of 8 and not
    // 9 also shows that a refill first removes the old content.
    EXPECT_EQ(SpacerCount(&panel, &spacerWidth), 8);
    // The inner width is divided in whole numbers: 580 / 8 gives 72, and the remainder is dropped.
    EXPECT_EQ(spacerWidth, (600 - 20) / 8);
    std::vector<std::pair<int, int>> icons;
    std::vector<std::u16string> labels;
    for (int i = 0; i < panel.GetChildCount(); ++i)
    {
        MenuItem* child = panel.GetChild(i);
        if (SpriteButton* icon = dynamic_cast<SpriteButton*>(child))
            icons.push_back({icon->sprite ? icon->sprite->m_kind : -1, icon->frame});
        else if (SpriteLabel* label = dynamic_cast<SpriteLabel*>(child))
            labels.push_back(label->GetText() ? label->GetText() : u"");
    }
    // Seven entries give six icons, so one of them is shown without an icon.
    const std::vector<std::pair<int, int>> wantIcons = {{14, 277}, {18, 24}, {18, 21}, {18, 19}, {14, 14}, {18, 11}};
    ASSERT_EQ(icons.size(), wantIcons.size());
    for (size_t i = 0; i < icons.size(); ++i)
        EXPECT_EQ(icons[i].second, wantIcons[i].second) << "icon " << i;
    // Amount 150 keeps its label with the unit, and amounts 2 and 4 get theirs. The 3 that belongs
    // to kind 3 gets none, nor do the amounts of 1.
    const std::vector<std::u16string> wantLabels = {u"150 XP", u"2", u"4"};
    EXPECT_EQ(labels, wantLabels) << "experience always, amounts only above 1, never for kind 3";
}

// --- the background ------------------------------------------------------------------------------------------

TEST_F(SettingsPagesTest, TheBackgroundStandsStillDuringATransitionAndWrapsItsPhase)
{
    using namespace menu_background;
    // The phase starts just below a full turn. One frame of 0.05 takes it to 6.30, which is past
    // 6.28319, so about 0.0168 is left after the wrap.
    rotationPhase = 6.25f;
    FrameTime = 0.05f;
    manager->transitionPhase = 1;
    DrawMenuBackground(true, 0, 0, 0.5f);
    EXPECT_FLOAT_EQ(rotationPhase, 6.25f) << "nothing advances during a transition";
    manager->transitionPhase = 0;
    DrawMenuBackground(true, 0, 0, 0.5f);
    EXPECT_NEAR(rotationPhase, 6.30f - 6.28318530718f, 1e-4f);
    // SpriteScale is a global that all sprites are drawn with. The background is drawn here at a
    // scale of 2, so it has to put the old value back or the menus drawn after it would change
    // size.
    const float scaleBefore = SpriteScale;
    DrawMenuBackground(false, 10, -10, 2.0f);
    EXPECT_FLOAT_EQ(SpriteScale, scaleBefore) << "the menus' own scale comes back";
}

// --- the controls page ---------------------------------------------------------------------------------------

TEST_F(SettingsPagesTest, ControlsFollowTheOptionsAndWriteThemAtOnce)
{
    // This is a reference to the live settings, so the checks below see what the page writes. The
    // values are set before the page is fetched and shown, so its controls start from them.
    Options& o = GetSettings().options;
    o.autoAimEnabled = true;
    o.disableOnlineChat = true;
    // 6 is binary 110, so bit 0 is clear and the other two bits show whether a toggle leaves them
    // alone.
    o.controlFlags = 6;
    o.mouseSensitivity = 1.0f;
    o.desktopInputType = 1;
    ControlsMenuFrame* page = ControlsMenuFrame::GetInstance();
    EXPECT_EQ(page->frameType, kFrameTypeControls);
    manager->ShowFrame(page, false);
    EXPECT_TRUE(page->checkboxes[ControlsMenuFrame::INPUT_AUTO_AIM]->IsTicked());
    // This box is the reverse of its option: disableOnlineChat is true, so the box for the chat is
    // not ticked.
    EXPECT_FALSE(page->checkboxes[ControlsMenuFrame::INPUT_ONLINE_CHAT]->IsTicked());
    EXPECT_TRUE(page->checkboxes[ControlsMenuFrame::INPUT_CONTROL_FLAG]->IsTicked()) << "bit 0 clear";
    EXPECT_FALSE(page->keyboardRadio->IsTicked());
    EXPECT_TRUE(page->controllerRadio->IsTicked());
    // The slider covers 0.1 to 1.9, so a sensitivity of 1.0 is (1.0 - 0.1) / 1.8 = 0.5, the
    // middle.
    EXPECT_NEAR(page->sensitivitySlider->GetValue(), 0.5f, 1e-5f);

    // Box 1293 in the front end: only the flag changes, nothing goes to the server.
    TakeStubRequests();
    SpriteCheckbox* flagBox = page->checkboxes[ControlsMenuFrame::INPUT_CONTROL_FLAG];
    // The tick is set first because the callback is handed the box and not a value. Unticking sets
    // bit 0, 6 to 7, and ticking clears it again, 7 to 6.
    flagBox->SetTicked(false);
    flagBox->onToggled(flagBox->userData, flagBox);
    EXPECT_EQ(o.controlFlags, 7);
    flagBox->SetTicked(true);
    flagBox->onToggled(flagBox->userData, flagBox);
    EXPECT_EQ(o.controlFlags, 6);
    EXPECT_TRUE(TakeStubRequests().empty());

    // The slider's ends are the sensitivity's ends; the volumes reach the sound layer.
    struct Slide
    {
        float value, sensitivity;
    };
    for (const Slide s : {Slide{0.0f, 0.1f}, Slide{1.0f, 1.9f}})
    {
        page->sensitivitySlider->callback(page->sensitivitySlider->userData, s.value);
        EXPECT_NEAR(o.mouseSensitivity, s.sensitivity, 1e-5f);
    }
    SpriteSlider* music = page->volumeSliders[ControlsMenuFrame::VOLUME_MUSIC];
    music->callback(music->userData, 0.25f);
    EXPECT_FLOAT_EQ(o.mfxVolume, 0.25f);
    EXPECT_FLOAT_EQ(volumes.music, 0.25f);
    SpriteSlider* voice = page->volumeSliders[ControlsMenuFrame::VOLUME_VOICE];
    voice->callback(voice->userData, 0.75f);
    // This page passes the voice volume on to the sound layer. The separate volumes page, tested
    // at the end, only stores it.
    EXPECT_FLOAT_EQ(volumes.voice, 0.75f);

    // An old file would make the check below pass without a write, so it is removed first.
    // Removing a file that does not exist is not an error.
    std::filesystem::remove(SettingsFile());
    page->OnLeave();
    EXPECT_TRUE(std::filesystem::exists(SettingsFile())) << "leaving writes the settings file";
}

TEST_F(SettingsPagesTest, TheSameOrAnUnknownLanguageChangesNothingAndANewOneRebuildsEveryFrame)
{
    // The index is fixed before the page is fetched, so that 0 is certain to be the current
    // language in the loop below.
    GetSettings().options.langIdx = 0;
    ControlsMenuFrame* page = ControlsMenuFrame::GetInstance();
    manager->ShowFrame(page, false);
    Steps(1.5f);
    std::filesystem::remove(SettingsFile());
    // 0 is the language already in use and the other three are no languages at all. All four must
    // leave the flag, the option and the file alone.
    for (int index : {0, -1, 10, 42})
    {
        page->SelectLanguage(index);
        EXPECT_FALSE(page->languageChanged) << index;
        EXPECT_EQ(GetSettings().options.langIdx, 0) << index;
    }
    EXPECT_FALSE(std::filesystem::exists(SettingsFile())) << "nothing written";

    page->SelectLanguage(1);
    // Selecting a language stores it and raises this flag, but does not yet release the page. That
    // is why the page's buttons can still be read in the lines below.
    EXPECT_TRUE(page->languageChanged);
    EXPECT_EQ(GetSettings().options.langIdx, 1);
    EXPECT_TRUE(std::filesystem::exists(SettingsFile()));
    EXPECT_EQ(page->languageButtons[1]->frame, 3) << "the new language shows its pressed picture";
    EXPECT_EQ(page->languageButtons[0]->frame, 0);
    // The page's own update releases it: afterwards a new controls page stands over a new main menu.
    page->Update();
    // This getter does not create a page, so a result here shows that the update itself built the
    // new one.
    ControlsMenuFrame* rebuilt = ControlsMenuFrame::GetInstanceIfAny();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_FALSE(rebuilt->languageChanged);
    Steps(1.5f);
    EXPECT_EQ(manager->GetCurrentFrame(), rebuilt);
    ASSERT_FALSE(manager->history.IsEmpty());
    EXPECT_EQ(manager->history[0], MainMenuFrame::GetInstanceIfAny());
    // The string manager keeps its own language, which the teardown's reset of the settings does
    // not name, so it is put back here.
    StrMgr::SetLanguage(0);
}

TEST_F(SettingsPagesTest, InAMatchTheLanguageColumnIsHiddenAndEitherReleaseClearsTheOnePage)
{
    IngameControlsMenuFrame* inMatch = IngameControlsMenuFrame::GetInstance();
    // Both classes share one pointer: creating the match's page also makes it the controls page
    // that the plain getter finds.
    EXPECT_EQ(ControlsMenuFrame::GetInstanceIfAny(), inMatch);
    EXPECT_FALSE(inMatch->languageColumn->visible);
    EXPECT_FALSE(inMatch->leftDecoration->visible);
    for (TopBarButton* tab : inMatch->tabs)
    {
        ASSERT_NE(tab, nullptr);
        EXPECT_FALSE(tab->visible);
    }
    SetCurrentScreen(GameScreen::GetInstance());
    // Entering decides the column's visibility again, so it is checked here with the game screen
    // current as well as right after creation.
    inMatch->OnEnter();
    EXPECT_FALSE(inMatch->languageColumn->visible);
    EXPECT_FALSE(inMatch->languageColumn->enabled);
    // Without this the plain page entered below would still find the game screen current, and its
    // column is expected to show.
    SetCurrentScreen(nullptr);

    // The count is followed through the whole test: one less after the release, back to this
    // number with the plain page, and still this number once the match's page has replaced it.
    const int live = GetLiveMenuFrames().Length();
    inMatch->ReleaseInstance();
    EXPECT_EQ(ControlsMenuFrame::GetInstanceIfAny(), nullptr);
    EXPECT_EQ(GetLiveMenuFrames().Length(), live - 1) << "one deletion";
    ControlsMenuFrame* plain = ControlsMenuFrame::GetInstance();
    // A null result of the cast shows that the plain getter built a plain page and did not bring
    // back the match's class.
    EXPECT_EQ(dynamic_cast<IngameControlsMenuFrame*>(plain), nullptr);
    plain->OnEnter();
    EXPECT_TRUE(plain->languageColumn->visible);
    // Asking for the match's page replaces the plain one, never keeps two.
    IngameControlsMenuFrame* again = IngameControlsMenuFrame::GetInstance();
    EXPECT_EQ(ControlsMenuFrame::GetInstanceIfAny(), again);
    EXPECT_EQ(GetLiveMenuFrames().Length(), live);
}

// --- the credits ---------------------------------------------------------------------------------------------

TEST_F(SettingsPagesTest, CreditsWrapAtBothEndsOfTheLoop)
{
    CreditsMenuFrame* credits = CreditsMenuFrame::GetInstance();
    EXPECT_EQ(credits->frameType, kFrameTypeCredits);
    // With these two values the upper limit is 600 + 20 = 620 and the lower one is -206 * 20 =
    // -4120.
    credits->lineHeight = 20;
    credits->startY = 600;
    struct Case
    {
        float scroll;
        int drag;
        bool automatic;
        float expected;
    };
    // In the first row 600 + 21 = 621 is past 620, so the scroll jumps to -4120. In the second,
    // 620 is the limit itself and stays. In the third, -4121 is below the lower limit and goes
    // back to 600. The last row moves 10 up by itself and ends at 90.
    const Case cases[] = {
        {600.0f, 21, false, -206.0f * 20.0f},     // dragged past start + line height
        {600.0f, 20, false, 620.0f},              // exactly there: no wrap yet
        {-206.0f * 20.0f, -1, false, 600.0f},     // below -206 lines: back to the start
        {100.0f, 0, true, 100.0f - 20.0f * 0.5f}, // half a second of the automatic scroll
    };
    for (const Case& c : cases)
    {
        credits->scrollY = c.scroll;
        credits->dragDelta = c.drag;
        credits->autoScroll = c.automatic;
        credits->StepScroll(0.5f);
        EXPECT_FLOAT_EQ(credits->scrollY, c.expected) << c.scroll << " " << c.drag;
        // Each step uses up the drag it applies. Otherwise one movement of the pointer would be
        // added again on every later step.
        EXPECT_EQ(credits->dragDelta, 0);
    }
}

TEST_F(SettingsPagesTest, APressStopsTheCreditsUntilTheReleaseAndADragMovesThem)
{
    CreditsMenuFrame* credits = CreditsMenuFrame::GetInstance();
    manager->ShowFrame(credits, false);
    // Showing the page starts the text about halfway up the screen. Leaving it, checked at the
    // end, puts it near the bottom instead, at startY less one line.
    EXPECT_FLOAT_EQ(credits->scrollY, float(credits->startY / 2 - credits->lineHeight));
    const float start = credits->scrollY;
    EXPECT_FALSE(credits->OnPointerDown(480, 400)) << "the press is not consumed";
    // A full second passes here, so a scroll that was still running would have moved the text by
    // kScrollSpeed.
    credits->StepScroll(1.0f);
    EXPECT_FLOAT_EQ(credits->scrollY, start) << "a press without movement stops the scroll";
    credits->OnPointerMove(480, 380);
    // A step of no time leaves out the automatic scroll, so the change is the drag alone: from 400
    // to 380, which is -20.
    credits->StepScroll(0.0f);
    EXPECT_FLOAT_EQ(credits->scrollY, start - 20.0f);
    credits->OnPointerUp(480, 380);
    // The release starts the automatic scroll again, and it goes on from where the drag left the
    // text.
    credits->StepScroll(1.0f);
    EXPECT_FLOAT_EQ(credits->scrollY, start - 20.0f - CreditsMenuFrame::kScrollSpeed);
    credits->OnLeave();
    EXPECT_FLOAT_EQ(credits->scrollY, float(credits->startY - credits->lineHeight));
}

TEST_F(SettingsPagesTest, OnlyCreditLinesInsideTheWindowAreShown)
{
    CreditsMenuFrame* credits = CreditsMenuFrame::GetInstance();
    credits->lineHeight = 20;
    credits->startY = 100;
    credits->scrollY = -50.0f;
    std::vector<int> shown;
    for (int j = 0; j < CreditsMenuFrame::kLineCount; ++j)
        if (credits->IsLineShown(j))
            shown.push_back(j);
    // Tops strictly between 0 and start + line height: lines 3 (10) to 8 (110).
    EXPECT_EQ(shown, (std::vector<int>{3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(std::u16string(CreditsMenuFrame::LineText(2)), u"1.0.2");
    // An index outside the list gives a null pointer, so callers have to check it before they use
    // the text.
    EXPECT_EQ(CreditsMenuFrame::LineText(-1), nullptr);
    EXPECT_EQ(CreditsMenuFrame::LineText(205), nullptr);
}

// --- the menu screen's pointer -------------------------------------------------------------------------------

TEST_F(SettingsPagesTest, TheMenusTrackOnePointerUntilItsReleaseOrACancel)
{
    // The frame is a local, so the stack has to be cleared at the end of the test, before the
    // frame goes out of scope while the manager still knows it.
    MenuFrame frame("Probe");
    // The item covers the whole 960 by 640 screen, so a press that is not counted was turned away
    // by the screen and did not just miss.
    ProbeItem* item = new ProbeItem(960, 640);
    item->anchorMode = MENU_ANCHOR_FIXED;
    frame.AddItem(item);
    frame.SetPosition(0, 0);
    manager->ShowFrame(&frame, false);
    MenuScreen* screen = MenuScreen::GetInstance();
    screen->OnEnter();
    // Here 0 stands for no pointer being held, which is why the presses below use 5 and 6.
    EXPECT_EQ(screen->activePointer, 0);
    screen->OnTouchDown(5, 100, 100);
    EXPECT_EQ(screen->activePointer, 5);
    screen->OnTouchDown(6, 100, 100);
    screen->OnTouchUp(6, 100, 100);
    EXPECT_EQ(item->downs, 1) << "a second button's press is not the menus'";
    EXPECT_EQ(item->ups, 0);
    EXPECT_EQ(screen->activePointer, 5);
    // Only the release of the pointer that is held ends the press. The earlier release of 6 left
    // both the item and the held pointer as they were.
    screen->OnTouchUp(5, 100, 100);
    EXPECT_EQ(item->ups, 1);
    EXPECT_EQ(screen->activePointer, 0);
    screen->OnTouchDown(6, 100, 100);
    EXPECT_EQ(item->downs, 2);
    // The pointer held now is 6 while 0 is passed, so the cancel lets go of the press whatever
    // number it is given.
    screen->OnInputCancel(0);
    EXPECT_EQ(screen->activePointer, 0) << "a cancelled press lets the pointer go";
    manager->ClearStack(true);
}

TEST_F(SettingsPagesTest, AnEmptyMissionsListStartsNothing)
{
    // With no missions in the list, index 0 is out of range as well, like -1 and 7.
    MissionList::GetInstance().Clear();
    for (int index : {0, -1, 7})
        EXPECT_FALSE(StartMissionFromList(index)) << index;
    // The setup leaves no screen current and the check wants none still. A start that went ahead
    // would have switched to a loading screen.
    EXPECT_EQ(GetCurrentScreen(), nullptr) << "no loading screen was switched to";
    EXPECT_EQ(GetCurrentGameMode(), nullptr);
}

TEST_F(SettingsPagesTest, BackInTheForegroundTheOnlineRoomIsLeft)
{
    MainMenuFrame* mainMenu = MainMenuFrame::GetInstance();
    manager->ShowFrame(mainMenu, false);
    Steps(1.5f);
    MenuScreen::GetInstance()->OnAppActivated();
    Steps(1.5f);
    EXPECT_EQ(manager->GetCurrentFrame(), mainMenu) << "another frame stays";
    // Unlike the main menu, the room is shown with a history entry, so there is a frame to go back
    // to when it is left.
    manager->ShowFrame(GetMultiPlayerMenuFrameOnline(), true);
    Steps(1.5f);
    MenuScreen::GetInstance()->OnAppActivated();
    Steps(1.5f);
    EXPECT_EQ(manager->GetCurrentFrame(), mainMenu);
}

TEST_F(SettingsPagesTest, TheMapMissionAndQuickStartsStartNothingWithoutTheirEntryOrMap)
{
    MissionList::GetInstance().Clear();
    for (int index : {0, -1, 7})
        EXPECT_FALSE(StartMapMission(2, index)) << index;
    // These two return nothing that could be checked. That they started nothing shows only in the
    // missing screen and game mode at the end.
    QuickStartFreeMatch(nullptr);
    QuickStartTeamMatch(nullptr);
    // The names differ in form, such as a plain one, one that climbs out of its folder and one
    // from the root. Each must be turned down with false before any screen is switched.
    for (const char* name : {"africa1", "../africa1", "/africa1", ""})
        EXPECT_FALSE(StartCustomMatchOnMapFile(4, name)) << name;
    EXPECT_EQ(GetCurrentScreen(), nullptr) << "no loading screen was switched to";
    EXPECT_EQ(GetCurrentGameMode(), nullptr);
}

TEST_F(SettingsPagesTest, TheVolumesPageMirrorsTheStoredVolumesAndWritesThemThroughItsSetters)
{
    Options& o = GetSettings().options;
    SoundMenuFrame* page = SoundMenuFrame::GetInstance();
    EXPECT_EQ(page, SoundMenuFrame::GetInstance());
    EXPECT_EQ(page->frameType, MenuFrame::FRAME_TYPE_NONE);
    // Changed elsewhere (the controls page) before the entry: the sliders show the new values.
    o.sfxVolume = 0.2f;
    o.mfxVolume = 0.4f;
    // The three volumes differ from one another, so a slider tied to the wrong option would show
    // the wrong number. The page already exists at this point, which means its sliders are
    // refreshed on entry and not only when it is built.
    o.voiceVolume = 0.6f;
    manager->ShowFrame(page, false);
    EXPECT_FLOAT_EQ(page->effectsSlider->GetValue(), 0.2f);
    EXPECT_FLOAT_EQ(page->musicSlider->GetValue(), 0.4f);
    EXPECT_FLOAT_EQ(page->voiceSlider->GetValue(), 0.6f);

    const struct
    {
        SpriteSlider* slider;
        float* option;
        float* heard; // null: the sound layer is not told
    } rows[] = {
        {page->effectsSlider, &o.sfxVolume, &volumes.master},
        {page->musicSlider, &o.mfxVolume, &volumes.music},
        {page->voiceSlider, &o.voiceVolume, nullptr},
    };
    for (const auto& row : rows)
    {
        // Reset in each row, so the check after the loop speaks for the last row, which is the
        // voice slider's own.
        volumes.voice = -1.0f;
        row.slider->callback(row.slider->userData, 0.9f);
        EXPECT_FLOAT_EQ(*row.option, 0.9f);
        if (row.heard)
        {
            EXPECT_FLOAT_EQ(*row.heard, 0.9f);
        }
    }
    EXPECT_FLOAT_EQ(volumes.voice, -1.0f) << "the voice volume is only stored";

    std::filesystem::remove(SettingsFile());
    page->OnLeave();
    EXPECT_TRUE(std::filesystem::exists(SettingsFile())) << "leaving writes the settings file";
    // The page is taken off the stack before it is released, since the release deletes it and the
    // manager would otherwise keep a pointer to it.
    manager->ClearStack(true);
    page->ReleaseInstance();
    // The getter that does not create is used here, as the other one would build a new page and
    // hide the result of the release.
    EXPECT_EQ(SoundMenuFrame::GetInstanceIfAny(), nullptr);
}
