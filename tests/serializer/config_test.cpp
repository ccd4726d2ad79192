/*
 * Loads families of config records through ConfigMgr and checks the order, lookups and fallback
 * values that callers get back. The fixture writes small .cfg files and a .lst naming them into
 * temporary folders, then LoadFromList reads the list and loads each named file. SampleMgr shows
 * how a derived manager supplies its own record type. The last test loads the sample family from
 * the build folder and then from a pak alone, switching the process-wide folders itself.
 */
#include "SDK/math/Random.h"
#include "SDK/serializer/BasicCfg.h"
#include "SDK/serializer/ConfigMgr.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DiskFolders.h"
#include "SDK/utils/FileSystem.h"
#include "support/ScopedDataFolders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace
{
// Answers every report with continue, so the deliberately broken records don't halt the run.
int ConfigQuietReports(const char*, const char*) { return ASSERT_ANSWER_CONTINUE; }

std::string ConfigBuildDir()
{
    const char* dir = getenv("KORVANE_BUILD_DIR");
    return dir ? std::string(dir) + "/" : std::string("./"); // ctest runs in the build folder
}

// A record family of its own, as the game's families derive from the base.
class SampleCfg : public BasicCfg
{
public:
    const char* GetClassName() override { return "SampleCfg"; }
    Serializable* CreateInstance() override { return new SampleCfg(); }
};

class SampleMgr : public ConfigMgr
{
public:
    // Decides the type of every loaded record: the files are headed BasicCfg, yet the records
    // report SampleCfg.
    BasicCfg* CreateConfig() override { return new SampleCfg(); }
};

class ConfigFamily : public ::testing::Test
{
protected:
    void SetUp() override { SetAssertAnswerOverride(&ConfigQuietReports); }
    void TearDown() override { SetAssertAnswerOverride(nullptr); }
    void WriteCfg(const std::string& name, const std::string& body)
    {
        root.Write("data/configs/t/" + name + ".cfg", "BasicCfg\n{\n" + body + "\n}\n");
    }
    ScopedDataFolders folders;
    // user and root refer into folders, so folders must be declared before them.
    TempDir& user = folders.user;
    TempDir& root = folders.root;
};
}

TEST_F(ConfigFamily, LoadsTheListSortedByIdAndAnswersQueries)
{
    WriteCfg("b", "name \"b\" id 7 tier 1 faction 1 file \"m/b.pod\"");
    WriteCfg("a", "name \"a\" id 2 tier 0 file \"m/a.pod\"");
    WriteCfg("a_snow", "name \"a_snow\" id 3 tier 0 variant 1 file \"m/a.pod\"");
    WriteCfg("off", "id 9 tier 2 usable 0");
    WriteCfg("broken", "name \"broken\" id 11 tier oops");
    // Has mixed line endings, an empty line, a name without a file and "a" twice. The five records
    // left are b, a, a_snow, off and broken.
    root.Write("data/configs/t/t.lst", "b\r\n\r\na\nmissing\na_snow\noff\nbroken\na");
    SampleMgr mgr;
    mgr.LoadFromList("data/configs/t/t.lst", "data/configs/t/");
    ASSERT_EQ(mgr.GetCount(), 5);
    int previous = -1000;
    for (int i = 0; i < mgr.GetCount(); ++i)
    {
        EXPECT_LE(previous, mgr.GetConfig(i)->id);
        previous = mgr.GetConfig(i)->id;
        EXPECT_STREQ(mgr.GetConfig(i)->GetClassName(), "SampleCfg");
    }
    EXPECT_EQ(mgr.GetIdByName("b"), 7);
    EXPECT_EQ(mgr.GetIdByName("off"), 9) << "the list name becomes the name when the file has none";
    EXPECT_EQ(mgr.GetIdByName("broken"), 11) << "a record that failed to parse stays with what it read";
    EXPECT_EQ(mgr.GetIdByName("missing"), -1);
    EXPECT_EQ(mgr.FindByName(nullptr), nullptr);
    EXPECT_STREQ(mgr.GetNameById(3), "a_snow");
    // HasId returns 0 for a known id and -1 for an unknown one, so its result must not be used as
    // a truth value.
    EXPECT_EQ(mgr.HasId(7), 0.0f);
    EXPECT_EQ(mgr.HasId(8), -1.0f);
    EXPECT_TRUE(mgr.HasTier(7, 1));
    // Tier -1 matches whatever tier the record has.
    EXPECT_TRUE(mgr.HasTier(7, -1));
    EXPECT_FALSE(mgr.HasFaction(2, 1));

    std::set<int> usable(mgr.GetUsableIds().begin(), mgr.GetUsableIds().end());
    // Id 3 is a variant and 9 is marked unusable. Id 11 stays although its tier couldn't be
    // parsed.
    EXPECT_EQ(usable, (std::set<int>{2, 7, 11})) << "variants and unusable records stay out";
    Array<int> variants;
    mgr.GetVariantIds(2, variants);
    EXPECT_EQ(variants.Length(), 2);
    ASSERT_NE(mgr.FindVariant(2, 1), nullptr);
    EXPECT_EQ(mgr.FindVariant(2, 1)->id, 3);
}

