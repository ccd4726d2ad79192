/*
 * Posts player requests to the game-server client and turns the replies into records. A public
 * method hands PostRequest a job, one pointer-sized argument and a release function; the job
 * builds the request, sends it and reads the reply. The profile and progression jobs then queue a
 * callback on the player-profile listener part, while the tank-stats job ends without one. The
 * offline reward and status caches belong to the client and are emptied and refilled under its
 * data lock. The reward readers post nothing: they parse a reply that is already there into new
 * records, which the caller then owns.
 */
#include "SDK/GameUpdate/PlayerRequests.h"

#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerJobSupport.h"

#include <algorithm>
#include <cstring>
#include <string>

#include <cstdio>

// The instance is built on the first call and lives to the end of the program; C++ guarantees that
// calls racing on different threads still build it once.
PlayerRequests& PlayerRequests::GetInstance()
{
    static PlayerRequests requests;
    return requests;
}


PlayerRequests& EnsurePlayerRequests() { return PlayerRequests::GetInstance(); }

namespace
{
constexpr int kPlayerCommandGetPlayerProfile = 27;
constexpr int kPlayerCommandSetPlayerProfile = 28;
constexpr int kPlayerCommandProgression = 73;

// Release function for jobs whose argument owns no memory: GetPlayerProfileJob gets a number in
// the pointer and ProgressionJob gets null, so there is nothing to free.
void PlayerReleaseNone(void*) {}

// The argument is the owner id itself, cast to a pointer, and must not be dereferenced. The casts
// through intptr_t keep the sign, so -1 arrives here as -1.
void GetPlayerProfileJob(void* argument)
{
    using namespace server_jobs;
    const int32_t asked = static_cast<int32_t>(reinterpret_cast<intptr_t>(argument));
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request;
    request.SetCommand(kPlayerCommandGetPlayerProfile);
    AddHead(request, false);
    request.AddInt("owner_id", asked >= 0 ? asked : static_cast<int>(client->GetUserId()));
    ServerRequestParams reply;
    // A failed request ends the job before a record is made or a callback queued, so the receiver
    // keeps the profile it has.
    if (!SendChecked(request, reply, false, "get_player_profile"))
        return;
    DbPlayerProfile* record = new DbPlayerProfile();
    // A reply without "owner_id" counts as -1 and therefore also switches the client offline
    // below, just like a negative id sent by the server.
    record->ownerId = reply.Find("owner_id") ? reply.GetInt("owner_id") : -1;
    record->currencyA = reply.GetInt("currency_a");
    record->currencyB = reply.GetInt("currency_b");
    record->level = reply.GetInt("level");
    record->xp = reply.GetInt("xp");
    // The server may leave out "nxp"; the needed xp then comes from the level, so level has to be
    // read before this step.
    record->neededXp = reply.Find("nxp") ? reply.GetInt("nxp")
                                         : GetProfile()->Reactions().GetNeededXpForLevel(record->level);
    DbObject::SetText(record->achievements, reply.Get("achievements"));
    record->matchesWon = reply.GetInt("matches_won");
    record->matchesLost = reply.GetInt("matches_lost");
    record->kills = reply.GetInt("kills");
    if (record->ownerId < 0)
        client->SetOfflineMode(true);
    // The record's address travels as the callback data and ownership goes with it:
    // Profile::OnPlayerProfile keeps the record until the next one replaces it.
    client->QueueCallback(reinterpret_cast<intptr_t>(record), 0, 0, LISTENER_PART_PLAYER_PROFILE);
}

// Self-contained copy of a profile for the waiting job. The values are filled by position in
// UpdatePlayerProfile and read by index in the job: owner id, currencyA, currencyB, level, xp,
// matches won, matches lost, kills. A change of order has to be made in both places.
struct ProfileUpload
{
    int32_t values[8];
    std::string achievements;
    // Tells a null text from an empty one: null sends no "achievements" key, while an empty text
    // sends the key with an empty value.
    bool hasAchievements;
};

void UpdatePlayerProfileJob(void* argument)
{
    using namespace server_jobs;
    ProfileUpload* upload = static_cast<ProfileUpload*>(argument);
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request;
    request.SetCommand(kPlayerCommandSetPlayerProfile);
    AddHead(request, false);
    request.AddInt("owner_id", upload->values[0]);
    const char* names[4] = {"currency_a", "currency_b", "level", "xp"};
    // Index 0 holds the owner id, so the names are shifted by one: i = 2 sends "level" from
    // values[3].
    for (int i = 0; i < 4; ++i)
        request.AddInt(names[i], upload->values[1 + i]);
    if (upload->hasAchievements)
        request.AddStringCopy("achievements", upload->achievements.c_str());
    request.AddInt("matches_won", upload->values[5]);
    request.AddInt("matches_lost", upload->values[6]);
    request.AddInt("kills", upload->values[7]);
    ServerRequestParams reply;
    // The callback is queued on success alone; a failed upload tells no listener.
    if (SendChecked(request, reply, true, "update_player_profile"))
        client->QueueCallback(1, 0, 1, LISTENER_PART_PLAYER_PROFILE);
    // Reached after success and failure alike. ReleaseUpload deletes the same object, so an upload
    // must go through one of the two and not both.
    delete upload;
}

void ReleaseUpload(void* argument) { delete static_cast<ProfileUpload*>(argument); }

// Up to three numbers separated by commas; missing ones stay 0.
void PlayerReadNumbers(const char* text, int32_t* out, int most)
{
    // Null or empty text ends the loop at once and leaves the remaining outputs untouched, so the
    // zeros for missing numbers have to be in out beforehand. With most = 3, "4,7" writes 4 and 7
    // and leaves out[2] as it was.
    for (int i = 0; i < most && text && *text; ++i)
    {
        out[i] = ServerRequestParams::ParseDecimal(text);
        // After the last number strchr returns null, which ends the loop; a trailing comma leaves
        // an empty text, which ends it too.
        text = strchr(text, ',');
        if (text)
            ++text;
    }
}

void ProgressionJob(void*)
{
    using namespace server_jobs;
    ServerCommand* client = GetServerCommand();
    ServerRequestParams request;
    request.SetCommand(kPlayerCommandProgression);
    AddHead(request);
    ServerRequestParams reply;
    client->SendRequest(&request, &reply);
    // Taken after the reply is in, so other threads are not held up during the network wait. The
    // two clear methods below take the same lock again, so it has to be re-entrant.
    CriticalSectionLock lock(client->GetDataLock());
    // Both caches are emptied before the reply is tested: an error reply leaves them empty, and
    // the job then returns without queuing a callback.
    PlayerRequests::ClearOfflineMatchRewards();
    PlayerRequests::ClearOfflineMatchStatus();
    if (!TestB(reply))
    {
        client->ReportError(ReplyCode(reply), "generic info");
        return;
    }
    for (int i = 0; i < reply.GetLength(); ++i)
    {
        const ServerRequestParams::Pair& pair = reply.GetPair(i);
        if (!pair.key || !pair.value)
            continue;
        // The key carries three numbers after its letter and the value carries groups split by
        // ':'. For example "r2,5,1" with "10,3:4,5,7" gives key 2, 5, 1 and the groups 10, 3, 0
        // and 4, 5, 7, as long as OFFLINE_REWARD_GROUPS leaves room for both.
        if (pair.key[0] == 'r')
        {
            DbOfflineMatchReward* reward = new DbOfflineMatchReward();
            PlayerReadNumbers(pair.key + 1, reward->key, 3);
            const char* group = pair.value;
            // Groups beyond OFFLINE_REWARD_GROUPS are dropped, which keeps the writes inside the
            // record's arrays. An empty value still counts as one group of zeros, because group is
            // not null on the first pass.
            while (group && reward->groupCount < OFFLINE_REWARD_GROUPS)
            {
                int32_t numbers[3] = {};
                // Only this group's text: the next ':' ends it.
                const char* end = strchr(group, ':');
                // The number reader looks for commas and does not stop at ':'. Without the cut,
                // "10,3:4,5,7" would give the first group a third number of 5, taken from the
                // second group.
                std::string part = end ? std::string(group, end) : std::string(group);
                PlayerReadNumbers(part.c_str(), numbers, 3);
                reward->first[reward->groupCount] = numbers[0];
                reward->second[reward->groupCount] = numbers[1];
                reward->third[reward->groupCount] = numbers[2];
                ++reward->groupCount;
                group = end ? end + 1 : nullptr;
            }
            client->GetOfflineMatchRewards().Add(reward);
        }
        else if (pair.key[0] == 's')
        {
            // A status key holds kind, index and sub-index: "s2,5" with the value "1" becomes kind
            // 2, index 5, sub-index 0 and value 1, which Profile::ApplyProgression stores as
            // mission entry 5.
            int32_t numbers[3] = {};
            PlayerReadNumbers(pair.key + 1, numbers, 3);
            DbOfflineMatchStatus* status = new DbOfflineMatchStatus();
            status->kind = numbers[0];
            status->index = numbers[1];
            status->subIndex = numbers[2];
            status->value = ServerRequestParams::ParseDecimal(pair.value);
            client->GetOfflineMatchStatus().Add(status);
        }
    }
    // Queued once the caches are full and while the lock is still held; ApplyProgression takes the
    // same lock, so it cannot read a half-filled list.
    client->QueueCallback(1, 0, 10, LISTENER_PART_PLAYER_PROFILE);
}
}

