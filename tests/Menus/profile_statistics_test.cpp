// The profile page and the statistics page: the squad view by member count and rank, the squad dialog's
// checks and what it sends, the badge at the top level, Back to the tank assembly, the short-screen layout and
// the sign-out back to the login choice; the statistics cells, the tab switch's column widths and the records
// marked for upload.
#include "Menus/MenuTestKit.h"

#include "Game/Configs/StackCfg.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/CustomControls/RankXpIndicator.h"
#include "Menus/GarageMenuFrames.h"
#include "Menus/MainMenuFrame.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/Menus/menu_controls/MenuPanel.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteEditBox.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "support/ServerStub.h"

#include <string>
#include <vector>

namespace
{
// The frames, settings, inventory, statistics and server client are process-wide objects, so a
// test inherits whatever the previous one left in them. SetUp and TearDown therefore both clear
// them, and each test then drives the pages through the menu manager, lets time pass with Steps
// and reads the pages' fields or the requests caught by the server stub.
class ProfilePagesTest : public MenuTest
{
protected:
    // Each test begins online as user 7, with default settings, no builds and no weapon records.
    // The requests are taken last, so anything queued during the reset is not counted as the
    // test's own.
    void SetUp() override
    {
        MenuTest::SetUp();
        GetSettings().SetDefaults();
        KelvoInventory::Get().DeleteStacks();
        GetSettings().statistics.ClearWeaponStats();
        ResetClient(true);
        GetProfile()->ResetForTests();
        BaseMenuFrame::RegisterFrameGetters();
        manager = MenuManager::GetInstance();
        TakeStubRequests();
    }
    // Leaves the client offline and logged out with user id 0. StrMgr is reset as well, because
    // the squad view test loads the English string table, which would otherwise still be there for
    // later tests.
    void TearDown() override
    {
        TakeStubRequests();
        MenuTest::TearDown();
        GetProfile()->ResetForTests();
        KelvoInventory::Get().DeleteStacks();
        GetSettings().statistics.ClearWeaponStats();
        GetSettings().SetDefaults();
        ResetClient(false);
        StrMgr::Reset();
    }
    // Waits for the worker before the reset, so no request is still being handled while the
    // client's state is replaced. Offline and logged in are set as opposites here, and Update runs
    // last, once all the new values are in place.
    static void ResetClient(bool online)
    {
        ServerCommand& server = *GetServerCommand();
        server.WaitForWorker();
        server.ResetForTests();
        server.SetOffline(!online);
        server.SetLoggedIn(online);
        server.SetUserId(online ? 7 : 0);
        server.SetSessionKey(online ? "s" : "");
        server.SetLoginKey(online ? "l" : "");
        // The owner id is text, so the digit 7 matches the numeric user id set above. Writing 0
        // into the first unit makes the string empty.
        GetSessionParams().ownerId[0] = online ? u'7' : 0;
        server.Update();
    }
    // Makes user 7, the same id ResetClient logs in, a member of squad 3. Tests call it before
    // EnterProfile, so the page opens with this squad in the profile. The member count is narrowed
    // to 16 bits, so keep it within that range.
    void SetSquad(int members, int rank, const char16_t* message = u"Hold the line")
    {
        UserInfo user;
        user.id = 7;
        user.userName = u"Tanker";
        user.squad.id = 3;
        user.squad.name = u"Iron Wolves";
        user.squad.tag = u"IRON";
        user.squad.message = message;
        user.squad.memberCount = static_cast<int16_t>(members);
        user.squad.rank = rank;
        GetProfile()->SetCurrentUser(user);
    }
    // Opens the page from the main menu as a player would, which also makes the main menu the
    // place Back returns to. The steps let each frame change finish. Requests sent while opening
    // are dropped, so a later TakeStubRequests returns only what the test itself caused.
    ProfileMenuFrame* EnterProfile()
    {
        manager->ShowFrame(MainMenuFrame::GetInstance(), false);
        Steps(0.5f);
        MainMenuFrame::GetInstance()->OpenProfile();
        Steps(1.5f);
        ProfileMenuFrame* profile = ProfileMenuFrame::GetInstance();
        TakeStubRequests();
        return profile;
    }
    MenuManager* manager = nullptr;
};
} // namespace

