#include "SDK/GameUpdate/PlayerRequests.h"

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
