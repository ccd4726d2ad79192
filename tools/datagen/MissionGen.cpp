// The campaign, tutorial, free-play and scripted missions beside the sample match: their records in
// "data/configs/missions" (appended to "missions.lst" after the sample match) and the script parameters
// of the procedural missions in "data/missions". Every mission plays on the sample map.
#include "Datagen.h"
#include "ShapeSceneGen.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Misc.h"

#include <fstream>
#include <iterator>
#include <string>

namespace mission_gen
{
struct MissionRow
{
    const char* name;
    const char* type;
    int scriptType;
    int campaignId;
    bool locked;
    int spawnIndex;
    const char* unlocks;
    const char* params;
};

// Campaign missions open one after the other; the scripted one also counts as a scripted mission.
const MissionRow kMissions[] = {
    {"cmp_escort", "CMP", 0, 0, false, 0, "cmp_defend", "cmp_escort_params.cfg"},
    {"cmp_defend", "CMP", 1, 1, true, 1, "cmp_script_convoy", "cmp_defend_params.cfg"},
    {"cmp_script_convoy", "CMP SCRIPT", 2, 2, true, 0, nullptr, "convoy_params.cfg"},
    {"tut_basics", "TUT", -2, 6, false, 0, nullptr, nullptr}, // 3-5: the tutorial and sample_c1/c2
    {"fre_hills", "FRE", -1, 0, false, 1, nullptr, nullptr},
    {"script_race", "SCRIPT", 6, 0, false, 0, nullptr, "race_params.cfg"},
};

struct ParamsRow
{
    const char* file;
    int type;
    Vector3 start, end;
    int seed, aux;
    int points; // way points along the line from start to end in "vectors", and as many beside it in "vectors2"
};

const ParamsRow kParams[] = {
    {"cmp_escort_params.cfg", MISSION_PARAMS_ESCORT, {-60, 0, -60}, {60, 0, 60}, 212, 0, 4},
    {"cmp_defend_params.cfg", MISSION_PARAMS_DTM, {0, 0, 0}, {40, 0, 0}, 715, 3, 3},
    {"convoy_params.cfg", MISSION_PARAMS_ATTACK_CONV, {-80, 0, 20}, {80, 0, 20}, 2528, 2, 5},
    {"race_params.cfg", MISSION_PARAMS_RACE, {-50, 0, 0}, {50, 0, 0}, 99, 1, 8},
};

bool GenerateMissions(const DatagenContext& ctx)
{
    RegisterGamePrototypes();
    const std::string folder = ctx.dataDir + "configs/missions/";
    std::string list;
    {
        std::ifstream in(folder + "missions.lst", std::ios::binary);
        list.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool ok = true;
    for (const MissionRow& row : kMissions)
    {
        MapInfoCfg mission;
        mission.SetDefaults();
        mission.type = StrDup(row.type);
        mission.scriptType = row.scriptType;
        mission.campaignId = row.campaignId;
        mission.locked = row.locked;
        mission.spawnIndex = row.spawnIndex;
        mission.region = RegionFromMapName("sample_match");
        mission.edt = StrDup("sample_match");
        mission.strTitle = StrDup("sample_match_title");
        mission.strBriefing = StrDup("sample_match_briefing");
        mission.unlocks = row.unlocks ? StrDup(row.unlocks) : nullptr;
        mission.missionParams = row.params ? StrDup(row.params) : nullptr;
        ok = ok && DatagenWriteRecord(&mission, folder + row.name + ".cfg");
        list += std::string(row.name) + "\r\n";
    }
    for (const ParamsRow& row : kParams)
    {
        MapInfoCfgParams params;
        params.type = row.type;
        params.start = row.start;
        params.end = row.end;
        params.randSeed = row.seed;
        params.aux = row.aux;
        for (int i = 0; i < row.points; ++i)
        {
            const float t = row.points > 1 ? float(i) / float(row.points - 1) : 0.0f;
            SerializableVector3* along = new SerializableVector3();
            along->value = row.start + (row.end - row.start) * t;
            params.vectors.PushItem(along);
            SerializableVector3* beside = new SerializableVector3();
            beside->value = along->value + Vector3{0.0f, 0.0f, 15.0f};
            params.vectors2.PushItem(beside);
        }
        ok = ok && DatagenWriteRecord(&params, ctx.dataDir + "missions/" + row.file);
    }
    return ok && DatagenWriteText(folder + "missions.lst", list);
}
} // namespace mission_gen

// After the sample match, whose mission heads the list.
DATAGEN_STEP(missions, 62, mission_gen::GenerateMissions);
