// Reads the input as the game server's reply to a gamble and to adding its picked cards: the gamble cache,
// its prices and picks, delivered to the player profile through the client's stand-in transport (no network).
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
    InventoryRequests::RequestGamble(5);
    RunAll();
    Array<DbItem*> picked;
    picked.Add(new DbItem());
    InventoryRequests::RequestAddCards(&picked, 1, 0);
    RunAll();
    client->ResetForTests();
    profile->ResetForTests();
    SetServerTransportForTests(nullptr);
    return 0;
}
