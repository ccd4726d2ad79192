// The local store layer: user and language from the environment, achievements and statistics in
// two small text files of the user folder, written through the private-file writer.
#include "SDK/utils/StoreGlue.h"

#include "SDK/utils/Debug.h"
#include "SDK/utils/PrivateFile.h"

#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <pwd.h>
#include <set>
#include <string>
#include <unistd.h>

namespace
{
// One language under three names: store is matched in full, code is what callers receive, and
// locale is compared with the first two letters of a setting.
struct StoreLanguageEntry
{
    const char* store;
    const char* code;
    const char* locale; // the locale's language prefix
};

constexpr StoreLanguageEntry kStoreLanguages[] = {
    {"english", "EN", "en"},  {"french", "FR", "fr"},   {"german", "DE", "de"},   {"spanish", "ES", "es"},
    {"italian", "IT", "it"},  {"portuguese", "PT", "pt"}, {"schinese", "ZH", "zh"}, {"japanese", "JA", "ja"},
    {"koreana", "KO", "ko"},  {"russian", "RU", "ru"},
};
// The array takes its length from its entries, so adding a language means changing this number as
// well.
static_assert(sizeof(kStoreLanguages) / sizeof(kStoreLanguages[0]) == 10, "one entry per store language");

constexpr const char* kAchievementsFile = "store_achievements.txt";
constexpr const char* kStatsFile = "store_stats.txt";
constexpr size_t kMaxRecordName = 128;

struct StoreState
{
    // Empty while no folder is set, and then records live in memory only; otherwise it ends in
    // '/', so file names can be appended directly.
    std::string folder;
    std::set<std::string> achievements;
    std::map<std::string, int32_t> stats;
    StoreJoinTarget join = {};
    std::string personaName;
};

// The state is made on first use, so a caller that runs during static initialisation finds it
// ready.
StoreState& StoreGlueState()
{
    static StoreState state;
    return state;
}

// Record names go into line-based files: printable, no spaces, bounded.
bool ValidRecordName(const char* name)
{
    if (!name || !*name || strlen(name) > kMaxRecordName)
        return false;
    // The cast matters: isgraph is undefined for negative values, which bytes above 127 give where
    // char is signed.
    for (const char* c = name; *c; ++c)
        if (!isgraph(static_cast<unsigned char>(*c)))
            return false;
    return true;
}

bool WriteFileAtomically(const std::string& path, const std::string& text)
{
    return WritePrivateFile(path.c_str(), text.data(), text.size());
}

void SaveAchievements()
{
    StoreState& s = StoreGlueState();
    if (s.folder.empty())
        return;
    std::string text;
    for (const std::string& name : s.achievements)
        text += name + "\n";
    if (!WriteFileAtomically(s.folder + kAchievementsFile, text))
        DebugLog("\nstore: cannot write %s%s", s.folder.c_str(), kAchievementsFile);
}

void SaveStats()
{
    StoreState& s = StoreGlueState();
    if (s.folder.empty())
        return;
    std::string text;
    for (const auto& [name, value] : s.stats)
        text += name + " " + std::to_string(value) + "\n";
    if (!WriteFileAtomically(s.folder + kStatsFile, text))
        DebugLog("\nstore: cannot write %s%s", s.folder.c_str(), kStatsFile);
}

// Reads one record file by the user-folder rule: missing is empty; unreadable, or any line that does not
// parse (skipped with a log line), keeps the file aside. A file kept aside for its skipped lines is written
// again at once with the records that did read (save), so that they stay on the disk even when no later
// change saves them (an achievement already set is not saved again) and the game ends without its closing
// save; a file that could not be moved aside is not written over.
template <class TakeLine> void LoadRecordFile(const std::string& path, const char* what, void (*save)(), TakeLine take)
{
    std::string text;
    if (ReadUserFileOrSetAside(path.c_str(), kUserFileMaxBytes, &text) != UserFileRead::Read)
        return;
    int skipped = 0;
    size_t at = 0;
    while (at < text.size())
    {
        size_t end = text.find('\n', at);
        // A last line without a line break still counts; at then lands past the end and stops the
        // loop.
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 1;
        // Accepts files saved with CR LF line ends; a left-over CR would fail the name or number
        // test.
        while (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (!take(line))
        {
            DebugLog("\nstore: skipped %s line '%.64s'", what, line.c_str());
            ++skipped;
        }
    }
    if (skipped == 0)
        return;
    const std::string reason = "has " + std::to_string(skipped) + " line(s) that do not read";
    if (!SetDamagedFileAside(path.c_str(), reason.c_str()).empty())
        save();
}

// Each file has its own save function, so rewriting a damaged achievements file here cannot touch
// the statistics, which are not loaded yet.
void LoadRecords()
{
    StoreState& s = StoreGlueState();
    LoadRecordFile(s.folder + kAchievementsFile, "achievement", SaveAchievements, [&s](const std::string& line) {
        if (!ValidRecordName(line.c_str()))
            return false;
        s.achievements.insert(line);
        return true;
    });
    LoadRecordFile(s.folder + kStatsFile, "statistic", SaveStats, [&s](const std::string& line) {
        // A line is name, one space, number. "kills 42" is taken; "kills" has no space, "kills
        // 42x" leaves text behind the number, and "kills 3000000000" exceeds 32 bits, so those are
        // skipped. A repeated name keeps its last value.
        const size_t space = line.find(' ');
        if (space == std::string::npos)
            return false;
        const std::string name = line.substr(0, space);
        const char* number = line.c_str() + space + 1;
        char* end = nullptr;
        // strtoll sets errno only on failure, so a value left by an earlier call must be cleared
        // first.
        errno = 0;
        const long long value = strtoll(number, &end, 10);
        if (!ValidRecordName(name.c_str()) || end == number || *end != 0 || errno != 0 || value < INT32_MIN ||
            value > INT32_MAX)
            return false;
        s.stats[name] = static_cast<int32_t>(value);
        return true;
    });
}

// The store language: KORVANE_LANG (a store language name or a two-letter code), else the locale.
std::string CurrentStoreLanguage()
{
    const char* chosen = getenv("KORVANE_LANG");
    if (!chosen || !*chosen)
    {
        // The locale variables in their usual order of precedence: LC_ALL overrides LC_MESSAGES,
        // which overrides LANG.
        const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
        for (const char* n : names)
        {
            const char* v = getenv(n);
            if (v && *v)
            {
                chosen = v;
                break;
            }
        }
    }
    if (!chosen || !*chosen)
        return "english";
    for (const StoreLanguageEntry& e : kStoreLanguages)
        if (strcmp(chosen, e.store) == 0)
            return e.store;
    // A code ("FR") or a locale ("fr_FR.UTF-8"): its first two letters, in either case.
    if (isalpha(static_cast<unsigned char>(chosen[0])) && isalpha(static_cast<unsigned char>(chosen[1])) &&
        !isalpha(static_cast<unsigned char>(chosen[2])))
    {
        // Exactly two leading letters pass the test above: "fr_FR.UTF-8" and "FR" both give "fr"
        // and so french, while a longer unknown word such as "klingon" skips this. The && chain
        // stops at the terminator, so shorter strings are not read past their end.
        char prefix[3] = {static_cast<char>(tolower(static_cast<unsigned char>(chosen[0]))),
                          static_cast<char>(tolower(static_cast<unsigned char>(chosen[1]))), 0};
        for (const StoreLanguageEntry& e : kStoreLanguages)
            if (strcmp(prefix, e.locale) == 0)
                return e.store;
    }
    // An unknown language goes out unchanged; MapStoreLanguage later turns it into EN.
    return chosen;
}
}

uint32_t GetStoreUserId()
{
    const char* text = getenv("KORVANE_USER_ID");
    if (!text || !*text)
        return 1;
    char* end = nullptr;
    errno = 0;
    unsigned long long value = strtoull(text, &end, 10);
    // strtoull accepts a minus sign and wraps the value, hence the test for '-'. Text after the
    // digits, 0 and values above 32 bits fall back to 1 as well.
    if (*end != 0 || errno != 0 || value > UINT32_MAX || text[0] == '-' || value == 0)
    {
        DebugLog("\nstore: KORVANE_USER_ID '%.32s' is not an account number, using 1", text);
        return 1;
    }
    return static_cast<uint32_t>(value);
}

// The text belongs to the shared state, so the pointer holds only until the next call or
// ResetStoreGlue. The environment wins over the account name of the running user; with neither,
// the result is an empty string.
const char* GetStorePersonaName()
{
    StoreState& s = StoreGlueState();
    const char* name = getenv("KORVANE_USER_NAME");
    if (name && *name)
        s.personaName = name;
    else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_name && *pw->pw_name)
        s.personaName = pw->pw_name;
    else
        s.personaName.clear();
    return s.personaName.c_str();
}

