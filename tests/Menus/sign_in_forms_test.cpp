// The sign-in frames without a game server (the shared stand-in transport answers every request empty): the
// login choice (back key, history root, store, e-mail, offline and test-client roads), the progress frame's
// states, the e-mail address rule, the password digest as sent, and the two forms' checks, buttons and back.
#include "Menus/MenuTestKit.h"

#include "Game/PlayerData/AnalyticsParams.h"
#include "Game/PlayerData/Settings.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/AuthenticateMenuFrame.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MenuEmailLogin.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/md5wrapper.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteEditBox.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/WString.h"
#include "support/ServerStub.h"

#include <string>
#include <vector>

namespace
{
// A store layer whose user can be there or not.
struct StoreReactions : ProfileReactions
{
    // Drives both the validity check and the user id, so clearing this one flag turns the whole
    // store layer into one without a user: the id becomes 0 along with the false answer.
    bool storeUser = true;
    std::vector<int> authenticateStates;
    bool IsStoreUserValid() override { return storeUser; }
    uint32_t GetStoreUserId() override { return storeUser ? 4242u : 0u; }
    std::string GetStorePersonaName() override { return "Store Player"; }
    // Only records the state, so a test can compare the whole sequence of calls and not just the
    // last value.
    void SetAuthenticateState(int state) override { authenticateStates.push_back(state); }
    int GetLoginType() override { return GetSettings().loginType; }
    // Login types go straight into the global settings, which is why the tests can read the result
    // from GetSettings().loginType.
    void SetLoginType(int type) override { GetSettings().loginType = type; }
};

// The settings, profile, server client and menu manager are shared by the whole process, so they
// are put back to a known state both before and after each test. A test that fails halfway
// therefore does not pass its state on to the next one.
class SignInFormsTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        GetSettings().SetDefaults();
        ResetClient();
        GetProfile()->ResetForTests();
        // The profile keeps a pointer to a member of this fixture. TearDown has to take it back
        // before the fixture is destroyed, or the profile would call into a dead object.
        GetProfile()->SetReactions(&reactions);
        BaseMenuFrame::RegisterFrameGetters();
        manager = MenuManager::GetInstance();
        // Discards whatever was posted during set-up, so the requests a test takes later come from
        // its own actions.
        TakeStubRequests();
    }
    void TearDown() override
    {
        TakeStubRequests();
        MenuTest::TearDown();
        GetProfile()->SetReactions(nullptr);
        GetProfile()->ResetForTests();
        // Undoes SetupTestClient, which one of the tests calls; otherwise later tests would also
        // run as a test client.
        ResetTestUserInfo();
        GetSettings().SetDefaults();
        ResetClient();
    }
    // Waits for the worker first, so that no job is still running while the client's state is
    // cleared. The Update at the end runs the client once here instead of leaving that first pass
    // to a test's own frames.
    static void ResetClient()
    {
        ServerCommand& server = *GetServerCommand();
        server.WaitForWorker();
        server.ResetForTests();
        server.SetSessionKey("");
        server.SetLoginKey("");
        server.Update();
    }
    // Frames with the client delivering its calls first, as the menu screen runs them.
    void Frames(float seconds)
    {
        // The small margin absorbs the rounding of the summed float time. Frames(FrameTime) runs
        // exactly one pass: t = 0 enters the loop, and t = FrameTime is no longer below FrameTime
        // - 0.0001.
        for (float t = 0.0f; t < seconds - 1e-4f; t += FrameTime)
        {
            GetServerCommand()->Update();
            manager->Update();
        }
    }
    // Runs every posted job, then a few frames so that their calls arrive and the forms see the end.
    void Settle()
    {
        // Waiting and running a frame alternate, so a job posted by a call that one frame delivers
        // is finished in the next round. A single wait would cover only the jobs already posted.
        for (int i = 0; i < 20; ++i)
        {
            GetServerCommand()->WaitForWorker();
            Frames(FrameTime);
        }
    }
    // Two seconds take the frame past its fade-in. The returned frame need not be the current one
    // any more: for a test client the menu has already moved on by then.
    LoginSelection* ShowChoice()
    {
        LoginSelection* login = LoginSelection::GetInstance();
        manager->ShowFrame(login, true);
        Frames(2.0f);
        return login;
    }
    // Imitates a player's entry: begin the edit, change the text, confirm it. SetText alone
    // changes the text but does not count as an edit for the login form, and one test depends on
    // that difference.
    static void Type(SpriteEditBox* box, const char16_t* text)
    {
        box->BeginEdit();
        box->SetText(text);
        box->OnTextEntered(text);
    }
    StoreReactions reactions;
    MenuManager* manager = nullptr;
};

