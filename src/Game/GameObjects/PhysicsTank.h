#pragma once
// PhysicsTank: how a tank moves and aims. One dynamic chassis whose shape is a compound of the assembled
// tank's part shapes, rolling on four suspension rays (wheels 0, 1 the left track, 2, 3 the right). Each
// fixed step the tank object hands it a drive input (steer, throttle; throttle above 1 is boost) and an aim
// input (pitch rate, yaw rate): an engine and gearbox turn them into one force per track, a helper torque
// turns the hull, and the turret and gun turn within the vehicle's limits (hull-relative, or holding their
// world direction while stabilised). Angles are radians; the chassis origin lies the body drop below the
// model origin.
//
// Ownership: the chassis body, both compounds and the gun cylinder are the tank's; part shapes stay their
// parts'. The owner registers the vehicle with the world; a tank deleted while still registered leaves it.
#include "SDK/DataStructures/Array.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsVehicle.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector2.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class GameObject;
class PhysicsShape;
class TankAsmModel;
class TankAsmPart;
class VehicleParams;
struct PhysicsBodyState;

// Collision group and mask of a tank's chassis.
constexpr uint16_t kTankChassisGroup = kCollisionVehicles;
constexpr uint16_t kTankChassisMask = kCollisionChassisMask;
// The heading rate is measured over this fixed step, seconds.
constexpr float kTankHeadingRateStep = 1.0f / 24.0f;
// Seconds of glide per step times this gives the glide distance, world units per second.
constexpr float kTankGlideSpeed = 50.0f;

// Angle into (-pi, pi].
float TankWrapAngle(float a);
// Heading of a transform's rotation: atan2 of its Z axis's x and z (0 faces -Z, positive turns left).
float TankHeadingOf(const Matrix& m);

// Lets the physics records name the hit part of a tank object (part bytes in the order body, turret, gun,
// tracks). Installed by every tank's construction; harmless to repeat.
void InstallTankPartHooks();

class PhysicsTank : public PhysicsVehicle
{
public:
    struct TempWheelData
    {
        uint8_t front;
        float x, y, z;
    };

    // Builds the chassis and wheels from the model and the parameters (both must outlive the tank). With
    // rayOnGroundPlane the wheel rays also see the ground plane. A tracks part whose road wheels are not two
    // on each side gets no wheels (reported in the log).
    PhysicsTank(PhysicsWorld* world, TankAsmModel* model, VehicleParams* params, bool rayOnGroundPlane);
    ~PhysicsTank() override;

    void SetTransformAndVelocity(const Matrix& transform, const Vector3& linear, const Vector3& angular) override;
    void SetTransform(const Matrix& transform) override;
    virtual void UpdateWheelContacts();
    virtual void ApplyDriveInput(Vector2 drive);
    virtual void ResetWheelState();
    virtual void UpdateAim(const Vector2& aim, const Vector2& drive);
    virtual void UpdateTurretAndGun(const Matrix* hull = nullptr);

    // drive = (steer, throttle), aim = (pitch rate, yaw rate).
    void Step(const Vector2& drive, const Vector2& aim);

    // --- aim ---
    void SetAimAngles(float pitch, float yaw);
    void SetStabilised(bool on);
    bool IsStabilised() const { return m_stabilised; }
    Vector2 GetAimAngles() const { return {m_pitch, m_yaw}; }
    // The aim as world angles (gun pitch over the horizon, turret yaw as a heading) whichever frame the tank
    // holds it in, converted as switching stabilisation on would; the setter takes such angles into the
    // tank's own frame. Peers exchange these, so a copy of a tank that one peer holds stabilised and another
    // does not still points its gun the same way on both.
    Vector2 GetWorldAimAngles() const;
    void SetWorldAimAngles(float pitch, float yaw);
    // (reference pitch, hull heading) from the rigid body's world transform.
    Vector2 GetHullAimReference() const;
    Matrix& GetGunTransform(Matrix& out, const Matrix* hull = nullptr) const;
    void GetGunLocalPose(Vector3* position, Vector3* direction) const;
    Matrix& GetGunMatrix(Matrix& out) const;
    const Matrix& GetTurretMatrix() const { return m_turretMatrix; }
    float GetMinGunPitch() const;
    float GetMaxGunPitch() const;
    float GetHullHeading() const;
    Vector2 GetRelativeAim() const { return {m_relativePitch, m_relativeYaw}; }

    // --- parts ---
    void DetachPart(TankAsmPart* part);
    void ReattachDetachedParts();
    PhysicsShape* GetPartShape(int8_t index) const;
    // Null for an index outside the all-parts array.
    TankAsmPart* GetPartAt(int8_t index) const;
    Matrix& GetGunPartPlacement(Matrix& out) const;
    Matrix& GetTurretPartPlacement(Matrix& out) const;
    const Array<PhysicsShape*>& GetAllPartShapes() const { return m_allShapes; }
    const Array<PhysicsShape*>& GetDetachedShapes() const { return m_detachedShapes; }

    // --- wheels and history ---
    bool HasRecentGroundContact(int wheel) const;
    bool TouchedGroundPlaneRecently(int wheel) const;
    bool TouchedTerrainRecently(int wheel) const;
    int GetHistoryIndex() const { return m_historyIndex; }
    void SetWheelForceFactor(int wheel, float factor);
    btWheelInfo* GetContactWheel(int wheel) const { return InWheelRange(wheel) ? m_contactWheel[wheel] : nullptr; }
    const btVector3* GetContactPoint(int wheel) const { return InWheelRange(wheel) ? m_contactPoint[wheel] : nullptr; }
    Vector2 GetTrackRotation() const { return m_trackRotation; }
    Vector2 GetTrackRotationStep() const { return m_trackStep; }

