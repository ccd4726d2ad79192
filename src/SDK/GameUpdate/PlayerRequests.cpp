#include "SDK/GameUpdate/PlayerRequests.h"

#include "SDK/GameUpdate/OnlineRecords.h"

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

bool PlayerRequests::UpdateTankStats(int tankId, const char* statText)
{
    ServerRequest* request = new ServerRequest("update_tank_stats");
    request->AddSessionKeys(GetSessionParams());
    request->Add("tank_id", tankId);
    request->Add("tank_stats", statText ? statText : "");
    return GetServerCommand()->PostRequest(request) != -1;
}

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
