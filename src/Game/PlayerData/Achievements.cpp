/*
 * Turns reported events into achievement progress, unlocks and a queue of timed notices.
 * BuildAchievements makes the objects from the tables and seeds them from the statistics, so the
 * services have to be set first. ReportAchievementEvent then counts an event in the statistics and
 * hands it to the achievements and to the stat counters that feed the store. An unlock sets the
 * saved flag, saves, tells the store and fires the unlock events, skipping a service that is not
 * set. UpdateAchievementNotifications works through the queue from its front.
 */
#include "Game/PlayerData/Achievements.h"

#include "Game/PlayerData/Statistics.h"
#include "Game/PlayerData/Unlocks.h"

#include <cstdio>

namespace achievements_state
{
AchievementServices s_services;
Array<ZemnaAchievement*> s_achievements;
Array<ZemnaAchievement*> s_statCounters;
int s_queue[ACHIEVEMENT_NOTIFICATION_QUEUE] = {};
int s_queueLength = 0;
// Phase of the front notice: up to 1 it comes in, from 1 to 4 it stands, above 4 it leaves, and at
// 5 it is dropped.
float s_timer = 0.0f;
float s_speed = 4.0f;

// Indexed by achievement id, and part of the store's name for it, so a changed order would unlock
// the wrong achievement there.
const char* const kShortNames[ACHIEVEMENT_COUNT] = {
    "tutorial",      "finishcampaign", "survivor",      "fox",           "panther",        "tiger",
    "creeper",       "kingofeveryhill", "bornleader",   "imperium",      "goliath",        "tankdestroyer100",
    "tankdestroyer250", "tankdestroyer500", "tankdestroyer750", "tankdestroyer1000", "detonator", "metalballs",
    "firecracker",   "rocketeer",      "rammer",        "flyingcarpet",  "industrialspy",  "wareffort",
    "risktaker",     "gambler",        "spotter",       "chameleon",     "turtlecoat",     "freshpaint",
    "builder1",      "builder10",      "builder100",    "upgrade",       "accessorize",    "epic",
    "legendary",     "fulloptions",    "ownallclasses", "setbonusarm",   "setbonusdmg",    "setbonusspd",
    "fullepic",      "fulllegendary",  "level5",        "level10",       "level20",        "level30",
    "level40",       "level50",        "level60",
};

// Indexed by the first column of kStatCounterEvents, so both must keep the same order.
const char* const kStatNames[] = {"kills_online", "kills_from_behind", "kills_all", "koh_wins",
                                  "drills",       "spotted_enemies",   "tanks_built"};

struct CounterRow
{
    int id, notification, event, target;
    bool countsFromZero; // not seeded with the lifetime total
    bool resetByDeath;   // events 7 and 1 start it again
};

// The event-driven achievements in list order; the pattern achievement (id 2) stands at its place.
const CounterRow kCounters[] = {
    {0, 1, 23, 1, false, false},    {1, 2, 24, 1, false, false},    {2, 3, 0, 0, false, true},
    {3, 4, 10, 25, false, false},   {4, 5, 10, 50, false, false},   {5, 6, 10, 100, false, false},
    {6, 7, 11, 25, false, false},   {7, 8, 17, 100, false, false},  {8, 9, 25, 1, false, false},
    {9, 10, 26, 1, false, false},   {10, 11, 12, 1, false, false},  {11, 12, 9, 100, false, false},
    {12, 13, 9, 250, false, false}, {13, 14, 9, 500, false, false}, {14, 15, 9, 750, false, false},
    {15, 16, 9, 1000, false, false}, {16, 17, 30, 1, false, false}, {17, 18, 31, 1, false, false},
    {18, 30, 29, 1, false, false},  {19, 20, 32, 1, false, false},  {20, 21, 33, 1, false, false},
    {26, 27, 34, 5, false, false},  {28, 29, 35, 3, true, true},    {30, 31, 28, 1, false, false},
    {31, 32, 28, 10, false, false}, {32, 33, 28, 100, false, false},
};

// Pairs of an index into kStatNames and the event that raises that stat.
const int kStatCounterEvents[][2] = {{0, 10}, {1, 11}, {2, 9}, {3, 17}, {5, 34}, {6, 28}};
const int kDeathResets[] = {7, 1};

bool InResets(const int32_t* resets, int count, int eventId)
{
    for (int i = 0; i < count; ++i)
        if (resets[i] == eventId)
            return true;
    return false;
}

int32_t LifetimeTotal(int eventId)
{
    const Statistics* stats = s_services.statistics;
    if (!stats || eventId < 0 || eventId >= STAT_EVENT_COUNT)
        return 0;
    // Added in 64 bits so the sum cannot wrap before it is clamped: 2,000,000,000 offline and
    // 1,000,000,000 online give 2,147,483,647.
    const int64_t total = static_cast<int64_t>(stats->statsOffline[eventId]) + stats->statsOnline[eventId];
    return static_cast<int32_t>(total > INT32_MAX ? INT32_MAX : (total < 0 ? 0 : total));
}

// Reads kShortNames without a range check, so callers must have checked that id lies from 0 to
// ACHIEVEMENT_COUNT - 1.
void TellStore(int id)
{
    char storeName[64];
    snprintf(storeName, sizeof(storeName), "korvane_%s", kShortNames[id]);
    if (s_services.store)
        s_services.store->SetAchievement(storeName);
}

void DeleteList(Array<ZemnaAchievement*>& list)
{
    for (int i = 0; i < list.Length(); ++i)
        delete list[i];
    list.Clear();
}

// The lists own their achievements: those still built when the process ends are deleted before the lists
// (constructed after them, so destroyed first).
struct ListsOwner
{
    ~ListsOwner()
    {
        DeleteList(s_achievements);
        DeleteList(s_statCounters);
    }
} s_listsOwner;
} // namespace achievements_state


