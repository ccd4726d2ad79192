// The squad and friend jobs over a small loopback responder with fixed replies: the keys each sends, how the
// lists are read (broken entries skipped, counts bounded by the reply), what reaches the profile and in which
// order, and the failures that carry their own text.
#include "ServerTestSupport.h"

#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/SocialSquadrons.h"
#include "SDK/utils/DeviceInfo.h"

#include <string>
#include <vector>

using namespace server_test;

namespace
{
// Records every call as the shared recorder does and hands the list and record calls on to the profile, which
// owns what they carry (only the first registered listener is called).
struct ForwardingListener : RecordingListener
{
    void OnSquadInfo(int32_t code, intptr_t data) override
    {
        // Recorded before the profile sees it, as four numbers joined by colons: code 0 gives
        // "0:4:0:0", which Run shortens to "0:4:0".
        Record(0, 4, code, 0);
        GetProfile()->OnSquadInfo(code, data);
    }
    void OnUpdateSquadTag(int32_t code, intptr_t data) override
    {
        Record(0, 3, code, 0);
        GetProfile()->OnUpdateSquadTag(code, data);
    }
    void OnSquadList(int32_t code, intptr_t data) override
    {
        // Here data is a pointer to the list and differs from run to run, so just its presence is
        // logged: 1 for a list, 0 for null.
        Record(0, 5, code, data ? 1 : 0);
        GetProfile()->OnSquadList(code, data);
    }
    void OnSquadListTotal(int32_t code, intptr_t data) override
    {
        Record(0, 6, code, data);
        GetProfile()->OnSquadListTotal(code, data);
    }
    void OnSquadMembersTotal(int32_t code, intptr_t data) override
    {
        Record(0, 7, code, data);
        GetProfile()->OnSquadMembersTotal(code, data);
    }
    void OnSquadMembers(int32_t code, intptr_t data) override
    {
        Record(0, 9, code, data ? 1 : 0);
        GetProfile()->OnSquadMembers(code, data);
    }
};

class SquadRequests : public ServerClientTest
{
protected:
    void SetUp() override
    {
        ServerClientTest::SetUp();
        ASSERT_TRUE(server.Start());
        SetGameServerAddressOverride(("127.0.0.1:" + std::to_string(server.Port())).c_str());
        const std::string text = "ServerConfig\n{\n\tuseTls 0\n}\n";
        GetServerConfig()->LoadFromText(text.c_str(), static_cast<int>(text.size()));
        // These fixed values come back in the expected pairs: the name as "device_uidA=dev", the
        // id 5 as "userId=5". This fixture sets no session or login key, hence the bare "sessk="
        // and "logk=".
        GetDeviceInfo().userName = "dev";
        GetProfile()->ResetForTests();
        // The profile has to leave before the recorder joins: if it stayed first in line it would
        // take the calls itself and listener.calls would remain empty.
        GetServerCommand()->RemoveConfigListener(GetProfile());
        GetServerCommand()->AddConfigListener(&listener);
        GetServerCommand()->SetUserId(int64_t{5});
    }
    void TearDown() override
    {
        // The worker must be idle before the listener goes, since the listener dies with the
        // fixture and a late job would meet a half-reset client.
        GetServerCommand()->WaitForWorker();
        GetServerCommand()->RemoveConfigListener(&listener);
        GetProfile()->ResetForTests();
        ResetDeviceInfo();
        ServerClientTest::TearDown();
    }
    // Runs one posted job against the reply and delivers its calls (slots only: list pointers vary).
    std::vector<std::string> Run(const std::vector<std::string>& reply, const std::function<int()>& post)
    {
        server.SetBody(ByteReply(reply));
        listener.calls.clear();
        post();
        ServerCommand* client = GetServerCommand();
        // The job runs on the worker, but the listener is called from Update on this thread.
        // Waiting first makes sure the job's outcome is there, so one Update delivers it.
        client->WaitForWorker();
        errorText = LastErrorText();
        client->Update();
        std::vector<std::string> slots;
        // The exact call "0:23:0:0" is left out of the result; the same slot with another code or
        // data would be kept. The rest lose their last field: "0:6:0:40" becomes "0:6:0".
        for (const std::string& call : listener.calls)
            if (call != "0:23:0:0")
                slots.push_back(call.substr(0, call.rfind(':')));
        return slots;
    }
    std::string LastErrorText()
    {
        CommandStatus status;
        return GetServerCommand()->GetNewestCommandStatus(&status) ? status.message : "";
    }

