/*
 * Checks how boat, car, plane and tank records load, copy and derive values, and how crew names
 * are drawn. Manager tests write record and list files under the fixture's root, then let LoadAll
 * read them; single-record tests parse text straight from memory. The managers and the name pools
 * are shared by the whole process, so the fixture empties the managers on both sides of a test and
 * the pools after it. Most expected numbers are defaults or unit conversions, so changing either
 * in a record class shows up here.
 */
#include "ConfigsFixture.h"
#include "Game/Configs/BoatCfg.h"
#include "Game/Configs/CarCfg.h"
#include "Game/Configs/NamePools.h"
#include "Game/Configs/PlaneCfg.h"
#include "SDK/math/Random.h"
#include "SDK/utils/FileBuffer.h"
#include "SDK/utils/Misc.h"
#include "utils/LogCapture.h"

#include <cstring>
#include <map>
#include <set>
#include <string>

namespace
{
class VehicleRecords : public ConfigsFixture
{
protected:
    // The managers are singletons: records left by an earlier test would change the counts and
    // make LoadAll skip names it already holds.
    void SetUp() override
    {
        ConfigsFixture::SetUp();
        ClearManagers();
    }
    void TearDown() override
    {
        ClearManagers();
        NamePools::Clear();
        ConfigsFixture::TearDown();
    }
    static void ClearManagers()
    {
        BoatMgr::GetInstance().Clear();
        CarMgr::GetInstance().Clear();
        PlanesMgr::GetInstance().Clear();
    }
    // A record file "<family>/<name>.cfg" of the class with the body, and its line in the family's list.
    void Record(const std::string& family, const std::string& className, const std::string& name,
                const std::string& body)
    {
        const std::string folder = "data/configs/" + family + "/";
        folders.root.Write(folder + name + ".cfg", className + "\n{\n\tname \"" + name + "\"\n" + body + "}\n");
        // The list text grows in memory and is written out whole, so after each call the .lst file
        // names every record of the family so far.
        lists[family] += name + "\n";
        folders.root.Write(folder + family + ".lst", lists[family]);
    }
    template <typename T> static bool LoadText(T& record, const std::string& text)
    {
        // The size leaves out the terminating null, so the parser sees just the characters of the
        // text.
        FileBuffer file("record.cfg", text.c_str(), static_cast<int>(text.size()));
        return record.LoadFrom(&file);
    }

    std::map<std::string, std::string> lists;
};
} // namespace

TEST_F(VehicleRecords, ManagersLoadTheirListsOnceWithTheirCounts)
{
    Record("boats", "BoatCfg", "patrol_boat", "\tid 3\n\ttier 1\n\tmaxSpeed 14\n\tdefaultWeapon \"projectilegun_1\"\n");
    Record("boats", "BoatCfg", "barge", "\tid 4\n\ttier 3\n");
    Record("cars", "CarCfg", "jeep", "\tid 7\n\tphysicsType 1\n\tlimitgun 90\n");
    Record("planes", "PlaneCfg", "fighter", "\tid 9\n\tpArmour 2\n\tweapon1 \"mg\"\n");
    // Expected tiers: the barge's tier 3 is the highest, so boats count tiers 0 to 3, which is 4.
    // The jeep gives no tier and yields 1, while the fighter gives none either and its manager
    // still reports 4.
    struct Case
    {
        ConfigMgr* mgr;
        void (*load)();
        int count, tiers, factions;
    } cases[] = {
        {&BoatMgr::GetInstance(), [] { BoatMgr::GetInstance().LoadAll(); }, 2, 4, 2},
        {&CarMgr::GetInstance(), [] { CarMgr::GetInstance().LoadAll(); }, 1, 1, 2},
        {&PlanesMgr::GetInstance(), [] { PlanesMgr::GetInstance().LoadAll(); }, 1, 4, 2},
    };
    for (const Case& c : cases)
    {
        c.load();
        c.load(); // names already loaded are skipped
        // Two loads must not double the records: boats stay at 2, not 4.
        EXPECT_EQ(c.mgr->GetCount(), c.count);
        EXPECT_EQ(c.mgr->GetTierCount(), c.tiers);
        EXPECT_EQ(c.mgr->GetFactionCount(), c.factions);
    }
    // The lookup returns a base pointer; the cast holds because this manager was filled with
    // BoatCfg records only.
    BoatCfg* boat = static_cast<BoatCfg*>(BoatMgr::GetInstance().FindByName("patrol_boat"));
    ASSERT_NE(boat, nullptr);
    EXPECT_EQ(boat->maxSpeed, 14.0f);
    // The file has no rudder key, so 20 is the record's default.
    EXPECT_EQ(boat->rudder, 20.0f);
    EXPECT_STREQ(boat->defaultWeapon, "projectilegun_1");
    // Compares addresses: both lookups must reach one and the same record.
    EXPECT_EQ(BoatMgr::GetInstance().FindById(4), BoatMgr::GetInstance().FindByName("barge"));
    // The barge is the only boat of tier 3, which makes the random pick predictable.
    EXPECT_EQ(BoatMgr::GetInstance().PickRandomIdOfTier(9), 4); // clamped to tier 3
    CarCfg* car = static_cast<CarCfg*>(CarMgr::GetInstance().FindByName("jeep"));
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->limitgun, 90.0f); // a car keeps degrees
    PlaneCfg* plane = static_cast<PlaneCfg*>(PlanesMgr::GetInstance().FindById(9));
    ASSERT_NE(plane, nullptr);
    EXPECT_STREQ(plane->weapons[1], "mg");
    // The divisor 2 from the file is stored as its reciprocal, 1 / 2.
    EXPECT_EQ(plane->pArmour, 0.5f);
}

