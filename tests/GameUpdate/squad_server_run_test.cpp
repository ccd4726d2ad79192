// The squad and friend requests against our own game server (build/bin/korvane-gameserver on 127.0.0.1), two
// accounts made through its admin path taking turns: the server's squad rules (taken name 11, taken tag 12, a
// tag over four letters 19, joining while in a squad 16, only a higher rank changes a rank) as the client's
// jobs see them, and a friend request answered.
#include "ServerTestSupport.h"

#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/SocialSquadrons.h"
#include "support/BuildDir.h"
#include "support/GameServerProcess.h"
#include "support/TempDir.h"

#include <cstdio>
#include <functional>
#include <string>

using namespace server_test;

namespace
{
struct Account
{
    std::string id, sessk, logk;
};

// Alerts the profile shows (a refused join is its alert 1636).
struct AlertReactions : ProfileReactions
{
    std::vector<int> alerts;
    void ShowAlert(int id) override { alerts.push_back(id); }
    void ShowAlertText(const char*) override {}
};

class SquadServerRun : public ServerClientTest
{
protected:
    void SetUp() override
    {
        ServerClientTest::SetUp();
        ASSERT_TRUE(server.Start(BuildDir(), dir.Folder() + "game.db", dir.Folder() + "server.log")) << server.Log();
        UseLocalGameServer(server.Address());
        GetProfile()->ResetForTests();
        GetProfile()->SetReactions(&reactions);
        a = MakeAccount("a@korvane.test");
        b = MakeAccount("b@korvane.test");
    }
    void TearDown() override
    {
        GetServerCommand()->WaitForWorker();
        GetProfile()->SetReactions(nullptr);
        GetProfile()->ResetForTests();
        {
            ServerCommand* client = GetServerCommand();
            CriticalSectionLock lock(client->GetDataLock());
            for (UserInfo* user : client->GetFriends())
                delete user;
            client->GetFriends().Clear();
        }
        ServerClientTest::TearDown();
    }
    Account MakeAccount(const std::string& email)
    {
        const std::string answer = server.Admin("account=" + email, 5);
        const auto value = [&](const std::string& key) { return AdminValue(answer, key); };
        return {value("id"), value("sessk"), value("logk")};
    }
    void Use(const Account& account)
    {
        ServerCommand* client = GetServerCommand();
        client->SetSessionKey(account.sessk.c_str());
        client->SetLoginKey(account.logk.c_str());
        client->SetUserId(int64_t{std::stoll(account.id)});
        client->SetOffline(false);
    }
    // Runs one job; the error code it recorded (0 for none, the alert's 1636 for a refused join).
    int Do(const std::function<int()>& post)
    {
        ServerCommand* client = GetServerCommand();
        const int before = client->GetCommandStatusCount();
        reactions.alerts.clear();
        post();
        client->WaitForWorker();
        CommandStatus newest;
        int code = 0;
        if (client->GetNewestCommandStatus(&newest) && newest.hasError && !newest.dispatched)
            code = newest.errorCode == -1 ? 19 : newest.errorCode;
        client->Update();
        (void)before;
        for (int alert : reactions.alerts)
            code = alert;
        return code;
    }

    TempDir dir;
    GameServerProcess server;
    AlertReactions reactions;
    Account a, b;
};
} // namespace

TEST_F(SquadServerRun, TheServersSquadRulesReachTheClient)
{
    ASSERT_FALSE(a.sessk.empty());
    ASSERT_FALSE(b.sessk.empty());
    Use(a);
    EXPECT_EQ(Do([] { return RequestCreateSquad("Iron Wolves", "IRON"); }), 0);
    Use(b);
    struct Row
    {
        const char *name, *tag;
        int code;
    };
    const Row rows[] = {{"Iron Wolves", "WOLF", 11}, {"Oak Guard", "IRON", 12}, {"Oak Guard", "OAKEN", 19}};
    for (const Row& r : rows)
        EXPECT_EQ(Do([&] { return RequestCreateSquad(r.name, r.tag); }), r.code) << r.name << " " << r.tag;

    // B finds the squad and asks to join; A (the owner) approves.
    EXPECT_EQ(Do([] { return GetSocialSquadrons()->RequestSquadList(0, "Iron"); }), 0);
    ASSERT_EQ(GetProfile()->GetSquads().Length(), 1);
    const int32_t squad = static_cast<int32_t>(GetProfile()->GetSquads()[0]->id);
    EXPECT_EQ(Do([&] { return RequestJoinSquad(squad); }), 0);
    Use(a);
    EXPECT_EQ(Do([&] { return GetSocialSquadrons()->RequestSquadMembers(squad, 0, nullptr, 1); }), 0);
    ASSERT_EQ(GetProfile()->GetSquadMembers().Length(), 1) << "one join request";
    EXPECT_EQ(GetProfile()->GetSquadMembers()[0]->requestId, std::stoi(b.id));
    const int32_t bId = std::stoi(b.id), aId = std::stoi(a.id);
    EXPECT_EQ(Do([&] { return RequestApproveUser(squad, bId); }), 0);

    // In a squad now: founding another is refused (16, which the client leaves unshown), joining one too.
    Use(b);
    Do([] { return RequestCreateSquad("Oak Guard", "OAK"); });
    EXPECT_EQ(Do([] { return GetSocialSquadrons()->RequestSquadList(0, nullptr); }), 0);
    EXPECT_EQ(GetProfile()->GetSquadListTotal(), 1) << "no second squad";
    EXPECT_EQ(Do([&] { return RequestJoinSquad(squad); }), TEXT_SQUAD_REFUSED) << "16, shown by the profile";
    // Only a higher rank changes a rank.
    EXPECT_EQ(Do([&] { return RequestPromoteUser(squad, aId); }), 4);
    Use(a);
    EXPECT_EQ(Do([&] { return RequestPromoteUser(squad, bId); }), 0);
    EXPECT_EQ(Do([&] { return RequestPromoteUser(squad, bId); }), 4) << "never to the promoter's own rank";
    Use(b);
    EXPECT_EQ(Do([&] { return RequestSetUserRank(aId, "0"); }), 4);
    EXPECT_EQ(Do([] { return RequestUpdateSquadTag("Iron Wolves", "IRWF", "ours"); }), 0) << "an officer edits the tag";
    EXPECT_EQ(Do([] { return RequestUpdateSquadTag("Renamed", "IRWF", "ours"); }), 4) << "only the owner renames";
    Use(a);
    EXPECT_EQ(Do([&] { return RequestKickUser(squad, bId); }), 0);
    EXPECT_EQ(Do([&] { return GetSocialSquadrons()->RequestSquadMembers(squad, 0, nullptr, 0); }), 0);
    EXPECT_EQ(GetProfile()->GetSquadMembers().Length(), 1) << "the owner alone";

    // Friends: A asks, B accepts, both see each other.
    EXPECT_EQ(Do([&] { return RequestAddFriend(bId); }), 0);
    Use(b);
    EXPECT_EQ(Do([&] { return RequestResolveFriend(aId, "1"); }), 0);
    Use(a);
    EXPECT_EQ(Do(&RequestFriends), 0);
    ServerCommand* client = GetServerCommand();
    CriticalSectionLock lock(client->GetDataLock());
    ASSERT_EQ(client->GetFriends().Length(), 1);
    EXPECT_EQ(client->GetFriends()[0]->id, bId);
    EXPECT_EQ(client->GetFriends()[0]->status, u"friend");
}
