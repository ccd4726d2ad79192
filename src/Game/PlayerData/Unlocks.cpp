/*
 * Tracks which missions, drills and tutorials the player has opened or finished, and matches game
 * events against a loaded list of unlock events. Unlocks holds plain status arrays that are saved
 * as XML, and its setters also open the next mission, complete drill sets and tell an optional
 * listener about achievements. UnlocksMgr loads its events from a file; the Fire methods then pass
 * a condition to FireMatching, which hands each match to ApplyEvent and counts it.
 */
#include "Game/PlayerData/Unlocks.h"

#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"

#include <cstring>

// The table is handed to SetEnum without a length, so the entry with the null name has to stay
// last.
const SValueEnum kUnlockEventTypeNames[] = {
    {ET_NONE, "ET_NONE"},
    {ET_START, "ET_START"},
    {ET_RANK, "ET_RANK"},
    {ET_CAMPAIGN_MISSION_WIN, "ET_CAMPAIGN_MISSION_WIN"},
    {ET_SURVIVAL_WAVE, "ET_SURVIVAL_WAVE"},
    {ET_DOGFIGHT, "ET_DOGFIGHT"},
    {ET_FREE_UPDATE, "ET_FREE_UPDATE"},
    {ET_ACE_POINTS, "ET_ACE_POINTS"},
    {ET_ACHIEVEMENT, "ET_ACHIEVEMENT"},
    {ET_FACEBOOK, "ET_FACEBOOK"},
    {ET_RATE, "ET_RATE"},
    {0, nullptr},
};

const SValueEnum kUnlockItemTypeNames[] = {
    {IT_NONE, "IT_NONE"},
    {IT_PLANE, "IT_PLANE"},
    {IT_TANK, "IT_TANK"},
    {IT_CAMPAIGN_ACCESS, "IT_CAMPAIGN_ACCESS"},
    {IT_MULTIPLAYER_ONLINE, "IT_MULTIPLAYER_ONLINE"},
    {IT_FFA, "IT_FFA"},
    {IT_DTB, "IT_DTB"},
    {IT_SURVIVAL_COOP, "IT_SURVIVAL_COOP"},
    {IT_FREEFLIGHT, "IT_FREEFLIGHT"},
    {IT_AIRPLANE_CUSTOMIZE, "IT_AIRPLANE_CUSTOMIZE"},
    {IT_MARKET, "IT_MARKET"},
    {IT_FULLUPGRADES, "IT_FULLUPGRADES"},
    {0, nullptr},
};

void Unlocks::DescribeXmlFields()
{
    AddXmlIntArray("missionUnlocks", missionUnlocks, UNLOCK_MISSION_COUNT);
    AddXmlIntArray("missionCheckPoint", missionCheckPoint, UNLOCK_MISSION_COUNT);
    AddXmlIntArray("drillsSetsStatus", drillsSetsStatus, UNLOCK_DRILL_SET_COUNT);
    AddXmlIntArray("drillsStatus", drillsStatus, UNLOCK_DRILL_COUNT);
    AddXmlIntArray("tutorialsStatus", tutorialsStatus, UNLOCK_TUTORIAL_COUNT);
}

// Checkpoints are cleared only on request; the other progress is always cleared.
void Unlocks::Reset(bool withCheckpoints)
{
    memset(missionUnlocks, 0, sizeof(missionUnlocks));
    if (withCheckpoints)
        memset(missionCheckPoint, 0, sizeof(missionCheckPoint));
    memset(drillsSetsStatus, 0, sizeof(drillsSetsStatus));
    memset(drillsStatus, 0, sizeof(drillsStatus));
    memset(tutorialsStatus, 0, sizeof(tutorialsStatus));
    // The first mission has no predecessor that could open it, so it starts out available.
    missionUnlocks[0] = AvailabelMissionStatusType;
}

