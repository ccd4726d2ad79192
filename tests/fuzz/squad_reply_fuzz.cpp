// Reads the input as the game server's reply to every squad and friend request (lists, member lists with and
// without a search, joins, the officers' actions, ranks, owner, info, creation, tag update, friends): each job
// runs against it through the client's stand-in transport (no network), and the player profile takes what
// they deliver.
#include "FuzzSupport.h"

#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerRequestParams.h"
#include "SDK/GameUpdate/SocialSquadrons.h"

#include <climits>
#include <vector>

namespace
{
std::vector<uint8_t> g_squadReply;

void SquadFuzzTransport(const ServerRequestParams&, ServerRequestParams& reply)
{
    const int length =
        g_squadReply.size() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(g_squadReply.size());
    if (length > 0 && g_squadReply[0] == 1)
        reply.ParseReply(g_squadReply.data(), length);
    else
        reply.ParseText(g_squadReply.data(), length);
}

void SquadRunAll()
{
    ServerCommand* client = GetServerCommand();
    for (int i = 0; i < 200 && (!client->IsWorkerIdle() || client->GetQueuedJobCount() > 0); ++i)
    {
        client->WaitForWorker();
        client->Update();
    }
    client->WaitForWorker();
    client->Update();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    g_squadReply.assign(data, data + size);
    SetServerTransportForTests(&SquadFuzzTransport);
    ServerCommand* client = GetServerCommand();
    client->ResetForTests();
    Profile* profile = GetProfile();
    profile->ResetForTests();
    client->SetOfflineMode(false);
    SocialSquadrons* squadrons = GetSocialSquadrons();
    squadrons->RequestSquadList(0, nullptr);
    squadrons->RequestSquadMembers(1, 0, nullptr, 0);
    squadrons->RequestSquadMembers(1, 0, "x", 1);
    RequestCreateSquad("a", "b");
    RequestUpdateSquadTag("a", "b", "c");
    RequestApproveUser(1, 2);
    RequestKickUser(1, 2);
    RequestSquadInfo();
    RequestJoinSquad(1);
    RequestCancelJoin();
    RequestLeaveSquad();
    RequestSetUserRank(2, "1");
    RequestChangeOwner(2);
    RequestAddFriend(2);
    RequestResolveFriend(2, "1");
    RequestFriends();
    SquadRunAll();
    {
        CriticalSectionLock lock(client->GetDataLock());
        for (UserInfo* user : client->GetFriends())
            delete user;
        client->GetFriends().Clear();
    }
    client->ResetForTests();
    profile->ResetForTests();
    SetServerTransportForTests(nullptr);
    return 0;
}
