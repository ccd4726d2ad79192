/*
 * Tests how reported events and direct unlocks turn into achievement flags, store calls, saves and
 * on-screen notices. The fixture hands its own statistics, a recording store and a save counter to
 * the achievement code, and each test then calls BuildAchievements before it reports anything.
 * Events advance counters that may be seeded from lifetime totals, and a completed achievement is
 * marked in the statistics, which is what a later rebuild reads. The services point into the
 * fixture, so TearDown detaches them before its members are destroyed.
 */
#include "Game/PlayerData/Achievements.h"
#include "Game/PlayerData/Statistics.h"
#include "Game/PlayerData/Unlocks.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Keeps the calls in arrival order, so tests can compare both the contents and the sequence, and a
// repeated unlock would show as an extra element.
struct RecordingStore : AchievementStore
{
    void SetAchievement(const char* storeName) override { achievements.emplace_back(storeName); }
    void SetStat(const char* name, int value) override { stats.emplace_back(name, value); }
    std::vector<std::string> achievements;
    std::vector<std::pair<std::string, int>> stats;
};

int g_saves = 0;
void CountSave() { ++g_saves; }

class Achievements : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_saves = 0;
        SetAchievementServices({&stats, nullptr, &store, &CountSave});
    }
    void TearDown() override
    {
        // The achievements are deleted while the services are still set; only then are the
        // pointers to this fixture dropped.
        DeleteAchievements();
        SetAchievementServices({});
    }
    // Searches by id because ids and positions part after 20: position 21 holds id 26. An id
    // outside the table gives null, and the tests dereference the result directly, so they must
    // ask only for table ids.
    ZemnaAchievement* Find(int id)
    {
        for (int i = 0; i < GetAchievements().Length(); ++i)
            if (GetAchievements()[i]->id == id)
                return GetAchievements()[i];
        return nullptr;
    }
    void Report(int eventId, int times)
    {
        for (int i = 0; i < times; ++i)
            ReportAchievementEvent(eventId);
    }
    Statistics stats;
    RecordingStore store;
};
} // namespace

TEST_F(Achievements, TablesHoldTwentySixAndSixInOrder)
{
    BuildAchievements();
    ASSERT_EQ(GetAchievements().Length(), 26);
    ASSERT_EQ(GetAchievementStatCounters().Length(), 6);
    const int ids[26] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 26, 28, 30, 31, 32};
    for (int i = 0; i < 26; ++i)
        EXPECT_EQ(GetAchievements()[i]->id, ids[i]);
    EXPECT_STREQ(GetAchievementShortName(11), "tankdestroyer100");
    // Short names reach beyond the table: 50 has one although the highest table id is 32, and 51
    // is the first without.
    EXPECT_STREQ(GetAchievementShortName(50), "level60");
    EXPECT_EQ(GetAchievementShortName(51), nullptr);
}

TEST_F(Achievements, LifetimeTotalsSeedTheCounters)
{
    struct Case
    {
        int offline, online;
        bool unlocksOnNext;
    };
    // The goal is 100 and the seed is offline plus online. 50 + 49 gives 99, so the next event
    // lands on 100 and unlocks. 98 only reaches 99, while 100 and 150 step to 101 and 151 and pass
    // the goal without unlocking.
    const Case cases[] = {{99, 0, true}, {50, 49, true}, {98, 0, false}, {100, 0, false}, {150, 0, false}};
    for (const Case& c : cases)
    {
        // The unlocked flag lives in the statistics, so without this reset the first case would
        // carry over into the later ones.
        stats.SetDefaults();
        stats.statsOffline[9] = c.offline;
        stats.statsOnline[9] = c.online;
        store.achievements.clear();
        BuildAchievements();
        ReportAchievementEvent(9);
        EXPECT_EQ(Find(11)->unlocked, c.unlocksOnNext ? 1 : 0) << c.offline;
        EXPECT_EQ(stats.achUnlocked[11], c.unlocksOnNext) << c.offline;
        if (c.unlocksOnNext)
        {
            ASSERT_EQ(store.achievements.size(), 1u);
            EXPECT_EQ(store.achievements[0], "korvane_tankdestroyer100");
            // The queue stores the id plus one, so achievement 11 appears as 12.
            EXPECT_EQ(GetAchievementNotification(0), 12);
        }
    }
}

