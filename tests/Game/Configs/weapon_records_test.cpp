/*
 * Checks weapon records from two sources: text parsed by LoadFrom, and a WeaponParams table of
 * values converted into a WeaponCfg. Both paths end in damage per round, so a magazine of several
 * rounds divides the damage given. SetupWeaponCfg also looks for a template record in the shared
 * WeaponMgr, which is why the fixture empties that manager before and after each test. The last
 * test covers the projectile sets a WeaponParams keeps for its cards.
 */
#include "ConfigsFixture.h"
#include "Game/Configs/CardCfg.h"
#include "Game/Configs/ProjectileParams.h"
#include "Game/Configs/WeaponParams.h"
#include "SDK/utils/FileBuffer.h"
#include "SDK/utils/Misc.h"

#include <string>

namespace
{
class WeaponRecords : public ConfigsFixture
{
protected:
    void SetUp() override
    {
        ConfigsFixture::SetUp();
        // A leftover projectilegun_1 would serve as template and break the test that expects none.
        WeaponMgr::GetInstance().Clear();
    }
    void TearDown() override
    {
        WeaponMgr::GetInstance().Clear();
        ConfigsFixture::TearDown();
    }
    // Wraps the keys in the class name and braces, so each case lists only the keys it is about.
    static bool Load(WeaponCfg& record, const std::string& body)
    {
        const std::string text = "WeaponCfg\n{\n" + body + "}\n";
        FileBuffer file("weapon.cfg", text.c_str(), static_cast<int>(text.size()));
        return record.LoadFrom(&file);
    }
};
} // namespace

TEST_F(WeaponRecords, LoadingDividesMagazineDamageAndReadsKindNames)
{
    // With 10 rounds, damage 500 / 10 = 50 and splash 40 / 10 = 4. Rows without the keys show the
    // defaults: hash 1339, damage 500, splash 0. The last row shows that the default is divided as
    // well, 500 / 2 = 250. A hash may be a known word or a plain number.
    struct Case
    {
        const char* body;
        int hash;
        float damage, splash;
    } cases[] = {
        {"\tmagSize_int 10\n\tdamage_hp 500\n\tsplashDamage_hp 40\n", 1339, 50, 4},
        {"\tmagSize_int 1\n\tdamage_hp 500\n\tsplashDamage_hp 40\n", 1339, 500, 40},
        {"\tweaponHash MINE\n", 902, 500, 0},
        {"\tweaponHash MORTAR\n", 927, 500, 0},
        {"\tweaponHash 1434\n", 1434, 500, 0},
        {"\tweaponHash 77\n\tmagSize_int 2\n", 77, 250, 0},
    };
    for (const Case& c : cases)
    {
        WeaponCfg record;
        EXPECT_TRUE(Load(record, c.body)) << c.body;
        EXPECT_EQ(record.weaponHash, c.hash) << c.body;
        EXPECT_FLOAT_EQ(record.damage_hp, c.damage) << c.body;
        EXPECT_FLOAT_EQ(record.splashDamage_hp, c.splash) << c.body;
    }
}

TEST_F(WeaponRecords, ModelPathRefusesNamesThatLeaveItsFolder)
{
    const std::string longName(128, 'a');
    // The full path comes to exactly 128 characters, which leaves no room for the terminating
    // null.
    const std::string pathTooLong(104, 'b'); // 104 + 24 characters of folder and extension
    struct Case
    {
        std::string file;
        std::string path;
    } cases[] = {
        {"gun_a", "data/models/weapons/gun_a.POD"},
        {"../../etc/passwd", ""},
        {"/abs", ""},
        {longName, ""},
        {pathTooLong, ""}, // the whole path would not fit its 128 characters
    };
    for (const Case& c : cases)
    {
        WeaponCfg record;
        // The result of the load is left unchecked; a refused name shows as an empty modelPath.
        Load(record, "\tfile \"" + c.file + "\"\n");
        EXPECT_EQ(std::string(record.modelPath), c.path) << c.file;
    }
}

TEST_F(WeaponRecords, Predicates)
{
    // Type 4 belongs to both fire type pairs. A magazine is big from 21 rounds, as the rows with
    // 20 and 21 show, but not for fire type 3, even with 40. Any positive shake gives 0.3; zero
    // and negative values give 0.
    struct Case
    {
        int fire, aim, magazine;
        float shake;
        bool type34, type24, aim2, big;
        float hitShake;
    } cases[] = {
        {1, 1, 1, 1, false, false, false, false, 0.3f},  {2, 2, 21, 0, false, true, true, true, 0},
        {3, 1, 40, -1, true, false, false, false, 0},    {4, 1, 20, 0.5f, true, true, false, false, 0.3f},
        {4, 1, 21, 0, true, true, false, true, 0},
    };
    for (const Case& c : cases)
    {
        WeaponCfg record;
        // The fields are set directly, so no loading step alters them before the predicates read
        // them.
        record.weaponFireType = c.fire;
        record.weaponAimingType = c.aim;
        record.magSize_int = c.magazine;
        record.shakeCamOnHit = c.shake;
        EXPECT_EQ(record.IsFireType3Or4(), c.type34) << c.fire;
        EXPECT_EQ(record.IsFireType2Or4(), c.type24) << c.fire;
        EXPECT_EQ(record.IsAimType2(), c.aim2) << c.aim;
        EXPECT_EQ(record.IsBigMagazine(), c.big) << c.fire << " " << c.magazine;
        EXPECT_EQ(record.GetHitShake(), c.hitShake) << c.shake;
    }
}

