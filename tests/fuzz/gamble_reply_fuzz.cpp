// Reads the input as the game server's reply to a gamble and to adding its picked cards: the gamble cache,
// its prices and picks, delivered to the player profile through the client's stand-in transport (no network).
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
    InventoryRequests::RequestGamble(5);
    fuzz::RunServerJobs();
    Array<DbItem*> picked;
    picked.Add(new DbItem());
    InventoryRequests::RequestAddCards(&picked, 1, 0);
    fuzz::RunServerJobs();
    client->ResetForTests();
    profile->ResetForTests();
    SetServerTransportForTests(nullptr);
    return 0;
}
