// The sample scripted mission "sample_script": map "maps/edt/sample_script.edt" on the sample match's hills, with
// the player's tank, an enemy box to destroy and a guard box, whose triggers use the mission script's flow,
// conditions and mission actions:
// - "t_start": the objectives "destroy" (kill the enemy box) and "survive" (secondary: keep the tank alive), the
//   opening message, a sprite frame, the HUD timer at 60 s, a branch on the difficulty that sets the objective's
//   medal to 1 below HARD, the achievement hook, and the watchers switched on;
// - "t_zone": the checkpoint 1 once the player's tank is inside its sphere (it starts there);
// - "t_watch": waits until the enemy box is below half its life, then raises the medal by one;
// - "t_hit": a message for every step in which the enemy box was hit (repeats);
// - "t_guard": the guard box's fate, told once: alive while the enemy falls, or lost;
// - "t_win": waits for the enemy box's death, completes its objective and, after a short delay, ends the
//   mission won with the objective's medal; "t_medal": then, with the player alive, completes "survive" and
//   praises a medal of 2 or more;
// - "t_lose": the player's tank dead fails the objective and loses the mission;
// - "t_spotted": a message when the player's tank is detected; "t_team": when the enemy team has none left.
// Three seconds in, the show (the sample match's lamps, effects and train, a camera path and a computer tank of
// the player's team beside the rail):
// - "t_cut": a cut scene along "cam_path" looking at the first lamp, with a shake (asked for before the cut
//   scene starts: the cinematic camera takes no new shake, it keeps one that runs); the screen fades to sepia
//   and back; a second shot looks at the train; then the camera goes back to the player ("t_skip" ends it
//   early). It switches on the others as it goes:
// - "t_lamps": the first lamp turns red, the Morse lamp spells another text, the spot light widens, the fire
//   light goes out; a smoke effect at the enemy box, the map's smoke restarted and its dust area stopped; a
//   sound and a music file; the clock runs to 17 o'clock;
// - "t_rails": the train moved a quarter of its loop and stopped, the tank "rider_001" put on its first cart,
//   then the train derailed;
// - "t_stack": a radar sweep from the player's tank around the enemy box, the camera path regenerated and a
//   HEAT card added to the riding tank.
// North of the start, computer tanks of a third team, allied both ways with the player's and the boxes' teams,
// take their orders from the start:
// - "t_orders": "patrol_001" patrols round "patrol_zone" (the location's size as radius), "runner_001" drives
//   along "orders_path", "charge_001" halts and "defender_001" defends it; "hunter_001" gets a target list of
//   one box of a fourth team ("target_box_001", allied with the player's) with its manoeuvre options; all of
//   them shown on the HUD and map;
// - "t_drive": "driven_001" halts, then drives by the script's control vector for four seconds and stands;
// - "t_garage": once the player's tank is inside the trigger's sphere west of the start, the player moves into
//   the parked tank "parked_001" (made then: it does not spawn at the start); the old tank stays where it is.
// The mission (campaign id 8) is appended to the missions list; its texts stand in "sample_script.str".
#include "Datagen.h"
#include "ShapeSceneGen.h"

#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/GameMap/Script/actions/GameScriptActions.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/ScriptAction.h"
#include "SDK/GameMap/Script/defs/MapPathDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GameMap/Script/defs/TriggerDef.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/Misc.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

void AddSamplePlayer(MapEditor& registry, const Vector3& at); // SampleTankGen.cpp
void AddSampleComputerTank(MapEditor& registry, const char* name, int team, const Vector3& at, const char* build,
                           int defaultAiAction);