bool MatchesAchievementEvent(int reported, int expected)
{
    // An expected 4 also accepts 5 and 6, but not the other way round: a reported 4 does not match
    // an expected 5.
    return reported == expected || (expected == 4 && (reported == 5 || reported == 6));
}

const char* GetAchievementShortName(int id) { return id >= 0 && id < ACHIEVEMENT_COUNT ? achievements_state::kShortNames[id] : nullptr; }

const char* GetAchievementStatName(int index) { return index >= 0 && index < 7 ? achievements_state::kStatNames[index] : nullptr; }

void ZemnaAchievement::Unlock()
{
    unlocked = 1;
    // The flag goes into the statistics before saveSettings runs below, so the save can include
    // it.
    if (id >= 0 && id < ACHIEVEMENT_FLAG_COUNT && achievements_state::s_services.statistics)
        achievements_state::s_services.statistics->achUnlocked[id] = true;
    // When the queue is full the notice is lost, but the rest of the unlock goes on.
    if (achievements_state::s_queueLength < ACHIEVEMENT_NOTIFICATION_QUEUE)
        achievements_state::s_queue[achievements_state::s_queueLength++] = notification;
    if (achievements_state::s_services.saveSettings)
        achievements_state::s_services.saveSettings();
    if (id >= 0 && id < ACHIEVEMENT_COUNT)
        achievements_state::TellStore(id);
    if (achievements_state::s_services.unlocks)
        achievements_state::s_services.unlocks->FireAchievementEvents(id);
}

ZemnaA_Counter::ZemnaA_Counter(int id_, int notification_, int event_, int target_, const int* resets, int resetCount)
    : ZemnaAchievement(id_, notification_), target(target_), event(event_)
{
    // Reset events beyond ACHIEVEMENT_MAX_RESET_EVENTS are ignored, so the fixed array cannot
    // overflow.
    for (int i = 0; i < resetCount && i < ACHIEVEMENT_MAX_RESET_EVENTS; ++i)
        resetEvents[resetEventCount++] = resets[i];
}

void ZemnaA_Counter::OnEvent(int eventId)
{
    if (unlocked || count >= target)
        return;
    // Resets come first: an event that is both a reset and the counted one clears the count and
    // adds nothing.
    if (achievements_state::InResets(resetEvents, resetEventCount, eventId))
    {
        count = 0;
        return;
    }
    if (!MatchesAchievementEvent(eventId, event))
        return;
    // The check at the top keeps count below target here, so the increment can meet the target but
    // not step over it. With a target of 25 and a count of 24, the next matching event unlocks.
    if (++count == target)
    {
        Unlock();
        count = 0;
    }
}

