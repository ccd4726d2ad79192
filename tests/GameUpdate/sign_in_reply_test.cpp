// The sign-in and player-data jobs over a small loopback responder with fixed replies: the keys each sends,
// how each reads its reply and what it hands the listener; then the profile's own reactions to single calls
// (progression, reward notice, refused login, refresh of the user profile).
#include "ServerTestSupport.h"

#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/ServerRequestParams.h"
#include "SDK/GameUpdate/SessionRequests.h"
#include "SDK/utils/DeviceInfo.h"
#include "SDK/utils/ObfuscationKeys.h"
#include "support/LoopbackHttpServer.h"

#include <string>
#include <vector>

using namespace server_test;

namespace
{
// Plays both the profile's reactions and its inventory listener, and writes their calls into one
// list. Comparing that whole list checks the order of the calls and also that nothing else was
// called.
struct NoticeReactions : ProfileReactions, InvListener
{
    std::vector<std::string> events;
    int loginType = 0;
    int32_t unlocks[PROGRESSION_MISSION_COUNT] = {};
    int32_t checkpoints[PROGRESSION_MISSION_COUNT] = {};
    void ShowAlert(int id) override { events.push_back("alert " + std::to_string(id)); }
    void ShowAlertText(const char* text) override { events.push_back(std::string("alert ") + text); }
    std::string GetText(int id) override { return id == TEXT_LEVEL_REWARD ? "Reward" : ""; }
    // Level 3 gives 3007, which the player-profile test expects in a record whose reply carried no
    // "nxp".
    int32_t GetNeededXpForLevel(int32_t level) override { return level * 1000 + 7; }
    int GetLoginType() override { return loginType; }
    // Leaves mission 0 open with 1 and closes the others. The profile can read these values back
    // through GetMissionUnlock, so the array is working state and not only a record of calls.
    void ResetUnlocks() override
    {
        for (int32_t& value : unlocks)
            value = 0;
        unlocks[0] = 1;
        events.push_back("reset");
    }
    int32_t GetMissionUnlock(int index) override { return unlocks[index]; }
    void SetMissionUnlockEntry(int index, int32_t value) override
    {
        unlocks[index] = value;
        events.push_back("mission " + std::to_string(index) + "=" + std::to_string(value));
    }
    void SetMissionUnlock(int32_t b, int32_t v) override
    {
        events.push_back("unlock " + std::to_string(b) + "=" + std::to_string(v));
    }
    void SetDrillSetStatus(int index, int32_t value) override
    {
        events.push_back("drillsSetsStatus " + std::to_string(index) + "=" + std::to_string(value));
    }
    void SetDrillStatus(int32_t b, int32_t c, int32_t v) override
    {
        events.push_back("drill " + std::to_string(b) + "," + std::to_string(c) + "=" + std::to_string(v));
    }
    void SetTutorialStatus(int index, int32_t value) override
    {
        events.push_back("tutorialsStatus " + std::to_string(index) + "=" + std::to_string(value));
    }
    // Stored without an event, so clearing checkpoints does not show up in the event lists; the
    // progression test reads the array instead.
    void SetMissionCheckpoint(int index, int32_t value) override { checkpoints[index] = value; }
    void SaveSettings() override { events.push_back("saved"); }
    void OnTradeItem(int32_t count) override { events.push_back("trade " + std::to_string(count)); }
};

class SignInReply : public ServerClientTest
{
protected:
    void SetUp() override
    {
        ServerClientTest::SetUp();
        // The responder must be running before its port is read for the address override on the
        // next line.
        ASSERT_TRUE(server.Start());
        SetGameServerAddressOverride(("127.0.0.1:" + std::to_string(server.Port())).c_str());
        // With TLS off, the client talks to the loopback responder in plain HTTP.
        const std::string text = "ServerConfig\n{\n\tuseTls 0\n}\n";
        GetServerConfig()->LoadFromText(text.c_str(), static_cast<int>(text.size()));
        // Comes back as "device_uidA=dev" in the expected request lists.
        GetDeviceInfo().userName = "dev";
        GetServerCommand()->AddConfigListener(&listener);
        GetProfile()->SetReactions(&reactions);
        // The store device name is kept between sign-ins, so one left by an earlier test would
        // otherwise reach this one.
        ResetStoreDeviceNameForTests();
    }
    void TearDown() override
    {
        // The worker has to be finished before the reactions go: the profile outlives this
        // fixture, and a pointer to the member left in it would dangle.
        GetServerCommand()->WaitForWorker();
        GetProfile()->SetReactions(nullptr);
        ResetDeviceInfo();
        ServerClientTest::TearDown();
    }
    // Runs the posted job against the reply and delivers its calls.
    std::vector<std::string> Run(const std::vector<std::string>& reply, int (*post)())
    {
        // The body is set before the post because the worker may fetch it at once, and the call
        // list is emptied so that the result belongs to this post alone.
        server.SetBody(ByteReply(reply));
        listener.calls.clear();
        post();
        ServerCommand* client = GetServerCommand();
        // The request runs on the worker, but its calls reach the listener in Update on this
        // thread. Updating without the wait could find nothing to deliver yet.
        client->WaitForWorker();
        client->Update();
        return Calls();
    }
    // The delivered calls without the offline-mode notices (checked through IsOffline).
    std::vector<std::string> Calls()
    {
        std::vector<std::string> out;
        // In a recorded call the third part is the error code and the fourth the value handed
        // over: "0:0:9:0" is a login refused with 9.
        for (const std::string& call : listener.calls)
            if (call != "0:23:0:0")
                out.push_back(call);
        return out;
    }

