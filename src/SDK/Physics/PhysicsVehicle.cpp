#include "SDK/Physics/PhysicsVehicle.h"

#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsWorld.h"

#include "SDK/Physics/PhysicsDynamicsWorld.h"

#include <btBulletDynamicsCommon.h>

namespace
{
class WheelRayCallback : public btCollisionWorld::ClosestRayResultCallback
{
public:
    WheelRayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* chassis)
        : ClosestRayResultCallback(from, to), m_chassis(chassis) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        return proxy->m_clientObject != m_chassis && ClosestRayResultCallback::needsCollision(proxy);
    }

private:
    const btCollisionObject* m_chassis;
};
} // namespace

btRaycastVehicle::btVehicleTuning PhysicsVehicleTuning::ToBullet() const
{
    btRaycastVehicle::btVehicleTuning t;
    t.m_suspensionStiffness = suspensionStiffness;
    t.m_suspensionCompression = suspensionCompression;
    t.m_suspensionDamping = suspensionDamping;
    t.m_maxSuspensionTravelCm = maxSuspensionTravelCm;
    t.m_frictionSlip = frictionSlip;
    t.m_maxSuspensionForce = maxSuspensionForce;
    return t;
}

void* PhysicsVehicleRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result)
{
    const btVector3 ray = to - from;
    const btScalar length = ray.length();
    const btScalar extra = m_travelCm ? btMax(btScalar(0), *m_travelCm * btScalar(0.01)) : btScalar(0);
    const btScalar scale = length > SIMD_EPSILON ? (length + extra) / length : btScalar(1);
    const btVector3 end = from + ray * scale;
    WheelRayCallback callback(from, end, m_chassis->GetRigidBody());
    callback.m_collisionFilterGroup = m_chassis->GetCollisionGroup();
    callback.m_collisionFilterMask = m_mask >= 0 ? m_mask : m_chassis->GetCollisionMask();
    m_world->GetDynamicsWorld()->rayTest(from, end, callback);
    const btRigidBody* body = callback.hasHit() ? btRigidBody::upcast(callback.m_collisionObject) : nullptr;
    if (body && !body->hasContactResponse())
        body = nullptr;
    if (m_hitCount < kMaxWheels)
        m_hits[m_hitCount] = body;
    ++m_hitCount;
    if (!body)
        return nullptr;
    result.m_hitPointInWorld = callback.m_hitPointWorld;
    result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
    result.m_distFraction = callback.m_closestHitFraction * scale;
    return const_cast<btRigidBody*>(body);
}

void PhysicsRaycastVehicle::updateVehicle(btScalar step)
{
    m_raycaster->BeginPass();
    btRaycastVehicle::updateVehicle(step);
    // The base casts each wheel's ray once, in wheel order.
    for (int i = 0; i < getNumWheels(); ++i)
    {
        btWheelInfo::RaycastInfo& ray = getWheelInfo(i).m_raycastInfo;
        if (ray.m_isInContact)
            ray.m_groundObject = const_cast<btCollisionObject*>(m_raycaster->GetHit(i));
    }
}

PhysicsVehicle::~PhysicsVehicle()
{
    // A vehicle deleted while registered would leave the world stepping a dead action.
    if (m_world && m_world->GetVehicles().Contains(this))
        m_world->RemoveVehicle(this);
    delete m_raycaster;
    delete m_vehicle;
}

void PhysicsVehicle::CreateRaycastVehicle(int mask)
{
    if (!m_world || !m_chassis || m_vehicle)
        return;
    btRigidBody* body = m_chassis->GetRigidBody();
    const int state = body->getActivationState();
    if (state != DISABLE_DEACTIVATION && state != DISABLE_SIMULATION)
        body->setActivationState(DISABLE_DEACTIVATION);
    m_raycaster = new PhysicsVehicleRaycaster(m_world, m_chassis, mask, &m_tuning.maxSuspensionTravelCm);
    m_vehicle = new PhysicsRaycastVehicle(m_tuning.ToBullet(), body, m_raycaster);
    m_vehicle->setCoordinateSystem(0, 1, 2);
}

btWheelInfo* PhysicsVehicle::AddWheel(const Vector3& connection, float radius, float restLength, bool front,
                                      void* client)
{
    if (!m_vehicle)
        return nullptr;
    btWheelInfo& wheel = m_vehicle->addWheel(ToBullet(connection), btVector3(0, -1, 0), btVector3(1, 0, 0),
                                             restLength, radius, m_tuning.ToBullet(), front);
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

void PhysicsVehicle::SetTransformAndVelocity(const Matrix& transform, const Vector3& linear, const Vector3& angular)
{
    if (!m_chassis)
        return;
    m_chassis->SetWorldTransform(transform);
    m_chassis->SetLinearVelocity(linear);
    m_chassis->SetAngularVelocity(angular);
    if (m_world)
        m_world->CleanProxyPairs(m_chassis);
    ResetSuspension();
    if (m_vehicle)
        for (int i = 0; i < m_vehicle->getNumWheels(); ++i)
            m_vehicle->updateWheelTransform(i, true);
}

void PhysicsVehicle::SetTransform(const Matrix& transform)
{
    PhysicsVehicle::SetTransformAndVelocity(transform, Vector3(0, 0, 0), Vector3(0, 0, 0));
}

void PhysicsVehicle::SetAngularVelocity(const Vector3& angular)
{
    if (m_chassis)
        m_chassis->SetAngularVelocity(angular);
}

btWheelInfo* PhysicsVehicle::GetWheel(int index) const
{
    if (!m_vehicle || index < 0 || index >= m_vehicle->getNumWheels())
        return nullptr;
    return &m_vehicle->getWheelInfo(index);
}

Vector3 PhysicsVehicle::GetWheelPosition(int index) const
{
    const btWheelInfo* wheel = GetWheel(index);
    return wheel ? FromBullet(wheel->m_worldTransform.getOrigin()) : Vector3(0, 0, 0);
}

Matrix& PhysicsVehicle::GetWheelTransform(Matrix& out, int index) const
{
    const btWheelInfo* wheel = GetWheel(index);
    if (wheel)
        FromBullet(wheel->m_worldTransform, out);
    else
        out = Matrix();
    return out;
}

const btCollisionObject* PhysicsVehicle::GetWheelGroundObject(int index) const
{
    const btWheelInfo* wheel = GetWheel(index);
    if (!wheel || !wheel->m_raycastInfo.m_isInContact)
        return nullptr;
    return static_cast<const btCollisionObject*>(wheel->m_raycastInfo.m_groundObject);
}

PhysicsBody* PhysicsVehicle::GetWheelGroundBody(int index) const
{
    return PhysicsBodyOf(GetWheelGroundObject(index));
}

bool PhysicsVehicle::HasWheelOnBody(const PhysicsBody* body) const
{
    if (!body)
        return false;
    for (int i = 0; i < GetWheelCount(); ++i)
        if (GetWheelGroundBody(i) == body)
            return true;
    return false;
}

Matrix& PhysicsVehicle::GetBodyTransform(Matrix& out) const
{
    if (m_chassis)
        m_chassis->GetPhysicsTransform(out);
    else
        out = Matrix();
    return out;
}
