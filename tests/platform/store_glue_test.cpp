#include "SDK/utils/CmdLine.h"
#include "SDK/utils/StoreGlue.h"
#include "support/TempDir.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace
{
// Sets a variable for one scope, or removes it when the value is nullptr, and puts the earlier
// state back at the end. Only the pointer to the name is kept, so the name must outlive the
// object; string literals do.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = getenv(name))
        {
            m_had = true;
            // Copied before the change, since setenv may invalidate the pointer getenv returned.
            m_old = old;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    // Tells a variable that was set to an empty string from one that was not set at all.
    bool m_had = false;
    std::string m_old;
};

// A file that cannot be opened reads as an empty string, so comparing with the expected text also
// proves that the file exists.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}

TEST(StoreGlue, UserIdFromTheEnvironmentWithSafeDefault)
{
    struct Case
    {
        const char* value;
        uint32_t id;
    };
    // The whole value must be a decimal number from 1 to 4294967295; everything else falls back to
    // 1. 4294967296 is one past the range of uint32_t, and "12ab" is refused instead of being read
    // as 12.
    const Case cases[] = {{nullptr, 1}, {"", 1}, {"77", 77}, {"4294967295", 4294967295u},
                          {"4294967296", 1}, {"-3", 1}, {"12ab", 1}, {"../x", 1}, {"0", 1}};
    for (const Case& c : cases)
    {
        ScopedEnv env("KORVANE_USER_ID", c.value);
        EXPECT_EQ(GetStoreUserId(), c.id) << (c.value ? c.value : "(unset)");
    }
    ScopedEnv name("KORVANE_USER_NAME", "Tanker");
    EXPECT_STREQ(GetStorePersonaName(), "Tanker");
}

TEST(StoreGlue, LanguageMapping)
{
    // Names are matched with their case, so "French" falls back to EN, as do languages outside the
    // list such as "brazilian".
    const char* table[][2] = {{"english", "EN"}, {"french", "FR"},   {"german", "DE"},  {"spanish", "ES"},
                              {"italian", "IT"}, {"portuguese", "PT"}, {"schinese", "ZH"}, {"japanese", "JA"},
                              {"koreana", "KO"}, {"russian", "RU"},  {"brazilian", "EN"}, {"French", "EN"}};
    for (auto& row : table)
        EXPECT_STREQ(MapStoreLanguage(row[0]), row[1]) << row[0];
    EXPECT_STREQ(MapStoreLanguage(nullptr), "EN");

    // These two normally outrank LANG, so they are cleared to keep the machine's own locale out of
    // the result.
    ScopedEnv lcAll("LC_ALL", nullptr);
    ScopedEnv lcMessages("LC_MESSAGES", nullptr);
    // Unlike MapStoreLanguage, the variable also accepts two-letter codes, in either case.
    const char* envCases[][2] = {{"german", "DE"}, {"ru", "RU"}, {"JA", "JA"}, {"xx", "EN"}, {"brazilian", "EN"}};
    for (auto& row : envCases)
    {
        ScopedEnv lang("KORVANE_LANG", row[0]);
        EXPECT_STREQ(GetStoreLanguageCode(), row[1]) << row[0];
    }
    // With no language of its own set, the glue falls back to the locale, where "fr_FR.UTF-8"
    // gives FR.
    ScopedEnv unsetLang("KORVANE_LANG", nullptr);
    ScopedEnv locale("LANG", "fr_FR.UTF-8");
    EXPECT_STREQ(GetStoreLanguageCode(), "FR");
}

TEST(StoreGlue, AchievementsAndStatsAreRecordedInTheUserFolderAndReadBack)
{
    TempDir dir;
    ResetStoreGlue();
    SetStoreFolder(dir.Folder().c_str());
    SetStoreAchievement("ACH_FIRST_WIN");
    SetStoreAchievement("ACH_FIRST_WIN");
    SetStoreAchievement("bad name\nACH_FAKE"); // refused: would break the file's lines
    SetStoreStat("drills", 12);
    SetStoreStat("drills", 50);
    SetStoreStat("kills", -3);
    // Read before any reset, which shows that each change is saved when it is made. The repeated
    // achievement gives one line, and the later value of a stat replaces the earlier.
    EXPECT_EQ(ReadText(dir.Path() / "store_achievements.txt"), "ACH_FIRST_WIN\n");
    EXPECT_EQ(ReadText(dir.Path() / "store_stats.txt"), "drills 50\nkills -3\n");

    // After the reset nothing is known until a folder is set, so what is found below can only have
    // come from the files.
    ResetStoreGlue();
    EXPECT_FALSE(IsStoreAchievementSet("ACH_FIRST_WIN"));
    SetStoreFolder(dir.Path().string().c_str()); // no trailing slash: one is added
    EXPECT_TRUE(IsStoreAchievementSet("ACH_FIRST_WIN"));
    EXPECT_FALSE(IsStoreAchievementSet("ACH_FAKE"));
    int32_t value = 0;
    ASSERT_TRUE(GetStoreStat("drills", &value));
    EXPECT_EQ(value, 50);
    EXPECT_FALSE(GetStoreStat("missing", &value));
    ResetStoreGlue();
}

TEST(StoreGlue, DamagedRecordFilesAreSkippedLineByLine)
{
    TempDir dir;
    // Only "good" and "neg" can be read: the others lack a value, have one that is no number, or,
    // like 99999999999, exceed the int32_t limit of 2147483647.
    dir.Write("store_stats.txt", "good 5\nnovalue\nbad x\nhuge 99999999999\n\nneg -7\n");
    // The carriage return after A2 is dropped, so files with Windows line ends still load. A name
    // with a space is refused as a whole, not cut to "with".
    dir.Write("store_achievements.txt", "A1\n\nwith space\nA2\r\n");
    ResetStoreGlue();
    SetStoreFolder(dir.Folder().c_str());
    int32_t v = 0;
    EXPECT_TRUE(GetStoreStat("good", &v));
    EXPECT_EQ(v, 5);
    EXPECT_TRUE(GetStoreStat("neg", &v));
    EXPECT_EQ(v, -7);
    EXPECT_FALSE(GetStoreStat("bad", &v));
    EXPECT_FALSE(GetStoreStat("huge", &v));
    EXPECT_TRUE(IsStoreAchievementSet("A1"));
    EXPECT_TRUE(IsStoreAchievementSet("A2"));
    EXPECT_FALSE(IsStoreAchievementSet("with"));
    ResetStoreGlue();
}

// A record file kept aside for a line that does not read is written again at once with the records that did:
// they stay on the disk though nothing changes them again (an achievement already set is not saved again) and
// the game ends without its closing save (found by fuzz_store_records).
TEST(StoreGlue, RecordsReadFromADamagedFileAreWrittenBackAtOnce)
{
    TempDir dir;
    dir.Write("store_achievements.txt", "ACH_KEPT\n\x0e\n");
    dir.Write("store_stats.txt", "kills 4\nbroken\n");
    ResetStoreGlue();
    SetStoreFolder(dir.Folder().c_str());
    EXPECT_EQ(ReadText(dir.Path() / "store_achievements.txt.bad"), "ACH_KEPT\n\x0e\n");
    EXPECT_EQ(ReadText(dir.Path() / "store_stats.txt.bad"), "kills 4\nbroken\n");
    EXPECT_EQ(ReadText(dir.Path() / "store_achievements.txt"), "ACH_KEPT\n");
    EXPECT_EQ(ReadText(dir.Path() / "store_stats.txt"), "kills 4\n");
    SetStoreAchievement("ACH_KEPT"); // already set: nothing is saved

    // The second load sees only what the first one wrote back, since no achievement or stat was
    // newly set in between.
    ResetStoreGlue();
    SetStoreFolder(dir.Folder().c_str());
    EXPECT_TRUE(IsStoreAchievementSet("ACH_KEPT"));
    int32_t kills = 0;
    EXPECT_TRUE(GetStoreStat("kills", &kills));
    EXPECT_EQ(kills, 4);
    ResetStoreGlue();
}

TEST(StoreGlue, ServerAddressParsing)
{
    ResetStoreGlue();
    RegisterStoreCallbacks();
    ParseServerAddress("192.168.1.20:27015");
    EXPECT_EQ(GetStoreJoinTarget().address, inet_addr("192.168.1.20"));
    EXPECT_EQ(GetStoreJoinTarget().port, 27015u);
    ParseServerAddress("somehost");
    // Text without a port keeps the earlier address but sets the port to 0.
    EXPECT_EQ(GetStoreJoinTarget().address, inet_addr("192.168.1.20"));
    EXPECT_EQ(GetStoreJoinTarget().port, 0u);
    OnStoreServerChangeRequested("10.0.0.5:1234");
    EXPECT_EQ(GetStoreJoinTarget().address, inet_addr("10.0.0.5"));
    EXPECT_EQ(GetStoreJoinTarget().port, 1234u);
    // Longer than its field: refused, never cut (cut, "10.0.0.9:5000..." would still name a server).
    ParseServerAddress(("10.0.0.9:5" + std::string(2000, '0')).c_str());
    EXPECT_EQ(GetStoreJoinTarget().address, inet_addr("10.0.0.5"));
    EXPECT_EQ(GetStoreJoinTarget().port, 1234u);
    // Registering the callbacks again also clears the join target.
    RegisterStoreCallbacks();
    EXPECT_EQ(GetStoreJoinTarget().address, 0u);
    ResetStoreGlue();
}

TEST(StoreGlue, LaunchParametersReachTheJoinTarget)
{
    ResetStoreGlue();
    CmdLine table;
    // The parameters must be in the table before Parse runs, because ApplyConnectParam later takes
    // the address from the table's "+connect" entry.
    AddStoreLaunchParams(table);
    ASSERT_NE(table.Find("+connect"), nullptr);
    ASSERT_NE(table.Find("+connect_lobby"), nullptr);
    ASSERT_NE(table.Find("+password"), nullptr);
    EXPECT_TRUE(table.Parse("+connect 192.168.1.20:27015 +password secret"));
    ApplyConnectParam(table);
    EXPECT_EQ(GetStoreJoinTarget().address, inet_addr("192.168.1.20"));
    EXPECT_EQ(GetStoreJoinTarget().port, 27015u);

    ResetStoreGlue();
    CmdLine without;
    AddStoreLaunchParams(without);
    // A line without "+connect" still parses, and applying it leaves the join target at zero.
    EXPECT_TRUE(without.Parse("+password x"));
    ApplyConnectParam(without);
    EXPECT_EQ(GetStoreJoinTarget().port, 0u);
    EXPECT_EQ(GetStoreJoinTarget().address, 0u);
}
