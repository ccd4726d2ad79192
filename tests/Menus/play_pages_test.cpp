// Playing from the menus: the single-player page's grid and progress counts, the quick-match page (maps listed
// for free play, five modes, the start checks), the drills page (pages by player level, selection, the start
// of a drill, focus links across pages) and the three list frames.
#include "Menus/MenuTestKit.h"

#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/Unlocks.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/DrillsMenuFrame.h"
#include "Menus/MapListMenuFrames.h"
#include "Menus/MenuNavigation.h"
#include "Menus/PlayMenuFrame.h"
#include "Menus/SinglePlayerMenuFrames.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/menu_controls/HMenuItemsSlider.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
// One call of the start-match hook, with its two arguments kept in the hook's parameter order.
// Equality covers both fields so that whole vectors of calls can be compared in one check.
struct StartedMatch
{
    int kind, mapIndex;
    bool operator==(const StartedMatch& o) const { return kind == o.kind && mapIndex == o.mapIndex; }
};
// One call of the start-drill hook. The texts are copied into strings, so the record doesn't
// depend on how long the page's character pointers live. The field order differs from the hook's:
// map and script come first here, while the hook gets the kind between them.
struct StartedDrill
{
    std::string map, script;
    int kind, levelNumber, position;
};

// Switches login, user id and offline flag together so the three never contradict each other.
// Tests call it mid-way to go offline while a page is already open.
void SetOffline(bool offline)
{
    ServerCommand& server = *GetServerCommand();
    server.SetLoggedIn(!offline);
    server.SetUserId(offline ? 0 : 7);
    server.SetOffline(offline);
}

class PlayPagesTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        GetSettings().SetDefaults();
        // The two drill arrays are zeroed explicitly after the reset, so the drill tests start
        // with nothing completed whatever the reset leaves in them.
        GetSettings().unlocks.Reset(true);
        std::memset(GetSettings().unlocks.drillsStatus, 0, sizeof(GetSettings().unlocks.drillsStatus));
        std::memset(GetSettings().unlocks.drillsSetsStatus, 0, sizeof(GetSettings().unlocks.drillsSetsStatus));
        SetOffline(false);
        BaseMenuFrame::RegisterFrameGetters();
        s_matches.clear();
        s_drills.clear();
        s_rewards.clear();
        // The real hooks must be saved before the recorders replace them below, otherwise TearDown
        // would put the recorders back.
        savedMatch = PlayMenuFrame::s_startMatch;
        savedListMatch = GameModesMenuFrame::s_startMatch;
        savedDrill = DrillsMenuFrame::s_startDrill;
        savedReward = DrillsMenuFrame::s_findReward;
        // Both pages share one recorder, so a match started from either ends up in s_matches. The
        // hooks are plain function pointers, so the lambdas can't capture anything; that is why
        // the record vectors are static members.
        PlayMenuFrame::s_startMatch = GameModesMenuFrame::s_startMatch = [](int kind, int index) {
            s_matches.push_back({kind, index});
            return true;
        };
        DrillsMenuFrame::s_startDrill = [](const char* map, int kind, const char* script, int level, int position) {
            s_drills.push_back({map, script, kind, level, position});
            return true;
        };
        // Answers from s_rewards, whose pairs are (level, position) with levels counted from 1. A
        // pair matches only when the page asks with kind 11; other kinds find nothing. Position -1
        // is used for the reward of a whole level.
        DrillsMenuFrame::s_findReward = [](int kind, int level, int position) {
            for (const auto& r : s_rewards)
                if (kind == 11 && r.first == level && r.second == position)
                    return true;
            return false;
        };
        // Each test begins with an empty mission list; those that need maps fill it through
        // LoadMissions.
        MissionList::GetInstance().Clear();
        SetMissionMapSuffix(nullptr);
    }
    // Undoes what outlives a test: the static hooks, the saved menu path, the settings, the server
    // state, the mission list, the map suffix and the data root. Anything new that a test changes
    // globally has to be put back here too.
    void TearDown() override
    {
        PlayMenuFrame::s_startMatch = savedMatch;
        GameModesMenuFrame::s_startMatch = savedListMatch;
        DrillsMenuFrame::s_startDrill = savedDrill;
        DrillsMenuFrame::s_findReward = savedReward;
        MenuTest::TearDown();
        MenuScreen::GetInstance()->savedFrames.Clear();
        GetSettings().SetDefaults();
        SetOffline(false);
        MissionList::GetInstance().Clear();
        SetMissionMapSuffix(nullptr);
        SetDataRoot("../");
        FileSystem::Reset();
    }
    // Fills the mission list from the build data, or returns false when there is no such folder.
    // The caller does the skipping, because GTEST_SKIP leaves just the function it is written in.
    // Tests call this before they fetch a page, so the list is already full when the page appears.
    bool LoadMissions()
    {
        if (UseBuildDataRoot().empty())
            return false;
        RegisterGamePrototypes();
        MissionList::GetInstance().Clear();
        MissionList::GetInstance().LoadAll();
        return true;
    }
    // Answers the open alert by running the OK or cancel callback directly with the button's own
    // user data. The alert must exist already; there is no null check.
    void Alert(bool ok)
    {
        MenuAlert* alert = MenuManager::GetInstance()->GetAlert();
        SpriteButton* button = ok ? alert->okButton : alert->cancelButton;
        button->onClick(button->userData);
    }

    bool (*savedMatch)(int, int) = nullptr;
    bool (*savedListMatch)(int, int) = nullptr;
    bool (*savedDrill)(const char*, int, const char*, int, int) = nullptr;
    bool (*savedReward)(int, int, int) = nullptr;
    // Filled by the recorders and emptied in SetUp. Being static, they would otherwise carry calls
    // over from one test to the next.
    static inline std::vector<StartedMatch> s_matches;
    static inline std::vector<StartedDrill> s_drills;
    static inline std::vector<std::pair<int, int>> s_rewards;
};