// The digest as "%x" of each byte, from the 32-digit form: a leading 0 of a byte goes.
std::string ShortDigestOf(const std::string& bytes)
{
    const std::string hex = md5wrapper::HashBytes(bytes.data(), bytes.size());
    std::string out;
    // Walks the digits in pairs, one pair per byte. Only the first digit of a pair may be dropped,
    // so "01" gives "1", "00" gives "0" and "90" stays "90". The result can thus be shorter than
    // 32 characters, and its length depends on the data.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
    {
        if (hex[i] != '0')
            out += hex[i];
        out += hex[i + 1];
    }
    return out;
}
} // namespace

// --- the address and the digest ----------------------------------------------------------------------------------

TEST(SignInRules, AnAddressIsValidWhenItMatchesTheWildcardAndHasTwoCharactersFromItsFirstDot)
{
    struct Row
    {
        const char16_t* address;
        bool valid;
    };
    const Row rows[] = {
        {u"@b.cc", true},      // nothing before the at sign is accepted
        {u"a@b.c", true},      {u"player@example.org", true},
        {u"a.b@c.", true},     // the length rule looks only from the first dot: ".b@c." is long enough
        {u"ab.cc", false},     // no at sign
        {u"a.b@cc", false},    // the only dot stands before the at sign
        {u"a@b.", false},      // the first dot is the last character
        {u"", false},          {nullptr, false},
    };
    // The null row needs its own text in the message, so that the conversion is never handed a
    // null pointer.
    for (const Row& r : rows)
        EXPECT_EQ(IsValidEmailAddress(r.address), r.valid) << (r.address ? WideToCharTemp(r.address) : "(null)");
}

TEST(SignInRules, ThePasswordDigestPrintsEachByteWithoutLeadingZeroAndNarrowsWideCharactersToSpaces)
{
    // MD5("abc") = 90 01 50 98 3c d2 4f b0 d6 96 3f 7d 28 e1 7f 72: the byte 0x01 prints as "1".
    EXPECT_EQ(MakePasswordDigest(u"abc"), "9010eb0da3f27f77d6d126e77a9fb64");
    // Of the sixteen bytes only 0x01 is below 0x10, so exactly one digit is lost: 32 - 1 = 31.
    EXPECT_EQ(MakePasswordDigest(u"abc").size(), 31u);
    // Empty and null passwords both give an empty string, not the digest of zero bytes, so a
    // caller can tell that there was no password.
    EXPECT_EQ(MakePasswordDigest(u""), "");
    EXPECT_EQ(MakePasswordDigest(nullptr), "");
    // Units above U+00FE count as a space; U+00FE itself is one byte.
    EXPECT_EQ(MakePasswordDigest(u"pa\u0100ss\u00FFw"), ShortDigestOf("pa ss w"));
    // The hex escape ends after FE because 's' is not a hex digit; a following letter from a to f
    // would have been swallowed into it.
    EXPECT_EQ(MakePasswordDigest(u"pa\u00FEss"), ShortDigestOf(std::string("pa\xFEss")));
    // Pins the edge of the rule: if U+00FE were turned into a space as well, these two digests
    // would be equal.
    EXPECT_NE(MakePasswordDigest(u"pa\u00FEss"), ShortDigestOf("pa ss"));
}

// --- the login choice ----------------------------------------------------------------------------------------------

