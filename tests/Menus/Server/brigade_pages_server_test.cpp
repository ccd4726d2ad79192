// The brigade pages against our own game server (build/bin/korvane-gameserver on 127.0.0.1), its brigades and
// accounts made through its admin path: the list's paging by the reported total, search, a join request pinned
// to the top bar and withdrawn, the creation panel's checks and the server's refusals; the details page's tabs
// and popup by the player's rank, its totals and cut names, an approval, a rejection of every request, a
// promotion and a leave.
#include "Menus/ServerMenus.h"

#include "Game/GameProfileReactions.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/BrigadeMenuFrames.h"
#include "Menus/CustomControls/TopBarButton.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerConfig.h"
#include "SDK/GameUpdate/SessionRequests.h"
#include "SDK/GameUpdate/SocialSquadrons.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteEditBox.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/Strings/WString.h"
#include "support/GameServerProcess.h"
#include "support/ServerStub.h"
#include "support/TempDir.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Drives the brigade list and details pages against a live server whose accounts, brigades and
// memberships are set up through admin queries. A test makes its data, signs in as one account,
// opens a page by way of the profile page, acts on it directly and waits for the reply before
// reading rows. Frames and alerts are pumped by one loop that closes each alert and notes its id,
// so a test can end by checking that nothing unexpected popped up. Alerts raised by a direct call
// must be taken before that loop runs again.
struct Account
{
    // Kept as the text the admin path answers; the id goes back into queries as it is and is
    // turned into a number only to compare it with the client's records.
    std::string id, sessk, logk, username;
};

// A missing label or a label without text gives an empty string, so a wrong page fails the
// comparison instead of crashing the test.
std::u16string Text(const SpriteLabel* label) { return label && label->GetText() ? label->GetText() : u""; }

// Holds the running server, the menu manager and the helpers the page tests share. Its FramesUntil
// stands in front of the inherited one for these tests, because here alerts have to be closed and
// remembered while waiting.
class BrigadePagesTest : public ServerMenuTest
{
protected:
    void SetUp() override
    {
        ServerMenuTest::SetUp();
        ASSERT_TRUE(folders.UseGeneratedPakAlone()) << "the generated pak holds the string tables";
        StrMgr::Reset();
        StrMgr::SetLanguage(LANG_EN);
        GetSettings().SetDefaults();
        KelvoInventory::Get().DeleteStacks();
        StartServerAndMenus();
    }
    void TearDown() override { StopServerAndMenus(Loaded::Builds); }

