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
    return ServerCommand::Get().PostRequest(request) != -1;
}
