#include "Game/Configs/MapInfoCfg.h"

#include "SDK/serializer/SValueList.h"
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
constexpr const char* kMissionFolder = "data/configs/missions";
constexpr int kMaxNameLength = 255;

// Mission names come from the list file and from unlock texts: they name files in the folder only.
bool IsSafeMissionName(const char* name) { return name[0] != '/' && !std::strstr(name, ".."); }
}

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

void MapInfoCfg::Clear()
{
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
    if (known >= 0)
        return m_slots[known].config;
    const int slot = Count();
    if (slot >= MISSION_SLOTS)
        return nullptr;
    char path[400];
    std::snprintf(path, sizeof(path), "%s/%s.cfg", kMissionFolder, name);
    File* file = FileSystem::Open(path);
    if (!file)
        return nullptr;
    auto* config = new MapInfoCfg();
    config->SetDefaults();
    LoadSerializableText(config, file, 0);
    file->Close();
    delete file;
    Entry& entry = m_slots[slot];
    delete[] entry.name;
    delete entry.config;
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

MapInfoCfg* MissionList::SetupStatic(int /*kind*/, const char* mapName, int spawnIndex)
{
    if (!m_static)
        return nullptr;
    delete[] m_static->edt;
    m_static->edt = StrDup(mapName);
    m_static->spawnIndex = int8_t(spawnIndex);
    delete[] m_static->strTitle;
    m_static->strTitle = nullptr;
    return m_static;
}

void MissionList::Clear()
{
    for (Entry& e : m_slots)
    {
        delete[] e.name;
        delete e.config;
        e = Entry();
    }
    m_static = nullptr;
    m_loaded = false;
}