void Press(SpriteButton* button) { button->Click(); }
} // namespace

// --- the single-player page -----------------------------------------------------------------------------------

TEST_F(PlayPagesTest, TheChoicePagePacksItsGridOnLowScreens)
{
    // Heights 699 and 700 sit on either side of the switch: the lower screen gets margin 5 and no
    // bottom bar, the higher one margin 20 and a full bar.
    const struct
    {
        int height, margin, bottomBar;
    } cases[] = {{699, 5, 0}, {700, 20, BaseMenuFrame::kTopBarHeight}};
    for (const auto& c : cases)
    {
        SetScreenSize(960, c.height);
        // With all scales at 1 the expected margins and positions are plain pixels. The scales are
        // set after the screen size and before the page is fetched, so its layout is made with
        // them.
        UIScaleX = UIScaleY = 1.0f;
        SpriteScale = 1.0f;
        SinglePlayerSelMenuFrame* page = SinglePlayerSelMenuFrame::GetInstance();
        EXPECT_EQ(page->margin, c.margin) << c.height;
        EXPECT_EQ(page->bottomBar->height, c.bottomBar) << c.height;
        // Two columns either side of the middle, two rows either side of the free area's middle.
        EXPECT_EQ(page->campaignButton->baseX + page->campaignButton->width + c.margin, 960 / 2);
        EXPECT_EQ(page->drillsButton->baseX, 960 / 2 + c.margin);
        // Middle of the area between the bars, with the halving rounded down. At height 699 the
        // bottom bar is 0, so the result is top + (699 - top) / 2. The lower row starts one margin
        // below it.
        const int top = page->topBar->height, mid = top + (c.height - page->bottomBar->height - top) / 2;
        EXPECT_EQ(page->quickMatchButton->baseY, mid + c.margin) << c.height;
        EXPECT_EQ(page->onlineButton->baseY, mid + c.margin) << c.height;
        EXPECT_EQ(page->drillsButton->baseY, page->campaignButton->baseY) << c.height;
        // Releasing the page makes the next case build a new one for its own height instead of
        // getting this layout again.
        page->ReleaseInstance();
    }
}

