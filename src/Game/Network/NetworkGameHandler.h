#pragma once
// The networked match's handler as the game mode sees it: whether new players may still join, its reset
// when a guest's match ends, how long the host has been silent, the connection state, the room's two team
// group ids and online type, and the registry of network players (filled by the transport when it lands).
#include <cstdint>
#include <memory>
#include <vector>

// One player of the networked match, known by the id of the object it drives.
struct NetworkPlayer
{
    int objectId = -1;
};

class NetworkGameHandler
{
public:
    static NetworkGameHandler& GetInstance();
    // Disconnects, drops every network player and the room's group ids, and accepts connections again.
    // The online type stays: the menus chose it for the next room as well.
    void Reset();
    void StopIncomingConnections() { m_acceptsConnections = false; }
    bool AcceptsConnections() const { return m_acceptsConnections; }
    bool IsHost() const { return m_host; }
    void SetHost(bool host) { m_host = host; }

    // Milliseconds since the last packet from the host (a guest's watchdog reads it).
    uint32_t GetSilenceMs() const { return m_silenceMs; }
    void SetSilenceMs(uint32_t ms) { m_silenceMs = ms; }
    // 0 when not connected.
    int GetConnectionState() const { return m_connectionState; }
    void SetConnectionState(int state) { m_connectionState = state; }
    // The room's group id of team 0 or 1 (0: no group; any other team: 0).
    int64_t GetTeamGroupId(int team) const { return team == 0 || team == 1 ? m_teamGroupIds[team] : 0; }
    void SetTeamGroupIds(int64_t team0, int64_t team1)
    {
        m_teamGroupIds[0] = team0;
        m_teamGroupIds[1] = team1;
    }
    // The kind of online match the multiplayer menus set up.
    int GetOnlineType() const { return m_onlineType; }
    void SetOnlineType(int type) { m_onlineType = type; }

    // The record of the player driving that object; an id already known keeps its one record.
    NetworkPlayer* AddPlayer(int objectId);
    NetworkPlayer* FindPlayer(int objectId) const;
    // Deletes the record of that object's player; false when there is none.
    bool DeletePlayer(int objectId);
    int GetPlayerCount() const { return static_cast<int>(m_players.size()); }

private:
    bool m_acceptsConnections = true;
    bool m_host = false;
    uint32_t m_silenceMs = 0;
    int m_connectionState = 0;
    int64_t m_teamGroupIds[2] = {0, 0};
    int m_onlineType = 0;
    std::vector<std::unique_ptr<NetworkPlayer>> m_players;
};
