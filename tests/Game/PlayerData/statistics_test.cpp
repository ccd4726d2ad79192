/*
 * Checks the player's progress values, the event counters and the per-build weapon statistics.
 * Entries enter the list by parsing a text or by loading stats.bin, are changed by the Add
 * methods, and leave as text, through the callback for changed entries, or in the file. The Add
 * methods work only on an entry that already exists, so the tests first parse a null text to
 * create one. The context held in Statistics decides whether a count goes to the online or offline
 * fields.
 */
#include "Game/Configs/GamePrototypes.h"
#include "Game/PlayerData/Statistics.h"
#include "Game/PlayerData/TestUserInfo.h"
#include "SDK/GameMode/GameModeKindName.h"
#include "SDK/utils/DiskFolders.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// Prototypes are registered before each test, so registering them repeatedly in one process has to
// work.
class StatsFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterGamePrototypes();
        m_oldUser = GetUserFolder();
        SetUserFolder(dir.Folder().c_str());
    }
    void TearDown() override { SetUserFolder(m_oldUser.c_str()); }
    std::string Path(const char* name) const { return dir.Folder() + name; }
    TempDir dir;
    std::string m_oldUser;
};

// Fills the buffer beforehand so that an id without an entry shows up as "unchanged".
std::string Format(Statistics& stats, int32_t id)
{
    char out[WEAPON_STATS_TEXT_MAX] = "unchanged";
    stats.FormatWeaponStats(out, sizeof(out), id);
    return out;
}
} // namespace

TEST(GameModeKindName, ShortNamesAndCampaignForTheRest)
{
    // Campaign is the fallback, so gaps between the known kinds such as 9, negative numbers and
    // large ones all give "CMP".
    const std::vector<std::pair<int, const char*>> cases = {
        {3, "FFA"}, {4, "TDM"}, {5, "KOH"},     {6, "CTB"},  {7, "CTF"}, {8, "FRE"},
        {11, "SCRIPT"}, {14, "MENU"}, {15, "TUT"}, {0, "CMP"}, {-2, "CMP"}, {9, "CMP"}, {1000, "CMP"}};
    for (const auto& [kind, name] : cases)
        EXPECT_STREQ(GetGameModeKindName(kind), name) << kind;
}

TEST(Statistics, ProgressGettersPreferTestClientThenRecordThenCache)
{
    ResetTestUserInfo();
    Statistics stats;
    // With no test client, no record and nothing cached, a player has rating 1500 and level 1.
    EXPECT_EQ(stats.GetPlayerMMR(nullptr), 1500);
    EXPECT_EQ(stats.GetPlayerLevel(nullptr), 1);
    StatisticsProfileRecord record;
    record.matchesWon = 12;
    record.matchesLost = 5;
    record.level = 7;
    record.xp = 320;
    record.neededXp = 400;
    // 12 wins less 5 losses is 7, and 10 points for each on top of 1500 gives 1570.
    EXPECT_EQ(stats.GetPlayerMMR(&record), 1570);
    EXPECT_EQ(stats.GetPlayerLevel(&record), 7);
    EXPECT_EQ(stats.GetXpPoints(&record), 320);
    EXPECT_EQ(stats.GetNeededXpForLevelUp(&record), 400);
    EXPECT_EQ(stats.xpPoints, 320); // cached for when no record is loaded
    EXPECT_EQ(stats.GetNeededXpForLevelUp(nullptr), 400);
    // The same sum would go far beyond 32 bits here, so the result is held at the largest int.
    record.matchesWon = INT32_MAX; // a hostile record cannot wrap the rating
    EXPECT_EQ(stats.GetPlayerMMR(&record), INT32_MAX);

    // An active test client overrides even a loaded record, with the second number as rating and
    // the first as level.
    const int32_t numbers[6] = {50, 1234, 50, 12, 0, 0};
    SetupTestClient(numbers);
    EXPECT_EQ(stats.GetPlayerMMR(&record), 1234);
    EXPECT_EQ(stats.GetPlayerLevel(&record), 50);
    ResetTestUserInfo();
}

TEST(Statistics, ProfileRecordFillsProgressAndLevelZeroReadsOne)
{
    Statistics stats;
    // In order: xp, needed xp, level, tech points and domination points. Level 0 is raised to 1
    // when the record is taken over.
    StatisticsProfileRecord record{100, 250, 0, 77, 9, 0, 0};
    stats.OnPlayerProfile(&record);
    EXPECT_EQ(stats.xpPoints, 100);
    EXPECT_EQ(stats.neededXpPointForLevelup, 250);
    EXPECT_EQ(stats.playerLevel, 1);
    EXPECT_EQ(stats.techPoints, 77);
    EXPECT_EQ(stats.dominationPoints, 9);
    stats.SetDefaults();
    EXPECT_EQ(stats.techPoints, 500);
    EXPECT_EQ(stats.neededXpPointForLevelup, 250); // not reset
}

