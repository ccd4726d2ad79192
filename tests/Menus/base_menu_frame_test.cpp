// The game frames' base: quick buttons only on both flags, the shine list's countdown, the side menu's slide
// in and out under repeated presses of the menu button, the rank badge's progress, the typed player name
// (cleaned, saved at once), the server-only actions while offline, and the offline fallback's rules.
#include "Menus/MenuTestKit.h"

#include "Game/PlayerData/Settings.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/CustomControls/IShiny.h"
#include "Menus/CustomControls/RankXpIndicator.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/MainMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/WString.h"

#include <filesystem>
#include <string>

namespace
{
// Tests the base of the menu frames through a bare subclass whose two flags are all that varies.
// Tests call its methods or step it with Run, then read the outcome from the frame, the settings,
// the server command, or the manager's current frame and history. Much of that state is global and
// outlasts a test, so the fixture resets settings and login both before and after. A frame used by
// direct calls is let go with ReleaseInstance, while tests that show frames through the manager
// end with ClearStack.
struct TestBaseFrame : BaseMenuFrame
{
    TestBaseFrame(bool a, bool b) : BaseMenuFrame("TestBase", FRAME_TYPE_NONE, false, a, b) {}
};

// Stands in for a shining control: the test sets shining by hand, and StartShine records the call
// without changing it. The times start at -1, so the expected delay of 0 can be told from no call
// at all.
struct ProbeShine : IShiny
{
    void StartShine(float delay, float duration) override
    {
        ++starts;
        lastDelay = delay;
        lastDuration = duration;
    }
    bool IsShining() override { return shining; }
    bool shining = false;
    int starts = 0;
    float lastDelay = -1.0f, lastDuration = -1.0f;
};

// Brings the login back to nobody: no login, no user, not offline, nothing under way and an empty
// session. A test that needs another state sets it afterwards.
void ResetServer()
{
    ServerCommand& server = *GetServerCommand();
    server.SetLoggedIn(false);
    server.SetUserId(nullptr);
    server.SetOffline(false);
    GetProfile()->SetLoginInProgress(false);
    GetSessionParams().Clear();
}

class BaseFrameTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        GetSettings().SetDefaults();
        ResetServer();
    }
    // Repeats the resets after the test, so that a level, a name or a login set here does not
    // reach the next one.
    void TearDown() override
    {
        MenuTest::TearDown();
        GetSettings().SetDefaults();
        ResetServer();
    }
    // Steps the frame by itself (the manager is not involved) for the given time.
    static void Run(BaseMenuFrame* frame, float seconds)
    {
        // Rounding can leave the sum of frame times a hair below the goal; the tolerance keeps
        // that from adding a frame. A part of a frame still counts as a whole one, and FrameTime
        // must be above 0 or the loop does not end.
        for (float t = 0.0f; t < seconds - 1e-4f; t += FrameTime)
            frame->Update();
    }
};
} // namespace

TEST_F(BaseFrameTest, QuickButtonsExistOnlyWhenBothFlagsAreSet)
{
    // The two rows with a single flag show that neither flag is enough by itself.
    const struct
    {
        bool a, b, quick;
    } cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const auto& c : cases)
    {
        TestBaseFrame* frame = new TestBaseFrame(c.a, c.b);
        SCOPED_TRACE(std::to_string(c.a) + std::to_string(c.b));
        EXPECT_EQ(frame->quickSinglePlayerButton != nullptr, c.quick);
        if (c.quick)
        {
            ASSERT_NE(frame->quickOnlinePlayButton, nullptr);
            EXPECT_STREQ(frame->quickOnlinePlayButton->GetName(), "remove item1");
            EXPECT_STREQ(frame->quickSinglePlayerButton->GetName(), "remove item2");
            EXPECT_EQ(frame->quickOnlinePlayButton->width, frame->quickSinglePlayerButton->width)
                << "the online button takes the single-player button's minimum width";
        }
        else
            EXPECT_EQ(frame->quickOnlinePlayButton, frame->menuButton) << "the member holds the menu button instead";
        // The shared parts are there either way; the side menu waits off screen, hidden.
        ASSERT_NE(frame->sideMenu, nullptr);
        EXPECT_EQ(frame->sideMenu->GetChildCount(), BaseMenuFrame::kSideEntryCount);
        EXPECT_FALSE(frame->sideMenu->visible);
        EXPECT_FALSE(frame->IsSideMenuOnScreen());
        EXPECT_TRUE(frame->backButton->visible);
        EXPECT_FALSE(frame->dimOverlay->visible);
        // Input order and drawing order mirror each other: what is drawn last lies on top, so it
        // must also get the press first.
        EXPECT_EQ(frame->inputOrder[0], frame->backButton) << "the back button takes input first";
        EXPECT_EQ(frame->drawOrder.Last(), frame->backButton) << "and is drawn last";
        EXPECT_EQ(frame->profileBlock, nullptr) << "the profile block waits for BuildTopBar";
        frame->HideTopBarParts();
        EXPECT_FALSE(frame->menuButton->visible);
        // Holds for both kinds of frame: without quick buttons this pointer is the menu button,
        // which was just hidden.
        EXPECT_FALSE(frame->quickOnlinePlayButton->visible);
        // This frame was not shown through the manager, so the loop lets it go itself before
        // making the next one.
        frame->ReleaseInstance();
    }
}

