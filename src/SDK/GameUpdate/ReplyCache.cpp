// The reply disk cache "srv_cache": what the client keeps of its replies across runs (the unlocked slots, the
// daily tasks with the time to their reset, the offline-match rewards), so a start without the server still
// knows them. The file is little-endian: version 2, the slots (cat, level, subtype), the reset stamp (8 bytes),
// the tasks (x, c, text and its 0, si, l, n), the rewards (three key numbers, the group count, the groups).
#include "SDK/GameUpdate/ByteReader.h"
#include "SDK/GameUpdate/ServerCommand.h"
#include "SDK/utils/Clock.h"
#include "SDK/utils/DataBufferExpandable.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/DeviceInfo.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileDisk.h"
#include "SDK/utils/FileSystem.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace
{
// The file is a few kilobytes; anything far larger is not ours.
constexpr int kCacheMaxBytes = 4 * 1024 * 1024;
constexpr const char* kCacheTempFile = "srv_cache.tmp";
// Smallest records: a task is x, c, the text's 0, si, l, n; a reward its three keys and its group count.
constexpr int kSlotBytes = 12;
constexpr int kTaskMinBytes = 4 + 4 + 1 + 4 + 1 + 1;
constexpr int kRewardMinBytes = 16;
// The farthest a daily reset is taken from now, either way (about 34 years): a reset is due within a day, a
// cache left unread for decades still reads, and the time to it keeps well inside the int the menus count in.
// A stamp beyond it is no time this game wrote (and cast back to a stamp it would overflow the 64 bits).
constexpr double kResetFarthestSeconds = static_cast<double>(1 << 30);

double EpochSeconds() { return static_cast<double>(std::time(nullptr)); }

// The task text up to its 0 (or the end), kept to SERVER_CACHE_TASK_TEXT characters.
char* ReadTaskText(ByteReader& in)
{
    char text[SERVER_CACHE_TASK_TEXT + 1];
    int kept = 0;
    while (in.Left() > 0)
    {
        const uint8_t c = in.U8();
        if (c == 0)
            break;
        if (kept < SERVER_CACHE_TASK_TEXT)
            text[kept++] = static_cast<char>(c);
    }
    text[kept] = 0;
    char* copy = new char[kept + 1];
    memcpy(copy, text, static_cast<size_t>(kept) + 1);
    return copy;
}
}

void ServerCommand::BuildCacheBytes(DataBufferExpandable& out)
{
    CriticalSectionLock lock(m_dataLock);
    out.WriteUInt32(SERVER_CACHE_VERSION);
    out.WriteUInt32(static_cast<uint32_t>(m_dbSlots.Length()));
    for (const DbSlot* slot : m_dbSlots)
    {
        out.WriteInt32(slot->cat);
        out.WriteInt32(slot->level);
        out.WriteInt32(slot->subtype);
    }
    // The reset as calendar time (epoch seconds), so that the time to it keeps running while the game is not:
    // the game clock restarts with every run.
    double toReset = static_cast<double>(m_dailyResetTime) - GetTimeSeconds();
    if (!(toReset >= -kResetFarthestSeconds)) // NaN too
        toReset = -kResetFarthestSeconds;
    if (toReset > kResetFarthestSeconds)
        toReset = kResetFarthestSeconds;
    out.WriteInt64(static_cast<int64_t>(std::round(EpochSeconds() + toReset)));
    out.WriteUInt32(static_cast<uint32_t>(m_dbDailyTasks.Length()));
    for (const DbDailyTask* task : m_dbDailyTasks)
    {
        out.WriteInt32(task->x);
        out.WriteInt32(task->c);
        const char* text = task->s ? task->s : "";
        const size_t n = strnlen(text, SERVER_CACHE_TASK_TEXT);
        out.WriteBytes(text, static_cast<int>(n));
        out.WriteUInt8(0);
        out.WriteInt32(task->si);
        out.WriteUInt8(task->l ? 1 : 0);
        out.WriteUInt8(task->n ? 1 : 0);
    }
    out.WriteUInt32(static_cast<uint32_t>(m_dbOfflineMatchRewards.Length()));
    for (const DbOfflineMatchReward* reward : m_dbOfflineMatchRewards)
    {
        for (int32_t key : reward->key)
            out.WriteInt32(key);
        int groups = reward->groupCount;
        if (groups < 0)
            groups = 0;
        if (groups > OFFLINE_REWARD_GROUPS)
            groups = OFFLINE_REWARD_GROUPS;
        out.WriteInt32(groups);
        for (int g = 0; g < groups; ++g)
        {
            out.WriteInt32(reward->first[g]);
            out.WriteInt32(reward->second[g]);
            out.WriteInt32(reward->third[g]);
        }
    }
}

