/*
 * Reads mission records from text files and keeps them in a fixed table that is searched by name,
 * map or game-mode kind. LoadAll passes the names of the list file to Load, which sets defaults,
 * reads the record, then its script parameters, and stores it at slot Count(). This works because
 * slots fill from 0 without gaps and are emptied only all together, by Clear. The static record
 * takes the next slot and is owned by the table like the others; m_static merely points at it.
 */
#include "Game/Configs/MapInfoCfg.h"

#include "SDK/GameMode/GameModeKindName.h"
#include "SDK/serializer/SValueList.h"
#include "SDK/utils/Debug.h"
#include "SDK/serializer/SerializatorTXT.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/utils/Misc.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
constexpr SValueEnum kScriptTypes[] = {
    {-2, "TUTORIAL"},  {-1, "EDT"},        {0, "ESCORT"}, {1, "DEFEND_THE_MOTHER"}, {2, "ATTACK_CONVOY"},
    {3, "TEAM_FIGHT"}, {4, "DESTROY_THE_BASE"}, {5, "GATHER_RESOURCES"}, {6, "RACE"}, {0, nullptr},
};
// The same numbers have other names than in kScriptTypes: 1 is "DTM" here and "DEFEND_THE_MOTHER"
// there, so a text value cannot be moved from one field to the other.
constexpr SValueEnum kMissionParamsTypes[] = {
    {0, "ESCORT"}, {1, "DTM"}, {2, "ATTACK_CONV"}, {3, "TDM"}, {4, "DESTROY"}, {5, "GATHER"}, {6, "RACE"}, {0, nullptr},
};
constexpr const char* kMissionFolder = "data/configs/missions";
constexpr int kMaxNameLength = 255;

// Mission names come from the list file and from unlock texts: they name files in the folder only.
bool IsSafeMissionName(const char* name) { return name[0] != '/' && !std::strstr(name, ".."); }
}

// index and params are left out because they do not come from the record's text: MissionList
// assigns the index and LoadScriptParams builds the parameters.
void MapInfoCfg::DescribeFields(SValueList& list)
{
    list.Add(TYPE_STRING, &type, "type");
    list.Add(TYPE_INT_S32, &scriptType, "scriptType")->SetEnum(kScriptTypes, false);
    list.Add(TYPE_INT_S32, &region, "region");
    list.Add(TYPE_STRING, &strTitle, "strTitle");
    list.Add(TYPE_STRING, &strBriefing, "strBriefing");
    list.Add(TYPE_STRING, &edt, "edt");
    list.Add(TYPE_INT_S32, &spawnIndex, "spawnIndex");
    list.Add(TYPE_STRING, &unlocks, "unlocks");
    list.Add(TYPE_BOOL, &locked, "locked");
    list.Add(TYPE_INT_S32, &campaignId, "campaignId");
    list.Add(TYPE_STRING, &missionParams, "missionParams");
    list.Add(TYPE_FLOAT, &difficulty, "difficulty");
    list.Add(TYPE_FLOAT, &timeOfDay, "timeOfDay");
}

void SerializableVector3::DescribeFields(SValueList& list) { list.Add(TYPE_VECTOR3, &value, "value"); }

void MapInfoCfgParams::DescribeFields(SValueList& list)
{
    list.Add(TYPE_INT_S32, &type, "type")->SetEnum(kMissionParamsTypes, false);
    list.Add(TYPE_VECTOR3, &start, "start");
    list.Add(TYPE_VECTOR3, &end, "end");
    list.Add(TYPE_INT_S32, &randSeed, "randSeed");
    list.Add(TYPE_INT_S32, &aux, "aux");
    list.Add(TYPE_ARRAY, &vectors, "vectors");
    list.Add(TYPE_ARRAY, &vectors2, "vectors2");
}

bool MapInfoCfgParams::Load(File* file)
{
    // The defaults are set before the file is tested, so a null file still leaves them in place
    // and gives false.
    type = MISSION_PARAMS_ESCORT;
    start = Vector3();
    end = Vector3();
    randSeed = 212;
    aux = 0;
    return file && LoadSerializableText(this, file, 0);
}