// Setting mission 3 to at least available also opens mission 4 if that is still locked. A later
// mission that already has a higher status keeps it, and the opening does not run on to mission 5.
void Unlocks::SetMissionUnlock(int position, int status)
{
    if (position < 0 || position >= UNLOCK_MISSION_COUNT)
        return;
    missionUnlocks[position] = status;
    if (status >= AvailabelMissionStatusType && position + 1 < UNLOCK_MISSION_COUNT &&
        missionUnlocks[position + 1] <= LockedMissionStatusType)
        missionUnlocks[position + 1] = AvailabelMissionStatusType;
    // The event is sent only when each of the first fourteen missions has reached bronze, and it
    // is sent again on later calls while that holds.
    for (int i = 0; i < 14; ++i)
        if (missionUnlocks[i] < BronzeMissionStatusType)
            return;
    if (listener)
        listener->OnAchievementEvent(24);
}

// Sets are numbered from 1 and places from 0, so set 1, place 3 is index 3. The index is formed in
// 64 bits so that extreme arguments are rejected by the range check instead of overflowing.
void Unlocks::SetDrillStatus(int set, int place, int result)
{
    const int64_t index = (static_cast<int64_t>(set) - 1) * UNLOCK_DRILLS_PER_SET + place;
    if (index < 0 || index >= UNLOCK_DRILL_COUNT)
        return;
    drillsStatus[index] = result;
    const int64_t first = (static_cast<int64_t>(set) - 1) * UNLOCK_DRILLS_PER_SET;
    // A set is complete when its places 0 to 5 are all non-zero. The range is checked again
    // because an index can be valid while the set number is not, as with set 0 and a large place.
    bool complete = first >= 0 && first + 5 < UNLOCK_DRILL_COUNT;
    for (int64_t i = first; complete && i <= first + 5; ++i)
        complete = drillsStatus[i] != 0;
    // Complete implies that first is not negative, so set is at least 1 here and only the upper
    // end needs a check.
    if (complete && set - 1 < UNLOCK_DRILL_SET_COUNT)
        drillsSetsStatus[set - 1] = 1;
    int done = 0;
    for (int i = 0; i < UNLOCK_DRILL_COUNT; ++i)
        if (drillsStatus[i] > 0)
            ++done;
    // The store keeps only the last value it is given: the running count ends at the total.
    if (listener && done > 0)
        listener->OnStoreStat("drills", done);
    // Repeated for each stored result while fifty or more drills are done, so the listener has to
    // accept the same achievement more than once.
    if (listener && done >= 50)
        listener->OnUnlockAchievement(23);
}

void Unlocks::OpenCampaignMissions(const char* const* missionTypes, const bool* missionLocked,
                                   const int* campaignIds, int count)
{
    // Each campaign mission's status is its own entry, at its campaign id: the campaign page and the campaign
    // mode read and write it there, so a mission whose id is not its place among the "CMP" entries still opens.
    for (int i = 0; i < count; ++i)
    {
        // The type only has to contain "CMP" somewhere; entries without a type are skipped.
        if (!missionTypes[i] || !strstr(missionTypes[i], "CMP"))
            continue;
        const int id = campaignIds[i];
        if (id < 0 || id >= UNLOCK_MISSION_COUNT)
            continue;
        // Only lifts locked missions to available: earned statuses stay, and a mission marked
        // locked in the input is not locked again.
        if (!missionLocked[i] && missionUnlocks[id] == LockedMissionStatusType)
            missionUnlocks[id] = AvailabelMissionStatusType;
    }
}

bool Unlocks::AreAllTutorialsDone() const
{
    for (int32_t value : tutorialsStatus)
        if (value < 1)
            return false;
    return true;
}

// The string is freed with delete[], so whatever is put in this field must come from new[] and
// belong to this item alone; a string literal would break here.
UnlockItem::~UnlockItem() { delete[] parameterString; }

void UnlockItem::DescribeFields(SValueList& list)
{
    list.Add(TYPE_STRING, &parameterString, "parameterString");
    list.Add(TYPE_INT_S32, &parameterInt1, "parameterInt1");
    list.Add(TYPE_INT_S32, &parameterInt2, "parameterInt2");
    list.Add(TYPE_BOOL, &silent, "silent");
    list.Add(TYPE_INT_S32, &itemType, "itemType")->SetEnum(kUnlockItemTypeNames, false);
}