TEST_F(SignInFormsTest, TheLoginChoiceKeepsTheBackKeyAndBecomesTheHistoryRootAfterItsFadeIn)
{
    GetServerCommand()->SetOffline(false);
    LoginSelection* login = ShowChoice();
    ASSERT_TRUE(login->storeButton && login->emailButton && login->offlineButton && login->quitButton);
    EXPECT_EQ(login->focusedItem, login->storeButton);
    EXPECT_EQ(login->storeButton->focusLinks[MENU_DIR_DOWN], login->offlineButton);
    EXPECT_EQ(login->emailButton->focusLinks[MENU_DIR_DOWN], login->offlineButton);
    manager->HandleBackKey();
    // Half a second gives a wrongly started change of frame the time to show up before the check.
    Frames(0.5f);
    EXPECT_EQ(manager->GetCurrentFrame(), login) << "the back key changes nothing";

    login->emailButton->Click();
    Frames(1.5f);
    ASSERT_EQ(manager->GetCurrentFrame(), GetMenuEmailLogin());
    EXPECT_EQ(GetSettings().loginType, LoginSelection::kTagEmail);
    manager->GoBack();
    Frames(2.0f);
    EXPECT_EQ(manager->GetCurrentFrame(), login) << "after the fade-in the choice is the history's root";
}

TEST_F(SignInFormsTest, TheStoreChoiceSignsInTheStoreUserOrGoesOffline)
{
    struct Row
    {
        bool storeUser;
        bool offline;
        int posts;
    };
    const Row rows[] = {{true, false, 1}, {false, true, 0}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.storeUser ? "store user" : "no store user");
        // Each row starts from a clean client; otherwise the second row would inherit the login
        // state of the first.
        ResetClient();
        GetServerCommand()->SetOffline(false);
        reactions.storeUser = r.storeUser;
        reactions.authenticateStates.clear();
        LoginSelection* login = ShowChoice();
        // Cleared after the frame is shown and right before the click, so the single parameter
        // counted below can only come from the click.
        GetAnalyticsParams().Clear();
        login->storeButton->Click();
        ASSERT_EQ(GetAnalyticsParams().GetCount(), 1) << "the choice is recorded as the analytics type";
        EXPECT_STREQ(GetAnalyticsParams().Find("TYPE"), "5");
        const std::vector<StubRequest> sent = TakeStubRequests();
        int logins = 0;
        // Only requests with command 1 are counted, so other requests posted by the click do not
        // disturb the expected number.
        for (const StubRequest& request : sent)
            if (request.command == 1)
            {
                ++logins;
                EXPECT_EQ(request.Get("game_center_id"), "4242");
                EXPECT_EQ(request.Get("username"), "Store Player");
            }
        EXPECT_EQ(logins, r.posts);
        if (r.storeUser)
        {
            // Has to be checked before the Load further down, which overwrites the value in memory
            // with the one from the file. The two differ on purpose: 1 while running, 5 when
            // saved.
            EXPECT_EQ(GetSettings().loginType, LoginSelection::kLoginTypeStoreRunning) << "the running game holds 1";
            EXPECT_EQ(reactions.authenticateStates, std::vector<int>{1});
        }
        else
            EXPECT_TRUE(GetServerCommand()->IsOffline());
        Frames(1.0f);
        EXPECT_EQ(manager->GetCurrentFrame(), MainMenuFrame::GetInstance());
        GetSettings().Load();
        EXPECT_EQ(GetSettings().loginType, LoginSelection::kTagStore) << "the settings file holds the choice, 5";
        // Empties the frame stack so that the next row shows the choice afresh and not on top of
        // this row's main menu.
        manager->ClearStack(true);
    }
}

TEST_F(SignInFormsTest, ATestClientGoesThroughTheEmailFormToOfflinePlayWithLoginTypeZeroSaved)
{
    const int32_t numbers[6] = {50, 1500, 50, 3, 0, 0};
    SetupTestClient(numbers);
    GetTestUserInfo().goOnlineAtStart = false; // the main menu would go on to online play
    // Neither the default nor the expected result is relied on here: the 0 read back from the file
    // at the end must have been written along the way.
    GetSettings().loginType = -1;
    GetServerCommand()->SetOffline(false);
    // Nothing is clicked; the frames run by ShowChoice are enough to carry a test client all the
    // way to the main menu.
    ShowChoice();
    EXPECT_EQ(manager->GetCurrentFrame(), MainMenuFrame::GetInstance());
    EXPECT_TRUE(GetServerCommand()->IsOffline());
    GetSettings().Load();
    EXPECT_EQ(GetSettings().loginType, 0);
    EXPECT_STREQ(WideToCharTemp(GetSettings().options.playerName), GetTestUserInfo().name);
}