// --- the profile page --------------------------------------------------------------------------------------------

TEST_F(ProfilePagesTest, TheSquadViewCountsMembersAndShowsTheEditButtonFromRankOne)
{
    // The member count captions come from the string table, so the pak has to be in place before
    // StrMgr is reset and loads its table again.
    ASSERT_TRUE(folders.UseGeneratedPakAlone()) << "the generated pak holds the string tables";
    StrMgr::Reset();
    StrMgr::SetLanguage(LANG_EN);
    ASSERT_NE(StrMgr::GetStringsTable(), nullptr);
    // A text id is usable only while it is below the text count, hence greater than and not equal.
    ASSERT_GT(StrMgr::GetTextCount(), ProfileMenuFrame::kTextOnlyMember);
    struct Row
    {
        int members, rank;
        const char16_t* count;
        bool editButton, nameEditable;
    };
    // The ranks step through the rights: 0 may edit nothing, 1 may open the dialog but not rename
    // the squad, 2 may also rename it. A single member gets a sentence of its own instead of a
    // number.
    const Row rows[] = {
        {1, 0, u"Just you so far", false, false},
        {2, 1, u"2 members", true, false},
        {12, 2, u"12 members", true, true},
    };
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.members);
        SetSquad(r.members, r.rank);
        ProfileMenuFrame* profile = EnterProfile();
        ASSERT_EQ(manager->GetCurrentFrame(), profile);
        EXPECT_TRUE(profile->squadPanel->visible);
        EXPECT_FALSE(profile->noSquadPanel->visible);
        EXPECT_EQ(std::u16string(profile->squadTag->GetText()), u"[IRON]");
        EXPECT_EQ(std::u16string(profile->memberCount->GetText()), r.count);
        EXPECT_EQ(profile->editSquadButton->visible != 0, r.editButton);
        // Called directly even when the button is hidden, so the rank 0 row also shows that the
        // handler itself refuses to open the dialog.
        profile->OnEditSquad();
        EXPECT_EQ(profile->IsSquadDialogShown(), r.editButton);
        if (r.editButton)
        {
            EXPECT_EQ(profile->squadNameBox->enabled != 0, r.nameEditable);
            EXPECT_EQ(std::u16string(profile->squadTagBox->GetText()), u"IRON");
            EXPECT_EQ(std::u16string(profile->squadMessageBox->GetText()), u"Hold the line");
            profile->Back();
            EXPECT_FALSE(profile->IsSquadDialogShown()) << "Back closes the dialog first";
            EXPECT_EQ(manager->GetCurrentFrame(), profile);
        }
        // With the dialog closed, this Back leaves the page. The next row needs that, since
        // EnterProfile starts again from the main menu.
        profile->Back();
        Steps(1.5f);
        EXPECT_EQ(manager->GetCurrentFrame(), MainMenuFrame::GetInstance());
    }
    GetProfile()->ForgetCurrentUser();
    ProfileMenuFrame* profile = EnterProfile();
    EXPECT_TRUE(profile->noSquadPanel->visible);
    EXPECT_FALSE(profile->squadPanel->visible);
}