bool MapInfoCfg::LoadScriptParams()
{
    // A mission without script parameters is a normal case, so it gives false without a log line.
    if (!missionParams || !missionParams[0])
        return false;
    // The name comes from a data file: it names a file below the folder and nothing else.
    if (missionParams[0] == '/' || missionParams[0] == '\\' || std::strstr(missionParams, ".."))
    {
        DebugLog("\nREFUSED SCRIPT PARAMS NAME %s", missionParams);
        return false;
    }
    char path[256];
    // snprintf returns the full length, so 256 or more means the path was cut. A cut path could
    // name a different file and is not opened.
    if (std::snprintf(path, sizeof(path), "./data/missions/%s", missionParams) >= int(sizeof(path)))
        return false;
    // The + 2 drops the leading "./", so the file system is asked for "data/missions/<name>".
    File* file = FileSystem::Open(path + 2);
    if (!file)
    {
        DebugLog("\nFAILED TO LOAD SCRIPT PARAMS %s", path);
        return false;
    }
    // The old parameters are replaced only once the file is open, so a failure before this point
    // keeps them. If reading the text then fails, the new object stays and the result is false.
    delete params;
    params = new MapInfoCfgParams();
    const bool loaded = params->Load(file);
    file->Close();
    delete file;
    return loaded;
}

int RegionFromMapName(const char* mapName)
{
    // The null test comes first because strstr must not be given a null pointer; no map name
    // counts as region 1.
    if (!mapName || std::strstr(mapName, "syria1"))
        return 1;
    const struct
    {
        const char* word;
        int region;
    } kRegions[] = {{"somalia1", 5}, {"ukraine1", 6}, {"ukraine2", 7}, {"assault", 8}, {"iran_islands", 2}};
    // Matching is by substring and the first row that fits wins: "night_ukraine2" gives 7, and a
    // name holding both "somalia1" and "assault" gives 5.
    for (const auto& r : kRegions)
        if (std::strstr(mapName, r.word))
            return r.region;
    return 1;
}

void MapInfoCfg::Clear()
{
    // Each pointer is nulled after it is freed, so the destructor can run this again after an
    // explicit Clear. The numeric fields keep their values.
    delete params;
    params = nullptr;
    for (char** text : {&type, &strTitle, &strBriefing, &edt, &missionParams, &unlocks})
    {
        delete[] *text;
        *text = nullptr;
    }
}

void MapInfoCfg::SetDefaults()
{
    for (char** text : {&type, &strTitle, &strBriefing, &edt, &missionParams})
    {
        delete[] *text;
        *text = nullptr;
    }
    delete params;
    params = nullptr;
    region = spawnIndex = index = -1;
    scriptType = campaignId = 0;
    difficulty = 0.0f;
    timeOfDay = 0.4f;
}

MissionList& MissionList::GetInstance()
{
    static MissionList list;
    return list;
}

int MissionList::FindIndex(const char* name) const
{
    for (int i = 0; i < MISSION_SLOTS; ++i)
    {
        // Null matches only an empty slot and a name only a filled one, so strcmp is never given a
        // null pointer.
        if (!name && !m_slots[i].name)
            return i;
        if (name && m_slots[i].name && std::strcmp(m_slots[i].name, name) == 0)
            return i;
    }
    return -1;
}

int MissionList::Count() const
{
    int count = 0;
    for (const Entry& e : m_slots)
        count += e.name ? 1 : 0;
    return count;
}

MapInfoCfg* MissionList::Get(int slot) const
{
    return slot >= 0 && slot < MISSION_SLOTS ? m_slots[slot].config : nullptr;
}

MapInfoCfg* MissionList::FindByEdt(const char* edtName) const
{
    for (const Entry& e : m_slots)
        if (e.config && e.config->edt && edtName && std::strcmp(e.config->edt, edtName) == 0)
            return e.config;
    return nullptr;
}

MapInfoCfg* MissionList::Load(const char* name)
{
    if (!name || !name[0] || std::strlen(name) > kMaxNameLength || !IsSafeMissionName(name))
        return nullptr;
    const int known = FindIndex(name);
    // A mission already in the table is returned as it is, so a name listed twice takes one slot.
    // After LoadAll the name "static" finds the static record this way.
    if (known >= 0)
        return m_slots[known].config;
    // With no gaps in the table, the number of used slots is also the index of the first free one.
    // With 127 missions and no static record, slot and limit are both 127 and the name is refused.
    const int slot = Count();
    // The last slot is kept for the static record until it exists: a 128th listed mission is ignored.
    if (slot >= MISSION_SLOTS - (m_static ? 0 : 1))
    {
        DebugLog("\nMISSION TABLE FULL, %s IGNORED", name);
        return nullptr;
    }
    // The longest path fits: 21 characters of folder, a slash, 255 of name, ".cfg" and the zero
    // make 282.
    char path[400];
    std::snprintf(path, sizeof(path), "%s/%s.cfg", kMissionFolder, name);
    // The file is opened before anything is allocated or stored, so a missing one leaves the table
    // unchanged and uses no slot.
    File* file = FileSystem::Open(path);
    if (!file)
        return nullptr;
    auto* config = new MapInfoCfg();
    config->SetDefaults();
    LoadSerializableText(config, file, 0);
    file->Close();
    delete file;
    // This has to follow the reading of the record, which supplies missionParams. A false result
    // does not drop the mission.
    config->LoadScriptParams();
    Entry& entry = m_slots[slot];
    delete[] entry.name;
    delete entry.config;
    // The table needs its own copy, because LoadAll reuses its line buffer for the next name.
    entry.name = StrDup(name);
    entry.config = config;
    config->index = slot;
    return config;
}

