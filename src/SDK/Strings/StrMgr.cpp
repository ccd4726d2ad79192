/*
 * Keeps the current language and the list of string tables, and answers text lookups from them. A
 * language is chosen either directly by number or in two steps, where SetLanguageCode only stores
 * the letters and ApplyLanguageCode resolves them. Both ways end in StrMgrSwitchTables, which
 * moves every registered table to the new language. Lookups by id search the tables in the order
 * they were added, while lookups by index use the first table alone.
 */
#include "SDK/Strings/StrMgr.h"

#include "SDK/utils/Debug.h"

#include <cctype>
#include <cstring>
#include <strings.h>

namespace
{
// Indexed directly by language number, so the rows must stay in the order of the LANG_ constants.
const LanguageEntry g_languages[LANG_COUNT] = {
    {"EN", 0, 0}, {"FR", 0, 0}, {"DE", 0, 0}, {"ES", 0, 0}, {"IT", 0, 0},
    {"PT", 0, 0}, {"ZH", 1, 1}, {"JA", 1, 1}, {"KO", 1, 1}, {"RU", 0, 1},
};
static_assert(sizeof(g_languages) / sizeof(g_languages[0]) == LANG_COUNT, "one entry per language");
const LanguageEntry g_languageNone = {"XX", 0, 0};

char g_strLanguageCode[3] = "EN";
int g_strLanguage = LANG_NONE;
StringTable* g_strTables[STRMGR_MAX_TABLES];
int g_strTableCount = 0;

const char16_t g_strMgrDummy[] = u"DUMMY";

void StrMgrSwitchTables(int language)
{
    g_strLanguage = language;
    for (int i = 0; i < g_strTableCount; ++i)
    {
        g_strTables[i]->SetLanguage(language);
        // Without a language there is nothing to load; the table is filled by a later switch.
        if (language != LANG_NONE)
            g_strTables[i]->Reload();
    }
}
}

void StrMgr::SetLanguageCode(const char* code)
{
    // Clearing both letters first makes a null or short code leave a shorter string; "french"
    // becomes "FR". The third byte stays the terminator.
    g_strLanguageCode[0] = g_strLanguageCode[1] = 0;
    for (int i = 0; i < 2 && code && code[i]; ++i)
        g_strLanguageCode[i] = static_cast<char>(toupper(static_cast<unsigned char>(code[i])));
}

const char* StrMgr::GetCurrentLanguageCode() { return g_strLanguageCode; }

int StrMgr::ApplyLanguageCode()
{
    for (int lang = 0; lang < LANG_COUNT; ++lang)
    {
        if (strcasecmp(g_languages[lang].code, g_strLanguageCode) == 0)
        {
            if (lang != g_strLanguage)
                StrMgrSwitchTables(lang);
            return lang;
        }
    }
    // An unknown code falls back to English, and the stored letters remain as they were given.
    if (g_strLanguage != LANG_EN)
        StrMgrSwitchTables(LANG_EN);
    return LANG_EN;
}

bool StrMgr::SetLanguage(int language)
{
    KV_ASSERT_MSG(language > LANG_NONE, "Expression: lang > LANG_NONE");
    KV_ASSERT_MSG(language < LANG_COUNT, "Expression: lang < LANG_COUNT");
    if (language < LANG_NONE || language >= LANG_COUNT)
        return false;
    // Choosing the current language again reloads nothing.
    if (language != g_strLanguage)
        StrMgrSwitchTables(language);
    return true;
}

int StrMgr::GetLanguage() { return g_strLanguage; }

StringTable* StrMgr::FindOrLoadTable(const char* name)
{
    if (!name)
        return nullptr;
    for (int i = 0; i < g_strTableCount; ++i)
        if (strcmp(g_strTables[i]->GetName(), name) == 0)
            return g_strTables[i];
    KV_ASSERT_MSG(g_strTableCount < STRMGR_MAX_TABLES, "Expression: tableCount < MAX_TABLES");
    if (g_strTableCount >= STRMGR_MAX_TABLES)
        return nullptr;
    // The manager owns the table, so callers may use the returned pointer only until Reset.
    StringTable* table = new StringTable(name, g_strLanguage);
    if (g_strLanguage != LANG_NONE)
        table->Reload();
    g_strTables[g_strTableCount++] = table;
    return table;
}

const char16_t* StrMgr::GetText(const char* id)
{
    for (int i = 0; i < g_strTableCount; ++i)
    {
        const int index = g_strTables[i]->FindId(id);
        // The first table that knows the id decides, even if its text is absent; later tables are
        // not asked.
        if (index >= 0)
            return g_strTables[i]->GetText(index); // "DUMMY" beyond that table's texts
    }
    return g_strMgrDummy;
}

const char16_t* StrMgr::GetTextByIndex(int index)
{
    return g_strTableCount > 0 ? g_strTables[0]->GetText(index) : g_strMgrDummy;
}

int StrMgr::FindId(const char* id) { return g_strTableCount > 0 ? g_strTables[0]->FindId(id) : -1; }

int StrMgr::GetTextCount() { return g_strTableCount > 0 ? g_strTables[0]->GetTextCount() : 0; }

const char* StrMgr::GetLanguageCode(int language) { return GetLanguageEntry(language).code; }

const LanguageEntry& StrMgr::GetLanguageEntry(int language)
{
    if (language < 0 || language >= LANG_COUNT)
        return g_languageNone;
    return g_languages[language];
}

// The table objects stay registered, so pointers to them remain valid.
void StrMgr::UnloadAll()
{
    for (int i = 0; i < g_strTableCount; ++i)
        g_strTables[i]->Unload();
}

int StrMgr::GetTableCount() { return g_strTableCount; }

StringTable* StrMgr::GetTable(int index)
{
    return index >= 0 && index < g_strTableCount ? g_strTables[index] : nullptr;
}

void StrMgr::Reset()
{
    for (int i = 0; i < g_strTableCount; ++i)
        delete g_strTables[i];
    g_strTableCount = 0;
    // With no language set, the next ApplyLanguageCode sees a change and performs a full switch.
    g_strLanguage = LANG_NONE;
    strcpy(g_strLanguageCode, "EN");
}