    LoopbackHttpServer server;
    ForwardingListener listener;
    std::string errorText; // the newest status record's text before the calls were delivered
};

using Calls = std::vector<std::string>;
}

TEST_F(SquadRequests, TheSquadListSkipsBrokenEntriesAndTellsTheTotalFirst)
{
    // Index 1 lacks its tag: two squads and the end marker.
    EXPECT_EQ(Run({"count", "3", "total", "40", "id0", "1", "name0", "Iron", "tag0", "IRN", "count0", "4", "req0", "1",
                   "id1", "2", "name1", "Nope", "count1", "2", "id2", "3", "name2", "Oak", "tag2", "OAK", "count2", "9"},
                  [] { return GetSocialSquadrons()->RequestSquadList(2, "ir"); }),
              (Calls{"0:6:0", "0:5:0"}));
    // Whole vectors are compared, so the order of the keys is checked as well as their values.
    EXPECT_EQ(SentPairs(server), (Calls{"userId=5", "sessk=", "logk=", "page=2", "search=ir", "device_uidA=dev", "scv=7"}));
    const Array<SquadInfo*>& squads = GetProfile()->GetSquads();
    ASSERT_EQ(squads.Length(), 2);
    EXPECT_EQ(squads[0]->name, u"Iron");
    EXPECT_EQ(squads[0]->requestFlag, 1);
    // A skipped entry leaves no gap: the reply's index 2 lands at position 1.
    EXPECT_EQ(squads[1]->tag, u"OAK");
    EXPECT_EQ(squads[1]->memberCount, 9);
    EXPECT_EQ(GetProfile()->GetSquadListTotal(), 40);

    // No "count": the total alone.
    EXPECT_EQ(Run({"total", "7"}, [] { return GetSocialSquadrons()->RequestSquadList(0, nullptr); }), (Calls{"0:6:0"}));
    EXPECT_EQ(SentPairs(server), (Calls{"userId=5", "sessk=", "logk=", "page=0", "device_uidA=dev", "scv=7"}))
        << "no search text, no \"search\"";
    EXPECT_EQ(GetProfile()->GetSquads().Length(), 0) << "a reply without entries leaves no squad of the last page";
    // A count far past the reply's pairs allocates for the pairs only and reads what is there.
    EXPECT_EQ(Run({"count", "2000000000", "id0", "1", "name0", "A", "tag0", "A", "count0", "1"},
                  [] { return GetSocialSquadrons()->RequestSquadList(0, nullptr); }),
              (Calls{"0:6:0", "0:5:0"}));
    // Of the two billion claimed entries just index 0 has its keys, so one squad comes out. The
    // reply has no "total" either, yet the total call still arrives ahead of the list.
    EXPECT_EQ(GetProfile()->GetSquads().Length(), 1);
}

