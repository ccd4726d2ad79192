// Reads the input as the game server's reply to the match-result request and to the offline match report: the
// match-result record, the level-up reward and the reward lists, delivered to the player profile through the
// client's stand-in transport (no network).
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
    InventoryRequests::RequestMatchResult();
    fuzz::RunServerJobs();
    OfflineMatchReport report;
    report.gameTime = 1.5f;
    InventoryRequests::SendOfflineMatchResult(report);
    fuzz::RunServerJobs();
    client->ResetForTests();
    profile->ResetForTests();
    SetServerTransportForTests(nullptr);
    return 0;
}
