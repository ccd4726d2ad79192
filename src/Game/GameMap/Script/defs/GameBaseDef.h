#pragma once
// Team bases and their repair points. A base (keyword "gamebase") is a capturable sphere of influence:
// resources gained, the influence needed, its radius and an index for custom modes. A repair point
// (keyword "baseRepair") is a marker point where units of its team are repaired at "RepairSpeed".
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameMap/Script/defs/MapPointDef.h"

class Mesh;

class GameBaseDef : public ActorDef
{
    KV_RCLASS_DECLARE(GameBaseDef, ActorDef)

    GameBaseDef();
    void Clear() override;
    // The actor copy, the own values, then the copy's ApplyRadius.
    void CopyTo(ScriptDef* target) override;
    // Only the object keys (most hidden), then the own ones.
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "gamebase"; }
    // No transform update.
    void OnPropertiesLoaded(ScriptValue* /*edited*/, bool /*reload*/) override {}
    // Pass 0: the influence sphere ("radius" times the marker sphere) in flat translucent green.
    void RenderEditor(int pass) override;
    GameObject* NewGameObject() override;
    // A copy was given this radius; nothing in the base class.
    virtual void ApplyRadius(float /*value*/) {}

    float resourcesGain = 10.0f;     // "resourcesGain"
    float maxInfluence = 30.0f;      // "maxInfluence"
    float radius = 50.0f;            // "radius", world units
    int32_t customIndex = 0;         // "customIndex"
    float emptyTeamInfluence = 1.0f; // "emptyTeamInfluence"
    bool flag = false;               // copied with the definition, not a map key
};

class BaseRepairDef : public MapPointDef
{
    KV_RCLASS_DECLARE(BaseRepairDef, MapPointDef)

    BaseRepairDef();
    void Clear() override;
    void CopyTo(ScriptDef* target) override;
    void DeclareProperties() override;
    const char* GetKeyword() const override { return "baseRepair"; }
    // Pass 0: the marker's "body" mesh in flat translucent red, when the model has one.
    void RenderEditor(int pass) override;
    GameObject* NewGameObject() override;

    int32_t customSpawnIndex = 0; // "CustomSpawnIndex"
    // "RepairSpeed", life per second. Clear leaves it and a copy does not take it; a new point repairs
    // nothing until the key is read.
    float repairSpeed = 0.0f;
    Mesh* body = nullptr; // the marker model's "body" (not owned)
};
