// Signing in against our own game server (build/bin/korvane-gameserver, a process on 127.0.0.1) with the
// player profile as the client's listener: registration, e-mail and store logins, the session refresh, and
// the download chain that follows each (user profile, player profile, inventory, builds, progression).
#include "ServerTestSupport.h"

#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/SessionRequests.h"
#include "support/BuildDir.h"
#include "support/GameServerProcess.h"
#include "support/TempDir.h"

#include <fstream>
#include <string>
#include <vector>

using namespace server_test;

namespace
{
// Every reaction and observer call, in order.
struct Recorder : ProfileReactions, InvListener, ServerDebugEvents
{
    // Reactions and listener calls share this list, so their order relative to each other can be
    // compared. The names of sent commands are kept apart in their own list.
    std::vector<std::string> events;
    std::vector<std::string> commands;
    int loginType = 0;
    int32_t unlocks[PROGRESSION_MISSION_COUNT] = {};
    bool saved = false;

    void ShowAlert(int id) override { events.push_back("alert " + std::to_string(id)); }
    void ShowAlertText(const char* text) override { events.push_back(std::string("alert ") + text); }
    // The record is only lent for the call, so its level is copied into the event text.
    void TakePlayerProfile(const DbPlayerProfile& record) override
    {
        events.push_back("statistics " + std::to_string(record.level));
    }
    void ShowMainMenu(bool history) override { events.push_back(history ? "main menu" : "main menu, no history"); }
    void ShowEmailLogin() override { events.push_back("e-mail login"); }
    int GetLoginType() override { return loginType; }
    // Mission 0 starts open with 1; the profile then writes the downloaded progression over this
    // state.
    void ResetUnlocks() override
    {
        for (int32_t& value : unlocks)
            value = 0;
        unlocks[0] = 1;
    }
    int32_t GetMissionUnlock(int index) override { return unlocks[index]; }
    void SetMissionUnlockEntry(int index, int32_t value) override { unlocks[index] = value; }
    void SaveSettings() override
    {
        saved = true;
        // The last event of a full sign-in, since progression ends the download chain. Most waits
        // below look for it.
        events.push_back("settings saved");
    }

    void OnLoggedIn() override { events.push_back("logged in"); }
    void OnPlayerProfile() override { events.push_back("player profile"); }
    void OnInventory() override { events.push_back("inventory"); }
    void OnObjects() override { events.push_back("objects"); }

    void OnCommandSent(const char* name) override { commands.push_back(name); }
    void OnCommandFinished() override {}
};

class SignInRun : public ServerClientTest
{
protected:
    void SetUp() override
    {
        ServerClientTest::SetUp();
        // The temporary stream closes at the end of this statement, so the seed file is complete
        // before the server reads it. "card 3 1 11 2" is card id 3, level 1, seed 11, quality 2,
        // and shows up in ItemRows as ":3:1:11:2".
        std::ofstream(folder.Folder() + "catalogue.txt")
            << "# starter cards and build\ncard 3 1 11 2\ncard 7 2 12 0\nbuild body 1\nprogression s2,0 2\n";
        // A failed start leaves SetUp here, before the profile is assigned.
        ASSERT_TRUE(server.Start(BuildDir(), folder.Folder() + "game.db", folder.Folder() + "server.log", 0,
                                 {"--test", "--seed", folder.Folder() + "catalogue.txt"}))
            << server.Log();
        UseLocalGameServer(server.Address());
        profile = GetProfile();
        // The profile and the client outlive this fixture, so state left by an earlier test is
        // dropped before the recorder is attached.
        profile->ResetForTests();
        profile->SetReactions(&recorder);
        profile->AddInvListener(&recorder);
        GetServerCommand()->SetDebugEvents(&recorder);
        ResetStoreDeviceNameForTests();
    }

    void TearDown() override
    {
        // A job still running could call into the recorder, which goes away with the fixture; the
        // worker is finished before anything is detached.
        GetServerCommand()->WaitForWorker();
        if (profile) // null when the server did not start
        {
            profile->RemoveInvListener(&recorder);
            profile->SetReactions(nullptr);
            profile->ResetForTests();
        }
        ServerClientTest::TearDown();
    }

    // Frames until the event shows (bounded).
    bool FramesUntil(const std::string& event, double seconds = 15)
    {
        // Update delivers the recorded calls, so it has to run on every turn of the wait. Older
        // events match as well: clear the list before waiting for the same event a second time.
        ServerCommand* client = GetServerCommand();
        return Until([&] {
            client->Update();
            for (const std::string& e : recorder.events)
                if (e == event)
                    return true;
            return false;
        }, seconds);
    }

