// The tutorial: map "maps/edt/tutorial.edt" on the sample hills with the named points the tutorial mode
// places its tanks at and drives its script by, its mission "tutorial" (script type -2) appended to the
// missions list, the cards of the tutorial's fixed builds (each a copy of a sample card of its type, never
// drawn for a generated build), the tips table "strings_tutorial_desktop" with the tips' pictures, the
// highlight mask, and the tutorial's texts of the main table (TutorialTexts, called by the string tables).
#include "Datagen.h"

#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/ObjectDef.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/Graphics/Model/Model.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/Misc.h"

#include "stb_image_write.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tutorial_gen
{
constexpr float kTutorialBase = -100.0f; // world units, as the sample match
constexpr int kTutorialCampaignId = 3;   // after the sample campaign's missions

struct TutorialPoint
{
    const char* name;
    float x, z; // world units; forward is -z
};

// The player's side gathers at the origin; the first target lies ahead, the mortar target to the left behind a
// rise, the first group farther left, the second group to the right, the final battle straight ahead.
const TutorialPoint kTutorialPoints[] = {
    {"player_spawn1", 0, 0},        {"player_spawn2", 10, 5},       {"player_spawn3", -10, 5},
    {"player_spawn4", 20, 10},      {"players_meet_pos1", 0, -5},   {"players_meet_pos2", 10, -5},
    {"players_meet_pos3", -10, -5}, {"players_meet_pos4", 20, -5},  {"player_init1", 0, -40},
    {"player_init2", 10, -45},      {"player_init3", -10, -45},     {"player_init4", 20, -45},
    {"enemy_spawn1", 0, -110},      {"enemy_spawn2", 70, -150},     {"enemy_spawn3", 80, -160},
    {"enemy_spawn4", 60, -165},     {"enemy_spawn5", -60, -150},    {"enemy_spawn6", -100, -120},
    {"enemy_spawn7", -110, -130},   {"enemy_spawn8", 30, -200},     {"enemy_spawn9", 0, -230},
    {"enemy_spawn10", -20, -235},   {"enemy_spawn11", 20, -240},    {"enemy_spawn12", 0, -280},
    {"mortar_pos", -40, -70},       {"kill_enemies", -80, -100},    {"help1", 60, -120},
    {"players_meet_pos21", 0, -150}, {"players_meet_pos22", 10, -150}, {"players_meet_pos23", -10, -150},
    {"players_meet_pos24", 20, -150},
};

MapEditor* TutorialDefinitions()
{
    MapEditor* registry = new MapEditor();
    std::unique_ptr<GeoTerrain> terrain(LoadSampleMatchTerrain());
    for (const TutorialPoint& p : kTutorialPoints)
    {
        // A bare point: no mode's bits, so no match makes an object of it.
        ObjectDef* point = new ObjectDef();
        point->SetName(p.name);
        point->spawnMask = 0;
        const float y = terrain ? terrain->GetHeight(p.x, p.z) : kTutorialBase;
        point->SetPosition(Vector3(p.x, y + 1.0f, p.z));
        registry->AddDef(point);
    }
    return registry;
}

// --- cards -------------------------------------------------------------------------------------------------------

struct TutorialCard
{
    const char* name;
    const char* sample; // the sample card of the same type it copies
};
const TutorialCard kTutorialCards[] = {
    {"3A8_Body", "T10_Body"},          {"T90_Body_a", "T10_Body"},          {"ABR_Body", "T10_Body"},
    {"MKV_Body", "D10_Body"},          {"3A8_Tracks_0", "Tracks_Basic"},    {"T90_Tracks_0", "Tracks_Basic"},
    {"ACV_Tracks_0", "Tracks_Basic"},  {"MKV_Tracks_0", "Tracks_Basic"},    {"T00_Engine_V10_RPT", "Engine_Diesel"},
    {"T00_Engine_V6_ARC", "Engine_Diesel"}, {"T00_Engine_V12_FLC3", "Engine_Turbine"},
    {"T00_Engine_V10_HWK", "Engine_Diesel"}, {"3A8_Turret", "T28_Turret"}, {"T90_Turret", "T28_Turret"},
    {"ABR_Turret", "T28_Turret"},      {"3A8_Gun_1_0", "Gun_Single"},       {"T90_Gun_0_0", "Gun_Single"},
    {"ABR_Gun_0_0", "Gun_Single"},     {"T02_Gun_r_2", "Gun_Double"},       {"Ballistics_chip", "Upg_Gun"},
    {"Auto_loader2", "Upg_Gun"},       {"Engine_chip", "Upg_Tracks"},       {"Turret_chip", "Upg_Turret"},
    {"Body_Armor3", "Upg_Body"},       {"Turret_Armor3", "Upg_Turret"},     {"VCT_grenade1", "Sec_Mortar"},
    {"T00_mine1", "Sec_Mines"},        {"T00_mine2", "Sec_Mines"},          {"CER_radar2", "Acc_Radar"},
    {"2A7_radar4", "Acc_Radar"},       {"T00_acc11", "Acc_Antenna"},        {"CER_fixed1", "Acc_Visor"},
};

bool ReadText(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !out.empty();
}

// The sample card's record with its own name and id; not usable and of weight 0, so generated builds stay as
// they were. A card
// that scales the build's values ("*=") scales life by 1: the sample upgrades carry 0 there, which would leave
// a tutorial tank with no life at all.
// The tutorial's hulls hold a sixth of a sample hull's hit points: its lessons are aiming and the weapons,
// and an enemy falls to a clip or two (the player's own tank is invulnerable there).
constexpr float kTutorialHullLife1 = 200.0f;
constexpr float kTutorialHullLife100 = 1000.0f;

// The player's own gun in the tutorial pierces more than a sample cannon. The shells set their penetration
// outright and such values add up in a build, so the gun's adds to its shell's: APCR's 170 becomes 260. From
// the aiming lesson on the tutorial leaves the gun half its penetration, 130, which still gets through the
// front plates of the sample hulls (90 and 110) and turrets (80 and 100) head-on and at the angles a moving
// enemy shows, as the tutorial's last fights ask: with a sample cannon's shells it would stop at 85, short of
// every front plate, and a player who aims at the enemies' fronts as told would never hurt them.
constexpr const char* kTutorialPlayerGun = "3A8_Gun_1_0";
constexpr float kTutorialPlayerGunPenetration = 90.0f; // millimetres, added to the shell's
// The guns the player fires in the tutorial (its own tank's, then ally 3's, which it takes over for the final
// battle) hit twice as hard as a sample cannon: the enemies of the last fights are generated sample tanks at
// half their life (600 hit points), and as with the tutorial's own hulls an enemy should fall to a clip or two
// (five shells of about 130) rather than to the dozen a sample fight takes.
constexpr const char* kTutorialPlayerGuns[] = {kTutorialPlayerGun, "T02_Gun_r_2"};
constexpr float kTutorialPlayerGunDamageFactor = 2.0f;

bool IsTutorialPlayerGun(const char* name)
{
    for (const char* gun : kTutorialPlayerGuns)
        if (std::string(name) == gun)
            return true;
    return false;
}

// The line "key value" with its value times factor; the line as it was when the value does not read.
std::string ScaledValueLine(const std::string& indent, const std::string& body, float factor)
{
    const size_t blank = body.find(' ');
    char* end = nullptr;
    const float value = std::strtof(body.c_str() + blank, &end);
    if (blank == std::string::npos || end == body.c_str() + blank)
        return indent + body;
    return indent + body.substr(0, blank) + " " + std::to_string(value * factor);
}

std::string CopyCardText(const std::string& sample, const char* name, int id)
{
    const bool scales = sample.find("ops \"*=") != std::string::npos;
    const bool playerGun = std::string(name) == kTutorialPlayerGun;
    const bool strongGun = IsTutorialPlayerGun(name);
    const bool hull = sample.find("type BODY") != std::string::npos;
    std::istringstream in(sample);
    std::string line, out;
    while (std::getline(in, line))
    {
        const size_t key = line.find_first_not_of("\t ");
        const std::string body = key == std::string::npos ? std::string() : line.substr(key);
        const std::string indent = line.substr(0, key == std::string::npos ? 0 : key);
        if (body.rfind("name ", 0) == 0)
            line = indent + "name \"" + name + "\"";
        else if (body.rfind("fullname ", 0) == 0)
            line = indent + "fullname \"" + name + "\"";
        else if (body.rfind("id ", 0) == 0)
            line = indent + "id " + std::to_string(id);
        else if (body.rfind("prob ", 0) == 0)
            line = indent + "prob 0.00000";
        else if (body.rfind("usable ", 0) == 0)
            line = indent + "usable 0";
        else if (scales && body.rfind("life_hp_", 0) == 0)
            line = indent + body.substr(0, body.find(' ')) + " 1.00000";
        else if (hull && body.rfind("life_hp_1 ", 0) == 0)
            line = indent + "life_hp_1 " + std::to_string(kTutorialHullLife1);
        else if (hull && body.rfind("life_hp_100 ", 0) == 0)
            line = indent + "life_hp_100 " + std::to_string(kTutorialHullLife100);
        else if (strongGun && (body.rfind("damage_hp_1 ", 0) == 0 || body.rfind("damage_hp_100 ", 0) == 0))
            line = ScaledValueLine(indent, body, kTutorialPlayerGunDamageFactor);
        else if (playerGun && body.rfind("ops \"", 0) == 0 && body.size() > 5)
            line = indent + body.substr(0, body.size() - 1) + ",penetration_mm=OV\"";
        else if (playerGun && (body.rfind("penetration_mm_1 ", 0) == 0 || body.rfind("penetration_mm_100 ", 0) == 0))
            line = indent + body.substr(0, body.find(' ')) + " " + std::to_string(kTutorialPlayerGunPenetration);
        out += line + "\n";
    }
    return out;
}

bool WriteTutorialCards(const DatagenContext& ctx)
{
    const std::string folder = ctx.dataDir + "configs/cards/";
    std::string list;
    if (!ReadText(folder + "cards.lst", list))
        return false;
    int id = 1;
    for (char c : list)
        id += c == '\n' ? 1 : 0;
    for (const TutorialCard& card : kTutorialCards)
    {
        std::string sample;
        if (!ReadText(folder + card.sample + ".cfg", sample))
        {
            std::fprintf(stderr, "datagen: sample card %s is missing\n", card.sample);
            return false;
        }
        const std::string text = CopyCardText(sample, card.name, id++);
        if (!DatagenWriteText(folder + card.name + ".cfg", text))
            return false;
        list += std::string(card.name) + "\n";
    }
    return DatagenWriteText(folder + "cards.lst", list);
}

// --- tips, pictures and the mask -------------------------------------------------------------------------------

struct TutorialTip
{
    int titleId, textId;
    const char16_t* title;
    const char16_t* text;
};
const TutorialTip kTutorialTips[] = {
    {25, 26, u"Angle of impact", u"A shell that strikes armour head-on gets through; the flatter it strikes, the more armour it meets."},
    {27, 28, u"Weapon spread", u"Shots spread while the tank moves. Stop and let the sight close before you fire."},
    {29, 30, u"Penetration", u"A shell only hurts a tank when its penetration beats the armour where it hits. Aim for the sides and the rear."},
    {31, 32, u"Ammunition", u"Each shell type pierces and hurts differently. Pick the one that fits the target."},
    {35, 36, u"Controls", u"Drive with W, A, S and D, aim with the mouse, fire with the left button. Press fire to go on."},
};

// The meta-game tutorial's hints (texts 37 to 65), one per sub-step of its four menu steps.
const char16_t* const kMetaTutorialTexts[] = {
    // Building a first tank (37..44).
    u"Let's build your first tank. Every slot takes a card.",
    u"Pick a hull card from the list and press OK.",
    u"The hull is in place. The slots beside it take the rest of the tank.",
    u"Selling a card gives you money back, but not now.",
    u"Now choose a turret for the second slot.",
    u"Your tank is complete. Press the confirm button.",
    u"The slots of your build are shown here.",
    u"Press the build button to keep this tank.",
    // The inventory (45..53).
    u"This is your inventory: every card you own.",
    u"The top bar shows your name, money and experience.",
    u"Your cards are listed here.",
    u"This button sorts your cards.",
    u"This button shows what you can do with a card.",
    u"The bottom bar holds the card pages.",
    u"The price of a card is shown here.",
    u"Sell a card you do not need.",
    u"Or offer it for a trade.",
    // Accessories (54..58).
    u"Accessories make your tank stronger.",
    u"Press the first accessory slot.",
    u"Remove an accessory you no longer want here.",
    u"Pick an accessory and press OK.",
    u"Your accessory is fitted.",
    // Modifying a tank (59..65).
    u"You can change the tank you have built.",
    u"These are the slots of your build.",
    u"Press a slot to change its card.",
    u"Choose another card, or cancel to keep the one you have.",
    u"Paint your tank here.",
    u"Take your tank for a test drive here.",
    u"Fit accessories here.",
};
constexpr int kMetaTutorialFirst = 37;

bool WriteTipsTable(const DatagenContext& ctx)
{
    std::vector<std::u16string> ids, en;
    constexpr int kLast = kMetaTutorialFirst + int(sizeof(kMetaTutorialTexts) / sizeof(kMetaTutorialTexts[0])) - 1;
    static_assert(kLast == 65, "the meta-game tutorial's texts end at 65");
    for (int i = 0; i <= kLast; ++i)
    {
        char buf[48];
        std::snprintf(buf, sizeof(buf), "TUT_%02d", i);
        ids.push_back(std::u16string(buf, buf + std::char_traits<char>::length(buf)));
        std::snprintf(buf, sizeof(buf), "Tip text %d", i);
        en.push_back(std::u16string(buf, buf + std::char_traits<char>::length(buf)));
    }
    for (const TutorialTip& tip : kTutorialTips)
    {
        en[tip.titleId] = tip.title;
        en[tip.textId] = tip.text;
    }
    for (int i = kMetaTutorialFirst; i <= kLast; ++i)
        en[size_t(i)] = kMetaTutorialTexts[i - kMetaTutorialFirst];
    const std::string folder = ctx.dataDir + "localization/";
    const std::string idFile = DatagenEncodeStrTable(ids, 1);
    const std::string enFile = DatagenEncodeStrTable(en, 2);
    // The intro tutorials' table: loaded when a tutorial step is made, its texts unread so far.
    std::vector<std::u16string> introIds, introEn;
    for (int i = 0; i < 8; ++i)
    {
        char buf[48];
        std::snprintf(buf, sizeof(buf), "INTRO_%02d", i);
        introIds.push_back(std::u16string(buf, buf + std::char_traits<char>::length(buf)));
        std::snprintf(buf, sizeof(buf), "Intro text %d", i);
        introEn.push_back(std::u16string(buf, buf + std::char_traits<char>::length(buf)));
    }
    const std::string introIdFile = DatagenEncodeStrTable(introIds, 1);
    const std::string introEnFile = DatagenEncodeStrTable(introEn, 2);
    return DatagenWriteFile(folder + "strings_tutorial_desktop_ID.str", idFile.data(), idFile.size()) &&
           DatagenWriteFile(folder + "strings_tutorial_desktop_EN.str", enFile.data(), enFile.size()) &&
           DatagenWriteFile(folder + "strings_tutorial_desktop_FR.str", enFile.data(), enFile.size()) &&
           DatagenWriteFile(folder + "strings_introtutorials_ID.str", introIdFile.data(), introIdFile.size()) &&
           DatagenWriteFile(folder + "strings_introtutorials_EN.str", introEnFile.data(), introEnFile.size()) &&
           DatagenWriteFile(folder + "strings_introtutorials_FR.str", introEnFile.data(), introEnFile.size());
}

// A picture holding two tips one above the other: the upper half light, the lower half darker, each with a
// bar whose length tells the half apart.
bool WriteTipPicture(const std::string& path, const uint8_t colour[3])
{
    const int w = 256, h = 256;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const bool lower = y >= h / 2;
            const int localY = lower ? y - h / 2 : y;
            const bool bar = localY > 50 && localY < 78 && x > 20 && x < (lower ? 200 : 110);
            const float shade = bar ? 1.0f : (lower ? 0.45f : 0.75f);
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(colour[0] * shade);
            p[1] = uint8_t(colour[1] * shade);
            p[2] = uint8_t(colour[2] * shade);
            p[3] = 255;
        }
    return DatagenWriteFile(path, "", 0) && stbi_write_tga(path.c_str(), w, h, 4, rgba.data()) != 0;
}

