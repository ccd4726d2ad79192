// The way from the main menu to a mission: the frame singletons, the navigation actions' refusals (no tank
// build, no cards), the menu path saved before a match and rebuilt after it, and the campaign page's strip
// (tutorial first, numbered from 1; selection on the first mission not completed), its reward lookup kinds
// and the checks before a start (locked, offline, checkpoint).
#include "Menus/MenuTestKit.h"

#include "Game/Configs/MapInfoCfg.h"
#include "Game/Configs/StackCfg.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MenuNavigation.h"
#include "Menus/SinglePlayerMenuFrames.h"
#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "support/ServerStub.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
// Offline here also means not logged in, with user id 0. Online means logged in as user 7. The
// three values change together, so a test can't leave a mix such as a user id without a login.
void SetServerOffline(bool offline)
{
    ServerCommand& server = *GetServerCommand();
    server.SetLoggedIn(!offline);
    server.SetUserId(offline ? 0 : 7);
    server.SetOffline(offline);
}

// Puts recorders in place of the campaign page's two static function pointers, so a start or a
// reward lookup ends in a list instead of in the game. Settings, inventory, server state and the
// menu screen are shared by the whole process, hence the resetting both before and after each
// test.
class SinglePlayerPagesTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        GetSettings().SetDefaults();
        GetSettings().unlocks.Reset(true);
        KelvoInventory::Get().DeleteStacks();
        KelvoInventory::Get().DeleteAllCards();
        SetServerOffline(false);
        // CreateMenuFrame finds a frame by its type through these getters. The path test registers
        // its own for some types, so they are set again before each test.
        BaseMenuFrame::RegisterFrameGetters();
        s_started.clear();
        // The pointers must be read before they are replaced below, or TearDown would put the
        // recorders back instead of the real functions.
        savedStart = CampaignMenuFrame::s_startMission;
        savedRewards = CampaignMenuFrame::s_findRewards;
        // A lambda without captures converts to a plain function pointer, which is why the started
        // ids go into a static list. Returning true tells the page that the start succeeded,
        // though nothing is loaded.
        CampaignMenuFrame::s_startMission = [](int id) {
            s_started.push_back(id);
            return true;
        };
        // Keeps the kind and index of the lookup and leaves the reward record as it was. The page
        // still hears true, as if rewards had been found.
        CampaignMenuFrame::s_findRewards = [](int kind, int index, int, MissionRewardRecord*) {
            s_lookups.push_back({kind, index});
            return true;
        };
        s_lookups.clear();
    }
    void TearDown() override
    {
        CampaignMenuFrame::s_startMission = savedStart;
        CampaignMenuFrame::s_findRewards = savedRewards;
        MenuTest::TearDown();
        // Starting a mission saves the menu path in the shared screen. Left there, it would be
        // found by the next test that looks at or restores the path.
        MenuScreen::GetInstance()->savedFrames.Clear();
        KelvoInventory::Get().DeleteStacks();
        GetSettings().SetDefaults();
        SetServerOffline(false);
        MissionList::GetInstance().Clear();
        // LoadMissions may have switched the data root to the build folder. This sets it back and
        // makes the file system start anew from it.
        SetDataRoot("../");
        FileSystem::Reset();
    }
    bool (*savedStart)(int) = nullptr;
    bool (*savedRewards)(int, int, int, MissionRewardRecord*) = nullptr;
    // The campaign's missions of the generated data.
    bool LoadMissions()
    {
        // An empty root means that there is no built data to read. The callers then skip their
        // test instead of failing it.
        if (UseBuildDataRoot().empty())
            return false;
        RegisterGamePrototypes();
        // The mission list is a singleton, so it is emptied first and LoadAll fills it from the
        // data root just chosen.
        MissionList::GetInstance().Clear();
        MissionList::GetInstance().LoadAll();
        return true;
    }
    // Static so that the captureless recorders can reach them. They outlive a single test, so
    // SetUp clears both.
    static inline std::vector<int> s_started;
    static inline std::vector<std::pair<int, int>> s_lookups;
};