int PlayerRequests::GetPlayerProfile(int32_t ownerId)
{
    return GetServerCommand()->PostRequest(&GetPlayerProfileJob, reinterpret_cast<void*>(static_cast<intptr_t>(ownerId)),
                                           &PlayerReleaseNone);
}

int PlayerRequests::UpdatePlayerProfile(const DbPlayerProfile* record)
{
    // Profile::UploadPlayerProfile passes its record unchecked, so a player without a profile ends
    // here. The -1 matches the "not posted" value that callers compare against.
    if (!record)
        return -1;
    // Copied at posting: a later change of the record does not reach a job still waiting.
    ProfileUpload* upload = new ProfileUpload{{record->ownerId, record->currencyA, record->currencyB, record->level,
                                               record->xp, record->matchesWon, record->matchesLost, record->kills},
                                              record->achievements ? record->achievements : "",
                                              record->achievements != nullptr};
    return GetServerCommand()->PostRequest(&UpdatePlayerProfileJob, upload, &ReleaseUpload);
}

int PlayerRequests::RequestProgression()
{
    return GetServerCommand()->PostRequest(&ProgressionJob, nullptr, &PlayerReleaseNone);
}

void PlayerRequests::ClearOfflineMatchRewards()
{
    ServerCommand* client = GetServerCommand();
    CriticalSectionLock lock(client->GetDataLock());
    Array<DbOfflineMatchReward*>& list = client->GetOfflineMatchRewards();
    // The list holds plain pointers, so the records have to be deleted before Clear drops their
    // addresses. A pointer taken from the list earlier is invalid afterwards, so readers must
    // finish with it under the lock.
    for (int i = 0; i < list.Length(); ++i)
        delete list[i];
    list.Clear();
}

