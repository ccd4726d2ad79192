/*
 * Keeps the process's one handler, built on first use, and restores its defaults.
 */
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
    m_playerCount = 0;
}
