#pragma once
// The library classes the world is made of (internal to src/SDK/Physics).
// - PhysicsCollisionDispatcher: the library's dispatcher plus the response group/mask rule in needsResponse.
// - PhysicsIslandManager: joins simulation islands only for pairs that pass the same rule.
// - PhysicsDynamicsWorld: the discrete dynamics world with the interpolate-only step and the engine's ray
//   dispatch (PhysicsRayTest), which wheel rays take too.
#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

class PhysicsBody;

// The PhysicsBody behind a library object, or null for objects the wrapper did not make.
PhysicsBody* PhysicsBodyOf(const btCollisionObject* object);
// The response rule between two library objects (objects without a PhysicsBody count as response group
// kCollisionHelicopter, response mask kCollisionAllBits).
bool PhysicsNeedsResponse(const btCollisionObject* a, const btCollisionObject* b);

class PhysicsCollisionDispatcher : public btCollisionDispatcher
{
public:
    using btCollisionDispatcher::btCollisionDispatcher;
    bool needsResponse(const btCollisionObject* body0, const btCollisionObject* body1) override;
};

class PhysicsIslandManager : public btSimulationIslandManager
{
public:
    void updateActivationState(btCollisionWorld* world, btDispatcher* dispatcher) override;
};

class PhysicsDynamicsWorld : public btDiscreteDynamicsWorld
{
public:
    PhysicsDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase, btConstraintSolver* solver,
                         btCollisionConfiguration* configuration);
    // No simulation: render transforms move on by `timeStep` from the last step; forces are cleared.
    void InterpolateOnly(btScalar timeStep);
    void rayTest(const btVector3& from, const btVector3& to, RayResultCallback& callback) const override;
};
