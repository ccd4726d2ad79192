#pragma once
// AirplaneObject: a flying vehicle of the match. It does not fly in the physics world: each step it
// integrates attitude, speed and position from its control values and its PlaneCfg record, and a kinematic
// PhysicsAirplane body follows it so that rays and contacts see it. The local player flies it through game
// actions, a computer through the same control values and SetTargetSpeed, and a guest's copy follows the
// host's AirplaneState by dead reckoning.
//
// Two control modes: attitude mode keeps yaw, pitch and roll angles and levels the wings by itself; direct
// mode turns the airplane about its own axes (the player's control type 1). It stays between the terrain
// (1 unit above it for a computer, 12 for anyone else) and a ceiling 50 above the terrain's highest point,
// and never flies slower than the minimum speed. A boost store lends up to 14 extra top speed.
//
// Without a PlaneCfg (no record of the definition's id and none of id 0) the airplane does not fly: that
// is reported once at Init. BoatObject (BoatObject.h), the boat on the water, shares only the replication
// record's layout.
#include "Game/GameObjects/AirplaneState.h"
#include "SDK/DataStructures/Array.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/math/Vector2.h"

#include <string>

class AirplaneDef;
class AirplaneModel;
class PhysicsAirplane;
class PlaneCfg;
class SoundSource3D;

class AirplaneObject : public GameObject
{
public:
    static constexpr float kDeathTime = 6.0f;
    static constexpr float kBoostCapacity = 8.0f;
    static constexpr float kBoostRecharge = 0.35f;
    static constexpr float kBoostAccelerationFactor = 1.35f;
    static constexpr float kBoostSpeed = 14.0f;
    static constexpr float kCeilingAboveTerrain = 50.0f;

    AirplaneObject() = default;
    explicit AirplaneObject(AirplaneDef* def);
    ~AirplaneObject() override;
    AirplaneDef* GetPlaneDef() const { return m_planeDef; }
    PlaneCfg* GetPlaneConfig() const { return m_planeConfig; }
    // Lets a test or a tool fly an airplane on a record of its own (not owned).
    void SetPlaneConfig(PlaneCfg* config) { m_planeConfig = config; }
    PhysicsAirplane* GetPhysicsAirplane() const { return m_physicsAirplane; }
    AirplaneModel* GetAirplaneModel() const { return m_airplaneModel; }

    // --- GameObject -----------------------------------------------------------------------------------------
    void Init() override;
    // Contacts (bodies of the debris and trigger groups, 0x0800 and 0x2000, are ignored): touching a tank
    // destroys the tank; light scenery takes a hit and costs the airplane 10 of speed and 0.05 of life; hard
    // scenery (material 0 or 7, or a destructible layer) kills it on the host. A continuing contact deeper
    // than 0.1 pushes it out from the next flight step; the end of a contact drops the push.
    void OnCollisionBegin(PhysicsCollisionInfo& contact) override;
    void OnCollisionContinue(PhysicsCollisionInfo& contact) override;
    void OnCollisionEnd(PhysicsCollisionInfo& contact) override;
    // The record's model "data/models/airplanes/<file>/<file>.POD" (the definition's model without a record)
    // as an AirplaneModel, with the skin's texture ("<file>_<skin>.png", else "_0", else "<file>.png").
    void CreateModel() override;
    void CreatePhysics() override;
    // The definition's weapon in slot 0; an id no weapon record has arms nothing.
    void CreateWeapons() override;
    // A computer's airplane: an AirplaneAI on the definition's path and a NavigatorAIController for targets,
    // made active; each weapon not driven by the airplane gets its aiming AI, free to turn all round.
    void SetupAI() override;
    void Update() override;
    // Culling by the mesh model's bounding sphere at the airplane's place against the view's sides (a point
    // without a model); in view the nearest level within 100 units of the camera, the middle one within 800,
    // hidden beyond: a small airplane high up is still drawn far off, where the size rule of other objects hides it.
    void UpdateVisibility() override;
    // The airplane model (its posed surfaces, skin and damage looks), not the bare mesh model.
    void Render(int pass) override;
    void SetState(int32_t state) override;
    void OnDestroyed(int arg) override;
    void Reset() override;
    void Respawn() override;
    bool HandleControlEvent(GameAction& action) override;
    AirplaneObject* AsAirplane() override { return this; }
    void OnActorKindChanged(int32_t newKind, int32_t oldKind) override;
    void SetFiringInSlot(bool on, int slot) override;
    // Weapon mounts in the model's frame (AirplaneModel::GetMount by the weapon's mount index).
    Vector3 GetMuzzlePoint(Weapon* weapon);
    Vector3 GetWeaponMountOffset(Weapon* weapon, int index) override;
    Vector3 GetWeaponMountDirection(Weapon* weapon) override;
    // The weapon's target: the player's leading weapon takes what lies in a narrow cone ahead within 1.2 x
    // its reach (keeping its target while it stays there), the computer's its aiming AI's target, and the
    // others the target of their slot's first weapon. Without one the weapon points along its mount. Nothing
    // for a copy driven by network state or an airplane without an actor.
    void UpdateWeaponAim(Weapon* weapon) override;
    // Every leading weapon takes its aiming AI's target and fire flag.
    void UpdateAI() override;
    void WriteFullState(DataBuffer& buffer, bool& written) override;
    // Always a state to send: the host's state sender sends only objects that answer true, and a guest's
    // copy of the airplane follows nothing else.
    bool NeedsFullState() override { return true; }
    void ReadFullState(DataBuffer& buffer) override;
    void RestoreSavedState(const GameObjectSavedState& saved) override;
    bool ReadSnapshot(DataBuffer& buffer) override;
    void SetFrozen(bool frozen);
    bool IsFrozen() const { return frozen != 0; }
    void ResetControls();