TEST_F(SquadRequests, MembersTakeTheirRequestIdOnlyWithStatusAndAnEmptySearchSaysSo)
{
    // Index 0 has a status alone, index 1 a reqId alone and index 2 both, so just the last keeps
    // its 78. Rank and level are optional: entries 1 and 2 lack them and are still listed.
    EXPECT_EQ(Run({"count", "3", "total", "3", "id0", "1", "name0", "A", "status0", "x", "rank0", "2", "level0", "12",
                   "id1", "2", "name1", "B", "reqId1", "77", "id2", "3", "name2", "C", "status2", "x", "reqId2", "78"},
                  [] { return GetSocialSquadrons()->RequestSquadMembers(9, 1, nullptr, 2); }),
              (Calls{"0:7:0", "0:9:0"}));
    EXPECT_EQ(SentPairs(server),
              (Calls{"userId=5", "sessk=", "logk=", "squadId=9", "page=1", "type=2", "device_uidA=dev", "scv=7"}));
    const Array<UserInfo*>& members = GetProfile()->GetSquadMembers();
    ASSERT_EQ(members.Length(), 3);
    EXPECT_EQ(members[0]->requestId, 0) << "status without reqId";
    EXPECT_EQ(members[0]->rank, 2);
    EXPECT_EQ(members[0]->level, 12);
    EXPECT_EQ(members[1]->requestId, 0) << "reqId without status";
    EXPECT_EQ(members[2]->requestId, 78);

    // Nobody found: with a search its own text, without one (0, 0) and (0, null).
    EXPECT_EQ(Run({"count", "0"}, [] { return GetSocialSquadrons()->RequestSquadMembers(9, 0, "zed", 0); }), Calls{});
    EXPECT_EQ(errorText, SQUAD_NO_MEMBER_TEXT);
    // Run cannot be used here because it cuts off the data field, and that field is the point: the
    // trailing 0 of "0:9:0:0" is the null list.
    server.SetBody(ByteReply({"count", "0"}));
    listener.calls.clear();
    GetSocialSquadrons()->RequestSquadMembers(9, 0, nullptr, 0);
    GetServerCommand()->WaitForWorker();
    GetServerCommand()->Update();
    EXPECT_EQ(listener.calls, (Calls{"0:7:0:0", "0:9:0:0"})) << "(0, 0), then (0, null)";

    // A search of 300 characters is sent cut to 255.
    const std::string longSearch(300, 'q');
    Run({"count", "0"}, [&] { return GetSocialSquadrons()->RequestSquadMembers(9, 0, longSearch.c_str(), 0); });
    // Index 6 is the place right after type: userId, sessk, logk, squadId, page and type take 0 to
    // 5.
    EXPECT_EQ(SentPairs(server)[6], "search=" + std::string(255, 'q'));
    EXPECT_EQ(std::string(GetSocialSquadrons()->m_search).size(), 255u);
}

TEST_F(SquadRequests, OfficersActionsNeedOkAndKickAndDemoteBothEndInOnDemoteUser)
{
    struct Row
    {
        int (*post)(int32_t, int32_t);
        const char* slot;
    };
    // Each row is called as post(3, 8), squad first and then the other user. Slot 13 stands twice,
    // so from the call alone the listener cannot tell a kick from a demotion.
    const Row rows[] = {{&RequestApproveUser, "0:10:0"}, {&RequestRejectUser, "0:11:0"}, {&RequestPromoteUser, "0:12:0"},
                        {&RequestDemoteUser, "0:13:0"},  {&RequestKickUser, "0:13:0"}};
    for (const Row& r : rows)
    {
        SCOPED_TRACE(r.slot);
        EXPECT_EQ(Run({"ok", "1"}, [&] { return r.post(3, 8); }), Calls{r.slot});
        EXPECT_EQ(SentPairs(server),
                  (Calls{"logk=", "sessk=", "squadId=3", "otheruserId=8", "userId=5", "device_uidA=dev", "scv=7"}));
        EXPECT_EQ(Run({"done", "1"}, [&] { return r.post(3, 8); }), Calls{}) << "without \"ok\" nothing is told";
    }
    EXPECT_EQ(Run({"ok", "1"}, &RequestLeaveSquad), Calls{"0:15:0"});
    EXPECT_EQ(SentPairs(server), (Calls{"userId=5", "sessk=", "logk=", "device_uidA=dev", "scv=7"}));
    EXPECT_EQ(Run({"x", "1"}, &RequestCancelJoin), Calls{});
    EXPECT_EQ(Run({"ok", "1"}, &RequestCancelJoin), Calls{"0:14:0"});
    EXPECT_EQ(Run({"ok", "1"}, [] { return RequestSetUserRank(8, "1"); }), Calls{"0:16:0"});
    EXPECT_EQ(SentPairs(server), (Calls{"sessk=", "logk=", "other_id=8", "rank=1", "device_uidA=dev", "scv=7"}))
        << "no userId";
    // Unlike the officer actions, where a reply without "ok" stays silent, an error to a join is
    // delivered with its number in the code field: slot 8, code 16.
    EXPECT_EQ(Run({"error", "16"}, [] { return RequestJoinSquad(4); }), Calls{"0:8:16"}) << "the refusal reaches the profile";
    EXPECT_EQ(Run({"ok", "1"}, [] { return RequestJoinSquad(4); }), Calls{"0:8:0"});
}