// A frame of a given type, made by the factory as the real frames are.
struct TypedFrame : MenuFrame
{
    // The type is what matters to the path test: saving stores frame types, and restoring turns
    // each type back into a frame through its registered getter.
    explicit TypedFrame(int type) : MenuFrame("Typed") { frameType = type; }
};
} // namespace

// GetInstance creates the frame on first use and then returns the same one, while GetInstanceIfAny
// never creates. The factory has to hand out that same instance, or the menu would show one frame
// while other code changed another.
TEST_F(SinglePlayerPagesTest, GettersKeepOneInstanceUntilItIsReleased)
{
    CampaignMenuFrame* first = CampaignMenuFrame::GetInstance();
    EXPECT_EQ(CampaignMenuFrame::GetInstance(), first);
    EXPECT_EQ(CreateMenuFrame(kFrameTypeCampaign), first);
    first->ReleaseInstance();
    EXPECT_EQ(CampaignMenuFrame::GetInstanceIfAny(), nullptr);
    // Checks for non-null and not for a different address, because the new frame may be allocated
    // where the released one was.
    EXPECT_NE(CampaignMenuFrame::GetInstance(), nullptr);

    SinglePlayerSelMenuFrame* choice = SinglePlayerSelMenuFrame::GetInstance();
    EXPECT_EQ(CreateMenuFrame(kFrameTypeSinglePlayerSel), choice);
    EXPECT_EQ(choice->frameType, kFrameTypeSinglePlayerSel);
    choice->ReleaseInstance();
    EXPECT_EQ(SinglePlayerSelMenuFrame::GetInstanceIfAny(), nullptr);
}

TEST_F(SinglePlayerPagesTest, SinglePlayerNeedsATankBuildAndLeadsBackToTheMainMenu)
{
    MenuManager* manager = MenuManager::GetInstance();
    MainMenuFrame* mainMenu = MainMenuFrame::GetInstance();
    manager->ShowFrame(mainMenu, false);
    // SetUp has deleted the stacks, so the action must raise the alert and leave the main menu
    // current.
    OpenSinglePlayer(mainMenu);
    EXPECT_TRUE(manager->IsAlertOpen());
    EXPECT_EQ(manager->lastAlertId, kTextNoTankBuild);
    EXPECT_EQ(manager->GetCurrentFrame(), mainMenu);
    // Closed here so that the next IsAlertOpen check tells about the second attempt and not about
    // this alert.
    manager->CloseAlert();

    // One stack is enough for the same action to pass. This time it runs through the button's own
    // handler and user data, which also tests how the button is wired.
    KelvoInventory::Get().AddStack(new StackCfg());
    mainMenu->singlePlayerButton->onClick(mainMenu->singlePlayerButton->userData);
    EXPECT_FALSE(manager->IsAlertOpen());
    EXPECT_EQ(manager->GetCurrentFrame(), SinglePlayerSelMenuFrame::GetInstance());
    // The frame left behind goes into the history, and that entry is what a step back returns to.
    ASSERT_EQ(manager->history.Length(), 1);
    EXPECT_EQ(manager->history[0], mainMenu);
    // The side menu's first entry is the same action.
    SinglePlayerSelMenuFrame* page = SinglePlayerSelMenuFrame::GetInstance();
    ASSERT_NE(page->sideEntries[0], nullptr);
    EXPECT_EQ(page->sideEntries[0]->onClick, &OpenSinglePlayer);
}