    LoopbackHttpServer server;
    RecordingListener listener;
    NoticeReactions reactions;
};

// Writes an address as the decimal number that ends a recorded call, so a delivered pointer can be
// compared as text.
std::string Pointer(const void* p) { return std::to_string(reinterpret_cast<intptr_t>(p)); }
}

TEST_F(SignInReply, SignInRequestsSendTheirKeysInOrderAndReadTheirReplies)
{
    ServerCommand* client = GetServerCommand();
    // Login fields passed as null are left out of the request altogether: only the e-mail,
    // password and device id appear in the list below.
    client->SetLoginData("D", "e@x", nullptr, nullptr, "P", nullptr, nullptr, 0);
    client->SetUserId(int64_t{5});
    EXPECT_EQ(Run({"sessk", "S", "logk", "L"}, &RequestLogin), std::vector<std::string>{"0:0:0:1"});
    EXPECT_EQ(SentPairs(server), (std::vector<std::string>{"ENC=YES", "email=e@x", "password=P", "device_id=D",
                                                           "device_uidA=dev", "scv=7"}));
    EXPECT_EQ(client->GetUserId(), 5) << "no \"id\": the owner id stays";
    EXPECT_TRUE(client->IsLoggedIn());

    // The value tells the two successes apart: 1 for a plain login, 2 when the reply carries
    // "addRegObj".
    EXPECT_EQ(Run({"sessk", "S", "logk", "L", "addRegObj", "1", "id", "44"}, &RequestLogin),
              std::vector<std::string>{"0:0:0:2"});
    EXPECT_EQ(client->GetUserId(), 44);

    EXPECT_EQ(Run({"sessk", "S2", "logk", "L2", "error", "9"}, &RequestLogin), std::vector<std::string>{"0:0:9:0"});
    EXPECT_TRUE(client->IsOffline());
    EXPECT_STREQ(GetSessionKey(), "S2") << "the keys were stored before the failure was seen";

    // The refused login left the client offline; the flag is cleared by hand so that the profile
    // request starts online.
    client->SetOfflineMode(false);
    EXPECT_EQ(Run({"id", "12"}, &RequestUserProfile), std::vector<std::string>{"0:1:0:0"});
    EXPECT_EQ(client->GetUserId(), 44) << "\"id\" without \"username\": (0, null), owner id unchanged";
    // S2 and L2 came with the refused login, so the stored keys really are the ones the next
    // request carries.
    EXPECT_EQ(SentPairs(server), (std::vector<std::string>{"sessk=S2", "logk=L2", "device_uidA=dev", "scv=7"}));

    EXPECT_EQ(Run({"sessk", "S", "logk", "L", "id", "1"}, &RequestRegister), std::vector<std::string>{"0:22:0:1"});
    EXPECT_EQ(Run({"error", "15"}, &RequestRegister), std::vector<std::string>{"0:22:15:0"});
    EXPECT_TRUE(client->IsOffline());
}

