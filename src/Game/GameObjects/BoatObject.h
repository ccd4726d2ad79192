#pragma once
// BoatObject: a boat on the water. It does not float in the physics world: each step it integrates its own
// speed and heading on the water plane (height 0), turning about the vertical axis with its heading lagging
// behind its bow, a drag proportional to speed, a reverse limit of -10 and a boost that lends up to 40 extra
// top speed from an energy store. A kinematic body follows it so that rays and contacts see it.
//
// The local player sails it through game actions, a computer through its steering value and
// SetTargetSpeed (BoatAI), and a guest's copy follows the host's BoatState by dead reckoning. Its one main
// weapon sits on a turret that turns toward the target with lead at π/2 radians a second. Below life 0 it
// sinks at 1 unit a second for its death time, then is a wreck.
//
// The sailing model takes every number from the BoatDef; the BoatCfg record (boats.lst, by the
// definition's configuration id) is kept and only names the default gun when the definition has none.
#include "Game/Configs/BoatCfg.h"
#include "Game/GameObjects/AirplaneState.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/math/Quaternion.h"

class BoatDef;
class BoatModel;
class PSystem;
class SoundSource3D;

class BoatObject : public GameObject
{
public:
    static constexpr float kReverseFloor = -10.0f;
    static constexpr float kBoostCapacity = 8.0f;
    static constexpr float kBoostRecharge = 0.35f;
    static constexpr float kBoostAccelerationFactor = 1.35f;
    static constexpr float kBoostSpeed = 40.0f;
    static constexpr float kWakeSpeed = 2.0f;           // above it the wake runs, below it the idle wake
    static constexpr float kTurretRate = 1.5707963f;    // radians a second
    static constexpr float kEngineSoundRange = 200.0f;  // beyond it the engine pauses

    BoatObject() = default;
    explicit BoatObject(BoatDef* def);
    ~BoatObject() override;
    BoatDef* GetBoatDef() const { return m_boatDef; }
    BoatModel* GetBoatModel() const { return m_boatModel; }

    // --- GameObject -----------------------------------------------------------------------------------------
    void Init() override;
    // A continuing contact with the terrain, a prop or a game object deeper than 0.1 pushes the boat out
    // across the water from the next sailing step (bodies of the tunnel and camera groups are ignored); the
    // end of a contact drops the push.
    void OnCollisionContinue(PhysicsCollisionInfo& contact) override;
    void OnCollisionEnd(PhysicsCollisionInfo& contact) override;
    // The definition's model as a BoatModel, swinging by "SwingMaxPitch" and "SwingMaxRoll"; the camera
    // offsets and the motor splash at the stern from its bounds.
    void CreateModel() override;
    void CreatePhysics() override;
    // The definition's weapon id, else the BoatCfg's default gun, in slot 0: the main weapon, on the turret.
    void CreateWeapons() override;
    // A computer's boat: a BoatAI on the definition's path and a NavigatorAIController for targets, made
    // active; each weapon gets its aiming AI, free to turn all round.
    void SetupAI() override;
    void Update() override;
    void Render(int pass) override;
    void SetState(int32_t state) override;
    void OnDestroyed(int arg) override;
    void Reset() override;
    void Respawn() override;
    void StopSoundsAndEffects() override;
    bool HandleControlEvent(GameAction& action) override;
    BoatObject* AsBoat() override { return this; }
    // A boat has a dying phase: it sinks for its death time before it is a wreck.
    bool IsKindFlagA() override { return true; }
    void ForgetObject(GameObject* other) override;
    void SetTarget(GameObject* target) override;
    // The player's boat aims at the first tank in a narrow cone ahead within its gun's reach; without one the
    // gun points along the turret from the muzzle. Nothing for a computer's or a guest's boat.
    void UpdateWeaponAim(Weapon* weapon) override;
    // The turret takes the aiming AI's target and the gun its fire flag.
    void UpdateAI() override;
    Vector3 GetWeaponMountDirection(Weapon* weapon) override;
    void SetFiringInSlot(bool on, int slot) override;
    void OnActorKindChanged(int32_t newKind, int32_t oldKind) override;
    void WriteFullState(DataBuffer& buffer, bool& written) override;
    // Always a state to send: the host's state sender sends only objects that answer true, and a guest's
    // copy of the boat follows nothing else.
    bool NeedsFullState() override { return true; }
    void ReadFullState(DataBuffer& buffer) override;
    void RestoreSavedState(const GameObjectSavedState& saved) override;
    bool ReadSnapshot(DataBuffer& buffer) override;
    float GetFactorA() override { return armourFactor * DefArmor(); }
    float GetFactorB() { return damageFactor * DefDamage(); }
    int GetHudIconFrame() override;
    int GetIconFrame(int /*forMap*/) override { return 159; }
    Vector3 GetCameraOffsets() const override { return m_cameraOffsets; }
    void OnPSystemDeath(PSystem* system) override;

