// What our game server offers for the two updates (tools/gameserver, --cards-dir and --live-dir), beside the
// game's data: build/gameserver/cards holds one sample card whose first price differs from the shipped one,
// build/gameserver/live a manifest of revision 2, format 1, and two small data files.
#include "Datagen.h"

#include <fstream>
#include <sstream>
#include <string>

namespace
{
bool GenerateServerUpdates(const DatagenContext& ctx)
{
    const std::string live = ctx.buildDir + "gameserver/live/";
    if (!DatagenWriteText(live + "live.txt", "# The live data update's revision, read by korvane-gameserver --live-dir\n"
                                             "revision 2\nformat 1\nfile gu/live_note.txt 1\nfile gu/live_motd.txt 1\n"
                                             "command motd Welcome to the sample server\n") ||
        !DatagenWriteText(live + "files/gu/live_note.txt", "This file came with the live data update, revision 2.\n") ||
        !DatagenWriteText(live + "files/gu/live_motd.txt", "Sample message of the day.\n"))
        return false;

    // The first card of the shipped list, its first price line raised by 1.
    std::ifstream list(ctx.dataDir + "configs/cards/cards.lst");
    std::string name;
    while (name.empty() && std::getline(list, name))
        if (!name.empty() && name.back() == '\r')
            name.pop_back();
    if (name.empty())
        return false;
    std::ifstream card(ctx.dataDir + "configs/cards/" + name + ".cfg", std::ios::binary);
    std::stringstream text;
    text << card.rdbuf();
    std::string changed = text.str();
    const size_t at = changed.find("card_price_1 ");
    if (at == std::string::npos)
        return false;
    const size_t value = at + 13;
    const size_t end = changed.find('\n', value);
    const double price = std::stod(changed.substr(value, end - value)) + 1.0;
    changed.replace(value, end - value, std::to_string(price));
    return DatagenWriteText(ctx.buildDir + "gameserver/cards/" + name + ".cfg", changed);
}
}

DATAGEN_STEP(server_updates, 122, GenerateServerUpdates);
