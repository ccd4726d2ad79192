// Reads the input as a game-server reply, both ways the client reads one: the byte form (ParseReply, when the
// first byte is 1) and the hex text form (ParseText); then reads every pair back.
#include "FuzzSupport.h"

#include "SDK/GameUpdate/ServerRequestParams.h"

#include <climits>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    const int length = size > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(size);
    ServerRequestParams bytes;
    bytes.ParseReply(data, length);
    ServerRequestParams text;
    text.ParseText(data, length);
    for (ServerRequestParams* reply : {&bytes, &text})
        for (int i = 0; i < reply->GetLength(); ++i)
            reply->GetInt(reply->GetPair(i).key);
    return 0;
}
