// Feeds the bytes to the inventory as its disk cache "cache_inv4.bin" (plain or scrambled text, whatever
// the bytes are) in a scratch user folder. Whatever was read must save and read back to the same builds.
#include "FuzzSupport.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/StackCfg.h"
#include "Game/PlayerData/KelvoInventory.h"
#include "Game/PlayerData/Settings.h"
#include "SDK/utils/DiskFolders.h"

#include <string>
#include <vector>

namespace
{
std::vector<std::string> FuzzInventoryTexts(KelvoInventory& inv)
{
    std::vector<std::string> texts;
    char text[STACK_TEXT_SIZE];
    for (int i = 0; i < inv.GetStackCount(); ++i)
        texts.push_back(inv.GetStack(i)->ToText(text, sizeof(text), true) < 0 ? "-" : text);
    for (int i = 0; i < inv.GetTestStackCount(); ++i)
        texts.push_back(inv.GetTestStack(i)->ToText(text, sizeof(text), true) < 0 ? "-" : text);
    return texts;
}
}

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
    KelvoInventory::Destroy();
    fuzz::WriteScratchFile(folder + INVENTORY_CACHE_NAME, data, size);
    const std::vector<std::string> first = FuzzInventoryTexts(KelvoInventory::Get());
    if (KelvoInventory::Get().GetTestStackCount() > INVENTORY_MAX_TEST_STACKS)
        abort();
    KelvoInventory::Destroy();
    if (FuzzInventoryTexts(KelvoInventory::Get()) != first)
        abort();
    KelvoInventory::Destroy();
    GetSettings().statistics.ClearWeaponStats();
    return 0;
}