ZemnaA_Event_Match::ZemnaA_Event_Match(int id_, int notification_, const int* pattern_, const int* resets,
                                       int resetCount)
    : ZemnaAchievement(id_, notification_)
{
    for (int i = 0; i < ACHIEVEMENT_PATTERN_LENGTH; ++i)
        pattern[i] = pattern_[i];
    for (int i = 0; i < resetCount && i < ACHIEVEMENT_MAX_RESET_EVENTS; ++i)
        resetEvents[resetEventCount++] = resets[i];
}

void ZemnaA_Event_Match::OnEvent(int eventId)
{
    if (unlocked || progress >= ACHIEVEMENT_PATTERN_LENGTH)
        return;
    if (achievements_state::InResets(resetEvents, resetEventCount, eventId))
    {
        progress = 0;
        return;
    }
    const int expected = pattern[progress];
    // A nonzero entry needs the very next event to match, or progress falls to 0; the failing
    // event is not tried again as the pattern's first entry. A 0 entry lets unrelated events pass
    // until the entry after it matches, then both are stepped over. In the survivor pattern, 17
    // events of kind 10 bring progress to 17, an event 3 leaves it there, and the next 10 takes it
    // to 19.
    if (expected != 0)
        progress = MatchesAchievementEvent(eventId, expected) ? progress + 1 : 0;
    else if (progress + 1 < ACHIEVEMENT_PATTERN_LENGTH && MatchesAchievementEvent(eventId, pattern[progress + 1]))
        progress += 2;
    if (progress >= ACHIEVEMENT_PATTERN_LENGTH)
    {
        Unlock();
        progress = 0;
    }
}

// Has no target and never unlocks: it keeps a running total, and id serves as the index of the
// stat's name.
void ZemnaA_StatCounter::OnEvent(int eventId)
{
    if (!MatchesAchievementEvent(eventId, event))
        return;
    // Stops at the largest value, as a further increment would be signed overflow.
    if (count < INT32_MAX)
        ++count;
    if (achievements_state::s_services.store)
        achievements_state::s_services.store->SetStat(achievements_state::kStatNames[id], count);
}

// The struct is copied, so later changes to the caller's own do not arrive here, while the
// services it points to must outlive their use.
void SetAchievementServices(const AchievementServices& services) { achievements_state::s_services = services; }
const AchievementServices& GetAchievementServices() { return achievements_state::s_services; }

void DeleteAchievements()
{
    achievements_state::DeleteList(achievements_state::s_achievements);
    achievements_state::DeleteList(achievements_state::s_statCounters);
}

void BuildAchievements()
{
    // A rebuild starts from empty lists, or each event would be counted by two sets of objects.
    // Pointers taken from GetAchievements before this are dead afterwards.
    DeleteAchievements();
    // "survivor": seventeen kills in network matches, any events, then one more.
    int survivor[ACHIEVEMENT_PATTERN_LENGTH];
    for (int i = 0; i < 17; ++i)
        survivor[i] = 10;
    survivor[17] = 0;
    survivor[18] = 10;
    for (const achievements_state::CounterRow& row : achievements_state::kCounters)
    {
        ZemnaAchievement* made;
        if (row.id == 2)
            made = new ZemnaA_Event_Match(row.id, row.notification, survivor, achievements_state::kDeathResets, 2);
        else
        {
            // A reset count of 0 leaves the counter without reset events, although the array is
            // passed either way.
            ZemnaA_Counter* counter = new ZemnaA_Counter(row.id, row.notification, row.event, row.target,
                                                         achievements_state::kDeathResets, row.resetByDeath ? 2 : 0);
            // Seeding lets earlier play count: with 20 events of kind 10 on record, the row with
            // target 25 needs 5 more. The row with id 28 starts at 0, because its three events
            // must come without a death reset between them.
            counter->count = row.countsFromZero ? 0 : achievements_state::LifetimeTotal(row.event);
            made = counter;
        }
        // Restores the saved state, so an achievement earned before ignores further events.
        if (achievements_state::s_services.statistics)
            made->unlocked = achievements_state::s_services.statistics->achUnlocked[row.id] ? 1 : 0;
        achievements_state::s_achievements.Add(made);
    }
    for (const auto& stat : achievements_state::kStatCounterEvents)
    {
        ZemnaA_StatCounter* counter = new ZemnaA_StatCounter(stat[0], stat[1]);
        counter->count = achievements_state::LifetimeTotal(stat[1]);
        achievements_state::s_statCounters.Add(counter);
    }
    // Notices still waiting are dropped, and the next one starts its phases from the beginning.
    achievements_state::s_queueLength = 0;
    achievements_state::s_timer = 0.0f;
    achievements_state::s_speed = 4.0f;
}

