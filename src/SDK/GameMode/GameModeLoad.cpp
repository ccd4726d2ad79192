// The match's seed, reset, ten loading steps and unloading.
#include "SDK/GameMode/GameMode.h"
#include "SDK/GameMode/MapSettings.h"
#include "SDK/Graphics/RenderStates.h"
#include "SDK/Graphics/Texture/TextureLoader.h"
#include "SDK/SceneEffects/NatureEffect.h"
#include "SDK/SceneEffects/WeatherEffect.h"
#include "SDK/effect/particles/IEffect.h"

#include "SDK/GameGeneric/Game.h"
#include "SDK/GameGeneric/GameLayer.h"
#include "SDK/GameHUD/GameHUD.h"
#include "SDK/GameMode/GameModeDebugger.h"
#include "SDK/GameObjects/GameActor.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/GameObjects/GameObjectStealth.h"
#include "SDK/GameObjects/GameTeam.h"
#include "SDK/GameObjects/Weapon/EnvWeapon.h"
#include "SDK/GameObjects/Weapon/Weapon.h"
#include "SDK/GeoTerrain/GeoTerrain.h"
#include "SDK/Graphics/GraphicsInfo.h"
#include "SDK/Graphics/GameCamera.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Graphics/Scene.h"
#include "SDK/SceneEffects/Sky.h"
#include "SDK/Water/Water.h"
#include "SDK/GFX/BooleanDamage.h"
#include "SDK/GFX/GameObjectGibs.h"
#include "SDK/GroundAssets/EnvObject.h"
#include "SDK/Input/ControlsManager.h"
#include "SDK/GroundAssets/EnvObjects.h"
#include "SDK/GroundAssets/FxMap.h"
#include "SDK/GroundAssets/Grass.h"
#include "SDK/GameMap/MapEditor.h"
#include "SDK/GameMap/Script/defs/ActorDef.h"
#include "SDK/GroundAssets/MapDocument.h"
#include "SDK/GroundAssets/MapFactory.h"
#include "SDK/GroundAssets/MapRecords.h"
#include "SDK/GroundAssets/ProceduralForest/ProceduralForest.h"
#include "SDK/GameMap/Script/defs/TrafficPathDef.h"
#include "SDK/Strings/StrMgr.h"
#include "SDK/utils/DataBuffer.h"
#include "SDK/utils/Debug.h"
#include "SDK/utils/File.h"
#include "SDK/utils/FileSystem.h"
#include "SDK/math/Random.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <unistd.h>

uint32_t g_PresetMatchSeed = 0;
char MissionMapSuffix[64] = {};

void SetMissionMapSuffix(const char* suffix)
{
    std::snprintf(MissionMapSuffix, sizeof(MissionMapSuffix), "%s", suffix ? suffix : "");
}

namespace
{
bool g_mapOpenIgnored = false;

bool HasTrafficPaths(MapEditor* editor)
{
    if (!editor)
        return false;
    for (ObjectDef* def : editor->GetObjectDefs())
        if (def && def->IsKindOfTypeId(TrafficPathDef::s_typeId))
            return true;
    return false;
}
constexpr float kMinWorldHeight = 1250.0f; // world units

uint32_t DrawMatchSeed()
{
    if (g_PresetMatchSeed != 0)
        return g_PresetMatchSeed;
    const std::time_t now = std::time(nullptr);
    Random& random = GlobalRandom();
    random.Seed(uint64_t(now));
    const uint32_t r = random.NextU32();
    std::tm utc{};
    gmtime_r(&now, &utc);
    const uint64_t days = uint64_t(now) / 86400u;
    // Wraps in 32 bits by design: the digits only spread the seeds of nearby starts.
    return uint32_t(uint64_t(getpid()) + uint64_t(utc.tm_sec) * 10000u + uint64_t(utc.tm_min) * 1000000u +
                    uint64_t(utc.tm_hour) * 100000000u + uint64_t(r % 100) * 10000000000u +
                    (days - 16000u) * 1000000000000u);
}

// Map names come from the map list and menus: no parent steps, no absolute paths.
bool IsSafeMapName(const char* name) { return name[0] != '/' && !std::strstr(name, ".."); }
}

