// The front-end hub: the frame singletons and their release (one instance per class, a release works on the
// class's pointer, release-all empties the live list), and the main menu: the arrows choosing the build (wrap,
// the count at the press, the choice saved), the refresh when no build is there, the server's alerts (one per
// entry), the card-data updater and reload, the daily tasks' texts, the tank panel's values and the squad texts.
#include "Menus/MenuTestKit.h"

#include "Game/Configs/StackCfg.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "Game/Screens/MenuLoadingScreen.h"
#include "Game/Screens/MenuScreen.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MultiPlayerMenuFrameOnline.h"
#include "Menus/MultiPlayerMenuFrames.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/CardsUpdater.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/ScreenRegistry.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Menus/menu_controls/SpritePageIndicator.h"
#include "SDK/utils/Clock.h"
#include "support/ServerStub.h"

#include <algorithm>
#include <string>
#include <vector>

namespace
{
void ResetServer(bool online)
{
    ServerCommand& server = *GetServerCommand();
    server.SetServerState(false, false, false);
    {
        CriticalSectionLock lock(server.GetDataLock());
        PlayerRequests::ClearDailyTasks();
    }
    server.SetDailyResetTime(0.0f);
    server.SetLoggedIn(online);
    server.SetUserId(online ? 7 : 0);
    server.SetOffline(!online);
}

// The commands waiting for the transport, in order.
std::vector<std::string> Pending()
{
    std::vector<std::string> commands;
    // What the request jobs sent (command names as the client's table gives them).
    for (const std::string& name : TakeStubCommandNames())
        commands.push_back(name);
    return commands;
}

class HubTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        GetSettings().SetDefaults();
        KelvoInventory::Get().DeleteStacks();
        KelvoInventory::Get().DeleteAllCards();
        ResetServer(true);
        DestroyCardsUpdater();
        MainMenuFrame::s_lastUpdaterStart = -1000.0;
        // The clock stands 100 s after its start, and moves only when a test moves it.
        ResetClocks();
        SetTestClockNanos(GetClockRecord().startCount + int64_t(100) * 1000000000);
        BaseMenuFrame::RegisterFrameGetters();
        manager = MenuManager::GetInstance();
    }
    void TearDown() override
    {
        MenuTest::TearDown();
        ResetScreenRegistry();
        KelvoInventory::Get().DeleteStacks();
        KelvoInventory::Get().DeleteAllCards();
        GetSettings().SetDefaults();
        ResetServer(true);
        DestroyCardsUpdater();
        ResetClocks();
    }
    void AddStacks(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            StackCfg* stack = new StackCfg();
            stack->asmSeed = 1000 + i;
            KelvoInventory::Get().AddStack(stack);
        }
    }
    // The main menu shown as the current frame and entered.
    MainMenuFrame* Enter()
    {
        MainMenuFrame* menu = MainMenuFrame::GetInstance();
        manager->ShowFrame(menu, false);
        Steps(1.0f);
        return menu;
    }
    MenuManager* manager = nullptr;
};

// A frame class of its own, made outside its getter too, to show that a release works on the class's pointer.
struct PatternFrame : MenuFrame
{
    PatternFrame() : MenuFrame("Pattern") {}
    void ReleaseInstance() override { MenuFrameSingleton<PatternFrame>::Release(); }
    int marker = 0;
};
} // namespace

// --- the frame pattern ---------------------------------------------------------------------------------------

