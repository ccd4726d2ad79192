#pragma once
// GMS_DefendTheBase (mission kind 1): four artillery pieces stand on a flat spot of the map and the player
// must hold them for five minutes. Waves of five computer tanks come from points 350 units out, single
// raiders go for the guns, and two allied tanks defend the base with the player. The base is lost with its
// last gun and held when the clock runs out (or earlier, once all waves have come and the attackers are
// dead). The site comes from a seed (or a stored layout); the ground around it and an approach strip are
// cleared of props, wrecks and trees. Phases: 0 intro (6 s) -> 1 defence -> 2 base lost (10 s, failed) or
// 3 base held (10 s, won). The guns' life bars are the mission's; the guns and tanks are the game mode's.
#include "Game/Missions/GMScript.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector2.h"

class EnvPropsLayer;
class MapEditor;

enum DefencePhase
{
    DEFENCE_PHASE_INTRO = 0,
    DEFENCE_PHASE_DEFENCE = 1,
    DEFENCE_PHASE_LOST = 2,
    DEFENCE_PHASE_HELD = 3,
};

// The mission's texts (text indexes).
constexpr int DEFENCE_TEXT_ALLY_BACK = 1301;
constexpr int DEFENCE_TEXT_LOST_A = 1310;
constexpr int DEFENCE_TEXT_LOST_B = 1311;
constexpr int DEFENCE_TEXT_INTRO = 1312;
constexpr int DEFENCE_TEXT_COUNTDOWN = 1313;
constexpr int DEFENCE_TEXT_OBJECTIVE = 1452;
constexpr int DEFENCE_TEXT_BEATEN = 1471;
// The voice-over categories of the end (no lines are recorded for them yet).
constexpr int DEFENCE_VOICE_LOST = 37;
constexpr int DEFENCE_VOICE_HELD = 36;
constexpr int DEFENCE_GUNS = 4;
constexpr int DEFENCE_LAYOUT_VECTORS = 10;     // corners, strip points, front, outward
constexpr int DEFENCE_SITE_CANDIDATES = 100;
constexpr float DEFENCE_SITE_HALF = 40.0f;     // world units: half the base square's side
constexpr float DEFENCE_SITE_SLOPE = 50.0f;    // world units of height the square may differ from its centre
constexpr float DEFENCE_STORED_CORNER = 50.0f; // world units: a stored corner's distance from the centre
constexpr float DEFENCE_SECONDS = 300.0f;
constexpr const char* DEFENCE_GUN_MODEL = "data/models/vehicles/artilery1.POD";

class GMS_DefendTheBase : public GMScript
{
public:
    GMS_DefendTheBase() = default;
    ~GMS_DefendTheBase() override;

    // --- the base's slots --------------------------------------------------------------------------------
    void Update() override;
    void RenderHud() override;
    void OnObjectKilled(GameObject* object) override;
    void OnObjectRemoved(GameObject* object) override;
    void Prepare() override;
    void AfterSpawn() override;
    bool ShouldRespawn(GameObject* object) override;
    bool ShouldRemove(GameObject* object) override;
    float GetRespawnDelay(GameObject* /*object*/) override { return 3.0f; } // seconds
    void GetStartTransform(GameObject* object, Vector3& position, Quaternion& rotation) override;
    Vector3 GetPlayerSpawnPoint() override { return playerSpawn; }
    Vector3 GetPlayerStartRotation() override;
    void OnSkip() override;
    void OnLoadStep5(void* registry) override;
    void OnLoadStep8() override;
    bool IsKeyUnit(GameObject* object) override;
    void StoreLayout(MapInfoCfgParams* params) override;
    int GetProtectedCount() override { return 1; }
    GameObject* GetProtectedUnit(int /*index*/) override { return FirstGun(); }
    float GetProtectedLifeFraction(int index) override;
    int GetMissionKind() override { return MISSION_KIND_DEFEND_THE_BASE; }
    void OnObjectDisabled(GameObject* /*object*/) override {}
    void OnObjectEnabled(GameObject* object) override;
    int GetObjectState(GameObject* object) override;
    void OnGameReady(GameObject* /*player*/) override {}
    void OnHudRebuilt() override;

    // --- the mission's own ----------------------------------------------------------------------------------
    // The site from the seed (drawn, then the generator seeded with it) or the stored layout; the player's
    // start with it.
    virtual void ChooseBaseSite();
    virtual void SpawnBaseGuns();
    virtual void SpawnDefenders();
    virtual void ComputePlayerSpawn();
    // `outward` and the approach strip from the site.
    void ComputeStrip();
    // The clearing polygon: the base square grown by 30 % round its centre, its corners in the order
    // 0, 1, 3, 2 (around the square); (x, z) in x and y.
    void ClearingPolygon(Vector2 out[4]) const;
    bool InsideClearing(float x, float z) const;
    // Takes the props inside the clearing out of the layer (and deletes them) and keeps the wrecks of the
    // registry inside it from being placed at the start. Answers how many of each went.
    void ClearSite(EnvPropsLayer* props, MapEditor* registry, int* propsRemoved = nullptr,
                   int* wrecksCleared = nullptr);
    // Clears the forest's cells of the base square and the strip (nothing without a forest). Answers the
    // cells visited inside the forest.
    int ClearTrees();
    void UpdateDefence();
    void SpawnWave();
    void SpawnRaid();
    Vector3 ChooseWaveSpawnPoint();
    // Phase 2: `fromStep` is the mission's own finding (which also shows one of the two texts).
    void LoseBase(GameObject* gun, bool fromStep);
    void HoldBase();
    GameObject* FirstGun() const { return guns.IsEmpty() ? nullptr : guns[0]; }
    // The player's object of the current mode, or null.

    Array<HudLifeBar*> gunBars; // owned, same order as guns
    Array<GameObject*> guns;
    GameObject* lastGun = nullptr;
    Vector3 baseCentre;
    Vector3 playerSpawn;
    Vector3 corners[4];
    Vector2 strip[4];
    Vector3 front;
    Vector3 outward;
    float countdown = DEFENCE_SECONDS; // seconds
    float voiceCooldown = 0.0f;        // seconds
    int phase = DEFENCE_PHASE_INTRO;
    float phaseTime = 0.0f;  // seconds
    float totalTime = 0.0f;  // seconds
    float raidTime = 1000.0f; // seconds
    float waveTime = 30.0f;  // seconds
    int waveCount = 0;
    Array<TAmbushType> ambushTypes;

    // The gun that fell last and its last transform: the mode removes the gun a step or two after it falls,
    // while the sinking and the explosions go on for ten seconds.
    GameObject* fallenGun = nullptr;
    Matrix fallenTransform;
    // What the site search found, for its log and its checks: the candidate and angle taken (-1: none).
    int siteCandidate = -1;
    int siteAngle = -1;
    // Waves and raids spawned, and raids dropped for coming out next to the map's centre.
    int wavesSpawned = 0;
    int raidsSpawned = 0;
    int raidsDropped = 0;
};
