#pragma once
// PhysicsWorld: the one way the game reaches the simulation. It owns a Bullet discrete dynamics world and its
// configuration, dispatcher, solver and broadphase; bodies and vehicles enter and leave through it; the game
// mode steps it once per fixed step; ray tests go through it; after every internal step its contact manager
// turns the library's manifolds into begin/continue/end calls (PhysicsColsManager).
//
// Filtering. Every body carries four 16-bit values:
// - collision group and mask: the broadphase considers a pair when (group A & mask B) and (group B & mask A)
//   are both non-zero;
// - response group and mask: a considered pair also gets a physical response when both bodies have contact
//   response, they are not both static or kinematic, and (response mask A & response group B) and
//   (response group A & response mask B) are both non-zero. Islands join under the same rule. Pairs without
//   response still make manifolds and so still reach the contact manager.
// The groups and the masks built from them are named in CollisionBits.h.
//
// Ownership: the world deletes only the library objects it made. Bodies still in the world when it is
// destroyed are taken out first (their contacts end) and keep their own library objects.
#include "SDK/DataStructures/Array.h"
#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsConfig.h"
#include "SDK/math/Vector3.h"

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include <cstdint>

class btBroadphaseInterface;
class btCollisionConfiguration;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btOverlapFilterCallback;
class btThreadSupportInterface;
class BulletDebugDrawer;
class PhysicsBody;
class PhysicsCollisionInfo;
class PhysicsColsManager;
class PhysicsDynamicsWorld;
class PhysicsCollisionDispatcher;
class PhysicsVehicle;

// Collision group of every ray of RayTest and of the game's aiming and sight tests.
constexpr uint16_t kRayCollisionGroup = kCollisionRays;

// Contact manifolds and collision algorithms a world keeps in its pools. Bullet writes every slot of a pool
// when the world is made, so each slot costs memory whether used or not (at 4096 each, 4.4 MB a world); past
// the pool, the library takes one from the heap at a time, which changes nothing but where it lives.
constexpr int kPhysicsManifoldPoolSize = 512;
constexpr int kPhysicsAlgorithmPoolSize = 512;

// Target filter of RayTestAccept; game code derives its own (the auto-aim test).
class RayTestCollisionTestAcceptHandler
{
public:
    virtual ~RayTestCollisionTestAcceptHandler() = default;
    virtual bool Accept(PhysicsBody* /*body*/) { return true; }
};

// Closest-hit ray callback over PhysicsBody objects only: a proxy is tested when (proxy group & ray mask) and
// (proxy mask & ray group) are non-zero and AcceptBody agrees. Records the hit's shape part and triangle
// index (for a compound: the child index).
class pwSimpleRayResultCallBack : public btCollisionWorld::ClosestRayResultCallback
{
public:
    pwSimpleRayResultCallBack(const btVector3& from, const btVector3& to, uint16_t group, uint16_t mask);
    bool needsCollision(btBroadphaseProxy* proxy) const override;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;
    virtual bool AcceptBody(PhysicsBody* /*body*/) const { return true; }

    uint16_t rayGroup;
    uint16_t rayMask;
    int32_t shapePart = -1;
    int32_t triangleIndex = -1;
    int32_t hitExtra = 0;
};

class pwIgnoreListRayResultCallBack : public pwSimpleRayResultCallBack
{
public:
    pwIgnoreListRayResultCallBack(const btVector3& from, const btVector3& to, uint16_t group, uint16_t mask,
                                  const Array<PhysicsBody*>* ignore)
        : pwSimpleRayResultCallBack(from, to, group, mask), m_ignore(ignore) {}
    bool AcceptBody(PhysicsBody* body) const override { return !m_ignore || !m_ignore->Contains(body); }

private:
    const Array<PhysicsBody*>* m_ignore;
};

class pwAcceptHandlerRayResultCallBack : public pwSimpleRayResultCallBack
{
public:
    pwAcceptHandlerRayResultCallBack(const btVector3& from, const btVector3& to, uint16_t group, uint16_t mask,
                                     RayTestCollisionTestAcceptHandler* handler)
        : pwSimpleRayResultCallBack(from, to, group, mask), m_handler(handler) {}
    bool AcceptBody(PhysicsBody* body) const override { return !m_handler || m_handler->Accept(body); }

private:
    RayTestCollisionTestAcceptHandler* m_handler;
};

