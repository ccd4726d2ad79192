/*
 * Checks how mission records are loaded from text files, completed from map names and tested for
 * shared campaign ids. The fixture points the user folder at a temporary directory, where the
 * tests write mission files and a missions.lst before LoadAll reads them into the MissionList
 * singleton. Since that list and the folder setting are global, both are put back after each
 * fixture test. The region lookup needs none of this and runs as a plain test.
 */
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "SDK/utils/DiskFolders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
class Missions : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The text reader creates records from registered prototypes, so this has to come before
        // any load.
        RegisterGamePrototypes();
        MissionList::GetInstance().Clear();
        // Kept as a string copy, because the setting it came from is replaced on the next line.
        m_oldUser = GetUserFolder();
        SetUserFolder(dir.Folder().c_str());
    }
    void TearDown() override
    {
        MissionList::GetInstance().Clear();
        SetUserFolder(m_oldUser.c_str());
    }
    // The name is appended to the folder as it is. Binary mode keeps the "\r\n" of the lists
    // unchanged, and the temporary stream closes at the end of the statement, so the file is
    // complete before a load.
    void Write(const std::string& name, const std::string& text)
    {
        const std::filesystem::path path = dir.Folder() + name;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    TempDir dir;
    std::string m_oldUser;
};
} // namespace

TEST(MissionRegions, FirstMatchingWordWins)
{
    // The words are found anywhere in the name. "syria1_iran_islands" holds two of them and gives
    // 1, not 2; unknown, empty and null names give 1 as well.
    const std::pair<const char*, int> cases[] = {
        {"map_syria1_a", 1}, {"somalia1", 5}, {"ukraine1_x", 6}, {"ukraine2", 7}, {"assault_hills", 8},
        {"iran_islands", 2}, {"syria1_iran_islands", 1}, {"nowhere", 1}, {"", 1}, {nullptr, 1}};
    for (const auto& [name, region] : cases)
        EXPECT_EQ(RegionFromMapName(name), region) << (name ? name : "(null)");
}

TEST_F(Missions, StaticRecordTakesKindNameRegionAndSignedSpawn)
{
    MissionList& list = MissionList::GetInstance();
    list.LoadAll();
    MapInfoCfg* record = list.SetupStatic(4, "iran_islands_2", 200);
    ASSERT_NE(record, nullptr);
    // The spawn index is stored as a signed byte: 200 - 256 = -56.
    EXPECT_EQ(record->spawnIndex, -56);
    EXPECT_STREQ(record->type, "TDM");
    EXPECT_EQ(record->region, 2);
    EXPECT_STREQ(record->edt, "iran_islands_2");
}

TEST_F(Missions, AHundredTwentyEighthListedMissionLeavesRoomForStatic)
{
    std::string names;
    // Two more than the 128 slots. The last slot is reserved for "static", so m0 to m126 are kept
    // and m127 to m129 are dropped.
    for (int i = 0; i < 130; ++i)
    {
        const std::string name = "m" + std::to_string(i);
        names += name + "\r\n";
        Write("data/configs/missions/" + name + ".cfg", "MapInfoCfg\n{\n\ttype CMP\n}\n");
    }
    Write("data/configs/missions/missions.lst", names);
    MissionList& list = MissionList::GetInstance();
    list.LoadAll();
    EXPECT_EQ(list.Count(), MISSION_SLOTS);
    EXPECT_EQ(list.FindIndex("m126"), 126);
    EXPECT_EQ(list.FindIndex("m127"), -1);
    EXPECT_EQ(list.FindIndex("static"), 127);
}

TEST_F(Missions, ScriptParamsLoadAndNamesLeavingTheFolderAreRefused)
{
    Write("data/missions/escort1.txt",
          "MapInfoCfgParams\n{\n\ttype RACE\n\trandSeed 715\n\tvectors\n\t{\n\t\tlength 1\n\t\tSerializableVector3\n"
          "\t\t{\n\t\t\tvalue (1,2,3)\n\t\t}\n\t}\n}\n");
    // This file really exists two levels above data/missions, so the "../../" case fails because
    // the name is refused, not because nothing is there.
    Write("secret.txt", "MapInfoCfgParams\n{\n\trandSeed 1\n}\n");
    struct Case
    {
        const char* params;
        bool loaded;
        int seed;
    };
    const Case cases[] = {{"escort1.txt", true, 715}, {"../../secret.txt", false, 0}, {"/secret.txt", false, 0},
                          {"missing.txt", false, 0}, {"", false, 0}};
    for (const Case& c : cases)
    {
        MapInfoCfg record;
        record.SetDefaults();
        record.missionParams = new char[strlen(c.params) + 1];
        strcpy(record.missionParams, c.params);
        EXPECT_EQ(record.LoadScriptParams(), c.loaded) << c.params;
        // Stops the test on a mismatch, so params is not null when the lines below read it.
        ASSERT_EQ(record.params != nullptr, c.loaded) << c.params;
        if (!c.loaded)
            continue;
        EXPECT_EQ(record.params->type, MISSION_PARAMS_RACE);
        EXPECT_EQ(record.params->randSeed, c.seed);
        ASSERT_EQ(record.params->vectors.Length(), 1);
        EXPECT_FLOAT_EQ(record.params->vectors.At(0)->value.y, 2.0f);
    }
}

// Progress is stored under the campaign id: two missions the campaign mode plays with one id would count each
// other's medals. Missions of other kinds keep no progress by that id.
TEST_F(Missions, TheDataCheckFindsTwoCampaignMissionsWithOneId)
{
    struct Row
    {
        const char* name;
        const char* type;
        int id;
    };
    // Only c_clash shares an id with a mission that counts, t_a. f_a and s_a repeat the ids 0 and
    // 1 but are plain FRE and SCRIPT missions, so they must not be reported.
    const Row rows[] = {{"c_a", "CMP", 0}, {"c_b", "CMP SCRIPT", 1}, {"t_a", "TUT", 2}, {"f_a", "FRE", 0},
                        {"s_a", "SCRIPT", 1}, {"c_clash", "CMP", 2}};
    std::string names;
    for (const Row& row : rows)
    {
        names += std::string(row.name) + "\r\n";
        // The type is quoted because "CMP SCRIPT" contains a space.
        Write(std::string("data/configs/missions/") + row.name + ".cfg",
              std::string("MapInfoCfg\n{\n\ttype \"") + row.type + "\"\n\tcampaignId " + std::to_string(row.id) + "\n}\n");
    }
    Write("data/configs/missions/missions.lst", names);
    MissionList& list = MissionList::GetInstance();
    list.LoadAll();
    // Confirms that list order gives the index, which Get(5) below relies on.
    ASSERT_EQ(list.FindIndex("c_clash"), 5);
    EXPECT_EQ(list.FindCampaignIdClashes(), std::vector<std::string>{"t_a and c_clash share campaign id 2"});
    // No other row uses 3, and the next call compares the records afresh, so the clash disappears
    // without a reload.
    list.Get(5)->campaignId = 3;
    EXPECT_TRUE(list.FindCampaignIdClashes().empty());
}