TEST(Statistics, EventsCountOnlineInNetworkMatchesAndOnlyInRange)
{
    struct Case
    {
        bool host, client;
        int index;
        int offline, online;
    };
    // A host counts as online here just as a client does. 255 is the last valid index, and 256 and
    // -1 must count nowhere.
    const Case cases[] = {{false, false, 9, 1, 0}, {true, false, 9, 0, 1}, {false, true, 255, 0, 1},
                          {false, false, 256, 0, 0}, {false, false, -1, 0, 0}};
    for (const Case& c : cases)
    {
        Statistics stats;
        stats.context.networkHost = c.host;
        stats.context.networkClient = c.client;
        stats.CountEvent(c.index);
        // An invalid index cannot be used to read the arrays, so slot 0 is looked at instead,
        // which also shows that the event was not counted there.
        const int at = c.index >= 0 && c.index < STAT_EVENT_COUNT ? c.index : 0;
        EXPECT_EQ(stats.statsOffline[at], c.offline) << c.index;
        EXPECT_EQ(stats.statsOnline[at], c.online) << c.index;
    }
}

TEST(Statistics, SpeedSamplesConvertTruncateAndAverage)
{
    struct Case
    {
        bool metric;
        std::vector<int> samples;
        int32_t expected;
    };
    // Samples are multiplied by 3.6 for metric or 2.23694 for miles and then truncated. Each later
    // sample is averaged with the stored value, and in the last row the 0 is skipped, so 22 and 22
    // stay 22 instead of being pulled down.
    const Case cases[] = {
        {false, {1}, 2},        // 2.23694 mph truncated, counted
        {false, {0}, 0},        // ignored
        {true, {0, -5}, 0},     // below 2 after conversion
        {true, {10}, 36},       // first sample stored as it is
        {true, {10, 20}, 54},   // (72 + 36) / 2
        {false, {10, 0, 10}, 22},
    };
    for (const Case& c : cases)
    {
        Statistics stats;
        stats.context.useMetricSystem = c.metric;
        // A null text of length 0 adds an empty entry under the given id, which AddWeaponSpeed
        // needs in order to store anything.
        stats.ParseWeaponStats(nullptr, 0, 5);
        for (int sample : c.samples)
            stats.AddWeaponSpeed(5, sample);
        EXPECT_EQ(stats.FindWeaponStats(5)->avrageSpeed, c.expected);
    }
}

TEST(Statistics, PerBuildCountersPickOnlineFieldsForGuestsOnly)
{
    struct Case
    {
        bool host, client, suspended;
        int32_t shots, shotsOnline;
    };
    // Unlike the event counters, a host's shots go to the offline field, and only a client's go
    // online. While counting is suspended, nothing changes.
    const Case cases[] = {{false, true, false, 0, 1}, {true, false, false, 1, 0}, {false, false, false, 1, 0},
                          {false, true, true, 0, 0}};
    for (const Case& c : cases)
    {
        Statistics stats;
        // The last value, 0.5, is the time that one AddWeaponUsedTime call adds.
        stats.context = {c.host, c.client, c.suspended, false, 0.5f};
        stats.ParseWeaponStats(nullptr, 0, 3);
        stats.AddWeaponShot(3);
        stats.AddWeaponShot(4); // no entry: nothing
        stats.AddWeaponUsedTime(3);
        stats.AddOnlineWin(3);
        const Weapon_Stats* e = stats.FindWeaponStats(3);
        EXPECT_EQ(e->shotsFired, c.shots);
        EXPECT_EQ(e->shotsFiredOnline, c.shotsOnline);
        EXPECT_EQ(e->changed, c.suspended ? 0 : 1);
        EXPECT_FLOAT_EQ(e->usedTime, c.suspended ? 0.0f : 0.5f);
        // One win raises both the wins and the games, whether or not the context is a network
        // match.
        EXPECT_EQ(e->onlineWins, c.suspended ? 0 : 1);
        EXPECT_EQ(e->onlineGames, c.suspended ? 0 : 1);
        // The shot for build 4 must not have created an entry.
        EXPECT_EQ(stats.GetWeaponStatsCount(), 1);
    }
}

