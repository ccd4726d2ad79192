// korvane-gameserver [--port N] [--db PATH] [--test] [--seed CATALOGUE] [--cards-dir DIR] [--live-dir DIR] [--card-data DIR] [--tls-cert PEM --tls-key PEM]
#include "tools/gameserver/GameServer.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <system_error>

int main(int argc, char** argv)
{
    gameserver::Options options;
    std::string error;
    if (!gameserver::ParseOptions(argc, argv, options, error))
    {
        fprintf(stderr, "korvane-gameserver: %s\nusage: korvane-gameserver [--port N] [--db PATH] [--test] [--seed CATALOGUE] "
                        "[--cards-dir DIR] [--live-dir DIR] [--card-data DIR] [--tls-cert PEM --tls-key PEM]\n",
                error.c_str());
        return 2;
    }
    if (options.cardData.empty())
    {
        // Beside a build the game's card files are at ../data/configs/cards: without them the server cannot tell
        // an accessory from another card, and a player could fit accessories but never take one off.
        std::error_code ec;
        const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
        const std::filesystem::path cards = exe.parent_path().parent_path() / "data" / "configs" / "cards";
        if (!ec && std::filesystem::is_directory(cards, ec))
        {
            options.cardData = cards.string();
            fprintf(stderr, "card types from %s\n", options.cardData.c_str());
        }
    }
    signal(SIGPIPE, SIG_IGN);
    gameserver::GameServer server(options);
    return server.Run();
}