TEST_F(Achievements, EventMatchingAcceptsFiveAndSixForFour)
{
    // Each row is the two arguments and the expected answer. The relation is one-way: 5 is
    // accepted against 4, but 4 is not accepted against 5.
    const int cases[][3] = {{4, 4, 1}, {5, 4, 1}, {6, 4, 1}, {7, 4, 0}, {4, 5, 0}, {9, 9, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(MatchesAchievementEvent(c[0], c[1]), c[2] != 0) << c[0] << " " << c[1];
}

TEST_F(Achievements, TurtlecoatNeedsThreeWithoutDeathBetween)
{
    stats.statsOffline[35] = 40; // not seeded: counted from the start of the run
    BuildAchievements();
    Report(35, 2);
    // Event 7 breaks the run. Four 35s have been reported by the first check, but only two since
    // the break, so the next one is the third and unlocks.
    ReportAchievementEvent(7);
    Report(35, 2);
    EXPECT_EQ(Find(28)->unlocked, 0);
    ReportAchievementEvent(35);
    EXPECT_EQ(Find(28)->unlocked, 1);
}

TEST_F(Achievements, SurvivorPatternWithAnyEventsBeforeTheLast)
{
    BuildAchievements();
    Report(10, 17);
    // These neither complete the achievement nor spoil it; the closing event 10 does the
    // unlocking.
    Report(3, 4); // any events
    EXPECT_EQ(Find(2)->unlocked, 0);
    ReportAchievementEvent(10);
    EXPECT_EQ(Find(2)->unlocked, 1);
}

TEST_F(Achievements, DirectUnlocksOnceAndIdsPastTheTableIgnored)
{
    BuildAchievements();
    UnlockAchievement(31); // event-driven, count short: unlocked all the same
    EXPECT_EQ(Find(31)->unlocked, 1);
    // 44 has no table entry, so its flag exists only in the statistics. The second call adds
    // nothing to the store.
    UnlockAchievement(44);
    UnlockAchievement(44);
    EXPECT_TRUE(stats.achUnlocked[44]);
    EXPECT_EQ(store.achievements, (std::vector<std::string>{"korvane_builder10", "korvane_level5"}));
    // The one queued notice belongs to 31, which is in the table.
    EXPECT_EQ(GetAchievementNotificationCount(), 1); // the direct path queues nothing
    const int saves = g_saves;
    for (int id : {256, 1000, -1})
        UnlockAchievement(id);
    EXPECT_EQ(g_saves, saves);
}

TEST_F(Achievements, UnlockedFlagsSurviveARebuild)
{
    BuildAchievements();
    // A single event 28 is enough for 30, while 31 counts further and stays locked.
    ReportAchievementEvent(28);
    EXPECT_EQ(Find(30)->unlocked, 1);
    BuildAchievements(); // a restart: the flags come from the statistics
    EXPECT_EQ(Find(30)->unlocked, 1);
    EXPECT_EQ(Find(31)->unlocked, 0);
    // The rebuild restores the flag without announcing it again, and the notice from the first
    // unlock is gone too.
    EXPECT_EQ(GetAchievementNotificationCount(), 0);
}

TEST_F(Achievements, StatCountersFeedTheStore)
{
    stats.statsOnline[10] = 4;
    BuildAchievements();
    ReportAchievementEvent(10);
    ReportAchievementEvent(28);
    // The 5 is the 4 seeded online plus the event just reported, which is itself counted in the
    // offline statistics.
    EXPECT_EQ(store.stats, (std::vector<std::pair<std::string, int>>{{"kills_online", 5}, {"tanks_built", 1}}));
    EXPECT_EQ(stats.statsOffline[10], 1);
}

TEST_F(Achievements, NotificationsQueueFifteenAndTickOnFrameTime)
{
    BuildAchievements();
    // Seventeen unlocks overfill the queue. The earliest are kept, so id 0 stays at the head as 1
    // and the surplus is dropped.
    for (int id : {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17})
        UnlockAchievement(id);
    EXPECT_EQ(GetAchievementNotificationCount(), ACHIEVEMENT_NOTIFICATION_QUEUE);
    EXPECT_EQ(GetAchievementNotification(0), 1);
    UpdateAchievementNotifications(0.1f, true); // held while a notice shows
    EXPECT_EQ(GetAchievementNotificationTimer(), 0.0f);
    int frames = 0;
    // The frame limit keeps a notice that never expires from hanging the test. At 60 frames a
    // second, the bounds below mean more than one second and less than about 6.7.
    while (GetAchievementNotificationCount() == ACHIEVEMENT_NOTIFICATION_QUEUE && frames < 10000)
    {
        UpdateAchievementNotifications(1.0f / 60.0f, false);
        ++frames;
    }
    EXPECT_EQ(GetAchievementNotificationCount(), ACHIEVEMENT_NOTIFICATION_QUEUE - 1);
    EXPECT_EQ(GetAchievementNotification(0), 2);
    EXPECT_GT(frames, 60);
    EXPECT_LT(frames, 400);
    EXPECT_EQ(GetAchievementNotificationSpeed(), 4.0f);
    // A long frame cannot strand the notice.
    for (int i = 0; i < 2000 && GetAchievementNotificationCount() == ACHIEVEMENT_NOTIFICATION_QUEUE - 1; ++i)
        UpdateAchievementNotifications(0.6f, false);
    EXPECT_EQ(GetAchievementNotificationCount(), ACHIEVEMENT_NOTIFICATION_QUEUE - 2);
}
