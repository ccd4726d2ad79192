// korvane-roomserver: our room server on 127.0.0.1 (see RoomServer.h). Ends on SIGINT or SIGTERM.
#include "tools/roomserver/RoomServer.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace
{
// A signal handler may interrupt the loop at any point, so it only sets this flag and the shutdown
// itself runs in main.
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int) { g_stop = 1; }
} // namespace

int main(int argc, char** argv)
{
    RoomServerOptions options;
    std::string error;
    if (!ParseRoomServerArguments(argc, argv, options, error))
    {
        fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // Writing to a connection the peer has closed would otherwise end the whole process; ignored,
    // it shows up as a failed write.
    std::signal(SIGPIPE, SIG_IGN);
    RoomServer server;
    if (!server.Start(options))
        return 1;
    setvbuf(stderr, nullptr, _IOLBF, 0);
    while (!g_stop)
    {
        server.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    server.Stop();
    return 0;
}