// --- the progress frame ----------------------------------------------------------------------------------------------

TEST_F(SignInFormsTest, TheProgressFrameFollowsTheSignInAndGivesUpOnNoReplyOrAfterThirtySeconds)
{
    AuthenticateMenuFrame* progress = AuthenticateMenuFrame::GetInstance();
    // The type lookup must return the same single instance and not build a second frame. It relies
    // on the getters registered in SetUp.
    EXPECT_EQ(CreateMenuFrame(AuthenticateMenuFrame::kFrameType), progress);
    GetServerCommand()->SetOffline(false);
    manager->ShowFrame(progress, true);
    Frames(1.0f);
    EXPECT_EQ(progress->state, AuthenticateMenuFrame::STATE_LOGGING_IN);
    EXPECT_EQ(std::u16string(AuthenticateMenuFrame::StatusText(progress->state)), u"Logging in ...");
    GetServerCommand()->SetLoginKey("key");
    Frames(FrameTime);
    EXPECT_EQ(progress->state, AuthenticateMenuFrame::STATE_PROFILE);
    // The notification changes the state directly, so no frame has to run before the next check,
    // unlike the login key above, which is noticed in a frame's update.
    GetProfile()->NotifyObjects();
    EXPECT_EQ(progress->state, AuthenticateMenuFrame::STATE_DONE) << "the builds in state 1: done at once";
    Frames(1.0f);
    EXPECT_EQ(manager->GetCurrentFrame(), MainMenuFrame::GetInstance());
    // The finished state has no text and yields null, so a caller must test the result before
    // building a string from it.
    EXPECT_EQ(AuthenticateMenuFrame::StatusText(AuthenticateMenuFrame::STATE_DONE), nullptr);

    // A new frame, a new budget: no reply (255) ends it at once; nothing recorded leaves it waiting.
    progress->ReleaseInstance();
    ResetClient();
    GetServerCommand()->SetOffline(false);
    progress = AuthenticateMenuFrame::GetInstance();
    EXPECT_FLOAT_EQ(progress->timeBudget, AuthenticateMenuFrame::kTimeBudget);
    manager->ShowFrame(progress, true);
    Frames(1.0f);
    EXPECT_EQ(manager->GetCurrentFrame(), progress) << "no status record: it waits";
    GetServerCommand()->AddCommandStatus(1);
    GetServerCommand()->ReportError(SERVER_ERROR_NO_REPLY, "login");
    Frames(FrameTime);
    // The client's own alert for the missing reply comes first; the frame goes on once it is closed.
    EXPECT_EQ(manager->lastAlertId, SERVER_TEXT_NO_REPLY);
    manager->CloseAlert();
    Frames(0.5f);
    EXPECT_TRUE(GetServerCommand()->IsOffline());
    EXPECT_EQ(manager->GetCurrentFrame(), MainMenuFrame::GetInstance());

    progress->ReleaseInstance();
    ResetClient();
    GetServerCommand()->SetOffline(false);
    progress = AuthenticateMenuFrame::GetInstance();
    manager->ShowFrame(progress, true);
    // The two waits bracket the limit: after 29 seconds the frame must still be there, and after
    // 30.5 it must have given up and gone offline.
    Frames(29.0f);
    EXPECT_EQ(manager->GetCurrentFrame(), progress);
    Frames(1.5f);
    EXPECT_TRUE(GetServerCommand()->IsOffline());
    EXPECT_EQ(manager->GetCurrentFrame(), MainMenuFrame::GetInstance());
}

// --- the e-mail login form ---------------------------------------------------------------------------------------------