void PlayerRequests::ClearOfflineMatchStatus()
{
    ServerCommand* client = GetServerCommand();
    CriticalSectionLock lock(client->GetDataLock());
    Array<DbOfflineMatchStatus*>& list = client->GetOfflineMatchStatus();
    for (int i = 0; i < list.Length(); ++i)
        delete list[i];
    list.Clear();
}

namespace
{
constexpr int kPlayerCommandSetStats = 36;

struct TankStatsUpload
{
    int32_t tankId;
    std::string text;
};

// Sends one tank's stat text and frees the upload whatever the outcome. The result of SendChecked
// is dropped and no callback follows, so callers learn at most that the job was posted.
void UpdateTankStatsJob(void* argument)
{
    using namespace server_jobs;
    TankStatsUpload* upload = static_cast<TankStatsUpload*>(argument);
    ServerRequestParams request;
    request.SetCommand(kPlayerCommandSetStats);
    AddHead(request);
    request.AddInt("tank_id", upload->tankId);
    request.AddStringCopy("tank_stats", upload->text.c_str());
    ServerRequestParams reply;
    SendChecked(request, reply, false, "update_tank_stats");
    delete upload;
}

void ReleaseTankStats(void* argument) { delete static_cast<TankStatsUpload*>(argument); }
}

bool PlayerRequests::UpdateTankStats(int tankId, const char* statText)
{
    // A null text is sent as an empty "tank_stats"; the key is not left out, unlike "achievements"
    // in the profile upload.
    TankStatsUpload* upload = new TankStatsUpload{tankId, statText ? statText : ""};
    return GetServerCommand()->PostRequest(&UpdateTankStatsJob, upload, &ReleaseTankStats) != -1;
}

