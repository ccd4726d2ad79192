/*
 * Keeps each user's entry in one of two lists, present or departed, and moves the same object
 * between them, so the user id, join time and team outlast an absence. The lists own the entries:
 * a pointer from Create or ReconnectUser survives these moves, but not ResetPlayerStats.
 */
#include "Game/Network/PlayerStats.h"

#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/utils/Clock.h"

namespace
{
void DeleteEntries(Array<PlayerStats*>& entries)
{
    for (PlayerStats* stats : entries)
        delete stats;
    // Must follow the deletes: ResetPlayerStats leaves the registry in use, and a list not cleared
    // would hold dangling pointers.
    entries.Clear();
}

// The registry owns its entries. A game that quits while it hosts a match leaves the transport running, so
// nothing reset them: the registry's end deletes what is left.
struct StatsRegistry
{
    Array<PlayerStats*> present;
    Array<PlayerStats*> departed;
    ~StatsRegistry()
    {
        DeleteEntries(present);
        DeleteEntries(departed);
    }
};

StatsRegistry& Registry()
{
    static StatsRegistry registry;
    return registry;
}
} // namespace

const Array<PlayerStats*>& PlayerStats::Present() { return Registry().present; }
const Array<PlayerStats*>& PlayerStats::Departed() { return Registry().departed; }

PlayerStats* PlayerStats::Create(int cid, GameActor* record)
{
    PlayerStats* stats = new PlayerStats;
    stats->cid = cid;
    stats->record = record;
    // Without a record the user id is 0, which ReconnectUser refuses, so such an entry cannot be
    // brought back.
    stats->userId = record ? static_cast<int32_t>(record->GetUid()) : 0;
    stats->joinTime = GetTimeSeconds();
    Registry().present.Add(stats);
    return stats;
}

void PlayerStats::ReportDisconnect(int cid, int reason)
{
    Array<PlayerStats*>& present = Registry().present;
    for (int i = 0; i < present.Length(); ++i)
    {
        PlayerStats* stats = present[i];
        if (stats->record && stats->cid != cid)
            continue;
        stats->firstJoin = 0;
        stats->leaveReason = static_cast<uint8_t>(reason);
        stats->leaveTime = GetTimeSeconds();
        stats->record = nullptr;
        // Removing shifts the list under the loop, which is fine because the function returns
        // after this one move.
        present.RemoveAt(i);
        Registry().departed.Add(stats);
        return;
    }
}

bool PlayerStats::HasDepartedUser(int32_t userId)
{
    for (PlayerStats* stats : Registry().departed)
        if (stats->userId == userId)
            return true;
    return false;
}

PlayerStats* PlayerStats::ReconnectUser(int32_t userId, GameActor* record, int cid)
{
    if (userId == 0)
        return nullptr;
    Array<PlayerStats*>& departed = Registry().departed;
    for (int i = 0; i < departed.Length(); ++i)
    {
        PlayerStats* stats = departed[i];
        if (stats->userId != userId)
            continue;
        stats->record = record;
        stats->cid = cid;
        stats->firstJoin = 0;
        stats->leaveReason = 0;
        stats->leaveTime = GetTimeSeconds();
        Registry().present.Add(stats);
        // The local pointer keeps the entry reachable while it changes lists; as above, the return
        // ends the loop before the shifted indices matter.
        departed.RemoveAt(i);
        return stats;
    }
    return nullptr;
}

void PlayerStats::RefreshTeams()
{
    // An entry whose record or object is missing keeps the team it had last.
    for (PlayerStats* stats : Registry().present)
        if (stats->record && stats->record->GetObject())
            stats->team = static_cast<uint8_t>(stats->record->GetObject()->GetTeamId());
}

void ResetPlayerStats()
{
    StatsRegistry& registry = Registry();
    DeleteEntries(registry.present);
    DeleteEntries(registry.departed);
}
