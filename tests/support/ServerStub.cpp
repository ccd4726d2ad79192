#include "support/ServerStub.h"

#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/GameUpdate/ServerRequestParams.h"

#include <mutex>

namespace
{
std::mutex g_stubLock;
std::vector<StubRequest> g_stubRequests;

void StubTransport(const ServerRequestParams& request, ServerRequestParams&)
{
    StubRequest record;
    record.command = request.GetCommand();
    for (int i = 0; i < request.GetLength(); ++i)
        record.pairs.emplace_back(request.GetPair(i).key, request.GetPair(i).value);
    std::lock_guard<std::mutex> hold(g_stubLock);
    g_stubRequests.push_back(record);
}
}

std::string StubRequest::Get(const std::string& key) const
{
    for (const auto& pair : pairs)
        if (pair.first == key)
            return pair.second;
    return std::string();
}

void InstallServerStub() { SetServerTransportForTests(&StubTransport); }

void UninstallServerStub() { SetServerTransportForTests(nullptr); }

std::vector<StubRequest> TakeStubRequests()
{
    // A reply's delivery can post the next request (the inventory, then the builds), so the client is
    // driven until a whole pass (finish the running job, deliver its calls) sends nothing new. Checking
    // only for a busy worker missed a job that had already finished: its calls were never delivered.
    ServerCommand* client = GetServerCommand();
    auto sentCount = [] {
        std::lock_guard<std::mutex> hold(g_stubLock);
        return g_stubRequests.size();
    };
    for (int i = 0; i < 1000; ++i)
    {
        const size_t before = sentCount();
        client->WaitForWorker();
        client->Update();
        client->WaitForWorker();
        if (client->IsWorkerIdle() && client->GetQueuedJobCount() == 0 && sentCount() == before && i > 0)
            break;
    }
    std::lock_guard<std::mutex> hold(g_stubLock);
    std::vector<StubRequest> out;
    out.swap(g_stubRequests);
    return out;
}

std::vector<StubRequest> TakeStubRequestsUndelivered()
{
    GetServerCommand()->RunQueuedJobsForTests();
    std::lock_guard<std::mutex> hold(g_stubLock);
    std::vector<StubRequest> out;
    out.swap(g_stubRequests);
    return out;
}

std::vector<std::string> TakeStubCommandNames()
{
    std::vector<std::string> names;
    for (const StubRequest& request : TakeStubRequests())
        names.push_back(GetServerCommandName(request.command));
    return names;
}
