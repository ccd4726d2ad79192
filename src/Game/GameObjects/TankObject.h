#pragma once
// A tank of the match: its control handler (throttle and steering from the drive keys or the pad's drive
// vector, the fire triggers of its two weapons, the module toggle and the ammunition selection), its
// detection (a stealth component set up from its build's sensing values), the stationary flag that makes it
// blink, and its pointing and outline modules.
#include "SDK/GameObjects/GameObject.h"

// Drive vector: |y| below this keeps the throttle at 0.
constexpr float TANK_DRIVE_VECTOR_THRESHOLD = 0.35f;
// Throttle while the fast-move action is held.
constexpr float TANK_FAST_THROTTLE = 30.0f;
// Above this speed (metres per second) the tank counts as moving; it then stays loud for TANK_QUIET_DELAY.
constexpr float TANK_STILL_SPEED = 0.5f;
constexpr float TANK_QUIET_DELAY = 1.0f; // seconds

class DeathTankDef;
class PhysicsTank;
class StackCfg;
class TankAsmModel;
class TankDef;
class VehicleParams;
struct PhysicsBodyState;

// Whether the last hit the tank damage rules applied counted as a rear hit (read at a kill).
extern bool g_TankRearHit;

class TankObject : public GameObject
{
public:
    TankObject() = default;
    explicit TankObject(ObjectDef* def) : GameObject(def) {}
    // A tank of its definition: its build, the body state to restore (when the definition holds one) and
    // whether its tracks leave trails.
    explicit TankObject(TankDef* def);

    // Takes every action (returns true).
    bool HandleControlEvent(GameAction& action) override;
    TankObject* AsTank() override { return this; }
    int GetTrackContact(int index) override;

    // The object's reset, then a new pointing module and the outline module.
    void Init() override;
    // The outline module, once: reset, and in player mode for a tank of a human player ("actor_ID" 0..254).
    void CreateOutlineModule() override;
    // Detection scale detectionVal_percent x f and stealth factor f / stealthVal_percent (when that is
    // above 0), f being 1.1 for a computer tank ("actor_ID" -1) and 1 otherwise; tracks tanks, artillery
    // and buildings.
    void CreateStealth() override;
    // The object's step, the outline, the stationary flag, the detection and the pointing ray.
    void Update() override;
    // The object's physics, then the body put back into the definition's stored state when there is one.
    void CreatePhysics() override;
    // The first change to destroyed (or straight to a wreck) leaves the burnt-out hull: SpawnDeathTank.
    void SetState(int32_t state) override;
    // A DeathTankDef "<build name>_death" of team 126, not on the HUD, with this tank's build, tagged with
    // this tank's id, at its position and rotation, spawned through the current mode. The map's registry
    // owns it; without one the hull's object does. None without a mode or a definition of the tank.
    GameObject* SpawnDeathTank();
    // Only a change from a kind above 0: to the local player (0) the outline follows the crosshair and its
    // colours are resolved again; to any other kind it does not.
    void OnActorKindChanged(int32_t newKind, int32_t oldKind) override;
    void SetPointingTarget(Vector3 direction) override;
    // lockDist_m of the build; the base's range without one.
    float GetOutlineRange() override;
    void SetModelOutlineLook(const Color& colour, float width) override;
    void SetModelHighlighted(bool on) override;

    float throttle = 0.0f; // -1..1 (30 while fast-moving)
    float steering = 0.0f; // -1..1
    bool firing[2] = {false, false};
    bool moduleActive = false;
    int ammoSelection = 0;
    // The tank's vehicle body, not owned here yet; the physics records name hit parts through it.
    PhysicsTank* physics = nullptr;
    // The build's parameters and the assembled model, not owned here yet.
    VehicleParams* params = nullptr;
    TankAsmModel* model = nullptr;
    // The definition's build (not owned, none for a tank made without a TankDef).
    StackCfg* stack = nullptr;
    // Whether the tracks make their trail effect.
    bool tracksLeaveTrails = true;
    // The build's tank class (1..7; 0 without a class card).
    int tankClass = 0;

private:
    // "actor_ID" of the definition; -1 (a computer tank) without an actor definition.
    int ActorIdOfDefinition() const;
    void UpdateStationaryFlag();
    void UpdatePointing();

    TankDef* m_tankDef = nullptr;
    const PhysicsBodyState* m_storedState = nullptr; // the definition's
    bool m_deathSpawned = false;
};
