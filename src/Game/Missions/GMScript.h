#pragma once
// GMScript: the base of the procedural missions (drills) that GameModeScripted hosts. The mode calls the
// operations below in their fixed order (set-up, every step, kills and removals, the end); a mission
// overrides what it needs. The base gives every mission its free-kill and defender orders, dry-ground
// spawn points, objectives, messages with their voice lines and the marking of a newly spawned group; the
// spawning helpers (MissionSpawning.cpp) create computer tanks on the navigation mesh. Missions own none of
// the game objects they list: the game mode does, and a mission drops a unit from its lists when it goes.
#include "SDK/DataStructures/Array.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class GameObject;
class GameModeScripted;
class HudLifeBar;
class MapInfoCfgParams;
class NavigatorAIController;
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

// --- mission random draws: one 64-bit value of the global generator each --------------------------------------
// ((high 32 bits) >> 8) / 8388607 - 1: from -1 to just above 1.
float MissionSigned(uint64_t r);
// a + r x (b - a) / 2^64.
float MissionUniform(float a, float b, uint64_t r);
// The same on the next draw of the global generator.
float DrawMissionSigned();
float DrawMissionUniform(float a, float b);

// The ground height under the point: one ray from `up` above it, 100 units long (the game mode's ground query);
// the scene terrain's clamped height without a mode or physics world.
float MissionGroundHeight(const Vector3& point, float up);
// The same for a point at any height: first onto the terrain's height there, then the ray.
float MissionGroundUnder(const Vector3& point, float up);
// The unit's computer controller when it is a navigator's, or null.
NavigatorAIController* MissionController(GameObject* unit);
// The scripted mode that hosts the missions, or null.
GameModeScripted* GetScriptedMode();
// The scene terrain's height at (x, z); 0 where it is negative or without a terrain.
float MissionTerrainHeight(float x, float z);
// The heading of the terrain's slope at the point: atan2 of the normalised (x, z) of its normal, 0 where
// either part is 0, without a terrain or where the height is not above 0.
float MissionSlopeHeading(const Vector3& point);
// The current mode's player object; null without a mode.
GameObject* MissionPlayerObject();
// The "region" of the current mode's entry in the missions list; -1 without one.
int MissionRegion();
// The current mode's drill set; 0 without the scripted mode.
int MissionDrillSet();

// --- the base missions' sites (MissionSites.cpp) ---------------------------------------------------------------
class EnvPropsLayer;
class MapEditor;
class ObjectDef;
struct Vector2;

// The flat-site search of the base missions: 100 candidates (x then z, one signed draw each, times the
// terrain's half extents, snapped onto the navigation mesh with inset 5), then for each in order 18 angles
// (20 degrees apart): a rectangle reaching `halfLength` along the angle's direction d and `halfWidth` across
// it, its corners 0 = c + d.L + s.W, 1 = c + d.L - s.W, 2 = c - d.L + s.W, 3 = c - d.L - s.W (s = (-d.z, 0,
// d.x)), whose terrain heights (0 where negative) at the corners and at the midpoints between c and the corners
// listed in `midpoints` (bits 0..3) all lie within `slope` of the centre's. The first that passes is written
// to centre and corners (untouched otherwise); `candidate` and `angle` say which (-1 for none).
void MissionFindFlatSite(float halfLength, float halfWidth, float slope, unsigned midpoints, bool logDiffs,
                         Vector3& centre, Vector3 corners[4], int& candidate, int& angle);
// The base square or rectangle grown by `growth` round its centre, its corners in the order 0, 1, 3, 2
// (around it); (x, z) in x and y.
void MissionGrowSite(const Vector3& centre, const Vector3 corners[4], float growth, Vector2 out[4]);
// The even-odd crossing test over the quadrilateral's four edges.
bool MissionInsideQuad(const Vector2 quad[4], float x, float z);
// Takes the props inside the quadrilateral out of the layer (and deletes them, the layer renumbered and its
// kinds recounted); answers how many went.
int MissionClearProps(EnvPropsLayer* props, const Vector2 quad[4]);
// Keeps from the start every definition of the registry standing inside the quadrilateral that `keep` (when
// given) accepts and that would spawn at the start; answers how many.
int MissionHoldDefinitionsInside(MapEditor* registry, const Vector2 quad[4], bool (*keep)(const ObjectDef*, uint32_t),
                                 uint32_t value);
