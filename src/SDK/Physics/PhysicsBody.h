#pragma once
// PhysicsBody: one Bullet rigid body with its motion state, its shape handle (not owned), its collision and
// response filter values and its contact bookkeeping (CollisionBody). The simulated state is the rigid body's
// world transform; what is drawn is the motion state's render transform, which the world's interpolate-only
// step moves on its own. Bodies are created outside any world; PhysicsWorld::AddBody puts them in. A body
// deleted while in a world leaves it first.
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/CollisionBody.h"
#include "SDK/Physics/PhysicsShape.h"
#include "SDK/math/Matrix.h"
#include "SDK/math/Quaternion.h"
#include "SDK/math/Vector3.h"

#include <LinearMath/btMotionState.h>
#include <LinearMath/btTransform.h>

#include <cstdint>

class btRigidBody;
class PhysicsWorld;

// Default response values of every body: vehicles and buildings, meeting everything (the response rule is in
// PhysicsWorld.h).
constexpr uint16_t kDefaultResponseGroup = kCollisionSolids;
constexpr uint16_t kDefaultResponseMask = kCollisionEverything;

// The user index that marks a library object as made by PhysicsBody (its user pointer is then the body).
constexpr int kPhysicsBodyUserIndex = 0x50424459;

// Motion state with two transforms: the render transform (what is drawn) and the library transform (what the
// library reads for kinematic bodies). The library's interpolated writes go into both.
ATTRIBUTE_ALIGNED16(class) PhysicsKinematicMotionState : public btMotionState
{
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();
    explicit PhysicsKinematicMotionState(const btTransform& initial) : renderTransform(initial), libraryTransform(initial) {}
    void getWorldTransform(btTransform & out) const override { out = libraryTransform; }
    void setWorldTransform(const btTransform& t) override
    {
        renderTransform = t;
        libraryTransform = t;
    }
    btTransform renderTransform;
    btTransform libraryTransform;
};

// The saved state of a body.
struct PhysicsBodyState
{
    Vector3 linearVelocity;
    Vector3 angularVelocity;
    Vector3 totalForce;
    Vector3 totalTorque;
    Vector3 position;
    Quaternion orientation;
};

class PhysicsBody : public CollisionBody
{
public:
    // Transform, position and axes of one view of the body. Forward is the negated third basis column.
    class Utils
    {
    public:
        virtual ~Utils() = default;
        virtual void GetTransform(Matrix& out) const = 0;
        virtual Vector3 GetPosition() const = 0;
        virtual Quaternion GetOrientation() const = 0;
        virtual Vector3 GetForward() const = 0;
        virtual Vector3 GetUp() const = 0;
        virtual Vector3 GetRight() const = 0;
    };
    // The simulated state (the rigid body's world transform) or the drawn one (the render transform).
    class TransformUtils : public Utils
    {
    public:
        TransformUtils(PhysicsBody* body, bool render) : m_body(body), m_render(render) {}
        void GetTransform(Matrix& out) const override;
        Vector3 GetPosition() const override;
        Quaternion GetOrientation() const override;
        Vector3 GetForward() const override;
        Vector3 GetUp() const override;
        Vector3 GetRight() const override;

    private:
        const btTransform& Source() const;
        PhysicsBody* m_body;
        bool m_render;
    };
    class PhysicsUtils : public TransformUtils
    {
    public:
        explicit PhysicsUtils(PhysicsBody* body) : TransformUtils(body, false) {}
    };
    class RenderUtils : public TransformUtils
    {
    public:
        explicit RenderUtils(PhysicsBody* body) : TransformUtils(body, true) {}
    };

    PhysicsBody(float mass, const Matrix& transform, PhysicsShape* shape, uint16_t group, uint16_t mask,
                bool kinematic);
    ~PhysicsBody() override;

    PhysicsBody* GetPhysicsBody() override { return this; }
    // Runs before every internal step for bodies in the world's stepped list.
    virtual void OnPhysicsStep(float /*timeStep*/) {}

