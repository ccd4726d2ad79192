// Feeds the bytes to the reply disk cache's loader as "srv_cache" in a scratch user folder; whatever loads is
// saved and loaded again, which must give the same records.
#include "FuzzSupport.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    const std::string& folder = fuzz::ScratchFolder();
    SetUserFolder(folder.c_str());
    ServerCommand* client = GetServerCommand();
    client->ResetForTests();
    fuzz::WriteScratchFile(folder + "srv_cache", data, size);
    client->LoadCache();
    const int slots = client->GetDbSlots().Length();
    const int tasks = client->GetDailyTasks().Length();
    const int rewards = client->GetOfflineMatchRewards().Length();
    DataBufferExpandable first(64);
    client->BuildCacheBytes(first);
    client->ResetForTests();
    client->LoadCacheBytes(first.GetData(), first.GetPos());
    if (client->GetDbSlots().Length() != slots || client->GetDailyTasks().Length() != tasks ||
        client->GetOfflineMatchRewards().Length() != rewards)
        abort();
    client->ResetForTests();
    SetUserFolder("");
    return 0;
}