TEST_F(BaseFrameTest, TheShineCountdownRunsOnlyWithShinesAndWaitsForTheRunningOne)
{
    TestBaseFrame* frame = new TestBaseFrame(false, false);
    frame->shineCountdown = 1.0f;
    frame->UpdateShine();
    EXPECT_FLOAT_EQ(frame->shineCountdown, 1.0f) << "an empty list leaves the countdown alone";

    ProbeShine running, idle;
    running.shining = true;
    frame->AddShine(&running);
    frame->AddShine(&idle);
    frame->AddShine(&running);
    ASSERT_EQ(frame->shines.Length(), 2) << "listed once";
    // One update must use up this 0.01 s and stop at exactly 0, not run below it.
    frame->shineCountdown = 0.01f;
    frame->UpdateShine();
    EXPECT_FLOAT_EQ(frame->shineCountdown, 0.0f);
    EXPECT_EQ(running.starts + idle.starts, 0) << "no shine starts while one still runs";

    running.shining = false;
    // The countdown is still 0, so the first update after the running shine has ended starts one
    // at once. Which of the two is left open, hence the sum of starts here and the choice of
    // started below.
    frame->UpdateShine();
    EXPECT_EQ(running.starts + idle.starts, 1);
    const ProbeShine& started = running.starts ? running : idle;
    EXPECT_FLOAT_EQ(started.lastDelay, 0.0f);
    EXPECT_FLOAT_EQ(started.lastDuration, BaseMenuFrame::kShineDuration);
    // A start also sets the next wait, somewhere from 3 to 4 seconds.
    EXPECT_GE(frame->shineCountdown, 3.0f);
    EXPECT_LE(frame->shineCountdown, 4.0f);

    ProbeShine third;
    frame->AddShine(&third);
    // Taking out the first entry of running, idle, third must move the other two up without
    // swapping them.
    frame->RemoveShine(&running);
    ASSERT_EQ(frame->shines.Length(), 2);
    EXPECT_EQ(frame->shines[0], &idle) << "the rest keep their order";
    EXPECT_EQ(frame->shines[1], &third);
    // The list holds the addresses of probes that are locals of this test, so the frame goes while
    // they still exist.
    frame->ReleaseInstance();
}