const char* MapStringTableName(const char* mapFileName)
{
    return std::strcmp(mapFileName, "tutorial") == 0 ? "tutorial_desktop" : mapFileName;
}

GameMode::GameMode() : m_seed(DrawMatchSeed())
{
    InstallTunnelShotQuery();
    // The detection sweep starts at the first component in every match: a turn left by the last match
    // would make a seeded match depend on what was played before it.
    GameObjectStealth::ResetSweepTurn();
    // Every match starts clear; its set-up or the host chooses the weather afterwards.
    if (WeatherEffect* weather = WeatherEffect::GetCurrent())
        weather->Reset();
}

void GameMode::SetMapConfig(const GameMapEntry& entry)
{
    m_mapConfig = entry;
    m_hasMapConfig = true;
    m_setupSettings.mapID = entry.index;
}

MapFactory* GameMode::CreateMapFactory()
{
    delete m_mapFactory;
    m_mapFactory = new MapFactory();
    return m_mapFactory;
}

void GameMode::Reset()
{
    // Components of an earlier match are forgotten, not deleted: Unload took them apart.
    m_physicsWorld = nullptr;
    m_terrainBody = m_groundPlaneBody = nullptr;
    m_terrainShape = m_groundPlaneShape = nullptr;
    m_teams = nullptr;
    m_sighting = nullptr;
    m_camera = nullptr;
    m_controls = nullptr;
    m_inputDispatcher = nullptr;
    m_matchRunning = true;
    CreateMapFactory();
    m_fov = SCENE_DEFAULT_FOV;
    m_matchState = MATCH_STATE_RUNNING;
    SpeedFactor = TargetSpeedFactor = 1.0f;
    m_repositionCooldown = 0.0f;
    m_countdownLength = m_countdownTimer = 10.0f;
    SetDebugger(new GameModeDebugger());
}

void GameMode::CreateCamera()
{
    SetCamera(new GameCamera());
}

void GameMode::PlaceCameraAtStart()
{
    // The other modes take their place from the objects they follow.
    if (!m_camera || m_camera->mode != CAMERA_MODE_FREE)
        return;
    Vector3 at;
    Vector3 direction(0.0f, 0.0f, -1.0f);
    if (GameObject* player = GetPlayerObject())
    {
        at = player->GetPosition();
        const Matrix& m = player->GetTransform();
        direction = Vector3(-m[8], -m[9], -m[10]);
    }
    else
    {
        const ActorDef* slot = nullptr;
        for (int i = 0; m_mapEditor && !slot && i < m_mapEditor->GetObjectDefCount(); ++i)
        {
            ObjectDef* def = m_mapEditor->GetObjectDef(i);
            ActorDef* actor = def ? def->AsActorDef() : nullptr;
            if (actor && actor->GetActorKind() == 0)
                slot = actor;
        }
        if (!slot)
            return;
        at = slot->GetPosition();
        direction = slot->GetOrientation().GetForward();
    }
    // A start on or under the terrain (the map's slots sit at its base height) is lifted onto it.
    Scene* scene = GetScene();
    if (const GeoTerrain* terrain = scene ? scene->world.terrain : nullptr)
        at.y = std::max(at.y, terrain->GetHeight(at.x, at.z));
    m_camera->PlaceAtStart(at, direction);
}

