#pragma once
// Turns a loaded map (MapDocument) into a running world: the terrain, the environment props, the map's
// game objects and the actors that control them. The game mode owns one factory and calls it during its
// load steps and whenever a definition spawns an object. The factory keeps no world state: each operation
// builds one thing from one record and hands it back. The game layer derives its own factory.
//
// Grass is not built yet; the forest is made from the map's forest settings (the game mode builds it and
// gives it its physics).
#include <cstdint>

class EnvObject;
class EnvObjectDef;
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
    // A new terrain from the record, or null after logging why (too few detail textures, a tile size that
    // is not positive, no lightmap, a missing colour texture or height map, a height map of no samples).
    // Names that would leave the data folder count as missing: the colour texture and the height map fail
    // with their messages, the light map and detail layers are left out (the terrain draws without them).
    virtual GeoTerrain* CreateTerrain(const MapTerrainRecord& record, bool skipShaders);
    // The map's sky, weather and lighting, in this order: the sky's textures and record, the cloud scroll speed,
    // the sun's height into the game mode and the sky, the weather at once (through the game mode when there
    // is one), the sky object rebuilt (only with the cloud layer on, the one case that draws from the shared
    // random sequence) and its derived values recomputed, then the lighting block into the sky's state and the
    // weather's clear environment. Bad values keep defaults: a cloud speed that is not a number the sky's own,
    // a weather kind above 2 the weather as it was, an amount that is not a number 0, a lighting value that
    // is not a number its slot's default.
    virtual void ApplyMapSettings(const MapEnvironmentRecord& settings);
    // Never null: the manager of the layer's props, each object made through CreateEnvObject; its cells are
    // built at once unless deferBuild is set; its default texture is the layer's texture name under the data
    // folder, or the engine's default texture when that does not load or names a place outside the folder.
    virtual EnvObjects* CreateEnvModel(EnvPropsLayer* props, GeoTerrain* terrain, bool deferBuild);
    // A placed prop's object (no owner, cell or body) with its definition's placement, its props' model, life
    // max(1, the model's radius) and destroy kind (the props' own when the definition inherits, 10). Null when
    // the props has no model.
    virtual EnvObject* CreateEnvObject(EnvObjectDef& definition);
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
    // The terrain pass's constants: tiling factors 0..3, then (factor 4, the record's lighting flag), and
    // 1 / the tile size for the second terrain program. CreateTerrain does this itself unless told to skip.
    virtual void ApplyRenderSettings(const MapTerrainRecord& record);

    float tilingFactors[MAP_FACTORY_TILING_FACTORS];
};
