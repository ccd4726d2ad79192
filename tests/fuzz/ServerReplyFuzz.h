#pragma once
// What the fuzz targets of the game-server client's replies share: the input stands as the server's reply to
// every request the client sends (read as the binary form when its first byte is 1, as text otherwise) through
// the client's stand-in transport (no network), and the posted jobs run to their end with their calls
// delivered.
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/GameUpdate/ServerRequestParams.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzz
{
inline std::vector<uint8_t>& ServerReplyBytes()
{
    static std::vector<uint8_t> bytes;
    return bytes;
}

inline void ServerReplyTransport(const ServerRequestParams&, ServerRequestParams& reply)
{
    const std::vector<uint8_t>& bytes = ServerReplyBytes();
    const int length = bytes.size() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(bytes.size());
    if (length > 0 && bytes[0] == 1)
        reply.ParseReply(bytes.data(), length);
    else
        reply.ParseText(bytes.data(), length);
}

// Every request of the client is answered with these bytes from now on.
inline void UseServerReply(const uint8_t* data, size_t size)
{
    ServerReplyBytes().assign(data, data + size);
    SetServerTransportForTests(&ServerReplyTransport);
}

// Runs the posted jobs to their end and delivers their calls (bounded: a reply may make a job post another).
inline void RunServerJobs()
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
} // namespace fuzz