TEST_F(BaseFrameTest, TheMenuButtonSlidesTheSideMenuAndRepeatedPressesSendItBackIn)
{
    TestBaseFrame* frame = new TestBaseFrame(false, false);
    MenuManager::GetInstance()->ShowFrame(frame, false);
    MenuPanel* side = frame->sideMenu;
    // The side menu's baseX moves between W when shown and W + side->width when hidden. With a
    // frame 1000 wide and a menu 300 wide that is 1000 and 1300.
    const int W = frame->width;
    // A slide lasts halfTime. Running half of it stops on the way, and the extra 0.1 s used below
    // makes sure of the arrival.
    const float slide = MenuManager::GetInstance()->halfTime;

    frame->menuButton->Click();
    EXPECT_TRUE(side->visible);
    EXPECT_EQ(side->GetAnimTargetId(), BaseMenuFrame::kSideMenuShown);
    Run(frame, slide * 0.5f);
    ASSERT_GT(side->baseX, W) << "half way in";
    // A press during the slide in does not turn the menu round, so a quick double press still
    // opens it.
    frame->ToggleSideMenu();
    EXPECT_EQ(side->GetAnimTargetId(), BaseMenuFrame::kSideMenuShown) << "pressed while sliding in: keeps coming";
    Run(frame, slide + 0.1f);
    EXPECT_EQ(side->baseX, W);
    EXPECT_TRUE(side->visible);
    EXPECT_TRUE(frame->IsSideMenuOnScreen());
    EXPECT_EQ(frame->focusedItem, frame->menuButton) << "the menu button has the focus after the slide";

    // The menu is at rest and fully in, the one state here from which a press sends it out.
    frame->ToggleSideMenu();
    EXPECT_EQ(side->GetAnimTargetId(), BaseMenuFrame::kSideMenuHidden);
    Run(frame, slide * 0.5f);
    ASSERT_GT(side->baseX, W);
    EXPECT_TRUE(side->visible) << "hidden only on arrival";
    // The panel is visible while it comes and while it goes, so visible cannot tell the two apart;
    // the target id can.
    frame->ToggleSideMenu();
    EXPECT_EQ(side->GetAnimTargetId(), BaseMenuFrame::kSideMenuShown) << "pressed while sliding out: back in";
    Run(frame, slide + 0.1f);
    EXPECT_EQ(side->baseX, W);
    EXPECT_TRUE(side->visible);

    // With no further press the menu goes all the way out, and reaching the hidden place clears
    // visible.
    frame->ToggleSideMenu();
    Run(frame, slide + 0.1f);
    EXPECT_EQ(side->baseX, W + side->width);
    EXPECT_FALSE(side->visible);
    MenuManager::GetInstance()->ClearStack(true);
}

TEST_F(BaseFrameTest, TheRankBadgeShowsProgressBelowTheTopLevelOnly)
{
    // needed is the XP still missing, so progress is xp / (xp + needed): 500 / 2000 = 0.25 and 900
    // / 1000 = 0.9. From level 60 on it is 0. The rows 0, 0 and 5, -5 have a sum of 0 and must
    // give 0 instead of dividing by it.
    const struct
    {
        int level, xp, needed;
        float progress;
    } cases[] = {
        {59, 500, 1500, 0.25f}, {60, 500, 500, 0.0f}, {75, 500, 500, 0.0f},
        {10, 0, 0, 0.0f},       {10, 5, -5, 0.0f},    {10, 900, 100, 0.9f},
    };
    TestBaseFrame* frame = new TestBaseFrame(false, false);
    // The constructor leaves the profile block out, so the top bar is built before the badge is
    // used.
    frame->BuildTopBar();
    ASSERT_NE(frame->rankBadge, nullptr);
    for (const auto& c : cases)
    {
        Statistics& stats = GetSettings().statistics;
        stats.playerLevel = c.level;
        stats.xpPoints = c.xp;
        stats.neededXpPointForLevelup = c.needed;
        frame->UpdateXpBar();
        EXPECT_EQ(frame->rankBadge->level, c.level);
        EXPECT_NEAR(frame->rankBadge->progress, c.progress, 1e-5f) << c.level << " " << c.xp << " " << c.needed;
        EXPECT_FLOAT_EQ(frame->rankBadge->gain, 0.0f);
        EXPECT_FALSE(frame->rankBadge->gainAnimating);
        // The XP is remembered even where the badge shows no progress, such as 500 at level 60.
        EXPECT_EQ(frame->cachedXpInLevel, c.xp);
    }
    frame->ReleaseInstance();
}

