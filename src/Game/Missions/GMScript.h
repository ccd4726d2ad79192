#pragma once
// GMScript: the base of the procedural missions (drills) that GameModeScripted hosts. The mode calls the
// operations below in their fixed order (set-up, every step, kills and removals, the end); a mission
// overrides what it needs. The seven missions (GMS_*) are here with the base's behaviour only: their own
// layouts, spawns and rules grow in place.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector3.h"

class GameObject;
class MapInfoCfgParams;
class StackCfg;
class TankDef;

// The mission kinds the scripted mode creates by number.
enum MissionKind
{
    MISSION_KIND_ESCORT = 0,
    MISSION_KIND_DEFEND_THE_BASE = 1,
    MISSION_KIND_ATTACK_CONVOY = 2,
    MISSION_KIND_TEAM_FIGHT = 3,
    MISSION_KIND_DESTROY_THE_BASE = 4,
    MISSION_KIND_GATHER_RESOURCES = 5,
    MISSION_KIND_RACE = 6,
};
constexpr int MISSION_KIND_COUNT = 7;

// A mission's result: still running, failed, won.
enum MissionResult
{
    MISSION_RESULT_RUNNING = 0,
    MISSION_RESULT_FAILED = 1,
    MISSION_RESULT_WON = 2,
};

class GMScript
{
public:
    GMScript() = default;
    GMScript(const GMScript&) = delete;
    GMScript& operator=(const GMScript&) = delete;

    // A new mission of the kind; null for a kind outside 0..6.
    static GMScript* Create(int kind);

    // --- the operations, in their fixed order ---------------------------------------------------------------
    // Halves the unit's maximum life and sets its life to it.
    virtual void AdjustSpawnedObject(GameObject* unit);
    virtual void SetupUnitAI(GameObject* /*unit*/, const char* /*name*/) {}
    virtual void SetupDefenderAI(GameObject* unit, GameObject* /*target*/);
    virtual void FindFreeSpawnPoint(Vector3& /*point*/) {}
    virtual void AddObjective(int /*textId*/) {}
    virtual void AddObjectiveText(const char* /*text*/) {}
    virtual ~GMScript() = default;
    virtual void Update() {}
    virtual void RenderHud() {}
    virtual void Render(int /*pass*/) {}
    virtual void OnObjectRemoved(GameObject* /*object*/) {}
    virtual void OnObjectKilled(GameObject* /*object*/) {}
    virtual void Prepare() {}
    virtual void ReleaseUnits() {}
    virtual void AfterSpawn() {}
    virtual bool ShouldRespawn(GameObject* /*object*/) { return true; }
    virtual bool ShouldRemove(GameObject* /*object*/) { return true; }
    virtual float GetRespawnDelay(GameObject* /*object*/) { return 1.0f; } // seconds
    virtual void GetStartTransform(GameObject* object, Vector3& position, Quaternion& rotation);
    virtual Vector3 GetPlayerSpawnPoint() { return Vector3(); }
    virtual Vector3 GetPlayerStartRotation() { return Vector3(); } // angles, radians
    virtual void OnSkip() {}
    virtual bool IsFinished() { return finished; }
    virtual int GetResult() { return result; }
    virtual void OnLoadStep8() {}
    virtual void OnLoadStep5(void* /*registry*/) {}
    virtual bool OnObjectKilledAt(GameObject* /*object*/, const Vector3* /*point*/) { return false; }
    virtual void SetupUnitAIChecked(GameObject* /*unit*/) {}
    // The player's definition from the player's data and build (the scripted mode registers and places it).
    virtual TankDef* CreatePlayerTankDef();
    // lifeFactor - (lifeFactor - 1) x difficulty; 1 above difficulty 1.
    virtual float GetPlayerLifeScale();
    virtual bool IsKeyUnit(GameObject* /*object*/) { return false; }
    // While the marking timer runs: it counts down by the step and the list becomes the marked units.
    virtual void UpdateMarkedObjects(Array<GameObject*>& objects);
    virtual void ShowMessage(int /*textId*/, float /*seconds*/) {}
    virtual void ShowHudText(const char16_t* /*text*/, float /*seconds*/) {}
    // Keeps the pointer; the mission does not own the record.
    virtual void SetMapInfo(MapInfoCfgParams* params) { mapInfo = params; }
    virtual void StoreLayout(MapInfoCfgParams* params) = 0;
    // Clamped into [0, 1].
    virtual void SetDifficulty(float value);
    virtual int GetProtectedCount() { return 0; }
    virtual GameObject* GetProtectedUnit(int /*index*/) { return nullptr; }
    virtual float GetProtectedLifeFraction(int /*index*/) { return 0.0f; }
    virtual bool CanPlayVoice() { return true; }
    virtual int GetMissionKind() { return -3; }
    virtual void OnObjectDisabled(GameObject* object) = 0;
    virtual void OnObjectEnabled(GameObject* object) = 0;
    virtual int GetObjectState(GameObject* object) = 0;
    virtual void OnGameReady(GameObject* player) = 0;
    virtual void OnHudRebuilt() {}

    // A computer tank for the mission at the position, facing the direction: without a build, the scripted
    // mode's last pooled tank comes back (named, in the team, enabled and respawned there); otherwise, or with
    // an empty pool, a new tank of the class (0: a random class 1..4) with the build or a generated one around
    // the player's level. Null outside the scripted mode or when no tank could be made.
    GameObject* SpawnMissionTank(const Vector3& position, const Vector3& direction, int tankClass, StackCfg* stack,
                                 int team, const char* name);

    bool finished = false;
    int result = MISSION_RESULT_RUNNING;
    int seed = 7;
    MapInfoCfgParams* mapInfo = nullptr; // not owned
    Array<GameObject*> spawnedUnits;
    float difficulty = 1.0f;
    Array<GameObject*> markedUnits;
    float markTimer = 0.0f; // seconds
    float lifeFactor = 5.0f;
    int groupSize = 4;
    Array<GameObject*> teamZeroUnits;
    Array<GameObject*> teamOneUnits;
};

// The seven missions, with the base's behaviour and their own kind for now.
template <int Kind> class GMSMissionOfKind : public GMScript
{
public:
    void StoreLayout(MapInfoCfgParams* /*params*/) override {}
    int GetMissionKind() override { return Kind; }
    void OnObjectDisabled(GameObject* /*object*/) override {}
    void OnObjectEnabled(GameObject* /*object*/) override {}
    int GetObjectState(GameObject* object) override;
    void OnGameReady(GameObject* /*player*/) override {}
};

class GMS_Escort : public GMSMissionOfKind<MISSION_KIND_ESCORT>
{
};
class GMS_DefendTheBase : public GMSMissionOfKind<MISSION_KIND_DEFEND_THE_BASE>
{
};
class GMS_AttackConvoy : public GMSMissionOfKind<MISSION_KIND_ATTACK_CONVOY>
{
public:
    GMS_AttackConvoy() { lifeFactor = 15.0f; }
};
class GMS_TeamFight : public GMSMissionOfKind<MISSION_KIND_TEAM_FIGHT>
{
};
class GMS_DestroyTheBase : public GMSMissionOfKind<MISSION_KIND_DESTROY_THE_BASE>
{
};
class GMS_GatherResources : public GMSMissionOfKind<MISSION_KIND_GATHER_RESOURCES>
{
};
class GMS_Race : public GMSMissionOfKind<MISSION_KIND_RACE>
{
};