    // The part before the @ is what the pages later show as the player's name, so tests choose it
    // to suit the name they want to read or search for.
    Account MakeAccount(const std::string& local)
    {
        const std::string answer = Admin("account=" + local + "@korvane.test");
        return {Value(answer, "id"), Value(answer, "sessk"), Value(answer, "logk"), Value(answer, "username")};
    }
    // Brigades "PREFIX 01".. with tags "TAGnn"; their ids.
    std::vector<std::string> MakeBrigades(int count, const std::string& prefix, const std::string& tag)
    {
        std::string query = "squads=" + std::to_string(count) + "&prefix=" + prefix + "&tag=" + tag;
        // Spaces would break the query, so each becomes %20: \"Red Fox\" is sent as \"Red%20Fox\".
        // The loop then walks on over the inserted characters, which hold no space, so it ends.
        for (size_t i = 0; i < query.size(); ++i)
            if (query[i] == ' ')
                query.replace(i, 1, "%20");
        const std::string answer = Admin(query);
        std::vector<std::string> ids;
        // The answer numbers its ids id0, id1 and so on, and they are kept in that order; a call
        // for one brigade therefore has its id at index 0.
        for (int i = 0; i < count; ++i)
            ids.push_back(Value(answer, "id" + std::to_string(i)));
        return ids;
    }
    // Writes the membership straight into the server, past the client, which learns of it only
    // with its next request. Ranks are 0 for a plain member, 1 for an officer and 2 for the owner;
    // state 0 is a full member and state 1 a join request still open.
    void PutMember(const Account& account, const std::string& brigade, int rank, int state)
    {
        EXPECT_NE(Admin("member=" + account.id + "&squad=" + brigade + "&rank=" + std::to_string(rank) +
                        "&state=" + std::to_string(state))
                      .find("ok=1"),
                  std::string::npos);
    }
    // The client takes the account's session and the profile its user record.
    void SignInAs(const Account& account)
    {
        ServerCommand* client = GetServerCommand();
        // The worker is waited for first, so that the session, login key and user id are not
        // exchanged under a request that is still running for the account before.
        client->WaitForWorker();
        client->SetSessionKey(account.sessk.c_str());
        client->SetLoginKey(account.logk.c_str());
        client->SetUserId(int64_t{std::stoll(account.id)});
        client->SetOffline(false);
        client->SetLoggedIn(true);
        RequestUserProfile();
        ASSERT_TRUE(FramesUntil([&] {
            // The id is compared, not just the presence of a user: a test that signs in as several
            // accounts in turn still has the previous user's record here until the new one
            // arrives.
            const UserInfo* user = GetProfile()->GetCurrentUser();
            return user && user->id == std::stoll(account.id) && client->IsSettled();
        })) << server.Log();
    }
    // Frames (the client first, as the menu screen runs them) until done, closing and noting every alert.
    bool FramesUntil(const std::function<bool()>& done, double seconds = 15.0)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            GetServerCommand()->Update();
            manager->Update();
            // An open alert is closed in the same frame and its id kept. Tests that want to see
            // the alert itself must call TakeAlert before running frames.
            if (manager->IsAlertOpen())
            {
                alerts.push_back(manager->lastAlertId);
                manager->CloseAlert();
            }
            // Asked after the alert has been noted, so a condition may wait for an entry in the
            // alerts.
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One last look after the deadline, so a condition met by the final frame still counts and
        // a zero time still checks once.
        return done();
    }
    // Being the current frame is not enough: the transition must be over and the client idle,
    // since the pages ignore or refuse presses while a request runs.
    bool Shows(MenuFrame* frame)
    {
        return FramesUntil([&] {
            return manager->GetCurrentFrame() == frame && !manager->IsTransitionRunning() && GetServerCommand()->IsSettled();
        });
    }
    // The profile page, settled.
    ProfileMenuFrame* OpenProfile()
    {
        ProfileMenuFrame* profile = ProfileMenuFrame::GetInstance();
        manager->ShowFrame(profile, true);
        EXPECT_TRUE(Shows(profile));
        // The profile page loads its own data after it is shown, and its buttons are used next, so
        // its busy count has to fall to zero as well.
        EXPECT_TRUE(FramesUntil([&] { return profile->busy == 0 && GetServerCommand()->IsSettled(); }));
        return profile;
    }
    // Goes through the profile page's button as a player does, so that the page stands on top of
    // the profile and going back leads there.
    BrigadesMenuFrame* OpenList()
    {
        OpenProfile()->OnBrigades();
        BrigadesMenuFrame* list = BrigadesMenuFrame::GetInstance();
        EXPECT_TRUE(Shows(list));
        EXPECT_TRUE(Listed(list));
        return list;
    }
    // The list is ready when its request has been answered, the asked page turn has been used up
    // and the client is idle. Rows, totals and page buttons are read only after this, because a
    // reply rebuilds them.
    bool Listed(BrigadesMenuFrame* list)
    {
        return FramesUntil([&] { return !list->requestPending && list->pageRequest == 0 && GetServerCommand()->IsSettled(); });
    }
    BrigadeDetailsMenuFrame* OpenDetails()
    {
        OpenProfile()->OnDetails();
        BrigadeDetailsMenuFrame* details = BrigadeDetailsMenuFrame::GetInstance();
        EXPECT_TRUE(Shows(details));
        EXPECT_TRUE(Listed(details));
        return details;
    }
    // The same wait for the details page; the overload is chosen by the type of page passed.
    bool Listed(BrigadeDetailsMenuFrame* details)
    {
        return FramesUntil(
            [&] { return !details->requestPending && details->pageRequest == 0 && GetServerCommand()->IsSettled(); });
    }
    std::vector<std::u16string> Names(BrigadesMenuFrame* list)
    {
        std::vector<std::u16string> names;
        for (int i = 0; i < list->GetEntryCount(); ++i)
            names.push_back(Text(list->GetEntry(i)->nameLabel));
        return names;
    }
    // Finds a row by account id among the rows now loaded, and gives null if the account is on
    // another tab, another page or filtered out by a search. Look the row up again after a reload
    // instead of keeping the pointer.
    BrigadeDetailsListEntry* RowOf(BrigadeDetailsMenuFrame* details, const Account& account)
    {
        for (int i = 0; i < details->GetEntryCount(); ++i)
            if (details->GetEntry(i)->member.id == std::stoll(account.id))
                return details->GetEntry(i);
        return nullptr;
    }
    static std::u16string Formatted(int textId, int value)
    {
        // The expected text is put together from the same string table and formatter as the
        // page's, so a changed wording does not break the test while a wrong number does.
        char16_t out[256] = {};
        WStringFormatChecked(out, 256, MenuManager::TextOfId(textId), "d", value);
        return out;
    }
    // A direct action's alert: its id, the alert closed.
    int TakeAlert()
    {
        // Gives -1 if no alert is open, which lets a table row state that none is expected. An
        // alert taken here never reaches the alerts list.
        const int id = manager->IsAlertOpen() ? manager->lastAlertId : -1;
        if (manager->IsAlertOpen())
            manager->CloseAlert();
        return id;
    }

    // Ids of the alerts closed while frames ran, oldest first. Most tests end by expecting it to
    // be empty.
    std::vector<int> alerts;
};
} // namespace

