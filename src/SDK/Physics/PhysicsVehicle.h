#pragma once
// PhysicsVehicle: one chassis PhysicsBody coupled with the library's raycast vehicle (every wheel a
// suspension ray from a point fixed in the chassis). This base holds the suspension tuning, makes the
// library vehicle, adds wheels and answers the wheel queries the world needs; the tracked and wheeled
// vehicles derive from it and decide every per-step force. Right is chassis X, up Y, forward -Z.
#include "SDK/math/Matrix.h"
#include "SDK/math/Vector3.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

class PhysicsBody;
class PhysicsWorld;

// Wheel rays over the world with the chassis's collision group and mask (read at every cast, so later
// changes apply; a fixed mask may be given instead). Remembers what each cast of a pass hit.
// The library casts a wheel's ray over its rest length plus radius only, so a wheel could never hang below
// its rest length although the suspension allows it; each ray here reaches the allowed travel further
// (read from the vehicle's tuning at every cast), with its hit fraction still measured on the library's ray.
class PhysicsVehicleRaycaster : public btVehicleRaycaster
{
public:
    PhysicsVehicleRaycaster(PhysicsWorld* world, PhysicsBody* chassis, int mask, const float* travelCm)
        : m_world(world), m_chassis(chassis), m_mask(mask), m_travelCm(travelCm) {}
    // A wheel's ray never stands on its own chassis, whatever the group and mask say.
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;
    void BeginPass() { m_hitCount = 0; }
    // The object the pass's n-th cast hit, or null.
    const btCollisionObject* GetHit(int n) const { return n >= 0 && n < m_hitCount && n < kMaxWheels ? m_hits[n] : nullptr; }

private:
    static constexpr int kMaxWheels = 64;
    PhysicsWorld* m_world;
    PhysicsBody* m_chassis;
    int m_mask; // -1: the chassis's own
    const float* m_travelCm; // centimetres; null: the library's ray as it is
    const btCollisionObject* m_hits[kMaxWheels] = {};
    int m_hitCount = 0;
};

// The library's raycast vehicle keeps a fixed stand-in body as every wheel's ground; this one keeps the
// object the wheel's ray actually hit, which the world needs to know what a vehicle stands on.
//
// Side grip: the library resolves every wheel's sideways slip on its own, as if that wheel alone held the
// chassis, so four wheels together take back several times the sideways motion of the contact points. A
// wheeled vehicle hardly notices; a tracked one, which can turn only by sliding its tracks sideways, is held
// to a crawl (about 16 degrees a second in place). The side stiffness scales the sideways impulses against
// the hull's turn about its up axis: 1 is the library's own friction, step for step; below 1 the tracks slide
// round while their forward grip, and their grip against sliding sideways as a whole, are kept.
class PhysicsRaycastVehicle : public btRaycastVehicle
{
public:
    PhysicsRaycastVehicle(const btVehicleTuning& tuning, btRigidBody* chassis, PhysicsVehicleRaycaster* raycaster)
        : btRaycastVehicle(tuning, chassis, raycaster), m_raycaster(raycaster) {}
    void updateVehicle(btScalar step) override;
    void updateFriction(btScalar step) override;
    // Clamped into (0, 1]; 1 (the start) is the library's friction.
    void SetSideStiffness(float stiffness);
    float GetSideStiffness() const { return m_sideStiffness; }

private:
    void UpdateScaledFriction(btScalar step);

    PhysicsVehicleRaycaster* m_raycaster;
    float m_sideStiffness = 1.0f;
    btAlignedObjectArray<btVector3> m_frictionForward;
    btAlignedObjectArray<btVector3> m_frictionAxle;
    btAlignedObjectArray<btScalar> m_frictionForwardImpulse;
    btAlignedObjectArray<btScalar> m_frictionSideImpulse;
};

// The suspension tuning of a vehicle. The library's tuning record takes the six named values; the five
// extras are carried at their defaults and handed to nothing (the drive models are tuned with them as they
// are).
struct PhysicsVehicleTuning
{
    float suspensionStiffness = 5.88f;
    float suspensionCompression = 0.83f;
    float suspensionDamping = 0.88f;
    float maxSuspensionTravelCm = 500.0f; // centimetres
    float frictionSlip = 10.5f;
    float wheelExtraA = 1.0f;
    float vehicleExtraB = 0.0f;
    float wheelExtraC = 0.2f;
    float maxSuspensionForce = 6000.0f;
    float vehicleExtraD = 0.0f;
    float vehicleExtraE = 0.0f;

    btRaycastVehicle::btVehicleTuning ToBullet() const;
};
static_assert(sizeof(PhysicsVehicleTuning) == 11 * sizeof(float));

class PhysicsVehicle
{
public:
    PhysicsVehicle() = default;
    // Leaves the world's vehicle list when still in it, then deletes the raycaster and the library vehicle;
    // the chassis and its shapes are the derived class's.
    virtual ~PhysicsVehicle();
    PhysicsVehicle(const PhysicsVehicle&) = delete;
    PhysicsVehicle& operator=(const PhysicsVehicle&) = delete;

    // Nothing without world or chassis. The chassis never deactivates. Wheel rays use the chassis's group
    // and the given mask (-1: the chassis's mask at each cast).
    void CreateRaycastVehicle(int mask = -1);
    // One wheel at the chassis-space point, hanging along -Y, axle +X; roll influence 0.1. Null without a
    // library vehicle.
    btWheelInfo* AddWheel(const Vector3& connection, float radius, float restLength, bool front, void* client);
    // True when some wheel is in contact and stands on that object.
    bool HasWheelOnObject(const btCollisionObject* object) const;
    // Every wheel back to rest length with no contact and no ground object.
    void ResetSuspension();

    // Teleports: chassis transform and velocities, the chassis's cached broadphase pairs dropped, the
    // suspension reset and every wheel placed from the new pose.
    virtual void SetTransformAndVelocity(const Matrix& transform, const Vector3& linear, const Vector3& angular);
    virtual void SetTransform(const Matrix& transform);
    void SetAngularVelocity(const Vector3& angular);
    // The sideways grip of every wheel (see PhysicsRaycastVehicle); nothing without a library vehicle.
    void SetSideStiffness(float stiffness);

    // Wheel queries; a wheel index outside the added wheels answers the origin, identity or null.
    int GetWheelCount() const { return m_vehicle ? m_vehicle->getNumWheels() : 0; }
    btWheelInfo* GetWheel(int index) const;
    Vector3 GetWheelPosition(int index) const;
    Matrix& GetWheelTransform(Matrix& out, int index) const;
    const btCollisionObject* GetWheelGroundObject(int index) const;
    PhysicsBody* GetWheelGroundBody(int index) const;
    bool HasWheelOnBody(const PhysicsBody* body) const;
    // The chassis rigid body's current transform; identity without a chassis.
    Matrix& GetBodyTransform(Matrix& out) const;

    void SetWorld(PhysicsWorld* world) { m_world = world; }
    void SetChassis(PhysicsBody* chassis) { m_chassis = chassis; }
    PhysicsWorld* GetWorld() const { return m_world; }
    PhysicsBody* GetChassis() const { return m_chassis; }
    btRaycastVehicle* GetRaycastVehicle() const { return m_vehicle; }
    PhysicsVehicleTuning& GetTuning() { return m_tuning; }

protected:
    PhysicsVehicleTuning m_tuning;
    PhysicsVehicleRaycaster* m_raycaster = nullptr;
    PhysicsWorld* m_world = nullptr;
    btRaycastVehicle* m_vehicle = nullptr;
    PhysicsBody* m_chassis = nullptr;
};
