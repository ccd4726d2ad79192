// Feeds the bytes to the pak reader as "paks/base.pak" under a scratch data root: the ZIP directory is read
// at the scan, then a few member names are opened and read whole.
#include "FuzzSupport.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"

#include <sys/stat.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    const std::string& root = fuzz::ScratchFolder();
    static bool folders = false;
    if (!folders)
    {
        mkdir((root + "paks").c_str(), 0700);
        SetDataRoot(root.c_str());
        folders = true;
    }
    fuzz::WriteScratchFile(root + "paks/base.pak", data, size);
    FileSystem::Reset();
    FileSystem::ScanPaks();
    for (const char* name : {"data/configs/game.cfg", "data/a", "a", "data/models/models_list.lst"})
    {
        File* file = FileSystem::Open(name);
        if (!file)
            continue;
        const int length = file->GetSize();
        if (length > 0 && length < (1 << 24))
        {
            std::vector<char> bytes(static_cast<size_t>(length));
            file->Read(bytes.data(), length);
        }
        file->Close();
        delete file;
    }
    FileSystem::Reset();
    return 0;
}