// Writes a base mission's layout into the missions-list entry: the start, end and seed, then ten entries: the
// four site corners, the four strip points ((x, z) in x and y), the front point and the direction.
void MissionStoreBaseLayout(MapInfoCfgParams* params, const Vector3& start, const Vector3& end, int seed,
                            const Vector3 corners[4], const Vector2 strip[4], const Vector3& front,
                            const Vector3& direction);
// Writes a route mission's layout into the missions-list entry: the start, end and seed, the route's fine points
// ((x, z) in x and y) as the first list and its waypoints as the second.
void MissionStoreRouteLayout(MapInfoCfgParams* params, const Vector3& start, const Vector3& end, int seed,
                             const Array<Vector2>& routePoints, const Array<Vector3>& waypoints);
// Reads what MissionStoreRouteLayout wrote: the seed (the global generator seeded with it), start, end and both
// lists, appended to the given ones.
void MissionReadRouteLayout(const MapInfoCfgParams& params, int& seed, Vector3& start, Vector3& end,
                            Array<Vector2>& routePoints, Array<Vector3>& waypoints);
// Closes both lists of a route with its end, unless they already end there (as a layout the mission stored
// does): added again, every store and read would lengthen the route by a copy of its end and leave a last leg
// of no length.
void MissionCloseRoute(const Vector3& end, Array<Vector2>& routePoints, Array<Vector3>& waypoints);
// Clears the forest's cells along the route ((x, z) in x and y): for each segment, 50 points from its start, a
// square of cells from h before to h - 1 after the cell under each, h = 4 on the first segment (and the last
// with wideAtEnd), 2 elsewhere. Nothing without a forest.
void MissionClearForestAlong(const Array<Vector2>& points, bool wideAtEnd);
// The first point of ten, 36 degrees apart from one signed draw times pi, `distance` from the centre whose
// snap onto the navigation mesh moved it less than 50; else the centre plus `distance` along the last snap's
// offset, snapped.
Vector3 MissionRingPoint(const Vector3& centre, float distance);
// An artillery piece of the map's registry created by the mode at `at` (its y the ground under it, ray from
// 5 above, minus 0.3), tilted to 80 % of the terrain's slope there (turned to `flatYaw` on level ground), in
// the team, its card level the drill set (at least 1), its life the definition's times `lifeFactor`, named
// and announced to the HUD. Null without the scripted mode, its map or the object.
GameObject* MissionPlaceArtillery(const Vector3& at, int team, const char* name, float flatYaw, float lifeFactor);

// The free-kill and defender pursuit settings: pursuit off, approach on, aim angle pi/6, distance 60.
constexpr float MISSION_AIM_ANGLE = 0.5235988f;    // radians
constexpr float MISSION_PURSUIT_DISTANCE = 60.0f;  // world units
constexpr float MISSION_DEFEND_ATTACK = 1350.0f;   // world units
constexpr float MISSION_DEFEND_RETREAT = 500.0f;   // world units
constexpr float MISSION_DEFEND_REPOS_MIN = 15.0f;  // world units
constexpr float MISSION_DEFEND_REPOS_MAX = 25.0f;  // world units
constexpr float MISSION_SPAWN_PROBE = 30.0f;       // world units: the dry-ground candidates' distance
constexpr float MISSION_GROUP_SPACING = 40.0f;     // world units: a group's tanks from its centre
constexpr float MISSION_NAV_EXTENT = 100000.0f;    // world units: nearest-point search extents

class GMScript
{
public:
    // An ambush kind, 0 to 4; the missions keep a shuffled list of them.
    using TAmbushType = int;

    GMScript() = default;
    GMScript(const GMScript&) = delete;
    GMScript& operator=(const GMScript&) = delete;

    // A new mission of the kind; null for a kind outside 0..6.
    static GMScript* Create(int kind);