TEST_F(PlayPagesTest, ProgressCountsOnlyTheFirstMissionsAndTheSixDrillsOfEachLevel)
{
    Unlocks& u = GetSettings().unlocks;
    EXPECT_EQ(CountCompletedMissions(u), 0);
    // Statuses above 1 count, and only for indices 0-13.
    u.missionUnlocks[0] = 1;
    // Of the five written entries, index 0 has too low a status and 14 and 100 lie outside the
    // counted range, which leaves 3 and 13.
    u.missionUnlocks[3] = 2;
    u.missionUnlocks[13] = 4;
    u.missionUnlocks[14] = 4;
    u.missionUnlocks[100] = 3;
    EXPECT_EQ(CountCompletedMissions(u), 2);
    // Positions 6-9 of a level never count; levels 61-100 do; beyond 100 nothing.
    u.drillsStatus[0] = 1;
    u.drillsStatus[5] = 3;
    u.drillsStatus[6] = 1;
    u.drillsStatus[9] = 1;
    u.drillsStatus[(61 - 1) * 10 + 2] = 1;
    u.drillsStatus[(100 - 1) * 10 + 5] = 1;
    u.drillsStatus[(101 - 1) * 10] = 1;
    EXPECT_EQ(CountCompletedDrills(u), 4);
    // Whole levels are indexed by level - 1, so 0, 60 and 99 are levels 1, 61 and 100. Index 100
    // would be level 101 and is left out of the count.
    u.drillsSetsStatus[0] = 1;
    u.drillsSetsStatus[60] = 1;
    u.drillsSetsStatus[99] = 1;
    u.drillsSetsStatus[100] = 1;
    EXPECT_EQ(CountCompletedLevels(u), 3);
}

TEST_F(PlayPagesTest, TheChoiceButtonsOpenTheirPagesAndOnlinePlayNeedsTheServer)
{
    MenuManager* manager = MenuManager::GetInstance();
    SinglePlayerSelMenuFrame* page = SinglePlayerSelMenuFrame::GetInstance();
    const struct
    {
        CustomSpButton* button;
        int type;
    } cases[] = {{page->campaignButton, kFrameTypeCampaign},
                 {page->drillsButton, kFrameTypeDrills},
                 {page->quickMatchButton, kFrameTypePlay}};
    for (const auto& c : cases)
    {
        // The stack is emptied before each press, so the history must hold exactly one entry
        // afterwards: the page that was left.
        manager->ClearStack(true);
        manager->ShowFrame(page, false);
        Press(c.button);
        ASSERT_NE(manager->GetCurrentFrame(), nullptr);
        EXPECT_EQ(manager->GetCurrentFrame()->frameType, c.type);
        ASSERT_EQ(manager->history.Length(), 1);
        EXPECT_EQ(manager->history[0], page);
        EXPECT_EQ(CreateMenuFrame(c.type), manager->GetCurrentFrame()) << "the factory gives the same frame";
    }
    manager->ClearStack(true);
    manager->ShowFrame(page, false);
    // Goes offline after the page is shown, which proves that the check is made at the press. The
    // alert lies over the page and the current frame stays the same.
    SetOffline(true);
    Press(page->onlineButton);
    EXPECT_TRUE(manager->IsAlertOpen());
    EXPECT_EQ(manager->lastAlertId, BaseMenuFrame::kTextOffline);
    EXPECT_EQ(manager->GetCurrentFrame(), page);
}

// --- the map buttons --------------------------------------------------------------------------------------------

TEST_F(PlayPagesTest, AMapButtonReadsItsMissionStatus)
{
    // Status 0 or below means locked, 1 means open and 2 or more means completed. An index outside
    // the table gives neither locked nor completed.
    const struct
    {
        int missionIndex, status; // status written at the index when it is in the table
        bool locked, completed;
    } cases[] = {
        {-1, 0, false, false}, // no mission: never locked, never completed
        {128, 0, false, false}, // beyond the table: open
        {5, 0, true, false},    {5, -3, true, false}, {5, 1, false, false},
        {5, 2, false, true},    {127, 4, false, true},
    };
    for (const auto& c : cases)
    {
        MapButton button(16, 11, u"map", 0);
        button.missionIndex = c.missionIndex;
        // The guard keeps the cases with index -1 and 128 from writing outside the array. Index 5
        // is used several times, each case overwriting the status left by the one before.
        if (c.missionIndex >= 0 && c.missionIndex < UNLOCK_MISSION_COUNT)
            GetSettings().unlocks.missionUnlocks[c.missionIndex] = c.status;
        EXPECT_EQ(button.IsLocked(), c.locked) << c.missionIndex << " " << c.status;
        EXPECT_EQ(button.IsCompleted(), c.completed) << c.missionIndex << " " << c.status;
    }
}