    // Frames until every posted job ran and every call was delivered.
    void Settle()
    {
        ServerCommand* client = GetServerCommand();
        // A delivered call can post the next request, so one wait and one Update are not enough
        // for a chain. After 400 rounds the loop gives up without reporting it, and the checks
        // that follow have to notice.
        for (int i = 0; i < 400; ++i)
        {
            client->WaitForWorker();
            client->Update();
            if (client->IsWorkerIdle() && client->GetQueuedJobCount() == 0)
            {
                // The last job may have finished after the Update above, leaving its calls
                // undelivered. Delivering them can post a new job, so idleness is checked once
                // more before returning.
                client->Update();
                if (client->IsWorkerIdle() && client->GetQueuedJobCount() == 0)
                    return;
            }
        }
    }

    std::vector<std::string> ItemRows()
    {
        ServerCommand* client = GetServerCommand();
        // The worker may refill the item list, so the rows are copied out under the data lock.
        CriticalSectionLock lock(client->GetDataLock());
        std::vector<std::string> rows;
        for (int i = 0; i < client->GetItemCount(); ++i)
        {
            const DbItem* item = client->GetItem(i);
            // Each row reads itemId:cardId:level:seed:quality. The server assigns the item id; it
            // comes first so that a test can cut it off at the first colon.
            rows.push_back(std::to_string(item->itemId) + ":" + std::to_string(item->cardId) + ":" +
                           std::to_string(item->level) + ":" + std::to_string(item->seed) + ":" +
                           std::to_string(item->quality));
        }
        return rows;
    }

    // The digest takes the password's place as it stands; nothing here hashes it. The device id is
    // the same for each player, so accounts differ by address alone.
    void SetEmail(const char* email, const char* digest)
    {
        GetServerCommand()->SetLoginData("device-1", email, nullptr, nullptr, digest, nullptr, nullptr, 0);
    }

    // Members are destroyed in reverse order, so the folder holding the database and the log
    // outlives the server that writes them.
    TempDir folder;
    GameServerProcess server;
    Recorder recorder;
    Profile* profile = nullptr;
};
}

TEST_F(SignInRun, RegistrationDownloadsTheWholeChainInOrderAndTheCachesMatchTheServer)
{
    SetEmail("ann@example.org", "0123456789abcdef0123456789abcdef");
    // 0 means the request was posted, not that it succeeded; the outcome arrives later through
    // Update. A request that has to queue returns -2, as the last test shows.
    EXPECT_EQ(RequestRegister(), 0);
    ASSERT_TRUE(FramesUntil("settings saved")) << server.Log();
    Settle();
    // Only the registration is posted by the test. The profile sends the other five as the replies
    // come in.
    EXPECT_EQ(recorder.commands, (std::vector<std::string>{"REGISTER", "GET_PROFILE", "GET_USER_STATS",
                                                           "GET_INVENORY", "GET_OBJECTS", "GET PROGRESSION"}));
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"logged in", "player profile", "statistics 1", "inventory",
                                                          "objects", "settings saved"}));
    ServerCommand* client = GetServerCommand();
    EXPECT_FALSE(client->IsOffline());
    EXPECT_TRUE(client->IsOnline());
    ASSERT_NE(profile->GetCurrentUser(), nullptr);
    // The server names the player after the part of the address in front of the @.
    EXPECT_EQ(profile->GetCurrentUser()->userName, u"ann");
    EXPECT_EQ(profile->GetCurrentUser()->id, client->GetUserId());
    ASSERT_NE(profile->GetPlayerProfile(), nullptr);
    EXPECT_EQ(profile->GetPlayerProfile()->ownerId, client->GetUserId());
    EXPECT_TRUE(profile->AreObjectsDownloaded());
    EXPECT_FALSE(profile->IsProgressionPending());
    const std::vector<std::string> items = ItemRows();
    ASSERT_EQ(items.size(), 2u);
    // The part from the first colon on leaves out the item id, which the seed file does not set.
    EXPECT_EQ(items[0].substr(items[0].find(':')), ":3:1:11:2");
    EXPECT_EQ(items[1].substr(items[1].find(':')), ":7:2:12:0");
    {
        CriticalSectionLock lock(client->GetDataLock());
        ASSERT_EQ(client->GetObjectCount(), 1);
        EXPECT_STREQ(client->GetObject(0)->blob, "body 1");
        // A build that replaces no other is its own history: both ids are equal.
        EXPECT_EQ(client->GetObject(0)->historyId, client->GetObject(0)->id);
    }
    EXPECT_EQ(recorder.unlocks[0], 2) << "the progression entry s2,0 = 2";
    EXPECT_EQ(recorder.unlocks[1], 1) << "and the next mission opened";
    const std::string keys = GetSessionKey();
    EXPECT_EQ(keys.size(), 32u);

    // The same address again: taken (15), offline, the records dropped.
    recorder.events.clear();
    // A different digest, so the refusal depends on the address and not on the password.
    SetEmail("ann@example.org", "ffff");
    EXPECT_EQ(RequestRegister(), 0);
    ASSERT_TRUE(FramesUntil("alert 1637"));
    Settle();
    EXPECT_TRUE(client->IsOffline());
    EXPECT_EQ(profile->GetCurrentUser(), nullptr);
    EXPECT_EQ(profile->GetPlayerProfile(), nullptr);

    // After a crash and a restart the same address and digest find the same cards and builds.
    server.Kill();
    ASSERT_TRUE(server.Restart()) << server.Log();
    recorder.events.clear();
    recorder.commands.clear();
    // Without this, cards left in the cache could pass for a fresh download in the row comparison
    // below.
    client->ClearItems();
    SetEmail("ann@example.org", "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(RequestLogin(), 0);
    // Holds until the reply is delivered; no Update has run yet, so this check does not depend on
    // the server's speed.
    EXPECT_TRUE(profile->IsLoginInProgress());
    ASSERT_TRUE(FramesUntil("settings saved")) << server.Log();
    Settle();
    EXPECT_FALSE(profile->IsLoginInProgress());
    // Whole rows are compared, so the item ids must also have survived the restart.
    EXPECT_EQ(ItemRows(), items);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"player profile", "statistics 1", "inventory", "objects",
                                                          "settings saved"}))
        << "a login without \"addRegObj\" tells no one OnLoggedIn";
}

