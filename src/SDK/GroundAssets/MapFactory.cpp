#include "SDK/GroundAssets/MapFactory.h"
#include "SDK/GroundAssets/Grass.h"

#include "SDK/GameMap/MapEnvironmentRecord.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/AtmosphereState.h"
#include "SDK/Graphics/Graphics.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/Graphics/GraphicsExtensions.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/GroundAssets/EnvModelGeneric.h"
#include "SDK/GroundAssets/EnvObjects/EnvMeshDef.h"
#include "SDK/GroundAssets/EnvPropsLayer.h"
#include "SDK/GroundAssets/ProceduralForest/ProceduralForest.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/Model/ModelFiles.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/GroundAssets/MapRecords.h"
#include "SDK/GroundAssets/TerrainBuilder.h"
#include "SDK/GameMode/GameMode.h"
#include "SDK/SceneEffects/Sky.h"
#include "SDK/SceneEffects/WeatherEffect.h"
#include "SDK/math/Random.h"
#include "SDK/utils/Debug.h"

#include <cmath>
#include <string>
#include <cstdio>

namespace
{
// Tiling of a detail layer per factor unit (32 x 24).
constexpr float kTilingDivisor = 768.0f;

void DataPath(char* out, int capacity, const char* name) { std::snprintf(out, size_t(capacity), "data/%s", name); }

// Names come from the map file: one that would leave the data folder is taken as missing.
bool SafeName(const char* name) { return name[0] && IsSafeRelativeName(name); }

bool TextureFileExists(const char* name)
{
    char path[600];
    char found[700];
    DataPath(path, sizeof(path), name);
    return SafeName(name) && FindTextureFileFor(path, found, sizeof(found)) != nullptr;
}

Texture2D* LoadTerrainTexture(const char* name, WrapState* wrap)
{
    if (!Graphics::GetInstance() || !SafeName(name))
        return nullptr;
    char path[600];
    DataPath(path, sizeof(path), name);
    return LoadTexture(path, FilterState::LinearMipNearestAniso2, wrap, false);
}

// The colour map with the light map in its alpha, as LoadTerrainTexture would load each; null where the
// light map is not grey or not of the colour map's size.
Texture2D* LoadTerrainColourWithLight(const char* colourName, const char* lightName)
{
    if (!Graphics::GetInstance() || !SafeName(colourName) || !SafeName(lightName))
        return nullptr;
    char colourPath[600];
    char lightPath[600];
    DataPath(colourPath, sizeof(colourPath), colourName);
    DataPath(lightPath, sizeof(lightPath), lightName);
    return LoadTextureWithGreyAlpha(colourPath, lightPath, FilterState::LinearMipNearestAniso2, WrapState::Clamp);
}
}

MapFactory::MapFactory()
{
    for (float& f : tilingFactors)
        f = 1.0f;
}

GeoTerrain* MapFactory::CreateTerrain(const MapTerrainRecord& record, bool skipShaders)
{
    // Four detail textures pass: the message names five, the test is for four.
    if (record.detailTextureCount < 4)
    {
        DebugLog("\nNeed 5 detail textures");
        return nullptr;
    }
    if (!std::isfinite(record.tileSize) || record.tileSize <= 0.0f)
    {
        DebugLog("\nTerrain tile size %f refused", double(record.tileSize));
        return nullptr;
    }
    if (!record.lightmapName[0])
    {
        DebugLog("\nNeed lightmap texture");
        return nullptr;
    }
    if (record.terrainTextureCount == 0 && record.heightmapCount == 0)
    {
        DebugLog("\nNo textures/heightmaps added");
        return nullptr;
    }
    if (!TextureFileExists(record.terrainTextureNames[0]))
    {
        DebugLog("\nCannot Find Terrain Texture %s", record.terrainTextureNames[0]);
        return nullptr;
    }
    for (int k = 0; k < MAP_FACTORY_TILING_FACTORS && k < record.detailTextureCount; ++k)
        tilingFactors[k] = record.detailTilings[k][0] / kTilingDivisor;

    if (!SafeName(record.heightmapNames[0]))
    {
        DebugLog("\nCannot Find HeightMap Texture %s", record.heightmapNames[0]);
        return nullptr;
    }
    char heightPath[600];
    DataPath(heightPath, sizeof(heightPath), record.heightmapNames[0]);
    TerrainBuildParams params;
    params.heightMapFile = heightPath;
    params.terrainSize = record.tileSize;
    params.heightScale = record.heightScale;
    // The grid of rows tiles is centred on the record's position.
    const float half = float(record.gridRows) * record.tileSize * 0.5f;
    params.position = Vector3(record.position.x - half, record.position.y, record.position.z - half);
    params.roughness = record.roughness;
    for (int k = 0; k < MAP_FACTORY_TILING_FACTORS; ++k)
        params.detailScales[k] = tilingFactors[k];
    params.withoutGraphics = Graphics::GetInstance() == nullptr;
    GeoTerrain* terrain = BuildTerrainFromHeightMap(params);
    if (!terrain)
        return nullptr;
    terrain->SetLightMap(LoadTerrainTexture(record.lightmapName, WrapState::Clamp));
    // Where the light map fits in the colour map's alpha the ground's pass reads both with one lookup (on
    // Mesa's software rasterizer each lookup over the ground was some 3 ms of a match frame); the light map
    // stays for the grass and the effect map's preview.
    Texture2D* colourWithLight =
        terrain->GetLightMap() ? LoadTerrainColourWithLight(record.terrainTextureNames[0], record.lightmapName) : nullptr;
    if (colourWithLight)
        terrain->SetColourMapWithLight(colourWithLight);
    else
        terrain->SetTextureSlot(0, LoadTerrainTexture(record.terrainTextureNames[0], WrapState::Clamp));
    for (int k = 0; k < MAP_TERRAIN_USED_DETAIL_LAYERS && k < record.detailTextureCount; ++k)
        terrain->SetDetailTexture(k, LoadTerrainTexture(record.detailTextureNames[k], WrapState::Repeat));
    if (!skipShaders)
        ApplyRenderSettings(record);
    return terrain;
}

