// Feeds the bytes to the missions list: the first byte picks the reader. Even, the rest is a mission
// record "data/configs/missions/fz.cfg" naming the script parameters "fz_params.cfg", which hold a small
// valid record; odd, the rest is that script-parameters file of a valid mission record. Whatever was read,
// the mission is in the table once, its parameters (when any) are a record of their own, and the list
// clears without leaks.
#include "FuzzSupport.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"

#include <cstring>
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
    if (size == 0)
        return 0;
    const std::string& root =
        fuzz::ScratchDataRoot({"data", "data/configs", "data/configs/missions", "data/missions"});
    const std::string record = root + "data/configs/missions/fz.cfg";
    const std::string params = root + "data/missions/fz_params.cfg";
    static const char kRecord[] = "MapInfoCfg\n{\n\ttype \"CMP\"\n\tedt \"sample_match\"\n\tmissionParams \"fz_params.cfg\"\n}\n";
    static const char kParams[] = "MapInfoCfgParams\n{\n\ttype RACE\n\trandSeed 5\n}\n";
    if ((data[0] & 1) == 0)
    {
        fuzz::WriteScratchFile(record, data + 1, size - 1);
        fuzz::WriteScratchFile(params, reinterpret_cast<const uint8_t*>(kParams), strlen(kParams));
    }
    else
    {
        fuzz::WriteScratchFile(record, reinterpret_cast<const uint8_t*>(kRecord), strlen(kRecord));
        fuzz::WriteScratchFile(params, data + 1, size - 1);
    }
    MissionList& list = MissionList::GetInstance();
    list.Clear();
    MapInfoCfg* first = list.Load("fz");
    if (!first || list.Load("fz") != first || list.Count() != 1 || first->index != 0)
        abort();
    if (first->params && (first->params->vectors.Length() < 0 || first->params->vectors2.Length() < 0))
        abort();
    list.GetOfKind(2);
    list.Clear();
    return 0;
}
