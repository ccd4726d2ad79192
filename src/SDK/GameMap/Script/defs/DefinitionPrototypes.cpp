#include "SDK/GameMap/Script/defs/DefinitionPrototypes.h"

#include "SDK/DataStructures/Array.h"
#include "SDK/GameMap/Script/defs/ScriptDef.h"

#include <cstring>

const char* const kDefinitionPrototypeClasses[kDefinitionPrototypeRows] = {
    "TriggerDef",          "DummyDef",         "MapPointDef",       "MapPathDef",         "RailDef",
    "TunnelDef",           "ObjectDef",        "ActorDef",          "AirplaneDef",        "TankDef",
    "TrainDef",            "GroundObjectDef",  "GroundCanonDef",    "GroundVehicleDef",   "EffectDef",
    "EffectAreaDef",       "NavalVehicleDef",  "FlagDef",           "AnimatedObjectDef",  "SpawnPointDef",
    "TunnelStaticDef",     "TerrainMeshDef",   "PathMoveObjectDef", "WayPointDef",        "AnimalObjectDef",
    "BoatDef",             "AnimatedBuildingDef", "MineDef",        "MineFieldDef",       "WreckObjectDef",
    "RacePathMarkingsDef", "GameBaseDef",      "BaseRepairDef",     "BuildingDef",        "LightDef",
    "PointLightDef",       "SpotLightDef",     "PhysicsObjectDef",  "TrafficPathDef",     "ArtileryDef",
    "SimpleTankDef",       "DeathTankDef",
};

namespace
{
Array<ScriptDef*> g_prototypes;
ScriptDef* g_wreckPrototype = nullptr;
// The class id of each prototype, by list index.
Array<int> g_prototypeClassIds;
} // namespace

int ScriptDef::GetClassId() const
{
    const RClassDef* own = GetClassDef();
    for (int i = 0; i < g_prototypes.Length(); ++i)
        if (g_prototypes[i]->GetClassDef() == own)
            return g_prototypeClassIds[i];
    return 0;
}

ScriptDef* CreateDefinitionByClassName(const char* name)
{
    RClassManager* classes = RClassManager::GetInstance();
    const RClassDef* classDef = name ? classes->FindClass(name) : nullptr;
    if (!classDef || !classDef->factory || !classes->IsKindOf(classDef, ScriptDef::StaticClassDef()))
        return nullptr;
    RObject* made = RClassDef::CreateInstance(classDef);
    ScriptDef* def = made ? RCast<ScriptDef>(made) : nullptr;
    if (!def)
        delete made;
    return def;
}

void BuildDefinitionPrototypes()
{
    DestroyDefinitionPrototypes();
    for (const char* className : kDefinitionPrototypeClasses)
    {
        // Classes whose issue has not landed are not registered yet.
        ScriptDef* def = CreateDefinitionByClassName(className);
        if (!def)
            continue;
        def->ResetClassSettings();
        def->InitClass();
        AddPrototype(def); // takes the class id
        if (strcmp(className, "WreckObjectDef") == 0)
            g_wreckPrototype = def;
    }
}

void DestroyDefinitionPrototypes()
{
    for (ScriptDef* def : g_prototypes)
        delete def;
    g_prototypes.Clear();
    g_prototypeClassIds.Clear();
    g_wreckPrototype = nullptr;
}

ScriptDef* FindPrototypeByClassName(const char* name)
{
    for (ScriptDef* def : g_prototypes)
    {
        const char* className = def->GetClassName();
        if ((!name && !className) || (name && className && strcmp(name, className) == 0))
            return def;
    }
    return nullptr;
}

int GetPrototypeCount() { return g_prototypes.Length(); }

ScriptDef* GetPrototype(int index)
{
    return index >= 0 && index < g_prototypes.Length() ? g_prototypes[index] : nullptr;
}

void AddPrototype(ScriptDef* def)
{
    if (!def)
        return;
    g_prototypes.Add(def);
    // The next id of the reflection counter: ids increase in building order.
    g_prototypeClassIds.Add(RObject::NextTypeId());
}

ScriptDef* GetWreckPrototype() { return g_wreckPrototype; }