TEST_F(HubTest, EachFrameClassKeepsOneInstanceUntilItIsReleased)
{
    struct Getter
    {
        const char* name;
        MenuFrame* (*get)();
        MenuFrame* (*ifAny)();
    };
    const Getter getters[] = {
        {"main menu", [] { return static_cast<MenuFrame*>(MainMenuFrame::GetInstance()); },
         [] { return static_cast<MenuFrame*>(MainMenuFrame::GetInstanceIfAny()); }},
        {"login", [] { return static_cast<MenuFrame*>(LoginSelection::GetInstance()); },
         [] { return static_cast<MenuFrame*>(LoginSelection::GetInstanceIfAny()); }},
        {"gamble", [] { return static_cast<MenuFrame*>(GambleMenuFrame::GetInstance()); },
         [] { return static_cast<MenuFrame*>(GambleMenuFrame::GetInstanceIfAny()); }},
        {"trade", [] { return static_cast<MenuFrame*>(TradeMenuFrame::GetInstance()); },
         [] { return static_cast<MenuFrame*>(TradeMenuFrame::GetInstanceIfAny()); }},
        {"trade box", [] { return static_cast<MenuFrame*>(TradeBox::GetInstance()); },
         [] { return static_cast<MenuFrame*>(TradeBox::GetInstanceIfAny()); }},
        {"statistics", [] { return static_cast<MenuFrame*>(StatisticsMenuFrame::GetInstance()); },
         [] { return static_cast<MenuFrame*>(MenuFrameSingleton<StatisticsMenuFrame>::GetIfAny()); }},
    };
    for (const Getter& g : getters)
    {
        MenuFrame* first = g.get();
        EXPECT_EQ(g.get(), first) << g.name;
        const int live = GetLiveMenuFrames().Length();
        first->ReleaseInstance();
        EXPECT_EQ(g.ifAny(), nullptr) << g.name;
        EXPECT_EQ(GetLiveMenuFrames().Length(), live - 1) << g.name << ": off the live list";
        EXPECT_NE(g.get(), nullptr) << g.name << ": made again";
    }
    // The factory knows the types of these frames.
    EXPECT_EQ(CreateMenuFrame(MenuFrame::FRAME_TYPE_LOGIN_SELECTION), LoginSelection::GetInstance());
    EXPECT_EQ(CreateMenuFrame(StatisticsMenuFrame::kFrameType), StatisticsMenuFrame::GetInstance());
    EXPECT_EQ(CreateMenuFrame(TradeMenuFrame::kFrameType), TradeMenuFrame::GetInstance());
    EXPECT_EQ(CreateMenuFrame(GambleMenuFrame::kFrameType), GambleMenuFrame::GetInstance());
}

TEST_F(HubTest, AReleaseWorksOnTheClassPointerNotOnTheFrameItIsCalledOn)
{
    PatternFrame* single = MenuFrameSingleton<PatternFrame>::Get();
    single->marker = 5;
    PatternFrame* stray = new PatternFrame();
    stray->ReleaseInstance();
    EXPECT_EQ(MenuFrameSingleton<PatternFrame>::GetIfAny(), nullptr) << "the singleton went";
    EXPECT_TRUE(GetLiveMenuFrames().Contains(stray)) << "the stray frame is still alive";
    stray->ReleaseInstance(); // empty pointer: nothing
    EXPECT_TRUE(GetLiveMenuFrames().Contains(stray));
    EXPECT_EQ(MenuFrameSingleton<PatternFrame>::Get()->marker, 0) << "a new frame from the constructor";
    MenuFrameSingleton<PatternFrame>::Release();
    delete stray;
}

TEST_F(HubTest, ReleasingEverythingDeletesTheAlertAloneOrEmptiesTheLiveList)
{
    DestroyAllMenuFrames();
    manager->ShowAlertText(u"x");
    ASSERT_TRUE(manager->IsAlertOpen());
    const int withAlert = GetLiveMenuFrames().Length();
    DestroyAllMenuFrames();
    EXPECT_EQ(GetLiveMenuFrames().Length(), 0) << "the alert was the only frame (" << withAlert << " before)";

    MainMenuFrame::GetInstance();
    LoginSelection::GetInstance();
    GambleMenuFrame::GetInstance();
    TradeBox::GetInstance();
    InventoryMenuFrame::GetInstance();
    DestroyAllMenuFrames();
    EXPECT_EQ(GetLiveMenuFrames().Length(), 0);
    EXPECT_EQ(MainMenuFrame::GetInstanceIfAny(), nullptr);
    EXPECT_EQ(LoginSelection::GetInstanceIfAny(), nullptr);
    EXPECT_EQ(GambleMenuFrame::GetInstanceIfAny(), nullptr);
    EXPECT_EQ(TradeBox::GetInstanceIfAny(), nullptr);
    EXPECT_EQ(InventoryMenuFrame::GetInstanceIfAny(), nullptr);
}

TEST_F(HubTest, AfterARebuildTheSavedHistoryReturnsByTypeNewlyBuilt)
{
    AddStacks(1);
    MainMenuFrame* menu = Enter();
    menu->tankIndex = 77; // state of the old frame, not carried over
    manager->ShowFrame(StatisticsMenuFrame::GetInstance(), true);
    Steps(1.0f);
    manager->SaveHistory();
    manager->ClearStack(true);
    DestroyAllMenuFrames();
    ASSERT_EQ(MainMenuFrame::GetInstanceIfAny(), nullptr);
    manager->RestoreHistory();
    Steps(1.0f);
    ASSERT_NE(manager->GetCurrentFrame(), nullptr);
    EXPECT_EQ(manager->GetCurrentFrame()->frameType, StatisticsMenuFrame::kFrameType);
    ASSERT_NE(MainMenuFrame::GetInstanceIfAny(), nullptr);
    EXPECT_EQ(MainMenuFrame::GetInstance()->tankIndex, 0) << "the main menu was built again";
    manager->GoBack();
    Steps(1.0f);
    EXPECT_EQ(manager->GetCurrentFrame(), MainMenuFrame::GetInstance());
}

