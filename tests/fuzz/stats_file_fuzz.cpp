// Feeds the bytes to the per-build statistics: first as "stats.bin" in a scratch user folder, then as a
// stat text from the game server. Whatever was read must write back and read again to the same texts.
#include "FuzzSupport.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/PlayerData/Statistics.h"
#include "SDK/utils/DiskFolders.h"

#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    static bool registered = false;
    if (!registered)
    {
        RegisterGamePrototypes();
        registered = true;
    }
    const std::string& folder = fuzz::ScratchFolder();
    SetUserFolder(folder.c_str());
    fuzz::WriteScratchFile(folder + "stats.bin", data, size);
    Statistics stats;
    stats.LoadStatsFile();
    stats.ParseWeaponStats(reinterpret_cast<const char*>(data), static_cast<int>(size), 1);
    if (!stats.SaveStatsFile())
        abort();
    Statistics back;
    if (!back.LoadStatsFile() || back.GetWeaponStatsCount() != stats.GetWeaponStatsCount())
        abort();
    for (int i = 0; i < stats.GetWeaponStatsCount(); ++i)
    {
        char a[WEAPON_STATS_TEXT_MAX], b[WEAPON_STATS_TEXT_MAX];
        const int32_t id = stats.GetWeaponStats(i)->id;
        if (!stats.FormatWeaponStats(a, sizeof(a), id) || !back.FormatWeaponStats(b, sizeof(b), id) || strcmp(a, b) != 0)
            abort();
    }
    return 0;
}