TEST(BrigadePages, APageRequestMovesOnWhileAPageRemainsAndWrapsToTheFirst)
{
    struct Row
    {
        int page, total, request, next;
    };
    // Request 1 asks for the next page, 2 for the previous one and 0 for none, with 20 entries a
    // page. From page 0 a total of 20 wraps to 0, since 1 x 20 is not below 20, while 21 moves on
    // to page 1. From page 2 of 60 it wraps, as 3 x 20 uses up the total. Previous stops at 0, and
    // no request leaves page 3 as it is even though 25 entries do not reach it.
    const Row rows[] = {{0, 20, 1, 0}, {0, 21, 1, 1}, {0, 25, 1, 1}, {1, 25, 1, 0}, {1, 25, 2, 0},
                        {0, 25, 2, 0}, {2, 60, 1, 0}, {1, 60, 1, 2}, {0, 0, 1, 0},  {3, 25, 0, 3}};
    for (const Row& r : rows)
        EXPECT_EQ(brigade_pages::NextPage(r.page, r.total, r.request), r.next)
            << "page " << r.page << " total " << r.total << " request " << r.request;
}

// The list grows from 20 to 21 to 25 brigades while the page stays open, which walks through the
// cases where the page buttons appear and vanish.
TEST_F(BrigadePagesTest, TheListPagesByTheReportedTotalAndSearchesByName)
{
    MakeBrigades(20, "Alpha", "AL");
    SignInAs(MakeAccount("pilot"));
    BrigadesMenuFrame* list = OpenList();
    EXPECT_EQ(list->total, 20);
    EXPECT_EQ(list->GetEntryCount(), 20);
    EXPECT_EQ(list->nextPageButton, nullptr) << "20 brigades fit one page";
    EXPECT_EQ(list->previousPageButton, nullptr);
    EXPECT_EQ(Text(list->totalLabel), Formatted(BrigadesMenuFrame::kTextTotal, 20));
    EXPECT_TRUE(list->createButton->visible) << "the player has no brigade";
    EXPECT_EQ(Text(list->GetEntry(0)->tagLabel), u"[AL01]");
    EXPECT_EQ(Text(list->GetEntry(0)->nameLabel), u"Alpha 01");
    EXPECT_EQ(Text(list->GetEntry(0)->countLabel), std::u16string(MenuManager::TextOfId(1664))) << "the founder alone";
    EXPECT_EQ(list->GetEntry(0)->actionLabel->textId, BrigadesListEntry::kTextJoin);

    MakeBrigades(1, "Bravo", "BV");
    // Used here as a reload: clearing the search asks the server for the list again, which brings
    // in the brigade added since.
    list->ClearSearch();
    ASSERT_TRUE(Listed(list));
    EXPECT_EQ(list->total, 21);
    ASSERT_NE(list->nextPageButton, nullptr) << "21 brigades: a second page";
    EXPECT_EQ(list->previousPageButton, nullptr) << "none on the first page";

    // 25 brigades: page 0, 1, then 0 again; the previous page only from page 1.
    MakeBrigades(4, "Charlie", "CH");
    list->ClearSearch();
    ASSERT_TRUE(Listed(list));
    EXPECT_EQ(list->total, 25);
    list->nextPageButton->Click();
    ASSERT_TRUE(Listed(list));
    EXPECT_EQ(list->page, 1);
    // 25 less the 20 of the first page leaves 5; the Alphas fill that first page, so this one
    // starts with Bravo.
    EXPECT_EQ(list->GetEntryCount(), 5);
    ASSERT_NE(list->previousPageButton, nullptr);
    // The button stays on the last page too, because pressing it there leads round to the first.
    ASSERT_NE(list->nextPageButton, nullptr);
    EXPECT_EQ(Names(list).front(), u"Bravo 01");
    list->nextPageButton->Click();
    ASSERT_TRUE(Listed(list));
    EXPECT_EQ(list->page, 0) << "past the last page the list starts again";
    EXPECT_EQ(list->previousPageButton, nullptr);
    EXPECT_EQ(list->GetEntryCount(), 20);
    list->nextPageButton->Click();
    ASSERT_TRUE(Listed(list));
    ASSERT_NE(list->previousPageButton, nullptr);
    list->previousPageButton->Click();
    ASSERT_TRUE(Listed(list));
    EXPECT_EQ(list->page, 0);

    // A paging press while the client is busy is ignored.
    ASSERT_NE(list->nextPageButton, nullptr);
    RequestUserProfile();
    // No frame runs between the request and this click, so the client is certain to be busy. The
    // page request staying 0 shows that the press was dropped and not kept for later.
    list->nextPageButton->Click();
    EXPECT_EQ(list->pageRequest, 0);
    ASSERT_TRUE(Listed(list));
    EXPECT_EQ(list->page, 0);

    // Search by name; a search that finds nothing leaves no row of the last list.
    list->searchBox->SetText(u"Charlie");
    list->Search();
    ASSERT_TRUE(Listed(list));
    // The total follows the search, not all 25 brigades, which is why the next-page button goes
    // away below.
    EXPECT_EQ(list->total, 4);
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Charlie 01", u"Charlie 02", u"Charlie 03", u"Charlie 04"}));
    EXPECT_EQ(list->nextPageButton, nullptr);
    list->searchBox->SetText(u"Zulu");
    list->Search();
    ASSERT_TRUE(Listed(list));
    EXPECT_EQ(list->total, 0);
    EXPECT_EQ(list->GetEntryCount(), 0);
    list->ClearSearch();
    ASSERT_TRUE(Listed(list));
    EXPECT_EQ(list->total, 25);
    EXPECT_EQ(std::string(list->searchText), "");
    // An empty result raises no alert on this page, unlike the member search on the details page.
    EXPECT_TRUE(alerts.empty());
}