    // --- transforms and motion ---------------------------------------------------------------------------
    // Both motion-state transforms; a non-kinematic body's rigid body too.
    void SetWorldTransform(const Matrix& transform);
    // Both motion-state transforms only (how a kinematic body moves).
    void SetMotionStateTransform(const Matrix& transform);
    void SyncRenderTransform();
    void GetTransform(Matrix& out) const;
    Matrix GetTransform() const;
    void GetPhysicsTransform(Matrix& out) const;
    Vector3 GetPosition() const { return m_renderUtils.GetPosition(); }
    Quaternion GetOrientation() const { return m_renderUtils.GetOrientation(); }
    Vector3 GetForward() const { return m_renderUtils.GetForward(); }
    Vector3 GetUp() const { return m_renderUtils.GetUp(); }
    Vector3 GetRight() const { return m_renderUtils.GetRight(); }
    Vector3 GetTargetPosition() const;
    Quaternion GetTargetOrientation() const;
    void SetLinearVelocity(const Vector3& v);
    Vector3 GetLinearVelocity() const;
    void SetAngularVelocity(const Vector3& v);
    Vector3 GetAngularVelocity() const;
    void ApplyCentralImpulse(const Vector3& impulse);
    void ApplyTorqueImpulse(const Vector3& impulse);
    void ApplyImpulse(const Vector3& impulse, const Vector3& relativePosition);
    void ApplyCentralForce(const Vector3& force);
    void ApplyTorque(const Vector3& torque);
    void ApplyForce(const Vector3& force, const Vector3& relativePosition);
    Vector3 GetTotalForce() const;
    Vector3 GetTotalTorque() const;
    void SetTotalForce(const Vector3& force);
    void SetTotalTorque(const Vector3& torque);
    void GetState(PhysicsBodyState& out) const;
    void SetState(const PhysicsBodyState& state);

    // --- properties --------------------------------------------------------------------------------------
    // Each clamped to 0..1.
    void SetDamping(float linear, float angular);
    void SetFriction(float friction);
    // Anisotropic friction is on unless all three are exactly 1.
    void SetAnisotropicFriction(float x, float y, float z);
    // Library mass with zero local inertia.
    void SetMass(float mass);
    float GetMass() const;
    void SetGravity(const Vector3& acceleration);
    Vector3 GetGravity() const;
    void SetKinematic();
    // The body never goes to sleep: one held still by its own forces (a hovering craft) must keep feeling them.
    void DisableDeactivation();
    // The library's collision flags (btCollisionObject::CF_*); the cached kinematic flag follows them.
    int GetCollisionFlags() const;
    void SetCollisionFlags(int flags);
    bool IsKinematic() const { return m_kinematic; }
    bool IsDynamic() const { return m_dynamic; }
    void SetDebugDrawEnabled(bool enabled);
    // The response mask goes back to its default.
    void SetResponseGroup(uint16_t group);
    void SetResponseMask(uint16_t mask) { m_responseMask = mask; }
    uint16_t GetResponseGroup() const { return m_responseGroup; }
    uint16_t GetResponseMask() const { return m_responseMask; }
    // Stored only: the world re-registers the body (PhysicsWorld::SetBodyMask).
    void SetCollisionMaskValue(uint16_t mask) { m_collisionMask = mask; }
    uint16_t GetCollisionGroup() const { return m_collisionGroup; }
    uint16_t GetCollisionMask() const { return m_collisionMask; }
    // Takes effect at the next PhysicsWorld::AddBody.
    void SetStepped(bool stepped) { m_stepped = stepped; }
    bool IsStepped() const { return m_stepped; }
    PhysicsWorld* GetWorld() const { return m_world; }
    void SetWorld(PhysicsWorld* world) { m_world = world; }
    void RemoveFromWorld();
    // The broadphase forgets every cached pair of this body.
    void CleanPairs();
    btRigidBody* GetRigidBody() const { return m_rigidBody; }
    PhysicsShape* GetShape() const { return m_shape; }
    PhysicsKinematicMotionState* GetMotionState() const { return m_motionState; }
    // Computed once from the shape's box (later shape changes are not seen).
    const PhysicsShape::LocalBounds& GetLocalBounds();
    // The shape's box at the current world transform, not cached.
    void GetWorldBounds(PhysicsShape::LocalBounds& out) const;

    const Utils& GetPhysicsUtils() const { return m_physicsUtils; }
    const Utils& GetRenderUtils() const { return m_renderUtils; }

private:
    PhysicsKinematicMotionState* m_motionState = nullptr;
    PhysicsWorld* m_world = nullptr;
    bool m_stepped = false;
    PhysicsShape* m_shape = nullptr;
    uint16_t m_collisionMask = 0;
    uint16_t m_collisionGroup = 0;
    uint16_t m_responseMask = kDefaultResponseMask;
    uint16_t m_responseGroup = kDefaultResponseGroup;
    btRigidBody* m_rigidBody = nullptr;
    PhysicsShape::LocalBounds m_localBounds{Vector3(0, 0, 0), Vector3(1, 1, 1)};
    bool m_boundsDirty = true;
    bool m_kinematic = false;
    bool m_dynamic = false;
    PhysicsUtils m_physicsUtils{this};
    RenderUtils m_renderUtils{this};
};