TEST_F(SignInRun, AWrongDigestOrUnknownAddressIsRefusedWithTheAlertAndNothingMore)
{
    SetEmail("bob@example.org", "aaaa");
    EXPECT_EQ(RequestRegister(), 0);
    ASSERT_TRUE(FramesUntil("settings saved"));
    Settle();
    // A known address with a wrong digest and an unknown address must look the same to the player.
    // The second round begins offline after the first, and its login is still sent.
    for (const char* email : {"bob@example.org", "nobody@example.org"})
    {
        recorder.events.clear();
        recorder.commands.clear();
        SetEmail(email, "bbbb");
        EXPECT_EQ(RequestLogin(), 0);
        ASSERT_TRUE(FramesUntil("alert 1635")) << email;
        Settle();
        EXPECT_EQ(recorder.events, std::vector<std::string>{"alert 1635"}) << email;
        // The chain hangs on a successful login, so no download follows a refusal.
        EXPECT_EQ(recorder.commands, std::vector<std::string>{"LOGIN"}) << email;
        EXPECT_TRUE(GetServerCommand()->IsOffline());
        EXPECT_FALSE(profile->IsLoginInProgress());
        EXPECT_FALSE(profile->IsProgressionPending());
    }
}

TEST_F(SignInRun, ASessionRefreshSignsInWithoutProgressionAndLostKeysGoBackToTheLogin)
{
    ServerCommand* client = GetServerCommand();
    EXPECT_EQ(RefreshSession(), 0) << "\"sessk\" and \"logk\" go empty before any sign-in";
    // Any event ends this wait, so a wrong reaction fails the comparison below at once instead of
    // running into the time limit.
    ASSERT_TRUE(Until([&] {
        client->Update();
        return !recorder.events.empty();
    }, 10));
    EXPECT_EQ(recorder.events, std::vector<std::string>{"e-mail login"}) << "lost keys (7): the e-mail login again";
    EXPECT_TRUE(client->IsOffline());

    // The lost keys left the client offline; it is put back online by hand before registering.
    client->SetOfflineMode(false);
    SetEmail("cy@example.org", "cccc");
    EXPECT_EQ(RequestRegister(), 0);
    ASSERT_TRUE(FramesUntil("settings saved"));
    Settle();
    const int64_t owner = client->GetUserId();

    recorder.events.clear();
    recorder.commands.clear();
    // Removes the owner id but leaves the session keys, so the id checked below can only have come
    // back with the refresh.
    client->SetUserId(nullptr);
    EXPECT_EQ(RefreshSession(), 0);
    // "objects" is the last event here: a refresh asks for no progression, and waiting for
    // "settings saved" would run out of time.
    ASSERT_TRUE(FramesUntil("objects"));
    Settle();
    EXPECT_EQ(recorder.commands,
              (std::vector<std::string>{"CHECK_KEYS", "GET_PROFILE", "GET_USER_STATS", "GET_INVENORY", "GET_OBJECTS"}))
        << "a refresh posts no progression";
    EXPECT_EQ(client->GetUserId(), owner);
    EXPECT_TRUE(client->IsOnline());

    // No server at all: 255, offline, the main menu when the menus are up.
    server.Kill();
    recorder.events.clear();
    // Posting succeeds even without a server; the failure shows only when the job has run.
    EXPECT_EQ(RefreshSession(), 0);
    Settle();
    EXPECT_TRUE(client->IsOffline()) << "no reply (255): offline";
    EXPECT_TRUE(recorder.events.empty()) << "outside the menu screen nothing is shown";
}