// --- the login choice ------------------------------------------------------------------------------------------

TEST_F(HubTest, TheLoginChoiceGoesOfflineToTheMainMenuAndKeepsTheBackKey)
{
    ResetServer(false);
    GetServerCommand()->SetOffline(false);
    EXPECT_FALSE(MenuScreen::HasLoginChoice()) << "no sign-in stored, not offline: the choice is asked";
    LoginSelection* login = LoginSelection::GetInstance();
    manager->ShowFrame(login, true);
    Steps(1.0f);
    EXPECT_EQ(login->focusedItem, login->storeButton) << "the store choice has the focus, the first of the row";
    EXPECT_TRUE(login->OnBackKey());
    EXPECT_EQ(manager->GetCurrentFrame(), login);
    login->offlineButton->Click();
    Steps(1.0f);
    EXPECT_TRUE(GetServerCommand()->IsOffline());
    EXPECT_EQ(GetSettings().loginType, LoginSelection::kTagOffline);
    EXPECT_EQ(manager->GetCurrentFrame(), MainMenuFrame::GetInstance());
    EXPECT_TRUE(MenuScreen::HasLoginChoice());
}

// --- the arrows --------------------------------------------------------------------------------------------------

TEST_F(HubTest, TheArrowsWrapAroundAndSaveTheChoice)
{
    struct Row
    {
        int stacks, from;
        bool next;
        int to;
        bool arrows;
    };
    const Row rows[] = {
        {1, 0, true, 0, false}, {1, 0, false, 0, false}, {3, 0, false, 2, true},
        {3, 2, true, 0, true},  {3, 1, true, 2, true},   {3, 1, false, 0, true},
    };
    for (const Row& r : rows)
    {
        KelvoInventory::Get().DeleteStacks();
        AddStacks(r.stacks);
        MainMenuFrame* menu = Enter();
        EXPECT_EQ(menu->previousArrow->visible != 0, r.arrows) << r.stacks << " builds";
        EXPECT_EQ(menu->nextArrow->visible != 0, r.arrows);
        EXPECT_EQ(menu->pageIndicator->pageCount, r.stacks);
        menu->tankIndex = r.from;
        if (r.next)
            menu->NextTank();
        else
            menu->PreviousTank();
        EXPECT_EQ(menu->tankIndex, r.to) << r.stacks << " builds from " << r.from;
        StackCfg* shown = KelvoInventory::Get().GetStack(r.to);
        EXPECT_EQ(GetSettings().options.selectedTankUniqueID, shown->GetUniqueID()) << "the choice is stored";
        EXPECT_EQ(menu->tankInfoPanel->stackId, shown->GetUniqueID());
        EXPECT_EQ(menu->pageIndicator->currentPage, r.to);
        manager->ClearStack(true);
        menu->ReleaseInstance();
    }
}

TEST_F(HubTest, TheArrowsTakeTheBuildCountAtThePress)
{
    AddStacks(3);
    MainMenuFrame* menu = Enter();
    menu->tankIndex = 2;
    // Two builds go after the frame was entered.
    KelvoInventory::Get().DeleteStacks();
    AddStacks(1);
    menu->NextTank();
    EXPECT_EQ(menu->tankIndex, 0);
    menu->tankIndex = 2;
    menu->PreviousTank();
    EXPECT_EQ(menu->tankIndex, 0) << "an index past the count goes to the last build";
    KelvoInventory::Get().DeleteStacks();
    menu->NextTank();
    EXPECT_EQ(menu->tankIndex, 0) << "no build: nothing";
}

// --- no build yet ------------------------------------------------------------------------------------------------