TEST_F(SignInFormsTest, TheMailButtonWaitsForAnEditAndTheLoginSendsTheDigestAsItIs)
{
    GetServerCommand()->SetOffline(false);
    ShowChoice();
    MenuEmailLogin* form = GetMenuEmailLogin();
    // Set without Type, so the box holds a valid address although the form has seen no edit.
    form->addressBox->SetText(u"player@example.org");
    manager->ShowFrame(form, true);
    Frames(1.5f);
    EXPECT_FALSE(form->mailButton->visible) << "a valid address, but no edit yet";
    EXPECT_STREQ(WideToCharTemp(form->statusLabel->GetText()), "");
    Type(form->addressBox, u"player@example");
    Frames(FrameTime);
    EXPECT_FALSE(form->mailButton->visible);
    EXPECT_EQ(form->statusLabel->textId, MenuEmailLogin::kTextInvalidAddress);
    Type(form->addressBox, u"player@example.org");
    Frames(FrameTime);
    EXPECT_TRUE(form->mailButton->visible);
    EXPECT_EQ(form->focusedItem, form->passwordBox) << "a valid address moves on to the password";

    // Pressing login with an empty password does nothing.
    form->OnLoginPressed();
    EXPECT_EQ(form->busy, 0);
    Type(form->passwordBox, u"abc");
    form->OnLoginPressed();
    EXPECT_EQ(form->busy, 1);
    const std::vector<StubRequest> sent = TakeStubRequests();
    // Nothing was taken since SetUp, so a count of one also proves that the earlier press with an
    // empty password sent nothing.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, 1);
    EXPECT_EQ(sent[0].Get("email"), "player@example.org");
    EXPECT_EQ(sent[0].Get("password"), "9010eb0da3f27f77d6d126e77a9fb64") << "31 characters, sent as made";
    EXPECT_EQ(sent[0].Get("username"), "Player");
    EXPECT_EQ(GetSettings().loginType, 0);

    // The stand-in's empty reply is a refused login: alert 1528, the password box emptied, the form stays.
    Settle();
    EXPECT_EQ(form->busy, 0);
    EXPECT_EQ(manager->lastAlertId, MenuEmailLogin::kTextLoginFailed);
    EXPECT_EQ(form->passwordBox->text[0], 0);
    manager->CloseAlert();
    Frames(0.2f);
    EXPECT_EQ(manager->GetCurrentFrame(), form);

    // An address that is not valid: alert 1527 and nothing sent.
    Type(form->addressBox, u"nobody");
    Type(form->passwordBox, u"secret");
    // The handler is called directly and checks the address itself, so it does not depend on any
    // button being hidden.
    form->OnLoginPressed();
    EXPECT_EQ(manager->lastAlertId, MenuEmailLogin::kTextInvalidAddress);
    EXPECT_TRUE(TakeStubRequests().empty());
    EXPECT_EQ(form->busy, 0);
}

TEST_F(SignInFormsTest, LeavingTheLoginFormEmptiesThePasswordAndItsOfflineButtonPlaysOffline)
{
    GetServerCommand()->SetOffline(false);
    ShowChoice();
    MenuEmailLogin* form = GetMenuEmailLogin();
    manager->ShowFrame(form, true);
    Frames(1.5f);
    // Filled first, so that the empty box found after leaving shows that the form cleared it.
    Type(form->passwordBox, u"secret");
    form->OnOfflinePressed();
    Frames(0.5f);
    EXPECT_EQ(form->passwordBox->text[0], 0);
    EXPECT_TRUE(GetServerCommand()->IsOffline());
    EXPECT_EQ(manager->GetCurrentFrame(), MainMenuFrame::GetInstance());
}

// --- the registration form -----------------------------------------------------------------------------------------------

