// "data/gu/serverconfig.cfg": the game points at our own game server on this machine (tools/gameserver),
// plain http on loopback; KORVANE_GAME_SERVER moves it to another port or host at run time.
#include "Datagen.h"

#include "SDK/GameUpdate/ServerConfig.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Misc.h"

#include <memory>

namespace
{
// Frees the old string before copying the new one, so the field must hold null or memory from
// new[], and text must not point into the field's own string.
void ServerConfigGenText(char*& field, const char* text)
{
    delete[] field;
    field = StrDup(text);
}

bool GenerateServerConfig(const DatagenContext& ctx)
{
    // The unique_ptr owns the record, so both the failed return and the normal one release it.
    std::unique_ptr<ServerConfig> config(ServerConfig::CreateUnloaded());
    for (int i = 0; i < SERVER_ADDRESS_COUNT; ++i)
    {
        // The port stands both inside the address text and in serverPort, so a change of port has
        // to be made in both places, for each slot alike.
        ServerConfigGenText(config->serverAddress[i], "127.0.0.1:8620");
        config->serverPort[i] = 8620;
    }
    ServerConfigGenText(config->rootUrlLive, "korvane/");
    ServerConfigGenText(config->rootUrlStage, "korvane/");
    ServerConfigGenText(config->serverCommands.server_script, "game?cmd=");
    ServerConfigGenText(config->liveUpdate.server_script, "live?q=");
    ServerConfigGenText(config->cardsUpdate.server_script, "cards?cmd=");
    config->serverCommands.protocol_version = 7;
    config->liveUpdate.protocol_version = 1;
    config->cardsUpdate.protocol_version = 1;
    config->game_id = 101;
    config->game_version = 1;
    config->useTls = 0;
    DataBufferExpandable buffer(1024);
    SerializatorTXT serializer(0);
    if (!serializer.Write(config.get(), &buffer))
        return false;
    // The buffer's position after writing serves as the length of the text, so nothing else may
    // move it in between.
    return DatagenWriteFile(ctx.dataDir + "gu/serverconfig.cfg", buffer.GetData(), static_cast<size_t>(buffer.GetPos()));
}
}

DATAGEN_STEP(server_config, 120, GenerateServerConfig);
