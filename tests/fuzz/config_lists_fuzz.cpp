// Reads the input as the weapon and card-set lists and their files: the bytes up to the first zero are the
// list (each named file then holds the bytes after it), read by the weapon manager and the card sets.
#include "FuzzSupport.h"

#include "Game/Configs/CardSetMgr.h"
#include "SDK/GameObjects/Weapon/WeaponCfg.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/utils/DataBuffer.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// The names the list text holds, each written with the body (names that are no plain file name are left);
// the paths written go to written, for their removal after the run.
void WriteListed(const std::string& folder, const std::string& list, const uint8_t* body, size_t bodySize,
                 std::vector<std::string>& written)
{
    size_t start = 0;
    for (int count = 0; start < list.size() && count < 8; ++count)
    {
        size_t end = list.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = list.size();
        const std::string name = list.substr(start, end - start);
        start = end + 1;
        if (name.empty() || name.size() > 64 || name.find('/') != std::string::npos || name[0] == '.')
            continue;
        for (const std::string& path : {folder + name, folder + name + ".txt"})
        {
            fuzz::WriteScratchFile(path, body, bodySize);
            written.push_back(path);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    const std::string& root =
        fuzz::ScratchDataRoot({"data", "data/configs", "data/configs/weapons", "data/configs/cardsets"});
    const uint8_t* zero = static_cast<const uint8_t*>(memchr(data, 0, size));
    const size_t listSize = zero ? static_cast<size_t>(zero - data) : size;
    const std::string list(reinterpret_cast<const char*>(data), listSize);
    const uint8_t* body = zero ? zero + 1 : data + size;
    const size_t bodySize = size - listSize - (zero ? 1 : 0);
    fuzz::WriteScratchFile(root + WEAPON_LIST_FILE, data, listSize);
    fuzz::WriteScratchFile(root + "data/configs/cardsets/cardsets.lst", data, listSize);
    std::vector<std::string> written;
    WriteListed(root + WEAPON_CONFIG_FOLDER, list, body, bodySize, written);
    WriteListed(root + "data/configs/cardsets/", list, body, bodySize, written);
    {
        WeaponMgr weapons;
        weapons.LoadAll();
    }
    CardSetMgr::LoadAll();
    CardSetMgr::Clear();
    // The saved state's header is read from the same bytes.
    static GameMode* mode = new GameMode();
    DataBuffer in(data, static_cast<int>(size));
    mode->ReadStateHeader(in);
    // The next run sees only its own files (and the scratch folder, in memory, does not fill up).
    for (const std::string& path : written)
        std::remove(path.c_str());
    return 0;
}
