/*
 * Finds particle configurations by exact name in one shared table and fills a free slot on a miss,
 * either from a file or with defaults for effects made in code. Both ways look for a known name
 * first, so a name registered in code hides a file of the same name. Callers get pointers straight
 * into the table, which never moves, and Reset empties those same objects in place.
 */
#include "SDK/effect/particles/PCfgMgr.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"

namespace
{
struct PCfgEntry
{
    bool used = false;
    PConfig config;
};

PCfgEntry* PCfgTable()
{
    // Never deleted, so pointers into it hold even while static objects are destroyed at exit.
    static PCfgEntry* table = new PCfgEntry[PCFG_TABLE_SIZE];
    return table;
}

int PCfgFirstFree()
{
    PCfgEntry* t = PCfgTable();
    for (int i = 0; i < PCFG_TABLE_SIZE; ++i)
        if (!t[i].used)
            return i;
    KV_ASSERT_MSG(false, "Expression: p>=0");
    return -1;
}
} // namespace

int PCfgMgr::FindEntry(const char* name)
{
    if (!name)
        return -1;
    PCfgEntry* t = PCfgTable();
    for (int i = 0; i < PCFG_TABLE_SIZE; ++i)
        if (t[i].used && std::strcmp(t[i].config.name.c_str(), name) == 0)
            return i;
    return -1;
}

PConfig* PCfgMgr::GetKnown(const char* name)
{
    const int found = FindEntry(name);
    return found >= 0 ? &PCfgTable()[found].config : nullptr;
}

PConfig* PCfgMgr::GetConfig(const char* name)
{
    if (!name || !*name)
        return nullptr;
    if (PConfig* known = GetKnown(name))
        return known;
    const int p = PCfgFirstFree();
    if (p < 0)
        return nullptr;
    // Names come from data and maps: nothing may leave the effects folder or be cut short.
    char path[128];
    if (!IsSafeRelativeName(name) || std::strstr(name, ".."))
        return nullptr;
    // "data/FX/" takes 8 characters, so a name of 119 still fits with its terminator and one of
    // 120 is refused.
    const int n = std::snprintf(path, sizeof(path), "data/FX/%s", name);
    if (n < 0 || n >= int(sizeof(path)))
        return nullptr;
    std::unique_ptr<File> file(FileSystem::Open(path));
    if (!file)
        return nullptr;
    PCfgEntry& entry = PCfgTable()[p];
    // The slot is claimed only once the file is open, so a failed request uses up no entry.
    entry.used = true;
    entry.config.name = name;
    entry.config.Load(file.get());
    return &entry.config;
}

PConfig* PCfgMgr::Register(const char* name)
{
    if (!name || !*name)
        return nullptr;
    if (PConfig* known = GetKnown(name))
        return known;
    const int p = PCfgFirstFree();
    if (p < 0)
        return nullptr;
    PCfgEntry& entry = PCfgTable()[p];
    entry.used = true;
    entry.config.Reset();
    entry.config.name = name;
    return &entry.config;
}

int PCfgMgr::GetCount()
{
    int n = 0;
    for (int i = 0; i < PCFG_TABLE_SIZE; ++i)
        n += PCfgTable()[i].used ? 1 : 0;
    return n;
}

void PCfgMgr::Reset()
{
    PCfgEntry* t = PCfgTable();
    for (int i = 0; i < PCFG_TABLE_SIZE; ++i)
    {
        t[i].used = false;
        t[i].config.Reset();
        // PConfig::Reset leaves the name alone, so it is cleared here.
        t[i].config.name = "";
    }
}