    // --- sailing --------------------------------------------------------------------------------------------
    // One sailing step of dt seconds (nothing while frozen).
    void UpdateSailing(float dt);
    void SyncBodyTransform();
    void SetTargetSpeed(float v);
    void SetThrottle(float t) { throttle = t; }
    float GetAcceleration() const;
    float GetHeadingSlerp() const;
    Vector3 GetTurnRates() const; // pitch, yaw, roll (radians per second)
    float GetDrag() const { return m_speed * 0.1f; }
    // boost speed x boost level + speed factor x maximum speed.
    float GetTopSpeed() const { return boostSpeed * boostLevel + speedFactor * m_maxSpeed; }
    // The muzzle part's place in the boat's frame ((0, 0, 0) without one): the gun's mount point.
    Vector3 GetMuzzlePoint();
    void FollowRemoteState(float dt);
    void ApplyBoatState(const BoatState& record);
    const BoatState& GetStoredState() const { return m_storedState; }
    // The engine pitch the sound moves toward: 1 + speed / maximum speed within 0..1 (1 without a maximum).
    float GetEngineTargetPitch() const;
    // The motor splash's rate over its base rate: 0.9 x speed / maximum speed + 0.1 (0.1 without a maximum).
    float GetSplashRateShare() const;

    // --- boost and switches ---------------------------------------------------------------------------------
    void AddBoost(float x) { boostEnergy += x; }
    void AddBoostAlt(float x) { boostEnergy += x; }
    void InitBoostEnergy();
    void RefillBoost() { boostEnergy = boostCapacity; }
    void UpdateBoost(float dt);
    bool CanRecharge();
    void InitBoostParams();
    void SetBoosting(bool on);
    void StepBoost(float dt);
    void SetAutoThrottle(bool on) { autoThrottle = on ? 1 : 0; }
    void ApplyAutoThrottle();
    void InitFactors();
    void UpdateEngineSound(float dt);
    void SetEngineOn(bool on) { engineOn = on ? 1 : 0; }
    void SetArmed(bool on);
    void SetBoostAllowed(bool on);
    void SetTurretActive(bool on) { turretActive = on ? 1 : 0; }
    void SetFrozen(bool frozen);
    bool IsFrozen() const { return frozen != 0; }
    void ResetControls();

    // --- turret ---------------------------------------------------------------------------------------------
    // Turns the turret toward its target with lead, by at most dt x π/2, and poses the turret part.
    void StepTurret(float dt);
    Weapon* GetMainWeapon() const { return m_mainWeapon; }
    GameObject* GetTurretTarget() const { return m_target; }

    // Controls and sailing values: the control handler, the AI and the tests set and read them.
    BoatCfg boatConfig; // the boat's record, looked up at Init; kept, not sailed by
    uint8_t highDetail = 0;
    uint8_t fastMove = 0;
    float headingAngle = 0.0f; // radians, refreshed every step
    Vector3 push;
    uint8_t pushPending = 0;
    uint8_t pushEnabled = 1;
    Vector3 control; // x pitch input, y steering (-1 left .. 1 right), z roll input
    float throttle = 0.0f;
    Vector3 heading; // unit direction of travel; lags the forward direction
    uint8_t followRemote = 0;
    float boostEnergy = kBoostCapacity;
    float boostRecharge = kBoostRecharge;
    float boostCapacity = kBoostCapacity;
    float boostAccelerationFactor = kBoostAccelerationFactor;
    float boostLevel = 0.0f;
    uint8_t boosting = 0;
    float boostSpeed = kBoostSpeed;
    uint8_t autoThrottle = 0;
    float accelerationFactor = 1.0f;
    float armourFactor = 1.0f;
    float damageFactor = 1.0f;
    float speedFactor = 1.0f;
    uint8_t engineOn = 1;
    uint8_t armed = 1;
    uint8_t boostAllowed = 1;
    uint8_t reverse = 0;
    uint8_t frozen = 0;
    float enginePitch = 1.0f;
    float deathTimer = 0.0f; // seconds left of sinking

    // Turret: boat-local orientations.
    Quaternion restOrientation;
    Quaternion turretOrientation;
    Quaternion turretTargetOrientation;
    uint8_t turretActive = 0;

    PSystem* GetWake() const { return m_wake; }
    PSystem* GetIdleWake() const { return m_idleWake; }
    PSystem* GetMotorSplash() const { return m_motorSplash; }
    SoundSource3D* GetEngineSound() const { return m_engineSound; }

protected:
    explicit BoatObject(ObjectDef* def) : GameObject(def) {}

private:
    float DefArmor() const;
    float DefDamage() const;
    bool FixedPhysics() const;
    void RefreshHeadingAngle();
    PSystem* MakeEffect(const char* file, const Vector3& offset, float rateShare);

    BoatDef* m_boatDef = nullptr;
    BoatModel* m_boatModel = nullptr; // owned; also the object's render model
    PSystem* m_wake = nullptr;        // the effect manager's; cleared when a system dies
    PSystem* m_idleWake = nullptr;
    PSystem* m_motorSplash = nullptr;
    SoundSource3D* m_engineSound = nullptr; // owned
    GameObject* m_target = nullptr;         // the turret's; not owned
    Weapon* m_mainWeapon = nullptr;
    BoatState m_storedState;
    bool m_hasStoredState = false; // a record has been applied
    Vector3 m_cameraOffsets{0.0f, 4.0f, 12.0f};
};
