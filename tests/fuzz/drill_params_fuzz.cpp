// Feeds the bytes to a drill as its parameters file ("data/configs/missions/scripted/fz/3_fight/1.cfg"):
// the scripted mode reads it into the mission's MapInfoCfgParams, or shows its alert and runs without. Either
// way the mission exists, and the mode and its record go without leaks.
#include "FuzzSupport.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameModes/GameModeScripted.h"
#include "Game/Missions/GMScript.h"

#include <cstdlib>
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
    const std::string& root = fuzz::ScratchDataRoot({"data", "data/configs", "data/configs/missions",
                                                     "data/configs/missions/scripted",
                                                     "data/configs/missions/scripted/fz",
                                                     "data/configs/missions/scripted/fz/3_fight"});
    const char* path = "data/configs/missions/scripted/fz/3_fight/1.cfg";
    fuzz::WriteScratchFile(root + path, data, size);
    auto* mode = new GameModeScripted();
    SetCurrentGameMode(mode);
    mode->SetParamsFile(path);
    mode->CreateMission(MISSION_KIND_TEAM_FIGHT);
    if (!mode->GetMission())
        abort();
    if (MapInfoCfgParams* params = mode->GetMission()->mapInfo)
        if (params != mode->GetParams())
            abort();
    SetCurrentGameMode(nullptr);
    return 0;
}
