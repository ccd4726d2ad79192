#pragma once
// The player requests sent to the game server. The match only posts the player's status; the requests
// themselves travel with the game-server client.
class PlayerRequests
{
public:
    static PlayerRequests& GetInstance();
    // The last status posted ("" before any), e.g. "online" once a match is over.
    const char* GetStatus() const { return m_status; }
    void PostPlayerStatus(const char* status);
    void Reset() { m_status[0] = 0; }
    // "update_tank_stats": the session keys, "tank_id" and "tank_stats" (a build's stat text). Copied at
    // posting; true when posted (offline nothing is sent).
    static bool UpdateTankStats(int tankId, const char* statText);

private:
    char m_status[32] = {};
};

// Makes sure the player-requests group exists before a request is posted.
PlayerRequests& EnsurePlayerRequests();

// A result of a match played without the game server ("send_offline_match_result", session keys and every
// value): -1 when the client is offline (nothing is sent), else the request waits for the transport.
// The request takes the values in this order; "param1" and "param2" travel before "sub_game_mode".
int SendOfflineMatchResult(int uniqueId, int gameMode, int subGameMode, int param1, int param2, int gameTime,
                           int gameResults, int frags, int deaths, int fragPts, int deathPts, int domPts, int dmgDone,
                           int dmgTaken, int dmgDoneSpotting, int dmgPts, int dmgDoneSpottingPts);

// "match": the result of the current online match, by its unique id, with "owner_id"; -1 offline (nothing
// is sent), else the request waits for the transport. The answer reaches the profile's listeners.
int RequestMatchResult(int matchId);