// --- the quick-match page ---------------------------------------------------------------------------------------

TEST_F(PlayPagesTest, TheQuickMatchStripListsTheFreePlayMapsInListOrder)
{
    if (!LoadMissions())
        GTEST_SKIP() << "no build folder";
    PlayMenuFrame* page = PlayMenuFrame::GetInstance();
    const MissionList& missions = MissionList::GetInstance();
    // The expected strip is worked out separately from the page: slots in ascending order whose
    // type text contains "FRE". Empty slots and entries without a type are skipped first, since
    // strstr must not get a null pointer.
    std::vector<int> expected;
    for (int slot = 0; slot < MISSION_SLOTS; ++slot)
        if (const MapInfoCfg* m = missions.Get(slot); m && m->type && std::strstr(m->type, "FRE"))
            expected.push_back(slot);
    std::vector<int> listed;
    // A button's itemId is the slot in the mission list, not its position in the strip. The same
    // slot is what reaches the start hook as the map index.
    for (MapButton* button : page->mapButtons)
        listed.push_back(button->itemId);
    EXPECT_EQ(listed, expected);
    const int skirmish = missions.FindIndex("sample_skirmish");
    ASSERT_GE(skirmish, 0) << "the sample skirmish is listed for quick matches";
    const MapInfoCfg* entry = missions.Get(skirmish);
    for (const char* kind : {"FRE", "TDM", "KOH", "CTB"})
        EXPECT_NE(std::strstr(entry->type, kind), nullptr) << kind;
    // The picture follows from the mission's region with an offset of 10, so region 3 shows frame
    // 13.
    for (MapButton* button : page->mapButtons)
        EXPECT_EQ(button->frame, missions.Get(button->itemId)->region + 10);
    ASSERT_FALSE(page->mapButtons.IsEmpty());
    // Without any input the first map and mode 5 are selected, so Play can start at once.
    EXPECT_TRUE(page->mapButtons[0]->selectedMission);
    EXPECT_EQ(page->selectedMode, 5);
}

TEST_F(PlayPagesTest, EachModeButtonStartsItsKindOnTheSelectedMapAfterSavingThePath)
{
    if (!LoadMissions())
        GTEST_SKIP() << "no build folder";
    MenuManager* manager = MenuManager::GetInstance();
    PlayMenuFrame* page = PlayMenuFrame::GetInstance();
    ASSERT_GE(page->mapButtons.Length(), 2);
    manager->ShowFrame(page, false);
    // Chooses the second map because the first is selected by default; a start that ignored the
    // selection would then be noticed.
    page->SelectMap(1);
    const int map = page->mapButtons[1]->itemId;
    std::vector<StartedMatch> expected;
    for (GameModeButton* mode : page->modeButtons)
    {
        Press(mode);
        // The mode buttons work as a group: pressing one must clear the flag on the one pressed
        // before it, so exactly one stays set.
        int flagged = 0;
        for (GameModeButton* other : page->modeButtons)
            flagged += other->selected ? 1 : 0;
        EXPECT_EQ(flagged, 1);
        EXPECT_TRUE(mode->selected);
        page->playButton->onClick(page->playButton->userData);
        expected.push_back({mode->modeKind, map});
    }
    EXPECT_EQ(s_matches, expected);
    // The comparison above takes its kinds from the buttons themselves, so it would accept wrong
    // ones. This list pins the kinds, and their order on the page, to fixed numbers.
    const std::vector<int> kinds = {5, 6, 4, 10, 8};
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(s_matches[i].kind, kinds[i]);
    ASSERT_FALSE(MenuScreen::GetInstance()->savedFrames.IsEmpty());
    EXPECT_EQ(MenuScreen::GetInstance()->savedFrames.Last(), kFrameTypePlay);
}

