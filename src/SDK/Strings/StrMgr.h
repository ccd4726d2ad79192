#pragma once
// Every text the player reads, in one of ten languages. Texts live in named tables (StringTable), loaded
// from "data/localization/<name>"; the first table loaded ("strings", by the game's initialisation) is the
// main table that index lookups use. Unknown identifiers and indices answer "DUMMY", so a missing
// translation shows on screen instead of failing. A language change reloads every loaded table.
// Returned texts stay valid until the next language change, reload or UnloadAll. Main thread only.
#include "SDK/Strings/StringTable.h"

#include <cstdint>

enum Language
{
    LANG_NONE = -1,
    LANG_EN = 0,
    LANG_FR,
    LANG_DE,
    LANG_ES,
    LANG_IT,
    LANG_PT,
    LANG_ZH,
    LANG_JA,
    LANG_KO,
    LANG_RU,
    LANG_COUNT,
};

struct LanguageEntry
{
    const char* code;  // two upper-case letters
    uint8_t breakAnywhere; // first flag: lines may break between any two characters (copied by the fonts)
    uint8_t altFontSet;    // second flag: the alternative font set (labels shift their text vertically)
};

constexpr int STRMGR_MAX_TABLES = 64;

class StrMgr
{
public:
    // Keeps the first two characters of code, upper-cased, as the current code (applied later).
    static void SetLanguageCode(const char* code);
    static const char* GetCurrentLanguageCode();
    // Applies the current code (case-insensitive): a known code different from the current language
    // switches every table to it; an unknown code falls back to English unless English is current.
    // Returns the number applied (0 for an unknown code).
    static int ApplyLanguageCode();
    // Switches every table to the language and reloads it (not for LANG_NONE) when it differs from the
    // current one. Numbers outside LANG_NONE..LANG_COUNT-1 are reported and change nothing (false).
    static bool SetLanguage(int language);
    static int GetLanguage();

    // The table of that exact name, else a new table for the current language loaded from
    // "data/localization/<name>" (not while the language is LANG_NONE). Null when name is null or
    // STRMGR_MAX_TABLES tables exist.
    static StringTable* FindOrLoadTable(const char* name);
    static StringTable* GetStringsTable() { return FindOrLoadTable("strings"); }

    // The text of the first table, in load order, whose identifiers contain id; "DUMMY" otherwise.
    static const char16_t* GetText(const char* id);
    // The index-th text of the main table, "DUMMY" out of range.
    static const char16_t* GetTextByIndex(int index);
    // The index of id in the main table, -1 when absent.
    static int FindId(const char* id);
    // Number of texts of the main table (0 without one).
    static int GetTextCount();

    // "XX" for a negative number or one beyond the table.
    static const char* GetLanguageCode(int language);
    static const LanguageEntry& GetLanguageEntry(int language);

    static void UnloadAll();
    static int GetTableCount();
    static StringTable* GetTable(int index);
    // Deletes every table and returns to the start-up state: code "EN", language LANG_NONE (tests).
    static void Reset();
};
