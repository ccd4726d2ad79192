#pragma once
// GMS_AttackConvoy (mission kind 2): three high-value tanks drive a generated route of up to 1300 units; the
// player, placed beside the route, must destroy all three before the leader reaches the end. Escorts defend
// the leader, two allies defend the player, and ambush groups appear as the convoy passes its waypoints.
// The route comes from a seed (or a stored layout); everything after it is reseeded from the clock.
// Phases: 0 intro (6 s) -> 1 route view (5 s) -> 2 running -> 3 arrived (9 s, failed) or 4 destroyed
// (10 s, won). The life bars and the list of effects are the mission's; the units are the game mode's.
#include "Game/Missions/GMScript.h"
#include "SDK/math/BoundingSphere.h"
#include "SDK/math/Vector2.h"

class NavigatorAIController;
class PSystem;

enum ConvoyPhase
{
    CONVOY_PHASE_INTRO = 0,
    CONVOY_PHASE_ROUTE_VIEW = 1,
    CONVOY_PHASE_RUNNING = 2,
    CONVOY_PHASE_ARRIVED = 3,
    CONVOY_PHASE_DESTROYED = 4,
};

// The mission's texts (text indexes) and their seconds.
constexpr int CONVOY_TEXT_DESTROYED = 1300;
constexpr int CONVOY_TEXT_NEW_LEADER = 1303;
constexpr int CONVOY_TEXT_INTRO = 1304;
constexpr int CONVOY_TEXT_ARRIVED = 1305;
constexpr int CONVOY_TEXT_OBJECTIVE = 1451;
constexpr float CONVOY_ROUTE_LENGTH = 1300.0f; // world units
constexpr float CONVOY_SPHERE_RADIUS = 35.0f;  // world units
constexpr int CONVOY_TANKS = 3;

class GMS_AttackConvoy : public GMScript
{
public:
    GMS_AttackConvoy();
    ~GMS_AttackConvoy() override;

    // --- the base's slots --------------------------------------------------------------------------------
    void Update() override;
    void RenderHud() override;
    void OnObjectKilled(GameObject* object) override;
    void Prepare() override;
    void AfterSpawn() override;
    bool ShouldRespawn(GameObject* object) override;
    bool ShouldRemove(GameObject* object) override;
    float GetRespawnDelay(GameObject* /*object*/) override { return 6.0f; } // seconds
    void GetStartTransform(GameObject* object, Vector3& position, Quaternion& rotation) override;
    Vector3 GetPlayerSpawnPoint() override { return playerSpawn; }
    Vector3 GetPlayerStartRotation() override;
    void OnSkip() override;
    bool IsKeyUnit(GameObject* object) override { return convoy.Contains(object); }
    void OnLoadStep8() override;
    void UpdateMarkedObjects(Array<GameObject*>& objects) override;
    void StoreLayout(MapInfoCfgParams* params) override;
    int GetMissionKind() override { return MISSION_KIND_ATTACK_CONVOY; }
    void OnObjectDisabled(GameObject* object) override;
    void OnObjectEnabled(GameObject* object) override;
    int GetObjectState(GameObject* object) override;
    void OnGameReady(GameObject* player) override;
    void OnHudRebuilt() override;

    // --- the mission's own ----------------------------------------------------------------------------------
    // The route from the seed (drawn, then the generator seeded with it) or the stored layout, then the
    // spheres and the player's side.
    virtual void GenerateRoute();
    virtual void SpawnConvoy();
    virtual void SpawnEscorts();
    virtual void SpawnAllies();
    virtual void InitWaypoints();
    virtual void ComputePlayerSpawn();

    // Clears the forest's cells along the route (nothing without a forest).
    void ClearRouteOfTrees();
    void UpdateConvoyProgress();
    void SpawnFrontAmbush();
    void SpawnSideAmbush();
    // The tank takes over the old leader's remaining route and leads.
    void PromoteLeader(GameObject* tank);
    // The player's object of the current mode, or null.

    Array<GameObject*> convoy;
    Array<HudLifeBar*> convoyBars; // owned
    Array<GameObject*> allies;
    Vector3 routeStart;
    Vector3 routeEnd;
    Vector3 playerSpawn;
    NavigatorAIController* leaderController = nullptr;
    Array<BoundingSphere> routeSpheres;
    GameObject* leader = nullptr;
    Array<Vector3> path;
    Array<Vector2> detail;
    int waypointIndex = 0;
    Array<PSystem*> effects; // the effect manager owns them
    int phase = CONVOY_PHASE_INTRO;
    float phaseTime = 0.0f;   // seconds
    float totalTime = 0.0f;   // seconds
    float ambushTime = 0.0f;  // seconds
    Array<TAmbushType> ambushTypes;

    // What the generation found, for its log and its checks: the navigation length walked, whether the
    // 1300-unit limit cut the route, and the side the player was put on (+1 or -1; 0 before).
    float routeWalked = 0.0f;
    bool routeCut = false;
    int playerSide = 0;
    bool beamPlaced = false;
};
