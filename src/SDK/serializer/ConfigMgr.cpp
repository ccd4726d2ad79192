/*
 * Fills a table of configuration records from a list of names and answers lookups and random picks
 * on it. LoadFromList hands each name to LoadConfig, which opens the record's file, has
 * CreateConfig make the object and enters it in both the array and the name map. The array owns
 * the records and the map only points to them, so the two must change together. Id lookups scan
 * the array from the front, so the first of equal ids answers.
 */
#include "SDK/serializer/ConfigMgr.h"

#include "SDK/math/Random.h"
#include "SDK/serializer/BasicCfg.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/Misc.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

ConfigMgr::~ConfigMgr() { Clear(); }

BasicCfg* ConfigMgr::CreateConfig() { return new BasicCfg(); }

bool ConfigMgr::IsAllowed(int, int) { return true; }

void ConfigMgr::Clear()
{
    for (int i = configs.Length() - 1; i >= 0; --i)
    {
        BasicCfg* config = configs[i];
        // The name is set to null once freed, so deleting the record cannot free it again.
        delete[] config->name;
        config->name = nullptr;
        delete config;
    }
    configs.Clear();
    byName.clear();
}

void ConfigMgr::SortById()
{
    std::stable_sort(configs.begin(), configs.end(), [](const BasicCfg* a, const BasicCfg* b) { return a->id < b->id; });
}

void ConfigMgr::LoadConfig(const char* folderPath, const char* name)
{
    if (!name)
        return;
    if (!FindByName(name))
    {
        char path[128];
        // snprintf returns the length the whole path needs without its terminator, so 127
        // characters still fit and 128 are refused instead of being opened cut short.
        int n = snprintf(path, sizeof(path), "%s%s.cfg", folderPath ? folderPath : "", name);
        if (n < 0 || n >= static_cast<int>(sizeof(path)))
            DebugLog("\nCONFIG PATH TOO LONG %s%s.cfg", folderPath ? folderPath : "", name);
        else if (File* file = FileSystem::Open(path))
        {
            BasicCfg* config = CreateConfig();
            config->LoadFrom(file);
            delete file;
            // The name given in the file wins and the list name only fills a gap. This has to
            // follow LoadFrom, which begins by clearing the record's texts.
            if (!config->name)
                config->name = StrDup(name);
            configs.Add(config);
            // Of equal names the lowest id is found first; at equal ids the earlier load stays first.
            auto [it, added] = byName.emplace(config->name, config);
            // With ids 7, 3 and 3 loaded in turn under one name, the first 3 replaces 7; the
            // second is not lower, so the earlier one stays.
            if (!added && config->id < it->second->id)
                it->second = config;
        }
        else
            DebugLog("\nFAILED TO OPEN CONFIG FILE %s", path);
    }
    if (!sortAtListEnd)
        SortById();
}

void ConfigMgr::LoadFromList(const char* listPath, const char* folderPath)
{
    std::unique_ptr<File> list(FileSystem::Open(listPath));
    snprintf(folder, 256, "%s", folderPath ? folderPath : "");
    if (list)
    {
        sortAtListEnd = true;
        char name[256];
        while (ReadListName(list.get(), name))
        {
            LoadConfig(folder, name);
        }
        sortAtListEnd = false;
    }
    // Sorting comes before the loop below, so the usable ids are collected in ascending order.
    SortById();
    usableIds.Clear();
    for (BasicCfg* config : configs)
        if (config->variant == 0 && config->usable != 0)
            usableIds.Add(config->id);
}

BasicCfg* ConfigMgr::FindByName(const char* name)
{
    if (!name)
        return nullptr;
    auto it = byName.find(name);
    return it != byName.end() ? it->second : nullptr;
}

BasicCfg* ConfigMgr::FindById(int id)
{
    for (BasicCfg* config : configs)
        if (config->id == id)
            return config;
    return nullptr;
}