    // --- flight ---------------------------------------------------------------------------------------------
    // One flight step of dt seconds (nothing while frozen or without a configuration).
    void UpdateFlight(float dt);
    void SyncPhysics();
    void SetTargetSpeed(float v);
    void SetThrottle(float t) { throttle = t; }
    float GetAcceleration() const;
    float GetHeadingSlerp() const;
    Vector3 GetTurnRates() const; // pitch, yaw, roll rates (radians per second)
    float GetDrag() const { return 0.0f; }
    float GetBankAngle() const { return bankAngle; }
    float GetMinSpeed() const;
    // "pSpd" x speed factor + boost speed x boost level.
    float GetTopSpeed() const;
    // The roll of an orientation about its own forward axis (radians).
    static float BankOf(const Quaternion& q);
    void ResetFlightAngles();
    void SyncAnglesFromOrientation();
    void UpdateAttitudeControl(float dt);
    void UpdateDirectControl(float dt);
    // The terrain height under the airplane (0 without a terrain or below 0), and the ceiling; false for the
    // ceiling when there is no terrain: then nothing caps the height.
    static float FloorHeightAt(const Vector3& position);
    static bool CeilingHeight(float& out);
    // A contact pushes the airplane out by the vector from the next flight step on (see UpdateFlight).
    void SetPush(const Vector3& push);
    void ClearPush();

    // --- remote copy ----------------------------------------------------------------------------------------
    void ApplyAirplaneState(const AirplaneState& record);
    void FollowRemoteState(float dt);
    const AirplaneState& GetStoredState() const { return m_storedState; }

    // --- boost and switches ---------------------------------------------------------------------------------
    void AddBoost(float x) { boostEnergy += x; }
    void AddBoostAlt(float x) { boostEnergy += x; }
    void InitBoostEnergy();
    void RefillBoost() { boostEnergy = boostCapacity; }
    void UpdateBoost(float dt);
    void CheckBoostEmpty();
    bool CanRecharge();
    void InitBoostParams();
    void SetBoosting(bool on);
    void StepBoost(float dt);
    void SetAutoThrottle(bool on) { autoThrottle = on ? 1 : 0; }
    void ApplyAutoThrottle();
    void InitFactors();
    void SetEngineOn(bool on) { engineOn = on ? 1 : 0; }
    void SetArmed(bool on);
    void SetBoostAllowed(bool on);

    // --- status effects -------------------------------------------------------------------------------------
    // Kinds outside 0..5 are refused (false). On a network client only with force. An effect of a kind
    // already in the list merges into it.
    bool AddStatusEffect(int kind, bool force, float duration, float value);
    void RemoveStatusEffect(int kind, bool force);
    void ClearStatusEffects();
    void UpdateStatusEffects(float dt);
    const Array<AirplaneEvent*>& GetStatusEffects() const { return m_statusEffects; }

