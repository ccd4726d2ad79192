#pragma once
// GroundVehicleObject: a wheeled ground vehicle of a map ("gndvehicle"), armed or not. It moves as a physics
// car (PhysicsCar tuned by the CarCfg of its definition's "car_id") or, with "NoPhysics", kinematically:
// sliding over the terrain at a speed it integrates itself, tilted to the ground. The player and the computer
// drive it the same way, through steer and throttle. A turret part turns its weapon towards a target; the
// engine sound's pitch follows speed bands; on death its parts are thrown apart and it sinks away, becoming
// a wreck (state 2) after 10 s. Its look is a GroundVehicleModel.
#include "Game/Configs/CarCfg.h"
#include "Game/GameObjects/TransformEffectParent.h"
#include "SDK/GameObjects/GameObject.h"
#include "SDK/effect/particles/PSystem.h"

class GroundVehicleDef;
class GroundVehicleModel;
class PhysicsCar;
class SoundSource3D;

// The engine-pitch value (0..1) of a speed before steering: six bands (-5, -0.01, 6, 10, 15, 30), each
// forward gear after the first starting half way.
float GroundVehicleEnginePitch(float speed);

// The computer driver's inputs from the navigator's drive values (steering angle a, drive distance d,
// negative to reverse, speed limit w) and the vehicle's state. Zero mass, power or speed never divide.
struct GroundVehicleDrive
{
    float steer = 0.0f;
    float throttle = 0.0f;
};
GroundVehicleDrive GroundVehicleComputerDrive(float a, float d, float w, const CarCfg& config, float speed,
                                              float directionY, float skill, float dt);

class GroundVehicleObject : public GameObject
{
public:
    explicit GroundVehicleObject(GroundVehicleDef* def);
    ~GroundVehicleObject() override;
    GroundVehicleDef* GetVehicleDef() const { return m_vehicleDef; }

    void Init() override;
    void CreateModel() override;
    void CreatePhysics() override;
    void CreateWeapons() override;
    // The actor's navigator and controller (cornering 7, 15, 7), its skill, and an aiming AI on each weapon.
    void SetupAI() override;
    // The computer's drive and the turret's target from the weapon's AI.
    void UpdateAI() override;
    void Update() override;
    void Render(int pass) override;
    bool HandleControlEvent(GameAction& action) override;
    void SetState(int32_t state) override;
    void OnDestroyed(int flag) override;
    void Reset() override;
    void Respawn() override;
    void StopSoundsAndEffects() override;
    void SetTarget(GameObject* target) override;
    void ForgetObject(GameObject* other) override;
    void OnActorKindChanged(int32_t newKind, int32_t oldKind) override;
    void SetMaxSpeed(float v) override;
    void SetPosition(const Vector3& p) override;
    void StopMovement() override;
    void ReleaseControls() override;
    // A dying phase of its own: killed, it burns and sinks (state 1) and becomes a wreck itself; the match's
    // rules would otherwise make it a wreck at once and skip the sinking.
    bool IsKindFlagA() override { return true; }
    bool IsGroundUnit() override { return true; }
    bool IsLandVehicle() override { return true; }
    int GetHudIconFrame() override { return 155; }
    int GetIconFrame(int /*forMap*/) override { return 158; }
    Vector3 GetCameraOffsets() const override { return Vector3(0.0f, m_cameraHeight, m_cameraDistance); }
    Vector3 GetWeaponMountOffset(Weapon* weapon, int index) override;
    Vector3 GetWeaponMountDirection(Weapon* weapon) override;
    void ResetOffMapTimer() override { m_offMapStart = m_offMapTime = 0.0f; }
    bool IsOffMapTooLong() override { return m_offMapTime - m_offMapStart > 3.0f; }
    void CheckOffMap(float dt) override;
    void OnCollisionBegin(PhysicsCollisionInfo& contact) override;
    // Driving into a prop (a tree, a fence) is a hit on it: it breaks as its kind does.
    void OnCollisionContinue(PhysicsCollisionInfo& contact) override;

    void SetAutoAim(bool on) { m_autoAim = on; }
    // The muzzle part's rest position in the model; zero without one.
    Vector3 GetMuzzleOffset() const;
    CarCfg& GetCarCfg() { return carConfig; }
    GroundVehicleModel* GetVehicleModel() const { return m_vehicleModel; }
    PhysicsCar* GetPhysicsCar() const { return m_car; }
    bool IsNoPhysics() const { return m_noPhysics; }
    float GetSteerInput() const { return m_steer; }
    float GetThrottleInput() const { return m_throttle; }
    float GetEnginePitch() const { return m_enginePitch; }
    float GetAcceleration() const { return m_acceleration; }
    float GetDyingTimer() const { return m_dyingTimer; }
    GameObject* GetTarget() const { return m_target; }
    const Quaternion& GetWeaponOrientation() const { return m_weaponOrientation; }
    Weapon* GetWeapon() const { return m_weapon; }
    // Sets the inputs directly (the tests' and tools' driver).
    void SetDriveInput(float steer, float throttle)
    {
        m_steer = steer;
        m_throttle = throttle;
    }
    void UpdateEngineSound(float dt);

    CarCfg carConfig;

private:
    void UpdatePhysicsCar(float dt);
    void UpdateNoPhysics(float dt);
    void UpdateTurret(float dt);
    void FindTurretTarget();
    void CreateTrackDust();
    void UpdateTrackDust();
    void DestroyTrackDust();

    // A rear dust trail: a particle system following the transform the vehicle writes.
    class CarEffectParent : public TransformEffectParent
    {
    public:
        CarEffectParent() : TransformEffectParent("track_dust.psc") {}
    };

    GroundVehicleDef* m_vehicleDef = nullptr;
    PhysicsCar* m_car = nullptr;
    GroundVehicleModel* m_vehicleModel = nullptr;
    float m_acceleration = 3.0f;
    int32_t m_weaponId = 0;
    float m_steer = 0.0f;
    float m_throttle = 0.0f;
    float m_aimY = 0.0f;
    float m_aimX = 0.0f;
    Quaternion m_weaponRest;
    Quaternion m_weaponOrientation;
    Quaternion m_weaponTarget;
    Vector3 m_aimDirection{0.0f, 0.0f, -1.0f};
    GameObject* m_target = nullptr;
    bool m_weaponsEnabled = false;
    bool m_autoAim = true;
    float m_retargetTimer = 0.2f;
    float m_retargetPeriod = 0.2f;
    SoundSource3D* m_engineSound = nullptr;
    float m_enginePitch = 0.0f;
    bool m_noPhysics = true;
    Weapon* m_weapon = nullptr;
    float m_rotationRate = 0.0f;
    float m_offMapStart = 0.0f;
    float m_offMapTime = 0.0f;
    Vector3 m_topPoint;
    bool m_reverseHeld = false;
    CarEffectParent* m_dust[2] = {nullptr, nullptr};
    float m_cameraHeight = 4.0f;
    float m_cameraDistance = 12.0f;
    Vector3 m_boundsCentre;
    Vector3 m_boundsHalf{1.0f, 1.0f, 1.0f};
    float m_dyingTimer = 0.0f;
    float m_sunk = 0.0f;
};
