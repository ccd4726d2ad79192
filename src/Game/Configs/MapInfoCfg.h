#pragma once
#include "SDK/DataStructures/Array.h"
// The missions: each MapInfoCfg names the game-mode kinds it belongs to, its map ("edt"), its title and
// place in the campaign. MissionList loads every record named in "data/configs/missions/missions.lst"
// once into 128 slots and adds a "static" record that custom matches fill in. A record may name a file of
// script parameters (positions and a seed for the procedural missions) below "./data/missions/".
#include "SDK/DataStructures/SArray.h"
#include "SDK/math/Vector3.h"
#include "SDK/serializer/Serializable.h"

#include <string>
#include <vector>

class File;

// One position of a script-parameter list.
class SerializableVector3 : public Serializable
{
public:
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "SerializableVector3"; }
    Serializable* CreateInstance() override { return new SerializableVector3(); }
    ~SerializableVector3() override = default;

    Vector3 value;
};

enum MissionParamsType
{
    MISSION_PARAMS_ESCORT = 0,
    MISSION_PARAMS_DTM = 1,
    MISSION_PARAMS_ATTACK_CONV = 2,
    MISSION_PARAMS_TDM = 3,
    MISSION_PARAMS_DESTROY = 4,
    MISSION_PARAMS_GATHER = 5,
    MISSION_PARAMS_RACE = 6,
};

class MapInfoCfgParams : public Serializable
{
public:
    void DescribeFields(SValueList& list) override;
    const char* GetClassName() override { return "MapInfoCfgParams"; }
    Serializable* CreateInstance() override { return new MapInfoCfgParams(); }
    ~MapInfoCfgParams() override = default;
    // type, start, end, seed and aux to their defaults (the lists are kept), then the text form.
    bool Load(File* file);

    int type = MISSION_PARAMS_ESCORT;
    Vector3 start;
    Vector3 end;
    int randSeed = 212;
    int aux = 0;
    SArray<SerializableVector3> vectors;
    SArray<SerializableVector3> vectors2;
};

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
    // The parameters named by missionParams, from "./data/missions/<name>"; names that would leave the
    // folder are refused. False (and a log line) when none could be read.
    bool LoadScriptParams();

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
    MapInfoCfgParams* params = nullptr; // owned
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
    // The name the slot was loaded by, null for an empty slot.
    const char* GetName(int slot) const;
    // The missions whose type text holds the kind's short name, in slot order.
    Array<MapInfoCfg*> GetOfKind(int kind) const;
    // The (n mod count)-th mission of the kind; null when the kind has none.
    MapInfoCfg* PickOfKind(int kind, int n) const;
    // The data check of the player's progress keys: missions the campaign mode plays (types "CMP" and
    // "TUT") store their progress under their campaign id, so no two may share one. The clashes found, each
    // as "<name> and <name> share campaign id <n>" in slot order; empty when the list is sound.
    std::vector<std::string> FindCampaignIdClashes() const;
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

// The campaign region of a map: 1 for "syria1", else 5 "somalia1", 6 "ukraine1", 7 "ukraine2",
// 8 "assault", 2 "iran_islands", and 1 for any other name (tested in that order).
int RegionFromMapName(const char* mapName);
