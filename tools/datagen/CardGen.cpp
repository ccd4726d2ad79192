// Sample tank components and cards: component models in models/tanks/parts/ (boxes named "slot_*" for
// mounting places, "acc_*" for optional accessories, "armor_*" and "skirt_*" for never-shown plates), their
// component files in configs/components/, and the cards standing for them in configs/cards/ with level-1
// and level-100 attribute blocks and combination rules. Every card's component exists, so loading drops none.
#include "CardBalanceGen.h"
#include "Datagen.h"
#include "ShapeSceneGen.h"

#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ComponentCfg.h"
#include "SDK/math/Vector3.h"
#include "SDK/utils/Misc.h"

#include <cstring>
#include <string>
#include <vector>

namespace
{
struct SlotSpec
{
    const char* name;
    int pos;
    const char* accepts;
};

struct ComponentSpec
{
    const char* name;
    int type;
    std::vector<SlotSpec> slots;
    std::vector<const char*> accMeshes; // accessory meshes of the model besides the main box
};

// The cards whose parts need the assembled model's named nodes: the tracks' wheels, the launcher's rockets
// ("rocket_00" ...), the mine layer's "mine" with its lamp and spike, the mortar's base, pivot, shock and barrel
// (without them the part has no mesh to collide with).
const char* SampleAssembledModel(int type)
{
    switch (type)
    {
    case TRACK_TRACKS: return "data/models/tanks/sample/asm_tracks.POD";
    case TRACK_SKIRT: return "data/models/tanks/sample/asm_tracks_skirt.POD";
    case PRIWPN_ROCKET: return "data/models/tanks/sample/asm_rocket.POD";
    case SECWPN_MORTAR: return "data/models/tanks/sample/asm_mgun.POD";
    case SECWPN_MINES_T: return "data/models/tanks/sample/asm_mine.POD";
    default: return nullptr;
    }
}

const std::vector<ComponentSpec>& ComponentSpecs()
{
    static const std::vector<ComponentSpec> specs = {
        {"body_tank", BODY_TANK,
         {{"slot_turret", SLOT_TOP, "TURRET_SIMPLE|TURRET_FIXED|TURRET_ROCKET"},
          {"slot_tracks", SLOT_BOTTOM, "TRACK_TRACKS|TRACK_WHEELS|TRACK_SKIRT"},
          {"slot_acc_front", SLOT_FRONT, "ACC_RAM|DECO_SMALL"}},
         {"acc_toolbox", "acc_spare_track", "armor_front", "base_hull"}},
        // A destroyer's gun sits in a turret too (a fixed one where the catalogue has it): the tank's physics
        // and aiming are built around the turret part, and a build without one gets no body.
        {"body_destroy", BODY_DESTROY,
         {{"slot_turret", SLOT_TOP, "TURRET_FIXED|TURRET_SIMPLE"},
          {"slot_tracks", SLOT_BOTTOM, "TRACK_TRACKS|TRACK_WHEELS|TRACK_SKIRT"},
          {"slot_acc_top", SLOT_TOP, "ACC_RADAR|ACC_ANTENNA|DECO_MEDIUM"}},
         {"acc_crate", "armor_side"}},
        {"turret_simple", TURRET_SIMPLE,
         {{"slot_gun", SLOT_FRONT, "PRIWPN_SINGLE|PRIWPN_DOUBLE|PRIWPN_TRIPLE"},
          {"slot_acc_top", SLOT_TOP, "ACC_RADAR|ACC_VISOR|ACC_ANTENNA|DECO_LARGE"},
          {"slot_acc_back", SLOT_BACK, "SECWPN_MINES_T|DECO_SMALL"}},
         {"acc_hatch", "acc_light", "acc_box_l", "acc_box_r", "acc_net", "armor_mantlet"}},
        {"turret_rocket", TURRET_ROCKET,
         {{"slot_gun", SLOT_FRONT, "PRIWPN_ROCKET"}, {"slot_acc_top", SLOT_TOP, "ACC_VISOR|ACC_ANTENNA"}},
         {"acc_hatch"}},
        {"tracks_basic", TRACK_TRACKS, {}, {"base_wheels"}},
        {"tracks_skirt", TRACK_SKIRT, {}, {"skirt_l", "skirt_r"}},
        {"gun_single", PRIWPN_SINGLE, {}, {"acc_muzzle"}},
        {"gun_double", PRIWPN_DOUBLE, {}, {}},
        {"gun_rocket", PRIWPN_ROCKET, {}, {}},
        {"mortar", SECWPN_MORTAR, {}, {}},
        {"mines", SECWPN_MINES_T, {}, {}},
        {"radar", ACC_RADAR, {}, {}},
        {"visor", ACC_VISOR, {}, {}},
        {"antenna", ACC_ANTENNA, {}, {}},
        {"ram", ACC_RAM, {}, {}},
        {"deco_crate", DECO_MEDIUM, {}, {}},
        {"bonus", HELPER_SETBONUS, {}, {}},
        // A class decides which body a generated build can take: its one slot accepts that body.
        {"class_scout", SPECIAL_CLASS, {{"slot_body", SLOT_TOP, "BODY_TANK"}}, {}},
        {"class_light", SPECIAL_CLASS, {{"slot_body", SLOT_TOP, "BODY_TANK"}}, {}},
        {"class_medium", SPECIAL_CLASS, {{"slot_body", SLOT_TOP, "BODY_TANK"}}, {}},
        {"class_heavy", SPECIAL_CLASS, {{"slot_body", SLOT_TOP, "BODY_TANK"}}, {}},
        {"class_destroyer_light", SPECIAL_CLASS, {{"slot_body", SLOT_TOP, "BODY_DESTROY"}}, {}},
        {"class_destroyer_medium", SPECIAL_CLASS, {{"slot_body", SLOT_TOP, "BODY_DESTROY"}}, {}},
        {"class_destroyer_heavy", SPECIAL_CLASS, {{"slot_body", SLOT_TOP, "BODY_DESTROY"}}, {}},
    };
    return specs;
}

// The size of a part's main box and where its centre sits above the part's origin. Hulls and turrets are
// those of a medium tank (the hull a little longer than the tracks and as wide as them, the turret on its top,
// some 2.4 m from the ground to the turret roof), so that the tank's bounds, and with them the follow camera's
// distance, are a tank's; smaller parts stay small boxes.
struct CardPartShape
{
    Vector3 size;
    float centreY;
    bool tankSized;
};

CardPartShape CardPartShapeOf(int family)
{
    switch (family)
    {
    case FAMILY_BODY: return {Vector3(3.2f, 1.0f, 5.8f), 0.3f, true};
    case FAMILY_TURRET: return {Vector3(2.2f, 0.9f, 2.8f), 0.45f, true};
    default: return {Vector3(1.0f, 0.5f, 1.0f), 0.0f, false};
    }
}

// Where a slot sits on a part's box: the middle of the matching face (the front is toward -z). The bottom slot
// stays at the origin: the tracks hang there and their road wheels' rays start at it, so they must begin
// above the ground under the tracks.
Vector3 CardSlotPlace(const CardPartShape& shape, int pos)
{
    const Vector3 half = shape.size * 0.5f;
    const float mid = shape.centreY, top = shape.centreY + half.y;
    switch (pos)
    {
    case SLOT_LEFT: return Vector3(-half.x, mid, 0);
    case SLOT_RIGHT: return Vector3(half.x, mid, 0);
    case SLOT_FRONT: return Vector3(0, mid, -half.z);
    case SLOT_BACK: return Vector3(0, top, half.z);
    case SLOT_TOP: return Vector3(0, top, 0.1f * half.z);
    default: return Vector3();
    }
}

constexpr float kCardBarrelLength = 3.6f;

bool WriteComponents(const DatagenContext& ctx)
{
    bool ok = true;
    std::string list;
    size_t componentIndex = 0;
    for (const ComponentSpec& spec : ComponentSpecs())
    {
        ComponentCfg component;
        component.SetName(spec.name);
        component.type = spec.type;
        int family = ComponentFamilyOf(spec.type);
        // Small parts sit on the top of turrets and on any side of a body.
        component.posBody = POS_LEFT | POS_RIGHT | POS_FRONT | POS_BACK | POS_TOP;
        component.posTurret = POS_TOP | POS_BACK;
        if (family != FAMILY_SPECIAL && family != FAMILY_HELPER)
        {
            std::string model = std::string("models/tanks/parts/") + spec.name + ".POD";
            const CardPartShape shape = CardPartShapeOf(family);
            // Hulls and turrets are drawn and collide through their "base_c" box. The accessories and decorations
            // are drawn and collide through the "base" node their kinds look for (without it they show nothing
            // and a knocked-off one has no mesh to fly with); a cannon has its own "base" below, so its small
            // box keeps the part's name.
            const bool cannon = spec.type == PRIWPN_SINGLE || spec.type == PRIWPN_DOUBLE;
            const char* mainBox = shape.tankSized ? "base_c" : (cannon ? spec.name : "base");
            std::vector<ShapeMesh> shapes = {
                DatagenShapeAt(MakeBoxShape(mainBox, shape.size.x, shape.size.y, shape.size.z), 0, shape.centreY, 0)};
            for (const SlotSpec& slot : spec.slots)
            {
                const Vector3 at = CardSlotPlace(shape, slot.pos);
                shapes.push_back(DatagenShapeAt(MakeBoxShape(slot.name, 0.1f, 0.1f, 0.1f), at.x, at.y, at.z));
            }
            // Accessories stand in a row along the top.
            const float top = shape.centreY + 0.5f * shape.size.y;
            float x = -0.5f * shape.size.x;
            for (const char* mesh : spec.accMeshes)
                shapes.push_back(DatagenShapeAt(MakeBoxShape(mesh, 0.2f, 0.2f, 0.2f), x += 0.3f, top + 0.1f, 0.4f));
            // A cannon is a short breech with a barrel reaching forward (toward -z) from it; its shells leave
            // from the barrel's end, clear of the turret.
            std::vector<std::pair<std::string, Vector3>> markers;
            if (cannon)
            {
                shapes.push_back(MakeBoxShape("base", 0.5f, 0.4f, 0.5f));
                shapes.push_back(DatagenShapeAt(MakeBoxShape("barrel", 0.18f, 0.18f, kCardBarrelLength), 0, 0,
                                                -0.5f * kCardBarrelLength));
                markers.emplace_back("ph_flame1", Vector3(0, 0, -kCardBarrelLength));
            }
            // Every mesh names the part's own texture pair and carries tangents: the tank draws its parts in
            // one batch, normal-mapped from an atlas packed out of the parts' textures.
            const uint8_t colour[3] = {uint8_t(70 + (componentIndex * 47) % 120),
                                       uint8_t(80 + (componentIndex * 29) % 110),
                                       uint8_t(60 + (componentIndex * 71) % 100)};
            ++componentIndex;
            const std::string textures = ctx.dataDir + "models/tanks/parts/" + spec.name;
            if (shape.tankSized)
            {
                // Hulls and turrets take hits that show: their box has a damaged twin at every detail level,
                // the same box in the charred corner of the part's texture (a node's looks share its place in
                // the tank's atlas). The tank shows it once the part's damage level is 1.
                ok &= DatagenWriteDamageablePartTextures(textures, colour);
                for (ShapeMesh& mesh : shapes)
                    DatagenIntactPartUv(mesh.vertices);
                for (const char* suffix : {"_dmg", "_lod1_dmg", "_lod2_dmg"})
                {
                    const std::string name = std::string(mainBox) + suffix;
                    ShapeMesh damaged = DatagenShapeAt(
                        MakeBoxShape(name.c_str(), shape.size.x, shape.size.y, shape.size.z), 0, shape.centreY, 0);
                    DatagenDamagedPartUv(damaged.vertices);
                    shapes.push_back(damaged);
                }
            }
            else
                ok &= DatagenWritePartTextures(textures, colour);
            for (ShapeMesh& mesh : shapes)
                mesh.texture = std::string(spec.name) + "_D.tga";
            ok &= DatagenSavePod(ctx, model, DatagenShapeScene(shapes, markers, true));
            // The cards' tracks roll on the assembled tracks (road and logic wheels, two a side), so the
            // sample builds stand and drive on them.
            const std::string own = "data/" + model;
            const char* assembled = SampleAssembledModel(spec.type);
            component.model = StrDup(assembled ? assembled : own.c_str());
        }
        for (const SlotSpec& spec_slot : spec.slots)
        {
            auto* slot = new SlotCfg();
            slot->SetName(spec_slot.name);
            slot->pos = spec_slot.pos;
            slot->SetAccepts(spec_slot.accepts);
            slot->type = family == FAMILY_BODY ? MOUNT_BODY : MOUNT_TURRET;
            component.slots.PushItem(slot);
        }
        for (const char* mesh : spec.accMeshes)
        {
            auto* acc = new AccCfg();
            acc->name = StrDup(mesh);
            acc->vis = AccCfg::VisFromName(mesh);
            component.accs.PushItem(acc);
        }
        ok &= DatagenSaveConfig(ctx, std::string("configs/components/") + spec.name + ".cfg", &component);
        list += std::string(spec.name) + "\n";
    }
    return ok && DatagenWriteText(ctx.dataDir + "configs/components/components.lst", list);
}

struct CardSpec
{
    const char* name;
    int type;
    int subtype;
    const char* component; // null for engines and ammunition
    float mass1, mass100;  // tonnes at level 1 and 100
    const char* ops;
    const char* manufacturer; // the maker; a bonus card's bonus code
};

// The cannon cards set the gun's numbers outright (the other cards of a build leave them alone): the clip of
// the "projectilegun_1" template. The shells scale the damage and set how much they pass through.
constexpr const char* kCannonOps = "bulletSpeed_mpers=OV, reload_s=OV, magSize_int=OV, seconds_per_round=OV, bulletTTL_s=OV, accuracyMin_mperm=OV, accuracyMax_mperm=OV, aiming_s=OV, lockDist_m=OV, bulletLerp=OV, weaponFireType=OV, weaponAimType=OV, shakeOnHit_bool=OV, weaponRecoil=OV";
constexpr const char* kShellOps = "damage_hp=M, penetration_mm=OV";

struct CannonNumbers
{
    int param;
    float value;
};
constexpr CannonNumbers kCannonNumbers[] = {
    {CARD_PARAM_BULLET_SPEED, 600.0f},    // metres per second
    {CARD_PARAM_RELOAD, 10.0f},           // seconds
    {CARD_PARAM_MAG_SIZE, 3.0f},          // shells a clip
    {CARD_PARAM_SECONDS_PER_ROUND, 0.5f}, // seconds
    {CARD_PARAM_BULLET_TTL, 3.0f},        // seconds
    {CARD_PARAM_ACCURACY_MIN, 40.0f},     // millimetres per metre, in fast motion
    {CARD_PARAM_ACCURACY_MAX, 4.0f},      // millimetres per metre, at rest
    {CARD_PARAM_AIMING, 1.5f},            // seconds
    {CARD_PARAM_LOCK_DIST, 300.0f},       // metres
    {CARD_PARAM_BULLET_LERP, 32.0f},
    {CARD_PARAM_WEAPON_FIRE_TYPE, 1.0f},
    {CARD_PARAM_WEAPON_AIM_TYPE, 1.0f},
    {CARD_PARAM_DAMAGE, 150.0f},          // hit points a shell at level 1 (x4 at level 100)
};

// The rocket launcher's card: four guided rockets (aiming type 2) that leave one after another while the
// trigger is held (fire type 4), topping out at a quarter of 600 m/s and turning at "bulletLerp" per second.
// A rocket is an explosive: the card sets its penetration, its blast (120 hit points a clip at level 1, 4 m)
// and a "ttlBias" of 100 (no loss with flight time) outright, so that a whole salvo that strikes does about
// what a clip of shells does; the salvo takes 12 s to reload.
constexpr const char* kRocketOps = "bulletSpeed_mpers=OV, reload_s=OV, magSize_int=OV, seconds_per_round=OV, bulletTTL_s=OV, accuracyMin_mperm=OV, accuracyMax_mperm=OV, aiming_s=OV, lockDist_m=OV, bulletLerp=OV, weaponFireType=OV, weaponAimType=OV, penetration_mm=OV, splashDamage_hp=OV, splashRadius_m=OV, ttlBias=OV, shakeOnHit_bool=OV, weaponRecoil=OV";
constexpr CannonNumbers kRocketNumbers[] = {
    {CARD_PARAM_BULLET_SPEED, 600.0f},     {CARD_PARAM_RELOAD, 12.0f},          {CARD_PARAM_MAG_SIZE, 4.0f},
    {CARD_PARAM_SECONDS_PER_ROUND, 0.5f},  {CARD_PARAM_BULLET_TTL, 4.0f},       {CARD_PARAM_ACCURACY_MIN, 20.0f},
    {CARD_PARAM_ACCURACY_MAX, 2.0f},       {CARD_PARAM_AIMING, 1.0f},           {CARD_PARAM_LOCK_DIST, 300.0f},
    {CARD_PARAM_BULLET_LERP, 32.0f},       {CARD_PARAM_WEAPON_FIRE_TYPE, 4.0f}, {CARD_PARAM_WEAPON_AIM_TYPE, 2.0f},
    {CARD_PARAM_DAMAGE, 200.0f},           {CARD_PARAM_PENETRATION, 120.0f},    {CARD_PARAM_SPLASH_DAMAGE, 120.0f},
    {CARD_PARAM_SPLASH_RADIUS, 4.0f},      {CARD_PARAM_TTL_BIAS, 100.0f},
};

// The secondary weapons' cards set their numbers outright too, the splash included. The mortar: salvos of
// four shells 0.5 s apart, aimed out to 600 m, 6 s in the air and falling within 8 m of the aim (the scatter
// is the minimum accuracy, 8000 mm per metre), 20 s to reload; the damage and the blast (60 hit points, 4 m)
// are the salvo's, shared over its shells.
constexpr const char* kSecondaryOps = "bulletSpeed_mpers=OV, reload_s=OV, magSize_int=OV, seconds_per_round=OV, bulletTTL_s=OV, accuracyMin_mperm=OV, accuracyMax_mperm=OV, lockDist_m=OV, weaponFireType=OV, weaponAimType=OV, damage_hp=OV, splashDamage_hp=OV, splashRadius_m=OV, aiming_s=OV, bulletLerp=OV, ttlBias=OV, shakeOnHit_bool=OV";
constexpr CannonNumbers kMortarNumbers[] = {
    {CARD_PARAM_BULLET_SPEED, 120.0f}, {CARD_PARAM_RELOAD, 20.0f},          {CARD_PARAM_MAG_SIZE, 4.0f},
    {CARD_PARAM_SECONDS_PER_ROUND, 0.5f}, {CARD_PARAM_BULLET_TTL, 6.0f},    {CARD_PARAM_ACCURACY_MIN, 8000.0f},
    {CARD_PARAM_ACCURACY_MAX, 8000.0f}, {CARD_PARAM_LOCK_DIST, 600.0f},     {CARD_PARAM_WEAPON_FIRE_TYPE, 1.0f},
    {CARD_PARAM_WEAPON_AIM_TYPE, 2.0f}, {CARD_PARAM_DAMAGE, 600.0f},        {CARD_PARAM_SPLASH_DAMAGE, 60.0f},
    {CARD_PARAM_SPLASH_RADIUS, 4.0f},
};
// The mine layers: one mine a clip, 5 s to reload; a mine's blast reaches 5 m and takes about two fifths
// of a level-1 hull's life; it pierces no armour itself.
constexpr CannonNumbers kMineNumbers[] = {
    {CARD_PARAM_BULLET_SPEED, 1.0f},    {CARD_PARAM_RELOAD, 5.0f},          {CARD_PARAM_MAG_SIZE, 1.0f},
    {CARD_PARAM_SECONDS_PER_ROUND, 2.0f}, {CARD_PARAM_BULLET_TTL, 60.0f},   {CARD_PARAM_ACCURACY_MIN, 1000.0f},
    {CARD_PARAM_ACCURACY_MAX, 1000.0f}, {CARD_PARAM_LOCK_DIST, 300.0f},     {CARD_PARAM_WEAPON_FIRE_TYPE, 3.0f},
    {CARD_PARAM_WEAPON_AIM_TYPE, 1.0f}, {CARD_PARAM_DAMAGE, 900.0f},        {CARD_PARAM_SPLASH_DAMAGE, 220.0f},
    {CARD_PARAM_SPLASH_RADIUS, 5.0f},
};

// Penetration in millimetres and damage factor of the three shells. Every shell gets through the sample
// side armour up to well past 45 degrees and the front plates head-on; APCR pierces most, HEAT hits hardest.
// The factors make a clip's shell (the cannon's damage shared over its clip of three) worth about a twelfth
// of a sample tank's life on its flank (75, 65 and 80 hit points of 1200 at level 1).
// The same number is the shell's limit when it passes through bodies, so a shell goes on through a tank.
struct ShellNumbers
{
    const char* name;
    float penetration;
    float damage;
};
constexpr ShellNumbers kShellNumbers[] = {{"AP", 130.0f, 1.5f}, {"APCR", 170.0f, 1.3f}, {"HEAT", 110.0f, 1.6f}};

// Armour of the hull and turret cards in millimetres (front, side, rear, top and bottom), the same at every
// level so that a shell's penetration keeps its worth against a tank of any level. A build sums its cards'
// armour, so the cards that add to it (engines, guns, tracks, accessories) carry none: the tank's armour is
// its hull's and its turret's.
struct ArmourNumbers
{
    const char* card;
    float front, side, rear, upDown;
};
constexpr ArmourNumbers kHullArmour[] = {{"T10_Body", 90.0f, 45.0f, 35.0f, 25.0f},
                                         {"D10_Body", 110.0f, 55.0f, 40.0f, 30.0f}};
constexpr ArmourNumbers kTurretArmour[] = {{"T28_Turret", 100.0f, 50.0f, 40.0f, 25.0f},
                                           {"T00_Turret", 80.0f, 40.0f, 30.0f, 20.0f}};
constexpr int kHullArmourParams[] = {CARD_PARAM_FRONT_ARMOR, CARD_PARAM_FRONT_ARMOR + 1, CARD_PARAM_FRONT_ARMOR + 2,
                                     CARD_PARAM_FRONT_ARMOR + 3};
constexpr int kTurretArmourParams[] = {43, 44, 45, 46};
static_assert(CARD_PARAM_FRONT_ARMOR + 3 < CARD_PARAM_POWER && 46 < CARD_PARAM_ROT_SPEED_TURRET);

void SetArmour(CardDataCfg& card, const char* name, const char* ops)
{
    // Cards that scale or add to every value ("*=M", "*=B") keep their neutral 1.
    if (ops && strstr(ops, "*="))
        return;
    for (int i = 0; i < 4; ++i)
        card.level1.values[kHullArmourParams[i]] = card.level100.values[kHullArmourParams[i]] =
            card.level1.values[kTurretArmourParams[i]] = card.level100.values[kTurretArmourParams[i]] = 0.0f;
    auto set = [&](const ArmourNumbers& n, const int* params) {
        const float values[4] = {n.front, n.side, n.rear, n.upDown};
        for (int i = 0; i < 4; ++i)
            card.level1.values[params[i]] = card.level100.values[params[i]] = values[i];
    };
    for (const ArmourNumbers& n : kHullArmour)
        if (strcmp(n.card, name) == 0)
            set(n, kHullArmourParams);
    for (const ArmourNumbers& n : kTurretArmour)
        if (strcmp(n.card, name) == 0)
            set(n, kTurretArmourParams);
}

// The one card with a mine throw value ("launchSpeed"); every other card throws nothing, so a mine layer and
// its mines drop them unless this card is the layer.
constexpr const char* kMineThrowerCard = "Sec_MineThrower";
constexpr float kMineThrowerThrow = 0.5f;

// The hull's rock after a main-gun shot lasts half the build's "weaponRecoil" in seconds and swings wider the
// longer it lasts: the cannon cards carry 1 (a half-second rock), a rocket pod none, every other card 0 so
// that the build's sum is its gun's.
constexpr float kCannonRecoil = 1.0f;
constexpr int kWeaponRecoilParam = 75; // "weaponRecoil"
constexpr int kLaunchSpeedParam = 76;  // "launchSpeed"

void SetThrowAndRecoil(CardDataCfg& card, int type, int subtype, const char* name, const char* ops)
{
    // Cards that scale every value keep their neutral 1. A card that adds to every value ("*=B") adds nothing
    // here: its 1 would rock the hull of a rocket pod, whose guided rockets then ride an aim line kicked up
    // with every launch, and would make a mine layer throw its mines.
    if (ops && strstr(ops, "*=M"))
        return;
    if (ops && strstr(ops, "*=B"))
    {
        card.level1.values[kLaunchSpeedParam] = card.level100.values[kLaunchSpeedParam] = 0.0f;
        card.level1.values[kWeaponRecoilParam] = card.level100.values[kWeaponRecoilParam] = 0.0f;
        return;
    }
    const float value = strcmp(name, kMineThrowerCard) == 0 ? kMineThrowerThrow : 0.0f;
    card.level1.values[kLaunchSpeedParam] = card.level100.values[kLaunchSpeedParam] = value;
    const float recoil = type == CARD_GUN && subtype == WPN_PROJECTILE ? kCannonRecoil : 0.0f;
    card.level1.values[kWeaponRecoilParam] = card.level100.values[kWeaponRecoilParam] = recoil;
}

// A weapon's damage and blast grow four times from level 1 to 100 (a hull's life five times).
bool ScalesWithLevel(int param) { return param == CARD_PARAM_DAMAGE || param == CARD_PARAM_SPLASH_DAMAGE; }

void SetShellAndCannonNumbers(CardDataCfg& card, int type, int subtype, const char* name)
{
    if (type == CARD_GUN && subtype == WPN_PROJECTILE)
        for (const CannonNumbers& n : kCannonNumbers)
        {
            card.level1.values[n.param] = n.value;
            card.level100.values[n.param] = ScalesWithLevel(n.param) ? 4.0f * n.value : n.value;
        }
    if (type == CARD_GUN && subtype == WPN_ROCKETS)
        for (const CannonNumbers& n : kRocketNumbers)
        {
            card.level1.values[n.param] = n.value;
            card.level100.values[n.param] = ScalesWithLevel(n.param) ? 4.0f * n.value : n.value;
        }
    auto setSecondary = [&card](const CannonNumbers* numbers, size_t count) {
        for (size_t i = 0; i < count; ++i)
        {
            const CannonNumbers& n = numbers[i];
            card.level1.values[n.param] = n.value;
            card.level100.values[n.param] = ScalesWithLevel(n.param) ? 4.0f * n.value : n.value;
        }
    };
    if (type == CARD_SECWPN && subtype == WPN_MORTAR)
        setSecondary(kMortarNumbers, sizeof(kMortarNumbers) / sizeof(kMortarNumbers[0]));
    if (type == CARD_SECWPN && subtype == WPN_MINE)
        setSecondary(kMineNumbers, sizeof(kMineNumbers) / sizeof(kMineNumbers[0]));
    if (type == CARD_PROJECTILE)
        for (const ShellNumbers& n : kShellNumbers)
            if (strcmp(n.name, name) == 0)
            {
                card.level1.values[CARD_PARAM_PENETRATION] = card.level100.values[CARD_PARAM_PENETRATION] = n.penetration;
                card.level1.values[CARD_PARAM_DAMAGE] = card.level100.values[CARD_PARAM_DAMAGE] = n.damage;
            }
}

// The drive cards set the running gear outright, as the sample tank's parameter file has it: the engine its
// power and speeds, the tracks the turning, suspension, brakes and grip on each ground class, the turret its
// traverse. Summed over a build's cards the reset value 1 of each would give a tank that cannot stand up.
struct DriveNumbers
{
    const char* card;
    int param;
    float value;
};
constexpr DriveNumbers kDriveNumbers[] = {
    {"Engine_Diesel", CARD_PARAM_POWER, 600.0f},          {"Engine_Diesel", CARD_PARAM_MAX_SPEED, 10.0f},
    {"Engine_Diesel", CARD_PARAM_MAX_BCK_SPEED, 8.0f},     {"Engine_Diesel", CARD_PARAM_POWER_RESPONSE, 1.0f},
    {"Engine_Turbine", CARD_PARAM_POWER, 750.0f},         {"Engine_Turbine", CARD_PARAM_MAX_SPEED, 12.0f},
    {"Engine_Turbine", CARD_PARAM_MAX_BCK_SPEED, 8.0f},    {"Engine_Turbine", CARD_PARAM_POWER_RESPONSE, 1.0f},
    {"Tracks_Basic", CARD_PARAM_ROT_SPEED, 60.0f},         {"Tracks_Skirt", CARD_PARAM_ROT_SPEED, 50.0f},
    {"T28_Turret", CARD_PARAM_ROT_SPEED_TURRET, 30.0f},    {"T00_Turret", CARD_PARAM_ROT_SPEED_TURRET, 40.0f},
};
// Shared by both tracks cards.
constexpr struct
{
    int param;
    float value;
} kTrackNumbers[] = {
    {CARD_PARAM_SUSP_TRAVEL, 30.0f},  {CARD_PARAM_SUSP_FORCE, 6000.0f}, {CARD_PARAM_SUSP_COMPRESSION, 2.5f},
    {CARD_PARAM_SUSP_DAMPING, 3.0f},  {CARD_PARAM_SUSP_STIFFNESS, 30.0f}, {CARD_PARAM_FRICTION_SLIP, 1.0f},
    {CARD_PARAM_MAX_BREAK_POWER, 30.0f}, {CARD_PARAM_HARD_TERRAIN, 1.0f}, {CARD_PARAM_MED_TERRAIN, 1.0f},
    {CARD_PARAM_SOFT_TERRAIN, 1.0f},
};
constexpr const char* kEngineOps = "power_hp=OV, maxSpeed_mpers=OV, maxBckSpeed_mpers=OV, powerResponseCoef=OV";
constexpr const char* kTracksOps = "rotSpeed_degpersec=OV, suspTravel=OV, suspForce=OV, suspCompression=OV, suspDamping=OV, suspStiffness=OV, frictionSlip=OV, maxBreakPower=OV, hardTerrain_percent=OV, medTerrain=OV, softTerrain=OV";
constexpr const char* kTurretOps = "rotSpeedTurret=OV";
// The hull's own grip and brakes (kept without the tracks, whose values override them while they are on).
constexpr const char* kHullOps = "frictionSlip=B1, maxBreakPower=B1, hardTerrain_percent=B1, medTerrain=B1, softTerrain=B1";
// The class sets how far the tank sees and how hard it is to see.
constexpr const char* kClassOps = "detectionVal_percent=OV, stealthVal_percent=OV";

void SetDriveNumbers(CardDataCfg& card, int type, const char* name)
{
    for (const DriveNumbers& n : kDriveNumbers)
        if (strcmp(n.card, name) == 0)
            card.level1.values[n.param] = card.level100.values[n.param] = n.value;
    if (type == CARD_TRACKS)
        for (const auto& n : kTrackNumbers)
            card.level1.values[n.param] = card.level100.values[n.param] = n.value;
}

// A hull's hit points at level 1 and 100: a level-1 tank takes some sixteen flank hits of a level-1 cannon.
constexpr float kHullLife1 = 1200.0f;
constexpr float kHullLife100 = 6000.0f;

// The artillery's cards and the sample cards whose numbers they share.
const char* ArtilleryCardTwin(const char* name)
{
    static const char* const twins[][2] = {
        {"Medium_Class", "ClassMedium"},   {"PL01_Body", "T10_Body"},
        {"PL01_Turret", "T28_Turret"},     {"PL01_Tracks_0", "Tracks_Basic"},
        {"T00_Engine_V6_PLS", "Engine_Diesel"}, {"PL01_Gun1_0_0", "Gun_Single"},
    };
    for (const auto& twin : twins)
        if (std::strcmp(twin[0], name) == 0)
            return twin[1];
    return nullptr;
}

bool WriteCards(const DatagenContext& ctx)
{
    const CardSpec specs[] = {
        {"ClassScout", CARD_CLASS, CLS_SCOUT_T, "class_scout", 0, 0, kClassOps, nullptr},
        {"ClassLight", CARD_CLASS, CLS_LIGHT_T, "class_light", 0, 0, kClassOps, nullptr},
        {"ClassMedium", CARD_CLASS, CLS_MEDIUM_T, "class_medium", 0, 0, kClassOps, nullptr},
        {"ClassHeavy", CARD_CLASS, CLS_HEAVY_T, "class_heavy", 0, 0, kClassOps, nullptr},
        {"ClassDestroyerLight", CARD_CLASS, CLS_LIGHT_D, "class_destroyer_light", 0, 0, kClassOps, nullptr},
        {"ClassDestroyerMedium", CARD_CLASS, CLS_MEDIUM_D, "class_destroyer_medium", 0, 0, kClassOps, nullptr},
        {"ClassDestroyerHeavy", CARD_CLASS, CLS_HEAVY_D, "class_destroyer_heavy", 0, 0, kClassOps, nullptr},
        {"T10_Body", CARD_BODY, MAT_ARMOR, "body_tank", 18, 36, kHullOps, "ARMATA"},
        {"D10_Body", CARD_BODY, MAT_ARMOR, "body_destroy", 20, 40, kHullOps, "DYNAMO"},
        {"T28_Turret", CARD_TURRET, MAT_ARMOR, "turret_simple", 6, 12, kTurretOps, "ARMATA"},
        {"T00_Turret", CARD_TURRET, MAT_ARMOR, "turret_rocket", 5, 10, kTurretOps, nullptr},
        {"Tracks_Basic", CARD_TRACKS, MAT_GEARS, "tracks_basic", 4, 8, kTracksOps, "ARMATA"},
        {"Tracks_Skirt", CARD_TRACKS, MAT_GEARS, "tracks_skirt", 5, 9, kTracksOps, nullptr},
        {"Engine_Diesel", CARD_ENGINE, MAT_GEARS, nullptr, 2, 3, kEngineOps, "ARMATA"},
        {"Engine_Turbine", CARD_ENGINE, MAT_GEARS, nullptr, 1.5f, 2.5f, kEngineOps, "DYNAMO"},
        {"Gun_Single", CARD_GUN, WPN_PROJECTILE, "gun_single", 2, 4, kCannonOps, nullptr},
        {"Gun_Double", CARD_GUN, WPN_PROJECTILE, "gun_double", 3, 6, kCannonOps, "DYNAMO"},
        {"Gun_Rocket", CARD_GUN, WPN_ROCKETS, "gun_rocket", 2, 3, kRocketOps, nullptr},
        {"Sec_Mortar", CARD_SECWPN, WPN_MORTAR, "mortar", 1, 1.5f, kSecondaryOps, nullptr},
        {"Sec_Mines", CARD_SECWPN, WPN_MINE, "mines", 1, 1.2f, kSecondaryOps, nullptr},
        {"Acc_Radar", CARD_ACC, RADAR, "radar", 0.3f, 0.5f, "mass_t=B2", nullptr},
        {"Acc_Visor", CARD_ACC, VISOR, "visor", 0.2f, 0.3f, "mass_t=B2", nullptr},
        {"Acc_Antenna", CARD_ACC, ANTENNA, "antenna", 0.1f, 0.2f, "mass_t=B2", nullptr},
        {"Acc_Ram", CARD_ACC, RAM, "ram", 0.8f, 1.2f, "mass_t=B2", nullptr},
        {"Upg_Gun", CARD_ACC, ACC_UPGRADE_GUN, "deco_crate", 1.05f, 1.3f, "*=M", nullptr},
        {"Upg_Body", CARD_ACC, ACC_UPGRADE_BODY, "deco_crate", 1.05f, 1.3f, "*=M", nullptr},
        {"Upg_Tracks", CARD_ACC, ACC_UPGRADE_TRACKS, "deco_crate", 1.05f, 1.3f, "*=M", nullptr},
        {"Upg_Turret", CARD_ACC, ACC_UPGRADE_TURRET, "deco_crate", 1.05f, 1.3f, "*=M", nullptr},
        {"AP", CARD_PROJECTILE, PROJ_PRIMARY, nullptr, 0, 0, kShellOps, nullptr},
        {"APCR", CARD_PROJECTILE, PROJ_PRIMARY, nullptr, 0, 0, kShellOps, nullptr},
        {"HEAT", CARD_PROJECTILE, PROJ_PRIMARY, nullptr, 0, 0, kShellOps, nullptr},
        {"MISSILE", CARD_PROJECTILE, PROJ_ROCKET, nullptr, 0, 0, "damage_hp=M", nullptr},
        {"MORTAR", CARD_PROJECTILE, PROJ_MORTAR, nullptr, 0, 0, "damage_hp=M", nullptr},
        {"MINE", CARD_PROJECTILE, PROJ_MINE, nullptr, 0, 0, "damage_hp=M", nullptr},
        {"Bonus_ARM", CARD_HELPER, BONUS, "bonus", 0, 0, "*=B", "ARM"},
        {"Bonus_SPD", CARD_HELPER, BONUS, "bonus", 0, 0, "*=B", "SPD"},
        {"Bonus_DMG", CARD_HELPER, BONUS, "bonus", 0, 0, "*=B", "DMG"},
        // The mine thrower: the mine layer that hurls its mines (throw value 0.5) instead of dropping them.
        // Only its sample build carries it: computer builds never draw it.
        {"Sec_MineThrower", CARD_SECWPN, WPN_MINE, "mines", 1, 1.2f, kSecondaryOps, nullptr},
        // The field gun's stack: a medium tank's cards that the artillery pieces arm from. They take the numbers
        // of their twins below; no computer build, shop or pack draws them.
        {"Medium_Class", CARD_CLASS, CLS_MEDIUM_T, "class_medium", 0, 0, kClassOps, nullptr},
        {"PL01_Body", CARD_BODY, MAT_ARMOR, "body_tank", 18, 36, kHullOps, "ARMATA"},
        {"PL01_Turret", CARD_TURRET, MAT_ARMOR, "turret_simple", 6, 12, kTurretOps, "ARMATA"},
        {"PL01_Tracks_0", CARD_TRACKS, MAT_GEARS, "tracks_basic", 4, 8, kTracksOps, "ARMATA"},
        {"T00_Engine_V6_PLS", CARD_ENGINE, MAT_GEARS, nullptr, 2, 3, kEngineOps, "ARMATA"},
        {"PL01_Gun1_0_0", CARD_GUN, WPN_PROJECTILE, "gun_single", 2, 4, kCannonOps, nullptr},
    };
    bool ok = true;
    std::string list;
    int id = 1;
    for (const CardSpec& spec : specs)
    {
        CardDataCfg card;
        const char* numbersOf = ArtilleryCardTwin(spec.name);
        const bool artilleryCard = numbersOf != nullptr;
        if (!numbersOf)
            numbersOf = spec.name;
        card.name = StrDup(numbersOf);
        card.fullname = StrDup(spec.name);
        card.id = id++;
        card.type = spec.type;
        card.subtype = spec.subtype;
        card.component = StrDup(spec.component);
        card.manufacturer = StrDup(spec.manufacturer);
        card.codeName = spec.type == CARD_HELPER ? StrDup(spec.manufacturer) : nullptr;
        // A maker's code is its name's first three letters; the card sets match either.
        if (spec.type != CARD_HELPER && spec.manufacturer)
            card.manufacturerCode = StrDup(std::string(spec.manufacturer).substr(0, 3).c_str());
        card.prob = std::strcmp(spec.name, kMineThrowerCard) == 0 || artilleryCard ? 0.0f : 10.0f;
        // Out of play: generated builds, shops and inventories leave the field gun's cards alone.
        if (artilleryCard)
            card.usable = 0;
        card.ops = StrDup(spec.ops);
        card.level1.values[CARD_PARAM_MASS] = spec.mass1;
        card.level100.values[CARD_PARAM_MASS] = spec.mass100;
        // Hit points and prices grow with the level; the rest keeps the reset value 1. The body alone brings hit
        // points; a card that scales every value ("*=M") keeps life at its neutral 1, or it would zero the build's.
        const bool scalesAll = spec.ops && std::strstr(spec.ops, "*=M");
        card.level1.values[CARD_PARAM_LIFE] = spec.type == CARD_BODY ? kHullLife1 : scalesAll ? 1.0f : 0.0f;
        card.level100.values[CARD_PARAM_LIFE] = spec.type == CARD_BODY ? kHullLife100 : scalesAll ? 1.0f : 0.0f;
        card.level1.values[CARD_PARAM_CARD_PRICE] = 100.0f;
        card.level100.values[CARD_PARAM_CARD_PRICE] = 5000.0f;
        SetShellAndCannonNumbers(card, spec.type, spec.subtype, numbersOf);
        SetDriveNumbers(card, spec.type, numbersOf);
        SetArmour(card, numbersOf, spec.ops);
        SetThrowAndRecoil(card, spec.type, spec.subtype, numbersOf, spec.ops);
        SetCardBalanceValues(card);
        if (artilleryCard)
        {
            delete[] card.name;
            card.name = StrDup(spec.name);
        }
        ok &= DatagenSaveConfig(ctx, std::string("configs/cards/") + spec.name + ".cfg", &card);
        list += std::string(spec.name) + "\n";
    }
    return ok && DatagenWriteText(ctx.dataDir + "configs/cards/cards.lst", list);
}

bool GenerateComponentsAndCards(const DatagenContext& ctx)
{
    return WriteComponents(ctx) && WriteCards(ctx);
}
} // namespace

DATAGEN_STEP(components_and_cards, 44, GenerateComponentsAndCards);