TEST_F(BaseFrameTest, TheProfileBlockFollowsThePlayerData)
{
    // Both flags are set because a layout check below needs a quick single-player button to
    // compare with.
    TestBaseFrame* frame = new TestBaseFrame(true, true);
    frame->BuildTopBar();
    ASSERT_TRUE(frame->topBarBuilt);
    Settings& settings = GetSettings();
    settings.options.SetPlayerName(u"Anna", OPTIONS_TEXT_CAPACITY);
    settings.statistics.techPoints = 4321;
    settings.statistics.xpPoints = 77;
    // A plain Update must notice the changed settings; no refresh is asked for.
    frame->Update();
    EXPECT_EQ(std::u16string(frame->nameLabel->GetText()), u"Anna");
    EXPECT_EQ(std::u16string(frame->currencyLabel->GetText()), u"4321 $ ");
    EXPECT_EQ(std::u16string(frame->xpLabel->GetText()), u"77 XP");
    const int namesW = std::max(frame->captionLabel->width, frame->nameLabel->width);
    // The badge stands 50 past the wider of the two labels, counted from where the name begins.
    // With widths 120 and 90 and the name at 10, that is 120 + 10 + 50 = 180.
    EXPECT_EQ(frame->rankBadge->baseX, namesW + frame->nameLabel->baseX + 50);
    // Currency and XP share one anchor, 10 inside the block's right edge, so they move together
    // when the block changes width.
    EXPECT_EQ(frame->currencyLabel->baseX, frame->profileBlock->width - 10);
    EXPECT_EQ(frame->xpLabel->baseX, frame->currencyLabel->baseX);
    EXPECT_LE(frame->profileBlock->width, frame->width - frame->backButton->width);
    // The block stays left of the menu and quick buttons.
    EXPECT_LE(frame->profileBlock->x + frame->profileBlock->width, frame->quickSinglePlayerButton->x);

    // A screen too narrow for the name leaves the label a width of its own, never a negative one.
    frame->width = 10;
    // The width was changed by hand, so the layout is worked out again by a direct call.
    frame->RefreshCurrencyLabels();
    EXPECT_GE(frame->nameLabel->maxWidth, 1);
    EXPECT_GE(frame->nameLabel->width, 0);
    frame->ReleaseInstance();
}

TEST_F(BaseFrameTest, ATypedNameIsCleanedAndSavedAtOnceUnlessNothingIsLeft)
{
    // Spaces and punctuation at the start are dropped and a repeated one shrinks to one, so
    // ",,x''y" becomes "x'y". Repeated letters stay, as in "aa". Three spaces leave nothing, and
    // the old name is kept.
    const struct
    {
        const char16_t* typed;
        const char16_t* stored;
    } cases[] = {
        {u"   ", u"Before"}, {u"a..b", u"a.b"}, {u"  a", u"a"}, {u"a  b", u"a b"}, {u"aa", u"aa"}, {u",,x''y", u"x'y"},
    };
    TestBaseFrame* frame = new TestBaseFrame(false, false);
    const std::filesystem::path file = folders.user.Path() / "zq_settings.bin";
    for (const auto& c : cases)
    {
        // The file is removed first, so finding it afterwards proves that this round wrote it.
        std::filesystem::remove(file);
        // Changes the name in memory. The row of spaces relies on this call writing no file.
        GetSettings().options.SetPlayerName(u"Before", OPTIONS_TEXT_CAPACITY);
        frame->OnTextEntered(c.typed);
        const std::u16string typed(c.typed);
        EXPECT_EQ(std::u16string(GetSettings().options.playerName), std::u16string(c.stored))
            << std::string(typed.begin(), typed.end());
        EXPECT_EQ(std::filesystem::exists(file), std::u16string(c.stored) != u"Before")
            << "saved at once, and only for a name";
    }
    // Closing the keyboard hands over the text the same way.
    frame->OnKeyboardClosed(u"Zed");
    EXPECT_EQ(std::u16string(GetSettings().options.playerName), u"Zed");
    frame->ReleaseInstance();
}

