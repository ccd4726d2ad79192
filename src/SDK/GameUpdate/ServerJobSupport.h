#pragma once
// Pieces every request job shares on the worker: the session head ("sessk", "logk", then "owner_id"), the
// reply's error code, bounded key names and counts clamped to what the reply can hold.
#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/GameUpdate/ServerRequestParams.h"

#include <algorithm>
#include <cstdio>

namespace server_jobs
{
// The reply's "error" as a number, -1 when it has none.
inline int ReplyCode(const ServerRequestParams& reply) { return reply.Find("error") ? reply.GetInt("error") : -1; }

// "sessk" and "logk" (empty texts before the first sign-in), then the client's owner id unless told not to.
inline void AddHead(ServerRequestParams& request, bool ownerId = true)
{
    request.AddStringCopy("sessk", GetSessionKey());
    request.AddStringCopy("logk", GetLoginKey());
    if (ownerId)
        request.AddInt("owner_id", static_cast<int>(GetServerCommand()->GetUserId()));
}

// Success tests: B an answer without "error"; A also with "ok".
inline bool TestB(const ServerRequestParams& reply) { return reply.GetPairCount() >= 1 && !reply.Find("error"); }
inline bool TestA(const ServerRequestParams& reply) { return TestB(reply) && reply.Find("ok"); }

// Sends the request on the worker; a reply that fails its test (A or B) is reported under the label. True
// when it passed.
inline bool SendChecked(ServerRequestParams& request, ServerRequestParams& reply, bool testA, const char* label)
{
    ServerCommand* client = GetServerCommand();
    client->SendRequest(&request, &reply);
    if (testA ? TestA(reply) : TestB(reply))
        return true;
    client->ReportError(ReplyCode(reply), label);
    return false;
}

// A count the reply announces, clamped to 0 ... its pair count: no loop or allocation runs past what came.
inline int ClampedCount(const ServerRequestParams& reply, const char* key)
{
    return std::clamp(reply.GetInt(key), 0, reply.GetPairCount());
}

// "<prefix><index>" in a bounded buffer.
struct KeyName
{
    char text[64];
    KeyName(const char* prefix, int index) { snprintf(text, sizeof(text), "%s%d", prefix, index); }
    operator const char*() const { return text; }
};
}