TEST_F(SquadRequests, FriendsAreRefilledAndAFriendWithoutSquadNameHasNoSquad)
{
    ServerCommand* client = GetServerCommand();
    // Ann is complete, Bob has a squad id and a tag but no squad name, and Cy has no status; that
    // gives two friends, one of them with a squad.
    EXPECT_EQ(Run({"count", "3", "id0", "1", "username0", "Ann", "status0", "on", "squad_id0", "4", "squad_name0", "Iron",
                   "tag0", "IRN", "id1", "2", "username1", "Bob", "status1", "off", "tag1", "BOB", "squad_id1", "5",
                   "id2", "3", "username2", "Cy"},
                  &RequestFriends),
              (Calls{"0:20:0"}));
    {
        // The lock guards the list that the job refills. The inner scope frees it before the next
        // Run, which waits for the worker and could wait forever if the worker needed a lock still
        // held here.
        CriticalSectionLock lock(client->GetDataLock());
        ASSERT_EQ(client->GetFriends().Length(), 2) << "an entry without status is skipped";
        EXPECT_EQ(client->GetFriends()[0]->squad.tag, u"IRN");
        EXPECT_EQ(client->GetFriends()[1]->squad.id, 0) << "a tag without squad_name: no squad";
        EXPECT_TRUE(client->GetFriends()[1]->squad.tag.empty());
    }
    EXPECT_EQ(Run({"count", "0"}, &RequestFriends), (Calls{"0:20:0"}));
    CriticalSectionLock lock(client->GetDataLock());
    EXPECT_EQ(client->GetFriends().Length(), 0) << "emptied also when no friend comes";
}

TEST_F(SquadRequests, SquadInfoNeedsItsThreeKeysAndARefusedTagFormatHasItsText)
{
    // Without a tag the reply counts as incomplete and nothing is delivered, not even the id and
    // name that did come.
    EXPECT_EQ(Run({"id", "4", "name", "Iron"}, &RequestSquadInfo), Calls{});
    EXPECT_EQ(Run({"id", "4", "name", "Iron", "tag", "IRN"}, &RequestSquadInfo), Calls{"0:4:0"});
    // Error 19 calls no listener, in contrast to the join's 16; its text is found in the status
    // record.
    EXPECT_EQ(Run({"error", "19"}, [] { return RequestUpdateSquadTag("Iron", "IRONS", " "); }), Calls{});
    EXPECT_EQ(errorText, SQUAD_TAG_FORMAT_TEXT);
    EXPECT_EQ(Run({"tag", "IRN"}, [] { return RequestUpdateSquadTag("Iron", "IRN", "hi"); }), Calls{"0:3:0"});
    EXPECT_EQ(SentPairs(server), (Calls{"sessk=", "logk=", "squadName=Iron", "squadTag=IRN", "squadMsg=hi", "userId=5",
                                        "device_uidA=dev", "scv=7"}));
}