TEST_F(SinglePlayerPagesTest, InventoryWithoutCardsAlertsAndAsksTheServerOncePerPress)
{
    MenuManager* manager = MenuManager::GetInstance();
    manager->ShowFrame(MainMenuFrame::GetInstance(), false);
    // Entered with no build, the main menu has asked for the objects already.
    TakeStubRequests();
    // Two presses show both sides of the rule: the second press asks again, and neither press asks
    // twice.
    for (int press = 1; press <= 2; ++press)
    {
        OpenInventory(MainMenuFrame::GetInstance());
        EXPECT_TRUE(manager->IsAlertOpen());
        EXPECT_EQ(manager->lastAlertId, kTextNoCards);
        // Taking the names also empties the stub's list. Otherwise the second press would count
        // the first one's command too and find 2.
        const std::vector<std::string> sent = TakeStubCommandNames();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "GET_INVENORY"), 1) << "press " << press;
        manager->CloseAlert();
    }
    EXPECT_EQ(manager->GetCurrentFrame(), MainMenuFrame::GetInstance());
}

TEST_F(SinglePlayerPagesTest, TheMenuPathRunsFromTheMainMenuToTheCurrentFrame)
{
    // Static because the getters registered below are captureless and can't read local variables.
    static TypedFrame* frames[3] = {};
    const int kPlay = 30, kLogin = MenuFrame::FRAME_TYPE_LOGIN_SELECTION, kCurrent = kFrameTypeCampaign;
    frames[0] = new TypedFrame(kPlay);
    frames[1] = new TypedFrame(MenuFrame::FRAME_TYPE_MAIN_MENU);
    frames[2] = new TypedFrame(kLogin);
    TypedFrame* current = new TypedFrame(kCurrent);
    MenuManager* manager = MenuManager::GetInstance();
    manager->ShowFrame(current, false);
    // Most recent first: Play, Main menu, Login.
    manager->history.Add(frames[0]);
    manager->history.Add(frames[1]);
    manager->history.Add(frames[2]);
    MenuScreen* screen = MenuScreen::GetInstance();
    // Saving turns the history round, starting at the main menu, and appends the current frame.
    // Play, main menu, login with the campaign page shown becomes main menu, Play, campaign: three
    // types out of four frames, as login lies behind the main menu and is dropped.
    screen->SaveMenuPath();
    ASSERT_EQ(screen->savedFrames.Length(), 3);
    EXPECT_EQ(screen->savedFrames[0], MenuFrame::FRAME_TYPE_MAIN_MENU);
    EXPECT_EQ(screen->savedFrames[1], kPlay);
    EXPECT_EQ(screen->savedFrames[2], kCurrent);

    // Rebuilt: the history's most recent entry is the next-to-last saved frame.
    RegisterMenuFrameGetter(kPlay, []() -> MenuFrame* { return frames[0]; });
    RegisterMenuFrameGetter(MenuFrame::FRAME_TYPE_MAIN_MENU, []() -> MenuFrame* { return frames[1]; });
    static TypedFrame* shown = current;
    RegisterMenuFrameGetter(kCurrent, []() -> MenuFrame* { return shown; });
    // Empties the manager, so the frame and history checked next can come only from the restore.
    manager->ClearStack(true);
    screen->RestoreMenuPath();
    EXPECT_EQ(manager->GetCurrentFrame(), current);
    // Of the three saved types the last becomes the current frame and the other two become
    // history, again most recent first: Play, then main menu.
    ASSERT_EQ(manager->history.Length(), 2);
    EXPECT_EQ(manager->history[0], frames[0]);
    EXPECT_EQ(manager->history[1], frames[1]);
    // Restoring uses the path up, so a second restore can't bring the same frames back.
    EXPECT_TRUE(screen->savedFrames.IsEmpty());

    // One saved type: that frame with an empty history.
    manager->ClearStack(true);
    screen->savedFrames.Add(kCurrent);
    screen->RestoreMenuPath();
    EXPECT_EQ(manager->GetCurrentFrame(), current);
    EXPECT_TRUE(manager->history.IsEmpty());
}

