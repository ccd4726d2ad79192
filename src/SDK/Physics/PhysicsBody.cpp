/*
 * Wraps a Bullet rigid body and its motion state, both owned here, and converts between the
 * engine's math types and Bullet's. A pose can exist in three places: the rigid body, and the
 * motion state's library and render transforms. Setting a pose writes the motion state first and
 * then, unless the body is kinematic, the rigid body, while the plain getters read the render
 * transform. Velocities, forces and impulses go straight to the rigid body, which holds their only
 * copy.
 */
#include "SDK/Physics/PhysicsBody.h"

#include "SDK/GameMode/GameMode.h"
#include "SDK/Physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

namespace
{
// Contact processing threshold of moving bodies (world units) and their swept-sphere radius for continuous
// collision (world units).
constexpr float kDynamicContactThreshold = 0.005f;
constexpr float kDynamicSweptSphereRadius = 0.5f;

Quaternion FromBullet(const btQuaternion& q)
{
    return Quaternion(q.x(), q.y(), q.z(), q.w());
}

// Leaves a body alone whose simulation is switched off; forcing the state there would bring it
// back to life.
void MakeNeverDeactivate(btRigidBody* body)
{
    const int state = body->getActivationState();
    if (state != DISABLE_DEACTIVATION && state != DISABLE_SIMULATION)
        body->setActivationState(DISABLE_DEACTIVATION);
}
}

// --- views -----------------------------------------------------------------------------------------------

const btTransform& PhysicsBody::TransformUtils::Source() const
{
    // Looked up on each call, so the views can be members built before the rigid body exists. They
    // must not be read until the constructor has created the rigid body and motion state.
    return m_render ? m_body->m_motionState->renderTransform : m_body->m_rigidBody->getWorldTransform();
}

void PhysicsBody::TransformUtils::GetTransform(Matrix& out) const { ::FromBullet(Source(), out); }
Vector3 PhysicsBody::TransformUtils::GetPosition() const { return ::FromBullet(Source().getOrigin()); }
Quaternion PhysicsBody::TransformUtils::GetOrientation() const { return FromBullet(Source().getRotation()); }
// With no rotation, forward is (0, 0, -1), up is (0, 1, 0) and right is (1, 0, 0).
Vector3 PhysicsBody::TransformUtils::GetForward() const { return ::FromBullet(-Source().getBasis().getColumn(2)); }
Vector3 PhysicsBody::TransformUtils::GetUp() const { return ::FromBullet(Source().getBasis().getColumn(1)); }
Vector3 PhysicsBody::TransformUtils::GetRight() const { return ::FromBullet(Source().getBasis().getColumn(0)); }

// --- life ------------------------------------------------------------------------------------------------

