#pragma once
// ConfigMgr: loads one family of BasicCfg records from the "%s%s.cfg" files named in a list file, owns
// them, keeps them sorted by id (equal ids in load order), finds them by name (hashed) and id, and picks
// random ids of a tier or faction. Families override CreateConfig only.
// Filled and queried on the main thread.
#include "SDK/DataStructures/Array.h"

#include <string>
#include <unordered_map>

class BasicCfg;
class File;

class ConfigMgr
{
public:
    ConfigMgr() = default;
    virtual ~ConfigMgr();
    ConfigMgr(const ConfigMgr&) = delete;
    ConfigMgr& operator=(const ConfigMgr&) = delete;

    // Loads folder + name + ".cfg" unless a config of that name is loaded; sorts by id (a list load sorts
    // once at its end instead).
    virtual void LoadConfig(const char* folderPath, const char* name);
    // A new record of the family's class.
    virtual BasicCfg* CreateConfig();
    // A random id among the configs of the tier (clamped to at most tier count - 1); 1 when none.
    virtual int PickRandomIdOfTier(int tier);
    // 0.0 when a config with that id is loaded, -1.0 otherwise.
    virtual float HasId(int id);
    virtual bool IsAllowed(int a, int b);

    // Reads one name a line from the list (runs of CR/LF skipped, at most 255 characters a name) and
    // loads each; then sorts once and rebuilds the usable-id list. A missing list loads nothing.
    void LoadFromList(const char* listPath, const char* folderPath);
    // The next name of a list file into name (256 bytes): runs of CR/LF skipped, at most 255 characters (the
    // 256th character of a longer line is lost, the rest is the next name). False at the end of the list or
    // at an empty name.
    static bool ReadListName(File* list, char* name);
    // Deletes every config, last first.
    void Clear();

    // The config of that name; of several, the one first in config order (lowest id).
    BasicCfg* FindByName(const char* name);
    BasicCfg* FindById(int id);
    int GetIdByName(const char* name);
    const char* GetNameById(int id);
    int PickRandomIdOfFaction(int faction);
    // Uniform over all loaded configs; 1 when none.
    int PickRandomId();
    bool IsIdFree(int id) { return FindById(id) == nullptr; }
    bool IsNameFree(const char* name) { return FindByName(name) == nullptr; }
    // Whether the config of that id has the tier / faction (-1 accepts any).
    bool HasTier(int id, int tier);
    bool HasFaction(int id, int faction);
    bool IsValidFaction(int faction) const { return faction >= 0 && faction < factionCount; }
    // String-table ids of tier and faction names.
    static int GetTierStringId(int tier) { return tier < 0 ? 733 : 732 + tier; }
    int GetFactionStringId(int faction) const { return IsValidFaction(faction) ? 732 + faction : 732; }
    // The ids of every config, in config order.
    void GetAllIds(Array<int>& out) const;
    // Configs sharing id's "file" text (its variants, itself included), in config order.
    void GetVariantIds(int id, Array<int>& out);
    // The variant of id's family with the given variant number, or null.
    BasicCfg* FindVariant(int id, int variantNumber);

    int GetCount() const { return configs.Length(); }
    BasicCfg* GetConfig(int index) const { return index >= 0 && index < configs.Length() ? configs[index] : nullptr; }
    const Array<int>& GetUsableIds() const { return usableIds; }
    int GetUsableId(int index) const { return index >= 0 && index < usableIds.Length() ? usableIds[index] : -1; }
    int GetTierCount() const { return tierCount; }
    int GetFactionCount() const { return factionCount; }
    void SetCounts(int tiers, int factions)
    {
        tierCount = tiers;
        factionCount = factions;
    }

protected:
    // Stable: configs of equal ids stay in load order, so one sort after many loads orders them as a sort
    // after each load would.
    void SortById();

    int PickFrom(const Array<int>& ids);
    // A random id among the configs whose `field` equals `value` (capped to the last of `valueCount`).
    int PickRandomIdWhere(int BasicCfg::*field, int value, int valueCount);

    Array<BasicCfg*> configs;
    // Name -> the config FindByName answers for it; kept with every load and cleared with the configs.
    std::unordered_map<std::string, BasicCfg*> byName;
    // Set while a list loads: LoadConfig leaves the sort to the end of the list.
    bool sortAtListEnd = false;
    char folder[512] = {};
    Array<int> usableIds;
    int tierCount = 3;
    int factionCount = 2;
};