TEST(Statistics, StatTextsReadBoundedAndWholeNumbers)
{
    struct Case
    {
        const char* text;
        int32_t id;       // argument
        int32_t entryId;  // the entry's id after reading
        float distance;
        int32_t onlineGames;
        int entries;
    };
    // The id in the text wins over the argument, as the second row shows with 8 against 7.
    // Fractions are dropped, so 12.7 is stored as 12.
    const Case cases[] = {
        {"7 1 2 3 4 5 6 12.7 0.0 1 1 30 0 100 0 50 0 61.9 2 9", 7, 7, 12.0f, 9, 1},
        {"8 1 2 3", 7, 8, 0.0f, 0, 1},       // short text: the rest stays
        {"x 1 2", 7, 0, 0.0f, 0, 0},          // no first number: nothing
        {"", 7, 0, 0.0f, 0, 0},
        {"99999999999999 1", 1, INT32_MAX, 0.0f, 0, 1}, // held at the int range
    };
    for (const Case& c : cases)
    {
        Statistics stats;
        stats.ParseWeaponStats(c.text, static_cast<int>(strlen(c.text)), c.id);
        ASSERT_EQ(stats.GetWeaponStatsCount(), c.entries) << c.text;
        if (c.entries == 0)
            continue;
        const Weapon_Stats* e = stats.GetWeaponStats(0);
        EXPECT_EQ(e->id, c.entryId) << c.text;
        EXPECT_FLOAT_EQ(e->distanceMoved, c.distance) << c.text;
        EXPECT_EQ(e->onlineGames, c.onlineGames) << c.text;
    }
    // The length bounds the read even without a terminator.
    const char unterminated[3] = {'4', ' ', '5'};
    Statistics stats;
    // Only "4 " is within the length of 2, so the 5 must not arrive as the shot count.
    stats.ParseWeaponStats(unterminated, 2, 4);
    EXPECT_EQ(stats.GetWeaponStats(0)->shotsFired, 0);
}

TEST(Statistics, FormatWritesNoneForEmptyListAndLeavesUnknownIds)
{
    Statistics stats;
    EXPECT_EQ(Format(stats, 1), "none");
    const char* text = "7 1 2 3 4 5 6 12.5 0.0 1 1 30 0 100 0 50 0 61.0 2 9";
    stats.ParseWeaponStats(text, static_cast<int>(strlen(text)), 7);
    // The fraction of 12.5 was dropped on parsing, so it is written back as 12.0 and the text is
    // not an exact copy.
    EXPECT_EQ(Format(stats, 7), "7 1 2 3 4 5 6 12.0 0.0 1 1 30 0 100 0 50 0 61.0 2 9");
    EXPECT_EQ(Format(stats, 8), "unchanged");
}

TEST(Statistics, ChangedBuildsAreSentOnceInListOrder)
{
    Statistics stats;
    for (int id : {10, 11, 12})
        stats.ParseWeaponStats(nullptr, 0, id);
    // Build 12 changes before build 10, yet 10 is sent first, because the list order decides and
    // not the order of the changes. Build 11 has no changes and is left out.
    stats.AddWeaponKill(12);
    stats.AddWeaponHit(10);
    std::vector<std::pair<int32_t, std::string>> sent;
    // The lambda captures nothing and reaches the vector through the user pointer. The text is
    // copied into a string during the call.
    auto post = [](void* user, int32_t id, const char* text) {
        static_cast<std::vector<std::pair<int32_t, std::string>>*>(user)->emplace_back(id, text);
    };
    EXPECT_EQ(stats.SendChangedWeaponStats(post, &sent), 2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].first, 10);
    EXPECT_EQ(sent[1].second, "12 0 0 0 0 1 0 0.0 0.0 0 0 0 0 0 0 0 0 0.0 0 0");
    // Sending clears the changed marks, so a second call finds nothing to send.
    EXPECT_EQ(stats.SendChangedWeaponStats(post, &sent), 0);
}

TEST_F(StatsFolder, StatsFileRoundTripsOverTheListsFirstEntries)
{
    Statistics saved;
    const char* text = "21 1 2 3 4 5 6 12.0 3.0 1 1 30 40 100 0 50 7 61.0 2 9";
    saved.ParseWeaponStats(text, static_cast<int>(strlen(text)), 21);
    saved.ParseWeaponStats(nullptr, 0, 22);
    saved.AddWeaponDistance(22, 2.5f);
    ASSERT_TRUE(saved.SaveStatsFile());
    EXPECT_FALSE(std::filesystem::exists(Path("stats.bin.bad")));

    Statistics loaded;
    // Occupies the first position before loading. Build 21 then replaces 99, and 22 is added
    // behind it.
    loaded.ParseWeaponStats(nullptr, 0, 99);
    ASSERT_TRUE(loaded.LoadStatsFile());
    ASSERT_EQ(loaded.GetWeaponStatsCount(), 2);
    EXPECT_EQ(Format(loaded, 21), Format(saved, 21));
    EXPECT_EQ(Format(loaded, 22), Format(saved, 22));
    // Loaded values are not marked as changed, so loading alone does not cause them to be sent.
    EXPECT_EQ(loaded.GetWeaponStats(0)->changed, 0);
    EXPECT_EQ(loaded.FindWeaponStats(99), nullptr); // overwritten position by position
}