TEST_F(PlayPagesTest, OnlyATapOnTheSelectedMapStartsAndOfflineTheStartIsConfirmed)
{
    if (!LoadMissions())
        GTEST_SKIP() << "no build folder";
    MenuManager* manager = MenuManager::GetInstance();
    PlayMenuFrame* page = PlayMenuFrame::GetInstance();
    ASSERT_GE(page->mapButtons.Length(), 2);
    manager->ShowFrame(page, false);
    // The first map is selected at this point, so this tap must neither start a match nor move the
    // selection.
    Press(page->mapButtons[1]);
    EXPECT_TRUE(s_matches.empty()) << "a tap beside the selected map does nothing";
    EXPECT_EQ(page->selectedMap, 0);
    Press(page->mapButtons[0]);
    ASSERT_EQ(s_matches.size(), 1u);
    EXPECT_EQ(s_matches[0].mapIndex, page->mapButtons[0]->itemId);

    s_matches.clear();
    // From here Play opens a question instead of starting. Cancel drops the request, so Play has
    // to be pressed again before OK can lead to the single recorded start.
    SetOffline(true);
    page->playButton->onClick(page->playButton->userData);
    EXPECT_TRUE(manager->IsAlertOpen());
    EXPECT_EQ(manager->lastAlertId, PlayMenuFrame::kTextOfflineConfirm);
    EXPECT_TRUE(s_matches.empty());
    Alert(false);
    EXPECT_TRUE(s_matches.empty());
    page->playButton->onClick(page->playButton->userData);
    Alert(true);
    EXPECT_EQ(s_matches.size(), 1u);
}

TEST_F(PlayPagesTest, WithoutAFreePlayMapTheStripIsEmptyAndStartDoesNothing)
{
    // LoadMissions is left out on purpose, so the list is still empty from SetUp. Both ways to
    // start are tried, the button and the direct call, and neither may record a match or save a
    // menu path.
    PlayMenuFrame* page = PlayMenuFrame::GetInstance();
    EXPECT_TRUE(page->mapButtons.IsEmpty());
    page->playButton->onClick(page->playButton->userData);
    page->StartSelectedMatch();
    EXPECT_TRUE(s_matches.empty());
    EXPECT_TRUE(MenuScreen::GetInstance()->savedFrames.IsEmpty());
}

// --- the drills page --------------------------------------------------------------------------------------------

TEST_F(PlayPagesTest, DrillTablesGiveKindMapTierAndScript)
{
    char path[256];
    // Drill indices run through the levels six at a time: 38 = 6 * 6 + 2, which is level 7,
    // position 2. With 100 levels the last valid index is 599, so 600 is the first one refused.
    ASSERT_TRUE(DrillScriptPath(38, path, sizeof(path)));
    EXPECT_STREQ(path, "data/configs/missions/scripted/ukraine1/3_fight/1.cfg");
    EXPECT_FALSE(DrillScriptPath(600, path, sizeof(path)));
    EXPECT_FALSE(DrillScriptPath(-1, path, sizeof(path)));
    EXPECT_FALSE(DrillScriptPath(38, path, 20)) << "a path that does not fit is refused";

    DrillsMenuFrame* page = DrillsMenuFrame::GetInstance();
    ASSERT_EQ(page->allDrills.Length(), 600);
    ASSERT_EQ(page->allPages.Length(), 100);
    DrillButton* drill = page->allDrills[38];
    EXPECT_EQ(drill->levelNumber, 7);
    EXPECT_EQ(drill->position, 2);
    EXPECT_EQ(drill->tier, 1);
    EXPECT_EQ(drill->frame, 6) << "ukraine1's picture";
    const std::u16string caption = std::u16string(MenuManager::TextOfId(1345)) + u" - Eastern Europe";
    EXPECT_EQ(std::u16string(drill->caption), caption);
    // Page children: title, arrows, then the drills in position order.
    LevelMenuPanel* level7 = page->allPages[6];
    EXPECT_EQ(level7->GetChild(3), level7->drills[0]);
    EXPECT_EQ(level7->drills[2], drill);
    EXPECT_FALSE(page->allPages[0]->previousArrow->visible);
    EXPECT_TRUE(page->allPages[1]->previousArrow->visible);

    // The number of shown pages follows the player level, so level 7 is needed for this drill's
    // page to be among them.
    GetSettings().statistics.playerLevel = 7;
    MenuManager::GetInstance()->ShowFrame(page, false);
    page->OnEnter();
    page->SelectDrill(drill);
    page->PlaySelectedDrill();
    ASSERT_EQ(s_drills.size(), 1u);
    EXPECT_EQ(s_drills[0].map, "ukraine1");
    EXPECT_EQ(s_drills[0].script, "data/configs/missions/scripted/ukraine1/3_fight/1.cfg");
    EXPECT_EQ(s_drills[0].kind, 3);
    EXPECT_EQ(s_drills[0].levelNumber, 7);
    EXPECT_EQ(s_drills[0].position, 2);
    EXPECT_EQ(MenuScreen::GetInstance()->savedFrames.Last(), kFrameTypeDrills);
    // Starting a drill clears the level and the selection. OnEnter has to run again before the
    // page has a selected drill.
    EXPECT_EQ(page->currentLevel, -1);
    EXPECT_EQ(page->selectedDrill, nullptr);
}

