// The sign-in frames against our own game server (build/bin/korvane-gameserver on 127.0.0.1) with the game's
// own profile reactions: registering through the forms, signing out from the profile page and logging in again
// reach the same account; a taken address and a wrong password end offline with their alerts; a squad created
// shows on the profile page after its refresh, and a five-letter tag is refused with its text.
#include "Menus/MenuTestKit.h"

#include "Game/GameProfileReactions.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "Menus/AccountMenuFrames.h"
#include "Menus/BaseMenuFrame.h"
#include "Menus/MainMenuFrame.h"
#include "Menus/MenuEmailLogin.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerConfig.h"
#include "SDK/GameUpdate/SocialSquadrons.h"
#include "SDK/Menus/menu_controls/ResizableButton.h"
#include "SDK/Menus/menu_controls/SpriteButton.h"
#include "SDK/Menus/menu_controls/SpriteEditBox.h"
#include "SDK/Menus/menu_controls/SpriteLabel.h"
#include "SDK/Strings/WString.h"
#include "support/GameServerProcess.h"
#include "support/ServerStub.h"
#include "support/TempDir.h"

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Registers, signs in and signs out through the menu frames, with a server process of its own for
// each test. SetUp takes the stub away and starts the server from the folder named by
// KORVANE_BUILD_DIR, or the current one when that is unset; TearDown puts the stub back. Register
// and LogIn fill in a form and press its button without waiting for the answer, so the test then
// waits for SignedIn or Alerted. Those waits go through FramesUntil, which drives the client and
// the menus and collects the alerts that the tests look up.
std::string BuildDir()
{
    const char* dir = getenv("KORVANE_BUILD_DIR");
    return dir ? dir : ".";
}

// The database and the log lie in the test's temporary folder, so an account registered in one
// test does not exist in the next.
class SignInServerTest : public MenuTest
{
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // The stub goes first, so that the client's requests reach the process started below.
        UninstallServerStub();
        GetSettings().SetDefaults();
        KelvoInventory::Get().DeleteStacks();
        ServerCommand* client = GetServerCommand();
        client->ResetForTests();
        ASSERT_TRUE(server.Start(BuildDir(), dir.Folder() + "game.db", dir.Folder() + "server.log")) << server.Log();
        UseLocalGameServer(server.Address());
        // Empty keys and cleared session parameters make the client start signed out, whatever an
        // earlier test left in these shared objects.
        client->SetSessionKey("");
        client->SetLoginKey("");
        GetSessionParams().Clear();
        client->Update();
        GetProfile()->ResetForTests();
        InstallGameProfileReactions();
        BaseMenuFrame::RegisterFrameGetters();
        // Set last: after a failed server start it stays null, and TearDown therefore does without
        // it.
        manager = MenuManager::GetInstance();
    }
    void TearDown() override
    {
        ServerCommand* client = GetServerCommand();
        // A request still under way has to end before the menus and the profile are taken down.
        client->WaitForWorker();
        MenuTest::TearDown();
        // The reactions are detached before the profile is reset, so the reset cannot reach them.
        GetProfile()->SetReactions(nullptr);
        GetProfile()->ResetForTests();
        client->ResetForTests();
        GetSessionParams().Clear();
        KelvoInventory::Get().DeleteStacks();
        GetSettings().SetDefaults();
        ResetServerConfigForTests();
        SetGameServerAddressOverride(nullptr);
        server.Stop();
        // Back in place for tests that run later in this process and expect the stub.
        InstallServerStub();
    }
    // Frames (the client first, as the menu screen runs them) until done, closing and noting every alert.
    bool FramesUntil(const std::function<bool()>& done, double seconds = 15.0)
    {
        // The limit is real time on the steady clock, as the answers come from another process and
        // not from simulated frames.
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end)
        {
            GetServerCommand()->Update();
            manager->Update();
            if (manager->IsAlertOpen())
            {
                // The id and the text are noted before the alert is closed. Each alert adds one
                // entry to both lists, with an empty text when it has no message label.
                alerts.push_back(manager->lastAlertId);
                MenuAlert* alert = manager->GetAlert();
                alertTexts.push_back(alert && alert->message ? alert->message->GetText() : u"");
                manager->CloseAlert();
            }
            // Asked after the alerts are noted, so a condition built on Alerted sees the alert of
            // this very frame.
            if (done())
                return true;
            // The short sleep gives the worker thread and the server time to run instead of
            // spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // One last look, in case the condition came true while the time ran out.
        return done();
    }
    // A frame counts as shown once it is current and the transition has ended, so that the clicks
    // that follow do not fall into a running transition.
    bool Shows(MenuFrame* frame)
    {
        return FramesUntil([&] { return manager->GetCurrentFrame() == frame && !manager->IsTransitionRunning(); });
    }
    // Searches the alerts noted since the list was last cleared, so an earlier alert with the same
    // id also counts.
    bool Alerted(int id) const
    {
        for (int a : alerts)
            if (a == id)
                return true;
        return false;
    }
    // The login choice, then the e-mail form.
    MenuEmailLogin* OpenEmailForm()
    {
        LoginSelection* login = LoginSelection::GetInstance();
        manager->ShowFrame(login, true);
        EXPECT_TRUE(Shows(login));
        login->emailButton->Click();
        EXPECT_TRUE(Shows(GetMenuEmailLogin()));
        return GetMenuEmailLogin();
    }
    void Register(const char16_t* address, const char16_t* password, const char16_t* name)
    {
        MenuEmailLogin* login = OpenEmailForm();
        login->registerButton->Click();
        MenuRegisterMenu* form = GetMenuRegisterMenu();
        ASSERT_TRUE(Shows(form));
        form->addressBox->SetText(address);
        form->passwordBox->SetText(password);
        form->repeatBox->SetText(password);
        form->nameBox->SetText(name);
        // The button is not pressed until it is visible, which can take some frames after the
        // boxes are filled.
        ASSERT_TRUE(FramesUntil([&] { return form->registerButton->visible != 0; }));
        form->registerButton->Click();
    }
    void LogIn(const char16_t* address, const char16_t* password)
    {
        MenuEmailLogin* form = OpenEmailForm();
        form->addressBox->SetText(address);
        form->passwordBox->SetText(password);
        form->loginButton->Click();
    }
    // Asks for the main menu in front, a current user and a settled client together, so a test
    // does not go on while the sign-in still has requests open.
    bool SignedIn()
    {
        return manager->GetCurrentFrame() == MainMenuFrame::GetInstanceIfAny() && GetProfile()->GetCurrentUser() &&
               GetServerCommand()->IsSettled();
    }
    // Starts from the main menu and ends on the login choice. The profile page's own requests are
    // settled first, so that signing out does not cut across them.
    void SignOut()
    {
        MainMenuFrame::GetInstance()->OpenProfile();
        ProfileMenuFrame* profile = ProfileMenuFrame::GetInstance();
        ASSERT_TRUE(Shows(profile));
        ASSERT_TRUE(FramesUntil([] { return GetServerCommand()->IsSettled(); }));
        profile->OnSignOut();
        ASSERT_TRUE(Shows(LoginSelection::GetInstance()));
    }

    // Declared before the server, and so destroyed after it: the process object goes before the
    // folder with its database and log.
    TempDir dir;
    GameServerProcess server;
    MenuManager* manager = nullptr;
    std::vector<int> alerts;
    std::vector<std::u16string> alertTexts;
};
} // namespace