float GameMode::LoadStep()
{
    if (m_loadStep >= kLoadSteps)
        return float(m_loadStep) / 10.0f;
    const int step = m_loadStep++;
    Scene* scene = GetScene();
    switch (step)
    {
    case 0:
        m_loadStarted = true;
        CreateCamera();
        break;
    case 1:
    {
        m_mapDocument = new MapDocument();
        if (!m_hasMapConfig)
            GetGameLayer().GetMapEntry(0, m_mapConfig);
        std::snprintf(m_mapPath, sizeof(m_mapPath), "maps/edt/%s%s.edt", m_mapConfig.fileName, MissionMapSuffix);
        char name[600];
        std::snprintf(name, sizeof(name), "%s%s", m_mapConfig.fileName, MissionMapSuffix);
        m_mapDocument->SetMapName(name);
        MissionMapSuffix[0] = 0;
        char fullPath[700];
        std::snprintf(fullPath, sizeof(fullPath), "%s/%s", m_dataFolder, m_mapPath);
        File* file = IsSafeMapName(name) ? FileSystem::Open(fullPath) : nullptr;
        if (!file)
        {
            char text[700];
            std::snprintf(text, sizeof(text), "fatal error opening file %s", m_mapPath);
            ReportAssert("ERROR", text, __FILE__, __LINE__, &g_mapOpenIgnored);
            // The match goes on without a map.
            delete m_mapDocument;
            m_mapDocument = nullptr;
            break;
        }
        m_mapDocument->mapListIndex = m_mapConfig.index;
        const int size = file->GetSize();
        std::unique_ptr<uint8_t[]> bytes(new uint8_t[size > 0 ? size : 1]);
        const bool read = size > 0 && file->Read(bytes.get(), size) == size;
        file->Close();
        delete file;
        DataBuffer buffer(bytes.get(), read ? size : 0);
        if (!read || !m_mapDocument->Read(buffer))
        {
            DebugLog("\nMap file %s refused", m_mapPath);
            delete m_mapDocument;
            m_mapDocument = nullptr;
        }
        SetMapEditor(m_mapDocument ? m_mapDocument->definitions : nullptr);
        StrMgr::FindOrLoadTable(MapStringTableName(m_mapConfig.fileName));
        break;
    }
    case 2:
        CreateHud();
        CreateControls();
        CreateNavigation();
        CreateResultInfo();
        OnLoadStep2();
        GetGameLayer().ResetMatchStatistics();
        GetGameLayer().ResetMatchState();
        break;
    case 3:
        if (m_mapDocument)
        {
            if (!m_mapFactory)
                CreateMapFactory();
            // A match starts in colour, whatever fade a mission script left the last one in.
            if (scene)
                scene->world.screenEffectLevel = 0.0f;
            if (m_mapDocument->terrain && scene && !scene->world.terrain)
            {
                m_loadedTerrain = m_mapFactory->CreateTerrain(*m_mapDocument->terrain, false);
                scene->world.terrain = m_loadedTerrain;
                // The sea's mirror draws its own terrain over the same data: given the scene's terrain, the
                // mirrored view's patch choice would be what the main view draws on the frames between its
                // own choices, dropping the ground that only the main view sees.
                if (m_loadedTerrain && !scene->world.reflectionTerrain && g_GraphicsInfo.qualityTier <= 1)
                {
                    GeoTerrain* mirror = new GeoTerrain(*m_loadedTerrain);
                    mirror->InitCopyBuffers(*m_loadedTerrain);
                    scene->world.reflectionTerrain = mirror;
                }
                // The sea fills every map: it takes the map's water settings.
                if (Water* water = AcquireSceneWater())
                {
                    if (m_mapDocument->water)
                        water->settings = *m_mapDocument->water;
                    water->waterColor = WaterColorFromMap(m_mapDocument->terrain->waterColor);
                    water->SetExtraTexture(m_loadedTerrain ? m_loadedTerrain->GetTextureSlot(0) : nullptr);
                    scene->world.water = water;
                }
                LoadTerrainTopView();
                if (GeoTerrain* terrain = scene->world.terrain)
                {
                    delete m_fxMap;
                    m_fxMap = FxMap::Load(m_mapDocument->GetEffectMapPath().c_str(),
                                          terrain->GetCellSize() * float(terrain->GetCellsPerSide()));
                }
            }
            ComputeWorldBounds();
        }
        CreateRespawnMap();
        break;
    case 4:
        if (m_mapDocument && m_mapDocument->terrain && m_mapFactory && scene && scene->world.terrain &&
            !scene->world.grass)
        {
            DeleteGrass();
            m_grass = m_mapFactory->CreateGrass(*m_mapDocument->terrain, scene->world.terrain, false);
            if (m_grass)
            {
                m_grass->CreateBuffer();
                scene->world.grass = m_grass;
            }
        }
        if (m_mapDocument && m_mapDocument->terrain && m_mapFactory && m_mapFactory->HasMapHooks())
            m_mapFactory->BeginMapHook(m_mapDocument->props, m_mapDocument->forest);
        break;
    case 5:
        if (m_mapDocument && m_mapDocument->terrain)
        {
            OnLoadStep5();
            delete m_envModel;
            m_envModel = m_mapDocument->props && m_mapFactory
                             ? m_mapFactory->CreateEnvModel(m_mapDocument->props, scene ? scene->world.terrain : nullptr,
                                                            false)
                             : nullptr;
        }
        else if (m_mapDocument && m_mapFactory && HasTrafficPaths(m_mapEditor))
        {
            // A map without terrain (the hangar) has no props, but its traffic lives in the environment.
            delete m_envModel;
            m_envModel = m_mapFactory->CreateEnvModel(m_mapDocument->props, nullptr, false);
        }
        if (m_mapEditor)
            m_mapEditor->StartMatch();
        break;
    case 6:
        OnLoadStep6();
        CreatePhysicsWorld();
        ClearTunnelEntrances();
        BuildTunnelEntrances();
        // The environment's props stand in the new world and answer hits by their index.
        if (m_envModel)
        {
            m_envModel->AddBodiesToWorld(m_physicsWorld);
            for (EnvObject* object : m_envModel->objects)
                AddEnvObject(object);
        }
        break;
    case 7:
        CreateSighting();
        CreateScoring();
        CreateTeams();
        InitTeamScores();
        CreateMapObjects();
        OnLoadStep7();
        break;
    case 8:
        if (m_mapDocument && m_mapDocument->forest && m_mapDocument->forest->HasForest() && m_mapFactory)
        {
            DeleteForest();
            m_forest = m_mapFactory->CreateForest(m_mapDocument->forest, scene ? scene->world.terrain : nullptr,
                                                  false);
        }
        OnLoadStep8();
        if (m_forest)
        {
            m_forest->Build();
            m_forest->CreatePhysics(m_physicsWorld);
            if (scene)
                scene->world.forest = m_forest;
        }
        if (m_mapFactory && m_mapFactory->HasMapHooks())
            m_mapFactory->EndMapHook();
        SetupMatch();
        CreateRecorder();
        if (m_mapDocument && m_mapDocument->settings && m_mapFactory)
            m_mapFactory->ApplyMapSettings(*m_mapDocument->settings);
        ApplyMapSettings();
        break;
    case 9:
        if (scene)
        {
            CreateNatureEffect(scene);
            PlaceCameraAtStart();
            scene->camera = m_camera;
            scene->fadeTimer = scene->fadeDuration = 1.5f;
            scene->fadeRate = -1.0f;
        }
        GetGameLayer().SetGameScreenPaused(false);
        GetGameLayer().ReportAchievementEvent(1);
        GetGameLayer().ReportAchievementEvent(IsNetworkClient() ? 2 : 3);
        DebugLog("\nloading done");
        OnLoadFinished();
        return 1.0f;
    default: break;
    }
    DebugLog("\nGameMode Load step %d my pid %d", m_loadStep, int(getpid()));
    return float(m_loadStep) / 10.0f;
}

