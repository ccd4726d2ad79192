#include "SDK/Physics/PhysicsDynamicsWorld.h"

#include "SDK/Physics/CollisionBits.h"
#include "SDK/Physics/PhysicsBody.h"
#include "SDK/Physics/PhysicsRayTest.h"

PhysicsBody* PhysicsBodyOf(const btCollisionObject* object)
{
    if (!object || object->getUserIndex() != kPhysicsBodyUserIndex)
        return nullptr;
    return static_cast<PhysicsBody*>(object->getUserPointer());
}

bool PhysicsNeedsResponse(const btCollisionObject* a, const btCollisionObject* b)
{
    const PhysicsBody* pa = PhysicsBodyOf(a);
    const PhysicsBody* pb = PhysicsBodyOf(b);
    // Objects the wrapper did not make answer as the library's default filter group, to every bit.
    const uint16_t groupA = pa ? pa->GetResponseGroup() : kCollisionHelicopter;
    const uint16_t maskA = pa ? pa->GetResponseMask() : kCollisionAllBits;
    const uint16_t groupB = pb ? pb->GetResponseGroup() : kCollisionHelicopter;
    const uint16_t maskB = pb ? pb->GetResponseMask() : kCollisionAllBits;
    return (maskA & groupB) != 0 && (groupA & maskB) != 0;
}

bool PhysicsCollisionDispatcher::needsResponse(const btCollisionObject* body0, const btCollisionObject* body1)
{
    return btCollisionDispatcher::needsResponse(body0, body1) && PhysicsNeedsResponse(body0, body1);
}

void PhysicsIslandManager::updateActivationState(btCollisionWorld* world, btDispatcher* /*dispatcher*/)
{
    // The library's tagging, then unions over the overlapping pairs that merge islands and get a response.
    int index = 0;
    btCollisionObjectArray& objects = world->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i)
    {
        btCollisionObject* object = objects[i];
        if (!object->isStaticOrKinematicObject())
            object->setIslandTag(index++);
        object->setCompanionId(-1);
        object->setHitFraction(btScalar(1.));
    }
    initUnionFind(index);
    btOverlappingPairCache* pairs = world->getPairCache();
    const int count = pairs->getNumOverlappingPairs();
    btBroadphasePair* pair = count ? pairs->getOverlappingPairArrayPtr() : nullptr;
    for (int i = 0; i < count; ++i)
    {
        auto* a = static_cast<btCollisionObject*>(pair[i].m_pProxy0->m_clientObject);
        auto* b = static_cast<btCollisionObject*>(pair[i].m_pProxy1->m_clientObject);
        if (a && b && a->mergesSimulationIslands() && b->mergesSimulationIslands() && PhysicsNeedsResponse(a, b))
            getUnionFind().unite(a->getIslandTag(), b->getIslandTag());
    }
}

PhysicsDynamicsWorld::PhysicsDynamicsWorld(btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                                           btConstraintSolver* solver, btCollisionConfiguration* configuration)
    : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration)
{
    // Swap the library's island manager for ours; the base destructor deletes it through its virtual
    // destructor, as it would its own.
    m_islandManager->~btSimulationIslandManager();
    btAlignedFree(m_islandManager);
    void* memory = btAlignedAlloc(sizeof(PhysicsIslandManager), 16);
    m_islandManager = new (memory) PhysicsIslandManager();
}

void PhysicsDynamicsWorld::InterpolateOnly(btScalar timeStep)
{
    m_localTime = timeStep;
    synchronizeMotionStates();
    clearForces();
}

void PhysicsDynamicsWorld::rayTest(const btVector3& from, const btVector3& to, RayResultCallback& callback) const
{
    // The engine's dispatch: the ground and forest shapes walk only the cells along the ray.
    PhysicsRayTest(this, from, to, callback);
}