TEST_F(SignInFormsTest, TheRegistrationFormNamesTheFirstFaultAndShowsRegisterOnlyWhenComplete)
{
    struct Row
    {
        const char16_t *address, *password, *repeat, *name;
        int status;
        bool complete;
    };
    // The checks run in the order address, password length, repeat, so the last row, which breaks
    // all three, reports the address. "12345" is one character short and "123456" passes. An empty
    // repeat is left unmentioned while the name is empty too, but counts as different once a name
    // is there.
    const Row rows[] = {
        {u"", u"", u"", u"", 0, false},
        {u"bad", u"", u"", u"", MenuRegisterMenu::kTextInvalidAddress, false},
        {u"a@b.cc", u"12345", u"", u"", MenuRegisterMenu::kTextShortPassword, false},
        {u"a@b.cc", u"123456", u"", u"", 0, false},           // the repeat holds nothing yet
        {u"a@b.cc", u"123456", u"1", u"", MenuRegisterMenu::kTextPasswordsDiffer, false},
        {u"a@b.cc", u"123456", u"", u"Tanker", MenuRegisterMenu::kTextPasswordsDiffer, false},
        {u"a@b.cc", u"123456", u"123456", u"", 0, false},     // no name
        {u"a@b.cc", u"123456", u"123456", u"Tanker", 0, true},
        {u"bad", u"12", u"34", u"Tanker", MenuRegisterMenu::kTextInvalidAddress, false},
    };
    MenuRegisterMenu* form = GetMenuRegisterMenu();
    manager->ShowFrame(form, true);
    Frames(0.2f);
    EXPECT_FALSE(form->registerButton->visible) << "hidden on entering";
    for (const Row& r : rows)
    {
        SCOPED_TRACE(std::string(WideToCharTemp(r.address)) + " / " + WideToCharTemp(r.password) + " / " +
                     WideToCharTemp(r.repeat) + " / " + WideToCharTemp(r.name));
        // Plain SetText is enough here: this form judges the contents of its boxes in each update
        // and, unlike the login form's mail button, does not wait for an edit.
        form->addressBox->SetText(r.address);
        form->passwordBox->SetText(r.password);
        form->repeatBox->SetText(r.repeat);
        form->nameBox->SetText(r.name);
        Frames(FrameTime);
        EXPECT_EQ(form->StatusTextId(), r.status);
        EXPECT_EQ(form->statusLabel->GetText()[0] != 0, r.status != 0);
        // Status 0 alone does not mean complete: the rows with nothing entered or with no name
        // have no fault to report and still keep the button hidden.
        EXPECT_EQ(form->registerButton->visible != 0, r.complete);
    }
}

TEST_F(SignInFormsTest, TheRegistrationSendsTheNameAndTheDigestAndItsBackAlwaysReachesTheLoginForm)
{
    GetServerCommand()->SetOffline(false);
    MenuRegisterMenu* form = GetMenuRegisterMenu();
    // The history holds something else than the login form.
    manager->ShowFrame(MainMenuFrame::GetInstance(), false);
    Frames(0.2f);
    manager->ShowFrame(form, true);
    Frames(0.2f);
    form->addressBox->SetText(u"new@player.net");
    form->passwordBox->SetText(u"abcdef");
    form->repeatBox->SetText(u"abcdef");
    form->nameBox->SetText(u"Tanker");
    Frames(FrameTime);
    ASSERT_TRUE(form->registerButton->visible);
    // The button goes away within the click itself, before any reply, so a second click cannot
    // follow while the request is under way.
    form->registerButton->Click();
    EXPECT_FALSE(form->registerButton->visible) << "hidden in every case";
    const std::vector<StubRequest> sent = TakeStubRequests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, 44);
    EXPECT_EQ(sent[0].Get("email"), "new@player.net");
    EXPECT_EQ(sent[0].Get("username"), "Tanker");
    EXPECT_EQ(sent[0].Get("password"), MakePasswordDigest(u"abcdef"));
    Settle();
    EXPECT_EQ(manager->lastAlertId, MenuRegisterMenu::kTextRegisterFailed) << "no user came back";
    EXPECT_EQ(form->passwordBox->text[0], 0);
    manager->CloseAlert();
    // The key is answered by the form itself, which reports it as handled. Going back through the
    // history would have led to the main menu shown above, not to the login form.
    EXPECT_TRUE(form->OnBackKey());
    Frames(0.2f);
    EXPECT_EQ(manager->GetCurrentFrame(), GetMenuEmailLogin());
    EXPECT_EQ(form->addressBox->text[0], 0) << "leaving empties every box";
    EXPECT_EQ(form->nameBox->text[0], 0);
}
