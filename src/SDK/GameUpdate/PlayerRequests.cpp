#include "SDK/GameUpdate/PlayerRequests.h"

#include "SDK/GameUpdate/OnlineRecords.h"
#include "SDK/GameUpdate/ServerJobSupport.h"

#include <cstring>
#include <string>

#include <cstdio>

PlayerRequests& PlayerRequests::GetInstance()
{
    static PlayerRequests requests;
    return requests;
}

void PlayerRequests::PostPlayerStatus(const char* status)
{
    std::snprintf(m_status, sizeof(m_status), "%s", status ? status : "");
}

PlayerRequests& EnsurePlayerRequests() { return PlayerRequests::GetInstance(); }

int SendOfflineMatchResult(int uniqueId, int gameMode, int subGameMode, int param1, int param2, int gameTime,
                           int gameResults, int frags, int deaths, int fragPts, int deathPts, int domPts, int dmgDone,
                           int dmgTaken, int dmgDoneSpotting, int dmgPts, int dmgDoneSpottingPts)
{
    ServerCommand& server = *GetServerCommand();
    if (server.IsOffline())
        return -1;
    const struct
    {
        const char* key;
        int value;
    } fields[] = {
        {"unique_id", uniqueId}, {"game_mode", gameMode}, {"param1", param1}, {"param2", param2},
        {"sub_game_mode", subGameMode}, {"game_time", gameTime}, {"game_results", gameResults}, {"frags", frags},
        {"deaths", deaths}, {"frag_pts", fragPts}, {"death_pts", deathPts}, {"dom_pts", domPts},
        {"dmg_done", dmgDone}, {"dmg_taken", dmgTaken}, {"dmg_done_spotting", dmgDoneSpotting}, {"dmg_pts", dmgPts},
        {"dmg_done_spotting_pts", dmgDoneSpottingPts},
    };
    ServerRequest* request = new ServerRequest("send_offline_match_result");
    request->AddSessionKeys(GetSessionParams());
    for (const auto& field : fields)
        request->Add(field.key, field.value);
    return server.PostRequest(request);
}

int RequestMatchResult(int matchId)
{
    ServerCommand& server = *GetServerCommand();
    if (server.IsOffline())
        return -1;
    ServerRequest* request = new ServerRequest("match");
    request->AddSessionKeys(GetSessionParams());
    request->Add("match", matchId);
    return server.PostRequest(request);
}

namespace
{
constexpr int kPlayerCommandGetPlayerProfile = 27;
constexpr int kPlayerCommandSetPlayerProfile = 28;
constexpr int kPlayerCommandProgression = 73;

void PlayerReleaseNone(void*) {}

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
    if (!SendChecked(request, reply, false, "get_player_profile"))
        return;
    DbPlayerProfile* record = new DbPlayerProfile();
    record->ownerId = reply.Find("owner_id") ? reply.GetInt("owner_id") : -1;
    record->currencyA = reply.GetInt("currency_a");
    record->currencyB = reply.GetInt("currency_b");
    record->level = reply.GetInt("level");
    record->xp = reply.GetInt("xp");
    record->neededXp = reply.Find("nxp") ? reply.GetInt("nxp")
                                         : GetProfile()->Reactions().GetNeededXpForLevel(record->level);
    DbObject::SetText(record->achievements, reply.Get("achievements"));
    record->matchesWon = reply.GetInt("matches_won");
    record->matchesLost = reply.GetInt("matches_lost");
    record->kills = reply.GetInt("kills");
    if (record->ownerId < 0)
        client->SetOfflineMode(true);
    client->QueueCallback(reinterpret_cast<intptr_t>(record), 0, 0, LISTENER_PART_PLAYER_PROFILE);
}

struct ProfileUpload
{
    int32_t values[8];
    std::string achievements;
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
    for (int i = 0; i < 4; ++i)
        request.AddInt(names[i], upload->values[1 + i]);
    if (upload->hasAchievements)
        request.AddStringCopy("achievements", upload->achievements.c_str());
    request.AddInt("matches_won", upload->values[5]);
    request.AddInt("matches_lost", upload->values[6]);
    request.AddInt("kills", upload->values[7]);
    ServerRequestParams reply;
    if (SendChecked(request, reply, true, "update_player_profile"))
        client->QueueCallback(1, 0, 1, LISTENER_PART_PLAYER_PROFILE);
    delete upload;
}

void ReleaseUpload(void* argument) { delete static_cast<ProfileUpload*>(argument); }

// Up to three numbers separated by commas; missing ones stay 0.
void PlayerReadNumbers(const char* text, int32_t* out, int most)
{
    for (int i = 0; i < most && text && *text; ++i)
    {
        out[i] = ServerRequestParams::ParseDecimal(text);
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
    CriticalSectionLock lock(client->GetDataLock());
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
        if (pair.key[0] == 'r')
        {
            DbOfflineMatchReward* reward = new DbOfflineMatchReward();
            PlayerReadNumbers(pair.key + 1, reward->key, 3);
            const char* group = pair.value;
            while (group && reward->groupCount < OFFLINE_REWARD_GROUPS)
            {
                int32_t numbers[3] = {};
                // Only this group's text: the next ':' ends it.
                const char* end = strchr(group, ':');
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
    TankStatsUpload* upload = new TankStatsUpload{tankId, statText ? statText : ""};
    return GetServerCommand()->PostRequest(&UpdateTankStatsJob, upload, &ReleaseTankStats) != -1;
}