TEST_F(HubTest, WithNoBuildTheObjectsAreAskedForAndAnEmptyAnswerShowsItsAlert)
{
    MainMenuFrame* menu = Enter();
    EXPECT_FALSE(menu->tankInfoPanel->visible);
    const std::vector<std::string> commands = Pending();
    EXPECT_NE(std::find(commands.begin(), commands.end(), "GET_OBJECTS"), commands.end());
    Steps(0.5f);
    EXPECT_FALSE(menu->inventoryRefreshPending);
    EXPECT_EQ(manager->lastAlertId, MainMenuFrame::kTextNoBuilds);
}

TEST_F(HubTest, TheInventoryButtonWithNoCardsAlertsAndAsksOncePerPress)
{
    MainMenuFrame* menu = Enter();
    Pending();
    for (int press = 1; press <= 2; ++press)
    {
        manager->CloseAlert();
        menu->inventoryButton->Click();
        EXPECT_EQ(manager->lastAlertId, 1754);
        const std::vector<std::string> commands = Pending();
        EXPECT_EQ(std::count(commands.begin(), commands.end(), "GET_INVENORY"), 1) << "press " << press;
    }
}

// --- the server's word ---------------------------------------------------------------------------------------------

TEST_F(HubTest, TheServerAlertsShowOncePerEntryUpdateNeededFirst)
{
    AddStacks(1);
    MainMenuFrame* menu = Enter();
    GetServerCommand()->SetServerState(true, false, true);
    Steps(0.5f);
    EXPECT_EQ(manager->lastAlertId, MainMenuFrame::kTextUpdateNeeded);
    EXPECT_FALSE(GetServerCommand()->IsOffline()) << "the ban waits for the next entry";
    manager->CloseAlert();
    Steps(0.5f);
    EXPECT_FALSE(manager->IsAlertOpen()) << "one alert per entry";
    // Entered again: the ban is next in line only when the update is no longer asked for.
    GetServerCommand()->SetServerState(false, false, true);
    menu->OnEnter();
    Steps(0.5f);
    EXPECT_EQ(manager->lastAlertId, MainMenuFrame::kTextBanned);
    EXPECT_TRUE(GetServerCommand()->IsOffline());
}

TEST_F(HubTest, MaintenanceSwitchesOfflineWithItsAlert)
{
    AddStacks(1);
    Enter();
    GetServerCommand()->SetServerState(false, true, false);
    Steps(0.5f);
    EXPECT_EQ(manager->lastAlertId, MainMenuFrame::kTextMaintenance);
    EXPECT_TRUE(GetServerCommand()->IsOffline());
}

// --- card data -------------------------------------------------------------------------------------------------------

TEST_F(HubTest, TheUpdaterStartsOnTheFirstEntryAndNotAgainWithinFifteenSeconds)
{
    AddStacks(1);
    MainMenuFrame* menu = Enter();
    EXPECT_EQ(GetCardsUpdater()->GetStartCount(), 1);
    // The run is real and on its own thread: a run still under way is not started again (the updater's own
    // tests cover that), whatever the time. Here only the menu's fifteen seconds are asked about.
    GetCardsUpdater()->WaitForRun();
    AdvanceTestClock(10.0);
    menu->OnEnter();
    EXPECT_EQ(GetCardsUpdater()->GetStartCount(), 1);
    AdvanceTestClock(6.0);
    menu->OnEnter();
    EXPECT_EQ(GetCardsUpdater()->GetStartCount(), 2);
}

TEST_F(HubTest, NewCardDataAsksAndItsOkDeletesTheCardFramesAndReloadsTheMenus)
{
    AddStacks(1);
    Enter();
    InventoryMenuFrame::GetInstance();
    GambleMenuFrame::GetInstance();
    GetCardsUpdater()->Finish(true, true);
    Steps(0.2f);
    ASSERT_EQ(manager->lastAlertId, MainMenuFrame::kTextNewCardData);
    EXPECT_FALSE(GetCardsUpdater()->IsUpdated()) << "stopped as it is reported";
    ASSERT_NE(manager->GetAlert()->okButton, nullptr);
    manager->GetAlert()->okButton->Click();
    Steps(0.2f);
    EXPECT_EQ(MainMenuFrame::GetInstanceIfAny(), nullptr);
    EXPECT_EQ(InventoryMenuFrame::GetInstanceIfAny(), nullptr);
    EXPECT_EQ(GambleMenuFrame::GetInstanceIfAny(), nullptr);
    EXPECT_EQ(GetCurrentScreen(), MenuLoadingScreen::GetInstance());
    EXPECT_EQ(MenuLoadingScreen::GetInstance()->GetTarget(), MenuScreen::GetInstance());
    EXPECT_EQ(KelvoInventory::Get().GetStackCount(), 0) << "the builds are made again from the new cards";
}