TEST_F(SinglePlayerPagesTest, TheCampaignStripStartsWithTheTutorialAndSelectsTheFirstOpenMission)
{
    if (!LoadMissions())
        GTEST_SKIP() << "no build folder";
    CampaignMenuFrame* page = CampaignMenuFrame::GetInstance();
    ASSERT_GE(page->missionButtons.Length(), 2);
    // A button's itemId is the mission's id in the list, while its missionIndex is the place in
    // the unlock tables. The two must not be mixed up.
    const MapInfoCfg* first = MissionList::GetInstance().Get(page->missionButtons[0]->itemId);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(std::string(first->type).find("TUT"), std::string::npos);
    EXPECT_EQ(std::u16string(page->missionButtons[0]->caption),
              std::u16string(MenuManager::TextOfId(CampaignMenuFrame::kTextNumber)) + u" 1");
    // Begins at 1 because entry 0 is the tutorial, whose type was checked above.
    for (int i = 1; i < page->missionButtons.Length(); ++i)
    {
        const MapInfoCfg* mission = MissionList::GetInstance().Get(page->missionButtons[i]->itemId);
        EXPECT_NE(std::string(mission->type).find("CMP"), std::string::npos) << i;
        EXPECT_EQ(page->missionButtons[i]->missionIndex, mission->campaignId);
    }

    const struct
    {
        const char* name;
        int completedBefore; // unlock values 2 for the first n entries
        // With the first two unlock values at 2, entries 0 and 1 are completed and entry 2 is the
        // first open one. With every mission completed there is no open one, and the selection
        // falls back to entry 0.
        int expected;
    } cases[] = {
        {"fresh save", 0, 0},
        {"two completed", 2, 2},
        {"all completed", UNLOCK_MISSION_COUNT, 0},
    };
    for (const auto& c : cases)
    {
        // Without this reset, the values written by the previous case would still count as
        // completed.
        GetSettings().unlocks.Reset(true);
        for (int i = 0; i < c.completedBefore; ++i)
            GetSettings().unlocks.missionUnlocks[i] = 2;
        page->OnEnter();
        // The limit covers a strip shorter than the case expects: with two buttons, the expected 2
        // becomes 1.
        EXPECT_EQ(page->selectedIndex, std::min(c.expected, page->missionButtons.Length() - 1)) << c.name;
        // Counting the flags catches a button that keeps its mark when the selection moves on from
        // the previous case.
        int flagged = 0;
        for (MapButton* button : page->missionButtons)
            flagged += button->selectedMission ? 1 : 0;
        EXPECT_EQ(flagged, 1) << c.name;
    }
}

TEST_F(SinglePlayerPagesTest, RewardsAreLookedUpByKindAndHiddenForCompletedMissions)
{
    if (!LoadMissions())
        GTEST_SKIP() << "no build folder";
    CampaignMenuFrame* page = CampaignMenuFrame::GetInstance();
    GetSettings().unlocks.Reset(true);
    for (int i = 0; i < page->missionButtons.Length(); ++i)
    {
        const int index = page->missionButtons[i]->missionIndex;
        // Cleared before each selection, so a size of 1 means that this one call made exactly one
        // lookup.
        s_lookups.clear();
        page->Select(i);
        ASSERT_EQ(s_lookups.size(), 1u) << i;
        // Mission index 0 is looked up under kind 15 and the others under kind 2. The index passed
        // along is the mission index, not the button's position.
        EXPECT_EQ(s_lookups[0].first, index == 0 ? 15 : 2) << "mission index " << index;
        EXPECT_EQ(s_lookups[0].second, index);
        EXPECT_TRUE(page->AreRewardsShown());
    }
    // A completed mission shows no rewards and asks for none.
    const int index = page->missionButtons[1]->missionIndex;
    // The strip test marks completed missions with 2 and this one uses 3. Both values count as
    // completed.
    GetSettings().unlocks.missionUnlocks[index] = 3;
    s_lookups.clear();
    page->Select(1);
    EXPECT_TRUE(s_lookups.empty());
    EXPECT_FALSE(page->AreRewardsShown());
}