TEST_F(StatsFolder, MissingOrDamagedStatsFile)
{
    Statistics stats;
    stats.ParseWeaponStats(nullptr, 0, 5);
    // A missing file is reported as a failure but leaves the entries in memory as they are.
    EXPECT_FALSE(stats.LoadStatsFile());
    EXPECT_EQ(stats.GetWeaponStatsCount(), 1);

    // A text that breaks off inside its block, one that is not in the format at all, and raw
    // bytes. The last needs its length given, since a plain literal would end at the first zero.
    const std::vector<std::string> damaged = {"StatisticsDiskSave\n{\n\tm_stats\n\t{\n\t\tlength 1\n\t\tComponentCfg\n",
                                              "garbage", std::string("\0\0\xff", 3)};
    for (const std::string& bytes : damaged)
    {
        std::filesystem::remove(Path("stats.bin.bad"));
        // The temporary stream is closed at the end of this statement, so all bytes are in the
        // file before it is loaded.
        std::ofstream(Path("stats.bin"), std::ios::binary) << bytes;
        EXPECT_FALSE(stats.LoadStatsFile());
        EXPECT_TRUE(std::filesystem::exists(Path("stats.bin.bad")));
        // The damaged file is moved, not copied, so the next load finds no file instead of failing
        // on the same bytes.
        EXPECT_FALSE(std::filesystem::exists(Path("stats.bin")));
        EXPECT_EQ(stats.GetWeaponStatsCount(), 1);
    }
}

// Every value a counter can hold comes back from stats.bin as it was: totals past 2^24 (2147483648 read back
// as 2147483520 once), fractions, the float range's ends, and the int range's ends.
TEST_F(StatsFolder, StatsFileKeepsEveryValueExactly)
{
    // Includes 2^31 and the next smaller float, 128 below it, the largest finite float, the
    // smallest normal one and a denormal, so too few digits in the file would change at least one
    // of them.
    const float floats[] = {2147483648.0f, 2147483520.0f, 16777217.0f, 0.1f,     1e-7f,    123456.789f,
                            3.4028235e38f, 1.17549435e-38f, 1e-45f,   -0.0f,    -2.5e9f,  0.3333333f};
    // 16777217 is 2^24 + 1, which a float cannot hold, so an int written by way of a float would
    // come back different.
    const int32_t ints[] = {INT32_MAX, INT32_MIN, 0, -1, 16777217};
    Statistics saved;
    for (size_t i = 0; i < std::size(floats); ++i)
    {
        saved.ParseWeaponStats(nullptr, 0, int32_t(i));
        // Looked up again in each pass, since adding an entry may move the list in memory.
        Weapon_Stats* entry = saved.FindWeaponStats(int32_t(i));
        entry->distanceMoved = floats[i];
        entry->distanceMovedOnline = -floats[i];
        // Takes the next value in the table, wrapping at the end, so that two fields swapped on
        // the way would be noticed.
        entry->usedTime = floats[(i + 1) % std::size(floats)];
        entry->damageDone = ints[i % std::size(ints)];
    }
    ASSERT_TRUE(saved.SaveStatsFile());
    Statistics loaded;
    ASSERT_TRUE(loaded.LoadStatsFile());
    ASSERT_EQ(loaded.GetWeaponStatsCount(), int(std::size(floats)));
    for (size_t i = 0; i < std::size(floats); ++i)
    {
        const Weapon_Stats* entry = loaded.FindWeaponStats(int32_t(i));
        ASSERT_NE(entry, nullptr) << i;
        // Compared bit for bit: -0 is not 0 here.
        auto bits = [](float f) {
            // Copying the bytes shows the exact pattern, sign of zero included, which comparing
            // with == would miss.
            uint32_t b;
            std::memcpy(&b, &f, sizeof(b));
            return b;
        };
        EXPECT_EQ(bits(entry->distanceMoved), bits(floats[i])) << floats[i];
        EXPECT_EQ(bits(entry->distanceMovedOnline), bits(-floats[i])) << -floats[i];
        EXPECT_EQ(bits(entry->usedTime), bits(floats[(i + 1) % std::size(floats)]));
        EXPECT_EQ(entry->damageDone, ints[i % std::size(ints)]);
    }
    EXPECT_FALSE(std::filesystem::exists(Path("stats.bin.bad")));
}
