#pragma once
// GMS_DestroyTheBase (mission kind 4): the player attacks an enemy base. From a seed (or a stored layout) a
// flat 100 x 50 site is found and cleared; four artillery pieces stand on it with five guards round them,
// and two allied wingmen start beside the player, 200 units from the base toward the map's centre. For the
// first 300 s of play waves of three come in from 400 units out to defend the guns and single reinforcements
// from 500 units out hunt the player. The last gun destroyed wins after a closing camera spiral; the player
// respawns, so the mission cannot be lost. Phases: 0 intro (6 s) -> 1 fighting -> 3 victory (10 s, won).
// The guns' life bars are the mission's; the guns and tanks are the game mode's.
#include "Game/Missions/GMScript.h"
#include "SDK/math/Vector2.h"

enum DestroyPhase
{
    DESTROY_PHASE_INTRO = 0,
    DESTROY_PHASE_FIGHTING = 1,
    DESTROY_PHASE_VICTORY = 3,
};

// The mission's texts (text indexes).
constexpr int DESTROY_TEXT_WINGMAN_BACK = 1301;
constexpr int DESTROY_TEXT_DESTROYED = 1315;
constexpr int DESTROY_TEXT_INTRO = 1316;
constexpr int DESTROY_TEXT_REINFORCEMENTS = 1317;
constexpr int DESTROY_TARGETS = 4;
constexpr int DESTROY_LAYOUT_VECTORS = 10; // corners, runway points, front point, side direction
constexpr float DESTROY_SITE_LENGTH = 50.0f; // world units: half the site's length
constexpr float DESTROY_SITE_WIDTH = 25.0f;  // world units: half its width
constexpr float DESTROY_SITE_SLOPE = 50.0f;  // world units of height the site may differ from its centre
constexpr float DESTROY_PLAYER_DISTANCE = 200.0f; // world units from the base toward the map's centre
constexpr float DESTROY_MESSAGE_COOLDOWN = 45.0f; // seconds between two wingman-back messages
constexpr const char* DESTROY_TOWER_MODEL = "data/models/russia/as5_oh/rus_tower_airport.POD";

class GMS_DestroyTheBase : public GMScript
{
public:
    GMS_DestroyTheBase() = default;
    ~GMS_DestroyTheBase() override;

    // --- the base's slots --------------------------------------------------------------------------------
    void Update() override;
    void RenderHud() override;
    void OnObjectKilled(GameObject* object) override;
    // A gun removed without being reported killed (a script's removal) leaves the list without counting: the
    // mode deletes it, and the HUD would read it.
    void OnObjectRemoved(GameObject* object) override;
    void Prepare() override;
    void AfterSpawn() override;
    bool ShouldRespawn(GameObject* object) override;
    bool ShouldRemove(GameObject* object) override;
    float GetRespawnDelay(GameObject* object) override;
    void GetStartTransform(GameObject* object, Vector3& position, Quaternion& rotation) override;
    Vector3 GetPlayerSpawnPoint() override { return playerStart; }
    Vector3 GetPlayerStartRotation() override;
    void OnSkip() override;
    void OnLoadStep8() override {}
    void OnLoadStep5(void* registry) override;
    float GetPlayerLifeScale() override { return 1.0f; }
    bool IsKeyUnit(GameObject* object) override { return object && targets.Contains(object); }
    void StoreLayout(MapInfoCfgParams* params) override;
    bool CanPlayVoice() override { return phase != DESTROY_PHASE_VICTORY; }
    int GetMissionKind() override { return MISSION_KIND_DESTROY_THE_BASE; }
    void OnObjectDisabled(GameObject* object) override;
    void OnObjectEnabled(GameObject* object) override;
    int GetObjectState(GameObject* object) override;
    void OnGameReady(GameObject* player) override;
    void OnHudRebuilt() override;

    // --- the mission's own ----------------------------------------------------------------------------------
    // The site from the seed (drawn, the generator seeded with it) or the stored layout, then the player's
    // start.
    virtual void GenerateLayout();
    virtual void PlaceTargets();
    virtual void PlaceGuards();
    virtual void PlacePlayerStart();
    virtual void SpawnWingmen();
    // The side direction and the runway strip from the site.
    void ComputeRunway();
    // The site grown by 30 % round its centre, its corners in the order 0, 1, 3, 2; (x, z) in x and y.
    void SitePolygon(Vector2 out[4]) const;
    // Takes the props inside the site out of the layer and keeps every definition of the registry inside it
    // for the running mode from being created at the start. Answers how many of each.
    void ClearSite(EnvPropsLayer* props, MapEditor* registry, int* propsRemoved = nullptr,
                   int* defsCleared = nullptr);
    void UpdateFighting();
    void SendWave();
    void SendReinforcement();
    Vector3 FindWavePoint();

    Array<GameObject*> targets;
    Array<HudLifeBar*> targetLifeBars; // owned, same order as targets
    Array<GameObject*> wingmen;
    Vector3 baseCentre;
    Vector3 playerStart;
    Vector3 baseCorners[4];
    Vector2 runwayPoints[4];
    Vector3 frontPoint;
    Vector3 sideDirection;
    float reinforcementTime = 300.0f; // seconds
    int phase = DESTROY_PHASE_INTRO;
    float phaseTime = 0.0f;       // seconds
    float totalTime = 0.0f;       // seconds
    float messageCooldown = 0.0f; // seconds
    float waveTimer = 0.0f;       // seconds
    float nextWaveTime = 30.0f;   // seconds
    int waveCount = 0;
    Array<TAmbushType> ambushTypes;

    // What the site search found, for its log and its checks: the candidate and angle taken (-1: none).
    int siteCandidate = -1;
    int siteAngle = -1;
    int wavesSent = 0;
    int reinforcementsSent = 0;
};