void MapFactory::ApplyRenderSettings(const MapTerrainRecord& record)
{
    Graphics* device = Graphics::GetInstance();
    if (!device || !device->renderer || !std::isfinite(record.tileSize) || record.tileSize <= 0.0f)
        return;
    device->renderer->SetTerrainParams(tilingFactors[0], tilingFactors[1], tilingFactors[2], tilingFactors[3],
                                       tilingFactors[4], record.lightingFlag == 1, record.tileSize);
}

void MapFactory::ApplyMapSettings(const MapEnvironmentRecord& settings)
{
    // 1. The sky's textures: a name outside the data folder takes the sky's default. The map's sky record
    // follows them, as every map start sets it.
    LoadMapSkyTextures(SafeName(settings.cloudTexture) ? settings.cloudTexture : nullptr,
                       SafeName(settings.lightingTexture) ? settings.lightingTexture : nullptr);
    SetSkyParams(SkyMapParams);

    // 2. The cloud scroll; a speed that is not a number keeps the sky's own.
    const float cloudSpeed = settings.CloudSpeed();
    SetSkyCloudScrollSpeed(std::isfinite(cloudSpeed) ? cloudSpeed : SKY_DEFAULT_CLOUD_SPEED);

    // The lighting block as applied: a value that is not a number keeps the default of its slot, so one bad
    // word never reaches the lighting.
    const EnvSettings defaults;
    EnvSettings lighting = settings.settings;
    for (float& value : lighting.values)
        if (!std::isfinite(value))
            value = defaults.values[&value - lighting.values];

    // 3. The sun's height, kept by the game mode and the sky.
    GameMode* mode = GetCurrentGameMode();
    AtmosphereState* atmosphere = AtmosphereState::Get();
    if (mode)
        mode->SetSunZenith(lighting[ENV_SUN_ELEVATION]);
    if (atmosphere)
        atmosphere->current[ENV_SUN_ELEVATION] = lighting[ENV_SUN_ELEVATION];

    // 4. The weather at once; an unknown kind leaves the weather as it is.
    Scene* scene = GetScene();
    WeatherEffect* weather = scene ? scene->world.weather : nullptr;
    const int kind = settings.WeatherKind();
    if (kind > WEATHER_SNOW)
        DebugLog("\nmap weather %d refused", kind);
    else
    {
        const float amount = std::isfinite(settings.WeatherAmount()) ? settings.WeatherAmount() : 0.0f;
        if (mode)
            mode->ApplyWeather(kind, amount);
        else if (weather)
        {
            weather->density = kind != WEATHER_CLEAR ? amount : 0.0f;
            weather->kind = kind;
        }
    }

    // 5. and 6. The sky object rebuilt for the map (a draw of the shared sequence only when there is one),
    // then its derived values.
    if (SkyHasCloudLayer())
        SkyRebuild(GlobalRandom().NextU32(), -1.0f);
    SkyUpdate();

    // 7. The lighting block into the sky's state and, as the weather's clear environment, into the weather.
    if (atmosphere)
        atmosphere->current = lighting;
    if (weather)
        weather->baseEnvironment = lighting;
}

EnvObjects* MapFactory::CreateEnvModel(EnvPropsLayer* props, GeoTerrain* terrain, bool deferBuild)
{
    auto* manager = new EnvObjects();
    if (props)
    {
        props->RecountInstances();
        manager->flag = props->flag;
        manager->name = props->name;
        props->manager = manager;
        // Through the virtual operation: a derived factory may make its own objects.
        manager->BuildFromProps(
            props, [](void* self, EnvObjectDef& definition) {
                return static_cast<MapFactory*>(self)->CreateEnvObject(definition);
            },
            this);
    }
    if (!deferBuild)
        manager->Build(terrain);
    Texture2D* texture = nullptr;
    if (props && Graphics::GetInstance() && SafeName(props->textureName))
    {
        char path[600];
        DataPath(path, sizeof(path), props->textureName);
        texture = LoadTexture(path, FilterState::Linear, WrapState::Clamp, deferBuild);
    }
    manager->defaultTexture = texture ? texture : GetSceneDefaultTexture(0);
    return manager;
}