// The highlight's mask: opaque outside a soft round hole in the middle, so the stretched halves give the
// hole round corners.
bool WriteHighlightMask(const std::string& path)
{
    const int n = 64;
    std::vector<uint8_t> rgba(size_t(n) * n * 4);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
        {
            const float dx = (float(x) + 0.5f - n / 2.0f) / (n / 2.0f);
            const float dy = (float(y) + 0.5f - n / 2.0f) / (n / 2.0f);
            const float r = dx * dx + dy * dy;
            // Fully opaque before the edge's midpoints: the highlight stretches the mask's middle row and
            // column along the hole's straight sides, which must not show lighter than the rest.
            const float a = r < 0.7f ? 0.0f : (r > 0.9f ? 1.0f : (r - 0.7f) / 0.2f);
            uint8_t* p = &rgba[(size_t(y) * n + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = uint8_t(a * 200.0f);
        }
    return DatagenWriteFile(path, "", 0) && stbi_write_png(path.c_str(), n, n, 4, rgba.data(), n * 4) != 0;
}

bool WriteTipArt(const DatagenContext& ctx)
{
    const std::string folder = ctx.dataDir + "sprites/tutorials/";
    const struct
    {
        const char* file;
        uint8_t colour[3];
    } pictures[] = {{"penetration_projectiles.tga", {200, 120, 60}},
                    {"penetration_angle_weaponspread.tga", {70, 140, 200}},
                    {"stats_detection.tga", {90, 180, 90}}};
    bool ok = true;
    for (const auto& picture : pictures)
        ok = ok && WriteTipPicture(folder + picture.file, picture.colour);
    return ok && WriteHighlightMask(ctx.dataDir + "sprites/highlightmask.png");
}

// --- the map and the mission ---------------------------------------------------------------------------------------

bool WriteTutorialMission(const DatagenContext& ctx)
{
    RegisterGamePrototypes();
    const std::string folder = ctx.dataDir + "configs/missions/";
    std::string list;
    ReadText(folder + "missions.lst", list);
    MapInfoCfg mission;
    mission.SetDefaults();
    mission.type = StrDup("TUT");
    mission.scriptType = -2;
    mission.campaignId = kTutorialCampaignId;
    mission.locked = false;
    mission.spawnIndex = 0;
    mission.difficulty = 1.0f;
    mission.region = 1;
    mission.edt = StrDup("tutorial");
    mission.strTitle = StrDup("tutorial_title");
    mission.strBriefing = StrDup("tutorial_briefing");
    DataBufferExpandable text(2048);
    SerializatorTXT serializer(0);
    if (!serializer.Write(&mission, &text) ||
        !DatagenWriteFile(folder + "tutorial.cfg", text.GetData(), size_t(text.GetPos())))
        return false;
    list += "tutorial\r\n";
    return DatagenWriteText(folder + "missions.lst", list);
}

bool GenerateTutorialCards(const DatagenContext& ctx) { return WriteTutorialCards(ctx); }

bool GenerateTutorial(const DatagenContext& ctx)
{
    SetDataRoot(ctx.buildDir.c_str());
    FileSystem::Reset();
    MapDocument document;
    DatagenSampleTerrainMap(document, "Tutorial", "tutorial.nav");
    document.definitions = TutorialDefinitions();
    bool ok = DatagenWriteMapDocument(document, ctx.dataDir + "maps/edt/tutorial.edt");
    ResetModels();
    FileSystem::Reset();
    const std::string edt = ctx.dataDir + "maps/edt/";
    ok = ok && DatagenCopyFile(edt + "sample_match.nav", edt + "tutorial.nav") &&
         DatagenCopyFile(edt + "sample_match.rsm", edt + "tutorial.rsm");
    return ok && WriteTutorialMission(ctx) && WriteTipsTable(ctx) && WriteTipArt(ctx);
}
} // namespace tutorial_gen

// The tutorial's texts of the main table, by index (English; the French table takes the same wording).
void DatagenTutorialTexts(std::vector<std::u16string>& en, std::vector<std::u16string>& fr)
{
    const struct
    {
        int index;
        const char16_t* text;
    } texts[] = {
        {1393, u"Welcome, commander. Your platoon is about to take the field."},
        {1394, u"Four tanks answer to you. Watch the others take their places."},
        {1395, u"Get ready: the controls are yours in a moment."},
        {1396, u"Stay close to your platoon."},
        {1397, u"Keep moving."},
        {1398, u"Use the terrain for cover."},
        {1399, u"Good."},
        {1400, u"Target in sight! Time slows down: fire now."},
        {1401, u"Reload in progress."},
        {1402, u"Enemy spotted."},
        {1403, u"Well done."},
        {1404, u"The enemy is regrouping. Prepare for the final battle."},
        {1405, u"Drive to the way point."},
        {1406, u"Follow the marker."},
        {1407, u"You are off course."},
        {1408, u"Turn around."},
        {1409, u"Almost there."},
        {1410, u"Target destroyed."},
        {1411, u"Enemy tanks are attacking! Destroy them."},
        {1412, u"Your shells bounce off: aim at its side or rear."},
        {1413, u"Keep firing."},
        {1414, u"Two enemies hold the ridge. Destroy them."},
        {1415, u"You now command this tank. Lead it to victory."},
        {1416, u"The last enemy is down. Well fought!"},
        {1417, u"Your allies are under attack. Go and help them."},
        {1418, u"One enemy remains at its post. Find it and destroy it."},
        {1419, u"Ally down."},
        {1420, u"Hold your position."},
        {1421, u"The allies are safe. Your own tank is badly damaged."},
        {1422, u"Regroup."},
        {1423, u"Drive with W, A, S and D. Look around with the mouse."},
        {1424, u"Turn the turret with the mouse."},
        {1425, u"Use the brakes to stop."},
        {1426, u"Follow the marker to the way point."},
        {1427, u"Watch your life bar."},
        {1428, u"Repair in progress."},
        {1429, u"Incoming fire!"},
        {1430, u"Behind you!"},
        {1431, u"Take cover."},
        {1432, u"Fire is unlocked. Destroy the target with the left mouse button."},
        {1433, u"Hit!"},
        {1434, u"Missed."},
        {1435, u"Aim at the enemy tank ahead."},
        {1436, u"Aim lower."},
        {1437, u"Aim higher."},
        {1438, u"Shells differ: choose your ammunition for each target."},
        {1439, u"Armour piercing loaded."},
        {1440, u"High explosive loaded."},
        {1441, u"Composite shell loaded."},
        {1442, u"Mortar ready."},
        {1443, u"An enemy hides behind the hill. Switch to the mortar."},
        {1444, u"Move the mortar's marker onto the enemy tank."},
        {1445, u"Target destroyed. Leave the mortar view."},
        {1446, u"Zoom in to aim at distant targets."},
        {1447, u"On target: fire the mortar!"},
        {1679, u"Destroy both enemy tanks."},
        {1680, u"The red arrows show where the fire comes from."},
    };
    for (const auto& t : texts)
        if (t.index >= 0 && size_t(t.index) < en.size() && size_t(t.index) < fr.size())
        {
            en[size_t(t.index)] = t.text;
            fr[size_t(t.index)] = t.text;
        }
}

// After the sample cards and everything that reads them (card sets, builds), before the maps.
DATAGEN_STEP(tutorial_cards, 59, tutorial_gen::GenerateTutorialCards);
// After the sample campaign, whose missions come before it in the list.
DATAGEN_STEP(tutorial, 64, tutorial_gen::GenerateTutorial);
