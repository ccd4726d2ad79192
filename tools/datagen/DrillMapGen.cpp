// The drills' grounds and scripts, the map variants of the list frames, and the quick-match entry of the
// sample skirmish. The six drill maps ("somalia1" ... "iran_islands") are the sample drill ground with its
// navigation and respawn files under their names; each gets the five drill kinds' scripts for tiers 0 and 1
// in "configs/missions/scripted/<map>/<kind folder>/<tier>.cfg". Mission 0's map is copied as its
// "_snipe", "_boogie" and "_showcase" variants. The sample skirmish joins the missions list for free play
// and the team modes (type "FRE TDM KOH CTB").
#include "Datagen.h"
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Misc.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace drill_map_gen
{
const char* const kDrillMapNames[] = {"somalia1", "syria1", "ukraine1", "ukraine2", "assault", "iran_islands"};
const char* const kKindFolders[] = {"0_escort", "1_defend", "2_attack", "3_fight", "4_destroy"};

// One script per kind on the drill ground (the sample hills): where the player starts, where the mission's
// other side is, and way points between them.
struct DrillScriptRow
{
    int type;
    Vector3 start, end;
    int seed, aux, points;
};
const DrillScriptRow kScripts[] = {
    {MISSION_PARAMS_ESCORT, {-60, 0, -60}, {60, 0, 60}, 212, 0, 4},
    {MISSION_PARAMS_DTM, {0, 0, 0}, {40, 0, 0}, 715, 3, 3},
    {MISSION_PARAMS_ATTACK_CONV, {-80, 0, 20}, {80, 0, 20}, 2528, 2, 5},
    {MISSION_PARAMS_TDM, {-40, 0, 20}, {40, 0, -60}, 4242, 3, 3},
    {MISSION_PARAMS_DESTROY, {-40, 0, 20}, {40, 0, -40}, 1717, 3, 3},
};

bool WriteRecord(Serializable* record, const std::string& path)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    DataBufferExpandable text(2048);
    SerializatorTXT serializer(0);
    return serializer.Write(record, &text) && DatagenWriteFile(path, text.GetData(), size_t(text.GetPos()));
}

bool WriteDrillScript(const DrillScriptRow& row, int tier, const std::string& path)
{
    MapInfoCfgParams params;
    params.type = row.type;
    params.start = row.start;
    params.end = row.end;
    params.randSeed = row.seed + tier;
    // The second tier brings one more of the other side.
    params.aux = row.aux + tier;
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
    return WriteRecord(&params, path);
}

bool GenerateDrillMaps(const DatagenContext& ctx)
{
    RegisterGamePrototypes();
    const std::string edt = ctx.dataDir + "maps/edt/";
    bool ok = true;
    // The drill maps are the drill ground with the convoy ground's navigation over the whole of it.
    for (const char* map : kDrillMapNames)
        ok = ok && DatagenCopyFile(edt + "sample_convoy.edt", edt + map + ".edt") &&
             DatagenCopyFile(edt + "sample_convoy.nav", edt + map + ".nav") &&
             DatagenCopyFile(edt + "sample_convoy.rsm", edt + map + ".rsm");
    // The drill ground's texts are the sample campaign's.
    const std::string texts = ctx.dataDir + "localization/";
    for (const char* map : kDrillMapNames)
        for (const char* language : {"_ID.str", "_EN.str", "_FR.str"})
            ok = ok && DatagenCopyFile(texts + "sample_campaign" + language, texts + map + language);
    for (const char* suffix : {"_snipe", "_boogie", "_showcase"})
        for (const char* extension : {".edt", ".rsm"})
            ok = ok && DatagenCopyFile(edt + "sample_match" + extension, edt + "sample_match" + suffix + extension);
    const std::string scripted = ctx.dataDir + "configs/missions/scripted/";
    for (const char* map : kDrillMapNames)
        for (int kind = 0; kind < 5; ++kind)
            for (int tier = 0; tier <= 1; ++tier)
            {
                const std::string file = scripted + map + "/" + kKindFolders[kind] + "/" + std::to_string(tier) + ".cfg";
                // The convoy attack plays the stored route of the convoy ground, the base missions their stored bases.
                if (kind == MISSION_PARAMS_ATTACK_CONV || kind == MISSION_PARAMS_DTM || kind == MISSION_PARAMS_DESTROY)
                {
                    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
                    const char* layout = kind == MISSION_PARAMS_DTM       ? "missions/sample_drill_defend_layout.cfg"
                                         : kind == MISSION_PARAMS_DESTROY ? "missions/sample_drill_destroy_layout.cfg"
                                                                          : "missions/sample_drill_convoy_layout.cfg";
                    ok = ok && DatagenCopyFile(ctx.dataDir + layout, file);
                }
                else
                    ok = ok && WriteDrillScript(kScripts[kind], tier, file);
            }
    return ok;
}
} // namespace drill_map_gen

// After the sample campaign (the drill ground), the convoy drills (its navigation) and the defence drills, whose
// files it copies.
DATAGEN_STEP(drill_maps, 65, drill_map_gen::GenerateDrillMaps);
