/*
 * Checks the parameter sets that cards feed: vehicle values and what Finish derives from them, and
 * projectile kinds derived from a card's name. Vehicle values sit in an array indexed by the
 * CARD_PARAM constants, with named accessors onto the same slots; a test fills them, calls Finish
 * and reads the derived limits. Projectile sets take their kind from the attached card through
 * SetCard or Recompute. The terrain factors also depend on the current game mode, which is global
 * state, so that test puts it back to null at the end.
 */
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/CardDataCfg.h"
#include "Game/Configs/ProjectileParams.h"
#include "Game/Configs/VehicleParams.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/GroundAssets/FxMap.h"
#include "SDK/utils/Misc.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
// A game mode whose effect map the test fills.
class GroundMode : public GameMode
{
public:
    // The caller gets the same map the mode holds, so surface values written through the returned
    // pointer are what the terrain lookups see.
    FxMap* UseNewMap()
    {
        m_fxMap = new FxMap();
        return m_fxMap;
    }
};
} // namespace

// Card values are found by key text and stored by index, so a renamed key or a shifted constant
// would put a value into the wrong slot.
TEST(ParameterSets, NamedAttributesSitAtTheirKeys)
{
    struct Case
    {
        int index;
        const char* key;
    } cases[] = {
        {CARD_PARAM_POWER, "power_hp"},          {CARD_PARAM_ACCURACY_MAX, "accuracyMax_mperm"},
        {CARD_PARAM_LIMIT_GUN_Z, "limitGunZ_deg_symmetrical"}, {CARD_PARAM_MED_TERRAIN, "medTerrain"},
        {CARD_PARAM_ROT_SPEED_TURRET, "rotSpeedTurret"}, {CARD_PARAM_ZOOM_LEVEL, "zoomLevel"},
        {CARD_PARAM_ROT_HELPER, "rotHelperCoef"}, {CARD_PARAM_WEAPON_AIM_TYPE, "weaponAimType"},
        {CARD_PARAM_MAG_SIZE, "magSize_int"},    {CARD_PARAM_SHAKE_ON_HIT, "shakeOnHit_bool"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindCardParam(c.key), c.index) << c.key;
}

// Zero is not the rule for every field: the turn helper starts at 11, and the gear count, maximum
// rpm and spare value have defaults of their own.
TEST(ParameterSets, NewVehicleSetStartsAtZeroWithItsGearbox)
{
    VehicleParams p;
    EXPECT_EQ(p.GetName(), nullptr);
    EXPECT_EQ(p.mass_t(), 0.0f);
    EXPECT_EQ(p.rotHelperCoef(), 11.0f);
    EXPECT_EQ(p.gearCount, 4);
    EXPECT_EQ(p.maxRpm, 3000.0f);
    EXPECT_EQ(p.finished, 0);
    EXPECT_EQ(p.spareValue, 15.0f);
}

// The speed factor is traction times the set's value for the ground class: 0 soft, 1 medium, 2
// hard. Class 1 gives 0.9 * 0.8 = 0.72. Condition 2 scales speed and grip by 0.7, to 0.504 and
// 0.35; condition 1 scales grip alone by 0.8, to 0.4. Class 5 has no value and gives speed 1
// whatever the traction. Kinds 12 and -1 lie outside the map and give 1 for both, even in
// condition 2.
TEST(ParameterSets, TerrainFactorsFollowTheSurfaceClassAndGroundCondition)
{
    struct Case
    {
        int kind;
        float traction, grip;
        int groundClass, condition;
        float speed, second;
    } cases[] = {
        {3, 0.9f, 0.5f, 1, 0, 0.72f, 0.5f},   {3, 0.9f, 0.5f, 1, 2, 0.504f, 0.35f},
        {3, 0.9f, 0.5f, 1, 1, 0.72f, 0.4f},   {4, 0.9f, 0.5f, 5, 0, 1.0f, 0.5f},
        {0, 2.0f, 1.0f, 0, 0, 1.2f, 1.0f},    {11, 1.0f, 1.0f, 2, 0, 0.25f, 1.0f},
        {12, 0.9f, 0.5f, 1, 0, 1.0f, 1.0f},   {-1, 0.9f, 0.5f, 1, 2, 1.0f, 1.0f},
    };
    VehicleParams p;
    p.values[CARD_PARAM_SOFT_TERRAIN] = 0.6f;
    p.values[CARD_PARAM_MED_TERRAIN] = 0.8f;
    p.values[CARD_PARAM_HARD_TERRAIN] = 0.25f;
    // The order of the next steps matters: first no mode, then a mode without a map, then a filled
    // map. Both incomplete states must answer with the neutral factor 1.
    EXPECT_EQ(p.GetTerrainSpeedFactor(3), 1.0f); // no game mode
    GroundMode* mode = new GroundMode();
    SetCurrentGameMode(mode);
    EXPECT_EQ(p.GetSurfaceSecondFactor(3), 1.0f); // no effect map
    FxMap* map = mode->UseNewMap();
    for (const Case& c : cases)
    {
        // Rows with a kind outside the map test the lookup alone; writing their values would index
        // past the array.
        if (c.kind >= 0 && c.kind < FX_SURFACE_KINDS)
        {
            map->kinds[c.kind].traction = c.traction;
            map->kinds[c.kind].grip = c.grip;
            map->kinds[c.kind].groundClass = static_cast<uint8_t>(c.groundClass);
        }
        mode->SetGroundCondition(c.condition);
        EXPECT_NEAR(p.GetTerrainSpeedFactor(c.kind), c.speed, 1e-6f) << c.kind << " at " << c.condition;
        EXPECT_NEAR(p.GetSurfaceSecondFactor(c.kind), c.second, 1e-6f) << c.kind << " at " << c.condition;
    }
    // The mode is global, and the first check of this test relies on none being set, so a mode
    // left behind would break a repeated run.
    SetCurrentGameMode(nullptr);
}

// A positive yaw limit is held between 10 and 360 degrees before conversion to radians: 5 becomes
// 10 degrees, or 0.1745, and 400 becomes 360. Zero and negative limits give 0. The mean accuracy
// is the midpoint, 0.4 for 0.2 and 0.6. The rotation coefficient has no floor at zero, as the 30 t
// row shows.
TEST(ParameterSets, FinishDerivesLimitsRotationAndAccuracyOnce)
{
    struct Case
    {
        float yawKey, mass, rotSpeed, accMin, accMax;
        float yaw, rotation, accuracy;
    } cases[] = {
        {5, 20, 100, 0.2f, 0.6f, 0.17453292f, 0.4933f, 0.4f},
        {400, 30, 40, 1, 3, 360 * 0.017453292f, -0.0155f, 2},
        {0, 0, 0, 0, 0, 0, 0.8457438f, 0},
        {-3, 0, 0, 0, 0, 0, 0.8457438f, 0},
    };
    for (const Case& c : cases)
    {
        VehicleParams p;
        p.limitGunZ_deg_symmetrical() = c.yawKey;
        p.limitGunYDown_deg() = 90;
        p.mass_t() = c.mass;
        p.rotSpeed_degpersec() = c.rotSpeed;
        p.values[CARD_PARAM_ACCURACY_MIN] = c.accMin;
        p.values[CARD_PARAM_ACCURACY_MAX] = c.accMax;
        // Finish rewrites the zoom in place, dividing by 1000, so converting the same set twice
        // would give 0.0025 and not 2.5. The finished flag records that the step was done.
        p.zoomLevel() = 2500;
        p.Finish();
        EXPECT_STREQ(p.GetName(), "constructed_tank");
        EXPECT_FLOAT_EQ(p.turretYawLimit, c.yaw) << c.yawKey;
        EXPECT_FLOAT_EQ(p.gunPitchDownLimit, 1.5707963f);
        EXPECT_NEAR(p.rotationCoef, c.rotation, 1e-4f) << c.mass << " t " << c.rotSpeed;
        EXPECT_FLOAT_EQ(p.meanAccuracy, c.accuracy);
        EXPECT_FLOAT_EQ(p.zoomLevel(), 2.5f);
        EXPECT_EQ(p.finished, 1);
    }
}

TEST(ParameterSets, VehicleCopyTakesEverythingButTheStackAndSpareValue)
{
    VehicleParams source;
    source.mass_t() = 20;
    source.rotSpeed_degpersec() = 100;
    source.gearCount = 6;
    source.maxRpm = 4000;
    source.spareValue = 99;
    // Any non-null address serves here, since the test only checks that the copy's stack pointer
    // stays null.
    source.stack = reinterpret_cast<StackCfg*>(&source);
    source.limitGunZ_deg_symmetrical() = 45;
    source.Finish();
    source.rotationCoef = 123; // recomputed by the copy
    VehicleParams copy;
    copy.CopyFrom(source);
    EXPECT_STREQ(copy.GetName(), "constructed_tank");
    EXPECT_EQ(copy.mass_t(), 20);
    EXPECT_EQ(copy.gearCount, 6);
    EXPECT_EQ(copy.maxRpm, 4000);
    EXPECT_EQ(copy.finished, 1);
    // 45 degrees already lies within the 10 to 360 range, so it is converted unchanged.
    EXPECT_FLOAT_EQ(copy.turretYawLimit, 45 * 0.017453292f);
    EXPECT_EQ(copy.stack, nullptr);
    EXPECT_EQ(copy.spareValue, 15);
    // The value comes from the copied mass of 20 and rotation speed of 100, the same inputs as the
    // first row of the Finish test, and not from the 123 planted in the source.
    EXPECT_NEAR(copy.rotationCoef, 0.4933f, 1e-4f);
}

TEST(ParameterSets, DumpAndLogFileNameTheSet)
{
    ScopedDataFolders folders;
    VehicleParams p;
    p.SetName("tank_dump");
    p.mass_t() = 12.5f;
    char text[GAME_CARD_PARAMS_DUMP_SIZE];
    const int length = p.Dump(text, sizeof(text));
    EXPECT_EQ(length, static_cast<int>(strlen(text)));
    EXPECT_EQ(std::string(text).rfind("Name:tank_dump\nmass_t", 0), 0u);
    EXPECT_GT(p.DumpToLogFile(), 0);
    EXPECT_GT(p.DumpToLogFile(), 0);
    std::ifstream log(folders.root.Path() / "tank_dump.log");
    std::stringstream read;
    read << log.rdbuf();
    EXPECT_EQ(read.str(), std::string(text) + text); // appended
    // The set's name becomes the log file's name, so names with a path separator, an empty name
    // and ".." write nothing and return 0, as does a null name below.
    for (const char* bad : {"../escape", "sub/dir", "", ".."})
    {
        p.SetName(bad);
        EXPECT_EQ(p.DumpToLogFile(), 0) << bad;
    }
    p.SetName(nullptr);
    EXPECT_EQ(p.DumpToLogFile(), 0);
}

// Code and index are separate numberings: APCR has code 3 but index 1. Mortar shells and mines get
// no second colour and size 0.
TEST(ParameterSets, ProjectileKindsFromTheCardName)
{
    struct Case
    {
        const char* name;
        int code, index;
        Color first;
        bool second;
        float size;
    } cases[] = {
        {"AP", 0, 0, {255, 255, 255, 255}, true, 8},      {"APCR", 3, 1, {189, 162, 3, 191}, true, 8},
        {"HEAT", 2, 2, {255, 0, 0, 255}, true, 8},        {"MORTAR", 4, 3, {70, 130, 180, 255}, false, 0},
        {"MISSILE", 1, 4, {255, 165, 0, 255}, true, 12},  {"MINE", 5, 5, {70, 130, 180, 255}, false, 0},
    };
    for (const Case& c : cases)
    {
        CardDataCfg definition;
        definition.name = StrDup(c.name);
        definition.subtype = 7;
        CardCfg card;
        card.cardData = &definition;
        ProjectileParams shell;
        shell.SetCard(&card);
        EXPECT_EQ(shell.kindCode, c.code) << c.name;
        EXPECT_EQ(shell.kindIndex, c.index) << c.name;
        ASSERT_NE(shell.firstColor, nullptr);
        EXPECT_EQ(*shell.firstColor, c.first) << c.name;
        EXPECT_EQ(shell.secondColor != nullptr, c.second) << c.name;
        EXPECT_EQ(shell.size, c.size) << c.name;
        EXPECT_EQ(shell.cardSubtype, 7);
        // An unknown name resets the code only.
        delete[] definition.name;
        // The lower-case name shows that matching is case-sensitive. The kind is held in fields of
        // the shell, so Recompute has to run after the rename. Code 0 is also that of AP, so the
        // code alone does not tell an unknown name from AP.
        definition.name = StrDup("ap");
        shell.Recompute();
        EXPECT_EQ(shell.kindCode, 0) << c.name;
        EXPECT_EQ(shell.kindIndex, c.index) << c.name;
        // The definition is a local of this loop, so the card's link to it is cut before the card
        // is destroyed.
        card.cardData = nullptr;
    }
    ProjectileParams none;
    none.SetCard(nullptr);
    EXPECT_EQ(none.kindCode, 0);
}

// Fractions are dropped towards zero, so -1.5 gives -1, and amounts beyond the int range stop at
// its ends. A plain cast of 3e9 to int would be undefined. The lowest int is written as a
// subtraction because 2147483648 does not fit an int literal.
TEST(ParameterSets, AmmoResetTruncatesTheAmount)
{
    struct Case
    {
        float amount;
        int count;
    } cases[] = {{12.9f, 12}, {0, 0}, {-1.5f, -1}, {3e9f, 2147483647}, {-3e9f, -2147483647 - 1}};
    for (const Case& c : cases)
    {
        ProjectileParams shell;
        shell.amount = c.amount;
        shell.ResetAmmo();
        EXPECT_EQ(shell.count, c.count) << c.amount;
    }
}

TEST(ParameterSets, ProjectilesSeeTheKindThroughTheEngineView)
{
    CardDataCfg definition;
    definition.name = StrDup("MISSILE");
    CardCfg card;
    card.cardData = &definition;
    ProjectileParams rocket;
    rocket.values[CARD_PARAM_PENETRATION] = 120;
    rocket.SetCard(&card);
    const ProjectileParamsView& view = rocket;
    // Armour millimetres are no body count: a shell passes through nothing unless its set says so.
    EXPECT_EQ(view.GetPassThroughLimit(), 0.0f);
    rocket.passThroughLimit = 1.5f;
    EXPECT_EQ(view.GetPassThroughLimit(), 1.5f);
    // Addresses are compared, not colour values: the view must hand out the shared constant
    // itself. Trail and light use the same colour, and the light radius equals the missile's size
    // of 12.
    EXPECT_EQ(view.GetTrailColour(), &ProjectileColorOrange);
    EXPECT_EQ(view.GetLightColour(), &ProjectileColorOrange);
    EXPECT_EQ(view.GetLightRadius(), 12.0f);
    card.cardData = nullptr;
}