PhysicsBody::PhysicsBody(float mass, const Matrix& transform, PhysicsShape* shape, uint16_t group, uint16_t mask,
                         bool kinematic)
    : m_shape(shape), m_collisionMask(mask), m_collisionGroup(group), m_kinematic(kinematic), m_dynamic(mass != 0.0f)
{
    // A null shape is accepted. The inertia then stays zero, which Bullet takes as infinite, so
    // torques do not turn the body.
    btCollisionShape* libraryShape = shape ? shape->GetShape() : nullptr;
    btVector3 inertia(0, 0, 0);
    if (m_dynamic && libraryShape)
        libraryShape->calculateLocalInertia(mass, inertia);
    btTransform initial;
    ::ToBullet(transform, initial);
    // Has to exist before the rigid body, whose constructor reads its starting pose from the
    // motion state and keeps the pointer.
    m_motionState = new PhysicsKinematicMotionState(initial);
    btRigidBody::btRigidBodyConstructionInfo info(mass, m_motionState, libraryShape, inertia);
    if (m_dynamic)
    {
        // Only bodies with mass get these values; the others keep Bullet's defaults.
        info.m_friction = 1.0f;
        info.m_rollingFriction = 0.5f;
        info.m_linearDamping = 0.1f;
        info.m_angularDamping = 0.2f;
    }
    m_rigidBody = new btRigidBody(info);
    if (m_dynamic)
    {
        m_rigidBody->setContactProcessingThreshold(kDynamicContactThreshold);
        // Bullet uses this radius only for a body whose continuous-collision motion threshold is
        // not zero.
        m_rigidBody->setCcdSweptSphereRadius(kDynamicSweptSphereRadius);
    }
    else
        m_rigidBody->setContactProcessingThreshold(0.0f);
    if (kinematic)
    {
        // Added to the existing flags, because Bullet has already marked a body of mass 0 as
        // static.
        m_rigidBody->setCollisionFlags(m_rigidBody->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        // Bullet does not read the motion state of a sleeping kinematic body, so one that fell
        // asleep would stop following its transforms.
        MakeNeverDeactivate(m_rigidBody);
    }
    // Stored as a PhysicsBody pointer, so it must be cast back to exactly that type, after
    // checking the user index.
    m_rigidBody->setUserPointer(this);
    m_rigidBody->setUserIndex(kPhysicsBodyUserIndex);
    // Only moving bodies show in the physics debug layer.
    SetDebugDrawEnabled(m_dynamic);
}

PhysicsBody::~PhysicsBody()
{
    // Only the world the body is in: removing it from another world would tear down that world's proxy.
    if (m_world)
        m_world->RemoveBody(this);
    // The rigid body goes first because it points to the motion state.
    delete m_rigidBody;
    delete m_motionState;
}

// --- transforms and motion -------------------------------------------------------------------------------

void PhysicsBody::SetWorldTransform(const Matrix& transform)
{
    SetMotionStateTransform(transform);
    // This also resets Bullet's interpolation pose, so the body does not blend in from its old
    // place. A kinematic body is skipped: Bullet fetches its pose from the library transform
    // during the step.
    if (!m_kinematic)
        m_rigidBody->setCenterOfMassTransform(m_motionState->libraryTransform);
}

void PhysicsBody::SetMotionStateTransform(const Matrix& transform)
{
    btTransform t;
    ::ToBullet(transform, t);
    m_motionState->renderTransform = t;
    m_motionState->libraryTransform = t;
}

// Ends any difference between the drawn pose and the library one by snapping the drawn pose over.
void PhysicsBody::SyncRenderTransform() { m_motionState->renderTransform = m_motionState->libraryTransform; }

void PhysicsBody::GetTransform(Matrix& out) const { m_renderUtils.GetTransform(out); }

Matrix PhysicsBody::GetTransform() const
{
    Matrix m;
    GetTransform(m);
    return m;
}

void PhysicsBody::GetPhysicsTransform(Matrix& out) const { m_physicsUtils.GetTransform(out); }

// Reads the library transform, which for a kinematic body is the pose it will take at the next
// step, not the one it has now.
Vector3 PhysicsBody::GetTargetPosition() const { return ::FromBullet(m_motionState->libraryTransform.getOrigin()); }

Quaternion PhysicsBody::GetTargetOrientation() const { return FromBullet(m_motionState->libraryTransform.getRotation()); }

void PhysicsBody::SetLinearVelocity(const Vector3& v) { m_rigidBody->setLinearVelocity(::ToBullet(v)); }
Vector3 PhysicsBody::GetLinearVelocity() const { return ::FromBullet(m_rigidBody->getLinearVelocity()); }
void PhysicsBody::SetAngularVelocity(const Vector3& v) { m_rigidBody->setAngularVelocity(::ToBullet(v)); }
Vector3 PhysicsBody::GetAngularVelocity() const { return ::FromBullet(m_rigidBody->getAngularVelocity()); }
// An impulse wakes a resting body: a sleeping one would drop it (a train's push on a box that came to rest).
void PhysicsBody::ApplyCentralImpulse(const Vector3& impulse)
{
    // Also restarts the timer that counts towards sleep.
    m_rigidBody->activate(true);
    m_rigidBody->applyCentralImpulse(::ToBullet(impulse));
}
void PhysicsBody::ApplyTorqueImpulse(const Vector3& impulse) { m_rigidBody->applyTorqueImpulse(::ToBullet(impulse)); }
void PhysicsBody::ApplyImpulse(const Vector3& impulse, const Vector3& relativePosition)
{
    m_rigidBody->activate(true);
    // The offset runs from the centre of mass along world axes, and its cross product with the
    // impulse gives the spin: (0, 0, 10) applied at (2, 0, 0) adds an angular impulse of (0, -20,
    // 0).
    m_rigidBody->applyImpulse(::ToBullet(impulse), ::ToBullet(relativePosition));
}
// Forces and torques add up in the rigid body until they are cleared, so two calls before a step
// act together.
void PhysicsBody::ApplyCentralForce(const Vector3& force) { m_rigidBody->applyCentralForce(::ToBullet(force)); }
void PhysicsBody::ApplyTorque(const Vector3& torque) { m_rigidBody->applyTorque(::ToBullet(torque)); }
void PhysicsBody::ApplyForce(const Vector3& force, const Vector3& relativePosition)
{
    m_rigidBody->applyForce(::ToBullet(force), ::ToBullet(relativePosition));
}
Vector3 PhysicsBody::GetTotalForce() const { return ::FromBullet(m_rigidBody->getTotalForce()); }
Vector3 PhysicsBody::GetTotalTorque() const { return ::FromBullet(m_rigidBody->getTotalTorque()); }

void PhysicsBody::SetTotalForce(const Vector3& force)
{
    // The library only adds to its accumulators: clear, then add the wanted total (torque kept).
    const btVector3 torque = m_rigidBody->getTotalTorque();
    // The torque was copied by value first, since Bullet returns a reference to the accumulator
    // that this call zeroes.
    m_rigidBody->clearForces();
    m_rigidBody->applyCentralForce(::ToBullet(force));
    m_rigidBody->applyTorque(torque);
}

void PhysicsBody::SetTotalTorque(const Vector3& torque)
{
    // The mirror of SetTotalForce: here the force is saved across the clear and put back.
    const btVector3 force = m_rigidBody->getTotalForce();
    m_rigidBody->clearForces();
    m_rigidBody->applyCentralForce(force);
    m_rigidBody->applyTorque(::ToBullet(torque));
}

void PhysicsBody::GetState(PhysicsBodyState& out) const
{
    out.linearVelocity = GetLinearVelocity();
    out.angularVelocity = GetAngularVelocity();
    out.totalForce = GetTotalForce();
    out.totalTorque = GetTotalTorque();
    // The pose comes from the render transform, while the velocities and totals above come from
    // the rigid body.
    out.position = GetPosition();
    out.orientation = GetOrientation();
}

void PhysicsBody::SetState(const PhysicsBodyState& state)
{
    SetLinearVelocity(state.linearVelocity);
    SetAngularVelocity(state.angularVelocity);
    // One clear empties both accumulators, so it must come before either total is added.
    m_rigidBody->clearForces();
    m_rigidBody->applyCentralForce(::ToBullet(state.totalForce));
    m_rigidBody->applyTorque(::ToBullet(state.totalTorque));
    const Quaternion& q = state.orientation;
    // Bullet divides by the quaternion's length, so it need not be normalised, but it must not be
    // zero.
    const btTransform t(btQuaternion(q.x, q.y, q.z, q.w), ::ToBullet(state.position));
    Matrix m;
    ::FromBullet(t, m);
    // For a kinematic body this changes only the motion state; its rigid body follows at the next
    // step.
    SetWorldTransform(m);
}

// --- properties ------------------------------------------------------------------------------------------

void PhysicsBody::SetDamping(float linear, float angular)
{
    m_rigidBody->setDamping(std::clamp(linear, 0.0f, 1.0f), std::clamp(angular, 0.0f, 1.0f));
}

void PhysicsBody::SetFriction(float friction) { m_rigidBody->setFriction(friction); }

void PhysicsBody::SetAnisotropicFriction(float x, float y, float z)
{
    // The factors apply along the body's own axes. For example (1, 1, 0.5) turns the mode on and
    // (1, 1, 1) turns it off.
    const bool on = !(x == 1.0f && y == 1.0f && z == 1.0f);
    m_rigidBody->setAnisotropicFriction(btVector3(x, y, z), on ? btCollisionObject::CF_ANISOTROPIC_FRICTION
                                                               : btCollisionObject::CF_ANISOTROPIC_FRICTION_DISABLED);
}

// Mass 0 makes the body static for Bullet, but IsDynamic keeps the answer fixed at construction.
void PhysicsBody::SetMass(float mass) { m_rigidBody->setMassProps(mass, btVector3(0, 0, 0)); }

float PhysicsBody::GetMass() const
{
    const float inverse = m_rigidBody->getInvMass();
    // Bullet stores the inverse, which is 0 for an immovable body: 0.25 gives mass 4, and 0 gives
    // 0 instead of a division by zero.
    return inverse == 0.0f ? 0.0f : 1.0f / inverse;
}

// Bullet's addRigidBody normally overwrites this with the world's gravity for a moving body, so a
// value of its own has to be set after that.
void PhysicsBody::SetGravity(const Vector3& acceleration) { m_rigidBody->setGravity(::ToBullet(acceleration)); }

Vector3 PhysicsBody::GetGravity() const { return ::FromBullet(m_rigidBody->getGravity()); }

void PhysicsBody::DisableDeactivation() { MakeNeverDeactivate(m_rigidBody); }

void PhysicsBody::SetKinematic()
{
    // SetWorldTransform decides by this cached flag whether to write the rigid body, so it must
    // change together with Bullet's flag.
    m_kinematic = true;
    m_rigidBody->setCollisionFlags(m_rigidBody->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    MakeNeverDeactivate(m_rigidBody);
}

int PhysicsBody::GetCollisionFlags() const { return m_rigidBody->getCollisionFlags(); }

void PhysicsBody::SetCollisionFlags(int flags)
{
    // Replaces the whole set, including the static and debug-draw bits, so a caller that wants to
    // change one bit should start from GetCollisionFlags.
    m_rigidBody->setCollisionFlags(flags);
    m_kinematic = (flags & btCollisionObject::CF_KINEMATIC_OBJECT) != 0;
}

void PhysicsBody::SetDebugDrawEnabled(bool enabled)
{
    // Bullet's bit means hidden, so enabling clears it. The kinematic bit is untouched and the
    // cached flag stays right.
    int flags = m_rigidBody->getCollisionFlags();
    if (enabled)
        flags &= ~btCollisionObject::CF_DISABLE_VISUALIZE_OBJECT;
    else
        flags |= btCollisionObject::CF_DISABLE_VISUALIZE_OBJECT;
    m_rigidBody->setCollisionFlags(flags);
}

void PhysicsBody::SetResponseGroup(uint16_t group)
{
    m_responseGroup = group;
    // A custom mask therefore has to be set after the group, or it is lost here.
    m_responseMask = kDefaultResponseMask;
}

void PhysicsBody::RemoveFromWorld()
{
    if (m_world)
        m_world->RemoveBody(this);
    // Makes a second call, or the destructor's own removal, do nothing.
    m_world = nullptr;
}

void PhysicsBody::CleanPairs()
{
    if (m_world)
        m_world->CleanProxyPairs(this);
}

const PhysicsShape::LocalBounds& PhysicsBody::GetLocalBounds()
{
    // Without a shape the initial box from (0, 0, 0) to (1, 1, 1) is returned and the flag stays
    // set, so a later call tries again.
    if (m_boundsDirty && m_shape && m_shape->GetShape())
    {
        ComputeShapeBounds(m_shape->GetShape(), btTransform::getIdentity(), m_localBounds);
        m_boundsDirty = false;
    }
    return m_localBounds;
}

void PhysicsBody::GetWorldBounds(PhysicsShape::LocalBounds& out) const
{
    // Reset first, so that without a shape the caller gets the default box and not its old
    // contents. The box follows the simulated pose, not the drawn one.
    out = PhysicsShape::LocalBounds();
    if (m_shape && m_shape->GetShape())
        ComputeShapeBounds(m_shape->GetShape(), m_rigidBody->getWorldTransform(), out);
}