TEST_F(SignInServerTest, RegisteringSigningOutAndLoggingInAgainReachTheSameAccount)
{
    Register(u"tanker@korvane.test", u"steel-rain", u"Tanker");
    ASSERT_TRUE(FramesUntil([&] { return SignedIn(); })) << server.Log();
    // Kept as a plain number, since the user record is gone after signing out.
    const int64_t account = GetProfile()->GetCurrentUser()->id;
    EXPECT_GT(account, 0);
    EXPECT_EQ(std::u16string(GetSettings().options.GetPlayerDisplayName()), u"Tanker");
    EXPECT_FALSE(GetServerCommand()->IsOffline());
    EXPECT_EQ(GetSettings().loginType, 0);
    EXPECT_TRUE(alerts.empty());

    // The profile page: no squad yet.
    SignOut();
    EXPECT_TRUE(GetServerCommand()->IsOffline());
    EXPECT_EQ(GetProfile()->GetCurrentUser(), nullptr);

    LogIn(u"tanker@korvane.test", u"steel-rain");
    ASSERT_TRUE(FramesUntil([&] { return SignedIn(); })) << server.Log();
    EXPECT_EQ(GetProfile()->GetCurrentUser()->id, account) << "the same account";
    EXPECT_EQ(GetProfile()->GetCurrentUser()->userName, u"Tanker");
    // The list is not cleared in this test, so this covers the signing out and the second login as
    // well.
    EXPECT_TRUE(alerts.empty());
}

