#pragma once
// The player requests sent to the game server. The match only posts the player's status; the requests
// themselves travel with the game-server client.
#include <cstdint>

struct DbPlayerProfile;

class PlayerRequests
{
public:
    static PlayerRequests& GetInstance();
    // The last status posted ("" before any), e.g. "online" once a match is over.
    const char* GetStatus() const { return m_status; }
    void PostPlayerStatus(const char* status);
    void Reset() { m_status[0] = 0; }
    // "SET_STATS": "tank_id" and "tank_stats" (a build's stat text), copied at posting; a failure is reported
    // as "update_tank_stats". True when posted (offline nothing is sent).
    static bool UpdateTankStats(int tankId, const char* statText);
    // "GET_USER_STATS": "owner_id" is the argument when 0 or more, else the client's user id. The reply
    // becomes a new DbPlayerProfile for the profile's OnPlayerProfile; a negative owner id in it switches the
    // client offline first.
    static int GetPlayerProfile(int32_t ownerId);
    // "SET_USER_STATS" with the record's values (copied at posting; the record stays the caller's).
    static int UpdatePlayerProfile(const DbPlayerProfile* record);
    // "GET PROGRESSION": the reward and status caches emptied under the data lock, refilled from the reply's
    // "r" and "s" pairs, then OnOfflineMatchStatus (0, 1).
    static int RequestProgression();
    static void ClearOfflineMatchRewards();
    static void ClearOfflineMatchStatus();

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
