#pragma once
// The achievements: event-driven ones (counters and an event pattern) fed by ReportAchievementEvent, the
// rest unlocked directly by the code that sees the condition (UnlockAchievement), and six counters that
// feed the store's integer statistics. Unlocks are remembered in the statistics' flags, told to the
// store by "korvane_" + the short name, queued for a notification and fire the unlock events tied to them.
#include "SDK/DataStructures/Array.h"

#include <cstdint>

class Statistics;
class UnlocksMgr;

constexpr int ACHIEVEMENT_COUNT = 51;
constexpr int ACHIEVEMENT_NOTIFICATION_QUEUE = 15;
constexpr int ACHIEVEMENT_PATTERN_LENGTH = 19;
constexpr int ACHIEVEMENT_MAX_RESET_EVENTS = 4;

// The store platform's user statistics; none when no store runs.
class AchievementStore
{
public:
    virtual void SetAchievement(const char* storeName) = 0;
    virtual void SetStat(const char* name, int value) = 0;

protected:
    ~AchievementStore() = default;
};

// What the achievements reach outside themselves. Not owned.
struct AchievementServices
{
    Statistics* statistics = nullptr;
    UnlocksMgr* unlocks = nullptr;
    AchievementStore* store = nullptr;
    void (*saveSettings)() = nullptr;
};

class ZemnaAchievement
{
public:
    ZemnaAchievement(int id_, int notification_) : id(id_), notification(notification_) {}
    virtual ~ZemnaAchievement() = default;
    virtual void ResetProgress() {}
    virtual void OnEvent(int eventId) = 0;
    virtual float GetProgress() const { return 0.0f; }
    // Flags it, remembers it, queues its notification, saves, tells the store, fires its unlock events.
    void Unlock();

    int32_t id;
    int32_t notification;
    uint8_t unlocked = 0;
};

class ZemnaA_Counter : public ZemnaAchievement
{
public:
    ZemnaA_Counter(int id_, int notification_, int event_, int target_, const int* resets, int resetCount);
    void ResetProgress() override { count = 0; }
    void OnEvent(int eventId) override;
    float GetProgress() const override { return target > 0 ? static_cast<float>(count) / target : 0.0f; }

    int32_t count = 0;
    int32_t target;
    int32_t event;
    int32_t resetEvents[ACHIEVEMENT_MAX_RESET_EVENTS] = {};
    int32_t resetEventCount = 0;
};

class ZemnaA_Event_Match : public ZemnaAchievement
{
public:
    ZemnaA_Event_Match(int id_, int notification_, const int* pattern_, const int* resets, int resetCount);
    void ResetProgress() override { progress = 0; }
    void OnEvent(int eventId) override;
    float GetProgress() const override { return static_cast<float>(progress) / ACHIEVEMENT_PATTERN_LENGTH; }

    int32_t pattern[ACHIEVEMENT_PATTERN_LENGTH] = {};
    int32_t resetEvents[ACHIEVEMENT_MAX_RESET_EVENTS] = {};
    int32_t resetEventCount = 0;
    int32_t progress = 0;
};

// Its id is a store statistic index.
class ZemnaA_StatCounter : public ZemnaAchievement
{
public:
    ZemnaA_StatCounter(int statIndex, int event_) : ZemnaAchievement(statIndex, -1), event(event_) {}
    void ResetProgress() override { count = 0; }
    void OnEvent(int eventId) override;

    int32_t count = 0;
    int32_t event;
};

// e matches x when equal, or when x is 4 and e is 5 or 6.
bool MatchesAchievementEvent(int reported, int expected);
// The short name of an achievement id (0..50), else null; the store name is "korvane_" + it.
const char* GetAchievementShortName(int id);
// The store statistic names by index 0..6, else null.
const char* GetAchievementStatName(int index);

void SetAchievementServices(const AchievementServices& services);
const AchievementServices& GetAchievementServices();
// Both lists built anew from the statistics' event totals and flags; the notification queue emptied.
void BuildAchievements();
void DeleteAchievements();
// Counts the event in the statistics, then offers it to every achievement and statistic counter.
void ReportAchievementEvent(int eventId);
// Ids outside 0..255 are ignored. An event-driven achievement unlocks through its own path; the others
// set their flag once, save, tell the store and fire their unlock events.
void UnlockAchievement(int id);
// The per-frame tick of the notification queue (frame step seconds; a notice showing holds it).
void UpdateAchievementNotifications(float dt, bool noticeShowing);

const Array<ZemnaAchievement*>& GetAchievements();
const Array<ZemnaAchievement*>& GetAchievementStatCounters();
int GetAchievementNotificationCount();
int GetAchievementNotification(int index);
float GetAchievementNotificationTimer();
float GetAchievementNotificationSpeed();
