// Reads the input as the game server's reply to the messages request and to reading messages: the message
// cache and the rewards read from it, delivered to the player profile through the client's stand-in transport
// (no network).
#include "FuzzSupport.h"
#include "ServerReplyFuzz.h"

#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/ServerRequestParams.h"

#include <climits>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    fuzz::UseServerReply(data, size);
    ServerCommand* client = GetServerCommand();
    client->ResetForTests();
    Profile* profile = GetProfile();
    profile->ResetForTests();
    client->AddConfigListener(profile);
    client->SetUserId(int64_t{5});
    PlayerRequests::GetSysMessages();
    fuzz::RunServerJobs();
    Array<int> ids;
    ids.Add(7);
    ids.Add(9);
    PlayerRequests::ReadSysMessages(&ids);
    fuzz::RunServerJobs();
    PlayerRequests::GetStatus();
    fuzz::RunServerJobs();
    client->ResetForTests();
    profile->ResetForTests();
    SetServerTransportForTests(nullptr);
    return 0;
}