TEST_F(ConfigFamily, PickRandomIdOfTierClampsTheTier)
{
    WriteCfg("x", "id 10 tier 2");
    WriteCfg("y", "id 11 tier 2");
    WriteCfg("z", "id 12 tier 0");
    root.Write("data/configs/t/t.lst", "x\ny\nz\n");
    ConfigMgr mgr;
    // 1 is the fallback when nothing can be picked. No record here has that id, so it can't be
    // mistaken for a hit.
    EXPECT_EQ(mgr.PickRandomIdOfTier(0), 1) << "nothing loaded";
    mgr.LoadFromList("data/configs/t/t.lst", "data/configs/t/");
    SeedGlobalRandom(1234);
    std::set<int> seen;
    // Tier 5 is above the highest one loaded and is lowered to 2, which holds 10 and 11. The fixed
    // seed makes the 64 draws repeatable.
    for (int i = 0; i < 64; ++i)
        seen.insert(mgr.PickRandomIdOfTier(5));
    EXPECT_EQ(seen, (std::set<int>{10, 11}));
    EXPECT_EQ(mgr.PickRandomIdOfTier(1), 1);
    EXPECT_EQ(mgr.PickRandomIdOfTier(0), 12);
    // A negative tier isn't raised to 0, which would have given 12; it gets the fallback.
    EXPECT_EQ(mgr.PickRandomIdOfTier(-1), 1);
}

TEST_F(ConfigFamily, SameNameTwiceLoadsOnceOnlyWhenTheFileAgrees)
{
    WriteCfg("same", "name \"same\" id 1");
    WriteCfg("other", "name \"renamed\" id 2");
    root.Write("data/configs/t/t.lst", "same\nsame\nother\nother");
    ConfigMgr mgr;
    mgr.LoadFromList("data/configs/t/t.lst", "data/configs/t/");
    // The second "same" finds a record of that name and is skipped. "other" is stored as
    // "renamed", so its second entry finds no match and loads again: 1 + 2 = 3.
    EXPECT_EQ(mgr.GetCount(), 3);
    mgr.Clear();
    EXPECT_EQ(mgr.GetCount(), 0);
}