// --- daily tasks and the squad -----------------------------------------------------------------------------------------

TEST_F(HubTest, DailyTaskRewardsAndTheCountdownAreWrittenAsGiven)
{
    AddStacks(1);
    MainMenuFrame* menu = Enter();
    ServerCommand& server = *GetServerCommand();
    struct Row
    {
        int money, xp;
        const char16_t* shown;
    };
    const Row rows[] = {{0, 0, u"$0\n0 XP"}, {0, 40, u"40 XP"}, {25, 0, u"$25"}, {25, 40, u"$25\n40 XP"}};
    for (const Row& r : rows)
    {
        DbDailyTask* task = new DbDailyTask();
        task->x = r.xp;
        task->c = r.money;
        server.GetDailyTasks().Add(task);
    }
    server.SetDailyResetTime(GetTimeSeconds() - 3725.0f);
    menu->OnGenericInfo();
    std::vector<std::u16string> rewards;
    for (int i = 0; i < menu->dailyTasksPanel->GetChildCount(); ++i)
        if (MenuContainer* row = dynamic_cast<MenuPanel*>(menu->dailyTasksPanel->GetChild(i)))
            if (SpriteLabel* label = dynamic_cast<SpriteLabel*>(row->GetChild(0)))
                rewards.push_back(label->GetText());
    ASSERT_EQ(rewards.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(rewards[i], rows[i].shown);
    EXPECT_FALSE(menu->dailyTasksPanel->visible) << "kept current, not shown";
    // A reset time already past shows negative parts.
    menu->dailyTasksPanel->Show();
    menu->Update();
    EXPECT_EQ(std::u16string(menu->countdownLabel->GetText()), u"-1:-2:-5");
    // A time to the reset beyond what an int's seconds hold (the reply's largest) stops at 99,999 hours.
    server.SetDailyResetTime(GetTimeSeconds() + 2147483647.0f);
    menu->OnGenericInfo();
    menu->dailyTasksPanel->Show();
    menu->Update();
    EXPECT_EQ(std::u16string(menu->countdownLabel->GetText()), u"99999:00:00");
}

TEST_F(HubTest, SquadTextsAreCutAndTheMembersFormatIsChecked)
{
    AddStacks(1);
    MainMenuFrame* menu = Enter();
    UserInfo user;
    user.id = 7;
    user.squad.name = std::u16string(600, u'N');
    user.squad.tag = u"TAG";
    user.squad.message = std::u16string(700, u'm');
    GetProfile()->SetCurrentUser(user);
    menu->squadMemberCount = 3;
    menu->RefreshPlayerPanel();
    EXPECT_EQ(std::u16string(menu->squadNameLabel->GetText()).size(), size_t(MainMenuFrame::kServerTextUnits));
    EXPECT_EQ(std::u16string(menu->squadMessageLabel->GetText()).size(), size_t(MainMenuFrame::kServerTextUnits));
    EXPECT_EQ(std::u16string(menu->squadTagLabel->GetText()), u"[TAG]");
    // No string table here: text 1663 reads "DUMMY", which takes no number, so it is shown as it stands.
    EXPECT_EQ(std::u16string(menu->squadMembersLabel->GetText()), u"DUMMY");
    GetProfile()->ForgetCurrentUser();
}

TEST_F(HubTest, TheTankPanelShowsZeroAndTheDefaultIconForABuildWithoutCards)
{
    TankInfoPanel panel;
    StackCfg empty; // no counted card: its average level is not a number
    panel.SetStack(&empty);
    EXPECT_EQ(panel.level, 0);
    EXPECT_EQ(panel.classFrame, TankInfoPanel::kDefaultClassFrame);
    EXPECT_EQ(std::u16string(panel.levelLabel->GetShownText()), u"0");
}

TEST_F(HubTest, TheTankPanelOfflineAlertsInsteadOfOpeningTheAssembly)
{
    ResetServer(false);
    TankInfoPanel panel;
    panel.OpenAssembly();
    EXPECT_EQ(manager->lastAlertId, MainMenuFrame::kTextOffline);
    EXPECT_EQ(TankAssembleMenuFrame::GetInstanceIfAny(), nullptr);
}

// The panel's level and icon lie over its middle: a press there still opens (here: alert 1547 offline).
TEST_F(HubTest, APressOnTheTankPanelReachesIt)
{
    ResetServer(false);
    AddStacks(2);
    MainMenuFrame* menu = Enter();
    ASSERT_TRUE(menu->tankInfoPanel->visible);
    const MenuItem* cover = menu->tankInfoPanel->cover;
    const int px = cover->x + cover->width / 2, py = cover->y + cover->height / 2;
    manager->OnPointerDown(px, py);
    manager->OnPointerUp(px, py);
    Steps(0.2f);
    EXPECT_EQ(manager->lastAlertId, MainMenuFrame::kTextOffline)
        << "panel " << menu->tankInfoPanel->x << "," << menu->tankInfoPanel->y << " " << menu->tankInfoPanel->width
        << "x" << menu->tankInfoPanel->height << " cover " << cover->x << "," << cover->y << " " << cover->width << "x"
        << cover->height;
}

// --- online play from the main menu ---------------------------------------------------------------------------

// The top bar's online button goes through the online-play gate: offline it alerts 1547 and stays, signed in or
// as a test client (which needs no sign-in) it shows the selection page of online play over the main menu, with
// the room frame asked to quick-join the first kind of play. It never opens the room frame by itself.
TEST_F(HubTest, TheOnlineButtonShowsTheSelectionPageThroughTheGate)
{
    const struct
    {
        bool signedIn, testClient;
        bool selection; // else alert 1547 on the main menu
    } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "signed in " << c.signedIn << ", test client " << c.testClient);
        ResetServer(c.signedIn);
        AddStacks(1);
        ResetTestUserInfo();
        if (c.testClient)
        {
            const int32_t numbers[6] = {50, 1500, 50, 8952, 0, 0};
            SetupTestClient(numbers);
            GetTestUserInfo().goOnlineAtStart = false; // the button alone, not the first entry
        }
        MultiPlayerMenuFrameOnline* room = GetMultiPlayerMenuFrameOnline();
        room->requestedGameType = 3;
        room->autoJoin = 0;
        manager->ClearStack(true);
        manager->lastAlertId = -1;
        MainMenuFrame* menu = Enter();
        ASSERT_EQ(manager->GetCurrentFrame(), menu);
        const MenuItem* online = menu->onlineButton;
        ASSERT_NE(online, nullptr);
        const int px = online->x + online->width / 2, py = online->y + online->height / 2;
        manager->OnPointerDown(px, py);
        manager->OnPointerUp(px, py);
        Steps(1.0f);
        if (c.selection)
        {
            EXPECT_EQ(manager->GetCurrentFrame(), MultiPlayerSelMenuFrame::GetInstance());
            EXPECT_EQ(manager->lastAlertId, -1);
            EXPECT_EQ(room->requestedGameType, 0);
            EXPECT_EQ(room->autoJoin, 1);
            // Its back leads to the main menu again.
            manager->GoBack();
            Steps(1.0f);
            EXPECT_EQ(manager->GetCurrentFrame(), menu);
        }
        else
        {
            EXPECT_EQ(manager->lastAlertId, MainMenuFrame::kTextOffline);
            EXPECT_EQ(manager->GetCurrentFrame(), menu);
            manager->CloseAlert();
        }
        EXPECT_NE(manager->GetCurrentFrame(), room);
        KelvoInventory::Get().DeleteStacks();
    }
    ResetTestUserInfo();
}

// A test client goes into online play by itself the first time the main menu shows, and only then.
TEST_F(HubTest, ATestClientGoesOnlineOnceWhenTheMainMenuFirstShows)
{
    ResetServer(false);
    AddStacks(1);
    ResetTestUserInfo();
    const int32_t numbers[6] = {50, 1500, 50, 8952, 0, 0};
    SetupTestClient(numbers);
    ASSERT_TRUE(GetTestUserInfo().goOnlineAtStart);
    manager->lastAlertId = -1;
    MainMenuFrame* menu = Enter();
    EXPECT_EQ(manager->GetCurrentFrame(), MultiPlayerSelMenuFrame::GetInstance());
    EXPECT_FALSE(GetTestUserInfo().goOnlineAtStart);
    EXPECT_EQ(manager->lastAlertId, -1);
    manager->GoBack();
    Steps(1.0f);
    EXPECT_EQ(manager->GetCurrentFrame(), menu) << "coming back does not go online again";
    ResetTestUserInfo();
    // Not a test client: the menu stays.
    manager->ClearStack(true);
    Enter();
    EXPECT_EQ(manager->GetCurrentFrame(), menu);
    EXPECT_EQ(manager->lastAlertId, -1);
}