TEST_F(BaseFrameTest, ServerActionsOfflineShowTheAlertAndLeaveTheFrame)
{
    TestBaseFrame* frame = new TestBaseFrame(false, false);
    MenuManager* manager = MenuManager::GetInstance();
    // The frame has to be the current one, or the checks below could not show that a refused
    // action leaves it in place.
    manager->ShowFrame(frame, false);
    GetServerCommand()->SetOffline(true);
    frame->OpenMarket();
    EXPECT_TRUE(manager->IsAlertOpen());
    EXPECT_EQ(std::u16string(manager->GetAlert()->message->GetText()),
              std::u16string(MenuManager::TextOfId(BaseMenuFrame::kTextOffline)));
    EXPECT_EQ(manager->GetCurrentFrame(), frame);
    // Closed before the next action, so that the alert found then cannot be this one.
    manager->CloseAlert();
    frame->OpenTreats();
    EXPECT_TRUE(manager->IsAlertOpen());
    EXPECT_EQ(manager->GetCurrentFrame(), frame);
    manager->CloseAlert();

    // Online (a user logged in): the market shows with the main menu as the history's root.
    ServerCommand& server = *GetServerCommand();
    server.SetOffline(false);
    server.SetLoggedIn(true);
    server.SetUserId(42);
    frame->OpenMarket();
    EXPECT_FALSE(manager->IsAlertOpen());
    EXPECT_EQ(manager->GetCurrentFrame(), MarketMenuFrame::GetInstance());
    // The history holds the main menu and not the frame that opened the market, so going back does
    // not return to that frame.
    ASSERT_EQ(manager->history.Length(), 1);
    EXPECT_EQ(manager->history[0], MainMenuFrame::GetInstance());
    manager->ClearStack(true);
}

TEST_F(BaseFrameTest, TheFallbackGoesOfflineWhenNobodyCanBeLoggedIn)
{
    // A login counts only together with a user id. Without that pair the fallback goes offline,
    // unless nobody is logged in yet and either a login is under way or a session owner is stored.
    // The first row has both of those and still goes offline, because its login flag is set
    // without a user.
    const struct
    {
        bool loggedIn;
        int64_t userId;
        bool loginUnderWay;
        const char16_t* owner;
        bool offline, stillLoggedIn;
    } cases[] = {
        {true, 0, true, u"owner", true, false}, // a login without a user
        {false, 0, false, u"", true, false},    // nobody, nothing under way, no session
        {false, 0, true, u"", false, false},    // a login is under way
        {false, 0, false, u"owner", false, false}, // a stored session may log in
        {true, 9, false, u"", false, true},     // logged in
        {false, 9, false, u"", true, false},    // a user id but no login
    };
    for (const auto& c : cases)
    {
        // The offline flag set by one row would otherwise carry over into the next.
        ResetServer();
        ServerCommand& server = *GetServerCommand();
        server.SetLoggedIn(c.loggedIn);
        server.SetUserId(c.userId);
        GetProfile()->SetLoginInProgress(c.loginUnderWay);
        WStrCopyN(GetSessionParams().ownerId, c.owner, SESSION_KEY_CAPACITY);
        BaseMenuFrame::ApplyOfflineFallback();
        EXPECT_EQ(server.IsOffline(), c.offline) << c.loggedIn << " " << c.userId << " " << c.loginUnderWay;
        // Going offline also takes back a login flag that had no user, as in the first row. The
        // other rows keep the flag they were given.
        EXPECT_EQ(server.IsLoggedIn(), c.stillLoggedIn);
    }
}

TEST_F(BaseFrameTest, TheProfileOpensOverTheMainMenuAndKnowsWhenTheAssemblyOpenedIt)
{
    MenuManager* manager = MenuManager::GetInstance();
    TestBaseFrame* frame = new TestBaseFrame(false, false);
    manager->ShowFrame(frame, false);
    frame->OpenProfile();
    ProfileMenuFrame* profile = ProfileMenuFrame::GetInstance();
    EXPECT_EQ(manager->GetCurrentFrame(), profile);
    EXPECT_FALSE(profile->openedFromAssembly);
    // The profile too gets the main menu as its one history entry, in place of the frame it was
    // opened from.
    ASSERT_EQ(manager->history.Length(), 1);
    EXPECT_EQ(manager->history[0], MainMenuFrame::GetInstance());

    TankAssembleMenuFrame* assembly = TankAssembleMenuFrame::GetInstance();
    manager->ShowFrame(assembly, true);
    // The same call as before, now made on the assembly frame; the flag depends on which frame
    // opens the profile.
    assembly->OpenProfile();
    EXPECT_EQ(manager->GetCurrentFrame(), profile);
    EXPECT_TRUE(profile->openedFromAssembly) << "told that the assembly opened it";
    manager->ShowFrame(MainMenuFrame::GetInstance(), false);
    // The profile is one shared instance, so a flag left set would still be there at the next
    // opening from another frame.
    EXPECT_FALSE(profile->openedFromAssembly) << "cleared on leaving";
    manager->ClearStack(true);
}