TEST_F(SignInServerTest, ATakenAddressAndAWrongPasswordEndOfflineWithTheirAlerts)
{
    Register(u"first@korvane.test", u"steel-rain", u"First");
    ASSERT_TRUE(FramesUntil([&] { return SignedIn(); })) << server.Log();
    SignOut();

    // The address is the same but the password and name differ, so the refusal can rest on the
    // address alone.
    Register(u"first@korvane.test", u"other-pass", u"Second");
    ASSERT_TRUE(FramesUntil([&] { return Alerted(MenuRegisterMenu::kTextRegisterFailed); })) << server.Log();
    // The wait above ended with the general alert; the one giving the reason must have been noted
    // by then.
    EXPECT_TRUE(Alerted(TEXT_ADDRESS_TAKEN));
    EXPECT_TRUE(GetServerCommand()->IsOffline());
    EXPECT_EQ(manager->GetCurrentFrame(), GetMenuRegisterMenu()) << "the form stays";
    EXPECT_EQ(GetMenuRegisterMenu()->passwordBox->text[0], 0) << "the password box is emptied";

    // Without this, alerts from the refused registration would still be in the list when the
    // login's are looked up.
    alerts.clear();
    // Leaves the registration form before LogIn goes through the login choice again.
    GetMenuRegisterMenu()->OnFormBack();
    LogIn(u"first@korvane.test", u"wrong-pass");
    ASSERT_TRUE(FramesUntil([&] { return Alerted(MenuEmailLogin::kTextLoginFailed); })) << server.Log();
    EXPECT_TRUE(Alerted(TEXT_LOGIN_REFUSED));
    EXPECT_TRUE(GetServerCommand()->IsOffline());
    EXPECT_EQ(GetMenuEmailLogin()->passwordBox->text[0], 0);
    EXPECT_EQ(GetProfile()->GetCurrentUser(), nullptr);
    // Neither the address nor the password reached the server's log.
    const std::string log = server.Log();
    EXPECT_EQ(log.find("first@korvane.test"), std::string::npos);
    EXPECT_EQ(log.find(MakePasswordDigest(u"wrong-pass")), std::string::npos);
}

TEST_F(SignInServerTest, ASquadCreatedShowsOnTheProfileAfterItsRefreshAndALongTagIsRefused)
{
    Register(u"leader@korvane.test", u"steel-rain", u"Leader");
    ASSERT_TRUE(FramesUntil([&] { return SignedIn(); })) << server.Log();
    MainMenuFrame::GetInstance()->OpenProfile();
    ProfileMenuFrame* profile = ProfileMenuFrame::GetInstance();
    ASSERT_TRUE(Shows(profile));
    ASSERT_TRUE(FramesUntil([] { return GetServerCommand()->IsSettled(); }));
    EXPECT_TRUE(profile->noSquadPanel->visible);

    // Sent directly and not through the page's dialog, so the page has to be told to fetch the
    // squad below.
    RequestCreateSquad("Iron Wolves", "IRON");
    ASSERT_TRUE(FramesUntil([] { return GetServerCommand()->IsSettled(); }));
    profile->RequestSquadRefresh();
    // An idle page alone is not enough: the panel must also be visible, which shows that the new
    // squad has arrived.
    ASSERT_TRUE(FramesUntil([&] { return profile->busy == 0 && GetServerCommand()->IsSettled() && profile->squadPanel->visible; }))
        << server.Log();
    // The label puts the tag in square brackets, so IRON reads [IRON]; the dialog's box takes it
    // without them.
    EXPECT_EQ(std::u16string(profile->squadTag->GetText()), u"[IRON]");
    EXPECT_EQ(std::u16string(profile->squadName->GetText()), u"Iron Wolves");
    ASSERT_TRUE(profile->editSquadButton->visible) << "the founder owns the squad";

    // A five-letter tag: the server refuses it and the client shows the format text.
    profile->OnEditSquad();
    profile->squadTagBox->SetText(u"WOLVES");
    profile->squadMessageBox->SetText(u"");
    // Cleared just before saving, so a match can come only from this attempt.
    alertTexts.clear();
    profile->OnSaveSquad();
    const std::u16string refused = CharToWideTemp(SQUAD_TAG_FORMAT_TEXT);
    // Compares the alert's text and not its id, as the refusal is recognised by its wording.
    const auto shown = [&] {
        for (const std::u16string& text : alertTexts)
            if (text == refused)
                return true;
        return false;
    };
    ASSERT_TRUE(FramesUntil([&] { return shown() && profile->busy == 0; })) << server.Log();
    EXPECT_TRUE(profile->IsSquadDialogShown()) << "the dialog stays for another try";
    EXPECT_EQ(std::u16string(profile->squadMessageBox->GetText()), u" ") << "an empty message is sent as a space";

    // A tag of four letters is kept.
    profile->squadTagBox->SetText(u"WOLF");
    // Emptied again, because the box holds a single space after the refused attempt.
    profile->squadMessageBox->SetText(u"");
    profile->OnSaveSquad();
    ASSERT_TRUE(FramesUntil([&] { return profile->busy == 0 && !profile->IsSquadDialogShown() && GetServerCommand()->IsSettled(); }));
    // Waited for separately, as the label may change some frames after the dialog has closed.
    ASSERT_TRUE(FramesUntil([&] { return std::u16string(profile->squadTag->GetText()) == u"[WOLF]"; })) << server.Log();
}