TEST_F(SignInReply, TheRefreshSendsEmptyKeysFirstAndTakesErrorMinusOne)
{
    ServerCommand* client = GetServerCommand();
    // Error -1 is passed on to the listener unchanged, yet the client counts as signed in
    // afterwards. Error 7 below reaches the listener too, but leaves no entry in the error list.
    EXPECT_EQ(Run({"error", "-1"}, &RefreshSession), std::vector<std::string>{"0:21:-1:0"});
    // Empty values are still sent as pairs here, unlike the null login fields, which are dropped.
    EXPECT_EQ(SentPairs(server), (std::vector<std::string>{"owner_id=", "sessk=", "logk=", "device_uidA=dev", "scv=7"}));
    EXPECT_TRUE(client->IsLoggedIn());
    EXPECT_EQ(Run({"error", "7"}, &RefreshSession), std::vector<std::string>{"0:21:7:0"});
    // GetLastError is asked only when a status exists; an empty status list passes as well.
    EXPECT_EQ(client->GetCommandStatusCount() > 0 && client->GetLastError(nullptr).hasError, false)
        << "a refused refresh is not reported";
}

TEST_F(SignInReply, AStoreSignInWithLoginTypeOneSendsGameCenterId)
{
    // Has to be set before the sign-in is posted, since the login type decides the key under which
    // the store id travels. The same id also goes out as "device_id".
    reactions.loginType = 1;
    server.SetBody(ByteReply({"sessk", "S", "logk", "L"}));
    EXPECT_EQ(LoginWithStoreIdentity("991", "Eve"), 0);
    // Only the request is examined, so nothing is delivered through Update.
    GetServerCommand()->WaitForWorker();
    EXPECT_EQ(SentPairs(server), (std::vector<std::string>{"ENC=YES", "game_center_id=991", "device_id=991",
                                                           "username=Eve", "device_uidA=dev", "scv=7"}));
}

TEST_F(SignInReply, InventoryAndBuildRepliesRefillTheCachesAndSkipBrokenEntries)
{
    ServerCommand* client = GetServerCommand();
    // The listener receives the address of the client's own list, not a copy. The address stays
    // the same while the contents are refilled, which is why one string serves several replies.
    const std::string items = Pointer(&client->GetDbItems());
    const std::string objects = Pointer(&client->GetDbObjects());
    auto inventory = [] { return InventoryRequests::RequestInventory(); };
    auto builds = [] { return InventoryRequests::RequestObjects(); };

    EXPECT_EQ(Run({"ok", "1"}, inventory), std::vector<std::string>{"1:0:0:" + items});
    EXPECT_EQ(client->GetItemCount(), 0) << "no \"count\": an empty list";
    // Entry 1 has only "id" and "ci", so it is dropped and the later ones move up: entry 2 becomes
    // item 1, with card id 9.
    EXPECT_EQ(Run({"count", "3", "id0", "5", "ci0", "1", "cl0", "2", "cs0", "3", "cq0", "4", "id1", "6", "ci1", "1",
                   "id2", "7", "ci2", "9", "cl2", "1", "cs2", "0", "cq2", "1"},
                  inventory),
              std::vector<std::string>{"1:0:0:" + items});
    ASSERT_EQ(client->GetItemCount(), 2) << "the entry missing keys is skipped";
    EXPECT_EQ(client->GetItem(0)->itemId, 5);
    EXPECT_EQ(client->GetItem(1)->cardId, 9);
    EXPECT_EQ(Run({"count", "1000000"}, inventory), std::vector<std::string>{"1:0:0:" + items})
        << "a count past the reply's pairs reads no further";
    // A refused inventory hands over a null list with error code 0 in the call itself; the real
    // code, 3, is found through GetLastError.
    EXPECT_EQ(Run({"error", "3"}, inventory), std::vector<std::string>{"1:0:0:0"});
    EXPECT_EQ(client->GetLastError(nullptr).errorCode, 3);

    EXPECT_EQ(Run({"count", "2", "id0", "1", "hist_id0", "1", "blob0", "b", "stat0", "s", "id1", "2", "blob1", "c"},
                  builds),
              std::vector<std::string>{"1:6:0:" + objects});
    ASSERT_EQ(client->GetObjectCount(), 1) << "builds missing \"hist_id\" are skipped";
    EXPECT_STREQ(client->GetObject(0)->stat, "s");
    // Differs from the inventory, where a reply without "count" empties the list: here the value
    // is null and the earlier build stays.
    EXPECT_EQ(Run({"count", "0"}, builds), std::vector<std::string>{"1:6:0:0"});
    EXPECT_EQ(client->GetObjectCount(), 1) << "count 0: the list is kept";
}