// Both strings are owned in the same way as the one in UnlockItem.
UnlockEvent::~UnlockEvent()
{
    delete[] unlockMessageStringID;
    delete[] parameterString;
}

void UnlockEvent::DescribeFields(SValueList& list)
{
    list.Add(TYPE_INT_S32, &parameterInt1, "parameterInt1");
    list.Add(TYPE_INT_S32, &parameterInt2, "parameterInt2");
    list.Add(TYPE_INT_S32, &parameterInt3, "parameterInt3");
    list.Add(TYPE_STRING, &unlockMessageStringID, "unlockMessageStringID");
    list.Add(TYPE_BOOL, &silent, "silent");
    list.Add(TYPE_INT_S32, &eventType, "eventType")->SetEnum(kUnlockEventTypeNames, false);
    list.Add(TYPE_STRING, &parameterString, "parameterString");
    list.Add(TYPE_ARRAY, &items, "items");
}

// Created on the first call and shared by all callers from then on.
UnlocksMgr& UnlocksMgr::GetInstance()
{
    static UnlocksMgr instance;
    return instance;
}

void UnlocksMgr::DescribeFields(SValueList& list) { list.Add(TYPE_ARRAY, &m_events, "events"); }

// The old events are dropped first, so they are gone even when the new file cannot be opened. A
// null name counts as a failed load.
bool UnlocksMgr::Load(const char* name)
{
    m_events.Clear();
    File* file = name ? FileSystem::Open(name) : nullptr;
    bool loaded = false;
    if (file)
    {
        loaded = LoadSerializableText(this, file, SERIALIZE_SCRAMBLE);
        // The opened file belongs to this method, so it is closed and deleted whether or not the
        // read succeeded.
        file->Close();
        delete file;
    }
    if (!loaded)
        DebugLog("\nFATAL! deserialization failed for file");
    return loaded;
}

// Clears the run's counters and unlocked items; the loaded events stay and can be matched again.
void UnlocksMgr::Reset()
{
    m_counterA = 0;
    m_counterB = 0;
    m_unlockedItems.Clear();
}

// Walks the events in list order and returns how many matched. Nothing records that an event has
// fired, so the same call made again matches the same events.
template <typename Match> int UnlocksMgr::FireMatching(Match match)
{
    int matched = 0;
    for (int i = 0; i < m_events.Length(); ++i)
    {
        UnlockEvent* event = m_events.At(i);
        if (event && match(*event))
        {
            ApplyEvent(event);
            ++matched;
        }
    }
    return matched;
}

int UnlocksMgr::FireEventsOfType(int type)
{
    return FireMatching([type](const UnlockEvent& e) { return e.eventType == type; });
}

// Matches all ranks up to the given level: level 5 fires the events for ranks 1 to 5, so ranks
// skipped by a jump in level are not missed.
int UnlocksMgr::FireLevelEvents(int level)
{
    return FireMatching([level](const UnlockEvent& e) { return e.eventType == ET_RANK && e.parameterInt1 <= level; });
}

// Both parameters must match exactly, unlike the level and ace point events, which take
// thresholds.
int UnlocksMgr::FireMissionWinEvents(int a, int b)
{
    return FireMatching([a, b](const UnlockEvent& e) {
        return e.eventType == ET_CAMPAIGN_MISSION_WIN && e.parameterInt1 == a && e.parameterInt2 == b;
    });
}

// The event's first parameter is a threshold: 300 points fire the events set at 100 and 300, but
// not one at 500.
int UnlocksMgr::FireAcePointsEvents(int points)
{
    return FireMatching(
        [points](const UnlockEvent& e) { return e.eventType == ET_ACE_POINTS && e.parameterInt1 <= points; });
}

int UnlocksMgr::FireAchievementEvents(int id)
{
    return FireMatching([id](const UnlockEvent& e) { return e.eventType == ET_ACHIEVEMENT && e.parameterInt1 == id; });
}

void UnlocksMgr::ApplyEvent(UnlockEvent* event)
{
    if (!event)
        return;
    // What an item grants is not decided: the walk touches nothing.
    for (int i = 0; i < event->items.Length(); ++i)
        (void)event->items.At(i);
}
