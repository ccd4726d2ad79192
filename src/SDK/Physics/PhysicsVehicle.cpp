/*
 * Runs a raycast vehicle on one chassis body: it casts the wheel rays, works out tyre friction and
 * answers what each wheel stands on. In each step the library's update casts one ray per wheel
 * through the raycaster, which records the body hit, then applies suspension and friction. Only
 * after that update returns are the recorded bodies written into the wheels as their ground, so
 * the friction pass still sees the library's fixed body. World and chassis must be set before the
 * library vehicle is created, and wheels can be added only after that.
 */
#include "SDK/Physics/PhysicsVehicle.h"

#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsWorld.h"

#include "SDK/Physics/PhysicsDynamicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace
{
class WheelRayCallback : public btCollisionWorld::ClosestRayResultCallback
{
public:
    WheelRayCallback(const btVector3& from, const btVector3& to, const btCollisionObject* chassis)
        : ClosestRayResultCallback(from, to), m_chassis(chassis) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override
    {
        // The chassis is ruled out by identity, because the ray starts inside or close to it and
        // its own group and mask might accept it.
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
    // Travel is in centimetres and the ray in metres, hence the 0.01; a negative travel adds
    // nothing.
    const btScalar extra = m_travelCm ? btMax(btScalar(0), *m_travelCm * btScalar(0.01)) : btScalar(0);
    // Lengthens the ray by the travel. With rest length 0.5, radius 0.5 and travel 500 the library
    // asks for 1 m, extra is 5 and scale is 6. A ray of almost no length keeps scale 1, which
    // avoids dividing by zero.
    const btScalar scale = length > SIMD_EPSILON ? (length + extra) / length : btScalar(1);
    const btVector3 end = from + ray * scale;
    WheelRayCallback callback(from, end, m_chassis->GetRigidBody());
    callback.m_collisionFilterGroup = m_chassis->GetCollisionGroup();
    callback.m_collisionFilterMask = m_mask >= 0 ? m_mask : m_chassis->GetCollisionMask();
    m_world->GetDynamicsWorld()->rayTest(from, end, callback);
    // Only the closest hit counts. If it is not a rigid body, or has no contact response, the
    // wheel is treated as off the ground.
    const btRigidBody* body = callback.hasHit() ? btRigidBody::upcast(callback.m_collisionObject) : nullptr;
    if (body && !body->hasContactResponse())
        body = nullptr;
    // A miss is stored as null too, so that the n-th entry stays matched to the n-th wheel. Casts
    // past kMaxWheels are counted but not stored, and GetHit answers null for them.
    if (m_hitCount < kMaxWheels)
        m_hits[m_hitCount] = body;
    ++m_hitCount;
    if (!body)
        return nullptr;
    result.m_hitPointInWorld = callback.m_hitPointWorld;
    result.m_hitNormalInWorld = callback.m_hitNormalWorld.normalized();
    // Converts the fraction back to the library's shorter ray, so it may exceed 1: a hit at 0.25
    // of the 6 m ray gives 1.5, which is 1.5 m on the 1 m ray.
    result.m_distFraction = callback.m_closestHitFraction * scale;
    return const_cast<btRigidBody*>(body);
}

void PhysicsRaycastVehicle::updateVehicle(btScalar step)
{
    // Restarts the hit index; without it GetHit(i) would answer with casts of an earlier step.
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

void PhysicsRaycastVehicle::SetSideStiffness(float stiffness)
{
    // Zero or less becomes 0.01 and 3 becomes 1. The finite test is needed because std::clamp
    // hands a NaN back unchanged, and it would then reach the impulses.
    m_sideStiffness = std::isfinite(stiffness) ? std::clamp(stiffness, 0.01f, 1.0f) : 1.0f;
}

void PhysicsRaycastVehicle::updateFriction(btScalar step)
{
    if (m_sideStiffness >= 1.0f)
        btRaycastVehicle::updateFriction(step);
    else
        UpdateScaledFriction(step);
}

namespace
{
// The impulse along `direction` at `at` that would stop the chassis's motion there relative to the ground,
// shared among the wheels on the ground and held within the wheel's brake (the library's rolling friction).
btScalar RollingFrictionImpulse(btRigidBody* chassis, btRigidBody* ground, const btVector3& at,
                                const btVector3& direction, btScalar maxImpulse, int wheelsOnGround)
{
    // Speed gained along the direction per unit of impulse, for both bodies together; a fixed
    // ground adds nothing. The point is a world position here, while the velocity calls below take
    // an offset from the centre of mass.
    const btScalar denominator =
        chassis->computeImpulseDenominator(at, direction) + ground->computeImpulseDenominator(at, direction);
    if (denominator <= btScalar(0) || wheelsOnGround <= 0)
        return btScalar(0);
    const btVector3 v = chassis->getVelocityInLocalPoint(at - chassis->getCenterOfMassPosition()) -
                        ground->getVelocityInLocalPoint(at - ground->getCenterOfMassPosition());
    // With 2 m/s forward, a denominator of 0.001 and four wheels down this is -500, which a brake
    // of 100 then limits to -100. A brake of 0 lets the wheel roll freely. maxImpulse must not be
    // negative.
    btScalar j = -direction.dot(v) / denominator / btScalar(wheelsOnGround);
    btSetMin(j, maxImpulse);
    btSetMax(j, -maxImpulse);
    return j;
}
} // namespace

void PhysicsRaycastVehicle::UpdateScaledFriction(btScalar step)
{
    // The library's friction pass, with each wheel's sideways impulse against the hull's turn scaled by the
    // side stiffness before the grip limit is applied.
    const int count = getNumWheels();
    if (count == 0)
        return;
    btRigidBody* chassis = getRigidBody();
    const int right = getRightAxis();
    const int up = getUpAxis();
    const btVector3 upAxis = chassis->getWorldTransform().getBasis().getColumn(up);
    m_frictionForward.resize(count);
    m_frictionAxle.resize(count);
    m_frictionForwardImpulse.resize(count);
    m_frictionSideImpulse.resize(count);
    int onGround = 0;
    for (int i = 0; i < count; ++i)
    {
        // Counted for all wheels before any impulse is computed, since the rolling friction
        // divides by the full number. The zeros make the last loop skip wheels that are off the
        // ground.
        onGround += getWheelInfo(i).m_raycastInfo.m_groundObject ? 1 : 0;
        m_frictionSideImpulse[i] = btScalar(0);
        m_frictionForwardImpulse[i] = btScalar(0);
    }
    for (int i = 0; i < count; ++i)
    {
        btWheelInfo& wheel = getWheelInfo(i);
        auto* ground = static_cast<btRigidBody*>(wheel.m_raycastInfo.m_groundObject);
        if (!ground)
            continue;
        const btMatrix3x3& basis = getWheelTransformWS(i).getBasis();
        btVector3 axle = -btVector3(basis[0][right], basis[1][right], basis[2][right]);
        const btVector3& normal = wheel.m_raycastInfo.m_contactNormalWS;
        // Lays the axle into the ground plane by removing its part along the normal: (0.8, 0.6, 0)
        // on a normal of (0, 1, 0) becomes (0.8, 0, 0), then unit length.
        axle -= normal * axle.dot(normal);
        axle.normalize();
        m_frictionAxle[i] = axle;
        // The order of the cross product sets the sign of forward: normal +Y with axle +X gives
        // -Z, the chassis's forward.
        m_frictionForward[i] = normal.cross(axle).normalized();
        // The library's side impulse (a fifth of what would stop the contact point's sideways motion), with the
        // part of that motion that comes from the hull's turn about its up axis taken at the side stiffness:
        // sliding sideways as a whole (down a slope, after a knock) meets the full grip.
        const btVector3 at = wheel.m_raycastInfo.m_contactPointWS - chassis->getCenterOfMassPosition();
        const btVector3 yaw = upAxis * upAxis.dot(chassis->getAngularVelocity());
        // The two parts add up to the whole sideways speed of the contact point, since only the
        // yaw share of the rotation is moved from one to the other.
        const btScalar sliding = axle.dot(chassis->getLinearVelocity() + (chassis->getAngularVelocity() - yaw).cross(at));
        const btScalar turning = axle.dot(yaw.cross(at));
        const btScalar denominator = chassis->computeImpulseDenominator(wheel.m_raycastInfo.m_contactPointWS, axle) +
                                     ground->computeImpulseDenominator(wheel.m_raycastInfo.m_contactPointWS, axle);
        constexpr btScalar kContactDamping = btScalar(0.2); // the library's
        // With sliding 1, turning 2, stiffness 0.25 and denominator 0.001 this gives -0.2 * 1.5 /
        // 0.001 = -300; at stiffness 1 it would be -600.
        m_frictionSideImpulse[i] =
            denominator > btScalar(0)
                ? -kContactDamping * (sliding + btScalar(m_sideStiffness) * turning) / denominator
                : btScalar(0);
    }
    constexpr btScalar kForwardShare = btScalar(0.5); // the library's weight of the forward impulse in the limit
    bool sliding = false;
    for (int i = 0; i < count; ++i)
    {
        btWheelInfo& wheel = getWheelInfo(i);
        auto* ground = static_cast<btRigidBody*>(wheel.m_raycastInfo.m_groundObject);
        // 1 means full grip. It is reset for wheels in the air as well, so no skid value survives
        // from an earlier step.
        wheel.m_skidInfo = btScalar(1);
        if (!ground)
            continue;
        btScalar rolling;
        // Any engine force replaces the rolling friction, so the brake acts only while the engine
        // force is exactly zero. The force is multiplied by the step to make an impulse; the brake
        // is already an impulse limit.
        if (wheel.m_engineForce != btScalar(0))
            rolling = wheel.m_engineForce * step;
        else
            rolling = RollingFrictionImpulse(chassis, ground, wheel.m_raycastInfo.m_contactPointWS,
                                             m_frictionForward[i], wheel.m_brake, onGround);
        m_frictionForwardImpulse[i] = rolling;
        // The grip limit grows with the load: 3000 of suspension force, a step of 1/60 and a slip
        // of 10.5 allow 525. Forward 600 and side 500 count as 300 and 500, together about 583, so
        // the skid value becomes about 0.9.
        const btScalar limit = wheel.m_wheelsSuspensionForce * step * wheel.m_frictionSlip;
        const btScalar x = rolling * kForwardShare;
        const btScalar y = m_frictionSideImpulse[i];
        const btScalar squared = x * x + y * y;
        if (squared > limit * limit)
        {
            sliding = true;
            wheel.m_skidInfo *= limit / btSqrt(squared);
        }
    }
    if (sliding)
        for (int i = 0; i < count; ++i)
        {
            btWheelInfo& wheel = getWheelInfo(i);
            // Both impulses shrink by the same ratio, in the example to about 540 and 450. A wheel
            // without any side impulse keeps its forward impulse whole, though its skid value
            // still shows the excess.
            if (m_frictionSideImpulse[i] != btScalar(0) && wheel.m_skidInfo < btScalar(1))
            {
                m_frictionForwardImpulse[i] *= wheel.m_skidInfo;
                m_frictionSideImpulse[i] *= wheel.m_skidInfo;
            }
        }
    // Impulses are applied only once all are known, because each one changes the chassis velocity
    // that the loops above read.
    for (int i = 0; i < count; ++i)
    {
        btWheelInfo& wheel = getWheelInfo(i);
        btVector3 at = wheel.m_raycastInfo.m_contactPointWS - chassis->getCenterOfMassPosition();
        if (m_frictionForwardImpulse[i] != btScalar(0))
            chassis->applyImpulse(m_frictionForward[i] * m_frictionForwardImpulse[i], at);
        if (m_frictionSideImpulse[i] != btScalar(0))
        {
            auto* ground = static_cast<btRigidBody*>(wheel.m_raycastInfo.m_groundObject);
            const btVector3 atGround = wheel.m_raycastInfo.m_contactPointWS - ground->getCenterOfMassPosition();
            const btVector3 impulse = m_frictionAxle[i] * m_frictionSideImpulse[i];
            // Shortens the lever arm with which the side impulse rolls the hull: at an influence
            // of 0.1, an offset of -0.8 becomes -0.08. It must follow the forward impulse, which
            // uses the full arm.
            at[up] *= wheel.m_rollInfluence;
            chassis->applyImpulse(impulse, at);
            ground->applyImpulse(-impulse, atGround);
        }
    }
}

PhysicsVehicle::~PhysicsVehicle()
{
    // A vehicle deleted while registered would leave the world stepping a dead action.
    if (m_world && m_world->GetVehicles().Contains(this))
        m_world->RemoveVehicle(this);
    // Both deletes come after the removal above, which still uses the library vehicle. The library
    // vehicle does not own its raycaster, so it is deleted here.
    delete m_raycaster;
    delete m_vehicle;
}

void PhysicsVehicle::CreateRaycastVehicle(int mask)
{
    // A second call changes nothing, so the mask of the first call stays in force.
    if (!m_world || !m_chassis || m_vehicle)
        return;
    btRigidBody* body = m_chassis->GetRigidBody();
    const int state = body->getActivationState();
    // A sleeping chassis would not answer to wheel forces. A body taken out of simulation on
    // purpose is left in that state.
    if (state != DISABLE_DEACTIVATION && state != DISABLE_SIMULATION)
        body->setActivationState(DISABLE_DEACTIVATION);
    // The raycaster keeps a pointer into m_tuning, so changes to the travel reach the next cast.
    m_raycaster = new PhysicsVehicleRaycaster(m_world, m_chassis, mask, &m_tuning.maxSuspensionTravelCm);
    m_vehicle = new PhysicsRaycastVehicle(m_tuning.ToBullet(), body, m_raycaster);
    m_vehicle->setCoordinateSystem(0, 1, 2);
}

btWheelInfo* PhysicsVehicle::AddWheel(const Vector3& connection, float radius, float restLength, bool front,
                                      void* client)
{
    if (!m_vehicle)
        return nullptr;
    // The wheel takes its own copy of the tuning. Later changes to m_tuning do not reach it, apart
    // from the travel that lengthens its ray.
    btWheelInfo& wheel = m_vehicle->addWheel(ToBullet(connection), btVector3(0, -1, 0), btVector3(1, 0, 0),
                                             restLength, radius, m_tuning.ToBullet(), front);
    wheel.m_rollInfluence = 0.1f;
    wheel.m_clientInfo = client;
    // Points into the library's wheel array, which may move when it grows: do not keep it across
    // another AddWheel.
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
    // The order matters: wheels are placed from the chassis pose and their suspension length, so
    // the pose is set and the suspension reset before the last loop.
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
    // The qualified call bypasses virtual dispatch, so a derived class's override of
    // SetTransformAndVelocity is not run from here.
    PhysicsVehicle::SetTransformAndVelocity(transform, Vector3(0, 0, 0), Vector3(0, 0, 0));
}

void PhysicsVehicle::SetSideStiffness(float stiffness)
{
    if (auto* vehicle = dynamic_cast<PhysicsRaycastVehicle*>(m_vehicle))
        vehicle->SetSideStiffness(stiffness);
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
    // The library holds the ground as an untyped pointer; updateVehicle stored it as a
    // btCollisionObject, so it must be read back as that type.
    return static_cast<const btCollisionObject*>(wheel->m_raycastInfo.m_groundObject);
}

PhysicsBody* PhysicsVehicle::GetWheelGroundBody(int index) const
{
    return PhysicsBodyOf(GetWheelGroundObject(index));
}

bool PhysicsVehicle::HasWheelOnBody(const PhysicsBody* body) const
{
    // Without this test a null body would match a wheel that has no ground body.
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
