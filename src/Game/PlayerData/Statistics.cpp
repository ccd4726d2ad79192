/*
 * Keeps the player's progress numbers and one set of combat counters per tank build. Game code
 * reports shots, hits, distance and the like through the Add methods, which look the build up
 * through CountingEntry, and that marks the entry as changed. SendChangedWeaponStats later turns
 * marked entries into text for a poster, and ParseWeaponStats reads text of the same field order
 * back in. SaveStatsFile and LoadStatsFile move the list to and from disk through a temporary
 * StatisticsDiskSave record. The context member must be filled before counting, since it picks the
 * online or offline field, the speed unit and whether counting is suspended.
 */
#include "Game/PlayerData/Statistics.h"

#include "Game/PlayerData/TestUserInfo.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/PrivateFile.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

// A const object at namespace scope is private to its source file by default; the extern
// declaration in the header is what lets other files link to this one.
const char* const StatsFileName = "stats.bin";

// The quoted names are the keys in the saved text, so changing one makes LoadStatsFile meet an
// unknown and a missing key in existing files and set them aside. The changed flag is not listed
// and so is not saved.
void Weapon_Stats::DescribeFields(SValueList& list)
{
    list.Add(TYPE_INT_S32, &id, "id");
    list.Add(TYPE_INT_S32, &shotsFired, "shotsFired");
    list.Add(TYPE_INT_S32, &shotsFiredOnline, "shotsFired_Online");
    list.Add(TYPE_INT_S32, &shotsHit, "shotsHit");
    list.Add(TYPE_INT_S32, &shotsHitOnline, "shotsHit_Online");
    list.Add(TYPE_INT_S32, &tanksKilled, "tanksKilled");
    list.Add(TYPE_INT_S32, &tanksKilledOnline, "tanksKilled_Online");
    list.Add(TYPE_FLOAT, &distanceMoved, "distanceMoved");
    list.Add(TYPE_FLOAT, &distanceMovedOnline, "distanceMoved_Online");
    list.Add(TYPE_INT_S32, &deaths, "deaths");
    list.Add(TYPE_INT_S32, &deathsOnline, "deaths_online");
    list.Add(TYPE_INT_S32, &avrageSpeed, "avrageSpeed");
    list.Add(TYPE_INT_S32, &avrageSpeedOnline, "avrageSpeed_Online");
    list.Add(TYPE_INT_S32, &damageDone, "damageDone");
    list.Add(TYPE_INT_S32, &damageDoneOnline, "damageDone_Online");
    list.Add(TYPE_INT_S32, &damageReceived, "damageReceived");
    list.Add(TYPE_INT_S32, &damageReceivedOnline, "damageReceived_Online");
    list.Add(TYPE_FLOAT, &usedTime, "usedTime");
    list.Add(TYPE_INT_S32, &onlineWins, "onlineWins");
    list.Add(TYPE_INT_S32, &onlineGames, "onlineGames");
}

void Weapon_Stats::CopyCounters(const Weapon_Stats& other)
{
    // The assignment below copies the whole object, flag included, so the flag is held here and
    // put back afterwards.
    const uint8_t keep = changed;
    *this = other;
    changed = keep;
}

void StatisticsDiskSave::DescribeFields(SValueList& list) { list.Add(TYPE_ARRAY, &m_stats, "m_stats"); }

// During construction this virtual call runs the Statistics version, even when a derived class
// overrides SetDefaults.
Statistics::Statistics() { SetDefaults(); }

Statistics::~Statistics() { m_weaponStats.Clear(); }

// Only the progress numbers, event tables and achievement flags are described here; the per-build
// list goes through SaveStatsFile instead.
void Statistics::DescribeXmlFields()
{
    AddXmlInt("xpPoints", &xpPoints);
    AddXmlInt("techPoints", &techPoints);
    AddXmlInt("playerLevel", &playerLevel);
    AddXmlInt("playerMMR", &playerMMR);
    AddXmlInt("dominationPoints", &dominationPoints);
    AddXmlInt("neededXpPointForLevelup", &neededXpPointForLevelup);
    AddXmlIntArray("stats_offline", statsOffline, STAT_EVENT_COUNT);
    AddXmlIntArray("stats_online", statsOnline, STAT_EVENT_COUNT);
    AddXmlBoolArray("achUnlocked", achUnlocked, ACHIEVEMENT_FLAG_COUNT);
}

