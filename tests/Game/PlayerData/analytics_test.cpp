// The analytics block: what each builder writes, and what an unknown mission leaves alone.
#include "Game/Configs/GamePrototypes.h"
#include "Game/Configs/MapInfoCfg.h"
#include "Game/PlayerData/AnalyticsParams.h"
#include "SDK/utils/DiskFolders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Runs the builders against two missions written to a temporary user folder. The mission list, the
// parameter block and the user folder are global, so each is cleared or put back afterwards.
class Analytics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGamePrototypes();
        MissionList::GetInstance().Clear();
        m_oldUser = GetUserFolder();
        // The folder must be switched before LoadAll, which has to find the files written below.
        SetUserFolder(dir.Folder().c_str());
        // The order here gives the indices the tests pass as literals: desert is 0 and long is 1.
        Write("data/configs/missions/missions.lst", "desert\nlong\n");
        Write("data/configs/missions/desert.cfg", "MapInfoCfg\n{\n\ttype \"TDM\"\n\tedt \"desert_edt\"\n}\n");
        // The 80-character edt exists to overrun the text limit of the block.
        Write("data/configs/missions/long.cfg",
              "MapInfoCfg\n{\n\ttype \"TDM\"\n\tedt \"" + std::string(80, 'm') + "\"\n}\n");
        MissionList::GetInstance().LoadAll();
        // A failed load stops here instead of showing up as puzzling mismatches in every builder.
        ASSERT_EQ(MissionList::GetInstance().FindIndex("desert"), 0);
        GetAnalyticsParams().Clear();
    }
    void TearDown() override
    {
        GetAnalyticsParams().Clear();
        MissionList::GetInstance().Clear();
        SetUserFolder(m_oldUser.c_str());
    }
    void Write(const std::string& name, const std::string& text)
    {
        // The name is appended directly, so the folder string has to end with a separator.
        const std::filesystem::path path = dir.Folder() + name;
        // An ofstream does not create missing directories. The temporary stream closes at the end
        // of its statement, so the file is complete before it is loaded.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // Copies the pairs into strings, so a snapshot stays valid for comparison after later builders
    // rewrite the block.
    static Pairs Block()
    {
        const AnalyticsParams& params = GetAnalyticsParams();
        Pairs out;
        for (int i = 0; i < params.GetCount(); ++i)
            out.emplace_back(params.GetKey(i), params.GetValue(i));
        return out;
    }
    TempDir dir;
    std::string m_oldUser;
};
} // namespace

TEST_F(Analytics, EachBuilderWritesItsPairsInOrder)
{
    AnalyticsParams& p = GetAnalyticsParams();
    struct Case
    {
        const char* name;
        // Lambdas without captures convert to this pointer type, so each case can reach only the
        // block it is given.
        void (*build)(AnalyticsParams&);
        Pairs pairs;
    };
    // The game type text follows the kind argument, not the mission's own type: desert is "TDM",
    // yet kind 9 writes "CMP". The map value is the edt text, not the list name. Pair order
    // differs between builders and is part of the check. Long texts keep ANALYTICS_TEXT_SIZE - 1
    // characters, which leaves room for the terminator.
    const Case cases[] = {
        {"lost match", [](AnalyticsParams& a) { a.SetMatchResult(4, 0, 1234, false); },
         {{"GAME_TYPE", "TDM"}, {"MAP", "desert_edt"}, {"SCORE", "1234"}, {"WIN", "FALSE"}}},
        {"won match of kind 9", [](AnalyticsParams& a) { a.SetMatchResult(9, 0, -5, true); },
         {{"GAME_TYPE", "CMP"}, {"MAP", "desert_edt"}, {"SCORE", "-5"}, {"WIN", "TRUE"}}},
        {"mission", [](AnalyticsParams& a) { a.SetMission(0); }, {{"MAP_ID", "desert_edt"}}},
        {"checkpoint", [](AnalyticsParams& a) { a.SetCheckpoint(0); },
         {{"MAP_ID", "desert_edt"}, {"CHECKPOINT_ID", "0"}}},
        {"mission result", [](AnalyticsParams& a) { a.SetMissionResult(0, 2, 900); },
         {{"MAP_ID", "desert_edt"}, {"MEDAL", "2"}, {"SCORE", "900"}}},
        {"match start", [](AnalyticsParams& a) { a.SetMatchStart(5, 0, 12, 3); },
         {{"MAP_ID", "desert_edt"}, {"GAME_TYPE", "KOH"}, {"LEVEL", "12"}, {"LEVEL_INDEX", "3"}}},
        {"match score", [](AnalyticsParams& a) { a.SetMatchScore(3, 0, 77); },
         {{"GAME_TYPE", "FFA"}, {"MAP", "desert_edt"}, {"SCORE", "77"}}},
        {"match tank", [](AnalyticsParams& a) { a.SetMatchTank(7, 0); },
         {{"MAP_ID", "desert_edt"}, {"GAME_TYPE", "CTF"}, {"TANK", "tank"}}},
        {"tank setup", [](AnalyticsParams& a) { a.SetTankSetup(1, 2); },
         {{"TANK", "tank"}, {"PROJECTILE", "NONE"}, {"AUTOAIM", "1"}, {"CONTROL", "2"}}},
        {"type", [](AnalyticsParams& a) { a.SetType("offer"); }, {{"TYPE", "offer"}}},
        {"type number", [](AnalyticsParams& a) { a.SetTypeNumber(42); }, {{"TYPE", "42"}}},
        {"long texts are cut", [](AnalyticsParams& a) { a.SetMission(1); },
         {{"MAP_ID", std::string(ANALYTICS_TEXT_SIZE - 1, 'm')}}},
        {"long type", [](AnalyticsParams& a) { a.SetType(std::string(100, 't').c_str()); },
         {{"TYPE", std::string(ANALYTICS_TEXT_SIZE - 1, 't')}}},
    };
    for (const Case& c : cases)
    {
        // The block is not cleared between cases, so each builder has to replace what the last one
        // left. Match score writes three pairs right after the four of match start, and a leftover
        // fourth would fail the comparison.
        c.build(p);
        EXPECT_EQ(Block(), c.pairs) << c.name;
        EXPECT_EQ(p.GetCount(), static_cast<int>(c.pairs.size())) << c.name;
    }
}

TEST_F(Analytics, AMissionOutsideTheListChangesNothing)
{
    AnalyticsParams& p = GetAnalyticsParams();
    // A filled block comes first, so that "unchanged" can be told apart from "emptied".
    p.SetMatchResult(4, 0, 10, true);
    const Pairs before = Block();
    // The list holds two missions, so 5 and 100000 lie past its end and -1 before its start.
    for (int mission : {5, -1, 100000})
    {
        p.SetMission(mission);
        p.SetCheckpoint(mission);
        p.SetMissionResult(mission, 1, 1);
        p.SetMatchStart(4, mission, 1, 1);
        p.SetMatchScore(4, mission, 1);
        p.SetMatchTank(4, mission);
        // This call passes false, so a write that slipped through would turn WIN to "FALSE".
        p.SetMatchResult(4, mission, 1, false);
        EXPECT_EQ(Block(), before) << mission;
    }
    EXPECT_STREQ(p.Find("WIN"), "TRUE");
    // The four pairs occupy indices 0 to 3; 4 is the first past the end and gives null.
    EXPECT_EQ(p.GetKey(4), nullptr);
}
