// Our room server's request reader: the input is one client's stream (length-prefixed frames), fed to a server
// with three rooms that start at two members. Whatever arrives, nothing reads outside a request, and the answers
// go to the log only.
#include "tools/roomserver/RoomServer.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RoomServer* server = [] {
        RoomServer* made = new RoomServer();
        made->SetLogSink([](const std::string&) {});
        RoomServerOptions options;
        options.port = 0;
        options.startAt = 2;
        made->Start(options);
        return made;
    }();
    server->FeedRequests(data, size > 65536 ? 65536 : static_cast<int>(size));
    return 0;
}