void ServerCommand::SaveCache()
{
    // A numbered test client shares the user folder with the real player's game: it reads, never writes.
    if (GetDeviceDummyUserNumber() > 0)
        return;
    // Without a user folder there is nowhere the player's files are kept (the file would land in the working
    // folder and be read by whatever runs there next).
    if (!*FileSystem::GetUserFolder())
        return;
    DataBufferExpandable bytes(256);
    BuildCacheBytes(bytes);
    // Written whole under another name and renamed over the old file: a run that stops half-way through the
    // write leaves the last complete cache.
    File* file = FileSystem::CreateUserFile(kCacheTempFile);
    if (!file)
        return;
    const bool written = file->Write(bytes.GetData(), bytes.GetPos()) == bytes.GetPos();
    file->Close();
    delete file;
    if (!written || !FileSystem::MoveUserFile(kCacheTempFile, kServerCacheFile))
    {
        DebugLog("\nthe reply cache could not be written");
        FileSystem::RemoveUserFile(kCacheTempFile);
    }
}

bool ServerCommand::LoadCacheBytes(const uint8_t* bytes, int length)
{
    ByteReader in(bytes, length);
    if (in.Left() < 4 || in.U32() != SERVER_CACHE_VERSION)
        return false;
    CriticalSectionLock lock(m_dataLock);
    // Every count is bounded by what the bytes left can hold: a damaged count cannot make millions of records.
    const uint32_t slots = in.Count(kSlotBytes);
    for (uint32_t i = 0; i < slots; ++i)
    {
        DbSlot* slot = new DbSlot();
        slot->cat = in.I32();
        slot->level = in.I32();
        slot->subtype = in.I32();
        m_dbSlots.Add(slot);
    }
    const int64_t stamp = in.I64();
    const double toReset = static_cast<double>(stamp) - EpochSeconds();
    if (std::fabs(toReset) <= kResetFarthestSeconds)
        m_dailyResetTime = static_cast<float>(static_cast<double>(GetTimeSeconds()) + toReset);
    else
        DebugLog("\nthe reply cache's daily reset stamp %lld is no time this game wrote; the reset is not taken",
                 static_cast<long long>(stamp));
    const uint32_t tasks = in.Count(kTaskMinBytes);
    for (uint32_t i = 0; i < tasks; ++i)
    {
        DbDailyTask* task = new DbDailyTask();
        task->x = in.I32();
        task->c = in.I32();
        task->s = ReadTaskText(in);
        task->si = in.I32();
        task->l = in.U8() != 0;
        task->n = in.U8() != 0;
        m_dbDailyTasks.Add(task);
    }
    const uint32_t rewards = in.Count(kRewardMinBytes);
    for (uint32_t i = 0; i < rewards; ++i)
    {
        DbOfflineMatchReward* reward = new DbOfflineMatchReward();
        for (int32_t& key : reward->key)
            key = in.I32();
        const int32_t groups = in.I32();
        const int kept = groups > OFFLINE_REWARD_GROUPS ? OFFLINE_REWARD_GROUPS : (groups > 0 ? groups : 0);
        reward->groupCount = kept;
        for (int g = 0; g < kept; ++g)
        {
            reward->first[g] = in.I32();
            reward->second[g] = in.I32();
            reward->third[g] = in.I32();
        }
        // Groups past the seventh a reward can hold are skipped, so the next reward starts where it should.
        for (int32_t g = kept; g < groups && in.Left() > 0; ++g)
            in.Take(nullptr, 12);
        m_dbOfflineMatchRewards.Add(reward);
    }
    return true;
}

void ServerCommand::LoadCache()
{
    // The cache is the player's own file: it is read from the user folder only, never from the data or a pak.
    const char* userFolder = FileSystem::GetUserFolder();
    if (!*userFolder)
        return;
    const std::string path = std::string(userFolder) + kServerCacheFile;
    File* file = FileDisk::OpenRead(path.c_str());
    if (!file)
        return;
    std::vector<uint8_t> bytes;
    const bool read = ReadFileBytes(file, bytes, kCacheMaxBytes);
    file->Close();
    delete file;
    if (!read || !LoadCacheBytes(bytes.data(), static_cast<int>(bytes.size())))
        DebugLog("\nthe reply cache is not one this game reads; left unread");
}

void ServerCommand::LoadCacheOnce()
{
    bool expected = false;
    if (m_cacheLoaded.compare_exchange_strong(expected, true))
        LoadCache();
}
