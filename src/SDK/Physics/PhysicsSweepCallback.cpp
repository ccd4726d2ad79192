/*
 * Refuses mask-static grids in the sweep's broadphase filter, before Bullet's own group and mask
 * test is asked.
 */
#include "SDK/Physics/PhysicsSweepCallback.h"

#include "SDK/Physics/btMaskStaticShape.h"

bool IsMaskStaticProxy(const btBroadphaseProxy* proxy)
{
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    if (!object || !object->getCollisionShape())
        return false;
    const btCollisionShape* shape = object->getCollisionShape();
    // The cheap type number is compared first, so the dynamic_cast runs only on a match.
    return shape->getShapeType() == MASKSTATIC_SHAPE_PROXYTYPE && dynamic_cast<const btMaskStaticShape*>(shape);
}

bool PhysicsClosestConvexResultCallback::needsCollision(btBroadphaseProxy* proxy) const
{
    if (IsMaskStaticProxy(proxy))
        return false;
    return btCollisionWorld::ClosestConvexResultCallback::needsCollision(proxy);
}
