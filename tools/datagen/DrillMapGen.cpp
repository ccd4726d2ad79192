// The drills' grounds and scripts, the map variants of the list frames, and the quick-match entry of the
// sample skirmish. The six drill maps ("somalia1" ... "iran_islands") are the sample drill ground with its
// navigation and respawn files under their names; each gets the five drill kinds' stored layouts for tiers 0
// and 1 in "configs/missions/scripted/<map>/<kind folder>/<tier>.cfg". Mission 0's map is copied as its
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
                // Every kind plays its stored layout of the convoy ground: the escort's and the convoy's
                // routes, the base missions' bases, the team fight's centre and wave points.
                const char* const layouts[] = {"missions/sample_drill_escort_layout.cfg",
                                               "missions/sample_drill_defend_layout.cfg",
                                               "missions/sample_drill_convoy_layout.cfg",
                                               "missions/sample_drill_fight_layout.cfg",
                                               "missions/sample_drill_destroy_layout.cfg"};
                std::filesystem::create_directories(std::filesystem::path(file).parent_path());
                ok = ok && DatagenCopyFile(ctx.dataDir + layouts[kind], file);
            }
    return ok;
}
} // namespace drill_map_gen

// After the sample campaign (the drill ground), the convoy drills (its navigation) and the defence and mission
// drills, whose files it copies.
DATAGEN_STEP(drill_maps, 65, drill_map_gen::GenerateDrillMaps);
