// Reads the input as the inventory's list of default builds ("data/configs/samples/inventory.lst"), every
// named build file holding the same bytes after the list's first zero.
#include "FuzzSupport.h"

#include "Game/PlayerData/KelvoInventory.h"

#include <cstring>
#include <string>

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
        fuzz::WriteScratchFile(root + "data/configs/samples/" + name + ".stack", body, bodySize);
    }
    KelvoInventory inventory;
    inventory.LoadDefaultStacks();
    return 0;
}