TEST_F(ProfilePagesTest, TheSquadDialogChecksItsBoxesAndSendsAnEmptyMessageAsASpace)
{
    // Rank 2 makes the name box editable, and the empty message is what the request check at the
    // end relies on.
    SetSquad(3, 2, u"");
    ProfileMenuFrame* profile = EnterProfile();
    profile->OnEditSquad();
    ASSERT_TRUE(profile->IsSquadDialogShown());
    profile->squadNameBox->SetText(u"");
    profile->OnSaveSquad();
    EXPECT_EQ(manager->lastAlertId, ProfileMenuFrame::kTextNoSquadName);
    manager->CloseAlert();
    // The name is restored before the tag is emptied, so each refused save has just one empty
    // required box and the alert can be tied to it.
    profile->squadNameBox->SetText(u"Iron Wolves");
    profile->squadTagBox->SetText(u"");
    profile->OnSaveSquad();
    EXPECT_EQ(manager->lastAlertId, ProfileMenuFrame::kTextNoSquadTag);
    manager->CloseAlert();
    // Neither refused save may have reached the server. Taking the list also empties it, so the
    // count of one below belongs to the accepted save alone.
    EXPECT_TRUE(TakeStubRequests().empty());

    profile->squadTagBox->SetText(u"WOLF");
    profile->OnSaveSquad();
    // Read straight after the save with no Steps in between, while the page is still waiting for
    // the reply.
    EXPECT_EQ(profile->busy, 1);
    EXPECT_EQ(profile->squadRequestPending, 1);
    const std::vector<StubRequest> sent = TakeStubRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, 14);
    EXPECT_EQ(sent[0].Get("squadName"), "Iron Wolves");
    EXPECT_EQ(sent[0].Get("squadTag"), "WOLF");
    EXPECT_EQ(sent[0].Get("squadMsg"), " ");
    EXPECT_EQ(sent[0].Get("userId"), "7");
}

TEST_F(ProfilePagesTest, AtTheTopLevelTheBadgeShowsNoProgress)
{
    struct Row
    {
        int level, xp;
        bool progress;
    };
    // The experience is 500 of 1000 in each row, so only the level can change the result. Level 60
    // is the first tested without progress, and 75 shows that a higher level is displayed as it is
    // and not cut to 60.
    const Row rows[] = {{10, 500, true}, {60, 500, false}, {75, 500, false}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.level);
        Statistics& stats = GetSettings().statistics;
        stats.playerLevel = r.level;
        stats.xpPoints = r.xp;
        stats.neededXpPointForLevelup = 1000;
        ProfileMenuFrame* profile = EnterProfile();
        EXPECT_EQ(profile->levelBadge->level, r.level);
        EXPECT_EQ(profile->levelBadge->progress > 0.0f, r.progress);
        profile->Back();
        Steps(1.5f);
    }
}

TEST_F(ProfilePagesTest, BackAfterOpeningFromTheAssemblyResumesEditingTheSelectedBuild)
{
    StackCfg* build = new StackCfg();
    build->uniqueID = 41;
    KelvoInventory::Get().AddStack(build);
    // The selection has to name the id of the build just added, because Back uses it to choose the
    // build that the assembly page loads again.
    GetSettings().options.selectedTankUniqueID = 41;
    TankAssembleMenuFrame* assembly = TankAssembleMenuFrame::GetInstance();
    manager->ShowFrame(assembly, false);
    Steps(1.0f);
    assembly->OpenProfile();
    Steps(1.5f);
    ProfileMenuFrame* profile = ProfileMenuFrame::GetInstance();
    ASSERT_EQ(manager->GetCurrentFrame(), profile);
    EXPECT_TRUE(profile->openedFromAssembly);
    // The assembly's edit mode and loaded build are checked before any step, so Back must set them
    // at once and not when the frame change ends.
    profile->Back();
    EXPECT_TRUE(assembly->editMode);
    EXPECT_EQ(assembly->loadedBuildId, 41);
    Steps(1.5f);
    EXPECT_FALSE(profile->openedFromAssembly) << "cleared on leaving";
}

TEST_F(ProfilePagesTest, OnAShortScreenTheNameAndStatisticsButtonsShareTheBottomBar)
{
    ProfileMenuFrame* profile = ProfileMenuFrame::GetInstance();
    // The expected positions hold for the 960 by 640 test screen: the button centres lie at a
    // quarter and three quarters of the width, 240 and 720. The tolerance of 1 absorbs the integer
    // halving of the button widths.
    ASSERT_EQ(profile->height, 640);
    EXPECT_EQ(profile->nameButton->parent, profile->bottomBar);
    EXPECT_EQ(profile->statisticsButton->parent, profile->bottomBar);
    const int centreName = profile->nameButton->x + profile->nameButton->width / 2;
    const int centreStats = profile->statisticsButton->x + profile->statisticsButton->width / 2;
    EXPECT_NEAR(centreName, 960 / 4, 1);
    EXPECT_NEAR(centreStats, 960 * 3 / 4, 1);
}