void ReportAchievementEvent(int eventId)
{
    // Counted before the achievements see the event, so the statistics already hold it if an
    // unlock saves them.
    if (achievements_state::s_services.statistics)
        achievements_state::s_services.statistics->CountEvent(eventId);
    for (int i = 0; i < achievements_state::s_achievements.Length(); ++i)
        achievements_state::s_achievements[i]->OnEvent(eventId);
    for (int i = 0; i < achievements_state::s_statCounters.Length(); ++i)
        achievements_state::s_statCounters[i]->OnEvent(eventId);
}

void UnlockAchievement(int id)
{
    if (id < 0 || id >= ACHIEVEMENT_FLAG_COUNT)
        return;
    for (int i = 0; i < achievements_state::s_achievements.Length(); ++i)
        if (achievements_state::s_achievements[i]->id == id)
        {
            achievements_state::s_achievements[i]->Unlock();
            return;
        }
    // Reached for an id that has no built object, such as 21: the same steps as Unlock, but
    // without a notice. A flag already set ends it here, so nothing is saved or fired twice.
    Statistics* stats = achievements_state::s_services.statistics;
    if (!stats || stats->achUnlocked[id])
        return;
    stats->achUnlocked[id] = true;
    if (achievements_state::s_services.saveSettings)
        achievements_state::s_services.saveSettings();
    if (id < ACHIEVEMENT_COUNT)
        achievements_state::TellStore(id);
    if (achievements_state::s_services.unlocks)
        achievements_state::s_services.unlocks->FireAchievementEvents(id);
}

void UpdateAchievementNotifications(float dt, bool noticeShowing)
{
    // The unlocked-item notices of the menu screen come from the unlock events, which grant nothing yet:
    // only the achievement queue is timed here.
    if (achievements_state::s_queueLength == 0 || noticeShowing)
        return;
    if (achievements_state::s_timer < 1.0f)
    {
        // Comes in quickly and slows down: the speed starts at 4 and loses 8 a second, which takes
        // about half a second at short frames. With frames of 0.1 s the timer goes 0.4, 0.72,
        // 0.96, 1.12.
        achievements_state::s_timer += achievements_state::s_speed * dt;
        achievements_state::s_speed -= 8.0f * dt;
        // A long frame could spend the speed before the notice is in: it would then never leave.
        if (achievements_state::s_speed <= 0.0f && achievements_state::s_timer < 1.0f)
            achievements_state::s_timer = 1.0f;
    }
    else if (achievements_state::s_timer > 4.0f)
    {
        // The way in reversed: the speed goes on from what was left there and gains 8 a second, so
        // the notice starts slowly and leaves faster and faster.
        achievements_state::s_timer += achievements_state::s_speed * dt;
        achievements_state::s_speed += 8.0f * dt;
    }
    else
        achievements_state::s_timer += dt;
    if (achievements_state::s_timer >= 5.0f)
    {
        // Moves the remaining entries one place forward, as index 0 is the notice being timed.
        // Timer and speed then restart for the next one.
        for (int i = 1; i < achievements_state::s_queueLength; ++i)
            achievements_state::s_queue[i - 1] = achievements_state::s_queue[i];
        --achievements_state::s_queueLength;
        achievements_state::s_timer = 0.0f;
        achievements_state::s_speed = 4.0f;
    }
}

const Array<ZemnaAchievement*>& GetAchievements() { return achievements_state::s_achievements; }
const Array<ZemnaAchievement*>& GetAchievementStatCounters() { return achievements_state::s_statCounters; }
int GetAchievementNotificationCount() { return achievements_state::s_queueLength; }
// An index outside the queue gives -1, so with an empty queue even index 0 does.
int GetAchievementNotification(int index) { return index >= 0 && index < achievements_state::s_queueLength ? achievements_state::s_queue[index] : -1; }
float GetAchievementNotificationTimer() { return achievements_state::s_timer; }
float GetAchievementNotificationSpeed() { return achievements_state::s_speed; }