TEST_F(SinglePlayerPagesTest, StartingChecksLockOfflineAndCheckpoint)
{
    if (!LoadMissions())
        GTEST_SKIP() << "no build folder";
    MenuManager* manager = MenuManager::GetInstance();
    CampaignMenuFrame* page = CampaignMenuFrame::GetInstance();
    // The page has to be the current frame, because the path saved at the start ends with the
    // current frame's type.
    manager->ShowFrame(page, false);
    ASSERT_GE(page->missionButtons.Length(), 2);
    MapButton* button = page->missionButtons[1];
    const int index = button->missionIndex;
    page->Select(1);

    // Locked: refused.
    GetSettings().unlocks.missionUnlocks[index] = 0;
    page->StartSelected();
    EXPECT_EQ(manager->lastAlertId, CampaignMenuFrame::kTextLocked);
    EXPECT_TRUE(s_started.empty());
    manager->CloseAlert();

    // Online without a checkpoint: at once, with the path saved.
    GetSettings().unlocks.missionUnlocks[index] = 1;
    page->StartSelected();
    EXPECT_FALSE(manager->IsAlertOpen());
    ASSERT_EQ(s_started.size(), 1u);
    EXPECT_EQ(s_started[0], button->itemId);
    ASSERT_FALSE(MenuScreen::GetInstance()->savedFrames.IsEmpty());
    EXPECT_EQ(MenuScreen::GetInstance()->savedFrames.Last(), kFrameTypeCampaign);

    // Offline with a checkpoint: 1658, then 1448; its OK starts afresh (the checkpoint cleared).
    s_started.clear();
    // Offline and with a checkpoint, two questions come one after the other. Nothing may start
    // until both are answered.
    SetServerOffline(true);
    GetSettings().unlocks.missionCheckPoint[index] = 5;
    page->StartSelected();
    EXPECT_EQ(manager->lastAlertId, CampaignMenuFrame::kTextOfflineConfirm);
    // The OK handler opens the next question, so the alert is fetched again before its button is
    // used.
    MenuAlert* alert = manager->GetAlert();
    alert->okButton->onClick(alert->okButton->userData);
    EXPECT_EQ(manager->lastAlertId, CampaignMenuFrame::kTextCheckpoint);
    EXPECT_TRUE(manager->IsAlertOpen());
    EXPECT_TRUE(s_started.empty());
    alert = manager->GetAlert();
    alert->okButton->onClick(alert->okButton->userData);
    ASSERT_EQ(s_started.size(), 1u);
    // OK on the checkpoint question sets the stored checkpoint from 5 to 0, so the mission begins
    // at its start.
    EXPECT_EQ(GetSettings().unlocks.missionCheckPoint[index], 0);

    // Cancel on the checkpoint question keeps it and starts too.
    s_started.clear();
    manager->CloseAlert();
    GetSettings().unlocks.missionCheckPoint[index] = 5;
    // Back online, the offline question drops out and the alert fetched next is the checkpoint
    // question.
    SetServerOffline(false);
    page->StartSelected();
    alert = manager->GetAlert();
    alert->cancelButton->onClick(alert->cancelButton->userData);
    ASSERT_EQ(s_started.size(), 1u);
    EXPECT_EQ(GetSettings().unlocks.missionCheckPoint[index], 5);
}