// Covers the life of a request: made from a row, moved to another brigade, withdrawn from the
// pinned row. A player has one open request at most, so a second replaces the first.
TEST_F(BrigadePagesTest, AJoinRequestIsPinnedToTheTopBarAndWithdrawnThere)
{
    MakeBrigades(3, "Delta", "DE");
    SignInAs(MakeAccount("joiner"));
    BrigadesMenuFrame* list = OpenList();
    ASSERT_EQ(list->GetEntryCount(), 3);
    EXPECT_EQ(list->pinnedRow, nullptr);
    list->GetEntry(1)->pressButton->Click();
    EXPECT_TRUE(list->requestPending);
    ASSERT_TRUE(Listed(list));
    ASSERT_NE(list->pinnedRow, nullptr) << server.Log();
    // The parent is checked because the pinned row sits in the top bar and is therefore no entry
    // of the scrolling list.
    EXPECT_EQ(list->pinnedRow->parent, list->topBar);
    EXPECT_EQ(Text(list->pinnedRow->nameLabel), u"Delta 02");
    EXPECT_EQ(list->pinnedRow->actionLabel->textId, BrigadesListEntry::kTextWithdraw);
    EXPECT_TRUE(list->pinnedRow->pendingLabel->visible);
    // With Delta 02 pinned, entry 1 is now Delta 03, which is the row the next press hits.
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"Delta 01", u"Delta 03"})) << "the pending one is not listed";

    // A request elsewhere replaces it: still one pinned row.
    list->GetEntry(1)->pressButton->Click();
    ASSERT_TRUE(Listed(list));
    ASSERT_NE(list->pinnedRow, nullptr);
    EXPECT_EQ(Text(list->pinnedRow->nameLabel), u"Delta 03");

    list->pinnedRow->pressButton->Click();
    ASSERT_TRUE(Listed(list));
    EXPECT_EQ(list->pinnedRow, nullptr) << "withdrawn";
    // All three are listed again, as the withdrawn brigade returns from the top bar to the list.
    EXPECT_EQ(list->GetEntryCount(), 3);
    EXPECT_TRUE(alerts.empty()) << "first alert " << (alerts.empty() ? 0 : alerts[0]);

    // A press while a request runs is answered with the busy alert.
    list->RequestList();
    list->JoinBrigade(list->total);
    // Read at once, with no frame in between; the wait below would close the alert and put it in
    // the alerts list, which was checked above.
    EXPECT_EQ(TakeAlert(), brigade_pages::kTextBusy);
    ASSERT_TRUE(Listed(list));
}