void GameMode::CreatePhysicsWorld()
{
    Scene* scene = GetScene();
    CreatePhysicsWorld(scene ? scene->world.terrain : nullptr);
}

void GameMode::ComputeWorldBounds()
{
    Scene* scene = GetScene();
    if (GeoTerrain* terrain = scene ? scene->world.terrain : nullptr)
    {
        const CenteredBox& b = terrain->GetBounds();
        m_worldMin = b.centre - b.half;
        m_worldMax = b.centre + b.half;
    }
    else
    {
        m_worldMin = Vector3();
        m_worldMax = Vector3(1000.0f, 1000.0f, 1000.0f);
    }
    m_worldMax.x *= 2.0f;
    m_worldMax.z *= 2.0f;
    m_worldMax.y = std::max(kMinWorldHeight, 2.0f * m_worldMax.y);
}

namespace
{
// Takes the last item out through the mode's own removal, then deletes it, until none is left. The
// removal may already drop it from the list; a stray entry must not keep the loop going.
template <typename T, typename Removal>
void DeleteFromEnd(Array<T*>& list, Removal removal)
{
    while (list.Length() > 0)
    {
        T* item = list[list.Length() - 1];
        removal(item);
        list.Remove(item);
        delete item;
    }
}
}

void GameMode::ClearObjects()
{
    // Taking the match apart is no loss of its objects: the modes' own removal rules stay out of it.
    DeleteFromEnd(m_allObjects, [this](GameObject* object) { GameMode::RemoveObject(object); });
    DeleteFromEnd(m_environmentObjects, [this](GameObject* object) { GameMode::RemoveObject(object); });
    m_activeObjects.Clear();
    m_respawnQueue.Clear();
}