const char* MapStoreLanguage(const char* storeLanguage)
{
    if (storeLanguage)
        for (const StoreLanguageEntry& e : kStoreLanguages)
            if (strcmp(storeLanguage, e.store) == 0)
                return e.code;
    return "EN";
}

const char* GetStoreLanguageCode()
{
    std::string language = CurrentStoreLanguage();
    // The result points to a string literal, not into the local string, so it outlives this call.
    return MapStoreLanguage(language.c_str());
}

void SetStoreAchievement(const char* name)
{
    if (!ValidRecordName(name))
    {
        DebugLog("\nstore: bad achievement name");
        return;
    }
    // insert reports whether the name was new, so setting an achievement again causes no file
    // write.
    if (StoreGlueState().achievements.insert(name).second)
        SaveAchievements();
}

void SetStoreStat(const char* name, int32_t value)
{
    if (!ValidRecordName(name))
    {
        DebugLog("\nstore: bad statistic name");
        return;
    }
    StoreGlueState().stats[name] = value;
    // Every call rewrites the file, even when the value is unchanged.
    SaveStats();
}

bool IsStoreAchievementSet(const char* name) { return name && StoreGlueState().achievements.count(name) != 0; }

bool GetStoreStat(const char* name, int32_t* value)
{
    if (!name)
        return false;
    auto it = StoreGlueState().stats.find(name);
    if (it == StoreGlueState().stats.end())
        return false;
    if (value)
        *value = it->second;
    return true;
}