TEST_F(SignInReply, PlayerProfileAndProgressionReplies)
{
    ServerCommand* client = GetServerCommand();
    client->SetUserId(int64_t{31});
    server.SetBody(ByteReply({"owner_id", "31", "level", "3", "currency_a", "250"}));
    listener.calls.clear();
    PlayerRequests::GetPlayerProfile(-1);
    // Waiting after each post keeps the second request from taking the place of the one SentPairs
    // is about to read.
    client->WaitForWorker();
    EXPECT_EQ(SentPairs(server)[2], "owner_id=31") << "-1 sends the signed-in user's id";
    PlayerRequests::GetPlayerProfile(0);
    client->WaitForWorker();
    EXPECT_EQ(SentPairs(server)[2], "owner_id=0");
    client->Update();
    ASSERT_EQ(listener.calls.size(), 2u);
    // "2:0:0:" is six characters long, so the rest is the record's address in decimal. The
    // listener receives ownership of each record, hence the two deletes.
    DbPlayerProfile* record = reinterpret_cast<DbPlayerProfile*>(std::stoll(listener.calls[0].substr(6)));
    EXPECT_EQ(record->currencyA, 250);
    EXPECT_EQ(record->neededXp, 3007) << "no \"nxp\": the statistics' value";
    delete record;
    delete reinterpret_cast<DbPlayerProfile*>(std::stoll(listener.calls[1].substr(6)));

    listener.calls.clear();
    server.SetBody(ByteReply({"level", "3"}));
    PlayerRequests::GetPlayerProfile(-1);
    client->WaitForWorker();
    client->Update();
    // Counted through Calls, because the client went offline and its notice would otherwise count
    // as a second call.
    ASSERT_EQ(Calls().size(), 1u);
    EXPECT_EQ(Calls()[0].substr(0, 6), "2:0:0:") << "no \"owner_id\": still slot 0";
    record = reinterpret_cast<DbPlayerProfile*>(std::stoll(Calls()[0].substr(6)));
    EXPECT_EQ(record->ownerId, -1);
    EXPECT_TRUE(client->IsOffline());
    client->SetOfflineMode(false);

    record->achievements = nullptr;
    server.SetBody(ByteReply({"ok", "1", "error", "4"}));
    listener.calls.clear();
    PlayerRequests::UpdatePlayerProfile(record);
    // The record is freed while the job may still be running, so the post has to take what it
    // needs before it returns.
    delete record;
    client->WaitForWorker();
    client->Update();
    EXPECT_TRUE(Calls().empty()) << "\"ok\" with \"error\" fails";

    // A key is a letter and up to three numbers: "r" marks a reward, "s" a status, and "x1" is
    // ignored. Reward values are groups split by colons, so "5,6:7" gives (5, 6) and (7, 0).
    // Numbers left out of a key or group become 0.
    EXPECT_EQ(Run({"r3,1", "5,6:7", "s2,14", "2", "x1", "1", "s11,-1,-1", "4"},
                  [] { return PlayerRequests::RequestProgression(); }),
              std::vector<std::string>{"2:10:0:1"});
    // The worker fills these lists, so they are read under the client's data lock, here held until
    // the test ends.
    CriticalSectionLock lock(client->GetDataLock());
    ASSERT_EQ(client->GetOfflineMatchRewards().Length(), 1);
    const DbOfflineMatchReward* reward = client->GetOfflineMatchRewards()[0];
    EXPECT_EQ(reward->key[0], 3);
    EXPECT_EQ(reward->key[1], 1);
    EXPECT_EQ(reward->key[2], 0);
    EXPECT_EQ(reward->groupCount, 2);
    EXPECT_EQ(reward->first[0], 5);
    EXPECT_EQ(reward->first[1], 7);
    EXPECT_EQ(reward->second[0], 6);
    EXPECT_EQ(reward->second[1], 0);
    ASSERT_EQ(client->GetOfflineMatchStatus().Length(), 2);
    const DbOfflineMatchStatus* status = client->GetOfflineMatchStatus()[0];
    EXPECT_EQ(status->kind, 2);
    EXPECT_EQ(status->index, 14);
    EXPECT_EQ(status->subIndex, 0);
    EXPECT_EQ(status->value, 2);
}