TEST_F(PlayPagesTest, EnteringShowsAPageALevelAndSelectsTheFirstOpenDrill)
{
    Unlocks& u = GetSettings().unlocks;
    // The level and position fields count from 0. In the first case level 1 and four drills of
    // level 2 are done, so the page opens at level index 1, position 4, which is drill 6 * 1 + 4 =
    // 10. With everything done it falls back to the very first drill. The page count follows the
    // player level but stays between 1 and 100.
    const struct
    {
        const char* name;
        int playerLevel;
        int completedLevels; // whole levels done from level 1
        int completedInNext; // then positions 0..n-1 of the next level
        int pages, level, position;
    } cases[] = {
        {"level 3, level 1 done, level 2 open from 4", 3, 1, 4, 3, 1, 4},
        {"everything done", 2, 2, 0, 2, 0, 0},
        {"fresh profile, level 0", 0, 0, 0, 1, 0, 0},
        {"level beyond the pages", 250, 0, 2, 100, 0, 2},
    };
    for (const auto& c : cases)
    {
        std::memset(u.drillsStatus, 0, sizeof(u.drillsStatus));
        std::memset(u.drillsSetsStatus, 0, sizeof(u.drillsSetsStatus));
        for (int level = 1; level <= c.completedLevels; ++level)
        {
            for (int p = 0; p < 6; ++p)
                u.drillsStatus[(level - 1) * 10 + p] = 1;
            // A level has its own flag besides its six drill entries, and the two arrays are
            // separate, so the test sets both for a finished level.
            u.drillsSetsStatus[level - 1] = 1;
        }
        // Uses status 2 where the finished levels above have 1, so both values must be taken as
        // done.
        for (int p = 0; p < c.completedInNext; ++p)
            u.drillsStatus[c.completedLevels * 10 + p] = 2;
        GetSettings().statistics.playerLevel = c.playerLevel;
        DrillsMenuFrame* page = DrillsMenuFrame::GetInstance();
        page->OnEnter();
        EXPECT_EQ(page->shownPages.Length(), c.pages) << c.name;
        EXPECT_EQ(page->strip->children.Length(), c.pages) << c.name;
        EXPECT_EQ(page->currentLevel, c.level) << c.name;
        ASSERT_NE(page->selectedDrill, nullptr) << c.name;
        EXPECT_EQ(page->selectedDrill->drillIndex, 6 * c.level + c.position) << c.name;
        EXPECT_EQ(page->strip->selected, page->allPages[c.level]) << c.name << ": the level's page is centred";
        // Focus goes to the first drill of the centred page, even when the selected drill is a
        // later one, as in the first case.
        EXPECT_EQ(page->focusedItem, page->allPages[c.level]->drills[0]) << c.name;
        page->ReleaseInstance();
    }
}