// One sort at the end of a list orders the configs as a sort after each would: by id, equal ids in load
// order. A name shared by several records finds the first in that order; a single load sorts at once.
TEST_F(ConfigFamily, EqualIdsKeepLoadOrderAndSharedNamesFindTheFirst)
{
    const char* files[][2] = {{"p", "name \"dup\" id 5"}, {"q", "id 4"}, {"r", "name \"dup\" id 3"},
                              {"s", "id 4"},                {"t", "id 4"}, {"u", "name \"dup\" id 3"}};
    for (const auto& f : files)
        WriteCfg(f[0], f[1]);
    // Loaded as t4 p5 q4 r3 s4 u3, the records sort to r3 u3 t4 q4 s4 p5. Records without a name
    // in the file take their list name.
    root.Write("data/configs/t/t.lst", "t\np\nq\nr\ns\nu\n");
    ConfigMgr mgr;
    mgr.LoadFromList("data/configs/t/t.lst", "data/configs/t/");
    std::string order;
    for (int i = 0; i < mgr.GetCount(); ++i)
        order += std::string(mgr.GetConfig(i)->name) + " ";
    EXPECT_EQ(order, "dup dup t q s dup ");
    // Finds r, the first in sorted order, although p was loaded earlier under the same name.
    EXPECT_EQ(mgr.FindByName("dup"), mgr.GetConfig(0));
    EXPECT_EQ(mgr.GetIdByName("s"), 4);

    WriteCfg("early", "id 1");
    mgr.LoadConfig("data/configs/t/", "early");
    EXPECT_STREQ(mgr.GetConfig(0)->name, "early");
    mgr.Clear();
    // Clear has to empty the name lookup too, or it would still lead to records that are gone.
    EXPECT_EQ(mgr.FindByName("dup"), nullptr);
    EXPECT_EQ(mgr.FindByName("early"), nullptr);
}

TEST_F(ConfigFamily, LongNamesAndPathsNeitherOverflowNorLoad)
{
    // A 300-character name makes the path longer still; the entry is dropped and the manager stays
    // empty.
    root.Write("data/configs/t/t.lst", std::string(300, 'n') + "\n");
    ConfigMgr mgr;
    mgr.LoadFromList("data/configs/t/t.lst", "data/configs/t/");
    EXPECT_EQ(mgr.GetCount(), 0);
    mgr.LoadFromList("data/configs/t/absent.lst", "data/configs/t/");
    EXPECT_EQ(mgr.GetCount(), 0);
    EXPECT_EQ(mgr.GetUsableIds().Length(), 0);
}

TEST(GeneratedData, SampleFamilyLoadsFromTheFoldersAndFromThePakAlone)
{
    SetAssertAnswerOverride(&ConfigQuietReports);
    TempDir emptyUser, emptyRoot;
    const std::string build = ConfigBuildDir();
    struct Layout
    {
        const char* what;
        std::string root;
        bool pakOnly;
    };
    // The same checks run for both layouts, and what tells in a failure message which one it was.
    for (const Layout& layout : {Layout{"data root", build, false}, Layout{"pak", emptyRoot.Folder(), true}})
    {
        SetUserFolder(emptyUser.Folder().c_str());
        SetDataRoot(layout.root.c_str());
        FileSystem::Reset();
        if (layout.pakOnly)
        {
            // The pak must be in place before ScanPaks. The temporary root holds no loose configs,
            // so the records can only come from the pak.
            std::filesystem::create_directories(emptyRoot.Path() / "paks");
            std::filesystem::copy_file(build + "paks/base.pak", emptyRoot.Path() / "paks/base.pak",
                                       std::filesystem::copy_options::overwrite_existing);
        }
        FileSystem::ScanPaks();
        SampleMgr mgr;
        mgr.LoadFromList("data/configs/samples/samples.lst", "data/configs/samples/");
        EXPECT_EQ(mgr.GetCount(), 5) << layout.what;
        ASSERT_NE(mgr.FindByName("warden"), nullptr) << layout.what;
        EXPECT_STREQ(mgr.FindByName("warden")->fullname, "Warden");
        EXPECT_EQ(mgr.FindById(1), mgr.FindByName("raider"));
        EXPECT_EQ(mgr.PickRandomIdOfTier(0), 3);
        EXPECT_EQ(mgr.GetUsableIds().Length(), 3);
        EXPECT_TRUE(FileSystem::CheckFile("data/configs/samples/scout.cfg")) << layout.what;
        EXPECT_TRUE(FileSystem::CheckAllFiles()) << layout.what;
    }
    // Puts the shared folder settings and the report handler back for the tests that follow in
    // this process.
    FileSystem::Reset();
    SetDataRoot("../");
    SetUserFolder("");
    SetAssertAnswerOverride(nullptr);
}