// The profile's own reactions, called directly as Update would.
class ProfileReaction : public ServerClientTest
{
protected:
    void SetUp() override
    {
        ServerClientTest::SetUp();
        // Nothing listens there: a request posted online fails at once.
        SetGameServerAddressOverride("127.0.0.1:1");
        profile = GetProfile();
        // The profile is shared between tests, so it is reset before this fixture's reactions are
        // attached. One object is registered in two roles, and TearDown has to undo both.
        profile->ResetForTests();
        profile->SetReactions(&reactions);
        profile->AddInvListener(&reactions);
    }
    void TearDown() override
    {
        GetServerCommand()->WaitForWorker();
        profile->RemoveInvListener(&reactions);
        profile->SetReactions(nullptr);
        profile->ResetForTests();
        ServerClientTest::TearDown();
    }
    // Stands in for a progression download: it fills the client's list directly and then makes the
    // call Update would deliver. Old entries are cleared first, or an earlier case would be
    // applied again.
    void Progression(const std::vector<DbOfflineMatchStatus>& entries)
    {
        ServerCommand* client = GetServerCommand();
        PlayerRequests::ClearOfflineMatchStatus();
        for (const DbOfflineMatchStatus& entry : entries)
            client->GetOfflineMatchStatus().Add(new DbOfflineMatchStatus(entry));
        // Emptied only after the list is filled, so the events come from the profile's reaction
        // alone.
        reactions.events.clear();
        profile->OnOfflineMatchStatus(0, 1);
    }
    Profile* profile = nullptr;
    NoticeReactions reactions;
};

TEST_F(ProfileReaction, ProgressionEntriesChangeOnlyWhatTheirNumbersName)
{
    // Entries are kind, index, sub-index and value. In kind 11, sub-index -1 names a whole drill
    // set counted from 1 (index 1 is set 0), otherwise a single drill. In kind 15, a negative
    // index is a tutorial (-4 is 4), while 9 is an unlock. Kind 2 is a mission, and finishing 5
    // opens 6 too; 127 is the last, so nothing follows it.
    const struct
    {
        DbOfflineMatchStatus entry;
        std::vector<std::string> changes;
    } cases[] = {
        {{11, 0, -1, 5}, {}},
        {{11, 201, -1, 5}, {}},
        {{11, 1, -1, 5}, {"drillsSetsStatus 0=5"}},
        {{11, 3, 2, 5}, {"drill 3,2=5"}},
        {{11, -3, 2, 5}, {}},
        {{15, -4, 0, 6}, {"tutorialsStatus 4=6"}},
        {{15, -5, 0, 6}, {}},
        {{15, 9, 0, 6}, {"unlock 9=6"}},
        {{2, 127, 0, 1}, {"mission 127=1"}},
        {{2, 5, 0, 1}, {"mission 5=1", "mission 6=1"}},
        {{2, 128, 0, 1}, {}},
        {{7, 1, 1, 1}, {}},
    };
    for (const auto& c : cases)
    {
        Progression({c.entry});
        // Even an entry that changes nothing is framed by the reset and the save.
        std::vector<std::string> expected = {"reset"};
        expected.insert(expected.end(), c.changes.begin(), c.changes.end());
        expected.push_back("saved");
        EXPECT_EQ(reactions.events, expected) << c.entry.kind << "," << c.entry.index << "," << c.entry.subIndex;
    }
    // A starting value other than 0 shows which checkpoints are cleared. After an empty
    // progression only mission 0 is open, so it alone keeps its 9.
    for (int32_t& checkpoint : reactions.checkpoints)
        checkpoint = 9;
    Progression({});
    EXPECT_EQ(reactions.checkpoints[0], 9) << "the first mission stays open";
    for (int m = 1; m < PROGRESSION_MISSION_COUNT; ++m)
        EXPECT_EQ(reactions.checkpoints[m], 0) << m;
}

TEST_F(ProfileReaction, NoticesLoginsAndRefreshes)
{
    ServerCommand* client = GetServerCommand();
    client->m_rewardNotice = true;
    profile->OnGenericInfo(0, 1);
    EXPECT_TRUE(reactions.events.empty()) << "no player record: no reward notice";
    DbPlayerProfile* record = new DbPlayerProfile();
    record->level = 7;
    client->SetOfflineMode(true);
    // The profile takes the record over; the test must not delete it.
    profile->OnPlayerProfile(0, reinterpret_cast<intptr_t>(record));
    profile->OnGenericInfo(0, 1);
    // Level 7 gives a reward of 700, and the word comes from GetText.
    EXPECT_EQ(reactions.events, std::vector<std::string>{"alert Reward 700$ !"});
    client->m_rewardNotice = false;

    reactions.events.clear();
    // One item is in the list for both calls, yet a value of 0 still reports a count of 0.
    client->GetTradeItems().Add(new DbItem());
    profile->OnTradeItem(0, 0);
    profile->OnTradeItem(0, 1);
    EXPECT_EQ(reactions.events, (std::vector<std::string>{"trade 0", "trade 1"}));

    reactions.events.clear();
    client->SetOfflineMode(false);
    // Set by hand so that the refused login can be seen to clear it.
    profile->SetLoginInProgress(true);
    profile->OnLogin(14, 0);
    EXPECT_EQ(reactions.events, std::vector<std::string>{"alert 1635"});
    EXPECT_TRUE(client->IsOffline());
    EXPECT_FALSE(profile->IsLoginInProgress());
    EXPECT_FALSE(profile->IsProgressionPending());

    profile->RefreshUserProfile();
    EXPECT_FALSE(profile->IsSkipPlayerProfileOnce()) << "offline: the flag stays clear";
    client->SetOfflineMode(false);
    profile->RefreshUserProfile();
    EXPECT_TRUE(profile->IsSkipPlayerProfileOnce());
}

