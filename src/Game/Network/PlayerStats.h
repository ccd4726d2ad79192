#pragma once
// PlayerStats: the host's record of one user of the match. It outlives a disconnection, so a user who comes
// back (same user id) gets the same entry back. The registry, made on first use, holds the present and the
// departed users; ResetPlayerStats (the transport's stop) deletes them all, the registry's end at exit whatever
// is left. Main thread only.
#include "SDK/DataStructures/Array.h"

#include <cstdint>

class GameActor;

struct PlayerStats
{
    int32_t userId = 0;          // low 32 bits of the record's user id
    int32_t cid = 0;
    uint8_t team = 0;            // the object's team, refreshed with every team-data message
    uint8_t firstJoin = 1;       // 1 for an entry of a first join, 0 after leaving or coming back
    uint8_t leaveReason = 255;   // 255 while the first connection lasts, else the transport's reason; 0 after a comeback
    GameActor* record = nullptr; // null while the user is away
    float joinTime = 0.0f;       // seconds
    float leaveTime = 0.0f;      // seconds

    // A new present entry for a first join.
    static PlayerStats* Create(int cid, GameActor* record);
    // Moves the first present entry whose record is null or whose cid matches to the departed users.
    static void ReportDisconnect(int cid, int reason);
    static bool HasDepartedUser(int32_t userId);
    // Brings the departed entry of that user back with a new record and cid; null (nothing changed) for user
    // id 0 or an unknown user.
    static PlayerStats* ReconnectUser(int32_t userId, GameActor* record, int cid);
    // Copies the team of every present user's object.
    static void RefreshTeams();
    static const Array<PlayerStats*>& Present();
    static const Array<PlayerStats*>& Departed();
};

// Deletes every entry, present and departed.
void ResetPlayerStats();
