#pragma once
// The player's progress numbers (a cache of the game server's profile, used when no profile is loaded),
// the offline and online event counters, the achievement flags, and the per-build statistics: one
// Weapon_Stats per tank build, keyed by the build's game-server object id. The XML part is saved inside
// the settings file; the per-build list is saved on its own in "stats.bin" with the inventory's cache.
#include "SDK/DataStructures/SArray.h"
#include "SDK/serializer/Serializable.h"
#include "SDK/serializer/XmlSerializable.h"

#include <cstdint>

constexpr int STAT_EVENT_COUNT = 256;
constexpr int ACHIEVEMENT_FLAG_COUNT = 256;
// The longest stat text: 20 numbers, the widest an int32 or a %.1f float of one can print, and blanks.
constexpr int WEAPON_STATS_TEXT_MAX = 512;

class Weapon_Stats : public Serializable
{
public:
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "Weapon_Stats"; }
    Serializable* CreateInstance() override { return new Weapon_Stats(); }

    // Every described field from other; the changed flag stays as it is.
    void CopyCounters(const Weapon_Stats& other);

    uint8_t changed = 0;
    int32_t id = 0;
    int32_t shotsFired = 0, shotsFiredOnline = 0;
    int32_t shotsHit = 0, shotsHitOnline = 0;
    int32_t tanksKilled = 0, tanksKilledOnline = 0;
    float distanceMoved = 0.0f, distanceMovedOnline = 0.0f;
    int32_t deaths = 0, deathsOnline = 0;
    int32_t avrageSpeed = 0, avrageSpeedOnline = 0;
    int32_t damageDone = 0, damageDoneOnline = 0;
    int32_t damageReceived = 0, damageReceivedOnline = 0;
    float usedTime = 0.0f;
    int32_t onlineWins = 0;
    int32_t onlineGames = 0;
};

// The record of "stats.bin".
class StatisticsDiskSave : public Serializable
{
public:
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "StatisticsDiskSave"; }
    Serializable* CreateInstance() override { return new StatisticsDiskSave(); }
    ~StatisticsDiskSave() override = default;

    SArray<Weapon_Stats> m_stats;
};

// What the statistics ask of the running game. The game fills it from the running game mode, the options
// and the frame clock; tests drive it.
struct StatisticsContext
{
    bool networkHost = false;     // the running mode hosts a network match
    bool networkClient = false;   // the running mode is a guest of a network match
    bool suspended = false;       // the hangar's flag that suspends the per-build counters
    bool useMetricSystem = false; // the option "use_metric_system"
    float fixedFrameStep = 0.0f;  // seconds
};

// The game server's player record as the statistics read it.
struct StatisticsProfileRecord
{
    int32_t xp = 0;
    int32_t neededXp = 0;
    int32_t level = 0;
    int32_t currencyA = 0;
    int32_t currencyB = 0;
    int32_t matchesWon = 0;
    int32_t matchesLost = 0;
};

class Statistics : public XmlSerializable
{
public:
    Statistics();
    ~Statistics() override;
    Statistics(const Statistics&) = delete;
    Statistics& operator=(const Statistics&) = delete;

    void DescribeXmlFields() override;
    // The defaults; neededXpPointForLevelup and the per-build list stay as they are.
    virtual void SetDefaults();
    // Counts an event (0..255; others are not counted) online in a network match, else offline.
    virtual void CountEvent(int eventIndex);

    // Takes the progress numbers from a loaded player record (null: none); the caller saves the settings.
    void OnPlayerProfile(const StatisticsProfileRecord* record);
    // Test-client values first, then the record's, then the cached ones. The xp and needed-xp getters
    // cache the record's value.
    int32_t GetPlayerLevel(const StatisticsProfileRecord* record) const;
    int32_t GetPlayerMMR(const StatisticsProfileRecord* record) const;
    int32_t GetXpPoints(const StatisticsProfileRecord* record);
    int32_t GetNeededXpForLevelUp(const StatisticsProfileRecord* record);

    Weapon_Stats* FindWeaponStats(int32_t id);
    int GetWeaponStatsCount() const { return m_weaponStats.Length(); }
    Weapon_Stats* GetWeaponStats(int index) { return m_weaponStats.At(index); }
    void ClearWeaponStats() { m_weaponStats.Clear(); }

    // Reads a build's stat text (at most length bytes; null: none) into the entry with the id, or a new
    // entry. Decimal fields keep their whole part. Missing or bad numbers leave the rest as they were.
    void ParseWeaponStats(const char* text, int length, int32_t id);
    // The stat text of the entry with the id into out (capacity bytes); "none" when the list is empty;
    // unchanged when no entry has the id. False when out was left unchanged.
    bool FormatWeaponStats(char* out, int capacity, int32_t id);
    // Clears each changed entry's flag and hands its id and stat text to the poster, in list order.
    using PostWeaponStats = void (*)(void* user, int32_t id, const char* text);
    int SendChangedWeaponStats(PostWeaponStats post, void* user);

    // "stats.bin" in the user folder, written aside and renamed. False when it could not be written.
    bool SaveStatsFile();
    // Reads "stats.bin" over the list's first entries (growing the list). False when the file is missing or
    // did not read whole. A file that cannot be read, does not parse or has a key unknown or missing is
    // kept aside as "stats.bin.bad" (older copies numbered) after what was read is taken, so that the next
    // save cannot hide it.
    bool LoadStatsFile();

    void AddWeaponShot(int32_t id);
    void AddWeaponHit(int32_t id);
    void AddWeaponKill(int32_t id);
    void AddWeaponDeath(int32_t id);
    void AddWeaponDistance(int32_t id, float distance);
    void AddWeaponSpeed(int32_t id, int speedMetresPerSecond);
    void AddWeaponDamageDone(int32_t id, int damage);
    void AddWeaponDamageReceived(int32_t id, int damage);
    void AddWeaponUsedTime(int32_t id);
    void AddOnlineGame(int32_t id);
    void AddOnlineWin(int32_t id);

    StatisticsContext context;

    int32_t xpPoints = 0;
    int32_t techPoints = 500;
    int32_t playerLevel = 1;
    int32_t playerMMR = 1500;
    int32_t dominationPoints = 0;
    int32_t neededXpPointForLevelup = 0;
    int32_t statsOffline[STAT_EVENT_COUNT] = {};
    int32_t statsOnline[STAT_EVENT_COUNT] = {};
    bool achUnlocked[ACHIEVEMENT_FLAG_COUNT] = {};

private:
    // The entry the per-build counters change, or null when none has the id or the counters are suspended.
    Weapon_Stats* CountingEntry(int32_t id);

    SArray<Weapon_Stats> m_weaponStats;
};

// The file name of the per-build statistics in the user folder.
extern const char* const StatsFileName;