void Statistics::SetDefaults()
{
    xpPoints = 0;
    techPoints = 500;
    playerLevel = 1;
    playerMMR = 1500;
    dominationPoints = 0;
    memset(statsOffline, 0, sizeof(statsOffline));
    memset(statsOnline, 0, sizeof(statsOnline));
    memset(achUnlocked, 0, sizeof(achUnlocked));
}

// Adds one to a single slot, for example event 7 in a hosted match raises statsOnline[7]. A slot
// that has reached INT32_MAX stays there instead of wrapping to a negative number.
void Statistics::CountEvent(int eventIndex)
{
    if (eventIndex < 0 || eventIndex >= STAT_EVENT_COUNT)
        return;
    // Host and guest both count as online here.
    int32_t* table = (context.networkHost || context.networkClient) ? statsOnline : statsOffline;
    if (table[eventIndex] < INT32_MAX)
        ++table[eventIndex];
}

// Overwrites the cached numbers, so that they can still be shown when no record is at hand. The
// cached playerMMR is left alone, because GetPlayerMMR works the rating out from the record's wins
// and losses.
void Statistics::OnPlayerProfile(const StatisticsProfileRecord* record)
{
    if (!record)
        return;
    xpPoints = record->xp;
    neededXpPointForLevelup = record->neededXp;
    techPoints = record->currencyA;
    // Levels start at 1, so a record with level 0 is cached as level 1.
    playerLevel = record->level == 0 ? 1 : record->level;
    dominationPoints = record->currencyB;
}

int32_t Statistics::GetPlayerLevel(const StatisticsProfileRecord* record) const
{
    if (GetTestUserInfo().active)
        return GetTestUserInfo().level;
    return record ? record->level : playerLevel;
}

// The rating is derived from the record and not cached. With 10 wins and 4 losses it is (10 - 4 +
// 150) * 10 = 1560, and with no matches it is 1500, the same as the default.
int32_t Statistics::GetPlayerMMR(const StatisticsProfileRecord* record) const
{
    if (GetTestUserInfo().active)
        return GetTestUserInfo().mmr;
    if (!record)
        return playerMMR;
    // 64-bit so that a hostile record cannot overflow; the result is kept in the int range.
    const int64_t mmr = (static_cast<int64_t>(record->matchesWon) - record->matchesLost + 150) * 10;
    return static_cast<int32_t>(mmr > INT32_MAX ? INT32_MAX : (mmr < INT32_MIN ? INT32_MIN : mmr));
}

// Not const, because a given record also refreshes the cache; a later call with null then returns
// the last value seen.
int32_t Statistics::GetXpPoints(const StatisticsProfileRecord* record)
{
    if (record)
        xpPoints = record->xp;
    return xpPoints;
}

int32_t Statistics::GetNeededXpForLevelUp(const StatisticsProfileRecord* record)
{
    if (record)
        neededXpPointForLevelup = record->neededXp;
    return neededXpPointForLevelup;
}

// Linear search that skips empty slots and returns the first match, so with duplicate ids only the
// earliest entry is found.
Weapon_Stats* Statistics::FindWeaponStats(int32_t id)
{
    for (int i = 0; i < m_weaponStats.Length(); ++i)
        if (Weapon_Stats* entry = m_weaponStats.At(i); entry && entry->id == id)
            return entry;
    return nullptr;
}