TEST_F(ProfilePagesTest, ATypedNameIsKeptOnlyWhenValidAndItsTypographicApostropheIsPlain)
{
    ProfileMenuFrame* profile = EnterProfile();
    GetSettings().options.SetPlayerName(u"Tanker", OPTIONS_TEXT_CAPACITY);
    struct Row
    {
        std::u16string typed;
        const char16_t* kept;
    };
    // The rows build on each other: a refused name leaves the previous one, so O'Neil from the
    // first row must survive the next two. The three odd units in that row are the UTF-8 bytes E2
    // 80 99 of the typographic apostrophe, each sign-extended to 16 bits.
    const Row rows[] = {
        {u"O\uFFE2\uFF80\uFF99Neil", u"O'Neil"},
        {u"  ab ", u"O'Neil"},                 // two characters that are not spaces: not valid
        {u"Tank\u0101", u"O'Neil"},            // a character from 256 on: not valid
        {u"Steel Rain", u"Steel Rain"},
    };
    TakeStubRequests();
    for (const Row& r : rows)
    {
        profile->OnTextEntered(r.typed.c_str());
        EXPECT_EQ(std::u16string(GetSettings().options.GetPlayerDisplayName()), r.kept);
        EXPECT_EQ(std::u16string(profile->playerName->GetText()), r.kept);
    }
    // Only command 65 is looked at, so other requests do not disturb the count. Four names were
    // typed and two kept, so exactly two may be sent, in typing order.
    std::vector<std::string> sent;
    for (const StubRequest& request : TakeStubRequests())
        if (request.command == 65)
            sent.push_back(request.Get("username"));
    EXPECT_EQ(sent, (std::vector<std::string>{"O'Neil", "Steel Rain"})) << "a kept name goes to the game server";
}

TEST_F(ProfilePagesTest, SigningOutForgetsTheSessionAndReturnsToTheLoginChoiceOffline)
{
    SetSquad(2, 1);
    ProfileMenuFrame* profile = EnterProfile();
    EXPECT_TRUE(profile->signOutButton->visible);
    profile->OnSignOut();
    Steps(1.5f);
    EXPECT_EQ(manager->GetCurrentFrame(), LoginSelection::GetInstance());
    EXPECT_TRUE(GetServerCommand()->IsOffline());
    EXPECT_EQ(GetProfile()->GetCurrentUser(), nullptr);
    EXPECT_EQ(GetProfile()->GetPlayerProfile(), nullptr);
    EXPECT_TRUE(GetSessionParams().IsEmpty());
    EXPECT_EQ(GetSettings().loginType, -1);
    // Loading replaces the values in memory with those in the file, so the repeated checks prove
    // that signing out wrote its changes to disk.
    GetSettings().Load();
    EXPECT_EQ(GetSettings().loginType, -1) << "saved";
    EXPECT_TRUE(GetSessionParams().IsEmpty()) << "no key in the settings file";
}

// --- the statistics page --------------------------------------------------------------------------------------------

