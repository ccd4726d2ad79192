#pragma once
// The networked match's handler as the game mode sees it: whether new players may still join, its reset
// when a guest's match ends, and the registry of network players (empty until the transport lands).
class NetworkGameHandler
{
public:
    static NetworkGameHandler& GetInstance();
    // Disconnects, drops every network player and accepts connections again.
    void Reset();
    void StopIncomingConnections() { m_acceptsConnections = false; }
    bool AcceptsConnections() const { return m_acceptsConnections; }
    int GetPlayerCount() const { return m_playerCount; }
    bool IsHost() const { return m_host; }
    void SetHost(bool host) { m_host = host; }

private:
    bool m_acceptsConnections = true;
    bool m_host = false;
    int m_playerCount = 0;
};