TEST_F(PlayPagesTest, TheStatusLineShowsADoneLevelOrTheLevelsReward)
{
    Unlocks& u = GetSettings().unlocks;
    GetSettings().statistics.playerLevel = 3;
    // Gives level 2 a reward for the level as a whole. In the table below that is level index 1.
    s_rewards.push_back({2, -1});
    DrillsMenuFrame* page = DrillsMenuFrame::GetInstance();
    page->OnEnter();
    // Set after the page was entered, so SelectLevel must read the flag itself rather than rely on
    // what OnEnter saw.
    u.drillsSetsStatus[0] = 1;
    const struct
    {
        int level;
        bool statusShown, rewardShown;
        int textId;
    } cases[] = {{0, true, false, 1505}, {1, true, true, 1578}, {2, false, false, 1578}};
    for (const auto& c : cases)
    {
        page->SelectLevel(c.level);
        EXPECT_EQ(page->levelStatus->visible != 0, c.statusShown) << c.level;
        EXPECT_EQ(page->levelReward->visible != 0, c.rewardShown) << c.level;
        EXPECT_EQ(page->levelStatus->textId, c.textId) << c.level;
    }
}

TEST_F(PlayPagesTest, APressSelectsASecondStartsAndPlayStartsFromAnotherPage)
{
    GetSettings().statistics.playerLevel = 3;
    DrillsMenuFrame* page = DrillsMenuFrame::GetInstance();
    MenuManager::GetInstance()->ShowFrame(page, false);
    page->OnEnter();
    // Index 10 is level 2, position 4. The first press moves the selection there and the second,
    // now on the selected drill, starts it.
    DrillButton* target = page->allDrills[6 + 4];
    Press(target);
    EXPECT_EQ(page->selectedDrill, target);
    EXPECT_TRUE(s_drills.empty());
    int flagged = 0;
    for (DrillButton* drill : page->allDrills)
        flagged += drill->selected ? 1 : 0;
    EXPECT_EQ(flagged, 1);
    Press(target);
    ASSERT_EQ(s_drills.size(), 1u);
    EXPECT_EQ(s_drills[0].levelNumber, 2);
    EXPECT_EQ(s_drills[0].position, 4);

    // Back on the page the first open drill is selected again; Play starts it while page 3 is centred.
    page->OnEnter();
    EXPECT_EQ(page->selectedDrill, page->allDrills[0]);
    // Scrolling the strip to another page must leave the selected drill alone, so Play still
    // starts level 1, position 0.
    page->strip->SelectItem(page->allPages[2]);
    page->PlaySelectedDrill();
    ASSERT_EQ(s_drills.size(), 2u);
    EXPECT_EQ(s_drills[1].levelNumber, 1);
    EXPECT_EQ(s_drills[1].position, 0);

    // Offline: the question first; cancel keeps the page and the selection.
    page->OnEnter();
    page->SelectDrill(page->allDrills[6 + 1]);
    // Cancel must leave no recorded start and keep drill 7 selected, so that the second Play asks
    // about the same drill and OK starts it at position 1.
    SetOffline(true);
    page->PlaySelectedDrill();
    EXPECT_EQ(MenuManager::GetInstance()->lastAlertId, DrillsMenuFrame::kTextOfflineConfirm);
    Alert(false);
    EXPECT_EQ(s_drills.size(), 2u);
    EXPECT_EQ(page->selectedDrill, page->allDrills[7]);
    EXPECT_EQ(page->currentLevel, 1);
    page->PlaySelectedDrill();
    Alert(true);
    ASSERT_EQ(s_drills.size(), 3u);
    EXPECT_EQ(s_drills[2].position, 1);
}

