#pragma once
// Turns a loaded map (MapDocument) into a running world: the terrain, the environment props, the map's
// game objects and the actors that control them. The game mode owns one factory and calls it during its
// load steps and whenever a definition spawns an object. The factory keeps no world state: each operation
// builds one thing from one record and hands it back. The game layer derives its own factory.
//
// Grass is not built yet; the forest is made from the map's forest settings (the game mode builds it and
// gives it its physics).
#include <cstdint>

class EnvObjects;
class EnvPropsLayer;
class GameActor;
class GameObject;
class GeoTerrain;
class MapEnvironmentRecord;
class ObjectDef;
class ProceduralForest;
class Grass;
struct ForestSettings;
struct MapTerrainRecord;

constexpr int MAP_FACTORY_TILING_FACTORS = 5;

class MapFactory
{
public:
    MapFactory();
    virtual ~MapFactory() = default;

    // The game mode skips the two hooks while the factory keeps these empty bodies.
    virtual void BeginMapHook(EnvPropsLayer* /*props*/, ForestSettings* /*forest*/) {}
    virtual void EndMapHook() {}
    virtual bool HasMapHooks() const { return false; }
    // A new terrain from the record, or null after logging why (too few detail textures, no lightmap, a
    // missing colour texture or height map).
    virtual GeoTerrain* CreateTerrain(const MapTerrainRecord& record, bool skipShaders);
    // So far: the cloud scroll and the lighting block into the atmosphere.
    virtual void ApplyMapSettings(const MapEnvironmentRecord& settings);
    // Never null: the manager of the layer's props.
    virtual EnvObjects* CreateEnvModel(EnvPropsLayer* props, GeoTerrain* terrain, bool deferBuild);
    // A forest over the terrain with the settings' seed and cell spacing, its group mask (from the mask file, or
    // from the mask image when fromImage is set), its eight tree kinds and its billboard atlas. Null without
    // settings or a terrain; a kind whose model does not load is reported and left out (the forest then stays
    // empty when built).
    // The map's grass field from the terrain record's mask and texture names, over the terrain's extent;
    // none above detail level 1, without a mask name, or for a name that leaves the data folder.
    virtual Grass* CreateGrass(const MapTerrainRecord& record, GeoTerrain* terrain, bool unused);
    virtual ProceduralForest* CreateForest(ForestSettings* forest, GeoTerrain* terrain, bool fromImage);
    // The definition's object with the definition's team, or null when it makes none.
    virtual GameObject* CreateGameObject(ObjectDef& definition);
    // The engine clears the actor's AI and controller; the value is not used.
    virtual void SetupActor(GameActor* actor, float value);
    virtual GameActor* CreateActorForObject(GameObject* object);
    // An actor for an actor definition, unless it is computer-controlled without a difficulty.
    virtual GameActor* CreateActor(ObjectDef& definition);

    float tilingFactors[MAP_FACTORY_TILING_FACTORS];
};
