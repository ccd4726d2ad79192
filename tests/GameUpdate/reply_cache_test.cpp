// The reply disk cache "srv_cache": its byte layout, what a save and a load keep, a test client's read-only use,
// the once-per-run load and damaged files, all on real files in a temp user folder.
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/GameUpdate/ServerConfig.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/DeviceInfo.h"
#include "support/ScopedDataFolders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
class ReplyCacheTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        client = GetServerCommand();
        client->ResetForTests();
        ResetServerConfigForTests();
        SetDeviceDummyUserNumber(0);
    }
    void TearDown() override
    {
        SetDeviceDummyUserNumber(0);
        client->ResetForTests();
        ResetServerConfigForTests();
    }
    std::string CachePath() const { return folders.user.Folder() + "srv_cache"; }
    std::vector<uint8_t> CacheBytes() const
    {
        std::ifstream in(CachePath(), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void WriteCache(const std::vector<uint8_t>& bytes) const
    {
        std::ofstream out(CachePath(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void AddSlot(int cat, int subtype, int level)
    {
        DbSlot* slot = new DbSlot();
        slot->cat = cat;
        slot->subtype = subtype;
        slot->level = level;
        client->GetDbSlots().Add(slot);
    }
    static int32_t I32(const std::vector<uint8_t>& b, size_t at)
    {
        return static_cast<int32_t>(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
    }

    ScopedDataFolders folders;
    ServerCommand* client = nullptr;
};

TEST_F(ReplyCacheTest, TwoSlotsWithoutTasksOrRewardsWriteTheFortyEightByteLayout)
{
    AddSlot(0, 15, 1);
    AddSlot(1, 2, 2);
    client->SaveCache();
    const std::vector<uint8_t> b = CacheBytes();
    ASSERT_EQ(b.size(), 48u);
    // version, count, then each slot as cat, level, subtype; the stamp; no tasks; no rewards.
    const int32_t expected[] = {2, 2, 0, 1, 15, 1, 2, 2};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(I32(b, i * 4), expected[i]) << "field " << i;
    EXPECT_EQ(I32(b, 40), 0);
    EXPECT_EQ(I32(b, 44), 0);
    EXPECT_FALSE(std::filesystem::exists(folders.user.Path() / "srv_cache.tmp"));
}

TEST_F(ReplyCacheTest, TasksRewardsAndTheTimeToTheResetSurviveSaveAndLoad)
{
    AddSlot(3, 4, 5);
    DbDailyTask* nullText = new DbDailyTask();
    nullText->x = 7;
    nullText->c = 9;
    nullText->si = 11;
    nullText->l = true;
    DbDailyTask* longText = new DbDailyTask();
    const std::string longString(200, 'q');
    longText->s = new char[longString.size() + 1];
    memcpy(longText->s, longString.c_str(), longString.size() + 1);
    longText->n = true;
    client->GetDailyTasks().Add(nullText);
    client->GetDailyTasks().Add(longText);
    DbOfflineMatchReward* none = new DbOfflineMatchReward();
    none->key[0] = 1, none->key[1] = 2, none->key[2] = 3;
    DbOfflineMatchReward* full = new DbOfflineMatchReward();
    full->key[0] = 4;
    full->groupCount = OFFLINE_REWARD_GROUPS;
    for (int g = 0; g < OFFLINE_REWARD_GROUPS; ++g)
        full->first[g] = g, full->second[g] = 10 + g, full->third[g] = 20 + g;
    client->GetOfflineMatchRewards().Add(none);
    client->GetOfflineMatchRewards().Add(full);
    const float toReset = 3600.0f;
    client->SetDailyResetTime(GetTimeSeconds() + toReset);
    client->SaveCache();

    // A null text is its 0 byte alone; a 200-character one is cut to 127: 4+4+12+8+4 + (4+4+1+4+1+1) +
    // (4+4+128+4+1+1) + 4 + 16 + (16+84).
    EXPECT_EQ(CacheBytes().size(), 4u + 4 + 12 + 8 + 4 + 15 + 142 + 4 + 16 + 100);

    client->ResetForTests();
    client->LoadCache();
    ASSERT_EQ(client->GetDbSlots().Length(), 1);
    EXPECT_EQ(client->GetDbSlots()[0]->cat, 3);
    EXPECT_EQ(client->GetDbSlots()[0]->subtype, 4);
    EXPECT_EQ(client->GetDbSlots()[0]->level, 5);
    ASSERT_EQ(client->GetDailyTasks().Length(), 2);
    const DbDailyTask* t0 = client->GetDailyTasks()[0];
    EXPECT_EQ(t0->x, 7);
    EXPECT_EQ(t0->c, 9);
    EXPECT_STREQ(t0->s, "");
    EXPECT_EQ(t0->si, 11);
    EXPECT_TRUE(t0->l);
    EXPECT_FALSE(t0->n);
    EXPECT_EQ(t0->p, -1);
    EXPECT_EQ(t0->nc, -1);
    const DbDailyTask* t1 = client->GetDailyTasks()[1];
    EXPECT_EQ(std::string(t1->s), longString.substr(0, SERVER_CACHE_TASK_TEXT));
    EXPECT_TRUE(t1->n);
    ASSERT_EQ(client->GetOfflineMatchRewards().Length(), 2);
    EXPECT_EQ(client->GetOfflineMatchRewards()[0]->groupCount, 0);
    EXPECT_EQ(client->GetOfflineMatchRewards()[0]->key[2], 3);
    const DbOfflineMatchReward* back = client->GetOfflineMatchRewards()[1];
    EXPECT_EQ(back->groupCount, OFFLINE_REWARD_GROUPS);
    EXPECT_EQ(back->third[6], 26);
    EXPECT_EQ(back->second[3], 13);
    EXPECT_NEAR(client->GetDailyResetTime() - GetTimeSeconds(), toReset, 1.0);

    // A load appends: a second one doubles every cache it fills.
    client->LoadCache();
    EXPECT_EQ(client->GetDbSlots().Length(), 2);
    EXPECT_EQ(client->GetDailyTasks().Length(), 4);
    EXPECT_EQ(client->GetOfflineMatchRewards().Length(), 4);
}

TEST_F(ReplyCacheTest, TheTimeToTheResetRunsOnWhileTheGameIsNotRunning)
{
    // A cache written an hour ago (by calendar time) with a reset two hours after that: one hour is left.
    client->SetDailyResetTime(GetTimeSeconds() + 7200.0f);
    client->SaveCache();
    std::vector<uint8_t> b = CacheBytes();
    ASSERT_EQ(b.size(), 24u);
    int64_t stamp = 0;
    memcpy(&stamp, b.data() + 8, 8);
    stamp -= 3600;
    memcpy(b.data() + 8, &stamp, 8);
    WriteCache(b);
    client->ResetForTests();
    client->LoadCache();
    EXPECT_NEAR(client->GetDailyResetTime() - GetTimeSeconds(), 3600.0, 1.0);
}

// A reset stamp decades from now either way is no time the game wrote: it is not taken, and the saved cache
// (whose stamp it would have overflowed) keeps one that reads back (found by fuzz_reply_cache).
TEST_F(ReplyCacheTest, AResetStampNoGameWroteIsNotTaken)
{
    for (const int64_t stamp : {INT64_MAX, INT64_MIN, int64_t(time(nullptr)) + (int64_t(1) << 31)})
    {
        client->ResetForTests();
        std::vector<uint8_t> b = {2, 0, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 8; ++i)
            b.push_back(static_cast<uint8_t>(static_cast<uint64_t>(stamp) >> (8 * i)));
        b.insert(b.end(), 8, 0);
        WriteCache(b);
        client->LoadCache();
        EXPECT_EQ(client->GetDailyResetTime(), 0.0f) << stamp;
    }
    // A reset set farther away still is written as the farthest one taken, about 34 years from now.
    client->SetDailyResetTime(GetTimeSeconds() + 1e12f);
    client->SaveCache();
    const std::vector<uint8_t> b = CacheBytes();
    ASSERT_EQ(b.size(), 24u);
    int64_t stamp = 0;
    memcpy(&stamp, b.data() + 8, 8);
    EXPECT_NEAR(double(stamp - int64_t(time(nullptr))), double(1 << 30), 2.0);
    client->ResetForTests();
    client->LoadCache();
    EXPECT_NEAR(client->GetDailyResetTime() - GetTimeSeconds(), double(1 << 30), 256.0);
}

TEST_F(ReplyCacheTest, ATestClientLoadsButNeverWrites)
{
    AddSlot(0, 1, 1);
    client->SaveCache();
    const std::vector<uint8_t> before = CacheBytes();
    client->ResetForTests();
    SetDeviceDummyUserNumber(2);
    AddSlot(5, 5, 5);
    AddSlot(6, 6, 6);
    client->SaveCache();
    EXPECT_EQ(CacheBytes(), before);
    client->ResetForTests();
    client->LoadCache();
    ASSERT_EQ(client->GetDbSlots().Length(), 1);
    EXPECT_EQ(client->GetDbSlots()[0]->subtype, 1);
}

TEST_F(ReplyCacheTest, WithoutAUserFolderNothingIsWrittenOrRead)
{
    // The working folder stands where the cache would land with an empty user folder.
    const fs::path before = fs::current_path();
    fs::current_path(folders.root.Path());
    folders.root.Write("srv_cache", std::string("\x02\0\0\0\x01\0\0\0", 8) + std::string(12, '\x01'));
    SetUserFolder("");
    AddSlot(0, 1, 1);
    client->SaveCache();
    EXPECT_FALSE(fs::exists(folders.root.Path() / "srv_cache.tmp"));
    EXPECT_EQ(fs::file_size(folders.root.Path() / "srv_cache"), 20u);
    client->ResetForTests();
    client->LoadCache();
    EXPECT_EQ(client->GetDbSlots().Length(), 0) << "a cache beside the data is not the player's";
    fs::current_path(before);
    SetUserFolder(folders.user.Folder().c_str());
}

TEST_F(ReplyCacheTest, TheConfigurationAndTheFirstPostLoadTheCacheOnceARun)
{
    AddSlot(0, 1, 1);
    client->SaveCache();
    client->ResetForTests();
    ResetServerConfigForTests();
    GetServerConfig();
    EXPECT_EQ(client->GetDbSlots().Length(), 1);
    // The first post makes the worker and asks for the cache again: it is not read twice.
    client->PostRequest([](void*) {}, nullptr);
    client->RunQueuedJobsForTests();
    EXPECT_EQ(client->GetDbSlots().Length(), 1);
}

TEST_F(ReplyCacheTest, AFailedSaveKeepsTheLastCompleteCache)
{
    AddSlot(0, 1, 1);
    client->SaveCache();
    const std::vector<uint8_t> before = CacheBytes();
    // The temporary name is taken by a folder: the new content cannot be written, the old file stays whole.
    std::filesystem::create_directory(folders.user.Path() / "srv_cache.tmp");
    AddSlot(2, 2, 2);
    client->SaveCache();
    EXPECT_EQ(CacheBytes(), before);
}

TEST_F(ReplyCacheTest, DamagedFilesLoadWhatTheyHoldWithoutACrash)
{
    AddSlot(1, 2, 3);
    DbDailyTask* task = new DbDailyTask();
    task->s = new char[4];
    memcpy(task->s, "abc", 4);
    client->GetDailyTasks().Add(task);
    DbOfflineMatchReward* reward = new DbOfflineMatchReward();
    reward->groupCount = 2;
    client->GetOfflineMatchRewards().Add(reward);
    client->SaveCache();
    const std::vector<uint8_t> whole = CacheBytes();

    // Every cut of the file: what was read stays, nothing past the end is made up.
    for (size_t n = 0; n < whole.size(); ++n)
    {
        client->ResetForTests();
        WriteCache(std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<long>(n)));
        client->LoadCache();
        EXPECT_LE(client->GetDbSlots().Length(), 1) << n;
        EXPECT_LE(client->GetDailyTasks().Length(), 1) << n;
        EXPECT_LE(client->GetOfflineMatchRewards().Length(), 1) << n;
    }

    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int slots, tasks, rewards;
    };
    auto le = [](std::vector<uint8_t> b, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return b;
    };
    // Version 2, no slots, a stamp of 0; then the task count.
    const std::vector<uint8_t> head = le(le(le(le({}, 2), 0), 0), 0);
    const std::vector<uint8_t> stampNoTasks = le(head, 0);
    const Case cases[] = {
        {"another version", le(le({}, 3), 1), 0, 0, 0},
        {"a slot count of four billion", le(le({}, 2), 0xFFFFFFFFu), 0, 0, 0},
        {"a task count of four billion", le(head, 0xFFFFFFFFu), 0, 0, 0},
        {"a reward claiming two billion groups", le(le(le(le(le(stampNoTasks, 1), 1), 2), 3), 0x7FFFFFFF), 0, 0, 1},
        {"a task text with no end", [&] {
             std::vector<uint8_t> b = le(le(le(head, 1), 5), 6);
             b.insert(b.end(), 300, 'z');
             return b;
         }(),
         0, 1, 0},
    };
    for (const Case& c : cases)
    {
        client->ResetForTests();
        WriteCache(c.bytes);
        client->LoadCache();
        EXPECT_EQ(client->GetDbSlots().Length(), c.slots) << c.what;
        EXPECT_EQ(client->GetDailyTasks().Length(), c.tasks) << c.what;
        EXPECT_EQ(client->GetOfflineMatchRewards().Length(), c.rewards) << c.what;
        if (c.tasks)
        {
            EXPECT_EQ(strlen(client->GetDailyTasks()[0]->s), static_cast<size_t>(SERVER_CACHE_TASK_TEXT)) << c.what;
        }
    }
}
}