    // --- chassis ---
    void ApplyBodyState(const PhysicsBodyState& state);
    void SyncChassisRenderTransform();
    // The hull as drawn this frame (a model-space transform), for aiming between steps: the chassis's motion
    // state takes it in physics space, which the turret and gun matrices read; the simulated body keeps its
    // own transform and velocities (the next step's motion-state sync writes over it).
    void SetDrawnHullTransform(const Matrix& model);
    void GlideForward();
    Vector3 GetAngularVelocity() const;
    // The chassis body's orientation (its render transform's); identity without a chassis.
    Quaternion GetRotation() const;
    // Forward speed in metres per second (positive forward).
    float GetForwardSpeed() const;

    // --- state the tank object reads and writes ---
    float GetBodyDrop() const { return m_bodyDrop; }
    PhysicsShape* GetInnerCompound() const { return m_innerCompound; }
    float GetSpeedFactor() const { return m_speedFactor; }
    float GetFrictionFactor() const { return m_frictionFactor; }
    void SetSpeedFactor(float f) { m_speedFactor = f; }
    void SetFrictionFactor(float f) { m_frictionFactor = f; }
    void SetOwner(GameObject* owner) { m_owner = owner; }
    GameObject* GetOwner() const { return m_owner; }
    void SetInvertSteering(int on) { m_invertSteering = on; }
    bool IsReversing() const { return m_reversing != 0; }
    float GetHeadingRate() const { return m_headingRate; }
    float GetRpm() const { return m_rpm; }
    float GetGear() const { return m_gear; }
    float GetShiftProgress() const { return m_shiftProgress; }
    // Track forces and brake of the last drive step.
    float GetLeftForce() const { return m_leftForce; }
    float GetRightForce() const { return m_rightForce; }
    float GetBrake() const { return m_brake; }
    void SetEngineState(float rpm, float gear, float shiftProgress)
    {
        m_rpm = rpm;
        m_gear = gear;
        m_shiftProgress = shiftProgress;
    }
    VehicleParams* GetParams() const { return m_params; }
    TankAsmModel* GetModel() const { return m_model; }

private:
    static constexpr int kWheels = 4;
    static constexpr int kHistory = 5;
    static bool InWheelRange(int wheel) { return wheel >= 0 && wheel < kWheels; }
    // The model transform moved down by the body drop along its own Y axis.
    Matrix ChassisTransformOf(const Matrix& model) const;
    // Reference pitch from the motion-state transform.
    float ReferencePitch(const Matrix& hull) const;
    const Matrix& MotionStateTransform(Matrix& out) const;
    void AddPartShape(TankAsmPart* part, PhysicsShape* shape, const Matrix& at, bool extra);
    TankAsmPart* PartOfShape(const PhysicsShape* shape) const;
    bool HistoryHas(int wheel, const void* object) const;

    const btCollisionObject* m_groundHistory[kWheels][kHistory] = {};
    uint16_t m_historyIndex = 0;
    int m_reversing = 0;
    Vector3 m_previousPosition;
    int m_invertSteering = 0;

    PhysicsShape* m_bodyShape = nullptr;
    PhysicsShape* m_turretShape = nullptr;
    PhysicsShape* m_gunShape = nullptr;
    int m_bodyChild = 0, m_turretChild = 1, m_gunChild = 2;
    int m_firstExtra = 3;
    PhysicsShape* m_innerCompound = nullptr;
    PhysicsShape* m_outerCompound = nullptr;
    Array<PhysicsShape*> m_extraShapes;
    Array<PhysicsShape*> m_allShapes;
    Array<PhysicsShape*> m_detachedShapes;
    // The shapes this tank made or was given as copies (the gun's, and every part that gives copies): they
    // are deleted with the tank, attached or detached. A part that keeps its own shape deletes it itself.
    Array<PhysicsShape*> m_ownedShapes;
    GameObject* m_owner = nullptr;

    float m_pitch = 0.0f, m_yaw = 0.0f;
    float m_relativePitch = 0.0f, m_relativeYaw = 0.0f;
    Vector2 m_trackRotation;
    Vector2 m_trackStep;
    Matrix m_gunRest, m_turretRest, m_gunMatrix, m_turretMatrix;
    float m_headingRate = 0.0f;
    float m_previousHeading = 0.0f;
    float m_bodyDrop = 0.0f;
    uint16_t m_wheelRayMask = 0;

    btWheelInfo* m_contactWheel[kWheels] = {};
    const btVector3* m_contactPoint[kWheels] = {};
    float m_forceFactor[kWheels] = {1, 1, 1, 1};

    VehicleParams* m_params = nullptr;
    bool m_stabilised = false;
    TankAsmModel* m_model = nullptr;
    float m_speedFactor = 1.0f;
    float m_frictionFactor = 1.0f;

    float m_rpm = 0.0f;
    float m_gear = 0.0f;
    float m_shiftProgress = 0.0f;
    float m_previousSpeedRatio = 0.0f;
    float m_previousTurnFade = 0.0f;
    float m_leftForce = 0.0f, m_rightForce = 0.0f, m_brake = 0.0f;
};