// Sends and finishes treat a full log differently. A send goes back to the first line, while a
// finish never wraps and is dropped once ten lines are used.
TEST(MenuScreenCommandLog, SendsWrapAfterNineLinesAndFinishesNeverWritePastTheTenth)
{
    MenuScreen screen;
    ServerCommand& server = *GetServerCommand();
    server.SetOffline(false);
    TakeStubRequests();
    server.SetDebugEvents(&screen);
    // A job's send and its end reach the log in the next update, in that order.
    ASSERT_EQ(InventoryRequests::RequestObjects(), 0);
    TakeStubRequests();
    // The listener is a local object, so the server must let go of it before the test ends.
    server.SetDebugEvents(nullptr);
    // Calls an earlier case left held (no listener of theirs remains) may bring their own lines first: this
    // job's send is followed by its end.
    bool paired = false;
    // Compares neighbouring lines, and i + 1 stays below the count, so no unused line is read.
    for (int i = 0; i + 1 < screen.commandLogCount; ++i)
        paired = paired || (std::string(screen.commandLog[i]) == "GET_OBJECTS" &&
                            std::string(screen.commandLog[i + 1]) == "finished");
    EXPECT_TRUE(paired);

    screen.commandLogCount = 0;
    for (int i = 0; i < 9; ++i)
        screen.OnCommandSent(("cmd" + std::to_string(i)).c_str());
    EXPECT_EQ(screen.commandLogCount, 9);
    screen.OnCommandFinished(); // line 9, the tenth
    EXPECT_EQ(screen.commandLogCount, 10);
    EXPECT_STREQ(screen.commandLog[9], "finished");
    screen.OnCommandFinished(); // no line left: dropped
    EXPECT_EQ(screen.commandLogCount, 10);
    // Null and empty names are ignored altogether. The log is full here, so if they counted as
    // sends they would wrap it and the count would be 1.
    screen.OnCommandSent(nullptr);
    screen.OnCommandSent("");
    EXPECT_EQ(screen.commandLogCount, 10);
    screen.OnCommandSent("wrapped");
    EXPECT_EQ(screen.commandLogCount, 1);
    EXPECT_STREQ(screen.commandLog[0], "wrapped");
}

namespace
{
// Plays nothing: records the tracks asked for, which "finish" at once.
struct MusicProbe : SoundProbe
{
    void PlayMusic(const char* name, bool looping) override
    {
        tracks.push_back(name);
        // Stays true once a looping track has been asked for, so one check at the end covers the
        // whole run.
        loops = loops || looping;
    }
    void StopMusic() override { ++stops; }
    // The test sets this answer itself. While it is false, each update finds the last track
    // finished and asks for another.
    bool IsMusicPlaying() override { return playing; }
    std::vector<std::string> tracks;
    bool loops = false, playing = false;
    int stops = 0;
};
} // namespace

TEST_F(SinglePlayerPagesTest, TheMenuMusicAlternatesItsTwoTracksAndStopsWhenSilenced)
{
    MusicProbe music;
    // The probe is local, so the fixture's own sound service has to be put back at the end of the
    // test, before the probe is gone.
    SetSoundServices(&music);
    MenuScreen screen;
    GetSettings().options.mfxVolume = 0.5f;
    for (int i = 0; i < 4; ++i)
        screen.UpdateMenuMusic();
    ASSERT_EQ(music.tracks.size(), 4u);
    EXPECT_FALSE(music.loops);
    // Compares each track with the one before instead of with a fixed order, so either track may
    // come first.
    for (size_t i = 1; i < music.tracks.size(); ++i)
    {
        EXPECT_NE(music.tracks[i], music.tracks[i - 1]);
        EXPECT_TRUE(music.tracks[i] == "data/sounds/music/menu0.mp3" || music.tracks[i] == "data/sounds/music/menu1.mp3")
            << music.tracks[i];
    }
    // While one plays nothing new starts; silenced, it stops.
    music.playing = true;
    screen.UpdateMenuMusic();
    EXPECT_EQ(music.tracks.size(), 4u);
    // The probe still reports a playing track, so there is something to stop. The count of 1 also
    // shows that no earlier update stopped the music.
    GetSettings().options.mfxVolume = 0.0f;
    screen.UpdateMenuMusic();
    EXPECT_EQ(music.stops, 1);
    SetSoundServices(&sound);
}