void SetStoreFolder(const char* folder)
{
    StoreState& s = StoreGlueState();
    // Records of the previous folder, or those set with none, are dropped before loading so that
    // they do not mix with the new folder's.
    s.achievements.clear();
    s.stats.clear();
    s.folder = folder ? folder : "";
    if (!s.folder.empty() && s.folder.back() != '/')
        s.folder += '/';
    if (!s.folder.empty())
        LoadRecords();
}

void ParseServerAddress(const char* text)
{
    if (!text)
        return;
    char copy[512];
    // A cut address would be another server.
    if (strlen(text) >= sizeof(copy))
    {
        DebugLog("\nstore: a server address of %zu characters is refused", strlen(text));
        return;
    }
    snprintf(copy, sizeof(copy), "%s", text);
    StoreJoinTarget& join = StoreGlueState().join;
    char* colon = strrchr(copy, ':');
    if (!colon)
    {
        join.port = 0;
        return;
    }
    *colon = 0;
    // inet_addr takes dotted numbers, not host names, and returns network byte order, while the
    // port stays in host order.
    join.address = inet_addr(copy);
    join.port = static_cast<uint32_t>(strtoul(colon + 1, nullptr, 10));
}

void OnStoreJoinRequested(const char*) {}
void OnStoreServerChangeRequested(const char* server) { ParseServerAddress(server); }
const StoreJoinTarget& GetStoreJoinTarget() { return StoreGlueState().join; }
void RegisterStoreCallbacks() { StoreGlueState().join = StoreJoinTarget{}; }

void ShutdownStore()
{
    SaveAchievements();
    SaveStats();
}

// Clears the folder too, so later records stay in memory until SetStoreFolder runs again; files on
// disk are untouched.
void ResetStoreGlue() { StoreGlueState() = StoreState{}; }