namespace
{
constexpr float kScriptMapBase = -100.0f; // world units, below the hills when there is no terrain
constexpr int kScriptCampaignId = 8;      // after the drill's 7

constexpr const char* kStartScript = "objective(name = \"destroy\"; text = \"Destroy the enemy box\"; obj = enemy_001; "
                                     "type = KILL; action = ACTIVE)\n"
                                     "objective(name = \"survive\"; text = \"Keep your tank alive\"; primary = false; "
                                     "obj = player_001; type = PROTECT)\n"
                                     "message(strid = \"sample_script_msg_start\"; time = 5; clear = true)\n"
                                     "spriteframe(sprite = 5; frame = 1; time = 6; screenpos = (0, -0.6))\n"
                                     "timer(time = 60)\n"
                                     "triggerachievement(achievement = \"SAMPLE_SCRIPT_STARTED\")\n"
                                     "enable(trig = t_watch, t_hit, t_win; type = ENABLE)\n"
                                     "enable(trig = t_guard; type = ENABLE_RANDOM)\n"
                                     "if_difficulty(diff = HARD; op = LT)\n"
                                     "objectivemedal(name = \"destroy\"; op = SET; value = 1)\n"
                                     "else\n"
                                     "message(text = \"No medal for free on this difficulty\")\n"
                                     "endif\n";
constexpr const char* kZoneScript = "if_inside~(targets = player_001)\n"
                                    "checkpoint(checkpointID = 1)\n"
                                    "message(strid = \"sample_script_msg_checkpoint\"; time = 3)\n"
                                    "endif\n";
constexpr const char* kWatchScript = "if_lifevalue~(obj = enemy_001; value = 0.5; op = LT)\n"
                                     "message(strid = \"sample_script_msg_half\"; time = 3)\n"
                                     "objectivemedal(name = \"destroy\"; op = INC; value = 1)\n"
                                     "endif\n";
// A waiting hit test, then one more round from the top in the next step.
constexpr const char* kHitScript = "if_hit~(targets = enemy_001; count = ANY)\n"
                                   "message(text = \"Hit!\"; time = 1)\n"
                                   "repeat\n"
                                   "endif\n";
constexpr const char* kGuardScript = "if_dead~(targets = enemy_001, guard_001; count = ANY)\n"
                                     "if_alive(targets = guard_001)\n"
                                     "message(text = \"The guard box still stands\"; time = 3)\n"
                                     "else\n"
                                     "message(text = \"The guard box is down\"; time = 3)\n"
                                     "exit\n"
                                     "endif\n"
                                     "endif\n";
// Nothing after a closed block runs in the same pass: nested blocks stand at the end of their enclosing one.
constexpr const char* kWinScript = "if_dead~(targets = enemy_001; count = ALL)\n"
                                   "objective(name = \"destroy\"; action = COMPLETED)\n"
                                   "message(strid = \"sample_script_msg_won\"; time = 4)\n"
                                   "delay(time = 1)\n"
                                   "end_mission(type = WIN; objectiveMedal = \"destroy\"; time = 1)\n"
                                   "endif\n";
constexpr const char* kMedalScript = "if_dead~(targets = enemy_001; count = ALL)\n"
                                     "if_alive(targets = player_001)\n"
                                     "objective(name = \"survive\"; action = COMPLETED; primary = false)\n"
                                     "if_objectivemedal(objective = \"destroy\"; value = 2; op = GTE)\n"
                                     "message(text = \"Gold for the demolition\"; time = 4)\n"
                                     "endif\n"
                                     "endif\n"
                                     "endif\n";
constexpr const char* kLoseScript = "if_dead~(targets = player_001)\n"
                                    "objective(name = \"survive\"; action = FAILED; primary = false)\n"
                                    "end_mission(type = LOSE)\n"
                                    "endif\n";
constexpr const char* kSpottedScript = "if_detected~(targets = player_001)\n"
                                       "message(text = \"You have been spotted\"; time = 3)\n"
                                       "endif\n";
constexpr const char* kTeamScript = "if_teamcount~(team = TEAM2; count = 0; op = EQ)\n"
                                    "if_outside(trig = t_zone; targets = player_001)\n"
                                    "message(text = \"The enemy team is gone, far from the start\"; time = 3)\n"
                                    "endif\n"
                                    "endif\n";

// The show's triggers (see the top of the file). The second shot's camera point stands above the ground
// beside the train's loop: "%s" is its position.
constexpr const char* kCutScriptHead = "delay(time = 3)\n"
                                       "cineCamPosition(path = cam_path; offset = (0, 2, 0))\n"
                                       "cineCamOrient(target = light_on_001)\n"
                                       "cineCamSpeed(moveSpeed = 6; orientSpeed = 2; moveDecelerationTime = 1)\n"
                                       "camShake(time = 1.5)\n"
                                       "cineCamStart(timer = 0; interpolateAtEnd = false; skipTrigger = t_skip; "
                                       "m_skipTimer = 1)\n"
                                       "enable(trig = t_lamps; type = ENABLE)\n"
                                       "delay(time = 1)\n"
                                       "screenEffect(effect = SEPIA; time = 2)\n"
                                       "delay(time = 1)\n"
                                       "screenEffect(effect = COLOR; time = 1)\n";
constexpr const char* kCutScriptTail = "cineCamOrient(target = train_engine; offset = (0, 1, 0))\n"
                                       "enable(trig = t_rails; type = ENABLE)\n"
                                       "delay(time = 2)\n"
                                       "cineCamEnd(interpolate = false)\n"
                                       "enable(trig = t_stack; type = ENABLE)\n";
constexpr const char* kSkipScript = "cineCamEnd(interpolate = false)\n";
constexpr const char* kLampsScript = "lightColor(obj = light_on_001; color = FF0000FF)\n"
                                     "lightText(obj = light_morse_001; text = \"KORVANE\")\n"
                                     "lightAngle(obj = spotlight_001; angle = 70)\n"
                                     "lightToggle(obj = light_fire_001; on = false)\n"
                                     "effect(file = \"smoke_light.psc\"; object = enemy_001; position = (0, 2, 0); "
                                     "onGround = true)\n"
                                     "effectStop(object = effect_001, effectarea_001)\n"
                                     "effectStart(object = effect_001)\n"
                                     "sound(file = \"beep.wav\")\n"
                                     "sound(file = \"game1.mp3\"; ismusic = true)\n"
                                     "timeOfDay(time = 17; speed = 2)\n";
constexpr const char* kRailsScript = "trainposition(obj = train_engine; posOnArc = 0.25; acc = -4; maxSpd = 0)\n"
                                     "attachtanktotrain(tank = rider_001; object = train_cart_001; offset = (0, 2, 0))\n"
                                     "delay(time = 1)\n"
                                     "derail(obj = train_engine)\n";
constexpr const char* kOrdersScript =
    "alliance(t1 = TEAM3; t2 = TEAM1; type = ALLIED)\n"
    "alliance(t1 = TEAM3; t2 = TEAM2; type = ALLIED)\n"
    "alliance(t1 = TEAM4; t2 = TEAM1; type = ALLIED)\n"
    "hudinfo(obj = patrol_001, runner_001, charge_001, defender_001, hunter_001; showOnHud = true; showOnMap = true)\n"
    "ai_navigator_patrol(object = patrol_001; location = patrol_zone; radius = -1)\n"
    "ai_navigator_movepath(object = runner_001; path = orders_path)\n"
    "ai_navigator_halt(object = charge_001)\n"
    "ai_armednavigator_defend(object = defender_001; target = charge_001)\n"
    "ai_armednavigator_settargetlist(objects = hunter_001; targets = target_box_001; active = true; stand = true)\n"
    "ai_armednavigator_ktm_options(object = hunter_001; enabled = true; angle_increment = 30)\n"
    "ai_armednavigator_bm_options(object = hunter_001; enabled_on_other_hit = false; enabled_on_self_hit = true)\n"
    "ai_armednavigator_attacktargetonly(object = hunter_001; target = target_box_001)\n";
constexpr const char* kDriveScript = "ai_navigator_halt(object = driven_001)\n"
                                     "setcontrol(obj = driven_001; control = (0, 1); override = true)\n"
                                     "delay(time = 4)\n"
                                     "setcontrol(obj = driven_001; control = (0, 0); override = false)\n";
constexpr const char* kGarageScript = "if_inside~(targets = player_001)\n"
                                      "changeVehicle(object = parked_001; disable = false)\n"
                                      "message(text = \"You take the parked tank\"; time = 3)\n"
                                      "endif\n";
constexpr const char* kStackScript = "radar_sweep(sources = player_001; targets = enemy_001; radius = 80; value = 4)\n"
                                     "regen_path(obj = cam_path)\n"
                                     "modify_stack(tanks = rider_001; card = \"HEAT\")\n";

// The ordered units' places (x, z), north of the start and away from the boxes, the camera's path and the rail.
constexpr float kHunterX = -160.0f, kHunterZ = 200.0f;
constexpr float kGarageX = -40.0f, kGarageZ = 18.0f, kGarageRadius = 6.0f;

// The computer tanks of the orders triggers (team 2, the script's TEAM3), the patrol's location, the runner's
// path and the parked tank the player can take (team 0, not spawned at the start).
template <class Ground> void AddOrderedUnits(MapEditor& registry, Ground ground)
{
    const struct
    {
        const char* name;
        float x, z;
    } units[] = {{"patrol_001", -80.0f, 80.0f},  {"runner_001", 0.0f, 74.0f},
                 {"charge_001", 20.0f, 130.0f}, {"defender_001", 50.0f, 170.0f},
                 {"hunter_001", kHunterX, kHunterZ}, {"driven_001", 80.0f, 160.0f}};
    for (const auto& u : units)
        AddSampleComputerTank(registry, u.name, 2, Vector3(u.x, ground(u.x, u.z) + 1.0f, u.z), "sample_medium", 0);
    MapPointDef* zone = new MapPointDef();
    zone->SetName("patrol_zone");
    zone->SetPosition(Vector3(-80.0f, ground(-80.0f, 80.0f), 80.0f));
    // Wider than the distance at which a patrol point counts as reached, so each point is a drive.
    zone->SetScaleVector(Vector3(40.0f, 40.0f, 40.0f));
    registry.AddDef(zone);
    MapPathDef* path = new MapPathDef();
    path->SetName("orders_path");
    path->loop = false;
    const float pathPoints[3][2] = {{0.0f, 80.0f}, {30.0f, 100.0f}, {60.0f, 80.0f}};
    for (int i = 0; i < 3; ++i)
    {
        MapPointDef* point = new MapPointDef();
        char name[32];
        std::snprintf(name, sizeof(name), "orders_point_%03d", i + 1);
        point->SetName(name);
        const float x = pathPoints[i][0], z = pathPoints[i][1];
        point->SetPosition(Vector3(x, ground(x, z), z));
        point->SetScaleVector(Vector3(6.0f, 6.0f, 6.0f));
        registry.AddDef(point);
        path->AddPoint(point);
    }
    registry.AddDef(path);
    AddSampleComputerTank(registry, "parked_001", 0, Vector3(kGarageX, ground(kGarageX, kGarageZ + 12.0f) + 1.0f,
                                                           kGarageZ + 12.0f),
                          "sample_medium", 0);
    if (ObjectDef* parked = registry.FindObjectDef("parked_001"))
        parked->spawnAtStart = false;
}

MapEditor* ScriptMissionDefinitions()
{
    if (ScriptAction::GetPrototypeCount() == 0)
        RegisterGameScriptActions();
    MapEditor* registry = new MapEditor();
    std::unique_ptr<GeoTerrain> terrain(LoadSampleMatchTerrain());
    auto ground = [&](float x, float z) { return terrain ? terrain->GetHeight(x, z) : kScriptMapBase; };
    AddSamplePlayer(*registry, Vector3(0.0f, ground(0.0f, 0.0f) + 1.0f, 0.0f));
    const struct
    {
        const char* name;
        float x, z;
        int team;
    } boxes[] = {{"enemy_001", 30.0f, -40.0f, 1}, {"guard_001", -30.0f, -40.0f, 1},
                 {"target_box_001", kHunterX, kHunterZ + 60.0f, 3}};
    for (const auto& b : boxes)
    {
        ObjectDef* box = new ObjectDef();
        box->SetName(b.name);
        box->team = static_cast<int8_t>(b.team);
        box->startLife = box->maxLife = 100.0f;
        box->spawnMask = 0xFFFF;
        box->SetPosition(Vector3(b.x, ground(b.x, b.z), b.z));
        box->showOnMap = true;
        registry->AddDef(box);
    }
    // The show's scenery: the sample match's lamps, effects and train, the camera's path around the start and a
    // tank of the player's team beside the rail.
    AddSampleLightsAndEffects(*registry);
    AddSampleTrain(*registry);
    MapPathDef* camPath = new MapPathDef();
    camPath->SetName("cam_path");
    camPath->loop = false;
    const float camPoints[3][2] = {{-30.0f, 25.0f}, {0.0f, 35.0f}, {30.0f, 25.0f}};
    for (int i = 0; i < 3; ++i)
    {
        MapPointDef* point = new MapPointDef();
        char name[32];
        std::snprintf(name, sizeof(name), "cam_point_%03d", i + 1);
        point->SetName(name);
        point->floating = true;
        const float x = camPoints[i][0], z = camPoints[i][1];
        point->SetPosition(Vector3(x, ground(x, z) + 8.0f, z));
        registry->AddDef(point);
        camPath->AddPoint(point);
    }
    registry->AddDef(camPath);
    AddSampleComputerTank(*registry, "rider_001", 0, Vector3(110.0f, ground(110.0f, 0.0f) + 1.0f, 0.0f),
                          "sample_medium", 0);
    AddOrderedUnits(*registry, ground);
    char shot[160];
    std::snprintf(shot, sizeof(shot), "cineCamPosition(position = (110, %.1f, -40))\n", ground(110.0f, -40.0f) + 25.0f);
    const std::string cutScript = std::string(kCutScriptHead) + shot + kCutScriptTail;

    const struct
    {
        const char* name;
        const char* script;
        bool enabled;
    } triggers[] = {{"t_start", kStartScript, true},    {"t_zone", kZoneScript, true},
                    {"t_watch", kWatchScript, false},   {"t_hit", kHitScript, false},
                    {"t_guard", kGuardScript, false},   {"t_win", kWinScript, false},
                    {"t_medal", kMedalScript, true},
                    {"t_lose", kLoseScript, true},      {"t_spotted", kSpottedScript, true},
                    {"t_team", kTeamScript, true},
                    {"t_cut", cutScript.c_str(), true}, {"t_skip", kSkipScript, false},
                    {"t_lamps", kLampsScript, false},   {"t_rails", kRailsScript, false},
                    {"t_stack", kStackScript, false},   {"t_orders", kOrdersScript, true},
                    {"t_drive", kDriveScript, true},    {"t_garage", kGarageScript, true}};
    for (const auto& t : triggers)
    {
        TriggerDef* trigger = new TriggerDef();
        trigger->SetName(t.name);
        const bool garage = std::string(t.name) == "t_garage";
        trigger->SetScale(garage ? kGarageRadius : 10.0f);
        const float x = garage ? kGarageX : 0.0f, z = garage ? kGarageZ : 0.0f;
        trigger->SetPosition(Vector3(x, ground(x, z), z));
        trigger->SetScriptText(t.script);
        trigger->enabled = t.enabled;
        registry->AddDef(trigger);
    }
    return registry;
}

bool WriteScriptMission(const DatagenContext& ctx)
{
    RegisterGamePrototypes();
    MapInfoCfg mission;
    mission.SetDefaults();
    mission.type = StrDup("CMP");
    mission.scriptType = -1;
    mission.campaignId = kScriptCampaignId;
    mission.locked = false;
    mission.spawnIndex = 0;
    mission.difficulty = 1.0f;
    mission.region = 1;
    mission.edt = StrDup("sample_script");
    mission.strTitle = StrDup("sample_script_title");
    mission.strBriefing = StrDup("sample_script_briefing");
    return DatagenAddMission(ctx, "sample_script", &mission);
}

bool GenerateScriptMission(const DatagenContext& ctx)
{
    SetDataRoot(ctx.buildDir.c_str());
    FileSystem::Reset();
    MapDocument document;
    DatagenSampleTerrainMap(document, "Sample script", "sample_script.nav");
    document.definitions = ScriptMissionDefinitions();
    bool ok = DatagenWriteMapDocument(document, ctx.dataDir + "maps/edt/sample_script.edt");
    ResetModels();
    FileSystem::Reset();
    const std::string edt = ctx.dataDir + "maps/edt/";
    ok = ok && DatagenCopyFile(edt + "sample_match.nav", edt + "sample_script.nav") &&
         DatagenCopyFile(edt + "sample_match.rsm", edt + "sample_script.rsm");
    ok = ok && WriteScriptMission(ctx);
    const std::string folder = ctx.dataDir + "localization/";
    const std::string ids = DatagenEncodeStrTable(
        {u"sample_script_title", u"sample_script_briefing", u"sample_script_msg_start", u"sample_script_msg_checkpoint",
         u"sample_script_msg_half", u"sample_script_msg_won"},
        1);
    const std::string en = DatagenEncodeStrTable(
        {u"Scripted drill", u"Destroy the enemy box and keep your tank alive.", u"Destroy the enemy box!",
         u"Checkpoint reached", u"The enemy box is badly damaged", u"Target destroyed"},
        2);
    return ok && DatagenWriteFile(folder + "sample_script_ID.str", ids.data(), ids.size()) &&
           DatagenWriteFile(folder + "sample_script_EN.str", en.data(), en.size()) &&
           DatagenWriteFile(folder + "sample_script_FR.str", en.data(), en.size());
}
} // namespace

// After every step that extends the missions list, and the sample match's navigation, which it copies.
DATAGEN_STEP(sample_script, 66, GenerateScriptMission);
