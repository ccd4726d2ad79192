#pragma once
// GMS_Race (mission kind 6): the player races seven computer racers along a course of checkpoint spheres from a
// start to a finish point, generated from a seed over the navigation mesh or read from a stored layout, lined on
// both sides with parked cars. Phases: intro spiral (6 s) -> course preview with beacons rising (15 s) ->
// countdown (5 s) -> racing -> finished (success 10 s after the player crosses the line). Weapons are taken
// from every racer at the start and handed back once when the leader still racing has passed a quarter of the
// course's gates. Each racer's progress is its RacePathMarkings. The racer records and their markings are the
// mission's; the tanks and the beacons are not.
#include "Game/Missions/GMScript.h"
#include "Game/Missions/RacePathMarkings.h"
#include "SDK/DataStructures/BitArray.h"
#include "SDK/math/BoundingSphere.h"
#include "SDK/math/Vector2.h"

class GameObjectModel;
class NavigatorAIController;
class PSystem;

enum RacePhase
{
    RACE_INTRO = 0,
    RACE_PREVIEW = 1,
    RACE_COUNTDOWN = 2,
    RACE_RUNNING = 3,
    RACE_FINISHED = 5,
};

// The mission's texts (text indexes) and its voice line.
constexpr int RACE_VOICE_START = 1325;
constexpr int RACE_TEXT_DROPPED = 1326;
constexpr int RACE_TEXT_THIRD = 1327;
constexpr int RACE_TEXT_SECOND = 1328;
constexpr int RACE_TEXT_FIRST = 1329;
constexpr int RACE_TEXT_INTRO = 1330;
constexpr int RACE_TEXT_UNDER_WAY = 1331;
constexpr int RACE_TEXT_WON = 1332;
constexpr int RACE_TEXT_FINISHED_LOWER = 1333;
constexpr int RACE_TEXT_FINISHED_SECOND = 1334;
constexpr int RACE_TEXT_FINISHED_THIRD = 1335;
constexpr int RACE_TEXT_WEAPONS = 1338;
constexpr int RACE_TEXT_FINAL_PLACE = 1339;
constexpr int RACE_TEXT_GO = 1340;

constexpr int RACE_COMPUTER_RACERS = 7;
constexpr int RACE_NOT_PLACED = 10;
constexpr float RACE_COURSE_BUDGET = 1160.0f;   // world units of navigation path
constexpr float RACE_STRAIGHT_DISTANCE = 1000.0f; // world units from start to finish
constexpr int RACE_WALK_STEPS = 15;
constexpr float RACE_PRUNE_COSINE = 0.1f;       // a sharper turn (about 84 degrees) loses its point
constexpr float RACE_MIN_SEGMENT = 20.0f;       // world units
constexpr float RACE_MAX_SEGMENT = 60.0f;       // world units
constexpr float RACE_CHECKPOINT_RADIUS = 25.0f; // world units
constexpr float RACE_FINISH_RADIUS = 10.0f;     // world units
constexpr float RACE_FINISH_BEYOND = 40.0f;     // world units past the last point
constexpr float RACE_GRID_LENGTH = 40.0f;       // world units
constexpr float RACE_GRID_HALF_WIDTH = 10.0f;   // world units
constexpr float RACE_CAR_OFFSET = 50.0f;        // world units either side of the centre line
constexpr float RACE_RESPAWN_DELAY = 0.2f;      // seconds
constexpr const char* RACE_CAR_MODEL = "data/models/vehicles/car_dacia1300_beige.POD";
constexpr const char* RACE_ARROW_MODEL = "data/models/others/flat_arrow.POD";
constexpr const char* RACE_PREVIEW_EFFECT = "way_point_beam.psc";

class GMS_Race : public GMScript
{
public:
    struct TRacerUnitInfo
    {
        GameObject* m_unit = nullptr;
        NavigatorAIController* m_controller = nullptr; // null for the player
        RacePathMarkings* m_markings = nullptr;        // owned
        int m_place = RACE_NOT_PLACED;
        ~TRacerUnitInfo() { delete m_markings; }
    };

    GMS_Race() = default;
    // Deletes every racer record (and its markings) still held, whether or not ReleaseUnits ran.
    ~GMS_Race() override;

