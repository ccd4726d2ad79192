// Reads the bytes as the live update's revision record and as its remote-commands answer. A record that reads
// names only files that stay inside the data folder, and written back it reads the same.
#include "FuzzSupport.h"
#include "SDK/GameUpdate/GameUpdate.h"
#include "SDK/utils/DataBufferExpandable.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    const int length = size > 1 << 24 ? 1 << 24 : static_cast<int>(size);
    RevisionInfo record;
    if (record.Read(data, length))
    {
        for (const ResourceEntry& entry : record.entries)
            if (!IsSafeUpdateName(entry.name))
                abort();
        DataBufferExpandable back(64);
        record.Write(back);
        RevisionInfo again;
        if (!again.Read(back.GetData(), back.GetPos()) || again.entries.size() != record.entries.size() ||
            again.revision != record.revision || strcmp(again.baseUrl, record.baseUrl) != 0)
            abort();
    }
    else if (record.fileCount != 0 || !record.entries.empty() || strcmp(record.revisionText, "0") != 0)
        abort();
    Array<RemoteCommand*> commands;
    ReadRemoteCommands(data, length, commands);
    if (commands.Length() > REMOTE_COMMANDS_MAX)
        abort();
    for (RemoteCommand* command : commands)
    {
        if (!command->key[0] || strlen(command->key) > static_cast<size_t>(REMOTE_COMMAND_TEXT_MAX))
            abort();
        delete command;
    }
    return 0;
}