class PhysicsWorld
{
public:
    // Dynamic-tree broadphase, contact manager, debug drawer and tick callbacks.
    PhysicsWorld();
    // Three-axis sweep-and-prune broadphase over the box; no contact manager, drawer or tick callbacks.
    PhysicsWorld(const Vector3& worldMin, const Vector3& worldMax);
    virtual ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // No solver threads are made here: the simulation runs on the main thread. Always null.
    static btThreadSupportInterface* CreateSolverThreadSupport(int maxThreads);

    // --- bodies and vehicles ---------------------------------------------------------------------------
    // Refused (false): null, a body without shape, a body already in a world (this one included).
    bool AddBody(PhysicsBody* body);
    // Nothing for null or a body of another world. Vehicles standing on it reset their suspension, its
    // contacts end, it leaves the library world and the stepped list.
    void RemoveBody(PhysicsBody* body);
    // Stores the mask; a body in the broadphase is re-registered with it.
    void SetBodyMask(PhysicsBody* body, uint16_t mask);
    void SetBodyMask(PhysicsVehicle* vehicle, uint16_t mask);
    void AddVehicle(PhysicsVehicle* vehicle);
    void RemoveVehicle(PhysicsVehicle* vehicle);
    // The broadphase forgets every cached pair of the body.
    void CleanProxyPairs(PhysicsBody* body);

    // --- stepping --------------------------------------------------------------------------------------
    // One variable step of FrameTime; with interpolate, no simulation: render transforms are extrapolated
    // by FrameTime from the last step and accumulated forces cleared.
    void Step(bool interpolate);
    void OnPreTick(float timeStep);
    void OnPostTick(float timeStep);

    // --- ray tests (closest hit; the record is filled either way; true when something was hit) -----------
    bool RayTest(const Vector3& from, const Vector3& to, PhysicsCollisionInfo& out, uint16_t mask);
    // Without findPart the record names no struck part of a compound (the search for it costs a ray test per
    // leaf): for callers that only want the body.
    bool RayTestAccept(const Vector3& from, const Vector3& to, PhysicsCollisionInfo& out, uint16_t mask,
                       uint16_t group, RayTestCollisionTestAcceptHandler* handler, bool findPart = true);
    bool RayTestIgnore(const Vector3& from, const Vector3& to, PhysicsCollisionInfo& out, uint16_t mask,
                       uint16_t group, const Array<PhysicsBody*>* ignore);
    // True, with the hit point and normal, only when a PhysicsBody was hit.
    bool RayTestHit(const Vector3& from, const Vector3& to, Vector3& hitPoint, Vector3& hitNormal, uint16_t mask,
                    uint16_t group);
    void RayTestCallback(const Vector3& from, const Vector3& to, btCollisionWorld::RayResultCallback& callback);

    // The pair filter that asks both bodies' CollisionPairFilter; off unless enabled.
    static btOverlapFilterCallback* GetOverlapFilter();
    void SetOverlapFilterEnabled(bool enabled);

    // Draws the simulated dynamic bodies as lines while debug layer 7 is on.
    void DebugDraw();

    btDiscreteDynamicsWorld* GetDynamicsWorld() const;
    btBroadphaseInterface* GetBroadphase() const { return m_broadphase; }
    PhysicsColsManager* GetContactManager() const { return m_contactManager; }
    BulletDebugDrawer* GetDebugDrawer() const { return m_debugDrawer; }
    const Array<PhysicsBody*>& GetSteppedBodies() const { return m_steppedBodies; }
    const Array<PhysicsVehicle*>& GetVehicles() const { return m_vehicles; }
    PhysicsConfig& GetConfig() { return m_config; }

private:
    void Build(btBroadphaseInterface* broadphase);
    bool RunRay(const Vector3& from, const Vector3& to, PhysicsCollisionInfo& out,
                pwSimpleRayResultCallBack& callback, bool findPart = true);

    PhysicsDynamicsWorld* m_dynamicsWorld = nullptr;
    btBroadphaseInterface* m_broadphase = nullptr;
    PhysicsCollisionDispatcher* m_dispatcher = nullptr;
    btConstraintSolver* m_solver = nullptr;
    btCollisionConfiguration* m_configuration = nullptr;
    PhysicsColsManager* m_contactManager = nullptr;
    PhysicsConfig m_config;
    Array<PhysicsBody*> m_steppedBodies;
    Array<PhysicsVehicle*> m_vehicles;
    BulletDebugDrawer* m_debugDrawer = nullptr;
};
