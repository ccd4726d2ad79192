// Feeds the bytes to the unlock events as "specific_info.cfg" (scrambled or plain text, whatever the bytes
// are) in a scratch data root, then fires every kind of event over what was read. Events read before a
// failure stay; firing them changes nothing outside the list.
#include "FuzzSupport.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/PlayerData/Unlocks.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::SetUpOnce();
    static bool registered = false;
    if (!registered)
    {
        RegisterGamePrototypes();
        registered = true;
    }
    const std::string& root = fuzz::ScratchDataRoot({"data", "data/specificinfo"});
    fuzz::WriteScratchFile(root + SpecificInfoFileName, data, size);
    UnlocksMgr& unlocks = UnlocksMgr::GetInstance();
    unlocks.Reset();
    unlocks.Load();
    const int events = unlocks.GetEventCount();
    for (int type = ET_NONE; type <= ET_RATE; ++type)
        unlocks.FireEventsOfType(type);
    unlocks.FireLevelEvents(12);
    unlocks.FireMissionWinEvents(1, 2);
    unlocks.FireAcePointsEvents(1000);
    for (int id = -1; id <= 256; ++id)
        unlocks.FireAchievementEvents(id);
    if (unlocks.GetEventCount() != events)
        abort();
    unlocks.ClearItems();
    unlocks.Reset();
    return 0;
}