void MissionList::LoadAll()
{
    if (m_loaded)
        return;
    char path[256];
    std::snprintf(path, sizeof(path), "%s/missions.lst", kMissionFolder);
    if (File* file = FileSystem::Open(path))
    {
        char name[kMaxNameLength + 1];
        while (file->ReadLine(name, kMaxNameLength) > 0)
            if (name[0] != '*')
                Load(name);
        file->Close();
        delete file;
    }
    // The static record is made even when the list file cannot be opened. It has no type and no
    // map until SetupStatic, so searches by kind or map pass over it until then.
    if (!m_static)
    {
        const int slot = Count();
        if (slot < MISSION_SLOTS)
        {
            Entry& entry = m_slots[slot];
            delete[] entry.name;
            delete entry.config;
            entry.name = StrDup("static");
            entry.config = m_static = new MapInfoCfg();
            m_static->SetDefaults();
            m_static->index = slot;
        }
    }
    m_loaded = true;
}

const char* MissionList::GetName(int slot) const
{
    return slot >= 0 && slot < MISSION_SLOTS ? m_slots[slot].name : nullptr;
}

Array<MapInfoCfg*> MissionList::GetOfKind(int kind) const
{
    Array<MapInfoCfg*> out;
    const char* shortName = GetGameModeKindName(kind);
    for (const Entry& entry : m_slots)
        if (entry.config && entry.config->type && std::strstr(entry.config->type, shortName))
            out.Add(entry.config);
    return out;
}

MapInfoCfg* MissionList::PickOfKind(int kind, int n) const
{
    Array<MapInfoCfg*> missions = GetOfKind(kind);
    if (missions.Length() == 0)
        return nullptr;
    const int count = missions.Length();
    // In C++ the remainder keeps the sign of n, so count is added before the second one: n = -1
    // with 3 missions gives -1, then 2, and picks index 2.
    return missions[((n % count) + count) % count];
}

MapInfoCfg* MissionList::SetupStatic(int kind, const char* mapName, int spawnIndex)
{
    // One record serves every custom match: a new call overwrites the last one's values, and
    // pointers returned earlier see the change.
    if (!m_static)
        return nullptr;
    delete[] m_static->type;
    m_static->type = StrDup(GetGameModeKindName(int8_t(kind)));
    m_static->region = RegionFromMapName(mapName);
    delete[] m_static->edt;
    m_static->edt = StrDup(mapName);
    m_static->spawnIndex = int8_t(spawnIndex);
    delete[] m_static->strTitle;
    m_static->strTitle = nullptr;
    return m_static;
}

std::vector<std::string> MissionList::FindCampaignIdClashes() const
{
    std::vector<std::string> clashes;
    auto storesProgress = [](const MapInfoCfg* c) {
        return c && c->type && (std::strstr(c->type, "CMP") || std::strstr(c->type, "TUT"));
    };
    for (int a = 0; a < MISSION_SLOTS; ++a)
    {
        const MapInfoCfg* first = m_slots[a].config;
        if (!storesProgress(first) || first == m_static)
            continue;
        // b starts after a, so a pair is reported once; three missions sharing an id give three
        // lines.
        for (int b = a + 1; b < MISSION_SLOTS; ++b)
        {
            const MapInfoCfg* second = m_slots[b].config;
            if (storesProgress(second) && second != m_static && second->campaignId == first->campaignId)
                clashes.push_back(std::string(m_slots[a].name) + " and " + m_slots[b].name + " share campaign id " +
                                  std::to_string(first->campaignId));
        }
    }
    return clashes;
}

void MissionList::Clear()
{
    for (Entry& e : m_slots)
    {
        delete[] e.name;
        delete e.config;
        e = Entry();
    }
    // The static record was the config of a slot and has just been deleted, so its pointer is only
    // dropped. Clearing m_loaded lets LoadAll read the list again; record pointers handed out
    // earlier are no longer valid.
    m_static = nullptr;
    m_loaded = false;
}
