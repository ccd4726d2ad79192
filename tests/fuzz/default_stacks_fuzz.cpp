// Reads the input as the inventory's list of default builds ("data/configs/samples/inventory.lst"), every
// named build file holding the same bytes after the list's first zero.
#include "FuzzSupport.h"

#include "Game/PlayerData/KelvoInventory.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    const std::string& root = fuzz::ScratchDataRoot({"data", "data/configs", "data/configs/samples"});
    const uint8_t* zero = static_cast<const uint8_t*>(memchr(data, 0, size));
    const size_t listSize = zero ? static_cast<size_t>(zero - data) : size;
    fuzz::WriteScratchFile(root + INVENTORY_DEFAULT_LIST, data, listSize);
    const uint8_t* body = zero ? zero + 1 : data + size;
    const size_t bodySize = size - listSize - (zero ? 1 : 0);
    // The build files the list may name with its first few words.
    const std::string list(reinterpret_cast<const char*>(data), listSize);
    std::vector<std::string> written;
    size_t at = 0;
    for (int count = 0; at < list.size() && count < 4; ++count)
    {
        size_t end = list.find('\n', at);
        if (end == std::string::npos)
            end = list.size();
        const std::string line = list.substr(at, end - at);
        at = end + 1;
        const size_t space = line.find(' ');
        if (space == std::string::npos)
            continue;
        const std::string name = line.substr(space + 1);
        if (name.empty() || name.size() > 64 || name.find_first_of("/\\\r") != std::string::npos || name[0] == '.')
            continue;
        written.push_back(root + "data/configs/samples/" + name + ".stack");
        fuzz::WriteScratchFile(written.back(), body, bodySize);
    }
    {
        KelvoInventory inventory;
        inventory.LoadDefaultStacks();
    }
    // The next run sees only its own build files (and the scratch folder, in memory, does not fill up).
    for (const std::string& path : written)
        std::remove(path.c_str());
    return 0;
}
