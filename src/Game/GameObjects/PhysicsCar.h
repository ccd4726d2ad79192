#pragma once
// PhysicsCar: the physics body of the map's cars and trucks. A dynamic chassis (the convex hull of the
// model's collision mesh, held in a compound at that mesh's placement) rolls on one suspension ray per
// "wheel" mesh. The owning vehicle hands it (steer, throttle) every fixed step; the configuration's
// physicsType picks the drive: 0 drives like a tracked vehicle (one force per side, no steering angle), 1 like
// a car (steered front wheels, driven rear wheels, down force and speed-dependent drag); any other type
// leaves the wheels alone.
//
// Ownership: the hull, its compound and the chassis are the car's; the model and the configuration are the
// caller's and must outlive it. The owner registers chassis and vehicle with the world.
#include "SDK/DataStructures/Array.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsVehicle.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector3.h"

#include <cstdint>

class CarCfg;
class Model;
class PhysicsShape;

// Collision group and mask of a car's chassis.
constexpr uint16_t kCarChassisGroup = kCollisionVehicles;
constexpr uint16_t kCarChassisMask = kCollisionChassisMask;

class PhysicsCar : public PhysicsVehicle
{
public:
    // A model with none of the collision meshes gets a box of its bounds as the chassis (reported in the
    // log); without a model or a configuration there is no chassis and the car does nothing.
    PhysicsCar(PhysicsWorld* world, Model* model, CarCfg* config);
    ~PhysicsCar() override;

    virtual void ApplyDriveInput(float steer, float throttle);
    // Teleport to the pose with zero velocities (PhysicsVehicle::SetTransform).
    void SetPose(const Vector3& position, const Quaternion& orientation);
    // Linear velocity 20 (0.8 f.x, f.y + 0.3, 0.8 f.z) along the simulated forward direction f.
    void LaunchForward();
    // Linear velocity 25 (d.x, d.y + 0.08, d.z) for d the direction normalised; a zero direction changes
    // nothing.
    void LaunchTowards(float x, float y, float z);
    // As of the last vehicle update; false for an index that is not an added wheel.
    bool IsWheelInContact(int wheel) const;

    float GetSteering() const { return m_steering; }
    float GetSteerCubed() const { return m_steerCubed; }
    float GetThrottle() const { return m_throttle; }
    const Array<int>& GetLeftWheels() const { return m_leftWheels; }
    const Array<int>& GetRightWheels() const { return m_rightWheels; }
    const Array<int>& GetFrontWheels() const { return m_frontWheels; }
    const Array<int>& GetRearWheels() const { return m_rearWheels; }
    const Array<int>& GetAllWheels() const { return m_allWheels; }
    CarCfg* GetConfig() const { return m_config; }

private:
    void BuildChassis(Model* model);
    void AddWheels(Model* model);
    void DriveLikeTracks(float steer, float throttle);
    void DriveLikeCar(float steer, float throttle);

    Array<PhysicsShape*> m_shapes; // the chassis shape, then the compound holding it
    Array<int> m_leftWheels;
    Array<int> m_rightWheels;
    Array<int> m_frontWheels;
    Array<int> m_rearWheels;
    Array<int> m_allWheels;
    int m_lastRearLeft = -1;
    int m_lastRearRight = -1;
    float m_steering = 0.0f; // radians at the front wheels
    float m_steerCubed = 0.0f;
    float m_throttle = 0.0f;
    CarCfg* m_config = nullptr;
};

// The type-1 steering factor G (radians before the cubed steer) at speed u in metres per second.
float CarSteeringFactor(const CarCfg& config, float speed, float throttle);