namespace statistics_text
{
// Reads one number at *pos (blanks first): an optional sign, digits, and a decimal part that is dropped.
// Values beyond the int range are held at its ends. False when no digit stands there.
bool ReadWhole(const char* text, int length, int* pos, int32_t* out)
{
    // Works on a copy of the position, so a failed read leaves *pos where it was.
    int i = *pos;
    while (i < length && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < length && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    // A sign without a digit after it fails here too.
    if (i >= length || text[i] < '0' || text[i] > '9')
        return false;
    int64_t value = 0;
    while (i < length && text[i] >= '0' && text[i] <= '9')
    {
        // Once the value has passed INT32_MAX further digits are skipped but not added, which
        // keeps it far inside 64 bits however long the number is.
        if (value <= INT32_MAX)
            value = value * 10 + (text[i] - '0');
        ++i;
    }
    // The fraction is stepped over so that the next read starts behind it: "12.7" gives 12 and
    // "-3.9" gives -3.
    if (i < length && text[i] == '.')
    {
        ++i;
        while (i < length && text[i] >= '0' && text[i] <= '9')
            ++i;
    }
    if (negative)
        value = -value;
    *out = static_cast<int32_t>(value > INT32_MAX ? INT32_MAX : (value < INT32_MIN ? INT32_MIN : value));
    *pos = i;
    return true;
}
}

// Reads blank-separated numbers in the order FormatWeaponStats prints them: the id, six counters,
// two distances, eight counters, the used time, then online wins and games. Each field is stored
// as soon as it is read, so the text "7 10 4" sets the id to 7, shotsFired to 10 and
// shotsFiredOnline to 4 and leaves the other fields alone.
void Statistics::ParseWeaponStats(const char* text, int length, int32_t id)
{
    if (!text)
    {
        // With no text the build still gets an entry of zeros, because CountingEntry counts only
        // for builds that are in the list. An existing entry is not reset.
        if (!FindWeaponStats(id))
        {
            Weapon_Stats* entry = new Weapon_Stats();
            entry->id = id;
            m_weaponStats.PushItem(entry);
        }
        return;
    }
    // The text ends at length or at a terminator, whichever comes first, so it need not be
    // terminated within length.
    int bounded = 0;
    while (bounded < length && text[bounded] != '\0')
        ++bounded;
    int pos = 0;
    int32_t first = 0;
    // The id is read before any entry is looked up or made, so a text such as "none" adds nothing
    // to the list.
    if (!statistics_text::ReadWhole(text, bounded, &pos, &first))
        return; // nothing a build could be keyed by
    // The lookup uses the caller's id, but the entry then takes the id in the text. If the two
    // differ, later lookups find the entry under the number from the text.
    Weapon_Stats* entry = FindWeaponStats(id);
    if (!entry)
    {
        entry = new Weapon_Stats();
        m_weaponStats.PushItem(entry);
    }
    entry->id = first;
    // The counters are split into two groups because the two distances stand between them in the
    // text. The order in both arrays has to follow the format string in FormatWeaponStats.
    int32_t* ints[] = {&entry->shotsFired,    &entry->shotsFiredOnline,  &entry->shotsHit,
                       &entry->shotsHitOnline, &entry->tanksKilled,      &entry->tanksKilledOnline};
    int32_t* laterInts[] = {&entry->deaths,       &entry->deathsOnline,       &entry->avrageSpeed,
                            &entry->avrageSpeedOnline, &entry->damageDone,    &entry->damageDoneOnline,
                            &entry->damageReceived, &entry->damageReceivedOnline};
    int32_t value = 0;
    for (int32_t* field : ints)
    {
        if (!statistics_text::ReadWhole(text, bounded, &pos, &value))
            return;
        *field = value;
    }
    for (float* field : {&entry->distanceMoved, &entry->distanceMovedOnline})
    {
        if (!statistics_text::ReadWhole(text, bounded, &pos, &value))
            return;
        *field = static_cast<float>(value);
    }
    for (int32_t* field : laterInts)
    {
        if (!statistics_text::ReadWhole(text, bounded, &pos, &value))
            return;
        *field = value;
    }
    if (!statistics_text::ReadWhole(text, bounded, &pos, &value))
        return;
    entry->usedTime = static_cast<float>(value);
    for (int32_t* field : {&entry->onlineWins, &entry->onlineGames})
    {
        if (!statistics_text::ReadWhole(text, bounded, &pos, &value))
            return;
        *field = value;
    }
}

// The entry's numbers go out in the order ParseWeaponStats expects, so a field added or moved here
// must change there as well. snprintf cuts a text that does not fit in capacity and the result is
// still true, so callers should pass a buffer of WEAPON_STATS_TEXT_MAX bytes.
bool Statistics::FormatWeaponStats(char* out, int capacity, int32_t id)
{
    if (!out || capacity <= 0)
        return false;
    if (m_weaponStats.IsEmpty())
    {
        snprintf(out, static_cast<size_t>(capacity), "none");
        return true;
    }
    const Weapon_Stats* e = FindWeaponStats(id);
    if (!e)
        return false;
    // Non-finite floats would print as words the server cannot read.
    auto finite = [](float v) { return std::isfinite(v) ? static_cast<double>(v) : 0.0; };
    // The float fields keep one decimal, so 12.34 is printed as 12.3, and ParseWeaponStats reads
    // that back as 12.
    snprintf(out, static_cast<size_t>(capacity), "%d %d %d %d %d %d %d %.1f %.1f %d %d %d %d %d %d %d %d %.1f %d %d",
             e->id, e->shotsFired, e->shotsFiredOnline, e->shotsHit, e->shotsHitOnline, e->tanksKilled,
             e->tanksKilledOnline, finite(e->distanceMoved), finite(e->distanceMovedOnline), e->deaths,
             e->deathsOnline, e->avrageSpeed, e->avrageSpeedOnline, e->damageDone, e->damageDoneOnline,
             e->damageReceived, e->damageReceivedOnline, finite(e->usedTime), e->onlineWins, e->onlineGames);
    return true;
}

// Returns the number of changed entries that were formatted, which is also counted when post is
// null.
int Statistics::SendChangedWeaponStats(PostWeaponStats post, void* user)
{
    int sent = 0;
    char text[WEAPON_STATS_TEXT_MAX];
    for (int i = 0; i < m_weaponStats.Length(); ++i)
    {
        Weapon_Stats* entry = m_weaponStats.At(i);
        if (!entry || !entry->changed)
            continue;
        // The flag is cleared before the poster runs, so anything counted from inside the poster
        // marks the entry again and goes out with the next call.
        entry->changed = 0;
        if (!FormatWeaponStats(text, sizeof(text), entry->id))
            continue;
        if (post)
            post(user, entry->id, text);
        ++sent;
    }
    return sent;
}

// The record gets its own copies, so the live list and the temporary record never share an entry
// and deleting the record cannot touch the counters in use. Empty slots are left out.
bool Statistics::SaveStatsFile()
{
    StatisticsDiskSave* save = new StatisticsDiskSave();
    for (int i = 0; i < m_weaponStats.Length(); ++i)
    {
        if (const Weapon_Stats* entry = m_weaponStats.At(i))
        {
            Weapon_Stats* copy = new Weapon_Stats();
            copy->CopyCounters(*entry);
            // CopyCounters leaves this flag alone.
            copy->changed = 0;
            save->m_stats.PushItem(copy);
        }
    }
    const bool written = SaveSerializableText(save, StatsFileName, 0);
    delete save;
    return written;
}

// Entries are matched by position and not by id: a file of three entries read over a list of five
// replaces the first three, ids included, and leaves the last two.
bool Statistics::LoadStatsFile()
{
    const std::string path = std::string(FileSystem::GetUserFolder()) + StatsFileName;
    std::string bytes;
    // Any outcome other than a full read returns before the list is touched.
    if (ReadUserFileOrSetAside(path.c_str(), kUserFileMaxBytes, &bytes) != UserFileRead::Read)
        return false;
    StatisticsDiskSave* save = new StatisticsDiskSave();
    TextReadReport report;
    const bool parsed = LoadSerializableTextBytes(save, bytes.data(), static_cast<int>(bytes.size()), &report);
    // Growing the list first guarantees an entry at each index the copy loop writes to. The
    // changed flags of existing entries survive the copy.
    while (m_weaponStats.Length() < save->m_stats.Length())
        m_weaponStats.PushItem(new Weapon_Stats());
    for (int i = 0; i < save->m_stats.Length(); ++i)
        if (const Weapon_Stats* from = save->m_stats.At(i))
        {
            Weapon_Stats* to = m_weaponStats.At(i);
            to->CopyCounters(*from);
            // A total that is not a number could never be written back or sent.
            for (float* total : {&to->distanceMoved, &to->distanceMovedOnline, &to->usedTime})
                if (!std::isfinite(*total))
                    *total = 0.0f;
        }
    // The report is a separate object, so it can still be used once the record is gone.
    delete save;
    const bool whole = parsed && report.Whole();
    if (!whole)
    {
        // What was read is taken; the file as it was is kept so that the next save cannot hide it.
        std::string why = !parsed ? "does not parse" : "does not read whole";
        if (report.unknownKeys || report.missingKeys)
            why += " (" + std::to_string(report.unknownKeys) + " unknown and " + std::to_string(report.missingKeys) +
                   " missing keys)";
        SetDamagedFileAside(path.c_str(), why.c_str());
    }
    return whole;
}

// Each Add method gets its entry here, so the suspend check and the changed mark are kept in one
// place. The mark is set before the amount is added, so even an amount of 0 causes the entry to be
// sent.
Weapon_Stats* Statistics::CountingEntry(int32_t id)
{
    if (context.suspended)
        return nullptr;
    Weapon_Stats* entry = FindWeaponStats(id);
    if (entry)
        entry->changed = 1;
    return entry;
}

namespace statistics_count
{
// The sum is formed in 64 bits and then held at the ends of the int range: 2147483640 plus 10
// gives 2147483647. A negative amount lowers the field.
void AddInt(int32_t* field, int64_t amount)
{
    const int64_t sum = static_cast<int64_t>(*field) + amount;
    *field = static_cast<int32_t>(sum > INT32_MAX ? INT32_MAX : (sum < INT32_MIN ? INT32_MIN : sum));
}
}

// A build without an entry, or suspended counting, makes this a no-op. The same holds for the
// other Add methods.
void Statistics::AddWeaponShot(int32_t id)
{
    if (Weapon_Stats* e = CountingEntry(id))
        statistics_count::AddInt(context.networkClient ? &e->shotsFiredOnline : &e->shotsFired, 1);
}

void Statistics::AddWeaponHit(int32_t id)
{
    if (Weapon_Stats* e = CountingEntry(id))
        statistics_count::AddInt(context.networkClient ? &e->shotsHitOnline : &e->shotsHit, 1);
}

void Statistics::AddWeaponKill(int32_t id)
{
    if (Weapon_Stats* e = CountingEntry(id))
        statistics_count::AddInt(context.networkClient ? &e->tanksKilledOnline : &e->tanksKilled, 1);
}

void Statistics::AddWeaponDeath(int32_t id)
{
    if (Weapon_Stats* e = CountingEntry(id))
        statistics_count::AddInt(context.networkClient ? &e->deathsOnline : &e->deaths, 1);
}

void Statistics::AddWeaponDistance(int32_t id, float distance)
{
    if (!std::isfinite(distance))
        return; // one bad sample would spoil the total for good
    if (Weapon_Stats* e = CountingEntry(id))
        (context.networkClient ? e->distanceMovedOnline : e->distanceMoved) += distance;
}

// Keeps a running figure in km/h or mph that weighs the newest sample as much as all earlier ones
// together. In metric units 10 m/s gives 36, and a following 20 m/s gives (72 + 36) / 2 = 54.
void Statistics::AddWeaponSpeed(int32_t id, int speedMetresPerSecond)
{
    const double converted = speedMetresPerSecond * (context.useMetricSystem ? 3.6 : 2.23694);
    const int64_t value = static_cast<int64_t>(converted);
    // Whole speeds of 1 m/s convert to 3 km/h or 2 mph and pass; standing still and negative
    // speeds are dropped before the entry is marked.
    if (value < 2)
        return;
    Weapon_Stats* e = CountingEntry(id);
    if (!e)
        return;
    int32_t& field = context.networkClient ? e->avrageSpeedOnline : e->avrageSpeed;
    // A field of 0 means no sample yet, so the first value is taken whole rather than halved.
    const int64_t next = field <= 0 ? value : (value + field) / 2;
    field = static_cast<int32_t>(next > INT32_MAX ? INT32_MAX : next);
}

void Statistics::AddWeaponDamageDone(int32_t id, int damage)
{
    if (Weapon_Stats* e = CountingEntry(id))
        statistics_count::AddInt(context.networkClient ? &e->damageDoneOnline : &e->damageDone, damage);
}

void Statistics::AddWeaponDamageReceived(int32_t id, int damage)
{
    if (Weapon_Stats* e = CountingEntry(id))
        statistics_count::AddInt(context.networkClient ? &e->damageReceivedOnline : &e->damageReceived, damage);
}

// Adds one fixed step per call, so it has to be called once per step for the total to be in
// seconds.
void Statistics::AddWeaponUsedTime(int32_t id)
{
    if (Weapon_Stats* e = CountingEntry(id))
        e->usedTime += context.fixedFrameStep;
}

void Statistics::AddOnlineGame(int32_t id)
{
    if (Weapon_Stats* e = CountingEntry(id))
        statistics_count::AddInt(&e->onlineGames, 1);
}

// A win also counts as a game played, so calling AddOnlineGame for the same match would count that
// match twice.
void Statistics::AddOnlineWin(int32_t id)
{
    if (Weapon_Stats* e = CountingEntry(id))
    {
        statistics_count::AddInt(&e->onlineWins, 1);
        statistics_count::AddInt(&e->onlineGames, 1);
    }
}
