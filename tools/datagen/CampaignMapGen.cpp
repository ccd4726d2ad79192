// The sample campaign: map "maps/edt/sample_campaign.edt" on the sample match's hills, with the player's
// tank, an enemy box, a box that stands only from checkpoint 1 on, and the triggers "t_intro" (a short opening
// cinematic, skippable through "t_intro_skip"), "t_checkpoint" (stores checkpoint 1), "t_win" (wins with medal 2
// once the enemy box is destroyed) and "t_lose" (loses when the player's tank is dead). Its missions "sample_c1"
// (campaign id 0, unlocks "sample_c2") and "sample_c2" (campaign id 1) are appended to the missions list, with
// the drill mission "sample_drill" on its own map "maps/edt/sample_drill.edt" (the same ground and objects, no
// triggers) and its team-fight parameters "configs/missions/scripted/sample_drill/3_fight/1.cfg".
#include "Datagen.h"
#include "ShapeSceneGen.h"

#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/MapEnvironmentRecord.h"
#include "SDK/GameMap/Script/ScriptAction.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/Misc.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

void AddSamplePlayer(MapEditor& registry, const Vector3& at); // SampleTankGen.cpp

namespace
{
constexpr float kCampaignTileSize = 2000.0f; // world units, as the sample match
constexpr float kCampaignBase = -100.0f;     // world units

constexpr const char* kCampaignCheckpointScript = "checkpoint(\n"
                                                  "checkpointID = 1;\n"
                                                  ")\n\n";
// Won once the enemy box is gone: a player who plays ends it in a bounded number of steps, whatever the speed
// of the clock (a loaded machine runs few fixed steps a second, so a wait on the clock alone could take minutes).
constexpr const char* kCampaignWinScript = "if_dead ~(\n"
                                           "targets = enemy_001;\n"
                                           "count = ALL;\n"
                                           ")\n\n"
                                           "end_mission(\n"
                                           "type = WIN;\n"
                                           "medal = 2;\n"
                                           ")\n\n"
                                           "endif\n\n";
constexpr const char* kCampaignLoseScript = "if_dead ~(\n"
                                            "targets = player_001;\n"
                                            "count = ALL;\n"
                                            ")\n\n"
                                            "end_mission(\n"
                                            "type = LOSE;\n"
                                            ")\n\n"
                                            "endif\n\n";

// The opening cinematic: a view from above and behind the start, turned on the player's tank, for six
// seconds; after one second the skip button calls "t_intro_skip", which the map leaves disabled until then.
constexpr const char* kCampaignIntroScript = "cineCamPosition(\n"
                                             "position = (0, %g, 45);\n"
                                             ")\n\n"
                                             "cineCamOrient(\n"
                                             "target = player_001;\n"
                                             ")\n\n"
                                             "cineCamStart(\n"
                                             "timer = 6;\n"
                                             "skipTrigger = t_intro_skip;\n"
                                             "m_skipTimer = 1;\n"
                                             ")\n\n";
constexpr const char* kCampaignIntroSkipScript = "cineCamEnd(\n"
                                                 "interpolate = false;\n"
                                                 ")\n\n";

// The campaign map with its script; the drill's map is the same ground and objects without the campaign's
// triggers, whose win and loss would end a drill on their own.
MapEditor* CampaignDefinitions(bool withTriggers)
{
    if (ScriptAction::GetPrototypeCount() == 0)
        RegisterGameScriptActions();
    MapEditor* registry = new MapEditor();
    // Everything stands on the sample hills (below them a tank would count as sunk).
    std::unique_ptr<GeoTerrain> terrain(LoadSampleMatchTerrain());
    auto ground = [&](float x, float z) { return terrain ? terrain->GetHeight(x, z) : kCampaignBase; };
    AddSamplePlayer(*registry, Vector3(0.0f, ground(0.0f, 0.0f) + 1.0f, 0.0f));
    const struct
    {
        const char* name;
        int checkpoint;
        float x, z;
    } boxes[] = {{"enemy_001", -1, 30.0f, -40.0f}, {"cp_box_001", 1, -30.0f, -40.0f}};
    for (const auto& b : boxes)
    {
        ObjectDef* box = new ObjectDef();
        box->SetName(b.name);
        box->team = 1;
        box->startLife = box->maxLife = 100.0f;
        box->checkpoint = b.checkpoint;
        box->spawnMask = 0xFFFF; // every mode's bits: the drill plays here too
        box->SetPosition(Vector3(b.x, ground(b.x, b.z), b.z));
        box->showOnMap = true;
        registry->AddDef(box);
    }
    char introScript[512];
    std::snprintf(introScript, sizeof(introScript), kCampaignIntroScript, double(ground(0.0f, 45.0f) + 20.0f));
    const struct
    {
        const char* name;
        const char* script;
        bool enabled;
    } triggers[] = {{"t_intro", introScript, true},
                    {"t_intro_skip", kCampaignIntroSkipScript, false},
                    {"t_checkpoint", kCampaignCheckpointScript, true},
                    {"t_win", kCampaignWinScript, true},
                    {"t_lose", kCampaignLoseScript, true}};
    for (const auto& t : triggers)
    {
        if (!withTriggers)
            break;
        TriggerDef* trigger = new TriggerDef();
        trigger->SetName(t.name);
        trigger->SetScale(10.0f);
        trigger->SetPosition(Vector3(0.0f, ground(0.0f, 0.0f), 0.0f));
        trigger->SetScriptText(t.script);
        trigger->enabled = t.enabled;
        registry->AddDef(trigger);
    }
    return registry;
}

bool WriteCampaignMap(const std::string& path, const char* title, const char* navigation, bool withTriggers)
{
    MapDocument document;
    DatagenSampleTerrainMap(document, title, navigation);
    document.definitions = CampaignDefinitions(withTriggers);
    return DatagenWriteMapDocument(document, path);
}

struct CampaignMissionRow
{
    const char* name;
    const char* type;
    int scriptType;
    int campaignId;
    bool locked;
    const char* unlocks;
    const char* map;
};

// Campaign ids key the player's progress: each campaign mission has its own (0-2 are the generated
// "cmp_*" missions, 3 the tutorial, 6 "tut_basics").
const CampaignMissionRow kCampaignMissions[] = {
    {"sample_c1", "CMP", -1, 4, false, "sample_c2", "sample_campaign"},
    {"sample_c2", "CMP", -1, 5, true, nullptr, "sample_campaign"},
    {"sample_drill", "SCRIPT", 3, 7, false, nullptr, "sample_drill"},
};

bool WriteCampaignMissions(const DatagenContext& ctx)
{
    RegisterGamePrototypes();
    const std::string folder = ctx.dataDir + "configs/missions/";
    std::string list;
    {
        std::ifstream in(folder + "missions.lst", std::ios::binary);
        list.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    bool ok = true;
    for (const CampaignMissionRow& row : kCampaignMissions)
    {
        MapInfoCfg mission;
        mission.SetDefaults();
        mission.type = StrDup(row.type);
        mission.scriptType = row.scriptType;
        mission.campaignId = row.campaignId;
        mission.locked = row.locked;
        mission.spawnIndex = 0;
        mission.difficulty = 1.0f;
        mission.region = 1;
        mission.edt = StrDup(row.map);
        const std::string title = std::string(row.name) + "_title";
        const std::string briefing = std::string(row.name) + "_briefing";
        mission.strTitle = StrDup(title.c_str());
        mission.strBriefing = StrDup(briefing.c_str());
        mission.unlocks = row.unlocks ? StrDup(row.unlocks) : nullptr;
        // The drill plays its stored team fight (the mission drills' step writes the file).
        if (std::strcmp(row.name, "sample_drill") == 0)
            mission.missionParams = StrDup("sample_drill_layout.cfg");
        ok = ok && DatagenWriteRecord(&mission, folder + row.name + ".cfg");
        list += std::string(row.name) + "\r\n";
    }
    // The drill's team fight as the mission stores it: "start" the centre the player holds, "end" nothing, and
    // three wave points 200 units round the centre (a stored fight plays three waves).
    MapInfoCfgParams params;
    params.type = MISSION_PARAMS_TDM;
    params.start = Vector3(-40.0f, 0.0f, 20.0f);
    params.end = Vector3();
    params.randSeed = 4242;
    params.aux = 3;
    for (int i = 0; i < 3; ++i)
    {
        const float angle = float(i) * 2.0943951f; // 120 degrees apart, in radians
        SerializableVector3* point = new SerializableVector3();
        point->value = params.start + Vector3{200.0f * std::cos(angle), 0.0f, 200.0f * std::sin(angle)};
        params.vectors.PushItem(point);
    }
    ok = ok && DatagenWriteRecord(&params, folder + "scripted/sample_drill/3_fight/1.cfg");
    return ok && DatagenWriteText(folder + "missions.lst", list);
}

bool GenerateSampleCampaign(const DatagenContext& ctx)
{
    SetDataRoot(ctx.buildDir.c_str());
    FileSystem::Reset();
    bool ok = WriteCampaignMap(ctx.dataDir + "maps/edt/sample_campaign.edt", "Sample campaign", "sample_campaign.nav",
                               true);
    ResetModels();
    FileSystem::Reset();
    ok = ok && WriteCampaignMap(ctx.dataDir + "maps/edt/sample_drill.edt", "Sample drill", "sample_drill.nav", false);
    ResetModels();
    FileSystem::Reset();
    const std::string edt = ctx.dataDir + "maps/edt/";
    for (const char* map : {"sample_campaign", "sample_drill"})
        ok = ok && DatagenCopyFile(edt + "sample_match.nav", edt + map + ".nav") &&
             DatagenCopyFile(edt + "sample_match.rsm", edt + map + ".rsm");
    ok = ok && WriteCampaignMissions(ctx);
    const std::string folder = ctx.dataDir + "localization/";
    const std::string ids = DatagenEncodeStrTable(
        {u"sample_campaign_title", u"sample_c1_title", u"sample_c1_briefing", u"sample_c2_title",
         u"sample_c2_briefing", u"sample_drill_title", u"sample_drill_briefing"},
        1);
    const std::string en = DatagenEncodeStrTable(
        {u"Sample campaign", u"First steps", u"Hold the plateau until the column passes.", u"Second steps",
         u"Clear the plateau.", u"Team drill", u"Win the team fight."},
        2);
    return ok && DatagenWriteFile(folder + "sample_campaign_ID.str", ids.data(), ids.size()) &&
           DatagenWriteFile(folder + "sample_campaign_EN.str", en.data(), en.size()) &&
           DatagenWriteFile(folder + "sample_campaign_FR.str", en.data(), en.size());
}
} // namespace

// The drill ground's map under another name, with its own navigation file (the convoy drills).
bool DatagenWriteDrillMap(const DatagenContext& ctx, const std::string& path, const char* title,
                          const char* navigation)
{
    SetDataRoot(ctx.buildDir.c_str());
    FileSystem::Reset();
    const bool ok = WriteCampaignMap(path, title, navigation, false);
    ResetModels();
    FileSystem::Reset();
    return ok;
}

// After the missions step, whose list it extends, and the sample match's navigation, which it copies.
DATAGEN_STEP(sample_campaign, 63, GenerateSampleCampaign);
