// Feeds the bytes to the pak reader as "paks/base.pak" under a scratch data root: the ZIP directory is read
// at the scan, then the first members the archive names are opened through the file system and read whole.
#include "FuzzSupport.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"

#include <minizip/unzip.h>
#include <string>
#include <vector>

namespace
{
// The names the archive itself lists (at most a few), so that member reads are reached.
std::vector<std::string> FirstMemberNames(const std::string& path)
{
    std::vector<std::string> names;
    unzFile zip = unzOpen64(path.c_str());
    if (!zip)
        return names;
    for (int r = unzGoToFirstFile(zip); r == UNZ_OK && names.size() < 8; r = unzGoToNextFile(zip))
    {
        char name[512] = {};
        if (unzGetCurrentFileInfo64(zip, nullptr, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) == UNZ_OK)
            names.push_back(name);
    }
    unzClose(zip);
    return names;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    const std::string& root = fuzz::ScratchDataRoot({"paks"});
    fuzz::WriteScratchFile(root + "paks/base.pak", data, size);
    FileSystem::Reset();
    FileSystem::ScanPaks();
    for (const std::string& name : FirstMemberNames(root + "paks/base.pak"))
    {
        File* file = FileSystem::Open(name.c_str());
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