TEST_F(VehicleRecords, TankAndCarLoadsTreatLimitgunDifferently)
{
    TankCfg tank;
    EXPECT_TRUE(LoadText(tank, "TankCfg\n{\n\tlimitgun 90\n\tcountry \"DE\"\n}\n"));
    // A tank converts to radians: 90 degrees is half of pi.
    EXPECT_FLOAT_EQ(tank.limitgun, 1.5707963f);
    CarCfg car;
    EXPECT_TRUE(LoadText(car, "CarCfg\n{\n\tlimitgun 90\n\tcameraPositionY 2\n}\n"));
    EXPECT_EQ(car.limitgun, 90.0f);
    EXPECT_EQ(car.cameraPositionY, 2.0f);
    EXPECT_EQ(car.cameraPositionZ, -1000.0f);
    LogCapture log;
    // The text ends right after a key, with no value and no closing brace, so the load fails after
    // mass was stored. The log is captured only from here on, so the message must come from this
    // load.
    EXPECT_FALSE(LoadText(car, "CarCfg\n{\n\tmass 3\n\tlimitgun"));
    EXPECT_NE(log.Text().find("error deserialize carcfg (pak member)"), std::string::npos) << log.Text();
    EXPECT_EQ(car.mass, 3.0f); // values read before the error stay
}

TEST_F(VehicleRecords, PlaneLoadScalesSpeedsAndDerivesRates)
{
    // armourAsRead keeps the file's number and pArmour its reciprocal: 2 gives 0.5. Zero can't be
    // divided by and gives 1, and a missing key starts from the default 1 and stays 1.
    struct Case
    {
        const char* body;
        float armour, armourAsRead;
    } cases[] = {{"\tpArmour 2\n", 0.5f, 2.0f}, {"\tpArmour 0\n", 1.0f, 0.0f}, {"", 1.0f, 1.0f}};
    for (const Case& c : cases)
    {
        PlaneCfg plane;
        LoadText(plane, std::string("PlaneCfg\n{\n") + c.body + "}\n");
        EXPECT_EQ(plane.pArmour, c.armour) << c.body;
        EXPECT_EQ(plane.armourAsRead, c.armourAsRead) << c.body;
    }
    PlaneCfg plane;
    EXPECT_TRUE(LoadText(plane, "PlaneCfg\n{\n\tusable 0\n\tpSpd 100\n\tpAcc 10\n\tpRotPitch 100\n\tpRotRoll 50\n"
                                "\tpAerodynamicSpeedFactorsYaw 0.7\n\tpFlares 3\n}\n"));
    EXPECT_EQ(plane.usable, 0);      // the base's key of that name
    EXPECT_EQ(plane.planeUsable, 1); // the repeated key keeps its default
    // Speeds are stored scaled, not as written: pSpd 100 becomes 22.75 and pAcc 10 becomes 7.
    EXPECT_FLOAT_EQ(plane.pSpd, 22.75f);
    EXPECT_FLOAT_EQ(plane.pAcc, 7.0f);
    EXPECT_FLOAT_EQ(plane.pArodynamicsSpeed, 63.0f);
    EXPECT_FLOAT_EQ(plane.pStallSpeed, 14.0f);
    // The span comes out negative here, 28 - 50.4 = -22.4, and is expected to stay so, without
    // clamping.
    EXPECT_FLOAT_EQ(plane.aeroSpeedSpan, 28.0f - 0.8f * 63.0f);
    EXPECT_EQ(plane.pitchRateDeg, 100.0f);
    // Degrees to radians, then two factors: 100 degrees is 1.7453, times 0.85 and 0.8 about 1.187.
    // Roll uses 1.2 as its last factor, so 50 degrees gives about 0.890. The plain degrees remain
    // in pitchRateDeg.
    EXPECT_FLOAT_EQ(plane.pitchRate, 100 * 0.017453292f * 0.85f * 0.8f);
    EXPECT_FLOAT_EQ(plane.rollRate, 50 * 0.017453292f * 0.85f * 1.2f);
    EXPECT_EQ(plane.speedFactorYaw, 0.7f);
    EXPECT_EQ(plane.pFlares, 3);
    EXPECT_EQ(plane.spareValue, 55.0f);
}

