#include "SDK/Physics/PhysicsRayTest.h"

#include "SDK/Physics/HeightfieldTerrainShape.h"
#include "SDK/Physics/btMaskStaticShape.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseInterface.h>

BridgeTriangleRaycastCallback::BridgeTriangleRaycastCallback(const btVector3& localFrom, const btVector3& localTo,
                                                             btCollisionWorld::RayResultCallback* resultCallback,
                                                             const btCollisionObject* collisionObject,
                                                             const btTransform& worldTransform)
    : btTriangleRaycastCallback(localFrom, localTo, resultCallback->m_flags), m_resultCallback(resultCallback),
      m_collisionObject(collisionObject), m_worldTransform(worldTransform)
{
    // Only hits closer than what the callback already holds are of interest.
    m_hitFraction = resultCallback->m_closestHitFraction;
}

btScalar BridgeTriangleRaycastCallback::reportHit(const btVector3& hitNormalLocal, btScalar hitFraction, int partId,
                                                  int triangleIndex)
{
    btCollisionWorld::LocalShapeInfo shapeInfo;
    shapeInfo.m_shapePart = partId;
    shapeInfo.m_triangleIndex = triangleIndex;
    const btVector3 hitNormalWorld = m_worldTransform.getBasis() * hitNormalLocal;
    btCollisionWorld::LocalRayResult rayResult(m_collisionObject, &shapeInfo, hitNormalWorld, hitFraction);
    return m_resultCallback->addSingleResult(rayResult, true);
}

MaskStaticBridgeTriangleRaycastCallback::MaskStaticBridgeTriangleRaycastCallback(
    const btVector3& localFrom, const btVector3& localTo, btCollisionWorld::RayResultCallback* resultCallback,
    const btCollisionObject* collisionObject, const btMaskStaticShape* shape, const btTransform& worldTransform)
    : BridgeTriangleRaycastCallback(localFrom, localTo, resultCallback, collisionObject, worldTransform),
      m_shape(shape)
{
}

btScalar MaskStaticBridgeTriangleRaycastCallback::reportHit(const btVector3& hitNormalLocal, btScalar hitFraction,
                                                            int partId, int triangleIndex)
{
    m_shape->NoteRayHit(hitFraction);
    return BridgeTriangleRaycastCallback::reportHit(hitNormalLocal, hitFraction, partId, triangleIndex);
}

void PhysicsRayTestSingle(const btTransform& rayFromTrans, const btTransform& rayToTrans,
                          const btCollisionObject* collisionObject,
                          btCollisionWorld::RayResultCallback& resultCallback)
{
    const btCollisionShape* shape = collisionObject->getCollisionShape();
    const btTransform& worldTransform = collisionObject->getWorldTransform();
    const int type = shape->getShapeType();

    if (type == TERRAIN_SHAPE_PROXYTYPE || type == MASKSTATIC_SHAPE_PROXYTYPE)
    {
        const btTransform worldToLocal = worldTransform.inverse();
        const btVector3 localFrom = worldToLocal * rayFromTrans.getOrigin();
        const btVector3 localTo = worldToLocal * rayToTrans.getOrigin();
        btVector3 boxMin = localFrom;
        btVector3 boxMax = localFrom;
        boxMin.setMin(localTo);
        boxMax.setMax(localTo);

        if (const auto* ground = dynamic_cast<const HeightfieldTerrainShape*>(shape))
        {
            BridgeTriangleRaycastCallback bridge(localFrom, localTo, &resultCallback, collisionObject,
                                                 worldTransform);
            ground->ProcessRaycast(&bridge, localFrom, localTo, boxMin, boxMax);
            return;
        }
        if (const auto* grid = dynamic_cast<const btMaskStaticShape*>(shape))
        {
            MaskStaticBridgeTriangleRaycastCallback bridge(localFrom, localTo, &resultCallback, collisionObject,
                                                           grid, worldTransform);
            grid->ProcessRaycast(&bridge, localFrom, localTo, boxMin, boxMax);
            return;
        }
    }
    btCollisionWorld::rayTestSingle(rayFromTrans, rayToTrans, const_cast<btCollisionObject*>(collisionObject), shape,
                                    worldTransform, resultCallback);
}

namespace
{
// The broadphase's ray walk: every proxy whose box the ray meets, until a hit at fraction 0 ends the search.
struct PhysicsSingleRayCallback : public btBroadphaseRayCallback
{
    btVector3 m_rayFromWorld;
    btVector3 m_rayToWorld;
    btTransform m_rayFromTrans;
    btTransform m_rayToTrans;
    btCollisionWorld::RayResultCallback& m_resultCallback;

    PhysicsSingleRayCallback(const btVector3& from, const btVector3& to, btCollisionWorld::RayResultCallback& cb)
        : m_rayFromWorld(from), m_rayToWorld(to), m_resultCallback(cb)
    {
        m_rayFromTrans.setIdentity();
        m_rayFromTrans.setOrigin(from);
        m_rayToTrans.setIdentity();
        m_rayToTrans.setOrigin(to);

        btVector3 rayDir = to - from;
        if (rayDir.length2() > SIMD_EPSILON * SIMD_EPSILON)
            rayDir.normalize();
        for (int i = 0; i < 3; ++i)
        {
            m_rayDirectionInverse[i] = rayDir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / rayDir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = rayDir.dot(to - from);
    }

    bool process(const btBroadphaseProxy* proxy) override
    {
        if (m_resultCallback.m_closestHitFraction == btScalar(0))
            return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (!m_resultCallback.needsCollision(const_cast<btBroadphaseProxy*>(proxy)))
            return true;
        PhysicsRayTestSingle(m_rayFromTrans, m_rayToTrans, object, m_resultCallback);
        return true;
    }
};
} // namespace

void PhysicsRayTest(const btCollisionWorld* world, const btVector3& rayFromWorld, const btVector3& rayToWorld,
                    btCollisionWorld::RayResultCallback& resultCallback)
{
    PhysicsSingleRayCallback rayCallback(rayFromWorld, rayToWorld, resultCallback);
    const_cast<btCollisionWorld*>(world)->getBroadphase()->rayTest(rayFromWorld, rayToWorld, rayCallback);
}
