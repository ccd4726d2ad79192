// Reads the input as the game server's reply to the match-result request and to the offline match report: the
// match-result record, the level-up reward and the reward lists, delivered to the player profile through the
// client's stand-in transport (no network).
#include "FuzzSupport.h"

#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/ServerRequestParams.h"

#include <climits>
#include <vector>

namespace
{
std::vector<uint8_t> g_reply;

void FuzzTransport(const ServerRequestParams&, ServerRequestParams& reply)
{
    const int length = g_reply.size() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(g_reply.size());
    if (length > 0 && g_reply[0] == 1)
        reply.ParseReply(g_reply.data(), length);
    else
        reply.ParseText(g_reply.data(), length);
}

void RunAll()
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
    g_reply.assign(data, data + size);
    SetServerTransportForTests(&FuzzTransport);
    ServerCommand* client = GetServerCommand();
    client->ResetForTests();
    Profile* profile = GetProfile();
    profile->ResetForTests();
    client->AddConfigListener(profile);
    client->SetUserId(int64_t{5});
    InventoryRequests::RequestMatchResult();
    RunAll();
    OfflineMatchReport report;
    report.gameTime = 1.5f;
    InventoryRequests::SendOfflineMatchResult(report);
    RunAll();
    client->ResetForTests();
    profile->ResetForTests();
    SetServerTransportForTests(nullptr);
    return 0;
}
