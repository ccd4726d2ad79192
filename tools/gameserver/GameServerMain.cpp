// korvane-gameserver [--port N] [--db PATH] [--test] [--seed CATALOGUE] [--cards-dir DIR] [--live-dir DIR] [--card-data DIR] [--tls-cert PEM --tls-key PEM]
#include "tools/gameserver/GameServer.h"

#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    gameserver::Options options;
    std::string error;
    if (!gameserver::ParseOptions(argc, argv, options, error))
    {
        fprintf(stderr, "korvane-gameserver: %s\nusage: korvane-gameserver [--port N] [--db PATH] [--test] [--seed CATALOGUE] "
                        "[--tls-cert PEM --tls-key PEM]\n",
                error.c_str());
        return 2;
    }
    signal(SIGPIPE, SIG_IGN);
    gameserver::GameServer server(options);
    return server.Run();
}