TEST_F(SignInRun, AStoreIdentityMakesItsAccountOnceAndSendsItsIdAsGameCenterId)
{
    // Login type 1 sends the store id as the game center id, and the same id also serves as the
    // device id.
    recorder.loginType = 1;
    EXPECT_EQ(LoginWithStoreIdentity("76561", "Dana"), 0);
    ASSERT_TRUE(FramesUntil("settings saved")) << server.Log();
    Settle();
    EXPECT_EQ(recorder.events.front(), "logged in") << "a first store sign-in answers \"addRegObj\"";
    EXPECT_STREQ(GetServerCommand()->GetGameCenterId(), "76561");
    EXPECT_STREQ(GetServerCommand()->GetDeviceId(), "76561");
    ASSERT_NE(profile->GetCurrentUser(), nullptr);
    EXPECT_EQ(profile->GetCurrentUser()->userName, u"Dana");
    const int64_t owner = GetServerCommand()->GetUserId();

    recorder.events.clear();
    EXPECT_EQ(LoginWithStoreIdentity("76561", "Dana"), 0);
    ASSERT_TRUE(FramesUntil("settings saved"));
    Settle();
    EXPECT_EQ(recorder.events.front(), "player profile") << "the account exists now: no OnLoggedIn";
    // The same owner id shows that the second sign-in found the first account and did not make
    // another.
    EXPECT_EQ(GetServerCommand()->GetUserId(), owner);
    EXPECT_STREQ(GetServerCommand()->GetDeviceId(), "76561") << "the device name is built once per run";
}