TEST_F(WeaponRecords, RecordFromParametersCutsSmallSplashAndRounds)
{
    // In the first row a splash of radius 1 and damage 5 is dropped to zero, while 1.5 and 6 in
    // the second are kept. Rounds are rounded up: 2.2 becomes 3, so 600 / 3 = 200 and 300 / 3 =
    // 100. The fire type goes to the nearest whole number, with 2.5 going up to 3 and 3.4 down to
    // 3.
    struct Case
    {
        float splashRadius, splashDamage, magazine, fire;
        float radius, damagePerRound, splashPerRound;
        int rounds, fireType;
    } cases[] = {
        {1, 5, 1, 1, 0, 600, 0, 1, 1},
        {1.5f, 6, 1, 2.5f, 1.5f, 600, 6, 1, 3},
        {8, 300, 2.2f, 3.4f, 8, 200, 100, 3, 3},
    };
    for (const Case& c : cases)
    {
        WeaponParams params;
        params.SetName("gun");
        params.weaponSubtype = 927;
        params.values[CARD_PARAM_DAMAGE] = 600;
        params.values[CARD_PARAM_SPLASH_RADIUS] = c.splashRadius;
        params.values[CARD_PARAM_SPLASH_DAMAGE] = c.splashDamage;
        params.values[CARD_PARAM_MAG_SIZE] = c.magazine;
        params.values[CARD_PARAM_WEAPON_FIRE_TYPE] = c.fire;
        params.values[CARD_PARAM_ACCURACY_MIN] = 2;
        params.values[CARD_PARAM_RELOAD] = 7;
        WeaponCfg record;
        // Both texts are filled beforehand to tell what the conversion clears from what it leaves:
        // file ends null, pStrInfo survives.
        record.file = StrDup("model");
        record.pStrInfo = StrDup("kept");
        WeaponCfgFromWeaponParams(record, params);
        EXPECT_STREQ(record.name, "gun");
        EXPECT_EQ(record.weaponHash, 927);
        EXPECT_EQ(record.splashRadius_m, c.radius) << c.splashRadius;
        EXPECT_FLOAT_EQ(record.splashDamage_hp, c.splashPerRound) << c.splashDamage;
        EXPECT_FLOAT_EQ(record.damage_hp, c.damagePerRound) << c.magazine;
        EXPECT_EQ(record.magSize_int, c.rounds) << c.magazine;
        EXPECT_EQ(record.weaponFireType, c.fireType) << c.fire;
        // The parameter is in thousandths, so 2 is stored as 0.002.
        EXPECT_FLOAT_EQ(record.accuracyMin_mperm, 0.002f);
        EXPECT_EQ(record.reloadTime, 7.0f);
        EXPECT_EQ(record.file, nullptr);
        EXPECT_STREQ(record.pStrInfo, "kept");
    }
}

TEST_F(WeaponRecords, SetupStartsFromTheTemplateRecordWhenThereIsOne)
{
    // The manager is still empty here, so the record is built from the parameters alone and has no
    // info text.
    WeaponParams bare;
    bare.SetupWeaponCfg();
    EXPECT_STREQ(bare.GetName(), "primaryWeapon");
    EXPECT_STREQ(bare.weaponCfg.name, "primaryWeapon");
    EXPECT_EQ(bare.weaponCfg.pStrInfo, nullptr);

    folders.root.Write("data/configs/weapons/projectilegun_1.cfg",
                       "WeaponCfg\n{\n\tname \"projectilegun_1\"\n\tid 5\n\tpStrInfo \"INFO\"\n}\n");
    // LoadAll goes by the list, so the record file needs its name in here to be found.
    folders.root.Write("data/configs/weapons/weapons.lst", "projectilegun_1\n");
    WeaponMgr::GetInstance().LoadAll();
    ASSERT_NE(WeaponMgr::GetInstance().FindWeapon("projectilegun_1"), nullptr);
    WeaponParams params;
    params.values[CARD_PARAM_DAMAGE] = 321;
    params.SetupWeaponCfg();
    // Fields are merged from two sides: id and pStrInfo come from the template, while the name and
    // the damage of 321 come from the parameters.
    EXPECT_STREQ(params.weaponCfg.name, "primaryWeapon");
    EXPECT_EQ(params.weaponCfg.id, 5);
    EXPECT_STREQ(params.weaponCfg.pStrInfo, "INFO");
    EXPECT_EQ(params.weaponCfg.damage_hp, 321.0f);
    params.SetName("secondaryWeapon");
    // Renaming after the setup must reach the record already built, not only the parameters.
    EXPECT_STREQ(params.weaponCfg.name, "secondaryWeapon");
}

TEST_F(WeaponRecords, ProjectileSetsAreFoundByCardObject)
{
    WeaponParams weapon;
    CardCfg card, copy;
    // The copy has the same contents as the card but is another object, so a set of its own is
    // expected for it.
    copy.Assign(&card);
    ProjectileParams* first = weapon.GetProjectileParams(&card);
    EXPECT_EQ(weapon.GetProjectileParams(&card), first);
    EXPECT_EQ(first->weapon, &weapon);
    EXPECT_EQ(first->card, &card);
    ProjectileParams* second = weapon.GetProjectileParams(&copy);
    EXPECT_NE(second, first);
    // Three requests made two sets, since the repeated one for the first card returned the
    // existing set.
    EXPECT_EQ(weapon.projectiles.Length(), 2);
    // The sets are gone after this call, so first and second must not be used below it.
    weapon.DeleteProjectileParams();
    EXPECT_EQ(weapon.projectiles.Length(), 0);
}
