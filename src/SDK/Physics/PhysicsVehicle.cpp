#include "SDK/Physics/PhysicsVehicle.h"

#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

PhysicsVehicle::~PhysicsVehicle()
{
    delete m_raycaster;
    delete m_vehicle;
}

void PhysicsVehicle::CreateRaycastVehicle()
{
    if (!m_world || !m_chassis || m_vehicle)
        return;
    btRigidBody* body = m_chassis->GetRigidBody();
    const int state = body->getActivationState();
    if (state != DISABLE_DEACTIVATION && state != DISABLE_SIMULATION)
        body->setActivationState(DISABLE_DEACTIVATION);
    m_raycaster = new btDefaultVehicleRaycaster(m_world->GetDynamicsWorld());
    m_vehicle = new btRaycastVehicle(m_tuning, body, m_raycaster);
    m_vehicle->setCoordinateSystem(0, 1, 2);
}

btWheelInfo* PhysicsVehicle::AddWheel(const Vector3& connection, float radius, float restLength, bool front,
                                      void* client)
{
    if (!m_vehicle)
        return nullptr;
    btWheelInfo& wheel = m_vehicle->addWheel(ToBullet(connection), btVector3(0, -1, 0), btVector3(1, 0, 0),
                                             restLength, radius, m_tuning, front);
    wheel.m_rollInfluence = 0.1f;
    wheel.m_clientInfo = client;
    return &wheel;
}

bool PhysicsVehicle::HasWheelOnObject(const btCollisionObject* object) const
{
    if (!m_vehicle || !object)
        return false;
    for (int i = 0; i < m_vehicle->getNumWheels(); ++i)
    {
        const btWheelInfo& wheel = m_vehicle->getWheelInfo(i);
        if (wheel.m_raycastInfo.m_isInContact && wheel.m_raycastInfo.m_groundObject == object)
            return true;
    }
    return false;
}

void PhysicsVehicle::ResetSuspension()
{
    if (!m_vehicle)
        return;
    m_vehicle->resetSuspension();
    // The library leaves these; a wheel must not keep a body that has left the world as its ground.
    for (int i = 0; i < m_vehicle->getNumWheels(); ++i)
    {
        btWheelInfo& wheel = m_vehicle->getWheelInfo(i);
        wheel.m_raycastInfo.m_isInContact = false;
        wheel.m_raycastInfo.m_groundObject = nullptr;
    }
}