// Two kinds of refusal are told apart: the page's own checks answer with an alert, the server's
// with a text on the panel. Neither may close the panel.
TEST_F(BrigadePagesTest, TheCreationPanelChecksNameAndTagAndShowsTheServersRefusals)
{
    MakeBrigades(1, "Echo", "EC");
    SignInAs(MakeAccount("founder"));
    BrigadesMenuFrame* list = OpenList();
    list->OpenCreatePanel();
    EXPECT_TRUE(list->createPanel->visible);
    EXPECT_FALSE(list->list->visible);
    EXPECT_FALSE(list->bottomBar->visible);

    // In each row one of the two results is set and the other is -1: an alert for what the page
    // rejects itself, an error text for what the server rejects.
    struct Row
    {
        const char16_t *name, *tag;
        int alert, errorText;
    };
    const Row rows[] = {
        {u"Ab", u"AB", BrigadesMenuFrame::kTextShortName, -1},
        {u"Abc", u"", BrigadesMenuFrame::kTextNoTag, -1},
        {u"Echo 01", u"ZZ", -1, BrigadesMenuFrame::kTextNameTaken},
        {u"Abc", u"EC01", -1, BrigadesMenuFrame::kTextTagTaken},
    };
    for (const Row& r : rows)
    {
        list->nameBox->SetText(r.name);
        list->tagBox->SetText(r.tag);
        list->CreateBrigade();
        // The alert must be taken before Listed, which runs frames and would close it. For the
        // server's refusals it is still -1 here, as no answer can have been handled yet.
        EXPECT_EQ(TakeAlert(), r.alert) << WideToCharTemp(r.name);
        ASSERT_TRUE(Listed(list));
        // The rows without a server error expect -1, so the label must hold no text while the
        // page's own checks fail.
        EXPECT_EQ(list->errorLabel->textId, r.errorText) << WideToCharTemp(r.name);
        EXPECT_TRUE(list->createPanel->visible) << "the panel stays for another try";
    }

    // Three characters are enough: founded, the profile page shows it.
    list->nameBox->SetText(u"Abc");
    list->tagBox->SetText(u"ABC");
    list->CreateBrigade();
    ProfileMenuFrame* profile = ProfileMenuFrame::GetInstance();
    // Success leaves the creation page by itself, so the wait is for the profile with its brigade
    // panel and not for the list.
    ASSERT_TRUE(FramesUntil([&] {
        return manager->GetCurrentFrame() == profile && profile->busy == 0 && GetServerCommand()->IsSettled() &&
               profile->squadPanel->visible;
    })) << server.Log();
    EXPECT_EQ(Text(profile->squadName), u"Abc");
    // The founder becomes the owner, rank 2, without any further request by the test.
    EXPECT_EQ(GetProfile()->GetCurrentUser()->squad.rank, 2);

    // In a brigade: no create button, and neither joining nor founding another.
    profile->OnBrigades();
    ASSERT_TRUE(Shows(list));
    ASSERT_TRUE(Listed(list));
    EXPECT_FALSE(list->createButton->visible);
    // Any listed brigade will do, since the refusal rests on the player's own membership; no frame
    // is run, so the alert can be taken directly.
    list->JoinBrigade(list->GetEntry(0)->brigadeId);
    EXPECT_EQ(TakeAlert(), BrigadesMenuFrame::kTextInBrigade);
    list->OpenCreatePanel();
    EXPECT_EQ(TakeAlert(), BrigadesMenuFrame::kTextInBrigade);
    EXPECT_FALSE(list->createPanel->visible);
}