TEST_F(ProfilePagesTest, TheStatisticsCellsGuardTheirRatiosAndAClassWithoutBuildsShowsZeros)
{
    for (int id : {501, 502})
    {
        StackCfg* build = new StackCfg();
        build->m_dbId = uint32_t(id);
        KelvoInventory::Get().AddStack(build);
        // Parsing no data still creates an empty record for the id, which FindWeaponStats returns
        // below. The build carries the same id in m_dbId, and that ties the two together.
        GetSettings().statistics.ParseWeaponStats(nullptr, 0, id);
    }
    Weapon_Stats* a = GetSettings().statistics.FindWeaponStats(501);
    Weapon_Stats* b = GetSettings().statistics.FindWeaponStats(502);
    ASSERT_TRUE(a && b);
    a->shotsFired = 10;
    a->shotsHit = 30; // more hits than shots: 100 %
    a->tanksKilled = 4;
    a->deaths = 1;
    a->damageDone = 300;
    a->damageReceived = 200;
    a->distanceMoved = 1000.7f;
    a->usedTime = 100.9f;
    a->onlineWins = 2;
    a->onlineGames = 5;
    b->tanksKilledOnline = 3;
    b->deathsOnline = 2;
    b->shotsFiredOnline = 4;
    b->shotsHitOnline = 1;
    b->onlineWins = 1;
    b->onlineGames = 1;
    struct Row
    {
        int column, row;
        bool online;
        const char16_t* text;
    };
    // Row 0 combines both builds. Online hits are 1 of 4 shots, 25 %; offline damage is 300 done
    // against 200 received, 150 %, while online no damage is set and the ratio falls back to 0.
    // Columns 5 and 6 add the online wins, 2 + 1, and games, 5 + 1, and read the same in both
    // modes.
    const Row rows[] = {
        {1, 0, false, u"100.00%"}, {1, 0, true, u"25.00%"},  {2, 0, false, u"4 / 1"}, {2, 0, true, u"3 / 2"},
        {3, 0, false, u"10"},      {4, 0, false, u"150.00%"}, {4, 0, true, u"0.00%"}, {5, 0, false, u"3"},
        {5, 0, true, u"3"},        {6, 0, false, u"6"},       {6, 0, true, u"6"},
        // No build has a class card: every class row is zero.
        {1, 3, false, u"0.00%"},   {2, 3, true, u"0 / 0"},   {3, 7, false, u"0"},    {6, 1, true, u"0"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(StatisticsMenuFrame::CellText(r.column, r.row, r.online), std::u16string(r.text))
            << "column " << r.column << " row " << r.row << (r.online ? " online" : " offline");

    // Cleared after the CellText calls, so a mark found later can only come from showing the page.
    a->changed = b->changed = 0;
    StatisticsMenuFrame* page = StatisticsMenuFrame::GetInstance();
    manager->ShowFrame(page, true);
    Steps(1.5f);
    EXPECT_EQ(a->changed, 1) << "viewing marks the records read by the kills column";
    EXPECT_EQ(b->changed, 1);
    for (MenuPanel* column : page->columns)
        EXPECT_EQ(column->children.Length(), StatisticsMenuFrame::kRowCount);
}

TEST_F(ProfilePagesTest, TheTabSwitchEasesTheColumnWidthsAndHidesColumnsFiveAndSixAtTheEnd)
{
    StatisticsMenuFrame* page = StatisticsMenuFrame::GetInstance();
    manager->ShowFrame(page, true);
    Steps(1.5f);
    // The width left beside the row headers is shared by six columns online and by four offline. A
    // header of 240 would leave 720, giving columns of 120 and 180.
    const int b = 960 - page->rowHeaderColumn->width;
    ASSERT_TRUE(page->online);
    EXPECT_EQ(page->columns[0]->width, b / 6);
    EXPECT_TRUE(page->columns[4]->visible && page->columns[5]->visible);

    page->offlineTab->Click();
    EXPECT_FALSE(page->online);
    // A quarter of a second lands in the middle of the animation, so the width must lie strictly
    // between both end values. The further half second below carries it past the end.
    Steps(0.25f);
    EXPECT_GT(page->columns[0]->width, b / 6);
    EXPECT_LT(page->columns[0]->width, b / 4);
    EXPECT_TRUE(page->columns[4]->visible) << "hidden only when the animation ends";
    Steps(0.5f);
    EXPECT_EQ(page->columns[0]->width, b / 4);
    EXPECT_FALSE(page->columns[4]->visible || page->columns[5]->visible);

    page->onlineTab->Click();
    EXPECT_TRUE(page->online);
    // One frame is enough to show the two columns again, while the first column is still wider
    // than its final sixth. Going back online therefore reveals them at the start, the reverse of
    // the offline switch.
    Steps(FrameTime);
    EXPECT_TRUE(page->columns[4]->visible && page->columns[5]->visible) << "shown at once";
    EXPECT_GT(page->columns[0]->width, b / 6);
    Steps(0.6f);
    EXPECT_EQ(page->columns[0]->width, b / 6);
}
