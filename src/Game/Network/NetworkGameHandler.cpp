#include "SDK/Network/NetworkGameHandler.h"

NetworkGameHandler& NetworkGameHandler::GetInstance()
{
    static NetworkGameHandler handler;
    return handler;
}

void NetworkGameHandler::Reset()
{
    m_acceptsConnections = true;
    m_host = false;
    m_silenceMs = 0;
    m_connectionState = 0;
    m_teamGroupIds[0] = m_teamGroupIds[1] = 0;
    m_players.clear();
}

NetworkPlayer* NetworkGameHandler::AddPlayer(int objectId)
{
    if (NetworkPlayer* known = FindPlayer(objectId))
        return known;
    m_players.push_back(std::make_unique<NetworkPlayer>());
    m_players.back()->objectId = objectId;
    return m_players.back().get();
}

NetworkPlayer* NetworkGameHandler::FindPlayer(int objectId) const
{
    for (const auto& player : m_players)
        if (player->objectId == objectId)
            return player.get();
    return nullptr;
}

bool NetworkGameHandler::DeletePlayer(int objectId)
{
    for (auto it = m_players.begin(); it != m_players.end(); ++it)
        if ((*it)->objectId == objectId)
        {
            m_players.erase(it);
            return true;
        }
    return false;
}