EnvObject* MapFactory::CreateEnvObject(EnvObjectDef& definition) { return EnvObjects::NewObjectFor(definition); }

namespace
{
// A map name under the data folder: a leading '/' is dropped (the default grass names carry one); a name
// that would leave the folder gives "".
std::string DataPathOf(const char* name)
{
    while (*name == '/' || *name == '\\')
        ++name;
    if (!IsSafeRelativeName(name))
        return std::string();
    return std::string("data/") + name;
}
}

Grass* MapFactory::CreateGrass(const MapTerrainRecord& record, GeoTerrain* terrain, bool /*unused*/)
{
    if (g_GraphicsInfo.qualityTier > 1 || !record.grassMaskName[0] || !terrain)
        return nullptr;
    const std::string mask = DataPathOf(record.grassMaskName);
    const std::string texture = DataPathOf(record.grassTextureName);
    if (mask.empty())
    {
        DebugLog("\ngrass: mask name %s refused", record.grassMaskName);
        return nullptr;
    }
    const float halfSize = 0.5f * terrain->GetCellSize() * float(terrain->GetCellsPerSide());
    return new Grass(mask.c_str(), texture.empty() ? nullptr : texture.c_str(), halfSize);
}

ProceduralForest* MapFactory::CreateForest(ForestSettings* settings, GeoTerrain* terrain, bool fromImage)
{
    if (!settings || !terrain)
        return nullptr;
    // Names come from the map file: never outside the data folder.
    auto safe = [](const char* name) { return name[0] && IsSafeRelativeName(name); };
    const float spacing = settings->cellSpacing;
    const float cellsPerUnit = std::isfinite(spacing) && spacing > 0.0f ? 1.0f / spacing : 0.1f;
    auto* forest = new ProceduralForest(cellsPerUnit, terrain, settings->seed[0], settings->seed[1],
                                        g_GraphicsInfo.qualityTier);
    const char* maskName = settings->fileNames[fromImage ? 5 : 4];
    if (!safe(maskName))
        DebugLog("\nforest: no group mask");
    else if (fromImage ? !forest->GenerateGroupMask(maskName) : !forest->LoadGroupMask(maskName))
        DebugLog("\nforest: group mask %s not read", maskName);
    for (const ForestTreeKind& kind : settings->treeKinds)
    {
        Model* source = safe(kind.modelName) ? LoadModel(kind.modelName) : nullptr;
        EnvModelGeneric* model = source ? EnvModelGeneric::CreateFromModel(source) : nullptr;
        if (!model)
        {
            DebugLog("\nforest: tree model %s not loaded", kind.modelName);
            continue;
        }
        model->fileName = kind.modelName;
        const float tilt = std::isfinite(kind.maxTiltDegrees) ? kind.maxTiltDegrees * 0.017453292f : 0.0f;
        if (!forest->AddTreeKind(model, kind.weight, (kind.flags & 1) != 0, (kind.flags & 2) != 0,
                                 (kind.flags & 4) != 0, tilt))
            delete model;
    }
    // The kinds' textures were loaded for this map: they go with its forest.
    EnvTakeLoadedTextures(forest->textures);
    const char* atlasName = settings->fileNames[3];
    if (Graphics::GetInstance() && safe(atlasName))
        forest->SetAtlas(LoadTexture(atlasName, FilterState::LinearMipNearestAniso2, WrapState::Repeat, false));
    return forest;
}

GameObject* MapFactory::CreateGameObject(ObjectDef& definition)
{
    GameObject* object = definition.SpawnObject();
    if (object)
        object->SetTeam(definition.team);
    return object;
}

void MapFactory::SetupActor(GameActor* actor, float /*value*/)
{
    if (actor)
        actor->SetAIAndController(nullptr, nullptr);
}

GameActor* MapFactory::CreateActorForObject(GameObject* object)
{
    ObjectDef* definition = object ? object->GetDefinition() : nullptr;
    return definition ? CreateActor(*definition) : nullptr;
}

GameActor* MapFactory::CreateActor(ObjectDef& definition)
{
    ActorDef* actorDef = definition.AsActorDef();
    // A computer slot without a difficulty is an object nobody drives.
    if (!actorDef || (actorDef->actorId < 0 && actorDef->aiDifficulty < 0.0f))
        return nullptr;
    auto* actor = new GameActor();
    actor->ApplyDefinition(*actorDef);
    return actor;
}