    // --- the base's slots --------------------------------------------------------------------------------
    void Update() override;
    void RenderHud() override;
    void Render(int pass) override;
    void Prepare() override;
    void ReleaseUnits() override;
    void AfterSpawn() override;
    bool ShouldRespawn(GameObject* /*object*/) override { return true; }
    bool ShouldRemove(GameObject* /*object*/) override { return false; }
    float GetRespawnDelay(GameObject* /*object*/) override { return RACE_RESPAWN_DELAY; }
    void GetStartTransform(GameObject* object, Vector3& position, Quaternion& rotation) override;
    Vector3 GetPlayerSpawnPoint() override { return m_playerSpawnPos; }
    Vector3 GetPlayerStartRotation() override;
    void OnSkip() override;
    void OnLoadStep8() override;
    void OnLoadStep5(void* registry) override;
    bool OnObjectKilledAt(GameObject* object, const Vector3* point) override;
    TankDef* CreatePlayerTankDef() override;
    float GetPlayerLifeScale() override { return 1.5f - difficulty; }
    void StoreLayout(MapInfoCfgParams* params) override;
    int GetMissionKind() override { return MISSION_KIND_RACE; }
    void OnObjectDisabled(GameObject* /*object*/) override {}
    void OnObjectEnabled(GameObject* /*object*/) override {}
    int GetObjectState(GameObject* object) override;
    void OnGameReady(GameObject* player) override;

    // --- the mission's own ----------------------------------------------------------------------------------
    // The seed (2..101, the generator reseeded with it), the start and the finish `distance` away in a cone
    // toward the map's middle.
    void GenerateStartAndEnd(float distance);
    // The course from the stored layout (at least two points; a shorter one is generated) or from the walk,
    // pruned and subdivided; the checkpoints, the start grid and the player's place.
    void GenerateCourse();
    void PlaceStartGrid();
    void PlacePlayer();
    void SpawnRacers();
    void UpdateRacing();
    void ActivateRacers();
    void StopRacers();
    void EnableWeapons();
    // The parked cars along both sides of the course, added to the props layer; answers how many.
    int PlaceParkedCars(EnvPropsLayer* props);
    TRacerUnitInfo* FindRacer(GameObject* object) const;

    // Removes the points that turn sharper than the pruning cosine allows or whose neighbouring segments are
    // shorter than the minimum; then halves every segment longer than the maximum.
    static void PruneCourse(Array<Vector2>& points);
    static void SubdivideCourse(Array<Vector2>& points);
    // The start grid's test over its four corners' distances off the mesh (front left, front right, rear left,
    // rear right): whether the start must move forward, else how far the grid shifts along its side vector
    // (positive toward the side of corners 1 and 3 being on the mesh).
    static bool GridMustMoveStart(const float off[4]);
    static float GridSideShift(const float off[4]);
    // Whether `a` stands before `b`: the finishing place, then the gate reached, then the distance to it.
    static bool StandsBefore(const TRacerUnitInfo* a, const TRacerUnitInfo* b);
    // Clears the grass mask's cells (1 bit each, S x S over -extent..extent on both axes) along the course:
    // 50 samples a segment, a square of 2e x 2e cells round each, e = 4 on the first and last segments, else 2.
    static int ClearGrassAlong(const Array<Vector2>& points, BitArray1& mask, int cellsPerSide, float extent);

    Array<TRacerUnitInfo*> m_standings;
    Array<TRacerUnitInfo*> m_racers;
    Array<TRacerUnitInfo*> m_finishers;
    TRacerUnitInfo* m_playerRacer = nullptr;
    Vector3 m_startPos;
    Vector3 m_endPos;
    Vector3 m_playerSpawnPos;
    Array<BoundingSphere> m_checkpoints;
    Array<Vector3> m_path;
    Array<Vector2> m_path2D;
    Array<Vector3> m_startGrid;
    int m_countdown = 0;
    float m_countdownFraction = 0.0f;
    int m_playerPlace = 8;
    float m_raceTime = 0.0f; // seconds
    int m_respawnSlot = 0;
    Array<PSystem*> m_previewBeams; // the effect manager's
    int m_phase = RACE_INTRO;
    float m_phaseTime = 0.0f; // seconds
    bool m_weaponsEnabled = false;

    // What the generation did, for its log and its checks.
    bool m_pathSearched = false;
    float m_navigationLength = 0.0f;
    int m_carsPlaced = 0;
    int m_weaponsHandedBack = 0;
    GameObjectModel* m_arrow = nullptr; // owned

private:
    // The course point of the racer's gate (clamped to the last) and the direction along the course there.
    void GateFrame(const TRacerUnitInfo* racer, Vector3& point, Vector3& direction) const;
    void DeleteRecords();
};