    // Controls and flight values: the control handler, the AI and the tests set and read them.
    uint8_t fastMove = 0;
    float bankAngle = 0.0f;        // radians, refreshed every step
    float groundEffectTimer = 0.0f; // seconds
    Vector3 push;
    uint8_t pushPending = 0;
    uint8_t terrainClamp = 1;
    Vector3 control; // x pitch, y yaw, z roll; each -1..1
    float throttle = 0.0f;
    float smoothedThrottle = 0.0f;
    Vector3 flightDirection;
    float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;
    float bankOffset = 0.0f;
    float levelTimer = 0.0f;
    float lastYawInput = 0.0f;
    bool directMode = false;
    uint8_t followRemote = 0;
    float boostEnergy = kBoostCapacity;
    float boostRecharge = kBoostRecharge;
    float boostCapacity = kBoostCapacity;
    float boostAccelerationFactor = kBoostAccelerationFactor;
    float boostLevel = 0.0f;
    uint8_t boosting = 0;
    float boostSpeed = kBoostSpeed;
    uint8_t autoThrottle = 0;
    Vector3 factorVector{1.0f, 1.0f, 1.0f};
    float accelerationFactor = 1.0f;
    float armourFactor = 1.0f;
    float damageFactor = 1.0f;
    float speedFactor = 1.0f;
    uint8_t engineOn = 1;
    uint8_t armed = 1;
    uint8_t boostAllowed = 1;
    uint8_t reverse = 0;
    uint8_t frozen = 0;
    float deathTimer = 0.0f;
    // Life shares below which the body, the left and the right wing look damaged: each 0.7, 0.5 or 0.3,
    // drawn at Init.
    float damageThresholds[3] = {0.5f, 0.5f, 0.5f};
    // Damaged looks by the life left (once; only a respawn makes the parts whole again).
    void UpdateDamagedParts();
    // The wreck effects: 0 debris, 1 enemy debris, 2 and 3 ground effects (never made), 4 enemy smoke, 5 none,
    // 6 player smoke, 7 none. Parented to the airplane, not emitting, handed to the effect manager.
    void CreateWreckEffects();
    // Below 0.4 of its life a computer's or a guest's airplane starts its smoke trail for good; the player's
    // smokes exactly while it is that low.
    void UpdateDamageSmoke();
    PSystem* GetWreckEffect(int i) const { return i >= 0 && i < 8 ? m_wreckEffects[i] : nullptr; }
    void StopSoundsAndEffects() override;
    // The looping engine sound: paused beyond 100 units of the camera; otherwise playing, higher and louder
    // with the smoothed throttle and the speed (full at 20), at the airplane and facing its way.
    void UpdateEngineSound();
    SoundSource3D* GetEngineSound() const { return m_engineSound; }
    // The record's name ("" without a record), the armour (the record's inverse armour x the armour factor)
    // and the HUD icon frame (155 beside the player's team, else 0).
    const char* GetConfigName() override;
    float GetFactorA() override;
    float GetFactorB();
    int GetHudIconFrame() override;
    // Shown names: in free roam and the campaign the record's name, elsewhere the object's own; the other name
    // is always the record's ("" without a record).
    const char16_t* GetName() override;
    const char16_t* GetNameAlt() override;
    // On the HUD: the airplane's marker frame, and its marker point 0.45 of the mesh model's bounding radius
    // above the airplane.
    int GetIconFrame(int /*forMap*/) override { return 160; }
    void GetPositionCopy(Vector3& out) override;
    // A dying system that is one of the wreck effects is forgotten.
    void OnPSystemDeath(PSystem* system) override;
    // The drive vector of actions 15, 17 and 19 as it came: the follow camera leans with it.
    Vector2 steer;
    // Steered by tilting the device: the HUD has the input layer take a new level a while after the player
    // takes the airplane. Nothing on this platform tilts, so nothing sets it yet.
    bool tiltSteering = false;

protected:
    explicit AirplaneObject(ObjectDef* def) : GameObject(def) {}

private:
    // Turns the orientation toward (forward x, y, forward z) by slerp factor t.
    void PitchToward(float y, float t);

    AirplaneDef* m_planeDef = nullptr;
    PlaneCfg* m_planeConfig = nullptr;
    PhysicsAirplane* m_physicsAirplane = nullptr;
    AirplaneModel* m_airplaneModel = nullptr; // owned; also the object's render model
    AirplaneState m_storedState;
    std::u16string m_configNameText; // the record's name as text, for GetName and GetNameAlt
    bool m_hasStoredState = false; // a record has been applied
    Array<AirplaneEvent*> m_statusEffects;
    PSystem* m_wreckEffects[8] = {};
    SoundSource3D* m_engineSound = nullptr; // owned
    Vector3 m_mouseSmoothed; // action 19's smoothed and previous raw vectors
    Vector3 m_mouseRaw;
};
