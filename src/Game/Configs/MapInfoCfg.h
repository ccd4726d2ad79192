#pragma once
// The missions: each MapInfoCfg names the game-mode kinds it belongs to, its map ("edt"), its title and
// place in the campaign. MissionList loads every record named in "data/configs/missions/missions.lst"
// once into 128 slots and adds a "static" record that custom matches fill in. Script parameters of the
// procedural missions are not read yet.
#include "SDK/serializer/Serializable.h"

class MapInfoCfg : public Serializable
{
public:
    ~MapInfoCfg() override { Clear(); }
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "MapInfoCfg"; }
    Serializable* CreateInstance() override { return new MapInfoCfg(); }
    // The texts freed; region, spawn index and index -1, script type, campaign id and difficulty 0, time of
    // day 0.4. The unlocks and the locked flag are left as they are.
    void SetDefaults();
    void Clear();

    int index = -1;
    char* type = nullptr; // short names of the game-mode kinds, matched by substring
    int scriptType = 0;
    int region = -1;
    char* strTitle = nullptr;
    char* strBriefing = nullptr;
    char* edt = nullptr; // the map's name
    int spawnIndex = -1;
    char* unlocks = nullptr;
    bool locked = false;
    int campaignId = 0;
    char* missionParams = nullptr;
    float difficulty = 0.0f;
    float timeOfDay = 0.4f;
};

constexpr int MISSION_SLOTS = 128;

class MissionList
{
public:
    static MissionList& GetInstance();
    // Once until Clear: every name of the list file (lines beginning with '*' skipped), then "static".
    void LoadAll();
    // The record of the mission, loaded from "<folder>/<name>.cfg" when needed; null for an empty name, a
    // missing file or a name that would leave the folder.
    MapInfoCfg* Load(const char* name);
    // The slot of the name, or with null the first empty slot; -1 when none.
    int FindIndex(const char* name) const;
    int Count() const;
    MapInfoCfg* Get(int slot) const;
    // The "static" record made for a custom match on the map; null before LoadAll.
    MapInfoCfg* SetupStatic(int kind, const char* mapName, int spawnIndex);
    // The first record whose map is the name.
    MapInfoCfg* FindByEdt(const char* edt) const;
    void Clear();

private:
    struct Entry
    {
        char* name = nullptr;
        MapInfoCfg* config = nullptr;
    };
    Entry m_slots[MISSION_SLOTS];
    bool m_loaded = false;
    MapInfoCfg* m_static = nullptr;
};