// Signs in as rank 0, 1 and 2 in turn on the same brigade. A row opens only if its rank is below
// the player's own, and the popup's buttons depend on both ranks.
TEST_F(BrigadePagesTest, TheDetailsPageOpensRowsBelowThePlayersRankOnly)
{
    const std::string brigade = MakeBrigades(1, "Foxtrot", "FX")[0];
    const Account officer = MakeAccount("officer"), member = MakeAccount("member"), owner = MakeAccount("owner");
    const Account longName = MakeAccount("averyveryverylongtankcommandername12345");
    PutMember(officer, brigade, 1, 0);
    PutMember(member, brigade, 0, 0);
    PutMember(owner, brigade, 2, 0);
    PutMember(longName, brigade, 0, 0);

    // Rank 0: no tabs, no reject-all, and no row opens.
    SignInAs(member);
    BrigadeDetailsMenuFrame* details = OpenDetails();
    EXPECT_FALSE(details->membersTab->visible);
    EXPECT_FALSE(details->requestsTab->visible);
    EXPECT_FALSE(details->rejectAllButton->visible);
    // Four accounts were put in by hand and the fifth is the founder that the server makes along
    // with the brigade.
    ASSERT_EQ(details->GetEntryCount(), 5);
    EXPECT_EQ(details->total, 5);
    EXPECT_EQ(Text(details->totalLabel), Formatted(brigade_pages::kTextMembers, 5));
    for (int i = 0; i < details->GetEntryCount(); ++i)
    {
        EXPECT_FALSE(details->GetEntry(i)->manageLabel->visible);
        details->GetEntry(i)->pressButton->Click();
        EXPECT_FALSE(details->IsPopupShown()) << "row " << i;
    }
    // A search by name; one that finds nobody says so and lists nobody.
    details->searchBox->SetText(u"offic");
    details->Search();
    ASSERT_TRUE(Listed(details));
    ASSERT_EQ(details->GetEntryCount(), 1);
    // Part of a name is enough: \"offic\" finds the officer.
    EXPECT_EQ(details->GetEntry(0)->member.id, std::stoll(officer.id));
    details->searchBox->SetText(u"nobody");
    details->Search();
    ASSERT_TRUE(Listed(details));
    EXPECT_EQ(details->GetEntryCount(), 0) << "not the rows of the search before";
    EXPECT_EQ(details->total, 0);
    details->ClearSearch();
    ASSERT_TRUE(Listed(details));
    ASSERT_EQ(details->GetEntryCount(), 5);
    // The search for nobody raised an alert, which the frame loop noted. Its count is set aside
    // for the last line and the list emptied, so that the check after the promotion sees only
    // later alerts.
    const size_t searchAlerts = alerts.size();
    alerts.clear();
    BrigadeDetailsListEntry* cut = RowOf(details, longName);
    ASSERT_NE(cut, nullptr);
    // The name has 39 characters and is cut after the 28th, in the middle of \"commander\".
    EXPECT_EQ(Text(cut->nameLabel), u"averyveryverylongtankcommand") << "28 characters";
    EXPECT_EQ(Text(cut->levelLabel), u"Lvl. 1");
    EXPECT_EQ(RowOf(details, officer)->rankLabel->textId, BrigadeDetailsListEntry::kTextRankOfficer);
    EXPECT_EQ(RowOf(details, owner)->rankLabel->textId, BrigadeDetailsListEntry::kTextRankOwner);
    EXPECT_EQ(Text(RowOf(details, member)->rankLabel), u"");
    // The page is left before the next sign-in, so it is entered anew and builds its tabs and rows
    // for the other account's rank.
    details->Back();
    ASSERT_TRUE(Shows(ProfileMenuFrame::GetInstance()));

    // Rank 1: the tabs; rank-0 rows open, with promote, kick and a disabled demote; higher ranks do not open.
    SignInAs(officer);
    details = OpenDetails();
    EXPECT_TRUE(details->membersTab->visible);
    EXPECT_TRUE(details->requestsTab->visible);
    EXPECT_FALSE(details->rejectAllButton->visible) << "members tab";
    // The officer's own row stands for an equal rank and the owner's for a higher one; both must
    // stay shut, so the rule is strictly below.
    for (const Account* higher : {&officer, &owner})
    {
        RowOf(details, *higher)->pressButton->Click();
        EXPECT_FALSE(details->IsPopupShown());
    }
    EXPECT_TRUE(RowOf(details, member)->manageLabel->visible);
    RowOf(details, member)->pressButton->Click();
    ASSERT_TRUE(details->IsPopupShown());
    EXPECT_FALSE(details->list->visible);
    EXPECT_EQ(Text(details->popupName), u"member");
    EXPECT_TRUE(details->promoteButton->visible);
    EXPECT_TRUE(details->kickButton->visible);
    EXPECT_TRUE(details->demoteButton->visible);
    EXPECT_FALSE(details->demoteButton->enabled) << "a rank-0 member is not demoted";
    // The button remains visible but dimmed and disabled; the owner's view further down expects
    // full alpha for a member who can be demoted.
    EXPECT_FLOAT_EQ(details->demoteButton->alpha, 0.2f);
    EXPECT_FALSE(details->approveButton->visible);
    // A release outside the popup closes it.
    details->OnPointerUp(5, details->height / 2);
    EXPECT_FALSE(details->IsPopupShown());
    EXPECT_TRUE(details->list->visible);
    details->Back();
    ASSERT_TRUE(Shows(ProfileMenuFrame::GetInstance()));

    // Rank 2: rank-1 rows open too, with demote enabled and no promote; a promotion reaches the server.
    SignInAs(owner);
    details = OpenDetails();
    RowOf(details, officer)->pressButton->Click();
    ASSERT_TRUE(details->IsPopupShown());
    EXPECT_FALSE(details->promoteButton->visible);
    EXPECT_TRUE(details->demoteButton->visible);
    EXPECT_TRUE(details->demoteButton->enabled);
    EXPECT_FLOAT_EQ(details->demoteButton->alpha, 1.0f);
    // Leaves with the popup still open; the page must then open again with its rows usable, which
    // the next press relies on.
    details->Back();
    ASSERT_TRUE(Shows(ProfileMenuFrame::GetInstance()));
    details = OpenDetails();
    RowOf(details, member)->pressButton->Click();
    ASSERT_TRUE(details->IsPopupShown());
    details->PromoteMember();
    // The popup closes with the press, before the answer; the new rank is read only after the list
    // has been fetched again.
    EXPECT_FALSE(details->IsPopupShown());
    ASSERT_TRUE(Listed(details));
    EXPECT_EQ(RowOf(details, member)->member.rank, 1) << server.Log();
    EXPECT_TRUE(alerts.empty()) << "first alert " << (alerts.empty() ? 0 : alerts[0]);
    EXPECT_EQ(searchAlerts, 1u) << "the empty search's own text";
}

