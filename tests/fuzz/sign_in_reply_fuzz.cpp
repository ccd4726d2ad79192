// Reads the input as the game server's reply to every sign-in and player-data request (login, registration,
// user profile, session refresh, mail, player profile, inventory, builds, build history, single build, sale,
// progression): each job runs against it through the client's stand-in transport (no network), and the
// player profile takes what they deliver, following its download chain until nothing is left to run.
#include "FuzzSupport.h"

#include "SDK/GameUpdate/InventoryRequests.h"
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/PlayerRequests.h"
#include "SDK/GameUpdate/ServerRequestParams.h"
#include "SDK/GameUpdate/SessionRequests.h"

#include <climits>
#include <vector>

namespace
{
std::vector<uint8_t> g_signInReply;

void FuzzTransport(const ServerRequestParams&, ServerRequestParams& reply)
{
    const int length = g_signInReply.size() > static_cast<size_t>(INT_MAX) ? INT_MAX
                                                                           : static_cast<int>(g_signInReply.size());
    if (length > 0 && g_signInReply[0] == 1)
        reply.ParseReply(g_signInReply.data(), length);
    else
        reply.ParseText(g_signInReply.data(), length);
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
    g_signInReply.assign(data, data + size);
    SetServerTransportForTests(&FuzzTransport);
    ServerCommand* client = GetServerCommand();
    client->ResetForTests();
    Profile* profile = GetProfile();
    profile->ResetForTests();
    client->SetLoginData("device", "a@b", nullptr, "name", "digest", nullptr, nullptr, 0);
    for (int (*post)() : {&RequestLogin, &RequestRegister, &RequestUserProfile, &RefreshSession})
    {
        client->SetOfflineMode(false);
        post();
        RunAll();
    }
    client->SetOfflineMode(false);
    RequestSendMail("a@b");
    PlayerRequests::GetPlayerProfile(-1);
    InventoryRequests::RequestInventory();
    InventoryRequests::RequestObjects();
    InventoryRequests::RequestObjectsHistory();
    InventoryRequests::RequestGetObject(1);
    InventoryRequests::RequestSellObject(1, 10);
    PlayerRequests::RequestProgression();
    RunAll();
    client->ResetForTests();
    profile->ResetForTests();
    SetServerTransportForTests(nullptr);
    return 0;
}