void GameMode::ClearActors()
{
    // This mode's scores let go of the actors before they go (the mode need not be the current one).
    DeleteFromEnd(m_actors, [this](GameActor* actor) {
        RemoveActor(actor);
        GetScoringManager()->ForgetOwner(actor);
    });
}

void GameMode::ClearWeapons()
{
    DeleteFromEnd(m_weapons, [this](Weapon* weapon) { RemoveWeapon(weapon); });
}

void GameMode::AddActor(GameActor* actor)
{
    if (actor && !m_actors.Contains(actor))
        m_actors.Add(actor);
}

void GameMode::RemoveActor(GameActor* actor)
{
    if (!actor)
        return;
    m_actors.Remove(actor);
    if (m_controls)
        m_controls->RemoveListener(actor);
    // Neither side may point at the other once the actor has left the match.
    for (const Array<GameObject*>* list : {&m_allObjects, &m_environmentObjects})
        for (GameObject* object : *list)
            if (object && object->GetActor() == actor)
                object->SetActor(nullptr);
    if (GameObject* object = actor->GetObject(); object && object->GetActor() == actor)
        object->SetActor(nullptr);
    actor->SetObject(nullptr);
    if (actor == m_playerActor)
        SetPlayerActor(nullptr);
}

void GameMode::InitTeamScores()
{
    if (!m_teams)
        return;
    GetScoringManager()->ResetRules();
    GetScoringManager()->InitTeamScores(*m_teams);
}

void GameMode::UnloadTerrain()
{
    // Only the terrain this match made goes: a scene may show a terrain that belongs to someone else.
    GeoTerrain* terrain = m_loadedTerrain;
    m_loadedTerrain = nullptr;
    if (!terrain)
        return;
    if (m_terrainBody)
        m_terrainBody->SetCollisionObject(nullptr);
    if (Scene* scene = GetScene())
    {
        if (scene->world.reflectionTerrain && scene->world.reflectionTerrain != terrain &&
            scene->world.reflectionTerrain->GetSource() == terrain)
        {
            // A copy shares the terrain's data and goes first.
            delete scene->world.reflectionTerrain;
            scene->world.reflectionTerrain = nullptr;
        }
        if (scene->world.reflectionTerrain == terrain)
            scene->world.reflectionTerrain = nullptr;
        if (scene->world.terrain == terrain)
            scene->world.terrain = nullptr;
    }
    // The sea lets go of the terrain texture it was handed before the terrain's textures go.
    if (Water* water = Water::GetCurrent(); water && water->extraTexture == terrain->GetTextureSlot(0))
        water->SetExtraTexture(nullptr);
    // The map's own textures go with its terrain: kept in the cache they would outlive the match and pile
    // up with every map played.
    terrain->ReleaseTextures();
    delete terrain;
}

void GameMode::CreateNatureEffect(Scene* scene)
{
    if (scene->world.nature || !m_mapDocument)
        return;
    const MapSettings settings = MapSettingsFromDocument(*m_mapDocument);
    // The creatures need their texture: a map without one, or one that does not load, has none.
    if (settings.natureTexture.empty() ||
        !LoadTexture(settings.natureTexture.c_str(), FilterState::Trilinear, WrapState::Repeat, false))
        return;
    m_nature = new NatureEffect(settings.natureTexture.c_str());
    for (int i = 0; i < NatureEffect::kAmbientNames; ++i)
        m_nature->ambientNames[i] = settings.ambientEffects[i];
    scene->world.nature = m_nature;
}