// Tab 0 holds the members and tab 1 the open join requests. An approval moves a player from the
// second to the first, while a rejection removes the request.
TEST_F(BrigadePagesTest, OfficersApproveAndRejectJoinRequestsOnTheirTab)
{
    const std::string brigade = MakeBrigades(1, "Golf", "GO")[0];
    const Account officer = MakeAccount("captain"), asker = MakeAccount("asker");
    const Account second = MakeAccount("second"), third = MakeAccount("third");
    PutMember(officer, brigade, 1, 0);
    PutMember(asker, brigade, 0, 1);
    SignInAs(officer);
    BrigadeDetailsMenuFrame* details = OpenDetails();
    // The founder and the officer; the asker's request is open and does not count as a member.
    EXPECT_EQ(details->total, 2);
    details->SetTab(1);
    // The button and the tab frames change at once with the tab, so they are checked before the
    // reply; the rows need the wait below.
    EXPECT_TRUE(details->rejectAllButton->visible);
    EXPECT_EQ(details->requestsTab->normalFrame, BrigadeDetailsMenuFrame::kTabFrameSelected);
    EXPECT_EQ(details->membersTab->normalFrame, BrigadeDetailsMenuFrame::kTabFrameIdle);
    ASSERT_TRUE(Listed(details));
    ASSERT_EQ(details->GetEntryCount(), 1);
    // A total of one has a text of its own, while 0 goes through the numbered text, as the check
    // after the approval shows.
    EXPECT_EQ(details->totalLabel->textId, brigade_pages::kTextOnlyMember) << "a total of one";
    BrigadeDetailsListEntry* request = details->GetEntry(0);
    EXPECT_EQ(request->rankLabel->textId, BrigadeDetailsListEntry::kTextRequest);
    EXPECT_FALSE(request->manageLabel->visible);
    request->pressButton->Click();
    ASSERT_TRUE(details->IsPopupShown());
    EXPECT_TRUE(details->approveButton->visible);
    EXPECT_TRUE(details->rejectButton->visible);
    // A request is not yet a membership, so promote, demote and kick give way to approve and
    // reject.
    EXPECT_FALSE(details->promoteButton->visible);
    EXPECT_FALSE(details->demoteButton->visible);
    EXPECT_FALSE(details->kickButton->visible);
    details->ApproveMember();
    ASSERT_TRUE(Listed(details));
    EXPECT_EQ(details->GetEntryCount(), 0);
    EXPECT_EQ(Text(details->totalLabel), Formatted(brigade_pages::kTextMembers, 0)) << "a total of 0";
    details->SetTab(0);
    ASSERT_TRUE(Listed(details));
    // The row is looked for on the members tab, since an empty requests tab alone would also fit a
    // rejection.
    EXPECT_NE(RowOf(details, asker), nullptr) << "approved";

    // Two more requests, all rejected at once.
    PutMember(second, brigade, 0, 1);
    PutMember(third, brigade, 0, 1);
    details->SetTab(1);
    // The tab change fetches the requests anew, so the two put into the server behind the client's
    // back are seen.
    ASSERT_TRUE(Listed(details));
    EXPECT_EQ(details->GetEntryCount(), 2);
    details->RejectAllRequests();
    ASSERT_TRUE(Listed(details));
    EXPECT_EQ(details->GetEntryCount(), 0) << server.Log();

    // An action while the client is busy is refused.
    details->RequestMembers();
    details->KickMember();
    // The member request just made is still running, so the kick is turned away before anything
    // goes to the server; the alert is taken before frames run.
    EXPECT_EQ(TakeAlert(), brigade_pages::kTextBusy);
    ASSERT_TRUE(Listed(details));
    EXPECT_TRUE(alerts.empty()) << "first alert " << (alerts.empty() ? 0 : alerts[0]);
}