// A count above 0 creates its list even if no entry turns out complete, so the receiver must
// expect null as well as empty lists.
RewardLists* PlayerRequests::ReadRewardLists(const ServerRequestParams& reply, int cardCount, int tankCount)
{
    RewardLists* rewards = new RewardLists();
    if (cardCount > 0)
    {
        rewards->cards = new Array<DbItem*>();
        ReadRewardCards(reply, *rewards->cards, cardCount);
    }
    if (tankCount > 0)
    {
        rewards->builds = new Array<DbObject*>();
        ReadRewardTanks(reply, *rewards->builds, tankCount);
    }
    return rewards;
}

void PlayerRequests::ReadRewardCards(const ServerRequestParams& reply, Array<DbItem*>& out, int count)
{
    using server_jobs::KeyName;
    // The count is limited by the size of the reply: 1000 announced cards in a reply of 12 pairs
    // give 12 rounds. A negative count becomes 0.
    count = std::clamp(count, 0, reply.GetPairCount());
    for (int i = 0; i < count; ++i)
    {
        const char* id = reply.Get(KeyName("card_id", i));
        const char* level = reply.Get(KeyName("card_level", i));
        const char* seed = reply.Get(KeyName("card_seed", i));
        const char* quality = reply.Get(KeyName("card_quality", i));
        // Tested before the record is made, so a skipped index leaves neither a leak nor a gap:
        // out can grow by fewer than count.
        if (!id || !level || !seed || !quality)
            continue;
        DbItem* card = new DbItem();
        card->cardId = ServerRequestParams::ParseDecimal(id);
        card->level = ServerRequestParams::ParseDecimal(level);
        card->seed = ServerRequestParams::ParseDecimal(seed);
        card->quality = ServerRequestParams::ParseDecimal(quality);
        card->itemId = 0;
        out.Add(card);
    }
}

void PlayerRequests::ReadRewardTanks(const ServerRequestParams& reply, Array<DbObject*>& out, int count)
{
    count = std::clamp(count, 0, reply.GetPairCount());
    for (int k = 0; k < count; ++k)
    {
        char key[256];
        snprintf(key, sizeof(key), "cards_count%d", k);
        if (!reply.Find(key) || reply.GetInt(key) == 0)
            continue;
        // A negative count still makes a build, without cards from the reply.
        const int cards = std::clamp(reply.GetInt(key), 0, reply.GetPairCount());
        // Collects the card records first; their number goes in front afterwards, because
        // incomplete cards are skipped and the announced count may be too high.
        std::string text;
        int taken = 0;
        for (int j = 0; j < cards; ++j)
        {
            char names[4][32];
            const char* prefixes[4] = {"card_id", "card_level", "card_seed", "card_quality"};
            const char* values[4];
            bool complete = true;
            for (int f = 0; f < 4; ++f)
            {
                snprintf(names[f], sizeof(names[f]), "%s%d_%d", prefixes[f], k, j);
                values[f] = reply.Get(names[f]);
                complete = complete && values[f];
            }
            if (!complete)
                continue;
            // Four 32-bit numbers of up to 11 characters each, the colon, three blanks and the
            // final zero take 49 bytes at most, so a record is not cut off.
            char record[64];
            snprintf(record, sizeof(record), ":%d %d %d %d", ServerRequestParams::ParseDecimal(values[0]),
                     ServerRequestParams::ParseDecimal(values[1]), ServerRequestParams::ParseDecimal(values[2]),
                     ServerRequestParams::ParseDecimal(values[3]));
            text += record;
            ++taken;
        }
        // With two announced cards, the first being 7, 3, 99, 1 and the second lacking its seed,
        // the text becomes "1:7 3 99 1". A "paint0" of "x 12" then extends it to "1:7 3 99 1:0
        // 12".
        text = std::to_string(taken) + text;
        snprintf(key, sizeof(key), "paint%d", k);
        if (const char* paint = reply.Get(key))
        {
            // The first word of the paint is dropped; a paint without a blank is taken whole.
            const char* blank = strchr(paint, ' ');
            text += ":0 ";
            text += blank ? blank + 1 : paint;
        }
        DbObject* build = new DbObject();
        DbObject::SetText(build->blob, text.c_str());
        out.Add(build);
    }
}