TEST_F(PlayPagesTest, ArrowsPageAndWrapAndFocusCrossesToTheNextPage)
{
    GetSettings().statistics.playerLevel = 3;
    DrillsMenuFrame* page = DrillsMenuFrame::GetInstance();
    page->OnEnter();
    // With player level 3 the third page is the last one shown, though the frame holds 100 in all.
    // Going forward wraps around from there, while going back from the first page stays put.
    page->strip->SelectItem(page->allPages[2]);
    page->NextLevel();
    EXPECT_EQ(page->strip->selected, page->allPages[0]) << "next on the last page wraps";
    page->PreviousLevel();
    EXPECT_EQ(page->strip->selected, page->allPages[0]) << "nothing before the first page";

    page->SetFocus(page->allPages[0]->drills[0], nullptr);
    const Array<DrillButton*>& first = page->allPages[0]->drills;
    const Array<DrillButton*>& second = page->allPages[1]->drills;
    // The drills form two rows of three: 0 1 2 above 3 4 5. Link 2 leads right, 4 down and 6 left.
    // At the right edge the link crosses to the next page, one place further along for the bottom
    // row so that the two rows reach different drills.
    EXPECT_EQ(first[5]->focusLinks[2], second[1]) << "bottom right → the next page's top middle";
    EXPECT_EQ(first[2]->focusLinks[2], second[0]) << "top right → the next page's top left";
    EXPECT_EQ(first[0]->focusLinks[2], first[1]);
    EXPECT_EQ(first[0]->focusLinks[4], first[3]);
    EXPECT_EQ(first[4]->focusLinks[6], first[3]);
}

TEST_F(PlayPagesTest, BadgesGoToOpenDrillsWithARewardOnly)
{
    s_rewards.push_back({1, 1});
    s_rewards.push_back({1, 2});
    // Must be written before the page is fetched, because badges are decided while it is built.
    // Drill 0 has no reward, drill 1 has one and is open, and drill 2 has one but is already done.
    GetSettings().unlocks.drillsStatus[2] = 1;
    DrillsMenuFrame* page = DrillsMenuFrame::GetInstance();
    EXPECT_EQ(page->allDrills[0]->rewardBadge, nullptr);
    EXPECT_NE(page->allDrills[1]->rewardBadge, nullptr);
    EXPECT_EQ(page->allDrills[2]->rewardBadge, nullptr) << "completed when the page was built";
}

// --- the list frames --------------------------------------------------------------------------------------------

TEST_F(PlayPagesTest, TheListFramesStartTheirKindsAndTheVariantMapLoadsOnce)
{
    if (!LoadMissions())
        GTEST_SKIP() << "no build folder";
    MenuManager* manager = MenuManager::GetInstance();
    GameModesMenuFrame* modes = GameModesMenuFrame::GetInstance();
    manager->ShowFrame(modes, false);
    ASSERT_EQ(modes->modeCount, 7);
    Press(modes->modeButtons[2]); // "TDM"
    // This getter doesn't create the frame, so a non-null result shows that the mode button opened
    // the map list.
    MapsSelectionMenuFrame* maps = MapsSelectionMenuFrame::GetInstanceIfAny();
    ASSERT_NE(maps, nullptr);
    EXPECT_EQ(manager->GetCurrentFrame(), maps);
    ASSERT_GE(maps->mapCount, 3);
    Press(maps->mapButtons[2]);
    ASSERT_EQ(s_matches.size(), 1u);
    // Kind 4 comes from the mode chosen on the first frame and index 2 from the map button, so the
    // choice has to survive the change of frame.
    EXPECT_EQ(s_matches[0], (StartedMatch{4, 2}));

    // A special button starts its match directly, without the map list, and sets the suffix that
    // picks the map variant. The next press replaces that suffix, and TearDown clears it for later
    // tests.
    Press(modes->specialButtons[2]); // "Snipe"
    ASSERT_EQ(s_matches.size(), 2u);
    EXPECT_EQ(s_matches[1], (StartedMatch{2, 0}));
    EXPECT_STREQ(MissionMapSuffix, "_snipe");
    Press(modes->specialButtons[0]);
    EXPECT_STREQ(MissionMapSuffix, GameModesMenuFrame::kShowcaseSuffix);

    MapListMenuFrame* list = MapListMenuFrame::GetInstance();
    EXPECT_GE(MissionList::GetInstance().Count(), 6);
    // The frame lists four entries although the mission list holds at least six, so it doesn't
    // simply show every loaded mission.
    EXPECT_EQ(list->entryCount, 4);
    // The overlay is reset first, so that its being visible afterwards can come only from the back
    // key.
    QuitGameOverlay::ResetInstance();
    EXPECT_TRUE(list->OnBackKey());
    EXPECT_TRUE(QuitGameOverlay::GetInstance()->IsVisible());
}