// Covers leaving and then two ways in which a page sends the player back: having no brigade to
// show, and being entered while the client is busy.
TEST_F(BrigadePagesTest, LeavingDropsTheBrigadeAndGoesBack)
{
    const std::string brigade = MakeBrigades(1, "Hotel", "HO")[0];
    const Account member = MakeAccount("leaver");
    PutMember(member, brigade, 0, 0);
    SignInAs(member);
    BrigadeDetailsMenuFrame* details = OpenDetails();
    // The founder and the account put in above.
    EXPECT_EQ(details->total, 2);
    details->LeaveBrigade();
    ProfileMenuFrame* profile = ProfileMenuFrame::GetInstance();
    ASSERT_TRUE(FramesUntil([&] { return manager->GetCurrentFrame() == profile && GetServerCommand()->IsSettled(); }))
        << server.Log();
    // An id of 0 in the user record stands for no brigade.
    EXPECT_EQ(GetProfile()->GetCurrentUser()->squad.id, 0);
    // The profile page switches its panel some frames after it is shown, so this is a wait and not
    // a direct check.
    ASSERT_TRUE(FramesUntil([&] { return profile->noSquadPanel->visible; }));

    // Without a brigade the details page goes back at once.
    profile->OnDetails();
    ASSERT_TRUE(Shows(profile));
    EXPECT_TRUE(alerts.empty());

    // Entered while a request runs (the server answers after 1.5 s), the list goes back with the busy alert.
    Admin("delay=1500");
    RequestUserProfile();
    // The slowed request is still under way when the list opens, and that is what turns the page
    // away; without the delay the answer could arrive first and the list would simply load.
    profile->OnBrigades();
    ASSERT_TRUE(FramesUntil([&] { return !alerts.empty(); }));
    // Takes the delay off again once the alert has been seen, so that the wait for the profile is
    // not held up by later requests.
    Admin("reset=1");
    // The whole list is compared, so a second busy alert would fail the test as well.
    EXPECT_EQ(alerts, std::vector<int>{brigade_pages::kTextBusy});
    ASSERT_TRUE(Shows(profile));
    EXPECT_EQ(BrigadesMenuFrame::GetInstance()->requestPending, 0) << "nothing was asked";
}

// One member more than a page holds, to check that the details page splits its rows as the brigade
// list does.
TEST_F(BrigadePagesTest, TheMemberListPagesTwentyAtATime)
{
    const std::string brigade = MakeBrigades(1, "India", "IN")[0];
    EXPECT_NE(Admin("members=19&squad=" + brigade + "&rank=0").find("ok=1"), std::string::npos);
    const Account trooper = MakeAccount("trooper");
    PutMember(trooper, brigade, 0, 0);
    SignInAs(trooper);
    BrigadeDetailsMenuFrame* details = OpenDetails();
    // The founder, the 19 members made in one query and the trooper make 21, so the first page
    // holds 20 and the second one.
    EXPECT_EQ(details->total, 21);
    EXPECT_EQ(details->GetEntryCount(), 20);
    EXPECT_EQ(details->previousPageButton, nullptr);
    ASSERT_NE(details->nextPageButton, nullptr);
    details->nextPageButton->Click();
    ASSERT_TRUE(Listed(details));
    // The next-page press moves to page 1, where 21 less 20 leaves a single row, and the way back
    // becomes available.
    EXPECT_EQ(details->page, 1);
    EXPECT_EQ(details->GetEntryCount(), 1);
    ASSERT_NE(details->previousPageButton, nullptr);
    details->previousPageButton->Click();
    ASSERT_TRUE(Listed(details));
    EXPECT_EQ(details->page, 0);
    EXPECT_EQ(details->GetEntryCount(), 20);
    EXPECT_TRUE(alerts.empty());
}
