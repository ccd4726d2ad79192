#pragma once
// GMS_Escort (mission kind 0): the player escorts a convoy of three computer tanks ("VIP 0" to "VIP 2") along a
// route generated from a seed over the navigation mesh (or a stored layout). The first tank drives the route,
// each other one follows the tank ahead; two allies defend the leader. Enemy waves come in ahead of the convoy
// as it passes its waypoints, single enemies from the side when the road is quiet. Won once the leader has
// passed the last waypoint and the enemies are gone (or 60 s after the arrival); lost when all three convoy
// tanks are destroyed. Phases: 0 intro (6 s) -> 1 route view (5 s) -> 2 escorting -> 3 failed or 4 succeeded,
// each finishing 10 s later. The life bars are the mission's; the tanks and the beam are not.
#include "Game/Missions/GMScript.h"
#include "SDK/math/BoundingSphere.h"
#include "SDK/math/Vector2.h"

class NavigatorAIController;
class PSystem;

enum EscortPhase
{
    ESCORT_PHASE_INTRO = 0,
    ESCORT_PHASE_ROUTE_VIEW = 1,
    ESCORT_PHASE_ESCORTING = 2,
    ESCORT_PHASE_FAILED = 3,
    ESCORT_PHASE_SUCCEEDED = 4,
};

// The mission's texts (text indexes).
constexpr int ESCORT_TEXT_ROUTE = 1318;
constexpr int ESCORT_TEXT_ARRIVED = 1319;
constexpr int ESCORT_TEXT_NEW_LEADER = 1320;
constexpr int ESCORT_TEXT_LOST = 1321;
constexpr int ESCORT_TEXT_INTRO = 1322;
constexpr int ESCORT_TEXT_OBJECTIVE = 1450;
constexpr int ESCORT_TEXT_CLEAR_AREA = 1472;
constexpr int ESCORT_TANKS = 3;
constexpr float ESCORT_ROUTE_LENGTH = 1000.0f;   // world units: the navigation length a route may have
constexpr float ESCORT_SPHERE_RADIUS = 35.0f;    // world units
constexpr float ESCORT_LAST_SPHERE_RADIUS = 80.0f; // world units
constexpr float ESCORT_WAYPOINT_REACH = 90.0f;   // world units
constexpr float ESCORT_LAST_WAYPOINT_REACH = 120.0f; // world units
constexpr float ESCORT_CONVOY_SPACING = 60.0f;   // world units a follower may lag per place in the line
constexpr int ESCORT_TANK_CLASS = 10;
constexpr const char* ESCORT_BEAM_EFFECT = "way_point_beam2.psc";

class GMS_Escort : public GMScript
{
public:
    GMS_Escort() = default;
    ~GMS_Escort() override;

    // --- the base's slots --------------------------------------------------------------------------------
    void Update() override;
    void RenderHud() override;
    void OnObjectRemoved(GameObject* object) override;
    void OnObjectKilled(GameObject* object) override;
    void Prepare() override;
    void AfterSpawn() override;
    bool ShouldRespawn(GameObject* object) override;
    bool ShouldRemove(GameObject* object) override;
    float GetRespawnDelay(GameObject* /*object*/) override { return 3.0f; } // seconds
    void GetStartTransform(GameObject* object, Vector3& position, Quaternion& rotation) override;
    Vector3 GetPlayerSpawnPoint() override { return playerStart; }
    Vector3 GetPlayerStartRotation() override;
    void OnSkip() override;
    void OnLoadStep8() override;
    bool IsKeyUnit(GameObject* object) override { return object && convoy.Contains(object); }
    void StoreLayout(MapInfoCfgParams* params) override;
    int GetProtectedCount() override { return convoyRoster.Length(); }
    GameObject* GetProtectedUnit(int index) override;
    float GetProtectedLifeFraction(int index) override;
    int GetMissionKind() override { return MISSION_KIND_ESCORT; }
    void OnObjectDisabled(GameObject* /*object*/) override {}
    void OnObjectEnabled(GameObject* object) override;
    int GetObjectState(GameObject* object) override;
    void OnGameReady(GameObject* /*player*/) override {}
    void OnHudRebuilt() override;

    // --- the mission's own ----------------------------------------------------------------------------------
    // The route from the stored layout (at least two route points and two waypoints) or from a seed drawn
    // after seeding the generator from the clock; then the spheres and the player's start.
    virtual void GenerateLayout();
    virtual void CreateConvoy();
    virtual void SpawnEscorts();
    virtual void FillAmbushTypes();
    virtual void PlacePlayerStart();

    // The generated route of the seed: the generator is seeded with it; the lists are filled from the start.
    void GenerateRoute(int routeSeed);
    void UpdateEscort();
    void SendWave();
    void SendReinforcement();
    // The leader waits (not passive) while a follower lags more than 60 units per place behind it.
    void KeepConvoyTogether();
    // The tank drops its orders and drives the old leader's remaining spheres.
    void SetLeader(GameObject* tank);

    Array<HudLifeBar*> convoyLifeBars; // owned, same order as convoy
    Array<GameObject*> convoy;
    Array<GameObject*> convoyRoster; // as created; null once removed from the game
    Vector3 routeStart;
    Vector3 routeEnd;
    Vector3 playerStart;
    NavigatorAIController* leaderController = nullptr;
    Array<BoundingSphere> routeSpheres;
    GameObject* leader = nullptr;
    Array<Vector3> waypoints;
    Array<Vector2> routePoints; // (x, z)
    Array<TAmbushType> ambushTypes;
    int waypointIndex = 0;
    Array<PSystem*> beams; // the effect manager owns them
    int phase = ESCORT_PHASE_INTRO;
    float phaseTime = 0.0f; // seconds
    float totalTime = 0.0f; // seconds
    float waveTimer = 0.0f; // seconds

    // What the generation found, for its log and its checks: the navigation length walked and whether the
    // 1000-unit limit cut the route; the waves and reinforcements sent.
    float routeWalked = 0.0f;
    bool routeCut = false;
    int wavesSent = 0;
    int reinforcementsSent = 0;
};