TEST_F(SignInRun, BuildsAndCardsChangeOnlyForTheirOwner)
{
    ServerCommand* client = GetServerCommand();
    SetEmail("fay@example.org", "f1f1");
    EXPECT_EQ(RequestRegister(), 0);
    ASSERT_TRUE(FramesUntil("settings saved")) << server.Log();
    Settle();
    const std::vector<std::string> fayCards = ItemRows();
    ASSERT_EQ(fayCards.size(), 2u);
    // The conversion stops at the first colon, which leaves the item id.
    const int32_t fayCard = std::stoi(fayCards[0]);

    // A first build uploaded, then both listed; a sale credits its price (the reply's "curr") and hides it,
    // the buy-back brings it back, the history keeps both.
    recorder.events.clear();
    EXPECT_TRUE(InventoryRequests::AddInitialObject("body 2", "m"));
    // Queued behind the upload without waiting; jobs run in the order they were posted, so this
    // list already contains the new build.
    InventoryRequests::RequestObjects();
    ASSERT_TRUE(FramesUntil("objects"));
    Settle();
    int32_t sold = 0;
    {
        CriticalSectionLock lock(client->GetDataLock());
        ASSERT_EQ(client->GetObjectCount(), 2);
        EXPECT_STREQ(client->GetObject(1)->blob, "body 2");
        EXPECT_STREQ(client->GetObject(1)->mag, "m");
        // Build 0 is the starter build, "body 1"; the uploaded one comes second.
        sold = client->GetObject(0)->id;
    }
    // Static so that the handler can reach it without a capture and so that it stays valid after
    // the test. -1 means no balance has been reported yet.
    static int32_t currency = -1;
    client->SetCurrencyHandler([](int32_t value) { currency = value; });
    InventoryRequests::RequestSellObject(sold, 250);
    InventoryRequests::RequestObjects();
    Settle();
    EXPECT_EQ(currency, 250);
    EXPECT_EQ(client->GetObjectCount(), 1);
    // The remaining build, "body 2", is offered for 5000000 but credits 100000, which makes 100250
    // in total.
    InventoryRequests::RequestSellObject(client->GetObject(0)->id, 5000000);
    Settle();
    EXPECT_EQ(currency, 250 + 100000) << "a sale credits at most its cap";
    // Written while the build is sold. The buy-back and the lists are queued after it, so the last
    // list has to show the new statistics.
    EXPECT_TRUE(PlayerRequests::UpdateTankStats(sold, "kills 3"));
    InventoryRequests::RequestBuyBack(sold);
    InventoryRequests::RequestObjectsHistory();
    InventoryRequests::RequestObjects();
    Settle();
    // Only the starter build was bought back; "body 2" stays sold and appears in the history
    // alone.
    EXPECT_EQ(client->GetObjectCount(), 1);
    EXPECT_EQ(client->GetObject(0)->id, sold);
    EXPECT_STREQ(client->GetObject(0)->stat, "kills 3") << "the statistics are kept with the build";
    EXPECT_EQ(client->GetObjectsHistory().Length(), 2);

    // Another player cannot delete Fay's card or read her build; the refused request changes nothing.
    SetEmail("gus@example.org", "g1g1");
    EXPECT_EQ(RequestRegister(), 0);
    // Clearing after the post loses nothing, because events are recorded only when Update runs. It
    // removes Fay's "settings saved", which would end the wait at once.
    recorder.events.clear();
    ASSERT_TRUE(FramesUntil("settings saved")) << server.Log();
    Settle();
    const int32_t gusCard = std::stoi(ItemRows()[0]);
    // Gus's own card comes first, so a server that deleted cards one by one would already have
    // removed it before refusing Fay's.
    const int32_t ids[2] = {gusCard, fayCard};
    InventoryRequests::RequestDeleteItems(ids, 2);
    Settle();
    EXPECT_EQ(client->GetLastError(nullptr).errorCode, 4);
    InventoryRequests::RequestGetObject(sold);
    Settle();
    EXPECT_EQ(client->GetLastError(nullptr).errorCode, 4);
    // The cache does not show what the server holds after a refusal, so the inventory is
    // downloaded again before counting.
    profile->RequestInventory();
    Settle();
    EXPECT_EQ(ItemRows().size(), 2u) << "Gus's own card was not deleted either";
    // A count of 1 passes only the first id, Gus's own card, and takes him from two cards to one.
    InventoryRequests::RequestDeleteItems(ids, 1);
    profile->RequestInventory();
    Settle();
    EXPECT_EQ(ItemRows().size(), 1u);
}

TEST_F(SignInRun, AServerKilledDuringTheChainLeavesTheQueueRunningAndALaterSignInCompletes)
{
    ServerCommand* client = GetServerCommand();
    // Holds the server's answers back, which leaves time to kill it between a request and its
    // reply. Needs curl on the machine.
    const std::string admin = "curl -s --max-time 5 'http://" + server.Address() + "/korvane/admin?delay=800' >/dev/null";
    ASSERT_EQ(system(admin.c_str()), 0);
    SetEmail("hal@example.org", "h1h1");
    EXPECT_EQ(RequestRegister(), 0);
    // The user profile request reached the server; its answer waits: the server dies meanwhile.
    ASSERT_TRUE(FramesUntil("logged in"));
    // Watches the server's log and does not call Update, so the client is left alone while its
    // request waits.
    ASSERT_TRUE(Until([&] { return server.Log().find("command 11:") != std::string::npos; }, 10)) << server.Log();
    EXPECT_EQ(InventoryRequests::RequestObjectsHistory(), -2) << "queued behind the user profile";
    server.Kill();
    Settle();
    int noReply = 0;
    for (int i = 0; i < client->GetCommandStatusCount(); ++i)
        noReply += client->GetCommandStatus(i).errorCode == SERVER_ERROR_NO_REPLY;
    EXPECT_EQ(noReply, 2) << "the user profile and the queued history both ran and found no server";
    EXPECT_EQ(profile->GetCurrentUser(), nullptr) << "the chain stopped at the user profile";

    ASSERT_TRUE(server.Restart()) << server.Log();
    recorder.events.clear();
    recorder.commands.clear();
    // Uses the address and digest set before the crash; login data outlasts both the failure and
    // the offline state.
    EXPECT_EQ(RequestLogin(), 0);
    ASSERT_TRUE(FramesUntil("settings saved", 20)) << server.Log();
    Settle();
    ASSERT_NE(profile->GetCurrentUser(), nullptr);
    EXPECT_EQ(profile->GetCurrentUser()->userName, u"hal");
    // Both starter cards arrive, although the first chain broke off before the inventory was
    // requested.
    EXPECT_EQ(ItemRows().size(), 2u);
}
