#pragma once
// The player's progress through the single-player content (Unlocks, saved in the settings file under
// "unlocks") and the unlock events of "data/specificinfo/specific_info.cfg" (UnlocksMgr), which game
// progress fires.
#include "SDK/DataStructures/Array.h"
#include "SDK/DataStructures/SArray.h"
#include "SDK/serializer/Serializable.h"
#include "SDK/serializer/XmlSerializable.h"

#include <cstdint>

constexpr int UNLOCK_MISSION_COUNT = 128;
constexpr int UNLOCK_DRILL_SET_COUNT = 200;
constexpr int UNLOCK_DRILL_COUNT = 2000;
constexpr int UNLOCK_DRILLS_PER_SET = 10;
constexpr int UNLOCK_TUTORIAL_COUNT = 5;

enum MissionStatusType
{
    LockedMissionStatusType = 0,
    AvailabelMissionStatusType = 1,
    BronzeMissionStatusType = 2,
    SilverMissionStatusType = 3,
    GoldMissionStatusType = 4,
};

// What progress reports outward: achievement events and unlocks, and the store's integer statistics.
class UnlocksListener
{
public:
    virtual void OnAchievementEvent(int eventId) = 0;
    virtual void OnUnlockAchievement(int achievementId) = 0;
    virtual void OnStoreStat(const char* name, int value) = 0;

protected:
    ~UnlocksListener() = default;
};

class Unlocks : public XmlSerializable
{
public:
    Unlocks() { Reset(true); }
    void DescribeXmlFields() override;
    // Every mission locked (checkpoints cleared too when asked), drills and tutorials cleared, then the
    // first mission available.
    virtual void Reset(bool withCheckpoints);

    // Positions outside 0..127 are ignored. A result makes a still-locked next mission available; the
    // first fourteen missions all won with a medal report achievement event 24.
    void SetMissionUnlock(int position, int status);
    // Set from 1, place 0..9; indexes outside the table are ignored. Completes the set when its first six
    // places hold results, reports the "drills" count, and unlocks achievement 23 at 50 drills.
    void SetDrillStatus(int set, int place, int result);
    // The missions whose type names "CMP" in list order: each not marked locked and still locked becomes
    // available. missionTypes[i] / missionLocked[i] describe the campaign list's entries.
    void OpenCampaignMissions(const char* const* missionTypes, const bool* missionLocked, const int* campaignIds,
                              int count);
    bool AreAllTutorialsDone() const;

    UnlocksListener* listener = nullptr; // not owned

    int32_t missionUnlocks[UNLOCK_MISSION_COUNT] = {};
    int32_t missionCheckPoint[UNLOCK_MISSION_COUNT] = {};
    int32_t drillsSetsStatus[UNLOCK_DRILL_SET_COUNT] = {};
    int32_t drillsStatus[UNLOCK_DRILL_COUNT] = {};
    int32_t tutorialsStatus[UNLOCK_TUTORIAL_COUNT] = {};
};

enum UnlockEventType
{
    ET_NONE = 0,
    ET_START = 1,
    ET_RANK = 2,
    ET_CAMPAIGN_MISSION_WIN = 3,
    ET_SURVIVAL_WAVE = 4,
    ET_DOGFIGHT = 5,
    ET_FREE_UPDATE = 7,
    ET_GAME_DETECTED = 8, // fired once per action of a games-detection bundle that names a game
    ET_ACE_POINTS = 9,
    ET_ACHIEVEMENT = 10,
    ET_FACEBOOK = 11,
    ET_RATE = 12,
};

enum UnlockItemType
{
    IT_NONE = 0,
    IT_PLANE = 1,
    IT_TANK = 2,
    IT_CAMPAIGN_ACCESS = 3,
    IT_MULTIPLAYER_ONLINE = 4,
    IT_FFA = 5,
    IT_DTB = 6,
    IT_SURVIVAL_COOP = 7,
    IT_FREEFLIGHT = 8,
    IT_AIRPLANE_CUSTOMIZE = 9,
    IT_MARKET = 10,
    IT_FULLUPGRADES = 11,
};

class UnlockItem : public Serializable
{
public:
    ~UnlockItem() override;
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "UnlockItem"; }
    Serializable* CreateInstance() override { return new UnlockItem(); }

    char* parameterString = nullptr;
    int32_t parameterInt1 = -1;
    int32_t parameterInt2 = -1;
    bool silent = false;
    int32_t itemType = IT_NONE;
    int32_t reserved = -1; // not stored
};

class UnlockEvent : public Serializable
{
public:
    ~UnlockEvent() override;
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "UnlockEvent"; }
    Serializable* CreateInstance() override { return new UnlockEvent(); }

    int32_t parameterInt1 = -1;
    int32_t parameterInt2 = -1;
    int32_t parameterInt3 = -1;
    char* unlockMessageStringID = nullptr;
    bool silent = false;
    int32_t eventType = ET_NONE;
    char* parameterString = nullptr;
    SArray<UnlockItem> items;
};

constexpr const char* SpecificInfoFileName = "data/specificinfo/specific_info.cfg";

class UnlocksMgr : public Serializable
{
public:
    static UnlocksMgr& GetInstance();
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "UnlocksMgr"; }
    Serializable* CreateInstance() override { return new UnlocksMgr(); }

    // The events of the scrambled "specific_info.cfg" (name: tests and tools); the events read before a
    // failure stay. False, with a line in the debug output, when the file is missing or does not read.
    bool Load(const char* name = SpecificInfoFileName);
    void Reset();
    void ClearItems() { m_unlockedItems.Clear(); }

    // Each applies every matching event, in file order; they return how many matched.
    int FireEventsOfType(int type);
    int FireLevelEvents(int level);
    int FireMissionWinEvents(int a, int b);
    int FireAcePointsEvents(int points);
    int FireAchievementEvents(int id);
    // Walks the event's items; what an item grants is not decided, so nothing changes.
    void ApplyEvent(UnlockEvent* event);

    int GetEventCount() const { return m_events.Length(); }
    UnlockEvent* GetEvent(int index) const { return m_events.At(index); }
    int GetUnlockedItemCount() const { return m_unlockedItems.Length(); }

private:
    template <typename Match> int FireMatching(Match match);

    int32_t m_counterA = 0;
    int32_t m_counterB = 0;
    Array<UnlockItem*> m_unlockedItems; // not owning
    SArray<UnlockEvent> m_events;
};

extern const SValueEnum kUnlockEventTypeNames[];
extern const SValueEnum kUnlockItemTypeNames[];
