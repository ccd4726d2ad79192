#pragma once
// PhysicsVehicle: one chassis PhysicsBody coupled with the library's raycast vehicle (every wheel a
// suspension ray from a point fixed in the chassis). This base holds the suspension tuning, makes the
// library vehicle, adds wheels and answers the wheel queries the world needs; the tracked and wheeled
// vehicles derive from it and decide every per-step force. Right is chassis X, up Y, forward -Z.
#include "SDK/math/Vector3.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

class PhysicsBody;
class PhysicsWorld;

class PhysicsVehicle
{
public:
    PhysicsVehicle() = default;
    // Deletes the raycaster and the library vehicle; the chassis and its shapes are the derived class's.
    virtual ~PhysicsVehicle();
    PhysicsVehicle(const PhysicsVehicle&) = delete;
    PhysicsVehicle& operator=(const PhysicsVehicle&) = delete;

    // Nothing without world or chassis. The chassis never deactivates.
    void CreateRaycastVehicle();
    // One wheel at the chassis-space point, hanging along -Y, axle +X; roll influence 0.1.
    btWheelInfo* AddWheel(const Vector3& connection, float radius, float restLength, bool front, void* client);
    // True when some wheel is in contact and stands on that object.
    bool HasWheelOnObject(const btCollisionObject* object) const;
    // Every wheel back to rest length with no contact and no ground object.
    void ResetSuspension();

    void SetWorld(PhysicsWorld* world) { m_world = world; }
    void SetChassis(PhysicsBody* chassis) { m_chassis = chassis; }
    PhysicsWorld* GetWorld() const { return m_world; }
    PhysicsBody* GetChassis() const { return m_chassis; }
    btRaycastVehicle* GetRaycastVehicle() const { return m_vehicle; }
    btRaycastVehicle::btVehicleTuning& GetTuning() { return m_tuning; }

protected:
    btRaycastVehicle::btVehicleTuning m_tuning;
    btVehicleRaycaster* m_raycaster = nullptr;
    PhysicsWorld* m_world = nullptr;
    btRaycastVehicle* m_vehicle = nullptr;
    PhysicsBody* m_chassis = nullptr;
};