void GameMode::DeleteNatureEffect()
{
    if (!m_nature)
        return;
    if (Scene* scene = GetScene(); scene && scene->world.nature == m_nature)
        scene->world.nature = nullptr;
    delete m_nature;
    m_nature = nullptr;
}

void GameMode::Unload()
{
    ClearTunnelEntrances();
    m_matchState = MATCH_STATE_OVER;
    DeleteNatureEffect();
    // Weapons with an owner are deleted by their owner, which may no longer reach this mode (it is not the
    // current one while it is destroyed): the list lets go of them first and deletes only the ownerless.
    for (int i = m_weapons.Length() - 1; i >= 0; --i)
        if (m_weapons[i]->GetOwner())
            m_weapons.Remove(m_weapons[i]);
    ClearObjects();
    ClearActors();
    ClearWeapons();
    DestroyMineWeapons();
    // Effects of the match (attached or free) go with it; their owners have detached from them above.
    DeleteAllEffects();
    GetScoringManager()->Clear();
    DestroyControls();
    DestroyRecorder();
    // Each goes on its own: a match without a navigation file still has a respawn map to delete (the
    // respawn map's destructor does not read the navigation it points at).
    DestroyNavigation();
    DestroyRespawnMap();
    // Holed props and debris hold bodies in this match's world: they leave it while it still exists.
    ClearBooleanDamages();
    ClearObjectGibs();
    // The mode's index of the environment's objects goes with them.
    m_envObjects.Clear();
    // The forest's worker stops and its body leaves the world before the world and the terrain go.
    DeleteForest();
    // The grass's worker reads the terrain: it stops before the terrain goes.
    DeleteGrass();
    delete m_envModel;
    m_envModel = nullptr;
    UnloadTerrain();
    // The sea and the map's sky textures go with the match that loaded them.
    ReleaseSceneWater();
    ReleaseMapSkyTextures();
    DestroyStaticBodies();
    SetHud(nullptr);
    delete m_mapFactory;
    m_mapFactory = nullptr;
    SetDebugger(nullptr);
    SetSighting(nullptr);
    delete m_teams;
    m_teams = nullptr;
    if (Scene* scene = GetScene(); scene && scene->camera == m_camera)
        scene->camera = nullptr;
    SetCamera(nullptr);
    ClearObjectives();
    SetPlayerActor(nullptr);
    m_followedObject = nullptr;
    SetMapEditor(nullptr);
    delete m_mapDocument;
    m_mapDocument = nullptr;
    delete m_fxMap;
    m_fxMap = nullptr;
    delete m_result;
    m_result = nullptr;
}

void GameMode::DeleteForest()
{
    if (!m_forest)
        return;
    if (Scene* scene = GetScene(); scene && scene->world.forest == m_forest)
        scene->world.forest = nullptr;
    delete m_forest;
    m_forest = nullptr;
}

void GameMode::DeleteGrass()
{
    if (!m_grass)
        return;
    if (Scene* scene = GetScene(); scene && scene->world.grass == m_grass)
        scene->world.grass = nullptr;
    delete m_grass;
    m_grass = nullptr;
}

void GameMode::LoadTerrainTopView()
{
    Scene* scene = GetScene();
    if (!scene)
        return;
    scene->topViewTexture = nullptr;
    scene->topViewSize = 0.0f;
    const char* name = m_mapDocument && m_mapDocument->terrain ? m_mapDocument->terrain->minimapName : "";
    // A picture name from the map file never leaves the data folder.
    if (!name[0] || !IsSafeRelativeName(name))
        return;
    char path[600];
    std::snprintf(path, sizeof(path), "%s/%s", m_dataFolder, name);
    scene->topViewTexture = LoadTexture(path, FilterState::Linear, WrapState::Clamp, false);
    if (GeoTerrain* terrain = scene->world.terrain)
        scene->topViewSize = terrain->GetCellSize() * float(terrain->GetCellsPerSide());
    // The big map spreads its markers over the same square as the picture.
    if (scene->topViewTexture && scene->topViewSize > 0.0f)
        scene->worldHalfSize = 0.5f * scene->topViewSize;
}

void GameMode::SetFxMap(FxMap* map)
{
    if (map == m_fxMap)
        return;
    delete m_fxMap;
    m_fxMap = map;
}