int ConfigMgr::GetIdByName(const char* name)
{
    BasicCfg* config = FindByName(name);
    return config ? config->id : -1;
}

const char* ConfigMgr::GetNameById(int id)
{
    BasicCfg* config = FindById(id);
    return config ? config->name : nullptr;
}

// A loaded id gives 0.0, which tests false as a condition; compare the result with zero instead.
float ConfigMgr::HasId(int id) { return FindById(id) ? 0.0f : -1.0f; }

int ConfigMgr::PickFrom(const Array<int>& ids)
{
    if (ids.Length() == 0)
        return 1;
    // The upper 32 bits of the draw are reduced by the count: 10 with 4 ids gives index 2.
    uint32_t high = static_cast<uint32_t>(GlobalRandom().NextU64() >> 32);
    return ids[static_cast<int>(high % static_cast<uint32_t>(ids.Length()))];
}

int ConfigMgr::PickRandomIdWhere(int BasicCfg::*field, int value, int valueCount)
{
    if (configs.Length() == 0)
        return 1;
    // Only the upper end is capped: with 3 tiers a request for 5 becomes 2, while a negative value
    // stays and matches only records that hold it.
    if (value > valueCount - 1)
        value = valueCount - 1;
    Array<int> ids;
    for (BasicCfg* config : configs)
        if (config->*field == value)
            ids.Add(config->id);
    return PickFrom(ids);
}

int ConfigMgr::PickRandomIdOfTier(int tier) { return PickRandomIdWhere(&BasicCfg::tier, tier, tierCount); }

int ConfigMgr::PickRandomIdOfFaction(int faction)
{
    return PickRandomIdWhere(&BasicCfg::faction, faction, factionCount);
}

int ConfigMgr::PickRandomId()
{
    Array<int> ids;
    GetAllIds(ids);
    return PickFrom(ids);
}

bool ConfigMgr::HasTier(int id, int tier)
{
    BasicCfg* config = FindById(id);
    return config && (tier == -1 || config->tier == tier);
}

bool ConfigMgr::HasFaction(int id, int faction)
{
    BasicCfg* config = FindById(id);
    return config && (faction == -1 || config->faction == faction);
}

void ConfigMgr::GetAllIds(Array<int>& out) const
{
    out.Clear();
    for (BasicCfg* config : configs)
        out.Add(config->id);
}

// Variants are the records with the same file text, compared with case. A record without a file
// gives an empty result that leaves out even itself.
void ConfigMgr::GetVariantIds(int id, Array<int>& out)
{
    out.Clear();
    BasicCfg* base = FindById(id);
    if (!base || !base->file)
        return;
    for (BasicCfg* config : configs)
        if (config->file && strcmp(config->file, base->file) == 0)
            out.Add(config->id);
}

BasicCfg* ConfigMgr::FindVariant(int id, int variantNumber)
{
    BasicCfg* base = FindById(id);
    if (!base || !base->file)
        return nullptr;
    for (BasicCfg* config : configs)
        if (config->file && strcmp(config->file, base->file) == 0 && config->variant == variantNumber)
            return config;
    return nullptr;
}

bool ConfigMgr::ReadListName(File* list, char* name)
{
    int n = 0;
    uint8_t c = 0;
    bool more = list && list->Read(&c, 1) == 1;
    // Reading "a", CR, LF, "b": the first call stops at the CR, and the next one skips the
    // leftover LF here before it reads "b".
    while (more && (c == '\r' || c == '\n'))
        more = list->Read(&c, 1) == 1;
    while (more && c != 0 && c != '\r' && c != '\n')
    {
        name[n++] = static_cast<char>(c);
        if (n == 255)
        {
            // A longer name loses its 256th character; the rest becomes the next name.
            list->Read(&c, 1);
            break;
        }
        more = list->Read(&c, 1) == 1;
    }
    name[n] = 0;
    return n > 0;
}