    // --- the operations, in their fixed order ---------------------------------------------------------------
    // Halves the unit's maximum life and sets its life to it.
    virtual void AdjustSpawnedObject(GameObject* unit);
    // Free-kill orders: the pursuit settings, FreeKill at once, the AI's skill the difficulty, the AI enabled.
    virtual void SetupUnitAI(GameObject* unit, const char* name);
    // The unit keeps near the target and engages enemies around it; listed once by its team (0 or 1).
    virtual void SetupDefenderAI(GameObject* unit, GameObject* target);
    // Onto dry ground: a point under terrain height 1 moves to the first of eight points 30 units around it
    // whose height is above 1; y becomes the ground height plus 1.
    virtual void FindFreeSpawnPoint(Vector3& point);
    // A shown, active objective of kind 5 with the text id (or a copy of the text) in the mode's list.
    virtual void AddObjective(int textId);
    virtual void AddObjectiveText(const char* text);
    virtual ~GMScript();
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
    // SetupUnitAI, when the unit has an actor with a controller.
    virtual void SetupUnitAIChecked(GameObject* unit);
    // The player's definition from the player's data and build, in team 0's paint (the scripted mode registers
    // and places it); null without the scripted mode.
    virtual TankDef* CreatePlayerTankDef();
    // lifeFactor - (lifeFactor - 1) x difficulty; 1 above difficulty 1.
    virtual float GetPlayerLifeScale();
    virtual bool IsKeyUnit(GameObject* /*object*/) { return false; }
    // While the marking timer runs: it counts down by the step and the list becomes the marked units.
    virtual void UpdateMarkedObjects(Array<GameObject*>& objects);
    // The text in the current language in the HUD's message queue for the seconds, then its voice line
    // (priority 0.1) when CanPlayVoice.
    virtual void ShowMessage(int textId, float seconds);
    virtual void ShowHudText(const char16_t* text, float seconds);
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

    // --- the spawning helpers (MissionSpawning.cpp) ---------------------------------------------------------
    // A computer tank at the position (moved to the nearest spawn place, onto the navigation mesh and 0.5 above
    // the ground), facing the direction. Without a build, the scripted mode's last pooled tank comes back
    // (named, in the team, enabled and respawned there); otherwise a new tank of the class (below 1: a random
    // class 1..4) with the build or one generated for the drill set's levels. Null outside the scripted mode
    // or when no build could be had: callers skip the tank.
    GameObject* SpawnMissionTank(const Vector3& position, const Vector3& direction, int tankClass, StackCfg* stack,
                                 int team, const char* name);
    // The card levels of a generated mission tank in a drill set: clamp(set - 1, 1, 100) to min(set + 2, 100).
    static void DrillLevelRange(int drillSet, int& minLevel, int& maxLevel);
    // groupSize tanks fanned from -90 to 0 degrees off the direction, 40 units from the position, in team 1;
    // each halved in life, given defender orders around the target (none: free-kill orders), listed in
    // spawnedUnits and markedUnits (emptied first) and, with showMarkers, announced to the HUD's viewers.
    void SpawnTankGroup(const Vector3& position, const Vector3& direction, GameObject* target, bool showMarkers,
                        const char* name);
    // `out` is the nearest navigation-mesh point of `from`, moved `inset` further along from -> out when it
    // moved at all (a point off the mesh lands inside its edge). `from` itself without a navigation mesh.
    static void SnapToNavMesh(float inset, const Vector3& from, Vector3& out);
    // Three points at 0, 1 and 2 spacings along the navigation path through the waypoints (at least two),
    // appended to out, which is then reversed as a whole. Nothing for fewer than two waypoints.
    static void ResamplePath(float spacing, const Array<Vector3>& waypoints, Array<Vector3>& out);
    // A life bar following the unit (none: following nothing), maximum its maximum life (0.1 when 0); the
    // caller owns it.
    static HudLifeBar* CreateUnitLifeBar(GameObject* unit);
    // After a HUD rebuild: each bar made anew for the unit at its index, keeping its shown value.
    static void RecreateUnitLifeBars(Array<HudLifeBar*>& bars, const Array<GameObject*>& units);
    // The protected units' bars in a row centred on the screen 120 u from its top, 95 u wide and 50 u apart,
    // each unit's name above its bar (font 2 at 0.75, centred); the font's scale is kept.
    static void DrawUnitLifeBarRow(const Array<HudLifeBar*>& bars, const Array<GameObject*>& units);
    // The ambush kinds 1, 2, 3, 4, 0, 1, ... for count entries, shuffled with one draw per entry.
    static void FillAmbushTypes(Array<TAmbushType>& types, int count);
    // Tells the HUD's entity viewers of a new unit (the values 1, 0, 1).
    static void AnnounceToHud(GameObject* unit);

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

// The missions not built yet: the base's behaviour and their own kind.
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