TEST_F(SignInReply, BuildRequestsCarryTheirOwnValuesAndCopiedCards)
{
    // The stub collects the requests in place of the responder. They are taken out before it is
    // removed again.
    InstallServerStub();
    ServerCommand* client = GetServerCommand();
    client->SetUserId(int64_t{9});
    {
        // The caller's lists and records go away right after posting: the jobs read their own copies.
        Array<DbItem*> first, second;
        // Card id 3, item id 41, level 1, seed 2, quality 0, as the keys sent below show.
        first.Add(new DbItem{3, 41, 1, 2, 0, 1});
        second.Add(new DbItem{4, 42, 2, 3, 1, 1});
        second.Add(new DbItem{5, 43, 3, 4, 2, 1});
        // The second argument travels as "ts" and the fourth as "tl", so swapping the two still
        // compiles and sends the wrong build.
        InventoryRequests::RequestBuildObject(&first, 5, nullptr, 2, 100);
        InventoryRequests::RequestBuildObject(&second, 6, "p", 3, 200);
        for (Array<DbItem*>* list : {&first, &second})
        {
            for (int i = 0; i < list->Length(); ++i)
                delete (*list)[i];
            list->Clear();
        }
    }
    const int32_t ids[3] = {7, 8, 9};
    InventoryRequests::RequestDeleteItems(ids, 3);
    const std::vector<StubRequest> sent = TakeStubRequests();
    UninstallServerStub();
    ASSERT_EQ(sent.size(), 3u);
    auto keys = [](const StubRequest& request) {
        std::vector<std::string> out;
        for (const auto& pair : request.pairs)
            out.push_back(pair.first + "=" + pair.second);
        return out;
    };
    // The keys are empty because nobody signed in, while "owner_id" comes from SetUserId. "count"
    // is the number of cards, whose key suffixes start at 0.
    EXPECT_EQ(keys(sent[0]), (std::vector<std::string>{"sessk=", "logk=", "owner_id=9", "count=1", "tl=2", "ts=5",
                                                       "price=100", "id0=41", "card_id0=3", "card_level0=1",
                                                       "card_seed0=2", "card_quality0=0", "device_uidA=dev",
                                                       "scv=7"}))
        << "no paint: no \"tts\"";
    EXPECT_EQ(sent[1].Get("ts"), "6");
    EXPECT_EQ(sent[1].Get("tl"), "3");
    EXPECT_EQ(sent[1].Get("tts"), "p");
    EXPECT_EQ(sent[1].Get("price"), "200");
    EXPECT_EQ(sent[1].Get("card_id1"), "5");
    EXPECT_EQ(keys(sent[2]), (std::vector<std::string>{"sessk=", "logk=", "count=3", "id0=7", "id1=8", "id2=9",
                                                       "owner_id=9", "device_uidA=dev", "scv=7"}));
}

TEST_F(SignInReply, AFailedFirstBuildIsReportedUnderItsOwnLabel)
{
    server.SetBody(ByteReply({"error", "9"}));
    // The null second argument adds no pair to the request.
    EXPECT_TRUE(InventoryRequests::AddInitialObject("b", nullptr));
    GetServerCommand()->WaitForWorker();
    // Read before Update hands the error on (which empties its message).
    const CommandStatus status = GetServerCommand()->GetLastError(nullptr);
    EXPECT_EQ(status.errorCode, 9);
    EXPECT_NE(std::string(status.message).find("add_initial_object"), std::string::npos) << status.message;
    EXPECT_EQ(SentPairs(server), (std::vector<std::string>{"sessk=", "logk=", "blob=b", "owner_id=0",
                                                           "device_uidA=dev", "scv=7"}));
}
