// Reads the input as the game server's request body (the form part "bc"), and when it reads, writes both
// reply forms from its pairs and reads them back with the client's readers.
#include "FuzzSupport.h"

#include "SDK/GameUpdate/ServerRequestParams.h"
#include "tools/gameserver/GameServerWire.h"

#include <climits>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    gameserver::GameRequest request;
    if (!gameserver::ReadGameRequest(data, size, request))
        return 0;
    const std::string bytes = gameserver::WriteByteReply(request.command, request.pairs);
    const std::string text = gameserver::WriteTextReply(request.command, request.pairs);
    ServerRequestParams byteReply;
    byteReply.ParseReply(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    ServerRequestParams textReply;
    textReply.ParseText(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
    // A pair the writer keeps (non-empty texts without the separator byte) comes back whole; one it leaves out
    // is not there at all.
    for (const auto& pair : request.pairs)
    {
        const bool kept = !pair.first.empty() && !pair.second.empty() &&
                          pair.first.find('\x02') == std::string::npos && pair.second.find('\x02') == std::string::npos;
        const char* back = byteReply.Get(pair.first.c_str());
        if (kept ? (!back || pair.second != back) : back != nullptr)
            __builtin_trap();
    }
    return 0;
}
