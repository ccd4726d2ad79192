#pragma once
// A map file ("maps/edt/<name>.edt"): a header of names, the terrain, the sky and lighting record, the
// environment props, the map's definitions, the forest and the water. The game mode reads it in its first
// load step and keeps it for the match; the map factory builds the world from its records. Written always
// in the current form (version 35).
//
// The definitions section is read into and written from the document's definition registry (MapEditor).
#include "SDK/GroundAssets/MapRecords.h"
#include "SDK/Water/WaterSettings.h"

#include <cstdint>
#include <string>

class DataBuffer;
class EnvPropsLayer;
class MapEditor;
class MapEnvironmentRecord;

constexpr uint8_t MAP_FILE_VERSION = 35;

class MapDocument
{
public:
    MapDocument();
    ~MapDocument();
    MapDocument(const MapDocument&) = delete;
    MapDocument& operator=(const MapDocument&) = delete;

    // Sets the map name and the vsn defaults built from it; call before Read.
    void SetMapName(const char* name);
    // False when the file is short, a name does not fit its field, or a section holds what its record
    // cannot (the caller then drops the document).
    bool Read(DataBuffer& buffer);
    // Missing records (an empty props layer, default terrain...) are made first and kept.
    bool Write(DataBuffer& buffer);

    // A match's saved state: the definitions' states, then (with a props layer) the props' alive bits. False
    // when either part fails; LoadState reads only within the buffer and leaves a part it refuses unchanged.
    bool SaveState(DataBuffer& buffer);
    bool LoadState(DataBuffer& buffer);
    // Whether every definition's state is ready to be saved.
    bool HasState();
    // The terrain's effect-map name, or "terrain/<terrain folder>/fx_map.bit" when it names none.
    std::string GetEffectMapPath() const;

    uint8_t version = MAP_FILE_VERSION;
    char title[512] = {};
    char mapName[512] = {};
    char subtitle[1024] = {};
    char ambientSound[512] = {};
    char smallVsnFile[512] = {};
    char largeVsnFile[512] = {};
    char terrainFolder[512] = {};
    char mapEffectTexture[512] = {};
    char dustEffect[512] = {};
    char paperEffect[512] = {};
    char leavesEffect[512] = {};
    char sootEffect[512] = {};
    char navigationFile[512] = {};
    char extraSettingsName[512] = {};
    int32_t mapListIndex = 0;
    MapTerrainRecord* terrain = nullptr;       // owned
    MapEnvironmentRecord* settings = nullptr;  // owned
    ForestSettings* forest = nullptr;          // owned
    WaterSettings* water = nullptr;         // owned
    EnvPropsLayer* props = nullptr;            // owned
    MapEditor* definitions = nullptr;          // owned; the match's definition registry

private:
    void ChooseWindEffects();
};
