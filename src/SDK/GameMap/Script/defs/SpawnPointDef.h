#pragma once
// Marker points of the game modes. A spawn point (keyword "spawnPoint") says where units appear and for
// what ("GameModeSpawnType"); unlike a plain point it keeps "team" and "SpawnGameModeMask". Game modes
// also build them in code (a fallback per team and index): construct, then Clear.
#include "SDK/GameMap/Script/defs/MapPointDef.h"

extern const struct ScriptEnumName kSpawnTypeNames[];

class SpawnPointDef : public MapPointDef
{
    KV_RCLASS_DECLARE(SpawnPointDef, MapPointDef)

    enum SpawnType : int32_t
    {
        SPAWN_BASE = 0,
        SPAWN_FLAG = 1,
        SPAWN_SIMPLE_OBJECTIVE = 2,
    };

    SpawnPointDef();
    void CopyTo(ScriptDef* target) override;
    void Clear() override;
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "spawnPoint"; }
    // Pass 0: the dummy model's axes and body, flat and see-through, with the definition's matrix.
    void RenderEditor(int pass) override;
    // A SpawnPointObject given this definition (not yet created).
    GameObject* NewGameObject() override;

    int32_t spawnType = SPAWN_BASE;  // "GameModeSpawnType"
    int32_t customSpawnIndex = 0;    // "CustomSpawnIndex", 0 to 1000
};