TEST_F(VehicleRecords, CopyFromCfgDuplicatesTextsAndLeavesVariantAndCarKeys)
{
    CarCfg source;
    ASSERT_TRUE(LoadText(source, "CarCfg\n{\n\tname \"a\"\n\tvariant 2\n\tgibs \"g\"\n\tcountry \"RU\"\n\tmass 5\n"
                                 "\tlimitgun 30\n\tdragCoef 9\n\tlockDist 12\n}\n"));
    // Set by hand after loading, to show that the copy carries this array along too.
    source.spareWords[1] = 77;
    CarCfg copy;
    copy.CopyFromCfg(source);
    EXPECT_STREQ(copy.name, "a");
    // Same text at another address: each record owns its strings, so sharing one would leave two
    // owners for it.
    EXPECT_NE(copy.name, source.name);
    EXPECT_STREQ(copy.country, "RU");
    EXPECT_EQ(copy.mass, 5.0f);
    EXPECT_EQ(copy.limitgun, 30.0f);
    EXPECT_EQ(copy.lockDist, 12.0f);
    EXPECT_EQ(copy.spareWords[1], 77);
    // The source has variant 2, gibs "g" and dragCoef 9; the copy keeps its own defaults for all
    // three.
    EXPECT_EQ(copy.variant, 0);
    EXPECT_EQ(copy.gibs, nullptr);
    EXPECT_EQ(copy.dragCoef, 0.3f);
    copy.CopyFromCfg(copy); // itself: nothing freed
    EXPECT_STREQ(copy.country, "RU");
}

TEST_F(VehicleRecords, NamePoolsDrawEveryNameOnceBeforeRepeating)
{
    NamePools::Fill();
    struct Case
    {
        const char* code;
        int size;
    } cases[] = {{"US", 27}, {"DE", 18}, {"JP", 21}, {"RU", 18}, {"GB", 22}};
    // A fixed seed makes the draws repeatable from run to run.
    SeedGlobalRandom(5);
    for (const Case& c : cases)
    {
        const int pool = NamePools::FindPool(c.code);
        ASSERT_GE(pool, 0) << c.code;
        ASSERT_EQ(NamePools::GetPoolSize(pool), c.size) << c.code;
        // Holds addresses, not texts, so it counts distinct pool entries even if two were spelled
        // alike.
        std::set<const char16_t*> drawn;
        for (int i = 0; i < c.size; ++i)
            drawn.insert(NamePools::DrawForCountry(c.code));
        EXPECT_EQ(static_cast<int>(drawn.size()), c.size) << c.code;
        EXPECT_EQ(drawn.count(NamePools::DrawForCountry(c.code)), 1u) << c.code; // a repeat once all are used
    }
    // The loop has already drawn 22 times from the 21 Japanese names; without a reset the crew's
    // 21 draws could meet a repeat.
    NamePools::Reset();
    TankCfg tank;
    tank.country = StrDup("JP");
    std::set<const char16_t*> crew;
    for (int i = 0; i < 21; ++i)
        crew.insert(tank.DrawCrewName());
    EXPECT_EQ(crew.size(), 21u);
    EXPECT_NE(NamePools::DrawForCountry("XX"), nullptr); // any other code: a random pool
    EXPECT_NE(NamePools::DrawFromPool(-1), nullptr);
    NamePools::Clear();
    // With the pools emptied, a draw still returns a usable text whatever the index. Wrapping it
    // in a string compares characters instead of addresses.
    EXPECT_EQ(std::u16string(NamePools::Draw(0)), u"DUMMY");
    EXPECT_EQ(std::u16string(NamePools::Draw(7)), u"DUMMY");
}
